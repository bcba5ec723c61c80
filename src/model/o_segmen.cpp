#include "model/o_segmen.h"

#include "checks/o_projec.h"
#include "geometry/geomutils.h"
#include "geometry/overlap.h"
#include "kelvoassert.h"
#include "model/loccache.h"
#include "model/o_junction.h"
#include "model/o_label.h"
#include "model/o_pin.h"
#include "model/o_pinref.h"
#include "model/o_probe.h"
#include "model/o_wire.h"
#include "model/o_net.h"
#include "model/o_sheet.h"
#include "model/parsexml.h"
#include "kelvorc.h"

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <vector>

namespace SegmentDetail {

// A segment made of a pin reference and labels gets a pick circle of 39 mil.
constexpr int32_t kLonePinRadius = 316992;

tPoint CenterOf(const oAny* object)
{
  tPoint point;
  object->GetCenter(point.x, point.y);
  return point;
}

bool IsReference(const oAny* object)
{
  return object->ToPinRef() || object->ToPortRef();
}

template <class Test>
oAny* FindChild(const oSegment* segment, Test test)
{
  for (cObjectListIterator it(const_cast<cObjectList&>(segment->GetChildren())); oAny* child = it.Current();
       it.Next())
    if (test(child))
      return child;
  return nullptr;
}

} // namespace SegmentDetail

using SegmentDetail::CenterOf;
using SegmentDetail::FindChild;

oPinRef* oSegment::FindPinRef(const oInstance* instance, const oAny* pin) const
{
  oAny* found = FindChild(this, [&](const oAny* child) {
    const oPinRef* reference = child->ToPinRef();
    return reference && reference->GetInstance() == instance && reference->GetPin() == pin;
  });
  return found ? found->ToPinRef() : nullptr;
}

oPortRef* oSegment::FindPortRef(const oModInst* modInst, const oPort* port) const
{
  oAny* found = FindChild(this, [&](const oAny* child) {
    const oPortRef* reference = child->ToPortRef();
    return reference && reference->GetModInst() == modInst && reference->GetPort() == port;
  });
  return found ? found->ToPortRef() : nullptr;
}

oPinRef* oSegment::FindPinRefAt(int32_t x, int32_t y) const
{
  oAny* found = FindChild(this, [&](const oAny* child) { return child->ToPinRef() && CenterOf(child) == tPoint(x, y); });
  return found ? found->ToPinRef() : nullptr;
}

oPortRef* oSegment::FindPortRefAt(int32_t x, int32_t y) const
{
  oAny* found = FindChild(this, [&](const oAny* child) { return child->ToPortRef() && CenterOf(child) == tPoint(x, y); });
  return found ? found->ToPortRef() : nullptr;
}

int oSegment::CountPinRefsAt(int32_t x, int32_t y) const
{
  int count = 0;
  FindChild(this, [&](const oAny* child) {
    count += child->ToPinRef() && CenterOf(child) == tPoint(x, y);
    return false;
  });
  return count;
}

oAny* oSegment::FindObjectAt(int32_t x, int32_t y) const
{
  return FindChild(this, [&](const oAny* child) {
    if (const oWire* wire = child->ToWire())
      return IsPointOnSegment(x, y, wire->x1, wire->y1, wire->x2, wire->y2);
    if (const oJunction* junction = child->ToJunction())
      return junction->x == x && junction->y == y;
    return false;
  });
}

bool AnySegment(const oBounded* owner, bool (oSegment::*test)() const)
{
  for (cObjectListIterator it(const_cast<cObjectList&>(owner->GetChildren())); oAny* child = it.Current(); it.Next())
    if (const oSegment* segment = child->ToSegment(); segment && (segment->*test)())
      return true;
  return false;
}

bool oSegment::HasSupplyPin() const
{
  return FindChild(this, [](const oAny* child) {
           const oPinRef* reference = child->ToPinRef();
           const oPin* pin = reference && reference->GetPin() ? reference->GetPin()->ToPin() : nullptr;
           return pin && pin->GetDirection() == pdSup;
         }) != nullptr;
}

oLabel* oSegment::FindFirstLabel() const
{
  oAny* found = FindChild(this, [](const oAny* child) { return child->ToLabel() != nullptr; });
  return found ? found->ToLabel() : nullptr;
}

oLabel* oSegment::FindSimulationLabel() const
{
  oAny* found = FindChild(this, [](const oAny* child) {
    const oLabel* label = child->ToLabel();
    return label && label->IsSimulationLabel();
  });
  return found ? found->ToLabel() : nullptr;
}

oAny* oSegment::FindProbe() const
{
  return FindChild(this, [](const oAny* child) { return child->ToProbe() != nullptr; });
}

void oSegment::CollectProbes(std::vector<oAny*>& probes) const
{
  FindChild(this, [&](oAny* child) {
    if (child->ToProbe())
      probes.push_back(child);
    return false;
  });
}

tPoint oSegment::GetNearestWirePoint(tPoint point) const
{
  tPoint result = point;
  double best = 1e99;
  FindChild(this, [&](const oAny* child) {
    tPoint candidate;
    if (const oWire* wire = child->ToWire()) {
      if (wire->IsArc()) {
        const tPoint first(wire->x1, wire->y1), second(wire->x2, wire->y2);
        candidate = wire->IsNearerToSecondEnd(point) ? second : first;
      } else {
        candidate = wire->GetNearestPoint(point, false, 0);
      }
    } else if (child->ToPinRef() || child->ToJunction()) {
      candidate = CenterOf(child);
    } else {
      return false;
    }
    const double dx = double(candidate.x) - point.x, dy = double(candidate.y) - point.y;
    if (dx * dx + dy * dy < best) {
      best = dx * dx + dy * dy;
      result = candidate;
    }
    return false;
  });
  return result;
}

