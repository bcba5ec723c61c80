// The program-wide values that a start of the program reads anew from the settings
// files, put back as they were when the scope ends, so that the tests after a hosted
// start go on with the values they had.
#pragma once

#include "editor/palettes.h"
#include "geometry/gridsnap.h"
#include "optionvariables.h"
#include "output/drillsymbols.h"

#include <cstring>

class cKeptStartUpValues {
public:
  cKeptStartUpValues() : options(OptionVariables), drills(DrillSymbols), snapLength(SnapLengthOption)
  {
    std::memcpy(palettes, DisplayPalettes, sizeof palettes);
  }
  ~cKeptStartUpValues()
  {
    OptionVariables = options;
    DrillSymbols = drills;
    SnapLengthOption = snapLength;
    std::memcpy(DisplayPalettes, palettes, sizeof palettes);
  }
  cKeptStartUpValues(const cKeptStartUpValues&) = delete;
  cKeptStartUpValues& operator=(const cKeptStartUpValues&) = delete;

private:
  const cOptionVariables options;
  const cDrillSymbolTable drills;
  const int32_t snapLength;
  QRgb palettes[3][128];
};
