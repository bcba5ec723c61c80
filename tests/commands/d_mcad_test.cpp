// The MCAD commands on a board window: the board and file checks with their questions,
// the sync window's changes as one undo step, and EXPORTSTEP against a small health
// service on 127.0.0.1 that answers as each case asks.
#include "scoped_deployment.h"
#include "../application/window_cleanup.h"
#include "command_window.h"
#include "dialog_driver.h"
#include "dialogs/filedialog.h"
#include "editor/editorwindow.h"
#include "file_contents.h"
#include "file_windows.h"
#include "cloud_service_fake.h"
#include "local_http_server.h"
#include "mcad_link_files.h"
#include "synchalcyn_ui/halcynmodels.h"
#include "synchalcyn_ui/halcynwindows.h"
#include "synchalcyn_ui/syncsourcepages.h"
#include "synchalcyn_ui/make3djobs.h"
#include "files.h"
#include "message_answers.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_list.h"
#include "model/writereq.h"
#include "scoped_setting.h"
#include "UI/ControlPanel/u_panel.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

#include <vector>

namespace McadTest {

// Answers every request with the status line and body it was given, and counts them.
class tHealthService
{
public:
  QString Address() const { return server.Url(QStringLiteral("/api")); }
  QStringList Paths() const { return server.Paths(); }

  QByteArray status = "200 OK";
  QByteArray body;

private:
  // The handler reads status and body at the time of the request, so a test may set them after
  // construction. The server is declared after both, so they exist before it can answer and
  // outlive it on destruction.
  tHttpServer server{[this](const tHttpRequest&) { return HttpReply(status, "Content-Type: application/json\r\n", body); }};
};

// The directory macro has to be a string literal, since it is joined with the subfolder at compile
// time.
QString Fixture(const char* name)
{
  return QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/") + QLatin1String(name);
}

// Gives every test its own folder with a fresh copy of design.brd, so that saving the board or
// changing its permissions leaves the shared test data alone.
class McadCommands : public ::testing::Test
{
protected:
  void SetUp() override
  {
    CloseEditorWindowsAndPanel();
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(WriteFileBytes(Path("design.brd"), ReadFileBytes(McadTest::Fixture("design.brd"))));
  }
  // Runs before the members are destroyed, so the windows close while the folder, the project
  // setting and the message answers still exist.
  void TearDown() override
  {
    CloseEditorWindowsAndPanel();
  }
  QString Path(const char* name) const { return QDir::cleanPath(folder.filePath(QLatin1String(name))); }

  FileDialogContextHandler contexts;
  QTemporaryDir folder;
  // Needs folder to be constructed already, so it has to stay declared below it.
  cScopedSetting project{QStringLiteral("Project.Dir"), folder.path()};
  cMessageAnswers answers;
};

} // namespace McadTest

using McadTest::McadCommands;

TEST_F(McadCommands, OnlyABoardTakesThem)
{
  const struct {
    const char* line;
    const char* message;
  } cases[] = {
      {"HALCYNSYNC", "The Halcyn360 command can only be used in a board!"},
      {"HALCYNLINK", "The Halcyn360 command can only be used in a board!"},
      {"HALCYNTEAM", "The HalcynTeam command can only be used in a board!"},
      {"EXPORTSTEP", "The Exportstep command can only be used in a board!"},
  };
  CommandTest::tDrawingWindow schematic(wkSchematic, "schematic");
  // The whole list is compared, so a second message for the same line fails as well. HALCYNSYNC
  // and HALCYNLINK share one text that names neither of them.
  for (const auto& c : cases) {
    schematic.Type(QLatin1String(c.line));
    EXPECT_EQ(schematic.answers.Texts(), QStringList{QLatin1String(c.message)}) << c.line;
    EXPECT_EQ(schematic.window->GetCurrentCommand(), nullptr) << c.line;
  }
}