void oSegment::RemoveSimulationLabels()
{
  // A removal that leaves the segment empty takes the segment out of its owner too;
  // the segment itself lives on with the removal, so the search goes on over it.
  while (oLabel* label = FindSimulationLabel())
    RemoveChild(label, false);
}

void oSegment::AddConnectionPoints(cPointTable& table) const
{
  const int referenceLayer = GetBus() ? kBusLayer : kNetLayer;
  FindChild(this, [&](oAny* child) {
    if (const oWire* wire = child->ToWire()) {
      table.Add(wire->x1, wire->y1, wire->layer, child);
      table.Add(wire->x2, wire->y2, wire->layer, child);
    } else if (const oJunction* junction = child->ToJunction()) {
      table.Add(junction->x, junction->y, junction->layer, child);
    } else if (child->ToPinRef()) {
      const tPoint p = CenterOf(child);
      table.Add(p.x, p.y, kNetLayer, child);
    } else if (child->ToPortRef()) {
      const tPoint p = CenterOf(child);
      table.Add(p.x, p.y, referenceLayer, child);
    }
    return false;
  });
}

tSegmentPoints oSegment::CollectConnectionPoints(const std::vector<tPoint>* ends) const
{
  const int referenceLayer = GetBus() ? kBusLayer : kNetLayer;
  tSegmentPoints found;
  const size_t children = size_t(GetChildren().Count());
  // The records are written in place into arrays of their largest size, cut to what
  // the walk found at the end: a record built aside and appended costs a long segment
  // about as much again as the walk itself.
  found.objects.resize(children);
  found.entries.resize(2 * children);
  found.wireEntries.resize(children);
  found.points.reserve(2 * children);
  tSegmentPoints::tObject* const objects = found.objects.data();
  tSegmentPoints::tEntry* const entries = found.entries.data();
  uint32_t* wireEntries = found.wireEntries.data();
  // The walk keeps each entry's point as its key; the points are numbered after it,
  // when the keys of the entries to come are known and their cells can be fetched
  // ahead: numbered during the walk, nearly every new point waited for its cell.
  const std::unique_ptr<uint64_t[]> keys(new uint64_t[2 * children + 1]);
  uint32_t objectCount = 0;
  uint32_t entryCount = 0;
  const auto enter = [&](oAny* child, bool wire) {
    tSegmentPoints::tObject& object = objects[objectCount++];
    object.object = child;
    object.entry = entryCount;
    object.wire = wire;
  };
  const auto add = [&](int32_t x, int32_t y, int layer) {
    keys[entryCount] = cPointNumbering::Key(x, y);
    tSegmentPoints::tEntry& entry = entries[entryCount++];
    entry.object = objectCount - 1;
    entry.layer = uint8_t(layer);
    entry.taken = false;
  };
  // Nothing changes in the walk: the list needs no pin.
  GetChildren().VisitUnpinned([&](oAny* child) {
    if (oWire* wire = child->ToWire()) {
      *wireEntries++ = entryCount;
      enter(child, true);
      add(wire->x1, wire->y1, wire->layer);
      add(wire->x2, wire->y2, wire->layer);
      found.wireLayers.set(uint8_t(wire->layer));
      // A wire is locked by its own switch unless it is the edge of a polygon, which a
      // segment's wires never are, and only a wire on no layer or with both ends at one
      // point can be empty: most wires of a long segment are settled without asking.
      if (wire->locked)
        found.lockedWire = true;
      if ((wire->layer == 0 || (wire->x1 == wire->x2 && wire->y1 == wire->y2)) && !wire->ToSpline() && wire->Empty())
        found.emptyWire = true;
    } else if (const oJunction* junction = child->ToJunction()) {
      enter(child, false);
      add(junction->x, junction->y, junction->layer);
    } else if (child->ToPinRef() || child->ToPortRef()) {
      enter(child, false);
      const tPoint p = CenterOf(child);
      add(p.x, p.y, child->ToPinRef() ? kNetLayer : referenceLayer);
    } else if (child->ToLabel()) {
      found.labels = true;
    }
  });
  // The points numbered as first met, entry by entry in the walk's order. The entries
  // at a few ends named are noted on the way, so that the loose ends of a delete need
  // no pass of their own over the segment.
  constexpr size_t kFewEnds = 8;
  uint64_t endKeys[kFewEnds];
  size_t endCount = 0;
  if (ends && ends->size() <= kFewEnds) {
    found.endsFound = true;
    for (const tPoint end : *ends)
      endKeys[endCount++] = cPointNumbering::Key(end.x, end.y);
  }
  cPointNumbering numbering(2 * children);
  std::vector<tPoint>& points = found.points;
  constexpr uint32_t kAhead = 16;
  for (uint32_t e = 0; e < entryCount; ++e) {
    if (e + kAhead < entryCount)
      numbering.Prefetch(keys[e + kAhead]);
    const uint64_t key = keys[e];
    const uint32_t point = numbering.NumberKey(key);
    if (point == points.size())
      points.emplace_back(int32_t(uint32_t(key >> 32)), int32_t(uint32_t(key)));
    entries[e].point = point;
    for (size_t k = 0; k < endCount; ++k)
      if (endKeys[k] == key) {
        found.entriesAtEnds.push_back(e);
        break;
      }
  }
  found.objects.resize(objectCount);
  found.entries.resize(entryCount);
  found.wireEntries.resize(size_t(wireEntries - found.wireEntries.data()));
  return found;
}

std::vector<std::vector<oAny*>> oSegment::FindConnectedPieces() const
{
  return FindConnectedPieces(CollectConnectionPoints());
}

