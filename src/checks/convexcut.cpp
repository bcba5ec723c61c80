#include "checks/convexcut.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <vector>

namespace {

using ClipperLib::cInt;
using ClipperLib::IntPoint;
using ClipperLib::Path;

// Coordinates within this keep every product of two differences within 62 bits.
constexpr cInt kLimit = cInt(1) << 29;
// How far across an edge a point, or another edge at a height the sweep stops at, must
// lie for the engine's rounding of its crossings to keep the order of the exact ones.
constexpr int64_t kClear = 2;

// Rounded as the engine rounds: half away from zero, by truncation.
inline cInt RoundLikeEngine(double value)
{
  return value < 0 ? static_cast<cInt>(value - 0.5) : static_cast<cInt>(value + 0.5);
}

inline int64_t Cross(const IntPoint& a, const IntPoint& b, const IntPoint& c)
{
  return (b.X - a.X) * (c.Y - a.Y) - (b.Y - a.Y) * (c.X - a.X);
}

// A convex outline as its two chains, each rising from a lowest point to a highest. An
// outline with a level edge at its foot or top has two lowest or highest points: the
// left chain starts or ends on the left one, the right chain on the right one.
struct tChains {
  std::vector<IntPoint> left, right;
  cInt minY = 0, maxY = 0;
  bool levelFoot = false, levelTop = false;
};

// The points from index from up to index to, round the end of the path if need be.
void CopyRun(const Path& path, size_t from, size_t to, std::vector<IntPoint>& run)
{
  if (from <= to) {
    run.assign(path.begin() + std::ptrdiff_t(from), path.begin() + std::ptrdiff_t(to) + 1);
    return;
  }
  run.assign(path.begin() + std::ptrdiff_t(from), path.end());
  run.insert(run.end(), path.begin(), path.begin() + std::ptrdiff_t(to) + 1);
}

// True when the outline turns one way at every point, goes up and down once and has
// no point beyond the limit; turn is then the sign of its turns, low and high the first
// of its lowest and of its highest points.
bool TurnsOneWayAndRisesOnce(const Path& path, int& turn, size_t& low, size_t& high)
{
  const size_t n = path.size();
  int yChanges = 0, yWay = 0, firstWay = 0;
  turn = 0;
  low = high = 0;
  for (size_t i = 0; i < n; ++i) {
    const IntPoint& a = path[i];
    const IntPoint& b = path[i + 1 < n ? i + 1 : 0];
    const IntPoint& c = path[i + 2 < n ? i + 2 : i + 2 - n];
    if (a.X > kLimit || a.X < -kLimit || a.Y > kLimit || a.Y < -kLimit)
      return false;
    if (a.Y < path[low].Y)
      low = i;
    if (a.Y > path[high].Y)
      high = i;
    const int64_t cross = Cross(a, b, c);
    const int side = cross > 0 ? 1 : cross < 0 ? -1 : 0;
    if (side == 0 || (turn != 0 && side != turn))
      return false;
    turn = side;
    const int way = b.Y > a.Y ? 1 : b.Y < a.Y ? -1 : 0;
    if (way == 0)
      continue;
    if (firstWay == 0)
      firstWay = way;
    yChanges += yWay != 0 && way != yWay;
    yWay = way;
  }
  yChanges += firstWay != yWay;
  return yChanges == 2;
}

// False unless the outline is convex in that way.
bool SplitIntoChains(const Path& path, tChains& chains)
{
  const size_t n = path.size();
  if (n < 3)
    return false;
  int turn = 0;
  size_t low = 0, high = 0;
  if (!TurnsOneWayAndRisesOnce(path, turn, low, high))
    return false;
  const auto up = [n](size_t k) { return k + 1 == n ? 0 : k + 1; };
  const auto down = [n](size_t k) { return k == 0 ? n - 1 : k - 1; };
  // Counter-clockwise, rising indices climb the right chain and run from the right
  // lowest point to the left one along a level foot.
  const auto climbRight = [&](size_t k) { return turn > 0 ? up(k) : down(k); };
  const auto climbLeft = [&](size_t k) { return turn > 0 ? down(k) : up(k); };
  chains.minY = path[low].Y;
  chains.maxY = path[high].Y;
  if (chains.minY == chains.maxY)
    return false;
  // The lowest points: a level foot has its right end before the climb of the right
  // chain and its left end before that of the left chain.
  size_t footRight = low, footLeft = low, topRight = high, topLeft = high;
  while (path[climbRight(footRight)].Y == chains.minY)
    footRight = climbRight(footRight);
  while (path[climbLeft(footLeft)].Y == chains.minY)
    footLeft = climbLeft(footLeft);
  while (path[climbLeft(topRight)].Y == chains.maxY)
    topRight = climbLeft(topRight);
  while (path[climbRight(topLeft)].Y == chains.maxY)
    topLeft = climbRight(topLeft);
  chains.levelFoot = footLeft != footRight;
  chains.levelTop = topLeft != topRight;
  // Counter-clockwise, the right chain runs up the indices and the left one down them.
  if (turn > 0) {
    CopyRun(path, footRight, topRight, chains.right);
    CopyRun(path, topLeft, footLeft, chains.left);
    std::reverse(chains.left.begin(), chains.left.end());
  } else {
    CopyRun(path, footLeft, topLeft, chains.left);
    CopyRun(path, topRight, footRight, chains.right);
    std::reverse(chains.right.begin(), chains.right.end());
  }
  return true;
}

// An edge as the engine keeps it: its lower end in the engine's terms (the greater
// height) and its inverse slope.
struct tEngineEdge {
  IntPoint bot, top;
  double dx;
};

tEngineEdge EngineEdge(const IntPoint& a, const IntPoint& b)
{
  tEngineEdge edge;
  if (a.Y > b.Y) {
    edge.bot = a;
    edge.top = b;
  } else {
    edge.bot = b;
    edge.top = a;
  }
  edge.dx = double(edge.top.X - edge.bot.X) / double(edge.top.Y - edge.bot.Y);
  return edge;
}

// The crossing of two edges as the engine computes it, e1 being the one that lies left
// at the greater height; neither is horizontal.
IntPoint EngineCrossing(const tEngineEdge& e1, const tEngineEdge& e2)
{
  IntPoint ip;
  if (e1.dx == 0) {
    ip.X = e1.bot.X;
    const double b2 = double(e2.bot.Y) - (double(e2.bot.X) / e2.dx);
    ip.Y = RoundLikeEngine(double(ip.X) / e2.dx + b2);
  } else if (e2.dx == 0) {
    ip.X = e2.bot.X;
    const double b1 = double(e1.bot.Y) - (double(e1.bot.X) / e1.dx);
    ip.Y = RoundLikeEngine(double(ip.X) / e1.dx + b1);
  } else {
    const double b1 = double(e1.bot.X) - double(e1.bot.Y) * e1.dx;
    const double b2 = double(e2.bot.X) - double(e2.bot.Y) * e2.dx;
    const double q = (b2 - b1) / (e1.dx - e2.dx);
    ip.Y = RoundLikeEngine(q);
    if (std::fabs(e1.dx) < std::fabs(e2.dx))
      ip.X = RoundLikeEngine(e1.dx * q + b1);
    else
      ip.X = RoundLikeEngine(e2.dx * q + b2);
  }
  return ip;
}

// The x of the edge p-q (p.Y < q.Y) at height y.
inline double XAt(const IntPoint& p, const IntPoint& q, cInt y)
{
  return double(p.X) + double((q.X - p.X) * (y - p.Y)) / double(q.Y - p.Y);
}

// The side of the edge p-q (p.Y <= v.Y <= q.Y, p.Y < q.Y) that v lies on: 1 right, -1
// left, 0 within the clearance across.
inline int ClearSide(const IntPoint& v, const IntPoint& p, const IntPoint& q)
{
  const int64_t rise = q.Y - p.Y;
  const int64_t across = (v.X - p.X) * rise - (q.X - p.X) * (v.Y - p.Y);
  return across >= kClear * rise ? 1 : across <= -kClear * rise ? -1 : 0;
}

// A point of the intersection with the place on it that it takes: on a chain, the one
// lowest or highest point, or an end of a level foot or top.
enum class tPlace { left, right, lowest, highest, footLeft, footRight, topLeft, topRight };
// The points of the intersection as they are found: those on a chain by side, in the
// order found, the others each in the one slot of its place.
struct tRegionPoints {
  std::vector<IntPoint> left, right;
  IntPoint placed[8];
  bool taken[8];
  size_t count;
  // A second point for one place leaves the region to the engine.
  bool twice;

