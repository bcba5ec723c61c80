// The program's ERC finding list, emptied before and after a test with every flag the
// errors window reads, so that no test sees another's findings or a list "cleared by
// user".
#pragma once

#include "checks/erc.h"

#include <QStringList>

struct tErcListReset {
  tErcListReset() { Reset(); }
  ~tErcListReset() { Reset(); }
  tErcListReset(const tErcListReset&) = delete;
  tErcListReset& operator=(const tErcListReset&) = delete;
  static void Reset()
  {
    cErcErrorHandler& list = cErcErrorHandler::Instance();
    list.ClearErrors(true);
    list.SetConsistencyChecked(false);
    list.SetConsistent(false);
    list.SetClearedByUser(false);
    list.SetCurrentError(-1);
  }
};

// "code@sheet" of every finding of the list, in list order, with "@module" for a
// module's sheet and "+" for an approved finding.
inline QStringList ErcListContents()
{
  QStringList texts;
  const cErcErrorHandler& list = cErcErrorHandler::Instance();
  for (int i = 0; i < list.GetErrorCount(false); ++i) {
    const cErcError* finding = list.GetError(i);
    QString text = QStringLiteral("%1@%2").arg(finding->GetCode()).arg(finding->GetSheet().number);
    if (!finding->GetSheet().module.isEmpty())
      text += QLatin1Char('@') + finding->GetSheet().module;
    if (finding->IsApproved())
      text += QLatin1Char('+');
    texts << text;
  }
  return texts;
}
