// The sync window against a fake MCAD web service: the health answer that chooses the
// first page, the closing and Escape rules of the busy pages, the placement of a window
// that grows near the screen's corner, the page stack that sizes to the page on show,
// the hub check that starts linking and the messages of failed cloud requests.
#include "analytics_recorder.h"
#include "synchalcyn_ui/halcynwindows.h"

#include "cloud_service_fake.h"
#include "file_contents.h"
#include "kelvorc.h"
#include "synchalcyn_ui/kilnornode.h"
#include "mcad_link_files.h"
#include "message_answers.h"
#include "scoped_deployment.h"
#include "scoped_setting.h"
#include "screenshot.h"
#include "synchalcyn_ui/halcynmodels.h"
#include "synchalcyn_ui/halcynerrors.h"
#include "synchalcyn_ui/stackedlayout.h"
#include "synchalcyn_ui/syncmainpage.h"
#include "wait_until.h"
#include "webapi/contentserver.h"
#include "webapi/googleanalytics.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace SyncWindowTest {

const QString HealthPath = QStringLiteral("/zunt/Health");

QString FixtureText()
{
  return QString::fromUtf8(ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/design.brd")));
}

QString Title(cSyncHalcynWindow& window)
{
  QWidget* page = window.GetPage(cSyncHalcynWindow::spAvailabilityPage);
  QLabel* title = page ? page->findChild<QLabel*>(QStringLiteral("TitleLabel")) : nullptr;
  return title ? title->text() : QStringLiteral("(no title)");
}

// The texts of the availability page, title first.
QStringList AvailabilityTexts(cSyncHalcynWindow& window)
{
  QStringList texts;
  for (QLabel* label : window.GetPage(cSyncHalcynWindow::spAvailabilityPage)->findChildren<QLabel*>())
    texts << label->text();
  return texts;
}

bool SendEscape(cSyncHalcynWindow& window)
{
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QCoreApplication::sendEvent(&window, &press);
  return window.isVisible();
}

class SyncWindow : public ::testing::Test
{
protected:
  void SetUp() override
  {
    loaded = McadLinkFiles::Load(FixtureText());
    ASSERT_NE(loaded.Board(), nullptr);
    model = loaded.Board()->GetSyncModel();
    AnalyticsRecorder().TakePendingHits();
  }
  void TearDown() override
  {
    AnalyticsRecorder().SetEnabled(false);
    AnalyticsRecorder().TakePendingHits();
  }
  void Link() { model->SetFeatureLink(QStringLiteral("hub-1"), QStringLiteral("proj-1"), QStringLiteral("urn:q1"), QStringLiteral("feat-1")); }
  // A shown window once its health answer came.
  std::unique_ptr<cSyncHalcynWindow> OpenAnswered()
  {
    std::unique_ptr<cSyncHalcynWindow> window(new cSyncHalcynWindow(model, nullptr));
    window->show();
    ProcessEventsUntil([&] { return Title(*window) != QStringLiteral("Retrieving Halcyn status"); }, 5000);
    return window;
  }

  tCloudServiceFake fake;
  McadLinkFiles::tLoaded loaded;
  oHalcynSyncModel* model = nullptr;
  cMessageAnswers answers;
};

} // namespace SyncWindowTest

using SyncWindowTest::AvailabilityTexts;
using SyncWindowTest::HealthPath;
using SyncWindowTest::SendEscape;
using SyncWindowTest::Title;
using SyncWindowTest::SyncWindow;

