/*
 * Compares, copies, marks, reads and writes a 3D package, which carries a URN and refers to
 * packages of its library. Those packages are held as pointers and stored in XML as names only, so
 * reading needs them in the library first, and copying to another library has to bring them along.
 * The library version and its modified flag come from the object itself once it has a version of
 * its own, and from the parent library until then.
 */
#include "model/o_package3d.h"

#include "kelvoassert.h"
#include "model/namecheck.h"
#include "model/o_librar.h"
#include "model/o_macro.h"
#include "model/parsexml.h"

#include <QHash>

#include <utility>

// The library version and its modified flag are not compared, so copies that differ only in these
// are equal. The order of the packages does not matter either: A, B equals B, A, but against A
// alone B is left over and the answer is false.
bool oPackage3d::Equals(const oAny* other) const
{
  const oPackage3d* package = other ? other->ToPackage3d() : nullptr;
  if (!package || package->m_name != m_name || package->m_urn != m_urn || package->m_description != m_description ||
      package->m_type != m_type || package->m_locallyModified != m_locallyModified ||
      package->m_hasInstances != m_hasInstances)
    return false;
  // The packages are compared as a set of names, each with an equal package.
  QHash<QString, const oPackage*> mine;
  for (const oPackage* fit : m_packages)
    mine.insert(fit->GetName(), fit);
  for (const oPackage* fit : package->m_packages) {
    const oPackage* counterpart = mine.value(fit->GetName());
    if (!counterpart || !counterpart->Equals(fit))
      return false;
    // Each match is used up, so a second package of the same name on the other side finds no
    // counterpart.
    mine.remove(fit->GetName());
  }
  return mine.isEmpty();
}

void oPackage3d::Exchange(oAny* other)
{
  oPackage3d* package = other ? other->ToPackage3d() : nullptr;
  if (!package || package == this)
    return;
  // Swaps by the class's own copy and assignment, so a field takes part as long as these cover it.
  const oPackage3d saved(*this);
  *this = *package;
  *package = saved;
}

void oPackage3d::ChangeDescription(const QString& text)
{
  ChangeFieldUndoable(this, m_description, text);
}

void oPackage3d::ChangeName(const QString& name)
{
  ChangeFieldUndoable(this, m_name, name);
}

void oPackage3d::ChangeUrn(const QString& urn)
{
  ChangeFieldUndoable(this, m_urn, urn);
}

// A version of -1 means that the object has none of its own. With 3 stored the answer is 3; with
// -1 stored in a library at version 5 it is 5, and without a library it stays -1.
int oPackage3d::GetLibraryVersion() const
{
  if (m_libraryVersion != -1)
    return m_libraryVersion;
  const oLibrary* library = Parent() ? Parent()->ToLibrary() : nullptr;
  return library ? library->GetLibraryVersion() : -1;
}

bool oPackage3d::IsLibraryLocallyModified() const
{
  // Tests the version and not the flag, so that both answers come from the same source. A stored
  // flag without a stored version has no effect.
  if (m_libraryVersion != -1)
    return m_libraryLocallyModified;
  const oLibrary* library = Parent() ? Parent()->ToLibrary() : nullptr;
  return library && library->GetFileLocation().flag != 0;
}

oPackage3d* oPackage3d::CopyIntoDrawing(oAny* container, oAny* before) const
{
  const oLibrary* source = Parent() ? Parent()->ToLibrary() : nullptr;
  oLibrary* library = ProvideDesignLibrary(container, source, nullptr);
  return library ? CopyIntoLibrary(library, before) : nullptr;
}

oPackage3d* oPackage3d::CopyIntoLibrary(oLibrary* library, oAny* before) const
{
  // An equal object under the same URN is reused, so copying twice adds nothing the second time.
  oPackage3d* existing = library->FindPackage3dByUrn(m_urn, true);
  if (existing && existing->Equals(this))
    return existing;
  auto* copy = static_cast<oPackage3d*>(Duplicate());
  copy->SetOwner(nullptr);
  // Both values are asked of this object and not of the copy, which has no owner yet and could not
  // fall back on the source library.
  if (library->GetLibraryRef().IsSet()) {
    copy->m_libraryVersion = GetLibraryVersion();
    copy->m_libraryLocallyModified = IsLibraryLocallyModified();
  }
  library->Add(copy, before && before->Parent() == library ? before : nullptr);
  // The copy has to refer to packages of the target library, so each one is copied there and the
  // list is replaced by the results.
  QList<oPackage*> packages;
  for (const oPackage* package : m_packages)
    packages << package->CopyIntoLibrary(library, nullptr);
  copy->m_packages = packages;
  return copy;
}

void oPackage3d::PropagateMarks()
{
  SetFlagsRecursive(ofSelected, true);
  if (Parent())
    Parent()->SetFlags(ofContainsSelected);
  // The packages are only referred to from here, so each is told to mark itself.
  for (oPackage* package : m_packages)
    package->PropagateMarks();
}

