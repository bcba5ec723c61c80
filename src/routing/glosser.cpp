#include "routing/glosser.h"

#include "checks/designrules.h"
#include "cstools.h"
#include "geometry/geomutils.h"
#include "kelvoassert.h"
#include "model/o_drawin.h"
#include "model/o_wire.h"
#include "routing/contourmaker.h"
#include "routing/obstructionpolygon.h"
#include "routing/routepath.h"
#include "routing/routetoolutils.h"
#include "routing/violationdetector.h"

#include <clipper.hpp>

#include <QString>

#include <algorithm>
#include <cmath>
#include <iterator>


namespace GlosserDetail {

// How often the collinear pass may run after its first application in one merge.
constexpr int MaxCollinearRepeats = 25;
constexpr int MaxCycles = 4;
constexpr int MaxSweeps = 3;

bool AreAntiParallel(const oAny* a, const oAny* b)
{
  if (!IsStraightWire(a) || !IsStraightWire(b))
    return false;
  const oWire* w1 = a->ToWire();
  const oWire* w2 = b->ToWire();
  const double x1 = double(w1->x2) - w1->x1, y1 = double(w1->y2) - w1->y1;
  const double x2 = double(w2->x2) - w2->x1, y2 = double(w2->y2) - w2->y1;
  const double l1 = std::hypot(x1, y1), l2 = std::hypot(x2, y2);
  if (l1 == 0 || l2 == 0)
    return false;
  return std::fabs(x1 * x2 + y1 * y2 + l1 * l2) <= 1e-5;
}

// Whether the point is wound round by the closed outline, in whole units; a point on it
// counts as inside.
bool IsWoundRoundBy(tPoint point, const std::vector<tPoint>& outline)
{
  int winding = 0;
  const size_t n = outline.size();
  for (size_t i = 0; i < n; ++i) {
    const tPoint u = outline[i], v = outline[(i + 1) % n];
    const int side = ::Orientation(u, v, point);
    if (side == 0 && std::min(u.x, v.x) <= point.x && point.x <= std::max(u.x, v.x) &&
        std::min(u.y, v.y) <= point.y && point.y <= std::max(u.y, v.y))
      return true;
    if (u.y <= point.y) {
      if (v.y > point.y && side > 0)
        ++winding;
    } else if (v.y <= point.y && side < 0) {
      --winding;
    }
  }
  return winding != 0;
}

// The squared distance of the point from the segment a-b.
double SquaredDistanceToSegment(double px, double py, tPoint a, tPoint b)
{
  const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
  const double squared = dx * dx + dy * dy;
  const double t = squared > 0 ? std::clamp(((px - a.x) * dx + (py - a.y) * dy) / squared, 0.0, 1.0) : 0;
  const double ex = px - (a.x + t * dx), ey = py - (a.y + t * dy);
  return ex * ex + ey * ey;
}

// The squared distance between two segments: 0 when they cross or touch, which the
// signs of whole-unit cross products tell exactly.
double SquaredSegmentDistance(tPoint p, tPoint q, tPoint a, tPoint b)
{
  const int o1 = ::Orientation(p, q, a), o2 = ::Orientation(p, q, b);
  const int o3 = ::Orientation(a, b, p), o4 = ::Orientation(a, b, q);
  if (o1 * o2 <= 0 && o3 * o4 <= 0 && (o1 | o2 | o3 | o4) != 0)
    return 0;
  return std::min(std::min(SquaredDistanceToSegment(p.x, p.y, a, b), SquaredDistanceToSegment(q.x, q.y, a, b)),
                  std::min(SquaredDistanceToSegment(a.x, a.y, p, q), SquaredDistanceToSegment(b.x, b.y, p, q)));
}

// The corner's outline with a circle round it, so that a track far from the corner is
// told by one distance.
struct tMiterCorner {
  explicit tMiterCorner(std::vector<tPoint> outline) : points(std::move(outline))
  {
    cBox box;
    for (tPoint p : points)
      box.Unite(cBox(p.x, p.y, p.x, p.y));
    cx = (double(box.left) + box.right) / 2;
    cy = (double(box.bottom) + box.top) / 2;
    for (tPoint p : points)
      radius = std::max(radius, std::hypot(p.x - cx, p.y - cy));
  }
  std::vector<tPoint> points;
  double cx = 0, cy = 0, radius = 0;
};

// Whether a straight wire whose grown shape lies within the reach of its centre line
// keeps clear of the corner: a wire further than that reach, with two units for the
// rounding of the distances, from the circle round the corner, or outside the corner
// and as far from every edge of it, gives no piece when the corner is cut with it.
bool IsWireBeyondReachOfCorner(const oWire* wire, double shapeReach, const tMiterCorner& corner)
{
  const tPoint p = wire->OneEnd(), q = wire->OtherEnd();
  const double reach = shapeReach + 2;
  const double apart = reach + corner.radius;
  if (SquaredDistanceToSegment(corner.cx, corner.cy, p, q) > apart * apart)
    return true;
  const size_t n = corner.points.size();
  for (size_t i = 0; i < n; ++i)
    if (SquaredSegmentDistance(p, q, corner.points[i], corner.points[(i + 1) % n]) <= reach * reach)
      return false;
  return !IsWoundRoundBy(p, corner.points);
}

const oWire* CornerTestWire(const oAny* object, const tMiterCorner& corner)
{
  const oWire* wire = object->ToWire();
  return wire && wire->curve == 0 && corner.points.size() >= 3 ? wire : nullptr;
}

// The same told from the shape's outline.
bool IsBeyondReachOfCorner(const oAny* object, const cObstructionPolygon& shape, const tMiterCorner& corner)
{
  const oWire* wire = CornerTestWire(object, corner);
  return wire && IsWireBeyondReachOfCorner(wire, shape.GetReachFrom(wire->OneEnd(), wire->OtherEnd()), corner);
}

// The same told from the wire alone, with a reach that no shape of that key passes:
// most tracks the search box meets lie far from the corner, and their shapes need not
// be looked up.
bool IsSurelyBeyondReachOfCorner(const oAny* object, const tRouteShapeKey& key, const tMiterCorner& corner)
{
  const oWire* wire = CornerTestWire(object, corner);
  double reach = 0;
  return wire && GetWireShapeReachBound(wire, key.kind, key.distance, reach) &&
         IsWireBeyondReachOfCorner(wire, reach, corner);
}

} // namespace GlosserDetail

