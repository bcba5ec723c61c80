#include "autorouter/arvoronoi_obstacles.h"

#include "autorouter/arvoronoi_skeleton.h"

#include <QCoreApplication>
#include <QString>

#include <clipper.hpp>

#include <boost/geometry/algorithms/area.hpp>
#include <boost/geometry/algorithms/correct.hpp>
#include <boost/geometry/algorithms/covered_by.hpp>
#include <boost/geometry/algorithms/disjoint.hpp>
#include <boost/geometry/algorithms/envelope.hpp>
#include <boost/geometry/algorithms/equals.hpp>
#include <boost/geometry/algorithms/intersects.hpp>
#include <boost/geometry/algorithms/is_valid.hpp>
#include <boost/geometry/algorithms/num_points.hpp>
#include <boost/geometry/algorithms/union.hpp>
#include <boost/geometry/geometries/multi_polygon.hpp>
#include <boost/geometry/index/predicates.hpp>

#include <algorithm>
#include <exception>
#include <iterator>
#include <stdexcept>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

namespace bgi = boost::geometry::index;
typedef boost::geometry::model::multi_polygon<tVorPolygon> tVorMultiPolygon;

template <typename tRing>
tVorBox VorRingBox(const tRing& ring)
{
  double x1 = ring.front().x(), y1 = ring.front().y(), x2 = x1, y2 = y1;
  for (const tVorPoint& p : ring) {
    x1 = std::min(x1, p.x());
    y1 = std::min(y1, p.y());
    x2 = std::max(x2, p.x());
    y2 = std::max(y2, p.y());
  }
  return tVorBox(tVorPoint(x1, y1), tVorPoint(x2, y2));
}

tVorBox VorOuterBox(const tVorPolygon& polygon)
{
  if (polygon.outer().empty()) {
    tVorBox box;
    boost::geometry::envelope(polygon, box);
    return box;
  }
  return VorRingBox(polygon.outer());
}

bool VorHasNoSelfIntersection(const tVorPolygon& polygon)
{
  try {
    boost::geometry::validity_failure_type failure;
    boost::geometry::is_valid(polygon, failure);
    return failure != boost::geometry::failure_self_intersections;
  } catch (const std::exception&) {
    return false;
  }
}

} // namespace

cRouterLayer::cRouterLayer(cAutoVoronoiMain* job, int32_t layerNumber)
    : job(job), connectivity(this), layerNumber(layerNumber)
{
}

cRouterLayer::~cRouterLayer()
{
  obstacleIndex.clear();
  FreePolygonList(obstaclesA);
  FreePolygonList(obstaclesB);
  FreeContactPoints(*this);
}

void cRouterLayer::Preprocess()
{
  for (int i = 0; i < obstaclesB.size();) {
    if (TouchesListA(*this, *obstaclesB[i]))
      delete obstaclesB.takeAt(i);
    else
      ++i;
  }
}

void AddObstaclePolygon(cAutoVoronoiMain& job, const std::vector<std::pair<int32_t, int32_t>>& points)
{
  if (points.size() < 2)
    return;
  for (auto it = job.targetLayers.rbegin(); it != job.targetLayers.rend(); ++it) {
    cRouterLayer* layer = LayerByNumber(job, *it);
    if (layer == nullptr)
      continue;
    auto* polygon = new tVorPolygon;
    for (const auto& p : points)
      polygon->outer().push_back(tVorPoint(p.first, p.second));
    boost::geometry::correct(*polygon);
    (job.obstacleListA ? layer->obstaclesA : layer->obstaclesB).append(polygon);
  }
}

