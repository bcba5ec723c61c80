// The board editor's side tool bar: the manufacturing fly-out and when it shows, the
// MCAD buttons, their sync state and the messages of a push.
#include "Document/DocumentManager.h"
#include "cam_ui/mainwindow.h"
#include "cam_ui/mfgflyout.h"
#include "editor/alertdisplay.h"
#include "editor/drawwindow.h"
#include "editor/editorwindow.h"
#include "editor/editorwindowcore.h"
#include "message_answers.h"
#include "new_board.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "scoped_setting.h"
#include "screenshot.h"
#include "synchalcyn_ui/halcynerrors.h"
#include "synchalcyn_ui/halcynmodels.h"
#include "dialog_driver.h"
#include "application_sheet.h"
#include "file_windows.h"
#include "wait_until.h"
#include "../application/window_cleanup.h"
#include "cam_ui/drilldrawcontainer.h"
#include "cstools.h"
#include "file_windows.h"

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QLineEdit>
#include <QListView>
#include <QStateMachine>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <QFile>
#include <QRect>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace SideFlyOutTest {

using EditorTestDocuments::NewBoard;

// A shown board editor with a new board, its state machine running.
struct tBoardEditor {
  // The state machine starts through the event loop, so the constructor waits until it runs. A
  // click before that would find no running machine to react to it.
  tBoardEditor() : window(wkBoard)
  {
    window.SetDocument(NewBoard());
    window.resize(900, 640);
    window.show();
    host = window.GetSideToolBarHost();
    EXPECT_TRUE(host);
    EXPECT_TRUE(ProcessEventsUntil([this]() { return window.GetFlyOutMachine()->isRunning(); }));
  }
  QToolBar* Bar() const { return host->SideToolBar(); }
  cManufacturingFlyOut* FlyOut() const { return window.GetManufacturingFlyOut(); }
  oHalcynSyncModel* Model() const { return window.GetDrawing()->GetBoard()->GetSyncModel(); }
  void Click() { host->ManufacturingAction()->trigger(); }

  // Both settings are declared before the window, so they are in force while it is built and are
  // put back only after it is destroyed.
  cScopedSetting mfg{"Mfg.ShowFlyOut", "1"};
  cScopedSetting halcyn{"Halcyn.ShowFlyOut", "1"};
  cEditorWindow window;
  MainWindow* host = nullptr;
};

// Icons cannot be compared with each other directly, so each is drawn at one size and in one
// format; equal images then mean equal pixels.
QImage Picture(const QIcon& icon)
{
  return icon.pixmap(QSize(24, 24)).toImage().convertToFormat(QImage::Format_ARGB32);
}

}  // namespace SideFlyOutTest

using namespace SideFlyOutTest;

TEST(SideFlyOuts, OnlyTheBoardEditorHasTheSideToolBar)
{
  for (int kind : {wkSchematic, wkLibrary}) {
    SCOPED_TRACE(kind);
    cEditorWindow window(kind);
    EXPECT_EQ(window.GetSideToolBarHost(), nullptr);
    EXPECT_EQ(window.GetManufacturingFlyOut(), nullptr);
    EXPECT_EQ(window.GetDrawWindow()->findChild<QToolBar*>(QStringLiteral("sideToolBar")), nullptr);
    // With no fly-out to show, the command must do nothing, and must not create one.
    window.ShowManufacturingFlyOut();
    EXPECT_EQ(window.GetManufacturingFlyOut(), nullptr);
  }
  tBoardEditor board;
  EXPECT_EQ(board.Bar()->parentWidget(), board.window.GetDrawWindow());
  EXPECT_EQ(board.Bar()->objectName(), QStringLiteral("sideToolBar"));
  EXPECT_TRUE(board.Bar()->isVisible());
  EXPECT_FALSE(board.FlyOut()->isVisible()) << "the machine starts hidden";
}

TEST(SideFlyOuts, TheBarKeepsToTheRightEdgeOfTheCanvas)
{
  tBoardEditor board;
  cDrawWidget* surface = board.window.GetDrawWindow()->GetSurface();
  for (int width : {900, 1200, 700}) {
    SCOPED_TRACE(width);
    board.window.resize(width, 640);
    // The bar follows the surface only once the resize has been processed, hence the wait. Its
    // left edge is then 32 pixels, its own width, from the surface's right: on a surface 850 wide
    // it starts at 818.
    EXPECT_TRUE(ProcessEventsUntil([&]() { return board.Bar()->x() == surface->width() - 32; }));
    EXPECT_EQ(board.Bar()->y(), 0);
    EXPECT_EQ(board.Bar()->width(), 32);
    EXPECT_EQ(board.Bar()->height(), 499);
  }
}

