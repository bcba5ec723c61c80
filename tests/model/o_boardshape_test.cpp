/*
 * Draws closed and open chains on boards built in code or loaded from text and checks which
 * contours oBoardShape finds in them. A board hands out its shape as a shared pointer, and reading
 * the contours runs the detection when the shape is stale. Where objects are put in with Insert
 * the tests call Invalidate before reading, while edits on the outline layers in an undo step make
 * the shape stale by themselves.
 */
#include "model/o_boardshape.h"

#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_circle.h"
#include "model/o_hole.h"
#include "model/o_wire.h"
#include "geometry/decomposer.h"
#include "legacyobserverhelper.h"

#include "board_file.h"
#include "file_contents.h"
#include "library_objects.h"
#include "scoped_setting.h"

#include "message_answers.h"

#include <gtest/gtest.h>

#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

using LibraryObjects::AddWire;

namespace {

// Four wires head to tail from (x1, y1) round to the same point. The shared corners are exactly
// equal, so the chain closes; layer 20 is the default because it carries the outline.
void AddRectangle(oAny* owner, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int layer = 20)
{
  const int32_t corners[][4] = {{x1, y1, x2, y1}, {x2, y1, x2, y2}, {x2, y2, x1, y2}, {x1, y2, x1, y1}};
  for (const auto& c : corners) {
    auto* wire = new oWire(owner);
    wire->Set(c[0], c[1], c[2], c[3], 0, layer, 0);
    owner->Insert(wire);
  }
}

// A null contour gives an empty vector. A closed one repeats its first point at the end, so a
// rectangle gives 5 points.
std::vector<tPoint> Corners(const cContour* contour)
{
  std::vector<tPoint> points;
  if (contour)
    contour->AppendToVector(points);
  return points;
}

} // namespace

TEST(BoardShape, ClosedDimensionChainsGiveTheOutlineAndItsCutOuts)
{
  cMessageAnswers answers;
  oDrawing drawing;
  drawing.InitNewDrawing(QStringLiteral("b"), emBoard);
  oBoard* board = drawing.GetBoard();
  const std::shared_ptr<oBoardShape> shape = board->GetBoardShape();
  EXPECT_EQ(shape->GetOutline(), nullptr) << "an empty board has no outline";

  AddRectangle(board, 0, 0, 1000, 800);
  // The shape was already read while the board was empty, so it has to be told to detect again
  // after the direct inserts.
  shape->Invalidate();
  const oBoardShape::tContour outline = shape->GetOutline();
  ASSERT_TRUE(outline);
  EXPECT_EQ(outline->GetBoundingBox(), cBox(0, 0, 1000, 800));
  EXPECT_EQ(Corners(outline.get()).size(), 5u) << "four corners, closed";
  EXPECT_TRUE(shape->GetInnerContours().empty());

  AddRectangle(board, 100, 100, 200, 300);
  AddRectangle(board, 100, 100, 200, 300, 21);
  shape->Invalidate();
  ASSERT_TRUE(shape->GetOutline());
  EXPECT_EQ(shape->GetOutline()->GetBoundingBox(), cBox(0, 0, 1000, 800));
  ASSERT_EQ(shape->GetInnerContours().size(), 1u) << "the cut-out, not the drawing on another layer";
  EXPECT_EQ(shape->GetInnerContours()[0]->GetBoundingBox(), cBox(100, 100, 200, 300));

  // A second board beside the first leaves no clear outline.
  AddRectangle(board, 2000, 0, 2100, 100);
  shape->Invalidate();
  EXPECT_EQ(shape->GetOutline(), nullptr);
}

