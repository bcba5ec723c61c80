// From topological routes to wires: the routes through each router edge become parallel
// polylines along the edge's skeleton chain, the joints inside the router vertices join
// their ends, and the result goes into the job's routing data; then the run's working
// structures are freed.
#pragma once

#include "autorouter/arvoronoi.h"

#include <QList>

#include <cstdint>
#include <vector>

class cWirePath
{
public:
  // Also listed in the output segments of the start reference's variant.
  QList<tVorOutputSegment> segments;
  // The route's entries in the edge's VRef1() and VRef2() (not owned).
  cRouterVertexRef* start = nullptr;
  cRouterVertexRef* end = nullptr;
};

// ---- offset paths
// The centre line shifted sideways by offset (to the left of the direction of travel when
// positive) and set back at its ends; the segments go to the path and to the start
// reference's variant, both references get their end points.
void OffsetWirePath(cWirePath& path, const QList<cConnectivityVertex*>& line, int32_t offset, int32_t startSetback,
                    int32_t endSetback);
// The widest class width among the routes listed in the edge, at least the run's width.
int32_t EdgeWireWidth(const cAutoVoronoiMain& job, const cRouterEdge& edge);
// Whether every work edge listed at the vertex belongs to one work graph (also for none).
bool SingleVariantAtVertex(const cRouterVertex& vertex);

// ---- wire geometry
void PlaceWires(cAutoVoronoiMain& job);
void EdgeWires(cAutoVoronoiMain& job, cRouterEdge& edge);
void VertexWires(cAutoVoronoiMain& job, cRouterLayer* layer, cRouterVertex& vertex);
// The chain's vertices from vertex1 to vertex2; false when the chain is not a simple path
// between them.
bool ChainPoints(cRouterEdge& edge, QList<cConnectivityVertex*>& points);
// Drops nearly straight points next to the ends, at most two at each end.
void SimplifyChain(QList<cConnectivityVertex*>& points, double tolerance);
void SpreadWires(cRouterEdge& edge, int32_t clearance, int32_t width);
void AddOutputSegment(cRouteVariant& variant, int32_t x1, int32_t y1, int32_t x2, int32_t y2, cRouterLayer* layer);

// Goes through the routed signals in the order given and withdraws every route whose
// wires come closer to the wires of a route kept before it, of another signal on the
// same layer, than their widths and clearance allow; the signal is then left as if its
// routing had failed. The straight joints inside crowded vertices can cut that close.
// The number of routes withdrawn.
int WithdrawCrowdedRoutes(cAutoVoronoiMain& job, const std::vector<cRouterSignal*>& order);
// The width its wires are written with: the run's width, or its class's minimum when
// that is wider.
int32_t RouteWireWidth(const cAutoVoronoiMain& job, const cRouterSignal& signal);

// ---- output and cleanup
// One new part record per routed signal holding its wires, then the signal's records
// merged into one.
void WriteRoutes(cAutoVoronoiMain& job);
// Router graph, signals, then layers; harmless when called again.
void ReleaseRunData(cAutoVoronoiMain& job);
// No signal of the list has more than one part record.
bool IsBoardRouted(const tSignal* signalList);