TEST_F(SyncWindow, TheHealthAnswerChoosesTheFirstPage)
{
  const int stay = cSyncHalcynWindow::spAvailabilityPage;
  const struct {
    const char* what;
    QByteArray body;
    int status;
    bool linked;
    bool pushRunning;
    const char* introPassed;  // null: never set
    int page;
    const char* title;
  } cases[] = {
      {"good in capitals, linked", "{\"status\": \"GOOD\"}", 200, true, false, "1", cSyncHalcynWindow::spMainPage,
       "Halcyn available"},
      {"linked with a running push", "{\"status\": \"good\"}", 200, true, true, "1",
       cSyncHalcynWindow::spPushProgressPage, "Halcyn available"},
      {"unlinked, first run", "{\"status\": \"good\"}", 200, false, false, nullptr,
       cSyncHalcynWindow::spWizardIntroPage, "Halcyn available"},
      {"unlinked, later run", "{\"status\": \"good\"}", 200, false, false, "1",
       cSyncHalcynWindow::spWizardCheckKilnorHubsPage, "Halcyn available"},
      {"not yet available", "{\"status\": \"Not Yet Available\"}", 200, true, false, "1", stay,
       "Halcyn is not yet available."},
      {"no status", "{\"state\": \"good\"}", 200, true, false, "1", stay, "Halcyn is currently unavailable"},
      {"another status", "{\"status\": \"busy\"}", 200, false, false, "1", stay, "Halcyn is currently unavailable"},
      {"a JSON array", "[{\"status\": \"good\"}]", 200, true, false, "1", stay, "Halcyn is currently unavailable."},
      {"an HTML page", "<html><body>Bad gateway</body></html>", 502, true, false, "1", stay,
       "Halcyn is currently unavailable."},
  };
  // The hub check's answer comes after each case is done.
  tCloudRoute hubs;
  hubs.target = tCloudServiceFake::HubsPath();
  hubs.body = "{\"data\": []}";
  hubs.delayMs = 4000;
  fake.AddRoute(hubs);
  // The linked design knows the board's feature: the link stays.
  fake.AddJson(tCloudServiceFake::LineagePath(QStringLiteral("urn:q1")),
               McadLinkFiles::LineageReply(QStringLiteral("urn:q1"), QStringLiteral("Design"), QStringLiteral("fold"),
                                           QString(), QString(), {}, {{"feat-1", "c", "p"}}));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fake.AddJson(HealthPath, c.body, c.status);
    cScopedSetting intro("HalcynSync.IntroPassed", c.introPassed);
    model->SetFeatureLink(QString(), QString(), QString(), QString());
    if (c.linked)
      Link();
    model->SetPushJobId(c.pushRunning ? QStringLiteral("job-1") : QString());
    auto window = OpenAnswered();
    EXPECT_EQ(window->GetCurrentPageIndex(), c.page);
    EXPECT_EQ(Title(*window), QLatin1String(c.title));
    EXPECT_EQ(window->IsMainPageCurrent(), c.page == cSyncHalcynWindow::spMainPage);
    // The first run counts the intro as seen before it shows.
    EXPECT_EQ(KelvoRc.GetString(QStringLiteral("HalcynSync.IntroPassed")), QStringLiteral("1"));
    model->SetPushJobId(QString());
  }
  // The health check is asked once per window, never again.
  EXPECT_EQ(fake.Targets("GET").filter(HealthPath).size(), int(sizeof(cases) / sizeof(cases[0])));
}

TEST_F(SyncWindow, ARefusedConnectionLeavesTheServiceUnreachable)
{
  cScopedDeployment refused{{QStringLiteral("contentApi"), QStringLiteral("http://127.0.0.1:1/content")}};
  auto window = OpenAnswered();
  EXPECT_EQ(window->GetCurrentPageIndex(), cSyncHalcynWindow::spAvailabilityPage);
  EXPECT_EQ(AvailabilityTexts(*window),
            (QStringList{"Halcyn is currently unavailable.",
                         "Kelvo could not connect to the web service. Please try again later."}));
  SaveScreenshot(window.get(), QStringLiteral("sync_window_availability"));
}

