// The sync window's install page on a real (virtual) display, against a fake download
// service that hands out a signed shell-script installer and a fake cloud for the hub
// list: the web view made once, the states of an install request by what the installer
// finds and does, the messages, the wait for a first hub and its errors, and full screen.
#include "synchalcyn_ui/wizardinstallhalcynwidget.h"

#include "analytics_recorder.h"
#include "cloud_service_fake.h"
#include "installer_service_fake.h"
#include "mcad_link_files.h"
#include "message_answers.h"
#include "screenshot.h"
#include "scoped_setting.h"
#include "wait_until.h"

#include "dialogs/widgets/fullscreenwindow.h"
#include "synchalcyn_ui/kilnornode.h"
#include "spice_simulation/halcynwebcontentapiinterface.h"
#include "synchalcyn_ui/halcynmodels.h"
#include "synchalcyn_ui/halcynwindows.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QUrlQuery>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <memory>

namespace WizardInstallHalcynTest {

using tPage = cWizardInstallHalcynWidget;

QByteArray HubList(int count)
{
  QJsonArray hubs;
  for (int i = 0; i < count; ++i)
    hubs.append(QJsonObject{{"id", QStringLiteral("hub-%1").arg(i)},
                            {"attributes", QJsonObject{{"name", "Mine"}, {"extension", QJsonObject{{"type", cKilnorHub::PersonalHubType}}}}}});
  return QJsonDocument(QJsonObject{{"data", hubs}}).toJson(QJsonDocument::Compact);
}

// The usage events sent since the last call, by label.
QStringList InstallEvents()
{
  QStringList labels;
  for (const QString& hit : AnalyticsRecorder().TakePendingHits()) {
    const QUrlQuery query(hit);
    if (query.queryItemValue("ea") == "u_synchalcyn")
      labels << query.queryItemValue("el") + (query.queryItemValue("ev") == "0" ? QString() : "=" + query.queryItemValue("ev"));
  }
  return labels;
}

class WizardInstallHalcyn : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(tInstallerServiceFake::Signer().IsValid());
    loaded = McadLinkFiles::Load(McadLinkFiles::PushableBoardText());
    ASSERT_NE(loaded.Board(), nullptr);
    cloud.AddJson("/zunt/Health", "{\"status\": \"busy\"}");
    cloud.AddJson(tCloudServiceFake::HubsPath(), HubList(1));
    AnalyticsRecorder().SetEnabled(true);
    AnalyticsRecorder().TakePendingHits();
    window.reset();
    window.reset(new cSyncHalcynWindow(loaded.Board()->GetSyncModel(), nullptr));
    window->show();
    page = static_cast<tPage*>(window->GetPage(cSyncHalcynWindow::spWizardInstallHalcynPage));
    QObject::connect(page, &tPage::StateChanged, page, [this](tPage::eState state) { states << int(state); });
  }
  void TearDown() override
  {
    window.reset();
    AnalyticsRecorder().SetEnabled(false);
    AnalyticsRecorder().TakePendingHits();
  }
  void ShowPage()
  {
    window->ShowWizardInstallPage();
    ASSERT_TRUE(ProcessEventsUntil([&] { return page->GetWebView() != nullptr; }, 5000));
    states.clear();
  }
  bool Reached(int state, int limitMs = 15000)
  {
    return ProcessEventsUntil([&] { return !states.isEmpty() && states.last() == state; }, limitMs);
  }
  const cWizardInstallHalcynForm& Form() const { return page->GetForm(); }

  tInstallerServiceFake service;
  tCloudServiceFake cloud;
  cScopedSetting intro{"HalcynSync.IntroPassed", "1"};
  cMessageAnswers answers;
  McadLinkFiles::tLoaded loaded;
  std::unique_ptr<cSyncHalcynWindow> window;
  tPage* page = nullptr;
  QList<int> states;
};

} // namespace WizardInstallHalcynTest

using WizardInstallHalcynTest::HubList;
using WizardInstallHalcynTest::InstallEvents;
using WizardInstallHalcynTest::WizardInstallHalcyn;
using WizardInstallHalcynTest::tPage;

