// Building the obstruction layer and the point test.
#include "routing/obstrlayer.h"

#include "checks/dfvias.h"
#include "kelvoassert.h"
#include "model/layerset.h"
#include "model/o_board.h"
#include "model/o_circle.h"
#include "model/o_contac.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "model/o_macro.h"
#include "model/o_multip.h"
#include "model/o_polygo.h"
#include "model/o_signal.h"
#include "model/o_via.h"
#include "model/o_wire.h"
#include "routing/routetoolutils.h"

#include <QString>

#include <boost/geometry/algorithms/correct.hpp>
#include <boost/geometry/algorithms/envelope.hpp>

#include <algorithm>
#include <cstring>


namespace ObstrLayerDetail {

// Package copper that a contact draws as part of its own shape; it obstructs through
// the contact.
constexpr uint32_t ContactCopperFlag = 0x10000;

// The layers whose objects count as obstructions for a route on the given layer: 1 gives {1, 17,
// 41}, 16 gives {16, 17, 42}, and 2 gives just {2, 17}.
cLayerSet TestLayers(int layer)
{
  cLayerSet layers;
  layers.Insert(layer);
  layers.Insert(17);
  if (layer == 1)
    layers.Insert(41);
  if (layer == 16)
    layers.Insert(42);
  return layers;
}


// A return inside the visitor ends the visit of that one object, not the loop; the collecting code
// below uses it like a continue.
template <class Visit>
void ForEachIn(const cObjectList& list, Visit visit)
{
  for (cObjectListIterator it(const_cast<cObjectList&>(list)); oAny* object = it.Current(); it.Next())
    visit(object);
}

bool IsPackageDrawing(const oAny* object)
{
  return object->ToWire() || object->ToPolygon() || object->ToRectangle() || object->ToCircle() ||
         object->ToText();
}

} // namespace ObstrLayerDetail

cObstructionLayer::cObstructionLayer(oSignal* signal, int32_t routingLayer, int32_t routeWidth)
    : routedSignal(signal), layer(routingLayer), width(routeWidth)
{
}

cObstructionLayer::~cObstructionLayer() = default;

// An entry's second value is the polygon's position in obstrPolyList. A position past the end is
// reported and answered with null, so callers have to skip that entry.
cObstructionPolygon* cObstructionLayer::PolygonOf(const PolyEntry& entry, const char* condition)
{
  if (entry.second >= obstrPolyList.size()) {
    ReportAssertion(QString::fromLatin1(condition), QString::fromLatin1(KELVO_SOURCE_FILE), __LINE__);
    return nullptr;
  }
  return obstrPolyList[entry.second].get();
}

// An answer already stored wins over the drawing's setting. Without a signal, board or drawing the
// answer is false, and pushable wires obstruct.
bool cObstructionLayer::ArePushableWiresLeftOut() const
{
  if (pushableWiresLeftOut)
    return *pushableWiresLeftOut;
  const oBoard* board = routedSignal ? routedSignal->GetBoard() : nullptr;
  const oDrawing* drawing = board ? board->GetOwnerDrawing() : nullptr;
  return drawing && drawing->GetSettings().obstacleMode == 2;
}

