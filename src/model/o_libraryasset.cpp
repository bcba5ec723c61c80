/*
 * Implements the behaviour shared by library assets: undoable renaming, comparison, copying,
 * exchange, and reading and writing their XML. Reading fills an asset element by element, checks
 * its name against the library and hands over the table of its children's names; writing emits the
 * same attributes, description and children again. Two version sources are kept apart throughout:
 * an asset's own library version, where -1 means none, and the version of the library that holds
 * it. Derived classes say which children are named, and the rules on unique names, selection and
 * deletion build on that answer.
 */
#include "model/o_libraryasset.h"

#include "geometry/decomposer.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/namecheck.h"
#include "model/o_circle.h"
#include "model/o_dimension.h"
#include "model/o_frame.h"
#include "model/o_librar.h"
#include "model/o_polygo.h"
#include "model/o_rectangle.h"
#include "model/o_text.h"
#include "model/o_wire.h"
#include "model/parsexml.h"
#include "texttools.h"
#include "urns.h"

#include <QRegularExpression>

#include <typeinfo>
#include <utility>

void oLibraryAsset::ChangeDescription(const QString& text)
{
  ChangeFieldUndoable(this, m_description, text);
}

// An unchanged name makes no undo step. The change goes through the virtual SetName rather than
// the field, so a derived class that overrides it also takes part. The lambda holds its own copy
// of the name and does not depend on the caller's string.
void oLibraryAsset::ChangeName(const QString& name)
{
  if (name != m_name)
    ModifyObjectUndoable(this, [this, name] { SetName(name); });
}

QString oLibraryAsset::MakeUniqueName(const oAny* object, const QString& proposed) const
{
  if (!object || proposed.isEmpty())
    return proposed;
  QString name = proposed;
  // AcceptsChild accepts any name for a child that isn't named, so such a child keeps the proposal
  // unchanged. For a named child the loop feeds each refused name back in, so it ends only because
  // the suffixes keep producing new names.
  while (!AcceptsChild(object, name))
    name = MakeUniqueNameSuffix(name);
  return name;
}

oAny* oLibraryAsset::CopyTo(const cTransformation& transformation) const
{
  // The flag must be up before the base copies, as NotifyChanged reads it to ignore the
  // insertions. The copy constructor takes it over as true, so it has to be lowered in the copy as
  // well as here; a copy left with it would never again be marked as locally modified.
  m_copying = true;
  oAny* copy = oEditable::CopyTo(transformation);
  if (oLibraryAsset* asset = copy->ToLibraryAsset())
    asset->m_copying = false;
  m_copying = false;
  return copy;
}

bool oLibraryAsset::Equals(const oAny* other) const
{
  const oLibraryAsset* asset = other ? other->ToLibraryAsset() : nullptr;
  // Stricter than IsSameAsset: the URN must agree in its version too, and so must the
  // locally-modified flag. The typeid test comes before the fields, so two different kinds of
  // asset with equal names and texts still differ.
  return asset && typeid(*asset) == typeid(*this) && asset->m_name == m_name && asset->m_urn == m_urn &&
         asset->m_description == m_description && asset->m_locallyModified == m_locallyModified &&
         oEditable::Equals(other);
}

bool oLibraryAsset::Accept(cDecomposer& visitor, const cTransformation& transformation)
{
  if (!visitor.Visit(this, transformation))
    return true;
  return oEditable::Accept(visitor, transformation);
}

void oLibraryAsset::NotifyChanged(oAny* object)
{
  // The base always gets the notification; the return below skips only the marking. An asset
  // without a parent is still being built or stands alone, so changes to it are no edits of a
  // library.
  oEditable::NotifyChanged(object);
  if (m_copying || !Parent())
    return;
  // Only a library file's own assets are the user's edits of a managed asset; the
  // copies in a schematic or board keep what the library said.
  const oLibrary* library = GetLibrary();
  if (library && !library->GetLibraryRef().IsSet())
    m_locallyModified = true;
}

bool oLibraryAsset::IsSameAsset(const oAny* other) const
{
  const oLibraryAsset* asset = other ? other->ToLibraryAsset() : nullptr;
  return asset && typeid(*asset) == typeid(*this) && asset->m_name == m_name &&
         UrnsMatch(m_urn, asset->m_urn, false) && asset->m_description == m_description &&
         oEditable::Equals(other);
}

void oLibraryAsset::Exchange(oAny* other)
{
  oLibraryAsset* asset = other ? other->ToLibraryAsset() : nullptr;
  if (asset && typeid(*asset) == typeid(*this))
    ExchangeAsset(*asset);
}

