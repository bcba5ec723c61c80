// The libraries in use, as the library manager keeps them: local library files and
// managed libraries, in the order in which they were taken into use.
#pragma once

#include "filelocation.h"

#include <QList>

QList<cFileLocation> GetLibrariesInUse();
void SetLibrariesInUse(const QList<cFileLocation>& locations);
