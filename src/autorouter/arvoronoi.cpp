/*
 * Turns the signals of a layout into router signals with contact points, and keeps the per-layer
 * graphs of vertices and edges that routing walks over. MakeSignals picks the signals with
 * something to connect and hands each segment to MakeSignalPart, which places pads and SMDs on
 * job.layers, so the layers must exist before it runs. The graph helpers add vertices and edges
 * and look them up by linear scan, returning null when nothing matches. Router edges refer to
 * graph edges through their chain, and that link carries the angular order of the graph over to
 * the router vertices.
 */
#include "autorouter/arvoronoi.h"

#include "autorouter/arbga_result.h"
#include "autorouter/arstruct.h"
#include "autorouter/arvoronoi_wires.h"
#include "checks/designrules.h"
#include "geometry/geomutils.h"

#include <boost/geometry/algorithms/within.hpp>

#include <cstdio>

namespace {

// A coordinate of 160000 prints as 0.5 mm.
constexpr double kVorUnitsPerMm = 320000.0;

// Both vertices must already be stored in the edge, because the key is the direction from this
// vertex towards the other end. An edge therefore has a different angle at each of its two ends.
void VorRegisterEdgeAt(cConnectivityVertex* at, cConnectivityEdge* edge)
{
  at->edges.append(edge);
  const cConnectivityVertex* other = edge->OtherEnd(at);
  // The conversion to double comes before the subtraction, since the difference of two int32_t
  // coordinates can overflow.
  const double angle = AngleOfVector(double(other->x) - at->x, double(other->y) - at->y);
  // insert() places an equal key behind the ones already there.
  at->edgesByAngle.insert(std::make_pair(angle, edge));
}

// A graph vertex takes precedence over a via's own position. A null vertex, or one with neither,
// prints as 0, 0.
void VorPrintRouterVertex(const char* name, const cRouterVertex* vertex)
{
  int32_t x = 0;
  int32_t y = 0;
  if (vertex != nullptr && vertex->connectivityVertex != nullptr) {
    x = vertex->connectivityVertex->x;
    y = vertex->connectivityVertex->y;
  } else if (vertex != nullptr && vertex->IsVia()) {
    x = static_cast<const cViaRouterVertex*>(vertex)->x;
    y = static_cast<const cViaRouterVertex*>(vertex)->y;
  }
  std::printf("%s x = %d y = %d (%f, %f)\n", name, x, y, x / kVorUnitsPerMm, y / kVorUnitsPerMm);
}

} // namespace

void cRouterEdge::DebugPrint() const
{
  std::printf("cRouterEdge %p visit = %d\n", static_cast<const void*>(this), visitMark);
  VorPrintRouterVertex("vertex1", vertex1);
  VorPrintRouterVertex("vertex2", vertex2);
  for (const cRouterVertexRef& ref : m_vRef1)
    std::printf("vRef1: variant %p Vertex %p\n", static_cast<const void*>(ref.variant), static_cast<const void*>(ref.vertex));
  for (const cRouterVertexRef& ref : m_vRef2)
    std::printf("vRef2: variant %p Vertex %p\n", static_cast<const void*>(ref.variant), static_cast<const void*>(ref.vertex));
  for (const cConnectivityEdge* edge : chain)
    std::printf("x1 = %f y1 = %f x2 = %f y2 = %f\n", edge->x1 / kVorUnitsPerMm, edge->y1 / kVorUnitsPerMm,
                edge->x2 / kVorUnitsPerMm, edge->y2 / kVorUnitsPerMm);
  std::fflush(stdout);
}

cLayerConnectivity::~cLayerConnectivity()
{
  qDeleteAll(edges);
  qDeleteAll(vertices);
}

WorkGraph::~WorkGraph()
{
  qDeleteAll(edges);
  qDeleteAll(vertices);
}

// Contacts are deleted through the signal's own lists. The parts list the same contact pointers,
// so they must not delete them as well.
cRouterSignal::~cRouterSignal()
{
  qDeleteAll(variants);
  qDeleteAll(parts);
  qDeleteAll(throughContacts);
  qDeleteAll(smdContacts);
}

cAutoVoronoiMain::cAutoVoronoiMain(int jobNumber) : cAutoMain(jobNumber)
{
  useVorUdodad = 1;
}

cAutoVoronoiMain::~cAutoVoronoiMain()
{
  // Signals and the router graph refer into the layers' graphs, so they go first.
  ReleaseRunData(*this);
}

// Without design rules the earlier values stay. All three are read with index 0, so the netClass
// of a single signal has no influence on them.
void cAutoVoronoiMain::ReadRunValues()
{
  if (designRules == nullptr)
    return;
  wireWidth = designRules->GetMinWidth(0);
  wireClearance = designRules->GetNetClassClearance(designRules->mdWireWire, 0, 0);
  padClearance = designRules->GetNetClassClearance(designRules->mdWirePad, 0, 0);
}

