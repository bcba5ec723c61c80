// The part list and the pin list of a schematic or a board.
#include "print/expnet.h"

#include "checks/supplylist.h"
#include "files.h"
#include "geometry/primitiv.h"
#include "model/namecheck.h"
#include "model/o_board.h"
#include "model/o_contac.h"
#include "model/o_connec.h"
#include "model/o_device.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "model/o_gate.h"
#include "model/o_instan.h"
#include "model/o_librar.h"
#include "model/o_macro.h"
#include "model/o_module.h"
#include "model/o_net.h"
#include "model/o_part.h"
#include "model/o_pin.h"
#include "model/o_pinref.h"
#include "model/o_schema.h"
#include "model/o_segmen.h"
#include "model/o_sheet.h"
#include "model/o_signal.h"
#include "model/o_symbol.h"
#include "model/variantsoperations.h"
#include "settings.h"
#include "texttools.h"

#include <algorithm>
#include <map>

// Writes the part list and the pin list of a schematic or a board as plain text to an open stream.
// ExportPartList and ExportPinList pick the source from the edited object: a sheet leads up to its
// schematic, a board is taken as it is, and anything else returns false before a byte is written.
// Part lists run twice over the same rows, first to grow the column widths kept in the shared
// PartListWidths, then to print with them, so both passes must produce the same rows. The
// schematic pin list gathers its rows by part name, modules included, before it prints, while the
// board pin list prints element by element.
PartListColumnWidths PartListWidths;

namespace ListExports {

using ExportText::Padded;

// What a part without a placed gate shows as its sheet, and the pad of a pin that has
// none.
const QString NoneMark = QStringLiteral("* none *");

void PutLatin1(std::FILE* file, const QString& text)
{
  // The temporary byte array lives until the end of this statement, so the pointer stays valid for
  // the call. Characters that Latin-1 lacks do not survive the conversion.
  std::fputs(text.toLatin1().constData(), file);
}

const oSchematic* SchematicOfSheet(const oAny* object)
{
  if (!object || !object->ToSheet())
    return nullptr;
  // The climb passes every owner that is not an oSchematic, so whichever sheet is edited, the
  // caller gets the whole schematic above it.
  for (const oAny* owner = object->Parent(); owner; owner = owner->Parent())
    if (const oSchematic* schematic = owner->ToSchematic())
      return schematic;
  return nullptr;
}

const oAny* OwnerOfSheet(const oAny* object)
{
  if (!object || !object->ToSheet())
    return nullptr;
  const oAny* owner = object->Parent();
  // Unlike SchematicOfSheet, this stops at the nearest owner that is an oSchematicBase, which may
  // be a module. Without one the loop ends with null.
  while (owner && !owner->ToSchematicBase())
    owner = owner->Parent();
  return owner;
}

QString SourceName(const oAny* object, const char* extension)
{
  return object->GetName() + QLatin1String(extension);
}

QString LibraryName(const oAny* asset)
{
  const oLibrary* library = GetOwnerLibrary(asset);
  // An asset without an owning library gives an empty field, so the row keeps its number of
  // columns.
  return library ? library->GetName() : QString();
}

// A field of one row: a line break or another control character of a value or a name
// would start a row of its own, so each becomes a blank.
QString RowField(QString field)
{
  // The pair goes first so that it becomes one blank: "a\r\nb" turns into "a b", where replacing
  // each control character alone would leave two.
  field.replace(QLatin1String("\r\n"), QLatin1String(" "));
  return ReplaceControlCharacters(field, QLatin1Char(' '));
}

// One row: the padded fields of the widths, the last one as it is.
void WritePartRow(std::FILE* file, const QStringList& rawFields, int measured)
{
  // Cleaning comes before measuring, so the width is taken from the very text that is printed
  // later.
  QStringList fields;
  for (const QString& field : rawFields)
    fields << RowField(field);
  PartListColumnWidths& columns = PartListWidths;
  // The measuring pass writes nothing. It only widens the first measured columns: a name of 11
  // characters raises a width of 8 to 11, a shorter one leaves it.
  if (columns.measure) {
    for (int i = 0; i < measured && i < fields.size(); ++i)
      columns.widths[i] = std::max(columns.widths[i], int(fields[i].length()));
    return;
  }
  QString row;
  for (int i = 0; i < fields.size(); ++i) {
    if (i > 0)
      row += QLatin1Char(' ');
    // Only the first five columns have a width, and the last field of a row is never padded, so no
    // filler follows it. In a row of six, fields 0 to 4 are padded and field 5 stands as it is.
    row += i < 5 && i + 1 < fields.size() ? Padded(fields[i], columns.widths[i]) : fields[i];
  }
  PutLatin1(file, row + QLatin1Char('\n'));
}

// The names of the board's elements in natural order (equal names stay), each with the
// first element of that name, as a look-up by name finds it.
std::vector<std::pair<QString, const oElement*>> ElementsInNaturalOrder(const oBoard* board)
{
  QHash<QString, const oElement*> byName;
  QStringList names;
  ForEachObject(board->GetElements(), [&](oAny* object) {
    names << object->GetName();
    if (!byName.contains(object->GetName()))
      byName.insert(object->GetName(), object->ToElement());
  });
  std::vector<std::pair<QString, const oElement*>> result;
  for (const QString& name : SortNaturally(names))
    result.emplace_back(name, byName.value(name));
  return result;
}

} // namespace ListExports