namespace SegmentDetail {

// A piece's walk: the points of an object it entered and which of them it offers next.
struct tWalkFrame {
  uint32_t points[2];
  int count;
  int index;
  uint8_t layer;
};

// Walks the piece an entry (taken already) starts, appending each object it meets:
// takeAt(point, layer) takes the next entry offered there and gives it, or a negative
// number when none is left. A wire reached at one end is left at the other only once.
template <class TakeAt>
void WalkPieceFrom(tSegmentPoints& found, const tSegmentPoints::tEntry& start, TakeAt takeAt,
                   std::vector<oAny*>& walked, std::vector<tWalkFrame>& stack)
{
  tSegmentPoints::tArray<tSegmentPoints::tEntry>& entries = found.entries;
  const auto enter = [&](uint32_t objectIndex, uint32_t point) {
    const tSegmentPoints::tObject& object = found.objects[objectIndex];
    walked.push_back(object.object);
    // The frames are written in place: a long run of wires pushes one for each wire.
    tWalkFrame& frame = stack.emplace_back();
    frame.index = 0;
    if (!object.wire) {
      frame.points[0] = frame.points[1] = point;
      frame.count = 1;
      frame.layer = start.layer;
      return;
    }
    tSegmentPoints::tEntry& one = entries[object.entry];
    tSegmentPoints::tEntry& other = entries[object.entry + 1];
    if (one.point == other.point)
      one.taken = other.taken = true;
    else if (point == one.point)
      other.taken = true;
    else if (point == other.point)
      one.taken = true;
    frame.points[0] = one.point;
    frame.points[1] = other.point;
    frame.count = 2;
    frame.layer = one.layer;
  };
  enter(start.object, start.point);
  while (!stack.empty()) {
    tWalkFrame& top = stack.back();
    if (top.index >= top.count) {
      stack.pop_back();
      continue;
    }
    const uint32_t point = top.points[top.index];
    const int64_t next = takeAt(point, top.layer);
    if (next < 0) {
      ++top.index;
      continue;
    }
    enter(entries[size_t(next)].object, point);
  }
}

// Classes of points under links that always point to the smaller point, so that a
// class's root is its first point and one pass in point order can number the classes.
void StartPointClasses(std::vector<uint32_t>& parent, size_t count)
{
  parent.resize(count);
  for (uint32_t p = 0; p < parent.size(); ++p)
    parent[p] = p;
}

uint32_t PointClassRoot(std::vector<uint32_t>& parent, uint32_t p)
{
  while (parent[p] != p)
    p = parent[p] = parent[parent[p]];
  return p;
}

// Each point's class under a union of every wire's two points, numbered from 0 in the
// order of the classes' first points; false, with nothing numbered, when the entries
// lie on different layers or there are none. With every connection point on one layer,
// the walk of the pieces joins whatever meets at a point and runs through every wire,
// so these classes are the pieces.
bool ClassifyPoints(const tSegmentPoints& found, std::vector<uint32_t>& classOf, uint32_t& classes)
{
  const tSegmentPoints::tArray<tSegmentPoints::tEntry>& entries = found.entries;
  if (entries.empty())
    return false;
  const uint8_t layer = entries.front().layer;
  for (const tSegmentPoints::tEntry& entry : entries)
    if (entry.layer != layer)
      return false;
  std::vector<uint32_t>& parent = classOf;
  StartPointClasses(parent, found.points.size());
  const auto root = [&parent](uint32_t p) { return PointClassRoot(parent, p); };
  for (const tSegmentPoints::tObject& object : found.objects) {
    if (!object.wire)
      continue;
    const uint32_t a = root(entries[object.entry].point), b = root(entries[object.entry + 1].point);
    if (a != b)
      parent[std::max(a, b)] = std::min(a, b);
  }
  // In point order a point's link has its class number already.
  classes = 0;
  for (uint32_t p = 0; p < parent.size(); ++p) {
    const uint32_t up = parent[p];
    parent[p] = up == p ? classes++ : parent[up];
  }
  return true;
}

bool IsOnePiece(const tSegmentPoints& found)
{
  std::vector<uint32_t> classOf;
  uint32_t classes = 0;
  return ClassifyPoints(found, classOf, classes) && classes == 1;
}

int32_t WeightOf(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
  const int64_t extent = std::max(std::llabs(int64_t(x2) - x1), std::llabs(int64_t(y2) - y1));
  return int32_t(extent / 406400);
}

size_t FirstHeaviest(const std::vector<int32_t>& weights)
{
  size_t heaviest = 0;
  for (size_t i = 1; i < weights.size(); ++i)
    if (weights[i] > weights[heaviest])
      heaviest = i;
  return heaviest;
}

tSegmentPieces WeighPieces(std::vector<std::vector<oAny*>> pieces)
{
  tSegmentPieces split;
  for (std::vector<oAny*>& piece : pieces) {
    if (piece.size() == 1 && piece.front()->ToPinRef())
      piece.clear();
    int32_t weight = 0;
    for (const oAny* object : piece)
      if (const oWire* wire = object->ToWire())
        weight += WeightOf(wire->x1, wire->y1, wire->x2, wire->y2);
    split.weights.push_back(weight);
  }
  split.staying = FirstHeaviest(split.weights);
  split.pieces = std::move(pieces);
  return split;
}

tSegmentPieces FindPiecesToSplit(tSegmentPoints found)
{
  tSegmentPoints::tArray<tSegmentPoints::tObject>& objects = found.objects;
  tSegmentPoints::tArray<tSegmentPoints::tEntry>& entries = found.entries;
  const std::vector<tPoint>& points = found.points;
  if (entries.empty())
    return WeighPieces(oSegment::FindConnectedPieces(std::move(found)));
  // One pass over the objects joins each wire's two points (as ClassifyPoints does),
  // checks that every entry lies on one layer, chains the entries of each point newest
  // first (as a point table answers them) and weighs and counts each object at its
  // first point; one pass over the points then numbers the classes, sums the weights
  // and counts of each and finds where its chain starts.
  const uint8_t layer = entries.front().layer;
  bool oneLayer = true;
  constexpr uint32_t kNone = UINT32_MAX;
  std::vector<uint32_t> parent;
  StartPointClasses(parent, points.size());
  const auto root = [&parent](uint32_t p) { return PointClassRoot(parent, p); };
  std::vector<uint32_t> newestEntry(points.size(), kNone);
  tSegmentPoints::tArray<uint32_t> olderEntry(entries.size());
  std::vector<int32_t> weightAt(points.size(), 0);
  std::vector<uint32_t> objectsAt(points.size(), 0);
  for (const tSegmentPoints::tObject& object : objects) {
    const uint32_t e = object.entry;
    const uint32_t one = entries[e].point;
    oneLayer &= entries[e].layer == layer;
    olderEntry[e] = newestEntry[one];
    newestEntry[one] = e;
    ++objectsAt[one];
    if (!object.wire)
      continue;
    const uint32_t other = entries[e + 1].point;
    oneLayer &= entries[e + 1].layer == layer;
    olderEntry[e + 1] = newestEntry[other];
    newestEntry[other] = e + 1;
    weightAt[one] += WeightOf(points[one].x, points[one].y, points[other].x, points[other].y);
    // Every link points to a smaller point, so a class's root is its first point.
    const uint32_t a = root(one), b = root(other);
    if (a != b)
      parent[std::max(a, b)] = std::min(a, b);
  }
  if (!oneLayer)
    return WeighPieces(oSegment::FindConnectedPieces(std::move(found)));
  // The walk of the pieces offers the entries bucket by bucket, newest first in each,
  // and the first it offers of a class starts that class's chain: the newest entry of
  // the class's points in the first bucket they meet.
  struct tStart {
    int bucket;
    uint32_t entry;
  };
  std::vector<tStart> starts;
  std::vector<int32_t> weights;
  std::vector<uint32_t> sizes;
  std::vector<uint32_t>& classOf = parent;
  uint32_t classes = 0;
  for (uint32_t p = 0; p < parent.size(); ++p) {
    // In point order a point's link has its class number already.
    const uint32_t up = parent[p];
    if (up == p) {
      parent[p] = classes++;
      starts.push_back({kPointBucketCount, 0});
      weights.push_back(0);
      sizes.push_back(0);
    } else {
      parent[p] = parent[up];
    }
    const uint32_t c = classOf[p];
    weights[c] += weightAt[p];
    sizes[c] += objectsAt[p];
    tStart& start = starts[c];
    const int bucket = PointBucket(points[p].x, points[p].y);
    if (bucket < start.bucket || (bucket == start.bucket && newestEntry[p] > start.entry))
      start = {bucket, newestEntry[p]};
  }
  tSegmentPieces split;
  // A segment that stays whole is not weighed.
  if (classes <= 1) {
    split.pieces.resize(classes);
    split.weights.resize(classes);
    return split;
  }
  // The overlap list prepends each chain to its list: the pieces run from the chain
  // started last to the one started first.
  std::vector<uint32_t> order(classes);
  for (uint32_t c = 0; c < classes; ++c)
    order[c] = c;
  std::sort(order.begin(), order.end(), [&starts](uint32_t a, uint32_t b) {
    return starts[a].bucket != starts[b].bucket ? starts[a].bucket > starts[b].bucket
                                                : starts[a].entry < starts[b].entry;
  });
  split.weights.resize(classes);
  for (uint32_t k = 0; k < classes; ++k)
    split.weights[k] = weights[order[k]];
  split.staying = FirstHeaviest(split.weights);
  // Only the pieces that move are walked, each alone: a walk of one class never meets
  // an entry of another, so the chains of the other classes' points are never read.
  std::vector<bool> walkedClass(classes, false);
  for (uint32_t k = 0; k < classes; ++k) {
    const uint32_t c = order[k];
    const bool lonePin = sizes[c] == 1 && objects[entries[starts[c].entry].object].object->ToPinRef();
    walkedClass[c] = k != split.staying && !lonePin;
  }
  const auto takeAt = [&](uint32_t point) -> uint32_t {
    for (uint32_t& e = newestEntry[point]; e != kNone; e = olderEntry[e])
      if (!entries[e].taken) {
        const uint32_t taken = e;
        entries[taken].taken = true;
        e = olderEntry[taken];
        return taken;
      }
    return kNone;
  };
  std::vector<tWalkFrame> stack;
  std::vector<oAny*> walked;
  const auto take = [&takeAt](uint32_t point, uint8_t) -> int64_t {
    const uint32_t taken = takeAt(point);
    return taken == kNone ? -1 : int64_t(taken);
  };
  split.pieces.resize(classes);
  for (uint32_t k = 0; k < classes; ++k) {
    const uint32_t c = order[k];
    if (!walkedClass[c])
      continue;
    walked.clear();
    walked.reserve(sizes[c]);
    stack.reserve(sizes[c]);
    tSegmentPoints::tEntry& start = entries[starts[c].entry];
    start.taken = true;
    WalkPieceFrom(found, start, take, walked, stack);
    // The overlap list prepends each object to its chain.
    split.pieces[k].assign(walked.rbegin(), walked.rend());
  }
  return split;
}

} // namespace SegmentDetail

