/*
 * Keeps a list model whose rows stand for design objects in step with the design. A full fill
 * clears the rows, may take its accepted parents from a master list's selection, and appends rows
 * by object kind; a partial update adds, refills and removes single rows. Two links tie rows to
 * objects: objectMap leads from an object to its item, and the item's AnyObjectRole leads back.
 * The map holds plain pointers to items the model deletes, so whoever removes a row must also
 * erase its object there. Accepts admits objects through parentSet.
 */
#include "UI/kelvobasemodel.h"

#include "Document/DesignDocument.h"
#include "dialogs/widgets/contextmenuheaderview.h"
#include "geometry/units.h"
#include "model/o_attribute.h"
#include "model/o_boardgroup.h"
#include "model/o_bus.h"
#include "model/o_circle.h"
#include "model/o_connec.h"
#include "model/o_contac.h"
#include "model/o_dimension.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "model/o_frame.h"
#include "model/o_hole.h"
#include "model/o_instan.h"
#include "model/o_junction.h"
#include "model/o_label.h"
#include "model/o_macro.h"
#include "model/o_modinst.h"
#include "model/o_net.h"
#include "model/o_pinref.h"
#include "model/o_probe.h"
#include "model/o_rectangle.h"
#include "model/o_schema.h"
#include "model/o_schematicgroup.h"
#include "model/o_segmen.h"
#include "model/o_sheet.h"
#include "model/o_signal.h"
#include "model/o_text.h"
#include "model/o_via.h"
#include "model/o_wire.h"
#include "settings.h"

#include <QAbstractProxyModel>
#include <QItemSelectionModel>
#include <QStandardItem>

#include <algorithm>
#include <vector>

namespace {

// Registered once, before the first model exists, so that queued signals and the
// meta-object system know the object types by their names.
const int AnyObjectTypeId = qRegisterMetaType<oAny*>("oAny *");
const int AnyObjectVectorTypeId = qRegisterMetaType<std::vector<oAny*>>("std::vector<oAny *>");

}  // namespace

// A value stored under another type goes through QVariant's own conversion; an invalid value or
// one that cannot convert gives null.
oAny* AnyObjectFromVariant(const QVariant& value)
{
  if (!value.isValid())
    return nullptr;
  if (value.userType() == AnyObjectTypeId)
    return value.value<oAny*>();
  return value.canConvert<oAny*>() ? value.value<oAny*>() : nullptr;
}

KelvoBaseModelClass::KelvoBaseModelClass(IDesignDocument* document, QObject* parent)
    : QStandardItemModel(parent),
      document(document),
      lockedIcon(QStringLiteral(":/qss/icons/checkbox_active_disabled.svg")),
      unlockedIcon(QStringLiteral(":/qss/icons/checkbox_disabled.svg"))
{
  // Only the registration done by the constant's initializer matters; this line merely counts as a
  // use of it.
  Q_UNUSED(AnyObjectVectorTypeId);
  if (oDrawing* drawing = GetDrawing())
    propertyTable.SetDrawing(drawing);
}

Qt::ItemFlags KelvoBaseModelClass::flags(const QModelIndex& index) const
{
  // Takes editing away from every cell, whatever flags its item carries, so row code need not do
  // it item by item.
  return QStandardItemModel::flags(index) & ~Qt::ItemIsEditable;
}

oDrawing* KelvoBaseModelClass::GetDrawing() const
{
  // Null for a null document and for one that is not a drawing, so callers test the result.
  return dynamic_cast<oDrawing*>(document);
}

oBoard* KelvoBaseModelClass::GetBoard() const
{
  const oDrawing* drawing = GetDrawing();
  return drawing ? drawing->GetBoard() : nullptr;
}

void KelvoBaseModelClass::Populate(const QString& name, QItemSelectionModel* master)
{
  // The name and headers are in place before the rows are built. Unlike RebuildInOneReset, this
  // lets the views hear of each change as it happens.
  modelName = name;
  UpdateHeaders();
  Rebuild(master);
}

