// RIPUP on the ripup board: typed signal names, patterns, "!" and "@", the end of the
// command, clicks in the ripup modes, right clicks, Esc, the context menu's mode and the
// quick actions; every change is one undo step that UNDO takes back to the byte.
#include "ripup_board.h"

#include "routing/d_ripup.h"

#include "Document/DocumentSelection.h"
#include "checks/drcerrors.h"
#include "commands/d_group.h"
#include "editor/palettes.h"
#include "message_answers.h"
#include "screenshot.h"
#include "u_ctrl/objectcontextmenu.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

using RipupBoard::tRipupBoard;

namespace {

const char* const Untouched[] = {
    "V 10,15; V 5,20; W 10,10>10,15 L1; W 10,15>10,20 L16; W 10,20>5,20 L16", // GND
    "W 13,10>13,20 L1",                                                      // VCC
    "W 30,30>30,35 L1",                                                      // D0
    "W 33,30>33,35 L1",                                                      // D1
};
const char* const SignalNames[] = {"GND", "VCC", "D0", "D1"};

// Which of GND, VCC, D0 and D1 are still routed as they were: "1" each one untouched.
QString Routed(tRipupBoard& b)
{
  QString marks;
  for (int i = 0; i < 4; ++i)
    marks += b.Copper(SignalNames[i]) == QLatin1String(Untouched[i]) ? QLatin1Char('1') : QLatin1Char('0');
  return marks;
}

class RipupCommandTest : public RouteBoard::tFreshPolygonMap {
protected:
  void SetUp() override
  {
    RouteBoard::tFreshPolygonMap::SetUp();
    cCmdRipup::ripupModeOverride = -1;
  }
};

// The run flags are the process's: later tests see RIPUP's initial word again.
struct tKeepRunFlags {
  uint16_t flags = FindCommandByCode(cmdRipup)->runFlags;
  ~tKeepRunFlags() { SetRunFlags(flags); }
  static void SetRunFlags(uint16_t value) { const_cast<cCommandTableEntry*>(FindCommandByCode(cmdRipup))->runFlags = value; }
};

// Whether the object menu offers the running RIPUP's "Group: Ripup" submenu.
bool OffersGroupMenu(tRipupBoard& b)
{
  cObjectContextMenu menu(nullptr, b.WireOf("GND", 0), FindCommandByCode(cmdRipup), true, false, true);
  for (QAction* action : menu.actions())
    if (action->menu() && action->text() == QLatin1String("Group: Ripup"))
      return true;
  return false;
}

} // namespace

TEST_F(RipupCommandTest, TypedLines)
{
  const struct {
    const char* line;
    QList<int> answers;
    const char* routed; // GND VCC D0 D1 after the line
    bool fillKept;
    int steps;
    const char* message; // shown, or null for none
  } cases[] = {
      {"RIPUP;", {mbYes}, "0000", true, 1, "Ripup all signals?"},
      {"RIPUP;", {mbNo}, "1111", true, 0, "Ripup all signals?"},
      {"RIPUP @;", {}, "1111", false, 0, nullptr},
      {"RIPUP ! GND VCC;", {}, "1100", true, 1, nullptr},
      {"RIPUP !;", {}, "0000", true, 1, nullptr},
      {"RIPUP GND;", {}, "0111", false, 1, nullptr},
      {"RIPUP d*;", {}, "1100", true, 2, nullptr},
      {"RIPUP GND !;", {}, "0111", false, 1, "'!' must appear before any signal name!"},
      {"RIPUP GND @;", {}, "0111", false, 1, "'@' must appear before any signal name!"},
      {"RIPUP ! ! GND;", {}, "1111", true, 0, "Only one '!' allowed!"},
      {"RIPUP XX VCC;", {}, "1111", true, 0, "Signal not found: XX"},
      // A part's name where no signal has it: the part's connections, each part one
      // step; the signals' polygons keep their fills.
      {"RIPUP R1;", {}, "0011", true, 1, nullptr},
      {"RIPUP r*;", {}, "0000", true, 3, nullptr},
      // "!" and "@" speak of signals only.
      {"RIPUP ! R1;", {}, "1111", true, 0, "Signal not found: R1"},
      {"RIPUP @ R1;", {}, "1111", true, 0, "Signal not found: R1"},
  };
  for (const auto& c : cases) {
    tRipupBoard b;
    oPolygon* polygon = b.Poured("GND");
    ASSERT_TRUE(polygon && polygon->IsCalculated());
    const QString before = b.BoardXml();
    const int steps = b.UndoSteps();
    cMessageAnswers answers;
    for (int answer : c.answers)
      answers.Answer(answer);
    b.Type(QLatin1String(c.line));
    EXPECT_EQ(Routed(b), QLatin1String(c.routed)) << c.line;
    EXPECT_EQ(polygon->IsCalculated(), c.fillKept) << c.line;
    EXPECT_EQ(b.UndoSteps() - steps, c.steps) << c.line;
    if (c.message)
      EXPECT_TRUE(answers.Contains(QLatin1String(c.message))) << c.line << answers.Texts().join('|').toStdString();
    else
      EXPECT_TRUE(answers.Messages().isEmpty()) << c.line << answers.Texts().join('|').toStdString();
    EXPECT_FALSE(b.running() && b.running()->GetCode() == cmdRipup) << c.line << ": the command ended";
    for (int i = 0; i < c.steps; ++i)
      b.Type(QStringLiteral("UNDO;"));
    EXPECT_EQ(b.BoardXml(), before) << c.line;
    // Nothing stays marked for a later pass.
    EXPECT_TRUE(b.Marked(ofVisited).isEmpty()) << c.line;
  }
}

