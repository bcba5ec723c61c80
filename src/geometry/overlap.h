// Connectivity by coincident points: the point table of connection points, the
// connected groups (chains) of a net segment, and the merging of wires that meet end
// to end. Two objects connect when a connection point of one lies exactly on one of
// the other on a common layer.
#pragma once

#include "geometry/primitiv.h"
#include "model/layerset.h"

#include <algorithm>

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

class oAny;
struct cContour;
class cPointTable;

// Edge of a grid cell of the point table: 100 mil.
constexpr int32_t kPointCellSize = 812800;
constexpr int kPointBucketCount = 101;
// The span byte of an entry that covers only its own layer.
constexpr uint8_t kNoLayerSpan = 1;
constexpr int kNetLayer = 91;
constexpr int kBusLayer = 92;

// How the connectivity lists see design objects. The object model answers these for
// its own classes, so that the lists never look inside an object.
class cConnectionModel {
public:
  enum eKind { ckOther, ckWire, ckPinRef, ckPortRef, ckJunction, ckVia, ckContactRef, ckPad, ckSmd, ckContact, ckPolygon };

  virtual ~cConnectionModel() = default;
  virtual eKind GetKind(const oAny* object) const = 0;
  virtual int GetLayer(const oAny* object) const = 0;
  virtual void GetWireEnds(const oAny* wire, int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2) const = 0;
  // A net segment enters its connection points: wires at both ends on their layer,
  // junctions at their position, pin references on the net layer, port references on
  // the bus layer (in a bus) or the net layer; value 0, no span.
  virtual void FillSegmentPoints(oAny* segment, cPointTable& table) = 0;
  // Takes a contact reference out of its signal (a group holding nothing else).
  virtual void RemoveFromOwner(oAny* object) = 0;
  // Deletes a temporary copy that a group item owns.
  virtual void DeleteCopy(oAny* copy) = 0;
};

// Division truncates toward zero, so the cells next to an axis are wider. Inline: the
// walks of long segments ask it for every point.
inline int PointBucket(int32_t x, int32_t y)
{
  const int64_t cells = int64_t(x / kPointCellSize) + int64_t(y / kPointCellSize);
  return int((cells < 0 ? -cells : cells) % 100);
}

struct cPointEntry {
  int32_t x;
  int32_t y;
  int16_t value;
  uint8_t layer;
  uint8_t span;
  bool taken;
  oAny* object;
  cPointEntry* next;
  // Its place in the order entries were added: a bucket holds them newest first.
  uint32_t order;
  // The entry added before it at the same point, and the next one of its object.
  cPointEntry* nextAtPoint;
  cPointEntry* nextOfObject;

  // The span case (high nibble >= low nibble) covers a range of layers, otherwise
  // the entry is on its own layer only.
  bool Meets(const cLayerSet& layers) const;
};

class cPointTable {
public:
  // Given two wires meeting at a point, answers the one that survives their merge (the
  // other is removed by the caller) or null when they cannot be merged.
  using cMergeCallback = std::function<oAny*(oAny* first, oAny* second)>;

  cPointTable() { Clear(); }
  ~cPointTable() { Free(); }
  cPointTable(const cPointTable&) = delete;
  cPointTable& operator=(const cPointTable&) = delete;

  // Forgets the entries without deleting them (they must have been freed).
  void Clear();
  void Free();
  void Add(int32_t x, int32_t y, int layer, oAny* object, int value = 0, uint8_t span = kNoLayerSpan);
  void MarkUsedAt(int32_t x, int32_t y, const cLayerSet& layers);
  oAny* TakeAt(int32_t x, int32_t y, const cLayerSet& layers, int* layer = nullptr, int* value = nullptr);
  oAny* TakeFirst(int* layer, int32_t* x, int32_t* y, int* value = nullptr);
  void MarkObjectUsedAt(int32_t x, int32_t y, const oAny* object);
  void ReplaceObject(oAny* newObject, const oAny* oldObject);
  void MergeWires(const cConnectionModel& model, const cMergeCallback& merge);
  bool HasUntaken() const;

