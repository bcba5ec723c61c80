#include "webapi/webuserconfiguration.h"

#include "kelvorc.h"
#include "webapi/contentserver.h"
#include "webapi/googleanalytics.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QJsonObject>
#include <QJsonValue>

namespace WebUserConfiguration {
const char* const CommunicationKey = "System.Analytics.Communication";
const char* const DesktopKey = "System.Analytics.DesktopAnalyticsProgram";
const char* const GoogleKey = "System.Analytics.GoogleAnalytics";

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

void cWebUserConfiguration::Track(QNetworkReply* reply)
{
  replies.append(reply);
}

void cWebUserConfiguration::Finish(const tCompletion& completion)
{
  busy = false;
  replies.clear();
  errors.removeDuplicates();
  if (completion)
    completion(errors);
}

bool cWebUserConfiguration::Load(tCompletion completion)
{
  if (busy)
    return false;
  busy = true;
  errors.clear();
  pendingRequests = 2;
  profileDocument.reset();
  preferencesDocument.reset();
  QNetworkReply* profile = cContentServer::Instance().GetUserProfile();
  QNetworkReply* preferences = cContentServer::Instance().GetPreferences();
  Track(profile);
  Track(preferences);
  connect(profile, &QNetworkReply::finished, this,
          [this, profile, completion] { LoadReplyFinished(profile, profileDocument, completion); });
  connect(preferences, &QNetworkReply::finished, this,
          [this, preferences, completion] { LoadReplyFinished(preferences, preferencesDocument, completion); });
  return true;
}

void cWebUserConfiguration::LoadReplyFinished(QNetworkReply* reply, std::unique_ptr<QJsonDocument>& document,
                                              const tCompletion& completion)
{
  reply->deleteLater();
  if (reply->error() != QNetworkReply::NoError) {
    // The service has no document of a user who never saved one.
    if (reply->error() == QNetworkReply::ContentNotFoundError)
      document = std::make_unique<QJsonDocument>(QJsonObject());
    else
      errors << tr("Network error: %1").arg(reply->errorString());
  } else {
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status == 200) {
      // Only a 404 means the user has no document yet: a body that is no JSON object
      // (cut short, garbled) must not pass for one, or the first-time defaults would
      // replace the user's stored choices here and on the server.
      QJsonParseError parsed;
      const QJsonDocument body = QJsonDocument::fromJson(reply->readAll(), &parsed);
      if (parsed.error == QJsonParseError::NoError && body.isObject())
        document = std::make_unique<QJsonDocument>(body);
      else
        errors << tr("Invalid reply: %1").arg(parsed.error != QJsonParseError::NoError ? parsed.errorString()
                                                                                         : tr("not a JSON object"));
    } else {
      errors << tr("Wrong HTTP code: %1").arg(status);
    }
  }
  if (--pendingRequests == 0)
    LoadDone(completion);
}

void cWebUserConfiguration::LoadDone(const tCompletion& completion)
{
  using namespace WebUserConfiguration;
  if (!profileDocument || !preferencesDocument) {
    Finish(completion);
    return;
  }
  const QJsonObject profile = profileDocument->object();
  const QJsonObject preferences = preferencesDocument->object();
  // A choice the answer holds but not as true or false (0, "false", null) is no
  // choice: read as the default it would switch on what the user declined, and the
  // save that follows would store that on the server.
  const auto checkChoice = [this](const QJsonObject& document, const char* name) {
    const QJsonValue value = document.value(QLatin1String(name));
    if (!value.isUndefined() && !value.isBool())
      errors << tr("Invalid reply: %1").arg(tr("\"%1\" is not true or false").arg(QLatin1String(name)));
  };
  checkChoice(profile, "optin");
  for (const char* name : {"anonymousAnalytics", "desktopAnalyticsProgram", "googleAnalytics", "communicationUpdated"})
    checkChoice(preferences, name);
  if (!errors.isEmpty()) {
    Finish(completion);
    return;
  }
  busy = false;
  replies.clear();
  bool save = false;
  communication = profile.value(QStringLiteral("optin")).toBool(true);
  const bool anonymous = preferences.value(QStringLiteral("anonymousAnalytics")).toBool(true);
  const auto analyticsFlag = [&preferences, anonymous, &save](const char* name, const char* action) {
    const QJsonValue value = preferences.value(QLatin1String(name));
    if (!value.isUndefined())
      return value.toBool();
    InitEvent(action);
    save = true;
    return anonymous;
  };
  desktopAnalyticsProgram = analyticsFlag("desktopAnalyticsProgram", "init-desktop-analytics-program-default");
  googleAnalytics = analyticsFlag("googleAnalytics", "init-google-analytics-default");
  communicationUpdated = preferences.value(QStringLiteral("communicationUpdated")).toBool(false);
  if (!communicationUpdated) {
    InitEvent("init-default");
    communication = true;
    communicationUpdated = true;
    save = true;
  }
  Write(DesktopKey, desktopAnalyticsProgram);
  Write(GoogleKey, googleAnalytics);
  Write(CommunicationKey, communication);
  if (save)
    Save(completion);
  else if (completion)
    completion(QStringList());
}

bool cWebUserConfiguration::Save(tCompletion completion)
{
  if (busy)
    return false;
  busy = true;
  pendingRequests = 2;
  errors.clear();
  const QJsonDocument profileBody(QJsonObject{{QStringLiteral("optin"), communication}});
  const QJsonDocument preferencesBody(QJsonObject{{QStringLiteral("desktopAnalyticsProgram"), desktopAnalyticsProgram},
                                                  {QStringLiteral("googleAnalytics"), googleAnalytics},
                                                  {QStringLiteral("communicationUpdated"), communicationUpdated}});
  QNetworkReply* profile = cContentServer::Instance().PutUserProfile(profileBody);
  QNetworkReply* preferences = cContentServer::Instance().PutPreferences(preferencesBody);
  Track(profile);
  Track(preferences);
  connect(profile, &QNetworkReply::finished, this,
          [this, profile, completion] { SaveReplyFinished(profile, false, completion); });
  connect(preferences, &QNetworkReply::finished, this,
          [this, preferences, completion] { SaveReplyFinished(preferences, true, completion); });
  return true;
}

void cWebUserConfiguration::SaveReplyFinished(QNetworkReply* reply, bool preferences, const tCompletion& completion)
{
  using namespace WebUserConfiguration;
  --pendingRequests;
  reply->deleteLater();
  // A missing document is an ordinary error here: the PUT should have made it.
  if (reply->error() != QNetworkReply::NoError) {
    errors << tr("Network error: %1").arg(reply->errorString());
  } else {
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status != 200) {
      errors << tr("Wrong HTTP code: %1.").arg(status);
    } else if (preferences) {
      Write(DesktopKey, desktopAnalyticsProgram);
      Write(GoogleKey, googleAnalytics);
    } else {
      Write(CommunicationKey, communication);
    }
  }
  if (pendingRequests == 0)
    Finish(completion);
}
