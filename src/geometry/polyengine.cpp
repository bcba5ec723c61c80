#include "geometry/polyengine.h"

#include "kelvoassert.h"
#include "messages.h"

#include <QString>
#include <algorithm>
#include <cmath>
#include <vector>

namespace polygon_engine {

int SignOf(double value)
{
  return value > 0 ? 1 : value < 0 ? -1 : 0;
}

void FreeNodes(cEngineNode* first)
{
  if (!first)
    return;
  cEngineNode* node = first->next;
  while (node != first) {
    cEngineNode* next = node->next;
    delete node;
    node = next;
  }
  delete first;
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

std::vector<cEngineNode*> NodesOf(const cEngineRing* ring)
{
  std::vector<cEngineNode*> nodes;
  if (!ring->first)
    return nodes;
  cEngineNode* node = ring->first;
  do {
    nodes.push_back(node);
    node = node->next;
  } while (node != ring->first);
  return nodes;
}

// Rings in reverse order of the contours: each is put at the front.
cEngineRing* ContoursToRings(const cContour* list, bool reversed)
{
  cEngineRing* result = nullptr;
  for (const cContour* c = list; c && !c->IsTerminator(); c = c->Next()) {
    const int32_t count = c->GetCount();
    if (count == 1)
      continue;
    std::vector<tPoint> points;
    for (int32_t i = 0; i + 1 < count; ++i) {
      const tPoint p = c->GetPoint(i);
      if (points.empty() || points.back() != p)
        points.push_back(p);
    }
    // An unclosed contour whose last point repeats its first adds no edge.
    while (points.size() > 1 && points.back() == points.front())
      points.pop_back();
    if (reversed)
      std::reverse(points.begin(), points.end());
    auto* ring = new cEngineRing;
    cEngineNode* last = nullptr;
    for (const tPoint& p : points) {
      auto* node = new cEngineNode;
      node->x = p.x;
      node->y = p.y;
      if (last)
        last->next = node;
      else
        ring->first = node;
      last = node;
    }
    if (last)
      last->next = ring->first;
    ring->next = result;
    result = ring;
  }
  return result;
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

void ComputeBox(cEngineRing* ring)
{
  ring->minX = ring->minY = 1e300;
  ring->maxX = ring->maxY = -1e300;
  if (!ring->first) {
    ring->minX = 2147483647.0;
    return;
  }
  const cEngineNode* node = ring->first;
  do {
    ring->minX = std::min(ring->minX, node->x);
    ring->minY = std::min(ring->minY, node->y);
    ring->maxX = std::max(ring->maxX, node->x);
    ring->maxY = std::max(ring->maxY, node->y);
    node = node->next;
  } while (node != ring->first);
}

int Outcode(const cEngineNode* node, const cEngineRing* box)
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

long double CrossL(double ax, double ay, double bx, double by)
{
  return (long double)ax * by - (long double)ay * bx;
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

double EdgeLengthSquared(const cEngineNode* a, const cEngineNode* b)
{
  const double dx = b->x - a->x, dy = b->y - a->y;
  return dx * dx + dy * dy;
}

// 0 outside, 1 inside, 2 on the boundary.
int ClassifyPoint(const cEngineRing* ring, double px, double py)
{
  if (!ring->first)
    return 0;
  std::vector<const cEngineNode*> nodes;
  const cEngineNode* n = ring->first;
  do {
    nodes.push_back(n);
    n = n->next;
  } while (n != ring->first);
  const size_t count = nodes.size();
  size_t start = count;
  for (size_t i = 0; i < count; ++i) {
    if (nodes[i]->x == px && nodes[i]->y == py)
      return 2;
    if (start == count && nodes[i]->x != px)
      start = i;
  }
  if (start == count) {
    // Every node on the vertical line: only a run through the point touches it.
    for (size_t i = 0; i < count; ++i) {
      const cEngineNode* a = nodes[i];
      const cEngineNode* b = nodes[(i + 1) % count];
      if ((a->y - py) * (b->y - py) <= 0)
        return 2;
    }
    return 0;
  }
  bool inside = false;
  const cEngineNode* last = nodes[start];
  const cEngineNode* runFirst = nullptr;  // first on-line node after `last`
  const cEngineNode* runPrev = nullptr;
  for (size_t k = 1; k <= count; ++k) {
    const cEngineNode* node = nodes[(start + k) % count];
    if (node->x == px) {
      if (runPrev && (runPrev->y - py) * (node->y - py) <= 0)
        return 2;
      if (!runFirst)
        runFirst = node;
      runPrev = node;
      continue;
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
          return 2;
        if (y < py)
          inside = !inside;
      }
    } else if (runFirst && runFirst != runPrev) {
      // Touched the line and turned back: the run itself was checked above.
    }
    runFirst = runPrev = nullptr;
    last = node;
  }
  return inside ? 1 : 0;
}

QString MillimetreText(double units)
{
  return QString::number(units * 3.125e-6, 'g', 6);
}

[[noreturn]] void TraceError(int code, const cEngineNode* node)
{
  Abort(TR("Internal polygon error %1 at (%2mm %3mm)")
            .arg(code)
            .arg(MillimetreText(node->x))
            .arg(MillimetreText(node->y)));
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
                            const cEngineNode* b)
{
  const double rx = b->x - a->x, ry = b->y - a->y;
  const double sx = c->x - p->x, sy = c->y - p->y;
  const long double denom = CrossL(rx, ry, sx, sy);
  if (denom == 0)
    return nullptr;
  const double qx = p->x - a->x, qy = p->y - a->y;
  const double t = double(CrossL(qx, qy, sx, sy) / denom);
  if (t < -1e-13 || t > 1 + 1e-13)
    return nullptr;
  const double u = double(CrossL(qx, qy, rx, ry) / denom);
  auto* node = new cEngineNode;
  node->x = a->x == b->x ? a->x : a->x + t * rx;
  node->y = a->y == b->y ? a->y : a->y + t * ry;
  node->along = t;
  node->param = u;
  node->intersection = true;
  return node;
}

bool BoxesTouch(const cEngineRing* a, const cEngineRing* b)
{
  return a->minX <= b->maxX && b->minX <= a->maxX && a->minY <= b->maxY && b->minY <= a->maxY;
}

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
  const std::vector<cEngineNode*> nodes = NodesOf(ring);
  const size_t n = nodes.size();
  size_t v = 0;
  for (size_t i = 1; i < n; ++i)
    if (nodes[i]->x < nodes[v]->x)
      v = i;
  const cEngineNode* vertex = nodes[v];
  const cEngineNode* prev = nodes[(v + n - 1) % n];
  const cEngineNode* succ = nodes[(v + 1) % n];
  const double ax = succ->x - vertex->x, ay = succ->y - vertex->y;
  const double bx = prev->x - vertex->x, by = prev->y - vertex->y;
  const double angle = std::atan2(ax * by - ay * bx, ax * bx + ay * by);
  if (angle != 0)
    return angle < 0;
  // Collinear at the leftmost vertex: the total turning decides.
  double sum = 0;
  double direction = 0;
  for (size_t i = 0; i < n; ++i) {
    const cEngineNode* a = nodes[i];
    const cEngineNode* b = nodes[(i + 1) % n];
    if (a->x == b->x && a->y == b->y)
      continue;
    const double heading = std::atan2(b->y - a->y, b->x - a->x);
    double turn = heading - direction;
    while (turn < -M_PI)
      turn += 2 * M_PI;
    while (turn >= M_PI)
      turn -= 2 * M_PI;
    direction = heading;
    if (turn == -M_PI)
      continue;
    sum += turn;
  }
  return sum < 0;
}

cPolygonEngine::~cPolygonEngine()
{
  Clear();
}

void cPolygonEngine::DeleteRing(cEngineRing* ring)
{
  FreeNodes(ring->first);
  delete ring;
}

void cPolygonEngine::Clear()
{
  while (rings) {
    cEngineRing* next = rings->next;
    DeleteRing(rings);
    rings = next;
  }
}

int cPolygonEngine::RingCount() const
{
  int n = 0;
  for (const cEngineRing* r = rings; r; r = r->next)
    ++n;
  return n;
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
      delete node;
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
  const std::vector<cEngineNode*> nodes = NodesOf(ring);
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
  arranged = false;
  invalid = false;
  jitter = useJitter;
  jitterCounter = 1;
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
  }
  if (invalid)
    Clear();
}

bool cPolygonEngine::GetError(tPoint& first, tPoint& second) const
{
  if (!invalid)
    return false;
  first = errorFirst;
  second = errorSecond;
  return true;
}

void cPolygonEngine::ApplyJitter(cEngineRing* shape)
{
  const double amount = jitterCounter / 100000.0;
  jitterCounter += 1111;
  if (jitterCounter > 40000)
    jitterCounter -= 40000;
  std::vector<cEngineNode*> nodes = NodesOf(shape);
  const size_t n = nodes.size();
  std::vector<double> moveX(n), moveY(n);
  for (size_t i = 0; i < n; ++i) {
    const cEngineNode* prev = nodes[(i + n - 1) % n];
    const cEngineNode* node = nodes[i];
    const cEngineNode* next = nodes[(i + 1) % n];
    const double in = std::atan2(node->y - prev->y, node->x - prev->x);
    const double out = std::atan2(next->y - node->y, next->x - node->x);
    double d = out - in + M_PI;
    while (d < 0)
      d += 2 * M_PI;
    while (d > 2 * M_PI)
      d -= 2 * M_PI;
    moveX[i] = amount * std::cos(out - d / 2);
    moveY[i] = amount * std::sin(out - d / 2);
  }
  for (size_t i = 0; i < n; ++i) {
    nodes[i]->x += moveX[i];
    nodes[i]->y += moveY[i];
  }
}

void cPolygonEngine::Subtract(const cContour* shapes)
{
  cEngineRing* list = ContoursToRings(shapes, true);
  while (list) {
    cEngineRing* shape = list;
    list = list->next;
    shape->next = nullptr;
    if (NodeCount(shape) >= 3 && rings) {
      if (jitter)
        ApplyJitter(shape);
      SubtractRing(shape);
    } else {
      DeleteRing(shape);
    }
  }
}

void cPolygonEngine::SubtractRing(cEngineRing* shape)
{
  ComputeBox(shape);
  bool rebuild = false;
  std::vector<cEngineRing*> near;
  for (cEngineRing* ring = rings; ring; ring = ring->next) {
    ring->state = cEngineRing::Untouched;
    if (!ring->first)
      continue;
    if (ring->minX == 2147483647.0)
      ComputeBox(ring);
    if (!BoxesTouch(ring, shape))
      continue;
    cEngineNode* node = ring->first;
    do {
      node->partner = nullptr;
      const int a = Outcode(node, shape);
      const int b = Outcode(node->next, shape);
      if (a & b) {
        node->state = 1;
      } else {
        node->state = 0;
        ring->state = cEngineRing::NearShape;
      }
      node = node->next;
    } while (node != ring->first);
    if (ring->state == cEngineRing::NearShape)
      near.push_back(ring);
  }
  if (near.empty()) {
    // Nothing near: the shape may still lie inside the set as a new hole.
    if (ContainsPoint(shape->first->x, shape->first->y, false)) {
      shape->next = rings;
      rings = shape;
    } else {
      DeleteRing(shape);
    }
    return;
  }

  const std::vector<cEngineNode*> corners = NodesOf(shape);
  const size_t cornerCount = corners.size();
  for (size_t e = 0; e < cornerCount; ++e) {
    cEngineNode* a = corners[e];
    cEngineNode* b = corners[(e + 1) % cornerCount];
    const double ex = b->x - a->x, ey = b->y - a->y;
    for (cEngineRing* ring : near) {
      std::vector<cEngineNode*> nodes = NodesOf(ring);
      const size_t n = nodes.size();
      size_t start = 0;
      while (start < n && nodes[start]->state == 1)
        ++start;
      if (start == n)
        continue;
      std::vector<char> examined(n, 0);
      bool prevExamined = true;
      for (size_t k = 0; k < n; ++k) {
        const size_t i = (start + k) % n;
        cEngineNode* node = nodes[i];
        const bool look = node->state != 1 || prevExamined;
        examined[i] = look;
        prevExamined = look;
        if (!look)
          continue;
        node->side = -SignOf(double(CrossL(ex, ey, node->x - a->x, node->y - a->y)));
        if (node->side == 1)
          node->state = 2;
      }
      for (size_t k = 0; k < n; ++k) {
        const size_t i = (start + k) % n;
        if (!examined[i])
          continue;
        cEngineNode* p = nodes[i];
        cEngineNode* c = nodes[(i + 1) % n];
        const bool pIn = p->side <= 0;
        const bool cIn = c->side <= 0;
        if (pIn && cIn) {
          rebuild = true;
          continue;
        }
        if (pIn == cIn)
          continue;
        cEngineNode* cut = IntersectEdges(p, c, a, b);
        if (!cut)
          continue;
        InsertIntersectionNode(a, b, cut);
        rebuild = true;
        if (!cIn) {
          cut->partner = c;
        } else {
          const bool keepEarlier = p->partner && b == shape->first && cut->x == b->x && cut->y == b->y;
          if (!keepEarlier)
            p->partner = cut;
        }
      }
    }
  }

  bool passedIntoShape = false;
  if (rebuild)
    Rebuild(shape, passedIntoShape);
  if (passedIntoShape) {
    Cleanup();
    DeleteRing(shape);
    return;
  }
  for (cEngineRing* ring = rings; ring; ring = ring->next)
    ring->state = cEngineRing::Untouched;
  if (ContainsPoint(shape->first->x, shape->first->y, false)) {
    shape->minX = 2147483647.0;
    shape->next = rings;
    rings = shape;
  } else {
    DeleteRing(shape);
  }
}

void cPolygonEngine::Rebuild(cEngineRing* shape, bool& passedIntoShape)
{
  (void)shape;
  cEngineRing* old = rings;
  rings = nullptr;
  // Collect every ring's nodes first: traces relink nodes of later rings.
  std::vector<std::pair<cEngineRing*, std::vector<cEngineNode*>>> work;
  for (cEngineRing* ring = old; ring;) {
    cEngineRing* next = ring->next;
    if (!ring->first) {
      delete ring;
    } else if (ring->state == cEngineRing::Untouched) {
      ring->next = rings;
      rings = ring;
    } else {
      work.emplace_back(ring, NodesOf(ring));
    }
    ring = next;
  }
  for (auto& item : work) {
    for (cEngineNode* startNode : item.second) {
      if (startNode->state != 1 && startNode->state != 2)
        continue;
      auto* ring = new cEngineRing;
      ring->first = startNode;
      ring->next = rings;
      rings = ring;
      cEngineNode* tail = nullptr;
      cEngineNode* current = startNode;
      for (;;) {
        current->state = 3;
        if (tail)
          tail->next = current;
        tail = current;
        cEngineNode* following;
        if (current->partner) {
          passedIntoShape = true;
          cEngineNode* s = current->partner;
          int guard = 0;
          for (;;) {
            auto* copy = new cEngineNode;
            copy->x = s->x;
            copy->y = s->y;
            copy->state = 3;
            tail->next = copy;
            tail = copy;
            if (s->partner) {
              following = s->partner;
              break;
            }
            s = s->next;
            if (++guard > 1 << 24)
              TraceError(71, s);
          }
        } else {
          following = current->next;
        }
        current->partner = nullptr;
        if (following == startNode) {
          tail->next = startNode;
          break;
        }
        if (following->state == 3)
          TraceError(71, following);
        if (following->state != 1 && following->state != 2)
          TraceError(72, following);
        current = following;
      }
    }
    // Covered nodes that no trace reached go with their old ring record.
    for (cEngineNode* node : item.second)
      if (node->state == 0)
        delete node;
    delete item.first;
  }
}

void cPolygonEngine::Cleanup()
{
  cEngineRing** link = &rings;
  while (*link) {
    cEngineRing* ring = *link;
    ring->state = cEngineRing::Untouched;
    ring->minX = 2147483647.0;
    if (ring->first) {
      // Runs of nodes at identical coordinates become one node.
      int n = NodeCount(ring);
      cEngineNode* node = ring->first;
      int unchanged = 0;
      while (n > 1 && unchanged < n) {
        cEngineNode* next = node->next;
        if (next->x == node->x && next->y == node->y) {
          node->next = next->next;
          if (ring->first == next)
            ring->first = node;
          delete next;
          --n;
          unchanged = 0;
        } else {
          node = next;
          ++unchanged;
        }
      }
      if (n < 3) {
        FreeNodes(ring->first);
        ring->first = nullptr;
      }
    }
    link = &ring->next;
  }
}

void cPolygonEngine::RemoveRingsInside(const cContour* list)
{
  for (cEngineRing* ring = rings; ring; ring = ring->next) {
    if (!ring->first)
      continue;
    const int32_t x = int32_t(ring->first->x);
    const int32_t y = int32_t(ring->first->y);
    int inside = 0;
    for (const cContour* c = list; c && !c->IsTerminator(); c = c->Next())
      if (c->ContainsPoint(x, y, 0, false))
        ++inside;
    if (inside % 2) {
      FreeNodes(ring->first);
      ring->first = nullptr;
      ring->minX = 2147483647.0;
    }
  }
}

bool cPolygonEngine::ContainsPoint(double x, double y, bool onBoundary) const
{
  bool inside = false;
  for (const cEngineRing* ring = rings; ring; ring = ring->next) {
    const int where = ClassifyPoint(ring, x, y);
    if (where == 2)
      return onBoundary;
    if (where == 1)
      inside = !inside;
  }
  return inside;
}

void cPolygonEngine::Arrange()
{
  std::vector<cEngineRing*> outer;
  std::vector<cEngineRing*> holes;
  for (cEngineRing* ring = rings; ring;) {
    cEngineRing* next = ring->next;
    if (!ring->first) {
      delete ring;
    } else if (IsRingClockwise(ring)) {
      ring->state = cEngineRing::Outer;
      outer.push_back(ring);
    } else {
      ring->state = cEngineRing::Hole;
      holes.push_back(ring);
    }
    ring = next;
  }
  rings = nullptr;
  // Each outer ring goes before the first ring around it, so islands in holes come
  // before the rings that surround them.
  std::vector<cEngineRing*> ordered;
  for (cEngineRing* ring : outer) {
    size_t at = ordered.size();
    for (size_t i = 0; i < ordered.size(); ++i)
      if (RingContainsPoint(ordered[i], ring->first->x, ring->first->y, true)) {
        at = i;
        break;
      }
    ordered.insert(ordered.begin() + long(at), ring);
  }
  std::vector<cEngineRing*> result;
  for (cEngineRing* ring : ordered) {
    result.push_back(ring);
    for (auto it = holes.begin(); it != holes.end();) {
      if (RingContainsPoint(ring, (*it)->first->x, (*it)->first->y, true)) {
        result.push_back(*it);
        it = holes.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (size_t i = 0; i < result.size(); ++i)
    result[i]->next = i + 1 < result.size() ? result[i + 1] : nullptr;
  rings = result.empty() ? nullptr : result.front();
  if (!holes.empty()) {
    for (cEngineRing* hole : holes)
      DeleteRing(hole);
    Abort(TR("Internal polygon error 73"));
  }
}

void cPolygonEngine::EnsureArranged()
{
  if (arranged)
    return;
  Arrange();
  arranged = true;
}

bool cPolygonEngine::MarkPieceAt(int32_t x, int32_t y, bool withCircle, int32_t value,
                                 int32_t circleX, int32_t circleY, int32_t circleRadius)
{
  EnsureArranged();
  for (cEngineRing* ring = rings; ring; ring = ring->next) {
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
    if (inHole) {
      ring = inHole;
      continue;
    }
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
      const cEngineNode* node = ring->first;
      do {
        c->AddPoint(int32_t(node->x), int32_t(node->y));
        node = node->next;
      } while (node != ring->first);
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
