// BREAKOUTBUS, BREAKOUTSEL and BREAKOUTSNG in a schematic window: the bus click with its
// refusals, the script that draws the labelled stubs in one undo step, the arrangement
// by mouse with its Escape, the breakout dialog, and a run through kelvo -C.
#include "commands/d_busbreakout.h"
#include "commands/d_name.h"
#include "commands/undo.h"
#include "messages.h"
#include "model/o_drawin.h"
#include "model/o_sheet.h"

#include "breakout_window.h"
#include "dialog_driver.h"
#include "file_contents.h"
#include "headless_run.h"
#include "popup_answer.h"
#include "process_runner.h"
#include "screenshot.h"

#include <QImage>
#include <QMouseEvent>
#include <QPointF>
#include <QPushButton>
#include <QTreeWidgetItem>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QWidget>

#include <gtest/gtest.h>

namespace BreakoutTest {

using PlacingTest::FirstDifference;

namespace {

// Null when no command runs and also when another kind of command runs, so one check covers both.
cCmdBusBreakout* BreakoutOf(PlacingTest::tPlacingWindow& w)
{
  return dynamic_cast<cCmdBusBreakout*>(w.running());
}

// The horizontal segment of D[0..7] lies at y 20 steps from x 0 to 20 steps.
constexpr int32_t BusY = 20 * G;

} // namespace

TEST(BusBreakoutCommand, AClickedBusGetsLabelledStubsDrawnInOneStepAndTheDrawingValuesBack)
{
  // The settings are changed before the values are captured, so a breakout that put back fixed
  // values instead of the user's own would show in the comparison.
  tBreakoutWindow w;
  w.settings().wireBend = 3;
  w.settings().textAlign = 4;
  w.settings().xref = true;
  const tValues values = w.Values();
  const QString before = w.Xml();
  const int position = w.undo().GetUndoPosition();
  w.Type(QStringLiteral("BREAKOUTBUS (10.16 50.8)"));
  EXPECT_TRUE(w.answers.Texts().isEmpty()) << w.answers.Texts().join(QLatin1Char('|')).toStdString();
  // All wires and labels of the eight nets together count as a single undo step.
  EXPECT_EQ(w.undo().GetUndoPosition() - position, 1);
  // The script puts back what it changed; the arrangement keeps the two options off.
  tValues arranging = values;
  // These two stay off for as long as the nets hang at the pointer; the comparison after the
  // placing click shows that they return then.
  arranging.optimizing = arranging.autoEndNet = QStringLiteral("0");
  EXPECT_EQ(w.Values(), arranging);
  cCmdBusBreakout* breakout = BreakoutOf(w);
  ASSERT_NE(breakout, nullptr);
  // Phase 1 means the stubs are drawn but the pointer has not moved them yet. The first move leads
  // to phase 2, and Escape goes back to 0, where the command waits for a bus click.
  EXPECT_EQ(breakout->GetPhase(), 1);
  EXPECT_EQ(breakout->GetRecords().size(), 8u);
  EXPECT_TRUE(BreakoutInProgress);
  // Stubs at X + d g, bent one step left and down, four steps long, labels two steps
  // below the bend.
  QStringList expected;
  // For D0 this gives (4 20)-(3 19), (3 19)-(3 16) and a label at (3 17); D7 ends at (10 16), the
  // point at which the group hangs.
  for (int d = 0; d < 8; ++d)
    expected << QStringLiteral("D%1: (%2 20)-(%3 19) (%3 19)-(%3 16) label (%3 17)").arg(d).arg(4 + d).arg(3 + d);
  EXPECT_EQ(w.Stubs(), expected);
  // One step to the right along the bus, and down.
  w.MoveTo(11 * G, 16 * G);
  EXPECT_EQ(breakout->GetPhase(), 2);
  // The group holds each stub's end wire and label; the wire from the bus follows.
  QStringList moved;
  // The group hangs at (10 16), so a pointer at (11 16) shifts bends, ends and labels by one step
  // in x and none in y. The ends on the bus stay at 4 + d, so D0's first wire now runs straight
  // down from (4 20) to (4 19).
  for (int d = 0; d < 8; ++d)
    moved << QStringLiteral("D%1: (%2 20)-(%3 19) (%3 19)-(%3 16) label (%3 17)").arg(d).arg(4 + d).arg(4 + d);
  EXPECT_EQ(w.Stubs(), moved);
  w.Mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, w.PX(11 * G), w.PY(16 * G));
  w.Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, w.PX(11 * G), w.PY(16 * G));
  EXPECT_EQ(w.running(), nullptr);
  EXPECT_FALSE(BreakoutInProgress);
  EXPECT_EQ(w.Values(), values);
  EXPECT_EQ(w.Stubs(), moved);
  // One step for drawing the stubs and one for placing them; undoing both has to give back the
  // drawing to the letter.
  const int steps = w.undo().GetUndoPosition() - position;
  EXPECT_EQ(steps, 2);
  for (int i = 0; i < steps; ++i)
    w.undo().Undo(false);
  EXPECT_EQ(FirstDifference(w.Xml(), before), "");
}

