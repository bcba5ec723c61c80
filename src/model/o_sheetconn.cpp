// The connection rules of a sheet: what a newly placed or moved object joins (pins on
// wires and on other pins, ports on wires, nets on busses), the supply-pin naming of
// nets, a part dropped across a wire, the SPICE mapping offered to a new part, gate and
// pin swaps, and the schematic-wide net and bus renames.
#include "model/o_sheet.h"

#include "checks/o_projec.h"
#include "geometry/busnames.h"
#include "geometry/geomutils.h"
#include "geometry/overlap.h"
#include "kelvoassert.h"
#include "kelvorc.h"
#include "messages.h"
#include "model/o_bus.h"
#include "model/o_drawin.h"
#include "model/o_gate.h"
#include "model/o_instan.h"
#include "model/o_junction.h"
#include "model/o_modinst.h"
#include "model/o_module.h"
#include "model/o_net.h"
#include "model/o_part.h"
#include "model/o_pin.h"
#include "model/o_pinref.h"
#include "model/o_port.h"
#include "model/o_schema.h"
#include "model/o_segmen.h"
#include "model/o_spicepinmapping.h"
#include "model/o_symbol.h"
#include "model/o_wire.h"
#include "settings.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <climits>
#include <memory>
#include <unordered_map>
#include <tuple>
#include <utility>
#include <vector>

namespace SheetConnections {

// The event is built on the stack and passed by reference, so it lasts just for this call. Both
// texts may stay empty; the net name events further down use them for the old and the new name.
void Post(oAny* sender, int type, oAny* object = nullptr, const QString& text1 = QString(),
          const QString& text2 = QString())
{
  cProjectEvent event(type, object);
  event.text1 = text1;
  event.text2 = text2;
  sender->HandleEvent(event);
}

// Takes a snapshot of the pointers, so a caller may add, move or remove children while it loops.
// Objects added later are missing from it, and the pointers do not keep a removed object alive.
std::vector<oAny*> ListOf(const cObjectList& list)
{
  std::vector<oAny*> objects;
  for (cObjectListIterator it(const_cast<cObjectList&>(list)); oAny* object = it.Current(); it.Next())
    objects.push_back(object);
  return objects;
}

// Null, or an object that is not structured, gives an empty vector, so nested loops over nets,
// segments and children need no test of their own.
std::vector<oAny*> ChildrenOf(const oAny* owner)
{
  const oStructured* structured = owner ? owner->ToStructured() : nullptr;
  return structured ? ListOf(structured->GetChildren()) : std::vector<oAny*>();
}

// The pins belong to the symbol of the gate, not to the placed instance, so a pin alone does not
// say which part is meant: references and cache entries pair it with its instance. The order of
// this list is also the pin order in which joins are tried. No gate or no symbol gives an empty
// list.
std::vector<oPin*> PinsOf(const oInstance* instance)
{
  std::vector<oPin*> pins;
  const oSymbol* symbol = instance && instance->GetGate() ? instance->GetGate()->GetSymbol() : nullptr;
  if (symbol)
    for (cObjectList* list : const_cast<oSymbol*>(symbol)->GetChildLists())
      for (oAny* object : ListOf(*list))
        if (oPin* pin = object->ToPin())
          pins.push_back(pin);
  return pins;
}

std::vector<oPort*> PortsOf(const oModule* module)
{
  std::vector<oPort*> ports;
  if (module)
    for (cObjectList* list : const_cast<oModule*>(module)->GetChildLists())
      for (oAny* object : ListOf(*list))
        if (oPort* port = object->ToPort())
          ports.push_back(port);
  return ports;
}

// The place of a pin in sheet coordinates, with the instance's placement applied. The rotation is
// a result the call demands and is dropped here.
tPoint PinPoint(const oPin* pin, const oInstance* instance)
{
  tPoint point;
  cRotation rotation;
  oSheet::GetPinPlacement(pin, instance, point.x, point.y, rotation);
  return point;
}

// The port's centre is in the coordinates of the module's symbol; the placement of the module
// instance carries it onto the sheet. Both arguments must be non-null.
tPoint PortPoint(const oPort* port, const oModInst* modInst)
{
  tPoint point;
  port->GetCenter(point.x, point.y);
  cTransformation placement;
  modInst->GetTransformation(placement);
  placement.TransformPoint(point.x, point.y);
  return point;
}

// The points must be equal to the unit; a port one unit away is not found. If two ports share the
// place, the first in list order wins.
oPort* PortOfAt(const oModInst* modInst, tPoint point)
{
  for (oPort* port : PortsOf(modInst->GetModule()))
    if (PortPoint(port, modInst) == point)
      return port;
  return nullptr;
}

bool IsSupplyPin(const oPin* pin)
{
  return pin && pin->GetDirection() == pdSup;
}

// Instance and pin are set before the reference enters the segment, so the segment does not hold a
// half-filled one. There is no test for a duplicate: callers make sure first that the pin has no
// reference yet.
void AddPinRef(oSegment* segment, oInstance* instance, oPin* pin)
{
  auto* reference = new oPinRef(segment);
  reference->Set(instance, pin);
  segment->Add(reference);
}

void AddPortRef(oSegment* segment, oModInst* modInst, oPort* port)
{
  auto* reference = new oPortRef(segment);
  reference->Set(modInst, port);
  segment->Add(reference);
}

// The segment of a new contact: in the sheet's net of the candidate name, else in a new
// net of that name (a generated one for an empty candidate).
oSegment* MakeContactSegment(oSheet* sheet, const QString& candidate)
{
  // An empty candidate skips the lookup and leads to a new net, as does a name this sheet does not
  // have.
  oNet* net = candidate.isEmpty() ? nullptr : sheet->FindNet(candidate);
  if (!net) {
    net = new oNet(sheet);
    const QString name = candidate.isEmpty() ? sheet->MakeUniqueName(net, QString()) : candidate;
    // A net of that name elsewhere keeps its class; a new one takes the class the user
    // has chosen for new nets.
    const cDrawingSettings* settings = sheet->GetDrawingSettings();
    const int current = settings ? settings->netClass : 0;
    const oSchematicBase* base = sheet->Parent() ? sheet->Parent()->ToSchematicBase() : nullptr;
    net->SetNameAndClass(name, uint8_t(base ? base->GetNetClass(name, current) : current));
    sheet->Add(net);
  }
  // The contact gets a segment of its own even in an existing net: it belongs to that net by name,
  // without a wire to the net's other segments.
  auto* segment = new oSegment(net);
  net->Add(segment);
  return segment;
}

// Whether a supply pin may give the segment its name: generated names go without a
// question when the setting says so.
bool AcceptsSupplyName(const QString& segmentName, const QString& pinName)
{
  // With the option on, N$7 gives way to a supply pin VCC without a message. A net called RESET
  // still brings up the question, and an answer other than Yes refuses the name.
  if (CachedOptions.warnSupplyPinAutoOverwriteGeneratedNetName && segmentName.startsWith(QLatin1String("N$")))
    return true;
  return ShowMessage(mkWarning | mbYes | mbNo,
                     TR("Rename net segment '%1' by supply pin '%2'?").arg(segmentName, pinName)) == mbYes;
}

// Null for a null segment and also when the object found at the point is something other than a
// wire, so callers must test the result even where they know the segment is hit.
oWire* WireAt(const oSegment* segment, tPoint point)
{
  oAny* found = segment ? segment->FindObjectAt(point.x, point.y) : nullptr;
  return found ? found->ToWire() : nullptr;
}

// The top schematic above the object.
oSchematic* TopSchematic(const oAny* object)
{
  // The walk starts with the object itself, so a schematic finds itself. A module climbs to the
  // schematic above it, and an object without one gives null.
  for (const oAny* owner = object; owner; owner = owner->Parent())
    if (oSchematic* schematic = const_cast<oAny*>(owner)->ToSchematic())
      return schematic;
  return nullptr;
}

// The sheets of the schematic and of its modules, the schematic's first.
std::vector<oSheet*> AllSheets(const oSchematic* schematic)
{
  std::vector<oSheet*> sheets;
  if (!schematic)
    return sheets;
  for (oAny* sheet : ListOf(schematic->GetSheets()))
    sheets.push_back(sheet->ToSheet());
  for (oAny* module : ListOf(schematic->GetModules()))
    for (oAny* sheet : ListOf(module->ToModule()->GetSheets()))
      sheets.push_back(sheet->ToSheet());
  return sheets;
}

} // namespace SheetConnections

// ---- What the joining gathers of a sheet ----