TEST_F(WizardInstallHalcyn, TheFirstShowMakesTheOneWebViewWithItsObjects)
{
  ShowPage();
  QWebEngineView* view = page->GetWebView();
  EXPECT_EQ(view->parentWidget(), Form().widgetWebContent);
  EXPECT_EQ(view->page()->requestedUrl().path(), service.PagePath());
  ASSERT_NE(view->page()->webChannel(), nullptr);
  QStringList names = view->page()->webChannel()->registeredObjects().keys();
  names.sort();
  EXPECT_EQ(names, (QStringList{"GoogleAnalytics", "HalcynWebContentAPI"}));
  EXPECT_EQ(view->page()->webChannel()->registeredObjects().value("HalcynWebContentAPI"), page->GetBridge());
  EXPECT_FALSE(view->acceptDrops());
  EXPECT_EQ(page->GetState(), tPage::Initial);
  EXPECT_EQ(Form().stackedWidget->currentWidget(), Form().pageHelp);
  EXPECT_FALSE(Form().pushButtonNext->isEnabled());
  // Away and back: the same view, and the page starts over.
  window->ShowWizardChooseTypePage();
  window->ShowWizardInstallPage();
  EXPECT_EQ(page->GetWebView(), view);
  EXPECT_EQ(Form().widgetWebContent->findChildren<QWebEngineView*>().size(), 1);
  EXPECT_EQ(states, QList<int>{tPage::Initial});
}

