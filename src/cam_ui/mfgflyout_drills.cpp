// The "Drills" page of the manufacturing fly-out: the drill table and the drills of its
// rows pointed at in the board editor.
#include "cam_ui/mfgflyout.h"

#include "cam_ui/processor/drillcollector.h"
#include "commands/d_show.h"
#include "editor/drawwindow.h"
#include "editor/editorwindow.h"
#include "kelvoassert.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QLocale>
#include <QModelIndexList>
#include <QStandardItem>
#include <QStandardItemModel>
#include <QStringList>
#include <QTableView>

#include <climits>
#include <cmath>

namespace MfgFlyOutDrillsDetail {

// The four factors describe one scale and must change together: 1 / 320000 mm is 3.125e-6 mm, and
// 0.0254 mm times 320000 is 8128 units to the mil.
constexpr double MmPerUnit = 3.125e-6;
constexpr double MmPerMil = 0.0254;
constexpr double UnitsPerMm = 320000;
constexpr double UnitsPerMil = 8128;
constexpr int32_t AnyLayer = 255;

// One size gives one number, a merged group its range: 96000 units give "0.300" in millimetres
// with three decimals, 96000 to 112000 give "0.300 - 0.350". In mils without decimals 96000 units
// give "12".
QString Diameters(int32_t smallest, int32_t largest, double factor, int decimals)
{
  const auto text = [&](int32_t diameter) { return QString::number(diameter * factor, 'f', decimals); };
  if (smallest == largest)
    return text(largest);
  return QStringLiteral("%1 - %2").arg(text(smallest), text(largest));
}

} // namespace MfgFlyOutDrillsDetail

// Only stores the options; the table keeps its rows until UpdateDrillTable runs. A tolerance that
// is switched off gives -1, distinct from the 0 of one that is switched on but unusable.
void cManufacturingFlyOut::UpdateDrillTableProperties()
{
  drillTypes.clear();
  if (IsGroupHolesChecked())
    drillTypes.push_back(NPTH);
  if (IsGroupPthChecked())
    drillTypes.push_back(PTH);
  if (IsGroupViasChecked())
    drillTypes.push_back(VIA);
  if (!IsToleranceEnabled()) {
    drillTolerance = -1;
    return;
  }
  bool ok = false;
  // The text is read by the default locale's rules, so the decimal sign is the user's own.
  const double value = QLocale().toDouble(ToleranceText(), &ok);
  // Written as a negation so that a NaN is turned away along with zero and negative values.
  if (!ok || !(value > 0)) {
    drillTolerance = 0;
    return;
  }
  // Halves away from zero; a text beyond what the edit accepts merges everything.
  const double units =
      value * (IsToleranceMetric() ? MfgFlyOutDrillsDetail::UnitsPerMm : MfgFlyOutDrillsDetail::UnitsPerMil);
  // The limit is tested before rounding because a larger value would not fit the integer. 0.05 mm
  // becomes 16000 units, 2 mil become 16256.
  drillTolerance = units >= double(INT_MAX) ? INT_MAX : int32_t(std::lround(units));
}

void cManufacturingFlyOut::UpdateDrillTable()
{
  const char* const headers[] = {"Type", "Count", "Metric [mm]", "Imperial [mil]"};
  for (int column = 0; column < 4; ++column)
    drillTableModel->setHorizontalHeaderItem(column, new QStandardItem(TR(headers[column])));
  int row = 0;
  // The row counter is shared by all calls of write, so the groups of one kind follow those of the
  // kind before.
  const auto write = [&](const std::vector<int32_t>& types) {
    for (const tDrillGroup& group : drillCollector->GetDrillGroups(
             drillTolerance, types, MfgFlyOutDrillsDetail::AnyLayer, MfgFlyOutDrillsDetail::AnyLayer))
      WriteDrillTableRow(row++, group);
  };
  // With nothing to group, each kind is asked for by itself and no row mixes kinds; otherwise a
  // single call covers all the chosen ones.
  if (drillTypes.empty()) {
    for (int32_t type : {NPTH, PTH, VIA})
      write({type});
  } else {
    write(drillTypes);
  }
  // Rows are overwritten in place, so a shorter table than before has to lose its leftover rows
  // here.
  drillTableModel->setRowCount(row);
  // A changed selection sets off StepSelectedRows through selectionChanged, so a refill can also
  // change the highlight in the editor. On an empty table this does nothing.
  DrillsTableView()->selectRow(0);
}

