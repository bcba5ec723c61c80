// The files that an autorouter job leaves beside its board.
#pragma once

#include <QString>
#include <QStringList>

// The names (without folder) of the entries of the board file's folder that are named
// after the board's file name without folder and extension, then "_", any text and the
// extension (".job" for the job files, ".pro" for the per-job statistics). The board's
// name is taken literally: wildcard characters and blanks in it match only themselves,
// so that no other board's files are listed. Sorted by name ignoring case; empty when
// there are none.
QStringList ListJobFiles(const QString& boardFileName, const QString& extension = QStringLiteral(".job"));