TEST_F(WizardInstallHalcyn, AnInstallRequestFollowsWhatTheInstallerFindsAndDoes)
{
  using tFake = tInstallerServiceFake;
  const QString client = QDir(service.MarkFolder()).filePath("halcyn-client.sh");
  {
    QFile file(client);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\npwd > \"$HALCYN_FAKE_MARKS/client\"\n");
    file.close();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  }
  const QByteArray found = "{\"install_path\": \"" + client.toUtf8() + "\"}";
  const QString help = "<p>Please try again, or download Halcyn manually from <a href=\"https://halcyn.velmonte.com/\">"
                       "https://halcyn.velmonte.com/</a>.</p><p>Once you've installed Halcyn, open it and log in "
                       "with your Velmonte account.</p>";
  struct tCase {
    const char* what;
    tFake::tBehaviour behaviour;
    tFake::eSignature signature;
    QByteArray refusal;  // a raw answer of the download service instead of the installer
    int answer;          // to the question of an installation found
    QList<int> states;
    QStringList messages;
    QStringList events;
    bool clientStarted;
  };
  tFake::tBehaviour fresh;
  fresh.infoAfterInstall = found;
  tFake::tBehaviour failing;
  failing.installExit = 1;
  const tCase cases[] = {
      {"found, and No", {found}, tFake::Signed, {}, mbNo, {2, 3, 4, 6, 13},
       {"Halcyn is already installed! Do you want to open Halcyn to log in?"},
       {"install_halcyn_start", "already_installed_halcyn"}, false},
      {"found, and Yes", {found}, tFake::Signed, {}, mbYes, {2, 3, 4, 6, 10, 12},
       {"Halcyn is already installed! Do you want to open Halcyn to log in?"},
       {"install_halcyn_start", "already_installed_halcyn", "kilnor_hub_found_postinstall"}, true},
      {"a fresh install", fresh, tFake::Signed, {}, 0, {2, 3, 4, 5, 7, 8, 10, 12},
       {"Installation complete!<br/>Please log in to Halcyn with your Velmonte account and return to Kelvo to "
        "continue."},
       {"install_halcyn_start", "install_halcyn_complete", "kilnor_hub_found_postinstall"}, false},
      {"an installer that fails", failing, tFake::Signed, {}, 0, {2, 3, 4, 5, 14},
       {"<p>Failed to install Halcyn.</p>" + help}, {"install_halcyn_start", "install_halcyn_error"}, false},
      {"an installation that finds nothing after", {}, tFake::Signed, {}, 0, {2, 3, 4, 5, 7, 14},
       {"<p>Halcyn installation was aborted.</p>" + help}, {"install_halcyn_start", "install_halcyn_aborted"}, false},
      {"an unsigned installer", {found}, tFake::Unsigned, {}, 0, {2, 3, 4, 14},
       {"<p>Failed to install Halcyn.</p>" + help}, {"install_halcyn_start", "query_halcyn_error"}, false},
      {"a version the service refuses",
       {},
       tFake::Signed,
       "HTTP/1.1 403 Forbidden\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n"
       "{\"error\": \"unsupported-version\", \"min-version\": \"99.0.0\"}",
       0,
       {2, 14},
       {"<p>Kelvo version does not support automated Halcyn installation.</p><p>Update Kelvo to the latest version, "
        "or download Halcyn manually from <a href=\"https://halcyn.velmonte.com/\">https://halcyn.velmonte.com/</a>."
        "</p><p>Once you've installed Halcyn, open it and log in with your Velmonte account.</p>"},
       {"install_halcyn_start", "download_halcyn_error=1"},
       false},
      {"a broken transfer", {}, tFake::Signed,
       "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\nConnection: close\r\n\r\nshort", 0, {2, 14},
       {"Failed to download the Halcyn installer (network error)."}, {"install_halcyn_start", "download_halcyn_error=2"},
       false},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    QFile::remove(QDir(service.MarkFolder()).filePath("install"));
    QFile::remove(QDir(service.MarkFolder()).filePath("client"));
    service.Serve(c.behaviour, c.signature);
    if (!c.refusal.isEmpty())
      service.ServeRaw(c.refusal);
    // A new window each time: the install buttons stay off for a page's life.
    window.reset();
    window.reset(new cSyncHalcynWindow(loaded.Board()->GetSyncModel(), nullptr));
    window->show();
    page = static_cast<tPage*>(window->GetPage(cSyncHalcynWindow::spWizardInstallHalcynPage));
    QObject::connect(page, &tPage::StateChanged, page, [this](tPage::eState state) { states << int(state); });
    ShowPage();
    InstallEvents();
    answers.Clear();
    if (c.answer)
      answers.Answer(c.answer);
    Form().pushButtonInstall->click();
    EXPECT_FALSE(Form().pushButtonInstall->isEnabled());
    EXPECT_FALSE(page->GetBridge()->InstallEnabled());
    ASSERT_TRUE(Reached(c.states.last())) << states.size();
    RunPast(100);
    EXPECT_EQ(states, c.states);
    EXPECT_EQ(answers.Texts(), c.messages);
    EXPECT_EQ(InstallEvents(), c.events);
    if (c.clientStarted) {
      ASSERT_TRUE(ProcessEventsUntil([&] { return service.Ran("client"); }, 5000)) << "the client was not started";
      QFile mark(QDir(service.MarkFolder()).filePath("client"));
      ASSERT_TRUE(mark.open(QIODevice::ReadOnly));
      EXPECT_EQ(QDir(QString::fromUtf8(mark.readAll().trimmed())).canonicalPath(),
                QDir(service.MarkFolder()).canonicalPath())
          << "started in its own folder";
    }
    const int last = c.states.last();
    EXPECT_EQ(Form().pushButtonRetry->isVisible(), false);
    EXPECT_EQ(Form().pushButtonNext->isEnabled(), last == tPage::SetupComplete);
    if (last == tPage::SetupComplete) {
      EXPECT_EQ(Form().progressBar->maximum(), 100);
      EXPECT_EQ(Form().progressBar->value(), 100);
    } else {
      EXPECT_FALSE(service.Ran("client"));
      EXPECT_EQ(Form().progressBar->maximum(), 100);
      EXPECT_EQ(Form().progressBar->value(), -1) << "an empty bar";
    }
    if (last == tPage::LoginRequired)
      EXPECT_EQ(Form().status->text(),
                "Can't perform sync. Please log in to Halcyn to create a Kilnor Hub, and retry.");
    if (last == tPage::Failed)
      EXPECT_EQ(Form().status->text(), "Installation failed.");
    // A new show starts over with the buttons still off.
    window->ShowWizardChooseTypePage();
    EXPECT_EQ(page->GetStreamer(), nullptr) << "the streamer goes when the page is left";
    window->ShowWizardInstallPage();
    EXPECT_EQ(page->GetState(), tPage::Initial);
    EXPECT_FALSE(Form().pushButtonInstall->isEnabled());
    emit page->GetBridge()->InstallClicked();
    EXPECT_EQ(page->GetState(), tPage::Initial) << "the web page's button is off as well";
  }
  // Next, once set up, leads to the design-type page.
  service.Serve({found});
  window.reset();
  window.reset(new cSyncHalcynWindow(loaded.Board()->GetSyncModel(), nullptr));
  window->show();
  page = static_cast<tPage*>(window->GetPage(cSyncHalcynWindow::spWizardInstallHalcynPage));
  QObject::connect(page, &tPage::StateChanged, page, [this](tPage::eState state) { states << int(state); });
  ShowPage();
  answers.Answer(mbYes);
  emit page->GetBridge()->InstallClicked();
  ASSERT_TRUE(Reached(tPage::SetupComplete));
  Form().pushButtonNext->click();
  EXPECT_EQ(window->GetCurrentPageIndex(), cSyncHalcynWindow::spWizardChooseTypePage);
}