bool ReplaceGlossedRun(cRoutePath& path, const std::vector<oAny*>& added, const std::vector<oAny*>& old,
                       bool updateEnds, bool accept)
{
  if (!accept) {
    for (oAny* object : added)
      delete object;
    return false;
  }
  GlossingEngine& engine = GlossingEngine::Instance();
  engine.CountReplacedRun();
  if (engine.IsKeepingSearches()) {
    // A run that leaves nothing in its place may take the signal with it.
    if (added.empty())
      engine.EndSearchMemo();
    for (const oAny* object : old)
      engine.NoteReplaced(object);
    for (const oAny* object : added)
      engine.NoteReplaced(object);
  }
  cRoutePath add;
  add.objects = added;
  add.theSignal = path.theSignal;
  cRoutePath remove;
  remove.objects = old;
  remove.theSignal = path.theSignal;
  path.ReplaceSubPath(add, remove, updateEnds);
  return true;
}


GlossingEngine& GlossingEngine::Instance()
{
  // Never destroyed: glossing may run from the destructors of other long-lived objects.
  static GlossingEngine* engine = new GlossingEngine();
  return *engine;
}

GlossingEngine::GlossingEngine()
{
  passes.emplace_back(new NonOrthoWireGlossingPass());
  passes.emplace_back(new AcuteAngleGlossingPass());
  passes.emplace_back(new OrthoCornerGlossingPass());
  passes.emplace_back(new TopHatGlossingPass());
  passes.emplace_back(new ShortWireGlossingPass());
}

GlossingEngine::~GlossingEngine() = default;

