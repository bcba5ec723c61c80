// The publish window against a fake MCAD web service: the health answer that chooses
// the first page, the progress page that keeps the window open, a publish from its
// start to the saved designs and the success box, its failures, and the main page with
// the table of published files and the choice of a CAM job.
#include "synchalcyn_ui/publishwindow.h"

#include "checks/o_projec.h"
#include "cloud_service_fake.h"
#include "file_contents.h"
#include "controls/iconset.h"
#include "file_dialog_answer.h"
#include "files.h"
#include "kilnornode.h"
#include "message_answers.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_schema.h"
#include "o_halcynteammodel.h"
#include "scoped_deployment.h"
#include "screenshot.h"
#include "synchalcyn_ui/publishmainpage.h"
#include "url_catcher.h"
#include "wait_until.h"

#include <QCheckBox>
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

const QString HealthPath = QStringLiteral("/zunt/Health");
const QString PublishPath = QStringLiteral("/zunt/API/Halcyn/PublishToHalcynTeam");
const QString StatusPath = QStringLiteral("/zunt/API/Halcyn/PublishJobStatus");
const char* const Retrieving = "Retrieving Publish to Halcyn Team status";
const char* const Published = "Your file(s) have been successfully published to Halcyn Team.";

// The lineage of a published file: its tip version with number, creation time and
// change fingerprint.
QByteArray Lineage(const QString& urn, const QString& title, const QString& version, int number,
                   const QString& created, const QString& changeGuid)
{
  const QJsonObject versioned{{"urn", version},
                              {"versionNumber", number},
                              {"createTime", created},
                              {"states", QJsonArray{"CONTENT_AVAILABLE"}},
                              {"properties", QJsonObject{{"changeGuid", QJsonObject{{"value", changeGuid}}}}}};
  const QJsonObject reply{
      {"lineage", QJsonObject{{"urn", urn}, {"title", title}, {"parentFolderUrn", "fold-0"}}},
      {"versionedFile", versioned}};
  return QJsonDocument(reply).toJson(QJsonDocument::Compact);
}

QStringList Texts(QWidget* page, const QString& objectName = QString())
{
  QStringList texts;
  for (QLabel* label : page->findChildren<QLabel*>(objectName))
    texts << label->text();
  return texts;
}

QPushButton* Button(QWidget* page, const QString& text)
{
  for (QPushButton* button : page->findChildren<QPushButton*>())
    if (button->text() == text)
      return button;
  ADD_FAILURE() << "no button " << text.toStdString();
  static QPushButton none;
  return &none;
}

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
    ASSERT_TRUE(WriteFileBytes(board->GetFilePath(), board->WriteString().toUtf8()));
    ASSERT_TRUE(WriteFileBytes(schematic->GetFilePath(), schematic->WriteString().toUtf8()));
    project.SetBoard(board);
    project.SetSchematic(schematic);
    Board()->SetPublishState("hub-0", "proj-0", "fold-0", "urn:b0", "urn:b0:v1", "", "", "pub-0");
    Schematic()->SetPublishState("hub-0", "proj-0", "fold-0", "urn:s0", "urn:s0:v1", "", "", "pub-0");
    Board()->SetPublishPollInterval(20);
    fake.AddJson(tCloudServiceFake::ProjectFolderPath("proj-0", "fold-0"),
                 "{\"data\": {\"id\": \"fold-0\", \"attributes\": {\"displayName\": \"Team Boards\"}}}");
  }
  oHalcynTeamModel* Board() const { return board->GetBoard()->GetTeamModel(); }
  oHalcynTeamModel* Schematic() const { return schematic->GetSchematic()->GetTeamModel(); }
  // Lineages of both files as published from the designs as they stand.
  void AnswerLineages(const QString& boardGuid = QString())
  {
    fake.AddJson(tCloudServiceFake::LineagePath("urn:b0"),
                 Lineage("urn:b0", "x.brd", "urn:b0:v1", 3, "2026-03-04T12:20:00Z",
                         boardGuid.isNull() ? Board()->ComputeChangeGuid() : boardGuid));
    fake.AddJson(tCloudServiceFake::LineagePath("urn:s0"),
                 Lineage("urn:s0", "x.sch", "urn:s0:v1", 2, "2026-03-05T11:40:00Z", Schematic()->ComputeChangeGuid()));
  }
  bool LineagesSettled()
  {
    return ProcessEventsUntil([this] {
      return !Board()->IsLineageRequestPending() && !Schematic()->IsLineageRequestPending() && Board()->GetFolder();
    });
  }
  std::unique_ptr<cPublishHalcynWindow> OpenAnswered()
  {
    std::unique_ptr<cPublishHalcynWindow> window(new cPublishHalcynWindow(Board()));
    window->show();
    ProcessEventsUntil([&] { return !Texts(window->GetPage(cPublishHalcynWindow::ppStatusPage)).contains(Retrieving); },
                       5000);
    return window;
  }
  QStringList Lineages() const { return fake.Targets("GET").filter(QStringLiteral("urn:")); }

  QTemporaryDir folder;
  cMessageAnswers answers;
  tCloudServiceFake fake;
  oProject project;
  oDrawing* board = new oDrawing;
  oDrawing* schematic = new oDrawing;
};


