#include "webapi/webapiengine.h"

#include "application/version.h"
#include "cstools.h"
#include "files.h"
#include "kelvoassert.h"
#include "webapi/endpoints.h"
#include "webapi/libraryservice.h"
#include "webapi/usersession.h"
#include "webapi/webapi.h"
#include "UI/ControlPanel/controlpanelapiinterface.h"
#include "kelvorc.h"
#include "languages.h"
#include "webapi/credentialstore.h"

#include <QAuthenticator>
#include <QByteArray>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QHostAddress>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>
#include <QWebChannel>
#include <QWebEngineCookieStore>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <QWidget>
#include <QtGlobal>

#include <algorithm>
#include <clocale>
#include <unistd.h>

namespace WebEngineViews {

// A page that is never shown: the web engine navigates it to the address a page wanted
// in a new window, which goes to the desktop's browser instead.
class cWebPageSystem : public QWebEnginePage {
public:
  cWebPageSystem(QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent) {}

protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override
  {
    Q_UNUSED(type);
    Q_UNUSED(isMainFrame);
    QDesktopServices::openUrl(url);
    return false;
  }
};

// The page of every view made here: links that want a new window leave the program.
class cWebPage : public QWebEnginePage {
public:
  cWebPage(QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent) {}

protected:
  QWebEnginePage* createWindow(WebWindowType type) override
  {
    Q_UNUSED(type);
    return new cWebPageSystem(profile(), this);
  }
};

const char* const ProgramSessionCookie = "CS_SESSION";

void WriteProgramSessionCookie(QWebEngineProfile* profile, const QString& domain, bool secure)
{
  profile->cookieStore()->setCookie(MakeSessionCookie(ProgramSessionCookie, GetSessionToken(), domain, secure));
}

// A named profile keeping its data and cache in one folder of the web cache. It goes
// with the application, before the web engine shuts down.
QWebEngineProfile* MakeStoredProfile(const QString& name)
{
  auto* profile = new QWebEngineProfile(name, QCoreApplication::instance());
  const QString folder = GetWebCacheDirectory() + QLatin1Char('/') + name;
  profile->setPersistentStoragePath(folder);
  profile->setCachePath(folder);
  return profile;
}

// Follows the clearing of one profile's page cache and cookies until both are done.
// Neither tells when it is. Clearing the cache brings up the storage of a profile that
// no page of this run has used, and replaces it once the cache is empty; the cookie
// store works on whatever storage is up, and a deletion that was still waiting in the
// old one for its cookies to load goes with it, leaving them to the next run. Quitting
// before the replacement has happened can also bring the program down on its way out.
// So the deletion goes to the store round after round, each followed by a session
// cookie of our own with a new value: the store carries out what it is given in that
// order and tells of the cookies it adds and removes. A round's cookie told of without
// the removal of the round before's shows a storage that never had that one, the
// replacement: the cache is clear, and the deletion has been carried out where the
// profile's cookies now are. Our cookie goes then; no later run loads a session cookie.
class cProfileClearing : public QObject {
public:
  explicit cProfileClearing(QWebEngineProfile* profile);
  bool Done() const { return done; }
  // Not done and still sending rounds.
  bool Following() const { return !done && resending.isActive(); }

private:
  void Send();

