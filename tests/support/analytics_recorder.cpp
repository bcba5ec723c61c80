/*
 * Points the analytics client at a local server and keeps two records: the targets in the order
 * sent, from the client's observer, and the requests the server received. Targets() compares the
 * two, and the pending hits are cut from its result. Both need the event loop to run, so a query
 * first waits for the hits in flight.
 */
#include "analytics_recorder.h"

#include "local_http_server.h"
#include "wait_until.h"

#include "kelvorc.h"
#include "webapi/googleanalytics.h"

#include <QByteArray>
#include <QUrl>

tAnalyticsRecorder::tAnalyticsRecorder()
    : server(new tHttpServer([](const tHttpRequest&) { return HttpReply("200 OK", QByteArray(), QByteArray()); }))
{
  GoogleAnalytics::SetCollectionEndpoint(server->Url(QStringLiteral("/collect")));
  // The observer keeps a pointer to this object, which must therefore outlive the client's last
  // hit.
  GoogleAnalytics::SetSentHitObserver([this](const QString& hit) {
    // The target as the request line carries it.
    const QUrl url = QUrl::fromUserInput(hit);
    sent << url.path(QUrl::FullyEncoded) + QLatin1Char('?') + url.query(QUrl::FullyEncoded);
  });
}

tAnalyticsRecorder& AnalyticsRecorder()
{
  // Never destroyed: hits may still arrive while the test program ends.
  static tAnalyticsRecorder* recorder = new tAnalyticsRecorder;
  return *recorder;
}

void tAnalyticsRecorder::SetEnabled(bool on)
{
  KelvoRc.Set(QStringLiteral("Option.Offline"), QStringLiteral("0"));
  KelvoRc.Set(QStringLiteral("System.Analytics.GoogleAnalytics"), on ? QStringLiteral("1") : QStringLiteral("0"));
}

bool tAnalyticsRecorder::IsEnabled() const
{
  return !GoogleAnalytics::Instance().IsDisabled();
}

void tAnalyticsRecorder::WaitForHitsInFlight()
{
  ProcessEventsUntil([] { return GoogleAnalytics::Instance().GetHitsInFlight() == 0; }, 10000);
}

QStringList tAnalyticsRecorder::Targets()
{
  WaitForHitsInFlight();
  QStringList arrived;
  for (const tHttpRecorded& request : server->Recorded())
    arrived << request.path;
  QStringList targets;
  // Starts after the hits already taken. removeOne uses up one arrival per sent hit, so two
  // identical hits are told twice only if both arrived.
  for (int i = taken; i < sent.size(); ++i)
    if (arrived.removeOne(sent.at(i)))
      targets << sent.at(i);
  return targets;
}

QStringList tAnalyticsRecorder::PendingHits()
{
  QStringList hits;
  for (const QString& target : Targets()) {
    const int type = target.indexOf(QLatin1String("&t="));
    // "/collect?v=1&sc=start&t=event&ec=a" becomes "t=event&ec=a", and the loop below then appends
    // "&sc=start".
    QString hit = type < 0 ? target : target.mid(type + 1);
    const QString common = target.left(type);
    for (const char* session : {"&sc=start", "&sc=end"})
      if (common.contains(QLatin1String(session)))
        hit += QLatin1String(session);
    hits << hit;
  }
  return hits;
}

QStringList tAnalyticsRecorder::TakePendingHits()
{
  const QStringList hits = PendingHits();
  // Read after PendingHits() has waited, so hits sent during the wait are passed over next time
  // too.
  taken = sent.size();
  return hits;
}
