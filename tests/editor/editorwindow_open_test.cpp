// A design file opened the way start-up opens it: through the control panel into the
// editor window of its kind, shown around the canvas, with typed commands reaching the
// view; and the program run on copies of the fixtures as a process.
#include "../application/window_cleanup.h"
#include "commands/commands.h"
#include "cstools.h"
#include "editor/drawwindow.h"
#include "editor/editorwindows.h"
#include "editor/palettes.h"
#include "file_contents.h"
#include "layer_colours.h"
#include "message_answers.h"
#include "model/o_drawin.h"
#include "model/o_grid.h"
#include "model/o_sheet.h"
#include "optionvariables.h"
#include "process_runner.h"
#include "screenshot.h"
#include "u_panel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace EditorWindowOpenTest {

constexpr int32_t OneMm = 320000;

QString CopyFixture(const QTemporaryDir& folder, const char* name)
{
  const QString target = folder.filePath(QLatin1String(name));
  EXPECT_TRUE(WriteFileBytes(target, ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/") +
                                                   QLatin1String(name))));
  return target;
}

// Lets the event loop run until the window's queue has been worked off.
void Drain(cEditorWindow* window)
{
  QElapsedTimer clock;
  clock.start();
  do
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  while ((!window->GetQueue().IsEmpty() || window->GetCurrentCommand()) && clock.elapsed() < 5000);
  QCoreApplication::processEvents();
}

// The window pixel of a drawing point on the canvas.
QPoint WindowPixel(cEditorWindow* window, int32_t x, int32_t y)
{
  cDrawWindow* canvas = window->GetDrawWindow();
  const QPoint surface(RoundToInt(canvas->WorldToPixelX(x)) - canvas->GetHorizontalPosition(),
                       RoundToInt(canvas->WorldToPixelY(y)) - canvas->GetVerticalPosition());
  return canvas->GetSurface()->mapTo(window, surface);
}

// A layer's colour as the canvas lays it over the background.
QColor BlendedLayerColour(cEditorWindow* window, int layer)
{
  return ::BlendedLayerColour(window->GetDrawWindow()->GetPaletteType(), window->GetDrawing(), layer);
}

// The run of pixels of the colour through the point, up and down.
int VerticalRun(const QImage& image, const QPoint& at, const QColor& colour)
{
  int run = 0;
  for (int y = at.y(); y >= 0 && NearColour(image.pixelColor(at.x(), y), colour); --y)
    ++run;
  for (int y = at.y() + 1; y < image.height() && NearColour(image.pixelColor(at.x(), y), colour); ++y)
    ++run;
  return run;
}

class EditorWindowOpen : public ::testing::Test
{
protected:
  void TearDown() override { CloseEditorWindowsAndPanel(); }

  cEditorWindow* Open(const QString& path)
  {
    auto* window = qobject_cast<cEditorWindow*>(
        OpenFileWindow(cControlPanel::Instance(), path, 0, true));
    if (window) {
      // The start-up script has nothing to do here.
      ClearCommandQueue(window->GetQueue());
      window->GetDrawing()->GetGrid().SetDisplay(false);
    }
    return window;
  }

  cMessageAnswers answers;
  QTemporaryDir folder;
};


TEST_F(EditorWindowOpen, ABoardOpensInItsWindowAndTypedViewCommandsReachTheCanvas)
{
  cEditorWindow* window = Open(CopyFixture(folder, "design.brd"));
  ASSERT_TRUE(window);
  EXPECT_TRUE(qobject_cast<cBoardEditorWindow*>(window));
  EXPECT_TRUE(window->isVisible());
  window->slotCommand(QStringLiteral("WINDOW FIT"));
  Drain(window);
  // A point of the layer-1 wire of signal N$1 from (10.95, 10) to (30, 10), 0.254 mm wide.
  const QColor wire = BlendedLayerColour(window, 1);
  QPoint at = WindowPixel(window, 20 * OneMm, 10 * OneMm);
  QImage picture = SaveScreenshot(window, QStringLiteral("editor-window-board-fitted"));
  EXPECT_TRUE(NearColour(picture.pixelColor(at), wire))
    << picture.pixelColor(at).name().toStdString() << " " << wire.name().toStdString();
  const int fitted = VerticalRun(picture, at, wire);
  EXPECT_GE(fitted, 2);

  window->slotCommand(QStringLiteral("WINDOW 2"));
  Drain(window);
  at = WindowPixel(window, 20 * OneMm, 10 * OneMm);
  picture = SaveScreenshot(window, QStringLiteral("editor-window-board-zoomed"));
  ASSERT_TRUE(NearColour(picture.pixelColor(at), wire)) << picture.pixelColor(at).name().toStdString();
  EXPECT_NEAR(VerticalRun(picture, at, wire), 2 * fitted, 2);
}

TEST_F(EditorWindowOpen, ASchematicOpensOnItsFirstSheetWithItsNets)
{
  cEditorWindow* window = Open(CopyFixture(folder, "design.sch"));
  ASSERT_TRUE(window);
  EXPECT_TRUE(qobject_cast<cSchematicEditorWindow*>(window));
  EXPECT_TRUE(window->isVisible());
  ASSERT_TRUE(window->GetDrawing()->GetCurrentSheet());
  EXPECT_EQ(window->GetDrawing()->GetCurrentSheet()->GetSheetID().number, 1);
  window->slotCommand(QStringLiteral("WINDOW FIT"));
  Drain(window);
  // The net N$1 on layer 91 from (17.78, 25.4) to (30.48, 25.4).
  const QPoint at = WindowPixel(window, RoundToInt(24 * OneMm), RoundToInt(25.4 * OneMm));
  const QImage picture = SaveScreenshot(window, QStringLiteral("editor-window-schematic"));
  const QColor net = BlendedLayerColour(window, 91);
  EXPECT_TRUE(NearColour(picture.pixelColor(at), net))
    << picture.pixelColor(at).name().toStdString() << " " << net.name().toStdString();
}

TEST_F(EditorWindowOpen, ALibraryOpensInALibraryWindow)
{
  cEditorWindow* window = Open(CopyFixture(folder, "design.lbr"));
  ASSERT_TRUE(window);
  EXPECT_TRUE(qobject_cast<cLibraryEditorWindow*>(window));
  SaveScreenshot(window, QStringLiteral("editor-window-library"));
}

TEST(EditorWindowProcess, RunsOnTheFixturesEndWithQuit)
{
  struct tCase {
    const char* fixture;
    const char* commands;
  };
  const tCase cases[] = {
    {"design.brd", "WINDOW FIT; WINDOW 2; QUIT"},
    {"design.sch", "WINDOW FIT; WINDOW 2; QUIT"},
    // Nothing is opened for editing in a library: WINDOW would have nothing to show.
    {"design.lbr", "QUIT"},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.fixture);
    QTemporaryDir home;
    const QString file = CopyFixture(home, c.fixture);
    cProcessOptions options;
    options.home = home.path();
    options.workingDirectory = home.path();
    options.timeoutMs = 60000;
    // The windows stay open until the commands have run.
    options.environment[QStringLiteral("KELVO_TEST_CLOSE_WINDOWS_MS")] = QString();
    const cProcessResult run = RunKelvo({QStringLiteral("-C"), QLatin1String(c.commands), file}, options);
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 0) << run.standardError.constData();
  }
}

} // namespace EditorWindowOpenTest
