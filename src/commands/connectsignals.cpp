/*
 * Checks that each listed signal exists before renaming the first one, so an unknown name changes
 * nothing; a listed signal that already bears the target name is passed over.
 */
#include "commands/connectsignals.h"

#include "model/o_board.h"
#include "model/o_signal.h"

#include <QStringList>

bool ConnectSignals(oBoard* board, const QString& names, QString& name, bool withUndo)
{
  (void)withUndo;
  if (!board || name.isEmpty())
    return false;
  const QStringList listed = names.split(QLatin1Char(' '), Qt::SkipEmptyParts);
  for (const QString& other : listed)
    if (!board->FindSignal(other))
      return false;
  for (const QString& other : listed) {
    if (other == name)
      continue;
    if (!board->RenameSignal(other, name))
      return false;
  }
  return board->FindSignal(name) != nullptr;
}
