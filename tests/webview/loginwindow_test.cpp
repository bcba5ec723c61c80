// The sign-in window with the service's page, and the prompt that guards the online
// features: one window at a time, its address, user agent, titles and postponed close,
// a sign-in through the page that every later request carries, and the prompt's ways
// to end.
#include "webapi/loginwindow.h"

#include "dialog_driver.h"
#include "local_http_server.h"
#include "log_capture.h"
#include "scoped_deployment.h"
#include "scoped_environment.h"
#include "scoped_setting.h"
#include "screenshot.h"
#include "signed_in_user.h"
#include "signin_service_fake.h"
#include "wait_until.h"

#include "UI/Options/optionsproxysettings.h"
#include "application/version.h"
#include "files.h"
#include "kelvorc.h"
#include "languages.h"
#include "webapi/contentserver.h"
#include "webapi/credentialstore.h"
#include "webapi/endpoints.h"
#include "webapi/usersession.h"
#include "webapi/webapi.h"
#include "webapi/webapiinterface.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QNetworkReply>
#include <QPointer>
#include <QPushButton>
#include <QUrl>
#include <QUrlQuery>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <memory>

namespace LoginWindowTest {

// The fake service records requests by path, so the number of targets under this one is the number
// of times the page was loaded.
const QString LoginPath = QStringLiteral("/content/actions/login");

// Signed out with the state unknown before and after.
class tSignedOut {
public:
  // The session and the connection state live in singletons that outlast a test, so both ends
  // reset them. Tests with a fake service declare this object before it, which makes this
  // destructor run after the fake's.
  tSignedOut() { Reset(); }
  ~tSignedOut() { Reset(); }
  static void Reset()
  {
    // The state is set after the sign-out, so whatever state signing out leaves behind is replaced
    // by the unknown one.
    cUserSession::Instance().SignOut();
    cWebAPI::Instance().SetConnectionState(cWebAPI::StateUnknown);
  }
};

// Stores the fake's key digits under the report key's name for the tests that run the page's
// report. The destructor removes the entry and does not put back one that was there before.
class tScopedReportKey {
public:
  tScopedReportKey()
  {
    cCredentialStore::Instance().Store(cWebAPISecretsPrivate::SignInReportKeyName(),
                                       tSignInServiceFake::TestKeyDigits());
  }
  ~tScopedReportKey() { cCredentialStore::Instance().Remove(cWebAPISecretsPrivate::SignInReportKeyName()); }
};

// Both texts are compared whole, so case, trailing dots and a mnemonic's ampersand count. The
// first match wins, and null means that the menu or the action is missing.
QAction* MenuAction(QMainWindow* window, const QString& menuTitle, const QString& text)
{
  for (QAction* menu : window->menuBar()->actions())
    if (menu->text() == menuTitle && menu->menu())
      for (QAction* action : menu->menu()->actions())
        if (action->text() == text)
          return action;
  return nullptr;
}

// Returns whether a load ended within the limit; whether it succeeded goes to ok, which keeps its
// value on a timeout. The connection is made here, so a load that ended earlier is missed: call
// this after starting the load and before events run.
bool WaitForLoad(cLoginWindow* window, bool* ok = nullptr, int limitMs = 20000)
{
  bool done = false;
  // The lambda writes to locals of this call. As the connection's context object, the receiver
  // cuts the connection when the function returns; without it a later load would write to
  // variables that are gone.
  QObject receiver;
  QObject::connect(window, &cLoginWindow::loadFinished, &receiver, [&](bool result) {
    done = true;
    if (ok)
      *ok = result;
  });
  return ProcessEventsUntil([&done] { return done; }, limitMs);
}

// Closes a sign-in window left by a failed test.
void CloseLeftWindow()
{
  // Asked first because Instance() makes a new window when there is none.
  if (cLoginWindow::Exists()) {
    QPointer<cLoginWindow> window = cLoginWindow::Instance();
    window->close();
    // The deletion on close is carried out by the event loop, so events must run until the guarded
    // pointer turns null; otherwise the window would reach into the next test.
    ProcessEventsUntil([&window] { return window.isNull(); }, 5000);
  }
}

// Leads one window through a first load, Reload, a refused and an accepted proxy dialog and its
// close. The number of requests the service saw proves the steps: 1, then 2, still 2, then 3.
TEST(LoginWindow, OneWindowWithTheSignInAddressOfItsNonce)
{
  tSignInServiceFake service;
  EXPECT_FALSE(cLoginWindow::Exists());
  QPointer<cLoginWindow> window = cLoginWindow::Instance();
  EXPECT_TRUE(cLoginWindow::Exists());
  EXPECT_EQ(cLoginWindow::Instance(), window.data()) << "the same window until it closes";
  EXPECT_TRUE(window->testAttribute(Qt::WA_DeleteOnClose));
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Sign in"));
  window->show();
  ASSERT_TRUE(WaitForLoad(window));
  const QStringList targets = service.Targets(LoginPath);
  ASSERT_EQ(targets.size(), 1);
  // The braces keep this a variable: with parentheses the line could be read as declaring a
  // function that takes an array of QUrl named targets.
  const QUrlQuery query{QUrl(targets[0])};
  const QString nonce = window->GetPageApi()->GetNonce();
  EXPECT_EQ(nonce.size(), 100);
  // Nonce, version, platform and language are asked from the program at run time, so the table is
  // not tied to one system, build or language.
  const struct {
    const char* item;
    QString value;
  } items[] = {{"tenant", QStringLiteral("kelvo")}, {"v", QStringLiteral("1")},
               {"nonce", nonce},                    {"version", GetVersionString()},
               {"platform", GetOsName()},            {"lang", GetUiLanguage()}};
  for (const auto& item : items)
    EXPECT_EQ(query.queryItemValue(QLatin1String(item.item)), item.value) << item.item;
  // The page's script finds the program under this registered name. It has to be the object the
  // nonce was read from, or the address and the bridge would belong to different sign-ins.
  EXPECT_EQ(window->GetView()->page()->webChannel()->registeredObjects().value(QStringLiteral("webAPIInterface")),
            window->GetPageApi());
  EXPECT_EQ(window->GetPageApi()->GetHostWidget(), window.data());
  EXPECT_TRUE(window->GetView()->page()->profile()->isOffTheRecord()) << "a profile of its own in memory";

  // The menus, without shortcuts; Reload loads the same sign-in with the same nonce.
  QAction* proxy = MenuAction(window, QStringLiteral("Options"), QStringLiteral("Proxy settings..."));
  QAction* reload = MenuAction(window, QStringLiteral("View"), QStringLiteral("Reload"));
  ASSERT_NE(proxy, nullptr);
  ASSERT_NE(reload, nullptr);
  EXPECT_TRUE(proxy->shortcut().isEmpty());
  EXPECT_TRUE(reload->shortcut().isEmpty());
  // The title changes within trigger() itself, so it is checked before events run; the end of the
  // load sets it back.
  reload->trigger();
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Loading..."));
  ASSERT_TRUE(WaitForLoad(window));
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Sign in"));
  ASSERT_EQ(service.Targets(LoginPath).size(), 2);
  EXPECT_EQ(QUrlQuery(QUrl(service.Targets(LoginPath)[1])).queryItemValue(QStringLiteral("nonce")), nonce);

  // A refused proxy dialog leaves the page as it is.
  cModalDriver driver;
  // The answer is queued before the action is triggered, because the dialog is opened and finished
  // inside trigger() and nothing after that call could answer it.
  driver.Queue([](QWidget* dialog) { static_cast<QDialog*>(dialog)->reject(); });
  proxy->trigger();
  EXPECT_EQ(driver.Handled(), 1);
  // No signal tells that a load did not happen, so the test lets some time pass and then checks
  // that title and request count are unchanged.
  RunPast(500);
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Sign in"));
  EXPECT_EQ(service.Targets(LoginPath).size(), 2);

  // An accepted one (no proxy, its test request answered by the fake) loads the page
  // again.
  {
    // These guards put the former proxy settings back at the end of the block, whatever the
    // accepted dialog stored.
    cScopedSetting type("System.Proxy.Type", nullptr);
    cScopedSetting auth("System.Proxy.Auth", nullptr);
    cScopedSetting user("System.Proxy.User", nullptr);
    driver.Queue([](QWidget* dialog) {
      auto* settings = static_cast<cOptionsProxySettings*>(dialog);
      // The mode is looked up by the data stored with the entry, not by its position, so the order
      // of the list does not matter.
      settings->GetModeBox()->setCurrentIndex(settings->GetModeBox()->findData(1));
      settings->GetOkButton()->click();
    });
    proxy->trigger();
    EXPECT_EQ(driver.Handled(), 2);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Loading..."));
    ASSERT_TRUE(WaitForLoad(window));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Sign in"));
    EXPECT_EQ(service.Targets(LoginPath).size(), 3);
  }
  // This has to follow the block: by then the guards have restored the settings, so the former
  // proxy is put into effect. Inside the block it would apply the test's choice again.
  cContentServer::ApplyProxySettings();

  int closed = 0;
  QObject::connect(window, &cLoginWindow::Closed, [&closed] { ++closed; });
  window->close();
  // Exists() is false as soon as close() returns, while the object itself lives on until the event
  // loop deletes it.
  EXPECT_FALSE(cLoginWindow::Exists());
  EXPECT_TRUE(ProcessEventsUntil([&window] { return window.isNull(); }, 5000)) << "deleted when closed";
  EXPECT_EQ(closed, 1);
  QPointer<cLoginWindow> next = cLoginWindow::Instance();
  // The check is for non-null and not for a different address, since the new window may be given
  // the memory the old one freed.
  EXPECT_NE(next.data(), nullptr);
  CloseLeftWindow();
}

TEST(LoginWindow, APageThatFailsToLoadStillEndsSignIn)
{
  cScopedDeployment closedPort(
    {{QStringLiteral("contentApi"), QStringLiteral("http://127.0.0.1:%1/content").arg(UnusedLocalPort())}});
  QPointer<cLoginWindow> window = cLoginWindow::Instance();
  window->show();
  // Starts as true, so the false expected below must have come from the signal.
  bool ok = true;
  ASSERT_TRUE(WaitForLoad(window, &ok));
  EXPECT_FALSE(ok);
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Sign in"));
  CloseLeftWindow();
}

TEST(LoginWindow, AMessageBoxPostponesTheCloseAndClosedComesOnce)
{
  tSignInServiceFake service;
  QWidget owner;
  // Made directly and not through Instance(), since the case needs a parent. The owner on the
  // stack deletes the window at the end of the test.
  auto* window = new cLoginWindow(&owner);
  EXPECT_FALSE(window->testAttribute(Qt::WA_DeleteOnClose)) << "a window with a parent stays";
  // The owner stays hidden, and a plain child of a hidden widget is not visible either. The
  // isVisible() checks below need a window of its own.
  window->setWindowFlag(Qt::Window);
  window->show();
  int closed = 0;
  QObject::connect(window, &cLoginWindow::Closed, [&closed] { ++closed; });
  // The box is a child of the window and is opened with show(), which returns at once, so close()
  // can be called while the box is still up.
  auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("Note"), QStringLiteral("Wait"),
                              QMessageBox::Ok, window);
  box->show();
  window->close();
  EXPECT_TRUE(window->isVisible()) << "kept open while the box is";
  EXPECT_EQ(closed, 0);
  // The test does not call close() again: once the box is gone, the postponed close has to
  // complete by itself while events run.
  delete box;
  EXPECT_TRUE(ProcessEventsUntil([window] { return !window->isVisible(); }, 5000));
  EXPECT_EQ(closed, 1);
  // A second close event changes nothing.
  QCloseEvent again;
  QCoreApplication::sendEvent(window, &again);
  EXPECT_EQ(closed, 1);
}

