/*
 * Converts a file of old short records into the longer records of the later forms, in one pass
 * over the input. ConvertFile reads the drawing record, and ConvertShortRecord picks a converter
 * by type; structures read their members through it again. A stack of remaining counts says where
 * a structure's members end, and a read that finds its level used up closes that level. A
 * structure's header goes out before its members and is written again if the counts found on the
 * way change it. Converters return the number of records written, or -1, which ends the whole
 * conversion.
 */
#include "legacy/shortrecords.h"

#include "files.h"
#include "kelvoassert.h"
#include "legacy/memorymanager.h"
#include "legacy/updatereport.h"
#include "legacy/xmlschematic.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace Update60Functions {

namespace {

// Fields of the old records are little-endian; so are those of the records written,
// which the reader brings to host order like those of any file.
int ShortU8(const tShortRecord& record, int offset)
{
  return record.bytes[std::size_t(offset)];
}

int ShortS8(const tShortRecord& record, int offset)
{
  return static_cast<std::int8_t>(record.bytes[std::size_t(offset)]);
}

// The low byte comes first: 34 12 gives 0x1234.
int ShortU16(const tShortRecord& record, int offset)
{
  return record.bytes[std::size_t(offset)] | (record.bytes[std::size_t(offset) + 1] << 8);
}

int ShortS16(const tShortRecord& record, int offset)
{
  return static_cast<std::int16_t>(ShortU16(record, offset));
}

// Coordinates are mil, sizes whole mil in one byte, rotations quarter turns.
std::int32_t ShortCoordinate(const tShortRecord& record, int offset)
{
  // One mil is 254 units of a tenth of a micron. The extreme, -32768 mil, gives -8323072 and still
  // fits 24 signed bits, the width that SetArcGeometry leaves to some coordinates.
  return std::int32_t(ShortS16(record, offset)) * 254;
}

std::uint32_t ShortHalfSize(int sizeByte)
{
  // Half of 254 per mil, so a width of 16 mil becomes a half width of 2032. A size byte gives at
  // most 32385, which fits the 16-bit fields.
  return std::uint32_t(sizeByte) * 127;
}

std::uint32_t ShortRotationWord(int quarterTurns)
{
  // A quarter turn is 1024 and a full one 4096. A turn of -1 becomes 0xFC00, its value in 16-bit
  // two's complement.
  return std::uint32_t(quarterTurns * 1024) & 0xFFFF;
}

void PutLong8(tPrimitive& record, int offset, std::uint8_t value)
{
  record.bytes[offset] = value;
}

void PutLong16(tPrimitive& record, int offset, std::uint32_t value)
{
  record.bytes[offset] = std::uint8_t(value);
  record.bytes[offset + 1] = std::uint8_t(value >> 8);
}

void PutLong32(tPrimitive& record, int offset, std::uint32_t value)
{
  for (int i = 0; i < 4; ++i)
    record.bytes[offset + i] = std::uint8_t(value >> (8 * i));
}

std::uint32_t GetLong32(const tPrimitive& record, int offset)
{
  std::uint32_t value = 0;
  for (int i = 0; i < 4; ++i)
    value |= std::uint32_t(record.bytes[offset + i]) << (8 * i);
  return value;
}

void PutLongDouble(tPrimitive& record, int offset, double value)
{
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  for (int i = 0; i < 8; ++i)
    record.bytes[offset + i] = std::uint8_t(bits >> (8 * i));
}

// The name's characters inline, the rest of the field zero. Every name of an old
// record fits its new field; one that starts with the long-string mark is read as
// a long string that a converted file does not have, that is as an empty name.
void PutShortName(tPrimitive& record, int offset, int width, const QByteArray& text)
{
  std::memset(record.bytes + offset, 0, std::size_t(width));
  std::memcpy(record.bytes + offset, text.constData(), std::size_t(std::min(width, int(text.size()))));
}

QByteArray CopyShortName(const tShortRecord& record, int offset, int n)
{
  QByteArray name;
  // Ends at a NUL, after n characters or at the end of the record, whichever comes first, so a
  // name that fills its field needs no NUL.
  for (int i = offset; i < offset + n && i < int(record.bytes.size()) && record.bytes[std::size_t(i)]; ++i)
    name.append(char(record.bytes[std::size_t(i)]));
  return name;
}

tPrimitive NewLongRecord(int type)
{
  // Fields that a converter does not set are zero in the output, and counts that are added to
  // later start from zero.
  tPrimitive record;
  std::memset(record.bytes, 0, sizeof record.bytes);
  record.bytes[0] = std::uint8_t(type);
  return record;
}

tPrimitive NewMarkedRecord(int type)
{
  tPrimitive record = NewLongRecord(type);
  record.bytes[1] = 0x80;
  return record;
}

void PutPoint(tPrimitive& record, std::int32_t x, std::int32_t y)
{
  PutLong32(record, 4, std::uint32_t(x));
  PutLong32(record, 8, std::uint32_t(y));
}

// Size and ratio of texts and placeholder texts: bits 0 to 9 the size in mil, 11
// to 15 the ratio.
std::uint32_t ShortTextSize(int sizeWord)
{
  // The size goes to bits 0 to 17, the ratio to bits 18 to 22. A word of 16454 has size 70 and
  // ratio 8, which gives 8890 + 2097152 = 2106042. The largest size, 1023, gives 129921 and stays
  // clear of the ratio.
  return (ShortHalfSize(sizeWord & 0x3FF) & 0x3FFFF) | (std::uint32_t((sizeWord >> 11) & 0x1F) << 18);
}

std::int32_t RoundAwayFromZero(double value)
{
  // Halves move away from zero on both sides, 2.5 to 3 and -2.5 to -3, so mirrored offsets round
  // to mirrored results.
  return std::int32_t(value < 0 ? -std::floor(-value + 0.5) : std::floor(value + 0.5));
}

// Passed as the number of records where the count level, and not the loop bound, is to end the
// reading.
constexpr std::int64_t WholeLevel = INT32_MAX;

// A group's records added to its count field, modulo the field's width.
void AddToCount(tPrimitive& record, int offset, int width, std::int64_t records)
{
  // Adds to what the field holds, because some headers already count companions of their own, such
  // as the value record of a part. A 16-bit field at 65535 plus 2 becomes 1.
  if (width == 2)
    PutLong16(record, offset, (unsigned(record.bytes[offset]) | (unsigned(record.bytes[offset + 1]) << 8)) + std::uint32_t(records));
  else
    PutLong32(record, offset, GetLong32(record, offset) + std::uint32_t(records));
}

int ClampedCount(std::int64_t records)
{
  // A negative result means failure to the callers, so a sum too large for int is held at the
  // maximum and does not wrap.
  return int(std::min<std::int64_t>(records, INT_MAX));
}

} // namespace

