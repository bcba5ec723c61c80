/*
 * Fills three lists that narrow down from net classes to signals to the copper of those signals.
 * Each class row stores its class index; the signal list reads these indexes from the selection in
 * its master list, notes them in a table of flags and accepts the signals whose class is flagged.
 * The item list then goes through the board's signals and appends the children of the chosen ones.
 * SelectionFor works the other way round, from an object to the rows that carry the matching name.
 */
#include "UI/BrdDesignManager/pcbsignalmodels.h"

#include "UI/BrdDesignManager/designmanagerrows.h"
#include "checks/designrules.h"
#include "model/o_board.h"
#include "model/o_connec.h"
#include "model/o_contac.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "model/o_signal.h"
#include "model/o_via.h"
#include "model/o_wire.h"

#include <QItemSelectionModel>

#include <algorithm>

namespace Rows = DesignManagerRows;

namespace PcbSignalModelsDetail {

// Runs while the program's static objects are set up, before a model can exist. FillNetClassRow
// stores pointers of this type in a QVariant, and ApplyNetClassesUpdate reads them back.
const int NetClassTypeId = qRegisterMetaType<const cNetClass*>("const cNetClass *");

bool Holds(const std::vector<int>& list, int value)
{
  return std::find(list.begin(), list.end(), value) != list.end();
}

// Every row whose column-0 text is exactly the text, as whole rows.
QItemSelection RowsNamed(const QStandardItemModel& model, const QString& text)
{
  // Rows that share the name are all selected, and no match gives an empty selection. The
  // comparison is case sensitive.
  QItemSelection selection;
  for (int row = 0; row < model.rowCount(); ++row)
    if (model.index(row, 0).data(Qt::DisplayRole).toString() == text)
      selection.select(model.index(row, 0), model.index(row, model.columnCount() - 1));
  return selection;
}

}  // namespace PcbSignalModelsDetail



// ---- Net classes ----

PcbNetClassCollectionModel::PcbNetClassCollectionModel(IDesignDocument* document, QObject* parent)
    : KelvoBaseModelClass(document, parent)
{
  Q_UNUSED(PcbSignalModelsDetail::NetClassTypeId);
  // The class list depends on no other list, so it has no master selection.
  Populate(QStringLiteral("PcbNetClass*Collection*Model"), nullptr);
}

void PcbNetClassCollectionModel::UpdateHeaders()
{
  ClearHeaderTexts();
  setColumnCount(4);
  // The unit becomes part of the header texts, so they are out of date after a change of unit
  // until this runs again.
  const QString unit = UnitName();
  Rows::SetHeader(*this, 0, Rows::QObjectTr("Name"), int(DelegateType::None), HideableType::AlwaysShow, 0);
  Rows::SetHeader(*this, 1, Rows::QObjectTr("Min Width \n (%1)").arg(unit), int(DelegateType::GridUnits), HideableType::Hideable,
            QVariant());
  Rows::SetHeader(*this, 2, Rows::QObjectTr("Min Via Drill \n (%1)").arg(unit), int(DelegateType::GridUnits),
            HideableType::Hideable, QVariant());
  Rows::SetHeader(*this, 3, Rows::QObjectTr("Clearance \n (%1)").arg(unit), int(DelegateType::GridUnits), HideableType::Hideable,
            QVariant());
}

void PcbNetClassCollectionModel::Rebuild(QItemSelectionModel*)
{
  Clear();
  oDrawing* drawing = GetDrawing();
  const cDesignRules* rules = drawing ? drawing->GetDesignRules() : nullptr;
  if (!rules)
    return;
  // Classes without a name get no row, so row numbers and class indexes can differ: with the names
  // "a", "" and "b", row 1 shows class 2. Code that needs the class must read NetClassIndexRole
  // and not count rows.
  for (int index = 0; index < rules->GetNetClassCount(); ++index)
    if (const cNetClass* netClass = rules->GetNetClassConst(index); netClass && !netClass->GetName().isEmpty())
      AppendNetClassRow(index);
}

