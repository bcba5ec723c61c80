/*
 * Drives the SAT adapter on its own first, then the escape formula that is built on it, using
 * small graphs written as edge strings. The formula tests hand the job a recording solver through
 * its factory, so the variables, clauses and model of a run can still be read when the solver is
 * gone. A test builds signals and edges, calls Solve, and compares the chosen marks on the edges
 * with the record. Formula tests with a case table clear the signals and start a new run before
 * each row.
 */
#include "ar_escape_bench.h"

#include "autorouter/arbga_sat.h"
#include "autorouter/minisat_adapter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

// What the formula asked of the solver and what it answered; it outlives the solver.
struct tSolverRecord {
  int variables = 0;
  std::vector<std::vector<Minisat::Lit>> clauses;
  std::vector<Minisat::lbool> model;
  // An index outside the stored model reads as undefined instead of reaching past the vector. That
  // covers negative indices as well as a model left empty by a failed solve.
  Minisat::lbool Value(int variable) const
  {
    return variable >= 0 && variable < int(model.size()) ? model[size_t(variable)] : Minisat::l_Undef;
  }
};

// Each override notes what passes through and then forwards to the real solver, so recording does
// not influence the answer.
class tCountingSolver : public Minisat::Solver {
public:
  // Starting from an empty record makes the counts belong to one solver. Without the reset, the
  // star in LegsAndUsedVariables would report its 16 variables on top of the 4 from the solve
  // before it.
  explicit tCountingSolver(tSolverRecord& record) : m_record(record) { m_record = tSolverRecord(); }
  Minisat::Var newVar() override
  {
    ++m_record.variables;
    return Minisat::Solver::newVar();
  }
  bool addClause(const Minisat::vec<Minisat::Lit>& clause) override
  {
    // Stored before forwarding, so the record holds the clause as the formula wrote it, whatever
    // the solver makes of it.
    m_record.clauses.push_back(clause.Items());
    return Minisat::Solver::addClause(clause);
  }
  bool solve() override
  {
    const bool solved = Minisat::Solver::solve();
    // The model belongs to the solver and goes away with it, hence the copy.
    m_record.model = model.Items();
    return solved;
  }

private:
  tSolverRecord& m_record;
};

TEST(MinisatAdapter, NumbersVariablesFromZeroAndReadsTheModelBack)
{
  Minisat::Solver solver;
  EXPECT_EQ(solver.newVar(), 0);
  EXPECT_EQ(solver.newVar(), 1);
  EXPECT_EQ(solver.newVar(), 2);
  // x0, not x1, and x2 follows from x0.
  EXPECT_TRUE(solver.addClause(Minisat::mkLit(0)));
  EXPECT_TRUE(solver.addClause(~Minisat::mkLit(1)));
  EXPECT_TRUE(solver.addClause(~Minisat::mkLit(0), Minisat::mkLit(2)));
  EXPECT_TRUE(solver.simplify());
  ASSERT_TRUE(solver.solve());
  EXPECT_TRUE(solver.okay());
  ASSERT_EQ(solver.model.size(), 3);
  EXPECT_EQ(solver.modelValue(0), Minisat::l_True);
  EXPECT_EQ(solver.modelValue(1), Minisat::l_False);
  EXPECT_EQ(solver.modelValue(2), Minisat::l_True);
  // Variable 3 was never created; asking for it has to give undefined.
  EXPECT_EQ(solver.modelValue(3), Minisat::l_Undef);
}

TEST(MinisatAdapter, ContradictionsAreSeenWhereMiniSatSeesThem)
{
  struct tCase {
    const char* name;
    // Each clause a list of signed variable numbers from 1.
    std::vector<std::vector<int>> clauses;
    // Expected result of simplify and solve taken together, not of simplify alone. It also decides
    // okay() and whether the model has two entries or none.
    bool simplifies;
  };
  const std::vector<tCase> cases = {
      {"unit against unit", {{1}, {-1}}, false},
      {"resolves to empty", {{1, 2}, {1, -2}, {-1, 2}, {-1, -2}}, false},
      {"satisfiable", {{1, 2}, {-1, -2}}, true},
      {"empty clause", {{}}, false},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    Minisat::Solver solver;
    solver.newVar();
    solver.newVar();
    for (const std::vector<int>& numbers : c.clauses) {
      Minisat::vec<Minisat::Lit> clause;
      // Counting from 1 leaves room for a sign: 2 becomes variable 1 as it is, -2 becomes variable
      // 1 negated.
      for (int n : numbers)
        clause.push(Minisat::mkLit(std::abs(n) - 1, n < 0));
      solver.addClause(clause);
    }
    // When simplify already finds the contradiction, solve is not called, and okay() and the empty
    // model must still report it.
    EXPECT_EQ(solver.simplify() && solver.solve(), c.simplifies);
    EXPECT_EQ(solver.okay(), c.simplifies);
    EXPECT_EQ(solver.model.size(), c.simplifies ? 2 : 0);
  }
}

