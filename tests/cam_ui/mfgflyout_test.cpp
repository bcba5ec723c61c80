// The manufacturing fly-out around its board editor: live and manual updates, the
// preview held back while a track is routed, the colour choosers and the default
// colours, the CAM button, where the window hangs and how it is dragged; pictures of it
// on the demonstration board.
#include "cam_ui/mfgflyout.h"

#include "cam_ui/boardpropertiesmodel.h"
#include "cam_ui/mainwindow.h"
#include "cam_ui/mfgpreviewcolors.h"
#include "commands/undo.h"
#include "dialog_driver.h"
#include "legacyobserverhelper.h"
#include "message_answers.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "routing/d_interactiveroute.h"
#include "screenshot.h"

#include "mfgflyout_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTabWidget>
#include <QToolBar>
#include <QStandardItemModel>
#include <QTreeView>

namespace MfgFlyOutWindowTest {

using namespace MfgFlyOutTest;

// Holds two kinds of hole, the pads of T and one via, so the drill table ends up with the two rows
// the first test expects; another hole size here would move that count.
QString SmallBoard()
{
  return BoardText(Element("T", "TH", 20, 20), Signal("S", Via(40, 20, 0.6)), Outline(0, 0, 60, 40));
}

// Finds the label by its object name, so a rename in the form leaves findChild with a null pointer
// and the test crashes here. An empty text stands for up-to-date data.
QString OutOfDate(const cManufacturingFlyOut* flyOut)
{
  return flyOut->findChild<QLabel*>(QStringLiteral("lblStatusBoardData"))->text();
}

// Reads the preview's status line, also by object name. It is empty after a successful preview, so
// the tests take an empty string as success and a text as loading or failure.
QString Status(const cManufacturingFlyOut* flyOut)
{
  return flyOut->findChild<QLabel*>(QStringLiteral("lblStatus"))->text();
}

// Counts the refreshes of the statistics and the drill table.
struct tRefreshes {
  // The connection captures this and lasts as long as the fly-out, so the counter has to stay at
  // its address while the fly-out can still signal. Declare it after the editor and don't copy it.
  explicit tRefreshes(cManufacturingFlyOut* flyOut)
  {
    // The signal comes with true when the data goes stale and with false once it has been
    // refreshed. Only the second counts, so two edits without a refresh leave the count at 0.
    QObject::connect(flyOut, &cManufacturingFlyOut::BoardDataDirtyChanged, flyOut, [this](bool dirty) {
      if (!dirty)
        ++count;
    });
  }
  int count = 0;
};

// A change of the board's text as an edit reports it.
void Edit(tFlyOutEditor& editor, int red)
{
  // The substrate colour is a real change of the board's contents, because (red, 1, 1) differs
  // from the default substrate. Callers pass a new red value each time so that a repeated edit is
  // a change again.
  oBoard* board = editor.window.GetDrawing()->GetBoard();
  board->GetPreviewColors()->SetSubstrateColor(QColor(red, 1, 1));
  // Setting the colour and reporting it are two steps. The report comes second, so whoever reacts
  // to it already finds the new colour in the board.
  emit GetSettingsObserver()->InformMod(board);
}

// Follows one fly-out through hidden, shown, hidden and shown again. The picture count goes 0, 1,
// 1, 2: being hidden costs no drawing, and each showing catches up with one picture.
TEST(MfgFlyOut, ShowingALiveFlyOutBringsEverythingUpToDate)
{
  tFlyOutEditor editor(SmallBoard());
  cManufacturingFlyOut* flyOut = editor.FlyOut();
  EXPECT_EQ(flyOut->parent(), &editor.window);
  EXPECT_TRUE(flyOut->windowFlags() & Qt::Tool);
  EXPECT_EQ(flyOut->GetUpdateType(), MfgUpdateLive);
  EXPECT_TRUE(flyOut->LiveUpdateCheckBox()->isChecked());
  EXPECT_TRUE(flyOut->IsBoardDataDirty()) << "nothing refreshes while hidden";
  EXPECT_EQ(Status(flyOut), QStringLiteral("Initializing preview..."));
  EXPECT_EQ(editor.log->calls.size(), 0u);
  editor.Show();
  EXPECT_FALSE(flyOut->IsBoardDataDirty());
  EXPECT_EQ(OutOfDate(flyOut), QString());
  EXPECT_EQ(Status(flyOut), QString()) << "the preview succeeded";
  EXPECT_EQ(editor.log->calls.size(), 1u);
  EXPECT_EQ(flyOut->GetDrillTableModel()->rowCount(), 2) << "the pads and the via";
  // Hidden, an edit only marks the data.
  flyOut->hide();
  Edit(editor, 10);
  editor.Settle();
  EXPECT_TRUE(flyOut->IsBoardDataDirty());
  EXPECT_EQ(OutOfDate(flyOut), QStringLiteral("<i>(out-of-date)</i>"));
  EXPECT_EQ(editor.log->calls.size(), 1u);
  // Nothing was edited since the flag was set, so the refresh and the second picture can only come
  // from the showing itself.
  flyOut->show();
  editor.Settle();
  EXPECT_FALSE(flyOut->IsBoardDataDirty());
  EXPECT_EQ(editor.log->calls.size(), 2u);
  // A failed preview says so and keeps the picture.
  emit flyOut->GetInterface()->PreviewResultStateChanged(false, QStringLiteral("renderer gone"));
  EXPECT_EQ(Status(flyOut), QStringLiteral("Preview error"));
  // Emitting the interface's signals by hand tests the label alone; no renderer runs for either of
  // these two texts.
  emit flyOut->GetInterface()->PreviewUpdating();
  EXPECT_EQ(Status(flyOut), QStringLiteral("Loading preview..."));
}

// Two edits are made while updates are manual, and switching back to live has to answer both with
// a single refresh and a single picture.
TEST(MfgFlyOut, WithLiveUpdateOffTheDataStaysOutOfDateUntilItIsOnAgain)
{
  tFlyOutEditor editor(SmallBoard());
  editor.Show();
  cManufacturingFlyOut* flyOut = editor.FlyOut();
  tRefreshes refreshes(flyOut);
  // Showing the fly-out has already drawn, so the later checks compare against this starting count
  // and not against zero.
  const size_t drawn = editor.log->calls.size();
  std::vector<std::pair<MfgUpdateType, MfgUpdateType>> changes;
  QObject::connect(flyOut, &cManufacturingFlyOut::UpdateTypeChanged, flyOut,
                   [&changes](MfgUpdateType from, MfgUpdateType to) { changes.emplace_back(from, to); });
  // Goes through the check box and not through SetUpdateType, which also proves that the box is
  // wired to the update type.
  flyOut->LiveUpdateCheckBox()->setChecked(false);
  EXPECT_EQ(flyOut->GetUpdateType(), MfgUpdateManual);
  Edit(editor, 20);
  Edit(editor, 30);
  editor.Settle();
  EXPECT_EQ(OutOfDate(flyOut), QStringLiteral("<i>(out-of-date)</i>"));
  EXPECT_EQ(refreshes.count, 0);
  EXPECT_EQ(editor.log->calls.size(), drawn);
  flyOut->LiveUpdateCheckBox()->setChecked(true);
  editor.Settle();
  EXPECT_EQ(OutOfDate(flyOut), QString());
  EXPECT_EQ(refreshes.count, 1) << "everything refreshes once";
  EXPECT_EQ(editor.log->calls.size(), drawn + 1);
  EXPECT_EQ(changes, (std::vector<std::pair<MfgUpdateType, MfgUpdateType>>{
                         {MfgUpdateLive, MfgUpdateManual}, {MfgUpdateManual, MfgUpdateLive}}));
  // The type is live already at this point, so the list must stay at the two changes made through
  // the check box.
  flyOut->SetUpdateType(MfgUpdateLive);
  EXPECT_EQ(changes.size(), 2u) << "no change, no signal";
}

// A route command that keeps running until it is stopped.
class cHeldRoute : public cCmdInteractiveRoute {
public:
  // Answering csContinue keeps the command current after the queue has been worked off. The other
  // overrides do nothing, so the only board changes during the route are those the test makes with
  // Edit.
  eCommandState Start() override { return csContinue; }
  void UpdatePrompt() override {}
  bool RouteToPoint(tPoint&, uint32_t) override { return false; }
  bool ApplyRoute(tRouteData&, cRoutePath&, bool) override { return false; }
  void Complete() override {}
  void Commit() override {}
  void UpdateObstacles() override {}
  bool IsRouteEndValid(const tRouteData&) override { return true; }
};

// Separates the two halves of a live update: with a route command current, an edit still refreshes
// the tables but must not start a drawing.
TEST(MfgFlyOut, WhileATrackIsRoutedTheTablesFollowAndThePreviewWaits)
{
  tFlyOutEditor editor(SmallBoard());
  editor.Show();
  cManufacturingFlyOut* flyOut = editor.FlyOut();
  tRefreshes refreshes(flyOut);
  const size_t drawn = editor.log->calls.size();
  // The hook supplies the held command for cmdRoute only and returns null for every other code.
  // Setting it hands back the earlier hook, which is needed for restoring it.
  const cCommandBuilder previous = SetCommandBuilderHook(
      [](int code) -> cCommand* { return code == cmdRoute ? new cHeldRoute : nullptr; });
  editor.Run(QStringLiteral("ROUTE"));
  // Restored before the ASSERT below, because a failing ASSERT leaves the function at once and
  // would otherwise keep the hook installed for later tests.
  SetCommandBuilderHook(previous);
  ASSERT_TRUE(dynamic_cast<cHeldRoute*>(editor.window.GetCurrentCommand()));
  Edit(editor, 40);
  editor.Settle();
  EXPECT_EQ(refreshes.count, 1) << "statistics and drill table follow each edit";
  EXPECT_EQ(editor.log->calls.size(), drawn) << "no picture while routing";
  editor.window.slotCancelCommand();
  // The edit that follows must not be made while the command is still current, or it would count
  // as one more edit during the route and draw nothing.
  ProcessEventsUntil([&] { return !editor.window.GetCurrentCommand(); });
  Edit(editor, 50);
  editor.Settle();
  // One picture, not two: the edit with 40 was held back and the edit with 50 draws the board as
  // it is now, with both behind it.
  EXPECT_EQ(editor.log->calls.size(), drawn + 1) << "the next edit outside the route draws";
}

TEST(MfgFlyOut, AnEditInAnotherBoardEditorRefreshesTheDataButDrawsOnlyAChangedBoard)
{
  // The other window first: the fly-out leaves when another window takes the focus.
  tFlyOutEditor other(SmallBoard());
  tFlyOutEditor mine(SmallBoard());
  // Makes this window the active one before its fly-out is shown, so that the focus does not move
  // away and hide it in the middle of the test.
  QApplication::setActiveWindow(&mine.window);
  mine.Show();
  tRefreshes refreshes(mine.FlyOut());
  const size_t drawn = mine.log->calls.size();
  // The other window's own edits are filtered; its drawing changes reach everyone.
  Edit(other, 60);
  // Sent by hand in the name of the other window. This is the one event that should get through to
  // this fly-out, hence the expected count of 1 and not 2.
  emit GetSettingsObserver()->EditorWindowDrawingChanged(&other.window, other.window.GetDrawing());
  mine.Settle();
  other.Settle();
  EXPECT_EQ(refreshes.count, 1);
  EXPECT_EQ(mine.log->calls.size(), drawn) << "this board did not change";
}

// Runs each chooser twice without a new colour, once accepted and once cancelled, and only then
// picks a new one. The order matters: the undo check in the loop needs a board that is still
// unmodified.
TEST(MfgFlyOut, TheColourChoosersStartFromTheBoardAndStoreOnlyANewColour)
{
  tFlyOutEditor editor(SmallBoard());
  editor.Show();
  cManufacturingFlyOut* flyOut = editor.FlyOut();
  cMfgPreviewColors* colours = flyOut->GetPreviewColors();
  ASSERT_TRUE(colours);
  cUndoHandler* undo = editor.window.GetDrawing()->GetUndoHandler();
  // Member pointers let one loop drive all five choosers. The alpha flag is true for background
  // and solder mask only, the two colours that may be picked translucent.
  struct tCase {
    void (cManufacturingFlyOut::*choose)();
    const char* title;
    bool alpha;
    QColor (cMfgPreviewColors::*get)() const;
  } cases[] = {
      {&cManufacturingFlyOut::ChooseBackgroundColor, "Select Background Color", true,
       &cMfgPreviewColors::GetBackgroundColor},
      {&cManufacturingFlyOut::ChooseCopperColor, "Select Copper Color", false,
       &cMfgPreviewColors::GetCopperColor},
      {&cManufacturingFlyOut::ChooseSilkscreenColor, "Select Silkscreen Color", false,
       &cMfgPreviewColors::GetSilkscreenColor},
      {&cManufacturingFlyOut::ChooseSoldermaskColor, "Select Soldermask Color", true,
       &cMfgPreviewColors::GetSoldermaskColor},
      {&cManufacturingFlyOut::ChooseSubstrateColor, "Select Substrate Color", false,
       &cMfgPreviewColors::GetSubstrateColor},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.title);
    cModalDriver driver;
    QString title;
    // native starts as true and title stays empty, so the checks after the call also fail if the
    // queued step never ran.
    bool alpha = false, native = true;
    QColor offered;
    const QColor before = (colours->*c.get)();
    const size_t drawn = editor.log->calls.size();
    // Picking the colour the board has: nothing changes.
    driver.Queue([&](QWidget* dialog) {
      auto* chooser = qobject_cast<QColorDialog*>(dialog);
      ASSERT_TRUE(chooser);
      title = chooser->windowTitle();
      alpha = chooser->testOption(QColorDialog::ShowAlphaChannel);
      native = !chooser->testOption(QColorDialog::DontUseNativeDialog);
      offered = chooser->currentColor();
      chooser->accept();
    });
    (flyOut->*c.choose)();
    editor.Settle();
    EXPECT_EQ(title, QLatin1String(c.title));
    EXPECT_EQ(alpha, c.alpha);
    EXPECT_FALSE(native);
    // rgb() leaves the alpha out, so the comparison also holds for a chooser that does not offer
    // an alpha channel.
    EXPECT_EQ(offered.rgb(), before.rgb()) << "starts from the board's colour";
    EXPECT_EQ(editor.log->calls.size(), drawn);
    EXPECT_FALSE(undo->IsModified());
    // Cancelled: nothing either.
    driver.Queue([](QWidget* dialog) { static_cast<QDialog*>(dialog)->reject(); });
    (flyOut->*c.choose)();
    editor.Settle();
    EXPECT_EQ(editor.log->calls.size(), drawn);
  }
  // A new colour: stored, the board modified, one picture.
  cModalDriver driver;
  // Queued before the chooser is opened, since the step has to act on the dialog while
  // ChooseCopperColor is still waiting for it.
  driver.Queue([](QWidget* dialog) {
    auto* chooser = static_cast<QColorDialog*>(dialog);
    chooser->setCurrentColor(QColor(200, 10, 10));
    chooser->accept();
  });
  const size_t drawn = editor.log->calls.size();
  flyOut->ChooseCopperColor();
  editor.Settle();
  EXPECT_EQ(colours->GetCopperColor(), QColor(200, 10, 10));
  EXPECT_TRUE(undo->IsModified());
  EXPECT_EQ(editor.log->calls.size(), drawn + 1);
}

