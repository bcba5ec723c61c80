// RUN with real user programs in an editor window that is never shown, on a copy of
// the board fixture: what a program hands back runs before the rest of the line, a
// failing program ends the script, and the Stop button stops a program that loops.
#include "Document/DocumentManager.h"
#include "dialogs/filedialog.h"
#include "editor/drawwindow.h"
#include "editor/editorwindow.h"
#include "file_windows.h"
#include "filelocation.h"
#include "message_answers.h"
#include "model/o_drawin.h"
#include "scoped_setting.h"
#include "activity_timer.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

namespace RunProgramTest {

class RunProgram : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(dir.isValid());
    board = dir.filePath(QStringLiteral("design.brd"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/design.brd"), board));
    QFile(board).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    document = cDocumentManager::Instance().OpenDocumentByPath(board.toStdString(), 0);
    ASSERT_TRUE(document);
    window = std::make_unique<cEditorWindow>(wkBoard);
    window->SetDocument(document);
    ClearCommandQueue(window->GetQueue());
    ASSERT_TRUE(drawing());
    ASSERT_FALSE(drawing()->GetAlwaysVectorFont()) << "the fixture starts without the vector font";
  }
  void TearDown() override
  {
    if (window)
      window->EndCommand(true);
  }
  void Write(const QString& name, const QByteArray& text)
  {
    QFile file(dir.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
  }
  void Type(const QString& text)
  {
    TypeCommandLine(window.get(), text);
  }
  oDrawing* drawing() { return window->GetDrawing(); }

  // The application keeps one; RUN asks for file names through it.
  FileDialogContextHandler fileDialogs;
  QTemporaryDir dir;
  cScopedSetting programs{QStringLiteral("Directories.Ulp"), dir.path()};
  cScopedSetting scripts{QStringLiteral("Directories.Scr"), dir.path()};
  cScopedSetting system{QStringLiteral("Directories.UseSystemDirs"), QStringLiteral("0")};
  cMessageAnswers answers;
  QString board;
  ManagedRef document;
  std::unique_ptr<cEditorWindow> window;
};

} // namespace RunProgramTest

using namespace RunProgramTest;

TEST_F(RunProgram, TheExitCommandRunsBeforeTheRestOfTheLine)
{
  Write(QStringLiteral("vf.ulp"), "string command = \"SET VECTOR_FONT \";\n"
                                  "void main()\n"
                                  "{\n"
                                  "  exit(command + \"ON;\");\n"
                                  "}\n");
  Type(QStringLiteral("run vf"));
  EXPECT_TRUE(answers.Messages().isEmpty()) << answers.Texts().join(QStringLiteral("\n")).toStdString();
  EXPECT_TRUE(drawing()->GetAlwaysVectorFont());
  // The rest of the line comes after the program's command, so it has the last word.
  Type(QStringLiteral("set vector_font off; run vf; set vector_font off"));
  EXPECT_FALSE(drawing()->GetAlwaysVectorFont());
}

TEST_F(RunProgram, ANonzeroErrorlevelQueuesNothing)
{
  Write(QStringLiteral("three.ulp"), "int n = 3;\n"
                                     "if (n == 3)\n"
                                     "  exit(n);\n"
                                     "exit(\"SET VECTOR_FONT ON;\");\n");
  Type(QStringLiteral("run three"));
  EXPECT_FALSE(drawing()->GetAlwaysVectorFont());
  EXPECT_TRUE(answers.Messages().isEmpty());
}

TEST_F(RunProgram, AFailingProgramStopsTheScriptBeforeItsNextLine)
{
  Write(QStringLiteral("bad.ulp"), "int x = ;\n");
  Write(QStringLiteral("s.scr"), "RUN bad.ulp;\nSET VECTOR_FONT ON;\nWRITE;\n");
  const QByteArray before = [this] {
    QFile file(board);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }();
  Type(QStringLiteral("script s"));
  ASSERT_EQ(answers.Messages().size(), 1);
  EXPECT_TRUE(answers.Messages()[0].text.contains(QStringLiteral("bad.ulp(1):<br><br>syntax error")))
      << answers.Messages()[0].text.toStdString();
  EXPECT_FALSE(drawing()->GetAlwaysVectorFont());
  QFile file(board);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), before);
}

