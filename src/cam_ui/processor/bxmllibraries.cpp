// The libraries section of the exchange document: the placed elements grouped by
// library, package, 3D package, type and package extent, each group with the ids its
// asset URNs carry and one hashed line per element.
#include "cam_ui/processor/bxml.h"

#include "filelocation.h"
#include "model/o_attribute.h"
#include "model/o_elemen.h"
#include "model/o_librar.h"
#include "model/o_macro.h"
#include "model/o_package3d.h"
#include "u_ctrl/commandtext.h"

namespace BxmlLibraries {

// Groups placed elements in two steps that share packageGroupKeys and packageGroups.
// CollectElements files each element under a key of seven fields joined by a bar, and
// WriteLibraries later splits those keys by position to write one group per key. Collection
// therefore comes first, and the board's libraries must be set before it, because IsKnown turns
// away every element when there are none. Writing also fills componentHashes and componentIds.
constexpr double MillimetresPerUnit = 3.125e-6;

// The text between the first separator and the next one (or the end); false when the
// separator is not there.
bool Between(const QString& text, const QString& separator, QString& piece)
{
  // With "package:" as separator, "x:package:abc/2" gives "abc/2". When the separator is missing,
  // piece keeps its former value, so callers can set a default beforehand.
  const int at = text.indexOf(separator);
  if (at < 0)
    return false;
  const int start = at + separator.size();
  const int next = text.indexOf(separator, start);
  piece = text.mid(start, next < 0 ? -1 : next - start);
  return true;
}

// The file location's URN comes first; with an empty location the name pair's URN serves, but only
// if the library reference is set. No library gives an empty string.
QString LibraryUrn(const oLibrary* library)
{
  if (!library)
    return QString();
  const cFileLocation& location = library->GetFileLocation();
  if (location.IsEmpty())
    return library->GetLibraryRef().IsSet() ? GetNamePair(library).GetUrn() : QString();
  return location.GetUrn();
}

QString Bounds(const oPackage* package)
{
  if (!package)
    return QString();
  const cBox box = package->GetExtent();
  // A box whose right edge lies left of its left edge holds no extent, so its bounds stay empty
  // instead of carrying meaningless numbers into the group key.
  if (box.right < box.left)
    return QString();
  return QStringList{BxmlLength(box.left), BxmlLength(box.bottom), BxmlLength(box.right), BxmlLength(box.top)}.join(
      QLatin1Char(','));
}

// A URN alone makes a package count as not empty, even when the package pointer is null. Without
// one, the package must be on layer 1 or 16 or hold a pad or hole.
bool IsEmptyPackage(const oPackage* package, const QString& packageUrn)
{
  if (!packageUrn.isEmpty())
    return false;
  if (!package)
    return true;
  if (package->IsOnLayer(1) || package->IsOnLayer(16))
    return false;
  bool drilled = false;
  // The walk visits every child, so the flag keeps its first hit instead of being overwritten by
  // later children.
  ForEachObject(package->GetChildren(), [&](oAny* child) { drilled = drilled || child->ToPad() || child->ToHole(); });
  return !drilled;
}

// Whether the element's library, package and 3D package are among the board's
// libraries as they are.
bool IsKnown(const cObjectList* libraries, const oElement& element)
{
  if (!libraries)
    return false;
  const oLibrary* own = element.GetLibrary();
  const oLibrary* library = nullptr;
  // The first match is kept; testing library first spares the later entries the costly comparison.
  ForEachObject(*libraries, [&](oAny* object) {
    // An object equals itself: the element's own library is found without comparing
    // every package of it.
    if (!library && own && (object == own || object->Equals(own)))
      library = object->ToLibrary();
  });
  if (!library)
    return false;
  const oPackage* ownPackage = element.GetPackage();
  bool package = false;
  // An element without a package never matches here and so is not known. Once a match is found,
  // the remaining candidates are no longer compared.
  for (const oPackage* candidate : library->GetPackages())
    package = package || (ownPackage && (candidate == ownPackage || candidate->Equals(ownPackage)));
  if (!package)
    return false;
  const oPackage3d* model = element.GetPackage3d();
  // A missing or nameless 3D package is no obstacle: library and package have already matched.
  if (!model || model->GetName().isEmpty())
    return true;
  for (const oPackage3d* candidate : library->GetPackages3d())
    if (candidate == model || candidate->Equals(model))
      return true;
  return false;
}

// The 3D package's id and version from its URN.
void ModelId(const QString& urn, QString& id, QString& version)
{
  // Both outputs are reset first, so an early return leaves an empty id and version "0". Without
  // "package" in the URN, "a:b:c?version=3" gives id "c" and version "3". With it,
  // "x:package:abc/2" gives "abc" and "2".
  id.clear();
  version = QStringLiteral("0");
  if (urn.isEmpty())
    return;
  if (!urn.contains(QLatin1String("package"))) {
    const QString last = urn.section(QLatin1Char(':'), -1);
    if (!last.contains(QLatin1String("version"))) {
      id = last;
      return;
    }
    const QString marker = QStringLiteral("?version=");
    const int at = last.indexOf(marker);
    // A last part that mentions "version" without the full marker is taken whole as the id, and
    // the version stays "0".
    id = at < 0 ? last : last.left(at);
    QString piece;
    if (Between(last, marker, piece))
      version = piece;
    return;
  }
  QString piece;
  if (!Between(urn, QStringLiteral("package:"), piece))
    return;
  id = piece.section(QLatin1Char('/'), 0, 0);
  if (piece.contains(QLatin1Char('/')))
    version = piece.section(QLatin1Char('/'), 1, 1);
}

} // namespace BxmlLibraries