void cManufacturingFlyOut::WriteDrillTableRow(int row, const tDrillGroup& group)
{
  QStringList kinds;
  if (group.HasDrillType(VIA)) {
    QString via = TR("VIA");
    const tDrill& first = group.front();
    // The layers are added only when they differ from 1 to 16: "VIA" for those, "VIA 1-2" for a
    // via from 1 to 2.
    if (first.startLayer != 1 || first.endLayer != 16)
      via += QStringLiteral(" %1-%2").arg(first.startLayer).arg(first.endLayer);
    kinds << via;
  }
  if (group.HasDrillType(PTH))
    kinds << TR("PTH");
  if (group.HasDrillType(NPTH))
    kinds << TR("NPTH");
  auto* type = new QStandardItem(kinds.join(QLatin1Char('/')));
  // The row carries its own copy of the group, which StepDrillHighlight and GetTableDrillGroups
  // read back instead of asking the collector again.
  type->setData(QVariant::fromValue(group), DrillGroupRole);
  auto* count = new QStandardItem(QString::number(group.size()));
  // -1 means no single drill shown yet: a step of 1 then leads to drill 0, a step of -1 to the
  // last.
  count->setData(-1, DrillGroupRole);
  const int32_t smallest = group.GetMinDiameter();
  const int32_t largest = group.GetMaxDiameter();
  drillTableModel->setItem(row, 0, type);
  drillTableModel->setItem(row, 1, count);
  drillTableModel->setItem(row, 2,
                           new QStandardItem(MfgFlyOutDrillsDetail::Diameters(
                               smallest, largest, MfgFlyOutDrillsDetail::MmPerUnit, 3)));
  drillTableModel->setItem(
      row, 3,
      new QStandardItem(MfgFlyOutDrillsDetail::Diameters(
          smallest, largest, MfgFlyOutDrillsDetail::MmPerUnit / MfgFlyOutDrillsDetail::MmPerMil, 0)));
}

// Returns the groups as the table shows them, in row order, even if the board or the options have
// changed since it was filled.
std::vector<tDrillGroup> cManufacturingFlyOut::GetTableDrillGroups() const
{
  std::vector<tDrillGroup> groups;
  for (int row = 0; row < drillTableModel->rowCount(); ++row)
    if (const QStandardItem* item = drillTableModel->item(row, 0))
      groups.push_back(item->data(DrillGroupRole).value<tDrillGroup>());
  return groups;
}

// ---- drills shown in the editor

void cManufacturingFlyOut::ConnectDrills()
{
  // Clicking another row fires selectionChanged first and then clicked; clicking the selected row
  // again fires only clicked and so walks on through its drills.
  connect(DrillsTableView(), &QTableView::clicked, this,
          [this](const QModelIndex&) { StepSelectedRows(false, 1); });
  connect(DrillsTableView()->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this]() { StepSelectedRows(true, 1); });
  heldConnections << connect(editorWindow, &cEditorWindow::CommandChanged, this,
                             [this](Events) { FollowCommand(); });
  // The action toggles: GROUP ends a running SHOW. Its checked state is set by FollowCommand once
  // the command has really changed.
  connect(ShowDrillsAction(), &QAction::triggered, this, [this]() {
    const bool showing = dynamic_cast<cCmdShow*>(editorWindow->GetCurrentCommand()) != nullptr;
    emit editorWindow->RunCommand(showing ? QStringLiteral("GROUP") : QStringLiteral("SHOW"));
  });
  connect(NextDrillAction(), &QAction::triggered, this, [this]() { StepSelectedRows(false, 1); });
  connect(PreviousDrillAction(), &QAction::triggered, this, [this]() { StepSelectedRows(false, -1); });
}

