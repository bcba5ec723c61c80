// The editor window's width after typed lines that fail: the command line and the
// coordinates beside it keep the window as wide as it was.
#include "application_sheet.h"
#include "dialog_driver.h"
#include "edit_board.h"
#include "screenshot.h"

#include "u_ctrl/commandline.h"

#include <QApplication>
#include <QLabel>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

using namespace EditBoard;

namespace {

// Each round lets the posted layout requests of the bar, its labels and the window run.
void Settle()
{
  for (int round = 0; round < 6; ++round)
    QApplication::processEvents();
}

}  // namespace

// Typed lines that fail, then the focus leaving the line as a message or a click
// elsewhere takes it: the window keeps its width and its least width, and so does a
// window of a wider history.
TEST(CommandLineWidth, AFailedLineLeavesTheWindowsWidthAlone)
{
  tApplicationSheet sheet;
  tEditBoard board(false);
  cEditorWindow& window = *board.window;
  window.resize(900, 600);
  window.show();
  window.activateWindow();
  cCommandLine* line = window.GetCommandLineBar()->GetCommandLine();
  ASSERT_TRUE(ProcessEventsUntil([line] { return line->hasFocus(); }));
  Settle();
  const int least = window.minimumSizeHint().width();
  const int width = window.width();
  ASSERT_LE(least, width);
  const char* const lines[] = {
      "MOVE NOSUCH (1 1); GRID INCH 0.1; GRID INCH 0.1; GRID INCH 0.1; GRID INCH 0.1; GRID INCH 0.1;",
      "LAYER 15; POLYGON +3V3 0.3 (0.5 0.5) (39.5 0.5) (39.5 29.5) (0.5 29.5) (0.5 0.5); LAYER 1;",
      "MOVE NOSUCH (1 1); GRID INCH 0.1; GRID INCH 0.1; GRID INCH 0.1; GRID INCH 0.1; GRID INCH 0.1; GRID INCH 0.1; "
      "GRID INCH 0.1; GRID INCH 0.1; GRID INCH 0.1; GRID INCH 0.1;",
  };
  for (const char* text : lines) {
    SCOPED_TRACE(text);
    TypeText(line, QString::fromLatin1(text));
    PressKey(line, Qt::Key_Return);
    Settle();
    EXPECT_FALSE(board.answers.Texts().isEmpty()) << "the line fails";
    board.answers.Clear();
    line->clearFocus();
    Settle();
    EXPECT_EQ(window.minimumSizeHint().width(), least);
    EXPECT_EQ(window.width(), width);
    line->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(ProcessEventsUntil([line] { return line->hasFocus(); }));
    Settle();
    EXPECT_EQ(window.minimumSizeHint().width(), least);
    EXPECT_EQ(window.width(), width);
  }
  SaveScreenshot(&window, QStringLiteral("commandline_after_failed_lines"));
}
