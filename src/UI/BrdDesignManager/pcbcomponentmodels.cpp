/*
 * Fills three chained lists: fixed device-set rows, the devices those sets take, and the texts and
 * copper of the chosen devices. Each detail list is rebuilt from the selection of its master list.
 * The first link is by text: the chosen rows' labels become filters, which Accepts then asks for
 * each element. The second link is by object: the element stored in column 0 of a device row leads
 * to its child texts and its placed package. The fill methods write by fixed column numbers, which
 * have to agree with the headers.
 */
#include "UI/BrdDesignManager/pcbcomponentmodels.h"

#include "UI/BrdDesignManager/designmanagerrows.h"
#include "model/o_board.h"
#include "model/o_contac.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "model/o_macro.h"
#include "model/o_text.h"
#include "model/o_via.h"
#include "model/o_wire.h"
#include "settings.h"

#include <QCoreApplication>
#include <QItemSelectionModel>
#include <QStandardItem>

namespace Rows = DesignManagerRows;

namespace PcbComponentModelsDetail {

// The device list recognises the device-set rows by these texts.
const QString AllDevicesText = QStringLiteral("<All Devices>");
const QString TopSideDevicesText = QStringLiteral("<Top Side Devices>");
const QString BottomSideDevicesText = QStringLiteral("<Bottom Side Devices>");

// False also for null and for objects that are no element. The bottom filter can therefore use it
// alone, while the top filter must test for an element too, or a wire would pass as not mirrored.
bool IsMirroredElement(const oAny* object)
{
  const oElement* element = object ? object->ToElement() : nullptr;
  return element && element->GetRotation().IsMirrored();
}

}  // namespace PcbComponentModelsDetail



// ---- Device sets ----

PcbComponentSetsModel::PcbComponentSetsModel(IDesignDocument* document, QObject* parent)
    : KelvoBaseModelClass(document, parent)
{
  Populate(QStringLiteral("PcbComponent*Sets*Model"), nullptr);
}

void PcbComponentSetsModel::UpdateHeaders()
{
  ClearHeaderTexts();
  setColumnCount(1);
  Rows::SetHeader(*this, 0, Rows::QObjectTr("Device Set"), QVariant(), HideableType::AlwaysShow, 0);
}

void PcbComponentSetsModel::Rebuild(QItemSelectionModel*)
{
  Clear();
  // The order matters to SelectionFor, which takes row 0 to be the row of all devices.
  for (const QString& text : {PcbComponentModelsDetail::AllDevicesText, PcbComponentModelsDetail::TopSideDevicesText, PcbComponentModelsDetail::BottomSideDevicesText})
    AppendFixedRow(text);
}

QItemSelection PcbComponentSetsModel::SelectionFor(oAny* object)
{
  if (!object || !object->ToElement() || rowCount() == 0)
    return QItemSelection();
  return QItemSelection(index(0, 0), index(0, columnCount() - 1));
}

// ---- Devices ----

PcbComponentSetModel::PcbComponentSetModel(IDesignDocument* document, QObject* parent, QItemSelectionModel* master)
    : KelvoBaseModelClass(document, parent)
{
  Populate(QStringLiteral("PcbComponent-Set-Model"), master);
}

void PcbComponentSetModel::UpdateHeaders()
{
  ClearHeaderTexts();
  // FillElementRow writes to these same eight columns by number, so a column added or moved here
  // must be changed there too.
  setColumnCount(8);
  const QString unit = UnitName();
  Rows::SetHeader(*this, 0, Rows::QObjectTr("Name"), QVariant(), HideableType::AlwaysShow, 0);
  // The loop fills columns 1 to 4; columns 5 to 7 follow singly because each names its own
  // delegate kind.
  int column = 1;
  for (const char* text : {QT_TRANSLATE_NOOP("QObject", "Footprint"), QT_TRANSLATE_NOOP("QObject", "Value"),
                           QT_TRANSLATE_NOOP("QObject", "Side"), QT_TRANSLATE_NOOP("QObject", "Pins")})
    Rows::SetHeader(*this, column++, Rows::QObjectTr(text), QVariant(), HideableType::Hideable, 0);
  // The cells of this column carry an icon and a tooltip but no display text, hence the tooltip
  // role.
  Rows::SetHeader(*this, 5, Rows::QObjectTr("Locked"), int(DelegateType::Decoration), HideableType::Hideable, int(Qt::ToolTipRole));
  Rows::SetHeader(*this, 6, Rows::QObjectTr("Pos. (%1)").arg(unit), int(DelegateType::Coordinate), HideableType::Hideable, 0);
  Rows::SetHeader(*this, 7, Rows::QObjectTr("Angle"), int(DelegateType::Rotation), HideableType::Hideable, 0);
}