std::vector<std::vector<oAny*>> oSegment::FindConnectedPieces(tSegmentPoints found)
{
  tSegmentPoints::tArray<tSegmentPoints::tObject>& objects = found.objects;
  tSegmentPoints::tArray<tSegmentPoints::tEntry>& entries = found.entries;
  const std::vector<tPoint>& points = found.points;
  // The entries of each point newest first, as a point table answers them.
  std::vector<uint32_t> firstAt(points.size() + 1, 0);
  for (const tSegmentPoints::tEntry& entry : entries)
    ++firstAt[entry.point + 1];
  for (size_t p = 1; p < firstAt.size(); ++p)
    firstAt[p] += firstAt[p - 1];
  std::vector<uint32_t> atPoint(entries.size());
  {
    std::vector<uint32_t> fill(firstAt.begin(), firstAt.end() - 1);
    for (size_t e = entries.size(); e-- > 0;)
      atPoint[fill[entries[e].point]++] = uint32_t(e);
  }
  // The order in which the table's walk offers the first entry of a chain: bucket by
  // bucket, newest first in each.
  std::vector<uint32_t> walkOrder(entries.size());
  {
    std::vector<uint32_t> bucketStart(kPointBucketCount + 1, 0);
    std::vector<int> bucketOf(points.size());
    for (size_t p = 0; p < points.size(); ++p)
      bucketOf[p] = PointBucket(points[p].x, points[p].y);
    for (const tSegmentPoints::tEntry& entry : entries)
      ++bucketStart[size_t(bucketOf[entry.point]) + 1];
    for (size_t b = 1; b < bucketStart.size(); ++b)
      bucketStart[b] += bucketStart[b - 1];
    for (size_t e = entries.size(); e-- > 0;)
      walkOrder[bucketStart[size_t(bucketOf[entries[e].point])]++] = uint32_t(e);
  }
  const auto takeAt = [&](uint32_t point, uint8_t layer) -> int64_t {
    for (uint32_t i = firstAt[point]; i < firstAt[point + 1]; ++i) {
      tSegmentPoints::tEntry& entry = entries[atPoint[i]];
      if (!entry.taken && entry.layer == layer) {
        entry.taken = true;
        return atPoint[i];
      }
    }
    return -1;
  };
  // The pieces one after the other in one array, each from its start on.
  std::vector<oAny*> walked;
  std::vector<size_t> starts;
  walked.reserve(objects.size());
  std::vector<SegmentDetail::tWalkFrame> stack;
  // A long run of wires is walked down to its end before anything is taken off.
  stack.reserve(objects.size());
  for (uint32_t start : walkOrder) {
    tSegmentPoints::tEntry& entry = entries[start];
    if (entry.taken)
      continue;
    entry.taken = true;
    starts.push_back(walked.size());
    SegmentDetail::WalkPieceFrom(found, entry, takeAt, walked, stack);
  }
  // The overlap list prepends each chain to the list and each object to its chain.
  std::vector<std::vector<oAny*>> pieces(starts.size());
  for (size_t k = 0; k < starts.size(); ++k) {
    const size_t end = k + 1 < starts.size() ? starts[k + 1] : walked.size();
    pieces[starts.size() - 1 - k].assign(walked.rbegin() + std::ptrdiff_t(walked.size() - end),
                                          walked.rbegin() + std::ptrdiff_t(walked.size() - starts[k]));
  }
  return pieces;
}

