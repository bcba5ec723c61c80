/*
 * Exercises dimension objects through their public calls: XML in and out, the value text, the
 * drawn parts, dragging, property changes and placement by the cursor. Two paths recur. One writes
 * or reads a <dimension> element and compares the XML text; the other puts a dimension on a
 * primitive sheet, draws it into a recording device and counts or compares the recorded calls.
 * Lengths are whole drawing units, 320000 to the millimetre, so 64000 is 0.2 mm and an arrow of
 * 832000 is 2.6 mm long.
 */
#include "UI/Inspector/PropertySet.h"
#include "commands/d_dimension.h"
#include "font/textlayout.h"
#include "model/o_circle.h"
#include "model/o_dimension.h"
#include "model/o_hole.h"
#include "model/o_group.h"
#include "model/o_text.h"
#include "model/o_wire.h"
#include "model/parsexml.h"
#include "model/properties.h"
#include "primitive_sheet.h"
#include "recording_device.h"
#include "test_objects.h"

#include <gtest/gtest.h>

#include <QString>

#include <cmath>
#include <vector>

using TestObjects::mm;
using TestObjects::tPrimitiveSheet;

namespace o_dimension_test {

// Reads one <dimension> element into the sheet's box and hands back the object together with the
// reader's warnings and error text. The callback narrows the general object to a dimension. Tests
// assert that `object` is not null before they follow it.
TestObjects::tReadResult<oDimension> ReadDimension(const QString& xml, tPrimitiveSheet& sheet)
{
  return TestObjects::ReadIntoBox<oDimension>(xml, *sheet.box, ReadXmlDimension,
                                              [](oAny* object) { return object->ToDimension(); });
}

// The points are handed over exactly as given and Normalize is left to the caller, so a test can
// start from a dependent point that is not yet in its place. Layer 21 is the unmirrored default;
// pass another layer to test the bottom side.
oDimension* MakeDimension(tPrimitiveSheet& sheet, int type, tPoint p1, tPoint p2, tPoint p3, int layer = 21)
{
  oDimension* dimension = sheet.Make<oDimension>();
  dimension->SetType(type);
  dimension->SetPoints(p1, p2, p3);
  dimension->SetLayer(layer);
  return dimension;
}

struct tParts {
  std::vector<TestObjects::tDrawCall> lines, texts;
};

// Draws with the dimension's own settings and sorts the recorded calls by name. An arc is not
// recorded as "Line", so an angle dimension shows one part fewer in `lines` than it has wires
// after Decompose.
tParts Drawn(oDimension& dimension, const cTransformation& transformation = IdentityTransformation)
{
  TestObjects::tRecordingDevice device;
  dimension.Draw(device, dimension.GetDrawingSettings(), transformation);
  return {device.Of(QStringLiteral("Line")), device.Of(QStringLiteral("Text"))};
}

// Compares whole units exactly, without tolerance, and accepts the point at either end of a line.
// A line that has the point at both ends counts once, because the two tests are joined by "or".
int LinesEndingAt(const std::vector<TestObjects::tDrawCall>& lines, tPoint p)
{
  int count = 0;
  for (const auto& line : lines)
    count += (line.x == p.x && line.y == p.y) || (line.a == p.x && line.b == p.y);
  return count;
}

} // namespace o_dimension_test

using namespace o_dimension_test;

