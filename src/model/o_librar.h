// Libraries: the packages (footprints), 3D packages, symbols and device sets of one
// library file, or the copies of them that a schematic or board keeps of each library
// it uses, and the references under which designs know them.
#pragma once

#include "filelocation.h"
#include "model/o_any.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QXmlStreamAttributes>

#include <memory>
#include <vector>

class LibraryDeviceList;
class cXmlReadContext;
class cXmlWriter;
class oLibraryAsset;
struct tUpdateOptions;

// A library reference as design files store it; either text may be empty. A managed
// library is known by its URN, a local one by its name.
class cLibraryRef {
public:
  cLibraryRef() = default;
  cLibraryRef(const QString& name, const QString& urn) : urn(urn), name(name) {}

  QString GetUrn() const { return urn; }
  QString GetName() const { return name; }
  bool IsSet() const { return !urn.isEmpty() || !name.isEmpty(); }

  // With a URN on either side the URNs decide, exactly; else the names, ignoring case.
  bool operator==(const cLibraryRef& other) const;
  bool operator!=(const cLibraryRef& other) const { return !(*this == other); }

  // Takes the name attribute (the prefix, or "name") and the URN attribute (the prefix
  // and "_urn", or "urn") out of the list. False when the name is absent, which a
  // non-empty prefix reports as a missing attribute.
  static bool ReadXmlAttributes(cXmlReadContext& reader, QXmlStreamAttributes& attributes, cLibraryRef& reference,
                                const QString& prefix);
  // Where in the list the reference's attributes stand, -1 for one that is absent.
  struct cTakenAttributes {
    int name = -1;
    int urn = -1;
    bool Contains(int index) const { return index >= 0 && (index == name || index == urn); }
  };
  // The same, leaving the list as it is and telling which entries it took: a reader
  // that only skips them saves copying the list for every element of a board.
  static bool ReadXmlAttributes(cXmlReadContext& reader, const QXmlStreamAttributes& attributes,
                                cLibraryRef& reference, const QString& prefix, cTakenAttributes& taken);
  // The name attribute (the given name in place of the reference's when one is given)
  // and, unless suppressed, the URN attribute when there is a URN.
  QString WriteXmlAttributes(const QString& prefix, bool suppressUrn, const QString& writtenName = QString()) const;

private:
  QString urn;
  QString name;
};

// The name, followed by " (id: URN)" when there is a URN.
QString FormatLibraryId(const cLibraryRef& reference);

// One orderable variant: a device in one of its technologies.
struct tDeviceVariant {
  QString fullName;
  oDevice* device = nullptr;
  QString technology;
};

class oLibrary : public oAny
{
public:
  explicit oLibrary(oAny* owner = nullptr) : oAny(owner) {}
  // Shares the four lists with the source.
  oLibrary(const oLibrary& other) = default;

  KELVO_OBJECT_CAST(Library)

  // ---- oAny ----
  QString GetDescription() const override { return m_description; }
  // The reference's name when the library has a reference, else the file's base name.
  QString GetName() const override;
  void SetName(const QString& name) override;
  // In a board's library a new package works out which copper belongs to each contact.
  void Add(oAny* child, oAny* before = nullptr) override;
  void ChangeDescription(const QString& text) override;
  void ChangeName(const QString& name) override;
  // Symbols, packages and device sets, after the library itself.
  bool Accept(cDecomposer& visitor, const cTransformation& transformation) override;
  // Below a schematic or board, the assets nothing uses any more go with the removed
  // one, and an emptied library goes too.
  void RemoveChild(oAny* child, bool keepEmptyOwner = false) override;
  oAny* Duplicate() const override { return new oLibrary(*this); }
  bool Empty() const override;
  bool Equals(const oAny* other) const override;
  void Exchange(oAny* other) override;
  cObjectList* FindList(const oAny* object) override;
  cObjectListList GetChildLists() override { return {&m_deviceSets, &m_packages, &m_packages3d, &m_symbols}; }
  // Whether the object is used within the library.
  bool ContainsObject(const oAny* object, bool direct) const override;
  QString GetTypeName() const override { return QStringLiteral("Library"); }
  void WriteXml(cXmlWriter& writer) const override { WriteXmlLibrary(writer, false); }

