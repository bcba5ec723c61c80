// The editing commands run by the built program without anybody at it: each line of
// -C edits a copy of the editing board, WRITE saves it and QUIT ends the run. The file
// must equal the one the same lines leave when typed into a window of this process,
// and a line the program refuses must be reported and leave the file as it was.
#include "../application/window_cleanup.h"
#include "edit_board.h"
#include "file_contents.h"
#include "file_windows.h"
#include "headless_run.h"
#include "message_answers.h"
#include "model/drawfile.h"
#include "model/o_drawin.h"
#include "editor/editorwindow.h"
#include "process_runner.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace EditProcessTest {

// The editing board with R1 at R30, a locked via, wires that OPTIMIZE joins, an empty
// signal and one with copper but no contact, as the program writes it: saving it
// unchanged gives the same bytes.
QByteArray Fixture()
{
  static const QByteArray written = [] {
    QByteArray text(EditBoard::BoardText());
    text.replace(R"(value="10k" x="10" y="20"/>)", R"(value="10k" x="10" y="20" rot="R30"/>)");
    text.replace("</signals>", R"(<signal name="LOCKEDVIA">
<via x="40" y="40" extent="1-16" drill="0.6" locked="yes"/>
</signal>
<signal name="STRAIGHT">
<wire x1="5" y1="30" x2="10" y2="30" width="0.254" layer="1"/>
<wire x1="10" y1="30" x2="15" y2="30" width="0.254" layer="1"/>
</signal>
<signal name="EMPTY">
</signal>
</signals>)");
    std::unique_ptr<oDrawing> drawing(LoadDrawingFromXml(QStringLiteral("edit.brd"), QString::fromUtf8(text), nullptr));
    EXPECT_TRUE(drawing);
    return drawing ? drawing->WriteString().toUtf8() : QByteArray();
  }();
  return written;
}

QString WriteCopy(const QTemporaryDir& dir, const QString& name)
{
  const QString path = dir.filePath(name);
  EXPECT_TRUE(WriteFileBytes(path, Fixture()));
  return path;
}

} // namespace EditProcessTest

using namespace EditProcessTest;

TEST(EditRun, TheProgramEditsAsTheWindowDoes)
{
  const char* const lines[] = {
      "DELETE R1",
      "DELETE SIGNALS",
      "ROTATE R45 (10 20)",
      "ROTATE =R45 'R2'",
      "MIRROR R2",
      "MOVE R1 (12 25); MOVE R2 (30 25); UNDO; UNDO; REDO",
      "OPTIMIZE",
      "CHANGE WIDTH 0.4 (7.5 30)",
      "CHANGE LAYER 16 (12.5 30)",
      "CHANGE ALIGN center top; TEXT 'ALIGNED' (20 40)",
  };
  for (const char* line : lines) {
    SCOPED_TRACE(line);
    QTemporaryDir work, home;
    ASSERT_TRUE(work.isValid() && home.isValid());
    const QString program = WriteCopy(work, QStringLiteral("run.brd"));
    const QString window = WriteCopy(work, QStringLiteral("window.brd"));

    const cProcessResult run = commands_test::ExpectRunEnded(
        RunKelvo({QStringLiteral("-C"), QString::fromLatin1(line) + QStringLiteral("; WRITE; QUIT"), program},
                 commands_test::HeadlessRunOptions(home.path())));
    EXPECT_EQ(run.exitCode, 0) << run.standardError.constData();

    const QByteArray written = ReadFileBytes(program);
    EXPECT_NE(written, Fixture()) << "the line changed the board";
    cMessageAnswers answers;
    cEditorWindow* editor = OpenFileEditorWindow(window);
    ASSERT_NE(editor, nullptr);
    TypeCommandLine(editor, QString::fromLatin1(line) + QLatin1Char(';'));
    EXPECT_TRUE(answers.Texts().isEmpty()) << answers.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(editor->GetDrawing()->WriteString().toUtf8(), written);
    CloseEditorWindowsAndPanel();
  }
}

TEST(EditRun, ARefusedLineIsReportedAndTheFileStaysAsItWas)
{
  const struct {
    const char* line;
    const char* message;
  } cases[] = {
      {"UNDO XYZ", "Invalid option: XYZ"},
      {"DELETE XX", "Unknown element: XX"},
      {"MIRROR R45", "Unknown element: R45"},
      {"CHANGE THERMALS o (7.5 30)", "Invalid thermals: O"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    QTemporaryDir work, home;
    ASSERT_TRUE(work.isValid() && home.isValid());
    const QString program = WriteCopy(work, QStringLiteral("run.brd"));
    const cProcessResult run = commands_test::ExpectRunEnded(
        RunKelvo({QStringLiteral("-C"), QString::fromLatin1(c.line) + QStringLiteral("; WRITE; QUIT"), program},
                 commands_test::HeadlessRunOptions(home.path())));
    EXPECT_TRUE(QString::fromLocal8Bit(run.standardError).contains(QString::fromLatin1(c.message)))
        << run.standardError.constData();
    EXPECT_EQ(ReadFileBytes(program), Fixture());
  }
}
