// A library opened the way start-up opens it: the window shows the four lists of the
// library, and a footprint opened for editing appears on the canvas. The program run
// on the library ends with QUIT.
#include "../application/window_cleanup.h"
#include "commands/commands.h"
#include "cstools.h"
#include "editor/drawwindow.h"
#include "editor/editorwindowcore.h"
#include "editor/editorwindows.h"
#include "editor/liblistwidget.h"
#include "editor/palettes.h"
#include "file_contents.h"
#include "message_answers.h"
#include "model/o_drawin.h"
#include "model/o_grid.h"
#include "process_runner.h"
#include "screenshot.h"
#include "u_panel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QRect>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

namespace LibraryWindowTest {

constexpr int32_t OneMm = 320000;

QString CopyContentsLibrary(const QTemporaryDir& folder)
{
  const QString target = folder.filePath(QStringLiteral("contents.lbr"));
  EXPECT_TRUE(WriteFileBytes(target, ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/editor/data/contents.lbr"))));
  return target;
}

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
  const int palette = window->GetDrawWindow()->GetPaletteType();
  const QColor background = PaletteColor(palette, 0, false);
  const QColor colour = PaletteColor(palette, window->GetDrawing()->GetSettings().GetLayerInfo().colour[layer], false);
  const double a = colour.alphaF();
  return QColor(RoundToInt(colour.red() * a + background.red() * (1 - a)),
                RoundToInt(colour.green() * a + background.green() * (1 - a)),
                RoundToInt(colour.blue() * a + background.blue() * (1 - a)));
}

bool Near(const QColor& a, const QColor& b)
{
  return std::abs(a.red() - b.red()) <= 3 && std::abs(a.green() - b.green()) <= 3 &&
         std::abs(a.blue() - b.blue()) <= 3;
}

QPoint WindowPixel(cEditorWindow* window, int32_t x, int32_t y)
{
  cDrawWindow* canvas = window->GetDrawWindow();
  const QPoint surface(RoundToInt(canvas->WorldToPixelX(x)) - canvas->GetHorizontalPosition(),
                       RoundToInt(canvas->WorldToPixelY(y)) - canvas->GetVerticalPosition());
  return canvas->GetSurface()->mapTo(window, surface);
}

class LibraryWindow : public ::testing::Test
{
protected:
  void TearDown() override { CloseEditorWindowsAndPanel(); }

  cMessageAnswers answers;
  QTemporaryDir folder;
};

TEST_F(LibraryWindow, ShowsItsListsAndAnOpenedFootprint)
{
  auto* window = qobject_cast<cLibraryEditorWindow*>(OpenFileWindow(
    cControlPanel::Instance(), CopyContentsLibrary(folder), 0, 1, nullptr, 0, QString(), nullptr, 0));
  ASSERT_TRUE(window);
  ClearCommandQueue(window->GetQueue());
  cEditorWindowCore* core = window->GetCore();
  const int rows[] = {3, 6, 1, 4};
  for (int kind = 0; kind < 4; ++kind) {
    SCOPED_TRACE(kind);
    EXPECT_TRUE(core->GetList(kind)->isVisible());
    EXPECT_EQ(core->GetList(kind)->topLevelItemCount(), rows[kind]);
  }
  EXPECT_FALSE(window->GetDrawWindow()->isVisible());
  SaveScreenshot(window, QStringLiteral("library-window-lists"));

  ASSERT_TRUE(window->EditFootprint(QStringLiteral("SO8")));
  ClearCommandQueue(window->GetQueue());
  window->GetDrawing()->GetGrid().SetDisplay(false);
  EXPECT_TRUE(window->GetDrawWindow()->isVisible());
  EXPECT_FALSE(core->GetList(1)->isVisible());
  window->slotCommand(QStringLiteral("WINDOW FIT"));
  Drain(window);
  // SMD 1 of SO8: 1.6 by 0.6 mm at (-2.7, 1.905) on layer 1. Its name and the hatch of
  // its stop and cream masks lie over parts of it; the rest shows the layer's colour.
  const QPoint corner1 = WindowPixel(window, RoundToInt(-3.5 * OneMm), RoundToInt(1.605 * OneMm));
  const QPoint corner2 = WindowPixel(window, RoundToInt(-1.9 * OneMm), RoundToInt(2.205 * OneMm));
  const QRect pad = QRect(corner1, corner2).normalized().adjusted(3, 3, -3, -3);
  ASSERT_GT(pad.width(), 10);
  ASSERT_GT(pad.height(), 5);
  const QImage picture = SaveScreenshot(window, QStringLiteral("library-window-footprint"));
  const QColor smd = BlendedLayerColour(window, 1);
  int coloured = 0;
  for (int y = pad.top(); y <= pad.bottom(); ++y)
    for (int x = pad.left(); x <= pad.right(); ++x)
      coloured += Near(picture.pixelColor(x, y), smd) ? 1 : 0;
  EXPECT_GT(coloured, pad.width() * pad.height() / 3) << smd.name().toStdString();
  // Beside the pad the canvas shows no layer colour.
  const QPoint beside = WindowPixel(window, RoundToInt(-2.7 * OneMm), RoundToInt(0.5 * OneMm));
  EXPECT_FALSE(Near(picture.pixelColor(beside), smd));
}

TEST(LibraryWindowProcess, ARunOnTheLibraryEndsWithQuit)
{
  QTemporaryDir home;
  const QString file = CopyContentsLibrary(home);
  cProcessOptions options;
  options.home = home.path();
  options.workingDirectory = home.path();
  options.environment[QStringLiteral("KELVO_TEST_CLOSE_WINDOWS_MS")] = QString();
  const cProcessResult run = RunKelvo({file, QStringLiteral("-C"), QStringLiteral("QUIT")}, options);
  EXPECT_FALSE(run.timedOut);
  EXPECT_EQ(run.exitCode, 0) << run.standardError.constData();
}

} // namespace LibraryWindowTest