TEST_F(SyncWindow, BusyPagesRefuseCloseAndEscapeWhileOthersFollowTheirRule)
{
  fake.AddJson(HealthPath, "{\"status\": \"good\"}");
  Link();
  const struct {
    int page;
    bool escapeCloses;
    int pageAfterEscape;
    bool closes;
  } cases[] = {
      {cSyncHalcynWindow::spPushInitProgressPage, false, cSyncHalcynWindow::spPushInitProgressPage, false},
      {cSyncHalcynWindow::spPushProgressPage, false, cSyncHalcynWindow::spPushProgressPage, false},
      {cSyncHalcynWindow::spPullProgressPage, false, cSyncHalcynWindow::spPullProgressPage, false},
      {cSyncHalcynWindow::spEditSourcePage, false, cSyncHalcynWindow::spMainPage, true},
      {cSyncHalcynWindow::spPushToHalcynPage, false, cSyncHalcynWindow::spMainPage, true},
      {cSyncHalcynWindow::spPullFromHalcynPage, false, cSyncHalcynWindow::spMainPage, true},
      {cSyncHalcynWindow::spMainPage, true, cSyncHalcynWindow::spMainPage, true},
      {cSyncHalcynWindow::spWizardIntroPage, true, cSyncHalcynWindow::spWizardIntroPage, true},
      {cSyncHalcynWindow::spAvailabilityPage, true, cSyncHalcynWindow::spAvailabilityPage, true},
  };
  const std::function<void(cSyncHalcynWindow&)> show[] = {
      [](cSyncHalcynWindow& w) { w.ShowMainPage(); },
      [](cSyncHalcynWindow& w) { w.ShowEditSourcePage(); },
      [](cSyncHalcynWindow& w) { w.ShowPushPage(nullptr, false); },
      [](cSyncHalcynWindow& w) { w.ShowPushInitProgressPage(); },
      [](cSyncHalcynWindow& w) { w.ShowPushProgressPage(); },
      [](cSyncHalcynWindow& w) { w.ShowPullPage(); },
      [](cSyncHalcynWindow& w) { w.ShowPullProgressPage(); },
      [](cSyncHalcynWindow& w) { w.ShowWizardIntroPage(); },
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    auto window = OpenAnswered();
    if (c.page == cSyncHalcynWindow::spAvailabilityPage)
      window->ShowAvailabilityPage();
    else
      show[c.page](*window);
    ASSERT_EQ(window->GetCurrentPageIndex(), c.page);
    EXPECT_EQ(SendEscape(*window), !c.escapeCloses);
    EXPECT_EQ(window->GetCurrentPageIndex(), c.pageAfterEscape);
    window->show();
    EXPECT_EQ(window->close(), c.closes);
    EXPECT_EQ(window->isVisible(), !c.closes);
  }
}

