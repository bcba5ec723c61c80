/*
 * Drives cUndoHandler, the log of undoable steps a cDrawWindow holds, through recording, undo,
 * redo, saving, clearing and pairing, and checks its counts, texts and signals. The usual path is
 * that BeginStep opens a level, events are added while the test itself changes the object, and
 * EndStep of the outermost level stores the step. A change event holds a copy with the old state,
 * which undo and redo exchange with the live object. The fixtures count the deaths of those copies
 * to show when the log frees them. The last test applies sheet events directly to a window instead
 * of going through BeginStep and EndStep.
 */
#include "commands/undo.h"
#include "Document/DocumentManager.h"
#include "editor/drawwindow.h"
#include "editor/editorwindow.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_schema.h"
#include "model/o_sheet.h"

#include "../model/test_objects.h"
#include "message_answers.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QStringList>
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

using TestObjects::tItem;

namespace {

// A window without a drawing: the log records, and change events exchange their
// objects directly.
struct UndoLogFixture : ::testing::Test {
  // Reports of misuse never reach a box.
  cMessageAnswers answers;
  // Declared after the message catcher, so it is built later and destroyed earlier: a message
  // raised while the window goes down still finds the catcher in place.
  cDrawWindow window;
  // Refers into the window above, so the two declarations must keep this order.
  cUndoHandler& log = window.GetUndoHandler();
  // Counts only the copies Rename hands to the log; the items of the tests themselves are built
  // without the counter. A rise therefore means that the log has dropped events.
  int deaths = 0;