oBoard* KelvoBaseModelClass::BeginRebuild(QItemSelectionModel* master)
{
  // Cleared before the master is looked at: a null master leaves an empty list. Null comes back
  // both for that and for a drawing without a board.
  Clear();
  if (!master)
    return nullptr;
  CollectSelection(master);
  return GetBoard();
}

QStandardItem* KelvoBaseModelClass::RowItemOf(oAny* object) const
{
  const auto found = objectMap.find(object);
  return found == objectMap.end() ? nullptr : found->second;
}

bool KelvoBaseModelClass::Accepts(oAny* object)
{
  if (!object || !object->Parent())
    return false;
  // The owner is taken through ParentObjectOf, so a contact in an element's package is accepted
  // when the element is in parentSet.
  return parentSet.count(ParentObjectOf(object)) != 0;
}

QItemSelection KelvoBaseModelClass::SelectionFor(oAny* object)
{
  return QItemSelection();
}

void KelvoBaseModelClass::CollectSelection(QItemSelectionModel* selection)
{
  if (!selection)
    return;
  // A selected row gives one index per selected cell; column 0 alone stands for the row. The
  // objects are added to parentSet, which is not emptied here.
  for (const QModelIndex& index : selection->selectedIndexes())
    if (index.column() == 0)
      if (oAny* object = AnyObjectFromVariant(index.data(UserRole::AnyObjectRole)))
        parentSet.insert(object);
}

void KelvoBaseModelClass::AddPinnedSortText(const QString& text, bool last)
{
  (last ? sortLast : sortFirst) << text;
}

void KelvoBaseModelClass::SetDrawing(IDesignDocument* newDocument)
{
  // The property table gets the new drawing before UpdateHeaders, which may build its columns from
  // that table. There is no master at this point, so a Rebuild that starts with BeginRebuild ends
  // with an empty list.
  ResetQuietly([this, newDocument] {
    document = newDocument;
    if (oDrawing* drawing = GetDrawing())
      propertyTable.SetDrawing(drawing);
    UpdateHeaders();
    Rebuild(nullptr);
  });
}

void KelvoBaseModelClass::RebuildInOneReset(QItemSelectionModel* master)
{
  ResetQuietly([this, master] { Rebuild(master); });
}

void KelvoBaseModelClass::ResetQuietly(const std::function<void()>& refill)
{
  // The views learn of everything from the reset: the row, cell and header signals of
  // the refill itself would reach proxies whose mappings the reset is about to drop.
  beginResetModel();
  const bool wasBlocked = blockSignals(true);
  refill();
  // Unblocked before endResetModel, whose signal would otherwise be lost and leave the views
  // waiting inside a reset. Restoring the old state keeps an outer block in force.
  blockSignals(wasBlocked);
  endResetModel();
}

void KelvoBaseModelClass::AppendWholeRow(const QList<QStandardItem*>& cells)
{
  // While a partial update gathers, the row waits in gatheredRows and is not yet in the model.
  if (gatheringRows)
    gatheredRows.push_back(cells);
  else
    appendRow(cells);
}

void KelvoBaseModelClass::AppendGatheredRows()
{
  if (gatheredRows.empty())
    return;
  // The member is emptied first, so the rows cannot be appended a second time if a signal below
  // leads back here.
  std::vector<QList<QStandardItem*>> rows;
  rows.swap(gatheredRows);
  int columns = columnCount();
  for (const QList<QStandardItem*>& cells : rows)
    columns = std::max(columns, int(cells.size()));
  // Columns are widened now, while signals still pass. A wider row appended below would add the
  // columns silently: with 4 columns and a row of 6 cells, the views would never learn of the last
  // two.
  if (columns > columnCount())
    setColumnCount(columns);
  // The views and proxies learn of the rows from one insertion around them, the model's
  // own row signals held back: told row by row, a sorting proxy placed each row and
  // renumbered its whole mapping, and the undo of a group delete of thousands of parts
  // spent its time there.
  const int first = rowCount();
  // The last row is inclusive: 3 rows added to a list of 10 are announced as 10 to 12. Exactly
  // that many must follow.
  beginInsertRows(QModelIndex(), first, first + int(rows.size()) - 1);
  const bool wasBlocked = blockSignals(true);
  for (const QList<QStandardItem*>& cells : rows)
    appendRow(cells);
  blockSignals(wasBlocked);
  endInsertRows();
}

