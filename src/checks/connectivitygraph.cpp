/*
 * Keeps the copper of layers 1 to 16 as a graph whose vertices are places (x, y, layer). A wire
 * becomes an edge between its two ends, with all wires between the same ends listed on that edge;
 * a via or contact becomes a chain of weightless steps through its layers and is noted in the
 * column for its point. Each added object also leaves an entry with the places it was put at, and
 * removal works from that entry alone. The questions turn an object into places, walk the edges
 * from there and read the objects back from edge lists and columns. Objects are held by raw
 * pointer, so one must be taken out before it is deleted.
 */
#include "checks/connectivitygraph.h"

#include "kelvoassert.h"
#include "model/o_any.h"
#include "model/o_via.h"
#include "model/o_wire.h"

#include <QString>

#include <algorithm>
#include <limits>
#include <queue>
#include <unordered_set>

namespace ConnectivityGraphDetail {

bool IsSignalLayer(int layer)
{
  return layer >= 1 && layer <= 16;
}

// The object the graph keeps an entry for: a contact reference stands for its contact.
const oAny* EntryObject(const oAny* object)
{
  // Null comes back as null, so callers test the result and not their argument.
  return object && object->ToContactRef() ? object->GetReferencedContact() : object;
}

bool IsGraphKind(const oAny* object)
{
  return object && (object->ToWire() || object->ToVia() || object->ToContact() || object->ToContactRef());
}

bool IsPad(const oAny* object)
{
  return object && object->ToContact() && !object->ToSmd();
}

// The layer run of an object that stands at a point; false for anything else.
bool StandingLayers(const oAny* object, int& first, int& last)
{
  // The span byte holds zero-based layers, the first in the low four bits and the last in the high
  // four: 0x31 gives layers 2 to 4, 0xF0 gives 1 to 16.
  if (const oVia* via = object->ToVia()) {
    const cViaSpan span = via->GetSpan();
    first = (span & 0x0F) + 1;
    last = (span >> 4) + 1;
  } else if (object->ToSmd()) {
    first = last = object->GetLayer();
  } else if (object->ToContact()) {
    first = 1;
    last = 16;
  } else {
    return false;
  }
  // Clamping turns a layer outside the range into an empty run: an SMD on layer 17 gives first 17
  // and last 16, so the answer is false.
  first = std::max(first, 1);
  last = std::min(last, 16);
  return first <= last;
}

// The list keeps the order of first appearance, which the set alone would lose. Both must be
// passed together from call to call.
template <class T>
void AppendOnce(std::vector<T>& list, std::unordered_set<T>& seen, T object)
{
  if (seen.insert(object).second)
    list.push_back(object);
}

} // namespace ConnectivityGraphDetail

using namespace ConnectivityGraphDetail;

std::size_t tVertexPositionHash::operator()(const tVertexPosition& position) const
{
  // Widening through int64_t keeps the sign of negative coordinates. Different places may share a
  // hash, as y 3 on layer 1 and y 2 on layer 0 do for the same x; the containers then tell them
  // apart by comparing the keys.
  const uint64_t x = uint64_t(int64_t(position.x));
  const uint64_t y = uint64_t(int64_t(position.y));
  return std::size_t(x ^ ((y ^ uint64_t(position.layer)) << 1));
}

cConnectivityGraph::cConnectivityGraph() = default;

// The entries and kept lists start empty here, so Holds and RemoveObject answer false for an
// object until it is added to the copy itself.
cConnectivityGraph::cConnectivityGraph(const cConnectivityGraph& other)
    : cConnectivityGraphBase(other), m_columns(other.m_columns), m_frozen(other.m_frozen)
{
}

cConnectivityGraph::~cConnectivityGraph()
{
  // Must run here, while the base still has its edges, since the lists are found only through
  // them.
  DeleteOwnLists();
}

void cConnectivityGraph::DeleteOwnLists()
{
  // The owner mark decides: an edge may carry a list that belongs to another graph or to
  // m_keptLists, and deleting that one here would free it twice.
  VisitEdgeData([this](cEdgeWireList* data) {
    if (data && data->m_owner == this)
      delete data;
  });
}

