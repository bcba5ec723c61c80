#include "filelocation.h"

#include "cstools.h"
#include "files.h"
#include "model/o_librar.h"

cFileLocation::cFileLocation(const QString& path)
{
  SetFileName(path);
}

void cFileLocation::SetFileName(const QString& path)
{
  if (kind == flManagedItem)
    return;
  filePath = path;
  normalizedPath = ToSlashes(path.toLower());
  baseName = StripFileExtension(GetFileNamePart(path));
}

bool cFileLocation::operator==(const cFileLocation& other) const
{
  if (kind != other.kind)
    return false;
  if (kind == flManagedItem)
    return urn == other.urn;
  return ComparePaths(filePath, other.filePath) == 0;
}

bool cFileLocation::MatchesUrn(const QString& identifier) const
{
  return kind == flManagedItem && identifier.compare(GetId(), Qt::CaseInsensitive) == 0;
}

bool cFileLocation::MatchesLibraryRef(const cLibraryRef& reference) const
{
  if (kind == flManagedItem || !reference.GetUrn().isEmpty())
    return urn == reference.GetUrn();
  return baseName.compare(reference.GetName(), Qt::CaseInsensitive) == 0;
}

cLibraryRef cFileLocation::ToLibraryRef() const
{
  return cLibraryRef(baseName, kind == flManagedItem ? urn : QString());
}

QString cFileLocation::GetDisplayText() const
{
  return QStringLiteral("%1 (%2)").arg(baseName, GetId());
}
