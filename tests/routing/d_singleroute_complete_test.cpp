// ROUTE's completion by the quick-route engine, on the route fixture with the stand-in
// engine named: ENTER or "Complete" puts a via at the route's end when the airwire's
// target lies on another layer, hands the rest of the airwire to the engine and ends the
// route; a route that cannot be completed ends all the same, with a beep. The stand-in's
// own routes run straight from pin to pin, so the rows give it the result a real engine
// would find around the fixture's obstacles.
#include "command_line_run.h"
#include "quickroute_fixture.h"
#include "route_checks.h"
#include "route_command_fixture.h"

#include "model/o_drawin.h"
#include "routing/d_singleroute.h"
#include "routing/obstrutils.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <vector>

namespace SingleRouteCompletion {

using namespace RouteCommand;
using QuickRoute::tFakeEngine;

constexpr const char* R2Line =
    "<element name=\"R2\" library=\"fix\" package=\"R0805\" value=\"\" x=\"31\" y=\"15\"/>";

QByteArray FixtureWithR2(const char* element)
{
  QByteArray text = RouteText();
  EXPECT_TRUE(text.contains(R2Line));
  return text.replace(R2Line, element);
}
// R2 on the bottom side: its pad 1 stays at (30, 15), on layer 16.
QByteArray BottomTarget()
{
  return FixtureWithR2("<element name=\"R2\" library=\"fix\" package=\"R0805\" value=\"\" x=\"31\" y=\"15\" "
                       "rot=\"MR180\"/>");
}
// R2 a through-hole part whose pad 1 lies at (30, 15).
QByteArray ThroughHoleTarget()
{
  return FixtureWithR2("<element name=\"R2\" library=\"fix\" package=\"TH\" value=\"\" x=\"30\" y=\"15\"/>");
}

// The fixture as it is: R2.1 on the top layer.
QByteArray TopTarget()
{
  return RouteText();
}

// The result the engine gives for N1: from (x, 20) across to (30, 20) and down to R2.1,
// on the layer named.
QByteArray N1Result(const char* layer, double x)
{
  return QByteArray("(net \"N1\" (wire (path \"") + layer + "\" 64000 " +
         QByteArray::number(qint64(x * 320000)) + " 6400000 9600000 6400000 9600000 4800000)))\n";
}

QString ViaNames(tRouteCommandBoard& b, const char* signal)
{
  QStringList names;
  for (const oVia* via : b.Vias(signal))
    names << tRouteCommandBoard::Name(via);
  return names.join(QStringLiteral("; "));
}

// The signal's wires, "x1,y1-x2,y2 Ln" each.
QString Track(tRouteCommandBoard& b, const char* signal)
{
  return Segments(b, signal).join(QStringLiteral("; "));
}

// The design rule findings but for wire stubs, which a route ended short leaves.
QString RuleFindings(tRouteCommandBoard& b)
{
  return RouteChecks::RuleFindings(b).join(QStringLiteral("; "));
}

class tCompletionBoard : public tRouteCommandBoard {
public:
  explicit tCompletionBoard(const QByteArray& text) : tRouteCommandBoard(text) {}