struct BgaEscapeFormula : public ::testing::Test, public tEscapeBench {
  int Solve()
  {
    // Set on every call, so the factory is in place after NewRun too. The lambda writes to this
    // fixture's record, which is why the fixture has to outlive the solver.
    f.job.makeSolver = [this]() { return std::unique_ptr<Minisat::Solver>(new tCountingSolver(record)); };
    return SolveBgaEscape(f.job, SignalList());
  }
  tSolverRecord record;
};

TEST_F(BgaEscapeFormula, EachLegBecomesAPathBetweenItsTwoTerminals)
{
  struct tCase {
    const char* name;
    int terminals;
    std::string edges;
    // Return value of Solve: 0 when the legs can be routed, 1 when they cannot.
    int expected;
    // With a solution: the edges that must be chosen and those that must not.
    std::vector<std::string> chosen;
    std::vector<std::string> notChosen;
  };
  // The lists name just the edges whose state is forced. In the chain, t0-a and b-t2 are the sole
  // edges of their terminals and must be taken, but t1 can be reached from a or from b and x
  // offers a detour, so the middle is left open. A terminal without edges fails only when its
  // partner has some; with none at either end the solve succeeds.
  const std::vector<tCase> cases = {
      {"one path", 2, "t0-a a-b b-t1", 0, {"t0-a", "a-b", "b-t1"}, {}},
      {"a dead end stays unused", 2, "t0-a a-t1 a-d", 0, {"t0-a", "a-t1"}, {"a-d"}},
      {"the only way is taken", 2, "t0-a a-b b-t1 t0-c c-d", 0, {"t0-a", "a-b", "b-t1"}, {"t0-c", "c-d"}},
      {"one end without edges", 2, "t0-a a-b", 1, {}, {}},
      {"both ends without edges", 2, "a-b b-c c-a", 0, {}, {}},
      {"a path may pass another leg's terminal", 3, "t0-a a-t2 t2-t1", 0, {"t0-a", "a-t2", "t2-t1"}, {}},
      {"a path may not end at another leg's terminal", 3, "t0-a a-t2", 1, {}, {}},
      {"three terminals in a chain", 3, "t0-a a-t1 t1-b b-t2 a-x x-b", 0, {"t0-a", "b-t2"}, {}},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The fixture lives through the whole table, so the signal of the previous row has to go
    // before this one is built.
    escapeSignals.clear();
    f.NewRun();
    tEscapeSignal& s = Signal(c.terminals);
    Edges(s, c.edges);
    // Every mark starts at 1, so an edge that Solve leaves untouched shows up as wrongly chosen,
    // also after a failed solve.
    for (auto& named : s.edges)
      named.second->chosen = 1;
    ASSERT_EQ(Solve(), c.expected);
    for (const std::string& name : c.chosen)
      EXPECT_EQ(s.edges.at(name)->chosen, 1) << name;
    for (const std::string& name : c.notChosen)
      EXPECT_EQ(s.edges.at(name)->chosen, 0) << name;
    if (c.expected != 0) {
      EXPECT_TRUE(Chosen(s).empty());
    }
  }
}

TEST_F(BgaEscapeFormula, LegsAndUsedVariables)
{
  // One part and its escape: one leg, the used variable is the leg's own.
  tEscapeSignal& one = Signal(2);
  Edges(one, "t0-a a-t1 a-b b-t1");
  ASSERT_EQ(Solve(), 0);
  EXPECT_EQ(record.variables, int(one.edges.size()));
  EXPECT_EQ(f.job.satVariables, record.variables);

  // Three pad parts and the escape around one hub: three legs, and each edge a leg
  // passes is used once however many legs pass it.
  escapeSignals.clear();
  f.NewRun();
  tEscapeSignal& star = Signal(4);
  Edges(star, "t0-c t1-c t2-c c-t3");
  ASSERT_EQ(Solve(), 0);
  // Three legs over four edges make 12 leg variables, and one used variable per edge adds 4, 16 in
  // all.
  EXPECT_EQ(record.variables, 4 * 3 + 4);
  EXPECT_EQ(Chosen(star), (std::vector<std::string>{"c-t3", "t0-c", "t1-c", "t2-c"}));
  // The leg variables come first, three per edge; t1-c is the second edge, so its used
  // variable is the second made after them.
  EXPECT_EQ(record.Value(4 * 3 + 1), Minisat::l_True);
}

