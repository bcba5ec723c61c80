// The web API owner: the user agent, the web engine only with a GUI application, the
// determination of the connection state against a fake sign-in check, and the one
// profile load after a sign-in.
#include "cloud_service_fake.h"
#include "fake_secret_service.h"
#include "file_contents.h"
#include "local_http_server.h"
#include "scoped_deployment.h"
#include "scoped_environment.h"
#include "signed_in_user.h"
#include "wait_until.h"

#include "application/version.h"
#include "kelvorc.h"
#include "languages.h"
#include "webapi/credentialstore.h"
#include "webapi/usersession.h"
#include "webapi/webapi.h"
#include "webapi/webapiengine.h"
#include "webapi/webuserconfiguration.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QString>
#include <QSysInfo>

#include <gtest/gtest.h>

namespace WebApiOwnerTest {

// Drives the process-wide cWebAPI and cUserSession against a fake service and checks the states,
// signals and requests that result. RefreshConnectionState only starts a determination, so the
// ConnectionCheck fixture runs the event loop until IsRefreshing is false and records the state at
// each ConnectionChanged. A determination that ends connected leaves a profile load waiting for
// the next session change. The console case needs an application without a GUI, so one test starts
// this same program again with an environment variable that the other looks for. Owner, session
// and settings outlive a test, so changes to them are undone at its end.
const char* const LoginCheckTarget = "/content/actions/loginCheck?tenant=kelvo&v=1";

// The owner as the console and hosted modes have it: run by the test below in a
// process of its own whose application is no GUI application.
bool InConsoleProcess()
{
  // Unset and empty both mean the ordinary test run; the parent test sets the variable to 1.
  return !qEnvironmentVariableIsEmpty("KELVO_TEST_CORE_APPLICATION");
}

TEST(WebApiConsole, TheOwnerWorksWithoutAnEngine)
{
  if (!InConsoleProcess())
    GTEST_SKIP() << "runs in the console process";
  ASSERT_FALSE(qobject_cast<QGuiApplication*>(QCoreApplication::instance()));
  // The variable must still be there before the first call of Instance() and gone after it, which
  // shows that creating the owner removes it. Code that runs earlier in this process must
  // therefore not touch the owner.
  ASSERT_TRUE(qEnvironmentVariableIsSet("QTWEBENGINE_REMOTE_DEBUGGING")) << "set for this process";
  cWebAPI& api = cWebAPI::Instance();
  EXPECT_FALSE(qEnvironmentVariableIsSet("QTWEBENGINE_REMOTE_DEBUGGING")) << "no debugging port for any page";
  EXPECT_EQ(api.GetEngine(), nullptr);
  EXPECT_FALSE(api.GetUserConfiguration().IsBusy());
  EXPECT_TRUE(GetUserAgent().startsWith(QStringLiteral("Kelvo/9.6.2 (")));
  // Offline by choice settles the state within the call: the checks below follow directly, with no
  // event loop in between. The two changes are the start and the end of the determination.
  KelvoRc.Set(QStringLiteral("Option.Offline"), QStringLiteral("1"));
  int changes = 0;
  QObject::connect(&api, &cWebAPI::ConnectionChanged, [&changes] { ++changes; });
  api.RefreshConnectionState();
  EXPECT_EQ(api.GetConnectionState(), cWebAPI::StateOffline);
  EXPECT_EQ(changes, 2);
  KelvoRc.Remove(QStringLiteral("Option.Offline"));
}

TEST(WebApiOwner, WithoutAGuiApplicationThereIsNoEngineButTheRestWorks)
{
  // Without this the child, if run with a wider filter, would start children of its own.
  if (InConsoleProcess())
    GTEST_SKIP() << "the console process runs the test above";
  QProcess child;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("KELVO_TEST_CORE_APPLICATION"), QStringLiteral("1"));
  environment.insert(QStringLiteral("QTWEBENGINE_REMOTE_DEBUGGING"), QStringLiteral("9222"));
  child.setProcessEnvironment(environment);
  // One merged stream lets the failure messages below show both the test output and the warnings
  // of the child.
  child.setProcessChannelMode(QProcess::MergedChannels);
  child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=WebApiConsole.*")});
  ASSERT_TRUE(child.waitForFinished(120000));
  const QString output = QString::fromLocal8Bit(child.readAll());
  EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
  // A skipped test also ends with exit code 0, so the exit code alone would not show that the
  // console test ran. The output must count one passed test and mention no skipped one.
  EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
  EXPECT_FALSE(output.contains(QStringLiteral("SKIPPED"))) << output.toStdString();
}