  // A board writes its libraries with packagesOnly: no symbols or device sets.
  void WriteXmlLibrary(cXmlWriter& writer, bool packagesOnly) const;

  // ---- identity ----
  const cFileLocation& GetFileLocation() const { return m_location; }
  void SetFileLocation(const cFileLocation& location) { m_location = location; }
  const cLibraryRef& GetLibraryRef() const { return m_reference; }
  void SetLibraryRef(const cLibraryRef& reference) { m_reference = reference; }
  void SetDescription(const QString& text) { m_description = text; }
  // The file location's version, -1 without a location.
  int GetLibraryVersion() const;
  // Whether the library is the root of its drawing (a library file).
  bool IsTopLevel() const;

  // ---- lookups: the first match in list order, or null ----
  oPackage* FindPackage(const QString& name) const;
  oPackage3d* FindPackage3d(const QString& name) const;
  oSymbol* FindSymbol(const QString& name) const;
  oDeviceSet* FindDeviceSet(const QString& name) const;
  oPackage* FindPackageByUrn(const QString& urn, bool withVersion) const;
  oSymbol* FindSymbolByUrn(const QString& urn, bool withVersion) const;
  oDeviceSet* FindDeviceSetByUrn(const QString& urn, bool withVersion) const;
  // exact: the whole URNs; otherwise the URNs without their version. Case-sensitive.
  oPackage3d* FindPackage3dByUrn(const QString& urn, bool exact) const;
  // Packages, then device sets, then symbols.
  oLibraryAsset* FindAssetByName(const QString& name) const;
  oLibraryAsset* FindAssetByUrn(const QString& urn, bool withVersion) const;
  // Device sets, symbols, packages, then 3D packages; kind: the result's kind word.
  oAny* FindAnyAssetByUrn(const QString& urn, bool withVersion, QString& kind) const;
  // A name such as "NE555.dev": by its extension's kind, else by the kind being edited.
  oAny* FindAssetByFileName(const QString& name, QString& kind) const;

  // ---- lists in list order ----
  QList<oPackage*> GetPackages() const;
  QList<oPackage3d*> GetPackages3d() const;
  QList<oSymbol*> GetSymbols() const;
  QList<oDeviceSet*> GetDeviceSets() const;
  QList<oDeviceSet*> GetDeviceSetsUsingPackage(const oPackage* package) const;
  QList<oDeviceSet*> GetDeviceSetsUsingSymbol(const oSymbol* symbol) const;
  QList<oDeviceSet*> GetDeviceSetsUsingPackage3d(const oPackage3d* package3d) const;
  QList<oPackage3d*> GetPackages3dOfPackage(const oPackage* package) const;
  // Every device in every technology, device sets and devices in list order.
  std::vector<tDeviceVariant> GetDeviceVariants() const;
  // The same as a list to sort and read through.
  std::unique_ptr<LibraryDeviceList> GetDeviceList() const;

  // ---- making room and copying ----
  // Renames this library's asset of the incoming one's name out of the way (under
  // undo) unless it equals the incoming one; true when it did.
  bool RenameClashingPackage(const oPackage* incoming);
  bool RenameClashingSymbol(const oSymbol* incoming);
  // The same by URN.
  bool RenameClashingPackage3d(const oPackage3d* incoming);
  // Fills the prepared copy of the source with its gates and devices, bound through the
  // maps to this library's assets, and adds it. The maps must cover every symbol,
  // package and 3D package the source uses; otherwise nothing is copied and the
  // answer is null.
  oDeviceSet* AddDeviceSetCopy(const oDeviceSet* source, oDeviceSet* copy,
                               const QHash<const oSymbol*, oSymbol*>& symbols,
                               const QHash<const oPackage*, oPackage*>& packages,
                               const QHash<const oPackage3d*, oPackage3d*>& packages3d);

