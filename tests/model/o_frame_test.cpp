/*
 * Checks the drawing frame: an outline with optional border strips, cut into fields that carry
 * digits for columns and letters for rows. The tests follow one frame from its Set() values to the
 * wires and texts it decomposes into, the calls it makes on a recording device, the field it
 * reports for a point, and its XML element. The same placement transformation has to go into
 * drawing, outline and field search, because results are compared in placed coordinates. The last
 * tests cover selection, edge dragging and property changes.
 */
#include "UI/Inspector/PropertySet.h"
#include "model/o_frame.h"
#include "model/o_text.h"
#include "model/o_wire.h"
#include "model/parsexml.h"
#include "model/properties.h"
#include "primitive_sheet.h"
#include "recording_device.h"
#include "test_objects.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <algorithm>
#include <map>
#include <vector>

using TestObjects::mm;
using TestObjects::tPrimitiveSheet;

namespace o_frame_test {

// The lambda narrows the object that was read to a frame. Callers declare the sheet before the
// result, so the sheet is destroyed after it.
TestObjects::tReadResult<oFrame> ReadFrame(const QString& xml, tPrimitiveSheet& sheet)
{
  return TestObjects::ReadIntoBox<oFrame>(xml, *sheet.box, ReadXmlFrame,
                                          [](oAny* object) { return object->ToFrame(); });
}

// The labels of one strip, read left to right or top to bottom.
struct tStrips {
  QStringList bottom, top, left, right;
};

tStrips LabelsOf(const std::vector<TestObjects::tDrawCall>& texts, const cBox& outline)
{
  std::vector<TestObjects::tDrawCall> sorted = texts;
  std::sort(sorted.begin(), sorted.end(), [](const TestObjects::tDrawCall& a, const TestObjects::tDrawCall& b) {
    // Larger y comes first among equal x, which gives top to bottom within a vertical strip.
    return a.x != b.x ? a.x < b.x : a.y > b.y;
  });
  tStrips strips;
  for (const TestObjects::tDrawCall& t : sorted) {
    // The horizontal strips are tested first, and whatever fits none of the first three conditions
    // counts as right. A misplaced label therefore turns up in the right list and breaks the
    // comparison there.
    if (t.y < outline.bottom + oFrame::StripWidth)
      strips.bottom << t.text;
    else if (t.y > outline.top - oFrame::StripWidth)
      strips.top << t.text;
    else if (t.x < outline.left + oFrame::StripWidth)
      strips.left << t.text;
    else
      strips.right << t.text;
  }
  return strips;
}

} // namespace o_frame_test

using namespace o_frame_test;

TEST(Frame, BuildsItsOutlineStripsDividersAndLabels)
{
  tPrimitiveSheet sheet;
  oFrame* frame = sheet.Make<oFrame>();
  frame->Set(0, 0, 100 * mm, 80 * mm, 94, 4, 3, oFrame::AllBorders);
  cObjectList wires, texts;
  frame->Decompose(&wires, &texts, nullptr, IdentityTransformation);
  std::map<int32_t, int> widths;
  for (cObjectListIterator it(wires); oAny* object = it.Current(); it.Next()) {
    const oWire* wire = object->ToWire();
    ASSERT_NE(wire, nullptr);
    EXPECT_EQ(wire->GetLayer(), 94);
    // Counting by width keeps the test independent of the order in which the wires are produced.
    ++widths[wire->width];
  }
  // The 14 narrow wires are four sides of one rectangle, 2 x 3 dividers between four columns and 2
  // x 2 between three rows. The 4 wide ones are the sides of the other rectangle.
  EXPECT_EQ(widths, (std::map<int32_t, int>{{32000, 14}, {96000, 4}}));
  // Four column labels and three row labels, each set on two opposite sides: 2 x (4 + 3) = 14.
  EXPECT_EQ(texts.Count(), 14);
  for (cObjectListIterator it(texts); oAny* object = it.Current(); it.Next()) {
    const oText* text = object->ToText();
    EXPECT_EQ(text->GetSize(), 835200);
    EXPECT_EQ(text->GetAlignment(), alCenter);
    EXPECT_EQ(text->GetFont(), tfProportional);
    EXPECT_EQ(text->Parent(), frame);
  }
}