namespace {

// Bits for the needs argument of ConnectionCache. Each bit stands for a part that is gathered
// separately, so a caller pays just for what it asks for.
enum { kCachePins = 1, kCacheReferences = 2, kCacheWires = 4, kCacheMix = 8 };

// The depth of nested batches, shared by all sheets. The number below identifies the outermost
// batch, so that data gathered in an earlier one is recognised as old.
int g_connectionBatches = 0;
uint64_t g_connectionBatch = 0;

// The shift rounds towards minus infinity, so cells have equal size on both sides of zero: 1048575
// lies in cell 0, 1048576 in cell 1 and -1 in cell -1. A division would put -1 into cell 0.
int64_t CellOf(int64_t coordinate)
{
  // About 10 mm: a few parts' pins to a cell.
  return coordinate >> 20;
}

// Takes coordinates, not cell numbers. The cell of x fills the upper 32 bits and the cell of y the
// lower ones. Going through uint32_t keeps a negative y from spreading its sign into the x half:
// cells 3 and -1 give 0x00000003FFFFFFFF.
uint64_t CellKey(int64_t x, int64_t y)
{
  return (uint64_t(uint32_t(int32_t(CellOf(x)))) << 32) | uint32_t(int32_t(CellOf(y)));
}

} // namespace

// A change a join makes to the sheet: what was gathered of it is old on both sides of it.
struct tEditNote {
  // Declare the note before the first change and let it live to the last one. The first count
  // outdates what was gathered earlier; the second outdates what a nested call may have gathered
  // while the sheet was half changed. The sheet is not owned and must outlive the note.
  explicit tEditNote(oSheet* sheet)
    : sheet(sheet)
  {
    sheet->NoteConnectionEdit();
  }
  ~tEditNote() { sheet->NoteConnectionEdit(); }
  tEditNote(const tEditNote&) = delete;
  tEditNote& operator=(const tEditNote&) = delete;
  oSheet* sheet;
};

// Only the outermost batch takes a new number. Nested ones leave it alone, so a join called from
// within another join goes on using what has been gathered.
oSheet::tConnectionBatch::tConnectionBatch()
{
  if (g_connectionBatches++ == 0)
    ++g_connectionBatch;
}

// The number stays as it is. Once the depth is back at 0, ConnectionCache gathers afresh on each
// call, so data does not outlive the batch unnoticed.
oSheet::tConnectionBatch::~tConnectionBatch()
{
  --g_connectionBatches;
}

bool oSheet::tConnectionBatch::Active()
{
  return g_connectionBatches > 0;
}

// What the joining looks up about a sheet, stamped with the state it was gathered in. The four
// parts below the stamp are filled independently, on first need. The object pointers are not owned
// and may be followed only while the stamp still matches the sheet.
struct oSheet::tConnectionCache {
  const oSheet* sheet = nullptr;
  // 0 marks data gathered outside a batch. Batch numbers are counted up before use and so start at
  // 1, which keeps such data from passing for that of a batch.
  uint64_t batch = 0;
  uint64_t instances = 0;
  uint64_t edits = 0;

  // The pins of the placed gates, in the order of the instances and of their pins.
  struct tPinPlace {
    // The position of the instance on the sheet and of the pin within PinsOf. ConnectNetToPins
    // sorts by them, since a lookup by cell loses the order.
    int instance;
    int pin;
    oInstance* owner;
    oPin* item;
    tPoint point;
  };
  bool pinsMade = false;
  std::vector<tPinPlace> pins;
  // Indexes into the vector of pins, not pointers, so the vector may grow while the map is being
  // filled.
  std::unordered_map<uint64_t, std::vector<int>> pinsInCell;
  std::unordered_map<const oInstance*, int> instanceNumber;

  // The pins each instance has a reference to in the sheet's nets.
  bool referencesMade = false;
  // An instance without a reference has no entry, so look it up before reading its set.
  std::unordered_map<const oInstance*, QSet<const oPin*>> referenced;

  // The wires and junctions of the nets, in the order of nets, segments and children;
  // one reaching over many cells is kept apart and tried everywhere.
  struct tWirePlace {
    int net;
    int segment;
    int child;
    oNet* owner;
    oSegment* segment_;
    oAny* item;
    // The box is kept in 64 bits because it is widened by one unit, which could overflow at the
    // end of the 32-bit range.
    int64_t minX, minY, maxX, maxY;
  };
  bool wiresMade = false;
  std::vector<tWirePlace> wires;
  // A wire stands either in its cells or in wideWires, not in both, so one lookup reports it at
  // most once.
  std::unordered_map<uint64_t, std::vector<int>> wiresInCell;
  std::vector<int> wideWires;

  // The first net of the sheet mixing analog and digital parts, if one does.
  bool mixMade = false;
  // Null means that no net mixes the two kinds only once mixMade is set; before that it means
  // nothing.
  oNet* firstMixed = nullptr;

  // Appends to found without clearing it; a caller that reuses the vector clears it first. A cell
  // holds pins of many places, hence the comparison of the exact point.
  void PinsAt(const tPoint& point, std::vector<int>& found) const
  {
    const auto cell = pinsInCell.find(CellKey(point.x, point.y));
    if (cell != pinsInCell.end())
      for (const int index : cell->second)
        if (pins[size_t(index)].point == point)
          found.push_back(index);
  }

  // Tests the box, not the line, so a hit is just a candidate: a diagonal wire from (0,0) to
  // (1000,1000) is also reported for (900,100). Callers that join something confirm the hit with
  // FindObjectAt.
  void WiresAt(const tPoint& point, std::vector<int>& found) const
  {
    const auto holds = [&](const tWirePlace& place) {
      return point.x >= place.minX && point.x <= place.maxX && point.y >= place.minY && point.y <= place.maxY;
    };
    // One cell is enough: a wire was entered in each cell its widened box touches, so neighbouring
    // cells need no search.
    const auto cell = wiresInCell.find(CellKey(point.x, point.y));
    if (cell != wiresInCell.end())
      for (const int index : cell->second)
        if (holds(wires[size_t(index)]))
          found.push_back(index);
    for (const int index : wideWires)
      if (holds(wires[size_t(index)]))
        found.push_back(index);
  }
};