  QWebEngineCookieStore* store;
  QNetworkCookie mark;
  // The values of our cookie of each round sent so far, the first round's first.
  QList<QByteArray> sent;
  // The values whose removal the store told of.
  QList<QByteArray> removed;
  QTimer resending;
  QElapsedTimer followed;
  bool done = false;
};

// The time between two rounds, and how long a profile is followed at most; one that is
// given up on counts as not cleared. The first round after the replacement has the new
// storage open the cookie file. The first round had the old one open it, and while that
// one was still at the file, slowed down by a loaded machine, the new one's deletion was
// seen to get lost on the way to the disk: two seconds let a slow store finish.
const int ClearingRoundMs = 2000;
const int ClearingFollowedMs = 120000;

cProfileClearing::cProfileClearing(QWebEngineProfile* profile) : QObject(profile), store(profile->cookieStore())
{
  mark.setName("KELVO_CLEARED");
  // A host no page is ever on: the cookie goes to nobody while it lives.
  mark.setDomain(QStringLiteral("clearing.kelvo.invalid"));
  mark.setPath(QStringLiteral("/"));
  connect(store, &QWebEngineCookieStore::cookieRemoved, this, [this](const QNetworkCookie& cookie) {
    if (cookie.name() == mark.name())
      removed << cookie.value();
  });
  connect(store, &QWebEngineCookieStore::cookieAdded, this, [this](const QNetworkCookie& cookie) {
    if (done || cookie.name() != mark.name())
      return;
    const int round = sent.indexOf(cookie.value());
    // The first round goes to the storage that clearing the cache brought up or found.
    if (round < 1 || removed.contains(sent[round - 1]))
      return;
    done = true;
    resending.stop();
    store->deleteCookie(cookie);
    deleteLater();
  });
  connect(&resending, &QTimer::timeout, this, [this, profile] {
    if (followed.elapsed() < ClearingFollowedMs) {
      Send();
      return;
    }
    resending.stop();
    qWarning("The web profile %s did not confirm the clearing of its cache and cookies.",
             qUtf8Printable(profile->storageName()));
  });
  // A deletion sent again after a new sign-in would take the new user's cookies.
  connect(&cUserSession::Instance(), &cUserSession::Changed, this, [this] {
    if (cUserSession::Instance().IsSignedIn())
      resending.stop();
  });
  followed.start();
  Send();
  resending.start(ClearingRoundMs);
}

void cProfileClearing::Send()
{
  sent << MakeRandomText(24).toLatin1();
  mark.setValue(sent.last());
  store->deleteAllCookies();
  store->setCookie(mark);
}

} // namespace WebEngineViews

QString GetWebCacheDirectory()
{
  static const QString directory = [] {
    const QString environment = GetDevEnvironment();
    return QStringLiteral("%1/WebCache")
      .arg(GetAppDataDirectory() + (environment.isEmpty() ? QString() : QLatin1Char('/') + environment));
  }();
  return directory;
}

QNetworkCookie MakeSessionCookie(const QByteArray& name, const QString& token, const QString& domain, bool secure)
{
  QNetworkCookie cookie(name, token.toUtf8());
  cookie.setDomain(domain);
  cookie.setPath(QStringLiteral("/"));
  cookie.setSecure(secure);
  return cookie;
}

QString CookieDomainForHost(const QString& host)
{
  if (host.isEmpty() || host == QLatin1String("localhost") || !QHostAddress(host).isNull())
    return host;
  return QLatin1Char('.') + host;
}

void AnswerProxyAuthentication(QAuthenticator* authenticator)
{
  if (KelvoRc.GetInt(QStringLiteral("System.Proxy.Auth"), 0) == 0) {
    // A null authenticator refuses the challenge; one merely left alone would answer
    // it with an empty user and password.
    *authenticator = QAuthenticator();
    return;
  }
  authenticator->setUser(KelvoRc.GetStringWithDefault(QStringLiteral("System.Proxy.User"), ""));
  authenticator->setPassword(cCredentialStore::Instance().Read(ProxyPasswordName()));
}

cWebAPIEngine::cWebAPIEngine(cWebAPI* owner) : owner(owner) {}

cWebAPIEngine::~cWebAPIEngine()
{
  delete userProfile.data();
  delete packageEditorProfile.data();
  delete controlPanelProfile.data();
}

void cWebAPIEngine::SetUpProfiles()
{
  if (profilesSetUp)
    return;
  profilesSetUp = true;
  QWebEngineProfile* standard = QWebEngineProfile::defaultProfile();
  const QString folder = GetWebCacheDirectory() + QStringLiteral("/Default");
  standard->setPersistentStoragePath(folder);
  standard->setCachePath(folder);
  controlPanelProfile = WebEngineViews::MakeStoredProfile(QStringLiteral("ControlPanel"));
  packageEditorProfile = WebEngineViews::MakeStoredProfile(QStringLiteral("PackageEditor"));
  userProfile = WebEngineViews::MakeStoredProfile(QStringLiteral("User"));
}

