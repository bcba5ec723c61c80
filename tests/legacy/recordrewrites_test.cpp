/*
 * Runs single rewrite steps on small drawings and compares the changed record with the expected
 * one byte by byte. For each case a drawing is composed with the file writer, written, loaded
 * again, and searched for the record in question; the case then fills in the older form, the step
 * runs, and the newer form must be there. The fill functions describe both forms as changes to the
 * same loaded record, so a byte that neither mentions must survive the step. A separate test packs
 * arcs into the older and the wire form and unpacks them again.
 */
#include "legacy/legacyobjects.h"
#include "legacy/recordrewrites.h"
#include "legacy/updatereport.h"
#include "legacyloading.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

namespace Update60Functions {
namespace rewritetests {
namespace {

using tSection = cLegacyFileWriter::tSection;
using tStep = void (*)(tUpdateProgress&, DrawingObject&);
using tFill = std::function<void(tPrimitive&)>;

// Tells Target which record of the loaded drawing a case fills and compares.
enum class tWhere { Primitive, Top, Grid, Layer51, Layer52 };

// A frame with the layers 1, 16, 51 and 52 and a top object of the type; a board or
// sheet-less schematic holds one record of the given type right after its own.
cLegacyFileWriter RewriteDrawing(int topType, int recordType)
{
  cLegacyFileWriter w;
  tDrawingRec(w.Header()).SetVersion(0x0300);
  w.AddFrame({1, 16, 51, 52});
  const std::size_t top = w.Add(topType);
  // A record type of 0 means that the case needs no record besides the frame and the top object.
  if (recordType) {
    // The mark is taken before the record is added, because CountSection needs the place where the
    // section begins.
    const std::size_t primitives = w.Mark();
    w.Add(recordType);
    if (topType == BoardType)
      w.CountSection(top, tSection::BoardPrimitives, primitives);
  }
  return w;
}

void SetU32(tPrimitive& r, int offset, std::uint32_t v)
{
  SetRecordU32(r, offset, v);
}

// The four coordinates lie one after another from byte 4, so the words end at byte 19 and leave
// the width at byte 20 alone.
void SetCoordinates(tPrimitive& r, std::uint32_t x1, std::uint32_t y1, std::uint32_t x2, std::uint32_t y2)
{
  SetU32(r, 4, x1);
  SetU32(r, 8, y1);
  SetU32(r, 12, x2);
  SetU32(r, 16, y2);
}

tFill Bytes(std::initializer_list<std::pair<int, int>> list)
{
  // The pairs are copied into a vector because the array behind an initializer_list is gone by the
  // time the returned function runs.
  const std::vector<std::pair<int, int>> bytes(list);
  return [bytes](tPrimitive& r) {
    for (const auto& b : bytes)
      r.bytes[b.first] = std::uint8_t(b.second);
  };
}

tFill Then(tFill a, tFill b)
{
  return [a, b](tPrimitive& r) {
    a(r);
    b(r);
  };
}

tFill Arc(std::uint32_t x1, std::uint32_t y1, std::uint32_t x2, std::uint32_t y2, int kind, int flags)
{
  return [=](tPrimitive& r) {
    SetCoordinates(r, x1, y1, x2, y2);
    // Layer 1 and the value 50 at byte 20 are not zero, so a rewrite that drops either of them
    // fails the comparison.
    r.bytes[3] = 1;
    SetRecordU16(r, 20, 50);
    r.bytes[22] = std::uint8_t(flags);
    r.bytes[23] = std::uint8_t(kind);
  };
}

// The arc as the wire form holds it: the record rebuilt, type 0x22, layer 1.
tFill AsWire(std::uint32_t x1, std::uint32_t y1, std::uint32_t x2, std::uint32_t y2, int kind, int flags)
{
  return [=](tPrimitive& r) {
    // Clearing has to come first: the expected record starts as a copy of the loaded arc, and its
    // type and leftovers must not show in the wire.
    std::memset(r.bytes, 0, sizeof r.bytes);
    r.bytes[0] = WireType;
    Arc(x1, y1, x2, y2, kind, flags)(r);
  };
}

class RecordRewritesTest : public ::testing::Test {
protected:
  tPrimitive* Target(DrawingObject& d, tWhere where)
  {
    switch (where) {
    case tWhere::Primitive:
      // The record right after the top object, which is where RewriteDrawing adds it.
      return d.Locate(d.GetTopObject()->record, 1);
    case tWhere::Top:
      return d.GetTopObject()->record;
    case tWhere::Grid:
      return d.Locate(d.record, 3);
    case tWhere::Layer51:
    case tWhere::Layer52: {
      // Layers are searched by their ordinal, not by position, so the result doesn't depend on
      // their order in the frame. A missing layer gives nullptr, which the calling test asserts
      // against.
      LayerObject layer;
      for (bool found = d.FirstLayer(layer); found; found = layer.Next())
        if (layer.ordinal == (where == tWhere::Layer51 ? 51 : 52))
          return layer.record;
      return nullptr;
    }
    }
    return nullptr;
  }