// Returns the gathered data with at least the parts asked for. The reference is good only until
// the next call after an edit, which replaces the whole cache: copy what you need, or keep the use
// within a block that changes nothing.
const oSheet::tConnectionCache& oSheet::ConnectionCache(int needs)
{
  using namespace SheetConnections;
  tConnectionCache* cache = m_connectionCache.get();
  // The cache is dropped if it was made for another sheet, if no batch is open, if it stems from
  // an earlier batch, or if instances or connections have changed since. Leaving out one of these
  // tests would let joins follow pointers to objects that are gone.
  if (!cache || cache->sheet != this || g_connectionBatches == 0 || cache->batch != g_connectionBatch ||
      cache->instances != m_instancesChanged || cache->edits != m_connectionEdits) {
    m_connectionCache = std::make_shared<tConnectionCache>();
    cache = m_connectionCache.get();
    cache->sheet = this;
    cache->batch = g_connectionBatches ? g_connectionBatch : 0;
    cache->instances = m_instancesChanged;
    cache->edits = m_connectionEdits;
  }
  // The flag, not an empty vector, tells that the part was gathered; otherwise a sheet without
  // pins would be searched again on each call.
  if ((needs & kCachePins) && !cache->pinsMade) {
    cache->pinsMade = true;
    int number = 0;
    for (oAny* object : ListOf(m_instances)) {
      oInstance* instance = object->ToInstance();
      cache->instanceNumber.emplace(instance, number);
      int pinNumber = 0;
      for (oPin* pin : PinsOf(instance)) {
        const tPoint point = PinPoint(pin, instance);
        // The size before the push_back below is the index the new entry will get, so these two
        // lines must keep their order.
        cache->pinsInCell[CellKey(point.x, point.y)].push_back(int(cache->pins.size()));
        cache->pins.push_back({number, pinNumber++, instance, pin, point});
      }
      // Instances without pins are counted too, so the number remains the position in the sheet's
      // list.
      ++number;
    }
  }
  if ((needs & kCacheReferences) && !cache->referencesMade) {
    // A reference without an instance, or one whose pin is not an oPin, is left out and so does
    // not mark a pin as connected.
    cache->referencesMade = true;
    for (oAny* net : ListOf(m_nets))
      for (oAny* segment : ListOf(net->ToNet()->GetChildren()))
        for (oAny* child : ChildrenOf(segment))
          if (const oPinRef* reference = child->ToPinRef(); reference && reference->GetInstance())
            if (const oPin* pin = reference->GetPin() ? reference->GetPin()->ToPin() : nullptr)
              cache->referenced[reference->GetInstance()].insert(pin);
  }
  if ((needs & kCacheWires) && !cache->wiresMade) {
    cache->wiresMade = true;
    int netNumber = 0;
    for (oAny* netObject : ListOf(m_nets)) {
      int segmentNumber = 0;
      for (oAny* segmentObject : ListOf(netObject->ToNet()->GetChildren())) {
        int childNumber = 0;
        for (oAny* child : ChildrenOf(segmentObject)) {
          // The child number goes up for labels and references as well, though only wires and
          // junctions are kept, so it matches the place in the segment.
          tConnectionCache::tWirePlace place{netNumber, segmentNumber, childNumber++, netObject->ToNet(),
                                            segmentObject->ToSegment(), child, 0, 0, 0, 0};
          if (const oWire* wire = child->ToWire()) {
            // A point on a slanted wire may lie up to half a unit beside it.
            place.minX = int64_t(std::min(wire->x1, wire->x2)) - 1, place.maxX = int64_t(std::max(wire->x1, wire->x2)) + 1;
            place.minY = int64_t(std::min(wire->y1, wire->y2)) - 1, place.maxY = int64_t(std::max(wire->y1, wire->y2)) + 1;
          } else if (const oJunction* junction = child->ToJunction()) {
            // A junction is a single point and its box is not widened.
            place.minX = place.maxX = junction->x;
            place.minY = place.maxY = junction->y;
          } else {
            continue;
          }
          const int index = int(cache->wires.size());
          cache->wires.push_back(place);
          // Both ends of the ranges belong to the box. A level wire from x = 0 to x = 100 has a
          // box from -1 to 101 and so covers two columns, cells -1 and 0.
          const int64_t fromX = CellOf(place.minX), toX = CellOf(place.maxX);
          const int64_t fromY = CellOf(place.minY), toY = CellOf(place.maxY);
          // The limit bounds the entries per wire: a box of 4 by 4 cells is still entered in its
          // 16 cells, while one of 20 by 1 goes to the wide list and is tested for each point
          // asked.
          if ((toX - fromX + 1) * (toY - fromY + 1) > 16) {
            cache->wideWires.push_back(index);
            continue;
          }
          for (int64_t x = fromX; x <= toX; ++x)
            for (int64_t y = fromY; y <= toY; ++y)
              cache->wiresInCell[CellKey(x << 20, y << 20)].push_back(index);
        }
        ++segmentNumber;
      }
      ++netNumber;
    }
  }
  // The search ends at the first mixed net, so nothing is known about those after it. That is
  // enough for a caller that reports one net and fails.
  if ((needs & kCacheMix) && !cache->mixMade) {
    cache->mixMade = true;
    for (oAny* object : ListOf(m_nets)) {
      bool digital = false, analog = false;
      // Both flags are declared anew for each net, so one net's parts do not count for the next.
      if (!object->ToNet()->CheckAnalogDigital(digital, analog)) {
        cache->firstMixed = object->ToNet();
        break;
      }
    }
  }
  return *cache;
}

// Lists wires of other nets whose boxes hold an end of the given wire, each with its segment. They
// are candidates by box, so the caller still has to test the geometry. Wires of busses are not
// gathered and do not appear.
std::vector<std::pair<oAny*, const oWire*>> oSheet::OtherNetsWiresAtEnds(const oNet* net, const oWire* wire)
{
  const tConnectionCache& cache = ConnectionCache(kCacheWires);
  std::vector<int> found;
  cache.WiresAt(wire->OneEnd(), found);
  cache.WiresAt(wire->OtherEnd(), found);
  // A wire can be hit at both ends, and unique removes only neighbouring duplicates, so the sort
  // must come first. It also puts the wires back into the order of the sheet, as indexes were
  // given in that order.
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  std::vector<std::pair<oAny*, const oWire*>> wires;
  for (const int index : found) {
    const tConnectionCache::tWirePlace& place = cache.wires[size_t(index)];
    if (place.owner != net)
      if (const oWire* other = place.item->ToWire())
        wires.emplace_back(place.segment_, other);
  }
  return wires;
}

// ---- Dispatch ----

bool oSheet::ApplyConnections(oAny* object)
{
  // Opened before anything is looked up, so the joins called below share one gathering. True means
  // that nothing stood against the joins, also when there was nothing to join.
  const tConnectionBatch batch;
  // The object of this sheet that the asking object belongs to.
  oAny* placed = object;
  // Climbs from a part of a net, such as a wire within a segment, to the object that hangs
  // directly on this sheet.
  while (placed && placed->Parent() && placed->Parent() != this)
    placed = placed->Parent();
  // An object that is not on this sheet, or one carrying the connection mark, is passed over as a
  // success.
  if (!placed || placed->Parent() != this || placed->HasFlags(ofConnectionMark))
    return true;
  if (oNet* net = placed->ToNet())
    return ConnectNet(net);
  // A bus is not joined to nets from its own side: if the collecting reports anything but 0, an
  // error is shown and the placement refused.
  if (oBus* bus = placed->ToBus()) {
    std::vector<oNet*> nets;
    if (CollectNetsTouchingBus(bus, nets) == 0)
      return true;
    ShowError(MakeBusViolationText(nullptr, nullptr));
    return false;
  }
  if (oInstance* instance = placed->ToInstance())
    return ConnectInstance(instance);
  if (oModInst* modInst = placed->ToModInst())
    return ConnectModInst(modInst);
  // Kinds without a rule here need no joining and count as accepted.
  return true;
}

// Looks at the two ends of each wire, not along its length, so a net wire merely crossing a bus
// does not join it. Returns the first bus found, or null.
oBus* oSheet::FindBusJoiningNet(const oNet* net) const
{
  using namespace SheetConnections;
  for (oAny* segment : ListOf(net->GetChildren()))
    for (oAny* child : ChildrenOf(segment)) {
      const oWire* wire = child->ToWire();
      if (!wire)
        continue;
      for (const tPoint end : {wire->OneEnd(), wire->OtherEnd()}) {
        oBus* bus = FindBusAt(end.x, end.y);
        if (!bus)
          continue;
        // A bus at the wire's end is not enough: the bus must also count this net among those
        // touching it, and the count must be positive.
        std::vector<oNet*> nets;
        if (CollectNetsTouchingBus(bus, nets) > 0 && std::find(nets.begin(), nets.end(), net) != nets.end())
          return bus;
      }
    }
  return nullptr;
}

// Settles the bus first, then joins the net to pins and to other nets. Cancelling the bus question
// returns false before anything has been changed.
bool oSheet::ConnectNet(oNet* net)
{
  const tConnectionBatch batch;
  if (oBus* bus = FindBusJoiningNet(net)) {
    if (ShowMessage(mkWarning | mbOk | mbCancel, TR("NET %1 will be added to the BUS").arg(net->GetName())) != mbOk)
      return false;
    // Set up after the question, so a refusal leaves the gathered data usable. It ends with this
    // block, before ConnectNetToPins gathers its own.
    const tEditNote edit(this);
    // A bus that still has a placeholder name is named from the net alone; otherwise the net's
    // name is worked into the present bus name. If the text does not parse, the bus keeps its
    // name.
    cBusName busName(bus->HasPlaceholderName() ? net->GetName() : bus->GetName());
    if (busName.Parse())
      bus->ChangeName(busName.ComposeText(QString(), QString(), net->GetName()));
  }
  return ConnectNetToPins(net);
}

