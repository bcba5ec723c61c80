#include "ar_job_fixture.h"
#include "autorouter/armain.h"
#include "autorouter/arpaint.h"
#include "autorouter/arstruct.h"
#include "checks/dfvias.h"
#include "geometry/contour.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

namespace {

constexpr int32_t kPaintGrid = 16000; // 0.05 mm
constexpr int32_t kPaintMm = 320000;

// A job of the top and bottom layer on a grid of 0.05 mm whose cell k has its centre at
// k grids; no design rules, so the clearances are 0 and only the job's sizes count.
struct tPaintBoard {
  cAutoMain job{0};
  tArPassParams& w = job.WorkingRecord();

  explicit tPaintBoard(int cells = 80)
  {
    EXPECT_TRUE(ArSetupTwoLayers(job, kPaintGrid));
    w.wireWidth = 32000;
    EXPECT_TRUE(job.matrix.AllocMatrix(cells, cells, 1));
    job.layout = NewLayout(job);
  }

  tSignal* Signal(int number, int segments)
  {
    tSignal* signal = NewSignal(job, *job.layout, number, 0, false);
    for (int i = 0; i < segments; ++i)
      NewSegmentLocked(job, signal->segments);
    SetSignalFlags(*signal, kSegKindMask, kSegObstacle);
    return signal;
  }

  std::vector<uint8_t> Bytes() const { return ArMatrixBytes(job.matrix); }
  bool AnyCost() const
  {
    for (int l = 0; l < job.matrix.Layers(); ++l)
      for (int y = 0; y <= job.matrix.MaxY(); ++y)
        for (int x = 0; x <= job.matrix.MaxX(); ++x)
          if (job.matrix.GetCost(x, y, l) != 0)
            return true;
    return false;
  }
};

// A closed square contour of side cells grids with its lower left corner at cell c.
tContourList PaintSquare(int c, int side)
{
  tContourList list(NewContour(16));
  const int32_t a = c * kPaintGrid, b = (c + side) * kPaintGrid;
  list->count = 0;
  list->flags = cContour::PolygonStart;
  list->AddPoint(a, a);
  list->AddPoint(a, b);
  list->AddPoint(b, b);
  list->AddPoint(b, a);
  list->AddPoint(a, a);
  list->Close(-1);
  return list;
}

} // namespace

TEST(ArPaint, AViaKeepsClearOfItsDrillTheRulesDrillDistance)
{
  // Drill 0.8 mm, diameter 1 mm, drill distance 0.3 mm, the job's via drill 0.4 mm:
  // vias keep 0.2 + 0.3 + 0.4 - 0.5 = 0.4 mm from the copper, far more than the via
  // to via clearance of 0 and the job's via size.
  tPaintBoard board;
  board.w.viaDrill = 128000;
  board.job.ruleDrillDistance = 96000;
  tSignal* signal = board.Signal(1, 1);
  AddVia(board.job, *signal->segments, 40 * kPaintGrid, 40 * kPaintGrid, kPaintMm, kPaintMm, 256000, 0, 1, 1);
  ASSERT_TRUE(AddSignalToMatrix(board.job, *signal));
  for (int l = 0; l < 2; ++l)
    for (int d = 0; d <= 25; ++d) {
      SCOPED_TRACE(testing::Message() << "layer " << l << ", " << d << " cells right of the centre");
      const uint8_t state = board.job.matrix.GetCell(40 + d, 40, l);
      // Copper to 0.5 mm + half the job's wire width (11 cells), vias to 0.9 mm (18).
      if (d <= 10)
        EXPECT_EQ(state & 0x03, 1);
      if (d >= 12)
        EXPECT_EQ(state & 0x03, 0);
      if (d <= 17)
        EXPECT_EQ((state & 0x30) >> 4, 1);
      if (d >= 19)
        EXPECT_EQ(state & 0x30, 0);
    }
}

TEST(ArPaint, PadAndSmdImpactsOnlyWithTheirCostFactors)
{
  struct tCase {
    const char* name;
    int padImpact, smdImpact;
    bool costs;
  };
  const tCase cases[] = {
      {"the Optimize3 factors paint no impact", 0, 0, false},
      {"a pad impact paints rings", 6, 0, true},
      {"an SMD impact paints rows", 0, 6, true},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    tPaintBoard board;
    board.w.cfPadImpact = c.padImpact;
    board.w.cfSmdImpact = c.smdImpact;
    board.w.PrefDir[0] = 10;
    tSignal* signal = board.Signal(1, 2);
    uint16_t rotation = 0;
    AddPad(board.job, *signal->segments, 20 * kPaintGrid, 20 * kPaintGrid, 96000, 96000, 96000, 48000, 1, 1,
           rotation, 0);
    AddSmd(board.job, *signal->segments->next, 50 * kPaintGrid, 50 * kPaintGrid, 160000, 64000, 0, 0,
           rotation, 0);
    AddSignalToMatrix(board.job, *signal);
    EXPECT_EQ(board.AnyCost(), c.costs);
  }
}

