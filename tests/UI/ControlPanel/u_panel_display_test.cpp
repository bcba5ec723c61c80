// The preview panes of the control panel: their one-instance rule, the image store,
// the debounced resize signal, the picture sizes and the one design file they keep.
#include "../../model/board_file.h"
#include "dialog_driver.h"
#include "file_contents.h"
#include "geometry/primitiv.h"
#include "model/o_drawin.h"
#include "UI/ControlPanel/u_panel_display.h"
#include "UI/ControlPanel/u_panel_items.h"
#include "UI/ControlPanel/u_panel_main.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QPainter>
#include <QResizeEvent>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextDocument>
#include <QTextFragment>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

void Wait(int ms)
{
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < ms)
    QApplication::processEvents(QEventLoop::AllEvents, 5);
}

TEST(PanelDisplay, EachPaneExistsOnceAndForgetsItselfWhenItGoes)
{
  EXPECT_EQ(cPanelDisplay::Instance(), nullptr);
  {
    cPanelDisplay pane(nullptr);
    cPanelDisplayList list(nullptr);
    EXPECT_EQ(cPanelDisplay::Instance(), &pane);
    EXPECT_EQ(cPanelDisplayList::Instance(), &list);
  }
  EXPECT_EQ(cPanelDisplay::Instance(), nullptr);
  EXPECT_EQ(cPanelDisplayList::Instance(), nullptr);
}

TEST(PanelDisplayDeathTest, ASecondMainPaneStopsTheProgram)
{
  EXPECT_DEATH(
      {
        cPanelDisplay first(nullptr);
        cPanelDisplay second(nullptr);
      },
      "There can be only one panel display!");
  EXPECT_DEATH(
      {
        cPanelDisplayList first(nullptr);
        cPanelDisplayList second(nullptr);
      },
      "There can be only one panel display list!");
}

// The burst is told by the events, not by the clock: between its changes the loop runs
// without timers, so a stalled machine cannot end the burst early, and the signal is
// timed from the last change on.
TEST(PanelDisplay, ABurstOfSizeChangesGivesOneResizedSignal)
{
  cPanelDisplay pane(nullptr);
  QElapsedTimer sinceChange;
  std::vector<qint64> signalled;  // the time of each signal after the change before it, in ms
  QObject::connect(&pane, &cAbsPanelDisplay::Resized, [&] { signalled.push_back(sinceChange.elapsed()); });
  sinceChange.start();
  pane.resize(300, 200);
  pane.show();
  ASSERT_TRUE(ProcessEventsUntil([&] { return !signalled.empty(); }, 5000)) << "showing the pane sizes it";
  signalled.clear();
  for (int width : {310, 320, 330}) {
    sinceChange.start();
    pane.resize(width, 200);
    QElapsedTimer spell;
    spell.start();
    while (spell.elapsed() < 40)
      QApplication::processEvents(QEventLoop::X11ExcludeTimers, 5);
  }
  ASSERT_TRUE(ProcessEventsUntil([&] { return !signalled.empty(); }, 5000));
  // The redisplay timer is a coarse one: it may fire up to 5% early, and it keeps its
  // time in whole milliseconds.
  EXPECT_GE(signalled.front(), 94) << "not before 100 ms after the last change";
  Wait(150);
  EXPECT_EQ(signalled.size(), 1u);
  // A resize event that keeps the size changes nothing.
  QResizeEvent same(QSize(330, 200), QSize(330, 200));
  QApplication::sendEvent(&pane, &same);
  Wait(150);
  EXPECT_EQ(signalled.size(), 1u);
}