// Joins the open pins of a part in a fixed order: net wires first, then pins of other gates, then
// ports of module instances, and last the check for mixed nets. A pin taken by one step is closed
// to the later ones. False means that a question was refused, a cut failed or a net is mixed;
// joins already made are not taken back here.
bool oSheet::ConnectInstance(oInstance* instance)
{
  using namespace SheetConnections;
  const tConnectionBatch batch;
  // The old flags are read before the update. If they change, the answer about mixed nets gathered
  // earlier may be wrong, so the data is declared old.
  const bool digital = instance->IsDigital(), analog = instance->IsAnalog();
  instance->UpdateSpiceFlags();
  if (instance->IsDigital() != digital || instance->IsAnalog() != analog)
    NoteConnectionEdit();
  const std::vector<oPin*> pins = PinsOf(instance);
  // Pins that need no further attempt: those with a reference and, later on, also those whose
  // joining the user refused.
  QSet<const oPin*> connected;
  {
    // The set is copied because the next call of ConnectionCache may replace the cache this
    // reference points into.
    const tConnectionCache& cache = ConnectionCache(kCacheReferences);
    if (const auto found = cache.referenced.find(instance); found != cache.referenced.end())
      connected = found->second;
  }
  // Only nets with a wire or junction at an open pin can take it, and only instances
  // with a pin there: a group of many parts tries the others for each.
  const auto openPoints = [&] {
    // Worked out anew at each call, as the set of connected pins grows while the steps run.
    std::vector<tPoint> points;
    for (oPin* pin : pins)
      if (!connected.contains(pin))
        points.push_back(PinPoint(pin, instance));
    return points;
  };
  // The boxes may name a net that no pin really touches, which costs just one search; the exact
  // test follows in the loop.
  const auto netsAtOpenPins = [&] {
    const tConnectionCache& cache = ConnectionCache(kCacheWires);
    QSet<const oAny*> nets;
    std::vector<int> found;
    for (const tPoint& point : openPoints()) {
      found.clear();
      cache.WiresAt(point, found);
      for (const int index : found)
        nets.insert(cache.wires[size_t(index)].owner);
    }
    return nets;
  };
  cTransformation placement;
  instance->GetTransformation(placement);
  bool result = true;
  // A pin that comes to lie on the net that another pin of the part was on before is a
  // short the user is asked about: a turned two-pin part brings the wire of one pin
  // over the other.
  const QSet<const oPin*> connectedBefore = connected;
  // Counts only pins that had a reference when the call began. Pins joined during this call do not
  // raise the question, so a fresh part can have several pins on one net without it.
  const auto holdsOtherPin = [&](const oNet* net, const oPin* pin) {
    for (oAny* segment : ListOf(net->GetChildren()))
      for (oAny* child : ChildrenOf(segment))
        if (const oPinRef* reference = child->ToPinRef(); reference && reference->GetInstance() == instance)
          if (const oAny* other = reference->GetPin(); other && other != pin && connectedBefore.contains(other->ToPin()))
            return true;
    return false;
  };

  // Pins on net wires.
  QSet<const oAny*> candidates = netsAtOpenPins();
  // The edit count the candidates belong to. A join can split wires or move a segment to another
  // net, so the candidates are worked out again as soon as the count moves.
  uint64_t candidatesOf = m_connectionEdits;
  for (oAny* netObject : ListOf(m_nets)) {
    if (candidatesOf != m_connectionEdits) {
      candidates = netsAtOpenPins();
      candidatesOf = m_connectionEdits;
    }
    // Tests the pointer before it is followed: a net that an earlier join took off the sheet is
    // missing from the new candidates and is skipped here.
    if (!candidates.contains(netObject))
      continue;
    oNet* net = netObject->ToNet();
    // Starts the search of this net over after a supply pin has renamed a segment, because the
    // pairs collected before may then name segments that belong elsewhere.
    bool rescan = true;
    while (rescan) {
      rescan = false;
      std::vector<std::pair<oPin*, oSegment*>> pairs;
      for (oAny* segmentObject : ListOf(net->GetChildren())) {
        oSegment* segment = segmentObject->ToSegment();
        std::vector<oPin*> hits;
        for (oPin* pin : pins) {
          const tPoint point = PinPoint(pin, instance);
          if (!connected.contains(pin) && segment->FindObjectAt(point.x, point.y)) {
            hits.push_back(pin);
            pairs.emplace_back(pin, segment);
          }
        }
        // Two pins on one segment mean the part lies across a wire, which is then cut between
        // them. If the cut fails, the pins stay among the pairs for the steps below and the whole
        // call reports false.
        if (hits.size() == 2) {
          if (BreakNetUnderPart(instance, placement, hits, segment)) {
            connected.insert(hits[0]);
            connected.insert(hits[1]);
          } else {
            result = false;
          }
        }
      }
      // The cut has already joined its two pins; leaving them in the list would give them a second
      // reference.
      pairs.erase(std::remove_if(pairs.begin(), pairs.end(), [&](const auto& pair) { return connected.contains(pair.first); }),
                  pairs.end());
      // Two pins on two separate segments of one net: the part bridges them, so the segments are
      // put on different nets instead of both pins on the same one. As rescan is false here, the
      // continue also ends the work on this net.
      if (pairs.size() == 2 && pairs[0].second != pairs[1].second) {
        if (ConnectPinsOnTwoSegments(instance, placement, pairs)) {
          connected.insert(pairs[0].first);
          connected.insert(pairs[1].first);
        }
        continue;
      }
      for (const auto& pair : pairs) {
        // Marked before the question, so a pin the user refuses is not offered again in a later
        // pass or on another net.
        connected.insert(pair.first);
        if (holdsOtherPin(net, pair.first) &&
            ShowMessage(mkWarning | mbYes | mbNo,
                        TR("Part placement will create a short. Do you still want to add part to '%1'?")
                            .arg(net->GetName())) != mbYes) {
          result = false;
          continue;
        }
        const tPoint point = PinPoint(pair.first, instance);
        // True does not mean "joined" but "the segment was renamed"; after false the pin is joined
        // as well and the next pair can follow.
        if (ConnectPin(instance, pair.first, pair.second, point.x, point.y)) {
          rescan = true;
          break;
        }
      }
    }
  }

  // Pins on pins of other gates.
  QSet<const oInstance*> partners;
  {
    // Gathers the instances that have a pin exactly on an open pin. The instance itself may be
    // among them and is skipped below.
    const tConnectionCache& cache = ConnectionCache(kCachePins);
    std::vector<int> found;
    for (const tPoint& point : openPoints()) {
      found.clear();
      cache.PinsAt(point, found);
      for (const int index : found)
        partners.insert(cache.pins[size_t(index)].owner);
    }
  }
  // The set has no useful order, so the sheet's list is walked and the set only filters it; this
  // keeps the order of joins, and of generated names, the same from run to run. Without partners
  // the list is not even copied.
  for (oAny* other : partners.isEmpty() ? std::vector<oAny*>() : ListOf(m_instances)) {
    oInstance* partner = other->ToInstance();
    if (partner == instance || !partners.contains(partner))
      continue;
    for (oPin* pin : pins) {
      if (connected.contains(pin))
        continue;
      const tPoint point = PinPoint(pin, instance);
      oPin* touched = partner->FindPinAt(point.x, point.y);
      if (!touched)
        continue;
      const tEditNote edit(this);
      oSegment* segment = FindSegmentOfPinRef(partner, touched);
      if (!segment) {
        // The name for a new segment: the part's own supply pin comes first, then the touched one,
        // else a generated name. A VCC pin put on an open resistor pin thus makes or finds the net
        // VCC.
        const QString candidate =
          IsSupplyPin(pin) ? pin->GetName() : IsSupplyPin(touched) ? touched->GetName() : QString();
        segment = MakeContactSegment(this, candidate);
        // Only a new segment needs the partner's reference; an existing one was found through that
        // very reference.
        AddPinRef(segment, partner, touched);
      }
      AddPinRef(segment, instance, pin);
      connected.insert(pin);
      // The log is optional; a null pointer means that nobody wants the lines.
      if (m_pinJoinLog)
        *m_pinJoinLog << TR("Pin %1.%2 joined to %3.%4")
                             .arg(instance->GetName(), pin->GetName(), partner->GetName(), touched->GetName());
      segment->UpdateJunctionAt(point.x, point.y, 1, false);
      // Applies when the segment existed before under another name: a GND pin set on a pin in N$3
      // moves that segment to GND. Unlike ConnectPin, this step asks no question.
      if (IsSupplyPin(pin) && pin->GetName() != segment->GetName())
        MoveSegmentToNamedNet(segment, pin->GetName());
    }
  }

  // Pins on ports of module instances.
  for (oAny* object : ListOf(m_modInsts)) {
    oModInst* modInst = object->ToModInst();
    for (oPin* pin : pins) {
      if (connected.contains(pin))
        continue;
      const tPoint point = PinPoint(pin, instance);
      oPort* port = PortOfAt(modInst, point);
      if (!port)
        continue;
      oSegment* segment = FindSegmentOfPortRef(modInst, port);
      // A pin reference is for net segments only, and a bus port never takes one.
      if (port->IsBusPort() || (segment && !segment->Parent()->ToNet()))
        continue;
      // Noted only after the tests above, so a pin that is passed over does not throw the gathered
      // data away.
      const tEditNote edit(this);
      // The port had no segment yet, so a new one takes the port's reference and then, as with an
      // existing segment, the pin's.
      if (!segment) {
        segment = MakeContactSegment(this, IsSupplyPin(pin) ? pin->GetName() : QString());
        AddPortRef(segment, modInst, port);
      }
      AddPinRef(segment, instance, pin);
      connected.insert(pin);
      segment->UpdateJunctionAt(point.x, point.y, 1, false);
      if (IsSupplyPin(pin) && pin->GetName() != segment->GetName())
        MoveSegmentToNamedNet(segment, pin->GetName());
    }
  }

  // Analog and digital parts.
  if (oNet* mixed = ConnectionCache(kCacheMix).firstMixed) {
    // The check covers the nets of the whole sheet, so a net that was mixed before this part came
    // also makes the result false. The joins made above stay in place.
    ReportAnalogDigitalMix(mixed);
    result = false;
  }
  return result;
}

