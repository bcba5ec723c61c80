// ROUTEDIFF on the bundle fixture (data/bus.brd, see bus_fixture.h) and on small boards
// of its own: which signals it highlights, how one click picks the pair, what a pair
// keeps fixed that the bundle route lets the user change, and the pair rows as a user
// drives them, typed and clicked.
#include "bus_fixture.h"
#include "route_checks.h"
#include "route_board.h"
#include "route_command_fixture.h"
#include "route_play.h"

#include "model/o_board.h"
#include "model/o_contac.h"
#include "model/o_elemen.h"
#include "model/o_macro.h"
#include "model/o_multip.h"
#include "model/o_signal.h"
#include "model/o_via.h"
#include "model/o_wire.h"
#include "routing/d_diffpairroute.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace DiffPairRouteTests {

using namespace RouteCommand;
using namespace RoutePlay;
using namespace Bus;
using RouteBoard::At;

const char* const PickPrompt = "Left-click highlighted object to select differential pair to route";
const char* const NoPairs = "The design has no differential pair signals.";

class tPairBoard : public tBusBoard
{
public:
  explicit tPairBoard(const QByteArray& text = BusText()) : tBusBoard(text) {}

  cCmdDiffPairRoute* Pair() { return dynamic_cast<cCmdDiffPairRoute*>(running()); }
  // The highlighted signals by name, in the container's order.
  QStringList Highlighted()
  {
    QStringList names;
    if (cCmdDiffPairRoute* pair = Pair())
      for (const oAny* item : pair->GetDiffPairSignals().GetItems())
        names << item->GetName();
    return names;
  }
  // Whether the canvas shows the pair signals.
  bool HighlightShown()
  {
    cCmdDiffPairRoute* pair = Pair();
    return pair && canvas().GetPseudoObject() == &pair->GetDiffPairSignals();
  }
  // "U3.1" for a contact of an element, the fixture's short name for anything else.
  QString Label(const oAny* object)
  {
    if (const oContact* contact = object ? object->ToContact() : nullptr)
      for (cObjectListIterator it(const_cast<cObjectList&>(board()->GetElements())); oAny* item = it.Current();
           it.Next())
        if (oElement* element = item->ToElement())
          if (oPackage* package = element->GetPlacedPackage();
              package && package->FindContact(contact->GetName()) == contact)
            return element->GetName() + QLatin1Char('.') + contact->GetName();
    return Name(object);
  }
  QString Selected()
  {
    QStringList labels;
    if (cCmdDiffPairRoute* pair = Pair())
      if (const oContainer* selected = pair->GetSelectedObjects())
        for (const oAny* item : selected->GetItems())
          labels << Label(item);
    return labels.join(QStringLiteral("; "));
  }
  // The start objects of the routes in progress, sorted: every step orders the routes
  // along the anchor line anew.
  QString Starts()
  {
    QStringList labels;
    if (cCmdDiffPairRoute* pair = Pair())
      for (const tRouteData& route : pair->GetRoutes())
        labels << route.signal->GetName() + QLatin1Char(' ') + Label(route.startObj);
    labels.sort();
    return labels.join(QStringLiteral("; "));
  }
};

// ---------------------------------------------------------------------------------
// Fixture variants

// A line of the fixture replaced; the test fails when the line is not there.
QByteArray Replaced(QByteArray text, const char* line, const QString& replacement)
{
  EXPECT_TRUE(text.contains(line)) << line;
  return text.replace(line, replacement.toUtf8());
}

const char* const UsbNAirwireLine = "<wire x1=\"50.4\" y1=\"6\" x2=\"51.27\" y2=\"36\" width=\"0\" layer=\"19\"/>\n";
const char* const UsbPAirwireLine = "<wire x1=\"49.6\" y1=\"6\" x2=\"48.73\" y2=\"36\" width=\"0\" layer=\"19\"/>\n";

