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
// with what was gathered of it. Managed libraries take part in look-ups only while a
// local copy of them is present.
class cLbrToc {
public:
  static cLbrToc& Instance();

  // A location and its contents; a managed location is shown and opened by the local
  // file given here.
  void AddLocation(const cFileLocation& location, const QString& localFile = QString(), bool presentLocally = true,
                   std::unique_ptr<cLbrTocLibrary> contents = nullptr);
  void Clear() { entries.clear(); }

  // With flags 0 only local libraries and managed ones present locally, in the order
  // the locations were added. Names and URNs are compared without regard to case.
  QList<cFileLocation> FindLibrariesByName(const QString& name, int flags = 0) const;
  QList<cFileLocation> FindLibrariesByUrn(const QString& urn, int flags = 0) const;
  // The local file the table holds for a managed library, else the location's path.
  QString GetLibraryDisplayName(const cFileLocation& location) const;
  const cLbrTocLibrary* GetContents(const cFileLocation& location) const;

private:
  struct tEntry {
    cFileLocation location;
    QString localFile;
    bool presentLocally = true;
    std::unique_ptr<cLbrTocLibrary> contents;
  };
  bool TakesPart(const tEntry& entry, int flags) const;

  std::vector<tEntry> entries;
};
