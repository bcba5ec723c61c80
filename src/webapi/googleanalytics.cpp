/*
 * Builds each analytics hit as one URL and sends it with a single GET. The sending methods share a
 * path: ask IsDisabled, take the common start from BuildHit, append the items of the hit's type
 * and pass the text to PostHit, which moves to the main thread, counts the hit and ends it on the
 * reply or the time limit. PostHit itself does not ask for consent, so a new type of hit has to
 * ask first. GoogleAnalyticsAPIInterface forwards calls from embedded pages to the one shared
 * client.
 */
#include "webapi/googleanalytics.h"

#include "application/version.h"
#include "files.h"
#include "kelvorc.h"
#include "languages.h"
#include "webapi/contentserver.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMetaObject>
#include <QNetworkReply>
#include <QPointer>
#include <QRect>
#include <QScreen>
#include <QSettings>
#include <QSysInfo>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QUuid>
#include <QVersionNumber>

#include <memory>

namespace Analytics {

// The program's analytics property and the web site its page views name.
const char* const TrackingId = "UA-48216730-3";
const char* const DocumentHost = "http://www.velmonte.com";

// Returned by reference, so the setter assigns through it. No lock guards it, and PostHit reads it
// on the main thread.
std::function<void(const QString&)>& SentHitObserver()
{
  static std::function<void(const QString&)> observer;
  return observer;
}

QString& CollectionEndpoint()
{
  static QString endpoint = QStringLiteral("http://www.google-analytics.com/collect");
  return endpoint;
}

// A value of the hit: every byte outside the unreserved characters percent-encoded, so
// that a text holding "&" or "=" stays one value.
QString Value(const QString& text)
{
  return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

bool IsUuid(const QString& text)
{
  return !QUuid::fromString(text).isNull();
}

} // namespace Analytics

// Never deleted, so a reply or timer that ends late in the shutdown still finds the object its
// handler points to. The first call also settles the client id, which needs the settings to be
// loaded by then.
GoogleAnalytics& GoogleAnalytics::Instance()
{
  static GoogleAnalytics* instance = new GoogleAnalytics;
  return *instance;
}

GoogleAnalytics::GoogleAnalytics() : clientId(GetClientId()), trackingId(QLatin1String(Analytics::TrackingId)) {}

GoogleAnalytics::~GoogleAnalytics() = default;

QString GoogleAnalytics::GetCollectionEndpoint()
{
  return Analytics::CollectionEndpoint();
}

void GoogleAnalytics::SetCollectionEndpoint(const QString& url)
{
  Analytics::CollectionEndpoint() = url;
}

void GoogleAnalytics::SetSentHitObserver(std::function<void(const QString& hit)> observer)
{
  Analytics::SentHitObserver() = std::move(observer);
}

bool GoogleAnalytics::IsDisabled() const
{
  if (KelvoRc.GetInt(QStringLiteral("Option.Offline"), 0) != 0)
    return true;
  // Nothing goes out before the user (or the account's default after a sign-in) agreed.
  return KelvoRc.GetInt(QStringLiteral("System.Analytics.GoogleAnalytics"), 0) == 0;
}

QString GoogleAnalytics::GetOsDescription()
{
  // "6.8.0-45-generic" parses to 6.8.0 and gives "X11; Linux 6.8; x86_64"; the text behind the
  // numbers is ignored.
  const QVersionNumber kernel = QVersionNumber::fromString(QSysInfo::kernelVersion());
  return QStringLiteral("X11; Linux %1.%2; x86_64").arg(kernel.majorVersion()).arg(kernel.minorVersion());
}

QString GoogleAnalytics::BuildHit(int sessionControl) const
{
  using Analytics::Value;
  QString hit = GetCollectionEndpoint() + QLatin1Char('?');
  hit += QStringLiteral("v=1");
  hit += QStringLiteral("&tid=") + Value(trackingId);
  hit += QStringLiteral("&cid=") + Value(clientId);
  hit += QStringLiteral("&ul=") + Value(GetUiLanguage().left(2));
  hit += QStringLiteral("&ua=") + Value(QStringLiteral("Kelvo/%1 (%2)").arg(GetVersionString(), GetOsDescription()));
  hit += QStringLiteral("&ds=Desktop");
  hit += QStringLiteral("&an=Kelvo");
  hit += QStringLiteral("&av=") + Value(GetVersionString());
  if (sessionControl == scStart)
    hit += QStringLiteral("&sc=start");
  else if (sessionControl == scEnd)
    hit += QStringLiteral("&sc=end");
  // Without a primary screen the size is left out of the hit.
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect geometry = screen->geometry();
    hit += QStringLiteral("&sr=%1x%2").arg(geometry.width()).arg(geometry.height());
  }
  return hit;
}

