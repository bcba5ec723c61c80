// The speed of ROUTEMULTI's bundle step on the seeded board of 2,000 elements: a row of
// eight SMDs below the element grid, with eight signals up to a second row 62 mm above
// it, across five rows of elements. A selection line takes the eight starts, and the
// mouse moves 500 times over the canvas, out along the bundle's way and back five times
// with a sideways wobble, each move rebuilding the whole bundle in "Walkaround
// Obstacles". As the reference in the same run, ROUTE routes the first of the eight
// signals along the same mouse path: the time per move, the wires the moves placed and
// a hash of the copper after the last move, and the ratio of the two times.
#include "route_command_fixture.h"

#include "model/o_board.h"
#include "model/o_signal.h"
#include "routing/anypolymap.h"
#include "routing/d_interactiveroute.h"
#include "routing/d_multiroute.h"

#include "seeded_board.h"

#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>

namespace MultiRouteBenchmark {

using RouteCommand::tRouteCommandBoard;

constexpr int Routes = 8;
// The rows' middle: between the element columns at 70 and 82 mm, below the first
// element row (10 mm) and in the free band between the rows at 58 and 70 mm.
constexpr double BusX = 76, FromY = 2, ToY = 64;

// The seeded board with the two rows and their signals added; its airwires are made as
// the editor makes them.
QByteArray BusOnSeededBoard()
{
  QString text = MakeSeededBoardText(1, 2000, 8);
  QString package = QStringLiteral("<package name=\"BUS8\">\n");
  for (int i = 0; i < Routes; ++i)
    package += QStringLiteral("<smd name=\"%1\" x=\"%2\" y=\"0\" dx=\"0.5\" dy=\"1.5\" layer=\"1\"/>\n")
                   .arg(i + 1)
                   .arg(i - (Routes - 1) / 2.0);
  package += QStringLiteral("</package>\n");
  text.replace(QStringLiteral("</packages>"), package + QStringLiteral("</packages>"));
  text.replace(QStringLiteral("</elements>"),
               QStringLiteral("<element name=\"BUSA\" library=\"seed\" package=\"BUS8\" value=\"\" x=\"%1\" y=\"%2\"/>\n"
                              "<element name=\"BUSB\" library=\"seed\" package=\"BUS8\" value=\"\" x=\"%1\" y=\"%3\"/>\n"
                              "</elements>")
                   .arg(BusX)
                   .arg(FromY)
                   .arg(ToY));
  QString signalText;
  for (int i = 0; i < Routes; ++i)
    signalText += QStringLiteral("<signal name=\"BUS%1\">\n<contactref element=\"BUSA\" pad=\"%2\"/>\n"
                                 "<contactref element=\"BUSB\" pad=\"%2\"/>\n</signal>\n")
                      .arg(i)
                      .arg(i + 1);
  text.replace(QStringLiteral("</signals>"), signalText + QStringLiteral("</signals>"));
  return text.toUtf8();
}

struct tRun {
  double msPerMove = 0;
  long wiresPlaced = 0;
  uint64_t hash = 0;
  int routes = 0;
};

long BusWires(tRouteCommandBoard& b)
{
  long wires = 0;
  for (int i = 0; i < Routes; ++i)
    wires += long(b.Wires(QStringLiteral("BUS%1").arg(i).toLatin1().constData()).size());
  return wires;
}

// The line across the eight SMDs and the right click that begins the bundle, or ROUTE
// from the first SMD.
tRun RouteMoves(const QByteArray& text, bool bundle)
{
  constexpr int Moves = 500;
  constexpr int Passes = 5;
  tRun run;
  oAnyPolyMap::Instance().Clear();
  auto b = std::make_unique<tRouteCommandBoard>(text);
  if (!b->board()) {
    ADD_FAILURE() << "the seeded board did not load";
    return run;
  }
  b->Run("RATSNEST;");
  // Typed points in millimetres.
  b->Run("GRID MM; SET WIRE_BEND 1; SET OBSTACLE_MODE WALKAROUND; LAYER 1;");
  const double half = (ToY - FromY) / 2 + 5;
  b->ShowArea(BusX - half, (FromY + ToY) / 2 - half, BusX + half, (FromY + ToY) / 2 + half);
  const double first = BusX - (Routes - 1) / 2.0;
  if (bundle)
    b->Run(QStringLiteral("ROUTEMULTI (%1 %2) (%3 %2) (%4 %2 >)").arg(first - 0.5).arg(FromY).arg(BusX + Routes / 2.0).arg(BusX));
  else
    b->Run(QStringLiteral("ROUTE (%1 %2)").arg(first).arg(FromY));
  const auto* route = dynamic_cast<const cCmdInteractiveRoute*>(b->running());
  EXPECT_TRUE(route && route->IsRouting());
  run.routes = route ? int(route->GetRoutes().size()) : 0;
  const long wiresBefore = BusWires(*b);

  QElapsedTimer timer;
  timer.start();
  // Out in PerLeg moves and back in as many, Passes times, from just above the start
  // row; the single route starts at the first SMD, where the bundle's lead starts.
  constexpr int PerLeg = Moves / Passes / 2;
  for (int i = 0; i < Moves; ++i) {
    const int step = i % (2 * PerLeg);
    const double t = (step < PerLeg ? step + 1 : 2 * PerLeg - step) / double(PerLeg);
    const double wobble = ((i % 9) - 4) * 0.15;
    b->Move(BusX + wobble, FromY + 2 + t * (ToY - FromY - 4));
    run.wiresPlaced += BusWires(*b) - wiresBefore;
  }
  run.msPerMove = timer.nsecsElapsed() / 1e6 / Moves;
  run.hash = HashText(RouteBoard::SignalWiresText(*b));
  b->EndCommand();
  b.reset();
  oAnyPolyMap::Instance().Clear();
  return run;
}

TEST(MultiRouteBenchmark, DISABLED_BundleMovesOnTheSeededBoardAgainstOneRoute)
{
  const QByteArray text = BusOnSeededBoard();
  const tRun single = RouteMoves(text, false);
  const tRun bundle = RouteMoves(text, true);
  std::printf("ROUTE, 1 route:        %.3f ms per move, %ld wires placed, hash %016llx\n", single.msPerMove,
              single.wiresPlaced, static_cast<unsigned long long>(single.hash));
  std::printf("ROUTEMULTI, %d routes:  %.3f ms per move, %ld wires placed, hash %016llx\n", bundle.routes,
              bundle.msPerMove, bundle.wiresPlaced, static_cast<unsigned long long>(bundle.hash));
  std::printf("bundle / single route: %.2f\n", single.msPerMove > 0 ? bundle.msPerMove / single.msPerMove : 0.0);
  EXPECT_EQ(single.routes, 1);
  EXPECT_EQ(bundle.routes, Routes);
  EXPECT_GT(single.wiresPlaced, 0);
  EXPECT_GT(bundle.wiresPlaced, 0);
}

} // namespace MultiRouteBenchmark
