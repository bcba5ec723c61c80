/*
 * Rips up vias and tracks of a signal and checks the signal's list of children, what its
 * connectivity graph finds at a point, and the undo log. A via with two or more connections leaves
 * a zero-length airwire at its place, while a track turns into an airwire itself. Locked objects,
 * airwires and a via outside a signal refuse. The edits that succeed run between BeginUndoStep and
 * EndUndoStep, so that one Undo or Redo covers the whole ripup.
 */
#include "model/o_via.h"

#include "signal_board.h"

#include <algorithm>

namespace ripup_test {

// The signal also holds a far-away track, so that it never empties in these tests.
struct RipupBoard : SignalBoardTest::SignalBoardFixture {
  RipupBoard()
  {
    drawing.BeginUndoStep(QStringLiteral("far"));
    AddTrack(-90000, -90000, -80000, -90000, 1);
    drawing.EndUndoStep();
  }
  oVia* AddVia(int32_t x, int32_t y, cViaSpan span)
  {
    auto* via = new oVia();
    via->Set(x, y, 0, 300, 1, span, false);
    signal->Add(via);
    return via;
  }
};

} // namespace ripup_test

using ripup_test::RipupBoard;

// The connections are asked on the via's first layer, where the via itself stands: a
// track there makes two, and only from two on an airwire keeps the pieces together.
TEST_F(RipupBoard, AViaLeavesAZeroLengthAirwireFromTwoConnectionsOn)
{
  struct Case {
    const char* name;
    cViaSpan span;
    std::vector<int> trackLayers; // each track ends at the via
    size_t connections;
  };
  const std::vector<Case> cases = {
      {"via without span, no track", InvalidViaSpan, {}, 0},
      {"lone via", 0xF0, {}, 1},
      {"track on the last layer only", 0xF0, {16}, 1},
      {"track on the first layer", 0xF0, {1}, 2},
      {"tracks on both outer layers", 0xF0, {1, 16}, 2},
      {"two tracks on the first layer", 0xF0, {1, 1, 16}, 3},
      {"buried via", 0x41, {2, 5}, 2},
  };
  int32_t x = 0;
  for (const Case& c : cases) {
    // Each case gets a point of its own, because the tracks and airwires of the earlier cases stay
    // in the signal and would be counted at a shared one.
    x += 10000;
    drawing.BeginUndoStep(QStringLiteral("draw"));
    oVia* via = AddVia(x, 5000, c.span);
    int32_t end = 0;
    // The tracks share the via's point but end at y = 1000, 2000 and 3000, so that two on the same
    // layer, as in the case with three connections, do not coincide.
    for (int layer : c.trackLayers)
      AddTrack(x, 5000, x + 1000, end += 1000, layer);
    drawing.EndUndoStep();
    // The low four bits of the span hold the first layer less one: 0xF0 gives 0 + 1 = 1, and 0x41
    // gives 1 + 1 = 2, the first layer of the buried via.
    const int first = (c.span & 0x0F) + 1;
    ASSERT_EQ(At(x, 5000, first).size(), c.connections) << c.name;
    const std::vector<oAny*> before = Children();

    drawing.BeginUndoStep(QStringLiteral("ripup"));
    EXPECT_TRUE(via->Ripup()) << c.name;
    drawing.EndUndoStep();

    // The lists are compared by pointer and in order: the via alone may be missing, the others
    // keep their places, and a new airwire stands at the end.
    std::vector<oAny*> expected = before;
    expected.erase(std::find(expected.begin(), expected.end(), via));
    const std::vector<oAny*> after = Children();
    const bool airwireExpected = c.connections >= 2;
    ASSERT_EQ(after.size(), expected.size() + (airwireExpected ? 1 : 0)) << c.name;
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), after.begin())) << c.name;
    EXPECT_FALSE(signal->GetConnectivityGraph().Holds(via)) << c.name;
    if (airwireExpected) {
      const oWire* airwire = after.back()->ToWire();
      ASSERT_TRUE(airwire) << c.name;
      EXPECT_TRUE(airwire->IsAirWire()) << c.name;
      EXPECT_TRUE(airwire->IsZeroLengthAirWire()) << c.name;
      EXPECT_EQ(airwire->OneEnd(), tPoint(x, 5000)) << c.name;
      EXPECT_EQ(airwire->width, 0) << c.name;
      EXPECT_EQ(airwire->extent, c.span) << c.name;
      EXPECT_EQ(airwire->GetFlags() & 0x230u, 0x230u) << c.name << ": marked at both ends of its point";
    }
  }
  EXPECT_TRUE(answers.Messages().isEmpty());
}

