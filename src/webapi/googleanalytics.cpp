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

QStringList GoogleAnalytics::TakePendingHits()
{
  QStringList hits;
  hits.swap(pending);
  return hits;
}
