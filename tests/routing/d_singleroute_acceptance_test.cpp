// ROUTE as a user drives it, on the route fixture in a headless editor window: command
// lines typed as a script would give them and, for the same rows, the points as mouse
// clicks on the canvas and the keys as key events. Every row leaves one undo step per
// committed click (and one each for a start that splits a wire and for SwapEnd), taking
// them back gives the board byte for byte, and no route mark, zero-length start wire or
// stale state stays behind once the route has ended.
#include "route_command_fixture.h"
#include "route_play.h"

#include "command_line_run.h"
#include "screenshot.h"

#include "checks/dfvias.h"
#include "editor/displaydevice.h"
#include "editor/matrixpainter.h"
#include "editor/palettes.h"
#include "model/o_multip.h"
#include "routing/d_interactiveroute.h"
#include "routing/d_singleroute.h"
#include "scoped_setting.h"
#include "status_texts.h"

#include <QColor>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>

namespace SingleRouteAcceptance {

using namespace RouteCommand;
using namespace RoutePlay;

// The wires of a signal with an end at the point.
int WiresAt(tRouteCommandBoard& b, const char* signal, tSpot spot)
{
  int count = 0;
  for (const oWire* wire : b.Wires(signal))
    count += wire->OneEnd() == RouteBoard::At(spot.x, spot.y) || wire->OtherEnd() == RouteBoard::At(spot.x, spot.y);
  return count;
}

// Whether the signal's wires join the two points (a walk over shared ends).
bool Joins(tRouteCommandBoard& b, const char* signal, tSpot from, tSpot to)
{
  std::vector<tPoint> reached{RouteBoard::At(from.x, from.y)};
  std::vector<oWire*> left = b.Wires(signal);
  for (bool grew = true; grew;) {
    grew = false;
    for (auto it = left.begin(); it != left.end();) {
      const oWire* wire = *it;
      const bool one = std::find(reached.begin(), reached.end(), wire->OneEnd()) != reached.end();
      const bool other = std::find(reached.begin(), reached.end(), wire->OtherEnd()) != reached.end();
      if (one || other) {
        reached.push_back(one ? wire->OtherEnd() : wire->OneEnd());
        it = left.erase(it);
        grew = true;
      } else {
        ++it;
      }
    }
  }
  return std::find(reached.begin(), reached.end(), RouteBoard::At(to.x, to.y)) != reached.end();
}

// The same for the airwires, without their layer.
QString AirWireText(tRouteCommandBoard& b, const char* signal)
{
  QStringList segments = Segments(b, signal, true);
  segments.replaceInStrings(QStringLiteral(" L19"), QString());
  return segments.join(QStringLiteral("; "));
}

// The design rule check's findings without the wire stubs: an end left open on purpose
// (a route ended short, a wire left with a free end) is not a rule broken.
QString RuleFindings(tRouteCommandBoard& b)
{
  QStringList found = b.Drc();
  found.erase(std::remove_if(found.begin(), found.end(),
                             [](const QString& finding) { return finding.startsWith(QLatin1String("Wire Stub:")); }),
              found.end());
  return found.join(QStringLiteral("; "));
}

int ColourDistance(const QColor& a, const QColor& b)
{
  return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

bool IsRoutePrompt(const QString& prompt)
{
  return prompt.startsWith(QLatin1String("Left-click to place wire (double-click ends wire)"));
}
const char* const IdlePrompt = "Left-click to select signal object to route";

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
  // The design rule check finds nothing once the row is done.
  bool clean;
  // What else the row must leave, looked at right after its input.
  std::function<void(tRouteCommandBoard&)> check;
  // A line typed after the input, before the check: a command that replaces ROUTE.
  const char* then = nullptr;
  // The input means something else when its words are typed on lines of their own.
  bool typedOnly = false;
};

QByteArray TwoLayers()
{
  return RouteText();
}
QByteArray RoutedN1()
{
  return RoutedN1Text();
}
QByteArray SixLayers()
{
  return SixLayerText();
}
QByteArray WithoutVias()
{
  return WithLayerSetup(RouteText(), "1*16");
}

const char* const Walkaround = "SET WIRE_BEND 1; SET OBSTACLE_MODE WALKAROUND;";

const tRow Rows[] = {
    {"ignoring obstacles the wire runs straight through N2's pad", TwoLayers,
     "SET WIRE_BEND 1; SET OBSTACLE_MODE IGNORE;", "ROUTE (10 15) (30 15);", 1, 1, "", false,
     [](tRouteCommandBoard& b) {
       EXPECT_EQ(Segments(b, "N1").join(QStringLiteral("; ")).toStdString(), "10,15-30,15 L1");
       EXPECT_EQ(AirWireText(b, "N1").toStdString(), "");
       // The pad of N2 and the wire of N3 lie in its way.
       EXPECT_EQ(b.Drc().join(QStringLiteral("; ")).toStdString(),
                 "Clearance: W 10,15>30,15 L1 / W 20,15.3>27,15.3 L1; Overlap: P1 / W 10,15>30,15 L1");
     }},
    {"walking around the wire goes round the pad and N3", TwoLayers, Walkaround, "ROUTE (10 15) (30 15);", 1, 1, "",
     true,
     [](tRouteCommandBoard& b) {
       EXPECT_TRUE(Joins(b, "N1", R1Pad1, R2Pad1)) << Segments(b, "N1").join(QStringLiteral("; ")).toStdString();
       EXPECT_GT(b.Wires("N1").size(), 1u);
       EXPECT_EQ(AirWireText(b, "N1").toStdString(), "");
       EXPECT_EQ(Segments(b, "N3").join(QStringLiteral("; ")).toStdString(), "20,15.3-27,15.3 L1");
     }},
    {"pushing moves N3 aside in the same step", TwoLayers, "SET WIRE_BEND 1; SET OBSTACLE_MODE PUSH;",
     "ROUTE (10 15) (30 15);", 1, 1, "", true,
     [](tRouteCommandBoard& b) {
       EXPECT_TRUE(Joins(b, "N1", R1Pad1, R2Pad1)) << Segments(b, "N1").join(QStringLiteral("; ")).toStdString();
       EXPECT_EQ(AirWireText(b, "N1").toStdString(), "");
       EXPECT_NE(Segments(b, "N3").join(QStringLiteral("; ")).toStdString(), "20,15.3-27,15.3 L1");
     }},
    {"a signal name in lower case routes that signal", TwoLayers, Walkaround, "ROUTE gnd", 0, 0, "", true,
     [](tRouteCommandBoard& b) {
       EXPECT_TRUE(IsRoutePrompt(b.Prompt())) << b.Prompt().toStdString();
       EXPECT_EQ(b.CurrentLayer(), 1);
       EXPECT_TRUE(b.Signal("GND")->HasFlags(PreroutedMark));
       EXPECT_FALSE(b.Signal("N1")->HasFlags(PreroutedMark));
     }},
    {"an unknown signal name is an error and the command goes on", TwoLayers, Walkaround, "ROUTE XX", 0, 0,
     "Signal 'XX' not found", true,
     [](tRouteCommandBoard& b) {
       ASSERT_NE(b.running(), nullptr);
       EXPECT_NE(dynamic_cast<cCmdSingleRoute*>(b.running()), nullptr);
       EXPECT_EQ(b.Prompt().toStdString(), IdlePrompt);
     }},
    {"a routed signal has no airwire to route", RoutedN1, Walkaround, "ROUTE N1", 0, 0,
     "Signal 'N1' has no airwires", true,
     [](tRouteCommandBoard& b) {
       EXPECT_NE(dynamic_cast<cCmdSingleRoute*>(b.running()), nullptr);
       EXPECT_EQ(b.Prompt().toStdString(), IdlePrompt);
     }},
    {"a start in the middle of a wire splits it", TwoLayers, Walkaround, "ROUTE (20 5) (20 9);", 2, 0, "", true,
     [](tRouteCommandBoard& b) {
       EXPECT_EQ(Segments(b, "N4").join(QStringLiteral("; ")).toStdString(),
                 "10,5-20,5 L1; 20,5-20,9 L1; 20,5-30,5 L1");
     }},
    {"SPACE sets a via at the next click and the route goes on on the bottom", TwoLayers, Walkaround,
     "ROUTE (10 15) (10 20) <SPACE> (14 20) (14 23);", 3, 0, "", true,
     [](tRouteCommandBoard& b) {
       const std::vector<oVia*> vias = b.Vias("N1");
       ASSERT_EQ(vias.size(), 1u);
       EXPECT_EQ(tRouteCommandBoard::Name(vias[0]).toStdString(), "V 14,20");
       EXPECT_EQ(FormatViaSpan(vias[0]->GetSpan()).toStdString(), "1-16");
       EXPECT_EQ(Segments(b, "N1").join(QStringLiteral("; ")).toStdString(),
                 "10,15-10,20 L1; 10,20-14,20 L1; 14,20-14,23 L16");
     }},
    {"a via the layer setup does not offer is an error and routing goes on", WithoutVias, Walkaround,
     "ROUTE (10 15) (10 20) <SPACE> (14 20) (14 23);", 3, 0, "Can't set via to layer '1' at (", false,
     [](tRouteCommandBoard& b) {
       EXPECT_TRUE(b.Vias("N1").empty());
       EXPECT_EQ(Segments(b, "N1").join(QStringLiteral("; ")).toStdString(),
                 "10,15-10,20 L1; 10,20-14,20 L1; 14,20-14,23 L1");
     }},
    {"BACKSPACE takes back the last segment", TwoLayers, Walkaround, "ROUTE (10 15) (10 20) (14 20) <BACKSPACE>;", 1,
     0, "", true,
     [](tRouteCommandBoard& b) {
       EXPECT_EQ(Segments(b, "N1").join(QStringLiteral("; ")).toStdString(), "10,15-10,20 L1");
       // Made again at the end of the route: R1.1 lies nearer to R2.1 than the wire's end.
       EXPECT_EQ(AirWireText(b, "N1").toStdString(), "10,15-30,15");
     }},
    {"a second click without a move ends the route", TwoLayers, Walkaround, "ROUTE (10 15) (10 20) (10 20)", 1, 0,
     "", true,
     [](tRouteCommandBoard& b) {
       EXPECT_EQ(b.Prompt().toStdString(), IdlePrompt);
       EXPECT_EQ(b.MarksLeft().join(QStringLiteral("; ")).toStdString(), "");
       EXPECT_EQ(Segments(b, "N1").join(QStringLiteral("; ")).toStdString(), "10,15-10,20 L1");
       EXPECT_EQ(AirWireText(b, "N1").toStdString(), "10,15-30,15");
     }},
    {"a number sets the width", TwoLayers, Walkaround, "ROUTE (10 15) 0.5mm (10 20) (10 20)", 1, 0, "", true,
     [](tRouteCommandBoard& b) {
       const std::vector<oWire*> wires = b.Wires("N1");
       ASSERT_EQ(wires.size(), 1u);
       EXPECT_EQ(wires[0]->width, 160000);
     }},
    {"SwapEnd goes on from the far end of the airwire", TwoLayers, Walkaround,
     "ROUTE (10 15) SwapEnd (30 20) (30 20)", 2, 0, "", true,
     [](tRouteCommandBoard& b) {
       EXPECT_EQ(Segments(b, "N1").join(QStringLiteral("; ")).toStdString(), "30,15-30,20 L1");
     }},
    {"a route ended short of its target keeps what was clicked", TwoLayers, Walkaround, "ROUTE (10 15) (14 19);", 1,
     0, "", true,
     [](tRouteCommandBoard& b) {
       EXPECT_TRUE(Joins(b, "N1", R1Pad1, tSpot{14, 19})) << Segments(b, "N1").join(QStringLiteral("; ")).toStdString();
       EXPECT_EQ(AirWireText(b, "N1").toStdString(), "14,19-30,15");
     }},
    {"a command that replaces ROUTE ends its route first", TwoLayers, Walkaround, "ROUTE (10 15) (14 19)", 1, 0, "",
     true,
     [](tRouteCommandBoard& b) {
       EXPECT_EQ(dynamic_cast<cCmdSingleRoute*>(b.running()), nullptr);
       EXPECT_EQ(b.MarksLeft().join(QStringLiteral("; ")).toStdString(), "");
       EXPECT_EQ(Segments(b, "N1").join(QStringLiteral("; ")).toStdString(), "10,15-14,19 L1");
       EXPECT_EQ(AirWireText(b, "N1").toStdString(), "14,19-30,15");
     },
     "MOVE"},
    {"a signal name while routing ends that route first", TwoLayers, Walkaround, "ROUTE (10 15) (14 19) gnd", 1, 0, "",
     true,
     [](tRouteCommandBoard& b) {
       EXPECT_TRUE(IsRoutePrompt(b.Prompt())) << b.Prompt().toStdString();
       EXPECT_EQ(Segments(b, "N1").join(QStringLiteral("; ")).toStdString(), "10,15-14,19 L1");
       EXPECT_EQ(AirWireText(b, "N1").toStdString(), "14,19-30,15");
       EXPECT_FALSE(b.Signal("N1")->HasFlags(PreroutedMark));
       EXPECT_TRUE(b.Signal("GND")->HasFlags(PreroutedMark));
     }},
    {"a width that does not parse drops the rest of the line", TwoLayers, Walkaround, "ROUTE (10 15) 0.5xx (10 20);",
     0, 0, "Invalid wire width: '0.5xx'", true, [](tRouteCommandBoard& b) { EXPECT_TRUE(b.Wires("N1").empty()); },
     nullptr, true},
    {"RETURN does nothing while obstacles are ignored", TwoLayers, "SET WIRE_BEND 1; SET OBSTACLE_MODE IGNORE;",
     "ROUTE (10 15) (10 20) <RETURN>", 1, 0, "", true,
     [](tRouteCommandBoard& b) {
       EXPECT_TRUE(IsRoutePrompt(b.Prompt())) << b.Prompt().toStdString();
       EXPECT_EQ(Segments(b, "N1").join(QStringLiteral("; ")).toStdString(), "10,15-10,20 L1");
     }},
    // Style 8 is one of the routing bend table: Ctrl and the right button step 1, 2, 8.
    // The obstacle model cannot lead their shapes around T1's pad: they stop short of it
    // (0.8 mm radius, 0.2 mm clearance, half the 0.16 mm width), with a beep.
    {"rounded bends stop short of other copper", TwoLayers, Walkaround,
     "ROUTE (10 15) <CTRLRIGHT> <CTRLRIGHT> (30 15);", 1, 1, "", false,
     [](tRouteCommandBoard& b) {
       EXPECT_EQ(b.drawing()->GetSettings().wireBend, 8);
       EXPECT_EQ(Segments(b, "N1").join(QStringLiteral("; ")).toStdString(), "10,15-14.92,15 L1");
       EXPECT_EQ(AirWireText(b, "N1").toStdString(), "14.92,15-30,15");
       EXPECT_EQ(RuleFindings(b).toStdString(), "");
     }},
    {"a start on a through-hole pad keeps the current layer", TwoLayers, "SET OBSTACLE_MODE WALKAROUND; LAYER 16;",
     "ROUTE (16 15)", 0, 0, "", true,
     [](tRouteCommandBoard& b) {
       EXPECT_TRUE(IsRoutePrompt(b.Prompt())) << b.Prompt().toStdString();
       EXPECT_EQ(b.CurrentLayer(), 16);
     }},
    {"a start on a via whose span misses the current layer takes the span's first", SixLayers,
     "SET OBSTACLE_MODE WALKAROUND; LAYER 1;", "ROUTE (40 22)", 0, 0, "", true,
     [](tRouteCommandBoard& b) {
       EXPECT_TRUE(IsRoutePrompt(b.Prompt())) << b.Prompt().toStdString();
       EXPECT_EQ(b.CurrentLayer(), 2);
     }},
    {"with loop removal the old track of the loop goes", RoutedN1,
     "SET WIRE_BEND 1; SET OBSTACLE_MODE IGNORE; SET LOOP_REMOVAL ON;", "ROUTE (10 15) (10 12) (28 12) (28 20)", 3, 1,
     "", true,
     [](tRouteCommandBoard& b) {
       EXPECT_EQ(b.Prompt().toStdString(), IdlePrompt);
       EXPECT_EQ(Segments(b, "N1").join(QStringLiteral("; ")).toStdString(),
                 "10,12-10,15 L1; 10,12-28,12 L1; 28,12-28,20 L1; 28,20-30,20 L1; 30,15-30,20 L1");
     }},
    {"without loop removal the old track stays", RoutedN1,
     "SET WIRE_BEND 1; SET OBSTACLE_MODE IGNORE; SET LOOP_REMOVAL OFF;", "ROUTE (10 15) (10 12) (28 12) (28 20)", 3, 1,
     "", true,
     [](tRouteCommandBoard& b) {
       EXPECT_EQ(b.Prompt().toStdString(), IdlePrompt);
       EXPECT_EQ(WiresAt(b, "N1", tSpot{10, 20}), 2);
       EXPECT_TRUE(Joins(b, "N1", tSpot{10, 20}, tSpot{28, 20}));
       EXPECT_EQ(WiresAt(b, "N1", tSpot{10, 12}), 2);
     }},
};

using SingleRouteAcceptance = tRouteCommandTest;

TEST_F(SingleRouteAcceptance, EveryRowOfTheTableTypedAndClicked)
{
  for (const tRow& row : Rows) {
    QString written[2];
    for (eWay way : {eWay::Typed, eWay::Events}) {
      if ((way == eWay::Typed && !IsTypable(row.input)) ||
          (way == eWay::Events && (!HasEvents(row.input) || row.typedOnly)))
        continue;
      SCOPED_TRACE(std::string(row.name) + (way == eWay::Typed ? " (typed)" : " (clicked)"));
      oAnyPolyMap::Instance().Clear();
      tRouteCommandBoard b(row.text());
      b.Run(row.setup);
      b.answers.Clear();
      tRowRun run(b);
      Play(b, row.input, way);
      if (row.then)
        b.Run(row.then);
      EXPECT_EQ(b.beeps.Count(), row.beeps);
      ExpectMessage(b.Messages(), row.message);
      row.check(b);
      written[int(way)] = run.End(row.steps, row.clean ? std::function<QString()>([&b] { return RuleFindings(b); })
                                                       : std::function<QString()>());
    }
    if (IsTypable(row.input) && HasEvents(row.input) && !row.typedOnly)
      EXPECT_EQ(FirstDifference(written[0], written[1]), "") << row.name << ": typed and clicked differ";
  }
}

// The right button while routing: plain, it flips the side of the hockey stick's bend
// (never for the styles 2 and 7, whose shapes have no side); with Ctrl it moves on to
// the next style of the routing bend table. The setting swaps the two.
TEST_F(SingleRouteAcceptance, TheRightButtonFlipsTheBendOrCyclesTheStyle)
{
  const struct {
    int style;
    bool legacy;
    bool flips;
  } rows[] = {
      {1, false, true},
      {0, false, true},
      {2, false, false},
      {7, false, false},
      {1, true, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << "style " << row.style << (row.legacy ? " legacy" : ""));
    cScopedSetting legacy("Cmd.LegacyRightClickWireBendStyle", row.legacy ? "1" : "0");
    const Qt::KeyboardModifiers flip = row.legacy ? Qt::ControlModifier : Qt::NoModifier;
    const Qt::KeyboardModifiers cycle = row.legacy ? Qt::NoModifier : Qt::ControlModifier;
    // The same route with and without a flip first, then a style change and a move.
    QString shapes[2];
    int styles[2] = {-1, -1};
    for (int flipFirst : {0, 1}) {
      oAnyPolyMap::Instance().Clear();
      tRouteCommandBoard b;
      b.Run(QStringLiteral("SET OBSTACLE_MODE IGNORE; SET WIRE_BEND %1;").arg(row.style));
      b.Run("ROUTE (10 15) (10 18)");
      b.Move(13, 22);
      const QStringList unflipped = Segments(b, "N1");
      if (flipFirst) {
        b.RightClick(13, 22, flip);
        EXPECT_EQ(b.drawing()->GetSettings().wireBend, row.style);
        if (row.flips) {
          EXPECT_NE(Segments(b, "N1"), unflipped) << "the bend did not flip";
          b.RightClick(13, 22, flip);
          EXPECT_EQ(Segments(b, "N1"), unflipped) << "a second flip does not come back";
          b.RightClick(13, 22, flip);
        } else {
          EXPECT_EQ(Segments(b, "N1"), unflipped);
        }
      }
      b.RightClick(13, 22, cycle);
      styles[flipFirst] = b.drawing()->GetSettings().wireBend;
      EXPECT_NE(styles[flipFirst], row.style) << "the style did not change";
      b.Move(14, 23);
      shapes[flipFirst] = Segments(b, "N1").join(QStringLiteral("; "));
    }
    EXPECT_EQ(styles[0], styles[1]);
    // A flip in a style without sides is not remembered for the next style.
    if (!row.flips)
      EXPECT_EQ(shapes[0].toStdString(), shapes[1].toStdString());
  }
}

// A move to where the pending via finds no room leaves the last good route and shows
// the fail indicator at its end, a half circle facing the mouse in the indicator colour.
TEST_F(SingleRouteAcceptance, ARefusedViaShowsTheFailIndicatorAtTheLastGoodEnd)
{
  tRouteCommandBoard b;
  b.Run("SET WIRE_BEND 1; SET OBSTACLE_MODE WALKAROUND;");
  b.Run("ROUTE (10 15) (10 10)");
  b.Key(Qt::Key_Space);
  b.Move(20, 10);
  const QStringList good = Segments(b, "N1");
  ASSERT_EQ(b.Vias("N1").size(), 1u) << "no pending via at the good end";
  const auto* route = dynamic_cast<const cCmdInteractiveRoute*>(b.running());
  ASSERT_NE(route, nullptr);

  b.Move(CutOutMiddle.x, CutOutMiddle.y);
  EXPECT_EQ(Segments(b, "N1"), good) << "the last good route did not come back";
  EXPECT_EQ(b.Vias("N1").size(), 1u);
  ASSERT_NE(route->GetFailIndicator(), nullptr);
  EXPECT_TRUE(route->GetIndicators().Contains(route->GetFailIndicator()));
  EXPECT_EQ(route->GetFailIndicator()->center, RouteBoard::At(20, 10));
  EXPECT_EQ(route->GetFailIndicator()->towardPoint, RouteBoard::At(CutOutMiddle.x, CutOutMiddle.y));

  // The indicators are the canvas's highlight.
  EXPECT_EQ(b.canvas().GetHighlightObject(), &route->GetIndicators());
  EXPECT_EQ(b.canvas().GetHighlightMode(), 1);

  // The board as the canvas draws it, without and with its highlight, pixel for pixel
  // where the window maps the board's points.
  cDisplayDevice* device = b.canvas().GetDisplayDevice();
  const auto picture = [&](bool highlight) {
    QImage image(b.canvas().GetSurfaceWidth(), b.canvas().GetSurfaceHeight(), QImage::Format_ARGB32);
    image.fill(DisplayPalettes[device->GetPaletteType()][0] | 0xFF000000u);
    cMatrixPainter painter(&image);
    device->SetPainter(&painter);
    device->DrawObjectByLayers(b.board(), true);
    if (highlight && b.canvas().GetHighlightObject())
      b.canvas().GetHighlightObject()->Draw(*device, &b.drawing()->GetSettings(), IdentityTransformation);
    device->SetPainter(nullptr);
    return image;
  };
  const QImage clear = picture(false);
  QLabel label;
  label.setPixmap(QPixmap::fromImage(picture(true)));
  label.setFixedSize(clear.size());
  const QImage shown = SaveScreenshot(&label, QStringLiteral("route_fail_indicator"));
  ASSERT_EQ(shown.size(), clear.size());
  QColor colour;
  device->GetBackgroundColor(colour);
  const QColor background(DisplayPalettes[device->GetPaletteType()][0] | 0xFF000000u);
  // The half circle (radius 0.635 mm, 12.7 pixels) lies on the mouse's side of the end:
  // to the right of (20, 10); to the left only the smoothing of its ends.
  const int cx = b.PX(20), cy = b.PY(10);
  int right = 0, left = 0;
  for (int y = cy - 16; y <= cy + 16; ++y)
    for (int x = cx - 16; x <= cx + 16; ++x) {
      // Drawn smoothly: the pixels the highlight changed, nearer the indicator colour
      // than the background.
      const QColor now(shown.pixel(x, y));
      const bool lit = shown.pixel(x, y) != clear.pixel(x, y) && ColourDistance(now, colour) < ColourDistance(now, background);
      if (x > cx + 5)
        right += lit;
      else if (x < cx - 5)
        left += lit;
    }
  EXPECT_GT(right, 20) << "no half circle in the indicator colour " << colour.name().toStdString();
  EXPECT_LT(left * 10, right) << left << " pixels on the side away from the mouse";

  // A move that can be placed again takes the indicator away.
  b.Move(20, 10);
  EXPECT_FALSE(route->GetIndicators().Contains(route->GetFailIndicator()));
}

// A 4 mm route from R1.1 starts inside the outline of R1's second pad: no walk can start
// there, every wire from there overlaps that pad, and the straight line to R2.1 runs over
// T1's pad (N2) and N3's wire as well. In both modes the segment is refused with a word
// on the status line; a 2 mm route still walks round.
TEST_F(SingleRouteAcceptance, AStartInsideOtherCopperPlacesNoSegmentOverForeignCopper)
{
  struct tCase {
    const char* mode;
    const char* route;
    bool placed;
  };
  const tCase cases[] = {
      {"WALKAROUND", "ROUTE 4mm (10 15) (30 15);", false}, {"PUSH", "ROUTE 4mm (10 15) (30 15);", false},
      {"WALKAROUND", "ROUTE 4mm (10 15) (10 20);", false}, {"PUSH", "ROUTE 4mm (10 15) (10 20);", false},
      {"WALKAROUND", "ROUTE 2mm (10 15) (30 15);", true},
  };
  for (const tCase& row : cases) {
    SCOPED_TRACE(std::string(row.mode) + ": " + row.route);
    oAnyPolyMap::Instance().Clear();
    tRouteCommandBoard b;
    b.Run(QStringLiteral("SET WIRE_BEND 1; SET OBSTACLE_MODE %1;").arg(QLatin1String(row.mode)));
    const QString before = b.BoardXml();
    cStatusTexts status;
    b.Run(row.route);
    QStringList violations;
    for (const QString& finding : RuleFindings(b).split(QStringLiteral("; "), Qt::SkipEmptyParts))
      if (finding.startsWith(QLatin1String("Overlap:")) || finding.startsWith(QLatin1String("Clearance:")))
        violations << finding;
    EXPECT_EQ(violations.join(QStringLiteral("; ")).toStdString(), "");
    const bool told = status.texts.filter(QStringLiteral("too close to other copper")).size() > 0;
    EXPECT_EQ(told, !row.placed);
    EXPECT_EQ(!b.Wires("N1").empty(), row.placed) << Segments(b, "N1").join(QStringLiteral("; ")).toStdString();
    if (!row.placed)
      EXPECT_EQ(FirstDifference(b.BoardXml(), before), "");
  }
}

// N1's airwire runs across T1's pad (N2) at (16, 15). A click there while obstacles are
// ignored would end N1's wire on N2's pad: the click is refused with a beep and a word on
// the status line, nothing is placed for it, and the route goes on from where it was.
// Walking around never gets there and ends short of the pad as before; a click on a pad
// of N1's own still ends the route.
TEST_F(SingleRouteAcceptance, ARouteEndsOnlyOnCopperOfItsOwnSignal)
{
  const char* const refusal = "A route ends only on copper of its own signal";
  const char* const ignore = "SET WIRE_BEND 1; SET OBSTACLE_MODE IGNORE;";
  const struct {
    const char* name;
    const char* setup;
    const char* input;
    int steps;
    int beeps;
    bool refused;
    const char* n1;
    const char* airwire;
  } rows[] = {
      {"a click on N2's pad places nothing", ignore, "ROUTE (10 15) (16 15);", 0, 1, true, "", "10,15-30,15"},
      {"after the refused click the route goes on to R2.1", ignore, "ROUTE (10 15) (16 15) (10 18) (30 18) (30 15)", 3,
       2, true, "10,15-10,18 L1; 10,18-30,18 L1; 30,15-30,18 L1", ""},
      {"a click on R2.1 still ends the route", ignore, "ROUTE (10 15) (10 18) (30 18) (30 15)", 3, 1, false,
       "10,15-10,18 L1; 10,18-30,18 L1; 30,15-30,18 L1", ""},
      {"walking around ends short of N2's pad", Walkaround, "ROUTE (10 15) (16 15);", 1, 0, false,
       "10,15-14.92,15 L1", "14.92,15-30,15"},
  };
  for (const auto& row : rows) {
    for (eWay way : {eWay::Typed, eWay::Events}) {
      if (way == eWay::Events && !HasEvents(row.input))
        continue;
      SCOPED_TRACE(std::string(row.name) + (way == eWay::Typed ? " (typed)" : " (clicked)"));
      oAnyPolyMap::Instance().Clear();
      tRouteCommandBoard b;
      b.Run(row.setup);
      b.answers.Clear();
      tRowRun run(b);
      cStatusTexts status;
      Play(b, row.input, way);
      b.EndCommand();
      EXPECT_EQ(b.beeps.Count(), row.beeps);
      ExpectMessage(b.Messages(), "");
      const QStringList told = status.texts.filter(QString::fromUtf8(refusal));
      EXPECT_EQ(told.size(), row.refused ? 1 : 0) << status.texts.join(QStringLiteral(" | ")).toStdString();
      if (row.refused && !told.isEmpty())
        EXPECT_TRUE(told.front().contains(QLatin1String("'N2'"))) << told.front().toStdString();
      QStringList n1 = Segments(b, "N1");
      n1.sort();
      QStringList expected = QString::fromUtf8(row.n1).split(QStringLiteral("; "), Qt::SkipEmptyParts);
      expected.sort();
      EXPECT_EQ(n1.join(QStringLiteral("; ")).toStdString(), expected.join(QStringLiteral("; ")).toStdString());
      EXPECT_EQ(WiresAt(b, "N1", N2Pad), 0);
      EXPECT_EQ(AirWireText(b, "N1").toStdString(), row.airwire);
      run.End(row.steps, [&b] { return RuleFindings(b); });
    }
  }
}

// kelvo -C runs the same lines on the fixture and writes what the editor here writes.
TEST(SingleRouteProcess, TheCommandLineRouteWritesTheBoardTheEditorMakes)
{
  const char* const lines = "GRID MM; SET WIRE_BEND 1; SET OBSTACLE_MODE WALKAROUND; ROUTE (10 15) (30 15)";
  const CommandLineRun::tResult run = CommandLineRun::Run(RouteText(), QStringLiteral("route.brd"), QLatin1String(lines));
  EXPECT_FALSE(run.process.timedOut);
  EXPECT_EQ(run.process.exitCode, 0) << run.process.standardError.constData();

  oAnyPolyMap::Instance().Clear();
  tRouteCommandBoard b;
  const QString untouched = b.BoardXml();
  b.Run(QString::fromLatin1(lines) + QLatin1Char(';'));
  b.EndCommand();
  const QString expected = b.BoardXml();
  oAnyPolyMap::Instance().Clear();
  EXPECT_NE(expected, untouched) << "the route changed nothing";
  EXPECT_EQ(FirstDifference(run.board, expected.trimmed()), "");
}

} // namespace SingleRouteAcceptance
