// The publish window against a fake MCAD web service: the health answer that chooses
// the first page, the progress page that keeps the window open, a publish from its
// start to the saved designs and the success box, its failures, and the main page with
// the table of published files and the choice of a CAM job; the location page with its
// hub tree, folder creation and loading errors.
#include "synchalcyn_ui/publishwindow.h"

#include "checks/o_projec.h"
#include "cloud_service_fake.h"
#include "file_contents.h"
#include "controls/iconset.h"
#include "file_dialog_answer.h"
#include "files.h"
#include "synchalcyn_ui/kilnornode.h"
#include "message_answers.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_schema.h"
#include "synchalcyn_ui/o_halcynteammodel.h"
#include "scoped_deployment.h"
#include "screenshot.h"
#include "synchalcyn_ui/kilnortreemodels.h"
#include "synchalcyn_ui/publishlocationpage.h"
#include "synchalcyn_ui/publishmainpage.h"
#include "dialog_driver.h"
#include "webapi/contentserver.h"
#include "url_catcher.h"
#include "wait_until.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTreeView>
#include <QUrlQuery>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedLayout>
#include <QTableView>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace PublishWindowTest {

// These three paths are asked in turn: the health when the window opens, the upload when a publish
// starts, and the job status repeatedly until the job has ended.
const QString HealthPath = QStringLiteral("/zunt/Health");
const QString PublishPath = QStringLiteral("/zunt/API/Halcyn/PublishToHalcynTeam");
const QString StatusPath = QStringLiteral("/zunt/API/Halcyn/PublishJobStatus");
// The status page shows this until the health answer is in; OpenAnswered takes its disappearance
// as the sign that the answer was handled.
const char* const Retrieving = "Retrieving Publish to Halcyn Team status";
const char* const Published = "Your file(s) have been successfully published to Halcyn Team.";

// The lineage of a published file: its tip version with number, creation time and
// change fingerprint.
QByteArray Lineage(const QString& urn, const QString& title, const QString& version, int number,
                   const QString& created, const QString& changeGuid)
{
  // The fingerprint lies two objects deep, under properties and then changeGuid with a value. The
  // publish status is judged by it, and the main page's version and date columns are filled from
  // versionNumber and createTime.
  const QJsonObject versioned{{"urn", version},
                              {"versionNumber", number},
                              {"createTime", created},
                              {"states", QJsonArray{"CONTENT_AVAILABLE"}},
                              {"properties", QJsonObject{{"changeGuid", QJsonObject{{"value", changeGuid}}}}}};
  // The parent folder is fixed to fold-0, the folder in the fixture's records. A lineage from
  // another folder would not be accepted as the published file.
  const QJsonObject reply{
      {"lineage", QJsonObject{{"urn", urn}, {"title", title}, {"parentFolderUrn", "fold-0"}}},
      {"versionedFile", versioned}};
  return QJsonDocument(reply).toJson(QJsonDocument::Compact);
}

// A null object name makes findChildren return the labels of whatever name, at any depth below the
// page and hidden ones included; a given name narrows the search to labels called so.
QStringList Texts(QWidget* page, const QString& objectName = QString())
{
  QStringList texts;
  for (QLabel* label : page->findChildren<QLabel*>(objectName))
    texts << label->text();
  return texts;
}

// Sends the key straight to the window, so it does not depend on the focus, and tells whether the
// window is still open afterwards.
bool SendEscape(QWidget& window)
{
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QCoreApplication::sendEvent(&window, &press);
  return window.isVisible();
}

// A board "x" and its schematic saved in one folder, both published before into
// fold-0 of hub-0.
class PublishWindow : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(folder.isValid());
    board->InitNewDrawing(QStringLiteral("x"), emBoard);
    schematic->InitNewDrawing(QStringLiteral("x"), emSchematic);
    board->SetFilePath(folder.filePath(QStringLiteral("x.brd")));
    schematic->SetFilePath(folder.filePath(QStringLiteral("x.sch")));
    board->SetFileNameUnconfirmed(false);
    schematic->SetFileNameUnconfirmed(false);
    // Both files exist on disk before a window opens, so a test can read back what a publish or a
    // removed link has saved into them.
    ASSERT_TRUE(WriteFileBytes(board->GetFilePath(), board->WriteString().toUtf8()));
    ASSERT_TRUE(WriteFileBytes(schematic->GetFilePath(), schematic->WriteString().toUtf8()));
    project.SetBoard(board);
    project.SetSchematic(schematic);
    // The records are set after the files were written. A URN found in a file later can thus only
    // have come from a save made during the test.
    Board()->SetPublishState("hub-0", "proj-0", "fold-0", "urn:b0", "urn:b0:v1", "", "", "pub-0");
    Schematic()->SetPublishState("hub-0", "proj-0", "fold-0", "urn:s0", "urn:s0:v1", "", "", "pub-0");
    // Jobs are polled at short intervals so that they end well within the tests' waits; the health
    // test raises the value to keep a job open.
    Board()->SetPublishPollInterval(20);
    fake.AddJson(tCloudServiceFake::ProjectFolderPath("proj-0", "fold-0"),
                 "{\"data\": {\"id\": \"fold-0\", \"attributes\": {\"displayName\": \"Team Boards\"}}}");
  }
  oHalcynTeamModel* Board() const { return board->GetBoard()->GetTeamModel(); }
  oHalcynTeamModel* Schematic() const { return schematic->GetSchematic()->GetTeamModel(); }
  // Lineages of both files as published from the designs as they stand.
  void AnswerLineages(const QString& boardGuid = QString())
  {
    // Without an argument the tip carries the board's present fingerprint, so the board counts as
    // up to date; another text makes it out of date. The test is for null, so an empty but
    // non-null text would be sent as it stands.
    fake.AddJson(tCloudServiceFake::LineagePath("urn:b0"),
                 Lineage("urn:b0", "x.brd", "urn:b0:v1", 3, "2026-03-04T12:20:00Z",
                         boardGuid.isNull() ? Board()->ComputeChangeGuid() : boardGuid));
    fake.AddJson(tCloudServiceFake::LineagePath("urn:s0"),
                 Lineage("urn:s0", "x.sch", "urn:s0:v1", 2, "2026-03-05T11:40:00Z", Schematic()->ComputeChangeGuid()));
  }
  bool LineagesSettled()
  {
    // The pending flags alone are also false before a refresh has begun, so the board's folder
    // must have arrived too. A record without a folder can never meet this, and the wait would run
    // out.
    return ProcessEventsUntil([this] {
      return !Board()->IsLineageRequestPending() && !Schematic()->IsLineageRequestPending() && Board()->GetFolder();
    });
  }
  std::unique_ptr<cPublishHalcynWindow> OpenAnswered()
  {
    std::unique_ptr<cPublishHalcynWindow> window(new cPublishHalcynWindow(Board()));
    window->show();
    // The outcome of the wait is not looked at: if the health answer fails to come within five
    // seconds, the window is returned all the same and the test's own checks fail on it.
    ProcessEventsUntil([&] { return !Texts(window->GetPage(cPublishHalcynWindow::ppStatusPage)).contains(Retrieving); },
                       5000);
    return window;
  }
  // Counts the requests for file lineages by the URN in their target, which lets a test show that
  // a step did or did not ask the cloud again.
  QStringList Lineages() const { return fake.Targets("GET").filter(QStringLiteral("urn:")); }

  // Members are destroyed in reverse order: the project goes first, then the fake that answers its
  // models, and the folder with the saved files last.
  QTemporaryDir folder;
  cMessageAnswers answers;
  tCloudServiceFake fake;
  oProject project;
  // The two drawings are made anew for each test and handed to the project in SetUp; these
  // pointers only give the tests access to them.
  oDrawing* board = new oDrawing;
  oDrawing* schematic = new oDrawing;
};