  void Clear()
  {
    left.clear();
    right.clear();
    std::fill(std::begin(taken), std::end(taken), false);
    count = 0;
    twice = false;
  }
  void Add(const IntPoint& point, tPlace place)
  {
    ++count;
    if (place == tPlace::left) {
      left.push_back(point);
    } else if (place == tPlace::right) {
      right.push_back(point);
    } else {
      twice |= taken[int(place)];
      taken[int(place)] = true;
      placed[int(place)] = point;
    }
  }
};

// The chains of the outline split last, kept with its points: the findings of one shape
// follow each other, and each names that shape's outline first.
struct tSplitOutline {
  Path path;
  tChains chains;
  bool convex = false;

  bool Split(const Path& outline)
  {
    if (outline.size() == path.size() && std::equal(outline.begin(), outline.end(), path.begin()))
      return convex;
    path.assign(outline.begin(), outline.end());
    convex = SplitIntoChains(outline, chains);
    return convex;
  }
};

struct tScratch {
  tSplitOutline a, b;
  tRegionPoints points;
};

// Narrows below and above to the heights of the chain's points nearest under and over
// y; false when a point lies at y. Every point of an outline is on one of its chains,
// and each chain rises: a search in each stands for a walk round the whole outline.
inline bool NearestHeights(const std::vector<IntPoint>& chain, cInt y, cInt& below, cInt& above)
{
  const auto over = std::lower_bound(chain.begin(), chain.end(), y,
                                     [](const IntPoint& p, cInt height) { return p.Y < height; });
  if (over != chain.end()) {
    if (over->Y == y)
      return false;
    above = std::min(above, over->Y);
  }
  if (over != chain.begin())
    below = std::max(below, (over - 1)->Y);
  return true;
}

// The crossings of chain ca of the one outline with chain cb of the other over the
// heights from low to high; false when the engine might see them otherwise.
bool AddChainCrossings(const std::vector<IntPoint>& ca, const std::vector<IntPoint>& cb, bool leftA, bool leftB,
                       cInt low, cInt high, const tChains& chainsA, const tChains& chainsB,
                       tRegionPoints& points)
{
  // The edges across the current height and the next points of each chain.
  size_t ea = 0, eb = 0, va = 0, vb = 0;
  while (va < ca.size() && ca[va].Y < low)
    ++va;
  while (vb < cb.size() && cb[vb].Y < low)
    ++vb;
  int lastSign = 0;
  cInt lastY = 0;
  for (;;) {
    const bool haveA = va < ca.size() && ca[va].Y <= high;
    const bool haveB = vb < cb.size() && cb[vb].Y <= high;
    if (!haveA && !haveB)
      return true;
    // The side of chain a to chain b at the next point of either: x(a) - x(b).
    int sign = 0;
    cInt y = 0;
    if (haveA && (!haveB || ca[va].Y <= cb[vb].Y)) {
      y = ca[va].Y;
      while (cb[eb + 1].Y < y)
        ++eb;
      sign = ClearSide(ca[va], cb[eb], cb[eb + 1]);
      ++va;
      // The other chain's point at the same height tells the same.
      if (haveB && cb[vb].Y == y)
        ++vb;
    } else {
      y = cb[vb].Y;
      while (ca[ea + 1].Y < y)
        ++ea;
      sign = -ClearSide(cb[vb], ca[ea], ca[ea + 1]);
      ++vb;
    }
    if (sign == 0)
      return false;
    if (lastSign != 0 && sign != lastSign) {
      // A crossing strictly between the last height and this one, where each chain
      // keeps one edge.
      while (ca[ea + 1].Y <= lastY)
        ++ea;
      while (cb[eb + 1].Y <= lastY)
        ++eb;
      const IntPoint &p1 = ca[ea], &p2 = ca[ea + 1], &q1 = cb[eb], &q2 = cb[eb + 1];
      const tEngineEdge edgeA = EngineEdge(p1, p2), edgeB = EngineEdge(q1, q2);
      if (std::fabs(edgeA.dx) == std::fabs(edgeB.dx))
        return false;
      // The engine sweeps from the greater heights down: the edge left at this height
      // comes first.
      const IntPoint ip = sign < 0 ? EngineCrossing(edgeA, edgeB) : EngineCrossing(edgeB, edgeA);
      // The crossing rounded lies within a unit of the exact one, so that both lie
      // between the same two heights the sweep stops at.
      const int64_t c3 = Cross(q1, q2, p1), c4 = Cross(q1, q2, p2);
      const double exactY = double(p1.Y) + double(p2.Y - p1.Y) * (double(c3) / (double(c3) - double(c4)));
      if (!(std::fabs(double(ip.Y) - exactY) < 0.9))
        return false;
      // Those heights: no point of either outline at the crossing's, and the two edges
      // clear of each other at both.
      cInt below = std::numeric_limits<cInt>::min(), above = std::numeric_limits<cInt>::max();
      for (const tChains* chains : {&chainsA, &chainsB})
        if (!NearestHeights(chains->left, ip.Y, below, above) || !NearestHeights(chains->right, ip.Y, below, above))
          return false;
      if (below < std::max(p1.Y, q1.Y) || above > std::min(p2.Y, q2.Y))
        return false;
      constexpr double kClearAtStops = double(kClear) + 1e-3;
      if (std::fabs(XAt(p1, p2, below) - XAt(q1, q2, below)) < kClearAtStops ||
          std::fabs(XAt(p1, p2, above) - XAt(q1, q2, above)) < kClearAtStops)
        return false;
      tPlace place;
      if (leftA == leftB)
        place = leftA ? tPlace::left : tPlace::right;
      else if (leftA)
        // The left side of the one passing the right side of the other: the two begin
        // to overlap going up, or cease to.
        place = sign < 0 ? tPlace::lowest : tPlace::highest;
      else
        place = sign > 0 ? tPlace::lowest : tPlace::highest;
      points.Add(ip, place);
    }
    lastSign = sign;
    lastY = y;
  }
}

// The points of the one outline clear inside the other.
void AddInnerPoints(const tChains& chains, const tChains& other, tRegionPoints& points)
{
  for (int side = 0; side < 2; ++side) {
    const bool right = side == 1;
    const std::vector<IntPoint>& chain = right ? chains.right : chains.left;
    const size_t count = chain.size();
    size_t l = 0, r = 0;
    // A lone lowest or highest point is in both chains; it counts with the right one.
    const size_t first = right || chains.levelFoot ? 0 : 1;
    const size_t end = right || chains.levelTop ? count : count - 1;
    for (size_t k = first; k < end; ++k) {
      const IntPoint& v = chain[k];
      if (v.Y <= other.minY || v.Y >= other.maxY)
        continue;
      while (other.left[l + 1].Y < v.Y)
        ++l;
      while (other.right[r + 1].Y < v.Y)
        ++r;
      if (ClearSide(v, other.left[l], other.left[l + 1]) <= 0 || ClearSide(v, other.right[r], other.right[r + 1]) >= 0)
        continue;
      tPlace place = right ? tPlace::right : tPlace::left;
      if (k == 0)
        place = !chains.levelFoot ? tPlace::lowest : right ? tPlace::footRight : tPlace::footLeft;
      else if (k + 1 == count)
        place = !chains.levelTop ? tPlace::highest : right ? tPlace::topRight : tPlace::topLeft;
      points.Add(v, place);
    }
  }
}

// The x the engine's sweep gives an edge of a chain at a height strictly within it.
cInt EngineXAt(const std::vector<IntPoint>& chain, cInt y)
{
  size_t e = 0;
  while (chain[e + 1].Y < y)
    ++e;
  const tEngineEdge edge = EngineEdge(chain[e], chain[e + 1]);
  return edge.bot.X + RoundLikeEngine(edge.dx * double(y - edge.bot.Y));
}

// Where the chains of the other outline cross a level foot or top of this one, which the
// engine takes at the x its sweep gives those edges there. False when a point of the
// other lies at that height, which the engine treats apart.
bool AddLevelCrossings(const tChains& chains, const tChains& other, const Path& otherPath,
                       tRegionPoints& points)
{
  for (int end = 0; end < 2; ++end) {
    const bool top = end == 1;
    if (!(top ? chains.levelTop : chains.levelFoot))
      continue;
    const cInt y = top ? chains.maxY : chains.minY;
    for (const IntPoint& v : otherPath)
      if (v.Y == y)
        return false;
    if (y <= other.minY || y >= other.maxY)
      continue;
    const cInt from = top ? chains.left.back().X : chains.left.front().X;
    const cInt to = top ? chains.right.back().X : chains.right.front().X;
    // The ends of the level edge lie clear of the other's chains (the chain walks saw
    // to that), so an x rounded by the sweep falls on the same side of them.
    for (int side = 0; side < 2; ++side) {
      const cInt x = EngineXAt(side == 0 ? other.left : other.right, y);
      if (x <= from || x >= to)
        continue;
      const tPlace place = top ? (side == 0 ? tPlace::topLeft : tPlace::topRight)
                               : (side == 0 ? tPlace::footLeft : tPlace::footRight);
      points.Add(IntPoint(x, y), place);
    }
  }
  return true;
}

// Whether the region turns left at every point and has no level edge but those allowed.
bool RegionTurnsLeft(const Path& region, size_t levelOne, size_t levelTwo)
{
  const size_t n = region.size();
  for (size_t k = 0; k < n; ++k) {
    const IntPoint& p = region[k];
    const IntPoint& q = region[k + 1 < n ? k + 1 : 0];
    const IntPoint& r = region[k + 2 < n ? k + 2 : k + 2 - n];
    if (Cross(p, q, r) <= 0)
      return false;
    if (p.Y == q.Y && k != levelOne && k != levelTwo)
      return false;
  }
  return true;
}

} // namespace