namespace {

typedef std::pair<tVorBox, int> tVorNumberedBox;
typedef bgi::rtree<tVorNumberedBox, bgi::quadratic<16>> tVorNumberedIndex;

bool VorSameRings(const tVorPolygon& a, const tVorPolygon& b)
{
  auto same = [](const auto& r, const auto& q) {
    return r.size() == q.size() && std::equal(r.begin(), r.end(), q.begin(), [](const tVorPoint& p, const tVorPoint& o) {
             return p.x() == o.x() && p.y() == o.y();
           });
  };
  if (!same(a.outer(), b.outer()) || a.inners().size() != b.inners().size())
    return false;
  for (size_t k = 0; k < a.inners().size(); ++k)
    if (!same(a.inners()[k], b.inners()[k]))
      return false;
  return true;
}

int VorGroupRoot(std::vector<int>& parent, int i)
{
  while (parent[size_t(i)] != i) {
    parent[size_t(i)] = parent[size_t(parent[size_t(i)])];
    i = parent[size_t(i)];
  }
  return i;
}

// One by one: each polygon is united with the merged ones it meets, and a pair whose
// union is not one polygon, or that the geometry library refuses, stays apart.
std::vector<tVorPolygon*> VorMergeOneByOne(const std::vector<const tVorPolygon*>& members)
{
  tVorIndex merged;
  std::vector<tVorPolygon*> kept;
  for (const tVorPolygon* f : members) {
    tVorPolygon t = *f;
    std::vector<tVorIndexEntry> candidates;
    merged.query(bgi::intersects(VorOuterBox(*f)), std::back_inserter(candidates));
    for (const tVorIndexEntry& candidate : candidates) {
      tVorPolygon* v = candidate.second;
      try {
        if (!boost::geometry::intersects(t, *v))
          continue;
        tVorMultiPolygon result;
        boost::geometry::union_(t, *v, result);
        if (result.size() != 1)
          continue;
        t = result.front();
      } catch (const std::exception&) {
        continue;
      }
      merged.remove(candidate);
      kept.erase(std::find(kept.begin(), kept.end(), v));
      delete v;
    }
    auto* stored = new tVorPolygon(t);
    kept.push_back(stored);
    merged.insert(tVorIndexEntry(VorOuterBox(*stored), stored));
  }
  return kept;
}

// The union of a connected group as a balanced tree of unions of neighbours, so that no
// piece is united again and again with the growing whole.
// False when the geometry library refused one of the unions or nothing with area came
// out.
uint32_t VorSpreadBits(uint32_t v)
{
  v &= 0xFFFF;
  v = (v | (v << 8)) & 0x00FF00FF;
  v = (v | (v << 4)) & 0x0F0F0F0F;
  v = (v | (v << 2)) & 0x33333333;
  v = (v | (v << 1)) & 0x55555555;
  return v;
}

// The members along a Z-order curve of their box centres, so that each union of the
// tree joins two neighbouring areas that meet along a seam only.
std::vector<const tVorPolygon*> VorInZOrder(const std::vector<const tVorPolygon*>& members)
{
  std::vector<std::pair<uint32_t, const tVorPolygon*>> keyed;
  keyed.reserve(members.size());
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  std::vector<tVorPoint> centres;
  centres.reserve(members.size());
  for (const tVorPolygon* m : members) {
    const tVorBox b = VorOuterBox(*m);
    const tVorPoint c((b.min_corner().x() + b.max_corner().x()) / 2, (b.min_corner().y() + b.max_corner().y()) / 2);
    if (centres.empty()) {
      x1 = x2 = c.x();
      y1 = y2 = c.y();
    }
    x1 = std::min(x1, c.x());
    x2 = std::max(x2, c.x());
    y1 = std::min(y1, c.y());
    y2 = std::max(y2, c.y());
    centres.push_back(c);
  }
  const double span = std::max({x2 - x1, y2 - y1, 1.0});
  for (size_t i = 0; i < members.size(); ++i) {
    const uint32_t qx = uint32_t((centres[i].x() - x1) / span * 65535.0);
    const uint32_t qy = uint32_t((centres[i].y() - y1) / span * 65535.0);
    keyed.emplace_back(VorSpreadBits(qx) | (VorSpreadBits(qy) << 1), members[i]);
  }
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<const tVorPolygon*> ordered;
  ordered.reserve(keyed.size());
  for (const auto& k : keyed)
    ordered.push_back(k.second);
  return ordered;
}

// Whether the segment from p to q comes into the box, its outline included: the part of
// the segment within the box's x range, clipped, against its y range.
bool VorSegmentMeetsBox(const tVorPoint& p, const tVorPoint& q, const tVorBox& box)
{
  const double x1 = box.min_corner().x(), x2 = box.max_corner().x();
  const double y1 = box.min_corner().y(), y2 = box.max_corner().y();
  double t0 = 0, t1 = 1;
  const double dx = q.x() - p.x(), dy = q.y() - p.y();
  // Clips the range of t to the side where p + t (dx, dy) stays within low..high.
  auto clip = [&](double start, double delta, double low, double high) {
    if (delta == 0)
      return start >= low && start <= high;
    double a = (low - start) / delta, b = (high - start) / delta;
    if (a > b)
      std::swap(a, b);
    t0 = std::max(t0, a);
    t1 = std::min(t1, b);
    return t0 <= t1;
  };
  return clip(p.x(), dx, x1, x2) && clip(p.y(), dy, y1, y2);
}

// The edges of every ring of a multipolygon in an R-tree: whether some edge comes into
// a box, and whether a point clear of every edge lies inside (by the parity of the edges
// a ray to the right crosses).
class cVorEdgeIndex {
public:
  explicit cVorEdgeIndex(const tVorMultiPolygon& shape)
  {
    std::vector<std::pair<tVorBox, size_t>> boxes;
    auto addRing = [&](const tVorPolygon::ring_type& ring) {
      for (size_t i = 0; i + 1 < ring.size(); ++i) {
        const tVorPoint& p = ring[i];
        const tVorPoint& q = ring[i + 1];
        boxes.emplace_back(tVorBox(tVorPoint(std::min(p.x(), q.x()), std::min(p.y(), q.y())),
                                   tVorPoint(std::max(p.x(), q.x()), std::max(p.y(), q.y()))),
                           m_edges.size());
        m_edges.emplace_back(p, q);
        m_maxX = std::max({m_maxX, p.x(), q.x()});
      }
    };
    for (const tVorPolygon& polygon : shape) {
      addRing(polygon.outer());
      for (const auto& inner : polygon.inners())
        addRing(inner);
    }
    m_index = tTree(boxes.begin(), boxes.end());
  }
  bool Meets(const tVorBox& box) const
  {
    for (auto it = m_index.qbegin(bgi::intersects(box)); it != m_index.qend(); ++it)
      if (VorSegmentMeetsBox(m_edges[it->second].first, m_edges[it->second].second, box))
        return true;
    return false;
  }
  bool Holds(const tVorPoint& at) const
  {
    std::vector<std::pair<tVorBox, size_t>> found;
    m_index.query(bgi::intersects(tVorBox(at, tVorPoint(m_maxX + 1, at.y()))), std::back_inserter(found));
    bool inside = false;
    for (const auto& f : found) {
      const tVorPoint& p = m_edges[f.second].first;
      const tVorPoint& q = m_edges[f.second].second;
      if ((p.y() > at.y()) == (q.y() > at.y()))
        continue;
      const double x = p.x() + (at.y() - p.y()) * (q.x() - p.x()) / (q.y() - p.y());
      if (x > at.x())
        inside = !inside;
    }
    return inside;
  }

private:
  typedef bgi::rtree<std::pair<tVorBox, size_t>, bgi::quadratic<16>> tTree;
  std::vector<std::pair<tVorPoint, tVorPoint>> m_edges;
  double m_maxX = -1e300;
  tTree m_index;
};

// a and b united into united. A hole whose box no edge of the other side comes into is
// either filled by the other side or untouched by the union: it is kept out of the union
// (the geometry library's cost grows with the holes it is given) and, when untouched,
// put back into the united polygon around it. Throws
// as the union does; a and b lose those holes.
void VorUniteKeepingFarHolesAside(tVorMultiPolygon& a, tVorMultiPolygon& b, tVorMultiPolygon& united)
{
  typedef tVorPolygon::ring_type tVorRing;
  struct tAside {
    tVorPoint probe;
    std::vector<tVorRing> holes;
  };
  std::vector<tAside> aside;
  auto setAside = [&](tVorMultiPolygon& from, const tVorMultiPolygon& other) {
    if (other.empty())
      return;
    const cVorEdgeIndex edges(other);
    for (tVorPolygon& p : from) {
      if (p.inners().empty() || p.outer().empty())
        continue;
      tAside kept{p.outer().front(), {}};
      auto& inners = p.inners();
      size_t stay = 0;
      for (size_t k = 0; k < inners.size(); ++k) {
        const bool apart = !inners[k].empty() && !edges.Meets(VorRingBox(inners[k]));
        if (!apart) {
          if (stay++ != k)
            inners[stay - 1] = std::move(inners[k]);
        } else if (!edges.Holds(inners[k].front())) {
          kept.holes.push_back(std::move(inners[k]));
        }
        // (A hole that lies wholly inside the other side is filled by the union.)
      }
      inners.resize(stay);
      if (!kept.holes.empty())
        aside.push_back(std::move(kept));
    }
  };
  // Polygons whose boxes meet none of the other side's go past the union as they are.
  tVorMultiPolygon apart;
  auto passApart = [&](tVorMultiPolygon& from, const tVorMultiPolygon& other) {
    std::vector<tVorBox> boxes;
    boxes.reserve(other.size());
    for (const tVorPolygon& p : other)
      boxes.push_back(VorOuterBox(p));
    const bgi::rtree<tVorBox, bgi::quadratic<16>> index(boxes.begin(), boxes.end());
    size_t stay = 0;
    for (size_t k = 0; k < from.size(); ++k) {
      if (index.qbegin(bgi::intersects(VorOuterBox(from[k]))) == index.qend())
        apart.push_back(std::move(from[k]));
      else if (stay++ != k)
        from[stay - 1] = std::move(from[k]);
    }
    from.resize(stay);
  };
  passApart(a, b);
  passApart(b, a);
  setAside(a, b);
  setAside(b, a);
  boost::geometry::union_(a, b, united);
  std::vector<tVorBox> boxes;
  boxes.reserve(united.size());
  for (const tVorPolygon& p : united)
    boxes.push_back(VorOuterBox(p));
  for (tAside& kept : aside) {
    // The polygon grown from the holes' own: of the outer rings around its first
    // point, the innermost (an island in a hole lies inside the ring around that).
    int found = -1;
    double foundArea = 0;
    for (size_t i = 0; i < united.size(); ++i) {
      if (!boost::geometry::covered_by(kept.probe, boxes[i]))
        continue;
      const double area = boost::geometry::area(boxes[i]);
      if (found >= 0 && area >= foundArea)
        continue;
      if (!boost::geometry::covered_by(kept.probe, united[i].outer()))
        continue;
      found = int(i);
      foundArea = area;
    }
    if (found < 0)
      throw std::runtime_error("hole without a polygon");
    for (tVorRing& hole : kept.holes)
      united[size_t(found)].inners().push_back(std::move(hole));
  }
  for (tVorPolygon& p : apart)
    united.push_back(std::move(p));
}

bool VorMergeBalanced(const std::vector<const tVorPolygon*>& members, std::vector<tVorPolygon*>& out)
{
  std::vector<tVorMultiPolygon> level;
  level.reserve(members.size());
  for (const tVorPolygon* m : VorInZOrder(members))
    level.push_back(tVorMultiPolygon{*m});
  try {
    while (level.size() > 1) {
      std::vector<tVorMultiPolygon> next;
      next.reserve(level.size() / 2 + 1);
      for (size_t i = 0; i + 1 < level.size(); i += 2) {
        tVorMultiPolygon united;
        VorUniteKeepingFarHolesAside(level[i], level[i + 1], united);
        next.push_back(std::move(united));
      }
      if (level.size() % 2 != 0)
        next.push_back(std::move(level.back()));
      level.swap(next);
    }
  } catch (const std::exception&) {
    return false;
  }
  // Only slivers without area: left to the one-by-one merge, which keeps them.
  if (level.front().empty())
    return false;
  for (const tVorPolygon& p : level.front())
    out.push_back(new tVorPolygon(p));
  return true;
}

// The nodes of a union's tree as polygons: an outer outline with its holes, and each
// island inside a hole as a polygon of its own.
void VorAddTreeNode(const ClipperLib::PolyNode& node, std::vector<tVorPolygon*>& out)
{
  auto ring = [](const ClipperLib::Path& path, tVorPolygon::ring_type& into) {
    into.reserve(path.size() + 1);
    for (const ClipperLib::IntPoint& p : path)
      into.push_back(tVorPoint(double(p.X), double(p.Y)));
  };
  auto* polygon = new tVorPolygon;
  ring(node.Contour, polygon->outer());
  for (const ClipperLib::PolyNode* hole : node.Childs) {
    polygon->inners().emplace_back();
    ring(hole->Contour, polygon->inners().back());
    for (const ClipperLib::PolyNode* island : hole->Childs)
      VorAddTreeNode(*island, out);
  }
  boost::geometry::correct(*polygon);
  out.push_back(polygon);
}

} // namespace