// Keeps one point per position and layer, so a pad and an SMD at the same place share the pointer.
cContactPoint* FindOrAddContactPoint(cRouterLayer& layer, int32_t x, int32_t y)
{
  if (cContactPoint* found = FindContactPoint(layer, x, y))
    return found;
  auto* point = new cContactPoint(x, y);
  layer.contactPoints.append(point);
  return point;
}

cConnectivityVertex* FindOrAddVertex(cLayerConnectivity& connectivity, int32_t x, int32_t y)
{
  // With tolerance 0 a vertex matches at exactly these coordinates or not at all.
  if (cConnectivityVertex* found = FindNearestVertex(connectivity, x, y, 0))
    return found;
  return AddConnectivityVertex(connectivity, x, y);
}

// Does not look for a vertex already at this position; FindOrAddVertex does that first.
cConnectivityVertex* AddConnectivityVertex(cLayerConnectivity& connectivity, int32_t x, int32_t y)
{
  auto* vertex = new cConnectivityVertex(&connectivity, x, y);
  connectivity.vertices.append(vertex);
  return vertex;
}

// Neither a nor b may be null. The coordinates are stored as given, while the angles at both ends
// come from the vertices' positions.
cConnectivityEdge* AddConnectivityEdge(cLayerConnectivity& connectivity, int32_t x1, int32_t y1, int32_t x2,
                                       int32_t y2, cConnectivityVertex* a, cConnectivityVertex* b)
{
  auto* edge = new cConnectivityEdge;
  edge->x1 = x1;
  edge->y1 = y1;
  edge->x2 = x2;
  edge->y2 = y2;
  edge->graph = &connectivity;
  edge->vertex1 = a;
  edge->vertex2 = b;
  VorRegisterEdgeAt(a, edge);
  VorRegisterEdgeAt(b, edge);
  connectivity.edges.append(edge);
  return edge;
}

cRouterLayer* LayerByNumber(const cAutoVoronoiMain& job, int layerNumber)
{
  for (cRouterLayer* layer : job.layers)
    if (layer->layerNumber == layerNumber)
      return layer;
  return nullptr;
}

cContactPoint* FindContactPoint(const cRouterLayer& layer, int32_t x, int32_t y)
{
  for (cContactPoint* point : layer.contactPoints)
    if (point->x == x && point->y == y)
      return point;
  return nullptr;
}

// The tolerance is a square window, and the distance decides within it. With tolerance 10, an
// offset of (9, 9) is accepted with squared distance 162, but (0, 11) is rejected despite its 121.
cConnectivityVertex* FindNearestVertex(const cLayerConnectivity& connectivity, int32_t x, int32_t y, int32_t tolerance)
{
  cConnectivityVertex* best = nullptr;
  int64_t bestDistance = 0;
  const int64_t tol = tolerance;
  for (cConnectivityVertex* vertex : connectivity.vertices) {
    const int64_t dx = int64_t(vertex->x) - x;
    const int64_t dy = int64_t(vertex->y) - y;
    if (dx < -tol || dx > tol || dy < -tol || dy > tol)
      continue;
    // Each offset is below 2^31 here because of the window check, so the sum of the squares fits
    // int64_t.
    const int64_t distance = dx * dx + dy * dy;
    // Strictly smaller: the earlier vertex keeps a tie.
    if (best == nullptr || distance < bestDistance) {
      best = vertex;
      bestDistance = distance;
    }
  }
  return best;
}

cConnectivityVertex* FindVertexByIndex(const cLayerConnectivity& connectivity, int32_t i, int32_t j)
{
  for (cConnectivityVertex* vertex : connectivity.vertices)
    if (vertex->index1 == i && vertex->index2 == j)
      return vertex;
  return nullptr;
}

// Either end may be b, so the direction of the edge does not matter; of parallel edges the first
// registered wins.
cConnectivityEdge* FindEdgeBetween(const cConnectivityVertex* a, const cConnectivityVertex* b)
{
  for (cConnectivityEdge* edge : a->edges)
    if (edge->vertex1 == b || edge->vertex2 == b)
      return edge;
  return nullptr;
}

// Looks at the edges entered in edgeMap and searches the reference list for the end at which this
// vertex lies. The result points into the edge's std::list, so it stays valid while other entries
// come and go, until its own entry is removed.
cRouterVertexRef* FindVRefEntry(cRouterVertex* vertex, const WorkVertex* workVertex)
{
  for (auto& entry : vertex->edgeMap) {
    cRouterEdge* edge = entry.second;
    std::list<cRouterVertexRef>* refs = nullptr;
    if (edge->vertex1 == vertex)
      refs = &edge->VRef1();
    else if (edge->vertex2 == vertex)
      refs = &edge->VRef2();
    if (refs == nullptr)
      continue;
    for (cRouterVertexRef& ref : *refs)
      if (ref.vertex == workVertex)
        return &ref;
  }
  return nullptr;
}

