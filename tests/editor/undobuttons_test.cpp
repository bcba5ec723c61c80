// The Undo and Redo buttons of the tool bar and the Edit menu's entries follow the undo
// state after every command, in both windows of a pair.
#include "application_sheet.h"
#include "../application/window_cleanup.h"
#include "commands/commands.h"
#include "commands/undo.h"
#include "editor/drawwindow.h"
#include "editor/editorwindow.h"
#include "file_contents.h"
#include "file_windows.h"
#include "message_answers.h"
#include "scoped_setting.h"
#include "screenshot.h"
#include "u_ctrl/actionbar.h"
#include "u_ctrl/commandbuttonmenu.h"
#include "u_ctrl/pulldownmenu.h"

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace UndoButtonsTest {

// The enabled state of the tool bar's button and of the Edit menu's entry of a command.
struct tShown {
  bool button = false;
  bool entry = false;
};

tShown Shown(cEditorWindow* window, int code, const char* label)
{
  tShown shown;
  for (cActionBar* bar : window->findChildren<cActionBar*>())
    for (cCommandButton* button : bar->GetButtons())
      if (button->GetCode() == code)
        shown.button = button->isEnabled();
  if (cPulldownMenu* menu = window->GetPulldownMenu())
    if (QMenu* edit = menu->GetMenu(cPulldownMenu::msEdit))
      for (QAction* action : edit->actions())
        if (action->text() == QLatin1String(label))
          shown.entry = action->isEnabled();
  return shown;
}

} // namespace UndoButtonsTest

using namespace UndoButtonsTest;

TEST(UndoButtons, FollowTheUndoStateAfterEveryCommand)
{
  CloseEditorWindowsAndPanel();
  tApplicationSheet sheet;
  QTemporaryDir folder;
  const cScopedSetting project(QStringLiteral("Project.Dir"), folder.path());
  cMessageAnswers answers;
  cEditorWindow* board = OpenFileEditorWindow(folder.filePath(QStringLiteral("undo.brd")));
  ASSERT_NE(board, nullptr);
  board->resize(1000, 700);
  board->show();
  QApplication::processEvents();
  const struct {
    const char* line;
    bool undo;
    bool redo;
  } steps[] = {
      {"GRID MM; LAYER 1; WIRE 'S' 0.3 (0 0) (10 0);", true, false},
      {"UNDO;", false, true},
      {"REDO;", true, false},
      {"TEXT 'hello' R0 (5 5);", true, false},
      {"WRITE;", true, false},
      {"UNDO;", true, true},
      {"CHANGE WIDTH 0.4 (5 0);", true, false},
  };
  cUndoHandler& log = board->GetDrawWindow()->GetUndoHandler();
  for (const auto& step : steps) {
    SCOPED_TRACE(step.line);
    TypeCommandLine(board, QLatin1String(step.line));
    QApplication::processEvents();
    ASSERT_EQ(log.CanUndo(), step.undo) << answers.Texts().join('|').toStdString();
    ASSERT_EQ(log.CanRedo(), step.redo);
    const tShown undo = Shown(board, cmdUndo, "Undo");
    const tShown redo = Shown(board, cmdRedo, "Redo");
    EXPECT_EQ(undo.button, step.undo);
    EXPECT_EQ(undo.entry, step.undo);
    EXPECT_EQ(redo.button, step.redo);
    EXPECT_EQ(redo.entry, step.redo);
  }
  SaveScreenshot(board, QStringLiteral("undo_buttons_after_commands"));
  CloseEditorWindowsAndPanel();
}