void GlossingEngine::AnchorNeighbours(cRoutePath& path, std::vector<oWire*>& anchored)
{
  if (path.empty())
    return;
  oWire* before = path.GetWireBeforeStart();
  if (before && !before->GetRouteMark()) {
    before->SetRouteMark(1);
    anchored.push_back(before);
  }
  oWire* after = path.GetWireAfterEnd();
  if (after && after != before && !after->GetRouteMark()) {
    after->SetRouteMark(1);
    anchored.push_back(after);
  }
}

void GlossingEngine::ReleaseAnchors(std::vector<oWire*>& anchored)
{
  for (oWire* wire : anchored)
    wire->SetRouteMark(0);
  anchored.clear();
}

bool GlossingEngine::GlossPath(cRoutePath& path, bool orthoBends, bool mergeAfter)
{
  if (path.empty())
    return false;
  const cMaxClearanceScope clearance;
  const cMaxClearanceScope clearanceScope;
  orthoBendStyle = orthoBends;
  std::vector<oWire*> anchored;
  AnchorNeighbours(path, anchored);
  FoldBackWires(path);
  BeginSearchMemo(path);
  for (const oWire* wire : anchored)
    NoteTouched(wire);
  const bool changed = RunCycles(path);
  EndSearchMemo();
  ReleaseAnchors(anchored);
  if (!path.empty() && mergeAfter)
    MergeCollinearWires(path);
  return changed;
}

void GlossingEngine::GlossPaths(std::vector<cRoutePath*>& paths, bool orthoBends)
{
  const cMaxClearanceScope clearanceScope;
  orthoBendStyle = orthoBends;
  std::vector<oWire*> anchored;
  for (cRoutePath* path : paths) {
    AnchorNeighbours(*path, anchored);
    FoldBackWires(*path);
  }
  bool changed = false;
  // The neighbours anchored above need no note here: the collinear pass at the start of
  // every cycle finds them beside the path's ends before anything is searched.
  EndSearchMemo();
  const auto run = [this](cRoutePath& path) {
    ResumeSearchMemo(path);
    const bool result = RunCycles(path);
    PauseSearchMemo();
    return result;
  };
  for (int sweep = 0; sweep < GlosserDetail::MaxSweeps; ++sweep) {
    for (cRoutePath* path : paths)
      if (run(*path))
        changed = true;
    if (!changed)
      break;
    for (auto it = paths.rbegin(); it != paths.rend(); ++it)
      if (run(**it))
        changed = true;
  }
  EndSearchMemo();
  ReleaseAnchors(anchored);
  for (cRoutePath* path : paths)
    if (!path->empty())
      MergeCollinearWires(*path);
}

bool GlossingEngine::RunCycles(cRoutePath& path)
{
  if (path.empty())
    return false;
  bool changed = false;
  for (int cycle = 0; cycle < GlosserDetail::MaxCycles; ++cycle) {
    if (!RunCycle(path))
      break;
    changed = true;
  }
  return changed;
}

bool GlossingEngine::RunCycle(cRoutePath& path)
{
  CollinearWireGlossingPass collinear;
  // A merge that found nothing finds nothing again while no run of the path was replaced
  // since: the path and the copper round its ends are as they were, and the neighbours
  // it looks up beside the ends, each a search of the board, would be the same. Most
  // passes change nothing on most paths.
  bool settled = false;
  uint64_t settledAt = 0;
  const auto merge = [&] {
    if (settled && GetReplacedRuns() == settledAt)
      return;
    const uint64_t before = GetReplacedRuns();
    collinear.Apply(path);
    settled = GetReplacedRuns() == before;
    settledAt = before;
  };
  merge();
  bool changed = false;
  // One walk over the passes in the given order; false when the path became empty.
  const auto walk = [&](auto first, auto last) {
    for (auto it = first; it != last; ++it) {
      if (path.empty())
        return false;
      if ((*it)->Apply(path))
        changed = true;
      if (path.empty())
        return false;
      merge();
    }
    return true;
  };
  if (!walk(passes.begin(), passes.end()))
    return changed;
  if (!changed)
    return false;
  walk(passes.rbegin(), passes.rend());
  return changed;
}

void GlossingEngine::MergeCollinearWires(cRoutePath& path)
{
  if (path.empty())
    return;
  CollinearWireGlossingPass collinear;
  for (int repeat = 0; collinear.Apply(path) && repeat < GlosserDetail::MaxCollinearRepeats; ++repeat) {
  }
}

