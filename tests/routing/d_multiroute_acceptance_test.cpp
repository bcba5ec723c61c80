// ROUTEMULTI as a user drives it, on the bus fixture in a headless editor window:
// command lines typed as a script gives them and, for the same rows, the points as
// mouse clicks on the canvas and the keys as key events. Every committed click is one
// undo step, taking them back gives the board byte for byte, and the design rule check
// finds nothing where the routes were laid.
#include "bus_fixture.h"
#include "quickroute_fixture.h"
#include "route_checks.h"

#include "checks/designrules.h"
#include "model/o_multip.h"
#include "model/o_signal.h"
#include "model/o_via.h"
#include "model/o_wire.h"
#include "routing/d_multiroute.h"
#include "screenshot.h"

#include "routing/anypolymap.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace MultiRouteAcceptance {

using namespace Bus;
using namespace RouteCommand;
using namespace RoutePlay;

const char* const SelectionPrompt =
    "Click to draw a line that adds pads, vias, or wires to the selection.   Right-Click to begin routing";
const char* const TooFew = "At least 2 objects need to be selected to route";
const char* const NotUnique = "The selection must have all unique signals.   Duplicate signals found in selection.";

// Where each signal's copper on the layer crosses the horizontal line at y, in
// millimetres, one value per signal (NaN when none of its wires crosses it): parallel
// tracks cross it at the pitch.
std::vector<double> CrossingsAt(tBusBoard& b, const QStringList& signalNames, double y, int layer = 1)
{
  std::vector<double> found;
  const int32_t at = Mm(y);
  for (const QString& name : signalNames) {
    double x = NAN;
    for (const oWire* wire : b.Wires(name.toUtf8().constData())) {
      if (wire->layer != layer || wire->IsArc() || std::min(wire->y1, wire->y2) > at || std::max(wire->y1, wire->y2) < at ||
          wire->y1 == wire->y2)
        continue;
      x = (wire->x1 + double(wire->x2 - wire->x1) * (at - wire->y1) / double(wire->y2 - wire->y1)) / 320000.0;
      break;
    }
    found.push_back(x);
  }
  return found;
}

// Where the routes placed by the last move end, x in millimetres from left to right.
std::vector<double> RouteEnds(tBusBoard& b)
{
  std::vector<double> ends;
  if (cCmdMultiRoute* multi = b.Multi())
    for (const tRouteData& route : multi->GetRoutes())
      ends.push_back(multi->GetCurrentEndPoint(route).x / 320000.0);
  std::sort(ends.begin(), ends.end());
  return ends;
}

// The distances between neighbouring crossings, rounded to 0.01 mm, as "1; 1; 1".
QString Pitches(const std::vector<double>& crossings)
{
  QStringList pitches;
  for (size_t i = 1; i < crossings.size(); ++i)
    pitches << QString::number(std::round((crossings[i] - crossings[i - 1]) * 100) / 100);
  return pitches.join(QStringLiteral("; "));
}

// The design rule findings but for wire stubs, which routes ended short leave.
QString RuleFindings(tBusBoard& b)
{
  return RouteChecks::RuleFindings(b).join(QStringLiteral("; "));
}

struct tRow {
  const char* name;
  QByteArray (*text)();
  // Typed before the row, not part of it.
  const char* setup;
  const char* input;
  // The undo steps the row leaves.
  int steps;
  int beeps;
  // The start of the one message the row shows; none when empty.
  const char* message;
  // What else the row must leave, looked at right after its input.
  std::function<void(tBusBoard&, QuickRoute::tFakeEngine&)> check;
  // Clicked, the bundle shows at the mouse as soon as routing begins, and a word typed
  // next takes that step along; typed, no move has placed one yet.
  bool cursorMatters = false;
};

QByteArray Bus()
{
  return BusText();
}
QByteArray ThirdD0Contact()
{
  return WithThirdD0Contact();
}

