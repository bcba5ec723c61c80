// The identity of a design or library document: a local file named by its path, or a
// managed (cloud) item named by its URN.
#pragma once

#include <QMetaType>
#include <QString>

class cLibraryRef;

class cFileLocation {
public:
  enum : int { flLocalFile = 0, flManagedItem = 1 };

  // A null path gives the empty location, used where no location is known yet.
  cFileLocation() : cFileLocation(QString()) {}
  explicit cFileLocation(const QString& path);
  // A managed library: its id (the URN without the library prefix) becomes the display
  // name, the library name the base name; version -1 for none.
  cFileLocation(const QString& urn, int version, int modified, const QString& name);

  // Derives the path, its comparison form and the base name together; a managed item
  // is named by its URN and ignores paths.
  void SetFileName(const QString& path);

  QString GetFilePath() const { return filePath; }
  QString GetBaseName() const { return baseName; }
  QString GetUrn() const { return urn; }
  QString GetDisplayName() const { return displayName; }
  // The URN of a managed item, the path of a local file.
  QString GetId() const { return kind == flManagedItem ? urn : filePath; }
  bool IsManaged() const { return kind == flManagedItem; }
  // How lists and messages name it: the base name and, in parentheses, the URN of a
  // managed item or the path of a file.
  QString GetDisplayText() const;
  bool IsEmpty() const { return kind == flManagedItem ? displayName.isEmpty() : filePath.isEmpty(); }
  // Whether the user may change the library: always for a local file; for a managed
  // library when the user owns or belongs to its managed folder, as the table of
  // contents records it (a library the table does not hold is not editable). Defined
  // with the managed-library helpers of the library manager.
  bool IsEditable() const;

  // Local files are the same when their paths are (ignoring case and the kind of
  // separator), managed items when their URNs are; number, flag and display name
  // take no part.
  bool operator==(const cFileLocation& other) const;
  bool operator!=(const cFileLocation& other) const { return !(*this == other); }

  // Only a managed item matches a URN (ignoring case).
  bool MatchesUrn(const QString& identifier) const;
  // The base name against a name whose extension is dropped, ignoring case; with
  // patterns "*" and "?" are wildcards.
  bool MatchesNamePattern(const QString& name, bool patterns) const;
  // By URN when either side is managed, else by the library name against the base name.
  bool MatchesLibraryRef(const cLibraryRef& reference) const;
  // The library reference the location stands for: the base name, with the URN of a
  // managed item.
  cLibraryRef ToLibraryRef() const;

  int kind = flLocalFile;
  // The managed-item fields are set by the code that creates managed locations.
  QString displayName;
  QString filePath;
  // The path in lower case with "/" separators.
  QString normalizedPath;
  // The file name without folder and extension.
  QString baseName;
  QString urn;
  int number = -1;
  int flag = 0;
};

// The name signals and queued calls carry it under.
using cLibraryUniqueIdentifier = cFileLocation;
Q_DECLARE_METATYPE(cFileLocation)
// The meta-type id under which it is registered.
int GetLibraryUniqueIdentifierType();
