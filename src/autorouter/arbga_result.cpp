/*
 * Turns the chosen edges of a solved escape into plain coordinates. The work and router graphs
 * serve as scratch space: connected groups are numbered on the work graph, and links, pad points,
 * wires and vias are then gathered group by group by reading those numbers back. Routed signals
 * are stored before the walk over the border pads, which looks up their records and adds to them.
 * The records are held by pointer, so links can refer to connections while the lists still grow.
 */
#include "autorouter/arbga_result.h"

#include "autorouter/arbga.h"
#include "autorouter/arstruct.h"
#include "checks/designrules.h"

#include <QList>

#include <boost/geometry/algorithms/buffer.hpp>
#include <boost/geometry/algorithms/correct.hpp>
#include <boost/geometry/geometries/multi_polygon.hpp>
#include <boost/geometry/strategies/buffer.hpp>
#include <boost/geometry/strategies/cartesian/buffer_end_flat.hpp>
#include <boost/geometry/strategies/cartesian/buffer_join_miter.hpp>
#include <boost/geometry/strategies/cartesian/buffer_point_square.hpp>
#include <boost/geometry/strategies/cartesian/buffer_side_straight.hpp>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <memory>
#include <utility>
#include <vector>

// Left to themselves, the members would be destroyed in reverse order of declaration, links first.
// After the first clear the links' connection pointers dangle, so nothing may follow them from
// here on.
BgaEscapeResult::~BgaEscapeResult()
{
  signalResults.clear();
  escapeLinks.clear();
  outline.clear();
}

// The returned pointer stays valid while further results are appended, because only the owning
// pointers move when the vector grows; Release ends its life.
BgaEscapeResult* tBgaResultList::Append(std::unique_ptr<BgaEscapeResult> result)
{
  m_results.push_back(std::move(result));
  return m_results.back().get();
}

