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
  pending << QStringLiteral("t=exception&exd=%1&exf=%2")
                 .arg(QString::fromLatin1(QUrl::toPercentEncoding(description)))
                 .arg(fatal ? 1 : 0);
}

QStringList GoogleAnalytics::TakePendingHits()
{
  QStringList hits;
  hits.swap(pending);
  return hits;
}
