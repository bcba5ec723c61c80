// Numbered backup copies of files that are about to be replaced.
#pragma once

#include <QString>

// Called by a safe write with backups before the new file replaces the old one; false
// makes the write give up and leave the old file as it is.
bool CreateBackupCopy(const QString& fileName);
