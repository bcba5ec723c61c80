/*
 * Builds a flat five-column table from the rows selected in another view. Populate empties the
 * table and hands each selected object to one of two walkers, which collect attributes, pins or
 * ports and pass them to the Add methods. Each of those appends an empty row and lets its Fill
 * partner write it; pins and ports all end in FillConnectionRow. A pin or port with a reference on
 * the instance's sheet is listed through that reference, since only the reference leads to a net.
 */
#include "UI/SchDesignManager/schdesignmanageritemsmodel.h"

#include "model/o_attribute.h"
#include "model/o_instan.h"
#include "model/o_list.h"
#include "model/o_modinst.h"
#include "model/o_module.h"
#include "model/o_net.h"
#include "model/o_pin.h"
#include "model/o_pinref.h"
#include "model/o_port.h"
#include "model/o_segmen.h"
#include "model/o_sheet.h"

#include <QItemSelectionModel>
#include <QStandardItem>

#include <unordered_set>
#include <vector>

namespace ItemsModelDetail {

QString NameOrNoValue(const oAny* object)
{
  return object ? object->GetName() : cSchDesignManagerBaseModel::NoValueText();
}

// The name of the net of the reference's segment; "--" without one.
QString NetNameOfReference(const oAny* reference)
{
  oAny* owner = reference ? reference->Parent() : nullptr;
  oSegment* segment = owner ? owner->ToSegment() : nullptr;
  oNet* net = segment ? segment->GetNet() : nullptr;
  return net ? net->GetName() : cSchDesignManagerBaseModel::NoValueText();
}

// Keeps the first appearance of each object.
struct tDistinct {
  std::vector<oAny*> order;
  std::unordered_set<oAny*> seen;
  void Add(oAny* object)
  {
    if (object && seen.insert(object).second)
      order.push_back(object);
  }
};

}  // namespace ItemsModelDetail

cSchDesignManagerItemsModel::cSchDesignManagerItemsModel(IDesignDocument* document, QObject* parent)
    : cSchDesignManagerBaseModel(document, parent)
{
  setColumnCount(5);
  const char* const headers[] = {"Type", "Name", "Parent", "Value", "On Net"};
  for (int column = 0; column < 5; ++column) {
    auto* header = new QStandardItem(QString::fromLatin1(headers[column]));
    header->setData(0, UserRole::SortRole);
    setHorizontalHeaderItem(column, header);
  }
}

cSchDesignManagerItemsModel::~cSchDesignManagerItemsModel() = default;

KelvoBaseModelClass::ObjectTypeSet cSchDesignManagerItemsModel::GetObjectTypes() const
{
  // References are not listed because the rows built from them store the pin or port itself.
  return {otAttribute, otPin, otPort};
}

void cSchDesignManagerItemsModel::Populate(QItemSelectionModel* partSelection)
{
  // Cleared before the checks, so a null selection or a missing drawing leaves an empty table and
  // not the old rows.
  Clear();
  if (!partSelection || !GetDrawing())
    return;
  CollectSelection(partSelection);
  // selectedRows returns only rows selected across all their columns, so a single selected cell
  // contributes nothing.
  for (const QModelIndex& index : partSelection->selectedRows(0)) {
    if (!index.isValid() || index.column() != 0)
      continue;
    oAny* object = AnyObjectFromVariant(index.data(UserRole::AnyObjectRole));
    if (!object)
      continue;
    if (oInstance* instance = object->ToInstance())
      AddInstanceItems(instance);
    else if (oModInst* module = object->ToModInst())
      AddModInstItems(module);
  }
}

// Writes the attribute rows first, then one row for each distinct pin or pin reference. An
// instance whose parent is not a sheet still gets its pins, but without references, so their net
// column shows the no-value text.
void cSchDesignManagerItemsModel::AddInstanceItems(oInstance* instance)
{
  oSheet* sheet = instance->Parent() ? instance->Parent()->ToSheet() : nullptr;
  for (cObjectList* list : instance->GetChildLists())
    for (cObjectListIterator it(*list); oAny* child = it.Current(); it.Next())
      if (oAttribute* attribute = child->ToAttribute())
        if (!IsReservedAttributeName(attribute->GetName())) {
          AddAcceptedParent(instance);
          AddAttribute(attribute);
        }
  ItemsModelDetail::tDistinct pins;
  for (oPin* pin : instance->GetPins()) {
    oPinRef* reference = sheet ? sheet->FindPinRef(instance, pin) : nullptr;
    // The reference takes the pin's place in the list, so two pins that resolve to the same
    // reference give one row.
    pins.Add(reference ? static_cast<oAny*>(reference) : pin);
  }
  for (oAny* object : pins.order) {
    if (oPinRef* reference = object->ToPinRef()) {
      // The accepted parent is the reference's own parent, which NetNameOfReference takes for the
      // segment, while the Parent column shows the instance.
      AddAcceptedParent(reference->Parent());
      AddPinRef(sheet, reference, nullptr);
    } else if (oPin* pin = object->ToPin()) {
      AddAcceptedParent(instance);
      AddPin(sheet, pin, instance);
    }
  }
}

