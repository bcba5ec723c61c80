// The job's copper objects as outline polygons on the layers they occupy.
#include "autorouter/armain.h"
#include "autorouter/armatrix.h"
#include "autorouter/arpaint.h"
#include "autorouter/arraster.h"
#include "autorouter/arstruct.h"
#include "autorouter/arvoronoi_obstacles.h"
#include "checks/designrules.h"
#include "geometry/contour.h"
#include "geometry/primitiv.h"
#include "geometry/shapes.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// The facet tolerance of every obstacle outline.
constexpr int kVorFacetMode = -3;
// A board layer number, not a router layer index: VorLayerWalk passes it through LayerMap() before
// comparing it with router layers.
constexpr int kVorBottomBoardLayer = 16;
constexpr double kVorQuarterTurn = M_PI / 2;
constexpr int32_t kVorOutlineRecords = 8192;

// Only the first contour of an outline is added.
void VorAddFirstContour(cAutoVoronoiMain& job, const cContour* outline)
{
  if (outline == nullptr || outline->IsTerminator())
    return;
  std::vector<std::pair<int32_t, int32_t>> points;
  points.reserve(size_t(outline->GetCount()));
  for (int32_t i = 0; i < outline->GetCount(); ++i) {
    const tPoint p = outline->GetPoint(i);
    points.emplace_back(p.x, p.y);
  }
  // No layer is passed along, so targetLayers has to describe the object before its outline is
  // built. The callers below fill it through VorTargetOne or VorAddRuns first.
  AddObstaclePolygon(job, points);
}

// Lends build a scratch contour and copies the points out before the contour goes away. build runs
// before this function returns, so the callers' lambdas may capture their locals by reference.
void VorAddOutline(cAutoVoronoiMain& job, const std::function<void(cContour*)>& build)
{
  tContourList store(NewContour(kVorOutlineRecords));
  if (!store)
    return;
  build(store.get());
  VorAddFirstContour(job, store.get());
}

void VorAddArcBand(cAutoVoronoiMain& job, double cx, double cy, double radius, double halfWidth, double start,
                   double sweep, bool roundCaps)
{
  tContourList store(NewContour(ArcScratchRecords));
  if (!store)
    return;
  // ArcScratchRecords is both the size requested for store and the limit told to the builder, so
  // the two have to change together.
  BuildArcContour(store.get(), ArcScratchRecords, cx, cy, radius, halfWidth, 0, start, sweep, false, roundCaps,
                  kVorFacetMode, kVorFacetMode);
  VorAddFirstContour(job, store.get());
}

// Replaces the whole table, so no layer of the previous object stays in it.
void VorTargetOne(cAutoVoronoiMain& job, int layer) { job.targetLayers.assign(1, uint8_t(layer)); }

// The routing grid takes entries only when the job has one; a job that only builds
// outlines has no grid memory.
bool VorHasRoutingGrid(const cAutoVoronoiMain& job)
{
  // The test also fails in mode 4: the converters then still go on to their outlines but paint
  // nothing into the grid.
  return job.matrix.Layers() > 0 && job.WorkingRecord().RoutingGrid > 0 && job.passMode != 4;
}

// The grid entries go to the layers of the target table.
void VorPaintTargets(cAutoVoronoiMain& job)
{
  // At most 16 layers are taken over; the bound protects the paint table, and further targets get
  // no grid entries.
  job.paint.layerCount = 0;
  for (uint8_t l : job.targetLayers)
    if (job.paint.layerCount < 16)
      job.paint.layers[job.paint.layerCount++] = l;
}

void VorSetPassMode(cAutoVoronoiMain& job, int mode)
{
  // The converters here test passMode while the paint settings carry passKind; setting both in one
  // place keeps them equal.
  job.passMode = mode;
  job.paint.passKind = mode;
}

// Announces the cells drawn since the last reset: objects after the first pass, the
// diagonal blocks after the second.
void VorMarkDrawnArea(cAutoVoronoiMain& job, bool diagonal)
{
  const cArMatrix& m = job.matrix;
  // A left edge beyond the right one marks an empty box: nothing was painted, so there is nothing
  // to announce.
  if (m.Layers() == 0 || m.paintedX1 > m.paintedX2)
    return;
  if (diagonal)
    job.matrix.CountDiagonal(m.paintedX1, m.paintedY1, m.paintedX2, m.paintedY2);
  else
    job.matrix.CountObjects(m.paintedX1, m.paintedY1, m.paintedX2, m.paintedY2);
}

