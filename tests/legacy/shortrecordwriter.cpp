/*
 * Collects 12-byte records in a vector and turns them into the bytes of a file. Each builder
 * starts with Add, which appends a zeroed record and hands back its index, and then patches fields
 * in place through Put8, Put16 and PutName. Counts are taken from the vector's size at the moment
 * of the call, so a structural record must be closed after its last child and before its next
 * sibling. The drawing's total is filled in by Bytes, on a copy.
 */
#include "shortrecordwriter.h"

#include <QFile>

#include <algorithm>

cShortRecordWriter::cShortRecordWriter(int major, int minor)
{
  // This has to be the first Add: EndFrame and Bytes both take the drawing record to be at index
  // 0.
  Add(16);
  Put8(0, 8, major);
  Put8(0, 9, minor);
}

// Callers keep the index, not a reference, because a later Add may move the vector's storage and
// leave a reference from Record dangling.
std::size_t cShortRecordWriter::Add(int type)
{
  records.emplace_back();
  records.back().fill(0);
  records.back()[0] = std::uint8_t(type);
  return records.size() - 1;
}

void cShortRecordWriter::Put8(std::size_t index, int offset, int value)
{
  // Both at() calls throw when the index or an offset above 11 is out of range. The value keeps
  // its low eight bits, so -1 is stored as 255.
  records.at(index).at(std::size_t(offset)) = std::uint8_t(value);
}

void cShortRecordWriter::Put16(std::size_t index, int offset, int value)
{
  // Low byte first: 0x0437 at offset 2 puts 0x37 in byte 2 and 0x04 in byte 3. Higher bits are
  // dropped.
  Put8(index, offset, value & 0xFF);
  Put8(index, offset + 1, (value >> 8) & 0xFF);
}

void cShortRecordWriter::PutName(std::size_t index, int offset, int width, const QByteArray& text)
{
  // Stops at the width or at the record's end, whichever comes first. "AB" with width 8 at 4 gives
  // two letters and six zeros; a longer text is cut and gets no terminating zero.
  for (int i = 0; i < width && offset + i < 12; ++i)
    Put8(index, offset + i, i < text.size() ? std::uint8_t(text[i]) : 0);
}

void cShortRecordWriter::CountFrom(std::size_t owner, int offset, std::size_t from)
{
  Put16(owner, offset, int(records.size() - from));
}

std::size_t cShortRecordWriter::Open(int type, const QByteArray& name)
{
  const std::size_t index = Add(type);
  if (!name.isNull())
    PutName(index, 4, 8, name);
  return index;
}

std::size_t cShortRecordWriter::AddName(int type, const QByteArray& text)
{
  const std::size_t index = Add(type);
  PutName(index, 2, 10, text);
  return index;
}

std::size_t cShortRecordWriter::AddLayer(int number, const QByteArray& name, int flags)
{
  const std::size_t index = Add(1);
  Put8(index, 1, flags);
  Put8(index, 2, number);
  PutName(index, 3, 9, name);
  return index;
}

std::size_t cShortRecordWriter::AddWire(int x1, int y1, int x2, int y2, int width, int layer)
{
  const std::size_t index = Add(2);
  Put16(index, 2, x1);
  Put16(index, 4, y1);
  Put16(index, 6, x2);
  Put16(index, 8, y2);
  Put8(index, 10, width);
  Put8(index, 11, layer);
  return index;
}

std::size_t cShortRecordWriter::AddPad(int x, int y, int diameter, int drill, int shape, const QByteArray& name)
{
  // A null name adds no record, while an empty one still adds a type 6 record of zeros. AddVia
  // passes a null name for that reason.
  const std::size_t index = Add(3);
  Put16(index, 4, x);
  Put16(index, 6, y);
  Put8(index, 8, diameter);
  Put8(index, 9, drill);
  Put8(index, 10, shape);
  if (!name.isNull())
    AddName(6, name);
  return index;
}

std::size_t cShortRecordWriter::AddSmd(int x, int y, int width, int height, int layer, const QByteArray& name)
{
  // Shares the pad's layout: width lands in byte 8, height in byte 9 and layer in byte 10. Only
  // the type byte is rewritten afterwards.
  const std::size_t index = AddPad(x, y, width, height, layer, name);
  Put8(index, 0, 4);
  return index;
}

std::size_t cShortRecordWriter::AddVia(int x, int y, int diameter, int drill, int shape)
{
  const std::size_t index = AddPad(x, y, diameter, drill, shape, QByteArray());
  Put8(index, 0, 45);
  return index;
}

std::size_t cShortRecordWriter::AddText(int x, int y, int size, int ratio, int layer, const QByteArray& text)
{
  const std::size_t index = Add(5);
  // Rounds up, so 23 characters make 3 pieces of 10, 10 and 3, and an empty text makes none.
  const int pieces = int((text.size() + 9) / 10);
  Put16(index, 2, pieces);
  Put16(index, 4, x);
  Put16(index, 6, y);
  // The size takes the low 11 bits and the ratio the five above: size 100 with ratio 8 gives 100 +
  // 16384 = 16484. A size above 2047 would spill into the ratio.
  Put16(index, 8, size | (ratio << 11));
  Put8(index, 11, layer);
  for (int i = 0; i < pieces; ++i)
    AddName(6, text.mid(10 * i, 10));
  return index;
}

