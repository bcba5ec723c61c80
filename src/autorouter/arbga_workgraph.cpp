/*
 * Gives each signal a work graph of its own, copied from the shared router graph and narrowed to
 * the edges it may need. For one signal after another, the marks on the router graph are set
 * afresh, the pad areas of the other signals are closed, and what is still open is copied. The
 * number of terminals then decides the narrowing: escape lanes alone, or lanes together with pad
 * clusters and the shortest paths between them. Both ways first collect the edges to keep in a
 * list and then enable just those. Marks and clusters are scratch data shared through the job, so
 * signals must be handled one at a time.
 */
#include "autorouter/arbga_workgraph.h"

#include "autorouter/arbga_clearance.h"
#include "autorouter/arbga_lanes.h"
#include "autorouter/arvoronoi_route.h"

#include <algorithm>
#include <map>
#include <vector>

namespace {

// The first work vertex standing for each router vertex.
typedef std::map<const cRouterVertex*, WorkVertex*> tWorkVertexOf;

WorkVertex* FirstWorkVertexOf(const tWorkVertexOf& made, const cRouterVertex* vertex)
{
  const auto found = made.find(vertex);
  return found != made.end() ? found->second : nullptr;
}

// An edge that joins two terminals is appended twice, which does no harm because the list only
// serves to set flags. Parts with an escapeFlag are included too.
void AppendTerminalEdges(const cRouterSignal& signal, tBgaEdgeList& list)
{
  for (const cSignalPart* part : signal.parts)
    if (part->bgaFlag != 0 && part->terminalWorkVertex != nullptr)
      for (WorkEdge* edge : part->terminalWorkVertex->edges)
        if (edge != nullptr)
          list.push_back(edge);
}

// The list must hold neither null nor removed edges, since its entries are written to without a
// test. Clearing comes first, so an edge in the list ends up enabled whatever its flag was.
void EnableOnly(WorkGraph& graph, const tBgaEdgeList& list)
{
  for (WorkEdge* edge : graph.edges)
    if (edge != nullptr)
      edge->enabled = 0;
  for (WorkEdge* edge : list)
    edge->enabled = 1;
}

bool InList(const tBgaEdgeList& list, const WorkEdge* edge)
{
  return std::find(list.begin(), list.end(), edge) != list.end();
}

} // namespace

bool SignalMayUseEdge(const cRouterSignal& signal, const cRouterVertex* a, const cRouterVertex* b)
{
  const cConnectivityVertex* gridA = a->connectivityVertex;
  const cConnectivityVertex* gridB = b->connectivityVertex;
  if (gridA == nullptr || gridB == nullptr || gridA->isContact != 0 || gridB->isContact != 0)
    return true;
  // The layer is read from the first end only, so the answer relies on both grid ends lying on the
  // same layer.
  return gridA->graph != nullptr && signal.bgaLayers.contains(gridA->graph->layer);
}