TEST(WebApiOwner, TheUserAgentNamesVersionSystemAndLanguage)
{
  const QString agent = GetUserAgent();
  // The first comparison fixes the layout, the second the values: with kernel 6.1.0 and language
  // en the text is Kelvo/9.6.2 (Linux_6.1.0; en). A new program version has to be entered in the
  // second one and in the console test.
  EXPECT_EQ(agent, QStringLiteral("Kelvo/%1 (%2; %3)").arg(GetVersionString(), GetOsName(), GetUiLanguage()));
  EXPECT_EQ(agent, QStringLiteral("Kelvo/9.6.2 (Linux_%1; %2)").arg(QSysInfo::kernelVersion(), GetUiLanguage()));
  EXPECT_FALSE(qEnvironmentVariableIsSet("QTWEBENGINE_REMOTE_DEBUGGING"));
  ASSERT_NE(cWebAPI::Instance().GetEngine(), nullptr) << "a GUI application has the engine";
}

// Each determination announces its start and its end; the state between is 0.
class ConnectionCheck : public ::testing::Test {
protected:
  // The fake service is a member and so exists before the sign-in. The watcher is the context of
  // the connection, which therefore ends with the fixture although the owner lives on.
  void SetUp() override
  {
    SignInTestUser(QStringLiteral("Ada"), QStringLiteral("Byron"), QStringLiteral("ada@example.org"),
                   QStringLiteral("u7"), QStringLiteral("tok-7"));
    QObject::connect(&cWebAPI::Instance(), &cWebAPI::ConnectionChanged, &watcher, [this] {
      heard << cWebAPI::Instance().GetConnectionState();
    });
  }
  void TearDown() override
  {
    // One test shortens the time to 300 ms; the owner is shared, so the longer time is set again
    // for the tests that follow.
    cWebAPI::SetConnectionCheckTimeout(20000);
    KelvoRc.Remove(QStringLiteral("Option.Offline"));
    cUserSession::Instance().SignOut();
    // Back to 0, the state of a determination that has not ended, so the next test does not start
    // from this one's result.
    SetTestConnectionState(0);
  }
  // Runs one determination to its end.
  int Determine()
  {
    // Cleared first, so that the list holds the signals of this determination alone, such as 0
    // followed by StateConnected.
    heard.clear();
    cWebAPI::Instance().RefreshConnectionState();
    EXPECT_TRUE(ProcessEventsUntil([] { return !cWebAPI::Instance().IsRefreshing(); }, 15000));
    return cWebAPI::Instance().GetConnectionState();
  }

  // The tests add an answer for the same target again in each pass and count on the latest one
  // being served.
  tCloudServiceFake service;
  QObject watcher;
  QList<int> heard;
};

