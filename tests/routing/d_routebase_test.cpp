// The base of the route commands in a headless board window, through a spy command the
// factory builds for ROUTE: layer stepping with SPACE, the display without high
// contrast while a route command lives, typed points, and the select line.
#include "route_board.h"

#include "editor/palettes.h"
#include "model/o_multip.h"
#include "model/o_polygo.h"
#include "optionvariables.h"
#include "routing/anypolymap.h"
#include "routing/d_routebase.h"
#include "settings.h"

#include "screenshot.h"

#include <QColor>
#include <QImage>
#include <QKeyEvent>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace RouteBaseTest {

using namespace RouteBoard;

// Records what reaches it of the route base.
class tSpyRoute : public cCmdRouteBase
{
public:
  eCommandState Start() override
  {
    // Layers 1 to 16 are the set the spy works with, and csContinue leaves it running, so a test
    // can still reach it through running() after typing ROUTE.
    cLayerSet copper;
    copper.InsertRange(1, 16);
    SetLayerSet(copper, true);
    return csContinue;
  }
  void UpdatePrompt() override { SetPrompt(QStringLiteral("spy")); }
  bool RawLeftPress(tPoint point, uint32_t) override
  {
    presses.push_back(point);
    return true;
  }
  void Suspend(bool takesCanvas) override
  {
    // The base acts first, so the value read next is the switch as the base leaves it for the
    // nested command. Reading it before the call would record the route command's own display
    // instead.
    cCmdRouteBase::Suspend(takesCanvas);
    contrastWhileSuspended = OptionVariables.highContrast;
  }
  void Resume() override
  {
    // As in Suspend, the base goes first, so the recorded value is the one the resumed command
    // draws with.
    cCmdRouteBase::Resume();
    contrastAfterResume = OptionVariables.highContrast;
  }

  std::vector<tPoint> presses;
  // Both records start at -1, which neither false (0) nor true (1) can produce, so a test that
  // expects 0 also fails when the call never came.
  int contrastWhileSuspended = -1;
  int contrastAfterResume = -1;
};

// The board in its window, with ROUTE built as the spy while it lives.
class tRouteWindow : public tRouteBoard
{
public:
  explicit tRouteWindow(const QByteArray& text) : tRouteBoard(text)
  {
    // Only cmdRoute is replaced. The hook returns null for every other code, and a test still
    // types DISPLAY while the hook is set.
    previous = SetCommandBuilderHook([](int code) -> cCommand* {
      return code == cmdRoute ? new tSpyRoute() : nullptr;
    });
  }
  ~tRouteWindow()
  {
    // The spy is ended while the window still exists, since this body runs before the base class
    // is torn down. The earlier hook goes back afterwards, so later tests get the ordinary ROUTE.
    window->EndCommand(true);
    SetCommandBuilderHook(previous);
  }
  // Null when the running command is not the spy, so tests check the result before using it. The
  // pointer is good only while that ROUTE lives.
  tSpyRoute* Spy() { return dynamic_cast<tSpyRoute*>(running()); }
  void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
  {
    // The event is handed straight to the window, without needing keyboard focus, and pending
    // events then run so that callers can read the resulting layer at once.
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    window->HandleKeyPress(&event);
    window->ProcessEvents();
  }
  int Current() { return drawing()->GetSettings().GetCurrentLayer(); }

private:
  cCommandBuilder previous;
};

// Sets the in-memory high-contrast switch for a test and puts the user's back.
class tContrast
{
public:
  explicit tContrast(bool on) { OptionVariables.highContrast = on; }
  ~tContrast() { OptionVariables.highContrast = saved; }

private:
  // This initializer runs before the constructor's body although it stands below it, so it catches
  // the user's value before the switch is overwritten.
  bool saved = OptionVariables.highContrast;
};

using RouteBase = tFreshPolygonMap;