// The layers in walking order: the bottom one first when the walk ends on it.
std::vector<int> VorLayerWalk(const cAutoVoronoiMain& job, int first, int last)
{
  // VorAddRuns merges only neighbours in this order, so putting the bottom layer next to the first
  // one lets equal outer layers share an outline. With router layers 0 to 3 and 3 the bottom, the
  // walk is 3, 0, 1, 2: a pad of 60 outside and 50 inside makes two runs, where 0, 1, 2, 3 would
  // make three.
  std::vector<int> walk;
  const int bottom = job.LayerMap()[kVorBottomBoardLayer];
  if (last == bottom) {
    walk.push_back(bottom);
    for (int l = first; l < bottom; ++l)
      walk.push_back(l);
  } else {
    for (int l = first; l <= last; ++l)
      walk.push_back(l);
  }
  return walk;
}

// Runs of layers that share diameter, shape and the per-layer value; one outline each.
void VorAddRuns(cAutoVoronoiMain& job, const std::vector<int>& walk, const std::function<int32_t(int)>& diameter,
                const std::function<int32_t(int)>& shape, const std::function<void(int32_t, int32_t)>& build)
{
  for (size_t from = 0; from < walk.size();) {
    const int l = walk[from];
    const int32_t d = diameter(l);
    const int32_t s = shape(l);
    // This value is not handed to build, yet a change in it ends the run, so layers of equal
    // diameter and shape can still get separate outlines. The mask keeps the index within 0 to 15.
    const int32_t value = job.paint.viaSize[l & 15];
    size_t to = from + 1;
    while (to < walk.size() && diameter(walk[to]) == d && shape(walk[to]) == s &&
           job.paint.viaSize[walk[to] & 15] == value)
      ++to;
    // The run's layers must be in place before build is called, because painting reads them from
    // the job.
    job.targetLayers.clear();
    for (size_t i = from; i < to; ++i)
      job.targetLayers.push_back(uint8_t(walk[i]));
    build(d, s);
    from = to;
  }
}

// Board units per turn of a rotation word.
constexpr int kVorFullTurn = 4096;

// The result -1 makes AddObstacleGroup skip the group. Kinds without a case of their own, such as
// 1, 4 and 5, fall into class 0, the only class that mode 4 handles.
int VorClassOfKind(int kind)
{
  switch (kind) {
  case 0:
    return -1;
  case 2:
    return 1;
  case 3:
    return 2;
  case 6:
    return 5;
  default:
    return 0;
  }
}

} // namespace

// Cuts the range at multiples of a quarter turn, so no piece crosses such a multiple. A pair holds
// start and sweep in radians, not start and end: 0.5 to 2.0 gives about (0.5, 1.07) and (1.57,
// 0.43). The end must not lie before the start, or the sweep turns negative.
std::vector<std::pair<double, double>> ArcObstaclePieces(double start, double end)
{
  std::vector<std::pair<double, double>> pieces;
  double at = start;
  double next = std::ceil(start / kVorQuarterTurn) * kVorQuarterTurn;
  while (true) {
    const double to = std::min(next, end);
    pieces.emplace_back(at, to - at);
    if (to >= end)
      break;
    at = to;
    next = at + kVorQuarterTurn;
  }
  return pieces;
}

void AddWireObstacle(cAutoVoronoiMain& job, const tWire& wire)
{
  const bool rippedUp = (wire.flags & kObjRippedUp) != 0;
  if (job.passMode == 4 && rippedUp)
    return;
  const int groupClass = job.groupClass;
  // Class 6 holds for this wire alone. It keeps a ripped-up wire out of the routing grid, which
  // takes only class 0 here, while its outline is still added.
  if (groupClass == 0 && rippedUp)
    job.groupClass = 6;
  VorTargetOne(job, wire.layer);
  if (job.groupClass == 0 && VorHasRoutingGrid(job)) {
    VorPaintTargets(job);
    PaintHugging(job, wire.x1, wire.y1, wire.x2, wire.y2, wire.layer, wire.width / 2);
  }
  VorAddOutline(job, [&](cContour* at) {
    at->SetRoundedLine(wire.x1, wire.y1, wire.x2, wire.y2, wire.width, kVorFacetMode);
  });
  // The class belongs to the whole group; left at 6, it would keep the wires that follow out of
  // the grid as well.
  job.groupClass = groupClass;
}

