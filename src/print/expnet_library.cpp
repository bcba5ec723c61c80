// The library directory (devices, packages and symbols of a library) and the library
// script (the commands that build the library again).
#include "print/expnet.h"

#include "files.h"
#include "geometry/primitiv.h"
#include "geometry/units.h"
#include "model/o_circle.h"
#include "model/o_device.h"
#include "model/o_dimension.h"
#include "model/o_drawin.h"
#include "model/o_frame.h"
#include "model/o_gate.h"
#include "model/o_hole.h"
#include "model/o_librar.h"
#include "model/o_macro.h"
#include "model/o_pad.h"
#include "model/o_pin.h"
#include "model/o_polygo.h"
#include "model/o_rectangle.h"
#include "model/o_smd.h"
#include "model/o_symbol.h"
#include "model/o_text.h"
#include "model/o_wire.h"
#include "model/variantsoperations.h"
#include "output/transformedcopyguard.h"
#include "settings.h"
#include "texttools.h"
#include "u_ctrl/commandtext.h"

#include <algorithm>

// The walk's link holds no writer of its own and finds it here. ExportLibraryScript sets the
// pointer before the walk and clears it after, so one script export can run at a time.
cLibraryScriptWriter* RunningLibraryScriptWriter = nullptr;

namespace LibraryExports {

using ExportText::Padded;
using ExportText::Put;

// The word of a stored value; an empty one for a value beyond the table.
QString Word(const char* const* table, int count, int value)
{
  // The count is the only upper bound tested, so it must not exceed the length of the table. A
  // value outside gives no word, and the command is written without it.
  return value >= 0 && value < count ? QLatin1String(table[value]) : QString();
}

QString OnOff(bool on)
{
  return on ? QStringLiteral("on") : QStringLiteral("off");
}

// "R.sym" and the like, quoted for the EDIT command.
QString EditTarget(const QString& name, const char* extension)
{
  // The extension joins the name before quoting, so that both reach EDIT as one word.
  return QStringLiteral("\nEdit %1;\n").arg(QuoteForScript(name + QLatin1String(extension)));
}

template <class T>
QStringList Names(const QList<T*>& objects)
{
  QStringList names;
  for (const T* object : objects)
    names << object->GetName();
  return names;
}

// The symbols of the gates in natural order, each run of one name as " 2*NAND" padded
// to 11.
QString GateContents(const oDeviceSet* set)
{
  QStringList symbols;
  // A gate without a symbol adds an empty name, so it still counts in the contents.
  ForEachObject(set->GetGates(), [&](oAny* object) {
    const oSymbol* symbol = object->ToGate()->GetSymbol();
    symbols << (symbol ? symbol->GetName() : QString());
  });
  // The run count below compares neighbours only, so equal names have to be brought together
  // first. NAND, INV, NAND becomes " 1*INV" and " 2*NAND", each filled up to 11 characters.
  symbols = SortNaturally(symbols);
  QString text;
  for (int i = 0; i < symbols.size();) {
    int run = 1;
    while (i + run < symbols.size() && symbols[i + run] == symbols[i])
      ++run;
    // The leading blank belongs to the entry, so an entry of 11 or more characters, which gets no
    // padding, is still apart from the next one.
    text += Padded(QStringLiteral(" %1*%2").arg(run).arg(symbols[i]), 11);
    i += run;
  }
  return text;
}

// A section of names under its title, left out when there are none.
void WriteNameSection(std::FILE* file, const char* title, const QStringList& names)
{
  if (names.isEmpty())
    return;
  QString text = QLatin1String(title) + QStringLiteral("\n\n");
  for (const QString& name : SortNaturally(names))
    text += name + QLatin1Char('\n');
  Put(file, text + QLatin1Char('\n'));
}

} // namespace LibraryExports

using namespace LibraryExports;

// ---- The device list ----

LibraryDeviceEntry::LibraryDeviceEntry(oDevice* device, const QString& technology)
    : sortName(device->GetFullName(technology, true)), device(device), technology(technology)
{
}

void LibraryDeviceList::Add(oDevice* device, const QString& technology)
{
  // The list owns its entries but only borrows the devices. Each entry is allocated on its own, so
  // pointers from First and Next stay valid when a later Add makes the vector grow.
  entries.push_back(std::make_unique<LibraryDeviceEntry>(device, technology));
}