TEST(LoginWindow, TheUserAgentComesFromTheEnvironmentThenTheSettings)
{
  // Each row sets up to four sources. In the fourth, the variable "2" is enough for the engine's
  // own agent although the setting says "0" and the setting's text is empty; in the fifth, "yes"
  // counts as not set.
  const struct {
    const char* what;
    const char* environmentAgent;   // null: unset
    const char* settingAgent;       // null: missing
    const char* settingDefault;     // null: missing
    const char* environmentDefault; // null: unset
    QString expected;               // null: the program's, empty: the engine's
  } cases[] = {
    {"the environment's text wins", "EnvAgent/1", "SetAgent/1", "1", "1", QStringLiteral("EnvAgent/1")},
    {"then the setting's text", nullptr, "SetAgent/1", "1", nullptr, QStringLiteral("SetAgent/1")},
    {"the setting for the engine's own", nullptr, nullptr, "1", nullptr, QString(QLatin1String(""))},
    {"the variable for the engine's own", nullptr, "", "0", "2", QString(QLatin1String(""))},
    {"a variable that is no number", nullptr, nullptr, nullptr, "yes", QString()},
    {"nothing set: the program's", nullptr, nullptr, nullptr, nullptr, QString()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    cScopedEnvironment agent("KELVO_SIGNIN_USERAGENT", c.environmentAgent ? QString::fromLatin1(c.environmentAgent)
                                                                          : QString());
    cScopedEnvironment useDefault("KELVO_SIGNIN_DEFAULTUSERAGENT",
                                  c.environmentDefault ? QString::fromLatin1(c.environmentDefault) : QString());
    cScopedSetting settingAgent("Option.SignInUserAgent", c.settingAgent);
    cScopedSetting settingDefault("Option.SignInDefaultUserAgent", c.settingDefault);
    const QString chosen = cLoginWindow::ChooseUserAgent();
    // Null and empty strings compare equal in Qt, so the comparison below could not tell the
    // program's agent from the engine's. This line keeps the two results apart.
    EXPECT_EQ(chosen.isNull(), c.expected.isNull());
    EXPECT_EQ(chosen, c.expected);
    // True for the last two rows: no default setting and no text from either source, an empty
    // setting counting as no text. There, choosing the agent also writes "0" as the setting.
    if (!c.settingDefault && !c.environmentAgent && !(c.settingAgent && *c.settingAgent))
      EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Option.SignInDefaultUserAgent")), QStringLiteral("0"))
        << "the default is stored";
  }
  // As the service sees it.
  tSignInServiceFake service;
  cScopedEnvironment agent("KELVO_SIGNIN_USERAGENT", QStringLiteral("SignInAgent/7"));
  // The variable is set before the window is made. The window is not shown, as making it is enough
  // to start the load.
  QPointer<cLoginWindow> window = cLoginWindow::Instance();
  ASSERT_TRUE(WaitForLoad(window));
  EXPECT_EQ(service.LastHeader(LoginPath, "User-Agent"), QByteArray("SignInAgent/7"));
  CloseLeftWindow();
}

// Every file below the folder, read whole.
QByteArray AllFilesBelow(const QString& folder)
{
  QByteArray contents;
  // The Hidden flag also lets the search enter hidden folders, where programs often keep their
  // settings.
  QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    QFile file(it.next());
    // A file that cannot be opened adds nothing to the result.
    if (file.open(QIODevice::ReadOnly))
      contents += file.readAll();
  }
  return contents;
}

