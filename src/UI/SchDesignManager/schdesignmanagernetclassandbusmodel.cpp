/*
 * Keeps a flat two-column table in which a row is either a net class used on a sheet or a bus.
 * Populate and both change handlers lead to AddSheet, which reads the sheet's nets and busses and
 * appends the rows that are not there yet. A class row carries its class, number and sheet in
 * roles of column 0, while a bus row carries its object, and that object is how the searches tell
 * the two apart. The sheet's set in sheetClasses must be emptied before its class rows are
 * rebuilt, since AddSheet passes over numbers already in it.
 */
#include "UI/SchDesignManager/schdesignmanagernetclassandbusmodel.h"

#include "UI/SchDesignManager/schdesignmanagersheetsmodel.h"
#include "checks/designrules.h"
#include "kelvoassert.h"
#include "model/o_bus.h"
#include "model/o_drawin.h"
#include "model/o_list.h"
#include "model/o_module.h"
#include "model/o_net.h"
#include "model/o_schema.h"
#include "model/o_segmen.h"
#include "model/o_sheet.h"
#include "model/o_wire.h"

#include <QItemSelectionModel>
#include <QStandardItem>

#include <unordered_set>

namespace NetClassAndBusDetail {

const int NetClassPointerTypeId = qRegisterMetaType<const cNetClass*>("const cNetClass *");

// The sheet whose class rows an inserted, changed or removed object can change: that of
// a net, or of the net a wire's segment belongs to.
oSheet* AffectedSheetOf(oAny* object)
{
  if (!object)
    return nullptr;
  oNet* net = nullptr;
  if (object->ToWire()) {
    oSegment* segment = object->Parent() ? object->Parent()->ToSegment() : nullptr;
    net = segment ? segment->GetNet() : nullptr;
  } else {
    net = object->ToNet();
  }
  oAny* owner = net ? net->Parent() : nullptr;
  return owner ? owner->ToSheet() : nullptr;
}

// The class of that number when the rules hold one; null otherwise.
const cNetClass* ClassOf(const oDrawing* drawing, int number)
{
  const cDesignRules* rules = drawing ? drawing->GetDesignRules() : nullptr;
  // With 3 classes, 0 to 2 are accepted and -1 or 3 gives null, so callers may pass a net's number
  // unchecked.
  if (!rules || number < 0 || number >= rules->GetNetClassCount())
    return nullptr;
  return rules->GetNetClassConst(number);
}

}  // namespace NetClassAndBusDetail

cSchDesignManagerNetClassAndBusModel::cSchDesignManagerNetClassAndBusModel(IDesignDocument* document,
                                                                           QObject* parent)
    : cSchDesignManagerBaseModel(document, parent)
{
  Q_UNUSED(NetClassAndBusDetail::NetClassPointerTypeId);
  setColumnCount(2);
  const char* const headers[] = {"Type", "Name"};
  for (int column = 0; column < 2; ++column) {
    auto* header = new QStandardItem(QString::fromLatin1(headers[column]));
    header->setData(0, UserRole::SortRole);
    setHorizontalHeaderItem(column, header);
  }
}

cSchDesignManagerNetClassAndBusModel::~cSchDesignManagerNetClassAndBusModel() = default;

// Reads column 0 of the index's row, so an index of either column works. The type check makes a
// bus row, which has no such value, return null.
const cNetClass* cSchDesignManagerNetClassAndBusModel::NetClassOf(const QModelIndex& index)
{
  const QVariant value = index.sibling(index.row(), 0).data(UserRole::NetClassObjectRole);
  return value.userType() == qMetaTypeId<const cNetClass*>() ? value.value<const cNetClass*>() : nullptr;
}

oSheet* cSchDesignManagerNetClassAndBusModel::SheetContextOf(const QModelIndex& index)
{
  const QVariant value = index.sibling(index.row(), 0).data(UserRole::SchematicSheetContextRole);
  return value.userType() == qMetaTypeId<oSheet*>() ? value.value<oSheet*>() : nullptr;
}

bool cSchDesignManagerNetClassAndBusModel::AcceptsObject(oAny* object)
{
  return object && object->ToBus();
}

KelvoBaseModelClass::ObjectTypeSet cSchDesignManagerNetClassAndBusModel::GetObjectTypes() const
{
  return {otBus};
}

