// GROUP through an editor window: areas typed as polygons, GROUP ALL, Ctrl toggles,
// the empty command, the design-block finish and the drag that hands the group to
// MOVE.
#include "edit_board.h"

#include "Document/DocumentSelection.h"
#include "command_window.h"
#include "commands/d_group.h"
#include "model/o_group.h"
#include "status_texts.h"

#include <gtest/gtest.h>

#include <set>

using namespace EditBoard;

namespace GroupTest {

// Masks the flags down to the group bits. An element shows 15 when grouped; a wire has one bit per
// end, 1 for its start and 2 for its far end, so 3 means the whole wire.
uint32_t GroupBits(const oAny* object)
{
  return object->GetFlags() & ofSelected;
}

std::set<oAny*> Selection(oDrawing* drawing)
{
  std::set<oAny*> objects;
  for (oAny* object : drawing->GetSelection()->GetObjects())
    objects.insert(object);
  return objects;
}

} // namespace GroupTest

using namespace GroupTest;

TEST(GroupCommand, AllGroupsEveryVisibleObjectAndTheSelectionFollows)
{
  for (const bool groupDefault : {false, true}) {
    SCOPED_TRACE(groupDefault ? "group default on" : "group default off");
    tEditBoard fixture(groupDefault);
    oWire* silk = fixture.WireFrom(5, 5);
    oWire* hidden = fixture.WireFrom(2, 2);
    oWire* track = fixture.WireFrom(fixture.Signal("S1"), 11, 20);
    ASSERT_TRUE(silk && hidden && track);

    fixture.Type(QStringLiteral("GROUP ALL;"));

    EXPECT_EQ(GroupBits(fixture.Element("R1")), 15u);
    EXPECT_EQ(GroupBits(fixture.Element("R2")), 15u);
    EXPECT_EQ(GroupBits(silk), 3u) << "a wire takes the bits of its two ends";
    EXPECT_EQ(GroupBits(track), 3u);
    EXPECT_EQ(GroupBits(hidden), 0u) << "a hidden layer is left out";
    ASSERT_TRUE(fixture.drawing()->GetGroup());
    EXPECT_FALSE(fixture.drawing()->GetGroup()->Empty());
    const std::set<oAny*> selected = Selection(fixture.drawing());
    for (oAny* object : {static_cast<oAny*>(fixture.Element("R1")), static_cast<oAny*>(fixture.Element("R2")),
                         static_cast<oAny*>(silk), static_cast<oAny*>(track)})
      EXPECT_TRUE(selected.count(object)) << object->GetInfoText().toStdString();
    EXPECT_FALSE(selected.count(hidden));
    // The loop above shows that the grouped objects are selected; this one checks the converse, so
    // that nothing ungrouped slips in.
    for (oAny* object : selected)
      EXPECT_NE(GroupBits(object), 0u) << "only grouped objects are selected: " << object->GetInfoText().toStdString();
    // With the setting on, GROUP hands back to the idle GROUP; off, nothing runs.
    cCommand* running = fixture.running();
    // running may be null with the setting off, and the test for it comes first so that GetCode is
    // not called on it.
    EXPECT_EQ(running && running->GetCode() == cmdGroup, groupDefault);
    EXPECT_EQ(fixture.drawing()->GetSettings().GetGridSnap().GetEnableCount(), groupDefault ? 0 : 1)
        << "only a running GROUP switches snapping off";
  }
}

TEST(GroupCommand, AWireWithOneEndInTheAreaGetsOnlyThatEndsBit)
{
  // The silk wire runs from (5 5) to (20 5).
  const struct {
    // A > at the last point closes the area there; the third case closes it by returning to its
    // first point. Of the ends, x = 5 lies within 0 to 10 and x = 20 within 15 to 25, which gives
    // bits 1 and 2, and the whole range gives 3.
    const char* area;
    uint32_t bits;
  } cases[] = {
      {"(0 0) (10 0) (10 10) (0 10 >)", 0x1},
      {"(15 0) (25 0) (25 10) (15 10 >)", 0x2},
      {"(0 0) (25 0) (25 10) (0 10) (0 0)", 0x3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.area);
    tEditBoard fixture(false);
    oWire* silk = fixture.WireFrom(5, 5);
    fixture.Type(QStringLiteral("GROUP %1;").arg(QLatin1String(c.area)));
    EXPECT_EQ(GroupBits(silk), c.bits);
    EXPECT_TRUE(fixture.board()->GetFlags() & ofContainsSelected) << "the owner is marked";
    EXPECT_EQ(GroupBits(fixture.Element("R1")), 0u);
    EXPECT_EQ(Selection(fixture.drawing()), std::set<oAny*>{silk});
    EXPECT_EQ(fixture.running(), nullptr);
    EXPECT_EQ(fixture.drawing()->GetSettings().GetGridSnap().GetEnableCount(), 1);
  }
}