bool BuildBgaWorkGraphs(cAutoBGAMain& job, const QList<cRouterSignal*>& signalList)
{
  job.ReportProgress(0, 0);
  for (int k = 0; k < signalList.size(); ++k) {
    // On a stop, the signals already handled keep their new variants; nothing is rolled back here.
    if (!job.PollStop())
      return false;
    job.ReportProgress(signalList.size(), k);
    cRouterSignal& signal = *signalList[k];
    cRouteVariant* variant = NewVariant(signal);
    WorkGraph& graph = variant->workGraph;

    for (cRouterVertex* vertex : job.routerGraph.Vertices())
      vertex->usabilityMark = 1;
    for (cRouterEdge* edge : job.routerGraph.Edges())
      edge->visitMark = 1;
    // Other signalList' pads and their surroundings are closed; this signal's own stay open.
    for (const cRouterSignal* other : signalList)
      SetTerminalAreaMarks(*other, 0);
    // This must follow the loop above, which closes this signal's own area along with the others.
    // Where two areas overlap, the later call wins and the place stays open for this signal.
    SetTerminalAreaMarks(signal, 1);
    // An edge needs both ends open, so the vertex marks have to be final by now.
    for (cRouterEdge* edge : job.routerGraph.Edges())
      edge->visitMark = edge->vertex1->usabilityMark != 0 && edge->vertex2->usabilityMark != 0 &&
                                SignalMayUseEdge(signal, edge->vertex1, edge->vertex2)
                            ? 1
                            : 0;

    tWorkVertexOf made;
    for (cRouterVertex* vertex : job.routerGraph.Vertices())
      if (vertex->usabilityMark != 0) {
        WorkVertex* work = AddWorkVertex(graph, vertex);
        made.emplace(vertex, work);
      }
    for (cRouterEdge* edge : job.routerGraph.Edges()) {
      if (edge->visitMark == 0)
        continue;
      WorkVertex* a = FirstWorkVertexOf(made, edge->vertex1);
      WorkVertex* b = FirstWorkVertexOf(made, edge->vertex2);
      if (a == nullptr || b == nullptr || EdgeHitsObstacle(job, &signal, *edge))
        continue;
      AddWorkEdge(graph, a, b, edge)->routerEdges.push_back(edge);
    }

    for (cSignalPart* part : signal.parts) {
      // Cleared first so that a part skipped below does not keep a vertex from an earlier work
      // graph; the later steps pass over parts whose pointer is null.
      part->terminalWorkVertex = nullptr;
      if (part->bgaFlag == 0 || part->terminalRouterVertex == nullptr)
        continue;
      WorkVertex* terminal = FirstWorkVertexOf(made, part->terminalRouterVertex);
      if (terminal == nullptr)
        continue;
      part->terminalWorkVertex = terminal;
      graph.terminals.append(terminal);
    }

    // Two terminals still go the lane way; three are the first case for clusters. Dead ends are
    // pruned last, once it is settled which edges remain.
    if (graph.terminals.size() < 3)
      KeepPadLanes(job, *variant);
    else
      KeepClusterRoutes(job, *variant);
    PruneDeadEnds(graph);
  }
  return true;
}

void KeepPadLanes(cAutoBGAMain& job, cRouteVariant& variant)
{
  const cRouterSignal& signal = *variant.signal;
  WorkGraph& graph = variant.workGraph;
  tBgaEdgeList lanes;
  for (const cSignalPart* part : signal.parts) {
    if (part->bgaFlag == 0 || part->escapeFlag != 0)
      continue;
    for (const cContactPoint* point : part->contactPoints) {
      cConnectivityVertex* vertex = point->vertex;
      if (vertex == nullptr || vertex->graph == nullptr)
        continue;
      MarkEscapeLanes(job, signal, graph, *vertex->graph, vertex->index1, vertex->index2, lanes);
    }
  }
  // Without the edges at the terminals, the removal below would cut the terminals off from their
  // lanes.
  AppendTerminalEdges(signal, lanes);
  EnableOnly(graph, lanes);
  // The loop runs over a copy because RemoveWorkEdge() works on graph.edges itself.
  const QList<WorkEdge*> edges = graph.edges;
  for (WorkEdge* edge : edges)
    if (edge != nullptr && edge->enabled == 0)
      RemoveWorkEdge(graph.edges, edge);
  CompactWorkGraph(graph);
}

void FreePadClusters(cAutoBGAMain& job)
{
  job.padClusters.clear();
}

// Each pad ends up in one cluster, and a pad without neighbours forms a cluster of its own. No
// cluster is empty, so callers may use front() untested.
void BuildPadClusters(cAutoBGAMain& job, const cRouterSignal& signal)
{
  FreePadClusters(job);
  std::vector<cContactPoint*> pads;
  for (const cSignalPart* part : signal.parts)
    if (part->bgaFlag != 0 && part->escapeFlag == 0)
      for (cContactPoint* point : part->contactPoints)
        pads.push_back(point);
  std::vector<const cContactPoint*> placed;
  const auto isPlaced = [&placed](const cContactPoint* point) {
    return std::find(placed.begin(), placed.end(), point) != placed.end();
  };
  for (cContactPoint* seed : pads) {
    if (isPlaced(seed))
      continue;
    job.padClusters.push_back({seed});
    placed.push_back(seed);
    std::vector<cContactPoint*>& cluster = job.padClusters.back();
    // Passes repeat until one adds nothing, because a pad refused at first may fit through a pad
    // added later. For a row A, B, C listed as A, C, B, the first pass adds only B and the second
    // adds C.
    bool added = true;
    while (added) {
      added = false;
      for (cContactPoint* point : pads)
        if (!isPlaced(point) && AddPadToCluster(job, cluster, point)) {
          placed.push_back(point);
          added = true;
        }
    }
  }
}