tDefaultLayerTable DefaultLayerTable()
{
  tDefaultLayerTable table;
  // One entry for every value of a byte, so a layer number read from a record can index the table
  // without a check.
  for (int layer = 0; layer < 256; ++layer) {
    table.partner[std::size_t(layer)] = std::uint8_t(MirroredLayer(layer));
    table.colour[std::size_t(layer)] = 7;
    table.fill[std::size_t(layer)] = 1;
    table.fourth[std::size_t(layer)] = layer == 0 ? 0 : 15;
  }
  static const std::uint8_t colours[][2] = {
    {0, 15},  {1, 4},   {2, 16},  {3, 17},  {4, 18},  {5, 19},  {6, 25},  {7, 26},  {8, 27},  {9, 28},
    {10, 29}, {11, 30}, {12, 20}, {13, 21}, {14, 22}, {15, 23}, {16, 1},  {17, 2},  {18, 2},  {19, 6},
    {20, 24}, {23, 15}, {24, 15}, {33, 6},  {34, 6},  {39, 4},  {40, 1},  {41, 4},  {42, 1},  {43, 2},
    {46, 3},  {88, 9},  {89, 9},  {91, 2},  {92, 1},  {93, 2},  {94, 4},  {98, 6},
  };
  // The lists hold exceptions and must come after the defaults: layer 29 keeps colour 7 but gets
  // fill 3 in place of 1.
  for (const auto& c : colours)
    table.colour[c[0]] = c[1];
  static const std::uint8_t fills[][2] = {
    {29, 3}, {30, 6}, {31, 4}, {32, 5}, {33, 3}, {34, 6}, {35, 4}, {36, 5}, {39, 11}, {40, 11}, {41, 10}, {42, 10}, {43, 10},
  };
  for (const auto& f : fills)
    table.fill[f[0]] = f[1];
  return table;
}

void SetArcGeometry(tPrimitive& record, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                    std::int32_t cx, std::int32_t cy, std::uint8_t flags, bool classify)
{
  int kind = 0;
  // A start point on the centre leaves no radius; it gets kind 9 whether classify is set or not.
  if (x1 == cx && y1 == cy) {
    kind = 9;
  } else if (classify) {
    const bool f = (flags & 0x20) != 0;
    if (x1 > x2) {
      std::swap(x1, x2);
      std::swap(y1, y2);
      flags ^= 0x20;
    }
    if (x1 == cx && y2 == cy)
      kind = (y1 > cy && !f) ? 1 : (y1 < cy && f) ? 4 : 0;
    else if (x1 == cx && x2 == cx)
      kind = ((y1 > cy) == f) ? 6 : 5;
    else if (y1 == cy && x2 == cx)
      kind = (y2 > cy && !f) ? 2 : (y2 < cy && f) ? 3 : 0;
    else if (y1 == cy && y2 == cy)
      kind = f ? 8 : 7;
  }
  std::uint32_t values[4] = {std::uint32_t(x1), std::uint32_t(y1), std::uint32_t(x2), std::uint32_t(y2)};
  // With kind 0 one centre coordinate is spread over the top bytes of the four end coordinates,
  // which keep 24 bits each and so must lie within -8388608 and 8388607. The value 0x00012345 puts
  // 0x45, 0x23, 0x01 and 0x00 on top of x1, y1, x2 and y2.
  if (kind == 0) {
    const std::int64_t dx = std::llabs(std::int64_t(x2) - x1);
    const std::int64_t dy = std::llabs(std::int64_t(y2) - y1);
    // One centre coordinate is enough: the centre is equally far from both ends, and the other
    // follows from that. Working out cx divides by dx and cy by dy, so the coordinate kept is the
    // one that leaves the larger divisor.
    const std::uint32_t v = std::uint32_t(dx >= dy ? cy : cx);
    for (int i = 0; i < 4; ++i)
      values[i] = (values[i] & 0x00FFFFFF) | (((v >> (8 * i)) & 0xFF) << 24);
  }
  for (int i = 0; i < 4; ++i)
    PutLong32(record, 4 + 4 * i, values[i]);
  record.bytes[22] = flags;
  record.bytes[23] = std::uint8_t(kind);
}

cShortRecordConverter::cShortRecordConverter(const QString& name, cFile& out) : fileName(name), output(out)
{
}

bool cShortRecordConverter::ConsumeRecordCount(std::int64_t n)
{
  // With no level open nothing is counted. The drawing record is read this way, before any count
  // is known.
  if (level < 0)
    return true;
  // A count of 0 asks whether the level has records left without taking one; a level that has none
  // is closed on the way.
  if (n == 0) {
    if (counts[level] != 0)
      return true;
    --level;
    return false;
  }
  counts[level] -= n;
  // Asking for one record too many is the normal end of a level. It is closed here, and the outer
  // counts stay as they are, since no record is read.
  if (counts[level] < 0) {
    --level;
    return false;
  }
  // Outer counts include the records of the structures inside them. With 10 and 3 open, one read
  // leaves 9 and 2.
  for (int i = 0; i < level; ++i)
    counts[i] -= n;
  return true;
}