TEST_F(RunProgram, TheStopButtonStopsAnEndlessLoop)
{
  Write(QStringLiteral("loop.ulp"), "while (1) ;\n");
  // The timer fires only when the running program lets the window process its events.
  QTimer::singleShot(100, window.get(), &cEditorWindow::slotCancelCommand);
  Type(QStringLiteral("run loop"));
  EXPECT_TRUE(answers.Messages().isEmpty()) << answers.Texts().join(QStringLiteral("\n")).toStdString();
  WaitForActivityTimer();
  EXPECT_EQ(window->GetStatusLine(), QStringLiteral("Run: loop.ulp: canceled"));
}

// The Stop button reaches a loop however the program got there: also while a dialog's
// block is still building the window, which is not shown yet. Each loop would end by
// itself after five seconds and hand back a command; stopped, it hands back nothing.
TEST_F(RunProgram, TheStopButtonEndsALoopWithinASecondAlsoWhileADialogIsBuilt)
{
  const struct {
    const char* what;
    QByteArray program;
  } cases[] = {
      {"at top level", "int t = timems();\nwhile (timems() - t < 5000) ;\nexit(\"SET VECTOR_FONT ON;\");\n"},
      {"in a dialog block",
       "int r = dlgDialog(\"T\") {\n  dlgLabel(\"Busy\");\n  int t = timems();\n"
       "  while (timems() - t < 5000) ;\n  exit(\"SET VECTOR_FONT ON;\");\n};\n"},
      {"in a function called from a dialog block",
       "void Work() { int t = timems(); while (timems() - t < 5000) ; }\n"
       "int r = dlgDialog(\"T\") { dlgLabel(\"Busy\"); Work(); exit(\"SET VECTOR_FONT ON;\"); };\n"},
  };
  for (const auto& c : cases) {
    Write(QStringLiteral("loop.ulp"), c.program);
    bool asked = false;
    QElapsedTimer run;
    run.start();
    QTimer::singleShot(200, window.get(), [&] {
      asked = true;
      window->slotCancelCommand();
    });
    Type(QStringLiteral("run loop"));
    const qint64 took = run.elapsed();
    ASSERT_TRUE(asked) << c.what << ": the program ended before it was asked to stop";
    EXPECT_LT(took, 200 + 1000) << c.what << ": the stop request came at 200 ms";
    WaitForActivityTimer();
    EXPECT_EQ(window->GetStatusLine(), QStringLiteral("Run: loop.ulp: canceled")) << c.what;
    EXPECT_FALSE(drawing()->GetAlwaysVectorFont()) << c.what << ": the command of the stopped program ran";
    EXPECT_TRUE(answers.Messages().isEmpty()) << c.what << answers.Texts().join(QStringLiteral("\n")).toStdString();
    drawing()->AssignAlwaysVectorFont(false);
  }
}

TEST_F(RunProgram, TheEditorShowsTheGroupAProgramMade)
{
  Write(QStringLiteral("group.ulp"), "board(B) {\n"
                                     "  setgroup(B);\n"
                                     "  if (ingroup(B) != 15)\n"
                                     "    exit(1);\n"
                                     "}\n");
  ASSERT_FALSE(drawing()->GetGroup());
  Type(QStringLiteral("run group"));
  EXPECT_TRUE(answers.Messages().isEmpty()) << answers.Texts().join(QStringLiteral("\n")).toStdString();
  WaitForActivityTimer();
  EXPECT_EQ(window->GetStatusLine(), QStringLiteral("Run: group.ulp: finished"));
  ASSERT_TRUE(drawing()->GetGroup());
  EXPECT_EQ(window->GetDrawWindow()->GetPseudoObject(), drawing()->GetGroup());
}
