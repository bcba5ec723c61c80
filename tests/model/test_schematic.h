// A schematic drawing for the tests of schematic objects: shown in a window, so that
// changes are undoable, and owned by a recorder of the project events that reach it.
#pragma once

#include "checks/o_projec.h"
#include "commands/undo.h"
#include "editor/drawwindow.h"
#include "geometry/overlap.h"
#include "model/drawfile.h"
#include "model/o_device.h"
#include "model/o_drawin.h"
#include "model/o_gate.h"
#include "model/o_instan.h"
#include "model/o_librar.h"
#include "model/o_net.h"
#include "model/o_part.h"
#include "model/o_pin.h"
#include "model/o_port.h"
#include "model/o_schema.h"
#include "model/o_segmen.h"
#include "model/o_sheet.h"
#include "model/o_symbol.h"
#include "model/o_wire.h"

#include "test_objects.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace TestSchematic {

// Each event as "type object-type first-text".
class tEventRecorder : public TestObjects::tItem
{
public:
  bool HandleEvent(cProjectEvent& event) override
  {
    events << QStringLiteral("%1 %2 %3")
                .arg(event.type)
                .arg(event.object ? event.object->GetTypeName() : QString())
                .arg(event.text1);
    return true;
  }
  QStringList events;
};

struct tSchematicDrawing {
  tEventRecorder recorder;
  oDrawing drawing;
  cDrawWindow window;

  explicit tSchematicDrawing(int sheets = 1)
  {
    drawing.InitNewDrawing(QStringLiteral("s"), emSchematic);
    drawing.SetOwner(&recorder);
    window.SetDrawing(&drawing);
    for (int i = 1; i < sheets; ++i)
      Schematic()->Insert(new oSheet(Schematic()));
  }
  ~tSchematicDrawing() { drawing.SetOwner(nullptr); }
  oSchematic* Schematic() { return drawing.GetSchematic(); }
  oSheet* Sheet(int number = 1) { return Schematic()->GetSheet(number); }
  cUndoHandler& Log() { return window.GetUndoHandler(); }
  // Runs the change as one undo step.
  template <class F> void Step(F change)
  {
    drawing.BeginUndoStep(QStringLiteral("edit"));
    change();
    drawing.EndUndoStep();
  }
  // An embedded library "rcl" with the device set of that name and its unnamed device,
  // built outside undo; answers the device.
  oDevice* AddDevice(const QString& deviceSetName, bool userValue = false)
  {
    oLibrary* library = Schematic()->FindLibrary(cLibraryRef(QStringLiteral("rcl"), QString()));
    if (!library) {
      library = new oLibrary(Schematic());
      library->SetLibraryRef(cLibraryRef(QStringLiteral("rcl"), QString()));
      Schematic()->Insert(library);
    }
    auto* set = new oDeviceSet(library);
    set->SetName(deviceSetName);
    set->AssignUserValue(userValue);
    library->Insert(set);
    auto* device = new oDevice(set);
    device->SetName(QString(""));
    set->Insert(device);
    return device;
  }
  // A symbol "S" of the library of the device with pins 1 and 2 at (2.54 mm, 0) and
  // (5.08 mm, 0), built outside undo.
  oSymbol* AddSymbol(oDevice* device)
  {
    oLibrary* library = device->GetDeviceSet()->GetLibrary();
    auto* symbol = new oSymbol(library);
    symbol->SetName(QStringLiteral("S"));
    library->Insert(symbol);
    for (int i = 1; i <= 2; ++i) {
      auto* pin = new oPin(symbol);
      pin->SetName(QString::number(i));
      pin->SetPosition(i * 254000, 0);
      symbol->Insert(pin);
    }
    return symbol;
  }
  oGate* AddGate(oDeviceSet* set, const QString& name, oSymbol* symbol, int addLevel)
  {
    auto* gate = new oGate(set);
    gate->SetName(name);
    gate->SetSymbol(symbol);
    gate->SetAddLevel(addLevel);
    set->Insert(gate);
    return gate;
  }
  oPart* AddPart(const QString& name, oDevice* device)
  {
    auto* part = new oPart(Schematic());
    part->SetName(name);
    part->SetDevice(device);
    Schematic()->Insert(part);
    return part;
  }
  // The gate of the part placed on the sheet, outside undo.
  oInstance* Place(oPart* part, const QString& gate, int32_t x, int32_t y, cRotation rotation, int sheet = 1)
  {
    auto* instance = new oInstance(Sheet(sheet));
    instance->Set(x, y, rotation, part, part->GetDeviceSet()->FindGate(gate));
    instance->MarkSmashed();
    Sheet(sheet)->Insert(instance);
    return instance;
  }
  // A net of one segment with one net wire from (0, 0) to (254000, 0), built outside undo.
  oNet* AddNet(const QString& name, int sheet = 1)
  {
    auto* net = new oNet(Sheet(sheet));
    net->SetNameAndClass(name, 0);
    Sheet(sheet)->Insert(net);
    Wire(Segment(net), 0, 0, 254000, 0);
    return net;
  }
  // A segment, and a net wire 0.1524 mm wide, appended outside undo.
  oSegment* Segment(oAny* owner)
  {
    auto* segment = new oSegment(owner);
    owner->Insert(segment);
    return segment;
  }
  oWire* Wire(oSegment* segment, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int layer = kNetLayer)
  {
    auto* wire = new oWire(segment);
    wire->Set(x1, y1, x2, y2, 48768, layer, 0);
    segment->Insert(wire);
    return wire;
  }
};

// A stand-in port whose position is its centre.
class tPort : public oPort
{
public:
  tPort(oAny* owner, int32_t px, int32_t py) : oPort(owner), x(px), y(py) {}
  void GetCenter(int32_t& cx, int32_t& cy) const override
  {
    cx = x;
    cy = y;
  }
  int32_t x, y;
};

// A stand-in pin whose position is its centre.
class tPin : public TestObjects::tItem
{
public:
  tPin(int32_t x, int32_t y) : x(x), y(y) {}
  void GetCenter(int32_t& cx, int32_t& cy) const override
  {
    cx = x;
    cy = y;
  }
  int32_t x, y;
};

// The schematic files of the model tests.
inline QString SchematicDataPath(const char* name)
{
  return QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/") + QLatin1String(name);
}

// A drawing read from the text of a schematic file; null when the file is refused.
inline std::unique_ptr<oDrawing> LoadSchematicText(const QString& text, QString* report)
{
  return std::unique_ptr<oDrawing>(LoadDrawingFromXml(QStringLiteral("t.sch"), text, report));
}

} // namespace TestSchematic