void AddArcObstacle(cAutoVoronoiMain& job, const tArc& arc)
{
  VorTargetOne(job, arc.layer);
  // Each piece becomes an obstacle of its own, and round ends, when set, go on the inner cuts too.
  for (const auto& piece : ArcObstaclePieces(arc.startAngle, arc.endAngle))
    VorAddArcBand(job, arc.cx, arc.cy, arc.radius, arc.halfWidth, piece.first, piece.second, arc.roundEnds != 0);
}

void AddCircleObstacle(cAutoVoronoiMain& job, const tCircle& circle)
{
  VorTargetOne(job, circle.layer);
  const int32_t half = circle.width / 2;
  // A ring is added as four quarter bands because an outline passes on only its first contour and
  // so cannot carry a hole. Width 0, or a half width that reaches the centre, makes a full disc
  // instead: radius 100 with width 240 gives a diameter of 440, with width 0 a diameter of 200.
  if (circle.width != 0 && half < circle.radius) {
    for (int quarter = 0; quarter < 4; ++quarter)
      VorAddArcBand(job, circle.x, circle.y, circle.radius, half, quarter * kVorQuarterTurn, kVorQuarterTurn, false);
    return;
  }
  VorAddOutline(job, [&](cContour* at) {
    at->SetCircle(circle.x, circle.y, 2 * circle.radius + 2 * half, kVorFacetMode, 0);
  });
}

void AddRectangleObstacle(cAutoVoronoiMain& job, const tRect& rect)
{
  VorTargetOne(job, rect.layer);
  const cTransformation turn(cRotation(uint16_t(rect.angle)), 0, 0);
  VorAddOutline(job, [&](cContour* at) {
    at->SetTransformedShape(rect.x, rect.y, rect.width, rect.height, 0, 0, turn, kVorFacetMode);
  });
}

// Chooses the direction code for PaintImpact. An unturned pad gives 8 or 10 by its longer side, a
// diagonal one 12 or 14; -1 means that the pad gets no grid entry, only its outline.
int SmdGridDirection(const tSmd& smd)
{
  const int angle = smd.angle & cRotation::AngleMask;
  const bool tall = smd.dx < smd.dy;
  if (angle == 0)
    return tall ? 8 : 10;
  // The division drops the fraction: 512 gives exactly 45, and 520 (45.7 degrees) still counts as
  // 45, but 511 gives 44 and is not diagonal.
  int degrees = angle * 360 / kVorFullTurn;
  // A tall pad is treated as a wide one turned by a quarter, and the sign keeps the result below
  // 360. A tall pad at 45 becomes 135 and returns 14; at 315 it becomes 225 and returns 12.
  if (tall)
    degrees += degrees < 180 ? 90 : -90;
  switch (degrees) {
  case 45:
  case 225:
    return 12;
  case 135:
  case 315:
    return 14;
  default:
    return -1;
  }
}

void AddSmdObstacle(cAutoVoronoiMain& job, const tSmd& smd)
{
  VorTargetOne(job, smd.layer);
  const int direction = SmdGridDirection(smd);
  // Classes above 2 are not painted, so a kind 3 group, walked as class 2 and again as class 3, is
  // painted only the first time. Codes from 12 up are the diagonals.
  if (job.groupClass <= 2 && direction >= 0 && VorHasRoutingGrid(job)) {
    VorPaintTargets(job);
    PaintImpact(job, smd.x, smd.y, smd.dx, smd.dy, direction, direction >= 12);
  }
  const cTransformation turn(cRotation(uint16_t(smd.angle)), 0, 0);
  VorAddOutline(job, [&](cContour* at) {
    at->SetTransformedShape(smd.x, smd.y, smd.dx, smd.dy, 0, smd.roundness, turn, kVorFacetMode);
  });
}

