// The walkaround of the obstruction layer: a proposed chain of wires, as its line
// string, bent around the obstructions it runs into, clockwise and counter-clockwise,
// the shorter way taken, round after round until nothing is in the way.
#include "routing/obstrlayer.h"

#include "kelvoassert.h"
#include "model/o_wire.h"

#include <QString>

#include <boost/geometry/algorithms/disjoint.hpp>
#include <boost/geometry/algorithms/intersects.hpp>
#include <boost/geometry/algorithms/union.hpp>
#include <boost/geometry/geometries/segment.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

#define OBSTRWALK_ASSERT(condition, text) \
  ((condition) || !ReportAssertion(QStringLiteral(text), QString::fromLatin1(KELVO_SOURCE_FILE), __LINE__))

namespace ObstrWalkDetail {

constexpr double Infinity = std::numeric_limits<double>::infinity();
// Limits of one walkaround and of one walk.
constexpr int MaxResults = 60;
constexpr size_t MaxPoints = 280;
constexpr int MaxDetours = 400;
constexpr size_t MaxAddedPoints = 120;
constexpr int NudgeSteps = 100;
// How far (internal units) a pushed-out end may lie beside the way in and still be on
// it: below the rounding of the wires made from the line string.
constexpr double OnWayIn = 0.5;
// The index text of the reports when an entry names no polygon.
constexpr const char* IndexCondition = "PolyEntry.second < obstrPolyList.size()";

tIntersection Position(const tDoublePoint& point, uint32_t segment)
{
  tIntersection position;
  position.point = point;
  position.lineStringPosn = segment;
  return position;
}

tDoublePoint Normalized(double x, double y)
{
  const double length = std::hypot(x, y);
  return length > 0 ? tDoublePoint(x / length, y / length) : tDoublePoint(0, 0);
}

// The outward normal of the ring edge a->b: rings run clockwise, so the outside lies to
// the left of the direction of travel.
tDoublePoint OutwardNormal(const tDoublePoint& a, const tDoublePoint& b)
{
  const tDoublePoint d = Normalized(b.x() - a.x(), b.y() - a.y());
  return tDoublePoint(-d.y(), d.x());
}

// The same position on the line string after RemoveFirstLoop cut out the points
// b + 1 .. j and put the crossing after point b when inserted is set.
void KeepOnLoopCut(tIntersection& position, const tLineString& before, size_t b, size_t j, bool inserted,
                   const tDoublePoint& crossing)
{
  if (!IsValidIntersection(position))
    return;
  const size_t p = position.lineStringPosn;
  const auto toCrossing = [&] {
    position.point = crossing;
    position.lineStringPosn = uint32_t(b);
  };
  if (p < b)
    return;
  if (p == b) {
    if (ObstrUtils::Distance(before[b], position.point) > ObstrUtils::Distance(before[b], crossing))
      toCrossing();
    return;
  }
  if (p < j) {
    toCrossing();
    return;
  }
  if (p == j) {
    if (j + 1 < before.size() &&
        ObstrUtils::Distance(before[j + 1], position.point) <= ObstrUtils::Distance(before[j + 1], crossing))
      position.lineStringPosn = uint32_t(b + (inserted ? 1 : 0));
    else
      toCrossing();
    return;
  }
  position.lineStringPosn = uint32_t(p - (j - b) + (inserted ? 1 : 0));
}

// Cuts out the line string's first loop, if it has one, and keeps the positions on it.
void RemoveLoopKeepingPositions(tLineString& lineString, tIntersection& start, tIntersection& resume)
{
  const tLineString before = lineString;
  int first = 0, last = 0;
  tDoublePoint crossing;
  if (!RemoveFirstLoop(lineString, first, last, crossing))
    return;
  const size_t b = size_t(first) - 1, j = size_t(last);
  const bool inserted = lineString.size() == before.size() - (j - b) + 1;
  KeepOnLoopCut(start, before, b, j, inserted, crossing);
  KeepOnLoopCut(resume, before, b, j, inserted, crossing);
}

// A segment index that names the last point moves back onto the last segment.
void KeepOnSegment(tIntersection& position, const tLineString& lineString)
{
  if (lineString.size() >= 2 && position.lineStringPosn > lineString.size() - 2)
    position.lineStringPosn = uint32_t(lineString.size() - 2);
  if (lineString.size() < 2)
    position.lineStringPosn = 0;
}

} // namespace ObstrWalkDetail

