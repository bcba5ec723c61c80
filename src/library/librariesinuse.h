// The libraries a project puts in use: exactly the listed ones afterwards.
#pragma once

#include "filelocation.h"

#include <QList>

// Takes every library of the table of contents out of use, then puts each listed one in
// use (a local file that does not exist is left out).
void SetLibrariesInUse(const QList<cLibraryUniqueIdentifier>& locations);