// Covers three answers in turn: Yes with nothing to reset, No with two changed colours, and Yes
// with the same two. Only the last may change the board and draw.
TEST(MfgFlyOut, DefaultColorsAsksFirstAndRedrawsOnlyWhatChanged)
{
  tFlyOutEditor editor(SmallBoard());
  editor.Show();
  cManufacturingFlyOut* flyOut = editor.FlyOut();
  cMfgPreviewColors* colours = flyOut->GetPreviewColors();
  cMessageAnswers answers;
  const size_t drawn = editor.log->calls.size();
  // The answer has to be ready before the call, because the question is asked and answered inside
  // SetColorsDefault.
  answers.Answer(mbYes);
  flyOut->SetColorsDefault();
  editor.Settle();
  ASSERT_EQ(answers.Texts(), QStringList{QStringLiteral("Reset the Preview display to default colors?")});
  // Masking with both buttons checks that Yes and No are offered and lets the message carry other
  // flags as well.
  EXPECT_EQ(answers.Messages().front().flags & (mbYes | mbNo), mbYes | mbNo);
  EXPECT_EQ(editor.log->calls.size(), drawn) << "the colours were the defaults already";
  EXPECT_FALSE(editor.window.GetDrawing()->GetUndoHandler()->IsModified());

  // These signals store the colours in the board without a dialog, as the copper check after the
  // No answer shows.
  emit flyOut->CopperColorChanged(QColor(1, 2, 3));
  emit flyOut->BackgroundColorChanged(QColor(9, 9, 9));
  editor.Settle();
  // Taken after both changes have settled, so the test does not depend on how many pictures those
  // two took.
  const size_t changed = editor.log->calls.size();
  answers.Answer(mbNo);
  flyOut->SetColorsDefault();
  editor.Settle();
  EXPECT_EQ(colours->GetCopperColor(), QColor(1, 2, 3)) << "No keeps everything";
  EXPECT_EQ(editor.log->calls.size(), changed);
  answers.Answer(mbYes);
  flyOut->SetColorsDefault();
  editor.Settle();
  EXPECT_EQ(colours->GetCopperColor(), cMfgPreviewColors::DefaultCopperColor());
  EXPECT_EQ(colours->GetBackgroundColor(), cMfgPreviewColors::DefaultBackgroundColor());
  // Copper and background both go back to their defaults, yet the count rises by 1, so the reset
  // must not draw once per colour.
  EXPECT_EQ(editor.log->calls.size(), changed + 1) << "one picture for the whole reset";
}