void LibraryDeviceList::Sort()
{
  // A stable sort keeps entries with equal sort names in the order they were added.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const std::unique_ptr<LibraryDeviceEntry>& a, const std::unique_ptr<LibraryDeviceEntry>& b) {
                     return CompareNatural(a->sortName, b->sortName) < 0;
                   });
}

const LibraryDeviceEntry* LibraryDeviceList::First()
{
  // The cursor is an index, not an entry, so Sort has to run before the walk starts. Calling First
  // again restarts the walk.
  cursor = 0;
  return entries.empty() ? nullptr : entries.front().get();
}

const LibraryDeviceEntry* LibraryDeviceList::Next()
{
  // The cursor stops one past the end, so that asking again stays there.
  if (cursor < int(entries.size()))
    ++cursor;
  // With two entries First gives entry 0, Next gives entry 1, and the following calls give null
  // with the cursor resting at 2. On an empty list the cursor stays at 0 and the answer is null as
  // well.
  return cursor < int(entries.size()) ? entries[size_t(cursor)].get() : nullptr;
}

// ---- Library directory ----

bool ExportLibraryDirectory(cFile& file, oDrawing* drawing)
{
  // A drawing without a library is turned down before anything is written. A library without
  // devices is not: it still gets the header and the name sections that have names.
  const oLibrary* library = drawing ? drawing->GetLibrary() : nullptr;
  if (!file.stream || !library)
    return false;
  WriteExportHeader(file.stream, "Directory", library->GetName() + QStringLiteral(".lbr"), "");
  std::unique_ptr<LibraryDeviceList> devices = library->GetDeviceList();
  if (!devices->IsEmpty()) {
    devices->Sort();
    // The titles start at columns 0, 11, 19, 25 and 34, which are the field widths 10, 7, 5 and 8
    // below, each with one blank added. Changing a width means moving the titles too.
    QString text = QStringLiteral("Device     Prefix  Value Package  Contents\n\n");
    for (const LibraryDeviceEntry* entry = devices->First(); entry; entry = devices->Next()) {
      const oDevice* device = entry->device;
      const oDeviceSet* set = device->GetDeviceSet();
      // A device may have no package; the text shown then is exactly as wide as the column of 8.
      const oPackage* package = device->GetPackage();
      // The contents start one blank after the package column.
      text += Padded(device->GetFullName(entry->technology, false), 10) + QLatin1Char(' ') +
              Padded(GetDevicePrefix(set), 7) + QLatin1Char(' ') + Padded(OnOff(set->GetUserValue()), 5) +
              QLatin1Char(' ') + Padded(package ? package->GetName() : QStringLiteral("* none *"), 8) +
              QLatin1Char(' ') + GateContents(set) + QLatin1Char('\n');
    }
    Put(file.stream, text + QLatin1Char('\n'));
  }
  WriteNameSection(file.stream, "Packages:", Names(library->GetPackages()));
  WriteNameSection(file.stream, "Symbols:", Names(library->GetSymbols()));
  return true;
}

// ---- Library script ----

namespace LibraryExports {

// Indexed by the route number of a connect line: 0 is "all" and 1 is "any". The order of the words
// must not change.
const char* const ConnectRouteWords[] = {"all", "any"};
// WriteDevice passes 0 for a constant attribute and 1 for a variable one.
const char* const AttributeKindWords[] = {"constant", "variable"};

// A text as the TEXT command reads it back: line breaks as a backslash and an "n", the
// backslashes before an "n" or a line break doubled, all others as they are.
QString QuotedText(const QString& text)
{
  return QuoteForScript(EscapeScriptLineBreaks(text));
}

// An attribute value for the ATTRIBUTE command, which knows no escape for a line break:
// a break would end the command and run the next line as one of its own, so each
// becomes a blank.
QString QuotedAttributeValue(const QString& value)
{
  QString line = value;
  // The pair goes first, so that one break gives one blank: "a", CR, LF, "b" becomes "a b".
  // Replacing the single characters first would leave two blanks.
  line.replace(QLatin1String("\r\n"), QLatin1String(" "));
  line.replace(QLatin1Char('\r'), QLatin1Char(' '));
  line.replace(QLatin1Char('\n'), QLatin1Char(' '));
  return QuoteForScript(line);
}

} // namespace LibraryExports

// The stream is borrowed and stays open. The units get their real setting in Write, so lengths and
// points are to be formatted only after it has begun.
cLibraryScriptWriter::cLibraryScriptWriter(std::FILE* out) : out(out) {}

