/*
 * Turns parsed series into the plot page's JSON text. BuildPlotData thins each series through
 * ThinPlotSeries, writes it back to the shared SimulationResults and then prints it, so both sides
 * hold the same samples.
 */
#include "spice_simulation/sim_ui/plotdata.h"

#include "model/o_simparams.h"

#include <QLatin1String>
#include <QStringList>
#include <QVector>

void ThinPlotSeries(std::vector<float>& values, int limit)
{
  const int n = static_cast<int>(values.size());
  if (n <= limit)
    return;
  std::vector<float> kept;
  if (limit > 0) {
    // With 10 values and a limit of 4 the step is 2.5, and the sums 0, 2.5, 5 and 7.5 keep indexes
    // 0, 2, 5 and 7.
    const float step = limit > 1 ? static_cast<float>(n) / static_cast<float>(limit) : 1.0f;
    kept.reserve(static_cast<size_t>(limit));
    float at = 0.0f;
    for (int i = 0; i < limit; ++i) {
      const int index = static_cast<int>(at);
      // Rounding in the running sum could reach n, so the index is held at the last value.
      kept.push_back(values[static_cast<size_t>(index < n ? index : n - 1)]);
      at += step;
    }
  }
  values.swap(kept);
}

QString BuildPlotData(const QString& analysisType, int limit, bool digitalDesign, tRawSeries& series)
{
  if (analysisType != QLatin1String("DC") && analysisType != QLatin1String("AC") &&
      analysisType != QLatin1String("TRAN"))
    return QStringLiteral("{}");
  QString text = QStringLiteral("{\n\t");
  if (digitalDesign)
    text += QStringLiteral("\"KELVO_USEPLOTMODE\": \"DIGITAL\",\n\t");
  bool first = true;
  // The hash has no defined order, so neither do the JSON members.
  for (auto it = series.begin(); it != series.end(); ++it) {
    ThinPlotSeries(it.value(), limit);
    const QVector<float> thinned(it.value().begin(), it.value().end());
    if (it.key().contains(QLatin1String("x-axis")))
      SimulationResults.XAxis = thinned;
    else if (SimulationResults.NodeVoltages.contains(it.key()))
      SimulationResults.NodeVoltages.insert(it.key(), thinned);
    else if (SimulationResults.BranchCurrents.contains(it.key()))
      SimulationResults.BranchCurrents.insert(it.key(), thinned);
    QStringList numbers;
    numbers.reserve(thinned.size());
    for (float value : thinned)
      numbers << QString::number(value, 'g', 6);
    if (!first)
      text += QStringLiteral(",\n\t");
    first = false;
    text += QLatin1Char('"') + it.key() + QStringLiteral("\": \"") + numbers.join(QLatin1Char(',')) + QLatin1Char('"');
  }
  return text + QStringLiteral("\n}\n");
}
