/*
 * Finds which objects of a net segment are connected by looking for connection points that
 * coincide. A cPointTable holds one entry per connection point, and the walks use entries up by
 * setting their taken flag. cOverlapList has the cConnectionModel fill a table; BuildChains then
 * opens each chain with TakeFirst, and Follow extends it with TakeAt until nothing more is
 * reachable. The resulting groups are weighed, reordered, thinned out and freed by the free
 * functions. MergeWires joins wires in line through a callback, and the joinable tests tell
 * beforehand which wires such a merge could concern.
 */
#include "geometry/overlap.h"

#include "geometry/geomutils.h"
#include "output/plotting.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

bool cPointEntry::Meets(const cLayerSet& layers) const
{
  const int low = span & 0x0F;
  const int high = span >> 4;
  // The default span 1 has low 1 and high 0, so it falls through to the entry's own layer. A span
  // of 0x41 has low 1 and high 4 and is tested as a range.
  if (high >= low)
    return (GetLayerSpanSet(span) & layers).Any();
  return layers.Contains(layer);
}

namespace PointTableIndex {

constexpr size_t BlockSize = 1024;

uint64_t Key(int32_t x, int32_t y)
{
  // The casts to 32 bits come first so that a negative y does not spread its sign into the half of
  // x: (0, -1) gives 0x00000000FFFFFFFF.
  return (uint64_t(uint32_t(x)) << 32) | uint32_t(y);
}

// The mask must be a power of two less one. The shifts bring the upper half of the key, which is
// x, down into the bits the mask keeps; a multiplication alone carries bits only upwards.
size_t Slot(uint64_t key, size_t mask)
{
  key ^= key >> 33;
  key *= 0xff51afd7ed558ccdull;
  key ^= key >> 33;
  return size_t(key) & mask;
}

} // namespace PointTableIndex

// The constructor relies on this for the first null heads. Dropping the blocks destroys the
// entries, so no cPointEntry pointer may be used afterwards. The exempt point and the exemption
// switch survive.
void cPointTable::Clear()
{
  for (cPointEntry*& head : heads)
    head = nullptr;
  blocks.clear();
  usedInLastBlock = 0;
  pointKeys.clear();
  pointHeads.clear();
  pointCount = 0;
  ofObject.clear();
  objectsIndexed = false;
  added = 0;
  firstBucket = 0;
  firstEntry = nullptr;
}

void cPointTable::Free()
{
  Clear();
}

// Only the newest entry of each point is placed anew; the entries behind it follow through
// nextAtPoint, which stays as it is. The capacity starts at 256 and doubles, so it remains a power
// of two as Slot requires.
void cPointTable::GrowPointIndex()
{
  std::vector<cPointEntry*> old;
  old.swap(pointHeads);
  const size_t capacity = old.empty() ? 256 : old.size() * 2;
  pointKeys.assign(capacity, 0);
  pointHeads.assign(capacity, nullptr);
  for (cPointEntry* head : old)
    if (head) {
      size_t slot = PointTableIndex::Slot(PointTableIndex::Key(head->x, head->y), capacity - 1);
      while (pointHeads[slot])
        slot = (slot + 1) & (capacity - 1);
      pointKeys[slot] = PointTableIndex::Key(head->x, head->y);
      pointHeads[slot] = head;
    }
}

// A cell is free when its head is null, not when its key is 0, because 0 is the key of the point
// (0, 0).
void cPointTable::IndexPoint(cPointEntry* entry)
{
  // Keeps at least half of the cells free, so that every probe ends. With 256 cells 128 points fit
  // (2 * 128 is not above 256); the next call grows the index, even when its point turns out to be
  // known.
  if (2 * (pointCount + 1) > pointHeads.size())
    GrowPointIndex();
  const uint64_t key = PointTableIndex::Key(entry->x, entry->y);
  const size_t mask = pointHeads.size() - 1;
  size_t slot = PointTableIndex::Slot(key, mask);
  while (pointHeads[slot] && pointKeys[slot] != key)
    slot = (slot + 1) & mask;
  if (!pointHeads[slot]) {
    pointKeys[slot] = key;
    ++pointCount;
  }
  entry->nextAtPoint = pointHeads[slot];
  pointHeads[slot] = entry;
}