void cLibraryScriptWriter::Print(const QString& text)
{
  Put(out, text);
}

QString cLibraryScriptWriter::Length(int32_t value) const
{
  return units.FormatUnitValue(value);
}

QString cLibraryScriptWriter::Point(int32_t x, int32_t y, int modifiers) const
{
  return units.FormatPoint(x, y, modifiers);
}

void cLibraryScriptWriter::Write(oDrawing* drawing)
{
  Print(QStringLiteral("Set Wire_Bend 2;\n"));
  // Lengths in mil or inch would lose digits: the script works in mm and goes back to
  // the drawing's unit at its end. The drawing itself keeps its unit all along.
  units = drawing->GetSettings().GetGridSnap();
  // The unit is kept aside because the display unit of the writer's own copy may be changed next,
  // and the last Grid line needs the old one. A drawing in inch gets "Grid mm;" here and its own
  // unit again after the walk; one in mm gets a single Grid line.
  const int unit = units.GetDisplayUnit();
  const bool changed = unit != unitMic && unit != unitMm;
  if (changed) {
    units.SetDisplayUnit(unitMm);
    Print(QStringLiteral("# Grid changed to 'mm' to avoid loss of precision!\nGrid mm;\n"));
  } else {
    Print(QStringLiteral("Grid %1;\n").arg(QLatin1String(GetUnitName(unit))));
  }
  // The link passes each visited object to WriteObject through RunningLibraryScriptWriter, which
  // must be set by now; otherwise the walk stops at once and no object is written.
  cDecomposeLink link;
  drawing->Accept(link, IdentityTransformation);
  // The walk may end with a wire, whose command is still open. Without this the following line
  // would become part of it.
  WriteWire(nullptr);
  if (changed)
    Print(QStringLiteral("Grid %1;\n").arg(QLatin1String(GetUnitName(unit))));
  Print(QStringLiteral("Edit ;\n"));
}

bool cLibraryScriptWriter::WriteObject(oAny* object)
{
  // Wires come first because they alone may continue a command left open by the object before. For
  // any other object the open command is ended before its own lines are written.
  if (const oWire* wire = object->ToWire()) {
    WriteWire(wire);
    return true;
  }
  WriteWire(nullptr);
  if (const oLibrary* library = object->ToLibrary()) {
    WriteLibrary(library);
    return true;
  }
  if (const oLayer* layer = object->ToLayer()) {
    WriteLayer(layer);
    return true;
  }
  if (const oPackage* package = object->ToPackage()) {
    WritePackage(package);
    return true;
  }
  if (const oSymbol* symbol = object->ToSymbol()) {
    WriteSymbol(symbol);
    return true;
  }
  if (const oDeviceSet* set = object->ToDeviceSet()) {
    WriteDeviceSet(set);
    return true;
  }
  if (const oDevice* device = object->ToDevice()) {
    // WriteDevice writes the technologies, attributes and connects itself, so the walk does not go
    // into the device.
    WriteDevice(device);
    return false;
  }
  if (const oGate* gate = object->ToGate()) {
    WriteGate(gate);
    return false;
  }
  if (const oText* text = object->ToText()) {
    WriteText(text);
    return false;
  }
  if (const oPin* pin = object->ToPin()) {
    WritePin(pin);
    return true;
  }
  if (const oPad* pad = object->ToPad()) {
    WritePad(pad);
    return true;
  }
  if (const oSmd* smd = object->ToSmd()) {
    WriteSmd(smd);
    return true;
  }
  if (const oCircle* circle = object->ToCircle()) {
    WriteCircle(circle);
    return true;
  }
  if (const oHole* hole = object->ToHole()) {
    WriteHole(hole);
    return false;
  }
  if (const oRectangle* rectangle = object->ToRectangle()) {
    WriteRectangle(rectangle);
    return true;
  }
  if (const oFrame* frame = object->ToFrame()) {
    WriteFrame(frame);
    return false;
  }
  if (const oDimension* dimension = object->ToDimension()) {
    WriteDimension(dimension);
    return false;
  }
  if (const oPolygon* polygon = object->ToPolygon()) {
    // Its outline goes with the Polygon command, not as wires.
    WritePolygon(polygon);
    return false;
  }
  // An object of no kind tested above writes nothing, but its children are still visited.
  // Answering false here would cut off all that a mere container holds.
  return true;
}

