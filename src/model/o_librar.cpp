/*
 * Keeps the symbols, footprints, 3D packages and device sets of one library, which is either the
 * content of a library file or part of a board or schematic. ReadXmlLibrary builds it from XML and
 * hands it to its owner, and WriteXmlLibrary writes it back. The lookups by name and URN feed the
 * copying: the Map methods bring in single assets, and AddDeviceSetCopy rebuilds a device set on
 * tables that lead from foreign assets to local ones. UpdateDeviceSet joins both, and Merge runs
 * over a whole library with symbols and footprints first, then 3D packages, then device sets,
 * since the later kinds refer to the earlier ones. A library inside a design also drops assets
 * that lose their last use, while a top-level one keeps them.
 */
#include "model/o_librar.h"

#include "print/expnet.h"
#include "files.h"
#include "geometry/decomposer.h"
#include "dialogs/u_dialog.h"
#include "kelvoassert.h"
#include "library/lbrupdate.h"
#include "messages.h"
#include "model/drawfile.h"
#include "model/o_board.h"
#include "model/o_device.h"
#include "model/o_drawin.h"
#include "model/o_gate.h"
#include "model/o_macro.h"
#include "model/o_package3d.h"
#include "model/o_schema.h"
#include "model/o_symbol.h"
#include "model/parsexml.h"
#include "texttools.h"
#include "u_ctrl/commandtext.h"
#include "urns.h"


#include <QSet>

#include <algorithm>
#include <utility>

namespace LibraryDetail {

// Returns the first match in list order, or null. The cast to T is unchecked, so the list must
// hold objects of that one kind. The const_cast is there because the iterator takes a non-const
// list; nothing is changed through it.
template <class T, class Matches>
T* FindIn(const cObjectList& list, Matches matches)
{
  for (cObjectListIterator it(const_cast<cObjectList&>(list)); oAny* object = it.Current(); it.Next())
    if (matches(static_cast<T*>(object)))
      return static_cast<T*>(object);
  return nullptr;
}

// UrnsMatch makes the comparison, with the wanted URN first and the asset's own second. If several
// assets match, the one earliest in the list wins.
template <class T>
T* FindByUrn(const cObjectList& list, const QString& urn, bool withVersion)
{
  return FindIn<T>(list, [&](T* asset) { return UrnsMatch(urn, asset->GetUrn(), withVersion); });
}

QList<oDevice*> DevicesOf(const oDeviceSet* set)
{
  return LibraryLists::Of<oDevice>(set->GetDevices());
}

QList<oGate*> GatesOf(const oDeviceSet* set)
{
  return LibraryLists::Of<oGate>(set->GetGates());
}

// Whether a device uses the package or 3D package: as its footprint, in its list of
// 3D packages, or through a listed 3D package that fits the footprint.
bool DeviceUses(const oDevice* device, const oAny* asset)
{
  if (device->GetPackage() == asset)
    return true;
  // Only a footprint can be one that a 3D package fits.
  oPackage* footprint = asset ? const_cast<oPackage*>(asset->ToPackage()) : nullptr;
  for (const oPackage3d* package3d : device->GetPackages3d())
    if (package3d == asset || (footprint && package3d->GetPackages().contains(footprint)))
      return true;
  return false;
}

// The tag pair is written even around an empty list, so a caller that wants no empty element has
// to test the list first, as WriteXmlLibrary does for 3D packages.
template <class List>
void WriteList(cXmlWriter& writer, const char* tag, const List& list)
{
  writer << "<" << tag << ">\n";
  for (cObjectListIterator it(const_cast<cObjectList&>(list)); oAny* object = it.Current(); it.Next())
    object->WriteXml(writer);
  writer << "</" << tag << ">\n";
}

// Every library file's library and the libraries embedded in schematics come through
// here.
const bool LibraryReaderRegistered = [] {
  // The constant exists for its initializer, which registers both readers during static
  // initialization, before any document is read by the running program.
  RegisterDrawingElementReader(QStringLiteral("library"),
                               [](cXmlReadContext& reader, oDrawing* drawing, const cFileLocation& location) {
                                 ReadXmlLibrary(reader, drawing, location);
                               });
  // An embedded library has no file of its own, so its location is empty. ReadXmlLibrary uses the
  // location only when the owner is a drawing.
  oSchematic::ChildReaders().Register(QStringLiteral("library"), [](cXmlReadContext& reader, oAny* schematic) {
    ReadXmlLibrary(reader, schematic, cFileLocation());
  });
  return true;
}();

} // namespace LibraryDetail

// ---- cLibraryRef ----

bool cLibraryRef::operator==(const cLibraryRef& other) const
{
  // One URN is enough to make URNs decide. A reference with a URN therefore never equals one
  // without, even under the same name, while "RCL" and "rcl" are equal when neither has a URN.
  if (!urn.isEmpty() || !other.urn.isEmpty())
    return urn == other.urn;
  return name.compare(other.name, Qt::CaseInsensitive) == 0;
}

// Takes the name and URN it has read out of the attribute list, so that the caller can report
// whatever remains as unknown. When the name is absent, the list and the reference stay as they
// were.
bool cLibraryRef::ReadXmlAttributes(cXmlReadContext& reader, QXmlStreamAttributes& attributes, cLibraryRef& reference,
                                    const QString& prefix)
{
  cTakenAttributes taken;
  if (!ReadXmlAttributes(reader, attributes, reference, prefix, taken))
    return false;
  // The later entry first, so that the earlier keeps its index.
  for (const int index : {std::max(taken.name, taken.urn), std::min(taken.name, taken.urn)})
    if (index >= 0)
      attributes.remove(index);
  return true;
}

// Leaves the attribute list alone and gives the positions it used in taken, where a negative index
// means not found. The reference is written only on success.
bool cLibraryRef::ReadXmlAttributes(cXmlReadContext& reader, const QXmlStreamAttributes& attributes,
                                    cLibraryRef& reference, const QString& prefix, cTakenAttributes& taken)
{
  taken = cTakenAttributes();
  const QLatin1String urnSuffix("_urn");
  // With an empty prefix the attributes are "name" and "urn"; with the prefix "library" they are
  // "library" and "library_urn".
  const auto isName = [&](const QStringRef& name) {
    return prefix.isEmpty() ? name == QLatin1String("name") : name == prefix;
  };
  const auto isUrn = [&](const QStringRef& name) {
    // Compares with prefix plus suffix without building that string. The length test makes the
    // other two exact: for "library" the name must have 7 + 4 = 11 characters, so nothing can
    // stand between prefix and suffix.
    return prefix.isEmpty() ? name == QLatin1String("urn")
                            : name.size() == prefix.size() + urnSuffix.size() && name.startsWith(prefix) &&
                                  name.endsWith(urnSuffix);
  };
  for (int i = 0; i < attributes.size(); ++i) {
    const QStringRef name = attributes.at(i).name();
    if (taken.name < 0 && isName(name))
      taken.name = i;
    else if (taken.urn < 0 && isUrn(name))
      taken.urn = i;
  }
  if (taken.name < 0) {
    // A URN without a name is not taken either. It stays in the caller's list and can be reported
    // there.
    taken.urn = -1;
    // No warning comes for an empty prefix, because a library file needs no name on its tag.
    // ReadXmlLibrary raises an error itself where the name is required.
    if (!prefix.isEmpty())
      reader.WarnXmlMissingAttribute(prefix);
    return false;
  }
  reference.name = attributes.at(taken.name).value().toString();
  reference.urn = taken.urn < 0 ? QString("") : attributes.at(taken.urn).value().toString();
  return true;
}

// Gives the attributes under the names that ReadXmlAttributes accepts for the same prefix. A null
// writtenName means the reference's own name; an empty but non-null one is written as it is. The
// URN attribute is left out when there is no URN or the caller suppresses it.
QString cLibraryRef::WriteXmlAttributes(const QString& prefix, bool suppressUrn, const QString& writtenName) const
{
  const QByteArray nameAttribute = (prefix.isEmpty() ? QStringLiteral("name") : prefix).toLatin1();
  const QByteArray urnAttribute = (prefix.isEmpty() ? QStringLiteral("urn") : prefix + QStringLiteral("_urn")).toLatin1();
  QString text = XmlStringAttribute(nameAttribute.constData(), writtenName.isNull() ? name : writtenName);
  if (!urn.isEmpty() && !suppressUrn)
    text += XmlStringAttribute(urnAttribute.constData(), urn);
  return text;
}

