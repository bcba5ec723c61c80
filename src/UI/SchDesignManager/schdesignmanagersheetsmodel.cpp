#include "UI/SchDesignManager/schdesignmanagersheetsmodel.h"

#include "model/o_drawin.h"
#include "model/o_modinst.h"
#include "model/o_module.h"
#include "model/o_schema.h"
#include "model/o_sheet.h"
#include "dialogs/widgets/contextmenuheaderview.h"

#include <QCoreApplication>
#include <QStandardItem>
#include <QStandardItemModel>

#include <map>
#include <utility>
#include <vector>

namespace {

QList<QStandardItem*> TreeRow(QStandardItem* first, const QString& second)
{
  auto* type = new QStandardItem(second);
  if (!second.isEmpty())
    type->setData(second, UserRole::SortRole);
  type->setEditable(false);
  return {first, type};
}

// Deletes a tree of items that belongs to no model, from the bottom up. The toolkit
// deletes an item by walking the whole subtree of each item below it once more (and
// recursing as deep as the tree goes): for modules nested level under level that costs
// the square of the depth. Emptied from the deepest items up, each item goes once.
void DeleteDetachedTree(QStandardItem* top)
{
  std::vector<QStandardItem*> order{top};
  for (size_t i = 0; i < order.size(); ++i)
    for (int row = 0; row < order[i]->rowCount(); ++row)
      for (int column = 0; column < order[i]->columnCount(); ++column)
        if (QStandardItem* child = order[i]->child(row, column))
          order.push_back(child);
  // Everything below an item comes after it in the order: its children have nothing
  // left below them when it is emptied.
  for (auto it = order.rbegin(); it != order.rend(); ++it)
    (*it)->setRowCount(0);
  delete top;
}

// The top rows leave the model whole, each with the removal the views and proxies on the
// model are told of, and are deleted as above. A single item taken out of its row would
// leave the row behind, and a proxy still holding the items below it.
void DeleteRootTree(QStandardItemModel& model)
{
  while (model.rowCount() > 0)
    for (QStandardItem* item : model.takeRow(0))
      if (item)
        DeleteDetachedTree(item);
}

}  // namespace

cSchDesignManagerSheetsModel::cSchDesignManagerSheetsModel(IDesignDocument* document, QObject* parent)
    : cSchDesignManagerBaseModel(document, parent)
{
  UpdateHeaders();
  Refresh();
}

cSchDesignManagerSheetsModel::~cSchDesignManagerSheetsModel()
{
  DeleteRootTree(*this);
}

void cSchDesignManagerSheetsModel::UpdateHeaders()
{
  setColumnCount(2);
  const char* const headers[] = {QT_TRANSLATE_NOOP("QObject", "Name"), QT_TRANSLATE_NOOP("QObject", "Type")};
  for (int column = 0; column < 2; ++column) {
    setHeaderData(column, Qt::Horizontal, QCoreApplication::translate("QObject", headers[column]), Qt::EditRole);
    setHeaderData(column, Qt::Horizontal, 0, UserRole::SortRole);
    setHeaderData(column, Qt::Horizontal, int(HideableType::AlwaysShow), UserRole::HideableRole);
  }
}

KelvoBaseModelClass::ObjectTypeSet cSchDesignManagerSheetsModel::GetObjectTypes() const
{
  return {otSheet, otModule};
}

void cSchDesignManagerSheetsModel::Refresh()
{
  if (GetDocument())
    Populate(nullptr);
}

void cSchDesignManagerSheetsModel::Populate(QItemSelectionModel*)
{
  DeleteRootTree(*this);
  Clear();
  oDrawing* drawing = GetDrawing();
  oAny* root = drawing ? drawing->GetRootObject() : nullptr;
  oSchematic* schematic = root ? root->ToSchematic() : nullptr;
  if (!schematic)
    return;
  auto* all = new QStandardItem(AllSheetsText());
  all->setData(AllSheetsText(), UserRole::SortRole);
  all->setSelectable(true);
  all->setEditable(false);
  for (cObjectListIterator it(const_cast<cObjectList&>(schematic->GetSheets())); oAny* entry = it.Current(); it.Next())
    if (oSheet* sheet = entry->ToSheet())
      all->appendRow(TreeRow(CreateSheetItem(sheet), QStringLiteral("Sheet")));
  setRowCount(1);
  setItem(0, 0, all);
  auto* empty = new QStandardItem;
  empty->setEditable(false);
  setItem(0, 1, empty);
}

