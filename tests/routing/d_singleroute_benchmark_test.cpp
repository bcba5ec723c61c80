// The speed of ROUTE's live placement on the seeded board of 2,000 elements: the route
// starts on the board's longest airwire of at most 40 mm that it may leave on the top
// layer, and the mouse moves 1,000 times over
// the canvas, out along the airwire and back five times with a sideways wobble, each
// move rolling the last live step back and placing the next. In "Walkaround Obstacles"
// and, as the reference in the same run, with obstacles ignored (placement and roll-back
// without the engine): the time per move, the wires the moves placed and a hash of the
// copper after the last move (and how many walkarounds an earlier one of the same way
// answered), and the ratio of the two times; in five rounds of the two
// in turn, each round printed and their middle ratio the figure. Beside it the same ratio
// in the thread's processor time, which a busy machine stretches far less.
#include "route_command_fixture.h"

#include "model/o_board.h"
#include "model/o_signal.h"
#include "model/o_wire.h"
#include "routing/anypolymap.h"
#include "routing/obstrhandler.h"
#include "routing/obstrlayer.h"
#include "routing/obstrlayout.h"
#include "routing/d_interactiveroute.h"

#include "seeded_board.h"

#include <QElapsedTimer>
#include <QString>

#include <time.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace SingleRouteBenchmark {

using RouteCommand::tRouteCommandBoard;

struct tRun {
  double msPerMove = 0;
  // The same in the thread's processor time, which other work on a busy machine does
  // not stretch.
  double cpuMsPerMove = 0;
  long wiresPlaced = 0;
  uint64_t hash = 0;
  double airWireMm = 0;
  double loadMs = 0;
  // The walkarounds answered by an earlier one of the same proposed way.
  uint64_t repeatedWalks = 0;
};

double ThreadCpuMs()
{
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// The airwires of at most 40 mm, longest first (equal ones in signal order).
std::vector<const oWire*> AirWiresLongestFirst(tRouteCommandBoard& b)
{
  std::vector<std::pair<double, const oWire*>> found;
  for (cObjectListIterator it(const_cast<cObjectList&>(b.board()->GetSignals())); oAny* item = it.Current(); it.Next())
    for (cObjectListIterator child(const_cast<cObjectList&>(item->ToSignal()->GetChildren())); oAny* object = child.Current();
         child.Next())
      if (const oWire* wire = object->ToWire(); wire && wire->IsAirWire()) {
        const double length = std::hypot(double(wire->x2) - wire->x1, double(wire->y2) - wire->y1);
        if (length <= EditBoard::Mm(40))
          found.emplace_back(length, wire);
      }
  std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& c) { return a.first > c.first; });
  std::vector<const oWire*> wires;
  for (const auto& entry : found)
    wires.push_back(entry.second);
  return wires;
}

// The canvas shows the airwire with 5 mm round it.
void ShowAirWire(tRouteCommandBoard& b, const oWire* airWire)
{
  const double x1 = airWire->x1 / 320000.0, y1 = airWire->y1 / 320000.0;
  const double x2 = airWire->x2 / 320000.0, y2 = airWire->y2 / 320000.0;
  const double cx = (x1 + x2) / 2, cy = (y1 + y2) / 2, half = std::hypot(x2 - x1, y2 - y1) / 2 + 5;
  b.ShowArea(cx - half, cy - half, cx + half, cy + half);
}