  // Holds the written drawings; the directory and its files go away with the fixture.
  QTemporaryDir dir;
};

TEST_F(RecordRewritesTest, EachRewriteTurnsTheOlderRecordIntoTheNewerOne)
{
  const std::uint32_t minus1000 = 0xFFFC18u; // -1000 in 24 bits
  struct tCase {
    const char* what;
    tStep step;
    int top;
    int type;
    tWhere where;
    tFill before;
    tFill after;
  };
  // The section counters move from 16-bit places at 12, 14 and 16 to 32-bit ones at 12, 16 and 20.
  // Old and new places overlap, so a step must read all three before it writes. In the general
  // arc, -2000 is spread as 0x30, 0xF8, 0xFF, 0xFF over x1, y1, x2 and y2. The newer form replaces
  // the byte in y2 by sign bits: bit 24 for the centre coordinate and bit 25 for x1, the two
  // negative values here.
  const tCase cases[] = {
      {"section counters widened", WidenSectionCounts, BoardType, 0, tWhere::Top,
       [](tPrimitive& r) { SetRecordU16(r, 12, 3), SetRecordU16(r, 14, 4), SetRecordU16(r, 16, 5); },
       [](tPrimitive& r) { SetU32(r, 12, 3), SetU32(r, 16, 4), SetU32(r, 20, 5); }},
      {"quarter arc", ReencodeArcs, BoardType, ArcType, tWhere::Primitive, Arc(0, 1000, 1000, 0, 1, 0),
       Arc(0, 1000, 1000, 0, 1, 0)},
      {"quarter arc the other way round: ends exchanged, direction inverted", ReencodeArcs, BoardType, ArcType,
       tWhere::Primitive, Arc(1000, 0, 0, 1000, 2, 0), Arc(0, 1000, 1000, 0, 1, 0x20)},
      {"arc centred on its first end", ReencodeArcs, BoardType, ArcType, tWhere::Primitive,
       Arc(500, 500, 800, 500, 9, 0x10), Arc(500, 500, 800, 500, 9, 0x10)},
      {"general arc with negative values keeps every sign", ReencodeArcs, BoardType, ArcType, tWhere::Primitive,
       // c = -2000 (0xFFFFF830) spread over the top bytes.
       Arc(minus1000 | 0x30000000u, 0xF8000000u, 1000 | 0xFF000000u, 0xFF000000u, 0, 0),
       Arc(minus1000 | 0x30000000u, 0xF8000000u, 1000 | 0xFF000000u, (1u << 24) | (1u << 25), 0, 0)},
      {"empty name: fields moved down", ShiftEmptyNameRecords, BoardType, 0x39, tWhere::Primitive,
       [](tPrimitive& r) {
         // Bytes 14 to 23 get the values 1 to 10, all different, so a byte that lands in the wrong
         // place is noticed.
         for (int i = 14; i < 24; ++i)
           r.bytes[i] = std::uint8_t(i - 13);
       },
       [](tPrimitive& r) {
         // The same ten values now lie four bytes lower, in 10 to 19, and the four bytes freed at
         // the end are zero.
         for (int i = 10; i < 24; ++i)
           r.bytes[i] = std::uint8_t(i < 20 ? i - 9 : 0);
       }},
      {"a name: nothing moves", ShiftEmptyNameRecords, BoardType, 0x39, tWhere::Primitive, Bytes({{10, 'A'}, {14, 9}}),
       Bytes({{10, 'A'}, {14, 9}})},
      {"layer fill and colour exchanged", SwapLayerFillAndColour, BoardType, 0, tWhere::Layer51,
       Bytes({{5, 4}, {6, 1}}), Bytes({{5, 1}, {6, 4}})},
      {"point pin loses its visible field", ClearPointPinVisibility, BoardType, PinType, tWhere::Primitive,
       Bytes({{2, 0xC5}, {12, 0x00}}), Bytes({{2, 0x05}, {12, 0x00}})},
      {"short pin keeps it", ClearPointPinVisibility, BoardType, PinType, tWhere::Primitive,
       Bytes({{2, 0xC5}, {12, 0x10}}), Bytes({{2, 0xC5}, {12, 0x10}})},
      {"layer 51 paired with 52", PairLayers51And52, BoardType, 0, tWhere::Layer51, Bytes({{2, 0x1F}}),
       Bytes({{2, 0x0F}, {4, 52}})},
      {"layer 52 paired with 51", PairLayers51And52, BoardType, 0, tWhere::Layer52, Bytes({{2, 0x0F}}),
       Bytes({{2, 0x1F}, {4, 51}})},
      {"schematic counts moved", MoveSchematicCounts, SchematicType, 0, tWhere::Top,
       [](tPrimitive& r) { SetU32(r, 12, 0x0105), SetU32(r, 20, 7); },
       [](tPrimitive& r) { SetRecordU16(r, 2, 5), SetU32(r, 12, 0x0107), SetU32(r, 20, 0); }},
      {"instance placement 1 becomes -1", ConvertInstancePlacement, BoardType, InstanceType, tWhere::Primitive,
       [](tPrimitive& r) { SetRecordU16(r, 12, 0x0100); }, [](tPrimitive& r) { SetRecordU16(r, 12, 0xFFFF); }},
      {"instance placement keeps its low bits", ConvertInstancePlacement, BoardType, InstanceType, tWhere::Primitive,
       [](tPrimitive& r) { SetRecordU16(r, 12, 0x8533); }, [](tPrimitive& r) { SetRecordU16(r, 12, 0x0005); }},
      {"part without technology gets the first", SetDefaultTechnology, BoardType, PartType, tWhere::Primitive,
       Bytes({{9, 0}}), Bytes({{9, 1}})},
      {"part technology kept", SetDefaultTechnology, BoardType, PartType, tWhere::Primitive, Bytes({{9, 3}}),
       Bytes({{9, 3}})},
      {"grid record relaid", ConvertGridRecord, BoardType, 0, tWhere::Grid,
       [](tPrimitive& r) {
         SetU32(r, 4, 3);
         SetRecordDouble(r, 8, 2.5);
         r.bytes[16] = 0x05; // only the low two bits are the unit
         r.bytes[17] = 2;
         r.bytes[18] = 5;
       },
       [](tPrimitive& r) {
         // The relaid grid is described from scratch, so any byte of the old layout left behind
         // makes the case fail.
         std::memset(r.bytes, 0, sizeof r.bytes);
         r.bytes[0] = GridType;
         r.bytes[2] = 5;
         // The old unit 0x05 & 3 = 1 goes into three of the two-bit fields, and the 2 from byte 17
         // into bits 2 and 3: 1 + 8 + 16 + 64 = 0x59.
         r.bytes[3] = 1 | 2 << 2 | 1 << 4 | 1 << 6;
         SetU32(r, 4, 3);
         SetRecordDouble(r, 8, 2.5);
         // The distance is repeated as the second distance. It covers bytes 16 to 18, which held
         // the old units, so these must be read before it is written.
         SetRecordDouble(r, 16, 2.5);
       }},
      {"offset pad becomes a long one turned by 90 degrees", ConvertOffsetPads, BoardType, PadType, tWhere::Primitive,
       [](tPrimitive& r) { r.bytes[2] = 4, SetRecordU16(r, 16, 0x0800); },
       [](tPrimitive& r) { r.bytes[2] = 3, SetRecordU16(r, 16, 0x0400); }},
      {"round pad kept", ConvertOffsetPads, BoardType, PadType, tWhere::Primitive,
       [](tPrimitive& r) { r.bytes[2] = 2, SetRecordU16(r, 16, 0x0800); },
       [](tPrimitive& r) { r.bytes[2] = 2, SetRecordU16(r, 16, 0x0800); }},
      {"wire re-laid", UnifyWireAndArcRecords, BoardType, WireType, tWhere::Primitive,
       Bytes({{2, 7}, {3, 1}, {4, 9}, {22, 0xFF}, {23, 5}}), Bytes({{2, 0}, {3, 1}, {4, 9}, {22, 0x0F}, {23, 0}})},
      {"air wire keeps its layer range", UnifyWireAndArcRecords, BoardType, WireType, tWhere::Primitive,
       Bytes({{3, 19}, {22, 0x3F}, {23, 0xF0}}), Bytes({{3, 19}, {22, 0xF0}, {23, 1}})},
      {"quarter arc with flat ends becomes a curved wire", UnifyWireAndArcRecords, BoardType, ArcType,
       tWhere::Primitive, Arc(0, 1000, 1000, 0, 1, 0x10), AsWire(0, 1000, 1000, 0, 120, 0x10)},
      {"arc centred on its first end", UnifyWireAndArcRecords, BoardType, ArcType, tWhere::Primitive,
       Arc(500, 500, 800, 500, 9, 0x20), AsWire(500, 500, 800, 500, 119, 0x20)},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    DrawingObject drawing;
    // Each case loads a fresh drawing, so no step sees the results of an earlier one. The file
    // name is shared and written anew each time.
    ASSERT_TRUE(LoadWrittenDrawing(drawing, RewriteDrawing(c.top, c.type), dir.filePath("rewrite.brd")));
    tPrimitive* target = Target(drawing, c.where);
    ASSERT_NE(target, nullptr);
    // The copy must be taken before the older form is filled in; otherwise the expected record
    // would also contain bytes of the older form.
    tPrimitive expected = *target;
    c.before(*target);
    c.after(expected);
    tUpdateProgress progress;
    c.step(progress, drawing);
    // The result is read through the pointer found before the step, so the record has to be
    // rewritten in place. Hex text makes a failure show the differing bytes.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(target->bytes), RecordSize).toHex(' '),
              QByteArray(reinterpret_cast<const char*>(expected.bytes), RecordSize).toHex(' '));
  }
}

TEST_F(RecordRewritesTest, ALayer51WithoutA52IsPairedWithNone)
{
  cLegacyFileWriter w;
  w.AddFrame({1, 51});
  w.Add(BoardType);
  DrawingObject drawing;
  ASSERT_TRUE(LoadWrittenDrawing(drawing, w, dir.filePath("pair.brd")));
  tUpdateProgress progress;
  PairLayers51And52(progress, drawing);
  LayerObject layer;
  // Collects byte 4 of each layer, where the pairing is stored: 1 for layer 1 and 52 for layer 51.
  std::vector<int> seconds;
  for (bool found = drawing.FirstLayer(layer); found; found = layer.Next())
    seconds.push_back(layer.record->bytes[4]);
  EXPECT_EQ(seconds, (std::vector<int>{1, 52}));
}

TEST(LegacyArcForms, PackedArcsGiveBackTheirEndsAndCentre)
{
  struct tCase {
    std::int32_t x1, y1, x2, y2, cx, cy;
  };
  // The rows cover flat and steep chords and negative values in the ends and the centre. In the
  // second row the chord is 10 wide and 6000 high, so the centre's x, -7000, is the coordinate
  // that gets stored.
  const tCase cases[] = {
      {-1000, 0, 1000, 0, 0, -2000},
      {0, -3000, 10, 3000, -7000, 0},
      {-200000, -100000, 300000, 100000, 50000, -600000},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.x1);
    tPrimitive record{};
    record.bytes[0] = ArcType;
    EncodeArc302(record, c.x1, c.y1, c.x2, c.y2, c.cx, c.cy, 0, false);
    // Kind 0 is the general form, which carries a centre coordinate in the top bytes.
    EXPECT_EQ(record.bytes[23], 0);
    std::int32_t x1, y1, x2, y2;
    ArcCoordinates302(record, x1, y1, x2, y2);
    EXPECT_EQ((std::vector<std::int32_t>{x1, y1, x2, y2}), (std::vector<std::int32_t>{c.x1, c.y1, c.x2, c.y2}));
    const tArcCentre centre = ArcCentre302(record);
    // The stored coordinate comes back exactly; the other lies on the bisector.
    const bool steep = std::abs(c.x2 - c.x1) < std::abs(c.y2 - c.y1);
    EXPECT_EQ(steep ? centre.x : centre.y, steep ? c.cx : c.cy);
    const double r1 = std::hypot(double(centre.x) - c.x1, double(centre.y) - c.y1);
    const double r2 = std::hypot(double(centre.x) - c.x2, double(centre.y) - c.y2);
    // The other coordinate can differ from the one passed in: in the third row the bisector meets
    // y = -600000 at x = 290000, not at 50000. So the radii to both ends are compared instead.
    // Moving the centre by one unit changes each radius by at most one, hence the tolerance of 2.
    EXPECT_NEAR(r1, r2, 2.0);

    tPrimitive wire{};
    wire.bytes[0] = WireType;
    EncodeWireArc(wire, c.x1, c.y1, c.x2, c.y2, c.cx, c.cy, 1, false);
    EXPECT_EQ(wire.bytes[23], WireKindCentre);
    // The same bit that the quarter arc table row sets when the direction is inverted.
    EXPECT_TRUE(wire.bytes[22] & 0x20);
    const tWireRec rec(wire);
    // The accessors must strip the packed centre bytes and restore the signs, otherwise the ends
    // would not match.
    EXPECT_EQ((std::vector<std::int32_t>{rec.X1(), rec.Y1(), rec.X2(), rec.Y2()}),
              (std::vector<std::int32_t>{c.x1, c.y1, c.x2, c.y2}));
  }
}

} // namespace
} // namespace rewritetests
} // namespace Update60Functions
