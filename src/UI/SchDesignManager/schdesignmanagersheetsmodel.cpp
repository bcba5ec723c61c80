#include "UI/SchDesignManager/schdesignmanagersheetsmodel.h"

#include "model/o_drawin.h"
#include "model/o_modinst.h"
#include "model/o_module.h"
#include "model/o_schema.h"
#include "model/o_sheet.h"
#include "dialogs/widgets/contextmenuheaderview.h"

#include <QCoreApplication>
#include <QStandardItem>

#include <map>

namespace {

QList<QStandardItem*> TreeRow(QStandardItem* first, const QString& second)
{
  auto* type = new QStandardItem(second);
  if (!second.isEmpty())
    type->setData(second, UserRole::SortRole);
  type->setEditable(false);
  return {first, type};
}

}  // namespace

cSchDesignManagerSheetsModel::cSchDesignManagerSheetsModel(IDesignDocument* document, QObject* parent)
    : cSchDesignManagerBaseModel(document, parent)
{
  UpdateHeaders();
  Refresh();
}

cSchDesignManagerSheetsModel::~cSchDesignManagerSheetsModel() = default;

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
  const QString text = QStringLiteral("Sheet ") + sheet->GetName();
  auto* item = new QStandardItem(text);
  item->setData(text, UserRole::SortRole);
  item->setSelectable(true);
  item->setData(ObjectValue(sheet), UserRole::SchematicSheetContextRole);
  RegisterObject(item, sheet);
  AddAcceptedParent(sheet);

  // Counted by name: the ordered map gives the rows in name order.
  std::map<QString, std::pair<oModule*, int>> modules;
  for (cObjectListIterator it(sheet->GetModInsts()); oAny* entry = it.Current(); it.Next()) {
    oModInst* instance = entry->ToModInst();
    oModule* module = instance ? instance->GetModule() : nullptr;
    if (!module)
      continue;
    auto found = modules.emplace(module->GetName(), std::make_pair(module, 0)).first;
    ++found->second.second;
  }
  for (const auto& entry : modules) {
    oModule* module = entry.second.first;
    const QString moduleText = entry.first + QStringLiteral("(%1)").arg(entry.second.second);
    auto* moduleItem = new QStandardItem(moduleText);
    moduleItem->setData(moduleText, UserRole::SortRole);
    RegisterObject(moduleItem, module);
    AddAcceptedParent(module);
    moduleItem->setEditable(false);
    for (cObjectListIterator it(const_cast<cObjectList&>(module->GetSheets())); oAny* moduleSheet = it.Current();
         it.Next())
      if (oSheet* child = moduleSheet->ToSheet())
        moduleItem->appendRow(TreeRow(CreateSheetItem(child), QStringLiteral("Module->Sheet")));
    item->appendRow(TreeRow(moduleItem, QStringLiteral("Module")));
  }
  item->setEditable(false);
  return item;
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
    parent->removeRow(item->row());
    ForgetObject(object);
    sheetRemoved = true;
  }
  // The remaining sheets are renumbered: their texts follow at the rebuild.
  if (sheetRemoved)
    rebuildPending = true;
}
