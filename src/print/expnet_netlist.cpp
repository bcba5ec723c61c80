// The netlists of schematics and boards and the net script: one collection of the
// pin-to-net connections feeds every schematic form.
#include "print/expnet.h"

#include "checks/supplylist.h"
#include "files.h"
#include "model/o_board.h"
#include "model/o_connec.h"
#include "model/o_contac.h"
#include "model/o_device.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "model/o_gate.h"
#include "model/o_instan.h"
#include "model/o_module.h"
#include "model/o_net.h"
#include "model/o_part.h"
#include "model/o_pin.h"
#include "model/o_pinref.h"
#include "model/o_probe.h"
#include "model/o_schema.h"
#include "model/o_segmen.h"
#include "model/o_sheet.h"
#include "model/o_signal.h"
#include "model/o_symbol.h"
#include "model/variantsoperations.h"
#include "texttools.h"

#include <algorithm>

namespace NetExports {

// Fills the pad or sheet column of a netlist row that has no pad or sheet. The SPICE mark below
// has no blanks, so it stays one word.
const QString NoneMark = QStringLiteral("* none *");
const QString SpiceNoneMark = QStringLiteral("*none*");

// Gives an empty list when the device, its package, the gate or the pin is missing. AddPadRows
// loops over the pads, so such a pin adds no row.
QStringList PadsOf(const oDevice* device, const oGate* gate, const oAny* pin)
{
  if (!device || !device->GetPackage() || !gate || !pin)
    return {};
  return device->GetPadNamesOfPin(gate, pin);
}

bool IsSupplyWithoutPackage(const oDevice* device)
{
  return device && device->IsSupplyDevice() && !device->GetPackage();
}

// The C stream's "%-*s" with a width of blanks in front: never cuts the text.
QString Field(int width, const QString& text)
{
  return QString(std::max(0, width), QLatin1Char(' ')) + text;
}

} // namespace NetExports

using namespace NetExports;
using ExportText::Padded;

NetLister::NetLister(std::FILE* output, const oSchematic* schematic) : output(output), schematic(schematic) {}

NetLister::~NetLister() = default;

void NetLister::Put(const QString& text)
{
  if (output)
    ExportText::Put(output, text);
}

// Registers a net even when it gets no rows: WriteSimulation walks the names in netClasses, and
// WriteNets skips those without rows. A name met again keeps its rows but takes the class given
// last.
QStringList& NetLister::NetEntry(const QString& name, int netClass, bool measure)
{
  if (measure)
    netWidth = std::max(netWidth, int32_t(name.length()));
  netClasses.insert(name, uint8_t(netClass));
  return netRows[name];
}

// Adds one row per pad, so a pin with three pads gives three rows. The measuring pass just widens
// the part column, because rows are padded as they are formatted and the final width is not known
// before that pass ends.
void NetLister::AddPadRows(bool measure, NetListForm form, const QString& netName, const oSheet* sheet,
                           const QString& partName, const oPin* pin, const QStringList& pads, const oPart* part,
                           bool skipSupplyWithoutPackage)
{
  for (const QString& pad : pads) {
    if (measure) {
      partWidth = std::max(partWidth, int32_t(partName.length()));
      continue;
    }
    QString row;
    if (!FormatConnection(row, sheet, partName, pin, &pad, form, part))
      continue;
    const oDevice* device = part ? part->GetDevice() : nullptr;
    if (skipSupplyWithoutPackage && IsSupplyWithoutPackage(device))
      continue;
    netRows[netName].append(row);
  }
}

// Must run before Write, which relies on the widths, rows and SPICE tables filled here.
void NetLister::Prepare(NetListForm form)
{
  if (!schematic)
    return;
  // Measures the nets and parts of the sheets up front. In the SPICE form the sheet loop of
  // CollectNets does not reach AddPadRows, so the part names on the sheets would otherwise not
  // widen the column.
  ForEachObject(schematic->GetSheets(), [&](oAny* sheet) {
    ForEachObject(sheet->ToSheet()->GetNets(), [&](oAny* net) {
      netWidth = std::max(netWidth, int32_t(net->GetName().length()));
      ForEachObject(net->ToNet()->GetChildren(), [&](oAny* segment) {
        ForEachObject(segment->ToSegment()->GetChildren(), [&](oAny* child) {
          const oPinRef* reference = child->ToPinRef();
          const oInstance* instance = reference ? reference->GetInstance() : nullptr;
          if (instance && instance->GetPart())
            partWidth = std::max(partWidth, int32_t(instance->GetPart()->GetName().length()));
        });
      });
    });
  });
  // The first pass measures, the second formats with the final widths. CollectNets has to come
  // first in each pass because it empties the SPICE tables; run later, it would throw away the
  // supply pins just added.
  for (bool measure : {true, false}) {
    CollectNets(measure, form);
    CollectSupplyPins(measure, nullptr, form);
  }
}