void PcbComponentSetModel::CollectSelection(QItemSelectionModel* selection)
{
  if (!selection)
    return;
  // Each chosen row adds one filter. A row whose text is none of the three constants adds nothing.
  for (const QModelIndex& index : selection->selectedIndexes()) {
    const QString text = index.data(Qt::DisplayRole).toString();
    if (text == PcbComponentModelsDetail::AllDevicesText)
      deviceSetFilters.push_back([](const oAny*) { return true; });
    else if (text == PcbComponentModelsDetail::TopSideDevicesText)
      deviceSetFilters.push_back([](const oAny* object) { return object->ToElement() && !PcbComponentModelsDetail::IsMirroredElement(object); });
    else if (text == PcbComponentModelsDetail::BottomSideDevicesText)
      deviceSetFilters.push_back([](const oAny* object) { return PcbComponentModelsDetail::IsMirroredElement(object); });
  }
}

// One matching filter is enough: with the top and bottom sets both chosen, every element is taken.
// With no filter, nothing is.
bool PcbComponentSetModel::Accepts(oAny* object)
{
  if (!object || !object->ToElement())
    return false;
  for (const DeviceSetFilter& filter : deviceSetFilters)
    if (filter(object))
      return true;
  return false;
}

void PcbComponentSetModel::Rebuild(QItemSelectionModel* master)
{
  Clear();
  // Filters of the previous selection must go before the new ones are collected; since one match
  // is enough, a leftover would keep its devices listed. The collecting in turn must come before
  // the rows are appended, as Accepts reads the filters.
  deviceSetFilters.clear();
  if (!master || !GetDrawing())
    return;
  CollectSelection(master);
  if (oBoard* board = GetBoard())
    AppendAcceptedRows(board->GetElements());
}

void PcbComponentSetModel::AppendElementRow(oElement* element)
{
  AppendFilledRow(element, &KelvoBaseModelClass::FillElementRow);
}

void PcbComponentSetModel::FillElementRow(int row, oElement* element)
{
  if (!element)
    return;
  // Set on every fill, so that locking a listed device offers the matching action.
  setHeaderData(row, Qt::Vertical,
                int(element->IsLocked() ? DesignManagerContextActions::Locked : DesignManagerContextActions::Unlocked),
                UserRole::ContextActionRole);
  Rows::SetCell(*this, row, 0, element->GetName());
  RegisterRowObject(index(row, 0), element);
  // An element may have no package: the footprint cell is then empty and the pin count 0.
  const oPackage* package = element->GetPackage();
  Rows::SetCell(*this, row, 1, package ? package->GetName() : QString());
  Rows::SetCell(*this, row, 2, element->GetValue());
  Rows::SetCell(*this, row, 3, element->GetRotation().IsMirrored() ? QStringLiteral("BOTTOM") : QStringLiteral("TOP"));
  Rows::SetCell(*this, row, 4, package ? package->CountContacts() : 0);
  const bool locked = element->IsLocked();
  Rows::SetCell(*this, row, 5, locked ? LockedIcon() : UnlockedIcon(), Qt::DecorationRole);
  Rows::SetCell(*this, row, 5,
          locked ? QCoreApplication::translate("PcbComponentSetModel", "Locked")
                 : QCoreApplication::translate("PcbComponentSetModel", "Unlocked"),
          Qt::ToolTipRole);
  // Both cells hold the same value, the element; the Coordinate and Rotation delegates named in
  // the header make a position of one and an angle of the other.
  Rows::SetCell(*this, row, 6, ObjectValue(element));
  Rows::SetCell(*this, row, 7, ObjectValue(element));
  // Columns 0 to 3 hold text and go left, 4, 6 and 7 go right, and the icon in column 5 is left
  // alone.
  for (int column = 0; column < 8; ++column)
    if (column != 5)
      Rows::SetAlignment(*this, row, column, column <= 3 ? Qt::AlignLeft : Qt::AlignRight);
}