// USB_N has a third contact, TP2's round SMD at (47, 38), with an airwire from J3.2 that
// passes nearer to J3.1 than USB_N's first airwire does.
QByteArray WithSecondUsbNAirwire()
{
  QByteArray text = Replaced(BusText(), "</elements>",
                             "<element name=\"TP2\" library=\"fix\" package=\"TP\" value=\"\" x=\"47\" y=\"38\"/>\n"
                             "</elements>");
  return Replaced(text, UsbNAirwireLine,
                  QString::fromUtf8(UsbNAirwireLine) +
                      "<contactref element=\"TP2\" pad=\"1\"/>\n"
                      "<wire x1=\"51.27\" y1=\"36\" x2=\"47\" y2=\"38\" width=\"0\" layer=\"19\"/>\n");
}

// Both USB signals routed straight up from U3 to y 16 on the top layer, their airwires
// from there.
QByteArray WithUsbWires()
{
  QByteArray text = Replaced(BusText(), UsbPAirwireLine,
                             "<wire x1=\"49.6\" y1=\"6\" x2=\"49.6\" y2=\"16\" width=\"0.3\" layer=\"1\"/>\n"
                             "<wire x1=\"49.6\" y1=\"16\" x2=\"48.73\" y2=\"36\" width=\"0\" layer=\"19\"/>\n");
  return Replaced(text, UsbNAirwireLine,
                  "<wire x1=\"50.4\" y1=\"6\" x2=\"50.4\" y2=\"16\" width=\"0.3\" layer=\"1\"/>\n"
                  "<wire x1=\"50.4\" y1=\"16\" x2=\"51.27\" y2=\"36\" width=\"0\" layer=\"19\"/>\n");
}

// USB_N routed all the way: it has no airwire left.
QByteArray WithUsbNRouted()
{
  return Replaced(BusText(), UsbNAirwireLine,
                  "<wire x1=\"50.4\" y1=\"6\" x2=\"51.27\" y2=\"36\" width=\"0.3\" layer=\"1\"/>\n");
}

// On the small route board: X_P at E1's pad and X_N at E1's SMD 3 mm to its right on the
// top layer, and at a via on the far side, x mm to the right of the pad. E1 stands at
// the board's left edge of coordinates (-2000 mm), so that the via can lie 4000 mm
// away.
QByteArray WithFarPartnerVia(double x)
{
  using namespace RouteBoard;
  QByteArray text = Text(Signal("X_P", Ref("1")) + Signal("X_N", Ref("2") + Via(-2000 + x, 10)));
  return Replaced(text, "package=\"P\" value=\"\" x=\"10\"", "package=\"P\" value=\"\" x=\"-2000\"");
}
// X_N has nothing on the bottom layer but a polygon.
QByteArray WithPartnerPolygonOnly()
{
  using namespace RouteBoard;
  return Text(Signal("X_P", Ref("1")) +
              Signal("X_N", Ref("2") + QStringLiteral("<polygon width=\"0.2\" layer=\"16\">\n<vertex x=\"20\" y=\"20\"/>\n"
                                                        "<vertex x=\"22\" y=\"20\"/>\n<vertex x=\"22\" y=\"22\"/>\n"
                                                        "</polygon>\n")));
}
QByteArray ViaJustInReach()
{
  return WithFarPartnerVia(3999.99);
}
QByteArray ViaJustOutOfReach()
{
  return WithFarPartnerVia(4000);
}

// The board reads names in upper case: a lower-case name is only ever given later.
void LowerCaseUsbPair(tPairBoard& b)
{
  b.Signal("USB_P")->SetName(QStringLiteral("usb_p"));
  b.Signal("USB_N")->SetName(QStringLiteral("usb_n"));
}
void UsbNInDefaultClass(tPairBoard& b)
{
  b.Signal("USB_N")->netClass = 0;
}
void AsLoaded(tPairBoard&) {}