TEST(PanelDisplay, StoredPicturesAreFoundByNameAndNothingElseIsLoaded)
{
  cPanelDisplay pane(nullptr);
  const QUrl board(QStringLiteral("CP_board.xpm"));
  EXPECT_TRUE(pane.loadResource(QTextDocument::ImageResource, board).value<QPixmap>().isNull())
      << "no board was shown yet";
  pane.setHtml(QStringLiteral("<img src=\"CP_board.xpm\">"));
  EXPECT_FALSE(pane.HasImage(QStringLiteral("CP_board.xpm")));

  QPixmap picture(12, 7);
  picture.fill(Qt::red);
  pane.AddImage(QStringLiteral("CP_board.xpm"), picture);
  const QPixmap stored = pane.loadResource(QTextDocument::ImageResource, board).value<QPixmap>();
  EXPECT_EQ(stored.size(), QSize(12, 7));
  QPixmap other(3, 3);
  pane.AddImage(QStringLiteral("CP_board.xpm"), other);
  EXPECT_EQ(pane.loadResource(QTextDocument::ImageResource, board).value<QPixmap>().size(), QSize(3, 3))
      << "a name holds one picture";

  // Pages and style sheets never load, not even files that exist. The answer is no
  // text, and not the null value on which the toolkit's document reads the file itself.
  QTemporaryDir folder;
  const QString page = folder.filePath(QStringLiteral("page.html"));
  ASSERT_TRUE(WriteFileBytes(page, "<p>elsewhere</p>"));
  for (const int type : {int(QTextDocument::HtmlResource), int(QTextDocument::StyleSheetResource)}) {
    SCOPED_TRACE(type);
    const QVariant loaded = pane.loadResource(type, QUrl::fromLocalFile(page));
    EXPECT_FALSE(loaded.isNull());
    EXPECT_TRUE(loaded.toString().isEmpty());
    EXPECT_TRUE(loaded.toByteArray().isEmpty());
  }
  // A style sheet the shown text links to is not applied.
  const QString sheet = folder.filePath(QStringLiteral("big.css"));
  ASSERT_TRUE(WriteFileBytes(sheet, "p { font-size: 40pt; }"));
  pane.setHtml(QStringLiteral("<html><head><link rel=\"stylesheet\" type=\"text/css\" href=\"%1\"></head>"
                              "<body><p>text</p></body></html>")
                 .arg(sheet));
  EXPECT_EQ(pane.toPlainText(), QStringLiteral("text"));
  const QTextCharFormat shown = pane.document()->begin().begin().fragment().charFormat();
  EXPECT_NE(shown.fontPointSize(), 40.0);
}

TEST(PanelDisplay, PicturesNeedRoomAndKeepTheAspectOfTheirObject)
{
  cPanelDisplay pane(nullptr);
  const struct {
    QSize pane;
    int reserved;
    bool usable;
    int width;
    int height;
  } cases[] = {
      {{400, 300}, BoardPreviewReservedHeight, true, 370, 225},
      {{61, 300}, BoardPreviewReservedHeight, true, 31, 225},
      {{60, 300}, BoardPreviewReservedHeight, false, 30, 225},
      {{400, 25 + 81}, BoardPreviewReservedHeight, true, 370, 31},
      {{400, 25 + 80}, BoardPreviewReservedHeight, false, 370, 30},
      {{400, 100}, SheetPreviewReservedHeight, false, 370, 0},
      {{2000, 2000}, 0, true, 800, 800},
  };
  for (const auto& c : cases) {
    pane.resize(c.pane);
    int width = -1;
    int height = -1;
    EXPECT_EQ(GetPreviewArea(c.reserved, width, height), c.usable) << c.pane.width() << "x" << c.pane.height();
    EXPECT_EQ(width, c.width) << c.pane.width() << "x" << c.pane.height();
    EXPECT_EQ(height, c.height) << c.pane.width() << "x" << c.pane.height();
  }

  int width = 400;
  int height = 400;
  FitPreviewToBox(cBox(0, 0, 2000, 1000), width, height);
  EXPECT_EQ(width, 400);
  EXPECT_EQ(height, 200);
  width = 400;
  height = 300;
  FitPreviewToBox(cBox(0, 0, 100, 1000), width, height);
  EXPECT_EQ(width, 30);
  EXPECT_EQ(height, 300);
  width = 50;
  height = 50;
  FitPreviewToBox(cBox(5, 5, 5, 5), width, height);
  EXPECT_EQ(width, 50) << "an empty box counts as a square";
  EXPECT_EQ(height, 50);

  pane.resize(100, 100);
  EXPECT_EQ(GetObjectPreviewSize(), 150) << "never below 150";
}

