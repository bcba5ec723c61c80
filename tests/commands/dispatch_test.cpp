/*
 * Feeds typed lines, mouse events and direct calls to a command window, then compares the hooks
 * that ran, the messages shown and the entries left in the queue. Most tests register a spy before
 * typing, so the command that the line starts writes its hooks into the window's log. Others build
 * a spy on the stack and link it to the window, canvas and queue to call one method by itself. The
 * queue is shared by window and commands, so its order and leftovers are part of what is checked.
 * The service tests call free functions that act on the current window, which exists while the
 * queue is worked on or while a scope object sets it.
 */
#include "activity_timer.h"
#include "command_window.h"
#include "commands/menulayer.h"
#include "commands/scriptreader.h"
#include "dialog_driver.h"
#include "editor/currentwindow.h"
#include "geometry/gridsnap.h"
#include "geometry/units.h"
#include "messages.h"
#include "model/o_board.h"
#include "model/o_device.h"
#include "model/o_wire.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QTreeWidgetItem>

#include <gtest/gtest.h>

#include <memory>

using namespace CommandTest;

TEST(Dispatch, TypedPointsAreClicksAndRightClicks)
{
  // The typed point replaces %1, written in millimetres as in the refused column, not in drawing
  // units.
  const char* const outOfRange = "Coordinates %1 are out of range!\n\nMaximum allowed range is +/-2000 mm";
  const struct {
    const char* text;
    QStringList calls;
    const char* refused;  // the point the range message names, or none
  } cases[] = {
    {"mark (1 2)",
     {"Start", "SetPoint 320000 640000", "Click 320000 640000", "Release 320000 640000 button 0",
      "AfterParameters"},
     nullptr},
    {"mark (1 2 >)", {"Start", "SetPoint 320000 640000 0x80000002", "RightClick 320000 640000 0x80000002",
                      "AfterParameters"}, nullptr},
    // Relative to the mark, which is set at (1 1).
    {"mark (R 1 2)", {"Start", "SetPoint 640000 960000 0x20000000", "Click 640000 960000 0x20000000",
                      "Release 640000 960000 0x20000000 button 0", "AfterParameters"}, nullptr},
    {"mark (P 1 90)", {"Start", "SetPoint 320000 640000 0x10000000", "Click 320000 640000 0x10000000",
                       "Release 320000 640000 0x10000000 button 0", "AfterParameters"}, nullptr},
    // Beyond the range but within 32 bits: refused after the point was set.
    {"mark (R 2000 0)", {"Start", "SetPoint 640320000 320000 0x20000000", "Suspend 0", "Reset 1 0", "Resume",
                         "Reset 0 0"}, "(2001 1)"},
    {"mark (R -6710 -6710)",
     {"Start", "SetPoint -2146880000 -2146880000 0x20000000", "Suspend 0", "Reset 1 0", "Resume",
      "Reset 0 0"},
     "(-6709 -6709)"},
    // With the mark the sum leaves 32 bits: refused as typed, never wrapped round to
    // the other side, and no operation gets the point.
    {"mark (R 6710 0)", {"Start", "Suspend 0", "Reset 1 0", "Resume", "Reset 0 0"}, "(6711 1)"},
    {"mark (R 1 6710.8)", {"Start", "Suspend 0", "Reset 1 0", "Resume", "Reset 0 0"}, "(2 6711.8)"},
    {"mark (P 6710 0)", {"Start", "Suspend 0", "Reset 1 0", "Resume", "Reset 0 0"}, "(6711 1)"},
    {"mark (R P 6710 90 >)", {"Start", "Suspend 0", "Reset 1 0", "Resume", "Reset 0 0"}, "(1 6711)"},
  };
  // Each case gets its own window, so neither the mark nor a suspended command carries over to the
  // next line.
  for (const auto& c : cases) {
    tCommandWindow w;
    UseMillimetres(w.drawing());
    // One millimetre is 320000 units, so the mark is (1 1). "R 1 2" then gives 320000 + 320000 and
    // 320000 + 640000, and "P 1 90" goes 1 mm straight up to 320000 640000. "R 6710 0" would need
    // 6711 * 320000 = 2147520000, just above the 32-bit maximum of 2147483647, while 6710 mm by
    // itself still fits.
    w.canvas().SetMark(320000, 320000);
    w.Spy(cmdMark);
    w.Type(QString::fromLatin1(c.text));
    // The whole list is compared, so an extra hook fails as surely as a missing one. That is how
    // the overflowing cases prove that no SetPoint was called.
    EXPECT_EQ(w.log, c.calls) << c.text;
    const QStringList messages =
      c.refused ? QStringList(QString::fromLatin1(outOfRange).arg(QLatin1String(c.refused))) : QStringList();
    EXPECT_EQ(w.answers.Texts(), messages) << c.text;
  }
}