  // At the exempt point a third wire does not keep two collinear wires apart; it
  // counts only while the exemption switch is off.
  void SetExemptPoint(int32_t x, int32_t y);
  void ClearExemptPoint() { hasExemptPoint = false; }
  void SetExemptionSwitch(bool on) { exemptionSwitch = on; }

  const cPointEntry* Bucket(int index) const { return heads[index]; }

private:
  cPointEntry* FindMergePartner(const cConnectionModel& model, cPointEntry* s, cPointEntry* start) const;
  bool HasThirdEntry(const cPointEntry* s, const cPointEntry* candidate) const;
  // The newest entry at the point (the others follow through nextAtPoint); null when
  // there is none.
  cPointEntry* FirstAt(int32_t x, int32_t y) const;
  void IndexPoint(cPointEntry* entry);
  void GrowPointIndex();
  void IndexObjects();
  void SetObject(cPointEntry* entry, oAny* object);

  cPointEntry* heads[kPointBucketCount];
  // The entries live in blocks of the table's own, freed all at once.
  std::vector<std::unique_ptr<cPointEntry[]>> blocks;
  size_t usedInLastBlock = 0;
  // The buckets answer the walks in their order; these answer the questions about one
  // point and one object, which would otherwise search a bucket or the whole table
  // and make the walks of a long segment grow with its square. The points are found
  // by open addressing; the objects only once an object is replaced.
  std::vector<uint64_t> pointKeys;
  std::vector<cPointEntry*> pointHeads;
  size_t pointCount = 0;
  std::unordered_map<const oAny*, cPointEntry*> ofObject;
  bool objectsIndexed = false;
  uint32_t added = 0;
  // Every entry of the buckets before this one, and before this entry in it, is
  // taken: TakeFirst goes on from here. Entries are added at the heads of the
  // buckets, so an Add starts it at the front again.
  int firstBucket = 0;
  cPointEntry* firstEntry = nullptr;
  bool hasExemptPoint = false;
  bool exemptionSwitch = false;
  int32_t exemptX = 0;
  int32_t exemptY = 0;
};

// One object of a connected group; lists are newest first.
struct cOverlapItem {
  bool ownsCopy = false;
  oAny* signal = nullptr;
  bool first = false;
  int16_t value = 0;
  bool atEnd = false;
  oAny* object = nullptr;
  // The polygon piece the item stands for, else null.
  const cContour* contour = nullptr;
  cOverlapItem* next = nullptr;
};

struct cOverlapGroup {
  int32_t weight = 0;
  cOverlapItem* items = nullptr;
  cOverlapGroup* next = nullptr;

  // 2 per pad, and per wire its longer axis extent in units of 50 mil.
  void ComputeWeight(const cConnectionModel& model);
};

// The chains of one net segment.
class cOverlapList {
public:
  // layer: the net layer for a net's segment, the bus layer for a bus's.
  cOverlapList(oAny* segment, int layer, cConnectionModel& model);
  cOverlapList(const cOverlapList&) = delete;
  cOverlapList& operator=(const cOverlapList&) = delete;

  // The connected groups, in the reverse order of discovery, each with its items in
  // the reverse order of visit; the caller frees them with FreeOverlapGroups.
  cOverlapGroup* BuildChains();
  cPointTable& GetTable() { return table; }

private:
  void Follow(oAny* object, int32_t x, int32_t y, int value);
  void PushItem(oAny* object, int value);

  cConnectionModel& model;
  cPointTable table;
  cOverlapGroup* groups = nullptr;
  int32_t currentX = 0;
  int32_t currentY = 0;
  int currentLayer;
  bool first = false;
  cOverlapItem* chain = nullptr;
  bool filled = false;
};

