// The topological router's own model of the board, built afresh for every run: per layer
// the obstacle polygons, the skeleton of free space and the connectivity graph on it;
// per signal the parts still to be joined, their contacts and the variants tried.
#pragma once

#include <atomic>

#include "autorouter/armain.h"
#include "autorouter/arrgraph.h"

#include <QLinkedList>
#include <QList>

#include <boost/geometry/geometries/box.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>
#include <boost/geometry/index/rtree.hpp>

#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <utility>
#include <vector>

struct tLayout;
struct tPad;
struct tSegment;
struct tSignal;
struct tSmd;

typedef boost::geometry::model::d2::point_xy<double> tVorPoint;
// Clockwise and closed.
typedef boost::geometry::model::polygon<tVorPoint> tVorPolygon;
typedef boost::geometry::model::box<tVorPoint> tVorBox;
typedef std::pair<tVorBox, tVorPolygon*> tVorIndexEntry;
typedef boost::geometry::index::rtree<tVorIndexEntry, boost::geometry::index::quadratic<16>> tVorIndex;

class cAutoVoronoiMain;
class cLayerConnectivity;
class cVorConvexMeet;
class cConnectivityEdge;
class cRouterLayer;
class cRouterSignal;
class tBgaResultList;
class cRouteVariant;
class WorkGraph;

struct tVorSegment {
  tVorPoint a;
  tVorPoint b;
};

// The edges of one obstacle's rings in an R-tree: a corridor strip then meets only the
// few edges near it, not the whole outline of a large merged obstacle (a pour).
class cObstacleOutline
{
public:
  explicit cObstacleOutline(const tVorPolygon& polygon);
  // The distance of the edge to the part of the polygon inside the strip, the largest
  // double when their overlap has no area. The strip is convex and swept from the edge
  // at right angles, so the nearest point lies on a clipped outline edge or is a corner.
  double DistanceInStrip(const tVorSegment& edge, const tVorPolygon& strip) const;
  // Even-odd over every ring; a point on the outline may count either way.
  bool Holds(const tVorPoint& point) const;
  // Whether some ring edge is not disjoint from the other polygon (crosses or touches its
  // outline, or lies in it).
  bool EdgeMeets(const tVorPolygon& other) const;

private:
  typedef std::pair<tVorBox, size_t> tEntry;
  std::vector<tVorSegment> edges;
  boost::geometry::index::rtree<tEntry, boost::geometry::index::quadratic<16>> index;
  double left = 0;
};

// A skeleton segment's box and its node in the layer's skeleton list.
typedef std::pair<tVorBox, QLinkedList<tVorSegment>::iterator> tVorSegmentIndexEntry;
typedef boost::geometry::index::rtree<tVorSegmentIndexEntry, boost::geometry::index::quadratic<16>> tVorSegmentIndex;

struct tVorIntSegment {
  int32_t x1, y1, x2, y2;
};

struct tVorOutputSegment {
  int32_t x1, y1, x2, y2;
  cRouterLayer* layer;
};

class cConnectivityVertex
{
public:
  cConnectivityVertex(cLayerConnectivity* graph, int32_t x, int32_t y) : x(x), y(y), graph(graph) {}

  int32_t x, y;
  // Row and column in the escape router's grids.
  int32_t index1 = 0;
  int32_t index2 = 0;
  int32_t flags = 0;
  QList<cConnectivityEdge*> edges;
  // Equal angles keep their insertion order (multimap inserts behind equal keys).
  std::multimap<double, cConnectivityEdge*> edgesByAngle;
  cLayerConnectivity* graph;
  int32_t reached = 0;
  uint8_t isContact = 0;
  cRouterVertex* routerVertex = nullptr;
};

class cConnectivityEdge
{
public:
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  cLayerConnectivity* graph = nullptr;
  cConnectivityVertex* vertex1 = nullptr;
  cConnectivityVertex* vertex2 = nullptr;
  int32_t active = 0;
  int32_t Capacity = 0;
  int32_t freeWidth = 0;
  int32_t component = 0;
  tVorPolygon* nearestLeft = nullptr;
  tVorPolygon* nearestRight = nullptr;

