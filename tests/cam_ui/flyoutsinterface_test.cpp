// The preview machine of the manufacturing fly-out: when a picture is drawn, what the
// board's text digest and the forced mark decide, the colours stored in the board and
// the board pictures for uploads.
#include "cam_ui/flyoutsinterface.h"

#include "cam_ui/boardpropertiesmodel.h"
#include "cam_ui/mfgpreviewcolors.h"
#include "commands/undo.h"
#include "legacyobserverhelper.h"
#include "model/o_board.h"
#include "model/o_drawin.h"

#include "mfgflyout_fixture.h"
#include "seeded_board.h"

#include <QElapsedTimer>
#include <QStandardItemModel>
#include <QStringList>

#include <algorithm>
#include <cstdio>

namespace FlyOutsInterfaceTest {

using namespace MfgFlyOutTest;

// Factor from the sizes in the test cases to the board's coordinates. A width of 100 becomes
// 32000000, which still fits an int.
constexpr int32_t Mm = 320000;

// A board of the size with a via; the fly-out stays hidden, so only the test asks for
// pictures.
struct tHiddenFlyOut : tFlyOutEditor {
  // The via at 20, 5 lies within the smallest board used here, 100 by 10. With outline false the
  // board has no outline text at all, which is the case where no board picture can be cut.
  explicit tHiddenFlyOut(double width = 100, double height = 50, bool outline = true)
      : tFlyOutEditor(BoardText(QString(), Signal("S", Via(20, 5, 0.6)),
                                outline ? Outline(0, 0, width, height) : QString()))
  {
  }
  // Asked from the window on each call and not kept, so the helpers below work on the board that
  // the drawing holds at that moment.
  oBoard* GetBoard() const { return window.GetDrawing()->GetBoard(); }
  cMfgPreviewColors* Colours() const { return GetBoard()->GetPreviewColors(); }
  cUndoHandler* Undo() const { return window.GetDrawing()->GetUndoHandler(); }
  // A change of the board's text that forces nothing.
  void ChangeBoard(int red) { Colours()->SetSubstrateColor(QColor(red, 0, 0)); }
  // Counts the pictures since the editor was made. The tests compare running totals, so an
  // expected value includes the pictures of the earlier steps.
  size_t Renders() const { return log->calls.size(); }
  // One request, worked off.
  void Request()
  {
    // The request only sets the state machine going; its cycle needs the event loop, which Settle
    // runs. Counts read before Settle would be too early.
    Interface()->UpdateState();
    Settle();
  }
};

// The totals build up as follows: the first request draws 1, the unchanged one nothing, the
// doubled request 1 and the last run 2. That makes four pictures and four designChanged, but only
// three returns to idle, because the last run draws twice before it ends.
TEST(FlyOutsInterface, EachCycleDrawsOncePerChangeAndAChangeWhileDrawingDrawsAgain)
{
  tHiddenFlyOut editor;
  int idle = 0;
  QObject::connect(editor.Interface(), &cFlyOutsInterface::PreviewIdle, editor.FlyOut(),
                   [&idle]() { ++idle; });
  // Both arguments of each designChanged are kept, so that the text and its digest can be compared
  // with the board and with the interface.
  QStringList texts, digests;
  QObject::connect(editor.Interface(), &cFlyOutsInterface::designChanged, editor.FlyOut(),
                   [&](const QString& text, const QString& digest) {
                     texts << text;
                     digests << digest;
                   });
  editor.Request();
  ASSERT_EQ(editor.Renders(), 1u) << "the first request always draws: no digest yet";
  // Written after the picture was drawn and equal to the text in the signal, so drawing left the
  // board's text as it was.
  const QString text = editor.window.GetDrawing()->WriteString();
  ASSERT_EQ(texts.size(), 1);
  EXPECT_EQ(texts[0], text);
  EXPECT_EQ(digests[0], editor.Interface()->GetLastHash());
  EXPECT_EQ(editor.Interface()->GetLastHash(), cFlyOutsInterface::DesignDigest(text));
  // A SHA-512 digest has 512 bits, which makes 128 hexadecimal digits; the next line asks for
  // lower case.
  EXPECT_EQ(editor.Interface()->GetLastHash().size(), 128);
  EXPECT_EQ(editor.Interface()->GetLastHash(), editor.Interface()->GetLastHash().toLower());

  editor.Request();
  EXPECT_EQ(editor.Renders(), 1u) << "nothing changed";

  // Two requests for one change: the second arrives while updating and is dropped.
  editor.ChangeBoard(10);
  // Both requests come before the event loop runs again, so the second one finds the first still
  // in progress.
  editor.Interface()->UpdateState();
  editor.Interface()->UpdateState();
  editor.Settle();
  // One more than before, not two.
  EXPECT_EQ(editor.Renders(), 2u);

  // A change while the picture is drawn: the end of the cycle finds a new digest.
  bool changed = false;
  // Connected only now, so the earlier runs are not disturbed. The flag restricts the change to
  // the first designChanged of the coming run.
  QObject::connect(editor.Interface(), &cFlyOutsInterface::designChanged, editor.FlyOut(), [&]() {
    if (!changed) {
      changed = true;
      editor.ChangeBoard(20);
    }
  });
  // Red goes from 10 to 30, which starts the run, and the slot above turns it to 20 while that run
  // is under way. The digest taken for 30 no longer fits the board, hence the second picture.
  editor.ChangeBoard(30);
  editor.Request();
  EXPECT_EQ(editor.Renders(), 4u) << "the change during drawing drew a second picture";
  // The machine has to come to rest after the second picture and not go on drawing.
  EXPECT_TRUE(
      editor.Interface()->GetStateMachine()->configuration().contains(editor.Interface()->GetIdleState()));
  EXPECT_EQ(texts.size(), 4);
  EXPECT_EQ(idle, 3) << "back in idle after each of the three runs";
}

TEST(FlyOutsInterface, NothingIsPostedBeforeStartOrWhileTheFlyOutIsSwitchedOff)
{
  tHiddenFlyOut editor;
  editor.Request();
  ASSERT_EQ(editor.Renders(), 1u);
  {
    // The setting applies until the end of this block, where the former value returns.
    cScopedSetting off("Mfg.ShowFlyOut", "0");
    // The new mode is taken over and the mark is set even though no picture follows. Both wait for
    // the next request.
    editor.Interface()->SetPreviewMode(PreviewBottom);
    editor.Settle();
    EXPECT_EQ(editor.Renders(), 1u) << "switched off: no request, the last picture stays";
    EXPECT_TRUE(editor.Interface()->IsForced());
  }
  // The board itself has not changed, so this picture comes from the mark alone. It shows the
  // bottom, the mode chosen while the fly-out was switched off.
  editor.Request();
  ASSERT_EQ(editor.Renders(), 2u) << "switched on again, the forced mark draws";
  EXPECT_EQ(editor.log->calls.back().view, 'B');

  // A machine that was never started takes no request.
  cFlyOutsInterface unstarted(&editor.window, nullptr);
  int cycles = 0;
  QObject::connect(&unstarted, &cFlyOutsInterface::designChanged, [&cycles]() { ++cycles; });
  unstarted.UpdateState();
  // Gives the event loop time in which a cycle would show itself; a check straight after the
  // request could pass too early.
  RunPast(50);
  EXPECT_EQ(cycles, 0);
  EXPECT_FALSE(unstarted.GetStateMachine()->isRunning());
}

TEST(FlyOutsInterface, ModeSizeAndRatsnestForceAPictureOfTheUnchangedBoard)
{
  tHiddenFlyOut editor;
  editor.Request();
  ASSERT_EQ(editor.Renders(), 1u);
  // A reference to the log's own list, so it also sees the calls recorded later.
  const auto& calls = editor.log->calls;
  EXPECT_EQ(calls[0].view, 'T');
  EXPECT_EQ(calls[0].size, QSize(3000, 2000));
  EXPECT_EQ(calls[0].region, QRect(0, 0, 1, 1)) << "the whole board";
  EXPECT_FALSE(calls[0].forExport);
  EXPECT_FALSE(calls[0].silkscreenOnly);

  // The cases run in order on one editor, and each starts from the mode, size and count the
  // previous one left, so they cannot be reordered or run alone. The totals go 2, 3, 3, 4, 5, 5.
  // Setting the same mode again does draw a picture, while setting the same size does not.
  struct tCase {
    const char* name;
    std::function<void(cFlyOutsInterface&)> act;
    size_t renders;
    char view;
    QSize size;
  } cases[] = {
      {"the same mode", [](cFlyOutsInterface& i) { i.SetPreviewMode(PreviewTop); }, 2, 'T',
       QSize(3000, 2000)},
      {"drills", [](cFlyOutsInterface& i) { i.SetPreviewMode(PreviewDrills); }, 3, 'D', QSize(3000, 2000)},
      {"the same size", [](cFlyOutsInterface& i) { i.SetPreviewSize(QSize(3000, 2000)); }, 3, 'D',
       QSize(3000, 2000)},
      {"a new size", [](cFlyOutsInterface& i) { i.SetPreviewSize(QSize(1500, 1000)); }, 4, 'D',
       QSize(1500, 1000)},
      {"a ratsnest run",
       [](cFlyOutsInterface& i) {
         // The end of a ratsnest run does not alter the board's text. It sets the mark, and the
         // request after it turns the mark into a picture.
         emit GetSettingsObserver()->RatsnestFinished(nullptr);
         i.UpdateState();
       },
       5, 'D', QSize(1500, 1000)},
      {"a request without change", [](cFlyOutsInterface& i) { i.UpdateState(); }, 5, 'D', QSize(1500, 1000)},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    c.act(*editor.Interface());
    editor.Settle();
    // Stops at the first wrong total, since the totals of the later cases build on it.
    ASSERT_EQ(editor.Renders(), c.renders);
    EXPECT_EQ(calls.back().view, c.view);
    EXPECT_EQ(calls.back().size, c.size);
    EXPECT_EQ(editor.Interface()->GetPreviewSize(), c.size);
    EXPECT_FALSE(editor.Interface()->IsForced()) << "each cycle clears the mark";
  }
  // The exported picture paints the background.
  const QPixmap exported = editor.Interface()->RenderPreview(true);
  // The export uses the size last set in the cases above, not the initial 3000 by 2000.
  EXPECT_EQ(exported.size(), QSize(1500, 1000));
  EXPECT_TRUE(calls.back().forExport);
}

TEST(FlyOutsInterface, AColourIsStoredOnlyWhenNewAndThenMarksTheBoardModified)
{
  // Each setter of the interface is paired with the getter of the colours stored in the board, so
  // the check reads what the board holds and not what the interface remembers.
  struct tCase {
    const char* name;
    void (cFlyOutsInterface::*set)(QColor);
    QColor (cMfgPreviewColors::*get)() const;
  } cases[] = {
      {"silkscreen", &cFlyOutsInterface::SetSilkscreenColor, &cMfgPreviewColors::GetSilkscreenColor},
      {"soldermask", &cFlyOutsInterface::SetSoldermaskColor, &cMfgPreviewColors::GetSoldermaskColor},
      {"copper", &cFlyOutsInterface::SetCopperColor, &cMfgPreviewColors::GetCopperColor},
      {"background", &cFlyOutsInterface::SetBackgroundColor, &cMfgPreviewColors::GetBackgroundColor},
      {"substrate", &cFlyOutsInterface::SetSubstrateColor, &cMfgPreviewColors::GetSubstrateColor},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new editor for each colour, because the modified mark and the count of pictures have to
    // start afresh.
    tHiddenFlyOut editor;
    editor.Request();
    ASSERT_EQ(editor.Renders(), 1u);
    ASSERT_FALSE(editor.Undo()->IsModified());
    cFlyOutsInterface& face = *editor.Interface();
    (face.*c.set)((editor.Colours()->*c.get)());
    editor.Settle();
    EXPECT_EQ(editor.Renders(), 1u) << "the colour the board has: nothing";
    EXPECT_FALSE(editor.Undo()->IsModified());
    // The alpha of 4 is deliberate input too: a setter that kept only red, green and blue would
    // fail the comparison below.
    const QColor fresh(1, 2, 3, 4);
    (face.*c.set)(fresh);
    editor.Settle();
    EXPECT_EQ((editor.Colours()->*c.get)(), fresh);
    EXPECT_TRUE(editor.Undo()->IsModified()) << "the colours are saved with the board";
    // The colour is part of the board's text, so storing it changes the digest, and that brings
    // the second picture without a forced mark.
    EXPECT_EQ(editor.Renders(), 2u);
    EXPECT_TRUE(editor.window.GetDrawing()->WriteString().contains(QLatin1String("mfgpreviewcolor")));
  }
}

// The picture is drawn higher than the board needs and then cut. A board of 100 by 50 at 3000
// pixels width needs 1500 rows; the target has 1750, so the 250 spare rows leave 125 above the
// board. For 100 by 10 it is 300 of 400 rows, and the result starts at row 50.
TEST(FlyOutsInterface, BoardImagesAreCutFromAPictureWithMargins)
{
  struct tCase {
    double width, height;
    int side;
    bool silkscreen;
    QSize target;
    QSize result;
    int firstRow; // of the target, where the result starts
    char view;
  } cases[] = {
      {100, 50, 0, false, QSize(3000, 1750), QSize(3000, 1500), 125, 'T'},
      {100, 50, 1, true, QSize(3000, 1750), QSize(3000, 1500), 125, 'B'},
      {100, 10, 0, true, QSize(3000, 400), QSize(3000, 300), 50, 'T'},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(QStringLiteral("%1 x %2 side %3").arg(c.width).arg(c.height).arg(c.side).toStdString());
    tHiddenFlyOut editor(c.width, c.height);
    // Tells the spy to switch the drawing's vector font setting while it renders, so that the last
    // check of the loop can see the old value restored.
    editor.log->flipVectorFont = true;
    ASSERT_FALSE(editor.window.GetDrawing()->GetAlwaysVectorFont());
    const QImage image = editor.Interface()->RenderBoardImage(c.side, c.silkscreen).toImage();
    ASSERT_EQ(editor.Renders(), 1u);
    const tRenderLog::tCall& call = editor.log->calls.back();
    EXPECT_EQ(call.view, c.view);
    EXPECT_EQ(call.size, c.target);
    EXPECT_EQ(call.silkscreenOnly, c.silkscreen);
    EXPECT_FALSE(call.forExport);
    // The region asked for is the outline without the margins. It is built from two corner points,
    // and for such a rectangle QRect reports a width one larger than the difference of the
    // corners.
    EXPECT_EQ(call.region, QRect(QPoint(0, 0), QPoint(int(c.width * Mm), int(c.height * Mm))));
    ASSERT_EQ(image.size(), c.result);
    // The spy wrote each row's number into the picture.
    const auto rowOf = [](int y) { return qRgba(y % 256, y / 100, 0, 255); };
    // Row 125 appears as red 125 and green 1. Green is needed because red repeats after 256 rows.
    EXPECT_EQ(image.pixel(0, 0), rowOf(c.firstRow));
    // The last pixel proves that the rows were cut and not scaled: 125 + 1500 - 1 is row 1624,
    // written as red 88 and green 16.
    EXPECT_EQ(image.pixel(2999, c.result.height() - 1), rowOf(c.firstRow + c.result.height() - 1));
    EXPECT_FALSE(editor.window.GetDrawing()->GetAlwaysVectorFont()) << "the renderer's change was undone";
  }
  // A side other than 0 and 1 still yields a picture of some size, but the renderer is not called
  // for it.
  tHiddenFlyOut other;
  EXPECT_FALSE(other.Interface()->RenderBoardImage(2, false).isNull()) << "another side draws nothing";
  EXPECT_EQ(other.Renders(), 0u);
  // Without an outline the result is a null picture, unlike the unknown side above.
  tHiddenFlyOut bare(100, 50, false);
  EXPECT_TRUE(bare.Interface()->RenderBoardImage(0, false).isNull()) << "no outline";
  EXPECT_EQ(bare.Renders(), 0u);
}

// One refresh of a live, shown fly-out on a large board beside writing the board's text
// once: the change test (the text and its SHA-512 digest), and an edit's refresh of the
// drill data, every statistics cell and the drill table.
TEST(FlyOutsInterface, DISABLED_BenchmarkRefreshAgainstWritingTheBoard)
{
  // GoogleTest skips a test with the DISABLED_ prefix unless disabled tests are asked for, so this
  // one does not slow down the normal run.
  tFlyOutEditor editor(MakeSeededBoardText(1, 2000, 8));
  editor.Show();
  oDrawing* drawing = editor.window.GetDrawing();
  QElapsedTimer timer;
  timer.start();
  const QString text = drawing->WriteString();
  // At least 1, because the timer counts whole milliseconds and this value is the divisor of both
  // ratios.
  const qint64 writeMs = std::max<qint64>(timer.elapsed(), 1);
  ASSERT_FALSE(text.isEmpty());
  timer.restart();
  // The board is unchanged since its last picture, so the answer has to be false. The test still
  // has to write and digest the whole text to find that out, which is the cost measured here.
  const bool changed = editor.Interface()->HasDesignChanged();
  const qint64 testMs = timer.elapsed();
  EXPECT_FALSE(changed);
  timer.restart();
  // Reports a modification without making one, which sets off the refresh by itself.
  emit GetSettingsObserver()->InformMod(drawing->GetBoard());
  const cBoardPropertiesModel* model = editor.FlyOut()->GetBoardPropertiesModel();
  int cells = 0;
  // Reads the value column of each row in each group, so that work done only when a cell is read
  // falls inside the measured time as well.
  for (int g = 0; g < model->rowCount(); ++g)
    for (int r = 0; r < model->rowCount(model->index(g, 0)); ++r)
      cells += !model->data(model->index(r, 1, model->index(g, 0))).toString().isEmpty();
  const qint64 refreshMs = timer.elapsed();
  // Guards the measurement: a refresh that filled no cells or no drill rows would look fast for
  // the wrong reason.
  EXPECT_GT(cells, 0);
  EXPECT_GT(editor.FlyOut()->GetDrillTableModel()->rowCount(), 0);
  // The times are printed and not checked, since they depend on the machine. The ratios to writing
  // the board are easier to compare between machines.
  std::printf(
      "writing the board %lld ms; change test %lld ms, ratio %.2f; refresh of data and tables %lld ms, "
      "ratio %.2f\n",
      static_cast<long long>(writeMs), static_cast<long long>(testMs), double(testMs) / double(writeMs),
      static_cast<long long>(refreshMs), double(refreshMs) / double(writeMs));
}

} // namespace FlyOutsInterfaceTest