bool cShortRecordConverter::ReadShortRecord(tShortRecord& record)
{
  // A refusal here closes the level. A failed file read below leaves it open and sets cutOff
  // instead, which ConvertFile looks at in the end.
  if (!ConsumeRecordCount(1))
    return false;
  if (std::fread(record.bytes.data(), 1, record.bytes.size(), input) != record.bytes.size()) {
    // The counts promised more records than the file holds.
    cutOff = true;
    return false;
  }
  ++recordsRead;
  return true;
}

void cShortRecordConverter::ShowInconsistent(bool always)
{
  const QString text = TR("%1(%2): inconsistent data!").arg(fileName).arg(recordsRead);
  if (always)
    ShowConversionError(text);
  else
    ShowFirstDataError(text);
}

bool cShortRecordConverter::ExpectShortRecord(int type, tShortRecord& record)
{
  // The first test closes a level that is used up, and the read is then skipped; otherwise it
  // would take a record from the level around it. A record of the wrong type has been consumed and
  // is not put back.
  if (!ConsumeRecordCount(0) || !ReadShortRecord(record))
    return false;
  if (record.Type() == type)
    return true;
  ShowInconsistent(false);
  return false;
}

bool cShortRecordConverter::RequireShortRecord(int type, tShortRecord& record)
{
  if (ExpectShortRecord(type, record))
    return true;
  ShowInconsistent(false);
  return false;
}

bool cShortRecordConverter::PushLevel(std::int64_t count)
{
  // The depth is limited, but the count is not checked: with zero or less, the first read closes
  // the level at once and the group is empty.
  if (level + 1 >= MaxLevels) {
    ShowInconsistent(true);
    return false;
  }
  counts[++level] = count;
  return true;
}

bool cShortRecordConverter::ConvertShortRecords(std::int64_t& sum, std::int64_t n, std::int64_t* members)
{
  tShortRecord record;
  // Ends after n records or at the first failed read. With WholeLevel that failed read also closes
  // the level the caller pushed; a list that gets all its n records closes none.
  for (std::int64_t i = 0; i < n && ReadShortRecord(record); ++i) {
    const int written = ConvertShortRecord(record);
    if (written < 0)
      return false;
    sum += written;
    if (members)
      ++*members;
  }
  return true;
}

long cShortRecordConverter::AppendRecord(const std::uint8_t* bytes, std::size_t length)
{
  // Appends follow one another without a seek, which would flush the buffer each time.
  if (!outputAtEnd) {
    // Needed after RewriteRecord or a failed write. The position found here is carried on by
    // adding lengths, so a row of appends asks for it once.
    if (!output.Seek(0, SEEK_END))
      return -1;
    endOffset = std::ftell(output.stream);
  }
  const long offset = endOffset;
  // The file layer addresses its files with 32-bit offsets.
  if (offset < 0 || offset > long(INT32_MAX) - long(length)) {
    output.SetError(feSeek);
    return -1;
  }
  // Cleared before the write, so that after a failure the position counts as unknown and the next
  // append seeks again.
  outputAtEnd = false;
  if (!output.Write(bytes, 1, length))
    return -1;
  endOffset = offset + long(length);
  outputAtEnd = true;
  return offset;
}

bool cShortRecordConverter::RewriteRecord(long offset, const tPrimitive& record)
{
  outputAtEnd = false;
  return offset >= 0 && output.Seek(offset, SEEK_SET) && output.Write(record.bytes, 1, sizeof record.bytes);
}

bool cShortRecordConverter::PatchRecord(long offset, const tPrimitive& written, const tPrimitive& patched)
{
  // The record as it was written is kept rather than read back; one whose counts
  // stayed as they were needs no second write.
  return std::memcmp(written.bytes, patched.bytes, sizeof written.bytes) == 0 || RewriteRecord(offset, patched);
}

int cShortRecordConverter::WriteLeaf(const tPrimitive& record)
{
  return AppendRecord(record.bytes, sizeof record.bytes) < 0 ? -1 : 1;
}

int cShortRecordConverter::WriteStructure(const std::vector<tPrimitive>& records, const tGroup* groups, int groupCount,
                                          const tFinish& finish)
{
  // The header and its companion records go out as one block before any member, because members
  // are appended to the file as they are converted.
  const long offset = AppendRecord(records.front().bytes, records.size() * sizeof(tPrimitive));
  if (offset < 0)
    return -1;
  std::int64_t total = 0;
  std::vector<std::int64_t> sums(std::size_t(groupCount), 0);
  for (int i = 0; i < groupCount; ++i) {
    // Groups are read in array order, which must match their order in the input. No pop is needed
    // here: the read that finds the group used up closes its level.
    if (!PushLevel(groups[i].oldCount) || !ConvertShortRecords(sums[std::size_t(i)], WholeLevel))
      return -1;
    total += sums[std::size_t(i)];
  }
  tPrimitive patched = records.front();
  for (int i = 0; i < groupCount; ++i)
    if (groups[i].width)
      AddToCount(patched, groups[i].offset, groups[i].width, sums[std::size_t(i)]);
  // Runs after the counts are added and before the comparison in PatchRecord, so its changes reach
  // the file as well.
  if (finish)
    finish(patched, sums);
  if (!PatchRecord(offset, records.front(), patched))
    return -1;
  return ClampedCount(std::int64_t(records.size()) + total);
}