void AddPadObstacle(cAutoVoronoiMain& job, const tPad& pad)
{
  const cRotation rotation(uint16_t(pad.angle));
  VorAddRuns(
      job, VorLayerWalk(job, 0, job.LastRouterLayer()), [&](int l) { return PadDiameterOnLayer(job, pad, l); },
      [&](int l) { return PadShapeOnLayer(job, pad, l); },
      [&](int32_t d, int32_t shape) {
        // The grid gets a d by d area whatever the pad's shape, and only for an unturned pad; the
        // outline below follows shape and rotation.
        if (job.groupClass <= 2 && (pad.angle & cRotation::AngleMask) == 0 && VorHasRoutingGrid(job)) {
          VorPaintTargets(job);
          PaintImpact(job, pad.x, pad.y, d, d, 0, false);
        }
        // Another shape value leaves no outline on this run's layers, though the area above may
        // already have been painted.
        if (shape < 0 || shape > 4)
          return;
        VorAddOutline(job, [&](cContour* at) {
          if (shape == 0) {
            at->SetTransformedShape(pad.x, pad.y, d, d, 0, 0, cTransformation(rotation, 0, 0), kVorFacetMode);
            return;
          }
          // Without design rules the elongation is 0.
          const int32_t elongation = job.designRules ? job.designRules->GetPadElongation(shape, d) : 0;
          at->SetPadShape(pad.x, pad.y, d, 0, rotation, kVorFacetMode, elongation, shape == 4);
        });
      });
}

void AddViaObstacle(cAutoVoronoiMain& job, const tVia& via)
{
  const bool rippedUp = (via.flags & kObjRippedUp) != 0;
  // The test names class 0, unlike the one for wires, but AddObstacleGroup lets only class 0
  // through in mode 4, so both skip the same groups when called from there.
  if (job.passMode == 4 && job.groupClass == 0 && rippedUp)
    return;
  const int groupClass = job.groupClass;
  if (groupClass == 0 && rippedUp)
    job.groupClass = 6;
  // A via gets outlines only, no grid entries, and only on the layers from its first to its last.
  VorAddRuns(
      job, VorLayerWalk(job, via.firstLayer, via.lastLayer), [&](int l) { return ViaDiameterOnLayer(job, via, l); },
      [&](int l) { return ViaShapeOnLayer(job, via, l); },
      [&](int32_t d, int32_t shape) {
        if (shape < 0 || shape > 2)
          return;
        VorAddOutline(job, [&](cContour* at) {
          if (shape == 0)
            at->SetTransformedShape(via.x, via.y, d, d, 0, 0, IdentityTransformation, kVorFacetMode);
          else
            at->SetPadShape(via.x, via.y, d, 0, cRotation(), kVorFacetMode, 0, false);
        });
      });
  job.groupClass = groupClass;
}

void AddPolygonObstacle(cAutoVoronoiMain& job, const tArPolygon& polygon)
{
  // A plane lies on a layer this model has none of.
  if (polygon.contour == nullptr || polygon.contour->IsTerminator() || (polygon.pour & kArPourPlane))
    return;
  // A keep-out or cost area (classes 1 to 3) counts only once the polygon engine made
  // its outline.
  if (job.groupClass >= 1 && job.groupClass <= 3 && !(polygon.contour->GetFlags() & cContour::EngineOuter))
    return;
  // A pad's own shape counts in the diagonal pass no more than its area does.
  const bool yields = (polygon.pour & kArPourYields) != 0 && job.groupClass == 0;
  if (job.passMode == 4 && (polygon.shape || yields))
    return;
  VorTargetOne(job, polygon.layer);
  if (VorHasRoutingGrid(job)) {
    VorPaintTargets(job);
    cPolygonAutoRouter(job, polygon.contour).FillGrid(polygon.contour, polygon.shape != 0 || yields);
  }
  // A pour is poured again around the copper laid across it: no obstacle to the tracks
  // of this model, which knows no costs.
  if (yields)
    return;
  // Only class 0 is widened by its isolation, and a negative isolation counts as 0. Half width 50
  // with isolation 30 gives 160 in class 0 and 100 in the other classes.
  int32_t a = 2 * polygon.halfWidth;
  if (job.groupClass == 0)
    a += 2 * std::max(int32_t(polygon.isolate), 0);
  // Even an outline of no width becomes a strip one unit wider than the routing grid: with a grid
  // of 199, the 160 above is raised to 200.
  const int32_t width = std::max(a, int32_t(job.WorkingRecord().RoutingGrid) + 1);
  // Each edge becomes an obstacle of its own and the interior is not covered. No edge is made from
  // the last point back to the first, so the ring closes only where the contour repeats its first
  // point.
  for (const cContour* c = polygon.contour; !c->IsTerminator(); c = c->Next())
    for (int32_t i = 0; i + 1 < c->GetCount(); ++i) {
      const tPoint p = c->GetPoint(i);
      const tPoint q = c->GetPoint(i + 1);
      VorAddOutline(job, [&](cContour* at) { at->SetRoundedLine(p.x, p.y, q.x, q.y, width, kVorFacetMode); });
    }
}