TEST_F(McadCommands, AWordAfterTheCommandSuppressesItsWork)
{
  cEditorWindow* board = OpenFileEditorWindow(Path("design.brd"));
  ASSERT_NE(board, nullptr);
  cModalDriver driver(2000);
  for (const char* line : {"HALCYNTEAM x", "HALCYNSYNC x"}) {
    TypeCommandLine(board, QLatin1String(line));
    EXPECT_EQ(board->GetCurrentCommand(), nullptr) << line;
  }
  // The condition never becomes true, so this runs events for the full 200 ms and gives a window
  // that opens late the time to show up before the counts are checked.
  ProcessEventsUntil([] { return false; }, 200);
  EXPECT_EQ(driver.Handled() + driver.TimedOut(), 0);
  EXPECT_EQ(answers.Texts(), QStringList());
}

TEST_F(McadCommands, PublishingChecksTheFilesFirst)
{
  // A board shipped with the program is to be saved elsewhere first.
  const QString example = GetProgramFolder() + QStringLiteral("/mcad-example-%1.brd").arg(QCoreApplication::applicationPid());
  ASSERT_TRUE(WriteFileBytes(example, ReadFileBytes(McadTest::Fixture("design.brd"))));
  cEditorWindow* board = OpenFileEditorWindow(example);
  ASSERT_NE(board, nullptr);
  {
    cModalDriver driver(2000);
    // The answer is queued before the command is typed, because the question comes up while
    // TypeCommandLine is still running.
    answers.Answer(mbCancel);
    TypeCommandLine(board, QStringLiteral("HALCYNTEAM"));
    EXPECT_EQ(answers.Texts(), QStringList{QStringLiteral(
                                 "The example files are opened in read-only mode, please save as new file before proceeding!")});
    EXPECT_EQ(driver.Handled(), 0) << "no publish window";
  }
  CloseEditorWindowsAndPanel();
  QFile::remove(example);
  EXPECT_EQ(ReadFileBytes(Path("design.brd")), ReadFileBytes(McadTest::Fixture("design.brd")));

  // A file that may not be written; an administrator may write every file.
  if (geteuid() == 0)
    return;
  // Set before the board is opened, so the window meets a read-only file from the start.
  QFile::setPermissions(Path("design.brd"), QFileDevice::ReadOwner | QFileDevice::ReadUser);
  board = OpenFileEditorWindow(Path("design.brd"));
  ASSERT_NE(board, nullptr);
  cModalDriver driver(2000);
  // Drops the text about the example files, so the exact comparison below sees just what this
  // second HALCYNTEAM says.
  answers.Clear();
  answers.Answer(mbCancel);
  TypeCommandLine(board, QStringLiteral("HALCYNTEAM"));
  EXPECT_EQ(answers.Texts(),
            QStringList{QStringLiteral("The design file is read-only, you can save as new file before proceeding!")});
  EXPECT_EQ(driver.Handled(), 0) << "no publish window";
}

TEST_F(McadCommands, ANewEmptyBoardIsNotPublished)
{
  // This window brings its own message answers, so the text is checked there and not in the
  // fixture's member.
  CommandTest::tDrawingWindow board(wkBoard, "board");
  cModalDriver driver(2000);
  board.Type(QStringLiteral("HALCYNTEAM"));
  EXPECT_EQ(board.answers.Texts(),
            QStringList{QStringLiteral("Your design is empty and has not yet been saved, please save it before proceed!")});
  EXPECT_EQ(driver.Handled(), 0);
}

