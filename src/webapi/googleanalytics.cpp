#include "webapi/googleanalytics.h"

#include <QUrl>

GoogleAnalytics& GoogleAnalytics::Instance()
{
  static GoogleAnalytics instance;
  return instance;
}

void GoogleAnalytics::SendException(const QString& description, bool fatal)
{
  if (!enabled)
    return;
  // One pass over the pattern: the encoded description holds "%2F" and the like.
  pending << QStringLiteral("t=exception&exd=%1&exf=%2")
                 .arg(QString::fromLatin1(QUrl::toPercentEncoding(description)),
                      fatal ? QStringLiteral("1") : QStringLiteral("0"));
}

void GoogleAnalytics::SendEvent(const QString& category, const QString& action, const QString& label, int value)
{
  if (!enabled)
    return;
  const auto encoded = [](const QString& text) { return QString::fromLatin1(QUrl::toPercentEncoding(text)); };
  pending << QStringLiteral("t=event&ec=%1&ea=%2&el=%3&ev=%4")
                 .arg(encoded(category), encoded(action), encoded(label), QString::number(value));
}

void GoogleAnalytics::PageViewWithCallback(const QString& page, tSessionControl session, std::function<void()> done)
{
  if (!enabled) {
    if (done)
      done();
    return;
  }
  QString hit = QStringLiteral("t=pageview&dp=%1").arg(QString::fromLatin1(QUrl::toPercentEncoding(page)));
  if (session == scStart)
    hit += QStringLiteral("&sc=start");
  else if (session == scEnd)
    hit += QStringLiteral("&sc=end");
  pending << hit;
  if (done)
    completions << std::move(done);
}

void GoogleAnalytics::ScreenView(const QString& screen)
{
  if (!enabled)
    return;
  pending << QStringLiteral("t=screenview&cd=%1").arg(QString::fromLatin1(QUrl::toPercentEncoding(screen)));
}

QStringList GoogleAnalytics::TakePendingHits()
{
  QStringList hits;
  hits.swap(pending);
  // Taken before they run: a completion may queue the next hit.
  QList<std::function<void()>> done;
  done.swap(completions);
  for (const std::function<void()>& call : done)
    call();
  return hits;
}