namespace {

// The breakout typed at the point (grid steps) of the horizontal segment, with what
// it showed and what it left.
struct tRun {
  QStringList messages;
  QString prompt;
  int steps = 0;
  bool changed = false;
  QStringList stubs;
};

// Types one line and records its effects as differences from the state just before it, so a net
// drawn earlier in the test counts neither as a step nor as a change.
tRun RunBreakout(tBreakoutWindow& w, const QString& line)
{
  tRun run;
  const QString before = w.Xml();
  const int position = w.undo().GetUndoPosition();
  // Drops answers left by earlier lines, so the messages belong to this line alone.
  w.answers.Clear();
  w.Type(line);
  run.messages = w.answers.Texts();
  // A command that has ended leaves no prompt to read, and the empty string stands for that.
  run.prompt = w.running() ? w.running()->GetPrompt() : QString();
  run.steps = w.undo().GetUndoPosition() - position;
  run.changed = w.Xml() != before;
  run.stubs = w.Stubs();
  return run;
}

// Places the group where it hangs: a move onto the point and a left click there.
void PlaceAt(tBreakoutWindow& w, int32_t x, int32_t y)
{
  // The move is needed: a click on stubs that have not been moved does not place them.
  w.MoveTo(x, y);
  w.Mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, w.PX(x), w.PY(y));
  w.Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, w.PX(x), w.PY(y));
}

// A stub is described as its net, a colon and its geometry, so the text before the first colon is
// the name.
QStringList NetNames(const QStringList& stubs)
{
  QStringList names;
  for (const QString& stub : stubs)
    names << stub.section(QLatin1Char(':'), 0, 0);
  return names;
}

} // namespace

TEST(BusBreakoutCommand, ClicksThatCannotBreakOutChangeNothing)
{
  // A null message means that none may appear. A null prompt means that the row does not look at
  // the prompt or at the waiting command.
  struct Row {
    const char* what;
    const char* line;
    const char* message;
    const char* prompt;
  };
  // In the last row the net runs along y 16 steps from x -60 to 80, through the far ends of the
  // stubs at every offset the search could take near the click.
  const Row rows[] = {
    {"an empty bus", "BREAKOUTBUS (12.7 76.2)",
     "This bus is empty and has no members, therefore bus breakout is not possible.  Set the bus specification via "
     "the NAME or INFO command before breaking out nets.",
     nullptr},
    {"a diagonal bus", "BREAKOUTBUS (68.58 83.82)", "Bus segment must be horizontal or vertical", nullptr},
    {"nothing there", "BREAKOUTBUS (100 -40)", nullptr, nullptr},
    {"a part, not a bus", "BREAKOUTBUS (-2.54 -50.8)", nullptr, nullptr},
    {"every end blocked", "NET E (-152.4 40.64) (203.2 40.64) (203.2 40.64); BREAKOUTBUS (10.16 50.8)", nullptr,
     "Could not find location to breakout nets, please try again. "},
  };
  for (const Row& row : rows) {
    tBreakoutWindow w;
    QString line = QString::fromLatin1(row.line);
    // The blocking net is drawn by a line of its own before anything is captured. The first
    // section is the NET command without its semicolon, which is added again; what follows the
    // separator is the breakout.
    if (line.startsWith(QLatin1String("NET"))) {
      w.Type(line.section(QLatin1Char(';'), 0, 0) + QLatin1Char(';'));
      line = line.section(QLatin1String("; "), 1);
    }
    const tValues values = w.Values();
    // The blocking net itself appears in this list, so the result is compared with the earlier
    // list and not with an empty one.
    const QStringList stubsBefore = w.Stubs();
    const tRun run = RunBreakout(w, line);
    EXPECT_EQ(run.messages, row.message ? QStringList{QString::fromLatin1(row.message)} : QStringList()) << row.what;
    EXPECT_EQ(run.steps, 0) << row.what;
    EXPECT_FALSE(run.changed) << row.what;
    EXPECT_EQ(run.stubs, stubsBefore) << row.what;
    EXPECT_EQ(w.Values(), values) << row.what;
    EXPECT_FALSE(BreakoutInProgress) << row.what << ": BUS and NAME would go on without their labels";
    // Finding no room is not a refusal with a message: the command stays, and its prompt asks for
    // another click.
    if (row.prompt) {
      ASSERT_NE(BreakoutOf(w), nullptr) << row.what << ": the command waits for another click";
      EXPECT_EQ(run.prompt, QString::fromLatin1(row.prompt)) << row.what;
    }
  }
}

