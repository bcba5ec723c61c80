/*
 * Lists the nets that belong to selected net classes or are named by selected buses, and shows for
 * each the sheets and frame cells it occupies. Populate first lets CollectSelection record what
 * later insertions may match, then adds the nets row by row through AddNet and FillNetRow.
 * AcceptsObject reads the class flags recorded there. During a fill, FindSheetNet answers from a
 * temporary name index that Populate owns; at other times it asks the sheet directly.
 */
#include "UI/SchDesignManager/schdesignmanagernetsmodel.h"

#include "UI/SchDesignManager/schdesignmanagernetclassandbusmodel.h"
#include "geometry/busnames.h"
#include "model/o_bus.h"
#include "model/o_list.h"
#include "model/o_net.h"
#include "model/o_schema.h"
#include "model/o_sheet.h"

#include <QItemSelectionModel>
#include <QStandardItem>
#include <QStringList>

namespace NetsModelDetail {

bool SheetHasNetOfClass(oSheet* sheet, int number)
{
  for (cObjectListIterator it(sheet->GetNets()); oAny* entry = it.Current(); it.Next())
    if (const oNet* net = entry->ToNet())
      if (net->GetNetClass() == number)
        return true;
  return false;
}

// A cell is created on first use and reused afterwards, so refreshing a row replaces the text
// without dropping other data held by the item.
void SetText(QStandardItemModel& model, int row, int column, const QString& text)
{
  QStandardItem* cell = model.item(row, column);
  if (!cell) {
    cell = new QStandardItem;
    model.setItem(row, column, cell);
  }
  cell->setData(text, Qt::EditRole);
}

// Row numbers are shown as letters from A.
QString RowLetter(uint8_t row)
{
  // The letter A has code 65, so row 1 gives A and row 3 gives C; rows therefore count from 1.
  return QString(QChar(64 + row));
}

}  // namespace NetsModelDetail

cSchDesignManagerNetsModel::cSchDesignManagerNetsModel(IDesignDocument* document, QObject* parent)
    : cSchDesignManagerBaseModel(document, parent)
{
  setColumnCount(5);
  const char* const headers[] = {"Type", "Name", "Sheet", "Row", "Column"};
  for (int column = 0; column < 5; ++column) {
    auto* header = new QStandardItem(QString::fromLatin1(headers[column]));
    if (column < 2)
      header->setData(0, UserRole::SortRole);
    setHorizontalHeaderItem(column, header);
  }
}

cSchDesignManagerNetsModel::~cSchDesignManagerNetsModel() = default;

KelvoBaseModelClass::ObjectTypeSet cSchDesignManagerNetsModel::GetObjectTypes() const
{
  return {otNet};
}

// The range check comes before the array access: a class number of -1 or 16 is refused and never
// used as an index into the 16 flags.
bool cSchDesignManagerNetsModel::AcceptsObject(oAny* object)
{
  const oNet* net = object ? object->ToNet() : nullptr;
  if (!net)
    return false;
  const int number = net->GetNetClass();
  return number >= 0 && number < NetClassCount && selectedClasses[number];
}

void cSchDesignManagerNetsModel::CollectSelection(QItemSelectionModel* selection)
{
  if (!selection)
    return;
  for (const QModelIndex& index : selection->selectedIndexes()) {
    if (!index.isValid() || index.column() != 0)
      continue;
    // A row that carries an object is recorded as a parent; a class row carries none and is
    // described by its class number and sheet instead.
    if (oAny* object = AnyObjectFromVariant(index.data(UserRole::AnyObjectRole))) {
      AddAcceptedParent(object);
      continue;
    }
    // toInt gives 0 when the role is absent, and 0 is also a valid class number, so the number
    // alone does not prove a class row. The sheet must be found as well.
    const int number = index.data(UserRole::NetClassIndexRole).toInt();
    oSheet* sheet = cSchDesignManagerNetClassAndBusModel::SheetContextOf(index);
    if (sheet && number >= 0 && number < NetClassCount && NetsModelDetail::SheetHasNetOfClass(sheet, number))
      selectedClasses[number] = true;
  }
}

// Within a fill, the first question about a sheet indexes all its nets and later ones are hash
// lookups. When two nets of a sheet share a name, the contains check keeps the first in list
// order.
oNet* cSchDesignManagerNetsModel::FindSheetNet(oSheet* sheet, const QString& name)
{
  if (!fillIndex)
    return sheet->FindNet(name);
  auto entry = fillIndex->find(sheet);
  if (entry == fillIndex->end()) {
    entry = fillIndex->emplace(sheet, QHash<QString, oNet*>()).first;
    for (cObjectListIterator it(sheet->GetNets()); oAny* object = it.Current(); it.Next())
      if (oNet* net = object->ToNet())
        if (!entry->second.contains(net->GetName()))
          entry->second.insert(net->GetName(), net);
  }
  return entry->second.value(name, nullptr);
}

