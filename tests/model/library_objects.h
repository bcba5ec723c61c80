// Libraries with packages, symbols and device sets built in code, for the tests of the
// library object model.
#pragma once

#include "model/o_device.h"
#include "model/o_drawin.h"
#include "model/o_gate.h"
#include "model/o_librar.h"
#include "model/o_macro.h"
#include "model/o_package3d.h"
#include "model/o_pin.h"
#include "model/o_pad.h"
#include "model/o_smd.h"
#include "model/o_symbol.h"
#include "model/o_wire.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace LibraryObjects {

inline oPackage* AddPackage(oLibrary& library, const QString& name)
{
  auto* package = new oPackage(&library);
  package->SetName(name);
  library.Insert(package);
  return package;
}

inline oSymbol* AddSymbol(oLibrary& library, const QString& name)
{
  auto* symbol = new oSymbol(&library);
  symbol->SetName(name);
  library.Insert(symbol);
  return symbol;
}

inline oPackage3d* AddPackage3d(oLibrary& library, const QString& name, const QString& urn,
                                const QList<oPackage*>& fits = {})
{
  auto* package3d = new oPackage3d(&library);
  package3d->SetName(name);
  package3d->SetUrn(urn);
  package3d->SetPackages(fits);
  library.Insert(package3d);
  return package3d;
}

inline oSmd* AddSmd(oPackage& package, const QString& name, int32_t x, int32_t y, int layer = 1)
{
  auto* smd = new oSmd(&package);
  smd->Set(x, y, 100000, 100000, layer, 0, cRotation(), name, true, true, true);
  package.Insert(smd);
  return smd;
}

inline oPad* AddPad(oPackage& package, const QString& name, int32_t x, int32_t y, int32_t drill = 256000)
{
  auto* pad = new oPad(&package);
  pad->Set(x, y, 0, drill, 1, cRotation(), name, true, true, false);
  package.Insert(pad);
  return pad;
}

// A footprint with the URN and edits mark given and one smd "1" at (x, 0): x tells
// versions of it apart.
inline oPackage* AddFootprint(oLibrary& library, const QString& name, const QString& urn, int32_t x = 0,
                              bool edited = false)
{
  oPackage* package = AddPackage(library, name);
  package->SetUrn(urn);
  AddSmd(*package, QStringLiteral("1"), x, 0);
  package->SetLocallyModified(edited);
  return package;
}

inline oPin* AddPin(oSymbol& symbol, const QString& name, int32_t x = 0, int32_t y = 0, int direction = pdIo)
{
  auto* pin = new oPin(&symbol);
  pin->Set(x, y, direction, plShort, cRotation(), pfNone, pvBoth, 0, name);
  symbol.Insert(pin);
  return pin;
}

// A library drawing that edits one symbol with the pins given, 0.1 inch apart downwards.
struct tEditedSymbol {
  oDrawing drawing;
  oSymbol* symbol = nullptr;
  explicit tEditedSymbol(const QStringList& pins, const QString& name = QStringLiteral("OPAMP"))
  {
    drawing.InitNewDrawing(QStringLiteral("l"), emLibrary);
    symbol = AddSymbol(*drawing.GetLibrary(), name);
    int32_t y = 0;
    for (const QString& pin : pins)
      AddPin(*symbol, pin, 0, y -= 254000);
    drawing.SetCurrentObject(symbol);
  }
};

inline oWire* AddWire(oAny& owner, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int layer = 1)
{
  auto* wire = new oWire(&owner);
  wire->Set(x1, y1, x2, y2, 20000, layer, 0);
  owner.Insert(wire);
  return wire;
}

// A device set with one gate for each symbol and one device for each package, the
// devices named after their packages.
inline oDeviceSet* AddDeviceSet(oLibrary& library, const QString& name, const QList<oSymbol*>& symbols,
                                const QList<oPackage*>& packages, const QList<oPackage3d*>& packages3d = {})
{
  auto* set = new oDeviceSet(&library);
  set->SetName(name);
  int n = 0;
  for (oSymbol* symbol : symbols) {
    auto* gate = new oGate(set);
    gate->SetName(QStringLiteral("G%1").arg(++n));
    gate->SetSymbol(symbol);
    set->Insert(gate);
  }
  for (oPackage* package : packages) {
    auto* device = new oDevice(set);
    device->SetName(package ? package->GetName() : QString(""));
    device->AssignPackage(package);
    device->SetPackages3d(packages3d);
    set->Insert(device);
  }
  library.Insert(set);
  return set;
}

// The names of the objects in list order.
template <class T> QStringList NamesOf(const QList<T*>& objects)
{
  QStringList names;
  for (const T* object : objects)
    names << object->GetName();
  return names;
}

} // namespace LibraryObjects
