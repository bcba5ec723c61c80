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

QByteArray MakeSourceContext(const char* compilerPath, const char* sourceRoot)
{
  QByteArray path(compilerPath ? compilerPath : "");
  path.replace('\\', '/');
  QByteArray root(sourceRoot ? sourceRoot : "");
  root.replace('\\', '/');
  while (root.endsWith('/'))
    root.chop(1);
  QByteArray below;
  if (!root.isEmpty() && path.startsWith(root + '/')) {
    below = path.mid(root.size() + 1);
  } else {
    // A compiler that was given paths relative to the build folder: the steps up lead
    // into the checkout, whose source folder is "src".
    const bool absolute = path.startsWith('/') || (path.size() > 1 && path[1] == ':');
    QByteArray relative = absolute ? QByteArray() : path;
    while (relative.startsWith("./") || relative.startsWith("../"))
      relative = relative.mid(relative.indexOf('/') + 1);
    if (relative.startsWith("src/"))
      below = relative.mid(4);
    else
      below = path.mid(path.lastIndexOf('/') + 1);
  }
  below.replace('/', '\\');
  return QByteArray("..\\..\\src\\") + below;
}

QByteArray MakeSourceContext(const char* compilerPath)
{
  // Where the checkout lies (a parent folder named "src" among others) plays no part:
  // the build names the program's source folder.
  return MakeSourceContext(compilerPath, KELVO_PROGRAM_SOURCE_DIR);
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
