// The library table of contents: what the library manager lists of each library in
// the library paths, gathered by a quick scan of the files.
#pragma once

#include "filelocation.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class cLibraryRef;
class QWidget;

struct cLbrTocPackage {
  QString name;
  QString description;
  QString urn;
  bool locallyModified = false;
  bool hasPads = false;
  bool hasSmds = false;
};

struct cLbrTocSymbol {
  QString name;
  QString description;
  QString urn;
  bool locallyModified = false;
};

struct cLbrTocPackage3d {
  QString name;
  QString description;
  QString urn;
  QString type;
  bool locallyModified = false;
  QStringList packageNames;
  // The file listed the packages this 3D package is used with.
  bool hasPackageInstances = false;
};

// One device of a device set in one technology; a null technology stands for a
// device without technologies.
struct cLbrTocDevice {
  QString name;
  QString package;
  QString technology;
  QStringList packages3dUrns;
  QMap<QString, QString> attributes;
};

struct cLbrTocDeviceSet {
  QString name;
  QString description;
  QString urn;
  bool locallyModified = false;
  std::vector<std::unique_ptr<cLbrTocDevice>> devices;

  cLbrTocDevice* AddDevice(const QString& deviceName, const QString& packageName, const QString& technology,
                           const QStringList& packages3dUrns);
};

class cLbrTocLibrary {
public:
  explicit cLbrTocLibrary(const QString& path = QString()) : path(path) {}

  void AddPackage(const QString& name, const QString& description, const QString& urn, bool locallyModified,
                  bool hasPads, bool hasSmds);
  void AddSymbol(const QString& name, const QString& description, const QString& urn, bool locallyModified);
  cLbrTocDeviceSet* AddDeviceSet(const QString& name, const QString& description, const QString& urn,
                                 bool locallyModified);
  // 3D packages are known by their URN: a second one with the same URN is the first.
  cLbrTocPackage3d* AddPackage3d(const QString& name, const QString& description, const QString& urn,
                                 const QString& type, bool locallyModified, const QStringList& packageNames);
  // Libraries older than 8.7 keep no URNs and 3D packages: their entries are completed
  // from what they have.
  void CompleteOldLibrary();

  QString path;
  QString description;
  bool completedAsOld = false;
  std::vector<cLbrTocPackage> packages;
  std::vector<cLbrTocSymbol> symbols;
  std::vector<std::unique_ptr<cLbrTocDeviceSet>> deviceSets;
  std::vector<std::unique_ptr<cLbrTocPackage3d>> packages3d;
};

// Whether the scan lists every technology of a device (on at start; the library
// manager turns it off for scans that need no devices).
bool& LbrTocScanTechnologies();

// The table of contents of the process: the library locations the program knows, each
// with what was gathered of it and its in-use mark, which is what every window's ADD
// dialog and library lists offer. The library files of the library folders come in by
// themselves; other files and managed libraries are added. Managed libraries take part
// in look-ups only while a local copy of them is present.
class cLbrToc {
public:
  static cLbrToc& Instance();

  // A location and its contents; a managed location is shown and opened by the local
  // file given here. A location that is there keeps its mark and contents.
  void AddLocation(const cFileLocation& location, const QString& localFile = QString(), bool presentLocally = true,
                   std::unique_ptr<cLbrTocLibrary> contents = nullptr, bool inUse = true);
  void Clear() { entries.clear(); }

  // Takes the library files of the library folders in (marked used: a library found in
  // a library folder is in use until it is marked otherwise) and lets go of files that
  // left the folders without having been added. Every look-up does this first, so that
  // a changed folder setting shows at once.
  void Refresh();
  // Every entry; with flags 0 only local files and managed libraries present locally.
  QList<cFileLocation> GetEntries(int flags = 0);

  // A URN (any case) selects managed libraries by their identifier; a text without
  // folder part (not an existing folder when patterns are allowed) selects by name; a
  // path selects the entry of that path, else with patterns the matching library files
  // of its folder, without them a location for the path itself.
  QList<cFileLocation> FindLibraries(const QString& text, int flags, bool patterns);
  // With flags 0 only local libraries and managed ones present locally, in the order
  // the locations were added. Names (without ".lbr") and URNs are compared without
  // regard to case; with patterns "*" and "?" in a name are wildcards.
  QList<cFileLocation> FindLibrariesByName(const QString& name, int flags = 0, bool patterns = false);
  QList<cFileLocation> FindLibrariesByUrn(const QString& urn, int flags = 0);
  // The entries that stand for the identity: by URN when the entry is managed or the
  // identity has a URN, else by base name ignoring case.
  QList<cFileLocation> FindLibrariesByRef(const cLibraryRef& reference, int flags = 0);
  // The local file the table holds for a managed library, else the location's path.
  QString GetLibraryDisplayName(const cFileLocation& location) const;
  const cLbrTocLibrary* GetContents(const cFileLocation& location) const;
  // The managed folder that holds a managed library, as the service reported it; -2
  // when the table has no entry for the location or knows no folder of it.
  int GetManagedFolderId(const cFileLocation& location) const;
  // False when the location is no entry.
  bool SetManagedFolderId(const cFileLocation& location, int folderId);

  bool IsInUse(const cFileLocation& location);
  // False when the location is no entry.
  bool SetInUse(const cFileLocation& location, bool inUse);
  // Every entry; files added by path that are gone from the disk are dropped.
  void SetAllInUse(bool inUse);
  // The libraries in use, in the order they were taken into use.
  QList<cFileLocation> GetLibrariesInUse();
  // Exactly these are in use afterwards, in this order; unknown ones are added.
  void SetLibrariesInUse(const QList<cFileLocation>& locations);

private:
  struct tEntry {
    cFileLocation location;
    QString localFile;
    bool presentLocally = true;
    std::unique_ptr<cLbrTocLibrary> contents;
    bool inUse = true;
    // Added rather than found in a library folder: stays when the folders change.
    bool kept = true;
    // When it was last taken into use.
    quint64 useOrder = 0;
    // Last, so that the entries listed field by field leave it at its default.
    int managedFolderId = -2;
  };
  bool TakesPart(const tEntry& entry, int flags) const;
  tEntry* Find(const cFileLocation& location);
  // The name the entry is looked up by.
  static QString NameOf(const tEntry& entry);

  std::vector<tEntry> entries;
  quint64 useCounter = 0;
};

// The free form of the look-up: the locations of the libraries the text names; with
// files allowed a name may be a pattern and a path the files of a folder. True when
// one was found.
bool FindLibraries(QList<cFileLocation>& locations, const QString& text, int flag, bool filesAllowed);
// Resets the library lists of open ADD dialogs, then marks: a file location; every
// ".lbr" file of a folder location; with an empty location every library (with use,
// the library folders' files are taken in first).
void SetLibraryUse(bool use, const cFileLocation& location);
// 0 for an empty list, 1 for one entry or one picked from a list of their display
// texts, -1 when cancelled.
int PickLibraryLocation(const QList<cFileLocation>& locations, QWidget* parent, const QString& title,
                        const QString& text, cFileLocation& location);