int cShortRecordConverter::ConvertShortRecord(const tShortRecord& record)
{
  // Lists hold their members without a level of their own, so nesting is bounded
  // here and not by the count stack.
  if (nesting >= MaxNesting) {
    ShowInconsistent(true);
    return -1;
  }
  // The cases below leave by break, so the decrement at the end is reached; a return inside the
  // switch would leave the nesting raised.
  ++nesting;
  int written = -1;
  switch (record.Type()) {
  // These write nothing, which is a success: 0 and not -1. Type 6 carries text that its owner
  // normally reads; one met here, such as the name behind a skipped pad, is dropped.
  case 6:
  case 17:
  case 47:
    written = 0;
    break;
  // Companions that an owner reads itself, such as 41 behind an arc or 39 behind a bus. Met here
  // they have no owner, and the file is refused.
  case 23:
  case 28:
  case 29:
  case 31:
  case 38:
  case 39:
  case 41:
    ShowInconsistent(true);
    break;
  case 16:
    // Only the file's first record is a drawing.
    if (nesting == 1)
      written = ConvertDrawing(record);
    else
      ShowInconsistent(true);
    break;
  case 3:
  case 4:
    written = ConvertPadOrSmd(record);
    break;
  case 5:
    written = ConvertText(record);
    break;
  case 45:
    written = ConvertVia(record);
    break;
  case 8:
    written = ConvertNamedStructure(record, 30);
    break;
  case 10:
    written = ConvertNamedStructure(record, 28);
    break;
  case 21:
    written = ConvertNamedStructure(record, 29);
    break;
  case 33:
    written = ConvertNamedStructure(record, 31);
    break;
  case 35:
    written = ConvertNamedStructure(record, 32);
    break;
  case 32:
    written = ConvertInstance(record);
    break;
  case 11:
    written = ConvertList(record, 25);
    break;
  case 19:
    written = ConvertList(record, 24);
    break;
  case 20:
    written = ConvertList(record, 23);
    break;
  case 18:
    written = ConvertLibrary(record);
    break;
  case 24:
    written = ConvertSchematic(record);
    break;
  case 25:
    written = ConvertSheetOrBoard(record, false);
    break;
  case 12:
    written = ConvertSheetOrBoard(record, true);
    break;
  case 9:
    written = ConvertElement(record);
    break;
  case 30:
    written = ConvertPart(record);
    break;
  case 22:
    written = ConvertDevice(record);
    break;
  case 27:
    written = ConvertGate(record);
    break;
  case 26:
    written = ConvertPin(record);
    break;
  case 37:
    written = ConvertBus(record);
    break;
  case 40:
    written = ConvertArc(record);
    break;
  // This list must match the cases of ConvertLeaf, whose default fails without a message.
  case 1:
  case 2:
  case 7:
  case 13:
  case 14:
  case 15:
  case 34:
  case 36:
  case 42:
  case 43:
  case 44:
  case 46:
    written = ConvertLeaf(record);
    break;
  default:
    ShowConversionError(TR("%1(%2): unknown data!").arg(fileName).arg(recordsRead));
    break;
  }
  --nesting;
  return written;
}

int cShortRecordConverter::ConvertLeaf(const tShortRecord& record)
{
  const int type = record.Type();
  tPrimitive out = NewLongRecord(0);
  switch (type) {
  case 1: {
    static const tDefaultLayerTable layers = DefaultLayerTable();
    const int n = ShortU8(record, 2);
    out.bytes[0] = 19;
    PutLong8(out, 2, std::uint8_t(ShortU8(record, 1)));
    PutLong8(out, 3, std::uint8_t(n));
    PutLong8(out, 4, layers.partner[std::size_t(n)]);
    PutLong8(out, 5, layers.colour[std::size_t(n)]);
    PutLong8(out, 6, layers.fill[std::size_t(n)]);
    PutShortName(out, 15, 9, CopyShortName(record, 3, 9));
    break;
  }
  case 2:
    out.bytes[0] = 34;
    out.bytes[3] = std::uint8_t(ShortU8(record, 11));
    PutPoint(out, ShortCoordinate(record, 2), ShortCoordinate(record, 4));
    PutLong32(out, 12, std::uint32_t(ShortCoordinate(record, 6)));
    PutLong32(out, 16, std::uint32_t(ShortCoordinate(record, 8)));
    PutLong16(out, 20, ShortHalfSize(ShortU8(record, 10)));
    break;
  case 7: {
    out.bytes[0] = 37;
    out.bytes[3] = std::uint8_t(ShortU8(record, 11));
    PutPoint(out, ShortCoordinate(record, 2), ShortCoordinate(record, 4));
    const std::uint32_t radius = std::uint32_t(ShortCoordinate(record, 6));
    PutLong32(out, 12, radius);
    PutLong32(out, 16, radius);
    PutLong16(out, 20, ShortHalfSize(ShortU8(record, 10)));
    break;
  }
  // No byte of the old record is used; the new one gets fixed values.
  case 13:
    out.bytes[0] = 18;
    out.bytes[3] = 0xAA;
    PutLong32(out, 4, 1);
    PutLongDouble(out, 8, 50.0);
    PutLongDouble(out, 16, 50.0);
    break;
  case 14: {
    out.bytes[0] = 38;
    out.bytes[3] = std::uint8_t(ShortU8(record, 10));
    const std::int32_t x1 = ShortCoordinate(record, 2), y1 = ShortCoordinate(record, 4);
    const std::int32_t x2 = ShortCoordinate(record, 6), y2 = ShortCoordinate(record, 8);
    // The old corners may come in any order; the new record holds the smaller coordinates first.
    PutPoint(out, std::min(x1, x2), std::min(y1, y2));
    PutLong32(out, 12, std::uint32_t(std::max(x1, x2)));
    PutLong32(out, 16, std::uint32_t(std::max(y1, y2)));
    break;
  }
  case 15:
    out.bytes[0] = 62;
    PutLong16(out, 4, unsigned(ShortU16(record, 2)));
    PutLong16(out, 6, unsigned(ShortU16(record, 4)));
    break;
  case 34:
    out.bytes[0] = 61;
    PutLong16(out, 4, unsigned(ShortU16(record, 2)));
    PutLong16(out, 6, unsigned(ShortU16(record, 4)));
    PutLong16(out, 8, unsigned(ShortU16(record, 6)));
    break;
  case 36:
  case 43:
  case 44:
    out.bytes[0] = std::uint8_t(type == 36 ? 51 : type == 43 ? 52 : 53);
    out.bytes[3] = std::uint8_t(ShortU8(record, 11));
    PutPoint(out, ShortCoordinate(record, 4), ShortCoordinate(record, 6));
    PutLong32(out, 12, ShortTextSize(ShortU16(record, 8)));
    PutLong16(out, 16, ShortRotationWord(ShortS8(record, 10)));
    break;
  case 42:
    out.bytes[0] = 39;
    out.bytes[3] = std::uint8_t(ShortU8(record, 6));
    PutPoint(out, ShortCoordinate(record, 2), ShortCoordinate(record, 4));
    PutLong32(out, 12, 5080);
    break;
  case 46:
    out.bytes[0] = 40;
    PutPoint(out, ShortCoordinate(record, 2), ShortCoordinate(record, 4));
    PutLong16(out, 12, ShortHalfSize(ShortU8(record, 6)));
    break;
  default:
    return -1;
  }
  return WriteLeaf(out);
}