cPointEntry* cPointTable::FirstAt(int32_t x, int32_t y) const
{
  if (pointHeads.empty())
    return nullptr;
  const uint64_t key = PointTableIndex::Key(x, y);
  const size_t mask = pointHeads.size() - 1;
  for (size_t slot = PointTableIndex::Slot(key, mask); pointHeads[slot]; slot = (slot + 1) & mask)
    if (pointKeys[slot] == key)
      return pointHeads[slot];
  return nullptr;
}

// Value is narrowed to 16 bits and layer to 8. Entry addresses stay valid until Clear, since a new
// block never moves the older ones; the bucket, point and object chains depend on that.
void cPointTable::Add(int32_t x, int32_t y, int layer, oAny* object, int value, uint8_t span)
{
  if (blocks.empty() || usedInLastBlock == PointTableIndex::BlockSize) {
    blocks.emplace_back(new cPointEntry[PointTableIndex::BlockSize]);
    usedInLastBlock = 0;
  }
  cPointEntry*& head = heads[PointBucket(x, y)];
  cPointEntry* entry = &blocks.back()[usedInLastBlock++];
  *entry = cPointEntry{x, y, int16_t(value), uint8_t(layer), span, false, object, head, added++, nullptr, nullptr};
  head = entry;
  IndexPoint(entry);
  // Once the object index exists it must be kept complete here, or ReplaceObject would miss
  // entries added later.
  if (objectsIndexed) {
    cPointEntry*& first = ofObject[object];
    entry->nextOfObject = first;
    first = entry;
  }
  firstBucket = 0;
  firstEntry = nullptr;
}

// Built at most once between two calls of Clear; from then on Add and SetObject keep it up to
// date.
void cPointTable::IndexObjects()
{
  if (objectsIndexed)
    return;
  for (cPointEntry* head : heads)
    for (cPointEntry* e = head; e; e = e->next) {
      cPointEntry*& first = ofObject[e->object];
      e->nextOfObject = first;
      first = e;
    }
  objectsIndexed = true;
}

// The only way to change an entry's object after it was added: with the index built, the entry has
// to move from the old object's chain to the new one's.
void cPointTable::SetObject(cPointEntry* entry, oAny* object)
{
  if (entry->object == object)
    return;
  if (objectsIndexed) {
    const auto old = ofObject.find(entry->object);
    // Walks the links rather than the entries, so that removing the first entry of the chain needs
    // no special case.
    if (old != ofObject.end())
      for (cPointEntry** link = &old->second; *link; link = &(*link)->nextOfObject)
        if (*link == entry) {
          *link = entry->nextOfObject;
          break;
        }
    cPointEntry*& first = ofObject[object];
    entry->nextOfObject = first;
    first = entry;
  }
  entry->object = object;
}

void cPointTable::MarkUsedAt(int32_t x, int32_t y, const cLayerSet& layers)
{
  for (cPointEntry* e = FirstAt(x, y); e; e = e->nextAtPoint)
    if (!e->taken && e->Meets(layers))
      e->taken = true;
}

// Returns null when no untaken entry at the point meets the layers, and then leaves layer and
// value untouched.
oAny* cPointTable::TakeAt(int32_t x, int32_t y, const cLayerSet& layers, int* layer, int* value)
{
  // Newest first, as the bucket holds them.
  for (cPointEntry* e = FirstAt(x, y); e; e = e->nextAtPoint) {
    if (!e->taken && e->Meets(layers)) {
      e->taken = true;
      if (layer)
        *layer = e->layer;
      if (value)
        *value = e->value;
      return e->object;
    }
  }
  return nullptr;
}

// Returns the untaken entries bucket by bucket, and null once all are taken. The entry handed out
// last is looked at once more on the next call and skipped as taken.
oAny* cPointTable::TakeFirst(int* layer, int32_t* x, int32_t* y, int* value)
{
  for (; firstBucket < kPointBucketCount; ++firstBucket, firstEntry = nullptr) {
    for (cPointEntry* e = firstEntry ? firstEntry : heads[firstBucket]; e; e = e->next) {
      firstEntry = e;
      if (e->taken)
        continue;
      e->taken = true;
      if (layer)
        *layer = e->layer;
      if (x)
        *x = e->x;
      if (y)
        *y = e->y;
      if (value)
        *value = e->value;
      return e->object;
    }
  }
  return nullptr;
}