// Keeps one Wire command open across calls, so that segments joined end to end come out as one
// line of points. (0 0)-(1 0) followed by (1 0)-(1 1) gives one command with three points. A new
// layer, a new style or a gap ends the command and starts another; a new width is written inside
// it.
void cLibraryScriptWriter::WriteWire(const oWire* wire)
{
  // A wire on layer 0 is not written, and like null it ends the open command.
  if (!wire || wire->layer == 0) {
    if (wireOpen) {
      Print(QStringLiteral(";\n"));
      pointsOnLine = 0;
      wireOpen = false;
    }
    return;
  }
  // The field knows the layer of the last wire only: texts, smds and other shapes write Layer
  // lines without updating it. With no command open the layer is therefore written again, even
  // when the number is the same.
  if (!wireOpen || unsigned(wire->layer) != layer) {
    WriteWire(nullptr);
    Print(QStringLiteral("Layer %1;\n").arg(wire->layer));
    layer = unsigned(wire->layer);
  }
  // The command has to be ended first, since Change is a command of its own. The style is
  // remembered from one Wire command to the next and not repeated.
  if (wire->style != style) {
    WriteWire(nullptr);
    Print(QStringLiteral("Change Style %1;\n").arg(Word(WireStyleWords, 4, wire->style)));
    style = wire->style;
  }
  // Only the start of the new segment is compared with the last end. After (0 0)-(1 0), a wire
  // stored as (2 0)-(1 0) touches that end but still begins a new command.
  if (wireOpen && (wire->x1 != lastEndX || wire->y1 != lastEndY))
    WriteWire(nullptr);
  // Taken after the three checks above, as each of them may have ended the command.
  const bool started = !wireOpen;
  if (started) {
    Print(QStringLiteral("Wire"));
    // What holds inside a command starts over with each new one: the cap counts as 1 and no curve
    // is in effect. The width and the start point are written here; later segments add just their
    // end.
    cap = 1;
    curveInEffect = false;
    pointsOnLine = 0;
    Print(QLatin1Char(' ') + Length(wire->width));
    width = wire->width;
    wireOpen = true;
    WritePoint(wire->x1, wire->y1);
  } else if (wire->width != width) {
    Print(QLatin1Char(' ') + Length(wire->width));
    width = wire->width;
  }
  if (wire->IsArc()) {
    WriteCap(wire->cap);
    // The sign is printed for positive curves too: 90 becomes " +90" and -45 becomes " -45".
    Print(QString::asprintf(" %+g", wire->GetCurve()));
    curveInEffect = true;
  } else if (curveInEffect) {
    // A curve holds for the segments that follow it in the command.
    Print(QStringLiteral(" +0"));
    curveInEffect = false;
  }
  WritePoint(wire->x2, wire->y2);
  lastEndX = wire->x2;
  lastEndY = wire->y2;
}

void cLibraryScriptWriter::WriteCap(int wireCap)
{
  // Since a command starts with cap 1, an arc with cap 1 adds nothing at first. One with cap 0
  // writes its word, and a later arc with cap 1 then writes its own.
  if (wireCap == cap)
    return;
  Print(QLatin1Char(' ') + Word(WireCapWords, 2, wireCap));
  cap = wireCap;
}

// The count runs over a whole command, so pointsOnLine has to be 0 when one starts. Nine points
// are laid out as four, four and one.
void cLibraryScriptWriter::WritePoint(int32_t x, int32_t y, int modifiers)
{
  // At most four points a line; the command goes on after a backslash.
  if (++pointsOnLine > 4) {
    Print(QStringLiteral(" \\\n     "));
    pointsOnLine = 1;
  }
  Print(QLatin1Char(' ') + Point(x, y, modifiers));
}

void cLibraryScriptWriter::WriteLayer(const oLayer* layerObject)
{
  // Quoted: a name may hold a ";", which would end the command and run the rest. The
  // LAYER command takes no white space in a name, quoted or not: a name of the file that
  // holds some gets "_" there, so the layer is made and its objects land on it.
  QString name = layerObject->GetName();
  for (QChar& c : name)
    if (c.isSpace())
      c = QLatin1Char('_');
  // The number is filled in first and the name last, so a "%1" inside the name is left as it is.
  Print(QStringLiteral("Layer %1 %2;\n").arg(layerObject->GetLayer(), 3).arg(QuoteForScript(name)));
}

void cLibraryScriptWriter::WriteLibrary(const oLibrary* library)
{
  WriteDescription(library->GetDescription());
}