TEST(ArPaint, RemovingASignalRightAfterAddingItRestoresEveryByte)
{
  tPaintBoard board;
  board.w.cfPadImpact = 4;
  board.w.cfSmdImpact = 3;
  board.w.cfHugging = 2;
  board.w.cfAvoid = 5;
  board.w.cfPolygon = 1;
  board.w.cfNonPref = 1;
  board.w.PrefDir[0] = 10;
  board.w.PrefDir[1] = 8;
  // An obstacle already in the matrix, under part of the signal.
  tSignal* other = board.Signal(2, 1);
  AddWire(board.job, *other->segments, 10 * kPaintGrid, 30 * kPaintGrid, 70 * kPaintGrid, 30 * kPaintGrid,
          32000, 0, false);
  BuildMatrix(board.job, *board.job.layout);

  tSignal* signal = board.Signal(1, 2);
  tSegment& a = *signal->segments;
  tSegment& b = *signal->segments->next;
  uint16_t rotation = 0;
  AddPad(board.job, a, 20 * kPaintGrid, 20 * kPaintGrid, 96000, 80000, 96000, 48000, 1, 1, rotation, 0);
  AddSmd(board.job, b, 50 * kPaintGrid, 50 * kPaintGrid, 160000, 64000, 1, 20, rotation, 0);
  AddWire(board.job, a, 20 * kPaintGrid, 20 * kPaintGrid, 20 * kPaintGrid, 45 * kPaintGrid, 32000, 0, false);
  AddWire(board.job, a, 20 * kPaintGrid, 45 * kPaintGrid, 45 * kPaintGrid, 45 * kPaintGrid, 32000, 1, false);
  AddWire(board.job, b, 30 * kPaintGrid, 10 * kPaintGrid, 40 * kPaintGrid, 20 * kPaintGrid, 32000, 0, false);
  AddWire(board.job, b, 60 * kPaintGrid, 10 * kPaintGrid, 62 * kPaintGrid, 25 * kPaintGrid, 32000, 0, false)
      ->flags |= kObjRippedUp;
  AddVia(board.job, a, 45 * kPaintGrid, 45 * kPaintGrid, 80000, 80000, 40000, 0, 1, 1);
  AddCircle(board.job, b, 60 * kPaintGrid, 60 * kPaintGrid, 5 * kPaintGrid, 16000, 0);
  AddRect(board.job, b, 5 * kPaintGrid, 60 * kPaintGrid, 12 * kPaintGrid, 66 * kPaintGrid, 1, rotation);
  AddArc(board.job, b, 70 * kPaintGrid, 40 * kPaintGrid, 60 * kPaintGrid, 50 * kPaintGrid, 60 * kPaintGrid,
         40 * kPaintGrid, 32000, 1, true, true, false);
  tContourList square = PaintSquare(64, 8);
  AddPolygon(board.job, a, square.get(), 8000, 0, 1, false);

  const std::vector<uint8_t> before = board.Bytes();
  ASSERT_TRUE(AddSignalToMatrix(board.job, *signal));
  EXPECT_NE(board.Bytes(), before) << "the signal paints";
  EXPECT_TRUE(RemoveSignalFromMatrix(board.job, *signal));
  EXPECT_EQ(board.Bytes(), before);

  // Four times in the same cells saturate the counts: taking them back is not exact.
  for (int i = 0; i < 4; ++i)
    AddSignalToMatrix(board.job, *signal);
  EXPECT_TRUE(board.job.matrix.WireOverflow());
  bool exact = true;
  for (int i = 0; i < 4; ++i)
    exact = RemoveSignalFromMatrix(board.job, *signal) && exact;
  EXPECT_FALSE(exact);
}

TEST(ArPaint, APadsOwnPolygonAndAPourCostWhereTheyLieAndAnyOtherBlocks)
{
  struct tCase {
    const char* name;
    bool ownShape;
    uint8_t pour;
    bool costs;
  };
  const tCase cases[] = {{"part of a pad's shape", true, 0, true},
                         {"a pour of the signal, poured again after the job", false, kArPourYields, true},
                         {"a polygon of copper", false, 0, false}};
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    tPaintBoard board;
    board.w.cfPolygon = 7;
    tSignal* signal = board.Signal(1, 1);
    tContourList square = PaintSquare(30, 20);
    AddPolygon(board.job, *signal->segments, square.get(), 0, 0, 0, c.ownShape)->pour = c.pour;
    AddSignalToMatrix(board.job, *signal);
    int blocked = 0, costly = 0, inside = 0;
    for (int y = 0; y <= board.job.matrix.MaxY(); ++y)
      for (int x = 0; x <= board.job.matrix.MaxX(); ++x) {
        blocked += (board.job.matrix.GetCell(x, y, 0) & 0x33) != 0;
        const bool in = x > 31 && x < 49 && y > 31 && y < 49;
        inside += in;
        costly += in && board.job.matrix.GetCost(x, y, 0) >= 7;
      }
    if (c.costs) {
      EXPECT_EQ(blocked, 0) << "no keep-out for wires or vias";
      EXPECT_EQ(costly, inside) << "every cell of its area costs cfPolygon";
    } else {
      EXPECT_GE(blocked, inside);
      EXPECT_EQ(costly, 0);
    }
    EXPECT_EQ(board.job.matrix.GetCell(40, 40, 1), 0) << "nothing on the other layer";
  }
}