TEST(GroupCommand, AnAreaWithNothingInItRestartsTheDefinition)
{
  tEditBoard fixture(false);
  cStatusTexts status;
  // No semicolon here: it would end the command, and GROUP has to keep running to take the bare
  // coordinates typed further down.
  fixture.Type(QStringLiteral("GROUP (40 40) (45 40) (45 45) (40 45 >)"));
  EXPECT_TRUE(status.texts.contains(QStringLiteral("Group is empty!")));
  auto* group = dynamic_cast<cCmdGroup*>(fixture.running());
  ASSERT_TRUE(group) << "GROUP waits for another area";
  EXPECT_EQ(group->GetState(), cCmdGroup::gsNothing);
  fixture.Type(QStringLiteral("(0 0) (10 0) (10 10) (0 10 >)"));
  // Only the start at (5 5) lies in the second area, so bit 1 alone shows that no point of the
  // empty first area was kept.
  EXPECT_EQ(GroupBits(fixture.WireFrom(5, 5)), 0x1u) << "the second area is a fresh one";
}

TEST(GroupCommand, GroupAloneDropsTheGroupAndTheSelection)
{
  tEditBoard fixture(false);
  fixture.Type(QStringLiteral("GROUP ALL;"));
  ASSERT_FALSE(Selection(fixture.drawing()).empty());
  fixture.Type(QStringLiteral("GROUP;"));
  EXPECT_EQ(fixture.drawing()->GetGroup(), nullptr);
  EXPECT_TRUE(Selection(fixture.drawing()).empty());
  EXPECT_EQ(GroupBits(fixture.Element("R1")), 0u);
}

TEST(GroupCommand, CtrlClicksToggleObjectsAndCtrlShiftTheirSignal)
{
  tEditBoard fixture(false);
  oWire* track = fixture.WireFrom(fixture.Signal("S1"), 11, 20);
  // The area spans x 0 to 20, so it takes in R1 and the start of the track at x = 11 but not R2 at
  // x = 30; the steps below start from this mixed state.
  fixture.Type(QStringLiteral("GROUP (0 15) (20 15) (20 25) (0 25 >);"));
  ASSERT_EQ(GroupBits(fixture.Element("R1")), 15u);
  ASSERT_EQ(GroupBits(fixture.Element("R2")), 0u);
  ASSERT_EQ(GroupBits(track), 0x1u);

  // Each row gives the bits after its click, and the steps build on one another. The two CS rows
  // click the same point: the first finds bit 1 set and clears the signal, the second finds
  // nothing set and groups both ends.
  const struct {
    const char* point;
    uint32_t r1, r2, track;
  } steps[] = {
      {"(C 30 20)", 15, 15, 0x1},   // R2 was not grouped: added
      {"(C 10 20)", 0, 15, 0x1},    // R1 was: removed
      {"(CS 20 20)", 0, 15, 0},     // a grouped end of the track: the whole signal goes
      {"(CS 20 20)", 0, 15, 0x3},   // and comes back whole
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.point);
    fixture.Type(QStringLiteral("GROUP %1;").arg(QLatin1String(step.point)));
    EXPECT_EQ(GroupBits(fixture.Element("R1")), step.r1);
    EXPECT_EQ(GroupBits(fixture.Element("R2")), step.r2);
    EXPECT_EQ(GroupBits(track), step.track);
    EXPECT_EQ(Selection(fixture.drawing()).count(track) != 0, step.track != 0);
    EXPECT_EQ(Selection(fixture.drawing()).count(fixture.Element("R1")) != 0, step.r1 != 0);
  }
}

TEST(GroupCommand, ClickingEmptySpaceWithAGroupFirstOnlyDeselects)
{
  tEditBoard fixture(true);
  fixture.Type(QStringLiteral("GROUP ALL;"));
  auto* idle = dynamic_cast<cCmdGroup*>(fixture.running());
  ASSERT_TRUE(idle) << "the idle GROUP runs";
  ASSERT_FALSE(Selection(fixture.drawing()).empty());

  fixture.ClickAt(45, 45);
  EXPECT_TRUE(Selection(fixture.drawing()).empty());
  // The click leaves an empty group object in place, whereas GROUP; removes the group altogether
  // and GetGroup gives null.
  EXPECT_TRUE(fixture.drawing()->GetGroup()->Empty());
  EXPECT_EQ(fixture.canvas().GetHighlightObject(), nullptr) << "no polygon was started";
  EXPECT_TRUE(GroupDeselectionDone);

  fixture.ClickAt(44, 44);
  EXPECT_NE(fixture.canvas().GetHighlightObject(), nullptr) << "the second click starts a polygon";
}