  cCmdSingleRoute* command() { return dynamic_cast<cCmdSingleRoute*>(running()); }
  bool Routing()
  {
    cCmdSingleRoute* routing = command();
    return routing && routing->IsRouting();
  }
};

// How the completion is asked for.
enum class eAsk { Word, Enter };

// The clicks, typed as one command line with the word, or as canvas clicks and a move
// (unless to NaN) followed by the word or the key.
void ClickAndComplete(tCompletionBoard& b, const std::vector<tSpot>& clicks, tSpot move, eAsk ask, bool typed)
{
  if (typed) {
    QString line = QStringLiteral("ROUTE");
    for (const tSpot& spot : clicks)
      line += QStringLiteral(" (%1 %2)").arg(spot.x).arg(spot.y);
    b.Run(line + QStringLiteral(" Complete;"));
    return;
  }
  b.Run("ROUTE");
  for (const tSpot& spot : clicks)
    b.Click(spot);
  if (!std::isnan(move.x))
    b.Move(move.x, move.y);
  if (ask == eAsk::Enter)
    b.Key(Qt::Key_Return);
  else
    b.Run("Complete");
}

constexpr tSpot NoMove{NAN, NAN};

using SingleRouteCompletionTest = tRouteCommandTest;

// Each row routes from R1.1 up to (10, 20) and completes: one undo step for the click
// and one for the completion, which UNDO takes back to the byte; the route ends with no
// mark left, and the board breaks no rule. After a move the hockey stick toward the
// mouse is part of the completed route and of the completion's step.
TEST_F(SingleRouteCompletionTest, CompletionPlacesTheViaTheTargetNeedsAndHandsTheRestToTheEngine)
{
  struct tRow {
    const char* name;
    QByteArray (*text)();
    tSpot move;
    // The layer of the engine's result for N1, which starts where the route ends; an
    // empty result when empty.
    const char* engineLayer;
    const char* vias;
    const char* n1;
    int beeps;
  };
  const tRow rows[] = {
      {"a target on the bottom gets a via at the route's end", BottomTarget, NoMove, "Bottom", "V 10,20",
       "10,15-10,20 L1; 10,20-30,20 L16; 30,15-30,20 L16", 0},
      {"a through-hole target needs no via", ThroughHoleTarget, NoMove, "Top", "",
       "10,15-10,20 L1; 10,20-30,20 L1; 30,15-30,20 L1", 0},
      {"a target on the route's layer needs no via", TopTarget, NoMove, "Top", "",
       "10,15-10,20 L1; 10,20-30,20 L1; 30,15-30,20 L1", 0},
      {"the last move's hockey stick is completed with its via", BottomTarget, tSpot{14, 20}, "Bottom",
       "V 14,20", "10,15-10,20 L1; 10,20-14,20 L1; 14,20-30,20 L16; 30,15-30,20 L16", 0},
      {"a route the engine cannot finish ends with its via and a beep", BottomTarget, NoMove, "", "V 10,20",
       "10,15-10,20 L1", 1},
  };
  for (const tRow& row : rows) {
    for (const eAsk ask : {eAsk::Word, eAsk::Enter}) {
      for (const bool typed : {true, false}) {
        // A typed line has no key and no bare move.
        if (typed && (ask == eAsk::Enter || !std::isnan(row.move.x)))
          continue;
        SCOPED_TRACE(std::string(row.name) + (ask == eAsk::Enter ? " (ENTER)"
                                              : typed            ? " (typed)"
                                                                 : " (clicked)"));
        tFakeEngine engine;
        tCompletionBoard b(row.text());
        b.Run("SET WIRE_BEND 1; SET OBSTACLE_MODE WALKAROUND;");
        b.answers.Clear();
        const double end = std::isnan(row.move.x) ? 10 : row.move.x;
        engine.SetNextResult(*row.engineLayer ? N1Result(row.engineLayer, end) : QByteArray());
        const QString before = b.BoardXml();
        const int steps = b.Steps();
        ClickAndComplete(b, {R1Pad1, tSpot{10, 20}}, row.move, ask, typed);
        // The typed line's end ends the command too.
        EXPECT_EQ(b.command() != nullptr, !typed);
        EXPECT_FALSE(b.Routing());
        if (!typed)
          EXPECT_EQ(b.Prompt().toStdString(), "Left-click to select signal object to route");
        const QStringList jobs = engine.Log().filter(QRegularExpression(QStringLiteral("^route fromto ")));
        EXPECT_EQ(jobs.join(QLatin1Char('\n')).toStdString(), "route fromto \"R1\"-\"1\" \"R2\"-\"1\"");
        EXPECT_EQ(ViaNames(b, "N1").toStdString(), row.vias);
        EXPECT_EQ(Track(b, "N1").toStdString(), row.n1);
        EXPECT_EQ(b.AirWires("N1").empty(), row.beeps == 0);
        EXPECT_EQ(b.beeps.Count(), row.beeps);
        EXPECT_EQ(b.Messages().join(QStringLiteral(" | ")).toStdString(), "");
        EXPECT_EQ(b.MarksLeft().join(QStringLiteral("; ")).toStdString(), "");
        EXPECT_EQ(RuleFindings(b).toStdString(), "");
        EXPECT_EQ(b.Steps() - steps, 2);
        // The completion alone goes first, leaving the clicked wire.
        b.Undo(1);
        EXPECT_EQ(Track(b, "N1").toStdString(), "10,15-10,20 L1");
        EXPECT_EQ(ViaNames(b, "N1").toStdString(), "");
        b.Undo(b.Steps() - steps);
        EXPECT_EQ(b.BoardXml(), before);
      }
    }
  }
}

// Without a target at the airwire's far end, or without an airwire, nothing goes to the
// engine: the route ends as it stands with a beep, and ENTER or the word outside a
// route does nothing.
TEST_F(SingleRouteCompletionTest, ARouteWithoutAnAirwireTargetEndsWithABeep)
{
  for (const eAsk ask : {eAsk::Word, eAsk::Enter}) {
    SCOPED_TRACE(ask == eAsk::Enter ? "ENTER" : "word");
    tFakeEngine engine;
    tCompletionBoard b(RouteText());
    b.Run("SET WIRE_BEND 1; SET OBSTACLE_MODE WALKAROUND;");
    b.answers.Clear();
    const QString before = b.BoardXml();
    const int steps = b.Steps();
    if (ask == eAsk::Enter)
      b.Key(Qt::Key_Return);
    else
      b.Run("Complete");
    EXPECT_EQ(b.beeps.Count(), 0);
    EXPECT_EQ(b.BoardXml(), before);
    // N4 is a lone wire: no airwire leads from it.
    ClickAndComplete(b, {tSpot{10, 5}, tSpot{10, 8}}, NoMove, ask, false);
    EXPECT_FALSE(b.Routing());
    EXPECT_EQ(b.beeps.Count(), 1);
    EXPECT_TRUE(engine.Log().isEmpty()) << engine.Log().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Track(b, "N4").toStdString(), "10,5-10,8 L1; 10,5-30,5 L1");
    EXPECT_EQ(ViaNames(b, "N4").toStdString(), "");
    EXPECT_EQ(b.MarksLeft().join(QStringLiteral("; ")).toStdString(), "");
    b.Undo(b.Steps() - steps);
    EXPECT_EQ(b.BoardXml(), before);
  }
}

