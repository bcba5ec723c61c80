// The process-wide table of contents as a start of the program builds it, from the
// library path of the moment.
#pragma once

#include "filelocation.h"
#include "library/lbrtoc.h"

inline void StartLibraryTable()
{
  cLbrToc::Instance().Clear();
  UseLibraryLocation(true, cLibraryUniqueIdentifier());
}

// The table of the library path for a scope; nothing of it is left afterwards.
class tLibraryTableScope {
public:
  tLibraryTableScope() { StartLibraryTable(); }
  ~tLibraryTableScope() { cLbrToc::Instance().Clear(); }
  tLibraryTableScope(const tLibraryTableScope&) = delete;
  tLibraryTableScope& operator=(const tLibraryTableScope&) = delete;
};