void cBxmlBoard::CollectElements(const cObjectList* list)
{
  using namespace BxmlLibraries;
  elements = list;
  if (!list)
    return;
  ForEachObject(*list, [&](oAny* object) {
    const oElement* element = object->ToElement();
    if (!element)
      return;
    const oLibrary* library = element->GetLibrary();
    const oPackage* package = element->GetPackage();
    const oPackage3d* model = element->GetPackage3d();
    const QString libraryName = library ? library->GetName() : QString();
    const QString libraryUrn = LibraryUrn(library);
    const QString packageName = package ? package->GetName() : QString();
    const QString bounds = Bounds(package);
    const QString overrideUrn = element->GetOverridePackageUrn();
    // The element's own override wins over the package's URN, and the 3D package's URN below
    // follows the same rule.
    const QString packageUrn = !overrideUrn.isEmpty() ? overrideUrn : package ? package->GetUrn() : QString();
    const QString overrideModel = GetAssetRefPrimaryText(element);
    const QString modelUrn = !overrideModel.isEmpty() ? overrideModel : model ? model->GetUrn() : QString();
    QString type;
    // The order decides the type: the override is already part of packageUrn, so an element with
    // one cannot be "empty" and becomes "model". A package with neither override nor 3D package
    // keeps an empty type.
    if (IsEmptyPackage(package, packageUrn))
      type = QStringLiteral("empty");
    else if (!overrideUrn.isEmpty())
      type = QStringLiteral("model");
    else if (model)
      type = model->GetType();
    if (!IsKnown(libraries, *element))
      return;
    // WriteLibraries reads these fields back by index, 0 for the library name up to 6 for the
    // bounds, so a change of order or number has to be made in both places.
    const QString key = QStringList{Escape(libraryName), Escape(libraryUrn), Escape(packageName), Escape(packageUrn),
                                    Escape(modelUrn), Escape(type), bounds}
                            .join(QLatin1Char('|'));
    tBxmlPlacement placement;
    placement.name = Escape(element->GetName());
    int32_t x, y;
    element->GetCenter(x, y);
    // Stored in millimetres: 8128000 units become 25.4.
    placement.x = x * MillimetresPerUnit;
    placement.y = y * MillimetresPerUnit;
    placement.rotation = BxmlRotation(element->GetRotation().word);
    // Only these two attributes are carried over, and their values are kept raw here because
    // WriteLibraries escapes them.
    for (const QString& name : {QStringLiteral("THERMALLOSS"), QStringLiteral("MAXTEMP")})
      if (const oAttribute* attribute = element->FindAttribute(name, true))
        placement.attributes[name] = attribute->GetEffectiveValue();
    if (packageGroupKeys.insert(key).second)
      packageGroups[key];
    // Elements stay in the order of the list, which is also the order in which their ids are
    // gathered for the group's hash.
    packageGroups[key].push_back(placement);
  });
}

