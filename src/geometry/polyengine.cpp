#include "geometry/polyengine.h"

#include "kelvoassert.h"

#include <QString>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_set>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define KELVO_ENGINE_WIDE_LANES 1
#endif

namespace polygon_engine {

inline int SignOf(double value)
{
  return value > 0 ? 1 : value < 0 ? -1 : 0;
}

int NodeCount(const cEngineRing* ring)
{
  if (!ring->first)
    return 0;
  int n = 0;
  const cEngineNode* node = ring->first;
  do {
    ++n;
    node = node->next;
  } while (node != ring->first);
  return n;
}

// The ring's nodes in order, into a list kept for its storage.
void NodesOf(const cEngineRing* ring, std::vector<cEngineNode*>& nodes)
{
  nodes.clear();
  if (!ring->first)
    return;
  cEngineNode* node = ring->first;
  do {
    nodes.push_back(node);
    node = node->next;
  } while (node != ring->first);
}

// Without counting every node.
bool HasThreeNodes(const cEngineRing* ring)
{
  return ring->first && ring->first->next != ring->first && ring->first->next->next != ring->first;
}

void ReverseRing(cEngineRing* ring)
{
  if (!ring->first)
    return;
  cEngineNode* prev = ring->first;
  cEngineNode* node = prev->next;
  while (node != ring->first) {
    cEngineNode* next = node->next;
    node->next = prev;
    prev = node;
    node = next;
  }
  ring->first->next = prev;
}

// Positive for counter-clockwise rings.
double RingArea(const cEngineRing* ring)
{
  double twice = 0;
  const cEngineNode* node = ring->first;
  do {
    twice += node->x * node->next->y - node->next->x * node->y;
    node = node->next;
  } while (node != ring->first);
  return twice / 2;
}

constexpr size_t kChunkNodes = 32;
// The index: cells per side of its grid, the most cells a ring may be entered in before
// it counts as wide, and how many shapes are subtracted from the list before it.
constexpr int32_t kGridCells = 64;
// The entries keep their rings' first cells in bytes.
static_assert(kGridCells <= 256, "cell numbers fit a byte");
constexpr int64_t kWideCells = 256;
constexpr int kIndexAfter = 8;
constexpr size_t kNoSlot = std::numeric_limits<size_t>::max();

// The place after i of n places in a ring, without the division a remainder costs: the
// walks over a shape's corners and a near ring's edges take it in their innermost loops.
inline size_t After(size_t i, size_t n)
{
  return i + 1 == n ? 0 : i + 1;
}

// The widest range of keys kept before they are renumbered: far from the ends of their
// type, however many moves of runs there are until the next renumbering.
constexpr int64_t kWidestKeyRange = int64_t(1) << 48;
// What a free key holds, which no ring's key comes near.
constexpr int64_t kFreeKey = std::numeric_limits<int64_t>::min();

inline void Extend(cEngineChunk& chunk, const cEngineNode* node)
{
  chunk.minX = std::min(chunk.minX, node->x);
  chunk.minY = std::min(chunk.minY, node->y);
  chunk.maxX = std::max(chunk.maxX, node->x);
  chunk.maxY = std::max(chunk.maxY, node->y);
}

// The box of a ring's nodes, leaving the box the ring keeps as it is.
void NodeBox(const cEngineRing* ring, double& minX, double& minY, double& maxX, double& maxY)
{
  const cEngineNode* node = ring->first;
  minX = maxX = node->x;
  minY = maxY = node->y;
  do {
    minX = std::min(minX, node->x);
    maxX = std::max(maxX, node->x);
    minY = std::min(minY, node->y);
    maxY = std::max(maxY, node->y);
    node = node->next;
  } while (node != ring->first);
}

// The bounding box, and the chunks of a ring long enough to have several.
void ComputeBox(cEngineRing* ring)
{
  ring->chunks.clear();
  ring->chunked = false;
  ring->minX = ring->minY = 1e300;
  ring->maxX = ring->maxY = -1e300;
  if (!ring->first) {
    ring->minX = 2147483647.0;
    return;
  }
  // A ring of too few nodes for three chunks keeps none: its box alone, in one walk.
  {
    double minX = ring->minX, minY = ring->minY, maxX = ring->maxX, maxY = ring->maxY;
    const cEngineNode* node = ring->first;
    size_t count = 0;
    do {
      minX = std::min(minX, node->x);
      minY = std::min(minY, node->y);
      maxX = std::max(maxX, node->x);
      maxY = std::max(maxY, node->y);
      node = node->next;
      ++count;
    } while (node != ring->first && count < 2 * kChunkNodes);
    if (node == ring->first) {
      ring->minX = minX;
      ring->minY = minY;
      ring->maxX = maxX;
      ring->maxY = maxY;
      return;
    }
  }
  cEngineNode* node = ring->first;
  size_t index = 0;
  do {
    ring->minX = std::min(ring->minX, node->x);
    ring->minY = std::min(ring->minY, node->y);
    ring->maxX = std::max(ring->maxX, node->x);
    ring->maxY = std::max(ring->maxY, node->y);
    if (index % kChunkNodes == 0) {
      if (!ring->chunks.empty())
        Extend(ring->chunks.back(), node);
      ring->chunks.push_back({node->x, node->y, node->x, node->y, node, node, 0});
    }
    cEngineChunk& chunk = ring->chunks.back();
    Extend(chunk, node);
    chunk.last = node;
    ++chunk.count;
    node = node->next;
    ++index;
  } while (node != ring->first);
  if (ring->chunks.size() < 3)
    ring->chunks.clear();
  else
    Extend(ring->chunks.back(), ring->first);
  ring->chunked = !ring->chunks.empty();
}

// What SortOutByBox tells of a ring.
enum { BoxSaysUnknown, BoxSaysClear, BoxSaysClearInside };

inline bool BoxesTouch(const cEngineChunk& chunk, const cEngineRing* box, double margin)
{
  return chunk.minX <= box->maxX + margin && box->minX - margin <= chunk.maxX &&
         chunk.minY <= box->maxY + margin && box->minY - margin <= chunk.maxY;
}

inline int Outcode(const cEngineNode* node, const cEngineRing* box)
{
  int code = 0;
  if (node->x < box->minX)
    code |= 8;
  else if (node->x > box->maxX)
    code |= 4;
  if (node->y < box->minY)
    code |= 2;
  else if (node->y > box->maxY)
    code |= 1;
  return code;
}

// Whether a ring whose box (the box of its nodes) meets the shape's reaches that box
// with an edge, as its box alone tells: when it lies within the shape's box from one
// side to the other on one axis. Its nodes then all lie within on that axis, so on the
// other either one lies within as well, or nodes lie on both sides beyond, and going
// round from one side to the other some edge has no side beyond in common.
inline bool BoxReachesBox(double minX, double minY, double maxX, double maxY, const cEngineRing* shape)
{
  return (minX >= shape->minX && maxX <= shape->maxX) || (minY >= shape->minY && maxY <= shape->maxY);
}

// Whether a short ring is near the shape's box with none of its edges: each edge has
// both ends beyond one side of the box.
inline bool RingStaysBeyondBox(const cEngineRing* ring, const cEngineRing* shape)
{
  if (!ring->first || ring->chunked)
    return false;
  if (BoxReachesBox(ring->minX, ring->minY, ring->maxX, ring->maxY, shape))
    return false;
  const cEngineNode* node = ring->first;
  int code = Outcode(node, shape);
  do {
    const int nextCode = Outcode(node->next, shape);
    if (!(code & nextCode))
      return false;
    code = nextCode;
    node = node->next;
  } while (node != ring->first);
  return true;
}

// Whether the edge A-B lies wholly beyond one side of the box grown by the margin.
inline bool BeyondGrownBox(const cEngineNode* a, const cEngineNode* b, const cEngineRing* box, double margin)
{
  return (a->x < box->minX - margin && b->x < box->minX - margin) ||
         (a->x > box->maxX + margin && b->x > box->maxX + margin) ||
         (a->y < box->minY - margin && b->y < box->minY - margin) ||
         (a->y > box->maxY + margin && b->y > box->maxY + margin);
}

inline long double CrossL(double ax, double ay, double bx, double by)
{
  return (long double)ax * by - (long double)ay * bx;
}

// +1 on the right of the edge A-B, -1 on its left, 0 on its line, as the extended
// product tells. The double product answers alike wherever it lies farther from zero
// than both products' rounding could carry it (and the extended one's, which is
// smaller); only near the line is the extended product formed.
inline int SideOfPoint(double x, double y, double ax, double ay, double ex, double ey)
{
  const double dx = x - ax, dy = y - ay;
  const double p = ex * dy, q = ey * dx;
  const double d = p - q;
  if (std::fabs(d) > std::max((std::fabs(p) + std::fabs(q)) * 0x1p-50, 0x1p-960))
    return d > 0 ? -1 : 1;
  return -SignOf(double(CrossL(ex, ey, dx, dy)));
}

inline int SideOfPoint(double x, double y, const cEngineNode* a, double ex, double ey)
{
  return SideOfPoint(x, y, a->x, a->y, ex, ey);
}

inline int SideOf(const cEngineNode* node, const cEngineNode* a, double ex, double ey)
{
  return SideOfPoint(node->x, node->y, a, ex, ey);
}

// Crossing, touching or collinear overlap of two closed segments.
bool SegmentsMeet(const cEngineNode* a, const cEngineNode* b, const cEngineNode* c, const cEngineNode* d)
{
  auto orient = [](const cEngineNode* p, const cEngineNode* q, const cEngineNode* r) {
    const long double v = CrossL(q->x - p->x, q->y - p->y, r->x - p->x, r->y - p->y);
    return v > 0 ? 1 : v < 0 ? -1 : 0;
  };
  auto within = [](const cEngineNode* p, const cEngineNode* q, const cEngineNode* r) {
    return std::min(p->x, q->x) <= r->x && r->x <= std::max(p->x, q->x) && std::min(p->y, q->y) <= r->y &&
           r->y <= std::max(p->y, q->y);
  };
  const int o1 = orient(a, b, c), o2 = orient(a, b, d), o3 = orient(c, d, a), o4 = orient(c, d, b);
  if (o1 != o2 && o3 != o4 && o1 * o2 <= 0 && o3 * o4 <= 0)
    return true;
  return (o1 == 0 && within(a, b, c)) || (o2 == 0 && within(a, b, d)) || (o3 == 0 && within(c, d, a)) ||
         (o4 == 0 && within(c, d, b));
}

// Whether the point lies within `tolerance` of the segment A-B.
inline bool NearSegment(const cEngineNode* point, const cEngineNode* a, const cEngineNode* b, double tolerance)
{
  if (point->x < std::min(a->x, b->x) - tolerance || point->x > std::max(a->x, b->x) + tolerance ||
      point->y < std::min(a->y, b->y) - tolerance || point->y > std::max(a->y, b->y) + tolerance)
    return false;
  const double ex = b->x - a->x, ey = b->y - a->y;
  const long double cross = CrossL(ex, ey, point->x - a->x, point->y - a->y);
  const long double lengthSquared = (long double)ex * ex + (long double)ey * ey;
  return cross * cross <= (long double)tolerance * tolerance * lengthSquared;
}

double EdgeLengthSquared(const cEngineNode* a, const cEngineNode* b)
{
  const double dx = b->x - a->x, dy = b->y - a->y;
  return dx * dx + dy * dy;
}

// A known box that the vertical line misses, or that lies wholly above or below the
// point by more than the crossings' rounding, decides without a walk: every crossing
// then lies on one side of the point, and a closed ring crosses an even number of times.
// A ring's box, or a copy of it beside others.
template <typename tBox> inline bool BoxExcludes(const tBox* ring, double px, double py)
{
  return ring->minX != 2147483647.0 &&
         (px < ring->minX || px > ring->maxX || py < ring->minY - 1 || py > ring->maxY + 1);
}

// The parity walk along a ring, fed node by node from a start off the vertical line
// through the point.
struct tParityWalk {
  double px;
  double py;
  const cEngineNode* last;      // the last node off the line
  const cEngineNode* runFirst;  // on-line nodes after `last`
  const cEngineNode* runPrev;
  bool inside;

  tParityWalk(double x, double y, const cEngineNode* start)
      : px(x), py(y), last(start), runFirst(nullptr), runPrev(nullptr), inside(false)
  {
  }