TEST_F(RipupCommandTest, TheWholeSignalKeepsViasWhileTheirLayerIsHidden)
{
  tRipupBoard b({18});
  b.Type(QStringLiteral("RIPUP GND;"));
  EXPECT_EQ(b.Copper("GND"), QLatin1String("A 10,10>10,15; A 10,15>10,20; A 5,20>10,20; V 10,15; V 5,20"));
}

// A part's name rips up its connections and nothing else: from each of its pads across
// vias and layers up to the next pad, where the rest of a signal begins.
TEST_F(RipupCommandTest, APartsNameRipsUpItsConnectionsUpToTheNextPads)
{
  tRipupBoard b;
  b.Type(QStringLiteral("RIPUP R1;"));
  // R1-1 to R2-1 over the via V1 becomes one airwire, V1 gone with it; R2-1's stub to
  // V2 is R2's and stays.
  EXPECT_EQ(b.Copper("GND"), QLatin1String("A 10,10>10,20; V 5,20; W 10,20>5,20 L16"));
  EXPECT_EQ(b.Copper("VCC"), QLatin1String("A 13,10>13,20"));
  EXPECT_EQ(b.Copper("D0"), QLatin1String(Untouched[2]));
  // A locked wire stays as RIPUP leaves it everywhere else.
  b.Type(QStringLiteral("RIPUP U1;"));
  EXPECT_EQ(b.Copper("LCK"), QLatin1String("W 40,10>43,10 L1"));
  // A part whose connections are airwires already: nothing changes, nothing is said.
  cMessageAnswers answers;
  const QString before = b.BoardXml();
  b.Type(QStringLiteral("RIPUP R1;"));
  EXPECT_EQ(b.BoardXml(), before);
  EXPECT_TRUE(answers.Messages().isEmpty()) << answers.Texts().join('|').toStdString();
}

TEST_F(RipupCommandTest, ClicksInTheDefaultModeWithModifiers)
{
  const struct {
    Qt::KeyboardModifiers modifiers;
    const char* gnd;
  } cases[] = {
      {Qt::NoModifier, "A 10,10>10,15; V 10,15; V 5,20; W 10,15>10,20 L16; W 10,20>5,20 L16"},
      {Qt::ControlModifier, "A 10,10>10,20; V 5,20; W 10,20>5,20 L16"},
      {Qt::ControlModifier | Qt::AltModifier, "A 10,10>10,20"},
  };
  for (const auto& c : cases) {
    tRipupBoard b;
    cMessageAnswers answers;
    b.Type(QStringLiteral("RIPUP"));
    ASSERT_TRUE(b.running() && b.running()->GetCode() == cmdRipup);
    b.ClickAt(10, 12, Qt::LeftButton, c.modifiers);
    EXPECT_EQ(b.Copper("GND"), QLatin1String(c.gnd)) << int(c.modifiers);
    EXPECT_EQ(b.drawing()->GetSettings().ripupMode, 0) << int(c.modifiers);
    EXPECT_EQ(b.Copper("VCC"), QLatin1String(Untouched[1]));
  }
}