// Shows which attributes are written when. Coordinates, text size and layer appear even at their
// defaults, while the others are left out until they differ. An angle dimension leaves out unit,
// precision and visible although they were set, because its value is in degrees; a leader writes
// them.
TEST(Dimension, WritesItsAttributesLeavingDefaultsOut)
{
  oDimension plain;
  plain.SetLayer(21);
  EXPECT_EQ(TestObjects::WrittenXml(plain),
            QStringLiteral("<dimension x1=\"0\" y1=\"0\" x2=\"0\" y2=\"0\" x3=\"0\" y3=\"0\" textsize=\"3.5\" "
                           "layer=\"21\"/>\n"));
  const struct {
    int type;
    const char* xml;
  } cases[] = {
      {oDimension::dtAngle, "<dimension x1=\"1\" y1=\"0\" x2=\"2\" y2=\"0\" x3=\"0\" y3=\"2\" locked=\"yes\" "
                            "textsize=\"2\" textratio=\"10\" layer=\"94\" dtype=\"angle\" width=\"0.2\" "
                            "extwidth=\"0.1\" extlength=\"1\" extoffset=\"0.5\"/>\n"},
      {oDimension::dtLeader, "<dimension x1=\"1\" y1=\"0\" x2=\"2\" y2=\"0\" x3=\"0\" y3=\"2\" locked=\"yes\" "
                             "textsize=\"2\" textratio=\"10\" layer=\"94\" dtype=\"leader\" width=\"0.2\" "
                             "extwidth=\"0.1\" extlength=\"1\" extoffset=\"0.5\" unit=\"mil\" precision=\"3\" "
                             "visible=\"yes\"/>\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    oDimension dimension;
    dimension.SetPoints(tPoint(mm, 0), tPoint(2 * mm, 0), tPoint(0, 2 * mm));
    dimension.SetLockedFlag(true);
    dimension.SetTextSize(2 * mm);
    dimension.SetTextRatio(10);
    dimension.SetLayer(94);
    dimension.SetType(c.type);
    // Line width, extension width, extension length and extension offset, in this order: 64000 /
    // 320000 gives "0.2", 32000 gives "0.1", mm gives "1" and mm / 2 gives "0.5" in the expected
    // text.
    dimension.SetLines(64000, 32000, mm, mm / 2);
    dimension.SetUnit(2, true, 3);
    const QString written = TestObjects::WrittenXml(dimension);
    EXPECT_EQ(written, QString::fromLatin1(c.xml));
    tPrimitiveSheet sheet;
    const auto read = ReadDimension(written, sheet);
    ASSERT_NE(read.object, nullptr) << read.error.toStdString();
    EXPECT_TRUE(read.warnings.isEmpty());
    // Compares the two texts and not the two objects: the unit settings of an angle are not in the
    // XML, so the object that was read cannot carry them.
    EXPECT_EQ(TestObjects::WrittenXml(*read.object), written);
  }
}

// A bad value costs one warning and nothing else: the object is still created and the attribute
// keeps its default. Several rows sit just past a limit, such as 200.1 for a width whose largest
// value is 200, or 2001 for a coordinate. The element also leaves out its coordinates, which read
// as 0 without a warning of their own.
TEST(Dimension, WarnsAboutBadValuesAndKeepsTheDefaults)
{
  const struct {
    const char* attribute;
    const char* value;
  } cases[] = {{"textratio", "32"}, {"precision", "10"}, {"dtype", "arc"},     {"unit", "cm"},
               {"width", "200.1"},  {"textsize", "-1"},  {"visible", "maybe"}, {"x3", "2001"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.attribute);
    tPrimitiveSheet sheet;
    const auto read = ReadDimension(QStringLiteral("<dimension layer=\"21\" %1=\"%2\"/>")
                                        .arg(QLatin1String(c.attribute), QLatin1String(c.value)),
                                    sheet);
    ASSERT_NE(read.object, nullptr);
    ASSERT_EQ(read.warnings.size(), 1);
    // Only the end of the message is compared, since the reader puts the position in the text
    // before it.
    EXPECT_TRUE(read.warnings[0].endsWith(QStringLiteral("invalid value '%1' for attribute '%2' in tag <dimension>")
                                              .arg(QLatin1String(c.value), QLatin1String(c.attribute))));
    oDimension defaults;
    defaults.SetLayer(21);
    EXPECT_EQ(TestObjects::WrittenXml(*read.object), TestObjects::WrittenXml(defaults));
  }
}

// Value text by type, unit and precision. 10 mm are 393.7 mil, shown as "394" with no decimals. A
// horizontal dimension measures the x distance, 3.00 for a point at (3, 4), but takes the y
// distance when both points have the same x; vertical mirrors that rule. Angles ignore the
// precision of 2: they show one decimal and drop a zero, so 359.96 rounds to 360.0 and appears as
// "360" with the degree sign.
TEST(Dimension, ShowsTheMeasuredValue)
{
  const struct {
    const char* what;
    int type;
    tPoint p2, p3;
    int unit;
    bool visible;
    int precision;
    const char* text;
  } cases[] = {
      {"parallel", oDimension::dtParallel, {10 * mm, 0}, {5 * mm, 5 * mm}, 1, false, 2, "10.00"},
      {"with unit", oDimension::dtParallel, {10 * mm, 0}, {5 * mm, 5 * mm}, 1, true, 2, "10.00mm"},
      {"in mil", oDimension::dtParallel, {10 * mm, 0}, {5 * mm, 5 * mm}, 2, false, 0, "394"},
      {"slanted", oDimension::dtParallel, {3 * mm, 4 * mm}, {0, 5 * mm}, 1, false, 1, "5.0"},
      {"horizontal over equal x", oDimension::dtHorizontal, {0, 10 * mm}, {5 * mm, 5 * mm}, 1, false, 2, "10.00"},
      {"horizontal component", oDimension::dtHorizontal, {3 * mm, 4 * mm}, {0, 5 * mm}, 1, false, 2, "3.00"},
      {"vertical over equal y", oDimension::dtVertical, {10 * mm, 0}, {5 * mm, 5 * mm}, 1, false, 2, "10.00"},
      {"vertical component", oDimension::dtVertical, {3 * mm, 4 * mm}, {0, 5 * mm}, 1, false, 2, "4.00"},
      {"right angle", oDimension::dtAngle, {10 * mm, 0}, {0, 10 * mm}, 1, false, 2, "90\u00B0"},
      {"37.54 degrees", oDimension::dtAngle, {10 * mm, 0}, {2537700, 1949300}, 1, false, 2, "37.5\u00B0"},
      {"359.96 degrees", oDimension::dtAngle, {10 * mm, 0}, {3200000, -2234}, 1, false, 2, "360\u00B0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    oDimension dimension;
    dimension.SetType(c.type);
    dimension.SetPoints(tPoint(0, 0), c.p2, c.p3);
    dimension.SetUnit(c.unit, c.visible, c.precision);
    EXPECT_EQ(dimension.GetValueText(), QString::fromUtf8(c.text));
  }
}

// Pins the exact geometry for a 40 mm dimension whose line runs at y = 5 mm. The text is centred
// on the line by its measured width, so its left end is at 20 mm minus half of `tw`, and it stands
// 321600 units above the line.
TEST(Dimension, PlacesTextArrowsAndExtensionLinesWithTheDefaultSizes)
{
  tPrimitiveSheet sheet;
  oDimension* dimension =
      MakeDimension(sheet, oDimension::dtParallel, tPoint(0, 0), tPoint(40 * mm, 0), tPoint(20 * mm, 5 * mm));
  const tParts parts = Drawn(*dimension);
  ASSERT_EQ(parts.texts.size(), 1u);
  const TestObjects::tDrawCall& text = parts.texts[0];
  EXPECT_EQ(text.text, QStringLiteral("40.00"));
  EXPECT_EQ(text.y, 5 * mm + 321600);
  // The width is measured with the same text, size, ratio and font as the drawn value. If a
  // default such as the ratio of 8 changes, this call has to change with it, or the centred
  // position no longer matches.
  const int tw = MeasureTextWidth(QStringLiteral("40.00"), oDimension::DefaultTextSize, 8, tfProportional, false);
  EXPECT_EQ(text.x, 20 * mm - tw / 2);
  EXPECT_EQ(text.alignment, alBottomLeft);
  EXPECT_EQ(text.rotation, 0);
  // Each arrow: three outline lines and four fill lines ending at its base 2.6 mm from
  // the measured point; the extension lines run 1.95 mm beyond the dimension line.
  int atBase = 0;
  // Looks at the second end of each line only, so a line drawn towards the tip is not counted.
  // That gives 6 hits out of 7 lines for each arrow. The bases lie at x = 832000 and at 40 mm -
  // 832000 = 11968000, and the y test allows for the half width of the arrow.
  for (const auto& line : parts.lines)
    atBase += (line.a == 832000 || line.a == 40 * mm - 832000) && std::abs(line.b - 5 * mm) <= 102157;
  EXPECT_EQ(atBase, 2 * 6);
  EXPECT_EQ(LinesEndingAt(parts.lines, tPoint(0, 5 * mm + 624000)), 1);
  EXPECT_EQ(LinesEndingAt(parts.lines, tPoint(40 * mm, 5 * mm + 624000)), 1);
  // Two extension lines, one dimension line and two arrows of seven lines each make 17.
  EXPECT_EQ(parts.lines.size(), 2u + 1u + 2u * 7u);

  // Bottom-side layers write the value mirrored, moved by its width to stay centred.
  dimension->SetLayer(16);
  const tParts mirrored = Drawn(*dimension);
  ASSERT_EQ(mirrored.texts.size(), 1u);
  EXPECT_EQ(mirrored.texts[0].x, 20 * mm + tw / 2);
  EXPECT_EQ(mirrored.texts[0].rotation, cRotation::MirrorBit);
}

// Counts the parts of each type, once as drawn and once as decomposed, because the two results
// have to agree. The width decides the arrow: with a width it is filled and takes seven lines,
// with width 0 it is an outline of three. The sums in the table follow the order extension or
// outer lines, arrows, then other lines.
TEST(Dimension, BuildsEachTypesLinesArrowsAndText)
{
  const struct {
    const char* what;
    int type;
    tPoint p1, p2, p3;
    int32_t width;
    size_t lines, texts;
  } cases[] = {
      // Two lines and one filled arrow, tipped at point 1; no text.
      {"leader", oDimension::dtLeader, {0, 0}, {10 * mm, 10 * mm}, {20 * mm, 10 * mm}, oDimension::DefaultWidth,
       2 + 7, 0},
      // Unfilled arrows of three lines each.
      {"parallel of width 0", oDimension::dtParallel, {0, 0}, {40 * mm, 0}, {20 * mm, 5 * mm}, 0, 2 + 1 + 6, 1},
      // The text does not fit: two outer lines, reversed arrows.
      {"parallel too short", oDimension::dtParallel, {0, 0}, {mm, 0}, {mm / 2, 5 * mm}, 0, 2 + 2 + 6, 1},
      {"radius", oDimension::dtRadius, {0, 0}, {40 * mm, 0}, {20 * mm, 0}, 0, 1 + 3 + 2, 1},
      {"diameter", oDimension::dtDiameter, {0, 0}, {40 * mm, 0}, {20 * mm, 5 * mm}, 0, 2 + 1 + 6 + 2, 1},
      {"angle", oDimension::dtAngle, {0, 0}, {40 * mm, 0}, {0, 40 * mm}, 0, 2 + 6, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tPrimitiveSheet sheet;
    oDimension* dimension = MakeDimension(sheet, c.type, c.p1, c.p2, c.p3);
    dimension->SetLines(c.width, 0, 0, 0);
    const tParts parts = Drawn(*dimension);
    EXPECT_EQ(parts.lines.size(), c.lines);
    EXPECT_EQ(parts.texts.size(), c.texts);
    cObjectList wires, texts;
    dimension->Decompose(&wires, &texts, nullptr, IdentityTransformation);
    // The arc of an angle dimension is a wire here, but was not recorded as a line above, hence
    // the one extra: 8 lines drawn against 9 wires.
    EXPECT_EQ(size_t(wires.Count()), c.lines + (c.type == oDimension::dtAngle ? 1 : 0));
    EXPECT_EQ(size_t(texts.Count()), c.texts);
    if (c.type == oDimension::dtLeader) {
      // The first line, the tip's two sides and four fill lines.
      EXPECT_EQ(LinesEndingAt(parts.lines, c.p1), 7);
    }
  }
}

// Uses 200 mm, the largest width the reader accepts, on dimensions only about 10 mm in size.
// Anything derived from a width or text size, such as an offset or an arrow, then far exceeds the
// measured distance, and the results still have to be kept within the drawing area.
TEST(Dimension, LinesAndTextsOfTheLargestWidthsStayInTheDrawingArea)
{
  const struct {
    const char* what;
    int type;
    tPoint p1, p2, p3;
  } cases[] = {
      {"parallel", oDimension::dtParallel, {0, 0}, {10 * mm, 0}, {5 * mm, 5 * mm}},
      {"horizontal", oDimension::dtHorizontal, {0, 0}, {10 * mm, 3 * mm}, {5 * mm, 8 * mm}},
      {"vertical", oDimension::dtVertical, {0, 0}, {3 * mm, 10 * mm}, {8 * mm, 5 * mm}},
      {"radius", oDimension::dtRadius, {0, 0}, {10 * mm, 0}, {5 * mm, 0}},
      {"diameter", oDimension::dtDiameter, {0, 0}, {10 * mm, 0}, {5 * mm, 5 * mm}},
      {"angle", oDimension::dtAngle, {0, 0}, {10 * mm, 0}, {0, 10 * mm}},
      {"leader", oDimension::dtLeader, {0, 0}, {10 * mm, 10 * mm}, {20 * mm, 10 * mm}},
  };
  // The values are widened before abs is taken, because the smallest 32-bit integer has no
  // positive counterpart and its abs would overflow.
  const auto inArea = [](int32_t x, int32_t y) {
    return std::abs(int64_t(x)) <= DrawingAreaLimit && std::abs(int64_t(y)) <= DrawingAreaLimit;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tPrimitiveSheet sheet;
    oDimension* dimension = MakeDimension(sheet, c.type, c.p1, c.p2, c.p3);
    dimension->SetLines(200 * mm, 200 * mm, 0, 0);
    dimension->SetTextSize(200 * mm);
    cObjectList wires, texts;
    dimension->Decompose(&wires, &texts, nullptr, IdentityTransformation);
    EXPECT_FALSE(wires.IsEmpty());
    for (cObjectListIterator it(wires); oAny* object = it.Current(); it.Next()) {
      const oWire* wire = object->ToWire();
      EXPECT_TRUE(inArea(wire->x1, wire->y1)) << wire->x1 << " " << wire->y1;
      EXPECT_TRUE(inArea(wire->x2, wire->y2)) << wire->x2 << " " << wire->y2;
    }
    for (cObjectListIterator it(texts); oAny* object = it.Current(); it.Next()) {
      int32_t x = 0, y = 0;
      object->GetCenter(x, y);
      EXPECT_TRUE(inArea(x, y)) << x << " " << y;
    }
    // The box has to contain the two measured points as well, even where the lines and texts were
    // moved to stay in the area. Point 3 is not checked.
    const cBox box = dimension->GetBoundingBox();
    for (const tPoint p : {c.p1, c.p2})
      EXPECT_TRUE(box.left <= p.x && p.x <= box.right && box.bottom <= p.y && p.y <= box.top)
          << p.x << " " << p.y << " not in " << box.left << " " << box.bottom << " " << box.right << " " << box.top;
  }
}

// Covers the degenerate arcs where a direction cannot be taken from the arc itself. In the second
// round the third point equals the first, so the radius is 0 and a division by it would give
// coordinates without bounds.
TEST(Dimension, AnAngleOnASmallArcStaysFinite)
{
  tPrimitiveSheet sheet;
  // r = 0.5 mm, below half an arrow length: the arrows stand square to the arc's ends.
  oDimension* dimension =
      MakeDimension(sheet, oDimension::dtAngle, tPoint(mm, mm), tPoint(11 * mm, mm), tPoint(mm, mm + mm / 2));
  for (const tPoint vertex : {tPoint(mm, mm + mm / 2), tPoint(mm, mm)}) {
    dimension->SetPoints(tPoint(mm, mm), tPoint(11 * mm, mm), vertex);
    const tParts parts = Drawn(*dimension);
    // Two straight lines and two filled arrows of seven lines. The count has to be the same for
    // radius 0, so nothing is dropped when the arc vanishes.
    ASSERT_EQ(parts.lines.size(), 2u + 2u * 7u);
    for (const auto& line : parts.lines)
      for (int32_t v : {line.x, line.y, line.a, line.b})
        EXPECT_LT(std::abs(v), 20 * mm);
  }
}

// Normalize moves the one point that depends on the other two. Parallel: point 3 keeps its
// distance of 5 mm and goes to the middle, x = 5 mm. Radius: point 3 is centred if it lies inside,
// otherwise it goes three arrows past point 2, to 3200000 + 3 * 832000 = 5696000. Angle: point 2
// goes to the distance of point 3 from the vertex, 4 mm. A leader has no dependent point.
TEST(Dimension, NormalizePutsTheDependentPointInPlace)
{
  // Arrow length at the default sizes, the same 2.6 mm as in the drawing test. The radius rows are
  // multiples of it.
  const int32_t al = 832000;
  const struct {
    const char* what;
    int type;
    tPoint p1, p2, p3;
    int index; // the point that moves
    tPoint expected;
  } cases[] = {
      {"parallel centres point 3", oDimension::dtParallel, {0, 0}, {10 * mm, 0}, {2 * mm, 5 * mm}, 2, {5 * mm, 5 * mm}},
      {"radius outside goes 3 arrows beyond point 2", oDimension::dtRadius, {0, 0}, {10 * mm, 0}, {20 * mm, 0}, 2,
       {10 * mm + 3 * al, 0}},
      {"radius inside is centred", oDimension::dtRadius, {0, 0}, {10 * mm, 0}, {2 * mm, 0}, 2, {5 * mm, 0}},
      {"diameter on its line takes point 2", oDimension::dtDiameter, {0, 0}, {10 * mm, 0}, {13 * mm, 0}, 2,
       {10 * mm, 0}},
      {"angle puts point 2 on the first leg", oDimension::dtAngle, {0, 0}, {10 * mm, 0}, {0, 4 * mm}, 1,
       {4 * mm, 0}},
      {"leader stays", oDimension::dtLeader, {0, 0}, {10 * mm, 0}, {0, 4 * mm}, 2, {0, 4 * mm}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tPrimitiveSheet sheet;
    oDimension* dimension = MakeDimension(sheet, c.type, c.p1, c.p2, c.p3);
    dimension->Normalize();
    // `index` counts from 0, so 2 is point 3. One unit of tolerance allows for the rounding of a
    // computed position to whole units.
    EXPECT_NEAR(dimension->GetPoint(c.index).x, c.expected.x, 1);
    EXPECT_NEAR(dimension->GetPoint(c.index).y, c.expected.y, 1);
  }
  // A radius at 45 degrees keeps point 3 on the ray.
  tPrimitiveSheet sheet;
  oDimension* radius = MakeDimension(sheet, oDimension::dtRadius, {0, 0}, {3 * mm, 4 * mm}, {6 * mm, 8 * mm});
  radius->Normalize();
  // Points 1 and 2 form a 3-4-5 triangle, so the direction is (3/5, 4/5). Three arrow lengths are
  // 2496000, which splits into 1497600 in x and 1996800 in y, added to point 2.
  EXPECT_NEAR(radius->GetPoint(2).x, 3 * mm + 3 * al * 3 / 5, 1);
  EXPECT_NEAR(radius->GetPoint(2).y, 4 * mm + 3 * al * 4 / 5, 1);
  // Changing the type to angle is undoable and normalises.
  oDimension* angle = MakeDimension(sheet, oDimension::dtParallel, {0, 0}, {10 * mm, 0}, {0, 4 * mm});
  // No explicit Normalize here: changing the type has to do it. Point 3 is 4 mm from the vertex,
  // so point 2 comes in from 10 mm to 4 mm.
  angle->ChangeDtype(oDimension::dtAngle);
  EXPECT_NEAR(angle->GetPoint(1).x, 4 * mm, 1);
}

// Flag bits 0x10 and up mark the points that are being dragged, and 0xF0 marks the whole
// dimension. While points are marked, GetPoints answers their positions under the drag
// transformation without changing the stored points; the flags have to be cleared to get back to a
// dimension at rest.
TEST(Dimension, DragsMoveTheMarkedPoints)
{
  tPrimitiveSheet sheet;
  oDimension* dimension =
      MakeDimension(sheet, oDimension::dtParallel, tPoint(0, 0), tPoint(10 * mm, 0), tPoint(5 * mm, 5 * mm));
  // Point 1 turns about point 2 by 90 degrees: point 3 turns with it.
  dimension->SetFlags(0x10);
  // With a single point marked the final shape is not known yet, so the box is the whole drawing
  // area. Once all points move together the box is exact again, as checked further down.
  EXPECT_EQ(dimension->GetBoundingBox(), DrawingArea);
  tPoint p[3];
  // The shift takes point 1 from (0, 0) to (10, -10) mm. Seen from point 2 that is a quarter turn
  // from (-10, 0) to (0, -10). Point 3, at (-5, 5) from point 2, turns with it to (-5, -5) and so
  // ends at (5, -5).
  dimension->GetPoints(p, cTransformation(cRotation(), 10 * mm, -10 * mm));
  EXPECT_EQ(p[0], tPoint(10 * mm, -10 * mm));
  EXPECT_EQ(p[2], tPoint(5 * mm, -5 * mm));
  dimension->ClearFlags(0xF0);

  // A whole move: all points follow and the box is the moved dimension's.
  const cBox before = dimension->GetBoundingBox();
  dimension->TransformUndoable(cTransformation(cRotation(), mm, 2 * mm), false);
  EXPECT_EQ(dimension->GetFlags() & 0xF0, 0xF0u);
  EXPECT_EQ(dimension->GetBoundingBox().left, before.left + mm);
  EXPECT_EQ(dimension->GetBoundingBox().top, before.top + 2 * mm);
  dimension->ClearFlags(0xF0);
  EXPECT_EQ(dimension->GetPoint(0), tPoint(mm, 2 * mm));

  // Grabbing picks the nearest point; a diameter through its own point 2 is grabbed
  // by its middle.
  EXPECT_EQ(dimension->FindNearestPoint(11 * mm, 2 * mm), 2);
  EXPECT_EQ(dimension->FindNearestPoint(6 * mm, 6 * mm), 4);
  oDimension* diameter =
      MakeDimension(sheet, oDimension::dtDiameter, tPoint(0, 0), tPoint(10 * mm, 0), tPoint(10 * mm, 0));
  // Points 2 and 3 coincide in this diameter, so point 3 could not be picked at its own place. The
  // middle of the line, (5, 0) mm, stands in for it, and the cursor 1 mm above it is at that pick
  // distance.
  EXPECT_EQ(diameter->FindNearestPoint(5 * mm, mm), 4);
  EXPECT_EQ(TestObjects::PickDistance(*diameter, 5 * mm, mm), mm);
}

// A locked dimension keeps its geometry and text, but its unit can still be changed. The type
// limits further: a leader has no value and so no text or unit properties, and an angle has no
// unit. Group references can be changed in all rows, the lock itself in none.
TEST(Dimension, PropertiesAndTheirLocks)
{
  tPrimitiveSheet sheet;
  oDimension* dimension =
      MakeDimension(sheet, oDimension::dtParallel, tPoint(0, 0), tPoint(10 * mm, 0), tPoint(5 * mm, 5 * mm));
  const struct {
    int type;
    bool locked;
    bool geometry, text, unit;
  } cases[] = {
      {oDimension::dtParallel, false, true, true, true},  {oDimension::dtParallel, true, false, false, true},
      {oDimension::dtAngle, true, false, false, false},   {oDimension::dtLeader, false, true, false, false},
      {oDimension::dtRadius, false, true, true, true},
  };
  for (const auto& c : cases) {
    dimension->SetType(c.type);
    dimension->SetLockedFlag(c.locked);
    for (int kind : {pkLayer, pkDtype, pkDline, pkPosition, pkPosition2, pkPosition3})
      EXPECT_EQ(dimension->CanChangeProperty(kind), c.geometry) << kind;
    for (int kind : {pkSize, pkRatio})
      EXPECT_EQ(dimension->CanChangeProperty(kind), c.text) << kind;
    EXPECT_EQ(dimension->CanChangeProperty(pkDunit), c.unit);
    EXPECT_TRUE(dimension->CanChangeProperty(pkGroupRefs));
    EXPECT_FALSE(dimension->CanChangeProperty(pkLocked));
  }
  dimension->SetType(oDimension::dtParallel);
  dimension->SetLockedFlag(false);

  oDimension twin(*dimension);
  twin.SetTextSize(mm);
  twin.SetTextRatio(3);
  twin.SetLockedFlag(true);
  // Equals leaves out text size, ratio and lock, so the twin is still equal after three changes.
  // The unit counts, as the next check shows.
  EXPECT_TRUE(dimension->Equals(&twin));
  twin.SetUnit(2, false, 2);
  EXPECT_FALSE(dimension->Equals(&twin));

  // The record carries the values to another dimension.
  PrimitiveAttributeValues record;
  twin.SetLines(64000, 1, 2, 3);
  twin.GetProperties(record);
  oDimension* target =
      MakeDimension(sheet, oDimension::dtParallel, tPoint(0, 0), tPoint(10 * mm, 0), tPoint(5 * mm, 5 * mm));
  // The record has to be filled by GetProperties first. Text size and lock are checked apart from
  // Equals, since Equals would not notice if they had not been carried over.
  target->ApplyPaintRoller(record);
  EXPECT_TRUE(target->Equals(&twin));
  EXPECT_EQ(target->GetTextSize(), mm);
  EXPECT_TRUE(target->IsLocked());
}

// The last argument of the group's calls is a mask that says which of the values are meant. Those
// without their bit are ignored, so each dimension keeps its own: with 0x20 the width 1, the
// length 3 and the offset 4 go nowhere.
TEST(Dimension, AGroupPassesLinesAndUnitToItsDimensions)
{
  tPrimitiveSheet sheet;
  oDimension* first =
      MakeDimension(sheet, oDimension::dtParallel, tPoint(0, 0), tPoint(10 * mm, 0), tPoint(5 * mm, 5 * mm));
  oDimension* second =
      MakeDimension(sheet, oDimension::dtRadius, tPoint(0, 0), tPoint(10 * mm, 0), tPoint(5 * mm, 0));
  second->SetLines(50000, 1000, 2000, 3000);
  oGroup group(sheet.box, true);
  // The flags make both dimensions members of the group, so they have to be set before the group
  // is changed.
  first->SetFlags(0xF);
  second->SetFlags(0xF);
  // Only the extension width (0x20) and the precision (4) are given.
  group.ChangeDline(1, 7000, 3, 4, 0x20);
  group.ChangeDunit(3, true, 4, 4);
  for (const oDimension* d : {first, second}) {
    EXPECT_EQ(d->GetExtWidth(), 7000);
    EXPECT_EQ(d->GetPrecision(), 4);
    EXPECT_EQ(d->GetUnit(), 1);
    EXPECT_FALSE(d->GetUnitVisible());
  }
  EXPECT_EQ(first->GetWidth(), oDimension::DefaultWidth);
  EXPECT_EQ(second->GetWidth(), 50000);
  EXPECT_EQ(second->GetExtLength(), 2000);
  // A mask of -1 has all bits set, so all four values apply and even the zeros overwrite what was
  // there.
  group.ChangeDline(60000, 0, 0, 0, -1);
  EXPECT_EQ(first->GetWidth(), 60000);
  EXPECT_EQ(second->GetExtOffset(), 0);
}

// The object under the cursor decides the points. A wire gives its two ends and an arc gives a
// radius from its centre. A circle gives a diameter across the cursor's direction when the cursor
// is outside, and one along that direction when it is inside, with point 3 on point 2. A hole of 8
// mm acts like a circle of radius 4 mm. Other objects leave the dimension as it was.
TEST(Dimension, PlacementTakesItsPointsFromTheObjectUnderTheCursor)
{
  tPrimitiveSheet sheet;
  auto* wire = sheet.Make<oWire>();
  wire->Set(0, 0, 10 * mm, 0, 1000, 21, 0);
  auto* arc = sheet.Make<oWire>();
  arc->SetArcByCenter(10 * mm, 0, 0, 10 * mm, 0, 0, 1000, 21, 0, 1, true);
  auto* circle = sheet.Make<oCircle>();
  circle->Set(0, 0, 4 * mm, 0, 21);
  auto* hole = sheet.Make<oHole>();
  hole->Set(0, 0, 8 * mm);
  oText text;
  const struct {
    const char* what;
    int type;
    const oAny* target;
    bool follows;
    tPoint cursor, p1, p2, p3;
  } cases[] = {
      {"no target, following", oDimension::dtParallel, nullptr, true, {7 * mm, 3 * mm}, {mm, 0}, {7 * mm, 3 * mm},
       {7 * mm, 3 * mm}},
      {"no target, fixed", oDimension::dtParallel, nullptr, false, {7 * mm, 3 * mm}, {mm, 0}, {2 * mm, 0},
       {7 * mm, 3 * mm}},
      {"radius turns towards the cursor", oDimension::dtRadius, nullptr, false, {mm, 5 * mm}, {mm, 0}, {mm, mm},
       {mm, 5 * mm}},
      {"wire", oDimension::dtParallel, wire, false, {5 * mm, 2 * mm}, {0, 0}, {10 * mm, 0}, {5 * mm, 2 * mm}},
      {"arc of a radius", oDimension::dtRadius, arc, false, {0, 20 * mm}, {0, 0}, {0, 10 * mm}, {0, 20 * mm}},
      {"circle, cursor outside", oDimension::dtDiameter, circle, false, {6 * mm, 0}, {0, 4 * mm}, {0, -4 * mm},
       {6 * mm, 0}},
      {"circle, cursor inside", oDimension::dtDiameter, circle, false, {2 * mm, 0}, {4 * mm, 0}, {-4 * mm, 0},
       {-4 * mm, 0}},
      {"circle, cursor on the rim", oDimension::dtDiameter, circle, false, {4 * mm, 1}, {4 * mm, 0}, {-4 * mm, 0},
       {-4 * mm, 0}},
      {"hole", oDimension::dtDiameter, hole, false, {0, 2 * mm}, {0, 4 * mm}, {0, -4 * mm}, {0, -4 * mm}},
      {"a text changes nothing", oDimension::dtParallel, &text, true, {9 * mm, 9 * mm}, {mm, 0}, {2 * mm, 0},
       {3 * mm, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    oDimension dimension;
    dimension.SetType(c.type);
    dimension.SetPoints(tPoint(mm, 0), tPoint(2 * mm, 0), tPoint(3 * mm, 0));
    // Without a target, point 3 goes to the cursor and point 2 joins it only if `follows` is set.
    // A radius instead keeps its length and turns: 1 mm towards (1, 5) puts point 2 at (1, 1). The
    // rim row is one unit outside the circle, which vanishes in rounding, so it still counts as
    // inside.
    dimension.SetSecondPoint(c.cursor.x, c.cursor.y, c.target, c.follows);
    for (int i = 0; i < 3; ++i) {
      const tPoint expected = i == 0 ? c.p1 : i == 1 ? c.p2 : c.p3;
      EXPECT_NEAR(dimension.GetPoint(i).x, expected.x, 1) << i;
      EXPECT_NEAR(dimension.GetPoint(i).y, expected.y, 1) << i;
    }
  }
}

// The short form of SetSecondPoint takes target and flag from the running dimension command, which
// it finds through Placing(). The command registers itself when it is constructed and withdraws
// when its block ends, so Placing() answers null afterwards and no pointer to a finished command
// remains.
TEST(Dimension, TheCursorPlacesItWithTheDimensionCommandsTargetAndFlag)
{
  tPrimitiveSheet sheet;
  auto* wire = sheet.Make<oWire>();
  wire->Set(0, 0, 10 * mm, 0, 1000, 21, 0);
  oDimension dimension;
  dimension.SetPoints(tPoint(mm, 0), tPoint(2 * mm, 0), tPoint(3 * mm, 0));
  dimension.SetSecondPoint(7 * mm, 3 * mm);
  EXPECT_EQ(dimension.GetPoint(1), tPoint(2 * mm, 0)) << "without a command nothing follows";
  EXPECT_EQ(dimension.GetPoint(2), tPoint(7 * mm, 3 * mm));
  {
    cCmdDimension command;
    EXPECT_EQ(cCmdDimension::Placing(), &command);
    command.secondPointFollows = true;
    dimension.SetSecondPoint(8 * mm, 4 * mm);
    EXPECT_EQ(dimension.GetPoint(1), tPoint(8 * mm, 4 * mm));
    command.snapTarget = wire;
    // The flag is still set, but the target has precedence: points 1 and 2 take the ends of the
    // wire and not the cursor position.
    dimension.SetSecondPoint(5 * mm, 2 * mm);
    EXPECT_EQ(dimension.GetPoint(0), tPoint(0, 0));
    EXPECT_EQ(dimension.GetPoint(1), tPoint(10 * mm, 0));
  }
  EXPECT_EQ(cCmdDimension::Placing(), nullptr);
}