void KelvoBaseModelClass::UpdateObject(oAny* object)
{
  if (QStandardItem* item = RowItemOf(object))
    RefillObjectRow(object, item);
}

// Brings the list up to date in a fixed order: new rows, then refills of changed objects and
// parents, then removals. An inserted object that already has a row or is not accepted is passed
// over.
void KelvoBaseModelClass::ApplyPartialUpdate(const ObjectSet& inserted, const ObjectSet& removed,
                                             const ObjectSet& changed, const ParentSet& parents)
{
  if (AppendsWholeRows()) {
    std::vector<oAny*> added;
    for (oAny* object : inserted)
      if (!RowItemOf(object) && Accepts(object))
        added.push_back(object);
    if (added.size() > 1)
      OrderInsertedObjects(added);
    gatheringRows = true;
    // Asked again because adding an earlier object may have registered this one meanwhile.
    for (oAny* object : added)
      if (!RowItemOf(object))
        AddObjectRows(object);
    gatheringRows = false;
    // Must come before the refills, which ask an item for its row number; a gathered item has none
    // until it is in the model.
    AppendGatheredRows();
  } else {
    for (oAny* object : inserted)
      if (!RowItemOf(object) && Accepts(object))
        AddObjectRows(object);
  }
  for (oAny* object : changed)
    UpdateObject(object);
  for (oAny* object : parents)
    UpdateObject(object);
  // The top-level rows of removed objects go in runs of neighbouring rows, found through
  // their items: a group delete of thousands of objects searched the list and told the
  // views and proxies for each.
  std::vector<int> rows;
  for (oAny* object : removed) {
    QStandardItem* item = RowItemOf(object);
    if (!item)
      continue;
    // Only a top-level item of this model in column 0 that still carries the object can be removed
    // by its row number. Anything else is left to the search in RemoveObjectRow.
    if (!object || item->parent() || item->model() != this || item->column() != 0 ||
        AnyObjectFromVariant(item->data(UserRole::AnyObjectRole)) != object) {
      RemoveObjectRow(object);
      continue;
    }
    rows.push_back(item->row());
    objectMap.erase(object);
  }
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  // Works from the bottom up, so the row numbers still to come stay valid. Rows 2, 3, 4, 7, 9 go
  // as three calls: row 9, row 7, then three rows from row 2.
  for (size_t end = rows.size(); end > 0;) {
    size_t start = end - 1;
    while (start > 0 && rows[start - 1] + 1 == rows[start])
      --start;
    removeRows(rows[start], int(end - start));
    end = start;
  }
}

void KelvoBaseModelClass::CollectChangedParents(const ObjectSet& inserted, const ObjectSet& removed,
                                                const ObjectSet& changed, ParentSet& out)
{
  for (const ObjectSet* objects : {&inserted, &changed, &removed})
    for (oAny* object : *objects)
      if (oAny* parent = ParentObjectOf(object))
        out.insert(parent);
  // A parent that is itself removed needs no refill, so it is taken out after all parents have
  // been collected.
  for (oAny* object : removed)
    out.erase(object);
}

QItemSelection KelvoBaseModelClass::SelectionForInView(oAny* object, const QAbstractItemModel* viewModel)
{
  std::vector<const QAbstractProxyModel*> proxies;
  const QAbstractItemModel* model = viewModel;
  // Collects the proxies from the view inwards, down to the source model. A view that ends at
  // another model gets an empty selection.
  while (const auto* proxy = qobject_cast<const QAbstractProxyModel*>(model)) {
    proxies.push_back(proxy);
    model = proxy->sourceModel();
  }
  if (model != this)
    return QItemSelection();
  QItemSelection selection = SelectionFor(object);
  // Mapping runs the other way, from this model outwards: for a filter over a sorter over this
  // model, the sorter maps first and the filter second.
  for (auto proxy = proxies.rbegin(); proxy != proxies.rend(); ++proxy)
    selection = (*proxy)->mapSelectionFromSource(selection);
  return selection;
}