// To its own signal a pour stays what it was: its area is the connection's target.
TEST(ArPaint, APourIsATargetOfItsOwnSignal)
{
  for (uint8_t pour : {uint8_t(0), uint8_t(kArPourYields)}) {
    SCOPED_TRACE(pour ? "a pour" : "a polygon");
    tPaintBoard board;
    tSignal* signal = board.Signal(1, 1);
    tContourList square = PaintSquare(30, 20);
    AddPolygon(board.job, *signal->segments, square.get(), 0, 0, 0, false)->pour = pour;
    SetChainFlags(*signal->segments, kSegKindMask, kSegTarget);
    AddSignalToMatrix(board.job, *signal);
    EXPECT_TRUE(board.job.paint.targetPainted);
    EXPECT_EQ(board.job.matrix.GetCell(40, 40, 0) & 0x0F, kArTerminal);
    EXPECT_EQ(board.job.matrix.GetCell(40, 40, 1), 0);
  }
}

// A plane lies on a layer the job does not route: to other signals it is nothing; to its
// own signal the cells of the routed layers where a via into it keeps inside its copper
// and clear of everything else become target cells, and painting it out again leaves
// the matrix as it was, whatever was painted since.
TEST(ArPaint, APlaneOnALayerNotRoutedIsAViaTargetOfItsOwnSignalOnly)
{
  tPaintBoard board;
  cViaSpanTable& spans = board.job.ViaSpanTable();
  SetViaSpanDefaults(spans);
  ASSERT_TRUE(SetViaSpanEntry(spans, 0, 1, MakeViaSpan(0, 1)));
  ASSERT_TRUE(SetViaSpanEntry(spans, 1, 0, MakeViaSpan(0, 1)));
  tSignal* other = board.Signal(2, 1);
  uint16_t rotation = 0;
  // A pad of another signal in the plane: no via of the plane's signal beside it.
  AddPad(board.job, *other->segments, 45 * kPaintGrid, 45 * kPaintGrid, 96000, 96000, 96000, 48000, 1, 1, rotation,
         0);
  AddSignalToMatrix(board.job, *other);
  const std::vector<uint8_t> withoutPlane = board.Bytes();
  tSignal* signal = board.Signal(1, 2);
  tContourList square = PaintSquare(30, 20);
  tArPolygon* plane = AddPolygon(board.job, *signal->segments, square.get(), 0, 0, 0, false);
  plane->pour = kArPourYields | kArPourPlane;
  plane->planeLayer = 2;
  AddPad(board.job, *signal->segments->next, 70 * kPaintGrid, 70 * kPaintGrid, 48000, 48000, 48000, 24000, 1, 1,
         rotation, 0);

  AddSignalToMatrix(board.job, *signal);
  RemoveSignalFromMatrix(board.job, *signal);
  EXPECT_EQ(board.Bytes(), withoutPlane) << "as an obstacle the plane paints nothing";

  SetChainFlags(*signal->segments, kSegKindMask, kSegTarget);
  SetChainFlags(*signal->segments->next, kSegKindMask, kSegStart);
  AddSignalToMatrix(board.job, *signal);
  EXPECT_TRUE(board.job.paint.targetPainted);
  const auto terminal = [&](int x, int y, int l) { return (board.job.matrix.GetCell(x, y, l) & 0x0F) == kArTerminal; };
  for (int l = 0; l < 2; ++l) {
    SCOPED_TRACE(testing::Message() << "router layer " << l);
    EXPECT_TRUE(terminal(35, 35, l));
    EXPECT_FALSE(terminal(30, 40, l)) << "on the plane's edge a via leaves its copper";
    EXPECT_FALSE(terminal(45, 45, l)) << "the other signal's pad";
    EXPECT_FALSE(terminal(46, 45, l)) << "beside the other signal's pad";
    EXPECT_FALSE(terminal(55, 55, l)) << "outside the plane";
  }
  int32_t x = 0, y = 0;
  bool differs = true;
  EXPECT_EQ(FindTerminalHit(board.job, *signal, 35, 35, 1, x, y, differs), signal->segments);
  EXPECT_EQ(board.job.paint.hitPlane, plane);
  EXPECT_FALSE(differs) << "the via stands on the cell";
  // The other signal taken out and put back meanwhile, as a rip-up does.
  RemoveSignalFromMatrix(board.job, *other);
  AddSignalToMatrix(board.job, *other);
  RemoveSignalFromMatrix(board.job, *signal);
  EXPECT_EQ(board.Bytes(), withoutPlane);
  EXPECT_FALSE(FindTerminalHit(board.job, *signal, 55, 55, 1, x, y, differs));
  EXPECT_EQ(board.job.paint.hitPlane, nullptr);
}

