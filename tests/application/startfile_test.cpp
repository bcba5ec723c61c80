// The start file of a run, the control panel hand-over and file-open events.
#include "webapi/usersession.h"
#include "application/kelvoapp.h"
#include "application/kelvoapp_private.h"
#include "dialogs/filedialog.h"
#include "editor/editorwindow.h"
#include "editor/windowfiles.h"
#include "file_contents.h"
#include "kelvorc.h"
#include "library_service_fake.h"
#include "wait_until.h"
#include "message_answers.h"
#include "operations/async/transactionmanager.h"
#include "scoped_environment.h"
#include "window_cleanup.h"
#include "UI/ControlPanel/u_panel.h"
#include "webapi/webapi.h"

#include <QApplication>
#include <QDir>
#include <QFileOpenEvent>
#include <QPointer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace StartFileTest {
struct cDialogCall {
  QString caption;
  QString folder;
  QString pattern;
};

// Answers the file dialog with a fixed choice and records how it was asked.
class cDialogAnswer {
public:
  explicit cDialogAnswer(const QString& choice)
  {
    // The hook captures this, so the object must stay where it was built for as long as the hook
    // is set. The choice is captured by value and may be a temporary of the caller.
    previous = SetFileDialogHook([this, choice](const QString& caption, const QString& folder, const QString& pattern) {
      calls.append({caption, folder, pattern});
      return choice;
    });
  }
  // Puts back the hook found at construction, so nested answers have to end in reverse order of
  // their creation; block scope sees to that.
  ~cDialogAnswer() { SetFileDialogHook(previous); }
  QVector<cDialogCall> calls;

private:
  // Each answer starts with fresh folder memory.
  FileDialogContextHandler contexts;
  cFileDialogHook previous;
};
}  // namespace StartFileTest
using namespace StartFileTest;

TEST(StartFile, ProjectsFilesWildcardsAndTheDefaultExtension)
{
  QTemporaryDir work;
  QTemporaryDir projects;
  ASSERT_TRUE(work.isValid() && projects.isValid());
  const QDir w(work.path());
  ASSERT_TRUE(w.mkpath(QStringLiteral("here/sub")));
  ASSERT_TRUE(w.mkpath(QStringLiteral("here/sub.d")));
  ASSERT_TRUE(WriteFileBytes(work.filePath(QStringLiteral("here/kelvo.epf")), "[Eagle]\n"));
  ASSERT_TRUE(QDir(projects.path()).mkpath(QStringLiteral("there")));
  ASSERT_TRUE(WriteFileBytes(projects.filePath(QStringLiteral("there/kelvo.epf")), "[Eagle]\n"));
  cScopedWorkingFolder folder(work.path());
  // The list starts with an empty entry and a folder that does not exist. "there" lies only below
  // the last entry, so its case shows that the search goes on past the first two.
  const QString projectFolders = QStringLiteral(";/nonexistent;") + projects.path();

  // The dialog's answer becomes the result as it is: "b?.brd" with the choice "/chosen/b1.brd"
  // returns that path, while "b*.brd" with an empty choice returns an empty name, as a cancelled
  // dialog would. A project likewise returns no start file but changes Project.Dir.
  const struct {
    QString name;
    QString dialogChoice;  // what the file dialog answers, should it open
    QString startFile;
    QString projectDir;    // null: unchanged
    bool dialog;
  } cases[] = {
      {"", "", "", QString(), false},
      {work.filePath("here/kelvo.epf"), "", "", work.filePath("here"), false},
      {"here", "", "", "./here", false},
      {"there", "", "", projects.path() + "/there", false},
      {"board", "", work.filePath("board.brd"), QString(), false},
      {"board.sch", "", work.filePath("board.sch"), QString(), false},
      // A folder named without an extension gets ".brd" like any other name ...
      {"here/sub", "", work.filePath("here/sub.brd"), QString(), false},
      // ... one with a point in its name opens the dialog there.
      {"here/sub.d", "", "", QString(), true},
      {"b*.brd", "", "", QString(), true},
      {"b?.brd", "/chosen/b1.brd", "/chosen/b1.brd", QString(), true},
      // The name of a folder that holds no project file is no project.
      {"here/sub/kelvo.epf", "", work.filePath("here/sub/kelvo.epf"), QString(), false},
  };
  for (const auto& c : cases) {
    // A marker value no case produces, set anew in each round: it tells a folder that was left
    // alone from one that was set, and keeps the result of the previous case from passing for this
    // one's.
    KelvoRc.Set(QStringLiteral("Project.Dir"), QStringLiteral("unchanged"));
    // Built per case, so that calls starts empty and the dialog flag below speaks of this name
    // alone.
    cDialogAnswer dialog(c.dialogChoice);
    const QString start = Application::ResolveStartFileName(c.name, projectFolders);
    EXPECT_EQ(start, c.startFile) << c.name.toStdString();
    EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Project.Dir")),
              c.projectDir.isNull() ? QStringLiteral("unchanged") : c.projectDir)
        << c.name.toStdString();
    EXPECT_EQ(!dialog.calls.isEmpty(), c.dialog) << c.name.toStdString();
    if (!dialog.calls.isEmpty()) {
      EXPECT_EQ(dialog.calls[0].caption, QStringLiteral("KELVO"));
    }
  }
  const cDialogAnswer dialog{QString()};
  // A pattern without an extension gets ".brd" before it reaches the dialog, so "x*" arrives as
  // "x*.brd". It names no folder either, and the dialog is then given the working folder.
  Application::ResolveStartFileName(QStringLiteral("x*"), QString());
  ASSERT_EQ(dialog.calls.size(), 1);
  EXPECT_EQ(dialog.calls[0].folder, work.path());
  EXPECT_EQ(dialog.calls[0].pattern, QStringLiteral("x*.brd"));
}