void PcbNetClassCollectionModel::AppendNetClassRow(int index)
{
  // Takes the drawing and its rules as given; Rebuild and ApplyNetClassesUpdate have both checked
  // them before they call.
  const cDesignRules* rules = GetDrawing()->GetDesignRules();
  if (index < 0 || index >= rules->GetNetClassCount())
    return;
  const int row = rowCount();
  insertRow(row);
  FillNetClassRow(rules->GetNetClassConst(index), row, index);
}

void PcbNetClassCollectionModel::FillNetClassRow(const cNetClass* netClass, int row, int index)
{
  if (!netClass)
    return;
  Rows::SetCell(*this, row, 0, netClass->GetName(), Qt::DisplayRole);
  // Column 0 carries the class besides its name: the pointer is for refilling the row, the index
  // for CollectSelection of the signal list. The pointer is a plain one and doesn't keep the class
  // alive.
  Rows::SetCell(*this, row, 0, QVariant::fromValue(netClass), UserRole::NetClassObjectRole);
  Rows::SetCell(*this, row, 0, index, UserRole::NetClassIndexRole);
  Rows::SetCell(*this, row, 1, netClass->GetWidth(), Qt::DisplayRole);
  Rows::SetCell(*this, row, 2, netClass->GetDrill(), Qt::DisplayRole);
  Rows::SetCell(*this, row, 3, netClass->GetClearance(index), Qt::DisplayRole);
  for (int column = 0; column < 4; ++column)
    Rows::SetAlignment(*this, row, column, column == 0 ? Qt::AlignLeft : Qt::AlignRight);
}

void PcbNetClassCollectionModel::ApplyNetClassesUpdate(const std::vector<int>& added, const std::vector<int>& removed,
                                                       const std::vector<int>& changed)
{
  oDrawing* drawing = GetDrawing();
  if (!drawing || !drawing->GetDesignRules())
    return;
  // With no rows yet, the rebuild reads every class from the rules, the added ones included. Going
  // on from there would append those a second time.
  if (rowCount() == 0) {
    Rebuild(nullptr);
    return;
  }
  std::vector<int> noted;
  for (int row = 0; row < rowCount(); ++row) {
    const QModelIndex cell = index(row, 0);
    const int classIndex = cell.data(UserRole::NetClassIndexRole).toInt();
    // Removal is tested first, so a class in both lists is not refilled and its stored pointer is
    // not used. Rows are only noted here, as removing one inside the loop would shift the rows
    // still to be visited.
    if (PcbSignalModelsDetail::Holds(removed, classIndex))
      noted.push_back(row);
    else if (PcbSignalModelsDetail::Holds(changed, classIndex))
      FillNetClassRow(cell.data(UserRole::NetClassObjectRole).value<const cNetClass*>(), row, classIndex);
  }
  // The later rows go first, so that the earlier noted rows keep their numbers.
  for (auto row = noted.rbegin(); row != noted.rend(); ++row)
    removeRow(*row);
  // Comes after the removals, so an index in both lists loses its old row and gets a new one. New
  // rows go to the end in the order of the list, whatever their index.
  for (int classIndex : added)
    AppendNetClassRow(classIndex);
}

QItemSelection PcbNetClassCollectionModel::SelectionFor(oAny* object)
{
  const oSignal* signal = object ? object->ToSignal() : nullptr;
  oDrawing* drawing = GetDrawing();
  const cDesignRules* rules = drawing ? drawing->GetDesignRules() : nullptr;
  // A signal can name a class index past the end of the rules; it then selects nothing.
  if (!signal || !rules || signal->GetNetClass() >= rules->GetNetClassCount())
    return QItemSelection();
  // The row is found by the name of the class and not by its index, so classes of the same name
  // are selected together.
  return PcbSignalModelsDetail::RowsNamed(*this, rules->GetNetClassConst(signal->GetNetClass())->GetName());
}