void GoogleAnalytics::PostHit(const QString& hit, HitCallback callback, int timeLimitMs)
{
  // An assertion may fail on a worker thread; the network requests belong to the main one.
  QCoreApplication* application = QCoreApplication::instance();
  if (application && QThread::currentThread() != application->thread()) {
    // The lambda holds copies, since the caller has moved on by the time it runs. Until the main
    // event loop runs it, the hit is not counted in flight; its callback later runs on the main
    // thread too.
    QMetaObject::invokeMethod(
        application, [this, hit, callback, timeLimitMs] { PostHit(hit, callback, timeLimitMs); },
        Qt::QueuedConnection);
    return;
  }
  if (Analytics::SentHitObserver())
    Analytics::SentHitObserver()(hit);
  QNetworkReply* reply = cContentServer::Instance().Get(hit);
  ++hitsInFlight;
  QTimer* timer = nullptr;
  if (timeLimitMs > 0) {
    timer = new QTimer;
    timer->setSingleShot(true);
    // A coarse timer may end the wait up to 5 % before the limit the caller gave.
    timer->setTimerType(Qt::PreciseTimer);
    timer->start(timeLimitMs);
  }
  // Whichever comes first ends the hit; the other finds it done.
  auto done = std::make_shared<bool>(false);
  // The finish handler is copied into two connections, so the done flag is shared between the
  // copies. This guard turns null if the reply is deleted elsewhere.
  QPointer<QNetworkReply> guard(reply);
  const auto finish = [this, done, guard, timer, callback]() {
    if (*done)
      return;
    *done = true;
    // A single-shot timer is already inactive when its timeout arrives, but still active when the
    // reply comes first. With a limit of 2000 ms and a reply after 300 ms it is active, so the hit
    // did not time out.
    const bool timedOut = timer && !timer->isActive();
    const bool failed = timedOut || !guard || guard->error() != QNetworkReply::NoError;
    // Lowered before the callback, which thus no longer sees its own hit in GetHitsInFlight.
    --hitsInFlight;
    if (guard) {
      // Aborting emits finished() itself, so the connections are cut before it. Deletion is
      // deferred because this may be running inside a signal of the reply or the timer.
      QObject::disconnect(guard, nullptr, nullptr, nullptr);
      if (guard->isRunning())
        guard->abort();
      guard->deleteLater();
    }
    if (timer)
      timer->deleteLater();
    if (callback)
      callback(failed);
  };
  QObject::connect(reply, &QNetworkReply::finished, reply, finish);
  if (timer)
    QObject::connect(timer, &QTimer::timeout, timer, finish);
}

void GoogleAnalytics::SendEvent(const QString& category, const QString& action, const QString& label, int value,
                                int sessionControl)
{
  SendEventWithCallback(category, action, label, value, sessionControl, HitCallback());
}

void GoogleAnalytics::SendEventWithCallback(const QString& category, const QString& action, const QString& label,
                                            int value, int sessionControl, HitCallback callback)
{
  using Analytics::Value;
  // A suppressed hit calls back at once, before this method returns, while a sent one calls back
  // later from the event loop. The caller must be ready for both.
  if (IsDisabled()) {
    if (callback)
      callback(false);
    return;
  }
  const QString hit = BuildHit(sessionControl) + QStringLiteral("&t=event&ec=") + Value(category) +
                      QStringLiteral("&ea=") + Value(action) + QStringLiteral("&el=") + Value(label) +
                      QStringLiteral("&ev=") + QString::number(value);
  PostHit(hit, std::move(callback), 0);
}