bool oLibraryAsset::AcceptsChild(const oAny* object, const QString& name) const
{
  if (!IsNamedChild(object))
    return true;
  const oAny* existing = FindNamedChild(name);
  // Finding the object itself under the name is no clash, so a child may be given the name it
  // already has.
  return !existing || existing == object;
}

bool oLibraryAsset::ContainsObject(const oAny* object, bool direct) const
{
  if (IsNamedChild(object))
    return oAny::ContainsObject(object, direct);
  return oEditable::ContainsObject(object, direct);
}

// The owner is cleared along with the versions because GetLibraryVersion falls back to the library
// when the own version is -1; with both gone it answers -1.
oLibraryAsset* oLibraryAsset::DetachedCopy(const cTransformation& transformation) const
{
  oAny* object = CopyTo(transformation);
  oLibraryAsset* copy = object->ToLibraryAsset();
  copy->SetOwner(nullptr);
  copy->SetUrn(QString());
  copy->m_updateAvailable = false;
  // Must be cleared explicitly: SetUrn only ever raises this flag, so setting an empty URN leaves
  // it as it was.
  copy->m_locallyModified = false;
  copy->m_libraryVersion = -1;
  copy->m_latestVersion = -1;
  copy->m_declinedVersion = -1;
  return copy;
}

oLibrary* oLibraryAsset::GetLibrary() const
{
  return Parent() ? Parent()->ToLibrary() : nullptr;
}

// A URN without the mark doesn't lower the flag. Whoever wants an unmodified asset has to call
// SetLocallyModified(false) as well.
void oLibraryAsset::SetUrn(const QString& urn)
{
  if (UrnHasLocalEdits(urn)) {
    m_locallyModified = true;
    m_urn = RemoveLocalEditsMark(urn);
  } else {
    m_urn = urn;
  }
}

int oLibraryAsset::GetVersionNumber() const
{
  return GetUrnVersion(m_urn);
}

int oLibraryAsset::GetLibraryVersion() const
{
  // With an own version of 3 in a library of version 5 the answer is 3; with -1 it is 5; with -1
  // and no library it is -1.
  if (m_libraryVersion != -1)
    return m_libraryVersion;
  const oLibrary* library = GetLibrary();
  return library ? library->GetLibraryVersion() : -1;
}

bool oLibraryAsset::IsLibraryLocallyModified() const
{
  // The own flag counts only together with an own version. Without one it is ignored and the
  // library's file location decides.
  if (m_libraryVersion != -1)
    return m_libraryLocallyModified;
  const oLibrary* library = GetLibrary();
  return library && library->GetFileLocation().flag != 0;
}

oLibraryAsset* oLibraryAsset::CopyIntoLibrary(oLibrary* library, oAny* before, bool keepUrn) const
{
  oLibraryAsset* copy = DuplicateTree()->ToLibraryAsset();
  PlaceCopyInLibrary(copy, library, before, keepUrn);
  return copy;
}

void oLibraryAsset::PlaceCopyInLibrary(oLibraryAsset* copy, oLibrary* library, oAny* before, bool keepUrn) const
{
  if (library->GetLibraryRef().IsSet()) {
    // The copy in a design remembers which version of the managed library it came from.
    copy->m_libraryVersion = GetLibraryVersion();
    copy->m_libraryLocallyModified = IsLibraryLocallyModified();
  } else if (!copy->ToPackage() && !keepUrn) {
    copy->SetUrn(QString());
  }
  // A position in another library can't serve here, so it is dropped and Add gets null. An asset
  // is asked for its library through the virtual GetLibrary, any other object for its parent.
  if (before) {
    const oLibraryAsset* asset = before->ToLibraryAsset();
    const oAny* owner = asset ? asset->GetLibrary() : before->Parent();
    if (owner != library)
      before = nullptr;
  }
  library->Add(copy, before);
}

// Callers must pass an asset of the same class: the child lists are paired by index, so list 0
// here has to hold the same kind of objects as list 0 there. The copying flag stays with each
// object, as it describes a running call and not the asset's state.
void oLibraryAsset::ExchangeAsset(oLibraryAsset& other)
{
  if (&other == this)
    return;
  ExchangeAnyPart(other);
  std::swap(m_libraryVersion, other.m_libraryVersion);
  std::swap(m_libraryLocallyModified, other.m_libraryLocallyModified);
  std::swap(m_name, other.m_name);
  std::swap(m_urn, other.m_urn);
  std::swap(m_description, other.m_description);
  std::swap(m_updateAvailable, other.m_updateAvailable);
  std::swap(m_latestVersion, other.m_latestVersion);
  std::swap(m_declinedVersion, other.m_declinedVersion);
  std::swap(m_locallyModified, other.m_locallyModified);
  const cObjectListList mine = GetChildLists();
  const cObjectListList theirs = other.GetChildLists();
  for (int i = 0; i < mine.size() && i < theirs.size(); ++i)
    mine[i]->Swap(*theirs[i]);
}