void cSchDesignManagerNetClassAndBusModel::Populate(QItemSelectionModel* sheetSelection)
{
  Clear();
  sheetClasses.clear();
  oDrawing* drawing = GetDrawing();
  if (!sheetSelection || !drawing)
    return;
  CollectSelection(sheetSelection);
  for (const QModelIndex& index : sheetSelection->selectedRows(0)) {
    // AddSheet offers only numbers not yet in a sheet's set, so each selected row starts with
    // empty sets. A sheet reached twice, by itself and through the all-sheets row, still gets no
    // double rows because AddSheet looks for existing ones.
    sheetClasses.clear();
    if (!index.isValid() || index.column() != 0)
      continue;
    if (oAny* object = AnyObjectFromVariant(index.data(UserRole::AnyObjectRole))) {
      AddSheet(object);
      continue;
    }
    // A row without an object counts only if its text is that of the all-sheets row; it then
    // expands to the schematic's own sheets, followed by those of each module.
    if (index.data(Qt::DisplayRole).toString() != cSchDesignManagerSheetsModel::AllSheetsText())
      continue;
    oSchematic* schematic = drawing->GetSchematic();
    if (!schematic)
      continue;
    for (cObjectListIterator it(const_cast<cObjectList&>(schematic->GetSheets())); oAny* sheet = it.Current();
         it.Next())
      AddSheet(sheet);
    for (cObjectListIterator it(const_cast<cObjectList&>(schematic->GetModules())); oAny* entry = it.Current();
         it.Next())
      if (oModule* module = entry->ToModule())
        for (cObjectListIterator sheets(const_cast<cObjectList&>(module->GetSheets()));
             oAny* sheet = sheets.Current(); sheets.Next())
          AddSheet(sheet);
  }
}

void cSchDesignManagerNetClassAndBusModel::AddSheet(oAny* object)
{
  oSheet* sheet = object ? object->ToSheet() : nullptr;
  if (!sheet)
    return;
  std::unordered_set<uint8_t>& classes = sheetClasses[sheet];
  const oDrawing* drawing = GetDrawing();
  // The class rows follow the net list's order of first use.
  std::vector<uint8_t> order;
  for (cObjectListIterator it(sheet->GetNets()); oAny* entry = it.Current(); it.Next()) {
    const oNet* net = entry->ToNet();
    if (!net)
      continue;
    const int number = net->GetNetClass();
    // A number the rules do not hold is reported and its net skipped before the cast to uint8_t,
    // so with 4 classes 256 is not taken for class 0.
    if (!NetClassAndBusDetail::ClassOf(drawing, number)) {
      ReportAssertion(QStringLiteral("false"), QString::fromLatin1(KELVO_SOURCE_FILE), __LINE__);
      continue;
    }
    // Nets of class 2, 0 and 2 give the order 2, 0.
    if (classes.insert(uint8_t(number)).second)
      order.push_back(uint8_t(number));
  }
  std::vector<oBus*> busses;
  std::unordered_set<oBus*> seen;
  for (cObjectListIterator it(sheet->GetBusses()); oAny* entry = it.Current(); it.Next())
    if (oBus* bus = entry->ToBus())
      if (seen.insert(bus).second)
        busses.push_back(bus);
  for (uint8_t number : order)
    if (FindNetClassRow(number, sheet) == -1)
      AddNetClass(number, sheet);
  for (oBus* bus : busses)
    if (!ObjectIndexItem(bus))
      AddBus(bus);
}

void cSchDesignManagerNetClassAndBusModel::AddNetClass(uint8_t number, oSheet* sheet)
{
  const cNetClass* netClass = NetClassAndBusDetail::ClassOf(GetDrawing(), number);
  // A class without a name gets no row, and the test stands before the insert so that no blank row
  // is left.
  if (!netClass || netClass->GetName().isEmpty())
    return;
  const int row = rowCount();
  insertRow(row);
  FillNetClassRow(row, number, sheet);
}

void cSchDesignManagerNetClassAndBusModel::FillNetClassRow(int row, uint8_t number, oSheet* sheet)
{
  const cNetClass* netClass = NetClassAndBusDetail::ClassOf(GetDrawing(), number);
  if (!netClass)
    return;
  SetCell(row, 0, NetClassText());
  SetCell(row, 1, netClass->GetName());
  QStandardItem* cell = item(row, 0);
  cell->setData(QVariant::fromValue(netClass), UserRole::NetClassObjectRole);
  cell->setData(int(number), UserRole::NetClassIndexRole);
  cell->setData(QVariant::fromValue(sheet), UserRole::SchematicSheetContextRole);
}