  // True when the point lies on the ring there.
  bool Step(const cEngineNode* node)
  {
    if (node->x == px) {
      if (node->y == py || (runPrev && (runPrev->y - py) * (node->y - py) <= 0))
        return true;
      if (!runFirst)
        runFirst = node;
      runPrev = node;
      return false;
    }
    const bool sidesDiffer = (last->x < px) != (node->x < px);
    if (sidesDiffer) {
      if (runFirst) {
        if (runFirst->y < py && runPrev->y < py)
          inside = !inside;
      } else if (last->y < py && node->y < py) {
        inside = !inside;
      } else if (!(last->y > py && node->y > py)) {
        const double y = last->y + (px - last->x) * (node->y - last->y) / (node->x - last->x);
        if (y == py)
          return true;
        if (y < py)
          inside = !inside;
      }
    }
    // A run that touched the line and turned back was checked on the way.
    runFirst = runPrev = nullptr;
    last = node;
    return false;
  }
};

// The walk of a chunked ring, or -1 when every chunk reaches the vertical line. Any start
// off the line gives the same answer, and after its first node a chunk wholly on one
// side of the line neither crosses nor touches it.
int ClassifyPointByChunks(const cEngineRing* ring, double px, double py)
{
  const std::vector<cEngineChunk>& chunks = ring->chunks;
  const size_t count = chunks.size();
  const auto offLine = [px](const cEngineChunk& c) { return px < c.minX || px > c.maxX; };
  size_t first = 0;
  while (first < count && !offLine(chunks[first]))
    ++first;
  if (first == count)
    return -1;
  tParityWalk walk(px, py, chunks[first].last);
  // The side of the line the walk's last node lies on, 0 left and 1 right, where a chunk
  // off the line tells it; -1 where that node was read.
  int lastSide = chunks[first].maxX < px ? 0 : 1;
  size_t at = first;
  for (size_t k = 1; k < count; ++k) {
    at = After(at, count);
    const cEngineChunk& chunk = chunks[at];
    if (offLine(chunk)) {
      // From a node on the same side, its first node would only become the last: the
      // walk reads no node while the chunks stay on one side.
      const int side = chunk.maxX < px ? 0 : 1;
      if (side != lastSide && walk.Step(chunk.first))
        return 2;
      walk.last = chunk.last;
      lastSide = side;
      continue;
    }
    lastSide = -1;
    // A chunk wholly above or below the point, ending off the line: after its first node
    // the walk neither finds the point nor computes a crossing, and any run on the line
    // lies on the chunk's side of the point. Above, it toggles nothing; below, each change
    // of side toggles, so the sides of the last node off the line before it and of its
    // last node tell.
    if ((chunk.minY > py || chunk.maxY < py) && chunk.last->x != px) {
      if (walk.Step(chunk.first))
        return 2;
      if (chunk.maxY < py && (walk.last->x < px) != (chunk.last->x < px))
        walk.inside = !walk.inside;
      walk.last = chunk.last;
      walk.runFirst = walk.runPrev = nullptr;
      lastSide = chunk.last->x < px ? 0 : 1;
      continue;
    }
    const cEngineNode* node = chunk.first;
    for (size_t m = 0; m < chunk.count; ++m, node = node->next)
      if (walk.Step(node))
        return 2;
  }
  if (walk.Step(chunks[first].first))
    return 2;
  return walk.inside ? 1 : 0;
}

// 0 outside, 1 inside, 2 on the boundary.
int ClassifyPoint(const cEngineRing* ring, double px, double py)
{
  if (!ring->first || BoxExcludes(ring, px, py))
    return 0;
  if (ring->minX != 2147483647.0 && !ring->chunks.empty()) {
    const int where = ClassifyPointByChunks(ring, px, py);
    if (where >= 0)
      return where;
  }
  const cEngineNode* start = nullptr;  // the first node off the vertical line
  const cEngineNode* n = ring->first;
  do {
    if (n->x == px && n->y == py)
      return 2;
    if (!start && n->x != px)
      start = n;
    n = n->next;
  } while (n != ring->first);
  if (!start) {
    // Every node on the vertical line: only a run through the point touches it.
    n = ring->first;
    do {
      if ((n->y - py) * (n->next->y - py) <= 0)
        return 2;
      n = n->next;
    } while (n != ring->first);
    return 0;
  }
  tParityWalk walk(px, py, start);
  const cEngineNode* node = start;
  do {
    node = node->next;
    if (walk.Step(node))
      return 2;
  } while (node != start);
  return walk.inside ? 1 : 0;
}

QString MillimetreText(double units)
{
  return QString::number(units * 3.125e-6, 'g', 6);
}

// Places an intersection node between A and B, ordered along A->B; nodes at the same
// point by descending parameter along their existing edges.
void InsertIntersectionNode(cEngineNode* a, cEngineNode* b, cEngineNode* node)
{
  cEngineNode* q = a;
  while (q->next != b) {
    const cEngineNode* n = q->next;
    const bool samePoint = n->x == node->x && n->y == node->y;
    if (samePoint ? n->param >= node->param : n->along < node->along)
      q = q->next;
    else
      break;
  }
  node->next = q->next;
  q->next = node;
}

// The intersection of the existing edge P-C with the shape's edge A-B, or null.
cEngineNode* IntersectEdges(const cEngineNode* p, const cEngineNode* c, const cEngineNode* a,
                            const cEngineNode* b, tEnginePool<cEngineNode>& pool)
{
  const double rx = b->x - a->x, ry = b->y - a->y;
  const double sx = c->x - p->x, sy = c->y - p->y;
  const long double denom = CrossL(rx, ry, sx, sy);
  if (denom == 0)
    return nullptr;
  const double qx = p->x - a->x, qy = p->y - a->y;
  double t = double(CrossL(qx, qy, sx, sy) / denom);
  double u = double(CrossL(qx, qy, rx, ry) / denom);
  if (u >= -1e-9 && u <= 1 + 1e-9) {
    if (t < -1e-13 || t > 1 + 1e-13)
      return nullptr;
  } else {
    // The ends lie on either side of the shape's line, so the edges meet between them; an
    // edge along that line, its ends on it but for rounding, meets it anywhere. Its nearer
    // end stands for the meeting, which then lies on the shape's edge only at a contact.
    u = std::clamp(u, 0.0, 1.0);
    const double mx = p->x + u * sx - a->x, my = p->y + u * sy - a->y;
    t = (mx * rx + my * ry) / (rx * rx + ry * ry);
    if (t < -1e-13 || t > 1 + 1e-13)
      return nullptr;
  }
  cEngineNode* node = pool.New();
  node->x = a->x == b->x ? a->x : a->x + t * rx;
  node->y = a->y == b->y ? a->y : a->y + t * ry;
  node->along = t;
  node->param = u;
  node->intersection = true;
  return node;
}

inline bool BoxesTouch(const cEngineRing* a, const cEngineRing* b)
{
  return a->minX <= b->maxX && b->minX <= a->maxX && a->minY <= b->maxY && b->minY <= a->maxY;
}

// The rings of a list entered in the cells of a grid over their boxes, each box grown
// as BoxExcludes grows it; boxes over many cells are kept aside.
class tBoxGrid
{
public:
  explicit tBoxGrid(const std::vector<cEngineRing*>& list)
  {
    if (list.empty())
      return;
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    for (const cEngineRing* ring : list) {
      minX = std::min(minX, ring->minX);
      minY = std::min(minY, ring->minY - 1);
      maxX = std::max(maxX, ring->maxX);
      maxY = std::max(maxY, ring->maxY + 1);
    }
    side = int32_t(std::clamp(std::sqrt(double(list.size())), 1.0, 256.0));
    originX = minX;
    originY = minY;
    width = std::max((maxX - minX) / side, 1.0);
    height = std::max((maxY - minY) / side, 1.0);
    // Counted first, then filled: each cell a run of one list, in the order of the rings.
    const size_t cellCount = size_t(side) * size_t(side);
    starts.assign(cellCount + 1, 0);
    const auto forCells = [this](const cEngineRing* ring, auto&& visit) {
      const int32_t x0 = Cell(ring->minX, originX, width), x1 = Cell(ring->maxX, originX, width);
      const int32_t y0 = Cell(ring->minY - 1, originY, height), y1 = Cell(ring->maxY + 1, originY, height);
      if (int64_t(x1 - x0 + 1) * (y1 - y0 + 1) > 64)
        return false;
      for (int32_t y = y0; y <= y1; ++y)
        for (int32_t x = x0; x <= x1; ++x)
          visit(size_t(y) * size_t(side) + size_t(x));
      return true;
    };
    for (cEngineRing* ring : list)
      if (!forCells(ring, [this](size_t cell) { ++starts[cell + 1]; }))
        wide.push_back(ring);
    for (size_t c = 0; c < cellCount; ++c)
      starts[c + 1] += starts[c];
    entries.resize(starts[cellCount]);
    std::vector<size_t> fill(starts.begin(), starts.end() - 1);
    for (cEngineRing* ring : list)
      forCells(ring, [this, &fill, ring](size_t cell) { entries[fill[cell]++] = ring; });
  }

  // Every ring whose grown box may hold the point, each once.
  const std::vector<cEngineRing*>& At(double x, double y)
  {
    found.clear();
    if (starts.empty())
      return found;
    const size_t cell = size_t(Cell(y, originY, height)) * size_t(side) + size_t(Cell(x, originX, width));
    found.insert(found.end(), entries.begin() + long(starts[cell]), entries.begin() + long(starts[cell + 1]));
    found.insert(found.end(), wide.begin(), wide.end());
    return found;
  }

private:
  int32_t Cell(double v, double origin, double size) const
  {
    const double d = (v - origin) / size;
    return d <= 0 ? 0 : d >= side - 1 ? side - 1 : int32_t(d);
  }

  int32_t side = 1;
  double originX = 0, originY = 0, width = 1, height = 1;
  // The rings of cell c are entries[starts[c]] up to entries[starts[c + 1]].
  std::vector<size_t> starts;
  std::vector<cEngineRing*> entries;
  std::vector<cEngineRing*> wide;
  std::vector<cEngineRing*> found;
};

} // namespace polygon_engine

using namespace polygon_engine;

bool RingContainsPoint(const cEngineRing* ring, double x, double y, bool onBoundary)
{
  const int where = ClassifyPoint(ring, x, y);
  return where == 2 ? onBoundary : where == 1;
}

bool IsRingClockwise(const cEngineRing* ring)
{
  if (!ring->first)
    return false;
  const cEngineNode* vertex = ring->first;
  const cEngineNode* prev = nullptr;
  const cEngineNode* before = ring->first;
  // Whether a later node stands at the vertex's place; none before it can, as the
  // vertex is the first node of the ring at its x.
  bool passedTwice = false;
  for (const cEngineNode* node = ring->first->next; node != ring->first; node = node->next) {
    if (node->x < vertex->x) {
      vertex = node;
      prev = before;
      passedTwice = false;
    } else if (node->x == vertex->x && node->y == vertex->y) {
      passedTwice = true;
    }
    before = node;
  }
  if (!prev)
    prev = before;  // the last node precedes the first
  // A ring that passes its leftmost point twice, as two pieces that meet at a corner
  // make one, has its neighbours there from different loops: its area tells.
  if (passedTwice) {
    const double area = RingArea(ring);
    if (area != 0)
      return area < 0;
  }
  const cEngineNode* succ = vertex->next;
  const double ax = succ->x - vertex->x, ay = succ->y - vertex->y;
  const double bx = prev->x - vertex->x, by = prev->y - vertex->y;
  const double cross = ax * by - ay * bx, dot = ax * bx + ay * by;
  // The angle's sign is the cross product's wherever that is not zero and the angle
  // stays far from underflowing; std::atan2 tells the rest.
  if (cross != 0 && std::fabs(cross) > std::fabs(dot) * 0x1p-900)
    return cross < 0;
  const double angle = std::atan2(cross, dot);
  if (angle != 0)
    return angle < 0;
  // Collinear at the leftmost vertex: the total turning decides.
  double sum = 0;
  double direction = 0;
  const cEngineNode* a = ring->first;
  do {
    const cEngineNode* b = a->next;
    if (a->x != b->x || a->y != b->y) {
      const double heading = std::atan2(b->y - a->y, b->x - a->x);
      double turn = heading - direction;
      while (turn < -M_PI)
        turn += 2 * M_PI;
      while (turn >= M_PI)
        turn -= 2 * M_PI;
      direction = heading;
      if (turn != -M_PI)
        sum += turn;
    }
    a = b;
  } while (a != ring->first);
  return sum < 0;
}

cPolygonEngine::~cPolygonEngine()
{
  Clear();
}

void cPolygonEngine::FreeNodes(cEngineNode* first)
{
  if (!first)
    return;
  cEngineNode* node = first->next;
  while (node != first) {
    cEngineNode* next = node->next;
    nodePool.Free(node);
    node = next;
  }
  nodePool.Free(first);
}

void cPolygonEngine::DeleteRing(cEngineRing* ring)
{
  FreeNodes(ring->first);
  ringPool.Free(ring);
}

namespace polygon_engine {
// The end of the points a contour's ring is made of: an unclosed contour whose last
// point repeats its first adds no edge.
int32_t RingPointsEnd(const cContour* c)
{
  int32_t end = c->GetCount() - 1;
  while (end > 1 && c->GetPoint(end - 1) == c->GetPoint(0))
    --end;
  return end;
}
} // namespace polygon_engine

int cPolygonEngine::CountSubtractedShapes(const cContour* shapes)
{
  int shapeCount = 0;
  for (const cContour* c = shapes; c && !c->IsTerminator(); c = c->Next()) {
    if (c->GetCount() == 1)
      continue;
    // As the rings are made: equal neighbours count once.
    const int32_t end = RingPointsEnd(c);
    int nodes = 0;
    for (int32_t i = 0; i < end && nodes < 3; ++i)
      if (i == 0 || !(c->GetPoint(i) == c->GetPoint(i - 1)))
        ++nodes;
    shapeCount += nodes >= 3 ? 1 : 0;
  }
  return shapeCount;
}

void cPolygonEngine::PassOverFarShapes(int count)
{
  ForgetMarkCandidates();
  if (HasFailed())
    return;
  // As Subtract takes shapes wholly beyond the outline's box: each counts towards the
  // index and moves the jitter on, and none changes the set, indexed or not.
  for (int i = 0; i < count && !IsEmpty(); ++i) {
    if (!indexed && ++subtractions > kIndexAfter)
      EnterIndex();
    if (jitter)
      NextJitterAmount();
  }
}

// Rings in reverse order of the contours: each is put at the front.
cEngineRing* cPolygonEngine::ContoursToRings(const cContour* list, bool reversed, bool pointBoxes)
{
  cEngineRing* result = nullptr;
  for (const cContour* c = list; c && !c->IsTerminator(); c = c->Next()) {
    const int32_t count = c->GetCount();
    if (count == 1)
      continue;
    // Equal neighbours count once.
    const int32_t end = RingPointsEnd(c);
    cEngineRing* ring = ringPool.New();
    cEngineNode* last = nullptr;
    // Reversed: the node of the first point, which the ring's last node leads to.
    cEngineNode* tail = nullptr;
    int32_t minX = std::numeric_limits<int32_t>::max(), minY = minX;
    int32_t maxX = std::numeric_limits<int32_t>::min(), maxY = maxX;
    for (int32_t i = 0; i < end; ++i) {
      const tPoint p = c->GetPoint(i);
      minX = std::min(minX, p.x);
      minY = std::min(minY, p.y);
      maxX = std::max(maxX, p.x);
      maxY = std::max(maxY, p.y);
      if (last && last->x == p.x && last->y == p.y)
        continue;
      cEngineNode* node = nodePool.New();
      node->x = p.x;
      node->y = p.y;
      if (reversed) {
        // Each node goes before the ones so far, and the last point leads: the ring a
        // reversal of the points in order would give, without a second walk.
        if (last)
          node->next = ring->first;
        else
          tail = node;
        ring->first = node;
      } else if (last) {
        last->next = node;
      } else {
        ring->first = node;
      }
      last = node;
    }
    if (reversed && tail)
      tail->next = ring->first;
    else if (last)
      last->next = ring->first;
    if (pointBoxes) {
      ring->minX = minX;
      ring->minY = minY;
      ring->maxX = maxX;
      ring->maxY = maxY;
    }
    ring->next = result;
    result = ring;
  }
  return result;
}

void cPolygonEngine::Clear()
{
  ForgetMarkCandidates();
  LeaveIndex();
  while (rings) {
    cEngineRing* next = rings->next;
    DeleteRing(rings);
    rings = next;
  }
}

int cPolygonEngine::RingCount() const
{
  // The index keeps no empty rings; the list may hold some until its next rebuild.
  if (indexed)
    return int(indexRings.size());
  int n = 0;
  for (const cEngineRing* r = rings; r; r = r->next)
    n += r->first != nullptr;
  return n;
}

bool cPolygonEngine::TidyRingsAreTidy() const
{
  const auto tidy = [](const cEngineRing* ring) {
    if (!ring->tidy || !ring->first)
      return true;
    int n = 0;
    const cEngineNode* node = ring->first;
    do {
      if (node->x == node->next->x && node->y == node->next->y)
        return false;
      ++n;
      node = node->next;
    } while (node != ring->first);
    return n >= 3;
  };
  if (indexed)
    return std::all_of(indexRings.begin(), indexRings.end(), tidy);
  for (const cEngineRing* ring = rings; ring; ring = ring->next)
    if (!tidy(ring))
      return false;
  return true;
}