// ---- Signals ----

PcbNetClassModel::PcbNetClassModel(IDesignDocument* document, QObject* parent, QItemSelectionModel* master)
    : KelvoBaseModelClass(document, parent)
{
  Populate(QStringLiteral("PcbNetClassModel"), master);
}

void PcbNetClassModel::UpdateHeaders()
{
  ClearHeaderTexts();
  setColumnCount(5);
  const QString unit = UnitName();
  Rows::SetHeader(*this, 0, Rows::QObjectTr("Name"), int(DelegateType::None), HideableType::AlwaysShow, 0);
  Rows::SetHeader(*this, 1, Rows::QObjectTr("Pins"), int(DelegateType::None), HideableType::Hideable, 0);
  Rows::SetHeader(*this, 2, Rows::QObjectTr("Trace (%1)").arg(unit), int(DelegateType::GridUnits), HideableType::Hideable,
            QVariant());
  Rows::SetHeader(*this, 3, Rows::QObjectTr("Airwire (%1)").arg(unit), int(DelegateType::GridUnits), HideableType::Hideable,
            QVariant());
  Rows::SetHeader(*this, 4, Rows::QObjectTr("Vias"), int(DelegateType::None), HideableType::Hideable, 0);
}

// Only sets flags and never clears one; Rebuild does the clearing.
void PcbNetClassModel::CollectSelection(QItemSelectionModel* selection)
{
  if (!selection)
    return;
  for (const QModelIndex& index : selection->selectedIndexes()) {
    const QVariant value = index.data(UserRole::NetClassIndexRole);
    const int number = value.toInt();
    // The selection lists every selected cell, but only column 0 has a class index. An invalid
    // value converts to 0, so without the isValid test any other selected cell would choose class
    // 0. The range test keeps the number inside the table.
    if (value.isValid() && number >= 0 && number < ClassTableSize)
      selectedClasses[size_t(number)] = true;
  }
}

bool PcbNetClassModel::Accepts(oAny* object)
{
  const oSignal* signal = object ? object->ToSignal() : nullptr;
  if (!signal)
    return false;
  const int number = signal->GetNetClass();
  // A class number outside the table can't be flagged, so such a signal is never accepted.
  return number >= 0 && number < ClassTableSize && selectedClasses[size_t(number)];
}

void PcbNetClassModel::Rebuild(QItemSelectionModel* master)
{
  // Has to come before the new selection is read: a flag left over from the last one would keep
  // the signals of a class that is no longer chosen.
  selectedClasses.fill(false);
  if (oBoard* board = BeginRebuild(master))
    AppendAcceptedRows(board->GetSignals());
}

void PcbNetClassModel::AppendSignalRow(oSignal* signal)
{
  AppendFilledRow(signal, &KelvoBaseModelClass::FillSignalRow);
}

void PcbNetClassModel::FillSignalRow(int row, oSignal* signal)
{
  if (!signal)
    return;
  // The action belongs to the whole row, so it is kept in the row's vertical header and not in a
  // cell.
  setHeaderData(row, Qt::Vertical, int(DesignManagerContextActions::RouteSignal), UserRole::ContextActionRole);
  Rows::SetCell(*this, row, 0, signal->GetName(), Qt::DisplayRole);
  RegisterRowObject(index(row, 0), signal);
  // The counts and lengths are copied as they are now. When the signal's copper changes, they stay
  // as they are until the row is filled again.
  Rows::SetCell(*this, row, 1, signal->CountContactRefs(), Qt::DisplayRole);
  Rows::SetCell(*this, row, 2, signal->GetRoutedLength(), Qt::DisplayRole);
  Rows::SetCell(*this, row, 3, signal->GetAirwireLength(), Qt::DisplayRole);
  Rows::SetCell(*this, row, 4, signal->CountVias(), Qt::DisplayRole);
  for (int column = 0; column < 5; ++column)
    Rows::SetAlignment(*this, row, column, column == 0 ? Qt::AlignLeft : Qt::AlignRight);
}

