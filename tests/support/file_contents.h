// Whole-file reads and writes for test fixtures.
#pragma once

#include <QByteArray>
#include <QString>

// The file's bytes, or "<missing>" when it cannot be read.
QByteArray ReadFileBytes(const QString& path);
// Replaces the file's content; false when it cannot be written.
bool WriteFileBytes(const QString& path, const QByteArray& data);
