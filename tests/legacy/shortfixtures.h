// Whole drawings of 12-byte records, as the versions before 2.90 saved them, made by
// the 12-byte file writer: a board, a schematic and a library that convert, load
// without a warning and keep what they hold.
#pragma once

#include "shortrecordwriter.h"

namespace shortfixtures {

// The resistor library "RES": device set R (one device on package R0805, gate G$1 on
// symbol R with pins 1 and 2 connected to the smds 1 and 2), symbol R (two pins, its
// outline, name and value placeholders) and the packages R0805 (two smds, outline,
// placeholders) and TP (one pad).
void AddResistorLibrary(cShortRecordWriter& writer);

// A board: the package library of the resistor library, outline wires and an arc, a
// text, a circle, a rectangle and a hole; a pad that stands outside any package;
// elements R1 (10k) and TP1; the signals GND (R1's smd 1, TP1's pad, a wire, a round
// via and an X-long via) and N$1 (R1's smd 2 and a wire).
cShortRecordWriter BoardFile(int minor);
// A schematic: the resistor library, a sheet with a text, parts R1 (valued 10k) and R2
// (no value) with their instances, the bus B$1 of D[0..3] with a segment, and the net
// N$1 joining R1's pin 2 and R2's pin 1.
cShortRecordWriter SchematicFile(int minor);
// A library file of the resistor library.
cShortRecordWriter LibraryFile(int minor);

} // namespace shortfixtures