bool IntersectConvexOutlines(const ClipperLib::Path& a, const ClipperLib::Path& b, ClipperLib::Paths& solution)
{
  // Reached without a call: the library is linked at the program's start.
  thread_local __attribute__((tls_model("initial-exec"))) tScratch scratch;
  if (!scratch.a.Split(a) || !scratch.b.Split(b))
    return false;
  const tChains& ca = scratch.a.chains;
  const tChains& cb = scratch.b.chains;
  // The region's path keeps its room from call to call: it is cleared only for none.
  const cInt low = std::max(ca.minY, cb.minY), high = std::min(ca.maxY, cb.maxY);
  if (low > high) {
    solution.clear();
    return true;
  }
  tRegionPoints& points = scratch.points;
  points.Clear();
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j)
      if (!AddChainCrossings(i == 0 ? ca.left : ca.right, j == 0 ? cb.left : cb.right, i == 0, j == 0, low, high, ca,
                             cb, points))
        return false;
  if (!AddLevelCrossings(ca, cb, b, points) || !AddLevelCrossings(cb, ca, a, points))
    return false;
  AddInnerPoints(ca, cb, points);
  AddInnerPoints(cb, ca, points);
  if (points.count == 0) {
    solution.clear();
    return true;
  }
  if (points.count < 3 || points.twice)
    return false;
  // The engine's region goes counter-clockwise and ends on its lowest point, the right
  // one of a level foot: up the right chain, over the top, down the left chain.
  std::vector<IntPoint>& left = points.left;
  std::vector<IntPoint>& right = points.right;
  const IntPoint* placed[8] = {};
  for (int place = 0; place < 8; ++place)
    if (points.taken[place])
      placed[place] = &points.placed[place];
  const auto at = [&placed](tPlace place) { return placed[int(place)]; };
  const bool loneFoot = at(tPlace::lowest) != nullptr, loneTop = at(tPlace::highest) != nullptr;
  const bool levelFoot = at(tPlace::footLeft) && at(tPlace::footRight);
  const bool levelTop = at(tPlace::topLeft) && at(tPlace::topRight);
  if (loneFoot == (at(tPlace::footLeft) || at(tPlace::footRight)) || (!loneFoot && !levelFoot) ||
      loneTop == (at(tPlace::topLeft) || at(tPlace::topRight)) || (!loneTop && !levelTop))
    return false;
  const auto byHeight = [](const IntPoint& p, const IntPoint& q) { return p.Y < q.Y; };
  std::sort(right.begin(), right.end(), byHeight);
  std::sort(left.begin(), left.end(), byHeight);
  solution.resize(1);
  Path& region = solution[0];
  region.clear();
  region.insert(region.end(), right.begin(), right.end());
  if (loneTop) {
    region.push_back(*at(tPlace::highest));
  } else {
    region.push_back(*at(tPlace::topRight));
    region.push_back(*at(tPlace::topLeft));
  }
  region.insert(region.end(), left.rbegin(), left.rend());
  if (loneFoot) {
    region.push_back(*at(tPlace::lowest));
  } else {
    region.push_back(*at(tPlace::footLeft));
    region.push_back(*at(tPlace::footRight));
  }
  // The engine drops points on a line with their neighbours and treats level edges
  // apart: a region with such a point, or a level edge but at its foot or top, is left
  // to it.
  constexpr size_t kNone = SIZE_MAX;
  return RegionTurnsLeft(region, loneTop ? kNone : right.size(), loneFoot ? kNone : region.size() - 2);
}