TEST(SideFlyOuts, TheManufacturingButtonAndTheCommandToggleTheFlyOut)
{
  tBoardEditor board;
  // The button and the window's command must drive the same toggle. Each round starts and ends
  // with the fly-out hidden, so the second entry meets the same state as the first.
  const std::function<void()> clicks[] = {[&]() { board.Click(); }, [&]() { board.window.ShowManufacturingFlyOut(); }};
  for (const auto& click : clicks) {
    click();
    EXPECT_TRUE(ProcessEventsUntil([&]() { return board.FlyOut()->isVisible(); })) << "the first click shows it";
    click();
    EXPECT_TRUE(ProcessEventsUntil([&]() { return !board.FlyOut()->isVisible(); })) << "the second hides it";
  }
  board.Click();
  ASSERT_TRUE(ProcessEventsUntil([&]() { return board.FlyOut()->isVisible(); }));
  // The fly-out's own signal must close it too, without a second click on the button.
  emit board.FlyOut()->Accepted();
  EXPECT_TRUE(ProcessEventsUntil([&]() { return !board.FlyOut()->isVisible(); }));
}

TEST(SideFlyOuts, TheFlyOutLeavesWhenTheUserWorksElsewhere)
{
  struct Case {
    const char* name;
    bool list;      // the focus on a list view, as a combo box's drop-down has it
    bool other;     // the focus in another top-level window
    bool switchOff;  // the fly-out switched off in the settings
    bool hides;
  } cases[] = {
      {"another window", false, true, false, true},
      {"a drop-down list", true, true, false, false},
      {"still in the editor", false, false, false, false},
      {"switched off", false, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tBoardEditor board;
    QWidget other;
    auto* layout = new QVBoxLayout(&other);
    // The two widget types need a cast to their common base for the conditional to compile. The
    // list view stands for a drop-down: it has the focus in another window, yet the fly-out stays.
    QWidget* target = c.list ? static_cast<QWidget*>(new QListView(&other)) : new QLineEdit(&other);
    layout->addWidget(target);
    board.Click();
    ASSERT_TRUE(ProcessEventsUntil([&]() { return board.FlyOut()->isVisible(); }));
    if (c.other) {
      other.show();
      QApplication::setActiveWindow(&other);
      target->setFocus();
    } else {
      QApplication::setActiveWindow(&board.window);
      board.window.GetDrawWindow()->setFocus();
    }
    // The cases differ by where the focus is, so a run without a focus widget would prove nothing.
    ASSERT_TRUE(QApplication::focusWidget());
    if (c.switchOff)
      KelvoRc.Set(QStringLiteral("Mfg.ShowFlyOut"), QStringLiteral("0"));
    // The next event of the editor window decides.
    QEvent event(QEvent::User);
    QCoreApplication::sendEvent(&board.window, &event);
    if (c.hides) {
      EXPECT_TRUE(ProcessEventsUntil([&]() { return !board.FlyOut()->isVisible(); }));
    } else {
      // Staying open gives no change to wait for: a wait for a visible fly-out would succeed at
      // once. So time is let pass first, and then the state is checked.
      RunPast(100);
      EXPECT_TRUE(board.FlyOut()->isVisible());
    }
  }
}

TEST(SideFlyOuts, TheFlyOutHangsFromTheBarWhereverTheWindowGoes)
{
  tBoardEditor board;
  board.Click();
  ASSERT_TRUE(ProcessEventsUntil([&]() { return board.FlyOut()->isVisible(); }));
  // Attached means that the fly-out's outer frame ends where the bar begins, 5 pixels below the
  // bar's top. With the bar's corner at (1000, 100) and a frame 300 wide, the fly-out sits at
  // (700, 105). The frame's width is used because x() of a window also counts from its frame.
  const auto attached = [&]() {
    const QPoint corner = board.Bar()->mapToGlobal(QPoint(0, 0));
    return board.FlyOut()->x() == corner.x() - board.FlyOut()->frameGeometry().width() &&
           board.FlyOut()->y() == corner.y() + 5;
  };
  EXPECT_TRUE(attached()) << "from the first showing";
  for (QPoint to : {QPoint(300, 200), QPoint(40, 60)}) {
    SCOPED_TRACE(to.x());
    const QPoint before = board.FlyOut()->pos();
    board.window.move(to);
    // Before the move is processed the fly-out still hangs correctly at the old place, so
    // attached() alone would be true at once. The changed position proves that the fly-out has
    // really followed.
    EXPECT_TRUE(ProcessEventsUntil([&]() { return board.FlyOut()->pos() != before && attached(); }));
  }
  board.window.resize(1500, 640);
  EXPECT_TRUE(ProcessEventsUntil([&]() { return attached() && board.window.GetDrawWindow()->width() > 700; }));
  board.window.GetCore()->GetAlertDisplay()->SetText(QStringLiteral("F/B Annotation has been severed!"));
  ASSERT_TRUE(ProcessEventsUntil([&]() { return board.window.GetCore()->GetAlertDisplay()->isVisible(); }));
  SaveScreenshot(&board.window, QStringLiteral("sideflyouts_board"));
  SaveScreenshot(board.FlyOut(), QStringLiteral("sideflyouts_flyout"));
}

TEST(SideFlyOuts, TheMcadSettingShowsTheButtonsAndSwitchesTheLineageRefresh)
{
  tBoardEditor board;
  QAction* halcyn = board.host->HalcynSyncAction();
  QAction* publish = board.host->HalcynTeamAction();
  EXPECT_TRUE(board.host->ManufacturingAction()->isVisible());
  // The first "1" is the value the fixture has already set; the two after it test switching off
  // and on again. No events are processed before the checks, so a change of the setting must act
  // within Set itself.
  for (const char* value : {"1", "0", "1"}) {
    SCOPED_TRACE(value);
    const bool on = *value == '1';
    KelvoRc.Set(QStringLiteral("Halcyn.ShowFlyOut"), QString::fromLatin1(value));
    EXPECT_EQ(halcyn->isVisible(), on);
    EXPECT_EQ(publish->isVisible(), on);
    EXPECT_EQ(board.Model()->IsSyncLineageRefreshActive(), on);
  }
  KelvoRc.Set(QStringLiteral("Mfg.ShowFlyOut"), QStringLiteral("0"));
  EXPECT_FALSE(board.host->ManufacturingAction()->isVisible());
}

TEST(SideFlyOuts, WithoutEitherSettingAllThreeButtonsShowAndBothSettingsAreStored)
{
  // A null value takes the setting away for the length of the test, as the two assertions below
  // confirm. tBoardEditor cannot be used here, since it sets both to "1".
  cScopedSetting mfg("Mfg.ShowFlyOut", nullptr);
  cScopedSetting halcyn("Halcyn.ShowFlyOut", nullptr);
  ASSERT_FALSE(KelvoRc.Contains(QStringLiteral("Mfg.ShowFlyOut")));
  ASSERT_FALSE(KelvoRc.Contains(QStringLiteral("Halcyn.ShowFlyOut")));
  cEditorWindow window(wkBoard);
  window.SetDocument(NewBoard());
  MainWindow* host = window.GetSideToolBarHost();
  ASSERT_TRUE(host);
  for (QAction* action : {host->ManufacturingAction(), host->HalcynSyncAction(), host->HalcynTeamAction()})
    EXPECT_TRUE(action->isVisible()) << action->objectName().toStdString();
  // Building the window must also write the defaults, so that later readings find them as stored
  // values.
  EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Mfg.ShowFlyOut")), QStringLiteral("1"));
  EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Halcyn.ShowFlyOut")), QStringLiteral("1"));
}

TEST(SideFlyOuts, TheMcadButtonsQueueTheirCommands)
{
  tBoardEditor board;
  struct Case {
    QAction* action;
    int command;
  } cases[] = {
      {board.host->HalcynSyncAction(), cmdHalcynsync},
      {board.host->HalcynTeamAction(), cmdHalcynteam},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    c.action->trigger();
    // Queued as a line of its own, not run at once.
    std::vector<int> codes;
    // The queue is read right after the trigger with no event processed between, so it still holds
    // what the action put there: the command's code, then the end of the line.
    for (int i = 0; i < board.window.GetQueue().Count(); ++i)
      codes.push_back(board.window.GetQueue().At(i)->code);
    EXPECT_EQ(codes, (std::vector<int>{c.command, evEndOfLine}));
    // Emptied so that the command does not run and the next case finds no entries but its own.
    ClearCommandQueue(board.window.GetQueue());
  }
}

TEST(SideFlyOuts, TheHalcynButtonShowsTheSyncState)
{
  using A = oHalcynSyncModel;
  const QString upToDate = QStringLiteral(":/flyouts/icons/HalcynSyncUpToDate.svg");
  const QString pull = QStringLiteral(":/flyouts/icons/HalcynSyncPullNeeded.svg");
  const QString push = QStringLiteral(":/flyouts/icons/HalcynSyncPushNeeded.svg");
  // The rows fix the precedence: a lineage error wins over a needed pull and push; a needed pull
  // goes before a needed push; a failed push, or a push job id with both sides up to date, counts
  // as push required. Undetermined with FixInHalcyn has its own tip but shares the up-to-date
  // picture.
  struct Case {
    A::eActionRequired push;
    A::eActionRequired pull;
    bool lineageError;
    bool pushJob;
    QString icon;
    const char* tip;
  } cases[] = {
      {A::OutOfSync, A::OutOfSync, true, false, upToDate, "Problem retrieving sync status"},
      {A::OutOfSync, A::OutOfSync, false, false, pull, "Pull required"},
      {A::PushFailed, A::UpToDate, false, false, push, "Push required"},
      {A::UpToDate, A::UpToDate, false, true, push, "Push required"},
      {A::UpToDate, A::UpToDate, false, false, upToDate, "No syncing required"},
      {A::Undetermined, A::FixInHalcyn, false, false, upToDate, "Sync status unknown"},
  };
  tBoardEditor board;
  QAction* halcyn = board.host->HalcynSyncAction();
  // If the icons could not be loaded, their pictures would all be alike and the comparisons below
  // would prove nothing.
  ASSERT_NE(Picture(QIcon(pull)), Picture(QIcon(upToDate)));
  ASSERT_NE(Picture(QIcon(push)), Picture(QIcon(upToDate)));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tip);
    // The job id is not part of the signal, so it must be in the model before the signal is
    // emitted. An empty id stands for no job.
    board.Model()->SetPushJobId(c.pushJob ? QStringLiteral("job-1") : QString());
    emit board.Model()->SyncStateChanged(c.push, c.pull, c.lineageError);
    EXPECT_EQ(halcyn->toolTip(), QLatin1String(c.tip));
    EXPECT_EQ(Picture(halcyn->icon()), Picture(QIcon(c.icon)));
  }
}

