/*
 * Lists the placed part instances and module instances of the selected sheets, or of the whole
 * schematic with its modules. Populate picks the sheets, AddSheetContent walks each one once, and
 * AppendRow builds a complete row from the texts of InstanceTexts or ModInstTexts. The
 * FillInstanceRow and FillModInstRow methods write the same texts into a row that already exists.
 * OrderInsertedObjects repeats the order of the fill for objects inserted later, so the two walks
 * have to change together.
 */
#include "UI/SchDesignManager/schdesignmanagerpartsmodel.h"

#include "UI/SchDesignManager/schdesignmanagersheetsmodel.h"
#include "model/o_device.h"
#include "model/o_drawin.h"
#include "model/o_gate.h"
#include "model/o_instan.h"
#include "model/o_librar.h"
#include "model/o_macro.h"
#include "model/o_modinst.h"
#include "model/o_module.h"
#include "model/o_part.h"
#include "model/o_schema.h"
#include "model/o_sheet.h"
#include "model/objecttypes.h"

#include <QItemSelectionModel>
#include <QStandardItem>

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace {

QString OrNoValue(const QString& text)
{
  return text.isEmpty() ? cSchDesignManagerBaseModel::NoValueText() : text;
}

QString SheetNameOf(const oAny* object)
{
  const oSheet* sheet = object ? object->GetSheet() : nullptr;
  return sheet ? sheet->GetName() : QString();
}

}  // namespace

cSchDesignManagerPartsModel::cSchDesignManagerPartsModel(IDesignDocument* document, QObject* parent)
    : cSchDesignManagerBaseModel(document, parent)
{
  setColumnCount(7);
  const char* const headers[] = {"Type", "Name", "Value", "Library", "Device", "Gate", "Footprint", "Sheet", "Module"};
  for (int column = 0; column < 9; ++column) {
    auto* header = new QStandardItem(QString::fromLatin1(headers[column]));
    // The sheet column is neither searched nor offered for searching.
    if (column != 7)
      header->setData(0, UserRole::SortRole);
    setHorizontalHeaderItem(column, header);
  }
}

cSchDesignManagerPartsModel::~cSchDesignManagerPartsModel() = default;

KelvoBaseModelClass::ObjectTypeSet cSchDesignManagerPartsModel::GetObjectTypes() const
{
  return {otInstance, otModuleInstance};
}

// The first text goes to column 1, because column 0 holds the type and is written by SetTypeCell.
// Eight texts thus fill columns 1 to 8. Cells that already exist are reused.
void cSchDesignManagerPartsModel::SetCells(int row, const QStringList& texts)
{
  for (int column = 1; column <= texts.size(); ++column) {
    QStandardItem* cell = item(row, column);
    if (!cell) {
      cell = new QStandardItem;
      setItem(row, column, cell);
    }
    cell->setData(texts[column - 1], Qt::EditRole);
  }
}

// The texts must stand in the order of the headers from Name on, since SetCells and AppendRow
// place them by position alone. Library, value and device come through the part, the footprint
// through the device, and the gate from the instance itself; any link may be missing.
QStringList cSchDesignManagerPartsModel::InstanceTexts(const oInstance* instance)
{
  const oPart* part = instance->GetPart();
  const oLibrary* library = part ? part->GetLibrary() : nullptr;
  const oDevice* device = part ? part->GetDevice() : nullptr;
  const oPackage* package = device ? device->GetPackage() : nullptr;
  const oGate* gate = instance->GetGate();
  return {instance->GetName(),
          part ? part->GetValue() : QString(),
          library ? OrNoValue(library->GetName()) : NoValueText(),
          device ? OrNoValue(device->GetName()) : NoValueText(),
          gate ? OrNoValue(gate->GetName()) : NoValueText(),
          package ? OrNoValue(package->GetName()) : NoValueText(),
          SheetNameOf(instance),
          QString()};
}

// Gives eight texts like InstanceTexts, so both kinds of row fill the same columns. The module's
// name appears twice, under Value and under Module, and the part columns between show the no-value
// text.
QStringList cSchDesignManagerPartsModel::ModInstTexts(const oModInst* instance)
{
  const oModule* module = instance->GetModule();
  const QString moduleName = module ? module->GetName() : QString();
  return {instance->GetName(), moduleName,          NoValueText(), NoValueText(), NoValueText(), NoValueText(),
          SheetNameOf(instance), moduleName};
}