bool cConnectivityGraph::Holds(const oAny* object) const
{
  const oAny* key = EntryObject(object);
  return key && m_entries.count(key) != 0;
}

void cConnectivityGraph::Reset()
{
  // The lists go before Clear, which drops the edges that lead to them.
  DeleteOwnLists();
  Clear();
  m_keptLists.clear();
  m_columns.clear();
  m_entries.clear();
}

void cConnectivityGraph::CopyFrom(const cConnectivityGraph& other)
{
  // Copying a graph onto itself would otherwise clear it before anything is read from it.
  if (&other == this)
    return;
  DeleteOwnLists();
  Clear();
  m_keptLists.clear();
  // m_columns is not touched here; the standing objects come over separately with
  // CopyContactsFrom.
  CopyGraph(other);
}

void cConnectivityGraph::CopyContactsFrom(const cConnectivityGraph& other)
{
  if (&other != this)
    m_columns = other.m_columns;
}

cEdgeWireList* cConnectivityGraph::NewWireList()
{
  // The list lives until Reset, CopyFrom or destruction. It is not marked as owned by this graph,
  // because DeleteOwnLists would then delete what m_keptLists also frees. Growth of the vector
  // moves only the smart pointers, so the returned address stays good.
  m_keptLists.push_back(std::make_unique<cEdgeWireList>());
  return m_keptLists.back().get();
}

const cConnectivityGraph::tColumn* cConnectivityGraph::Column(int32_t x, int32_t y) const
{
  // RemoveObject erases a column with its last object, so a point where nothing stands any more
  // gives null and not an empty column.
  const auto found = m_columns.find(ColumnKey(x, y));
  return found == m_columns.end() ? nullptr : &found->second;
}

// Any layer within the run counts, not just its ends: a via from 2 to 4 stands on layer 3 too.
bool cConnectivityGraph::HasStandingAt(const tVertexPosition& key) const
{
  if (const tColumn* column = Column(key.x, key.y))
    for (const tStanding& standing : *column)
      if (standing.first <= key.layer && key.layer <= standing.last)
        return true;
  return false;
}

// With several contacts on the same place, the one added first is returned.
oAny* cConnectivityGraph::ContactAt(const tVertexPosition& key) const
{
  if (const tColumn* column = Column(key.x, key.y))
    for (const tStanding& standing : *column)
      if (standing.first <= key.layer && key.layer <= standing.last && standing.object->ToContact())
        return standing.object;
  return nullptr;
}

void cConnectivityGraph::EnsureVertex(const tVertexPosition& key)
{
  // Only a new vertex gets cost 0. SetVertexCost changes an existing vertex through the same
  // AddVertex call, so without this test adding an object would wipe a cost set earlier.
  if (!HasVertex(key))
    AddVertex(key, 0);
}

void cConnectivityGraph::AddObject(const oAny* object)
{
  if (m_frozen)
    return;
  const oAny* key = EntryObject(object);
  if (!key)
    return;
  // One entry per object, so that a second add cannot leave a stale first one behind.
  RemoveObject(key);
  // Airwires and wires on other layers get no entry. As the old entry is already gone by now, a
  // wire that has moved to such a layer simply leaves the graph.
  if (const oWire* wire = key->ToWire()) {
    if (!wire->IsAirWire() && IsSignalLayer(wire->layer))
      AddWire(wire);
    return;
  }
  int first = 0, last = 0;
  if (!StandingLayers(key, first, last))
    return;
  int32_t x = 0, y = 0;
  key->GetCenter(x, y);
  AddStanding(key, x, y, first, last);
}

