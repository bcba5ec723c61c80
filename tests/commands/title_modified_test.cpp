// The title of an editor window tells whether its drawing has unsaved changes: the
// drawing's name is followed by "*" after an edit, and not after a save.
#include "edit_board.h"

#include "model/writereq.h"

#include <QString>

#include <gtest/gtest.h>

using namespace EditBoard;

TEST(EditorTitle, AnEditMarksTheTitleAndASaveClearsIt)
{
  tEditBoard board(false);
  cEditorWindow& window = *board.window;
  board.window->show();
  const QString name = QStringLiteral("edit.brd");
  ASSERT_TRUE(window.windowTitle().contains(name)) << window.windowTitle().toStdString();
  EXPECT_FALSE(window.windowTitle().contains(name + QLatin1Char('*'))) << window.windowTitle().toStdString();

  const struct {
    const char* line;
    bool unsaved;
  } steps[] = {
      {"MOVE R1 (12 25);", true},
      {"WRITE;", false},
      {"VALUE R2 47k;", true},
      // Back at the saved state, and past it again.
      {"UNDO;", false},
      {"REDO;", true},
      {"WRITE;", false},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.line);
    board.Type(QString::fromLatin1(step.line));
    ASSERT_EQ(HasUnsavedChanges(window.GetDrawing()), step.unsaved) << board.answers.Texts().join('|').toStdString();
    EXPECT_EQ(window.windowTitle().contains(name + QLatin1Char('*')), step.unsaved) << window.windowTitle().toStdString();
  }
}