bool cManufacturingFlyOut::CanHighlightDrills() const
{
  cCommand* command = editorWindow->GetCurrentCommand();
  return !command || dynamic_cast<cCmdShow*>(command);
}

// Remembers the object so that the destructor and DropStaleDrillHighlight can tell this fly-out's
// highlight from one installed by others. Null clears the canvas.
void cManufacturingFlyOut::InstallPseudoObject(oAny* object, const cTransformation& placement)
{
  installedHighlight = object;
  if (drawWindow)
    drawWindow->SetPseudoObject(object, true, false, placement, true);
}

void cManufacturingFlyOut::RemoveDrillHighlight()
{
  InstallPseudoObject(nullptr, IdentityTransformation);
}

void cManufacturingFlyOut::DropStaleDrillHighlight()
{
  // The pointers are only compared, never followed, as the object may already be gone. A
  // pseudo-object of someone else stays.
  if (installedHighlight && drawWindow && drawWindow->GetPseudoObject() == installedHighlight)
    RemoveDrillHighlight();
  installedHighlight = nullptr;
  drillHighlight.ClearDrills();
}

void cManufacturingFlyOut::StepSelectedRows(bool showAll, int step)
{
  if (!CanHighlightDrills())
    return;
  // Cleared before the loop, so an empty selection leaves no highlight behind.
  RemoveDrillHighlight();
  for (const QModelIndex& index : DrillsTableView()->selectionModel()->selectedRows())
    StepDrillHighlight(index.row(), showAll, step);
}

void cManufacturingFlyOut::StepDrillHighlight(int row, bool showAll, int step)
{
  QStandardItem* typeItem = drillTableModel->item(row, 0);
  if (!typeItem)
    return;
  const tDrillGroup group = typeItem->data(DrillGroupRole).value<tDrillGroup>();
  if (group.empty())
    return;
  QStandardItem* positionItem = drillTableModel->item(row, 1);
  // -2 rather than -1 because the click that selects a row steps once more right after: 1 + -2
  // gives -1, which still shows all drills of a larger group, and only the next click reaches
  // drill 0.
  int position = -2;
  if (!showAll) {
    const int current = positionItem ? positionItem->data(DrillGroupRole).toInt() : -1;
    const int count = int(group.size());
    // Wraps at both ends. With 3 drills, a step of 1 from 2 gives 3 % 3 = 0, and a step of -1 from
    // 0 gives 2. The count is not zero, since empty groups have returned above.
    position = step < 0 && step + current < 0 ? count - 1 : (step + current) % count;
  }
  if (positionItem)
    positionItem->setData(position, DrillGroupRole);
  if (position < 0) {
    drillHighlight.SetDrills(group);
    InstallPseudoObject(&drillHighlight, IdentityTransformation);
    return;
  }
  const tDrill& drill = group[size_t(position)];
  // This is the board's own object, not a copy, which is why an edit has to drop the highlight.
  InstallPseudoObject(drill.object, IdentityTransformation);
}

void cManufacturingFlyOut::FollowCommand()
{
  const bool showing = dynamic_cast<cCmdShow*>(editorWindow->GetCurrentCommand()) != nullptr;
  // setChecked does not emit triggered, so following the command does not start another one.
  ShowDrillsAction()->setChecked(showing);
  SetDrillNavigationEnabled(showing);
  if (!showing || !isVisible())
    return;
  RemoveDrillHighlight();
  // With showAll true the step is ignored; each selected row starts again with all its drills.
  for (const QModelIndex& index : DrillsTableView()->selectionModel()->selectedRows())
    StepDrillHighlight(index.row(), true, -1);
}