namespace {

// Board units per millimetre. An int32_t holds about 6700 mm at this scale, far more than the
// cases use.
constexpr int32_t kShapeMm = 320000;

// A negative angle turns clockwise: -90 from (0, 30) to (0, 0) bulges towards larger x. The given
// points are the arc's ends and must meet the neighbouring wires exactly.
oWire* AddArc(oAny* owner, int32_t x1, int32_t y1, int32_t x2, int32_t y2, double degrees, int layer)
{
  auto* wire = new oWire(owner);
  wire->SetWithCurve(x1, y1, x2, y2, 0, layer, 0, degrees, false);
  owner->Insert(wire);
  return wire;
}

// The line is 1000 units wide, about 0.003 mm, which is well below the tolerance of 0.02 mm in the
// box checks.
void AddCircle(oAny* owner, int32_t x, int32_t y, int32_t radius, int layer)
{
  auto* circle = new oCircle(owner);
  circle->Set(x, y, radius, 1000, layer);
  owner->Insert(circle);
}

// drill is the diameter: a drill of 2 mm at (50, 40) gives a contour from 49 to 51 in x.
void AddHole(oAny* owner, int32_t x, int32_t y, int32_t drill)
{
  auto* hole = new oHole(owner);
  hole->Set(x, y, drill);
  owner->Insert(hole);
}

// outlineBox is read only when hasOutline is true. innerBoxes must be listed in the order in which
// the shape returns its contours, since they are compared by index.
struct tShapeCase {
  const char* name;
  std::function<void(oBoard*)> build;
  bool hasOutline;
  cBox outlineBox;
  std::vector<cBox> innerBoxes;
};

} // namespace