// Gathers from three sources: the board's own objects, the wires and vias of the other signals,
// and the packages of placed elements. The pointers are not owned here, except for the arcs made
// from circles, which temporaryObjects keeps alive.
void cObstructionLayer::CollectObstructionObjects(std::vector<oAny*>& objects)
{
  namespace D = ObstrLayerDetail;
  oBoard* board = routedSignal ? routedSignal->GetBoard() : nullptr;
  if (!board)
    return;
  const cLayerSet layers = D::TestLayers(layer);
  const bool pushing = ArePushableWiresLeftOut();
  // The answer holds for the layer as it is built, whatever the drawing's mode becomes.
  pushableWiresLeftOut = pushing;

  D::ForEachIn(board->GetChildren(), [&](oAny* object) {
    if (IsCutoutPolygon(object))
      return;
    // Holes obstruct on whatever layer they lie; everything else has to be on a tested layer or,
    // further down, on layer 20.
    if (object->ToHole() || layers.Contains(object->GetLayer())) {
      objects.push_back(object);
      return;
    }
    if (object->GetLayer() != 20)
      return;
    if (const oCircle* circle = object->ToCircle()) {
      // The circle's inside is free: only its line obstructs.
      std::unique_ptr<oWire> first, second;
      if (SplitCircleIntoArcs(circle, first, second)) {
        // The raw pointers are taken before the arcs move into temporaryObjects; moving a
        // unique_ptr leaves the arc at its address. The arcs must outlive this call because the
        // obstruction polygons refer to their objects again whenever an outline is made.
        objects.push_back(first.get());
        objects.push_back(second.get());
        temporaryObjects.push_back(std::move(first));
        temporaryObjects.push_back(std::move(second));
      }
    } else if (object->ToWire() || object->ToPolygon() || object->ToRectangle()) {
      objects.push_back(object);
    }
  });

  D::ForEachIn(board->GetSignals(), [&](oAny* signal) {
    if (signal == routedSignal || !signal->ToSignal())
      return;
    D::ForEachIn(signal->ToSignal()->GetChildren(), [&](oAny* object) {
      if (const oWire* wire = object->ToWire()) {
        // Only wires can be left out for the pusher; vias of other signals obstruct in both modes.
        if (layers.Contains(wire->layer) && !(pushing && IsPushableWire(wire)))
          objects.push_back(object);
      } else if (const oVia* via = object->ToVia()) {
        if (ViaSpanIntersects(via->GetSpan(), layers))
          objects.push_back(object);
      }
    });
  });

  D::ForEachIn(board->GetElements(), [&](oAny* item) {
    const oElement* element = item->ToElement();
    oPackage* package = element ? element->GetPlacedPackage() : nullptr;
    if (!package)
      return;
    D::ForEachIn(package->GetChildren(), [&](oAny* object) {
      if (object->ToHole()) {
        objects.push_back(object);
        return;
      }
      if (D::IsPackageDrawing(object)) {
        if (IsCutoutPolygon(object))
          return;
        const int objectLayer = object->GetLayer();
        // The contact copper flag matters on the tested layers only: flagged copper there is left
        // to its contact, while an object on layer 20 is taken with or without the flag.
        if (objectLayer == 20 || (layers.Contains(objectLayer) && !object->HasFlags(D::ContactCopperFlag)))
          objects.push_back(object);
        return;
      }
      const oContact* contact = object->ToContact();
      // Skipping a contact of the routed signal skips its attached shapes too. A contact without a
      // signal does obstruct, since Build has made sure that routedSignal is not null.
      if (!contact || contact->Signal() == routedSignal)
        return;
      if (layers.Contains(contact->GetLayer()))
        objects.push_back(object);
      // Each attached shape is tested by its own layer, so it can obstruct even where the contact
      // itself does not.
      if (const oContainer* shapes = contact->GetAttachedWires())
        for (oAny* shape : shapes->GetItems())
          if (layers.Contains(shape->GetLayer()))
            objects.push_back(shape);
    });
  });
}

void cObstructionLayer::BuildObstructionPolygons(const std::vector<oAny*>& objects)
{
  obstrPolyList.reserve(obstrPolyList.size() + objects.size());
  for (oAny* object : objects)
    obstrPolyList.push_back(GetRouteObstructionPolygon(object, routedSignal, uint8_t(layer), width));
}

// Drops the polygons that are missing or empty and closes the gaps, so an index entry has to carry
// the new position: if the second of three polygons is empty, the third is indexed as 1, not 2.
// Each ring is corrected before its box is taken.
void cObstructionLayer::IndexObstructions()
{
  std::vector<tObstructionPolygonPtr> kept;
  kept.reserve(obstrPolyList.size());
  std::vector<PolyEntry> entries;
  entries.reserve(obstrPolyList.size());
  for (tObstructionPolygonPtr& polygon : obstrPolyList) {
    if (!polygon || polygon->polygon.outer().empty())
      continue;
    boost::geometry::correct(polygon->polygon);
    tDoubleBox box;
    boost::geometry::envelope(polygon->polygon.outer(), box);
    entries.emplace_back(box, uint32_t(kept.size()));
    kept.push_back(std::move(polygon));
  }
  obstrPolyList = std::move(kept);
  // Inserted one by one, each with a split above 16 entries a node.
  for (const PolyEntry& entry : entries)
    spatialIndex.insert(entry);
}

