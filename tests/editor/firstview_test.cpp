// What an editor window shows when it opens: the whole drawing, a new library object on
// an empty canvas, and the unit and position field from the first paint.
#include "application_sheet.h"
#include "../application/window_cleanup.h"
#include "editor/drawwindow.h"
#include "editor/editorwindow.h"
#include "editor/objectviewer.h"
#include "u_ctrl/devicedisplay.h"
#include "editor/editorwindowcore.h"
#include "editor/assetpreviewwidget.h"
#include "editor/liblistwidget.h"
#include "file_contents.h"
#include "file_windows.h"
#include "geometry/primitiv.h"
#include "message_answers.h"
#include "model/o_drawin.h"
#include "scoped_setting.h"
#include "screenshot.h"
#include "u_ctrl/commandline.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QTreeWidget>
#include <QLabel>
#include <QSplitter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace FirstViewTest {

constexpr double InternalPerMm = 320000.0;

class FirstView : public ::testing::Test {
protected:
  void SetUp() override
  {
    CloseEditorWindowsAndPanel();
    ASSERT_TRUE(folder.isValid());
  }
  void TearDown() override { CloseEditorWindowsAndPanel(); }
  QString Path(const char* name) const { return QDir::cleanPath(folder.filePath(QLatin1String(name))); }
  static cEditorWindow* Shown(cEditorWindow* window)
  {
    window->resize(1000, 700);
    window->show();
    QApplication::processEvents();
    return window;
  }
  // The part of the box the canvas shows, as a share of the box's area, and the share
  // of the shown area the box takes.
  static void Coverage(cEditorWindow* window, const cBox& box, double& shown, double& filled)
  {
    const cBox& visible = window->GetDrawWindow()->GetVisibleArea();
    const double left = std::max<double>(visible.left, box.left), right = std::min<double>(visible.right, box.right);
    const double bottom = std::max<double>(visible.bottom, box.bottom), top = std::min<double>(visible.top, box.top);
    const double common = std::max(0.0, right - left) * std::max(0.0, top - bottom);
    shown = common / ((double(box.right) - box.left) * (double(box.top) - box.bottom));
    filled = common / ((double(visible.right) - visible.left) * (double(visible.top) - visible.bottom));
  }

  tApplicationSheet sheet;
  QTemporaryDir folder;
  cScopedSetting project{QStringLiteral("Project.Dir"), folder.path()};
  cMessageAnswers answers;
};

} // namespace FirstViewTest

using FirstViewTest::FirstView;

// A board away from the origin, with a ground pour, opens on the board, not on a
// small square around the origin; a package opened in a library likewise.
TEST_F(FirstView, ABoardAndALibraryObjectOpenOnTheWholeDrawing)
{
  {
    cEditorWindow* board = OpenFileEditorWindow(Path("far.brd"));
    ASSERT_NE(board, nullptr);
    TypeCommandLine(board, QStringLiteral("GRID MM; LAYER 20; WIRE 0 (100 100) (160 100) (160 140) (100 140) (100 100); "
                                          "LAYER 16; POLYGON 'GND' 0.3 (102 102) (158 102) (158 138) (102 138) (102 102); "
                                          "WRITE;"));
  }
  CloseEditorWindowsAndPanel();
  {
    cEditorWindow* library = OpenFileEditorWindow(Path("far.lbr"));
    ASSERT_NE(library, nullptr);
    TypeCommandLine(library, QStringLiteral("EDIT FAR.pac; GRID MM; LAYER 21; WIRE 0.2 (60 60) (64 60) (64 62) (60 62) "
                                            "(60 60); WRITE;"));
  }
  CloseEditorWindowsAndPanel();
  const struct {
    const char* file;
    const char* object;  // typed after opening, for library objects
    double left, bottom, right, top;  // mm
  } cases[] = {
      {"far.brd", nullptr, 100, 100, 160, 140},
      {"far.lbr", "EDIT FAR.pac", 60, 60, 64, 62},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    cEditorWindow* window = OpenFileEditorWindow(Path(c.file));
    ASSERT_NE(window, nullptr);
    Shown(window);
    if (c.object) {
      TypeCommandLine(window, QLatin1String(c.object));
      QApplication::processEvents();
    }
    const cBox box(int32_t(c.left * InternalPerMm), int32_t(c.bottom * InternalPerMm), int32_t(c.right * InternalPerMm),
                   int32_t(c.top * InternalPerMm));
    double shown = 0, filled = 0;
    Coverage(window, box, shown, filled);
    SaveScreenshot(window, QStringLiteral("first_view_") + QString::fromLatin1(c.file).replace(QLatin1Char('.'), QLatin1Char('_')));
    EXPECT_GT(shown, 0.99) << "the whole drawing is in view";
    EXPECT_GT(filled, 0.2) << "and it fills the canvas";
    CloseEditorWindowsAndPanel();
  }
}

