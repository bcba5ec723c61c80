// Each escape signal's own work graph: the part of the router graph it may use, narrowed
// to the lanes its pads escape along and the routes between its pads.
#pragma once

#include "autorouter/arbga.h"

#include <QList>

// One new variant per signal; false only when told to stop.
bool BuildBgaWorkGraphs(cAutoBGAMain& job, const QList<cRouterSignal*>& signalList);
// Vias, terminals and contacts are open to every signal; grid edges only on its layers.
bool SignalMayUseEdge(const cRouterSignal& signal, const cRouterVertex* a, const cRouterVertex* b);
// For at most two terminals: only the escape lanes and the edges at the terminals are
// left in the work graph.
void KeepPadLanes(cAutoBGAMain& job, cRouteVariant& variant);
// For three or more: the lanes of each cluster of neighbouring pads, the shortest paths
// between clusters and the links inside them stay enabled; the rest is disabled in place.
void KeepClusterRoutes(cAutoBGAMain& job, cRouteVariant& variant);
// The signal's field pads grouped by chains of lattice neighbours.
void BuildPadClusters(cAutoBGAMain& job, const cRouterSignal& signal);
void FreePadClusters(cAutoBGAMain& job);