TEST_F(McadCommands, APublishedBoardIsSavedAndTheWindowOpens)
{
  // The window asks the service's health as it opens.
  tCloudServiceFake fake;
  // Even a service that reports itself busy does not keep the publish window from opening.
  fake.AddJson(QStringLiteral("/zunt/Health"), "{\"status\": \"busy\"}");
  cEditorWindow* board = OpenFileEditorWindow(Path("design.brd"));
  ASSERT_NE(board, nullptr);
  // Leaves an unsaved change on the board. Without it the two checks at the end, no unsaved
  // changes and a file that differs from the test data, would not show that HALCYNTEAM saved
  // anything.
  TypeCommandLine(board, QStringLiteral("WIRE 0.4 (5 5) (10 5);"));
  QString title;
  cModalDriver driver;
  // Queued before the command, since a modal dialog runs its own event loop and TypeCommandLine
  // does not return until the dialog is closed; reject() is what lets the test go on.
  driver.Queue([&title](QWidget* dialog) {
    title = dialog->windowTitle();
    static_cast<QDialog*>(dialog)->reject();
  });
  TypeCommandLine(board, QStringLiteral("HALCYNTEAM"));
  EXPECT_EQ(title, QStringLiteral("Publish to Halcyn Team"));
  EXPECT_FALSE(HasUnsavedChanges(board->GetDrawing()));
  EXPECT_NE(ReadFileBytes(Path("design.brd")), ReadFileBytes(McadTest::Fixture("design.brd")));
  EXPECT_EQ(answers.Texts(), QStringList());
}

TEST_F(McadCommands, WhatTheSyncWindowChangesIsOneUndoStep)
{
  cEditorWindow* board = OpenFileEditorWindow(Path("design.brd"));
  ASSERT_NE(board, nullptr);
  const QString before = board->GetDrawing()->WriteString();
  cModalDriver driver;
  // Changes pulled into the board while the window is open: two elements go.
  driver.Queue([board](QWidget* dialog) {
    oDrawing* drawing = board->GetDrawing();
    // The elements are collected first and removed afterwards, so that the list does not change
    // under its iterator.
    std::vector<oAny*> pulled;
    for (cObjectListIterator it(const_cast<cObjectList&>(drawing->GetBoard()->GetElements()));
         oAny* element = it.Current(); it.Next())
      pulled.push_back(element);
    ASSERT_GE(pulled.size(), 2u);
    drawing->RemoveObject(pulled[0], false);
    drawing->RemoveObject(pulled[1], false);
    static_cast<QDialog*>(dialog)->reject();
  });
  TypeCommandLine(board, QStringLiteral("HALCYNSYNC"));
  ASSERT_EQ(driver.Handled(), 1);
  EXPECT_NE(board->GetDrawing()->WriteString(), before);
  // A single UNDO has to bring back both elements. Had the removals become two steps, one element
  // would still be missing and the text would differ from before.
  TypeCommandLine(board, QStringLiteral("UNDO"));
  EXPECT_EQ(board->GetDrawing()->WriteString(), before);
}

