// The ADD dialog: the libraries of the table of contents as a tree, a search by name,
// description and attributes, previews and a description of the current row, and the
// chosen rows handed back through getters. ADD and REPLACE share one instance per
// drawing kind, so that the tree, the search texts and the boxes survive from one
// command to the next; the library editor's imports, the package variant dialog and
// the library update make their own.
#pragma once

#include "dialogs/u_dialog.h"
#include "filelocation.h"

#include <QHash>
#include <QList>
#include <QPoint>
#include <QSet>
#include <QString>
#include <QStringList>

class QCheckBox;
class QJsonObject;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class QUrl;
class cAssetThumbnailViewer;
class cDeviceTreeView;
class cLbrToc;
class cObjectViewer;
class cPatternComboBox;
class cSplitter;
class cTextBrowser;
class oDevice;
class oPackage;
class oPackage3d;

class cDeviceDialog : public cDialog {
  Q_OBJECT
public:
  // The mode follows from the first flag that is set: 3D packages (with their packages,
  // and with packages also the packages of no 3D package), schematic (devices),
  // packages, else symbols. Without the shared table the dialog searches a table of
  // its own that AddLibraryFile fills. With whole device sets a device set is chosen
  // as a whole, and its variant rows are drawn gray. The headline, when given, stands
  // above everything.
  cDeviceDialog(const QString& title, bool schematic, bool packages, bool packages3d, bool sharedToc,
                bool wholeDeviceSets, const QString& headline = QString());
  ~cDeviceDialog() override;

  bool IsSchematic() const { return schematic; }

  // Runs the dialog modally; (-1, -1) places it automatically. True when accepted.
  // Libraries gone from disk leave the table first; a library editor that shows a
  // library in use may ask to save it, and cancelling there shows nothing.
  bool Exec(const QPoint& position = QPoint(-1, -1));
  bool IsValidChoice(const QTreeWidgetItem* row) const;
  // What the error message asks for when no row is a valid choice.
  QString GetRequiredKindName() const;
  // An empty tree of the shared table says in the description why it is empty and how
  // to put a library in use.
  void RebuildTree();
  QString EmptyTreeText() const;
  // Empties the tree, both previews and the description.
  void ClearTree();
  void SetMultiSelection(bool on);
  void SetVariantsSelectable(bool on) { variantsSelectable = on; }
  // Of a dialog with a table of its own: puts the library file in use there, and lists
  // no technologies from now on.
  void AddLibraryFile(const QString& path);

  // One search. The text before "@" is the name pattern (the pattern field's text when
  // empty), the text after it a library to search alone; a pattern that begins with
  // U+0001 names a device set exactly. Interactive searches use Description. While the
  // dialog is not shown a single match becomes the selection and the tree stays as it
  // was. The number of matching rows; 0 when no library has that name, -1 when the
  // user cancelled the choice among several.
  int SearchFor(const QString& pattern, bool interactive, const QString& filter3d);
  int GetMatchCount() const { return matchCount; }
  bool IsSearchPending() const { return searchPending; }
  // Set by an exact search: the tree of the full table is rebuilt at the next fetch.
  bool TakeRebuildOnNextFetch();
  // While the Library Manager opened from here runs, the tree stays as it is.
  bool IsManagingLibraries() const { return managingLibraries; }

  // Valid after Exec returned true, or after a search found exactly one row; null
  // unless exactly one row is selected and it suits the getter.
  oDevice* GetSelectedDevice(QString* technology, oPackage3d** package3d) const;
  oPackage* GetSelectedPackage(oPackage3d** package3d) const;
  oPackage3d* GetSelectedPackage3d() const;
  cLibraryUniqueIdentifier GetSelectedLibrary() const;
  // Every selected row's object name (device set, package or symbol name; the URN of
  // a 3D package) with the file of its library.
  QHash<QString, QString> GetSelectedNames() const;
  // For each device set chosen by some of its variants: the variants not chosen.
  QHash<QString, QSet<QString>> GetUnselectedVariants() const;
  const QList<QTreeWidgetItem*>& GetSelection() const { return selection; }