// Keeps each probe value once, in the order met. As soon as there is one, WriteSimulation prints
// these texts instead of its list of net voltages.
void NetLister::GatherProbeTexts(const oAny* segmentObject)
{
  const oSegment* segment = segmentObject ? segmentObject->ToSegment() : nullptr;
  if (!segment)
    return;
  ForEachObject(segment->GetChildren(), [&](oAny* child) {
    if (const oProbe* probe = child->ToProbe()) {
      const QString text = probe->GetValue();
      if (!probeTexts.contains(text))
        probeTexts << text;
    }
  });
}

void NetLister::CollectNets(bool measure, NetListForm form)
{
  // Both passes start from empty SPICE tables. Otherwise the second pass would append to the pins
  // of the first: a part of three pins would have 18 strings in partPins instead of 9, and
  // WriteDevice would no longer see a MOSFET of three pins.
  SpiceGroundSeen = false;
  SpiceDigitalModelSeen = false;
  partPins.clear();
  currentVectors.clear();
  partSpiceData.clear();
  digitalSources.clear();
  modelNames.clear();
  emittedModelNames.clear();
  modelPartNames.clear();
  modelFromAttributes.clear();
  libraryModels.clear();
  partValues.clear();
  partVectorNames.clear();
  partInitialConditions.clear();
  probeTexts.clear();
  if (!schematic)
    return;
  const bool spice = form == NetListForm::Spice;
  // The own sheets first, in sheet order.
  ForEachObject(schematic->GetSheets(), [&](oAny* sheetObject) {
    const oSheet* sheet = sheetObject->ToSheet();
    ForEachObject(const_cast<oSheet*>(sheet)->GetNets(), [&](oAny* netObject) {
      const oNet* net = netObject->ToNet();
      const QString netName = net->GetName();
      NetEntry(netName, net->GetNetClass(), measure);
      ForEachObject(net->GetChildren(), [&](oAny* segment) {
        GatherProbeTexts(segment);
        ForEachObject(segment->ToSegment()->GetChildren(), [&](oAny* child) {
          const oPinRef* reference = child->ToPinRef();
          const oInstance* instance = reference ? reference->GetInstance() : nullptr;
          const oPart* part = instance ? instance->GetPart() : nullptr;
          const oPin* pin = reference && reference->GetPin() ? reference->GetPin()->ToPin() : nullptr;
          if (!part || !pin)
            return;
          const oDevice* device = part->GetDevice();
          if (spice) {
            if (SpiceFacts(part).digitalModel)
              SpiceDigitalModelSeen = true;
            // A ground part gets no element line. SpiceNodeName finds its nets in a search of its
            // own, so its pins can be left out here.
            if (SpiceFacts(part).ground) {
              SpiceGroundSeen = true;
              return;
            }
            if (device && device->IsGroundSupply(part))
              return;
            QString row;
            // No pad is passed in the SPICE form, so a pin gives one row. If the form refuses the
            // row, the pin does not reach the element line either.
            if (!FormatConnection(row, sheet, part->GetName(), pin, nullptr, form, part))
              return;
            if (!IsSupplyWithoutPackage(device))
              netRows[netName].append(row);
            AddSpicePin(part, part->GetName(), instance, pin, SpiceNodeName(netName));
            return;
          }
          const QStringList pads = PadsOf(device, instance->GetGate(), pin);
          AddPadRows(measure, form, netName, sheet, part->GetName(), pin, pads, part, true);
        });
      });
    });
  });
  // The modules' parts under the names every instance path gives them and their nets.
  for (const oPinRef* reference : schematic->GetAllPinRefs()) {
    const oInstance* instance = reference->GetInstance();
    const oPart* part = instance ? instance->GetPart() : nullptr;
    const oPin* pin = reference->GetPin() ? reference->GetPin()->ToPin() : nullptr;
    // Lets through just the parts owned by a module. Parts of the schematic itself belong to the
    // sheet loop above, and taking them again would double their SPICE pins.
    const oModule* module = part && part->Parent() ? part->Parent()->ToModule() : nullptr;
    const oAny* segment = reference->Parent();
    const oNet* net = segment && segment->Parent() ? segment->Parent()->ToNet() : nullptr;
    if (!module || !pin || !net)
      continue;
    HierarchyNameList entries;
    // Fills one entry per instance path with the names and class valid there. A part in a module
    // placed twice gives two entries, and each gets its own rows and SPICE pins.
    module->ResolveNetThroughInstances(entries, net->GetName(), part, net->GetNetClass(), nullptr, nullptr);
    const oDevice* device = part->GetDevice();
    const QStringList pads = spice ? QStringList() : PadsOf(device, instance->GetGate(), pin);
    for (const HierarchyNameEntry& entry : entries) {
      NetEntry(entry.netName, entry.netClass, measure);
      if (!spice) {
        AddPadRows(measure, form, entry.netName, instance->GetSheet(), entry.partName, pin, pads, part, false);
        continue;
      }
      GatherProbeTexts(segment);
      if (SpiceFacts(part).ground || (device && device->IsGroundSupply(part)))
        continue;
      QString row;
      if (!FormatConnection(row, instance->GetSheet(), entry.partName, pin, nullptr, form, part))
        continue;
      netRows[entry.netName].append(row);
      // The name the module's net has at the top is the node itself: no ground mapping.
      AddSpicePin(part, entry.partName, instance, pin, entry.netName);
    }
  }
}