using DiffPairRoute = tRouteCommandTest;

// ---------------------------------------------------------------------------------
// The pair signals

// A signal is highlighted together with its partner, each pair twice (once from each
// side), in board order; a name that only looks like a pair, or a pair split over two
// classes, is not; a board without pairs says so and the command stays.
TEST_F(DiffPairRoute, HighlightsEverySignalThatHasAPartnerOnly)
{
  const struct {
    const char* name;
    QByteArray (*text)();
    void (*prepare)(tPairBoard&);
    const char* highlighted;
    const char* message;
  } rows[] = {
      // CLK_P and CLK_N lie in two classes, D_P has no D_N.
      // clk_p and clk_n are renamed in lower case after loading.
      {"the fixture", BusText, [](tPairBoard& b) { b.RenameLowerCasePair(); }, "USB_P USB_N USB_N USB_P", ""},
      {"the USB pair in lower case", BusText, LowerCaseUsbPair, "", NoPairs},
      {"the USB pair in two classes", BusText, UsbNInDefaultClass, "", NoPairs},
      {"a board without any pair name", [] { return RouteText(); }, AsLoaded, "", NoPairs},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    oAnyPolyMap::Instance().Clear();
    tPairBoard b(row.text());
    row.prepare(b);
    b.Run("ROUTEDIFF");
    ASSERT_NE(b.Pair(), nullptr) << "the command ended";
    EXPECT_EQ(b.Highlighted().join(QLatin1Char(' ')).toStdString(), row.highlighted);
    EXPECT_EQ(b.Messages().join(QStringLiteral(" | ")).toStdString(), row.message);
    EXPECT_TRUE(b.HighlightShown());
    EXPECT_EQ(b.Prompt().toStdString(), PickPrompt);
    EXPECT_FALSE(b.Routing());
  }
}

// ---------------------------------------------------------------------------------
// Picking the pair