TEST_F(SyncWindow, APageThatGrowsTheWindowKeepsItOnTheScreen)
{
  fake.AddJson(HealthPath, "{\"status\": \"busy\"}");
  QScreen* screen = QGuiApplication::primaryScreen();
  ASSERT_NE(screen, nullptr);
  const QRect area = screen->geometry();
  ASSERT_GE(area.width(), 700);
  ASSERT_GE(area.height(), 600);
  // Wider and taller than the window; the layout's margins come on top.
  const QSize grown(520, 520);
  const struct {
    const char* what;
    QPoint start;
    const char* rule;
  } cases[] = {
      {"well inside the screen", QPoint(area.left() + 100, area.top() + 40), "centred"},
      {"near the bottom-right corner", area.bottomRight() - QPoint(409, 509), "own corner"},
      {"partly off the screen", area.bottomRight() - QPoint(379, 479), "screen corner"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto window = OpenAnswered();
    window->setGeometry(QRect(c.start, QSize(400, 500)));
    const QRect before = window->geometry();
    window->GetPage(cSyncHalcynWindow::spMainPage)->setMinimumSize(grown);
    window->ShowMainPage();
    const QRect after = window->geometry();
    EXPECT_GE(after.width(), grown.width());
    EXPECT_GE(after.height(), grown.height());
    const std::string rule = c.rule;
    if (rule == "centred")
      EXPECT_EQ(after.center(), before.center());
    else if (rule == "own corner")
      EXPECT_EQ(after.bottomRight(), before.bottomRight());
    else
      EXPECT_EQ(after.bottomRight(), area.bottomRight());
    EXPECT_TRUE(area.contains(after));
  }
}

TEST_F(SyncWindow, TheWindowIsCentredOnItsParentAndAtLeastItsLeastSize)
{
  fake.AddJson(HealthPath, "{\"status\": \"busy\"}");
  QWidget parent;
  parent.setGeometry(100, 60, 600, 520);
  cSyncHalcynWindow window(model, &parent);
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Sync to Halcyn"));
  EXPECT_EQ(window.geometry(), QRect(parent.geometry().center() - QPoint(200, 250), QSize(400, 500)));
  EXPECT_EQ(window.sizeHint(), QSize(400, 500));
  EXPECT_EQ(window.GetStackedLayout()->objectName(), QStringLiteral("StackedLayout"));
  EXPECT_EQ(window.GetStackedLayout()->GetSizeMode(), int(cStackedLayout::SizeFromCurrentPage));
  EXPECT_EQ(window.GetStackedLayout()->count(), int(cSyncHalcynWindow::spPageCount));
  EXPECT_EQ(window.GetCurrentPageIndex(), cSyncHalcynWindow::spAvailabilityPage);
  window.GetPage(cSyncHalcynWindow::spAvailabilityPage)->setMinimumSize(520, 610);
  EXPECT_EQ(window.minimumSizeHint(), QSize(520, 610));
}

namespace SyncWindowTest {

class tLayoutProbe : public cStackedLayout
{
public:
  int Connections() const { return receivers(SIGNAL(currentChanged(int))); }
};

} // namespace SyncWindowTest

TEST(SyncWindowStack, SizesToThePageOnShowInModeZero)
{
  SyncWindowTest::tLayoutProbe empty;
  EXPECT_EQ(empty.GetSizeMode(), int(cStackedLayout::SizeFromAllPages));
  empty.SetSizeMode(cStackedLayout::SizeFromCurrentPage);
  empty.SetSizeMode(cStackedLayout::SizeFromCurrentPage);
  EXPECT_EQ(empty.Connections(), 1);
  EXPECT_EQ(empty.sizeHint(), QSize(0, 0));
  EXPECT_EQ(empty.minimumSize(), QSize(0, 0));
  empty.SetSizeMode(cStackedLayout::SizeFromAllPages);
  EXPECT_EQ(empty.Connections(), 0);

  QWidget owner;
  auto* stack = new cStackedLayout;
  owner.setLayout(stack);
  auto* small = new QWidget;
  small->setMinimumSize(100, 80);
  auto* large = new QWidget;
  large->setMinimumSize(300, 250);
  stack->addWidget(small);
  stack->addWidget(large);
  stack->setCurrentIndex(0);
  // A plain stack is as large as its largest page.
  EXPECT_EQ(stack->minimumSize(), QSize(300, 250));
  stack->SetSizeMode(cStackedLayout::SizeFromCurrentPage);
  EXPECT_EQ(stack->minimumSize(), QSize(100, 80));
  stack->setCurrentIndex(1);
  EXPECT_EQ(stack->minimumSize(), QSize(300, 250));
  EXPECT_GE(owner.size().width(), 300);
}

TEST_F(SyncWindow, TheHubCheckLeadsOnByWhetherAnyHubIsThere)
{
  fake.AddJson(HealthPath, "{\"status\": \"good\"}");
  cScopedSetting intro("HalcynSync.IntroPassed", "1");
  AnalyticsRecorder().SetEnabled(true);
  const struct {
    const char* what;
    QByteArray hubs;
    int page;
    bool event;
  } cases[] = {
      {"a hub of another type", "{\"data\": [{\"id\": \"h1\", \"attributes\": {\"name\": \"Own\", \"extension\": "
                                "{\"type\": \"hubs:autodesk.core:Other\"}}}]}",
       cSyncHalcynWindow::spWizardChooseTypePage, false},
      {"no hub", "{\"data\": []}", cSyncHalcynWindow::spWizardInstallHalcynPage, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fake.AddJson(tCloudServiceFake::HubsPath(), c.hubs);
    AnalyticsRecorder().TakePendingHits();
    auto window = OpenAnswered();
    EXPECT_TRUE(ProcessEventsUntil([&] { return window->GetCurrentPageIndex() == c.page; }, 5000));
    bool sent = false;
    for (const QString& hit : AnalyticsRecorder().TakePendingHits())
      sent = sent || QUrlQuery(hit).queryItemValue(QStringLiteral("el")) == QStringLiteral("error_no_kilnor_hub");
    EXPECT_EQ(sent, c.event);
    EXPECT_EQ(answers.Texts(), QStringList());
  }
}

TEST_F(SyncWindow, TheHubCheckPageShowsItsFormAndReportsAFailedLoad)
{
  cScopedSetting intro("HalcynSync.IntroPassed", "1");
  fake.AddJson(HealthPath, "{\"status\": \"good\"}");
  fake.AddJson(tCloudServiceFake::HubsPath(), "{\"Message\": \"down\"}", 500);
  auto window = OpenAnswered();
  QWidget* page = window->GetPage(cSyncHalcynWindow::spWizardCheckKilnorHubsPage);
  EXPECT_EQ(page->objectName(), QStringLiteral("cWizardCheckKilnorHubsWidget"));
  QStringList texts;
  for (const char* name : {"labelTitle", "labelStatus"})
    texts << page->findChild<QLabel*>(QLatin1String(name))->text();
  texts << page->findChild<QPushButton*>(QStringLiteral("pushButtonCancel"))->text();
  // However small the page, the window keeps its least size.
  EXPECT_GE(window->height(), 500);
  EXPECT_GE(window->width(), 400);
  EXPECT_EQ(texts, (QStringList{"Retrieving Kilnor Hubs", "Waiting for reply", "Cancel"}));
  SaveScreenshot(window.get(), QStringLiteral("sync_window_hub_check"));
  EXPECT_TRUE(ProcessEventsUntil([&] { return !answers.Texts().isEmpty(); }, 5000));
  ASSERT_EQ(answers.Texts().size(), 1);
  EXPECT_TRUE(answers.Texts()[0].startsWith(QStringLiteral("Error connecting to Kilnor, please try again later.\nHTTP 500: ")))
      << answers.Texts()[0].toStdString();
  // Shown again, the page does not ask again.
  window->ShowMainPage();
  window->ShowWizardCheckHubsPage();
  ProcessEventsUntil([] { return false; }, 200);
  EXPECT_EQ(fake.Targets("GET").filter(tCloudServiceFake::HubsPath()).size(), 1);
  // Its Cancel closes the window.
  page->findChild<QPushButton*>(QStringLiteral("pushButtonCancel"))->click();
  EXPECT_FALSE(window->isVisible());
}

TEST_F(SyncWindow, FailedCloudRequestsGetTheirMessage)
{
  fake.AddJson(HealthPath, "{\"status\": \"busy\"}");
  const struct {
    std::exception_ptr error;
    const char* message;
  } cases[] = {
      {std::make_exception_ptr(cKilnorReplyError(QStringLiteral("no host"), 3, 0)), "Error: No network connection."},
      {std::make_exception_ptr(cKilnorReplyError(QStringLiteral("down"), 99, 0)), "Error: No network connection."},
      {std::make_exception_ptr(cKilnorReplyError(QStringLiteral("who"), 204, 401)),
       "Error: Not authenticated. Please try logging in again."},
      {std::make_exception_ptr(cKilnorReplyError(QStringLiteral("gone"), 203, 404)),
       "Error connecting to Kilnor, please try again later.\nHTTP 404: gone"},
      {std::make_exception_ptr(cKilnorInvalidResponseError(QStringLiteral("Expected JSON"))),
       "Error connecting to Kilnor, please try again later.\nExpected JSON"},
  };
  cSyncHalcynWindow window(model, nullptr);
  for (const auto& c : cases) {
    answers.Clear();
    window.ShowCloudError(c.error);
    EXPECT_EQ(answers.Texts(), QStringList{QLatin1String(c.message)});
  }
}

// ---- Main page ----

namespace SyncWindowTest {

struct tMainPageView {
  QStringList std;   // source state, source detail, pull detail, push detail
  QStringList hints; // pull badge, push badge
  QStringList hintStyles;
  QStringList enabled;
};

tMainPageView ViewMainPage(cSyncHalcynWindow& window)
{
  tMainPageView view;
  QWidget* page = window.GetPage(cSyncHalcynWindow::spMainPage);
  for (QLabel* label : page->findChildren<QLabel*>(QStringLiteral("StdLabel")))
    view.std << label->text();
  for (QLabel* label : page->findChildren<QLabel*>(QStringLiteral("HintLabel"))) {
    view.hints << label->text();
    view.hintStyles << label->styleSheet();
  }
  for (QPushButton* button : page->findChildren<QPushButton*>())
    if (button->isEnabled())
      view.enabled << button->text();
  view.enabled.sort();
  return view;
}

const QString Grey = QStringLiteral("background-color:rgb(212,212,212);color:black;padding:2px");
const QString Red = QStringLiteral("background-color:rgb(164, 72, 84);color:white;padding:2px");
const QString Green = QStringLiteral("background-color:rgb(109, 167, 47);color:white;padding:2px");

} // namespace SyncWindowTest

using SyncWindowTest::ViewMainPage;

TEST_F(SyncWindow, AnUnlinkedBoardsMainPageOffersOnlyTheSourceAndClose)
{
  fake.AddJson(HealthPath, "{\"status\": \"busy\"}");
  cSyncHalcynWindow window(model, nullptr);
  const auto view = ViewMainPage(window);
  EXPECT_EQ(view.std, (QStringList{"No source", "", "Never pulled", "Never pushed"}));
  EXPECT_EQ(view.hints, (QStringList{"", ""}));
  EXPECT_EQ(view.hintStyles, (QStringList{"", ""}));
  EXPECT_EQ(view.enabled, (QStringList{"Close", "Edit Source..."}));
}

TEST_F(SyncWindow, TheBadgesFollowThePushAndPullStates)
{
  using namespace SyncWindowTest;
  fake.AddJson(HealthPath, "{\"status\": \"busy\"}");
  cSyncHalcynWindow window(model, nullptr);
  auto* page = static_cast<cMainPageWidget*>(window.GetPage(cSyncHalcynWindow::spMainPage));
  const struct {
    int state;
    const char* push;
    QString pushStyle;
    const char* pull;
    QString pullStyle;
  } cases[] = {
      {0, "OUT OF SYNC", Green, "OUT OF SYNC", Red},
      {1, "UP TO DATE", Grey, "UP TO DATE", Grey},
      {2, "", QString(), "", QString()},
      {3, "PUSH IN PROGRESS", Grey, "", QString()},
      {4, "PUSH ERROR: PUSH AGAIN", Red, "", QString()},
      {5, "Halcyn problem: FIX IN HALCYN", Red, "Halcyn problem: FIX IN HALCYN", Red},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state);
    page->ShowSyncStates(c.state, c.state);
    const auto view = ViewMainPage(window);
    EXPECT_EQ(view.hints, (QStringList{QLatin1String(c.pull), QLatin1String(c.push)}));
    EXPECT_EQ(view.hintStyles, (QStringList{c.pullStyle, c.pushStyle}));
  }
  page->ShowSyncStates(0, 0);
  SaveScreenshot(page, QStringLiteral("sync_window_main_page_badges"));
  // A state beyond the table leaves the badges as they were.
  page->ShowSyncStates(5, 5);
  page->ShowSyncStates(6, 7);
  EXPECT_EQ(ViewMainPage(window).hints, (QStringList{"Halcyn problem: FIX IN HALCYN", "Halcyn problem: FIX IN HALCYN"}));
}

TEST_F(SyncWindow, LineageFailuresShowOnTheMainPageOrTakeTheLink)
{
  using namespace SyncWindowTest;
  const QString lineage = tCloudServiceFake::LineagePath(QStringLiteral("urn:q1"));
  const struct {
    const char* what;
    int status;
    QByteArray body;
    bool mainPageFirst;  // the health answer comes before the lineage's
    QString detail;
    bool linkKept;
    const char* message;
    int page;
  } cases[] = {
      {"access denied", 403, "{}", true,
       "This design is linked to another user account. To continue, \nfirst link this design to another model or "
       "create a new Halcyn design.",
       true, nullptr, cSyncHalcynWindow::spMainPage},
      {"not found on the main page", 404, "{}", true, "", false,
       "Error: The selected Halcyn file does not exist or you do not have access to it. Please create a new PCB "
       "feature or select an existing one.",
       cSyncHalcynWindow::spEditSourcePage},
      {"not found on another page", 404, "{}", false, "", false,
       "Error: The selected Halcyn file does not exist or you do not have access to it. Please create a new PCB "
       "feature or select an existing one.",
       cSyncHalcynWindow::spAvailabilityPage},
      {"the feature is gone", 200,
       McadLinkFiles::LineageReply(QStringLiteral("urn:q1"), QStringLiteral("Design"), QStringLiteral("fold"),
                                   QString(), QString(), {}, {{"other", "c", "p"}}),
       true, "", false,
       "Error: The selected PCB feature does not exist. Please create a new PCB feature or select an existing one.",
       cSyncHalcynWindow::spMainPage},
  };
  // The edit source page the user is sent to lists a hub.
  fake.AddJson(tCloudServiceFake::HubsPath(),
               "{\"data\": [{\"id\": \"hub-1\", \"attributes\": {\"name\": \"Mine\", \"extension\": "
               "{\"type\": \"" + QByteArray(cKilnorHub::PersonalHubType) + "\"}}}]}");
  fake.AddJson(tCloudServiceFake::HubProjectsPath(QStringLiteral("hub-1")), "{\"data\": []}");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    answers.Clear();
    // Each case on a board of its own, whose model knows no earlier answer.
    loaded = McadLinkFiles::Load(SyncWindowTest::FixtureText());
    model = loaded.Board()->GetSyncModel();
    Link();
    fake.AddJson(HealthPath, c.mainPageFirst ? "{\"status\": \"good\"}" : "{\"status\": \"busy\"}");
    tCloudRoute route;
    route.target = lineage;
    route.status = c.status;
    route.body = c.body;
    route.delayMs = 1500;
    fake.AddRoute(route);
    auto window = OpenAnswered();
    ASSERT_TRUE(ProcessEventsUntil([&] { return !model->IsSyncLineageRequestPending(); }, 5000));
    ProcessEventsUntil([] { return false; }, 50);
    EXPECT_EQ(ViewMainPage(*window).std.value(1), c.detail);
    EXPECT_EQ(model->IsLinked(), c.linkKept);
    EXPECT_EQ(answers.Texts(), c.message ? QStringList{QLatin1String(c.message)} : QStringList());
    EXPECT_EQ(window->GetCurrentPageIndex(), c.page);
    EXPECT_EQ(ViewMainPage(*window).enabled, (QStringList{"Close", "Edit Source..."}));
  }
}

