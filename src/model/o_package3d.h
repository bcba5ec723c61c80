// 3D packages: the identity of a component's three-dimensional model in the library
// service, with the packages (footprints) it fits. The model itself is not in the
// design files.
#pragma once

#include "model/o_any.h"

#include <QList>
#include <QString>

#include <cstdint>

class cXmlReadContext;

class oPackage3d : public oAny
{
public:
  explicit oPackage3d(oAny* owner = nullptr) : oAny(owner) {}
  oPackage3d(const oPackage3d& other) = default;
  oPackage3d& operator=(const oPackage3d& other) = default;

  KELVO_OBJECT_CAST(Package3d)

  // ---- oAny ----
  QString GetDescription() const override { return m_description; }
  QString GetName() const override { return m_name; }
  void SetName(const QString& name) override { m_name = name; }
  void ChangeDescription(const QString& text) override;
  void ChangeName(const QString& name) override;
  oAny* Duplicate() const override { return new oPackage3d(*this); }
  // Same texts and flags, and the same packages by name with equal contents, in any order.
  bool Equals(const oAny* other) const override;
  void Exchange(oAny* other) override;
  QString GetTypeName() const override { return QStringLiteral("Package3d"); }
  void WriteXml(cXmlWriter& writer) const override;

  // ---- fields ----
  QString GetUrn() const { return m_urn; }
  void SetUrn(const QString& urn) { m_urn = urn; }
  // Undoable; nothing for the present URN.
  void ChangeUrn(const QString& urn);
  void SetDescription(const QString& text) { m_description = text; }
  QString GetType() const { return m_type; }
  void SetType(const QString& type) { m_type = type; }
  // Its own library version when set, else its library's.
  int GetLibraryVersion() const;
  bool IsLibraryLocallyModified() const;
  void SetLibraryVersion(int version) { m_libraryVersion = version; }
  void SetLibraryLocallyModified(bool on) { m_libraryLocallyModified = on; }
  bool IsLocallyModified() const { return m_locallyModified; }
  void SetLocallyModified(bool on) { m_locallyModified = on; }
  bool IsUpdateAvailable() const { return m_updateAvailable; }
  void SetUpdateAvailable(bool on) { m_updateAvailable = on; }
  int GetLatestVersion() const { return m_latestVersion; }
  void SetLatestVersion(int version) { m_latestVersion = version; }
  int GetHandledVersion() const { return m_handledVersion; }
  void SetHandledVersion(int version) { m_handledVersion = version; }
  // The managed folder that holds the 3D package, as the library service last
  // reported it; never stored.
  struct tManagedFolder {
    int id = -1;
    bool userIsOwner = false;
    bool userIsMember = false;
    // Whether the service reported folder data at all.
    bool present = false;
  };
  // The folder of an asset record of the library service: a folder deleted with its
  // records gives the user no rights in it.
  static tManagedFolder MakeManagedFolder(int id, bool owner, bool member, bool deleted, bool present)
  {
    tManagedFolder folder;
    folder.id = id;
    folder.userIsOwner = owner && !deleted;
    folder.userIsMember = member && !deleted;
    folder.present = present;
    return folder;
  }
  const tManagedFolder& GetManagedFolder() const { return m_managedFolder; }
  void SetManagedFolder(const tManagedFolder& folder) { m_managedFolder = folder; }
  // Read-only for the signed-in user: the folder is known and the user neither owns it
  // nor belongs to it. The library editor then offers to inspect the 3D package
  // instead of editing it; without folder data it is editable whatever the flags say.
  bool IsInspectOnly() const
  {
    return m_managedFolder.present && !m_managedFolder.userIsOwner && !m_managedFolder.userIsMember;
  }

  // The packages the model fits, and whether the file listed them.
  const QList<oPackage*>& GetPackages() const { return m_packages; }
  void SetPackages(const QList<oPackage*>& packages) { m_packages = packages; }
  bool HasInstances() const { return m_hasInstances; }
  void SetHasInstances(bool on) { m_hasInstances = on; }

  // ---- copies and marks ----
  // The 3D package of the board's or schematic's embedded library that stands for this
  // one: an equal one of the same URN, or a new copy with its packages.
  oPackage3d* CopyIntoDrawing(oAny* container, oAny* before) const;
  oPackage3d* CopyIntoLibrary(oLibrary* library, oAny* before) const;
  // Makes a write of marked objects carry the 3D package, its library and its packages.
  void PropagateMarks();

private:
  int32_t m_libraryVersion = -1;
  bool m_libraryLocallyModified = false;
  QString m_name;
  QString m_description;
  QString m_urn;
  QString m_type;
  bool m_hasInstances = false;
  QList<oPackage*> m_packages;
  bool m_updateAvailable = false;
  int32_t m_latestVersion = -1;
  int32_t m_handledVersion = -1;
  bool m_locallyModified = false;
  tManagedFolder m_managedFolder;
};

// Reads one <package3d> element into the library; its packages must have been read.
void ReadXmlPackage3d(cXmlReadContext& reader, oLibrary* library);

// Whether the word names a 3D package ("P3D=" in any case, then the name).
bool ParsePackage3dParameter(const QString& word, QString& name);