QString oSegment::GetName() const
{
  return Parent() ? Parent()->GetName() : QString("");
}

bool oSegment::HasConnectionAt(int32_t x, int32_t y, int layer, int flag) const
{
  return SegmentHasConnectionAt(this, x, y, layer, flag, [this] {
    std::vector<tPoint> points;
    FindChild(this, [&](const oAny* child) {
      if (SegmentDetail::IsReference(child))
        points.push_back(CenterOf(child));
      return false;
    });
    return points;
  });
}

bool oSegment::CanChangeProperty(int kind) const
{
  return Parent() && Parent()->CanChangeProperty(kind);
}

void oSegment::ChangeName(const QString& name)
{
  if (Parent())
    Parent()->ChangeName(name);
}

bool oSegment::ApplyPaintRoller(PrimitiveAttributeValues& record)
{
  return Parent() ? Parent()->ApplyPaintRoller(record) : true;
}

bool oSegment::IsEmpty(bool strict) const
{
  const int live = GetChildren().Count();
  if (strict && live > 0)
    return false;
  // Empty unless two references connect something or anything but references and
  // labels is left; the first wire settles it, so a long segment is not read whole.
  int references = 0;
  bool other = false;
  const bool connects = FindChild(this, [&](const oAny* child) {
    if (SegmentDetail::IsReference(child))
      return ++references >= 2;
    if (child->ToLabel())
      return false;
    other = true;
    return true;
  });
  return !connects && !other;
}

cBox oSegment::GetBoundingBox() const
{
  cBox box = oBounded::GetBoundingBox();
  if (FindChild(this, [](const oAny* child) { return child->ToWire() != nullptr; }))
    return box;
  if (const oAny* pin = FindChild(this, [](const oAny* child) { return child->ToPinRef() != nullptr; })) {
    const tPoint p = CenterOf(pin);
    box.IncludeCircle(p.x, p.y, SegmentDetail::kLonePinRadius);
  }
  return box;
}

void oSegment::GetProperties(PrimitiveAttributeValues& record, bool brief) const
{
  if (Parent())
    Parent()->GetProperties(record, brief);
}

bool oSegment::ContainsObject(const oAny* object, bool direct) const
{
  if (!SegmentDetail::IsReference(object))
    return oBounded::ContainsObject(object, direct);
  const tPoint p = CenterOf(object);
  // A port of a bus is held by the bus wires that end there.
  const int wireLayer = GetBus() ? kBusLayer : kNetLayer;
  return FindChild(this, [&](const oAny* child) {
    if (child == object)
      return false;
    if (const oWire* wire = child->ToWire())
      return wire->layer == wireLayer && (tPoint(wire->x1, wire->y1) == p || tPoint(wire->x2, wire->y2) == p);
    return SegmentDetail::IsReference(child) && CenterOf(child) == p;
  }) != nullptr;
}

void oSegment::AfterChildInserted(oAny* child)
{
  if (child->ToPinRef()) {
    SendProjectEvent(child, pePinRefInserted);
  } else if (child->ToPortRef()) {
    SendProjectEvent(child, pePortRefInserted);
  } else if (const oJunction* junction = child->ToJunction()) {
    SplitWiresAt(cLayerSet(kNetLayer), junction->x, junction->y, 0);
  }
}

