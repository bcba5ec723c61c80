// The control panel's main area: the tree of the user's folders on the left, and on
// the right a toolbar, a banner and either the start page or the preview panes.
#pragma once

#include "dialogs/widgets/splitter.h"
#include "dialogs/widgets/treewidget.h"

#include <QIcon>
#include <QString>

#include <deque>

class QAction;
class QMimeData;
class QShowEvent;
class QPushButton;
class QStackedWidget;
class QTreeWidgetItem;
class cBannerNotification;
class cPanelTreeBase;
class cPanelTreeDir;
class cSearchBar;

class cPanelTree : public cTreeWidget {
  Q_OBJECT
public:
  explicit cPanelTree(QWidget* parent);
  ~cPanelTree() override;

  // The icon the desktop shows for the file; the tree keeps it as long as it lives.
  const QIcon* IconForFile(const QString& path);
  cPanelTreeDir* GetProjectsItem() const { return projectsItem; }
  void SetProjectsItem(cPanelTreeDir* item) { projectsItem = item; }
  bool IsUpdating() const { return updating; }
  // The width the Name column needs for the rows in view, indentation included.
  int NameColumnNeeds() const;

  // The name of the item whose in-place editor is open; null while no rename runs.
  static const QString& GetRenameText();
  static void SetRenameText(const QString& text);

  // Finds at or below the item the one whose path (or key) is the text and makes it
  // current; with expand, folders on the way are opened and closed again when the
  // path does not lie below them.
  static bool SelectItemByPath(cPanelTreeBase* item, const QString& path, bool byKey, bool expand);
  // Names the item within the tree, so that it is found again after a refresh.
  static QString GetItemKey(cPanelTreeBase* item);
  // The local file of the first URL; null without one.
  static QString GetDroppedFileName(const QMimeData* data);

protected:
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void startDrag(Qt::DropActions supportedActions) override;
  void showEvent(QShowEvent* event) override;

public slots:
  // Makes the next item current that matches the bar's words.
  void slotSearch(cSearchBar* SearchBar);

private slots:
  void slotItemExpanded(QTreeWidgetItem* Item);
  void slotItemCollapsed(QTreeWidgetItem* Item);
  void slotActivated(QTreeWidgetItem* Item, int Column);
  void slotClicked(QTreeWidgetItem* Item, int Column);
  void slotCommitData(QTreeWidgetItem* RenamedItem, int Column);
  void slotContextMenu(const QPoint& pos);
  void slotCurrentChanged(QTreeWidgetItem* item);
  void slotSort();
  void slotUpdate(QString Name, QString Selected, bool IsProject, bool Explicitely, bool ForceOpen);

private:
  // Folders fill themselves when opened, so the Name column sized at the first build
  // knows only the top-level entries: it widens to the names that come into view, on
  // the next turn of the event loop, once for a burst of new rows.
  void FitNameColumnLater();
  void FitNameColumn();

  cPanelTreeDir* projectsItem = nullptr;
  bool nameFitPending = false;
  bool updating = false;
  bool dragging = false;
  // Items keep pointers to these icons: a deque never moves what it holds.
  std::deque<QIcon> fileIcons;
};

// Deletes the top-level entries there are and makes one for each folder kind whose
// folder list is not empty (the libraries always).
void BuildTopLevelItems(cPanelTree* tree);
// The folder list of a kind ("Lbr", "Dbl", "Dru", "Ulp", "Scr", "Cam", "SimModels",
// "Epf"), once the user folders of the list that do not exist yet were created with
// their DESCRIPTION (and for scripts and design rules the start-up file offered).
QString GetPanelDirectories(const QString& kind);

class cPanelMain : public cSplitter {
  Q_OBJECT
public:
  explicit cPanelMain(QWidget* parent);
  ~cPanelMain() override;

  cBannerNotification* GetBanner() const { return banner; }
  cPanelTree* GetTree() const { return tree; }
  QStackedWidget* GetStack() const { return stack; }

public slots:
  void HideStartPage();
  void ShowStartPage();
  // A newer version than the program's shows the start page and the update button.
  void SetUpdateAvailable(QString Version, QString Url, QString Text);
  void UpdateAvailableLink();

private:
  void HomeToggled(bool checked);
  void PreviewToggled(bool checked);

  QStackedWidget* stack = nullptr;
  cBannerNotification* banner = nullptr;
  QPushButton* homeButton = nullptr;
  QPushButton* previewButton = nullptr;
  QPushButton* updateButton = nullptr;
  QAction* updateAction = nullptr;
  QString updateLink;
  cPanelTree* tree = nullptr;
};