// The sync window's operations, run through the board's model against the fake
// service while the window is open: a push that completes, then a pull. The command's
// one undo step takes the pull back with the link's record of it; the push's record is
// no undoable change.
TEST_F(McadCommands, WhatTheSyncWindowPullsIsUndoneWithItsStep)
{
  // An outline the shape detection takes whole, so that the board may be pushed.
  const QString text = McadLinkFiles::PushableBoardText();
  ASSERT_TRUE(WriteFileBytes(Path("design.brd"), text.toUtf8()));
  tCloudServiceFake service;
  service.AddJson(QStringLiteral("/zunt/API/Halcyn/UpdatePCBFromKelvo"), "{\"jobId\": \"job-1\"}", 200, "PUT");
  service.AddJson(QStringLiteral("/zunt/API/Halcyn/TranslationJobStatus?jobId=job-1"), "{\"status\": \"completed\"}");
  // The pulled board is the pushed text with two edits: the hole moves from (3, 3) to (9, 9) with
  // a drill of 1 instead of 3.2, and the 10k part moves from (10, 10) to (20, 12). If the fixture
  // text changes so that a replace finds nothing, the checks on during fail.
  QString pulled = text;
  pulled.replace(QLatin1String("<hole x=\"3\" y=\"3\" drill=\"3.2\"/>"), QLatin1String("<hole x=\"9\" y=\"9\" drill=\"1\"/>"));
  pulled.replace(QLatin1String("value=\"10k\" x=\"10\" y=\"10\""), QLatin1String("value=\"10k\" x=\"20\" y=\"12\""));
  // A full route instead of AddJson, because the reply is board text and carries a header: its
  // chg-9 is the change the link records as last synced.
  tCloudRoute route;
  route.target = QStringLiteral("/zunt/API/Halcyn/CreateKelvoFromPCB?qx7Urn=urn:q1&pcbGuid=feat-1");
  route.headers = "x-change-guid: chg-9\r\n";
  route.body = pulled.toUtf8();
  service.AddRoute(route);
  // The window's main page asks for the linked design, which knows the board's feature.
  service.AddJson(tCloudServiceFake::LineagePath(QStringLiteral("urn:q1")),
                  McadLinkFiles::LineageReply(QStringLiteral("urn:q1"), QStringLiteral("Design"),
                                              QStringLiteral("fold"), QString(), QString(), {}, {{"feat-1", "c", "p"}}));
  cEditorWindow* board = OpenFileEditorWindow(Path("design.brd"));
  ASSERT_NE(board, nullptr);
  oHalcynSyncModel* model = board->GetDrawing()->GetBoard()->GetSyncModel();
  // The link is set before the text is taken and outside the command, so the undo is expected to
  // return to a linked board that has synced nothing yet.
  model->SetFeatureLink(QStringLiteral("hub-1"), QStringLiteral("proj-1"), QStringLiteral("urn:q1"), QStringLiteral("feat-1"));
  const QString before = board->GetDrawing()->WriteString();
  QString during;
  QStringList heard;
  cModalDriver driver;
  driver.Queue([&](QWidget* dialog) {
    // The dialog is the context object, so these connections end with it. Success and failure both
    // add an entry, which lets the waits below finish either way; the comparison with two "done"
    // entries then tells which it was.
    for (auto signal : {&oHalcynSyncModel::PushToHalcynFinished, &oHalcynSyncModel::PullFromHalcynFinished})
      QObject::connect(model, signal, dialog, [&heard] { heard << QStringLiteral("done"); });
    for (auto signal : {&oHalcynSyncModel::PushToHalcynError, &oHalcynSyncModel::PullFromHalcynError})
      QObject::connect(model, signal, dialog, [&heard] { heard << QStringLiteral("failed"); });
    model->PushToHalcyn(QStringLiteral("from the window"));
    // The pull starts after the push has reported its end, so the first entry in heard belongs to
    // the push and the second to the pull.
    ProcessEventsUntil([&heard] { return heard.size() == 1; });
    model->PullFromHalcyn();
    ProcessEventsUntil([&heard] { return heard.size() == 2; });
    // Taken while the window is still open, to show that push and pull had both reached the board
    // before the undo.
    during = board->GetDrawing()->WriteString();
    static_cast<QDialog*>(dialog)->reject();
  });
  TypeCommandLine(board, QStringLiteral("HALCYNSYNC"));
  ASSERT_EQ(driver.Handled(), 1);
  EXPECT_EQ(heard, (QStringList{"done", "done"}));
  EXPECT_EQ(service.Targets("PUT").size(), 1);
  // A GUID written with hyphens and without braces has 36 characters; the value itself differs
  // from run to run, so its length is checked.
  EXPECT_EQ(model->GetLastBoardHashGuid().size(), 36);
  EXPECT_TRUE(during.contains(QLatin1String("lastpushedtime=\"20")));
  EXPECT_TRUE(during.contains(QLatin1String("<hole x=\"9\" y=\"9\" drill=\"1\"/>")));
  EXPECT_TRUE(during.contains(QLatin1String("value=\"10k\" x=\"20\" y=\"12\"")));
  EXPECT_TRUE(during.contains(QLatin1String("lastsyncedchangeguid=\"chg-9\"")));
  EXPECT_EQ(model->GetLastSyncedChangeGuid(), QStringLiteral("chg-9"));
  TypeCommandLine(board, QStringLiteral("UNDO"));
  EXPECT_EQ(model->GetLastSyncedChangeGuid(), QString());
  // All but the pushed record goes back.
  QString after = board->GetDrawing()->WriteString();
  // The undo keeps the push's hash and time, while before holds them empty, so both are blanked
  // ahead of the comparison. The pattern expects the two attributes side by side in this order; if
  // the writer changes that, nothing is replaced and the comparison fails.
  after.replace(QRegularExpression(QStringLiteral(" lastboardhashguid=\"[^\"]*\" lastpushedtime=\"[^\"]*\"")),
                QStringLiteral(" lastboardhashguid=\"\" lastpushedtime=\"\""));
  EXPECT_EQ(after, before);
}

