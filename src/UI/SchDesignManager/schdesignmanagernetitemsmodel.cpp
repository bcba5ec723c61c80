/*
 * Fills a list with one row for each wire, label, junction and pin reference in the segments of
 * the selected nets. Populate walks from net to segment to child and hands each piece to an Append
 * method or to AddPinRef, which adds an empty row and has a Fill method write it. AddWire,
 * AddLabel and AddJunction take a single piece and look its net up through its parent segment.
 * Wires, labels and junctions share FillPieceRow, while pin rows also name the part and carry two
 * objects.
 */
#include "UI/SchDesignManager/schdesignmanagernetitemsmodel.h"

#include "model/o_instan.h"
#include "model/o_junction.h"
#include "model/o_label.h"
#include "model/o_list.h"
#include "model/o_net.h"
#include "model/o_pinref.h"
#include "model/o_segmen.h"
#include "model/o_sheet.h"
#include "model/o_wire.h"

#include <QItemSelectionModel>
#include <QStandardItem>

namespace NetItemsDetail {

// The net of the segment that owns the piece; null for a piece of a bus or of no segment.
oNet* NetOfPiece(const oAny* piece)
{
  // Each step of the climb may yield null, so a null piece, a piece without a parent and a parent
  // that is no segment all end in a null net.
  oAny* owner = piece ? piece->Parent() : nullptr;
  oSegment* segment = owner ? owner->ToSegment() : nullptr;
  return segment ? segment->GetNet() : nullptr;
}

}  // namespace NetItemsDetail

cSchDesignManagerNetItemsModel::cSchDesignManagerNetItemsModel(IDesignDocument* document, QObject* parent)
    : cSchDesignManagerBaseModel(document, parent)
{
  setColumnCount(6);
  const char* const headers[] = {"Type", "Name", "Net", "Location", "Length", "Part"};
  for (int column = 0; column < 6; ++column) {
    auto* header = new QStandardItem(QString::fromLatin1(headers[column]));
    // Location and Length get no sort role; the Fill methods put nothing but the no-value text in
    // these two columns.
    if (column != 3 && column != 4)
      header->setData(0, UserRole::SortRole);
    setHorizontalHeaderItem(column, header);
  }
}

cSchDesignManagerNetItemsModel::~cSchDesignManagerNetItemsModel() = default;

KelvoBaseModelClass::ObjectTypeSet cSchDesignManagerNetItemsModel::GetObjectTypes() const
{
  // Junction rows are listed like the others, so the type filter shows and counts them.
  return {otWire, otPin, otLabel, otJunction};
}

// Rebuilds the list from nothing. Clear runs before the checks, so a null selection or a missing
// drawing leaves an empty list and not the rows of the previous choice.
void cSchDesignManagerNetItemsModel::Populate(QItemSelectionModel* netSelection)
{
  Clear();
  if (!netSelection || !GetDrawing())
    return;
  CollectSelection(netSelection);
  // selectedRows(0) returns a row only if all its columns are selected, and gives it once, through
  // its first column.
  for (const QModelIndex& index : netSelection->selectedRows(0)) {
    if (!index.isValid() || index.column() != 0)
      continue;
    oAny* object = AnyObjectFromVariant(index.data(UserRole::AnyObjectRole));
    oNet* net = object ? object->ToNet() : nullptr;
    if (!net)
      continue;
    // The sheet may be null here. It is only passed on to AddPinRef, and FillPinRefRow ignores it.
    oSheet* sheet = net->Parent() ? net->Parent()->ToSheet() : nullptr;
    for (cObjectListIterator segments(const_cast<cObjectList&>(net->GetChildren())); oAny* entry = segments.Current(); segments.Next()) {
      oSegment* segment = entry->ToSegment();
      if (!segment)
        continue;
      // A segment keeps its children in several lists, so all of them are walked; a child of
      // another kind matches no branch below and gets no row.
      for (cObjectList* list : segment->GetChildLists())
        for (cObjectListIterator it(*list); oAny* child = it.Current(); it.Next()) {
          if (oLabel* label = child->ToLabel()) {
            // The segment is passed on only once a listed piece turns up in it, so one without
            // such pieces is not recorded as a parent by this loop.
            AddAcceptedParent(segment);
            AppendNetLabelRow(label, net);
          } else if (oWire* wire = child->ToWire()) {
            AddAcceptedParent(segment);
            AppendNetWireRow(wire, net);
          } else if (oJunction* junction = child->ToJunction()) {
            AddAcceptedParent(segment);
            AppendNetJunctionRow(junction, net);
          } else if (oPinRef* reference = child->ToPinRef()) {
            AddAcceptedParent(segment);
            AddPinRef(sheet, reference, net);
          }
        }
    }
  }
}

