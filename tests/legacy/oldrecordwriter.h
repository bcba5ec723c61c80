// Records of the oldest drawings (before 3.62) for the converter's tests, built on the
// file writer's store.
#pragma once

#include "legacy/recordlayouts.h"
#include "legacy/recordcheck.h"
#include "legacyfilewriter.h"

#include <QByteArray>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace Update60Functions {

// The oldest drawings' records as their versions wrote them: every field put in place
// by offset, names as raw bytes of the DOS character set.
class cOldRecords {
public:
  explicit cOldRecords(cLegacyFileWriter& w) : w(w) {}

  tPrimitive& Raw(std::size_t index) { return w.Record(index); }
  void Bytes(std::size_t index, int offset, const QByteArray& bytes)
  {
    std::memcpy(w.Record(index).bytes + offset, bytes.constData(), std::size_t(bytes.size()));
  }
  std::size_t Named(int type, int offset, const QByteArray& name)
  {
    const std::size_t index = w.Add(type);
    Bytes(index, offset, name);
    return index;
  }
  std::size_t Pad(int shape, std::int32_t x, std::int32_t y, int drill, int diameter, const QByteArray& name)
  {
    const std::size_t index = Named(PadType, 16, name);
    tPrimitive& r = Raw(index);
    r.bytes[2] = std::uint8_t(shape);
    SetRecordU32(r, 4, std::uint32_t(x));
    SetRecordU32(r, 8, std::uint32_t(y));
    SetRecordU16(r, 12, std::uint16_t(drill));
    SetRecordU16(r, 14, std::uint16_t(diameter));
    return index;
  }
  std::size_t Smd(int layer, std::int32_t x, std::int32_t y, int dx, int dy, const QByteArray& name)
  {
    const std::size_t index = Named(SmdType, 16, name);
    tPrimitive& r = Raw(index);
    r.bytes[2] = 0x5A;
    r.bytes[3] = std::uint8_t(layer);
    SetRecordU32(r, 4, std::uint32_t(x));
    SetRecordU32(r, 8, std::uint32_t(y));
    SetRecordU16(r, 12, std::uint16_t(dx));
    SetRecordU16(r, 14, std::uint16_t(dy));
    return index;
  }
  // A text whose characters follow in continuation records of 22.
  std::size_t Text(int layer, const std::vector<QByteArray>& pieces,
                   int continuationType = TextContinuationType)
  {
    const std::size_t index = w.Add(TextType);
    Raw(index).bytes[2] = std::uint8_t(pieces.size());
    Raw(index).bytes[3] = std::uint8_t(layer);
    for (const QByteArray& piece : pieces)
      Named(continuationType, 2, piece);
    return index;
  }
  // A bus member: range and name, 10 bytes at offset.
  void Member(std::size_t index, int offset, int first, int last, const QByteArray& name)
  {
    Raw(index).bytes[offset] = std::uint8_t(first);
    Raw(index).bytes[offset + 1] = std::uint8_t(last);
    Bytes(index, offset + 2, name);
  }
  std::size_t Gate(const QByteArray& name, int symbol)
  {
    const std::size_t index = Named(GateType, 16, name);
    SetRecordU16(Raw(index), 2, 7);
    SetRecordU16(Raw(index), 14, std::uint16_t(symbol));
    return index;
  }
  std::size_t PadTable(std::initializer_list<int> contacts)
  {
    const std::size_t index = w.Add(PadRefType);
    int offset = 4;
    for (int contact : contacts) {
      SetRecordU16(Raw(index), offset, std::uint16_t(contact));
      offset += 2;
    }
    return index;
  }
  std::size_t Device(const QByteArray& prefix, const QByteArray& name, int package, int flags)
  {
    const std::size_t index = Named(DeviceType, 11, prefix);
    Bytes(index, 14, name);
    SetRecordU16(Raw(index), 8, std::uint16_t(package));
    Raw(index).bytes[10] = std::uint8_t(flags);
    return index;
  }
  std::size_t Symbol(const QByteArray& name, std::initializer_list<const char*> pins)
  {
    const std::size_t symbol = Named(SymbolType, 16, name);
    for (const char* pin : pins)
      Named(PinType, 14, pin);
    w.CountRun(symbol);
    return symbol;
  }
  std::size_t Package(const QByteArray& name, std::initializer_list<const char*> pads)
  {
    const std::size_t package = Named(MacroType, 16, name);
    std::int32_t x = 0;
    for (const char* pad : pads)
      Pad(1, x += 25400, 0, 200, 300, pad);
    w.CountRun(package);
    return package;
  }
  std::size_t List(int type) { return Named(type, 16, "demo"); }
  void CloseList(std::size_t list, int items)
  {
    w.CountSection(list, cLegacyFileWriter::tSection::ListItems, list + 1);
    tListRec(w.Record(list)).SetItemCount(unsigned(items));
  }
  // What follows a library's device sets: its symbol list of one symbol with the given
  // pins and its package list of one package with a pad for each name.
  void SymbolAndPackageLists(std::size_t library, const QByteArray& symbol, std::initializer_list<const char*> pins,
                             const QByteArray& package, std::initializer_list<const char*> pads)
  {
    const std::size_t symbols = List(SymbolLibraryType);
    Symbol(symbol, pins);
    CloseList(symbols, 1);
    w.CountSection(library, cLegacyFileWriter::tSection::LibrarySymbols, symbols);
    const std::size_t packages = List(MacroLibraryType);
    Package(package, pads);
    CloseList(packages, 1);
    w.CountSection(library, cLegacyFileWriter::tSection::LibraryPackages, packages);
  }

private:
  cLegacyFileWriter& w;
};

} // namespace Update60Functions
