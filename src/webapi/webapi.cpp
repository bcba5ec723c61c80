#include "webapi/webapi.h"

#include "application/version.h"
#include "kelvorc.h"
#include "languages.h"
#include "webapi/contentserver.h"
#include "webapi/usersession.h"
#include "webapi/webapiengine.h"
#include "webapi/webuserconfiguration.h"

#include <QApplication>
#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <atomic>

namespace WebApiState {
std::atomic<int> checkTimeoutMs{20000};
} // namespace WebApiState

cWebAPI& cWebAPI::Instance()
{
  static cWebAPI* instance = new cWebAPI;
  return *instance;
}

cWebAPI::cWebAPI() : userConfiguration(std::make_unique<cWebUserConfiguration>())
{
  // No embedded page may open a remote debugging port, whatever the user's
  // environment asks for; this goes before any web engine exists.
  qunsetenv("QTWEBENGINE_REMOTE_DEBUGGING");
  if (qobject_cast<QApplication*>(QCoreApplication::instance()))
    engine = std::make_unique<cWebAPIEngine>(this);
  connect(&cUserSession::Instance(), &cUserSession::Changed, this, [this] { LoadProfileAfterSignIn(); });
}

cWebAPI::~cWebAPI()
{
  engine.reset();
  userConfiguration.reset();
}

void cWebAPI::SetConnectionCheckTimeout(int milliseconds)
{
  WebApiState::checkTimeoutMs = milliseconds;
}

void cWebAPI::RefreshConnectionState()
{
  if (check) {
    // The newer determination decides; the older answer is dropped unread.
    QNetworkReply* old = check;
    check = nullptr;
    old->disconnect(this);
    old->abort();
    old->deleteLater();
  }
  refreshing = true;
  state = StateUnknown;
  emit ConnectionChanged();
  if (KelvoRc.GetInt(QStringLiteral("Option.Offline"), 0, false) != 0) {
    EndDetermination(StateOffline);
    return;
  }
  QNetworkReply* reply = cContentServer::Instance().Get(GetLoginCheckUrl());
  check = reply;
  auto* timer = new QTimer(reply);
  timer->setSingleShot(true);
  connect(timer, &QTimer::timeout, reply, &QNetworkReply::abort);
  timer->start(WebApiState::checkTimeoutMs.load());
  connect(reply, &QNetworkReply::finished, this, [this, reply] {
    if (reply != check)
      return;
    check = nullptr;
    reply->deleteLater();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Without a status the service never answered: no connection, a proxy that
    // refused, or the time ran out.
    if (!status.isValid()) {
      EndDetermination(StateUnreachable);
      return;
    }
    QJsonParseError error;
    const QJsonDocument body = QJsonDocument::fromJson(reply->readAll(), &error);
    const bool confirmed = status.toInt() == 200 && error.error == QJsonParseError::NoError && body.isObject() &&
                           body.object().value(QLatin1String("signedIn")).toBool(false);
    EndDetermination(confirmed ? StateConnected : StateNotConfirmed);
  });
}

void cWebAPI::EndDetermination(int result)
{
  state = result;
  refreshing = false;
  if (result == StateConnected) {
    // The service knows the session: the features that need it may go on. The
    // profile load waits for the next change, as after every confirmation.
    cUserSession::Instance().GoOnline();
    profileLoadDue = true;
  }
  emit ConnectionChanged();
}

void cWebAPI::LoadProfileAfterSignIn()
{
  if (!profileLoadDue)
    return;
  profileLoadDue = false;
  userConfiguration->Load([](const QStringList& errors) {
    // A profile the service could not give leaves no answer of the user's standing
    // that the user never confirmed for this account.
    if (errors.isEmpty())
      return;
    KelvoRc.Remove(QStringLiteral("System.Analytics.AnonymousAnalytics"));
    KelvoRc.Remove(QStringLiteral("System.Analytics.Communication"));
  });
}

QString cWebAPI::GetSignedInUserId()
{
  const cUserSession& session = cUserSession::Instance();
  return session.IsSignedIn() ? session.GetUserId() : QString();
}

QString GetSessionToken()
{
  const cUserSession& session = cUserSession::Instance();
  return session.IsSignedIn() ? session.GetSessionToken() : QString();
}

QString GetUserAgent()
{
  // Each value fills the lowest marker left, so a "%" in the version or the system's
  // name cannot be taken for a marker of the texts after it.
  static const QString agent =
      QStringLiteral("Kelvo/%1 (%2; %3)").arg(GetVersionString(), GetOsName(), GetUiLanguage());
  return agent;
}

QString ProxyPasswordName() { return QStringLiteral("System.Proxy.Password"); }
