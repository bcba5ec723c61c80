/*
 * Checks oHole by way of XML, geometry, drawing, visiting and property edits. The cases place a
 * hole on a primitive sheet or parse one through ReadHole, then compare what comes back with
 * numbers derived from its centre and drill. Drawing is checked through a recording device and
 * visiting through tHoleVisitor, whose flag decides whether the hole is reported a second time as
 * a circle.
 */
#include "UI/Inspector/PropertySet.h"
#include "output/drillsymbols.h"
#include "geometry/contour.h"
#include "geometry/decomposer.h"
#include "model/o_circle.h"
#include "model/o_hole.h"
#include "model/parsexml.h"
#include "model/properties.h"
#include "primitive_sheet.h"
#include "recording_device.h"
#include "test_objects.h"

#include <gtest/gtest.h>

#include <QString>

#include <vector>

using TestObjects::mm;
using TestObjects::tPrimitiveSheet;

namespace o_hole_test {

TestObjects::tReadResult<oHole> ReadHole(const QString& xml, tPrimitiveSheet& sheet)
{
  return TestObjects::ReadIntoBox<oHole>(xml, *sheet.box, ReadXmlHole, [](oAny* object) { return object->ToHole(); });
}

// Records what a walk hands it; takes holes as such when asked to.
class tHoleVisitor : public cDecomposer
{
public:
  explicit tHoleVisitor(bool takesHoles) : takesHoles(takesHoles) {}
  bool Visit(oAny* object, const cTransformation&) override
  {
    if (const oCircle* circle = object->ToCircle())
      circles.push_back({circle->GetX(), circle->GetY(), circle->GetRadius(), circle->GetLayer()});
    return true;
  }
  // The return value steers the walk: true ends the matter with the hole, false makes the hole
  // come again through Visit as a circle on layer 20. No layer is passed here, so 0 is recorded.
  bool VisitHole(int32_t x, int32_t y, int32_t radius) override
  {
    holes.push_back({x, y, radius, 0});
    return takesHoles;
  }
  struct tSeen {
    int32_t x, y, radius;
    int layer;
  };
  bool takesHoles;
  std::vector<tSeen> holes, circles;
};

} // namespace o_hole_test

using namespace o_hole_test;

