/*
 * Checks a rectangle through reading and writing, dragging, mirroring, picking, property editing
 * and drawing. A rectangle is kept as two unrotated corners plus a rotation about its centre, so
 * most expectations are worked out in its own axes and then turned into drawing coordinates.
 * Angles count 4096 to a full turn: 512 is 45 degrees and 1024 is 90. A drag runs in a fixed
 * order: mark the rectangle, mark the grabbed points, apply the transformation, then clear the
 * flags.
 */
#include "UI/Inspector/PropertySet.h"
#include "editor/displaydevice.h"
#include "geometry/contour.h"
#include "model/o_rectangle.h"
#include "model/parsexml.h"
#include "model/properties.h"
#include "primitive_sheet.h"
#include "recording_device.h"
#include "test_objects.h"

#include <gtest/gtest.h>

#include <QString>

#include <cstdlib>
#include <vector>

using TestObjects::mm;
using TestObjects::tPrimitiveSheet;

namespace o_rectangle_test {


// Reads one element into the box of the given sheet. The lambda narrows the generic object to a
// rectangle, and the result carries the warnings and the error text beside it.
TestObjects::tReadResult<oRectangle> ReadRectangle(const QString& xml, tPrimitiveSheet& sheet)
{
  return TestObjects::ReadIntoBox<oRectangle>(xml, *sheet.box, ReadXmlRectangle,
                                              [](oAny* object) { return object->ToRectangle(); });
}

} // namespace o_rectangle_test

using namespace o_rectangle_test;

TEST(Rectangle, ReadsAndWritesTheElementWithSortedCorners)
{
  // The second row gives its corners in the wrong order: x1=5, x2=-1 come back as x1=-1, x2=5, and
  // y1=4, y2=2 as y1=2, y2=4. The first row shows that sorted corners and a rotation are written
  // back unchanged.
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"<rectangle x1=\"1\" y1=\"2\" x2=\"5\" y2=\"4\" layer=\"21\" rot=\"R45\"/>\n",
       "<rectangle x1=\"1\" y1=\"2\" x2=\"5\" y2=\"4\" layer=\"21\" rot=\"R45\"/>\n"},
      {"<rectangle x1=\"5\" y1=\"4\" x2=\"-1\" y2=\"2\" locked=\"yes\" layer=\"94\"/>",
       "<rectangle x1=\"-1\" y1=\"2\" x2=\"5\" y2=\"4\" locked=\"yes\" layer=\"94\"/>\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    tPrimitiveSheet sheet;
    const auto read = ReadRectangle(QString::fromLatin1(c.in), sheet);
    ASSERT_NE(read.object, nullptr) << read.error.toStdString();
    EXPECT_TRUE(read.warnings.isEmpty());
    EXPECT_EQ(TestObjects::WrittenXml(*read.object), QString::fromLatin1(c.out));
  }
  tPrimitiveSheet sheet;
  const auto bad = ReadRectangle(QStringLiteral("<rectangle x1=\"1\" rot=\"R\" layer=\"21\"/>"), sheet);
  // Only the malformed rotation is reported, although x2, y1 and y2 are missing as well. The check
  // looks at the end of the message, so whatever precedes the text is left open.
  ASSERT_EQ(bad.warnings.size(), 1);
  EXPECT_TRUE(bad.warnings[0].endsWith(QStringLiteral("invalid value 'R' for attribute 'rot' in tag <rectangle>")));
}