bool UniteObstaclesBySweep(const std::vector<const tVorPolygon*>& members, std::vector<tVorPolygon*>& out)
{
  ClipperLib::Clipper clipper;
  // Touching corners become separate outlines, as the validity test wants them.
  clipper.StrictlySimple(true);
  for (const tVorPolygon* m : members) {
    if (!m->inners().empty())
      return false;
    ClipperLib::Path path;
    path.reserve(m->outer().size());
    for (const tVorPoint& p : m->outer()) {
      const ClipperLib::cInt x = ClipperLib::cInt(p.x()), y = ClipperLib::cInt(p.y());
      if (double(x) != p.x() || double(y) != p.y())
        return false;
      path.push_back(ClipperLib::IntPoint(x, y));
    }
    if (path.size() > 1 && path.front() == path.back())
      path.pop_back();
    // Outlines without area add nothing to the union.
    if (path.size() >= 3)
      clipper.AddPath(path, ClipperLib::ptSubject, true);
  }
  ClipperLib::PolyTree united;
  try {
    if (!clipper.Execute(ClipperLib::ctUnion, united, ClipperLib::pftNonZero, ClipperLib::pftNonZero))
      return false;
  } catch (const std::exception&) {
    return false;
  }
  if (united.ChildCount() == 0)
    return false;
  for (const ClipperLib::PolyNode* node : united.Childs)
    VorAddTreeNode(*node, out);
  return true;
}