// Everything derived from the previous polygons is cleared first, because marks, outlines and
// segment records refer to polygons by position. With no signal or board it returns false and
// built stays false, so the next IsPointFree tries again.
bool cObstructionLayer::Build()
{
  built = false;
  obstrPolyList.clear();
  freshOutlines.clear();
  marks.clear();
  segmentRecords.clear();
  walkAnswers.clear();
  startHeldKnown = false;
  startHeld.clear();
  spatialIndex.clear();
  queryIndex.clear();
  temporaryObjects.clear();
  boardKeepIn.clear();
  boardExtent = cBox();
  oBoard* board = routedSignal ? routedSignal->GetBoard() : nullptr;
  if (!routedSignal || !board)
    return false;
  boardExtent = board->GetExtent();
  MakeBoardKeepInContour(board, width, boardKeepIn);
  std::vector<oAny*> objects;
  CollectObstructionObjects(objects);
  BuildObstructionPolygons(objects);
  IndexObstructions();
  // Sized only now, since IndexObstructions may have shortened the list; FreshOutline uses one
  // position for all three vectors.
  freshOutlines.assign(obstrPolyList.size(), tFreshOutline());
  marks.assign(obstrPolyList.size(), tMarks());
  queryIndex = spatialIndex;
  built = true;
  return true;
}

// Builds the layer on first use. The index only narrows the choice: for the point (1000, 2000) it
// gives the polygons whose boxes meet 990 to 1010 by 1990 to 2010. The verdict comes from outlines
// made anew with the clearance reduced by 4, not from the stored polygons.
bool cObstructionLayer::IsPointFree(tPoint point)
{
  if (!built && !Build())
    return false;
  namespace bgi = boost::geometry::index;
  const tDoubleBox square(tDoublePoint(double(point.x) - 10, double(point.y) - 10),
                          tDoublePoint(double(point.x) + 10, double(point.y) + 10));
  std::vector<PolyEntry> entries;
  queryIndex.query(bgi::intersects(square), std::back_inserter(entries));
  std::sort(entries.begin(), entries.end(),
            [](const PolyEntry& a, const PolyEntry& b) { return a.second < b.second; });
  const tDoublePoint at(point.x, point.y);
  for (const PolyEntry& entry : entries) {
    const cObstructionPolygon* polygon = PolygonOf(entry, "PolyEntry.second < obstrPolyList.size()");
    if (!polygon)
      continue;
    tPolygon outline;
    // When no outline can be made, the point is reported as not free rather than the obstacle
    // being ignored.
    if (!MakeObstacleRing(polygon->object, polygon->clearance - 4, polygon->layer, polygon->mode == 0, outline))
      return false;
    // A PointInRing result of 0 is decided in the point's favour both times: it does not count as
    // inside the outer ring, and it does count as inside a hole.
    if (outline.outer().size() < 3 || PointInRing(at, outline.outer()) != 1)
      continue;
    const bool inHole = std::any_of(outline.inners().begin(), outline.inners().end(), [&at](const tRing& inner) {
      return inner.size() >= 3 && PointInRing(at, inner) >= 0;
    });
    if (!inHole)
      return false;
  }
  return true;
}

// Notes what HasShapeOf later compares: for a wire its ends, width, curve, cap and layer, for
// other objects the four sides of their area. The wire pointer is kept so that the comparison need
// not ask the object for its type again.
void cObstructionLayer::TakeShapeOf(const oAny* object, tKeptShape& kept)
{
  kept.object = object;
  kept.wireObject = object->ToWire();
  if (const oWire* wire = kept.wireObject) {
    const int32_t shape[8] = {wire->x1, wire->y1, wire->x2, wire->y2, wire->width, wire->curve, wire->cap, wire->layer};
    std::copy(std::begin(shape), std::end(shape), kept.shape);
  } else {
    const cBox& area = object->GetArea();
    const int32_t shape[8] = {area.left, area.bottom, area.right, area.top, 0, 0, 0, 0};
    std::copy(std::begin(shape), std::end(shape), kept.shape);
  }
}