void cLibraryScriptWriter::WriteSymbol(const oSymbol* symbol)
{
  // This line must come before the pins and shapes of the symbol: WriteObject answers true, the
  // walk enters the children next, and they are drawn into whatever is being edited. Packages and
  // device sets work the same way.
  Print(EditTarget(symbol->GetName(), ".sym"));
}

void cLibraryScriptWriter::WritePackage(const oPackage* package)
{
  Print(EditTarget(package->GetName(), ".pac"));
  WriteDescription(package->GetDescription());
}

void cLibraryScriptWriter::WriteDeviceSet(const oDeviceSet* deviceSet)
{
  Print(EditTarget(deviceSet->GetName(), ".dev"));
  Print(QStringLiteral("Prefix %1;\n").arg(QuoteForScript(deviceSet->GetPrefix())));
  WriteDescription(deviceSet->GetDescription());
  Print(QStringLiteral("Value %1;\n").arg(OnOff(deviceSet->GetUserValue())));
}

void cLibraryScriptWriter::WriteGate(const oGate* gate)
{
  const oSymbol* symbol = gate->GetSymbol();
  // Add needs the name of a symbol, so a gate without one gets no line.
  if (!symbol)
    return;
  int32_t x = 0, y = 0;
  gate->GetCenter(x, y);
  // All texts go into one arg call, which fills the markers in a single pass. Chained calls would
  // also replace a "%2" that a symbol or gate name happens to hold.
  Print(QStringLiteral("Add %1 %2 %3 %4 %5;\n")
          .arg(QuoteForScript(symbol->GetName()), QuoteForScript(gate->GetName()),
               Word(AddLevelWords, 5, gate->GetAddLevel()), QString::number(unsigned(gate->GetSwapLevel())),
               Point(x, y)));
}

// The order counts: the variant is named first, then its technologies are listed, and only then
// can each be selected by a Technology line of its own for its attributes. The connects close the
// device.
void cLibraryScriptWriter::WriteDevice(const oDevice* device)
{
  const QStringList technologies = SortNaturally(device->GetTechnologies());
  // Without an empty technology the one a new variant starts with goes first.
  QString list = device->HasTechnology(QString()) ? QString() : QStringLiteral(" -''");
  for (const QString& technology : technologies)
    list += QLatin1Char(' ') + QuoteForScript(technology);
  if (const oPackage* package = device->GetPackage())
    Print(QStringLiteral("Package %1 %2;\n").arg(QuoteForScript(package->GetName()), QuoteForScript(device->GetName())));
  // No blank before the marker, because every entry of the list brings its own.
  Print(QStringLiteral("Technology%1;\n").arg(list));
  const oDevice::tTechnologyTable& table = device->GetTechnologyTable();
  for (const QString& technology : technologies) {
    // A technology missing from the table gives an empty set of attributes and is skipped like one
    // that has none.
    const oDevice::tAttributeTable attributes = table.value(technology);
    if (attributes.isEmpty())
      continue;
    Print(QStringLiteral("Technology %1;\n").arg(QuoteForScript(technology)));
    for (auto attribute = attributes.constBegin(); attribute != attributes.constEnd(); ++attribute)
      Print(QStringLiteral("Attribute %1 %2 %3;\n")
              .arg(attribute.key(), QuotedAttributeValue(attribute.value().value),
                   Word(AttributeKindWords, 2, attribute.value().constant ? 0 : 1)));
  }
  WriteConnects(device);
}

// Puts all connects of the device into one command. A connect line holds gate, pin, route and
// pads, parted by tabs; the command takes them as route, gate.pin and pads.
void cLibraryScriptWriter::WriteConnects(const oDevice* device)
{
  const QStringList connects = SortNaturally(device->GetConnectLines());
  if (connects.isEmpty())
    return;
  QString text = QStringLiteral("Connect");
  // The first connect compares with "all".
  int previousRoute = 0;
  for (int n = 1; n <= connects.size(); ++n) {
    // Missing fields read as empty, and an empty route converts to 0, which is "all".
    const QStringList fields = connects[n - 1].split(QLatin1Char('\t'));
    const QString gate = fields.value(0), pin = fields.value(1), pads = fields.value(3);
    const int route = fields.value(2).toInt();
    // Counted from 1, the break comes before the 6th, the 12th and so on. Thirteen connects are
    // laid out as five, six and two.
    if (n % 6 == 0)
      text += QStringLiteral(" \\\n       ");
    // The route word is written only where it changes. Routes 0, 0, 1, 1, 0 give no word, no word,
    // "any", no word, "all".
    text += QStringLiteral(" %1 %2 %3")
              .arg(route != previousRoute ? Word(ConnectRouteWords, 2, route) : QString(),
                   QuoteForScript(gate + QLatin1Char('.') + pin), QuoteForScript(pads));
    previousRoute = route;
  }
  Print(text + QStringLiteral(";\n"));
}

