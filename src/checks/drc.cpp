#include "checks/drc.h"

#include "checks/connectivitygraph.h"
#include "checks/convexcut.h"
#include "checks/designrules.h"
#include "cstools.h"
#include "editor/drawwindow.h"
#include "geometry/convexsplit.h"
#include "geometry/geomutils.h"
#include "geometry/polyengine.h"
#include "geometry/shapes.h"
#include "geometry/spline.h"
#include "kelvoassert.h"
#include "kelvorc.h"
#include "messages.h"
#include "model/o_board.h"
#include "model/o_circle.h"
#include "model/o_contac.h"
#include "model/o_macro.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "model/o_hole.h"
#include "model/o_multip.h"
#include "model/o_pad.h"
#include "model/o_polygo.h"
#include "model/o_rectangle.h"
#include "model/o_signal.h"
#include "model/o_smd.h"
#include "model/o_text.h"
#include "model/o_via.h"
#include "model/o_wire.h"
#include "settings.h"
#include "threadwork.h"

#include <clipper.hpp>

#include <algorithm>
#include <system_error>
#include <thread>
#include <exception>
#include <condition_variable>
#include <atomic>
#include <iterator>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <mutex>
#include <utility>
#include <vector>

// The scratch and the memos each thread keeps for itself: the library is linked at the
// program's start and never opened later, so they are reached as the program's own,
// without a call for each.
#define KELVO_THREAD_SCRATCH thread_local __attribute__((tls_model("initial-exec")))

namespace {

// Room for any single object's outline.
constexpr int32_t kScratchRecords = 16384;
// The distance reduction that keeps rounding from turning a gap of exactly the rule
// into a finding.
constexpr int32_t kClearanceSlack = 8;
// The allowance for polygonised outlines in the exact gap test, for one and for two of
// them.
constexpr int32_t kOnePolygonTolerance = 352;
constexpr int32_t kTwoPolygonTolerance = 704;
// Grown outlines follow round corners to a micrometre.
constexpr double kArcTolerance = 320.0;
// Drills further apart along x than this plus the drill distance are not compared.
constexpr int64_t kDrillCutoff = 64000000;

bool gDecomposingText = false;
// Pairs of contours that are surely further apart than the distance skip the exact gap.
bool gFilterSegmentPairs = true;
bool gLineGrid = true;
bool gReadLayersOnly = true;
// Findings of circles and lines that surely overlap make their regions when first asked
// for; how many were deferred, and how many of them made since.
bool gDeferRegions = true;

// What the pair checks and the making of regions count, each thread for itself: a check
// compares the pairs of its groups and the list of findings makes their deferred
// outlines on several threads at once, and a count shared by all would cost them more
// than the counting is worth. A thread's counts join those of the
// threads gone when it ends; the sums are asked for while no helper thread runs.
struct tRegionCounts {
  int64_t deferredRegions = 0;
  int64_t regionsMade = 0;
  int64_t trimmedPoints = 0;
  int64_t secondCuts = 0;
  int64_t booleanTests = 0;
  int64_t booleanNs = 0;
  int64_t convexIntersections = 0;
  int64_t crossingTracks = 0;

  void Add(const tRegionCounts& other)
  {
    deferredRegions += other.deferredRegions;
    regionsMade += other.regionsMade;
    trimmedPoints += other.trimmedPoints;
    secondCuts += other.secondCuts;
    booleanTests += other.booleanTests;
    booleanNs += other.booleanNs;
    convexIntersections += other.convexIntersections;
    crossingTracks += other.crossingTracks;
  }
};

class cThreadRegionCounts;

struct tRegionCountBook {
  std::mutex busy;
  tRegionCounts ended;
  std::vector<const cThreadRegionCounts*> live;
};

tRegionCountBook& RegionCountBook()
{
  // Never destroyed: threads may end while the program ends.
  static tRegionCountBook* const book = new tRegionCountBook;
  return *book;
}

class cThreadRegionCounts {
public:
  cThreadRegionCounts()
  {
    tRegionCountBook& book = RegionCountBook();
    const std::lock_guard<std::mutex> lock(book.busy);
    book.live.push_back(this);
  }
  ~cThreadRegionCounts()
  {
    tRegionCountBook& book = RegionCountBook();
    const std::lock_guard<std::mutex> lock(book.busy);
    book.ended.Add(counts);
    book.live.erase(std::remove(book.live.begin(), book.live.end(), this), book.live.end());
  }
  cThreadRegionCounts(const cThreadRegionCounts&) = delete;
  cThreadRegionCounts& operator=(const cThreadRegionCounts&) = delete;

  tRegionCounts counts;
};

inline tRegionCounts& RegionCounts()
{
  KELVO_THREAD_SCRATCH cThreadRegionCounts mine;
  return mine.counts;
}

tRegionCounts SumOfRegionCounts()
{
  RegionCounts();
  tRegionCountBook& book = RegionCountBook();
  const std::lock_guard<std::mutex> lock(book.busy);
  tRegionCounts sum = book.ended;
  for (const cThreadRegionCounts* counts : book.live)
    sum.Add(counts->counts);
  return sum;
}

// The shared scratch block for outlines; everything runs on the main thread.
cContour* Scratch()
{
  static tContourList scratch(NewContour(kScratchRecords));
  scratch->Records()[0] = 0;
  scratch->Records()[1] = 0;
  return scratch.get();
}

bool IsCopperLayer(int layer)
{
  return layer >= 1 && layer <= 16;
}

bool BoxesMeet(const cBox& a, const cBox& b, int64_t distance)
{
  return int64_t(a.right) + distance >= b.left && int64_t(b.right) + distance >= a.left &&
         int64_t(a.top) + distance >= b.bottom && int64_t(b.top) + distance >= a.bottom;
}

bool BoxesIntersect(const cBox& a, const cBox& b)
{
  return !a.IsEmpty() && !b.IsEmpty() && BoxesMeet(a, b, 0);
}

// The outlines of arcs, each the union of its segments taken where the segments lie
// relative to the first point of the first one: the arc of a glyph comes out the same
// in every copy of the text wherever it lies, and each distinct arc is united once. A
// text's strokes are mostly arcs, and a board holds thousands of copies of each glyph.
class cArcOutlineMemo {
public:
  tContourList Unite(const cContour* segments)
  {
    const tPoint anchor = segments->GetPoint(0);
    std::vector<int32_t>& key = m_key;
    key.clear();
    for (const cContour* contour = segments; !contour->IsTerminator(); contour = contour->Next()) {
      // Compact shapes hold sizes among their points and cannot be moved.
      if (contour->IsCircleShape() || contour->IsLineShape())
        return UniteContours({segments});
      key.push_back(contour->GetCount());
      key.push_back(contour->GetFlags());
      for (int32_t i = 0; i < contour->GetCount(); ++i) {
        const tPoint p = contour->GetPoint(i);
        const int64_t x = int64_t(p.x) - anchor.x, y = int64_t(p.y) - anchor.y;
        if (x < INT32_MIN || x > INT32_MAX || y < INT32_MIN || y > INT32_MAX)
          return UniteContours({segments});
        key.push_back(int32_t(x));
        key.push_back(int32_t(y));
      }
    }
    auto known = m_outlines.find(key);
    if (known == m_outlines.end()) {
      if (m_records > kMemoRecords)
        Clear();
      tContourList relative(NewContour(int32_t(key.size() / 2)));
      if (!relative)
        return nullptr;
      std::copy(key.begin(), key.end(), relative->Records());
      relative->Records()[key.size()] = 0;
      relative->Records()[key.size() + 1] = 0;
      tContourList united = UniteContours({relative.get()});
      if (!united)
        return nullptr;
      m_records += key.size() / 2 + GetContourListSize(united.get()) / sizeof(cContour);
      known = m_outlines.emplace(key, std::move(united)).first;
    }
    tContourList placed(CopyContourList(known->second.get()));
    if (placed)
      for (cContour* contour = placed.get(); !contour->IsTerminator(); contour = contour->Next())
        for (int32_t i = 0; i < contour->GetCount(); ++i) {
          const tPoint p = contour->GetPoint(i);
          contour->SetPoint(i, p.x + anchor.x, p.y + anchor.y);
        }
    return placed;
  }

  void Clear()
  {
    m_outlines.clear();
    m_records = 0;
  }

private:
  // About 16 MB of records; past that the memo starts again.
  static constexpr size_t kMemoRecords = size_t(1) << 21;

