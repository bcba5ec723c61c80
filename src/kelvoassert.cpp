#include "kelvoassert.h"

#include "messages.h"
#include "webapi/googleanalytics.h"

#include <QCoreApplication>
#include <QObject>
#include <cstring>

QString Translate(const char* context, const char* text, const char* disambiguation)
{
  if (QCoreApplication::instance())
    return QCoreApplication::translate(context, text, disambiguation);
  return QObject::tr(text, disambiguation);
}

QByteArray MakeSourceContext(const char* compilerPath)
{
  QByteArray path(compilerPath ? compilerPath : "");
  path.replace('\\', '/');
  // The last folder named "src" is the root of the program's sources.
  int start = -1;
  if (path.startsWith("src/"))
    start = 4;
  const int last = path.lastIndexOf("/src/");
  if (last >= 0)
    start = last + 5;
  QByteArray below = start >= 0 ? path.mid(start) : path.mid(path.lastIndexOf('/') + 1);
  below.replace('/', '\\');
  return QByteArray("..\\..\\src\\") + below;
}

bool ReportAssertion(const QString& condition, const QString& file, int line)
{
  Q_UNUSED(condition);
  QString where = file;
  where.replace(QLatin1Char('\\'), QLatin1Char('/'));
  GoogleAnalytics::Instance().SendException(QStringLiteral("%1:%2").arg(where).arg(line), false);
  ShowError(TR("Kelvo has detected an unexpected condition. Please report this error and editing steps "
               "prior to this error to Velmonte. If possible, you should save your work to a backup file "
               "in case of any data corruption.\nUnexpected Condition details: File: ") +
            where + TR(", Line %1").arg(line));
  return true;
}