TEST(MfgFlyOut, LaunchCamAsksTheEditorForTheCamProcessorAndHides)
{
  tFlyOutEditor editor(SmallBoard());
  editor.Show();
  // Cuts the window's own handling of the command, so that the CAM processor is not started by the
  // test; the connection below only records the text.
  QObject::disconnect(&editor.window, &cEditorWindow::RunCommand, &editor.window,
                      &cEditorWindow::slotCommand);
  QStringList run;
  QObject::connect(&editor.window, &cEditorWindow::RunCommand, editor.FlyOut(),
                   [&run](const QString& text) { run << text; });
  editor.FlyOut()->CamExporterAction()->trigger();
  EXPECT_EQ(run, QStringList{QStringLiteral("MANUFACTURING CAM")});
  EXPECT_FALSE(editor.FlyOut()->isVisible());
}

TEST(MfgFlyOut, ItHangsBelowTheBarAndOnlyTheLeftButtonDragsIt)
{
  tFlyOutEditor editor(SmallBoard());
  editor.Show();
  cManufacturingFlyOut* flyOut = editor.FlyOut();
  QToolBar* bar = editor.window.GetSideToolBarHost()->SideToolBar();
  // The frame's right edge touches the bar's left edge, 5 pixels below the bar's top. With the
  // bar's corner at (900, 100) and a frame 300 wide, the fly-out belongs at (600, 105).
  const auto attached = [&]() {
    const QPoint corner = bar->mapToGlobal(QPoint(0, 0));
    return flyOut->x() == corner.x() - flyOut->frameGeometry().width() && flyOut->y() == corner.y() + 5;
  };
  EXPECT_TRUE(attached());
  editor.window.move(200, 150);
  // The fly-out follows through events after the move, so the position is polled until it fits.
  EXPECT_TRUE(ProcessEventsUntil(attached));

  // Plays press, move and release and returns how far the window went. The move event names no
  // button of its own and carries the held one in its button state, as Qt delivers it. sendEvent
  // returns after handling, so the position can be read directly.
  const auto drag = [&](Qt::MouseButton button) {
    const QPoint start = flyOut->pos();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), button, button, Qt::NoModifier);
    QCoreApplication::sendEvent(flyOut, &press);
    QMouseEvent move(QEvent::MouseMove, QPointF(30, 25), Qt::NoButton, button, Qt::NoModifier);
    QCoreApplication::sendEvent(flyOut, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(30, 25), button, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(flyOut, &release);
    return flyOut->pos() - start;
  };
  EXPECT_EQ(drag(Qt::RightButton), QPoint(0, 0));
  // From (10, 10) to (30, 25) is a shift of 20 to the right and 15 down, which the window must
  // follow exactly.
  EXPECT_EQ(drag(Qt::LeftButton), QPoint(20, 15));
}

