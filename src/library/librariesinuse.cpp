#include "library/librariesinuse.h"

#include "library/lbrtoc.h"

// The marks live in the table of contents, so that USE, the library manager and the
// user language see one set.
QList<cFileLocation> GetLibrariesInUse()
{
  return cLbrToc::Instance().GetLibrariesInUse();
}

void SetLibrariesInUse(const QList<cFileLocation>& locations)
{
  cLbrToc::Instance().SetLibrariesInUse(locations);
}
