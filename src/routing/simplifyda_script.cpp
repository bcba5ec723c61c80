// The command scripts of the quick-route engine: which design to load, the rules per
// net, what to route or break out and where the result goes. Nets and layers are named
// as the DSN export writes them, pins as "element"-"contact".
#include "routing/simplifyda.h"

#include "checks/designrules.h"
#include "checks/connectivitygraph.h"
#include "kelvoassert.h"
#include "model/o_connec.h"
#include "model/o_contac.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "model/o_list.h"
#include "model/o_macro.h"
#include "model/o_signal.h"
#include "model/o_wire.h"
#include "model/parsexml.h"
#include "routing/routetoolutils.h"
#include "settings.h"

#include <QFile>

#include <cmath>
#include <set>

namespace SimplifyDaDetail {

// A contact the connectivity graph gives, which may come as its reference.
const oContact* AsContact(const oAny* object)
{
  // Null passes through as null, so NearestContact can hand over list entries untested and check
  // the result alone.
  if (!object)
    return nullptr;
  if (const oContactRef* reference = object->ToContactRef())
    return reference->GetContact();
  return object->ToContact();
}

tPoint ContactPosition(const oContact* contact)
{
  int32_t x = 0, y = 0;
  contact->GetCenter(x, y);
  return tPoint(x, y);
}

} // namespace SimplifyDaDetail

using namespace SimplifyDaDetail;

namespace {

// Adds the surrounding quotes and escapes nothing, so the name has to arrive in the form the
// export writes.
QByteArray Quoted(const QByteArray& name)
{
  return '"' + name + '"';
}

QByteArray Length(int32_t value)
{
  return FormatXmlCoordinate(value).toUtf8();
}

// The nearest contact of the list to the end, by the truncated distance; the first of
// equally near ones.
const oContact* NearestContact(const std::vector<oAny*>& contacts, tPoint end)
{
  const oContact* best = nullptr;
  // Also the limit of the search: a contact has to be nearer than 640000000 units, which is 2000
  // by the factor MakeVirtualPinName uses. An empty list, or one with nothing in that range, gives
  // null.
  int64_t bestDistance = 640000000;
  for (const oAny* object : contacts) {
    const oContact* contact = AsContact(object);
    if (!contact)
      continue;
    const tPoint at = ContactPosition(contact);
    // The differences are taken in double, so coordinates far apart don't overflow 32 bits.
    // Distances of 10.2 and 10.9 both become 10, and the strict comparison below then keeps the
    // earlier contact.
    const int64_t distance = int64_t(std::hypot(double(at.x) - end.x, double(at.y) - end.y));
    if (distance < bestDistance) {
      bestDistance = distance;
      best = contact;
    }
  }
  return best;
}

const char* DirectionWord(int direction)
{
  // The value is the fanoutViaPlacement setting; one outside 0 to 2 leaves the breakout line
  // without a direction word.
  switch (direction) {
  case 0:
    return "OUT";
  case 1:
    return "IN";
  case 2:
    return "OUT_IN";
  default:
    return "";
  }
}

std::vector<oContact*> PackageContacts(const oElement* element)
{
  std::vector<oContact*> contacts;
  // A null element, or one without a placed package, has no contacts to give: the list is empty,
  // not an error.
  oPackage* package = element ? element->GetPlacedPackage() : nullptr;
  if (!package)
    return contacts;
  // The cast only satisfies the iterator, which wants a list it could change; the loop just reads.
  // The contacts keep the order of the package's children, which decides in the fanout which
  // contact of a net comes first.
  for (cObjectListIterator it(const_cast<cObjectList&>(package->GetChildren())); oAny* child = it.Current(); it.Next())
    if (oContact* contact = child->ToContact())
      contacts.push_back(contact);
  return contacts;
}

} // namespace

// Number 3 at x 320000, y 640000 gives "V3_1_2". The coordinates carry six significant digits, so
// close points can read alike and the number has to tell them apart.
QString MakeVirtualPinName(int number, int32_t x, int32_t y)
{
  return QStringLiteral("V%1_%2_%3")
    .arg(number)
    .arg(QString::number(x * 3.125e-6, 'g', 6))
    .arg(QString::number(y * 3.125e-6, 'g', 6));
}

// ---------------------------------------------------------------------------------------
// The common lines

cScmdWriter::cScmdWriter(oDrawing* aDrawing, const std::vector<VirtualPin>& aVirtualPins)
  : virtualPins(aVirtualPins), drawing(aDrawing)
{
}

