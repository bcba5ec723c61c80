#include "autorouter/jobfiles.h"

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QStringList>

QStringList FindAutorouterJobFiles(const QString& boardFileName)
{
  if (boardFileName.isEmpty())
    return QStringList();
  const QFileInfo board(boardFileName);
  const QString prefix = board.completeBaseName() + QLatin1Char('_');
  const QString suffix = QStringLiteral(".job");
  QStringList found;
  // No name filter: a pattern made from the board's name would read "*", "?" and "["
  // in it as wildcards.
  const QStringList entries = board.absoluteDir().entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
  for (const QString& entry : entries)
    if (entry.size() >= prefix.size() + suffix.size() && entry.startsWith(prefix) && entry.endsWith(suffix))
      found << entry;
  return found;
}