void cObstructionLayer::ClearVisited(const std::vector<uint32_t>& visited)
{
  for (uint32_t index : visited)
    if (index < marks.size())
      marks[index].visited = false;
}

// ---------------------------------------------------------------------------------
// The end point

void cObstructionLayer::NudgeOutward(tDoublePoint& point, int edge, const tPolygon& united,
                                     const std::vector<uint32_t>& touched)
{
  namespace D = ObstrWalkDetail;
  const tRing& ring = united.outer();
  const size_t n = ring.size();
  if (n < 2 || edge < 0)
    return;
  const size_t k = size_t(edge) % n;
  const tDoublePoint& a = ring[k];
  const tDoublePoint& b = ring[(k + 1) % n];
  if (!OBSTRWALK_ASSERT(ObstrUtils::Distance(a, b) > ObstrUtils::Tolerance, "false"))
    return;
  tDoublePoint direction = D::OutwardNormal(a, b);
  // At a vertex the way out halves the corner between the two edges that meet there.
  const auto atCorner = [&](const tDoublePoint& from, const tDoublePoint& to) {
    if (ObstrUtils::Distance(from, to) <= ObstrUtils::Tolerance)
      return;
    const tDoublePoint other = D::OutwardNormal(from, to);
    const tDoublePoint sum = D::Normalized(direction.x() + other.x(), direction.y() + other.y());
    if (sum.x() != 0 || sum.y() != 0)
      direction = sum;
  };
  if (ObstrUtils::Distance(point, a) <= ObstrUtils::Tolerance)
    atCorner(ring[(k + n - 1) % n], a);
  else if (ObstrUtils::Distance(point, b) <= ObstrUtils::Tolerance)
    atCorner(b, ring[(k + 2) % n]);
  const auto inside = [&](const tDoublePoint& p) {
    if (PointInRing(p, ring) >= 0)
      return true;
    return std::any_of(touched.begin(), touched.end(), [this, &p](uint32_t index) {
      const tRing& outer = obstrPolyList[index]->polygon.outer();
      return outer.size() >= 3 && PointInRing(p, outer) >= 0;
    });
  };
  const tDoublePoint boundary = point;
  for (int i = 1; i <= D::NudgeSteps; ++i) {
    if (!inside(point))
      return;
    point = tDoublePoint(point.x() + direction.x() * ObstrUtils::Tolerance * i,
                         point.y() + direction.y() * ObstrUtils::Tolerance * i);
  }
  if (inside(point))
    point = boundary;
}

bool cObstructionLayer::PushPointOut(tDoublePoint& point)
{
  namespace bgi = boost::geometry::index;
  std::vector<uint32_t> touched;
  tPolygon united;
  bool started = false, moved = false;
  int edge = -1;
  for (;;) {
    std::vector<PolyEntry> entries;
    spatialIndex.query(bgi::contains(point), std::back_inserter(entries));
    std::sort(entries.begin(), entries.end(),
              [](const PolyEntry& a, const PolyEntry& b) { return a.second < b.second; });
    bool taken = false;
    for (const PolyEntry& entry : entries) {
      cObstructionPolygon* polygon = PolygonOf(entry, ObstrWalkDetail::IndexCondition);
      if (!polygon || marks[entry.second].visited || polygon->polygon.outer().size() < 3 ||
          PointInRing(point, polygon->polygon.outer()) != 1)
        continue;
      if (!started) {
        united = polygon->polygon;
        started = true;
      } else if (!boost::geometry::disjoint(united, polygon->polygon)) {
        std::vector<tPolygon> output;
        boost::geometry::union_(united, polygon->polygon, output);
        OBSTRWALK_ASSERT(output.size() == 1, "UnionOutput.size() == 1");
        if (!output.empty())
          united = std::move(output.front());
      }
      marks[entry.second].visited = true;
      touched.push_back(entry.second);
      taken = true;
    }
    if (!taken)
      break;
    tDoublePoint nearest;
    double distance = 0;
    if (!GetNearestRingPoint(point, united.outer(), nearest, edge, distance))
      break;
    point = nearest;
    moved = true;
  }
  if (moved)
    NudgeOutward(point, edge, united, touched);
  ClearVisited(touched);
  return moved;
}