TEST_F(RipupBoard, UndoingAViaRipupBringsTheViaBackAndTakesTheAirwireAway)
{
  drawing.BeginUndoStep(QStringLiteral("draw"));
  oVia* via = AddVia(1000, 1000, 0xF0);
  oWire* top = AddTrack(0, 0, 1000, 1000, 1);
  oWire* bottom = AddTrack(1000, 1000, 3000, 0, 16);
  drawing.EndUndoStep();
  const std::vector<oAny*> before = Children();

  drawing.BeginUndoStep(QStringLiteral("ripup"));
  ASSERT_TRUE(via->Ripup());
  drawing.EndUndoStep();
  // The size is unchanged because the via left and its airwire came. The graph lists that airwire
  // on neither layer, only the tracks.
  ASSERT_EQ(Children().size(), before.size());
  EXPECT_EQ(At(1000, 1000, 1), std::vector<oAny*>{top});
  EXPECT_EQ(At(1000, 1000, 16), std::vector<oAny*>{bottom});

  Log().Undo(false);
  EXPECT_EQ(Children(), before);
  // In the graph the via is expected behind the track although it was drawn first; the list of
  // children above has its old order back.
  EXPECT_EQ(At(1000, 1000, 1), (std::vector<oAny*>{top, via}));
  EXPECT_EQ(At(1000, 1000, 16), (std::vector<oAny*>{bottom, via}));
  Log().Redo(false);
  EXPECT_EQ(Children().back()->ToWire()->extent, 0xF0);
  EXPECT_FALSE(signal->GetConnectivityGraph().Holds(via));
}

TEST_F(RipupBoard, RefusedViaRipupsChangeNothing)
{
  drawing.BeginUndoStep(QStringLiteral("draw"));
  oVia* locked = AddVia(1000, 1000, 0xF0);
  locked->SetLockedFlag(true);
  AddTrack(0, 0, 1000, 1000, 1);
  // This via belongs to the board and not to a signal. Its refusal gives a message, whereas the
  // locked via is refused silently.
  auto* loose = new oVia();
  loose->Set(5000, 5000, 0, 300, 1, 0xF0, false);
  drawing.GetBoard()->Add(loose);
  drawing.EndUndoStep();
  const std::vector<oAny*> before = Children();

  EXPECT_FALSE(locked->Ripup());
  EXPECT_EQ(Children(), before);
  EXPECT_TRUE(signal->GetConnectivityGraph().Holds(locked));
  EXPECT_TRUE(answers.Messages().isEmpty());

  EXPECT_FALSE(loose->Ripup());
  EXPECT_EQ(loose->Parent(), drawing.GetBoard());
  EXPECT_EQ(Children(), before);
  ASSERT_EQ(answers.Messages().size(), 1);
  EXPECT_TRUE(answers.Messages()[0].text.contains(QStringLiteral("model/o_via.cpp")));
}

TEST_F(RipupBoard, WireRipupRefusesLockedWiresAndAirwires)
{
  drawing.BeginUndoStep(QStringLiteral("draw"));
  oWire* locked = AddTrack(0, 0, 1000, 0, 1);
  locked->locked = true;
  oWire* airwire = AddTrack(0, 0, 2000, 0, WireKinds::UnroutedLayer);
  oWire* track = AddTrack(1000, 0, 2000, 0, 1);
  drawing.EndUndoStep();
  const int steps = Log().GetStepCount();

  for (oWire* refused : {locked, airwire}) {
    const oWire saved(*refused);
    drawing.BeginUndoStep(QStringLiteral("ripup"));
    EXPECT_FALSE(refused->Ripup());
    drawing.EndUndoStep();
    EXPECT_TRUE(refused->Equals(&saved));
  }
  EXPECT_EQ(At(1000, 0, 1), (std::vector<oAny*>{locked, track}));
  // A refused ripup may or may not leave a step in the log, but a step it leaves must hold no
  // events.
  EXPECT_LE(Log().GetStepCount(), steps + 2);
  for (int step = steps; step < Log().GetStepCount(); ++step)
    EXPECT_TRUE(Log().GetStep(step)->events.empty());

  drawing.BeginUndoStep(QStringLiteral("ripup"));
  EXPECT_TRUE(track->Ripup());
  drawing.EndUndoStep();
  // The track stays the same object and only becomes an airwire, so the pointer is still good
  // after the ripup and after the undo.
  EXPECT_TRUE(track->IsAirWire());
  EXPECT_EQ(At(1000, 0, 1), std::vector<oAny*>{locked});
  Log().Undo(false);
  EXPECT_EQ(track->layer, 1);
  EXPECT_EQ(At(2000, 0, 1), std::vector<oAny*>{track});
}