bool cPolygonEngine::Validate(cEngineRing* ring)
{
  // Straight runs: the middle vertex of two parallel edges goes; a reversal is a spike.
  int n = NodeCount(ring);
  int unchanged = 0;
  cEngineNode* prev = ring->first;
  while (n >= 3 && unchanged < n) {
    cEngineNode* node = prev->next;
    cEngineNode* next = node->next;
    const double bx = node->x - prev->x, by = node->y - prev->y;
    const double dx = next->x - node->x, dy = next->y - node->y;
    if (CrossL(bx, by, dx, dy) == 0) {
      const bool sameWay = bx != 0 ? SignOf(bx) == SignOf(dx) : SignOf(by) == SignOf(dy);
      if (!sameWay) {
        errorFirst = errorSecond = tPoint(int32_t(node->x), int32_t(node->y));
        return false;
      }
      prev->next = next;
      if (ring->first == node)
        ring->first = next;
      nodePool.Free(node);
      --n;
      unchanged = 0;
      continue;
    }
    prev = node;
    ++unchanged;
  }
  if (n < 3) {
    errorFirst = errorSecond = tPoint(int32_t(ring->first->x), int32_t(ring->first->y));
    return false;
  }
  if (!IsRingClockwise(ring))
    ReverseRing(ring);
  std::vector<cEngineNode*> nodes;
  NodesOf(ring, nodes);
  const size_t count = nodes.size();
  for (size_t i = 0; i < count; ++i)
    for (size_t j = i + 2; j < count; ++j) {
      if (i == 0 && j == count - 1)
        continue;  // neighbours across the ring's start
      const cEngineNode* a = nodes[i];
      const cEngineNode* b = nodes[(i + 1) % count];
      const cEngineNode* c = nodes[j];
      const cEngineNode* d = nodes[(j + 1) % count];
      if (!SegmentsMeet(a, b, c, d))
        continue;
      const bool firstShorter = EdgeLengthSquared(a, b) <= EdgeLengthSquared(c, d);
      const cEngineNode* e1 = firstShorter ? a : c;
      const cEngineNode* e2 = firstShorter ? b : d;
      errorFirst = tPoint(int32_t(e1->x), int32_t(e1->y));
      errorSecond = tPoint(int32_t(e2->x), int32_t(e2->y));
      return false;
    }
  return true;
}

void cPolygonEngine::Create(const cContour* outline, bool validate, bool useJitter)
{
  Clear();
  failureCode = 0;
  failureX = failureY = 0;
  subtractions = 0;
  arranged = false;
  invalid = false;
  jitter = useJitter;
  jitterCounter = 1;
  outlineMinX = outlineMinY = 0;
  outlineMaxX = outlineMaxY = -1;
  rings = ContoursToRings(outline, false);
  if (!rings)
    return;
  if (rings->next) {
    // Where a caller asks, the first vertex of the first contour stands for the error.
    const tPoint p = outline->GetPoint(0);
    errorFirst = errorSecond = p;
    invalid = true;
  } else if (validate && !Validate(rings)) {
    invalid = true;
  } else if (!validate && (NodeCount(rings) < 3 || RingArea(rings) == 0)) {
    // Unvalidated, a point, a line or a flat run would stand as a ring that holds no
    // area and turns neither way, which the arrangement takes for a hole around nothing.
    Clear();
  }
  if (invalid) {
    Clear();
  } else if (rings && rings->first) {
    NodeBox(rings, outlineMinX, outlineMinY, outlineMaxX, outlineMaxY);
  }
}

bool cPolygonEngine::GetError(tPoint& first, tPoint& second) const
{
  if (!invalid)
    return false;
  first = errorFirst;
  second = errorSecond;
  return true;
}

QString cPolygonEngine::GetFailureText() const
{
  if (failureCode == 0)
    return QString();
  if (failureCode == 73)
    return TR("Internal polygon error 73");
  return TR("Internal polygon error %1 at (%2mm %3mm)")
      .arg(failureCode)
      .arg(MillimetreText(failureX))
      .arg(MillimetreText(failureY));
}

void cPolygonEngine::Fail(int code, const cEngineNode* node)
{
  failureCode = code;
  if (node) {
    failureX = node->x;
    failureY = node->y;
  }
  AbandonSet();
}

// After a failure the links of the rings, and of any node a trace has passed, may be
// anything: no list is walked again, not even to free it. Every node and ring lives in
// the pools, which release their blocks with the engine.
void cPolygonEngine::AbandonSet()
{
  ForgetMarkCandidates();
  rings = nullptr;
  indexed = false;
  arranged = false;
  indexRings.clear();
  untidyRings.clear();
  wideRings.clear();
  EmptyIndex();
  touching.clear();
  clearNear.clear();
  nearRings.clear();
  walkedNear.clear();
  nearNodes.clear();
  activeEdges.clear();
  sidedNodes.clear();
  corners.clear();
  cuts.clear();
}

double cPolygonEngine::NextJitterAmount()
{
  const double amount = jitterCounter / 100000.0;
  jitterCounter += 1111;
  if (jitterCounter > 40000)
    jitterCounter -= 40000;
  return amount;
}

namespace polygon_engine {

// The jitter's headings and directions without the library's calls, which cost most of
// a shape's displacement (each shape has its own angles); JitterSumIsSure tells where
// their small error cannot change a displaced corner's bits.

// atan(k / 16), and the sine and cosine of k pi / 8, to the nearest double each.
constexpr double kAtanOfSixteenths[17] = {
    0.0, 0.06241880999595735, 0.12435499454676144, 0.18534794999569476, 0.24497866312686414,
    0.3028848683749714, 0.35877067027057225, 0.4124104415973873, 0.4636476090008061, 0.5123894603107377,
    0.5585993153435624, 0.6022873461349642, 0.6435011087932844, 0.6823165548747481, 0.7188299996216245,
    0.7531512809621944, 0.7853981633974483};
constexpr double kSineOfEighths[20] = {
    0.0, 0.3826834323650898, 0.7071067811865476, 0.9238795325112867, 1.0, 0.9238795325112867,
    0.7071067811865476, 0.3826834323650898, -0.0, -0.3826834323650898, -0.7071067811865476,
    -0.9238795325112867, -1.0, -0.9238795325112867, -0.7071067811865476, -0.3826834323650898,
    // the first quarter again, for the cosines
    0.0, 0.3826834323650898, 0.7071067811865476, 0.9238795325112867};

inline double QuickAtan(double t)  // 0 <= t <= 1
{
  // atan(t) = atan(c) + atan(u) with u = (t - c) / (1 + t c) for the c = k / 16 nearest,
  // so that |u| <= 1 / 32 and the series' seventh term is below 1e-20.
  const int32_t k = int32_t(t * 16 + 0.5);
  const double c = k * 0.0625;
  const double u = (t - c) / (1 + t * c);
  const double u2 = u * u;
  const double p = 1.0 - u2 * (1.0 / 3 - u2 * (1.0 / 5 - u2 * (1.0 / 7 - u2 * (1.0 / 9 - u2 * (1.0 / 11)))));
  return kAtanOfSixteenths[k] + u * p;
}

// As std::atan2 for finite arguments; exact where either is zero.
double QuickAtan2(double y, double x)
{
  if (y == 0)
    return x < 0 || (x == 0 && std::signbit(x)) ? std::copysign(M_PI, y) : std::copysign(0.0, y);
  if (x == 0)
    return std::copysign(M_PI_2, y);
  const double ax = std::fabs(x), ay = std::fabs(y);
  double a = ay > ax ? M_PI_2 - QuickAtan(ax / ay) : QuickAtan(ay / ax);
  if (x < 0)
    a = M_PI - a;
  return std::copysign(a, y);
}

// The cosine and sine of an angle of a few turns at most.
void QuickSinCos(double angle, double& sine, double& cosine)
{
  // Eighths of a turn off, by a high part of pi / 8 whose multiples are exact and the
  // rest; then the sum of that angle and the small rest.
  const double scaled = angle * 2.5464790894703255;
  const int32_t q = int32_t(scaled + (scaled >= 0 ? 0.5 : -0.5));
  const double r = (angle - q * 0.39269908145070076) - q * 2.480233949201351e-10;
  const double r2 = r * r;
  const double sr =
    r - r * r2 * (1.0 / 6 - r2 * (1.0 / 120 - r2 * (1.0 / 5040 - r2 * (1.0 / 362880 - r2 * (1.0 / 39916800)))));
  const double cr = 1.0 - r2 * (0.5 - r2 * (1.0 / 24 - r2 * (1.0 / 720 - r2 * (1.0 / 40320 - r2 * (1.0 / 3628800 - r2 * (1.0 / 479001600))))));
  const int32_t k = q & 15;
  const double sa = kSineOfEighths[k], ca = kSineOfEighths[k + 4];
  sine = sa * cr + ca * sr;
  cosine = ca * cr - sa * sr;
}

// Whether coordinate + move rounds to `sum` for every move within the slack of this one:
// the exact sum lies farther than that from the halfway points beside `sum`.
inline bool SumIsSure(double coordinate, double move, double& sum)
{
  sum = coordinate + move;
  const double back = sum - coordinate;
  const double error = (coordinate - (sum - back)) + (move - back);
  uint64_t bits;
  std::memcpy(&bits, &sum, sizeof bits);
  const uint64_t exponent = bits >> 52 & 0x7ff;
  // Near a power of two the spacing below is half the spacing above; near zero or
  // beyond the normal range the library's calls answer.
  if (exponent <= 53 || exponent == 0x7ff || (bits & ((uint64_t(1) << 52) - 1)) == 0)
    return false;
  const uint64_t halfBits = (exponent - 53) << 52;
  double half;
  std::memcpy(&half, &halfBits, sizeof half);
  return std::fabs(error) + kQuickJitterSlack < half;
}

bool JitterSumIsSure(double coordinate, double move, double& sum)
{
  return SumIsSure(coordinate, move, sum);
}

// The shape's corners into `corners` and each edge's heading into the first of three
// parts of `work`, the other two left for the corners' moves. Each edge's heading serves
// both of its ends; every vertex moves by what its unmoved neighbours give.
template <class tAtan2>
double* JitterHeadings(const cEngineRing* shape, std::vector<cEngineNode*>& corners, std::vector<double>& work,
                       tAtan2 atan2)
{
  NodesOf(shape, corners);
  const size_t n = corners.size();
  work.resize(3 * n);
  double* heading = work.data();
  for (size_t i = 0; i < n; ++i) {
    const cEngineNode* from = corners[i];
    const cEngineNode* to = corners[After(i, n)];
    heading[i] = atan2(to->y - from->y, to->x - from->x);
  }
  return heading;
}

// An edge's unit normal on the right, (y, -x) over its length; false far from where the
// square leaves the normal range.
inline bool EdgeNormal(double x, double y, double& normalX, double& normalY)
{
  const double length2 = x * x + y * y;
  if (!(length2 > 0x1p-900 && length2 < 0x1p900))
    return false;
  const double scale = 1 / std::sqrt(length2);
  normalX = y * scale;
  normalY = -(x * scale);
  return true;
}

inline bool CornerMoveByNormals(double inX, double inY, double outX, double outY, double amount, double& moveX,
                                double& moveY)
{
  const double sx = inX + outX, sy = inY + outY;
  const double length2 = sx * sx + sy * sy;
  if (!(length2 >= kQuickCornerLeast * kQuickCornerLeast))
    return false;
  const double scale = amount / std::sqrt(length2);
  moveX = sx * scale;
  moveY = sy * scale;
  return true;
}

bool QuickCornerMove(double inX, double inY, double outX, double outY, double amount, double& moveX, double& moveY)
{
  double inNormalX, inNormalY, outNormalX, outNormalY;
  return EdgeNormal(inX, inY, inNormalX, inNormalY) && EdgeNormal(outX, outY, outNormalX, outNormalY) &&
         CornerMoveByNormals(inNormalX, inNormalY, outNormalX, outNormalY, amount, moveX, moveY);
}

// The turn from a corner's way back to its way on, in [0, 2π]; the move's heading lies
// half of it before the way on.
inline double CornerTurn(double in, double out)
{
  double d = out - in + M_PI;
  while (d < 0)
    d += 2 * M_PI;
  while (d > 2 * M_PI)
    d -= 2 * M_PI;
  return d;
}

void CornerMoveByHeadings(double in, double out, double amount, double& moveX, double& moveY)
{
  const double d = CornerTurn(in, out);
  moveX = amount * std::cos(out - d / 2);
  moveY = amount * std::sin(out - d / 2);
}

} // namespace polygon_engine

bool cPolygonEngine::DisplaceCornersQuickly(cEngineRing* shape, double amount)
{
  NodesOf(shape, corners);
  const size_t n = corners.size();
  // The edges' normals after the moves, each serving both of its ends (as QuickCornerMove).
  jitterWork.resize(5 * n);
  double* move = jitterWork.data() + n;
  double* normal = move + 2 * n;
  bool byNormals = true;
#ifdef __SSE2__
  // EdgeNormal and CornerMoveByNormals for two edges and two corners at a time, with the
  // same correctly rounded operations, so the same bits: the roots and quotients of a
  // shape's corners are most of its displacement. Every edge and corner is computed, and
  // whether all of them could be is told at the end.
  {
    // The edges' vectors into the moves' place, which the corners fill only afterwards.
    double* edge = move;
    for (size_t i = 0; i < n; ++i) {
      const cEngineNode* from = corners[i];
      const cEngineNode* to = corners[After(i, n)];
      edge[2 * i] = to->x - from->x;
      edge[2 * i + 1] = to->y - from->y;
    }
    const __m128d sign = _mm_set1_pd(-0.0), one = _mm_set1_pd(1.0);
    const __m128d tiny = _mm_set1_pd(0x1p-900), huge = _mm_set1_pd(0x1p900);
    const __m128d least = _mm_set1_pd(kQuickCornerLeast * kQuickCornerLeast), amounts = _mm_set1_pd(amount);
    __m128d valid = _mm_castsi128_pd(_mm_set1_epi32(-1));
    size_t i = 0;
    for (; i + 2 <= n; i += 2) {
      const __m128d a = _mm_loadu_pd(edge + 2 * i), b = _mm_loadu_pd(edge + 2 * i + 2);
      const __m128d x = _mm_unpacklo_pd(a, b), y = _mm_unpackhi_pd(a, b);
      const __m128d length2 = _mm_add_pd(_mm_mul_pd(x, x), _mm_mul_pd(y, y));
      valid = _mm_and_pd(valid, _mm_and_pd(_mm_cmpgt_pd(length2, tiny), _mm_cmplt_pd(length2, huge)));
      const __m128d scale = _mm_div_pd(one, _mm_sqrt_pd(length2));
      const __m128d normalX = _mm_mul_pd(y, scale), normalY = _mm_xor_pd(_mm_mul_pd(x, scale), sign);
      _mm_storeu_pd(normal + 2 * i, _mm_unpacklo_pd(normalX, normalY));
      _mm_storeu_pd(normal + 2 * i + 2, _mm_unpackhi_pd(normalX, normalY));
    }
    byNormals = _mm_movemask_pd(valid) == 3;
    for (; i < n && byNormals; ++i)
      byNormals = EdgeNormal(edge[2 * i], edge[2 * i + 1], normal[2 * i], normal[2 * i + 1]);
    if (byNormals) {
      valid = _mm_castsi128_pd(_mm_set1_epi32(-1));
      // Corner i takes the normals of edges i - 1 and i; corner 0 the last edge's.
      i = 0;
      if (n >= 2) {
        byNormals = CornerMoveByNormals(normal[2 * (n - 1)], normal[2 * (n - 1) + 1], normal[0], normal[1], amount,
                                        move[0], move[1]);
        i = 1;
      }
      for (; i + 2 <= n && byNormals; i += 2) {
        const __m128d inA = _mm_loadu_pd(normal + 2 * (i - 1)), inB = _mm_loadu_pd(normal + 2 * i);
        const __m128d outB = _mm_loadu_pd(normal + 2 * (i + 1));
        const __m128d sx = _mm_add_pd(_mm_unpacklo_pd(inA, inB), _mm_unpacklo_pd(inB, outB));
        const __m128d sy = _mm_add_pd(_mm_unpackhi_pd(inA, inB), _mm_unpackhi_pd(inB, outB));
        const __m128d length2 = _mm_add_pd(_mm_mul_pd(sx, sx), _mm_mul_pd(sy, sy));
        valid = _mm_and_pd(valid, _mm_cmpge_pd(length2, least));
        const __m128d scale = _mm_div_pd(amounts, _mm_sqrt_pd(length2));
        const __m128d moveX = _mm_mul_pd(sx, scale), moveY = _mm_mul_pd(sy, scale);
        _mm_storeu_pd(move + 2 * i, _mm_unpacklo_pd(moveX, moveY));
        _mm_storeu_pd(move + 2 * i + 2, _mm_unpackhi_pd(moveX, moveY));
      }
      byNormals = byNormals && _mm_movemask_pd(valid) == 3;
      for (; i < n && byNormals; ++i)
        byNormals = CornerMoveByNormals(normal[2 * (i - 1)], normal[2 * (i - 1) + 1], normal[2 * i],
                                        normal[2 * i + 1], amount, move[2 * i], move[2 * i + 1]);
    }
  }
#else
  for (size_t i = 0; i < n && byNormals; ++i) {
    const cEngineNode* from = corners[i];
    const cEngineNode* to = corners[After(i, n)];
    byNormals = EdgeNormal(to->x - from->x, to->y - from->y, normal[2 * i], normal[2 * i + 1]);
  }
  for (size_t i = 0; i < n && byNormals; ++i) {
    const size_t in = i > 0 ? i - 1 : n - 1;
    byNormals = CornerMoveByNormals(normal[2 * in], normal[2 * in + 1], normal[2 * i], normal[2 * i + 1], amount,
                                    move[2 * i], move[2 * i + 1]);
  }
#endif
  if (!byNormals) {
    // A corner that turns nearly back: its normals nearly cancel, and the headings
    // answer instead.
    const double* heading = JitterHeadings(shape, corners, jitterWork, QuickAtan2);
    for (size_t i = 0; i < n; ++i) {
      const double in = heading[i > 0 ? i - 1 : n - 1];
      const double out = heading[i];
      const double unturned = out - in + M_PI;
      // The library's headings could take the other way at either end of the range.
      if (std::fabs(unturned) <= 0x1p-30 || std::fabs(unturned - 2 * M_PI) <= 0x1p-30)
        return false;
      double sine, cosine;
      QuickSinCos(out - CornerTurn(in, out) / 2, sine, cosine);
      move[2 * i] = amount * cosine;
      move[2 * i + 1] = amount * sine;
    }
  }
  for (size_t i = 0; i < n; ++i) {
    double x, y;
    if (!SumIsSure(corners[i]->x, move[2 * i], x) || !SumIsSure(corners[i]->y, move[2 * i + 1], y))
      return false;
    move[2 * i] = x;
    move[2 * i + 1] = y;
  }
  for (size_t i = 0; i < n; ++i) {
    corners[i]->x = move[2 * i];
    corners[i]->y = move[2 * i + 1];
  }
  return true;
}

