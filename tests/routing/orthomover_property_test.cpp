// The orthogonal mover on seeded boards: many random moves of wire sets, each checked
// for what must hold of any result, and the speed record on the large board.
#include "orthomover_fixture.h"

#include "model/o_board.h"
#include "model/o_via.h"
#include "seeded_board.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace OrthoMoverTest {

namespace {

struct tOwner {
  oAny* owner = nullptr;
  std::vector<oWire*> wires;
  std::vector<oAny*> vias;
};

// Every signal with routed wires and every polygon, in board order.
std::vector<tOwner> OwnersOf(oBoard* board)
{
  std::vector<tOwner> owners;
  ForEachObject(board->GetSignals(), [&](oAny* object) {
    oSignal* signal = object->ToSignal();
    if (!signal)
      return;
    tOwner own{signal, {}, {}};
    ForEachObject(signal->GetChildren(), [&](oAny* child) {
      if (oWire* wire = child->ToWire(); wire && !wire->IsAirWire())
        own.wires.push_back(wire);
      else if (child->ToVia())
        own.vias.push_back(child);
      else if (oPolygon* polygon = child->ToPolygon())
        owners.push_back(tOwner{polygon, WiresOf(polygon), {}});
    });
    if (!own.wires.empty())
      owners.push_back(own);
  });
  return owners;
}

bool AlongAllowedDirection(tPoint a, tPoint b)
{
  for (const tPoint& d : OrthoMover::AllowedDirections)
    if (!OrthoMover::IsNotParallel(a, b, tPoint(0, 0), d))
      return true;
  return false;
}

// Square to the wire: where a moved wire's free far end would lie between the legs from
// its fixed end, the legs go to the perpendicular through that end instead, and the
// wire's last piece runs along it.
bool SquareTo(tPoint a, tPoint b, const oWire* wire)
{
  const tPoint along(wire->x2 - wire->x1, wire->y2 - wire->y1);
  return !OrthoMover::IsNotParallel(a, b, tPoint(0, 0), tPoint(-along.y, along.x));
}

// What 200 seeded moves of wire sets (with some of their signal's vias) on the seeded
// board did wrong, empty when nothing: every wire of the owner's graph has an entry, no
// segment is a point, and every segment runs along its wire, in one of the four allowed
// directions or, closing up to a moved free end, square to its wire. Counts what the
// moves reshaped.
struct tWireSetMoves {
  std::string faults;
  int segments = 0;
  int reshaped = 0;
};

tWireSetMoves SeededWireSetMoves(const QString& boardText, uint32_t seed)
{
  tWireSetMoves run;
  BoardFileTest::tLoadedBoard loaded = BoardFileTest::LoadBoard(boardText);
  if (!loaded.drawing) {
    run.faults = "the board did not load: " + loaded.report.toStdString();
    return run;
  }
  const std::vector<tOwner> owners = OwnersOf(loaded.Board());
  if (owners.size() <= 10) {
    run.faults = "too few owners";
    return run;
  }
  std::mt19937 random(seed);
  const auto chance = [&](int percent) { return int(random() % 100) < percent; };
  for (int move = 0; move < 200 && run.faults.empty(); ++move) {
    const tOwner& owner = owners[random() % owners.size()];
    std::vector<oAny*> moved;
    for (oWire* wire : owner.wires)
      if (chance(50))
        moved.push_back(wire);
    if (moved.empty())
      moved.push_back(owner.wires[random() % owner.wires.size()]);
    for (oAny* via : owner.vias)
      if (chance(20))
        moved.push_back(via);
    const bool control = chance(25);
    const double dx = (int(random() % 601) - 300) / 100.0;
    const double dy = (int(random() % 601) - 300) / 100.0;
    const cTransformation shift = Shift(dx, dy);
    const std::string name = "move " + std::to_string(move);

    cOrthoMover mover(owner.owner, moved, control);
    tOrthoResultMap result;
    mover.Move(shift, 0, result);
    const cConnectivityGraph* graph = mover.GetSourceGraph();
    if (!graph) {
      run.faults = name + ": no graph";
      break;
    }
    for (const auto& edge : graph->GetAllEdges()) {
      if (!edge.data)
        continue;
      for (const oWire* wire : *edge.data)
        if (!result.Contains(const_cast<oWire*>(wire)))
          run.faults += name + ": a wire without an entry\n";
    }
    for (const auto& [object, course] : result) {
      const oWire* wire = object->ToWire();
      if (!wire) {
        run.faults += name + ": an entry that is no wire\n";
        continue;
      }
      if (!(course.size() == 1 && KeepsPresentCourse(result, wire)))
        ++run.reshaped;
      for (const tOrthoSegment& s : course) {
        ++run.segments;
        const tPoint a(s.x1, s.y1), b(s.x2, s.y2);
        if (a == b)
          run.faults += name + ": a segment without length\n";
        else if (OrthoMover::IsNotParallel(a, b, wire->OneEnd(), wire->OtherEnd()) &&
                 !AlongAllowedDirection(a, b) && !SquareTo(a, b, wire))
          run.faults += name + ": " + Describe({s}) + " of the wire " +
                        Describe({{wire->x1, wire->y1, wire->x2, wire->y2}}) + "\n";
      }
    }
  }
  return run;
}

// The seeded boards and move seeds of the runs below.
struct tWireSetCase {
  uint32_t board;
  int pours;
  uint32_t seed;
};

std::string CaseName(const tWireSetCase& c)
{
  return "board " + std::to_string(c.board) + ", " + std::to_string(c.pours) + " pours, moves of seed " +
         std::to_string(c.seed);
}

} // namespace