TEST(SideFlyOuts, APushTellsItsOutcome)
{
  // Polling and pushing word the same error differently. With "Gateway" and status 504 the poll
  // reports "HTTP 504: Gateway.", while the push asks to try again. Status 401 gives "Not
  // authenticated" without the number, and a cancelled request, with null in both columns, gives
  // no message.
  struct Case {
    const char* name;
    std::function<void()> fail;
    const char* poll;
    const char* push;
  } cases[] = {
      {"host not found", [] { throw cKilnorReplyError(QStringLiteral("x"), 3, 0); },
       "Error retrieving status of push to Halcyn: No network connection.",
       "Error pushing to Halcyn: No network connection."},
      {"cancelled", [] { throw cKilnorReplyError(QStringLiteral("x"), 5, 0); }, nullptr, nullptr},
      {"network failure", [] { throw cKilnorReplyError(QStringLiteral("x"), 99, 0); },
       "Error retrieving status of push to Halcyn: No network connection.",
       "Error pushing to Halcyn: No network connection."},
      {"not signed in", [] { throw cKilnorReplyError(QStringLiteral("x"), 204, 401); },
       "Error retrieving status of push to Halcyn: Not authenticated.", "Error pushing to Halcyn: Not authenticated."},
      {"server failure", [] { throw cKilnorReplyError(QStringLiteral("Gateway"), 499, 504); },
       "Error retrieving status of push to Halcyn.\nHTTP 504: Gateway.",
       "Initializing push to Halcyn took too long, please try again."},
      {"other reply", [] { throw cKilnorReplyError(QStringLiteral("Gone"), 203, 404); },
       "Error retrieving status of push to Halcyn.\nHTTP 404: Gone.",
       "Error pushing to Halcyn, please try again later.\nHTTP 404: Gone"},
      {"translation", [] { throw cTranslationFailedError(QStringLiteral("no outline")); },
       "Error retrieving status of push to Halcyn.", "Error pushing to Halcyn: no outline."},
      {"other exception", [] { throw std::runtime_error("boom"); }, "Error retrieving status of push to Halcyn.",
       "Error pushing to Halcyn."},
  };
  tBoardEditor board;
  cMessageAnswers answers;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The signals carry an exception_ptr, so each case throws its exception and captures it here.
    // Catching everything keeps the exact type, which helps decide the text.
    std::exception_ptr eptr;
    try {
      c.fail();
    } catch (...) {
      eptr = std::current_exception();
    }
    // Through the board's model, as the network layer reports.
    answers.Clear();
    emit board.Model()->PollPushStatusError(eptr);
    // Read right after the emit, with no event processed between. An empty list is expected where
    // the column is null, so a stray message fails as well as a missing one.
    EXPECT_EQ(answers.Texts(), c.poll ? QStringList{QString::fromUtf8(c.poll)} : QStringList());
    answers.Clear();
    emit board.Model()->PushToHalcynError(eptr);
    EXPECT_EQ(answers.Texts(), c.push ? QStringList{QString::fromUtf8(c.push)} : QStringList());
    // Guarded because a cancelled push leaves no message, and front() must not be called on an
    // empty list.
    if (c.push)
      EXPECT_TRUE(answers.Messages().front().flags & mkError);
  }
  answers.Clear();
  emit board.Model()->PushToHalcynFinished();
  ASSERT_EQ(answers.Messages().size(), 1);
  EXPECT_EQ(answers.Messages().front().text, QStringLiteral("Your KELVO board has been successfully pushed to Halcyn."));
  EXPECT_EQ(answers.Messages().front().flags & (mkInfo | mkWarning | mkError), 0) << "no kind icon";
  EXPECT_TRUE(answers.Messages().front().flags & mbOk);
}