// A new symbol opened from a footprint shows an empty canvas, not the footprint's
// pads and outline until the next zoom.
TEST_F(FirstView, ANewLibraryObjectOpensOnAnEmptyCanvas)
{
  cEditorWindow* library = OpenFileEditorWindow(Path("new.lbr"));
  ASSERT_NE(library, nullptr);
  Shown(library);
  TypeCommandLine(library, QStringLiteral("EDIT R0805.pac; GRID MM; SMD 1.2 1.4 -0 R0 '1' (-1 0); SMD 1.2 1.4 -0 R0 '2' (1 0);"));
  QApplication::processEvents();
  const QImage footprint = library->GetDrawWindow()->grab().toImage();
  TypeCommandLine(library, QStringLiteral("EDIT R.sym"));
  QApplication::processEvents();
  ASSERT_NE(library->GetDrawing()->GetCurrentObject(), nullptr);
  EXPECT_EQ(library->GetDrawing()->GetCurrentObject()->GetName(), QStringLiteral("R"));
  const QImage symbol = SaveScreenshot(library->GetDrawWindow(), QStringLiteral("first_view_new_symbol"));
  // The empty symbol's drawing area, without its scroll bars, is one colour but for the
  // origin cross; the footprint's was not.
  const auto mixed = [](const QImage& whole) {
    const QImage image = whole.copy(0, 0, whole.width() - 24, whole.height() - 24);
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        ++counts[image.pixel(x, y)];
    int most = 0;
    for (int count : counts)
      most = std::max(most, count);
    return 1.0 - double(most) / (double(image.width()) * image.height());
  };
  EXPECT_GT(mixed(footprint), 0.002) << "the pads were drawn";
  EXPECT_LT(mixed(symbol), mixed(footprint) / 4) << "nothing of the footprint is left";
  // And the canvas is fitted to the new object: an empty one shows about a square inch.
  const cBox& visible = library->GetDrawWindow()->GetVisibleArea();
  const int32_t inch = int32_t(25.4 * InternalPerMm);
  EXPECT_GE(int64_t(visible.top) - visible.bottom, inch);
  EXPECT_LT(int64_t(visible.top) - visible.bottom, 4 * int64_t(inch));
  // The drawing area has the larger share of the window; the description a few lines.
  EXPECT_GT(library->GetDrawWindow()->height(), library->height() / 2) << library->GetDrawWindow()->height();
  SaveScreenshot(library, QStringLiteral("first_view_library_window"));
}

