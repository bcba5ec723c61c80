// The publish window's page on which the user picks the hub and the project or folder to
// publish into, creates folders there, and sees or removes the current publish location.
#pragma once

#include <QDialog>
#include <QMetaObject>
#include <QModelIndex>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <exception>

class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPoint;
class QPushButton;
class QTreeView;
class cHalcynTreeViewModel;
class cKilnorHub;
class cKilnorRoot;
class cPublishHalcynWindow;
class oHalcynTeamModel;

// Asks for the name of a new folder; it stays open while the folder is being created.
class cCreateNewFolderDialog : public QDialog {
  Q_OBJECT
public:
  explicit cCreateNewFolderDialog(QWidget* parent = nullptr);

  void ResetInput();
  const QString& GetEnteredName() const { return enteredName; }
  // The first text of the list of those a folder name cannot hold found in the name, or
  // an empty text.
  static QString FindInvalidText(const QString& name);
  // The message line: its text and colour.
  void ShowStatus(const QString& text, const QString& style);
  void EnableOk(bool enable);

  QLineEdit* GetNameEdit() const { return nameEdit; }
  QLabel* GetErrorLabel() const { return errorLabel; }
  QDialogButtonBox* GetButtonBox() const { return buttonBox; }

signals:
  void finishedInputNewFolderName();

private:
  void ValidateName(const QString& text);

  QDialogButtonBox* buttonBox;
  QLineEdit* nameEdit;
  QLabel* nameLabel;
  QLabel* errorLabel;
  QString enteredName;
};

class cChooseLocationWidget : public QWidget {
  Q_OBJECT
public:
  cChooseLocationWidget(oHalcynTeamModel* model, cPublishHalcynWindow* window);
  ~cChooseLocationWidget() override;

  // Called by the window each time before it shows the page: a fresh tree, hub list and
  // folder dialog.
  virtual void Reinitialize();

  cHalcynTreeViewModel* GetTreeModel() const { return treeModel; }
  QTreeView* GetTreeView() const { return treeView; }
  QComboBox* GetHubBox() const { return hubBox; }
  QLabel* GetMessageLabel() const { return messageLabel; }
  QLabel* GetLoadingLabel() const { return loadingLabel; }
  QPushButton* GetNextButton() const { return nextButton; }
  QPushButton* GetNewFolderButton() const { return newFolderButton; }
  QPushButton* GetRemoveLinkButton() const { return removeLinkButton; }
  cCreateNewFolderDialog* GetFolderDialog() const { return folderDialog; }
  bool CanCreateFolderHere() const;
  QString GetNewFolderParentId() const;
  // The menu a right-click at the point offers, none over empty space; the caller owns it.
  class QMenu* MakeContextMenu(const QPoint& point);

public slots:
  void ExpandAndSelectNewFolder();
  void ReloadExpandingChildren();
  void SelectionChanged();
  void ShowContextMenu(const QPoint& point);
  void SelectButtonClicked();
  void ErrorLoading(std::exception_ptr eptr);
  void PopulateComboBox(cKilnorRoot* KilnorRoot);
  void CreateFolder();

private:
  void ShowNoProjectMessage(cKilnorHub* hub);
  void OnFolderCreated();
  void OnFolderNameEntered();
  void RemoveLink();
  // savedIndex, unless its model has been replaced since it was taken.
  QModelIndex SavedIndexOfThisModel() const;

  QPushButton* removeLinkButton;
  QString newFolderName;
  QModelIndex savedIndex;
  QPointer<cHalcynTreeViewModel> savedModel;
  cCreateNewFolderDialog* folderDialog = nullptr;
  bool connectDialogPending = true;
  QString savedMessageStyle;
  cHalcynTreeViewModel* treeModel = nullptr;
  oHalcynTeamModel* publishModel;
  QTreeView* treeView;
  QLabel* loadingLabel;
  QLabel* messageLabel;
  QPushButton* nextButton;
  QPushButton* newFolderButton;
  QComboBox* hubBox;
  bool foldersSelectable = true;
  bool featuresSelectable = false;
  cPublishHalcynWindow* window;
  QMetaObject::Connection pendingProject;
  QMetaObject::Connection hubConnection;
};