void DescribeTrackOutline(const ClipperLib::Path& outline, const ClipperLib::IntPoint& second,
                          tTrackOutlineFacts& facts)
{
  facts.usable = false;
  facts.heights.clear();
  const size_t n = outline.size();
  if (n < 8 || n % 8 != 0 || (second.X == 0 && second.Y == 0))
    return;
  if (second.X > kLimit || second.X < -kLimit || second.Y > kLimit || second.Y < -kLimit)
    return;
  int turn = 0;
  size_t low = 0, high = 0;
  if (!TurnsOneWayAndRisesOnce(outline, turn, low, high))
    return;
  double reach = 0;
  for (size_t i = 0; i < n; ++i) {
    const IntPoint& end = i < n / 2 ? second : IntPoint(0, 0);
    const double x = double(outline[i].X - end.X), y = double(outline[i].Y - end.Y);
    reach = std::max(reach, x * x + y * y);
  }
  // A unit more, for the rounding of the squares.
  facts.reach = std::sqrt(reach) + 1;
  facts.turn = turn;
  facts.sorted = false;
  cInt minY = outline[0].Y, maxY = outline[0].Y;
  for (const IntPoint& p : outline) {
    minY = std::min(minY, p.Y);
    maxY = std::max(maxY, p.Y);
  }
  facts.minY = minY;
  facts.maxY = maxY;
  facts.footLeft = facts.topLeft = std::numeric_limits<cInt>::max();
  facts.footRight = facts.topRight = std::numeric_limits<cInt>::min();
  int feet = 0, tops = 0;
  for (const IntPoint& p : outline) {
    if (p.Y == minY) {
      ++feet;
      facts.footLeft = std::min(facts.footLeft, p.X);
      facts.footRight = std::max(facts.footRight, p.X);
    }
    if (p.Y == maxY) {
      ++tops;
      facts.topLeft = std::min(facts.topLeft, p.X);
      facts.topRight = std::max(facts.topRight, p.X);
    }
  }
  facts.levelFoot = feet > 1;
  facts.levelTop = tops > 1;
  facts.usable = true;
}