void cSchDesignManagerPartsModel::FillInstanceRow(int row, oInstance* instance)
{
  SetTypeCell(row, instance);
  SetCells(row, InstanceTexts(instance));
  RegisterObject(index(row, 0), instance);
}

void cSchDesignManagerPartsModel::FillModInstRow(int row, oModInst* instance)
{
  SetTypeCell(row, instance);
  SetCells(row, ModInstTexts(instance));
  RegisterObject(index(row, 0), instance);
}

// Column 0 is built here and the texts follow from column 1 on, the same layout that SetTypeCell
// and SetCells give an existing row.
void cSchDesignManagerPartsModel::AppendRow(oAny* object, const QStringList& texts)
{
  // The row is made whole and goes in at once: filled cell by cell under the sorting
  // proxy, every cell sorted the list again, and a paste of hundreds of parts took
  // minutes.
  QList<QStandardItem*> cells;
  auto* type = new QStandardItem;
  const QString name = GetObjectTypeName(object->GetTypeId());
  type->setData(name, Qt::EditRole);
  type->setData(name, Qt::ToolTipRole);
  type->setData(name, UserRole::SortRole);
  type->setData(GetObjectTypeIcon(object->GetTypeId()), Qt::DecorationRole);
  // The object is registered through the item and not through a model index, as the row is not in
  // the model yet and has no index.
  RegisterRowItem(type, object);
  cells << type;
  for (const QString& text : texts) {
    auto* cell = new QStandardItem;
    cell->setData(text, Qt::EditRole);
    cells << cell;
  }
  AppendWholeRow(cells);
}

// Null is allowed: AddSheetContent passes the result of the conversion unchecked, so a list entry
// of another kind is simply left out.
void cSchDesignManagerPartsModel::AddInstance(oInstance* instance)
{
  if (instance)
    AppendRow(instance, InstanceTexts(instance));
}

void cSchDesignManagerPartsModel::AddModInst(oModInst* instance)
{
  if (instance)
    AppendRow(instance, ModInstTexts(instance));
}

void cSchDesignManagerPartsModel::AddSheetContent(oSheet* sheet)
{
  // insert reports false in its second value when the sheet is already in the set, so a repeated
  // sheet stops here before any row is added.
  if (!sheet || !listedSheets.insert(sheet).second)
    return;
  for (cObjectListIterator it(sheet->GetInstances()); oAny* entry = it.Current(); it.Next())
    AddInstance(entry->ToInstance());
  // Module instances follow the instances of their sheet; OrderInsertedObjects relies on the same
  // sequence.
  for (cObjectListIterator it(sheet->GetModInsts()); oAny* entry = it.Current(); it.Next())
    AddModInst(entry->ToModInst());
}

// Lists the schematic's own sheets first and then those of each module, in list order. The
// schematic must not be null; Populate checks it.
void cSchDesignManagerPartsModel::AddAllSheets(oSchematic* schematic)
{
  const auto walk = [this](const cObjectList& sheets) {
    for (cObjectListIterator it(const_cast<cObjectList&>(sheets)); oAny* entry = it.Current(); it.Next()) {
      // The row that stands for all sheets carries no object, so the sheets it covers are recorded
      // as parents one by one here.
      AddAcceptedParent(entry);
      AddSheetContent(entry->ToSheet());
    }
  };
  walk(schematic->GetSheets());
  for (cObjectListIterator it(const_cast<cObjectList&>(schematic->GetModules())); oAny* entry = it.Current();
       it.Next())
    if (oModule* module = entry->ToModule())
      walk(module->GetSheets());
}