// The unit and position field shows the grid's unit from the first paint, before the
// mouse enters the canvas, and follows every GRID at once, in the schematic and in
// the library editor.
TEST_F(FirstView, TheCoordinateFieldShowsTheGridUnitFromTheStartAndFollowsGrid)
{
  const struct {
    const char* file;
    const char* object;
  } cases[] = {{"field.sch", nullptr}, {"field.lbr", "EDIT R.sym"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    cEditorWindow* window = OpenFileEditorWindow(Path(c.file));
    ASSERT_NE(window, nullptr);
    Shown(window);
    if (c.object)
      TypeCommandLine(window, QLatin1String(c.object));
    QApplication::processEvents();
    QLabel* field = window->GetCommandLineBar()->GetCoordinateDisplay()->GetAbsoluteLabel();
    const QString first = field->text();
    SaveScreenshot(window, QStringLiteral("first_view_field_") + QString::fromLatin1(c.file).replace(QLatin1Char('.'), QLatin1Char('_')));
    EXPECT_TRUE(first.contains(QStringLiteral("inch")) || first.contains(QStringLiteral("mil")) ||
                first.contains(QStringLiteral("mm")))
        << first.toStdString();
    EXPECT_TRUE(first.contains(QLatin1Char('('))) << first.toStdString();
    const struct {
      const char* line;
      const char* unit;
    } grids[] = {{"GRID MM 1;", "1 mm"}, {"GRID INCH 0.1;", "0.1 inch"}, {"GRID MIL 50;", "50 mil"}};
    for (const auto& g : grids) {
      TypeCommandLine(window, QLatin1String(g.line));
      QApplication::processEvents();
      EXPECT_TRUE(field->text().startsWith(QLatin1String(g.unit))) << g.line << ": " << field->text().toStdString();
    }
    CloseEditorWindowsAndPanel();
  }
}

// At full screen width the device set editor's right-hand panes, the package preview
// and the variant list, are shown whole: no column of the list is cut at the window's
// edge.
TEST_F(FirstView, TheDeviceSetPanesAreWholeAtFullScreenWidth)
{
  const QString path = Path("ttl.lbr");
  ASSERT_TRUE(QFile::copy(QStringLiteral(KELVO_TEST_DATA_DIR "/library/data/ttl.lbr"), path));
  QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
  cEditorWindow* library = OpenFileEditorWindow(path);
  ASSERT_NE(library, nullptr);
  // Every column of the list ends inside it, and a titled one is as wide as its title.
  const auto expectWholeColumns = [](QTreeWidget* list) {
    const QHeaderView* header = list->header();
    for (int column = 0; column < list->columnCount(); ++column) {
      if (header->isSectionHidden(column))
        continue;
      const QString title = list->headerItem()->text(column);
      EXPECT_LE(header->sectionViewportPosition(column) + header->sectionSize(column), list->viewport()->width())
          << "column " << column << " ends inside the list";
      if (!title.isEmpty())
        EXPECT_GE(header->sectionSize(column), list->fontMetrics().horizontalAdvance(title)) << title.toStdString();
    }
  };
  {
    // The table of contents first, with the device set chosen in its list: the preview.
    library->resize(1920, 1040);
    library->show();
    QApplication::processEvents();
    cLibListWidget* sets = library->GetCore()->GetList(0);
    ASSERT_NE(sets, nullptr);
    const QList<QTreeWidgetItem*> rows = sets->findItems(QStringLiteral("R"), Qt::MatchExactly, 0);
    ASSERT_EQ(rows.size(), 1);
    sets->setCurrentItem(rows.first());
    QApplication::processEvents();
    SaveScreenshot(library, QStringLiteral("device_set_editor_table_of_contents"));
    QTreeWidget* variants = library->GetCore()->GetPreview()->GetVariantList();
    ASSERT_TRUE(variants->isVisible());
    expectWholeColumns(variants);
  }
  for (const QSize size : {QSize(1920, 1040), QSize(2560, 1400), QSize(1280, 800)}) {
    SCOPED_TRACE(size.width());
    library->resize(size);
    library->show();
    QApplication::processEvents();
    TypeCommandLine(library, QStringLiteral("EDIT R.dev"));
    QApplication::processEvents();
    cDeviceDisplay* display = library->GetCore()->GetDeviceDisplay();
    ASSERT_NE(display, nullptr);
    ASSERT_TRUE(display->isVisible());
    SaveScreenshot(library, QStringLiteral("device_set_editor_%1").arg(size.width()));
    const QRect inWindow(display->mapTo(library, QPoint(0, 0)), display->size());
    EXPECT_LE(inWindow.right(), library->width()) << "the pane lies inside the window";
    expectWholeColumns(display->GetVariantTree());
    EXPECT_GT(display->GetPackageViewer()->width(), 100);
    EXPECT_GE(display->GetPackageViewer()->height(), 8 * display->fontMetrics().height())
        << "the package preview is more than a strip";
    EXPECT_GT(library->GetDrawWindow()->width(), display->width()) << "the drawing keeps the larger share";
  }
  CloseEditorWindowsAndPanel();
}

// A split of the library editor kept from before the drawing got the larger share
// (a strip of a few lines under the description) is not restored; a split the user
// dragged that leaves the drawing a fair share is.
TEST_F(FirstView, AKeptSplitThatLeavesTheDrawingAStripIsNotRestored)
{
  const struct {
    const char* kept;
    bool restored;
  } cases[] = {
      {"140 560", false},
      {"380 320", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kept);
    QList<int> sizes;
    int lines = 0;
    {
      const cScopedSetting kept(QStringLiteral("Lbr.DeviceEditor.SplitterVL.Sizes"), QLatin1String(c.kept));
      cEditorWindow* library = OpenFileEditorWindow(Path("split.lbr"));
      ASSERT_NE(library, nullptr);
      // The window comes up on a footprint, its description shown, as a library
      // reopened on the object it was left on does.
      TypeCommandLine(library, QStringLiteral("EDIT R0805.pac;"));
      Shown(library);
      QWidget* canvas = library->GetDrawWindow();
      auto* split = qobject_cast<QSplitter*>(canvas->parentWidget());
      ASSERT_NE(split, nullptr);
      sizes = split->sizes();
      lines = split->widget(1)->fontMetrics().lineSpacing();
      SaveScreenshot(library, QStringLiteral("first_view_library_split_") + QString::fromLatin1(c.kept).replace(' ', '_'));
      // The window keeps its split as it closes, while the setting is still the test's.
      CloseEditorWindowsAndPanel();
    }
    ASSERT_EQ(sizes.size(), 2);
    if (c.restored) {
      EXPECT_NEAR(sizes[1], 320, 40) << "the description keeps the height the user gave it";
    } else {
      EXPECT_GT(sizes[0], 2 * sizes[1]) << "the drawing has the larger share";
      EXPECT_LT(sizes[1], 8 * lines) << "the description is a few lines high";
    }
  }
}

// A board whose pour is not computed yet says in its status line that RATSNEST pours
// it; one without a pour says nothing of it.
TEST_F(FirstView, ABoardWithAnUnpouredPolygonSaysThatRatsnestPoursIt)
{
  const struct {
    const char* what;
    bool pour;
  } cases[] = {{"with a pour", true}, {"without", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QByteArray text = ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/design.brd"));
    if (!c.pour) {
      const int from = text.indexOf("<polygon ");
      ASSERT_GE(from, 0);
      const int to = text.indexOf("</polygon>", from);
      text.remove(from, to + int(qstrlen("</polygon>")) - from);
    }
    const QString file = Path(c.pour ? "pour.brd" : "plain.brd");
    ASSERT_TRUE(WriteFileBytes(file, text));
    cEditorWindow* board = OpenFileEditorWindow(file);
    ASSERT_NE(board, nullptr);
    Shown(board);
    EXPECT_EQ(board->GetStatusLine().contains(QStringLiteral("RATSNEST pours them")), c.pour)
        << board->GetStatusLine().toStdString();
    CloseEditorWindowsAndPanel();
  }
}

// The board opens before its window has its final size, maximised or not: the fitted
// view still shows the outline's right edge beside the strip at the canvas's right edge,
// and does so again after a resize that nobody zoomed before.
TEST_F(FirstView, TheFittedBoardStaysClearOfTheRightHandStripAtEveryWindowSize)
{
  {
    cEditorWindow* board = OpenFileEditorWindow(Path("wide.brd"));
    ASSERT_NE(board, nullptr);
    TypeCommandLine(board, QStringLiteral("GRID MM; LAYER 20; WIRE 0 (0 0) (70 0) (70 56) (0 56) (0 0); WRITE;"));
  }
  CloseEditorWindowsAndPanel();
  const struct {
    const char* name;
    bool maximised;
    int width, height;
  } cases[] = {{"plain", false, 1000, 700}, {"wide", false, 1500, 700}, {"maximised", true, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    cEditorWindow* window = OpenFileEditorWindow(Path("wide.brd"));
    ASSERT_NE(window, nullptr);
    if (c.maximised) {
      window->showMaximized();
    } else {
      window->resize(c.width, c.height);
      window->show();
    }
    QApplication::processEvents();
    cDrawWindow* canvas = window->GetDrawWindow();
    QWidget* strip = canvas->findChild<QWidget*>(QStringLiteral("sideToolBar"));
    ASSERT_NE(strip, nullptr);
    ASSERT_TRUE(strip->isVisible());
    const auto check = [&](const char* when) {
      const int h = canvas->GetHorizontalPosition();
      const double right = canvas->WorldToPixelX(int32_t(70 * InternalPerMm)) - h;
      const double left = canvas->WorldToPixelX(0) - h;
      EXPECT_EQ(strip->x(), canvas->GetSurfaceWidth() - strip->width()) << when;
      EXPECT_LT(right, strip->x()) << when << ": the outline's right edge lies left of the strip";
      EXPECT_GT(left, 0.0) << when;
      EXPECT_GT(right - left, canvas->GetSurfaceWidth() / 3) << when << ": and the board fills the canvas";
    };
    check("opened");
    // The canvas paints its new view in the events that follow.
    for (int i = 0; i < 20; ++i)
      QApplication::processEvents();
    SaveScreenshot(window, QStringLiteral("first_view_strip_") + QLatin1String(c.name));
    if (!c.maximised) {
      window->resize(c.width + 300, c.height);
      QApplication::processEvents();
      check("widened");
      window->resize(c.width - 200, c.height + 100);
      QApplication::processEvents();
      check("narrowed");
    }
    CloseEditorWindowsAndPanel();
  }
}