bool PolygonHoldsPointStrictly(const tVorPolygon& polygon, double x, double y)
{
  if (polygon.outer().size() < 4)
    return false;
  // within() is false for a point on the border, so such a point counts as outside.
  return boost::geometry::within(tVorPoint(x, y), polygon);
}

bool PointOutsideBgaEscapes(const tBgaResultList* results, int layer, int32_t x, int32_t y)
{
  if (results == nullptr)
    return true;
  for (const auto& escape : results->Results())
    if (escape->layer == static_cast<uint8_t>(layer) && PolygonHoldsPointStrictly(escape->outline, x, y))
      return false;
  return true;
}

// The pointer is compared by address and never followed. Variants of signals marked keep do not
// count.
bool IsVariantOfSignal(const cAutoVoronoiMain& job, const void* pointer)
{
  for (const cRouterSignal* signal : job.routerSignals) {
    if (signal->signal != nullptr && signal->signal->keep != 0)
      continue;
    for (const cRouteVariant* variant : signal->variants)
      if (variant == pointer)
        return true;
  }
  return false;
}

cRouterEdge* FindRouterEdgeOfChainEdge(const cRouterVertex* vertex, const cConnectivityEdge* edge)
{
  for (cRouterEdge* routerEdge : vertex->edges)
    for (const cConnectivityEdge* link : routerEdge->chain)
      if (link == edge)
        return routerEdge;
  return nullptr;
}

// Rebuilds edgeMap from the graph vertex, whose edges are already sorted by angle; graph edges in
// no router edge's chain are left out. With graph edges at angles 0, 1 and 2, of which the first
// and last belong to router edges, the map gets two entries, 0 and 2. A vertex without a graph
// vertex keeps its map.
void OrderRouterEdgesByAngle(cRouterVertex* vertex)
{
  if (vertex->connectivityVertex == nullptr)
    return;
  vertex->edgeMap.clear();
  for (const auto& entry : vertex->connectivityVertex->edgesByAngle)
    if (cRouterEdge* routerEdge = FindRouterEdgeOfChainEdge(vertex, entry.second))
      vertex->edgeMap.insert(std::make_pair(entry.first, routerEdge));
}

// A pad becomes one through contact with a point on each job layer, so on four layers it adds four
// points to the part. An SMD gets a single point on its own layer.
cSignalPart* MakeSignalPart(cAutoVoronoiMain& job, cRouterSignal& signal, const tSegment& part)
{
  auto* signalPart = new cSignalPart(&part);
  signal.parts.append(signalPart);
  for (const tPad* pad = part.pads; pad != nullptr; pad = pad->next) {
    auto* through = new cThroughContact(pad);
    signal.throughContacts.append(through);
    signalPart->throughContacts.append(through);
    for (cRouterLayer* layer : job.layers) {
      cContactPoint* point = FindOrAddContactPoint(*layer, pad->x, pad->y);
      through->points.append(point);
      signalPart->contactPoints.append(point);
    }
  }
  for (const tSmd* smd = part.smds; smd != nullptr; smd = smd->next) {
    cRouterLayer* layer = LayerByNumber(job, smd->layer);
    // An SMD is left out when its layer is not among the job's layers or its centre lies strictly
    // inside a BGA escape outline on that layer.
    if (layer == nullptr || !PointOutsideBgaEscapes(job.sharedBgaResults, smd->layer, smd->x, smd->y))
      continue;
    cContactPoint* point = FindOrAddContactPoint(*layer, smd->x, smd->y);
    auto* contact = new cSmdContact(smd, point, layer);
    signal.smdContacts.append(contact);
    signalPart->smdContacts.append(contact);
    signalPart->contactPoints.append(point);
  }
  return signalPart;
}

// Appends to job.routerSignals in layout order without clearing it. Signals marked keep are
// included too.
void MakeSignals(cAutoVoronoiMain& job)
{
  if (job.layout == nullptr)
    return;
  for (tSignal* signal = job.layout->signalList; signal != nullptr; signal = signal->next) {
    int parts = 0;
    // Counting stops at two, which is enough to tell whether there is anything to connect. A
    // signal with no segment or a single one gets no router signal.
    for (const tSegment* part = signal->segments; part != nullptr && parts < 2; part = part->next)
      ++parts;
    if (parts < 2)
      continue;
    auto* routerSignal = new cRouterSignal(signal);
    job.routerSignals.append(routerSignal);
    for (const tSegment* part = signal->segments; part != nullptr; part = part->next)
      MakeSignalPart(job, *routerSignal, *part);
  }
}
