// The vias beside the pads that a field of small SMDs closes in on: where they go, where
// the rules or other copper keep them out, and which of them the routed copper leaves
// unused.
#include "autorouter/arfanout.h"
#include "autorouter/armain.h"
#include "autorouter/arstruct.h"
#include "checks/designrules.h"
#include "checks/dfvias.h"

#include "ar_job_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

namespace {

constexpr int32_t kFanoutUnitsPerMm = 320000;

int32_t FanoutMm(double v) { return int32_t(std::lround(v * kFanoutUnitsPerMm)); }

constexpr double kFanoutPitch = 0.8;
constexpr double kFanoutMiddle = 10;

int FanoutViaCount(const tSegment& part)
{
  int count = 0;
  for (const tVia* via = part.vias; via; via = via->next)
    ++count;
  return count;
}

int FanoutWireCount(const tSegment& part)
{
  int count = 0;
  for (const tWire* wire = part.wires; wire; wire = wire->next)
    ++count;
  return count;
}

// Two routed layers (router layers 0 and 1, board layers 1 and 16), a through via
// between them, the rules of the converted benchmark boards: 0.15 mm wires, 0.1 mm
// clearance, 0.3 mm vias with 0.15 mm drills; balls of 0.378 mm at 0.8 mm pitch on
// router layer 0, each ball a signal of its own with a test point far off, unless said.
struct tFanoutBoard {
  cAutoMain job{0};
  cDesignRules rules;
  struct tBall {
    tSignal* signal;
    tSegment* part;
    int32_t x, y;
  };
  std::vector<tBall> balls;

  explicit tFanoutBoard(double clearance = 0.1, double ring = 0.075)
  {
    for (int* rule : {&rules.mdWireWire, &rules.mdWirePad, &rules.mdWireVia, &rules.mdPadPad, &rules.mdPadVia,
                      &rules.mdViaVia, &rules.mdSmdPad, &rules.mdSmdVia, &rules.mdSmdSmd, &rules.mdDrill})
      *rule = FanoutMm(clearance);
    rules.mdCopperDimension = 0;
    rules.msWidth = FanoutMm(0.15);
    rules.msDrill = FanoutMm(0.15);
    rules.rvViaOuter = rules.rvViaInner = 0;
    rules.rlMinViaOuter = rules.rlMaxViaOuter = rules.rlMinViaInner = rules.rlMaxViaInner = FanoutMm(ring);
    job.designRules = &rules;
    EXPECT_TRUE(ArSetupTwoLayers(job, FanoutMm(0.15)));
    job.WorkingRecord().mnVias = 20;
    InitViaSpanTable(job.ViaSpanTable());
    AddViaSpan(job.ViaSpanTable(), MakeViaSpan(0, 1), false);
    job.layout = NewLayout(job);
  }
  ~tFanoutBoard() { FreeLayout(job, job.layout); }
  tFanoutBoard(const tFanoutBoard&) = delete;
  tFanoutBoard& operator=(const tFanoutBoard&) = delete;

  // A part of its own for a signal's SMD; one of no signal goes to the obstacles.
  tSegment* AddSmdPart(tSignal* signal, int32_t x, int32_t y, int32_t size)
  {
    tSegment* part = signal ? NewSegment(job, signal->segments) : job.layout->obstacles;
    uint16_t rotation = 0;
    AddSmd(job, *part, x, y, size, size, 0, 0, rotation, 0);
    return part;
  }