QWebEngineProfile* cWebAPIEngine::GetControlPanelProfile()
{
  SetUpProfiles();
  return controlPanelProfile;
}

QWebEngineProfile* cWebAPIEngine::GetPackageEditorProfile()
{
  SetUpProfiles();
  return packageEditorProfile;
}

void cWebAPIEngine::ClearProfiles()
{
  SetUpProfiles();
  for (QWebEngineProfile* profile : {userProfile.data(), controlPanelProfile.data(), packageEditorProfile.data()}) {
    if (!profile)
      continue;
    profile->clearAllVisitedLinks();
    profile->clearHttpCache();
    // A clearing still following the profile takes every cookie until it is done, and
    // the cache that is being cleared takes no second clearing.
    const bool followed = std::any_of(clearings.begin(), clearings.end(),
                                      [profile](const QPointer<WebEngineViews::cProfileClearing>& clearing) {
                                        return clearing && clearing->parent() == profile && clearing->Following();
                                      });
    if (!followed)
      clearings << new WebEngineViews::cProfileClearing(profile);
  }
  clearings.erase(std::remove_if(clearings.begin(), clearings.end(),
                                 [](const QPointer<WebEngineViews::cProfileClearing>& clearing) {
                                   return clearing.isNull();
                                 }),
                  clearings.end());
  // Signing out and quitting at once must not leave the cookies to the next run.
  if (!quitWatch && QCoreApplication::instance()) {
    quitWatch = std::make_unique<QObject>();
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, quitWatch.get(),
                     [this] { WaitForProfilesCleared(10000); });
  }
}

bool cWebAPIEngine::ProfilesCleared() const
{
  for (const QPointer<WebEngineViews::cProfileClearing>& clearing : clearings)
    if (clearing && !clearing->Done())
      return false;
  return true;
}

void cWebAPIEngine::WaitForProfilesCleared(int limitMs)
{
  const auto following = [this] {
    return std::any_of(clearings.begin(), clearings.end(),
                       [](const QPointer<WebEngineViews::cProfileClearing>& clearing) {
                         return clearing && clearing->Following();
                       });
  };
  QElapsedTimer waited;
  waited.start();
  while (following() && waited.elapsed() < limitMs) {
    QEventLoop slice;
    QTimer::singleShot(20, &slice, &QEventLoop::quit);
    slice.exec();
  }
}

QWebEngineView* cWebAPIEngine::CreateView(const QUrl& url, QObject* object, const QString& objectName,
                                          QWebEngineProfile* profile, const QString& cookieDomain,
                                          const QString& userAgent)
{
  QHash<QString, QObject*> objects;
  if (object)
    objects.insert(objectName, object);
  return CreateViewWithObjects(url, objects, profile, cookieDomain, userAgent);
}

