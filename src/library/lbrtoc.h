// The library table of contents: every library the user can reach (the library files
// of the library folders, files put in use by path, the managed libraries of the
// library service) with what a quick line scan of each file lists of it. A library is
// loaded as a drawing only when one of its objects is needed, through one slot that
// the whole process shares.
#pragma once

#include "filelocation.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class cLbrToc;
class cLbrTocLibrary;
class cAssetThumbnailViewer;
class cLibraryRef;
class cObjectViewer;
class QJsonObject;
class QTreeWidget;
class QWidget;
class oDevice;
class oDrawing;
class oPackage;
class oPackage3d;
class oSymbol;

struct tTocDeviceSet;

struct tTocPackage {
  cLbrTocLibrary* library = nullptr;
  QString name;
  QString description;
  // Without the edit mark of its version.
  QString urn;
  bool modified = false;
  bool hasPads = false;
  bool hasSmds = false;

  oPackage* GetPackage() const;
};

struct tTocSymbol {
  cLbrTocLibrary* library = nullptr;
  QString name;
  QString description;
  QString urn;
  bool modified = false;

  oSymbol* GetSymbol() const;
};

struct tTocPackage3d {
  // The packages the 3D package serves.
  QList<tTocPackage*> packages;
  cLbrTocLibrary* library = nullptr;
  QString name;
  QString description;
  // As the file stores it.
  QString urn;
  QString type;
  // The locally_modified attribute alone.
  bool modified = false;
  bool hasPackageInstances = false;
};

// One device of a device set in one technology; a null technology when technologies
// are not listed (or the device has none).
struct tTocDevice {
  tTocDeviceSet* deviceSet = nullptr;
  // Null when the package name is empty or names no package of the library.
  tTocPackage* package = nullptr;
  QString variantName;
  QString fullName;
  QString technology;
  QHash<QString, QString> attributes;
  QSet<tTocPackage3d*> packages3d;

  // The device and, in technology, the record's technology.
  oDevice* GetDevice(QString* technology = nullptr) const;
};

struct tTocDeviceSet {
  tTocDeviceSet() = default;
  tTocDeviceSet(const tTocDeviceSet&) = delete;
  tTocDeviceSet& operator=(const tTocDeviceSet&) = delete;
  ~tTocDeviceSet();

  cLbrTocLibrary* library = nullptr;
  QString name;
  QString description;
  QString urn;
  bool modified = false;
  // Owned, in file order.
  QList<tTocDevice*> devices;

  // Always a new record.
  tTocDevice* AddDevice(const QString& variantName, const QString& packageName, const QString& technology,
                        const QStringList& package3dUrns);
};

// One library of the table.
class cLbrTocLibrary : public QObject {
  Q_OBJECT
public:
  // A local location takes its name from the file and is checked for a duplicate
  // name; a managed one gets its name from its creator.
  cLbrTocLibrary(cLbrToc* toc, const cLibraryUniqueIdentifier& location, bool fromLibraryDirectory);
  ~cLbrTocLibrary() override;

  bool IsAvailable() const { return !location.IsManaged() || downloaded; }
  bool IsDownloaded() const { return location.IsManaged() && downloaded; }
  QString GetLocalPath() const { return location.IsManaged() ? localPath : location.GetFilePath(); }
  QString GetNormalizedLocalPath() const
  {
    return location.IsManaged() ? normalizedLocalPath : location.normalizedPath;
  }
  QString GetName() const { return name; }
  QString GetFolderName() const { return folderName; }
  int GetFolderId() const { return folderId; }
  // The first plain line of the description; with a duplicate name the identifier
  // follows in parentheses.
  QString GetDescriptionLine() const;
  bool IsOwnedByCurrentUser() const;
  bool NeedsUpdate(int serverVersion) const;
  // Rescans the file when it was never scanned or changed since.
  void Refresh();
  // Stores a downloaded copy and makes the entry a downloaded one.
  bool InstallDownload(const QByteArray& data, int version, bool hasUrns, bool modified, const QString& name,
                       const QString& author, const QString& userId, const QString& description, int folderId,
                       QString& error);
  void ClearDownload();

  // The objects of records, from the loaded library; null when it does not load.
  oDevice* FindDevice(const tTocDevice* record);
  oPackage* FindPackage(const tTocPackage* record);
  oSymbol* FindSymbol(const tTocSymbol* record);
  // With load false whatever library is loaded at the moment is searched.
  oPackage3d* FindPackage3d(const tTocPackage3d* record, bool load);
  void PreviewDevice(const tTocDevice* record, cObjectViewer* deviceViewer, cObjectViewer* packageViewer);
  void PreviewPackage(const tTocPackage* record, cObjectViewer* viewer);
  void PreviewSymbol(const tTocSymbol* record, cObjectViewer* viewer);
  // Hides the viewer when the library does not load.
  void ShowPackage3dThumbnail(const tTocPackage3d* record, cAssetThumbnailViewer* viewer);

