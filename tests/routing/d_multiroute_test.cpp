// ROUTEMULTI's own behaviour on the bus fixture: which picked objects become routes,
// the spacing words and their bounds, the right button, the hold marks of the other
// signals, the clearance test of a route end, the completion when the mouse touches a
// target (batched by the engine's limit), by word and by ENTER, and what ending the
// routes leaves.
#include "bus_fixture.h"
#include "quickroute_fixture.h"

#include "checks/designrules.h"
#include "model/o_any.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_multip.h"
#include "model/o_signal.h"
#include "model/o_wire.h"
#include "routing/d_multiroute.h"
#include "settings.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <algorithm>
#include <vector>

namespace MultiRouteOwn {

using namespace Bus;
using namespace RouteCommand;

const char* const TooFewObjects = "At least 2 objects need to be selected to route";
const char* const DuplicateSignals =
    "The selection must have all unique signals.   Duplicate signals found in selection.";

class MultiRouteCommand : public tRouteCommandTest
{
};

// The line across one D SMD, by index.
QString LineOverD(int i)
{
  return LineAcross(DPad(i).x - 0.4, DPad(i).x + 0.4);
}

// What the picked objects become when the right button is released: the message, the
// routes' signals and where they start, and how many objects stay selected.
TEST_F(MultiRouteCommand, PickedObjectsBecomeRoutesWithDistinctSignals)
{
  struct tCase {
    const char* name;
    QString lines;
    const char* message;
    QStringList signalNames;
    // Where route 0 starts, when there are routes.
    tSpot firstStart;
    int selectedAfter;
  };
  const QString j1Pad1 = LineAcross(DTarget(0).x - 0.6, DTarget(0).x + 0.6, DTarget(0).y);
  const tCase cases[] = {
      {"one object", LineOverD(0), TooFewObjects, {}, {0, 0}, 1},
      {"lines add up", LineOverD(0) + QLatin1Char(' ') + LineOverD(2), "", {"D0", "D2"}, DPad(0), 0},
      {"one line across two", LineAcross(DPad(1).x - 0.4, DPad(2).x + 0.4), "", {"D1", "D2"}, DPad(1), 0},
      // The same object twice is one airwire twice: one route is left.
      {"one object twice", LineOverD(0) + QLatin1Char(' ') + LineOverD(0), DuplicateSignals, {}, {0, 0}, 0},
      // Both ends of D0's airwire are contacts: the later one goes, the SMD stays.
      {"both ends of an airwire", LineOverD(0) + QLatin1Char(' ') + j1Pad1 + QLatin1Char(' ') + LineOverD(1), "",
       {"D0", "D1"}, DPad(0), 0},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    tBusBoard b;
    b.Run(QStringLiteral("ROUTEMULTI ") + c.lines + QStringLiteral(" (30 20 >)"));
    cCmdMultiRoute* multi = b.Multi();
    ASSERT_NE(multi, nullptr);
    EXPECT_EQ(b.Messages(), *c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList{});
    QStringList signalNames = b.RouteSignals();
    signalNames.sort();
    EXPECT_EQ(signalNames, c.signalNames);
    EXPECT_EQ(b.Routing(), !c.signalNames.isEmpty());
    ASSERT_NE(multi->GetSelectedObjects(), nullptr);
    EXPECT_EQ(multi->GetSelectedObjects()->Count(), c.selectedAfter);
    EXPECT_EQ(multi->GetSelectionTool(), nullptr);
    if (!c.signalNames.isEmpty()) {
      const std::vector<tRouteData>& routes = multi->GetRoutes();
      const auto first = std::find_if(routes.begin(), routes.end(), [&](const tRouteData& route) {
        return route.signal && route.signal->GetName() == c.signalNames.front();
      });
      ASSERT_NE(first, routes.end());
      const tPoint start(Mm(c.firstStart.x), Mm(c.firstStart.y));
      EXPECT_EQ(first->routeStateHistory.front().mouseClick, start);
      EXPECT_NE(first->startObj->ToContact(), nullptr);
      // The airwire still leads to the signal's J1 pad, also where no live step moves
      // it: a dropped route that started there must not leave it turned toward itself.
      multi->RollBackLiveStep();
      ASSERT_NE(first->airWire, nullptr);
      const tSpot target = DTarget(c.signalNames.front().mid(1).toInt());
      EXPECT_EQ(first->airWire->OtherEnd(), tPoint(Mm(target.x), Mm(target.y)));
    } else {
      EXPECT_TRUE(b.MarksLeft().isEmpty()) << b.MarksLeft().join(QLatin1Char(',')).toStdString();
    }
  }
}

// The spacing words, in any case: the minimum is the largest class clearance, the
// maximum the board's larger side over the number of routes, the grid the step; before
// routing they change nothing, and a word the command does not know is passed over.
TEST_F(MultiRouteCommand, SpacingWordsKeepTheSpacingWithinItsBounds)
{
  struct tCase {
    const char* name;
    bool routing;
    // The spacing before the words, relative to the bounds.
    enum { Min, Max, Initial } from;
    int32_t offset;
    const char* words;
    enum { ToMin, ToMax, Unchanged, Stepped } result;
  };
  const int32_t grid = Mm(1);
  const tCase cases[] = {
      {"minspacing", true, tCase::Initial, Mm(2), "minspacing", tCase::ToMin},
      {"upper case", true, tCase::Initial, Mm(2), "MINSPACING", tCase::ToMin},
      {"decspacing stops at the minimum", true, tCase::Min, grid / 2, "decspacing", tCase::ToMin},
      {"incspacing stops at the maximum", true, tCase::Max, -grid / 2, "IncSpacing", tCase::ToMax},
      {"one grid step up", true, tCase::Min, 0, "incspacing", tCase::Stepped},
      {"an unknown word", true, tCase::Initial, 0, "widen", tCase::Unchanged},
      {"before routing", false, tCase::Initial, 0, "incspacing decspacing minspacing", tCase::Unchanged},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    tBusBoard b;
    b.Run(QStringLiteral("ROUTEMULTI"));
    if (c.routing)
      b.Run(BusLine() + QStringLiteral(" (30 20 >)"));
    cCmdMultiRoute* multi = b.Multi();
    ASSERT_NE(multi, nullptr);
    ASSERT_EQ(multi->IsRouting(), c.routing);
    const cDesignRules* rules = b.drawing()->GetDesignRules();
    ASSERT_NE(rules, nullptr);
    // Every class of the D signals has the board's clearance; the board is 70 mm wide.
    const int32_t minimum = c.routing ? rules->mdWireWire : -1;
    const int32_t maximum = c.routing ? Mm(70) / BusRoutes : 0;
    if (c.routing) {
      EXPECT_EQ(multi->GetMinSpacing(), minimum);
      EXPECT_EQ(multi->GetMaxSpacing(), maximum);
    }
    const int32_t base = c.from == tCase::Min ? minimum : c.from == tCase::Max ? maximum : multi->GetSpacing();
    multi->SetSpacing(base + c.offset);
    const int32_t before = multi->GetSpacing();
    b.Run(QString::fromUtf8(c.words));
    ASSERT_EQ(b.Multi(), multi) << "the command goes on";
    EXPECT_TRUE(b.Messages().isEmpty()) << b.Messages().join(QLatin1Char(',')).toStdString();
    const int32_t expected = c.result == tCase::ToMin   ? minimum
                             : c.result == tCase::ToMax ? maximum
                             : c.result == tCase::Stepped ? before + grid
                                                          : before;
    EXPECT_EQ(multi->GetSpacing(), expected);
  }
}

// The right button acts on its release: the press alone begins nothing, and while
// routing one click with Ctrl moves the bend style on by one group, not two.
TEST_F(MultiRouteCommand, TheRightButtonActsOnceOnItsRelease)
{
  tBusBoard b;
  b.Run(QStringLiteral("ROUTEMULTI ") + BusLine());
  b.Move(30, 20);
  b.Press(30, 20, Qt::RightButton);
  EXPECT_FALSE(b.Routing()) << "the press alone";
  b.Release(30, 20, Qt::RightButton);
  ASSERT_TRUE(b.Routing());
  EXPECT_EQ(b.RouteSignals().size(), BusRoutes);

  cDrawingSettings& settings = b.drawing()->GetSettings();
  EXPECT_EQ(settings.bendScheme, 2);
  const int before = settings.wireBend;
  b.RightClick(30, 20, Qt::ControlModifier);
  const int after = settings.wireBend;
  settings.wireBend = before;
  settings.NextBendStyle(kmControl);
  EXPECT_EQ(after, settings.wireBend);
  EXPECT_NE(after, before);
}

// Escape drops a line in progress and what the lines picked; the command waits for the
// next line.
TEST_F(MultiRouteCommand, EscapeDropsTheSelection)
{
  tBusBoard b;
  b.Run(QStringLiteral("ROUTEMULTI ") + LineOverD(0) + QStringLiteral(" (5 6)"));
  cCmdMultiRoute* multi = b.Multi();
  ASSERT_NE(multi, nullptr);
  EXPECT_EQ(multi->GetSelectedObjects()->Count(), 1);
  ASSERT_NE(multi->GetSelectionTool(), nullptr);
  EXPECT_TRUE(multi->IsChoosingObject());
  b.Key(Qt::Key_Escape);
  ASSERT_EQ(b.Multi(), multi);
  EXPECT_EQ(multi->GetSelectionTool(), nullptr);
  EXPECT_EQ(multi->GetSelectedObjects()->Count(), 0);
  EXPECT_EQ(b.canvas().GetTrackedObject(), nullptr);
  b.Run(LineOverD(1) + QStringLiteral(" (30 20 >)"));
  EXPECT_EQ(b.Messages(), QStringList{QString::fromUtf8(TooFewObjects)}) << "D0 was dropped";
}

// In walk-around mode the wires of every other signal are held while the bundle routes,
// so that the push moves none of them; in the other modes nothing is held, and the end
// of the command leaves no hold behind.
TEST_F(MultiRouteCommand, WalkAroundHoldsTheOtherSignalsWires)
{
  struct tCase {
    int obstacleMode;
    bool holds;
  };
  const tCase cases[] = {{0, false}, {1, true}, {2, false}};
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.obstacleMode);
    tBusBoard b;
    b.drawing()->GetSettings().obstacleMode = c.obstacleMode;
    b.Run(QStringLiteral("ROUTEMULTI ") + BusLine() + QStringLiteral(" (30 20 >)"));
    ASSERT_TRUE(b.Routing());
    const auto held = [&](const char* signal) {
      int count = 0;
      for (const oWire* wire : b.AirWires(signal))
        count += wire->HasFlags(ofHold);
      return count;
    };
    ASSERT_FALSE(b.AirWires("A0").empty());
    EXPECT_EQ(held("A0") != 0, c.holds);
    EXPECT_EQ(held("USB_P") != 0, c.holds);
    for (const QString& name : BusSignals())
      EXPECT_EQ(held(name.toUtf8().constData()), 0) << name.toStdString() << ": a routed signal";
    b.EndCommand();
    EXPECT_EQ(held("A0"), 0);
  }
}