void GlossingEngine::FoldBackWires(cRoutePath& path)
{
  size_t i = 1;
  while (i < path.size()) {
    oAny* a = path.objects[i - 1];
    oAny* b = path.objects[i];
    if (!GlosserDetail::AreAntiParallel(a, b)) {
      ++i;
      continue;
    }
    oWire* w1 = a->ToWire();
    oWire* w2 = b->ToWire();
    std::vector<oAny*> added;
    if (w2->OtherEnd() != w1->OneEnd()) {
      oWire* copy = static_cast<oWire*>(w1->Duplicate());
      copy->SetEnd(w2->OtherEnd());
      added.push_back(copy);
    }
    ReplaceGlossedRun(path, added, {w1, w2}, false);
  }
}

void GlossingEngine::BeginSearchMemo(const cRoutePath& path)
{
  EndSearchMemo();
  ResumeSearchMemo(path);
}

void GlossingEngine::ResumeSearchMemo(const cRoutePath& path)
{
  PauseSearchMemo();
  const oSignal* signal = path.theSignal;
  if (!signal || !memoAllowed)
    return;
  for (const oAny* object : path.objects)
    if (object->Signal() != signal)
      return;
  memoSignal = signal;
  memo = &memos[signal];
}

void GlossingEngine::PauseSearchMemo()
{
  memoSignal = nullptr;
  memo = nullptr;
}

void GlossingEngine::EndSearchMemo()
{
  PauseSearchMemo();
  memos.clear();
}

void GlossingEngine::NoteTouched(const oAny* object)
{
  // Between two paths nothing is being glossed that could tell whose copper it is.
  if (!memos.empty() && (!memoSignal || !object || object->Signal() != memoSignal))
    EndSearchMemo();
}

void GlossingEngine::NoteReplaced(const oAny* object)
{
  NoteTouched(object);
  // What is left is kept for the glossed signal, whose copper this is: the other
  // signals' answers were given against it.
  if (memos.size() > 1)
    for (auto it = memos.begin(); it != memos.end();)
      it = it->first == memoSignal ? std::next(it) : memos.erase(it);
}

bool GlossingEngine::IsMemoWire(const oWire* wire) const
{
  return memoSignal && wire && wire->Signal() == memoSignal;
}

GlossingEngine::tWireKey GlossingEngine::WireKey(const oWire* wire)
{
  return {wire->x1, wire->y1, wire->x2, wire->y2, wire->width, wire->layer, wire->curve, wire->cap};
}

bool GlossingEngine::HasViolations(const std::vector<oWire*>& objects)
{
  for (oWire* wire : objects) {
    if (!IsMemoWire(wire)) {
      if (HasViolation(wire))
        return true;
      continue;
    }
    const tWireKey key = WireKey(wire);
    if (memo->clearWires.count(key))
      continue;
    // A wire found in the way is searched again: its search stops at the first
    // neighbour that it violates, and another order of the neighbours would have it
    // meet shapes that it has not met yet.
    tKnownNeighbours& known = memo->blockedWires[key];
    if (HasViolation(wire, known))
      return true;
    memo->clearWires.insert(key);
    memo->blockedWires.erase(key);
  }
  return false;
}