TEST_F(RipupCommandTest, ClicksInTheStoredModes)
{
  const struct {
    const char* setup; // typed before RIPUP
    double x, y;
    const char* gnd;
  } cases[] = {
      {"SET RIPUP_MODE CONNECTED_SAME_LAYER;", 10, 15, Untouched[0]}, // on the via: nothing
      {"SET RIPUP_MODE CONNECTED_SAME_LAYER;", 10, 12,
       "A 10,10>10,15; V 10,15; V 5,20; W 10,15>10,20 L16; W 10,20>5,20 L16"},
      {"SET RIPUP_MODE CONNECTED;", 10, 12, "A 10,10>10,20; V 5,20; W 10,20>5,20 L16"},
      {"SET RIPUP_MODE SIGNAL;", 10, 12, "A 10,10>10,20"},
  };
  for (const auto& c : cases) {
    tRipupBoard b;
    cMessageAnswers answers;
    b.Type(QLatin1String(c.setup));
    const int mode = b.drawing()->GetSettings().ripupMode;
    b.Type(QStringLiteral("RIPUP"));
    b.ClickAt(c.x, c.y);
    EXPECT_EQ(b.Copper("GND"), QLatin1String(c.gnd)) << c.setup << c.y;
    EXPECT_EQ(b.drawing()->GetSettings().ripupMode, mode);
  }
}

TEST_F(RipupCommandTest, ElementPairsHoldTheFirstAndRipUpBetween)
{
  tRipupBoard b;
  cMessageAnswers answers;
  b.Type(QStringLiteral("SET RIPUP_MODE ELEMENT_ELEMENT;"));
  b.Type(QStringLiteral("RIPUP"));
  cCmdRipup* ripup = dynamic_cast<cCmdRipup*>(b.running());
  ASSERT_TRUE(ripup);
  b.ClickAt(11.5, 10);
  EXPECT_EQ(ripup->GetHeldElement(), b.Element("R1"));
  b.ClickAt(11.5, 10);
  EXPECT_EQ(ripup->GetHeldElement(), b.Element("R1")) << "the same element stays held";
  EXPECT_EQ(Routed(b), QLatin1String("1111"));
  // R3 shares no signal with R1.
  b.ClickAt(31.5, 30);
  EXPECT_TRUE(answers.Contains(QStringLiteral("Nothing to ripup!")));
  EXPECT_EQ(ripup->GetHeldElement(), nullptr);
  EXPECT_EQ(Routed(b), QLatin1String("1111"));
  b.ClickAt(11.5, 10);
  b.ClickAt(11.5, 20);
  EXPECT_EQ(ripup->GetHeldElement(), nullptr);
  EXPECT_EQ(b.Copper("GND"), QLatin1String("A 10,10>10,20; V 5,20; W 10,20>5,20 L16"));
  EXPECT_EQ(b.Copper("VCC"), QLatin1String("A 13,10>13,20"));
  // Esc drops a held element and keeps the command. Every layer of the board draws in
  // colour 4: its highlight is the held element's.
  const QColor lit = PaletteColor(0, 4, true);
  const int unlit = RouteBoard::CountPixels(SaveScreenshot(&b.canvas(), QStringLiteral("ripup_element_none")), lit);
  b.ClickAt(31.5, 30);
  EXPECT_EQ(ripup->GetHeldElement(), b.Element("R3"));
  EXPECT_GT(RouteBoard::CountPixels(SaveScreenshot(&b.canvas(), QStringLiteral("ripup_element_held")), lit),
            unlit + 100);
  ripup->KeyPress(Qt::Key_Escape, 0);
  EXPECT_EQ(ripup->GetHeldElement(), nullptr);
  EXPECT_EQ(b.running(), ripup);
  EXPECT_EQ(RouteBoard::CountPixels(SaveScreenshot(&b.canvas(), QStringLiteral("ripup_element_dropped")), lit), unlit);
}

// The program's list of check findings outlives the boards: a board ripped up and
// undone leaves the live check's findings of its restored wires there, and they must go
// with the board, not show over the next one (where R3's pads, held, were covered by
// the hatch of the earlier board's wire stubs).
TEST_F(RipupCommandTest, FindingsOfAClosedBoardDoNotCoverTheNextOnesHeldElement)
{
  cDrcErrorHandler& list = cDrcErrorHandler::Instance();
  const int findingsBefore = list.GetErrorCount(false);
  for (const char* line : {"RIPUP ! GND VCC;", "RIPUP;"}) {
    SCOPED_TRACE(line);
    {
      tRipupBoard earlier;
      cMessageAnswers answers;
      answers.Answer(mbYes);
      earlier.Type(QLatin1String(line));
      earlier.Type(QStringLiteral("UNDO;"));
      ASSERT_GT(list.GetErrorCount(false), findingsBefore) << "the live check found the restored wires' stubs";
    }
    EXPECT_EQ(list.GetErrorCount(false), findingsBefore) << "the closed board's findings went with it";
    tRipupBoard b;
    cMessageAnswers answers;
    b.Type(QStringLiteral("SET RIPUP_MODE ELEMENT_ELEMENT;"));
    b.Type(QStringLiteral("RIPUP"));
    cCmdRipup* ripup = dynamic_cast<cCmdRipup*>(b.running());
    ASSERT_TRUE(ripup);
    // A change, which the live check looks at and then shows its findings over.
    b.ClickAt(11.5, 10);
    b.ClickAt(11.5, 20);
    ASSERT_EQ(b.Copper("VCC"), QLatin1String("A 13,10>13,20"));
    const QColor lit = PaletteColor(0, 4, true);
    const int unlit = RouteBoard::CountPixels(SaveScreenshot(&b.canvas(), QStringLiteral("ripup_after_none")), lit);
    b.ClickAt(31.5, 30);
    ASSERT_EQ(ripup->GetHeldElement(), b.Element("R3"));
    EXPECT_GT(RouteBoard::CountPixels(SaveScreenshot(&b.canvas(), QStringLiteral("ripup_after_held")), lit),
              unlit + 100);
  }
}

