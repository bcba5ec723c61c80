// Shortening the escape routes the satisfiability phase found: what is not joined to a
// terminal goes, then each signal in turn takes its shortest way, or its cheapest tree
// over three or more terminals, among the edges no other chosen edge forbids.
#pragma once

#include "autorouter/arbga.h"

#include <QList>

// Passes until one improves no signal or the job is told to stop; always true, a stop
// is seen by the caller's next poll.
bool OptimizeBgaRoutes(cAutoBGAMain& job, const QList<cRouterSignal*>& signalList);
// Clears every chosen edge that no terminal's component of chosen edges reaches.
void PruneUnreachedEdges(cAutoBGAMain& job, const QList<cRouterSignal*>& signalList);
// Mark 1 on every enabled work edge that conflicts with no chosen edge.
void MarkUsableEdges(cAutoBGAMain& job, cRouterSignal& signal);
// Dijkstra over edges with a mark: 0 when the target was reached (the path is in the
// predecessors), 1 when it cannot be.
int ShortestWorkPath(cAutoBGAMain& job, WorkGraph& graph, WorkVertex* start, WorkVertex* target);
// The signal's chosen edges become the path found last from start to target.
void ApplyWorkPath(cAutoBGAMain& job, WorkVertex* start, WorkVertex* target);
// True when the signal costs less afterwards.
bool RebuildSteinerTree(cAutoBGAMain& job, cRouterSignal& signal);
// Wire length plus a via's cost factor times the larger half pitch per via used.
double BgaRouteCost(cAutoBGAMain& job, const cRouterSignal& signal);