// Joins the ports of a module instance to net and bus wires, then to pins, then to ports of other
// module instances. A port takes at most one new contact, since it is marked as connected at the
// first one.
bool oSheet::ConnectModInst(oModInst* modInst)
{
  const tEditNote edit(this);
  using namespace SheetConnections;
  const std::vector<oPort*> ports = PortsOf(modInst->GetModule());
  // Collected before any join, nets ahead of busses; segments made further down are therefore not
  // tried in the first loop.
  std::vector<oSegment*> segments;
  for (const cObjectList* owners : {&m_nets, &m_busses})
    for (oAny* owner : ListOf(*owners))
      for (oAny* segment : ListOf(owner->ToBounded()->GetChildren()))
        segments.push_back(segment->ToSegment());
  // Starts with the ports that already have a reference, so running the join again adds no second
  // one.
  QSet<const oPort*> connected;
  for (oSegment* segment : segments)
    for (oAny* child : ChildrenOf(segment))
      if (const oPortRef* reference = child->ToPortRef(); reference && reference->GetModInst() == modInst)
        connected.insert(reference->GetPort());

  for (oSegment* segment : segments) {
    const bool inBus = segment->GetBus() != nullptr;
    for (oPort* port : ports) {
      const tPoint point = PortPoint(port, modInst);
      // The kinds must match: a bus port joins only bus segments and any other port only net
      // segments, even where wires of both kinds meet at the point.
      if (connected.contains(port) || !segment->FindObjectAt(point.x, point.y) || port->IsBusPort() != inBus)
        continue;
      connected.insert(port);
      AddPortRef(segment, modInst, port);
      // Wires running through the contact are split there, on the layer of the segment's kind;
      // only net segments get their junction updated.
      segment->SplitWiresAt(cLayerSet(inBus ? kBusLayer : kNetLayer), point.x, point.y, 0);
      if (!inBus)
        segment->UpdateJunctionAt(point.x, point.y, 1, false);
    }
  }
  for (oAny* object : ListOf(m_instances)) {
    oInstance* partner = object->ToInstance();
    for (oPort* port : ports) {
      const tPoint point = PortPoint(port, modInst);
      // A connected port is treated as touching nothing, so the instance is not searched for it.
      oPin* touched = connected.contains(port) ? nullptr : partner->FindPinAt(point.x, point.y);
      if (!touched)
        continue;
      oSegment* segment = FindSegmentOfPinRef(partner, touched);
      // A bus port takes no pin reference into its segment.
      if (port->IsBusPort())
        continue;
      // As with pins on pins: without a segment a new one is made, named after the touched pin if
      // that is a supply pin, and the touched pin enters it first.
      if (!segment) {
        segment = MakeContactSegment(this, IsSupplyPin(touched) ? touched->GetName() : QString());
        AddPinRef(segment, partner, touched);
      }
      AddPortRef(segment, modInst, port);
      connected.insert(port);
      segment->UpdateJunctionAt(point.x, point.y, 1, false);
    }
  }
  for (oAny* object : ListOf(m_modInsts)) {
    oModInst* other = object->ToModInst();
    if (other == modInst)
      continue;
    for (oPort* port : ports) {
      const tPoint point = PortPoint(port, modInst);
      oPort* touched = connected.contains(port) ? nullptr : PortOfAt(other, point);
      if (!touched)
        continue;
      oSegment* segment = FindSegmentOfPortRef(other, touched);
      if (!segment) {
        // No supply pin is involved between two ports, so the name is a generated one.
        segment = MakeContactSegment(this, QString());
        AddPortRef(segment, other, touched);
      }
      AddPortRef(segment, modInst, port);
      connected.insert(port);
      segment->UpdateJunctionAt(point.x, point.y, 1, false);
    }
  }
  // No step above asks the user or checks for mixed nets, so there is nothing that could refuse.
  return true;
}

// The outer batch lets all instances share one gathering as long as no join changes the sheet;
// without it each instance would gather afresh.
bool oSheet::ReconnectInstances()
{
  const tConnectionBatch batch;
  bool result = true;
  // The &= does not cut short: after a failure the remaining instances are still joined, and the
  // result is false if one of them failed.
  for (oAny* instance : SheetConnections::ListOf(m_instances))
    result &= ApplyConnections(instance);
  return result;
}

// Leaves out instances carrying a selection flag and, unlike ReconnectInstances, stops at the
// first failure.
bool oSheet::ReconnectIdleInstances()
{
  const tConnectionBatch batch;
  bool result = true;
  for (oAny* instance : SheetConnections::ListOf(m_instances)) {
    if (!result)
      break;
    if (!instance->HasFlags(ofAllSelection))
      result &= ApplyConnections(instance);
  }
  return result;
}

// ---- Pin references and supply pins ----

bool oSheet::ConnectPin(oInstance* instance, oPin* pin, oSegment* segment, int32_t x, int32_t y)
{
  // The result tells whether the segment took the supply pin's name, not whether the pin was
  // joined: false comes back for an ordinary pin as well, although its reference has been added.
  // ConnectInstance searches the net again on true.
  const tEditNote edit(this);
  using namespace SheetConnections;
  if (!instance || !pin || !segment)
    return false;
  AddPinRef(segment, instance, pin);
  segment->SplitWiresAt(cLayerSet(kNetLayer), x, y, 0);
  segment->UpdateJunctionAt(x, y, 1, false);
  // Kept as a copy, since the old name is still needed for the renaming below.
  const QString name = segment->GetName();
  if (!IsSupplyPin(pin) || pin->GetName() == name || !AcceptsSupplyName(name, pin->GetName()))
    return false;
  // A segment without a net, or a sheet without a schematic or module above it, falls through to
  // moving just the segment.
  const oNet* net = segment->Parent() ? segment->Parent()->ToNet() : nullptr;
  oSchematicBase* owner = Parent() ? Parent()->ToSchematicBase() : nullptr;
  // The only segment renames its net everywhere, within the schematic or module that
  // holds this sheet.
  if (net && net->GetChildren().Count() == 1 && owner)
    owner->SyncPortsWithNetName(name, pin->GetName());
  else
    MoveSegmentToNamedNet(segment, pin->GetName());
  return true;
}