void cSchDesignManagerNetsModel::Populate(QItemSelectionModel* classSelection)
{
  Clear();
  // The flags are cleared before the early return, so that AcceptsObject does not go on accepting
  // nets of classes chosen earlier.
  ClearClassFlags();
  if (!classSelection || !GetDrawing())
    return;
  // Every row looks its name up on every sheet of its owner.
  std::unordered_map<const oSheet*, QHash<QString, oNet*>> index;
  // The map is local to this function, so the pointer must not outlive the call.
  fillIndex = &index;
  // The guard is declared after the map and so destroyed before it. Its destructor resets
  // fillIndex on every way out, including an exception, and FindSheetNet never sees a dangling
  // pointer.
  struct tIndexScope {
    std::unordered_map<const oSheet*, QHash<QString, oNet*>>*& index;
    ~tIndexScope() { index = nullptr; }
  } scope{fillIndex};
  CollectSelection(classSelection);
  for (const QModelIndex& index : classSelection->selectedRows(0)) {
    if (!index.isValid() || index.column() != 0)
      continue;
    if (oAny* object = AnyObjectFromVariant(index.data(UserRole::AnyObjectRole))) {
      if (oBus* bus = object->ToBus())
        AddNetsOfBus(bus);
      // A row with an object is finished here even if the object is no bus; otherwise it would go
      // on to be read as a class row.
      continue;
    }
    const int number = index.data(UserRole::NetClassIndexRole).toInt();
    oSheet* sheet = cSchDesignManagerNetClassAndBusModel::SheetContextOf(index);
    if (!sheet)
      continue;
    for (cObjectListIterator it(sheet->GetNets()); oAny* entry = it.Current(); it.Next())
      if (oNet* net = entry->ToNet())
        if (net->GetNetClass() == number)
          AddNet(net);
  }
}

// Names are looked up only on the sheet that holds the bus. A member name without a net there is
// skipped, and a bus name that does not parse adds nothing.
void cSchDesignManagerNetsModel::AddNetsOfBus(oBus* bus)
{
  oAny* owner = bus ? bus->Parent() : nullptr;
  oSheet* sheet = owner ? owner->ToSheet() : nullptr;
  if (!sheet)
    return;
  // The name is parsed in upper case, so a bus called data is read as DATA.
  cBusName name(bus->GetName().toUpper());
  if (!name.Parse())
    return;
  for (const auto& member : name.GetMembers())
    for (const QString& netName : member->GetNetNames())
      if (oNet* net = FindSheetNet(sheet, netName))
        AddNet(net);
}

void cSchDesignManagerNetsModel::AddNet(oNet* net)
{
  // A net reached twice in one fill (twice by one bus, by two busses, or by a bus and a
  // class) keeps the one row that updates and removals find.
  if (!net || ObjectIndexItem(net))
    return;
  const int row = rowCount();
  insertRow(row);
  FillNetRow(row, net);
}

// Writes the whole row, also when it is refreshed. A net on sheets 1 and 3, in columns 2 to 4 of
// row A on the first and in column 5 of rows B to C on the other, shows 1,3 as sheets, (A,B..C) as
// rows and (2..4,5) as columns.
void cSchDesignManagerNetsModel::FillNetRow(int row, oNet* net)
{
  using NetsModelDetail::SetText;
  SetTypeCell(row, net);
  SetText(*this, row, 1, net->GetName());
  QStringList sheets, rows, columns;
  // The net's parent is its sheet, and the sheet's parent is the schematic or module whose sheets
  // are searched for nets of the same name.
  oAny* sheetOwner = net->Parent() ? net->Parent()->Parent() : nullptr;
  if (oSchematicBase* schematic = sheetOwner ? sheetOwner->ToSchematicBase() : nullptr) {
    int number = 0;
    for (cObjectListIterator it(const_cast<cObjectList&>(schematic->GetSheets())); oAny* entry = it.Current();
         it.Next()) {
      // Counted before any entry is skipped, so the number is the sheet's position in the list and
      // not a count of matches.
      ++number;
      oSheet* sheet = entry->ToSheet();
      const oNet* sheetNet = sheet ? FindSheetNet(sheet, net->GetName()) : nullptr;
      if (!sheetNet)
        continue;
      uint8_t c1 = 0, r1 = 0, c2 = 0, r2 = 0;
      sheetNet->GetFrameReference(c1, r1, 2);
      sheetNet->GetFrameReference(c2, r2, 3);
      QString rowText, columnText;
      // A first column of 0 leaves both texts empty. They are still appended below, so the entries
      // of the three lists keep matching by position.
      if (c1 != 0) {
        columnText = QString::number(c1);
        if (c2 != c1)
          columnText += QStringLiteral("..%2").arg(c2);
        rowText = NetsModelDetail::RowLetter(r1);
        if (r2 != r1)
          rowText += QStringLiteral("..%2").arg(NetsModelDetail::RowLetter(r2));
      }
      sheets << QString::number(number);
      rows << rowText;
      columns << columnText;
    }
  }
  const auto bracketed = [](const QStringList& list) {
    return list.isEmpty() ? NoValueText() : QStringLiteral("(") + list.join(QLatin1Char(',')) + QStringLiteral(")");
  };
  SetText(*this, row, 2, sheets.join(QLatin1Char(',')));
  SetText(*this, row, 3, bracketed(rows));
  SetText(*this, row, 4, bracketed(columns));
  RegisterObject(index(row, 0), net);
}