// Uses the real renderer, since the spy's striped rows would be useless in a picture. Apart from
// the drill checks, its results are the saved images.
TEST(MfgFlyOut, ScreenshotsOfTheDemonstrationBoard)
{
  tFlyOutEditor editor(
      QString::fromUtf8(ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/output/data/cam-demo.brd"))),
      false);
  editor.Show();
  cManufacturingFlyOut* flyOut = editor.FlyOut();
  ASSERT_TRUE(ProcessEventsUntil([&] { return !flyOut->IsBoardDataDirty(); }));
  auto* tabs = flyOut->findChild<QTabWidget*>(QStringLiteral("tabWidget"));
  SaveScreenshot(&editor.window, QStringLiteral("mfgflyout_editor"));
  SaveScreenshot(flyOut, QStringLiteral("mfgflyout_preview_top"));
  tabs->setCurrentWidget(flyOut->findChild<QWidget*>(QStringLiteral("tabBoard")));
  flyOut->BoardTableView()->expandAll();
  RunPast(50);
  SaveScreenshot(flyOut, QStringLiteral("mfgflyout_board"));
  EXPECT_GT(flyOut->GetDrillCollector()->GetDrillCount(), 0);
  tabs->setCurrentWidget(flyOut->findChild<QWidget*>(QStringLiteral("tabDrills")));
  auto* tolerance = flyOut->findChild<QLineEdit*>(QStringLiteral("drillTolerance"));
  // setText does not emit editingFinished, so the signal is sent by hand as if the user had left
  // the field.
  tolerance->setText(QStringLiteral("0.5"));
  emit tolerance->editingFinished();
  // The drills of 0.6 and 1.0 lie 0.4 apart, which is within the tolerance of 0.5, so they share
  // one row whose size in column 2 is shown as a range.
  EXPECT_TRUE(flyOut->GetDrillTableModel()->findItems(QStringLiteral("0.600 - 1.000"), Qt::MatchExactly, 2).size() == 1)
      << "the via and the pad drills merged";
  SaveScreenshot(flyOut, QStringLiteral("mfgflyout_drills_merged"));
  tabs->setCurrentWidget(flyOut->findChild<QWidget*>(QStringLiteral("tabPreview")));
  // Changes the solder mask through the signal, with an alpha of 200, and then settles so that the
  // last image shows the new picture and not the one before.
  emit flyOut->SoldermaskColorChanged(QColor(20, 40, 160, 200));
  editor.Settle();
  SaveScreenshot(flyOut, QStringLiteral("mfgflyout_preview_blue"));
}

} // namespace MfgFlyOutWindowTest