// The outline is the one closed contour that encloses the others. Milling contours on layer 46 and
// holes inside it are inner ones. A contour that crosses the outline takes the outline away but is
// still in the inner list.
TEST(BoardShape, DetectsTheOutlineAndItsInnerContoursFromLayers20And46)
{
  const cBox board(0, 0, 100 * kShapeMm, 80 * kShapeMm);
  const std::vector<tShapeCase> cases = {
      {"a rectangle is the outline", [](oBoard* b) { AddRectangle(b, 0, 0, 100 * kShapeMm, 80 * kShapeMm); }, true, board, {}},
      {"a nested rectangle is inner",
       [](oBoard* b) {
         AddRectangle(b, 0, 0, 100 * kShapeMm, 80 * kShapeMm);
         AddRectangle(b, 10 * kShapeMm, 10 * kShapeMm, 20 * kShapeMm, 30 * kShapeMm);
       },
       true, board, {cBox(10 * kShapeMm, 10 * kShapeMm, 20 * kShapeMm, 30 * kShapeMm)}},
      {"two side by side give none",
       [](oBoard* b) {
         // Neither encloses the other, so there is no outline, and they aren't listed as inner
         // contours either.
         AddRectangle(b, 0, 0, 10 * kShapeMm, 10 * kShapeMm);
         AddRectangle(b, 20 * kShapeMm, 0, 30 * kShapeMm, 10 * kShapeMm);
       },
       false, cBox(), {}},
      {"a milled circle inside is inner",
       [](oBoard* b) {
         AddRectangle(b, 0, 0, 100 * kShapeMm, 80 * kShapeMm);
         AddCircle(b, 50 * kShapeMm, 40 * kShapeMm, 5 * kShapeMm, 46);
       },
       true, board, {cBox(45 * kShapeMm, 35 * kShapeMm, 55 * kShapeMm, 45 * kShapeMm)}},
      {"a lone dimension circle is the outline", [](oBoard* b) { AddCircle(b, 0, 0, 10 * kShapeMm, 20); }, true,
       cBox(-10 * kShapeMm, -10 * kShapeMm, 10 * kShapeMm, 10 * kShapeMm), {}},
      {"two arcs close a circle",
       [](oBoard* b) {
         AddArc(b, -10 * kShapeMm, 0, 10 * kShapeMm, 0, 180, 20);
         AddArc(b, 10 * kShapeMm, 0, -10 * kShapeMm, 0, 180, 20);
       },
       true, cBox(-10 * kShapeMm, -10 * kShapeMm, 10 * kShapeMm, 10 * kShapeMm), {}},
      {"a doubled wire counts once",
       [](oBoard* b) {
         AddRectangle(b, 0, 0, 100 * kShapeMm, 80 * kShapeMm);
         // With this wire three ends meet at (0, 0) and at (100, 0), so the duplicate must not
         // count for the chain to close as a plain rectangle.
         AddWire(*b, 0, 0, 100 * kShapeMm, 0, 20);
       },
       true, board, {}},
      {"a slot crossing the outline removes it",
       [](oBoard* b) {
         AddRectangle(b, 0, 0, 100 * kShapeMm, 80 * kShapeMm);
         AddRectangle(b, 90 * kShapeMm, 10 * kShapeMm, 110 * kShapeMm, 20 * kShapeMm, 46);
       },
       false, cBox(), {cBox(90 * kShapeMm, 10 * kShapeMm, 110 * kShapeMm, 20 * kShapeMm)}},
      {"a slot touching the outline in one point keeps it",
       [](oBoard* b) {
         AddRectangle(b, 0, 0, 100 * kShapeMm, 80 * kShapeMm);
         // A triangle with its tip at (100, 40) on the right side and its base at x 90; touching
         // isn't crossing.
         AddWire(*b, 100 * kShapeMm, 40 * kShapeMm, 90 * kShapeMm, 45 * kShapeMm, 46);
         AddWire(*b, 90 * kShapeMm, 45 * kShapeMm, 90 * kShapeMm, 35 * kShapeMm, 46);
         AddWire(*b, 90 * kShapeMm, 35 * kShapeMm, 100 * kShapeMm, 40 * kShapeMm, 46);
       },
       true, board, {cBox(90 * kShapeMm, 35 * kShapeMm, 100 * kShapeMm, 45 * kShapeMm)}},
      {"a hole is inner",
       [](oBoard* b) {
         AddRectangle(b, 0, 0, 100 * kShapeMm, 80 * kShapeMm);
         AddHole(b, 50 * kShapeMm, 40 * kShapeMm, 2 * kShapeMm);
       },
       true, board, {cBox(49 * kShapeMm, 39 * kShapeMm, 51 * kShapeMm, 41 * kShapeMm)}},
      {"an open chain gives nothing",
       [](oBoard* b) {
         AddWire(*b, 0, 0, 10 * kShapeMm, 0, 20);
         AddWire(*b, 10 * kShapeMm, 0, 10 * kShapeMm, 10 * kShapeMm, 20);
       },
       false, cBox(), {}},
  };
  for (const tShapeCase& test : cases) {
    oDrawing drawing;
    drawing.InitNewDrawing(QStringLiteral("b"), emBoard);
    oBoard* board = drawing.GetBoard();
    test.build(board);
    const std::shared_ptr<oBoardShape> shape = board->GetBoardShape();
    shape->Invalidate();
    const oBoardShape::tContour outline = shape->GetOutline();
    EXPECT_EQ(bool(outline), test.hasOutline) << test.name;
    if (outline && test.hasOutline) {
      const cBox box = outline->GetBoundingBox();
      // Curves are polygonised on or outside the true curve.
      EXPECT_NEAR(box.left, test.outlineBox.left, 0.02 * kShapeMm) << test.name;
      EXPECT_NEAR(box.right, test.outlineBox.right, 0.02 * kShapeMm) << test.name;
      EXPECT_NEAR(box.bottom, test.outlineBox.bottom, 0.02 * kShapeMm) << test.name;
      EXPECT_NEAR(box.top, test.outlineBox.top, 0.02 * kShapeMm) << test.name;
      EXPECT_EQ(shape->GetOutlinePoints().size(), size_t(outline->GetCount())) << test.name;
    }
    const std::vector<oBoardShape::tContour> inner = shape->GetInnerContours();
    // Has to stop here on a mismatch, as the loop below indexes both lists with the same i.
    ASSERT_EQ(inner.size(), test.innerBoxes.size()) << test.name;
    for (size_t i = 0; i < inner.size(); ++i) {
      const cBox box = inner[i]->GetBoundingBox();
      EXPECT_NEAR(box.left, test.innerBoxes[i].left, 0.02 * kShapeMm) << test.name;
      EXPECT_NEAR(box.top, test.innerBoxes[i].top, 0.02 * kShapeMm) << test.name;
      EXPECT_TRUE(inner[i]->GetPoint(0) == inner[i]->GetPoint(inner[i]->GetCount() - 1)) << "closed: " << test.name;
    }
  }
}