void cObstructionLayer::MoveEndPointOut(tLineString& lineString)
{
  if (lineString.empty())
    return;
  const tDoublePoint old = lineString.back();
  tDoublePoint point = old;
  if (!PushPointOut(point))
    return;
  // An end pushed back onto the wire that led into the obstruction would make the line
  // string run out and back over itself, which the walk cannot go around: the end inside
  // would stay. The way in is cut short at the new end instead.
  if (lineString.size() >= 2) {
    tDoublePoint foot;
    double away = 0;
    ObstrUtils::NearestPointOnSegment(lineString[lineString.size() - 2], old, point, foot, away);
    if (away <= ObstrWalkDetail::OnWayIn)
      lineString.pop_back();
  }
  tDoublePoint joint;
  if (GetOctilinearJoint(old, point, joint))
    lineString.push_back(joint);
  if (!IsSamePointExact(point, lineString.back()))
    lineString.push_back(point);
  if (IsSamePointExact(point, lineString.front()))
    lineString.clear();
}

// ---------------------------------------------------------------------------------
// Violations and detours

void cObstructionLayer::FindEntriesOnSegment(const tDoublePoint& a, const tDoublePoint& b,
                                             std::vector<PolyEntry>& entries) const
{
  namespace bgi = boost::geometry::index;
  const boost::geometry::model::segment<tDoublePoint> segment(a, b);
  // Asked for the segment, the index tests it against every envelope of each node it
  // enters, and that test costs many box tests. The nodes are entered by the segment's
  // box, which holds every point of the segment, grown by a unit so that no rounding of
  // the segment test reaches past it; only the entries meet the segment test. The
  // walk of the tree is the same, so the entries come in the same order.
  const tDoubleBox around(tDoublePoint(std::min(a.x(), b.x()) - 1, std::min(a.y(), b.y()) - 1),
                          tDoublePoint(std::max(a.x(), b.x()) + 1, std::max(a.y(), b.y()) + 1));
  spatialIndex.query(bgi::intersects(around) && bgi::satisfies([&segment](const PolyEntry& entry) {
                       return boost::geometry::intersects(entry.first, segment);
                     }),
                     std::back_inserter(entries));
}

bool cObstructionLayer::FindNextViolation(const tLineString& lineString, const tIntersection& from,
                                          tLayerViolation& violation)
{
  for (size_t i = from.lineStringPosn; i + 1 < lineString.size(); ++i) {
    const tDoublePoint a = i == from.lineStringPosn ? from.point : lineString[i];
    const tDoublePoint& b = lineString[i + 1];
    if (IsSamePointExact(a, b))
      continue;
    tSegmentRecord& record = SegmentRecord(a, b);
    // Most segments cross one obstruction only: the distances that choose the nearest
    // are worked out once a second one crosses.
    tSegmentCandidate* kept = nullptr;
    bool measured = false;
    double nearest = ObstrWalkDetail::Infinity;
    for (tSegmentCandidate& candidate : record.candidates) {
      // Every listed polygon is there once the layer is indexed: only the entry's place
      // is checked, not the polygon read, at every candidate of every segment.
      if (candidate.entry.second >= marks.size()) {
        PolygonOf(candidate.entry, ObstrWalkDetail::IndexCondition);
        continue;
      }
      if (marks[candidate.entry.second].visited)
        continue;
      const tPolygon* outline = FreshOutline(candidate.entry.second);
      if (!outline)
        return false;
      if (record.outlines != outlineGeneration)
        ForgetSegmentAnswers(record);
      if (!Crosses(a, b, candidate, *outline))
        continue;
      if (kept) {
        if (!measured) {
          nearest = Distance(a, b, *kept);
          measured = true;
        }
        const double distance = Distance(a, b, candidate);
        if (!(distance < nearest))
          continue;
        nearest = distance;
      }
      kept = &candidate;
    }
    if (kept) {
      violation.entry = kept->entry;
      const tPolygon* outline = FreshOutline(kept->entry.second);
      if (!outline)
        return false;
      violation.outline = *outline;
      violation.entered = true;
      return true;
    }
  }
  return false;
}