void oPackage3d::WriteXml(cXmlWriter& writer) const
{
  if (XmlWriterSkipsObject(writer, this, false))
    return;
  writer << "<package3d" << XmlStringAttribute("name", m_name) << XmlStringAttribute("urn", m_urn, QStringLiteral(""))
         << XmlBoolAttribute("locally_modified", m_locallyModified, 0)
         << XmlStringAttribute("type", m_type, QStringLiteral(""));
  if (m_libraryVersion != -1 && !writer.Omits(xoOnlineLibraryIds))
    writer << XmlIntAttribute("library_version", m_libraryVersion)
           << XmlBoolAttribute("library_locally_modified", m_libraryLocallyModified, 0);
  writer << ">\n";
  if (!m_description.isEmpty())
    writer << "<description>" << XmlEscapeText(m_description) << "</description>\n";
  // The flag keeps an empty list apart from none at all: the empty element is written too, and
  // reading it sets the flag again.
  if (m_hasInstances) {
    writer << "<packageinstances>\n";
    for (const oPackage* package : m_packages)
      writer << "<packageinstance" << XmlStringAttribute("name", package->GetName()) << "/>\n";
    writer << "</packageinstances>\n";
  }
  writer << "</package3d>\n";
}

namespace Package3dDetail {

void ReadInstance(cXmlReadContext& reader, oPackage3d* package3d, const oLibrary* library)
{
  QString name;
  ReadXmlAttributes(reader, [&](const QString& key, const QString& value, bool& valid) {
    if (key != QLatin1String("name"))
      return false;
    valid = ParseXmlObjectName(value, name, ncmPlain);
    return true;
  });
  if (name.isEmpty()) {
    reader.ReportXmlInvalidAttribute(QStringLiteral("name"));
    return;
  }
  // Looks only among the packages the library already holds, so they must have been read before
  // this element.
  oPackage* package = library->FindPackage(name);
  if (!package) {
    reader.ReportXmlUndefinedReference(QStringLiteral("name"), name);
    return;
  }
  QList<oPackage*> packages = package3d->GetPackages();
  if (packages.contains(package)) {
    reader.WarnXmlIgnoredRedefinition(name);
  } else {
    packages << package;
    package3d->SetPackages(packages);
  }
  reader.SkipXmlElement();
}

} // namespace Package3dDetail

void ReadXmlPackage3d(cXmlReadContext& reader, oLibrary* library)
{
  // Stays out of the library until the end, so the search for a duplicate URN cannot meet the
  // object itself and a failed read only has to delete it.
  auto* package3d = new oPackage3d(library);
  ReadXmlAttributes(reader, [&](const QString& key, const QString& value, bool& valid) {
    bool on = false;
    int number = 0;
    QString name;
    if (key == QLatin1String("name")) {
      valid = ParseXmlObjectName(value, name, ncmPlain);
      if (valid)
        package3d->SetName(name);
    } else if (key == QLatin1String("type")) {
      package3d->SetType(value);
    } else if (key == QLatin1String("urn")) {
      package3d->SetUrn(value);
    } else if (key == QLatin1String("locally_modified") || key == QLatin1String("library_locally_modified")) {
      valid = ParseXmlBool(value, on);
      if (valid && key == QLatin1String("locally_modified"))
        package3d->SetLocallyModified(on);
      else if (valid)
        package3d->SetLibraryLocallyModified(on);
    } else if (key == QLatin1String("library_version")) {
      valid = ParseXmlInt(value, number);
      if (valid)
        package3d->SetLibraryVersion(number);
    } else {
      return false;
    }
    return true;
  });
  while (!reader.hasError() && reader.ReadNextXmlChild()) {
    if (!reader.isStartElement())
      continue;
    const QStringRef tag = reader.name();
    if (tag == QLatin1String("description")) {
      package3d->SetDescription(reader.ReadXmlElementText());
    } else if (tag == QLatin1String("packageinstances")) {
      package3d->SetHasInstances(true);
      ReadXmlListElement(reader, QStringLiteral("packageinstance"),
                         [&] { Package3dDetail::ReadInstance(reader, package3d, library); });
    } else {
      reader.SkipUnexpectedXmlElement(true);
    }
  }
  if (!reader.hasError()) {
    if (package3d->GetUrn().isEmpty())
      reader.ReportXmlInvalidAttribute(QStringLiteral("urn"));
    else if (library->FindPackage3dByUrn(package3d->GetUrn(), true))
      reader.ReportXmlRedefinition(package3d->GetUrn());
  }
  if (reader.hasError()) {
    delete package3d;
    return;
  }
  library->Insert(package3d);
}

// The prefix matches in any case: both P3D=abc and p3d=abc give abc. A bare P3D= answers true with
// an empty name, and without the prefix the name is left untouched.
bool ParsePackage3dParameter(const QString& word, QString& name)
{
  if (!word.startsWith(QLatin1String("P3D="), Qt::CaseInsensitive))
    return false;
  name = word.mid(4);
  return true;
}