TEST(ArPaint, OnlyTheCellsWithinOneGridOfATargetPadsCentreBecomeTerminals)
{
  tPaintBoard board;
  tSignal* signal = board.Signal(1, 2);
  tSegment* target = signal->segments;
  target->flags = SetFlags(target->flags, kSegKindMask, kSegTarget);
  uint16_t rotation = 0;
  // A pad of ten cells across whose centre lies 0.3 and 0.2 grids beside a cell centre.
  const int32_t cx = 40 * kPaintGrid + 3 * kPaintGrid / 10, cy = 40 * kPaintGrid + 2 * kPaintGrid / 10;
  AddPad(board.job, *target, cx, cy, 10 * kPaintGrid, 10 * kPaintGrid, 10 * kPaintGrid, 4 * kPaintGrid, 1, 1,
         rotation, 0);
  AddSignalToMatrix(board.job, *signal);
  for (int l = 0; l < 2; ++l) {
    std::set<std::pair<int, int>> terminals;
    int viaBlocked = 0;
    for (int y = 0; y <= board.job.matrix.MaxY(); ++y)
      for (int x = 0; x <= board.job.matrix.MaxX(); ++x) {
        const uint8_t state = board.job.matrix.GetCell(x, y, l);
        if ((state & 0x0F) == 5)
          terminals.insert({x, y});
        viaBlocked += (state & 0x30) != 0;
      }
    EXPECT_EQ(terminals, (std::set<std::pair<int, int>>{{40, 40}, {41, 40}, {40, 41}, {41, 41}}))
        << "layer " << l;
    EXPECT_GT(viaBlocked, 50) << "the rest of the pad keeps vias off";
  }
}

TEST(ArPaint, TheHitTestFindsTheObjectUnderACell)
{
  tPaintBoard board;
  tSignal* signal = board.Signal(1, 2);
  uint16_t rotation = 0;
  AddPad(board.job, *signal->segments, 20 * kPaintGrid, 20 * kPaintGrid, 96000, 96000, 96000, 48000, 1, 1,
         rotation, 0);
  AddWire(board.job, *signal->segments->next, 40 * kPaintGrid, 10 * kPaintGrid, 40 * kPaintGrid,
          60 * kPaintGrid, 32000, 1, false);
  int32_t x = 0, y = 0;
  bool differs = false;
  EXPECT_EQ(FindTerminalHit(board.job, *signal, 21, 20, 0, x, y, differs), signal->segments);
  EXPECT_EQ(x, 20 * kPaintGrid);
  EXPECT_TRUE(differs) << "the pad's centre is not the cell's";
  EXPECT_EQ(FindTerminalHit(board.job, *signal, 40, 30, 1, x, y, differs), signal->segments->next);
  EXPECT_EQ(y, 30 * kPaintGrid) << "the point of the wire nearest to the cell";
  EXPECT_FALSE(differs);
  EXPECT_EQ(FindTerminalHit(board.job, *signal, 40, 30, 0, x, y, differs), nullptr)
      << "the wire is on layer 1";
  EXPECT_EQ(board.Bytes(), tPaintBoard().Bytes()) << "the hit test paints nothing";
}