bool cObstructionLayer::WalkAroundObstruction(tLineString& lineString, const tIntersection& start,
                                              tIntersection& resume, const tLayerViolation& violation,
                                              eContourDirection direction, tIntersection& entry, tIntersection& exit)
{
  ResetIntersection(entry);
  ResetIntersection(exit);
  const cObstructionPolygon* polygon = PolygonOf(violation.entry, ObstrWalkDetail::IndexCondition);
  if (!polygon)
    return false;
  const tRing& contour = polygon->polygon.outer();
  tIntersectionList IntrxnList;
  FindPolygonIntersections(lineString, start, violation.outline.outer(), contour, IntrxnList, violation.entered);
  if (IntrxnList.size() < 2)
    return false;
  tLineString copy = lineString;
  tIntersection kept = resume;
  int e = -1, in = -1, lv = -1, x = -1;
  while (IntrxnList.size() >= 2 && FindEntryExit(copy, contour, IntrxnList, e, in, lv, x)) {
    const tIntersection Entry = IntrxnList[size_t(e)];
    const tIntersection Exit = IntrxnList[size_t(x)];
    // An earlier detour of the walk may run into this obstruction before the resume
    // position: that stretch is walked around as well, or the way would go through it.
    const bool resumeAfter = IsAtOrAfter(copy, kept, Exit);
    const bool resumeInside = !resumeAfter && IsAtOrAfter(copy, kept, Entry);
    tLineString path;
    if (!MakeContourPath(contour, Entry, Exit, direction, path)) {
      ResetIntersection(entry);
      ResetIntersection(exit);
      return true;
    }
    const size_t before = copy.size();
    // SpliceContourPath drops the entry point when it repeats the vertex before it.
    const bool entryRepeats = IsSamePointExact(copy[Entry.lineStringPosn], path.front());
    SpliceContourPath(copy, path, Entry, Exit);
    const int change = int(copy.size()) - int(before);
    const size_t exitIndex = Entry.lineStringPosn + path.size() - (entryRepeats ? 1 : 0);
    if (!IsValidIntersection(entry))
      entry = ObstrWalkDetail::Position(path.front(), Entry.lineStringPosn);
    exit = ObstrWalkDetail::Position(path.back(), uint32_t(exitIndex));
    exit.segmentPosn = Exit.segmentPosn;
    ObstrWalkDetail::KeepOnSegment(exit, copy);
    if (resumeAfter)
      kept.lineStringPosn = uint32_t(std::max(0, int(kept.lineStringPosn) + change));
    else if (resumeInside)
      kept = exit;
    for (size_t j = size_t(x) + 1; j < IntrxnList.size(); ++j)
      IntrxnList[j].lineStringPosn = uint32_t(std::max(0, int(IntrxnList[j].lineStringPosn) + change));
    IntrxnList.erase(IntrxnList.begin(), IntrxnList.begin() + x + 1);
  }
  if (IsValidIntersection(entry) && IsValidIntersection(exit)) {
    lineString = std::move(copy);
    resume = kept;
  }
  return true;
}

bool cObstructionLayer::CutAtBoardEdge(tLineString& lineString, const tIntersection& start,
                                       const tLayerViolation& violation)
{
  const cObstructionPolygon* polygon = PolygonOf(violation.entry, ObstrWalkDetail::IndexCondition);
  if (!polygon || lineString.size() < 2)
    return false;
  tIntersectionList IntrxnList;
  FindPolygonIntersections(lineString, start, violation.outline.outer(), polygon->polygon.outer(), IntrxnList);
  if (IntrxnList.empty())
    return false;
  const tIntersection& crossing = IntrxnList.front();
  size_t segment = crossing.lineStringPosn;
  if (!OBSTRWALK_ASSERT(segment <= lineString.size() - 2, "IntrxnList[0].lineStringPosn <= LineString.size() - 2"))
    segment = lineString.size() - 2;
  lineString.erase(lineString.begin() + std::ptrdiff_t(segment) + 1, lineString.end());
  if (!IsSamePointExact(crossing.point, lineString.back()))
    lineString.push_back(crossing.point);
  return true;
}

bool cObstructionLayer::CheckLoopBack(tLineString& lineString, tIntersection& start, tIntersection& resume,
                                      const std::vector<uint32_t>& visited, const tLineString& original,
                                      const tIntersection& firstEntry)
{
  tLineString between;
  if (!GetSubLineString(lineString, int(start.lineStringPosn), start.point, int(resume.lineStringPosn),
                        resume.point, between))
    return false;
  const size_t count = std::min<size_t>(3, visited.size());
  for (size_t k = 0; k < count; ++k) {
    // The outline the walk went around, kept.
    const tPolygon* outline = visited[k] < obstrPolyList.size() ? FreshOutline(visited[k]) : nullptr;
    if (!outline || !ViolatesObstacle(between, *outline))
      continue;
    tLineString cut;
    if (CutLineStringAt(original, firstEntry, cut) || !cut.empty())
      lineString = std::move(cut);
    else
      lineString = original;
    resume = firstEntry;
    ObstrWalkDetail::KeepOnSegment(resume, lineString);
    start = ObstrWalkDetail::Position(original.front(), 0);
    return true;
  }
  return false;
}

