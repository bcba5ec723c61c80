#include "webapi/webapi.h"

#include "application/version.h"
#include "kelvorc.h"
#include "languages.h"
#include "webapi/credentialstore.h"
#include "webapi/webapiengine.h"

#include <QNetworkProxy>
#include <QNetworkProxyFactory>

cWebAPI& cWebAPI::Instance()
{
  static cWebAPI* instance = new cWebAPI;
  return *instance;
}

void cWebAPI::SetSignedInUser(const QString& firstName, const QString& lastName, const QString& address)
{
  signedIn = true;
  this->firstName = firstName;
  this->lastName = lastName;
  this->address = address;
}

void cWebAPI::ClearSignedInUser()
{
  signedIn = false;
  firstName.clear();
  lastName.clear();
  address.clear();
  userId.clear();
  SetSessionToken(QString());
}

void cWebAPI::SetSessionToken(const QString& token)
{
  if (token == sessionToken)
    return;
  sessionToken = token;
  emit SessionChanged();
}

QString GetUserAgent()
{
  // Each value fills the lowest marker left, so a "%" in the version or the system's
  // name cannot be taken for a marker of the texts after it.
  static const QString agent =
      QStringLiteral("Kelvo/%1 (%2; %3)").arg(GetVersionString(), GetOsName(), GetUiLanguage());
  return agent;
}

QString GetSessionToken()
{
  const cWebAPI& api = cWebAPI::Instance();
  return api.IsSignedIn() ? api.GetSessionToken() : QString();
}

QString GetSignedInUserId()
{
  const cWebAPI& api = cWebAPI::Instance();
  return api.IsSignedIn() ? api.GetUserId() : QString();
}

void cWebAPI::SetState(int newState)
{
  if (state == newState)
    return;
  state = newState;
  emit ConnectionChanged();
}

cWebAPIEngine& cWebAPI::GetEngine()
{
  static cWebAPIEngine engine;
  return engine;
}

QString ProxyPasswordName() { return QStringLiteral("System.Proxy.Password"); }

void ApplyProxySettings()
{
  const int type = KelvoRc.GetInt(QStringLiteral("System.Proxy.Type"), 0, false);
  if (type < 1 || type > 3) {
    QNetworkProxyFactory::setUseSystemConfiguration(true);
    return;
  }
  QNetworkProxyFactory::setUseSystemConfiguration(false);
  if (type == 1) {
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    return;
  }
  QNetworkProxy proxy(type == 2 ? QNetworkProxy::HttpProxy : QNetworkProxy::Socks5Proxy,
                      KelvoRc.GetString(QStringLiteral("System.Proxy.Server")),
                      static_cast<quint16>(KelvoRc.GetInt(QStringLiteral("System.Proxy.Port"), 8080, false)));
  if (KelvoRc.GetInt(QStringLiteral("System.Proxy.Auth"), 0, false) == 1) {
    proxy.setUser(KelvoRc.GetString(QStringLiteral("System.Proxy.User")));
    proxy.setPassword(cCredentialStore::Instance().Read(ProxyPasswordName()));
  }
  QNetworkProxy::setApplicationProxy(proxy);
}

QString GetLoginCheckUrl()
{
  QString server = KelvoRc.GetString(QStringLiteral("Web.LoginServer"), QStringLiteral("https://signin.velmonte.com"));
  while (server.endsWith(QLatin1Char('/')))
    server.chop(1);
  return server + QStringLiteral("/login/check");
}