TEST(SideFlyOuts, TheCamEntriesRunTheManufacturingCommand)
{
  tBoardEditor board;
  // The texts only: running them is the command's business.
  QObject::disconnect(&board.window, &cEditorWindow::RunCommand, &board.window, &cEditorWindow::slotCommand);
  // With the window's own slot disconnected, the text of each entry ends in this list instead of
  // being executed.
  QStringList run;
  QObject::connect(&board.window, &cEditorWindow::RunCommand, [&run](const QString& text) { run << text; });
  board.window.slotCamProcessor();
  board.window.slotDirectCamProcessor();
  EXPECT_EQ(run, (QStringList{QStringLiteral("MANUFACTURING CAM"), QStringLiteral("MANUFACTURING EXPORT")}));
}

// Under the program's style sheet the strip is readable over the canvas, and a board
// fitted into the window keeps its right edge clear of the strip.
TEST(SideFlyOuts, TheStripIsReadableAndAFittedBoardStaysClearOfIt)
{
  // Set up before the window, so that its widgets are styled from the start.
  tApplicationSheet sheet;
  tBoardEditor board;
  TypeCommandLine(&board.window, QStringLiteral("GRID MM; LAYER 20; WIRE 0 (0 0) (100 0) (100 80) (0 80) (0 0); WINDOW FIT"));
  QApplication::processEvents();
  const QImage picture = SaveScreenshot(&board.window, QStringLiteral("sideflyouts_strip"));
  ASSERT_FALSE(picture.isNull());
  // The strip's ground, beside its buttons' labels, is light.
  cDrawWidget* surface = board.window.GetDrawWindow()->GetSurface();
  // The picture is of the whole window, so both rectangles are mapped to window coordinates. Their
  // intersection drops any part of the strip that reaches beyond the surface, where other pixels
  // would be sampled.
  const QRect strip = QRect(board.Bar()->mapTo(&board.window, QPoint(0, 0)), board.Bar()->size()) &
                      QRect(surface->mapTo(&board.window, QPoint(0, 0)), surface->size());
  int light = 0, all = 0;
  // Four columns near the strip's left edge are sampled, left + 2 to left + 5, to keep off the
  // border and the labels.
  for (int y = strip.top() + 2; y < strip.bottom() - 2; ++y)
    for (int x = strip.left() + 2; x < strip.left() + 6; ++x, ++all)
      light += qGray(picture.pixel(x, y)) > 200;
  // More than nine tenths must be light. A fully visible strip of 499 rows gives 494 rows of 4
  // samples, 1976 in all, so at least 1779 must be light.
  EXPECT_GT(light, all * 9 / 10) << light << " of " << all;
  // The outline's right edge lies left of the strip, its left edge on the surface.
  cDrawWindow* canvas = board.window.GetDrawWindow();
  int32_t x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  canvas->GetViewArea(x1, x2, y1, y2);
  // Board units per canvas pixel. The subtraction is done in double, so that two int32 edges far
  // apart cannot overflow.
  const double perPixel = (double(x2) - x1) / canvas->GetSurfaceWidth();
  // The outline was typed 100 mm wide, which is 32000000 board units. In a view from -2000000 to
  // 38000000 on 800 pixels a pixel is 50000 units, so the right edge falls at pixel 680 and the
  // left at 40.
  EXPECT_LT((32000000.0 - x1) / perPixel, board.Bar()->x());
  EXPECT_GT((0.0 - x1) / perPixel, 0.0);
}