// Esc, which the editor window hands to the running RIPUP: in the element-pair mode
// without a held element it does nothing; otherwise, with no candidates open, it queues
// the end of the command and raises the flag the editor raises on its own Esc.
TEST_F(RipupCommandTest, EscEndsTheCommandAndRaisesTheEditorsEscFlag)
{
  struct {
    const char* mode;
    bool ends;
  } cases[] = {{"SIGNAL", true}, {"DEFAULT", true}, {"ELEMENT_ELEMENT", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    tRipupBoard b;
    b.Type(QStringLiteral("SET RIPUP_MODE %1;").arg(QLatin1String(c.mode)));
    b.Type(QStringLiteral("RIPUP"));
    cCmdRipup* ripup = dynamic_cast<cCmdRipup*>(b.running());
    ASSERT_TRUE(ripup);
    GroupDeselectionDone = false;
    ripup->KeyPress(Qt::Key_Escape, 0);
    EXPECT_EQ(GroupDeselectionDone, c.ends);
    b.window->ProcessEvents();
    if (c.ends)
      EXPECT_EQ(dynamic_cast<cCmdRipup*>(b.running()), nullptr) << "the default command follows";
    else
      EXPECT_EQ(b.running(), ripup);
    EXPECT_EQ(Routed(b), QLatin1String("1111")) << "Esc rips nothing up";
  }
  GroupDeselectionDone = false;
}

TEST_F(RipupCommandTest, RightClicksCycleTheModeAndClearTheGroupBit)
{
  const tKeepRunFlags keep;
  tRipupBoard b;
  b.Type(QStringLiteral("RIPUP"));
  cCmdRipup* ripup = dynamic_cast<cCmdRipup*>(b.running());
  ASSERT_TRUE(ripup);
  const struct {
    uint32_t flags;
    int mode;
  } steps[] = {{0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 0}, {pmShift, 4}, {pmShift, 3}};
  for (const auto& step : steps) {
    ripup->RightClick(0, 0, pmRightButton | step.flags);
    EXPECT_EQ(b.drawing()->GetSettings().ripupMode, step.mode);
  }
  EXPECT_EQ(FindCommandByCode(cmdRipup)->runFlags, 0x12) << "only the group bit goes";
  EXPECT_FALSE(OffersGroupMenu(b)) << "no \"Group: Ripup\" submenu after a cycle";
  b.drawing()->GetSettings().ripupMode = 6;
  ripup->RightClick(0, 0, pmRightButton | pmShift);
  EXPECT_EQ(b.drawing()->GetSettings().ripupMode, 0);
  b.drawing()->GetSettings().ripupMode = 5;
  ripup->RightClick(0, 0, pmRightButton);
  EXPECT_EQ(b.drawing()->GetSettings().ripupMode, 1);
}

TEST_F(RipupCommandTest, TheMenuModeActsOnceAndLeavesTheStoredMode)
{
  tRipupBoard b;
  cCmdRipup::SetRipupModeFromMenu(QStringLiteral("Signal"));
  EXPECT_EQ(cCmdRipup::ripupModeOverride, 3);
  b.Type(QStringLiteral("RIPUP"));
  b.ClickAt(10, 12);
  EXPECT_EQ(b.Copper("GND"), QLatin1String("A 10,10>10,20"));
  EXPECT_EQ(cCmdRipup::ripupModeOverride, -1);
  EXPECT_EQ(b.drawing()->GetSettings().ripupMode, 0);
  b.ClickAt(13, 15);
  EXPECT_EQ(b.Copper("VCC"), QLatin1String("A 13,10>13,20"));
  EXPECT_EQ(Routed(b).mid(2), QLatin1String("11")) << "the next click is a plain one again";
}

TEST_F(RipupCommandTest, LockedWiresStayAndQuickActionsAreOneStep)
{
  tRipupBoard b;
  b.Type(QStringLiteral("RIPUP"));
  b.ClickAt(41.5, 10);
  EXPECT_EQ(b.Copper("LCK"), QLatin1String("W 40,10>43,10 L1"));
  b.window->EndCommand(true);

  cDocumentSelection* selection = b.drawing()->GetSelection();
  ASSERT_TRUE(selection);
  const struct {
    const char* name;
    std::function<bool(oDrawing*)> action;
    std::vector<oAny*> selected;
    const char* vcc;
  } cases[] = {
      {"objects", cCmdRipup::QuickRipupObjects, {b.WireOf("VCC", 0)}, "A 13,10>13,20"},
      {"signals", cCmdRipup::QuickRipupSignals, {b.WireOf("VCC", 0)}, "A 13,10>13,20"},
      {"connected", [](oDrawing* d) { return cCmdRipup::QuickRipupConnectedCopper(d, false); },
       {b.WireOf("VCC", 0)}, "A 13,10>13,20"},
      {"between", cCmdRipup::QuickRipupBetweenComponents, {b.Element("R1"), b.Element("R2")}, "A 13,10>13,20"},
  };
  for (const auto& c : cases) {
    const QString before = b.BoardXml();
    cSelectionSet set;
    for (oAny* object : c.selected)
      set.insert(object);
    selection->SetObjects(set);
    const int steps = b.UndoSteps();
    EXPECT_TRUE(c.action(b.drawing())) << c.name;
    EXPECT_EQ(b.Copper("VCC"), QLatin1String(c.vcc)) << c.name;
    EXPECT_EQ(b.UndoSteps(), steps + 1) << c.name;
    selection->Clear();
    b.Type(QStringLiteral("UNDO;"));
    EXPECT_EQ(b.BoardXml(), before) << c.name;
  }
}

TEST_F(RipupCommandTest, ClicksInExclusionModeSpareTheirSignals)
{
  tRipupBoard b;
  cMessageAnswers answers;
  const QString before = b.BoardXml();
  const int steps = b.UndoSteps();
  b.Type(QStringLiteral("RIPUP !"));
  ASSERT_TRUE(b.running() && b.running()->GetCode() == cmdRipup);
  b.ClickAt(13, 15);
  EXPECT_EQ(Routed(b), QLatin1String("1111")) << "a click only spares VCC";
  b.Type(QStringLiteral(";"));
  EXPECT_EQ(Routed(b), QLatin1String("0100"));
  EXPECT_TRUE(answers.Messages().isEmpty()) << answers.Texts().join('|').toStdString();
  EXPECT_EQ(b.UndoSteps(), steps + 1);
  b.Type(QStringLiteral("UNDO;"));
  EXPECT_EQ(b.BoardXml(), before);
  EXPECT_TRUE(b.Marked(ofVisited).isEmpty());
}

TEST_F(RipupCommandTest, ARightClickWithAGroupRipsUpTheGroupsCopper)
{
  const tKeepRunFlags keep;
  tRipupBoard b;
  cMessageAnswers answers;
  const QString before = b.BoardXml();
  // VCC's wire and the SMDs at its ends; GND's copper stays outside.
  b.Type(QStringLiteral("GROUP (12 9) (14 9) (14 21) (12 21) (12 9);"));
  const int steps = b.UndoSteps();
  b.Type(QStringLiteral("RIPUP"));
  cCmdRipup* ripup = dynamic_cast<cCmdRipup*>(b.running());
  ASSERT_TRUE(ripup);
  tKeepRunFlags::SetRunFlags(0x12);
  EXPECT_FALSE(OffersGroupMenu(b));
  ripup->RightClick(b.PX(13), b.PY(15), pmRightButton | pmControl);
  EXPECT_EQ(b.Copper("VCC"), QLatin1String("A 13,10>13,20"));
  EXPECT_EQ(Routed(b), QLatin1String("1011"));
  EXPECT_EQ(FindCommandByCode(cmdRipup)->runFlags, 0x52) << "the group bit is set";
  EXPECT_EQ(b.UndoSteps(), steps + 1);
  EXPECT_EQ(b.drawing()->GetSettings().ripupMode, 0) << "no mode step";
  EXPECT_TRUE(OffersGroupMenu(b));
  b.window->EndCommand(true);
  b.Type(QStringLiteral("UNDO;"));
  EXPECT_EQ(b.BoardXml(), before);
}
