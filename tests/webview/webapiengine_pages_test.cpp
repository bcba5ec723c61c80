// The views of the web engine object as the pages and the service see them: the session
// cookie by domain, the user agent and language sent, the channel a page finds, the
// numeric locale, the proxy's credentials, the About page and the clearing of the
// named profiles.
#include "page_script.h"
#include "webapi/webapi.h"
#include "webapi/webapiengine.h"

#include "dialog_driver.h"
#include "scoped_environment.h"
#include "screenshot.h"
#include "local_http_server.h"
#include "scoped_setting.h"
#include "signed_in_user.h"
#include "signin_service_fake.h"
#include "url_catcher.h"
#include "wait_until.h"

#include "application/version.h"
#include "UI/ControlPanel/controlpanelapiinterface.h"
#include "editor/aboutkelvodialog.h"
#include "files.h"
#include "kelvorc.h"
#include "webapi/credentialstore.h"
#include "languages.h"
#include "webapi/usersession.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QNetworkCookie>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QVariant>
#include <QWebChannel>
#include <QWebEngineCookieStore>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <vector>

namespace WebEnginePagesTest {

// The cookies named CS_SESSION a profile's store tells of. The store tells of a cookie
// set for a new view only when its own thread gets to it, which a loaded machine delays
// by seconds: where one is expected, the wait lasts until it has come, and a little
// longer for a second one that must not be there; where none is, for a fixed time.
QList<QNetworkCookie> SessionCookies(QWebEngineProfile* profile, bool oneExpected)
{
  QList<QNetworkCookie> cookies;
  QObject receiver;
  QObject::connect(profile->cookieStore(), &QWebEngineCookieStore::cookieAdded, &receiver,
                   [&cookies](const QNetworkCookie& cookie) {
                     if (cookie.name() == "CS_SESSION")
                       cookies << cookie;
                   });
  profile->cookieStore()->loadAllCookies();
  if (oneExpected)
    ProcessEventsUntil([&cookies] { return !cookies.isEmpty(); }, 60000);
  RunPast(oneExpected ? 500 : 1500);
  return cookies;
}

// The cookies a page of the profile sends to the server with its request: what the
// profile's store holds for the server's host as the page is loaded. Empty when no
// request came.
QByteArray CookiesSent(QWebEngineProfile* profile, tHttpServer& server)
{
  static int asked = 0;
  const QString path = QStringLiteral("/cookies/%1").arg(++asked);
  QWebEnginePage page(profile);
  bool loaded = false;
  QObject::connect(&page, &QWebEnginePage::loadFinished, [&loaded](bool) { loaded = true; });
  page.load(QUrl(server.Url(path)));
  if (!ProcessEventsUntil([&loaded] { return loaded; }, 60000))
    return QByteArray();
  for (const tHttpRecorded& request : server.Recorded()) {
    if (request.path != path)
      continue;
    for (const QByteArray& line : request.headers.split('\n'))
      if (line.toLower().startsWith("cookie:"))
        return line.mid(7).trimmed();
    return QByteArray("(none)");
  }
  return QByteArray();
}

bool Loaded(QWebEngineView* view, int limitMs = 20000)
{
  bool done = false;
  QObject::connect(view, &QWebEngineView::loadFinished, [&done](bool) { done = true; });
  return ProcessEventsUntil([&done] { return done; }, limitMs);
}

TEST(WebEnginePages, TheSessionCookieGoesToTheDomainAskedFor)
{
  tSignInServiceFake service;
  SignInTestUser(QStringLiteral("Ada"), QStringLiteral("Byron"), QStringLiteral("ada@example.org"), QString(),
                 QStringLiteral("tok-1"));
  cWebAPIEngine& engine = *cWebAPI::Instance().GetEngine();
  const struct {
    const char* what;
    QString domain;
    QString expected; // null: no cookie
    bool secure;
  } cases[] = {
    // The fake is reached over plain http: a secure cookie would never reach it.
    {"null: the content API's host", QString(), QStringLiteral("127.0.0.1"), false},
    {"empty: none", QString(QLatin1String("")), QString(), false},
    {"another domain", QStringLiteral(".example.org"), QStringLiteral(".example.org"), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<QWebEngineView> view(
      engine.CreateView(QUrl(QStringLiteral("about:blank")), nullptr, QString(), nullptr, c.domain, QString()));
    QWebEngineProfile* profile = view->page()->profile();
    const QList<QNetworkCookie> cookies = SessionCookies(profile, !c.expected.isNull());
    if (c.expected.isNull()) {
      EXPECT_TRUE(cookies.isEmpty());
      continue;
    }
    ASSERT_EQ(cookies.size(), 1);
    EXPECT_EQ(cookies[0].domain(), c.expected);
    EXPECT_EQ(cookies[0].value(), QByteArray("tok-1"));
    EXPECT_EQ(cookies[0].path(), QStringLiteral("/"));
    EXPECT_EQ(cookies[0].isSecure(), c.secure);
    EXPECT_TRUE(cookies[0].isSessionCookie());
    // A new sign-in while the page is open rewrites the cookie with its token.
    QList<QNetworkCookie> rewritten;
    QObject receiver;
    QObject::connect(profile->cookieStore(), &QWebEngineCookieStore::cookieAdded, &receiver,
                     [&rewritten](const QNetworkCookie& cookie) { rewritten << cookie; });
    SetTestSessionToken(QStringLiteral("tok-2"));
    ASSERT_TRUE(ProcessEventsUntil([&rewritten] { return !rewritten.isEmpty(); }));
    EXPECT_EQ(rewritten.last().value(), QByteArray("tok-2"));
    SetTestSessionToken(QStringLiteral("tok-1"));
  }
  cUserSession::Instance().SignOut();
}

TEST(WebEnginePages, TheServiceSeesTheUserAgentAndLanguageAskedFor)
{
  tSignInServiceFake service;
  cWebAPIEngine& engine = *cWebAPI::Instance().GetEngine();
  const QString engineOwn = QWebEngineProfile().httpUserAgent();
  ASSERT_TRUE(engineOwn.contains(QLatin1String("QtWebEngine"))) << engineOwn.toStdString();
  const struct {
    const char* what;
    QString userAgent;
    QString expected;
  } cases[] = {
    {"null: the program's", QString(), GetUserAgent()},
    {"empty: the engine's own", QString(QLatin1String("")), engineOwn},
    {"a text of its own", QStringLiteral("KelvoPageTest/3.1"), QStringLiteral("KelvoPageTest/3.1")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QString path = QStringLiteral("/page/%1").arg(&c - cases);
    std::unique_ptr<QWebEngineView> view(
      engine.CreateView(QUrl(service.Url(path)), nullptr, QString(), nullptr, QString(), c.userAgent));
    ASSERT_TRUE(Loaded(view.get()));
    EXPECT_EQ(QString::fromUtf8(service.LastHeader(path, "User-Agent")), c.expected);
    EXPECT_TRUE(QString::fromUtf8(service.LastHeader(path, "Accept-Language")).startsWith(GetUiLanguage()));
  }
}

TEST(WebEnginePages, APageFindsTheChannelOnlyWithObjects)
{
  cWebAPIEngine& engine = *cWebAPI::Instance().GetEngine();
  cWebAPIInterfaceBasic first;
  cWebAPIInterfaceBasic second;
  const struct {
    const char* what;
    QHash<QString, QObject*> objects;
    QString expected;
  } cases[] = {
    {"none", {}, QStringLiteral("none")},
    {"two", {{QStringLiteral("First"), &first}, {QStringLiteral("Second"), &second}}, QStringLiteral("found")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<QWebEngineView> view(engine.CreateViewWithObjects(
      QUrl(QStringLiteral("qrc:///resources/web/about/about.html")), c.objects, nullptr, QString(QLatin1String("")),
      QString()));
    ASSERT_TRUE(Loaded(view.get()));
    EXPECT_EQ(RunPageScript(view.get(), QStringLiteral("(typeof qt !== 'undefined' && qt.webChannelTransport) ? "
                                                   "'found' : 'none'"))
                .toString(),
              c.expected);
    if (!c.objects.isEmpty())
      EXPECT_EQ(view->page()->webChannel()->registeredObjects().size(), 2);
  }
}

TEST(WebEnginePages, AViewLeavesTheNumericLocaleOfTheCRuntimeAtC)
{
  // A German locale of this test's own, with its decimal comma, made in a private folder
  // from the system's locale sources and character maps (Debian's "locales" package,
  // which scripts/install-deps.sh installs). Without them the test cannot show anything,
  // so it fails and says why rather than passing unseen.
  ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("localedef")).isEmpty())
    << "no localedef to make a German locale with";
  ASSERT_TRUE(QFileInfo::exists(QStringLiteral("/usr/share/i18n/locales/de_DE")) &&
              QFileInfo::exists(QStringLiteral("/usr/share/i18n/charmaps/UTF-8.gz")))
    << "the locale sources and character maps are missing: install Debian's \"locales\" package";
  QTemporaryDir locales;
  QProcess localedef;
  localedef.start(QStringLiteral("localedef"),
                  {QStringLiteral("-i"), QStringLiteral("de_DE"), QStringLiteral("-f"), QStringLiteral("UTF-8"),
                   locales.filePath(QStringLiteral("de_DE.UTF-8"))});
  ASSERT_TRUE(localedef.waitForFinished(60000));
  const std::string report = localedef.readAllStandardError().toStdString();
  ASSERT_EQ(localedef.exitCode(), 0) << "localedef could not make the German locale: " << report;
  cScopedEnvironment path("LOCPATH", locales.path());
  ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr) << report;
  char text[16];
  std::snprintf(text, sizeof text, "%.1f", 2.5);
  ASSERT_STREQ(text, "2,5") << "the locale has its comma";
  std::unique_ptr<QWebEngineView> view(cWebAPI::Instance().GetEngine()->CreateView(
    QUrl(QStringLiteral("about:blank")), nullptr, QString(), nullptr, QString(QLatin1String("")), QString()));
  EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
  std::snprintf(text, sizeof text, "%.1f", 2.5);
  EXPECT_STREQ(text, "2.5");
}

TEST(WebEnginePages, TheAboutPageShowsTheProgramsFactsAndItsLinksLeave)
{
  tUrlCatcher browser(QStringLiteral("https"));
  std::unique_ptr<QWebEngineView> view(cWebAPI::Instance().GetEngine()->CreateAboutView());
  EXPECT_EQ(view->windowTitle(), QStringLiteral("About Kelvo"));
  EXPECT_EQ(view->page()->profile(), cWebAPI::Instance().GetEngine()->GetControlPanelProfile());
  auto* api = qobject_cast<cControlPanelAPIInterface*>(
    view->page()->webChannel()->registeredObjects().value(QStringLiteral("KelvoApi")));
  ASSERT_NE(api, nullptr);
  view->resize(800, 400);
  view->show();
  ASSERT_TRUE(ProcessEventsUntil(
    [&view] { return RunPageScript(view.get(), QStringLiteral("document.body.getAttribute('data-filled')")).toString() ==
                     QLatin1String("true"); },
    20000));
  EXPECT_EQ(RunPageScript(view.get(), QStringLiteral("document.getElementById('version-number').textContent")).toString(),
            GetVersionString());
  EXPECT_EQ(RunPageScript(view.get(), QStringLiteral("document.getElementById('release-year').textContent")).toString(),
            QString::number(GetBuildDateTime().date().year()));
  const int notices = api->GetReleaseNotes().value(QStringLiteral("license")).toArray().size();
  ASSERT_GT(notices, 0);
  EXPECT_EQ(RunPageScript(view.get(), QStringLiteral("document.querySelectorAll('#notices .notice').length")).toInt(),
            notices);
  RunPast(300);
  SaveWindowScreenshot(view.get(), QStringLiteral("about_view"));
  const QUrl page = view->url();
  RunPageScript(view.get(), QStringLiteral("document.getElementById('terms').click()"));
  ASSERT_TRUE(ProcessEventsUntil([&browser] { return !browser.opened.isEmpty(); }, 20000));
  EXPECT_EQ(browser.opened[0], QUrl(QStringLiteral("https://www.kelvo.com/legal/terms")));
  EXPECT_EQ(view->url(), page) << "the About view itself does not navigate";
  // The dialog shows that view.
  cAboutKelvoDialog dialog(nullptr);
  EXPECT_NE(qobject_cast<QWebEngineView*>(dialog.GetPage()), nullptr);
  EXPECT_EQ(dialog.GetPage()->windowTitle(), QStringLiteral("About Kelvo"));
}

TEST(WebEnginePages, ClearingForgetsTheNamedProfilesCookiesButNotTheDefaults)
{
  cWebAPIEngine& engine = *cWebAPI::Instance().GetEngine();
  const QList<QWebEngineProfile*> named = {engine.GetControlPanelProfile(), engine.GetPackageEditorProfile()};
  const QList<QWebEngineProfile*> all = named + QList<QWebEngineProfile*>{QWebEngineProfile::defaultProfile()};
  // A stored profile's cookie store works once a page of the profile has loaded.
  std::vector<std::unique_ptr<QWebEnginePage>> pages;
  for (QWebEngineProfile* profile : all) {
    pages.push_back(std::make_unique<QWebEnginePage>(profile));
    bool loaded = false;
    QObject::connect(pages.back().get(), &QWebEnginePage::loadFinished, [&loaded](bool) { loaded = true; });
    pages.back()->setHtml(QStringLiteral("<p>in use</p>"));
    ASSERT_TRUE(ProcessEventsUntil([&loaded] { return loaded; }, 20000));
  }
  // A session cookie and a kept one in each store, of the host of a local server whose
  // pages show what the store holds; the kept one is on disk for the next run unless the
  // clearing takes it. Not named CS_SESSION: the secure session cookie that pages of the
  // content API host got earlier in this run may not be overwritten from plain http.
  tHttpServer server([](const tHttpRequest&) { return HttpReply("200 OK", "Content-Type: text/html\r\n", "<p>seen</p>"); });
  QHash<QWebEngineProfile*, int> held;
  QObject receiver;
  for (QWebEngineProfile* profile : all) {
    QObject::connect(profile->cookieStore(), &QWebEngineCookieStore::cookieAdded, &receiver,
                     [&held, profile](const QNetworkCookie& cookie) {
                       if (cookie.value() == "left")
                         ++held[profile];
                     });
    profile->cookieStore()->setCookie(
      MakeSessionCookie("CS_LEFT", QStringLiteral("left"), QStringLiteral("127.0.0.1"), false));
    QNetworkCookie kept = MakeSessionCookie("CS_KEPT", QStringLiteral("left"), QStringLiteral("127.0.0.1"), false);
    kept.setExpirationDate(QDateTime::currentDateTimeUtc().addDays(2));
    profile->cookieStore()->setCookie(kept);
  }
  for (QWebEngineProfile* profile : all)
    ASSERT_TRUE(ProcessEventsUntil([&held, profile] { return held.value(profile) == 2; }, 20000))
      << profile->storageName().toStdString();
  // What a loaded machine does by chance, made certain: the storage of one profile is
  // replaced, as clearing its cache does, while it holds the session cookie. The cookie
  // goes with that storage, and no store tells of its removal.
  QWebEngineProfile* replaced = engine.GetPackageEditorProfile();
  const int cacheSize = replaced->httpCacheMaximumSize();
  replaced->setHttpCacheMaximumSize(cacheSize + 1024 * 1024);
  engine.ClearProfiles();
  // The clearing sends its rounds again until the store confirms one; on a loaded machine
  // the storage that clearing the cache brings up has taken longer than twenty seconds.
  // Then a page of each profile shows what its store holds now: a removal signal proves
  // nothing for a cookie that left with a replaced storage.
  ASSERT_TRUE(ProcessEventsUntil([&engine] { return engine.ProfilesCleared(); }, 90000)) << "the clearing confirmed";
  for (QWebEngineProfile* profile : named)
    EXPECT_EQ(CookiesSent(profile, server).toStdString(), "(none)") << profile->storageName().toStdString();
  const QByteArray kept = CookiesSent(QWebEngineProfile::defaultProfile(), server);
  EXPECT_TRUE(kept.contains("CS_LEFT=left") && kept.contains("CS_KEPT=left"))
    << "the default profile keeps its own: " << kept.toStdString();
  replaced->setHttpCacheMaximumSize(cacheSize);
  QWebEngineProfile::defaultProfile()->cookieStore()->deleteAllCookies();
}

// The child half of the next test: a run against the BETA back end.
TEST(WebEngineProfilesChild, AreKeptInTheFolderOfTheBackEnd)
{
  if (qEnvironmentVariableIsEmpty("KELVO_TEST_WEB_CACHE_CHILD"))
    GTEST_SKIP() << "runs in the child process of WebEngineProfiles.KeepTheirDataApartPerBackEnd";
  const QString root = GetAppDataDirectory() + QStringLiteral("/BETA/WebCache");
  EXPECT_EQ(GetWebCacheDirectory(), root);
  cWebAPIEngine& engine = *cWebAPI::Instance().GetEngine();
  const struct {
    QWebEngineProfile* profile;
    const char* folder;
  } rows[] = {{engine.GetControlPanelProfile(), "ControlPanel"},
              {engine.GetPackageEditorProfile(), "PackageEditor"},
              {QWebEngineProfile::defaultProfile(), "Default"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.folder);
    EXPECT_EQ(row.profile->persistentStoragePath(), root + QLatin1Char('/') + QLatin1String(row.folder));
    EXPECT_EQ(row.profile->cachePath(), root + QLatin1Char('/') + QLatin1String(row.folder));
  }
}

TEST(WebEngineProfiles, KeepTheirDataApartPerBackEnd)
{
  QProcess child;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("KELVO_TEST_WEB_CACHE_CHILD"), QStringLiteral("1"));
  environment.insert(QStringLiteral("KELVODEVENVIRONMENT"), QStringLiteral("BETA"));
  child.setProcessEnvironment(environment);
  child.setProcessChannelMode(QProcess::MergedChannels);
  child.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--gtest_filter=WebEngineProfilesChild.*")});
  ASSERT_TRUE(child.waitForFinished(120000));
  const QString output = QString::fromLocal8Bit(child.readAll());
  EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
  EXPECT_TRUE(output.contains(QLatin1String("[  PASSED  ] 1 test"))) << output.toStdString();
  EXPECT_EQ(GetWebCacheDirectory(), GetAppDataDirectory() + QStringLiteral("/WebCache")) << "this run's own";
}

} // namespace WebEnginePagesTest