using namespace ListExports;
using ExportText::Padded;
using ExportText::Put;

// ---- Part list ----

void ResetPartListWidths(bool board)
{
  // Widths only grow while measuring, so each list has to start from these minimums again, or it
  // would inherit the columns of the list before it.
  static const int schematicMinimums[5] = {8, 14, 10, 8, 8};
  static const int boardMinimums[5] = {8, 14, 8, 8, 21};
  std::copy(board ? boardMinimums : schematicMinimums, (board ? boardMinimums : schematicMinimums) + 5,
            PartListWidths.widths);
}

QString GetGridUnitName(const oDrawing* drawing)
{
  // Without a drawing the unit is empty and the board heading reads "Position ()".
  return drawing ? QString::fromLatin1(drawing->GetSettings().GetGridSnap().GetUnitName()) : QString();
}

void WriteAssemblyVariantLine(std::FILE* file, const QString& name)
{
  PutLatin1(file, QStringLiteral("Assembly variant: %1\n\n").arg(name));
}

void WriteSchematicPartRow(std::FILE* file, const QStringList& fields)
{
  // All five padded columns follow their texts; the sixth, the sheet, ends the row and needs no
  // width.
  WritePartRow(file, fields, 5);
}

void WriteBoardPartRow(std::FILE* file, const QStringList& fields)
{
  // The position column keeps its width of 21 whatever the texts.
  WritePartRow(file, fields, 4);
}

void WriteBoardPartList(std::FILE* file, const oBoard* board)
{
  const oDrawing* drawing = board->GetOwnerDrawing();
  const QString positionHeading = QStringLiteral("Position (%1)").arg(GetGridUnitName(drawing));
  const auto elements = ElementsInNaturalOrder(board);
  // A board without elements gets no heading row either; the export header and the variant line
  // are already out by then.
  if (elements.empty())
    return;
  const cGridSnap units = drawing ? drawing->GetSettings().GetGridSnap() : cGridSnap();
  ResetPartListWidths(true);
  // The measuring pass must come first, since the printing pass relies on its widths. The heading
  // goes through both, so a column is at least as wide as its title.
  for (bool measure : {true, false}) {
    PartListWidths.measure = measure;
    WriteBoardPartRow(file, {QStringLiteral("Part"), QStringLiteral("Value"), QStringLiteral("Package"),
                             QStringLiteral("Library"), positionHeading, QStringLiteral("Orientation")});
    // PutLatin1 does not look at the measure flag, so the blank line under the heading has to be
    // held back here.
    if (!measure)
      PutLatin1(file, QStringLiteral("\n"));
    for (const auto& entry : elements) {
      const oElement* element = entry.second;
      const oPackage* package = element ? element->GetPackage() : nullptr;
      // The filter depends only on the element and its package, so both passes skip the same rows
      // and no skipped text widens a column.
      if (!package || !element->GetPopulate() || !package->HasContacts())
        continue;
      int32_t x = 0, y = 0;
      element->GetCenter(x, y);
      WriteBoardPartRow(file, {entry.first, element->GetValue(), package->GetName(), LibraryName(package),
                               units.FormatPoint(x, y, 0), FormatRotation(element->GetRotation())});
    }
  }
  // The flag is shared: a row written while it is true would be measured and not printed.
  PartListWidths.measure = false;
}