// The word completes in every obstacle mode, ENTER only where obstacles count: while
// they are ignored it leaves the route running and asks the engine nothing.
TEST_F(SingleRouteCompletionTest, TheWordCompletesInEveryModeAndEnterOnlyWhereObstaclesCount)
{
  for (const char* mode : {"IGNORE", "WALKAROUND", "PUSH"}) {
    for (const eAsk ask : {eAsk::Word, eAsk::Enter}) {
      const bool completes = ask == eAsk::Word || QByteArray(mode) != "IGNORE";
      SCOPED_TRACE(std::string(mode) + (ask == eAsk::Enter ? " ENTER" : " word"));
      tFakeEngine engine;
      tCompletionBoard b(BottomTarget());
      b.Run(QStringLiteral("SET WIRE_BEND 1; SET OBSTACLE_MODE %1;").arg(QLatin1String(mode)));
      engine.SetNextResult(N1Result("Bottom", 10));
      ClickAndComplete(b, {R1Pad1, tSpot{10, 20}}, NoMove, ask, false);
      EXPECT_EQ(b.Routing(), !completes);
      EXPECT_EQ(engine.CountLines(QStringLiteral("route fromto ")), completes ? 1 : 0);
      EXPECT_EQ(ViaNames(b, "N1").toStdString(), completes ? "V 10,20" : "");
      EXPECT_EQ(b.AirWires("N1").empty(), completes);
      EXPECT_EQ(b.beeps.Count(), 0);
    }
  }
}

// R2 on the bottom side, and N6, a lone bottom wire at a slope of 1 in 2 that passes
// 0.1 mm above (10, 20).
QByteArray BottomTargetUnderASlopedWire()
{
  QByteArray text = BottomTarget();
  return text.replace("</signals>", "<signal name=\"N6\">\n<wire x1=\"8\" y1=\"19.1\" x2=\"12\" y2=\"21.1\" "
                                    "width=\"0.2\" layer=\"16\"/>\n</signal>\n</signals>");
}