// The ports come from the module behind the instance, so an instance without a module gives no
// rows. Two instances of one module walk the same oPort objects; the parent stored in each row
// tells them apart.
void cSchDesignManagerItemsModel::AddModInstItems(oModInst* instance)
{
  oSheet* sheet = instance->Parent() ? instance->Parent()->ToSheet() : nullptr;
  oModule* module = instance->GetModule();
  if (!module)
    return;
  ItemsModelDetail::tDistinct ports;
  for (cObjectListIterator it(const_cast<cObjectList&>(module->GetPorts())); oAny* entry = it.Current(); it.Next()) {
    oPort* port = entry->ToPort();
    if (!port)
      continue;
    oPortRef* reference = sheet ? sheet->FindPortRef(instance, port) : nullptr;
    ports.Add(reference ? static_cast<oAny*>(reference) : port);
  }
  for (oAny* object : ports.order) {
    if (oPortRef* reference = object->ToPortRef()) {
      AddAcceptedParent(reference->Parent());
      AddPortRef(sheet, reference, reference->Parent());
    } else if (oPort* port = object->ToPort()) {
      AddAcceptedParent(instance);
      AddPort(sheet, port, instance);
    }
  }
}

void cSchDesignManagerItemsModel::AddAttribute(oAttribute* attribute)
{
  if (!attribute || IsReservedAttributeName(attribute->GetName()))
    return;
  // The count before the insert is the index of the new last row: with 4 rows present, the new one
  // is row 4.
  const int row = rowCount();
  insertRow(row);
  FillAttributeRow(row, attribute);
}

void cSchDesignManagerItemsModel::FillAttributeRow(int row, oAttribute* attribute)
{
  SetTypeCell(row, attribute);
  SetCell(row, 1, attribute->GetName());
  SetCell(row, 2, ItemsModelDetail::NameOrNoValue(attribute->Parent()));
  SetCell(row, 3, attribute->GetValue());
  SetCell(row, 4, NoValueText());
  RegisterObject(index(row, 0), attribute);
}

// The object is the pin or port itself; the reference serves only to find the net. A null object
// gives the no-value text as name and an empty value, and a null reference gives the no-value text
// as net.
void cSchDesignManagerItemsModel::FillConnectionRow(int row, oAny* sheet, oAny* object, oAny* parent,
                                                    const oAny* reference)
{
  SetTypeCell(row, object);
  SetCell(row, 1, object ? object->GetName() : NoValueText());
  SetCell(row, 2, ItemsModelDetail::NameOrNoValue(parent));
  SetCell(row, 3, object ? object->GetValue() : QString());
  SetCell(row, 4, reference ? ItemsModelDetail::NetNameOfReference(reference) : NoValueText());
  // item() returns null for a cell that has no item yet, so the type cell must be written before
  // this line.
  QStandardItem* cell = item(row, 0);
  cell->setData(ObjectValue(sheet), UserRole::SchematicSheetContextRole);
  cell->setData(ObjectValue(object), UserRole::AnyObjectRole);
  cell->setData(ObjectValue(parent), UserRole::ParentObjectRole);
}

void cSchDesignManagerItemsModel::AddPinRef(oSheet* sheet, oPinRef* reference, oNet* unused)
{
  if (!reference)
    return;
  const int row = rowCount();
  insertRow(row);
  FillPinRefRow(row, sheet, reference, unused);
}

// Expects a non-null reference, which AddPinRef checks before it inserts a row. The net parameter
// is ignored; the net comes from the reference's segment.
void cSchDesignManagerItemsModel::FillPinRefRow(int row, oSheet* sheet, oPinRef* reference, oNet*)
{
  FillConnectionRow(row, sheet, reference->GetPin(), reference->GetInstance(), reference);
}

void cSchDesignManagerItemsModel::AddPin(oAny* sheet, oPin* pin, oAny* instance)
{
  if (!pin)
    return;
  const int row = rowCount();
  insertRow(row);
  FillPinRow(row, sheet, pin, instance);
}

void cSchDesignManagerItemsModel::FillPinRow(int row, oAny* sheet, oPin* pin, oAny* instance)
{
  FillConnectionRow(row, sheet, pin, instance, nullptr);
}

void cSchDesignManagerItemsModel::AddPortRef(oSheet* sheet, oPortRef* reference, oAny* unused)
{
  if (!reference)
    return;
  const int row = rowCount();
  insertRow(row);
  FillPortRefRow(row, sheet, reference, unused);
}

// Ignores its last argument: the parent shown is the module instance the reference names, not the
// reference's parent that AddModInstItems passes.
void cSchDesignManagerItemsModel::FillPortRefRow(int row, oSheet* sheet, oPortRef* reference, oAny*)
{
  FillConnectionRow(row, sheet, reference->GetPort(), reference->GetModInst(), reference);
}

void cSchDesignManagerItemsModel::AddPort(oAny* sheet, oPort* port, oAny* instance)
{
  if (!port)
    return;
  const int row = rowCount();
  insertRow(row);
  FillPortRow(row, sheet, port, instance);
}

void cSchDesignManagerItemsModel::FillPortRow(int row, oAny* sheet, oPort* port, oAny* instance)
{
  FillConnectionRow(row, sheet, port, instance, nullptr);
}