// The moves hold on a table of boards and seeds: 181 on board 5 with two pours is the
// run of old. Each of the others once slanted a wire with the control key: where a move
// was cancelled at a joint that the turned wire's line missed (board 7 without pours,
// seed 6, move 25), and where the pieces of two turned wires met at a joint that lay on
// the line of one of them only (the same run's move 56; board 6 with two pours, seed 5,
// move 83; board 5 with two pours, seed 3, move 25; board 6 without pours, seed 7, move
// 21; board 7 with two pours, seed 2, move 54).
TEST(OrthoMoverProperty, SeededMovesOfWireSets)
{
  cMessageAnswers answers;
  const tWireSetCase cases[] = {{5, 2, 181}, {7, 0, 6}, {6, 2, 5}, {5, 2, 3}, {6, 0, 7}, {7, 2, 2}};
  for (const tWireSetCase& c : cases) {
    const tWireSetMoves run = SeededWireSetMoves(MakeSeededBoardText(c.board, 40, c.pours), c.seed);
    EXPECT_TRUE(run.faults.empty()) << CaseName(c) << ":\n" << run.faults;
    // The moves did something: most of them reshape wires.
    EXPECT_GT(run.reshaped, 100) << CaseName(c);
    std::printf("%s: %d segments, %d wires reshaped\n", CaseName(c).c_str(), run.segments, run.reshaped);
  }
  // Nothing the moves met was inconsistent.
  EXPECT_TRUE(answers.Messages().isEmpty()) << answers.Texts().join(QLatin1Char('\n')).toStdString();
}

// The wide sweep: boards 5 to 7, with and without pours, with the move seeds from 1 to
// KELVO_ORTHOMOVER_SEEDS (10 without it), each failing case named.
TEST(OrthoMoverProperty, DISABLED_SeededMovesOfWireSetsOnManyBoards)
{
  cMessageAnswers answers;
  const int seeds = qEnvironmentVariableIntValue("KELVO_ORTHOMOVER_SEEDS") > 0
                        ? qEnvironmentVariableIntValue("KELVO_ORTHOMOVER_SEEDS")
                        : 10;
  int failed = 0, count = 0;
  for (uint32_t board = 5; board <= 7; ++board)
    for (int pours : {0, 2}) {
      const QString text = MakeSeededBoardText(board, 40, pours);
      for (int seed = 1; seed <= seeds; ++seed, ++count) {
        const tWireSetCase c{board, pours, uint32_t(seed)};
        const tWireSetMoves run = SeededWireSetMoves(text, c.seed);
        if (run.faults.empty())
          continue;
        ++failed;
        ADD_FAILURE() << CaseName(c) << ":\n" << run.faults;
      }
    }
  std::printf("%d of %d seeded runs failed, %d reports\n", failed, count, int(answers.Messages().size()));
}

// Five steps of an orthogonal mover for every signal of the seeded board of 2,000
// elements that has wires, half of them moved, beside as many copies of the signals'
// graphs: each step starts with such a copy.
TEST(OrthoMoverProperty, DISABLED_SeededBoardBenchmark)
{
  cMessageAnswers answers;
  BoardFileTest::tLoadedBoard loaded = BoardFileTest::LoadBoard(MakeSeededBoardText(1, 2000, 8));
  ASSERT_TRUE(loaded.drawing) << loaded.report.toStdString();
  std::vector<tOwner> owners = OwnersOf(loaded.Board());
  std::vector<std::pair<oAny*, std::vector<oAny*>>> moves;
  for (const tOwner& owner : owners) {
    std::vector<oAny*> moved;
    for (std::size_t i = 0; i < owner.wires.size(); i += 2)
      moved.push_back(owner.wires[i]);
    moves.emplace_back(owner.owner, moved);
  }
  constexpr int kSteps = 5;

  QElapsedTimer timer;
  timer.start();
  std::size_t copiedEdges = 0;
  for (const auto& [owner, moved] : moves) {
    cOrthoMover mover(owner, {}, false); // builds a polygon's graph, moves nothing
    const cConnectivityGraph* graph = mover.GetSourceGraph();
    for (int step = 0; step < kSteps; ++step) {
      cConnectivityGraph copy;
      copy.CopyFrom(*graph);
      copiedEdges += copy.GetAllEdges().size();
    }
  }
  const qint64 referenceNs = timer.nsecsElapsed();

  timer.restart();
  std::size_t segments = 0;
  for (const auto& [owner, moved] : moves) {
    cOrthoMover mover(owner, moved, false);
    for (int step = 0; step < kSteps; ++step) {
      tOrthoResultMap result;
      mover.Move(Shift(0.5 * (step + 1), -0.3 * step), 0, result);
      for (const auto& entry : result)
        segments += entry.second.size();
    }
  }
  const qint64 moverNs = timer.nsecsElapsed();
  EXPECT_GT(segments, 0u);
  std::printf(
      "orthogonal mover: %zu owners x %d steps in %.1f ms (%zu segments); graph copies: %.1f ms (%zu edges); "
      "ratio %.2f\n",
      moves.size(), kSteps, moverNs / 1e6, segments, referenceNs / 1e6, copiedEdges,
      double(moverNs) / double(std::max<qint64>(referenceNs, 1)));
}

} // namespace OrthoMoverTest
