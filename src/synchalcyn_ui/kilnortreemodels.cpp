#include "synchalcyn_ui/kilnortreemodels.h"

#include "controls/iconset.h"
#include "kelvoassert.h"
#include "synchalcyn_ui/kilnornode.h"

#include <QIcon>
#include <QJsonObject>
#include <QStringLiteral>

#include <stdexcept>

namespace KilnorTreeNodes {

cKilnorNode* ContentOf(cKilnorNode* node)
{
  if (!qobject_cast<cKilnorProject*>(node))
    return node;
  if (node->ChildCount() != 1)
    throw std::runtime_error("unexpected number of children");
  return node->ChildAt(0);
}

cKilnorNode* ShownNodeOf(cKilnorNode* node)
{
  if (node && qobject_cast<cKilnorFolder*>(node) && qobject_cast<cKilnorProject*>(node->GetParent()))
    return node->GetParent();
  return node;
}

cKilnorNode* LoadedContentOf(cKilnorNode* node)
{
  if (!node || !node->IsFinished())
    return nullptr;
  try {
    cKilnorNode* content = ContentOf(node);
    return content->IsFinished() ? content : nullptr;
  } catch (const std::runtime_error&) {
    return nullptr;
  }
}

int RowsUnder(cKilnorNode* node)
{
  if (cKilnorNode* content = LoadedContentOf(node))
    return content->ChildCount();
  // A loaded project without its one top folder has nothing to offer.
  if (node && node->IsFinished() && qobject_cast<cKilnorProject*>(node) && node->ChildCount() != 1)
    return 0;
  return 1;
}

// The node of the row, when the parent's content has it.
cKilnorNode* RowNode(cKilnorNode* parent, int row)
{
  cKilnorNode* content = LoadedContentOf(parent);
  if (!content || row < 0 || row >= content->ChildCount())
    return nullptr;
  return content->ChildAt(row);
}

// The shown parent of a row's node, or null at the top level.
cKilnorNode* ShownParentOf(const cKilnorNode* node, const cKilnorHub* currentHub)
{
  cKilnorNode* shown = ShownNodeOf(node ? node->GetParent() : nullptr);
  if (!shown || shown == currentHub)
    return nullptr;
  return shown;
}

QIcon RowIcon(const cKilnorNode* node, bool designFilesAs3d)
{
  if (qobject_cast<const cKilnorHub*>(node) || qobject_cast<const cKilnorProject*>(node))
    return GetSvgIcon(QStringLiteral("KilnorProject"));
  if (qobject_cast<const cKilnorFolder*>(node))
    return GetSvgIcon(QStringLiteral("KilnorFolder"));
  if (const auto* item = qobject_cast<const cKilnorItem*>(node)) {
    // The sync tree tells the 3D documents made for boards apart, MCAD designs or not.
    if (designFilesAs3d && item->IsPcb3dDoc())
      return GetSvgIcon(QStringLiteral("HalcynPcbFeature"));
    if (item->IsHalcynDesign())
      return GetSvgIcon(QStringLiteral("KilnorDesign"));
    return GetSvgIcon(QStringLiteral("KilnorFile"));
  }
  if (qobject_cast<const cPcbFeature*>(node))
    return GetSvgIcon(QStringLiteral("HalcynPcbFeature"));
  return QIcon();
}

bool IsFolderOrProject(const cKilnorNode* node)
{
  return qobject_cast<const cKilnorFolder*>(node) || qobject_cast<const cKilnorProject*>(node);
}

cKilnorNode* NodeOfIndex(const QModelIndex& index, cKilnorHub* currentHub)
{
  if (!index.isValid())
    return currentHub;
  return static_cast<cKilnorNode*>(index.internalPointer());
}

cKilnorFolder* FirstFolderOf(cKilnorNode* project)
{
  return project->ChildCount() > 0 ? qobject_cast<cKilnorFolder*>(project->ChildAt(0)) : nullptr;
}

bool tLoadCount::Start(cKilnorNode* node)
{
  nodes.insert(node);
  return ++count == 1;
}

bool tLoadCount::Stop(cKilnorNode* node)
{
  nodes.remove(node);
  return --count == 0;
}

// Asks the node for its children and counts the load under the node it shows as; the
// view hears of the rows when the load ends.
template <class tModel>
void FollowLoad(tModel* model, cKilnorNode* node, void (tModel::*finished)(), void (tModel::*failed)())
{
  QObject::connect(node, &cKilnorNode::ChildrenFinishedLoading, model, finished, Qt::UniqueConnection);
  // A failed load never finishes: without this the loading label would stay for good.
  QObject::connect(node, &cKilnorNode::ErrorLoading, model, failed, Qt::UniqueConnection);
}

template <class tModel>
void BeginCountedLoad(tModel* model, cKilnorNode* node, tLoadCount& loads, void (tModel::*finished)(),
                      void (tModel::*failed)())
{
  node->Load();
  if (loads.Start(ShownNodeOf(node)))
    emit model->StartLoading();
  emit model->layoutAboutToBeChanged();
  FollowLoad(model, node, finished, failed);
}

// Ends the counted load of the shown node and stops following it and its top folder.
// The root's other connections to the model (its errors) stay.
template <class tModel>
void EndCountedLoad(tModel* model, cKilnorNode* shown, tLoadCount& loads, void (tModel::*finished)(),
                    void (tModel::*failed)())
{
  for (cKilnorNode* node :
       {shown,
        qobject_cast<cKilnorProject*>(shown) && shown->ChildCount() == 1 ? shown->ChildAt(0) : nullptr}) {
    if (!node)
      continue;
    QObject::disconnect(node, &cKilnorNode::ChildrenFinishedLoading, model, finished);
    QObject::disconnect(node, &cKilnorNode::ErrorLoading, model, failed);
  }
  if (loads.Stop(shown))
    emit model->StopLoading();
  emit model->layoutChanged();
}

// A failed node ends the load it belongs to; errors of its children pass by.
bool EndsCountedLoad(cKilnorNode* node, const tLoadCount& loads)
{
  return node->GetState() == cKilnorNode::stFailed && loads.Holds(ShownNodeOf(node));
}

QString NameHeader()
{
  static const QString name = Translate("cHalcynTreeViewModel", "Name");
  return name;
}

} // namespace KilnorTreeNodes

