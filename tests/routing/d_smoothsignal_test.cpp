// QROUTESMOOTH on a small board: a jogged track from a pad to an SMD of E1 and a second
// signal whose jogged chain ends at a branch of three wires. Each smoothing is one undo
// step that UNDO takes back to the byte; clicks on what is no routed wire record none.
#include "command_line_run.h"
#include "route_board.h"

#include "routing/d_smoothsignal.h"

#include "checks/drc.h"
#include "checks/drcerrors.h"
#include "model/o_drawin.h"
#include "routing/glosser.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <climits>

namespace SmoothSignalTests {

using namespace RouteBoard;

// Pad 1 of E1 lies at (10, 10), SMD 2 at (13, 10). TRACK runs with two jogs between
// them; BRANCH jogs from (20, 21) to (24, 21), where two wires leave.
QByteArray SmoothBoard()
{
  return RouteBoard::Text(
      Signal("TRACK", Ref("1") + Ref("2") + Wire(10, 10, 10.5, 10) + Wire(10.5, 10, 10.5, 11) +
                          Wire(10.5, 11, 12.5, 11) + Wire(12.5, 11, 12.5, 10) + Wire(12.5, 10, 13, 10)) +
      Signal("BRANCH", Wire(20, 21, 21, 21) + Wire(21, 21, 21, 22) + Wire(21, 22, 23, 22) + Wire(23, 22, 23, 21) +
                           Wire(23, 21, 24, 21) + Wire(24, 21, 26, 21) +
                           Wire(24, 21, 24, 24) + Via(30, 30)) +
      Signal("AIR", QStringLiteral("<wire x1=\"30\" y1=\"5\" x2=\"35\" y2=\"5\" width=\"0\" layer=\"19\"/>\n")));
}

class tSmoothBoard : public RouteBoard::tRouteBoard
{
public:
  tSmoothBoard() : tRouteBoard(SmoothBoard()) {}
  QString Wires(const char* signal)
  {
    QStringList names;
    for (oWire* wire : Children<oWire>(signal, &oAny::ToWire))
      names << Name(wire);
    names.sort();
    return names.join(QStringLiteral("; "));
  }
  QString LastStep()
  {
    int current = 0;
    const QStringList steps = canvas().GetUndoHandler().GetStepList(current);
    return steps.isEmpty() ? QString() : steps.last();
  }
  int WireCount(const char* signal) { return int(Children<oWire>(signal, &oAny::ToWire).size()); }
  // The clearance and overlap findings of a full design-rule check.
  int DrcFindings()
  {
    cDrcErrorHandler& list = cDrcErrorHandler::Instance();
    list.ClearErrors(true);
    {
      cDrcRun run(drawing()->GetDesignRules(), drawing(), drawing()->GetSettings().layerInfo.flags, INT32_MIN,
                  INT32_MIN, INT32_MAX, INT32_MAX);
      run.Run();
    }
    const int count = list.GetErrorCount(false);
    list.ClearErrors(true);
    list.SetArea(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
    return count;
  }
  // Whether some wire of the signal ends at the point.
  bool EndsAt(const char* signal, double x, double y)
  {
    const tPoint p = RouteBoard::At(x, y);
    for (oWire* wire : Children<oWire>(signal, &oAny::ToWire))
      if ((wire->x1 == p.x && wire->y1 == p.y) || (wire->x2 == p.x && wire->y2 == p.y))
        return true;
    return false;
  }
};

class SmoothSignalTest : public RouteBoard::tFreshPolygonMap {};

} // namespace SmoothSignalTests

using SmoothSignalTests::SmoothSignalTest;
using SmoothSignalTests::tSmoothBoard;

TEST_F(SmoothSignalTest, AJoggedTrackBetweenTwoPadsIsGlossedInOneStep)
{
  // Typed point and synthetic click take the same road.
  for (bool typed : {true, false}) {
    tSmoothBoard b;
    const int drcBefore = b.DrcFindings();
    const QString before = b.BoardXml();
    const QString branch = b.Wires("BRANCH");
    const int wires = b.WireCount("TRACK");
    const int steps = b.UndoSteps();
    if (typed) {
      b.Type(QStringLiteral("QROUTESMOOTH (11.5 11);"));
    } else {
      b.Type(QStringLiteral("QROUTESMOOTH"));
      b.ClickAt(11.5, 11);
    }
    EXPECT_LT(b.WireCount("TRACK"), wires) << b.Wires("TRACK").toStdString();
    EXPECT_TRUE(b.EndsAt("TRACK", 10, 10) && b.EndsAt("TRACK", 13, 10)) << b.Wires("TRACK").toStdString();
    EXPECT_EQ(b.Wires("BRANCH"), branch);
    EXPECT_TRUE(b.Contact("1") && b.Contact("2"));
    ASSERT_EQ(b.UndoSteps() - steps, 1);
    EXPECT_TRUE(b.LastStep().contains(QLatin1String("Smooth Route"))) << b.LastStep().toStdString();
    EXPECT_LE(b.DrcFindings(), drcBefore);
    b.window->EndCommand(true);
    b.Type(QStringLiteral("UNDO;"));
    EXPECT_EQ(b.BoardXml(), before);
  }
}

TEST_F(SmoothSignalTest, TheChainEndsAtABranch)
{
  tSmoothBoard b;
  const int wires = b.WireCount("BRANCH");
  b.Type(QStringLiteral("QROUTESMOOTH (22 22);"));
  EXPECT_LT(b.WireCount("BRANCH"), wires) << b.Wires("BRANCH").toStdString();
  // The two wires beyond the joint are not part of the chain.
  const QString after = b.Wires("BRANCH");
  EXPECT_TRUE(after.contains(QStringLiteral("W 24,21>26,21 L1"))) << after.toStdString();
  EXPECT_TRUE(after.contains(QStringLiteral("W 24,21>24,24 L1"))) << after.toStdString();
  EXPECT_TRUE(b.EndsAt("BRANCH", 20, 21) && b.EndsAt("BRANCH", 24, 21)) << after.toStdString();
}

TEST_F(SmoothSignalTest, WhatIsNoRoutedWireIsLeftAlone)
{
  const struct {
    const char* line;
    const char* message; // shown, or null for none
  } cases[] = {
      {"QROUTESMOOTH (10 10);", nullptr}, // the pad
      {"QROUTESMOOTH (30 30);", nullptr}, // a via
      {"QROUTESMOOTH (32 5);", nullptr},  // an airwire
      {"QROUTESMOOTH (45 45);", nullptr}, // nothing
      {"QROUTESMOOTH x;", "unexpected parameter: x"},
  };
  for (const auto& c : cases) {
    tSmoothBoard b;
    const QString before = b.BoardXml();
    const int steps = b.UndoSteps();
    b.Type(QLatin1String(c.line));
    EXPECT_EQ(b.BoardXml(), before) << c.line;
    EXPECT_EQ(b.UndoSteps(), steps) << c.line;
    if (c.message)
      EXPECT_TRUE(b.answers.Contains(QLatin1String(c.message))) << c.line << b.answers.Texts().join('|').toStdString();
    else
      EXPECT_TRUE(b.answers.Messages().isEmpty()) << c.line << b.answers.Texts().join('|').toStdString();
  }
}

TEST_F(SmoothSignalTest, StartKeepsTheCurrentLayerAndSmoothingModeStays)
{
  tSmoothBoard b;
  GlossingEngine::Instance().SetMode(0);
  b.Type(QStringLiteral("LAYER 16;"));
  b.Type(QStringLiteral("QROUTESMOOTH"));
  ASSERT_TRUE(b.running());
  EXPECT_EQ(b.running()->GetPrompt(), QStringLiteral("Left-click on wire to smooth the routed signal on the same layer."));
  EXPECT_EQ(b.drawing()->GetSettings().GetCurrentLayer(), 16);
  // The glossing engine is left in smoothing mode for the routes that follow.
  b.Type(QStringLiteral("(11.5 11);"));
  EXPECT_EQ(GlossingEngine::Instance().GetMode(), 1);
}

TEST_F(SmoothSignalTest, CommandLineRunsWriteTheBoardTheEditorMakes)
{
  const QString line = QStringLiteral("QROUTESMOOTH (11.5 11)");
  const CommandLineRun::tResult run =
      CommandLineRun::Run(SmoothSignalTests::SmoothBoard(), QStringLiteral("smooth.brd"), line);
  EXPECT_FALSE(run.process.timedOut);
  EXPECT_EQ(run.process.exitCode, 0) << run.process.standardError.constData();
  tSmoothBoard b;
  const QString untouched = b.BoardXml();
  b.Type(line + QStringLiteral(";"));
  const QString expected = b.BoardXml();
  EXPECT_NE(expected, untouched) << "the smoothing changed the board";
  EXPECT_EQ(run.board.toStdString(), expected.trimmed().toStdString());
}