TEST(Hole, ReadsAndWritesTheElement)
{
  // In the last case y is out of range and falls back to 0, the negative drill becomes 0, and the
  // unknown colour attribute is dropped, which makes three warnings.
  const struct {
    const char* in;
    const char* out;
    size_t warnings;
  } cases[] = {
      {"<hole x=\"1\" y=\"2\" drill=\"3\"/>", "<hole x=\"1\" y=\"2\" drill=\"3\"/>\n", 0},
      {"<hole x=\"1\" y=\"2\" drill=\"3\" locked=\"yes\"/>", "<hole x=\"1\" y=\"2\" drill=\"3\" locked=\"yes\"/>\n", 0},
      // Bad values warn, and the hole is kept all the same.
      {"<hole x=\"1\" y=\"2001\" drill=\"-3\" colour=\"red\"/>", "<hole x=\"1\" y=\"0\" drill=\"0\"/>\n", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    tPrimitiveSheet sheet;
    const auto read = ReadHole(QString::fromLatin1(c.in), sheet);
    // Has to stop the test on failure, because the object is dereferenced below.
    ASSERT_NE(read.object, nullptr);
    EXPECT_TRUE(read.error.isEmpty());
    EXPECT_EQ(size_t(read.warnings.size()), c.warnings);
    EXPECT_EQ(TestObjects::WrittenXml(*read.object), QString::fromLatin1(c.out));
  }
  oHole locked;
  locked.Set(0, 0, mm);
  locked.SetLockedFlag(true);
  QString text;
  {
    // The block destroys the writer before text is compared. An omitted attribute must also not
    // count as used.
    cXmlWriter writer(&text);
    writer.SetOmit(xoLocked);
    locked.WriteXml(writer);
    EXPECT_FALSE(writer.WasUsed(xuLocked));
  }
  EXPECT_EQ(text, QStringLiteral("<hole x=\"0\" y=\"0\" drill=\"1\"/>\n"));
}

TEST(Hole, LayersBoxAndOutline)
{
  tPrimitiveSheet sheet;
  oHole* hole = sheet.Make<oHole>();
  hole->Set(mm, 2 * mm, 0);
  // A hole of drill 0 still reaches the drill symbol's size.
  const int32_t h = (DrillSymbols.diameter + DrillSymbols.width) / 2;
  EXPECT_EQ(hole->GetBoundingBox(), cBox(mm - h, 2 * mm - h, mm + h, 2 * mm + h));
  for (int layer : {20, 29, 30})
    EXPECT_TRUE(hole->IsOnLayer(layer)) << layer;
  for (int layer : {17, 45, 1})
    EXPECT_FALSE(hole->IsOnLayer(layer)) << layer;
  // Layer 45 is refused by IsOnLayer above, yet the hole still counts as contained in the layer
  // object with that number.
  oLayer holes;
  holes.SetNumber(45);
  EXPECT_TRUE(hole->ContainsObject(&holes, false));

  hole->SetDrill(mm);
  TestObjects::tOwnedContours contours(NewContour(1024));
  EXPECT_FALSE(hole->AddToPolygonCalculator(*contours, 0, 45, 0));
  // The outline radius is half the drill plus the extra width, mm / 2 + mm / 4 = 3 * mm / 4. A
  // point 1000 units inside that edge must be covered and one 5000 units outside must not.
  ASSERT_TRUE(hole->AddToPolygonCalculator(*contours, mm / 4, 20, 0));
  EXPECT_TRUE(TestObjects::ContourListCovers(contours.get(), mm + 3 * mm / 4 - 1000, 2 * mm));
  EXPECT_FALSE(TestObjects::ContourListCovers(contours.get(), mm + 3 * mm / 4 + 5000, 2 * mm));
  ASSERT_TRUE(hole->AddToPolygonCalculator(*contours, mm / 4, 29, 1));
  EXPECT_TRUE(contours->IsCircleShape());
}

TEST(Hole, ALockedHoleFollowsOnlyACopyPreview)
{
  tPrimitiveSheet sheet;
  oHole* hole = sheet.Make<oHole>();
  hole->Set(mm, 0, mm);
  hole->SetLockedFlag(true);
  const cTransformation move(cRotation(), 5 * mm, 0);
  // Draws with a shift of 5 mm to the right and returns where the circle landed. The expectations
  // do not stop the lambda, so -1 guards the access to the first circle.
  const auto drawnAt = [&] {
    TestObjects::tRecordingDevice device;
    hole->Draw(device, hole->GetDrawingSettings(), move);
    const auto circles = device.Of(QStringLiteral("Circle"));
    EXPECT_EQ(circles.size(), 1u);
    EXPECT_EQ(device.Of(QStringLiteral("Drill")).size(), 1u);
    EXPECT_EQ(device.Kinds().size(), 4u); // circle, drill and the two stop openings
    return circles.empty() ? -1 : circles[0].x;
  };
  EXPECT_EQ(drawnAt(), mm);
  {
    // While this object lives, the locked hole takes the shift too: mm + 5 * mm = 6 * mm.
    cLockOverride copying;
    EXPECT_EQ(drawnAt(), 6 * mm);
  }
  hole->SetLockedFlag(false);
  EXPECT_EQ(drawnAt(), 6 * mm);
}

TEST(Hole, VisitorsTakeItAsAHoleOrAsACircleOnDimension)
{
  tPrimitiveSheet sheet;
  oHole* hole = sheet.Make<oHole>();
  hole->Set(mm, 2 * mm, mm);
  for (bool takesHoles : {true, false}) {
    tHoleVisitor visitor(takesHoles);
    hole->Accept(visitor, cTransformation(cRotation(), mm, 0));
    ASSERT_EQ(visitor.holes.size(), 1u);
    EXPECT_EQ(visitor.holes[0].x, 2 * mm);
    EXPECT_EQ(visitor.holes[0].radius, mm / 2);
    ASSERT_EQ(visitor.circles.size(), takesHoles ? 0u : 1u);
    if (!takesHoles) {
      EXPECT_EQ(visitor.circles[0].radius, mm / 2);
      EXPECT_EQ(visitor.circles[0].layer, 20);
    }
  }
}

TEST(Hole, PropertiesAndPaintRoller)
{
  tPrimitiveSheet sheet;
  oHole* hole = sheet.Make<oHole>();
  hole->Set(mm, 2 * mm, mm);
  PrimitiveAttributeValues record;
  hole->GetProperties(record);
  EXPECT_EQ(record.drill, mm);
  // The drill is applied as an absolute value, but dx1 is a shift: x goes from mm to 4 * mm and y
  // stays.
  record.drill = 2 * mm;
  record.dx1 = 3 * mm;
  EXPECT_TRUE(hole->ApplyPaintRoller(record));
  int32_t x = 0, y = 0;
  hole->GetCenter(x, y);
  EXPECT_EQ(x, 4 * mm);
  EXPECT_EQ(y, 2 * mm);
  EXPECT_EQ(hole->GetDrill(), 2 * mm);
  oHole twin(*hole);
  // The lock does not take part in the comparison.
  twin.SetLockedFlag(true);
  EXPECT_TRUE(hole->Equals(&twin));
  hole->SetLockedFlag(true);
  EXPECT_FALSE(hole->CanChangeProperty(pkPosition));
  EXPECT_TRUE(hole->CanChangeProperty(pkDrill));
  // The point lies mm above the centre, exactly on the edge of the 2 * mm drill. The result mm
  // shows that the distance is taken from the centre, not from the edge.
  EXPECT_EQ(TestObjects::PickDistance(*hole, 4 * mm, 2 * mm + mm), mm);
}
