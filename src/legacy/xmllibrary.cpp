/*
 * Writes libraries by walking from a list to its items and from each item to its parts, with one
 * writer per level. WriteItems runs the list level for packages, symbols and device sets.
 * WriteDevice joins the two sides of a part: its package supplies the contacts, and the gates of
 * the owning device set supply the pins, matched through the device's connect table. A reference
 * that can't be resolved leaves out the element or attribute that needs it, and the rest is still
 * written.
 */
#include "legacy/xmllibrary.h"

#include "legacy/connecttables.h"
#include "legacy/legacyobjects.h"
#include "legacy/xmlprimitives.h"
#include "legacy/xmlvalues.h"

#include <QStringList>
#include <QTextStream>

#include <map>

namespace Update60Functions {

namespace {

// Two apostrophes are how the older records spell an empty name; the writers below turn them into
// an empty attribute.
const QString emptyLegacyName = QStringLiteral("''");

void WriteDescription(QTextStream& stream, const QString& description)
{
  if (!description.isEmpty())
    stream << "<description>" << ContentText(description) << "</description>\n";
}

// T is the type of item that FirstItem fills, and write gets it as an AnyObject. The list element
// is written even when the list is empty or is no sub-library.
template <class T> void WriteItems(QTextStream& stream, AnyObject& list, const char* tag, void (*write)(QTextStream&, AnyObject&))
{
  stream << '<' << tag << ">\n";
  if (auto* sub = dynamic_cast<SubLibraryObject*>(&list)) {
    T item;
    for (bool found = sub->FirstItem(item); found; found = item.Next())
      write(stream, item);
  }
  stream << "</" << tag << ">\n";
}

// The gates of a device set as the connects name them: each gate's name and the names
// of its symbol's pins in order, found once per device rather than once per contact.
class cGatePins {
public:
  // The set is borrowed, must outlive this object and may be null, in which case Find fails for
  // any gate.
  explicit cGatePins(DeviceSetObject* deviceSet) : set(deviceSet) {}

  // False when the set has no such gate, the gate's symbol is gone or it has no such pin.
  bool Find(int gateNumber, int pinNumber, QString& gateName, QString& pinName)
  {
    if (!set || gateNumber < 1)
      return false;
    auto found = gates.find(gateNumber);
    // An unresolved gate is stored too, so further contacts on it do not repeat the failed search.
    if (found == gates.end())
      found = gates.emplace(gateNumber, Read(gateNumber)).first;
    const tGate& gate = found->second;
    if (!gate.resolved || pinNumber < 1 || pinNumber > gate.pins.size())
      return false;
    gateName = gate.name;
    // Pin numbers count from 1 and the list from 0: pin 1 is pins[0].
    pinName = gate.pins[pinNumber - 1];
    return true;
  }

private:
  struct tGate {
    bool resolved = false;
    QString name;
    QStringList pins;
  };

  // Relies on Find having checked that set is not null. The gate's name and pins are filled in
  // after both lookups succeed, so resolved tells a missing gate from one whose symbol has no
  // pins.
  tGate Read(int gateNumber)
  {
    tGate result;
    GateObject gate;
    SymbolObject symbol;
    if (!set->GateByOrdinal(gate, gateNumber) || !gate.ResolveReference(gate, symbol))
      return result;
    result.resolved = true;
    result.name = gate.GetName();
    PinObject pin;
    // The order of this walk gives the pin numbers, so no pin may be skipped or sorted.
    for (bool found = symbol.FirstChild(PinType, pin); found; found = pin.Next())
      result.pins.append(pin.GetName());
    return result;
  }