void KelvoBaseModelClass::RemoveObjectRow(oAny* object)
{
  // Fixed rows carry no object: a null one would find them.
  if (!object)
    return;
  // Looks only at top-level rows and stops at the first match; an object without such a row leaves
  // objectMap as it is.
  for (int row = 0; row < rowCount(); ++row) {
    if (AnyObjectFromVariant(index(row, 0).data(UserRole::AnyObjectRole)) == object) {
      removeRow(row);
      objectMap.erase(object);
      return;
    }
  }
}

void KelvoBaseModelClass::AddHeader(const QString& text)
{
  // The number of headers so far is the new header's column, so the calls must follow the column
  // order. Column 0 cannot be hidden.
  const int column = int(headerTexts.size());
  if (column >= columnCount())
    setColumnCount(column + 1);
  setHeaderData(column, Qt::Horizontal, text, Qt::EditRole);
  setHeaderData(column, Qt::Horizontal, int(DelegateType::None), UserRole::DelegateTypeRole);
  setHeaderData(column, Qt::Horizontal, int(column == 0 ? HideableType::AlwaysShow : HideableType::Hideable),
                UserRole::HideableRole);
  headerTexts.push_back(text);
}

QString KelvoBaseModelClass::UnitName() const
{
  const oDrawing* drawing = GetDrawing();
  if (!drawing)
    return QString();
  const int unit = drawing->GetGrid().GetUnit();
  // The length delegates show any other unit code in inches; the header says so too.
  return QString::fromLatin1(UnitNames[unit >= unitMic && unit <= unitInch ? unit : unitInch]);
}

void KelvoBaseModelClass::Clear()
{
  // Removes rows rather than calling the model's own clear(), which would take the headers and
  // columns too. The map is emptied with them because its items are now deleted.
  removeRows(0, rowCount());
  objectMap.clear();
  parentSet.clear();
}

void KelvoBaseModelClass::RegisterRowObject(const QModelIndex& index, oAny* object)
{
  RegisterRowItem(itemFromIndex(index), object);
}

void KelvoBaseModelClass::SetPropertyTableHeaders(const std::function<void(int column)>& setHeaderFromTable)
{
  const int properties = propertyTable.GetColumnCount();
  // A table without properties leaves the model without columns, the type column included.
  if (properties < 1) {
    removeColumns(0, columnCount());
    return;
  }
  // The type column stands in front of the properties: 5 properties give 6 columns, and property
  // columns start at 1.
  setColumnCount(properties + 1);
  setHeaderData(0, Qt::Horizontal, QStringLiteral("Type"), Qt::EditRole);
  // Column 0 shows an icon and has its text in the tooltip, so its header names the tooltip role
  // for sorting where the others name the display role.
  setHeaderData(0, Qt::Horizontal, int(Qt::ToolTipRole), UserRole::SortRole);
  setHeaderData(0, Qt::Horizontal, int(HideableType::AlwaysShow), UserRole::HideableRole);
  for (int column = 1; column <= properties; ++column) {
    setHeaderFromTable(column);
    setHeaderData(column, Qt::Horizontal, int(Qt::DisplayRole), UserRole::SortRole);
    setHeaderData(column, Qt::Horizontal, int(column == 1 ? HideableType::AlwaysShow : HideableType::Hideable),
                  UserRole::HideableRole);
  }
}

void KelvoBaseModelClass::CopyPropertyTableRow(int row)
{
  for (int column = 0; column < columnCount(); ++column) {
    // The table is asked with this model's index, so its rows and columns must line up with the
    // ones here.
    const QModelIndex cell = index(row, column);
    if (column == 0) {
      setData(cell, propertyTable.data(cell, Qt::DecorationRole), Qt::DecorationRole);
      setData(cell, propertyTable.data(cell, Qt::ToolTipRole), Qt::ToolTipRole);
    } else {
      setData(cell, propertyTable.data(cell, Qt::DisplayRole), Qt::DisplayRole);
    }
    setData(cell, propertyTable.data(cell, Qt::UserRole), UserRole::SortRole);
  }
}