using namespace KilnorTreeNodes;

// ---------------------------------------------------------------------------------------

cHalcynTreeViewModel::cHalcynTreeViewModel(bool foldersSelectable, bool featuresSelectable, QObject* parent)
    : QAbstractItemModel(parent), root(std::make_unique<cKilnorRoot>()),
      placeholderHub(std::make_unique<cKilnorHub>(QJsonObject(), nullptr)), currentHub(placeholderHub.get()),
      foldersSelectable(foldersSelectable), featuresSelectable(featuresSelectable)
{
  connect(root.get(), &cKilnorNode::ErrorLoading, this, &cHalcynTreeViewModel::ErrorLoading);
  // The hub list: the root stands at (0, 0) of no parent for this one request.
  Fetch(createIndex(0, 0, root.get()));
}

cHalcynTreeViewModel::~cHalcynTreeViewModel() = default;

cKilnorNode* cHalcynTreeViewModel::NodeOf(const QModelIndex& index) const
{
  return NodeOfIndex(index, currentHub);
}

void cHalcynTreeViewModel::Fetch(const QModelIndex& index)
{
  cKilnorNode* node = NodeOf(index);
  if (node->IsLoadStarted()) {
    emit layoutAboutToBeChanged();
    emit layoutChanged();
    return;
  }
  // A reloaded top folder counts as its project, as the project's first load does.
  BeginCountedLoad(this, node, loads, &cHalcynTreeViewModel::ChildrenFinishedLoading,
                   &cHalcynTreeViewModel::LoadFailed);
}

void cHalcynTreeViewModel::LoadFailed()
{
  auto* node = qobject_cast<cKilnorNode*>(sender());
  if (node && EndsCountedLoad(node, loads))
    EndLoad(ShownNodeOf(node));
}

void cHalcynTreeViewModel::EndLoad(cKilnorNode* node)
{
  EndReload(HolderOf(node));
  EndCountedLoad(this, node, loads, &cHalcynTreeViewModel::ChildrenFinishedLoading,
                 &cHalcynTreeViewModel::LoadFailed);
}

