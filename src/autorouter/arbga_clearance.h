// The escape router's design-rule distances: router edges against the fixed obstacles
// of their layer, and pairs of work edges that may not both be used.
#pragma once

#include "autorouter/arbga.h"

#include <cstdint>

// Within clearance + diameter/2 of an obstacle of the layer; with any clear, the
// signal's own obstacles do not count.
bool PointHitsObstacle(const cRouterLayer& layer, const cRouterSignal* signal, int32_t x, int32_t y,
                       int32_t diameter, int32_t clearance, bool any);
// Whether the signal may not use the router edge for the obstacles of its layer.
bool EdgeHitsObstacle(const cAutoBGAMain& job, const cRouterSignal* signal, const cRouterEdge& edge);
bool WorkEdgesConflict(const cAutoBGAMain& job, const cRouterSignal* signalA, const WorkEdge& a,
                       const cRouterSignal* signalB, const WorkEdge& b);
bool RouterEdgesConflict(const cAutoBGAMain& job, const cRouterEdge& p, const cRouterSignal* signalA,
                         const cRouterEdge& q, const cRouterSignal* signalB);
bool ViaViaConflict(const cAutoBGAMain& job, const cViaRouterVertex& v, const cRouterSignal* signalA,
                    const cViaRouterVertex& u, const cRouterSignal* signalB);
bool ViaWireConflict(const cAutoBGAMain& job, const cViaRouterVertex& v, const cRouterSignal* signalA,
                     const cRouterEdge& q, const cRouterSignal* signalB);
bool WireWireConflict(const cAutoBGAMain& job, const cRouterEdge& p, const cRouterSignal* signalA,
                      const cRouterEdge& q, const cRouterSignal* signalB);

// Widths and clearance of 0 take the defaults: the minimum wire widths of the signals'
// classes and their wire-to-wire clearance.
bool PointsTooClose(const cAutoBGAMain& job, const cConnectivityVertex& point1, const cRouterSignal* signal1,
                    const cConnectivityVertex& point2, const cRouterSignal* signal2, int32_t width1,
                    int32_t width2, int32_t clearance);
// The segment is covered by a flat-ended band of signal 2's minimum width.
bool PointTooCloseToSegment(const cAutoBGAMain& job, const cConnectivityVertex& point,
                            const cRouterSignal* signal1, const cConnectivityEdge& segment,
                            const cRouterSignal* signal2, int32_t width1, int32_t clearance);
bool SegmentsTooClose(const cAutoBGAMain& job, const cConnectivityEdge& segment1,
                      const cRouterSignal* signal1, const cConnectivityEdge& segment2,
                      const cRouterSignal* signal2);
// One end is a via vertex of a micro-via type.
bool IsMicroViaEdge(const cRouterEdge& edge);

// The board layer a router layer stands for.
int BgaBoardLayer(const cAutoBGAMain& job, const cRouterLayer* layer);
// The copper diameter of a via of that drill on the board layer.
int32_t BgaViaDiameter(const cAutoBGAMain& job, int boardLayer, int32_t drill);