// Waits until the page's session cookie reached the page object and its channel is
// open, so that its report can go.
bool WaitUntilThePageCanReport(cLoginWindow* window)
{
  cWebAPIInterface* api = window->GetPageApi();
  if (!ProcessEventsUntil([api] { return !api->GetSessionCookie().value().isEmpty(); }, 10000))
    return false;
  return ProcessEventsUntil(
    [window] {
      bool done = false;
      QString state;
      // The script's result arrives later through the callback, so each poll waits in a loop of
      // its own. Without an answer the state stays empty and the outer wait asks again.
      window->GetView()->page()->runJavaScript(QStringLiteral("document.getElementById('state').textContent"),
                                               [&](const QVariant& value) {
                                                 state = value.toString();
                                                 done = true;
                                               });
      ProcessEventsUntil([&done] { return done; }, 5000);
      return state == QLatin1String("connected");
    },
    20000);
}

TEST(LoginWindow, ASignInThroughThePageReachesEveryLaterRequest)
{
  // Checked before anything else, because the test saves the settings and reads every file below
  // the home folder.
  ASSERT_FALSE(qEnvironmentVariableIsEmpty("KELVO_TEST_PRIVATE_HOME")) << "the home is this run's own";
  tSignedOut signedOut;
  tScopedReportKey key;
  tSignInServiceFake service;
  // Capturing starts before the window is made, so the messages of the whole sign-in are searched
  // at the end.
  cLogCapture log;
  QPointer<cLoginWindow> window = cLoginWindow::Instance();
  int closed = 0;
  QObject::connect(window, &cLoginWindow::Closed, [&closed] { ++closed; });
  window->resize(640, 480);
  window->show();
  ASSERT_TRUE(WaitForLoad(window));
  ASSERT_TRUE(WaitUntilThePageCanReport(window));
  RunPast(300);
  SaveWindowScreenshot(window, QStringLiteral("login_window"));
  window->GetView()->page()->runJavaScript(QStringLiteral("report()"));
  ASSERT_TRUE(ProcessEventsUntil([&window] { return window.isNull(); }, 20000)) << "the report closes the window";
  EXPECT_EQ(closed, 1);
  const cUserSession& session = cUserSession::Instance();
  ASSERT_TRUE(session.IsSignedIn());
  EXPECT_TRUE(session.IsOnline());
  EXPECT_EQ(session.GetFullName(), QStringLiteral("Ada & Co Byron"));
  EXPECT_EQ(session.GetSessionToken(), service.fields.sessionToken);
  EXPECT_EQ(session.GetUser().sessionExpiry, QStringLiteral("2031-01-01T10:00:00Z"));
  EXPECT_EQ(cWebAPI::Instance().GetConnectionState(), cWebAPI::StateConnected);

  // A REST request of the content server carries the session.
  QPointer<QNetworkReply> reply = cContentServer::Instance().Get(service.Url(QStringLiteral("/content/after")));
  // The reply may be deleted before the test looks at it; the guarded pointer then turns null,
  // which ends the wait as well. The cookie is checked on the service's side and needs no reply
  // object.
  ASSERT_TRUE(ProcessEventsUntil([&reply] { return !reply || reply->isFinished(); }, 10000));
  if (reply)
    reply->deleteLater();
  EXPECT_TRUE(service.LastHeader(QStringLiteral("/content/after"), "Cookie")
                .contains("CS_SESSION=" + service.fields.sessionToken.toUtf8()));

  // No secret in the log, the settings or any file of the home folder.
  KelvoRc.Save();
  const QByteArray files = AllFilesBelow(QDir::homePath());
  const QString logged = log.Messages().join(QLatin1Char('\n'));
  // Shows that the fake did see a report with a hash, so the search below looks for a real value.
  ASSERT_EQ(service.lastHash.size(), 128);
  for (const QString& secret : {service.fields.sessionToken, service.fields.accessToken,
                                tSignInServiceFake::TestKeyDigits(), service.lastHash}) {
    EXPECT_FALSE(logged.contains(secret)) << secret.toStdString();
    EXPECT_FALSE(files.contains(secret.toUtf8())) << secret.toStdString();
  }
}