// The lines across the pads, as typed points: D0 alone "(8 6) (9 6)", D0 and D1
// "(8 6) (10 6)", D0 to D3 "(8 6) (12 6)", A0 to A16 "(21.5 6) (38.5 6)"; J1.1 and
// TP1 "(3 36) (7.5 36)", J1.1 alone "(6 36) (7.5 36)".
const char* const Walkaround = "SET WIRE_BEND 1; SET OBSTACLE_MODE WALKAROUND;";

const tRow Rows[] = {
    {"one pad is not enough to route", Bus, Walkaround, "ROUTEMULTI (8 6) (9 6) (10 20 >)", 0, 0, TooFew,
     [](tBusBoard& b, QuickRoute::tFakeEngine&) {
       EXPECT_FALSE(b.Routing());
       ASSERT_NE(b.Multi(), nullptr);
       ASSERT_NE(b.Multi()->GetSelectedObjects(), nullptr);
       EXPECT_EQ(b.Multi()->GetSelectedObjects()->Count(), 1) << "the selection does not stay";
     }},
    {"both ends of one airwire and a third contact of its signal are one signal twice", ThirdD0Contact, Walkaround,
     "ROUTEMULTI (8 6) (9 6) (3 36) (7.5 36) (10 20 >)", -1, 0, NotUnique,
     [](tBusBoard& b, QuickRoute::tFakeEngine&) {
       EXPECT_FALSE(b.Routing());
       EXPECT_EQ(b.Prompt().toStdString(), SelectionPrompt);
       EXPECT_EQ(b.Multi()->GetSelectedObjects()->Count(), 0);
     }},
    {"both ends of one airwire and a pad of another signal route the two signals", Bus, Walkaround,
     "ROUTEMULTI (8 6) (10 6) (6 36) (7.5 36) (10 20 >)", -1, 0, "",
     [](tBusBoard& b, QuickRoute::tFakeEngine&) {
       EXPECT_TRUE(b.Routing());
       EXPECT_EQ(b.RouteSignals().join(QStringLiteral(" ")).toStdString(), "D0 D1");
     }},
    {"two clicks lay four parallel tracks at the pads' pitch", Bus, Walkaround,
     "ROUTEMULTI (8 6) (12 6) (10 6 >) (10 15) (10 25)", 2, 0, "",
     [](tBusBoard& b, QuickRoute::tFakeEngine&) {
       EXPECT_TRUE(b.Routing());
       // The routes start 1 mm apart and are 0.2 mm wide: the spacing is the gap of 0.8 mm.
       EXPECT_EQ(b.Spacing(), Mm(0.8));
       for (double y : {10.0, 20.0})
         EXPECT_EQ(Pitches(CrossingsAt(b, BusSignals(), y)).toStdString(), "1; 1; 1") << "at y " << y;
     }},
    {"after minspacing the tracks run at the class clearance", Bus, Walkaround,
     "ROUTEMULTI (8 6) (12 6) (10 6 >) minspacing (10 15) (10 25)", 2, 0, "",
     [](tBusBoard& b, QuickRoute::tFakeEngine&) {
       EXPECT_EQ(b.Spacing(), Mm(0.2));
       // 0.2 mm wide at 0.2 mm apart, the bundle centred on the middle of the pads' row.
       const std::vector<double> crossings = CrossingsAt(b, BusSignals(), 20);
       EXPECT_EQ(Pitches(crossings).toStdString(), "0.4; 0.4; 0.4");
       EXPECT_NEAR((crossings.front() + crossings.back()) / 2, 10, 0.01);
     }},
    {"complete hands the four airwires to the engine in one job", Bus, Walkaround,
     "ROUTEMULTI (8 6) (12 6) (10 6 >) (10 15) complete", 2, 0, "",
     [](tBusBoard& b, QuickRoute::tFakeEngine& engine) {
       EXPECT_FALSE(b.Routing());
       QStringList selected;
       for (const QString& line : engine.Log())
         if (line.startsWith(QLatin1String("select fromto ")))
           selected << line;
       ASSERT_EQ(selected.size(), 1) << selected.join(QLatin1Char('\n')).toStdString();
       EXPECT_EQ(selected.front().count(QLatin1Char('(')), BusRoutes) << selected.front().toStdString();
       for (const QString& signal : BusSignals())
         EXPECT_TRUE(b.AirWires(signal.toUtf8().constData()).empty()) << signal.toStdString() << " left unrouted";
     }},
    {"seventeen routes are more than the engine takes in one job", Bus, Walkaround,
     "ROUTEMULTI (21.5 6) (38.5 6) (30 20 >) complete", -1, 1,
     "Quick Route supports a maximum of 16 airwires to route simultaneously",
     [](tBusBoard& b, QuickRoute::tFakeEngine& engine) {
       EXPECT_FALSE(b.Routing());
       EXPECT_EQ(engine.CountLines(QStringLiteral("select fromto ")), 0);
       EXPECT_EQ(b.AirWires("A0").size(), 1u);
     },
     true},
    // The tracks run 0.4 mm apart, closer than two vias may stand (their diameter of
    // 0.756 mm and 0.2 mm between them).
    {"SPACE and a click put the vias side by side, a via pitch apart", Bus, Walkaround,
     "ROUTEMULTI (8 6) (12 6) (10 6 >) minspacing (10 15) <SPACE> (10 20)", 2, 0, "",
     [](tBusBoard& b, QuickRoute::tFakeEngine&) {
       const QStringList vias = b.ViaNames(BusSignals());
       ASSERT_EQ(vias.size(), BusRoutes) << vias.join(QStringLiteral("; ")).toStdString();
       std::vector<double> across;
       for (const QString& signal : BusSignals())
         for (const oVia* via : b.Vias(signal.toUtf8().constData())) {
           EXPECT_EQ(via->Location().y, b.Vias("D0").front()->Location().y) << "not in one row";
           across.push_back(via->Location().x / 320000.0);
         }
       // Evenly, and far enough apart for the rule check (below) to pass them.
       const QStringList pitches = Pitches(across).split(QStringLiteral("; "));
       EXPECT_EQ(pitches.count(pitches.front()), BusRoutes - 1) << pitches.join(QStringLiteral("; ")).toStdString();
       EXPECT_GE(pitches.front().toDouble(), 0.956);
     }},
    {"SPACE and a click with the stagger pattern stagger the vias", Bus,
     "SET WIRE_BEND 1; SET OBSTACLE_MODE WALKAROUND; SET VIA_PATTERN STAGGER;",
     "ROUTEMULTI (8 6) (12 6) (10 6 >) (10 15) <SPACE> (10 20)", 2, 0, "",
     [](tBusBoard& b, QuickRoute::tFakeEngine&) {
       std::vector<const oVia*> vias;
       for (const QString& signal : BusSignals()) {
         const std::vector<oVia*> own = b.Vias(signal.toUtf8().constData());
         ASSERT_EQ(own.size(), 1u) << signal.toStdString();
         vias.push_back(own.front());
       }
       // Neighbours alternate between two rows across the bundle's way (up).
       for (size_t i = 1; i < vias.size(); ++i) {
         EXPECT_GT(vias[i]->Location().x, vias[i - 1]->Location().x) << i;
         EXPECT_NE(vias[i]->Location().y, vias[i - 1]->Location().y) << "not staggered at " << i;
         if (i >= 2)
           EXPECT_EQ(vias[i]->Location().y, vias[i - 2]->Location().y) << "not two rows at " << i;
       }
     }},
};