void WriteSchematicPartList(std::FILE* file, const oSchematic* schematic)
{
  // The parts of the module instances under their hierarchical names, then the
  // schematic's own parts, which win over a hierarchical name that equals theirs.
  cHierarchicalPartMap hierarchical;
  schematic->CollectHierarchicalParts(hierarchical, nullptr, nullptr, nullptr);
  std::map<QString, cHierarchicalPart> parts;
  // Among equal names the one collected last comes first, as a lookup finds it.
  for (const auto& entry : hierarchical)
    parts.emplace(entry.first, entry.second);
  // Assignment through the index replaces an entry already there, unlike emplace above, which
  // keeps the first. The schematic's own parts carry a null variant.
  ForEachObject(schematic->GetParts(), [&](oAny* object) {
    parts[object->GetName()] = cHierarchicalPart{object->ToPart(), nullptr};
  });
  QStringList names;
  for (const auto& entry : parts)
    names << entry.first;
  // The map orders by plain character comparison, which puts R10 before R2, so the names are
  // sorted again for the reader.
  names = SortNaturally(names);

  ResetPartListWidths(false);
  for (bool measure : {true, false}) {
    PartListWidths.measure = measure;
    WriteSchematicPartRow(file, {QStringLiteral("Part"), QStringLiteral("Value"), QStringLiteral("Device"),
                                 QStringLiteral("Package"), QStringLiteral("Library"), QStringLiteral("Sheet")});
    if (!measure)
      PutLatin1(file, QStringLiteral("\n"));
    for (const QString& name : names) {
      const cHierarchicalPart& entry = parts.at(name);
      const oPart* part = entry.part;
      const oDevice* device = part ? part->GetDevice() : nullptr;
      const oDeviceSet* set = device ? device->GetDeviceSet() : nullptr;
      // The order of the tests matters: a set exists only if the device and the part do, so the
      // later calls through both pointers are reached only when they are valid.
      if (!set || !part->GetPopulate(entry.variant) || !set->HasPins() || device->IsSupplyDevice() ||
          device->IsExternal())
        continue;
      // Only a null string falls back to the part's own technology. An empty one that is not null
      // counts as a valid choice and stays.
      QString technology = part->GetTechnology(entry.variant);
      if (technology.isNull())
        technology = part->GetTechnology();
      const oPackage* package = device->GetPackage();
      // The sheet is searched in the schematic or module that directly owns the part, since a part
      // of a module instance is not among the sheets of the schematic being listed.
      const oSchematicBase* owner = part->Parent() ? part->Parent()->ToSchematicBase() : nullptr;
      const oSheet* sheet = owner ? owner->FindSheetOfPart(part, nullptr) : nullptr;
      WriteSchematicPartRow(file, {name, part->GetValue(entry.variant), device->GetFullName(technology, false),
                                   package ? package->GetName() : NoneMark, LibraryName(set),
                                   sheet ? sheet->GetSheetID().ToString(QStringLiteral("%2:%1")) : NoneMark});
    }
  }
  PartListWidths.measure = false;
}

bool ExportPartList(cFile& file, oAny* editObject)
{
  if (!file.stream || !editObject)
    return false;
  const oDrawing* drawing = editObject->GetOwnerDrawing();
  const QString variant = drawing ? drawing->GetSettings().currentVariant : QString();
  // A board is no sheet, so this yields null for it and control falls through to the board branch.
  if (const oSchematic* schematic = SchematicOfSheet(editObject)) {
    WriteExportHeader(file.stream, "Partlist", SourceName(schematic, ".sch"), "");
    WriteAssemblyVariantLine(file.stream, variant);
    WriteSchematicPartList(file.stream, schematic);
    return true;
  }
  if (const oBoard* board = editObject->ToBoard()) {
    WriteExportHeader(file.stream, "Partlist", SourceName(board, ".brd"), "");
    WriteAssemblyVariantLine(file.stream, variant);
    WriteBoardPartList(file.stream, board);
    return true;
  }
  return false;
}

// ---- Pin list ----

