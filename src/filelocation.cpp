/*
 * Holds one identity for a document in either of two forms and lets its kind decide which field
 * counts. The constructors fix the kind and fill the fields that go with it, and the comparison,
 * matching and display methods read them back. Paths should change through SetFileName, since it
 * keeps the three strings derived from a path in step.
 */
#include "filelocation.h"

#include "cstools.h"
#include "files.h"
#include "model/o_librar.h"
#include "urns.h"
#include "webapi/libraryservice.h"

#include <QRegularExpression>

int GetLibraryUniqueIdentifierType()
{
  static const int type = qRegisterMetaType<cFileLocation>("cLibraryUniqueIdentifier");
  return type;
}

namespace {
// Registered before main, so that queued signals carry it from the start.
const int RegisteredAtStart = GetLibraryUniqueIdentifierType();
} // namespace

cFileLocation::cFileLocation(const QString& path)
{
  // The member initializers have already made this a local file, so the early return for managed
  // items is not taken.
  SetFileName(path);
}

cFileLocation::cFileLocation(const QString& urn, int version, int modified, const QString& name)
    : kind(flManagedItem), baseName(name), urn(urn), number(version), flag(modified)
{
  displayName = GetLibraryIdFromUrn(urn);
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

bool cFileLocation::MatchesNamePattern(const QString& name, bool patterns) const
{
  const QString wanted = StripFileExtension(name);
  if (!patterns)
    return baseName.compare(wanted, Qt::CaseInsensitive) == 0;
  // The generated expression is anchored, so the whole base name must fit: "74*.lbr" is cut to
  // "74*" and finds "74LS00" but not "SN74".
  const QRegularExpression expression(QRegularExpression::wildcardToRegularExpression(wanted),
                                      QRegularExpression::CaseInsensitiveOption);
  return expression.match(baseName).hasMatch();
}

bool cFileLocation::MatchesLibraryRef(const cLibraryRef& reference) const
{
  // The constructors leave a local file's urn empty, so a reference with a URN fails here even
  // when the names agree.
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
  // Both values go in with one call, so a "%2" inside the base name stays as text.
  return QStringLiteral("%1 (%2)").arg(baseName, GetId());
}