TEST_F(WizardInstallHalcyn, TheWaitForAFirstHubAsksAgainAndTellsItsErrors)
{
  EXPECT_EQ(page->GetHubPollInterval(), 10000);
  page->SetHubPollInterval(100);
  cloud.AddJson(tCloudServiceFake::HubsPath(), HubList(0));
  ShowPage();
  const int before = cloud.Targets().count(tCloudServiceFake::HubsPath());
  QMetaObject::invokeMethod(page, "StartKilnorHubPolling");
  ASSERT_TRUE(ProcessEventsUntil([&] { return cloud.Targets().count(tCloudServiceFake::HubsPath()) >= before + 4; }, 10000));
  EXPECT_EQ(page->GetState(), tPage::WaitingForLogin);
  EXPECT_EQ(Form().status->text(), "Waiting for successful login to Halcyn...");
  EXPECT_FALSE(Form().pushButtonRetry->isVisible());
  EXPECT_EQ(Form().progressBar->maximum(), 0) << "busy";
  SaveWindowScreenshot(window.get(), "sync_install_page_waiting");

  const struct {
    const char* what;
    int status;
    QString text;
    const char* event;
  } cases[] = {
      {"authentication required", 401,
       "Error checking for Kilnor Hub: Not authenticated. Please close this dialog and try to log in to Kelvo again.",
       "kilnor_hub_error=204"},
      {"a server failure", 500,
       "Error checking for Kilnor Hub: <p>Couldn't connect to Kilnor, please try again later.</p><p>HTTP 500: ",
       "kilnor_hub_error=401"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    cloud.AddJson(tCloudServiceFake::HubsPath(), "{\"Message\": \"no\"}", c.status);
    InstallEvents();
    ASSERT_TRUE(ProcessEventsUntil([&] { return page->GetState() == tPage::HubCheckError; }, 10000));
    EXPECT_TRUE(Form().status->text().startsWith(c.text)) << Form().status->text().toStdString();
    EXPECT_TRUE(Form().pushButtonRetry->isVisible());
    EXPECT_EQ(Form().progressBar->maximum(), 100);
    EXPECT_EQ(InstallEvents(), QStringList{c.event});
    // The error ends the asking until Retry Now.
    const int asked = cloud.Targets().count(tCloudServiceFake::HubsPath());
    RunPast(400);
    EXPECT_EQ(cloud.Targets().count(tCloudServiceFake::HubsPath()), asked);
    cloud.AddJson(tCloudServiceFake::HubsPath(), HubList(0));
    Form().pushButtonRetry->click();
    EXPECT_EQ(page->GetState(), tPage::WaitingForLogin);
    EXPECT_FALSE(Form().pushButtonRetry->isVisible());
  }
  cloud.AddJson(tCloudServiceFake::HubsPath(), HubList(2));
  ASSERT_TRUE(ProcessEventsUntil([&] { return page->GetState() == tPage::SetupComplete; }, 10000));
  EXPECT_EQ(Form().status->text(),
            "Halcyn setup complete! Click Next to continue and link your Kelvo board with a Halcyn CAD model.");
}

TEST_F(WizardInstallHalcyn, FullScreenMakesOneWindowAndClosingItLetsTheNextBeMade)
{
  ShowPage();
  // An install that has come to an end keeps its state and streamer across full screen.
  service.Serve({"{\"install_path\": \"/opt/halcyn/halcyn\"}"});
  answers.Answer(mbNo);
  Form().pushButtonInstall->click();
  ASSERT_TRUE(Reached(tPage::LoginRequired));
  ASSERT_NE(page->GetStreamer(), nullptr);
  QWebEngineView* view = page->GetWebView();
  ASSERT_TRUE(ProcessEventsUntil([&] { return view->title() == "Halcyn"; }, 10000));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  // The page asks with a real click, as the engine wants a user's gesture.
  QWidget* target = view->focusProxy() ? view->focusProxy() : view;
  QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, QPoint(60, 60));
  ASSERT_TRUE(ProcessEventsUntil([&] { return page->GetFullScreenWindow() != nullptr; }, 10000));
  QPointer<FullScreenWindow> first = page->GetFullScreenWindow();
  page->EnterFullScreen();
  EXPECT_EQ(page->GetFullScreenWindow(), first) << "a second request makes no second window";
  EXPECT_EQ(QApplication::topLevelWidgets().count(first.data()), 1);
  EXPECT_FALSE(window->isVisible()) << "the full-screen page stands in for the window";
  first->close();
  ASSERT_TRUE(ProcessEventsUntil([&] { return first.isNull(); }, 10000));
  EXPECT_EQ(page->GetFullScreenWindow(), nullptr);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(page->GetState(), tPage::LoginRequired);
  EXPECT_NE(page->GetStreamer(), nullptr);
  page->EnterFullScreen();
  QPointer<FullScreenWindow> second = page->GetFullScreenWindow();
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  page->LeaveFullScreen();
  EXPECT_TRUE(ProcessEventsUntil([&] { return page->GetFullScreenWindow() == nullptr && second.isNull(); }, 10000));
}

