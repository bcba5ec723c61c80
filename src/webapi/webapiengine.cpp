#include "webapi/webapiengine.h"

#include "application/version.h"
#include "files.h"
#include "kelvoassert.h"
#include "webapi/endpoints.h"
#include "webapi/libraryservice.h"
#include "webapi/usersession.h"
#include "webapi/webapi.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QHostAddress>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QUrl>
#include <QWebChannel>
#include <QWebEngineCookieStore>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <QWidget>
#include <QtGlobal>

#include <clocale>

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

void WriteProgramSessionCookie(QWebEngineProfile* profile, const QString& domain)
{
  profile->cookieStore()->setCookie(MakeSessionCookie(ProgramSessionCookie, GetSessionToken(), domain, true));
}

} // namespace WebEngineViews

QString GetWebCacheDirectory()
{
  static const QString directory = [] {
    const QString environment = GetDevEnvironment();
    return GetAppDataDirectory() + (environment.isEmpty() ? QString() : QLatin1Char('/') + environment) +
           QStringLiteral("/WebCache");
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

QWebEngineProfile* cWebAPIEngine::GetPackageEditorProfile()
{
  if (!packageEditorProfile) {
    packageEditorProfile = new QWebEngineProfile(QStringLiteral("PackageEditor"), QCoreApplication::instance());
    const QString folder = GetWebCacheDirectory() + QStringLiteral("/PackageEditor");
    packageEditorProfile->setPersistentStoragePath(folder);
    packageEditorProfile->setCachePath(folder);
  }
  return packageEditorProfile;
}

QWebEngineView* cWebAPIEngine::CreateView(const QUrl& url, QObject* object, const QString& objectName,
                                          QWebEngineProfile* profile, const QString& cookieDomain,
                                          const QString& userAgent)
{
  using namespace WebEngineViews;
  const bool privateProfile = !profile;
  if (privateProfile)
    profile = new QWebEngineProfile();
  const QString domain = cookieDomain.isNull() ? CookieDomainForHost(QUrl(GetLibraryServiceUrl()).host()) : cookieDomain;
  if (!userAgent.isEmpty())
    profile->setHttpUserAgent(userAgent);
  auto* page = new cWebPage(profile, nullptr);
  if (!domain.isEmpty()) {
    WriteProgramSessionCookie(profile, domain);
    QPointer<QWebEngineProfile> guarded(profile);
    QObject::connect(&cUserSession::Instance(), &cUserSession::Changed, page, [guarded, domain] {
      if (guarded)
        WriteProgramSessionCookie(guarded, domain);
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
  if (object) {
    auto* channel = new QWebChannel(page);
    page->setWebChannel(channel);
    channel->registerObject(objectName, object);
  }
  view->setPage(page);
  page->setParent(view);
  page->load(url);
  return view;
}

QWidget* cWebAPIEngine::CreateAboutPage(QWidget* parent) const
{
  auto* page = new QTextBrowser(parent);
  page->setWindowTitle(TR("About KELVO"));
  page->setOpenExternalLinks(true);
  page->setHtml(QStringLiteral("<h2>KELVO</h2><p>%1</p><p>%2</p>")
                    .arg(GetProgramBanner().toHtmlEscaped(), TR("Version %1").arg(GetVersionString()).toHtmlEscaped()));
  return page;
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