  DeviceSetObject* set;
  std::map<int, tGate> gates;
};

void WriteConnects(QTextStream& stream, DeviceObject& device, MacroObject& package)
{
  PadObject contact;
  // Checked before the opening tag, so a package without contacts gets no <connects> at all.
  if (!package.FirstContact(contact))
    return;
  stream << "<connects>\n";
  cContactMap map;
  ReadConnectTable(device, map);
  cGatePins gates(dynamic_cast<DeviceSetObject*>(device.owner));
  // FirstContact already stands on the first contact, hence the test at the end. A contact with no
  // table entry, or whose gate or pin isn't found, is left out.
  do {
    int gateNumber = 0, pinNumber = 0;
    QString gateName, pinName;
    if (map.Get(contact.ordinal, gateNumber, pinNumber) && gates.Find(gateNumber, pinNumber, gateName, pinName))
      stream << "<connect" << GateNameAttribute("gate", gateName) << NameAttribute("pin", pinName)
             << NameAttribute("pad", contact.GetName()) << "/>\n";
  } while (contact.Next());
  stream << "</connects>\n";
}

// Number 0 asks for the names of all technologies, joined by blanks; single technologies count
// from 1. "'' LS HCT" gives three elements: an empty name with the attributes of number 1, LS with
// those of 2 and HCT with those of 3.
void WriteTechnologies(QTextStream& stream, const tPrimitive& device)
{
  const QStringList names = TechnologyNames(device, 0).split(QLatin1Char(' '), Qt::SkipEmptyParts);
  // A single unnamed technology without attributes says nothing, so the whole list is dropped;
  // with attributes it has to be written to carry them.
  if (names.isEmpty() || (names.size() == 1 && names.front() == emptyLegacyName && TechnologyAttributes(device, 1).empty()))
    return;
  stream << "<technologies>\n";
  for (int i = 0; i < names.size(); ++i) {
    stream << "<technology" << TextAttribute("name", names[i] == emptyLegacyName ? QString() : names[i]);
    const std::map<QString, QString> attributes = TechnologyAttributes(device, i + 1);
    if (attributes.empty()) {
      stream << "/>\n";
      continue;
    }
    stream << ">\n";
    // The first character of the stored value is a mark and not part of the value: "C10k" is
    // written as value 10k and constant, and another first character gives a value that is not
    // constant.
    for (const auto& attribute : attributes)
      stream << "<attribute" << TextAttribute("name", attribute.first) << TextAttribute("value", attribute.second.mid(1))
             << BoolAttribute("constant", attribute.second.startsWith(QLatin1Char('C'))) << "/>\n";
    stream << "</technology>\n";
  }
  stream << "</technologies>\n";
}

} // namespace

void WriteLibrary(QTextStream& stream, AnyObject& library)
{
  stream << "<library" << TextAttribute("name", library.GetName()) << ">\n";
  WriteDescription(stream, library.GetDescription());
  // An object of another type still gets its name and description, but no lists.
  if (auto* object = dynamic_cast<LibraryObject*>(&library)) {
    MacroLibraryObject packages;
    if (object->GetPackageLibrary(packages))
      WritePackages(stream, packages);
    SymbolLibraryObject symbols;
    if (object->GetSymbolLibrary(symbols))
      WriteSymbols(stream, symbols);
    DeviceLibraryObject deviceSets;
    if (object->GetDeviceLibrary(deviceSets))
      WriteDeviceSets(stream, deviceSets);
  }
  stream << "</library>\n";
}

// The argument is the package list itself, so its own name becomes the library's name and there is
// no description.
void WritePackageLibrary(QTextStream& stream, AnyObject& packageLibrary)
{
  stream << "<library" << TextAttribute("name", packageLibrary.GetName()) << ">\n";
  WritePackages(stream, packageLibrary);
  stream << "</library>\n";
}

void WritePackages(QTextStream& stream, AnyObject& packageLibrary)
{
  WriteItems<MacroObject>(stream, packageLibrary, "packages", WritePackage);
}

// The name passes through NameAttribute here as in WriteDevice, so that a device's reference
// spells the package as its definition does.
void WritePackage(QTextStream& stream, AnyObject& package)
{
  stream << "<package" << NameAttribute("name", package.GetName()) << ">\n";
  WriteDescription(stream, package.GetDescription());
  WritePrimitives(stream, package);
  stream << "</package>\n";
}

void WriteSymbols(QTextStream& stream, AnyObject& symbolLibrary)
{
  WriteItems<SymbolObject>(stream, symbolLibrary, "symbols", WriteSymbol);
}

void WriteSymbol(QTextStream& stream, AnyObject& symbol)
{
  stream << "<symbol" << NameAttribute("name", symbol.GetName()) << ">\n";
  WritePrimitives(stream, symbol);
  stream << "</symbol>\n";
}

void WriteDeviceSets(QTextStream& stream, AnyObject& deviceLibrary)
{
  WriteItems<DeviceSetObject>(stream, deviceLibrary, "devicesets", WriteDeviceSet);
}

void WriteDeviceSet(QTextStream& stream, AnyObject& deviceSet)
{
  const tDeviceSetRec rec(*deviceSet.record);
  stream << "<deviceset" << NameAttribute("name", deviceSet.GetName())
         << NameAttribute("prefix", deviceSet.FieldText(tDeviceSetRec::PrefixField()))
         << BoolAttribute("uservalue", rec.SetFlags() & DeviceSetUserValue) << ">\n";
  WriteDescription(stream, deviceSet.GetDescription());
  // If the cast fails, both loops below are skipped and the gate and device lists are written
  // empty.
  auto* set = dynamic_cast<DeviceSetObject*>(&deviceSet);
  stream << "<gates>\n";
  GateObject gate;
  for (bool found = set && set->FirstGate(gate); found; found = gate.Next())
    WriteGate(stream, gate);
  stream << "</gates>\n<devices>\n";
  DeviceObject device;
  for (bool found = set && set->FirstDevice(device); found; found = device.Next())
    WriteDevice(stream, device);
  stream << "</devices>\n</deviceset>\n";
}

// WriteConnects leaves out the pins of such a gate as well, since cGatePins resolves the same
// symbol, so no connect names a gate that isn't written.
void WriteGate(QTextStream& stream, AnyObject& gate)
{
  SymbolObject symbol;
  if (!gate.ResolveReference(gate, symbol))
    return;
  const tGateRec rec(*gate.record);
  stream << "<gate" << GateNameAttribute("name", gate.GetName()) << NameAttribute("symbol", symbol.GetName())
         << m2s("x", rec.X()) << m2s("y", rec.Y()) << WordAttribute("addlevel", AddLevelWords, rec.AddLevel())
         << IntAttribute("swaplevel", rec.SwapLevel()) << "/>\n";
}

// A device without a package, or whose package can't be resolved, has neither the package
// attribute nor connects, but keeps its technologies.
void WriteDevice(QTextStream& stream, AnyObject& device)
{
  QString name = device.FieldText(tDeviceRec::NameField());
  if (name == emptyLegacyName)
    name.clear();
  stream << "<device" << NameAttribute("name", name);
  MacroObject package;
  const bool hasPackage = device.ResolveReference(device, package);
  if (hasPackage)
    stream << NameAttribute("package", package.GetName());
  stream << ">\n";
  if (auto* object = dynamic_cast<DeviceObject*>(&device); object && hasPackage)
    WriteConnects(stream, *object, package);
  WriteTechnologies(stream, *device.record);
  stream << "</device>\n";
}

} // namespace Update60Functions