void AddObstacleGroup(cAutoVoronoiMain& job, tSegment& group)
{
  if (!(group.flags & kSegPresent))
    return;
  // The chained group is handled even when this group's own kind is skipped below. It leaves its
  // class in job.groupClass, so this group's class may be set only after the call.
  if (group.chain != nullptr)
    AddObstacleGroup(job, *group.chain);
  int groupClass = VorClassOfKind(group.flags & kSegKindMask);
  if (groupClass < 0)
    return;
  // Mode 3 takes only groups of kind 3, which the first walk added as class 2, and adds them again
  // as class 3.
  if (job.passMode == 3) {
    if (groupClass != 2)
      return;
    groupClass = 3;
  }
  if (job.passMode == 4 && groupClass != 0)
    return;
  job.groupClass = groupClass;
  // Mode 1 skips this half, mode 2 the wires, arcs and polygons below; modes 0, 3 and 4 take both.
  if (job.passMode != 1) {
    for (const tPad* pad = group.pads; pad != nullptr; pad = pad->next)
      AddPadObstacle(job, *pad);
    for (const tSmd* smd = group.smds; smd != nullptr; smd = smd->next)
      AddSmdObstacle(job, *smd);
    for (const tRect* rect = group.rects; rect != nullptr; rect = rect->next)
      AddRectangleObstacle(job, *rect);
    for (const tCircle* circle = group.circles; circle != nullptr; circle = circle->next)
      AddCircleObstacle(job, *circle);
    for (const tVia* via = group.vias; via != nullptr; via = via->next)
      AddViaObstacle(job, *via);
  }
  if (job.passMode != 2) {
    for (const tWire* wire = group.wires; wire != nullptr; wire = wire->next)
      AddWireObstacle(job, *wire);
    for (const tArc* arc = group.arcs; arc != nullptr; arc = arc->next)
      AddArcObstacle(job, *arc);
    for (const tArPolygon* polygon = group.polygons; polygon != nullptr; polygon = polygon->next)
      AddPolygonObstacle(job, *polygon);
  }
}

bool AddJobObstacles(cAutoVoronoiMain& job, tSignal& signal)
{
  // The box is reset once per signal and not between the walks, so the second VorMarkDrawnArea
  // still covers the cells of the first.
  job.matrix.ResetPaintedBox();
  SetupClearances(job, signal);
  job.paint.mode = 0;
  job.paint.adding = true;
  job.paint.singleSegment = signal.segments != nullptr && signal.segments->next == nullptr;
  job.groupClass = 0;
  // A previous call leaves the job in mode 4 or 3, so the mode has to be set back before the first
  // walk.
  VorSetPassMode(job, 0);
  bool kindThree = false;
  for (tSegment* group = signal.segments; group != nullptr; group = group->next) {
    kindThree = kindThree || (group->flags & kSegKindMask) == 3;
    AddObstacleGroup(job, *group);
  }
  VorMarkDrawnArea(job, false);
  VorSetPassMode(job, 4);
  for (tSegment* group = signal.segments; group != nullptr; group = group->next)
    AddObstacleGroup(job, *group);
  VorMarkDrawnArea(job, true);
  // Mode 3 rejects other kinds, so without a group of kind 3 this walk would add nothing.
  if (kindThree) {
    VorSetPassMode(job, 3);
    for (tSegment* group = signal.segments; group != nullptr; group = group->next)
      AddObstacleGroup(job, *group);
  }
  return true;
}

bool AddJobObstacles(cAutoVoronoiMain& job, tSegment* list)
{
  // A list of no signal (outline, restricts, obstacles) keeps the clearances of class 0.
  tSignal pseudo{};
  pseudo.segments = list;
  return AddJobObstacles(job, pseudo);
}