using MultiRouteFixture = tRouteCommandTest;

// The rows below rely on the board being as its header says: one airwire for every
// signal, no finding of the rule check before routing, and the one pair USB_P/USB_N.
TEST_F(MultiRouteFixture, TheBusBoardIsCleanAndHasTheOnePair)
{
  tBusBoard b;
  ASSERT_NE(b.board(), nullptr) << "the fixture did not load";
  const cDesignRules* rules = b.drawing()->GetDesignRules();
  ASSERT_NE(rules, nullptr);
  EXPECT_EQ(rules->mdWireWire, Mm(0.2));
  EXPECT_EQ(rules->GetNetClassClearance(rules->mdWireWire, 1, 1), Mm(0.3));
  EXPECT_EQ(rules->GetMinWidth(0), Mm(0.2));
  EXPECT_EQ(rules->GetMinWidth(1), Mm(0.3));
  EXPECT_EQ(b.Drc().join(QStringLiteral("; ")).toStdString(), "");
  const struct {
    const char* signal;
    const char* airWire;
    const char* partner;
  } rows[] = {
      {"D0", "7,36-8.5,6", ""},
      {"D3", "11.5,6-13,36", ""},
      {"A0", "22,6-22,36", ""},
      {"A16", "38,6-38,36", ""},
      {"USB_P", "48.73,36-49.6,6", "USB_N"},
      {"USB_N", "50.4,6-51.27,36", "USB_P"},
      {"CLK_P", "59,10-59,30", ""},
      {"CLK_N", "61,10-61,30", ""},
      {"clk_p", "65,10-65,30", ""},
      {"clk_n", "67,10-67,30", ""},
      {"D_P", "61,40-65,40", ""},
  };
  b.RenameLowerCasePair();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.signal);
    oSignal* signal = b.Signal(row.signal);
    ASSERT_NE(signal, nullptr);
    EXPECT_EQ(signal->GetName().toStdString(), row.signal);
    QStringList airWires = Segments(b, row.signal, true);
    airWires.replaceInStrings(QStringLiteral(" L19"), QString());
    EXPECT_EQ(airWires.join(QStringLiteral("; ")).toStdString(), row.airWire);
    oSignal* partner = signal->GetDiffPairPartner();
    EXPECT_EQ(partner ? partner->GetName().toStdString() : std::string(), row.partner);
  }
}