TEST_F(WizardInstallHalcyn, TheBarIsBusyUntilTheSizeIsKnownAndLeavingEndsTheDownloadQuietly)
{
  // The headers and a first part at once, the rest never.
  bool answer = false;
  tHttpServer slow([&answer](const tHttpRequest& request) {
    if (answer)
      request.socket->write("HTTP/1.1 200 OK\r\nContent-Length: 50000\r\n\r\n" + QByteArray(1000, 'z'));
    return QByteArray();
  });
  cScopedDeployment address{{QStringLiteral("halcynStreamer"), slow.Url(QStringLiteral("/dl"))}};
  ShowPage();
  Form().pushButtonInstall->click();
  EXPECT_EQ(page->GetState(), tPage::Downloading);
  EXPECT_EQ(Form().status->text(), "Downloading Halcyn installer...");
  EXPECT_EQ(Form().progressBar->maximum(), 0) << "busy while the size is unknown";
  RunPast(200);
  EXPECT_EQ(Form().progressBar->maximum(), 0);
  window->ShowWizardChooseTypePage();
  EXPECT_EQ(page->GetStreamer(), nullptr);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  // Another window whose download announces its size.
  answer = true;
  window.reset();
  window.reset(new cSyncHalcynWindow(loaded.Board()->GetSyncModel(), nullptr));
  window->show();
  page = static_cast<tPage*>(window->GetPage(cSyncHalcynWindow::spWizardInstallHalcynPage));
  ShowPage();
  Form().pushButtonInstall->click();
  ASSERT_TRUE(ProcessEventsUntil([&] { return Form().progressBar->maximum() == 100; }, 5000));
  EXPECT_EQ(Form().progressBar->value(), 2) << "1000 of 50000 bytes";
  answers.Clear();
  QPointer<cHalcynStreamer> streamer = page->GetStreamer();
  window->ShowWizardChooseTypePage();
  // The streamer goes at the next turn of the application's own loop, which a test body
  // stands outside of.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(streamer.isNull());
  RunPast(300);
  EXPECT_EQ(answers.Texts(), QStringList()) << "a download whose page was left tells nothing";
  EXPECT_FALSE(page->GetDownload()->IsRunning());
}