QItemSelection PcbNetClassModel::SelectionFor(oAny* object)
{
  const oSignal* signal = object ? object->ToSignal() : nullptr;
  // Searches the rows by name, so a signal whose class isn't chosen, and which has no row,
  // normally gives an empty selection.
  return signal ? PcbSignalModelsDetail::RowsNamed(*this, signal->GetName()) : QItemSelection();
}

// ---- Items of the signals ----

PcbNetItemsModel::PcbNetItemsModel(IDesignDocument* document, QObject* parent, QItemSelectionModel* master)
    : PcbItemListModel(document, parent, "PcbNetItemsModel", 3)
{
  // Column 3, the signal, hides while the chosen signals are one.
  Populate(QStringLiteral("PcbNetItemsModel"), master);
}

void PcbNetItemsModel::Rebuild(QItemSelectionModel* master)
{
  oBoard* board = BeginRebuild(master);
  if (!board)
    return;
  // The chosen signals are a set, whose order changes from run to run: their blocks of
  // rows follow the board's list of signals, as the signal list shows them.
  const ParentSet& chosen = GetParentSet();
  // Walks all signals of the board even when one is chosen. With A, B, C on the board and C and A
  // chosen, the rows of A come first, then those of C.
  ForEachObject(board->GetSignals(), [this, &chosen](oAny* entry) {
    if (oSignal* signal = chosen.count(entry) ? entry->ToSignal() : nullptr)
      AppendCopperRows(signal->GetChildren());
  });
}

void PcbNetItemsModel::AppendContactRefRow(oContactRef* object)
{
  AppendShownRow(object, &KelvoBaseModelClass::FillContactRefRow);
}

void PcbNetItemsModel::FillCommonCells(int row, oAny* object, DesignManagerContextActions::Actions actions,
                                       const QString& device, const QString& name)
{
  // Shared by the three fillers below, which differ in the actions, device and name they pass in.
  setHeaderData(row, Qt::Vertical, int(actions), UserRole::ContextActionRole);
  FillItemCells(row, object, device, name, Rows::EmptyIfNull(SignalNameOf(object)));
}

void PcbNetItemsModel::FillContactRefRow(int row, oContactRef* object)
{
  if (!object)
    return;
  // Either of the two may be null; its cell then gets what EmptyIfNull makes of a null string, and
  // the row is still filled.
  const oElement* element = object->GetElement();
  const oContact* contact = object->GetContact();
  FillCommonCells(row, object, DesignManagerContextActions::ContactRef,
                  Rows::EmptyIfNull(element ? element->GetName() : QString()),
                  Rows::EmptyIfNull(contact ? contact->GetName() : QString()));
}

void PcbNetItemsModel::FillViaRow(int row, oVia* object)
{
  // A via belongs to no device, hence the null string in that column. Its length cell stays empty.
  if (object)
    FillCommonCells(row, object,
                    DesignManagerContextActions::RipupTracesVias | DesignManagerContextActions::RipupConnectedCopper,
                    Rows::EmptyIfNull(QString()), Rows::EmptyIfNull(object->GetName()));
}

void PcbNetItemsModel::FillWireRow(int row, oWire* object)
{
  if (!object)
    return;
  // An airwire can be routed, while a drawn wire can be ripped up; ripping up the connected copper
  // is offered for both. The actions are flags joined by a bitwise or.
  const auto actions = DesignManagerContextActions::RipupConnectedCopper |
                       (object->IsAirWire() ? DesignManagerContextActions::RouteAirwire
                                            : DesignManagerContextActions::RipupTracesVias);
  FillCommonCells(row, object, actions, Rows::EmptyIfNull(QString()), Rows::EmptyIfNull(QString()));
  // Must follow FillCommonCells, which empties this column.
  Rows::SetCell(*this, row, 8, object->GetLength());
}
