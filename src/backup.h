// Numbered backup copies of files that are about to be replaced: board.brd keeps
// board.b#1 (the newest), board.b#2, ... up to the level "Option.MaxBackupLevel".
#pragma once

#include <QChar>
#include <QString>

// The file name with its extension replaced by ".", c, "#" and the level.
QString GetBackupFileName(const QString& fileName, QChar c, int level);
// The file the editor's timer saves a drawing's unsaved changes into: the extension's
// last two letters replaced by "##" (board.brd keeps board.b##).
QString GetAutosaveFileName(const QString& fileName);
// Whether the file has an autosave written after the file itself: the changes of a
// session that did not end with a save.
bool HasNewerAutosave(const QString& fileName);
// The letter of a file's backup series: the first letter of its extension, "#" when it
// has none.
QChar GetBackupSeriesLetter(const QString& fileName);

// Moves the file to level 1 of its series, shifting the older copies up to the first
// missing level and dropping the oldest when every level is taken. True when done or
// when there was nothing to do (no file, or backups turned off).
bool RotateBackups(const QString& fileName);
// Called by a safe write with backups before the new file takes the file's name; when
// the series cannot be rotated the user chooses between going on without a backup
// (true) and giving up (false).
bool CreateBackupCopy(const QString& fileName);
// Puts a copy of the file into its series without touching the file.
bool KeepBackupCopy(const QString& fileName);
// Undoes the last step of a rotation: when the file's own name is free, its level 1
// copy gets it back. Used when the new version could not be put in its place.
bool RestoreLatestBackup(const QString& fileName);