TEST_F(ConnectionCheck, TheAnswerOfTheSignInCheckGivesTheState)
{
  // Only a status of 200 with an object whose signedIn is the boolean true confirms the user. The
  // text "true", an array and a 500 with an otherwise good body all give StateNotConfirmed, which
  // is distinct from StateUnreachable because the service did answer.
  const struct {
    const char* what;
    int status;
    QByteArray body;
    int state;
  } cases[] = {
    {"signed in", 200, R"({"signedIn": true})", cWebAPI::StateConnected},
    {"not confirmed", 200, R"({"signedIn": false})", cWebAPI::StateNotConfirmed},
    {"a text for true", 200, R"({"signedIn": "true"})", cWebAPI::StateNotConfirmed},
    {"no object", 200, R"([true])", cWebAPI::StateNotConfirmed},
    {"service error", 500, R"({"signedIn": true})", cWebAPI::StateNotConfirmed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    service.AddJson(QLatin1String(LoginCheckTarget), c.body, c.status);
    const int before = service.Recorded().size();
    EXPECT_EQ(Determine(), c.state);
    EXPECT_EQ(heard, (QList<int>{0, c.state})) << "announced at the start and at the end";
    // Exactly one request belongs to each determination; the assertion also makes sure that last()
    // below has an element and that it is the new one.
    ASSERT_EQ(service.Recorded().size(), before + 1);
    const tHttpRecorded& request = service.Recorded().last();
    EXPECT_EQ(request.method, QByteArray("GET"));
    EXPECT_TRUE(request.headers.contains("User-Agent: " + GetUserAgent().toLatin1()));
    // The token of the fixture's sign-in, tok-7, travels as a cookie.
    EXPECT_TRUE(request.headers.contains("CS_SESSION=tok-7")) << request.headers.toStdString();
  }
  // The same state once more is announced all the same.
  EXPECT_EQ(Determine(), cWebAPI::StateNotConfirmed);
  // The route of the last case still answers 500, so the state ends where it was, and yet 0 and
  // the result are both announced.
  EXPECT_EQ(heard.size(), 2);
}

TEST_F(ConnectionCheck, NoAnswerInTimeOrNoServiceIsUnreachable)
{
  tCloudRoute silent;
  silent.target = QLatin1String(LoginCheckTarget);
  silent.body = R"({"signedIn": true})";
  // The answer would confirm the sign-in but comes after 5000 ms, while the check waits 300 ms. A
  // result in under 4000 ms can therefore not have waited for it.
  silent.delayMs = 5000;
  service.AddRoute(silent);
  cWebAPI::SetConnectionCheckTimeout(300);
  QElapsedTimer clock;
  clock.start();
  EXPECT_EQ(Determine(), cWebAPI::StateUnreachable);
  EXPECT_LT(clock.elapsed(), 4000) << "the check gave up after its time";
  EXPECT_EQ(heard, (QList<int>{0, cWebAPI::StateUnreachable}));

  // Until the end of the test the content address leads to a port where nobody listens. A refused
  // connection has to give the same state as a silent service.
  cScopedDeployment closed{{QStringLiteral("contentApi"), QStringLiteral("http://127.0.0.1:%1/content").arg(UnusedLocalPort())}};
  EXPECT_EQ(Determine(), cWebAPI::StateUnreachable);
  EXPECT_EQ(heard, (QList<int>{0, cWebAPI::StateUnreachable}));
}

TEST_F(ConnectionCheck, OfflineByChoiceSendsNothing)
{
  KelvoRc.Set(QStringLiteral("Option.Offline"), QStringLiteral("1"));
  EXPECT_EQ(Determine(), cWebAPI::StateOffline);
  EXPECT_EQ(heard, (QList<int>{0, cWebAPI::StateOffline}));
  // The two announcements come as usual, but the fake must not have seen a single request, not
  // even the sign-in check.
  EXPECT_TRUE(service.Recorded().isEmpty());
}

// After a determination that ends signed in, the next change of the session loads the
// profile once; a load that fails drops the two analytics answers.
TEST_F(ConnectionCheck, TheProfileIsLoadedOnceAfterASignIn)
{
  const struct {
    const char* what;
    int status;
    QByteArray optIn;
    QByteArray analytics;
    bool kept; // the two analytics answers stay
  } cases[] = {
    {"the service fails", 500, R"({"Message": "down"})", R"({"Message": "down"})", false},
    {"the service answers", 200, R"({"optin": false})",
     R"({"desktopAnalyticsProgram": true, "googleAnalytics": false, "communicationUpdated": true})", true},
  };
  service.AddJson(QLatin1String(LoginCheckTarget), R"({"signedIn": true})");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    service.AddJson(QStringLiteral("/content/actions/kilnorUserProxy/userprofile/v1/users/@me"), c.optIn, c.status);
    service.AddJson(QStringLiteral("/content/actions/preferences/kelvo"), c.analytics, c.status);
    // Both answers are set before each pass, so the failing load has something to drop and the
    // successful one something to keep.
    KelvoRc.Set(QStringLiteral("System.Analytics.AnonymousAnalytics"), QStringLiteral("1"));
    KelvoRc.Set(QStringLiteral("System.Analytics.Communication"), QStringLiteral("1"));
    // The fake keeps its targets over both passes, so the counts are compared with this start
    // value: 0 in the first pass and 1 in the second. A load asks each of the two addresses once,
    // which is why the same number also serves for /users/@me.
    const int loadsBefore = service.Targets().filter(QStringLiteral("/actions/preferences/kelvo")).size();
    EXPECT_EQ(Determine(), cWebAPI::StateConnected);
    EXPECT_EQ(Determine(), cWebAPI::StateConnected);
    EXPECT_EQ(service.Targets().filter(QStringLiteral("/users/@me")).size(), loadsBefore)
        << "nothing before the session changes";
    // The token has to differ from the current one, since an equal record is not announced and
    // would not start the load. The case name keeps the tokens of the two passes apart.
    SetTestSessionToken(QStringLiteral("tok-8-") + QLatin1String(c.what));
    ASSERT_TRUE(ProcessEventsUntil([] { return !cWebAPI::Instance().GetUserConfiguration().IsBusy(); }, 10000));
    RunPast(100);
    EXPECT_EQ(KelvoRc.Contains(QStringLiteral("System.Analytics.AnonymousAnalytics")), c.kept);
    EXPECT_EQ(KelvoRc.Contains(QStringLiteral("System.Analytics.Communication")), c.kept);
    SetTestSessionToken(QStringLiteral("tok-9-") + QLatin1String(c.what));
    // A load that must not happen can only be shown by giving it time to arrive.
    RunPast(200);
    EXPECT_EQ(service.Targets().filter(QStringLiteral("/actions/preferences/kelvo")).size(), loadsBefore + 1)
        << "one load for both determinations and none for the later change";
  }
  KelvoRc.Remove(QStringLiteral("System.Analytics.AnonymousAnalytics"));
}

