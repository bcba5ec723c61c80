#include "autorouter/jobfiles.h"

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QStringList>

QStringList ListJobFiles(const QString& boardFileName, const QString& extension)
{
  if (boardFileName.isEmpty())
    return QStringList();
  const QFileInfo board(boardFileName);
  const QString prefix = board.completeBaseName() + QLatin1Char('_');
  const QString& suffix = extension;
  QStringList found;
  // No name filter: a pattern made from the board's name would read "*", "?" and "["
  // in it as wildcards.
  const QStringList entries = board.absoluteDir().entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase);
  for (const QString& entry : entries)
    if (entry.size() >= prefix.size() + suffix.size() && entry.startsWith(prefix) && entry.endsWith(suffix))
      found << entry;
  return found;
}
