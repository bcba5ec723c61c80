// Libraries of the older format built from a description of their device sets,
// symbols and packages, for the tests of the connect tables and the XML writer.
#pragma once

#include "legacyfilewriter.h"

#include <QByteArray>

#include <functional>
#include <vector>

namespace libraryfixtures {

using tFill = std::function<void(cLegacyFileWriter&)>;

struct tGateSpec {
  QByteArray name;
  int symbol = 1;
  int addLevel = 0;
  std::int32_t x = 0;
  std::int32_t y = 0;
  int swapLevel = 0;
};

struct tDeviceSpec {
  QByteArray name;
  int package = 1;
  QByteArray technologies;
  // Table entries in the device set's width; records enough for them unless more are
  // asked for.
  std::vector<unsigned> entries;
  int tableRecords = 0;
};

struct tDeviceSetSpec {
  QByteArray name;
  QByteArray prefix;
  QByteArray description;
  int format = 0x84;
  bool userValue = false;
  std::vector<tDeviceSpec> devices;
  std::vector<tGateSpec> gates;
};

struct tItemSpec {
  QByteArray name;
  QByteArray description;
  tFill fill;
};

struct tLibrarySpec {
  QByteArray name = "lib";
  QByteArray description;
  bool deviceList = true;
  bool symbolList = true;
  bool packageList = true;
  std::vector<tDeviceSetSpec> deviceSets;
  std::vector<tItemSpec> symbols;
  std::vector<tItemSpec> packages;
};

// The library's run of records.
void AddLibrary(cLegacyFileWriter& writer, const tLibrarySpec& library);
// Gives the frame's layers the usual names of their numbers and the grid the usual
// steps: 0.1 inch, alternative 0.025 inch.
void DressFrame(cLegacyFileWriter& writer);
// A library file of it, with the layers given (named).
cLegacyFileWriter LibraryFile(const tLibrarySpec& library, std::initializer_list<int> layers = {1, 16, 21, 25, 27, 29, 51, 94, 95, 96});

// Helpers for the fills: one named pin, pad or smd.
void AddPin(cLegacyFileWriter& writer, const QByteArray& name, std::int32_t x = 0, std::int32_t y = 0);
void AddPad(cLegacyFileWriter& writer, const QByteArray& name, std::int32_t x = 0, std::int32_t y = 0);
void AddSmd(cLegacyFileWriter& writer, const QByteArray& name, std::int32_t x = 0, std::int32_t y = 0);
// A symbol of n pins named P1, P2, ...
tItemSpec SymbolOfPins(const QByteArray& name, int n);

} // namespace libraryfixtures