namespace {

namespace bgr = boost::geometry;

// Joins the four corner vertices of the grid and grows the ring by half the widest minimum width
// among the signals, plus 1: widths of 200 and 301 give 100 and 150, so the ring grows by 151. A
// missing corner gives an empty polygon. If growing doesn't yield exactly one polygon, the ring is
// returned as it was.
tVorPolygon ResultOutline(cAutoBGAMain& job, const QList<cRouterSignal*>& signalList,
                          const cLayerConnectivity& grid)
{
  const int32_t rows = grid.rowCount;
  const int32_t columns = grid.columnCount;
  const cConnectivityVertex* corners[] = {BgaGridVertex(grid, 0, 0), BgaGridVertex(grid, rows - 1, 0),
                                          BgaGridVertex(grid, rows - 1, columns - 1),
                                          BgaGridVertex(grid, 0, columns - 1)};
  tVorPolygon ring;
  for (const cConnectivityVertex* corner : corners)
    if (corner == nullptr)
      return ring;
  for (const cConnectivityVertex* corner : corners)
    ring.outer().push_back(tVorPoint(corner->x, corner->y));
  ring.outer().push_back(tVorPoint(corners[0]->x, corners[0]->y));
  // The corner order may run either way round, depending on how the grid lies; the buffer needs
  // the ring in the orientation its polygon type expects.
  bgr::correct(ring);

  int32_t halfWidth = 0;
  if (job.designRules != nullptr)
    for (const cRouterSignal* signal : signalList)
      halfWidth =
          std::max(halfWidth,
                   int32_t(job.designRules->GetMinWidth(signal->signal ? signal->signal->netClass : 0) / 2));
  // Straight sides and mitred corners: the grown field stays a rectangle.
  bgr::model::multi_polygon<tVorPolygon> grown;
  bgr::buffer(ring, grown, bgr::strategy::buffer::distance_symmetric<double>(halfWidth + 1),
              bgr::strategy::buffer::side_straight(), bgr::strategy::buffer::join_miter(5),
              bgr::strategy::buffer::end_flat(), bgr::strategy::buffer::point_square());
  return grown.size() == 1 ? grown.front() : ring;
}

uint8_t ResultLayerIndex(const cLayerConnectivity* graph)
{
  return graph != nullptr && graph->layer != nullptr ? uint8_t(graph->layer->layerNumber) : 0;
}

bool ResultOnGridBorder(const cLayerConnectivity& grid, const cConnectivityVertex& v)
{
  return v.index1 == 0 || v.index1 == grid.rowCount - 1 || v.index2 == 0 || v.index2 == grid.columnCount - 1;
}

// One grid step from the border towards the field.
const cConnectivityVertex* ResultStepInside(const cLayerConnectivity& grid, const cConnectivityVertex& v)
{
  // Rows are tested before columns, so a corner steps along the first index. In a grid of 10 rows
  // and 8 columns, (0,0) goes to (1,0), (9,3) to (8,3) and (4,7) to (4,6). A vertex off the border
  // gives null.
  const int32_t i = v.index1, j = v.index2;
  if (i == 0)
    return BgaGridVertex(grid, 1, j);
  if (i == grid.rowCount - 1)
    return BgaGridVertex(grid, grid.rowCount - 2, j);
  if (j == 0)
    return BgaGridVertex(grid, i, 1);
  if (j == grid.columnCount - 1)
    return BgaGridVertex(grid, i, grid.columnCount - 2);
  return nullptr;
}

void ResultAddLink(BgaEscapeResult& result, const cConnectivityVertex& from, const cConnectivityVertex& to,
                   uint8_t layer, BgaConnectionResult* connection)
{
  auto link = std::make_unique<BgaEscapeLink>();
  link->fromX = from.x;
  link->fromY = from.y;
  link->toX = to.x;
  link->toY = to.y;
  link->layer = layer;
  link->connection = connection;
  result.escapeLinks.push_back(std::move(link));
}

// Needs the group numbers of LabelComponents still in place on this graph. Marking the router
// graph first makes an edge or via shared by several work edges come out once. Each piece of a
// router edge's chain becomes a wire of its own, while via edges are left out, since the via is
// written from its vertex. Without design rules, widths, drills and diameters stay 0.
void ResultGroupWiring(cAutoBGAMain& job, const WorkGraph& graph, int group, int netClass,
                       BgaConnectionResult& connection)
{
  job.routerGraph.ResetMarks();
  for (const WorkEdge* edge : graph.edges)
    if (edge->onPath == group && edge->chosen != 0)
      for (cRouterEdge* router : edge->routerEdges) {
        router->visitMark = 1;
        router->vertex1->usabilityMark = 1;
        router->vertex2->usabilityMark = 1;
      }
  const cDesignRules* rules = job.designRules;
  const int32_t width = rules != nullptr ? rules->GetMinWidth(netClass) : 0;
  for (const cRouterEdge* router : job.routerGraph.Edges()) {
    if (router->visitMark != 1 || router->viaEdge != 0)
      continue;
    for (const cConnectivityEdge* piece : router->chain) {
      BgaEscapeWire wire;
      wire.x1 = piece->vertex1->x;
      wire.y1 = piece->vertex1->y;
      wire.x2 = piece->vertex2->x;
      wire.y2 = piece->vertex2->y;
      wire.width = width;
      wire.layer = ResultLayerIndex(piece->graph);
      connection.wires.push_back(wire);
    }
  }
  for (const cRouterVertex* vertex : job.routerGraph.Vertices()) {
    if (vertex->usabilityMark != 1 || !vertex->IsVia())
      continue;
    const auto* via = static_cast<const cViaRouterVertex*>(vertex);
    const bool micro = via->viaType != nullptr && via->viaType->microVia != 0;
    BgaEscapeVia made;
    made.x = via->x;
    made.y = via->y;
    if (rules != nullptr) {
      made.drill = micro ? rules->msMicroVia : rules->GetMinDrill(netClass);
      made.outerDiameter = rules->GetViaDiameter(1, made.drill, 0, micro);
      made.innerDiameter = rules->GetViaDiameter(2, made.drill, 0, micro);
    }
    if (via->viaType != nullptr) {
      made.firstLayer = uint8_t(via->viaType->FirstLayer());
      made.lastLayer = uint8_t(via->viaType->LastLayer());
    }
    made.shape = job.WorkingRecord().tpViaShape;
    connection.vias.push_back(made);
  }
}

} // namespace