// A route end is valid where a wire of the route's width at its last click keeps the
// clearance from other signals' copper; its own pads do not count.
TEST_F(MultiRouteCommand, RouteEndIsCheckedAtTheRouteWidth)
{
  tBusBoard b;
  b.Run(QStringLiteral("ROUTEMULTI ") + BusLine() + QStringLiteral(" (30 20 >)"));
  cCmdMultiRoute* multi = b.Multi();
  ASSERT_TRUE(b.Routing());
  std::vector<tRouteData>& routes = multi->GetRoutesForUpdate();
  const auto d0 = std::find_if(routes.begin(), routes.end(), [](const tRouteData& route) {
    return route.signal && route.signal->GetName() == QLatin1String("D0");
  });
  ASSERT_NE(d0, routes.end());
  const cDesignRules* rules = b.drawing()->GetDesignRules();
  ASSERT_NE(rules, nullptr);
  // D1's SMD is 0.5 mm wide at x 9.5: its edge lies at 9.25 mm. A wire end up to its
  // half width plus the clearance away keeps clear.
  const int32_t limit = Mm(9.25) - rules->mdWirePad - d0->width / 2;
  struct tCase {
    const char* name;
    tPoint end;
    bool valid;
  };
  const tCase cases[] = {
      {"on its own SMD", tPoint(Mm(DPad(0).x), Mm(6)), true},
      {"in the open", tPoint(Mm(8.5), Mm(20)), true},
      {"beside D1's SMD, clear", tPoint(limit - Mm(0.02), Mm(6)), true},
      {"too close to D1's SMD", tPoint(limit + Mm(0.02), Mm(6)), false},
  };
  const tPoint start = d0->routeStateHistory.back().mouseClick;
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    d0->routeStateHistory.back().mouseClick = c.end;
    EXPECT_EQ(multi->IsRouteEndValid(*d0), c.valid);
  }
  d0->routeStateHistory.back().mouseClick = start;
}