QStandardItem* cSchDesignManagerSheetsModel::CreateSheetItem(oSheet* sheet)
{
  // The tree is built from the top down, each item put under its row while it has
  // nothing below it yet: an item appended with a subtree has that whole subtree walked
  // again, which for modules nested level under level costs the square of the depth.
  // The walk keeps its own list instead of recursing, for the depth follows the file;
  // it makes the items in the order a recursion would, so that the index keeps the one
  // made last.
  struct tTask {
    // A sheet row, or the row of a module with the number of its instances.
    oSheet* sheet;
    oModule* module;
    int count;
    // The row it goes under: a module row for a sheet, a sheet row for a module.
    QStandardItem* under;
  };
  QStandardItem* top = nullptr;
  std::vector<tTask> pending{{sheet, nullptr, 0, nullptr}};
  // Taken from the back: the tasks of one row are pushed last first.
  while (!pending.empty()) {
    const tTask task = pending.back();
    pending.pop_back();
    if (task.module) {
      const QString moduleText = task.module->GetName() + QStringLiteral("(%1)").arg(task.count);
      auto* moduleItem = new QStandardItem(moduleText);
      moduleItem->setData(moduleText, UserRole::SortRole);
      RegisterObject(moduleItem, task.module);
      AddAcceptedParent(task.module);
      moduleItem->setEditable(false);
      task.under->appendRow(TreeRow(moduleItem, QStringLiteral("Module")));
      std::vector<oSheet*> sheets;
      for (cObjectListIterator it(const_cast<cObjectList&>(task.module->GetSheets())); oAny* moduleSheet = it.Current();
           it.Next())
        if (oSheet* child = moduleSheet->ToSheet())
          sheets.push_back(child);
      for (auto it = sheets.rbegin(); it != sheets.rend(); ++it)
        pending.push_back({*it, nullptr, 0, moduleItem});
      continue;
    }
    const QString text = QStringLiteral("Sheet ") + task.sheet->GetName();
    auto* item = new QStandardItem(text);
    item->setData(text, UserRole::SortRole);
    item->setSelectable(true);
    item->setData(ObjectValue(task.sheet), UserRole::SchematicSheetContextRole);
    RegisterObject(item, task.sheet);
    AddAcceptedParent(task.sheet);
    item->setEditable(false);
    if (task.under)
      task.under->appendRow(TreeRow(item, QStringLiteral("Module->Sheet")));
    else
      top = item;
    // Counted by name: the ordered map gives the rows in name order.
    std::map<QString, std::pair<oModule*, int>> modules;
    for (cObjectListIterator it(task.sheet->GetModInsts()); oAny* entry = it.Current(); it.Next()) {
      oModInst* instance = entry->ToModInst();
      oModule* module = instance ? instance->GetModule() : nullptr;
      if (!module)
        continue;
      auto found = modules.emplace(module->GetName(), std::make_pair(module, 0)).first;
      ++found->second.second;
    }
    for (auto it = modules.rbegin(); it != modules.rend(); ++it)
      pending.push_back({nullptr, it->second.first, it->second.second, item});
  }
  return top;
}

void cSchDesignManagerSheetsModel::ProcessChanges(const ObjectSet& inserted, const ObjectSet& removed,
                                                  const ObjectSet& changed, const ParentSet& affectedOwners)
{
  if (rebuildPending)
    return;
  // Sheet texts carry the number of sheets: a new or lost sheet renames them all.
  for (oAny* object : inserted) {
    if (object && (object->ToModInst() || object->ToSheet())) {
      rebuildPending = true;
      return;
    }
  }
  for (oAny* object : removed) {
    if (object && object->ToModInst()) {
      rebuildPending = true;
      return;
    }
  }
  for (oAny* object : changed)
    UpdateObject(object);
  for (oAny* object : affectedOwners)
    UpdateObject(object);
  bool sheetRemoved = false;
  for (oAny* object : removed) {
    QStandardItem* item = object && object->ToSheet() ? ObjectIndexItem(object) : nullptr;
    if (!item)
      continue;
    QStandardItem* parent = item->parent() ? item->parent() : invisibleRootItem();
    for (QStandardItem* cell : parent->takeRow(item->row()))
      if (cell)
        DeleteDetachedTree(cell);
    ForgetObject(object);
    sheetRemoved = true;
  }
  // The remaining sheets are renumbered: their texts follow at the rebuild.
  if (sheetRemoved)
    rebuildPending = true;
}
