#include "output/drillsymbols.h"

#include "kelvoopt.h"
#include "kelvorc.h"

#include <cmath>

cDrillSymbolTable DrillSymbols;

const int DefaultDrillSymbolDrills[DrillSymbolCount] = {
  64000, 80000, 96000, 112000, 128000, 144000, 160000, 176000, 192000,
  208000, 224000, 240000, 256000, 272000, 288000, 320000, -1, 0,
};

void LoadDrillSymbols()
{
  // Settings keep these lengths in steps of 32 internal units (0.1 micrometre).
  const int step = 32;
  DrillSymbols.diameter = KelvoRc.GetScaledInt(QStringLiteral("Option.Drill.Symbol.Diameter"), DrillSymbols.diameter, step);
  DrillSymbols.width = KelvoRc.GetScaledInt(QStringLiteral("Option.Drill.Symbol.Width"), DrillSymbols.width, step);
  bool ended = false;
  for (int n = 0; n < DrillSymbolCount; ++n) {
    // From the end mark of the default table on, symbols have no drill by default.
    ended = ended || DefaultDrillSymbolDrills[n] <= 0;
    const int defaultDrill = ended ? 0 : DefaultDrillSymbolDrills[n];
    DrillSymbols.drills[n] =
      KelvoRc.GetScaledInt(QStringLiteral("Option.Drill.Symbol.Nr.%1").arg(n), defaultDrill, step);
  }
}

int GetDrillSymbol(int drillDiameter)
{
  double minus = 0.0;
  double plus = 0.0;
  if (const cArgsKelvo* args = GetArgsKelvo()) {
    minus = args->plotParameters.drillToleranceMinus;
    plus = args->plotParameters.drillTolerancePlus;
  }
  if (!(minus > 0) && !(plus > 0)) {
    for (int n = DrillSymbolCount - 1; n >= 0; --n)
      if (DrillSymbols.drills[n] == drillDiameter)
        return n;
    return -1;
  }
  int best = -1;
  double bestDistance = 0.0;
  for (int n = DrillSymbolCount - 1; n >= 0; --n) {
    // In double precision: the difference of two lengths may not fit 32 bits.
    const double diff = double(DrillSymbols.drills[n]) - double(drillDiameter);
    const bool fits = diff == 0 || (diff < 0 && minus > 0 && drillDiameter * minus >= -diff) ||
                      (diff > 0 && plus > 0 && drillDiameter * plus >= diff);
    if (fits && (best < 0 || std::fabs(diff) < bestDistance)) {
      best = n;
      bestDistance = std::fabs(diff);
    }
  }
  return best;
}
