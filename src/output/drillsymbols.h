// The drill symbols that mark holes on drill legend layers: 18 symbols, each standing
// for one drill diameter, with the size and line width they are drawn with.
#pragma once

constexpr int DrillSymbolCount = 18;

// Lengths in internal units.
struct cDrillSymbolTable {
  int diameter = 650240; // 80 mil
  int width = 8128;      // 1 mil
  int drills[DrillSymbolCount] = {};
};

// The program-wide table, filled by LoadDrillSymbols.
extern cDrillSymbolTable DrillSymbols;

// The drill diameters the symbols stand for when the settings name none: 0.2 mm to
// 0.9 mm in steps of 0.05 mm, 1.0 mm, then an end mark (-1) and 0.
extern const int DefaultDrillSymbolDrills[DrillSymbolCount];

// Reads the table from the settings store (Option.Drill.Symbol.*, in steps of 32
// internal units), storing the defaults of missing keys.
void LoadDrillSymbols();

// The symbol (0 to 17) for a drill diameter, or -1 when none fits. Without a drill
// tolerance on the command line (-E) only an exact diameter fits; with one, the
// nearest diameter within the tolerance, the higher symbol on a tie.
int GetDrillSymbol(int drillDiameter);