TEST(Dispatch, TypedCursorPointsAreSnappedAndNeedThePointerOnTheCanvas)
{
  tCommandWindow w;
  UseMillimetres(w.drawing());
  w.Spy(cmdMark);
  // The pointer 1000 units to the pixel; the point snaps to the 1 mm grid.
  w.canvas().SetCursorPosition(501, 501, true);
  // The expected point is computed from the pixel with the same grid object the drawing uses, so
  // the test doesn't depend on the canvas's scale or origin.
  const tPoint cursor(w.X(501), w.Y(501));
  int32_t x = cursor.x, y = cursor.y;
  w.drawing()->GetSettings().GetGridSnap().SnapPoint(x, y, 0);
  // If the pixel already fell on the grid, the Click check below would pass even without snapping.
  ASSERT_NE(tPoint(x, y), cursor) << "the cursor lies off the grid";
  w.Type(QStringLiteral("mark (@)"));
  // Entry 2 follows Start and SetPoint. value() yields an empty string when the log is shorter, so
  // a missing click fails the comparison instead of reading past the end.
  EXPECT_EQ(w.log.value(2), QStringLiteral("Click %1 %2 0x40000000").arg(x).arg(y));
  // Outside the canvas the point means nothing: the command ends without a message.
  w.log.clear();
  w.canvas().SetCursorPosition(-5, 3, false);
  w.Type(QStringLiteral("mark (@)"));
  // The first deletion is that of the command from the earlier line, which was still running and
  // gives way to the new one. The second is the new command ending at the point it can't resolve,
  // with no SetPoint in between.
  EXPECT_EQ(w.log, (QStringList{"deleted Mark", "Start", "deleted Mark"}));
  EXPECT_TRUE(w.answers.Messages().isEmpty());
  EXPECT_EQ(w.window.GetCurrentCommand(), nullptr);
}

TEST(Dispatch, MouseClicksReachClickOnPressAndReleaseOnRelease)
{
  tCommandWindow w;
  w.Spy(cmdMark);
  w.Type(QStringLiteral("mark"));
  // Typing the name has already logged the start of the command; clearing leaves just what the
  // mouse causes.
  w.log.clear();
  w.Click(200, 300);
  // A click is snapped only by the command's own hooks; the grid snap is for points that
  // follow the cursor.
  const QString at = QStringLiteral("%1 %2").arg(w.X(200)).arg(w.Y(300));
  // The release carries button 1 here, whereas the release made for a typed point carries button
  // 0, so a command can tell the two apart.
  EXPECT_EQ(w.log, (QStringList{"Click " + at, "Release " + at + " button 1"}));
}

TEST(Dispatch, ErrorsDiscardTheRestOfTheCommand)
{
  // The base takes no words: the command ends and the rest of its line goes, but the
  // next command after ";" runs.
  {
    tCommandWindow w;
    w.Spy(cmdMark);
    w.Spy(cmdWindow);
    w.Type(QStringLiteral("mark a b; window"));
    EXPECT_EQ(w.answers.Texts(), QStringList{QStringLiteral("unexpected parameter: a")});
    // "b" is never offered to the command and its AfterParameters doesn't run. The second Start
    // belongs to "window", which shares the log.
    EXPECT_EQ(w.log, (QStringList{"Start", "Word a", "deleted Mark", "Start", "AfterParameters"}));
  }
  // A step that reports and goes on: the line is used up and the command waits.
  {
    tCommandWindow w;
    // The set-up function runs for the spy that the typed line creates. The inner lambda may hold
    // a reference to it because the lambda is stored in that same spy.
    w.Spy(cmdMark, [](tSpyCommand& spy) {
      spy.onWord = [&spy](const QString& word) {
        spy.Error(QStringLiteral("bad ") + word);
        return cCommand::csContinue;
      };
    });
    w.Type(QStringLiteral("mark a b"));
    EXPECT_EQ(w.answers.Texts(), QStringList{QStringLiteral("bad a")});
    EXPECT_EQ(w.log, (QStringList{"Start", "Word a"}));
    ASSERT_NE(w.running(), nullptr) << "it waits for the user";
    // "b" was dropped with the rest of the line, so there is nothing left to read. Complete
    // parameters without a pending end are what separate waiting for the user from finishing.
    EXPECT_TRUE(w.running()->IsParametersComplete());
    EXPECT_FALSE(w.running()->IsEndPending());
    EXPECT_TRUE(w.window.GetQueue().IsEmpty());
  }
}

