/*
 * Reads and writes numbers inside records, and does the longer decoding work for the views: the
 * geometry of arcs and the splitting of attribute texts. Numbers are copied byte by byte with
 * memcpy, so a field may lie at any offset regardless of alignment, but callers must keep offset
 * and width within the record. Arc draws on StoredCentre for the one wire kind that carries a
 * packed centre coordinate.
 */
#include "legacy/recordlayouts.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace Update60Functions {

// Records hold their numbers in the host's order once loaded (the byte-order pass
// brings them there), so the views read them as stored.
std::uint16_t RecordU16(const tPrimitive& record, int offset)
{
  std::uint16_t value = 0;
  std::memcpy(&value, record.bytes + offset, sizeof value);
  return value;
}

std::uint32_t RecordU32(const tPrimitive& record, int offset)
{
  std::uint32_t value = 0;
  std::memcpy(&value, record.bytes + offset, sizeof value);
  return value;
}

void SetRecordU16(tPrimitive& record, int offset, std::uint16_t value)
{
  std::memcpy(record.bytes + offset, &value, sizeof value);
}

void SetRecordU32(tPrimitive& record, int offset, std::uint32_t value)
{
  std::memcpy(record.bytes + offset, &value, sizeof value);
}

double RecordDouble(const tPrimitive& record, int offset)
{
  double value = 0;
  std::memcpy(&value, record.bytes + offset, sizeof value);
  return value;
}

void SetRecordDouble(tPrimitive& record, int offset, double value)
{
  std::memcpy(record.bytes + offset, &value, sizeof value);
}

std::int32_t tWireRec::StoredCentre() const
{
  // The top bytes of three coordinate fields form a 24-bit number, lowest first: 0x10, 0x27, 0x00
  // give 10000. Bit 24 of the fourth field is the sign, extended over the upper byte.
  const std::uint32_t low = (U32(4) >> 24) | ((U32(8) >> 24) << 8) | ((U32(12) >> 24) << 16);
  const bool negative = (U32(16) >> 24) & 1u;
  return std::int32_t(negative ? (low | 0xFF000000u) : low);
}

tWireRec::tArc tWireRec::Arc() const
{
  tArc arc;
  const int kind = Kind();
  if (kind <= 3)
    return arc;
  const double x1 = X1(), y1 = Y1(), x2 = X2(), y2 = Y2();
  arc.curved = true;
  switch (kind) {
  case 119:
    arc.cx = x1;
    arc.cy = y1;
    return arc;
  case 120:
  case 123:
  case 121:
  case 122: {
    const bool leftwards = x2 < x1;
    // From (0,0) to (10,10), kind 120 puts the centre at (0,10) and kind 121 at (10,0), both with
    // radius 10.
    const bool atFirst = (kind == 120 || kind == 123) ? !leftwards : leftwards;
    arc.cx = atFirst ? x1 : x2;
    arc.cy = atFirst ? y2 : y1;
    arc.radius = std::fabs(x2 - x1);
    return arc;
  }
  case 124:
  case 125:
    arc.cx = x1;
    arc.cy = (y1 + y2) / 2;
    arc.radius = std::fabs(y2 - arc.cy);
    return arc;
  case 126:
  case 127:
    arc.cx = (x1 + x2) / 2;
    arc.cy = y1;
    arc.radius = std::fabs(x2 - arc.cx);
    return arc;
  case WireKindCentre: {
    // The stored coordinate is the centre's along the chord's steeper axis; the other
    // lies on the chord's perpendicular bisector.
    const double c = StoredCentre();
    const double squares = (x2 * x2 - x1 * x1) + (y2 * y2 - y1 * y1);
    // Dividing by the larger difference avoids a zero divisor. For (0,0) to (10,0) with c = 5, cy
    // is 5 and cx is 100 / 20 = 5.
    if (std::fabs(x2 - x1) < std::fabs(y2 - y1)) {
      arc.cx = c;
      arc.cy = (squares - 2 * c * (x2 - x1)) / (2 * (y2 - y1));
    } else {
      arc.cy = c;
      arc.cx = x2 != x1 ? (squares - 2 * c * (y2 - y1)) / (2 * (x2 - x1)) : x1;
    }
    arc.radius = std::hypot(x1 - arc.cx, y1 - arc.cy);
    return arc;
  }
  case 118:
  case 128:
  case 130:
    // Curved, but centre and radius stay zero.
    return arc;
  default:
    arc.curved = false;
    return arc;
  }
}

tAttributeText SplitAttributeText(const QByteArray& text)
{
  tAttributeText split;
  for (int i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Only the first separator splits: "A=B=C" gives the name A and the value "B=C".
    if (c == '!' || c == ' ' || c == '~' || c == '=') {
      split.name = text.left(i);
      split.kind = c;
      split.value = text.mid(i + 1);
      return split;
    }
  }
  split.name = text;
  return split;
}

tAttributeText SplitMatchedAttributeText(const QByteArray& text)
{
  tAttributeText split = SplitAttributeText(text);
  if (split.name.isEmpty() && !text.isEmpty()) {
    split.name = text;
    split.kind = ' ';
    split.value.clear();
  }
  return split;
}

} // namespace Update60Functions