void cConnectivityGraph::AddWire(const oWire* wire)
{
  const tVertexPosition a{wire->x1, wire->y1, uint8_t(wire->layer)};
  const tVertexPosition b{wire->x2, wire->y2, uint8_t(wire->layer)};
  EnsureVertex(a);
  EnsureVertex(b);
  tEdgeRecord edge;
  // Parallel wires with the same ends on one layer share an edge. Two such wires give one edge
  // with a list of two, whose weight stays that of the first wire.
  cEdgeWireList* list = FindEdge(a, b, edge) ? edge.data : nullptr;
  if (!list) {
    list = new cEdgeWireList;
    list->m_owner = this;
    const double length = wire->GetLength();
    // The length is cut to whole units, so 12.7 becomes 12, and capped at 4294967295 because
    // converting a larger double would be undefined. Zero or less gives 0.
    const uint32_t weight = length > 0 ? uint32_t(std::min<double>(length, std::numeric_limits<uint32_t>::max())) : 0;
    AddEdge(a, b, weight, list);
  }
  list->push_back(const_cast<oWire*>(wire));
  // The ends are stored because the wire may have been moved by the time it is removed; its own
  // coordinates would then lead to the wrong edge.
  tEntry& entry = m_entries[wire];
  entry.wire = true;
  entry.a = a;
  entry.b = b;
}

void cConnectivityGraph::AddStanding(const oAny* object, int32_t x, int32_t y, int first, int last)
{
  // A run of 2 to 4 makes three vertices and the steps 3-2 and 4-3. A step has weight 0 and no
  // wire list, and the missing list is how other methods tell it from a wire edge. Objects at one
  // point share their steps, hence the search before each is added.
  for (int layer = first; layer <= last; ++layer) {
    const tVertexPosition key{x, y, uint8_t(layer)};
    EnsureVertex(key);
    if (layer > first) {
      const tVertexPosition below{x, y, uint8_t(layer - 1)};
      tEdgeRecord step;
      if (!FindEdge(key, below, step))
        AddEdge(key, below, 0, nullptr);
    }
  }
  m_columns[ColumnKey(x, y)].push_back(tStanding{const_cast<oAny*>(object), uint8_t(first), uint8_t(last)});
  tEntry& entry = m_entries[object];
  entry.wire = false;
  entry.a = tVertexPosition{x, y, uint8_t(first)};
  entry.b = tVertexPosition{x, y, uint8_t(last)};
}

bool cConnectivityGraph::RemoveObject(const oAny* object)
{
  if (m_frozen)
    return false;
  const oAny* key = EntryObject(object);
  const auto found = key ? m_entries.find(key) : m_entries.end();
  if (found == m_entries.end())
    return false;
  // Copied, since the erase on the next line destroys the original.
  const tEntry entry = found->second;
  m_entries.erase(found);
  if (entry.wire) {
    tEdgeRecord edge;
    if (FindEdge(entry.a, entry.b, edge) && edge.data) {
      cEdgeWireList* list = edge.data;
      const auto at = std::find(list->begin(), list->end(), key);
      if (at != list->end())
        list->erase(at);
      // Other wires may still use the edge, so it goes only with the last of them, and before its
      // list, to which it still points.
      if (list->empty()) {
        RemoveEdge(entry.a, entry.b);
        if (list->m_owner == this)
          delete list;
      }
    }
    // The ends come after the edge, as a vertex counts as isolated only once its edges are gone.
    DropIfIsolated(entry.a);
    DropIfIsolated(entry.b);
    return true;
  }
  const int32_t x = entry.a.x, y = entry.a.y;
  const auto column = m_columns.find(ColumnKey(x, y));
  if (column != m_columns.end()) {
    tColumn& standing = column->second;
    const auto at = std::find_if(standing.begin(), standing.end(),
                                 [key](const tStanding& item) { return item.object == key; });
    if (at != standing.end())
      standing.erase(at);
    if (standing.empty())
      m_columns.erase(column);
  }
  // A layer step stays while another via or pad at the point still spans it: taking a
  // via out of a pad must not cut the pad's own layers apart.
  const tColumn* remaining = Column(x, y);
  // Each step joins a layer to the one below, so another object keeps it only if it covers both.
  // With a via of 1 to 4 removed and one of 3 to 6 left, steps 2 and 3 go, while step 4 stays
  // because 3 < 4 and 4 <= 6. The removed object has already left the column and does not count
  // itself.
  for (int layer = entry.a.layer + 1; layer <= entry.b.layer; ++layer) {
    bool stillStepped = false;
    if (remaining)
      for (const tStanding& other : *remaining)
        stillStepped = stillStepped || (other.first < layer && layer <= other.last);
    if (!stillStepped)
      RemoveEdge(tVertexPosition{x, y, uint8_t(layer)}, tVertexPosition{x, y, uint8_t(layer - 1)});
  }
  for (int layer = entry.a.layer; layer <= entry.b.layer; ++layer)
    DropIfIsolated(tVertexPosition{x, y, uint8_t(layer)});
  return true;
}