void cHalcynTreeViewModel::ChildrenFinishedLoading()
{
  auto* node = qobject_cast<cKilnorNode*>(sender());
  if (!node)
    return;
  // The top folder's stage reports as its project, which holds the count.
  cKilnorNode* counter = ShownNodeOf(node);
  try {
    cKilnorNode* content = ContentOf(node);
    if (content == node) {
      if (node == root.get())
        emit HubsLoaded(root.get());
      if (loads.Holds(counter))
        EndLoad(counter);
      else
        disconnect(node, &cKilnorNode::ChildrenFinishedLoading, this,
                   &cHalcynTreeViewModel::ChildrenFinishedLoading);
    } else {
      FollowLoad(this, content, &cHalcynTreeViewModel::ChildrenFinishedLoading,
                 &cHalcynTreeViewModel::LoadFailed);
      content->Load();
    }
  } catch (const std::runtime_error&) {
    // A broken project ends its load with no rows; the page tells the user.
    if (loads.Holds(counter))
      EndLoad(counter);
    emit ErrorLoading(std::current_exception());
  }
  if (node == currentHub && node->ChildCount() == 0)
    emit EmptyProjectError(currentHub);
  if (newFolderPending)
    emit NewFolderChildrenLoaded();
}

void cHalcynTreeViewModel::SelectHub(int position)
{
  auto* hub = qobject_cast<cKilnorHub*>(root->ChildAt(position));
  if (!hub)
    return;
  beginResetModel();
  currentHub = hub;
  endResetModel();
  Fetch(createIndex(0, 0, currentHub));
  if (currentHub->IsFinished() && currentHub->ChildCount() == 0)
    emit EmptyProjectError(currentHub);
}

void cHalcynTreeViewModel::ReloadChildren(const QModelIndex& index)
{
  newFolderPending = true;
  cKilnorNode* node = NodeOf(index);
  cKilnorNode* holder = HolderOf(node);
  if (qobject_cast<cKilnorProject*>(node) && holder == node)
    return;
  RemoveAllChildren(index);
  // Until the listing is back the rows stay away, so that the removal just announced
  // holds; they come back as one insertion when the load ends.
  reloading.insert(holder);
  Fetch(createIndex(index.row(), 0, holder));
}

bool cHalcynTreeViewModel::RemoveAllChildren(const QModelIndex& index)
{
  cKilnorNode* holder = HolderOf(NodeOf(index));
  const int rows = holder->IsFinished() ? holder->ChildCount() : 0;
  if (rows == 0) {
    holder->RemoveChildren(0, holder->ChildCount());
    return false;
  }
  beginRemoveRows(index, 0, rows - 1);
  const bool removed = holder->RemoveChildren(0, holder->ChildCount());
  endRemoveRows();
  return removed;
}

cKilnorNode* cHalcynTreeViewModel::HolderOf(cKilnorNode* node)
{
  if (qobject_cast<cKilnorProject*>(node) && node->ChildCount() == 1)
    return node->ChildAt(0);
  return node;
}

QModelIndex cHalcynTreeViewModel::ShownIndexOf(cKilnorNode* node) const
{
  cKilnorNode* shown = ShownNodeOf(node);
  if (!shown || shown == currentHub)
    return QModelIndex();
  return createIndex(shown->IndexInParent(), 0, shown);
}

void cHalcynTreeViewModel::EndReload(cKilnorNode* node)
{
  if (!reloading.contains(node))
    return;
  const int rows = node->ChildCount();
  if (rows > 0)
    beginInsertRows(ShownIndexOf(node), 0, rows - 1);
  reloading.remove(node);
  if (rows > 0)
    endInsertRows();
}

int cHalcynTreeViewModel::FindFolderRow(const QModelIndex& index, const QString& name) const
{
  const int rows = rowCount(index);
  for (int i = 0; i < rows; ++i) {
    const QModelIndex child = this->index(i, 0, index);
    if (!child.isValid())
      continue;
    const cKilnorNode* node = NodeOf(child);
    if (node->GetType() == QLatin1String("folder") && node->GetName() == name)
      return i;
  }
  return 0;
}