namespace SegmentDetail {

std::vector<oAny*> ChildrenOf(const oSegment* segment)
{
  std::vector<oAny*> children;
  FindChild(segment, [&](oAny* child) {
    children.push_back(child);
    return false;
  });
  return children;
}

// A supply pin named like the segment's net: the net may carry its name because of it.
bool NamesTheNet(const oPinRef* reference, const oSegment* segment)
{
  const oPin* pin = reference->GetPin() ? reference->GetPin()->ToPin() : nullptr;
  return pin && pin->GetDirection() == pdSup && pin->GetName() == segment->GetName();
}

} // namespace SegmentDetail

int oSegment::UpdateJunctionAt(int32_t x, int32_t y, int mode, bool keepOwner)
{
  const bool automatic = mode != 3 && KelvoRc.GetInt(QStringLiteral("Option.AutoJunction"), 1, false) != 0;
  const tPoint point(x, y);
  const std::vector<oAny*> children = SegmentDetail::ChildrenOf(this);
  int count = 0;
  for (const oAny* child : children)
    if (const oWire* wire = child->ToWire(); wire && count < 3)
      count += wire->OneEnd() == point || wire->OtherEnd() == point;
  for (const oAny* child : children)
    if (count < 3 && SegmentDetail::IsReference(child))
      count += CenterOf(child) == point;
  bool present = false;
  for (oAny* child : children) {
    const oJunction* junction = child->ToJunction();
    if (!junction || junction->x != x || junction->y != y)
      continue;
    if (count == 3 || !automatic || mode == 1) {
      present = true;
      break;
    }
    child->RedrawBeforeChange(IdentityTransformation, nullptr);
    RemoveChild(child, keepOwner);
  }
  if (!present && ((count == 3 && automatic && mode != 0) || (count < 2 && mode == 3))) {
    auto* junction = new oJunction(this);
    junction->Set(x, y, kNetLayer);
    Add(junction);
    junction->Redraw(IdentityTransformation, nullptr);
    present = true;
  }
  return count + (present ? 1 : 0);
}

int oSegment::DeleteChild(oAny* child, int single, bool wholePart)
{
  if (wholePart) {
    RedrawBeforeChange(IdentityTransformation, nullptr);
    if (Parent())
      Parent()->RemoveChild(this, false);
    return 1;
  }
  if (oWire* wire = child->ToWire())
    return DeleteWires({wire});
  child->RedrawBeforeChange(IdentityTransformation, nullptr);
  if (const oJunction* junction = child->ToJunction()) {
    const tPoint point(junction->x, junction->y);
    RemoveChild(child, true);
    if (!Empty() && GetNet()) {
      bool supply = false;
      // The two halves of the run through the dot become one wire again, whatever the
      // user's optimising switch says.
      const QString key = QStringLiteral("Option.Optimizing");
      const bool off = KelvoRc.GetInt(key, 1, false) == 0;
      if (off)
        KelvoRc.Set(key, QStringLiteral("1"));
      SetReleasedJunctionPoint(point.x, point.y);
      Optimize(cLayerSet(kNetLayer));
      ClearReleasedJunctionPoint();
      if (off)
        KelvoRc.Set(key, QStringLiteral("0"));
      if (!Empty())
        DropLooseReferencesAt(point, supply);
      if (oSheet* sheet = GetSheet(); !Empty() && sheet)
        sheet->SplitSegment(this, supply);
    }
  } else {
    RemoveChild(child, true);
  }
  return TidyAfterDeletion();
}

int oSegment::DeleteWires(const std::vector<oWire*>& wires)
{
  if (wires.empty())
    return 1;
  // All of them go before the segment joins and splits what is left, which would
  // change or free wires not yet removed.
  std::vector<tPoint> ends;
  cLayerSet layers;
  for (oWire* wire : wires) {
    wire->RedrawBeforeChange(IdentityTransformation, nullptr);
    ends.push_back(wire->OneEnd());
    ends.push_back(wire->OtherEnd());
    layers.Insert(wire->layer);
    RemoveChild(wire, true);
  }
  if (!Empty()) {
    bool supply = false;
    // One walk and one numbering of the points serve the loose ends, the optimiser
    // and, when they changed nothing, the split: a segment of thousands of wires is
    // read once. What the loose ends take away is walked again.
    tSegmentPoints points = CollectConnectionPoints(&ends);
    if (DropLooseEndsAt(ends, points, supply) && !Empty())
      points = CollectConnectionPoints();
    if (!Empty()) {
      const bool unchanged = OptimizeWalked(layers, points);
      if (oSheet* sheet = GetSheet())
        sheet->SplitSegment(this, supply, unchanged ? &points : nullptr);
    }
  }
  return TidyAfterDeletion();
}

bool oSegment::OptimizeWalked(const cLayerSet& layers, const tSegmentPoints& points)
{
  if (OptimizeDeferral != 0) {
    OptimizeDeferral = 1;
    return true;
  }
  if (Empty())
    return true;
  bool joined = false;
  if (WireOptimizingOn()) {
    cLayerSet set = layers;
    set.Remove(19);
    const tSegmentPoints::tArray<tSegmentPoints::tEntry>& entries = points.entries;
    const tSegmentPoints::tArray<uint32_t>& wireEntries = points.wireEntries;
    const auto wireOf = [&](uint32_t entry) { return points.objects[entries[entry].object].object->ToWire(); };
    // Each layer a wire lies on is asked once, not once for each wire.
    bool all = !points.lockedWire;
    for (int layer = 0; layer < 256 && all; ++layer)
      all = !points.wireLayers.test(size_t(layer)) || set.Contains(layer);
    if (all) {
      // Usually every wire takes part: the walk's entries and points serve as they are,
      // and the table gets the joinable wires alone, in their order.
      const std::vector<bool> joinable = FindWiresJoinableAtNumberedEnds(
          wireEntries.size(), points.points.size(),
          [&](uint32_t e) { return entries[wireEntries[e / 2] + (e & 1)].point; },
          [&](uint32_t e) { return points.points[entries[wireEntries[e / 2] + (e & 1)].point]; },
          [&](uint32_t i) { return entries[wireEntries[i]].layer; });
      std::vector<oWire*> taking;
      for (size_t i = 0; i < wireEntries.size(); ++i)
        if (joinable[i])
          taking.push_back(wireOf(wireEntries[i]));
      joined = JoinWiresInLine(taking, std::vector<bool>(taking.size(), true), set);
    } else {
      std::vector<oWire*> taking;
      std::vector<tOptimizedWire> takingEnds;
      std::vector<uint32_t> takingPoints;
      for (const uint32_t entry : wireEntries) {
        oWire* wire = wireOf(entry);
        if (!set.Contains(entries[entry].layer) || wire->IsLocked())
          continue;
        taking.push_back(wire);
        takingEnds.push_back({wire->x1, wire->y1, wire->x2, wire->y2, uint8_t(wire->layer)});
        takingPoints.push_back(entries[entry].point);
        takingPoints.push_back(entries[entry + 1].point);
      }
      joined = JoinWiresInLine(taking, FindWiresJoinableAtNumberedEnds(takingEnds, takingPoints, points.points.size()),
                               set);
    }
  }
  if (!joined && !points.emptyWire)
    return true;
  RemoveWiresWithoutLength();
  return false;
}

