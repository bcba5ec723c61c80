// Topological routing over the skeleton: the board-wide router graph over the skeleton
// chains, the marks and the shortest-path search, the work graph of one variant (slots
// between the routes of each edge, joints inside the vertices, terminals) and the routing
// of one signal through it.
#pragma once

#include "autorouter/arvoronoi.h"

#include <QList>

#include <cstdint>
#include <vector>

// ---- the router graph
// Router vertices on contact and branch vertices, one edge per chain between them,
// terminal vertices for the signals' parts, then lengths, minima and vertex capacities.
void BuildRouterGraph(cAutoVoronoiMain& job);
// The graph emptied, and no router vertex left at a grid vertex or a signal part.
void ClearRouterGraph(cAutoVoronoiMain& job);

// ---- marks and search
// Only what the variant's work graph already holds is usable.
void MarkRouterGraphForVariant(cAutoVoronoiMain& job, const cRouteVariant& variant);
// Everything with room left is usable; the vertices next to the signal's terminals get 2.
void MarkRouterGraphForSignal(cAutoVoronoiMain& job, const cRouterSignal& signal);
// Breadth first from start: visit on every vertex reached, on-path on every edge met.
void MarkReachable(WorkGraph& graph, WorkVertex* start);
// All marks cleared, then a flood from every terminal not reached yet.
void ResetWorkGraphMarks(WorkGraph& graph);
// Dijkstra with the router-edge lengths; false when the target was reached (its
// predecessors give the path), true when it cannot be.
bool FindShortestPath(WorkGraph& graph, WorkVertex* start, WorkVertex* target);
// Whether joining a and b around the vertex, whose order lists the work vertices of the
// routes and slots in turn, would cut through a work edge already listed at the vertex.
bool CrossesExistingRoute(const cRouterVertex& vertex, const std::vector<const WorkVertex*>& order,
                          const WorkVertex* a, const WorkVertex* b);

// ---- work graphs
cRouteVariant* NewVariant(cRouterSignal& signal);
void CreateWorkGraph(cAutoVoronoiMain& job, WorkGraph& graph, cRouteVariant& variant);
WorkVertex* AddWorkVertex(WorkGraph& graph, cRouterVertex* routerVertex);
WorkEdge* AddWorkEdge(WorkGraph& graph, WorkVertex* a, WorkVertex* b, cRouterEdge* routerEdge);
// Whether the edge's routes and the variant's new one in slot k fit its narrowest corridor.
bool WiresFit(const cAutoVoronoiMain& job, const cRouteVariant& variant, const cRouterEdge& edge, int k);
bool TerminalsConnected(WorkGraph& graph);
void MarkPath(WorkGraph& graph, WorkVertex* first, WorkVertex* second);
// Prints the router graph's inconsistencies; changes nothing.
void CheckRouter(const cAutoVoronoiMain& job);

// ---- routing one signal
// The new variant, or null (the variant withdrawn) when the terminals cannot be joined.
// release: no reference to any variant stays in the router graph afterwards. The work
// graph grows only as far as the searches reach, unless the job asks for the whole one.
cRouteVariant* RouteSignal(cAutoVoronoiMain& job, cRouterSignal& signal, bool release, cRouteVariant* earlier);
// all: every reference of the variant; else only those off its route.
void ReleaseVariant(cRouterGraph& graph, const cRouteVariant* variant, bool all);
void ResetRouterGraph(cRouterGraph& graph);
// Deletes what is not on the route (on-path 0, visit 0).
void PruneWorkGraph(WorkGraph& graph);
// Drops empty places from the graph's lists and its vertices' edge lists.
void CompactWorkGraph(WorkGraph& graph);
// 1 when the edge was in the list (then freed), 0 otherwise.
int RemoveWorkEdge(QList<WorkEdge*>& list, WorkEdge* edge);
