/*
 * Clears the use state of the whole table before setting the listed locations, so the order of
 * calls matters.
 */
#include "library/librariesinuse.h"

#include "library/lbrtoc.h"
#include "library/u_lbr.h"

void SetLibrariesInUse(const QList<cLibraryUniqueIdentifier>& locations)
{
  cLbrToc& toc = cLbrToc::Instance();
  toc.UpdateLibraries(false, cLibraryUniqueIdentifier(), false);
  for (const cLibraryUniqueIdentifier& location : locations)
    toc.UpdateLibraries(true, location, false);
  ClearOpenAddDialogs();
}
