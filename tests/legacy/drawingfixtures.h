// Schematics and boards of the older format built from a description of their parts,
// sheets, nets, elements and signals, for the tests of their XML writers.
#pragma once

#include "libraryfixtures.h"

#include <QByteArray>

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace drawingfixtures {

using libraryfixtures::tFill;

// A text record (any of the text types) with the usual size and ratio.
void AddText(cLegacyFileWriter& writer, int type, int layer, const QByteArray& text, std::int32_t x = 0,
             std::int32_t y = 0, std::uint16_t rotation = 0);
void AddWire(cLegacyFileWriter& writer, int layer, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
             int kind = 0, int style = 0);

// An smd of 1 x 1.5 mm on the top layer.
void AddTopSmd(cLegacyFileWriter& writer, const QByteArray& name, std::int32_t x, std::int32_t y);

struct tInstanceSpec {
  int gate = 1;
  // 0xFFFF placed on the sheet that lists the part, 0 not placed, else the sheet.
  std::uint16_t placement = 0xFFFF;
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::uint16_t rotation = 0;
  bool smashed = false;
  // Smashed texts and attributes.
  tFill children;
};

struct tPartSpec {
  QByteArray name;
  int deviceSet = 1;
  int device = 1;
  int technology = 0;
  QByteArray value;
  std::vector<tInstanceSpec> instances;
  int library = 1;
};

struct tSegmentSpec {
  // (part, instance, pin) by their numbers on the sheet.
  std::vector<std::array<int, 3>> pinRefs;
  bool wire = true;
};

struct tNetSpec {
  QByteArray name;
  int netClass = 0;
  std::vector<tSegmentSpec> segments;
};

struct tSheetSpec {
  tFill primitives;
  std::vector<tPartSpec> parts;
  std::vector<tNetSpec> busses;
  std::vector<tNetSpec> nets;
};

struct tSchematicSpec {
  // The label format, a tab and the part format.
  QByteArray xref;
  // (part name, "NAME=VALUE")
  std::vector<std::pair<QByteArray, QByteArray>> definitions;
  std::vector<libraryfixtures::tLibrarySpec> libraries;
  std::vector<tSheetSpec> sheets;
};

cLegacyFileWriter SchematicFile(const tSchematicSpec& spec);

struct tElementSpec {
  QByteArray name;
  QByteArray value;
  int package = 1;
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::uint16_t rotation = 0;
  // Bit 0 smashed, bit 1 locked.
  int flags = 0;
  // Smashed texts and attributes.
  tFill children;
  int library = 1;
};

struct tSignalSpec {
  QByteArray name;
  // (element, contact) by their numbers.
  std::vector<std::array<int, 2>> contacts;
  // Wires, vias and so on.
  tFill primitives;
  int netClass = 0;
  bool airwiresHidden = false;
};

struct tPackageListSpec {
  QByteArray name = "lib";
  std::vector<libraryfixtures::tItemSpec> packages;
};

struct tBoardSpec {
  // Layer numbers and names; every layer named as usual unless named here.
  std::vector<std::pair<int, QByteArray>> layers;
  std::vector<tPackageListSpec> libraries;
  tFill primitives;
  // (part name, "NAME=VALUE"): "*" for a global one.
  std::vector<std::pair<QByteArray, QByteArray>> definitions;
  std::vector<tElementSpec> elements;
  std::vector<tSignalSpec> boardSignals;
};

cLegacyFileWriter BoardFile(const tBoardSpec& spec);

// Device sets 74*00 (device N in the technologies HC and LS; gates A, B and an unnamed
// power gate) and R (one unnamed device); symbols RES, NAND (with placeholder texts)
// and PWR; packages R0805 and DIL14.
libraryfixtures::tLibrarySpec PartsLibrary();
// Sheet 1 lists R1 and IC1 (gate A placed here, B on sheet 2, the power gate nowhere),
// the bus B$1, the net N$1 (R1.2, IC1.A.O, the power gate's VCC) and the net EMPTY of
// one empty segment; sheet 2 lists IC1 again (gate B placed there) and the net N$2.
// Global attribute AUTHOR, R1's TOL and MF.
tSchematicSpec BaseSchematic();

void AddVia(cLegacyFileWriter& writer, std::int32_t x, std::int32_t y);
// The outline of a 50 x 30 mm board from the origin.
void Outline(cLegacyFileWriter& writer);
// Packages R0805 (two smds and the texts >NAME, >drawing_name, >VALUE) and TP (one
// pad); elements R1 (10k, the attributes PARTNO, VALUE and MF), TP1 (locked) and X1,
// whose package is missing; signals GND (R1.1, TP1.1, X1.1, a wire and a via), N$1
// (R1.2) and "MY NET" (a contact R0805 lacks). Global attributes PARTNO and AUTHOR.
tBoardSpec BaseBoard();
// The same drawn clean: the test point's pad drilled, GND's wire round R1's second smd;
// with the vias layer.
tBoardSpec CleanBoard();

} // namespace drawingfixtures
