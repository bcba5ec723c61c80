/*
 * Parses the plot data into the JSON the page reads, and passes a hovered sample's index to the
 * dialog for labelling.
 */
#include "spice_simulation/sim_ui/simulationjs.h"

#include "model/o_simparams.h"
#include "spice_simulation/sim_ui/simulatedialog.h"

// The tables are held by address, so labels are written from whatever SimulationResults holds at
// that moment.
cSimulationJS::cSimulationJS(const QString& plotData, cSimulateDialog* dialog)
    : document(QJsonDocument::fromJson(plotData.toUtf8())), voltageTable(&SimulationResults.NodeVoltages),
      currentTable(&SimulationResults.BranchCurrents), dialog(dialog)
{
}

void cSimulationJS::SetSimData(const QString& plotData)
{
  document = QJsonDocument::fromJson(plotData.toUtf8());
  emit Changed();
}

void cSimulationJS::ResetSimLabels(int Index, bool DigitalMode, QString SeriesName)
{
  Q_UNUSED(DigitalMode);
  Q_UNUSED(SeriesName);
  if (Index == -1 || !dialog)
    return;
  dialog->LabelNetVoltages(*voltageTable, Index);
  dialog->LabelPartCurrents(*currentTable, Index);
}
