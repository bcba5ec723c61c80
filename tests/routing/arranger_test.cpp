// The item arranger on rectangles of a board in an editor window: each rectangle's box
// is its extent, so the targets and offsets of every arrangement can be read off the
// corners, and every move goes through the object mover as ALIGN's would.
#include "../commands/edit_board.h"
#include "model/o_board.h"
#include "model/o_elemen.h"
#include "model/o_signal.h"
#include "model/o_wire.h"
#include "model/o_rectangle.h"
#include "routing/arranger.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace ArrangerTest {

using EditBoard::Mm;

using Offsets = std::vector<std::pair<int32_t, int32_t>>;

struct tSpan {
  int32_t low, high;
};

class tArrangerBoard : public EditBoard::tEditBoard
{
public:
  tArrangerBoard() : tEditBoard(false) {}

  // A rectangle on tPlace, 10 units high, from x1 to x2 at the height y.
  oRectangle* Add(int32_t x1, int32_t x2, int32_t y = 0, int32_t height = 10, bool locked = false)
  {
    auto* rectangle = new oRectangle();
    rectangle->Set(x1, y, x2, y + height, 21, cRotation());
    rectangle->SetLockedFlag(locked);
    board()->Add(rectangle);
    rectangles.push_back(rectangle);
    arranger.AddObject(rectangle);
    return rectangle;
  }
  std::vector<int32_t> Lefts() const
  {
    std::vector<int32_t> lefts;
    for (const oRectangle* rectangle : rectangles)
      lefts.push_back(rectangle->GetX1());
    return lefts;
  }
  std::vector<int32_t> Bottoms() const
  {
    std::vector<int32_t> bottoms;
    for (const oRectangle* rectangle : rectangles)
      bottoms.push_back(rectangle->GetY1());
    return bottoms;
  }
  // The offsets every item recorded, in the order of addition.
  Offsets LastMoves()
  {
    Offsets moves;
    for (const oRectangle* rectangle : rectangles)
      for (int i = 0; i < arranger.Count(); ++i)
        if (arranger.GetItem(i).GetObject() == rectangle)
          moves.push_back(arranger.GetItem(i).GetMoves().empty() ? std::make_pair(-1, -1)
                                                                   : arranger.GetItem(i).GetMoves().back());
    return moves;
  }

  std::vector<oRectangle*> rectangles;
  cItemArranger arranger;
};