// Joins the pins lying on this net, then merges nets that touch it, and checks the mix last, when
// the net has its final members. False means a refused merge or a mixed net; pins joined by then
// keep their references.
bool oSheet::ConnectNetToPins(oNet* net)
{
  using namespace SheetConnections;
  const tConnectionBatch batch;
  // A move of every part asks this for every net: a pin is tried against a segment only
  // where it lies within a unit of the box of the segment's wires and junctions, which
  // the joining does not grow; the pins are looked up by place, and tried in the order
  // of the instances, the net's segments and the instance's pins.
  struct tBox {
    // The box starts inside out, so the first point sets both corners, and a box still inside out
    // afterwards is recognised as empty.
    int64_t minX = INT64_MAX, minY = INT64_MAX, maxX = INT64_MIN, maxY = INT64_MIN;
    void Add(int64_t x, int64_t y)
    {
      // One unit of margin allows for a pin that rounding puts beside a slanted wire. 64 bits keep
      // the margin from overflowing.
      minX = std::min(minX, x - 1), minY = std::min(minY, y - 1);
      maxX = std::max(maxX, x + 1), maxY = std::max(maxY, y + 1);
    }
    bool Holds(const tPoint& p) const { return p.x >= minX && p.x <= maxX && p.y >= minY && p.y <= maxY; }
  };
  // A snapshot whose positions serve as segment numbers in the tries, so it must stay unchanged
  // until the last one is done.
  const std::vector<oAny*> segments = ListOf(net->GetChildren());
  struct tTry {
    int instance, segment, pin;
    oInstance* owner;
    oPin* item;
    tPoint point;
    bool operator<(const tTry& other) const
    {
      return std::tie(instance, segment, pin) < std::tie(other.instance, other.segment, other.pin);
    }
  };
  std::vector<tTry> tries;
  {
    // The reference to the cache is used in this block alone, where nothing is changed; the joins
    // start only after the tries have copied what they need.
    const tConnectionCache& cache = ConnectionCache(kCachePins);
    for (size_t s = 0; s < segments.size(); ++s) {
      tBox box;
      for (oAny* child : ListOf(segments[s]->ToSegment()->GetChildren())) {
        if (const oWire* wire = child->ToWire()) {
          box.Add(wire->x1, wire->y1);
          box.Add(wire->x2, wire->y2);
        } else if (const oJunction* junction = child->ToJunction()) {
          box.Add(junction->x, junction->y);
        }
      }
      // A segment with neither wires nor junctions, such as a bare pin contact, has no place a
      // further pin could lie on.
      if (box.minX > box.maxX)
        continue;
      const auto add = [&](int index) {
        const tConnectionCache::tPinPlace& place = cache.pins[size_t(index)];
        if (box.Holds(place.point))
          tries.push_back({place.instance, int(s), place.pin, place.owner, place.item, place.point});
      };
      const int64_t fromX = CellOf(box.minX), toX = CellOf(box.maxX);
      const int64_t fromY = CellOf(box.minY), toY = CellOf(box.maxY);
      // Takes the cheaper way: for a box of 100 by 50 cells and 300 pins, testing 300 pins beats
      // looking up 5000 cells. The product is formed in double, so a huge box cannot overflow it.
      if (double(toX - fromX + 1) * double(toY - fromY + 1) > double(cache.pins.size())) {
        for (size_t index = 0; index < cache.pins.size(); ++index)
          add(int(index));
        continue;
      }
      for (int64_t x = fromX; x <= toX; ++x)
        for (int64_t y = fromY; y <= toY; ++y)
          if (const auto cell = cache.pinsInCell.find(CellKey(x << 20, y << 20)); cell != cache.pinsInCell.end())
            for (const int index : cell->second)
              add(index);
    }
  }
  // Cells deliver the pins by place. Sorting restores the order of instances, segments and pins,
  // which decides what questions come first and which name a segment ends up with.
  std::sort(tries.begin(), tries.end());
  for (const tTry& attempt : tries) {
    oSegment* segment = segments[size_t(attempt.segment)]->ToSegment();
    oInstance* instance = attempt.owner;
    oPin* pin = attempt.item;
    const tPoint point = attempt.point;
    // An earlier try may have moved the segment to another net, and the box was only a rough test,
    // so both are checked again right before the join.
    if (segment->Parent() != net || !segment->FindObjectAt(point.x, point.y))
      continue;
    // Asked anew for each try: a pin lying on two segments of the net is joined to the first and
    // found here at the second.
    if (const tConnectionCache& cache = ConnectionCache(kCacheReferences);
        cache.referenced.count(instance) && cache.referenced.at(instance).contains(pin))
      continue;
    // Noted before and after the change, as tEditNote does, so the next try sees this reference.
    NoteConnectionEdit();
    AddPinRef(segment, instance, pin);
    segment->SplitWiresAt(cLayerSet(kNetLayer), point.x, point.y, 0);
    segment->UpdateJunctionAt(point.x, point.y, 1, false);
    const QString name = segment->GetName();
    // Only the segment moves to the supply net here, even if it is the net's only one; ConnectPin
    // would rename the net in that case.
    if (IsSupplyPin(pin) && pin->GetName() != name && AcceptsSupplyName(name, pin->GetName()))
      MoveSegmentToNamedNet(segment, pin->GetName());
    NoteConnectionEdit();
  }
  // A merge can bring new contacts with it, so the joining is repeated while it reports 1. A
  // result of -1 makes the whole call fail; other values end the loop as a success.
  int joined = 1;
  while (joined == 1)
    joined = JoinTouchingNets(net);
  bool digital = false, analog = false;
  if (!net->CheckAnalogDigital(digital, analog)) {
    ReportAnalogDigitalMix(net);
    return false;
  }
  return joined != -1;
}

// Only reports; undoing the joins or refusing the part is left to the callers, which return false.
// A null net is passed over silently.
void oSheet::ReportAnalogDigitalMix(const oNet* net)
{
  if (net)
    ShowError(TR("Net %1 would have both analog and digital parts connected. This will result in errors in "
                 "simulation. Use ATOD and DTOA parts to connect analog and digital circuits.")
                .arg(net->GetName()));
}

// ---- A part across a wire ----

bool oSheet::BreakNetUnderPart(oInstance* instance, const cTransformation& placement, const std::vector<oPin*>& pins,
                               oSegment* segment)
{
  // Two pins of a part lie on one segment. If they lie on the same wire, it is cut between them
  // without a question; if on two wires, the user is asked, as the net may stay closed elsewhere.
  // False means that nothing was joined.
  const tEditNote edit(this);
  using namespace SheetConnections;
  if (!instance || !segment || pins.size() != 2)
    return false;
  const std::vector<tPoint> points = {PinPoint(pins[0], instance), PinPoint(pins[1], instance)};
  // Pieces of one straight run count as one wire here, whatever the user's switch.
  const QString key = QStringLiteral("Option.Optimizing");
  // The switch is turned on only for the next call and put back only if it was off, so the user's
  // choice stays as it was.
  const bool off = KelvoRc.GetInt(key, 1, false) == 0;
  if (off)
    KelvoRc.Set(key, QStringLiteral("1"));
  segment->Optimize(cLayerSet(kNetLayer));
  if (off)
    KelvoRc.Set(key, QStringLiteral("0"));
  // Looked up after the optimizing, which may replace wires; pointers taken before it could be
  // stale.
  oWire* first = WireAt(segment, points[0]);
  oWire* second = WireAt(segment, points[1]);
  if (!first || !second)
    return false;
  if (first == second)
    return SplitWireBetweenPins(instance, pins, first, points);
  const oNet* net = segment->Parent() ? segment->Parent()->ToNet() : nullptr;
  if (!net)
    return false;
  // A two-pin part gets the plain warning about a short; one with more pins is told which two will
  // share the net.
  const QString text =
    PinsOf(instance).size() == 2
      ? TR("Part placement will create a short. Do you still want to add part to '%1'?").arg(net->GetName())
      : TR("Net '%1' cannot be broken. Pins '%2' and '%3' will be connected to net '%1' after placement. Do you "
           "still want to add part to '%1'?")
          .arg(net->GetName(), pins[0]->GetName(), pins[1]->GetName());
  if (ShowMessage(mkWarning | mbYes | mbNo, text) != mbYes)
    return false;
  return CutWiresAtPins(instance, pins, first, second, points);
}

bool oSheet::SplitWireBetweenPins(oInstance* instance, const std::vector<oPin*>& pins, oWire* wire,
                                  const std::vector<tPoint>& points)
{
  // Equal points would leave nothing to cut between, so they are refused along with missing
  // objects.
  if (!instance || !wire || pins.size() != 2 || points.size() != 2 || points[0] == points[1])
    return false;
  oSegment* segment = wire->Parent() ? wire->Parent()->ToSegment() : nullptr;
  if (!segment)
    return false;
  // The wire is cut at the middle between the pins with a gap of its width.
  const tPoint middle((points[0].x + points[1].x) / 2, (points[0].y + points[1].y) / 2);
  // Converted to double before subtracting, so the distance between far ends does not overflow.
  const double dx = double(wire->x2) - wire->x1, dy = double(wire->y2) - wire->y1;
  const double length = std::hypot(dx, dy);
  // A wire without length has no direction to lay the gap along.
  if (length == 0)
    return false;
  const double half = wire->width / 2.0;
  // Example: a wire from (0,0) to (1000,0) of width 100 with pins at 400 and 600 has its middle at
  // 500, so the pieces run from 0 to 450 and from 550 to 1000. Each then has its end drawn to its
  // pin.
  const tPoint before(int32_t(std::lround(middle.x - dx / length * half)),
                      int32_t(std::lround(middle.y - dy / length * half)));
  const tPoint after(int32_t(std::lround(middle.x + dx / length * half)),
                     int32_t(std::lround(middle.y + dy / length * half)));
  std::vector<oWire*> pieces;
  for (const auto& ends : {std::make_pair(wire->OneEnd(), before), std::make_pair(after, wire->OtherEnd())}) {
    auto* piece = new oWire(segment);
    piece->Set(ends.first.x, ends.first.y, ends.second.x, ends.second.y, wire->width, wire->layer, wire->style);
    piece->cap = wire->cap;
    segment->Add(piece);
    pieces.push_back(piece);
  }
  // Deleted only now, since the pieces took their ends, width, layer, style and cap from it. The
  // pointer must not be used after this.
  segment->DeleteChild(wire);
  // Piece i must belong to pin i. With pins at 600 and 400 in the example, the second pin lies on
  // the first piece, 0 to 450, so the pieces change places.
  if (DistancePointSegment(pieces[0]->x1, pieces[0]->y1, pieces[0]->x2, pieces[0]->y2, points[1].x, points[1].y) == 0)
    std::swap(pieces[0], pieces[1]);
  for (int i = 0; i < 2; ++i)
    DragWireEndToPoint(instance, pieces[i], points[i].x, points[i].y);
  bool connected = false;
  // The segment is read from the piece again, because dragging and the first join may have put the
  // piece into another one.
  for (int i = 0; i < 2; ++i)
    if (oSegment* owner = pieces[i]->Parent() ? pieces[i]->Parent()->ToSegment() : nullptr)
    {
      // The result is ignored on purpose: it speaks of a renaming, not of the join.
      ConnectPin(instance, pins[i], owner, points[i].x, points[i].y);
      connected = true;
    }
  return connected;
}