bool cObstructionLayer::RunsThroughObstruction(const tLineString& lineString, bool leaveOutStart)
{
  namespace bgi = boost::geometry::index;
  if (lineString.size() < 2)
    return false;
  std::vector<uint32_t> around;
  if (leaveOutStart) {
    // Every walkaround of one route step starts at the same point, and the stored
    // outlines stay as the build left them: which hold the point is found once.
    if (!startHeldKnown || !IsSamePointExact(startHeldAt, lineString.front())) {
      std::vector<PolyEntry> entries;
      spatialIndex.query(bgi::contains(lineString.front()), std::back_inserter(entries));
      startHeld.clear();
      for (const PolyEntry& entry : entries) {
        const cObstructionPolygon* polygon = PolygonOf(entry, ObstrWalkDetail::IndexCondition);
        if (polygon && polygon->polygon.outer().size() >= 3 &&
            PointInRing(lineString.front(), polygon->polygon.outer()) >= 0)
          startHeld.push_back(entry.second);
      }
      startHeldAt = lineString.front();
      startHeldKnown = true;
    }
    for (uint32_t index : startHeld) {
      if (!marks[index].visited) {
        marks[index].visited = true;
        around.push_back(index);
      }
    }
  }
  tLayerViolation violation;
  const bool violates = FindNextViolation(lineString, ObstrWalkDetail::Position(lineString.front(), 0), violation);
  ClearVisited(around);
  return violates;
}

// ---------------------------------------------------------------------------------
// Walks and rounds

tWalkResult cObstructionLayer::WalkAroundOneWay(const tLineString& lineString, const tIntersection& startPosition,
                                                eContourDirection direction, bool endOutside, double costBound)
{
  namespace D = ObstrWalkDetail;
  tWalkResult result;
  result.lineString = lineString;
  tLineString& work = result.lineString;
  tIntersection start = startPosition;
  result.resume = startPosition;
  tIntersection& resume = result.resume;
  tIntersection firstEntry;
  bool first = true;
  int detours = 0;
  double length = 0;
  std::vector<uint32_t> visited;
  const auto finish = [&](bool success, double cost) {
    ClearVisited(visited);
    result.success = success;
    result.cost = cost;
    return result;
  };
  tLayerViolation violation;
  if (!FindNextViolation(work, start, violation))
    return finish(true, 0);
  for (;;) {
    cObstructionPolygon* polygon = PolygonOf(violation.entry, D::IndexCondition);
    if (!polygon)
      return finish(false, 0);
    if (endOutside && polygon->object && polygon->object->GetLayer() == 20 &&
        CutAtBoardEdge(work, start, violation)) {
      if (first)
        return finish(true, LoopBackCost);
      return finish(true, GetPathLength(work, int(start.lineStringPosn), start.point, int(work.size()) - 2,
                                        work.back()));
    }
    tIntersection entry, exit;
    const bool crossed = WalkAroundObstruction(work, start, resume, violation, direction, entry, exit);
    marks[violation.entry.second].visited = true;
    visited.push_back(violation.entry.second);
    if (!crossed) {
      if (FindNextViolation(work, start, violation))
        continue;
      return finish(true, first ? 0 : length);
    }
    if (!IsValidIntersection(entry) || !IsValidIntersection(exit))
      return finish(true, first ? 0 : length);
    KeepLatestIntersection(false, work, exit, resume);
    if (first) {
      start = entry;
      firstEntry = entry;
      first = false;
    }
    D::RemoveLoopKeepingPositions(work, start, resume);
    if (CheckLoopBack(work, start, resume, visited, lineString, firstEntry)) {
      if (work.size() == 1 && IsSamePointExact(work.front(), firstEntry.point))
        return finish(false, LoopBackCost);
      return finish(true, LoopBackCost);
    }
    length = GetPathLength(work, int(start.lineStringPosn), start.point, int(resume.lineStringPosn), resume.point);
    ++detours;
    const bool withinBound = costBound == 0 || std::isinf(costBound) || length < costBound;
    if (!withinBound || detours > D::MaxDetours || work.size() > lineString.size() + D::MaxAddedPoints)
      return finish(false, 0);
    if (!FindNextViolation(work, start, violation))
      return finish(true, length);
  }
}

