// Whole-file reads and writes for test fixtures.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The file's bytes, or "<missing>" when it cannot be read.
QByteArray ReadFileBytes(const QString& path);
// Replaces the file's content; false when it cannot be written.
bool WriteFileBytes(const QString& path, const QByteArray& data);
// Copies a file, or a folder with all it holds; false when anything could not be copied.
bool CopyFileTree(const QString& source, const QString& target);
// Every file below the folder, hidden ones too, relative to it and sorted: what a run
// left there.
QStringList FilesBelow(const QString& folder);