namespace ListExports {

QString DirectionWord(int direction)
{
  // The range check guards the table index. A direction outside it gives an empty word, which
  // AppendPinRows still pads to 8 blanks, so the net column stays in line.
  return direction >= pdNc && direction <= pdSup ? QLatin1String(PinDirectionWords[direction]) : QString();
}

QString UnconnectedMark()
{
  // The mark takes the place of a net name and is set in by nine blanks, so it stands apart from
  // real names in that column.
  return QStringLiteral("%1 *** unconnected ***").arg(QString(8, QLatin1Char(' ')));
}

QString UnusedMark()
{
  // The inner blanks bring this mark to the 19 characters of the unconnected one, so both line up.
  return QStringLiteral("%1 ***   unused    ***").arg(QString(8, QLatin1Char(' ')));
}

// The nets of a sheet by the placed pins they join: the first net, in the sheet's order,
// that holds a reference to the pin of the instance.
class cSheetPinNets
{
public:
  QString NetOf(const oSheet* sheet, const oInstance* instance, const oAny* pin)
  {
    // The nets of a sheet are read once, at the first question about it, and later pins are
    // answered from the hash. Nets changed afterwards would not be seen, so the object must not
    // outlive one collection run.
    auto found = sheets.find(sheet);
    if (found == sheets.end()) {
      // The sheet is entered before its nets are read, so a sheet without nets is not read again.
      // The lambdas change only the inner hash, which leaves this iterator valid.
      found = sheets.insert(sheet, QHash<QPair<const oAny*, const oAny*>, QString>());
      ForEachObject(const_cast<oSheet*>(sheet)->GetNets(), [&](oAny* net) {
        ForEachObject(net->ToNet()->GetChildren(), [&](oAny* segment) {
          ForEachObject(segment->ToSegment()->GetChildren(), [&](oAny* child) {
            if (const oPinRef* reference = child->ToPinRef()) {
              const QPair<const oAny*, const oAny*> key(reference->GetInstance(), reference->GetPin());
              if (!found->contains(key))
                found->insert(key, net->GetName());
            }
          });
        });
      });
    }
    // A pin that no net refers to gives an empty string, which the caller takes as unconnected.
    return found->value(QPair<const oAny*, const oAny*>(instance, pin));
  }

private:
  QHash<const oSheet*, QHash<QPair<const oAny*, const oAny*>, QString>> sheets;
};

void AppendPinRows(PinRowTable& table, const QString& partName, const QStringList& pads, const oPin* pin,
                   const QString& netField)
{
  // Pin name, direction and net are shared by all pads of the pin: pads 3 and 7 give two rows that
  // differ only in the pad. With 10 and 8 columns and the blanks between, the net starts at offset
  // 20 unless a name is longer than its column.
  const QString rest = pin->GetDisplayName().leftJustified(10, QLatin1Char(' ')) + QLatin1Char(' ') +
                       DirectionWord(pin->GetDirection()).leftJustified(8, QLatin1Char(' ')) +
                       QLatin1Char(' ') + netField;
  QList<PinListRow>& rows = table[partName];
  for (const QString& pad : pads)
    rows.append(PinListRow{pad, rest});
}

// The rows of a part, the first after the name, the others below it; then the line
// ends, so that a part without rows is a line of its name alone.
void WritePartRows(std::FILE* file, const QString& name, int width, QList<PinListRow> rows)
{
  // Text() sets the pad to the right, so numbers sort by value: "2" has seven blanks before it and
  // "10" six, which puts 2 ahead of 10. The list is passed by value, so the caller's order is
  // untouched.
  std::sort(rows.begin(), rows.end(),
            [](const PinListRow& a, const PinListRow& b) { return a.Text() < b.Text(); });
  QString text = Padded(name, width);
  bool first = true;
  for (const PinListRow& row : rows) {
    // With a width of 8 the first pad follows the padded name after one blank and the later ones
    // follow nine blanks, so all start in the same column.
    text += QString(first ? 1 : width + 1, QLatin1Char(' ')) + row.Printed() + QLatin1Char('\n');
    first = false;
  }
  // After the rows this extra line end makes the blank line between two parts.
  Put(file, text + QLatin1Char('\n'));
}

} // namespace ListExports

QString PinListRow::Text() const
{
  // This form is for sorting only; Printed() sets the same pad to the left for the output.
  return pad.rightJustified(8, QLatin1Char(' ')) + QLatin1Char(' ') + rest;
}