  struct tKeyHash {
    size_t operator()(const std::vector<int32_t>& key) const
    {
      uint64_t hash = 1469598103934665603ull;
      for (const int32_t value : key)
        hash = (hash ^ uint32_t(value)) * 1099511628211ull;
      return size_t(hash);
    }
  };
  std::unordered_map<std::vector<int32_t>, tContourList, tKeyHash> m_outlines;
  size_t m_records = 0;
  // The key being looked up, kept for its room.
  std::vector<int32_t> m_key;
};

cArcOutlineMemo& ArcOutlines()
{
  static cArcOutlineMemo memo;
  return memo;
}

// The object's own outline on the layer in compact form, as the polygon calculator gets
// it, in the scratch block; an arc's segments are united into one outline, which comes
// in united instead. Null when it has none there.
const cContour* ObjectOutline(const oAny* object, int layer, int options, tContourList& united)
{
  cContour* scratch = Scratch();
  if (!object->AddToPolygonCalculator(*scratch, 0, layer, options) || scratch->IsTerminator())
    return nullptr;
  const oWire* wire = object->ToWire();
  if (wire && wire->IsArc() && !scratch->Next()->IsTerminator()) {
    united = ArcOutlines().Unite(scratch);
    if (united && !united->IsTerminator())
      return united.get();
    united.reset();
  }
  return scratch;
}

// The same as a list of its own.
cContour* ObjectOutline(const oAny* object, int layer, int options)
{
  tContourList united;
  const cContour* outline = ObjectOutline(object, layer, options, united);
  if (united)
    return united.release();
  return outline ? CopyContourList(outline) : nullptr;
}

bool HasCustomShape(const oContact* contact)
{
  const oContainer* members = contact->GetAttachedWires();
  return members && !members->GetItems().empty();
}

// A contact with custom-shape members: first its outline united with its member polygon
// of the layer, in triangles; then the outline of each member wire on the layer the
// wire blocks for this one. The members themselves are not collected.
void AddCustomShapeContours(cDrcShape& shape, const oContact* contact, int layer)
{
  const oContainer* members = contact->GetAttachedWires();
  tContourList united = UnitePolygonOutlines(contact, 0, layer, 0, members, IdentityTransformation);
  if (united) {
    if (cContour* pieces = TriangulateContours(united.get(), true))
      united.reset(pieces);
    shape.AddContours(united.release());
  } else {
    shape.AddContours(ObjectOutline(contact, layer, 1));
  }
  for (const oAny* member : members->GetItems())
    if (const oWire* wire = member ? member->ToWire() : nullptr)
      if (const int blocking = wire->GetPolygonBlockingLayer(layer))
        shape.AddContours(ObjectOutline(wire, blocking, 1));
}

// ---- Clipper helpers

ClipperLib::Path ToPath(const cContour* contour)
{
  ClipperLib::Path path;
  const int32_t count = contour->GetCount();
  path.reserve(size_t(std::max(count, 0)));
  for (int32_t i = 0; i < count; ++i) {
    const tPoint p = contour->GetPoint(i);
    path.emplace_back(p.x, p.y);
  }
  if (path.size() > 1 && path.front() == path.back())
    path.pop_back();
  return path;
}

// A circle of the radius round a, or a round-ended line of the width from a to b, as a
// polygon grown by the distance on every side.
ClipperLib::Path GrownCompactPath(bool circle, tPoint a, tPoint b, int32_t size, int32_t distance)
{
  KELVO_THREAD_SCRATCH tContourList polygon(NewContour(ArcScratchRecords));
  if (circle)
    polygon->SetCircle(a.x, a.y, 2 * (size + distance), tmFine);
  else
    polygon->SetRoundedLine(a.x, a.y, b.x, b.y, std::max(size + 2 * distance, 2), tmFine);
  return ToPath(polygon.get());
}

// A compact circle or line as a polygon, grown by the distance on every side.
ClipperLib::Path GrownCompactPath(const cContour* contour, int32_t distance)
{
  if (contour->IsCircleShape())
    return GrownCompactPath(true, contour->GetPoint(0), contour->GetPoint(0), contour->GetPoint(1).x,
                            distance);
  return GrownCompactPath(false, contour->GetPoint(0), contour->GetPoint(1), contour->GetPoint(2).x,
                          distance);
}

// A polygon contour grown outward with round corners; of several outlines the one with
// the most vertices.
ClipperLib::Path GrownPolygonPath(const cContour* contour, int32_t distance)
{
  ClipperLib::Path path = ToPath(contour);
  if (distance <= 0 || path.size() < 3)
    return path;
  ClipperLib::ClipperOffset offset;
  offset.ArcTolerance = kArcTolerance;
  offset.AddPath(path, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
  ClipperLib::Paths grown;
  offset.Execute(grown, distance);
  ClipperLib::Path best;
  for (ClipperLib::Path& candidate : grown)
    if (candidate.size() > best.size())
      best = std::move(candidate);
  return best;
}

// A contour list of that many records laid out as NewContour lays out its block, in a
// buffer of this thread that keeps its room from call to call: the outline lasts until
// the next call on the thread. Outlines copied into records at once need no block of
// their own.
cContour* ScratchContour(int32_t records)
{
  KELVO_THREAD_SCRATCH std::vector<int64_t> buffer;
  const size_t total = size_t(std::max<int64_t>(int64_t(records) + 1, 2));
  if (buffer.size() < total)
    buffer.resize(total);
  auto* block = reinterpret_cast<int32_t*>(buffer.data());
  std::fill(block, block + 4, 0);
  return reinterpret_cast<cContour*>(block);
}

// A list of that many records, of its own or in this thread's buffer.
cContour* NewOrScratchContour(int32_t records, bool scratch)
{
  return scratch ? ScratchContour(records) : NewContour(records);
}

// The paths as one contour list: each outline closed, clockwise, and beginning a
// polygon; in this thread's buffer with scratch.
cContour* PathsToContours(const ClipperLib::Paths& paths, bool scratch = false)
{
  int32_t records = 1;
  for (const ClipperLib::Path& path : paths)
    records += int32_t(path.size()) + 2;
  cContour* list = NewOrScratchContour(records, scratch);
  if (!list)
    return nullptr;
  cContour* contour = list;
  for (const ClipperLib::Path& path : paths) {
    int32_t n = 0;
    const bool reverse = ClipperLib::Orientation(path);
    for (size_t i = 0; i < path.size(); ++i) {
      const ClipperLib::IntPoint& p = reverse ? path[path.size() - 1 - i] : path[i];
      contour->SetPoint(n++, int32_t(p.X), int32_t(p.Y));
    }
    contour->Records()[1] = cContour::PolygonStart;
    contour = contour->Close(n);
  }
  return list;
}

// ---- exact gaps

double PointDistance(tPoint a, tPoint b)
{
  return std::hypot(double(a.x) - b.x, double(a.y) - b.y);
}

template <class Function> void ForEdges(const cContour* contour, Function function)
{
  const int32_t count = contour->GetCount();
  for (int32_t i = 0; i + 1 < count; ++i)
    function(contour->GetPoint(i), contour->GetPoint(i + 1));
  if (count > 2 && contour->GetPoint(0) != contour->GetPoint(count - 1))
    function(contour->GetPoint(count - 1), contour->GetPoint(0));
}

bool InsidePolygon(const cContour* contour, tPoint p)
{
  return contour->ContainsPoint(p.x, p.y, 0, true);
}

int32_t PolygonPointDistance(const cContour* contour, tPoint p)
{
  if (InsidePolygon(contour, p))
    return -1;
  int32_t best = INT32_MAX;
  ForEdges(contour, [&](tPoint a, tPoint b) {
    best = std::min(best, DistancePointSegment(a.x, a.y, b.x, b.y, p.x, p.y));
  });
  return best;
}

int32_t PolygonSegmentDistance(const cContour* contour, tPoint s1, tPoint s2)
{
  if (InsidePolygon(contour, s1) || InsidePolygon(contour, s2))
    return 0;
  int32_t best = INT32_MAX;
  ForEdges(contour, [&](tPoint a, tPoint b) {
    best = std::min(best, SegmentDistance(a.x, a.y, b.x, b.y, s1.x, s1.y, s2.x, s2.y));
  });
  return best;
}

int32_t PolygonPolygonDistance(const cContour* a, const cContour* b)
{
  if (a->GetCount() > 0 && InsidePolygon(b, a->GetPoint(0)))
    return 0;
  if (b->GetCount() > 0 && InsidePolygon(a, b->GetPoint(0)))
    return 0;
  int32_t best = INT32_MAX;
  ForEdges(a, [&](tPoint a1, tPoint a2) {
    if (best == 0)
      return;
    ForEdges(b, [&](tPoint b1, tPoint b2) {
      best = std::min(best, SegmentDistance(a1.x, a1.y, a2.x, a2.y, b1.x, b1.y, b2.x, b2.y));
    });
  });
  return best;
}

// Whether the segments p and q certainly lie at least `reach` apart, decided from their
// boxes and from the side of one segment's line the other lies on, all in exact integer
// arithmetic; false leaves the question to the exact distance. Segments that do not
// cross have one of them wholly on one side of the other's line, so for most pairs of
// tracks that merely share some of their box one of the tests answers.
bool SegmentsSurelyApart(tPoint p1, tPoint p2, tPoint q1, tPoint q2, int64_t reach)
{
  // Differences of such coordinates and their products stay within 64 bits.
  constexpr int64_t kLimit = int64_t(1) << 30;
  for (const tPoint p : {p1, p2, q1, q2})
    if (std::abs(int64_t(p.x)) >= kLimit || std::abs(int64_t(p.y)) >= kLimit)
      return false;
  if (reach <= 0)
    return true;
  if (reach >= kLimit)
    return false;
  const int64_t gapX = std::max(int64_t(std::min(q1.x, q2.x)) - std::max(p1.x, p2.x),
                                int64_t(std::min(p1.x, p2.x)) - std::max(q1.x, q2.x));
  const int64_t gapY = std::max(int64_t(std::min(q1.y, q2.y)) - std::max(p1.y, p2.y),
                                int64_t(std::min(p1.y, p2.y)) - std::max(q1.y, q2.y));
  if (gapX >= reach || gapY >= reach)
    return true;
  // The other segment's ends on one side of the line through a1 and a2, each at least
  // the reach from it: (cross / |a|)^2 >= reach^2.
  const auto oneSideBeyond = [reach](tPoint a1, tPoint a2, tPoint b1, tPoint b2) {
    const int64_t ax = int64_t(a2.x) - a1.x, ay = int64_t(a2.y) - a1.y;
    const int64_t lengthSquared = ax * ax + ay * ay;
    if (lengthSquared == 0)
      return false;
    const int64_t c1 = ax * (int64_t(b1.y) - a1.y) - ay * (int64_t(b1.x) - a1.x);
    const int64_t c2 = ax * (int64_t(b2.y) - a1.y) - ay * (int64_t(b2.x) - a1.x);
    if ((c1 > 0) != (c2 > 0) || c1 == 0 || c2 == 0)
      return false;
    const __int128 nearest = __int128(std::min(std::abs(c1), std::abs(c2)));
    return nearest * nearest >= __int128(reach) * reach * lengthSquared;
  };
  return oneSideBeyond(p1, p2, q1, q2) || oneSideBeyond(q1, q2, p1, p2);
}

// Whether each segment's ends lie strictly on both sides of the other's line, by the
// turns SegmentDistance tests first: then it measures 0.
bool SegmentsCross(tPoint p1, tPoint p2, tPoint q1, tPoint q2)
{
  return Orientation(p1, p2, q1) * Orientation(p1, p2, q2) < 0 &&
         Orientation(q1, q2, p1) * Orientation(q1, q2, p2) < 0;
}

// Whether the point lies at least `reach` from the line through p1 and p2, and so from
// the segment, in exact integer arithmetic.
bool PointSurelyBeside(tPoint p1, tPoint p2, tPoint point, int64_t reach)
{
  constexpr int64_t kLimit = int64_t(1) << 30;
  for (const tPoint p : {p1, p2, point})
    if (std::abs(int64_t(p.x)) >= kLimit || std::abs(int64_t(p.y)) >= kLimit)
      return false;
  if (reach >= kLimit)
    return false;
  if (reach <= 0)
    return true;
  const int64_t ax = int64_t(p2.x) - p1.x, ay = int64_t(p2.y) - p1.y;
  const int64_t lengthSquared = ax * ax + ay * ay;
  if (lengthSquared == 0)
    return false;
  const int64_t cross = std::abs(ax * (int64_t(point.y) - p1.y) - ay * (int64_t(point.x) - p1.x));
  return __int128(cross) * cross >= __int128(reach) * reach * lengthSquared;
}

// Whether every point of the polygon lies on one side of the line through p1 and p2, at
// least `reach` from it, in exact integer arithmetic: then so does the whole polygon, and
// the segment lies at least that far from it. False leaves the question to the exact
// distance.
bool PolygonSurelyBeside(tPoint p1, tPoint p2, const cContour* polygon, int64_t reach)
{
  constexpr int64_t kLimit = int64_t(1) << 30;
  const int32_t count = polygon->GetCount();
  if (count < 1 || reach >= kLimit)
    return false;
  for (const tPoint p : {p1, p2})
    if (std::abs(int64_t(p.x)) >= kLimit || std::abs(int64_t(p.y)) >= kLimit)
      return false;
  const int64_t ax = int64_t(p2.x) - p1.x, ay = int64_t(p2.y) - p1.y;
  const int64_t lengthSquared = ax * ax + ay * ay;
  if (lengthSquared == 0)
    return false;
  int64_t nearest = INT64_MAX;
  bool positive = false;
  for (int32_t i = 0; i < count; ++i) {
    const tPoint p = polygon->GetPoint(i);
    if (std::abs(int64_t(p.x)) >= kLimit || std::abs(int64_t(p.y)) >= kLimit)
      return false;
    const int64_t cross = ax * (int64_t(p.y) - p1.y) - ay * (int64_t(p.x) - p1.x);
    if (cross == 0 || (i > 0 && (cross > 0) != positive))
      return false;
    positive = cross > 0;
    nearest = std::min(nearest, std::abs(cross));
  }
  if (reach <= 0)
    return true;
  return __int128(nearest) * nearest >= __int128(reach) * reach * lengthSquared;
}

// 0 circle, 1 line, 2 polygon: the order in which a pair is taken.
int ContourRank(const cContour* contour)
{
  return contour->IsCircleShape() ? 0 : contour->IsLineShape() ? 1 : 2;
}

// The gap between two contours, and whether it is worth the Boolean test.
// A box the contour's shape lies in: a circle's centre grown by its radius, a line's ends
// by half its width, rounded up, or the polygon's points.
void ReachBox(const cContour* contour, int rank, int64_t box[4])
{
  if (rank < 2) {
    const tPoint p = contour->GetPoint(0), q = rank == 0 ? p : contour->GetPoint(1);
    const int64_t grow = rank == 0 ? std::abs(int64_t(contour->GetPoint(1).x))
                                   : (std::abs(int64_t(contour->GetPoint(2).x)) + 1) / 2;
    box[0] = std::min(p.x, q.x) - grow;
    box[1] = std::min(p.y, q.y) - grow;
    box[2] = std::max(p.x, q.x) + grow;
    box[3] = std::max(p.y, q.y) + grow;
    return;
  }
  box[0] = box[1] = INT64_MAX;
  box[2] = box[3] = INT64_MIN;
  for (int32_t i = 0; i < contour->GetCount(); ++i) {
    const tPoint p = contour->GetPoint(i);
    box[0] = std::min<int64_t>(box[0], p.x);
    box[1] = std::min<int64_t>(box[1], p.y);
    box[2] = std::max<int64_t>(box[2], p.x);
    box[3] = std::max<int64_t>(box[3], p.y);
  }
}

// The gap between two contours, and whether it is worth the Boolean test.
bool MeasureGap(const cContour* a, const cContour* b, int32_t distance, int64_t& gap)
{
  int ra = ContourRank(a), rb = ContourRank(b);
  if (ra > rb) {
    std::swap(a, b);
    std::swap(ra, rb);
  }
  const int64_t tolerance = ra == 2 ? kTwoPolygonTolerance : rb == 2 ? kOnePolygonTolerance : 0;
  // A pair is tested when its gap lies below this; every measured gap lies at most a
  // unit below the distance of the two boxes, so boxes two units further apart than
  // that cannot pass.
  const int64_t threshold = std::max<int64_t>(1, int64_t(distance) - tolerance);
  // Pairs with a polygon: a circle and a line, or two lines, have the tests of their
  // sides below, which look at the boxes too.
  if (gFilterSegmentPairs && rb == 2 && a->GetCount() > 0 && b->GetCount() > 0) {
    int64_t boxA[4], boxB[4];
    ReachBox(a, ra, boxA);
    ReachBox(b, rb, boxB);
    const int64_t apart = std::max(std::max(boxB[0] - boxA[2], boxA[0] - boxB[2]),
                                   std::max(boxB[1] - boxA[3], boxA[1] - boxB[3]));
    if (apart >= threshold + 2)
      return false;
  }
  if (ra == 0 && rb == 0) {
    gap = int64_t(PointDistance(a->GetPoint(0), b->GetPoint(0))) - a->GetPoint(1).x - b->GetPoint(1).x;
  } else if (ra == 0 && rb == 1) {
    const tPoint c = a->GetPoint(0), p = b->GetPoint(0), q = b->GetPoint(1);
    // A via or pad beside a track's course.
    if (gFilterSegmentPairs &&
        PointSurelyBeside(p, q, c, int64_t(a->GetPoint(1).x) + b->GetPoint(2).x / 2 + threshold + 2))
      return false;
    gap =
        int64_t(DistancePointSegment(p.x, p.y, q.x, q.y, c.x, c.y)) - a->GetPoint(1).x - b->GetPoint(2).x / 2;
  } else if (ra == 0) {
    gap = int64_t(PolygonPointDistance(b, a->GetPoint(0))) - a->GetPoint(1).x;
  } else if (ra == 1 && rb == 1) {
    const tPoint p1 = a->GetPoint(0), p2 = a->GetPoint(1), q1 = b->GetPoint(0), q2 = b->GetPoint(1);
    const int64_t half = (int64_t(a->GetPoint(2).x) + b->GetPoint(2).x) / 2;
    // Tracks that cross, the most common close pair of a board: their distance is 0, as
    // the exact measure finds by the same four turns before anything else, and lines
    // that cross are never surely apart.
    if (gFilterSegmentPairs && half + threshold + 2 > 0 && SegmentsCross(p1, p2, q1, q2)) {
      gap = -half;
      return gap < threshold;
    }
    // The measured distance lies within a unit of the true one: segments two units
    // further apart than the threshold cannot pass it.
    if (gFilterSegmentPairs && SegmentsSurelyApart(p1, p2, q1, q2, half + threshold + 2))
      return false;
    gap = int64_t(SegmentDistance(p1.x, p1.y, p2.x, p2.y, q1.x, q1.y, q2.x, q2.y)) - half;
  } else if (ra == 1) {
    const int64_t half = a->GetPoint(2).x / 2;
    // A track passing a pad: the pad's corners all on one side of the track's line.
    if (gFilterSegmentPairs && PolygonSurelyBeside(a->GetPoint(0), a->GetPoint(1), b, half + threshold + 2))
      return false;
    gap = int64_t(PolygonSegmentDistance(b, a->GetPoint(0), a->GetPoint(1))) - half;
  } else {
    gap = PolygonPolygonDistance(a, b);
  }
  return gap < threshold;
}

struct tWindow {
  ClipperLib::cInt left, bottom, right, top;
};

tWindow PathBox(const ClipperLib::Path& path)
{
  tWindow box{path[0].X, path[0].Y, path[0].X, path[0].Y};
  for (const ClipperLib::IntPoint& p : path) {
    box.left = std::min(box.left, p.X);
    box.right = std::max(box.right, p.X);
    box.bottom = std::min(box.bottom, p.Y);
    box.top = std::max(box.top, p.Y);
  }
  return box;
}

// The grown outlines of the contours met last, found by the contour's records and the
// distance: a shape is compared with each of its neighbours in turn, and the pads,
// wires and vias of a board repeat. Nothing in it depends on where a contour came from.
class cGrownPathMemo {
public:
  const ClipperLib::Path& Get(const cContour* contour, int32_t half)
  {
    const int32_t* records = contour->Records();
    const size_t length = size_t(2 * (contour->GetCount() + 1));
    uint64_t hash = 1469598103934665603ull ^ uint32_t(half);
    for (size_t i = 0; i < length; ++i)
      hash = (hash ^ uint32_t(records[i])) * 1099511628211ull;
    tSlot& slot = m_slots[size_t(hash % kSlots)];
    if (!slot.used || slot.half != half || slot.records.size() != length ||
        !std::equal(records, records + length, slot.records.begin())) {
      slot.records.assign(records, records + length);
      slot.half = half;
      slot.path = contour->IsCircleShape() || contour->IsLineShape() ? GrownCompactPath(contour, half)
                                                                     : GrownPolygonPath(contour, half);
      slot.used = true;
    }
    return slot.path;
  }

  // Outlines of more points than this are grown each time.
  static constexpr int32_t kLargestContour = 256;

private:
  static constexpr size_t kSlots = 4096;
  struct tSlot {
    std::vector<int32_t> records;
    int32_t half = 0;
    ClipperLib::Path path;
    bool used = false;
  };
  std::vector<tSlot> m_slots = std::vector<tSlot>(kSlots);
};

// The grown outlines of circles and round-ended lines met last, each kept as laid out
// from its centre or first end: the outline's points are that point plus offsets that
// depend only on the size and, for a line, on the way to the other end. Every via and
// round pad of one size thus shares one outline, and a wire keeps its own from one
// neighbour to the next.
class cGrownCompactMemo {
public:
  // False where the offsets might not fit the outline's integers. With a box, the box of
  // a path that has points, from the box kept with the offsets.
  bool Get(const cContour* contour, int32_t half, ClipperLib::Path& path, tWindow* box = nullptr)
  {
    const tPoint origin = contour->GetPoint(0);
    const bool circle = contour->IsCircleShape();
    const tPoint other = circle ? origin : contour->GetPoint(1);
    const int32_t size = circle ? contour->GetPoint(1).x : contour->GetPoint(2).x;
    size_t number = 0;
    tSlot* found = Slot(circle, origin, other, size, half, number);
    if (!found)
      return false;
    const tSlot& slot = *found;
    path.resize(slot.path.size());
    for (size_t i = 0; i < path.size(); ++i)
      path[i] = ClipperLib::IntPoint(slot.path[i].X + origin.x, slot.path[i].Y + origin.y);
    if (box && !path.empty())
      *box = tWindow{slot.box.left + origin.x, slot.box.bottom + origin.y, slot.box.right + origin.x,
                     slot.box.top + origin.y};
    return true;
  }

  // The outline of a round-ended line where it lies, with the facts of its outline,
  // which stay while the slot holds it; the slot's number tells whether a later call
  // took the slot over. False where Get would fail.
  bool Track(const cContour* contour, int32_t half, tPlacedTrack& track, size_t& slotNumber)
  {
    const tPoint origin = contour->GetPoint(0), other = contour->GetPoint(1);
    const int32_t size = contour->GetPoint(2).x;
    tSlot* found = Slot(false, origin, other, size, half, slotNumber);
    if (!found)
      return false;
    tSlot& slot = *found;
    if (!slot.described) {
      DescribeTrackOutline(slot.path, ClipperLib::IntPoint(int64_t(other.x) - origin.x, int64_t(other.y) - origin.y),
                           slot.facts);
      slot.described = true;
    }
    track.outline = &slot.path;
    track.facts = &slot.facts;
    track.first = ClipperLib::IntPoint(origin.x, origin.y);
    track.second = ClipperLib::IntPoint(other.x, other.y);
    return true;
  }

  // About 16 MB when full: a whole check gives its room back. The old slots go before
  // the new are made, also for a check that ran out of memory.
  void Clear()
  {
    std::vector<tSlot>().swap(m_slots);
    m_slots.resize(kSlots);
  }

private:
  static constexpr size_t kSlots = 16384;
  struct tKey {
    bool circle;
    int32_t dx, dy, size, half;
    bool operator==(const tKey& other) const
    {
      return circle == other.circle && dx == other.dx && dy == other.dy && size == other.size &&
             half == other.half;
    }
  };
  struct tKeyHash {
    size_t operator()(const tKey& key) const
    {
      uint64_t hash = 1469598103934665603ull ^ uint64_t(key.circle);
      for (const int32_t value : {key.dx, key.dy, key.size, key.half})
        hash = (hash ^ uint32_t(value)) * 1099511628211ull;
      return size_t(hash ^ (hash >> 29));
    }
  };
  struct tSlot {
    tKey key{};
    ClipperLib::Path path;
    tWindow box{};
    bool used = false;
    // The facts of a line's outline, worked out when first asked for.
    bool described = false;
    tTrackOutlineFacts facts;
  };

  // The slot that holds the outline's offsets, grown into it when another outline held
  // it; null where the offsets might not fit the outline's integers.
  tSlot* Slot(bool circle, tPoint origin, tPoint other, int32_t size, int32_t half, size_t& number)
  {
    constexpr int64_t kLimit = int64_t(1) << 29;
    const int64_t dx = int64_t(other.x) - origin.x, dy = int64_t(other.y) - origin.y;
    if (std::abs(int64_t(origin.x)) > kLimit || std::abs(int64_t(origin.y)) > kLimit ||
        std::abs(dx) > kLimit || std::abs(dy) > kLimit || std::abs(int64_t(size)) > kLimit ||
        std::abs(int64_t(half)) > kLimit)
      return nullptr;
    const tKey key{circle, int32_t(dx), int32_t(dy), size, half};
    number = size_t(tKeyHash()(key) % kSlots);
    tSlot& slot = m_slots[number];
    if (!slot.used || !(slot.key == key)) {
      slot.path = GrownCompactPath(circle, tPoint(0, 0), tPoint(int32_t(dx), int32_t(dy)), size, half);
      slot.box = slot.path.empty() ? tWindow{} : PathBox(slot.path);
      slot.key = key;
      slot.used = true;
      slot.described = false;
    }
    return &slot;
  }

  std::vector<tSlot> m_slots = std::vector<tSlot>(kSlots);
};

bool gReuseOutlines = true;

// Each thread's own: the list of findings makes deferred regions on several.
cGrownCompactMemo& GrownCompactOutlines()
{
  KELVO_THREAD_SCRATCH cGrownCompactMemo memo;
  return memo;
}

// The grown outline into the path, which keeps its room from call to call; with reuse
// through the memos, which give the same points. With a box, the path's box when it has
// points.
void GrownContourPath(const cContour* contour, int32_t half, ClipperLib::Path& path, bool reuse = gReuseOutlines,
                      tWindow* box = nullptr);

void GrownPathBox(const ClipperLib::Path& path, tWindow* box)
{
  if (box && !path.empty())
    *box = PathBox(path);
}

void GrownContourPath(const cContour* contour, int32_t half, ClipperLib::Path& path, bool reuse, tWindow* box)
{
  if (!reuse) {
    path = contour->IsCircleShape() || contour->IsLineShape() ? GrownCompactPath(contour, half)
                                                              : GrownPolygonPath(contour, half);
    GrownPathBox(path, box);
    return;
  }
  if ((contour->IsCircleShape() || contour->IsLineShape()) && GrownCompactOutlines().Get(contour, half, path, box))
    return;
  if (contour->GetCount() > cGrownPathMemo::kLargestContour) {
    path = contour->IsCircleShape() || contour->IsLineShape() ? GrownCompactPath(contour, half)
                                                              : GrownPolygonPath(contour, half);
    GrownPathBox(path, box);
    return;
  }
  KELVO_THREAD_SCRATCH cGrownPathMemo memo;
  const ClipperLib::Path& grown = memo.Get(contour, half);
  path.assign(grown.begin(), grown.end());
  GrownPathBox(path, box);
}

// The grown outline of the first contour of the pair met last, while a run checks a
// group: a shape is compared with each of its neighbours in turn, and no contour of the
// group goes away before the group ends. Outside a group nothing is kept, as a contour
// freed may leave its address to another.
class cLastGrownOutline {
public:
  void Start()
  {
    m_contour = nullptr;
    m_active = true;
  }
  void Stop()
  {
    m_contour = nullptr;
    m_active = false;
  }
  // Grows the contour into the path unless the path holds its outline already; true
  // when it grew it afresh.
  bool Grow(const cContour* contour, int32_t half, ClipperLib::Path& path)
  {
    if (gReuseOutlines && m_active && contour == m_contour && half == m_half && &path == m_path)
      return false;
    GrownContourPath(contour, half, path);
    m_contour = contour;
    m_half = half;
    m_path = &path;
    return true;
  }

private:
  const cContour* m_contour = nullptr;
  int32_t m_half = 0;
  const ClipperLib::Path* m_path = nullptr;
  bool m_active = false;
};

// Each thread's own: a check compares the pairs of its groups on several.
cLastGrownOutline& LastGrownOutline()
{
  KELVO_THREAD_SCRATCH cLastGrownOutline last;
  return last;
}

// ---- outlines cut to the window of a pair

bool gTrimOutlines = true;
// Room around the window of a pair that its chords keep clear of.
constexpr ClipperLib::cInt kTrimMargin = 4;

// The side of the line from a through b that p lies on: 1 left, -1 right, 0 on it.
// Differences below 2^31 keep both products and their difference within 64 bits.
inline int Side(const ClipperLib::IntPoint& a, const ClipperLib::IntPoint& b, ClipperLib::cInt px,
                ClipperLib::cInt py)
{
  constexpr ClipperLib::cInt kSmall = ClipperLib::cInt(1) << 31;
  const ClipperLib::cInt dx = b.X - a.X, dy = b.Y - a.Y, ex = px - a.X, ey = py - a.Y;
  if (dx > -kSmall && dx < kSmall && dy > -kSmall && dy < kSmall && ex > -kSmall && ex < kSmall &&
      ey > -kSmall && ey < kSmall) {
    const int64_t cross = dx * ey - dy * ex;
    return cross > 0 ? 1 : cross < 0 ? -1 : 0;
  }
  const __int128 cross = __int128(dx) * ey - __int128(dy) * ex;
  return cross > 0 ? 1 : cross < 0 ? -1 : 0;
}

// Coordinates below this in size keep every difference of two of them below 2^31.
constexpr ClipperLib::cInt kSmallCoordinate = ClipperLib::cInt(1) << 30;

bool IsSmallWindow(const tWindow& w)
{
  return w.left > -kSmallCoordinate && w.bottom > -kSmallCoordinate && w.right < kSmallCoordinate &&
         w.top < kSmallCoordinate;
}

// The side of the line that all four corners of the window lie on, 0 when it meets or
// touches the window.
int WindowSide(const ClipperLib::IntPoint& a, const ClipperLib::IntPoint& b, const tWindow& w, bool small)
{
  if (small) {
    // The side products of the corners are linear in the corner: the two corners picked
    // by the line's direction give the least and the greatest of them.
    const ClipperLib::cInt dx = b.X - a.X, dy = b.Y - a.Y;
    const ClipperLib::cInt highY = dx > 0 ? w.top : w.bottom, lowY = dx > 0 ? w.bottom : w.top;
    const ClipperLib::cInt highX = dy > 0 ? w.left : w.right, lowX = dy > 0 ? w.right : w.left;
    const int64_t greatest = dx * (highY - a.Y) - dy * (highX - a.X);
    const int64_t least = dx * (lowY - a.Y) - dy * (lowX - a.X);
    return least > 0 ? 1 : greatest < 0 ? -1 : 0;
  }
  const int side = Side(a, b, w.left, w.bottom);
  if (side == 0 || Side(a, b, w.right, w.bottom) != side || Side(a, b, w.right, w.top) != side ||
      Side(a, b, w.left, w.top) != side)
    return 0;
  return side;
}

// A point in the window lies between its corners, so they cannot all lie strictly on one
// side of a line through it: WindowSide gives 0 for every line through the point.
inline bool InsideWindow(const ClipperLib::IntPoint& p, const tWindow& w)
{
  return p.X >= w.left && p.X <= w.right && p.Y >= w.bottom && p.Y <= w.top;
}

bool SegmentMeetsWindow(const ClipperLib::IntPoint& a, const ClipperLib::IntPoint& b, const tWindow& w,
                        bool small)
{
  if (std::max(a.X, b.X) < w.left || std::min(a.X, b.X) > w.right || std::max(a.Y, b.Y) < w.bottom ||
      std::min(a.Y, b.Y) > w.top)
    return false;
  // Most edges that reach the window have an end in it and need no side tests.
  return a == b || InsideWindow(a, w) || InsideWindow(b, w) || WindowSide(a, b, w, small) == 0;
}

// An index of the walk round a path of n points, which goes round at most once more: a
// division for every point would cost more than the rest of the walk.
inline size_t WrapIndex(size_t k, size_t n)
{
  return k < n ? k : k - n;
}

// Whether the chord from path[from] to path[to] (indices taken round the path) may stand
// for the points between: each of them lies strictly on one side of it and the window
// strictly on the other, so the stretch the chord cuts off or adds lies wholly outside
// the window.
bool ChordStandsFor(const ClipperLib::Path& path, size_t from, size_t to, const tWindow& window, bool small)
{
  const size_t n = path.size();
  const ClipperLib::IntPoint& a = path[WrapIndex(from, n)];
  const ClipperLib::IntPoint& b = path[WrapIndex(to, n)];
  if (a == b || InsideWindow(a, window) || InsideWindow(b, window))
    return false;
  const int windowSide = WindowSide(a, b, window, small);
  if (windowSide == 0)
    return false;
  if (small) {
    const ClipperLib::cInt dx = b.X - a.X, dy = b.Y - a.Y;
    for (size_t k = from + 1; k < to; ++k) {
      const ClipperLib::IntPoint& p = path[WrapIndex(k, n)];
      const int64_t cross = dx * (p.Y - a.Y) - dy * (p.X - a.X);
      if ((cross > 0 ? 1 : cross < 0 ? -1 : 0) != -windowSide)
        return false;
    }
    return true;
  }
  for (size_t k = from + 1; k < to; ++k) {
    const ClipperLib::IntPoint& p = path[WrapIndex(k, n)];
    if (Side(a, b, p.X, p.Y) != -windowSide)
      return false;
  }
  return true;
}

// Appends path[from+1 .. to] (indices round the path), dropping the points between from
// and to wherever a chord may stand for them; halves the stretch where it may not.
void AppendChords(const ClipperLib::Path& path, size_t from, size_t to, const tWindow& window, bool small,
                  int depth, ClipperLib::Path& out, std::vector<ClipperLib::cInt>& dropped)
{
  const size_t n = path.size();
  if (to - from <= 1 || ChordStandsFor(path, from, to, window, small)) {
    for (size_t k = from + 1; k < to; ++k)
      dropped.push_back(path[WrapIndex(k, n)].Y);
    out.push_back(path[WrapIndex(to, n)]);
    return;
  }
  if (depth == 4) {
    for (size_t k = from + 1; k <= to; ++k)
      out.push_back(path[WrapIndex(k, n)]);
    return;
  }
  const size_t middle = from + (to - from) / 2;
  AppendChords(path, from, middle, window, small, depth + 1, out, dropped);
  AppendChords(path, middle, to, window, small, depth + 1, out, dropped);
}

// The outline of a circle or a round-ended line (convex) with each stretch far from the
// window replaced by a chord, the heights of the points left out added to the list.
// Inside the window nothing changes and every edge that reaches into it is kept whole.
// The points whose heights lie between low and high stay too: the engine's sweep stops
// at the height of every point and rounds its crossings within those steps, so the
// steps around the intersection must stay as they were.
bool TrimToWindow(const ClipperLib::Path& path, const tWindow& box, const tWindow& window, ClipperLib::cInt low,
                  ClipperLib::cInt high, ClipperLib::Path& out, std::vector<ClipperLib::cInt>& dropped)
{
  const size_t n = path.size();
  if (n < 8)
    return false;
  // An outline within the window keeps every edge.
  if (box.left >= window.left && box.right <= window.right && box.bottom >= window.bottom && box.top <= window.top)
    return false;
  const bool small = IsSmallWindow(box) && IsSmallWindow(window);
  // A point stays when its height lies within the window's or an edge of it reaches in.
  KELVO_THREAD_SCRATCH std::vector<char> keep;
  keep.assign(n, 0);
  for (size_t k = 0; k < n; ++k) {
    const ClipperLib::IntPoint& p = path[k];
    if (p.Y >= low && p.Y <= high)
      keep[k] = 1;
    const size_t next = WrapIndex(k + 1, n);
    if (SegmentMeetsWindow(p, path[next], window, small))
      keep[k] = keep[next] = 1;
  }
  size_t first = 0;
  while (first < n && !keep[first])
    ++first;
  if (first == n)
    return false;
  out.clear();
  out.push_back(path[first]);
  size_t from = first;
  for (size_t step = 1; step <= n; ++step) {
    const size_t k = first + step;
    if (!keep[WrapIndex(k, n)])
      continue;
    if (k - from == 1)
      out.push_back(path[WrapIndex(k, n)]);
    else
      AppendChords(path, from, k, window, small, 0, out, dropped);
    from = k;
  }
  // The walk ends on the first point again.
  out.pop_back();
  return out.size() < n;
}

// All contours of the lists as one area (non-zero), grown by the distance.
ClipperLib::Paths GrownArea(const tDrcContourLists& lists, int32_t distance)
{
  ClipperLib::Paths paths;
  for (const tContourList& list : lists)
    for (const cContour* contour = list.get(); !contour->IsTerminator(); contour = contour->Next()) {
      ClipperLib::Path path =
          contour->IsCircleShape() || contour->IsLineShape() ? GrownCompactPath(contour, 0) : ToPath(contour);
      if (path.size() >= 3)
        paths.push_back(std::move(path));
    }
  ClipperLib::Clipper clipper;
  clipper.AddPaths(paths, ClipperLib::ptSubject, true);
  ClipperLib::Paths area;
  clipper.Execute(ClipperLib::ctUnion, area, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
  if (distance <= 0 || area.empty())
    return area;
  ClipperLib::ClipperOffset offset;
  // 36 segments to the full circle.
  offset.ArcTolerance = distance * (1.0 - std::cos(M_PI / 36.0));
  offset.AddPaths(area, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
  ClipperLib::Paths grown;
  offset.Execute(grown, distance);
  return grown;
}

const oPolygon* AsPolygon(const cDrcObject* object)
{
  return object->GetPolygon();
}

bool IsSignalPolygon(const cDrcObject* object)
{
  return AsPolygon(object) && object->GetSignal();
}

int PolygonRank(const cDrcObject* object)
{
  return AsPolygon(object) ? object->GetPolygonRank() : -1;
}

bool IsConnectedRole(int role)
{
  return role == 1 || role == 3 || role == 4;
}

// The first and last layer of a span (1..16).
int SpanFirst(cViaSpan span)
{
  return (span & 0x0F) + 1;
}
int SpanLast(cViaSpan span)
{
  return (span >> 4) + 1;
}

void AddFinding(cDrcObjectFindings& findings, int layer, cDrcPolygon* finding)
{
  if (finding)
    findings[layer].emplace_back(finding);
}

} // namespace

// ---------------------------------------------------------------------------------
// Layers

int GetDrcLayerClass(int layer)
{
  if (IsCopperLayer(layer))
    return dlcCopper;
  switch (layer) {
  case 20:
    return dlcDimension;
  case 41:
  case 42:
    return dlcRestrict;
  case 39:
  case 40:
    return dlcKeepout;
  case 21:
  case 22:
  case 25:
  case 26:
  case 27:
  case 28:
  case 29:
  case 30:
    return dlcSilkAndStop;
  default:
    return dlcNone;
  }
}

bool IsDrcLayer(int layer, const cLayerSet& setupLayers, bool flag)
{
  const bool inSet = (layer >= 1 && layer <= 18) || layer == 20 || layer == 21 || layer == 22 ||
                     (layer >= 25 && layer <= 30) || (layer >= 39 && layer <= 42);
  if (!inSet)
    return false;
  return !(flag && IsCopperLayer(layer) && !setupLayers.Contains(layer));
}

namespace {

cDrcLayerRelation MakeDrcLayerRelation(int layer)
{
  cDrcLayerRelation relation;
  switch (layer) {
  case 21:
  case 25:
  case 27:
  case 29:
    relation.layers = {29, 21, 25, 27};
    relation.flags = dgmStopMask;
    return relation;
  case 22:
  case 26:
  case 28:
  case 30:
    relation.layers = {30, 22, 26, 28};
    relation.flags = dgmStopMask;
    return relation;
  case 39:
  case 40:
    relation.layers = {layer};
    relation.flags = dgmKeepout;
    return relation;
  case 41:
    relation.layers = {41, 1};
    return relation;
  case 42:
    relation.layers = {42, 16};
    return relation;
  case 1:
    relation.layers = {1, 41, 20};
    return relation;
  case 16:
    relation.layers = {16, 42, 20};
    return relation;
  case 20:
    for (int copper = 1; copper <= 16; ++copper)
      relation.layers.push_back(copper);
    relation.layers.push_back(20);
    return relation;
  default:
    if (layer >= 2 && layer <= 15)
      relation.layers = {layer, 20};
    return relation;
  }
}

} // namespace

const cDrcLayerRelation& GetDrcLayerRelation(int layer)
{
  // Asked for every shape of every pair the live check tests: made once.
  constexpr int kNumbers = 64;
  static const std::vector<cDrcLayerRelation> relations = [] {
    std::vector<cDrcLayerRelation> all;
    for (int number = 0; number < kNumbers; ++number)
      all.push_back(MakeDrcLayerRelation(number));
    return all;
  }();
  static const cDrcLayerRelation none;
  return layer >= 0 && layer < kNumbers ? relations[size_t(layer)] : none;
}

namespace {

// Whether the layer has a group in a check of a board with the setup's copper layers,
// and the partner layers whose shapes the group takes: none when its check is off.
bool GetGroupPartners(int layer, const cLayerSet& setupLayers, const cDesignRules& rules, std::vector<int>& partners)
{
  partners.clear();
  const bool copper = IsCopperLayer(layer) && setupLayers.Contains(layer);
  if (!copper && layer != 29 && layer != 30 && layer != 39 && layer != 40)
    return false;
  const cDrcLayerRelation& relation = GetDrcLayerRelation(layer);
  if (relation.flags == dgmStopMask && !rules.checkStop)
    return true;
  for (int partner : relation.layers)
    if (!((partner == 27 || partner == 28) && !rules.checkValues) &&
        !((partner == 25 || partner == 26) && !rules.checkNames))
      partners.push_back(partner);
  return true;
}

} // namespace

bool IsDecomposingText()
{
  return gDecomposingText;
}

// ---------------------------------------------------------------------------------
// Shapes

namespace {

// The chunks that checks' blocks gave back, for the blocks of the next check; at most
// 64 MB, what a large board's check cuts, lest one huge check hold its memory for good.
struct tSpareChunks {
  static constexpr size_t kMost = 256;
  std::mutex busy;
  std::vector<std::unique_ptr<char[]>> chunks;
};

tSpareChunks& SpareChunks()
{
  // Never destroyed: a check's blocks may go while the program ends.
  static tSpareChunks* const spare = new tSpareChunks;
  return *spare;
}

} // namespace

void* cDrcBlocks::Take(size_t bytes)
{
  constexpr size_t align = alignof(std::max_align_t);
  bytes = (std::max<size_t>(bytes, 1) + align - 1) / align * align;
  if (bytes > kChunk / 4) {
    // A large record gets a chunk of its own; the current one keeps its rest.
    m_large.emplace_back(new (std::nothrow) char[bytes]);
    if (!m_large.back()) {
      m_large.pop_back();
      return nullptr;
    }
    return m_large.back().get();
  }
  if (m_left < bytes) {
    std::unique_ptr<char[]> chunk;
    {
      tSpareChunks& spare = SpareChunks();
      const std::lock_guard<std::mutex> lock(spare.busy);
      if (!spare.chunks.empty()) {
        chunk = std::move(spare.chunks.back());
        spare.chunks.pop_back();
      }
    }
    // The last check's threads read what was cut from a spare chunk, so its lines lie in
    // their caches: writing each small record into them cost the collecting a third more
    // after a check on every core than after one on a single thread. Filled in one pass,
    // the lines are this thread's again for a fraction of that.
    if (chunk)
      std::memset(chunk.get(), 0, kChunk);
    else
      chunk.reset(new (std::nothrow) char[kChunk]);
    if (!chunk)
      return nullptr;
    m_next = chunk.get();
    m_left = kChunk;
    m_chunks.push_back(std::move(chunk));
  }
  void* room = m_next;
  m_next += bytes;
  m_left -= bytes;
  return room;
}

void cDrcBlocks::Clear()
{
  m_large.clear();
  if (!m_chunks.empty()) {
    tSpareChunks& spare = SpareChunks();
    const std::lock_guard<std::mutex> lock(spare.busy);
    // The chunks cut first go back last, to be taken first again.
    while (!m_chunks.empty() && spare.chunks.size() < tSpareChunks::kMost) {
      spare.chunks.push_back(std::move(m_chunks.back()));
      m_chunks.pop_back();
    }
  }
  m_chunks.clear();
  m_next = nullptr;
  m_left = 0;
}

cDrcShape::~cDrcShape()
{
  // Lists cut from the blocks go back with them.
  if (m_contours.get_allocator().GetBlocks())
    for (tContourList& list : m_contours)
      (void)list.release();
}

void cDrcShape::AddContours(cContour* list)
{
  if (!list)
    return;
  if (list->IsTerminator() || m_contours.get_allocator().GetBlocks()) {
    if (!list->IsTerminator())
      AddContoursCopy(list);
    std::free(list);
    return;
  }
  Add(list);
}

void cDrcShape::AddContoursCopy(const cContour* list)
{
  if (!list || list->IsTerminator())
    return;
  cDrcBlocks* blocks = m_contours.get_allocator().GetBlocks();
  if (!blocks) {
    Add(CopyContourList(list));
    return;
  }
  const size_t size = GetContourListSize(list);
  if (auto* copy = static_cast<cContour*>(blocks->Take(size))) {
    std::memcpy(copy, list, size);
    Add(copy);
  }
}

void cDrcShape::Add(cContour* list)
{
  if (!list)
    return;
  // Contour by contour: a list's compact shape answers for itself alone.
  for (const cContour* contour = list; !contour->IsTerminator(); contour = contour->Next())
    m_box.Unite(contour->GetBoundingBox(false));
  m_contours.emplace_back(list);
}

int cDrcShape::GetLayerClass() const
{
  if (m_layerClass >= 0)
    return m_layerClass;
  int layerClass = GetDrcLayerClass(m_layer);
  if (IsCopperLayer(m_layer)) {
    const oAny* object = m_object->GetObject();
    if (object->ToPad())
      layerClass = dlcPad;
    else if (object->ToSmd())
      layerClass = dlcSmd;
    else if (object->ToVia())
      layerClass =
          m_object->IsMicroVia(*m_object->GetRules(), *m_object->GetSetupLayers()) ? dlcCopper : dlcVia;
  }
  m_layerClass = layerClass;
  return layerClass;
}

int cDrcShape::GetConnectionRole() const
{
  if (m_role >= 0)
    return m_role;
  int role = 0;
  const oAny* object = m_object->GetObject();
  if (IsCopperLayer(m_layer) && !IsDecomposingText()) {
    if (object->ToContact()) {
      role = m_object->GetSignal() ? 3 : 1;
    } else if (!object->ToText() && !object->ToCircle() && !object->ToRectangle() && !object->ToHole()) {
      const oAny* owner = object->Parent();
      if (const oSignal* signal = owner ? owner->ToSignal() : nullptr)
        role = signal->HasContactRefs() ? 3 : 4;
    }
  }
  m_role = role;
  return role;
}

namespace {

// The net-class clearances of a whole check by the pair's kind and classes: a board's
// pairs ask for a handful of them millions of times. Used only while a run checks a
// group, as nothing changes the rules then; every group starts it afresh.
class cClassClearanceMemo {
public:
  void Start()
  {
    for (tEntry& entry : m_entries)
      entry.rules = nullptr;
    m_active = true;
  }
  void Stop() { m_active = false; }

  int32_t Get(const cDesignRules& rules, int kind, int base, int classA, int classB, int& decider)
  {
    if (!m_active || classA < 0 || classB < 0 || classA >= kClasses || classB >= kClasses)
      return rules.GetClassClearance(base, classA, classB, decider);
    tEntry& entry = m_entries[size_t((kind * kClasses + classA) * kClasses + classB)];
    if (entry.rules != &rules || entry.base != base) {
      entry.value = rules.GetClassClearance(base, classA, classB, entry.decider);
      entry.rules = &rules;
      entry.base = base;
    }
    decider = entry.decider;
    return entry.value;
  }

  // The kinds of base distance: wire-wire, pad-pad, wire-pad, via-via, wire-via, pad-via.
  static constexpr int kKinds = 6;

private:
  static constexpr int kClasses = 16;
  struct tEntry {
    const cDesignRules* rules = nullptr;
    int base = 0;
    int32_t value = 0;
    int decider = -1;
  };
  std::vector<tEntry> m_entries = std::vector<tEntry>(size_t(kKinds * kClasses * kClasses));
  bool m_active = false;
};

// Each thread's own, as the pairs of a group are compared on several.
cClassClearanceMemo& ClassClearances()
{
  KELVO_THREAD_SCRATCH cClassClearanceMemo memo;
  return memo;
}

} // namespace

cDrcShapeFacts cDrcShape::AskFacts() const
{
  cDrcShapeFacts facts;
  facts.element = m_object->GetElement();
  facts.signal = m_object->GetSignal();
  facts.netClass = m_object->GetNetClass();
  facts.layerClass = GetLayerClass();
  facts.role = GetConnectionRole();
  facts.signalPolygon = IsSignalPolygon(m_object);
  facts.stopShape = m_object->HasStopMaskShape();
  return facts;
}

int32_t cDrcShape::GetRequiredDistance(const cDrcShape& other, const cDesignRules& rules, uint8_t mode,
                                       bool& check, int& flags, int& netClass) const
{
  return ::GetRequiredDistance(GetFacts(), other.GetFacts(), rules, mode, check, flags, netClass);
}

int32_t GetRequiredDistance(const cDrcShapeFacts& a, const cDrcShapeFacts& b, const cDesignRules& rules, uint8_t mode,
                            bool& check, int& flags, int& netClass, int32_t* required)
{
  int c = a.layerClass | b.layerClass;
  check = false;
  netClass = -1;
  flags = mode & 0xC0;
  int32_t distance = 0;
  int32_t slack = 0;
  if (mode & dgmKeepout) {
    check = a.element != b.element;
  } else if (mode & dgmStopMask) {
    check = (c & dlcSilkAndStop) && rules.checkStop && a.stopShape != b.stopShape;
  } else if (c & (dlcDimension | dlcRestrict)) {
    if (!(c & 0x0F))
      return 0;
    if (c & dlcDimension) {
      distance = rules.mdCopperDimension;
      flags = dlcDimension;
      check = distance != 0 && (IsConnectedRole(a.role) || IsConnectedRole(b.role));
    } else if (rules.checkRestrict) {
      check = true;
      flags = dlcRestrict;
    }
  } else {
    if (a.signal && a.signal == b.signal) {
      if ((a.role == 3 || a.role == 4) && a.element != b.element) {
        if (c == dlcSmd)
          distance = rules.mdSmdSmd;
        else if (c == (dlcSmd | dlcPad))
          distance = rules.mdSmdPad;
        else if (c == (dlcSmd | dlcVia))
          distance = rules.mdSmdVia;
      }
      check = distance != 0;
    } else {
      if (c & dlcSmd)
        c = (c & ~dlcSmd) | dlcPad;
      if (!IsConnectedRole(a.role) && !IsConnectedRole(b.role))
        return 0;
      int base = 0, kind = 0;
      switch (c) {
      case 1:
        base = rules.mdWireWire;
        break;
      case 2:
        base = rules.mdPadPad;
        kind = 1;
        break;
      case 3:
        base = rules.mdWirePad;
        kind = 2;
        break;
      case 8:
        base = rules.mdViaVia;
        kind = 3;
        break;
      case 9:
        base = rules.mdWireVia;
        kind = 4;
        break;
      case 10:
        base = rules.mdPadVia;
        kind = 5;
        break;
      default:
        return 0;
      }
      slack = kClearanceSlack;
      distance = ClassClearances().Get(rules, kind, base, a.netClass, b.netClass, netClass) - slack;
      check = true;
    }
  }
  if (check) {
    if (a.element && a.element == b.element && ((a.layerClass == dlcRestrict) != (b.layerClass == dlcRestrict)))
      check = false;
    if (a.signalPolygon != b.signalPolygon)
      check = false;
  }
  if (required)
    *required = distance + slack;
  return distance;
}

cDrcPairRule GetDrcPairRule(const cDrcShapeFacts& a, const cDrcShapeFacts& b, const cDesignRules& rules, uint8_t mode)
{
  cDrcPairRule rule;
  rule.distance = GetRequiredDistance(a, b, rules, mode, rule.check, rule.flags, rule.netClass, &rule.required);
  return rule;
}

namespace {

// A table of kinds grows with their square; beyond this many, every pair is asked.
constexpr size_t kLargestPairKinds = 64;

} // namespace

cDrcPairRules::cDrcPairRules(const std::vector<cDrcShapeFacts>& facts, const cDesignRules& rules, uint8_t mode)
    : m_facts(facts), m_rules(rules), m_mode(mode)
{
  // A shape's kind in one number: the net class in the high half, the layer class, the
  // role and the four flags below.
  const auto key = [](const cDrcShapeFacts& f, uint64_t& value) {
    if (f.layerClass < 0 || f.layerClass > 0xFFFF || f.role < 0 || f.role > 0xFF)
      return false;
    value = uint64_t(uint32_t(f.netClass)) << 32 | uint64_t(f.layerClass) << 16 | uint64_t(f.role) << 8 |
            uint64_t(f.signalPolygon) | uint64_t(f.stopShape) << 1 | uint64_t(f.element != nullptr) << 2 |
            uint64_t(f.signal != nullptr) << 3;
    return true;
  };
  std::vector<uint64_t> seen;
  std::vector<uint32_t> kinds(facts.size());
  for (size_t i = 0; i < facts.size(); ++i) {
    uint64_t value = 0;
    if (!key(facts[i], value))
      return;
    // Neighbours are mostly of one kind: the last one found is tried first.
    size_t k = i > 0 && seen[kinds[i - 1]] == value ? kinds[i - 1] : std::find(seen.begin(), seen.end(), value) - seen.begin();
    if (k == seen.size()) {
      if (seen.size() == kLargestPairKinds)
        return;
      seen.push_back(value);
    }
    kinds[i] = uint32_t(k);
  }
  m_kinds = std::move(kinds);
  m_kindCount = seen.size();
  m_entries.resize(m_kindCount * m_kindCount * 4);
}

const cDrcPairRule& cDrcPairRules::Fill(size_t a, size_t b, cDrcPairRule& rule) const
{
  rule = GetDrcPairRule(m_facts[a], m_facts[b], m_rules, m_mode);
  return rule;
}

void cDrcShape::CheckUnconnectedWireEnds(const cDrcShape& other, const cDesignRules&,
                                         cDrcFindingList& findings) const
{
  if (m_layer != 20 || other.m_layer != 20)
    return;
  if (!m_object->IsWire() || !other.m_object->IsWire())
    return;
  const int32_t g = std::max(m_object->GetWireWidth(), other.m_object->GetWireWidth()) / 2;
  const tPoint* endsA = m_object->GetWireEnds();
  const tPoint* endsB = other.m_object->GetWireEnds();
  for (const tPoint p : {endsA[0], endsA[1]})
    for (const tPoint q : {endsB[0], endsB[1]}) {
      const double length = PointDistance(p, q);
      if (length <= 0 || length >= g)
        continue;
      cContour* outline = NewContour(7);
      outline->SetPoint(0, p.x - g, p.y - g);
      outline->SetPoint(1, p.x - g, p.y + g);
      outline->SetPoint(2, p.x + g, p.y + g);
      outline->SetPoint(3, p.x + g, p.y - g);
      outline->Records()[1] = cContour::PolygonStart;
      outline->Close(4);
      if (!outline->IsClockwise())
        outline->Reverse();
      findings.emplace_back(new cDrcPolygon(dkUnconnectedWires, outline));
    }
}

// ---------------------------------------------------------------------------------
// Pair checks

namespace {

bool gTimeBooleanTests = false;

// Most pairs that meet are of two convex outlines in general position, whose
// intersection comes out the same without the engine's sweep.
bool gConvexIntersections = true;

// The intersection of two closed outlines (non-zero).
void IntersectOutlines(const ClipperLib::Path& a, const ClipperLib::Path& b, ClipperLib::Paths& solution)
{
  if (gConvexIntersections && IntersectConvexOutlines(a, b, solution)) {
    ++RegionCounts().convexIntersections;
    return;
  }
  ++RegionCounts().booleanTests;
  const auto start = gTimeBooleanTests ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point();
  // One clipper for every test: it keeps the room of its lists between them.
  KELVO_THREAD_SCRATCH ClipperLib::Clipper clipper;
  clipper.Clear();
  solution.clear();
  clipper.AddPath(a, ClipperLib::ptSubject, true);
  clipper.AddPath(b, ClipperLib::ptClip, true);
  clipper.Execute(ClipperLib::ctIntersection, solution, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
  if (gTimeBooleanTests)
    RegionCounts().booleanNs +=
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
}

// Whether no point left out of the outlines lies at a height from the last stop of the
// sweep below the lowest point of the intersection to the first above its highest (with
// no intersection, the heights of the common box): the sweep then stopped at the same
// heights wherever it met the intersection as it does with the whole outlines.
bool SweepStepsKept(const ClipperLib::Path& a, const ClipperLib::Path& b, const ClipperLib::Paths& solution,
                    const tWindow& common, const std::vector<ClipperLib::cInt>& dropped)
{
  ClipperLib::cInt low = common.bottom, high = common.top;
  bool first = true;
  for (const ClipperLib::Path& path : solution)
    for (const ClipperLib::IntPoint& p : path) {
      low = first ? p.Y : std::min(low, p.Y);
      high = first ? p.Y : std::max(high, p.Y);
      first = false;
    }
  ClipperLib::cInt below = std::numeric_limits<ClipperLib::cInt>::min();
  ClipperLib::cInt above = std::numeric_limits<ClipperLib::cInt>::max();
  for (const ClipperLib::Path* path : {&a, &b})
    for (const ClipperLib::IntPoint& p : *path) {
      if (p.Y < low)
        below = std::max(below, p.Y);
      if (p.Y > high)
        above = std::min(above, p.Y);
    }
  return std::none_of(dropped.begin(), dropped.end(),
                      [below, above](ClipperLib::cInt y) { return y >= below && y <= above; });
}

// The intersection of two grown outlines with the circles and lines among them cut down
// to the box the two have in common; false when the boxes do not meet, and so the
// outlines neither. The outlines are first cut wherever the chords allow; where a left
// out point lies at a height the sweep stops at near the intersection, they are cut
// again keeping every point at the heights of the common box.
bool IntersectCutOutlines(const ClipperLib::Path& a, const tWindow& boxA, const ClipperLib::Path& b, bool compactA,
                          bool compactB, ClipperLib::Paths& solution, const tWindow* knownBoxB = nullptr)
{
  const tWindow boxB = knownBoxB ? *knownBoxB : PathBox(b);
  const tWindow common{std::max(boxA.left, boxB.left), std::max(boxA.bottom, boxB.bottom),
                       std::min(boxA.right, boxB.right), std::min(boxA.top, boxB.top)};
  if (common.left > common.right || common.bottom > common.top)
    return false;
  const tWindow window{common.left - kTrimMargin, common.bottom - kTrimMargin, common.right + kTrimMargin,
                       common.top + kTrimMargin};
  KELVO_THREAD_SCRATCH ClipperLib::Path cutA, cutB;
  KELVO_THREAD_SCRATCH std::vector<ClipperLib::cInt> dropped;
  const auto cut = [&](ClipperLib::cInt low, ClipperLib::cInt high) {
    dropped.clear();
    const bool cutFromA = compactA && TrimToWindow(a, boxA, window, low, high, cutA, dropped);
    const bool cutFromB = compactB && TrimToWindow(b, boxB, window, low, high, cutB, dropped);
    IntersectOutlines(cutFromA ? cutA : a, cutFromB ? cutB : b, solution);
    return std::pair(cutFromA ? &cutA : &a, cutFromB ? &cutB : &b);
  };
  // Nothing is held at first: low above high.
  const auto [firstA, firstB] = cut(1, 0);
  if (dropped.empty() || SweepStepsKept(*firstA, *firstB, solution, common, dropped)) {
    RegionCounts().trimmedPoints += int64_t(dropped.size());
    return true;
  }
  ++RegionCounts().secondCuts;
  cut(common.bottom - 1, common.top + 1);
  RegionCounts().trimmedPoints += int64_t(dropped.size());
  return true;
}

// A contour of a shape with its records copied: the shape goes with its run, the
// finding that names it may stay for long. Circles and lines fit in the copy itself;
// the records of a polygon (a pad's corners, most often) come from the findings' own
// block lists, as a check copies them by the ten thousand.
struct tContourCopy {
  static constexpr size_t kInline = 10;
  // A contour longer than the room keeps its records in a block of their own, whose
  // address then lies in the room after a count no contour has: a check copies two
  // contours for each of its few hundred thousand findings, and every byte of them is
  // memory the system must hand over afresh.
  static constexpr int32_t kLongerCount = -1;
  int32_t records[kInline];

  explicit tContourCopy(const cContour* contour)
  {
    const int32_t* from = contour->Records();
    // With the terminator after the points.
    const size_t length = RecordLength(contour);
    // A line's records fill the room, a circle's all but two: copied as such, without a
    // call for a copy of some length.
    if (length == kInline) {
      std::copy_n(from, kInline, records);
    } else if (length == kInline - 2) {
      std::copy_n(from, kInline - 2, records);
      records[kInline - 2] = records[kInline - 1] = 0;
    } else if (length < kInline) {
      std::copy(from, from + length, records);
      std::fill(records + length, records + kInline, 0);
    } else {
      int32_t* longer = static_cast<int32_t*>(DrcRecords::Take(length * sizeof(int32_t)));
      std::copy(from, from + length, longer);
      std::fill(records, records + kInline, 0);
      records[0] = kLongerCount;
      std::memcpy(records + 2, &longer, sizeof longer);
    }
  }
  tContourCopy(tContourCopy&& other) noexcept
  {
    std::copy(other.records, other.records + kInline, records);
    // The block of a longer contour goes with the copy.
    other.records[0] = 0;
  }
  tContourCopy(const tContourCopy&) = delete;
  tContourCopy& operator=(const tContourCopy&) = delete;
  tContourCopy& operator=(tContourCopy&&) = delete;
  ~tContourCopy()
  {
    // The copied count gives the size the block was taken with.
    if (records[0] == kLongerCount)
      DrcRecords::Give(Longer(), RecordLength(Get()) * sizeof(int32_t));
  }
  const cContour* Get() const
  {
    return reinterpret_cast<const cContour*>(records[0] == kLongerCount ? Longer() : records);
  }
  // The bytes of the block of a longer contour; 0 when it fits the room.
  size_t GetLongerBytes() const { return records[0] == kLongerCount ? RecordLength(Get()) * sizeof(int32_t) : 0; }

private:
  static size_t RecordLength(const cContour* contour) { return size_t(2 * (contour->GetCount() + 2)); }
  int32_t* Longer() const
  {
    int32_t* longer = nullptr;
    std::memcpy(&longer, records + 2, sizeof longer);
    return longer;
  }
};

// The grown outlines of two contours meet in a region with an area when their shapes,
// grown by half the distance, overlap by a good deal: a grown circle's or line's outline
// holds its grown shape (its edges touch the circle from outside, its corners rounded to
// the unit), a grown convex polygon's holds the polygon grown by half less what the
// chords of its round corners may cut off, the measured gap is never less than a unit below
// the distance of two points of the shapes, and two discs round such points, this far
// into each other, share a disc of half that depth. Only shallower overlaps are left to
// the polygon engine to decide.
constexpr int64_t kSureOverlap = 32;
// Polygons with more points are always left to the polygon engine.
constexpr int32_t kLargestSurePolygon = 64;

bool IsCompact(const cContour* contour)
{
  return contour->IsCircleShape() || contour->IsLineShape();
}

// Whether the closed polygon is convex and goes round once: every turn the same way, and
// its points go left and right, up and down, in one stretch each.
bool IsSmallConvexPolygon(const cContour* contour)
{
  int32_t n = contour->GetCount();
  if (n > kLargestSurePolygon + 1 || n < 3)
    return false;
  if (contour->GetPoint(0) == contour->GetPoint(n - 1))
    --n;
  if (n < 3)
    return false;
  int turn = 0, xChanges = 0, yChanges = 0, xWay = 0, yWay = 0;
  for (int32_t i = 0; i < n; ++i) {
    const tPoint p = contour->GetPoint(i), q = contour->GetPoint((i + 1) % n), r = contour->GetPoint((i + 2) % n);
    const int side = Orientation(p, q, r);
    if (side != 0) {
      if (turn != 0 && side != turn)
        return false;
      turn = side;
    }
    const int dx = q.x > p.x ? 1 : q.x < p.x ? -1 : 0, dy = q.y > p.y ? 1 : q.y < p.y ? -1 : 0;
    if (dx != 0) {
      xChanges += xWay != 0 && dx != xWay;
      xWay = dx;
    }
    if (dy != 0) {
      yChanges += yWay != 0 && dy != yWay;
      yWay = dy;
    }
  }
  // Round the corner from the last edge to the first, each way changes at most twice.
  return turn != 0 && xChanges <= 2 && yChanges <= 2;
}

// What the grown outline surely holds: every point of the shape (a circle's centre, a
// line's course, a polygon's area) with a disc of this radius round it, and how far a
// polygon's grown outline may lie inside its true grown shape.
// How far the chords of a polygon's round corners, grown by half, may cut into the true
// corners: the polygon engine steps round a corner by a fixed angle (its tolerance, at
// most a quarter of the radius, sets it) and ends on the corner's last normal, so that
// the last chord may span half a step more, and its points are rounded to the unit.
double ChordAllowance(const cContour* contour, int32_t half)
{
  if (IsCompact(contour))
    return 0;
  // A group's pairs ask with one distance after another, several times a pair: the last
  // answer is kept, as the pair checks keep their other scratch between calls.
  KELVO_THREAD_SCRATCH int32_t lastHalf = 0;
  KELVO_THREAD_SCRATCH double last = -1;
  if (last >= 0 && half == lastHalf)
    return last;
  const double radius = std::max(half, 1);
  const double tolerance = std::min(kArcTolerance, 0.25 * radius);
  const double steps = std::min(M_PI / std::acos(1.0 - tolerance / radius), radius * M_PI);
  const double chord = std::min(M_PI, 1.5 * 2.0 * M_PI / steps);
  last = radius * (1.0 - std::cos(chord / 2.0)) + 2.0;
  lastHalf = half;
  return last;
}

// Of a circle or a round-ended line.
inline double CompactSureRadius(const cContour* contour, int32_t half)
{
  if (contour->IsCircleShape())
    return std::max(2.0, double(contour->GetPoint(1).x) + half);
  return std::max(2.0, std::max(int64_t(contour->GetPoint(2).x) + 2 * int64_t(half), int64_t(2)) / 2.0);
}

double SureRadius(const cContour* contour, int32_t half)
{
  if (IsCompact(contour))
    return CompactSureRadius(contour, half);
  return double(half) - ChordAllowance(contour, half);
}

// Asked for every pair that comes close: in place.
inline __attribute__((always_inline)) bool SurelyOverlap(const cContour* a, const cContour* b, int32_t half,
                                                         int64_t gap)
{
  // Most pairs a check compares are of circles and lines, which lose nothing to chords:
  // their test in place.
  if (IsCompact(a) && IsCompact(b))
    return double(2 * int64_t(half) - gap - 1) >= kSureOverlap && CompactSureRadius(a, half) >= kSureOverlap &&
           CompactSureRadius(b, half) >= kSureOverlap;
  return (IsCompact(a) || IsSmallConvexPolygon(a)) && (IsCompact(b) || IsSmallConvexPolygon(b)) &&
         double(2 * int64_t(half) - gap - 1) - ChordAllowance(a, half) - ChordAllowance(b, half) >= kSureOverlap &&
         SureRadius(a, half) >= kSureOverlap && SureRadius(b, half) >= kSureOverlap;
}

// A box that holds the grown outline of a contour: a circle's or line's corners lie on
// the circle round the edges' circle (at least eight of them), a polygon's grown points
// at most half away from it, each rounded to the unit.
tWindow GrownReach(const cContour* contour, int32_t half)
{
  if (!IsCompact(contour)) {
    const cBox box = contour->GetBoundingBox();
    const ClipperLib::cInt grow = ClipperLib::cInt(std::max(half, 0)) + 2;
    return tWindow{box.left - grow, box.bottom - grow, box.right + grow, box.top + grow};
  }
  const double radius = SureRadius(contour, half) * 1.0825 + 2.0;
  const tPoint p = contour->GetPoint(0);
  const tPoint q = contour->IsCircleShape() ? p : contour->GetPoint(1);
  const ClipperLib::cInt r = ClipperLib::cInt(std::ceil(radius));
  return tWindow{std::min<ClipperLib::cInt>(p.x, q.x) - r, std::min<ClipperLib::cInt>(p.y, q.y) - r,
                 std::max<ClipperLib::cInt>(p.x, q.x) + r, std::max<ClipperLib::cInt>(p.y, q.y) + r};
}

// The intersection of one pair of grown outlines, cut as the pair checks do; null when
// their boxes do not meet. Its paths of fewer than three points have no area. The list
// is this thread's and holds the intersection until the next. The box of the second
// outline is worked out unless given.
const ClipperLib::Paths* IntersectPair(const ClipperLib::Path& pathA, const tWindow& boxA,
                                       const ClipperLib::Path& pathB, bool compactA, bool compactB, bool trim,
                                       const tWindow* boxB = nullptr)
{
  if (pathA.empty() || pathB.empty())
    return nullptr;
  // Its paths keep their room from pair to pair.
  KELVO_THREAD_SCRATCH ClipperLib::Paths solution;
  if (trim) {
    if (!IntersectCutOutlines(pathA, boxA, pathB, compactA, compactB, solution, boxB))
      return nullptr;
  } else {
    IntersectOutlines(pathA, pathB, solution);
  }
  return &solution;
}

// The regions of one pair of contours, grown and cut as the pair checks do, appended to
// the list; false when there is none.
bool AppendPairRegions(const ClipperLib::Path& pathA, const tWindow& boxA, const ClipperLib::Path& pathB,
                       bool compactA, bool compactB, bool trim, ClipperLib::Paths& regions)
{
  const ClipperLib::Paths* solution = IntersectPair(pathA, boxA, pathB, compactA, compactB, trim);
  if (!solution)
    return false;
  // Where the intersection falls apart (a track crossing an arc twice), every piece
  // with an area is a region of the finding.
  bool found = false;
  for (const ClipperLib::Path& path : *solution)
    if (path.size() >= 3) {
      regions.push_back(path);
      found = true;
    }
  return found;
}

// The pieces with an area of the paths as one contour list; null for none. In this
// thread's buffer with scratch.
cContour* RegionsToContours(const ClipperLib::Paths& paths, bool scratch = false)
{
  const auto hasArea = [](const ClipperLib::Path& path) { return path.size() >= 3; };
  if (std::all_of(paths.begin(), paths.end(), hasArea))
    return paths.empty() ? nullptr : PathsToContours(paths, scratch);
  ClipperLib::Paths regions;
  std::copy_if(paths.begin(), paths.end(), std::back_inserter(regions), hasArea);
  return regions.empty() ? nullptr : PathsToContours(regions, scratch);
}

bool gCrossingTracks = true;

// A region that turns left at every point, and so goes counter-clockwise, as the one
// contour PathsToContours makes of it: clockwise, beginning a polygon.
cContour* LeftTurningRegionToContour(const ClipperLib::Path& region, bool scratch = false)
{
  const int32_t n = int32_t(region.size());
  cContour* contour = NewOrScratchContour(n + 3, scratch);
  if (!contour)
    return nullptr;
  for (int32_t i = 0; i < n; ++i) {
    const ClipperLib::IntPoint& p = region[size_t(n - 1 - i)];
    contour->SetPoint(i, int32_t(p.X), int32_t(p.Y));
  }
  contour->Records()[1] = cContour::PolygonStart;
  contour->Close(n);
  return contour;
}

// The region of two round-ended lines whose straight sides cross, worked out from the
// sides of their grown outlines alone, as the engine gives it; false leaves the pair to
// the cut outlines.
bool CrossingTracksRegion(const cContour* a, const cContour* b, int32_t half, ClipperLib::Path& region)
{
  if (!gCrossingTracks || !gConvexIntersections || !gReuseOutlines || !a->IsLineShape() || !b->IsLineShape() ||
      a->IsCircleShape() || b->IsCircleShape())
    return false;
  cGrownCompactMemo& memo = GrownCompactOutlines();
  tPlacedTrack trackA, trackB;
  size_t slotA = 0, slotB = 0;
  if (!memo.Track(a, half, trackA, slotA) || !memo.Track(b, half, trackB, slotB))
    return false;
  // The second outline took the first one's slot over.
  if (slotA == slotB &&
      !(a->GetPoint(1).x - a->GetPoint(0).x == b->GetPoint(1).x - b->GetPoint(0).x &&
        a->GetPoint(1).y - a->GetPoint(0).y == b->GetPoint(1).y - b->GetPoint(0).y &&
        a->GetPoint(2).x == b->GetPoint(2).x))
    return false;
  return IntersectCrossingTracks(trackA, trackB, region);
}

// The regions of pairs of contours that surely overlap, made when the finding is first
// asked for, as the pair checks would have made them with cut outlines and the memos of
// grown ones.
class cDeferredDistanceRegions : public cDrcDeferredOutline {
public:
  struct tPair {
    tContourCopy a, b;
    int32_t half;
  };

  // Most findings stem from one pair of contours: it lies in the finding's own record.
  cDeferredDistanceRegions(const cContour* a, const cContour* b, int32_t half) : m_first{tContourCopy(a), tContourCopy(b), half}
  {
  }
  static void* operator new(size_t size) { return DrcRecords::Take(size); }
  static void operator delete(void* block, size_t size) noexcept { DrcRecords::Give(block, size); }
  void Add(const cContour* a, const cContour* b, int32_t half)
  {
    if (!m_more)
      m_more = std::make_unique<std::vector<tPair>>();
    m_more->push_back(tPair{tContourCopy(a), tContourCopy(b), half});
  }

  cContour* Make() const override { return Build(false); }

  cContour* MakeRecord() const override
  {
    const cContour* made = Build(true);
    if (!made)
      return nullptr;
    const size_t size = GetContourListSize(made);
    void* record = DrcRecords::Take(size);
    std::memcpy(record, made, size);
    return static_cast<cContour*>(record);
  }

  // The outline of its own, or in this thread's buffer with scratch.
  cContour* Build(bool scratch) const
  {
    // The lists keep their room from finding to finding.
    KELVO_THREAD_SCRATCH ClipperLib::Paths regions;
    KELVO_THREAD_SCRATCH ClipperLib::Path pathA, pathB;
    // The first contour's records and half distance that pathA and boxA were grown from:
    // the findings of a shape follow each other, and each names its contour first.
    KELVO_THREAD_SCRATCH std::vector<int32_t> grownA;
    KELVO_THREAD_SCRATCH tWindow boxA, boxB;
    const auto grow = [](const tPair& pair) {
      grownA.clear();
      GrownContourPath(pair.a.Get(), pair.half, pathA, true);
      GrownContourPath(pair.b.Get(), pair.half, pathB, true);
    };
    ++RegionCounts().regionsMade;
    // Most findings stem from one pair: its intersection is their outline, without a
    // list of regions between.
    if (!m_more) {
      const cContour* a = m_first.a.Get();
      // Most findings of a board are of crossing tracks.
      KELVO_THREAD_SCRATCH ClipperLib::Path crossing;
      if (CrossingTracksRegion(a, m_first.b.Get(), m_first.half, crossing)) {
        ++RegionCounts().crossingTracks;
        return LeftTurningRegionToContour(crossing, scratch);
      }
      const int32_t* records = a->Records();
      const size_t length = size_t(2 * (a->GetCount() + 2));
      if (grownA.size() != length + 1 || grownA[length] != m_first.half ||
          !std::equal(records, records + length, grownA.begin())) {
        GrownContourPath(a, m_first.half, pathA, true, &boxA);
        grownA.assign(records, records + length);
        grownA.push_back(m_first.half);
      }
      GrownContourPath(m_first.b.Get(), m_first.half, pathB, true, &boxB);
      const ClipperLib::Paths* solution =
          IntersectPair(pathA, pathA.empty() ? tWindow{} : boxA, pathB, IsCompact(a), IsCompact(m_first.b.Get()),
                        true, pathB.empty() ? nullptr : &boxB);
      return solution ? RegionsToContours(*solution, scratch) : nullptr;
    }
    regions.clear();
    const auto add = [&grow](const tPair& pair) {
      grow(pair);
      AppendPairRegions(pathA, PathBox(pathA), pathB, IsCompact(pair.a.Get()), IsCompact(pair.b.Get()), true,
                        regions);
    };
    add(m_first);
    for (const tPair& pair : *m_more)
      add(pair);
    cContour* outline = regions.empty() ? nullptr : PathsToContours(regions, scratch);
    regions.clear();
    return outline;
  }

  size_t GetMemorySize() const override
  {
    size_t bytes = sizeof(*this) + m_first.a.GetLongerBytes() + m_first.b.GetLongerBytes();
    if (m_more) {
      bytes += sizeof(*m_more) + m_more->capacity() * sizeof(tPair);
      for (const tPair& pair : *m_more)
        bytes += pair.a.GetLongerBytes() + pair.b.GetLongerBytes();
    }
    return bytes;
  }

  cBox GetReach() const override
  {
    cBox reach = PairReach(m_first);
    if (m_more)
      for (const tPair& pair : *m_more)
        reach.Unite(PairReach(pair));
    return reach;
  }

private:
  // The region lies in both outlines.
  static cBox PairReach(const tPair& pair)
  {
    const tWindow a = GrownReach(pair.a.Get(), pair.half), b = GrownReach(pair.b.Get(), pair.half);
    const auto clamp = [](ClipperLib::cInt value) {
      return int32_t(std::clamp<ClipperLib::cInt>(value, INT32_MIN, INT32_MAX));
    };
    return cBox(clamp(std::max(a.left, b.left)), clamp(std::max(a.bottom, b.bottom)), clamp(std::min(a.right, b.right)),
                clamp(std::min(a.top, b.top)));
  }

  tPair m_first;
  // Most findings stem from one pair: the list of more is made only for more.
  std::unique_ptr<std::vector<tPair>> m_more;
};

// The deferred regions of one pair kept in the record of their finding: most findings of
// a check stem from one pair, and one record a finding halves the records taken. The
// finding's pointer ends their life as it ends that of any deferred outline, so their
// own room is not given back; the finding's record goes when the finding goes.
class cInFindingRegions final : public cDeferredDistanceRegions {
public:
  using cDeferredDistanceRegions::cDeferredDistanceRegions;
  static void* operator new(size_t, void* room) noexcept { return room; }
  static void operator delete(void*, size_t) noexcept {}
  static void operator delete(void*, void*) noexcept {}
};

// The room comes before the finding, so that it is there when the finding takes the
// regions over.
struct tPairRegionsRoom {
  alignas(cInFindingRegions) unsigned char room[sizeof(cInFindingRegions)];
};

class cPairFinding final : private tPairRegionsRoom, public cDrcPolygon {
public:
  cPairFinding(int kind, const cContour* a, const cContour* b, int32_t half,
               std::shared_ptr<const cDesignRules> rules, int netClass)
      : cDrcPolygon(kind, std::unique_ptr<cDrcDeferredOutline>(new (room) cInFindingRegions(a, b, half)),
                    std::move(rules), netClass)
  {
  }
};

// The regions of CheckContourDistance: made at once, deferred when every pair of
// contours that comes close enough surely overlaps, or, for the one such pair of two
// single contours, the pair itself, deferred in its finding's record.
struct tDistanceRegions {
  cContour* outline = nullptr;
  std::unique_ptr<cDrcDeferredOutline> deferred;
  const cContour* pairA = nullptr;
  const cContour* pairB = nullptr;
  int32_t pairHalf = 0;
  // The least gap of the pairs that came close enough.
  int64_t gap = INT64_MAX;

  bool Found() const { return outline || deferred || pairA; }
  // In place: a check makes a finding for every other pair it compares.
  __attribute__((always_inline)) cDrcPolygon* NewFinding(int kind, std::shared_ptr<const cDesignRules> rules = nullptr, int netClass = -1)
  {
    if (pairA)
      return new cPairFinding(kind, std::exchange(pairA, nullptr), pairB, pairHalf, std::move(rules), netClass);
    if (deferred)
      return new cDrcPolygon(kind, std::move(deferred), std::move(rules), netClass);
    return new cDrcPolygon(kind, std::exchange(outline, nullptr), std::move(rules), netClass);
  }
};

tDistanceRegions ContourDistanceRegions(const cContour* a, const cContour* b, int32_t distance, bool* overlap)
{
  if (overlap)
    *overlap = false;
  tDistanceRegions result;
  if (!a || !b)
    return result;
  const int32_t half = distance / 2;
  // The pairs that come close enough, with their gaps; the list keeps its room.
  struct tClose {
    const cContour* a;
    const cContour* b;
    int64_t gap;
  };
  bool defer = gDeferRegions & gTrimOutlines & gReuseOutlines;
  // Most pairs a check compares are of one contour each, and most of those that come
  // close surely overlap: their finding without the list.
  if (defer && !a->IsTerminator() && !b->IsTerminator() && a->Next()->IsTerminator() && b->Next()->IsTerminator()) {
    int64_t gap = 0;
    if (!MeasureGap(a, b, distance, gap))
      return result;
    result.gap = gap;
    if (SurelyOverlap(a, b, half, gap)) {
      result.pairA = a;
      result.pairB = b;
      result.pairHalf = half;
      if (gap <= 0 && overlap)
        *overlap = true;
      ++RegionCounts().deferredRegions;
      return result;
    }
  }
  KELVO_THREAD_SCRATCH std::vector<tClose> close;
  close.clear();
  for (const cContour* ca = a; !ca->IsTerminator(); ca = ca->Next())
    for (const cContour* cb = b; !cb->IsTerminator(); cb = cb->Next()) {
      int64_t gap = 0;
      if (!MeasureGap(ca, cb, distance, gap))
        continue;
      close.push_back(tClose{ca, cb, gap});
      result.gap = std::min(result.gap, gap);
      defer = defer && SurelyOverlap(ca, cb, half, gap);
    }
  if (close.empty())
    return result;
  if (defer) {
    auto regions = std::make_unique<cDeferredDistanceRegions>(close[0].a, close[0].b, half);
    for (size_t k = 1; k < close.size(); ++k)
      regions->Add(close[k].a, close[k].b, half);
    for (const tClose& pair : close)
      if (pair.gap <= 0 && overlap)
        *overlap = true;
    ++RegionCounts().deferredRegions;
    result.deferred = std::move(regions);
    return result;
  }
  // The list keeps its room from call to call.
  KELVO_THREAD_SCRATCH ClipperLib::Paths regions;
  regions.clear();
  for (const tClose& pair : close) {
    // The paths keep their room from test to test.
    KELVO_THREAD_SCRATCH ClipperLib::Path pathA, pathB;
    // The box of the first outline, kept with it.
    KELVO_THREAD_SCRATCH tWindow boxA;
    if (LastGrownOutline().Grow(pair.a, half, pathA) && !pathA.empty())
      boxA = PathBox(pathA);
    GrownContourPath(pair.b, half, pathB);
    if (AppendPairRegions(pathA, boxA, pathB, IsCompact(pair.a), IsCompact(pair.b), gTrimOutlines, regions) &&
        pair.gap <= 0 && overlap)
      *overlap = true;
  }
  if (regions.empty())
    return result;
  result.outline = PathsToContours(regions);
  regions.clear();
  return result;
}

} // namespace

void SetDrcOutlineTrimming(bool on)
{
  gTrimOutlines = on;
}

void SetDrcOutlineReuse(bool on)
{
  gReuseOutlines = on;
}

void SetDrcConvexIntersections(bool on)
{
  gConvexIntersections = on;
}

void SetDrcCrossingTracks(bool on)
{
  gCrossingTracks = on;
}

int64_t GetDrcCrossingTracks()
{
  return SumOfRegionCounts().crossingTracks;
}

int64_t GetDrcConvexIntersections()
{
  return SumOfRegionCounts().convexIntersections;
}

void SetDrcBooleanTiming(bool on)
{
  gTimeBooleanTests = on;
}

void SetDrcDeferredRegions(bool on)
{
  gDeferRegions = on;
}

int64_t GetDrcDeferredRegions()
{
  return SumOfRegionCounts().deferredRegions;
}

int64_t GetDrcDeferredRegionsMade()
{
  return SumOfRegionCounts().regionsMade;
}

void SetDrcSegmentPairFilter(bool on)
{
  gFilterSegmentPairs = on;
}

void SetDrcReadLayersOnly(bool on)
{
  gReadLayersOnly = on;
}

void SetDrcLineGrid(bool on)
{
  gLineGrid = on;
}

bool MeasureContourGap(const cContour* a, const cContour* b, int32_t distance, int64_t& gap)
{
  return MeasureGap(a, b, distance, gap);
}

namespace {

cDrcPairFilter GetPairFilter(const tContourList* lists, size_t count, bool polygon, int layer)
{
  cDrcPairFilter filter;
  if (polygon)
    return filter;
  filter.dimension = layer == 20;
  int64_t reach[4] = {INT64_MAX, INT64_MAX, INT64_MIN, INT64_MIN};
  int contours = 0;
  const cContour* only = nullptr;
  for (const tContourList* list = lists; list != lists + count; ++list)
    for (const cContour* contour = list->get(); !contour->IsTerminator(); contour = contour->Next()) {
      int64_t box[4];
      ReachBox(contour, ContourRank(contour), box);
      reach[0] = std::min(reach[0], box[0]);
      reach[1] = std::min(reach[1], box[1]);
      reach[2] = std::max(reach[2], box[2]);
      reach[3] = std::max(reach[3], box[3]);
      only = contour;
      ++contours;
    }
  if (contours == 0 || reach[0] > reach[2] || reach[1] > reach[3])
    return filter;
  filter.centreX = (double(reach[0]) + double(reach[2])) / 2;
  filter.centreY = (double(reach[1]) + double(reach[3])) / 2;
  filter.halfWidth = (double(reach[2]) - double(reach[0])) / 2;
  filter.halfHeight = (double(reach[3]) - double(reach[1])) / 2;
  if (contours == 1 && only->IsLineShape() && only->GetPoint(0) != only->GetPoint(1)) {
    const tPoint p = only->GetPoint(0), q = only->GetPoint(1);
    filter.line = true;
    filter.x1 = p.x;
    filter.y1 = p.y;
    filter.length = std::hypot(double(q.x) - p.x, double(q.y) - p.y);
    filter.dx = (double(q.x) - p.x) / filter.length;
    filter.dy = (double(q.y) - p.y) / filter.length;
    filter.lineHalf = (std::abs(double(only->GetPoint(2).x)) + 1) / 2;
  }
  return filter;
}

} // namespace

cDrcPairFilter GetDrcPairFilter(const std::vector<tContourList>& lists, bool polygon, int layer)
{
  return GetPairFilter(lists.data(), lists.size(), polygon, layer);
}

cDrcPairFilter GetDrcPairFilter(const tDrcContourLists& lists, bool polygon, int layer)
{
  return GetPairFilter(lists.data(), lists.size(), polygon, layer);
}

namespace {

// Whether the box lies further than the reach beyond the line's sides or its ends. The
// measured gaps the comparison passes lie below the distance, itself no more than the
// reach, and at most a unit below the true gap; a few units more cover the rounding of
// these sums.
inline bool LineMissesBox(const cDrcPairFilter& line, const cDrcPairFilter& box, double reach)
{
  const double beyond = line.lineHalf + reach;
  const double x = box.centreX - line.x1, y = box.centreY - line.y1;
  const double dx = std::abs(line.dx), dy = std::abs(line.dy);
  if (std::abs(line.dx * y - line.dy * x) - (box.halfWidth * dy + box.halfHeight * dx) >= beyond)
    return true;
  const double along = line.dx * x + line.dy * y;
  const double extent = box.halfWidth * dx + box.halfHeight * dy;
  return along + extent <= -beyond || along - extent >= line.length + beyond;
}

// A few units and a little more for the rounding of the sums.
inline double ApartMargin(int64_t reach)
{
  return (double(std::max<int64_t>(reach, 1)) + 4.0) * (1.0 + 1e-9);
}

// The sweep calls it for millions of pairs: here, not through the library's exports,
// with the margin of the reach worked out once.
inline bool PairSurelyApartBy(const cDrcPairFilter& a, const cDrcPairFilter& b, double margin)
{
  if (!(a.line || b.line) || a.halfWidth < 0 || b.halfWidth < 0 || (a.dimension && b.dimension))
    return false;
  return (a.line && LineMissesBox(a, b, margin)) || (b.line && LineMissesBox(b, a, margin));
}

inline bool PairSurelyApart(const cDrcPairFilter& a, const cDrcPairFilter& b, int64_t reach)
{
  return PairSurelyApartBy(a, b, ApartMargin(reach));
}

} // namespace

bool ShapesSurelyApart(const cDrcPairFilter& a, const cDrcPairFilter& b, int64_t reach)
{
  return PairSurelyApart(a, b, reach);
}

int64_t GetDrcTrimmedPoints()
{
  return SumOfRegionCounts().trimmedPoints;
}

cDrcPolygon* CheckContourDistance(const cContour* a, const cContour* b, int32_t distance, bool* overlap)
{
  return CheckContourDistance(a, b, distance, dkClearance, overlap);
}

cDrcPolygon* CheckContourDistance(const cContour* a, const cContour* b, int32_t distance, int kind, bool* overlap)
{
  tDistanceRegions regions = ContourDistanceRegions(a, b, distance, overlap);
  return regions.Found() ? regions.NewFinding(kind) : nullptr;
}

void CheckShapePair(const cDrcShape& a, const cDrcShape& b, const cDesignRules& rules, uint8_t mode,
                    cDrcFindingList& findings)
{
  CheckShapePair(a, b, GetDrcPairRule(a.GetFacts(), b.GetFacts(), rules, mode), mode, findings);
}

void CheckShapePair(const cDrcShape& a, const cDrcShape& b, const cDrcPairRule& rule, uint8_t mode,
                    cDrcFindingList& findings, const std::shared_ptr<const cDesignRules>* findingRules)
{
  const int32_t distance = rule.distance;
  const int flags = rule.flags, netClass = rule.netClass;
  if (!rule.check || !BoxesMeet(a.GetBox(), b.GetBox(), distance))
    return;
  const cDrcObject* objectA = a.GetObject();
  const cDrcObject* objectB = b.GetObject();
  // A finding names a net class only when one decided it (above class 0): only such a
  // finding keeps the rules, and the many others take no count of them, a locked step
  // for every finding of the threads.
  static const std::shared_ptr<const cDesignRules> none;
  const std::shared_ptr<const cDesignRules>& shared =
      netClass <= 0 ? none : findingRules ? *findingRules : objectA->GetSharedRules();
  const oPolygon* polygonA = AsPolygon(objectA);
  const oPolygon* polygonB = AsPolygon(objectB);
  if (!polygonA && !polygonB) {
    // Copper of one signal that touches is joined, not a short: the same-signal distances
    // hold only between shapes that stay apart.
    const auto sameSignal = [&] {
      if ((mode & (dgmKeepout | dgmStopMask)) || (flags & (dlcDimension | dlcRestrict)))
        return false;
      const cDrcShapeFacts factsA = a.GetFacts();
      return factsA.signal && factsA.signal == b.GetFacts().signal;
    };
    for (const tContourList& listA : a.GetContours())
      for (const tContourList& listB : b.GetContours()) {
        bool overlap = false;
        tDistanceRegions regions = ContourDistanceRegions(listA.get(), listB.get(), distance, &overlap);
        if (!regions.Found() || (overlap && sameSignal()))
          continue;
        cDrcPolygon* finding = regions.NewFinding(GetDistanceErrorKind(flags, overlap), shared, netClass);
        finding->SetMeasuredGap(regions.gap, rule.required);
        findings.emplace_back(finding);
      }
    return;
  }
  if ((polygonA && objectA->GetPolygonPour() == ppCutout) || (polygonB && objectB->GetPolygonPour() == ppCutout))
    return;
  const bool sameRank = PolygonRank(objectA) == PolygonRank(objectB);
  const bool differentSignals = objectA->GetSignal() != objectB->GetSignal();
  const bool plainPolygon = (polygonA && !objectA->GetSignal()) || (polygonB && !objectB->GetSignal());
  if (!(sameRank && differentSignals) && !plainPolygon)
    return;
  const int32_t half = distance > 0 ? distance / 2 : 0;
  const ClipperLib::Paths areaA = GrownArea(a.GetContours(), half);
  const ClipperLib::Paths areaB = GrownArea(b.GetContours(), half);
  if (areaA.empty() || areaB.empty())
    return;
  ClipperLib::Clipper clipper;
  clipper.AddPaths(areaA, ClipperLib::ptSubject, true);
  clipper.AddPaths(areaB, ClipperLib::ptClip, true);
  ClipperLib::PolyTree tree;
  clipper.Execute(ClipperLib::ctIntersection, tree, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
  const int kind = objectA->GetSignal() && objectB->GetSignal() && !(mode & (dgmKeepout | dgmStopMask))
                       ? dkClearanceSameRank
                       : GetDistanceErrorKind(flags, false);
  // Every outer outline with its holes is one finding.
  std::vector<const ClipperLib::PolyNode*> outers;
  for (const ClipperLib::PolyNode* node : tree.Childs)
    outers.push_back(node);
  for (size_t i = 0; i < outers.size(); ++i) {
    const ClipperLib::PolyNode* outer = outers[i];
    for (const ClipperLib::PolyNode* hole : outer->Childs)
      for (const ClipperLib::PolyNode* island : hole->Childs)
        outers.push_back(island);
    ClipperLib::cInt left = 0, right = 0, low = 0, high = 0;
    for (size_t k = 0; k < outer->Contour.size(); ++k) {
      const ClipperLib::IntPoint& p = outer->Contour[k];
      left = k ? std::min(left, p.X) : p.X;
      right = k ? std::max(right, p.X) : p.X;
      low = k ? std::min(low, p.Y) : p.Y;
      high = k ? std::max(high, p.Y) : p.Y;
    }
    if (right - left < 2 || high - low < 2)
      continue;
    ClipperLib::Paths rings{outer->Contour};
    for (const ClipperLib::PolyNode* hole : outer->Childs)
      rings.push_back(hole->Contour);
    cContour* outline = PathsToContours(rings);
    // Holes run against the clock and do not begin a polygon.
    cContour* contour = outline->Next();
    for (size_t h = 1; h < rings.size(); ++h, contour = contour->Next()) {
      contour->Records()[1] = 0;
      contour->Reverse();
    }
    findings.emplace_back(new cDrcPolygon(kind, outline, shared, netClass));
  }
}

// ---------------------------------------------------------------------------------
// Objects

cDrcObject::cDrcObject(oAny* object, const cDesignRules* rules,
                       std::shared_ptr<const cDesignRules> sharedRules, const cLayerSet* setupLayers,
                       cDrcBlocks* blocks)
    : m_object(object), m_polygon(object->ToPolygon()), m_rules(rules), m_sharedRules(std::move(sharedRules)),
      m_setupLayers(setupLayers), m_shapes(tShapeList::allocator_type(blocks))
{
  if (m_polygon) {
    m_pour = m_polygon->pour;
    m_rank = m_polygon->rank;
  }
  // A contact's signal is asked once its shapes are built: its reference lies elsewhere
  // in memory, and each of a board's thousands of contacts waited for it.
  if (const oContact* contact = object->ToContact())
    __builtin_prefetch(contact->GetContactRef());
  if (const oWire* wire = object->ToWire()) {
    m_isWire = true;
    m_wireWidth = wire->width;
    m_wireEnds[0] = wire->OneEnd();
    m_wireEnds[1] = wire->OtherEnd();
  }
}

cDrcObject::~cDrcObject()
{
  // Shapes cut from the blocks go back with them.
  if (m_shapes.get_allocator().GetBlocks())
    for (auto& entry : m_shapes)
      entry.second.release()->~cDrcShape();
}

void cDrcObject::BuildShapes(const cBox& area, uint64_t wanted)
{
  if (!BoxesIntersect(m_object->GetExtent(), area))
    return;
  static const uint64_t checkLayers = [] {
    const cLayerSet noLayers;
    uint64_t layers = 0;
    for (int layer = 1; layer <= 46; ++layer)
      if (IsDrcLayer(layer, noLayers, false))
        layers |= uint64_t(1) << layer;
    return layers;
  }();
  // The layers first, so that the list of shapes is cut once at its size.
  uint64_t onLayers = 0;
  size_t layers = 0;
  for (uint64_t left = wanted & checkLayers; left; left &= left - 1)
    if (m_object->IsOnLayer(__builtin_ctzll(left))) {
      onLayers |= left & -left;
      ++layers;
    }
  m_shapes.reserve(m_shapes.size() + layers);
  for (uint64_t left = onLayers; left; left &= left - 1)
    BuildShape(__builtin_ctzll(left), false);
  // Whether the object is collected at all depends on a shape anywhere.
  for (uint64_t left = ~wanted & checkLayers; left && m_shapes.empty(); left &= left - 1)
    if (m_object->IsOnLayer(__builtin_ctzll(left)))
      BuildShape(__builtin_ctzll(left), true);
}

void cDrcObject::BuildShape(int layer, bool sketch)
{
  cDrcBlocks* blocks = m_shapes.get_allocator().GetBlocks();
  // A shape cut from the blocks is only ended when it is not kept.
  struct tNewShape {
    cDrcShape* shape;
    bool cut;
    ~tNewShape() { Drop(shape, cut); }
    static void Drop(cDrcShape* shape, bool cut)
    {
      if (cut && shape)
        shape->~cDrcShape();
      else
        delete shape;
    }
    cDrcShape* operator->() const { return shape; }
    cDrcShape& operator*() const { return *shape; }
  };
  tNewShape shape{nullptr, blocks != nullptr};
  if (blocks) {
    void* room = blocks->Take(sizeof(cDrcShape));
    if (!room)
      throw std::bad_alloc();
    shape.shape = new (room) cDrcShape(this, layer, blocks);
  } else {
    shape.shape = new cDrcShape(this, layer);
  }
  if (oPolygon* polygon = m_object->ToPolygon()) {
    tContourList outline = polygon->GetContour(nullptr);
    if (outline && !outline->IsTerminator()) {
      ClipperLib::Path path = ToPath(outline.get());
      ClipperLib::ClipperOffset offset;
      const int32_t half = polygon->width / 2;
      offset.ArcTolerance = half * (1.0 - std::cos(M_PI / 36.0));
      offset.AddPath(path, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
      ClipperLib::PolyTree tree;
      offset.Execute(tree, half);
      for (const ClipperLib::PolyNode* outer : tree.Childs) {
        ClipperLib::Paths rings{outer->Contour};
        for (const ClipperLib::PolyNode* hole : outer->Childs)
          rings.push_back(hole->Contour);
        cContour* list = PathsToContours(rings);
        cContour* contour = list->Next();
        for (size_t h = 1; h < rings.size(); ++h, contour = contour->Next()) {
          contour->Records()[1] = 0;
          contour->Reverse();
        }
        shape->AddContours(list);
      }
    }
  } else if (const oContact* contact = m_object->ToContact(); contact && HasCustomShape(contact)) {
    AddCustomShapeContours(*shape, contact, layer);
  } else if (oText* text = m_object->ToText(); text && text->GetEffectiveFont(true) == tfVector) {
    std::vector<tContourList> strokes;
    cTextPolygonDecomposer decomposer(layer, strokes, sketch);
    gDecomposingText = true;
    text->Accept(decomposer, IdentityTransformation);
    gDecomposingText = false;
    // One contour list for the text: a neighbour it comes too close to gives one
    // finding with a region per stroke, not one finding per stroke.
    std::vector<const cContour*> lists;
    for (const tContourList& stroke : strokes)
      lists.push_back(stroke.get());
    shape->AddContours(JoinContourLists(lists));
  } else {
    tContourList united;
    const cContour* outline = ObjectOutline(m_object, layer, 1, united);
    if (united)
      shape->AddContours(united.release());
    else
      shape->AddContoursCopy(outline);
  }
  if (shape->IsEmpty())
    return;
  m_box.Unite(shape->GetBox());
  // In layer order, a shape built before on the layer giving way.
  const auto place = std::find_if(m_shapes.begin(), m_shapes.end(),
                                  [layer](const auto& entry) { return entry.first >= layer; });
  if (place != m_shapes.end() && place->first == layer) {
    tNewShape::Drop(place->second.release(), shape.cut);
    place->second.reset(std::exchange(shape.shape, nullptr));
  } else {
    m_shapes.emplace(place, layer, std::unique_ptr<cDrcShape>(std::exchange(shape.shape, nullptr)));
  }
  m_shapeLayers |= uint64_t(1) << layer;
}

oElement* cDrcObject::GetElement() const
{
  if (!m_elementKnown) {
    m_element = m_object->GetOwnerElement();
    m_elementKnown = true;
  }
  return m_element;
}

oSignal* cDrcObject::GetSignal() const
{
  if (!m_signalKnown) {
    oAny* owner = m_object->Parent();
    m_signal = owner ? owner->ToSignal() : nullptr;
    if (!m_signal && m_object->ToContact())
      m_signal = m_object->Signal();
    m_signalKnown = true;
  }
  return m_signal;
}

int cDrcObject::GetNetClass() const
{
  if (!m_netClassKnown) {
    const oSignal* signal = GetSignal();
    m_netClass = signal ? signal->netClass : 0;
    m_netClassKnown = true;
  }
  return m_netClass;
}

const cDrcDrill* cDrcObject::GetDrill() const
{
  if (!m_drillKnown) {
    m_drillKnown = true;
    if (const oPad* pad = m_object->ToPad()) {
      pad->GetCenter(m_drill.x, m_drill.y);
      m_drill.radius = pad->GetDrill() / 2;
      m_drill.span = ThroughViaSpan;
      m_hasDrill = true;
    } else if (const oVia* via = m_object->ToVia()) {
      via->GetCenter(m_drill.x, m_drill.y);
      m_drill.radius = via->GetDrill() / 2;
      m_drill.span = via->GetSpan();
      m_hasDrill = true;
    } else if (const oHole* hole = m_object->ToHole()) {
      hole->GetCenter(m_drill.x, m_drill.y);
      m_drill.radius = hole->GetDrill() / 2;
      m_drill.span = ThroughViaSpan;
      m_hasDrill = true;
    }
  }
  return m_hasDrill ? &m_drill : nullptr;
}

bool cDrcObject::IsMicroVia(const cDesignRules& rules, const cLayerSet& setupLayers) const
{
  if (!m_microViaKnown) {
    const oVia* via = m_object->ToVia();
    m_microVia = via && rules.IsMicroViaSpan(via->GetSpan(), setupLayers, via->GetDrill());
    m_microViaKnown = true;
  }
  return m_microVia;
}

bool cDrcObject::HasStopMaskShape() const
{
  if (!m_stopShapeKnown) {
    m_stopShape = GetShape(29) || GetShape(30);
    m_stopShapeKnown = true;
  }
  return m_stopShape;
}

cDrcPolygon* cDrcObject::CheckDrillDistance(const cDrcObject& other, const cDesignRules& rules) const
{
  const cDrcDrill* a = GetDrill();
  const cDrcDrill* b = other.GetDrill();
  if (!a || !b)
    return nullptr;
  const int64_t dx = int64_t(b->x) - a->x;
  const int64_t dy = int64_t(b->y) - a->y;
  if (dx > int64_t(rules.mdDrill) + kDrillCutoff || ViaSpanOverlap(a->span, b->span) < 2)
    return nullptr;
  const int64_t reach = int64_t(rules.mdDrill) + a->radius + b->radius;
  if (!(reach * reach > dx * dx + dy * dy))
    return nullptr;
  tContourList circleA(NewContour(4)), circleB(NewContour(4));
  circleA->SetCircleShape(a->x, a->y, rules.mdDrill + 2 * a->radius);
  circleB->SetCircleShape(b->x, b->y, rules.mdDrill + 2 * b->radius);
  cDrcPolygon* finding = CheckContourDistance(circleA.get(), circleB.get(), 0, dkDrillDistance);
  // The holes' own gap, not that of the circles grown by the rule.
  if (finding)
    finding->SetMeasuredGap(int64_t(std::llround(std::sqrt(double(dx) * dx + double(dy) * dy))) - a->radius - b->radius,
                            rules.mdDrill);
  return finding;
}

// ---- checks of single objects

cDrcPolygon* MakeObjectError(const oAny* object, int layer, int kind, int options)
{
  cContour* outline = ObjectOutline(object, layer, options);
  return outline ? new cDrcPolygon(kind, outline) : nullptr;
}

bool cDrcAirwireMemo::SignalHasAirwires(const oSignal* signal)
{
  const auto [at, added] = m_known.try_emplace(signal, false);
  if (added)
    at->second = signal->HasAirwires();
  return at->second;
}

bool IsWireStub(const oWire* wire, cDrcAirwireMemo* airwires)
{
  const oAny* owner = wire->Parent();
  const oSignal* signal = owner ? owner->ToSignal() : nullptr;
  if (!signal || (airwires ? airwires->SignalHasAirwires(signal) : signal->HasAirwires()))
    return false;
  const cConnectivityGraph& graph = signal->GetConnectivityGraph();
  const tPoint ends[2] = {wire->OneEnd(), wire->OtherEnd()};
  bool connected[2] = {false, false};
  for (int end = 0; end < 2; ++end)
    connected[end] = graph.HasObjectAtOtherThan(ends[end].x, ends[end].y, wire->layer, wire);
  if (connected[0] == connected[1])
    return false;
  const tPoint free = connected[0] ? ends[1] : ends[0];
  for (cObjectListIterator it(const_cast<cObjectList&>(signal->GetChildren())); oAny* child = it.Current();
       it.Next()) {
    const oPolygon* polygon = child->ToPolygon();
    if (!polygon)
      continue;
    const cContour* fill = polygon->GetCalculatedData();
    for (const cContour* piece = fill; piece && !piece->IsTerminator(); piece = FindNextPolygon(piece))
      if (piece->ContainsPoint(free.x, free.y, 1, true))
        return false;
  }
  return true;
}

void cDrcObject::CheckWire(const oWire* wire, const cDesignRules& rules, int minWidth, int stubFlag,
                           cDrcObjectFindings& findings, cDrcAirwireMemo* airwires) const
{
  if (wire->IsAirWire()) {
    AddFinding(findings, wire->layer, MakeObjectError(wire, wire->layer, dkAirwire));
    return;
  }
  if (stubFlag == 1 && rules.checkWireStubs && IsWireStub(wire, airwires))
    AddFinding(findings, wire->layer, MakeObjectError(wire, wire->layer, dkWireStub));
  if (wire->IsArc()) {
    double cx = 0, cy = 0, radius = 0, start = 0, end = 0;
    wire->GetArcCenter(cx, cy, &radius);
    wire->GetArcAngles(start, end, nullptr);
    double effective = wire->width;
    if (wire->cap != 1) {
      const double h = wire->width / 2;
      effective = (h + radius) - std::max(0.0, radius - h);
      const double extent = end - start;
      if (extent < M_PI)
        effective = std::min(effective, 2 * (h + radius) * std::sin(extent / 2));
    }
    if (minWidth > effective + 1)
      AddFinding(findings, wire->layer, MakeObjectError(wire, wire->layer, dkWidth));
    return;
  }
  if (IsDecomposingText())
    return;
  if (wire->width + 1 < minWidth)
    AddFinding(findings, wire->layer, MakeObjectError(wire, wire->layer, dkWidth));
  const oAny* owner = wire->Parent();
  if (owner && owner->ToPolygon())
    return;
  const oSignal* signal = owner ? owner->ToSignal() : nullptr;
  if (wire->style != 0 && signal && signal->HasContactRefs())
    AddFinding(findings, wire->layer, MakeObjectError(wire, wire->layer, dkWireStyle));
  if (rules.checkAngle) {
    const int64_t dx = std::abs(int64_t(wire->x2) - wire->x1);
    const int64_t dy = std::abs(int64_t(wire->y2) - wire->y1);
    if (dx != 0 && dy != 0 && std::abs(dx - dy) > 1)
      AddFinding(findings, wire->layer, MakeObjectError(wire, wire->layer, dkAngle));
  }
}

void cDrcObject::CheckPolygon(const oPolygon* polygon, const cDesignRules& rules, int minWidth,
                              cDrcObjectFindings& findings) const
{
  if (rules.checkPolygonWidth && polygon->BelongsToSignal()) {
    const std::vector<oWire*> wires = polygon->Wires();
    if (!wires.empty())
      CheckWire(wires.front(), rules, minWidth, 1, findings);
  }
  const int layer = polygon->layer;
  if (polygon->pour == ppCutout || !(IsCopperLayer(layer) || (layer >= 39 && layer <= 42)))
    return;
  tContourList outline;
  const cContour* tested = nullptr;
  if (polygon->BelongsToSignal() || !polygon->GetCalculatedData()) {
    outline = polygon->GetContour(nullptr);
    tested = outline.get();
  } else {
    tested = polygon->GetCalculatedData();
  }
  if (!tested || tested->IsTerminator())
    return;
  cPolygonEngine engine;
  engine.Create(tested, true, false);
  tPoint first, second;
  if (!engine.GetError(first, second))
    return;
  cContour* line = NewContour(4);
  line->SetLineShape(first.x, first.y, second.x, second.y, polygon->width);
  AddFinding(findings, layer, new cDrcPolygon(dkInvalidPolygon, line));
}

void cDrcObject::CheckRectangle(const oAny* object, int minWidth, cDrcObjectFindings& findings) const
{
  const oRectangle* rectangle = object->ToRectangle();
  if (rectangle->GetWidth() < minWidth || rectangle->GetHeight() < minWidth)
    AddFinding(findings, rectangle->GetLayer(), MakeObjectError(rectangle, rectangle->GetLayer(), dkWidth));
}

void cDrcObject::CheckCircle(const oAny* object, int minWidth, cDrcObjectFindings& findings) const
{
  const oCircle* circle = object->ToCircle();
  const int64_t diameter = 2 * int64_t(circle->GetRadius());
  const int64_t width = circle->GetWidth();
  const int64_t effective = width == 0 ? diameter : width < diameter ? width : width + diameter;
  if (effective + 1 < minWidth)
    AddFinding(findings, circle->GetLayer(), MakeObjectError(circle, circle->GetLayer(), dkWidth));
}

void cDrcObject::CheckText(const oText* text, const cDesignRules& rules, int fontMode, int minWidth,
                           cDrcObjectFindings& findings) const
{
  if (text->GetValue().isEmpty())
    return;
  const int layer = text->GetLayer();
  const bool vector = text->GetFont() == tfVector;
  // The text's box whatever its font: a text drawn in the vector font has no outline of
  // its own, its strokes being its copper, and a thin stroke must not pass unreported.
  const int anyFont = 2;
  if (rules.checkFont && fontMode != 2 && !vector)
    AddFinding(findings, layer,
               MakeObjectError(text, layer, fontMode == 0 ? dkNoVectorFont : dkNoRealVectorFont, anyFont));
  if (!vector && fontMode == 0)
    return;
  const int32_t stroke = int32_t(int64_t(text->GetRatio()) * text->GetSize() / 100);
  if (stroke < minWidth)
    AddFinding(findings, layer, MakeObjectError(text, layer, dkWidth, anyFont));
}

void cDrcObject::CheckVia(const cDesignRules& rules, const cDrcLayerSetup& setup,
                          cDrcObjectFindings& findings) const
{
  const oVia* via = m_object->ToVia();
  const int32_t drill = via->GetDrill();
  const int minimum = rules.GetMinDrill(GetNetClass());
  int kind = drill < minimum ? dkDrillSize : 0;
  const cViaSpan span = via->GetSpan();
  if (IsBlindViaSpan(setup.viaSpans, span) && setup.layers.Contains(SpanLast(span))) {
    int count = 0;
    int64_t depth = 0;
    for (int layer = SpanFirst(span); layer < SpanLast(span); ++layer)
      if (setup.layers.Contains(layer)) {
        ++count;
        depth += rules.mtIsolate[layer - 1];
      }
    if (count == 1 && drill < minimum && rules.msMicroVia < minimum)
      kind = drill < rules.msMicroVia ? dkMicroViaSize : 0;
    if (kind == 0 && depth > std::llround(drill * rules.msBlindViaRatio))
      kind = dkBlindViaRatio;
  }
  if (kind)
    AddFinding(findings, 20, MakeObjectError(via, 20, kind));
}

void cDrcObject::CheckPad(const cDesignRules& rules, cDrcObjectFindings& findings) const
{
  const oPad* pad = m_object->ToPad();
  if (pad->GetDrill() < rules.msDrill)
    AddFinding(findings, 20, MakeObjectError(pad, 20, dkDrillSize));
}

void cDrcObject::CheckSmd(const cDesignRules& rules, cDrcObjectFindings& findings) const
{
  const oSmd* smd = m_object->ToSmd();
  if (smd->GetDx() == 0 || smd->GetDy() == 0)
    return;
  if (smd->GetDx() + 1 < rules.msWidth || smd->GetDy() + 1 < rules.msWidth)
    AddFinding(findings, smd->GetLayer(), MakeObjectError(smd, smd->GetLayer(), dkWidth));
}

void cDrcObject::CheckHole(const cDesignRules& rules, cDrcObjectFindings& findings) const
{
  const oHole* hole = m_object->ToHole();
  if (hole->GetDrill() < rules.msDrill)
    AddFinding(findings, 20, MakeObjectError(hole, 20, dkDrillSize));
}

cDrcObjectFindings cDrcObject::CheckObject(const cDesignRules& rules, const cDrcLayerSetup& setup,
                                           int fontMode, int stubFlag, cDrcAirwireMemo* airwires) const
{
  cDrcObjectFindings findings;
  oAny* object = m_object;
  const oVia* via = object->ToVia();
  const int layer = object->GetLayer();
  int layerKind = 0;
  if (IsCopperLayer(layer) && !setup.layers.Contains(layer)) {
    layerKind = dkLayerSetup;
  } else if (via && !IsDefinedViaSpan(setup.viaSpans, via->GetSpan())) {
    layerKind = dkLayerSetup;
  } else if ((layer == 18 && !via) || (layer == 17 && !object->ToPad())) {
    layerKind = dkLayerAbuse;
  } else if (layer != 0) {
    const bool polygon = object->ToPolygon() != nullptr;
    if (polygon ? !(IsCopperLayer(layer) || (layer >= 39 && layer <= 42)) : layer > 19)
      return findings;
  }
  cBox box = m_box;
  if (box.IsEmpty())
    box = object->GetBoundingBox();
  if (!BoxesIntersect(box, cDrcErrorHandler::Instance().GetEnlargedArea()))
    return findings;
  const oSignal* signal = GetSignal();
  const int minWidth = signal ? rules.GetMinWidth(GetNetClass()) : rules.msWidth;
  if (const oPolygon* polygon = object->ToPolygon()) {
    CheckPolygon(polygon, rules, minWidth, findings);
    return findings;
  }
  if (layerKind) {
    const int findingLayer = via ? SpanFirst(via->GetSpan()) : layer;
    AddFinding(findings, findingLayer, MakeObjectError(object, findingLayer, layerKind));
  }
  if (const oContact* contact = object->ToContact()) {
    if (object->ToSmd())
      CheckSmd(rules, findings);
    else
      CheckPad(rules, findings);
    if (const oContainer* members = contact->GetAttachedWires())
      for (oAny* member : members->GetItems()) {
        if (!member)
          continue;
        if (member->ToRectangle())
          CheckRectangle(member, minWidth, findings);
        else if (const oPolygon* polygon = member->ToPolygon())
          CheckPolygon(polygon, rules, minWidth, findings);
        else if (const oWire* wire = member->ToWire(); wire && contact->GetLayer() != 0)
          CheckWire(wire, rules, minWidth, stubFlag, findings, airwires);
      }
    return findings;
  }
  if (const oWire* wire = object->ToWire()) {
    if (wire->layer != 0)
      CheckWire(wire, rules, minWidth, stubFlag, findings, airwires);
  } else if (object->ToRectangle()) {
    CheckRectangle(object, minWidth, findings);
  } else if (object->ToCircle()) {
    CheckCircle(object, minWidth, findings);
  } else if (const oText* text = object->ToText()) {
    CheckText(text, rules, fontMode, minWidth, findings);
  } else if (via) {
    CheckVia(rules, setup, findings);
  } else if (object->ToHole()) {
    CheckHole(rules, findings);
  }
  return findings;
}

// ---------------------------------------------------------------------------------
// Progress

cDrcProgress::cDrcProgress(cDrcProgress** innermost, int steps) : m_parent(*innermost), m_innermost(innermost)
{
  if (m_parent) {
    m_start = m_parent->m_position;
    m_end = m_parent->m_position + m_parent->m_subRange;
  }
  m_step = (m_end - m_start) / (steps <= 0 ? 1 : steps);
  *innermost = this;
  SetStep(0);
}

cDrcProgress::~cDrcProgress()
{
  *m_innermost = m_parent;
}

void cDrcProgress::SetStep(int step, int endStep)
{
  m_position = std::min(m_start + step * m_step, m_end);
  m_subRange = endStep == 0 ? m_end - m_position : std::min((endStep - step) * m_step, m_end - m_position);
  const int percent = int(m_position * 100);
  if (percent > m_shown && (!m_parent || percent > m_parent->m_shown)) {
    SetProgress(100, percent);
    m_shown = percent;
  }
}

// ---------------------------------------------------------------------------------
// Collection

bool cDrcCollectingWalk::Visit(oAny* object, const cTransformation&)
{
  // Copper its contact draws as part of its own shape is checked with the contact.
  if (object->HasFlags(oPackage::ContactCopperFlag))
    return false;
  if (object->ToBoard() || object->ToPackage() || object->ToElement() || object->ToSignal())
    return true;
  if (object->ToContactRef() || object->ToBoardGroup())
    return false;
  Take(object);
  return false;
}

void cDrcDecomposer::Take(oAny* object)
{
  m_run.Collect(object);
}

bool cTextPolygonDecomposer::Visit(oAny* object, const cTransformation&)
{
  if (object->ToText())
    return true;
  if (m_firstOnly && !m_contours.empty())
    return false;
  if (const oWire* wire = object->ToWire())
    if (cContour* outline = ObjectOutline(wire, m_layer, 1))
      m_contours.emplace_back(outline);
  return false;
}

// ---------------------------------------------------------------------------------
// The run

cDrcRun::cDrcRun(const cDesignRules* rules, oDrawing* drawing, const uint8_t* layerFlags, int32_t left,
                 int32_t bottom, int32_t right, int32_t top)
    : m_rules(rules), m_drawing(drawing), m_layerFlags(layerFlags), m_list(&cDrcErrorHandler::Instance())
{
  // Findings name their net class through rules that outlive the run.
  m_sharedRules = std::make_shared<const cDesignRules>(*rules);
  m_areaRun = !(left == INT32_MIN && bottom == INT32_MIN && right == INT32_MAX && top == INT32_MAX);
  cDrcErrorHandler& list = cDrcErrorHandler::Instance();
  list.ClearErrors(false);
  list.SetClearedByUser(false);
  list.SetArea(left, bottom, right, top);
  cDrawWindow* window = drawing ? drawing->GetWindow() : nullptr;
  list.SetWindow(window);
  if (window)
    window->RemoveOverlayObject(&list);
}

cDrcRun::~cDrcRun()
{
  DropObjects();
}

void cDrcRun::DropObjects()
{
  // The records, their shapes and outlines lie in the blocks and own nothing beyond
  // them (the run gives them no rules of their own to keep): their room goes back
  // without their ends being run, which would only read each of them once more.
  m_order.clear();
  m_blocks.Clear();
}

void cDrcRun::DropRunState()
{
  m_comparedGroups.clear();
  DropObjects();
  m_serials.clear();
  m_serialSet.clear();
  m_serialsInSet = 0;
  ArcOutlines().Clear();
  GrownCompactOutlines().Clear();
}

void cDrcRun::Collect(oAny* object)
{
  const cDrawingSettings& settings = m_drawing->GetSettings();
  void* room = m_blocks.Take(sizeof(cDrcObject));
  if (!room)
    throw std::bad_alloc();
  struct tNewObject {
    cDrcObject* object;
    ~tNewObject()
    {
      if (object)
        object->~cDrcObject();
    }
  } collected{new (room) cDrcObject(object, m_rules, nullptr, &settings.copperLayers, &m_blocks)};
  collected.object->BuildShapes(cDrcErrorHandler::Instance().GetEnlargedArea(), m_shapeBuildLayers);
  if (!collected.object->HasShapes()) {
    const oWire* wire = object->ToWire();
    if (!(wire && wire->IsAirWire()) && !object->ToPolygon())
      return;
    if (object->ToPolygon()) {
      for (; m_serialsInSet < m_serials.size(); ++m_serialsInSet)
        m_serialSet.insert(m_serials[m_serialsInSet]);
      if (m_serialSet.count(object->GetSerial()))
        return;
    }
  }
  m_statistics.shapes += int64_t(collected.object->GetShapes().size());
  m_serials.push_back(object->GetSerial());
  cDrcObject* const kept = collected.object;
  m_order.push_back(kept);
  collected.object = nullptr;
  for (const auto& entry : kept->GetShapes())
    entry.second->KeepFacts();
  // In the order of the objects, and of the partner layers for each object.
  const uint64_t layers = kept->GetShapeLayers();
  for (tGroupLayers& group : m_groupLayers)
    if (layers & group.mask)
      for (const int partner : group.partners)
        if (cDrcShape* shape = kept->GetShape(partner))
          group.shapes.push_back(shape);
}

uint64_t cDrcRun::GetGroupReadLayers() const
{
  const cLayerSet& setupLayers = m_drawing->GetSettings().copperLayers;
  uint64_t layers = 0;
  std::vector<int> partners;
  for (int layer = 1; layer <= 46; ++layer)
    if (GetGroupPartners(layer, setupLayers, *m_rules, partners))
      for (int partner : partners)
        layers |= uint64_t(1) << partner;
  return layers;
}

int GetDrcFontMode(const oDrawing* drawing)
{
  if (drawing->GetAlwaysVectorFont())
    return 2;
  return KelvoRc.GetInt(QStringLiteral("Interface.VectorFont"), 0, false) != 0 ? 1 : 0;
}

int cDrcRun::GetFontMode() const
{
  return GetDrcFontMode(m_drawing);
}

void cDrcRun::CheckObjects()
{
  const cDrawingSettings& settings = m_drawing->GetSettings();
  const cDrcLayerSetup setup{settings.copperLayers, settings.viaSpans};
  const int fontMode = GetFontMode();
  cDrcErrorHandler& list = cDrcErrorHandler::Instance();
  cDrcAirwireMemo airwires;
  for (cDrcObject* object : m_order) {
    cDrcObjectFindings findings = object->CheckObject(*m_rules, setup, fontMode, 1, &airwires);
    for (auto& [layer, onLayer] : findings)
      for (std::unique_ptr<cDrcPolygon>& finding : onLayer)
        list.AddError(finding.release(), layer, object->GetObject(), nullptr, 255);
  }
}

void cDrcRun::CheckDrillDistances()
{
  std::vector<cDrcObject*> drilled;
  for (cDrcObject* object : m_order)
    if (object->GetDrill())
      drilled.push_back(object);
  cDrcErrorHandler& list = cDrcErrorHandler::Instance();
  // The last drill of the list against each one before it, then the one before it, and
  // so on: the order the findings come in.
  const auto check = [this, &drilled, &list](size_t last, size_t other) {
    ++m_statistics.drillPairs;
    if (cDrcPolygon* finding = drilled[last]->CheckDrillDistance(*drilled[other], *m_rules))
      list.AddError(finding, 20, drilled[last]->GetObject(), drilled[other]->GetObject(), 255);
  };
  const size_t count = drilled.size();
  if (!m_useIndex) {
    for (size_t last = count; last-- > 0;)
      for (size_t other = 0; other < last; ++other)
        check(last, other);
    return;
  }
  // Two holes break the distance only when their centres lie closer than the distance
  // plus both radii, so along x and along y too: a scan forward over the drills sorted
  // by x meets every such partner, and the exact check then decides as in the plain
  // loop.
  struct tHole {
    int64_t x, y, radius;
    uint32_t index;
  };
  std::vector<tHole> holes(count);
  int64_t largestRadius = 0;
  for (size_t i = 0; i < count; ++i) {
    const cDrcDrill* drill = drilled[i]->GetDrill();
    holes[i] = {drill->x, drill->y, std::abs(int64_t(drill->radius)), uint32_t(i)};
    largestRadius = std::max(largestRadius, holes[i].radius);
  }
  std::sort(holes.begin(), holes.end(), [](const tHole& a, const tHole& b) {
    return a.x != b.x ? a.x < b.x : a.index < b.index;
  });
  const int64_t distance = std::abs(int64_t(m_rules->mdDrill));
  std::vector<std::pair<uint32_t, uint32_t>> pairs;
  for (size_t k = 0; k < count; ++k) {
    const tHole& a = holes[k];
    const int64_t reachRight = a.x + a.radius + distance + largestRadius;
    for (size_t l = k + 1; l < count && holes[l].x <= reachRight; ++l) {
      const tHole& b = holes[l];
      const int64_t reach = distance + a.radius + b.radius;
      if (b.x - a.x <= reach && std::abs(b.y - a.y) <= reach)
        pairs.emplace_back(std::max(a.index, b.index), std::min(a.index, b.index));
    }
  }
  std::sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) {
    return a.first != b.first ? a.first > b.first : a.second < b.second;
  });
  for (const auto& [last, other] : pairs)
    check(last, other);
}

bool cDrcRun::ComparePair(int layer, uint8_t mode, const cDrcShape& a, const cDrcShape& b, const cDrcPairRule& rule)
{
  ++m_statistics.closePairs;
  // The list keeps its room from pair to pair.
  cDrcFindingList& findings = m_pairFindings;
  findings.clear();
  CheckShapePair(a, b, rule, mode, findings, &m_sharedRules);
  a.CheckUnconnectedWireEnds(b, *m_rules, findings);
  if (findings.empty())
    return false;
  const int secondLayer = a.GetLayer() == layer ? b.GetLayer() : a.GetLayer();
  cDrcErrorHandler& list = *m_list;
  for (std::unique_ptr<cDrcPolygon>& finding : findings)
    list.AddError(finding.release(), layer, a.GetObject()->GetObject(), b.GetObject()->GetObject(),
                  secondLayer);
  findings.clear();
  return true;
}

// The records of the search of close pairs, which the search's pieces keep between them.
namespace DrcPairSearch {

// A box in the search of close pairs, widened by the reach on its right and top: two
// boxes come close exactly when their widened boxes meet.
struct tDrcSweepBox {
  int64_t left, right, bottom, top;
  uint32_t index;
};

} // namespace DrcPairSearch

namespace {

using DrcPairSearch::tDrcSweepBox;

// Most boxes a sweep meets overlap in x and miss in y: those sides first.
inline bool SweepBoxesMeet(const tDrcSweepBox& a, const tDrcSweepBox& b)
{
  return a.top >= b.bottom && b.top >= a.bottom && a.right >= b.left && b.right >= a.left;
}

void SortDrcBoxes(std::vector<tDrcSweepBox>::iterator from, std::vector<tDrcSweepBox>::iterator to)
{
  std::sort(from, to, [](const tDrcSweepBox& x, const tDrcSweepBox& y) {
    return x.left != y.left ? x.left < y.left : x.index < y.index;
  });
}

} // namespace

namespace DrcPairSearch {

// A small shape in the grid of the long lines' search, with what the line test needs.
struct tDrcGridShape {
  tDrcSweepBox box;
  cDrcPairFilter filter;
};

// A close pair of a group by its shapes' places.
struct tDrcClosePair {
  uint32_t first, second;
};

// The close pairs of a group, written in place: a call that may grow a list for each of
// a million pairs cost more than finding them. The room is neither filled in first nor
// moved pair by pair when it grows.
class cDrcClosePairs {
public:
  void Add(uint32_t first, uint32_t second)
  {
    if (m_count == m_room)
      Grow(std::max<size_t>(2 * m_room, 4096));
    m_pairs[m_count++] = tDrcClosePair{first, second};
  }
  // Room for this many pairs in all, unless there is more.
  void Reserve(size_t room)
  {
    if (room > m_room)
      Grow(room);
  }
  size_t size() const { return m_count; }
  const tDrcClosePair* begin() const { return m_pairs.get(); }
  const tDrcClosePair* end() const { return m_pairs.get() + m_count; }

private:
  void Grow(size_t room)
  {
    std::unique_ptr<tDrcClosePair[]> grown(new tDrcClosePair[room]);
    if (m_count)
      std::memcpy(grown.get(), m_pairs.get(), m_count * sizeof(tDrcClosePair));
    m_pairs = std::move(grown);
    m_room = room;
  }

  std::unique_ptr<tDrcClosePair[]> m_pairs;
  size_t m_count = 0, m_room = 0;
};

} // namespace DrcPairSearch

using DrcPairSearch::tDrcGridShape;
using DrcPairSearch::tDrcClosePair;
using DrcPairSearch::cDrcClosePairs;


// What the pieces of a search share, made once: the widened boxes sorted for the sweeps
// and the grid of the small shapes.
struct cDrcPairSearch::tState {
  enum : uint8_t { kSmall, kLong, kLarge };
  // A piece: the first places of one of the sweeps or the long lines of the grid.
  enum tStage : uint8_t { kPlainSweep, kFirstSweep, kLongSweep, kGrid };
  struct tPiece {
    tStage stage;
    size_t from, to;
  };
  // A sweep's boxes in their sorted order and the filters in that order, which the scan
  // reads in a row. A filtered sweep runs in bands across the board, each box in every
  // band its widened box reaches into, sorted by left side within each band: a scan
  // along x alone met every box of the board's height in its stretch, and most of them
  // lie far off in y. A pair is kept in the band where the higher of its two bottoms
  // lies, which both boxes reach into, so once.
  struct tSweep {
    std::vector<tDrcSweepBox> sorted;
    std::vector<cDrcPairFilter> inOrder;
    // For each place: where its band ends, and the band's lowest y (none for the first
    // band, and in a plain sweep no bands at all).
    std::vector<uint32_t> bandEnd;
    std::vector<int64_t> bandLow;
    size_t End(size_t k) const { return bandEnd.empty() ? sorted.size() : bandEnd[k]; }
    // Sorted by left side, a pair comes close only when the left side of the one further
    // right lies within the other's widened right side, so a scan forward from each box
    // finds all its partners. Each pair that meets, with its first box from `from` to
    // `to`, goes to meet with its places in the sorted order.
    template <typename tMeet>
    void Scan(size_t from, size_t to, const tMeet& meet) const
    {
      for (size_t k = from; k < to; ++k) {
        const tDrcSweepBox a = sorted[k];
        const int64_t low = bandLow.empty() ? INT64_MIN : bandLow[k];
        for (size_t l = k + 1, end = End(k); l < end; ++l) {
          const tDrcSweepBox& b = sorted[l];
          if (b.left > a.right)
            break;
          if (SweepBoxesMeet(a, b) && std::max(a.bottom, b.bottom) >= low)
            meet(k, l);
        }
      }
    }
  };

  const std::vector<cDrcPairFilter>* filters = nullptr;
  const std::vector<uint32_t>* names = nullptr;
  int64_t reach = 0;
  double apartMargin = 0;
  std::vector<tDrcSweepBox> widened;
  std::vector<uint8_t> kinds;
  std::vector<uint32_t> longOnes;
  tSweep plain, first, lines;
  // The grid of the small shapes by the centres of their filter boxes.
  double cell = 0, margin = 0, grown = 0;
  int64_t x0 = 0, y0 = 0, columns = 0, rows = 0;
  std::vector<uint32_t> starts;
  std::vector<tDrcGridShape> grid;
  std::vector<tPiece> pieces;

  bool Named(uint32_t i, uint32_t j) const { return names && (*names)[i] == (*names)[j]; }
  void AddSweepPieces(tStage stage, const tSweep& sweep, size_t count);
  template <typename tKeep> void Find(size_t piece, const tKeep& keep, int64_t& setAside) const;
  template <typename tKeep> void FindAlongLines(size_t from, size_t to, const tKeep& keep, int64_t& setAside) const;
};

// Pieces of about the same work: a box's scan reaches the boxes whose left sides lie
// within its widened right side.
void cDrcPairSearch::tState::AddSweepPieces(tStage stage, const tSweep& sweep, size_t count)
{
  const std::vector<tDrcSweepBox>& sorted = sweep.sorted;
  const size_t n = sorted.size();
  if (n == 0)
    return;
  if (count <= 1 || n < 2 * count) {
    pieces.push_back(tPiece{stage, 0, n});
    return;
  }
  std::vector<uint64_t> work(n + 1, 0);
  for (size_t k = 0; k < n; ++k) {
    const auto reached = std::upper_bound(sorted.begin() + ptrdiff_t(k), sorted.begin() + ptrdiff_t(sweep.End(k)),
                                          sorted[k].right,
                                          [](int64_t right, const tDrcSweepBox& box) { return right < box.left; });
    // One for the box itself, which costs a little even when it meets none.
    work[k + 1] = work[k] + uint64_t(reached - sorted.begin()) - k;
  }
  size_t from = 0;
  for (size_t piece = 1; piece <= count && from < n; ++piece) {
    const uint64_t goal = work[n] * piece / count;
    size_t to = piece == count ? n : size_t(std::lower_bound(work.begin(), work.end(), goal) - work.begin());
    to = std::clamp(to, from + 1, n);
    pieces.push_back(tPiece{stage, from, to});
    from = to;
  }
}

cDrcPairSearch::cDrcPairSearch(const std::vector<cBox>& boxes, const std::vector<cDrcPairFilter>* filters,
                               const std::vector<uint32_t>* names, int64_t reach, size_t pieces)
    : m_state(std::make_unique<tState>())
{
  tState& state = *m_state;
  state.filters = filters;
  state.names = names;
  state.reach = reach;
  state.apartMargin = ApartMargin(reach);
  const size_t count = boxes.size();
  std::vector<tDrcSweepBox>& widened = state.widened;
  widened.resize(count);
  for (size_t i = 0; i < count; ++i) {
    const cBox& box = boxes[i];
    widened[i] = tDrcSweepBox{box.left, int64_t(box.right) + reach, box.bottom, int64_t(box.top) + reach, uint32_t(i)};
  }
  if (!filters) {
    state.plain.sorted = widened;
    SortDrcBoxes(state.plain.sorted.begin(), state.plain.sorted.end());
    state.AddSweepPieces(tState::kPlainSweep, state.plain, pieces);
    return;
  }
  const std::vector<cDrcPairFilter>& filter = *filters;
  // A long track's box spans many small shapes that lie nowhere near its course: those
  // are sought in a grid, in the cells along the track. A shape is small when its
  // filter box's half sides are at most `small`; it lies in the cell of that box's
  // centre, so within the cell grown by `small`. The lines longer than that go through
  // the grid; all other shapes, polygons and large ones, are paired by sweeps over their
  // sorted boxes: the small shapes with the large ones and each other, the long lines
  // with the long lines and the large shapes.
  double small = 0;
  {
    std::vector<double> halves;
    halves.reserve(count);
    for (const cDrcPairFilter& shape : filter)
      if (shape.halfWidth >= 0)
        halves.push_back(std::max(shape.halfWidth, shape.halfHeight));
    if (!halves.empty()) {
      const auto at = halves.begin() + ptrdiff_t(halves.size() * 4 / 5);
      std::nth_element(halves.begin(), at, halves.end());
      small = *at;
    }
  }
  small = std::max({small, double(reach), 1024.0});
  std::vector<uint8_t>& kinds = state.kinds;
  kinds.assign(count, tState::kLarge);
  std::vector<uint32_t> smallOnes;
  for (size_t i = 0; i < count; ++i) {
    const cDrcPairFilter& shape = filter[i];
    if (shape.halfWidth < 0)
      continue;
    if (shape.halfWidth <= small && shape.halfHeight <= small) {
      kinds[i] = tState::kSmall;
      smallOnes.push_back(uint32_t(i));
    } else if (gLineGrid && shape.line && !shape.dimension) {
      // A dimension line and another dimension shape are always compared, which the
      // grid's passing over whole cells would not know.
      kinds[i] = tState::kLong;
      state.longOnes.push_back(uint32_t(i));
    }
  }
  // Bands a few small shapes high, so that a small shape reaches into one or two.
  const int64_t bandHeight = std::max<int64_t>(int64_t(8 * small), 1);
  const auto sorted = [&](tState::tSweep& sweep, const auto& takes) {
    int64_t low = INT64_MAX, high = INT64_MIN;
    size_t taken = 0;
    for (size_t i = 0; i < count; ++i)
      if (takes(kinds[i])) {
        low = std::min(low, widened[i].bottom);
        high = std::max(high, widened[i].top);
        ++taken;
      }
    if (taken == 0)
      return;
    // At most about a band for every four boxes, and fewer while the tall boxes would
    // be in too many of them.
    const int64_t span = high - low;
    int64_t bands = std::clamp<int64_t>(span / bandHeight + 1, 1, std::max<int64_t>(1, int64_t(taken / 4)));
    int64_t height = span / bands + 1;
    for (;;) {
      uint64_t places = 0;
      for (size_t i = 0; i < count; ++i)
        if (takes(kinds[i]))
          places += uint64_t((widened[i].top - low) / height - (widened[i].bottom - low) / height + 1);
      if (bands == 1 || places <= 3 * uint64_t(taken) + 1024)
        break;
      bands = (bands + 1) / 2;
      height = span / bands + 1;
    }
    const auto bandOf = [low, height](int64_t y) { return size_t((y - low) / height); };
    std::vector<uint32_t> starts(size_t(bands) + 1, 0);
    for (size_t i = 0; i < count; ++i)
      if (takes(kinds[i]))
        for (size_t band = bandOf(widened[i].bottom), last = bandOf(widened[i].top); band <= last; ++band)
          ++starts[band + 1];
    for (size_t band = 0; band < size_t(bands); ++band)
      starts[band + 1] += starts[band];
    sweep.sorted.resize(starts.back());
    {
      std::vector<uint32_t> next(starts.begin(), starts.end() - 1);
      for (size_t i = 0; i < count; ++i)
        if (takes(kinds[i]))
          for (size_t band = bandOf(widened[i].bottom), last = bandOf(widened[i].top); band <= last; ++band)
            sweep.sorted[next[band]++] = widened[i];
    }
    sweep.bandEnd.resize(sweep.sorted.size());
    sweep.bandLow.resize(sweep.sorted.size());
    for (size_t band = 0; band < size_t(bands); ++band) {
      SortDrcBoxes(sweep.sorted.begin() + starts[band], sweep.sorted.begin() + starts[band + 1]);
      const int64_t bandLow = band == 0 ? INT64_MIN : low + int64_t(band) * height;
      for (uint32_t k = starts[band]; k < starts[band + 1]; ++k) {
        sweep.bandEnd[k] = starts[band + 1];
        sweep.bandLow[k] = bandLow;
      }
    }
    sweep.inOrder.resize(sweep.sorted.size());
    for (size_t k = 0; k < sweep.sorted.size(); ++k)
      sweep.inOrder[k] = filter[sweep.sorted[k].index];
  };
  sorted(state.first, [](uint8_t kind) { return kind != tState::kLong; });
  state.AddSweepPieces(tState::kFirstSweep, state.first, pieces);
  if (state.longOnes.empty())
    return;
  sorted(state.lines, [](uint8_t kind) { return kind != tState::kSmall; });
  state.AddSweepPieces(tState::kLongSweep, state.lines, pieces);
  if (smallOnes.empty())
    return;

  // The grid of the small shapes, in as few cells as about four a shape at most.
  double cell = 2 * small;
  double lowX = INFINITY, lowY = INFINITY, highX = -INFINITY, highY = -INFINITY;
  for (uint32_t i : smallOnes) {
    lowX = std::min(lowX, filter[i].centreX);
    lowY = std::min(lowY, filter[i].centreY);
    highX = std::max(highX, filter[i].centreX);
    highY = std::max(highY, filter[i].centreY);
  }
  int64_t x0 = 0, y0 = 0, columns = 0, rows = 0;
  for (;;) {
    x0 = int64_t(std::floor(lowX / cell));
    y0 = int64_t(std::floor(lowY / cell));
    columns = int64_t(std::floor(highX / cell)) - x0 + 1;
    rows = int64_t(std::floor(highY / cell)) - y0 + 1;
    if (double(columns) * double(rows) <= 4.0 * double(smallOnes.size()) + 64)
      break;
    cell *= 2;
  }
  const auto cellOf = [&](const cDrcPairFilter& shape) {
    return size_t((int64_t(std::floor(shape.centreY / cell)) - y0) * columns +
                  (int64_t(std::floor(shape.centreX / cell)) - x0));
  };
  std::vector<uint32_t>& starts = state.starts;
  starts.assign(size_t(columns * rows) + 1, 0);
  for (uint32_t i : smallOnes)
    ++starts[cellOf(filter[i]) + 1];
  for (size_t c = 0; c + 1 < starts.size(); ++c)
    starts[c + 1] += starts[c];
  state.grid.resize(smallOnes.size());
  {
    std::vector<uint32_t> next(starts.begin(), starts.end() - 1);
    for (uint32_t i : smallOnes)
      state.grid[next[cellOf(filter[i])]++] = tDrcGridShape{widened[i], filter[i]};
  }
  state.cell = cell;
  state.x0 = x0;
  state.y0 = y0;
  state.columns = columns;
  state.rows = rows;
  // A cell the line test sets aside holds no partner: the test sets aside every box
  // within a box it sets aside. Two units more for the rounding of the grown cell's
  // sides and of a centre on a cell's edge.
  state.margin = (double(std::max<int64_t>(reach, 1)) + 4.0) * (1.0 + 1e-9) + 2.0;
  state.grown = cell / 2 + small;
  // The long lines in runs of about the same number.
  const size_t lines = state.longOnes.size();
  const size_t runs = std::max<size_t>(1, std::min(pieces, lines / 8));
  for (size_t run = 0; run < runs; ++run)
    if (lines * run / runs < lines * (run + 1) / runs)
      state.pieces.push_back(tState::tPiece{tState::kGrid, lines * run / runs, lines * (run + 1) / runs});
}

cDrcPairSearch::~cDrcPairSearch() = default;

size_t cDrcPairSearch::GetPieceCount() const
{
  return m_state->pieces.size();
}

template <typename tKeep>
void cDrcPairSearch::tState::Find(size_t index, const tKeep& keep, int64_t& setAside) const
{
  const tPiece& piece = pieces[index];
  if (piece.stage == kPlainSweep) {
    const std::vector<tDrcSweepBox>& sorted = plain.sorted;
    plain.Scan(piece.from, piece.to, [&](size_t k, size_t l) {
      const uint32_t i = sorted[k].index, j = sorted[l].index;
      if (!Named(i, j))
        keep(i, j);
    });
    return;
  }
  if (piece.stage == kGrid) {
    FindAlongLines(piece.from, piece.to, keep, setAside);
    return;
  }
  // A sweep over the boxes of the shapes of the kinds taken, keeping the pairs wanted
  // that the line test leaves.
  const bool longWanted = piece.stage == kLongSweep;
  const tSweep& sweep = longWanted ? lines : first;
  const std::vector<tDrcSweepBox>& sorted = sweep.sorted;
  const std::vector<cDrcPairFilter>& inOrder = sweep.inOrder;
  sweep.Scan(piece.from, piece.to, [&](size_t k, size_t l) {
    const uint32_t i = sorted[k].index, j = sorted[l].index;
    if ((longWanted && kinds[i] != kLong && kinds[j] != kLong) || Named(i, j))
      return;
    if (PairSurelyApartBy(inOrder[k], inOrder[l], apartMargin))
      ++setAside;
    else
      keep(i, j);
  });
}

template <typename tKeep>
void cDrcPairSearch::tState::FindAlongLines(size_t fromLine, size_t toLine, const tKeep& keep,
                                            int64_t& setAside) const
{
  const std::vector<cDrcPairFilter>& filter = *filters;
  cDrcPairFilter around;
  around.halfWidth = around.halfHeight = grown;
  const double cell = this->cell;
  for (size_t n = fromLine; n < toLine; ++n) {
    const uint32_t i = longOnes[n];
    const cDrcPairFilter& line = filter[i];
    const tDrcSweepBox a = widened[i];
    // The line test keeps a grown cell just when its centre lies within `beyond` of the
    // line across it and beyond its ends: the rows of that band and, in each, the
    // columns between its sides at the row's centre, a few units more for the rounding.
    const double beyond = line.lineHalf + margin + grown * (std::abs(line.dx) + std::abs(line.dy));
    const double y2 = line.y1 + line.dy * line.length;
    const double tall = beyond * (std::abs(line.dx) + std::abs(line.dy)) + 4;
    // The cells whose centres lie from low to high, as far as the grid reaches.
    const auto cells = [cell](double low, double high, int64_t first, int64_t last) {
      return std::pair(int64_t(std::clamp(std::floor(low / cell - 0.5), double(first), double(last) + 1)),
                       int64_t(std::clamp(std::floor(high / cell - 0.5), double(first) - 1, double(last))));
    };
    const auto [fromY, toY] = cells(std::min(line.y1, y2) - tall, std::max(line.y1, y2) + tall, y0, y0 + rows - 1);
    for (int64_t y = fromY; y <= toY; ++y) {
      around.centreY = (double(y) + 0.5) * cell;
      const double up = around.centreY - line.y1;
      // Where low <= slope x + offset <= high for the x from the line's first end.
      double from = -INFINITY, to = INFINITY;
      const auto within = [&from, &to](double slope, double offset, double low, double high) {
        if (slope == 0)
          return low <= offset && offset <= high;
        const double one = (low - offset) / slope, other = (high - offset) / slope;
        from = std::max(from, std::min(one, other));
        to = std::min(to, std::max(one, other));
        return from <= to;
      };
      if (!within(-line.dy, line.dx * up, -beyond, beyond) ||
          !within(line.dx, line.dy * up, -beyond, line.length + beyond))
        continue;
      const auto [fromX, toX] = cells(line.x1 + from - 4, line.x1 + to + 4, x0, x0 + columns - 1);
      for (int64_t x = fromX; x <= toX; ++x) {
        // Most cells along a line are empty.
        const size_t c = size_t((y - y0) * columns + (x - x0));
        if (starts[c] == starts[c + 1])
          continue;
        around.centreX = (double(x) + 0.5) * cell;
        if (LineMissesBox(line, around, margin))
          continue;
        for (uint32_t k = starts[c]; k < starts[c + 1]; ++k) {
          const tDrcGridShape& b = grid[k];
          if (!SweepBoxesMeet(a, b.box) || Named(i, b.box.index))
            continue;
          if (PairSurelyApartBy(line, b.filter, apartMargin))
            ++setAside;
          else
            keep(i, b.box.index);
        }
      }
    }
  }
}

void cDrcPairSearch::FindPiece(size_t piece, std::vector<std::pair<uint32_t, uint32_t>>& pairs,
                               int64_t& setAside) const
{
  m_state->Find(
      piece, [&pairs](uint32_t i, uint32_t j) { pairs.emplace_back(std::min(i, j), std::max(i, j)); }, setAside);
}

namespace {

// A piece's close pairs written in place.
void FindPairsOfPiece(const cDrcPairSearch::tState& search, size_t piece, cDrcClosePairs& pairs, int64_t& setAside)
{
  search.Find(
      piece, [&pairs](uint32_t i, uint32_t j) { pairs.Add(std::min(i, j), std::max(i, j)); }, setAside);
}

} // namespace

void FindDrcClosePairs(const std::vector<cBox>& boxes, const std::vector<cDrcPairFilter>* filters,
                       const std::vector<uint32_t>* names, int64_t reach,
                       std::vector<std::pair<uint32_t, uint32_t>>& pairs, int64_t& setAside)
{
  const cDrcPairSearch search(boxes, filters, names, reach, 1);
  for (size_t piece = 0; piece < search.GetPieceCount(); ++piece)
    search.FindPiece(piece, pairs, setAside);
}

// A group's comparison: what its shapes answered on the run's thread, its close pairs
// by first shape and, for each stretch of first shapes, the findings in the order the
// pairs gave them until the list takes them.
struct cDrcRun::tGroupWork {
  // First shapes from begin to end with their findings and the number of pairs compared.
  // A finding already holds what the list files it under: the objects of the pair's
  // shapes and the layer of the one not on the group's layer, set where the pair was
  // compared, as the list's thread would wait on each record for memory.
  // Of the findings the list is sure to be offered (those wholly inside the area), the
  // number and bytes, and those of them the stretch counted as left out.
  struct tStretch {
    size_t begin = 0, end = 0;
    std::vector<cDrcPolygon*> found;
    int64_t pairs = 0;
    int64_t offered = 0, offeredBytes = 0, leftOut = 0;
    bool done = false;
  };

  tGroupWork(int layer, uint8_t mode, const std::vector<cDrcShape*>& shapes)
      : layer(layer), mode(mode), shapes(shapes)
  {
  }
  tGroupWork(const tGroupWork&) = delete;
  tGroupWork& operator=(const tGroupWork&) = delete;
  // Findings the list never took, the run having stopped, go with the group.
  ~tGroupWork()
  {
    for (tStretch& stretch : stretches)
      for (cDrcPolygon* finding : stretch.found)
        delete finding;
  }

  int layer;
  uint8_t mode;
  const std::vector<cDrcShape*>& shapes;
  // The place of the group in the order the list takes the groups' findings.
  int rank = 0;
  // While the threads compare: the stretches done from the first on, and the findings
  // offered by those and by all stretches done.
  size_t donePrefix = 0;
  int64_t prefixOffered = 0, prefixBytes = 0, doneOffered = 0, doneBytes = 0;
  // Empty when no shape comes twice; else the same number for the same shape.
  std::vector<uint32_t> names;
  std::vector<cDrcShapeFacts> facts;
  // The table of the pairs' rules as yet unasked; each stretch asks a copy of its own.
  std::unique_ptr<cDrcPairRules> pairRules;
  // The rules the findings keep.
  std::shared_ptr<const cDesignRules> findingRules;
  // Each first shape's partners from firsts[i] to firsts[i + 1], in order.
  std::vector<uint32_t> firsts, partners;
  int64_t setAside = 0;
  int64_t searchNs = 0;
  std::vector<tStretch> stretches;
  // While the search runs: what it reads, and for each of its pieces the pairs found and
  // set aside and the nanoseconds taken.
  std::vector<cBox> boxes;
  std::vector<cDrcPairFilter> filters;
  std::unique_ptr<cDrcPairSearch> search;
  struct tPiece {
    cDrcClosePairs pairs;
    int64_t setAside = 0;
    int64_t ns = 0;
  };
  std::vector<tPiece> pieces;
};

namespace {

// About the pairs one thread compares at a time: fewer and the threads spend more on
// taking the next stretch, more and they wait longer on each other's last ones.
constexpr size_t kPairsForStretch = 8192;

} // namespace

bool cDrcRun::CheckLayerGroup(int layer, uint8_t mode, const std::vector<cDrcShape*>& shapes)
{
  const auto compared = m_comparedGroups.find(layer);
  if (compared != m_comparedGroups.end() && &compared->second->shapes == &shapes) {
    AddGroupFindings(*compared->second);
    m_comparedGroups.erase(compared);
    return CheckUserBreak();
  }
  ClassClearances().Start();
  LastGrownOutline().Start();
  CheckGroupPairs(layer, mode, shapes);
  LastGrownOutline().Stop();
  ClassClearances().Stop();
  return CheckUserBreak();
}
void cDrcRun::CheckGroupPairs(int layer, uint8_t mode, const std::vector<cDrcShape*>& shapes)
{
  const size_t count = shapes.size();
  const int64_t reach = m_rules->GetMaxClearance();
  if (!m_useIndex) {
    cDrcProgress progress(&m_progress, int(count));
    for (size_t i = 0; i < count; ++i) {
      for (size_t j = i; j < count; ++j) {
        const cDrcShape* a = shapes[i];
        const cDrcShape* b = shapes[j];
        if (a == b || !BoxesMeet(a->GetBox(), b->GetBox(), reach))
          continue;
        ComparePair(layer, mode, *a, *b, GetDrcPairRule(a->GetFacts(), b->GetFacts(), *m_rules, mode));
      }
      progress.SetStep(int(i + 1));
    }
    return;
  }
  std::unique_ptr<tGroupWork> group = PrepareGroup(layer, mode, shapes);
  SearchGroup(*group, reach);
  // Before each stretch: what the list holds and what the stretches before offer it.
  tListedBefore before{m_list->GetErrorCount(false), m_list->GetWeight()};
  for (size_t k = 0; k < group->stretches.size(); ++k) {
    CompareStretch(*group, k, *m_rules, *m_list, before);
    before.count += group->stretches[k].offered;
    before.bytes += group->stretches[k].offeredBytes;
  }
  AddGroupFindings(*group);
}

std::unique_ptr<cDrcRun::tGroupWork> cDrcRun::PrepareGroup(int layer, uint8_t mode,
                                                            const std::vector<cDrcShape*>& shapes, bool facts)
{
  auto group = std::make_unique<tGroupWork>(layer, mode, shapes);
  const size_t count = shapes.size();
  // A group names each shape once, as each of its layers is another: the marks show that
  // in one pass. Were one named twice, the names say which, and it is not paired with
  // itself; a mark left by another run only costs that sort.
  ++m_groupSerial;
  bool repeated = false;
  for (size_t i = 0; i < count; ++i)
    repeated = shapes[i]->MarkGroup(m_groupSerial) || repeated;
  if (repeated) {
    std::vector<std::pair<const cDrcShape*, uint32_t>> named(count);
    for (size_t i = 0; i < count; ++i)
      named[i] = {shapes[i], uint32_t(i)};
    std::sort(named.begin(), named.end());
    if (std::adjacent_find(named.begin(), named.end(), [](const auto& x, const auto& y) {
          return x.first == y.first;
        }) != named.end()) {
      std::vector<uint32_t>& names = group->names;
      names.resize(count);
      for (size_t k = 0; k < count; ++k)
        names[named[k].second] = k > 0 && named[k].first == named[k - 1].first ? names[named[k - 1].second]
                                                                                 : uint32_t(k);
    }
  }
  if (facts)
    AskFacts(*group);
  return group;
}

void cDrcRun::AskFacts(tGroupWork& group)
{
  // The facts of the shapes that take part, side by side in the shapes' order: they ask
  // the objects for their owners, signals and classes.
  const std::vector<cDrcShape*>& shapes = group.shapes;
  group.facts.resize(shapes.size());
  for (size_t i = 0; i < shapes.size(); ++i) {
    // The shapes lie in the blocks about in the group's order, but not side by side.
    if (i + 8 < shapes.size())
      __builtin_prefetch(shapes[i + 8]);
    group.facts[i] = shapes[i]->GetFacts();
  }
  group.pairRules = std::make_unique<cDrcPairRules>(group.facts, *m_rules, group.mode);
  group.findingRules = m_sharedRules;
}

void cDrcRun::SearchGroup(tGroupWork& group, int64_t reach)
{
  BeginSearch(group, reach, 1);
  for (size_t piece = 0; piece < group.pieces.size(); ++piece)
    SearchPiece(group, piece);
  EndSearch(group);
}

namespace {

int64_t NanosecondsSince(std::chrono::steady_clock::time_point start)
{
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

void cDrcRun::BeginSearch(tGroupWork& group, int64_t reach, size_t pieces)
{
  const auto searchStart = std::chrono::steady_clock::now();
  const std::vector<cDrcShape*>& shapes = group.shapes;
  const size_t count = shapes.size();
  group.boxes.resize(count);
  if (gFilterSegmentPairs)
    group.filters.resize(count);
  // Made in the order of the shapes, which lie in memory about as they were built, each
  // shape's box and filter at one visit.
  for (size_t i = 0; i < count; ++i) {
    if (i + 8 < count)
      __builtin_prefetch(shapes[i + 8]);
    const cDrcShape& shape = *shapes[i];
    group.boxes[i] = shape.GetBox();
    if (gFilterSegmentPairs)
      group.filters[i] =
          GetDrcPairFilter(shape.GetContours(), shape.GetObject()->GetPolygon() != nullptr, shape.GetLayer());
  }
  group.search = std::make_unique<cDrcPairSearch>(group.boxes, gFilterSegmentPairs ? &group.filters : nullptr,
                                                  group.names.empty() ? nullptr : &group.names, reach, pieces);
  group.pieces.clear();
  group.pieces.resize(group.search->GetPieceCount());
  group.searchNs += NanosecondsSince(searchStart);
}

void cDrcRun::SearchPiece(tGroupWork& group, size_t piece)
{
  const auto searchStart = std::chrono::steady_clock::now();
  // The pieces lie side by side and the threads search neighbours at once: the pairs are
  // counted here until the piece is done, or each pair would write where the
  // neighbour's thread writes too.
  cDrcClosePairs pairs;
  int64_t setAside = 0;
  FindPairsOfPiece(group.search->GetState(), piece, pairs, setAside);
  tGroupWork::tPiece& found = group.pieces[piece];
  found.pairs = std::move(pairs);
  found.setAside = setAside;
  found.ns = NanosecondsSince(searchStart);
}

void cDrcRun::EndSearch(tGroupWork& group)
{
  const auto searchStart = std::chrono::steady_clock::now();
  group.search.reset();
  group.boxes = {};
  group.filters = {};
  const size_t count = group.shapes.size();
  // The close pairs, each with its smaller index first, found in any order: they are
  // put in the order of the plain loop.
  const auto eachPair = [&group](const auto& function) {
    for (const tGroupWork::tPiece& piece : group.pieces)
      for (const tDrcClosePair& pair : piece.pairs)
        function(pair);
  };
  size_t total = 0;
  for (const tGroupWork::tPiece& piece : group.pieces) {
    total += piece.pairs.size();
    group.setAside += piece.setAside;
    group.searchNs += piece.ns;
  }
  std::vector<uint32_t>& firsts = group.firsts;
  firsts.assign(count + 1, 0);
  eachPair([&firsts](const tDrcClosePair& pair) { ++firsts[pair.first + 1]; });
  // Each shape's partners together, by their first shape, then in order within: the
  // pairs go by their second shape first, then, in that order, each to its first one's
  // stretch, which thus holds its partners in order.
  for (size_t i = 0; i < count; ++i)
    firsts[i + 1] += firsts[i];
  std::vector<uint32_t>& partners = group.partners;
  partners.resize(total);
  {
    std::vector<uint32_t> seconds(count + 1, 0);
    eachPair([&seconds](const tDrcClosePair& pair) { ++seconds[pair.second + 1]; });
    for (size_t i = 0; i < count; ++i)
      seconds[i + 1] += seconds[i];
    std::vector<uint32_t> bySecond(total);
    {
      std::vector<uint32_t> next(seconds.begin(), seconds.end() - 1);
      eachPair([&](const tDrcClosePair& pair) { bySecond[next[pair.second]++] = pair.first; });
    }
    std::vector<tGroupWork::tPiece>().swap(group.pieces);
    std::vector<uint32_t> next(firsts.begin(), firsts.end() - 1);
    for (size_t second = 0; second < count; ++second)
      for (uint32_t k = seconds[second]; k < seconds[second + 1]; ++k)
        partners[next[bySecond[k]]++] = uint32_t(second);
  }
  // Stretches of first shapes with about the same number of pairs each.
  group.stretches.clear();
  for (size_t begin = 0; begin < count;) {
    size_t end = begin + 1;
    while (end < count && firsts[end] - firsts[begin] < kPairsForStretch)
      ++end;
    tGroupWork::tStretch stretch;
    stretch.begin = begin;
    stretch.end = end;
    group.stretches.push_back(std::move(stretch));
    begin = end;
  }
  group.searchNs += NanosecondsSince(searchStart);
}

void cDrcRun::CompareStretch(tGroupWork& group, size_t index, const cDesignRules& rules,
                             const cDrcErrorHandler& list, tListedBefore before)
{
  tGroupWork::tStretch& stretch = group.stretches[index];
  const std::vector<cDrcShape*>& shapes = group.shapes;
  const std::vector<uint32_t>& partners = group.partners;
  const std::vector<cDrcShapeFacts>& facts = group.facts;
  // The table fills as its pairs of kinds are asked: each stretch fills its own.
  cDrcPairRules pairRules(*group.pairRules);
  // The findings keep the run's rules through a count of the stretch's own: counting
  // them all on one, the threads would wait on each other for every finding. The
  // records come from the thread's own reserve for the same reason.
  const std::shared_ptr<const cDesignRules> findingRules(group.findingRules.get(),
                                                         [keep = group.findingRules](const cDesignRules*) {});
  const DrcRecords::cThreadReserve reserve;
  // The memos of a group's pairs on this thread start afresh with each stretch.
  ClassClearances().Start();
  LastGrownOutline().Start();
  cDrcFindingList findings;
  // The stretches lie side by side and the threads compare neighbours at once: what a
  // stretch gathers stays with this thread until it is done, or each pair would write
  // where the neighbour's thread writes too.
  struct tGathered {
    tGroupWork::tStretch& stretch;
    std::vector<cDrcPolygon*> found;
    int64_t pairs = 0;
    int64_t offered = 0, offeredBytes = 0, leftOut = 0;
    ~tGathered()
    {
      stretch.found = std::move(found);
      stretch.pairs = pairs;
      stretch.offered = offered;
      stretch.offeredBytes = offeredBytes;
      stretch.leftOut = leftOut;
    }
  } gathered{stretch, {}};
  const int64_t limit = list.GetLimit();
  const int64_t budget = list.GetMemoryBudget();
  for (size_t i = stretch.begin; i < stretch.end; ++i) {
    const auto begin = partners.begin() + group.firsts[i], end = partners.begin() + group.firsts[i + 1];
    const cDrcShape& a = *shapes[i];
    for (auto partner = begin; partner != end; ++partner) {
      // The partners lie anywhere in memory: their records are asked for a few pairs
      // ahead, the shape first and what it points to once the shape has come.
      if (end - partner > 8) {
        __builtin_prefetch(shapes[partner[8]]);
        __builtin_prefetch(&facts[partner[8]]);
      }
      if (end - partner > 4) {
        const cDrcShape* ahead = shapes[partner[4]];
        __builtin_prefetch(ahead->GetContours().data());
      }
      const cDrcShape& b = *shapes[*partner];
      ++gathered.pairs;
      CheckShapePair(a, b, pairRules.Get(i, *partner), group.mode, findings, &findingRules);
      a.CheckUnconnectedWireEnds(b, rules, findings);
      if (findings.empty())
        continue;
      const int secondLayer = a.GetLayer() == group.layer ? b.GetLayer() : a.GetLayer();
      oAny* const first = a.GetObject()->GetObject();
      oAny* const second = b.GetObject()->GetObject();
      for (std::unique_ptr<cDrcPolygon>& finding : findings) {
        cDrcErrorHandler::PrepareError(finding.get(), group.layer, first, second, secondLayer);
        // The list would drop a finding outside the area, and one that comes when it is
        // full: a board of overlapping copies makes them with the square of their number.
        // The findings before this one that the list is sure to be offered fill it then,
        // whatever the threads' order, so the list ends the same.
        switch (list.GetPlacement(*finding)) {
        case cDrcErrorHandler::ePlacement::outside:
          finding.reset();
          continue;
        case cDrcErrorHandler::ePlacement::inside: {
          const bool full = before.count + gathered.offered >= limit ||
                            before.bytes + gathered.offeredBytes >= budget;
          ++gathered.offered;
          gathered.offeredBytes += finding->GetWeight();
          if (full) {
            ++gathered.leftOut;
            finding.reset();
            continue;
          }
          break;
        }
        case cDrcErrorHandler::ePlacement::across:
          break;
        }
        gathered.found.push_back(finding.release());
      }
      findings.clear();
    }
  }
  LastGrownOutline().Stop();
  ClassClearances().Stop();
}

void cDrcRun::AddGroupFindings(tGroupWork& group)
{
  cDrcProgress progress(&m_progress, int(group.shapes.size()));
  m_statistics.pairsSetAside += group.setAside;
  m_statistics.pairSearchNs += group.searchNs;
  cDrcErrorHandler& list = *m_list;
  for (tGroupWork::tStretch& stretch : group.stretches) {
    m_statistics.closePairs += stretch.pairs;
    list.AddPreparedErrors(stretch.found);
    list.CountLeftOut(std::exchange(stretch.leftOut, 0));
    stretch.found.clear();
    progress.SetStep(int(stretch.end));
  }
}

void cDrcRun::CompareGroups(const std::vector<tGroupWork*>& groups, int threads,
                           const std::function<void()>& alongside)
{
  const int64_t reach = m_rules->GetMaxClearance();
  const cDesignRules& rules = *m_rules;
  // The searches first, the largest groups first so that none is left to run alone at
  // the end. A search is begun on one thread and its pieces then taken by any, before
  // another search is begun; the thread that ends its last piece puts its pairs in
  // order, and the group's stretches are then taken by the threads that find no search
  // work left.
  for (size_t k = 0; k < groups.size(); ++k)
    groups[k]->rank = int(k);
  std::vector<tGroupWork*> bySize(groups);
  std::stable_sort(bySize.begin(), bySize.end(),
                   [](const tGroupWork* x, const tGroupWork* y) { return x->shapes.size() > y->shapes.size(); });
  const size_t searches = bySize.size();
  // On one thread the search is not cut.
  const size_t pieces = threads > 1 ? size_t(4 * threads) : 1;
  std::mutex busy;
  std::condition_variable changed;
  size_t nextSearch = 0;
  // The pieces by their group's place in bySize, and the stretches.
  std::vector<std::pair<size_t, size_t>> searchPieces;
  // The stretches ready to compare are taken in the order the list takes their findings,
  // so that the findings kept for it stay few more than it holds: a stretch is sure of
  // the findings of the stretches done before it (see CompareStretch).
  std::vector<std::pair<tGroupWork*, size_t>> ready;
  const auto later = [](const std::pair<tGroupWork*, size_t>& x, const std::pair<tGroupWork*, size_t>& y) {
    return x.first->rank != y.first->rank ? x.first->rank > y.first->rank : x.second > y.second;
  };
  size_t nextPiece = 0, searched = 0;
  // The pieces of each group not yet done, by the group's place.
  std::vector<size_t> piecesLeft(searches, 0);
  bool factsKnown = false;
  std::exception_ptr failure;
  const auto fail = [&]() {
    const std::lock_guard<std::mutex> lock(busy);
    if (!failure)
      failure = std::current_exception();
  };
  // Ends the search of the group at that place, with the lock not held.
  const auto endSearch = [&](size_t k) {
    tGroupWork& group = *bySize[k];
    bool done = false;
    {
      const std::lock_guard<std::mutex> lock(busy);
      done = !failure;
    }
    if (done) {
      try {
        EndSearch(group);
      } catch (...) {
        fail();
        done = false;
      }
    }
    {
      const std::lock_guard<std::mutex> lock(busy);
      if (done)
        for (size_t s = 0; s < group.stretches.size(); ++s) {
          ready.emplace_back(&group, s);
          std::push_heap(ready.begin(), ready.end(), later);
        }
      ++searched;
    }
    changed.notify_all();
  };
  const auto work = [&]() {
    // For all of the thread's stretches, so that their blocks go back once.
    const DrcRecords::cThreadReserve reserve;
    std::unique_lock<std::mutex> lock(busy);
    for (;;) {
      changed.wait(lock, [&]() {
        return nextPiece < searchPieces.size() || nextSearch < searches ||
               (factsKnown && (!ready.empty() || searched == searches));
      });
      if (nextPiece < searchPieces.size()) {
        const auto [k, piece] = searchPieces[nextPiece++];
        const bool search = !failure;
        lock.unlock();
        if (search) {
          try {
            SearchPiece(*bySize[k], piece);
          } catch (...) {
            fail();
          }
        }
        lock.lock();
        if (--piecesLeft[k] == 0) {
          lock.unlock();
          endSearch(k);
          lock.lock();
        }
        continue;
      }
      if (nextSearch < searches) {
        const size_t k = nextSearch++;
        lock.unlock();
        tGroupWork& group = *bySize[k];
        bool begun = false;
        try {
          BeginSearch(group, reach, pieces);
          begun = true;
        } catch (...) {
          fail();
        }
        const size_t count = begun ? group.pieces.size() : 0;
        if (count == 0) {
          endSearch(k);
          lock.lock();
          continue;
        }
        lock.lock();
        piecesLeft[k] = count;
        for (size_t p = 0; p < count; ++p)
          searchPieces.emplace_back(k, p);
        lock.unlock();
        changed.notify_all();
        lock.lock();
        continue;
      }
      if (ready.empty())
        return;
      std::pop_heap(ready.begin(), ready.end(), later);
      const std::pair<tGroupWork*, size_t> stretch = ready.back();
      ready.pop_back();
      tGroupWork& group = *stretch.first;
      // What the list is sure to be offered before the stretch: the stretches done of
      // the groups it takes first, and those done from the first on of this group.
      tListedBefore before{group.prefixOffered, group.prefixBytes};
      for (const tGroupWork* other : groups)
        if (other->rank < group.rank) {
          before.count += other->doneOffered;
          before.bytes += other->doneBytes;
        }
      // Without every fact the stretches are only taken off.
      const bool compare = !failure;
      lock.unlock();
      if (compare) {
        try {
          CompareStretch(group, stretch.second, rules, *m_list, before);
        } catch (...) {
          fail();
        }
      }
      lock.lock();
      tGroupWork::tStretch& done = group.stretches[stretch.second];
      done.done = true;
      group.doneOffered += done.offered;
      group.doneBytes += done.offeredBytes;
      for (; group.donePrefix < group.stretches.size() && group.stretches[group.donePrefix].done; ++group.donePrefix) {
        group.prefixOffered += group.stretches[group.donePrefix].offered;
        group.prefixBytes += group.stretches[group.donePrefix].offeredBytes;
      }
    }
  };
  std::vector<std::thread> helpers;
  for (int i = 1; i < threads; ++i) {
    try {
      helpers.emplace_back(work);
    } catch (const std::system_error&) {
      break;
    }
  }
  try {
    for (tGroupWork* group : groups)
      AskFacts(*group);
  } catch (...) {
    fail();
  }
  {
    const std::lock_guard<std::mutex> lock(busy);
    factsKnown = true;
  }
  changed.notify_all();
  {
    // The findings of single objects, made beside the threads' findings.
    const DrcRecords::cThreadReserve reserve;
    try {
      alongside();
    } catch (...) {
      fail();
    }
    work();
  }
  for (std::thread& helper : helpers)
    helper.join();
  if (failure)
    std::rethrow_exception(failure);
}

bool cDrcRun::Run()
{
  cDrcErrorHandler::Instance().KeepReportRoom();
  try {
    return RunStages();
  } catch (const std::bad_alloc&) {
    cDrcErrorHandler::Instance().GiveBackReportRoom();
    // What the run holds goes at once, so that the message can be shown.
    DropRunState();
    cDrcErrorHandler& list = cDrcErrorHandler::Instance();
    if (m_board)
      list.MatchApproved(m_board->GetApprovedErrors(), false);
    if (cDrawWindow* window = m_drawing ? m_drawing->GetWindow() : nullptr)
      window->SetErrorOverlay(&list);
    SetProgressText(QString());
    ClearUserBreak();
    const QString text = TR("Out of memory! The DRC stopped after %1 errors.").arg(list.GetErrorCount(false));
    ShowStatusMessageResetProgress(text);
    ShowError(text);
    return false;
  }
}

bool cDrcRun::RunStages()
{
  cDrcErrorHandler& list = cDrcErrorHandler::Instance();
  list.ClearErrors(true);
  list.SetLimit(m_rules->maxErrors);
  m_board = m_drawing ? m_drawing->GetBoard() : nullptr;
  if (!m_board)
    return false;
  ClearUserBreak();
  cBusyCursor busy;
  SetProgressText(TR("DRC"));
  // Nothing changes the board during the run.
  const oSignal::cContactRefsMemo contactRefs;

  auto stageStart = std::chrono::steady_clock::now();
  const auto stageEnd = [&stageStart](int64_t& nanoseconds) {
    const auto now = std::chrono::steady_clock::now();
    nanoseconds += std::chrono::duration_cast<std::chrono::nanoseconds>(now - stageStart).count();
    stageStart = now;
  };
  const tRegionCounts countsBefore = SumOfRegionCounts();
  // A shape no group reads would only be built to be freed again; the stop-mask shapes
  // decide pairs only while the stop mask is checked, when its groups read them anyway.
  // A check of an area weighs each object by the box of all its shapes.
  m_shapeBuildLayers = gReadLayersOnly && !m_areaRun ? GetGroupReadLayers() : ~uint64_t(0);
  // The groups of the layers, filled as the objects are collected.
  const cLayerSet& setupLayers = m_drawing->GetSettings().copperLayers;
  int copperLayers = 0;
  m_groupLayers.clear();
  {
    std::vector<int> partners;
    for (int layer = 1; layer <= 46; ++layer) {
      if (!GetGroupPartners(layer, setupLayers, *m_rules, partners))
        continue;
      if (IsCopperLayer(layer))
        ++copperLayers;
      uint64_t mask = 0;
      for (const int partner : partners)
        if (partner >= 0 && partner < 64)
          mask |= uint64_t(1) << partner;
      m_groupLayers.push_back(tGroupLayers{layer, partners, mask, {}});
    }
  }
  cDrcDecomposer collector(*this);
  {
    // Nothing changes while the objects are collected: each kind of pad and SMD has its
    // box worked out once.
    const oContact::cBoxMemoScope contactBoxes;
    m_board->Accept(collector, IdentityTransformation);
  }
  stageEnd(m_statistics.collectNs);

  std::map<int, std::vector<cDrcShape*>> groups;
  for (tGroupLayers& group : m_groupLayers)
    groups[group.layer] = std::move(group.shapes);
  m_groupLayers.clear();

  bool completed = false;
  {
    cDrcProgress outer(&m_progress, 25);
    ShowStatusMessage(TR("Processing..."));
    stageEnd(m_statistics.groupingNs);
    // Every group that will be checked is compared at once on the threads, beside the
    // drill distances and the checks of single objects on this thread: the largest group
    // alone holds most of the pairs. Each gives its findings in its turn below.
    if (m_useIndex) {
      const int threads = m_threads > 0 ? m_threads : ProcessorsForThisProgram();
      std::vector<tGroupWork*> compared;
      const auto prepare = [&](int layer) {
        const auto group = groups.find(layer);
        if (group == groups.end() || m_comparedGroups.count(layer))
          return;
        std::unique_ptr<tGroupWork>& work = m_comparedGroups[layer];
        work = PrepareGroup(layer, uint8_t(GetDrcLayerRelation(layer).flags & 0xFF), group->second, false);
        compared.push_back(work.get());
      };
      for (const int layer : {39, 40, 29, 30})
        prepare(layer);
      for (int layer = 1; layer <= 46; ++layer)
        if (IsCopperLayer(layer) && setupLayers.Contains(layer))
          prepare(layer);
      stageEnd(m_statistics.groupWorkNs);
      CompareGroups(compared, threads, [&]() {
        // The groups' facts were asked just before.
        m_statistics.factsNs += NanosecondsSince(stageStart);
        stageEnd(m_statistics.groupWorkNs);
        CheckDrillDistances();
        stageEnd(m_statistics.drillNs);
        CheckObjects();
        stageEnd(m_statistics.objectsNs);
      });
      m_statistics.groupThreads = threads;
      stageEnd(m_statistics.groupWorkNs);
    } else {
      CheckDrillDistances();
      stageEnd(m_statistics.drillNs);
      CheckObjects();
      stageEnd(m_statistics.objectsNs);
    }
    outer.SetStep(1);
    const auto checkGroup = [this, &groups](int layer) {
      return CheckLayerGroup(layer, uint8_t(GetDrcLayerRelation(layer).flags & 0xFF), groups[layer]);
    };
    if (checkGroup(39)) {
      outer.SetStep(2);
      if (checkGroup(40))
        outer.SetStep(2);
    }
    outer.SetStep(3);
    if (checkGroup(29)) {
      outer.SetStep(4);
      if (checkGroup(30))
        outer.SetStep(4);
    }
    outer.SetStep(5);
    stageEnd(m_statistics.maskGroupsNs);
    bool stopped = false;
    {
      cDrcProgress inner(&m_progress, copperLayers);
      int step = 0;
      for (int layer = 1; layer <= 46 && !stopped; ++layer) {
        if (!CheckUserBreak()) {
          stopped = true;
          break;
        }
        if (!IsCopperLayer(layer) || !setupLayers.Contains(layer))
          continue;
        if (const oLayer* layerObject = m_drawing->FindLayerByNumber(layer))
          ShowStatusMessage(TR("Processing %1...").arg(layerObject->GetName()));
        if (!checkGroup(layer)) {
          stopped = true;
          break;
        }
        inner.SetStep(++step);
      }
    }
    completed = !stopped && CheckUserBreak();
    stageEnd(m_statistics.copperGroupsNs);
  }
  // With the counts of the threads that compared pairs.
  const tRegionCounts countsAfter = SumOfRegionCounts();
  m_statistics.trimmedPoints += countsAfter.trimmedPoints - countsBefore.trimmedPoints;
  m_statistics.secondCuts += countsAfter.secondCuts - countsBefore.secondCuts;
  m_statistics.booleanTests += countsAfter.booleanTests - countsBefore.booleanTests;
  m_statistics.booleanNs += countsAfter.booleanNs - countsBefore.booleanNs;
  m_statistics.deferredRegions += countsAfter.deferredRegions - countsBefore.deferredRegions;

  const size_t approvedBefore = m_board->GetApprovedErrors().size();
  // The list holds this run's findings alone, each filed active: with no signature
  // approved, matching would change none of them and prune nothing. A finding left out
  // of a full list may be one that was approved: its signature stays.
  const int64_t leftOut = list.GetLeftOutCount();
  const int approvedFindings =
      m_board->GetApprovedErrors().empty()
          ? 0
          : list.MatchApproved(m_board->GetApprovedErrors(), completed && !m_areaRun && leftOut == 0);
  // The signatures that matched nothing left the board: the file must take that too.
  if (m_board->GetApprovedErrors().size() != approvedBefore)
    if (cDrawWindow* window = m_drawing->GetWindow())
      window->GetUndoHandler().SetUnsavedPosition();
  if (completed) {
    const int total = list.GetErrorCount(false);
    const int unapproved = total - approvedFindings;
    const QString count = total ? QString::number(total) : TR("No");
    const QString approved = total && unapproved == 0 ? TR(" approved") : QString();
    const QString area = m_areaRun ? TR(" in selected area") : QString();
    if (leftOut > 0)
      ShowStatusMessageResetProgress(TR("%1 errors%2, %3 more left out.").arg(count, area).arg(leftOut));
    else
      ShowStatusMessageResetProgress(TR("%1%2 errors%3.").arg(count, approved, area));
  } else {
    ShowStatusMessageResetProgress(TR("Canceled!"));
  }
  if (leftOut > 0)
    ShowMessage(mkWarning | mbOk, list.GetLeftOutText(leftOut));
  if (cDrawWindow* window = m_drawing->GetWindow())
    window->SetErrorOverlay(&list);
  // The findings of groups a stop left unchecked go with them.
  DropRunState();
  SetProgressText(QString());
  ClearUserBreak();
  stageEnd(m_statistics.endNs);
  return completed;
}