  cConnectivityVertex* OtherEnd(const cConnectivityVertex* end) const { return end == vertex1 ? vertex2 : vertex1; }
};

class cLayerConnectivity
{
public:
  explicit cLayerConnectivity(cRouterLayer* layer) : layer(layer) {}
  ~cLayerConnectivity();
  cLayerConnectivity(const cLayerConnectivity&) = delete;
  cLayerConnectivity& operator=(const cLayerConnectivity&) = delete;

  QList<cConnectivityEdge*> edges;
  QList<cConnectivityVertex*> vertices;
  cRouterLayer* layer;
  // The escape router's pad-field grid: rows along y, columns along x.
  int32_t rowCount = 0;
  int32_t columnCount = 0;
};

class cContactPoint
{
public:
  cContactPoint(int32_t x, int32_t y) : x(x), y(y) {}
  int32_t x, y;
  cConnectivityVertex* vertex = nullptr;
};

class cRouterLayer
{
public:
  cRouterLayer(cAutoVoronoiMain* job, int32_t layerNumber);
  ~cRouterLayer();
  cRouterLayer(const cRouterLayer&) = delete;
  cRouterLayer& operator=(const cRouterLayer&) = delete;

  // Drops every polygon of list B that touches, crosses or lies inside one of list A.
  void Preprocess();
  // Joins every contact point to the skeleton by probes; a stop keeps the splits made
  // so far but adds no connecting piece.
  void ConnectContacts();
  // The skeleton rounded (halves away from zero) into the integer segments.
  void SplitSegments();
  // Builds the connectivity graph, attaches the contact points and marks what they reach.
  void RemoveStraySegments();
  // Prunes dead-end branches back to a contact or a branch point.
  void RemoveTailSegments();
  // Free width and capacity of every active edge; edges no wire fits through go inactive.
  void CalculateCapacity();

  cAutoVoronoiMain* job;
  QList<tVorPolygon*> obstaclesA;
  QList<tVorPolygon*> obstaclesB;
  QLinkedList<tVorSegment> skeleton;
  QList<tVorSegment> connectingPieces;
  QList<tVorIntSegment> intSegments;
  QList<cContactPoint*> contactPoints;
  cLayerConnectivity connectivity;
  tVorIndex obstacleIndex;
  // Built as the capacity calculation first meets an obstacle, dropped after it.
  mutable std::map<const tVorPolygon*, cObstacleOutline> obstacleOutlines;
  // The meeting tests of large obstacles while the owners are assigned (null: a small one).
  mutable std::map<const tVorPolygon*, std::shared_ptr<const cVorConvexMeet>> spotTests;
  int32_t layerNumber;
  int32_t areaX1 = 0, areaY1 = 0, areaX2 = 0, areaY2 = 0;
};

class WorkVertex;

class WorkEdge
{
public:
  WorkEdge(WorkGraph* graph, cRouterEdge* routerEdge, WorkVertex* vertex1, WorkVertex* vertex2)
      : routerEdge(routerEdge), graph(graph), vertex1(vertex1), vertex2(vertex2)
  {
  }
  WorkVertex* OtherEnd(const WorkVertex* end) const { return end == vertex1 ? vertex2 : vertex1; }

  cRouterEdge* routerEdge;
  WorkGraph* graph;
  WorkVertex* vertex1;
  WorkVertex* vertex2;
  // The escape router's general mark: reached, usable or group number by phase.
  int32_t onPath = 0;
  // The escape router solves only with enabled edges; chosen ones carry its result.
  uint8_t enabled = 1;
  uint8_t chosen = 0;
  // Not owned.
  std::vector<cRouterEdge*> routerEdges;
  std::vector<WorkEdge*> conflicts;
};

