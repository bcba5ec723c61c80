#include "geometry/overlap.h"

#include "geometry/geomutils.h"
#include "output/plotting.h"

#include <cstdlib>

int PointBucket(int32_t x, int32_t y)
{
  // Division truncates toward zero, so the cells next to an axis are wider.
  const int64_t cells = int64_t(x / kPointCellSize) + int64_t(y / kPointCellSize);
  return int(std::llabs(cells) % 100);
}

bool cPointEntry::Meets(const cLayerSet& layers) const
{
  const int low = span & 0x0F;
  const int high = span >> 4;
  if (high >= low)
    return (GetLayerSpanSet(span) & layers).Any();
  return layers.Contains(layer);
}

void cPointTable::Clear()
{
  for (cPointEntry*& head : heads)
    head = nullptr;
}

void cPointTable::Free()
{
  for (cPointEntry*& head : heads) {
    while (head) {
      cPointEntry* next = head->next;
      delete head;
      head = next;
    }
  }
}

void cPointTable::Add(int32_t x, int32_t y, int layer, oAny* object, int value, uint8_t span)
{
  cPointEntry*& head = heads[PointBucket(x, y)];
  head = new cPointEntry{x, y, int16_t(value), uint8_t(layer), span, false, object, head};
}

void cPointTable::MarkUsedAt(int32_t x, int32_t y, const cLayerSet& layers)
{
  for (cPointEntry* e = heads[PointBucket(x, y)]; e; e = e->next)
    if (!e->taken && e->x == x && e->y == y && e->Meets(layers))
      e->taken = true;
}

oAny* cPointTable::TakeAt(int32_t x, int32_t y, const cLayerSet& layers, int* layer, int* value)
{
  for (cPointEntry* e = heads[PointBucket(x, y)]; e; e = e->next) {
    if (!e->taken && e->x == x && e->y == y && e->Meets(layers)) {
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

oAny* cPointTable::TakeFirst(int* layer, int32_t* x, int32_t* y, int* value)
{
  for (cPointEntry* head : heads) {
    for (cPointEntry* e = head; e; e = e->next) {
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

void cPointTable::MarkObjectUsedAt(int32_t x, int32_t y, const oAny* object)
{
  for (cPointEntry* e = heads[PointBucket(x, y)]; e; e = e->next)
    if (!e->taken && e->x == x && e->y == y && e->object == object)
      e->taken = true;
}

void cPointTable::ReplaceObject(oAny* newObject, const oAny* oldObject)
{
  for (cPointEntry* head : heads)
    for (cPointEntry* e = head; e; e = e->next)
      if (!e->taken && e->object == oldObject)
        e->object = newObject;
}

void cPointTable::SetExemptPoint(int32_t x, int32_t y)
{
  hasExemptPoint = true;
  exemptX = x;
  exemptY = y;
}

bool cPointTable::HasThirdEntry(const cPointEntry* s, const cPointEntry* candidate) const
{
  for (const cPointEntry* e = heads[PointBucket(s->x, s->y)]; e; e = e->next)
    if (e != s && e != candidate && !e->taken && e->x == s->x && e->y == s->y && e->layer == s->layer)
      return true;
  return false;
}

cPointEntry* cPointTable::FindMergePartner(const cConnectionModel& model, cPointEntry* s, cPointEntry* start) const
{
  int32_t ax1, ay1, ax2, ay2;
  model.GetWireEnds(s->object, ax1, ay1, ax2, ay2);
  const int64_t x2 = 2 * int64_t(s->x);
  const int64_t y2 = 2 * int64_t(s->y);
  for (cPointEntry* c = start; c; c = c->next) {
    if (c->taken || c->object == s->object || c->x != s->x || c->y != s->y || c->layer != s->layer)
      continue;
    int32_t bx1, by1, bx2, by2;
    model.GetWireEnds(c->object, bx1, by1, bx2, by2);
    const int64_t sumAx = int64_t(ax1) + ax2, sumAy = int64_t(ay1) + ay2;
    const int64_t sumBx = int64_t(bx1) + bx2, sumBy = int64_t(by1) + by2;
    if (sumAx == sumBx && sumAy == sumBy)
      return c;
    // Directions from the shared point towards each wire's midpoint, doubled.
    const int64_t fA = x2 - sumAx, oA = y2 - sumAy;
    const int64_t gB = x2 - sumBx, tB = y2 - sumBy;
    if (oA * gB != fA * tB)
      continue;
    if (Sign(fA) == Sign(gB) && Sign(oA) == Sign(tB))
      return c;
    const bool exempt = hasExemptPoint && !exemptionSwitch && s->x == exemptX && s->y == exemptY;
    // A third wire ending at the joint keeps two wires in line apart.
    if (exempt || !HasThirdEntry(s, c))
      return c;
  }
  return nullptr;
}

void cPointTable::MergeWires(const cConnectionModel& model, const cMergeCallback& merge)
{
  for (cPointEntry* head : heads) {
    for (cPointEntry* s = head; s; s = s->next) {
      if (s->taken)
        continue;
      cPointEntry* candidate = s->next;
      while (cPointEntry* partner = FindMergePartner(model, s, candidate)) {
        oAny* survivor = merge(s->object, partner->object);
        if (!survivor) {
          candidate = partner->next;
          continue;
        }
        if (survivor == partner->object)
          std::swap(s->object, partner->object);
        ReplaceObject(s->object, partner->object);
        candidate = s->next;
      }
    }
  }
}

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
      weight += int32_t(extent / 406400);
      break;
    }
    default:
      break;
    }
  }
}

cOverlapList::cOverlapList(oAny* segment, int layer, cConnectionModel& model) : model(model), currentLayer(layer)
{
  table.Clear();
  model.FillSegmentPoints(segment, table);
  filled = true;
}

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
      ++stack[top].pointIndex;
      continue;
    }
    enter(next, x, y, value);
  }
}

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
  if (x == x1 && y == y1)
    table.MarkObjectUsedAt(x2, y2, wire);
  if (x == x2 && y == y2) {
    table.MarkObjectUsedAt(x1, y1, wire);
    return true;
  }
  return false;
}

cOverlapGroup* PrependGroup(cOverlapGroup*& list, cOverlapItem* items)
{
  auto* group = new cOverlapGroup;
  group->items = items;
  group->next = list;
  list = group;
  return group;
}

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

cOverlapGroup* MoveHeaviestFirst(cOverlapGroup* list)
{
  if (!list)
    return nullptr;
  cOverlapGroup* best = list;
  for (cOverlapGroup* group = list->next; group; group = group->next)
    if (group->weight > best->weight)
      best = group;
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
    model.RemoveFromOwner(item->object);
    FreeOverlapItems(item, model);
  });
}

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