void cPolygonEngine::ApplyJitter(cEngineRing* shape)
{
  const double amount = NextJitterAmount();
  if (!DisplaceCornersQuickly(shape, amount))
    DisplaceCorners(shape, amount);
}

namespace polygon_engine {
bool gSkipFarShapes = true;
} // namespace polygon_engine

void cPolygonEngine::SetFarShapeSkipping(bool on)
{
  gSkipFarShapes = on;
}

bool cPolygonEngine::LiesBeyondOutline(const cEngineRing* shape) const
{
  if (!gSkipFarShapes || outlineMaxX < outlineMinX)
    return false;
  // The jitter moves a corner by less than half a unit; a margin far above that and the
  // rounding of the cuts keeps every ring's box apart from the shape's.
  const double minX = shape->minX, minY = shape->minY, maxX = shape->maxX, maxY = shape->maxY;
  return minX > outlineMaxX + kFarShapeMargin || maxX < outlineMinX - kFarShapeMargin ||
         minY > outlineMaxY + kFarShapeMargin || maxY < outlineMinY - kFarShapeMargin;
}

// Moves every corner by `amount` along the bisector of its edges, to the right of the
// direction of travel: outwards for a shape read counter-clockwise.
void cPolygonEngine::DisplaceCorners(cEngineRing* shape, double amount)
{
  double* heading = polygon_engine::JitterHeadings(shape, corners, jitterWork,
                                                   [](double y, double x) { return std::atan2(y, x); });
  const size_t n = corners.size();
  double* move = heading + n;
  for (size_t i = 0; i < n; ++i) {
    CornerMoveByHeadings(heading[i > 0 ? i - 1 : n - 1], heading[i], amount, move[2 * i], move[2 * i + 1]);
  }
  for (size_t i = 0; i < n; ++i) {
    corners[i]->x += move[2 * i];
    corners[i]->y += move[2 * i + 1];
  }
}

void cPolygonEngine::Subtract(const cContour* shapes)
{
  ForgetMarkCandidates();
  if (HasFailed())
    return;
  cEngineRing* list = ContoursToRings(shapes, true, true);
  while (list) {
    cEngineRing* shape = list;
    list = list->next;
    shape->next = nullptr;
    if (HasThreeNodes(shape) && !IsEmpty()) {
      if (!indexed && ++subtractions > kIndexAfter)
        EnterIndex();
      if (indexed && LiesBeyondOutline(shape)) {
        // No ring's box comes near it and it holds none of the set: subtracting it would
        // only delete it. The jitter sequence moves on as if it had been subtracted, so
        // that the later shapes move as they always do.
        if (jitter)
          NextJitterAmount();
        DeleteRing(shape);
        continue;
      }
      // The jitter lists the shape's corners as it moves them.
      if (jitter)
        ApplyJitter(shape);
      SubtractRing(shape, jitter);
    } else {
      DeleteRing(shape);
    }
  }
}

// What a short ring's box tells of it against the shape whose corners are listed. The
// side of a point is a chain of correctly rounded operations, each monotonic in the
// point's coordinates, so the corner of the box farthest to one side of an edge's line
// answers for every node within it exactly as the nodes' own tests would.
namespace polygon_engine {

#ifdef KELVO_ENGINE_WIDE_LANES
// The box tests of SortOutBoxByLines four lines at a time, in the wide registers where the
// processor has them, with the same operations in the same order on each line, so the
// same bits: a pour's shapes have dozens of edges and its queries meet many rings. The
// lanes hold a multiple of four lines. Bits 0 to 3 of the answer: unsure, undecided,
// outside, inside.
__attribute__((target("avx2"))) unsigned LaneFlagsWide(const double* axs, const double* ays, const double* exs,
                                                       const double* eys, size_t count, double minX, double minY,
                                                       double maxX, double maxY)
{
  const __m256d zero = _mm256_setzero_pd(), ones = _mm256_castsi256_pd(_mm256_set1_epi32(-1));
  const __m256d noSign = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7fffffffffffffffll));
  const __m256d scale = _mm256_set1_pd(0x1p-50), least = _mm256_set1_pd(0x1p-960);
  const __m256d boxMinX = _mm256_set1_pd(minX), boxMinY = _mm256_set1_pd(minY);
  const __m256d boxMaxX = _mm256_set1_pd(maxX), boxMaxY = _mm256_set1_pd(maxY);
  __m256d unsureLanes = zero, undecidedLanes = zero, outsideLanes = zero, insideLanes = zero;
  for (size_t k = 0; k < count; k += 4) {
    const __m256d ex = _mm256_loadu_pd(exs + k), ey = _mm256_loadu_pd(eys + k);
    const __m256d ax = _mm256_loadu_pd(axs + k), ay = _mm256_loadu_pd(ays + k);
    const __m256d upX = _mm256_cmp_pd(ey, zero, _CMP_GT_OS), upY = _mm256_cmp_pd(ex, zero, _CMP_GT_OS);
    const __m256d highX = _mm256_blendv_pd(boxMaxX, boxMinX, upX);
    const __m256d highY = _mm256_blendv_pd(boxMinY, boxMaxY, upY);
    const __m256d lowX = _mm256_blendv_pd(boxMinX, boxMaxX, upX);
    const __m256d lowY = _mm256_blendv_pd(boxMaxY, boxMinY, upY);
    const __m256d ph = _mm256_mul_pd(ex, _mm256_sub_pd(highY, ay)), qh = _mm256_mul_pd(ey, _mm256_sub_pd(highX, ax));
    const __m256d pl = _mm256_mul_pd(ex, _mm256_sub_pd(lowY, ay)), ql = _mm256_mul_pd(ey, _mm256_sub_pd(lowX, ax));
    const __m256d dh = _mm256_sub_pd(ph, qh), dl = _mm256_sub_pd(pl, ql);
    const __m256d boundHigh = _mm256_max_pd(
      _mm256_mul_pd(_mm256_add_pd(_mm256_and_pd(ph, noSign), _mm256_and_pd(qh, noSign)), scale), least);
    const __m256d boundLow = _mm256_max_pd(
      _mm256_mul_pd(_mm256_add_pd(_mm256_and_pd(pl, noSign), _mm256_and_pd(ql, noSign)), scale), least);
    const __m256d notSureHigh = _mm256_cmp_pd(_mm256_and_pd(dh, noSign), boundHigh, _CMP_NGT_US);
    const __m256d notSureLow = _mm256_cmp_pd(_mm256_and_pd(dl, noSign), boundLow, _CMP_NGT_US);
    const __m256d out = _mm256_cmp_pd(dh, zero, _CMP_LT_OS), in = _mm256_cmp_pd(dl, zero, _CMP_GT_OS);
    unsureLanes = _mm256_or_pd(unsureLanes, _mm256_or_pd(notSureHigh, _mm256_andnot_pd(out, notSureLow)));
    undecidedLanes = _mm256_or_pd(undecidedLanes, _mm256_andnot_pd(_mm256_or_pd(out, in), ones));
    outsideLanes = _mm256_or_pd(outsideLanes, out);
    insideLanes = _mm256_or_pd(insideLanes, _mm256_andnot_pd(out, in));
  }
  return unsigned(_mm256_movemask_pd(unsureLanes) != 0) | unsigned(_mm256_movemask_pd(undecidedLanes) != 0) << 1 |
         unsigned(_mm256_movemask_pd(outsideLanes) != 0) << 2 | unsigned(_mm256_movemask_pd(insideLanes) != 0) << 3;
}

bool WideLanesAvailable()
{
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}

// Asked once, as the library loads, not on each of the many calls.
const bool kWideLanesAvailable = WideLanesAvailable();
bool gWideLanes = kWideLanesAvailable;
#endif

// Inlined where the index's queries sort out the rings they meet, many to a shape. The
// lanes hold the same lines as edgeLines, a list per coordinate, so that the tests of
// several lines run side by side.
template <typename tLines, typename tLanes>
inline int SortOutBoxByLines(const tLines& edgeLines, const tLanes& lanes, double minX, double minY, double maxX,
                             double maxY, bool chunked)
{
  // Rings near the box with no edge were left out when the index was asked.
  if (chunked)
    return BoxSaysUnknown;
  // Most boxes lie clear of a long shape with every one of its edges deciding: all edges
  // are tested without a branch on the way, and only where a product lies too near zero
  // for the double test to be sure does the walk below answer, as the nodes would.
  {
    const size_t count = lanes.ax.size();
    const double* const axs = lanes.ax.data();
    const double* const ays = lanes.ay.data();
    const double* const exs = lanes.ex.data();
    const double* const eys = lanes.ey.data();
    bool unsure, undecided, outside, inside;
#ifdef KELVO_ENGINE_WIDE_LANES
    if (gWideLanes) {
      const unsigned flags = LaneFlagsWide(axs, ays, exs, eys, count, minX, minY, maxX, maxY);
      unsure = flags & 1;
      undecided = flags & 2;
      outside = flags & 4;
      inside = flags & 8;
    } else
#endif
#ifdef __SSE2__
    {
    // Two lines at a time, with the same operations as one at a time below, so the same
    // bits; the lanes hold an even number of lines.
    const __m128d zero = _mm_setzero_pd(), ones = _mm_castsi128_pd(_mm_set1_epi32(-1));
    const __m128d noSign = _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffffll));
    const __m128d scale = _mm_set1_pd(0x1p-50), least = _mm_set1_pd(0x1p-960);
    const __m128d boxMinX = _mm_set1_pd(minX), boxMinY = _mm_set1_pd(minY);
    const __m128d boxMaxX = _mm_set1_pd(maxX), boxMaxY = _mm_set1_pd(maxY);
    __m128d unsureLanes = zero, undecidedLanes = zero, outsideLanes = zero, insideLanes = zero;
    for (size_t k = 0; k < count; k += 2) {
      const __m128d ex = _mm_loadu_pd(exs + k), ey = _mm_loadu_pd(eys + k);
      const __m128d ax = _mm_loadu_pd(axs + k), ay = _mm_loadu_pd(ays + k);
      const __m128d upX = _mm_cmpgt_pd(ey, zero), upY = _mm_cmpgt_pd(ex, zero);
      const __m128d highX = _mm_or_pd(_mm_and_pd(upX, boxMinX), _mm_andnot_pd(upX, boxMaxX));
      const __m128d highY = _mm_or_pd(_mm_and_pd(upY, boxMaxY), _mm_andnot_pd(upY, boxMinY));
      const __m128d lowX = _mm_or_pd(_mm_and_pd(upX, boxMaxX), _mm_andnot_pd(upX, boxMinX));
      const __m128d lowY = _mm_or_pd(_mm_and_pd(upY, boxMinY), _mm_andnot_pd(upY, boxMaxY));
      const __m128d ph = _mm_mul_pd(ex, _mm_sub_pd(highY, ay)), qh = _mm_mul_pd(ey, _mm_sub_pd(highX, ax));
      const __m128d pl = _mm_mul_pd(ex, _mm_sub_pd(lowY, ay)), ql = _mm_mul_pd(ey, _mm_sub_pd(lowX, ax));
      const __m128d dh = _mm_sub_pd(ph, qh), dl = _mm_sub_pd(pl, ql);
      const __m128d boundHigh =
        _mm_max_pd(_mm_mul_pd(_mm_add_pd(_mm_and_pd(ph, noSign), _mm_and_pd(qh, noSign)), scale), least);
      const __m128d boundLow =
        _mm_max_pd(_mm_mul_pd(_mm_add_pd(_mm_and_pd(pl, noSign), _mm_and_pd(ql, noSign)), scale), least);
      const __m128d notSureHigh = _mm_cmpngt_pd(_mm_and_pd(dh, noSign), boundHigh);
      const __m128d notSureLow = _mm_cmpngt_pd(_mm_and_pd(dl, noSign), boundLow);
      const __m128d out = _mm_cmplt_pd(dh, zero), in = _mm_cmpgt_pd(dl, zero);
      unsureLanes = _mm_or_pd(unsureLanes, _mm_or_pd(notSureHigh, _mm_andnot_pd(out, notSureLow)));
      undecidedLanes = _mm_or_pd(undecidedLanes, _mm_andnot_pd(_mm_or_pd(out, in), ones));
      outsideLanes = _mm_or_pd(outsideLanes, out);
      insideLanes = _mm_or_pd(insideLanes, _mm_andnot_pd(out, in));
    }
    unsure = _mm_movemask_pd(unsureLanes) != 0;
    undecided = _mm_movemask_pd(undecidedLanes) != 0;
    outside = _mm_movemask_pd(outsideLanes) != 0;
    inside = _mm_movemask_pd(insideLanes) != 0;
    }