TEST(Rectangle, DraggingOneSideOfARotatedRectangleLeavesTheOtherWhereItWas)
{
  // The marks name the corners that a drag will move. Compared with the corner numbers further
  // down, 0x80, 0x20, 0x10 and 0x40 belong to corners 0, 1, 2 and 3. The left side is therefore
  // 0x20 + 0x10 = 0x30. The lower right corner takes its two neighbours along, 0x40 + 0x80 + 0x10
  // = 0xD0, because both its sides shift. The middle grabs no corner.
  const struct {
    const char* what;
    int32_t grabU, grabV; // in the rectangle's own axes, from its centre
    uint32_t marks;
    bool x1Moves, y1Moves, x2Moves, y2Moves;
  } cases[] = {
      {"middle of the left side", -5 * mm, 0, 0x30, true, false, false, false},
      {"middle of the top side", 0, 3 * mm, 0xA0, false, false, false, true},
      {"lower right corner", 5 * mm, -3 * mm, 0xD0, false, true, true, false},
      {"middle", 0, 0, 0, false, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tPrimitiveSheet sheet;
    oRectangle* rectangle = sheet.Make<oRectangle>();
    rectangle->Set(0, 0, 10 * mm, 6 * mm, 21, cRotation(512)); // 45 degrees
    tPoint before[4];
    rectangle->GetCorners(before);
    // The grab point in drawing coordinates: turned by 45 degrees about the centre.
    cTransformation turn;
    turn.Init(cRotation(512), 5 * mm, 3 * mm, 0, 0);
    const tPoint grab = turn.TransformPoint(tPoint(c.grabU, c.grabV));
    EXPECT_EQ(rectangle->ClassifyPoint(grab.x, grab.y), c.marks);
    rectangle->SetFlags(ofMarked);
    uint8_t found = 0;
    EXPECT_EQ(rectangle->MarkAtPoint(grab.x, grab.y, cLayerSet(), false, 0x4000000, found), c.marks != 0);
    if (c.marks == 0)
      continue;
    // The cursor moves by 2 mm along the rectangle's own x axis and 1 mm along y.
    const tPoint along = cTransformation(cRotation(512), 0, 0).TransformPoint(tPoint(2 * mm, mm));
    // Only the marked sides follow, by 2 mm in x and 1 mm in y of the rectangle's own axes.
    // Pulling the left side inwards leaves a width of 10 - 2 = 8 mm. The lower right corner gives
    // a width of 10 + 2 = 12 mm and a height of 6 - 1 = 5 mm.
    rectangle->TransformUndoable(cTransformation(cRotation(), along.x, along.y), false);
    rectangle->ClearFlags(0xFFF);
    EXPECT_EQ(rectangle->GetRotation().word, 512);
    // The cursor is turned back into the rectangle's axes, which may round by a unit.
    EXPECT_NEAR(rectangle->GetWidth(), c.x1Moves ? 8 * mm : c.x2Moves ? 12 * mm : 10 * mm, 1);
    EXPECT_NEAR(rectangle->GetHeight(), c.y1Moves ? 5 * mm : c.y2Moves ? 7 * mm : 6 * mm, 1);
    tPoint after[4];
    rectangle->GetCorners(after);
    // Corners: 0 (x2, y2), 1 (x1, y2), 2 (x1, y1), 3 (x2, y1) stay unless their side moved.
    const bool moves[4] = {c.x2Moves || c.y2Moves, c.x1Moves || c.y2Moves, c.x1Moves || c.y1Moves,
                           c.x2Moves || c.y1Moves};
    // Works both ways: a fixed corner must stay in place, and a corner of a moved side must really
    // have left it.
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(TestObjects::NearPoint(before[i], after[i]), !moves[i]) << i;
  }
}

TEST(Rectangle, MovesKeepAnOddWidthAndMirroringFoldsTheMirrorBit)
{
  tPrimitiveSheet sheet;
  oRectangle* rectangle = sheet.Make<oRectangle>();
  // Width 3 and height 7 have no whole-number half, so code that rebuilds the corners from a
  // rounded centre could lose a unit with each move.
  rectangle->Set(0, 0, 3, 7, 21, cRotation(100));
  rectangle->SetFlags(ofPointMarks);
  rectangle->TransformUndoable(cTransformation(cRotation(), 1001, -5), false);
  EXPECT_EQ(rectangle->GetWidth(), 3);
  EXPECT_EQ(rectangle->GetHeight(), 7);
  EXPECT_EQ(rectangle->GetX1(), 1001);

  // Mirroring negates the angle, 4096 - 100 = 3996, and taking off half a turn gives 1948. The
  // mirror bit can be dropped because a rectangle looks the same after half a turn. The layer
  // changes from 21 to its counterpart 22.
  rectangle->TransformUndoable(cTransformation(cRotation(cRotation::MirrorBit), 0, 0), false);
  EXPECT_FALSE(rectangle->GetRotation().IsMirrored());
  // Mirrored, the turn runs the other way; half a turn more is the same rectangle.
  EXPECT_EQ(rectangle->GetRotation().GetAngle(), 2048 - 100);
  EXPECT_EQ(rectangle->GetLayer(), 22);
  // The centre at 1002 went to -1002, and every corner with it.
  EXPECT_EQ(rectangle->GetX1(), -1003);
  EXPECT_EQ(rectangle->GetWidth(), 3);
}

TEST(Rectangle, BoxPicksAndOutlineFollowTheRotation)
{
  tPrimitiveSheet sheet;
  oRectangle* rectangle = sheet.Make<oRectangle>();
  rectangle->Set(-2 * mm, -mm, 2 * mm, mm, 21, cRotation(1024));
  // A quarter turn swaps the extents: 4 mm by 2 mm becomes 2 mm wide and 4 mm high.
  EXPECT_EQ(rectangle->GetBoundingBox(), cBox(-mm, -2 * mm, mm, 2 * mm));
  EXPECT_EQ(TestObjects::PickDistance(*rectangle, 0, 3 * mm), mm);
  // Picks measure to the outline, not to the area. The centre is therefore 1 mm away, the distance
  // to the long sides, and not 0.
  EXPECT_EQ(TestObjects::PickDistance(*rectangle, 0, 0), mm);
  TestObjects::tOwnedContours contours(NewContour(1024));
  // The second argument widens the outline by a tenth of a millimetre on each side. A request for
  // a layer other than the rectangle's own adds nothing and returns false, as the last line shows.
  ASSERT_TRUE(rectangle->AddToPolygonCalculator(*contours, mm / 10, 21, 0));
  EXPECT_EQ(contours->GetBoundingBox(true), cBox(-mm - mm / 10, -2 * mm - mm / 10, mm + mm / 10, 2 * mm + mm / 10));
  EXPECT_FALSE(rectangle->AddToPolygonCalculator(*contours, 0, 1, 0));
}

TEST(Rectangle, PropertiesFollowTheLockAndTheRotation)
{
  tPrimitiveSheet sheet;
  oRectangle* rectangle = sheet.Make<oRectangle>();
  rectangle->Set(0, 0, mm, 2 * mm, 21, cRotation());
  // A rotated rectangle keeps its layer and rotation editable but not its corner positions, since
  // the stored corners are no longer where the user sees them. A locked one refuses all of these,
  // and pkLocked is refused in every row.
  const struct {
    bool locked;
    uint16_t rotation;
    bool layer, position;
  } cases[] = {{false, 0, true, true}, {false, 512, true, false}, {true, 0, false, false}};
  for (const auto& c : cases) {
    rectangle->SetLockedFlag(c.locked);
    rectangle->SetRotation(cRotation(c.rotation));
    for (int kind : {pkLayer, pkRotation, pkGroupRefs})
      EXPECT_EQ(rectangle->CanChangeProperty(kind), c.layer) << kind;
    for (int kind : {pkPosition, pkPosition2})
      EXPECT_EQ(rectangle->CanChangeProperty(kind), c.position) << kind;
    EXPECT_FALSE(rectangle->CanChangeProperty(pkLocked));
  }
  rectangle->SetLockedFlag(false);
  rectangle->SetRotation(cRotation());
  PrimitiveAttributeValues record;
  rectangle->GetProperties(record);
  // In the drawing's unit, mil by default.
  EXPECT_EQ(record.rectWidth, QStringLiteral("39.37008"));
  EXPECT_TRUE(record.name.isEmpty()) << "the name field holds names only";
  EXPECT_EQ(record.rectHeight, QStringLiteral("78.74016"));
  EXPECT_TRUE(record.Has(pkWidthText) && record.Has(pkHeightText) && record.Has(pkPosition2));

  // Turning through the record keeps the centre.
  PrimitiveAttributeValues turn;
  turn.rotation = 1024;
  turn.Mark(pkRotation);
  rectangle->ApplyPaintRoller(turn);
  EXPECT_EQ(rectangle->GetRotation().word, 1024);
  EXPECT_EQ(rectangle->GetCenterX(), mm / 2);
  EXPECT_EQ(rectangle->GetCenterY(), mm);
  EXPECT_EQ(rectangle->GetWidth(), mm);
}

TEST(Rectangle, DrawsAtTheDraggedPlaceUnlessLocked)
{
  tPrimitiveSheet sheet;
  oRectangle* rectangle = sheet.Make<oRectangle>();
  rectangle->Set(0, 0, 4 * mm, 1, 21, cRotation(100));
  // The preview adds the angles, 100 + 200 = 300, and moves the centre away from x = 2 mm. A
  // locked rectangle ignores the transformation and is drawn where it is.
  const cTransformation move(cRotation(200), mm, 0);
  for (bool locked : {false, true}) {
    rectangle->SetLockedFlag(locked);
    TestObjects::tRecordingDevice device;
    rectangle->Draw(device, rectangle->GetDrawingSettings(), move);
    ASSERT_EQ(device.calls.size(), 1u);
    const TestObjects::tDrawCall& call = device.calls[0];
    EXPECT_EQ(call.kind, QStringLiteral("Rectangle"));
    EXPECT_EQ(call.a, 4 * mm);
    EXPECT_EQ(call.b, 2); // a height of 1 is drawn as 2
    EXPECT_EQ(call.rotation, locked ? 100 : 300);
    EXPECT_EQ(call.x == 2 * mm, locked);
  }
}

TEST(Rectangle, ARectangleBeingCreatedIsMappedAsAWholeBox)
{
  // Notes the shared RectangleMapping flag at the moment of the call. It has to be read inside
  // Rectangle because Draw puts it back before returning.
  struct tMappingDevice : TestObjects::tRecordingDevice {
    void Rectangle(int x, int y, int width, int height, uint16_t layer, uint8_t roundness, cRotation rotation) override
    {
      mappedAsBox.push_back(cDisplayDevice::RectangleMapping);
      TestObjects::tRecordingDevice::Rectangle(x, y, width, height, layer, roundness, rotation);
    }
    std::vector<bool> mappedAsBox;
  };
  tPrimitiveSheet sheet;
  oRectangle* rectangle = sheet.Make<oRectangle>();
  rectangle->Set(0, 0, mm, mm, 21, cRotation());
  tMappingDevice device;
  rectangle->Draw(device, rectangle->GetDrawingSettings(), IdentityTransformation);
  // With this flag set the rectangle counts as being created, and only then does Draw switch the
  // mapping on.
  rectangle->SetFlags(0x2000);
  rectangle->Draw(device, rectangle->GetDrawingSettings(), IdentityTransformation);
  EXPECT_EQ(device.mappedAsBox, (std::vector<bool>{false, true}));
  EXPECT_FALSE(cDisplayDevice::RectangleMapping);
}