namespace WebEnginePagesTest {

// A page of the profile, loaded: a stored profile's cookie store answers from then on.
std::unique_ptr<QWebEnginePage> PageInUse(QWebEngineProfile* profile)
{
  auto page = std::make_unique<QWebEnginePage>(profile);
  bool loaded = false;
  QObject::connect(page.get(), &QWebEnginePage::loadFinished, [&loaded](bool) { loaded = true; });
  page->setHtml(QStringLiteral("<p>in use</p>"));
  EXPECT_TRUE(ProcessEventsUntil([&loaded] { return loaded; }, 20000));
  return page;
}

// The steps of the next tests, each a run of the program of its own on one home folder.
TEST(WebEngineClearingChild, Step)
{
  const QByteArray step = qgetenv("KELVO_TEST_CLEARING_STEP");
  if (step.isEmpty())
    GTEST_SKIP() << "runs in the child processes of the clearing tests of WebEngineProfiles";
  cWebAPIEngine& engine = *cWebAPI::Instance().GetEngine();
  QWebEngineProfile* profile = engine.GetControlPanelProfile();
  if (step == "clear" || step == "clear-and-quit") {
    // No page of this run has used the profile.
    engine.ClearProfiles();
    // The profiles are cleared in the background, once the events run.
    EXPECT_FALSE(engine.ProfilesCleared());
    if (step == "clear") {
      // The run ends as soon as the engine tells that the profiles are cleared.
      ASSERT_TRUE(ProcessEventsUntil([&engine] { return engine.ProfilesCleared(); }, 60000));
      return;
    }
    // The program quits at once, as a user who signs out and closes it would; by the end
    // of its quitting the profiles are cleared.
    bool clearedAtQuit = false;
    QObject receiver;
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, &receiver,
                     [&clearedAtQuit, &engine] { clearedAtQuit = engine.ProfilesCleared(); });
    QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
    QCoreApplication::exec();
    EXPECT_TRUE(clearedAtQuit);
    return;
  }
  // Watched before any page: the store tells of the cookies it loads once only.
  bool held = false;
  bool marked = false;
  QObject receiver;
  QObject::connect(profile->cookieStore(), &QWebEngineCookieStore::cookieAdded, &receiver,
                   [&held, &marked](const QNetworkCookie& cookie) {
                     held = held || cookie.name() == "LEFT";
                     marked = marked || cookie.name() == "LISTED";
                   });
  std::unique_ptr<QWebEnginePage> page = PageInUse(profile);
  if (step == "set") {
    QNetworkCookie cookie("LEFT", "by-an-earlier-user");
    cookie.setDomain(QStringLiteral(".example.org"));
    cookie.setPath(QStringLiteral("/"));
    cookie.setExpirationDate(QDateTime::currentDateTimeUtc().addYears(5));
    profile->cookieStore()->setCookie(cookie);
    ASSERT_TRUE(ProcessEventsUntil([&held] { return held; }, 20000));
    // The store writes its cookie file out when its storage goes, which clearing the
    // cache brings about; left to the end of the run, the writing was seen cut short
    // now and then under load, and the next run found no cookie to clear. So the run
    // ends once the file holds the cookie, its journal empty.
    profile->clearHttpCache();
    const QString file = profile->persistentStoragePath() + QStringLiteral("/Cookies");
    ASSERT_TRUE(ProcessEventsUntil(
      [&file] {
        QFile cookies(file);
        return QFileInfo(file + QStringLiteral("-journal")).size() == 0 && cookies.open(QIODevice::ReadOnly) &&
               cookies.readAll().contains("by-an-earlier-user");
      },
      60000))
      << file.toStdString();
    return;
  }
  // The store carries out what it is asked in that order, and tells of every cookie it
  // loads as added: a cookie set after the loading is told of after all the loaded ones.
  profile->cookieStore()->loadAllCookies();
  QNetworkCookie mark("LISTED", "after-the-loading");
  mark.setDomain(QStringLiteral(".example.org"));
  mark.setPath(QStringLiteral("/"));
  profile->cookieStore()->setCookie(mark);
  ASSERT_TRUE(ProcessEventsUntil([&marked] { return marked; }, 20000)) << "the store loaded its cookies";
  EXPECT_EQ(held, step == "list-present");
}