// A link the window takes away because the linked design is gone is part of the
// command's step: its undo brings the link back.
TEST_F(McadCommands, ALinkTheSyncWindowRemovesComesBackWithTheUndoOfItsStep)
{
  tCloudServiceFake service;
  service.AddJson(QStringLiteral("/zunt/Health"), "{\"status\": \"busy\"}");
  // The 404 for the linked design is what makes the window drop the link.
  service.AddJson(tCloudServiceFake::LineagePath(QStringLiteral("urn:q1")), "{\"Message\": \"gone\"}", 404);
  cEditorWindow* board = OpenFileEditorWindow(Path("design.brd"));
  ASSERT_NE(board, nullptr);
  oHalcynSyncModel* model = board->GetDrawing()->GetBoard()->GetSyncModel();
  model->SetFeatureLink(QStringLiteral("hub-1"), QStringLiteral("proj-1"), QStringLiteral("urn:q1"), QStringLiteral("feat-1"));
  const QString before = board->GetDrawing()->WriteString();
  bool unlinked = false;
  cModalDriver driver;
  driver.Queue([&](QWidget* dialog) {
    // The reply arrives through the event loop, so the handler has to wait inside the dialog. The
    // result is false if the link is still there after 5 seconds, and it is checked once the
    // command has returned.
    unlinked = ProcessEventsUntil([model] { return !model->IsLinked(); }, 5000);
    static_cast<QDialog*>(dialog)->reject();
  });
  TypeCommandLine(board, QStringLiteral("HALCYNSYNC"));
  ASSERT_EQ(driver.Handled(), 1);
  EXPECT_TRUE(unlinked);
  EXPECT_TRUE(answers.Contains(QStringLiteral("The selected Halcyn file does not exist")));
  EXPECT_FALSE(board->GetDrawing()->WriteString().contains(QLatin1String("<halcynsync")));
  TypeCommandLine(board, QStringLiteral("UNDO"));
  EXPECT_TRUE(model->IsLinked());
  EXPECT_EQ(model->GetQx7Urn(), QStringLiteral("urn:q1"));
  EXPECT_EQ(board->GetDrawing()->WriteString(), before);
}