// Touching a route's target hands the airwires to the engine in runs of at most its
// limit; the result stays as the live step for a click to keep, and the next move
// takes it back.
TEST_F(MultiRouteCommand, TouchingATargetRoutesInBatchesOfTheEngineLimit)
{
  struct tCase {
    const char* name;
    QString line;
    int routes;
    std::vector<int> batches;
  };
  const tCase cases[] = {
      {"four", BusLine(), BusRoutes, {BusRoutes}},
      {"seventeen", WideLine(), WideRoutes, {16, 1}},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    QuickRoute::tFakeEngine engine;
    tBusBoard b;
    b.Run(QStringLiteral("ROUTEMULTI ") + c.line + QStringLiteral(" (30 20 >)"));
    cCmdMultiRoute* multi = b.Multi();
    ASSERT_TRUE(b.Routing());
    ASSERT_EQ(int(multi->GetRoutes().size()), c.routes);
    const oWire* airWire = multi->GetRoutes().back().airWire;
    ASSERT_NE(airWire, nullptr);
    const tPoint target = airWire->OtherEnd();
    b.Move(target.x / double(Mm(1)), target.y / double(Mm(1)));
    std::vector<int> batches;
    for (const QString& line : engine.Log())
      if (line.startsWith(QLatin1String("select fromto ")))
        batches.push_back(int(line.count(QLatin1Char('('))));
    EXPECT_EQ(batches, c.batches);
    EXPECT_TRUE(multi->IsLiveStepPending()) << "the engine's result is the live step";
    EXPECT_EQ(b.beeps.Count(), 0);
  }
}