QModelIndex cHalcynTreeViewModel::index(int row, int column, const QModelIndex& parent) const
{
  if (column < 0 || column >= columnCount(parent) || row >= rowCount(parent))
    return QModelIndex();
  cKilnorNode* child = RowNode(NodeOf(parent), row);
  return child ? createIndex(row, column, child) : QModelIndex();
}

QModelIndex cHalcynTreeViewModel::parent(const QModelIndex& index) const
{
  if (!index.isValid())
    return QModelIndex();
  cKilnorNode* shown = ShownParentOf(NodeOf(index), currentHub);
  return shown ? createIndex(shown->IndexInParent(), 0, shown) : QModelIndex();
}

int cHalcynTreeViewModel::rowCount(const QModelIndex& parent) const
{
  if (parent.column() > 0)
    return 0;
  cKilnorNode* node = NodeOf(parent);
  if (reloading.contains(HolderOf(node)))
    return 0;
  return RowsUnder(node);
}

int cHalcynTreeViewModel::columnCount(const QModelIndex&) const
{
  return 1;
}

QVariant cHalcynTreeViewModel::data(const QModelIndex& index, int role) const
{
  if (!index.isValid())
    return QVariant();
  const cKilnorNode* node = NodeOf(index);
  if (role == Qt::DisplayRole) {
    if (index.column() == 0)
      return node->GetName();
    if (index.column() == 1)
      return node->GetType();
    return QString();
  }
  if (role == Qt::DecorationRole && index.column() == 0)
    return RowIcon(node, false);
  return QVariant();
}

QVariant cHalcynTreeViewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
  if (section == 0 && orientation == Qt::Horizontal && role == Qt::DisplayRole)
    return NameHeader();
  return QVariant();
}

Qt::ItemFlags cHalcynTreeViewModel::flags(const QModelIndex& index) const
{
  if (!index.isValid())
    return Qt::NoItemFlags;
  const cKilnorNode* node = NodeOf(index);
  Qt::ItemFlags result = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
  const bool selectable = (IsFolderOrProject(node) && foldersSelectable) ||
                          (qobject_cast<const cPcbFeature*>(node) && featuresSelectable);
  if (!selectable)
    result &= ~Qt::ItemIsSelectable;
  if (const auto* item = qobject_cast<const cKilnorItem*>(node))
    if (!(item->IsHalcynDesign() && item->ChildCount() > 0))
      result &= ~Qt::ItemIsEnabled;
  return result;
}

// ---------------------------------------------------------------------------------------

cKilnorTreeViewModel::cKilnorTreeViewModel(bool foldersSelectable, bool featuresSelectable, QObject* parent)
    : QAbstractItemModel(parent), root(std::make_unique<cKilnorRoot>()),
      placeholderHub(std::make_unique<cKilnorHub>(QJsonObject(), nullptr)), currentHub(placeholderHub.get()),
      foldersSelectable(foldersSelectable), featuresSelectable(featuresSelectable)
{
  // Failures below the root reach the root too; only the hub list's own is passed on.
  connect(root.get(), &cKilnorNode::ErrorLoading, this, [this](std::exception_ptr eptr) {
    if (root->GetState() == cKilnorNode::stFailed)
      emit ErrorLoading(eptr);
  });
  FetchIndex(createIndex(0, 0, root.get()));
}

cKilnorTreeViewModel::~cKilnorTreeViewModel() = default;

cKilnorNode* cKilnorTreeViewModel::NodeOf(const QModelIndex& index) const
{
  return NodeOfIndex(index, currentHub);
}

void cKilnorTreeViewModel::FetchIndex(const QModelIndex& index)
{
  cKilnorNode* node = NodeOf(index);
  if (node->IsLoadStarted() || node->IsFinished()) {
    emit layoutAboutToBeChanged();
    emit layoutChanged();
    return;
  }
  BeginCountedLoad(this, node, loads, &cKilnorTreeViewModel::ChildrenFinishedLoading,
                   &cKilnorTreeViewModel::LoadFailed);
}

