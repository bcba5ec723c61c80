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

} // namespace

// Whatever moves: every wire of the owner's graph has an entry, no segment is a point,
// no consistency check fails, and every segment runs along its wire, in one of the
// four allowed directions or, closing up to a moved free end, square to its wire.
TEST(OrthoMoverProperty, SeededMovesOfWireSets)
{
  cMessageAnswers answers;
  BoardFileTest::tLoadedBoard loaded = BoardFileTest::LoadBoard(MakeSeededBoardText(5, 40, 2));
  ASSERT_TRUE(loaded.drawing) << loaded.report.toStdString();
  const std::vector<tOwner> owners = OwnersOf(loaded.Board());
  ASSERT_GT(owners.size(), 10u);
  std::mt19937 random(181);
  const auto chance = [&](int percent) { return int(random() % 100) < percent; };
  int segments = 0, reshaped = 0;
  for (int move = 0; move < 200; ++move) {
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
    ASSERT_NE(graph, nullptr) << name;
    for (const auto& edge : graph->GetAllEdges()) {
      if (!edge.data)
        continue;
      for (const oWire* wire : *edge.data)
        EXPECT_TRUE(result.Contains(const_cast<oWire*>(wire))) << name;
    }
    for (const auto& [object, course] : result) {
      const oWire* wire = object->ToWire();
      ASSERT_NE(wire, nullptr) << name;
      if (!(course.size() == 1 && KeepsPresentCourse(result, wire)))
        ++reshaped;
      for (const tOrthoSegment& s : course) {
        ++segments;
        const tPoint a(s.x1, s.y1), b(s.x2, s.y2);
        EXPECT_NE(a, b) << name << ": a segment without length";
        EXPECT_TRUE(!OrthoMover::IsNotParallel(a, b, wire->OneEnd(), wire->OtherEnd()) ||
                    AlongAllowedDirection(a, b) || SquareTo(a, b, wire))
            << name << ": " << Describe({s}) << " of the wire "
            << Describe({{wire->x1, wire->y1, wire->x2, wire->y2}});
      }
    }
  }
  // The moves did something: most of them reshape wires.
  EXPECT_GT(reshaped, 100);
  // Nothing the moves met was inconsistent.
  EXPECT_TRUE(answers.Messages().isEmpty()) << answers.Texts().join(QLatin1Char('\n')).toStdString();
  std::printf("%d segments, %d wires reshaped, %d reports\n", segments, reshaped,
              int(answers.Messages().size()));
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