namespace SegmentDetail {

// The distinct points of a list of ends, each with what a walk of the segment finds
// there. A few points are compared in turn; many are looked up.
template <class tFound>
class cPointsFound
{
public:
  explicit cPointsFound(const std::vector<tPoint>& ends)
  {
    for (const tPoint end : ends)
      if (Find(end) < 0) {
        if (points.size() >= kCompared && index.empty())
          for (size_t i = 0; i < points.size(); ++i)
            index.emplace(Key(points[i]), i);
        if (!index.empty())
          index.emplace(Key(end), points.size());
        points.push_back(end);
        found.emplace_back();
      }
  }

  // The entry of the point, or -1 when it is none of the ends.
  int Find(tPoint point) const
  {
    if (index.empty()) {
      for (size_t i = 0; i < points.size(); ++i)
        if (points[i] == point)
          return int(i);
      return -1;
    }
    const auto it = index.find(Key(point));
    return it == index.end() ? -1 : int(it->second);
  }

  tFound* At(tPoint point)
  {
    const int i = Find(point);
    return i < 0 ? nullptr : &found[size_t(i)];
  }

  std::vector<tPoint> points;
  std::vector<tFound> found;

private:
  static constexpr size_t kCompared = 8;
  static uint64_t Key(tPoint point) { return (uint64_t(uint32_t(point.x)) << 32) | uint32_t(point.y); }
  std::unordered_map<uint64_t, size_t> index;
};

} // namespace SegmentDetail

bool oSegment::DropLooseEndsAt(const std::vector<tPoint>& ends, const tSegmentPoints& walked, bool& supply)
{
  // The walk's entries at each end give the references in the order of the segment,
  // the wire ends and the dots. Each visit of an end treats the first reference still
  // there, as DropLooseReferencesAt of that end would; then, in a net and with the
  // automatic switch on, the dots of each end go where fewer than three wire ends and
  // remaining references meet (UpdateJunctionAt in mode 0; without the switch every dot
  // stays).
  struct tAt {
    std::vector<oPinRef*> pins;
    std::vector<oPortRef*> ports;
    size_t pinsGone = 0;
    size_t portsGone = 0;
    int wireEnds = 0;
    std::vector<oAny*> junctions;
  };
  SegmentDetail::cPointsFound<tAt> at(ends);
  bool references = false;
  bool junctions = false;
  // The entries at the ends in entry order: noted by the walk, or found by a pass over
  // the points and one over the entries.
  std::vector<uint32_t> atEnds;
  std::vector<int32_t> endAt;
  if (!walked.endsFound) {
    endAt.assign(walked.points.size(), -1);
    bool anyEnd = false;
    for (size_t p = 0; p < walked.points.size(); ++p)
      if ((endAt[p] = at.Find(walked.points[p])) >= 0)
        anyEnd = true;
    for (uint32_t e = 0; anyEnd && e < walked.entries.size(); ++e)
      if (endAt[walked.entries[e].point] >= 0)
        atEnds.push_back(e);
  }
  for (const uint32_t e : walked.endsFound ? walked.entriesAtEnds : atEnds) {
    const tSegmentPoints::tEntry& entry = walked.entries[e];
    tAt& found = *at.At(walked.points[entry.point]);
    const tSegmentPoints::tObject& object = walked.objects[entry.object];
    oAny* child = object.object;
    if (object.wire) {
      // A wire of no length counts once.
      if (e == object.entry || walked.entries[e - 1].point != entry.point)
        ++found.wireEnds;
    } else if (oPinRef* pin = child->ToPinRef()) {
      found.pins.push_back(pin), references = true;
    } else if (oPortRef* port = child->ToPortRef()) {
      found.ports.push_back(port), references = true;
    } else if (child->ToJunction()) {
      found.junctions.push_back(child), junctions = true;
    }
  }
  bool dropped = false;
  if (references)
    for (const tPoint end : ends) {
      tAt& found = *at.At(end);
      if (GetNet() && found.pinsGone < found.pins.size()) {
        oPinRef* reference = found.pins[found.pinsGone];
        if (!reference->IsInOwner()) {
          supply |= SegmentDetail::NamesTheNet(reference, this);
          RemoveChild(reference, true);
          ++found.pinsGone;
          dropped = true;
        }
      }
      if (found.portsGone < found.ports.size()) {
        oPortRef* reference = found.ports[found.portsGone];
        if (!reference->IsInOwner()) {
          RemoveChild(reference, true);
          ++found.portsGone;
          dropped = true;
        }
      }
    }
  if (!junctions || !GetNet() || KelvoRc.GetInt(QStringLiteral("Option.AutoJunction"), 1, false) == 0)
    return dropped;
  for (tAt& found : at.found) {
    const size_t remaining = found.pins.size() - found.pinsGone + found.ports.size() - found.portsGone;
    if (size_t(found.wireEnds) + remaining >= 3)
      continue;
    for (oAny* junction : found.junctions) {
      junction->RedrawBeforeChange(IdentityTransformation, nullptr);
      RemoveChild(junction, true);
      dropped = true;
    }
  }
  return dropped;
}