TEST_F(PublishWindow, TheHealthAnswerChoosesTheFirstPage)
{
  const int status = cPublishHalcynWindow::ppStatusPage;
  // The status is compared without regard to case. A service that answers with some other status
  // gets a text on the status page and no message box; only the reply that is not JSON brings a
  // box as well. The texts are compared whole, down to the final full stop, which differs between
  // the last two cases.
  const struct {
    const char* what;
    QByteArray body;
    int code;
    bool polling;
    int page;
    QStringList texts;
    QStringList messages;
  } cases[] = {
      {"good in capitals", "{\"status\": \"GOOD\"}", 200, false, cPublishHalcynWindow::ppMainPage,
       {"Publish to Halcyn Team available", ""}, {}},
      {"good while a job is polled", "{\"status\": \"good\"}", 200, true, cPublishHalcynWindow::ppProgressPage,
       {"Publish to Halcyn Team available", ""}, {}},
      {"not yet available", "{\"status\": \"Not Yet Available\"}", 200, false, status,
       {"Publish to Halcyn Team is not yet available.", "The web service is not yet available. Please try again soon."},
       {}},
      {"an empty status", "{\"status\": \"\"}", 200, false, status,
       {"Publish to Halcyn Team is currently unavailable",
        "The web service is currently unavailable. Please try again later."},
       {}},
      {"an HTML page", "<html><body>Bad gateway</body></html>", 502, false, status,
       {"Publish to Halcyn Team is currently unavailable.",
        "Kelvo could not connect to the web service. Please try again later."},
       {"Unexpected error happened!"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    answers.Clear();
    fake.AddJson(HealthPath, c.body, c.code);
    if (c.polling) {
      // A job whose next status request lies far ahead is still followed.
      Board()->SetPublishPollInterval(600000);
      fake.AddJson(PublishPath, "{\"jobId\": \"job-7\", \"fileUrns\": []}", 200, "POST");
      fake.AddJson(StatusPath, "{\"status\": \"running\"}");
      Board()->Publish(nullptr, QString(), 0, QString());
      // The job must already be followed when the window opens, because the window then has to
      // choose the progress page instead of the main page on a good answer.
      ASSERT_TRUE(ProcessEventsUntil([&] { return Board()->IsPollingJob(); }));
    }
    auto window = OpenAnswered();
    EXPECT_EQ(window->GetCurrentPageIndex(), c.page);
    EXPECT_EQ(Texts(window->GetPage(status)), c.texts);
    EXPECT_EQ(answers.Texts(), c.messages);
    if (c.page == status)
      SaveScreenshot(window.get(), QStringLiteral("publish_window_status"));
  }
}

TEST_F(PublishWindow, TheWindowHoldsItsFivePagesInOneStack)
{
  // A status other than good keeps the window from leaving the status page, so the pages can be
  // looked at undisturbed.
  fake.AddJson(HealthPath, "{\"status\": \"busy\"}");
  // The icons come from beside the program's binary and must be loaded before the window is built,
  // or there would be nothing to compare its icon with.
  ASSERT_TRUE(LoadSvgIcons(QFileInfo(QStringLiteral(KELVO_BINARY)).absolutePath()));
  cPublishHalcynWindow window(Board());
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Publish to Halcyn Team"));
  EXPECT_FALSE(window.windowIcon().isNull());
  // Copies of a QIcon share their cache key, so equal keys mean that the window carries this very
  // icon and not merely some icon.
  EXPECT_EQ(window.windowIcon().cacheKey(), GetSvgIcon(QStringLiteral("HalcynSync")).cacheKey());
  EXPECT_TRUE(window.windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(window.windowFlags() & Qt::WindowContextHelpButtonHint);
  auto* stack = qobject_cast<QStackedLayout*>(window.layout());
  ASSERT_NE(stack, nullptr);
  EXPECT_EQ(stack->objectName(), QStringLiteral("StackedLayout"));
  QStringList classes;
  for (int index = 0; index < stack->count(); ++index)
    classes << window.GetPage(index)->metaObject()->className();
  // The location page holds its place with a plain page of that name.
  classes[cPublishHalcynWindow::ppLocationPage] = window.GetPage(cPublishHalcynWindow::ppLocationPage)->objectName();
  // The order must be that of the page constants, because GetPage and GetCurrentPageIndex use the
  // positions in the stack as page numbers.
  EXPECT_EQ(classes, (QStringList{"cPublishMainPageWidget", "cChooseLocationWidget", "cPublishToHalcynWidget",
                                  "cPublishProgressWidget", "cAvailabilityStatusWidget"}));
  // No events have run since the window was built, so the health answer cannot have been handled
  // yet and the page still shows its first texts.
  EXPECT_EQ(window.GetCurrentPageIndex(), cPublishHalcynWindow::ppStatusPage);
  EXPECT_EQ(Texts(window.GetPage(cPublishHalcynWindow::ppStatusPage)), (QStringList{Retrieving, "Loading..."}));
  EXPECT_EQ(Texts(window.GetPage(cPublishHalcynWindow::ppProgressPage)),
            (QStringList{"<b>Publishing to Halcyn Team</b>", "Publishing Kelvo files to Halcyn Team...",
                         "Publishing to Halcyn Team may take several minutes."}));
  window.ShowProgressPage();
  SaveScreenshot(&window, QStringLiteral("publish_window_progress"));
}

TEST_F(PublishWindow, OnlyTheProgressPageRefusesCloseAndEscape)
{
  fake.AddJson(HealthPath, "{\"status\": \"good\"}");
  AnswerLineages();
  // Each entry's position is the number of the page it shows: 0 main, 1 location, 2 publish, 3
  // progress. The loop uses one index for both, and the ASSERT on the current page catches a
  // change in the order.
  const std::function<void(cPublishHalcynWindow&)> show[] = {
      [](cPublishHalcynWindow& w) { w.ShowMainPage(); },
      [](cPublishHalcynWindow& w) { w.EditLocation(); },
      [](cPublishHalcynWindow& w) { w.ShowPublishPage(nullptr, false); },
      [](cPublishHalcynWindow& w) { w.ShowProgressPage(); },
  };
  for (int page = 0; page < 4; ++page) {
    SCOPED_TRACE(page);
    const bool busy = page == cPublishHalcynWindow::ppProgressPage;
    {
      auto window = OpenAnswered();
      show[page](*window);
      ASSERT_EQ(window->GetCurrentPageIndex(), page);
      // SendEscape tells whether the window stayed open, so the value must equal busy: true on the
      // progress page, false on the three others.
      EXPECT_EQ(SendEscape(*window), busy);
      EXPECT_EQ(window->IsPublishing(), busy);
    }
    // Escape has closed the first window on three of the pages, so closing is tried on a fresh
    // one.
    auto window = OpenAnswered();
    show[page](*window);
    EXPECT_EQ(window->close(), !busy);
    EXPECT_EQ(window->isVisible(), busy);
  }
}

TEST_F(PublishWindow, APublishSavesBothDesignsAndOffersTheFolderOnTheWeb)
{
  fake.AddJson(HealthPath, "{\"status\": \"good\"}");
  AnswerLineages();
  // The reply names both files with new URNs. They are told apart by name, x.brd for the board and
  // x.sch for the schematic, and each must end up in the record of its own design.
  fake.AddJson(PublishPath,
               "{\"jobId\": \"job-1\", \"fileUrns\": [{\"name\": \"x.brd\", \"urn\": \"urn:b1\", \"versionUrn\": "
               "\"urn:b1:v1\"}, {\"name\": \"x.sch\", \"urn\": \"urn:s1\", \"versionUrn\": \"urn:s1:v1\"}]}",
               200, "POST");
  fake.AddJson(StatusPath, "{\"status\": \"completed\"}");
  // Catches the https addresses the window opens, so that no browser starts and the address can be
  // compared.
  tUrlCatcher web(QStringLiteral("https"));
  cScopedDeployment site{{QStringLiteral("hubSite"), QStringLiteral("https://myteam.hubs.test")}};
  // A hub id carries the hub's short name, which names the site's host.
  Board()->hubUrn = QStringLiteral("a.") + QString::fromLatin1(QByteArray("business:myteam").toBase64());
  auto window = OpenAnswered();
  // No target folder is given, so the publish goes to the one on record, fold-0, which is also the
  // folder whose link is expected at the end.
  window->ShowPublishPage(nullptr, false);
  QWidget* page = window->GetPublishPage();
  page->findChild<QPlainTextEdit*>()->setPlainText(QStringLiteral("Second spin"));
  SaveScreenshot(window.get(), QStringLiteral("publish_window_publish_page"));
  // The answer has to be ready before the publish starts, since the success box comes up while
  // events are being processed. Yes is the choice that opens the folder on the web.
  answers.Answer(mbYes);
  QPushButton* publish = FindPushButton(page, QStringLiteral("Publish"));
  publish->click();
  EXPECT_EQ(window->GetCurrentPageIndex(), cPublishHalcynWindow::ppProgressPage);
  // A second click while the publish runs must have no effect although the button stays enabled;
  // the refusal therefore cannot rest on the button's state, and the count of uploads below proves
  // it.
  publish->click();
  EXPECT_TRUE(publish->isEnabled());
  ASSERT_TRUE(ProcessEventsUntil([&] { return !answers.Texts().isEmpty(); }, 5000));
  EXPECT_EQ(answers.Texts(), QStringList{Published});
  EXPECT_EQ(fake.Targets("POST").filter(PublishPath).size(), 1) << "the second click started nothing";
  // The description travels in the query of the upload, percent-encoded: the space of Second spin
  // becomes %20.
  EXPECT_TRUE(fake.Targets("POST").value(0).endsWith(QStringLiteral("versionDescription=Second%20spin")));
  EXPECT_EQ(window->GetCurrentPageIndex(), cPublishHalcynWindow::ppMainPage);
  // Both files carry the new record.
  EXPECT_TRUE(ReadFileBytes(board->GetFilePath()).contains("urn:b1:v1"));
  EXPECT_TRUE(ReadFileBytes(schematic->GetFilePath()).contains("urn:s1:v1"));
  // The folder's permalink: its URN in URL-safe Base64.
  EXPECT_EQ(web.opened, QList<QUrl>{QUrl(QStringLiteral("https://myteam.hubs.test/data/permalink/Zm9sZC0w"))});
}

TEST_F(PublishWindow, FailuresLeadBackByTheirKind)
{
  fake.AddJson(HealthPath, "{\"status\": \"good\"}");
  AnswerLineages();
  // A refused upload and a failed job share a message and lead back to the publish page for
  // another try. An unknown job status ends on the main page without a message. An afterBack of -1
  // marks cases that end away from the publish page, where there is no Back to press.
  const struct {
    const char* what;
    int publishStatus;
    QByteArray jobStatus;
    bool withoutFolder;
    QStringList messages;
    int page;
    const char* description;
    int afterBack;
  } cases[] = {
      {"a refused upload", 403, "{\"status\": \"completed\"}", false,
       {"There was an error publishing your files to Halcyn Team, please try again."},
       cPublishHalcynWindow::ppPublishPage, "kept", cPublishHalcynWindow::ppLocationPage},
      {"a failed job", 200, "{\"status\": \"error\"}", false,
       {"There was an error publishing your files to Halcyn Team, please try again."},
       cPublishHalcynWindow::ppPublishPage, "kept", cPublishHalcynWindow::ppLocationPage},
      {"an unknown job status", 200, "{\"status\": \"lost\"}", false, {}, cPublishHalcynWindow::ppMainPage, "kept",
       -1},
      {"no folder known", 200, "{\"status\": \"completed\"}", true,
       {"Error pushing to Halcyn: Unexpected missing folder"}, cPublishHalcynWindow::ppMainPage, "kept", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    answers.Clear();
    fake.AddJson(PublishPath, "{\"jobId\": \"job-2\", \"fileUrns\": []}", c.publishStatus, "POST");
    fake.AddJson(StatusPath, c.jobStatus);
    // Clearing the record takes the folder with it, and nothing puts it back, so this case has to
    // remain the last one in the table.
    if (c.withoutFolder)
      Board()->Clear();
    auto window = OpenAnswered();
    window->ShowPublishPage(nullptr, false);
    QWidget* page = window->GetPublishPage();
    page->findChild<QPlainTextEdit*>()->setPlainText(QLatin1String(c.description));
    FindPushButton(page, QStringLiteral("Publish"))->click();
    // The wait ends when the window no longer counts as publishing, which covers failures with and
    // without a message.
    EXPECT_TRUE(ProcessEventsUntil([&] { return !window->IsPublishing(); }, 5000));
    EXPECT_EQ(window->GetCurrentPageIndex(), c.page);
    EXPECT_EQ(answers.Texts(), c.messages);
    // The text typed before the failure must still be in the page, so that a user can try again
    // without typing it anew.
    EXPECT_EQ(window->GetPublishPage()->GetDescription(), QLatin1String(c.description));
    if (c.afterBack >= 0) {
      FindPushButton(page, QStringLiteral("< Back"))->click();
      // After a failure Back leads to the location page, whereas from a publish page entered by
      // the main page's Next it leads to the main page.
      EXPECT_EQ(window->GetCurrentPageIndex(), c.afterBack);
    }
    // The job must be over before the next case starts its own; otherwise an answer to the old one
    // could fall into the new case.
    ProcessEventsUntil([&] { return Board()->GetJobId().isEmpty(); });
  }
}

TEST_F(PublishWindow, TheMainPageListsThePublishedFiles)
{
  fake.AddJson(HealthPath, "{\"status\": \"good\"}");
  AnswerLineages();
  auto window = OpenAnswered();
  ASSERT_TRUE(LineagesSettled());
  // The condition is never true, so this simply runs events for 50 ms and gives the page time to
  // take over what the lineages brought.
  ProcessEventsUntil([] { return false; }, 50);
  QWidget* page = window->GetMainPage();
  auto* table = page->findChild<QTableView*>();
  ASSERT_NE(table, nullptr);
  EXPECT_TRUE(table->isVisible());
  // The model is read row by row into one flat list. With four columns and at least three rows,
  // two files give twelve texts, the last four empty for the blank row.
  const QAbstractItemModel* files = table->model();
  QStringList shown;
  for (int row = 0; row < files->rowCount(); ++row)
    for (int column = 0; column < files->columnCount(); ++column)
      shown << files->index(row, column).data().toString();
  // Created near noon UTC: the same day in every time zone but the farthest.
  const auto day = [](int month, int date) { return QLocale::system().toString(QDate(2026, month, date), QLocale::ShortFormat); };
  // The version shown is the versionNumber of the tip, v3 for the board, and not the v1 at the end
  // of its version URN. The location is the folder's display name rather than its id.
  EXPECT_EQ(shown, (QStringList{"x.brd", "v3", day(3, 4), "Team Boards", "x.sch", "v2", day(3, 5), "Team Boards", "",
                                "", "", ""}));
  EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("StdLabel"))->text(), QString());
  QLabel* status = page->findChild<QLabel*>(QStringLiteral("DESIGNFileLable"));
  // Both lineages carry the fingerprints of the designs as they stand, so neither file is behind.
  EXPECT_EQ(status->text(), QStringLiteral("Up to date"));
  EXPECT_EQ(status->styleSheet(), QStringLiteral("color: green"));
  for (const char* text : {"Close", "Edit Location...", "View on Web", "Next >"})
    EXPECT_TRUE(FindPushButton(page, QLatin1String(text))->isEnabled()) << text;
  SaveScreenshot(window.get(), QStringLiteral("publish_window_main_page"));

  // A board changed on the cloud since: "Up to date" stays as it was.
  AnswerLineages(QStringLiteral("guid-other"));
  // Showing the main page again makes it ask for the lineages, and the answer now carries
  // guid-other, which the board's own fingerprint does not match.
  window->ShowMainPage();
  ASSERT_TRUE(LineagesSettled());
  EXPECT_EQ(Board()->GetPublishStatus(), oHalcynTeamModel::PublishOutOfDate);
  EXPECT_EQ(status->text(), QStringLiteral("Up to date"));

  // Published files lead straight to the publish page, and back without a new request.
  const int asked = Lineages().size();
  FindPushButton(page, QStringLiteral("Next >"))->click();
  EXPECT_EQ(window->GetCurrentPageIndex(), cPublishHalcynWindow::ppPublishPage);
  FindPushButton(window->GetPublishPage(), QStringLiteral("< Back"))->click();
  EXPECT_EQ(window->GetCurrentPageIndex(), cPublishHalcynWindow::ppMainPage);
  // Back from the publish page must use what is already there: the number of lineage requests is
  // the same as before Next was pressed.
  EXPECT_EQ(Lineages().size(), asked);
  // "Edit Location..." leads to the location page, whose "< Back" refreshes the main page.
  FindPushButton(page, QStringLiteral("Edit Location..."))->click();
  EXPECT_EQ(window->GetCurrentPageIndex(), cPublishHalcynWindow::ppLocationPage);
  FindPushButton(window->GetPage(cPublishHalcynWindow::ppLocationPage), QStringLiteral("< Back"))->click();
  EXPECT_EQ(window->GetCurrentPageIndex(), cPublishHalcynWindow::ppMainPage);
  // Back from the location page, by contrast, asks for the lineages again, since the place of
  // publishing may have been changed there.
  EXPECT_TRUE(ProcessEventsUntil([&] { return Lineages().size() > asked; }));
}

TEST_F(PublishWindow, TheTableShowsWhatIsPublishedAndNeverFewerThanThreeRows)
{
  fake.AddJson(HealthPath, "{\"status\": \"good\"}");
  AnswerLineages();
  const struct {
    const char* what;
    bool board;
    bool schematic;
    int files;
    bool tableShown;
    const char* info;
    const char* cancel;
    int next;
  } cases[] = {
      {"nothing published", false, false, 0, false, "The files haven't been published to Halcyn Team.<br/>", "Cancel",
       cPublishHalcynWindow::ppLocationPage},
      {"the board alone", true, false, 1, true, "", "Close", cPublishHalcynWindow::ppPublishPage},
      {"the schematic alone", false, true, 1, true, "", "Close", cPublishHalcynWindow::ppPublishPage},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // With no board published its record still keeps the folder, because LineagesSettled waits for
    // the board's folder and would otherwise run out.
    if (!c.board)
      Board()->SetPublishState("", "", "fold-0", "", "", "", "", "");
    else
      Board()->SetPublishState("hub-0", "proj-0", "fold-0", "urn:b0", "urn:b0:v1", "", "", "pub-0");
    if (!c.schematic)
      Schematic()->Clear();
    else
      Schematic()->SetPublishState("hub-0", "proj-0", "fold-0", "urn:s0", "urn:s0:v1", "", "", "pub-0");
    // The folder is requested under its project, so the project is put back after a case that
    // emptied it. The record still counts as unpublished, as its urn stays empty.
    Board()->projectUrn = QStringLiteral("proj-0");
    auto window = OpenAnswered();
    ASSERT_TRUE(LineagesSettled());
    ProcessEventsUntil([] { return false; }, 50);
    QWidget* page = window->GetMainPage();
    const cFileInfoModel* files = window->GetMainPage()->GetFileModel();
    EXPECT_EQ(files->FileCount(), c.files);
    // FileCount gives the real files and rowCount the rows on show, filled up to three. With one
    // file, rows 1 and 2 exist but return invalid data.
    EXPECT_EQ(files->rowCount(), 3);
    for (int row = c.files; row < 3; ++row)
      EXPECT_FALSE(files->index(row, 0).data().isValid()) << row;
    EXPECT_EQ(page->findChild<QTableView*>()->isVisible(), c.tableShown);
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("StdLabel"))->text(), QLatin1String(c.info));
    EXPECT_EQ(FindPushButton(page, QStringLiteral("View on Web"))->isEnabled(), c.tableShown);
    EXPECT_EQ(FindPushButton(page, QStringLiteral("Edit Location..."))->isEnabled(), c.tableShown);
    // The button's caption depends on the state: Cancel while nothing is published and Close
    // afterwards. Looking it up by its text checks the caption at the same time.
    EXPECT_EQ(FindPushButton(page, QLatin1String(c.cancel))->isEnabled(), true);
    FindPushButton(page, QStringLiteral("Next >"))->click();
    // Unpublished files need a place first, so Next goes to the location page; with at least one
    // file published it goes straight to the publish page.
    EXPECT_EQ(window->GetCurrentPageIndex(), c.next);
  }
}