// The session store: who is signed in, the announcements, and where the record lives.
TEST(UserSession, TheRecordGoesWithTheSignInAndIsAnnounced)
{
  cUserSession& session = cUserSession::Instance();
  int changes = 0;
  QObject watcher;
  QObject::connect(&session, &cUserSession::Changed, &watcher, [&changes] { ++changes; });
  // The full name has a space only between two parts: with one of them empty, the other stands
  // alone.
  const struct {
    const char* first;
    const char* last;
    const char* full;
  } names[] = {{"Ada", "Byron", "Ada Byron"}, {"Ada", "", "Ada"}, {"", "Byron", "Byron"}};
  for (const auto& n : names) {
    SCOPED_TRACE(n.full);
    SignInTestUser(QLatin1String(n.first), QLatin1String(n.last), QStringLiteral("a@b"), QStringLiteral("u1"),
                   QStringLiteral("t1"));
    EXPECT_EQ(session.GetFullName(), QLatin1String(n.full));
  }
  // The three records differ only in the name, and that is enough for a change each.
  EXPECT_EQ(changes, 3);
  EXPECT_TRUE(session.IsSignedIn());
  EXPECT_TRUE(session.IsOnline());
  EXPECT_EQ(GetSessionToken(), QStringLiteral("t1"));
  EXPECT_EQ(cWebAPI::GetSignedInUserId(), QStringLiteral("u1"));
  SetTestSessionToken(QStringLiteral("t1"));
  EXPECT_EQ(changes, 3) << "the same record is no change";
  // Going offline keeps the record, so the user stays signed in and only IsOnline turns false;
  // signing out clears token, user id and name as well.
  session.GoOffline();
  EXPECT_EQ(changes, 4);
  EXPECT_TRUE(session.IsSignedIn());
  EXPECT_FALSE(session.IsOnline());
  session.SignOut();
  EXPECT_EQ(changes, 5);
  EXPECT_FALSE(session.IsSignedIn());
  EXPECT_FALSE(session.IsOnline());
  EXPECT_TRUE(GetSessionToken().isEmpty());
  EXPECT_TRUE(cWebAPI::GetSignedInUserId().isEmpty());
  EXPECT_TRUE(session.GetFullName().isEmpty());
}

TEST(UserSession, TheRecordLivesInTheCredentialStoreOnly)
{
  SignInTestUser(QStringLiteral("Ada"), QStringLiteral("Byron"), QStringLiteral("ada@example.org"), QStringLiteral("u2"),
                 QStringLiteral("session-secret-2"));
  const QString stored = cCredentialStore::Instance().Read(cUserSession::StoreName());
  EXPECT_TRUE(stored.contains(QStringLiteral("session-secret-2")));
  EXPECT_TRUE(stored.contains(QStringLiteral("ada@example.org")));
  // Saved while the user is signed in, so that a token held among the settings would now be in the
  // file.
  ASSERT_TRUE(KelvoRc.Save());
  EXPECT_FALSE(ReadFileBytes(KelvoRc.GetFileName()).contains("session-secret-2")) << "never in the settings";
  cUserSession::Instance().SignOut();
  EXPECT_TRUE(cCredentialStore::Instance().Read(cUserSession::StoreName()).isEmpty()) << "the sign-out forgets it";
}

// With the desktop's Secret Service the record goes there and nowhere else (run on a
// private bus by the credential store's tests).
TEST_F(SecretServiceOnBus, TheSessionRecordLivesInTheService)
{
  SignInTestUser(QStringLiteral("Ada"), QStringLiteral("Byron"), QStringLiteral("ada@example.org"), QStringLiteral("u3"),
                 QStringLiteral("session-secret-3"));
  const auto items = service->Items();
  // The whole record is one item, found by the name that StoreName gives. The assertion also
  // guards the calls of first() below.
  ASSERT_EQ(items.size(), 1);
  EXPECT_EQ(items.first().attributes.value(QStringLiteral("name")), cUserSession::StoreName());
  EXPECT_TRUE(items.first().secret.contains("session-secret-3"));
  // Compared as bytes: the record is JSON written without a space after the colon.
  EXPECT_TRUE(items.first().secret.contains("\"userId\":\"u3\""));
  cUserSession::Instance().SignOut();
  EXPECT_TRUE(service->Items().isEmpty()) << "the sign-out removes it from the service";
}

} // namespace WebApiOwnerTest