QItemSelection PcbComponentSetModel::SelectionFor(oAny* object)
{
  QItemSelection selection;
  if (!object || !object->ToElement())
    return selection;
  const QString name = object->GetName();
  // Rows are matched by name, not by object, and the loop does not stop at the first hit.
  for (int row = 0; row < rowCount(); ++row)
    if (index(row, 0).data(Qt::EditRole).toString() == name)
      selection.select(index(row, 0), index(row, columnCount() - 1));
  return selection;
}

// ---- Items of the devices ----

PcbComponentItemsModel::PcbComponentItemsModel(IDesignDocument* document, QObject* parent,
                                               QItemSelectionModel* master)
    : PcbItemListModel(document, parent, "PcbComponentItemsModel", 1)
{
  // Column 1, the device, hides while the chosen devices are one.
  Populate(QStringLiteral("PcbComponentItemsModel"), master);
}

void PcbComponentItemsModel::Rebuild(QItemSelectionModel* master)
{
  if (!BeginRebuild(master))
    return;
  // selectedIndexes has one entry for each selected cell, so a fully selected device row comes up
  // once per visible column. Taking only column 0 lists its items once.
  for (const QModelIndex& index : master->selectedIndexes()) {
    if (index.column() != 0)
      continue;
    oAny* object = AnyObjectFromVariant(index.data(UserRole::AnyObjectRole));
    oElement* element = object ? object->ToElement() : nullptr;
    oPackage* package = element ? element->GetPlacedPackage() : nullptr;
    if (!package)
      continue;
    // Texts come from the element's own children, the copper from its placed package. A device
    // without a placed package adds neither, as the test above has already skipped it.
    for (cObjectListIterator it(const_cast<cObjectList&>(element->GetChildren())); oAny* child = it.Current(); it.Next())
      if (oText* text = child->ToText())
        AppendTextRow(text);
    AppendCopperRows(package->GetChildren());
  }
}

void PcbComponentItemsModel::AppendContactRow(oContact* object)
{
  AppendShownRow(object, &KelvoBaseModelClass::FillContactRow);
}

void PcbComponentItemsModel::AppendTextRow(oText* object)
{
  AppendShownRow(object, &KelvoBaseModelClass::FillTextRow);
}

// Callers use the result to decide whether to write cells of their own: without an owning element
// the row stays untouched.
bool PcbComponentItemsModel::FillCommonCells(int row, oAny* object, const QString& name, const QVariant& signal)
{
  const oElement* element = OwningElementOf(object);
  if (!element)
    return false;
  FillItemCells(row, object, element->GetName(), name, signal);
  return true;
}

void PcbComponentItemsModel::FillContactRow(int row, oContact* object)
{
  if (!object || !OwningElementOf(object))
    return;
  const QString signal = SignalNameOf(object);
  DesignManagerContextActions::Actions actions = DesignManagerContextActions::ContactRef |
                                                 DesignManagerContextActions::RipupConnectedCopper |
                                                 DesignManagerContextActions::RipupSignal;
  // Routing is offered only for a contact that has a signal; the other three actions are there in
  // either case.
  if (!signal.isEmpty())
    actions |= DesignManagerContextActions::RouteSignal;
  setHeaderData(row, Qt::Vertical, int(actions), UserRole::ContextActionRole);
  FillCommonCells(row, object, object->GetName(), signal);
}

void PcbComponentItemsModel::FillViaRow(int row, oVia* object)
{
  if (object)
    FillCommonCells(row, object, object->GetName(), Rows::EmptyIfNull(SignalNameOf(object)));
}

void PcbComponentItemsModel::FillWireRow(int row, oWire* object)
{
  // The length goes in only after the shared cells were written, so a wire without an owning
  // element gets no stray length.
  if (object && FillCommonCells(row, object, Rows::EmptyIfNull(QString()), Rows::EmptyIfNull(QString())))
    Rows::SetCell(*this, row, 8, object->GetLength());
}

void PcbComponentItemsModel::FillTextRow(int row, oText* object)
{
  oDrawing* drawing = GetDrawing();
  oElement* element = OwningElementOf(object);
  if (!object || !drawing || !element)
    return;
  // A placeholder text shows the value of its own device.
  oAny*& context = drawing->GetSettings().currentObject;
  // The context is a reference into the drawing's settings, so setting it changes state that
  // others read. It is put back right after GetValue, before anything else runs.
  oAny* const previous = context;
  context = element;
  const QString value = object->GetValue();
  context = previous;
  FillCommonCells(row, object, value, Rows::EmptyIfNull(QString()));
}