// Ending the routes commits them as one clean track per signal in every obstacle mode:
// the straight pieces of a route join into one wire, the wire-to-wire rule that the
// glossing borrowed for the bundle is back, and no route or hold mark stays.
TEST_F(MultiRouteCommand, EndingTheRoutesLeavesOneTrackPerSignal)
{
  for (const int mode : {0, 1, 2}) {
    SCOPED_TRACE(mode);
    tBusBoard b;
    b.drawing()->GetSettings().obstacleMode = mode;
    const int32_t wireWire = b.drawing()->GetDesignRules()->mdWireWire;
    b.Run(QStringLiteral("ROUTEMULTI ") + BusLine() + QStringLiteral(" (30 20 >) (10 15) (10 25)"));
    ASSERT_TRUE(b.Routing());
    EXPECT_EQ(b.drawing()->GetDesignRules()->mdWireWire, wireWire) << "while routing";
    b.Run(QStringLiteral("(10 25)"));
    EXPECT_FALSE(b.Routing()) << "a click where nothing more is placed ends the routes";
    EXPECT_EQ(b.drawing()->GetDesignRules()->mdWireWire, wireWire);
    for (int i = 0; i < BusRoutes; ++i) {
      const QByteArray name = BusSignals()[i].toUtf8();
      const QString pad = tRouteCommandBoard::Mms(Mm(DPad(i).x));
      EXPECT_EQ(Segments(b, name.constData()), QStringList{pad + QStringLiteral(",6-") + pad + QStringLiteral(",25 L1")})
          << name.constData();
      int held = 0;
      for (const oWire* wire : b.Wires(name.constData()))
        held += wire->HasFlags(ofHold);
      EXPECT_EQ(held, 0);
    }
    EXPECT_TRUE(b.MarksLeft().isEmpty()) << b.MarksLeft().join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(b.ZeroLengthWires(), 0);
  }
}