TEST_F(SyncWindow, LineageFailuresThatKeepTheLinkSayWhyOnTheMainPage)
{
  using namespace SyncWindowTest;
  const struct {
    const char* what;
    int status;
    QByteArray body;
    const char* detail;
  } cases[] = {
      {"not signed in", 401, "{}", "Error: Not authenticated"},
      {"a bad request", 400, "{}", "Error: Please try again later."},
      {"an answer that is no JSON", 200, "<html>maintenance</html>", "Error connecting to Kilnor"},
  };
  fake.AddJson(HealthPath, "{\"status\": \"busy\"}");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    answers.Clear();
    loaded = McadLinkFiles::Load(SyncWindowTest::FixtureText());
    model = loaded.Board()->GetSyncModel();
    Link();
    fake.AddJson(tCloudServiceFake::LineagePath(QStringLiteral("urn:q1")), c.body, c.status);
    cSyncHalcynWindow window(model, nullptr);
    ASSERT_TRUE(ProcessEventsUntil([&] { return !model->IsSyncLineageRequestPending(); }, 5000));
    const auto view = ViewMainPage(window);
    EXPECT_EQ(view.std.value(0), QStringLiteral("Source: could not be loaded"));
    EXPECT_EQ(view.std.value(1), QLatin1String(c.detail));
    EXPECT_TRUE(model->IsLinked());
    EXPECT_EQ(answers.Texts(), QStringList());
    EXPECT_EQ(view.enabled, (QStringList{"Close", "Edit Source..."}));
  }
}