QWebEngineView* cWebAPIEngine::CreateViewWithObjects(const QUrl& url, const QHash<QString, QObject*>& objects,
                                                     QWebEngineProfile* profile, const QString& cookieDomain,
                                                     const QString& userAgent)
{
  using namespace WebEngineViews;
  SetUpProfiles();
  const bool privateProfile = !profile;
  if (privateProfile)
    profile = new QWebEngineProfile();
  const QString domain = cookieDomain.isNull() ? CookieDomainForHost(GetContentApiHost()) : cookieDomain;
  // Secure unless the content API itself is reached over plain http (a local service):
  // there a secure cookie would never be sent, and would keep the service from setting
  // its own.
  const bool secure = !cookieDomain.isNull() || QUrl(GetContentApiUrl()).scheme() != QLatin1String("http");
  const QString agent = userAgent.isNull() ? GetUserAgent() : userAgent;
  if (!agent.isEmpty())
    profile->setHttpUserAgent(agent);
  profile->setHttpAcceptLanguage(GetUiLanguage());
  auto* page = new cWebPage(profile, nullptr);
  QObject::connect(page, &QWebEnginePage::proxyAuthenticationRequired, page,
                   [](const QUrl&, QAuthenticator* authenticator, const QString&) {
                     AnswerProxyAuthentication(authenticator);
                   });
  if (!domain.isEmpty()) {
    WriteProgramSessionCookie(profile, domain, secure);
    QPointer<QWebEngineProfile> guarded(profile);
    QObject::connect(&cUserSession::Instance(), &cUserSession::Changed, page, [guarded, domain, secure] {
      if (guarded)
        WriteProgramSessionCookie(guarded, domain, secure);
    });
  }
  // The page's own profile goes with it, once the page is gone: the engine wants every
  // page of a profile deleted before the profile.
  if (privateProfile)
    QObject::connect(page, &QObject::destroyed, profile, &QObject::deleteLater);
  // The engine formats numbers for the pages with the C runtime.
  std::setlocale(LC_NUMERIC, "C");
  auto* view = new QWebEngineView();
  view->setContextMenuPolicy(Qt::PreventContextMenu);
  if (!objects.isEmpty()) {
    auto* channel = new QWebChannel(page);
    page->setWebChannel(channel);
    channel->registerObjects(objects);
  }
  view->setPage(page);
  page->setParent(view);
  page->load(url);
  return view;
}

bool CanShowWebPages()
{
  if (!cWebAPI::Instance().GetEngine() || QGuiApplication::platformName() == QLatin1String("offscreen"))
    return false;
  if (geteuid() != 0)
    return true;
  return qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX") ||
         qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").contains("--no-sandbox");
}

QWebEngineView* cWebAPIEngine::CreateAboutView()
{
  auto* api = new cControlPanelAPIInterface(nullptr);
  QWebEngineView* view = CreateView(QUrl::fromUserInput(QStringLiteral("qrc:///resources/web/about/about.html")), api,
                                    QStringLiteral("KelvoApi"), GetControlPanelProfile(), QString(), QString());
  // Made after the page, the object goes after it: the page's channel never outlives
  // what it publishes.
  api->setParent(view);
  view->setWindowTitle(TR("About Kelvo"));
  return view;
}

namespace DevEnvironmentState {

// Constant-initialized, so it is usable before any other static of the program is made.
QBasicMutex mutex;
bool known = false;
QString name;

QString Read()
{
  static const char* const names[] = {"ALPHA",   "ALPHA_WITH_LOCAL_EDITORS", "BETA",    "BETA_WITH_LOCAL_EDITORS",
                                      "STAGING", "LOCAL",                    "OFFLINE", "PRODBACKEND"};
  const QByteArray value = qgetenv("KELVODEVENVIRONMENT");
  for (const char* candidate : names)
    if (value == candidate)
      return QString::fromLatin1(value);
  return QString();
}

} // namespace DevEnvironmentState

QString GetDevEnvironment()
{
  // Every address of the run follows one back end: the variable is read once, and
  // threads asking at the same time get the same answer.
  QMutexLocker lock(&DevEnvironmentState::mutex);
  if (!DevEnvironmentState::known) {
    DevEnvironmentState::name = DevEnvironmentState::Read();
    DevEnvironmentState::known = true;
  }
  return DevEnvironmentState::name;
}

void ForgetDevEnvironment()
{
  {
    QMutexLocker lock(&DevEnvironmentState::mutex);
    DevEnvironmentState::known = false;
    DevEnvironmentState::name.clear();
  }
  // Every address followed the old name.
  ForgetEndpoints();
}

QString SelectForDevEnvironment(const QString& variableName, const QString& defaultValue,
                                QList<QPair<QString, QString>> table)
{
  Q_UNUSED(variableName);
  // A null name is searched as the empty text, so only patterns that match the empty
  // text match it.
  const QString subject = GetDevEnvironment();
  QString result;
  for (const auto& pair : table) {
    const QRegularExpression expression(pair.first);
    if (!expression.isValid())
      continue;
    if (expression.match(subject).hasMatch()) {
      result = pair.second;
      break;
    }
  }
  if (result.isEmpty())
    result = defaultValue;
  return result;
}