// The word "complete" hands the routes to the engine in every obstacle mode; ENTER only
// where obstacles count, since only then is there an engine to hand them to.
TEST_F(MultiRouteCommand, CompleteByWordInEveryModeByEnterWhereObstaclesCount)
{
  struct tCase {
    int obstacleMode;
    bool byWord;
    bool completes;
  };
  const tCase cases[] = {
      {0, true, true}, {1, true, true}, {2, true, true}, {0, false, false}, {1, false, true}, {2, false, true},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.obstacleMode << (c.byWord ? " word" : " enter"));
    QuickRoute::tFakeEngine engine;
    tBusBoard b;
    b.drawing()->GetSettings().obstacleMode = c.obstacleMode;
    b.Run(QStringLiteral("ROUTEMULTI ") + BusLine() + QStringLiteral(" (30 20 >) (10 15)"));
    ASSERT_TRUE(b.Routing());
    if (c.byWord)
      b.Run(QStringLiteral("COMPLETE"));
    else
      b.Key(Qt::Key_Return);
    EXPECT_EQ(engine.CountLines(QStringLiteral("select fromto ")), c.completes ? 1 : 0);
    EXPECT_EQ(b.Routing(), !c.completes);
    if (c.completes)
      for (int i = 0; i < BusRoutes; ++i)
        EXPECT_TRUE(b.AirWires(BusSignals()[i].toUtf8().constData()).empty()) << i;
  }
}

// A picked copper wire starts a route at its open end; one that its signal's copper
// joins at both ends continues a track and is passed over.
TEST_F(MultiRouteCommand, PickedWiresStartAtTheirOpenEnd)
{
  const QByteArray airWire = "<wire x1=\"8.5\" y1=\"6\" x2=\"7\" y2=\"36\" width=\"0\" layer=\"19\"/>";
  struct tCase {
    const char* name;
    QByteArray d0Copper;
    QStringList signalNames;
    tSpot d0Start;
  };
  const tCase cases[] = {
      {"joined at both ends", "<wire x1=\"8.5\" y1=\"6\" x2=\"7\" y2=\"36\" width=\"0.2\" layer=\"1\"/>",
       {"D1", "D2"}, {0, 0}},
      {"open at its far end",
       "<wire x1=\"8.5\" y1=\"6\" x2=\"8.5\" y2=\"25\" width=\"0.2\" layer=\"1\"/>\n"
       "<wire x1=\"8.5\" y1=\"25\" x2=\"7\" y2=\"36\" width=\"0\" layer=\"19\"/>",
       {"D0", "D1", "D2"}, {8.5, 25}},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    QByteArray text = BusText();
    ASSERT_TRUE(text.contains(airWire));
    text.replace(airWire, c.d0Copper);
    tBusBoard b(text);
    // One line across D0's wire (at x 7.8 or 8.5), one across D1's and D2's SMDs.
    b.Run(QStringLiteral("ROUTEMULTI ") + LineAcross(7, 9, 20) + QLatin1Char(' ') +
          LineAcross(DPad(1).x - 0.4, DPad(2).x + 0.4) + QStringLiteral(" (30 20 >)"));
    EXPECT_TRUE(b.Messages().isEmpty()) << b.Messages().join(QLatin1Char(',')).toStdString();
    QStringList signalNames = b.RouteSignals();
    signalNames.sort();
    EXPECT_EQ(signalNames, c.signalNames);
    if (cCmdMultiRoute* multi = b.Multi())
      for (const tRouteData& route : multi->GetRoutes())
        if (route.signal && route.signal->GetName() == QLatin1String("D0")) {
          EXPECT_EQ(route.routeStateHistory.front().mouseClick, tPoint(Mm(c.d0Start.x), Mm(c.d0Start.y)));
          EXPECT_NE(route.startObj->ToWire(), nullptr);
        }
  }
}

} // namespace MultiRouteOwn