// A signal with several variants can have several records; the first one stored is returned.
BgaSignalResult* FindSignalResult(const BgaEscapeResult& result, const cRouterSignal* signal)
{
  for (const std::unique_ptr<BgaSignalResult>& made : result.signalResults)
    if (made->signal == signal)
      return made.get();
  return nullptr;
}

// Returns the first match in list order, not the nearest. A pad at x 1000 matches from 990 to
// 1010. The difference is taken in 64 bits because two coordinates far apart, such as 2000000000
// and -2000000000, would overflow 32.
BgaPadRecord* FindBgaPadAt(const cAutoBGAMain& job, const cRouterLayer* escapeLayer, int32_t x, int32_t y)
{
  for (BgaPadRecord* pad : job.bgaPads)
    if (pad->layer == escapeLayer && std::abs(int64_t(pad->x) - x) <= 10 &&
        std::abs(int64_t(pad->y) - y) <= 10)
      return pad;
  return nullptr;
}

// Floods over chosen edges from the pads that are not the way out. If pads P1 and P2 are joined
// and P3 is apart, they get 1, 1 and 2, and the result is 2. The escape terminals are set to -1
// before any flood starts; otherwise all groups that leave the field would merge through them.
// Edges to such a terminal therefore keep the number 0.
int LabelComponents(cAutoBGAMain& job, cRouterSignal& signal, WorkGraph& graph)
{
  Q_UNUSED(job);
  for (WorkEdge* edge : graph.edges)
    edge->onPath = 0;
  for (WorkVertex* vertex : graph.vertices)
    vertex->visit = 0;
  std::vector<WorkVertex*> seeds;
  for (const cSignalPart* part : signal.parts) {
    if (part->bgaFlag == 0 || part->terminalWorkVertex == nullptr)
      continue;
    if (part->escapeFlag != 0)
      // No group runs through the way out.
      part->terminalWorkVertex->visit = -1;
    else
      seeds.push_back(part->terminalWorkVertex);
  }
  int count = 0;
  std::deque<WorkVertex*> queue;
  for (WorkVertex* seed : seeds) {
    if (seed->visit != 0)
      continue;
    seed->visit = ++count;
    queue.push_back(seed);
    while (!queue.empty()) {
      WorkVertex* at = queue.front();
      queue.pop_front();
      for (WorkEdge* edge : at->edges) {
        if (edge == nullptr || edge->chosen == 0 || edge->onPath != 0)
          continue;
        WorkVertex* other = edge->OtherEnd(at);
        if (other->visit != 0)
          continue;
        edge->onPath = count;
        other->visit = count;
        queue.push_back(other);
      }
    }
  }
  return count;
}

// All look-ups that can fail come before the first change to the result, so a position without a
// pad, a signal or an inner neighbour leaves no empty record behind. The new connection holds just
// the pad's own position as a point and has no wires. A signal that already has a record gets the
// connection added there.
void AddBorderLink(cAutoBGAMain& job, BgaEscapeResult& result, const cLayerConnectivity& grid,
                   cRouterLayer* escapeLayer, int32_t i1, int32_t j1, int32_t i2, int32_t j2)
{
  const cConnectivityVertex* p = BgaGridVertex(grid, i1, j1);
  if (p == nullptr)
    return;
  const BgaPadRecord* pad = FindBgaPadAt(job, escapeLayer, p->x, p->y);
  if (pad == nullptr || pad->signal == nullptr)
    return;
  const cConnectivityVertex* q = BgaGridVertex(grid, i2, j2);
  if (q == nullptr)
    return;
  BgaSignalResult* signalResult = FindSignalResult(result, pad->signal);
  if (signalResult == nullptr) {
    result.signalResults.push_back(
        std::make_unique<BgaSignalResult>(BgaSignalName(job, pad->signal), pad->signal));
    signalResult = result.signalResults.back().get();
  }
  signalResult->connections.push_back(std::make_unique<BgaConnectionResult>());
  BgaConnectionResult* connection = signalResult->connections.back().get();
  const uint8_t layer = escapeLayer != nullptr ? uint8_t(escapeLayer->layerNumber) : 0;
  ResultAddLink(result, *p, *q, layer, connection);
  connection->points.push_back(BgaEscapePoint{pad->x, pad->y, layer});
}

