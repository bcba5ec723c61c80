// The built program pastes a schematic file without anybody at it: a script run by
// "kelvo -C" pastes and saves what the editor window makes of the same script, and a
// refused file is reported while the drawing is saved as it was.
#include "file_contents.h"
#include "file_windows.h"
#include "headless_run.h"
#include "message_answers.h"
#include "process_runner.h"

#include "../application/window_cleanup.h"
#include "dialogs/filedialog.h"
#include "editor/editorwindow.h"
#include "model/o_drawin.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace PasteFileProcessTest {

// Returns the raw bytes of a file in the pastefile data folder. Each call reads the file again, so
// the tests can use it both to lay out a drawing and as the unchanged text to compare with later.
QByteArray PairFixture(const char* name)
{
  return ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/commands/data/pastefile/") + QLatin1String(name));
}

} // namespace PasteFileProcessTest

using namespace PasteFileProcessTest;

// Runs one PASTE script twice on equal drawings, once in the program's own process and once in an
// editor window, and expects the same bytes. The window's result serves as the expected value, so
// no pasted drawing is kept as a fixture.
TEST(PasteFileRun, AScriptPastesTheFileAsTheWindowDoes)
{
  QTemporaryDir work, home;
  ASSERT_TRUE(work.isValid() && home.isValid());
  // The source and both targets hold the same schematic. They are separate files so that WRITE
  // changes neither the source nor the drawing which the window opens later.
  WriteFileBytes(work.filePath(QStringLiteral("pair.sch")), PairFixture("pair.sch"));
  const QString program = work.filePath(QStringLiteral("run.sch"));
  const QString window = work.filePath(QStringLiteral("window.sch"));
  WriteFileBytes(program, PairFixture("pair.sch"));
  WriteFileBytes(window, PairFixture("pair.sch"));
  // In a script the net names are not put to review.
  const QString script = work.filePath(QStringLiteral("paste.scr"));
  // The source is named without its suffix. Only pair.sch lies in this folder, with no board next
  // to it, so the schematic is pasted alone.
  WriteFileBytes(script, QStringLiteral("PASTE '%1';\n").arg(work.filePath(QStringLiteral("pair"))).toUtf8());

  const QString line = QStringLiteral("SCRIPT '%1'").arg(script);
  // WRITE has to come before QUIT, because the result is read from run.sch once the process has
  // ended.
  const cProcessResult run = commands_test::ExpectRunEnded(
      RunKelvo({QStringLiteral("-C"), line + QStringLiteral("; WRITE; QUIT"), program},
               commands_test::HeadlessRunOptions(home.path())));
  EXPECT_EQ(run.exitCode, 0) << run.standardError.constData();
  const QByteArray written = ReadFileBytes(program);
  // Two runs that both pasted nothing would also agree with each other, so a real change is
  // checked first.
  EXPECT_NE(written, PairFixture("pair.sch")) << "the script pasted";
  EXPECT_TRUE(written.contains("<part name=\"R2\"")) << written.constData();

  FileDialogContextHandler files;
  cMessageAnswers answers;
  cEditorWindow* editor = OpenFileEditorWindow(window);
  ASSERT_NE(editor, nullptr);
  TypeCommandLine(editor, line + QLatin1Char(';'));
  // The window has to get through the script without a single message, just as the process ran
  // with nobody to answer one.
  EXPECT_TRUE(answers.Texts().isEmpty()) << answers.Texts().join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(editor->GetDrawing()->WriteString().toUtf8(), written);
  CloseEditorWindowsAndPanel();
}

TEST(PasteFileRun, ARefusedFileIsReportedAndTheDrawingStaysAsItWas)
{
  QTemporaryDir work, home;
  ASSERT_TRUE(work.isValid() && home.isValid());
  // The board does exist in the folder, so the message below is about its kind and not about a
  // file that can't be found.
  WriteFileBytes(work.filePath(QStringLiteral("pair.brd")), PairFixture("pair.brd"));
  const QString program = work.filePath(QStringLiteral("run.sch"));
  WriteFileBytes(program, PairFixture("pair.sch"));
  const QString board = work.filePath(QStringLiteral("pair.brd"));
  // WRITE follows the refused PASTE on the same line. The refusal must not end the line, and the
  // save must not bring in parts of the board.
  const cProcessResult run = commands_test::ExpectRunEnded(
      RunKelvo({QStringLiteral("-C"), QStringLiteral("PASTE '%1'; WRITE; QUIT").arg(board), program},
               commands_test::HeadlessRunOptions(home.path())));
  EXPECT_TRUE(QString::fromLocal8Bit(run.standardError)
                  .contains(QStringLiteral("Can't paste file %1 into a schematic!").arg(board)))
      << run.standardError.constData();
  // The file was saved again after the refusal, so equal bytes also show that loading and writing
  // this schematic changes nothing.
  EXPECT_EQ(ReadFileBytes(program), PairFixture("pair.sch"));
}
