// Answering the question that joins signals or net segments, as the command tests do.
#pragma once

#include "commands/netstuff.h"

#include <QAbstractButton>
#include <QListWidget>
#include <QStringList>

// The names the question offers, in the order of its list.
inline QStringList OfferedNames(cCombineNetsDialog* dialog)
{
  QStringList rows;
  for (int row = 0; row < dialog->GetNameList()->count(); ++row)
    rows << dialog->GetNameList()->item(row)->text();
  return rows;
}

inline void AnswerJoin(cCombineNetsDialog* dialog, bool accept)
{
  if (accept)
    dialog->GetOkButton()->click();
  else
    dialog->GetCancelButton()->click();
}