bool cPointTable::HasUntaken() const
{
  for (const cPointEntry* head : heads)
    for (const cPointEntry* e = head; e; e = e->next)
      if (!e->taken)
        return true;
  return false;
}

// Other objects at the same point stay available to the walk, unlike with MarkUsedAt, which goes
// by layer.
void cPointTable::MarkObjectUsedAt(int32_t x, int32_t y, const oAny* object)
{
  for (cPointEntry* e = FirstAt(x, y); e; e = e->nextAtPoint)
    if (!e->taken && e->object == object)
      e->taken = true;
}

// Entries already taken keep the old object.
void cPointTable::ReplaceObject(oAny* newObject, const oAny* oldObject)
{
  if (newObject == oldObject)
    return;
  IndexObjects();
  const auto found = ofObject.find(oldObject);
  if (found == ofObject.end())
    return;
  // The entries are collected first because SetObject relinks nextOfObject and may insert into the
  // map, which can invalidate the iterator found.
  std::vector<cPointEntry*> entries;
  for (cPointEntry* e = found->second; e; e = e->nextOfObject)
    entries.push_back(e);
  for (cPointEntry* e : entries)
    if (!e->taken && e->object == oldObject)
      SetObject(e, newObject);
}

void cPointTable::SetExemptPoint(int32_t x, int32_t y)
{
  hasExemptPoint = true;
  exemptX = x;
  exemptY = y;
}

// Compares the entries' own layers only; spans play no part.
bool cPointTable::HasThirdEntry(const cPointEntry* s, const cPointEntry* candidate) const
{
  for (const cPointEntry* e = FirstAt(s->x, s->y); e; e = e->nextAtPoint)
    if (e != s && e != candidate && !e->taken && e->layer == s->layer)
      return true;
  return false;
}

// Start only sets an upper bound on the age of the candidates, so it may be an entry of another
// point in the same bucket. A null start means nothing older is left, hence no partner.
cPointEntry* cPointTable::FindMergePartner(const cConnectionModel& model, cPointEntry* s, cPointEntry* start) const
{
  int32_t ax1, ay1, ax2, ay2;
  model.GetWireEnds(s->object, ax1, ay1, ax2, ay2);
  const int64_t x2 = 2 * int64_t(s->x);
  const int64_t y2 = 2 * int64_t(s->y);
  if (!start)
    return nullptr;
  // The entries of the point from start on in the bucket's order, newest first: those
  // added no later than start.
  for (cPointEntry* c = FirstAt(s->x, s->y); c; c = c->nextAtPoint) {
    if (c->order > start->order)
      continue;
    if (c->taken || c->object == s->object || c->layer != s->layer)
      continue;
    int32_t bx1, by1, bx2, by2;
    model.GetWireEnds(c->object, bx1, by1, bx2, by2);
    // The sum of both ends is the doubled midpoint, which stays a whole number where the midpoint
    // itself might not. Wires with equal midpoints are partners whatever else ends there.
    const int64_t sumAx = int64_t(ax1) + ax2, sumAy = int64_t(ay1) + ay2;
    const int64_t sumBx = int64_t(bx1) + bx2, sumBy = int64_t(by1) + by2;
    if (sumAx == sumBx && sumAy == sumBy)
      return c;
    // Directions from the shared point towards each wire's midpoint, doubled.
    const int64_t fA = x2 - sumAx, oA = y2 - sumAy;
    const int64_t gB = x2 - sumBx, tB = y2 - sumBy;
    // At (10, 0), a wire from (0, 0) gives fA = 20 - 10 = 10 and one to (30, 0) gives gB = 20 - 40
    // = -20. With oA and tB both 0 the products agree, so the wires lie in line.
    if (oA * gB != fA * tB)
      continue;
    // Equal signs mean that both wires leave the point on the same side and overlap, so a third
    // wire does not matter. In the example above 10 and -20 differ in sign: the wires continue
    // each other and the test below decides.
    if (Sign(fA) == Sign(gB) && Sign(oA) == Sign(tB))
      return c;
    const bool exempt = hasExemptPoint && !exemptionSwitch && s->x == exemptX && s->y == exemptY;
    // A third wire ending at the joint keeps two wires in line apart.
    if (exempt || !HasThirdEntry(s, c))
      return c;
  }
  return nullptr;
}

