/*
 * Builds splines from through points or XML and checks the four control points, the curve, and the
 * wires and drawing calls derived from them. SetThroughPoints is called once per point with a
 * rising point number, and each call fits the curve anew, so the order of calls matters.
 * Coordinates are integers, which is why points computed on the curve are compared with a
 * tolerance. Other tests cover picking, dragging handles, reading and writing, and splines as
 * polygon edges or on a board.
 */
#include "geometry/contour.h"
#include "model/o_board.h"
#include "model/o_polygo.h"
#include "model/o_spline.h"
#include "model/parsexml.h"

#include "primitive_sheet.h"
#include "recording_device.h"
#include "test_objects.h"

#include <gtest/gtest.h>

#include <QString>

#include <cstdlib>
#include <memory>
#include <vector>

using TestObjects::mm;
using TestObjects::tPrimitiveSheet;

namespace o_spline_test {

// Makes a horizontal spline from the origin by setting points 1 and 2. Its inner control points
// lie at the thirds, so the curve runs at an even pace and expected values can be worked out by
// hand.
oSpline* Straight(tPrimitiveSheet& sheet, int32_t length, int32_t width)
{
  oSpline* spline = sheet.Make<oSpline>();
  spline->SetThroughPoints(0, 0, 1, width, 20);
  spline->SetThroughPoints(length, 0, 2, width, 20);
  return spline;
}

// Reads one <spline> into the sheet's box and returns it together with the warnings; the object is
// null when the element was not kept.
TestObjects::tReadResult<oSpline> ReadSpline(const QString& xml, tPrimitiveSheet& sheet)
{
  return TestObjects::ReadIntoBox<oSpline>(xml, *sheet.box, ReadXmlSpline, [](oAny* o) { return o->ToSpline(); });
}

} // namespace o_spline_test

using namespace o_spline_test;

TEST(Spline, FitsThroughTheClickedPoints)
{
  tPrimitiveSheet sheet;
  oSpline* spline = Straight(sheet, 320000, 0);
  // A third of 320000 is 106666.67 and two thirds are 213333.33; both are cut to whole units.
  EXPECT_EQ(spline->GetControlPoint(1), tPoint(106666, 0));
  EXPECT_EQ(spline->GetControlPoint(2), tPoint(213333, 0));
  EXPECT_EQ(spline->x2, 320000);
  EXPECT_EQ(spline->GetLayer(), 20);
  // Valid indexes are 0 to 3; beyond them a point of INT32_MAX comes back instead of a read past
  // the array.
  EXPECT_EQ(spline->GetControlPoint(4), tPoint(INT32_MAX, INT32_MAX));

  // Number 2 replaces the end point set by Straight, and number 3 then adds another. With three
  // points the middle one lies at parameter 0.5; with four, the inner ones lie at 1/3 and 2/3.
  spline->SetThroughPoints(5 * mm, 3 * mm, 2, 0, 20);
  spline->SetThroughPoints(10 * mm, 0, 3, 0, 20);
  EXPECT_TRUE(TestObjects::NearPoint(spline->PointAt(0.5), tPoint(5 * mm, 3 * mm)));
  spline->SetThroughPoints(12 * mm, 4 * mm, 4, 0, 20);
  EXPECT_TRUE(TestObjects::NearPoint(spline->PointAt(1.0 / 3), tPoint(5 * mm, 3 * mm)));
  EXPECT_TRUE(TestObjects::NearPoint(spline->PointAt(2.0 / 3), tPoint(10 * mm, 0)));

  // The cursor point follows without being counted; a point near the last fixed one is ignored.
  oSpline* drawn = Straight(sheet, 10 * mm, 1000);
  drawn->SetSecondPoint(10 * mm + 1000, 0, -1);
  EXPECT_EQ(drawn->GetControlPoint(3), tPoint(10 * mm, 0));
  drawn->SetSecondPoint(15 * mm, 5 * mm, -1);
  EXPECT_EQ(drawn->GetControlPoint(3), tPoint(15 * mm, 5 * mm));
  EXPECT_EQ(drawn->GetThroughCount(), 2);
}