// Removing the link on the edit source page is part of the command's step as well.
TEST_F(McadCommands, ALinkRemovedOnTheEditSourcePageComesBackWithTheUndoOfItsStep)
{
  tCloudServiceFake service;
  service.AddJson(QStringLiteral("/zunt/Health"), "{\"status\": \"good\"}");
  // The reply lists feat-1, the feature the board is linked to, so here the link survives the
  // opening of the window and is left for the Remove button to take away.
  service.AddJson(tCloudServiceFake::LineagePath(QStringLiteral("urn:q1")),
                  McadLinkFiles::LineageReply(QStringLiteral("urn:q1"), QStringLiteral("Design"), QStringLiteral("fold"),
                                              QString(), QString(), {}, {{"feat-1", "c", "p"}}));
  service.AddJson(tCloudServiceFake::HubsPath(), "{\"data\": []}");
  cEditorWindow* board = OpenFileEditorWindow(Path("design.brd"));
  ASSERT_NE(board, nullptr);
  oHalcynSyncModel* model = board->GetDrawing()->GetBoard()->GetSyncModel();
  model->SetFeatureLink(QStringLiteral("hub-1"), QStringLiteral("proj-1"), QStringLiteral("urn:q1"), QStringLiteral("feat-1"));
  const QString before = board->GetDrawing()->WriteString();
  bool onMainPage = false;
  cModalDriver driver;
  driver.Queue([&](QWidget* dialog) {
    auto* window = qobject_cast<cSyncHalcynWindow*>(dialog);
    ASSERT_NE(window, nullptr);
    // The window reaches its main page by way of service replies, so the switch to the edit source
    // page waits for that.
    onMainPage = ProcessEventsUntil([window] { return window->IsMainPageCurrent(); }, 5000);
    window->ShowEditSourcePage();
    auto* page = static_cast<cEditSourceWidget*>(window->GetPage(cSyncHalcynWindow::spEditSourcePage));
    ASSERT_TRUE(page->GetRemoveButton()->isEnabled());
    // Has to be queued before click(), which asks the confirmation question and returns after it
    // is answered.
    answers.Answer(mbOk);
    page->GetRemoveButton()->click();
    EXPECT_TRUE(window->IsMainPageCurrent());
    window->reject();
  });
  TypeCommandLine(board, QStringLiteral("HALCYNSYNC"));
  ASSERT_EQ(driver.Handled(), 1);
  EXPECT_TRUE(onMainPage);
  EXPECT_TRUE(answers.Contains(QStringLiteral("Are you sure you want to remove your board's link to Halcyn?")));
  EXPECT_FALSE(model->IsLinked());
  EXPECT_FALSE(board->GetDrawing()->WriteString().contains(QLatin1String("<halcynsync")));
  TypeCommandLine(board, QStringLiteral("UNDO"));
  EXPECT_TRUE(model->IsLinked());
  EXPECT_EQ(model->GetPcbGuid(), QStringLiteral("feat-1"));
  EXPECT_EQ(board->GetDrawing()->WriteString(), before);
}