// The callback must return one of its two arguments or null. Ends are asked from the model again
// for each search, so a surviving wire needs its new ends by the time merge returns.
void cPointTable::MergeWires(const cConnectionModel& model, const cMergeCallback& merge)
{
  for (cPointEntry* head : heads) {
    for (cPointEntry* s = head; s; s = s->next) {
      if (s->taken)
        continue;
      // Only older entries are tried: a pair with a newer one was already examined when that one
      // was s.
      cPointEntry* candidate = s->next;
      while (cPointEntry* partner = FindMergePartner(model, s, candidate)) {
        oAny* survivor = merge(s->object, partner->object);
        if (!survivor) {
          // A refused pair is not offered again in this search; it goes on with the entries older
          // than the partner.
          candidate = partner->next;
          continue;
        }
        // Swaps the objects so that s always holds the survivor and partner the wire that goes, as
        // the replacement below expects.
        if (survivor == partner->object) {
          oAny* other = s->object;
          SetObject(s, partner->object);
          SetObject(partner, other);
        }
        // The untaken entries of the removed wire, including the one at its far end, now stand for
        // the survivor, so that the merge can continue from there.
        ReplaceObject(s->object, partner->object);
        // Starts over, because the survivor's changed ends may suit a wire that did not fit
        // before.
        candidate = s->next;
      }
    }
  }
}

// Adds to the weight already there, so it belongs on a group that has not been weighed yet. Kinds
// other than pads and wires add nothing.
void cOverlapGroup::ComputeWeight(const cConnectionModel& model)
{
  for (const cOverlapItem* item = items; item; item = item->next) {
    switch (model.GetKind(item->object)) {
    case cConnectionModel::ckPad:
      weight += 2;
      break;
    case cConnectionModel::ckWire: {
      int32_t x1, y1, x2, y2;
      model.GetWireEnds(item->object, x1, y1, x2, y2);
      const int64_t extent = std::max(std::llabs(int64_t(x2) - x1), std::llabs(int64_t(y2) - y1));
      // Rounded down per wire, not over the sum: a wire spanning 1000000 by 300000 adds 2, while
      // three wires of 400000 add 0 together.
      weight += int32_t(extent / 406400);
      break;
    }
    default:
      break;
    }
  }
}

// The table is a picture of the segment taken here; the model is kept by reference and must
// outlive the list.
cOverlapList::cOverlapList(oAny* segment, int layer, cConnectionModel& model) : model(model), currentLayer(layer)
{
  table.Clear();
  model.FillSegmentPoints(segment, table);
  filled = true;
}

// The item flagged first is the one that opened the chain; as items are prepended, it ends up
// last.
void cOverlapList::PushItem(oAny* object, int value)
{
  auto* item = new cOverlapItem;
  item->first = first;
  item->value = int16_t(value);
  item->object = object;
  item->next = chain;
  chain = item;
  first = false;
}

// The walk of one chain. Depth-first like a recursion (each object is followed to the
// end before the next one at the same point is taken), but on an explicit stack, so a
// chain of any length cannot overflow the call stack.
void cOverlapList::Follow(oAny* startObject, int32_t startX, int32_t startY, int startValue)
{
  struct Frame {
    int32_t x[2];
    int32_t y[2];
    int pointCount;
    int pointIndex;
    cLayerSet layers;
  };
  std::vector<Frame> stack;
  // Every object reached becomes an item, but only wires, pin and port references and junctions
  // get a frame and lead the walk on; any other kind ends it there.
  auto enter = [this, &stack](oAny* object, int32_t x, int32_t y, int value) {
    PushItem(object, value);
    Frame frame{{x, x}, {y, y}, 0, 0, cLayerSet()};
    switch (model.GetKind(object)) {
    case cConnectionModel::ckWire: {
      MarkWireReachedAt(table, model, object, x, y);
      int32_t x1, y1, x2, y2;
      model.GetWireEnds(object, x1, y1, x2, y2);
      frame = Frame{{x1, x2}, {y1, y2}, 2, 0, cLayerSet(model.GetLayer(object))};
      break;
    }
    case cConnectionModel::ckPinRef:
    case cConnectionModel::ckPortRef:
    case cConnectionModel::ckJunction:
      frame = Frame{{x, x}, {y, y}, 1, 0, cLayerSet(currentLayer)};
      break;
    default:
      return;
    }
    stack.push_back(frame);
  };

  enter(startObject, startX, startY, startValue);
  while (!stack.empty()) {
    // An index and not a reference, because enter may push a frame and so move the whole stack.
    const size_t top = stack.size() - 1;
    if (stack[top].pointIndex >= stack[top].pointCount) {
      stack.pop_back();
      continue;
    }
    const int index = stack[top].pointIndex;
    const int32_t x = stack[top].x[index];
    const int32_t y = stack[top].y[index];
    int value = 0;
    oAny* next = table.TakeAt(x, y, stack[top].layers, nullptr, &value);
    if (!next) {
      // The walk leaves a point only when nothing there is left to take; after a hit the same
      // point is asked again once the object found has been followed. Each hit uses up an entry,
      // so the loop ends.
      ++stack[top].pointIndex;
      continue;
    }
    enter(next, x, y, value);
  }
}