// A wire that belongs to no net, such as one whose parent is not a segment, is dropped without a
// row. Labels and junctions below follow the same rule.
void cSchDesignManagerNetItemsModel::AddWire(oWire* wire)
{
  if (oNet* net = NetItemsDetail::NetOfPiece(wire))
    AppendNetWireRow(wire, net);
}

void cSchDesignManagerNetItemsModel::AddLabel(oLabel* label)
{
  if (oNet* net = NetItemsDetail::NetOfPiece(label))
    AppendNetLabelRow(label, net);
}

void cSchDesignManagerNetItemsModel::AddJunction(oJunction* junction)
{
  if (oNet* net = NetItemsDetail::NetOfPiece(junction))
    AppendNetJunctionRow(junction, net);
}

void cSchDesignManagerNetItemsModel::AddPinRef(oSheet* sheet, oPinRef* reference, oNet* net)
{
  if (!reference)
    return;
  // The count is read before the insertion because it is the index of the new last row: with 7
  // rows present, the new one is row 7.
  const int row = rowCount();
  insertRow(row);
  FillPinRefRow(row, sheet, reference, net);
}

// The row stands for the pin, not for the reference that leads to it. The reference must not be
// null, which AddPinRef checks before calling; pin, instance and net may be missing and then show
// the no-value text.
void cSchDesignManagerNetItemsModel::FillPinRefRow(int row, oSheet*, oPinRef* reference, oNet* net)
{
  oAny* pin = reference->GetPin();
  oInstance* instance = reference->GetInstance();
  SetTypeCell(row, pin);
  SetCell(row, 1, pin ? pin->GetName() : NoValueText());
  SetCell(row, 2, net ? net->GetName() : NoValueText());
  SetCell(row, 3, NoValueText());
  SetCell(row, 4, NoValueText());
  SetCell(row, 5, instance ? instance->GetName() : NoValueText());
  // insertRow leaves the cells of a new row without items, so this relies on SetTypeCell having
  // run first for column 0.
  QStandardItem* cell = item(row, 0);
  cell->setData(ObjectValue(pin), UserRole::AnyObjectRole);
  // The instance is stored beside the pin, so rows for the same pin on two parts can still be told
  // apart.
  cell->setData(ObjectValue(instance), UserRole::ParentObjectRole);
}

void cSchDesignManagerNetItemsModel::FillPieceRow(int row, oAny* piece, oNet* net)
{
  SetTypeCell(row, piece);
  SetCell(row, 1, NoValueText());
  SetCell(row, 2, net ? net->GetName() : NoValueText());
  SetCell(row, 3, NoValueText());
  SetCell(row, 4, NoValueText());
  SetCell(row, 5, NoValueText());
  // The piece itself is tied to the row here, after the cells are written; pin rows set their
  // object roles directly instead.
  RegisterObject(index(row, 0), piece);
}

void cSchDesignManagerNetItemsModel::AppendNetWireRow(oWire* wire, oNet* net)
{
  const int row = rowCount();
  insertRow(row);
  FillNetWireRow(row, wire, net);
}

void cSchDesignManagerNetItemsModel::FillNetWireRow(int row, oWire* wire, oNet* net)
{
  FillPieceRow(row, wire, net);
}

void cSchDesignManagerNetItemsModel::AppendNetLabelRow(oLabel* label, oNet* net)
{
  const int row = rowCount();
  insertRow(row);
  FillNetLabelRow(row, label, net);
}

void cSchDesignManagerNetItemsModel::FillNetLabelRow(int row, oLabel* label, oNet* net)
{
  FillPieceRow(row, label, net);
}

void cSchDesignManagerNetItemsModel::AppendNetJunctionRow(oJunction* junction, oNet* net)
{
  const int row = rowCount();
  insertRow(row);
  FillNetJunctionRow(row, junction, net);
}

void cSchDesignManagerNetItemsModel::FillNetJunctionRow(int row, oJunction* junction, oNet* net)
{
  FillPieceRow(row, junction, net);
}