using MultiRouteAcceptanceTest = tRouteCommandTest;

TEST_F(MultiRouteAcceptanceTest, EveryRowOfTheTableTypedAndClicked)
{
  for (const tRow& row : Rows) {
    QString written[2];
    for (eWay way : {eWay::Typed, eWay::Events}) {
      if ((way == eWay::Typed && !IsTypable(row.input)) || (way == eWay::Events && !HasEvents(row.input)))
        continue;
      SCOPED_TRACE(std::string(row.name) + (way == eWay::Typed ? " (typed)" : " (clicked)"));
      oAnyPolyMap::Instance().Clear();
      QuickRoute::tFakeEngine engine;
      tBusBoard b(row.text());
      b.Run(row.setup);
      b.answers.Clear();
      tRowRun run(b);
      Play(b, row.input, way);
      EXPECT_EQ(b.beeps.Count(), row.beeps);
      ExpectMessage(b.Messages(), row.message);
      row.check(b, engine);
      written[int(way)] = run.End(row.steps, [&b] { return RuleFindings(b); });
    }
    if (IsTypable(row.input) && HasEvents(row.input) && !row.cursorMatters)
      EXPECT_EQ(FirstDifference(written[0], written[1]), "") << row.name << ": typed and clicked differ";
  }
}

// The spacing words on D0 to D3 with a grid of 10 mm, the step of "incspacing" and
// "decspacing": the spacing stays between the largest class clearance of the routes
// (0.2 mm) and the board's larger side over the routes (70 / 4 = 17.5 mm), and reaches
// both; after each word the bundle follows the new spacing at once.
TEST_F(MultiRouteAcceptanceTest, TheSpacingWordsKeepBetweenTheLimits)
{
  const struct {
    const char* word;
    double spacing;
  } rows[] = {
      {"minspacing", 0.2}, {"incspacing", 10.2}, {"incspacing", 17.5}, {"incspacing", 17.5}, {"decspacing", 7.5},
      {"decspacing", 0.2}, {"decspacing", 0.2},  {"decspacing", 0.2},  {"decspacing", 0.2},
  };
  for (eWay way : {eWay::Typed, eWay::Events}) {
    SCOPED_TRACE(way == eWay::Typed ? "typed" : "clicked");
    oAnyPolyMap::Instance().Clear();
    tBusBoard b;
    b.Run("GRID MM 10; SET WIRE_BEND 1; SET OBSTACLE_MODE IGNORE;");
    Play(b, "ROUTEMULTI (8 6) (12 6) (10 6 >)", way);
    b.Move(10, 20);
    ASSERT_TRUE(b.Routing());
    EXPECT_EQ(b.Multi()->GetMinSpacing(), Mm(0.2));
    EXPECT_EQ(b.Multi()->GetMaxSpacing(), Mm(17.5));
    for (const auto& row : rows) {
      SCOPED_TRACE(row.word);
      b.Run(row.word);
      EXPECT_EQ(b.Spacing(), Mm(row.spacing));
      EXPECT_TRUE(b.Messages().isEmpty()) << b.Messages().join(QStringLiteral(" | ")).toStdString();
      // The followers are placed at once, each one pitch (the spacing and the width)
      // beside its neighbour.
      const double pitch = row.spacing + b.Multi()->GetRoutes().front().width / 320000.0;
      EXPECT_EQ(Pitches(RouteEnds(b)).toStdString(), Pitches({0, pitch, 2 * pitch, 3 * pitch}).toStdString());
    }
  }
}