std::size_t cShortRecordWriter::AddPlaceholder(int type, int x, int y, int size, int ratio, int rotation, int layer)
{
  const std::size_t index = Add(type);
  Put16(index, 4, x);
  Put16(index, 6, y);
  Put16(index, 8, size | (ratio << 11));
  Put8(index, 10, rotation);
  Put8(index, 11, layer);
  return index;
}

std::size_t cShortRecordWriter::AddArc(int x1, int y1, int rayX, int rayY, int cx, int cy, int width, int layer,
                                       int direction)
{
  // The wire's fields serve as the arc's first record, retyped to 40; the centre and direction go
  // in the type 41 record right behind it.
  const std::size_t index = AddWire(x1, y1, rayX, rayY, width, layer);
  Put8(index, 0, 40);
  const std::size_t detail = Add(41);
  Put16(detail, 2, cx);
  Put16(detail, 4, cy);
  Put8(detail, 6, direction);
  return index;
}

// Only a name of one to three characters goes into bytes 9 to 11. An empty or null name takes the
// other branch and gets a type 38 record, as a long one does.
std::size_t cShortRecordWriter::AddPin(int x, int y, int flags, int direction, int swap, const QByteArray& name)
{
  const std::size_t index = Add(26);
  Put16(index, 2, x);
  Put16(index, 4, y);
  Put8(index, 6, flags);
  Put8(index, 7, direction);
  Put8(index, 8, swap);
  // Up to three characters fit the pin record itself.
  if (name.size() <= 3 && !name.isEmpty())
    PutName(index, 9, 3, name);
  else
    AddName(38, name);
  return index;
}

std::size_t cShortRecordWriter::AddGate(const QByteArray& name, int x, int y, const std::vector<int>& contacts, int symbol)
{
  const std::size_t gate = Open(27, name);
  const std::size_t detail = Add(28);
  Put16(detail, 2, x);
  Put16(detail, 4, y);
  Put16(detail, 6, symbol);
  // Seven contacts give two pieces, holding five and two, so Close then counts three records with
  // the detail. No contacts give no piece.
  for (std::size_t i = 0; i < contacts.size(); i += 5) {
    const std::size_t piece = Add(29);
    for (std::size_t j = 0; j < 5 && i + j < contacts.size(); ++j)
      Put16(piece, int(2 + 2 * j), contacts[i + j]);
  }
  Close(gate);
  return gate;
}

std::size_t cShortRecordWriter::OpenElement(const QByteArray& name, const QByteArray& value, int x, int y, int rotation)
{
  const std::size_t element = Add(9);
  Put16(element, 4, x);
  Put16(element, 6, y);
  Put8(element, 8, rotation);
  // Both records have type 6, so their order alone tells name from value. A null value still gets
  // its record, unlike in OpenPart.
  AddName(6, name);
  AddName(6, value);
  return element;
}

std::size_t cShortRecordWriter::OpenPart(const QByteArray& name, const QByteArray& value, int deviceSet, int device)
{
  const std::size_t part = Add(30);
  Put8(part, 4, deviceSet);
  Put16(part, 5, device);
  Put8(part, 7, value.isNull() ? 0 : 1);
  AddName(31, name);
  if (!value.isNull())
    AddName(6, value);
  return part;
}

std::size_t cShortRecordWriter::OpenDevice(const QByteArray& name, const QByteArray& prefix, int package)
{
  const std::size_t device = Add(22);
  Put16(device, 4, package);
  PutName(device, 8, 3, prefix);
  AddName(23, name);
  return device;
}

std::size_t cShortRecordWriter::OpenBus(const QByteArray& prefix, const std::vector<tBusMember>& members)
{
  const std::size_t bus = Add(37);
  // Works on a copy so that the prefix can go in front. It counts as a member: a prefix and two
  // members store 3 at offset 4.
  std::vector<tBusMember> all = members;
  if (!prefix.isEmpty()) {
    Put8(bus, 6, 1);
    all.insert(all.begin(), tBusMember{prefix, 0, 0});
  }
  Put16(bus, 4, int(all.size()));
  for (const tBusMember& member : all) {
    const std::size_t index = Add(39);
    PutName(index, 2, 8, member.name);
    Put8(index, 10, member.start);
    Put8(index, 11, member.end);
  }
  return bus;
}

QByteArray cShortRecordWriter::Bytes() const
{
  // The total goes into a copy, so the records stay as built and more can be added before another
  // call. It is stored low byte first in bytes 4 to 7: 300 records give 0x2C, 0x01, 0, 0.
  std::vector<tRecord> out = records;
  const std::uint32_t count = overrideTotal ? total : std::uint32_t(out.size());
  for (int i = 0; i < 4; ++i)
    out.front()[std::size_t(4 + i)] = std::uint8_t(count >> (8 * i));
  QByteArray bytes;
  for (const tRecord& record : out)
    bytes.append(reinterpret_cast<const char*>(record.data()), int(record.size()));
  return bytes;
}

bool cShortRecordWriter::Write(const QString& path) const
{
  QFile file(path);
  const QByteArray bytes = Bytes();
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}