QString FormatLibraryId(const cLibraryRef& reference)
{
  if (reference.GetUrn().isEmpty())
    return reference.GetName();
  return reference.GetName() + QStringLiteral(" (id: ") + reference.GetUrn() + QLatin1Char(')');
}

// ---- oLibrary: oAny ----

QString oLibrary::GetName() const
{
  // The reference goes before the file location. SetName follows the same test, so a name that was
  // set is the name read back.
  if (m_reference.IsSet())
    return m_reference.GetName();
  return m_location.GetBaseName();
}

// Writes to the place GetName reads from. With a reference set, only its name changes and its URN
// is carried over; otherwise the base name of the file location changes.
void oLibrary::SetName(const QString& name)
{
  if (m_reference.IsSet())
    m_reference = cLibraryRef(name, m_reference.GetUrn());
  else
    m_location.baseName = name;
}

// The copper update applies to footprints in a board's library and comes after the insertion, when
// the package already belongs to this library.
void oLibrary::Add(oAny* child, oAny* before)
{
  oAny::Add(child, before);
  if (oPackage* package = child->ToPackage())
    if (Parent() && Parent()->ToBoard())
      package->UpdateConnectedCopper();
}

void oLibrary::ChangeDescription(const QString& text)
{
  ChangeFieldUndoable(this, m_description, text);
}

void oLibrary::ChangeName(const QString& name)
{
  // Setting the present name again leaves no change in the undo history.
  if (name != GetName())
    ModifyObjectUndoable(this, [this, name] { SetName(name); });
}

// A visitor that declines the library skips its assets, yet the result is still true, so the
// caller's walk goes on. Symbols, footprints and device sets are visited; 3D packages are not.
bool oLibrary::Accept(cDecomposer& visitor, const cTransformation& transformation)
{
  if (!visitor.Visit(this, transformation))
    return true;
  for (cObjectList* list : {&m_symbols, &m_packages, &m_deviceSets})
    for (cObjectListIterator it(*list); oAny* asset = it.Current(); it.Next())
      asset->Accept(visitor, transformation);
  return true;
}

// In a library inside a design, removing a device set or 3D package also removes the assets it
// used that have no other use, and at the end the library itself if it is empty and keepEmptyOwner
// is false. In a top-level library only the child goes.
void oLibrary::RemoveChild(oAny* child, bool keepEmptyOwner)
{
  const bool cascades = !IsTopLevel();
  QList<oAny*> symbols, packages, packages3d;
  // Skips null, for gates without a symbol or devices without a footprint, and lists an asset once
  // even when several gates or devices share it. Otherwise one asset would be removed twice.
  auto collect = [](QList<oAny*>& list, oAny* object) {
    if (object && !list.contains(object))
      list << object;
  };
  // The assets must be collected before the child is removed, because they are reached through its
  // gates, devices or footprint list.
  if (cascades) {
    if (const oDeviceSet* set = child->ToDeviceSet()) {
      for (const oGate* gate : LibraryDetail::GatesOf(set))
        collect(symbols, gate->GetSymbol());
      for (const oDevice* device : LibraryDetail::DevicesOf(set)) {
        collect(packages, device->GetPackage());
        for (oPackage3d* package3d : device->GetPackages3d())
          collect(packages3d, package3d);
      }
    } else if (const oPackage3d* package3d = child->ToPackage3d()) {
      for (oPackage* package : package3d->GetPackages())
        collect(packages, package);
    }
  }
  // The owner is kept at this point whatever the caller asked, since the cascade below still works
  // on this library.
  oAny::RemoveChild(child, true);
  if (!cascades)
    return;
  // Each asset goes through RemoveChild again, so a 3D package can take its own footprints along.
  // Passing true keeps the inner calls from removing this library while the outer loop still runs.
  for (const QList<oAny*>* list : {&symbols, &packages, &packages3d})
    for (oAny* asset : *list)
      if (HoldsAsset(asset) && !asset->IsInOwner())
        RemoveChild(asset, true);
  // This has to stay the last step: the parent may destroy this library, so no member may be used
  // afterwards.
  if (!keepEmptyOwner && Empty() && Parent())
    Parent()->RemoveChild(this, false);
}

bool oLibrary::Empty() const
{
  return m_packages.IsEmpty() && m_packages3d.IsEmpty() && m_symbols.IsEmpty() && m_deviceSets.IsEmpty();
}

// Compares the location, the name in effect, the description and the four lists. The URN in the
// library reference does not take part.
bool oLibrary::Equals(const oAny* other) const
{
  const oLibrary* library = other ? other->ToLibrary() : nullptr;
  return library && library->m_location == m_location && library->GetName() == GetName() &&
         library->m_description == m_description && m_packages.Equals(library->m_packages) &&
         m_packages3d.Equals(library->m_packages3d) && m_symbols.Equals(library->m_symbols) &&
         m_deviceSets.Equals(library->m_deviceSets);
}

// Swaps the whole content of two libraries, including the part kept by the base class. Another
// kind of object, null or the library itself leaves everything as it is. A new member has to be
// swapped here too.
void oLibrary::Exchange(oAny* other)
{
  oLibrary* library = other ? other->ToLibrary() : nullptr;
  if (!library || library == this)
    return;
  ExchangeAnyPart(*library);
  std::swap(m_location, library->m_location);
  std::swap(m_reference, library->m_reference);
  std::swap(m_description, library->m_description);
  m_packages.Swap(library->m_packages);
  m_packages3d.Swap(library->m_packages3d);
  m_symbols.Swap(library->m_symbols);
  m_deviceSets.Swap(library->m_deviceSets);
}

// Chooses the list by the kind of the object alone; whether the object is in that list is for
// HoldsAsset to find out. Objects of other kinds, such as layers or pins, give null.
cObjectList* oLibrary::FindList(const oAny* object)
{
  if (object->ToDeviceSet())
    return &m_deviceSets;
  if (object->ToPackage())
    return &m_packages;
  if (object->ToPackage3d())
    return &m_packages3d;
  if (object->ToSymbol())
    return &m_symbols;
  return nullptr;
}

// For assets, layers, pads and pins the question is whether something here uses the object, not
// whether a list holds it. A symbol that lies in the library but belongs to no gate gives false.
bool oLibrary::ContainsObject(const oAny* object, bool direct) const
{
  const QList<oDeviceSet*> sets = GetDeviceSets();
  if (const oSymbol* symbol = object->ToSymbol()) {
    for (const oDeviceSet* set : sets)
      for (const oGate* gate : LibraryDetail::GatesOf(set))
        if (gate->GetSymbol() == symbol)
          return true;
    return false;
  }
  if (object->ToPackage() || object->ToPackage3d()) {
    // A footprint counts as used as soon as a 3D package is built on it, even if no device has it.
    if (object->ToPackage())
      for (const oPackage3d* package3d : GetPackages3d())
        if (package3d->GetPackages().contains(const_cast<oPackage*>(object->ToPackage())))
          return true;
    // In a board's library the board gives the answer, and the device sets below are not
    // consulted.
    if (Parent() && Parent()->ToBoard())
      return Parent()->ContainsObject(object, direct);
    for (const oDeviceSet* set : sets)
      for (const oDevice* device : LibraryDetail::DevicesOf(set))
        if (LibraryDetail::DeviceUses(device, object))
          return true;
    return false;
  }
  // A layer is in use when a symbol or footprint of this library draws on it.
  if (object->ToLayer()) {
    for (const cObjectList* list : {&m_symbols, &m_packages})
      for (cObjectListIterator it(const_cast<cObjectList&>(*list)); oAny* asset = it.Current(); it.Next())
        if (asset->ContainsObject(object, true))
          return true;
    return false;
  }
  // A pad counts when a device with its footprint connects it to a pin. Pads that are only drawn,
  // without a connection, give false.
  if (object->ToContact()) {
    const oPackage* package = object->Parent() ? object->Parent()->ToPackage() : nullptr;
    for (const oDeviceSet* set : sets)
      for (const oDevice* device : LibraryDetail::DevicesOf(set))
        if (package && device->GetPackage() == package && !device->FindPinOfPad(object).isEmpty())
          return true;
    return false;
  }
  if (object->ToPin()) {
    const oAny* symbol = object->Parent();
    for (const oDeviceSet* set : sets)
      for (const oGate* gate : LibraryDetail::GatesOf(set)) {
        // Without the null test, a pin that has no parent would match a gate that has no symbol,
        // since both pointers would be null.
        if (!symbol || gate->GetSymbol() != symbol)
          continue;
        // The pin counts as soon as one device of the set connects it to a pad through this gate.
        for (const oDevice* device : LibraryDetail::DevicesOf(set))
          if (!device->GetPadNamesOfPin(gate, object).isEmpty())
            return true;
      }
    return false;
  }
  return oAny::ContainsObject(object, direct);
}