// Collects supply pins that are connected by name rather than drawn on a net. A null module stands
// for the schematic itself, and that call goes on to the modules.
void NetLister::CollectSupplyPins(bool measure, const oModule* module, NetListForm form)
{
  const oSchematicBase* context = module ? static_cast<const oSchematicBase*>(module) : schematic;
  if (!context)
    return;
  const bool spice = form == NetListForm::Spice;
  SheetSupplyList supplies(context);
  const PlacedGateInstances placed = CollectPlacedGateInstances(context);
  ForEachObject(context->GetParts(), [&](oAny* object) {
    const oPart* part = object->ToPart();
    const oDevice* device = part ? part->GetDevice() : nullptr;
    const oDeviceSet* set = device ? device->GetDeviceSet() : nullptr;
    if (!set)
      return;
    // Set even when the search finds no sheet, so a part on no sheet is searched for once and not
    // again for each further gate.
    bool firstLookedUp = false;
    const oSheet* firstSheet = nullptr;
    ForEachObject(set->GetGates(), [&](oAny* gateObject) {
      const oGate* gate = gateObject->ToGate();
      const oSymbol* symbol = gate ? gate->GetSymbol() : nullptr;
      if (!symbol)
        return;
      const oInstance* instance = placed.value(PlacedGateKey(part, gate), nullptr);
      const oSheet* sheet = instance ? instance->GetSheet() : nullptr;
      if (!sheet) {
        if (!firstLookedUp) {
          firstSheet = context->FindSheetOfPart(part, nullptr);
          firstLookedUp = true;
        }
        sheet = firstSheet;
      }
      if (!sheet)
        return;
      for (const oPin* pin : symbol->GetPins()) {
        // For a placed gate the supply list decides. An unplaced gate has no wiring to ask about,
        // so its pins of direction pdPwr count as implicit.
        const bool implicit =
            instance ? supplies.IsImplicitSupplyPin(instance, pin) : pin->GetDirection() == pdPwr;
        if (!implicit)
          continue;
        // If the sheet has no supply net for the pin, the pin's own name becomes the net: a pin
        // shown as VCC then joins the net VCC.
        QString netName = supplies.GetSupplyNetName(sheet->GetNumber(), pin->GetDisplayName());
        if (netName.isEmpty())
          netName = pin->GetDisplayName();
        const int netClass = context->GetNetClass(netName, 0);
        HierarchyNameList entries;
        if (module)
          module->ResolveNetThroughInstances(entries, netName, part, netClass, nullptr, nullptr);
        else
          entries.append(HierarchyNameEntry{part->GetName(), netName, QString(), uint8_t(netClass), 0});
        const QStringList pads = spice ? QStringList() : PadsOf(device, gate, pin);
        // The sheet found through the part serves to look up the net, but an unplaced gate does
        // not stand there, so its row shows the none mark.
        const oSheet* rowSheet = instance ? sheet : nullptr;
        for (const HierarchyNameEntry& entry : entries) {
          NetEntry(entry.netName, entry.netClass, measure);
          if (!spice) {
            AddPadRows(measure, form, entry.netName, rowSheet, entry.partName, pin, pads, part, false);
            continue;
          }
          if (SpiceFacts(part).ground || device->IsGroundSupply(part))
            continue;
          QString row;
          if (!FormatConnection(row, rowSheet, entry.partName, pin, nullptr, form, part))
            continue;
          netRows[entry.netName].append(row);
          // In the SPICE form module is null, since modules are collected in the netlist form
          // below, so the part's own name equals entry.partName here.
          AddSpicePin(part, part->GetName(), instance, pin, SpiceNodeName(entry.netName));
        }
      }
    });
  });
  // The modules always in the netlist form: in a SPICE run their rows are never written
  // and they add no SPICE pins.
  if (!module && schematic)
    ForEachObject(schematic->GetModules(), [&](oAny* object) {
      // A call for a module does not enter this loop again, so the recursion is one level deep.
      // Its net names still go into netClasses, also in a SPICE run.
      CollectSupplyPins(measure, object->ToModule(), NetListForm::Netlist);
    });
}