void oSegment::DropLooseReferencesAt(tPoint point, bool& supply)
{
  // A reference that nothing else of the segment meets any more has lost its meaning.
  if (GetNet())
    if (oPinRef* reference = FindPinRefAt(point.x, point.y); reference && !reference->IsInOwner()) {
      supply |= SegmentDetail::NamesTheNet(reference, this);
      RemoveChild(reference, true);
    }
  if (oPortRef* reference = FindPortRefAt(point.x, point.y); reference && !reference->IsInOwner())
    RemoveChild(reference, true);
}

int oSegment::TidyAfterDeletion()
{
  if (!FindChild(this, [](const oAny* object) { return object->ToWire() != nullptr; })) {
    std::vector<oAny*> stray;
    CollectProbes(stray);
    FindChild(this, [&](oAny* object) {
      if (object->ToLabel())
        stray.push_back(object);
      return false;
    });
    for (oAny* object : stray) {
      object->RedrawBeforeChange(IdentityTransformation, nullptr);
      RemoveChild(object, true);
    }
  }
  if (Empty() && Parent()) {
    RedrawBeforeChange(IdentityTransformation, nullptr);
    Parent()->RemoveChild(this, false);
  }
  return 1;
}

void oSegment::BeforeChildRemoved(oAny* child)
{
  if (child->ToPinRef())
    SendProjectEvent(child, pePinRefRemoving);
  else if (child->ToPortRef())
    SendProjectEvent(child, pePortRefRemoving);
}

bool oSegment::MarkAtPoint(int32_t x, int32_t y, const cLayerSet& layers, bool selectedOnly, int options,
                           uint8_t& outFlag)
{
  const cLayerSet copy = layers;
  const bool marked = oBounded::MarkAtPoint(x, y, copy, selectedOnly, options, outFlag);
  if (marked && Parent())
    Parent()->SetFlags(ofMarkedInside);
  return marked;
}

void oSegment::DrawWithSettings(AnyPlotDevice& device, const cTransformation& transformation)
{
  oBounded::DrawWithSettings(device, transformation);
  FindChild(this, [&](oAny* child) {
    if (SegmentDetail::IsReference(child))
      child->DrawWithSettings(device, transformation);
    return false;
  });
}

void oSegment::WriteXml(cXmlWriter& writer) const
{
  if (XmlWriterSkipsObject(writer, this, false))
    return;
  writer << "<segment>\n";
  FindChild(this, [&](const oAny* child) {
    const oLabel* label = child->ToLabel();
    if (!label || !label->IsSimulationLabel())
      child->WriteXml(writer);
    return false;
  });
  writer << "</segment>\n";
}

void oSegment::CollectOptimizeEnds(cPointTable& table, const cLayerSet& layers)
{
  FindChild(this, [&](const oAny* child) {
    if (const oJunction* junction = child->ToJunction()) {
      if (junction->layer == kNetLayer)
        table.MarkUsedAt(junction->x, junction->y, layers);
    } else if (SegmentDetail::IsReference(child)) {
      const tPoint p = CenterOf(child);
      table.MarkUsedAt(p.x, p.y, layers);
    }
    return false;
  });
}

cXmlChildReaders& oSegment::ChildReaders()
{
  static cXmlChildReaders readers = [] {
    cXmlChildReaders table;
    table.Register(QStringLiteral("wire"), [](cXmlReadContext& reader, oAny* owner) { oWire::ReadXmlWire(reader, owner); });
    table.Register(QStringLiteral("pinref"), ReadXmlPinRef);
    table.Register(QStringLiteral("portref"), ReadXmlPortRef);
    table.Register(QStringLiteral("probe"), ReadXmlProbe);
    table.Register(QStringLiteral("junction"), ReadXmlJunction);
    table.Register(QStringLiteral("label"), ReadXmlLabel);
    return table;
  }();
  return readers;
}

void ReadXmlSegment(cXmlReadContext& reader, oAny* owner)
{
  static const QStringList kChildTags = {QStringLiteral("wire"),  QStringLiteral("junction"), QStringLiteral("label"),
                                         QStringLiteral("probe"), QStringLiteral("portref"),  QStringLiteral("pinref")};
  auto* segment = new oSegment(owner);
  reader.ReportXmlUnknownAttributes();
  const cXmlChildReaders& readers = oSegment::ChildReaders();
  while (reader.ReadNextXmlChild()) {
    if (!reader.isStartElement())
      continue;
    const QString tag = reader.name().toString();
    if (!kChildTags.contains(tag))
      reader.SkipUnexpectedXmlElement(true);
    else if (tag == QLatin1String("pinref") && !owner->ToNet())
      reader.RaiseXmlError(TR("tag '%1' is only valid for net segments.").arg(tag));
    else
      readers.Read(reader, segment);
  }
  owner->Insert(segment);
}

cConnectionModel::eKind cSegmentConnectionModel::GetKind(const oAny* object) const
{
  if (object->ToWire())
    return ckWire;
  if (object->ToPinRef())
    return ckPinRef;
  if (object->ToPortRef())
    return ckPortRef;
  if (object->ToJunction())
    return ckJunction;
  return ckOther;
}

void cSegmentConnectionModel::GetWireEnds(const oAny* object, int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2) const
{
  const oWire* wire = object->ToWire();
  x1 = wire->x1, y1 = wire->y1, x2 = wire->x2, y2 = wire->y2;
}

void cSegmentConnectionModel::FillSegmentPoints(oAny* segment, cPointTable& table)
{
  if (const oSegment* owner = segment->ToSegment())
    owner->AddConnectionPoints(table);
}