TEST(BusBreakoutCommand, AStubOnANetMovesTheBreakoutToTheNextOffset)
{
  tBreakoutWindow w;
  // Through the bend that offset -1 gives the first stub.
  w.Type(QStringLiteral("NET A (7.62 43.18) (7.62 48.26) (7.62 48.26);"));
  // A touches the bend (3 19) of offset -1, and offset -2 would meet it as well with its second
  // stub, so the stubs go to +2 with the first bend at 4 + 2 = 6.
  const tRun run = RunBreakout(w, QStringLiteral("BREAKOUTBUS (10.16 50.8)"));
  EXPECT_EQ(run.messages, QStringList());
  EXPECT_EQ(run.steps, 1);
  // Net A and the eight stubs. A comes first in the list, so D0 is at index 1 and D7 at 8.
  ASSERT_EQ(run.stubs.size(), 9);
  EXPECT_EQ(run.stubs[1], QStringLiteral("D0: (4 20)-(6 19) (6 19)-(6 16) label (6 17)"));
  EXPECT_EQ(run.stubs[8], QStringLiteral("D7: (11 20)-(13 19) (13 19)-(13 16) label (13 17)"));
}

TEST(BusBreakoutCommand, AVerticalBusGetsStubsToTheRightWithUprightLabels)
{
  tBreakoutWindow w;
  // The vertical segment of D[0..7] at x -10 steps, clicked at y 14 steps.
  const tRun run = RunBreakout(w, QStringLiteral("BREAKOUTSNG (-25.4 35.56)"));
  EXPECT_EQ(run.messages, QStringList());
  // BREAKOUTSNG without a name from the menu finds none of the bus.
  EXPECT_EQ(run.prompt, QStringLiteral("Could not find location to breakout nets, please try again. "));
  EXPECT_EQ(run.steps, 0);
  // The name is a program-wide variable that the bus menu normally fills. It is set by hand here
  // and cleared right after the run, so later tests do not find it.
  BreakoutSingleNetName = QStringLiteral("D5");
  const tRun single = RunBreakout(w, QStringLiteral("BREAKOUTSNG (-25.4 35.56)"));
  BreakoutSingleNetName.clear();
  EXPECT_EQ(single.messages, QStringList());
  EXPECT_EQ(single.steps, 1);
  // The click is at (-10 14), so the bend lies one step right and one up at (-9 15). Three more
  // steps reach (-6 15), and the label sits one step past the bend at (-8 15).
  EXPECT_EQ(single.stubs, QStringList{QStringLiteral("D5: (-10 14)-(-9 15) (-9 15)-(-6 15) label (-8 15)")});
}

TEST(BusBreakoutCommand, TheSingleNetChosenInTheBusMenuIsBrokenOut)
{
  // Both rows expect the same points: a net broken out alone is the first stub at the click,
  // whatever its place among the bus's members.
  struct Row {
    const char* net;
    QStringList stubs;
  } rows[] = {
    {"D5", {QStringLiteral("D5: (-10 14)-(-9 15) (-9 15)-(-6 15) label (-8 15)")}},
    {"D0", {QStringLiteral("D0: (-10 14)-(-9 15) (-9 15)-(-6 15) label (-8 15)")}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.net);
    tBreakoutWindow w;
    // A right click on the vertical segment of D[0..7] at y 14 steps.
    AnswerPopupPath({QStringLiteral("Breakout Bus"), QStringLiteral("Single Net"), QLatin1String(row.net)});
    // The menu path is handed over before this click, since the menu it opens has to be answered
    // while the click is still being handled.
    w.Click(-10 * G, 14 * G, Qt::RightButton);
    EXPECT_EQ(w.answers.Texts(), QStringList());
    ASSERT_NE(BreakoutOf(w), nullptr) << "a bus breakout runs";
    // The one net chosen: BREAKOUTSNG, not the breakout of every net.
    EXPECT_EQ(w.Stubs(), row.stubs);
    // Leaves the arrangement and then clears the chosen name, which outlives the window and would
    // otherwise be there for the next row.
    w.Escape();
    BreakoutSingleNetName.clear();
  }
}