  cDeviceTreeView* GetTree() const { return tree; }
  cPatternComboBox* GetPatternField() const { return patternField; }
  cPatternComboBox* GetAttributeField() const { return attributeField; }
  cTextBrowser* GetDescriptionBrowser() const { return description; }
  QTreeWidget* GetAttributeTable() const { return attributeTable; }
  cObjectViewer* GetSymbolPreview() const { return symbolPreview; }
  cObjectViewer* GetPackagePreview() const { return packagePreview; }
  cAssetThumbnailViewer* GetThumbnail() const { return thumbnail; }
  QCheckBox* GetPreviewBox() const { return previewBox; }
  QCheckBox* GetPopularBox() const { return popularBox; }
  QCheckBox* GetPadsBox() const { return padsBox; }
  QCheckBox* GetSmdsBox() const { return smdsBox; }
  QCheckBox* GetDescriptionBox() const { return descriptionBox; }
  QPushButton* GetManageButton() const { return manageButton; }
  cLbrToc& GetToc() const { return *toc; }

signals:
  // Sent by OK with Accept true; a receiver may set it to false to keep the dialog open.
  void AcceptSelection(bool& Accept);

public slots:
  void accept() override;
  void ClearSearch();
  void ClearSearchAttr();
  void SetSearchPending();
  void DisplayItemInfo(QTreeWidgetItem* Item = nullptr);
  void TakeItem(QTreeWidgetItem* Item);
  void TogglePreview();
  void ShowOnlyPopularParts(bool hide = false);
  void Search();
  void OpenLink(const QUrl& Link);
  void ManageLibraries();
  void OnCustomContextMenu(const QPoint& Point);
  void ShowPopularityOnExpandItem(QTreeWidgetItem* Item);
  void CopyUrn();

protected:
  // Notes where the dialog was left, to open there again.
  void hideEvent(QHideEvent* event) override;

private:
  void BuildWidgets(const QString& headline);
  // The rows the tree shows are rows of the scans made before; a rescan since leaves
  // them pointing at records that are gone.
  bool TreeIsStale() const;
  void MarkTreeFresh();
  void ClearSelectionOf(const QTreeWidget* owner);
  void SelectLeafOf(QTreeWidgetItem* first, bool expand);
  void ShowDeviceInfo(QTreeWidgetItem* row, QString& body, QString& baseDirectory);
  void ShowPackage3dInfo(QTreeWidgetItem* row, QString& body);
  void ShowPackageInfo(QTreeWidgetItem* row, QString& body, QString& baseDirectory);

  bool schematic;
  bool packages;
  bool packages3d;
  bool sharedToc;
  bool wholeDeviceSets;
  bool variantsSelectable = false;
  bool searchPending = false;
  // The words the rows shown were found by; Enter on the same words takes the current row.
  QString searchedWords;
  bool rebuildOnNextFetch = false;
  cDeviceTreeView* tree = nullptr;
  cDeviceTreeView* offscreenTree = nullptr;
  QCheckBox* previewBox = nullptr;
  QCheckBox* popularBox = nullptr;
  QCheckBox* padsBox = nullptr;
  QCheckBox* smdsBox = nullptr;
  QCheckBox* descriptionBox = nullptr;
  cPatternComboBox* patternField = nullptr;
  cPatternComboBox* attributeField = nullptr;
  cSplitter* rightPane = nullptr;
  cObjectViewer* symbolPreview = nullptr;
  cObjectViewer* packagePreview = nullptr;
  cAssetThumbnailViewer* thumbnail = nullptr;
  cTextBrowser* description = nullptr;
  QTreeWidget* attributeTable = nullptr;
  QPushButton* manageButton = nullptr;
  cLbrToc* toc = nullptr;
  QList<QTreeWidgetItem*> selection;
  int matchCount = 0;
  bool firstDescription = true;
  bool managingLibraries = false;
  // The table's scan count when the main tree was filled.
  quint64 treeScans = 0;
  // Where the dialog stood when it was last hidden; valid once it was shown.
  QPoint leftAt;
  bool wasShown = false;
};

// The shared instances of ADD and REPLACE: made on first use, given the title and the
// parent window on every use. Both drop their trees first when a library file changed
// on disk.
cDeviceDialog* GetBoardDeviceDialog(QWidget* parent, const QString& title);
cDeviceDialog* GetSchematicDeviceDialog(QWidget* parent, const QString& title);
void DeleteSharedDeviceDialogs();
// The shared instances that exist empty their trees (a dialog whose Library Manager is
// open keeps its own), so that they list the table afresh when next shown.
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