void NetLister::WriteNets()
{
  for (const QString& name : SortNaturally(netRows.keys())) {
    QStringList rows = netRows.value(name);
    // std::unique drops equal rows just when they are neighbours, so the sort has to come first.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    // Nets without a connection are not written; the net script would otherwise get a Signal
    // command with no pads.
    if (rows.isEmpty())
      continue;
    BeginNet(name, netClasses.value(name));
    for (const QString& row : rows)
      WriteConnection(row);
    EndNet();
  }
}

// The SPICE form does not write netRows but builds its lines from the tables of AddSpicePin.
// WriteDevices must run before WriteSimulation, which searches the returned text for the nets in
// use.
void NetLister::Write(NetListForm form, const oSchematic* drawingSchematic)
{
  if (form == NetListForm::Netlist) {
    WriteNets();
    return;
  }
  WriteOptionsHeader();
  WriteParams();
  const QString deviceText = WriteDevices();
  WriteModels(drawingSchematic);
  WriteSimulation(deviceText);
  WriteEnd();
}

// ---- The netlist table ----

void SchematicNetLister::Write(NetListForm form, const oSchematic* drawingSchematic)
{
  // The widths 8 and 10 match those in FormatConnection; a change in one place must follow in the
  // other to keep the headings over their columns.
  if (form == NetListForm::Netlist)
    Put(Padded(QStringLiteral("Net"), netWidth) + QLatin1Char(' ') + Padded(QStringLiteral("Part"), partWidth) +
        QLatin1Char(' ') + Padded(QStringLiteral("Pad"), 8) + QLatin1Char(' ') + Padded(QStringLiteral("Pin"), 10) +
        QStringLiteral(" Sheet\n\n"));
  NetLister::Write(form, drawingSchematic);
}

bool SchematicNetLister::FormatConnection(QString& row, const oSheet* sheet, const QString& partName, const oPin* pin,
                                          const QString* pad, NetListForm form, const oPart*)
{
  const QString none = form == NetListForm::Spice ? NetExports::SpiceNoneMark : NetExports::NoneMark;
  // All values go in with one call of arg, so a percent sign and digit in a part or pin name is
  // not taken for a place to fill.
  row = QStringLiteral("%1 %2 %3 %4")
            .arg(Padded(partName, partWidth), Padded(pad ? *pad : none, 8), Padded(pin->GetDisplayName(), 10),
                 sheet ? sheet->GetSheetID().ToString(QStringLiteral("%2:%1")) : none);
  return true;
}

void SchematicNetLister::BeginNet(const QString& name, int)
{
  // Leaves the line open. With a netWidth of 8 the first row follows after one blank, and later
  // rows are indented by 9, so they all start in the same column.
  Put(Padded(name, netWidth));
  indent = 1;
}

void SchematicNetLister::WriteConnection(const QString& row)
{
  Put(Field(indent, row) + QLatin1Char('\n'));
  indent = uint16_t(netWidth + 1);
}

void SchematicNetLister::EndNet()
{
  // WriteDevices also calls this to end an element line, so text added here would land in the
  // SPICE deck too.
  Put(QStringLiteral("\n"));
}

// ---- The net script ----

bool SchematicNetScripter::FormatConnection(QString& row, const oSheet*, const QString& partName, const oPin*,
                                            const QString* pad, NetListForm, const oPart*)
{
  // The script connects pads, so a pin without one gives no row.
  if (!pad) {
    row = QString();
    return false;
  }
  row = QStringLiteral("%1 %2").arg(Padded(QuoteForScript(partName), 10), QuoteForScript(*pad));
  return true;
}

