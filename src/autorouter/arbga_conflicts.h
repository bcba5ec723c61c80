// Which pairs of work edges of the escape router may not both be used: every pair
// whose copper would come too close, found among neighbours only.
#pragma once

#include "autorouter/arbga.h"

#include <cstdint>

// Empties and refills the conflict vector of every work edge of every variant of the
// signalList; each conflicting pair is held once in both edges' vectors. Disabled edges
// keep empty vectors.
void CollectWorkEdgeConflicts(cAutoBGAMain& job, const QList<cRouterSignal*>& signalList);
// The box the work edge's copper may reach, grown by the margin; false when it stands
// for no router edge.
bool WorkEdgeBox(const cAutoBGAMain& job, const cRouterSignal* signal, const WorkEdge& edge, int32_t margin,
                 tVorBox& box);
// The square for copper of size s at (x, y), a tenth of s more than its half on every
// side, grown by the margin.
tVorBox PointBox(int32_t x, int32_t y, int32_t size, int32_t margin);
// The box round a wire of the width along the grid edge, grown by the margin.
tVorBox CorridorBox(const cConnectivityEdge& edge, int32_t width, int32_t margin);
// The largest wire-to-wire clearance of the signal's class against any class.
int32_t MaxClassClearance(const cAutoBGAMain& job, const cRouterSignal* signal);