void KelvoBaseModelClass::RegisterRowItem(QStandardItem* item, oAny* object)
{
  if (!item)
    return;
  // Registering an object again points the map at the newer item; the older one keeps its object
  // data but is no longer found through the map.
  objectMap[object] = item;
  item->setData(ObjectValue(object), UserRole::AnyObjectRole);
}

QVariant KelvoBaseModelClass::ObjectValue(oAny* object)
{
  return QVariant::fromValue(object);
}

QString KelvoBaseModelClass::ObjectName(const oAny* object)
{
  return object ? object->GetName() : QString();
}

QString KelvoBaseModelClass::SignalNameOf(const oAny* object)
{
  // A contact lies in its package, not in its signal: it knows the signal through its
  // contact reference.
  const oContact* contact = object ? object->ToContact() : nullptr;
  const oSignal* signal = contact ? contact->Signal() : object ? object->GetSignal() : nullptr;
  return signal ? signal->GetName() : QString();
}

QString KelvoBaseModelClass::LayerText(const oAny* object)
{
  if (!object)
    return QString();
  if (object->ToElement())
    return object->GetLayerName(1);
  if (const oVia* via = object->ToVia()) {
    // The span packs two layers counted from 0, the first in the low four bits and the second
    // above them: 0xF0 gives the names of layers 1 and 16, joined by a dash.
    const cViaSpan span = via->GetSpan();
    return QStringLiteral("%1-%2").arg(object->GetLayerName((span & 0x0F) + 1),
                                       object->GetLayerName((span >> 4) + 1));
  }
  return object->GetLayerName(object->GetLayer());
}

bool KelvoBaseModelClass::IsOnShownLayer(const oAny* object) const
{
  const oDrawing* drawing = GetDrawing();
  if (!object || !drawing)
    return false;
  // Elements are judged by layer 1 and vias by layer 18, whatever layer they report themselves.
  const int layer = object->ToElement() ? 1 : object->ToVia() ? 18 : object->GetLayer();
  return drawing->GetSettings().GetLayerInfo().IsShown(layer);
}

int KelvoBaseModelClass::AppendItemRow(oAny* object)
{
  // A null object or one on a hidden layer gets no row, and the caller must check for -1 before
  // filling cells. Showing all layers skips the layer test.
  if (!object || (!GetShowAllLayers() && !IsOnShownLayer(object)))
    return -1;
  const int row = rowCount();
  insertRow(row);
  return row;
}

oAny* KelvoBaseModelClass::ParentObjectOf(const oAny* object)
{
  oAny* owner = object ? object->Parent() : nullptr;
  // Skips the package between a part and its contents: a contact in an element's package gives the
  // element. A package that lies in no element is returned itself.
  if (owner && owner->ToPackage() && owner->Parent() && owner->Parent()->ToElement())
    return owner->Parent();
  return owner;
}

oElement* KelvoBaseModelClass::OwningElementOf(const oAny* object)
{
  oAny* owner = object ? object->Parent() : nullptr;
  if (!owner)
    return nullptr;
  if (oElement* element = owner->ToElement())
    return element;
  // Unlike ParentObjectOf, gives null when the owner is neither an element nor a package inside
  // one.
  return owner->ToPackage() && owner->Parent() ? owner->Parent()->ToElement() : nullptr;
}

void KelvoBaseModelClass::AppendFixedRow(const QString& text)
{
  // The item gets no object and no entry in objectMap, so partial updates pass it by and it stays
  // until the rows are cleared.
  auto* item = new QStandardItem;
  item->setData(text, Qt::EditRole);
  appendRow(item);
}

void KelvoBaseModelClass::AppendAcceptedRows(const cObjectList& objects)
{
  for (cObjectListIterator it(const_cast<cObjectList&>(objects)); oAny* entry = it.Current(); it.Next())
    if (Accepts(entry))
      AddObjectRows(entry);
}

