// The sync window's pages on which the user picks, in the cloud, what the board is linked
// with or where a new design for it is made: the edit source page reached from the main
// page and the two wizard pages behind the design-type choice. All three show the user's
// hubs in a box and the chosen hub's tree below it; a feature or 3D document links the
// board at once, a project or folder leads to the push page with it as the target.
#pragma once

#include <QMetaObject>
#include <QString>
#include <QWidget>

#include <exception>

class QComboBox;
class QLabel;
class QMenu;
class QPoint;
class QPushButton;
class QTreeView;
class QVBoxLayout;
class cKilnorNode;
class cKilnorRoot;
class cKilnorTreeViewModel;
class cSyncHalcynWindow;
class oHalcynSyncModel;

class cAbstractEditSourceWidget : public QWidget
{
  Q_OBJECT
public:
  // Called by the window before it shows the page: a new tree that loads the hub list
  // again, and the current link in the info line.
  void Reset();

  // The first text of those a folder name cannot hold found in the name, in the order
  // they are looked for; empty when there is none.
  static QString FindForbiddenPart(const QString& name);

  cKilnorTreeViewModel* GetTreeModel() const { return treeModel; }
  QTreeView* GetTreeView() const { return treeView; }
  QComboBox* GetHubBox() const { return hubBox; }
  QLabel* GetInfoLabel() const { return infoLabel; }
  QLabel* GetLoadingLabel() const { return loadingLabel; }
  QPushButton* GetOkButton() const { return okButton; }
  // The menu a right-click at the point of the tree's viewport offers; none where no
  // folder can be made. The caller owns it.
  QMenu* MakeContextMenu(const QPoint& point);
  bool CanCreateFolderHere() const;

public slots:
  // Asks for the name and has the sync model create the folder under the selection.
  void CreateFolder();

protected slots:
  void ShowContextMenu(const QPoint& point);
  void SelectionChanged();
  void SelectButtonClicked();
  void ErrorLoading(std::exception_ptr eptr);
  void PopulateComboBox(cKilnorRoot* KilnorRoot);

protected:
  cAbstractEditSourceWidget(oHalcynSyncModel* model, cSyncHalcynWindow* window, bool foldersSelectable,
                            bool featuresSelectable, const QString& title, const QString& explanation);
  void showEvent(QShowEvent* event) override;
  // The layout the pages add their buttons to, under the info line.
  QVBoxLayout* GetPageLayout() const { return pageLayout; }
  cSyncHalcynWindow* GetWindow() const { return window; }
  oHalcynSyncModel* GetModel() const { return model; }

private:
  cKilnorNode* SelectedNode() const;

  oHalcynSyncModel* model;
  cSyncHalcynWindow* window;
  cKilnorTreeViewModel* treeModel = nullptr;
  bool foldersSelectable;
  bool featuresSelectable;
  QVBoxLayout* pageLayout;
  QComboBox* hubBox;
  QTreeView* treeView;
  QLabel* loadingLabel;
  QLabel* infoLabel;
  QPushButton* okButton;
  QMetaObject::Connection pendingProject;
  // This page asked the sync model for a folder whose outcome has not come yet.
  bool folderRequested = false;
};

// Page 1: choose another source for a linked board, or remove the link.
class cEditSourceWidget : public cAbstractEditSourceWidget
{
  Q_OBJECT
public:
  cEditSourceWidget(oHalcynSyncModel* model, cSyncHalcynWindow* window);
  QPushButton* GetRemoveButton() const { return removeButton; }
  // The window allows removing only a link there is.
  void SetRemoveEnabled(bool enabled);

protected slots:
  void RemoveButtonClicked();

private:
  QPushButton* removeButton;
};

// Page 11: link with an existing PCB feature.
class cWizardChoosePcbFeatureWidget : public cAbstractEditSourceWidget
{
  Q_OBJECT
public:
  cWizardChoosePcbFeatureWidget(oHalcynSyncModel* model, cSyncHalcynWindow* window);
};

// Page 12: choose the folder in which a new MCAD design is made.
class cWizardChooseKilnorLocationWidget : public cAbstractEditSourceWidget
{
  Q_OBJECT
public:
  cWizardChooseKilnorLocationWidget(oHalcynSyncModel* model, cSyncHalcynWindow* window);
};