  // A size x size field round the middle, each ball a signal with a test point in a
  // row far off, except the unconnected ones, which belong to no signal.
  void Field(int size, const std::set<std::pair<int, int>>& unconnected = {})
  {
    const double first = kFanoutMiddle - (size - 1) * kFanoutPitch / 2;
    for (int j = 0; j < size; ++j)
      for (int i = 0; i < size; ++i) {
        const int32_t x = FanoutMm(first + i * kFanoutPitch), y = FanoutMm(first + j * kFanoutPitch);
        if (unconnected.count({i, j})) {
          AddSmdPart(nullptr, x, y, FanoutMm(0.378));
          continue;
        }
        tSignal* signal = NewSignal(job, *job.layout, int(balls.size()) + 1, 0, false);
        AddSmdPart(signal, FanoutMm(0.5 + 0.7 * double(balls.size())), FanoutMm(0.5), FanoutMm(0.6));
        tSegment* part = AddSmdPart(signal, x, y, FanoutMm(0.378));
        balls.push_back({signal, part, x, y});
      }
  }
  const tBall* BallAt(double x, double y) const
  {
    for (const tBall& ball : balls)
      if (ball.x == FanoutMm(x) && ball.y == FanoutMm(y))
        return &ball;
    return nullptr;
  }
};

// Every pad with a pad of the field on each side gets one via in a gap at the gap's
// centre, joined to it by a wire of the class width on its layer, both marked and kept
// by the rip-up; the pads on the field's edge get none, no two vias share a gap, and a
// second pass adds nothing.
TEST(ArFanout, EveryEnclosedPadOfAFieldGetsAViaInAGapOfItsOwn)
{
  for (int size : {3, 4, 5, 8}) {
    SCOPED_TRACE(size);
    tFanoutBoard board;
    board.Field(size);
    EXPECT_EQ(FanOutEnclosedSmds(board.job), (size - 2) * (size - 2));
    std::set<std::pair<int32_t, int32_t>> gaps;
    const int32_t half = FanoutMm(kFanoutPitch / 2);
    for (const tFanoutBoard::tBall& ball : board.balls) {
      const bool edge = std::abs(ball.x - FanoutMm(kFanoutMiddle)) > FanoutMm((size - 2) * kFanoutPitch / 2 + 0.01) ||
                        std::abs(ball.y - FanoutMm(kFanoutMiddle)) > FanoutMm((size - 2) * kFanoutPitch / 2 + 0.01);
      const tSegment& part = *ball.part;
      if (edge) {
        EXPECT_EQ(FanoutViaCount(part) + FanoutWireCount(part), 0);
        continue;
      }
      ASSERT_EQ(FanoutViaCount(part), 1);
      ASSERT_EQ(FanoutWireCount(part), 1);
      const tVia& via = *part.vias;
      const tWire& wire = *part.wires;
      EXPECT_EQ(std::abs(via.x - ball.x), half);
      EXPECT_EQ(std::abs(via.y - ball.y), half);
      // Away from the field's middle, where it can lean either way in the middle row.
      if (ball.x != FanoutMm(kFanoutMiddle))
        EXPECT_EQ(via.x > ball.x, ball.x > FanoutMm(kFanoutMiddle));
      if (ball.y != FanoutMm(kFanoutMiddle))
        EXPECT_EQ(via.y > ball.y, ball.y > FanoutMm(kFanoutMiddle));
      EXPECT_TRUE(gaps.insert({via.x, via.y}).second) << "two vias in one gap";
      EXPECT_EQ(via.firstLayer, 0);
      EXPECT_EQ(via.lastLayer, 1);
      EXPECT_EQ(via.drill, FanoutMm(0.15));
      EXPECT_EQ(via.outerDiameter, FanoutMm(0.3));
      EXPECT_EQ(via.flags & (kObjFanout | kObjFixed | kObjNew | kObjRippedUp), kObjFanout | kObjFixed | kObjNew);
      EXPECT_EQ(wire.flags & (kObjFanout | kObjFixed | kObjNew | kObjRippedUp), kObjFanout | kObjFixed | kObjNew);
      EXPECT_EQ(std::make_pair(wire.x1, wire.y1), std::make_pair(ball.x, ball.y));
      EXPECT_EQ(std::make_pair(wire.x2, wire.y2), std::make_pair(via.x, via.y));
      EXPECT_EQ(wire.layer, 0);
      EXPECT_EQ(wire.width, FanoutMm(0.15));
      EXPECT_TRUE(part.flags & kSegFixed);
    }
    EXPECT_EQ(FanOutEnclosedSmds(board.job), 0) << "the pads have their copper now";
  }
}

// A pad gets no via when its signal has nothing to connect or the job does not route the
// signal; a pad of no signal gets none and still closes in its neighbours.
TEST(ArFanout, PadsThatNeedNoViaGetNone)
{
  tFanoutBoard board;
  board.Field(5, {{1, 2}});
  const tFanoutBoard::tBall* alone = board.BallAt(kFanoutMiddle - kFanoutPitch, kFanoutMiddle - kFanoutPitch);
  const tFanoutBoard::tBall* kept = board.BallAt(kFanoutMiddle + kFanoutPitch, kFanoutMiddle + kFanoutPitch);
  const tFanoutBoard::tBall* middle = board.BallAt(kFanoutMiddle, kFanoutMiddle);
  ASSERT_TRUE(alone && kept && middle);
  // The signal's test point goes: its ball is all there is of it.
  FreeSegments(alone->signal->segments->next);
  alone->signal->segments->next = nullptr;
  ASSERT_EQ(alone->signal->segments, alone->part);
  kept->signal->keep = 1;
  // Of the nine enclosed pads: the one of no signal, the one without a part to join and
  // the one not routed are left; the middle one beside the pad of no signal is not.
  EXPECT_EQ(FanOutEnclosedSmds(board.job), 6);
  EXPECT_EQ(FanoutViaCount(*alone->part), 0);
  EXPECT_EQ(FanoutViaCount(*kept->part), 0);
  EXPECT_EQ(FanoutViaCount(*middle->part), 1);
}

// Rules without room between four balls give no via at all; other copper in a gap makes
// the pad take its next gap.
TEST(ArFanout, TheRulesAndOtherCopperKeepTheViasOut)
{
  {
    SCOPED_TRACE("0.15 mm clearance, 0.6 mm vias");
    tFanoutBoard board(0.15, 0.225);
    board.Field(4);
    EXPECT_EQ(FanOutEnclosedSmds(board.job), 0);
  }
  {
    SCOPED_TRACE("0.1 mm clearance, 0.32 mm vias");
    // 0.298 mm from the gap's centre to the balls' corners, 0.26 mm needed: still room.
    tFanoutBoard board(0.1, 0.085);
    board.Field(3);
    EXPECT_EQ(FanOutEnclosedSmds(board.job), 1);
  }
  {
    SCOPED_TRACE("0.1 mm clearance, 0.4 mm vias");
    tFanoutBoard board(0.1, 0.125);
    board.Field(3);
    EXPECT_EQ(FanOutEnclosedSmds(board.job), 0);
  }
  {
    SCOPED_TRACE("a wire of another signal on the other layer across the first gap");
    tFanoutBoard board;
    board.Field(3);
    // The middle ball leans up and to the right first.
    tSignal* other = NewSignal(board.job, *board.job.layout, 99, 0, false);
    tSegment* part = NewSegment(board.job, other->segments);
    AddWire(board.job, *part, FanoutMm(9), FanoutMm(10.4), FanoutMm(11), FanoutMm(10.4), FanoutMm(0.15), 1, false);
    EXPECT_EQ(FanOutEnclosedSmds(board.job), 1);
    const tFanoutBoard::tBall* middle = board.BallAt(kFanoutMiddle, kFanoutMiddle);
    ASSERT_TRUE(middle && middle->part->vias);
    EXPECT_EQ(middle->part->vias->x, FanoutMm(10.4));
    EXPECT_EQ(middle->part->vias->y, FanoutMm(9.6));
  }
  {
    SCOPED_TRACE("a via restrict over the field");
    tFanoutBoard board;
    board.Field(3);
    AddCircle(board.job, *board.job.layout->viaRestricts, FanoutMm(kFanoutMiddle), FanoutMm(kFanoutMiddle), FanoutMm(1), 0, 0);
    EXPECT_EQ(FanOutEnclosedSmds(board.job), 0);
  }
}

// A square polygon from (x1, y1) to (x2, y2) mm, closed as the polygon engine closes
// its fills.
tContourList FanoutSquare(double x1, double y1, double x2, double y2)
{
  tContourList list(NewContour(16));
  list->count = 0;
  list->flags = cContour::PolygonStart | cContour::EngineOuter;
  list->AddPoint(FanoutMm(x1), FanoutMm(y1));
  list->AddPoint(FanoutMm(x1), FanoutMm(y2));
  list->AddPoint(FanoutMm(x2), FanoutMm(y2));
  list->AddPoint(FanoutMm(x2), FanoutMm(y1));
  list->AddPoint(FanoutMm(x1), FanoutMm(y1));
  list->Close(-1);
  return list;
}

// A polygon of another signal over the whole field, on the balls' layer or the other
// one: a copper polygon that is not poured again keeps the via out; a pour, poured again
// around the via once the job ends, does not, nor does a plane on a layer the job does
// not route (its record's layer is a stand-in).
TEST(ArFanout, AnotherSignalsPourIsAPlaceForTheVia)
{
  struct tCase {
    const char* label;
    uint8_t pour;
    int vias;
  };
  const tCase cases[] = {
      {"a copper polygon", 0, 0},
      {"a pour", kArPourYields, 1},
      {"a plane on a layer not routed", kArPourYields | kArPourPlane, 1},
  };
  for (const tCase& c : cases)
    for (int layer : {0, 1}) {
      SCOPED_TRACE(testing::Message() << c.label << " on router layer " << layer);
      tFanoutBoard board;
      board.Field(3);
      tSignal* other = NewSignal(board.job, *board.job.layout, 99, 0, false);
      tSegment* part = NewSegment(board.job, other->segments);
      const tContourList square = FanoutSquare(8, 8, 12, 12);
      tArPolygon* polygon =
          AddPolygon(board.job, *part, square.get(), FanoutMm(0.1), uint32_t(FanoutMm(0.2)), layer, false);
      ASSERT_TRUE(polygon);
      polygon->pour = c.pour;
      if (c.pour & kArPourPlane)
        polygon->planeLayer = 2;
      EXPECT_EQ(FanOutEnclosedSmds(board.job), c.vias);
      const tFanoutBoard::tBall* middle = board.BallAt(kFanoutMiddle, kFanoutMiddle);
      ASSERT_TRUE(middle);
      EXPECT_EQ(FanoutViaCount(*middle->part), c.vias);
    }
}

// After routing, a via that no other copper of its signal reaches goes; its wire goes
// with it, or is cut back to the farthest route that ends on it. Copper that meets the
// wire in another way leaves both.
TEST(ArFanout, TheViasTheRoutedCopperLeavesUnusedGo)
{
  struct tCase {
    const char* label;
    // A wire of the middle ball's signal: ends and layer; none when layer < 0.
    double x1, y1, x2, y2;
    int layer;
    bool rippedUp;
    bool viaStays;
    // Where the ball's wire ends afterwards; none left when negative.
    double wireEnd;
  };
  const tCase cases[] = {
      {"nothing else", 0, 0, 0, 0, -1, false, false, -1},
      {"a wire from the via on the other layer", 10.4, 10.4, 12, 12, 1, false, true, 10.4},
      {"a ripped-up wire from the via on the other layer", 10.4, 10.4, 12, 12, 1, true, false, -1},
      {"a wire ending in the via on its wire's layer", 10.35, 10.45, 12, 12, 0, false, true, 10.4},
      {"a wire ending on its wire halfway", 10.2, 10.2, 9, 11.5, 0, false, false, 10.2},
      {"a wire crossing its wire", 10.3, 9.9, 10.1, 10.5, 0, false, true, 10.4},
      {"a wire leaving the pad close to its wire", 10.05, 10, 10.05, 8, 0, false, false, -1},
      {"a wire of another layer passing by", 10.1, 9, 10.1, 12, 1, false, false, -1},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.label);
    tFanoutBoard board;
    board.Field(3);
    ASSERT_EQ(FanOutEnclosedSmds(board.job), 1);
    const tFanoutBoard::tBall* middle = board.BallAt(kFanoutMiddle, kFanoutMiddle);
    ASSERT_TRUE(middle && middle->part->vias);
    ASSERT_EQ(middle->part->vias->x, FanoutMm(10.4));
    ASSERT_EQ(middle->part->vias->y, FanoutMm(10.4));
    if (c.layer >= 0) {
      tWire* wire = AddWire(board.job, *middle->signal->segments, FanoutMm(c.x1), FanoutMm(c.y1), FanoutMm(c.x2), FanoutMm(c.y2), FanoutMm(0.15),
                            c.layer, false);
      ASSERT_TRUE(wire);
      if (c.rippedUp)
        wire->flags |= kObjRippedUp;
    }
    EXPECT_EQ(PruneUnusedFanouts(board.job), c.viaStays ? 0 : 1);
    EXPECT_EQ(FanoutViaCount(*middle->part), c.viaStays ? 1 : 0);
    const tWire* own = nullptr;
    for (const tWire* wire = middle->part->wires; wire; wire = wire->next)
      if (wire->flags & kObjFanout)
        own = wire;
    if (c.wireEnd < 0) {
      EXPECT_FALSE(own);
    } else {
      ASSERT_TRUE(own);
      EXPECT_EQ(std::make_pair(own->x1, own->y1), std::make_pair(middle->x, middle->y));
      EXPECT_EQ(std::make_pair(own->x2, own->y2), std::make_pair(FanoutMm(c.wireEnd), FanoutMm(c.wireEnd)));
    }
  }
}

} // namespace