// ---- oLibrary: XML ----

void oLibrary::WriteXmlLibrary(cXmlWriter& writer, bool packagesOnly) const
{
  // Writes the library element. A top-level library has no name on its tag, as its name comes from
  // the drawing when it is read; a library in a design carries its name and, where the format
  // allows, its URN.
  if (XmlWriterSkipsObject(writer, this, false))
    return;
  writer << "<library";
  if (!IsTopLevel()) {
    const cLibraryRef pair = GetNamePair(this);
    if (writer.Omits(xoOnlineLibraryIds)) {
      // Without URNs two libraries of one name would be one: later ones get a number.
      QString name = GetName();
      while (writer.IsLibraryAliasTaken(name))
        name = MakeUniqueNameSuffix(name);
      writer << XmlStringAttribute("name", name);
      // Records the written name together with the real name and URN. References to this library
      // have to be written with the same name, because without URNs the name is all that links
      // them.
      writer.SetLibraryAlias(GetName(), pair.GetUrn(), name);
    } else {
      writer << m_reference.WriteXmlAttributes(QString(), false);
      // Marks the URN feature as used only when a URN really stands in the output, so a file
      // without any does not claim it.
      if (!m_reference.GetUrn().isEmpty())
        writer.SetUsed(xuOnlineLibraryIds);
    }
  }
  writer << ">\n";
  if (!m_description.isEmpty())
    writer << "<description>" << XmlEscapeText(m_description) << "</description>\n";
  LibraryDetail::WriteList(writer, "packages", m_packages);
  if (!writer.Omits(xoPackages3d) && !m_packages3d.IsEmpty()) {
    LibraryDetail::WriteList(writer, "packages3d", m_packages3d);
    writer.SetUsed(xuPackages3d);
  }
  // With packagesOnly the symbols and device sets are left out altogether, without even an empty
  // element.
  if (!packagesOnly) {
    LibraryDetail::WriteList(writer, "symbols", m_symbols);
    LibraryDetail::WriteList(writer, "devicesets", m_deviceSets);
  }
  writer << "</library>\n";
}

// Reads one library element for either kind of owner. A drawing takes it as its content, with name
// and location from the drawing; a board or schematic takes it as one of several, which must be
// named, unique and not empty.
void ReadXmlLibrary(cXmlReadContext& reader, oAny* owner, const cFileLocation& location)
{
  // The library knows its owner from the start but is put into it only at the end. Until then it
  // belongs to this function, which deletes it on each path that does not hand it over.
  auto* library = new oLibrary(owner);
  QXmlStreamAttributes attributes = reader.attributes();
  cLibraryRef reference;
  const bool named = cLibraryRef::ReadXmlAttributes(reader, attributes, reference, QString());
  if (named)
    library->SetLibraryRef(reference);
  // The name and URN have already been taken out of the list, so whatever is left is unknown.
  for (int i = attributes.size() - 1; i >= 0; --i)
    reader.WarnXmlUnknownAttribute(attributes[i].name().toString());
  const QString tag = reader.name().toString();
  while (!reader.hasError() && reader.ReadNextXmlChild()) {
    if (!reader.isStartElement())
      continue;
    const QStringRef child = reader.name();
    if (child == QLatin1String("packages"))
      ReadXmlListElement(reader, QStringLiteral("package"), [&] { ReadXmlPackage(reader, library); });
    else if (child == QLatin1String("packages3d"))
      ReadXmlListElement(reader, QStringLiteral("package3d"), [&] { ReadXmlPackage3d(reader, library); });
    else if (child == QLatin1String("symbols"))
      ReadXmlListElement(reader, QStringLiteral("symbol"), [&] { ReadXmlSymbol(reader, library); });
    else if (child == QLatin1String("devicesets"))
      ReadXmlListElement(reader, QStringLiteral("deviceset"), [&] { ReadXmlDeviceSet(reader, library); });
    else if (child == QLatin1String("description"))
      library->SetDescription(reader.ReadXmlElementText());
    else
      reader.SkipUnexpectedXmlElement(true);
  }
  // The pad and pin names gathered while reading hold for this library only. The next one must
  // start with empty tables.
  reader.ClearObjectNameTables(xntPads);
  reader.ClearObjectNameTables(xntPins);
  if (oDrawing* drawing = owner->ToDrawing()) {
    const cXmlFileVersion version = reader.GetFileVersion();
    // True for files older than 8.7: versions 7.9 and 8.6 are upgraded, 8.7 and 9.0 are not. It
    // runs once all lists are read, because the upgrade needs devices, footprints and 3D packages
    // together.
    if (version.major < 8 || (version.major == 8 && version.minor < 7))
      library->UpgradePackage3dLinks();
    // The location must come before the name: without a reference, SetName writes into the
    // location, and a location set later would overwrite it.
    library->SetFileLocation(!location.IsEmpty() ? location : cFileLocation(drawing->GetFilePath()));
    library->SetName(drawing->GetName());
    drawing->SetLibrary(library);
    return;
  }
  if (!named) {
    reader.RaiseXmlError(TR("Invalid/missing library reference in tag <%2>").arg(tag));
    delete library;
    return;
  }
  // The pair of name and URN must be unique in the design, as references find their library by it.
  // Two libraries of one name are accepted when their URNs differ.
  if (FindDesignLibrary(owner, GetNamePair(library))) {
    reader.RaiseXmlError(TR("Redefinition of library '%1' in tag <%2>").arg(FormatLibraryId(reference), tag));
    delete library;
    return;
  }
  // A library without any asset is dropped and leaves no trace in the design, not even its
  // description.
  if (library->Empty())
    delete library;
  else
    owner->Insert(library);
}

// Rebuilds the links from 3D packages to footprints for files in which only devices tied the two
// together. Marking the 3D packages at the end makes a second run change nothing.
void oLibrary::UpgradePackage3dLinks()
{
  for (const oDeviceSet* set : GetDeviceSets())
    for (const oDevice* device : LibraryDetail::DevicesOf(set)) {
      oPackage* package = device->GetPackage();
      if (!package)
        continue;
      for (oPackage3d* package3d : device->GetPackages3d()) {
        QList<oPackage*> fits = package3d->GetPackages();
        // Adds the device's footprint to each 3D package the device lists. If two devices with the
        // footprints SO8 and SO8W list the same 3D package, it ends up fitting both.
        if (!package3d->HasInstances() && !fits.contains(package)) {
          fits << package;
          package3d->SetPackages(fits);
        }
      }
    }
  for (oPackage3d* package3d : GetPackages3d()) {
    // A 3D package that no device has tied to a footprint takes the footprint of its own name, if
    // there is one.
    if (!package3d->HasInstances() && package3d->GetPackages().isEmpty())
      if (oPackage* package = FindPackage(package3d->GetName()))
        package3d->SetPackages({package});
    // Set only in this second pass, because the first one uses the flag to tell which 3D packages
    // still need links.
    package3d->SetHasInstances(true);
  }
}

// ---- oLibrary: identity ----

int oLibrary::GetLibraryVersion() const
{
  // A library without a file location has no version, which is reported as -1.
  return m_location.IsEmpty() ? -1 : m_location.number;
}

// A library without a parent is not top-level. It therefore cascades on removal and writes its
// name, just like one inside a design.
bool oLibrary::IsTopLevel() const
{
  return Parent() && Parent()->ToDrawing();
}

bool oLibrary::HoldsAsset(const oAny* object) const
{
  cObjectList* list = const_cast<oLibrary*>(this)->FindList(object);
  return list && list->Contains(object);
}

// ---- oLibrary: lookups ----

oPackage* oLibrary::FindPackage(const QString& name) const
{
  return LibraryLists::Named<oPackage>(m_packages, name);
}

oPackage3d* oLibrary::FindPackage3d(const QString& name) const
{
  return LibraryLists::Named<oPackage3d>(m_packages3d, name);
}

oSymbol* oLibrary::FindSymbol(const QString& name) const
{
  return LibraryLists::Named<oSymbol>(m_symbols, name);
}

oDeviceSet* oLibrary::FindDeviceSet(const QString& name) const
{
  return LibraryLists::Named<oDeviceSet>(m_deviceSets, name);
}