#else
    {
    unsure = undecided = outside = inside = false;
    for (size_t k = 0; k < count; ++k) {
      const double ex = exs[k], ey = eys[k];
      const bool upX = ey > 0, upY = ex > 0;
      const double highX = upX ? minX : maxX, highY = upY ? maxY : minY;
      const double lowX = upX ? maxX : minX, lowY = upY ? minY : maxY;
      const double ph = ex * (highY - ays[k]), qh = ey * (highX - axs[k]);
      const double pl = ex * (lowY - ays[k]), ql = ey * (lowX - axs[k]);
      const double dh = ph - qh, dl = pl - ql;
      const bool sureHigh = std::fabs(dh) > std::max((std::fabs(ph) + std::fabs(qh)) * 0x1p-50, 0x1p-960);
      const bool sureLow = std::fabs(dl) > std::max((std::fabs(pl) + std::fabs(ql)) * 0x1p-50, 0x1p-960);
      const bool out = dh < 0, in = dl > 0;
      unsure |= !sureHigh | (!out & !sureLow);
      undecided |= !out & !in;
      outside |= out;
      inside |= !out & in;
    }
    }
#endif
    if (!unsure) {
      if (undecided || !outside)
        return BoxSaysUnknown;
      return inside ? BoxSaysClearInside : BoxSaysClear;
    }
  }
  bool outside = false;
  bool inside = false;
  for (const auto& line : edgeLines) {
    const double ex = line.ex, ey = line.ey;
    // The cross product grows with y when ex > 0 and falls with x when ey > 0; side 1 is
    // a negative product.
    const double highX = ey > 0 ? minX : maxX, highY = ex > 0 ? maxY : minY;
    const double lowX = ey > 0 ? maxX : minX, lowY = ex > 0 ? minY : maxY;
    if (SideOfPoint(highX, highY, line.ax, line.ay, ex, ey) == 1)
      outside = true;
    else if (SideOfPoint(lowX, lowY, line.ax, line.ay, ex, ey) <= 0)
      inside = true;
    else
      return BoxSaysUnknown;
  }
  if (!outside)
    return BoxSaysUnknown;
  return inside ? BoxSaysClearInside : BoxSaysClear;
}

} // namespace polygon_engine

int cPolygonEngine::SortOutByBox(double minX, double minY, double maxX, double maxY, bool chunked) const
{
  return SortOutBoxByLines(edgeLines, edgeLanes, minX, minY, maxX, maxY, chunked);
}

bool cPolygonEngine::SetWideLaneUse(bool on)
{
#ifdef KELVO_ENGINE_WIDE_LANES
  gWideLanes = on && kWideLanesAvailable;
  return gWideLanes;
#else
  (void)on;
  return false;
#endif
}

bool cPolygonEngine::FindNearRings(const cEngineRing* shape)
{
  nearRings.clear();
  clearNear.clear();
  walkedNear.clear();
  nearNodes.clear();
  farRuns.clear();
  activeEdges.clear();
  sidedNodes.clear();
  // An edge farther than this beyond one side of the shape's box cannot meet the shape
  // even within the intersection's tolerance, so only the rebuild test can need it.
  const double margin = 1 + 1e-9 * std::max(shape->maxX - shape->minX, shape->maxY - shape->minY);
  clearAsksRebuild = false;
  if (indexed) {
    const size_t cornerCount = corners.size();
    edgeLines.clear();
    edgeLanes.Clear();
    for (size_t e = 0; e < cornerCount; ++e) {
      const cEngineNode* a = corners[e];
      const cEngineNode* b = corners[After(e, cornerCount)];
      edgeLines.push_back({a->x, a->y, b->x - a->x, b->y - a->y});
      edgeLanes.Add(edgeLines.back());
    }
    // The box tests take up to four lines at a time; a line twice tells what it tells once.
    while (edgeLanes.ax.size() % 4)
      edgeLanes.Add(edgeLines.back());
    // Clear rings keep their state: indexed rings are untouched between subtractions,
    // and only the list's rebuild reads the state of a ring it keeps.
    // The rings lie apart at random, and each is read from its record and its first
    // node on: both are fetched a few rings ahead, while the walks of the rings before
    // them go on, rather than waited for one after the other.
    const std::vector<tKeyedRing>& near = RingsTouching(shape);
    const size_t count = near.size();
    for (size_t i = 0; i < count; ++i) {
      if (i + 4 < count)
        __builtin_prefetch(near[i + 4].ring);
      if (i + 2 < count)
        __builtin_prefetch(near[i + 2].ring->first);
      AddNearRing(near[i].ring, shape, margin, near[i].key);
    }
    return !nearRings.empty() || !clearNear.empty();
  }
  for (cEngineRing* ring = rings; ring; ring = ring->next) {
    ring->state = cEngineRing::Untouched;
    if (!ring->first)
      continue;
    if (ring->minX == 2147483647.0)
      ComputeBox(ring);
    if (BoxesTouch(ring, shape))
      AddNearRing(ring, shape, margin, 0);
  }
  return !nearRings.empty();
}

void cPolygonEngine::AddNearRing(cEngineRing* ring, const cEngineRing* shape, double margin, int64_t key)
{
  // A chunk wholly beyond a side of the shape's box holds only edges in node state 1, and
  // one beyond the grown box only edges the walks can leave out.
  // The chunk list lies beyond the ring's first cache line: only a chunked ring reads it.
  const cEngineChunk* const chunks = ring->chunked ? ring->chunks.data() : nullptr;
  const size_t chunkCount = ring->chunked ? ring->chunks.size() : 0;
  if (chunkCount && std::none_of(chunks, chunks + chunkCount, [shape](const cEngineChunk& c) {
        return BoxesTouch(c, shape, 0);
      }))
    return;
  tNearRing near{ring, nearNodes.size(), 0, activeEdges.size(), 0, sidedNodes.size(), 0, 0, farRuns.size(), 0, key};
  bool reaches = false;
  size_t i = 0;
  size_t chunk = 0;
  size_t chunkEnd = 0;
  bool far = false;
  bool coded = false;
  int code = 0;
  cEngineNode* node = ring->first;
  do {
    if (chunk < chunkCount && i == chunkEnd) {
      const cEngineChunk& c = chunks[chunk++];
      far = !BoxesTouch(c, shape, margin);
      chunkEnd += c.count;
      coded = false;
      if (far && c.count > 1) {
        // Its first node may end an edge the shape's tests read; the others only follow.
        node->partner = nullptr;
        node->state = 1;
        node->farRun = int32_t(farRuns.size() + 1);
        farRuns.emplace_back(c, i, ring->tidy);
        nearNodes.push_back(node);
        nearNodes.resize(nearNodes.size() + c.count - 1, nullptr);
        i += c.count;
        node = c.last->next;
        continue;
      }
    }
    cEngineNode* next = node->next;
    node->partner = nullptr;
    node->farRun = 0;
    nearNodes.push_back(node);
    if (far) {
      node->state = 1;
    } else {
      if (!coded)
        code = Outcode(node, shape);
      const int nextCode = Outcode(next, shape);
      if (code & nextCode) {
        node->state = 1;
        if (!BeyondGrownBox(node, next, shape, margin))
          activeEdges.push_back(i);
      } else {
        node->state = 0;
        if (!reaches)
          near.start = i;
        reaches = true;
        activeEdges.push_back(i);
      }
      code = nextCode;
      coded = true;
    }
    node = next;
    ++i;
  } while (node != ring->first);
  if (!reaches) {
    nearNodes.resize(near.nodes);
    activeEdges.resize(near.active);
    farRuns.resize(near.farRuns);
    return;
  }
  ring->state = cEngineRing::NearShape;
  near.count = i;
  near.farRunCount = farRuns.size() - near.farRuns;
  near.activeCount = activeEdges.size() - near.active;
  // The nodes at either end of an active edge, ascending.
  const size_t* edges = &activeEdges[near.active];
  if (edges[near.activeCount - 1] == near.count - 1 && edges[0] != 0)
    sidedNodes.push_back(0);
  for (size_t k = 0; k < near.activeCount; ++k) {
    const size_t e = edges[k];
    if (sidedNodes.size() == near.sided || sidedNodes.back() != e)
      sidedNodes.push_back(e);
    if (e + 1 < near.count)
      sidedNodes.push_back(e + 1);
  }
  near.sidedCount = sidedNodes.size() - near.sided;
  walkedNear.push_back(nearRings.size());
  nearRings.push_back(near);
}


// The nodes not given a side are all in node state 1 and far from the shape, but the
// edges before `corner` have put those on their right into state 2, and the walk
// along each edge starts at the first node not in state 1: the first such node before
// `limit`, or `limit`.
void cPolygonEngine::ListFarRuns(tNearRing& near)
{
  for (size_t r = near.farRuns; r < near.farRuns + near.farRunCount; ++r) {
    const tFarRun& run = farRuns[r];
    cEngineNode* head = run.chunk.first;
    if (!head->farRun)
      continue;
    head->farRun = 0;
    cEngineNode* node = head;
    for (size_t k = 1; k < run.chunk.count; ++k) {
      node = node->next;
      node->partner = nullptr;
      node->farRun = 0;
      node->state = 1;
      nearNodes[near.nodes + run.position + k] = node;
    }
  }
  near.farRunCount = 0;
}

size_t cPolygonEngine::StartBefore(tNearRing& near, size_t limit, size_t corner)
{
  ListFarRuns(near);
  const size_t* sidedBegin = &sidedNodes[near.sided];
  const size_t* sidedEnd = sidedBegin + near.sidedCount;
  const size_t cornerCount = corners.size();
  for (size_t i = 0; i < limit; ++i) {
    if (std::binary_search(sidedBegin, sidedEnd, i))
      continue;
    const cEngineNode* node = nearNodes[near.nodes + i];
    for (size_t e = 0; e < corner; ++e) {
      const cEngineNode* a = corners[e];
      const cEngineNode* b = corners[(e + 1) % cornerCount];
      if (SideOf(node, a, b->x - a->x, b->y - a->y) == 1)
        return i;
    }
  }
  return limit;
}

// Whether an edge left out of the walks lies on or left of the line of an edge of the
// shape, which asks for a rebuild just as such an edge that was walked.
bool cPolygonEngine::QuietEdgeLiesInside()
{
  const size_t cornerCount = corners.size();
  for (const size_t walked : walkedNear) {
    tNearRing& near = nearRings[walked];
    ListFarRuns(near);
    const size_t* edges = &activeEdges[near.active];
    size_t next = 0;
    for (size_t i = 0; i < near.count; ++i) {
      if (next < near.activeCount && edges[next] == i) {
        ++next;
        continue;
      }
      const cEngineNode* p = nearNodes[near.nodes + i];
      const cEngineNode* c = nearNodes[near.nodes + After(i, near.count)];
      for (size_t e = 0; e < cornerCount; ++e) {
        const cEngineNode* a = corners[e];
        const cEngineNode* b = corners[After(e, cornerCount)];
        const double ex = b->x - a->x, ey = b->y - a->y;
        if (SideOf(p, a, ex, ey) <= 0 && SideOf(c, a, ex, ey) <= 0)
          return true;
      }
    }
  }
  return false;
}

namespace polygon_engine {

// How far from a contact the rounding of the side tests and of the intersections may
// put what is one, around the shape.
double ContactTolerance(const cEngineRing* shape)
{
  const double magnitude = std::max(std::max(std::fabs(shape->minX), std::fabs(shape->maxX)),
                                    std::max(std::fabs(shape->minY), std::fabs(shape->maxY)));
  return (magnitude + 1) * 0x1p-46 + 4e-13 * std::hypot(shape->maxX - shape->minX, shape->maxY - shape->minY);
}

} // namespace polygon_engine

// Whether a corner of the shape lies on an edge of a near ring, or a node of such a ring
// on an edge of the shape, within what the rounding of the side tests and of the
// intersections cannot tell apart from a contact. Covers a corner on a corner, a corner
// on an edge and edges overlapping along a line.
bool cPolygonEngine::MeetsNearRingsAtContact(const cEngineRing* shape, double tolerance) const
{
  const size_t cornerCount = corners.size();
  // Every corner lies in the shape's box, the box of its nodes. A node beyond that box
  // grown by the tolerance lies beyond every shape edge's box grown so, and an edge whose
  // grown box misses the shape's holds no corner: rounding keeps those comparisons as
  // they are, so NearSegment would answer false for each corner. Most of the edges a
  // shape cuts begin outside it.
  const double lowX = shape->minX - tolerance, highX = shape->maxX + tolerance;
  const double lowY = shape->minY - tolerance, highY = shape->maxY + tolerance;
  for (const size_t walked : walkedNear) {
    const tNearRing& near = nearRings[walked];
    cEngineNode* const* nodes = &nearNodes[near.nodes];
    const size_t* edges = &activeEdges[near.active];
    for (size_t k = 0; k < near.activeCount; ++k) {
      const cEngineNode* p = nodes[edges[k]];
      const cEngineNode* c = nodes[After(edges[k], near.count)];
      const bool pointNear = !(p->x < lowX || p->x > highX || p->y < lowY || p->y > highY);
      const bool edgeNear = !(std::max(p->x, c->x) + tolerance < shape->minX ||
                              std::min(p->x, c->x) - tolerance > shape->maxX ||
                              std::max(p->y, c->y) + tolerance < shape->minY ||
                              std::min(p->y, c->y) - tolerance > shape->maxY);
      if (pointNear && edgeNear) {
        for (size_t e = 0; e < cornerCount; ++e) {
          const cEngineNode* a = corners[e];
          const cEngineNode* b = corners[After(e, cornerCount)];
          if (NearSegment(p, a, b, tolerance) || NearSegment(a, p, c, tolerance))
            return true;
        }
      } else if (edgeNear) {
        for (size_t e = 0; e < cornerCount; ++e)
          if (NearSegment(corners[e], p, c, tolerance))
            return true;
      } else if (pointNear) {
        for (size_t e = 0; e < cornerCount; ++e)
          if (NearSegment(p, corners[e], corners[After(e, cornerCount)], tolerance))
            return true;
      }
    }
  }
  return false;
}

