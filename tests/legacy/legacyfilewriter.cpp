/*
 * Collects records, long texts and tagged blocks in memory and turns them into one byte string or
 * file. Records are appended to a single list that starts with the header, and callers hold
 * indexes because references may dangle when the list grows. A section counter is taken from the
 * list's current end, so it has to be set after the section's last record and before anything else
 * is added. Texts that do not fit their field wait in a side list that becomes the first block.
 * The header's total and the byte order are settled on the output copy.
 */
#include "legacyfilewriter.h"

#include "legacy/byteorder.h"
#include "legacy/legacyreader.h"
#include "legacy/recordlayouts.h"

#include <QFile>

#include <algorithm>
#include <cstring>

using namespace Update60Functions;

namespace {

// Shifting instead of copying memory gives the same bytes on any host: 0x12345678 becomes 78 56 34
// 12.
void PutLittleEndian32(unsigned char* at, std::uint32_t value)
{
  for (int i = 0; i < 4; ++i)
    at[i] = static_cast<unsigned char>(value >> (8 * i));
}

QByteArray LittleEndianWord(std::uint32_t value)
{
  unsigned char bytes[4];
  PutLittleEndian32(bytes, value);
  return QByteArray(reinterpret_cast<const char*>(bytes), 4);
}

} // namespace

cLegacyFileWriter::cLegacyFileWriter(int major, int minor)
{
  // The header has to be record 0: Bytes() puts the total there and AddFrame() counts the frame
  // there.
  tPrimitive& header = AddRecord(0x10, 0);
  std::memset(header.bytes, 0, sizeof header.bytes);
  header.bytes[0] = 0x10;
  tDrawingRec(header).SetMajor(unsigned(major));
  tDrawingRec(header).SetMinor(unsigned(minor));
}

tPrimitive& cLegacyFileWriter::AddRecord(int type, std::uint32_t tag)
{
  records.emplace_back();
  tPrimitive& record = records.back();
  std::memset(record.bytes, 0, sizeof record.bytes);
  record.bytes[0] = static_cast<unsigned char>(type);
  SetTag(record, tag);
  return record;
}

tPrimitive& cLegacyFileWriter::AddRecord(int type)
{
  // The size is read before the append, so the tag equals the new record's index.
  return AddRecord(type, std::uint32_t(records.size()));
}

std::size_t cLegacyFileWriter::Add(int type)
{
  AddRecord(type, 0);
  SetTag(records.back(), 0);
  return records.size() - 1;
}

void cLegacyFileWriter::CountSection(std::size_t owner, tSection section, std::size_t from)
{
  tPrimitive& record = records.at(owner);
  // Nested records count too. A start equal to size() gives 0; a larger one would wrap the
  // unsigned difference.
  const std::uint32_t n = std::uint32_t(records.size() - from);
  switch (section) {
  case tSection::Frame:
    tDrawingRec(record).SetFrameRecords(n);
    break;
  case tSection::SubRecords:
  case tSection::BoardPrimitives:
  case tSection::SheetPrimitives:
  case tSection::DeviceSetGates:
    // These four sections share one counter, so a second count on the same owner replaces the
    // first.
    tMultipleRec(record).SetSubRecords(n);
    break;
  case tSection::BoardLibraries:
    tBoardRec(record).SetLibraryRecords(n);
    break;
  case tSection::BoardElements:
    tBoardRec(record).SetElementRecords(n);
    break;
  case tSection::BoardSignals:
    tBoardRec(record).SetSignalRecords(n);
    break;
  case tSection::SheetParts:
    tSheetRec(record).SetPartRecords(n);
    break;
  case tSection::SheetBuses:
    tSheetRec(record).SetBusRecords(n);
    break;
  case tSection::SheetNets:
    tSheetRec(record).SetNetRecords(n);
    break;
  case tSection::SchematicAttrDefs:
    tSchematicRec(record).SetAttrDefRecords(std::int32_t(n));
    break;
  case tSection::SchematicLibraries:
    tSchematicRec(record).SetLibraryRecords(std::int32_t(n));
    break;
  case tSection::SchematicSheets:
    tSchematicRec(record).SetSheetRecords(std::int32_t(n));
    break;
  case tSection::LibraryDeviceSets:
    tLibraryRec(record).SetDeviceLibraryRecords(n);
    break;
  case tSection::LibrarySymbols:
    tLibraryRec(record).SetSymbolLibraryRecords(n);
    break;
  case tSection::LibraryPackages:
    tLibraryRec(record).SetMacroLibraryRecords(n);
    break;
  case tSection::ListItems:
    tListRec(record).SetItemRecords(n);
    break;
  case tSection::DeviceSetDevices:
    tDeviceSetRec(record).SetDeviceRecords(n);
    break;
  }
}

