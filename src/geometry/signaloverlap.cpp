/*
 * Gathers the objects of one signal into groups that are connected among themselves. The
 * constructor fills a table of points; BuildGroups first groups the polygon pieces, then takes a
 * point from the table and follows wires, contacts and shared positions until nothing new turns
 * up. The objects found form a chain, newest first, which joins the group of a polygon it touches
 * or starts a group of its own. The working layers, the last searched point, the chain and the
 * joined group are members that carry the state of the current search from method to method.
 */
#include "geometry/signaloverlap.h"

#include "geometry/contour.h"
#include "kelvoassert.h"
#include "messages.h"
#include "output/plotting.h"

#include <polyclipping/clipper.hpp>

#include <cstdlib>

namespace SignalOverlap {

// Within this distance a point touches a polygon piece.
constexpr int32_t kTouchDistance = 2;

// A wire connects on its layer; an airwire on every copper layer.
cLayerSet WireLayers(int wireLayer)
{
  cLayerSet layers(wireLayer);
  if (wireLayer == kUnroutedLayer)
    layers |= SignalLayers;
  return layers;
}

int64_t FloorDivide(int64_t a, int64_t b)
{
  const int64_t q = a / b;
  // Rounds down where C++ truncates toward zero: with b = 100, -5 gives -1 and 5 gives 0.
  // Truncation would put both into cell 0 and hide the hatch line between them.
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

ClipperLib::Path ToPath(const cContour* contour)
{
  ClipperLib::Path path;
  for (int32_t i = 0; i < contour->GetCount(); ++i) {
    const tPoint p = contour->GetPoint(i);
    path.push_back(ClipperLib::IntPoint(p.x, p.y));
  }
  return path;
}

} // namespace SignalOverlap

int32_t BoxDistance(const cBox& box, int32_t x, int32_t y)
{
  int64_t dx = 0;
  if (x < box.left)
    dx = int64_t(box.left) - x;
  else if (x > box.right)
    dx = int64_t(x) - box.right;
  int64_t dy = 0;
  if (y < box.bottom)
    dy = int64_t(box.bottom) - y;
  else if (y > box.top)
    dy = int64_t(y) - box.top;
  // The larger of the two gaps is 0 inside the box and at most the true distance: a point 3 right
  // of and 4 above the box gives 4 instead of 5. Touches can therefore rule out a piece by it.
  const int64_t d = std::max(dx, dy);
  return d > INT32_MAX ? INT32_MAX : int32_t(d);
}

int IntersectContours(const cContour* a, const cContour* b, cContour* result)
{
  ClipperLib::Clipper clipper;
  clipper.AddPath(SignalOverlap::ToPath(a), ClipperLib::ptSubject, true);
  clipper.AddPath(SignalOverlap::ToPath(b), ClipperLib::ptClip, true);
  ClipperLib::Paths solution;
  clipper.Execute(ClipperLib::ctIntersection, solution, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
  // An overlap in several parts, or one with a hole, yields more than one path and is reported as
  // 0, the same as no overlap.
  if (solution.size() != 1 || solution.front().empty())
    return 0;
  const ClipperLib::Path& polygon = solution.front();
  int32_t n = 0;
  for (const ClipperLib::IntPoint& p : polygon)
    result->SetPoint(n++, int32_t(p.X), int32_t(p.Y));
  if (n < 3) {
    result->Records()[0] = n;
    result->Terminate();
    return n;
  }
  result->Close(n);
  // A fixed value for a proper polygon, not its number of corners.
  return 3;
}

cSignalOverlapList::cSignalOverlapList(oAny* signal, const cLayerSet& layers, cSignalConnectionModel& model)
    : model(model), signal(signal), baseLayers{kPadsLayer, kUnroutedLayer, cLayerSet::BSEND}
{
  table.Clear();
  model.FillSignalPoints(signal, table, layers);
  filled = true;
}

int32_t cSignalOverlapList::BoxDistance(const cContour* piece, int32_t x, int32_t y) const
{
  const auto box = contourBoxes.constFind(piece);
  return ::BoxDistance(box != contourBoxes.constEnd() ? *box : piece->GetBoundingBox(), x, y);
}

cOverlapItem* cSignalOverlapList::AddObject(oAny* object, int layer, int32_t x, int32_t y, int value)
{
  // The first object of a new chain starts with no contacts visited.
  if (first)
    visitedContacts.clear();
  auto item = std::make_unique<cOverlapItem>();
  item->object = object;
  switch (model.GetKind(object)) {
  case cConnectionModel::ckWire: {
    // Remembers at which end the wire was reached, so that ExpandItem can go on from the opposite
    // one.
    item->atEnd = MarkWireReachedAt(table, model, object, x, y);
    workingLayers |= SignalOverlap::WireLayers(model.GetLayer(object));
    break;
  }
  case cConnectionModel::ckPad:
    workingLayers |= SignalLayers;
    item->object = model.MakePlacedCopy(object, x, y);
    item->ownsCopy = true;
    break;
  case cConnectionModel::ckSmd:
    workingLayers += layer;
    item->object = model.MakePlacedCopy(object, x, y);
    item->ownsCopy = true;
    break;
  case cConnectionModel::ckVia:
    workingLayers |= GetLayerSpanSet(model.GetViaSpan(object));
    break;
  case cConnectionModel::ckContactRef:
    // The layers are widened before the duplicate check, so a contact met again still opens its
    // layer to the search.
    if (layer == kPadsLayer)
      workingLayers |= SignalLayers;
    else
      workingLayers += layer;
    // A contact reached twice in one chain is added once.
    if (visitedContacts.contains(object))
      return nullptr;
    visitedContacts.insert(object);
    break;
  default:
    break;
  }
  item->signal = signal;
  item->first = first;
  item->value = int16_t(value);
  // New items go in front. BuildGroups relies on this to tell the items of the latest pass from
  // older ones.
  item->next = chain;
  chain = item.release();
  return chain;
}

bool cSignalOverlapList::Touches(const oAny* object, bool area, int layer, int32_t x, int32_t y,
                                 const cOverlapItem& piece) const
{
  using SignalOverlap::kTouchDistance;
  const cSignalConnectionModel::cPolygonInfo polygon = model.GetPolygonInfo(piece.object);
  const cContour* contour = piece.contour;
  // Objects without an area are tested by their single point, and here the layer has to match. For
  // the others the model supplies test points for the polygon's layer.
  if (!area) {
    return polygon.layer == layer && BoxDistance(contour, x, y) <= kTouchDistance &&
           contour->DistanceToPoint(x, y, true) <= kTouchDistance;
  }
  // A hatch spacing of 0 cannot separate anything: such a polygon counts as solid.
  const bool hatched = polygon.hatched && polygon.hatchSpacing > 0;
  const int64_t spacing = polygon.hatchSpacing;
  bool inside = false;
  bool outside = false;
  bool haveCell = false;
  int64_t cellX = 0;
  int64_t cellY = 0;
  int state = 0;
  int32_t tx = 0, ty = 0, radius = 0;
  while (model.GetPolygonTestPoint(object, state, polygon.width, polygon.layer, tx, ty, radius)) {
    // The exact distance is worked out just for points near the box. Farther ones keep a positive
    // value and count as outside.
    int32_t d = BoxDistance(contour, tx, ty);
    if (d <= kTouchDistance)
      d = contour->DistanceToPoint(tx, ty, true);
    (d < 0 ? inside : outside) = true;
    // One test point inside and one outside: the object crosses the outline.
    if (inside && outside)
      return true;
    if (d > kTouchDistance)
      continue;
    if (!hatched)
      return true;
    // In a hatched polygon only a hatch line connects; test points in two cells
    // straddle one.
    if (std::llabs(tx) % spacing == 0 || std::llabs(ty) % spacing == 0)
      return true;
    const int64_t cx = SignalOverlap::FloorDivide(tx, spacing);
    const int64_t cy = SignalOverlap::FloorDivide(ty, spacing);
    if (haveCell && (cx != cellX || cy != cellY))
      return true;
    if (!haveCell) {
      haveCell = true;
      cellX = cx;
      cellY = cy;
    }
  }
  return false;
}

void cSignalOverlapList::JoinTouchedPolygons(oAny* object, int layer, int32_t x, int32_t y)
{
  if (!hasPolygons)
    return;
  const cConnectionModel::eKind kind = model.GetKind(object);
  const bool area = kind == cConnectionModel::ckContactRef || kind == cConnectionModel::ckWire ||
                    kind == cConnectionModel::ckContact || kind == cConnectionModel::ckPad ||
                    kind == cConnectionModel::ckSmd || kind == cConnectionModel::ckVia;
  for (cOverlapGroup* group = groups; group;) {
    // Taken before the merge below, which deletes the group.
    cOverlapGroup* following = group->next;
    if (group != joinedGroup) {
      for (const cOverlapItem* item = group->items; item; item = item->next) {
        if (!item->contour || !Touches(object, area, layer, x, y, *item))
          continue;
        // The first group touched becomes the home of the current chain. Further ones are merged
        // into it, since the object connects them.
        if (joinedGroup)
          MergeGroups(joinedGroup, group);
        else
          joinedGroup = group;
        break;
      }
    }
    group = following;
  }
}

void cSignalOverlapList::MergeGroups(cOverlapGroup* target, cOverlapGroup* source)
{
  AppendItems(target, source->items);
  // The items now belong to the target, so the source must let go of them before it is deleted.
  source->items = nullptr;
  cOverlapGroup** link = &groups;
  while (*link && *link != source)
    link = &(*link)->next;
  if (*link)
    *link = source->next;
  delete source;
}

void cSignalOverlapList::AddPolygonPieces()
{
  for (oAny* polygon : model.GetPolygons(signal)) {
    const cSignalConnectionModel::cPolygonInfo info = model.GetPolygonInfo(polygon);
    for (const cContour* piece = info.outline; piece && !piece->IsTerminator(); piece = FindNextPolygon(piece)) {
      hasPolygons = true;
      first = true;
      chain = nullptr;
      // The new piece is still outside the groups, so the comparison below does not meet it. A
      // polygon is not a contact reference, so the result is not null.
      cOverlapItem* item = AddObject(polygon, info.layer, 0, 0, 0);
      item->contour = piece;
      contourBoxes.insert(piece, piece->GetBoundingBox());

      cOverlapGroup* receiving = nullptr;
      for (cOverlapGroup* group = groups; group;) {
        cOverlapGroup* following = group->next;
        bool overlaps = false;
        for (const cOverlapItem* other = group->items; other && !overlaps; other = other->next)
          overlaps = other->contour && model.GetPolygonInfo(other->object).layer == info.layer &&
                     other->contour->Overlaps(piece, 1);
        if (overlaps) {
          // The first overlapping group takes the piece, and later ones are merged into that group
          // because the piece bridges them.
          if (!receiving) {
            AppendItems(group, chain);
            receiving = group;
          } else {
            // Groups are visited in list order, so a group to be merged has to lie behind the
            // receiving one.
            bool after = false;
            for (const cOverlapGroup* g = receiving->next; g && !after; g = g->next)
              after = g == group;
            if (!after)
              Abort(TR("Inconsistency in Overlap list!"));
            MergeGroups(receiving, group);
          }
        }
        group = following;
      }
      if (!receiving)
        PrependGroup(groups, chain);
      chain = nullptr;
    }
  }
}

void cSignalOverlapList::TakeAllAt(int32_t x, int32_t y)
{
  searchX = x;
  searchY = y;
  int layer = 0;
  int value = 0;
  // AddObject may widen workingLayers, so the next call can find more at the same point: a via
  // reached on one layer opens the others it spans.
  while (oAny* object = table.TakeAt(x, y, workingLayers, &layer, &value)) {
    JoinTouchedPolygons(object, layer, x, y);
    AddObject(object, layer, x, y, value);
  }
}

void cSignalOverlapList::ExpandItem(const cOverlapItem& item)
{
  oAny* object = item.object;
  switch (model.GetKind(object)) {
  case cConnectionModel::ckWire: {
    int32_t x1, y1, x2, y2;
    model.GetWireEnds(object, x1, y1, x2, y2);
    workingLayers = baseLayers | SignalOverlap::WireLayers(model.GetLayer(object));
    // Searches the far end; the near one is where the wire was found.
    if (item.atEnd)
      TakeAllAt(x1, y1);
    else
      TakeAllAt(x2, y2);
    break;
  }
  case cConnectionModel::ckContactRef: {
    const QString tag = model.GetRouteTag(object);
    if (!tag.isEmpty()) {
      const oAny* element = model.GetElement(object);
      // Contacts of one element that share a non-empty route tag count as connected without a
      // wire, so the search goes on at the centre of each.
      for (oAny* other : model.GetContactRefs(signal)) {
        if (model.GetElement(other) != element || model.GetRouteTag(other) != tag)
          continue;
        workingLayers = baseLayers + model.GetLayer(other);
        int32_t cx = 0, cy = 0;
        model.GetCenter(other, cx, cy);
        TakeAllAt(cx, cy);
      }
    }
    // Pad-shape wires add their layers at the point searched last.
    for (int wireLayer : model.GetPadShapeWireLayers(object)) {
      workingLayers = baseLayers + wireLayer;
      TakeAllAt(searchX, searchY);
    }
    break;
  }
  default:
    break;
  }
}

cOverlapGroup* cSignalOverlapList::BuildGroups()
{
  joinedGroup = nullptr;
  hasPolygons = false;
  groups = nullptr;
  if (!filled)
    return nullptr;
  // The pieces come first because JoinTouchedPolygons compares objects with the groups made here.
  AddPolygonPieces();

  first = true;
  chain = nullptr;
  int layer = 0;
  int value = 0;
  int32_t x = 0, y = 0;
  oAny* object = table.TakeFirst(&layer, &x, &y, &value);
  while (object) {
    cOverlapItem* passEnd = chain;
    workingLayers = baseLayers;
    joinedGroup = nullptr;
    searchX = x;
    searchY = y;
    do {
      JoinTouchedPolygons(object, layer, x, y);
      AddObject(object, layer, x, y, value);
      // Later objects at this point belong to the same chain, so the visited contacts must be kept
      // from here on.
      first = false;
      object = table.TakeAt(x, y, workingLayers, &layer, &value);
    } while (object);
    // Passes over the items added since the previous pass, newest first.
    while (chain != passEnd) {
      // Expanding puts new items in front of newest, outside the current walk; the next pass
      // covers them. If A brings in B and C, the second pass expands those two, and a pass that
      // adds nothing ends the loop.
      cOverlapItem* newest = chain;
      for (cOverlapItem* item = newest; item != passEnd; item = item->next)
        ExpandItem(*item);
      passEnd = newest;
    }
    if (chain) {
      // Joining waits until the chain is complete, so objects found late can still tie it to a
      // polygon.
      if (joinedGroup)
        AppendItems(joinedGroup, chain);
      else
        PrependGroup(groups, chain);
    }
    first = true;
    chain = nullptr;
    object = table.TakeFirst(&layer, &x, &y, &value);
  }
  joinedGroup = nullptr;
  return groups;
}