TEST(LoginWindow, ASpoiltReportThroughThePageStoresNothing)
{
  tSignedOut signedOut;
  tScopedReportKey key;
  tSignInServiceFake service;
  // Set before the report is sent: the window still closes, but the session must stay signed out
  // and the state as tSignedOut left it.
  service.spoilHash = true;
  QPointer<cLoginWindow> window = cLoginWindow::Instance();
  window->show();
  ASSERT_TRUE(WaitForLoad(window));
  ASSERT_TRUE(WaitUntilThePageCanReport(window));
  window->GetView()->page()->runJavaScript(QStringLiteral("report()"));
  ASSERT_TRUE(ProcessEventsUntil([&window] { return window.isNull(); }, 20000)) << "closed all the same";
  EXPECT_FALSE(cUserSession::Instance().IsSignedIn());
  EXPECT_EQ(cWebAPI::Instance().GetConnectionState(), cWebAPI::StateUnknown);
}

// The prompt: whether it shows, what it says and what it answers.
TEST(LoginPrompt, AnOnlineSessionPassesAtOnce)
{
  tSignedOut signedOut;
  SignInTestUser(QStringLiteral("Ada"), QStringLiteral("Byron"), QStringLiteral("ada@example.org"));
  cModalDriver driver(2000);
  // If a dialog did appear, this would dismiss it, and the test would fail on the count and the
  // result instead of waiting for a user.
  driver.Queue([](QWidget* dialog) { static_cast<QDialog*>(dialog)->reject(); });
  EXPECT_TRUE(cLoginMessageDialog(nullptr).Execute());
  EXPECT_EQ(driver.Handled(), 0) << "nothing shown";
}