void cLegacyFileWriter::AddFrame(std::initializer_list<int> layers)
{
  const std::size_t from = Mark();
  Add(SkippedType);
  Add(SkippedType);
  Add(GridType);
  for (int number : layers) {
    const tLayerRec layer(Record(Add(LayerType)));
    layer.SetNumber(unsigned(number));
    layer.SetSecondNumber(unsigned(number));
    layer.SetLayerFlags(0x0F);
  }
  // For layers {91, 94} the count is 3 + 2 = 5.
  CountSection(0, tSection::Frame, from);
}

void cLegacyFileWriter::SetName(std::size_t index, const tNameField& field, const QByteArray& text)
{
  tPrimitive& record = records.at(index);
  // Naming a field again must drop its earlier long text, or the block would carry two strings for
  // one field and shift those after it.
  longStrings.erase(std::remove_if(longStrings.begin(), longStrings.end(),
                                   [&](const tLongString& s) { return s.index == index && s.offset == field.offset; }),
                    longStrings.end());
  std::memset(record.bytes + field.offset, 0, size_t(field.width));
  // A text that exactly fills the field is stored without a closing zero. One that begins with
  // byte 0x7F becomes a long string however short it is.
  if (text.size() <= field.width && !text.startsWith('\x7F')) {
    std::memcpy(record.bytes + field.offset, text.constData(), size_t(text.size()));
    return;
  }
  // The offset a file holds is not read: the strings are matched to the fields by order.
  record.bytes[field.offset] = LongStringMark;
  longStrings.push_back(tLongString{index, field.offset, text});
}

QByteArray cLegacyFileWriter::Block(std::uint32_t tag, const QByteArray& data, bool rightChecksum)
{
  // The length word covers the data alone, so 5 bytes of data make a block of 17.
  const std::uint32_t checksum = BlockChecksum(data);
  return LittleEndianWord(tag) + LittleEndianWord(std::uint32_t(data.size())) + data +
         LittleEndianWord(rightChecksum ? checksum : checksum + 1);
}

void cLegacyFileWriter::AddBlock(std::uint32_t tag, const QByteArray& data, bool rightChecksum)
{
  blocks += Block(tag, data, rightChecksum);
}

QByteArray cLegacyFileWriter::LongStringBlock() const
{
  // Record order, and within a record the order in which its wrapper binds the
  // fields: from the last field to the first.
  std::vector<tLongString> ordered = longStrings;
  std::stable_sort(ordered.begin(), ordered.end(), [](const tLongString& a, const tLongString& b) {
    return a.index != b.index ? a.index < b.index : a.offset > b.offset;
  });
  QByteArray data;
  // Every string, the last included, is closed by a zero byte.
  for (const tLongString& s : ordered)
    data += s.text + '\0';
  return data;
}

std::uint32_t cLegacyFileWriter::Tag(const tPrimitive& record)
{
  std::uint32_t tag = 0;
  for (int i = 0; i < 4; ++i)
    tag |= std::uint32_t(record.bytes[16 + i]) << (8 * i);
  return tag;
}

void cLegacyFileWriter::SetTag(tPrimitive& record, std::uint32_t tag)
{
  PutLittleEndian32(record.bytes + 16, tag);
}

QByteArray cLegacyFileWriter::Bytes() const
{
  // The copy leaves the builder in host order, so it can be extended and written again.
  std::vector<tPrimitive> out = records;
  // Done before the swap so that the total is swapped with the other fields.
  tDrawingRec(out[0]).SetTotalRecords(overrideCount ? headerCount : std::uint32_t(out.size()));
  // Files hold their numbers least significant byte first.
  if (HostNeedsSwap()) {
    // One state is carried through all records in file order.
    tSwapState state;
    for (tPrimitive& record : out)
      SwapRecordFields(record, state);
  }
  QByteArray bytes(reinterpret_cast<const char*>(out.data()), int(out.size() * sizeof(tPrimitive)));
  if (!longStrings.empty())
    bytes += Block(LongStringBlockTag, LongStringBlock());
  bytes += blocks;
  // A file of records alone gets no end tag.
  if (endMarker && (!longStrings.empty() || !blocks.isEmpty()))
    bytes += LittleEndianWord(BlockEnd);
  return bytes + trailer;
}

bool cLegacyFileWriter::Write(const QString& path) const
{
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly))
    return false;
  const QByteArray bytes = Bytes();
  // A short write counts as failure, and flushing brings out errors that buffering would hide.
  return file.write(bytes) == bytes.size() && file.flush();
}
