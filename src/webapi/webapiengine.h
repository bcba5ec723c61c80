// The maker of the program's embedded pages: the built-in about page, and the web views
// of the web services' pages with their web-engine profiles, session cookie and the
// program objects their scripts talk to.
#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkCookie>
#include <QPair>
#include <QString>

#include "webapi/endpoints.h"

class QObject;
class QUrl;
class QWebEngineProfile;
class QWebEngineView;
class QWidget;

class cWebAPIEngine {
public:
  virtual ~cWebAPIEngine() = default;

  // A read-only view of the built-in about page, titled "About KELVO"; owned by the
  // parent.
  QWidget* CreateAboutPage(QWidget* parent) const;

  // The profile of the online circuit service's package pages, "PackageEditor", kept
  // in the web cache; made on first use, it lives as long as the application.
  QWebEngineProfile* GetPackageEditorProfile();

  // A new view of the address, owned by the caller. The object is offered to the page's
  // scripts on a web channel under the name (none for a null object). A null profile
  // gives the view a private one in memory. cookieDomain: a null text is the host of
  // the library service, an empty one sends no session cookie, any other text is that
  // domain; the cookie follows the session while the page lives. userAgent: a null or
  // empty text leaves the profile's own, any other text replaces it.
  QWebEngineView* CreateView(const QUrl& url, QObject* object, const QString& objectName, QWebEngineProfile* profile,
                             const QString& cookieDomain, const QString& userAgent);

private:
  QWebEngineProfile* packageEditorProfile = nullptr;
};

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