bool StoreBgaResult(cAutoBGAMain& job, const QList<cRouterSignal*>& signalList, cRouterLayer* escapeLayer)
{
  if (job.sharedBgaResults == nullptr || escapeLayer == nullptr)
    return false;
  const cLayerConnectivity& grid = escapeLayer->connectivity;
  BgaEscapeResult& result = *job.sharedBgaResults->Append(std::make_unique<BgaEscapeResult>(
      ResultOutline(job, signalList, grid), uint8_t(escapeLayer->layerNumber)));

  for (cRouterSignal* signal : signalList) {
    const int netClass = signal->signal != nullptr ? signal->signal->netClass : 0;
    for (cRouteVariant* variant : signal->variants) {
      WorkGraph& graph = variant->workGraph;
      const int groups = LabelComponents(job, *signal, graph);
      // Without a group there is nothing to store, so the signal gets no record here.
      if (groups == 0)
        continue;
      result.signalResults.push_back(std::make_unique<BgaSignalResult>(BgaSignalName(job, signal), signal));
      BgaSignalResult& signalResult = *result.signalResults.back();
      for (int g = 1; g <= groups; ++g) {
        signalResult.connections.push_back(std::make_unique<BgaConnectionResult>());
        BgaConnectionResult& connection = *signalResult.connections.back();
        for (const cSignalPart* part : signal->parts) {
          if (part->bgaFlag == 0 || part->terminalWorkVertex == nullptr)
            continue;
          WorkVertex* terminal = part->terminalWorkVertex;
          if (part->escapeFlag != 0) {
            for (const WorkEdge* edge : terminal->edges) {
              if (edge == nullptr || edge->chosen == 0)
                continue;
              // The edge to the way out has no group number itself; the visit of its far end tells
              // which group leaves the field there.
              const WorkVertex* w = edge->OtherEnd(terminal);
              const cConnectivityVertex* v =
                  w->visit == g && w->routerVertex != nullptr ? w->routerVertex->connectivityVertex : nullptr;
              if (v == nullptr || v->graph == nullptr || !ResultOnGridBorder(*v->graph, *v))
                continue;
              const cConnectivityVertex* inside = ResultStepInside(*v->graph, *v);
              if (inside != nullptr)
                ResultAddLink(result, *v, *inside, ResultLayerIndex(v->graph), &connection);
            }
          } else if (terminal->visit == g) {
            for (const cContactPoint* point : part->contactPoints)
              if (point->vertex != nullptr)
                connection.points.push_back(
                    BgaEscapePoint{point->x, point->y, ResultLayerIndex(point->vertex->graph)});
          }
        }
        ResultGroupWiring(job, graph, g, netClass, connection);
      }
    }
  }

  const int32_t rows = grid.rowCount;
  const int32_t columns = grid.columnCount;
  // Every second position along the ring one step in from the border is tried: with 9 columns, j
  // is 1, 3, 5 and 7. A corner position such as (1,1) comes up in both loops, once with a link
  // towards (2,1) and once towards (1,2), each with its own connection.
  for (int32_t j = 1; j < columns - 1; j += 2) {
    AddBorderLink(job, result, grid, escapeLayer, 1, j, 2, j);
    AddBorderLink(job, result, grid, escapeLayer, rows - 2, j, rows - 3, j);
  }
  for (int32_t i = 1; i < rows - 1; i += 2) {
    AddBorderLink(job, result, grid, escapeLayer, i, 1, i, 2);
    AddBorderLink(job, result, grid, escapeLayer, i, columns - 2, i, columns - 3);
  }
  return true;
}