TEST(LoginPrompt, TheLinkGoesOnlineAndTheConfirmedCheckAccepts)
{
  const struct {
    const char* what;
    bool signedIn;
    QString link;
  } cases[] = {
    {"a signed-in user gone offline", true, QStringLiteral("go online")},
    {"nobody signed in", false, QStringLiteral("login")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Made anew in each round, so the second case does not inherit the first one's user.
    tSignedOut signedOut;
    tSignInServiceFake service;
    if (c.signedIn) {
      SignInTestUser(QStringLiteral("Ada"), QStringLiteral("Byron"), QStringLiteral("ada@example.org"));
      // Keeps the user but ends the online state, which is why the link offers to go online and
      // not to log in.
      cUserSession::Instance().GoOffline();
    }
    cModalDriver driver;
    QString before;
    QString during;
    bool openWhileWaiting = false;
    // Runs inside Execute(), while the prompt is open. It gathers texts and states in locals,
    // which are compared after Execute() has returned.
    driver.Queue([&](QWidget* widget) {
      auto* dialog = static_cast<cLoginMessageDialog*>(widget);
      before = dialog->GetMessageLabel()->text();
      if (c.signedIn)
        SaveScreenshot(dialog, QStringLiteral("login_prompt_before"));
      // Any link target goes online.
      emit dialog->GetMessageLabel()->linkActivated(QStringLiteral("#ANYTHING"));
      during = dialog->GetMessageLabel()->text();
      openWhileWaiting = dialog->isVisible() && cWebAPI::Instance().IsRefreshing();
      if (c.signedIn)
        SaveScreenshot(dialog, QStringLiteral("login_prompt_after"));
    });
    cLoginMessageDialog prompt(nullptr);
    EXPECT_EQ(prompt.windowTitle(), QStringLiteral("Going online..."));
    // Without an OK button the user can only cancel; accepting is left to the confirmed check.
    EXPECT_EQ(prompt.GetOkButton(), nullptr);
    EXPECT_NE(prompt.GetCancelButton(), nullptr);
    EXPECT_TRUE(prompt.Execute());
    EXPECT_EQ(driver.Handled(), 1);
    EXPECT_EQ(before, QStringLiteral("This feature requires a connection to Kelvo's online servers.<p>Please <a "
                                     "href=\"#LOGIN\">%1</a> to access web content/resources or click Cancel to "
                                     "return to Kelvo.</p>")
                        .arg(c.link));
    EXPECT_EQ(during, QStringLiteral("Kelvo is going online.<br/>This dialog will be closed automatically."));
    EXPECT_TRUE(openWhileWaiting) << "the check's first signal (state 0) keeps it waiting";
    EXPECT_EQ(service.Targets(QStringLiteral("/content/actions/loginCheck")).size(), 1);
    // Acceptance means that the check was confirmed, not that someone is signed in: in the second
    // case Execute() returns true while the session is still not online.
    EXPECT_EQ(cUserSession::Instance().IsOnline(), c.signedIn) << "a confirmed session is online again";
  }
}

TEST(LoginPrompt, AFailedCheckIsShownUntilCancel)
{
  const struct {
    const char* what;
    bool offlineByChoice;
    QString text;
  } cases[] = {
    {"the services cannot be reached", false,
     QStringLiteral("Error connecting to the Kelvo online servers.<br/>Please check your internet connection and "
                    "try again.")},
    {"offline by choice", true, QStringLiteral("Internal error on login. Please, report this problem to ")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tSignedOut signedOut;
    cScopedDeployment closedPort(
      {{QStringLiteral("contentApi"), QStringLiteral("http://127.0.0.1:%1/content").arg(UnusedLocalPort())}});
    cScopedSetting offline("Option.Offline", c.offlineByChoice ? "1" : nullptr);
    cModalDriver driver(30000);
    QString shown;
    bool stayedOpen = false;
    driver.Queue([&](QWidget* widget) {
      auto* dialog = static_cast<cLoginMessageDialog*>(widget);
      emit dialog->GetMessageLabel()->linkActivated(QStringLiteral("#LOGIN"));
      // The check must have ended before the text is read, and the short extra wait gives a wrong
      // automatic close time to show. Only then is Cancel clicked, which makes Execute() return
      // false.
      ProcessEventsUntil([] { return !cWebAPI::Instance().IsRefreshing(); }, 25000);
      RunPast(100);
      shown = dialog->GetMessageLabel()->text();
      stayedOpen = dialog->isVisible();
      ClickButton(dialog, QStringLiteral("Cancel"));
    });
    EXPECT_FALSE(cLoginMessageDialog(nullptr).Execute());
    EXPECT_EQ(driver.Handled(), 1);
    EXPECT_TRUE(shown.startsWith(c.text)) << shown.toStdString();
    EXPECT_TRUE(stayedOpen);
  }
}

} // namespace LoginWindowTest