TEST(Spline, ReverseKeepsTheCurveAndTheEnds)
{
  tPrimitiveSheet sheet;
  oSpline* spline = Straight(sheet, 10 * mm, 1000);
  spline->SetThroughPoints(4 * mm, 6 * mm, 2, 1000, 20);
  spline->SetThroughPoints(10 * mm, 0, 3, 1000, 20);
  // Reverse works in place, so a copy is needed to compare with. Equals takes direction into
  // account: the same curve run backwards is not equal, and a second Reverse makes it equal again.
  const oSpline before(*spline);
  spline->Reverse();
  EXPECT_EQ(spline->OneEnd(), before.GetControlPoint(3));
  EXPECT_EQ(spline->GetControlPoint(0), before.GetControlPoint(3));
  EXPECT_FALSE(spline->Equals(&before));
  spline->Reverse();
  EXPECT_TRUE(spline->Equals(&before));
  EXPECT_EQ(spline->OtherEnd(), before.OtherEnd());
}

TEST(Spline, IsCutIntoPiecesByItsFirstStep)
{
  // At 32512 units per piece, a first step of 48768 is 1.5 times as long and gives 96 pieces
  // instead of 64. A first step of 100000 would need about 197 pieces, but the count stays at 128.
  const struct {
    int32_t firstStep;
    size_t pieces;
  } cases[] = {{32512, 64}, {48768, 96}, {100000, 128}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.firstStep);
    tPrimitiveSheet sheet;
    // Control points at thirds move evenly: the first step is 1/64 of the length.
    oSpline* spline = Straight(sheet, 64 * c.firstStep, 0);
    std::vector<oWire*> wires = spline->ToWires();
    EXPECT_EQ(wires.size(), c.pieces);
    // ToWires hands out newly made wires that belong to the caller.
    for (oWire* wire : wires)
      delete wire;
  }
  // Four equal points with a width: 128 pieces of no length, so no wire and no outline.
  tPrimitiveSheet sheet;
  oSpline* dot = sheet.Make<oSpline>();
  dot->SetThroughPoints(mm, mm, 1, 1000, 20);
  EXPECT_TRUE(dot->IsDegenerate());
  EXPECT_TRUE(dot->ToWires().empty());
  TestObjects::tOwnedContours contours(NewContour(4096));
  // False tells the caller that nothing was added to the contours.
  EXPECT_FALSE(dot->AddToPolygonCalculator(*contours, 0, 20, 0));
  TestObjects::tRecordingDevice device;
  dot->Draw(device, dot->GetDrawingSettings(), IdentityTransformation);
}

TEST(Spline, BoxPicksAndHandles)
{
  tPrimitiveSheet sheet;
  oSpline* spline = Straight(sheet, 12 * mm, 1000);
  // For a width of 1000 the box reaches 2000 beyond the end points and the axis on each side.
  EXPECT_EQ(spline->GetBoundingBox(), cBox(-2000, -2000, 12 * mm + 2000, 2000));
  // The distance is measured to the middle of the line, not to its edge: 1 mm above the axis gives
  // exactly 1 mm.
  EXPECT_EQ(TestObjects::PickDistance(*spline, 6 * mm, mm), mm);
  // Handles are numbered from 1 along the curve. On this 12 mm line they lie at 0, 4, 8 and 12 mm,
  // and a point past the end still finds handle 4.
  EXPECT_EQ(spline->FindNearestHandle(0, 0), 1);
  EXPECT_EQ(spline->FindNearestHandle(4 * mm, 0), 2);
  EXPECT_EQ(spline->FindNearestHandle(8 * mm, 0), 3);
  EXPECT_EQ(spline->FindNearestHandle(13 * mm, 0), 4);
  // Between an end and a middle handle, the end needs to be three times nearer.
  EXPECT_EQ(spline->FindNearestHandle(mm + mm / 2, 0), 1);
  // x and y go in as the place to look near and come back as a point on the curve. From 7 mm the
  // result is the point at 2/3, which is 8 mm, not the middle at 6 mm.
  int32_t x = 7 * mm, y = mm;
  spline->GetCenter(x, y);
  EXPECT_EQ(tPoint(x, y), spline->PointAt(2.0 / 3));
}

