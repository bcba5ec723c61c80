// The maker of the program's embedded pages: the built-in about page, and the web views
// of the web services' pages with their web-engine profiles, session cookie and the
// program objects their scripts talk to.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QNetworkCookie>
#include <QPair>
#include <QPointer>
#include <QString>

#include "webapi/endpoints.h"

#include <memory>

class QAuthenticator;
class QObject;
class QUrl;
class QWebEngineProfile;
class QWebEngineView;
class QWidget;
class cWebAPI;
namespace WebEngineViews {
class cProfileClearing;
}

class cWebAPIEngine {
public:
  explicit cWebAPIEngine(cWebAPI* owner = nullptr);
  virtual ~cWebAPIEngine();

  // The profile of the About page, the offline content and the start page,
  // "ControlPanel".
  QWebEngineProfile* GetControlPanelProfile();
  // The profile of the online circuit service's package pages, "PackageEditor".
  QWebEngineProfile* GetPackageEditorProfile();
  // Forgets what the signed-in user left in the named profiles: visited links, page
  // cache and cookies of "User", "ControlPanel" and "PackageEditor". The engine's
  // default profile and the views' private ones keep theirs. The cache and the cookies
  // go in the background, after the call has returned; a program that quits meanwhile
  // waits for them a while first.
  void ClearProfiles();
  // Whether the caches and cookies of the ClearProfiles calls so far are gone (true
  // before any).
  bool ProfilesCleared() const;
  cWebAPI* GetOwner() const { return owner; }

  // A new view of the address, owned by the caller, with the objects offered to the
  // page's scripts on a web channel under their names (no channel for none). A null
  // profile gives the view a private one in memory, owned by its page. cookieDomain: a
  // null text is the content API's host, an empty one sends no session cookie, any
  // other text is that domain; the cookie follows the session while the page lives.
  // userAgent: a null text is the program's, an empty one leaves the profile's own, any
  // other text replaces it (for every view of a shared profile).
  QWebEngineView* CreateViewWithObjects(const QUrl& url, const QHash<QString, QObject*>& objects,
                                        QWebEngineProfile* profile, const QString& cookieDomain,
                                        const QString& userAgent);
  // The same with one object under its name (none for a null object).
  QWebEngineView* CreateView(const QUrl& url, QObject* object, const QString& objectName, QWebEngineProfile* profile,
                             const QString& cookieDomain, const QString& userAgent);
  // The program's own About page on the control-panel profile, titled "About Kelvo",
  // with its page object; owned by the caller.
  QWebEngineView* CreateAboutView();

private:
  // The profiles are set up when a page first needs them, so that a run that never
  // shows one (console, hosted or offscreen) never starts the web engine.
  void SetUpProfiles();

  // Lets the events run while a clearing is still followed, up to the limit.
  void WaitForProfilesCleared(int limitMs);

  cWebAPI* owner = nullptr;
  // One for each profile that ClearProfiles cleared, until its cache and cookies are
  // gone; each goes with its profile.
  QList<QPointer<WebEngineViews::cProfileClearing>> clearings;
  // The program's quitting waits for the clearings while it lives.
  std::unique_ptr<QObject> quitWatch;
  QPointer<QWebEngineProfile> controlPanelProfile;
  QPointer<QWebEngineProfile> packageEditorProfile;
  QPointer<QWebEngineProfile> userProfile;
  bool profilesSetUp = false;
};

// Whether this run can show web pages: a GUI application on a real window system, and
// not as the root user with the engine's sandbox on (the engine refuses that and ends
// the program). Callers show something of their own otherwise.
bool CanShowWebPages();

// The answer to a page's proxy asking for credentials: the user of the proxy settings
// and the password of the credential store when "System.Proxy.Auth" is set, else none.
void AnswerProxyAuthentication(QAuthenticator* authenticator);

// The folder of the web engine's data: the application data folder, the back-end
// environment's name when one is selected, and "WebCache".
QString GetWebCacheDirectory();

// The session cookie "name=value" for the domain, path "/". Secure whenever the
// service's address is https, so that the token never goes out over a plain
// connection; a plain-http address (a local test service) keeps it usable there.
QNetworkCookie MakeSessionCookie(const QByteArray& name, const QString& token, const QString& domain, bool secure);
// The domain a cookie for the address's host is set for: the host with a leading dot
// (all its host names); an address of a numeric host or "localhost" keeps the host
// alone, which is the only form the web engine takes for those.
QString CookieDomainForHost(const QString& host);

// The back end that the environment variable KELVODEVENVIRONMENT selects when it is
// one of the known names exactly; a null text (production) otherwise. Read once per run.
QString GetDevEnvironment();
// Makes the next GetDevEnvironment read the variable again, and every endpoint resolve
// anew (for tests that change it).
void ForgetDevEnvironment();

// The value of the first pair whose pattern (a Perl-compatible expression, searched
// anywhere in the name, case-sensitive) matches the development environment of
// GetDevEnvironment; the default when none matches, when the matching value is empty
// or when the table is empty. A pattern that is not a valid expression matches nothing.
// The variable name takes no part in the choice: callers name the variable that may
// override the address they select.
QString SelectForDevEnvironment(const QString& variableName, const QString& defaultValue,
                                QList<QPair<QString, QString>> table);
