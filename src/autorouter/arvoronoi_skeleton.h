// The free-space skeleton of one router layer: the segment Voronoi diagram of the
// layer's obstacle outlines, its exterior colouring, and the diagram edges that run
// through free space, kept once each as the layer's skeleton segments.
#pragma once

#include "autorouter/arvoronoi.h"

#include <QList>

#include <boost/polygon/segment_data.hpp>
#include <boost/polygon/voronoi.hpp>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

typedef boost::polygon::point_data<int32_t> tVorSitePoint;
typedef boost::polygon::segment_data<int32_t> tVorSiteSegment;
typedef boost::polygon::voronoi_diagram<double> tVorDiagram;

// Colour of an exterior edge or vertex (above the diagram's own flag bits).
constexpr tVorDiagram::edge_type::color_type kVorExteriorColour = 1;

// One layer's diagram with what it was built from; lives for one layer's step only.
struct tLayerDiagram {
  QList<tVorPolygon*> polygons; // list B, then list A, in list order
  std::vector<tVorSiteSegment> segments;
  tVorDiagram diagram;
  bool empty = true;
};

// Collects the layer's polygons and their ring segments, builds the diagram, colours its
// exterior and sets the layer's area box. Without any segment the diagram stays empty and
// the area box becomes 0, 0, 0, 0.
void BuildLayerDiagram(cRouterLayer& layer, tLayerDiagram& out);

// Gives colour 1 to every edge reached from an infinite edge over primary edges' end
// vertices, and to those vertices.
void ColourExteriorEdges(tVorDiagram& diagram);

// boost::geometry::covered_by of points and one polygon, with the same winding strategy
// and so the same answers, for polygons of many corners (a merged pour with a hole at
// every pad): a long ring's edges are kept in an R-tree by their x extent, and a point
// meets only the edges whose x range holds it, the only ones the winding strategy counts
// or finds the point on; of the holes only those whose box holds the point are asked.
class cVorPolygonCover
{
public:
  explicit cVorPolygonCover(const tVorPolygon& polygon);
  bool Covers(const tVorPoint& point) const;

private:
  // 1 inside the ring, 0 on it, -1 outside.
  int RingCode(size_t ring, const tVorPoint& point) const;

  typedef std::pair<tVorBox, size_t> tEntry;
  typedef boost::geometry::index::rtree<tEntry, boost::geometry::index::quadratic<16>> tEdgeIndex;
  const tVorPolygon& m_polygon;
  std::vector<const tVorPolygon::ring_type*> m_rings; // the outer ring first
  std::vector<std::unique_ptr<tEdgeIndex>> m_edges;   // per ring, none for a short one
  tEdgeIndex m_holes;                                 // the holes' boxes, widened
  // A corner not a finite number: the plain test answers.
  bool m_plain = false;
};

// !boost::geometry::disjoint of small convex polygons (a router vertex's spot) and one
// large polygon, decided from the large one's edges near the small one wherever the
// answer is beyond both tolerances: an edge crossing the small outline clear of them, a
// corner well inside it, or every near edge clear outside it (then a corner of the small
// one lies inside the large one or not). What is left, a touch within the margin, is
// asked of Boost.
class cVorConvexMeet
{
public:
  explicit cVorConvexMeet(const tVorPolygon& polygon);
  bool Meets(const tVorPolygon& convex) const;
  // 1 met, 0 apart, -1 not certain.
  int Decide(const tVorPolygon& convex) const;
  // covered_by of the point and the polygon.
  bool Covers(const tVorPoint& point) const;

private:

  typedef std::pair<tVorBox, size_t> tEntry;
  const tVorPolygon& m_polygon;
  cVorPolygonCover m_cover;
  std::vector<tVorSegment> m_edges;
  boost::geometry::index::rtree<tEntry, boost::geometry::index::quadratic<16>> m_index;
  bool m_plain = false;
};

// Whether the unit box at x, y meets the obstacle, holds its first corner, or has its
// lower left corner covered by it; a large obstacle's test is kept in the layer's spot
// tests, which the owners' assignment clears when done.
bool UnitMeetsObstacle(const cRouterLayer& layer, int32_t x, int32_t y, const tVorPolygon& obstacle);

// The layer's whole step: diagram, activity text, skeleton extraction.
void BuildLayerSkeleton(cRouterLayer& layer);

// Appends the primary finite edges lying in the layer's area box and outside every
// obstacle to the layer's skeleton, once per undirected segment.
void AddVoronoiEdges(const tLayerDiagram& built, cRouterLayer& layer);

// True when the skeleton holds x1, y1 -> x2, y2 in either direction, compared after
// truncation to 32-bit integers.
bool HasSkeletonSegment(const cRouterLayer& layer, double x1, double y1, double x2, double y2);

// Truncation toward zero; a value outside the 32-bit range (or not a number) gives the
// smallest 32-bit integer.
int32_t VorTruncate(double value);

// Samples the parabola between a focus point and a directrix segment from start to end so
// that no chord strays more than maxDistance from the arc; start and end included.
std::vector<tVorPoint> SampleParabola(const tVorPoint& focus, const tVorPoint& lineA, const tVorPoint& lineB,
                                      const tVorPoint& start, const tVorPoint& end, double maxDistance);

// ---- from skeleton to connectivity graph

// The probe's crossing with the indexed skeleton nearest its start (of equal distances the
// first in the index's order): the segment's entry and the point, false when none.
bool FindProbeCrossing(const tVorSegmentIndex& index, const tVorSegment& probe, tVorSegmentIndexEntry& crossed,
                       tVorPoint& at);
// The first crossing of the probe (from its start) with the skeleton: the piece from the
// start to it goes to the connection list, and a crossed segment is split there into
// A->X and B->X, kept in the job's segment index.
void ConnectProbe(cRouterLayer& layer, const tVorSegment& probe, QList<tVorSegment>& connections);
// Fills the job's segment index afresh with the layer's skeleton, in list order.
void IndexSkeleton(cRouterLayer& layer);
// The eight probes of length c from (x, y): the axes, then the diagonals.
void CastProbes(cRouterLayer& layer, int32_t x, int32_t y, int32_t c, QList<tVorSegment>& connections);
// For every contact of every signal the polygons at it, first claim winning.
void AssignObstacleOwners(cAutoVoronoiMain& job);
// Halves away from zero, clamped to the 32-bit range.
int32_t VorRound(double value);

// Labels the run of active edges that holds the edge; router vertices met at its border
// go to ends (once per meeting). An explicit stack keeps deep skeletons off the thread's
// stack; the visiting order is the one of the plain recursion.
void CollectComponent(cAutoVoronoiMain& job, cConnectivityEdge* edge, int32_t number,
                      QList<cConnectivityEdge*>& edges, QList<cRouterVertex*>& ends);
void CollectComponentFromVertex(cAutoVoronoiMain& job, cConnectivityVertex* vertex, int32_t number,
                                QList<cConnectivityEdge*>& edges, QList<cRouterVertex*>& ends);

// Measures the edge with strips of width s on both sides.
void EdgeCapacity(cRouterLayer& layer, cConnectivityEdge& edge, int32_t s);
// The nearest obstacle reaching into the strip, or null with the largest double.
tVorPolygon* NearestObstacle(const cRouterLayer& layer, const tVorSegment& edge, const tVorPolygon& strip,
                             double& distance);
// From the edge to the part of the polygon inside the strip; 0 when the intersection
// cannot be computed, the largest double when nothing lies in the strip.
double ObstacleDistance(const tVorSegment& edge, const tVorPolygon& strip, const tVorPolygon& polygon);