// A turn by 90 degrees takes (x, y) to (-y, x). The 10 x 5 frame then spans -5..0 by 0..10, and
// moved to (20, 30) it spans 15..20 by 30..40. The hole goes from (2, 2) to (-2, 2) and on to (18,
// 32).
TEST(BoardShape, AnElementsPackageContributesItsContourInBoardCoordinates)
{
  // The callback edits the text of an empty document. The replaced strings must match it exactly,
  // line breaks included, or the library and the element stay out.
  const QString text = BoardFileTest::BoardDocument([](const QString& empty) {
    QString body = empty;
    body.replace(QLatin1String("<libraries>\n</libraries>\n"),
                 QLatin1String("<libraries>\n<library name=\"lib\">\n<packages>\n<package name=\"FRAME\">\n"
                               "<wire x1=\"0\" y1=\"0\" x2=\"10\" y2=\"0\" width=\"0\" layer=\"20\"/>\n"
                               "<wire x1=\"10\" y1=\"0\" x2=\"10\" y2=\"5\" width=\"0\" layer=\"20\"/>\n"
                               "<wire x1=\"10\" y1=\"5\" x2=\"0\" y2=\"5\" width=\"0\" layer=\"20\"/>\n"
                               "<wire x1=\"0\" y1=\"5\" x2=\"0\" y2=\"0\" width=\"0\" layer=\"20\"/>\n"
                               "<hole x=\"2\" y=\"2\" drill=\"1\"/>\n"
                               "</package>\n</packages>\n</library>\n</libraries>\n"));
    body.replace(QLatin1String("<elements>\n</elements>\n"),
                 QLatin1String("<elements>\n<element name=\"F1\" library=\"lib\" package=\"FRAME\" value=\"\" "
                               "x=\"20\" y=\"30\" rot=\"R90\"/>\n</elements>\n"));
    return body;
  });
  cMessageAnswers answers;
  BoardFileTest::tLoadedBoard loaded = BoardFileTest::LoadBoard(text);
  ASSERT_TRUE(loaded.Board()) << loaded.report.toStdString();
  const std::shared_ptr<oBoardShape> shape = loaded.Board()->GetBoardShape();
  // No Invalidate here: a board fresh from loading is detected on the first read.
  const oBoardShape::tContour outline = shape->GetOutline();
  ASSERT_TRUE(outline);
  EXPECT_EQ(outline->GetBoundingBox(), cBox(15 * kShapeMm, 30 * kShapeMm, 20 * kShapeMm, 40 * kShapeMm)) << "turned by 90 degrees";
  ASSERT_EQ(shape->GetInnerContours().size(), 1u);
  const cBox hole = shape->GetInnerContours()[0]->GetBoundingBox();
  EXPECT_NEAR((hole.left + hole.right) / 2, 18 * kShapeMm, 2);
  EXPECT_NEAR((hole.bottom + hole.top) / 2, 32 * kShapeMm, 2);
  ASSERT_TRUE(shape->GetWireGraph(20));
  EXPECT_EQ(shape->GetWireGraph(20)->EdgeCount(), 4);
}