TEST_F(PublishWindow, TheCamJobChoiceGatesNext)
{
  // This status keeps the window on its status page. The main page's widgets can be driven all the
  // same, as they exist from the start.
  fake.AddJson(HealthPath, "{\"status\": \"busy\"}");
  const QString valid = folder.filePath(QStringLiteral("two outputs.cam"));
  const QString invalid = folder.filePath(QStringLiteral("legacy.cam"));
  // A CAM job is accepted here as a JSON object with outputs; the second file has the section and
  // key lines of the legacy format and must be refused.
  ASSERT_TRUE(WriteFileBytes(valid, "{\"outputs\": []}"));
  ASSERT_TRUE(WriteFileBytes(invalid, "[CAM Processor Job]\nDescription=old\n"));
  cPublishHalcynWindow window(Board());
  cPublishMainPageWidget* page = window.GetMainPage();
  // The check box is found by its caption, so a changed text ends the test at the ASSERT instead
  // of leaving a null pointer in use.
  QCheckBox* manufacturing = nullptr;
  for (QCheckBox* box : page->findChildren<QCheckBox*>())
    if (box->text() == QStringLiteral("Include manufacturing files"))
      manufacturing = box;
  ASSERT_NE(manufacturing, nullptr);
  QPushButton* next = FindPushButton(page, QStringLiteral("Next >"));
  QPushButton* choose = FindPushButton(page, QStringLiteral("Select CAM job..."));
  cFileDialogAnswer dialog;
  QStringList folders;
  // Setting a null hook hands back the one that the dialog object installed. It is then wrapped by
  // a hook that notes the start folder and passes the call on, so the dialog object must be
  // declared before this.
  const cFileDialogHook answering = SetFileDialogHook(nullptr);
  SetFileDialogHook([&](const QString& caption, const QString& start, const QString& name) {
    folders << start;
    return answering(caption, start, name);
  });
  const QString error =
      QStringLiteral("This CAM job is invalid or includes a legacy CAM processor. Please select a different CAM file "
                     "and try again.");
  // The steps run in order on one page and build on each other. An invalid job clears the name on
  // show and blocks Next, yet the path of the valid job before it is still returned, and switching
  // manufacturing off and on brings no change in that.
  const struct {
    const char* step;
    std::function<void()> act;
    bool nextEnabled;
    bool chooseEnabled;
    QString label;
    QString jobPath;
    QStringList messages;
  } steps[] = {
      {"at first", [] {}, true, false, "", "", {}},
      {"manufacturing on", [&] { manufacturing->setChecked(true); }, false, true, "", "", {}},
      {"manufacturing off", [&] { manufacturing->setChecked(false); }, true, false, "", "", {}},
      {"a cancelled choice", [&] { manufacturing->setChecked(true); dialog.answer = QString(); choose->click(); },
       false, true, "", "", {}},
      {"a valid job", [&] { dialog.answer = valid; choose->click(); }, true, true, "two outputs.cam", valid, {}},
      {"an invalid job", [&] { dialog.answer = invalid; choose->click(); }, false, true, "", valid, {error}},
      {"off and on again", [&] { manufacturing->setChecked(false); manufacturing->setChecked(true); }, false, true,
       "", valid, {}},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.step);
    answers.Clear();
    s.act();
    EXPECT_EQ(next->isEnabled(), s.nextEnabled);
    EXPECT_EQ(choose->isEnabled(), s.chooseEnabled);
    QStringList labels = Texts(page);
    // Only the name of the valid job is looked for; in the steps with an empty label it must be
    // missing from the page's texts.
    EXPECT_EQ(labels.contains(QStringLiteral("two outputs.cam")), s.label == QStringLiteral("two outputs.cam"));
    EXPECT_EQ(page->GetCamJobPath(), s.jobPath);
    EXPECT_EQ(answers.Texts(), s.messages);
  }
  // The wrapping hook refers to local variables, so the dialog's own hook is put back before they
  // go out of scope.
  SetFileDialogHook(answering);
  // Three steps open the dialog, the cancelled, the valid and the invalid choice, and each may ask
  // just once.
  EXPECT_EQ(dialog.asked, (QStringList{"Open File", "Open File", "Open File"}));
  // The shipped CAM jobs' folder, whether or not it is there.
  const QString examples = GetProgramFolder() + QStringLiteral("/examples/cam/examples");
  // The dialog starts in the folder of the examples each time, even after a job was picked from
  // elsewhere.
  EXPECT_EQ(folders, (QStringList{examples, examples, examples}));
  EXPECT_TRUE(page->IsDesignChecked());
  EXPECT_TRUE(page->IsManufacturingChecked());
}