// Needs a shape filled by TakeShapeOf, as it reads through kept.object; FreshOutline therefore
// tests mark.made first.
bool cObstructionLayer::HasShapeOf(const tKeptShape& kept)
{
  if (const oWire* wire = kept.wireObject)
    return wire->x1 == kept.shape[0] && wire->y1 == kept.shape[1] && wire->x2 == kept.shape[2] &&
           wire->y2 == kept.shape[3] && wire->width == kept.shape[4] && wire->curve == kept.shape[5] &&
           wire->cap == kept.shape[6] && wire->layer == kept.shape[7];
  const cBox& area = kept.object->GetArea();
  return area.left == kept.shape[0] && area.bottom == kept.shape[1] && area.right == kept.shape[2] &&
         area.top == kept.shape[3];
}

// Switching in either direction forgets all kept outlines and the answers that rest on them. A
// checkedInWalk of 0 matches no running walkaround, so each outline is checked again on its next
// use.
void cObstructionLayer::SetKeepOutlines(bool on)
{
  keepOutlines = on;
  for (tFreshOutline& kept : freshOutlines)
    kept = tFreshOutline();
  for (tMarks& mark : marks) {
    mark.made = mark.valid = false;
    mark.checkedInWalk = 0;
    mark.kept = tKeptShape();
  }
  segmentRecords.clear();
  walkAnswers.clear();
}

// Gives the outline for the object's present shape, or null when the index is out of range or no
// outline can be made. Without kept outlines the result lies in madeOutline and the next call
// overwrites it, so a caller cannot hold two at once.
const tPolygon* cObstructionLayer::FreshOutline(uint32_t index)
{
  if (index >= obstrPolyList.size())
    return nullptr;
  if (!keepOutlines || index >= freshOutlines.size()) {
    const cObstructionPolygon& polygon = *obstrPolyList[index];
    if (!MakeObstacleRing(polygon.object, polygon.clearance - 4, polygon.layer, polygon.mode == 0, madeOutline))
      return nullptr;
    return &madeOutline;
  }
  tFreshOutline& kept = freshOutlines[index];
  tMarks& mark = marks[index];
  // An outline checked in this walkaround was kept then; a kept one's marks name the
  // object it was made from, which is the polygon's for the life of the layer.
  const bool settled = settledWalk != 0 && mark.checkedInWalk == settledWalk;
  // Within a settled walkaround an outline is listed on its first use only; outside one, every
  // call adds it again, so the list may hold duplicates.
  if (!settled && outlinesRead)
    outlinesRead->push_back(index);
  if (!settled && (!mark.made || !HasShapeOf(mark.kept))) {
    const cObstructionPolygon& polygon = *obstrPolyList[index];
    // The crossings told for the old outline no longer hold.
    if (mark.made)
      ++outlineGeneration;
    // Set even when the making fails: the failure is kept like an outline and not tried again
    // until the object's shape changes.
    mark.made = true;
    mark.valid = MakeObstacleRing(polygon.object, polygon.clearance - 4, polygon.layer, polygon.mode == 0, kept.outline);
    TakeShapeOf(polygon.object, mark.kept);
  }
  if (settledWalk != 0)
    mark.checkedInWalk = settledWalk;
  return mark.valid ? &kept.outline : nullptr;
}

// While this object lives, FreshOutline compares each kept outline with its object once and then
// reuses it unchecked, so the objects must keep their shapes for that time. Scopes do not nest:
// the end of an inner one turns the repeated checks on again for the outer one.
cObstructionLayer::tShapesSettled::tShapesSettled(cObstructionLayer& owner) : layer(owner)
{
  // The marks of an earlier walkaround must never match: the count skips 0 and, once
  // round, starts the marks afresh.
  if (++layer.walkCount == 0) {
    for (tMarks& mark : layer.marks)
      mark.checkedInWalk = 0;
    layer.walkCount = 1;
  }
  layer.settledWalk = layer.walkCount;
}

cObstructionLayer::tShapesSettled::~tShapesSettled()
{
  layer.settledWalk = 0;
}

// FreshOutline is called for its side effect: it makes an outline again if its object changed and
// then raises the generation. The loop does not stop at the first change, so all listed outlines
// are up to date afterwards. An empty list holds.
bool cObstructionLayer::OutlinesStillHold(const std::vector<uint32_t>& indices)
{
  const uint32_t generation = outlineGeneration;
  for (uint32_t index : indices)
    FreshOutline(index);
  return outlineGeneration == generation;
}