bool cConnectivityGraph::ObjectChanged(const oAny* object)
{
  if (!IsGraphKind(object))
    return false;
  // Works after the object has been changed, since the old places come from its entry. The answer
  // tells only that the object is of a kind the graph deals with; an airwire gives true as well,
  // though it gets no entry.
  RemoveObject(object);
  AddObject(object);
  return true;
}

void cConnectivityGraph::DropIfIsolated(const tVertexPosition& key)
{
  // A vertex without edges can still be in use: an SMD has no layer steps and perhaps no wire yet.
  if (!HasStandingAt(key))
    RemoveVertex(key, true);
}

// ---- Questions about objects ----

std::vector<tVertexPosition> cConnectivityGraph::GetGraphPositions(const oAny* object, bool bothEnds) const
{
  std::vector<tVertexPosition> positions;
  const oAny* key = EntryObject(object);
  if (!key)
    return positions;
  if (const oWire* wire = key->ToWire()) {
    if (!wire->IsAirWire()) {
      positions.push_back(tVertexPosition{wire->x1, wire->y1, uint8_t(wire->layer)});
      if (bothEnds)
        positions.push_back(tVertexPosition{wire->x2, wire->y2, uint8_t(wire->layer)});
      return positions;
    }
    // Each group of joined layers at an end is a place of its own for the airwire to
    // reach; the group's lowest layer stands for it.
    const auto addEnd = [&](int32_t x, int32_t y) {
      // With an SMD on layer 1 and a wire on layer 16 and nothing joining them, the end gives two
      // places, on layers 1 and 16. A via through all layers there makes it one place, on layer 1.
      const std::unique_ptr<tLayerGraph> layers = BuildLayerGraph(x, y);
      for (const tLayerGraph* component : layers->GetConnectedComponents()) {
        const std::vector<uint8_t> keys = component->GetAllPositions();
        positions.push_back(tVertexPosition{x, y, *std::min_element(keys.begin(), keys.end())});
      }
    };
    addEnd(wire->x1, wire->y1);
    // An airwire of no length joins layers at a single point. Visiting that point twice would list
    // each group twice; visited once, two unjoined groups give two places, one for each side of
    // the airwire.
    if (wire->x1 != wire->x2 || wire->y1 != wire->y2)
      addEnd(wire->x2, wire->y2);
    return positions;
  }
  int first = 0, last = 0;
  if (!StandingLayers(key, first, last))
    return positions;
  int32_t x = 0, y = 0;
  key->GetCenter(x, y);
  // One place is enough, since the object's own steps lead from it to its other layers.
  positions.push_back(tVertexPosition{x, y, uint8_t(first)});
  return positions;
}

std::vector<tVertexPosition> cConnectivityGraph::GetObjectConnectionPoints(const oAny* object) const
{
  // Unlike GetGraphPositions, this gives every layer an object touches: 16 places for a
  // through-hole contact, both ends for a wire.
  std::vector<tVertexPosition> points;
  const oAny* key = EntryObject(object);
  if (!key)
    return points;
  if (const oWire* wire = key->ToWire()) {
    points.push_back(tVertexPosition{wire->x1, wire->y1, uint8_t(wire->layer)});
    points.push_back(tVertexPosition{wire->x2, wire->y2, uint8_t(wire->layer)});
    return points;
  }
  int first = 0, last = 0;
  if (!StandingLayers(key, first, last))
    return points;
  int32_t x = 0, y = 0;
  key->GetCenter(x, y);
  for (int layer = first; layer <= last; ++layer)
    points.push_back(tVertexPosition{x, y, uint8_t(layer)});
  return points;
}