cDsnExport& cScmdWriter::Names() const
{
  // Built at the first name asked for and kept, since the rules and the layer setup would
  // otherwise be read again for each name in a script.
  if (!names) {
    names = std::make_unique<cDsnExport>(drawing ? drawing->GetBoard() : nullptr, QString(), 1, nullptr,
                                         std::vector<ExtraVia>(), std::vector<VirtualPin>());
    names->CopyDesignRules();
    names->ParseLayerSetup();
    names->NameSetupLayers();
  }
  return *names;
}

QByteArray cScmdWriter::NetName(const oSignal* signal) const
{
  return Quoted(Names().ExportName(signal ? signal->GetName() : QString()));
}

QByteArray cScmdWriter::LayerName(int layer) const
{
  const QByteArray name = Names().GetLayerName(layer);
  // A name that comes back quoted is finished, and quoting it again would spoil it. In the other
  // case the drawing's own layer name is used instead.
  if (name.startsWith('"'))
    return name;
  return Quoted(Names().ExportName(drawing ? drawing->GetLayerName(layer) : QString()));
}

QByteArray cScmdWriter::OpeningLines(const QString& dsnPath, bool openDsn, const std::vector<oSignal*>& signalList,
                                     bool protectNets) const
{
  // protectNets has no effect without openDsn: the merge and protect lines belong to a freshly
  // opened design.
  if (!openDsn)
    return {};
  QByteArray out = "openfile " + dsnPath.toLocal8Bit() + "\n";
  if (protectNets) {
    // One line per list entry, repeats included: two airwires of one signal in a multi-airwire
    // script merge that net twice. An empty list, as the fanout passes, leaves just the protect
    // line.
    for (const oSignal* signal : signalList)
      out += "merge_wire net " + NetName(signal) + "\n";
    out += "protect all net\n";
  }
  return out;
}

QByteArray cScmdWriter::ClosingLines(const QString& ntoPath) const
{
  return "enable save_new_routes_only\nnto_output " + ntoPath.toLocal8Bit() + "\n";
}

QByteArray cScmdWriter::WidthRule(const oSignal* signal, int width) const
{
  // A width below 1 means none was given, and the signal's usual route width is taken. Callers
  // rely on this by passing 0.
  const int32_t w = width < 1 ? GetRouteWidth(signal) : width;
  return "rule net " + NetName(signal) + " (width " + Length(w) + ")\n";
}

QByteArray cScmdWriter::RouteTypeLines() const
{
  const int layer = drawing ? drawing->GetSettings().GetCurrentLayer() : 0;
  // The order matters: all layers go off before the current one is set, or its setting would be
  // overwritten. The unselect clears earlier choices, so these lines have to precede a select
  // command.
  return "unselect all\nset route_type all off\nset route_type " + LayerName(layer) + " none\n";
}

QByteArray cScmdWriter::PinReference(const oContact* Contact) const
{
  // The contact must not be null. Its element is found two steps up, through the package; if a
  // step fails its assertion, Element stays null and the reference carries an empty element name.
  const oElement* Element = nullptr;
  if (KELVO_ASSERT(Contact->Parent())) {
    const oPackage* Package = Contact->Parent()->ToPackage();
    if (KELVO_ASSERT(Package) && KELVO_ASSERT(Package->Parent())) {
      Element = Package->Parent()->ToElement();
      KELVO_ASSERT(Element);
    }
  }
  return Quoted(MakeDsnQuotedName(Element ? Element->GetName() : QString())) + "-" +
         Quoted(MakeDsnQuotedName(Contact->GetName()));
}

QByteArray cScmdWriter::PinReference(const VirtualPin& pin) const
{
  // A virtual pin stands as a component of its own with a single contact, "1".
  return Quoted(MakeDsnQuotedName(pin.name)) + "-\"1\"";
}

QByteArray cScmdWriter::AirWireFromTo(const oWire* AirWire) const
{
  if (!KELVO_ASSERT(AirWire->Signal()))
    return {};
  std::vector<oAny*> firstEnd, secondEnd;
  AirWire->Signal()->GetConnectivityGraph().GetAirwireEndContacts(AirWire, firstEnd, secondEnd);
  // Names one end. A contact exactly on the end wins, then a virtual pin there, then the nearest
  // contact. With the end at (100,100) and the nearest contact at (90,100), a virtual pin at
  // (100,100) is named if there is one, otherwise that contact.
  const auto name = [&](const std::vector<oAny*>& contacts, tPoint end) -> QByteArray {
    const oContact* nearest = NearestContact(contacts, end);
    const VirtualPin* pin = nullptr;
    // The pin must belong to this airwire as well as lie on its end, since airwires of other nets
    // may end at the same point.
    for (const VirtualPin& candidate : virtualPins)
      if (candidate.airWire == AirWire && candidate.x == end.x && candidate.y == end.y) {
        pin = &candidate;
        break;
      }
    if (nearest && (ContactPosition(nearest) == end || !pin))
      return PinReference(nearest);
    return pin ? PinReference(*pin) : QByteArray();
  };
  const QByteArray first = name(firstEnd, tPoint(AirWire->x1, AirWire->y1));
  const QByteArray second = name(secondEnd, tPoint(AirWire->x2, AirWire->y2));
  // Both ends or nothing, so that half a pair is never returned.
  return !first.isEmpty() && !second.isEmpty() ? first + " " + second : QByteArray();
}

