// The object mover on the board fixture: what a pick grabs of a wire (an end, the
// middle, a bend with Ctrl), an element taken up at its origin with Ctrl, the track
// that follows a moved pad, and no mark left behind.
#include "edit_board.h"

#include "model/o_group.h"
#include "routing/mover.h"

#include <gtest/gtest.h>

using namespace EditBoard;

namespace MoverTest {

tPoint OriginOf(const oAny* object)
{
  int32_t x = 0, y = 0;
  object->GetCenter(x, y);
  return tPoint(x, y);
}

// Builds a mover for the object picked at the point, moves it once inside an undo step
// as MOVE does, completes the placement and lets the mover go.
bool MoveOnce(tEditBoard& fixture, oAny* object, double pickX, double pickY, uint32_t flags, double toX, double toY)
{
  oDrawing* drawing = fixture.drawing();
  drawing->BeginUndoStep(QStringLiteral("Move"));
  bool accepted = false;
  {
    cMover mover(drawing, Mm(pickX), Mm(pickY), Mm(pickX), Mm(pickY), object, cMover::mmFree, flags);
    EXPECT_TRUE(mover.Move(Mm(toX), Mm(toY), DefaultRotation, (flags & pmControl) != 0, false));
    accepted = mover.Finish(DefaultRotation);
  }
  drawing->EndUndoStep();
  return accepted;
}

} // namespace MoverTest

using namespace MoverTest;

TEST(ObjectMover, APickOnAWireGrabsTheEndOrTheWholeWire)
{
  // The silk wire runs from (5 5) to (20 5).
  const struct {
    const char* what;
    double pickX, pickY, toX, toY;
    tPoint first, second;
  } cases[] = {
      {"first end", 5, 5, 6, 8, {Mm(6), Mm(8)}, {Mm(20), Mm(5)}},
      {"second end", 20, 5, 22, 9, {Mm(5), Mm(5)}, {Mm(22), Mm(9)}},
      {"middle", 12.5, 5, 13.5, 6, {Mm(6), Mm(6)}, {Mm(21), Mm(6)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tEditBoard fixture(false);
    oWire* silk = fixture.WireFrom(5, 5);
    ASSERT_TRUE(MoveOnce(fixture, silk, c.pickX, c.pickY, 0, c.toX, c.toY));
    EXPECT_EQ(silk->GetEndPoint(false), c.first);
    EXPECT_EQ(silk->GetEndPoint(true), c.second);
    EXPECT_EQ(silk->curve, 0);
    EXPECT_EQ(silk->GetFlags() & 0x3F0, 0u) << "the marks of the move are gone";
    EXPECT_EQ(fixture.board()->GetFlags() & 0x3F0, 0u);
  }
}

TEST(ObjectMover, CtrlOnAWiresMiddleBendsIt)
{
  tEditBoard fixture(false);
  oWire* silk = fixture.WireFrom(5, 5);
  ASSERT_TRUE(MoveOnce(fixture, silk, 12.5, 5, pmControl, 12.5, 8));
  EXPECT_EQ(silk->GetEndPoint(false), tPoint(Mm(5), Mm(5)));
  EXPECT_EQ(silk->GetEndPoint(true), tPoint(Mm(20), Mm(5)));
  EXPECT_NE(silk->curve, 0) << "the wire became an arc through the dragged point";
}

TEST(ObjectMover, AnElementTakesItsPadsTrackAlongAndCtrlTakesItUpAtItsOrigin)
{
  const struct {
    const char* what;
    uint32_t flags;
    tPoint origin;
  } cases[] = {
      {"grabbed where picked", 0, {Mm(14.5), Mm(24.7)}},
      {"Ctrl: the origin comes to the cursor", pmControl, {Mm(15), Mm(25)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tEditBoard fixture(false);
    oElement* r1 = fixture.Element("R1");
    oWire* track = fixture.WireFrom(fixture.Signal("S1"), 11, 20);
    ASSERT_TRUE(MoveOnce(fixture, r1, 10.5, 20.3, c.flags, 15, 25));
    EXPECT_EQ(OriginOf(r1), c.origin);
    // Pad 2 lies 1 mm right of the origin; the track's end stays on it.
    EXPECT_EQ(track->GetEndPoint(false), tPoint(c.origin.x + Mm(1), c.origin.y));
    EXPECT_EQ(track->GetEndPoint(true), tPoint(Mm(29), Mm(20)));
    EXPECT_EQ(r1->GetFlags() & 0x3F0, 0u);
    EXPECT_EQ(track->GetFlags() & 0x3F0, 0u);
  }
}

TEST(ObjectMover, TheDrawingsGroupMovesWithItsMembersAndStaysGrouped)
{
  tEditBoard fixture(false);
  fixture.Type(QStringLiteral("GROUP (0 15) (20 15) (20 25) (0 25 >);"));
  oAny* group = fixture.drawing()->GetGroup();
  ASSERT_TRUE(group && group->ToGroup());
  oWire* track = fixture.WireFrom(fixture.Signal("S1"), 11, 20);
  ASSERT_EQ(track->GetFlags() & ofSelected, 0x1u);
  ASSERT_TRUE(MoveOnce(fixture, group, 10, 20, 0, 10, 23));
  EXPECT_EQ(OriginOf(fixture.Element("R1")), tPoint(Mm(10), Mm(23)));
  EXPECT_EQ(OriginOf(fixture.Element("R2")), tPoint(Mm(30), Mm(20))) << "outside the group";
  EXPECT_EQ(track->GetEndPoint(false), tPoint(Mm(11), Mm(23)));
  EXPECT_EQ(track->GetEndPoint(true), tPoint(Mm(29), Mm(20)));
  EXPECT_EQ(fixture.Element("R1")->GetFlags() & ofSelected, 15u) << "the group stays";
  EXPECT_EQ(track->GetFlags() & ofSelected, 0x1u);
}