TEST_F(PublishWindow, ThePublishSendsTheFilesChosenOnTheMainPage)
{
  fake.AddJson(HealthPath, "{\"status\": \"good\"}");
  fake.AddJson(PublishPath, "{\"jobId\": \"job-3\", \"fileUrns\": []}", 200, "POST");
  fake.AddJson(StatusPath, "{\"status\": \"completed\"}");
  // A CAM job from the program's resources is copied to disk, so that the publish has a real job
  // to run for its archive and the file dialog a path to return.
  QFile shipped(QStringLiteral(":/cam/job_templates/template_2_layer.cam"));
  ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
  const QString job = folder.filePath(QStringLiteral("two layers.cam"));
  ASSERT_TRUE(WriteFileBytes(job, shipped.readAll()));
  cFileDialogAnswer dialog;
  dialog.answer = job;
  const struct {
    const char* what;
    bool manufacturing;
    QStringList files;
  } cases[] = {
      {"the design files", false, {"x.brd", "x.sch"}},
      {"with the manufacturing files", true, {"x.brd", "x.sch", "x.cam.zip"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    answers.Clear();
    auto window = OpenAnswered();
    QWidget* page = window->GetMainPage();
    if (c.manufacturing) {
      for (QCheckBox* box : page->findChildren<QCheckBox*>())
        if (box->text() == QStringLiteral("Include manufacturing files"))
          box->setChecked(true);
      FindPushButton(page, QStringLiteral("Select CAM job..."))->click();
      SaveScreenshot(window.get(), QStringLiteral("publish_window_main_page_cam_job"));
    }
    // What was ticked on the main page must carry over to the publish page, which is opened here
    // without the Next button.
    window->ShowPublishPage(nullptr, false);
    const int before = fake.Targets("POST").size();
    FindPushButton(window->GetPublishPage(), QStringLiteral("Publish"))->click();
    // The limit is longer than elsewhere because the second case also produces the manufacturing
    // files before the upload.
    ASSERT_TRUE(ProcessEventsUntil([&] { return !answers.Texts().isEmpty(); }, 20000));
    EXPECT_EQ(answers.Texts(), QStringList{Published});
    ASSERT_EQ(fake.Targets("POST").size(), before + 1);
    QByteArray upload;
    // The loop goes on to the end, so upload holds the body of the latest POST, the one made by
    // this case.
    for (const tHttpRecorded& request : fake.Recorded())
      if (request.method == "POST")
        upload = request.body;
    QStringList sent;
    // The upload is a multipart body, and its file names are read from the part headers. The mark
    // has 10 characters: when it is found at position p, the name starts at p + 10 and runs to the
    // next quote.
    const QByteArray mark = "filename=\"";
    for (int at = upload.indexOf(mark); at >= 0; at = upload.indexOf(mark, at + 1))
      sent << QString::fromUtf8(upload.mid(at + mark.size(), upload.indexOf('"', at + mark.size()) - at - mark.size()));
    EXPECT_EQ(sent, c.files);
    // Only the archive has the zip type, so its presence must follow the choice of manufacturing
    // files.
    EXPECT_EQ(upload.contains("Content-Type: application/zip"), c.manufacturing);
  }
}

TEST(PublishFileInfoModel, AnswersByRowColumnAndRole)
{
  cFileInfoModel model;
  model.SetHeaders({"File", "Version", "Last Edited", "Location"});
  EXPECT_EQ(model.rowCount(), 3) << "empty";
  // A fourth row goes past the minimum of three, so from here on rowCount must follow the real
  // number of rows.
  for (int i = 0; i < 4; ++i)
    model.AddRow({QStringLiteral("f%1").arg(i), QStringLiteral("v%1").arg(i), QStringLiteral("d%1").arg(i),
                  QStringLiteral("l%1").arg(i)});
  EXPECT_EQ(model.rowCount(), 4);
  EXPECT_EQ(model.columnCount(), 4);
  // The first column is aligned left and the others are centred. A role the model does not serve
  // gives an invalid value.
  const struct {
    int row;
    int column;
    int role;
    QVariant value;
  } cases[] = {
      {0, 0, Qt::DisplayRole, "f0"},
      {3, 3, Qt::DisplayRole, "l3"},
      {1, 2, Qt::DisplayRole, "d1"},
      {2, 0, Qt::TextAlignmentRole, int(Qt::AlignLeft | Qt::AlignVCenter)},
      {2, 1, Qt::TextAlignmentRole, int(Qt::AlignHCenter | Qt::AlignVCenter)},
      {2, 3, Qt::TextAlignmentRole, int(Qt::AlignHCenter | Qt::AlignVCenter)},
      {0, 0, Qt::ToolTipRole, QVariant()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.row << "," << c.column << " role " << c.role);
    EXPECT_EQ(model.index(c.row, c.column).data(c.role), c.value);
  }
  // The orientation makes no difference: section 3 asked vertically gives Location, the fourth
  // heading. Section 4 lies beyond the last one and gives an invalid value.
  const struct {
    int section;
    Qt::Orientation orientation;
    int role;
    QVariant value;
  } headers[] = {
      {0, Qt::Horizontal, Qt::DisplayRole, "File"},
      {3, Qt::Vertical, Qt::DisplayRole, "Location"},
      {4, Qt::Horizontal, Qt::DisplayRole, QVariant()},
      {1, Qt::Horizontal, Qt::ToolTipRole, QVariant()},
  };
  for (const auto& h : headers)
    EXPECT_EQ(model.headerData(h.section, h.orientation, h.role), h.value) << h.section;
  model.ClearRows();
  // After clearing, the count falls back to the minimum, and the rows still exist but hold
  // nothing.
  EXPECT_EQ(model.rowCount(), 3);
  EXPECT_FALSE(model.index(0, 0).data().isValid()) << "a cleared row";
}

} // namespace PublishWindowTest

namespace PublishWindowTest {

// ---- The location page ----

QJsonObject HubJson(const QString& id, const QString& name, const char* type)
{
  // The type that decides whether a hub is offered sits below attributes in an object called
  // extension, apart from the name.
  return QJsonObject{{"id", id}, {"attributes", QJsonObject{{"name", name}, {"extension", QJsonObject{{"type", type}}}}}};
}

QByteArray Listing(const QJsonArray& folders)
{
  // The contents are sent as JSON text inside a JSON string, so the receiver has to parse twice.
  // totalCount equals the number of folders sent, which tells that this one listing holds them
  // all.
  const QJsonObject contents{{"totalCount", folders.size()}, {"folders", folders}, {"versionedFiles", QJsonArray()}};
  return QJsonDocument(QJsonObject{{"contents", QString::fromUtf8(QJsonDocument(contents).toJson())}}).toJson();
}

// The fake answers by the full target, so this has to match the request for the first hundred
// entries of a folder exactly, order of the parameters included.
QString ContentsOf(const QString& folder)
{
  return tCloudServiceFake::FolderContentsPath() + QStringLiteral("?folderUrn=%1&offset=0&limit=100").arg(folder);
}

// The rows of the tree as "name" and, one level down, "parent/name".
QString RowName(QTreeView* view, const QModelIndex& index)
{
  return view->model()->data(index).toString();
}

class PublishLocation : public PublishWindow
{
protected:
  // Hubs: "Alpha" of a type not offered, "Beta" (personal, no projects) and "Gamma", the
  // team hub the board is published in, with the project "Boards" whose top folder fold-0
  // holds "Drafts".
  void SetUp() override
  {
    // The base fixture comes first: it sets the records that the lineages below are computed from,
    // and the fold-0 on which the project here is built.
    PublishWindow::SetUp();
    fake.AddJson(HealthPath, "{\"status\": \"good\"}");
    AnswerLineages();
    // The order counts. The hub box stores each hub's position in this list, so Beta is 1 and
    // Gamma 2 although Alpha at 0 is not offered.
    const QJsonArray hubs{HubJson("hub-9", "Alpha", "other"), HubJson("hub-1", "Beta", cKilnorHub::PersonalHubType),
                          HubJson("hub-0", "Gamma", cKilnorHub::TeamHubType)};
    fake.AddJson(tCloudServiceFake::HubsPath(), QJsonDocument(QJsonObject{{"data", hubs}}).toJson());
    fake.AddJson(tCloudServiceFake::HubProjectsPath("hub-1"), "{\"data\": []}");
    // A project names its top folder only by id, under relationships; the folder itself has to be
    // fetched separately.
    const QJsonObject project{
        {"id", "proj-0"},
        {"attributes", QJsonObject{{"name", "Boards"}}},
        {"relationships", QJsonObject{{"rootFolder", QJsonObject{{"data", QJsonObject{{"id", "fold-0"}}}}}}}};
    fake.AddJson(tCloudServiceFake::HubProjectsPath("hub-0"),
                 QJsonDocument(QJsonObject{{"data", QJsonArray{project}}}).toJson());
    fake.AddJson(ContentsOf("fold-0"), Listing({QJsonObject{{"id", "sub-1"}, {"name", "Drafts"}}}));
    fake.AddJson(ContentsOf("sub-1"), Listing({}));
  }
  // The window on its location page with the published hub's projects listed.
  std::unique_ptr<cPublishHalcynWindow> OpenLocation()
  {
    auto window = OpenAnswered();
    // The folder's name must have arrived before the location page opens, because the page shows
    // it as the place of the last publish.
    EXPECT_TRUE(LineagesSettled());
    window->EditLocation();
    // The page and the view are set here, so Project, Click and ExpandProject may be used only
    // after this call and as long as the window lives.
    page = window->GetLocationPage();
    view = page->GetTreeView();
    // A loading counter of zero alone does not tell that the projects have arrived, so the name in
    // the first row is checked with it.
    EXPECT_TRUE(ProcessEventsUntil(
        [&] { return page->GetTreeModel()->GetLoadingCounter() == 0 && RowName(view, view->model()->index(0, 0)) == "Boards"; },
        5000));
    return window;
  }
  // The index is looked up afresh at each call, since a plain QModelIndex must not be kept across
  // changes of the model.
  QModelIndex Project() const { return view->model()->index(0, 0); }
  void Click(const QModelIndex& index)
  {
    // The row is scrolled into view first, because a click can only hit what is visible. It goes
    // to the viewport, the widget in which an item view takes its mouse events.
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(index).center());
  }
  // Expands the project and waits for its folders.
  void ExpandProject()
  {
    view->expand(Project());
    // Expanding only starts the loading, so the helper waits for the first child. Its ASSERT ends
    // the helper and not the test that called it.
    ASSERT_TRUE(ProcessEventsUntil(
        [&] { return page->GetTreeModel()->GetLoadingCounter() == 0 && view->model()->index(0, 0, Project()).isValid(); },
        5000));
  }
  cChooseLocationWidget* page = nullptr;
  QTreeView* view = nullptr;
};

TEST_F(PublishLocation, TheHubBoxOffersSupportedHubsAndPreselectsThePublishedOne)
{
  LoadSvgIcons(QFileInfo(QStringLiteral(KELVO_BINARY)).absolutePath());
  auto window = OpenLocation();
  QComboBox* hubs = page->GetHubBox();
  // Each entry joins the caption with the stored position, so one comparison covers the selection
  // of hubs, the Team prefix and the positions.
  QStringList entries;
  for (int i = 0; i < hubs->count(); ++i)
    entries << hubs->itemText(i) + "=" + hubs->itemData(i).toString();
  EXPECT_EQ(entries, QStringList({"Beta=1", "Team Gamma=2"})) << "the unsupported hub is left out, positions kept";
  EXPECT_EQ(hubs->currentText(), "Team Gamma");
  EXPECT_EQ(page->GetTreeModel()->GetCurrentHub()->GetId(), "hub-0");
  EXPECT_EQ(page->GetMessageLabel()->text(), "Currently the design(s) are published to <b>Team Boards</b> in Halcyn Team");
  EXPECT_TRUE(page->GetRemoveLinkButton()->isEnabled());
  // The published folder is shown in the message but not selected in the tree, so there is no
  // target for Next yet.
  EXPECT_FALSE(page->GetNextButton()->isEnabled());

  ExpandProject();
  const QModelIndex drafts = view->model()->index(0, 0, Project());
  EXPECT_EQ(RowName(view, drafts), "Drafts");
  Click(drafts);
  EXPECT_EQ(page->GetMessageLabel()->text(), "This will publish the files you selected to <b>Drafts</b>");
  EXPECT_TRUE(page->GetNextButton()->isEnabled());
  EXPECT_TRUE(page->GetNewFolderButton()->isEnabled());
  SaveScreenshot(window.get(), QStringLiteral("publish_location_page"));

  // The menu follows the selection, not the row under the pointer; none over empty space.
  std::unique_ptr<QMenu> menu(page->MakeContextMenu(view->visualRect(Project()).center()));
  // The caller owns the menu. It is made without being run, as a running menu would block the
  // test.
  ASSERT_TRUE(menu);
  EXPECT_EQ(menu->actions().value(0)->text(), "Create New Folder");
  // A point just above the lower edge of the viewport lies below the few rows of this tree.
  EXPECT_EQ(page->MakeContextMenu(QPoint(5, view->viewport()->height() - 5)), nullptr);

  Click(drafts);
  page->GetNextButton()->click();
  EXPECT_EQ(window->GetCurrentPageIndex(), cPublishHalcynWindow::ppPublishPage);
  EXPECT_EQ(window->GetPublishPage()->GetTarget()->GetId(), "sub-1");
}

TEST_F(PublishLocation, AHubWithoutProjectsSaysSoWithALinkToTheHub)
{
  auto window = OpenLocation();
  tUrlCatcher web(QStringLiteral("https"));
  page->GetHubBox()->setCurrentIndex(0);
  // The red style is what tells this message from the ordinary ones; it appears once the empty
  // list of projects has come in.
  ASSERT_TRUE(ProcessEventsUntil([&] { return page->GetMessageLabel()->styleSheet() == "color: red"; }, 5000));
  const QString address = cKilnorNode::BuildWebAddress("hub-1", QString());
  EXPECT_EQ(page->GetMessageLabel()->text(),
            QStringLiteral("There's no project in the selected hub, please visit <a href=\"%1\">Halcyn Team website</a> "
                           "to create a project first. Then please refresh this page.")
                .arg(address));
  // The signal is emitted directly, which spares the test from finding the link's place within the
  // label's text.
  emit page->GetMessageLabel()->linkActivated(address);
  EXPECT_EQ(web.opened, QList<QUrl>{QUrl(address)});
  // Coming back to the loaded hub tells it again.
  page->GetHubBox()->setCurrentIndex(1);
  // Emptying the label makes sure that its old text is not mistaken for the new one. No wait
  // follows the switch back, so the loaded hub has to be judged at once, without another request.
  page->GetMessageLabel()->clear();
  page->GetHubBox()->setCurrentIndex(0);
  EXPECT_EQ(page->GetMessageLabel()->styleSheet(), "color: red");
}

TEST_F(PublishLocation, NextOnAProjectNotLoadedWaitsForItsTopFolder)
{
  tCloudRoute slow;
  slow.target = tCloudServiceFake::ProjectFolderPath("proj-0", "fold-0");
  slow.body = "{\"data\": {\"id\": \"fold-0\", \"name\": \"Top\"}}";
  // The delay leaves time to look at the page between the click on Next and the arrival of the top
  // folder.
  slow.delayMs = 300;
  fake.AddRoute(slow);
  auto window = OpenLocation();
  Click(Project());
  EXPECT_EQ(page->GetMessageLabel()->text(), "This will publish the files you selected to Halcyn Team project <b>Boards</b>");
  page->GetNextButton()->click();
  // Both buttons are locked while the folder is awaited, so neither a second Next nor a new folder
  // can get in between.
  EXPECT_FALSE(page->GetNextButton()->isEnabled());
  EXPECT_FALSE(page->GetNewFolderButton()->isEnabled());
  EXPECT_EQ(window->GetCurrentPageIndex(), cPublishHalcynWindow::ppLocationPage);
  ASSERT_TRUE(ProcessEventsUntil([&] { return window->GetCurrentPageIndex() == cPublishHalcynWindow::ppPublishPage; }, 5000));
  // The target is the project's top folder and not the project, since a publish needs a folder.
  EXPECT_EQ(window->GetPublishPage()->GetTarget()->GetId(), "fold-0");
}

TEST_F(PublishLocation, TheFolderDialogRefusesNamesByTheFirstInvalidText)
{
  LoadSvgIcons(QFileInfo(QStringLiteral(KELVO_BINARY)).absolutePath());
  // For $< the message names the <, not the $ that stands before it. An empty name is no error to
  // report, yet it must not be accepted either, so it gives no message but keeps OK locked.
  const struct {
    const char* name;
    const char* message; // null: no message
    bool ok;
  } cases[] = {
      {"a/b", "Cannot contain invalid character: /", false},
      {"$<", "Cannot contain invalid character: <", false},
      {"x\u00c6", "Cannot contain invalid character: \u00c6", false},
      {"", nullptr, false},
      {"Drafts 2", nullptr, true},
  };
  cCreateNewFolderDialog dialog;
  EXPECT_EQ(dialog.windowTitle(), "New Folder");
  EXPECT_FALSE(dialog.GetButtonBox()->button(QDialogButtonBox::Ok)->isEnabled());
  // The dialog has to be on show, because isVisible is false for a label in a hidden window
  // whatever its own state.
  dialog.show();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A valid name in between gives each case the same starting point, with no error left over,
    // and makes sure that the text really changes.
    dialog.GetNameEdit()->setText(QStringLiteral("something"));
    dialog.GetNameEdit()->setText(QString::fromUtf8(c.name));
    EXPECT_EQ(dialog.GetErrorLabel()->isVisible(), c.message != nullptr);
    if (c.message) {
      EXPECT_EQ(dialog.GetErrorLabel()->text(), QString::fromUtf8(c.message));
      EXPECT_EQ(dialog.GetErrorLabel()->styleSheet(), "color: red");
    }
    EXPECT_EQ(dialog.GetButtonBox()->button(QDialogButtonBox::Ok)->isEnabled(), c.ok);
    if (QByteArray(c.name) == "a/b")
      SaveScreenshot(&dialog, QStringLiteral("publish_new_folder_dialog"));
  }
}