bool cObstructionLayer::WalkAround(const tWireList& wires, tWireList& ToRemove, tWireList& ToAdd)
{
  ToRemove.clear();
  ToAdd.clear();
  if (!built && !Build())
    return false;
  if (wires.empty())
    return false;
  const tShapesSettled settled(*this);
  tLineString lineString = MakeLineString(wires);
  if (!keepOutlines) {
    if (!WalkAroundLineString(lineString))
      return false;
    MakeWiresFromLineString(wires, wires.front()->width, lineString, ToRemove, ToAdd);
    return true;
  }
  std::vector<double> key;
  key.reserve(2 * lineString.size());
  for (const tDoublePoint& point : lineString) {
    key.push_back(point.x());
    key.push_back(point.y());
  }
  std::vector<uint32_t> read;
  const auto known = walkAnswers.find(key);
  if (known != walkAnswers.end() && known->second.outlines == outlineGeneration) {
    if (OutlinesStillHold(known->second.outlinesRead)) {
      ++repeatedWalks;
      if (!known->second.found)
        return false;
      MakeWiresFromLineString(wires, wires.front()->width, known->second.walked, ToRemove, ToAdd);
      return true;
    }
    // The outlines just checked count as read by the walk below, which finds them
    // checked in this walkaround and does not note them again.
    read = std::move(known->second.outlinesRead);
  }
  tWalkAnswer answer;
  answer.outlinesRead = std::move(read);
  {
    struct tNoting {
      cObstructionLayer& layer;
      ~tNoting() { layer.outlinesRead = nullptr; }
    } noting{*this};
    outlinesRead = &answer.outlinesRead;
    answer.found = WalkAroundLineString(lineString);
  }
  const bool found = answer.found;
  answer.outlines = outlineGeneration;
  if (found)
    answer.walked = lineString;
  // A long route command keeps proposing new ways: the answers go all at once before
  // they grow many.
  if (walkAnswers.size() >= (size_t(1) << 12))
    walkAnswers.clear();
  walkAnswers[std::move(key)] = std::move(answer);
  if (!found)
    return false;
  MakeWiresFromLineString(wires, wires.front()->width, lineString, ToRemove, ToAdd);
  return true;
}

bool cObstructionLayer::WalkAroundLineString(tLineString& lineString)
{
  namespace D = ObstrWalkDetail;
  MoveEndPointOut(lineString);
  if (lineString.empty())
    return false;
  tIntersection start = D::Position(lineString.front(), 0);
  const bool endOutside = !IsInsideRingAndBox(lineString.back(), boardExtent, boardKeepIn);
  int taken = 0;
  for (;;) {
    tWalkResult cw = WalkAroundOneWay(lineString, start, cdCW, endOutside, D::Infinity);
    tWalkResult ccw = WalkAroundOneWay(lineString, start, cdCCW, endOutside, cw.success ? cw.cost : 0);
    if (!cw.success && !ccw.success)
      return false;
    const double c = cw.cost, e = ccw.cost;
    tWalkResult* chosen = nullptr;
    // Ties go to the clockwise walk.
    if ((cw.success && c > 0 && (!ccw.success || e == 0)) || (c > 0 && e > 0 && c <= e))
      chosen = &cw;
    else if ((ccw.success && e > 0 && (!cw.success || c == 0)) || (c > 0 && e > 0 && e < c))
      chosen = &ccw;
    else
      break;
    lineString = std::move(chosen->lineString);
    start = chosen->resume;
    ++taken;
    if (taken > D::MaxResults || lineString.size() > D::MaxPoints)
      return false;
  }
  // A walk skips the obstructions it has already gone round, so a later detour can run
  // back through one of them unseen: the walked line string is checked once more
  // against every obstruction, and one that still runs through any is no way round.
  // A start inside an obstruction is the route's own business, as it is for the walk
  // (its first segment only leaves it): those obstructions are left out.
  return !(taken > 0 && RunsThroughObstruction(lineString, true));
}
