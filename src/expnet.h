// The text exports of the EXPORT command: netlists, the net script, the SPICE
// netlist, part and pin lists, and the library directory and script. Each writes into
// the open text file it is given and answers whether it wrote its export; the caller
// closes the file.
#pragma once

class cFile;
class oAny;
class oDrawing;

// Of the current edit object: a sheet's schematic or a board.
bool ExportNetlist(cFile& file, oAny* editObject);
bool ExportSpiceNetlist(cFile& file, oAny* editObject);
bool ExportPartList(cFile& file, oAny* editObject);
bool ExportPinList(cFile& file, oAny* editObject);
// Of the drawing's schematic.
bool ExportNetScript(cFile& file, oDrawing* drawing);
// Of the drawing's library.
bool ExportLibraryDirectory(cFile& file, oDrawing* drawing);
bool ExportLibraryScript(cFile& file, oDrawing* drawing);