namespace {

// How far beyond the outlines' reach the ends of each line must lie from the other line:
// every point of a round end then lies more than the clearance across from every edge
// of the other outline, and so does every edge of the round end.
constexpr double kEndRoom = 2 * kClear;

// A straight side of a placed outline, its ends by height, and the chain it belongs to.
struct tSide {
  IntPoint low, high;
  bool level, left;
};

inline IntPoint PlacedPoint(const tPlacedTrack& track, size_t i)
{
  const IntPoint& p = (*track.outline)[i];
  return IntPoint(track.first.X + p.X, track.first.Y + p.Y);
}

void PlacedSides(const tPlacedTrack& track, tSide sides[2])
{
  const size_t n = track.outline->size();
  const size_t ends[2][2] = {{n / 2 - 1, n / 2}, {n - 1, 0}};
  for (int k = 0; k < 2; ++k) {
    const IntPoint from = PlacedPoint(track, ends[k][0]), to = PlacedPoint(track, ends[k][1]);
    const bool up = to.Y > from.Y;
    sides[k].low = up ? from : to;
    sides[k].high = up ? to : from;
    sides[k].level = from.Y == to.Y;
    // Clockwise, the edges that climb belong to the left chain.
    sides[k].left = up == (track.facts->turn < 0);
  }
}

// Whether p lies further than the room from the segment s-t, without a division.
inline bool FartherThan(const IntPoint& p, const IntPoint& s, const IntPoint& t, double room)
{
  const double dx = double(t.X - s.X), dy = double(t.Y - s.Y);
  const double ex = double(p.X - s.X), ey = double(p.Y - s.Y);
  const double along = ex * dx + ey * dy, length = dx * dx + dy * dy;
  if (along <= 0)
    return ex * ex + ey * ey > room * room;
  if (along >= length) {
    const double fx = double(p.X - t.X), fy = double(p.Y - t.Y);
    return fx * fx + fy * fy > room * room;
  }
  const double cross = ex * dy - ey * dx;
  return cross * cross > room * room * length;
}

// Both ends of the track lie so far from the other line that its round ends, which lie
// within its reach of them, keep clear of the other outline, which lies within its
// reach of its line. The room is a unit more than needed, for the rounding of the
// squares.
bool EndsClearOf(const tPlacedTrack& track, const tPlacedTrack& other)
{
  const double room = track.facts->reach + other.facts->reach + kEndRoom + 1;
  return FartherThan(track.first, other.first, other.second, room) &&
         FartherThan(track.second, other.first, other.second, room);
}

inline int SignOf(int64_t value)
{
  return value > 0 ? 1 : value < 0 ? -1 : 0;
}

// Each side's ends strictly on either side of the other's line.
inline bool SidesCross(const tSide& s, const tSide& t)
{
  return SignOf(Cross(s.low, s.high, t.low)) * SignOf(Cross(s.low, s.high, t.high)) < 0 &&
         SignOf(Cross(t.low, t.high, s.low)) * SignOf(Cross(t.low, t.high, s.high)) < 0;
}

const std::vector<cInt>& SortedHeights(const tPlacedTrack& track)
{
  const tTrackOutlineFacts& facts = *track.facts;
  if (!facts.sorted) {
    facts.heights.clear();
    for (const IntPoint& p : *track.outline)
      facts.heights.push_back(p.Y);
    std::sort(facts.heights.begin(), facts.heights.end());
    facts.sorted = true;
  }
  return facts.heights;
}

// Whether no point of the placed outline can lie within the margin of the height: every
// point lies within the reach of an end.
inline bool FarFromHeight(const tPlacedTrack& track, double y, double margin)
{
  const double room = track.facts->reach + margin;
  return std::fabs(double(track.first.Y) - y) > room && std::fabs(double(track.second.Y) - y) > room;
}

// As NearestHeights, over the sorted heights of a placed outline.
inline bool NearestPlacedHeights(const tPlacedTrack& track, cInt y, cInt& below, cInt& above)
{
  const std::vector<cInt>& heights = SortedHeights(track);
  const cInt height = y - track.first.Y;
  const auto over = std::lower_bound(heights.begin(), heights.end(), height);
  if (over != heights.end()) {
    if (*over == height)
      return false;
    above = std::min(above, *over + track.first.Y);
  }
  if (over != heights.begin())
    below = std::max(below, *(over - 1) + track.first.Y);
  return true;
}

inline bool HasPointAt(const tPlacedTrack& track, cInt y)
{
  if (FarFromHeight(track, double(y), 1))
    return false;
  const std::vector<cInt>& heights = SortedHeights(track);
  return std::binary_search(heights.begin(), heights.end(), y - track.first.Y);
}

// The level sides of the one outline are its foot and top, each crossed by both sides of
// the other, which the engine takes at the x its sweep gives those sides there.
bool LevelSideCrossings(const tPlacedTrack& level, const tSide levelSides[2], const tPlacedTrack& other,
                        const tSide otherSides[2], Path& region)
{
  const tTrackOutlineFacts& facts = *level.facts;
  const cInt foot = level.first.Y + facts.minY, top = level.first.Y + facts.maxY;
  const cInt lower = std::min(levelSides[0].low.Y, levelSides[1].low.Y);
  const cInt upper = std::max(levelSides[0].low.Y, levelSides[1].low.Y);
  if (!facts.levelFoot || !facts.levelTop || lower != foot || upper != top)
    return false;
  if (foot <= other.first.Y + other.facts->minY || top >= other.first.Y + other.facts->maxY)
    return false;
  if (otherSides[0].left == otherSides[1].left)
    return false;
  IntPoint footAt[2], topAt[2];
  for (int k = 0; k < 2; ++k) {
    const tSide& side = otherSides[k];
    const tEngineEdge edge = EngineEdge(side.low, side.high);
    const int chain = side.left ? 0 : 1;
    footAt[chain] = IntPoint(edge.bot.X + RoundLikeEngine(edge.dx * double(foot - edge.bot.Y)), foot);
    topAt[chain] = IntPoint(edge.bot.X + RoundLikeEngine(edge.dx * double(top - edge.bot.Y)), top);
  }
  for (int chain = 0; chain < 2; ++chain)
    if (footAt[chain].X <= level.first.X + facts.footLeft || footAt[chain].X >= level.first.X + facts.footRight ||
        topAt[chain].X <= level.first.X + facts.topLeft || topAt[chain].X >= level.first.X + facts.topRight)
      return false;
  region.assign({topAt[1], topAt[0], footAt[0], footAt[1]});
  return RegionTurnsLeft(region, 0, 2);
}

} // namespace