std::vector<std::vector<tPoint>> GlossingEngine::CollectMiterObstacles(tPoint a, tPoint b, const oWire* miter)
{
  std::vector<std::vector<tPoint>> shapes;
  const oDrawing* drawing = miter->GetOwnerDrawing();
  if (!GLOSSER_ASSERT(drawing, "Drawing"))
    return shapes;
  cBox box;
  box.Set(a.x, a.y, b.x, b.y);
  box.IncludeCircle(miter->x1, miter->y1, 0);
  box.IncludeCircle(miter->x2, miter->y2, 0);
  const cBox cornerBox = box;
  std::vector<tPoint> cornerPoints{a};
  if (b != a)
    cornerPoints.push_back(b);
  cornerPoints.push_back(miter->OtherEnd());
  cornerPoints.push_back(miter->OneEnd());
  tLineString cornerLine;
  for (tPoint p : cornerPoints)
    cornerLine.push_back(tDoublePoint(p.x, p.y));
  cornerLine.push_back(cornerLine.front());
  const GlosserDetail::tMiterCorner corner(cornerPoints);
  if (int clearance; GetRouteMaxClearance(drawing, clearance))
    box.Inflate(clearance);
  std::vector<oAny*> found;
  CollectObjectsInBox(miter, miter->layer, box, found);
  // The search box reaches a clearance beyond the corner, and on a crowded board most
  // shapes it finds stop short of the corner's own box or keep more than a unit from the
  // corner, where no cut of their rounded outlines can give a piece: they are dropped
  // before their outlines are copied. Most of them are long tracks, whose distance from
  // the corner answers before the edge lines of their bands are tried.
  std::vector<tPoint> ring;
  cRouteShapeKeys keys(miter->Signal(), miter->width);
  for (oAny* object : found) {
    const tRouteShapeKey key = keys.Of(object);
    if (GlosserDetail::IsSurelyBeyondReachOfCorner(object, key, corner))
      continue;
    const tObstructionPolygonPtr shape =
        GetObstructionPolygon(object, uint8_t(miter->layer), key.kind, key.distance);
    if (!shape || shape->polygon.outer().size() < 3 ||
        GlosserDetail::IsBeyondReachOfCorner(object, *shape, corner) ||
        IsKeptApartByAnEdgeLine(cornerLine, shape->polygon.outer()))
      continue;
    ring.clear();
    ring.reserve(shape->polygon.outer().size());
    cBox ringBox;
    for (const tDoublePoint& p : shape->polygon.outer()) {
      ring.emplace_back(RoundToInt(p.x()), RoundToInt(p.y()));
      ringBox.Unite(cBox(ring.back().x, ring.back().y, ring.back().x, ring.back().y));
    }
    if (ringBox.Overlaps(cornerBox))
      shapes.push_back(ring);
  }
  return shapes;
}

namespace GlosserDetail {

// Whether the line of one of the polygon's edges has every point of the other strictly
// on one side and none of the polygon's own there: then the two cannot share a point and
// their cut is empty. In whole units, so there is no doubt about a point near the line.
bool IsSeparatedByEdgeOf(const std::vector<tPoint>& polygon, const std::vector<tPoint>& other)
{
  const size_t n = polygon.size();
  if (other.empty())
    return false;
  for (size_t i = 0; i < n; ++i) {
    const tPoint u = polygon[i], v = polygon[(i + 1) % n];
    const int side = ::Orientation(u, v, other.front());
    if (side == 0)
      continue;
    const auto onSide = [&](tPoint p) { return ::Orientation(u, v, p) == side; };
    if (std::all_of(other.begin(), other.end(), onSide) && std::none_of(polygon.begin(), polygon.end(), onSide))
      return true;
  }
  return false;
}

} // namespace GlosserDetail

