#include "webapi/webuserconfiguration.h"

#include "kelvorc.h"
#include "webapi/contentserver.h"
#include "webapi/googleanalytics.h"
#include "webapi/webapi.h"

#include <QJsonDocument>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace WebUserConfiguration {
const char* const CommunicationKey = "System.Analytics.Communication";
const char* const DesktopKey = "System.Analytics.DesktopAnalyticsProgram";
const char* const GoogleKey = "System.Analytics.GoogleAnalytics";

QString Piece(const QString& text) { return QString::fromLatin1(QUrl::toPercentEncoding(text)); }

bool Read(const char* key) { return KelvoRc.GetInt(QLatin1String(key), 0, true) != 0; }

void Write(const char* key, bool on) { KelvoRc.Set(QLatin1String(key), on ? QStringLiteral("1") : QStringLiteral("0")); }

void InitEvent(const char* action)
{
  GoogleAnalytics::Instance().SendEvent(QStringLiteral("data-communication"), QLatin1String(action), QString(), 0);
}
}  // namespace WebUserConfiguration

cWebUserConfiguration::cWebUserConfiguration(QObject* parent) : QObject(parent)
{
  using namespace WebUserConfiguration;
  communication = Read(CommunicationKey);
  desktopAnalyticsProgram = Read(DesktopKey);
  googleAnalytics = Read(GoogleKey);
}

cWebUserConfiguration::~cWebUserConfiguration()
{
  for (const QPointer<QNetworkReply>& reply : replies)
    if (reply) {
      disconnect(reply, nullptr, this, nullptr);
      reply->abort();
      reply->deleteLater();
    }
}

QString cWebUserConfiguration::OptInUrl(const QString& userId)
{
  return cContentServer::Instance().GetAddress() + QStringLiteral("/users/") + WebUserConfiguration::Piece(userId) +
         QStringLiteral("/communication-optin");
}

QString cWebUserConfiguration::AnalyticsUrl(const QString& userId)
{
  return cContentServer::Instance().GetAddress() + QStringLiteral("/users/") + WebUserConfiguration::Piece(userId) +
         QStringLiteral("/analytics");
}

void cWebUserConfiguration::Track(QNetworkReply* reply)
{
  ++pending;
  replies.append(reply);
}

QJsonObject cWebUserConfiguration::ReadRecord(QNetworkReply* reply, bool load)
{
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  if (load && status == 404)
    return QJsonObject();
  if (status != 0 && status != 200) {
    errors << (load ? QStringLiteral("Wrong HTTP code: %1") : QStringLiteral("Wrong HTTP code: %1.")).arg(status);
    return QJsonObject();
  }
  if (reply->error() != QNetworkReply::NoError || status == 0) {
    errors << QStringLiteral("Network error: %1").arg(reply->errorString());
    return QJsonObject();
  }
  return QJsonDocument::fromJson(reply->readAll()).object();
}

bool cWebUserConfiguration::Load(tCompletion done)
{
  if (IsBusy())
    return false;
  completion = std::move(done);
  errors.clear();
  optInRecord = QJsonObject();
  analyticsRecord = QJsonObject();
  const QString user = cWebAPI::GetSignedInUserId();
  QNetworkReply* optIn = cContentServer::Instance().Get(OptInUrl(user));
  QNetworkReply* analytics = cContentServer::Instance().Get(AnalyticsUrl(user));
  Track(optIn);
  Track(analytics);
  connect(optIn, &QNetworkReply::finished, this, [this, optIn] {
    optInRecord = ReadRecord(optIn, true);
    optIn->deleteLater();
    LoadDone();
  });
  connect(analytics, &QNetworkReply::finished, this, [this, analytics] {
    analyticsRecord = ReadRecord(analytics, true);
    analytics->deleteLater();
    LoadDone();
  });
  return true;
}

void cWebUserConfiguration::LoadDone()
{
  if (--pending > 0)
    return;
  replies.clear();
  tCompletion done = std::move(completion);
  completion = nullptr;
  if (!errors.isEmpty()) {
    if (done)
      done(errors);
    return;
  }
  bool filled = false;
  communication = optInRecord.value(QStringLiteral("optin")).toBool(true);
  const bool anonymous = analyticsRecord.value(QStringLiteral("anonymousAnalytics")).toBool(true);
  const auto analyticsFlag = [this, anonymous, &filled](const char* name, const char* action) {
    const QJsonValue value = analyticsRecord.value(QLatin1String(name));
    if (!value.isUndefined())
      return value.toBool();
    WebUserConfiguration::InitEvent(action);
    filled = true;
    return anonymous;
  };
  desktopAnalyticsProgram = analyticsFlag("desktopAnalyticsProgram", "init-desktop-analytics-program-default");
  googleAnalytics = analyticsFlag("googleAnalytics", "init-google-analytics-default");
  communicationUpdated = analyticsRecord.value(QStringLiteral("communicationUpdated")).toBool(false);
  if (!communicationUpdated) {
    communication = true;
    communicationUpdated = true;
    WebUserConfiguration::InitEvent("init-default");
    filled = true;
  }
  StoreSettings(true, true);
  if (filled)
    Save(std::move(done));
  else if (done)
    done(QStringList());
}

void cWebUserConfiguration::StoreSettings(bool optIn, bool analytics) const
{
  using namespace WebUserConfiguration;
  if (optIn)
    Write(CommunicationKey, communication);
  if (analytics) {
    Write(DesktopKey, desktopAnalyticsProgram);
    Write(GoogleKey, googleAnalytics);
  }
}

bool cWebUserConfiguration::Save(tCompletion done)
{
  if (IsBusy())
    return false;
  completion = std::move(done);
  errors.clear();
  const QString user = cWebAPI::GetSignedInUserId();
  const QString json = QStringLiteral("application/json");
  const QByteArray optInBody = QJsonDocument(QJsonObject{{QStringLiteral("optin"), communication}}).toJson(QJsonDocument::Compact);
  const QByteArray analyticsBody =
      QJsonDocument(QJsonObject{{QStringLiteral("desktopAnalyticsProgram"), desktopAnalyticsProgram},
                                {QStringLiteral("googleAnalytics"), googleAnalytics},
                                {QStringLiteral("communicationUpdated"), communicationUpdated}})
          .toJson(QJsonDocument::Compact);
  QNetworkReply* optIn = cContentServer::Instance().Post(OptInUrl(user), optInBody, json);
  QNetworkReply* analytics = cContentServer::Instance().Post(AnalyticsUrl(user), analyticsBody, json);
  Track(optIn);
  Track(analytics);
  const auto finished = [this](QNetworkReply* reply, bool optInPart) {
    const int before = errors.size();
    ReadRecord(reply, false);
    if (errors.size() == before)
      StoreSettings(optInPart, !optInPart);
    reply->deleteLater();
    if (--pending > 0)
      return;
    replies.clear();
    tCompletion call = std::move(completion);
    completion = nullptr;
    if (call)
      call(errors);
  };
  connect(optIn, &QNetworkReply::finished, this, [finished, optIn] { finished(optIn, true); });
  connect(analytics, &QNetworkReply::finished, this, [finished, analytics] { finished(analytics, false); });
  return true;
}
