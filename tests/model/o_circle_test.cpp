/*
 * Takes circles through XML reading and writing, picking, polygon contours, dragging, drawing and
 * property copying, and covers rectangles, frames and dimensions where the reader rules are
 * shared. A tPrimitiveSheet gives the objects a place to live, and TestObjects helpers turn the
 * results into text, distances or recorded device calls. Coordinates are integers with 320000 to
 * the millimetre, so a radius of 1000 in XML becomes 320000000. The width selects the shape: 0
 * means a filled disc, a positive width a ring whose middle line lies at the radius.
 */
#include "UI/Inspector/PropertySet.h"
#include "geometry/contour.h"
#include "model/o_circle.h"
#include "model/o_dimension.h"
#include "model/o_frame.h"
#include "model/o_rectangle.h"
#include "model/o_schema.h"
#include "model/o_sheet.h"
#include "settings.h"
#include "model/parsexml.h"
#include "model/properties.h"
#include "primitive_sheet.h"
#include "recording_device.h"
#include "test_objects.h"

#include <gtest/gtest.h>

#include <QString>

using TestObjects::mm;
using TestObjects::tPrimitiveSheet;

namespace o_circle_test {

// The caller supplies the sheet whose box receives the circle, so the sheet must stay alive for as
// long as the result is used.
TestObjects::tReadResult<oCircle> ReadCircle(const QString& xml, tPrimitiveSheet& sheet)
{
  return TestObjects::ReadIntoBox<oCircle>(xml, *sheet.box, ReadXmlCircle,
                                           [](oAny* object) { return object->ToCircle(); });
}


} // namespace o_circle_test

using namespace o_circle_test;

TEST(Circle, ReadsAndWritesTheElement)
{
  struct Case {
    const char* xml;
    int32_t radius, width;
    bool locked;
  };
  // The table covers large values and the smallest step: 0.000003125 mm is 1/320000 mm, one unit.
  // Since the text must come back unchanged, it also fixes the attribute order and that locked is
  // left out when it is not set.
  const Case cases[] = {
      {"<circle x=\"1\" y=\"2\" radius=\"5\" width=\"1\" layer=\"21\"/>\n", 5 * mm, mm, false},
      {"<circle x=\"-0.5\" y=\"0\" locked=\"yes\" radius=\"1000\" width=\"200\" layer=\"94\"/>\n", 320000000,
       64000000, true},
      {"<circle x=\"0\" y=\"0\" radius=\"0.000003125\" width=\"0\" layer=\"1\"/>\n", 1, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xml);
    tPrimitiveSheet sheet;
    const auto read = ReadCircle(QString::fromLatin1(c.xml), sheet);
    ASSERT_NE(read.object, nullptr) << read.error.toStdString();
    EXPECT_TRUE(read.warnings.isEmpty());
    EXPECT_EQ(read.object->GetRadius(), c.radius);
    EXPECT_EQ(read.object->GetWidth(), c.width);
    EXPECT_EQ(read.object->IsLocked(), c.locked);
    EXPECT_EQ(TestObjects::WrittenXml(*read.object), QString::fromLatin1(c.xml));
  }
}

TEST(Circle, WarnsAboutBadValuesAndKeepsTheDefault)
{
  const struct {
    const char* attribute;
    const char* value;
  } cases[] = {{"radius", "1000.1"}, {"radius", "-1"}, {"width", "200.1"}, {"width", "x"},
               {"locked", "true"},   {"x", "2000.1"}, {"layer", "256"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.attribute) + "=" + c.value);
    tPrimitiveSheet sheet;
    const QString xml = QStringLiteral("<circle layer=\"21\" %1=\"%2\"/>").arg(QLatin1String(c.attribute),
                                                                                QLatin1String(c.value));
    const auto read = ReadCircle(xml, sheet);
    ASSERT_NE(read.object, nullptr);
    ASSERT_EQ(read.warnings.size(), 1);
    EXPECT_TRUE(read.warnings[0].endsWith(QStringLiteral("invalid value '%1' for attribute '%2' in tag <circle>")
                                              .arg(QLatin1String(c.value), QLatin1String(c.attribute))));
    // A refused value leaves the attribute at the default of a new circle; it is not clamped. A
    // radius of 1000.1 therefore does not become 1000.
    oCircle expected;
    expected.SetLayer(21);
    EXPECT_TRUE(read.object->Equals(&expected));
    // Needs its own check, because Equals does not compare the lock.
    EXPECT_FALSE(read.object->IsLocked());
  }
}