// A wire reached at (x, y), one of its ends: its entries at the other end are marked
// taken, so that the walk leaves it there only once. True when (x, y) is its second
// end.
bool MarkWireReachedAt(cPointTable& table, const cConnectionModel& model, oAny* wire, int32_t x, int32_t y);

// The distinct points of a list, numbered 0, 1, ... in the order they are first met:
// one hashing pass over the list, after which every question about a point is an index
// into arrays. Sized for the expected number of points, it grows when there are more.
class cPointNumbering {
public:
  explicit cPointNumbering(size_t expected);
  // The number of the point; the next free one when it was not met before. Inline: a
  // walk of a long segment asks it for every end.
  uint32_t Number(int32_t x, int32_t y) { return NumberKey(Key(x, y)); }
  // A point as one number: its x in the upper half, its y in the lower.
  static uint64_t Key(int32_t x, int32_t y) { return (uint64_t(uint32_t(x)) << 32) | uint32_t(y); }
  // Number for a point given by its key.
  uint32_t NumberKey(uint64_t key)
  {
    if (lastNumber != UINT32_MAX && key == lastKey)
      return lastNumber;
    if (2 * (pointKeys.size() + 1) > cells.size())
      Grow();
    const size_t mask = cells.size() - 1;
    size_t slot = Slot(key, mask);
    while (cells[slot] != UINT32_MAX && pointKeys[cells[slot]] != key)
      slot = (slot + 1) & mask;
    if (cells[slot] == UINT32_MAX) {
      cells[slot] = uint32_t(pointKeys.size());
      pointKeys.push_back(key);
    }
    lastKey = key;
    lastNumber = cells[slot];
    return lastNumber;
  }
  size_t Count() const { return pointKeys.size(); }
  // Fetches the cell where a point's probe starts into the cache, for a caller that
  // knows its points some steps ahead: the probes of a long segment's new points
  // otherwise each wait for memory. Changes nothing.
  void Prefetch(uint64_t key) const { __builtin_prefetch(cells.data() + Slot(key, cells.size() - 1)); }

private:
  // The point table's hash of a key.
  static size_t Slot(uint64_t key, size_t mask)
  {
    key ^= key >> 33;
    key *= 0xff51afd7ed558ccdull;
    key ^= key >> 33;
    return size_t(key) & mask;
  }
  void Grow();
  // Open addressing over the numbers alone, each point's key kept once by its number:
  // the cells of a segment of tens of thousands of points stay small enough for the
  // cache and cheap to clear.
  std::vector<uint32_t> cells;
  std::vector<uint64_t> pointKeys;
  // The point asked for last: wires drawn one after the other start where the last
  // one ended, and the answer then needs no probe.
  uint64_t lastKey = 0;
  uint32_t lastNumber = UINT32_MAX;
};

// A wire as the optimiser sees it: its ends and its layer as a point table keeps it.
struct tOptimizedWire {
  int32_t x1, y1, x2, y2;
  uint8_t layer;
};

// Which wires have an end where cPointTable::MergeWires might join two wires: a point
// where ends of two different wires of one layer meet with both wires running along one
// line. A merge keeps every other wire at such a point on its line, so merging in a
// table of these wires alone joins the same wires in the same order as in a table of
// all of them.
std::vector<bool> FindWiresJoinableAtTheirEnds(const std::vector<tOptimizedWire>& wires);
// The same for ends whose points a caller numbered already: pointOf[2i] and
// pointOf[2i + 1] are the numbers of wire i's ends, each below pointCount, equal numbers
// for equal points.
std::vector<bool> FindWiresJoinableAtNumberedEnds(const std::vector<tOptimizedWire>& wires,
                                                  const std::vector<uint32_t>& pointOf, size_t pointCount);