namespace SideFlyOutTest {

// The canvas pixels of a box of the board.
QRect SurfaceRect(cDrawWindow* canvas, const cBox& box)
{
  // The scroll position is taken off both corners, so that the result counts from the surface's
  // own corner, as the pixels of a screenshot do.
  const int h = canvas->GetHorizontalPosition(), v = canvas->GetVerticalPosition();
  const QPoint a(RoundToInt(canvas->WorldToPixelX(box.left)) - h, RoundToInt(canvas->WorldToPixelY(box.bottom)) - v);
  const QPoint b(RoundToInt(canvas->WorldToPixelX(box.right)) - h, RoundToInt(canvas->WorldToPixelY(box.top)) - v);
  // The first corner comes from the box's bottom and the second from its top, which may lie higher
  // on the canvas; normalized() swaps reversed edges so that the rectangle has a positive size.
  return QRect(a, b).normalized();
}

// Where the canvas's highlight may paint: on each drill's own pad, via or hole, as the
// board has it, with a few pixels for the highlight's outline.
std::vector<QRect> HighlightPlaces(cDrawWindow* canvas, const cManufacturingFlyOut* flyOut)
{
  std::vector<QRect> places;
  const oAny* shown = canvas->GetPseudoObject();
  // The pseudo object's identity tells the two kinds apart: the fly-out's own highlight stands for
  // a set of drills, another object for itself alone. With none set the result is empty.
  if (shown == &flyOut->GetDrillHighlight()) {
    // One rectangle for each drill, since a single box around them all would also accept paint in
    // the gaps between them.
    for (const tDrill& drill : flyOut->GetDrillHighlight().GetDrills())
      places.push_back(SurfaceRect(canvas, drill.object->GetBoundingBox()).adjusted(-4, -4, 4, 4));
  } else if (shown) {
    places.push_back(SurfaceRect(canvas, shown->GetBoundingBox()).adjusted(-4, -4, 4, 4));
  }
  return places;
}

// The pixels in which the two pictures differ, outside the places and inside them.
struct tChanges {
  // Set to -1 when the pictures differ in size: no count can give that value, and a check for 0
  // fails on it.
  int outside = 0;
  int inside = 0;
  QRect outsideBox;
};

tChanges Changes(const QImage& before, const QImage& after, const std::vector<QRect>& places)
{
  tChanges changes;
  const QImage a = before.convertToFormat(QImage::Format_RGB32);
  const QImage b = after.convertToFormat(QImage::Format_RGB32);
  if (a.size() != b.size()) {
    changes.outside = -1;
    return changes;
  }
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      if (a.pixel(x, y) == b.pixel(x, y))
        continue;
      const QPoint p(x, y);
      if (std::any_of(places.begin(), places.end(), [&](const QRect& r) { return r.contains(p); })) {
        ++changes.inside;
      } else {
        ++changes.outside;
        changes.outsideBox |= QRect(p, QSize(1, 1));
      }
    }
  return changes;
}

} // namespace SideFlyOutTest