bool cScmdWriter::WriteFile(const QString& path, const QByteArray& text)
{
  QFile file(path);
  // An existing file is replaced, and text mode turns each "\n" into the platform's line ending.
  if (path.isEmpty() || !file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
    return false;
  file.write(text);
  return file.flush();
}

// ---------------------------------------------------------------------------------------
// One airwire, one signal, several signalList

void cAirWireScmdWriter::Write(const QString& scmdPath, const QString& dsnPath, const QString& ntoPath, bool openDsn)
{
  oSignal* signal = airWire->Signal();
  QByteArray out = OpeningLines(dsnPath, openDsn, {signal}, true);
  out += WidthRule(signal);
  out += "route fromto " + AirWireFromTo(airWire) + "\n";
  out += ClosingLines(ntoPath);
  WriteFile(scmdPath, out);
}

void cSignalScmdWriter::Write(const QString& scmdPath, const QString& dsnPath, const QString& ntoPath, bool openDsn)
{
  QByteArray out = OpeningLines(dsnPath, openDsn, {signal}, true);
  out += WidthRule(signal);
  out += "route net " + NetName(signal) + "\n";
  out += ClosingLines(ntoPath);
  WriteFile(scmdPath, out);
}

void cSignalsScmdWriter::Write(const QString& scmdPath, const QString& dsnPath, const QString& ntoPath, bool openDsn)
{
  // With nothing to route no script is written, and a file already at the path stays as it was.
  if (signalList.empty())
    return;
  QByteArray out = OpeningLines(dsnPath, openDsn, signalList, true);
  for (const oSignal* signal : signalList)
    out += WidthRule(signal);
  out += RouteTypeLines();
  out += "select net ";
  // Width rules went out for all the signals, but those without airwires have nothing left to
  // connect and are not selected.
  for (const oSignal* signal : signalList)
    if (signal->CountAirwires() > 0)
      out += NetName(signal) + " ";
  out += "\nroute\n";
  out += ClosingLines(ntoPath);
  WriteFile(scmdPath, out);
}

// ---------------------------------------------------------------------------------------
// Fanout

void cFanoutScmdWriter::Write(const QString& scmdPath, const QString& dsnPath, const QString& ntoPath, bool openDsn)
{
  if (devices.empty())
    return;
  QByteArray out = OpeningLines(dsnPath, openDsn, {}, true);
  KELVO_ASSERT(!devices.empty());
  // The first device's drawing supplies the settings and rules for all the devices; the writer's
  // own drawing stands in if it has none.
  oDrawing* Drawing = devices.front()->GetOwnerDrawing();
  if (!Drawing)
    Drawing = drawing;
  const cDrawingSettings& settings = Drawing->GetSettings();
  const cDesignRules* rules = Drawing->GetDesignRules();
  const int32_t minWidth = rules ? rules->GetMinWidth(0) : 0;
  const int32_t wireVia = rules ? rules->mdWireVia : 0;
  // With a minimum width of 30000, a wire width of 48000 and a wire-to-via distance of 64001, this
  // is (48000 + 128002) * 1.165, cut to 205042. The sum is made in 64 bits so that doubling cannot
  // overflow.
  const int32_t clearance =
    int32_t((std::max<int64_t>(minWidth, settings.wireWidth.GetCurrent()) + 2 * int64_t(wireVia)) * 1.165);
  // The via padstack names are the export's: one exporter of the board makes them.
  tDsnNameMap names;
  // The exporter gets the address of the name map, which is declared first and so outlives it.
  const cDsnExport padstacks(Drawing->GetBoard(), QString(), 1, &names, {}, {});

  // Nets whose rules are written. A net shared by several contacts or devices takes its width and
  // via from the first contact met.
  std::set<const oSignal*> written;
  bool gridArraySeen = false;
  for (const oElement* device : devices) {
    const oPackage* package = device->GetPlacedPackage();
    const bool gridArray = package && package->IsBga();
    if (package && package->HasOnlySmds())
      for (const oContact* contact : PackageContacts(device)) {
        const oSignal* signal = contact->Signal();
        if (!signal || !written.insert(signal).second)
          continue;
        // The order of devices counts: for an SMD part, a grid array and another SMD part, only
        // nets first met on the first part get this rule. Placement 2 turns it off for all.
        if (!gridArray && !gridArraySeen && settings.fanoutViaPlacement != 2)
          out += "rule net " + NetName(signal) + " (clearance " + Length(clearance) + " (type via_via))\n";
        // A record for this very contact overrides width and via; without one, width 0 selects the
        // route width and the via comes from the settings.
        const ContactData* record = nullptr;
        for (const ContactData& candidate : contacts)
          if (candidate.contact == contact) {
            record = &candidate;
            break;
          }
        out += WidthRule(signal, record ? record->width : 0);
        const QByteArray via =
          record ? padstacks.MakeViaPadstackName(1, record->viaDiameter, record->viaDrill, 1, 16)
                 : padstacks.MakeViaPadstackName(settings.viaShape, settings.viaDiameter.GetCurrent(),
                                                 GetRouteDrill(signal), 1, 16);
        out += "circuit net " + NetName(signal) + " (use_via " + Quoted(via) + ")\n";
      }
    gridArraySeen = gridArraySeen || gridArray;
  }
  // The leading space is part of the text, as it is appended straight after the previous word.
  const QByteArray conflict = settings.allowViolations ? " allow_conflict" : "";
  // A second pass, so that the rules of all nets stand before the first breakout. The grid array
  // test comes first, because such a package may also have only SMDs; a device that is neither
  // gets no line.
  for (const oElement* device : devices) {
    const oPackage* package = device->GetPlacedPackage();
    const QByteArray name = Quoted(MakeDsnQuotedName(device->GetName()));
    if (package && package->IsBga())
      out += "breakout component " + name + " butterfly" + conflict + "\n";
    else if (package && package->HasOnlySmds())
      out += "breakout component " + name + " rectangle " + DirectionWord(settings.fanoutViaPlacement) + conflict +
             "\n";
  }
  out += ClosingLines(ntoPath);
  WriteFile(scmdPath, out);
}

// ---------------------------------------------------------------------------------------
// Several connections

void cMultiScmdWriter::Write(const QString& scmdPath, const QString& dsnPath, const QString& ntoPath, bool openDsn,
                             bool protectNets)
{
  // The frame is common, and the derived writers supply signals, widths and pairs. WriteFromToList
  // has to end its line itself, or "route" would run on from the last pair.
  std::vector<oSignal*> signalList;
  CollectSignals(signalList);
  QByteArray out = OpeningLines(dsnPath, openDsn, signalList, protectNets);
  WriteWidthRules(out);
  out += RouteTypeLines();
  out += "select fromto ";
  WriteFromToList(out);
  out += "route\n";
  out += ClosingLines(ntoPath);
  WriteFile(scmdPath, out);
}

void cMultiAirWireScmdWriter::CollectSignals(std::vector<oSignal*>& signalList) const
{
  for (const oWire* airWire : airWires)
    signalList.push_back(airWire->Signal());
}

void cMultiAirWireScmdWriter::WriteWidthRules(QByteArray& out) const
{
  for (const oWire* airWire : airWires)
    out += WidthRule(airWire->Signal());
}

void cMultiAirWireScmdWriter::WriteFromToList(QByteArray& out) const
{
  for (const oWire* airWire : airWires)
    out += "(" + AirWireFromTo(airWire) + ")";
  out += "\n";
}

void cMultiPinPairsScmdWriter::CollectSignals(std::vector<oSignal*>& signalList) const
{
  // The first contact speaks for the pair: its signal gives the net here and in the width rules,
  // so it must be set.
  for (const PinPairs& pair : pinPairs)
    signalList.push_back(pair.oneContact->Signal());
}

void cMultiPinPairsScmdWriter::WriteWidthRules(QByteArray& out) const
{
  for (const PinPairs& pair : pinPairs)
    out += WidthRule(pair.oneContact->Signal(), pair.width);
}

void cMultiPinPairsScmdWriter::WriteFromToList(QByteArray& out) const
{
  for (const PinPairs& pair : pinPairs) {
    // A pair ends either at a second contact or, when that is null, at a point, which is looked up
    // among the virtual pins.
    if (pair.otherContact) {
      out += "(" + PinReference(pair.oneContact) + " " + PinReference(pair.otherContact) + ")";
      continue;
    }
    // Position alone decides here, as a pair knows no airwire; the first pin exactly on the point
    // is taken.
    for (const VirtualPin& pin : virtualPins)
      if (pin.x == pair.point.x && pin.y == pair.point.y) {
        out += "(" + PinReference(pair.oneContact) + " " + PinReference(pin) + ")";
        break;
      }
  }
  out += "\n";
}