TEST(BusBreakoutCommand, EscapeWhileArrangingTakesTheWholeBreakoutBack)
{
  // Escape is tried in both phases, with the stubs as drawn and with the stubs already shifted by
  // the pointer.
  for (bool moved : {false, true}) {
    tBreakoutWindow w;
    // An edit of the user's before the breakout, which must stay.
    w.Type(QStringLiteral("NET KEEP (60.96 0) (71.12 0) (71.12 0);"));
    const QString before = w.Xml();
    const tValues values = w.Values();
    const int position = w.undo().GetUndoPosition();
    w.Type(QStringLiteral("BREAKOUTBUS (10.16 50.8)"));
    ASSERT_NE(BreakoutOf(w), nullptr);
    if (moved)
      w.MoveTo(12 * G, 16 * G);
    w.Escape();
    EXPECT_EQ(FirstDifference(w.Xml(), before), "") << moved;
    // The position itself goes back, so the breakout is undone and not covered by a further step.
    EXPECT_EQ(w.undo().GetUndoPosition(), position) << moved;
    EXPECT_EQ(w.Values(), values) << moved;
    EXPECT_FALSE(BreakoutInProgress) << moved;
    // The command survives the Escape and waits for a new bus click.
    ASSERT_NE(BreakoutOf(w), nullptr) << moved;
    EXPECT_EQ(BreakoutOf(w)->GetPhase(), 0) << moved;
    // Escape again undoes nothing.
    w.Escape();
    // The undo step before this position is the user's net, which a second Escape must not take
    // back.
    EXPECT_EQ(w.undo().GetUndoPosition(), position) << moved;
    // KEEP runs from 60.96 to 71.12 mm, which is 24 to 28 steps; no stub of the breakout is left
    // beside it.
    EXPECT_EQ(w.Stubs(), QStringList{QStringLiteral("KEEP: (24 0)-(28 0)")}) << moved;
  }
}

TEST(BusBreakoutCommand, ALeftClickWithoutAMoveDoesNotPlace)
{
  tBreakoutWindow w;
  w.Type(QStringLiteral("BREAKOUTBUS (10.16 50.8)"));
  // The click is exactly at the point where the group hangs, and without a move before it the
  // command stays in phase 1.
  w.Mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, w.PX(10 * G), w.PY(16 * G));
  w.Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, w.PX(10 * G), w.PY(16 * G));
  ASSERT_NE(BreakoutOf(w), nullptr);
  EXPECT_EQ(BreakoutOf(w)->GetPhase(), 1);
}