void SchematicNetScripter::BeginNet(const QString& name, int netClass)
{
  Put(QStringLiteral("Change Class %1;\n").arg(netClass));
  Put(QStringLiteral("Signal ") + Padded(QuoteForScript(name), 10));
  indent = 1;
}

void SchematicNetScripter::WriteConnection(const QString& row)
{
  // The backslash carries the command on to the next line. "Signal " takes 7 characters, the
  // padded name 10 and the first indent 1, which makes the 18 blanks that line up the later rows.
  Put(Field(indent, row) + QStringLiteral(" \\\n"));
  indent = 18;
}

void SchematicNetScripter::EndNet()
{
  // Ends the command that the backslash of the last row left open, before the next net starts with
  // its own Change command.
  Put(Field(indent, QStringLiteral(";\n")));
}

// ---- Entry points ----

void ExportSchematicNetlist(cFile& file, const oSchematic* schematic)
{
  SchematicNetLister lister(file.stream, schematic);
  lister.Prepare(NetListForm::Netlist);
  lister.Write(NetListForm::Netlist, schematic);
}

// Needs a board that is not null. The first loop over the signals measures, the second writes.
void WriteBoardNetlist(std::FILE* file, const oBoard* board)
{
  QStringList names;
  QHash<QString, const oSignal*> firstOfName;
  int netWidth = 8;
  int partWidth = 8;
  ForEachObject(board->GetSignals(), [&](oAny* object) {
    const oSignal* signal = object->ToSignal();
    names << signal->GetName();
    // SortNaturallyUnique below yields a name once, so one signal has to stand for it: the first
    // in board order.
    if (!firstOfName.contains(signal->GetName()))
      firstOfName.insert(signal->GetName(), signal);
    netWidth = std::max(netWidth, int(signal->GetName().length()));
    ForEachObject(signal->GetChildren(), [&](oAny* child) {
      if (const oContactRef* reference = child->ToContactRef())
        if (reference->GetElement())
          partWidth = std::max(partWidth, int(reference->GetElement()->GetName().length()));
    });
  });
  ExportText::Put(file, Padded(QStringLiteral("Net"), netWidth) + QLatin1Char(' ') +
                            Padded(QStringLiteral("Part"), partWidth) + QStringLiteral(" Pad\n\n"));
  for (const QString& name : SortNaturallyUnique(names)) {
    QStringList rows;
    ForEachObject(firstOfName.value(name)->GetChildren(), [&](oAny* child) {
      const oContactRef* reference = child->ToContactRef();
      if (!reference || !reference->GetElement())
        return;
      // A reference without a contact still gives a row, with nothing in the pad column.
      rows << Padded(reference->GetElement()->GetName(), partWidth) + QLatin1Char(' ') +
                  (reference->GetContact() ? reference->GetContact()->GetName() : QString());
    });
    if (rows.isEmpty())
      continue;
    std::sort(rows.begin(), rows.end());
    QString text = Padded(name, netWidth);
    for (int i = 0; i < rows.size(); ++i)
      text += QString(i == 0 ? 1 : netWidth + 1, QLatin1Char(' ')) + rows[i] + QLatin1Char('\n');
    ExportText::Put(file, text + QLatin1Char('\n'));
  }
}

bool ExportNetlist(cFile& file, oAny* editObject)
{
  if (!file.stream || !editObject)
    return false;
  if (editObject->ToSheet()) {
    const oAny* owner = ListExports::OwnerOfSheet(editObject);
    const oSchematic* schematic = ListExports::SchematicOfSheet(editObject);
    if (!schematic || !owner)
      return false;
    WriteExportHeader(file.stream, "Netlist", ListExports::SourceName(owner, ".sch"), "");
    ExportSchematicNetlist(file, schematic);
    return true;
  }
  if (const oBoard* board = editObject->ToBoard()) {
    WriteExportHeader(file.stream, "Netlist", ListExports::SourceName(board, ".brd"), "");
    WriteBoardNetlist(file.stream, board);
    return true;
  }
  return false;
}

bool ExportNetScript(cFile& file, oDrawing* drawing)
{
  const oSchematic* schematic = drawing ? drawing->GetSchematic() : nullptr;
  if (!file.stream || !schematic)
    return false;
  WriteExportHeader(file.stream, "NetScript", ListExports::SourceName(schematic, ".sch"), "# ");
  SchematicNetScripter scripter(file.stream, schematic);
  scripter.Prepare(NetListForm::Netlist);
  // The netlist form has no use for the drawing's schematic, which serves the model search of the
  // SPICE form, so null is enough.
  scripter.Write(NetListForm::Netlist, nullptr);
  return true;
}