TEST(Dispatch, AnEndPendingCommandEndsAtItsNextEntryWithoutAnOperation)
{
  tCommandWindow w;
  QStringList log;
  tSpyCommand spy(&log);
  spy.Link(&w.window, &w.canvas(), &w.window.GetQueue(), FindCommandByCode(cmdMark));
  CommandQueue& queue = w.window.GetQueue();
  // The entries stand in the order in which a typed line would leave them: the rest of this
  // command, its end, then a point that belongs to whatever follows. Error may drop the first two
  // but must leave the point.
  QueueCommand(queue, new cEvent(evWord, QStringLiteral("b")), false);
  QueueCommand(queue, new cEvent(evEndOfCommand), false);
  QueueCommand(queue, new cEvent(evPoint, 1, 2, 0), false);
  spy.Error(QStringLiteral("stop"));
  EXPECT_TRUE(spy.IsEndPending());
  ASSERT_EQ(queue.Count(), 1) << "dropped up to and with the \";\"";
  std::unique_ptr<cEvent> point(GetFirstQueued(queue, true));
  // Error has logged hooks of its own. With the log emptied here, any later entry could come only
  // from HandleEvent.
  log.clear();
  // The point is answered with the end code instead of being handled, which tells the caller to
  // finish the command.
  EXPECT_EQ(spy.HandleEvent(point.get()), evEndOfCommand);
  EXPECT_TRUE(log.isEmpty());
}

TEST(Dispatch, ACommandThatDeclinedAWordFinishesAtTheEndOfTheLine)
{
  tCommandWindow w;
  w.Spy(cmdMark, [](tSpyCommand& spy) { spy.onWord = [](const QString&) { return cCommand::csNotForMe; }; });
  w.Type(QStringLiteral("mark a"));
  // Finish appears where a command that took its words would get AfterParameters: declining the
  // word lets the end of the line close the command instead of leaving it waiting.
  EXPECT_EQ(w.log, (QStringList{"Start", "Word a", "Finish", "deleted Mark"}));
  EXPECT_TRUE(w.answers.Messages().isEmpty()) << "the window takes a declined word silently while a command runs";
  EXPECT_EQ(w.window.GetCurrentCommand(), nullptr);
}

TEST(Dispatch, WindowRefusesStrayEntriesWithNoCommandRunning)
{
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
    {"(1 2) rest", "Point not expected!"},
    {"xyzzy rest", "Unknown command: xyzzy"},
    {"'quoted' rest", "Unexpected parameter: 'quoted'"},
  };
  for (const auto& c : cases) {
    tCommandWindow w;
    w.Spy(cmdWindow);
    // The word "rest" follows each stray entry. As just one message is expected, "rest" must be
    // discarded silently up to the ";" and not be reported as a second error.
    w.Type(QString::fromLatin1(c.text) + QStringLiteral("; window"));
    EXPECT_EQ(w.answers.Texts(), QStringList{QString::fromLatin1(c.message)}) << c.text;
    EXPECT_EQ(w.log, (QStringList{"Start", "AfterParameters"})) << "the next command runs";
  }
}

TEST(Dispatch, AliasNestingStopsAtTheFortySecondExpansion)
{
  tCommandWindow w;
  QStringList log;
  tSpyCommand spy(&log);
  spy.Link(&w.window, &w.canvas(), &w.window.GetQueue(), FindCommandByCode(cmdGrid));
  // Each call counts one more expansion. Calls 1 to 41 return false, and call 42 returns true and
  // shows the message, so true means stop.
  for (int i = 1; i <= 41; ++i)
    ASSERT_FALSE(spy.CheckAliasNesting()) << i;
  EXPECT_TRUE(w.answers.Messages().isEmpty());
  EXPECT_TRUE(spy.CheckAliasNesting());
  EXPECT_EQ(w.answers.Texts(), QStringList{QStringLiteral("Alias nesting level exceeded!")});
}

