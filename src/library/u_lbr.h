// The ADD dialog in its least form: devices (schematic) or footprints (board) of the
// libraries in use, listed under their library, a lookup by name and a modal choice.
// ADD and REPLACE share one instance per kind, so that the list survives from one
// command to the next.
#pragma once

#include "dialogs/u_dialog.h"
#include "filelocation.h"

#include <QList>
#include <QMap>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <vector>

class QJsonObject;
class QTreeWidget;
class QTreeWidgetItem;
class oDevice;
class oLibrary;
class oPackage;
class oPackage3d;

// The library files that the lookups read: the local libraries in use (a library of
// the library folders is in use until it is marked otherwise), each path once, in the
// order they were taken into use.
QStringList GetLibraryFilesInUse();
// The library of the file, read once and kept for the rest of the run; read again when
// the file changed on disk. Null when the file can't be read or holds no library.
oLibrary* GetLoadedLibrary(const QString& path);

class cDeviceDialog : public cDialog {
  Q_OBJECT
public:
  // schematic: devices (each package variant in each technology), else footprints.
  cDeviceDialog(QWidget* parent, const QString& title, bool schematic);
  // The library editor's import of several objects of one kind: device sets with their
  // variants, footprints, symbols or (ImportPackages3d) 3D packages, several chosen at
  // once.
  enum eImportKind : int { ImportDeviceSets = 1, ImportFootprints = 2, ImportSymbols = 3, ImportPackages3d = 62 };
  cDeviceDialog(QWidget* parent, const QString& title, eImportKind kind);
  ~cDeviceDialog() override;

  bool IsSchematic() const { return schematic; }

  // The text before "@" is a name pattern ("*" and "?" as wildcards, letters compared
  // without regard to case), the text after it the library (its file name with or
  // without folder and extension); a 3D package name keeps the rows that have a 3D
  // package of that name. -1 for an invalid request, 0 when nothing matches, 1 when
  // exactly one row matches (it is then the selection), else the number of matches.
  int SelectByName(const QString& name, const QString& package3d);
  // Runs the dialog modally; (-1, -1) places it automatically. True when accepted.
  bool Exec(const QPoint& position = QPoint(-1, -1));
  // Fills the list afresh from the libraries in use.
  void RebuildTree();
  QTreeWidget* GetTree() const { return tree; }

  // The selected device with its technology and 3D package; null without a device
  // selection.
  oDevice* GetSelectedDevice(QString* technology, oPackage3d** package3d) const;
  // The selected footprint with its 3D package; null without a footprint selection.
  oPackage* GetSelectedPackage(oPackage3d** package3d) const;
  // Of an import: the chosen objects' names, each with the file of its library.
  QMap<QString, QString> GetChosenEntries() const { return chosen; }

signals:
  // Sent by OK with Accept true; a receiver may set it to false to keep the dialog open.
  void AcceptSelection(bool& Accept);

public slots:
  void accept() override;

private:
  struct tRow {
    oLibrary* library = nullptr;
    oDevice* device = nullptr;
    QString technology;
    oPackage* package = nullptr;
    oPackage3d* package3d = nullptr;
    QString name;
  };

  // Every row of the libraries in use; with a library text only those of that library.
  std::vector<tRow> CollectRows(const QString& library) const;

  bool schematic;
  // 0 for ADD and REPLACE, else the kind of an import.
  int importKind = 0;
  QMap<QString, QString> chosen;
  QTreeWidget* tree = nullptr;
  // The listed rows; each tree item holds its index.
  std::vector<tRow> rows;
  // The row chosen by OK or by a lookup with one match.
  tRow selection;
  bool hasSelection = false;
};

// The shared instances of ADD and REPLACE: made on first use, given the title and the
// parent window on every use.
cDeviceDialog* GetBoardDeviceDialog(QWidget* parent, const QString& title);
cDeviceDialog* GetSchematicDeviceDialog(QWidget* parent, const QString& title);
void DeleteSharedDeviceDialogs();
// The shared instances that exist list the libraries in use afresh.
void ClearOpenAddDialogs();

// What the search field takes, shown before the first search and with a search that
// found nothing; devices for a schematic's dialog, else packages.
QString SearchHelpText(bool devices);

// The choice of one library among the locations a name denotes: 0 for an empty list,
// 1 for the only one or for the one the user picked from a list of base names with
// their identifiers, -1 when the user cancelled.
int PickLibrary(const QList<cLibraryUniqueIdentifier>& locations, QWidget* parent, const QString& title,
                const QString& text, cLibraryUniqueIdentifier& location);

// Managed libraries on this computer: the folder of their downloaded copies and the
// records of the library settings ("libraries.rc" there) that tell which copy belongs
// to which managed library.

// The managed-library folder (below a folder of the development back end when one is
// selected), created when missing.
QString GetManagedLibraryDirectory();
// Ignoring case and the kind of separator.
bool IsInManagedLibraryDirectory(const QString& path);
// True only for a folder strictly below the managed-library folder, compared folder by
// folder after "." and ".." are resolved (ignoring case and the kind of separator): the
// managed-library folder itself, and a sibling whose name merely begins like it
// ("lbr2"), are not.
bool IsFolderInsideManagedLibraryDirectory(const QString& folder);
// Loads the library settings; on a first start moves the records of the main settings
// (or of the earlier user file) into them.
void MigrateManagedLibrarySettings();
// The number of the record whose URN is urn; -1 when none (a record 0 never counts).
int FindManagedRecordIndex(const QString& urn);
// Removes the record of the URN and saves the library settings.
void RemoveManagedRecord(const QString& urn);
// Writes a downloaded library into its folder and its record into the library
// settings (not saved here). On failure error says why and nothing is recorded.
bool StoreDownloadedLibrary(const QByteArray& data, const QString& urn, int version, bool hasUrns, const QString& name,
                            const QString& author, const QString& userId, QString& path, int folderId,
                            QString& error);
// New record numbers are never reused within one run; this starts the count afresh
// as a program start does.
void ResetManagedRecordNumbers();
// A managed library's local copy was saved after editing.
void MarkManagedLibraryModified(const QString& path);
bool GetOnlyShowLocalLibraries();
void SetOnlyShowLocalLibraries(bool on);
// A library object of the library service; the version of its newest saved snapshot,
// -1 when it has none.
int ParseManagedLibraryJson(const QJsonObject& object, QString& id, QString& name, QString& userName, QString& userId,
                            QString& summary, QString& description, QString& folderName, int& folderId);

// Deletes one managed library: its local copy (record, and the copy's folder when that
// lies inside the managed-library folder) or, through the library service, the library
// itself and then its local copy.
class cManagedLibraryDeleter : public QObject {
  Q_OBJECT
public:
  explicit cManagedLibraryDeleter(const cLibraryUniqueIdentifier& location, QObject* parent = nullptr);

  void DeleteFromServer();
  void DeleteLocalCopy();

signals:
  void LibraryDeleted();
  void LibraryDeleteFailed(QString error);

private slots:
  void DeleteFinished();

private:
  cLibraryUniqueIdentifier location;
};