class WorkVertex
{
public:
  WorkVertex(WorkGraph* graph, cRouterVertex* routerVertex) : routerVertex(routerVertex), graph(graph) {}

  cRouterVertex* routerVertex;
  WorkGraph* graph;
  WorkEdge* ownEdge = nullptr;
  QList<WorkEdge*> edges;
  WorkEdge* predecessor = nullptr;
  int32_t visit = 0;
  // Cleared for a dead end of the escape router.
  uint8_t active = 1;
  double distance = std::numeric_limits<double>::max();
};

class WorkGraph
{
public:
  WorkGraph() = default;
  ~WorkGraph();
  WorkGraph(const WorkGraph&) = delete;
  WorkGraph& operator=(const WorkGraph&) = delete;

  QList<WorkEdge*> edges;
  QList<WorkVertex*> vertices;
  // Not owned: they are among the vertices.
  QList<WorkVertex*> terminals;
};

class cRouteVariant
{
public:
  explicit cRouteVariant(cRouterSignal* signal) : signal(signal) {}

  WorkGraph workGraph;
  double length = 0;
  cRouterSignal* signal;
  QList<tVorOutputSegment> outputSegments;
};

class cThroughContact
{
public:
  explicit cThroughContact(const tPad* contact) : contact(contact) {}
  const tPad* contact;
  // One per router layer, in layer order.
  QList<cContactPoint*> points;
};

class cSmdContact
{
public:
  cSmdContact(const tSmd* contact, cContactPoint* point, cRouterLayer* layer) : contact(contact), point(point), layer(layer)
  {
  }
  const tSmd* contact;
  cContactPoint* point;
  cRouterLayer* layer;
};

class cSignalPart
{
public:
  explicit cSignalPart(const tSegment* part) : part(part) {}

  const tSegment* part;
  cRouterVertex* terminalRouterVertex = nullptr;
  // Only the escape router sets it; the topological one keeps its terminals in the work graph.
  WorkVertex* terminalWorkVertex = nullptr;
  // The part takes part in the escape routing; the escape part leads out of the pad field.
  uint8_t bgaFlag = 1;
  uint8_t escapeFlag = 0;
  // Shared with the signal's lists, which own them.
  QList<cThroughContact*> throughContacts;
  QList<cSmdContact*> smdContacts;
  QList<cContactPoint*> contactPoints;
};

class cRouterSignal
{
public:
  explicit cRouterSignal(tSignal* signal) : signal(signal) {}
  ~cRouterSignal();
  cRouterSignal(const cRouterSignal&) = delete;
  cRouterSignal& operator=(const cRouterSignal&) = delete;

  tSignal* signal;
  QList<cThroughContact*> throughContacts;
  QList<cSmdContact*> smdContacts;
  QList<cSignalPart*> parts;
  // The first is the current one.
  QList<cRouteVariant*> variants;
  // The layers the escape router lets the signal use; not owned.
  QList<cRouterLayer*> bgaLayers;
};

class cAutoVoronoiMain : public cAutoMain
{
public:
  explicit cAutoVoronoiMain(int jobNumber = -1);
  ~cAutoVoronoiMain() override;

  // Before the first phase: W, C and P for net class 0 from the rules.
  void ReadRunValues();

  // False when the user stopped the job during the pass.
  bool VorUdodadPass(tSignal* signalList) override;
  // Keeps the new wiring of a signal even when connections it opened stay open.
  bool OptimizePass(int position) override;
  // Held back while the pass's phases run.
  void RefreshStatus() override;

  // Cleared while the pass's phases run; a stopped pass leaves it cleared. The dialog
  // reads it from its own thread.
  std::atomic<uint8_t> forwardProgress{1};