TEST_F(PublishLocation, ANewFolderIsCreatedReloadedAndSelectedByName)
{
  auto window = OpenLocation();
  Click(Project());
  ASSERT_TRUE(page->CanCreateFolderHere());
  // The project's folders are loaded once here. That is the first of the two requests for the
  // contents of fold-0 counted at the end.
  ExpandProject();
  // First a conflict: the dialog stays open with the reason; then the name is changed.
  fake.AddJson(tCloudServiceFake::CreateFolderPath(), "{\"Message\": \"exists\"}", 409, "POST");
  cModalDriver driver;
  QString conflictText;
  bool openAfterConflict = false;
  // The click on the button further down does not return while the modal dialog is open, so what
  // is to happen inside it must be queued beforehand. An ASSERT in here leaves only the lambda.
  driver.Queue([&](QWidget* shown) {
    auto* dialog = qobject_cast<cCreateNewFolderDialog*>(shown);
    ASSERT_TRUE(dialog);
    dialog->GetNameEdit()->setText("Drafts");
    dialog->GetButtonBox()->button(QDialogButtonBox::Ok)->click();
    // Read right after the click, before events have run, so the text and the locked button belong
    // to the time when the request is still out.
    EXPECT_EQ(dialog->GetErrorLabel()->text(), "Creating new folder...");
    EXPECT_FALSE(dialog->GetButtonBox()->button(QDialogButtonBox::Ok)->isEnabled());
    ProcessEventsUntil([&] { return dialog->GetErrorLabel()->styleSheet() == "color: red"; }, 5000);
    conflictText = dialog->GetErrorLabel()->text();
    openAfterConflict = dialog->isVisible();
    // The second reply brings no id for the new folder. The tree has to read the parent's listing
    // again, which now holds New One as well, and find the folder by its name.
    fake.AddJson(tCloudServiceFake::CreateFolderPath(), "{}", 200, "POST");
    fake.AddJson(ContentsOf("fold-0"), Listing({QJsonObject{{"id", "sub-1"}, {"name", "Drafts"}},
                                                QJsonObject{{"id", "sub-2"}, {"name", "New One"}}}));
    dialog->GetNameEdit()->setText("New One");
    dialog->GetButtonBox()->button(QDialogButtonBox::Ok)->click();
  });
  page->GetNewFolderButton()->click();
  EXPECT_EQ(conflictText, "There was a conflict while creating the folder, please modify the folder name and try again.");
  EXPECT_TRUE(openAfterConflict);
  // The test does not close the dialog; it must have closed itself on the successful reply, which
  // is also what lets the click return.
  EXPECT_FALSE(page->GetFolderDialog()->isVisible()) << "closed by the folder's creation";
  const QList<tHttpRecorded> posts = [&] {
    QList<tHttpRecorded> list;
    for (const tHttpRecorded& r : fake.Recorded())
      if (r.method == "POST")
        list << r;
    return list;
  }();
  // One upload of the name for the conflict and one for the second try; the checks below look at
  // the latter.
  ASSERT_EQ(posts.size(), 2);
  const QUrlQuery query(QUrl(posts.last().path));
  // The name has a space, which is encoded in the address, so the value is compared fully decoded.
  EXPECT_EQ(query.queryItemValue("folderName", QUrl::FullyDecoded), "New One");
  EXPECT_TRUE(posts.last().path.contains("fold-0")) << "the project's top folder is the parent";
  // Selecting the folder has to wait until the listing has been read again, so it comes some time
  // after the dialog has closed.
  ASSERT_TRUE(ProcessEventsUntil([&] { return RowName(view, view->currentIndex()) == "New One"; }, 5000));
  EXPECT_EQ(view->currentIndex().parent(), Project());
  EXPECT_TRUE(view->isExpanded(Project()));
  EXPECT_EQ(fake.Targets().filter(ContentsOf("fold-0")).size(), 2) << "the parent's children were asked again";
  EXPECT_EQ(page->GetMessageLabel()->text(), "This will publish the files you selected to <b>New One</b>");
  EXPECT_FALSE(page->GetTreeModel()->IsNewFolderPending());
}