QString PinListRow::Printed() const
{
  return pad.leftJustified(8, QLatin1Char(' ')) + QLatin1Char(' ') + rest;
}

QString PlacedGateKey(const oPart* part, const oGate* gate)
{
  // The tab keeps the two names apart: part "A" with gate "BC" and part "AB" with gate "C" would
  // otherwise share a key.
  return part->GetName() + QLatin1Char('\t') + gate->GetName();
}

PlacedGateInstances CollectPlacedGateInstances(const oSchematicBase* schematic)
{
  PlacedGateInstances placed;
  ForEachObject(schematic->GetSheets(), [&](oAny* sheet) {
    ForEachObject(sheet->ToSheet()->GetInstances(), [&](oAny* object) {
      const oInstance* instance = object->ToInstance();
      if (!instance || !instance->GetPart() || !instance->GetGate())
        return;
      const QString key = PlacedGateKey(instance->GetPart(), instance->GetGate());
      // If a gate is found placed more than once, the first instance in the order of the sheets
      // stands.
      if (!placed.contains(key))
        placed.insert(key, instance);
    });
  });
  return placed;
}

void CollectSchematicPinRows(PinRowTable& table, const oSchematicBase* schematic)
{
  // Null for a schematic. For a module the rows cannot go under the part's plain name, since each
  // use of the module has its own part and net names.
  const oModule* module = schematic->ToModule();
  SheetSupplyList supplies(schematic);
  cSheetPinNets nets;
  // Collected once up front, so that the loop over the gates needs no search through all sheets
  // for each one.
  const PlacedGateInstances placed = CollectPlacedGateInstances(schematic);
  ForEachObject(schematic->GetParts(), [&](oAny* object) {
    const oPart* part = object->ToPart();
    const oDevice* device = part ? part->GetDevice() : nullptr;
    const oDeviceSet* set = device ? device->GetDeviceSet() : nullptr;
    if (!set || !set->HasPins() || device->IsSupplyDevice() || device->IsExternal())
      return;
    const QString packageName = device->GetPackage() ? device->GetPackage()->GetName() : QString();
    // A part none of whose gates is placed has no sheet for its nets and supplies.
    const oSheet* firstSheet = schematic->FindSheetOfPart(part, nullptr);
    ForEachObject(set->GetGates(), [&](oAny* gateObject) {
      const oGate* gate = gateObject->ToGate();
      const oSymbol* symbol = gate->GetSymbol();
      if (!symbol)
        return;
      const oInstance* instance =
        placed.value(PlacedGateKey(part, gate), nullptr);
      // An unplaced gate borrows the first sheet of its part, so its power pins can still find
      // their supply there.
      const oSheet* sheet = instance ? instance->GetSheet() : firstSheet;
      const int sheetNumber = sheet ? sheet->GetNumber() : 0;
      for (const oPin* pin : symbol->GetPins()) {
        QString net = instance && sheet ? nets.NetOf(sheet, instance, pin) : QString();
        bool connected = !net.isEmpty();
        // A power pin without a drawn net may be joined through the supplies of its sheet: a pin
        // VCC on sheet 2 asks for (2, "VCC"), and any name that comes back makes it connected.
        if (!connected && pin->GetDirection() == pdPwr && sheet) {
          net = supplies.GetSupplyNetName(sheetNumber, pin->GetDisplayName());
          connected = !net.isEmpty();
        }
        // This placeholder is never printed, as both ways below put the mark instead. It only
        // serves as the net name when a module's paths are resolved.
        if (!connected)
          net = QStringLiteral("???");
        QStringList pads;
        if (!packageName.isEmpty())
          pads = device->GetPadNamesOfPin(gate, pin);
        // The mark stands in as a single pad, because AppendPinRows writes one row per pad and a
        // pin without pads would vanish from the list.
        if (pads.isEmpty())
          pads << NoneMark;
        // A pin of a placed gate is called unconnected, one of a gate that is not on any sheet
        // unused.
        const QString mark = instance ? UnconnectedMark() : UnusedMark();
        if (!module) {
          AppendPinRows(table, part->GetName(), pads, pin, connected ? net : mark);
          continue;
        }
        HierarchyNameList paths;
        // Each resolved path adds the pin again under its own part name, with its own net if
        // connected. If no path comes back, the pin adds no row.
        module->ResolveNetThroughInstances(paths, net, part, module->GetNetClass(net, 0), nullptr, nullptr);
        for (const HierarchyNameEntry& path : paths)
          AppendPinRows(table, path.partName, pads, pin, connected ? path.netName : mark);
      }
    });
  });
  // Only a schematic descends into modules; their rows join the same table, so sorting and column
  // width later cover everything together.
  if (const oSchematic* top = schematic->ToSchematic())
    ForEachObject(top->GetModules(), [&](oAny* object) { CollectSchematicPinRows(table, object->ToModule()); });
}