oPackage* oLibrary::FindPackageByUrn(const QString& urn, bool withVersion) const
{
  return LibraryDetail::FindByUrn<oPackage>(m_packages, urn, withVersion);
}

oSymbol* oLibrary::FindSymbolByUrn(const QString& urn, bool withVersion) const
{
  return LibraryDetail::FindByUrn<oSymbol>(m_symbols, urn, withVersion);
}

oDeviceSet* oLibrary::FindDeviceSetByUrn(const QString& urn, bool withVersion) const
{
  return LibraryDetail::FindByUrn<oDeviceSet>(m_deviceSets, urn, withVersion);
}

// With exact false the versions are cut from both URNs before they are compared, so an older or
// newer version of the same 3D package is found as well.
oPackage3d* oLibrary::FindPackage3dByUrn(const QString& urn, bool exact) const
{
  const QString base = GetUrnWithoutVersion(urn);
  return LibraryDetail::FindIn<oPackage3d>(m_packages3d, [&](oPackage3d* package3d) {
    return exact ? package3d->GetUrn() == urn : GetUrnWithoutVersion(package3d->GetUrn()) == base;
  });
}

// A name may exist in more than one kind; then the footprint goes before the device set, and that
// before the symbol. 3D packages are not searched.
oLibraryAsset* oLibrary::FindAssetByName(const QString& name) const
{
  if (oLibraryAsset* package = FindPackage(name))
    return package;
  if (oLibraryAsset* set = FindDeviceSet(name))
    return set;
  return FindSymbol(name);
}

oLibraryAsset* oLibrary::FindAssetByUrn(const QString& urn, bool withVersion) const
{
  // Text that is not a URN finds nothing, so an asset's URN can be passed in without a test of its
  // own.
  if (!IsUrn(urn))
    return nullptr;
  if (oLibraryAsset* package = FindPackageByUrn(urn, withVersion))
    return package;
  if (oLibraryAsset* set = FindDeviceSetByUrn(urn, withVersion))
    return set;
  return FindSymbolByUrn(urn, withVersion);
}

// Unlike FindAssetByUrn it also covers 3D packages, and it looks at device sets first. The kind is
// written only when something is found, so the caller's text survives a failed search.
oAny* oLibrary::FindAnyAssetByUrn(const QString& urn, bool withVersion, QString& kind) const
{
  oAny* found = nullptr;
  if ((found = FindDeviceSetByUrn(urn, withVersion)))
    kind = QStringLiteral("Device");
  else if ((found = FindSymbolByUrn(urn, withVersion)))
    kind = QStringLiteral("Symbol");
  else if ((found = FindPackageByUrn(urn, withVersion)))
    kind = QStringLiteral("Footprint");
  else if ((found = FindPackage3dByUrn(urn, withVersion)))
    kind = QStringLiteral("3D Package");
  return found;
}

// Tries the extension first and then the bare name. With "so8.pac" the extension selects the
// footprints and the key becomes "SO8". The library must lie in a drawing, and the kind is set
// only on success.
oAny* oLibrary::FindAssetByFileName(const QString& name, QString& kind) const
{
  const oDrawing* drawing = GetOwnerDrawing();
  if (!drawing)
    return nullptr;
  const QString extension = ::GetFileExtension(name);
  if (!extension.isEmpty()) {
    const QString key = ToUpperAscii(name.left(name.indexOf(extension)));
    auto is = [&](const char* text) { return extension.compare(QLatin1String(text), Qt::CaseInsensitive) == 0; };
    oAny* found = nullptr;
    if (is(".dev") && (found = FindDeviceSet(key)))
      kind = QStringLiteral("Device");
    else if (is(".sym") && (found = FindSymbol(key)))
      kind = QStringLiteral("Symbol");
    else if ((is(".pac") || is(".fpt")) && (found = FindPackage(key)))
      kind = QStringLiteral("Footprint");
    else if (is(".p3d") && (found = FindPackage3d(key)))
      kind = QStringLiteral("3D Package");
    if (found)
      return found;
  }
  // Second try, with the whole name as the key. Here the drawing decides the kind: only the kind
  // that is being edited is searched.
  const QString key = ToUpperAscii(name);
  oAny* found = nullptr;
  if (drawing->GetCurrentDeviceSet() && (found = FindDeviceSet(key)))
    kind = QStringLiteral("Device");
  else if (drawing->GetCurrentSymbol() && (found = FindSymbol(key)))
    kind = QStringLiteral("Symbol");
  else if (drawing->GetCurrentPackage() && (found = FindPackage(key)))
    kind = QStringLiteral("Footprint");
  return found;
}

// ---- oLibrary: lists ----

QList<oPackage*> oLibrary::GetPackages() const
{
  return LibraryLists::Of<oPackage>(m_packages);
}

QList<oPackage3d*> oLibrary::GetPackages3d() const
{
  return LibraryLists::Of<oPackage3d>(m_packages3d);
}

QList<oSymbol*> oLibrary::GetSymbols() const
{
  return LibraryLists::Of<oSymbol>(m_symbols);
}

QList<oDeviceSet*> oLibrary::GetDeviceSets() const
{
  return LibraryLists::Of<oDeviceSet>(m_deviceSets);
}

QList<oDeviceSet*> oLibrary::GetDeviceSetsUsingPackage(const oPackage* package) const
{
  QList<oDeviceSet*> result;
  for (oDeviceSet* set : GetDeviceSets())
    for (const oDevice* device : LibraryDetail::DevicesOf(set))
      if (device->GetPackage() == package) {
        // The set is listed at its first matching device; the break keeps a set with several such
        // devices from appearing again.
        result << set;
        break;
      }
  return result;
}

QList<oDeviceSet*> oLibrary::GetDeviceSetsUsingSymbol(const oSymbol* symbol) const
{
  QList<oDeviceSet*> result;
  for (oDeviceSet* set : GetDeviceSets())
    for (const oGate* gate : LibraryDetail::GatesOf(set))
      if (gate->GetSymbol() == symbol) {
        result << set;
        break;
      }
  return result;
}

QList<oDeviceSet*> oLibrary::GetDeviceSetsUsingPackage3d(const oPackage3d* package3d) const
{
  QList<oDeviceSet*> result;
  for (oDeviceSet* set : GetDeviceSets())
    for (const oDevice* device : LibraryDetail::DevicesOf(set))
      if (device->GetPackages3d().contains(const_cast<oPackage3d*>(package3d))) {
        result << set;
        break;
      }
  return result;
}

QList<oPackage3d*> oLibrary::GetPackages3dOfPackage(const oPackage* package) const
{
  QList<oPackage3d*> result;
  for (oPackage3d* package3d : GetPackages3d())
    if (package3d->GetPackages().contains(const_cast<oPackage*>(package)))
      result << package3d;
  return result;
}

// Gives one entry for each technology of each device: a device with three technologies yields
// three entries, and one with an empty list yields none. The entries point to the library's own
// devices, so they hold only as long as those exist.
std::vector<tDeviceVariant> oLibrary::GetDeviceVariants() const
{
  std::vector<tDeviceVariant> variants;
  for (const oDeviceSet* set : GetDeviceSets())
    for (oDevice* device : LibraryDetail::DevicesOf(set))
      for (const QString& technology : device->GetTechnologies())
        variants.push_back({device->GetFullName(technology, false), device, technology});
  return variants;
}

std::unique_ptr<LibraryDeviceList> oLibrary::GetDeviceList() const
{
  auto list = std::make_unique<LibraryDeviceList>();
  for (const tDeviceVariant& variant : GetDeviceVariants())
    list->Add(variant.device, variant.technology);
  return list;
}

// ---- oLibrary: making room and copying ----

namespace LibraryDetail {

// Renames the library's asset of the incoming one's name to the next free name.
template <class T, class Find>
bool RenameClashing(const oLibrary* library, const T* incoming, Find find)
{
  // An asset that already lies in this library would find itself by name, so it is left alone.
  if (incoming->GetLibrary() == library)
    return false;
  T* existing = find(incoming->GetName());
  // An equal asset is no clash, as the incoming one can share it. Otherwise it is the existing
  // asset that gives way, and the incoming one can then use the name.
  if (!existing || existing->Equals(incoming))
    return false;
  QString name = incoming->GetName();
  do
    name = MakeUniqueNameSuffix(name);
  while (find(name));
  existing->ChangeName(name);
  return true;
}

} // namespace LibraryDetail

bool oLibrary::RenameClashingPackage(const oPackage* incoming)
{
  return LibraryDetail::RenameClashing(this, incoming, [this](const QString& name) { return FindPackage(name); });
}