void cLibraryScriptWriter::WritePin(const oPin* pin)
{
  int32_t x = 0, y = 0;
  pin->GetCenter(x, y);
  // Each property is written for every pin, so a pin does not depend on what an earlier one left
  // in effect.
  Print(QStringLiteral("Pin %1 %2 %3 %4 %5 %6 %7 %8;\n")
          .arg(QuoteForScript(pin->GetName()), Word(PinDirectionWords, 9, pin->GetDirection()),
               Word(PinFunctionWords, 4, pin->GetFunction()), Word(PinLengthWords, 4, pin->GetLength()),
               FormatRotation(pin->GetRotation()), Word(PinVisibleWords, 4, pin->GetVisible()),
               QString::number(unsigned(pin->GetSwapLevel())), Point(x, y)));
}

void cLibraryScriptWriter::WritePad(const oPad* pad)
{
  int32_t x = 0, y = 0;
  pad->GetCenter(x, y);
  // The drill goes ahead in a Change command of its own. It is not compared with the last one, so
  // the text of each pad is complete by itself.
  QString text = QStringLiteral("Change Drill %1;").arg(Length(pad->GetDrill()));
  text += QStringLiteral("Pad %1").arg(QuoteForScript(pad->GetName()));
  text += QLatin1Char(' ') + Word(PadShapeNames, 5, pad->GetNominalShape());
  text += QLatin1Char(' ') + Length(pad->GetNominalDiameter());
  text += QLatin1Char(' ') + FormatRotation(pad->GetRotation());
  // These words appear only where a pad departs from the usual: one with thermals and stop mask
  // that is not the first gets none of them.
  if (!pad->GetThermals())
    text += QStringLiteral(" NOTHERMAL");
  if (!pad->GetStop())
    text += QStringLiteral(" NOSTOP");
  if (pad->IsFirst())
    text += QStringLiteral(" FIRST");
  // The arg call belongs to the last literal alone, not to the text before it, so a "%1" in the
  // pad name is not taken for a marker.
  Print(text + QStringLiteral(" %1;\n").arg(Point(x, y)));
}

void cLibraryScriptWriter::WriteSmd(const oSmd* smd)
{
  int32_t x = 0, y = 0;
  smd->GetCenter(x, y);
  QString text = QStringLiteral("Layer %1;\n").arg(smd->GetLayer());
  text += QStringLiteral("Smd %1").arg(QuoteForScript(smd->GetName()));
  text += QStringLiteral(" %1 %2").arg(Length(smd->GetDx()), Length(smd->GetDy()));
  // The minus marks the number as roundness and sets it apart from the two sizes before it: 25 is
  // written as "-25" and 0 as "-0".
  text += QStringLiteral(" -%1").arg(smd->GetRoundness());
  text += QLatin1Char(' ') + FormatRotation(smd->GetRotation());
  if (!smd->GetThermals())
    text += QStringLiteral(" NOTHERMAL");
  if (!smd->GetCream())
    text += QStringLiteral(" NOCREAM");
  if (!smd->GetStop())
    text += QStringLiteral(" NOSTOP");
  Print(text + QStringLiteral(" %1;\n").arg(Point(x, y)));
}

void cLibraryScriptWriter::WriteCircle(const oCircle* circle)
{
  // The circle is given by its centre and a point on it: centre (10 5) with radius 3 gives (13 5)
  // as the second point. The sum is made in 64 bits, so that the addition itself cannot overflow.
  Print(QStringLiteral("Layer %1;\nCircle %2 %3 %4;\n")
          .arg(QString::number(circle->GetLayer()), Length(circle->GetWidth()),
               Point(circle->GetX(), circle->GetY()),
               Point(int32_t(int64_t(circle->GetX()) + circle->GetRadius()), circle->GetY())));
}

void cLibraryScriptWriter::WriteHole(const oHole* hole)
{
  int32_t x = 0, y = 0;
  hole->GetCenter(x, y);
  Print(QStringLiteral("Hole %1 %2;\n").arg(Length(hole->GetDrill()), Point(x, y)));
}