void WriteSchematicPinList(std::FILE* file, const oSchematic* schematic)
{
  PinRowTable table;
  CollectSchematicPinRows(table, schematic);
  const QStringList names = SortNaturally(table.keys());
  // The name column is at least 8 wide and grows with the longest name. It must be known before
  // the heading is written, as heading and rows share it.
  int width = 8;
  for (const QString& name : names)
    width = std::max(width, int(name.length()));
  Put(file, Padded(QStringLiteral("Part"), width) + QLatin1Char(' ') + Padded(QStringLiteral("Pad"), 8) +
                   QLatin1Char(' ') + Padded(QStringLiteral("Pin"), 10) + QLatin1Char(' ') +
                   Padded(QStringLiteral("Dir"), 8) + QStringLiteral(" Net\n\n"));
  for (const QString& name : names)
    WritePartRows(file, name, width, table.value(name));
}

void WriteBoardPinList(std::FILE* file, const oBoard* board)
{
  // The blanks match the fixed widths below: name 8 and pad 8, each followed by one blank, put the
  // net at offset 18.
  Put(file, QStringLiteral("Part     Pad      Net\n\n"));
  // The signal of each contact of each element, looked up once for the whole board.
  QHash<QPair<const oAny*, QString>, QString> contactSignals;
  ForEachObject(board->GetSignals(), [&](oAny* signal) {
    ForEachObject(signal->ToSignal()->GetChildren(), [&](oAny* child) {
      if (const oContactRef* reference = child->ToContactRef())
        if (reference->GetElement() && reference->GetContact()) {
          const QPair<const oAny*, QString> key(reference->GetElement(), reference->GetContact()->GetName());
          // If two signals refer to the same contact, the first in the board's order stands.
          if (!contactSignals.contains(key))
            contactSignals.insert(key, signal->GetName());
        }
    });
  });
  for (const auto& entry : ElementsInNaturalOrder(board)) {
    const oElement* element = entry.second;
    const oPackage* package = element ? element->GetPackage() : nullptr;
    // Unlike the part list, this skips only elements without a package. One whose package has no
    // contacts still gets a line with its name alone.
    if (!package)
      continue;
    QList<PinListRow> rows;
    for (cObjectList* list : const_cast<oPackage*>(package)->GetChildLists())
      ForEachObject(*list, [&](oAny* child) {
        if (!child->ToContact())
          return;
        const QPair<const oAny*, QString> key(element, child->GetName());
        // Presence of the key decides, not the text: a signal with an empty name prints as empty
        // and is not marked unconnected.
        rows.append(PinListRow{child->GetName(), contactSignals.contains(key) ? contactSignals.value(key) : UnconnectedMark()});
      });
    // The width stays at 8 to fit the fixed heading, unlike the schematic list, which measures its
    // names first.
    WritePartRows(file, entry.first, 8, rows);
  }
}

bool ExportPinList(cFile& file, oAny* editObject)
{
  if (!file.stream || !editObject)
    return false;
  // The test order follows ExportPartList: any sheet yields the pin list of its whole schematic,
  // including the modules.
  if (const oSchematic* schematic = SchematicOfSheet(editObject)) {
    WriteExportHeader(file.stream, "Pinlist", SourceName(schematic, ".sch"), "");
    WriteSchematicPinList(file.stream, schematic);
    return true;
  }
  if (const oBoard* board = editObject->ToBoard()) {
    WriteExportHeader(file.stream, "Pinlist", SourceName(board, ".brd"), "");
    WriteBoardPinList(file.stream, board);
    return true;
  }
  return false;
}