// Each step in a run of the program of its own, all on one home folder.
void RunClearingSteps(std::initializer_list<const char*> steps)
{
  QTemporaryDir home;
  for (const char* step : steps) {
    SCOPED_TRACE(step);
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("KELVO_TEST_PRIVATE_HOME"));
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("KELVO_TEST_CLEARING_STEP"), QString::fromLatin1(step));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=WebEngineClearingChild.*")});
    ASSERT_TRUE(child.waitForFinished(120000));
    const QString output = QString::fromLocal8Bit(child.readAll());
    ASSERT_EQ(child.exitCode(), 0) << output.toStdString();
    ASSERT_TRUE(output.contains(QLatin1String("[  PASSED  ] 1 test"))) << output.toStdString();
  }
}

TEST(WebEngineProfiles, SignOutClearingReachesAnEarlierRunsCookies)
{
  RunClearingSteps({"set", "list-present", "clear", "list-absent"});
}

TEST(WebEngineProfiles, QuittingRightAfterTheSignOutClearingStillReachesTheCookies)
{
  RunClearingSteps({"set", "list-present", "clear-and-quit", "list-absent"});
}

} // namespace WebEnginePagesTest

namespace WebEnginePagesTest {

TEST(WebEnginePages, AProxyThatAsksGetsTheStoredCredentialsOnlyWhenSet)
{
  const struct {
    const char* what;
    const char* auth; // null: missing
    QByteArray expected;
  } cases[] = {
    {"missing: stored as 0, nothing sent", nullptr, QByteArray()},
    {"1: the user and the stored password", "1", QByteArray("ann:pw-page-proxy")},
  };
  cScopedSetting user("System.Proxy.User", "ann");
  cCredentialStore::Instance().Store(ProxyPasswordName(), QStringLiteral("pw-page-proxy"));
  const bool systemProxy = QNetworkProxyFactory::usesSystemConfiguration();
  const QNetworkProxy previous = QNetworkProxy::applicationProxy();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    cScopedSetting auth("System.Proxy.Auth", c.auth);
    QByteArray credentials;
    int challenges = 0;
    tHttpServer proxy([&](const tHttpRequest& request) {
      const QByteArray header = RecordedHeader(tHttpRecorded{request.method, request.path, request.headers, {}},
                                               "Proxy-Authorization");
      if (header.startsWith("Basic "))
        credentials = QByteArray::fromBase64(header.mid(6));
      if (credentials.isEmpty()) {
        ++challenges;
        return HttpReply("407 Proxy Authentication Required",
                         "Proxy-Authenticate: Basic realm=\"fake\"\r\nContent-Type: text/html\r\n",
                         "<p>who are you</p>");
      }
      return HttpReply("200 OK", "Content-Type: text/html\r\n", "<p>through the proxy</p>");
    });
    QNetworkProxyFactory::setUseSystemConfiguration(false);
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"),
                                                     proxy.serverPort()));
    std::unique_ptr<QWebEngineView> view(cWebAPI::Instance().GetEngine()->CreateView(
      QUrl(QStringLiteral("http://proxied.example/page")), nullptr, QString(), nullptr, QString(QLatin1String("")),
      QString()));
    EXPECT_TRUE(Loaded(view.get()));
    RunPast(300);
    EXPECT_GE(challenges, 1);
    EXPECT_EQ(credentials, c.expected);
    EXPECT_EQ(KelvoRc.GetString(QStringLiteral("System.Proxy.Auth")), QString::fromLatin1(c.auth ? c.auth : "0"));
    view.reset();
    QNetworkProxy::setApplicationProxy(previous);
    QNetworkProxyFactory::setUseSystemConfiguration(systemProxy);
  }
  cCredentialStore::Instance().Remove(ProxyPasswordName());
}

} // namespace WebEnginePagesTest
