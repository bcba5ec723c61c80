// The item models that show one hub of the cloud data tree in a tree view: the publish
// window's location tree and the sync window's source tree. Both load a node's children
// only when the view fetches the node and count the loads in progress for a loading
// label. A project holds exactly one child, its top folder, which is never shown: the
// project's rows are that folder's children.
#pragma once

#include <QAbstractItemModel>
#include <QModelIndex>
#include <QSet>
#include <QString>
#include <QVariant>

#include <exception>
#include <memory>

class cKilnorFolder;
class cKilnorHub;
class cKilnorNode;
class cKilnorRoot;

namespace KilnorTreeNodes {
// The node whose children are the node's rows: a project's top folder, else the node.
// A project with other than one child raises std::runtime_error.
cKilnorNode* ContentOf(cKilnorNode* node);
// The node that stands for the node as a row: a project for its top folder.
cKilnorNode* ShownNodeOf(cKilnorNode* node);
// The content of a node whose children can be listed: null while the node or its content
// is not loaded, and for a project whose content is broken.
cKilnorNode* LoadedContentOf(cKilnorNode* node);
// The rows under the node: the content's children once loaded, one (the view's expand
// mark) before, none for a broken project.
int RowsUnder(cKilnorNode* node);
// The node of a model's index; the current hub for the invalid index.
cKilnorNode* NodeOfIndex(const QModelIndex& index, cKilnorHub* currentHub);
// A project's top folder once it has been loaded; null before and for other content.
cKilnorFolder* FirstFolderOf(cKilnorNode* project);

// The loads a tree model has started and not yet seen end, one for each shown node, so
// that a project counts once across its own stage and its top folder's.
class tLoadCount {
public:
  // True when the count leaves 0.
  bool Start(cKilnorNode* node);
  bool Holds(cKilnorNode* node) const { return nodes.contains(node); }
  // True when the count reaches 0.
  bool Stop(cKilnorNode* node);
  int Value() const { return count; }

private:
  QSet<cKilnorNode*> nodes;
  int count = 0;
};
} // namespace KilnorTreeNodes

// The publish window's tree of projects, folders and files of one hub.
class cHalcynTreeViewModel : public QAbstractItemModel {
  Q_OBJECT
public:
  cHalcynTreeViewModel(bool foldersSelectable, bool featuresSelectable, QObject* parent = nullptr);
  ~cHalcynTreeViewModel() override;

  void Fetch(const QModelIndex& index);
  void SelectHub(int position);
  void ReloadChildren(const QModelIndex& index);
  bool RemoveAllChildren(const QModelIndex& index);
  int FindFolderRow(const QModelIndex& index, const QString& name) const;
  void SetNewFolderPending(bool pending) { newFolderPending = pending; }
  bool IsNewFolderPending() const { return newFolderPending; }
  int GetLoadingCounter() const { return loads.Value(); }

  cKilnorRoot* GetRoot() const { return root.get(); }
  cKilnorHub* GetCurrentHub() const { return currentHub; }
  // The node of an index of this model; the current hub for the invalid index.
  cKilnorNode* NodeOf(const QModelIndex& index) const;

  QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
  QModelIndex parent(const QModelIndex& index) const override;
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
  void StartLoading();
  void StopLoading();
  void ErrorLoading(std::exception_ptr Eptr);
  void HubsLoaded(cKilnorRoot* RootItem);
  void EmptyProjectError(cKilnorHub* Hub);
  void NewFolderChildrenLoaded();

public slots:
  void ChildrenFinishedLoading();

private slots:
  // A node whose own load failed (the sender).
  void LoadFailed();

private:
  void EndLoad(cKilnorNode* node);
  void EndReload(cKilnorNode* node);
  // The node that holds the rows: a project's top folder.
  static cKilnorNode* HolderOf(cKilnorNode* node);
  QModelIndex ShownIndexOf(cKilnorNode* node) const;

  std::unique_ptr<cKilnorRoot> root;
  KilnorTreeNodes::tLoadCount loads;
  std::unique_ptr<cKilnorHub> placeholderHub;
  cKilnorHub* currentHub;
  bool foldersSelectable;
  bool featuresSelectable;
  bool newFolderPending = false;
  // Holders whose rows were removed for a reload that has not ended.
  QSet<cKilnorNode*> reloading;
};

// The sync window's tree of projects, folders, MCAD designs, 3D documents and features.
class cKilnorTreeViewModel : public QAbstractItemModel {
  Q_OBJECT
public:
  cKilnorTreeViewModel(bool foldersSelectable, bool featuresSelectable, QObject* parent = nullptr);
  ~cKilnorTreeViewModel() override;

  void FetchIndex(const QModelIndex& index);
  void SelectHub(int position);
  int GetLoadingCounter() const { return loads.Value(); }

  cKilnorRoot* GetRoot() const { return root.get(); }
  cKilnorHub* GetCurrentHub() const { return currentHub; }
  cKilnorNode* NodeOf(const QModelIndex& index) const;

  QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
  QModelIndex parent(const QModelIndex& index) const override;
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
  void StartLoading();
  void StopLoading();
  void ErrorLoading(std::exception_ptr eptr);
  void HubsLoaded(cKilnorRoot* rootItem);

private slots:
  void ChildrenFinishedLoading();
  void LoadFailed();

private:
  std::unique_ptr<cKilnorRoot> root;
  std::unique_ptr<cKilnorHub> placeholderHub;
  cKilnorHub* currentHub;
  KilnorTreeNodes::tLoadCount loads;
  bool foldersSelectable;
  bool featuresSelectable;
};