// Uses up the table: a second call finds every entry taken and returns null.
cOverlapGroup* cOverlapList::BuildChains()
{
  groups = nullptr;
  if (!filled)
    return nullptr;
  for (;;) {
    first = true;
    chain = nullptr;
    int layer = 0;
    int value = 0;
    oAny* object = table.TakeFirst(&layer, &currentX, &currentY, &value);
    if (!object)
      break;
    // References and junctions in this chain look for neighbours on the layer of the entry that
    // opened it, not on the one given to the constructor.
    currentLayer = layer;
    Follow(object, currentX, currentY, value);
    if (chain)
      PrependGroup(groups, chain);
  }
  chain = nullptr;
  return groups;
}

bool MarkWireReachedAt(cPointTable& table, const cConnectionModel& model, oAny* wire, int32_t x, int32_t y)
{
  int32_t x1, y1, x2, y2;
  model.GetWireEnds(wire, x1, y1, x2, y2);
  // No return here: a wire of zero length has both ends at this point, and both tests must apply
  // to it.
  if (x == x1 && y == y1)
    table.MarkObjectUsedAt(x2, y2, wire);
  if (x == x2 && y == y2) {
    table.MarkObjectUsedAt(x1, y1, wire);
    return true;
  }
  return false;
}

cPointNumbering::cPointNumbering(size_t expected)
{
  // Most points of a segment are shared by two ends: room for the ends at half load
  // holds them at a quarter, and a segment of loose ends grows once.
  size_t capacity = 16;
  // Doubling from 16 keeps the size a power of two for the mask in Slot. An expected count of 100
  // gives 128 cells, which hold 64 distinct points before Grow is needed.
  while (capacity < expected)
    capacity *= 2;
  cells.assign(capacity, UINT32_MAX);
  pointKeys.reserve(expected);
}

// Numbers already given out stay valid, as only the cells are rebuilt. The keys are distinct, so
// looking for a free cell is enough. UINT32_MAX marks a free cell.
void cPointNumbering::Grow()
{
  cells.assign(cells.size() * 2, UINT32_MAX);
  const size_t mask = cells.size() - 1;
  for (size_t number = 0; number < pointKeys.size(); ++number) {
    size_t slot = Slot(pointKeys[number], mask);
    while (cells[slot] != UINT32_MAX)
      slot = (slot + 1) & mask;
    cells[slot] = uint32_t(number);
  }
}

std::vector<bool> FindWiresJoinableAtTheirEnds(const std::vector<tOptimizedWire>& wires)
{
  std::vector<bool> joinable(wires.size(), false);
  if (wires.size() < 2)
    return joinable;
  cPointNumbering numbering(2 * wires.size());
  std::vector<uint32_t> pointOf(2 * wires.size());
  for (size_t i = 0; i < wires.size(); ++i) {
    // End 2i is the first end of wire i and 2i + 1 its second, so e / 2 gives the wire and e & 1
    // the end: end 7 is the second end of wire 3.
    pointOf[2 * i] = numbering.Number(wires[i].x1, wires[i].y1);
    pointOf[2 * i + 1] = numbering.Number(wires[i].x2, wires[i].y2);
  }
  return FindWiresJoinableAtNumberedEnds(wires, pointOf, numbering.Count());
}

