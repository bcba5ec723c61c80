#include "model/o_boardshape.h"

#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_wire.h"

#include "message_answers.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

void AddRectangle(oAny* owner, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int layer = 20)
{
  const int32_t corners[][4] = {{x1, y1, x2, y1}, {x2, y1, x2, y2}, {x2, y2, x1, y2}, {x1, y2, x1, y1}};
  for (const auto& c : corners) {
    auto* wire = new oWire(owner);
    wire->Set(c[0], c[1], c[2], c[3], 0, layer, 0);
    owner->Insert(wire);
  }
}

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
  shape->Invalidate();
  const cContour* outline = shape->GetOutline();
  ASSERT_TRUE(outline);
  EXPECT_EQ(outline->GetBoundingBox(), cBox(0, 0, 1000, 800));
  EXPECT_EQ(Corners(outline).size(), 5u) << "four corners, closed";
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