bool oLibrary::RenameClashingSymbol(const oSymbol* incoming)
{
  return LibraryDetail::RenameClashing(this, incoming, [this](const QString& name) { return FindSymbol(name); });
}

// 3D packages clash by URN rather than by name. The existing one moves to the next URN variant
// that is free here, compared without versions.
bool oLibrary::RenameClashingPackage3d(const oPackage3d* incoming)
{
  if (incoming->Parent() == this)
    return false;
  oPackage3d* existing = FindPackage3dByUrn(incoming->GetUrn(), false);
  if (!existing || existing->Equals(incoming))
    return false;
  QString urn = incoming->GetUrn();
  do
    urn = MakeNextUrnVariant(urn);
  while (FindPackage3dByUrn(urn, false));
  existing->ChangeUrn(urn);
  return true;
}

// Builds the local copy in three stages: check the tables, fill in the gates and add the set, then
// fill in the devices. On null nothing has been added and the caller still owns the copy; on
// success it belongs to this library.
oDeviceSet* oLibrary::AddDeviceSetCopy(const oDeviceSet* source, oDeviceSet* copy,
                                       const QHash<const oSymbol*, oSymbol*>& symbols,
                                       const QHash<const oPackage*, oPackage*>& packages,
                                       const QHash<const oPackage3d*, oPackage3d*>& packages3d)
{
  const QList<oGate*> gates = LibraryDetail::GatesOf(source);
  const QList<oDevice*> devices = LibraryDetail::DevicesOf(source);
  // Half a copy would point into another library: refuse before anything changes.
  for (const oGate* gate : gates)
    if (gate->GetSymbol() && !symbols.value(gate->GetSymbol()))
      return nullptr;
  for (const oDevice* device : devices) {
    if (device->GetPackage() && !packages.value(device->GetPackage()))
      return nullptr;
    for (const oPackage3d* package3d : device->GetPackages3d())
      if (!packages3d.value(package3d))
        return nullptr;
  }
  // The copy must start without gates and devices of its own, since the loops below add a
  // duplicate for each of those in the source.
  copy->ClearForCopy();
  for (const oGate* gate : gates) {
    auto* duplicate = static_cast<oGate*>(gate->Duplicate());
    copy->Add(duplicate);
    // The duplicate still refers to the symbol of the source library, so it is redirected here. A
    // gate without a symbol stays without one.
    duplicate->SetSymbol(gate->GetSymbol() ? symbols.value(gate->GetSymbol()) : nullptr);
  }
  Add(copy);
  for (const oDevice* device : devices) {
    auto* duplicate = static_cast<oDevice*>(device->Duplicate());
    copy->Add(duplicate);
    duplicate->AssignPackage(device->GetPackage() ? packages.value(device->GetPackage()) : nullptr);
    // The connections tie gate pins to pads, so they are set after the gates have their symbols
    // and the device has its local footprint.
    duplicate->SetConnects(device->GetConnectLines());
    QList<oPackage3d*> mapped;
    for (const oPackage3d* package3d : device->GetPackages3d())
      mapped << packages3d.value(package3d);
    duplicate->SetPackages3d(mapped);
  }
  return copy;
}

// ---- free functions ----

oLibrary* GetOwnerLibrary(const oAny* object)
{
  // The search starts at the parent, so a library does not find itself.
  for (oAny* owner = object->Parent(); owner; owner = owner->Parent())
    if (oLibrary* library = owner->ToLibrary())
      return library;
  return nullptr;
}

oLibrary* FindDesignLibrary(const oAny* container, const cLibraryRef& reference)
{
  if (const oBoard* board = container->ToBoard())
    return board->FindLibrary(reference);
  if (const oSchematicBase* schematic = container->ToSchematicBase())
    return schematic->FindLibrary(reference);
  return nullptr;
}

// Finds the design's counterpart of a library or creates an empty one with the same reference,
// name and description. Assets are not copied. The new library goes before the given one and
// belongs to the container.
oLibrary* ProvideDesignLibrary(oAny* container, const oLibrary* source, oLibrary* before)
{
  if (!source)
    return nullptr;
  const cLibraryRef reference = GetNamePair(source);
  if (oLibrary* library = FindDesignLibrary(container, reference))
    return library;
  auto* library = new oLibrary;
  // The reference is set first, so that the name set next goes into it and leaves its URN in
  // place.
  library->SetLibraryRef(reference);
  library->SetName(source->GetName());
  library->SetDescription(source->GetDescription());
  container->Add(library, before);
  return library;
}

// ---- oLibrary: bringing assets in ----

oAny* oLibrary::FindChildByName(const oAny* example, const QString& name) const
{
  // The example only tells which list to search; it need not belong to this library.
  const cObjectList* list = const_cast<oLibrary*>(this)->FindList(example);
  return list ? LibraryLists::Named<oAny>(*list, name) : nullptr;
}

// Finds what a new asset would replace, which can be two different local assets. If the new symbol
// R has the URN of the local R-EU while another local R exists, both are reported, and preferUrn
// makes R-EU the primary one. The text is written only in that case.
void oLibrary::FindReplacedAsset(const oLibraryAsset* newAsset, const QString& kind, bool preferUrn,
                                 oLibraryAsset*& primary, oLibraryAsset*& second, QString* text) const
{
  oAny* named = FindChildByName(newAsset, newAsset->GetName());
  oLibraryAsset* byName = named ? named->ToLibraryAsset() : nullptr;
  oLibraryAsset* byUrn = FindAssetByUrn(newAsset->GetUrn(), false);
  second = nullptr;
  // With at most one candidate, second stays null and primary may be null too. A second asset
  // therefore always comes with a primary one.
  if (!byName || !byUrn || byName == byUrn) {
    primary = byName ? byName : byUrn;
    return;
  }
  if (text)
    *text = TR("'%2' (same name as the new %1)\n'%3' (same URN, %4, as the new %1)")
              .arg(kind, byName->GetName(), byUrn->GetName(), GetUrnWithoutVersion(byUrn->GetUrn()));
  primary = preferUrn ? byUrn : byName;
  second = preferUrn ? byName : byUrn;
}

namespace LibraryDetail {

// Runs the kind's mapper; the asset that now stands for the new one.
template <class Mapper, class T, class Copy>
T* MapAsset(oLibrary* library, T* asset, const tUpdateOptions& options, bool* kept, Copy copyIn, int* word = nullptr)
{
  // The mapper first decides, then replaces, and only then is the new asset copied in. The flags
  // of Run and Apply are joined, so a failure in either one ends with null.
  Mapper mapper(asset, library, options);
  int flags = mapper.Run();
  if (word)
    *word = flags;
  // The local asset stays and stands for the new one, so nothing is copied. The kept flag is only
  // ever set to true here; callers start it as false.
  if (flags & lufRetained) {
    if (kept)
      *kept = true;
    return static_cast<T*>(mapper.GetRetainedAsset());
  }
  if (flags & lufApply)
    flags |= mapper.Apply();
  if (word)
    *word = flags;
  if (flags & lufFailed)
    return nullptr;
  return copyIn();
}

} // namespace LibraryDetail

oPackage* oLibrary::MapPackage(oPackage* package, const tUpdateOptions& options, bool* kept, int* word)
{
  return LibraryDetail::MapAsset<cMapSinglePackage>(
    this, package, options, kept, [&] { return package->CopyIntoLibrary(this, nullptr); }, word);
}

oSymbol* oLibrary::MapSymbol(oSymbol* symbol, const tUpdateOptions& options, bool* kept)
{
  return LibraryDetail::MapAsset<cMapSingleSymbol>(
    this, symbol, options, kept, [&] { return symbol->CopyIntoLibrary(this, nullptr, options.checkLocalCopies != 0); });
}