TEST_F(McadCommands, ExportStepStartsAJobOnlyForAHealthyService)
{
  // The 500 case has a good body, so the status code has to count too. Cancel is the one case with
  // neither a job nor the connection message: the service was healthy, but the user declined.
  const struct {
    const char* what;
    int status;
    QByteArray body;
    int answer;
    bool started;
    bool couldNotConnect;
  } cases[] = {
      {"good, in any case, and OK", 200, "{\"status\": \"GOOD\"}", mbOk, true, false},
      {"good and Cancel", 200, "{\"status\": \"good\"}", mbCancel, false, false},
      {"another status", 200, "{\"status\": \"busy\"}", mbOk, false, true},
      {"not JSON", 200, "good", mbOk, false, true},
      {"a server error", 500, "{\"status\": \"good\"}", mbOk, false, true},
  };
  cEditorWindow* board = OpenFileEditorWindow(Path("design.brd"));
  ASSERT_NE(board, nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new service for each case, so its recorded requests start empty and the first GET is the
    // health check of this case.
    tCloudServiceFake service;
    service.AddJson(QStringLiteral("/zunt/Health"), c.body, c.status);
    service.AddJson(QStringLiteral("/zunt/API/Halcyn/Generate3dDesign?format=step"), "{\"jobId\": \"j-1\"}", 200,
                    "POST");
    tCloudRoute model;
    model.target = QStringLiteral("/zunt/API/Halcyn/PollGenerationStatus?jobId=j-1");
    model.body = "ISO-10303-21; design";
    service.AddRoute(model);
    QTemporaryDir appData, downloads;
    cMake3dJobs& jobs = cMake3dJobs::Instance();
    // The jobs object is a singleton that outlives the case, yet the second case expects 0 jobs
    // right after the first had 1, so the list must not carry over.
    jobs.SetFolders(appData.path(), downloads.path());
    answers.Clear();
    answers.Answer(c.answer);
    TypeCommandLine(board, QStringLiteral("EXPORTSTEP"));
    EXPECT_TRUE(ProcessEventsUntil([&] { return !answers.Texts().isEmpty(); }));
    EXPECT_EQ(service.Targets("GET").value(0), QStringLiteral("/zunt/Health"));
    // Compares two truth values, so the message must appear where it is expected and must be
    // absent elsewhere. value(0) gives an empty string for an empty list instead of failing.
    EXPECT_EQ(answers.Texts().value(0) ==
                QStringLiteral("Kelvo could not connect to the web service. Please try again later."),
              c.couldNotConnect);
    ASSERT_EQ(jobs.GetJobs().size(), c.started ? 1 : 0);
    if (c.started) {
      // The job uploads the board and writes its model into the downloads folder.
      cMake3dJob* job = jobs.GetJobs().first();
      ASSERT_TRUE(ProcessEventsUntil([&] { return job->GetStatus() == cMake3dJob::Completed; }));
      EXPECT_EQ(job->GetFileName(), QStringLiteral("design"));
      // Request 0 is the health check and request 1 the upload, whose body has to contain the
      // board's current text.
      EXPECT_TRUE(service.Recorded().value(1).body.contains(board->GetDrawing()->WriteString().toUtf8()));
      EXPECT_EQ(ReadFileBytes(downloads.filePath(QStringLiteral("design.step"))), QByteArray("ISO-10303-21; design"));
    } else {
      EXPECT_EQ(service.Targets("POST"), QStringList());
    }
    board->EndCommand(true);
    // Points the singleton back to the fixture's folder before this case's temporary folders are
    // deleted at the end of the loop body.
    jobs.SetFolders(folder.path(), folder.path());
  }
  // Refused: nobody listens on the port.
  cScopedDeployment address{{QStringLiteral("zunt"), QStringLiteral("http://127.0.0.1:%1").arg(UnusedLocalPort())}};
  answers.Clear();
  TypeCommandLine(board, QStringLiteral("EXPORTSTEP"));
  EXPECT_TRUE(ProcessEventsUntil([&] { return !answers.Texts().isEmpty(); }));
  EXPECT_EQ(answers.Texts(), QStringList{QStringLiteral("Kelvo could not connect to the web service. Please try again later.")});
}

TEST_F(McadCommands, AReplyAfterAnotherCommandIsDropped)
{
  McadTest::tHealthService service;
  // A good reply would normally bring up the export question, so silence below shows that the
  // reply was dropped and not that the service was unfit.
  service.body = "{\"status\": \"good\"}";
  cScopedDeployment address{{QStringLiteral("zunt"), service.Address()}};
  cMake3dJobs::Instance().SetFolders(folder.path(), folder.path());
  cEditorWindow* board = OpenFileEditorWindow(Path("design.brd"));
  ASSERT_NE(board, nullptr);
  TypeCommandLine(board, QStringLiteral("EXPORTSTEP"));
  // Typed right after EXPORTSTEP, so that MOVE replaces it before the health reply is handled.
  TypeCommandLine(board, QStringLiteral("MOVE"));
  ProcessEventsUntil([&] { return !service.Paths().isEmpty(); }, 2000);
  // The first wait ends when the request has reached the service; this one gives the reply another
  // 300 ms to come back and cause a message or a job, which must not happen.
  ProcessEventsUntil([] { return false; }, 300);
  EXPECT_EQ(answers.Texts(), QStringList());
  EXPECT_EQ(cMake3dJobs::Instance().GetJobs().size(), 0);
}
