/*
 * Rewrites the records of an older drawing into newer layouts, in place in the drawing's record
 * store. The conversions walk the whole store, only its leading frame records or its layers, and
 * change the records of the type they are for. Arcs take the longest path: ReencodeArcs reads the
 * oldest packing and writes the one that UnifyWireAndArcRecords later decodes and turns into wire
 * records, so ReencodeArcs has to run first. Several conversions read a field in its old place and
 * write the new layout over it, so running them twice on one drawing spoils the data.
 */
#include "legacy/recordrewrites.h"

#include "legacy/legacyobjects.h"
#include "legacy/recordlayouts.h"
#include "legacy/updatereport.h"

#include <QtGlobal>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>

namespace Update60Functions {

namespace {

// The layer of unrouted connections.
constexpr int unroutedWireLayer = 19;

// Every record of the drawing in store order, as many as the drawing record counts.
template <class Visit>
void ForEachStoredRecord(DrawingObject& drawing, Visit visit)
{
  if (!drawing.record)
    return;
  tPrimitive* at = drawing.record;
  // The total is read once, before any visit, and the walk starts on the drawing record itself, so
  // that record counts as the first of the n.
  const long n = long(tDrawingRec(*drawing.record).TotalRecords());
  for (long i = 0; i < n && at && !at->IsEndRecord(); ++i) {
    // The visitor gets the stored record by reference, so assigning to it changes the drawing
    // directly.
    visit(*at);
    at = drawing.NextRecord(at);
  }
}

// The drawing record, the two skipped records, the grid and the layers (and extra
// records more).
template <class Visit>
void ForEachFrameRecord(DrawingObject& drawing, long extra, Visit visit)
{
  if (!drawing.record)
    return;
  tPrimitive* at = drawing.record;
  const long n = drawing.RecordCount() + extra;
  for (long i = 0; i < n && at && !at->IsEndRecord(); ++i) {
    // A visitor that returns true ends the walk, which suits conversions that look for a single
    // record.
    if (visit(*at))
      return;
    at = drawing.NextRecord(at);
  }
}

// Sign-extends a 24-bit two's complement value and ignores the top byte, which may hold part of
// the centre: 0xFFFFFF gives -1 and 0x800000 gives -8388608.
std::int32_t Low24Signed(std::uint32_t field)
{
  const std::uint32_t v = field & 0xFFFFFFu;
  return std::int32_t(v & 0x800000u ? v | 0xFF000000u : v);
}

// Here the sign is kept apart from the 24 bits, so the range doubles to -16777216..16777215. Low
// bits 0xFFFFFE give 16777214 without the sign and -2 with it.
std::int32_t Low24WithSign(std::uint32_t field, bool negative)
{
  return std::int32_t((field & 0xFFFFFFu) | (negative ? 0xFF000000u : 0u));
}

// The limits are tested with negated comparisons so that a NaN, as from 0/0, fails the first one
// and gives the minimum. Converting a NaN or an out-of-range double to an integer would be
// undefined.
std::int32_t TruncatedQuotient(double numerator, double denominator)
{
  const double q = std::trunc(numerator / denominator);
  // A damaged arc may give any quotient: it is kept inside the coordinates' range.
  if (!(q > double(std::numeric_limits<std::int32_t>::min())))
    return std::numeric_limits<std::int32_t>::min();
  if (!(q < double(std::numeric_limits<std::int32_t>::max())))
    return std::numeric_limits<std::int32_t>::max();
  return std::int32_t(q);
}

// The centre of a general arc: c is one of its coordinates, the other lies on the
// perpendicular bisector of the chord.
tArcCentre GeneralArcCentre(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::int32_t c)
{
  // The sums are made in 64 bits because two 32-bit ends can overflow when added.
  const std::int64_t mx = (std::int64_t(x1) + x2) / 2;
  const std::int64_t my = (std::int64_t(y1) + y2) / 2;
  const double dx = double(x1) - double(x2);
  const double dy = double(y1) - double(y2);
  // Every point (x, y) on the bisector satisfies x*dx + y*dy = k, so one known coordinate gives
  // the other. Ends (0,0) and (10,4) with c = 7 have dx = -10, dy = -4 and k = -58, so y is 7 and
  // x is (-58 + 28) / -10 = 3.
  const double k = double(mx) * dx + double(my) * dy;
  tArcCentre centre;
  // This choice must agree with the flat test in StorePacked, ties included: equal spans mean that
  // c is the y coordinate. Dividing by the larger span also keeps the divisor from being zero
  // unless both ends coincide.
  if (std::fabs(double(x2) - double(x1)) < std::fabs(double(y2) - double(y1))) {
    centre.x = c;
    centre.y = TruncatedQuotient(k - dx * c, dy);
  } else {
    centre.y = c;
    // Both ends on one point: the centre's other coordinate is that point's.
    centre.x = dx == 0 ? x1 : TruncatedQuotient(k - dy * c, dx);
  }
  return centre;
}

// These kinds need no stored centre because the ends determine it: a corner of their bounding box
// for 1 to 4, the middle of the chord for 5 to 8, and the first end for 9. Any other kind yields
// (0,0).
tArcCentre CentreOfKind(int kind, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2)
{
  switch (kind) {
  case 1:
  case 4:
    return {x1, y2};
  case 2:
  case 3:
    return {x2, y1};
  case 5:
  case 6:
    return {x1, std::int32_t((std::int64_t(y1) + y2) / 2)};
  case 7:
  case 8:
    return {std::int32_t((std::int64_t(x1) + x2) / 2), y1};
  case 9:
    return {x1, y1};
  default:
    return {0, 0};
  }
}

void StorePlain(tPrimitive& record, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2)
{
  SetRecordU32(record, 4, std::uint32_t(x1));
  SetRecordU32(record, 8, std::uint32_t(y1));
  SetRecordU32(record, 12, std::uint32_t(x2));
  SetRecordU32(record, 16, std::uint32_t(y2));
}

// Low three bytes of each coordinate, the centre coordinate in the top bytes and the
// signs in the y2 field.
void StorePacked(tPrimitive& record, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                 std::int32_t cx, std::int32_t cy)
{
  // Keeps the centre's y for a flat chord and its x for a steep one; GeneralArcCentre recovers the
  // other coordinate from the ends.
  const bool flat = std::llabs(std::int64_t(x2) - x1) >= std::llabs(std::int64_t(y2) - y1);
  const std::uint32_t c = std::uint32_t(flat ? cy : cx);
  // The centre coordinate is split low byte first over the three fields: 0x123456 puts 0x56 here,
  // 0x34 in the field at 8 and 0x12 in the field at 12.
  SetRecordU32(record, 4, (std::uint32_t(x1) & 0xFFFFFFu) | (c & 0xFFu) << 24);
  SetRecordU32(record, 8, (std::uint32_t(y1) & 0xFFFFFFu) | ((c >> 8) & 0xFFu) << 24);
  SetRecordU32(record, 12, (std::uint32_t(x2) & 0xFFFFFFu) | ((c >> 16) & 0xFFu) << 24);
  // The top byte of this field holds no centre bits. Bits 24 to 28 are the signs of c, x1, y1, x2
  // and y2, in the order that ArcCoordinates302 and ArcCentre302 test them.
  std::uint32_t last = std::uint32_t(y2) & 0xFFFFFFu;
  if (std::int32_t(c) < 0)
    last |= 1u << 24;
  if (x1 < 0)
    last |= 1u << 25;
  if (y1 < 0)
    last |= 1u << 26;
  if (x2 < 0)
    last |= 1u << 27;
  if (y2 < 0)
    last |= 1u << 28;
  SetRecordU32(record, 16, last);
}

} // namespace

// Decodes the centre from the oldest layout. Kinds 1 to 8 hold full 32-bit coordinates, while 0
// and 9 use only the low 24 bits of each field.
tArcCentre OldArcCentre(const tPrimitive& record)
{
  const int kind = record.bytes[23];
  const std::uint32_t f1 = RecordU32(record, 4), f2 = RecordU32(record, 8), f3 = RecordU32(record, 12),
                      f4 = RecordU32(record, 16);
  if (kind >= 1 && kind <= 8)
    return CentreOfKind(kind, std::int32_t(f1), std::int32_t(f2), std::int32_t(f3), std::int32_t(f4));
  const std::int32_t x1 = Low24Signed(f1), y1 = Low24Signed(f2), x2 = Low24Signed(f3), y2 = Low24Signed(f4);
  if (kind == 9)
    return {x1, y1};
  if (kind != 0)
    return {0, 0};
  // In this layout all four top bytes belong to the centre coordinate, which is therefore a full
  // 32-bit value with its own sign.
  const std::uint32_t c = (f1 >> 24) | ((f2 >> 24) & 0xFFu) << 8 | ((f3 >> 24) & 0xFFu) << 16 | ((f4 >> 24) & 0xFFu) << 24;
  return GeneralArcCentre(x1, y1, x2, y2, std::int32_t(c));
}

// Reads the ends as EncodeArc302 stores them: plain 32-bit fields for any nonzero kind, otherwise
// 24-bit values whose signs are in the y2 field.
void ArcCoordinates302(const tPrimitive& record, std::int32_t& x1, std::int32_t& y1, std::int32_t& x2, std::int32_t& y2)
{
  const std::uint32_t f1 = RecordU32(record, 4), f2 = RecordU32(record, 8), f3 = RecordU32(record, 12),
                      f4 = RecordU32(record, 16);
  if (record.bytes[23] != 0) {
    x1 = std::int32_t(f1);
    y1 = std::int32_t(f2);
    x2 = std::int32_t(f3);
    y2 = std::int32_t(f4);
    return;
  }
  x1 = Low24WithSign(f1, f4 & (1u << 25));
  y1 = Low24WithSign(f2, f4 & (1u << 26));
  x2 = Low24WithSign(f3, f4 & (1u << 27));
  y2 = Low24WithSign(f4, f4 & (1u << 28));
}

tArcCentre ArcCentre302(const tPrimitive& record)
{
  std::int32_t x1, y1, x2, y2;
  ArcCoordinates302(record, x1, y1, x2, y2);
  const int kind = record.bytes[23];
  if (kind != 0)
    return CentreOfKind(kind, x1, y1, x2, y2);
  const std::uint32_t f1 = RecordU32(record, 4), f2 = RecordU32(record, 8), f3 = RecordU32(record, 12),
                      f4 = RecordU32(record, 16);
  // Only three top bytes carry the coordinate here; its sign is bit 24 of the last field, unlike
  // in OldArcCentre.
  const std::uint32_t low = (f1 >> 24) | ((f2 >> 24) & 0xFFu) << 8 | ((f3 >> 24) & 0xFFu) << 16;
  return GeneralArcCentre(x1, y1, x2, y2, Low24WithSign(low, f4 & (1u << 24)));
}

// Writes bytes 4 to 19, 22 and 23 and leaves the rest to the caller. With detect set, byte 22 of
// the record must already hold the old flags, because the direction is read from there and not
// from the flags argument.
void EncodeArc302(tPrimitive& record, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                  std::int32_t cx, std::int32_t cy, std::uint8_t flags, bool detect)
{
  // A centre on the first end is handled before anything else, so these ends are never exchanged,
  // whatever detect says.
  if (x1 == cx && y1 == cy) {
    record.bytes[23] = 9;
    StorePlain(record, x1, y1, x2, y2);
    record.bytes[22] = flags;
    return;
  }
  int kind = 0;
  if (detect) {
    // The kind follows the direction the record had before the ends were exchanged.
    const int d = (record.bytes[22] >> 5) & 1;
    // The ends are put in order of rising x. Exchanging them reverses the sense of travel, so the
    // direction bit is inverted too.
    if (x1 > x2) {
      std::swap(x1, x2);
      std::swap(y1, y2);
      flags ^= 0x20;
    }
    // Ends (0,10) and (10,0) with centre (0,0) and direction 0 give kind 1, from which
    // CentreOfKind returns (x1, y2) = (0,0). With direction 1 neither quarter test holds, so the
    // kind stays 0 and the centre is packed.
    if (cx == x1) {
      if (cy == y2) {
        if (y1 > cy && d == 0)
          kind = 1;
        else if (y1 < cy && d == 1)
          kind = 4;
      } else if (cx == x2) {
        kind = d == int(y1 > cy) ? 6 : 5;
      }
    } else if (cy == y1) {
      if (cx == x2) {
        if (y2 > cy && d == 0)
          kind = 2;
        else if (y2 < cy && d == 1)
          kind = 3;
      } else if (cy == y2) {
        kind = d == 1 ? 8 : 7;
      }
    }
  }
  record.bytes[23] = std::uint8_t(kind);
  if (kind != 0)
    StorePlain(record, x1, y1, x2, y2);
  else
    StorePacked(record, x1, y1, x2, y2, cx, cy);
  record.bytes[22] = flags;
}

// Gives a wire record its curve. Bytes 4 to 19 and 23 are always written; of byte 22 only the
// direction bit changes, and for a direction of 2 or more, which means a straight wire, not even
// that.
void EncodeWireArc(tPrimitive& record, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                   std::int32_t cx, std::int32_t cy, int direction, bool detect)
{
  if (direction >= 2) {
    record.bytes[23] = 0;
    StorePlain(record, x1, y1, x2, y2);
    return;
  }
  int kind;
  if (x1 == cx && y1 == cy) {
    kind = 119;
  } else {
    kind = WireKindCentre;
    if (detect) {
      // Exchanged copies are used for the tests only; the ends are stored in the order given. The
      // direction is flipped along with the copies, which differs from EncodeArc302.
      const bool swapped = x1 > x2;
      const std::int32_t xa = swapped ? x2 : x1, ya = swapped ? y2 : y1;
      const std::int32_t xb = swapped ? x1 : x2, yb = swapped ? y1 : y2;
      const int d = swapped ? 1 - direction : direction;
      if (cx == xa) {
        if (cy == yb) {
          if (ya > cy && d == 0)
            kind = 120;
          else if (ya < cy && d == 1)
            kind = 123;
        } else if (cx == xb) {
          kind = int(ya > cy) == d ? 125 : 124;
        }
      } else if (cy == ya) {
        if (cx == xb) {
          if (yb > cy && d == 0)
            kind = 121;
          else if (yb < cy && d == 1)
            kind = 122;
        } else if (cy == yb) {
          // The results 120 to 127 are kinds 1 to 8 of EncodeArc302 plus 119, so direction 0 gives
          // 126 for its 7 and direction 1 gives 127 for its 8.
          kind = 126 + d;
        }
      }
    }
  }
  record.bytes[22] = std::uint8_t((record.bytes[22] & ~0x20) | (direction ? 0x20 : 0));
  record.bytes[23] = std::uint8_t(kind);
  if (kind == WireKindCentre)
    StorePacked(record, x1, y1, x2, y2, cx, cy);
  else
    StorePlain(record, x1, y1, x2, y2);
}

void WidenSectionCounts(tUpdateProgress&, DrawingObject& drawing)
{
  ForEachStoredRecord(drawing, [](tPrimitive& record) {
    if (record.Type() != SheetType && record.Type() != BoardType)
      return;
    // All three counts are read before the first write, since widening the first to bytes 12 to 15
    // already overwrites the second.
    const std::uint16_t a = RecordU16(record, 12), b = RecordU16(record, 14), c = RecordU16(record, 16);
    SetRecordU32(record, 12, a);
    SetRecordU32(record, 16, b);
    SetRecordU32(record, 20, c);
  });
}

void ReencodeArcs(tUpdateProgress&, DrawingObject& drawing)
{
  ForEachStoredRecord(drawing, [](tPrimitive& record) {
    if (record.Type() != ArcType)
      return;
    const tArcCentre centre = OldArcCentre(record);
    const std::int32_t x1 = Low24Signed(RecordU32(record, 4)), y1 = Low24Signed(RecordU32(record, 8)),
                       x2 = Low24Signed(RecordU32(record, 12)), y2 = Low24Signed(RecordU32(record, 16));
    // Starting from zeros means that any byte not copied below is cleared.
    tPrimitive rebuilt{};
    rebuilt.bytes[0] = ArcType;
    SetRecordU16(rebuilt, 20, RecordU16(record, 20));
    // Has to precede EncodeArc302, which takes the direction from this byte of the record.
    rebuilt.bytes[22] = record.bytes[22];
    EncodeArc302(rebuilt, x1, y1, x2, y2, centre.x, centre.y, record.bytes[22], true);
    rebuilt.bytes[3] = record.bytes[3];
    record = rebuilt;
  });
}

void ShiftEmptyNameRecords(tUpdateProgress&, DrawingObject& drawing)
{
  ForEachStoredRecord(drawing, [](tPrimitive& record) {
    if (record.Type() != 0x39)
      return;
    // A name is empty when its first byte is zero, or when it is a long string whose text is
    // missing or blank.
    bool empty = record.bytes[10] == 0;
    if (record.bytes[10] == LongStringMark) {
      const char* text = LongStrings().Text(std::int32_t(RecordU32(record, 11)));
      empty = !text || *text == 0;
    }
    if (!empty)
      return;
    // Bytes 14 to 23 move down by four. The ranges overlap, so memmove is needed, and the four
    // bytes left over at the end are cleared.
    std::memmove(record.bytes + 10, record.bytes + 14, 10);
    SetRecordU32(record, 20, 0);
  });
}

void SwapLayerFillAndColour(tUpdateProgress&, DrawingObject& drawing)
{
  ForEachFrameRecord(drawing, 0, [](tPrimitive& record) {
    if (record.Type() == LayerType)
      std::swap(record.bytes[5], record.bytes[6]);
    return false;
  });
}

void ClearPointPinVisibility(tUpdateProgress&, DrawingObject& drawing)
{
  ForEachStoredRecord(drawing, [](tPrimitive& record) {
    if (record.Type() == PinType && ((record.bytes[12] >> 4) & 3) == 0)
      record.bytes[2] &= 0x3F;
  });
}

void PairLayers51And52(tUpdateProgress&, DrawingObject& drawing)
{
  // On success the layer object stays on the match, so its record can be edited afterwards; a
  // number that is not found changes nothing.
  const auto find = [&drawing](LayerObject& layer, int number) {
    for (bool found = drawing.FirstLayer(layer); found; found = layer.Next())
      if (layer.ordinal == number)
        return true;
    return false;
  };
  LayerObject layer;
  if (find(layer, 51)) {
    layer.record->bytes[4] = 52;
    layer.record->bytes[2] &= std::uint8_t(~0x10);
  }
  if (find(layer, 52)) {
    layer.record->bytes[4] = 51;
    layer.record->bytes[2] |= 0x10;
  }
}

void MoveSchematicCounts(tUpdateProgress&, DrawingObject& drawing)
{
  // The extra record extends the walk one past the frame, and the walk stops at the first
  // schematic record.
  ForEachFrameRecord(drawing, 1, [](tPrimitive& record) {
    if (record.Type() != SchematicType)
      return false;
    // Byte 12 as the file holds it is the low byte of the field at 12, whatever the
    // host's order.
    const std::uint32_t field = RecordU32(record, 12);
    const std::uint32_t a = field & 0xFFu;
    const std::uint32_t b = RecordU32(record, 20);
    SetRecordU32(record, 12, field & ~0xFFu);
    SetRecordU32(record, 20, 0);
    // With 0x305 in the field at 12, 7 at 20 and 10 at 2, the low byte 5 makes the field at 2
    // equal 15, and the field at 12 becomes 0x300 + 7 = 0x307.
    SetRecordU16(record, 2, std::uint16_t(RecordU16(record, 2) + a));
    SetRecordU32(record, 12, RecordU32(record, 12) + b);
    return true;
  });
}

void ConvertInstancePlacement(tUpdateProgress&, DrawingObject& drawing)
{
  ForEachStoredRecord(drawing, [](tPrimitive& record) {
    if (record.Type() != InstanceType)
      return;
    // Byte 13 of the file is the high byte of the placement field.
    const unsigned v = RecordU16(record, 12) >> 8;
    // A high byte of 1 becomes 0xFFFF and any other loses its top bit, so 0x85 becomes 5. The old
    // low byte is dropped.
    SetRecordU16(record, 12, std::uint16_t(v == 1 ? 0xFFFFu : v & 0x7Fu));
  });
}

void SetDefaultTechnology(tUpdateProgress&, DrawingObject& drawing)
{
  ForEachStoredRecord(drawing, [](tPrimitive& record) {
    if (record.Type() == PartType && record.bytes[9] == 0)
      record.bytes[9] = 1;
  });
}

void ConvertGridRecord(tUpdateProgress&, DrawingObject& drawing)
{
  ForEachFrameRecord(drawing, 0, [](tPrimitive& record) {
    if (record.Type() != GridType)
      return false;
    const unsigned u = record.bytes[16] & 3u;
    const unsigned v = record.bytes[17];
    const std::uint32_t multiple = RecordU32(record, 4);
    const double distance = RecordDouble(record, 8);
    const std::uint8_t flags = record.bytes[18];
    tPrimitive rebuilt{};
    rebuilt.bytes[0] = GridType;
    rebuilt.bytes[2] = flags;
    // The two-bit u is repeated at bits 0, 4 and 6, with v placed at bit 2: u = 2 and v = 1 give 2
    // + 4 + 32 + 128 = 0xA6.
    rebuilt.bytes[3] = std::uint8_t((u | (v << 2) | (u << 4) | (u << 6)) & 0xFFu);
    SetRecordU32(rebuilt, 4, multiple);
    // The single old distance fills both distance fields of the new record.
    SetRecordDouble(rebuilt, 8, distance);
    SetRecordDouble(rebuilt, 16, distance);
    record = rebuilt;
    return true;
  });
}

void ConvertOffsetPads(tUpdateProgress&, DrawingObject& drawing)
{
  ForEachStoredRecord(drawing, [](tPrimitive& record) {
    if (record.Type() != PadType || record.bytes[2] != 4)
      return;
    record.bytes[2] = 3;
    SetRecordU16(record, 16, 0x0400);
  });
}

void UnifyWireAndArcRecords(tUpdateProgress&, DrawingObject& drawing)
{
  ForEachStoredRecord(drawing, [](tPrimitive& record) {
    // Arcs become wires here, so a second run would take them for plain wires and clear the curve
    // kind in byte 23.
    if (record.Type() == WireType) {
      tPrimitive rebuilt{};
      rebuilt.bytes[0] = WireType;
      rebuilt.bytes[3] = record.bytes[3];
      std::memcpy(rebuilt.bytes + 4, record.bytes + 4, 16);
      SetRecordU16(rebuilt, 20, RecordU16(record, 20));
      rebuilt.bytes[22] = record.bytes[22] & 0x0F;
      if (record.bytes[3] == unroutedWireLayer) {
        // An air wire keeps its layer range in the style byte.
        rebuilt.bytes[22] = record.bytes[23];
        rebuilt.bytes[23] = 1;
      }
      record = rebuilt;
    } else if (record.Type() == ArcType) {
      // Centre and ends are decoded from the old record before it is replaced, as the two layouts
      // use different kinds in byte 23.
      const tArcCentre centre = ArcCentre302(record);
      std::int32_t x1, y1, x2, y2;
      ArcCoordinates302(record, x1, y1, x2, y2);
      tPrimitive rebuilt{};
      rebuilt.bytes[0] = WireType;
      rebuilt.bytes[3] = record.bytes[3];
      SetRecordU16(rebuilt, 20, RecordU16(record, 20));
      EncodeWireArc(rebuilt, x1, y1, x2, y2, centre.x, centre.y, (record.bytes[22] >> 5) & 1, true);
      // EncodeWireArc sets only the direction bit in the zeroed byte 22, so this flag is carried
      // over separately.
      if (record.bytes[22] & 0x10)
        rebuilt.bytes[22] |= 0x10;
      record = rebuilt;
    }
  });
}

} // namespace Update60Functions