  // What the scan of the library file calls, in file order.
  tTocPackage* AddPackage(const QString& name, const QString& description, const QString& urn, bool locallyModified,
                          bool hasPads, bool hasSmds);
  tTocPackage3d* AddPackage3d(const QString& name, const QString& description, const QString& urn,
                              const QString& type, bool locallyModified, const QStringList& packageNames);
  tTocSymbol* AddSymbol(const QString& name, const QString& description, const QString& urn, bool locallyModified);
  tTocDeviceSet* AddDeviceSet(const QString& name, const QString& description, const QString& urn,
                              bool locallyModified);
  // Files older than 8.7 list no package instances of their 3D packages.
  void LinkOldPackages3d();

  tTocPackage* FindPackageRecord(const QString& name) const { return packages.value(name); }
  tTocPackage3d* FindPackage3dRecord(const QString& urn) const { return packages3d.value(urn); }
  tTocSymbol* FindSymbolRecord(const QString& name) const { return symbols.value(name); }

  bool scanned = false;
  bool downloaded = false;
  // Invalid forces the next rescan and reload.
  QDateTime fileTime;
  cLbrToc* toc;
  cLibraryUniqueIdentifier location;
  QString name;
  QString description;
  // -2 for none.
  int folderId = 0;
  QString folderName;
  bool hasUrns = false;
  bool duplicateName = false;
  bool inUse = true;
  bool fromLibraryDirectory;
  bool updateAvailable = false;
  QString localPath;
  QString normalizedLocalPath;
  QString author;
  QString ownerId;
  // Owned; two device sets of one name stay two records.
  QList<tTocDeviceSet*> deviceSets;
  QHash<QString, tTocPackage*> packages;
  QHash<QString, tTocPackage3d*> packages3d;
  QHash<QString, tTocSymbol*> symbols;

signals:
  void OnLibraryUpdated();

private:
  void ClearContents();
};

// Whether a scan lists one device record per technology (on at start); shared by
// every table.
bool& ListTechnologies();

// Counts every time an entry's records are dropped, in any table: rows made before the
// count changed may point at records that are gone.
quint64 GetTocScanCount();

// Loads the entry's library into the process's loaded-library slot; false when the
// entry is not available or the file does not load (the entry then leaves use).
bool LoadLibraryDrawing(cLbrTocLibrary* library);
// The drawing in the loaded-library slot, null when none.
oDrawing* GetLoadedLibraryDrawing();
// The same for a holder of objects taken from it (a command placing a device): the
// drawing lives on while the holder keeps it, whatever the slot loads next.
std::shared_ptr<oDrawing> ShareLoadedLibraryDrawing();

class cLbrToc : public QObject {
  Q_OBJECT
public:
  // The process-wide table, made on first use.
  static cLbrToc& Instance();
  // A private table parks the process's loaded library while it lives.
  cLbrToc();
  ~cLbrToc() override;
  cLbrToc(const cLbrToc&) = delete;
  cLbrToc& operator=(const cLbrToc&) = delete;

  void UpdateLibraries(bool use, const cLibraryUniqueIdentifier& location, bool onlyFromLibraryDirectories);
  void UseLibraryFile(bool use, const QString& path);
  // True when at least one entry of the folder changed.
  bool UseManagedFolder(bool use, int folderId);
  void LoadManagedLibraries();
  bool InvalidateChangedLibraries(const QString& path);
  // A library file written into one of the library directories or into the project's
  // folder enters the table in use, as USE * or the next start would add it. True when
  // it was added.
  bool AddWrittenLibrary(const QString& path);
  // The library files of the folder that the table does not know yet enter it out of
  // use, so that the Library Manager offers them. The number added.
  int AddFolderLibraries(const QString& folder);
  void LibraryFileRenamed(const QString& oldPath, const QString& newPath);
  int RemoveMissingLibraries();
  void DropLibrary(const cLibraryUniqueIdentifier& location, bool keepEntry);
  // Empties the table.
  void Clear();

  QList<cLibraryUniqueIdentifier> FindLibraries(const QString& spec, bool includeUnavailable, bool allowWildcards);
  QList<cLibraryUniqueIdentifier> FindLibrariesByName(const QString& name, bool includeUnavailable, bool wildcards);
  QList<cLibraryUniqueIdentifier> FindLibrariesByUrn(const QString& urn, bool includeUnavailable);
  QList<cLibraryUniqueIdentifier> FindLibrariesByRef(const cLibraryRef& ref, bool includeUnavailable);
  QList<cLibraryUniqueIdentifier> GetAllLibraryLocations() const;
  QList<cLibraryUniqueIdentifier> GetLibrariesInUse() const;
  bool IsLibraryFileInUse(const QString& path) const;
  bool IsLibraryInUse(const cLibraryUniqueIdentifier& location) const;
  cLibraryUniqueIdentifier FindLocationByLocalPath(const QString& path) const;
  QString GetLocationFilePath(const cLibraryUniqueIdentifier& location) const;
  QString GetLibraryOwnerId(const cLibraryUniqueIdentifier& location) const;
  int GetLibraryHubId(const cLibraryUniqueIdentifier& location) const;
  cLbrTocLibrary* FindLibrary(const cLibraryUniqueIdentifier& location) const;
  const QList<cLbrTocLibrary*>& GetLibraries() const { return libraries; }
  // The entry the next search walks alone; null for every entry in use.
  void SetRestriction(cLbrTocLibrary* library) { restriction = library; }
  cLbrTocLibrary* GetRestriction() const { return restriction; }