TEST(Frame, LabelsFollowTheSignsOfTheCountsAndThePlacement)
{
  // Rotation counts 1024 per quarter turn. A half turn reverses both directions, whereas mirroring
  // flips x alone, so the digits run backwards and the letters stay. A negative count changes only
  // where the numbering starts.
  const struct {
    const char* what;
    int columns, rows;
    uint16_t rotation;
    const char* bottom;
    const char* left;
  } cases[] = {
      {"upright", 4, 3, 0, "1 2 3 4", "A B C"},
      {"columns from the right", -4, 3, 0, "4 3 2 1", "A B C"},
      {"rows from the bottom", 4, -3, 0, "1 2 3 4", "C B A"},
      // A quarter turn puts the rows on the horizontal strips: letters there, digits
      // on the vertical ones, where the first column came to lie at the bottom.
      {"turned by 90 degrees", 4, 3, 1024, "A B C", "4 3 2 1"},
      {"turned by 180 degrees", 4, 3, 2048, "4 3 2 1", "C B A"},
      {"mirrored", 4, 3, cRotation::MirrorBit, "4 3 2 1", "A B C"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tPrimitiveSheet sheet;
    oFrame* frame = sheet.Make<oFrame>();
    frame->Set(0, 0, 100 * mm, 80 * mm, 94, c.columns, c.rows, oFrame::AllBorders);
    TestObjects::tRecordingDevice device;
    const cTransformation placement(cRotation(c.rotation), 10 * mm, 20 * mm);
    frame->Draw(device, frame->GetDrawingSettings(), placement);
    tPoint outer[4];
    // Taken with the same placement as the drawing, because the labels are sorted into strips by
    // their distance from the placed outline. Corners 0 and 2 lie diagonally opposite.
    frame->GetOutline(outer, nullptr, placement);
    const tStrips strips = LabelsOf(device.Of(QStringLiteral("Text")), cBox(outer[0].x, outer[0].y, outer[2].x,
                                                                            outer[2].y));
    EXPECT_EQ(strips.bottom.join(' '), QLatin1String(c.bottom));
    EXPECT_EQ(strips.top, strips.bottom);
    EXPECT_EQ(strips.left.join(' '), QLatin1String(c.left));
    EXPECT_EQ(strips.right, strips.left);
    // Each label is drawn with the full rotation of the placement, mirror bit included.
    for (const auto& text : device.Of(QStringLiteral("Text")))
      EXPECT_EQ(text.rotation, c.rotation);
  }
}

TEST(Frame, DrawsStripsOnlyWhereTheyFit)
{
  // Two strips need 2 x 3.81 = 7.62 mm, so a height of 7 mm leaves no room and even the side
  // strips are dropped. With top and right only there are 4 outline lines, 2 inner sides, 2 row
  // dividers and 3 column dividers, and each label appears once instead of twice.
  const struct {
    const char* what;
    int32_t height;
    int borders;
    int lines, labels;
  } cases[] = {
      {"7 mm high: the outline alone", 7 * mm, oFrame::AllBorders, 4, 0},
      {"without left and bottom", 80 * mm, oFrame::BorderTop | oFrame::BorderRight, 4 + 2 + 2 + 3, 3 + 4},
      {"without borders", 80 * mm, 0, 4, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tPrimitiveSheet sheet;
    oFrame* frame = sheet.Make<oFrame>();
    frame->Set(0, 0, 100 * mm, c.height, 94, 4, 3, c.borders);
    TestObjects::tRecordingDevice device;
    frame->Draw(device, frame->GetDrawingSettings(), IdentityTransformation);
    EXPECT_EQ(int(device.Of(QStringLiteral("Line")).size()), c.lines);
    EXPECT_EQ(int(device.Of(QStringLiteral("Text")).size()), c.labels);
  }
  // The inner rectangle lies flush with the outline where a side has no strip.
  oFrame frame;
  frame.Set(0, 0, 200 * mm, 100 * mm, 94, 4, 3, oFrame::BorderTop | oFrame::BorderRight);
  tPoint outer[4], inner[4];
  frame.GetOutline(outer, inner, IdentityTransformation);
  // Without left and bottom strips the inner corner 0 stays on the outline, while corner 2 moves
  // in by one strip width in x and y.
  EXPECT_EQ(inner[0], tPoint(0, 0));
  EXPECT_EQ(inner[2], tPoint(200 * mm - oFrame::StripWidth, 100 * mm - oFrame::StripWidth));
}

TEST(Frame, FindsTheFieldOfAPoint)
{
  oFrame frame;
  // Inner width 100 mm - 2 strips = 92.38 mm: not a multiple of 3 columns.
  frame.Set(0, 0, 100 * mm, 80 * mm, 94, 3, -4, oFrame::AllBorders);
  const int32_t inner = oFrame::StripWidth;
  // Points outside the inner area go to the nearest field: x = -5 mm gives column 1 and 105 mm
  // column 3. The negative row count puts row 1 at the bottom, so y = 79 mm is in row 4. In the
  // last case y = 40 mm lies 36.19 mm below the inner top edge, exactly two rows of 18.095 mm, and
  // belongs to the lower field: third from the top, number 2.
  const struct {
    const char* what;
    int32_t x, y;
    int column, row;
  } cases[] = {
      {"left of the frame", -5 * mm, 79 * mm, 1, 4},
      {"right of the frame", 105 * mm, -mm, 3, 1},
      {"first field", inner + 10, 80 * mm - inner - 10, 1, 4},
      {"leftover strip of the last column", 100 * mm - inner - 1, 40 * mm, 3, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const oFrame::FieldLayout layout = oFrame::MakeFieldLayout(frame, IdentityTransformation);
    // -1 is no possible answer, so an output that was never written fails the test.
    int column = -1, row = -1;
    // The inner width of 29561600 units divided by 3 gives 9853866, and three such columns leave 2
    // units over. The last case has its x in that rest, where a plain division would yield a
    // fourth column.
    oFrame::FindField(layout, c.x, c.y, column, row);
    EXPECT_EQ(column, c.column);
    EXPECT_EQ(row, c.row);
  }
  // Placed by an instance turned by 90 degrees at (50 mm, 0): the point is turned back.
  const oFrame::FieldLayout turned = oFrame::MakeFieldLayout(frame, cTransformation(cRotation(1024), 50 * mm, 0));
  int column = 0, row = 0;
  // The quarter turn maps (x, y) to (50 mm - y, x). This point therefore comes from x = inner + 10
  // and y = 79 mm in the frame, which is column 1, row 4.
  oFrame::FindField(turned, 50 * mm - 79 * mm, inner + 10, column, row);
  EXPECT_EQ(column, 1);
  EXPECT_EQ(row, 4);

  oFrame empty;
  empty.Set(0, 0, 100 * mm, 80 * mm, 94, 0, 0, oFrame::AllBorders);
  // Column and row still hold 1 and 4 from the search before, so the zeros must really be written.
  // Counts of 0 must not end in a division by zero either.
  oFrame::FindField(oFrame::MakeFieldLayout(empty, IdentityTransformation), 50 * mm, 40 * mm, column, row);
  EXPECT_EQ(column, 0);
  EXPECT_EQ(row, 0);
}

TEST(Frame, ReadsAndWritesTheElement)
{
  // The second case gives its corners in reverse, and they come back ordered with the smaller
  // coordinates first. Border attributes are written only for sides that are switched off; the
  // first case has all four and writes none.
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"<frame x1=\"0\" y1=\"0\" x2=\"100\" y2=\"80\" columns=\"0\" rows=\"0\" layer=\"94\"/>",
       "<frame x1=\"0\" y1=\"0\" x2=\"100\" y2=\"80\" columns=\"0\" rows=\"0\" layer=\"94\"/>\n"},
      {"<frame x1=\"100\" y1=\"80\" x2=\"0\" y2=\"0\" locked=\"yes\" columns=\"-127\" rows=\"26\" layer=\"94\" "
       "border-left=\"no\" border-bottom=\"no\"/>",
       "<frame x1=\"0\" y1=\"0\" x2=\"100\" y2=\"80\" locked=\"yes\" columns=\"-127\" rows=\"26\" layer=\"94\" "
       "border-left=\"no\" border-bottom=\"no\"/>\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    tPrimitiveSheet sheet;
    const auto read = ReadFrame(QString::fromLatin1(c.in), sheet);
    ASSERT_NE(read.object, nullptr) << read.error.toStdString();
    EXPECT_TRUE(read.warnings.isEmpty());
    EXPECT_EQ(TestObjects::WrittenXml(*read.object), QString::fromLatin1(c.out));
  }
  // The numbers lie one step beyond the accepted 26 rows and -127 columns of the second case
  // above.
  const struct {
    const char* attribute;
    const char* value;
  } bad[] = {{"rows", "27"}, {"columns", "-128"}, {"border-top", "off"}};
  for (const auto& c : bad) {
    SCOPED_TRACE(c.attribute);
    tPrimitiveSheet sheet;
    const auto read = ReadFrame(QStringLiteral("<frame layer=\"94\" columns=\"4\" rows=\"3\" %1=\"%2\"/>")
                                    .arg(QLatin1String(c.attribute), QLatin1String(c.value)),
                                sheet);
    ASSERT_NE(read.object, nullptr);
    ASSERT_EQ(read.warnings.size(), 1);
    EXPECT_TRUE(read.warnings[0].endsWith(QStringLiteral("invalid value '%1' for attribute '%2' in tag <frame>")
                                              .arg(QLatin1String(c.value), QLatin1String(c.attribute))));
    EXPECT_EQ(read.object->GetColumns(), 4);
    EXPECT_EQ(read.object->GetRows(), 3);
    EXPECT_EQ(read.object->GetBorderMask(), oFrame::AllBorders);
  }
}

TEST(Frame, BoxEqualityAndEdgeDrags)
{
  tPrimitiveSheet sheet;
  oFrame* frame = sheet.Make<oFrame>();
  frame->Set(0, 0, 10 * mm, 10 * mm, 94, 2, 2, oFrame::AllBorders);
  // 10 mm are 3200000 units, and the box reaches 96000 units beyond the corners on every side.
  EXPECT_EQ(frame->GetBoundingBox(), cBox(-96000, -96000, 3296000, 3296000));
  // The lock flag does not count for equality, but the border mask does.
  oFrame twin(*frame);
  twin.SetLockedFlag(true);
  EXPECT_TRUE(frame->Equals(&twin));
  twin.SetBorderMask(oFrame::BorderLeft);
  EXPECT_FALSE(frame->Equals(&twin));

  // Grabbed in its right third, the right edge follows the cursor alone.
  frame->SetFlags(ofMarked);
  uint8_t found = 0;
  // x = 9 mm lies in the right third of the 10 mm, while y = 5 mm is in the middle third, so no
  // horizontal edge is taken along.
  EXPECT_TRUE(frame->MarkAtPoint(9 * mm, 5 * mm, cLayerSet(), false, 0x4000000, found));
  EXPECT_EQ(frame->GetFlags() & 0xF0, 0xC0u);
  int32_t cx = 0, cy = 0;
  frame->GetCenter(cx, cy);
  // With an edge grabbed, the centre reports that edge, x = 10 mm, instead of the geometric middle
  // at 5 mm.
  EXPECT_EQ(cx, 10 * mm);
  // Only the x part of the move counts for a vertical edge: 10 + 3 = 13 mm, and the 2 mm in y are
  // ignored.
  frame->TransformUndoable(cTransformation(cRotation(), 3 * mm, 2 * mm), false);
  EXPECT_EQ(frame->GetX2(), 13 * mm);
  EXPECT_EQ(frame->GetY2(), 10 * mm);
  EXPECT_EQ(frame->GetX1(), 0);
  // Dragged onto the other edge, it keeps its corners.
  frame->TransformUndoable(cTransformation(cRotation(), -13 * mm, 0), false);
  // 13 - 13 = 0 would be the position of the left edge and leave a frame without width, so the
  // move is refused as a whole.
  EXPECT_EQ(frame->GetX2(), 13 * mm);
  // In the middle third nothing is grabbed.
  frame->ClearFlags(0xFFF);
  // Clearing 0xFFF also removed the 0xC0 of the earlier grab, so this attempt starts fresh. The
  // middle third runs from about 4.33 to 8.67 mm of the 13 mm width, and 6 mm lies inside it.
  frame->SetFlags(ofMarked);
  EXPECT_FALSE(frame->MarkAtPoint(6 * mm, 5 * mm, cLayerSet(), false, 0x4000000, found));
}

TEST(Frame, PaintRollerAndLockedProperties)
{
  tPrimitiveSheet sheet;
  oFrame* frame = sheet.Make<oFrame>();
  frame->Set(0, 0, 10 * mm, 10 * mm, 94, 2, 2, oFrame::AllBorders);
  PrimitiveAttributeValues record;
  // Filling the record from the frame first means that the entries not changed below carry the
  // frame's own values back.
  frame->GetProperties(record);
  EXPECT_EQ(record.border, oFrame::AllBorders);
  record.columns = -5;
  record.rows = 7;
  record.border = oFrame::BorderTop;
  // This entry is an offset to the second corner, not a position: 10 mm + 1 mm = 11 mm.
  record.dx2 = mm;
  frame->ApplyPaintRoller(record);
  EXPECT_EQ(frame->GetColumns(), -5);
  EXPECT_EQ(frame->GetRows(), 7);
  EXPECT_EQ(frame->GetBorderMask(), oFrame::BorderTop);
  EXPECT_EQ(frame->GetX2(), 11 * mm);
  // The lock refuses every kind listed, pkLocked among them, so CanChangeProperty() does not offer
  // a way to unlock.
  frame->SetLockedFlag(true);
  for (int kind : {pkLayer, pkColumns, pkRows, pkBorder, pkPosition, pkPosition2, pkGroupRefs, pkLocked})
    EXPECT_FALSE(frame->CanChangeProperty(kind)) << kind;
}
