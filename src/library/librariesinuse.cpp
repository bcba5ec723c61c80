#include "library/librariesinuse.h"

namespace {

QList<cFileLocation>& InUse()
{
  static QList<cFileLocation> locations;
  return locations;
}

} // namespace

QList<cFileLocation> GetLibrariesInUse()
{
  return InUse();
}

void SetLibrariesInUse(const QList<cFileLocation>& locations)
{
  InUse() = locations;
}
