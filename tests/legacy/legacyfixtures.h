// Small drawings of the older format for the object model's and the reader's tests,
// made by the file writer: a library, a schematic and a board, each with what a walk
// over it must find.
#pragma once

#include "legacyfilewriter.h"

#include <QByteArray>
#include <QStringList>

namespace legacyfixtures {

// The library "demo": device sets NE555 (devices N and D, gates A and B) and R
// (one device without a name, gate G); symbols 555 and RES; packages DIL8 (wire, pad
// 1, text, smd 2, pad 3) and SO8 (smds 1 and 2). The device sets' description and
// the package list's description are long strings.
void AddLibraryRun(cLegacyFileWriter& writer);
extern const char* const deviceSetDescription;
extern const char* const packageListDescription;

// A library file of that library.
cLegacyFileWriter LibraryFile();

// A schematic: one global attribute definition, the library, and two sheets. Sheet 1
// holds a wire, parts IC1 (NE555, device N, gates A and B) and R1 (R), bus B$1 and
// the nets N$1 (a segment that names pin 1 of IC1's first gate twice, then R1's
// pin 2) and a net with a long name; sheet 2 the net N$2.
cLegacyFileWriter SchematicFile();
extern const char* const longNetName;

// A board: one package list (R0805 with two smds, TP with one pad), a wire and a
// polygon of two edges, elements R1 (a long value) and TP1 (no sub-records), and the
// signals GND (the first contact of R1 twice and a wire), EMPTY (nothing), VCC and
// one with a long name. The frame holds the layers 1, 16, "$GND" (100) and "GND" (101).
cLegacyFileWriter BoardFile();
extern const char* const longSignalName;
extern const char* const longElementValue;

// An older board of about the seeded board's size: a package list of two packages,
// elements with their name records and texts, and two-contact signals with a wire.
cLegacyFileWriter LargeBoardFile(int elements);

} // namespace legacyfixtures