// Gives each test a home folder of its own, named by KELVO_HOME, and the arguments for the
// application object the test builds in its body. That object is local, so it is gone by the time
// TearDown runs. TearDown also runs after a failed ASSERT has left the body early, which keeps
// windows from reaching the next test.
class ControlPanelHandOver : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(home.isValid()); }
  void TearDown() override { CloseEditorWindowsAndPanel(); }
  // The kind of the editor window that shows the file; -1 when none does.
  static int EditorKindFor(const QString& path)
  {
    // qobject_cast passes a null pointer through, so a file without a window and a file shown by
    // some other kind of window both end as -1.
    const auto* window = qobject_cast<cEditorWindow*>(FindWindowForFile(path, false));
    return window ? window->GetWindowKind() : -1;
  }
  QTemporaryDir home;
  // Must stay below home: members are initialised in the order of their declaration, and this one
  // reads the folder's path. They are destroyed in reverse, so the variable's scope ends before
  // the folder is removed.
  cScopedEnvironment kelvoHome{"KELVO_HOME", home.path()};
  int argc = 1;
  // A writable array, since argv holds char* and a string literal does not convert to that. The
  // arguments are fixture members so that they outlive the application object, and argv ends with
  // a null pointer as in main.
  char program[16] = "host";
  char* argv[2] = {program, nullptr};
  cMessageAnswers answers;
};

TEST_F(ControlPanelHandOver, OpensTheProjectShowsThePanelAndOpensTheStartFileOnceTheLoopRuns)
{
  Application::cKelvoApp app(argc, argv, Application::amHosted);
  Application::cKelvoAppPrivate& startup = *app.GetPrivate();
  // The project file is what makes home a project; without it the folder would be cleared from
  // Project.Dir, as the next test shows.
  ASSERT_TRUE(WriteFileBytes(home.filePath(QStringLiteral("kelvo.epf")), "[Kelvo]\nVersion=\"09 06 02\"\n"));
  // Taken as a baseline because building the application may already have registered entries; the
  // check below therefore asks for one more, not for exactly one.
  const int updates = cTransactionManager::Instance().GetEntries(QStringLiteral("ManagedFoldersUpdate")).size();
  // Drops what was recorded while the application was built, so the final check covers the
  // hand-over and the event loop.
  answers.Clear();
  const QString board = home.filePath(QStringLiteral("board.brd"));
  Application::OpenControlPanel(startup, home.path(), board);
  ASSERT_NE(cControlPanel::Existing(), nullptr);
  EXPECT_TRUE(cControlPanel::Existing()->isVisible());
  EXPECT_TRUE(cControlPanel::Existing()->windowTitle().startsWith(
      QStringLiteral("Control Panel - %1 - KELVO ").arg(QDir::toNativeSeparators(home.path()))))
    << cControlPanel::Existing()->windowTitle().toStdString();
  EXPECT_TRUE(startup.controlPanelOpen);
  EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Project.Dir")), home.path());
  EXPECT_EQ(cTransactionManager::Instance().GetEntries(QStringLiteral("ManagedFoldersUpdate")).size(), updates + 1);
  // The start file waits for the event loop; a board that is not there yet opens as a
  // new one under its name.
  EXPECT_EQ(EditorKindFor(board), -1);
  QApplication::processEvents();
  EXPECT_EQ(EditorKindFor(board), wkBoard);
  EXPECT_TRUE(answers.Messages().isEmpty());
}