bool MergeObstacleList(cRouterLayer& layer, QList<tVorPolygon*>& list)
{
  cAutoVoronoiMain& job = *layer.job;
  if (!job.ReportActivity(QCoreApplication::translate("cAutoVoronoiMain", "Merging polygons. Layer %1")
                              .arg(layer.layerNumber)))
    return false;
  // First the groups of polygons that meet, found through an index of the boxes seen so
  // far; then each group's union. A polygon that meets some member of a group meets the
  // group's union, so the groups are what uniting one polygon at a time would join,
  // without uniting the pieces of a large area (a pour's edges, a supply net's tracks)
  // again and again with the growing whole.
  const int count = list.size();
  std::vector<int> parent(static_cast<size_t>(count));
  std::vector<bool> copy(static_cast<size_t>(count), false);
  tVorNumberedIndex seen;
  for (int i = 0; i < count; ++i) {
    const int n = i + 1;
    if (n % 20 == 0) {
      job.ReportProgress(count, n + 1);
      if (!job.PollStop())
        return false;
    }
    parent[size_t(i)] = i;
    const tVorPolygon& f = *list[i];
    const tVorBox box = VorOuterBox(f);
    std::vector<tVorNumberedBox> candidates;
    seen.query(bgi::intersects(box), std::back_inserter(candidates));
    for (const tVorNumberedBox& candidate : candidates) {
      const int j = candidate.second;
      // Outlines drawn twice (a copper group in the first two passes) add nothing to
      // the union, but their coincident edges cost the union dearly.
      if (!copy[size_t(i)] && boost::geometry::equals(candidate.first, box) && VorSameRings(f, *list[j]))
        copy[size_t(i)] = true;
      if (VorGroupRoot(parent, i) == VorGroupRoot(parent, j))
        continue;
      bool meets = false;
      try {
        meets = boost::geometry::intersects(f, *list[j]);
      } catch (const std::exception&) {
      }
      if (meets)
        parent[size_t(VorGroupRoot(parent, j))] = VorGroupRoot(parent, i);
    }
    seen.insert(tVorNumberedBox(box, i));
  }
  seen.clear();
  // The groups in the order of their first polygon, each in list order.
  std::vector<std::vector<const tVorPolygon*>> groups;
  std::vector<int> groupOfRoot(static_cast<size_t>(count), -1);
  for (int i = 0; i < count; ++i) {
    if (copy[size_t(i)])
      continue;
    const int root = VorGroupRoot(parent, i);
    if (groupOfRoot[size_t(root)] < 0) {
      groupOfRoot[size_t(root)] = int(groups.size());
      groups.emplace_back();
    }
    groups[size_t(groupOfRoot[size_t(root)])].push_back(list[i]);
  }
  std::vector<tVorPolygon*> kept;
  // The sweep's outlines are strictly simple: the validity test, which costs a merged
  // pour's holes times its outline, would find nothing in them.
  std::unordered_set<const tVorPolygon*> swept;
  auto dropKept = [&]() {
    for (tVorPolygon* p : kept)
      delete p;
  };
  int unions = 0;
  for (const auto& members : groups) {
    if (members.size() == 1) {
      kept.push_back(new tVorPolygon(*members.front()));
      continue;
    }
    unions += int(members.size()) - 1;
    if (unions >= 20) {
      unions = 0;
      if (!job.PollStop()) {
        dropKept();
        return false;
      }
    }
    const size_t before = kept.size();
    if (int(members.size()) >= kVorSweepGroupSize && UniteObstaclesBySweep(members, kept)) {
      swept.insert(kept.begin() + std::ptrdiff_t(before), kept.end());
      continue;
    }
    if (!VorMergeBalanced(members, kept)) {
      const std::vector<tVorPolygon*> one = VorMergeOneByOne(members);
      kept.insert(kept.end(), one.begin(), one.end());
    }
  }
  FreePolygonList(list);
  for (tVorPolygon* p : kept) {
    if (swept.count(p) != 0 || VorHasNoSelfIntersection(*p))
      list.append(p);
    else
      delete p;
  }
  return true;
}