std::vector<bool> FindWiresJoinableAtNumberedEnds(const std::vector<tOptimizedWire>& wires,
                                                  const std::vector<uint32_t>& pointOf, size_t pointCount)
{
  return FindWiresJoinableAtNumberedEnds(
      wires.size(), pointCount, [&pointOf](uint32_t e) { return pointOf[e]; },
      [&wires](uint32_t e) {
        const tOptimizedWire& wire = wires[e / 2];
        return (e & 1) ? tPoint(wire.x2, wire.y2) : tPoint(wire.x1, wire.y1);
      },
      [&wires](uint32_t i) { return wires[i].layer; });
}

// The group takes over the items, and list is changed to point to the new group.
cOverlapGroup* PrependGroup(cOverlapGroup*& list, cOverlapItem* items)
{
  auto* group = new cOverlapGroup;
  group->items = items;
  group->next = list;
  list = group;
  return group;
}

// The items then belong to the group, so the caller must not free them separately. The cost grows
// with the length of the group's list.
void AppendItems(cOverlapGroup* group, cOverlapItem* items)
{
  if (!group->items) {
    group->items = items;
    return;
  }
  cOverlapItem* last = group->items;
  while (last->next)
    last = last->next;
  last->next = items;
}

// With all set, groups emptied by the Drop functions count too; otherwise an empty group has no
// item to qualify it.
int CountGroups(const cOverlapGroup* list, bool all)
{
  int count = 0;
  for (const cOverlapGroup* group = list; group; group = group->next) {
    if (all) {
      ++count;
      continue;
    }
    for (const cOverlapItem* item = group->items; item; item = item->next)
      if (!item->contour) {
        ++count;
        break;
      }
  }
  return count;
}

void ComputeGroupWeights(cOverlapGroup* list, const cConnectionModel& model)
{
  for (cOverlapGroup* group = list; group; group = group->next)
    group->ComputeWeight(model);
}

// Needs the weights computed before. The strict comparison keeps the earliest of equal groups:
// weights 3, 7, 7 become 7, 3, 7 and the second group is returned.
cOverlapGroup* MoveHeaviestFirst(cOverlapGroup* list)
{
  if (!list)
    return nullptr;
  cOverlapGroup* best = list;
  for (cOverlapGroup* group = list->next; group; group = group->next)
    if (group->weight > best->weight)
      best = group;
  // Contents are exchanged instead of links, so the caller's pointer to the head of the list stays
  // valid.
  std::swap(list->items, best->items);
  std::swap(list->weight, best->weight);
  return best;
}

namespace OverlapLists {

// Empties every group whose only item is of the given kind; the caller does what the
// object needs before the item goes.
template <typename Action>
void DropLoneItems(cOverlapGroup* list, const cConnectionModel& model, cConnectionModel::eKind kind, Action action)
{
  for (cOverlapGroup* group = list; group; group = group->next) {
    cOverlapItem* item = group->items;
    if (item && !item->next && model.GetKind(item->object) == kind) {
      action(item);
      // The action has freed the item, so the pointer must go, or FreeOverlapGroups would free it
      // again. The empty group itself stays in the list.
      group->items = nullptr;
    }
  }
}

} // namespace OverlapLists

void DropLonePinRefs(cOverlapGroup* list, cConnectionModel& model)
{
  OverlapLists::DropLoneItems(list, model, cConnectionModel::ckPinRef,
                              [&model](cOverlapItem* item) { FreeOverlapItems(item, model); });
}

void DropLoneContacts(cOverlapGroup* list, cConnectionModel& model)
{
  OverlapLists::DropLoneItems(list, model, cConnectionModel::ckContactRef, [&model](cOverlapItem* item) {
    // Must come before the item is freed, since the object is read from the item and may be a copy
    // that is deleted with it.
    model.RemoveFromOwner(item->object);
    FreeOverlapItems(item, model);
  });
}

// Deletes the items, but an object only when the item owns it as a copy. A null list is accepted,
// which lets FreeOverlapGroups pass emptied groups.
void FreeOverlapItems(cOverlapItem* items, cConnectionModel& model)
{
  while (items) {
    cOverlapItem* next = items->next;
    if (items->ownsCopy)
      model.DeleteCopy(items->object);
    delete items;
    items = next;
  }
}

void FreeOverlapGroups(cOverlapGroup* list, cConnectionModel& model)
{
  while (list) {
    cOverlapGroup* next = list->next;
    FreeOverlapItems(list->items, model);
    delete list;
    list = next;
  }
}