bool oSheet::CutWiresAtPins(oInstance* instance, const std::vector<oPin*>& pins, oWire* first, oWire* second,
                            const std::vector<tPoint>& points)
{
  if (!instance || !first || !second || pins.size() != 2 || points.size() != 2)
    return false;
  // After this, first belongs to the first pin and second to the other. Without it a wire could be
  // dragged across the part to the wrong pin.
  if (DistancePointSegment(second->x1, second->y1, second->x2, second->y2, points[0].x, points[0].y) == 0)
    std::swap(first, second);
  DragWireEndToPoint(instance, first, points[0].x, points[0].y);
  DragWireEndToPoint(instance, second, points[1].x, points[1].y);
  bool connected = false;
  // Filled after the swap and the dragging, so that the indexes agree with those of pins and
  // points.
  const oWire* wires[2] = {first, second};
  for (int i = 0; i < 2; ++i)
    if (oSegment* owner = wires[i]->Parent() ? wires[i]->Parent()->ToSegment() : nullptr) {
      ConnectPin(instance, pins[i], owner, points[i].x, points[i].y);
      connected = true;
    }
  return connected;
}

bool oSheet::ConnectPinsOnTwoSegments(oInstance* instance, const cTransformation& placement,
                                      const std::vector<std::pair<oPin*, oSegment*>>& pairs)
{
  const tEditNote edit(this);
  using namespace SheetConnections;
  if (!instance || pairs.size() != 2 || !pairs[0].second || !pairs[1].second)
    return false;
  // The second segment leaves the common net before a pin is joined; otherwise both pins of the
  // part would be on one net.
  MoveSegmentToNamedNet(pairs[1].second, QString());
  // Both wires are drawn to their pins before the first join, as ConnectPin splits wires and may
  // move a segment. Where something other than a wire lies at the pin, nothing is dragged.
  for (const auto& pair : pairs) {
    const tPoint point = PinPoint(pair.first, instance);
    if (oWire* wire = WireAt(pair.second, point))
      DragWireEndToPoint(instance, wire, point.x, point.y);
  }
  for (const auto& pair : pairs) {
    const tPoint point = PinPoint(pair.first, instance);
    ConnectPin(instance, pair.first, pair.second, point.x, point.y);
  }
  return true;
}

// ---- SPICE mapping offered to a new part ----

bool oSheet::OfferSpiceMapping(oAny* object)
{
  // Copies the mapping of another part of the same device to a new part. True also covers "nothing
  // to offer" and "declined"; false comes only when the joining fails with the new mapping.
  oInstance* instance = object ? object->ToInstance() : nullptr;
  oPart* part = instance ? instance->GetPart() : nullptr;
  const oSchematicBase* owner = Parent() ? Parent()->ToSchematicBase() : nullptr;
  if (!part || !owner)
    return true;
  for (oAny* candidateObject : SheetConnections::ListOf(owner->GetParts())) {
    oPart* candidate = candidateObject->ToPart();
    // Only a part that holds a mapping of its own can lend it; the new part itself and parts of
    // other devices are passed over.
    if (candidate == part || candidate->GetDevice() != part->GetDevice() || !candidate->HasOwnSpicePinMapping())
      continue;
    const std::shared_ptr<oSpicePinMapping> mapping = candidate->GetSpicePinMapping();
    if (!mapping)
      continue;
    // Only a user's mapping that is not meant for the whole device needs a question; others are
    // taken over silently.
    if (mapping->IsUserMap() && !mapping->IsDeviceWide()) {
      const int answer = ShowMessage(
        mkWarning | mbYes | mbNo | mbCancel,
        TR("A mapping was found on Part %1 from the same library device as Part %2. Apply same mapping to new Part %2?")
          .arg(candidate->GetName(), part->GetName()));
      // Cancel ends the search, while No goes on to the next part with a mapping.
      if (answer == mbCancel)
        return true;
      if (answer != mbYes)
        continue;
    }
    for (const char* name : {"SPICEPREFIX", "SPICEMODEL", "SPICEEXTRA"}) {
      // Empty values are not copied, so they do not wipe what the new part already has.
      const QString value = candidate->GetAttribute(QLatin1String(name), false);
      if (!value.isEmpty())
        part->SetAttribute(QLatin1String(name), value);
    }
    // Kept so that the former state, which may be no mapping at all, can be put back if the
    // joining fails.
    const std::shared_ptr<oSpicePinMapping> kept = part->GetOwnSpicePinMapping();
    // Each part gets its own object; sharing the pointer would let a change to one part's mapping
    // show up in the other.
    auto copy = std::make_shared<oSpicePinMapping>();
    copy->CopyFrom(mapping);
    part->SetSpicePinMapping(copy);
    if (!m_instances.Contains(instance))
      continue;
    instance->UpdateSpiceFlags();
    if (ApplyConnections(instance))
      return true;
    part->SetSpicePinMapping(kept);
    // The flags follow from the mapping, so they are worked out again after it has been put back.
    instance->UpdateSpiceFlags();
    return false;
  }
  return true;
}

// ---- Gate and pin swaps ----

bool oSheet::SwapGates(oInstance* first, oInstance* second, oPart* part, oGate* gate)
{
  using namespace SheetConnections;
  // Works in two ways: with a second instance the two exchange part and gate; without one the
  // first moves to the given part and gate, which must then both be present.
  if (!first || !first->GetGate() || (!second && (!part || !gate)))
    return false;
  // Old symbol, part and gate are kept, because the steps below overwrite them in the instance and
  // the events at the end still need them.
  oSymbol* oldSymbol = first->GetGate()->GetSymbol();
  oPart* oldPart = first->GetPart();
  oGate* oldGate = first->GetGate();
  std::vector<oPinRef*> references[2];
  for (oAny* net : ListOf(m_nets))
    for (oAny* segment : ListOf(net->ToNet()->GetChildren()))
      for (oAny* child : ChildrenOf(segment))
        if (oPinRef* reference = child->ToPinRef()) {
          if (reference->GetInstance() == first)
            references[0].push_back(reference);
          else if (second && reference->GetInstance() == second)
            references[1].push_back(reference);
        }
  // The symbol in which the events look up the new pins; it changes only when the two instances
  // turn out to have different symbols.
  oSymbol* targetSymbol = oldSymbol;
  std::unique_ptr<oInstance> copy;
  oInstance* partner = second;
  if (second) {
    oSymbol* otherSymbol = second->GetGate() ? second->GetGate()->GetSymbol() : nullptr;
    const bool partsDiffer = second->GetPart() != oldPart;
    // Within one part the references keep their pins; only parts with different symbols need them
    // moved over.
    const bool symbolsDiffer = partsDiffer && otherSymbol != oldSymbol;
    // No reference may be left without a pin: refuse before anything changes.
    if (symbolsDiffer) {
      if (!otherSymbol || !oldSymbol)
        return false;
      for (const oPinRef* reference : references[0])
        if (!otherSymbol->FindPin(reference->GetPin()->GetName()))
          return false;
      for (const oPinRef* reference : references[1])
        if (!oldSymbol->FindPin(reference->GetPin()->GetName()))
          return false;
    }
    if (partsDiffer) {
      oPart* otherPart = second->GetPart();
      // Parts change first, each instance keeping its gate, and the gates follow below. Each step
      // goes through ModifyObjectUndoable on its own, so undoing runs back through them.
      ModifyObjectUndoable(first, [first, otherPart] { first->SetPartAndGate(otherPart, first->GetGate()); });
      ModifyObjectUndoable(second, [second, oldPart] { second->SetPartAndGate(oldPart, second->GetGate()); });
      if (symbolsDiffer) {
        // The pins correspond by name. The lookups cannot come back empty, as the same names were
        // checked before the first change.
        for (oPinRef* reference : references[0])
          reference->SetPin(otherSymbol->FindPin(reference->GetPin()->GetName()));
        for (oPinRef* reference : references[1])
          reference->SetPin(oldSymbol->FindPin(reference->GetPin()->GetName()));
        targetSymbol = otherSymbol;
      }
    }
    oGate* otherGate = second->GetGate();
    ModifyObjectUndoable(first, [first, otherGate] { first->SetPartAndGate(first->GetPart(), otherGate); });
    ModifyObjectUndoable(second, [second, oldGate] { second->SetPartAndGate(second->GetPart(), oldGate); });
  } else {
    // The copy stands for the place the instance had before the move, with its old part and gate,
    // as partner in the events. It has no owner and is deleted on return, so a receiver must not
    // keep the pointer.
    copy.reset(static_cast<oInstance*>(first->Duplicate()));
    copy->SetOwner(nullptr);
    partner = copy.get();
    ModifyObjectUndoable(first, [first, gate] { first->SetPartAndGate(first->GetPart(), gate); });
    ModifyObjectUndoable(first, [first, part] { first->SetPartAndGate(part, first->GetGate()); });
  }
  if (oldSymbol)
    for (cObjectList* list : oldSymbol->GetChildLists())
      for (oAny* object : ListOf(*list))
        if (oPin* pin = object->ToPin()) {
          oAny* newPin = targetSymbol == oldSymbol ? pin : targetSymbol->FindPin(pin->GetName());
          // One event per pin of the old symbol: object2 is the pin it becomes, object3 the
          // partner and object4 the pin it was.
          cProjectEvent event(peGateOrPinSwap, first);
          event.object2 = newPin;
          event.object3 = partner;
          event.object4 = pin;
          HandleEvent(event);
        }
  // A part whose last gate has moved away is removed, but only after the events, which may still
  // lead to it through the copy.
  if (!second && oldPart && oldPart != part && oldPart->GetInstancesByGate().isEmpty() && oldPart->Parent())
    oldPart->Parent()->RemoveChild(oldPart, true);
  return true;
}

