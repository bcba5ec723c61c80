// Reading the ASCII raw file ngspice writes at the end of a run: one series of values
// per variable, published as node voltages and branch currents for the plot and the
// schematic's result labels.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

class cSimulateDialog;

using tRawSeries = QHash<QString, std::vector<float>>;

// Sets SimulationResults.PlotType from the file's plot name line; an unknown name
// leaves it as it was.
void SetPlotTypeFromName(const QString& plotName);

// Parses one plot of an ASCII raw file into series (by rewritten, lower-case name)
// and names (file order). True when the header was read and every line parsed; only
// then are the published result tables replaced, so a failed load keeps the last
// run's values.
bool ParseRawFile(cSimulateDialog* dialog, tRawSeries& series, QStringList& names, const QString& text);
