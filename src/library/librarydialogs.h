// The library lists of the library manager: the list with which UPDATE picks libraries,
// and the Library Manager, in which libraries are put in use, downloaded, updated,
// edited and deleted.
#pragma once

#include "dialogs/u_dialog.h"
#include "filelocation.h"
#include "library/libraryupdate.h"

#include <QList>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QUrl;
class cLbrTocLibrary;
class cTextBrowser;

// The libraries of the table of contents that can be opened (local files and
// downloaded managed libraries), several selectable, or library files chosen with
// "Browse...".
class cListLibrariesDialog : public cDialog {
  Q_OBJECT
public:
  explicit cListLibrariesDialog(const QString& title, QWidget* parent = nullptr);
  ~cListLibrariesDialog() override;
  // False when nothing was chosen (a cancelled dialog chose nothing).
  bool GetSelectedLibraries(QList<cLibraryUniqueIdentifier>& libraries) const;

  QTreeWidget* GetTree() const { return tree; }
  cTextBrowser* GetDescriptionBrowser() const { return description; }
  QPushButton* GetBrowseButton() const { return browseButton; }

protected slots:
  void Ok() override;

private slots:
  void OpenLink(const QUrl& Link);
  void DisplayItemInfo(QTreeWidgetItem* Item);
  void UpdateButtonCount();
  void Browse();

private:
  QTreeWidget* tree = nullptr;
  cTextBrowser* description = nullptr;
  QString title;
  QList<cLibraryUniqueIdentifier> result;
  QPushButton* browseButton = nullptr;
};

// "<i>A</i>", "<i>A</i> and <i>B</i>", "3 libraries"; empty for no name.
QString JoinLibraryNames(const QStringList& names);
// "<ul><li>A</li>...</ul>".
QString JoinAsHtmlList(const QStringList& texts);

// The Library Manager: the libraries of the table of contents in the tabs "In Design"
// (only while a schematic or board editor is open), "In Use" and "Available".
class cManageLibrariesDialog : public cDialog {
  Q_OBJECT
public:
  enum : int { tkInDesign = 0, tkInUse = 1, tkAvailable = 2 };

  // Opened from a notice about the design's libraries: with the design's libraries
  // still to be downloaded, and those with updates, selected.
  cManageLibrariesDialog(bool selectDownloads, bool selectUpdates, QWidget* parent = nullptr);
  explicit cManageLibrariesDialog(QWidget* parent = nullptr) : cManageLibrariesDialog(false, false, parent) {}
  ~cManageLibrariesDialog() override;

  bool GetDownloadFlag() const { return selectDownloads; }
  bool GetUpdateFlag() const { return selectUpdates; }
  // Starts loading the managed-library list, then runs the dialog modally.
  bool Exec(const QPoint& position = QPoint(-1, -1));

  // A tab's kind follows from its title alone.
  static int GetTabKind(const QString& title);
  int GetTabKind(int index) const;
  QTreeWidget* GetTreeOfTab(int kind) const;
  // The identities of the libraries the open design embeds (duplicates possible).
  static QList<cLibraryUniqueIdentifier> GetLibrariesInDesign();
  static bool IsDesignOpen();
  static void CopyUrn(QTreeWidget* tree);
  void CopyUrn();