TEST_F(SyncWindow, ViewOnWebWithoutAHubSaysSo)
{
  fake.AddJson(HealthPath, "{\"status\": \"busy\"}");
  fake.AddJson(tCloudServiceFake::LineagePath(QStringLiteral("urn:q1")),
               McadLinkFiles::LineageReply(QStringLiteral("urn:q1"), QStringLiteral("Design"), QStringLiteral("fold"),
                                           QString(), QString(), {}, {{"feat-1", "c", "p"}}));
  model->SetFeatureLink(QString(), QStringLiteral("proj-1"), QStringLiteral("urn:q1"), QStringLiteral("feat-1"));
  cSyncHalcynWindow window(model, nullptr);
  ASSERT_TRUE(ProcessEventsUntil([&] { return !model->IsSyncLineageRequestPending(); }, 5000));
  QPushButton* web = nullptr;
  for (QPushButton* button : window.GetPage(cSyncHalcynWindow::spMainPage)->findChildren<QPushButton*>())
    if (button->text() == QStringLiteral("View on Web"))
      web = button;
  ASSERT_NE(web, nullptr);
  ASSERT_TRUE(web->isEnabled());
  web->click();
  EXPECT_EQ(answers.Texts(), QStringList{"Cannot open on Web because no hub information found. Please link your "
                                         "design to Halcyn again."});
}