// A via that does not fit at the route's end moves to where it fits, and wires of the
// route's width on the route's layer lead to it: one straight wire when the via moved
// along an axis or a diagonal, else two over the octilinear bend between. What they add
// breaks no rule.
TEST_F(SingleRouteCompletionTest, AViaThatMovesIsJoinedByWires)
{
  const struct {
    const char* name;
    QByteArray (*text)();
    const char* route;
    tSpot end;
    bool octilinearMove; // the via's move from the route's end
    size_t wires;
  } rows[] = {
      // The route ends 0.5 mm above the middle of N4's wire: room for its wire, not for a
      // via, which N4's straight edge pushes straight up.
      {"pushed off an edge along an axis", BottomTarget, "ROUTE (10 15) (10 7) (14 5.5)", tSpot{14, 5.5}, true, 1},
      // N6's edges run at the wire's slope, and the via leaves them square to it.
      {"pushed off a sloped edge", BottomTargetUnderASlopedWire, "ROUTE (10 15) (10 20)", tSpot{10, 20}, false, 2},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    tFakeEngine engine;
    tCompletionBoard b(row.text());
    b.Run("GRID MM 0.05; SET WIRE_BEND 1; SET OBSTACLE_MODE WALKAROUND;");
    b.answers.Clear();
    // No result: what is checked is what the completion placed before the engine ran.
    engine.SetNextResult(QByteArray());
    b.Run(row.route);
    ASSERT_TRUE(b.Routing());
    std::vector<oWire*> routed = b.Wires("N1");
    b.Run("Complete");
    EXPECT_FALSE(b.Routing());
    EXPECT_EQ(b.beeps.Count(), 1);
    const std::vector<oVia*> vias = b.Vias("N1");
    ASSERT_EQ(vias.size(), 1u);
    const tPoint moved = vias[0]->Location();
    const tPoint end = RouteBoard::At(row.end.x, row.end.y);
    EXPECT_NE(moved, end);
    const SegmentDirection move = ObstrUtils::GetSegmentDirection(end, moved);
    EXPECT_EQ(move >= sdVertical && move <= sdDiagonalDown, row.octilinearMove) << int(move);
    std::vector<const oWire*> added;
    for (const oWire* wire : b.Wires("N1"))
      if (std::find(routed.begin(), routed.end(), wire) == routed.end())
        added.push_back(wire);
    EXPECT_EQ(added.size(), row.wires) << Track(b, "N1").toStdString();
    // The added wires chain from the end to the via, each along an axis or a diagonal.
    tPoint reached = end;
    std::vector<const oWire*> left = added;
    for (bool grew = true; grew;) {
      grew = false;
      for (auto it = left.begin(); it != left.end(); ++it)
        if ((*it)->OneEnd() == reached || (*it)->OtherEnd() == reached) {
          reached = (*it)->OneEnd() == reached ? (*it)->OtherEnd() : (*it)->OneEnd();
          left.erase(it);
          grew = true;
          break;
        }
    }
    EXPECT_TRUE(left.empty()) << Track(b, "N1").toStdString();
    EXPECT_EQ(reached, moved) << Track(b, "N1").toStdString();
    for (const oWire* wire : added) {
      SCOPED_TRACE(tRouteCommandBoard::Name(wire).toStdString());
      EXPECT_EQ(wire->layer, 1);
      EXPECT_EQ(wire->width, routed.front()->width);
      const SegmentDirection direction = ObstrUtils::GetSegmentDirection(wire->OneEnd(), wire->OtherEnd());
      EXPECT_TRUE(direction >= sdVertical && direction <= sdDiagonalDown);
    }
    EXPECT_EQ(RuleFindings(b).toStdString(), "");
  }
}

// kelvo -C completes the route as the editor here does, with the stand-in engine named
// for both, and writes the same board.
TEST(SingleRouteCompletionProcess, TheCommandLineCompletionWritesTheBoardTheEditorMakes)
{
  const char* const lines =
      "GRID MM; SET WIRE_BEND 1; SET OBSTACLE_MODE WALKAROUND; ROUTE (10 15) (10 20) Complete";
  tFakeEngine engine;
  engine.SetNextResult(N1Result("Bottom", 10));
  const CommandLineRun::tResult run =
      CommandLineRun::Run(BottomTarget(), QStringLiteral("route.brd"), QLatin1String(lines));
  EXPECT_FALSE(run.process.timedOut);
  EXPECT_EQ(run.process.exitCode, 0) << run.process.standardError.constData();
  EXPECT_EQ(engine.CountLines(QStringLiteral("route fromto ")), 1);

  oAnyPolyMap::Instance().Clear();
  engine.SetNextResult(N1Result("Bottom", 10));
  tCompletionBoard b(BottomTarget());
  b.Run(QString::fromLatin1(lines) + QLatin1Char(';'));
  EXPECT_EQ(Track(b, "N1").toStdString(), "10,15-10,20 L1; 10,20-30,20 L16; 30,15-30,20 L16");
  const QString expected = b.BoardXml();
  oAnyPolyMap::Instance().Clear();
  EXPECT_EQ(run.board.toStdString(), expected.trimmed().toStdString());
}

} // namespace SingleRouteCompletion
