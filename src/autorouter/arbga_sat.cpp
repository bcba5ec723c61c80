/*
 * States the escape routing of all signals as one satisfiability problem and writes the model back
 * into the chosen flags. Each signal's work graph is copied into a smaller graph whose edges carry
 * solver variables; clauses at the vertices force paths between terminals, and clauses between
 * edges keep conflicting ones apart. Conflicts must be collected and all variables numbered before
 * the pair clauses can be written.
 */
#include "autorouter/arbga_sat.h"

#include "autorouter/arbga_conflicts.h"
#include "autorouter/minisat_adapter.h"

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <vector>

namespace {

// Numbers start at 1 while Minisat counts from 0, so number 1 is solver variable 0. The counter
// must start at 0 with a solver that has no variables yet.
int32_t NewSatVariable(int32_t& variableCount, Minisat::Solver& solver)
{
  solver.newVar();
  return ++variableCount;
}

Minisat::Lit SatLiteral(int32_t number, bool negated)
{
  return Minisat::mkLit(number - 1, negated);
}

// Limits how many edges one leg may use at a vertex. An active terminal with 4 edges gets 1 clause
// for at least one and 6 for no pair; another vertex with 4 edges gets 4 clauses against a single
// edge and 4 against three. Since edges are only counted per vertex, a closed loop apart from the
// path also fits; PruneUnreachedEdges clears such loops later.
void AddLegClauses(const cSVertex& vertex, bool activeTerminal, int leg, Minisat::Solver& solver)
{
  const std::vector<cSEdge*>& edges = vertex.edges;
  const size_t n = edges.size();
  const auto x = [&edges, leg](size_t i, bool negated) {
    return SatLiteral(edges[i]->variables[leg], negated);
  };
  if (n == 0)
    return;
  Minisat::vec<Minisat::Lit> clause;
  if (activeTerminal) {
    // Exactly one edge.
    for (size_t i = 0; i < n; ++i)
      clause.push(x(i, false));
    solver.addClause(clause);
    for (size_t i = 0; i < n; ++i)
      for (size_t j = i + 1; j < n; ++j)
        solver.addClause(x(i, true), x(j, true));
    return;
  }
  if (n == 1) {
    // A dead end carries no path, nor does a terminal of another leg end one.
    solver.addClause(x(0, true));
    return;
  }
  if (n == 2) {
    solver.addClause(x(0, true), x(1, false));
    solver.addClause(x(0, false), x(1, true));
    return;
  }
  // None or exactly two: one edge used brings another, three never.
  for (size_t i = 0; i < n; ++i) {
    clause.clear();
    clause.push(x(i, true));
    for (size_t j = 0; j < n; ++j)
      if (j != i)
        clause.push(x(j, false));
    solver.addClause(clause);
  }
  for (size_t i = 0; i < n; ++i)
    for (size_t j = i + 1; j < n; ++j)
      for (size_t l = j + 1; l < n; ++l)
        solver.addClause(x(i, true), x(j, true), x(l, true));
}

bool SatHoldsWorkEdge(const std::vector<WorkEdge*>& list, const WorkEdge* edge)
{
  return std::find(list.begin(), list.end(), edge) != list.end();
}

} // namespace

// Only the lists of a are read, so the conflict has to be entered on that side.
bool SEdgesConflict(const cAutoBGAMain& job, const cSEdge& a, const cSEdge& b)
{
  Q_UNUSED(job);
  for (const WorkEdge* workA : a.workEdges)
    for (const WorkEdge* workB : b.workEdges)
      if (workA != workB && SatHoldsWorkEdge(workA->conflicts, workB))
        return true;
  return false;
}

// Chains the terminals in list order: 4 terminals give the legs 0-1, 1-2 and 2-3, and every edge
// has one variable per leg. With more than one leg, usedVariable is made true exactly when some
// leg uses the edge. So 3 terminals and 10 edges take 20 leg variables and 10 more. A single leg
// needs no extra variable.
void AddEscapeClauses(cSGraph& graph, int32_t& variableCount, Minisat::Solver& solver)
{
  const int legs = int(graph.terminals.size()) - 1;
  if (legs < 1)
    return;
  for (cSEdge* edge : graph.edges) {
    if (!edge->SetVariableCount(legs))
      throw Minisat::OutOfMemoryException();
    for (int h = 0; h < legs; ++h)
      edge->variables[h] = NewSatVariable(variableCount, solver);
  }
  for (int h = 0; h < legs; ++h) {
    for (cSTerminal* terminal : graph.terminals)
      terminal->active = 0;
    graph.terminals[size_t(h)]->active = 1;
    graph.terminals[size_t(h) + 1]->active = 1;
    for (const cSVertex* vertex : graph.allVertices) {
      const auto* terminal = dynamic_cast<const cSTerminal*>(vertex);
      AddLegClauses(*vertex, terminal != nullptr && terminal->active != 0, h, solver);
    }
  }
  if (legs < 2) {
    for (cSEdge* edge : graph.edges)
      edge->usedVariable = edge->variables[0];
    return;
  }
  Minisat::vec<Minisat::Lit> clause;
  for (cSEdge* edge : graph.edges) {
    const int32_t used = NewSatVariable(variableCount, solver);
    for (int h = 0; h < legs; ++h)
      solver.addClause(SatLiteral(used, false), SatLiteral(edge->variables[h], true));
    edge->usedVariable = used;
    clause.clear();
    clause.push(SatLiteral(used, true));
    for (int h = 0; h < legs; ++h)
      clause.push(SatLiteral(edge->variables[h], false));
    solver.addClause(clause);
  }
}

