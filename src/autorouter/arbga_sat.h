// The escape of all BGA signals at once as one Boolean formula: each signal joins its
// terminals by paths in its own work graph while no two conflicting edges are both used.
#pragma once

#include "autorouter/arbga.h"

#include <QList>

#include <cstdint>

namespace Minisat {
class Solver;
}

// 0 when a solution was found and written to the chosen flags, 1 when there is none
// (every chosen flag then 0). Lets the solver's out-of-memory exception through.
int SolveBgaEscape(cAutoBGAMain& job, const QList<cRouterSignal*>& signalList);
// Per leg the path rules at every vertex, then the used variable of every S-edge.
// variableCount numbers the variables from 1; number n is solver variable n - 1.
void AddEscapeClauses(cSGraph& graph, int32_t& variableCount, Minisat::Solver& solver);
// Some work edge of b, other than a's own, is in the conflict vector of a work edge of a.
bool SEdgesConflict(const cAutoBGAMain& job, const cSEdge& a, const cSEdge& b);