TEST(Dispatch, CoordinatesBeyondTwoMetresAreRefusedAndTheCarriedObjectStays)
{
  tCommandWindow w;
  UseMillimetres(w.drawing());
  QStringList log;
  tSpyCommand spy(&log);
  spy.Link(&w.window, &w.canvas(), &w.window.GetQueue(), FindCommandByCode(cmdMove));
  oWire wire;
  spy.Attach(&wire);
  // The limit itself is allowed on both axes and both signs: 2000 mm * 320000 = 640000000.
  for (int32_t limit : {640000000, -640000000}) {
    EXPECT_TRUE(spy.CheckCoordinateRange(limit, 0));
    EXPECT_TRUE(spy.CheckCoordinateRange(0, limit));
  }
  EXPECT_TRUE(w.answers.Messages().isEmpty());
  log.clear();
  EXPECT_FALSE(spy.CheckCoordinateRange(640000001, 0));
  // One unit over the limit is 640000001 / 320000 = 2000.000003125. The message must give all the
  // digits, since a rounded 2000 would look like a permitted value.
  EXPECT_EQ(w.answers.Texts().join(QStringLiteral("|")).toStdString(),
            "Coordinates (2000.000003125 0) are out of range!\n\nMaximum allowed range is +/-2000 mm");
  EXPECT_EQ(log.first(), QStringLiteral("Suspend 0"));
  EXPECT_TRUE(log.contains(QStringLiteral("Resume")));
  EXPECT_EQ(spy.GetAttached(), &wire) << "suspended with its object kept";
  // The wire was declared after the spy and is destroyed first, so it has to be detached before
  // the spy's own destruction.
  spy.Attach(nullptr);
}

TEST(Dispatch, ADragIsMoreThanTwentyPixelsFromThePress)
{
  tCommandWindow w;
  w.Spy(cmdMark);
  w.Type(QStringLiteral("mark"));
  // A press without a release keeps the command at its press point, from which the drag distance
  // is measured.
  w.Mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, 100, 100);
  tSpyCommand* spy = w.running();
  ASSERT_NE(spy, nullptr);
  const tPoint press = spy->GetPressPoint();
  EXPECT_EQ(press, tPoint(w.X(100), w.Y(100)));
  const cDisplayDevice* device = w.canvas().GetDisplayDevice();
  // Exactly 20 pixels is not yet a drag, in either direction; 21 is. The distances are converted
  // to drawing units because IsDrag takes a point of the drawing.
  EXPECT_FALSE(spy->IsDrag(press.x + device->PixelsToLength(20), press.y));
  EXPECT_FALSE(spy->IsDrag(press.x, press.y - device->PixelsToLength(20)));
  EXPECT_TRUE(spy->IsDrag(press.x + device->PixelsToLength(21), press.y));
}

TEST(Dispatch, QueuedEventsGoFirst)
{
  tCommandWindow w;
  QStringList log;
  tSpyCommand spy(&log);
  spy.Link(&w.window, &w.canvas(), &w.window.GetQueue(), FindCommandByCode(cmdMark));
  QueueCommand(w.window.GetQueue(), new cEvent(evWord, QStringLiteral("later")), false);
  spy.QueueEvent(evParameterChanged);
  ASSERT_EQ(w.window.GetQueue().Count(), 2);
  EXPECT_EQ(w.window.GetQueue().At(0)->code, evParameterChanged);
  ClearCommandQueue(w.window.GetQueue());
}