oPackage3d* oLibrary::MapPackage3d(oPackage3d* package3d, int interactive, int footprintMode, bool* kept)
{
  // Must be asked before anything is copied, because afterwards the new 3D package itself would be
  // found.
  const bool known = FindPackage3dByUrn(package3d->GetUrn(), false) != nullptr;
  tPackage3dCopy copy(package3d, this, interactive);
  // The decision yields three ways on: the existing 3D package is kept and returned, it is
  // replaced before the copy, or the copy is made at once.
  int flags = DecidePackage3dCopy(copy, footprintMode);
  if (flags & lufRetained) {
    if (kept)
      *kept = true;
    return FindExistingPackage3d(copy);
  }
  if (flags & lufApply)
    flags |= ReplacePackage3dInLibrary(copy);
  if (flags & lufFailed)
    return nullptr;
  oPackage3d* result = package3d->CopyIntoLibrary(this, nullptr);
  // An update of a 3D package that was already here leaves the devices as they are.
  if (known)
    return result;
  // A new 3D package goes to the devices of its footprints that have none, as long as
  // it is the only one built on that footprint.
  for (oPackage* footprint : result->GetPackages()) {
    if (GetPackages3dOfPackage(footprint).size() != 1)
      continue;
    for (oDeviceSet* set : GetDeviceSets())
      for (oDevice* device : LibraryDetail::DevicesOf(set))
        if (device->GetPackage() == footprint && device->GetPackages3d().isEmpty())
          ModifyObjectUndoable(device, [device, result] { device->SetPackages3d({result}); });
  }
  return result;
}

// Copies the set and connects it to the local assets in the tables. The duplicate belongs to this
// method until AddDeviceSetCopy takes it, so it is deleted when a table lacks an asset.
oDeviceSet* oLibrary::CopyInDeviceSet(const oDeviceSet* source, const QHash<const oSymbol*, oSymbol*>& symbols,
                                      const QHash<const oPackage*, oPackage*>& packages,
                                      const QHash<const oPackage3d*, oPackage3d*>& packages3d)
{
  oDeviceSet* copy = source->DuplicateTree()->ToDeviceSet();
  oDeviceSet* added = AddDeviceSetCopy(source, copy, symbols, packages, packages3d);
  if (!added)
    delete copy;
  return added;
}

// Differs from CopyInDeviceSet only in starting from a detached copy; the rules for the tables and
// for failure are the same.
oDeviceSet* oLibrary::CopyInDetachedDeviceSet(const oDeviceSet* source,
                                              const QHash<const oSymbol*, oSymbol*>& symbols,
                                              const QHash<const oPackage*, oPackage*>& packages,
                                              const QHash<const oPackage3d*, oPackage3d*>& packages3d)
{
  oDeviceSet* copy = source->DetachedCopy()->ToDeviceSet();
  oDeviceSet* added = AddDeviceSetCopy(source, copy, symbols, packages, packages3d);
  if (!added)
    delete copy;
  return added;
}

void oLibrary::ChangeLibraryRef(const cLibraryRef& reference)
{
  const cLibraryRef current = GetNamePair(this);
  // Equality ignores the name when there is a URN, and the letter case when there is none. The
  // names are compared as well, so that a change from "rcl" to "RCL" still takes effect.
  if (current == reference && current.GetName() == reference.GetName())
    return;
  ModifyObjectUndoable(this, [this, reference] { m_reference = reference; });
}

// ---- oLibrary: updates and merges ----

namespace LibraryDetail {

// The tables of one device-set update: what the new set's assets become locally.
template <class T>
struct tWorkingSets {
  // Leads from an asset of the source library to the local one that stands for it. These tables
  // are what the device set is finally copied with.
  QHash<const T*, T*> same;
  // Assets of the source library that still have to be brought in.
  QList<T*> added;
  // Local assets that the added ones will take the place of. They only serve the question to the
  // user.
  QList<T*> replaced;
  // Local assets that stay because their update was declined, now or earlier. They are copied back
  // into the source library before the device set is copied.
  QList<T*> kept;

  // Ignores null, so the results of a lookup can be passed on without a test.
  void AddOnce(QList<T*>& list, T* asset)
  {
    if (asset && !list.contains(asset))
      list << asset;
  }
  QString KeptNames() const
  {
    QString text;
    for (const T* asset : kept)
      text += asset->GetName() + QLatin1Char('\n');
    return text;
  }
  QString ReplacedNames() const
  {
    QString text;
    for (const T* asset : replaced)
      text += asset->GetName() + QLatin1Char('\n');
    return text;
  }
};

// Footprints and symbols of the new set: the same, a declined update, or new.
template <class T>
void SortAsset(const oLibrary* local, T* asset, const QString& kind, tWorkingSets<T>& sets)
{
  // Several gates or devices can use the same asset; it is sorted only once.
  if (sets.same.contains(asset) || sets.added.contains(asset))
    return;
  oLibraryAsset* first = nullptr;
  oLibraryAsset* second = nullptr;
  local->FindReplacedAsset(asset, kind, true, first, second, nullptr);
  const int version = asset->GetVersionNumber();
  // Two local candidates are never "the same", even if one equals the new asset, because the other
  // would still be replaced. A declined version blocks its own number and lower ones: after
  // declining 3, versions 2 and 3 keep the local asset and version 4 is added.
  if (first && !second && first->Equals(asset))
    sets.same.insert(asset, static_cast<T*>(first));
  else if (first && first->GetDeclinedVersion() >= version)
    sets.AddOnce(sets.kept, static_cast<T*>(first));
  else if (second && second->GetDeclinedVersion() >= version)
    sets.AddOnce(sets.kept, static_cast<T*>(second));
  else {
    sets.AddOnce(sets.added, asset);
    sets.AddOnce(sets.replaced, static_cast<T*>(first));
    sets.AddOnce(sets.replaced, static_cast<T*>(second));
  }
}

tUpdateOptions MergeOptions(bool interactive, const QString& kind, uint32_t index, uint32_t count)
{
  tUpdateOptions options;
  options.mode = 1;
  options.checkLocalCopies = interactive ? 1 : 0;
  options.offerRetain = interactive ? 1 : 0;
  options.index = index;
  options.count = count;
  options.kind = kind;
  return options;
}

// Removes an asset from a library of the caller's, which may lie in no drawing.
void RemoveAsset(oLibrary* library, oAny* asset)
{
  // In a drawing the normal removal applies, and the library stays even when it becomes empty.
  // Outside a drawing the asset is detached and deleted directly, without any cascade.
  if (library->GetOwnerDrawing()) {
    library->RemoveChild(asset, true);
  } else {
    library->Take(asset);
    delete asset;
  }
}

// Sets an asset's edits flag as one change of the running undo step. The change notice
// marks an asset of a library file as edited, so the flag is set once more after it.
void SetLocallyModifiedUndoable(oLibraryAsset* asset, bool on)
{
  if (asset->IsLocallyModified() == on)
    return;
  ModifyObjectUndoable(asset, [asset, on] { asset->SetLocallyModified(on); });
  asset->SetLocallyModified(on);
}

} // namespace LibraryDetail

// True means that the remote asset is to be left out, and Merge then removes it from the latest
// library. That takes an asset which is gone locally and either has the same remote version as the
// base or is refused by the user.
bool oLibrary::ConfirmAddRemoteAsset(const oLibraryAsset* remote, const oLibraryAsset* base, const QString& kind) const
{
  if (!remote)
    return false;
  const QString urn = base->GetUrn();
  // The kind of the base asset selects the lookup. Whatever is neither a footprint nor a symbol is
  // taken as a device set.
  const oAny* local = base->ToPackage()   ? static_cast<const oAny*>(FindPackageByUrn(urn, false))
                      : base->ToSymbol() ? static_cast<const oAny*>(FindSymbolByUrn(urn, false))
                                         : static_cast<const oAny*>(FindDeviceSetByUrn(urn, false));
  if (local)
    return false;
  // The remote side has not changed it since the base, so the local removal stands without a
  // question. With 4 in the base and 5 remotely, the user is asked.
  if (remote->GetVersionNumber() == base->GetVersionNumber())
    return true;
  return ShowMessage(mbYes | mbNo, TR("The %1 %2 (%3) was removed from the local version of the library, but the "
                                      "device has been modified in the remote version of the library. Would you like "
                                      "to continue the update and add the remote version of the %1?")
                                     .arg(kind, base->GetName(), urn)) == mbNo;
}

// Tells beforehand whether bringing in the latest asset would touch local work. An asset unchanged
// since the base is no conflict, while two local candidates are always one. The base may be null
// for an asset that is new remotely.
bool oLibrary::IsMergeConflict(const oLibraryAsset* base, const oLibraryAsset* latest) const
{
  if (base && base->Equals(latest))
    return false;
  oLibraryAsset* first = nullptr;
  oLibraryAsset* second = nullptr;
  FindReplacedAsset(latest, QString(), true, first, second, nullptr);
  if (first && (second || (!first->Equals(latest) && DescribeLocalConflict(first, latest, nullptr))))
    return true;
  return second && !second->Equals(latest) && DescribeLocalConflict(second, latest, nullptr);
}