// Picks the append method by the object's kind, the first match winning; a kind not listed adds no
// row.
void KelvoBaseModelClass::AddObjectRows(oAny* object)
{
  if (!object)
    return;
  if (oElement* element = object->ToElement())
    AppendElementRow(element);
  else if (oInstance* instance = object->ToInstance())
    AppendInstanceRow(instance);
  else if (oAttribute* attribute = object->ToAttribute())
    AppendAttributeRow(attribute);
  else if (oNet* net = object->ToNet())
    AppendNetRow(net);
  else if (oBus* bus = object->ToBus())
    AppendBusRow(bus);
  else if (oWire* wire = object->ToWire())
    AppendWireRow(wire);
  else if (oSignal* signal = object->ToSignal())
    AppendSignalRow(signal);
  else if (oVia* via = object->ToVia())
    AppendViaRow(via);
  else if (oHole* hole = object->ToHole())
    AppendHoleRow(hole);
  else if (oDimension* dimension = object->ToDimension())
    AppendDimensionRow(dimension);
  else if (oContactRef* reference = object->ToContactRef())
    AppendContactRefRow(reference);
  else if (oContact* contact = object->ToContact())
    AppendContactRow(contact);
  else if (oCircle* circle = object->ToCircle())
    AppendCircleRow(circle);
  else if (oFrame* frame = object->ToFrame())
    AppendFrameRow(frame);
  else if (oJunction* junction = object->ToJunction())
    AppendJunctionRow(junction);
  else if (oLabel* label = object->ToLabel())
    AppendLabelRow(label);
  else if (oPortRef* port = object->ToPortRef()) {
    oAny* owner = port->Parent();
    // A port reference whose owner lies on no sheet gets no row.
    if (oSheet* sheet = owner ? owner->GetSheet() : nullptr)
      AppendPortRefRow(sheet, port, owner);
  } else if (oProbe* probe = object->ToProbe())
    AppendProbeRow(probe);
  else if (oPinRef* pin = object->ToPinRef()) {
    // A pin reference is listed only inside a segment that belongs to a net; the segment supplies
    // the sheet and the net is passed as owner.
    oSegment* segment = pin->Parent() ? pin->Parent()->ToSegment() : nullptr;
    if (oNet* owner = segment && segment->Parent() ? segment->Parent()->ToNet() : nullptr)
      AppendPinRefRow(segment->GetSheet(), pin, owner);
  } else if (oRectangle* rectangle = object->ToRectangle())
    AppendRectangleRow(rectangle);
  else if (oSchematicBase* schematic = object->ToSchematicBase())
    AppendSchematicBaseRow(schematic);
  else if (oSchematicGroup* group = object->ToSchematicGroup())
    AppendSchematicGroupRow(group);
  else if (oModInst* instance = object->ToModInst())
    AppendModInstRow(instance);
  else if (oBoardGroup* group = object->ToBoardGroup())
    AppendGroupRow(group);
  else if (oText* text = object->ToText())
    AppendTextRow(text);
}

void KelvoBaseModelClass::RefillObjectRow(oAny* object, QStandardItem* item)
{
  if (!object || !item)
    return;
  const int row = item->row();
  // A change can move an object to a parent this list does not show; its row then goes instead of
  // being refilled. The parent index matters for items below the top level, whose row numbers
  // count within their parent.
  if (!Accepts(object)) {
    removeRow(row, indexFromItem(item).parent());
    objectMap.erase(object);
    return;
  }
  // Only the kinds whose rows show changing values are refilled; the rows of the
  // other kinds keep what they show.
  if (oElement* element = object->ToElement())
    FillElementRow(row, element);
  else if (oInstance* instance = object->ToInstance())
    FillInstanceRow(row, instance);
  else if (oAttribute* attribute = object->ToAttribute())
    FillAttributeRow(row, attribute);
  else if (oNet* net = object->ToNet())
    FillNetRow(row, net);
  else if (oLabel* label = object->ToLabel())
    FillLabelRow(row, label);
  else if (oWire* wire = object->ToWire())
    FillWireRow(row, wire);
  else if (oBus* bus = object->ToBus())
    FillBusRow(row, bus);
  else if (oSignal* signal = object->ToSignal())
    FillSignalRow(row, signal);
  else if (oVia* via = object->ToVia())
    FillViaRow(row, via);
  else if (oContactRef* reference = object->ToContactRef())
    FillContactRefRow(row, reference);
  else if (oContact* contact = object->ToContact())
    FillContactRow(row, contact);
}
