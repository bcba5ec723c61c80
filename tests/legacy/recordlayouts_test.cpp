/*
 * Sets fields of zeroed records through typed wrappers, then checks what the decoding accessors
 * return or what the raw bytes hold. A wrapper writes straight into the record it was made from,
 * so several short-lived wrappers can work on one record in turn. The expected numbers pin down
 * bit positions, byte order and scaling, so a shift in any layout tested here makes a check fail.
 * Attribute texts are plain strings and are split without a record.
 */
#include "legacy/recordlayouts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace Update60Functions {
namespace {

// The whole record is cleared before the type goes into byte 0, so a field that a test leaves
// alone reads as zero.
tPrimitive Blank(int type)
{
  tPrimitive record;
  std::memset(record.bytes, 0, sizeof record.bytes);
  record.bytes[0] = std::uint8_t(type);
  return record;
}

TEST(LegacyRecordLayouts, WiresUnpackTheirCoordinatesAndCentres)
{
  struct Case {
    const char* what;
    int kind;
    std::int32_t x1, y1, x2, y2; // the fields as stored
    std::int32_t wantX1;
    bool curved;
    double cx, cy, radius;
  };
  // Packed kinds keep a centre coordinate in the top bytes of x1, y1 and x2 and the
  // sign bits in the top bits of y2.
  const std::int32_t centre44 = std::int32_t(44u << 24);
  // In the row with the negative x1, bit 25 of y2 takes 2^24 off the stored 5: 5 - 16777216 =
  // -16777211. For the steep chord from (0, 0) to (0, 100) the top byte of x1 gives the centre's
  // x, 44; its y must be 50, because the centre is equally far from both ends.
  const Case cases[] = {
      {"straight", 0, 10, 20, 30, 40, 10, false, 0, 0, 0},
      {"quarter arc, rightwards", 120, 0, 0, 100, 100, 0, true, 0, 100, 100},
      {"quarter arc, leftwards", 120, 100, 0, 0, 100, 100, true, 0, 0, 100},
      {"half arc, vertical chord", 124, 50, 0, 50, 200, 50, true, 50, 100, 100},
      {"half arc, horizontal chord", 126, 0, 70, 200, 70, 0, true, 100, 70, 100},
      {"a packed x1 made negative by bit 25 of y2", 128, 5, 0, 0, 1 << 25, -16777211, true, 0, 0, 0},
      // A chord steeper than 45 degrees: the stored coordinate is the centre's x.
      {"stored centre, steep chord", WireKindCentre, centre44, 0, 0, 100, 0, true, 44, 50,
       std::hypot(44.0, 50.0)},
      {"stored centre, flat chord", WireKindCentre, centre44, 0, 100, 0, 0, true, 50, 44,
       std::hypot(50.0, 44.0)},
      {"an unknown kind", 200, 1, 2, 3, 4, 1, false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tPrimitive record = Blank(WireType);
    const tWireRec wire(record);
    // The kind and the raw fields must be in place before X1 or Arc is read: the kind decides
    // whether x1 is packed, and y2 carries its sign.
    wire.SetKind(unsigned(c.kind));
    wire.SetRawX1(c.x1);
    wire.SetRawY1(c.y1);
    wire.SetRawX2(c.x2);
    wire.SetRawY2(c.y2);
    EXPECT_EQ(wire.X1(), c.wantX1);
    const tWireRec::tArc arc = wire.Arc();
    EXPECT_EQ(arc.curved, c.curved);
    EXPECT_NEAR(arc.cx, c.cx, 1e-9);
    EXPECT_NEAR(arc.cy, c.cy, 1e-9);
    EXPECT_NEAR(arc.radius, c.radius, 1e-9);
  }
}

TEST(LegacyRecordLayouts, PackedFieldsOfPrimitives)
{
  tPrimitive record = Blank(WireType);
  const tWireRec wire(record);
  wire.SetKind(WireKindLayerRange);
  // Each half of the byte holds a layer number less one: 0xF0 gives 0 + 1 = 1 and 15 + 1 = 16.
  wire.SetStyle(0xF0);
  EXPECT_EQ(wire.FirstLayer(), 1);
  EXPECT_EQ(wire.LastLayer(), 16);
  // A layer range is drawn continuous: its low bits are the first layer, not a style.
  wire.SetStyle(0xF2);
  EXPECT_EQ(wire.FirstLayer(), 3);
  EXPECT_EQ(wire.LineStyle(), 0);
  // With kind 0 the unchanged byte 0xF2 is read as a style again, from its low bits.
  wire.SetKind(0);
  EXPECT_EQ(wire.LineStyle(), 2);
  // The width is stored halved.
  wire.SetWidth(254);
  EXPECT_EQ(RecordU16(record, 20), 127);

  tPrimitive text = Blank(TextType);
  // One field holds two values: bit 18 (0x40000) gives ratio 1, and the remaining 0xA000 = 40960
  // is half the size.
  tTextRec(text).SetSizeField(0x0004A000u);
  EXPECT_EQ(tTextRec(text).Ratio(), 1);
  EXPECT_EQ(tTextRec(text).Size(), 81920);

  tPrimitive pin = Blank(PinType);
  // 0xD2 is 11 01 0010 in bits: rotation 3 in steps of 1024, length 1, direction 2.
  tPinRec(pin).SetShape(0xD2);
  EXPECT_EQ(tPinRec(pin).Direction(), 2);
  EXPECT_EQ(tPinRec(pin).Length(), 1);
  EXPECT_EQ(tPinRec(pin).Rotation(), 3072);

  tPrimitive pad = Blank(PadType);
  // A pad reports PadsLayer whatever its byte 3 holds.
  pad.bytes[3] = 5;
  EXPECT_EQ(tPadRec(pad).Layer(), PadsLayer);

  struct LayerCase {
    unsigned flags;
    bool active, visible;
  };
  // Bit 0x02 makes a layer active. Bit 0x04 makes it visible, but has no effect without 0x02.
  for (const LayerCase& c : {LayerCase{0x02, true, false}, LayerCase{0x06, true, true}, LayerCase{0x04, false, false}}) {
    tPrimitive layer = Blank(LayerType);
    tLayerRec(layer).SetLayerFlags(c.flags);
    EXPECT_EQ(tLayerRec(layer).Active(), c.active) << c.flags;
    EXPECT_EQ(tLayerRec(layer).Visible(), c.visible) << c.flags;
  }

  // Byte entries with four pin bits: entry 0x23 is gate 2, pin 3.
  tPrimitive set = Blank(DeviceSetType);
  tDeviceSetRec(set).SetPadTableFormat(0x84);
  EXPECT_TRUE(tDeviceSetRec(set).ByteEntries());
  EXPECT_EQ(tDeviceSetRec(set).PinBits(), 4);
  tPrimitive table = Blank(PadRefType);
  // Byte entries start at byte 2 of the record, so entry 21 falls on byte 23.
  tPadRefRec(table).SetEntry(21, true, 0x23);
  const unsigned entry = tPadRefRec(table).Entry(21, true);
  EXPECT_EQ(entry >> 4, 2u);
  EXPECT_EQ(entry & 0x0F, 3u);
  EXPECT_EQ(table.bytes[23], 0x23);
}

TEST(LegacyRecordLayouts, AttributeTextsSplitAtTheirFirstSeparator)
{
  struct Case {
    const char* text;
    const char* name;
    char kind;
    const char* value;
  };
  // Later separators stay in the value. Without a separator the whole text is the name and the
  // kind is a space, the same kind that a split at a space gives.
  const Case cases[] = {
      {"PART~X1", "PART", '~', "X1"}, {"PARTX1", "PARTX1", ' ', ""},     {"A=B=C", "A", '=', "B=C"},
      {"V 5", "V", ' ', "5"},         {"HIDE!me", "HIDE", '!', "me"},   {"", "", ' ', ""},
  };
  for (const Case& c : cases) {
    const tAttributeText split = SplitAttributeText(c.text);
    EXPECT_EQ(split.name, c.name) << c.text;
    EXPECT_EQ(split.kind, c.kind) << c.text;
    EXPECT_EQ(split.value, c.value) << c.text;
  }
}

TEST(LegacyRecordLayouts, StructureFieldsKeepTheirPlaces)
{
  tPrimitive drawing = Blank(DrawingType);
  // The version is stored with its high byte first.
  tDrawingRec(drawing).SetVersion(0x0532);
  EXPECT_EQ(drawing.bytes[8], 5);
  EXPECT_EQ(drawing.bytes[9], 0x32);
  tDrawingRec(drawing).SetAlwaysVectorFont(true);
  EXPECT_EQ(drawing.bytes[12], 0x04);

  tPrimitive grid = Blank(GridType);
  // 0xE4 is 11 10 01 00 in bits, so the four two-bit fields hold different values and an exchange
  // of two of them would fail.
  tGridRec(grid).SetUnits(0xE4); // 0 micrometre, 1 millimetre, 2 mil, 3 inch
  EXPECT_EQ(tGridRec(grid).UnitDist(), 0);
  EXPECT_EQ(tGridRec(grid).Unit(), 1);
  EXPECT_EQ(tGridRec(grid).AltUnitDist(), 2);
  EXPECT_EQ(tGridRec(grid).AltUnit(), 3);
  tGridRec(grid).SetDistance(0.635);
  EXPECT_DOUBLE_EQ(tGridRec(grid).Distance(), 0.635);

  tPrimitive instance = Blank(InstanceType);
  tInstanceRec(instance).SetPlacement(0xFFFF);
  EXPECT_EQ(instance.bytes[12], 0xFF);
  EXPECT_EQ(instance.bytes[13], 0xFF);

  tPrimitive board = Blank(BoardType);
  // The count is written through the board wrapper and read through the sheet wrapper, so both
  // must keep it at the same offset and in the same byte order.
  tBoardRec(board).SetSignalRecords(0x01020304u);
  EXPECT_EQ(tSheetRec(board).NetRecords(), 0x01020304u);
}

} // namespace
} // namespace Update60Functions