TEST(Spline, DraggingAHandleReshapesTheCurveThroughIt)
{
  tPrimitiveSheet sheet;
  oSpline* spline = Straight(sheet, 12 * mm, 1000);
  spline->SetThroughPoints(4 * mm, 2 * mm, 2, 1000, 20);
  spline->SetThroughPoints(12 * mm, 0, 3, 1000, 20);
  // The handle is the point on the curve at 1/3, not control point 1. It and the ends are noted
  // first because the transformation changes the spline in place.
  const tPoint handle = spline->PointAt(1.0 / 3);
  const tPoint p0 = spline->GetControlPoint(0), p3 = spline->GetControlPoint(3);
  // With this flag only the handle at 1/3 follows the move. The curve is fitted again through its
  // new place, and rounding of the control points is allowed for by the tolerance of 2.
  spline->SetFlags(0x20);
  spline->TransformUndoable(cTransformation(cRotation(), mm, 0), false);
  EXPECT_TRUE(TestObjects::NearPoint(spline->PointAt(1.0 / 3), tPoint(handle.x + mm, handle.y), 2));
  EXPECT_EQ(spline->GetControlPoint(0), p0);
  EXPECT_EQ(spline->GetControlPoint(3), p3);

  // Marked wholly, it moves as it is.
  spline->SetFlags(0xF0);
  const oSpline before(*spline);
  spline->TransformUndoable(cTransformation(cRotation(), 0, mm), false);
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(spline->GetControlPoint(i), tPoint(before.GetControlPoint(i).x, before.GetControlPoint(i).y + mm));
}