TEST_F(PublishLocation, RemoveLinkClearsBothRecordsAndSavesBothDesigns)
{
  auto window = OpenLocation();
  // The window was opened with the board's model alone, yet the schematic of the same project must
  // lose its record as well.
  page->GetRemoveLinkButton()->click();
  EXPECT_TRUE(page->GetMessageLabel()->text().isEmpty());
  EXPECT_FALSE(page->GetRemoveLinkButton()->isEnabled());
  EXPECT_TRUE(Board()->urn.isEmpty());
  EXPECT_TRUE(Schematic()->urn.isEmpty());
  EXPECT_FALSE(ReadFileBytes(board->GetFilePath()).contains("urn:b0"));
  EXPECT_FALSE(ReadFileBytes(schematic->GetFilePath()).contains("urn:s0"));
  // Entering the page anew must not bring the old place back from something fetched earlier.
  window->EditLocation();
  EXPECT_TRUE(page->GetMessageLabel()->text().isEmpty()) << "no current location any more";
  EXPECT_FALSE(page->GetRemoveLinkButton()->isEnabled());
}

TEST_F(PublishLocation, LoadingErrorsShowOnlyOnThisPageAndLeadToTheMainPage)
{
  const QString retry = QStringLiteral("Error connecting to Kilnor, please try again later.\n");
  // The errors are built from a text, a network error code and an HTTP status. The server error
  // shows which number is reported: 500, the third argument, appears in the message and 401, the
  // second, does not.
  const struct {
    const char* what;
    std::exception_ptr error;
    QString text;
  } cases[] = {
      {"no network", std::make_exception_ptr(cKilnorReplyError("down", 3, 0)), "Error: No network connection."},
      {"unknown network error", std::make_exception_ptr(cKilnorReplyError("down", 99, 0)),
       "Error: No network connection."},
      {"not signed in", std::make_exception_ptr(cKilnorReplyError("who", 204, 401)),
       "Error: Not authenticated. Please try logging in again."},
      {"server error", std::make_exception_ptr(cKilnorReplyError("boom", 401, 500)), retry + "HTTP 500: boom"},
      {"any other", std::make_exception_ptr(std::runtime_error("odd")), retry + "odd"},
  };
  auto window = OpenLocation();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    answers.Clear();
    // Each error leads away to the main page, so the location page has to be shown again before
    // the next case.
    window->EditLocation();
    page->ErrorLoading(c.error);
    EXPECT_EQ(answers.Texts(), QStringList{c.text});
    EXPECT_EQ(window->GetCurrentPageIndex(), cPublishHalcynWindow::ppMainPage);
    answers.Clear();
    // The main page is on show now, so the same error must pass without a message; a late reply
    // would otherwise disturb a user who has already left.
    page->ErrorLoading(c.error);
    EXPECT_TRUE(answers.Texts().isEmpty()) << "not on show: ignored";
  }
  // The hub list's own failure takes the same way.
  answers.Clear();
  // Here the error comes through a real request instead of a direct call, which shows that the
  // failed hub list is passed on to the same handler.
  fake.AddJson(tCloudServiceFake::HubsPath(), "{\"Message\": \"down\"}", 500);
  window->EditLocation();
  ASSERT_TRUE(ProcessEventsUntil([&] { return !answers.Texts().isEmpty(); }, 5000));
  // Only the beginning is compared, because what follows the status is the error's own text.
  EXPECT_TRUE(answers.Texts().value(0).startsWith(retry + "HTTP 500: ")) << answers.Texts().join('|').toStdString();
  EXPECT_EQ(window->GetCurrentPageIndex(), cPublishHalcynWindow::ppMainPage);
}