// The clicked object and the partner's: an airwire pairs with the partner's airwire
// nearest to the clicked airwire's nearer end; any other object with the partner's
// nearest object on the current layer (a polygon never, a wire only by a free end, and
// nothing 4000 mm away or farther). A click that offers no pair picks nothing.
TEST_F(DiffPairRoute, PicksThePartnersNearestObject)
{
  const struct {
    const char* name;
    QByteArray (*text)();
    int layer;
    tSpot click;
    const char* picked;
  } rows[] = {
      {"USB_P's airwire near U3", BusText, 1, UsbPAirwire, "A 49.6,6>48.73,36; A 50.4,6>51.27,36"},
      {"USB_P's airwire near U3 with a second USB_N airwire", WithSecondUsbNAirwire, 1, UsbPAirwire,
       "A 49.6,6>48.73,36; A 50.4,6>51.27,36"},
      {"USB_P's airwire near J3 with a second USB_N airwire", WithSecondUsbNAirwire, 1, tSpot{48.77, 34.5},
       "A 49.6,6>48.73,36; A 51.27,36>47,38"},
      {"USB_P's airwire when USB_N has none", WithUsbNRouted, 1, UsbPAirwire, ""},
      // The airwire that starts at the SMD lies under the click too, and goes first.
      {"USB_P's SMD where its airwire starts", BusText, 1, UsbPPad, "A 49.6,6>48.73,36; A 50.4,6>51.27,36"},
      {"USB_P's SMD away from its airwire", WithUsbWires, 1, UsbPPad, "U3.1; U3.2"},
      {"USB_N's SMD away from its airwire", WithUsbWires, 1, UsbNPad, "U3.2; U3.1"},
      {"USB_P's SMD with the bottom layer current", WithUsbWires, 16, UsbPPad, "U3.1; J3.2"},
      {"USB_P's wire near USB_N's wire end at the SMD", WithUsbWires, 1, tSpot{49.6, 8},
       "W 49.6,6>49.6,16 L1; U3.2"},
      {"USB_P's wire near USB_N's free wire end", WithUsbWires, 1, tSpot{49.6, 13},
       "W 49.6,6>49.6,16 L1; W 50.4,6>50.4,16 L1"},
      {"a pad of CLK_P, whose classes differ", BusText, 1, ClkPPad, ""},
      {"a pad of clk_p", BusText, 1, LowerClkPPad, ""},
      {"a pad of D_P", BusText, 1, DPPad, ""},
      {"X_P's pad where X_N has only a polygon on the current layer", WithPartnerPolygonOnly, 16, tSpot{10, 10}, ""},
      {"X_P's pad with X_N's via just within reach", ViaJustInReach, 16, tSpot{-2000, 10}, "E1.1; V 1999.99,10"},
      {"X_P's pad with X_N's via just out of reach", ViaJustOutOfReach, 16, tSpot{-2000, 10}, ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    oAnyPolyMap::Instance().Clear();
    tPairBoard b(row.text());
    b.drawing()->GetSettings().SetCurrentLayer(row.layer);
    b.Run("ROUTEDIFF");
    ASSERT_NE(b.Pair(), nullptr);
    const bool picked = b.Pair()->PickPair(At(row.click.x, row.click.y));
    EXPECT_EQ(picked, *row.picked != 0);
    EXPECT_EQ(b.Selected().toStdString(), row.picked);
  }
}

// ---------------------------------------------------------------------------------
// Before, while and after a pair is routed

const char* const RoutingPrompt = "Left-click to place wire (double-click ends wire), Press SPACE to change layers, "
                                  "or Press ENTER to complete the route using Quick Route.";
const char* const Walkaround = "SET WIRE_BEND 1; SET OBSTACLE_MODE WALKAROUND;";

// USB_N's airwire starts at a point where nothing of USB_N lies, so that no route can
// start from it.
QByteArray WithLooseUsbNAirwire()
{
  return Replaced(BusText(), UsbNAirwireLine,
                  "<wire x1=\"50.4\" y1=\"4\" x2=\"51.27\" y2=\"36\" width=\"0\" layer=\"19\"/>\n");
}

// The pair signals are highlighted whenever a pair can be picked: at the start, after a
// route has ended, and after a pick that could not begin routing; while a pair is
// routed they are not, and the prompt says which phase the command is in.
TEST_F(DiffPairRoute, HighlightsThePairSignalsWhileAPairCanBePicked)
{
  const struct {
    const char* name;
    QByteArray (*text)();
    const char* input;
    bool routing;
    int beeps;
  } rows[] = {
      {"at the start", BusText, "ROUTEDIFF", false, 0},
      {"after a click on USB_P's airwire", BusText, "ROUTEDIFF (49.426 12)", true, 0},
      {"after the pair's route ended", BusText, "ROUTEDIFF (49.426 12) (50 20) (50 20)", false, 0},
      {"after a click that picks no pair", BusText, "ROUTEDIFF (59 10)", false, 0},
      {"after a pick whose partner cannot start", WithLooseUsbNAirwire, "ROUTEDIFF (49.426 12)", false, 1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    oAnyPolyMap::Instance().Clear();
    tPairBoard b(row.text());
    b.Run(Walkaround);
    b.Run(row.input);
    ASSERT_NE(b.Pair(), nullptr) << "the command ended";
    EXPECT_EQ(b.Routing(), row.routing);
    EXPECT_EQ(b.HighlightShown(), !row.routing);
    // Filled again, not merely shown again.
    EXPECT_EQ(b.Highlighted().join(QLatin1Char(' ')).toStdString(), "USB_P USB_N USB_N USB_P");
    EXPECT_EQ(b.Prompt().toStdString(), row.routing ? RoutingPrompt : PickPrompt);
    EXPECT_EQ(b.beeps.Count(), row.beeps);
    EXPECT_EQ(b.Messages().join(QStringLiteral(" | ")).toStdString(), "");
  }
}

// Inside the anchors zone a pair bends the other way from the bundle route: at the same
// spacing, the bundle route runs straight up from the SMDs and closes in on the pitch
// at the mouse, the pair closes in right after the SMDs and runs straight up to the
// mouse.
TEST_F(DiffPairRoute, BendsTheOtherWayInsideTheAnchorsZone)
{
  const struct {
    const char* name;
    const char* input;
    const char* usbP;
    const char* usbN;
  } rows[] = {
      {"the bundle route", "ROUTEMULTI (49.3 6) (50.7 6) (50 6 >) minspacing (50 20)",
       "49.6,19.9-49.7,20 L1; 49.6,6-49.6,19.9 L1", "50.3,20-50.4,19.9 L1; 50.4,6-50.4,19.9 L1"},
      {"the pair route", "ROUTEDIFF (49.426 12) (50 20)", "49.6,6-49.6,7.2 L1; 49.6,7.2-49.7,7.3 L1; 49.7,7.3-49.7,20 L1",
       "50.3,7.3-50.3,20 L1; 50.3,7.3-50.4,7.2 L1; 50.4,6-50.4,7.2 L1"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    oAnyPolyMap::Instance().Clear();
    tPairBoard b;
    b.Run(Walkaround);
    b.Run(row.input);
    ASSERT_TRUE(b.Routing());
    // The class clearance of the pair, which "minspacing" gives the bundle route too.
    EXPECT_EQ(b.Spacing(), Mm(0.3));
    EXPECT_EQ(Segments(b, "USB_P").join(QStringLiteral("; ")).toStdString(), row.usbP);
    EXPECT_EQ(Segments(b, "USB_N").join(QStringLiteral("; ")).toStdString(), row.usbN);
  }
}

// ---------------------------------------------------------------------------------
// The pair rows as a user drives them

// Both routes of the pair run straight up at x 49.7 and 50.3 up to y: 0.6 mm apart, the
// two half widths (0.15 mm each) and the class clearance (0.3 mm) between them.
void ExpectPairAtClassClearance(tPairBoard& b, double y)
{
  const QString up = QStringLiteral("%1,7.3-%1,%2 L1");
  EXPECT_TRUE(Segments(b, "USB_P").contains(up.arg(49.7).arg(y))) << Segments(b, "USB_P").join(QStringLiteral("; ")).toStdString();
  EXPECT_TRUE(Segments(b, "USB_N").contains(up.arg(50.3).arg(y))) << Segments(b, "USB_N").join(QStringLiteral("; ")).toStdString();
}

struct tPairRow {
  const char* name;
  QByteArray (*text)();
  // Applied to the loaded board before anything is typed.
  void (*prepare)(tPairBoard&);
  const char* setup;
  const char* input;
  // The undo steps the row leaves: one per committed click.
  int steps;
  const char* message;
  std::function<void(tPairBoard&)> check;
};

const tPairRow PairRows[] = {
    {"a board without pairs says so and the command stays", BusText, LowerCaseUsbPair, Walkaround, "ROUTEDIFF", 0,
     NoPairs,
     [](tPairBoard& b) {
       EXPECT_EQ(b.Prompt().toStdString(), PickPrompt);
       EXPECT_TRUE(b.Highlighted().isEmpty());
     }},
    {"a click on USB_P's airwire and two more route the pair at the class clearance", BusText, AsLoaded, Walkaround,
     "ROUTEDIFF (49.426 12) (50 20) (50 26)", 2, "",
     [](tPairBoard& b) {
       EXPECT_EQ(b.Starts().toStdString(), "USB_N U3.2; USB_P U3.1");
       ExpectPairAtClassClearance(b, 20);
     }},
    {"a layer change places the two vias side by side whatever the via pattern", BusText, AsLoaded,
     "SET WIRE_BEND 1; SET OBSTACLE_MODE WALKAROUND; SET VIA_PATTERN STAGGER;",
     "ROUTEDIFF (49.426 12) (50 20) <SPACE> (50 24) (50 28)", 3, "",
     [](tPairBoard& b) {
       // Across the direction of travel, one pitch apart.
       EXPECT_EQ(b.ViaNames({"USB_P", "USB_N"}).join(QStringLiteral("; ")).toStdString(), "V 49.47,24; V 50.53,24");
       EXPECT_TRUE(Segments(b, "USB_P").contains(QStringLiteral("49.7,24.23-49.7,28 L16")));
       EXPECT_TRUE(Segments(b, "USB_N").contains(QStringLiteral("50.3,24.23-50.3,28 L16")));
     }},
    // The airwire that starts at the SMD is under the click as well and picks first; the
    // partner's nearest airwire starts at the nearest USB_N object.
    {"a click on USB_P's SMD picks USB_N's SMD beside it", BusText, AsLoaded, Walkaround, "ROUTEDIFF (49.6 6)", 0, "",
     [](tPairBoard& b) {
       EXPECT_TRUE(b.Routing());
       EXPECT_EQ(b.Starts().toStdString(), "USB_N U3.2; USB_P U3.1");
     }},
    {"the spacing words leave a pair's spacing as it is", BusText, AsLoaded, Walkaround,
     "ROUTEDIFF (49.426 12) incspacing incspacing decspacing minspacing (50 20) incspacing (50 26)", 2, "",
     [](tPairBoard& b) {
       EXPECT_EQ(b.Spacing(), Mm(0.3));
       ExpectPairAtClassClearance(b, 20);
     }},
    {"CLK_P, clk_p and D_P are not highlighted and a click on them picks nothing", BusText,
     [](tPairBoard& b) { b.RenameLowerCasePair(); }, Walkaround, "ROUTEDIFF (59 10) (65 10) (61 40)", 0, "",
     [](tPairBoard& b) {
       EXPECT_EQ(b.Highlighted().join(QLatin1Char(' ')).toStdString(), "USB_P USB_N USB_N USB_P");
       EXPECT_FALSE(b.Routing());
       EXPECT_EQ(b.Selected().toStdString(), "");
       EXPECT_EQ(b.Prompt().toStdString(), PickPrompt);
     }},
};

// Each row typed as one command line and, where it has points or keys, as the user's
// clicks and keys: one undo step per committed click, the board given back byte for
// byte by undoing them, nothing left marked once the command ends, and the design rule
// check clean where the pair was laid.
TEST_F(DiffPairRoute, EveryPairRowTypedAndClicked)
{
  for (const tPairRow& row : PairRows) {
    QString written[2];
    for (eWay way : {eWay::Typed, eWay::Events}) {
      if ((way == eWay::Typed && !IsTypable(row.input)) || (way == eWay::Events && !HasEvents(row.input)))
        continue;
      SCOPED_TRACE(std::string(row.name) + (way == eWay::Typed ? " (typed)" : " (clicked)"));
      oAnyPolyMap::Instance().Clear();
      tPairBoard b(row.text());
      row.prepare(b);
      b.Run(row.setup);
      b.answers.Clear();
      tRowRun run(b);
      Play(b, row.input, way);
      ASSERT_NE(b.Pair(), nullptr) << "the command ended";
      EXPECT_EQ(b.beeps.Count(), 0);
      ExpectMessage(b.Messages(), row.message);
      row.check(b);
      written[int(way)] =
          run.End(row.steps, [&b] { return RouteChecks::RuleFindings(b).join(QStringLiteral("; ")); });
    }
    if (IsTypable(row.input) && HasEvents(row.input)) {
      EXPECT_EQ(FirstDifference(written[0], written[1]), "") << row.name << ": typed and clicked differ";
    }
  }
}

} // namespace DiffPairRouteTests