// The demonstration board as the control panel opens it, under the program's style
// sheet: opening the Manufacturing fly-out selects the first row of its drill table and
// the canvas shows that row's drills. Each of them shows on the pad, via or hole that
// makes it, not elsewhere on the canvas, while the fly-out is open, after it closed and
// when a single drill is shown; the canvas then shows what a full repaint shows.
TEST(SideFlyOuts, TheDrillHighlightLiesOnTheDrillsOfTheDemonstrationBoard)
{
  tApplicationSheet sheet;
  cScopedSetting mfg{"Mfg.ShowFlyOut", "1"};
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("led-driver.brd"));
  // The board is opened from a copy in a temporary folder, so that a file the editor writes beside
  // it does not land among the sources.
  ASSERT_TRUE(QFile::copy(
      QStringLiteral(KELVO_SOURCE_ROOT "/resources/install/examples/projects/examples/led-driver/led-driver.brd"), path));
  cEditorWindow* window = OpenFileEditorWindow(path);
  ASSERT_TRUE(window);
  window->resize(1400, 900);
  window->show();
  ASSERT_TRUE(ProcessEventsUntil([&]() { return window->GetFlyOutMachine()->isRunning(); }));
  QApplication::processEvents();
  cDrawWindow* canvas = window->GetDrawWindow();
  cDrawWidget* surface = canvas->GetSurface();
  cManufacturingFlyOut* flyOut = window->GetManufacturingFlyOut();
  QAction* manufacturing = window->GetSideToolBarHost()->ManufacturingAction();
  // The plain picture is the base for the later comparisons, so no highlight may be on the canvas
  // when it is taken.
  ASSERT_EQ(canvas->GetPseudoObject(), nullptr);
  const QImage plain = SaveScreenshot(surface, QStringLiteral("sideflyouts_drills_plain"));

  // The steps build on each other and must run in this order: the second trigger closes what the
  // first opened, and the drill stepping starts from the row selected on opening.
  struct tStep {
    const char* name;
    std::function<bool()> act;
  } steps[] = {
      {"opened",
       [&]() {
         manufacturing->trigger();
         return ProcessEventsUntil([&]() {
           return flyOut->isVisible() && canvas->GetPseudoObject() == &flyOut->GetDrillHighlight();
         });
       }},
      {"closed",
       [&]() {
         manufacturing->trigger();
         // Closing hides the fly-out but leaves the highlight, as the check for places after this
         // step requires.
         return ProcessEventsUntil([&]() { return !flyOut->isVisible(); });
       }},
      {"one drill",
       [&]() {
         // From all the row's drills, the first step shows them all again, the next the
         // first one alone.
         flyOut->StepDrillHighlight(0, false, 1);
         flyOut->StepDrillHighlight(0, false, 1);
         return canvas->GetPseudoObject() && canvas->GetPseudoObject() != &flyOut->GetDrillHighlight();
       }},
  };
  for (const tStep& step : steps) {
    SCOPED_TRACE(step.name);
    ASSERT_TRUE(step.act());
    QApplication::processEvents();
    const std::vector<QRect> places = HighlightPlaces(canvas, flyOut);
    ASSERT_FALSE(places.empty()) << "the first row holds the connectors' pads";
    const QString name = QStringLiteral("sideflyouts_drills_%1").arg(QString::fromLatin1(step.name).replace(' ', '_'));
    const QImage shown = SaveScreenshot(surface, name);
    if (flyOut->isVisible())
      SaveWindowScreenshot(window, name + QStringLiteral("_window"));
    const tChanges changes = Changes(plain, shown, places);
    EXPECT_EQ(changes.outside, 0) << "changed pixels away from the drills, within ("
                                  << changes.outsideBox.left() << ", " << changes.outsideBox.top() << ") to ("
                                  << changes.outsideBox.right() << ", " << changes.outsideBox.bottom() << ")";
    // Without this, a canvas that drew no highlight at all would pass the check above.
    EXPECT_GT(changes.inside, 0) << "the drills show highlighted";
    canvas->Redraw(false);
    QApplication::processEvents();
    const QImage repainted = surface->grab().toImage();
    // The empty list of places puts each pixel outside, so a difference anywhere counts. That
    // reveals paint left behind, or left out, when only a part of the canvas was updated.
    EXPECT_EQ(Changes(repainted, shown, {}).outside, 0) << "the canvas shows what a repaint shows";
  }
  // The window is not owned by this scope and must be closed here, before the temporary folder
  // with its board file is removed at the end.
  CloseEditorWindowsAndPanel();
}