  // Records a change of the item's name as the drawing's modification does: the copy
  // keeps the old state.
  void Rename(tItem& item, const QString& name)
  {
    // The copy has to be made before the new name is set, or undo would have nothing to go back
    // to. The log owns it from here on.
    log.AddChangeEvent(&item, new tItem(item.name, 0, nullptr, &deaths));
    item.name = name;
  }
};

// The item goes a, b, c in two events whose copies hold "a" and "b". Undo must run them backwards:
// the second gives "b", the first "a". Run forwards, they would leave the item at "b". Redo runs
// forwards and ends at "c".
TEST_F(UndoLogFixture, NestedStepsJoinIntoOneAndUndoRedoAsOne)
{
  tItem item(QStringLiteral("a"));
  log.BeginStep(QStringLiteral("outer"), true);
  Rename(item, QStringLiteral("b"));
  log.BeginStep(QStringLiteral("inner"), true);
  Rename(item, QStringLiteral("c"));
  log.EndStep(true);
  EXPECT_EQ(log.GetStepCount(), 0) << "the inner end stores nothing";
  EXPECT_EQ(log.GetRecordingLevel(), 1);
  log.EndStep(true);
  ASSERT_EQ(log.GetStepCount(), 1);
  EXPECT_EQ(log.GetStep(0)->events.size(), 2u);
  EXPECT_FALSE(log.IsRecording());

  // Undo and Redo return the description of the step they applied, with its age in parentheses,
  // and an empty string when there was none. The tests use that as the sign of success.
  EXPECT_TRUE(log.Undo(false).startsWith(QStringLiteral("outer (")));
  EXPECT_EQ(item.name, QStringLiteral("a"));
  EXPECT_EQ(log.GetUndoPosition(), 0);
  EXPECT_TRUE(log.Undo(false).isEmpty()) << "nothing left to undo";
  EXPECT_FALSE(log.Redo(false).isEmpty());
  EXPECT_EQ(item.name, QStringLiteral("c"));
  EXPECT_TRUE(log.Redo(false).isEmpty()) << "nothing left to redo";
}

// After the undo the log holds one step at position 0. Redo steps are dropped when a new step is
// stored, not when one begins, so a command that changed nothing must leave "one" ready to redo.
TEST_F(UndoLogFixture, EmptyStepIsNotStoredAndKeepsRedoSteps)
{
  tItem item(QStringLiteral("a"));
  log.BeginStep(QStringLiteral("one"), true);
  Rename(item, QStringLiteral("b"));
  log.EndStep(true);
  log.Undo(false);
  log.BeginStep(QStringLiteral("nothing"), true);
  log.EndStep(true);
  EXPECT_EQ(log.GetStepCount(), 1);
  EXPECT_TRUE(log.CanRedo());
}

// Steps "b" and "c" own one copy each, and both copies survive the undo because redo still needs
// them. Storing "d" frees the two, which gives 2 deaths and one step; clearing the log frees the
// copy of "d" as the third.
TEST_F(UndoLogFixture, NewStepAfterUndoDropsRedoStepsAndFreesTheirObjects)
{
  tItem item(QStringLiteral("a"));
  for (const char* name : {"b", "c"}) {
    log.BeginStep(QString::fromLatin1(name), true);
    Rename(item, QString::fromLatin1(name));
    log.EndStep(true);
  }
  log.Undo(false);
  log.Undo(false);
  EXPECT_EQ(deaths, 0);
  log.BeginStep(QStringLiteral("d"), true);
  Rename(item, QStringLiteral("d"));
  EXPECT_EQ(deaths, 0) << "redo steps go when the new step is stored";
  log.EndStep(true);
  EXPECT_EQ(deaths, 2);
  EXPECT_EQ(log.GetStepCount(), 1);
  EXPECT_EQ(log.GetUndoPosition(), 1);
  log.Clear(true);
  EXPECT_EQ(deaths, 3);
  EXPECT_EQ(log.GetStepCount(), 0);
}

// The log remembers the position of the last save and compares the current one with it. Saved at
// 2, the drawing is modified at 1 and 0, still modified at 1 on the way back, and unmodified again
// at 2.
TEST_F(UndoLogFixture, SavedPositionDecidesTheModifiedState)
{
  std::vector<std::array<bool, 3>> reports;
  QObject::connect(&log, &cUndoHandler::StateChanged,
                   [&](bool undo, bool redo, bool modified) { reports.push_back({undo, redo, modified}); });
  tItem item(QStringLiteral("a"));
  for (const char* name : {"b", "c"}) {
    log.BeginStep(QString::fromLatin1(name), true);
    Rename(item, QString::fromLatin1(name));
    log.EndStep(true);
  }
  log.SetSavedPosition();
  EXPECT_FALSE(log.IsModified());
  log.Undo(false);
  EXPECT_TRUE(log.IsModified());
  log.Undo(false);
  EXPECT_TRUE(log.IsModified());
  log.Redo(false);
  log.Redo(false);
  EXPECT_FALSE(log.IsModified()) << "redo back to the saved position";
  ASSERT_FALSE(reports.empty());
  // At position 2 of 2 there is something to undo, nothing to redo and nothing unsaved.
  EXPECT_EQ(reports.back(), (std::array<bool, 3>{true, false, false}));
  for (size_t i = 1; i < reports.size(); ++i)
    EXPECT_NE(reports[i], reports[i - 1]) << "only changes of the state are reported";

  // A change while recording is off keeps the drawing modified until the next save.
  // The caller keeps a copy that no event took.
  tItem unrecorded(item.name);
  // The copy passed in while recording is suspended lives on the stack, so the log must not take
  // it over: deleting it later would be an error.
  log.Suspend();
  log.AddChangeEvent(&item, &unrecorded);
  log.Resume();
  // Going one step back and forward returns to the saved position 2. That alone must not clear the
  // modified state here, since no step can take the unrecorded change back.
  log.Undo(false);
  log.Redo(false);
  EXPECT_TRUE(log.IsModified());
  log.SetSavedPosition();
  EXPECT_FALSE(log.IsModified());
}

// Clearing removes the steps but not their effect: the item is still named "b" and unsaved, so the
// log has to go on reporting a modified drawing although it has nothing left to undo.
TEST_F(UndoLogFixture, ClearKeepsTheModifiedStateAndRespectsTheLock)
{
  tItem item(QStringLiteral("a"));
  log.BeginStep(QStringLiteral("one"), true);
  Rename(item, QStringLiteral("b"));
  log.EndStep(true);
  log.SetLocked(true);
  log.Clear(false);
  EXPECT_EQ(log.GetStepCount(), 1) << "a locked log keeps its steps";
  log.SetLocked(false);
  log.Clear(false);
  EXPECT_EQ(log.GetStepCount(), 0);
  EXPECT_TRUE(log.IsModified());
  EXPECT_FALSE(log.CanUndo());

  // The other half of the rule: a log that was unmodified before clearing is unmodified after it.
  log.SetSavedPosition();
  log.Clear(false);
  EXPECT_FALSE(log.IsModified());
}

TEST_F(UndoLogFixture, UndoInsideAnOpenStepStopsAtSubStepBoundaries)
{
  // The events keep plain pointers to the items. Holding each item by its own pointer keeps its
  // address stable while the vector grows.
  std::vector<std::unique_ptr<tItem>> items;
  auto record = [&](int count) {
    log.BeginStep(QStringLiteral("sub"), true);
    for (int i = 0; i < count; ++i) {
      items.emplace_back(new tItem(QStringLiteral("x")));
      Rename(*items.back(), QStringLiteral("y"));
    }
    log.EndStep(true);
  };
  // The sub-steps add events for items 0 and 1, then for items 2, 3 and 4, all to the one open
  // step. The first Undo takes back items 4 and 3 and leaves three events, with item 2 still "y".
  // The second takes back items 2, 1 and 0.
  log.BeginStep(QStringLiteral("command"), true);
  record(2);
  record(3);
  ASSERT_EQ(log.GetCurrentStep()->events.size(), 5u);
  log.Undo(false);
  EXPECT_EQ(log.GetCurrentStep()->events.size(), 3u);
  EXPECT_EQ(deaths, 2) << "undone events of the open step are dropped";
  EXPECT_EQ(items[3]->name, QStringLiteral("x"));
  EXPECT_EQ(items[2]->name, QStringLiteral("y"));
  log.Undo(false);
  EXPECT_TRUE(log.GetCurrentStep()->events.empty());
  EXPECT_EQ(items[0]->name, QStringLiteral("x"));
  // With its events gone the outer step counts as empty, so it is not stored; all five copies have
  // been freed by then.
  log.EndStep(true);
  EXPECT_EQ(log.GetStepCount(), 0);
  EXPECT_EQ(deaths, 5);
}

// Unlike Undo within an open step, UndoOpenEventsAfter goes back to a given event count and pays
// no heed to sub-step boundaries. A command can thus drop its latest attempt and continue in the
// same step.
TEST_F(UndoLogFixture, TheOpenStepTakesBackItsEventsAfterAMarkAndStaysOpen)
{
  std::vector<std::unique_ptr<tItem>> items;
  for (int i = 0; i < 4; ++i)
    items.emplace_back(new tItem(QStringLiteral("x")));
  EXPECT_EQ(log.GetOpenEventCount(), 0);
  EXPECT_FALSE(log.UndoOpenEventsAfter(0)) << "nothing records outside a step";
  log.BeginStep(QStringLiteral("command"), true);
  Rename(*items[0], QStringLiteral("y"));
  // The mark is the number of events recorded so far, which is also the index of the first event
  // to take back. Here it is 1, so the event of item 0 stays and the three after it go.
  const int mark = log.GetOpenEventCount();
  ASSERT_EQ(mark, 1);
  // A sub-step that ends inside the events taken back, and plain events after it.
  log.BeginStep(QStringLiteral("sub"), true);
  Rename(*items[1], QStringLiteral("y"));
  log.EndStep(true);
  Rename(*items[2], QStringLiteral("y"));
  Rename(*items[3], QStringLiteral("y"));
  EXPECT_FALSE(log.UndoOpenEventsAfter(4)) << "no events after the end";
  EXPECT_TRUE(log.UndoOpenEventsAfter(mark));
  EXPECT_EQ(log.GetOpenEventCount(), mark);
  EXPECT_EQ(deaths, 3) << "the events taken back are dropped";
  EXPECT_EQ(items[0]->name, QStringLiteral("y")) << "what came before the mark stays";
  for (int i = 1; i < 4; ++i)
    EXPECT_EQ(items[size_t(i)]->name, QStringLiteral("x")) << i;
  // The step goes on and ends as one step.
  Rename(*items[3], QStringLiteral("z"));
  // The stored step holds two events: item 0 from before the mark and item 3 renamed afterwards.
  // One Undo therefore returns both to "x".
  log.EndStep(true);
  ASSERT_EQ(log.GetStepCount(), 1);
  log.Undo(false);
  EXPECT_EQ(items[0]->name, QStringLiteral("x"));
  EXPECT_EQ(items[3]->name, QStringLiteral("x"));
}

// JoinStep reopens the last stored step, so "move" gains a second event, keeps its own text and is
// undone as one. It may do so only while that step is applied. Once it is undone, joining starts a
// new step, which replaces the undone one as any newly stored step would.
TEST_F(UndoLogFixture, JoinContinuesTheLastStepButNotAnUndoneOne)
{
  tItem item(QStringLiteral("a"));
  log.BeginStep(QStringLiteral("move"), true);
  Rename(item, QStringLiteral("b"));
  log.EndStep(true);
  log.JoinStep(QStringLiteral("ignored"), true);
  Rename(item, QStringLiteral("c"));
  log.EndStep(true);
  ASSERT_EQ(log.GetStepCount(), 1);
  EXPECT_EQ(log.GetStep(0)->events.size(), 2u);
  EXPECT_EQ(log.GetUndoPosition(), 1);

  log.Undo(false);
  EXPECT_EQ(item.name, QStringLiteral("a"));
  log.JoinStep(QStringLiteral("again"), true);
  Rename(item, QStringLiteral("d"));
  log.EndStep(true);
  ASSERT_EQ(log.GetStepCount(), 1) << "the undone step gave way to the new one";
  EXPECT_TRUE(log.DescribeStep(log.GetStep(0)->text, false).startsWith(QStringLiteral("again (")));
  log.Undo(false);
  EXPECT_EQ(item.name, QStringLiteral("a"));
}

// A negative count undoes, a positive one redoes and zero does nothing. From position 4, -3 leads
// to 1 and then +2 leads to 3, and the item's name is the number of the position reached.
TEST_F(UndoLogFixture, UndoRedoCountsSteps)
{
  tItem item(QStringLiteral("0"));
  for (int i = 1; i <= 4; ++i) {
    log.BeginStep(QString::number(i), true);
    Rename(item, QString::number(i));
    log.EndStep(true);
  }
  log.UndoRedo(0);
  EXPECT_EQ(item.name, QStringLiteral("4"));
  log.UndoRedo(-3);
  EXPECT_EQ(item.name, QStringLiteral("1"));
  log.UndoRedo(2);
  EXPECT_EQ(item.name, QStringLiteral("3"));
  int current = -1;
  // The list includes steps that can still be redone, hence 4 entries, while the current index is
  // the undo position 3. Each entry starts with the mark of its log, "X" for this window without a
  // drawing, followed by the description "1".
  const QStringList list = log.GetStepList(current);
  EXPECT_EQ(list.size(), 4);
  EXPECT_EQ(current, 3);
  EXPECT_TRUE(list[0].startsWith(QStringLiteral("X1 (")));
}

// Ending a step that was never begun and adding an event outside a step give one message each, and
// neither may leave a level or a step behind.
TEST_F(UndoLogFixture, MisuseIsReportedAndChangesNothing)
{
  log.EndStep(true);
  tItem item;
  log.AddEvent(new cUndoEvent(cUndoEvent::RepaintAfter, &item, nullptr), false);
  ASSERT_EQ(answers.Messages().size(), 2);
  EXPECT_TRUE(answers.Messages()[0].text.contains(QStringLiteral("commands/undo.cpp, Line")));
  EXPECT_EQ(log.GetRecordingLevel(), 0);
  EXPECT_EQ(log.GetStepCount(), 0);

  cDrawWindow other;
  other.GetUndoHandler().BeginStep(QStringLiteral("x"), false);
  other.GetUndoHandler().BeginStep(QStringLiteral("y"), false);
  log.BeginStep(QStringLiteral("z"), false);
  // The levels differ when the logs are paired: 2 in the other log, 1 here. This log is raised to
  // 2 without a message.
  log.SetPartner(&other.GetUndoHandler());
  EXPECT_EQ(answers.Messages().size(), 2) << "a lower level than the partner's is fine";
  EXPECT_EQ(log.GetRecordingLevel(), 2);
  other.GetUndoHandler().EndStep(false);
  other.GetUndoHandler().EndStep(false);
  log.SetPartner(nullptr);
  cUndoHandler& partner = other.GetUndoHandler();
  // By now the other log has ended both of its steps. Pairing again adds a third message and
  // leaves this log at level 0.
  log.SetPartner(&partner);
  EXPECT_EQ(answers.Messages().size(), 3);
  EXPECT_EQ(log.GetRecordingLevel(), 0);
  log.SetPartner(nullptr);
}

// Without a window the log is never active, so the insert event is not recorded and the item on
// the stack stays with the test. Calling it is no misuse and gives no message.
TEST(UndoLogWithoutWindow, RecordsNothingAndStaysUnmodified)
{
  cMessageAnswers answers;
  cUndoHandler log(nullptr);
  EXPECT_FALSE(log.IsActive());
  tItem item;
  log.BeginStep(QStringLiteral("x"), true);
  log.AddInsertEvent(&item);
  log.EndStep(true);
  EXPECT_EQ(log.GetStepCount(), 0);
  EXPECT_TRUE(log.IsModified()) << "an unrecorded change marks the drawing modified";
  EXPECT_TRUE(answers.Messages().isEmpty());
}

// The last argument decides whether switching off also clears: with false the step stays in the
// inactive log, with true it goes. A locked log ignores the call altogether, so it is still
// inactive at the end.
TEST_F(UndoLogFixture, SwitchingRecordingOffClearsWhenAsked)
{
  tItem item(QStringLiteral("a"));
  log.BeginStep(QStringLiteral("one"), true);
  Rename(item, QStringLiteral("b"));
  log.EndStep(true);
  log.SetEnabled(false, true, false);
  EXPECT_FALSE(log.IsActive());
  EXPECT_EQ(log.GetActiveCount(), 0);
  EXPECT_EQ(log.GetStepCount(), 1);
  log.SetEnabled(true, true, true);
  log.SetEnabled(false, true, true);
  EXPECT_EQ(log.GetStepCount(), 0);
  log.SetLocked(true);
  log.SetEnabled(true, true, false);
  EXPECT_FALSE(log.IsActive()) << "a locked log keeps its state";
}

TEST_F(UndoLogFixture, AChangeOfOrderIsUndoneAndRedone)
{
  TestObjects::tBox owner;
  auto* a = new tItem(QStringLiteral("a"), 0, &owner);
  auto* b = new tItem(QStringLiteral("b"), 0, &owner);
  auto* c = new tItem(QStringLiteral("c"), 0, &owner);
  // A null position appends, which gives the starting order "abc".
  for (tItem* item : {a, b, c})
    owner.children.InsertBefore(item, nullptr);
  const auto order = [&owner]() {
    QString names;
    for (cObjectListIterator it(owner.children); oAny* child = it.Current(); it.Next())
      names += child->GetName();
    return names;
  };
  // The step records where c stood, then c moves to the front.
  log.BeginStep(QStringLiteral("order"), true);
  // The event notes the item's present place among its siblings, so it must be added before Take
  // removes the item. The calls after it turn "abc" into "cab".
  log.AddOrderEvent(c);
  owner.Take(c);
  owner.Insert(c, a);
  log.EndStep(true);
  ASSERT_EQ(order(), QStringLiteral("cab"));
  ASSERT_EQ(log.GetStepCount(), 1);
  EXPECT_EQ(log.GetStep(0)->events[0]->kind, int(cUndoEvent::Reordered));
  log.Undo(false);
  EXPECT_EQ(order(), QStringLiteral("abc"));
  log.Redo(false);
  EXPECT_EQ(order(), QStringLiteral("cab"));
  // A second undo shows that the redo noted the place anew; an event good for one exchange only
  // would fail here.
  log.Undo(false);
  EXPECT_EQ(order(), QStringLiteral("abc"));
}

// ---- Partner logs ----

struct PartnerLogFixture : ::testing::Test {
  cMessageAnswers answers;
  cDrawWindow boardWindow;
  // Destroyed before the board's window and while still paired with it, so the board's log must
  // let go of its partner by itself.
  cDrawWindow schematicWindow;
  cUndoHandler& board = boardWindow.GetUndoHandler();
  cUndoHandler& schematic = schematicWindow.GetUndoHandler();
  int deaths = 0;

