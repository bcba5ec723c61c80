// Builds files of the older record format for the converter's tests, record by
// record, so that no test spells out a file's bytes: fields are set through the
// record views, runs and sections are counted by the writer, and the trailing blocks
// (the long strings among them) get their lengths and checksums.
#pragma once

#include "legacy/memorymanager.h"
#include "legacy/recordtypes.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <initializer_list>
#include <vector>

class cLegacyFileWriter {
public:
  // A drawing record (the header) of the given version; its record count is filled
  // in when the file is written unless SetHeaderCount overrides it.
  explicit cLegacyFileWriter(int major = 5, int minor = 50);

  // Appends a record of the given type; its bytes 16 to 19 carry a tag (the record's
  // number unless given), which lets tests follow records through the store.
  Update60Functions::tPrimitive& AddRecord(int type, std::uint32_t tag);
  Update60Functions::tPrimitive& AddRecord(int type);
  Update60Functions::tPrimitive& Header() { return records.front(); }
  void SetHeaderCount(std::uint32_t count) { headerCount = count; overrideCount = true; }
  // Bytes written after the records and blocks (a cut-off record, a damaged block).
  void AppendTrailer(const QByteArray& bytes) { trailer += bytes; }

  // Tree building: a record of the type with every other byte zero; its index.
  std::size_t Add(int type);
  Update60Functions::tPrimitive& Record(std::size_t index) { return records.at(index); }
  // The index the next record gets.
  std::size_t Mark() const { return records.size(); }

  enum class tSection {
    Frame,
    SubRecords,
    BoardLibraries,
    BoardPrimitives,
    BoardElements,
    BoardSignals,
    SheetPrimitives,
    SheetParts,
    SheetBuses,
    SheetNets,
    SchematicAttrDefs,
    SchematicLibraries,
    SchematicSheets,
    LibraryDeviceSets,
    LibrarySymbols,
    LibraryPackages,
    ListItems,
    DeviceSetDevices,
    DeviceSetGates,
  };
  // Sets owner's counter of the section to the records added from index from on.
  void CountSection(std::size_t owner, tSection section, std::size_t from);
  // Sets owner's 16-bit run counter to every record added after it.
  void CountRun(std::size_t owner) { CountSection(owner, tSection::SubRecords, owner + 1); }
  // The drawing frame: the two skipped records, the grid and the layers.
  void AddFrame(std::initializer_list<int> layers);
  // A name inline when it fits, otherwise a long string of the long-string block.
  void SetName(std::size_t index, const Update60Functions::tNameField& field, const QByteArray& text);

  void AddBlock(std::uint32_t tag, const QByteArray& data, bool rightChecksum = true);
  // Whether the blocks end with the end tag (otherwise with the end of the file).
  void SetEndMarker(bool on) { endMarker = on; }
  // The long-string block as it is written (empty without long strings).
  QByteArray LongStringBlock() const;
  static QByteArray Block(std::uint32_t tag, const QByteArray& data, bool rightChecksum = true);

  int RecordCount() const { return int(records.size()); }
  QByteArray Bytes() const;
  bool Write(const QString& path) const;

  static std::uint32_t Tag(const Update60Functions::tPrimitive& record);
  static void SetTag(Update60Functions::tPrimitive& record, std::uint32_t tag);

private:
  struct tLongString {
    std::size_t index;
    int offset;
    QByteArray text;
  };

  std::vector<Update60Functions::tPrimitive> records;
  std::vector<tLongString> longStrings;
  QByteArray blocks;
  QByteArray trailer;
  std::uint32_t headerCount = 0;
  bool overrideCount = false;
  bool endMarker = true;
};