TEST(Dispatch, ChooseLayerSwitchesBetweenTwoLayersAndAsksAmongMore)
{
  tCommandWindow w;
  QStringList log;
  tSpyCommand spy(&log);
  spy.Link(&w.window, &w.canvas(), &w.window.GetQueue(), FindCommandByCode(cmdWire));
  cDrawingSettings& settings = w.drawing()->GetSettings();
  cLayerInfo& table = settings.GetLayerInfo();
  // The table decides which layers of a set can be chosen: 1, 16 and 21 are usable here, 2 and 200
  // are not.
  table.flags[1] = table.flags[16] = table.flags[21] = 0x0F;
  table.flags[2] = 0x01;  // defined, not in use
  table.flags[200] = 0x00;
  settings.SetCurrentLayer(1);

  // Two usable layers: the other one, without a popup.
  EXPECT_TRUE(spy.ChooseLayer(cLayerSet({1, 2, 16, cLayerSet::BSEND}), 1));
  // Of 1, 2 and 16, layer 2 drops out and layer 1 is current, which leaves 16.
  EXPECT_EQ(settings.GetCurrentLayer(), 16);
  ASSERT_FALSE(w.window.GetQueue().IsEmpty());
  EXPECT_EQ(w.window.GetQueue().At(0)->code, evParameterChanged) << "the window hears of the new layer";
  // Emptied so that entries from one choice can't be taken for those of the next.
  ClearCommandQueue(w.window.GetQueue());
  // None usable: the search makes one pass and reports no choice.
  EXPECT_FALSE(spy.ChooseLayer(cLayerSet({2, 200, cLayerSet::BSEND}), 0));
  EXPECT_EQ(settings.GetCurrentLayer(), 16);

  // Three: the popup asks; its current row is the choice.
  cModalDriver driver;
  int rows = 0;
  driver.Queue([&rows](QWidget* dialog) {
    auto* popup = qobject_cast<cMenuLayer*>(dialog);
    ASSERT_NE(popup, nullptr);
    // Layer 2 is in the set but gets no row, so 3 rows are expected for 4 layers.
    rows = popup->GetList()->topLevelItemCount();
    for (int i = 0; i < rows; ++i)
      if (cLayerSelectList::GetRowLayer(popup->GetList()->topLevelItem(i)) == 21)
        popup->GetList()->setCurrentItem(popup->GetList()->topLevelItem(i));
    popup->Ok();
  });
  const cLayerSet three({1, 2, 16, 21, cLayerSet::BSEND});
  EXPECT_TRUE(spy.ChooseLayer(three, 16));
  EXPECT_EQ(driver.Handled(), 1);
  EXPECT_EQ(rows, 3);
  EXPECT_EQ(settings.GetCurrentLayer(), 21);
  // Cancelled: nothing chosen, the layer stays.
  driver.Queue([](QWidget* dialog) { static_cast<QDialog*>(dialog)->reject(); });
  EXPECT_FALSE(spy.ChooseLayer(three, 16));
  EXPECT_EQ(settings.GetCurrentLayer(), 21);
  ClearCommandQueue(w.window.GetQueue());
}

// ---------------------------------------------------------------------------------
// The window services that messages and dialogs use

TEST(WindowServices, AQuestionWhileCommandsWaitOffersToCancelThem)
{
  tCommandWindow w;
  // Both flags start at the opposite of the expected value, so the test fails if the word hook
  // never runs.
  bool pendingDuringStep = false;
  bool statusAfterCancel = true;
  int offered = 0;
  w.Spy(cmdMark, [&](tSpyCommand& spy) {
    spy.onWord = [&](const QString&) {
      pendingDuringStep = UserCanCancelActivity();
      // The answer must be waiting before ShowMessage is called, because the call returns with it.
      // The message asks for mbOk alone; mbCancel in the recorded flags was added because entries
      // were still queued.
      w.answers.Answer(mbCancel);
      ShowMessage(mkWarning | mbOk, QStringLiteral("Go on?"));
      offered = w.answers.Messages().last().flags;
      statusAfterCancel = ShowActivityText(QStringLiteral("working"), false);
      return cCommand::csContinue;
    };
  });
  w.Type(QStringLiteral("mark a b (1 2); window"));
  EXPECT_TRUE(pendingDuringStep);
  EXPECT_TRUE(offered & mbCancel);
  EXPECT_FALSE(statusAfterCancel) << "the cancelled command is told to stop";
  EXPECT_EQ(w.log.join(QStringLiteral("|")).toStdString(), "Start|Word a|Finish|deleted Mark")
    << "the queue was dropped and the command ended through its \";\"";
  EXPECT_EQ(w.window.GetCurrentCommand(), nullptr);
  EXPECT_FALSE(w.window.IsCancelRequested()) << "only until the end of the pass";
  // Outside the queue's work there is no current window: the console forms answer.
  EXPECT_FALSE(UserCanCancelActivity());
  EXPECT_TRUE(ShowActivityText(QStringLiteral("idle"), false));
  EXPECT_EQ(GetConsoleStatusText(), QStringLiteral("idle"));
  EXPECT_EQ(RequestWindowUpdate(7), 0);
  CancelActivity();
}