void cPolygonEngine::SubtractRing(cEngineRing* shape, bool cornersListed)
{
  ComputeBox(shape);
  if (!cornersListed)
    NodesOf(shape, corners);
  bool nearAny = FindNearRings(shape);
  // The trace holds for shapes that cross the rings' edges; at a contact the side tests
  // and the cuts need not agree on which way a ring passes the shape. A shape grown by
  // a little more than their rounding each time has none; the amounts differ, so that
  // one of them misses every node.
  // What the grown shape cuts and traces is then put back where the shape itself puts it,
  // so that exact contacts give exact results.
  const double tolerance = ContactTolerance(shape);
  double growth = 4 * tolerance;
  exactCorners.clear();
  grownCuts.clear();
  // The shape's own tolerance until it grows.
  double contactTolerance = tolerance;
  for (int attempt = 0; attempt < 16 && nearAny && MeetsNearRingsAtContact(shape, contactTolerance); ++attempt) {
    // Clear rings kept theirs.
    for (const size_t walked : walkedNear)
      nearRings[walked].ring->state = cEngineRing::Untouched;
    if (exactCorners.empty())
      for (const cEngineNode* corner : corners)
        exactCorners.push_back({corner->x, corner->y});
    // A corner moved along its bisector moves its edges less the sharper it is.
    growth *= 1.6;
    DisplaceCorners(shape, growth);
    ComputeBox(shape);
    NodesOf(shape, corners);
    nearAny = FindNearRings(shape);
    contactTolerance = ContactTolerance(shape);
  }
  if (!nearAny) {
    // Nothing near: the shape may still lie inside the set as a new hole.
    if (ContainsPoint(shape->first->x, shape->first->y, false)) {
      AddAtFront(shape);
    } else {
      DeleteRing(shape);
    }
    return;
  }

  const size_t cornerCount = corners.size();
  bool rebuild = clearAsksRebuild;
  for (size_t e = 0; e < cornerCount; ++e) {
    cEngineNode* a = corners[e];
    cEngineNode* b = corners[After(e, cornerCount)];
    const double ex = b->x - a->x, ey = b->y - a->y;
    for (const size_t walked : walkedNear) {
      tNearRing& near = nearRings[walked];
      cEngineNode* const* nodes = &nearNodes[near.nodes];
      const size_t n = near.count;
      const size_t walkStart = near.start;
      const size_t* sided = &sidedNodes[near.sided];
      for (size_t k = 0; k < near.sidedCount; ++k) {
        const size_t i = sided[k];
        cEngineNode* node = nodes[i];
        node->side = SideOf(node, a, ex, ey);
        if (node->side == 1) {
          node->state = 2;
          near.start = std::min(near.start, i);
        }
      }
      // The edges in ring order from the walk's start; the cuts are placed once all are
      // known, so that their order can follow the full walk's.
      cuts.clear();
      const size_t* edges = &activeEdges[near.active];
      const size_t count = near.activeCount;
      const size_t from = size_t(std::lower_bound(edges, edges + count, walkStart) - edges);
      for (size_t k = 0; k < count; ++k) {
        // from is at most count.
        const size_t i = edges[from + k < count ? from + k : from + k - count];
        cEngineNode* p = nodes[i];
        cEngineNode* c = nodes[After(i, n)];
        const bool pIn = p->side <= 0;
        const bool cIn = c->side <= 0;
        if (pIn && cIn) {
          rebuild = true;
          continue;
        }
        if (pIn == cIn)
          continue;
        if (cEngineNode* cut = IntersectEdges(p, c, a, b, nodePool))
          cuts.push_back({i, cut, p, c, cIn});
      }
      if (cuts.size() > 1 && cuts.back().edge < walkStart) {
        const size_t fullStart = StartBefore(near, walkStart, e);
        std::sort(cuts.begin(), cuts.end(), [fullStart, n](const tCut& x, const tCut& y) {
          return (x.edge + n - fullStart) % n < (y.edge + n - fullStart) % n;
        });
      }
      for (const tCut& cut : cuts) {
        if (!exactCorners.empty())
          grownCuts.push_back({cut.node, cut.from->x, cut.from->y, cut.to->x, cut.to->y, e});
        InsertIntersectionNode(a, b, cut.node);
        rebuild = true;
        if (!cut.toInside) {
          cut.node->partner = cut.to;
        } else {
          const bool keepEarlier = cut.from->partner && b == shape->first && cut.node->x == b->x &&
                                   cut.node->y == b->y;
          if (!keepEarlier)
            cut.from->partner = cut.node;
        }
      }
    }
  }
  if (!rebuild)
    rebuild = QuietEdgeLiesInside();

  // A grown shape is tested for lying inside the set where it was grown: its corners
  // put back may lie on the set's edges.
  const double firstX = shape->first->x, firstY = shape->first->y;
  if (!exactCorners.empty())
    PutBackGrownShape(tolerance);
  bool passedIntoShape = false;
  if (rebuild)
    Rebuild(passedIntoShape);
  if (HasFailed())
    return;
  if (passedIntoShape) {
    Cleanup();
    DeleteRing(shape);
    return;
  }
  // Every other ring is untouched already; a rebuild has replaced the near ones.
  if (!rebuild)
    for (const size_t walked : walkedNear)
      nearRings[walked].ring->state = cEngineRing::Untouched;
  if (ContainsPoint(firstX, firstY, false)) {
    // Cuts may have added nodes.
    shape->minX = 2147483647.0;
    AddAtFront(shape);
  } else {
    DeleteRing(shape);
  }
}

// The corners of a grown shape go back to where they were, and each cut to where the
// existing edge it lies on meets the shape's edge as it was: the same point for every
// ring that passed through a corner or along an edge, which the cleanup then joins.
void cPolygonEngine::PutBackGrownShape(double tolerance)
{
  const size_t cornerCount = corners.size();
  for (const tGrownCut& cut : grownCuts) {
    const tExactPoint a = exactCorners[cut.edge];
    const tExactPoint b = exactCorners[(cut.edge + 1) % cornerCount];
    const double rx = b.x - a.x, ry = b.y - a.y;
    const double sx = cut.cx - cut.px, sy = cut.cy - cut.py;
    const long double denom = CrossL(rx, ry, sx, sy);
    // Where along the existing edge, which the cut never leaves.
    double u;
    if (denom != 0) {
      u = double(CrossL(cut.px - a.x, cut.py - a.y, rx, ry) / denom);
    } else {
      const double length = sx * sx + sy * sy;
      u = length > 0 ? ((cut.node->x - cut.px) * sx + (cut.node->y - cut.py) * sy) / length : 0;
    }
    const bool within = denom != 0 && u >= 0 && u <= 1;
    u = std::clamp(u, 0.0, 1.0);
    double x = cut.px + u * sx, y = cut.py + u * sy;
    // Level and upright edges keep their coordinate exactly.
    if (cut.px == cut.cx)
      x = cut.px;
    else if (within && a.x == b.x)
      x = a.x;
    if (cut.py == cut.cy)
      y = cut.py;
    else if (within && a.y == b.y)
      y = a.y;
    for (const tExactPoint end : {a, b, tExactPoint{cut.px, cut.py}, tExactPoint{cut.cx, cut.cy}})
      if (std::fabs(x - end.x) <= tolerance && std::fabs(y - end.y) <= tolerance) {
        x = end.x;
        y = end.y;
        break;
      }
    cut.node->x = x;
    cut.node->y = y;
  }
  for (size_t i = 0; i < cornerCount; ++i) {
    corners[i]->x = exactCorners[i].x;
    corners[i]->y = exactCorners[i].y;
  }
}

void cPolygonEngine::Rebuild(bool& passedIntoShape)
{
  // The untouched rings turn around, and the new ones go in front.
  if (indexed) {
    direction = -direction;
  } else {
    cEngineRing* old = rings;
    rings = nullptr;
    for (cEngineRing* ring = old; ring;) {
      cEngineRing* next = ring->next;
      if (!ring->first) {
        ringPool.Free(ring);
      } else if (ring->state == cEngineRing::Untouched) {
        ring->next = rings;
        rings = ring;
      }
      ring = next;
    }
  }
  // A clear ring's trace would be the ring itself from its first node, put at the front
  // where the list's order puts it among the near rings: each run of them between two
  // near rings moves there at once. Clear rings are indexed and kept their state.
  const bool clearRuns = !clearNear.empty();
  if (clearRuns)
    FindClearRuns();
  size_t run = 0;
  // The near rings' node lists were taken before any trace: traces relink nodes of
  // later rings.
  for (const tNearRing& near : nearRings) {
    if (clearRuns)
      MoveClearRun(run++);
    cEngineNode* const* nodes = &nearNodes[near.nodes];
    for (size_t i = 0; i < near.count; ++i) {
      cEngineNode* startNode = nodes[i];
      // The places of far runs' later nodes are empty: the trace through their first
      // node passes them.
      if (!startNode || (startNode->state != 1 && startNode->state != 2))
        continue;
      cEngineRing* ring = ringPool.New();
      ring->first = startNode;
      if (!indexed) {
        ring->next = rings;
        rings = ring;
      }
      cEngineNode* tail = nullptr;
      cEngineNode* current = startNode;
      // Whether the ring comes out as a cleanup would leave it: no node at its
      // neighbour's place, and at least three.
      bool repeats = false;
      size_t traced = 0;
      bool passedRuns = false;
      for (;;) {
        current->state = 3;
        if (tail) {
          repeats |= tail->x == current->x && tail->y == current->y;
          tail->next = current;
        }
        tail = current;
        ++traced;
        if (current->farRun) {
          // A far run's nodes follow one another as they did, and none has a partner.
          const tFarRun& run = farRuns[size_t(current->farRun - 1)];
          repeats |= !run.tidy;
          traced += run.chunk.count - 1;
          passedRuns = true;
          current = run.chunk.last;
          tail = current;
        }
        cEngineNode* following;
        if (current->partner) {
          passedIntoShape = true;
          cEngineNode* s = current->partner;
          int guard = 0;
          for (;;) {
            cEngineNode* copy = nodePool.New();
            copy->x = s->x;
            copy->y = s->y;
            copy->state = 3;
            repeats |= tail->x == copy->x && tail->y == copy->y;
            tail->next = copy;
            tail = copy;
            ++traced;
            if (s->partner) {
              following = s->partner;
              break;
            }
            s = s->next;
            // Round the shape without meeting a partner: the links are broken, and
            // going on would only copy its nodes again and again.
            if (s == current->partner || ++guard > 1 << 24) {
              Fail(71, s);
              return;
            }
          }
          current->partner = nullptr;
        } else {
          following = current->next;
        }
        if (following == startNode) {
          repeats |= tail->x == startNode->x && tail->y == startNode->y;
          tail->next = startNode;
          ring->tidy = !repeats && traced >= 3;
          if (indexed)
            IndexAtFront(ring, passedRuns);
          break;
        }
        if (following->state == 3) {
          Fail(71, following);
          return;
        }
        if (following->state != 1 && following->state != 2) {
          Fail(72, following);
          return;
        }
        current = following;
      }
    }
    // Covered nodes that no trace reached go with their old ring record.
    for (size_t i = 0; i < near.count; ++i)
      if (nodes[i] && nodes[i]->state == 0)
        nodePool.Free(nodes[i]);
    if (indexed)
      Unindex(near.ring);
    ringPool.Free(near.ring);
  }
  if (clearRuns) {
    MoveClearRun(run);
    for (const tClearRing& clear : clearNear)
      held[clear.keyId].key += clearRunKeys[clear.run].shift;
    // The moves leave the gaps between a run's keys as they were, so the range grows
    // faster than the rings entered; renumbered it stays where every sum is exact.
    if (highestKey - lowestKey > kWidestKeyRange)
      RenumberKeys();
  }
}

// Each clear ring's run: how many near rings lie before it in the list's order.
void cPolygonEngine::FindClearRuns()
{
  const size_t near = nearRings.size();
  nearKeys.resize(near);
  for (size_t i = 0; i < near; ++i)
    nearKeys[i] = nearRings[i].key;
  constexpr int64_t none = std::numeric_limits<int64_t>::max();
  clearRunKeys.assign(near + 1, {none, -none, 0});
  const int64_t* keysBegin = nearKeys.data();
  for (tClearRing& clear : clearNear) {
    // The near keys below this one, without a branch on the keys: the rings lie in the
    // runs at random. Few near rings, as most shapes meet, are counted in a row; more by
    // a search whose steps are the same for every ring.
    size_t run = 0;
    if (near <= 16) {
      for (size_t i = 0; i < near; ++i)
        run += size_t(keysBegin[i] < clear.key);
    } else {
      const int64_t* base = keysBegin;
      for (size_t left = near; left > 1;) {
        const size_t half = left / 2;
        base += base[half] < clear.key ? half : 0;
        left -= half;
      }
      run = size_t(base - keysBegin) + size_t(*base < clear.key);
    }
    clear.run = uint32_t(run);
    tClearRun& runKeys = clearRunKeys[run];
    runKeys.lowest = std::min(runKeys.lowest, clear.key);
    runKeys.highest = std::max(runKeys.highest, clear.key);
  }
}

// The run's rings go to the front in their order, as one trace each would put them:
// the first of them right before the present front, the others before it by their
// distance in the list.
void cPolygonEngine::MoveClearRun(size_t run)
{
  tClearRun& runKeys = clearRunKeys[run];
  if (runKeys.lowest > runKeys.highest)
    return;
  // The front in the list's order from now on, and each key's place in it.
  const int64_t front = direction > 0 ? lowestKey : -highestKey;
  runKeys.shift = (front - 1 + runKeys.lowest) * direction;
  const int64_t newFront = front - 1 - (runKeys.highest - runKeys.lowest);
  if (direction > 0)
    lowestKey = newFront;
  else
    highestKey = -newFront;
}

void cPolygonEngine::RenumberKeys()
{
  // From the held entries, in a row, rather than the rings' records.
  const int64_t d = direction;
  renumbered.clear();
  for (size_t keyId = 0; keyId < held.size(); ++keyId)
    if (held[keyId].key != kFreeKey)
      renumbered.push_back({held[keyId].key * d, nullptr, uint32_t(keyId)});
  SortByKey(renumbered, touchingWork);
  const int64_t count = int64_t(renumbered.size());
  for (int64_t i = 0; i < count; ++i)
    held[renumbered[size_t(i)].keyId].key = i * d;
  lowestKey = d > 0 ? 0 : 1 - count;
  highestKey = d > 0 ? count - 1 : 0;
}

// Runs of nodes at identical coordinates become one node; a ring left with fewer than
// three loses its nodes. True when a node went.
bool cPolygonEngine::TidyNodes(cEngineRing* ring, tEnginePool<cEngineNode>& pool)
{
  ring->tidy = true;
  if (!ring->first)
    return false;
  int n = NodeCount(ring);
  const int before = n;
  cEngineNode* node = ring->first;
  int unchanged = 0;
  while (n > 1 && unchanged < n) {
    cEngineNode* next = node->next;
    if (next->x == node->x && next->y == node->y) {
      node->next = next->next;
      if (ring->first == next)
        ring->first = node;
      pool.Free(next);
      --n;
      unchanged = 0;
    } else {
      node = next;
      ++unchanged;
    }
  }
  if (n < 3) {
    node = ring->first;
    for (int i = 0; i < n; ++i) {
      cEngineNode* next = node->next;
      pool.Free(node);
      node = next;
    }
    ring->first = nullptr;
  }
  return n != before;
}

void cPolygonEngine::Cleanup()
{
  // Only rings made or changed since the last cleanup can need it; every ring is in
  // state 0 already after a rebuild.
  if (indexed) {
    while (!untidyRings.empty()) {
      cEngineRing* ring = untidyRings.back();
      untidyRings.pop_back();
      ring->untidySlot = kNoSlot;
      if (!TidyNodes(ring, nodePool))
        continue;
      if (ring->first) {
        // The same box, but the chunks follow the nodes, and the entries what they are.
        ComputeBox(ring);
        RefreshEntries(ring);
      } else {
        Unindex(ring);
        ringPool.Free(ring);
      }
    }
    return;
  }
  for (cEngineRing* ring = rings; ring; ring = ring->next) {
    ring->state = cEngineRing::Untouched;
    if (ring->tidy)
      continue;
    ring->minX = 2147483647.0;
    TidyNodes(ring, nodePool);
  }
}

void cPolygonEngine::AddAtFront(cEngineRing* ring)
{
  if (indexed) {
    IndexAtFront(ring);
  } else {
    ring->next = rings;
    rings = ring;
  }
}

