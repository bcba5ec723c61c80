// The plot page's data: the series of a parsed raw file, thinned to the user's point
// limit, as one JSON object of string members.
#pragma once

#include "spice_simulation/sim_ui/rawresults.h"

#include <QString>

#include <vector>

// The values at the truncated running float sums of n / limit, exactly limit of them;
// all values when there are no more than limit, none when limit is not above 0.
void ThinPlotSeries(std::vector<float>& values, int limit);

// For DC, AC and TRAN thins every series in place, replaces the published series of the
// same names with the thinned ones (so a point index addresses the same sample on the
// page and in the schematic) and answers the JSON text; "{}" for an operating point.
// A digital design first names the page's digital plot mode.
QString BuildPlotData(const QString& analysisType, int limit, bool digitalDesign, tRawSeries& series);
