// A managed library in the process-wide table of contents for one scope: put in use
// as a location the table does not know, then given the local copy of a download.
#pragma once

#include "cstools.h"
#include "filelocation.h"
#include "library/lbrtoc.h"

#include <QString>

inline cLbrTocLibrary* AddManagedTocEntry(const cLibraryUniqueIdentifier& location, const QString& localPath,
                                          bool downloaded = true, int folderId = -2)
{
  cLbrToc& toc = cLbrToc::Instance();
  toc.UpdateLibraries(true, location, false);
  cLbrTocLibrary* entry = toc.FindLibrary(location);
  entry->name = location.GetBaseName().isEmpty() ? location.GetDisplayName() : location.GetBaseName();
  entry->localPath = localPath;
  entry->normalizedLocalPath = ToSlashes(localPath.toLower());
  entry->downloaded = downloaded;
  entry->folderId = folderId;
  return entry;
}

class tManagedTocEntry {
public:
  tManagedTocEntry(const cLibraryUniqueIdentifier& location, const QString& localPath, bool downloaded = true,
                   int folderId = -2)
      : location(location)
  {
    AddManagedTocEntry(location, localPath, downloaded, folderId);
  }
  ~tManagedTocEntry() { cLbrToc::Instance().DropLibrary(location, false); }
  tManagedTocEntry(const tManagedTocEntry&) = delete;
  tManagedTocEntry& operator=(const tManagedTocEntry&) = delete;

  cLibraryUniqueIdentifier location;
};