QString cBxmlBoard::WriteLibraries()
{
  using namespace BxmlLibraries;
  QStringList lines{QStringLiteral("<libraries>")};
  for (const QString& key : packageGroupKeys) {
    const QStringList pieces = key.split(QLatin1Char('|'));
    // A position beyond the end of the key reads as an empty string.
    const auto piece = [&](int i) { return i < pieces.size() ? pieces[i] : QString(); };
    QString libraryId;
    if (piece(1).contains(QLatin1String("library")))
      Between(piece(1), QStringLiteral("library:"), libraryId);
    QString packageId;
    // The id needs a slash after it: "x:footprint:abc/2" gives "abc", while the same text without
    // "/2" leaves the id empty.
    if (piece(3).contains(QLatin1String("footprint")) && piece(3).contains(QLatin1Char('/')))
      if (Between(piece(3), QStringLiteral("footprint:"), packageId))
        packageId = packageId.section(QLatin1Char('/'), 0, 0);
    QString modelId, version;
    ModelId(piece(4), modelId, version);
    // Type, bounds and version are not part of the group's id; they appear only as attributes of
    // the group.
    const QString groupId = QStringList{piece(0), libraryId, piece(2), packageId, modelId}.join(QLatin1Char('|'));
    lines << QStringLiteral("<g library=\"") + piece(0) + QStringLiteral("\" library_urn=\"") + piece(1) +
                 QStringLiteral("\" package=\"") + piece(2) + QStringLiteral("\" package_urn=\"") + piece(3) +
                 QStringLiteral("\" package3d_urn=\"") + piece(4) + QStringLiteral("\" type=\"") + piece(5) +
                 QStringLiteral("\" bounds=\"") + piece(6) + QStringLiteral("\" id=\"") + groupId +
                 QStringLiteral("\" version=\"") + version + QStringLiteral("\">");
    tBxmlHashEntry entry;
    for (const tBxmlPlacement& placement : packageGroups[key]) {
      // Name, position and rotation alone make up the hashed text, so even a change of spacing or
      // number format here changes the element ids and, through them, the group hashes.
      const QString text = QStringLiteral("<g name=\"") + placement.name + QStringLiteral("\" x=\"") +
                           BxmlReal(placement.x) + QStringLiteral("\" y=\"") + BxmlReal(placement.y) +
                           QStringLiteral("\" rot=\"") + placement.rotation + QLatin1Char('"');
      const uint32_t id = HashText(text);
      QString line = text + QStringLiteral(" id=\"") + QString::number(id) + QStringLiteral("\" ");
      // The values are escaped so that a quote in one keeps the line readable; the
      // id hashes the text before them and stays as it was.
      for (const auto& attribute : placement.attributes)
        line += attribute.first + QStringLiteral("=\"") + Escape(attribute.second) + QStringLiteral("\" ");
      lines << line + QStringLiteral("/>");
      entry.ids << QString::number(id);
    }
    // The group's hash is built from its element ids, so it can only be taken after the last line
    // of the group.
    entry.hash = HashIdList(entry.ids);
    componentHashes[groupId] = entry;
    componentIds.insert(groupId);
    lines << QStringLiteral("</g>");
  }
  lines << QStringLiteral("</libraries>");
  return lines.join(QLatin1Char('\n'));
}