TEST(WindowServices, StatusTextsAreTheWindowsActivityReports)
{
  tCommandWindow w;
  // Makes this window the current one for the free functions below, which take no window argument.
  ActivityWindowScope scope(&w.window);
  // The header goes in front of every text.
  SetActivityHeader(QStringLiteral("Copying"));
  ShowStatusMessage(QStringLiteral("a.brd"));
  EXPECT_EQ(w.window.GetStatusMessage(), QStringLiteral("Copying: a.brd"));
  SetActivityHeader(QString());

  // After a quiet period three texts show at once; the rest wait for the timer, which
  // shows the last of them.
  WaitForActivityTimer();
  QStringList shown;
  for (const char* text : {"1", "2", "3", "4", "5"}) {
    ShowStatusMessage(QLatin1String(text));
    shown << w.window.GetStatusMessage();
  }
  // Texts 4 and 5 arrive while updates are held back, so the window still shows 3 after each of
  // them.
  EXPECT_EQ(shown, (QStringList{"1", "2", "3", "3", "3"}));
  WaitForActivityTimer();
  EXPECT_EQ(w.window.GetStatusMessage(), QStringLiteral("5"));
}

TEST(WindowServices, AskingWhetherToGoOnLetsStopThrough)
{
  tCommandWindow w;
  bool stopped = false;
  int asked = 0;
  w.Spy(cmdMark, [&](tSpyCommand& spy) {
    spy.onWord = [&](const QString&) {
      // The user presses Stop while the command works.
      QTimer::singleShot(0, &w.window, &cEditorWindow::slotCancelCommand);
      QElapsedTimer clock;
      clock.start();
      // The zero timer fires only once events are processed, so the loop ends early just when
      // CheckForCancel lets them through. The 3 second bound turns a failure into a failed check
      // instead of a hang.
      while (!stopped && clock.elapsed() < 3000) {
        ++asked;
        stopped = !CheckForCancel();
      }
      return cCommand::csContinue;
    };
  });
  w.Type(QStringLiteral("mark a"));
  EXPECT_TRUE(stopped) << "asked " << asked << " times";
  EXPECT_EQ(w.window.GetCurrentCommand(), nullptr);
}

TEST(WindowServices, AnUpdateRequestQueuesAnEntryAtTheFront)
{
  tCommandWindow w;
  int requests = 0;
  QObject::connect(&w.window, &cEditorWindow::ParameterChanged, [&requests] { ++requests; });
  int answer = 0;
  w.Spy(cmdMark, [&](tSpyCommand& spy) {
    spy.onWord = [&](const QString&) {
      answer = RequestWindowUpdate(evParameterChanged);
      return cCommand::csContinue;
    };
  });
  w.Type(QStringLiteral("mark a"));
  EXPECT_EQ(answer, 1);
  EXPECT_EQ(requests, 1);
}

namespace CommandTest {

// Counts the refreshes of the controls and passes each on to the base, so the window behaves as
// usual.
class tSpyWindow : public cEditorWindow
{
public:
  tSpyWindow() : cEditorWindow(wkBoard) {}
  void RefreshCommandControls() override
  {
    ++refreshed;
    cEditorWindow::RefreshCommandControls();
  }
  int refreshed = 0;
};

} // namespace CommandTest

TEST(WindowServices, UndoRefreshesTheWindowAndRepaintsAWholeDeviceSet)
{
  cDocumentManager& manager = cDocumentManager::Instance();
  ManagedRef document = manager.CreateNewDocument(manager.FindTypeById("board"));
  tSpyWindow window;
  window.SetDocument(document);
  ClearCommandQueue(window.GetQueue());
  oDrawing* drawing = window.GetDrawing();
  cDrawWindow& canvas = *window.GetDrawWindow();
  auto change = [&] {
    drawing->BeginUndoStep(QStringLiteral("add"));
    auto* wire = new oWire();
    wire->Set(0, 0, 320000, 0, 1000, 21, 0);
    drawing->AddObject(wire, drawing->GetBoard(), nullptr);
    drawing->EndUndoStep();
  };
  change();
  // Adding the wire may have marked areas for repainting; from here on the pending area comes from
  // Undo alone.
  canvas.ClearPendingRepaint();
  canvas.GetUndoHandler().Undo(false);
  EXPECT_EQ(window.refreshed, 1);
  EXPECT_NE(canvas.GetPendingRepaint(), DrawingArea) << "only what changed is repainted";

  // While a device set is edited the whole canvas is repainted.
  oAny* board = drawing->GetCurrentObject();
  oDeviceSet set;
  drawing->SetCurrentObject(&set);
  canvas.GetUndoHandler().Redo(false);
  EXPECT_EQ(window.refreshed, 2);
  EXPECT_EQ(canvas.GetPendingRepaint(), DrawingArea);
  // The device set is a local that is destroyed before the window and the document, so the drawing
  // must not go on pointing to it.
  drawing->SetCurrentObject(board);
}