void cPolygonEngine::EnterIndex()
{
  indexRings.clear();
  double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
  int64_t key = 0;
  for (cEngineRing* ring = rings; ring;) {
    cEngineRing* next = ring->next;
    if (!ring->first) {
      // Empty rings stand for nothing; the list would drop them at its next rebuild.
      ringPool.Free(ring);
    } else {
      if (ring->minX == 2147483647.0)
        ComputeBox(ring);
      ring->state = cEngineRing::Untouched;
      ring->keyId = NewKey(key++);
      ring->next = nullptr;
      indexRings.push_back(ring);
      minX = std::min(minX, ring->minX);
      minY = std::min(minY, ring->minY);
      maxX = std::max(maxX, ring->maxX);
      maxY = std::max(maxY, ring->maxY);
    }
    ring = next;
  }
  rings = nullptr;
  indexed = true;
  direction = 1;
  lowestKey = 0;
  highestKey = key - 1;
  if (indexRings.empty())
    minX = minY = maxX = maxY = 0;
  // Rings only shrink or split, so the outline's box holds every later ring; cells
  // at the border take whatever rounding puts outside.
  gridX = minX;
  gridY = minY;
  cellWidth = std::max((maxX - minX) / kGridCells, 1.0);
  cellHeight = std::max((maxY - minY) / kGridCells, 1.0);
  cells.resize(size_t(kGridCells) * kGridCells);
  // Room for every cell's first run, which most cells take.
  cellStore.reserve(size_t(kGridCells) * kGridCells * 4);
  for (size_t i = 0; i < indexRings.size(); ++i) {
    indexRings[i]->slot = i;
    Register(indexRings[i]);
  }
}

void cPolygonEngine::LeaveIndex()
{
  if (!indexed)
    return;
  ForgetMarkCandidates();
  // In the list's order, by the keys beside the rings (each ring's own).
  const int64_t d = direction;
  renumbered.clear();
  for (cEngineRing* ring : indexRings)
    renumbered.push_back({held[ring->keyId].key * d, ring, ring->keyId});
  SortByKey(renumbered, touchingWork);
  for (size_t i = 0; i < indexRings.size(); ++i)
    indexRings[i] = renumbered[i].ring;
  for (size_t i = 0; i < indexRings.size(); ++i) {
    indexRings[i]->next = i + 1 < indexRings.size() ? indexRings[i + 1] : nullptr;
    indexRings[i]->untidySlot = kNoSlot;
  }
  rings = indexRings.empty() ? nullptr : indexRings.front();
  EmptyIndex();
  wideRings.clear();
  untidyRings.clear();
  indexRings.clear();
  indexed = false;
}

uint32_t cPolygonEngine::NewKey(int64_t key)
{
  if (freeKeys.empty()) {
    held.emplace_back();
    held.back().key = key;
    // Its box meets nothing until the ring is registered.
    constexpr double never = std::numeric_limits<double>::infinity();
    keyMinX.push_back(never);
    keyMinY.push_back(never);
    keyMaxX.push_back(-never);
    keyMaxY.push_back(-never);
    return uint32_t(held.size() - 1);
  }
  const uint32_t id = freeKeys.back();
  freeKeys.pop_back();
  held[id].key = key;
  return id;
}

int32_t cPolygonEngine::CellX(double x) const
{
  const double d = (x - gridX) / cellWidth;
  return d <= 0 ? 0 : d >= kGridCells - 1 ? kGridCells - 1 : int32_t(d);
}

int32_t cPolygonEngine::CellY(double y) const
{
  const double d = (y - gridY) / cellHeight;
  return d <= 0 ? 0 : d >= kGridCells - 1 ? kGridCells - 1 : int32_t(d);
}

// Enters a ring with its box computed in the cells of its box, or among the wide rings,
// and among the rings awaiting a cleanup.
void cPolygonEngine::Register(cEngineRing* ring)
{
  ring->cellX0 = CellX(ring->minX);
  ring->cellY0 = CellY(ring->minY);
  ring->cellX1 = CellX(ring->maxX);
  ring->cellY1 = CellY(ring->maxY);
  ring->wide = int64_t(ring->cellX1 - ring->cellX0 + 1) * (ring->cellY1 - ring->cellY0 + 1) > kWideCells;
  tHeldRing& entry = held[ring->keyId];
  entry.minX = ring->minX;
  entry.minY = ring->minY;
  entry.maxX = ring->maxX;
  entry.maxY = ring->maxY;
  entry.ring = ring;
  entry.chunked = ring->chunked;
  SetKeyBox(ring);
  if (ring->wide) {
    wideRings.push_back(ring);
  } else {
    cellEntries += size_t(ring->cellX1 - ring->cellX0 + 1) * size_t(ring->cellY1 - ring->cellY0 + 1);
    const tCellEntry entry{ring->keyId, uint8_t(ring->cellX0), uint8_t(ring->cellY0)};
    for (int32_t y = ring->cellY0; y <= ring->cellY1; ++y)
      for (int32_t x = ring->cellX0; x <= ring->cellX1; ++x)
        AddToCell(size_t(y) * kGridCells + size_t(x), entry);
  }
  if (!ring->tidy) {
    ring->untidySlot = untidyRings.size();
    untidyRings.push_back(ring);
  }
}

// As ComputeBox, but a far run the trace passed is one chunk as it was: its box holds
// its nodes and the node after it, which the trace kept after it. Whether the ring is
// chunked goes by its nodes as in ComputeBox.
void cPolygonEngine::ComputeBoxOfTraced(cEngineRing* ring)
{
  std::vector<cEngineChunk>& chunks = ring->chunks;
  chunks.clear();
  ring->chunked = false;
  double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
  cEngineNode* node = ring->first;
  size_t nodes = 0;
  size_t inChunk = kChunkNodes;
  do {
    if (node->farRun) {
      const cEngineChunk& run = farRuns[size_t(node->farRun - 1)].chunk;
      if (!chunks.empty())
        Extend(chunks.back(), node);
      chunks.push_back(run);
      minX = std::min(minX, run.minX);
      minY = std::min(minY, run.minY);
      maxX = std::max(maxX, run.maxX);
      maxY = std::max(maxY, run.maxY);
      nodes += run.count;
      inChunk = kChunkNodes;
      node = run.last->next;
      continue;
    }
    minX = std::min(minX, node->x);
    minY = std::min(minY, node->y);
    maxX = std::max(maxX, node->x);
    maxY = std::max(maxY, node->y);
    if (inChunk == kChunkNodes) {
      if (!chunks.empty())
        Extend(chunks.back(), node);
      chunks.push_back({node->x, node->y, node->x, node->y, node, node, 0});
      inChunk = 0;
    }
    cEngineChunk& chunk = chunks.back();
    Extend(chunk, node);
    chunk.last = node;
    ++chunk.count;
    ++inChunk;
    ++nodes;
    node = node->next;
  } while (node != ring->first);
  ring->minX = minX;
  ring->minY = minY;
  ring->maxX = maxX;
  ring->maxY = maxY;
  if (nodes <= 2 * kChunkNodes)
    chunks.clear();
  else
    Extend(chunks.back(), ring->first);
  ring->chunked = !chunks.empty();
}

void cPolygonEngine::IndexAtFront(cEngineRing* ring, bool traced)
{
  if (traced)
    ComputeBoxOfTraced(ring);
  else
    ComputeBox(ring);
  ring->keyId = NewKey(direction > 0 ? --lowestKey : ++highestKey);
  ring->slot = indexRings.size();
  indexRings.push_back(ring);
  Register(ring);
}

namespace polygon_engine {

void RemoveFrom(std::vector<cEngineRing*>& list, const cEngineRing* ring)
{
  auto it = std::find(list.begin(), list.end(), ring);
  *it = list.back();
  list.pop_back();
}


} // namespace polygon_engine

void cPolygonEngine::RefreshEntries(const cEngineRing* ring)
{
  tHeldRing& entry = held[ring->keyId];
  entry.minX = ring->minX;
  entry.minY = ring->minY;
  entry.maxX = ring->maxX;
  entry.maxY = ring->maxY;
  entry.chunked = ring->chunked;
  SetKeyBox(ring);
}

void cPolygonEngine::SetKeyBox(const cEngineRing* ring, bool indexed)
{
  // Wide rings are met by their own list, after the cells or the boxes.
  const uint32_t keyId = ring->keyId;
  constexpr double never = std::numeric_limits<double>::infinity();
  const bool meets = indexed && !ring->wide;
  keyMinX[keyId] = meets ? ring->minX : never;
  keyMinY[keyId] = meets ? ring->minY : never;
  keyMaxX[keyId] = meets ? ring->maxX : -never;
  keyMaxY[keyId] = meets ? ring->maxY : -never;
}

void cPolygonEngine::AddToCell(size_t index, tCellEntry entry)
{
  tCell& cell = cells[index];
  if (cell.size == cell.room) {
    // The old run stays behind unused: what all runs ever took stays below twice the room
    // the cells have.
    const uint32_t room = cell.room ? 2 * cell.room : 4;
    const uint32_t begin = uint32_t(cellStore.size());
    cellStore.resize(size_t(begin) + room);
    std::copy(cellStore.begin() + cell.begin, cellStore.begin() + cell.begin + cell.size, cellStore.begin() + begin);
    cell.begin = begin;
    cell.room = room;
  }
  cellStore[cell.begin + cell.size++] = entry;
}

// As a list's removal: the last entry takes the place of the one that goes.
void cPolygonEngine::RemoveFromCell(size_t index, uint32_t keyId)
{
  tCell& cell = cells[index];
  tCellEntry* entries = cellStore.data() + cell.begin;
  tCellEntry* at = std::find_if(entries, entries + cell.size, [keyId](const tCellEntry& e) { return e.keyId == keyId; });
  *at = entries[cell.size - 1];
  --cell.size;
}

void cPolygonEngine::EmptyIndex()
{
  std::fill(cells.begin(), cells.end(), tCell());
  cellStore.clear();
  held.clear();
  keyMinX.clear();
  keyMinY.clear();
  keyMaxX.clear();
  keyMaxY.clear();
  cellEntries = 0;
  freeKeys.clear();
}

// Takes a ring out of the index; its record is the caller's to free.
void cPolygonEngine::Unindex(cEngineRing* ring)
{
  if (ring->wide) {
    RemoveFrom(wideRings, ring);
  } else {
    cellEntries -= size_t(ring->cellX1 - ring->cellX0 + 1) * size_t(ring->cellY1 - ring->cellY0 + 1);
    for (int32_t y = ring->cellY0; y <= ring->cellY1; ++y)
      for (int32_t x = ring->cellX0; x <= ring->cellX1; ++x)
        RemoveFromCell(size_t(y) * kGridCells + size_t(x), ring->keyId);
  }
  SetKeyBox(ring, false);
  indexRings[ring->slot] = indexRings.back();
  indexRings[ring->slot]->slot = ring->slot;
  indexRings.pop_back();
  freeKeys.push_back(ring->keyId);
  held[ring->keyId].key = kFreeKey;
  if (ring->untidySlot != kNoSlot) {
    untidyRings[ring->untidySlot] = untidyRings.back();
    untidyRings[ring->untidySlot]->untidySlot = ring->untidySlot;
    untidyRings.pop_back();
    ring->untidySlot = kNoSlot;
  }
}

const std::vector<cPolygonEngine::tKeyedRing>& cPolygonEngine::RingsTouching(const cEngineRing* shape)
{
  touching.clear();
  clearNear.clear();
  const int64_t d = direction;
  const int32_t x0 = CellX(shape->minX), x1 = CellX(shape->maxX);
  const int32_t y0 = CellY(shape->minY), y1 = CellY(shape->maxY);
  // The entries whose boxes touch the shape's, each ring in the first cell of the query
  // it is in; gathered without a branch per entry, which would be mispredicted at
  // random.
  size_t gathered = 0;
  const size_t queryCells = size_t(x1 - x0 + 1) * size_t(y1 - y0 + 1);
  // A long shape's box spans many cells, whose entries lie apart: reading every key's
  // box in a row then costs less, and meets each ring once without a test.
  const size_t keyCount = held.size();
  if (queryCells * cellEntries > size_t(kGridCells) * kGridCells * keyCount / 8) {
    if (candidates.size() < keyCount)
      candidates.resize(keyCount);
    uint32_t* out = candidates.data();
    const double* minXs = keyMinX.data();
    const double* minYs = keyMinY.data();
    const double* maxXs = keyMaxX.data();
    const double* maxYs = keyMaxY.data();
    const double sMinX = shape->minX, sMinY = shape->minY, sMaxX = shape->maxX, sMaxY = shape->maxY;
    for (size_t k = 0; k < keyCount; ++k) {
      out[gathered] = uint32_t(k);
      gathered += size_t((minXs[k] <= sMaxX) & (sMinX <= maxXs[k]) & (minYs[k] <= sMaxY) & (sMinY <= maxYs[k]));
    }
  } else
  for (int32_t y = y0; y <= y1; ++y)
    for (int32_t x = x0; x <= x1; ++x) {
      const tCell& cell = cells[size_t(y) * kGridCells + size_t(x)];
      if (candidates.size() < gathered + cell.size)
        candidates.resize(2 * (gathered + cell.size));
      uint32_t* out = candidates.data() + gathered;
      size_t n = 0;
      const tCellEntry* cellBegin = cellStore.data() + cell.begin;
      for (const tCellEntry* cellEntryAt = cellBegin; cellEntryAt != cellBegin + cell.size; ++cellEntryAt) {
        const tCellEntry& cellEntry = *cellEntryAt;
        out[n] = cellEntry.keyId;
        // A ring met in an earlier cell of the query is told by its entry alone: its
        // held record, a cache line apart from the others, is read once.
        const bool first =
          (std::max(int32_t(cellEntry.cellX0), x0) == x) & (std::max(int32_t(cellEntry.cellY0), y0) == y);
        if (!first)
          continue;
        const tHeldRing& entry = held[cellEntry.keyId];
        const bool meets = (entry.minX <= shape->maxX) & (shape->minX <= entry.maxX) & (entry.minY <= shape->maxY) &
                           (shape->minY <= entry.maxY);
        n += size_t(meets);
      }
      gathered += n;
    }
  for (size_t i = 0; i < gathered; ++i) {
    const uint32_t keyId = candidates[i];
    // The held records lie a cache line each, met at random: fetched a few ahead.
    if (i + 8 < gathered)
      __builtin_prefetch(&held[candidates[i + 8]]);
    const tHeldRing& entry = held[keyId];
    // Left out before the sort: a ring none of whose edges reaches the box. Indexed
    // rings have nodes; only those whose box reaches over a corner of the shape's are
    // read, which are few.
    const bool reaches = BoxReachesBox(entry.minX, entry.minY, entry.maxX, entry.maxY, shape);
    if (!entry.chunked && !reaches && RingStaysBeyondBox(entry.ring, shape))
      continue;
    const int sorted = SortOutBoxByLines(edgeLines, edgeLanes, entry.minX, entry.minY, entry.maxX, entry.maxY, entry.chunked);
    if (sorted == BoxSaysUnknown) {
      touching.push_back({entry.key * d, entry.ring, keyId});
    } else {
      clearNear.emplace_back(entry.key * d, keyId);
      clearAsksRebuild |= sorted == BoxSaysClearInside;
    }
  }
  for (cEngineRing* ring : wideRings)
    if (BoxesTouch(ring, shape) && !RingStaysBeyondBox(ring, shape)) {
      const int sorted = ring->first ? SortOutByBox(ring->minX, ring->minY, ring->maxX, ring->maxY, ring->chunked)
                                     : int32_t(BoxSaysUnknown);
      if (sorted == BoxSaysUnknown) {
        touching.push_back({held[ring->keyId].key * d, ring, ring->keyId});
      } else {
        clearNear.emplace_back(held[ring->keyId].key * d, ring->keyId);
        clearAsksRebuild |= sorted == BoxSaysClearInside;
      }
    }
  SortByKey(touching, touchingWork);
  return touching;
}

