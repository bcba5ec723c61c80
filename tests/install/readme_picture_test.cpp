// The picture of the board editor that the README shows, docs/board-editor.png: the
// demonstration project's board in its editor, as a new user sees it first. The test
// makes it again on every run; with KELVO_DOCS_PICTURES naming a folder it also writes
// it there (tools/docs/board-editor-picture.sh does that for the tree's docs folder).
#include "application_sheet.h"
#include "../application/window_cleanup.h"
#include "install_data.h"

#include "editor/drawwindow.h"
#include "editor/editorwindow.h"
#include "file_windows.h"
#include "geometry/primitiv.h"
#include "message_answers.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "scoped_setting.h"
#include "screenshot.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace readme_picture {

const QSize WindowSize(1280, 800);

QString DocsPicture()
{
  return QStringLiteral(KELVO_SOURCE_ROOT "/docs/board-editor.png");
}

}  // namespace readme_picture

// The editor opens the copied board on the whole of it; the picture holds the board's
// copper in the colours of the dark canvas, and the picture the README shows is one of
// these, of the same size.
TEST(ReadmePicture, TheBoardEditorShowsTheWholeDemonstrationBoard)
{
  using namespace readme_picture;
  tApplicationSheet sheet;
  cMessageAnswers answers;
  CloseEditorWindowsAndPanel();
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString project = InstalledPath(QStringLiteral("examples/projects/examples/led-driver"));
  for (const char* name : {"kelvo.epf", "led-driver.brd", "led-driver.sch"}) {
    ASSERT_TRUE(QFile::copy(project + QLatin1Char('/') + QLatin1String(name), folder.filePath(QLatin1String(name))))
        << name;
  }
  cScopedSetting projectDir{QStringLiteral("Project.Dir"), folder.path()};

  cEditorWindow* window = OpenFileEditorWindow(folder.filePath(QStringLiteral("led-driver.brd")));
  ASSERT_NE(window, nullptr);
  window->resize(WindowSize);
  window->show();
  QApplication::processEvents();
  // The ground pour is kept unfilled in the file: RATSNEST fills it, as a user does.
  TypeCommandLine(window, QStringLiteral("RATSNEST; WINDOW FIT;"));
  QApplication::processEvents();

  const cBox board = window->GetDrawing()->GetBoard()->GetBoundingBox();
  const cBox& visible = window->GetDrawWindow()->GetVisibleArea();
  EXPECT_LE(visible.left, board.left);
  EXPECT_LE(visible.bottom, board.bottom);
  EXPECT_GE(visible.right, board.right);
  EXPECT_GE(visible.top, board.top);

  const QImage picture = SaveScreenshot(window, QStringLiteral("readme_board_editor"));
  ASSERT_EQ(picture.size(), WindowSize);
  // The canvas: most of the window, and well covered by the board's copper and pour.
  const QImage canvas = window->GetDrawWindow()->grab().toImage();
  EXPECT_GT(CountInk(canvas), canvas.width() * canvas.height() / 10) << "the board is drawn";

  const QString target = qEnvironmentVariable("KELVO_DOCS_PICTURES");
  if (!target.isEmpty()) {
    EXPECT_TRUE(picture.save(QDir(target).filePath(QStringLiteral("board-editor.png")))) << qPrintable(target);
  }
  const QImage shown(DocsPicture());
  ASSERT_FALSE(shown.isNull()) << "make it: tools/docs/board-editor-picture.sh";
  EXPECT_EQ(shown.size(), WindowSize);
  CloseEditorWindowsAndPanel();
}