  bool CheckDuplicateName(cLbrTocLibrary* library);

  // The search of the ADD dialog: rows for the objects of the libraries in use (or of
  // the restriction alone) whose names match the words, by the description when asked,
  // and the attribute words; devices or packages or else symbols. Exact takes the
  // words as one device-set name. Gray draws the variant rows gray. A 3D-package
  // filter (a name or a URN) keeps the objects with such a 3D package. Without devices
  // and packages, packages3d looks for 3D packages rather than symbols. withinNames lets
  // a word without wildcards match within a name (what a user types). The number of
  // leaf rows made.
  int FindMatches(const QString& words, const QString& attributes, bool pads, bool smds, bool description,
                  QTreeWidget* tree, bool devices, bool packages, bool exact, bool grey, const QString& filter3d,
                  bool packages3d = false, bool withinNames = false);
  // Makes the library of that name (or URN or path) the next search's restriction; with
  // several the user picks one. 1 when one was taken, 0 when none matches, -1 when the
  // user cancelled. A library file not yet in the table is added.
  int RestrictToLibrary(const QString& name, bool restrict);

  // The managed-library list of the library service.
  void StartLibraryListDownload();
  void RequestLibraryListPage(int start);
  void UpdateManagedLibraryFromJson(const QJsonObject& object, bool listed);
  void AddOrUpdateManagedLibrary(const QString& id, int version, const QString& name, const QString& userName,
                                 const QString& userId, const QString& summary, const QString& description,
                                 const QString& folderName, int folderId);
  QStringList CollectRemovedLibraries();
  void CompleteFolderIds();
  void RequestLibraryDetails(const QStringList& ids);
  const std::vector<cLibraryUniqueIdentifier>& GetServerLibraries() const { return serverLibraries; }

signals:
  void DownloadLibraryListFail(QString Message);
  void DownloadLibraryListSuccess();
  void DownloadLibraryListProgress(qint64 Received, qint64 Total);
  void DownloadLibraryListRemovedUrn(QList<QString> LibrariesRemoved);
  void LibrariesStatusUpdated();

private slots:
  void ProcessLibraryList();
  void ProcessLibraryUpdates();

private:
  // Appends the entry and answers it.
  cLbrTocLibrary* Append(cLbrTocLibrary* library);
  void Remove(cLbrTocLibrary* library, bool destroy);

  std::vector<cLibraryUniqueIdentifier> serverLibraries;
  QList<cLbrTocLibrary*> libraries;
  cLbrTocLibrary* restriction = nullptr;
};

// The operations on the process-wide table; putting libraries in or out of use first
// makes the shared ADD dialogs drop their lists.
void UseLibraryFile(bool use, const QString& path);
void UseLibraryLocation(bool use, const cLibraryUniqueIdentifier& location);
void UseManagedFolder(bool use, int folderId);
// A library file was written (an empty path: any may have been).
void LibraryFileChanged(const QString& path);
// The folders whose library files a USE of a bare name and a written library reach: the
// library directories, then the project's folder.
QStringList LibrarySearchFolders();
// An empty new path: the file is gone.
void LibraryFileRenamed(const QString& oldPath, const QString& newPath);
void DropLibrary(const cLibraryUniqueIdentifier& location, bool keepEntry);

QList<cLibraryUniqueIdentifier> FindLibraries(const QString& spec, bool includeUnavailable, bool allowWildcards);
QList<cLibraryUniqueIdentifier> FindLibrariesByName(const QString& name, bool includeUnavailable, bool wildcards);
QList<cLibraryUniqueIdentifier> FindLibrariesByUrn(const QString& urn, bool includeUnavailable);
QList<cLibraryUniqueIdentifier> FindLibrariesByRef(const cLibraryRef& ref, bool includeUnavailable);
QList<cLibraryUniqueIdentifier> GetAllLibraryLocations();
QList<cLibraryUniqueIdentifier> GetLibrariesInUse();
bool IsLibraryFileInUse(const QString& path);
bool IsLibraryInUse(const cLibraryUniqueIdentifier& location);
cLibraryUniqueIdentifier FindLocationByLocalPath(const QString& path);
QString GetLocationFilePath(const cLibraryUniqueIdentifier& location);
QString GetLibraryOwnerId(const cLibraryUniqueIdentifier& location);
int GetLibraryHubId(const cLibraryUniqueIdentifier& location);