size_t cObstructionLayer::tWalkKeyHash::operator()(const std::vector<double>& key) const
{
  uint64_t hash = 0x9E3779B97F4A7C15ull ^ key.size();
  for (double value : key) {
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    // Each value is mixed in before the next, so the order of the values counts. Multiplication
    // carries bits only upwards; the shift below brings the high half back into the low one.
    hash = (hash ^ bits) * 0xFF51AFD7ED558CCDull;
    hash ^= hash >> 32;
  }
  return size_t(hash);
}

// Since the order of the coordinates counts, the segment from a to b and the one from b to a
// generally hash differently.
size_t cObstructionLayer::tSegmentKeyHash::operator()(const tSegmentKey& key) const
{
  uint64_t hash = 0x9E3779B97F4A7C15ull;
  for (double value : {key.ax, key.ay, key.bx, key.by}) {
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    hash = (hash ^ bits) * 0xFF51AFD7ED558CCDull;
    hash ^= hash >> 32;
  }
  return size_t(hash);
}

void cObstructionLayer::FillSegmentRecord(const tDoublePoint& a, const tDoublePoint& b, tSegmentRecord& record)
{
  std::vector<PolyEntry> entries;
  FindEntriesOnSegment(a, b, entries);
  ++segmentQueries;
  // Sorted by position, the candidates come in the same order however the index tree returned
  // them.
  std::sort(entries.begin(), entries.end(),
            [](const PolyEntry& x, const PolyEntry& y) { return x.second < y.second; });
  record.outlines = outlineGeneration;
  record.candidates.clear();
  record.candidates.reserve(entries.size());
  for (const PolyEntry& entry : entries) {
    record.candidates.emplace_back();
    record.candidates.back().entry = entry;
  }
}

// Keeps the candidates and drops only their answers; -1 makes Crosses compute again. The new stamp
// at the end stops SegmentRecord from discarding the next answers on every call.
void cObstructionLayer::ForgetSegmentAnswers(tSegmentRecord& record)
{
  for (tSegmentCandidate& candidate : record.candidates) {
    candidate.crosses = -1;
    candidate.distanceKnown = false;
  }
  record.outlines = outlineGeneration;
}

// The reference is good only until the next call: without kept outlines that call refills the one
// scratch record, and with them it may empty the whole map once 262144 records are reached.
cObstructionLayer::tSegmentRecord& cObstructionLayer::SegmentRecord(const tDoublePoint& a, const tDoublePoint& b)
{
  if (!keepOutlines) {
    FillSegmentRecord(a, b, scratchRecord);
    return scratchRecord;
  }
  // A long route command keeps proposing new segments: the records go all at once
  // before they grow large.
  if (segmentRecords.size() >= (size_t(1) << 18))
    segmentRecords.clear();
  const auto [it, added] = segmentRecords.try_emplace(tSegmentKey{a.x(), a.y(), b.x(), b.y()});
  tSegmentRecord& record = it->second;
  // The entries on a segment stay what they are while the layer lives, the answers
  // only while no outline was made again.
  if (added)
    FillSegmentRecord(a, b, record);
  else if (record.outlines != outlineGeneration)
    ForgetSegmentAnswers(record);
  return record;
}

// The outline is looked at only while the answer is unknown, so a candidate must be passed with
// the segment its record was made for and with its own polygon's outline.
bool cObstructionLayer::Crosses(const tDoublePoint& a, const tDoublePoint& b, tSegmentCandidate& candidate,
                                const tPolygon& outline)
{
  if (candidate.crosses < 0)
    candidate.crosses = CrossesPolygon(a, b, outline.outer()) ? 1 : 0;
  return candidate.crosses == 1;
}

// Measures to the polygon stored by Build, whereas Crosses works on the outline it is given. The
// position is used unchecked, so the candidate must come from the present build.
double cObstructionLayer::Distance(const tDoublePoint& a, const tDoublePoint& b, tSegmentCandidate& candidate)
{
  if (!candidate.distanceKnown) {
    candidate.distance = DistanceToPolygon(a, b, obstrPolyList[candidate.entry.second]->polygon.outer());
    candidate.distanceKnown = true;
  }
  return candidate.distance;
}