int cShortRecordConverter::ConvertVia(const tShortRecord& record)
{
  int shape = ShortU8(record, 10);
  int diameter = ShortU8(record, 8);
  // Shapes 3 and 4 become shape 2 with half the diameter: 100 mil becomes 50, stored as 6350. The
  // division drops a half, so 61 gives 30.
  if (shape == 3 || shape == 4) {
    shape = 2;
    diameter /= 2;
    AddReportMessage(QString(), TR("X/YLongOct via at (%1 %2) changed to Octagon!")
                                  .arg(ShortS16(record, 4))
                                  .arg(ShortS16(record, 6)));
  }
  tPrimitive out = NewLongRecord(41);
  out.bytes[2] = std::uint8_t(shape);
  PutPoint(out, ShortCoordinate(record, 4), ShortCoordinate(record, 6));
  PutLong16(out, 12, ShortHalfSize(ShortU8(record, 9)));
  PutLong16(out, 14, ShortHalfSize(diameter));
  out.bytes[16] = 0xF0;
  return WriteLeaf(out);
}

int cShortRecordConverter::ConvertPadOrSmd(const tShortRecord& record)
{
  const bool pad = record.Type() == 3;
  const int x = ShortS16(record, 4);
  const int y = ShortS16(record, 6);
  // The name record behind a skipped pad stays in the input; ConvertShortRecord meets it next as
  // type 6 and drops it. The 0 returned lets the conversion go on, while a missing name below ends
  // it.
  if (!insidePackage) {
    AddReportMessage(QString(), (pad ? TR("Skipped pad outside of package at (%1 %2)!")
                                     : TR("Skipped smd outside of package at (%1 %2)!"))
                                  .arg(x)
                                  .arg(y));
    return 0;
  }
  tShortRecord name;
  if (!ExpectShortRecord(6, name)) {
    if (pad)
      AddReportMessage(QString(), TR("Pad at (%1 %2) in package %3 of library %4 has no name!")
                                    .arg(x)
                                    .arg(y)
                                    .arg(QString::fromLatin1(packageName), QString::fromLatin1(libraryName)));
    // The report goes with the refused file; the refusal itself must not be silent.
    ShowInconsistent(false);
    return -1;
  }
  tPrimitive out = NewLongRecord(pad ? 42 : 43);
  if (pad)
    out.bytes[2] = std::uint8_t(ShortU8(record, 10));
  else
    out.bytes[3] = std::uint8_t(ShortU8(record, 10));
  PutPoint(out, ShortCoordinate(record, 4), ShortCoordinate(record, 6));
  // Bytes 8 and 9 change places between the two types: offset 12 takes byte 9 of a pad but byte 8
  // of an smd.
  PutLong16(out, 12, ShortHalfSize(ShortU8(record, pad ? 9 : 8)));
  PutLong16(out, 14, ShortHalfSize(ShortU8(record, pad ? 8 : 9)));
  PutShortName(out, 16, 8, CopyShortName(name, 2, 8));
  return WriteLeaf(out);
}

int cShortRecordConverter::ConvertText(const tShortRecord& record)
{
  const int pieces = ShortU16(record, 2);
  QByteArray text;
  tShortRecord piece;
  for (int i = 0; i < pieces; ++i)
    if (ExpectShortRecord(6, piece))
      text += CopyShortName(piece, 2, 10);
  // Up to six characters fit the text record itself. A longer text moves as a whole into
  // continuation records of 22 characters, rounded up: 30 characters need (30 + 21) / 22 = 2,
  // which hold 22 and 8.
  const int continuations = text.size() <= 6 ? 0 : int((text.size() + 21) / 22);
  // The text record counts its continuations in one byte.
  if (continuations > 255) {
    ShowInconsistent(true);
    return -1;
  }
  tPrimitive out = NewLongRecord(49);
  out.bytes[2] = std::uint8_t(continuations);
  out.bytes[3] = std::uint8_t(ShortU8(record, 11));
  PutPoint(out, ShortCoordinate(record, 4), ShortCoordinate(record, 6));
  PutLong32(out, 12, ShortTextSize(ShortU16(record, 8)));
  PutLong16(out, 16, ShortRotationWord(ShortS8(record, 10)));
  std::vector<tPrimitive> records{out};
  if (continuations == 0) {
    PutShortName(records.front(), 18, 6, text);
  } else {
    for (int i = 0; i < continuations; ++i) {
      tPrimitive more = NewLongRecord(50);
      PutShortName(more, 2, 22, text.mid(22 * i, 22));
      records.push_back(more);
    }
  }
  if (AppendRecord(records.front().bytes, records.size() * sizeof(tPrimitive)) < 0)
    return -1;
  return int(records.size());
}

int cShortRecordConverter::ConvertNamedStructure(const tShortRecord& record, int newType)
{
  tPrimitive out = NewMarkedRecord(newType);
  const bool package = newType == 30;
  const bool named = newType != 32;
  const QByteArray name = named ? CopyShortName(record, 4, 8) : QByteArray();
  if (named)
    PutShortName(out, 16, 8, name);
  const tGroup group{ShortU16(record, 2), 2, 2};
  if (!package)
    return WriteStructure({out}, &group, 1);
  // A package met inside another leaves the outer one's pads inside it.
  const bool wasInside = insidePackage;
  const QByteArray outerName = packageName;
  packageName = name;
  insidePackage = true;
  // While this runs, insidePackage lets ConvertPadOrSmd accept pads and packageName serves its
  // message. Both are put back after success and failure alike.
  const int written = WriteStructure({out}, &group, 1);
  insidePackage = wasInside;
  packageName = outerName;
  return written;
}

