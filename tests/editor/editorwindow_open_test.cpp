// A design file opened the way start-up opens it: through the control panel into the
// editor window of its kind, shown around the canvas, with typed commands reaching the
// view; and the program run on copies of the fixtures as a process.
#include "../application/window_cleanup.h"
#include "application_sheet.h"
#include "commands/commands.h"
#include "cstools.h"
#include "dialog_driver.h"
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
#include "UI/ControlPanel/u_panel.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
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

// Boards the editor once could not show or edit safely, opened as start-up opens them
// under the program's style sheet: one with a spline on the Dimension layer and polygons
// with a spline edge (plain and in a signal), and one whose layer table lacks the origin
// layers of its elements. Each takes an edit, its undo and a save, and opens again.
TEST_F(EditorWindowOpen, BoardsWithSplinesOrWithoutOriginLayersOpenEditAndOpenAgain)
{
  const tApplicationSheet sheet;
  QString splines = QString::fromUtf8(ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/design.brd")));
  const QString edge = QStringLiteral("<vertex x=\"%1\" y=\"20\" splinepnt=\"1\"/>\n<vertex x=\"%2\" y=\"24\" "
                                      "splinepnt=\"2\"/>\n<vertex x=\"%3\" y=\"24\" splinepnt=\"3\"/>\n<vertex x=\"%4\" "
                                      "y=\"20\" splinepnt=\"4\"/>\n<vertex x=\"%5\" y=\"16\"/>\n</polygon>\n");
  splines.replace(QStringLiteral("</plain>"),
                  QStringLiteral("<spline width=\"0.2\" layer=\"20\">\n<vertex x=\"1\" y=\"1\"/>\n<vertex x=\"5\" "
                                 "y=\"5\"/>\n<vertex x=\"10\" y=\"1\"/>\n<vertex x=\"15\" y=\"5\"/>\n</spline>\n"
                                 "<polygon width=\"0.254\" layer=\"21\">\n") +
                      edge.arg(20).arg(22).arg(26).arg(28).arg(24) + QStringLiteral("</plain>"));
  splines.replace(QStringLiteral("</signals>"),
                  QStringLiteral("<signal name=\"SPLINED\">\n<polygon width=\"0.254\" layer=\"16\">\n") +
                      edge.arg(30).arg(32).arg(36).arg(38).arg(34) + QStringLiteral("</signal>\n</signals>"));
  const struct {
    const char* name;
    QByteArray text;
    const char* edit;
    const char* kept;  // what the saved file still holds after the edit was undone
  } cases[] = {
      {"splines.brd", splines.toUtf8(), "GROUP ALL; DELETE (>0 0);", "<spline width=\"0.2\" layer=\"20\">"},
      {"origins.brd", ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/checks/data/consist-base.brd")),
       "DELETE R1;", "<element name=\"R1\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = folder.filePath(QLatin1String(c.name));
    ASSERT_TRUE(WriteFileBytes(path, c.text));
    cEditorWindow* window = Open(path);
    ASSERT_TRUE(window);
    window->slotCommand(QStringLiteral("WINDOW FIT"));
    Drain(window);
    SaveScreenshot(window, QStringLiteral("editor-window-%1-opened").arg(QLatin1String(c.name).chopped(4)));
    const QString before = window->GetDrawing()->WriteString();
    window->slotCommand(QLatin1String(c.edit));
    Drain(window);
    EXPECT_NE(window->GetDrawing()->WriteString(), before) << "the edit changed nothing";
    window->slotCommand(QStringLiteral("UNDO; WRITE;"));
    Drain(window);
    EXPECT_EQ(window->GetDrawing()->WriteString(), before);
    const QByteArray saved = ReadFileBytes(path);
    EXPECT_TRUE(saved.contains(c.kept));
    CloseEditorWindowsAndPanel();
    cEditorWindow* again = Open(path);
    ASSERT_TRUE(again);
    again->slotCommand(QStringLiteral("WINDOW FIT"));
    Drain(again);
    SaveScreenshot(again, QStringLiteral("editor-window-%1-reopened").arg(QLatin1String(c.name).chopped(4)));
    EXPECT_EQ(again->GetDrawing()->WriteString(), before);
    CloseEditorWindowsAndPanel();
  }
}

// The board of a pair closed after a library update, its undo and a net in the
// schematic: the update's element versions left freed pads in the board's layers, so
// closing the board window ended the program and the schematic's new net was lost.
TEST_F(EditorWindowOpen, ClosingTheBoardAfterUpdateUndoAndANetKeepsTheSchematicAndItsNet)
{
  const tApplicationSheet sheet;
  for (const char* name : {"pair.sch", "pair.brd", "a"})
    ASSERT_TRUE(CopyFileTree(QStringLiteral(KELVO_TEST_DATA_DIR "/commands/data/update/") + QLatin1String(name),
                             folder.filePath(QLatin1String(name))));
  cEditorWindow* schematic = Open(folder.filePath(QStringLiteral("pair.sch")));
  ASSERT_TRUE(schematic);
  QPointer<cEditorWindow> board = schematic->GetPartnerWindow();
  ASSERT_TRUE(board) << "the pair's board opens beside it";
  const QString opened = schematic->GetDrawing()->WriteString();
  schematic->slotCommand(QStringLiteral("UPDATE '%1'; UNDO; NET (0 40) (10 40);")
                             .arg(folder.filePath(QStringLiteral("a/rcl.lbr"))));
  Drain(schematic);
  SaveScreenshot(schematic, QStringLiteral("editor-window-pair-after-update-undo-net"));
  const QString netted = schematic->GetDrawing()->WriteString();
  EXPECT_NE(netted, opened) << "the net was drawn";

  // The board's changes are given up.
  answers.Answer(mbNo);
  board->close();
  EXPECT_TRUE(ProcessEventsUntil([&] { return board.isNull(); }, 2000)) << "the board window went";
  ASSERT_TRUE(cBaseWindow::GetWindowList().contains(schematic));
  EXPECT_EQ(schematic->GetDrawing()->WriteString(), netted);
  SaveScreenshot(schematic, QStringLiteral("editor-window-pair-board-closed"));
  EXPECT_FALSE(answers.Contains(QStringLiteral("unexpected condition"))) << answers.Texts().join('\n').toStdString();
}

// MOVE of a pad in the footprint editor raised the "unexpected condition" box every
// time: the mover asked for the element of every contact.
TEST_F(EditorWindowOpen, MovingAPadInTheFootprintEditorShowsNoAssertionBox)
{
  const tApplicationSheet sheet;
  const QString path = folder.filePath(QStringLiteral("attribute.lbr"));
  ASSERT_TRUE(WriteFileBytes(path, ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/commands/data/attribute.lbr"))));
  cEditorWindow* window = Open(path);
  ASSERT_TRUE(window);
  window->slotCommand(QStringLiteral("EDIT R0805.pac; GRID MM 1; MOVE (-0.95 0) (-3 0); WINDOW FIT;"));
  Drain(window);
  SaveScreenshot(window, QStringLiteral("editor-window-footprint-pad-moved"));
  EXPECT_TRUE(window->GetDrawing()->WriteString().contains(QStringLiteral("<smd name=\"1\" x=\"-3\" y=\"0\"")))
      << "the pad moved";
  for (const QString& text : answers.Texts())
    EXPECT_FALSE(text.contains(QStringLiteral("unexpected condition"), Qt::CaseInsensitive)) << text.toStdString();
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