  // Either call pairs both sides, so the second repeats an existing pairing from the other end.
  PartnerLogFixture()
  {
    board.SetPartner(&schematic);
    schematic.SetPartner(&board);
  }
  void Rename(cUndoHandler& log, tItem& item, const QString& name)
  {
    log.AddChangeEvent(&item, new tItem(item.name, 0, nullptr, &deaths));
    item.name = name;
  }
};

// The log without the change gets a placeholder event in a step of its own. Both logs then have
// the same number of steps, and undo or redo called on either one moves both positions together.
TEST_F(PartnerLogFixture, StepsAreRecordedInBothLogsAndUndoneTogether)
{
  tItem onBoard(QStringLiteral("a"));
  board.BeginStep(QStringLiteral("move"), true);
  Rename(board, onBoard, QStringLiteral("b"));
  board.EndStep(true);
  ASSERT_EQ(schematic.GetStepCount(), 1);
  ASSERT_EQ(schematic.GetStep(0)->events.size(), 1u);
  EXPECT_EQ(schematic.GetStep(0)->events[0]->kind, int(cUndoEvent::PartnerPlaceholder));
  EXPECT_EQ(schematic.GetChangeCount(), 0u) << "placeholders are no changes";

  schematic.Undo(false);
  EXPECT_EQ(onBoard.name, QStringLiteral("a"));
  EXPECT_EQ(board.GetUndoPosition(), 0);
  EXPECT_EQ(schematic.GetUndoPosition(), 0);
  board.Redo(false);
  EXPECT_EQ(onBoard.name, QStringLiteral("b"));
  EXPECT_EQ(schematic.GetUndoPosition(), 1);

  // An empty step is stored in neither log.
  board.BeginStep(QStringLiteral("nothing"), true);
  board.EndStep(true);
  EXPECT_EQ(board.GetStepCount(), 1);
  EXPECT_EQ(schematic.GetStepCount(), 1);
}

TEST_F(PartnerLogFixture, StepTextCarriesTheMarkOfTheCallingLog)
{
  oBoard boardRoot;
  oSchematic schematicRoot;
  // The mark comes from the kind of root object: a board gives 'B', a schematic 'S'. It ends up as
  // the last field of the step text, after the time and the description.
  board.SetDocumentMark(&boardRoot);
  schematic.SetDocumentMark(&schematicRoot);
  ASSERT_EQ(board.GetDocumentMark(), 'B');
  ASSERT_EQ(schematic.GetDocumentMark(), 'S');
  tItem onBoard(QStringLiteral("a")), onSchematic(QStringLiteral("n"));
  // A step the board joins is marked "B" in both logs; the partner's has no description.
  board.JoinStep(QStringLiteral("route"), true);
  Rename(board, onBoard, QStringLiteral("b"));
  board.EndStep(true);
  ASSERT_EQ(board.GetStepCount(), 1);
  ASSERT_EQ(schematic.GetStepCount(), 1);
  EXPECT_TRUE(board.GetStep(0)->text.endsWith(QStringLiteral("\troute\tB"))) << board.GetStep(0)->text.toStdString();
  EXPECT_TRUE(schematic.GetStep(0)->text.endsWith(QStringLiteral("\t\tB"))) << schematic.GetStep(0)->text.toStdString();
  // An empty description still keeps its field. With two tabs in the text, the mark is found in
  // the third field whether or not there is a description.
  EXPECT_EQ(schematic.GetStep(0)->text.count(QLatin1Char('\t')), 2);
  // One the schematic begins carries its "S" and its description into the board's log.
  schematic.BeginStep(QStringLiteral("net"), true);
  Rename(schematic, onSchematic, QStringLiteral("m"));
  schematic.EndStep(true);
  ASSERT_EQ(board.GetStepCount(), 2);
  EXPECT_TRUE(schematic.GetStep(1)->text.endsWith(QStringLiteral("\tnet\tS"))) << schematic.GetStep(1)->text.toStdString();
  EXPECT_TRUE(board.GetStep(1)->text.endsWith(QStringLiteral("\tnet\tS"))) << board.GetStep(1)->text.toStdString();
  EXPECT_TRUE(answers.Messages().isEmpty());
}

// The step is recorded while the logs are apart and pairing them later adds nothing to the
// schematic, so the counts are 1 and 0. Undo has to cope with a partner that has no step to match.
TEST_F(PartnerLogFixture, UndoWhenThePartnerHasNothingLeftUndoesOnlyHere)
{
  tItem item(QStringLiteral("a"));
  board.SetPartner(nullptr);
  board.BeginStep(QStringLiteral("one"), true);
  Rename(board, item, QStringLiteral("b"));
  board.EndStep(true);
  board.SetPartner(&schematic);
  EXPECT_EQ(schematic.GetStepCount(), 0);
  board.Undo(false);
  EXPECT_EQ(item.name, QStringLiteral("a"));
  EXPECT_EQ(board.GetUndoPosition(), 0);
}

TEST_F(PartnerLogFixture, PairingAndLettingGoHoldForBothSides)
{
  // Letting go must clear the pointer on both sides, or the log left behind would call into one
  // that may already be destroyed.
  board.SetPartner(nullptr);
  EXPECT_EQ(schematic.GetPartner(), nullptr) << "the schematic's log would point at a log that may go first";
  board.SetPartner(&schematic);
  EXPECT_EQ(schematic.GetPartner(), &board);
  // A third log taking the schematic's leaves the board unpaired.
  cUndoHandler third(nullptr);
  // Taking a new partner first releases the old one: the board ends with none, and the third log
  // points back at the schematic's without a call of its own.
  schematic.SetPartner(&third);
  EXPECT_EQ(board.GetPartner(), nullptr);
  EXPECT_EQ(third.GetPartner(), &schematic);
  third.SetPartner(nullptr);
  EXPECT_EQ(schematic.GetPartner(), nullptr);
}

TEST_F(PartnerLogFixture, DestroyingOneLogUnpairsTheOther)
{
  auto* window = new cDrawWindow;
  window->GetUndoHandler().SetPartner(&board);
  board.SetPartner(&window->GetUndoHandler());
  delete window;
  EXPECT_EQ(board.GetPartner(), nullptr);
}

// The schematic's log holds a placeholder for "route", its own "net" and a placeholder for
// "rotate", and stands at position 2 after one undo. When the board goes, both placeholders go
// with it: one step is left, the position falls from 2 to 1, and nothing remains to redo.
TEST(PartnerLogs, APartnerThatGoesForGoodTakesTheStepsOnlyItCouldUndo)
{
  for (const bool destroyed : {false, true}) {
    SCOPED_TRACE(destroyed ? "the board's log destroyed" : "the board left the pair");
    cMessageAnswers answers;
    int deaths = 0;
    // Held by pointer so that one of the two rounds can destroy the window, and its log, in the
    // middle of the test.
    auto boardWindow = std::make_unique<cDrawWindow>();
    cDrawWindow schematicWindow;
    cUndoHandler& board = boardWindow->GetUndoHandler();
    cUndoHandler& schematic = schematicWindow.GetUndoHandler();
    board.SetPartner(&schematic);
    tItem onBoard(QStringLiteral("a")), onSchematic(QStringLiteral("n"));
    auto rename = [&deaths](cUndoHandler& log, const char* step, tItem& item, const QString& name) {
      log.BeginStep(QLatin1String(step), true);
      log.AddChangeEvent(&item, new tItem(item.name, 0, nullptr, &deaths));
      item.name = name;
      log.EndStep(true);
    };
    rename(board, "route", onBoard, QStringLiteral("b"));
    rename(schematic, "net", onSchematic, QStringLiteral("m"));
    rename(board, "rotate", onBoard, QStringLiteral("c"));
    schematic.Undo(false);
    ASSERT_EQ(onBoard.name, QStringLiteral("b"));
    ASSERT_EQ(schematic.GetStepCount(), 3);
    ASSERT_EQ(schematic.GetUndoPosition(), 2);
    std::vector<std::array<bool, 2>> reported;
    // Connected only after the steps and the undo, so that what is gathered comes from the
    // partner's departure.
    QObject::connect(&schematic, &cUndoHandler::StateChanged,
                     [&reported](bool undo, bool redo, bool) { reported.push_back({undo, redo}); });

    if (destroyed)
      boardWindow.reset();
    else
      board.LeavePartner();
    // Lets a report that was queued rather than sent at once arrive before the checks.
    QCoreApplication::processEvents();
    EXPECT_EQ(schematic.GetPartner(), nullptr);
    int current = -1;
    const QStringList steps = schematic.GetStepList(current);
    ASSERT_EQ(steps.size(), 1) << steps.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(steps.front().contains(QStringLiteral("net"))) << steps.front().toStdString();
    EXPECT_EQ(current, 1);
    EXPECT_TRUE(schematic.CanUndo());
    EXPECT_FALSE(schematic.CanRedo()) << "the board's undone rotation cannot be redone here";
    ASSERT_FALSE(reported.empty()) << "the buttons and the list learn of it";
    EXPECT_EQ(reported.back(), (std::array<bool, 2>{true, false}));
    EXPECT_EQ(schematic.GetChangeCount(), 1u);
    if (!destroyed) {
      // The board keeps its own steps, the undone one still to redo.
      EXPECT_EQ(board.GetStepCount(), 2);
      // Of "route" and "rotate" the second is still undone, hence position 1 of 2. The placeholder
      // for "net" has left the board's log as well.
      EXPECT_EQ(board.GetUndoPosition(), 1);
      EXPECT_TRUE(board.CanRedo());
    }
    EXPECT_EQ(schematic.Undo(false).section(QLatin1Char(' '), 0, 0), QStringLiteral("net"));
    EXPECT_EQ(onSchematic.name, QStringLiteral("n"));
    EXPECT_EQ(onBoard.name, QStringLiteral("b")) << "nothing of the board is undone from the schematic";
    EXPECT_FALSE(schematic.CanUndo());
  }
}

// ---- Step texts ----

TEST(UndoStepText, AgesFollowTheirUnits)
{
  // The cases sit on the edges between units. Each unit runs until two of the next are full, and
  // fractions are cut off: 7199 seconds are 119 minutes and 7200 are 2 hours. Zero is shown as one
  // second, and a time in the future gives no text.
  const struct {
    int64_t seconds;
    const char* text;
  } cases[] = {
      {-1, ""},          {0, "1s ago"},      {1, "1s ago"},       {119, "119s ago"},  {120, "2m ago"},
      {7199, "119m ago"}, {7200, "2h ago"}, {47 * 3600 + 59 * 60, "47h ago"}, {48 * 3600, "2d ago"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(cUndoHandler::FormatStepAge(1000000 - c.seconds, 1000000), QString::fromLatin1(c.text)) << c.seconds;
}

TEST(UndoStepText, DescriptionsWithMarkAndPlace)
{
  cDrawWindow window;
  cUndoHandler& log = window.GetUndoHandler();
  // A time 1000 seconds ahead makes the age empty, so the expected texts do not depend on how long
  // the test takes. That is why the parentheses hold only the place, or nothing.
  const QString now = QString::number(QDateTime::currentSecsSinceEpoch() + 1000);
  // A text without the three fields separated by tabs is returned unchanged, whatever the second
  // argument is.
  EXPECT_EQ(log.DescribeStep(QStringLiteral("plain text"), false), QStringLiteral("plain text"));
  EXPECT_EQ(log.DescribeStep(QStringLiteral("a\tb"), true), QStringLiteral("a\tb"));
  EXPECT_EQ(log.DescribeStep(now + QStringLiteral("\tMOVE\tB"), false), QStringLiteral("MOVE (, in the board)"));
  EXPECT_EQ(log.DescribeStep(now + QStringLiteral("\tNET\tS"), false), QStringLiteral("NET (, in the schematic)"));
  EXPECT_EQ(log.DescribeStep(now + QStringLiteral("\tEDIT\tL"), false), QStringLiteral("EDIT ()"));
  EXPECT_EQ(log.DescribeStep(now + QStringLiteral("\tMOVE\tX"), false), QStringLiteral("MOVE ()"))
      << "the log's own mark has no place suffix";
  // With true the mark goes in front of the description and the place is left out, the form
  // GetStepList shows.
  EXPECT_EQ(log.DescribeStep(now + QStringLiteral("\tMOVE\tB"), true), QStringLiteral("BMOVE ()"));
  // 300 seconds are 5 minutes, and so is anything up to 359, which leaves almost a minute before a
  // slow run would change the text.
  const QString past = QString::number(QDateTime::currentSecsSinceEpoch() - 300);
  EXPECT_EQ(log.DescribeStep(past + QStringLiteral("\tADD\tS"), true), QStringLiteral("SADD (5m ago)"));
}

} // namespace

// Apply exchanges the event's two sheets and tells the window the pair in its new order. For the
// row {0, 2}, no sheet and sheet 2, the first call sends kind 1 with [2] [0] and the second sends
// kind 0 with [0] [2]. A missing sheet is written as 0.
TEST(SheetOrganisationUndo, EachExchangeTellsTheEditorWindowWhichSheetsChange)
{
  cMessageAnswers answers;
  cDocumentManager& manager = cDocumentManager::Instance();
  ManagedRef document = manager.CreateNewDocument(manager.FindTypeById("schematic"));
  oSchematic* schematic = document->GetDrawing()->GetSchematic();
  for (int i = 0; i < 2; ++i)
    schematic->Insert(new oSheet(schematic));
  oSheet* sheets[] = {nullptr, schematic->GetSheet(1), schematic->GetSheet(2), schematic->GetSheet(3)};
  cEditorWindow window(wkSchematic);
  window.SetDocument(document);
  QStringList sent;
  QObject::connect(&window, &cEditorWindow::SheetOrganisation,
                   [&](eSheetOrganisation kind, const cSheetID& first, const cSheetID& second, const oSchematic* owner) {
                     // The owner adds to the text only if it is not this schematic, so a wrong
                     // owner makes the comparison fail.
                     sent << QStringLiteral("%1 [%2] [%3]%4")
                               .arg(kind)
                               .arg(first.ToString(QStringLiteral("%1%2"), true), second.ToString(QStringLiteral("%1%2"), true))
                               .arg(owner == schematic ? QString() : QStringLiteral(" other"));
                   });
  const struct {
    int first, second;
    const char* sent;
    const char* again;
  } rows[] = {
    {0, 2, "1 [2] [0]", "0 [0] [2]"},
    {2, 0, "0 [0] [2]", "1 [2] [0]"},
    {3, 1, "2 [1] [3]", "2 [3] [1]"},
    {0, 0, "4 [0] [0]", "4 [0] [0]"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.sent);
    cUndoEvent event(cUndoEvent::SheetOrganisationChange, sheets[row.first], sheets[row.second]);
    sent.clear();
    event.Apply(window.GetDrawWindow());
    event.Apply(window.GetDrawWindow());
    EXPECT_EQ(sent, QStringList({QLatin1String(row.sent), QLatin1String(row.again)}));
    // Two exchanges cancel out, so the event must be back in the state it was built with, ready
    // for the next undo.
    EXPECT_EQ(event.first, sheets[row.first]);
  }
  // A canvas of no editor window tells no one.
  cDrawWindow canvas;
  cUndoEvent event(cUndoEvent::SheetOrganisationChange, nullptr, sheets[2]);
  sent.clear();
  // The exchange has to happen even when there is no editor window to tell, or the event would be
  // out of step at its next use.
  event.Apply(&canvas);
  EXPECT_TRUE(sent.isEmpty());
  EXPECT_EQ(event.first, sheets[2]);
}