// Returns 0 when routes were found and 1 when there are none. The chosen flags are cleared at the
// start, so after a 1 no edge of these signals is chosen.
int SolveBgaEscape(cAutoBGAMain& job, const QList<cRouterSignal*>& signalList)
{
  CollectWorkEdgeConflicts(job, signalList);
  std::vector<std::unique_ptr<cSGraph>> graphs;
  std::vector<cSEdge*> allEdges;
  for (cRouterSignal* signal : signalList)
    for (cRouteVariant* variant : signal->variants) {
      WorkGraph& work = variant->workGraph;
      for (WorkEdge* edge : work.edges)
        if (edge != nullptr)
          edge->chosen = 0;
      std::vector<WorkVertex*> terminals;
      for (const cSignalPart* part : signal->parts)
        if (part->bgaFlag != 0 && part->terminalWorkVertex != nullptr)
          terminals.push_back(part->terminalWorkVertex);
      // A signal without a leg has nothing to join; it stays out of the formula.
      if (terminals.size() < 2)
        continue;
      graphs.emplace_back(new cSGraph(variant));
      cSGraph& graph = *graphs.back();
      std::unordered_map<const WorkVertex*, cSVertex*> sVertexOf;
      for (WorkVertex* terminal : terminals) {
        cSTerminal* made = graph.AddTerminal(terminal);
        sVertexOf.emplace(terminal, made);
      }
      // Vertices of router terminals that are not this signal's own get no counterpart, and the
      // edges to them drop out below, so no path runs through them.
      for (WorkVertex* vertex : work.vertices)
        if (vertex != nullptr && vertex->active != 0 && vertex->routerVertex != nullptr &&
            vertex->routerVertex->terminal == nullptr && sVertexOf.count(vertex) == 0)
          sVertexOf.emplace(vertex, graph.AddVertex(vertex));
      for (WorkEdge* edge : work.edges) {
        if (edge == nullptr || edge->enabled == 0)
          continue;
        const auto a = sVertexOf.find(edge->vertex1);
        const auto b = sVertexOf.find(edge->vertex2);
        if (a == sVertexOf.end() || b == sVertexOf.end())
          continue;
        cSEdge* sEdge = graph.AddEdge(a->second, b->second);
        sEdge->workEdges.push_back(edge);
        allEdges.push_back(sEdge);
      }
    }

  const std::unique_ptr<Minisat::Solver> ownSolver =
      job.makeSolver ? job.makeSolver() : std::unique_ptr<Minisat::Solver>(new Minisat::Solver);
  Minisat::Solver* solver = ownSolver.get();
  int32_t variableCount = 0;
  for (const std::unique_ptr<cSGraph>& graph : graphs)
    AddEscapeClauses(*graph, variableCount, *solver);

  // The pairs come out of the conflict vectors, but in the order of the whole pair
  // walk: a outer, b inner, both in S-edge order.
  std::unordered_map<const WorkEdge*, std::vector<size_t>> sEdgesOfWork;
  for (size_t i = 0; i < allEdges.size(); ++i)
    for (const WorkEdge* work : allEdges[i]->workEdges)
      sEdgesOfWork[work].push_back(i);
  std::vector<size_t> partners;
  for (size_t a = 0; a < allEdges.size(); ++a) {
    partners.clear();
    for (const WorkEdge* work : allEdges[a]->workEdges)
      for (const WorkEdge* other : work->conflicts) {
        const auto found = sEdgesOfWork.find(other);
        if (found == sEdgesOfWork.end())
          continue;
        for (size_t b : found->second)
          if (b > a)
            partners.push_back(b);
      }
    // Several work edges can name the same partner: 5, 3, 5 becomes 3, 5. The order matters
    // because the model Minisat finds can depend on the order of the clauses.
    std::sort(partners.begin(), partners.end());
    partners.erase(std::unique(partners.begin(), partners.end()), partners.end());
    for (size_t b : partners)
      if (SEdgesConflict(job, *allEdges[a], *allEdges[b]))
        solver->addClause(SatLiteral(allEdges[a]->usedVariable, true),
                          SatLiteral(allEdges[b]->usedVariable, true));
  }
  job.satVariables = variableCount;
  // Read before simplify, which drops satisfied clauses. Clauses of a single literal are not
  // counted, as Minisat turns them into assignments at once.
  job.satClauses = solver->nClauses();

  // A contradiction met while adding clauses is not checked there; the solver remembers it and
  // simplify then returns false.
  if (!solver->simplify() || !solver->solve())
    return 1;
  for (const std::unique_ptr<cSGraph>& graph : graphs)
    for (cSEdge* edge : graph->edges) {
      const bool used = solver->modelValue(edge->usedVariable - 1) == Minisat::l_True;
      for (WorkEdge* work : edge->workEdges)
        work->chosen = used ? 1 : 0;
    }
  return 0;
}