TEST_F(ControlPanelHandOver, AFolderThatIsNoProjectClearsTheProject)
{
  Application::cKelvoApp app(argc, argv, Application::amHosted);
  // Set to the very folder that is passed next, so the empty value afterwards proves that the
  // hand-over cleared it, not that it was never set.
  KelvoRc.Set(QStringLiteral("Project.Dir"), home.path());
  Application::OpenControlPanel(*app.GetPrivate(), home.path(), QString());
  EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Project.Dir")), QString());
  QApplication::processEvents();
  EXPECT_TRUE(answers.Messages().isEmpty());
}

TEST_F(ControlPanelHandOver, FileOpenEventsWaitForThePanelAndAreOpenedAtOnceAfterwards)
{
  Application::cKelvoApp app(argc, argv, Application::amHosted);
  Application::cKelvoAppPrivate& startup = *app.GetPrivate();
  Application::cDelayedFileOpenEventFilter filter(&startup);
  QObject target;
  target.installEventFilter(&filter);
  answers.Clear();

  QFileOpenEvent early(QStringLiteral("/work/early.brd"));
  // sendEvent delivers at once, through the installed filter, so the stored name can be checked
  // without running the event loop.
  QApplication::sendEvent(&target, &early);
  EXPECT_TRUE(startup.fileOpenEventPending);
  EXPECT_EQ(startup.fileOpenEventName, QStringLiteral("/work/early.brd"));
  EXPECT_TRUE(answers.Messages().isEmpty());

  // Other events pass.
  QEvent other(QEvent::User);
  EXPECT_FALSE(filter.eventFilter(&target, &other));

  Application::OpenControlPanel(startup, QString(), QString());
  const QString late = home.filePath(QStringLiteral("late.sch"));
  QFileOpenEvent lateEvent(late);
  // Called directly to see the return value: true consumes the event, while the false above lets
  // an event go on to its target.
  EXPECT_TRUE(filter.eventFilter(&target, &lateEvent));
  EXPECT_EQ(EditorKindFor(late), wkSchematic);
  EXPECT_TRUE(answers.Messages().isEmpty());
  // The late file was opened directly, so the name stored by the first event is not overwritten.
  EXPECT_EQ(startup.fileOpenEventName, QStringLiteral("/work/early.brd"));
}

// The refresh of the managed folders registered at start-up runs: it asks the service
// once for a signed-in user and sends nothing for a user who is not.
TEST_F(ControlPanelHandOver, TheManagedFolderRefreshOfTheStartRunsForASignedInUserOnly)
{
  Application::cKelvoApp app(argc, argv, Application::amHosted);
  Application::cKelvoAppPrivate& startup = *app.GetPrivate();
  const QString key = QStringLiteral("ManagedFoldersUpdate");
  for (const bool signedIn : {true, false}) {
    SCOPED_TRACE(signedIn ? "signed in" : "signed out");
    // A new fake in each round, so the request count of the signed-in round does not carry over
    // into the signed-out one.
    tLibraryServiceFake service;
    if (!signedIn)
      cUserSession::Instance().SignOut();
    Application::OpenControlPanel(startup, QString(), QString());
    // Waits for the entry to go, not for a request: the entry must disappear in both rounds, but a
    // signed-out user causes no request to wait for.
    ASSERT_TRUE(ProcessEventsUntil([&] { return cTransactionManager::Instance().GetEntries(key).isEmpty(); }, 5000));
    EXPECT_EQ(service.CountRequests(tLibraryServiceFake::FoldersPath()), signedIn ? 1 : 0);
  }
}
