#include "autorouter/arvoronoi_obstacles.h"

#include <QCoreApplication>
#include <QString>

#include <boost/geometry/algorithms/correct.hpp>
#include <boost/geometry/algorithms/covered_by.hpp>
#include <boost/geometry/algorithms/disjoint.hpp>
#include <boost/geometry/algorithms/envelope.hpp>
#include <boost/geometry/algorithms/intersects.hpp>
#include <boost/geometry/algorithms/is_valid.hpp>
#include <boost/geometry/algorithms/union.hpp>
#include <boost/geometry/geometries/multi_polygon.hpp>
#include <boost/geometry/index/predicates.hpp>

#include <algorithm>
#include <exception>
#include <iterator>

namespace {

namespace bgi = boost::geometry::index;
typedef boost::geometry::model::multi_polygon<tVorPolygon> tVorMultiPolygon;

tVorBox VorOuterBox(const tVorPolygon& polygon)
{
  const auto& ring = polygon.outer();
  if (ring.empty()) {
    tVorBox box;
    boost::geometry::envelope(polygon, box);
    return box;
  }
  double x1 = ring.front().x(), y1 = ring.front().y(), x2 = x1, y2 = y1;
  for (const tVorPoint& p : ring) {
    x1 = std::min(x1, p.x());
    y1 = std::min(y1, p.y());
    x2 = std::max(x2, p.x());
    y2 = std::max(y2, p.y());
  }
  return tVorBox(tVorPoint(x1, y1), tVorPoint(x2, y2));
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

bool MergeObstacleList(cRouterLayer& layer, QList<tVorPolygon*>& list)
{
  cAutoVoronoiMain& job = *layer.job;
  if (!job.ReportActivity(QCoreApplication::translate("cAutoVoronoiMain", "Merging polygons. Layer %1")
                              .arg(layer.layerNumber)))
    return false;
  // The merged polygons; an entry's polygon is owned here until it moves to the list.
  tVorIndex merged;
  std::vector<tVorPolygon*> kept;
  auto dropMerged = [&]() {
    merged.clear();
    for (tVorPolygon* p : kept)
      delete p;
    kept.clear();
  };
  int n = 0;
  for (const tVorPolygon* f : list) {
    ++n;
    if (n % 20 == 0) {
      job.ReportProgress(list.size(), n + 1);
      if (!job.PollStop()) {
        dropMerged();
        return false;
      }
    }
    tVorPolygon t = *f;
    const tVorBox box = VorOuterBox(*f);
    std::vector<tVorIndexEntry> candidates;
    merged.query(bgi::intersects(box), std::back_inserter(candidates));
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
  FreePolygonList(list);
  merged.clear();
  for (tVorPolygon* p : kept) {
    if (VorHasNoSelfIntersection(*p))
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

bool SpotBlocked(const cConnectivityVertex& vertex, int32_t size)
{
  const cRouterLayer* layer = vertex.graph->layer;
  const double x = vertex.x;
  const double y = vertex.y;
  const double h = size / 2;
  const double e = 0.207 * size;
  tVorPolygon octagon;
  auto& ring = octagon.outer();
  ring = {tVorPoint(x + h, y - e), tVorPoint(x + e, y - h), tVorPoint(x - e, y - h), tVorPoint(x - h, y - e),
          tVorPoint(x - h, y + e), tVorPoint(x - e, y + h), tVorPoint(x + e, y + h), tVorPoint(x + h, y + e),
          tVorPoint(x + h, y - e)};
  boost::geometry::correct(octagon);
  std::vector<tVorIndexEntry> candidates;
  layer->obstacleIndex.query(bgi::intersects(VorOuterBox(octagon)), std::back_inserter(candidates));
  for (const tVorIndexEntry& candidate : candidates)
    if (!boost::geometry::disjoint(octagon, *candidate.second))
      return true;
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
  const tVorBox unit(tVorPoint(x, y), tVorPoint(double(x) + 1, double(y) + 1));
  for (const tVorIndexEntry& entry : QueryPolygons(layer, x, y, double(x) + 1, double(y) + 1)) {
    const tVorPolygon* polygon = entry.second;
    const bool meets = boost::geometry::intersects(unit, *polygon) ||
                       boost::geometry::covered_by(tVorPoint(x, y), *polygon) ||
                       (!polygon->outer().empty() && boost::geometry::covered_by(polygon->outer().front(), unit));
    if (!meets)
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
