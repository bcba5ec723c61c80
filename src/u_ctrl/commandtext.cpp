#include "u_ctrl/commandtext.h"

cLibraryRef GetNamePair(const oLibrary* library)
{
  if (library->GetLibraryRef().IsSet())
    return library->GetLibraryRef();
  return library->GetFileLocation().ToLibraryRef();
}