bool oLibraryAsset::ReadXmlAssetAttribute(const QString& name, const QString& value, bool& valid)
{
  if (name == QLatin1String("name")) {
    QString text;
    valid = ParseXmlObjectName(value, text, ncmPlain);
    if (valid)
      SetName(text);
  } else if (name == QLatin1String("urn")) {
    SetUrn(value);
  } else if (name == QLatin1String("locally_modified")) {
    valid = ParseXmlBoolKeeping(value, m_locallyModified);
  } else if (name == QLatin1String("library_locally_modified")) {
    valid = ParseXmlBoolKeeping(value, m_libraryLocallyModified);
  } else if (name == QLatin1String("library_version")) {
    // Parsed into a local first, so an unreadable number leaves the field as it was.
    int version = 0;
    valid = ParseXmlInt(value, version);
    if (valid)
      m_libraryVersion = version;
  } else {
    // An unknown name leaves valid untouched; the answer false alone tells the caller to look
    // elsewhere.
    return false;
  }
  return true;
}

void oLibraryAsset::WriteXmlAssetAttributes(cXmlWriter& writer, int urnOmission) const
{
  // The locally_modified attribute goes out only beside a URN, and library_locally_modified only
  // beside an own library version. Without its partner the flag isn't saved.
  if (!m_urn.isEmpty() && !writer.Omits(eXmlOmit(urnOmission))) {
    writer << XmlStringAttribute("urn", m_urn) << XmlBoolAttribute("locally_modified", m_locallyModified, 0);
    writer.SetUsed(xuUrns);
  }
  if (m_libraryVersion != -1 && !writer.Omits(xoOnlineLibraryIds))
    writer << XmlIntAttribute("library_version", m_libraryVersion)
           << XmlBoolAttribute("library_locally_modified", m_libraryLocallyModified, 0);
}

bool oLibraryAsset::ReadXmlContent(cXmlReadContext& reader, const cXmlChildReaders& readers, const QStringList& tags)
{
  ReadXmlAttributes(reader, [&](const QString& name, const QString& value, bool& valid) {
    return ReadXmlAssetAttribute(name, value, valid);
  });
  while (!reader.hasError() && reader.ReadNextXmlChild()) {
    if (!reader.isStartElement())
      continue;
    const QString tag = reader.name().toString();
    // The description is set directly, without an undo step, and a second description element
    // replaces the first.
    if (tag == QLatin1String("description"))
      SetDescription(reader.ReadXmlElementText());
    else if (tags.contains(tag))
      readers.Read(reader, this);
    else
      reader.SkipUnexpectedXmlElement(true);
  }
  return !reader.hasError();
}

void oLibraryAsset::WriteXmlElement(cXmlWriter& writer, const char* tag, int urnOmission) const
{
  if (XmlWriterSkipsObject(writer, this, false))
    return;
  writer << "<" << tag << XmlStringAttribute("name", m_name);
  WriteXmlAssetAttributes(writer, urnOmission);
  writer << ">\n";
  WriteXmlDescription(writer);
  // The const_cast is needed because the iterator pins the list it walks, which changes the list's
  // counters though not its objects.
  for (cObjectListIterator it(const_cast<cObjectList&>(GetChildren())); oAny* child = it.Current(); it.Next())
    child->WriteXml(writer);
  writer << "</" << tag << ">\n";
}

QString oLibraryAsset::SelectChildrenByPattern(const cObjectList& list, const std::function<bool(oAny*)>& takes,
                                               const QString& pattern, oContainer* container,
                                               const QString& format) const
{
  const QRegularExpression expression(QRegularExpression::wildcardToRegularExpression(pattern),
                                      QRegularExpression::CaseInsensitiveOption);
  QStringList names;
  QString status;
  for (cObjectListIterator it(const_cast<cObjectList&>(list)); oAny* child = it.Current(); it.Next()) {
    if (!takes(child) || !expression.match(child->GetName()).hasMatch())
      continue;
    if (container)
      container->Add(child);
    // The status is taken from the first match in list order, before the names are sorted, and
    // stays the answer when no second match follows. No match gives an empty string.
    if (names.isEmpty())
      status = child->GetInfoText();
    names << child->GetName();
  }
  if (names.size() > 1) {
    // Matching ignores case but sorting doesn't, and it compares characters, not numbers: "p*"
    // takes P2, P10 and p1, and lists them as P10, P2, p1.
    names.sort(Qt::CaseSensitive);
    status = format.arg(pattern).arg(names.size()).arg(FormatStringListShort(names, 5));
  }
  return status;
}