tRun RouteMoves(const QByteArray& text, const char* obstacleMode)
{
  constexpr int Moves = 1000;
  constexpr int Passes = 5;
  tRun run;
  oAnyPolyMap::Instance().Clear();
  QElapsedTimer load;
  load.start();
  auto b = std::make_unique<tRouteCommandBoard>(text);
  run.loadMs = load.nsecsElapsed() / 1e6;
  if (!b->board()) {
    ADD_FAILURE() << "the seeded board did not load";
    return run;
  }
  // The file holds no airwires: they are made as the editor makes them.
  b->Run("RATSNEST;");
  b->Run("SET WIRE_BEND 1;");
  // The longest airwire whose route may leave its first end on the top layer: a start in
  // another object's clearance would be placed without the engine. The same one in both
  // modes: the model of walking around decides.
  b->Run("SET OBSTACLE_MODE WALKAROUND;");
  bool found = false;
  QString name;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  for (const oWire* candidate : AirWiresLongestFirst(*b)) {
    ShowAirWire(*b, candidate);
    x1 = candidate->x1 / 320000.0, y1 = candidate->y1 / 320000.0;
    x2 = candidate->x2 / 320000.0, y2 = candidate->y2 / 320000.0;
    name = candidate->Signal()->GetName();
    b->Move(x1, y1);
    b->Run(QStringLiteral("LAYER 1; ROUTE ") + name);
    const auto* route = dynamic_cast<const cCmdInteractiveRoute*>(b->running());
    found = route && route->IsRouting() && route->AreRouteEndsValid();
    b->EndCommand();
    if (found)
      break;
  }
  if (!found) {
    ADD_FAILURE() << "no airwire a route may leave";
    return run;
  }
  const double length = std::hypot(x2 - x1, y2 - y1);
  run.airWireMm = length;
  b->Run(QStringLiteral("SET OBSTACLE_MODE %1;").arg(QLatin1String(obstacleMode)));
  b->Move(x1, y1);
  b->Run(QStringLiteral("LAYER 1; ROUTE ") + name);
  const auto* route = dynamic_cast<const cCmdInteractiveRoute*>(b->running());
  EXPECT_TRUE(route && route->IsRouting());
  const size_t wiresBefore = b->Wires(name.toLatin1().constData()).size();

  QElapsedTimer timer;
  timer.start();
  const double cpuStart = ThreadCpuMs();
  // Out in perLeg moves and back in as many, Passes times.
  constexpr int PerLeg = Moves / Passes / 2;
  const double nx = -(y2 - y1) / length, ny = (x2 - x1) / length;
  for (int i = 0; i < Moves; ++i) {
    const int step = i % (2 * PerLeg);
    const double t = (step < PerLeg ? step + 1 : 2 * PerLeg - step) / double(PerLeg);
    const double wobble = ((i % 9) - 4) * 0.15;
    b->Move(x1 + t * (x2 - x1) + wobble * nx, y1 + t * (y2 - y1) + wobble * ny);
    run.wiresPlaced += long(b->Wires(name.toLatin1().constData()).size() - wiresBefore);
  }
  run.msPerMove = timer.nsecsElapsed() / 1e6 / Moves;
  run.cpuMsPerMove = (ThreadCpuMs() - cpuStart) / Moves;
  run.hash = HashText(RouteBoard::SignalWiresText(*b));
  if (cObstructionHandler* handler = route ? route->GetObstructionHandler() : nullptr)
    if (const cObstructionLayer* layer = handler->GetLayout().GetLayer())
      run.repeatedWalks = layer->GetRepeatedWalks();
  b->EndCommand();
  b.reset();
  oAnyPolyMap::Instance().Clear();
  return run;
}

TEST(SingleRouteBenchmark, DISABLED_LiveMovesOnTheSeededBoardWalkaroundAgainstIgnoring)
{
  // Rounds of both modes in turn: a single pair of runs read a fifth apart from one
  // process to the next, the first run of a process paying for what warms up.
  constexpr int Rounds = 5;
  const QByteArray text = RouteCommand::SeededBoardText();
  std::vector<double> ratios, cpuRatios;
  tRun reference, walkaround;
  for (int round = 0; round < Rounds; ++round) {
    const tRun ignoring = RouteMoves(text, "IGNORE");
    const tRun walking = RouteMoves(text, "WALKAROUND");
    const double ratio = ignoring.msPerMove > 0 ? walking.msPerMove / ignoring.msPerMove : 0.0;
    const double cpuRatio = ignoring.cpuMsPerMove > 0 ? walking.cpuMsPerMove / ignoring.cpuMsPerMove : 0.0;
    std::printf("round %d: ignoring %.3f ms, walkaround %.3f ms per move: %.2f; processor time %.3f ms, %.3f ms: %.2f\n",
                round + 1, ignoring.msPerMove, walking.msPerMove, ratio, ignoring.cpuMsPerMove, walking.cpuMsPerMove,
                cpuRatio);
    ratios.push_back(ratio);
    cpuRatios.push_back(cpuRatio);
    if (round > 0) {
      // Every round places the same copper.
      EXPECT_EQ(ignoring.hash, reference.hash);
      EXPECT_EQ(walking.hash, walkaround.hash);
      EXPECT_EQ(walking.wiresPlaced, walkaround.wiresPlaced);
    }
    reference = ignoring;
    walkaround = walking;
  }
  std::sort(ratios.begin(), ratios.end());
  std::sort(cpuRatios.begin(), cpuRatios.end());
  std::printf("airwire of %.1f mm, board load %.0f ms\n", walkaround.airWireMm, walkaround.loadMs);
  std::printf("ignoring obstacles: %.3f ms per move, %ld wires placed, hash %016llx\n", reference.msPerMove,
              reference.wiresPlaced, static_cast<unsigned long long>(reference.hash));
  std::printf("walkaround:         %.3f ms per move, %ld wires placed, hash %016llx; %llu walkarounds answered by "
              "an earlier one\n",
              walkaround.msPerMove, walkaround.wiresPlaced, static_cast<unsigned long long>(walkaround.hash),
              static_cast<unsigned long long>(walkaround.repeatedWalks));
  std::printf("walkaround / ignoring: %.2f, the middle of %d rounds; in processor time %.2f\n", ratios[Rounds / 2],
              Rounds, cpuRatios[Rounds / 2]);
  EXPECT_GT(reference.wiresPlaced, 0);
  EXPECT_GT(walkaround.wiresPlaced, 0);
}

} // namespace SingleRouteBenchmark