void cSchDesignManagerPartsModel::Populate(QItemSelectionModel* sheetSelection)
{
  Clear();
  // Without this, sheets listed by the previous fill would still count as done and would be
  // skipped.
  listedSheets.clear();
  if (!sheetSelection || !GetDocument())
    return;
  CollectSelection(sheetSelection);
  const QModelIndexList chosen = sheetSelection->selectedIndexes();
  bool allSheets = false;
  for (const QModelIndex& index : chosen) {
    // The row for all sheets is known by two signs together: it carries no object and its text
    // equals AllSheetsText. A sheet that merely has the same name still carries its object and is
    // not mistaken for it.
    if (index.column() == 0 && !AnyObjectFromVariant(index.data(UserRole::AnyObjectRole)) &&
        index.data(Qt::DisplayRole).toString() == cSchDesignManagerSheetsModel::AllSheetsText()) {
      allSheets = true;
      break;
    }
  }
  oDrawing* drawing = GetDrawing();
  oAny* root = allSheets && drawing ? drawing->GetRootObject() : nullptr;
  // If the drawing's root is not a schematic, the choice of all sheets has no effect and the loop
  // below handles the selected rows one by one.
  if (oSchematic* schematic = root ? root->ToSchematic() : nullptr) {
    AddAllSheets(schematic);
    // Every sheet has been walked at this point, so sheets selected in addition need no further
    // look.
    return;
  }
  for (const QModelIndex& index : chosen) {
    if (index.column() != 0 || !index.isValid())
      continue;
    oAny* object = AnyObjectFromVariant(index.data(UserRole::AnyObjectRole));
    AddSheetContent(object ? object->ToSheet() : nullptr);
  }
}

// Sorts the objects in place by their position in a walk over the sheets. Without a schematic, or
// when no object's parent is a sheet, the vector is left as it came.
void cSchDesignManagerPartsModel::OrderInsertedObjects(std::vector<oAny*>& objects) const
{
  // The rows an undo brings back take the places the fill gave them, whatever the
  // addresses of their objects: a group delete and its undo left the list in another
  // order, seen wherever the sort leaves rows of one kind as the list has them.
  std::unordered_set<const oAny*> sheets;
  // Only sheets that own one of the objects are gathered, so the walk below can pass over the
  // contents of all others.
  for (const oAny* object : objects)
    if (const oAny* owner = object ? object->Parent() : nullptr)
      if (owner->ToSheet())
        sheets.insert(owner);
  const oDrawing* drawing = GetDrawing();
  oAny* root = drawing ? drawing->GetRootObject() : nullptr;
  oSchematic* schematic = root ? root->ToSchematic() : nullptr;
  if (!schematic || sheets.empty())
    return;
  const std::unordered_set<const oAny*> wanted(objects.begin(), objects.end());
  std::unordered_map<const oAny*, size_t> place;
  const auto walkList = [&](cObjectList& list) {
    // The size of the map before the insertion serves as the next number: the first object met
    // gets 0, the second 1. Entries that are not being inserted use up no number.
    for (cObjectListIterator it(list); oAny* entry = it.Current(); it.Next())
      if (wanted.count(entry))
        place.emplace(entry, place.size());
  };
  const auto walkSheets = [&](const cObjectList& list) {
    for (cObjectListIterator it(const_cast<cObjectList&>(list)); oAny* entry = it.Current(); it.Next())
      if (oSheet* sheet = sheets.count(entry) ? entry->ToSheet() : nullptr) {
        walkList(sheet->GetInstances());
        walkList(sheet->GetModInsts());
      }
  };
  walkSheets(schematic->GetSheets());
  for (cObjectListIterator it(const_cast<cObjectList&>(schematic->GetModules())); oAny* entry = it.Current();
       it.Next())
    if (oModule* module = entry->ToModule())
      walkSheets(module->GetSheets());
  // Objects the walk did not meet keep their order after the others.
  const auto placeOf = [&place](const oAny* object) {
    const auto found = place.find(object);
    // With three objects met, numbered 0 to 2, each of the others gets 3 and so sorts behind them.
    return found == place.end() ? place.size() : found->second;
  };
  // The sort has to be stable, because all objects that were not met compare as equal and would
  // otherwise lose their order.
  std::stable_sort(objects.begin(), objects.end(),
                   [&placeOf](const oAny* a, const oAny* b) { return placeOf(a) < placeOf(b); });
}

// An object with a row of its own refreshes just that row. A part has none, as the rows stand for
// its instances, so a change to it is passed on to each instance that is listed; those on sheets
// not chosen are skipped.
void cSchDesignManagerPartsModel::UpdateObject(oAny* object)
{
  if (ObjectIndexItem(object)) {
    UpdateRow(object);
    return;
  }
  oPart* part = object ? object->ToPart() : nullptr;
  if (!part)
    return;
  for (oInstance* instance : part->GetInstancesByGate())
    if (ObjectIndexItem(instance))
      UpdateRow(instance);
}