class PreviewCache : public ::testing::Test {
protected:
  void SetUp() override
  {
    DropPreviewDrawing();
    ASSERT_TRUE(folder.isValid());
  }
  void TearDown() override { DropPreviewDrawing(); }
  QTemporaryDir folder;
};

TEST_F(PreviewCache, AFileThatFailedIsNotLoadedAgainForTheSameItem)
{
  const QString broken = folder.filePath(QStringLiteral("broken.brd"));
  ASSERT_TRUE(WriteFileBytes(broken, "<?xml version=\"1.0\"?>\n<drawing"));
  EXPECT_FALSE(LoadPreviewDrawing(broken));
  EXPECT_EQ(GetPreviewDrawing(), nullptr);
  EXPECT_EQ(GetPreviewDrawingName(), broken);
  // Repaired on disk, the same item still shows no preview: the load is not retried.
  ASSERT_TRUE(WriteFileBytes(broken, ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/design.brd"))));
  EXPECT_FALSE(LoadPreviewDrawing(broken));
  EXPECT_EQ(GetPreviewDrawing(), nullptr);
  // Dropped, the cache tries again.
  DropPreviewDrawing();
  EXPECT_TRUE(GetPreviewDrawingName().isEmpty());
  EXPECT_TRUE(LoadPreviewDrawing(broken));
  ASSERT_NE(GetPreviewDrawing(), nullptr);
}

TEST_F(PreviewCache, TheCacheHoldsOneFileAndKeepsItForRedisplays)
{
  const QString source = QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/design.brd");
  const QString first = folder.filePath(QStringLiteral("first.brd"));
  const QString second = folder.filePath(QStringLiteral("second.brd"));
  ASSERT_TRUE(WriteFileBytes(first, ReadFileBytes(source)));
  ASSERT_TRUE(WriteFileBytes(second, ReadFileBytes(source)));
  ASSERT_TRUE(LoadPreviewDrawing(first));
  oDrawing* kept = GetPreviewDrawing();
  ASSERT_NE(kept, nullptr);
  EXPECT_TRUE(LoadPreviewDrawing(first));
  EXPECT_EQ(GetPreviewDrawing(), kept) << "a redisplay loads nothing";
  EXPECT_TRUE(LoadPreviewDrawing(second));
  EXPECT_EQ(QDir::cleanPath(GetPreviewDrawingName()), QDir::cleanPath(second));
  // A renamed file keeps its drawing.
  const QString renamed = folder.filePath(QStringLiteral("renamed.brd"));
  SetPreviewDrawingName(renamed);
  kept = GetPreviewDrawing();
  EXPECT_TRUE(LoadPreviewDrawing(renamed));
  EXPECT_EQ(GetPreviewDrawing(), kept);
}

}  // namespace

namespace {

TEST_F(PreviewCache, PrintingABoardEmptiesTheCacheWhateverTheDialogSays)
{
  const QString board = folder.filePath(QStringLiteral("print.brd"));
  ASSERT_TRUE(WriteFileBytes(board, ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/design.brd"))));
  cPanelTree tree(nullptr);
  auto* entry = new cPanelTreeDir(&tree, QStringLiteral("Boards"), folder.path(), QString(), QStringLiteral("*"),
                                  'Z', false);
  entry->setExpanded(true);
  ASSERT_EQ(entry->childCount(), 1);
  auto* item = dynamic_cast<cPanelTreeFileBrd*>(entry->child(0));
  ASSERT_NE(item, nullptr);
  ASSERT_TRUE(LoadPreviewDrawing(item));
  ASSERT_NE(GetPreviewDrawing(), nullptr);

  cModalDriver driver;
  QString title;
  driver.Queue([&title](QWidget* dialog) {
    title = dialog->windowTitle();
    static_cast<QDialog*>(dialog)->reject();
  });
  item->Print();
  EXPECT_EQ(driver.Handled(), 1) << "the print dialog was shown";
  EXPECT_EQ(title, QStringLiteral("Print"));
  EXPECT_EQ(GetPreviewDrawing(), nullptr);
  EXPECT_TRUE(GetPreviewDrawingName().isEmpty());

  // A file that does not load shows no dialog and leaves the cache empty as well.
  ASSERT_TRUE(WriteFileBytes(board, "not a drawing"));
  ASSERT_FALSE(LoadPreviewDrawing(item));
  item->Print();
  EXPECT_EQ(driver.Handled(), 1);
  EXPECT_TRUE(GetPreviewDrawingName().isEmpty()) << "the failed load is forgotten too";
}

}  // namespace

namespace {

TEST_F(PreviewCache, TheBoardPictureNeedsRoomInThePane)
{
  cPanelDisplay pane(nullptr);
  ASSERT_TRUE(LoadPreviewDrawing(QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/design.brd")));
  pane.resize(60, 400);
  EXPECT_EQ(BuildBoardPreview(GetPreviewDrawing(), 1), NoPreviewBlock());
  EXPECT_FALSE(pane.HasImage(QStringLiteral("CP_board.xpm"))) << "no picture was drawn";
  pane.resize(400, 300);
  const QString html = BuildBoardPreview(GetPreviewDrawing(), 1);
  EXPECT_TRUE(html.startsWith(QStringLiteral("<img src=\"CP_board.xpm\"><br><b>Size: </b>"))) << html.toStdString();
  ASSERT_TRUE(pane.HasImage(QStringLiteral("CP_board.xpm")));
  const QPixmap picture = pane.loadResource(QTextDocument::ImageResource, QUrl(QStringLiteral("CP_board.xpm"))).value<QPixmap>();
  EXPECT_LE(picture.width(), 370);
  EXPECT_LE(picture.height(), 300 - 50 - BoardPreviewReservedHeight);
  EXPECT_GT(picture.width(), 30);
  // A schematic holds no board.
  ASSERT_TRUE(LoadPreviewDrawing(QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/design.sch")));
  EXPECT_EQ(BuildBoardPreview(GetPreviewDrawing(), 1), NoPreviewBlock());
}

}  // namespace

namespace {

// The size under the picture is the board's as it is made, its outline's: a name that
// reaches beyond the edge (or a part that sits over it) makes it no larger. A board of
// 40 x 30 mm said "Size: 41 x 33.6 mm".
TEST_F(PreviewCache, TheSizeShownIsTheOutlines)
{
  cPanelDisplay pane(nullptr);
  pane.resize(400, 300);
  QString text = BoardFileTest::BoardDocument([](const QString& inside) {
    QString body = inside;
    body.replace(QLatin1String("<plain>\n</plain>"),
                 QLatin1String("<plain>\n"
                               "<wire x1=\"0\" y1=\"0\" x2=\"40\" y2=\"0\" width=\"0\" layer=\"20\"/>\n"
                               "<wire x1=\"40\" y1=\"0\" x2=\"40\" y2=\"30\" width=\"0\" layer=\"20\"/>\n"
                               "<wire x1=\"40\" y1=\"30\" x2=\"0\" y2=\"30\" width=\"0\" layer=\"20\"/>\n"
                               "<wire x1=\"0\" y1=\"30\" x2=\"0\" y2=\"0\" width=\"0\" layer=\"20\"/>\n"
                               "<text x=\"36\" y=\"29\" size=\"2\" layer=\"21\">REV A, 2026</text>\n"
                               "</plain>"));
    return body;
  });
  const int grid = text.indexOf(QLatin1String("<grid "));
  ASSERT_GE(grid, 0);
  text.replace(text.indexOf(QLatin1String(" unit=\"mil\""), grid), 11, QLatin1String(" unit=\"mm\""));
  const QString path = folder.filePath(QStringLiteral("outline.brd"));
  ASSERT_TRUE(WriteFileBytes(path, text.toUtf8()));
  ASSERT_TRUE(LoadPreviewDrawing(path));
  ASSERT_NE(GetPreviewDrawing(), nullptr);
  const cBox all = GetPreviewDrawing()->GetBoard()->GetBoundingBox();
  ASSERT_GT(all.right, 40 * 320000) << "the text reaches beyond the outline";
  const QString html = BuildBoardPreview(GetPreviewDrawing(), 1);
  EXPECT_TRUE(html.endsWith(QStringLiteral("<b>Size: </b>40 x 30 mm"))) << html.toStdString();
}

}  // namespace
