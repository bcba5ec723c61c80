#include "backup.h"

// The backup series is not kept yet: the old file is replaced without a copy.
bool CreateBackupCopy(const QString& fileName)
{
  return true;
}