// Pictures for a look: ROUTEDIFF waiting for a pick with the pair signals highlighted,
// and ROUTEMULTI in a step after SPACE, with the vias pending at the bundle's ends; the
// canvas's own picture with its overlays.
QImage CanvasPicture(tBusBoard& b)
{
  // A picture of its own: without overlays the canvas hands out its back buffer itself.
  return b.canvas().RenderPicture().copy();
}

QImage Shot(tBusBoard& b, const char* name)
{
  QLabel label;
  const QImage picture = CanvasPicture(b);
  label.setPixmap(QPixmap::fromImage(picture));
  label.setFixedSize(picture.size());
  return SaveScreenshot(&label, QString::fromLatin1(name));
}

TEST_F(MultiRouteAcceptanceTest, ScreenshotOfThePairSignalsHighlighted)
{
  tBusBoard b;
  b.RenameLowerCasePair();
  // The pair beside CLK_P/CLK_N, clk_p/clk_n and D_P.
  b.ShowArea(38, 3, 76, 41);
  const QImage before = CanvasPicture(b);
  b.Run("ROUTEDIFF");
  ASSERT_NE(b.Multi(), nullptr);
  // The canvas shows the pair signals, each once for itself and once as the other's
  // partner, and nothing else.
  const auto* shown = dynamic_cast<const oContainer*>(b.canvas().GetPseudoObject());
  ASSERT_NE(shown, nullptr);
  QStringList names;
  for (const oAny* item : shown->GetItems())
    names << item->GetName();
  EXPECT_EQ(names.join(QStringLiteral(" ")).toStdString(), "USB_P USB_N USB_N USB_P");
  const QImage shot = Shot(b, "routediff_pair_signals");
  EXPECT_GT(CountInk(shot), 1000);
  // The pair's copper and airwires light up; the rest of the picture stays as it was.
  const QImage after = CanvasPicture(b);
  ASSERT_EQ(after.size(), before.size());
  int changed = 0;
  for (int y = 0; y < after.height(); ++y)
    for (int x = 0; x < after.width(); ++x)
      changed += after.pixel(x, y) != before.pixel(x, y);
  EXPECT_GT(changed, 1000);
}

TEST_F(MultiRouteAcceptanceTest, ScreenshotOfAStepWithViasPending)
{
  tBusBoard b;
  b.Run("SET WIRE_BEND 1; SET OBSTACLE_MODE WALKAROUND;");
  Play(b, "ROUTEMULTI (8 6) (12 6) (10 6 >) (10 15) <SPACE> ~(10 20)", eWay::Events);
  ASSERT_TRUE(b.Routing());
  // Each route's step ends in a via, pending until the next click.
  EXPECT_EQ(b.ViaNames(BusSignals()).size(), BusRoutes) << b.ViaNames(BusSignals()).join(QStringLiteral("; ")).toStdString();
  // The bundle's end, 20 mm square.
  b.ShowArea(0, 4, 20, 24);
  const QImage shown = Shot(b, "routemulti_vias_pending");
  EXPECT_GT(CountInk(shown), 1000);
}

} // namespace MultiRouteAcceptance