std::vector<std::vector<tPoint>> GlossingEngine::ComputeMiterFit(const std::vector<std::vector<tPoint>>& obstacles,
                                                                 tPoint a, tPoint b, const oWire* miter)
{
  ClipperLib::Path corner;
  corner.emplace_back(a.x, a.y);
  if (b != a)
    corner.emplace_back(b.x, b.y);
  corner.emplace_back(miter->x2, miter->y2);
  corner.emplace_back(miter->x1, miter->y1);
  cBox cornerBox;
  for (const ClipperLib::IntPoint& p : corner)
    cornerBox.Unite(cBox(int32_t(p.X), int32_t(p.Y), int32_t(p.X), int32_t(p.Y)));
  // Each obstacle is cut with the corner on its own: the pieces cover what the cut of
  // their union covers and reach as far from the miter, while on a crowded board the
  // union of every overlapping obstacle at once costs far more than the small cuts.
  std::vector<std::vector<tPoint>> result;
  // An obstacle whose outline keeps clear of the corner's, and that neither holds the
  // corner nor lies inside it, gives no piece: the clipper, which costs many times these
  // tests, is not asked about it. The cheapest of the tests comes first: a line through
  // an edge of the one with the other wholly beyond it. It answers for most of them,
  // the long tracks of a crowded board above all, whose boxes meet nearly every corner's.
  tLineString cornerLine;
  for (const ClipperLib::IntPoint& p : corner)
    cornerLine.push_back(tDoublePoint(double(p.X), double(p.Y)));
  const tRing cornerRing(cornerLine.begin(), cornerLine.end());
  cornerLine.push_back(cornerLine.front());
  const auto isApart = [&](const std::vector<tPoint>& ring) {
    tRing outline;
    outline.reserve(ring.size());
    for (tPoint p : ring)
      outline.push_back(tDoublePoint(p.x, p.y));
    return IsClearlyOutside(cornerLine, outline) &&
           IsClearlyOutside(tLineString{outline.front()}, cornerRing);
  };
  std::vector<tPoint> cornerPoints;
  for (const ClipperLib::IntPoint& p : corner)
    cornerPoints.emplace_back(int32_t(p.X), int32_t(p.Y));
  for (const std::vector<tPoint>& ring : obstacles) {
    cBox box;
    for (tPoint p : ring)
      box.Unite(cBox(p.x, p.y, p.x, p.y));
    if (!box.Overlaps(cornerBox) || GlosserDetail::IsSeparatedByEdgeOf(cornerPoints, ring) ||
        GlosserDetail::IsSeparatedByEdgeOf(ring, cornerPoints) || isApart(ring))
      continue;
    ClipperLib::Path path;
    path.reserve(ring.size());
    for (tPoint p : ring)
      path.emplace_back(ClipperLib::cInt(p.x), ClipperLib::cInt(p.y));
    ClipperLib::Clipper clipper;
    clipper.AddPath(path, ClipperLib::ptSubject, true);
    clipper.AddPath(corner, ClipperLib::ptClip, true);
    ClipperLib::Paths solution;
    clipper.Execute(ClipperLib::ctIntersection, solution, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    for (const ClipperLib::Path& piece : solution) {
      std::vector<tPoint> points;
      points.reserve(piece.size());
      for (const ClipperLib::IntPoint& p : piece)
        points.emplace_back(int32_t(p.X), int32_t(p.Y));
      result.push_back(std::move(points));
    }
  }
  return result;
}

tPoint GlossingEngine::FarthestIntersectionPoint(const std::vector<std::vector<tPoint>>& intersection,
                                                 const oWire* miter)
{
  GLOSSER_ASSERT(!intersection.empty(), "!Intersection.empty()");
  tPoint farthest;
  int32_t best = -1;
  for (const std::vector<tPoint>& ring : intersection) {
    GLOSSER_ASSERT(!ring.empty(), "!PolyPoints.empty()");
    for (tPoint p : ring) {
      const int32_t distance = DistancePointSegment(miter->x1, miter->y1, miter->x2, miter->y2, p.x, p.y);
      if (distance > best) {
        best = distance;
        farthest = p;
      }
    }
  }
  return farthest;
}

bool GlossingEngine::FindMiterEnds(tPoint a, tPoint b, const oWire* miter, tPoint& S1, tPoint& S2)
{
  tMiterKey key{};
  const bool kept = IsMemoWire(miter);
  if (kept) {
    const tWireKey wire = WireKey(miter);
    key = {a.x, a.y, b.x, b.y, wire[0], wire[1], wire[2], wire[3], wire[4], wire[5], wire[6], wire[7]};
    const auto found = memo->fits.find(key);
    if (found != memo->fits.end()) {
      S1 = found->second.S1;
      S2 = found->second.S2;
      return found->second.fits;
    }
  }
  tMiterFit fit;
  const std::vector<std::vector<tPoint>> intersection = ComputeMiterFit(CollectMiterObstacles(a, b, miter), a, b, miter);
  if (!intersection.empty()) {
    const tPoint P = FarthestIntersectionPoint(intersection, miter);
    const tPoint D(miter->x2 - miter->x1, miter->y2 - miter->y1);
    fit.fits = IntersectRaySegment(D, b, miter->OtherEnd(), P, fit.S2) &&
               IntersectRaySegment(tPoint(-D.x, -D.y), a, miter->OneEnd(), P, fit.S1) && fit.S1 != a && fit.S2 != b;
  }
  if (kept && IsMemoWire(miter))
    memo->fits.emplace(key, fit);
  S1 = fit.S1;
  S2 = fit.S2;
  return fit.fits;
}

bool GlossingEngine::FitMiter(tPoint a, tPoint b, oWire* miter, std::vector<oWire*>& newWires)
{
  if (!HasViolations(newWires))
    return true;
  if (miter->OneEnd() == miter->OtherEnd())
    return false;
  tPoint S1, S2;
  if (!FindMiterEnds(a, b, miter, S1, S2))
    return false;
  const auto position = std::find(newWires.begin(), newWires.end(), miter);
  if (!GLOSSER_ASSERT(position != newWires.end(), "MiterWirePos != Miter.end()"))
    return false;
  const size_t index = size_t(position - newWires.begin());
  const bool first = index == 0;
  const bool last = index + 1 == newWires.size();
  if (first) {
    oWire* leg = static_cast<oWire*>(miter->Duplicate());
    leg->SetEnd(S1);
    newWires.insert(newWires.begin(), leg);
  } else {
    newWires[index - 1]->SetEnd(S1);
  }
  const size_t at = first ? index + 1 : index;
  if (last) {
    oWire* leg = static_cast<oWire*>(miter->Duplicate());
    leg->SetStart(S2);
    newWires.push_back(leg);
  } else {
    newWires[at + 1]->SetStart(S2);
  }
  miter->SetEnds(S1, S2);
  return true;
}

bool IsJunctionFree(const oWire* w1, const oWire* w2)
{
  if (!GLOSSER_ASSERT(w2->OneEnd() == w1->OtherEnd(), "Wire.OtherEnd() == ForwardWire.OneEnd()"))
    return false;
  tObjectList found;
  GetConnectedObjects(w1, w1->OtherEnd(), w1->layer, found);
  for (const oAny* object : found)
    if (object != w2)
      return false;
  return true;
}

bool MergeCollinearPair(cRoutePath& path, oWire* w1, oWire* w2, bool updateEnds)
{
  if (!IsStraightWire(w1) || !IsStraightWire(w2) || w1->width != w2->width)
    return false;
  if (GetTurn(w1->OneEnd(), w1->OtherEnd(), w2->OneEnd()) != 2 ||
      GetTurn(w1->OneEnd(), w1->OtherEnd(), w2->OtherEnd()) != 2)
    return false;
  if (GlosserDetail::AreAntiParallel(w1, w2) || !IsJunctionFree(w1, w2))
    return false;
  oWire* merged = static_cast<oWire*>(w1->Duplicate());
  merged->SetEnds(w1->OneEnd(), w2->OtherEnd());
  return ReplaceGlossedRun(path, {merged}, {w1, w2}, updateEnds);
}

bool CollinearWireGlossingPass::Apply(cRoutePath& path)
{
  if (path.empty())
    return false;
  bool merged = false;
  GlossingEngine& engine = GlossingEngine::Instance();
  oWire* before = path.GetWireBeforeStart();
  if (before)
    engine.NoteTouched(before);
  if (before && !before->GetRouteMark() && path.objects.front()->ToWire())
    merged |= MergeCollinearPair(path, before, path.objects.front()->ToWire(), true);
  if (path.size() >= 2) {
    size_t b = 0;
    while (b + 1 < path.size()) {
      oWire* w1 = path.objects[b]->ToWire();
      oWire* w2 = path.objects[b + 1]->ToWire();
      if (w1 && w2 && MergeCollinearPair(path, w1, w2, false)) {
        merged = true;
        if (b > 0)
          --b;
      } else {
        ++b;
      }
    }
  }
  if (!path.empty()) {
    oWire* after = path.GetWireAfterEnd();
    if (after)
      engine.NoteTouched(after);
    if (after && !after->GetRouteMark() && path.objects.back()->ToWire())
      merged |= MergeCollinearPair(path, path.objects.back()->ToWire(), after, true);
  }
  return merged;
}
