// MEANDER on data/meander.brd: N1 runs 40 mm straight between two pads, USB_P and
// USB_N run parallel 0.2 mm apart edge to edge (USB_N 2 mm shorter), FAR_P/FAR_N lie
// too far apart for a pair's meander and DP_P/DP_N are not parallel; LOCKED is a
// locked wire, ARC a quarter arc and LONG a path of 44 mm. Lines are typed as a user
// types them, points also given as synthetic clicks; each placement is one undo step
// that UNDO takes back to the byte, and the design rule check finds nothing after it.
#include "command_line_run.h"
#include "quickroute_fixture.h"
#include "route_board.h"

#include "routing/d_meander.h"

#include "beep_count.h"
#include "checks/designrules.h"
#include "file_windows.h"
#include "model/o_drawin.h"
#include "screenshot.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QString>
#include <QStringList>

#include <cmath>
#include <map>
#include <vector>

namespace MeanderCommandTests {

using namespace RouteBoard;

QByteArray FixtureText()
{
  QFile file(QStringLiteral(KELVO_TEST_DATA_DIR "/routing/data/meander.brd"));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class tMeanderCommandBoard : public tRouteBoard
{
public:
  explicit tMeanderCommandBoard(const QByteArray& text = FixtureText()) : tRouteBoard(text) {}

  cCmdMeander* command() { return dynamic_cast<cCmdMeander*>(running()); }
  QString LastStep()
  {
    int current = 0;
    const QStringList steps = canvas().GetUndoHandler().GetStepList(current);
    return steps.isEmpty() ? QString() : steps.last();
  }
  std::vector<oWire*> Wires(const char* signal) { return Children<oWire>(signal, &oAny::ToWire); }
  QString XmlOfSignal(const char* signal) { return EditBoard::XmlOf(Signal(signal)); }
  // The copper length of the signal's wires.
  double Length(const char* signal)
  {
    double sum = 0;
    for (oWire* wire : Wires(signal))
      sum += wire->GetLength();
    return sum;
  }
  // The arcs' centres, rounded to 10 units.
  std::vector<tPoint> ArcCentres(const char* signal)
  {
    std::vector<tPoint> centres;
    for (oWire* wire : Wires(signal))
      if (wire->IsArc()) {
        double cx = 0, cy = 0;
        wire->GetArcCenter(cx, cy);
        centres.emplace_back(int32_t(std::lround(cx / 10)), int32_t(std::lround(cy / 10)));
      }
    return centres;
  }
  // Whether some wire of the signal ends at the point.
  bool EndsAt(const char* signal, double x, double y)
  {
    const tPoint p = At(x, y);
    for (oWire* wire : Wires(signal))
      if (wire->OneEnd() == p || wire->OtherEnd() == p)
        return true;
    return false;
  }
  QStringList Findings() { return QuickRoute::DrcFindings(*this); }
  bool Marked(const char* signal) { return !Wires(signal).empty() && Wires(signal).front()->HasFlags(ofMarked); }
};

class MeanderCommandTest : public tFreshPolygonMap {};

} // namespace MeanderCommandTests

using MeanderCommandTests::MeanderCommandTest;
using MeanderCommandTests::tMeanderCommandBoard;
using RouteBoard::At;
using RouteBoard::Mm;

TEST_F(MeanderCommandTest, PlacingReplacesTheWireByPiecesOfTheTargetLengthInOneStep)
{
  for (bool typed : {true, false}) {
    SCOPED_TRACE(typed ? "typed" : "clicked");
    tMeanderCommandBoard b;
    ASSERT_TRUE(b.Findings().isEmpty()) << b.Findings().join('|').toStdString();
    const QString before = b.BoardXml();
    const QString others = b.XmlOfSignal("USB_P") + b.XmlOfSignal("LONG");
    const int steps = b.UndoSteps();
    if (typed) {
      b.Type(QStringLiteral("MEANDER 50mm (15 5) (35 8);"));
    } else {
      b.Type(QStringLiteral("MEANDER 50mm"));
      b.ClickAt(15, 5);
      ASSERT_TRUE(b.command() && b.command()->pickedObject);
      EXPECT_EQ(b.command()->GetPrompt(), QStringLiteral("Left-click to place meander"));
      b.MoveTo(35, 8);
      b.ClickAt(35, 8);
      EXPECT_EQ(b.command()->GetPrompt(), QStringLiteral("Left-click to select wire to meander"));
      EXPECT_EQ(b.command()->pickedObject, nullptr);
    }
    const std::vector<oWire*> wires = b.Wires("N1");
    EXPECT_GT(wires.size(), 8u);
    EXPECT_TRUE(b.EndsAt("N1", 5, 5) && b.EndsAt("N1", 45, 5));
    // The loops stay between the click and the mouse, within the mouse's distance.
    for (oWire* wire : wires) {
      EXPECT_LE(std::abs(wire->y2 - Mm(5)), Mm(3) + 1);
      if (wire->IsArc())
        EXPECT_TRUE(wire->x1 >= Mm(15) && wire->x2 <= Mm(35));
    }
    const double tolerance = b.drawing()->GetDesignRules()->dpMaxLengthDifference;
    EXPECT_NEAR(b.Length("N1"), Mm(50), tolerance / 2);
    ASSERT_EQ(b.UndoSteps() - steps, 1);
    EXPECT_TRUE(b.LastStep().contains(QLatin1String("Meander"))) << b.LastStep().toStdString();
    EXPECT_EQ(b.XmlOfSignal("USB_P") + b.XmlOfSignal("LONG"), others);
    EXPECT_EQ(b.Findings().join('|').toStdString(), "");
    b.window->EndCommand(true);
    b.Type(QStringLiteral("UNDO;"));
    EXPECT_EQ(b.BoardXml().toStdString(), before.toStdString());
    EXPECT_FALSE(b.Marked("N1")) << "the wire comes back without the selection's mark";
  }
}

TEST_F(MeanderCommandTest, TypedWordsSetTheTargetInTheDrawingsUnit)
{
  const struct {
    const char* setup; // typed before MEANDER
    const char* word;
    int32_t target;      // expected afterwards; the earlier 20 mm where the word is refused
    const char* message; // or null
  } cases[] = {
      {"", "12.5", Mm(12.5), nullptr},
      {"", "12.5mm", Mm(12.5), nullptr},
      {"", "0.5inch", 4064000, nullptr},
      {"GRID MIL;", "100", 812800, nullptr},
      {"", "12.5xy", Mm(20), "Invalid option: 12.5xy"},
      {"", "abc", Mm(20), "Invalid option: abc"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    tMeanderCommandBoard b;
    b.Type(QLatin1String(c.setup));
    b.Type(QStringLiteral("MEANDER 20mm"));
    ASSERT_TRUE(b.command());
    b.Type(QLatin1String(c.word));
    ASSERT_TRUE(b.command()) << "the command stays";
    EXPECT_EQ(b.command()->target, c.target);
    if (c.message)
      EXPECT_EQ(b.answers.Texts(), QStringList{QLatin1String(c.message)});
    else
      EXPECT_TRUE(b.answers.Messages().isEmpty()) << b.answers.Texts().join('|').toStdString();
  }
}

TEST_F(MeanderCommandTest, ControlClicksTakeTheRoutedPathAsTarget)
{
  const struct {
    const char* point;
    int32_t target;
    const char* info;
  } steps[] = {
      {"(C 25 5)", Mm(40), "<b>40mm</b>"},
      // With Shift the longer path wins and the measured length shows below.
      {"(C S 25 47)", Mm(44), "<b>44mm</b><br>44mm"},
      {"(C S 25 5)", Mm(44), "<b>44mm</b><br>40mm"},
      {"(C 25 5)", Mm(40), "<b>40mm</b>"},
  };
  tMeanderCommandBoard b;
  const QString before = b.BoardXml();
  b.Type(QStringLiteral("MEANDER"));
  for (const auto& s : steps) {
    SCOPED_TRACE(s.point);
    b.Type(QLatin1String(s.point));
    ASSERT_TRUE(b.command());
    EXPECT_EQ(b.command()->target, s.target);
    EXPECT_EQ(b.canvas().GetInfoText().toStdString(), s.info);
    EXPECT_EQ(b.command()->pickedObject, nullptr);
    EXPECT_FALSE(b.command()->IsCarrying());
  }
  // A click with the key held does the same.
  b.ClickAt(25, 47, Qt::LeftButton, Qt::ControlModifier);
  EXPECT_EQ(b.command()->target, Mm(44));
  EXPECT_EQ(b.canvas().GetInfoText().toStdString(), "<b>44mm</b>");
  EXPECT_EQ(b.BoardXml(), before);
}

TEST_F(MeanderCommandTest, AMeasuredPathBeyondTheIntegerRangeIsClamped)
{
  // Seven wires of about a metre each: some 7 m, more than 32 bits of units hold.
  QString wires;
  for (int i = 0; i < 7; ++i)
    wires += RouteBoard::Wire(i % 2 ? 1000 : 0, i, i % 2 ? 0 : 1000, i + 1);
  tMeanderCommandBoard b(RouteBoard::Text(RouteBoard::Signal("HUGE", wires)));
  b.Type(QStringLiteral("MEANDER (C 500 0.5)"));
  ASSERT_TRUE(b.command());
  EXPECT_EQ(b.command()->target, 2147483647);
  const QString info = b.canvas().GetInfoText();
  EXPECT_TRUE(info.startsWith(QLatin1String("<b>6710.886"))) << info.toStdString();
  EXPECT_TRUE(info.contains(QLatin1String("mm <font color=red>overflow of: 7000.00"))) << info.toStdString();
  EXPECT_TRUE(info.endsWith(QLatin1String("mm</font></b>"))) << info.toStdString();
}

TEST_F(MeanderCommandTest, LockedArcAndForeignObjectsAreNotSelected)
{
  tMeanderCommandBoard b;
  oWire* arc = b.Wires("ARC").front();
  double cx = 0, cy = 0, radius = 0;
  arc->GetArcCenter(cx, cy, &radius);
  const double mx = (arc->x1 + arc->x2) / 2.0 - cx, my = (arc->y1 + arc->y2) / 2.0 - cy;
  const double scale = radius / std::hypot(mx, my);
  const QString arcPoint =
      QStringLiteral("(%1 %2)").arg((cx + mx * scale) / 320000.0).arg((cy + my * scale) / 320000.0);
  const struct {
    QString point;
    int beeps;
  } cases[] = {
      {QStringLiteral("(25 15)"), 1}, // the locked wire
      {arcPoint, 0},
      {QStringLiteral("(25 15)"), 1},
  };
  const QString before = b.BoardXml();
  b.Type(QStringLiteral("MEANDER 50mm"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.point.toStdString());
    cBeepCount beeps;
    b.Type(c.point);
    ASSERT_TRUE(b.command());
    EXPECT_EQ(beeps.Count(), c.beeps);
    EXPECT_EQ(b.command()->pickedObject, nullptr);
    EXPECT_FALSE(b.command()->IsCarrying());
    EXPECT_EQ(b.command()->GetPrompt(), QStringLiteral("Left-click to select wire to meander"));
  }
  b.Type(QStringLiteral("(35 8);"));
  EXPECT_EQ(b.BoardXml(), before);
  EXPECT_TRUE(b.answers.Messages().isEmpty()) << b.answers.Texts().join('|').toStdString();
}

TEST_F(MeanderCommandTest, APolygonsEdgeIsNoWireOfTheSignal)
{
  tMeanderCommandBoard b(RouteBoard::Text(RouteBoard::Signal(
      "GND", QStringLiteral("<polygon width=\"0.2\" layer=\"1\">\n<vertex x=\"20\" y=\"20\"/>\n"
                            "<vertex x=\"40\" y=\"20\"/>\n<vertex x=\"40\" y=\"30\"/>\n"
                            "<vertex x=\"20\" y=\"30\"/>\n</polygon>\n"))));
  const QString before = b.BoardXml();
  const int steps = b.UndoSteps();
  b.Type(QStringLiteral("MEANDER 50mm (30 20)"));
  ASSERT_TRUE(b.command());
  EXPECT_EQ(b.command()->pickedObject, nullptr);
  EXPECT_FALSE(b.command()->IsCarrying());
  b.Type(QStringLiteral("(35 22);"));
  EXPECT_EQ(b.BoardXml(), before);
  EXPECT_EQ(b.UndoSteps(), steps);
}

TEST_F(MeanderCommandTest, TwoClicksAtOnePointGiveOneStraightWireInOneStep)
{
  tMeanderCommandBoard b;
  const QString before = b.BoardXml();
  const int steps = b.UndoSteps();
  b.Type(QStringLiteral("MEANDER 50mm (20 5) (20 5);"));
  const std::vector<oWire*> wires = b.Wires("N1");
  ASSERT_EQ(wires.size(), 1u);
  // The region has no direction, so the wire may come out the other way round.
  EXPECT_TRUE(b.EndsAt("N1", 5, 5) && b.EndsAt("N1", 45, 5) && !wires[0]->IsArc());
  EXPECT_EQ(b.UndoSteps() - steps, 1);
  EXPECT_TRUE(b.LastStep().contains(QLatin1String("Meander"))) << b.LastStep().toStdString();
  b.window->EndCommand(true);
  b.Type(QStringLiteral("UNDO;"));
  EXPECT_EQ(b.BoardXml(), before);
}

TEST_F(MeanderCommandTest, ARightClickMakesTheLoopsOneSidedAndTheModeStays)
{
  const struct {
    const char* line;
    bool oneSided;
    bool bothSides; // loops on both sides of N1
  } cases[] = {
      {"MEANDER 50mm (15 5) (35 8)", false, true},
      {"MEANDER 50mm (15 5) (> 25 8) (35 8)", true, false},
      // Flipped twice: both sides again.
      {"MEANDER 50mm (15 5) (> 25 8) (> 25 8) (35 8)", false, true},
      // One-sided, but the mouse on the line gives no side: laid out as on both.
      {"MEANDER 50mm (15 5) (> 25 5) (35 5)", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    tMeanderCommandBoard b;
    b.Type(QLatin1String(c.line));
    bool below = false, above = false;
    for (oWire* wire : b.Wires("N1")) {
      below = below || wire->y1 < Mm(5) || wire->y2 < Mm(5);
      above = above || wire->y1 > Mm(5) || wire->y2 > Mm(5);
    }
    EXPECT_TRUE(above);
    EXPECT_EQ(below, c.bothSides);
    EXPECT_EQ(b.Findings().join('|').toStdString(), "");
    ASSERT_TRUE(b.command());
    EXPECT_EQ(b.command()->meander->oneSided, c.oneSided) << "the mode stays for the next meander";
  }
  // A right click with the mouse while placing.
  tMeanderCommandBoard b;
  b.Type(QStringLiteral("MEANDER 50mm"));
  b.ClickAt(15, 5);
  b.MoveTo(35, 8);
  b.ClickAt(35, 8, Qt::RightButton);
  ASSERT_TRUE(b.command() && b.command()->meander);
  EXPECT_TRUE(b.command()->meander->oneSided);
  EXPECT_TRUE(b.command()->IsCarrying());
  // The mouse lies left of N1, which runs in +x.
  EXPECT_EQ(b.command()->meander->side, -1);
}

TEST_F(MeanderCommandTest, APairMeandersTogetherAroundConcentricCorners)
{
  tMeanderCommandBoard b;
  const QString before = b.BoardXml();
  const int steps = b.UndoSteps();
  // Target 0: the shorter USB_N is to reach the length of USB_P.
  b.Type(QStringLiteral("MEANDER 0 (12 30.2) (38 34);"));
  ASSERT_GT(b.Wires("USB_P").size(), 1u);
  ASSERT_GT(b.Wires("USB_N").size(), 1u);
  EXPECT_TRUE(b.EndsAt("USB_P", 5, 30) && b.EndsAt("USB_P", 45, 30));
  EXPECT_TRUE(b.EndsAt("USB_N", 5, 30.4) && b.EndsAt("USB_N", 43, 30.4));
  // Where both wires turn, they turn about one centre.
  const std::vector<tPoint> p = b.ArcCentres("USB_P"), n = b.ArcCentres("USB_N");
  ASSERT_EQ(p.size(), n.size());
  for (size_t i = 0; i < p.size(); ++i) {
    bool shared = false;
    for (const tPoint& other : n)
      shared = shared || (std::abs(p[i].x - other.x) <= 1 && std::abs(p[i].y - other.y) <= 1);
    EXPECT_TRUE(shared) << "arc " << i << " of " << p.size();
  }
  EXPECT_EQ(b.UndoSteps() - steps, 1);
  EXPECT_EQ(b.Findings().join('|').toStdString(), "");
  b.window->EndCommand(true);
  b.Type(QStringLiteral("UNDO;"));
  EXPECT_EQ(b.BoardXml().toStdString(), before.toStdString());
}

TEST_F(MeanderCommandTest, OneSidedOnTheShorterSignalsSideOnlyItMeanders)
{
  tMeanderCommandBoard b;
  b.Type(QStringLiteral("MEANDER 0 (12 30.2) (> 25 34) (38 34);"));
  const double tolerance = b.drawing()->GetDesignRules()->dpMaxLengthDifference;
  EXPECT_GT(b.Wires("USB_N").size(), 8u);
  for (oWire* wire : b.Wires("USB_P"))
    EXPECT_TRUE(!wire->IsArc() && wire->y1 == Mm(30) && wire->y2 == Mm(30)) << "USB_P crosses straight";
  EXPECT_NEAR(b.Length("USB_P"), Mm(40), 1);
  EXPECT_NEAR(b.Length("USB_N"), Mm(40), tolerance);
  for (oWire* wire : b.Wires("USB_N"))
    EXPECT_GE(std::min(wire->y1, wire->y2), Mm(30.4)) << "loops on USB_N's side only";
  EXPECT_EQ(b.Findings().join('|').toStdString(), "");
}

TEST_F(MeanderCommandTest, APartnerTooFarOrNotParallelIsLeftAlone)
{
  const struct {
    const char* click;
    const char* place;
    const char* selected;
    const char* partner;
  } cases[] = {
      // One-sided, away from the partner.
      {"(15 35)", "(> 25 33) (35 33)", "FAR_P", "FAR_N"},
      {"(15 40)", "(> 25 38) (35 38)", "DP_P", "DP_N"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.selected);
    tMeanderCommandBoard b;
    const QString partner = b.XmlOfSignal(c.partner);
    b.Type(QStringLiteral("MEANDER 45mm ") + QLatin1String(c.click));
    ASSERT_TRUE(b.command() && b.command()->pickedObject);
    EXPECT_EQ(b.command()->partnerWire, nullptr);
    EXPECT_TRUE(b.Marked(c.selected));
    EXPECT_FALSE(b.Marked(c.partner));
    b.Type(QLatin1String(c.place) + QStringLiteral(";"));
    EXPECT_GT(b.Wires(c.selected).size(), 8u);
    EXPECT_EQ(b.XmlOfSignal(c.partner), partner);
    EXPECT_NEAR(b.Length(c.selected), Mm(45), b.drawing()->GetDesignRules()->dpMaxLengthDifference);
    EXPECT_EQ(b.Findings().join('|').toStdString(), "");
  }
  // The parallel partner near enough is taken and marked with the wire.
  tMeanderCommandBoard b;
  b.Type(QStringLiteral("MEANDER (15 30)"));
  ASSERT_TRUE(b.command());
  EXPECT_EQ(b.command()->partnerWire, b.Wires("USB_N").front());
  EXPECT_TRUE(b.Marked("USB_P") && b.Marked("USB_N"));
}

// A meander keeps clear of other signals' copper. DP_P's two-sided loops toward DP_N
// (no partner: not parallel), whose wire runs 0.4 to 0.6 mm away, would lie over it:
// even the smallest loops do not fit, and the wire stays straight. N1's loops for a
// target far beyond reach, with the mouse over LOCKED's wire 10 mm away, are held to
// what keeps the clearance to that wire and to the board's edge. Either way the info
// line shows in red how far the length got, and the rule check finds nothing.
TEST_F(MeanderCommandTest, LoopsKeepClearOfAnotherSignalsCopper)
{
  struct tMm {
    double x, y;
  };
  struct tCase {
    const char* signal;
    const char* target;
    tMm click, mouse;
    bool loops;
  };
  const tCase cases[] = {
      {"DP_P", "50mm", {15, 40}, {35, 41}, false},
      {"N1", "2000mm", {15, 5}, {35, 16}, true},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.signal);
    tMeanderCommandBoard b;
    ASSERT_TRUE(b.Findings().isEmpty()) << b.Findings().join('|').toStdString();
    const QString others = b.XmlOfSignal("DP_N") + b.XmlOfSignal("LOCKED");
    const double before = b.Length(c.signal);
    b.Type(QStringLiteral("MEANDER %1 (%2 %3)").arg(QLatin1String(c.target)).arg(c.click.x).arg(c.click.y));
    ASSERT_TRUE(b.command() && b.command()->pickedObject);
    b.MoveTo(c.mouse.x, c.mouse.y);
    ASSERT_TRUE(b.command()->meander);
    const QString info = b.command()->meander->StatusText();
    EXPECT_TRUE(info.startsWith(QStringLiteral("<b>%1</b><br><font color=red>").arg(QLatin1String(c.target))))
      << info.toStdString();
    b.ClickAt(c.mouse.x, c.mouse.y);
    EXPECT_EQ(b.Findings().join('|').toStdString(), "");
    EXPECT_EQ(b.XmlOfSignal("DP_N") + b.XmlOfSignal("LOCKED"), others);
    if (c.loops)
      EXPECT_GT(b.Length(c.signal), before + Mm(10)) << "the loops were left out";
    else
      EXPECT_NEAR(b.Length(c.signal), before, 1) << "loops over the other signal";
  }
}

TEST_F(MeanderCommandTest, NestedCommandsKeepOrDropTheMeander)
{
  // GRID leaves the canvas to the meander, which is still placed afterwards.
  {
    tMeanderCommandBoard b;
    b.Type(QStringLiteral("MEANDER 50mm (15 5)"));
    ASSERT_TRUE(b.command() && b.command()->pickedObject);
    b.Type(QStringLiteral("GRID MM;"));
    ASSERT_TRUE(b.command());
    EXPECT_TRUE(b.command()->pickedObject && b.command()->IsCarrying());
    EXPECT_TRUE(b.Marked("N1"));
    b.Type(QStringLiteral("(35 8);"));
    EXPECT_GT(b.Wires("N1").size(), 8u);
  }
  // UNDO takes the canvas: the meander lets go, the wire is no longer marked.
  {
    tMeanderCommandBoard b;
    const QString before = b.BoardXml();
    b.Type(QStringLiteral("MEANDER 50mm (15 5)"));
    b.Type(QStringLiteral("UNDO;"));
    ASSERT_TRUE(b.command());
    EXPECT_EQ(b.command()->pickedObject, nullptr);
    EXPECT_FALSE(b.command()->IsCarrying());
    EXPECT_FALSE(b.Marked("N1"));
    EXPECT_EQ(b.command()->GetPrompt(), QStringLiteral("Left-click to select wire to meander"));
    EXPECT_TRUE(b.canvas().GetInfoText().isEmpty());
    b.Type(QStringLiteral("(35 8);"));
    EXPECT_EQ(b.BoardXml(), before) << "the point selects nothing";
  }
  // Escape while placing lets go of the meander and the wire.
  {
    tMeanderCommandBoard b;
    b.Type(QStringLiteral("MEANDER 50mm"));
    b.ClickAt(15, 5);
    b.MoveTo(35, 8);
    ASSERT_TRUE(b.command() && b.command()->IsCarrying());
    QueueCommand(b.window->GetQueue(), new cEvent(evCancel), false);
    b.window->ProcessEvents();
    ASSERT_TRUE(b.command()) << "the command goes back to selecting";
    EXPECT_EQ(b.command()->pickedObject, nullptr);
    EXPECT_FALSE(b.command()->IsCarrying());
    EXPECT_EQ(b.command()->GetPrompt(), QStringLiteral("Left-click to select wire to meander"));
    EXPECT_FALSE(b.Marked("N1"));
    EXPECT_TRUE(b.canvas().GetInfoText().isEmpty());
    EXPECT_EQ(b.Wires("N1").size(), 1u);
  }
  // Ending the command while placing leaves no mark and no info line behind.
  {
    tMeanderCommandBoard b;
    b.Type(QStringLiteral("MEANDER 50mm"));
    b.ClickAt(15, 5);
    b.MoveTo(35, 8);
    SaveScreenshot(&b.canvas(), QStringLiteral("meander_carried_over_n1"));
    EXPECT_FALSE(b.canvas().GetInfoText().isEmpty());
    b.window->EndCommand(true);
    EXPECT_FALSE(b.Marked("N1"));
    EXPECT_TRUE(b.canvas().GetInfoText().isEmpty());
    EXPECT_EQ(b.canvas().GetTrackedObject(), nullptr);
  }
}

TEST_F(MeanderCommandTest, TheInfoLineFollowsTheCarriedMeander)
{
  tMeanderCommandBoard b;
  b.Type(QStringLiteral("MEANDER 45mm"));
  b.ClickAt(15, 5);
  b.MoveTo(35, 8);
  const QImage shot = SaveScreenshot(&b.canvas(), QStringLiteral("meander_command_info_line"));
  ASSERT_FALSE(shot.isNull());
  const QString shown = b.canvas().GetInfoText();
  EXPECT_TRUE(shown.startsWith(QLatin1String("<b>45mm</b><br><font color=green>"))) << shown.toStdString();
  // A typed target while placing shows at once; a mouse too near the wire for it, in red.
  b.Type(QStringLiteral("80mm"));
  SaveScreenshot(&b.canvas(), QStringLiteral("meander_command_new_target"));
  EXPECT_TRUE(b.canvas().GetInfoText().startsWith(QLatin1String("<b>80mm</b>"))) << b.canvas().GetInfoText().toStdString();
  b.MoveTo(35, 5.5);
  SaveScreenshot(&b.canvas(), QStringLiteral("meander_command_short"));
  const QString shortfall = b.canvas().GetInfoText();
  EXPECT_TRUE(shortfall.startsWith(QLatin1String("<b>80mm</b><br><font color=red>"))) << shortfall.toStdString();
  // The meander draws no objects into the board while it follows the mouse.
  EXPECT_EQ(b.Wires("N1").size(), 1u);
}

TEST(MeanderCommand, OnlyABoardTakesTheCommand)
{
  const QStringList texts = MessagesOfLineInSchematic(QStringLiteral("MEANDER;"));
  EXPECT_TRUE(texts.join(QLatin1Char('\n')).contains(QStringLiteral("The Meander command can only be used in a board!")))
      << texts.join(QLatin1Char('|')).toStdString();
}


TEST(MeanderCommand, CommandLineRunsWriteTheBoardTheEditorMakes)
{
  const QString line = QStringLiteral("MEANDER 50mm (15 5) (35 8)");
  const CommandLineRun::tResult run = CommandLineRun::Run(MeanderCommandTests::FixtureText(), QStringLiteral("meander.brd"), line);
  EXPECT_FALSE(run.process.timedOut);
  EXPECT_EQ(run.process.exitCode, 0) << run.process.standardError.constData();
  tMeanderCommandBoard b;
  const QString untouched = b.BoardXml();
  b.Type(line + QStringLiteral(";"));
  const QString expected = b.BoardXml();
  EXPECT_NE(expected, untouched) << "the meander changed the board";
  EXPECT_EQ(run.board.toStdString(), expected.trimmed().toStdString());
}