bool MergeLayerObstacles(cRouterLayer& layer)
{
  const bool done = MergeObstacleList(layer, layer.obstaclesA) && MergeObstacleList(layer, layer.obstaclesB);
  BuildObstacleIndex(layer);
  return done;
}

void BuildObstacleIndex(cRouterLayer& layer)
{
  layer.obstacleIndex.clear();
  for (tVorPolygon* polygon : layer.obstaclesB)
    layer.obstacleIndex.insert(tVorIndexEntry(VorOuterBox(*polygon), polygon));
  for (tVorPolygon* polygon : layer.obstaclesA)
    layer.obstacleIndex.insert(tVorIndexEntry(VorOuterBox(*polygon), polygon));
}

bool TouchesListA(const cRouterLayer& layer, const tVorPolygon& polygon)
{
  for (const tVorPolygon* a : layer.obstaclesA)
    if (!boost::geometry::disjoint(polygon, *a))
      return true;
  return false;
}

bool InListA(const cRouterLayer& layer, const tVorPolygon* polygon)
{
  return layer.obstaclesA.contains(const_cast<tVorPolygon*>(polygon));
}

tVorPolygon SpotOctagon(double x, double y, int32_t size)
{
  const double h = size / 2;
  const double e = 0.207 * size;
  tVorPolygon octagon;
  auto& ring = octagon.outer();
  ring = {tVorPoint(x + h, y - e), tVorPoint(x + e, y - h), tVorPoint(x - e, y - h), tVorPoint(x - h, y - e),
          tVorPoint(x - h, y + e), tVorPoint(x - e, y + h), tVorPoint(x + e, y + h), tVorPoint(x + h, y + e),
          tVorPoint(x + h, y - e)};
  boost::geometry::correct(octagon);
  return octagon;
}

