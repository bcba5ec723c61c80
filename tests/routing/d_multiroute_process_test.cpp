// ROUTEMULTI and ROUTEDIFF from a script: kelvo's own command line runs the lines on the
// bus fixture and writes what the editor here writes after the same lines.
#include "bus_fixture.h"
#include "command_line_run.h"
#include "route_play.h"

#include "routing/anypolymap.h"

#include <gtest/gtest.h>

#include <QString>

namespace MultiRouteProcess {

TEST(MultiRouteProcess, TheCommandLineRoutesTheBusAndThePairAsTheEditorDoes)
{
  const struct {
    const char* name;
    const char* lines;
  } rows[] = {
      {"a bus of four airwires",
       "SET WIRE_BEND 1; SET OBSTACLE_MODE WALKAROUND; ROUTEMULTI (8 6) (12 6) (10 6 >) (10 15) (10 25)"},
      {"a differential pair", "SET WIRE_BEND 1; SET OBSTACLE_MODE WALKAROUND; ROUTEDIFF (49.426 12) (50 20) (50 26)"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const CommandLineRun::tResult run =
        CommandLineRun::Run(Bus::BusText(), QStringLiteral("bus.brd"), QLatin1String(row.lines));
    EXPECT_FALSE(run.process.timedOut);
    EXPECT_EQ(run.process.exitCode, 0) << run.process.standardError.constData();

    oAnyPolyMap::Instance().Clear();
    QString untouched, expected;
    {
      Bus::tBusBoard b;
      untouched = b.BoardXml();
      b.Run(QString::fromLatin1(row.lines) + QLatin1Char(';'));
      b.EndCommand();
      expected = b.BoardXml();
    }
    oAnyPolyMap::Instance().Clear();
    EXPECT_NE(expected, untouched) << "the lines routed nothing";
    EXPECT_EQ(RoutePlay::FirstDifference(run.board, expected.trimmed()), "");
  }
}

} // namespace MultiRouteProcess
