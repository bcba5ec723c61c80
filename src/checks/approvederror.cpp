/*
 * Builds the finding's text key on first request and reuses it afterwards.
 */
#include "checks/approvederror.h"

const QString& cApprovedError::GetKey() const
{
  if (key.isEmpty())
    key = QStringLiteral("%1,%2,%3").arg(first).arg(second).arg(uint(third), 0, 16);
  return key;
}