template <typename tVisit>
bool cConnectivityGraph::VisitObjectsAt(int32_t x, int32_t y, int layer, bool skipWires, const tVisit& visit) const
{
  if (!IsSignalLayer(layer))
    return false;
  // Only wires that end at the point are met, not those passing over it, because they are found
  // through the edges of its vertex. Edges without a list are layer steps.
  if (!skipWires)
    if (const cGraphVertex* vertex = FindVertex(tVertexPosition{x, y, uint8_t(layer)}))
      for (const cEdge* edge : vertex->incident)
        if (edge->data)
          for (oAny* wire : *edge->data)
            if (visit(wire))
              return true;
  if (const tColumn* column = Column(x, y))
    for (const tStanding& standing : *column)
      if (standing.first <= layer && layer <= standing.last && visit(standing.object))
        return true;
  return false;
}

void cConnectivityGraph::CollectObjectsAt(int32_t x, int32_t y, int layer, std::vector<oAny*>& list,
                                          bool skipWires) const
{
  VisitObjectsAt(x, y, layer, skipWires, [&list](oAny* object) {
    list.push_back(object);
    // Answering false keeps the visit going to its end. Found objects are appended and the list is
    // not cleared.
    return false;
  });
}

bool cConnectivityGraph::HasObjectAtOtherThan(int32_t x, int32_t y, int layer, const oAny* object) const
{
  return VisitObjectsAt(x, y, layer, false, [object](const oAny* other) { return other != object; });
}

void cConnectivityGraph::CollectObjectsInLayerSpan(int32_t x, int32_t y, uint8_t span, std::vector<oAny*>& list,
                                                   bool skipWires) const
{
  // The span is read as in StandingLayers, so 0x20 covers layers 1 to 3. An object standing on
  // several of them is appended once for each.
  for (int layer = (span & 0x0F) + 1; layer <= (span >> 4) + 1; ++layer)
    CollectObjectsAt(x, y, layer, list, skipWires);
}

void cConnectivityGraph::GetObjectsConnectedTo(const oAny* object, std::vector<oAny*>& list, bool skipWires) const
{
  std::vector<oAny*> found;
  for (const tVertexPosition& point : GetObjectConnectionPoints(object))
    CollectObjectsAt(point.x, point.y, point.layer, found, skipWires);
  // A via through all layers on a pad is found 16 times, once for each layer, so repeats are
  // dropped. The object also finds itself at its own points and is taken out. What the list held
  // before is neither checked nor changed.
  std::unordered_set<oAny*> seen;
  std::vector<oAny*> distinct;
  for (oAny* item : found)
    AppendOnce(distinct, seen, item);
  const auto self = std::find(distinct.begin(), distinct.end(), EntryObject(object));
  if (self != distinct.end())
    distinct.erase(self);
  list.insert(list.end(), distinct.begin(), distinct.end());
}

std::vector<oAny*> cConnectivityGraph::GetObjectsBetweenPositions(const tVertexPosition& from,
                                                                  const tVertexPosition& to) const
{
  std::vector<oAny*> objects;
  std::unordered_set<oAny*> seen;
  for (const tPath& path : FindAllPaths(from, [&to](const tVertexPosition& key) { return key == to; })) {
    // A path that runs through a further contact on the target's layer is left out as a whole. The
    // two end places are exempt, since contacts normally stand there.
    bool passesContact = false;
    for (const tVertexPosition& key : path)
      if (key != from && key != to && key.layer == to.layer && ContactAt(key))
        passesContact = true;
    if (passesContact)
      continue;
    for (std::size_t i = 0; i < path.size(); ++i) {
      std::vector<oAny*> standing;
      CollectObjectsAt(path[i].x, path[i].y, path[i].layer, standing, true);
      for (oAny* object : standing)
        AppendOnce(objects, seen, object);
      tEdgeRecord edge;
      // The first place has no edge leading to it, and layer steps carry no wires.
      if (i > 0 && FindEdge(path[i - 1], path[i], edge) && edge.data)
        for (oWire* wire : *edge.data)
          AppendOnce(objects, seen, static_cast<oAny*>(wire));
    }
  }
  return objects;
}