  QTabWidget* GetTabWidget() const { return tabWidget; }
  QPushButton* GetToggleButton() const { return toggleButton; }
  QPushButton* GetUpdateButton() const { return updateButton; }
  QPushButton* GetDeleteButton() const { return deleteButton; }
  QPushButton* GetEditButton() const { return editButton; }
  QPushButton* GetInstallBundledButton() const { return installBundledButton; }
  QPushButton* GetDeleteBundledButton() const { return deleteBundledButton; }
  QCheckBox* GetOnlyLocalBox() const { return onlyLocalBox; }
  QProgressBar* GetProgressBar() const { return progressBar; }
  QLabel* GetStatusLabel() const { return statusLabel; }
  cTextBrowser* GetDescriptionBrowser() const { return description; }
  // The "Browse..." button of a page.
  QPushButton* GetBrowseButton(int kind) const;
  cLibraryUpdate* GetFailedTransaction() const { return failedTransaction; }
  QString GetDoneMessage() const { return doneMessage; }

private slots:
  void Add();
  void Remove();
  void UseInDesign();
  void Browse();
  void OpenLink(const QUrl& Link);
  void DisplayItemInfo(QTreeWidgetItem* Item);
  void TabChanged(int index);
  void InDesignLibrarySelectionChanged();
  void AvailableLibrarySelectionChanged();
  void UsedLibrarySelectionChanged();
  void LibraryClicked(QTreeWidgetItem* Item, int Col);
  void DeleteOnlineLibraries();
  void UpdateInDesign();
  void UpdateUsed();
  void UpdateAvailable();
  void EditInDesign();
  void EditUsed();
  void EditAvailable();
  void UpdateProgressBar(qlonglong Received, qlonglong Total);
  void UseDownloadedLibrary();
  void LibraryUpdated();
  void DownloadLibraryListSuccess();
  void ReportUserInvalidLibs(QList<QString> Removed);
  void DownloadLibraryListFail(QString Message);
  void LibraryDownloadFail(QString Error);
  void StatusLinkActivated(const QString& Link);
  void LoadLibraryList();
  void FillLibraryList();
  void ShowOnlyDownloadedLibrariesChecked(int state);
  void OnCustomContextMenu(const QPoint& Point);
  void LibraryLocallyDeleted(const cLibraryUniqueIdentifier& LibraryId);
  void LibraryDeletedFromServer(const cLibraryUniqueIdentifier& LibraryId);
  void RefreshDeletedFromServerLibraryInDesign(cLbrTocLibrary* Library);
  void RemoveBundledLibraries();
  void InstallBundledLibraries();
  void EnableEditButtonForSelectedItem(QTreeWidgetItem* Item);

private:
  void BuildTree(QTreeWidget* tree);
  QWidget* BuildPage(QTreeWidget* tree, int kind);
  void CreateUnavailableLibraryItem(const cLibraryUniqueIdentifier& location);
  void MoveLibrariesToInUse(const QList<QTreeWidgetItem*>& rows);
  void UseLibraryItem(QTreeWidgetItem* row);
  cLibraryUpdate* DownloadLibrary(QTreeWidgetItem* row, bool interactive);
  cLibraryListDownload* DownloadLibraryList();
  void UpdateSelectedLibraries(const QList<QTreeWidgetItem*>& rows);
  void EditLibrary(QTreeWidgetItem* row);
  void RefreshLibraryItemInTree(cLbrTocLibrary* library, QTreeWidget* tree);
  void SetBundledButtons();
  bool ShowsTree(const QTreeWidget* tree) const;
  void ShowStatus(const QString& text);
  // The transaction that ended and is now done with; the failed one is forgotten then.
  void Finished(cLibraryUpdate* update);

  QTreeWidget* availableTree = nullptr;
  QTreeWidget* inUseTree = nullptr;
  QTreeWidget* inDesignTree = nullptr;
  QCheckBox* onlyLocalBox = nullptr;
  QPushButton* toggleButton = nullptr;
  QPushButton* updateButton = nullptr;
  QPushButton* deleteButton = nullptr;
  QPushButton* editButton = nullptr;
  QPushButton* deleteBundledButton = nullptr;
  QPushButton* installBundledButton = nullptr;
  QProgressBar* progressBar = nullptr;
  QLabel* statusLabel = nullptr;
  QString doneMessage;
  cTextBrowser* description = nullptr;
  // Guarded: the transaction is deleted once it succeeds, also after a retry.
  QPointer<cLibraryUpdate> failedTransaction;
  bool selectDownloads = false;
  bool selectUpdates = false;
  QTabWidget* tabWidget = nullptr;
  QPushButton* browseButtons[3] = {nullptr, nullptr, nullptr};
};