void cLibraryScriptWriter::WriteRectangle(const oRectangle* rectangle)
{
  Print(QStringLiteral("Layer %1;\nRect %2 %3 %4;\n")
          .arg(QString::number(rectangle->GetLayer()), FormatRotation(rectangle->GetRotation()),
               Point(rectangle->GetX1(), rectangle->GetY1()), Point(rectangle->GetX2(), rectangle->GetY2())));
}

void cLibraryScriptWriter::WriteFrame(const oFrame* frame)
{
  QString text = QStringLiteral("Layer %1;\nFrame %2 %3").arg(frame->GetLayer()).arg(frame->GetColumns()).arg(frame->GetRows());
  const int borders = frame->GetBorderMask();
  const struct {
    int bit;
    const char* word;
  } sides[] = {{oFrame::BorderLeft, " LEFT"}, {oFrame::BorderTop, " TOP"}, {oFrame::BorderRight, " RIGHT"},
               {oFrame::BorderBottom, " BOTTOM"}};
  // The words follow the order of the table, whatever the mask: left and bottom give " LEFT
  // BOTTOM".
  for (const auto& side : sides)
    if (borders & side.bit)
      text += QLatin1String(side.word);
  // No side at all has to be said with a word of its own. Bits outside the four sides do not
  // count.
  if (!(borders & oFrame::AllBorders))
    text += QStringLiteral(" NONE");
  text += QStringLiteral(" %1 %2;\n").arg(Point(frame->GetX1(), frame->GetY1()), Point(frame->GetX2(), frame->GetY2()));
  Print(text);
}

void cLibraryScriptWriter::WriteDimension(const oDimension* dimension)
{
  Print(QStringLiteral("Change Size %1;\n").arg(Length(dimension->GetTextSize())));
  WriteRatio(dimension->GetTextRatio());
  // The command takes the three values together, so a change in one writes all of them. The start
  // values 255 and None make the first dimension write the line.
  if (dimension->GetUnit() != dimensionUnit || uint8_t(dimension->GetUnitVisible()) != dimensionUnitVisible ||
      dimension->GetPrecision() != dimensionPrecision) {
    dimensionUnit = uint8_t(dimension->GetUnit());
    dimensionUnitVisible = uint8_t(dimension->GetUnitVisible());
    dimensionPrecision = dimension->GetPrecision();
    Print(QStringLiteral("Change Dunit %1 %2 %3;\n")
            .arg(Word(UnitNames, unitCount, dimensionUnit), OnOff(dimensionUnitVisible != 0),
                 QString::number(dimensionPrecision)));
  }
  const int32_t lines[4] = {dimension->GetWidth(), dimension->GetExtWidth(), dimension->GetExtLength(),
                            dimension->GetExtOffset()};
  // The four lengths are remembered as a group too. The first one starts as None, so the first
  // dimension writes them, and further ones with the same lengths do not.
  if (!std::equal(lines, lines + 4, dimensionLine)) {
    std::copy(lines, lines + 4, dimensionLine);
    Print(QStringLiteral("Change Dline %1 %2 %3 %4;\n")
            .arg(Length(lines[0]), Length(lines[1]), Length(lines[2]), Length(lines[3])));
  }
  const tPoint p1 = dimension->GetPoint(0), p2 = dimension->GetPoint(1), p3 = dimension->GetPoint(2);
  Print(QStringLiteral("Layer %1;\nDimension %2 %3 %4 %5;\n")
          .arg(QString::number(dimension->GetLayer()), Word(DimensionTypeWords, 7, dimension->GetType()),
               Point(p1.x, p1.y, kmControl), Point(p2.x, p2.y), Point(p3.x, p3.y)));
}