TEST_F(PublishWindow, TheHealthAnswerChoosesTheFirstPage)
{
  const int status = cPublishHalcynWindow::ppStatusPage;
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
  fake.AddJson(HealthPath, "{\"status\": \"busy\"}");
  ASSERT_TRUE(LoadSvgIcons(QFileInfo(QStringLiteral(KELVO_BINARY)).absolutePath()));
  cPublishHalcynWindow window(Board());
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Publish to Halcyn Team"));
  EXPECT_FALSE(window.windowIcon().isNull());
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
  EXPECT_EQ(classes, (QStringList{"cPublishMainPageWidget", "cChooseLocationWidget", "cPublishToHalcynWidget",
                                  "cPublishProgressWidget", "cAvailabilityStatusWidget"}));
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
      EXPECT_EQ(SendEscape(*window), busy);
      EXPECT_EQ(window->IsPublishing(), busy);
    }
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
  fake.AddJson(PublishPath,
               "{\"jobId\": \"job-1\", \"fileUrns\": [{\"name\": \"x.brd\", \"urn\": \"urn:b1\", \"versionUrn\": "
               "\"urn:b1:v1\"}, {\"name\": \"x.sch\", \"urn\": \"urn:s1\", \"versionUrn\": \"urn:s1:v1\"}]}",
               200, "POST");
  fake.AddJson(StatusPath, "{\"status\": \"completed\"}");
  tUrlCatcher web(QStringLiteral("https"));
  cScopedDeployment site{{QStringLiteral("hubSite"), QStringLiteral("https://myteam.hubs.test")}};
  // A hub id carries the hub's short name, which names the site's host.
  Board()->hubUrn = QStringLiteral("a.") + QString::fromLatin1(QByteArray("business:myteam").toBase64());
  auto window = OpenAnswered();
  window->ShowPublishPage(nullptr, false);
  QWidget* page = window->GetPublishPage();
  page->findChild<QPlainTextEdit*>()->setPlainText(QStringLiteral("Second spin"));
  SaveScreenshot(window.get(), QStringLiteral("publish_window_publish_page"));
  answers.Answer(mbYes);
  QPushButton* publish = Button(page, QStringLiteral("Publish"));
  publish->click();
  EXPECT_EQ(window->GetCurrentPageIndex(), cPublishHalcynWindow::ppProgressPage);
  publish->click();
  EXPECT_TRUE(publish->isEnabled());
  ASSERT_TRUE(ProcessEventsUntil([&] { return !answers.Texts().isEmpty(); }, 5000));
  EXPECT_EQ(answers.Texts(), QStringList{Published});
  EXPECT_EQ(fake.Targets("POST").filter(PublishPath).size(), 1) << "the second click started nothing";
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
    if (c.withoutFolder)
      Board()->Clear();
    auto window = OpenAnswered();
    window->ShowPublishPage(nullptr, false);
    QWidget* page = window->GetPublishPage();
    page->findChild<QPlainTextEdit*>()->setPlainText(QLatin1String(c.description));
    Button(page, QStringLiteral("Publish"))->click();
    EXPECT_TRUE(ProcessEventsUntil([&] { return !window->IsPublishing(); }, 5000));
    EXPECT_EQ(window->GetCurrentPageIndex(), c.page);
    EXPECT_EQ(answers.Texts(), c.messages);
    EXPECT_EQ(window->GetPublishPage()->GetDescription(), QLatin1String(c.description));
    if (c.afterBack >= 0) {
      Button(page, QStringLiteral("< Back"))->click();
      EXPECT_EQ(window->GetCurrentPageIndex(), c.afterBack);
    }
    ProcessEventsUntil([&] { return Board()->GetJobId().isEmpty(); });
  }
}