// The same for wires a caller keeps in its own records: pointOf(e) is the number of end e
// (2i and 2i + 1 for wire i), endAt(e) its point and layerOf(i) wire i's layer.
template <class PointOf, class EndAt, class LayerOf>
std::vector<bool> FindWiresJoinableAtNumberedEnds(size_t wireCount, size_t pointCount, PointOf pointOf, EndAt endAt,
                                                  LayerOf layerOf)
{
  std::vector<bool> joinable(wireCount, false);
  if (wireCount < 2)
    return joinable;
  // Whether two ends at one point belong to different wires of one layer that run on
  // in one line: the directions from the point towards each wire's midpoint, doubled,
  // as FindMergePartner weighs them. The point is one end of each wire, so the doubled
  // direction is the one from the wire's other end to the point.
  const auto inLine = [&](uint32_t a, uint32_t b) {
    const uint32_t wa = a / 2, wb = b / 2;
    if (wa == wb || layerOf(wa) != layerOf(wb))
      return false;
    const tPoint p = endAt(a), otherA = endAt(a ^ 1), otherB = endAt(b ^ 1);
    const int64_t fA = int64_t(p.x) - otherA.x, oA = int64_t(p.y) - otherA.y;
    const int64_t gB = int64_t(p.x) - otherB.x, tB = int64_t(p.y) - otherB.y;
    return oA * gB == fA * tB;
  };
  // Most points hold one or two ends: those are settled by the two kept for each point,
  // and only the ends of the points holding more are grouped.
  const uint32_t ends = uint32_t(2 * wireCount);
  std::vector<uint32_t> firstEnd(pointCount), secondEnd(pointCount);
  std::vector<uint8_t> count(pointCount, 0);
  bool crowded = false;
  for (uint32_t e = 0; e < ends; ++e) {
    const uint32_t point = pointOf(e);
    uint8_t& atPoint = count[point];
    if (atPoint == 0)
      firstEnd[point] = e;
    else if (atPoint == 1)
      secondEnd[point] = e;
    else
      crowded = true;
    if (atPoint < 3)
      ++atPoint;
  }
  for (size_t p = 0; p < pointCount; ++p)
    if (count[p] == 2 && inLine(firstEnd[p], secondEnd[p]))
      joinable[firstEnd[p] / 2] = joinable[secondEnd[p] / 2] = true;
  if (!crowded)
    return joinable;
  std::vector<std::pair<uint32_t, uint32_t>> atCrowded;
  for (uint32_t e = 0; e < ends; ++e)
    if (count[pointOf(e)] == 3)
      atCrowded.emplace_back(pointOf(e), e);
  std::sort(atCrowded.begin(), atCrowded.end());
  for (size_t begin = 0, end = 0; begin < atCrowded.size(); begin = end) {
    for (end = begin; end < atCrowded.size() && atCrowded[end].first == atCrowded[begin].first;)
      ++end;
    bool found = false;
    for (size_t a = begin; a < end && !found; ++a)
      for (size_t b = a + 1; b < end && !found; ++b)
        found = inLine(atCrowded[a].second, atCrowded[b].second);
    if (found)
      for (size_t a = begin; a < end; ++a)
        joinable[atCrowded[a].second / 2] = true;
  }
  return joinable;
}

cOverlapGroup* PrependGroup(cOverlapGroup*& list, cOverlapItem* items);
void AppendItems(cOverlapGroup* group, cOverlapItem* items);
// With all false only groups holding something besides polygon pieces count.
int CountGroups(const cOverlapGroup* list, bool all);
void ComputeGroupWeights(cOverlapGroup* list, const cConnectionModel& model);
// Swaps the first of the heaviest groups to the front; returns the group that now
// holds the former first group's contents.
cOverlapGroup* MoveHeaviestFirst(cOverlapGroup* list);
void DropLonePinRefs(cOverlapGroup* list, cConnectionModel& model);
void DropLoneContacts(cOverlapGroup* list, cConnectionModel& model);
void FreeOverlapItems(cOverlapItem* items, cConnectionModel& model);
void FreeOverlapGroups(cOverlapGroup* list, cConnectionModel& model);
