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
#include "UI/ControlPanel/u_panel.h"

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

// Searches the live widgets on each call, so the result is a snapshot that has to be taken again
// after every command. A button or entry that is not found reads as disabled, so only an expected
// true also proves that it exists.
tShown Shown(cEditorWindow* window, int code, const char* label)
{
  tShown shown;
  // The button is matched by its command code. If several bars carry the code, the last one found
  // decides.
  for (cActionBar* bar : window->findChildren<cActionBar*>())
    for (cCommandButton* button : bar->GetButtons())
      if (button->GetCode() == code)
        shown.button = button->isEnabled();
  // Menu entries are matched by their exact text, so the label has to be spelled as the menu shows
  // it.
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
  // A failed ASSERT leaves a test before its closing call, so windows of an earlier test may still
  // be open here.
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
  // The steps build on each other. After REDO and TEXT the log holds the wire and the text; WRITE
  // leaves it alone. The next UNDO takes back only the text, so the wire can still be undone and
  // the text redone: both true. CHANGE WIDTH at (5 0), the middle of the wire, is a new change and
  // drops the redo.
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
    // The log is asserted first, because the buttons can only be compared with it once it is in
    // the expected state. The collected message texts show why a command failed.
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

// A script run in the schematic of a pair changes the board too: the board window's
// buttons, kept still while the script ran, follow its undo state once the script ends.
TEST(UndoButtons, ThePartnerOfAWindowThatRanAScriptFollowsItsUndoState)
{
  CloseEditorWindowsAndPanel();
  tApplicationSheet sheet;
  QTemporaryDir folder;
  const cScopedSetting project(QStringLiteral("Project.Dir"), folder.path());
  cMessageAnswers answers;
  // The windows work on copies in the temporary folder, so the test data stays as it is. Both
  // files share the base name "pair".
  for (const char* name : {"pair.sch", "pair.brd"})
    ASSERT_TRUE(WriteFileBytes(folder.filePath(QLatin1String(name)),
                               ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/commands/data/update/") + QLatin1String(name))));
  const QString script = folder.filePath(QStringLiteral("net.scr"));
  ASSERT_TRUE(WriteFileBytes(script, "NET (0 40) (10 40);\n"));
  auto* schematic = qobject_cast<cEditorWindow*>(
      OpenFileWindow(cControlPanel::Instance(), folder.filePath(QStringLiteral("pair.sch")), 0, true));
  ASSERT_NE(schematic, nullptr);
  // Only the schematic was opened by name; its board window has to have come with it.
  cEditorWindow* board = schematic->GetPartnerWindow();
  ASSERT_NE(board, nullptr);
  QApplication::processEvents();
  cUndoHandler& boardLog = board->GetDrawWindow()->GetUndoHandler();
  // With nothing to undo on the board beforehand, a later true can only come from the script.
  ASSERT_FALSE(boardLog.CanUndo());
  ASSERT_FALSE(Shown(board, cmdUndo, "Undo").button);

  TypeCommandLine(schematic, QStringLiteral("SCRIPT '%1';").arg(script));
  // Runs events for at most about 50 times 10 ms, and a turn with nothing pending returns at once.
  for (int turn = 0; turn < 50; ++turn)
    QApplication::processEvents(QEventLoop::AllEvents, 10);
  ASSERT_TRUE(boardLog.CanUndo()) << answers.Texts().join('|').toStdString();
  EXPECT_TRUE(Shown(board, cmdUndo, "Undo").button);
  EXPECT_TRUE(Shown(board, cmdUndo, "Undo").entry);
  EXPECT_TRUE(Shown(schematic, cmdUndo, "Undo").button);
  SaveScreenshot(board, QStringLiteral("undo_buttons_partner_after_script"));
  // The windows go before the temporary folder and the other locals are destroyed.
  CloseEditorWindowsAndPanel();
}