bool SpotBlocked(const cConnectivityVertex& vertex, int32_t size)
{
  const cRouterLayer* layer = vertex.graph->layer;
  const tVorPolygon octagon = SpotOctagon(vertex.x, vertex.y, size);
  std::vector<tVorIndexEntry> candidates;
  layer->obstacleIndex.query(bgi::intersects(VorOuterBox(octagon)), std::back_inserter(candidates));
  for (const tVorIndexEntry& candidate : candidates) {
    const tVorPolygon& polygon = *candidate.second;
    if (boost::geometry::num_points(polygon) < 64) {
      if (!boost::geometry::disjoint(octagon, polygon))
        return true;
      continue;
    }
    // A merged pour: the few outline edges near the octagon, instead of the library's
    // pass over every ring. No edge meeting it leaves the octagon wholly inside or
    // outside the obstacle, and its corner says which.
    auto outline = layer->obstacleOutlines.find(&polygon);
    if (outline == layer->obstacleOutlines.end())
      outline = layer->obstacleOutlines.emplace(&polygon, cObstacleOutline(polygon)).first;
    if (outline->second.EdgeMeets(octagon) || outline->second.Holds(octagon.outer().front()))
      return true;
  }
  return false;
}

tVorBox SegmentBox(const tVorPoint& a, const tVorPoint& b)
{
  return tVorBox(tVorPoint(std::min(a.x(), b.x()) - 1, std::min(a.y(), b.y()) - 1),
                 tVorPoint(std::max(a.x(), b.x()) + 1, std::max(a.y(), b.y()) + 1));
}

std::vector<tVorIndexEntry> QueryPolygons(const cRouterLayer& layer, double xMin, double yMin, double xMax, double yMax)
{
  std::vector<tVorIndexEntry> found;
  layer.obstacleIndex.query(bgi::intersects(tVorBox(tVorPoint(xMin, yMin), tVorPoint(xMax, yMax))),
                            std::back_inserter(found));
  return found;
}

void ClaimPolygonsAt(cAutoVoronoiMain& job, cRouterSignal* signal, int32_t x, int32_t y, cRouterLayer& layer)
{
  for (const tVorIndexEntry& entry : QueryPolygons(layer, x, y, double(x) + 1, double(y) + 1)) {
    const tVorPolygon* polygon = entry.second;
    if (!UnitMeetsObstacle(layer, x, y, *polygon))
      continue;
    // emplace keeps an existing owner.
    job.polygonOwners.emplace(polygon, signal);
  }
}

void FreePolygonList(QList<tVorPolygon*>& list)
{
  qDeleteAll(list);
  list.clear();
}

void FreeContactPoints(cRouterLayer& layer)
{
  qDeleteAll(layer.contactPoints);
  layer.contactPoints.clear();
}
