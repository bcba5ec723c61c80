// The names that PAD, SMD and PIN give the contacts and pins they place: the pad-name
// pool (shared by pads and SMDs) and the pin-name pool, refilled from the package or
// symbol being edited, so that the next free name counts what the footprint or symbol
// holds now and continues after the name the user typed last.
#pragma once

#include <QString>

class cNameTable;
class oPackage;
class oSymbol;

// The pool holding exactly the names of the package's pads and SMDs; the name the user
// gave last stays.
cNameTable& FillContactNamePool(const oPackage& package);
// The pool holding exactly the names of the symbol's pins.
cNameTable& FillPinNamePool(const oSymbol& symbol);

// The name the next automatic pad or SMD of the package gets.
QString NextFreeContactName(const oPackage& package);
// The name the next automatic pin of the symbol gets.
QString NextFreePinName(const oSymbol& symbol);