std::vector<oAny*> cConnectivityGraph::GetObjectsBetweenContacts(const oAny* first, const oAny* second) const
{
  const auto position = [](const oAny* object, tVertexPosition& key) {
    object = EntryObject(object);
    if (!object || !object->ToContact())
      return false;
    object->GetCenter(key.x, key.y);
    // A through-hole contact stands on all 16 layers, so layer 1 can speak for it; an SMD exists
    // only on its own.
    key.layer = uint8_t(object->ToSmd() ? object->GetLayer() : 1);
    return true;
  };
  tVertexPosition from, to;
  if (!position(first, from) || !position(second, to))
    return {};
  return GetObjectsBetweenPositions(from, to);
}

std::vector<oAny*> cConnectivityGraph::ContactsReachedFrom(const tVertexPosition& start) const
{
  std::vector<oAny*> contacts;
  std::unordered_set<tVertexPosition, tVertexPositionHash> stops;
  // The subgraph itself is not used; the walk is made for its stop test, which notes contacts as
  // it meets them. Since the walk halts at a contact, those behind it are not found by that way.
  // The set guards against the test being asked twice for one place, but a pad reached on two
  // layers is still listed twice.
  ExtractSubgraph(start, [&](const tVertexPosition& key) {
    oAny* contact = ContactAt(key);
    if (contact && stops.insert(key).second)
      contacts.push_back(contact);
    return contact != nullptr;
  });
  return contacts;
}

void cConnectivityGraph::GetAirwireEndContacts(const oAny* airwire, std::vector<oAny*>& firstEnd,
                                               std::vector<oAny*>& secondEnd) const
{
  const oWire* AirWire = airwire ? airwire->ToWire() : nullptr;
  if (!AirWire)
    return;
  KELVO_ASSERT(AirWire->IsAirWire());
  const std::vector<tVertexPosition> positions = GetGraphPositions(AirWire, true);
  // Exactly one place per side is needed to tell the ends apart. Where one end has two unjoined
  // groups of layers, there are three places and both lists are left as they were.
  if (positions.size() != 2)
    return;
  for (oAny* contact : ContactsReachedFrom(positions[0]))
    firstEnd.push_back(contact);
  for (oAny* contact : ContactsReachedFrom(positions[1]))
    secondEnd.push_back(contact);
}

void cConnectivityGraph::GetContactsAtWireEnds(const oAny* wire, std::vector<oAny*>& list, bool bothEnds) const
{
  list.clear();
  // One set serves all places, so a contact reached from both ends, or on several layers, is
  // listed once.
  std::unordered_set<oAny*> seen;
  for (const tVertexPosition& position : GetGraphPositions(wire, bothEnds))
    for (oAny* contact : ContactsReachedFrom(position))
      AppendOnce(list, seen, contact);
}

void cConnectivityGraph::CollectTrackObjects(const oAny* wire, std::vector<oAny*>& list, bool stopAtVias) const
{
  const std::vector<tVertexPosition> positions = GetGraphPositions(wire, true);
  // The walk cuts the wire's own edge, so it works on a copy.
  cConnectivityGraphBase copy(*this);
  std::vector<oAny*> collected;
  // The wire's own edge is read before it is cut, because the later walks can no longer meet it;
  // this also brings in wires parallel to it. Cutting it makes each walk lead away from the wire
  // instead of back across it.
  for (const tVertexPosition& a : positions)
    for (const tVertexPosition& b : positions) {
      tEdgeRecord edge;
      if (a == b || !copy.FindEdge(a, b, edge))
        continue;
      if (edge.data)
        collected.insert(collected.end(), edge.data->begin(), edge.data->end());
      copy.RemoveEdge(a, b);
    }
  // With stopAtVias, any via or contact ends the walk; otherwise it passes through vias and ends
  // at contacts only. The test reads this graph's columns, which the base copy does not have.
  const auto stop = [&](const tVertexPosition& key) { return stopAtVias ? HasStandingAt(key) : ContactAt(key) != nullptr; };
  for (const tVertexPosition& position : positions) {
    const std::unique_ptr<cConnectivityGraphBase> track = copy.ExtractSubgraph(position, stop);
    for (const tVertexPosition& key : track->GetAllPositions()) {
      std::vector<oAny*> standing;
      CollectObjectsAt(key.x, key.y, key.layer, standing, true);
      // With stopAtVias, only through-hole contacts are added, so the vias and SMDs that ended the
      // walk stay out. Otherwise every standing object is taken.
      for (oAny* object : standing)
        if (!stopAtVias || IsPad(object))
          collected.push_back(object);
    }
    for (const tEdgeRecord& edge : track->GetAllEdges())
      if (edge.data)
        collected.insert(collected.end(), edge.data->begin(), edge.data->end());
  }
  // Starting from the list's present contents lets repeated calls on one list gather several
  // tracks without repeats.
  std::unordered_set<oAny*> seen(list.begin(), list.end());
  for (oAny* object : collected)
    AppendOnce(list, seen, object);
}