int oLibraryAsset::DeleteChildUnlessUsed(oAny* child, bool single, bool used, const QString& refusal,
                                         const QString& groupHint)
{
  if (!used)
    return oEditable::DeleteChild(child, single ? 1 : 0, false);
  if (single) {
    ShowMessage(mkError | mbOk, refusal);
    return -1;
  }
  return ShowMessage(mkError | mbOk | mbCancel, refusal + groupHint) == mbCancel ? -2 : -1;
}

int oLibraryAsset::DeleteNamedChild(oAny* child, int single, const QString& refusal, const QString& groupHint)
{
  // The kind is tested first because ContainsObject answers a different question for other
  // children, namely whether a child holds them. Those count as unused and go straight to
  // deletion.
  const bool connected = IsNamedChild(child) && ContainsObject(child, false);
  return DeleteChildUnlessUsed(child, single != 0, connected, refusal.arg(child->GetName()), groupHint);
}

oAny* oLibraryAsset::LookUpNamedChild(const QString& name, QString& message, const QString& unknown) const
{
  oAny* child = FindNamedChild(name);
  if (!child)
    message = unknown.arg(name);
  return child;
}

QString oLibraryAsset::SelectNamedChildren(const QString& pattern, oContainer* container,
                                           const QString& format) const
{
  return SelectChildrenByPattern(
    GetChildren(), [this](oAny* child) { return IsNamedChild(child); }, pattern, container, format);
}

cBox oLibraryAsset::GetEmptyBox(int32_t halfWidth, int32_t halfHeight) const
{
  // Half sizes of 100 and 50 give a box from (-100, -50) to (100, 50) while the asset is being
  // edited, and otherwise a box without extent at the origin.
  if (IsCurrentEditObject())
    return cBox(-halfWidth, -halfHeight, halfWidth, halfHeight);
  return cBox(0, 0, 0, 0);
}

void oLibraryAsset::WriteXmlDescription(cXmlWriter& writer) const
{
  // The text is escaped, so a description such as "R<5" doesn't open an element.
  if (!m_description.isEmpty())
    writer << "<description>" << XmlEscapeText(m_description) << "</description>\n";
}

// With marked children only their point marks are cleared and the selection stands; without any,
// the whole tree is selected. The library's flag is set in both cases.
void oLibraryAsset::PropagateMarks()
{
  if (HasFlags(ofContainsSelected))
    ClearFlagsRecursive(ofPointMarks);
  else
    SetFlagsRecursive(ofSelected, true);
  if (oLibrary* library = GetLibrary())
    library->SetFlags(ofContainsSelected);
}

// ---- XML ----

oLibraryAsset* oLibraryAsset::ReadXmlAsset(cXmlReadContext& reader, oLibraryAsset* asset,
                                           const cXmlChildReaders& readers, const QStringList& tags,
                                           eXmlNameTable names,
                                           const std::function<bool(const QString&)>& taken)
{
  // Cleared before reading, since an earlier asset that failed may have left its children's names
  // behind, and these would look like duplicates here.
  reader.GetNameTable(names).clear();
  if (!asset->ReadXmlContent(reader, readers, tags)) {
    delete asset;
    return nullptr;
  }
  // The name can be checked only now, after the attributes are read. The reports are followed by a
  // single error test, so both refusals share one cleanup.
  if (asset->GetName().isEmpty())
    reader.ReportXmlInvalidAttribute(QStringLiteral("name"));
  else if (taken(asset->GetName()))
    reader.ReportXmlRedefinition(asset->GetName());
  if (reader.hasError()) {
    delete asset;
    return nullptr;
  }
  QHash<QString, oAny*>& children = reader.GetNameTable(names);
  // The names must be handed over before the table is cleared, which leaves it empty for the next
  // asset.
  reader.SetObjectNameTable(names, asset, children);
  children.clear();
  return asset;
}

// Each call builds a new table, so a caller can register further tags of its own without affecting
// other callers. The lambdas pass just the reader and owner on and drop any result.
cXmlChildReaders oLibraryAsset::DrawingChildReaders()
{
  cXmlChildReaders table;
  table.Register(QStringLiteral("wire"), [](cXmlReadContext& reader, oAny* owner) { oWire::ReadXmlWire(reader, owner); });
  table.Register(QStringLiteral("text"), ReadXmlText);
  table.Register(QStringLiteral("circle"), ReadXmlCircle);
  table.Register(QStringLiteral("rectangle"), ReadXmlRectangle);
  table.Register(QStringLiteral("frame"), ReadXmlFrame);
  table.Register(QStringLiteral("dimension"), ReadXmlDimension);
  table.Register(QStringLiteral("polygon"), [](cXmlReadContext& reader, oAny* owner) { ReadXmlPolygon(reader, owner); });
  return table;
}