// A layer of 0 is refused with the same error as a missing one. Unlike the bad values above, which
// only warn, this leaves no object at all.
TEST(PrimitiveReaders, RefuseAnElementWithoutItsLayer)
{
  const struct {
    const char* xml;
    // The readers share one signature, so a plain function pointer can select them and the cast
    // passes the object through as it is.
    void (*read)(cXmlReadContext&, oAny*);
  } cases[] = {
      {"<circle x=\"1\" y=\"2\" radius=\"5\" width=\"1\"/>", ReadXmlCircle},
      {"<circle radius=\"5\" layer=\"0\"/>", ReadXmlCircle},
      {"<rectangle x1=\"0\" y1=\"0\" x2=\"1\" y2=\"1\"/>", ReadXmlRectangle},
      {"<frame x1=\"0\" y1=\"0\" x2=\"100\" y2=\"80\" columns=\"4\" rows=\"3\"/>", ReadXmlFrame},
      {"<dimension x1=\"0\" y1=\"0\" x2=\"1\" y2=\"0\" x3=\"1\" y3=\"1\"/>", ReadXmlDimension},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.xml);
    tPrimitiveSheet sheet;
    const QString xml = QString::fromLatin1(c.xml);
    const auto read = TestObjects::ReadIntoBox<oAny>(xml, *sheet.box, c.read, [](oAny* object) { return object; });
    EXPECT_EQ(read.object, nullptr);
    // Cuts the tag name out between the opening bracket and the first space: in the circle rows
    // the space is at index 7, so mid(1, 6) gives circle.
    const QString tag = xml.mid(1, xml.indexOf(QLatin1Char(' ')) - 1);
    EXPECT_EQ(read.error, QStringLiteral("invalid/missing attribute 'layer' in tag <%1>").arg(tag));
  }
}

TEST(Circle, PicksMeasureToTheRingOrTheDisc)
{
  // The expected distance is the smaller of the candidates. At 5.2 mm the ring's middle line is
  // 0.2 mm away and its outer edge 0.3 mm, so 0.2 mm (64000) wins. In the 4 mm disc, a point 1 mm
  // out is 1 mm from the centre and 3 mm from the edge.
  const struct {
    int32_t radius, width, at, distance;
  } cases[] = {
      {5 * mm, mm, 5 * mm + 64000, 64000},   // on the ring, near its middle line
      {5 * mm, mm, 6 * mm, mm / 2},          // outside: to the outer edge at 5.5 mm
      {5 * mm, mm, 4 * mm, mm / 2},          // inside: to the inner edge at 4.5 mm
      {4 * mm, 0, mm, mm},                   // in a disc's middle: to the centre
      {4 * mm, 0, 3 * mm, mm},               // in a disc's outer half: to its edge
      {4 * mm, 0, 5 * mm, mm},               // outside a disc
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.at);
    tPrimitiveSheet sheet;
    oCircle* circle = sheet.Make<oCircle>();
    // The centre lies off the origin, so a distance measured from the origin would not match.
    circle->Set(100, 200, c.radius, c.width, 21);
    EXPECT_EQ(TestObjects::PickDistance(*circle, 100, 200 + c.at), c.distance);
  }
}