  // Set: outlines go to obstacle list A; clear: to list B.
  bool obstacleListA = false;
  int32_t wireWidth = 0;
  int32_t wireClearance = 0;
  int32_t padClearance = 0;
  // Owned, in layer order.
  QList<cRouterLayer*> layers;
  // Owned.
  QList<cRouterSignal*> routerSignals;
  // Via vertices are added only by the escape router.
  cBGARouterGraph routerGraph;
  // Over the skeleton of the layer being connected to its contacts.
  tVorSegmentIndex segmentIndex;
  // Looked up only, never walked: its order is that of addresses.
  std::map<const tVorPolygon*, cRouterSignal*> polygonOwners;
  // The layers the element being converted lies on.
  std::vector<uint8_t> targetLayers;
  // Of the obstacle passes: 0, then 4, then 3 when a group of kind 3 is there.
  int passMode = 0;
  int groupClass = 0;
  // Set: every signal is routed over the work graph built over the whole router graph at
  // once, the slower form the local search must agree with.
  uint8_t searchWholeRouterGraph = 0;
  // The run's shared list of BGA escape results is the job's (cAutoMain): a second
  // member here would hide it, and a list the job runner hands over would not be seen.
};

// ---- construction
cContactPoint* FindOrAddContactPoint(cRouterLayer& layer, int32_t x, int32_t y);
cConnectivityVertex* FindOrAddVertex(cLayerConnectivity& connectivity, int32_t x, int32_t y);
// Never looks for a vertex there already.
cConnectivityVertex* AddConnectivityVertex(cLayerConnectivity& connectivity, int32_t x, int32_t y);
// Never looks for an edge between a and b already.
cConnectivityEdge* AddConnectivityEdge(cLayerConnectivity& connectivity, int32_t x1, int32_t y1, int32_t x2,
                                       int32_t y2, cConnectivityVertex* a, cConnectivityVertex* b);

// ---- lookups: first match in list order
cRouterLayer* LayerByNumber(const cAutoVoronoiMain& job, int layerNumber);
cContactPoint* FindContactPoint(const cRouterLayer& layer, int32_t x, int32_t y);
cConnectivityVertex* FindNearestVertex(const cLayerConnectivity& connectivity, int32_t x, int32_t y, int32_t tolerance);
cConnectivityVertex* FindVertexByIndex(const cLayerConnectivity& connectivity, int32_t i, int32_t j);
cConnectivityEdge* FindEdgeBetween(const cConnectivityVertex* a, const cConnectivityVertex* b);
cRouterVertexRef* FindVRefEntry(cRouterVertex* vertex, const WorkVertex* workVertex);
// False when (x, y) lies strictly inside an escape outline on that layer.
bool PointOutsideBgaEscapes(const tBgaResultList* results, int layer, int32_t x, int32_t y);
bool IsVariantOfSignal(const cAutoVoronoiMain& job, const void* pointer);
cRouterEdge* FindRouterEdgeOfChainEdge(const cRouterVertex* vertex, const cConnectivityEdge* edge);
void OrderRouterEdgesByAngle(cRouterVertex* vertex);
// Strictly inside the ring; a ring of fewer than four points holds nothing.
bool PolygonHoldsPointStrictly(const tVorPolygon& polygon, double x, double y);

// ---- "Making signals"
void MakeSignals(cAutoVoronoiMain& job);
// Under the job mutex: fresh router layers for every layer index, the routing grid
// cleared, then the fixed lists (outlines and route restricts to list A, the other
// copper to list B) and every signal decomposed into obstacle outlines.
void DecomposeRunObstacles(cAutoVoronoiMain& job, tSignal* signalList);
// A board without an outline has no enclosed free space, so the skeleton would lie all in
// the exterior: four strips around the job's board box, a little away from it, stand in
// for the outline in list A of every layer.
void AddBoardFrame(cAutoVoronoiMain& job);
// The signals the job routes, by their first variant's length, shortest first; a signal
// without a variant goes last, equal lengths keep the list order.
std::vector<cRouterSignal*> OrderByEvaluatedLength(const cAutoVoronoiMain& job);
cSignalPart* MakeSignalPart(cAutoVoronoiMain& job, cRouterSignal& signal, const tSegment& part);