TEST(BusBreakoutCommand, ARightClickWhileMovingReversesTheOrderAlongTheBus)
{
  struct Row {
    QStringList nets;
    QStringList along;
  };
  // The last row picks D0, D7, D2, D5. They break out as D0, D2, D5, D7, and the reversal turns
  // that into D7, D5, D2, D0.
  const Row rows[] = {
    {{"D1", "D2", "D3"}, {"D3", "D2", "D1"}},
    {{"D6"}, {"D6"}},
    // The nets break out in the order of the bus's members.
    {{"D0", "D7", "D2", "D5"}, {"D7", "D5", "D2", "D0"}},
  };
  for (const Row& row : rows) {
    tBreakoutWindow w;
    cModalDriver driver;
    // Queued before the command is typed, because the dialog is modal and the typing does not
    // return until it is closed.
    driver.Queue([&](QWidget* dialog) {
      auto* available = dialog->findChild<QTreeWidget*>(QStringLiteral("tree_available"));
      for (const QString& net : row.nets) {
        // Without this an earlier selection could move along with the next net, and the order of
        // picking would no longer be that of the row.
        available->clearSelection();
        const QList<QTreeWidgetItem*> found = available->findItems(net, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        found.first()->setSelected(true);
        ClickButton(dialog, QStringLiteral(" > "));
      }
      ClickButton(dialog, QStringLiteral("  Ok  "));
    });
    w.Type(QStringLiteral("BREAKOUTSEL (10.16 50.8)"));
    EXPECT_EQ(driver.Handled(), 1);
    ASSERT_NE(BreakoutOf(w), nullptr);
    EXPECT_EQ(NetNames(w.Stubs()).size(), row.nets.size());
    // The end of the last stub, where the group hangs: with three nets x is 3 + 3 - 1 = 5. Moving
    // there enters the moving phase without shifting the nets, so the right click is the only
    // thing that changes them.
    const tPoint last(int32_t(3 + row.nets.size() - 1) * G, 16 * G);
    w.MoveTo(last.x, last.y);
    w.Click(last.x, last.y, Qt::RightButton);
    PlaceAt(w, last.x, last.y);
    EXPECT_EQ(w.running(), nullptr);
    // Ordered by where each net meets the bus' end wire.
    QStringList along;
    // Goes along the bends at y 19 from x 3 and takes the stub whose first wire ends there. The
    // dash before the point excludes the second wire, which starts at the bend, so each stub is
    // found once.
    for (int i = 0; i < row.nets.size(); ++i)
      for (const QString& stub : w.Stubs())
        if (stub.contains(QStringLiteral("-(%1 19)").arg(3 + i)))
          along << stub.section(QLatin1Char(':'), 0, 0);
    EXPECT_EQ(along, row.along) << row.nets.join(QLatin1Char(',')).toStdString();
  }
}

TEST(BusBreakoutCommand, TheSelectionDialogListsTheMembersAndRefusesNothingChosen)
{
  struct Row {
    const char* what;
    const char* button;
    bool chooseOne;
  };
  // Cancel is tried with a net already chosen, so the choice must not take effect; OK is tried
  // with the selected list empty.
  const Row rows[] = {{"cancel", "Cancel", true}, {"OK with nothing selected", "  Ok  ", false}};
  for (const Row& row : rows) {
    tBreakoutWindow w;
    const QString before = w.Xml();
    cModalDriver driver;
    // Filled inside the dialog's handler and checked after the run, so it is declared outside the
    // handler and captured by reference.
    QStringList listed;
    driver.Queue([&](QWidget* dialog) {
      EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Breakout Bus"));
      EXPECT_GE(dialog->width(), 625);
      EXPECT_GE(dialog->height(), 260);
      auto* available = dialog->findChild<QTreeWidget*>(QStringLiteral("tree_available"));
      for (int i = 0; i < available->topLevelItemCount(); ++i)
        listed << available->topLevelItem(i)->text(0);
      if (row.chooseOne) {
        available->topLevelItem(2)->setSelected(true);
        ClickButton(dialog, QStringLiteral(" > "));
      }
      SaveScreenshot(dialog, QStringLiteral("busbreakout_dialog"));
      ClickButton(dialog, QString::fromLatin1(row.button));
    });
    const tRun run = RunBreakout(w, QStringLiteral("BREAKOUTSEL (10.16 50.8)"));
    EXPECT_EQ(driver.Handled(), 1) << row.what;
    EXPECT_EQ(listed, (QStringList{"D0", "D1", "D2", "D3", "D4", "D5", "D6", "D7"})) << row.what;
    EXPECT_EQ(run.messages, QStringList()) << row.what;
    EXPECT_EQ(run.steps, 0) << row.what;
    EXPECT_FALSE(run.changed) << row.what;
    // Both ways out end the command, unlike a search without room, which waits for another click.
    EXPECT_EQ(w.running(), nullptr) << row.what;
  }
}

TEST(BusBreakoutCommand, TheDialogMovesNetsBothWaysKeepingTheOrderOfSelection)
{
  cCmdBusBreakoutDialog dialog(nullptr, QStringLiteral("A[0..3],CLK"), true);
  // A reference to the dialog's own form, so the lists read below show the state after each call.
  const cBusbreakoutDialog& form = dialog.Form();
  const auto texts = [](QTreeWidget* tree) {
    QStringList names;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
      names << tree->topLevelItem(i)->text(0);
    return names;
  };
  EXPECT_EQ(texts(form.tree_available), (QStringList{"A0", "A1", "A2", "A3", "CLK"}));
  // CLK is selected before A1 although it stands below it in the tree; the moved nets follow the
  // order of selection.
  form.tree_available->topLevelItem(4)->setSelected(true);
  form.tree_available->topLevelItem(1)->setSelected(true);
  dialog.AddObjects();
  EXPECT_EQ(texts(form.tree_selected), (QStringList{"CLK", "A1"}));
  EXPECT_EQ(dialog.GetSelectedNames(), (QStringList{"CLK", "A1"}));
  // The remaining nets are added behind those already chosen, in the order they are listed.
  dialog.AddAllObjects();
  EXPECT_EQ(texts(form.tree_available), QStringList());
  EXPECT_EQ(texts(form.tree_selected), (QStringList{"CLK", "A1", "A0", "A2", "A3"}));
  form.tree_selected->topLevelItem(0)->setSelected(true);
  dialog.RemoveObjects();
  EXPECT_EQ(texts(form.tree_available), QStringList{"CLK"});
  // The nets return behind CLK, which came back first, so the available list does not regain its
  // member order. The breakout does not depend on that, since it arranges the nets by the bus
  // name.
  dialog.RemoveAllObjects();
  EXPECT_EQ(texts(form.tree_available), (QStringList{"CLK", "A1", "A0", "A2", "A3"}));
  // Nothing is listed outside a sheet or for a name that does not parse.
  EXPECT_EQ(texts(cCmdBusBreakoutDialog(nullptr, QStringLiteral("A[0..3]"), false).Form().tree_available),
            QStringList());
  EXPECT_EQ(texts(cCmdBusBreakoutDialog(nullptr, QStringLiteral("A[0..3"), true).Form().tree_available),
            QStringList());
}

TEST(BusBreakoutCommand, ABreakoutOnTheCanvasLooksRight)
{
  tBreakoutWindow w;
  w.Type(QStringLiteral("BREAKOUTBUS (10.16 50.8)"));
  // Two steps to the right of the hanging point (10 16), so the picture shows placed stubs and not
  // those at their first position.
  PlaceAt(w, 12 * G, 16 * G);
  // Covers x -5 to 60 mm and y 30 to 60 mm, which takes in the bus at y 50.8 and the stub ends at
  // y 40.64.
  w.canvas().SetViewArea(-5 * Mm, 60 * Mm, 30 * Mm, 60 * Mm);
  const QImage picture = SaveScreenshot(&w.canvas(), QStringLiteral("busbreakout_placed"));
  // Only the existence of the image is checked; how the breakout looks is left to the eye.
  EXPECT_FALSE(picture.isNull());
}

namespace {

// A pointer move over the canvas with the keyboard modifiers held.
void MoveWith(tBreakoutWindow& w, int32_t x, int32_t y, Qt::KeyboardModifiers modifiers)
{
  // Built by hand so that the event carries the modifiers, by which the command enters and leaves
  // pan mode.
  const QMouseEvent event(QEvent::MouseMove, QPointF(w.PX(x), w.PY(y)), Qt::NoButton, Qt::NoButton, modifiers);
  w.canvas().SetCursorPosition(w.PX(x), w.PY(y), true);
  QueueCommand(w.window->GetQueue(), new cEvent(event, w.PX(x), w.PY(y)), false);
  // The event is only queued above; it is processed here, so the stubs and the prompt are up to
  // date when the helper returns.
  w.window->ProcessEvents();
}

} // namespace

TEST(BusBreakoutCommand, WithShiftHeldTheNetsPanAlongTheBusOnly)
{
  tBreakoutWindow w;
  w.Type(QStringLiteral("BREAKOUTBUS (10.16 50.8)"));
  cCmdBusBreakout* breakout = BreakoutOf(w);
  ASSERT_NE(breakout, nullptr);
  // Where the script's right click left the group: the last stub's end.
  MoveWith(w, 10 * G, 16 * G, Qt::ShiftModifier);
  // A move that goes nowhere is enough: Shift alone switches the mode, and the pointer's place at
  // that moment is where the pan starts.
  EXPECT_TRUE(breakout->IsPanMode());
  EXPECT_EQ(breakout->GetPrompt(), QStringLiteral("Pan mode - move nets into position along bus"));
  const QStringList anchored = w.Stubs();
  // Three steps right and four down from the start of the pan.
  MoveWith(w, 13 * G, 12 * G, Qt::ShiftModifier);
  EXPECT_EQ(w.Stubs(), anchored) << "the nets stay while Shift is held";
  // The same point again without Shift: the pan takes effect on release, not through further
  // movement.
  MoveWith(w, 13 * G, 12 * G, Qt::NoModifier);
  EXPECT_FALSE(breakout->IsPanMode());
  EXPECT_EQ(breakout->GetPrompt(), QStringLiteral("Move nets into position"));
  // Three steps along the bus, none across it.
  QStringList expected;
  // The bends go from 3 + d to 6 + d, the three steps along the bus. The four steps down are
  // dropped, so the rows at y 19, 16 and 17 stay.
  for (int d = 0; d < 8; ++d)
    expected << QStringLiteral("D%1: (%2 20)-(%3 19) (%3 19)-(%3 16) label (%3 17)").arg(d).arg(4 + d).arg(6 + d);
  EXPECT_EQ(w.Stubs(), expected);
}

TEST(BusBreakoutCommand, ThePointerBeyondTheBusFlipsTheNetsToTheOtherSide)
{
  tBreakoutWindow w;
  const QString before = w.Xml();
  w.Type(QStringLiteral("BREAKOUTBUS (10.16 50.8)"));
  cCmdBusBreakout* breakout = BreakoutOf(w);
  ASSERT_NE(breakout, nullptr);
  // The hanging point itself, so the nets go into the moving phase without a shift.
  w.MoveTo(10 * G, 16 * G);
  // One step above the bus is not beyond it yet.
  w.MoveTo(10 * G, 21 * G);
  // The labels are still at y 17, so the nets neither flip nor follow the pointer up across the
  // bus.
  for (const QString& stub : w.Stubs())
    EXPECT_TRUE(stub.endsWith(QStringLiteral("17)"))) << stub.toStdString();
  // Two steps above the bus at y 20, which is past the limit of one step.
  w.MoveTo(10 * G, 22 * G);
  EXPECT_EQ(breakout->GetPrompt(), QStringLiteral("Move nets into position"));
  const QStringList flipped = w.Stubs();
  ASSERT_EQ(flipped.size(), 8);
  for (int d = 0; d < 8; ++d) {
    // Still on the bus where it was, the label now above it.
    EXPECT_TRUE(flipped[d].startsWith(QStringLiteral("D%1: (%2 20)-").arg(d).arg(4 + d))) << flipped[d].toStdString();
    // The text ends with the label's y and a closing bracket; the last word without its last
    // character is the number.
    const double labelY = flipped[d].section(QLatin1Char(' '), -1).chopped(1).toDouble();
    EXPECT_GT(labelY, 20) << flipped[d].toStdString();
  }
  // The same point as the flip, so placing must not change the stubs again or flip them back.
  PlaceAt(w, 10 * G, 22 * G);
  EXPECT_EQ(w.running(), nullptr);
  EXPECT_EQ(w.Stubs(), flipped);
  // The flip adds no undo step of its own: one undo for the placing and one for the drawing give
  // back the sheet.
  w.undo().Undo(false);
  w.undo().Undo(false);
  EXPECT_EQ(FirstDifference(w.Xml(), before), "");
}

TEST(BusBreakoutCommand, TheProgramRefusesADiagonalBusAndLeavesTheFile)
{
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  const QString schematic = home.filePath(QStringLiteral("breakout.sch"));
  // The program works on a copy in a temporary directory, and the bytes kept here serve to show
  // that the refused command wrote nothing to it.
  const QByteArray original = ReadFileBytes(BreakoutFixture());
  ASSERT_TRUE(WriteFileBytes(schematic, original));
  const cProcessResult run = commands_test::ExpectRunEnded(
    RunKelvo({QStringLiteral("-C"), QStringLiteral("BREAKOUTBUS (68.58 83.82); QUIT"), schematic},
             commands_test::HeadlessRunOptions(home.path())));
  // The refused command fails the run.
  EXPECT_EQ(run.exitCode, 1) << run.standardError.toStdString();
  // The refusal that a window shows as a message goes to standard error here, followed by a line
  // that names the failed command.
  EXPECT_TRUE(run.standardError.contains("Bus segment must be horizontal or vertical"))
    << run.standardError.toStdString();
  EXPECT_TRUE(run.standardError.contains("\nThe BREAKOUTBUS command failed\n")) << run.standardError.toStdString();
  EXPECT_EQ(ReadFileBytes(schematic), original);
}

} // namespace BreakoutTest
