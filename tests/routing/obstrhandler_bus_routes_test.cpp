// Seeded ROUTE lines over the routed bus of the bundle fixture: the even A signals are
// routed straight up from U2 to J2, then each line starts at an odd A signal's SMD and
// clicks two to four points anywhere over the bus. In both obstacle modes the route
// must never add an Overlap or Clearance finding of the design rule check: a walk that
// goes round the whole bus and comes back to a neighbour's pad must not run through
// the neighbour's track, and a segment that cannot be walked clear is refused.
#include "bus_fixture.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <random>

namespace ObstrHandlerBusRoutes {

using namespace RouteCommand;
using Bus::tBusBoard;

// The nine even A signals, each one straight track from U2 to J2.
QString EvenTracks()
{
  QString line = QStringLiteral("SET WIRE_BEND 1; SET OBSTACLE_MODE WALKAROUND;");
  for (int x = 22; x <= 38; x += 2)
    line += QStringLiteral(" ROUTE (%1 6) (%1 36);").arg(x);
  return line;
}

// The findings that break a rule between two objects: what a short or a route too near
// another signal's copper gives.
QStringList Violations(tRouteCommandBoard& b)
{
  QStringList found;
  for (const QString& finding : b.Drc())
    if (finding.startsWith(QLatin1String("Overlap:")) || finding.startsWith(QLatin1String("Clearance:")))
      found << finding;
  return found;
}

QString Point(double x, double y)
{
  return QStringLiteral("(%1 %2)").arg(x).arg(y);
}

// A route from an odd A signal's SMD through two to four clicks over the bus, the
// clicks on a 0.1 mm raster.
QString SeededLine(std::mt19937& random)
{
  const auto tenth = [&random](double low, double high) {
    return std::round(std::uniform_real_distribution<double>(low, high)(random) * 10) / 10;
  };
  const int start = 23 + 2 * int(random() % 8);
  QString line = QStringLiteral("ROUTE ") + Point(start, 6);
  const int clicks = 2 + int(random() % 3);
  for (int i = 0; i < clicks; ++i)
    line += QLatin1Char(' ') + Point(tenth(20, 40), tenth(4, 38));
  return line + QLatin1Char(';');
}

using BusRoutes = tRouteCommandTest;

// Three lines that made shorts: two went round the bus and back through A12's and A10's
// tracks below their SMDs, one ran across SMDs of U2.
TEST_F(BusRoutes, WalkaroundLinesThatCameBackThroughANeighbourStayClear)
{
  const char* const lines[] = {
      "ROUTE (33 6) (30.3 31.5) (34.4 12.1) (35.8 17.2);",
      "ROUTE (35 6) (33.8 28.0) (38.4 7.7) (37.9 24.6);",
      "ROUTE (29 6) (20.7 7.8) (24.4 30.8) (34.0 35.1) (39.2 9.1);",
  };
  tBusBoard b;
  b.Run(EvenTracks());
  ASSERT_EQ(Violations(b).join(QStringLiteral("; ")).toStdString(), "");
  const int base = b.Steps();
  for (const char* line : lines) {
    SCOPED_TRACE(line);
    b.Run(line);
    EXPECT_EQ(Violations(b).join(QStringLiteral("; ")).toStdString(), "");
    b.Undo(b.Steps() - base);
  }
}

TEST_F(BusRoutes, SeededLinesInBothModesAddNoOverlapOrClearanceFinding)
{
  tBusBoard b;
  b.Run(EvenTracks());
  ASSERT_EQ(Violations(b).join(QStringLiteral("; ")).toStdString(), "");
  const QString clean = b.BoardXml();
  const int base = b.Steps();
  for (const char* mode : {"WALKAROUND", "PUSH"}) {
    std::mt19937 random(61);
    b.Run(QStringLiteral("SET OBSTACLE_MODE %1;").arg(QLatin1String(mode)));
    int routed = 0;
    for (int i = 0; i < 150; ++i) {
      const QString line = SeededLine(random);
      SCOPED_TRACE(std::string(mode) + ": " + line.toStdString());
      b.Run(line);
      routed += b.Steps() > base;
      EXPECT_EQ(Violations(b).join(QStringLiteral("; ")).toStdString(), "");
      b.Undo(b.Steps() - base);
      ASSERT_EQ(b.BoardXml(), clean);
    }
    // Most lines get somewhere: the test is not passed by refusing everything.
    EXPECT_GT(routed, 120) << mode;
  }
}

} // namespace ObstrHandlerBusRoutes