TEST(GroupCommand, RotationWordIsTheSameAfterGroup)
{
  tEditBoard fixture(false);
  // GROUP must leave the word as it was, bit for bit; a distinctive value set beforehand shows any
  // change.
  fixture.drawing()->GetSettings().rotation = cRotation(0x1400);
  fixture.Type(QStringLiteral("GROUP (0 0) (10 0) (10 10) (0 10 >);"));
  EXPECT_EQ(fixture.drawing()->GetSettings().rotation.word, 0x1400);
}

TEST(GroupCommand, UnknownWordsAreAnError)
{
  tEditBoard fixture(false);
  fixture.Type(QStringLiteral("GROUP NONSENSE"));
  EXPECT_TRUE(fixture.answers.Contains(QStringLiteral("unexpected parameter: NONSENSE")));
  EXPECT_EQ(fixture.running(), nullptr);
  // A count of 1 shows that the failed GROUP has switched snapping back on; left at 0, later
  // commands would work unsnapped.
  EXPECT_EQ(fixture.drawing()->GetSettings().GetGridSnap().GetEnableCount(), 1);
}

TEST(GroupCommand, DesignBlockSelectionWithoutPartnerQueuesTheBlockWrite)
{
  tEditBoard fixture(false);
  QStringList log;
  // WRITE would ask for a file: a stand-in notes what reaches it.
  class tWriteSpy : public cCommand
  {
  public:
    explicit tWriteSpy(QStringList* log) : log(log) {}
    eCommandState WordParameter(const QString& text) override
    {
      log->append(text);
      // Going on instead of finishing keeps the spy running for the second word; log collects both
      // in order.
      return csContinue;
    }
    QStringList* log;
  };
  // The hook replaces only WRITE; the null for other codes leaves GROUP to be built as usual. It
  // holds log by reference, so it must be taken out before log goes away, and the previous hook is
  // put back below.
  const cCommandBuilder previous =
      SetCommandBuilderHook([&log](int code) -> cCommand* { return code == cmdWrite ? new tWriteSpy(&log) : nullptr; });
  fixture.Type(QStringLiteral("GROUP @CON (0 15) (20 15) (20 25) (0 25 >)"));
  auto* group = dynamic_cast<cCmdGroup*>(fixture.running());
  ASSERT_TRUE(group) << "a design-block selection takes more areas";
  EXPECT_EQ(group->GetMode(), cCmdGroup::gmDesignBlock);
  EXPECT_TRUE(log.isEmpty());
  EXPECT_EQ(GroupBits(fixture.Element("R1")), 15u);
  // A > in front of the point finishes the selection, and without a partner the block write
  // follows at once.
  fixture.Type(QStringLiteral("(> 1 1)"));
  SetCommandBuilderHook(previous);
  EXPECT_EQ(log, (QStringList{QStringLiteral("dbl"), QStringLiteral("selection")}));
  EXPECT_EQ(GroupBits(fixture.Element("R1")), 15u) << "the group stays for the write";
}

TEST(GroupCommand, PartnerContinuationWithoutPairIsRefused)
{
  tEditBoard fixture(false);
  fixture.Type(QStringLiteral("GROUP @@CON (> 1 1)"));
  EXPECT_TRUE(fixture.answers.Contains(QStringLiteral("No consistent drawing pair loaded.")));
  EXPECT_EQ(fixture.running(), nullptr);
}

TEST(GroupCommand, ANestedCommandThatTakesTheCanvasRestartsTheDefinition)
{
  CommandTest::tCommandWindow window;
  // The spy stands in for RATSNEST and stays the current command until the semicolon ends it,
  // which leaves time to check the nested state.
  window.Spy(cmdRatsnest);
  // One point starts a polygon and leaves it open, so the nested command interrupts a definition
  // half done.
  window.Type(QStringLiteral("GROUP @CON (0 0)"));
  auto* group = dynamic_cast<cCmdGroup*>(window.window.GetCurrentCommand());
  ASSERT_TRUE(group);
  const int enabled = window.drawing()->GetSettings().GetGridSnap().GetEnableCount();
  EXPECT_EQ(enabled, 0) << "GROUP works unsnapped";
  window.Type(QStringLiteral("RATSNEST"));
  ASSERT_EQ(window.window.GetCurrentCommand(), window.last);
  EXPECT_EQ(window.drawing()->GetSettings().GetGridSnap().GetEnableCount(), 1) << "the nested command snaps";
  window.Type(QStringLiteral(";"));
  // The same GROUP object comes back, not a new one, and it must switch snapping off a second
  // time, since the nested command ran with the count at 1.
  ASSERT_EQ(window.window.GetCurrentCommand(), group) << "GROUP resumes";
  EXPECT_EQ(window.drawing()->GetSettings().GetGridSnap().GetEnableCount(), 0);
  EXPECT_EQ(window.window.GetStatusDetail(),
            QStringLiteral("Left-click & drag to define group (or left-click to start defining a group polygon). "
                           "Ctrl right-click to finish selection."));
  EXPECT_EQ(window.canvas().GetHighlightObject(), nullptr) << "the polygon started before is gone";
}