TEST_F(BgaEscapeFormula, ASignalWithoutALegStaysOutOfTheFormula)
{
  tEscapeSignal& lone = Signal(1);
  Edges(lone, "t0-a");
  // A mark from earlier must be cleared even though this signal, having a single terminal, gets no
  // variables. The two counted below are the edges of the pair.
  lone.E("t0", "a")->chosen = 1;
  tEscapeSignal& pair = Signal(2);
  Edges(pair, "t0-b b-t1");
  ASSERT_EQ(Solve(), 0);
  EXPECT_EQ(record.variables, 2);
  EXPECT_EQ(lone.E("t0", "a")->chosen, 0);
  EXPECT_EQ(Chosen(pair).size(), 2u);
}

TEST_F(BgaEscapeFormula, DisabledEdgesAndDeadVerticesAreLeftOut)
{
  tEscapeSignal& s = Signal(2);
  Edges(s, "t0-a a-t1 t0-b b-t1");
  s.E("t0", "a")->enabled = 0;
  s.V("b")->active = 0;
  // Neither way is open.
  EXPECT_EQ(Solve(), 1);
  // The disabled edge drops t0-a and the dead vertex drops t0-b and b-t1. What remains is a-t1
  // with its one variable, and t0 has no edge left to start from.
  EXPECT_EQ(record.variables, 1);
}

TEST_F(BgaEscapeFormula, ConflictingEscapesOfTwoSignals)
{
  struct tCase {
    const char* name;
    int secondLayer;
    int expected;
  };
  const std::vector<tCase> cases = {
      {"crossing on one layer", 0, 1},
      {"crossing on two layers", 1, 0},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    escapeSignals.clear();
    f.NewRun();
    tEscapeSignal& a = Signal(2);
    // The wire of a runs level at y 500 from x 0 to 1000, that of b upright at x 500, so they
    // cross at 500, 500 when they share a layer.
    Plain(a, "a1", 0, 0, 500);
    Plain(a, "a2", 0, 1000, 500);
    Edges(a, "t0-a1 a1-a2 a2-t1");
    tEscapeSignal& b = Signal(2);
    Plain(b, "b1", c.secondLayer, 500, 0);
    Plain(b, "b2", c.secondLayer, 500, 1000);
    Edges(b, "t0-b1 b1-b2 b2-t1");
    a.E("a1", "a2")->chosen = 1;
    EXPECT_EQ(Solve(), c.expected);
    EXPECT_EQ(Chosen(a).size(), c.expected == 0 ? 3u : 0u);
    EXPECT_EQ(Chosen(b).size(), c.expected == 0 ? 3u : 0u);
    // The pair clause is there exactly when the wires come too close.
    EXPECT_EQ(a.E("a1", "a2")->conflicts.size(), c.expected == 0 ? 0u : 1u);
  }
}

TEST_F(BgaEscapeFormula, TheSameProblemGivesTheSameClausesAndModel)
{
  std::vector<std::vector<std::vector<Minisat::Lit>>> runs;
  std::vector<std::vector<std::string>> chosen;
  tEscapeSignal& a = Signal(3);
  Plain(a, "p", 0, 0, 0);
  Plain(a, "q", 0, 1000, 0);
  Plain(a, "r", 0, 1000, 1000);
  Edges(a, "t0-p p-q q-r r-t1 t1-q p-t2 r-t2 q-t2");
  tEscapeSignal& b = Signal(2);
  // u-w runs parallel to p-q at a distance of 200, and z-y follows the same course one layer down.
  Plain(b, "u", 0, 0, 200);
  Plain(b, "w", 0, 1000, 200);
  Plain(b, "z", 1, 0, 200);
  Plain(b, "y", 1, 1000, 200);
  Edges(b, "t0-u u-w w-t1 t0-z z-y y-t1");
  // No new run is started in between: marks and anything else the first solve leaves on the edges
  // must not change the second.
  for (int run = 0; run < 2; ++run) {
    ASSERT_EQ(Solve(), 0);
    runs.push_back(record.clauses);
    chosen.push_back(Chosen(a));
    // A named copy gives the insert a begin and an end from the same vector.
    const std::vector<std::string> ofB = Chosen(b);
    chosen.back().insert(chosen.back().end(), ofB.begin(), ofB.end());
  }
  // Equal sizes are asserted before indexing. The comparison goes by position, so the same clauses
  // in another order would fail as well.
  ASSERT_EQ(runs[0].size(), runs[1].size());
  for (size_t n = 0; n < runs[0].size(); ++n) {
    ASSERT_EQ(runs[0][n].size(), runs[1][n].size());
    for (size_t l = 0; l < runs[0][n].size(); ++l)
      EXPECT_EQ(runs[0][n][l], runs[1][n][l]);
  }
  EXPECT_EQ(chosen[0], chosen[1]);
  // b's wire on layer 0 runs too close to p-q, so b escapes on layer 1 or a avoids p-q.
  EXPECT_FALSE(a.E("p", "q")->chosen != 0 && b.E("u", "w")->chosen != 0);
}