// Detection runs when a stale shape is read, not on Invalidate, and sends one signal per run. With
// the setting off a read finds nothing and sends nothing, but still leaves the shape current.
TEST(BoardShape, SettingOffDetectsNothingAndEveryDetectionIsAnnouncedOnce)
{
  cMessageAnswers answers;
  oDrawing drawing;
  drawing.InitNewDrawing(QStringLiteral("b"), emBoard);
  oBoard* board = drawing.GetBoard();
  AddRectangle(board, 0, 0, 100 * kShapeMm, 80 * kShapeMm);
  const std::shared_ptr<oBoardShape> shape = board->GetBoardShape();
  int announced = 0;
  // A signal from another shape adds 100, so it can't pass for the expected 1. The lambda refers
  // to locals of the test, so the connection has to be cut before they go.
  const QMetaObject::Connection connection = QObject::connect(
      GetSettingsObserver(), &cLegacyObserverHelper::BoardShapeChanged,
      [&](const oBoardShape* source) { announced += source == shape.get() ? 1 : 100; });

  {
    const cScopedSetting off("Brd.DetectBoardShape", "0");
    shape->Invalidate();
    EXPECT_FALSE(shape->GetOutline());
    EXPECT_TRUE(shape->GetInnerContours().empty());
    EXPECT_TRUE(shape->IsCurrent());
    EXPECT_EQ(announced, 0) << "nothing detected, nothing announced";
  }

  // Needed because the empty result from the block above counts as current.
  shape->Invalidate();
  EXPECT_TRUE(shape->GetOutline());
  EXPECT_EQ(shape->GetInnerContours().size(), 0u);
  EXPECT_TRUE(shape->GetOutline());
  EXPECT_EQ(announced, 1) << "one detection, read three times";
  shape->Invalidate();
  shape->GetInnerContours();
  EXPECT_EQ(announced, 2);
  QObject::disconnect(connection);
}

// An edit on layer 20 or 46 makes the shape stale, one on layer 21 doesn't. A contour read earlier
// is held by its own pointer and doesn't change with later detections.
TEST(BoardShape, EditsOnTheOutlineLayersMakeItStaleAndHeldContoursStayReadable)
{
  cMessageAnswers answers;
  oDrawing drawing;
  drawing.InitNewDrawing(QStringLiteral("b"), emBoard);
  oBoard* board = drawing.GetBoard();
  drawing.BeginUndoStep(QStringLiteral("outline"));
  board->AddRectangleOutline(0, 0, 100 * kShapeMm, 80 * kShapeMm);
  drawing.EndUndoStep();
  const std::shared_ptr<oBoardShape> shape = board->GetBoardShape();
  const oBoardShape::tContour held = shape->GetOutline();
  ASSERT_TRUE(held);

  for (const auto& [layer, invalidates] : {std::pair<int, bool>{21, false}, {20, true}, {46, true}}) {
    // Reads first so that the shape is current before the edit; otherwise a stale one from the
    // previous round would pass for the effect of this edit. The same goes for the read before the
    // delete.
    shape->GetOutline();
    drawing.BeginUndoStep(QStringLiteral("add"));
    auto* wire = new oWire();
    wire->Set(10 * kShapeMm, 10 * kShapeMm, 20 * kShapeMm, 10 * kShapeMm, 0, layer, 0);
    board->Add(wire);
    drawing.EndUndoStep();
    EXPECT_EQ(shape->IsCurrent(), !invalidates) << "insert on " << layer;
    shape->GetOutline();
    drawing.BeginUndoStep(QStringLiteral("delete"));
    EXPECT_EQ(board->DeleteChild(wire), 1);
    drawing.EndUndoStep();
    EXPECT_EQ(shape->IsCurrent(), !invalidates) << "delete on " << layer;
  }
  // The contour from before the edits is still whole.
  EXPECT_EQ(held->GetBoundingBox(), cBox(0, 0, 100 * kShapeMm, 80 * kShapeMm));
  EXPECT_EQ(held->GetCount(), 5);
  QPainterPath path;
  // By now the added wires are deleted again, so the path is the plain rectangle.
  shape->AddToPainterPath(path);
  EXPECT_EQ(path.boundingRect(), QRectF(0, 0, 100 * kShapeMm, 80 * kShapeMm));
}

