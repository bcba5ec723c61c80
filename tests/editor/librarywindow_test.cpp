// A library opened the way start-up opens it: the window shows the four lists of the
// library, and a footprint opened for editing appears on the canvas. The program run
// on the library ends with QUIT.
#include "../application/window_cleanup.h"
#include "application_sheet.h"
#include "commands/commands.h"
#include "cstools.h"
#include "editor/drawwindow.h"
#include "editor/assetpreviewwidget.h"
#include "editor/editorwindowcore.h"
#include "editor/editorwindows.h"
#include "editor/liblistwidget.h"
#include "editor/objectviewer.h"
#include "editor/palettes.h"
#include "file_contents.h"
#include "layer_colours.h"
#include "message_answers.h"
#include "model/o_drawin.h"
#include "model/o_grid.h"
#include "process_runner.h"
#include "scoped_setting.h"
#include "screenshot.h"
#include "u_ctrl/devicedisplay.h"
#include "UI/ControlPanel/u_panel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QRect>
#include <QString>
#include <QTemporaryDir>
#include <QTreeWidgetItem>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace LibraryWindowTest {

// Drawing units in a millimetre: the pad's 1.6 mm are 512000 units.
constexpr int32_t OneMm = 320000;

// The window gets a copy in the temporary folder, so nothing the program does to the open library
// reaches the test data.
QString CopyContentsLibrary(const QTemporaryDir& folder)
{
  const QString target = folder.filePath(QStringLiteral("contents.lbr"));
  EXPECT_TRUE(WriteFileBytes(target, ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/editor/data/contents.lbr"))));
  return target;
}

// Runs events until no command is queued or under way, at most five seconds. Running out of time
// is not reported here; the caller's own checks have to show it. The last processEvents handles
// what the final command has posted, such as a repaint.
void Drain(cEditorWindow* window)
{
  QElapsedTimer clock;
  clock.start();
  do
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  while ((!window->GetQueue().IsEmpty() || window->GetCurrentCommand()) && clock.elapsed() < 5000);
  QCoreApplication::processEvents();
}

QColor BlendedLayerColour(cEditorWindow* window, int layer)
{
  // The leading colons are needed: this function hides the global one of the same name, which
  // takes the palette as well.
  return ::BlendedLayerColour(window->GetDrawWindow()->GetPaletteType(), window->GetDrawing(), layer);
}

QPoint WindowPixel(cEditorWindow* window, int32_t x, int32_t y)
{
  // World coordinates become pixels of the whole drawing; subtracting the scroll position gives
  // the place on the visible surface, and mapTo shifts that to the window, whose screenshot is
  // examined.
  cDrawWindow* canvas = window->GetDrawWindow();
  const QPoint surface(RoundToInt(canvas->WorldToPixelX(x)) - canvas->GetHorizontalPosition(),
                       RoundToInt(canvas->WorldToPixelY(y)) - canvas->GetVerticalPosition());
  return canvas->GetSurface()->mapTo(window, surface);
}

class LibraryWindow : public ::testing::Test
{
protected:
  // Runs before the members are destroyed, so the message answers are still in force and the
  // library's folder still exists while the windows close.
  void TearDown() override { CloseEditorWindowsAndPanel(); }

  cMessageAnswers answers;
  QTemporaryDir folder;
};

TEST_F(LibraryWindow, ShowsItsListsAndAnOpenedFootprint)
{
  auto* window = qobject_cast<cLibraryEditorWindow*>(OpenFileWindow(cControlPanel::Instance(), CopyContentsLibrary(folder), 0, true));
  ASSERT_TRUE(window);
  // Commands queued while the window opened are dropped, so they cannot run in the middle of the
  // checks.
  ClearCommandQueue(window->GetQueue());
  cEditorWindowCore* core = window->GetCore();
  // Rows expected in each list, by its index: list 1 has the six footprints and list 3 the four
  // symbols. Adding an object to contents.lbr changes these numbers.
  const int rows[] = {3, 6, 1, 4};
  for (int kind = 0; kind < 4; ++kind) {
    SCOPED_TRACE(kind);
    EXPECT_TRUE(core->GetList(kind)->isVisible());
    EXPECT_EQ(core->GetList(kind)->topLevelItemCount(), rows[kind]);
  }
  // The canvas and the lists take turns: hidden here, the canvas appears once the footprint is
  // opened and the lists go.
  EXPECT_FALSE(window->GetDrawWindow()->isVisible());
  SaveScreenshot(window, QStringLiteral("library-window-lists"));

  ASSERT_TRUE(window->EditFootprint(QStringLiteral("SO8")));
  ClearCommandQueue(window->GetQueue());
  // A visible grid would put its own colour on the pixels compared below.
  window->GetDrawing()->GetGrid().SetDisplay(false);
  EXPECT_TRUE(window->GetDrawWindow()->isVisible());
  EXPECT_FALSE(core->GetList(1)->isVisible());
  window->slotCommand(QStringLiteral("WINDOW FIT"));
  // The fit has to be finished before WindowPixel is used, since it changes the zoom and scroll
  // position that the conversion reads.
  Drain(window);
  // SMD 1 of SO8: 1.6 by 0.6 mm at (-2.7, 1.905) on layer 1. Its name and the hatch of
  // its stop and cream masks lie over parts of it; the rest shows the layer's colour.
  const QPoint corner1 = WindowPixel(window, RoundToInt(-3.5 * OneMm), RoundToInt(1.605 * OneMm));
  // The corners are the centre plus and minus half the size: -2.7 ± 0.8 gives -3.5 and -1.9, and
  // 1.905 ± 0.3 gives 1.605 and 2.205.
  const QPoint corner2 = WindowPixel(window, RoundToInt(-1.9 * OneMm), RoundToInt(2.205 * OneMm));
  // The corner with the larger world y may come out higher on the screen, which would make a
  // rectangle of negative height; normalized() swaps its edges. Three pixels less on each side
  // leave out the blended rim.
  const QRect pad = QRect(corner1, corner2).normalized().adjusted(3, 3, -3, -3);
  // With a pad of a few pixels, the share counted below would say little.
  ASSERT_GT(pad.width(), 10);
  ASSERT_GT(pad.height(), 5);
  const QImage picture = SaveScreenshot(window, QStringLiteral("library-window-footprint"));
  const QColor smd = BlendedLayerColour(window, 1);
  int coloured = 0;
  for (int y = pad.top(); y <= pad.bottom(); ++y)
    for (int x = pad.left(); x <= pad.right(); ++x)
      coloured += NearColour(picture.pixelColor(x, y), smd) ? 1 : 0;
  // A third of the pad is enough, as the name and the hatch cover an unknown part of it.
  EXPECT_GT(coloured, pad.width() * pad.height() / 3) << smd.name().toStdString();
  // Beside the pad the canvas shows no layer colour.
  const QPoint beside = WindowPixel(window, RoundToInt(-2.7 * OneMm), RoundToInt(0.5 * OneMm));
  // Rules out that the count above was reached because the whole canvas has the layer's colour.
  EXPECT_FALSE(NearColour(picture.pixelColor(beside), smd));
}

// The colour of a layer in the previews, which paint on the white palette.
QColor PreviewLayerColour(const oDrawing* drawing, int layer)
{
  return ::BlendedLayerColour(1, drawing, layer);
}

TEST_F(LibraryWindow, UnderTheProgramsStyleSheetThePreviewsShowTheirObjects)
{
  // Set before the window opens, so that its widgets are built under the sheet.
  tApplicationSheet sheet;
  // The device panel's split as a first start has it, whatever an earlier run stored.
  cScopedSetting split("Lbr.DeviceEditor.SplitterVR.Sizes", nullptr);
  auto* window = qobject_cast<cLibraryEditorWindow*>(OpenFileWindow(cControlPanel::Instance(), CopyContentsLibrary(folder), 0, true));
  ASSERT_TRUE(window);
  ClearCommandQueue(window->GetQueue());
  // A fixed size keeps the preview areas, and so the pixel counts, independent of a stored window
  // size.
  window->resize(1000, 700);
  cEditorWindowCore* core = window->GetCore();
  const QColor sheetGrey(0xEE, 0xEE, 0xEE);
  // Gives null when no row has exactly this text, which the loop turns into a failure before the
  // row is used.
  const auto rowOf = [&](int kind, const char* text) -> QTreeWidgetItem* {
    const auto found = core->GetList(kind)->findItems(QLatin1String(text), Qt::MatchExactly);
    return found.isEmpty() ? nullptr : found.first();
  };
  struct tCase {
    const char* what;
    int kind;
    const char* row;
    // A function instead of a pointer: the viewer is asked for after the row has been selected,
    // not while the table is built.
    std::function<cObjectViewer*()> viewer;
    int layer;
    const char* screenshot;
  } cases[] = {
    {"footprint R0805", 1, "R0805", [&] { return core->GetPreview()->GetPackageViewer(); }, 1,
     "library-window-style-sheet-footprint"},
    {"symbol A1", 3, "A1", [&] { return core->GetPreview()->GetSymbolViewer(); }, 94,
     "library-window-style-sheet-symbol"},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    QTreeWidgetItem* row = rowOf(c.kind, c.row);
    ASSERT_TRUE(row);
    // The old selection goes first, so that this row is the single one selected and the preview
    // has one object to show.
    core->GetList(c.kind)->clearSelection();
    core->GetList(c.kind)->setCurrentItem(row);
    row->setSelected(true);
    QCoreApplication::processEvents();
    cObjectViewer* viewer = c.viewer();
    ASSERT_TRUE(viewer->isVisible());
    const QImage picture = SaveScreenshot(window, QLatin1String(c.screenshot));
    // The viewer's rectangle in window coordinates, since the picture is of the whole window;
    // three pixels less on each side leave out its frame.
    const QRect area = QRect(viewer->mapTo(window, QPoint(0, 0)), viewer->size()).adjusted(3, 3, -3, -3);
    EXPECT_GT(CountNearColour(picture, area, PreviewLayerColour(window->GetDrawing(), c.layer)), 20);
    // The picture's white around the object, not a grey box of the sheet.
    const int pixels = area.width() * area.height();
    EXPECT_GT(CountNearColour(picture, area, Qt::white), pixels / 2);
    // White must fill more than half of the area and the sheet's grey less than a hundredth: of
    // 40000 pixels, over 20000 and under 400.
    EXPECT_LT(CountNearColour(picture, area, sheetGrey), pixels / 100);
  }

  // The device panel's preview of the variant's footprint: B's first variant lies on R0603.
  ASSERT_TRUE(window->EditDeviceSet(QStringLiteral("B")));
  ClearCommandQueue(window->GetQueue());
  QCoreApplication::processEvents();
  // This viewer belongs to the device display and is not the one in the preview pane tried above,
  // so it needs its own check under the sheet.
  cObjectViewer* viewer = core->GetDeviceDisplay()->GetPackageViewer();
  ASSERT_TRUE(viewer->isVisible());
  const QImage picture = SaveScreenshot(window, QStringLiteral("library-window-style-sheet-device-set"));
  const QRect area = QRect(viewer->mapTo(window, QPoint(0, 0)), viewer->size()).adjusted(3, 3, -3, -3);
  EXPECT_GT(CountNearColour(picture, area, PreviewLayerColour(window->GetDrawing(), 1)), 20);
  const int pixels = area.width() * area.height();
  EXPECT_GT(CountNearColour(picture, area, Qt::white), pixels / 2);
  EXPECT_LT(CountNearColour(picture, area, sheetGrey), pixels / 100);
}

TEST(LibraryWindowProcess, ARunOnTheLibraryEndsWithQuit)
{
  QTemporaryDir home;
  const QString file = CopyContentsLibrary(home);
  cProcessOptions options;
  // Home and working directory both lie in the temporary folder, which keeps the run apart from
  // the settings of whoever starts the tests.
  options.home = home.path();
  options.workingDirectory = home.path();
  options.environment[QStringLiteral("KELVO_TEST_CLOSE_WINDOWS_MS")] = QString();
  const cProcessResult run = RunKelvo({file, QStringLiteral("-C"), QStringLiteral("QUIT")}, options);
  // Checked apart from the exit code: a run that times out has not been ended by QUIT.
  EXPECT_FALSE(run.timedOut);
  EXPECT_EQ(run.exitCode, 0) << run.standardError.constData();
}

} // namespace LibraryWindowTest
