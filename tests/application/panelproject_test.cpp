// The control panel's project: the board and schematic it opens pair up.
#include "application/kelvoapp.h"
#include "checks/o_projec.h"
#include "commands/commands.h"
#include "editor/alertdisplay.h"
#include "editor/editorwindow.h"
#include "editor/editorwindowcore.h"
#include "editor/windowfiles.h"
#include "file_contents.h"
#include "message_answers.h"
#include "model/o_drawin.h"
#include "scoped_environment.h"
#include "scoped_setting.h"
#include "window_cleanup.h"
#include "u_ctrl/annotationindicator.h"
#include "UI/ControlPanel/u_panel.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QPointer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const char kBoard[] = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<kelvo version=\"9.6.2\">\n<drawing>\n<board>\n"
                      "</board>\n</drawing>\n</kelvo>\n";
const char kSchematic[] = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<kelvo version=\"9.6.2\">\n<drawing>\n"
                          "<schematic>\n</schematic>\n</drawing>\n</kelvo>\n";

// Members are built in the order declared, so home must stay above kelvoHome, whose initializer
// reads its path. They go in reverse order after TearDown, which means the windows close while the
// folder, the environment and the recorded answers still exist.
class PanelProject : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(home.isValid());
    // The names decide the cases: a.brd and a.sch share a base name and can pair, while b.brd and
    // c.sch have no partner in the folder.
    for (const char* name : {"a.brd", "b.brd"})
      ASSERT_TRUE(WriteFileBytes(home.filePath(QLatin1String(name)), kBoard));
    for (const char* name : {"a.sch", "c.sch"})
      ASSERT_TRUE(WriteFileBytes(home.filePath(QLatin1String(name)), kSchematic));
  }
  void TearDown() override { CloseEditorWindowsAndPanel(); }
  // Null when the file gives no editor window, as qobject_cast passes null through, so tests
  // assert before they use the result. A partner window that opens alongside is not the one
  // returned, and its queue is not cleared here.
  cEditorWindow* Open(const char* name)
  {
    auto* window = qobject_cast<cEditorWindow*>(OpenFileWindow(cControlPanel::Instance(), home.filePath(QLatin1String(name))));
    // No start-up script: it would still count as running after the window went.
    if (window)
      ClearCommandQueue(window->GetQueue());
    return window;
  }
  static int State(cEditorWindow* window) { return window->GetAnnotationIndicator()->GetState(); }

  QTemporaryDir home;
  cScopedEnvironment kelvoHome{"KELVO_HOME", home.path()};
  cMessageAnswers answers;
};

TEST_F(PanelProject, ABoardAndSchematicOpenedThroughThePanelPairUntilOneWindowCloses)
{
  // The schematic of the board's name comes along without a question.
  cEditorWindow* board = Open("a.brd");
  ASSERT_TRUE(board);
  // Taken once and still read after both windows are deleted, so the project has to outlive the
  // windows it pairs.
  oProject* project = cControlPanel::Instance()->GetProject();
  EXPECT_EQ(project->GetBoardDrawing(), board->GetDrawing());
  auto* schematic = qobject_cast<cEditorWindow*>(FindWindowForFile(home.filePath(QStringLiteral("a.sch")), false));
  ASSERT_TRUE(schematic);
  ClearCommandQueue(schematic->GetQueue());
  // Asked for again, the schematic's window is the one already open.
  EXPECT_EQ(Open("a.sch"), schematic);
  EXPECT_EQ(project->GetSchematicDrawing(), schematic->GetDrawing());
  EXPECT_TRUE(project->IsActive()) << answers.Texts().join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(State(board), kAnnotationActive);
  EXPECT_EQ(State(schematic), kAnnotationActive);
  EXPECT_EQ(board->GetDrawing()->GetPartnerDrawing(nullptr), schematic->GetDrawing());

  // Deleted directly, with no event loop run before the checks: the window's destruction itself
  // has to clear the project's board and switch the schematic's indicator from active to severed.
  delete board;
  EXPECT_EQ(project->GetBoardDrawing(), nullptr);
  EXPECT_FALSE(project->IsActive());
  EXPECT_EQ(State(schematic), kAnnotationSevered);
  EXPECT_EQ(schematic->GetCore()->GetAlertDisplay()->GetText(), QStringLiteral("F/B Annotation has been severed!"));
  // The record is new with the fixture and not cleared since, so it covers the whole test: neither
  // pairing nor severing may raise a message.
  EXPECT_TRUE(answers.Messages().isEmpty()) << answers.Texts().join(QLatin1Char('|')).toStdString();

  delete schematic;
  EXPECT_EQ(project->GetSchematicDrawing(), nullptr);
}

TEST_F(PanelProject, NamesThatDifferWarnUnlessHosted)
{
  for (bool hosted : {false, true}) {
    SCOPED_TRACE(hosted ? "hosted" : "own application");
    int argc = 1;
    char program[16] = "host";
    char* argv[2] = {program, nullptr};
    std::unique_ptr<Application::cKelvoApp> app;
    if (hosted)
      app = std::make_unique<Application::cKelvoApp>(argc, argv, Application::amHosted);
    // Without this the hosted pass would still hold the first pass's warning, and the empty list
    // expected there would not match.
    answers.Clear();
    cEditorWindow* board = Open("b.brd");
    cEditorWindow* schematic = Open("c.sch");
    ASSERT_TRUE(board && schematic);
    EXPECT_FALSE(cControlPanel::Instance()->GetProject()->IsActive());
    EXPECT_EQ(State(board), kAnnotationNotPossible);
    EXPECT_EQ(State(schematic), kAnnotationNotPossible);
    // Whole lists are compared: on its own the program warns exactly once for the two windows,
    // hosted it says nothing. The indicators read the same in both passes.
    EXPECT_EQ(answers.Texts(),
              hosted ? QStringList() : QStringList{QStringLiteral("No forward-/backannotation will be performed!")});
    delete board;
    delete schematic;
  }
}


TEST_F(PanelProject, TheWindowMenuOfEveryWindowNamesThePanelFirst)
{
  const QString folder = home.filePath(QStringLiteral("my project"));
  // For a folder /tmp/x/my project the second case expects the entry "&Control Panel - /tmp/x/my
  // project" but the short title "my project".
  struct tCase {
    const char* what;
    QString project;
    QString entry;
    QString iconText;
  } cases[] = {
    {"no project", QString(), QStringLiteral("&Control Panel"), QString()},
    {"a project", folder, QStringLiteral("&Control Panel - ") + QDir::toNativeSeparators(folder),
     QStringLiteral("my project")},
  };
  cEditorWindow* board = Open("a.brd");
  ASSERT_TRUE(board);
  cControlPanel* panel = cControlPanel::Instance();
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    cScopedSetting project(QStringLiteral("Project.Dir"), c.project);
    EXPECT_EQ(panel->GetDocumentTitle(false), c.iconText);
    board->UpdateWindowMenu();
    const QList<QAction*> entries = board->GetWindowMenu()->actions();
    // Stops the test before entries[1] could index past the end. More than two are allowed, as
    // a.sch opens along with the board.
    ASSERT_GE(entries.size(), 2);
    EXPECT_EQ(entries[0]->data().toInt(), 0);
    EXPECT_EQ(entries[0]->text(), c.entry);
    EXPECT_EQ(entries[0]->shortcut().toString(), QStringLiteral("Alt+0"));
    EXPECT_EQ(entries[1]->text(), QStringLiteral("&1 ") + board->GetDocumentTitle(true));
  }
}

} // namespace