TEST_F(PublishWindow, TheMainPageListsThePublishedFiles)
{
  fake.AddJson(HealthPath, "{\"status\": \"good\"}");
  AnswerLineages();
  auto window = OpenAnswered();
  ASSERT_TRUE(LineagesSettled());
  ProcessEventsUntil([] { return false; }, 50);
  QWidget* page = window->GetMainPage();
  auto* table = page->findChild<QTableView*>();
  ASSERT_NE(table, nullptr);
  EXPECT_TRUE(table->isVisible());
  const QAbstractItemModel* files = table->model();
  QStringList shown;
  for (int row = 0; row < files->rowCount(); ++row)
    for (int column = 0; column < files->columnCount(); ++column)
      shown << files->index(row, column).data().toString();
  // Created near noon UTC: the same day in every time zone but the farthest.
  const auto day = [](int month, int date) { return QLocale::system().toString(QDate(2026, month, date), QLocale::ShortFormat); };
  EXPECT_EQ(shown, (QStringList{"x.brd", "v3", day(3, 4), "Team Boards", "x.sch", "v2", day(3, 5), "Team Boards", "",
                                "", "", ""}));
  EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("StdLabel"))->text(), QString());
  QLabel* status = page->findChild<QLabel*>(QStringLiteral("DESIGNFileLable"));
  EXPECT_EQ(status->text(), QStringLiteral("Up to date"));
  EXPECT_EQ(status->styleSheet(), QStringLiteral("color: green"));
  for (const char* text : {"Close", "Edit Location...", "View on Web", "Next >"})
    EXPECT_TRUE(Button(page, QLatin1String(text))->isEnabled()) << text;
  SaveScreenshot(window.get(), QStringLiteral("publish_window_main_page"));

  // A board changed on the cloud since: "Up to date" stays as it was.
  AnswerLineages(QStringLiteral("guid-other"));
  window->ShowMainPage();
  ASSERT_TRUE(LineagesSettled());
  EXPECT_EQ(Board()->GetPublishStatus(), oHalcynTeamModel::PublishOutOfDate);
  EXPECT_EQ(status->text(), QStringLiteral("Up to date"));

  // Published files lead straight to the publish page, and back without a new request.
  const int asked = Lineages().size();
  Button(page, QStringLiteral("Next >"))->click();
  EXPECT_EQ(window->GetCurrentPageIndex(), cPublishHalcynWindow::ppPublishPage);
  Button(window->GetPublishPage(), QStringLiteral("< Back"))->click();
  EXPECT_EQ(window->GetCurrentPageIndex(), cPublishHalcynWindow::ppMainPage);
  EXPECT_EQ(Lineages().size(), asked);
  // "Edit Location..." leads to the location page, whose "< Back" refreshes the main page.
  Button(page, QStringLiteral("Edit Location..."))->click();
  EXPECT_EQ(window->GetCurrentPageIndex(), cPublishHalcynWindow::ppLocationPage);
  Button(window->GetPage(cPublishHalcynWindow::ppLocationPage), QStringLiteral("< Back"))->click();
  EXPECT_EQ(window->GetCurrentPageIndex(), cPublishHalcynWindow::ppMainPage);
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
    if (!c.board)
      Board()->SetPublishState("", "", "fold-0", "", "", "", "", "");
    else
      Board()->SetPublishState("hub-0", "proj-0", "fold-0", "urn:b0", "urn:b0:v1", "", "", "pub-0");
    if (!c.schematic)
      Schematic()->Clear();
    else
      Schematic()->SetPublishState("hub-0", "proj-0", "fold-0", "urn:s0", "urn:s0:v1", "", "", "pub-0");
    Board()->projectUrn = QStringLiteral("proj-0");
    auto window = OpenAnswered();
    ASSERT_TRUE(LineagesSettled());
    ProcessEventsUntil([] { return false; }, 50);
    QWidget* page = window->GetMainPage();
    const cFileInfoModel* files = window->GetMainPage()->GetFileModel();
    EXPECT_EQ(files->FileCount(), c.files);
    EXPECT_EQ(files->rowCount(), 3);
    for (int row = c.files; row < 3; ++row)
      EXPECT_FALSE(files->index(row, 0).data().isValid()) << row;
    EXPECT_EQ(page->findChild<QTableView*>()->isVisible(), c.tableShown);
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("StdLabel"))->text(), QLatin1String(c.info));
    EXPECT_EQ(Button(page, QStringLiteral("View on Web"))->isEnabled(), c.tableShown);
    EXPECT_EQ(Button(page, QStringLiteral("Edit Location..."))->isEnabled(), c.tableShown);
    EXPECT_EQ(Button(page, QLatin1String(c.cancel))->isEnabled(), true);
    Button(page, QStringLiteral("Next >"))->click();
    EXPECT_EQ(window->GetCurrentPageIndex(), c.next);
  }
}