// The arc's centre is (-15, 15) and its radius 15 sqrt 2, about 21.21 mm. The hole at (3, 3) is
// 21.63 mm from that centre, so 0.42 mm from the arc, less than its radius of 1.6 mm: it crosses.
// The hole at (10, 15) is 25 mm away, which leaves 3.79 mm.
TEST(BoardShape, AnOutlineClosedByAnArcIsFoundUnlessAHoleCrossesTheArc)
{
  // Three straight sides and a quarter arc from (0 30) back to (0 0) whose middle lies
  // 15 (sqrt 2 - 1) mm inside the left side, as in the design fixture, whose hole at
  // (3 3) of 3.2 mm reaches over the arc.
  const double depth = 15 * (std::sqrt(2.0) - 1);
  const struct {
    const char* name;
    int32_t holeX, holeY;  // in millimetres; no hole for 0 0
    bool hasOutline;
  } cases[] = {
      {"the arc alone", 0, 0, true},
      {"a hole well inside", 10, 15, true},
      {"the fixture's hole, crossing the arc", 3, 3, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    oDrawing drawing;
    drawing.InitNewDrawing(QStringLiteral("b"), emBoard);
    oBoard* board = drawing.GetBoard();
    AddWire(*board, 0, 0, 50 * kShapeMm, 0, 20);
    AddWire(*board, 50 * kShapeMm, 0, 50 * kShapeMm, 30 * kShapeMm, 20);
    AddWire(*board, 50 * kShapeMm, 30 * kShapeMm, 0, 30 * kShapeMm, 20);
    // Closes the chain from (0, 30) to (0, 0); a positive angle would bulge out of the board
    // instead.
    AddArc(board, 0, 30 * kShapeMm, 0, 0, -90, 20);
    if (c.holeX || c.holeY)
      AddHole(board, c.holeX * kShapeMm, c.holeY * kShapeMm, int32_t(3.2 * kShapeMm));
    const std::shared_ptr<oBoardShape> shape = board->GetBoardShape();
    shape->Invalidate();
    const oBoardShape::tContour outline = shape->GetOutline();
    EXPECT_EQ(shape->GetInnerContours().size(), size_t(c.holeX || c.holeY ? 1 : 0));
    ASSERT_EQ(bool(outline), c.hasOutline);
    if (!outline)
      continue;
    const cBox box = outline->GetBoundingBox();
    EXPECT_NEAR(box.left, 0, 0.02 * kShapeMm);
    EXPECT_NEAR(box.bottom, 0, 0.02 * kShapeMm);
    EXPECT_NEAR(box.right, 50 * kShapeMm, 0.02 * kShapeMm);
    EXPECT_NEAR(box.top, 30 * kShapeMm, 0.02 * kShapeMm);
    // Looks at the middle third of the height, since the corners at y 0 and 30 have an x of up to
    // 50 mm. The result should be near 6.21 mm.
    int32_t deepest = 0;
    for (const tPoint& point : Corners(outline.get()))
      if (point.y > 10 * kShapeMm && point.y < 20 * kShapeMm)
        deepest = std::max(deepest, point.x);
    EXPECT_NEAR(deepest, depth * kShapeMm, 0.05 * kShapeMm) << "the arc bulges into the board";
  }

  // The fixture itself: the same outline and hole, so no outline, but the hole and the
  // one of Q1's package.
  const QString text = QString::fromUtf8(ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/design.brd")));
  BoardFileTest::tLoadedBoard loaded = BoardFileTest::LoadBoard(text);
  ASSERT_NE(loaded.Board(), nullptr) << loaded.report.toStdString();
  const std::shared_ptr<oBoardShape> shape = loaded.Board()->GetBoardShape();
  shape->Invalidate();
  EXPECT_EQ(shape->GetOutline(), nullptr);
  EXPECT_EQ(shape->GetInnerContours().size(), 2u);
}

// A milling contour around the drill of a through-hole pad that stays within the pad's
// copper on both sides is a plated slot, wherever the element lies and however it is
// turned; a contour beside the pads, and one around a pad that reaches beyond its
// copper, are cut-outs the board house mills without plating.
TEST(BoardShape, MillingAroundAPadWithinItsCopperIsAPlatedSlot)
{
  // An oblong 0.6 mm slot 1.7 mm long around a long pad 1 x 2 mm standing upright, the
  // same slot round a round pad of 1 mm that it outgrows, and one with no pad.
  const auto slot = [](double x, double y) {
    // %1 and %2 are the left and right side, %3 and %4 the ends of the straight parts. The sides
    // are 1.1 mm long and 0.6 mm apart, and the two half circles of 0.3 mm radius add 0.6 mm,
    // which gives 1.7 mm.
    return QStringLiteral("<wire x1=\"%1\" y1=\"%3\" x2=\"%1\" y2=\"%4\" width=\"0\" layer=\"46\"/>\n"
                          "<wire x1=\"%1\" y1=\"%4\" x2=\"%2\" y2=\"%4\" width=\"0\" layer=\"46\" curve=\"-180\"/>\n"
                          "<wire x1=\"%2\" y1=\"%4\" x2=\"%2\" y2=\"%3\" width=\"0\" layer=\"46\"/>\n"
                          "<wire x1=\"%2\" y1=\"%3\" x2=\"%1\" y2=\"%3\" width=\"0\" layer=\"46\" curve=\"-180\"/>\n")
        .arg(x - 0.3)
        .arg(x + 0.3)
        .arg(y - 0.55)
        .arg(y + 0.55);
  };
  // The slot leaves 0.2 mm of copper beside it and 0.15 mm at the ends of the upright 1 x 2 mm
  // pad. On the round pad it reaches 0.85 mm from the centre, beyond the copper's 0.5 mm.
  const QString package = QStringLiteral("<package name=\"LEGS\">\n"
                                         "<pad name=\"1\" x=\"0\" y=\"0\" drill=\"0.6\" diameter=\"1\" shape=\"long\" rot=\"R90\"/>\n"
                                         "<pad name=\"2\" x=\"3\" y=\"0\" drill=\"0.6\" diameter=\"1\" shape=\"round\"/>\n") +
                          slot(0, 0) + slot(3, 0) + slot(6, 0) + QStringLiteral("</package>\n");
  // padX and padY place the element. Pad 1 is at the package's origin, so the plated slot must be
  // centred there for any turn or mirroring.
  const struct {
    const char* rotation;
    double padX, padY;
  } cases[] = {{"R0", 20, 30}, {"R90", 20, 30}, {"R45", 20, 30}, {"MR0", 20, 30}, {"R180", 40, 10}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rotation);
    const QString text = BoardFileTest::BoardDocument([&](const QString& empty) {
      QString body = empty;
      body.replace(QLatin1String("<libraries>\n</libraries>\n"),
                   QLatin1String("<libraries>\n<library name=\"lib\">\n<packages>\n") + package +
                       QLatin1String("</packages>\n</library>\n</libraries>\n"));
      body.replace(QLatin1String("<elements>\n</elements>\n"),
                   QStringLiteral("<elements>\n<element name=\"J1\" library=\"lib\" package=\"LEGS\" value=\"\" "
                                  "x=\"%1\" y=\"%2\" rot=\"%3\"/>\n</elements>\n")
                       .arg(c.padX)
                       .arg(c.padY)
                       .arg(QLatin1String(c.rotation)));
      return body;
    });
    cMessageAnswers answers;
    BoardFileTest::tLoadedBoard loaded = BoardFileTest::LoadBoard(text);
    ASSERT_TRUE(loaded.Board()) << loaded.report.toStdString();
    const std::shared_ptr<oBoardShape> shape = loaded.Board()->GetBoardShape();
    const std::vector<oBoardShape::tContour> inner = shape->GetInnerContours();
    // All three slots are inner contours, plated or not. Nothing is drawn on layer 20, so they are
    // found without an outline around them.
    ASSERT_EQ(inner.size(), 3u);
    const std::vector<oBoardShape::tContour> plated = shape->GetPlatedSlots();
    ASSERT_EQ(plated.size(), 1u);
    // Compares pointers, so the plated slot must be the same contour object as in the inner list,
    // not an equal copy.
    EXPECT_NE(std::find(inner.begin(), inner.end(), plated[0]), inner.end()) << "one of the inner contours";
    const cBox box = plated[0]->GetBoundingBox();
    EXPECT_NEAR((box.left + box.right) / 2.0, c.padX * kShapeMm, 0.01 * kShapeMm) << "the slot of the long pad";
    EXPECT_NEAR((box.bottom + box.top) / 2.0, c.padY * kShapeMm, 0.01 * kShapeMm);
  }
}