// Merges three versions: this library is the local one, base the common ancestor, latest the
// remote one. The base is only read, but latest is changed on the way, so it must be a copy the
// caller can give up. False ends the merge at the step that failed or was cancelled, with earlier
// steps still in place.
bool oLibrary::Merge(oLibrary* base, oLibrary* latest)
{
  using namespace LibraryDetail;
  // Which local device sets had local edits when the merge began.
  QHash<const oDeviceSet*, bool> edited;
  // Taken before any step, because the merge itself changes these flags later. A set without a URN
  // counts as not edited, and so does one that joins the library during the merge.
  for (const oDeviceSet* set : GetDeviceSets())
    edited.insert(set, !set->GetUrn().isEmpty() && set->IsLocallyModified());

  // What the user removed locally stays removed unless the remote side changed it.
  for (oDeviceSet* b : base->GetDeviceSets()) {
    oDeviceSet* n = latest->FindDeviceSetByUrn(b->GetUrn(), false);
    // Taking the set out of the latest library is enough to keep it away, as the loops further
    // down only bring in what they find there.
    if (ConfirmAddRemoteAsset(n, b, TR("device")))
      RemoveAsset(latest, n);
  }
  for (oPackage3d* b : base->GetPackages3d()) {
    oPackage3d* n = latest->FindPackage3dByUrn(b->GetUrn(), false);
    // 3D packages are decided without a question: the same version stays removed, and any other
    // version comes back.
    if (n && GetUrnVersion(n->GetUrn()) == GetUrnVersion(b->GetUrn()) && !FindPackage3dByUrn(b->GetUrn(), false))
      RemoveAsset(latest, n);
  }
  for (oPackage* b : base->GetPackages()) {
    oPackage* n = latest->FindPackageByUrn(b->GetUrn(), false);
    if (ConfirmAddRemoteAsset(n, b, TR("footprint")))
      RemoveAsset(latest, n);
  }
  for (oSymbol* b : base->GetSymbols()) {
    oSymbol* n = latest->FindSymbolByUrn(b->GetUrn(), false);
    if (ConfirmAddRemoteAsset(n, b, TR("symbol")))
      RemoveAsset(latest, n);
  }

  // Symbols, then footprints, each kind counting its own conflicts.
  QSet<const oLibraryAsset*> conflicts;
  // Brings in each asset that differs from the base. Conflicts are counted before the first one is
  // mapped, because mapping changes the library they are judged against.
  auto mergeKind = [&](auto assets, auto findInBase, auto map, const QString& kind) {
    uint32_t total = 0;
    for (const oLibraryAsset* asset : assets)
      if (IsMergeConflict(findInBase(asset->GetUrn()), asset)) {
        conflicts.insert(asset);
        ++total;
      }
    uint32_t index = 0;
    for (auto* asset : assets) {
      const oLibraryAsset* before = findInBase(asset->GetUrn());
      if (before && before->Equals(asset))
        continue;
      // Only conflicts advance the number shown to the user. If A, B and C have changed and A and
      // C are conflicts, the total is 2 and the numbers passed are 1, 1 and 2.
      if (conflicts.contains(asset))
        ++index;
      bool kept = false;
      auto* local = map(this, asset, MergeOptions(true, kind, index, total), &kept);
      if (!local)
        return false;
      // The user kept the local version, so it also replaces the one in the latest library. The
      // device sets merged later then refer to the kept version.
      if (kept)
        map(latest, local, MergeOptions(false, kind, index, total), nullptr);
    }
    return true;
  };
  if (!mergeKind(
        latest->GetSymbols(), [&](const QString& urn) { return base->FindSymbolByUrn(urn, false); },
        [](oLibrary* library, oSymbol* symbol, const tUpdateOptions& options,
           bool* kept) { return library->MapSymbol(symbol, options, kept); },
        TR("symbol")))
    return false;
  if (!mergeKind(
        latest->GetPackages(), [&](const QString& urn) { return base->FindPackageByUrn(urn, false); },
        [](oLibrary* library, oPackage* package, const tUpdateOptions& options,
           bool* kept) { return library->MapPackage(package, options, kept); },
        TR("footprint")))
    return false;

  // 3D packages.
  for (oPackage3d* p : latest->GetPackages3d()) {
    const oPackage3d* before = base->FindPackage3dByUrn(p->GetUrn(), false);
    if (before && before->Equals(p))
      continue;
    bool kept = false;
    oPackage3d* local = MapPackage3d(p, 1, 1, &kept);
    if (!local)
      return false;
    if (kept)
      latest->MapPackage3d(local, 0, 1, nullptr);
  }

  // Device sets.
  for (oDeviceSet* d : latest->GetDeviceSets()) {
    // A device set unchanged since the base is skipped. What it uses has already been merged
    // above.
    const oDeviceSet* before = base->FindDeviceSetByUrn(d->GetUrn(), false);
    if (before && before->IsSameAsset(d))
      continue;
    oLibraryAsset* candidates[2] = {nullptr, nullptr};
    FindReplacedAsset(d, TR("device"), true, candidates[0], candidates[1], nullptr);
    // The flags are remembered so that they can be put back when the update fails or is cancelled.
    bool remembered[2] = {false, false};
    for (int i = 0; i < 2; ++i)
      if (oLibraryAsset* candidate = candidates[i]) {
        remembered[i] = candidate->IsLocallyModified();
        // Restores the state from the start of the merge: a set counts as edited only if it was
        // edited then and differs from the incoming one. Flags raised by earlier steps of the
        // merge would otherwise cause questions about edits the user never made.
        SetLocallyModifiedUndoable(candidate, edited.value(candidate->ToDeviceSet()) && !candidate->IsSameAsset(d));
      }
    if (!UpdateDeviceSet(d)) {
      for (int i = 0; i < 2; ++i)
        if (candidates[i])
          SetLocallyModifiedUndoable(candidates[i], remembered[i]);
      return false;
    }
  }

  // What the latest version removed goes locally too, unless the user keeps local edits.
  auto keepEdited = [](const QString& text) { return ShowMessage(mbYes | mbNo, text) != mbNo; };
  // Device sets go first and what they use follows. An asset is affected when the base has it, the
  // latest version lacks it and it is still here.
  for (const oDeviceSet* b : base->GetDeviceSets())
    if (!latest->FindDeviceSetByUrn(b->GetUrn(), false))
      if (oDeviceSet* x = FindDeviceSetByUrn(b->GetUrn(), false))
        if (!edited.value(x) ||
            !keepEdited(TR("The device %1 (%2) was removed from the latest version of the library, but has local "
                           "edits. Would you like to keep it in the library?")
                          .arg(x->GetName(), x->GetUrn())))
          RemoveChild(x, true);
  // 3D packages leave without a question, as no local edits are checked for them.
  for (const oPackage3d* b : base->GetPackages3d())
    if (!latest->FindPackage3dByUrn(b->GetUrn(), false))
      if (oPackage3d* x = FindPackage3dByUrn(b->GetUrn(), false))
        RemoveChild(x, true);
  // For symbols and footprints the present flag counts, unlike for device sets, whose flags the
  // merge itself has rewritten.
  auto edits = [](const oLibraryAsset* x) { return !x->GetUrn().isEmpty() && x->IsLocallyModified(); };
  for (const oSymbol* b : base->GetSymbols())
    if (!latest->FindSymbolByUrn(b->GetUrn(), false))
      if (oSymbol* x = FindSymbolByUrn(b->GetUrn(), false))
        if (!edits(x) || !keepEdited(TR("The symbol %1 (%2) was removed from the latest version of the library, but "
                                        "has local edits. Would you like to keep it in the library?")
                                       .arg(x->GetName(), x->GetUrn())))
          RemoveChild(x, true);
  for (const oPackage* b : base->GetPackages())
    if (!latest->FindPackageByUrn(b->GetUrn(), false))
      if (oPackage* x = FindPackageByUrn(b->GetUrn(), false))
        if (!edits(x) || !keepEdited(TR("The footprint %1 (%2) was removed from the latest version of the library, "
                                        "but has local edits. Would you like to keep it in the library?")
                                       .arg(x->GetName(), x->GetUrn())))
          RemoveChild(x, true);
  return true;
}