int cShortRecordConverter::ConvertInstance(const tShortRecord& record)
{
  tPrimitive out = NewLongRecord(48);
  PutPoint(out, ShortCoordinate(record, 4), ShortCoordinate(record, 6));
  out.bytes[13] = std::uint8_t(ShortU8(record, 9));
  PutLong16(out, 14, unsigned(ShortU16(record, 10)));
  PutLong16(out, 16, ShortRotationWord(ShortS8(record, 8)));
  const tGroup group{ShortU16(record, 2), 2, 2};
  return WriteStructure({out}, &group, 1);
}

int cShortRecordConverter::ConvertList(const tShortRecord& record, int newType)
{
  tPrimitive out = NewLongRecord(newType);
  // The name stays set after the list is done: the message about a pad without a name uses it, and
  // ConvertLibrary takes it for the library.
  libraryName = CopyShortName(record, 4, 8);
  PutShortName(out, 16, 8, libraryName);
  const long offset = AppendRecord(out.bytes, sizeof out.bytes);
  if (offset < 0)
    return -1;
  std::int64_t sum = 0;
  std::int64_t members = 0;
  // The number in the record counts direct members and not what is nested in them, and no level is
  // pushed. Two packages of three holes each give members 2 and sum 8.
  if (!ConvertShortRecords(sum, ShortU16(record, 2), &members))
    return -1;
  tPrimitive patched = out;
  if (members != 0)
    PutLong16(patched, 8, std::uint32_t(members));
  PutLong32(patched, 4, std::uint32_t(sum));
  if (!PatchRecord(offset, out, patched))
    return -1;
  return ClampedCount(1 + sum);
}

int cShortRecordConverter::ConvertLibrary(const tShortRecord& record)
{
  // Cleared so that a library without lists does not take over the name of an earlier one.
  libraryName.clear();
  // The array follows the input and not the fields of the record: the group counted at offset 4 is
  // read first, then those at 2 and 6.
  const tGroup groups[] = {{ShortU16(record, 4), 4, 4}, {ShortU16(record, 2), 8, 4}, {ShortU16(record, 6), 12, 4}};
  // The library takes the name of the last list converted inside it.
  return WriteStructure({NewLongRecord(21)}, groups, 3,
                        [this](tPrimitive& library, const std::vector<std::int64_t>&) { PutShortName(library, 16, 8, libraryName); });
}

int cShortRecordConverter::ConvertSchematic(const tShortRecord& record)
{
  tPrimitive out = NewLongRecord(20);
  PutLong16(out, 2, unsigned(ShortU16(record, 6)));
  const tGroup groups[] = {{ShortU16(record, 2), 4, 4}, {ShortU16(record, 4), 8, 4}};
  return WriteStructure({out}, groups, 2);
}

int cShortRecordConverter::ConvertSheetOrBoard(const tShortRecord& record, bool board)
{
  if (board) {
    // On a board the group counted at offset 4 comes first, on a sheet the one counted at 2. Both
    // kinds store these counts at 12 and 2, so only the reading order differs.
    const tGroup groups[] = {
      {ShortU16(record, 4), 12, 2}, {ShortU16(record, 2), 2, 2}, {ShortU16(record, 6), 14, 2}, {ShortU16(record, 8), 16, 2}};
    return WriteStructure({NewMarkedRecord(27)}, groups, 4);
  }
  const tGroup groups[] = {
    {ShortU16(record, 2), 2, 2}, {ShortU16(record, 4), 12, 2}, {ShortU16(record, 6), 14, 2}, {ShortU16(record, 8), 16, 2}};
  return WriteStructure({NewMarkedRecord(26)}, groups, 4);
}

int cShortRecordConverter::ConvertDrawing(const tShortRecord& record)
{
  // The two bytes are tested separately: 2 and 60 pass, 2 and 59 are refused before anything is
  // written.
  if (ShortU8(record, 8) < 2 || ShortU8(record, 9) < 60) {
    ShowConversionError(TR("%1: please update to Kelvo version 2.6").arg(fileName));
    return -1;
  }
  // The drawing, then the two records that carry nothing; what the frame and the rest
  // of the file add is counted in after they are converted.
  std::vector<tPrimitive> records{NewLongRecord(16), NewLongRecord(17), NewLongRecord(17)};
  tPrimitive& drawing = records.front();
  // The starting counts cover the extra records: 2 for the two of type 17, and 3 in the total,
  // with the drawing itself.
  PutLong16(drawing, 2, 2);
  PutLong32(drawing, 4, 3);
  const std::uint8_t version[] = {2, 90, 2, 90};
  std::memcpy(drawing.bytes + 8, version, sizeof version);
  const std::int64_t frame = ShortU16(record, 2);
  // The low half comes first: 5 and 1 give 65541. The cast to unsigned precedes the shift, so a
  // high half of 0x8000 or more does not overflow.
  const std::int64_t total = std::int64_t(std::uint32_t(ShortU16(record, 4)) | (std::uint32_t(ShortU16(record, 6)) << 16));
  // The frame's records count at 2, and with the rest in the total at 4.
  const tGroup groups[] = {{frame, 2, 2}, {total - frame - 1, 0, 0}};
  // The second group has width 0 and no field of its own, so both sums are added to the total
  // here. If the frame gives 5 records and the rest 100, offset 2 ends at 7 and offset 4 at 108.
  return WriteStructure(records, groups, 2, [](tPrimitive& patched, const std::vector<std::int64_t>& sums) {
    AddToCount(patched, 4, 4, sums[0] + sums[1]);
  });
}