void cKilnorTreeViewModel::LoadFailed()
{
  auto* node = qobject_cast<cKilnorNode*>(sender());
  if (node && EndsCountedLoad(node, loads))
    EndCountedLoad(this, ShownNodeOf(node), loads, &cKilnorTreeViewModel::ChildrenFinishedLoading,
                   &cKilnorTreeViewModel::LoadFailed);
}

void cKilnorTreeViewModel::ChildrenFinishedLoading()
{
  auto* node = qobject_cast<cKilnorNode*>(sender());
  if (!node)
    return;
  if (qobject_cast<cKilnorProject*>(node)) {
    try {
      cKilnorNode* folder = ContentOf(node);
      FollowLoad(this, folder, &cKilnorTreeViewModel::ChildrenFinishedLoading,
                 &cKilnorTreeViewModel::LoadFailed);
      folder->Load();
    } catch (const std::runtime_error&) {
      // A broken project shows no rows and stops counting; its load is over.
      if (loads.Holds(node))
        EndCountedLoad(this, node, loads, &cKilnorTreeViewModel::ChildrenFinishedLoading,
                       &cKilnorTreeViewModel::LoadFailed);
    }
    return;
  }
  if (node == root.get())
    emit HubsLoaded(root.get());
  cKilnorNode* counter = ShownNodeOf(node);
  if (loads.Holds(counter))
    EndCountedLoad(this, counter, loads, &cKilnorTreeViewModel::ChildrenFinishedLoading,
                   &cKilnorTreeViewModel::LoadFailed);
  else
    disconnect(node, &cKilnorNode::ChildrenFinishedLoading, this,
               &cKilnorTreeViewModel::ChildrenFinishedLoading);
}

void cKilnorTreeViewModel::SelectHub(int position)
{
  auto* hub = qobject_cast<cKilnorHub*>(root->ChildAt(position));
  if (!hub)
    return;
  beginResetModel();
  currentHub = hub;
  endResetModel();
  FetchIndex(createIndex(0, 0, currentHub));
}

QModelIndex cKilnorTreeViewModel::index(int row, int column, const QModelIndex& parent) const
{
  if (column != 0)
    return QModelIndex();
  cKilnorNode* child = RowNode(NodeOf(parent), row);
  return child ? createIndex(row, column, child) : QModelIndex();
}

QModelIndex cKilnorTreeViewModel::parent(const QModelIndex& index) const
{
  if (!index.isValid())
    return QModelIndex();
  cKilnorNode* shown = ShownParentOf(NodeOf(index), currentHub);
  return shown ? createIndex(shown->IndexInParent(), 0, shown) : QModelIndex();
}

int cKilnorTreeViewModel::rowCount(const QModelIndex& parent) const
{
  if (parent.column() > 0)
    return 0;
  return RowsUnder(NodeOf(parent));
}

int cKilnorTreeViewModel::columnCount(const QModelIndex&) const
{
  return 1;
}

QVariant cKilnorTreeViewModel::data(const QModelIndex& index, int role) const
{
  if (!index.isValid() || index.column() != 0)
    return QVariant();
  const cKilnorNode* node = NodeOf(index);
  if (role == Qt::DisplayRole)
    return node->GetName();
  if (role == Qt::DecorationRole)
    return RowIcon(node, true);
  return QVariant();
}

QVariant cKilnorTreeViewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
  if (section == 0 && orientation == Qt::Horizontal && role == Qt::DisplayRole)
    return NameHeader();
  return QVariant();
}

Qt::ItemFlags cKilnorTreeViewModel::flags(const QModelIndex& index) const
{
  if (!index.isValid())
    return Qt::NoItemFlags;
  const cKilnorNode* node = NodeOf(index);
  const auto* item = qobject_cast<const cKilnorItem*>(node);
  const bool is3d = item && item->IsPcb3dDoc();
  Qt::ItemFlags result = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
  const bool selectable = (IsFolderOrProject(node) && foldersSelectable) ||
                          (qobject_cast<const cPcbFeature*>(node) && featuresSelectable) || is3d;
  if (!selectable)
    result &= ~Qt::ItemIsSelectable;
  if (item && !((item->IsHalcynDesign() && item->ChildCount() > 0) || is3d))
    result &= ~Qt::ItemIsEnabled;
  return result;
}