// Exchanges two pins of one instance: references change their pin, and the wiring is moved along
// to the place of the new one.
void oSheet::SwapPins(oInstance* instance, oPin* first, oPin* second)
{
  using namespace SheetConnections;
  if (!instance || !first || !second)
    return;
  // Both places are taken before anything moves, as they serve for either direction.
  const tPoint p1 = PinPoint(first, instance), p2 = PinPoint(second, instance);
  for (oAny* net : ListOf(m_nets))
    for (oAny* segment : ListOf(net->ToNet()->GetChildren()))
      for (oAny* child : ChildrenOf(segment)) {
        oPinRef* reference = child->ToPinRef();
        if (!reference || reference->GetInstance() != instance)
          continue;
        if (reference->GetPin() == first) {
          reference->SetPin(second);
          MoveSegmentPoint(segment->ToSegment(), p1.x, p1.y, p2.x, p2.y);
        } else if (reference->GetPin() == second) {
          // Must remain an else branch: a reference just changed from first to second would
          // otherwise be changed straight back.
          reference->SetPin(first);
          MoveSegmentPoint(segment->ToSegment(), p2.x, p2.y, p1.x, p1.y);
        }
      }
  // The instance is its own partner here, which sets this apart from a gate swap between two
  // instances.
  cProjectEvent event(peGateOrPinSwap, instance);
  event.object2 = first;
  event.object3 = instance;
  event.object4 = second;
  HandleEvent(event);
}

// ---- Renames across a schematic or module ----

bool oSchematicBase::SyncPortsWithNetName(const QString& oldName, const QString& newName)
{
  using namespace SheetConnections;
  // Renames a net on all sheets of this schematic or module. Port references that must not follow
  // are parked on a placeholder, the rename runs, and then they get their ports back. The order of
  // the steps matters: the old board names are read before the rename and the new ones after it.
  // Returns whether a sheet renamed something.
  oSchematic* top = TopSchematic(this);
  // Each parked reference with the port it must get back. A reference found by both searches below
  // is entered once, with the same port.
  QHash<oPortRef*, oPort*> held;
  const bool modules = top && !top->GetModules().IsEmpty();
  if (modules) {
    // Names ending in a number hold the port references on busses whose ranges start
    // with the same stem; the stems are taken as literal text.
    static const QRegularExpression numbered(QStringLiteral("^([^,\\[\\]]+)(\\d)+$"));
    // Example: for D7 renamed to D8 both names give the stem D. A name without a number at its end
    // gives none, and with no stems the search of the busses is skipped.
    QStringList stems;
    for (const QString& name : {oldName, newName}) {
      const QRegularExpressionMatch match = numbered.match(name);
      if (match.hasMatch())
        stems << QRegularExpression::escape(match.captured(1));
    }
    if (!stems.isEmpty()) {
      // Equal stems need just one alternative; different ones, say A and D, become (A|D).
      const QString alternatives =
        stems.size() == 2 && stems[0] != stems[1] ? QStringLiteral("(%1|%2)").arg(stems[0], stems[1]) : stems[0];
      // The bracket must follow the stem directly, so D finds the bus D[0..7] but not DATA[0..7].
      const QRegularExpression busPattern(QStringLiteral("^") + alternatives + QStringLiteral("\\["));
      for (oAny* sheet : ListOf(GetSheets()))
        for (oAny* bus : ListOf(sheet->ToSheet()->GetBusses()))
          if (busPattern.match(bus->GetName()).hasMatch())
            for (oAny* segment : ChildrenOf(bus))
              for (oAny* child : ChildrenOf(segment))
                if (oPortRef* reference = child->ToPortRef())
                  held.insert(reference, reference->GetPort());
    }
    // Only a module has ports of its own: if one bears the old name, its references at all
    // placings of the module, on the sheets of the top schematic and of the modules, are parked
    // too.
    const oModule* module = ToModule();
    const oPort* port = module ? module->FindPort(oldName) : nullptr;
    if (port)
      for (oSheet* sheet : AllSheets(top))
        for (oAny* modInst : ListOf(sheet->GetModInsts())) {
          if (modInst->ToModInst()->GetModule() != module)
            continue;
          // A bus port is referenced from bus segments and any other port from net segments, so
          // one of the two lists is enough.
          for (oAny* owner : ListOf(port->IsBusPort() ? sheet->GetBusses() : sheet->GetNets()))
            for (oAny* segment : ChildrenOf(owner))
              for (oAny* child : ChildrenOf(segment))
                if (oPortRef* reference = child->ToPortRef(); reference && reference->GetPort() == port)
                  held.insert(reference, reference->GetPort());
        }
  }
  // The board knows a module's net by one signal name per instance path.
  const oModule* module = ToModule();
  // Must be filled before the rename, while the old name can still be resolved.
  HierarchyNameList before;
  if (module)
    module->ResolveNetThroughInstances(before, oldName, nullptr, 0, nullptr, nullptr);
  // Lives on the stack of this call, so each reference has to get its own port back before the
  // return.
  oPort placeholder;
  for (auto it = held.begin(); it != held.end(); ++it) {
    // Posted while the reference still has its real port, so receivers can see what is being taken
    // away.
    Post(this, pePortRefRemoving, it.key());
    it.key()->Set(it.key()->GetModInst(), &placeholder);
  }
  // Annotation is suspended while sheets have the new name and others still the old one; the
  // resume below must be reached on every path, so add no early return in between.
  Post(this, peSuspendAnnotation);
  bool result = false;
  // The |= does not stop at the first success: every sheet has to take the new name.
  for (oAny* sheet : ListOf(GetSheets()))
    result |= sheet->ToSheet()->RenameNet(oldName, newName);
  Post(this, peResumeAnnotation);
  // The ports go back before the name events are posted, so receivers do not meet the placeholder.
  for (auto it = held.begin(); it != held.end(); ++it)
    it.key()->Set(it.key()->GetModInst(), it.value());
  if (result) {
    if (module) {
      HierarchyNameList after;
      module->ResolveNetThroughInstances(after, newName, nullptr, 0, nullptr, nullptr);
      // The two lists are matched by position: a module placed twice yields two board names, each
      // compared with its successor. Equal names post nothing, and the shorter list sets the
      // limit.
      for (int i = 0; i < before.size() && i < after.size(); ++i)
        if (before[i].netName != after[i].netName)
          Post(this, peNetNameChanged, nullptr, before[i].netName, after[i].netName);
    } else {
      // Outside a module the net's name is also the board's, so one event is enough.
      Post(this, peNetNameChanged, nullptr, oldName, newName);
    }
    // The net may have come under a name with another class, so its class is announced too, after
    // the names.
    if (oNet* net = FindNet(newName))
      Post(this, peNetClassChanged, net);
  }
  // Comes last and also when nothing was renamed, to answer each removing event posted above.
  for (auto it = held.begin(); it != held.end(); ++it)
    Post(this, pePortRefInserted, it.key());
  return result;
}

// Covers the sheets of this schematic or module only. All of them are tried even after a success,
// and the result tells whether at least one renamed a bus.
bool oSchematicBase::RenameBusOnAllSheets(const QString& oldName, const QString& newName)
{
  bool result = false;
  for (oAny* sheet : SheetConnections::ListOf(GetSheets()))
    result |= sheet->ToSheet()->RenameBus(oldName, newName);
  return result;
}