int cShortRecordConverter::ConvertElement(const tShortRecord& record)
{
  tShortRecord name;
  tShortRecord value;
  // Name and value are read before a level is pushed, so they come off the levels around the
  // element. The element's own count includes them, hence the - 2 below: 6 leaves 4 members.
  if (!RequireShortRecord(6, name) || !RequireShortRecord(6, value))
    return -1;
  std::vector<tPrimitive> records{NewLongRecord(46), NewLongRecord(47)};
  tPrimitive& element = records.front();
  PutLong16(element, 2, 1);
  PutPoint(element, ShortCoordinate(record, 4), ShortCoordinate(record, 6));
  PutLong16(element, 12, unsigned(ShortU8(record, 9)));
  PutLong16(element, 14, unsigned(ShortU16(record, 10)));
  PutLong16(element, 16, ShortRotationWord(ShortS8(record, 8)));
  PutShortName(records[1], 2, 8, CopyShortName(name, 2, 8));
  PutShortName(records[1], 10, 14, CopyShortName(value, 2, 10));
  const tGroup group{ShortU16(record, 2) - 2, 2, 2};
  return WriteStructure(records, &group, 1);
}

int cShortRecordConverter::ConvertPart(const tShortRecord& record)
{
  const bool hasValue = ShortU8(record, 7) != 0;
  tShortRecord name;
  tShortRecord value;
  if (!RequireShortRecord(31, name) || (hasValue && !RequireShortRecord(6, value)))
    return -1;
  std::vector<tPrimitive> records{NewLongRecord(56)};
  tPrimitive& part = records.front();
  PutLong16(part, 2, hasValue ? 1 : 0);
  part.bytes[10] = hasValue ? 1 : 0;
  PutLong16(part, 12, unsigned(ShortU8(record, 4)));
  PutLong16(part, 14, unsigned(ShortU16(record, 5)));
  PutShortName(part, 16, 8, CopyShortName(name, 2, 8));
  if (hasValue) {
    // The reference part points into this vector and push_back may move its records, so nothing
    // may be written through part from here on.
    records.push_back(NewLongRecord(57));
    PutShortName(records.back(), 10, 14, CopyShortName(value, 2, 10));
  }
  // The old count includes the name and, where there is one, the value: 5 leaves 3 members with a
  // value and 4 without.
  const tGroup group{ShortU16(record, 2) - 1 - (hasValue ? 1 : 0), 2, 2};
  return WriteStructure(records, &group, 1);
}

int cShortRecordConverter::ConvertDevice(const tShortRecord& record)
{
  tShortRecord name;
  if (!RequireShortRecord(23, name))
    return -1;
  tPrimitive device = NewLongRecord(54);
  PutLong16(device, 8, unsigned(ShortU16(record, 4)));
  // Two flags share the byte: bit 0 for a nonzero byte 11, bit 1 for a word at 6 above 1.
  device.bytes[10] = std::uint8_t((ShortU8(record, 11) != 0 ? 1 : 0) + (ShortU16(record, 6) > 1 ? 2 : 0));
  PutShortName(device, 11, 3, CopyShortName(record, 8, 3));
  PutShortName(device, 14, 10, CopyShortName(name, 2, 10));
  const tGroup group{ShortU16(record, 2) - 1, 2, 2};
  return WriteStructure({device}, &group, 1);
}

int cShortRecordConverter::ConvertGate(const tShortRecord& record)
{
  const int outerLevel = level;
  // With a level of its own, the loop over the contact pieces ends with the gate's count and does
  // not run into the records behind it.
  if (!PushLevel(ShortU16(record, 2)))
    return -1;
  tShortRecord detail;
  if (!RequireShortRecord(28, detail)) {
    // A level that ran out has been closed already, one that met a wrong type has not; the minimum
    // covers both.
    level = std::min(level, outerLevel);
    return -1;
  }
  std::vector<std::uint16_t> contacts;
  tShortRecord piece;
  while (ExpectShortRecord(29, piece))
    for (int i = 0; i < 5; ++i)
      contacts.push_back(std::uint16_t(ShortU16(piece, 2 + 2 * i)));
  // A piece of another type ends the table; what is left of the gate's records
  // belongs to nothing else.
  level = std::min(level, outerLevel);
  tPrimitive gate = NewLongRecord(45);
  PutPoint(gate, ShortCoordinate(detail, 2), ShortCoordinate(detail, 4));
  gate.bytes[12] = std::uint8_t(ShortU8(detail, 9));
  gate.bytes[13] = std::uint8_t(ShortU8(detail, 8));
  PutLong16(gate, 14, unsigned(ShortU16(detail, 6)));
  PutShortName(gate, 16, 8, CopyShortName(record, 4, 8));
  std::vector<tPrimitive> records{gate};
  // A piece brings five numbers and a table record takes ten: three pieces give 15 numbers in two
  // tables, the second with its last five places zero.
  for (std::size_t i = 0; i < contacts.size(); i += 10) {
    tPrimitive table = NewLongRecord(60);
    for (std::size_t j = 0; j < 10 && i + j < contacts.size(); ++j)
      PutLong16(table, int(4 + 2 * j), contacts[i + j]);
    records.push_back(table);
  }
  PutLong16(records.front(), 2, unsigned(records.size() - 1));
  if (AppendRecord(records.front().bytes, records.size() * sizeof(tPrimitive)) < 0)
    return -1;
  return int(records.size());
}

int cShortRecordConverter::ConvertPin(const tShortRecord& record)
{
  QByteArray name;
  // A zero in byte 9 means that the name, of up to eight characters, stands in a record of type 38
  // behind the pin. Otherwise up to three characters come from the pin record itself.
  if (ShortU8(record, 9) == 0) {
    tShortRecord pinName;
    if (!RequireShortRecord(38, pinName))
      return -1;
    name = CopyShortName(pinName, 2, 8);
  } else {
    name = CopyShortName(record, 9, 3);
  }
  const int flags = ShortU8(record, 6);
  const int function = (flags >> 5) & 3;
  const int shown = flags & 0x84;
  // Of the two bits, 0x04 alone gives 0, neither gives 1, and 0x80 gives 3 with or without 0x04.
  const int visibility = shown == 0x04 ? 0 : shown == 0 ? 1 : 3;
  const int lengthBits = flags & 0x18;
  const int length = lengthBits == 0x08 ? 1 : lengthBits == 0x10 ? 3 : 0;
  const int rotation = flags & 3;
  const int oldDirection = ShortU8(record, 7);
  const int direction = oldDirection >= 1 && oldDirection <= 8 ? oldDirection : 0;
  tPrimitive pin = NewLongRecord(44);
  pin.bytes[2] = std::uint8_t(function + 64 * visibility);
  PutPoint(pin, ShortCoordinate(record, 2), ShortCoordinate(record, 4));
  // Direction takes bits 0 to 3, length bits 4 and 5, rotation bits 6 and 7. Flags of 0x2D with an
  // old direction of 3 give function 1, visibility 0, length 1 and rotation 1, so byte 2 is 1 and
  // byte 12 is 3 + 16 + 64 = 83.
  pin.bytes[12] = std::uint8_t(direction + 16 * length + 64 * rotation);
  pin.bytes[13] = std::uint8_t(ShortU8(record, 8));
  PutShortName(pin, 14, 10, name);
  return WriteLeaf(pin);
}