TEST_F(SyncWindow, AKnownLinkedFeatureOpensEveryButton)
{
  fake.AddJson(HealthPath, "{\"status\": \"good\"}");
  fake.AddJson(tCloudServiceFake::LineagePath(QStringLiteral("urn:q1")),
               McadLinkFiles::LineageReply(QStringLiteral("urn:q1"), QStringLiteral("Design"), QStringLiteral("fold"),
                                           QString(), QString(), {}, {{"feat-1", "c", "p"}}));
  Link();
  auto window = OpenAnswered();
  ASSERT_TRUE(ProcessEventsUntil([&] { return !model->IsSyncLineageRequestPending(); }, 5000));
  const auto view = ViewMainPage(*window);
  EXPECT_EQ(window->GetCurrentPageIndex(), cSyncHalcynWindow::spMainPage);
  EXPECT_TRUE(view.std.value(1).startsWith(QStringLiteral("Last edited on "))) << view.std.value(1).toStdString();
  EXPECT_EQ(view.std.value(2), QStringLiteral("Pull from Halcyn to sync your changes."));
  EXPECT_EQ(view.enabled,
            (QStringList{"Close", "Edit Source...", "Pull from Halcyn...", "Push to Halcyn...", "View on Web"}));
  EXPECT_TRUE(model->IsLinked());
  // Escape on the main page closes the window.
  EXPECT_FALSE(SendEscape(*window));
}

