// The files that an autorouter job leaves beside its board.
#pragma once

#include <QStringList>

class QString;

// The names (without folder) of the entries of the board file's folder that are named
// after the board's file name without folder and extension, then "_", any text and
// ".job". The board's name is taken literally: wildcard characters in it match only
// themselves, so that no other board's job files are listed. Empty when there are none.
QStringList FindAutorouterJobFiles(const QString& boardFileName);