// ---- The layers at one point ----

std::unique_ptr<cConnectivityGraph::tLayerGraph> cConnectivityGraph::BuildLayerGraph(int32_t x, int32_t y) const
{
  auto layers = std::make_unique<tLayerGraph>();
  std::vector<oAny*> objects;
  for (int layer = 1; layer <= 16; ++layer)
    CollectObjectsAt(x, y, layer, objects);
  // The components of the result are the groups of layers joined at this very point. An SMD on
  // layer 1, a via of 2 to 4 and a wire on 16 give three: {1}, {2, 3, 4} and {16}.
  for (const oAny* object : objects) {
    if (const oWire* wire = object->ToWire()) {
      if (!wire->IsAirWire() && IsSignalLayer(wire->layer))
        layers->AddVertex(uint8_t(wire->layer), 0);
      continue;
    }
    int first = 0, last = 0;
    if (!StandingLayers(object, first, last))
      continue;
    if (object->ToSmd()) {
      layers->AddVertex(uint8_t(first), 0);
      continue;
    }
    // Chains the layers of the run, each joined to the one before.
    for (int layer = first + 1; layer <= last; ++layer) {
      layers->AddVertex(uint8_t(layer - 1), 0);
      layers->AddVertex(uint8_t(layer), 0);
      layers->AddEdge(uint8_t(layer - 1), uint8_t(layer), 0, nullptr);
    }
  }
  return layers;
}

bool cConnectivityGraph::NeedsLayerAirwire(const oAny* airwire) const
{
  const oWire* wire = airwire ? airwire->ToWire() : nullptr;
  if (!wire)
    return false;
  // Examines the first end only. SMDs on layers 1 and 16 at that point make two components and so
  // true; a pad added there joins them and makes it false. A connection that runs elsewhere on the
  // board does not count.
  return BuildLayerGraph(wire->x1, wire->y1)->GetConnectedComponents().size() > 1;
}

// ---- Weights and routes ----

int cConnectivityGraph::GetVertexCost(const tVertexPosition& key) const
{
  const cGraphVertex* vertex = FindVertex(key);
  // -1 means no such vertex, which keeps it apart from the valid cost 0.
  return vertex ? int(vertex->weight) : -1;
}

void cConnectivityGraph::SetVertexCost(const tVertexPosition& key, int cost)
{
  // A cost for a place outside the graph is ignored, so that no vertex without an object comes
  // into being.
  if (HasVertex(key))
    AddVertex(key, uint32_t(cost));
}

int cConnectivityGraph::GetEdgeWeight(const tVertexPosition& a, const tVertexPosition& b) const
{
  tEdgeRecord edge;
  // 0 is a real answer, the weight of a layer step; -1 means there is no edge.
  return FindEdge(a, b, edge) ? int(edge.weight) : -1;
}