TEST_F(RouteBase, SpaceStepsThroughTheAvailableRouteLayers)
{
  // Hiding 2, 3, 4 and 16 is expected to leave layer 1 alone, so the step goes all the way round
  // and ends where it began. With only 2 and 4 hidden, a step from 1 passes over 2 and lands on 3.
  const struct {
    const char* name;
    QList<int> hidden;
    int from;
    Qt::KeyboardModifiers modifiers;
    int to;
  } rows[] = {
      {"forward from 16 wraps to 1", {2, 3, 4}, 16, Qt::NoModifier, 1},
      {"Shift steps back from 1 to 16", {2, 3, 4}, 1, Qt::ShiftModifier, 16},
      {"Ctrl+SPACE steps as SPACE does", {2, 3, 4}, 16, Qt::ControlModifier, 1},
      {"Meta+Shift+SPACE steps back", {2, 3, 4}, 1, Qt::MetaModifier | Qt::ShiftModifier, 16},
      {"a hidden route layer is skipped", {2, 4}, 1, Qt::NoModifier, 3},
      {"the only available layer stays", {2, 3, 4, 16}, 1, Qt::NoModifier, 1},
  };
  for (const auto& row : rows) {
    tRouteWindow w(Text(Signal("S", Wire(0, 0, 5, 0)), QString(), row.hidden));
    w.drawing()->GetSettings().SetCurrentLayer(row.from);
    w.Type(QStringLiteral("ROUTE"));
    ASSERT_NE(w.Spy(), nullptr) << row.name;
    w.Press(Qt::Key_Space, row.modifiers);
    EXPECT_EQ(w.Current(), row.to) << row.name;
    // Other keys do nothing.
    w.Press(Qt::Key_A);
    EXPECT_EQ(w.Current(), row.to) << row.name;
  }
}

TEST_F(RouteBase, StepRouteLayerOverASetWithoutAvailableLayersMakesOnePass)
{
  tRouteWindow w(Text(QString()));
  w.Type(QStringLiteral("ROUTE"));
  ASSERT_NE(w.Spy(), nullptr);
  // Every route layer hidden, the current one too.
  for (int layer = 1; layer <= 16; ++layer)
    w.drawing()->GetSettings().GetLayerInfo().flags[layer] &= uint8_t(~0x04);
  cLayerSet copper;
  copper.InsertRange(1, 16);
  // With no layer to land on, the search must stop after one round and return its starting layer:
  // 16 forward, 1 backward. The empty set gives back 5, although 5 is not a member.
  EXPECT_EQ(w.Spy()->StepRouteLayer(copper, 16, true), 16);
  EXPECT_EQ(w.Spy()->StepRouteLayer(copper, 1, false), 1);
  EXPECT_EQ(w.Spy()->StepRouteLayer(cLayerSet(), 5, true), 5);
  cLayerSet choices;
  EXPECT_NO_FATAL_FAILURE(w.Spy()->GetLayerChoices(choices));
  EXPECT_TRUE(choices.IsEmpty());
}

TEST_F(RouteBase, HighContrastIsOffWhileARouteCommandLives)
{
  // Declared before the window so that it is destroyed after it: ending the route command switches
  // high contrast back on, and only then does the user's own value return.
  const tContrast user(true);
  tRouteWindow w(Text(Signal("S", Wire(0, 0, 5, 0))));
  w.Type(QStringLiteral("ROUTE"));
  ASSERT_NE(w.Spy(), nullptr);
  EXPECT_FALSE(OptionVariables.highContrast);
  // A nested DISPLAY does not take the canvas: it shows the user's setting; the route
  // command comes back without high contrast.
  w.Type(QStringLiteral("DISPLAY 21;"));
  // Fetched again because the running command changed during DISPLAY. A null here would mean that
  // the route command did not come back.
  tSpyRoute* spy = w.Spy();
  ASSERT_NE(spy, nullptr);
  EXPECT_EQ(spy->contrastWhileSuspended, 1);
  EXPECT_EQ(spy->contrastAfterResume, 0);
  EXPECT_FALSE(OptionVariables.highContrast);
  w.window->EndCommand(true);
  EXPECT_TRUE(OptionVariables.highContrast);
}