// ---- Pull pages ----

TEST_F(SyncWindow, APullEndsOnTheMainPageOrWithItsMessageOnThePullPage)
{
  const QString pullPath = QStringLiteral("/zunt/API/Halcyn/CreateKelvoFromPCB?qx7Urn=urn:q1&pcbGuid=feat-1");
  fake.AddJson(HealthPath, "{\"status\": \"good\"}");
  fake.AddJson(tCloudServiceFake::LineagePath(QStringLiteral("urn:q1")),
               McadLinkFiles::LineageReply(QStringLiteral("urn:q1"), QStringLiteral("Design"), QStringLiteral("fold"),
                                           QString(), QString(), {}, {{"feat-1", "c", "p"}}));
  AnalyticsRecorder().SetEnabled(true);
  const struct {
    const char* what;
    int status;
    bool cancel;
    const char* message;  // null: none
    int page;
    const char* event;
  } cases[] = {
      {"a gateway time-out", 504, false, "Pulling from Halcyn took too long, please try again.",
       cSyncHalcynWindow::spPullFromHalcynPage, "error_pull_from_halcyn"},
      {"not found", 404, false, "Error pulling from Halcyn, please try again later.\nHTTP 404: ",
       cSyncHalcynWindow::spPullFromHalcynPage, "error_pull_from_halcyn"},
      {"cancelled", 200, true, nullptr, cSyncHalcynWindow::spPullFromHalcynPage, "error_pull_from_halcyn"},
      {"a pulled board", 200, false, nullptr, cSyncHalcynWindow::spMainPage, "pulled_from_halcyn"},
  };
  Link();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    answers.Clear();
    AnalyticsRecorder().TakePendingHits();
    tCloudRoute route;
    route.target = pullPath;
    route.status = c.status;
    route.body = c.page == cSyncHalcynWindow::spMainPage ? SyncWindowTest::FixtureText().toUtf8()
                                                          : QByteArray("{\"Message\": \"failed\"}");
    route.delayMs = c.cancel ? 3000 : 0;
    fake.AddRoute(route);
    auto window = OpenAnswered();
    window->ShowPullPage();
    QWidget* pullPage = window->GetPage(cSyncHalcynWindow::spPullFromHalcynPage);
    for (QPushButton* button : pullPage->findChildren<QPushButton*>())
      if (button->text() == QStringLiteral("Pull"))
        button->click();
    ASSERT_EQ(window->GetCurrentPageIndex(), cSyncHalcynWindow::spPullProgressPage);
    EXPECT_FALSE(window->close()) << "a running pull keeps the window";
    if (c.cancel)
      window->GetPage(cSyncHalcynWindow::spPullProgressPage)->findChild<QPushButton*>()->click();
    EXPECT_TRUE(ProcessEventsUntil([&] { return window->GetCurrentPageIndex() == c.page; }, 5000));
    if (c.message) {
      ASSERT_EQ(answers.Texts().size(), 1);
      EXPECT_TRUE(answers.Texts()[0].startsWith(QLatin1String(c.message))) << answers.Texts()[0].toStdString();
    } else {
      EXPECT_EQ(answers.Texts(), QStringList());
    }
    bool sent = false;
    for (const QString& hit : AnalyticsRecorder().TakePendingHits())
      sent = sent || QUrlQuery(hit).queryItemValue(QStringLiteral("el")) == QLatin1String(c.event);
    EXPECT_TRUE(sent);
    if (c.page == cSyncHalcynWindow::spPullFromHalcynPage)
      SaveScreenshot(pullPage, QStringLiteral("sync_window_pull_page"));
  }
}