  // ---- bringing assets in from another library ----
  // The first asset of the example's kind with that name, compared exactly.
  oAny* FindChildByName(const oAny* example, const QString& name) const;
  // The local versions a new asset would replace: the one of its name and the one of
  // its URN. When they differ, prefer URN makes the URN's one primary, and text names
  // both.
  void FindReplacedAsset(const oLibraryAsset* newAsset, const QString& kind, bool preferUrn, oLibraryAsset*& primary,
                         oLibraryAsset*& second, QString* text) const;
  // The local asset that now stands for the given one, or null when the user cancelled
  // or the mapping failed; kept tells that a local asset was kept instead, word receives
  // the mapper's result bits (a refusal among them).
  oPackage* MapPackage(oPackage* package, const tUpdateOptions& options, bool* kept, int* word = nullptr);
  oSymbol* MapSymbol(oSymbol* symbol, const tUpdateOptions& options, bool* kept);
  // A 3D package with a new URN goes to every device of one of its footprints that has
  // none yet.
  oPackage3d* MapPackage3d(oPackage3d* package3d, int interactive, int footprintMode, bool* kept);
  // A copy of the other library's device set whose gates and devices use this library's
  // assets through the maps.
  oDeviceSet* CopyInDeviceSet(const oDeviceSet* source, const QHash<const oSymbol*, oSymbol*>& symbols,
                              const QHash<const oPackage*, oPackage*>& packages,
                              const QHash<const oPackage3d*, oPackage3d*>& packages3d);
  oDeviceSet* CopyInDetachedDeviceSet(const oDeviceSet* source, const QHash<const oSymbol*, oSymbol*>& symbols,
                                      const QHash<const oPackage*, oPackage*>& packages,
                                      const QHash<const oPackage3d*, oPackage3d*>& packages3d);
  // Undoable: the reference's URN and name become the library's identity.
  void ChangeLibraryRef(const cLibraryRef& reference);

  // ---- updates and merges ----
  // Three-way: what changed from base to latest comes into this library, local edits
  // stay. False when the user cancelled or a mapping failed.
  bool Merge(oLibrary* base, oLibrary* latest);
  // The device set of another library replaces its local counterpart, with what it
  // uses; null when cancelled or failed.
  oDeviceSet* UpdateDeviceSet(oDeviceSet* deviceSet);
  // Any kind of asset of another library.
  oAny* UpdateAsset(oAny* asset, bool interactive);
  bool IsMergeConflict(const oLibraryAsset* base, const oLibraryAsset* latest) const;
  // Whether an asset removed locally stays removed although the remote version has it.
  bool ConfirmAddRemoteAsset(const oLibraryAsset* remote, const oLibraryAsset* base, const QString& kind) const;

  // Files older than 8.7 did not list the packages of each 3D package.
  void UpgradePackage3dLinks();

private:
  // Whether the object is still one of this library's assets.
  bool HoldsAsset(const oAny* object) const;

  cFileLocation m_location;
  cLibraryRef m_reference;
  QString m_description;
  cObjectList m_packages;
  cObjectList m_packages3d;
  cObjectList m_symbols;
  cObjectList m_deviceSets;
};

// The first library up the object's owner chain, its owner first.
oLibrary* GetOwnerLibrary(const oAny* object);

// The schematic's or board's embedded library with that reference, or null.
oLibrary* FindDesignLibrary(const oAny* container, const cLibraryRef& reference);
// The embedded library of the schematic or board that stands for the source library:
// found by the source's reference, or made with the source's reference, name and
// description and added in front of before (another embedded library) or at the end.
// Null without a source library.
oLibrary* ProvideDesignLibrary(oAny* container, const oLibrary* source, oLibrary* before);

// Reads one <library> element: a drawing's root library (with the file's location) or
// one embedded in a schematic or board (with the empty location).
void ReadXmlLibrary(cXmlReadContext& reader, oAny* owner, const cFileLocation& location);