TEST_F(RouteBase, ANestedCommandThatTakesTheCanvasKeepsTheRouteDisplay)
{
  const tContrast user(true);
  tRouteWindow w(Text(Signal("S", Wire(0, 0, 5, 0))));
  w.Type(QStringLiteral("ROUTE"));
  tSpyRoute* spy = w.Spy();
  ASSERT_NE(spy, nullptr);
  // Called directly with true, in place of a real nested command. High contrast stays off here,
  // whereas DISPLAY in the test above sees it on.
  spy->Suspend(true);
  EXPECT_EQ(spy->contrastWhileSuspended, 0);
  spy->Resume();
  EXPECT_EQ(spy->contrastAfterResume, 0);
}

TEST_F(RouteBase, ATypedPointReachesTheLeftPress)
{
  tRouteWindow w(Text(Signal("S", Wire(0, 0, 5, 0))));
  // There is no closing semicolon, so ROUTE is still running when Spy() looks for it.
  w.Type(QStringLiteral("ROUTE (1 2)"));
  tSpyRoute* spy = w.Spy();
  ASSERT_NE(spy, nullptr);
  ASSERT_EQ(spy->presses.size(), 1u);
  EXPECT_TRUE(spy->presses[0] == At(1, 2));
  EXPECT_TRUE(spy->WantsRawMouse(cEvent()));
}

// ---------------------------------------------------------------------------------
// The select line. The pad of E1 is round, 1.6 mm across at (10, 10): its box reaches
// (10.8, 10.8), its copper only 0.8 mm from the centre.

QString PolygonOf(const char* signal)
{
  // A square from (20, 20) to (30, 30) on layer 16, the layer the select line test makes current,
  // so a crossing that selects nothing is not explained by the layer.
  return Signal(signal, QStringLiteral("<polygon width=\"0.2\" layer=\"16\">\n"
                                       "<vertex x=\"20\" y=\"20\"/>\n<vertex x=\"30\" y=\"20\"/>\n"
                                       "<vertex x=\"30\" y=\"30\"/>\n<vertex x=\"20\" y=\"30\"/>\n"
                                       "</polygon>\n"));
}

TEST_F(RouteBase, TheSelectLineTakesTheSignalCopperItCrosses)
{
  // The second line runs along x + y = 21.4. It cuts the box corner, where the sum is 21.6, but
  // passes about 0.99 mm from the centre, beyond the 0.8 mm radius. The two wire rows cross x = 2
  // at y = 5 and y = 15, both within their wires, so only the layer decides between them.
  const struct {
    const char* name;
    double x1, y1, x2, y2;
    const char* selected;
  } rows[] = {
      {"through the pad", 9, 9, 11, 11, "P1"},
      {"through the pad's box but not its copper", 10.4, 11.0, 11.0, 10.4, ""},
      {"across a polygon of a signal", 19, 25, 31, 25, ""},
      {"across a wire of the current layer", 0, 3, 4, 7, "W 2,2>2,8 L16"},
      {"across a wire of another layer", 0, 13, 4, 17, ""},
  };
  for (const auto& row : rows) {
    tRouteBoard b(Text(Signal("S", Ref("1") + Wire(2, 2, 2, 8, 16) + Wire(2, 12, 2, 18, 1)) + PolygonOf("P")));
    b.drawing()->GetSettings().SetCurrentLayer(16);
    cSelectLine line(&b.canvas());
    line.Begin(At(row.x1, row.y1));
    line.Update(At(row.x2, row.y2), 0);
    EXPECT_EQ(tRouteBoard::Names(line.GetSelection()->GetItems()), QString::fromLatin1(row.selected)) << row.name;
    // This holds for the rows that select nothing too: the canvas refers to the line's selection
    // object even while it is empty.
    EXPECT_EQ(b.canvas().GetHighlightObject(), line.GetSelection()) << row.name;
    EXPECT_EQ(b.canvas().GetTrackedWire(), line.GetLine()) << row.name;
  }
}