TEST(Circle, ContributesItsDiscOrRingToAPolygonCalculation)
{
  // The clearance widens the shape on both sides. The 5 mm ring of width 1 mm spans 4.5 to 5.5 mm,
  // and with 0.1 mm clearance 4.4 to 5.6 mm. In the last row the inner edge is already at 0, so
  // there is no hole. The 1000 units taken off at the ends leave room for the polygon's
  // approximation of the arc.
  const struct {
    const char* what;
    int32_t radius, width, clearance;
    bool centreCovered;
    int32_t coveredFrom, coveredTo; // a band along the x axis that must be covered
  } cases[] = {
      {"disc", 4 * mm, 0, mm / 10, true, 0, 4 * mm + mm / 10 - 1000},
      {"ring", 5 * mm, mm, mm / 10, false, 4 * mm + mm / 2 - mm / 10 + 1000, 5 * mm + mm / 2 + mm / 10 - 1000},
      {"ring without a hole", mm, 2 * mm, mm / 2, true, 0, 2 * mm + mm / 2 - 1000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tPrimitiveSheet sheet;
    oCircle* circle = sheet.Make<oCircle>();
    circle->Set(0, 0, c.radius, c.width, 21);
    TestObjects::tOwnedContours contours(NewContour(16384));
    // Asking for a layer other than the circle's own returns false; the same contours are then
    // filled by the call for layer 21.
    EXPECT_FALSE(circle->AddToPolygonCalculator(*contours, c.clearance, 22, 0));
    ASSERT_TRUE(circle->AddToPolygonCalculator(*contours, c.clearance, 21, 0));
    // The height of 3000 units adds less than 6 units to the distance of the band's outer end from
    // the centre, well within the margin of 1000.
    EXPECT_EQ(TestObjects::ContourListCovers(contours.get(), 0, 3000), c.centreCovered);
    // Off the axis, where the pieces of a ring meet.
    for (int32_t x : {c.coveredFrom, (c.coveredFrom + c.coveredTo) / 2, c.coveredTo})
      EXPECT_TRUE(TestObjects::ContourListCovers(contours.get(), x, 3000)) << x;
    const int32_t outer = c.radius + c.width / 2 + c.clearance;
    EXPECT_FALSE(TestObjects::ContourListCovers(contours.get(), outer + 2000, 0));
    const cBox box = contours->GetBoundingBox(true);
    // The contour only approximates the circle, hence the tolerance of one percent.
    EXPECT_NEAR(box.right, outer, outer / 100);
  }
}

// The rim is taken only when the point is near it and the flag 0x4000000 is passed. At 6 mm the
// point is 3 mm inside the rim, so the whole circle follows despite the flag.
TEST(Circle, GrabbedNearItsRimOnlyTheCircumferenceFollows)
{
  const struct {
    int32_t grabAt;
    bool ctrl;
    bool rimOnly;
  } cases[] = {{9 * mm, true, true}, {6 * mm, true, false}, {9 * mm, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.grabAt);
    tPrimitiveSheet sheet;
    oCircle* circle = sheet.Make<oCircle>();
    circle->Set(mm, 0, 9 * mm, 0, 21);
    circle->SetFlags(ofMarked);
    // MarkAtPoint reports through this variable: it stays 0 when the whole circle was grabbed. The
    // call returns true either way, so the return value alone does not tell the two apart.
    uint8_t rim = 0;
    EXPECT_TRUE(circle->MarkAtPoint(mm + c.grabAt, 0, cLayerSet(), false, c.ctrl ? 0x4000000 : 0, rim));
    EXPECT_EQ(rim != 0, c.rimOnly);
    int32_t rx = 0, ry = 0;
    circle->GetCenter(rx, ry);
    // While the rim is held, GetCenter gives the grabbed point instead of the centre: 1 mm plus 9
    // mm is 10 mm. The bounding box is then the entire drawing area.
    EXPECT_EQ(rx, c.rimOnly ? 10 * mm : mm);
    EXPECT_EQ(circle->GetBoundingBox() == DrawingArea, c.rimOnly);
    // The cursor moves by 3 mm to the right and 4 mm up.
    cTransformation move(cRotation(), 3 * mm, 4 * mm);
    circle->TransformUndoable(move, false);
    if (c.rimOnly) {
      // The centre stays at (1 mm, 0) and the grabbed point moves from (10 mm, 0) to (13 mm, 4
      // mm). Their difference is the new radius.
      EXPECT_EQ(circle->GetX(), mm);
      EXPECT_EQ(circle->GetRadius(), 4047715); // |(12 mm, 4 mm)|, truncated
    } else {
      EXPECT_EQ(circle->GetX(), 4 * mm);
      EXPECT_EQ(circle->GetY(), 4 * mm);
      EXPECT_EQ(circle->GetRadius(), 9 * mm);
    }
  }
}

TEST(Circle, MirroringTakesTheMirrorLayerAndEqualsIgnoresTheLock)
{
  tPrimitiveSheet sheet;
  oCircle* circle = sheet.Make<oCircle>();
  circle->Set(mm, 2 * mm, 3 * mm, 0, 21);
  // The copy keeps the state before mirroring, so the last check compares the mirrored circle with
  // the original values.
  oCircle twin(*circle);
  twin.SetLockedFlag(true);
  EXPECT_TRUE(circle->Equals(&twin));
  circle->SetFlags(ofPointMarks);
  circle->TransformUndoable(cTransformation(cRotation(cRotation::MirrorBit), 0, 0), false);
  EXPECT_EQ(circle->GetLayer(), 22);
  EXPECT_EQ(circle->GetX(), -mm);
  EXPECT_FALSE(circle->Equals(&twin));
}

// The device gets different sizes for the two shapes: a Pie is given the diameter, 6 mm, and a
// Circle the radius, 3 mm. A locked circle ignores the move, so its x stays at 1 mm where the
// others are drawn at 2 mm.
TEST(Circle, DrawsADiscOrARingOnShownLayersOnly)
{
  tPrimitiveSheet sheet;
  oCircle* circle = sheet.Make<oCircle>();
  const cDrawingSettings* settings = circle->GetDrawingSettings();
  const cTransformation move(cRotation(), mm, 0);
  const struct {
    int32_t width;
    bool locked;
    const char* kind;
    int32_t x, a;
  } cases[] = {{0, false, "Pie", 2 * mm, 6 * mm}, {mm, false, "Circle", 2 * mm, 3 * mm}, {0, true, "Pie", mm, 6 * mm}};
  for (const auto& c : cases) {
    circle->Set(mm, 0, 3 * mm, c.width, 21);
    circle->SetLockedFlag(c.locked);
    TestObjects::tRecordingDevice device;
    circle->Draw(device, settings, move);
    // An ASSERT, since the checks after it read calls[0].
    ASSERT_EQ(device.calls.size(), 1u) << c.kind;
    EXPECT_EQ(device.calls[0].kind, QLatin1String(c.kind));
    EXPECT_EQ(device.calls[0].x, c.x);
    EXPECT_EQ(device.calls[0].a, c.a);
    EXPECT_EQ(device.calls[0].layer, 21);
  }
  // With bit 0x04 cleared for layer 21, Draw must make no device call at all.
  sheet.drawing.GetSettings().GetLayerInfo().flags[21] &= ~0x04;
  TestObjects::tRecordingDevice device;
  circle->Draw(device, settings, move);
  EXPECT_TRUE(device.calls.empty());
}

TEST(Circle, PaintRollerCarriesItsValuesToAnotherCircle)
{
  tPrimitiveSheet sheet;
  oCircle* source = sheet.Make<oCircle>();
  source->Set(2 * mm, 3 * mm, 5 * mm, mm / 2, 25);
  oCircle* target = sheet.Make<oCircle>();
  target->Set(0, 0, mm, 0, 21);
  PrimitiveAttributeValues record;
  source->GetProperties(record);
  // GetProperties has to mark what it fills in, because the marks tell ApplyPaintRoller which
  // values to use.
  for (int kind : {pkPosition, pkX, pkY, pkLocked, pkRadius, pkLayer, pkWidth})
    EXPECT_TRUE(record.Has(kind)) << kind;
  // The record's position is the target's, the offset moves it to the source's.
  record.SetPoint(1, cPropertyPoint{0, 0, 2 * mm, 3 * mm});
  EXPECT_TRUE(target->ApplyPaintRoller(record));
  EXPECT_TRUE(target->Equals(source));
  // Applying a value clears its mark, so a record has to be filled again before it can change
  // another object.
  for (int kind : {pkPosition, pkLocked, pkRadius, pkLayer, pkWidth})
    EXPECT_FALSE(record.Has(kind)) << kind;

  PrimitiveAttributeValues tooLarge;
  // This is 1250 mm. The paint roller limits it to MaxRadius, where the XML reader would refuse
  // the value and keep the default.
  tooLarge.radius = 400000000;
  tooLarge.Mark(pkRadius);
  target->ApplyPaintRoller(tooLarge);
  EXPECT_EQ(target->GetRadius(), oCircle::MaxRadius);
  target->SetLockedFlag(true);
  EXPECT_FALSE(target->CanChangeProperty(pkRadius));
  // The lock also covers its own property, so pkLocked cannot be changed on a locked circle.
  EXPECT_FALSE(target->CanChangeProperty(pkLocked));
}

TEST(PrimitiveReaders, SheetsReadTheirPlainShapes)
{
  oDrawing drawing;
  drawing.InitNewDrawing(QStringLiteral("s"), emSchematic);
  const QString plain = QStringLiteral(
      "<rectangle x1=\"0\" y1=\"0\" x2=\"1\" y2=\"2\" layer=\"94\"/>\n"
      "<circle x=\"0\" y=\"0\" radius=\"1\" width=\"0.254\" layer=\"94\"/>\n"
      "<frame x1=\"0\" y1=\"0\" x2=\"100\" y2=\"80\" columns=\"4\" rows=\"3\" layer=\"94\"/>\n"
      "<dimension x1=\"0\" y1=\"0\" x2=\"10\" y2=\"0\" x3=\"5\" y3=\"5\" textsize=\"3.5\" layer=\"94\"/>\n");
  cXmlReadContext reader(QStringLiteral("<sheet><plain>") + plain + QStringLiteral("</plain></sheet>"));
  // Moves onto the sheet tag, the position from which ReadXmlSheet goes on reading.
  reader.readNextStartElement();
  oSchematic* schematic = drawing.GetSchematic();
  ReadXmlSheet(reader, schematic);
  ASSERT_FALSE(reader.hasError()) << reader.errorString().toStdString();
  EXPECT_TRUE(reader.GetWarnings().isEmpty());
  const oAny* sheet = nullptr;
  // ReadXmlSheet hands back no pointer, so the sheet is looked up among the schematic's children.
  // If there were several, the last one would be kept.
  for (cObjectList* list : schematic->GetChildLists())
    for (cObjectListIterator it(*list); oAny* child = it.Current(); it.Next())
      if (child->ToSheet())
        sheet = child;
  ASSERT_NE(sheet, nullptr);
  // The shapes must come back as one unbroken piece of text, which fixes their order as well as
  // their attributes.
  EXPECT_TRUE(TestObjects::WrittenXml(*sheet).contains(plain));
}