// A connection that ends inside a pour meets it where it ends: the hit gives the cell's
// own centre, whatever an earlier hit test found, and nothing more is to be drawn.
TEST(ArPaint, AHitOnAPolygonsAreaLiesOnTheCellItself)
{
  const struct {
    const char* name;
    bool padHitFirst;
  } cases[] = {{"first hit test of the job", false}, {"after a hit on a pad far off", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tPaintBoard board;
    tSignal* signal = board.Signal(1, 2);
    uint16_t rotation = 0;
    AddPad(board.job, *signal->segments, 10 * kPaintGrid, 10 * kPaintGrid, 96000, 96000, 96000, 48000, 1, 1,
           rotation, 0);
    tContourList square = PaintSquare(30, 30);
    AddPolygon(board.job, *signal->segments->next, square.get(), 0, 0, 1, false);
    int32_t x = 0, y = 0;
    bool differs = false;
    if (c.padHitFirst) {
      ASSERT_EQ(FindTerminalHit(board.job, *signal, 11, 10, 0, x, y, differs), signal->segments);
      ASSERT_TRUE(differs);
    }
    EXPECT_EQ(FindTerminalHit(board.job, *signal, 45, 44, 1, x, y, differs), signal->segments->next);
    EXPECT_EQ(x, 45 * kPaintGrid);
    EXPECT_EQ(y, 44 * kPaintGrid);
    EXPECT_FALSE(differs);
  }
}

// A hit test of a polygon reads the record of its painting in the hit-test mode instead
// of rasterising its edges one by one until one reaches the cell: every cell of its
// box and around it gives the hit, the object and the position that the rasterising
// gives, edges at their nearest point, the area on the cell itself; the other layer
// gives none, and the matrix is left as it was.
TEST(ArPaint, AHitTestOfAPolygonFromItsRecordFindsWhatRasterisingItFinds)
{
  tPaintBoard board;
  tSignal* signal = board.Signal(1, 2);
  tContourList outer = PaintSquare(20, 30), inner = PaintSquare(30, 8);
  // A slanted edge: its nearest points are off the cell centres.
  outer->SetPoint(2, 50 * kPaintGrid + 7000, 47 * kPaintGrid + 3000);
  AddPolygon(board.job, *signal->segments, outer.get(), 8000, 0, 1, false);
  AddPolygon(board.job, *signal->segments->next, inner.get(), 4000, 0, 1, false);
  const std::vector<uint8_t> before = board.Bytes();
  struct tHit {
    const tSegment* segment;
    int32_t x, y;
    bool differs;
    bool operator==(const tHit& o) const
    {
      return segment == o.segment && (!segment || (x == o.x && y == o.y && differs == o.differs));
    }
  };
  auto hitAt = [&](int x, int y, int layer) {
    tHit hit{nullptr, 0, 0, false};
    hit.segment = FindTerminalHit(board.job, *signal, x, y, layer, hit.x, hit.y, hit.differs);
    return hit;
  };
  int hits = 0, edgeHits = 0;
  for (int layer : {0, 1})
    for (int y = 14; y <= 56; ++y)
      for (int x = 14; x <= 56; ++x) {
        // While a record is being taken, a polygon is rasterised straight into the cells.
        tArPaintLog taken;
        taken.maxX = taken.maxY = -1;
        board.job.repaintRecords.log = &taken;
        const tHit rasterised = hitAt(x, y, layer);
        board.job.repaintRecords.log = nullptr;
        const tHit recorded = hitAt(x, y, layer);
        ASSERT_TRUE(recorded == rasterised) << "cell " << x << "," << y << " on layer " << layer;
        hits += recorded.segment != nullptr;
        edgeHits += recorded.segment && recorded.differs;
        if (layer == 0)
          EXPECT_EQ(recorded.segment, nullptr) << "the polygons lie on layer 1";
      }
  EXPECT_GT(hits, 30 * 30) << "the area is hit";
  EXPECT_GT(edgeHits, 0) << "the edges are hit at their nearest points";
  EXPECT_GT(board.job.polygonCells.replayed, 0u) << "the hit tests read the records";
  EXPECT_EQ(board.Bytes(), before) << "a hit test paints nothing";
}

TEST(ArPaint, ObstacleWiresGiveTheCellsBesideThemABonus)
{
  struct tCase {
    const char* name;
    int x1, y1, x2, y2;
    // Cells expected to carry the bonus, and cells that must not.
    std::vector<std::pair<int, int>> bonus, none;
  };
  // The wire is 0.1 mm wide and the job's wire too: the keep-out reaches 0.1 mm (two
  // cells) to each side of the wire's axis.
  const tCase cases[] = {
      {"vertical", 40, 20, 40, 30, {{37, 20}, {37, 30}, {43, 25}}, {{37, 31}, {36, 25}, {44, 25}}},
      {"horizontal", 20, 40, 30, 40, {{20, 37}, {30, 43}, {25, 37}}, {{31, 37}, {25, 36}, {25, 44}}},
      {"at 30 degrees", 20, 20, 30, 26, {}, {{22, 24}, {28, 22}}},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    tPaintBoard board;
    board.w.cfHugging = 3;
    tSignal* signal = board.Signal(1, 1);
    AddWire(board.job, *signal->segments, c.x1 * kPaintGrid, c.y1 * kPaintGrid, c.x2 * kPaintGrid,
            c.y2 * kPaintGrid, 32000, 0, false);
    AddSignalToMatrix(board.job, *signal);
    for (const auto& cell : c.bonus)
      EXPECT_EQ(board.job.matrix.GetCost(cell.first, cell.second, 0), -3) << cell.first << "," << cell.second;
    for (const auto& cell : c.none)
      EXPECT_EQ(board.job.matrix.GetCost(cell.first, cell.second, 0), 0) << cell.first << "," << cell.second;
    if (c.bonus.empty())
      EXPECT_FALSE(board.AnyCost());
    RemoveSignalFromMatrix(board.job, *signal);
    EXPECT_FALSE(board.AnyCost()) << "the removal takes the bonus back";
  }
}

TEST(ArPaint, APolygonPaintedAgainFromItsRecordGivesTheCellsItsRasterisingGave)
{
  // The same adds and removes on two boards: one keeps the record of each painting and
  // paints from it the next time, the other forgets its records and rasterises again.
  struct tKindCase {
    const char* name;
    uint8_t kind;
    bool ownShape;
  };
  const tKindCase cases[] = {{"obstacle", kSegObstacle, false},
                             {"pad's own shape", kSegObstacle, true},
                             {"target", kSegTarget, false},
                             {"start", kSegStart, false}};
  for (const tKindCase& c : cases) {
    SCOPED_TRACE(c.name);
    tPaintBoard kept, fresh;
    tContourList shapes[2] = {PaintSquare(20, 30), PaintSquare(8, 9)};
    // A slanted edge gives runs of single cells besides the straight ones.
    shapes[1]->SetPoint(2, 19 * kPaintGrid + 7000, 17 * kPaintGrid + 3000);
    for (tPaintBoard* board : {&kept, &fresh}) {
      board->w.cfPolygon = 3;
      tSignal* signal = board->Signal(1, 2);
      for (const tContourList& shape : shapes)
        AddPolygon(board->job, *signal->segments, shape.get(), 4000, 0, 0, c.ownShape);
      uint16_t rotation = 0;
      AddPad(board->job, *signal->segments->next, 60 * kPaintGrid, 60 * kPaintGrid, 96000, 80000, 96000, 48000, 1, 1,
             rotation, 0);
      SetChainFlags(*signal->segments, kSegKindMask, c.kind);
    }
    for (int step = 0; step < 5; ++step) {
      SCOPED_TRACE(testing::Message() << "painting " << step);
      for (tPaintBoard* board : {&kept, &fresh}) {
        if (board == &fresh)
          board->job.polygonCells.Clear();
        tSignal& signal = *board->job.layout->signalList;
        if (step % 2 == 0)
          AddSignalToMatrix(board->job, signal);
        else
          RemoveSignalFromMatrix(board->job, signal);
      }
      EXPECT_EQ(kept.Bytes(), fresh.Bytes());
      EXPECT_EQ(kept.job.paint.startPainted, fresh.job.paint.startPainted);
      EXPECT_EQ(kept.job.paint.targetPainted, fresh.job.paint.targetPainted);
      EXPECT_EQ(kept.job.matrix.paintedX1, fresh.job.matrix.paintedX1);
      EXPECT_EQ(kept.job.matrix.paintedY2, fresh.job.matrix.paintedY2);
    }
    EXPECT_GT(kept.job.polygonCells.replayed, 0u) << "the kept records were painted from";
    EXPECT_EQ(fresh.job.polygonCells.replayed, 0u);
  }
}

TEST(ArPaint, APolygonPaintedUnderAClipKeepsARecordAndIsPaintedFromItAfterwards)
{
  // The same adds and removes on two boards: one under a clip, keeping its records; the
  // other without a clip, forgetting its records and rasterising every time. A painting
  // under a clip still records the whole polygon, so the paintings after it only replay,
  // and the tiles it may write get what the full painting gives, the others nothing.
  struct tClipCase {
    const char* name;
    // Whether tile (column, row) may be written.
    bool (*writable)(int column, int row);
  };
  const tClipCase clips[] = {
      {"the left half", [](int column, int) { return column < 5; }},
      {"every other tile", [](int column, int row) { return (column + row) % 2 == 0; }},
      {"one tile on an edge", [](int column, int row) { return column == 2 && row == 3; }},
  };
  const uint8_t kinds[] = {kSegObstacle, kSegTarget};
  for (const tClipCase& clip : clips)
    for (const bool ownShape : {false, true})
      for (const uint8_t kind : kinds) {
        SCOPED_TRACE(testing::Message() << clip.name << (ownShape ? ", pad's own shape" : "") << ", kind "
                                        << int(kind));
        tPaintBoard kept, fresh;
        tContourList shapes[2] = {PaintSquare(20, 30), PaintSquare(8, 9)};
        shapes[1]->SetPoint(2, 19 * kPaintGrid + 7000, 17 * kPaintGrid + 3000);
        const cArMatrix& m = kept.job.matrix;
        std::vector<uint8_t> tiles(size_t(m.TileCount()), 0);
        for (int row = 0; row < m.TileRows(); ++row)
          for (int column = 0; column < m.TileColumns(); ++column)
            tiles[size_t(row * m.TileColumns() + column)] = clip.writable(column, row) ? 1 : 0;
        for (tPaintBoard* board : {&kept, &fresh}) {
          board->w.cfPolygon = 3;
          tSignal* signal = board->Signal(1, 2);
          for (const tContourList& shape : shapes)
            AddPolygon(board->job, *signal->segments, shape.get(), 4000, 0, 0, ownShape);
          SetChainFlags(*signal->segments, kSegKindMask, kind);
        }
        kept.job.matrix.SetPaintClip(tiles.data());
        for (int step = 0; step < 3; ++step) {
          SCOPED_TRACE(testing::Message() << "painting " << step);
          fresh.job.polygonCells.Clear();
          for (tPaintBoard* board : {&kept, &fresh}) {
            tSignal& signal = *board->job.layout->signalList;
            if (step % 2 == 0)
              AddSignalToMatrix(board->job, signal);
            else
              RemoveSignalFromMatrix(board->job, signal);
          }
          int differing = 0, written = 0;
          for (int l = 0; l < m.Layers(); ++l)
            for (int y = 0; y <= m.MaxY(); ++y)
              for (int x = 0; x <= m.MaxX(); ++x) {
                const bool inside = tiles[size_t(m.TileOf(x, y))] != 0;
                const uint8_t state = inside ? fresh.job.matrix.GetCell(x, y, l) : 0;
                const int cost = inside ? fresh.job.matrix.GetCost(x, y, l) : 0;
                differing += kept.job.matrix.GetCell(x, y, l) != state || kept.job.matrix.GetCost(x, y, l) != cost;
                written += state != 0 || cost != 0;
              }
          EXPECT_EQ(differing, 0);
          if (step % 2 == 0)
            EXPECT_GT(written, 0) << "the clip leaves cells of the polygon to write";
        }
        EXPECT_GT(kept.job.polygonCells.recorded, 0u) << "a clipped painting leaves a record";
        EXPECT_GT(kept.job.polygonCells.replayed, 0u) << "the paintings after it replay the record";
        kept.job.matrix.SetPaintClip(nullptr);
      }
}

namespace {

// A signal with an object of every kind the painter rasterises from its outline, in two
// segments, and beside it an obstacle signal across part of it.
tSignal* PaintEveryOutline(tPaintBoard& board)
{
  cAutoMain& job = board.job;
  tSignal* other = board.Signal(2, 1);
  AddWire(job, *other->segments, 5 * kPaintGrid, 33 * kPaintGrid, 75 * kPaintGrid, 36 * kPaintGrid, 32000, 0, false);
  tSignal* signal = board.Signal(1, 2);
  tSegment& a = *signal->segments;
  tSegment& b = *signal->segments->next;
  const int32_t g = kPaintGrid;
  uint16_t rotation = 0;
  // Pads round, square, octagonal and long; one turned by an odd angle.
  AddPad(job, a, 12 * g, 12 * g, 96000, 80000, 96000, 48000, 1, 1, rotation, 0);
  AddPad(job, a, 24 * g + 5000, 12 * g + 3000, 96000, 96000, 96000, 48000, 0, 0, rotation, 0);
  rotation = 300;
  AddPad(job, b, 36 * g, 12 * g, 112000, 112000, 112000, 48000, 2, 2, rotation, 0);
  rotation = 0;
  AddPad(job, b, 50 * g, 12 * g, 96000, 96000, 96000, 48000, 3, 3, rotation, 0);
  // SMDs, one turned and rounded, one smaller than a grid, which stands on the cell
  // nearest to its centre.
  rotation = 512;
  AddSmd(job, a, 64 * g, 14 * g, 160000, 64000, 0, 30, rotation, 0);
  rotation = 0;
  AddSmd(job, b, 70 * g + 7000, 26 * g + 6000, 9000, 9000, 1, 0, rotation, 0);
  AddVia(job, a, 20 * g, 50 * g, 80000, 80000, 40000, 0, 1, 1);
  AddVia(job, b, 30 * g + 4000, 58 * g, 64000, 64000, 32000, 0, 1, 0)->flags |= kObjRippedUp;
  AddWire(job, a, 12 * g, 12 * g, 20 * g, 50 * g, 32000, 0, false);
  AddWire(job, a, 20 * g, 50 * g, 47 * g + 3000, 61 * g + 9000, 24000, 1, false);
  AddWire(job, b, 36 * g, 12 * g, 36 * g, 30 * g, 32000, 1, false)->flags |= kObjRippedUp;
  // A thin slanted track and a ripped-up one over it: the same outline, painted as an
  // obstacle and as a cost, whose runs without a cell centre only an obstacle fills.
  AddWire(job, b, 40 * g + 3000, 20 * g + 1000, 52 * g + 7000, 27 * g + 9000, 6000, 0, false);
  AddWire(job, b, 40 * g + 3000, 20 * g + 1000, 52 * g + 7000, 27 * g + 9000, 6000, 0, false)->flags |= kObjRippedUp;
  AddCircle(job, b, 60 * g, 60 * g, 5 * g, 16000, 0);
  AddCircle(job, b, 10 * g, 70 * g, 3 * g, 0, 1);
  rotation = 1024;
  AddRect(job, b, 55 * g, 40 * g, 62 * g, 46 * g, 1, rotation);
  AddArc(job, b, 76 * g, 44 * g, 66 * g, 54 * g, 66 * g, 44 * g, 32000, 0, true, true, false);
  return signal;
}

struct tPaintOutcome {
  std::vector<uint8_t> bytes;
  bool startPainted = false, targetPainted = false;
  int box[4] = {};
  std::vector<int> seeds, terminals;
  bool operator==(const tPaintOutcome& o) const
  {
    return bytes == o.bytes && startPainted == o.startPainted && targetPainted == o.targetPainted &&
           std::equal(box, box + 4, o.box) && seeds == o.seeds && terminals == o.terminals;
  }
};

tPaintOutcome PaintOutcome(tPaintBoard& board)
{
  cAutoMain& job = board.job;
  tPaintOutcome out;
  out.bytes = board.Bytes();
  out.startPainted = job.paint.startPainted;
  out.targetPainted = job.paint.targetPainted;
  const cArMatrix& m = job.matrix;
  out.box[0] = m.paintedX1;
  out.box[1] = m.paintedY1;
  out.box[2] = m.paintedX2;
  out.box[3] = m.paintedY2;
  tArSearchElement e;
  while (job.SearchSet() && job.SearchSet()->QueuePop(e))
    out.seeds.insert(out.seeds.end(), {e.cost, e.x, e.y, e.layer, e.direction, e.lastViaX, e.lastViaY});
  for (const tArOffGridTerminal& t : job.offGridTerminals)
    out.terminals.insert(out.terminals.end(), {t.column, t.row, t.layer, t.x, t.y});
  job.offGridTerminals.clear();
  return out;
}

} // namespace

// The same adds and removes on two boards, one painting each outline from the record of
// its first rasterising, the other rasterising every time: as an obstacle, as the start
// of a connection (its cells queued as seeds) and as a target with a terminal's cells,
// with and without a clip of the tiles to write, each painting leaves the same bytes,
// flags, painted box, seeds and off-grid terminals, and a hit test of every cell finds
// the same object at the same point.
TEST(ArPaint, AnOutlinePaintedFromItsRecordGivesTheCellsItsRasterisingGave)
{
  struct tKindCase {
    const char* name;
    uint8_t first, second;
  };
  const tKindCase kinds[] = {{"obstacle", kSegObstacle, kSegObstacle},
                             {"start and target", kSegStart, kSegTarget},
                             {"target and start", kSegTarget, kSegStart}};
  struct tClipCase {
    const char* name;
    bool (*writable)(int column, int row);
  };
  const tClipCase clips[] = {{"no clip", nullptr},
                             {"every other tile", [](int column, int row) { return (column + row) % 2 == 0; }},
                             {"the lower half", [](int, int row) { return row < 5; }}};
  for (const tKindCase& kind : kinds)
    for (const tClipCase& clip : clips) {
      SCOPED_TRACE(testing::Message() << kind.name << ", " << clip.name);
      tPaintBoard kept, fresh;
      fresh.job.keepOutlineCells = false;
      std::vector<uint8_t> tiles;
      for (tPaintBoard* board : {&kept, &fresh}) {
        board->w.cfPadImpact = 3;
        board->w.cfSmdImpact = 2;
        board->w.cfHugging = 2;
        board->w.cfAvoid = 5;
        tSignal* signal = PaintEveryOutline(*board);
        SetChainFlags(*signal->segments, kSegKindMask, kind.first);
        SetChainFlags(*signal->segments->next, kSegKindMask, kind.second);
        AddSignalToMatrix(board->job, *signal->next);
        // The search queue keeps the seeds of routed layers only.
        for (int l = 0; l < 16; ++l)
          board->job.matrix.SetLayerFlag(l, true);
        const cArMatrix& m = board->job.matrix;
        if (clip.writable && tiles.empty()) {
          tiles.assign(size_t(m.TileCount()), 0);
          for (int row = 0; row < m.TileRows(); ++row)
            for (int column = 0; column < m.TileColumns(); ++column)
              tiles[size_t(row * m.TileColumns() + column)] = clip.writable(column, row) ? 1 : 0;
        }
        if (clip.writable)
          board->job.matrix.SetPaintClip(tiles.data());
      }
      std::vector<uint8_t> previous = kept.Bytes();
      for (int step = 0; step < 6; ++step) {
        SCOPED_TRACE(testing::Message() << "painting " << step);
        tPaintOutcome outcomes[2];
        int k = 0;
        for (tPaintBoard* board : {&kept, &fresh}) {
          board->job.NewSearchSet();
          tSignal& signal = *board->job.layout->signalList;
          if (step % 2 == 0)
            AddSignalToMatrix(board->job, signal);
          else
            RemoveSignalFromMatrix(board->job, signal);
          outcomes[k++] = PaintOutcome(*board);
        }
        EXPECT_TRUE(outcomes[0] == outcomes[1]);
        EXPECT_NE(outcomes[0].bytes, previous) << "the signal paints and goes";
        previous = outcomes[0].bytes;
      }
      EXPECT_GT(kept.job.outlineCells.replayed, 0u) << "the kept records were painted from";
      EXPECT_EQ(fresh.job.outlineCells.replayed + fresh.job.outlineCells.recorded, 0u);
      if (clip.writable)
        continue;
      const cArMatrix& m = kept.job.matrix;
      int hits = 0;
      for (int l = 0; l < m.Layers(); ++l)
        for (int y = 0; y <= m.MaxY(); y += 3)
          for (int x = 0; x <= m.MaxX(); x += 3) {
            int32_t px[2] = {}, py[2] = {};
            bool differs[2] = {};
            int found[2] = {};
            int i = 0;
            for (tPaintBoard* board : {&kept, &fresh}) {
              tSignal& signal = *board->job.layout->signalList;
              const tSegment* hit = FindTerminalHit(board->job, signal, x, y, l, px[i], py[i], differs[i]);
              found[i++] = hit == signal.segments ? 1 : hit == signal.segments->next ? 2 : hit ? 3 : 0;
            }
            hits += found[0] != 0;
            ASSERT_EQ(found[0], found[1]) << "cell " << x << ", " << y << ", layer " << l;
            if (found[0]) {
              EXPECT_EQ(px[0], px[1]);
              EXPECT_EQ(py[0], py[1]);
              EXPECT_EQ(differs[0], differs[1]);
            }
          }
      EXPECT_GT(hits, 50);
    }
}