bool IntersectCrossingTracks(const tPlacedTrack& a, const tPlacedTrack& b, ClipperLib::Path& region)
{
  if (!a.facts->usable || !b.facts->usable)
    return false;
  // Every point then lies within the limit of the quick products.
  for (const tPlacedTrack* track : {&a, &b}) {
    if (!(track->facts->reach < double(kLimit / 4)))
      return false;
    for (const IntPoint& end : {track->first, track->second})
      if (end.X > kLimit / 2 || end.X < -kLimit / 2 || end.Y > kLimit / 2 || end.Y < -kLimit / 2)
        return false;
  }
  if (!EndsClearOf(a, b) || !EndsClearOf(b, a))
    return false;
  // The engine treats a point at the height of a level edge apart.
  for (const auto& [track, other] : {std::pair(&a, &b), std::pair(&b, &a)}) {
    if (track->facts->levelFoot && HasPointAt(*other, track->first.Y + track->facts->minY))
      return false;
    if (track->facts->levelTop && HasPointAt(*other, track->first.Y + track->facts->maxY))
      return false;
  }
  tSide sidesA[2], sidesB[2];
  PlacedSides(a, sidesA);
  PlacedSides(b, sidesB);
  if (sidesA[0].level != sidesA[1].level || sidesB[0].level != sidesB[1].level ||
      (sidesA[0].level && sidesB[0].level))
    return false;
  // A side of each chain, unless level.
  if ((!sidesA[0].level && sidesA[0].left == sidesA[1].left) || (!sidesB[0].level && sidesB[0].left == sidesB[1].left))
    return false;
  for (const tSide& s : sidesA)
    for (const tSide& t : sidesB)
      if (!SidesCross(s, t))
        return false;
  if (sidesA[0].level)
    return LevelSideCrossings(a, sidesA, b, sidesB, region);
  if (sidesB[0].level)
    return LevelSideCrossings(b, sidesB, a, sidesA, region);
  // Four crossings of the chains, as IntersectConvexOutlines finds and checks them.
  IntPoint left[2], right[2], lowest, highest;
  size_t lefts = 0, rights = 0;
  bool haveLowest = false, haveHighest = false;
  // Each side meets two others: its edge is made once.
  const tEngineEdge edgesA[2] = {EngineEdge(sidesA[0].low, sidesA[0].high), EngineEdge(sidesA[1].low, sidesA[1].high)};
  const tEngineEdge edgesB[2] = {EngineEdge(sidesB[0].low, sidesB[0].high), EngineEdge(sidesB[1].low, sidesB[1].high)};
  for (int k = 0; k < 2; ++k)
    for (int l = 0; l < 2; ++l) {
      const tSide &s = sidesA[k], &t = sidesB[l];
      const IntPoint &p1 = s.low, &p2 = s.high, &q1 = t.low, &q2 = t.high;
      const tEngineEdge &edgeA = edgesA[k], &edgeB = edgesB[l];
      if (std::fabs(edgeA.dx) == std::fabs(edgeB.dx))
        return false;
      // The side of a to b above the crossing, both rising.
      const int sign = SignOf((p2.X - p1.X) * (q2.Y - q1.Y) - (q2.X - q1.X) * (p2.Y - p1.Y));
      const IntPoint ip = sign < 0 ? EngineCrossing(edgeA, edgeB) : EngineCrossing(edgeB, edgeA);
      const int64_t c3 = Cross(q1, q2, p1), c4 = Cross(q1, q2, p2);
      const double exactY = double(p1.Y) + double(p2.Y - p1.Y) * (double(c3) / (double(c3) - double(c4)));
      if (!(std::fabs(double(ip.Y) - exactY) < 0.9))
        return false;
      constexpr double kClearAtStops = double(kClear) + 1e-3;
      // The sides part by this much a unit of height from the crossing: with no point
      // of either outline within the height over which they come within the clearance,
      // and a unit more, the heights the sweep stops at next to the crossing lie beyond
      // it, and the ends of the sides as well.
      const double parting = std::fabs(edgeA.dx - edgeB.dx);
      const double band = std::max(1.0, (kClearAtStops + 0.01) / parting) + 1;
      if (!(parting > 0) || !FarFromHeight(a, exactY, band) || !FarFromHeight(b, exactY, band)) {
        cInt below = std::numeric_limits<cInt>::min(), above = std::numeric_limits<cInt>::max();
        if (!NearestPlacedHeights(a, ip.Y, below, above) || !NearestPlacedHeights(b, ip.Y, below, above))
          return false;
        if (below < std::max(p1.Y, q1.Y) || above > std::min(p2.Y, q2.Y))
          return false;
        if (std::fabs(XAt(p1, p2, below) - XAt(q1, q2, below)) < kClearAtStops ||
            std::fabs(XAt(p1, p2, above) - XAt(q1, q2, above)) < kClearAtStops)
          return false;
      }
      if (s.left == t.left) {
        if (s.left)
          left[lefts++] = ip;
        else
          right[rights++] = ip;
        continue;
      }
      const bool low = s.left ? sign < 0 : sign > 0;
      bool& have = low ? haveLowest : haveHighest;
      if (have)
        return false;
      have = true;
      (low ? lowest : highest) = ip;
    }
  if (!haveLowest || !haveHighest)
    return false;
  const auto byHeight = [](const IntPoint& p, const IntPoint& q) { return p.Y < q.Y; };
  std::sort(right, right + rights, byHeight);
  std::sort(left, left + lefts, byHeight);
  region.clear();
  region.insert(region.end(), right, right + rights);
  region.push_back(highest);
  for (size_t k = lefts; k-- > 0;)
    region.push_back(left[k]);
  region.push_back(lowest);
  const size_t none = region.size();
  return RegionTurnsLeft(region, none, none);
}
