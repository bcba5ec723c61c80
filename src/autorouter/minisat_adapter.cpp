/*
 * Passes variables, clauses and solve requests on to CryptoMiniSat and turns its answers back into
 * MiniSat's types. Variables are numbered from 0 in step on both sides, so an index means the same
 * variable in a clause, in the library and in the model. Once a contradiction is found, m_ok stays
 * false, and simplify and solve then return false without asking the library.
 */
#include "autorouter/minisat_adapter.h"

#include <cryptominisat5/cryptominisat.h>

#include <new>

namespace Minisat {

struct Solver::tEngine {
  CMSat::SATSolver solver;
  std::vector<CMSat::Lit> clause;
};

namespace {

// The library reports memory trouble as std::bad_alloc; callers of a MiniSat solver
// expect MiniSat's own exception.
template <class F> auto WithMiniSatMemoryError(F f) -> decltype(f())
{
  try {
    return f();
  } catch (const std::bad_alloc&) {
    throw OutOfMemoryException();
  }
}

} // namespace

Solver::Solver()
{
  WithMiniSatMemoryError([this] {
    m_engine.reset(new tEngine);
    m_engine->solver.set_num_threads(1);
    return 0;
  });
}

// Defaulted here because unique_ptr needs the complete tEngine to delete it.
Solver::~Solver() = default;

Var Solver::newVar()
{
  return WithMiniSatMemoryError([this] {
    m_engine->solver.new_var();
    // Counted only after the library has its variable, so an exception leaves the count unchanged.
    return m_varCount++;
  });
}

bool Solver::addClause(const vec<Lit>& clause)
{
  return WithMiniSatMemoryError([this, &clause] {
    std::vector<CMSat::Lit>& lits = m_engine->clause;
    lits.clear();
    for (const Lit& lit : clause.Items())
      lits.emplace_back(uint32_t(var(lit)), sign(lit));
    ++m_clauseCount;
    if (!m_engine->solver.add_clause(lits))
      m_ok = false;
    return m_ok;
  });
}

bool Solver::addClause(Lit p)
{
  vec<Lit> clause;
  clause.push(p);
  return addClause(clause);
}

bool Solver::addClause(Lit p, Lit q)
{
  vec<Lit> clause;
  clause.push(p);
  clause.push(q);
  return addClause(clause);
}

bool Solver::addClause(Lit p, Lit q, Lit r)
{
  vec<Lit> clause;
  clause.push(p);
  clause.push(q);
  clause.push(r);
  return addClause(clause);
}

bool Solver::simplify()
{
  return WithMiniSatMemoryError([this] {
    if (m_ok && m_engine->solver.simplify() == CMSat::l_False)
      m_ok = false;
    return m_ok;
  });
}

bool Solver::solve()
{
  return WithMiniSatMemoryError([this] {
    model.clear();
    if (!m_ok)
      return false;
    const CMSat::lbool result = m_engine->solver.solve();
    if (result == CMSat::l_False)
      m_ok = false;
    // An undecided result also gives false but leaves m_ok true, so okay() tells it from a
    // contradiction.
    if (result != CMSat::l_True)
      return false;
    for (const CMSat::lbool value : m_engine->solver.get_model())
      model.push(value == CMSat::l_True ? l_True : value == CMSat::l_False ? l_False : l_Undef);
    return true;
  });
}

lbool Solver::modelValue(Var x) const
{
  return x >= 0 && x < model.size() ? model[x] : l_Undef;
}

} // namespace Minisat