void KeepClusterRoutes(cAutoBGAMain& job, cRouteVariant& variant)
{
  cRouterSignal& signal = *variant.signal;
  WorkGraph& graph = variant.workGraph;
  BuildPadClusters(job, signal);
  tBgaEdgeList kept;
  // These temporary edges have no router edge behind them. They tie the first pad's terminal to
  // the others of its cluster, and must neither enter the kept list nor survive the search.
  tBgaEdgeList links;

  // Pads of one cluster count as one terminal while paths are searched.
  for (const std::vector<cContactPoint*>& cluster : job.padClusters) {
    const cSignalPart* first = FindPartOfContactPoint(signal, cluster.front());
    for (size_t n = 1; n < cluster.size(); ++n) {
      const cSignalPart* other = FindPartOfContactPoint(signal, cluster[n]);
      if (first == nullptr || other == nullptr || other == first || first->terminalWorkVertex == nullptr ||
          other->terminalWorkVertex == nullptr)
        continue;
      links.push_back(AddWorkEdge(graph, first->terminalWorkVertex, other->terminalWorkVertex, nullptr));
    }
  }

  // Set after the links were added, so that they are marked as well.
  for (WorkEdge* edge : graph.edges)
    edge->onPath = 1;
  for (size_t c = 0; c < job.padClusters.size(); ++c) {
    const std::vector<cContactPoint*>& cluster = job.padClusters[c];
    const cSignalPart* lead = FindPartOfContactPoint(signal, cluster.front());
    if (lead == nullptr)
      continue;
    if (lead->escapeFlag == 0 && cluster.front()->vertex != nullptr)
      MarkClusterLanes(job, signal, cluster, graph, kept);
    // Each pair is searched once: three clusters give the pairs 0-1, 0-2 and 1-2.
    for (size_t c2 = c + 1; c2 < job.padClusters.size(); ++c2) {
      const cSignalPart* to = FindPartOfContactPoint(signal, job.padClusters[c2].front());
      if (to == nullptr || lead->terminalWorkVertex == nullptr || to->terminalWorkVertex == nullptr)
        continue;
      // A nonzero result means there is no path to follow. Otherwise the predecessor edges lead
      // back from the far terminal to the lead one.
      if (FindShortestPath(graph, lead->terminalWorkVertex, to->terminalWorkVertex))
        continue;
      const WorkVertex* at = to->terminalWorkVertex;
      while (at != lead->terminalWorkVertex && at->predecessor != nullptr) {
        WorkEdge* step = at->predecessor;
        if (!InList(links, step))
          kept.push_back(step);
        at = step->OtherEnd(at);
      }
    }
  }
  // The links have to go before the edges at the terminals are gathered below, or they would be
  // enabled along with the real ones.
  for (WorkEdge* link : links)
    RemoveWorkEdge(graph.edges, link);

  ResetGridMarks(job);
  // The two grid edges to the point halfway between neighbouring pads join them.
  for (const std::vector<cContactPoint*>& cluster : job.padClusters)
    for (size_t m = 0; m < cluster.size(); ++m)
      for (size_t u = m + 1; u < cluster.size(); ++u) {
        const cConnectivityVertex* a = cluster[m]->vertex;
        const cConnectivityVertex* b = cluster[u]->vertex;
        if (a == nullptr || b == nullptr || a->graph == nullptr || a->graph != b->graph)
          continue;
        int32_t row = 0, column = 0;
        if (!PadsAdjacent(*cluster[m], *cluster[u], row, column))
          continue;
        MarkGridEdge(*a->graph, a->index1, a->index2, row, column);
        MarkGridEdge(*b->graph, b->index1, b->index2, row, column);
      }
  AddLaneEdges(graph, kept);
  AppendTerminalEdges(signal, kept);
  EnableOnly(graph, kept);
  FreePadClusters(job);
}