void cSchDesignManagerNetClassAndBusModel::AddBus(oBus* bus)
{
  if (!bus)
    return;
  const int row = rowCount();
  insertRow(row);
  FillBusRow(row, bus);
}

void cSchDesignManagerNetClassAndBusModel::FillBusRow(int row, oBus* bus)
{
  SetCell(row, 0, BusText());
  SetCell(row, 1, bus->GetName());
  RegisterObject(index(row, 0), bus);
}

int cSchDesignManagerNetClassAndBusModel::FindNetClassRow(uint8_t number, const oSheet* sheet) const
{
  for (int row = 0; row < rowCount(); ++row) {
    const QModelIndex cell = index(row, 0);
    // A bus row has no class number, and a missing role converts to 0, which can be a real class,
    // so rows with an object are passed over first.
    if (AnyObjectFromVariant(cell.data(UserRole::AnyObjectRole)))
      continue;
    if (uint8_t(cell.data(UserRole::NetClassIndexRole).toInt()) == number && SheetContextOf(cell) == sheet)
      return row;
  }
  return -1;
}

// Removing a row shifts those below it up, so the scan starts again from row 0 after each removal;
// running on would skip the row that moved into the gap. Bus rows carry an object and stay.
int cSchDesignManagerNetClassAndBusModel::RemoveNetClassRowsOfSheet(const oSheet* sheet)
{
  int removed = 0;
  for (bool found = true; found;) {
    found = false;
    for (int row = 0; row < rowCount(); ++row) {
      const QModelIndex cell = index(row, 0);
      if (!AnyObjectFromVariant(cell.data(UserRole::AnyObjectRole)) && SheetContextOf(cell) == sheet) {
        removeRow(row);
        ++removed;
        found = true;
        break;
      }
    }
  }
  return removed;
}

// Works in two stages: bus rows are added, updated or removed one by one while the touched sheets
// are collected, then the class rows of each such sheet are rebuilt once, however many of its nets
// changed.
void cSchDesignManagerNetClassAndBusModel::ProcessChanges(const ObjectSet& inserted, const ObjectSet& removed,
                                                          const ObjectSet& changed, const ParentSet& affectedOwners)
{
  std::vector<oSheet*> sheets;
  std::unordered_set<oSheet*> seen;
  const auto note = [&sheets, &seen](oAny* object) {
    if (oSheet* sheet = NetClassAndBusDetail::AffectedSheetOf(object))
      if (seen.insert(sheet).second)
        sheets.push_back(sheet);
  };
  for (oAny* object : inserted) {
    note(object);
    if (!ObjectIndexItem(object) && AcceptsObject(object))
      AddObject(object);
  }
  for (oAny* object : changed) {
    note(object);
    UpdateObject(object);
  }
  for (oAny* object : affectedOwners)
    UpdateObject(object);
  for (oAny* object : removed) {
    // Finding the sheet reads the removed object and its parents, so they must still exist when
    // the batch is processed.
    note(object);
    QStandardItem* cell = ObjectIndexItem(object);
    // The row goes only if it holds this very object. removeRow deletes the cell, so it must not
    // be used afterwards.
    if (cell && AnyObjectFromVariant(cell->data(UserRole::AnyObjectRole)) == object) {
      removeRow(cell->row());
      ForgetObject(object);
    }
  }
  for (oSheet* sheet : sheets) {
    // The old rows must go first or FindNetClassRow would find them, and the set must be empty or
    // AddSheet would offer no known class. The new rows land at the end of the table, below bus
    // rows already there.
    RemoveNetClassRowsOfSheet(sheet);
    sheetClasses[sheet].clear();
    AddSheet(sheet);
  }
}

void cSchDesignManagerNetClassAndBusModel::ProcessNetClassChanges(const std::vector<int>& added,
                                                                  const std::vector<int>& removed,
                                                                  const std::vector<int>&)
{
  oDrawing* drawing = GetDrawing();
  if (!drawing || (added.empty() && removed.empty()))
    return;
  oSheet* sheet = drawing->GetCurrentSheet();
  if (!sheet)
    return;
  // Emptied so that AddSheet considers the classes of the sheet's nets again; rows still present
  // are found and not doubled.
  sheetClasses[sheet].clear();
  AddSheet(sheet);
}