TEST(Spline, ReadsAndWritesTheElement)
{
  const QString written = QStringLiteral("<spline width=\"0.5\" layer=\"20\" locked=\"yes\">\n<vertex x=\"0\" y=\"0\"/>\n"
                                         "<vertex x=\"1\" y=\"2\"/>\n<vertex x=\"3\" y=\"2\"/>\n<vertex x=\"4\" y=\"0\"/>\n"
                                         "</spline>\n");
  tPrimitiveSheet sheet;
  QString in = written;
  // The layer in the input is changed to 1 to show that it is ignored: the spline still reports
  // and writes layer 20.
  in.replace(QStringLiteral("layer=\"20\""), QStringLiteral("layer=\"1\""));
  const auto read = ReadSpline(in, sheet);
  ASSERT_NE(read.object, nullptr);
  EXPECT_TRUE(read.warnings.isEmpty());
  EXPECT_EQ(read.object->GetLayer(), 20);
  EXPECT_TRUE(read.object->IsLocked());
  EXPECT_EQ(TestObjects::WrittenXml(*read.object), written);

  // Four complete vertices are needed. Three drop the element without a warning; one lacking x or
  // y is reported and not counted, so the third case still finds its four and skips the fifth.
  const struct {
    const char* xml;
    bool kept;
    QStringList warnings;
  } cases[] = {
      {"<spline width=\"1\"><vertex x=\"0\" y=\"0\"/><vertex x=\"1\" y=\"0\"/><vertex x=\"2\" y=\"0\"/></spline>", false,
       {}},
      {"<spline><vertex x=\"0\" y=\"0\"/><vertex x=\"1\" y=\"0\"/><vertex x=\"2\" y=\"0\"/><vertex x=\"3\" y=\"0\"/>"
       "</spline>",
       true, {"missing attribute 'width' in tag <spline>"}},
      {"<spline width=\"1\"><vertex x=\"0\"/><vertex y=\"0\"/><vertex x=\"0\" y=\"0\"/><vertex x=\"1\" y=\"0\"/>"
       "<vertex x=\"2\" y=\"0\"/><vertex x=\"3\" y=\"0\"/><vertex x=\"4\" y=\"0\"/></spline>",
       true,
       {"missing attribute 'y' in tag <vertex>", "missing attribute 'x' in tag <vertex>",
        "skipped unexpected tag <vertex>"}},
      // A missing width is reported at the end of the element, after what its vertices lack.
      {"<spline><vertex y=\"0\"/><vertex x=\"0\" y=\"0\"/><vertex x=\"1\" y=\"0\"/><vertex x=\"2\" y=\"0\"/>"
       "<vertex x=\"3\" y=\"0\"/></spline>",
       true, {"missing attribute 'x' in tag <vertex>", "missing attribute 'width' in tag <spline>"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.xml);
    tPrimitiveSheet other;
    const auto result = ReadSpline(QString::fromLatin1(c.xml), other);
    EXPECT_EQ(result.object != nullptr, c.kept);
    // Must stop the test on a mismatch, since the loop below indexes both lists with the same
    // counter.
    ASSERT_EQ(result.warnings.size(), c.warnings.size());
    for (int i = 0; i < c.warnings.size(); ++i)
      EXPECT_TRUE(result.warnings[i].endsWith(c.warnings[i])) << result.warnings[i].toStdString();
    // Of the kept cases, only the one lacking nothing but its width has a single warning, and
    // there the default width is checked.
    if (result.object && c.warnings.size() == 1) {
      EXPECT_EQ(result.object->width, 48768);
    }
  }

  // Older files get the straight pieces.
  QString old;
  {
    // The inner block ends the writer's life before its text is examined.
    cXmlWriter writer(&old);
    writer.SetOmitAll();
    read.object->WriteXml(writer);
  }
  EXPECT_FALSE(old.contains(QStringLiteral("<spline")));
  const std::vector<oWire*> wires = read.object->ToWires();
  EXPECT_EQ(old.count(QStringLiteral("<wire ")), int(wires.size()));
  for (oWire* wire : wires)
    delete wire;
}

TEST(Spline, APolygonEdgeIsDrawnDashed)
{
  tPrimitiveSheet sheet;
  oPolygon* polygon = sheet.Make<oPolygon>();
  polygon->layer = 1;
  // The polygon is given as the owner at construction, before the spline is inserted. Such an edge
  // reports the polygon's layer 1, unlike the free splines above, which report 20.
  auto* spline = new oSpline(polygon);
  spline->SetThroughPoints(0, 0, 1, 0, 1);
  // At this length the curve is cut into 64 pieces. Every third one is drawn, from 0 to 63, which
  // makes 63 / 3 + 1 = 22 lines.
  spline->SetThroughPoints(64 * 32512, 0, 2, 0, 1);
  polygon->Insert(spline);
  EXPECT_EQ(spline->GetLayer(), 1);
  TestObjects::tRecordingDevice device;
  spline->Draw(device, spline->GetDrawingSettings(), IdentityTransformation);
  EXPECT_EQ(device.Of(QStringLiteral("Line")).size(), 22u); // pieces 0, 3, ..., 63 of 64
  EXPECT_TRUE(device.Of(QStringLiteral("Spline")).empty());
}

TEST(Spline, BoardsReadTheirPlainSplines)
{
  oBoard board;
  cXmlReadContext reader(QStringLiteral("<spline width=\"0.1\" layer=\"20\"><vertex x=\"0\" y=\"0\"/><vertex x=\"1\" "
                                        "y=\"1\"/><vertex x=\"2\" y=\"1\"/><vertex x=\"3\" y=\"0\"/></spline>"));
  reader.readNextStartElement();
  // Picks the reader by the name of the current element, so the spline has to be reached with
  // readNextStartElement first.
  oBoard::ChildReaders().Read(reader, &board);
  EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
  int splines = 0;
  // All child lists are searched, so the test does not depend on which one holds splines; ToSpline
  // gives null for other objects, and each match adds 1.
  for (cObjectList* list : board.GetChildLists())
    for (cObjectListIterator it(*list); oAny* child = it.Current(); it.Next())
      splines += child->ToSpline() != nullptr;
  EXPECT_EQ(splines, 1);
}