TEST_F(PublishWindow, TheCamJobChoiceGatesNext)
{
  fake.AddJson(HealthPath, "{\"status\": \"busy\"}");
  const QString valid = folder.filePath(QStringLiteral("two outputs.cam"));
  const QString invalid = folder.filePath(QStringLiteral("legacy.cam"));
  ASSERT_TRUE(WriteFileBytes(valid, "{\"outputs\": []}"));
  ASSERT_TRUE(WriteFileBytes(invalid, "[CAM Processor Job]\nDescription=old\n"));
  cPublishHalcynWindow window(Board());
  cPublishMainPageWidget* page = window.GetMainPage();
  QCheckBox* manufacturing = nullptr;
  for (QCheckBox* box : page->findChildren<QCheckBox*>())
    if (box->text() == QStringLiteral("Include manufacturing files"))
      manufacturing = box;
  ASSERT_NE(manufacturing, nullptr);
  QPushButton* next = Button(page, QStringLiteral("Next >"));
  QPushButton* choose = Button(page, QStringLiteral("Select CAM job..."));
  cFileDialogAnswer dialog;
  QStringList folders;
  const cFileDialogHook answering = SetFileDialogHook(nullptr);
  SetFileDialogHook([&](const QString& caption, const QString& start, const QString& name) {
    folders << start;
    return answering(caption, start, name);
  });
  const QString error =
      QStringLiteral("This CAM job is invalid or includes a legacy CAM processor. Please select a different CAM file "
                     "and try again.");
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
    EXPECT_EQ(labels.contains(QStringLiteral("two outputs.cam")), s.label == QStringLiteral("two outputs.cam"));
    EXPECT_EQ(page->GetCamJobPath(), s.jobPath);
    EXPECT_EQ(answers.Texts(), s.messages);
  }
  SetFileDialogHook(answering);
  EXPECT_EQ(dialog.asked, (QStringList{"Open File", "Open File", "Open File"}));
  // The shipped CAM jobs' folder, whether or not it is there.
  const QString examples = GetProgramFolder() + QStringLiteral("/examples/cam/examples");
  EXPECT_EQ(folders, (QStringList{examples, examples, examples}));
  EXPECT_TRUE(page->IsDesignChecked());
  EXPECT_TRUE(page->IsManufacturingChecked());
}

TEST_F(PublishWindow, ThePublishSendsTheFilesChosenOnTheMainPage)
{
  fake.AddJson(HealthPath, "{\"status\": \"good\"}");
  fake.AddJson(PublishPath, "{\"jobId\": \"job-3\", \"fileUrns\": []}", 200, "POST");
  fake.AddJson(StatusPath, "{\"status\": \"completed\"}");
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
      Button(page, QStringLiteral("Select CAM job..."))->click();
      SaveScreenshot(window.get(), QStringLiteral("publish_window_main_page_cam_job"));
    }
    window->ShowPublishPage(nullptr, false);
    const int before = fake.Targets("POST").size();
    Button(window->GetPublishPage(), QStringLiteral("Publish"))->click();
    ASSERT_TRUE(ProcessEventsUntil([&] { return !answers.Texts().isEmpty(); }, 20000));
    EXPECT_EQ(answers.Texts(), QStringList{Published});
    ASSERT_EQ(fake.Targets("POST").size(), before + 1);
    QByteArray upload;
    for (const tHttpRecorded& request : fake.Recorded())
      if (request.method == "POST")
        upload = request.body;
    QStringList sent;
    const QByteArray mark = "filename=\"";
    for (int at = upload.indexOf(mark); at >= 0; at = upload.indexOf(mark, at + 1))
      sent << QString::fromUtf8(upload.mid(at + mark.size(), upload.indexOf('"', at + mark.size()) - at - mark.size()));
    EXPECT_EQ(sent, c.files);
    EXPECT_EQ(upload.contains("Content-Type: application/zip"), c.manufacturing);
  }
}

TEST(PublishFileInfoModel, AnswersByRowColumnAndRole)
{
  cFileInfoModel model;
  model.SetHeaders({"File", "Version", "Last Edited", "Location"});
  EXPECT_EQ(model.rowCount(), 3) << "empty";
  for (int i = 0; i < 4; ++i)
    model.AddRow({QStringLiteral("f%1").arg(i), QStringLiteral("v%1").arg(i), QStringLiteral("d%1").arg(i),
                  QStringLiteral("l%1").arg(i)});
  EXPECT_EQ(model.rowCount(), 4);
  EXPECT_EQ(model.columnCount(), 4);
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
  EXPECT_EQ(model.rowCount(), 3);
  EXPECT_FALSE(model.index(0, 0).data().isValid()) << "a cleared row";
}

} // namespace PublishWindowTest