// A best-first search ordered by distance so far plus estimate. A vertex is closed when first
// taken from the queue and never opened again, so the route is sure to be the cheapest only if the
// estimate never falls along an edge by more than that step costs and is 0 at a goal.
template <class tDistance>
std::vector<tVertexPosition> FindCheapestRoute(const cConnectivityGraphBase& graph, const tVertexPosition& start,
                                               const cConnectivityGraph::cGoalTest& goal,
                                               const cConnectivityGraph::cEstimate& estimate)
{
  using tVertex = cConnectivityGraphBase::cGraphVertex;
  std::vector<tVertexPosition> path;
  if (!graph.HasVertex(start))
    return path;
  struct tState {
    tDistance distance = std::numeric_limits<tDistance>::max();
    bool closed = false;
    bool hasPrevious = false;
    tVertexPosition previous;
  };
  std::unordered_map<tVertexPosition, tState, tVertexPositionHash> states;
  using tEntry = std::pair<uint64_t, tVertexPosition>;
  const auto later = [](const tEntry& a, const tEntry& b) { return a.first > b.first; };
  std::priority_queue<tEntry, std::vector<tEntry>, decltype(later)> queue(later);
  states[start].distance = 0;
  queue.push({0, start});
  while (!queue.empty()) {
    const tVertexPosition q = queue.top().second;
    queue.pop();
    tState& current = states[q];
    // A vertex is queued again each time a shorter way to it is found, and the older entries stay
    // behind; they are skipped here.
    if (current.closed)
      continue;
    current.closed = true;
    if (goal(q)) {
      // Follows the links back from the goal. The start never gets one, being closed before its
      // neighbours are looked at, so it ends the loop. A start that is itself a goal gives a path
      // of one place.
      for (tVertexPosition at = q;;) {
        path.push_back(at);
        const tState& state = states[at];
        if (!state.hasPrevious)
          break;
        at = state.previous;
      }
      std::reverse(path.begin(), path.end());
      return path;
    }
    const tDistance reached = current.distance;
    const tVertex* vertex = graph.FindVertex(q);
    for (const cConnectivityGraphBase::cEdge* edge : vertex->incident) {
      const tVertex* other = edge->from == vertex ? edge->to : edge->from;
      const tVertexPosition m = other->key;
      // This may insert and rehash, but references to elements of an unordered_map stay valid, so
      // current is not disturbed.
      tState& next = states[m];
      if (next.closed)
        continue;
      // A step costs its edge plus the vertex it enters: 10 for the edge and 3 for the vertex add
      // 13. The start's own cost is never counted.
      const tDistance tentative = tDistance(other->weight) + tDistance(edge->weight) + reached;
      if (tentative < next.distance) {
        next.distance = tentative;
        next.previous = q;
        next.hasPrevious = true;
        // Summed in 64 bits, so that adding the estimate to a 32-bit distance cannot wrap and
        // upset the order.
        queue.push({uint64_t(tentative) + estimate(m), m});
      }
    }
  }
  // An empty path means that no goal could be reached; an unknown start gives the same.
  return path;
}

// The template's body is only in this source file, so other files can link just the widths
// instantiated here.
template std::vector<tVertexPosition> FindCheapestRoute<uint32_t>(const cConnectivityGraphBase&,
                                                                  const tVertexPosition&,
                                                                  const cConnectivityGraph::cGoalTest&,
                                                                  const cConnectivityGraph::cEstimate&);
template std::vector<tVertexPosition> FindCheapestRoute<uint64_t>(const cConnectivityGraphBase&,
                                                                  const tVertexPosition&,
                                                                  const cConnectivityGraph::cGoalTest&,
                                                                  const cConnectivityGraph::cEstimate&);

std::vector<tVertexPosition> cConnectivityGraph::FindPath(const tVertexPosition& start, const cGoalTest& goal,
                                                          const cEstimate& estimate) const
{
  return FindCheapestRoute<uint32_t>(*this, start, goal, estimate);
}

std::vector<tVertexPosition> cConnectivityGraph::FindShortestPath(const tVertexPosition& start,
                                                                  const cGoalTest& goal) const
{
  // With an estimate of 0 the search becomes Dijkstra's. Shortest means the least sum of weights,
  // not the fewest steps.
  return FindPath(start, goal, [](const tVertexPosition&) { return uint32_t(0); });
}