void cLibraryScriptWriter::WriteText(const oText* text)
{
  QString align = Word(TextAlignNames, 9, text->GetAlignment());
  // An alignment name joined by a hyphen becomes separate words for the Change command.
  align.replace(QLatin1Char('-'), QLatin1Char(' '));
  Print(QStringLiteral("Layer %1;\nChange Size %2;\n").arg(QString::number(text->GetLayer()), Length(text->GetSize())));
  WriteRatio(text->GetRatio());
  Print(QStringLiteral("Change Align %1;\n").arg(align));
  // The remembered distance starts at 50, so texts with 50, 50, 70, 50 write a line for the third
  // and the fourth only.
  if (text->GetLineDistance() != lineDistance) {
    lineDistance = uint8_t(text->GetLineDistance());
    Print(QStringLiteral("Change LineDistance %1;\n").arg(lineDistance));
  }
  // A drawing that shows every text in the vector font has its texts written so.
  const oDrawing* drawing = text->GetOwnerDrawing();
  const int textFont = drawing && drawing->GetAlwaysVectorFont() ? int(tfVector) : text->GetFont();
  // The font compared is the one written, after the drawing's vector font setting was applied. A
  // text without a drawing keeps its own font.
  if (textFont != font) {
    font = textFont;
    Print(QStringLiteral("Change Font %1;\n").arg(Word(TextFontWords, 3, font)));
  }
  const QString value = QuotedText(text->GetText());
  int32_t x = 0, y = 0;
  text->GetCenter(x, y);
  Print(QStringLiteral("Text %1 %2 %3;\n").arg(value, FormatRotation(text->GetRotation()), Point(x, y)));
}

// Writes the start of each outline wire and then the end of the last. A closed square of four
// wires gives five points, the fifth equal to the first and on a continued line. A curve stands
// between the two points it joins, and a straight segment after an arc gets "+0" to end the curve.
void cLibraryScriptWriter::WritePolygon(const oPolygon* polygon)
{
  Print(QStringLiteral("Layer %1;\nChange Spacing %2;\nChange Pour %3;\nPolygon %4 ")
          .arg(QString::number(polygon->GetLayer()), Length(polygon->spacing), Word(PolygonPourWords, 3, polygon->pour),
               Length(polygon->width)));
  // WritePoint shares its count with the Wire command, so it starts at 0 here and is cleared again
  // at the end.
  pointsOnLine = 0;
  const std::vector<oWire*> wires = polygon->Wires();
  bool curved = false;
  for (const oWire* wire : wires) {
    WritePoint(wire->x1, wire->y1);
    if (wire->IsArc())
      Print(QString::asprintf(" %+g", wire->GetCurve()));
    else if (curved)
      Print(QStringLiteral(" +0"));
    curved = wire->IsArc();
  }
  if (!wires.empty())
    WritePoint(wires.back()->x2, wires.back()->y2);
  Print(QStringLiteral(";\n"));
  pointsOnLine = 0;
}

void cLibraryScriptWriter::WriteDescription(const QString& text)
{
  // DESCRIPTION reads its text as TEXT does; its lines are joined by the script's
  // continuation after each backslash and "n".
  QString quoted = QuoteForScript(EscapeScriptLineBreaks(text, QStringLiteral("\\\n")));
  // A text of several lines starts on a line of its own. The continuation goes in at position 1,
  // behind the opening quote, and so relies on that quote being one character.
  if (text.contains(QLatin1Char('\n')))
    quoted.insert(1, QLatin1String("\\\n"));
  Print(QStringLiteral("Description %1;\n").arg(quoted));
}

void cLibraryScriptWriter::WriteRatio(int textRatio)
{
  // Texts and dimensions share this value, so a text after a dimension of the same ratio writes
  // nothing. The start value None makes the first of them write it.
  if (textRatio == ratio)
    return;
  ratio = textRatio;
  Print(QStringLiteral("Change Ratio %1;\n").arg(unsigned(ratio)));
}

bool cDecomposeLink::Visit(oAny* object, const cTransformation& transformation)
{
  // The guard gets the address of the pointer and can put a transformed copy in its place, so it
  // must live until WriteObject returns. The writers therefore keep values such as the last end
  // point, never the object.
  cTransformedCopyGuard copy(&object, transformation);
  return RunningLibraryScriptWriter ? RunningLibraryScriptWriter->WriteObject(object) : false;
}

bool ExportLibraryScript(cFile& file, oDrawing* drawing)
{
  if (!file.stream || !drawing)
    return false;
  auto writer = std::make_unique<cLibraryScriptWriter>(file.stream);
  // Set before Write, because Visit reaches the writer only through this pointer.
  RunningLibraryScriptWriter = writer.get();
  // The "# " in front makes the header a comment for the script; the directory, which is plain
  // text, passes none.
  WriteExportHeader(file.stream, "Library script", drawing->GetFilePath(), "# ");
  writer->Write(drawing);
  // Cleared while the writer still exists, since it is destroyed on return and the pointer would
  // be left dangling.
  RunningLibraryScriptWriter = nullptr;
  return true;
}