// Replaces the local versions of a device set by a copy of the given one. It sorts what the set
// uses, asks at most one combined question, brings assets in, copies the set and then clears away
// the old ones. Null means cancelled or failed; the given set itself stays in its own library.
oDeviceSet* oLibrary::UpdateDeviceSet(oDeviceSet* deviceSet)
{
  using namespace LibraryDetail;
  oLibrary* source = deviceSet->GetLibrary();
  // The local sets it replaces.
  oLibraryAsset* x = nullptr;
  oLibraryAsset* y = nullptr;
  QString candidatesText;
  FindReplacedAsset(deviceSet, TR("device"), true, x, y, &candidatesText);

  // What the new set uses: the same locally, declined updates, or new.
  tWorkingSets<oPackage3d> bodies;
  tWorkingSets<oPackage> footprints;
  tWorkingSets<oSymbol> symbols;
  for (const oDevice* device : DevicesOf(deviceSet))
    for (oPackage3d* p : device->GetPackages3d()) {
      if (bodies.same.contains(p) || bodies.added.contains(p))
        continue;
      // 3D packages are matched by URN alone, so unlike the other kinds they have at most one
      // local counterpart.
      oPackage3d* u = FindPackage3dByUrn(p->GetUrn(), false);
      if (u && u->Equals(p)) {
        // As for the other kinds, a version already handled is not offered again: with 3 handled
        // locally, an incoming 3 keeps the local one and a 4 is added.
        bodies.same.insert(p, u);
      } else if (u && u->GetHandledVersion() >= GetUrnVersion(p->GetUrn())) {
        bodies.AddOnce(bodies.kept, u);
      } else {
        bodies.AddOnce(bodies.added, p);
        bodies.AddOnce(bodies.replaced, u);
      }
    }
  for (const oDevice* device : DevicesOf(deviceSet))
    if (oPackage* footprint = device->GetPackage())
      SortAsset(this, footprint, TR("footprint"), footprints);
  for (const oGate* gate : GatesOf(deviceSet))
    if (oSymbol* symbol = gate->GetSymbol())
      SortAsset(this, symbol, TR("symbol"), symbols);

  // The question, when local work could be lost or other assets change.
  QString reason;
  const bool c1 = DescribeLocalConflict(x, deviceSet, &reason);
  const bool c2 = DescribeLocalConflict(y, deviceSet, &reason);
  QString message;
  if (x && y)
    message += TR("Two devices will be replaced:\n%1\n").arg(candidatesText);
  if (c1 && c2)
    message += TR("Both may need to be backed up.\n\n");
  else if (c1 || c2)
    message += TR("Your local library contains a device %1.\n\n").arg(reason);
  // Lists the kept or the replaced assets by kind, each under its heading; a kind without names
  // gets none.
  auto groups = [&](bool kept) {
    QString text;
    const QString names[3] = {kept ? symbols.KeptNames() : symbols.ReplacedNames(),
                              kept ? footprints.KeptNames() : footprints.ReplacedNames(),
                              kept ? bodies.KeptNames() : bodies.ReplacedNames()};
    const QString headings[3] = {TR("\nSymbols\n"), TR("\nFootprints\n"), TR("\n3D Packages\n")};
    for (int i = 0; i < 3; ++i)
      if (!names[i].isEmpty())
        text += headings[i] + names[i];
    return text;
  };
  const QString replaced = groups(false);
  if (!replaced.isEmpty())
    message += TR("To update device, the following must be updated:\n") + replaced + QLatin1Char('\n');
  const QString kept = groups(true);
  if (!kept.isEmpty())
    message += TR("The updated version of the device will be modified to use the local versions of the following (to "
                  "which updates were rejected):\n") +
               kept + QLatin1Char('\n');
  bool backup = false;
  // With no conflict, no second candidate and no other asset affected, the update goes ahead
  // without asking.
  if (!message.isEmpty()) {
    const bool edits = !deviceSet->GetUrn().isEmpty() && deviceSet->IsLocallyModified();
    const QString text = TR("Updating to device %1%2.\n\n")
                           .arg(deviceSet->GetName(), FormatAssetVersionText(deviceSet->GetUrn(), edits, true)) +
                         message + TR("Do you want to proceed?");
    // The backup is offered only when local work on the device would be lost. In the other case
    // backup stays false and the old sets are simply removed.
    if (c1 || c2) {
      cCheckBoxDialog dialog(nullptr, TR("Update Device"), text, TR("Backup local copy of device."), true);
      if (!dialog.Execute())
        return nullptr;
      backup = dialog.IsChecked();
    } else if (ShowMessage(mbOk | mbCancel, text) != mbOk) {
      return nullptr;
    }
  }

  // Bring in what is new, and give the source library the local versions kept, so that
  // the set copied from it uses them.
  tUpdateOptions quiet = MergeOptions(true, QString(), 0, 0);
  // The question above has already named the affected assets, so the single updates must not ask
  // again.
  quiet.SetInteractive(false);
  // Maps each new asset and enters the result in the table. If the mapper retains the local asset,
  // it joins the kept list instead, which is why giveBack for a kind must run after bringIn.
  auto bringIn = [](auto& sets, auto map) {
    for (auto* asset : sets.added) {
      bool retained = false;
      auto* local = map(asset, &retained);
      if (!local)
        return false;
      if (retained)
        sets.AddOnce(sets.kept, local);
      else
        sets.same.insert(asset, local);
    }
    return true;
  };
  // Puts the kept local asset into the source library, so that the given set uses it there. If
  // version 4 of a symbol was declined and 3 is kept, 3 goes into the source, the table leads from
  // that copy to the local 3, and the copied gate ends at the local 3. Without a source library
  // this fails as soon as anything is kept.
  auto giveBack = [source](auto& sets, auto map) {
    for (auto* kept : sets.kept) {
      auto* there = source ? map(source, kept) : nullptr;
      if (!there)
        return false;
      sets.same.insert(there, kept);
    }
    return true;
  };
  quiet.kind = TR("symbol");
  if (!bringIn(symbols, [&](oSymbol* s, bool* retained) { return MapSymbol(s, quiet, retained); }))
    return nullptr;
  quiet.kind = TR("footprint");
  if (!bringIn(footprints, [&](oPackage* f, bool* retained) { return MapPackage(f, quiet, retained); }))
    return nullptr;
  if (!giveBack(symbols, [](oLibrary* there, oSymbol* k) {
        return there->MapSymbol(k, MergeOptions(false, TR("symbol"), 0, 0), nullptr);
      }))
    return nullptr;
  if (!giveBack(footprints, [](oLibrary* there, oPackage* k) {
        return there->MapPackage(k, MergeOptions(false, TR("footprint"), 0, 0), nullptr);
      }))
    return nullptr;
  // The 3D packages follow once the footprints are settled on both sides, because they are built
  // on them.
  if (!bringIn(bodies, [&](oPackage3d* p, bool* retained) { return MapPackage3d(p, 1, 0, retained); }))
    return nullptr;
  if (!giveBack(bodies, [](oLibrary* there, oPackage3d* k) { return there->MapPackage3d(k, 0, 1, nullptr); }))
    return nullptr;

  // The local copy, and the old sets backed up or gone.
  oDeviceSet* copy = CopyInDeviceSet(deviceSet, symbols.same, footprints.same, bodies.same);
  // The copy is refused when a gate or device of the set uses an asset that has no entry in the
  // tables.
  if (!copy)
    return nullptr;
  copy->SetLocallyModified(!deviceSet->GetUrn().isEmpty() && deviceSet->IsLocallyModified());
  // The old sets go only after the copy is in. In a design's library, RemoveChild also takes
  // assets out of use along, and by now the copy already uses the shared symbols and footprints.
  // Passing true keeps the library itself.
  for (oLibraryAsset* old : {x, y}) {
    if (!old)
      continue;
    if (backup)
      BackupLocalAsset(old);
    else
      RemoveChild(old, true);
  }
  return copy;
}

// Brings a single asset of whatever kind up to date and returns its local counterpart, or null on
// failure or for an object of another kind. For a device set the interactive flag has no effect,
// since UpdateDeviceSet decides itself when to ask.
oAny* oLibrary::UpdateAsset(oAny* asset, bool interactive)
{
  if (oDeviceSet* set = asset->ToDeviceSet())
    return UpdateDeviceSet(set);
  tUpdateOptions options;
  options.mode = 1;
  options.checkLocalCopies = interactive ? 1 : 0;
  if (oPackage* package = asset->ToPackage()) {
    options.kind = TR("footprint");
    return MapPackage(package, options, nullptr);
  }
  if (oPackage3d* package3d = asset->ToPackage3d())
    return MapPackage3d(package3d, interactive ? 1 : 0, 1, nullptr);
  if (oSymbol* symbol = asset->ToSymbol()) {
    options.kind = TR("symbol");
    return MapSymbol(symbol, options, nullptr);
  }
  return nullptr;
}