namespace {

// A bus member of ten bytes: range start, range end, name.
void PutShortBusMember(tPrimitive& record, int offset, const tShortRecord* member)
{
  // A null member fills the place with 255 in both range bytes and an empty name; ConvertBus uses
  // it for the free half of the last pair.
  if (!member) {
    record.bytes[offset] = 255;
    record.bytes[offset + 1] = 255;
    PutShortName(record, offset + 2, 8, QByteArray());
    return;
  }
  record.bytes[offset] = std::uint8_t(ShortU8(*member, 10));
  record.bytes[offset + 1] = std::uint8_t(ShortU8(*member, 11));
  PutShortName(record, offset + 2, 8, CopyShortName(*member, 2, 8));
}

} // namespace

int cShortRecordConverter::ConvertBus(const tShortRecord& record)
{
  const int memberRecords = ShortU16(record, 4);
  std::vector<tShortRecord> members(static_cast<std::size_t>(memberRecords));
  for (tShortRecord& member : members)
    if (!RequireShortRecord(39, member))
      return -1;
  tPrimitive bus = NewLongRecord(58);
  std::size_t next = 0;
  // With byte 6 set, the first record read holds the name of the bus and not a member, and next
  // moves past it.
  if (ShortU8(record, 6) != 0 && !members.empty())
    PutShortName(bus, 6, 8, CopyShortName(members[next++], 2, 8));
  if (next < members.size())
    PutShortBusMember(bus, 14, &members[next++]);
  std::vector<tPrimitive> records{bus};
  // One member sits in the bus record and the rest go in pairs. Five records with a name leave
  // four members: one in the bus, a pair, and one beside an unused place.
  for (; next < members.size(); next += 2) {
    tPrimitive more = NewLongRecord(59);
    PutShortBusMember(more, 4, &members[next]);
    PutShortBusMember(more, 14, next + 1 < members.size() ? &members[next + 1] : nullptr);
    records.push_back(more);
  }
  const std::size_t continuations = records.size() - 1;
  if (continuations > 255) {
    ShowInconsistent(true);
    return -1;
  }
  records.front().bytes[4] = std::uint8_t(continuations);
  // The count starts with the continuations, and WriteStructure adds the group's records to it.
  PutLong16(records.front(), 2, unsigned(continuations));
  const tGroup group{ShortU16(record, 2) - memberRecords, 2, 2};
  return WriteStructure(records, &group, 1);
}

int cShortRecordConverter::ConvertArc(const tShortRecord& record)
{
  tShortRecord detail;
  if (!RequireShortRecord(41, detail))
    return -1;
  const std::int32_t x1 = ShortCoordinate(record, 2), y1 = ShortCoordinate(record, 4);
  const std::int32_t rx = ShortCoordinate(record, 6), ry = ShortCoordinate(record, 8);
  const std::int32_t cx = ShortCoordinate(detail, 2), cy = ShortCoordinate(detail, 4);
  // The point opposite the start is kept when the second point lies on the centre: that point
  // gives no direction, and the scale below would divide by zero.
  std::int32_t x2 = 2 * cx - x1;
  std::int32_t y2 = 2 * cy - y1;
  if (rx != cx || ry != cy) {
    // The second point gives the direction of the end but not its distance, so it is moved to the
    // radius of the start. With the centre at 0, 0, a start at 2540, 0 and a second point at 0,
    // 5080 the scale is 0.5 and the end 0, 2540.
    const double scale = std::hypot(double(x1) - cx, double(y1) - cy) / std::hypot(double(rx) - cx, double(ry) - cy);
    x2 = cx + RoundAwayFromZero((double(rx) - cx) * scale);
    y2 = cy + RoundAwayFromZero((double(ry) - cy) * scale);
  }
  tPrimitive arc = NewLongRecord(36);
  arc.bytes[3] = std::uint8_t(ShortU8(record, 11));
  PutLong16(arc, 20, ShortHalfSize(ShortU8(record, 10)));
  SetArcGeometry(arc, x1, y1, x2, y2, cx, cy, ShortU8(detail, 6) == 1 ? 0x30 : 0x10, true);
  return WriteLeaf(arc);
}

bool cShortRecordConverter::ConvertFile()
{
  cFile in(fileName, "rb");
  if (!in.stream)
    return false;
  // The converters read through this pointer, which depends on the local file object; it is
  // cleared again before the function returns.
  input = in.stream;
  tShortRecord first;
  bool ok = ExpectShortRecord(16, first);
  if (!ok)
    ShowInconsistent(false);
  ok = ok && ConvertShortRecord(first) > 0;
  // When the input ends early, loops over members stop as if their levels were used up and can
  // still report success, so the file is refused here.
  if (ok && cutOff) {
    ShowInconsistent(false);
    ok = false;
  }
  input = nullptr;
  outputAtEnd = false;
  // Leaves the output at its first record for whoever reads it next.
  return ok && output.Seek(0, SEEK_SET) && output.error == feNone;
}

bool ConvertShortRecordFile(const QString& fileName, cFile& output)
{
  // A converter serves one file: ConvertFile does not reset the counts and names that an earlier
  // run would leave behind.
  cShortRecordConverter converter(fileName, output);
  return converter.ConvertFile();
}

} // namespace Update60Functions