TEST_F(PublishLocation, AFolderReplyForAReplacedTreeIsDropped)
{
  auto window = OpenLocation();
  Click(Project());
  // The creation is answered only after 300 ms, by which time the dialog has been dismissed and
  // the tree replaced.
  fake.AddRoute(tCloudRoute{"POST", tCloudServiceFake::CreateFolderPath(), 200, {}, "{}", 300});
  cModalDriver driver;
  driver.Queue([&](QWidget* shown) {
    auto* dialog = qobject_cast<cCreateNewFolderDialog*>(shown);
    ASSERT_TRUE(dialog);
    dialog->GetNameEdit()->setText("Late");
    dialog->GetButtonBox()->button(QDialogButtonBox::Ok)->click();
    // Closes the dialog while its request is still out; without this the click below would not
    // return before the reply.
    dialog->reject();
  });
  page->GetNewFolderButton()->click();
  window->EditLocation();
  // 500 ms is longer than the delay of 300, so the late reply has arrived when the checks are
  // made.
  RunPast(500);
  // The reply must neither select a folder in the new tree nor leave the model waiting for one.
  EXPECT_FALSE(view->currentIndex().isValid());
  EXPECT_FALSE(page->GetTreeModel()->IsNewFolderPending());
}

} // namespace PublishWindowTest