TEST_F(RouteBase, TakingTheSelectionRemovesLineAndHighlight)
{
  tRouteBoard b(Text(Signal("S", Ref("1"))));
  b.drawing()->GetSettings().SetCurrentLayer(16);
  cSelectLine line(&b.canvas());
  line.Begin(At(9, 9));
  line.Update(At(11, 11), 0);
  // The caller receives the objects in its own vector, which stays filled while the line's
  // selection is emptied and the canvas lets go of both.
  const std::vector<oAny*> taken = line.TakeSelection();
  EXPECT_EQ(tRouteBoard::Names(taken), QStringLiteral("P1"));
  EXPECT_EQ(line.GetLine(), nullptr);
  EXPECT_TRUE(line.GetSelection()->GetItems().empty());
  EXPECT_EQ(b.canvas().GetHighlightObject(), nullptr);
  EXPECT_EQ(b.canvas().GetTrackedWire(), nullptr);
  EXPECT_TRUE(b.answers.Messages().isEmpty());
}

TEST_F(RouteBase, ASecondBeginReportsAndReplacesTheLine)
{
  tRouteBoard b(Text(Signal("S", Ref("1"))));
  cSelectLine line(&b.canvas());
  line.Begin(At(1, 1));
  line.Update(At(11, 11), 0);
  line.Begin(At(3, 4));
  // Only the source path is matched, so the rest of the message may change freely.
  EXPECT_TRUE(b.answers.Contains(QStringLiteral("routing/d_routebase.cpp")));
  ASSERT_NE(line.GetLine(), nullptr);
  // The new line has no length yet, with both ends at (3, 4). The canvas tracks and highlights
  // nothing until the next Update.
  EXPECT_TRUE(line.GetLine()->OneEnd() == At(3, 4));
  EXPECT_TRUE(line.GetLine()->OtherEnd() == At(3, 4));
  EXPECT_EQ(b.canvas().GetTrackedWire(), nullptr);
  EXPECT_EQ(b.canvas().GetHighlightObject(), nullptr);
}

TEST_F(RouteBase, ScreenshotOfASelectLineWithItsHighlightedPads)
{
  // Fixed to off so that the pixel counts do not depend on the user's setting.
  const tContrast user(false);
  tRouteBoard b(Text(Signal("S", Ref("1") + Ref("2"))));
  b.drawing()->GetSettings().SetCurrentLayer(1);
  const QImage before = SaveScreenshot(&b.canvas(), QStringLiteral("route_selectline_before"));
  cSelectLine line(&b.canvas());
  line.Begin(At(8, 9.5));
  // At x = 10 the line is at y = 9.77, about 0.23 mm from the centre of the round pad and so well
  // inside its copper.
  line.Update(At(14, 10.3), 0);
  ASSERT_EQ(tRouteBoard::Names(line.GetSelection()->GetItems()), QStringLiteral("S2; P1"));
  const QImage after = SaveScreenshot(&b.canvas(), QStringLiteral("route_selectline"));
  // The highlight of the pads' colour (4 for every layer of the board) is opaque:
  // none of it before, the pads' pixels in it after; none once the line is cleared.
  const auto count = CountPixels;
  const QColor lit = PaletteColor(0, 4, true);
  EXPECT_EQ(count(before, lit), 0);
  EXPECT_GT(count(after, lit), 100);
  line.Clear();
  EXPECT_EQ(count(SaveScreenshot(&b.canvas(), QStringLiteral("route_selectline_cleared")), lit), 0);
}

} // namespace RouteBaseTest