void GoogleAnalytics::PageView(const QString& page, int sessionControl)
{
  PageViewWithCallback(page, sessionControl, HitCallback(), 0);
}

void GoogleAnalytics::PageViewWithCallback(const QString& page, int sessionControl, HitCallback callback,
                                           int timeLimitMs)
{
  using Analytics::Value;
  if (IsDisabled()) {
    if (callback)
      callback(false);
    return;
  }
  // The same text goes out twice, as the page path (dp) and as the screen name (cd).
  const QString hit = BuildHit(sessionControl) + QStringLiteral("&t=pageview&dh=") +
                      Value(QLatin1String(Analytics::DocumentHost)) + QStringLiteral("&dp=") + Value(page) +
                      QStringLiteral("&cd=") + Value(page);
  PostHit(hit, std::move(callback), timeLimitMs);
}

void GoogleAnalytics::ScreenView(const QString& screen)
{
  ScreenViewWithCallback(screen, HitCallback());
}

void GoogleAnalytics::ScreenViewWithCallback(const QString& screen, HitCallback callback)
{
  if (IsDisabled()) {
    if (callback)
      callback(false);
    return;
  }
  PostHit(BuildHit(scNone) + QStringLiteral("&t=screenview&cd=") + Analytics::Value(screen), std::move(callback), 0);
}

void GoogleAnalytics::SendException(const QString& description, bool fatal)
{
  SendExceptionWithCallback(description, fatal, HitCallback());
}

void GoogleAnalytics::SendExceptionWithCallback(const QString& description, bool fatal, HitCallback callback)
{
  if (IsDisabled()) {
    if (callback)
      callback(false);
    return;
  }
  PostHit(BuildHit(scNone) + QStringLiteral("&t=exception&exd=") + Analytics::Value(description) +
              QStringLiteral("&exf=") + (fatal ? QLatin1Char('1') : QLatin1Char('0')),
          std::move(callback), 0);
}

// The id in the ini file wins if it is a well-formed UUID. Otherwise it comes from the loaded
// settings, then from the user's settings file, and only last from a new random UUID. The chosen
// id is written back for later runs.
QString GoogleAnalytics::GetClientId()
{
  using Analytics::IsUuid;
  QSettings file(GetAppDataDirectory() + QStringLiteral("/ga.ini"), QSettings::IniFormat);
  const QString stored = file.value(QStringLiteral("CID")).toString();
  if (!stored.isEmpty() && IsUuid(stored))
    return stored;
  QString id = KelvoRc.GetStringWithDefault(QStringLiteral("System.Analytics.CID"), "");
  if (id.isEmpty()) {
    id = QUuid::createUuid().toString();
    cSettingsStore user(true);
    if (user.Read(GetUserSettingsFileName())) {
      // The fresh id is only a fallback: an earlier one replaces it when the settings file can be
      // read and holds a UUID, so the client keeps its identity.
      const QString earlier = user.GetStringWithDefault(QStringLiteral("System.Analytics.CID"), "");
      if (IsUuid(earlier))
        id = earlier;
    }
  }
  file.setValue(QStringLiteral("CID"), id);
  file.sync();
  return file.value(QStringLiteral("CID")).toString();
}

GoogleAnalyticsAPIInterface::GoogleAnalyticsAPIInterface() : analytics(&GoogleAnalytics::Instance()) {}

void GoogleAnalyticsAPIInterface::Pageview(const QString& Page)
{
  analytics->PageView(Page, GoogleAnalytics::scNone);
}

void GoogleAnalyticsAPIInterface::ScreenView(const QString& Screen)
{
  analytics->ScreenView(Screen);
}

void GoogleAnalyticsAPIInterface::Event(const QString& Category, const QString& Action, const QString& Label,
                                        int Value)
{
  analytics->SendEvent(Category, Action, Label, Value, GoogleAnalytics::scNone);
}

void GoogleAnalyticsAPIInterface::Exception(const QString& Description, bool Fatal)
{
  analytics->SendException(Description, Fatal);
}

// Also true while the user has not agreed, not just when the program is offline. The property is
// CONSTANT, so no signal tells a page of a change.
bool GoogleAnalyticsAPIInterface::IsOffline() const
{
  return analytics->IsDisabled();
}