TEST(ItemArranger, AlignmentsMoveEveryItemToTheTargetOfTheUnionBox)
{
  const struct {
    const char* what;
    bool (cItemArranger::*operation)();
    std::vector<int32_t> lefts, bottoms;
    Offsets offsets;
  } cases[] = {
    // Left edges 0, 100, 250 with widths 50, 30, 20; bottoms 0, 40, 10 with height 10.
    {"left", &cItemArranger::AlignLeft, {0, 0, 0}, {0, 40, 10}, {{0, 0}, {-100, 0}, {-250, 0}}},
    {"right", &cItemArranger::AlignRight, {220, 240, 250}, {0, 40, 10}, {{220, 0}, {140, 0}, {0, 0}}},
    {"top", &cItemArranger::AlignTop, {0, 100, 250}, {40, 40, 40}, {{0, 40}, {0, 0}, {0, 30}}},
    {"bottom", &cItemArranger::AlignBottom, {0, 100, 250}, {0, 0, 0}, {{0, 0}, {0, -40}, {0, -10}}},
    // The union runs from 0 to 270: the centre 135; item centres 25, 115, 260.
    {"centres x", &cItemArranger::AlignCentersX, {110, 120, 125}, {0, 40, 10}, {{110, 0}, {20, 0}, {-125, 0}}},
    // The union runs from 0 to 50: the centre 25; item centres 5, 45, 15.
    {"centres y", &cItemArranger::AlignCentersY, {0, 100, 250}, {20, 20, 20}, {{0, 20}, {0, -20}, {0, 10}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tArrangerBoard b;
    b.Add(0, 50, 0);
    b.Add(100, 130, 40);
    b.Add(250, 270, 10);
    EXPECT_TRUE((b.arranger.*c.operation)());
    EXPECT_EQ(b.Lefts(), c.lefts);
    EXPECT_EQ(b.Bottoms(), c.bottoms);
    EXPECT_EQ(b.LastMoves(), c.offsets);
    b.arranger.UndoLastMoves();
    EXPECT_EQ(b.Lefts(), (std::vector<int32_t>{0, 100, 250}));
    EXPECT_EQ(b.Bottoms(), (std::vector<int32_t>{0, 40, 10}));
  }
}

TEST(ItemArranger, CentresAreHalvedTowardZero)
{
  // Bounds -5 to 0: the target is -2, not -3. The items' centres are (-5 + -2) / 2 = -3,
  // not -4, and (-1 + 0) / 2 = 0, not -1.
  tArrangerBoard b;
  b.Add(-5, -2);
  b.Add(-1, 0);
  EXPECT_EQ(b.arranger.GetCenterX(), -2);
  EXPECT_EQ(b.arranger.GetItem(0).GetCenterX(), -3);
  EXPECT_EQ(b.arranger.GetItem(1).GetCenterX(), 0);
  EXPECT_TRUE(b.arranger.AlignCentersX());
  EXPECT_EQ(b.LastMoves(), (Offsets{{1, 0}, {-2, 0}}));
  EXPECT_EQ(b.Lefts(), (std::vector<int32_t>{-4, -3}));
}

TEST(ItemArranger, DistributionSpreadsTheItemsWithEqualIntegerGaps)
{
  const struct {
    const char* what;
    std::vector<tSpan> spans;
    std::vector<int32_t> lefts;
  } cases[] = {
    // Total 60 over a span of 100: gap (100 - 60) / 2 = 20.
    {"three items", {{0, 10}, {40, 60}, {70, 100}}, {0, 30, 70}},
    // The list order does not matter: the items go in the order of their left edges.
    {"out of order", {{70, 100}, {0, 10}, {40, 60}}, {70, 0, 30}},
    // Overlapping items: total 90 over a span of 60, gap -15; each overlaps the next by 15.
    {"overlapping", {{0, 30}, {10, 40}, {30, 60}}, {0, 15, 30}},
    // Span - total = 7 over 3 gaps: gap 2, the last item ends 1 short of the right bound.
    {"truncated gap", {{0, 10}, {12, 22}, {30, 40}, {37, 47}}, {0, 12, 24, 36}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tArrangerBoard b;
    for (const tSpan& span : c.spans)
      b.Add(span.low, span.high);
    EXPECT_TRUE(b.arranger.DistributeHorizontally());
    EXPECT_EQ(b.Lefts(), c.lefts);
    // The same spans stood on end distribute vertically alike.
    tArrangerBoard v;
    for (const tSpan& span : c.spans)
      v.Add(0, 10, span.low, span.high - span.low);
    EXPECT_TRUE(v.arranger.DistributeVertically());
    EXPECT_EQ(v.Bottoms(), c.lefts);
  }
}

TEST(ItemArranger, DistributionNeedsThreeItems)
{
  tArrangerBoard b;
  b.Add(0, 10);
  b.Add(40, 60);
  const QString before = b.BoardXml();
  EXPECT_FALSE(b.arranger.DistributeHorizontally());
  EXPECT_FALSE(b.arranger.DistributeVertically());
  EXPECT_EQ(b.BoardXml(), before);
  EXPECT_EQ(b.LastMoves(), (Offsets{{-1, -1}, {-1, -1}})) << "no move recorded";
}

TEST(ItemArranger, AnItemAddedTwiceMovesTwice)
{
  tArrangerBoard b;
  b.Add(0, 10);
  oRectangle* twice = b.Add(100, 110);
  b.arranger.AddObject(twice);
  EXPECT_EQ(b.arranger.Count(), 3);
  EXPECT_TRUE(b.arranger.AlignLeft());
  // Both items of the second rectangle were measured at 100 and moved by -100.
  EXPECT_EQ(twice->GetX1(), -100);
  b.arranger.UndoLastMoves();
  EXPECT_EQ(b.Lefts(), (std::vector<int32_t>{0, 100}));
}

TEST(ItemArranger, ALockedObjectStaysButCountsAsMoved)
{
  tArrangerBoard b;
  b.Add(0, 10);
  b.Add(40, 50, 0, 10, true);
  b.Add(70, 100);
  EXPECT_TRUE(b.arranger.DistributeHorizontally());
  // Total 50 over a span of 100: gap 25. The locked second item stays at 40; the third is
  // placed as if it had gone to 35.
  EXPECT_EQ(b.Lefts(), (std::vector<int32_t>{0, 40, 70}));
  EXPECT_EQ(b.LastMoves(), (Offsets{{0, 0}, {-5, 0}, {0, 0}}));
  b.arranger.UndoLastMoves();
  EXPECT_EQ(b.Lefts(), (std::vector<int32_t>{0, 40, 70}));
}

TEST(ItemArranger, UndoingWalksBackThroughTheOperations)
{
  tArrangerBoard b;
  b.Add(0, 50, 0);
  b.Add(100, 130, 40);
  b.Add(250, 270, 10);
  const QString before = b.BoardXml();
  b.arranger.UndoLastMoves();
  EXPECT_EQ(b.BoardXml(), before) << "nothing to undo yet";
  EXPECT_TRUE(b.arranger.AlignLeft());
  const QString left = b.BoardXml();
  EXPECT_TRUE(b.arranger.AlignTop());
  b.arranger.UndoLastMoves();
  EXPECT_EQ(b.BoardXml(), left);
  b.arranger.UndoLastMoves();
  EXPECT_EQ(b.BoardXml(), before);
}

TEST(ItemArranger, TheGridMovesEachReferencePointOntoIt)
{
  tArrangerBoard b;
  const int32_t mm = EditBoard::Mm(1);
  // Centres (0.3 mm, 0.05 mm) and (1.6 mm, 2.5 mm) on the fixture's 1 mm grid.
  b.Add(-mm / 5, mm * 4 / 5, 0, mm / 10);
  b.Add(mm, mm * 11 / 5, 2 * mm, mm);
  EXPECT_TRUE(b.arranger.AlignToGrid(b.drawing()->GetSettings().GetGridSnap()));
  EXPECT_EQ(b.rectangles[0]->GetCenterX(), 0);
  EXPECT_EQ(b.rectangles[0]->GetCenterY(), 0);
  EXPECT_EQ(b.rectangles[1]->GetCenterX(), 2 * mm);
  EXPECT_EQ(b.rectangles[1]->GetCenterY() % mm, 0);
}

TEST(ItemArranger, ItsOwnExtentIsAlwaysEmpty)
{
  tArrangerBoard b;
  EXPECT_TRUE(b.arranger.GetExtent().IsEmpty());
  b.Add(0, 50);
  b.Add(100, 130);
  EXPECT_EQ(b.arranger.GetExtent(), EmptyBox);
  EXPECT_EQ(b.arranger.GetWidth(), 130);
  EXPECT_EQ(b.arranger.GetItemsWidth(), 80);
}

// Aligned in mode 0, an element's track keeps its angles: it leaves the moved pad level
// and meets its stationary end at 45 degrees, where a free move would slant it.
TEST(ItemArranger, AnAlignedElementsTrackKeepsItsAngles)
{
  tArrangerBoard b;
  oElement* r1 = b.Element("R1");
  b.arranger.AddObject(r1);
  b.Add(Mm(40), Mm(44), Mm(23), Mm(1));
  EXPECT_TRUE(b.arranger.AlignTop());
  int32_t x = 0, y = 0;
  r1->GetCenter(x, y);
  ASSERT_GT(y, Mm(20)) << "R1 moved up";
  const tPoint pad(x + Mm(1), y), far(Mm(29), Mm(20));
  bool reachesPad = false, reachesFar = false;
  int wires = 0;
  for (cObjectListIterator it(const_cast<cObjectList&>(b.Signal("S1")->GetChildren())); oAny* child = it.Current();
       it.Next()) {
    const oWire* wire = child->ToWire();
    if (!wire || wire->IsAirWire())
      continue;
    ++wires;
    const int64_t dx = int64_t(wire->x2) - wire->x1, dy = int64_t(wire->y2) - wire->y1;
    EXPECT_TRUE(dx == 0 || dy == 0 || std::llabs(dx) == std::llabs(dy))
        << "a slanted wire " << wire->x1 << "," << wire->y1 << " " << wire->x2 << "," << wire->y2;
    reachesPad = reachesPad || wire->OneEnd() == pad || wire->OtherEnd() == pad;
    reachesFar = reachesFar || wire->OneEnd() == far || wire->OtherEnd() == far;
  }
  EXPECT_GE(wires, 2);
  EXPECT_TRUE(reachesPad);
  EXPECT_TRUE(reachesFar);
}

} // namespace ArrangerTest