// The keys differ from ring to ring, and lie close together: a radix sort on their
// distance from the smallest, a byte at a time, takes them in a few passes.
void cPolygonEngine::SortByKey(std::vector<tKeyedRing>& list, std::vector<tKeyedRing>& work)
{
  const size_t n = list.size();
  if (n < 64) {
    std::sort(list.begin(), list.end(), [](const tKeyedRing& a, const tKeyedRing& b) { return a.key < b.key; });
    return;
  }
  int64_t lowest = list[0].key, highest = list[0].key;
  for (const tKeyedRing& item : list) {
    lowest = std::min(lowest, item.key);
    highest = std::max(highest, item.key);
  }
  const uint64_t range = uint64_t(highest) - uint64_t(lowest);
  work.resize(n);
  tKeyedRing* from = list.data();
  tKeyedRing* to = work.data();
  for (int shift = 0; shift < 64 && (range >> shift) != 0; shift += 8) {
    size_t counts[257] = {};
    for (size_t i = 0; i < n; ++i)
      ++counts[((uint64_t(from[i].key) - uint64_t(lowest)) >> shift & 255) + 1];
    for (size_t b = 1; b < 257; ++b)
      counts[b] += counts[b - 1];
    for (size_t i = 0; i < n; ++i)
      to[counts[(uint64_t(from[i].key) - uint64_t(lowest)) >> shift & 255]++] = from[i];
    std::swap(from, to);
  }
  if (from != list.data())
    std::copy(from, from + n, list.data());
}

void cPolygonEngine::RemoveRingsInside(const cContour* list)
{
  ForgetMarkCandidates();
  if (HasFailed())
    return;
  LeaveIndex();
  std::vector<cEngineRing*> going;
  for (cEngineRing* ring = rings; ring; ring = ring->next) {
    if (!ring->first)
      continue;
    const int32_t x = int32_t(ring->first->x);
    const int32_t y = int32_t(ring->first->y);
    int inside = 0;
    for (const cContour* c = list; c && !c->IsTerminator(); c = c->Next())
      if (c->ContainsPoint(x, y, 0, false))
        ++inside;
    if (inside % 2)
      going.push_back(ring);
  }
  if (!going.empty())
    FollowGoingRings(going);
  for (cEngineRing* ring : going) {
    FreeNodes(ring->first);
    ring->first = nullptr;
    ring->minX = 2147483647.0;
  }
}

// Outer rings and holes alternate from the outside in, and every subtraction relies on
// it: each ring bounds the area on its right. A ring that the list takes by its first
// node alone would break that where the list crosses a piece: the holes of an outer
// ring that goes would stand around nothing, and the islands of a hole that goes would
// lie on the area of the ring around that hole. So a ring inside a going one also goes
// when the nearest ring that stays around it turns the same way (for none, the way of
// a hole); the rings inside it are then decided against that same ring.
void cPolygonEngine::FollowGoingRings(std::vector<cEngineRing*>& going)
{
  for (cEngineRing* ring = rings; ring; ring = ring->next)
    if (ring->first && ring->minX == 2147483647.0)
      ComputeBox(ring);
  std::unordered_set<const cEngineRing*> goes(going.begin(), going.end());
  tBoxGrid grid(going);
  std::vector<std::pair<double, cEngineRing*>> inside;
  for (cEngineRing* ring = rings; ring; ring = ring->next) {
    if (!ring->first || goes.count(ring))
      continue;
    const double x = ring->first->x, y = ring->first->y;
    for (const cEngineRing* around : grid.At(x, y))
      if (RingContainsPoint(around, x, y, true)) {
        inside.push_back({std::abs(RingArea(ring)), ring});
        break;
      }
  }
  // Larger rings first: a ring around another is larger than it.
  std::sort(inside.begin(), inside.end(),
            [](const auto& a, const auto& b) { return a.first > b.first; });
  for (const auto& [area, ring] : inside) {
    const double x = ring->first->x, y = ring->first->y;
    const cEngineRing* around = nullptr;
    double aroundArea = 0;
    for (cEngineRing* other = rings; other; other = other->next) {
      if (!other->first || other == ring || BoxExcludes(other, x, y) || goes.count(other))
        continue;
      const double otherArea = std::abs(RingArea(other));
      if (otherArea > area && (!around || otherArea < aroundArea) && RingContainsPoint(other, x, y, true)) {
        around = other;
        aroundArea = otherArea;
      }
    }
    const bool aroundClockwise = around && IsRingClockwise(around);
    if (IsRingClockwise(ring) == aroundClockwise) {
      going.push_back(ring);
      goes.insert(ring);
    }
  }
}

bool cPolygonEngine::ContainsPoint(double x, double y, bool onBoundary) const
{
  // The parity does not depend on the order of the rings, and every ring whose box holds
  // the point is in the point's cell or wide; the others give 0.
  bool inside = false;
  // True on the boundary.
  const auto visitRing = [&](const cEngineRing* ring) {
    if (BoxExcludes(ring, x, y))
      return false;
    const int where = ClassifyPoint(ring, x, y);
    if (where == 1)
      inside = !inside;
    return where == 2;
  };
  if (indexed) {
    const tCell& cell = cells[size_t(CellY(y)) * kGridCells + size_t(CellX(x))];
    for (uint32_t i = 0; i < cell.size; ++i)
      if (visitRing(held[cellStore[cell.begin + i].keyId].ring))
        return onBoundary;
    for (const cEngineRing* ring : wideRings)
      if (visitRing(ring))
        return onBoundary;
    return inside;
  }
  for (const cEngineRing* ring = rings; ring; ring = ring->next)
    if (visitRing(ring))
      return onBoundary;
  return inside;
}

void cPolygonEngine::Arrange()
{
  ForgetMarkCandidates();
  LeaveIndex();
  std::vector<cEngineRing*> outer;
  std::vector<cEngineRing*> holes;
  for (cEngineRing* ring = rings; ring;) {
    cEngineRing* next = ring->next;
    if (!ring->first) {
      ringPool.Free(ring);
      ring = next;
      continue;
    }
    // Boxes spare the point tests below and in marking most walks.
    if (ring->minX == 2147483647.0)
      ComputeBox(ring);
    if (IsRingClockwise(ring)) {
      ring->state = cEngineRing::Outer;
      outer.push_back(ring);
    } else {
      ring->state = cEngineRing::Hole;
      holes.push_back(ring);
    }
    ring = next;
  }
  rings = nullptr;
  // Only outer rings whose box holds a point can hold it; a grid of their boxes finds
  // those, and the point tests then go in the order of the list being built.
  for (cEngineRing* ring : outer)
    ring->slot = kNoSlot;
  tBoxGrid grid(outer);
  std::vector<std::pair<size_t, cEngineRing*>> candidates;
  // Each outer ring goes before the first ring around it, so islands in holes come
  // before the rings that surround them.
  std::vector<cEngineRing*> ordered;
  for (cEngineRing* ring : outer) {
    const double x = ring->first->x, y = ring->first->y;
    candidates.clear();
    for (cEngineRing* around : grid.At(x, y))
      if (around->slot != kNoSlot && !BoxExcludes(around, x, y))
        candidates.push_back({size_t(std::find(ordered.begin(), ordered.end(), around) - ordered.begin()), around});
    std::sort(candidates.begin(), candidates.end());
    size_t at = ordered.size();
    for (const auto& [position, around] : candidates)
      if (RingContainsPoint(around, x, y, true)) {
        at = position;
        break;
      }
    ordered.insert(ordered.begin() + long(at), ring);
    // Placed: later rings may find it.
    ring->slot = 0;
  }
  // Each hole follows the first ring of the list around it, in the order of the holes.
  for (size_t i = 0; i < ordered.size(); ++i)
    ordered[i]->slot = i;
  std::vector<std::vector<cEngineRing*>> taken(ordered.size());
  std::vector<cEngineRing*> left;
  for (cEngineRing* hole : holes) {
    const double x = hole->first->x, y = hole->first->y;
    candidates.clear();
    for (cEngineRing* around : grid.At(x, y))
      if (!BoxExcludes(around, x, y))
        candidates.push_back({around->slot, around});
    std::sort(candidates.begin(), candidates.end());
    bool placed = false;
    for (const auto& [position, around] : candidates)
      if (RingContainsPoint(around, x, y, true)) {
        taken[position].push_back(hole);
        placed = true;
        break;
      }
    if (!placed)
      left.push_back(hole);
  }
  std::vector<cEngineRing*> result;
  for (size_t i = 0; i < ordered.size(); ++i) {
    result.push_back(ordered[i]);
    result.insert(result.end(), taken[i].begin(), taken[i].end());
  }
  for (size_t i = 0; i < result.size(); ++i)
    result[i]->next = i + 1 < result.size() ? result[i + 1] : nullptr;
  rings = result.empty() ? nullptr : result.front();
  if (!left.empty()) {
    for (cEngineRing* hole : left)
      DeleteRing(hole);
    // The rings are sound here; only the set they make is not.
    Clear();
    Fail(73, nullptr);
  }
}

void cPolygonEngine::EnsureArranged()
{
  if (arranged || HasFailed())
    return;
  Arrange();
  arranged = !HasFailed();
}

bool cPolygonEngine::MarkPieceAt(int32_t x, int32_t y, bool withCircle, int32_t value,
                                 int32_t circleX, int32_t circleY, int32_t circleRadius)
{
  if (HasFailed())
    return false;
  LeaveIndex();
  EnsureArranged();
  if (!markCandidatesListed) {
    // A hole or a marked ring never becomes a candidate again.
    for (cEngineRing* ring = rings; ring; ring = ring->next)
      if (ring->state == cEngineRing::Outer || ring->state == cEngineRing::ContactMarked)
        markCandidates.push_back({ring->minX, ring->minY, ring->maxX, ring->maxY, ring});
    markCandidatesListed = true;
  }
  // A hole the point lies in passes the scan on to the rings after it; the rings between
  // an outer ring and the next candidate are that ring's holes.
  for (const tMarkCandidate& entry : markCandidates) {
    // The point test's own box test, from the list.
    if (BoxExcludes(&entry, x, y))
      continue;
    cEngineRing* ring = entry.ring;
    const bool candidate = ring->state == cEngineRing::Outer ||
                           (ring->state == cEngineRing::ContactMarked && ring->markValue != value);
    if (!candidate || !RingContainsPoint(ring, x, y, true))
      continue;
    cEngineRing* inHole = nullptr;
    for (cEngineRing* h = ring->next; h && h->state == cEngineRing::Hole; h = h->next)
      if (RingContainsPoint(h, x, y, false)) {
        inHole = h;
        break;
      }
    if (inHole)
      continue;
    ring->markValue = value;
    if (!withCircle) {
      ring->state = cEngineRing::Marked;
    } else {
      ring->circleX = circleX;
      ring->circleY = circleY;
      ring->circleRadius = circleRadius;
      ring->state = ring->state == cEngineRing::Outer ? cEngineRing::ContactMarked : cEngineRing::Marked;
    }
    return true;
  }
  return false;
}

cContour* cPolygonEngine::TakeResult(bool keepUnmarked, int32_t hatchStep, int32_t hatchOriginX,
                                     int32_t hatchOriginY)
{
  ForgetMarkCandidates();
  if (HasFailed())
    return NewContour(0, 0);
  LeaveIndex();
  std::vector<cEngineRing*> list;
  for (cEngineRing* ring = rings; ring; ring = ring->next)
    list.push_back(ring);
  rings = nullptr;
  auto drop = [this](cEngineRing*& ring) {
    DeleteRing(ring);
    ring = nullptr;
  };

  if (hatchStep != 0) {
    const int64_t h = std::abs(int64_t(hatchStep));
    for (cEngineRing*& ring : list) {
      if (!ring->first)
        continue;
      bool onLine = false;
      bool oneCell = true;
      bool haveCell = false;
      int64_t cellX = 0, cellY = 0;
      const cEngineNode* node = ring->first;
      do {
        const int64_t dx = int64_t(int32_t(node->x)) - hatchOriginX;
        const int64_t dy = int64_t(int32_t(node->y)) - hatchOriginY;
        const int64_t mx = std::abs(dx) % h, my = std::abs(dy) % h;
        if (std::min(mx, h - mx) == 0 || std::min(my, h - my) == 0)
          onLine = true;
        const int64_t cx = int64_t(std::floor(double(dx) / h));
        const int64_t cy = int64_t(std::floor(double(dy) / h));
        if (haveCell && (cx != cellX || cy != cellY))
          oneCell = false;
        cellX = cx;
        cellY = cy;
        haveCell = true;
        node = node->next;
      } while (node != ring->first);
      if (!onLine && oneCell)
        drop(ring);
    }
    list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
  }

  if (arranged) {
    for (cEngineRing* ring : list) {
      if (ring->state != cEngineRing::ContactMarked || !ring->first)
        continue;
      const cEngineNode* node = ring->first;
      do {
        const double d = std::hypot(node->x - ring->circleX, node->y - ring->circleY);
        if (int64_t(d) > ring->circleRadius) {
          ring->state = cEngineRing::Marked;
          break;
        }
        node = node->next;
      } while (node != ring->first);
    }
    bool deleting = true;
    for (cEngineRing*& ring : list) {
      const int32_t s = ring->state;
      if (deleting && (s == cEngineRing::Hole || s == cEngineRing::ContactMarked)) {
        drop(ring);
      } else if (!deleting && s == cEngineRing::ContactMarked) {
        drop(ring);
        deleting = true;
      } else {
        deleting = false;
      }
    }
    list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
    if (!keepUnmarked) {
      deleting = true;
      for (cEngineRing*& ring : list) {
        const int32_t s = ring->state;
        if (s == cEngineRing::Marked) {
          deleting = false;
        } else if (deleting) {
          drop(ring);
        } else if (s == cEngineRing::Outer) {
          drop(ring);
          deleting = true;
        }
      }
      list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
    }
  } else {
    for (size_t i = 0; i < list.size(); ++i)
      list[i]->next = i + 1 < list.size() ? list[i + 1] : nullptr;
    rings = list.empty() ? nullptr : list.front();
    Arrange();
    if (HasFailed())
      return NewContour(0, 0);
    list.clear();
    for (cEngineRing* ring = rings; ring; ring = ring->next)
      list.push_back(ring);
    rings = nullptr;
  }

  int64_t records = 0;
  for (const cEngineRing* ring : list)
    records += NodeCount(ring) + 2;
  cContour* result = NewContour(int32_t(records), 0);
  cContour* c = result;
  for (cEngineRing* ring : list) {
    if (c && ring->first) {
      int32_t flags = 0;
      if (ring->state == cEngineRing::Outer)
        flags = arranged ? 1 : 3;
      else if (ring->state == cEngineRing::Marked)
        flags = 3;
      c->count = 0;
      c->flags = flags;
      // The nodes go back to the pool as they are copied: one walk of them, not two.
      cEngineNode* const first = ring->first;
      cEngineNode* node = first;
      do {
        cEngineNode* const next = node->next;
        c->AddPoint(int32_t(node->x), int32_t(node->y));
        nodePool.Free(node);
        node = next;
      } while (node != first);
      ring->first = nullptr;
      cContour* next = c->Close(-1);
      if (next == c)
        c->flags = 0;
      c = next;
    }
    DeleteRing(ring);
  }
  arranged = false;
  return result;
}
