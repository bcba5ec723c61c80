/*
 * Edits a small board in undo steps and checks which signals the observer gathers and how many
 * airwires the drawing gains. A track change or deletion marks its signal, the end of a recording
 * step calculates the marked signals and empties the set, and undo marks without calculating. A
 * second observer in the same drawing counts airwires coming and going, so extra calculations show
 * up even when the final board looks right. Some tests call the observer directly, outside a step,
 * to look at its set alone.
 */
#include "checks/ratsnestobserver.h"
#include "model/o_wire.h"

#include "../model/board_editing.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace BoardEditingTest;

// Counts the airwires that enter and leave the drawing.
class tAirwireRecorder : public cObserver
{
public:
  tAirwireRecorder() : cObserver(okDrawingChange) {}
  void OnObjectAdded(oAny* object) override { added += IsAirwire(object) ? 1 : 0; }
  void OnObjectRemoved(oAny* object) override { removed += IsAirwire(object) ? 1 : 0; }
  int added = 0;
  int removed = 0;

private:
  // Accepts a null object, and objects that are no wire give a null pointer from ToWire, so both
  // count as 0.
  static bool IsAirwire(oAny* object)
  {
    const oWire* wire = object ? object->ToWire() : nullptr;
    return wire && wire->layer == WireKinds::UnroutedLayer;
  }
};

// Pads A.1 and B.1 in signal N with a dangling track from A.1, and C.1 and C.2 in
// signal M: two islands each, so each calculation makes one airwire per signal.
struct tWatchedBoard : tEditBoard {
  tAirwireRecorder recorder;
  oWire* track = nullptr;

  // The recorder joins after the base has read the board text, so its counts start at 0 with the
  // board in place. The loop keeps the last wire found among N's children; the text gives N a
  // single wire, so that is the track.
  tWatchedBoard()
      : tEditBoard(EditBoard(Element("A", "P2", 0, 0) + Element("B", "P2", 10, 0) + Element("C", "P2", 0, 20),
                             QStringLiteral("<signal name=\"N\">\n<contactref element=\"A\" pad=\"1\"/>\n"
                                            "<contactref element=\"B\" pad=\"1\"/>\n"
                                            "<wire x1=\"-2\" y1=\"0\" x2=\"-2\" y2=\"5\" width=\"0.2\" layer=\"1\"/>\n"
                                            "</signal>\n<signal name=\"M\">\n"
                                            "<contactref element=\"C\" pad=\"1\"/>\n"
                                            "<contactref element=\"C\" pad=\"2\"/>\n</signal>\n")))
  {
    Drawing().GetObserverManager()->enabled = true;
    Drawing().AddObserver(&recorder);
    for (cObjectListIterator it(const_cast<cObjectList&>(Sig("N")->GetChildren())); oAny* child = it.Current();
         it.Next())
      if (oWire* wire = child->ToWire())
        track = wire;
  }
  // The recorder dies before the drawing in the base, so it must be taken off the drawing first.
  ~tWatchedBoard() { Drawing().RemoveObserver(&recorder); }
  cRatsNestObserver* Observer() { return Board()->GetRatsNestObserver(); }
  // Moves just the y of the track's second end; the first end stays at A.1. Five calls with 1000
  // add up to 5000.
  void MoveTrackEnd(int32_t dy)
  {
    Drawing().ModifyObject(track, [&] { track->y2 += dy; });
  }
  // Counts what the signal holds now, while the recorder counts events. The signal must exist, as
  // the lookup result is used unchecked.
  int AirwiresOf(const char* name)
  {
    int count = 0;
    for (cObjectListIterator it(const_cast<cObjectList&>(Sig(name)->GetChildren())); oAny* child = it.Current();
         it.Next())
      if (oWire* wire = child->ToWire(); wire && wire->IsAirWire())
        ++count;
    return count;
  }
};

}  // namespace

TEST(RatsNestObserver, IsTheBoardsObserverOfKindSeven)
{
  tWatchedBoard board;
  ASSERT_NE(board.Observer(), nullptr);
  EXPECT_EQ(board.Observer()->GetKind(), okRatsnest);
  EXPECT_EQ(board.Drawing().GetObserverManager()->FindObserver(okRatsnest), board.Observer());
}

TEST(RatsNestObserver, RecalculatesTheSignalsOfAStepOnceAtItsEnd)
{
  struct tCase {
    const char* name;
    int moves;           // changes of the track in the step
    bool deleteTrack;    // the track is deleted in the step
    bool deleteSignal;   // signal N is deleted in the step
    // The recorder does not tell signals apart: if M were calculated too, its two islands would
    // add an airwire and the count would be 2 instead of 1.
    int addedN;          // airwires made for N
    int airwiresOfN;     // afterwards
  };
  const tCase cases[] = {
    {"one move", 1, false, false, 1, 1},
    {"five moves of one track", 5, false, false, 1, 1},
    {"a track deleted", 0, true, false, 1, 1},
    {"moved, then the whole signal deleted", 2, false, true, 0, 0},
  };
  for (const tCase& c : cases) {
    tWatchedBoard board;
    // Stays -1, which matches no expectation, if the step's body does not run.
    int collectedDuringStep = -1;
    board.Step([&] {
      for (int i = 0; i < c.moves; ++i)
        board.MoveTrackEnd(1000);
      if (c.deleteTrack)
        board.Drawing().RemoveObject(board.track, false);
      if (c.deleteSignal)
        board.Drawing().RemoveObject(board.Sig("N"), false);
      // Taken before the step ends and empties the set. Five moves name the same signal five times
      // and still give 1; deleting N takes it out, giving 0.
      collectedDuringStep = board.Observer()->GetChangedSignals().size();
    });
    EXPECT_EQ(collectedDuringStep, c.deleteSignal ? 0 : 1) << c.name;
    EXPECT_EQ(board.recorder.added, c.addedN) << c.name;
    EXPECT_EQ(board.recorder.removed, 0) << c.name << ": there were no airwires before";
    // After the deletion there is no N to look up, so its airwires cannot be counted.
    if (!c.deleteSignal) {
      EXPECT_EQ(board.AirwiresOf("N"), c.airwiresOfN) << c.name;
    }
    EXPECT_EQ(board.AirwiresOf("M"), 0) << c.name << ": an untouched signal is not calculated";
    EXPECT_TRUE(board.Observer()->GetChangedSignals().isEmpty())
      << c.name << ": the airwires made do not bring their signal back";
    EXPECT_TRUE(board.Observer()->IsEnabled()) << c.name;
    EXPECT_TRUE(board.Observer()->GetInsertedObjects().isEmpty()) << c.name << ": the step's records end with it";
    EXPECT_TRUE(board.Observer()->GetRemovedObjects().isEmpty()) << c.name;
    EXPECT_TRUE(board.Observer()->GetChangedObjects().isEmpty()) << c.name;
  }
}

TEST(RatsNestObserver, UndoAndRedoLeaveTheirSignalsForTheNextStep)
{
  tWatchedBoard board;
  board.Step([&] { board.MoveTrackEnd(1000); });
  ASSERT_EQ(board.recorder.added, 1);
  // The undo removes the airwire together with the move, and marks N as changed without making a
  // new airwire.
  board.Log().Undo(false);
  EXPECT_EQ(board.AirwiresOf("N"), 0) << "the step's airwire went with it";
  EXPECT_EQ(board.recorder.added, 1) << "undo calculates nothing";
  EXPECT_TRUE(board.Observer()->GetChangedSignals().contains(board.Sig("N")));

  // The next step calculates N together with its own signal M.
  board.Step([&] {
    // Changes M alone. That N has an airwire again afterwards shows that the signal left by the
    // undo was still waiting.
    board.Drawing().ModifyObject(board.Sig("M"), [&] { board.Sig("M")->netClass = 1; });
  });
  EXPECT_EQ(board.AirwiresOf("N"), 1);
  EXPECT_EQ(board.AirwiresOf("M"), 1);
  EXPECT_TRUE(board.Observer()->GetChangedSignals().isEmpty());
}

TEST(RatsNestObserver, WithoutARecordingStepNothingIsCalculated)
{
  tWatchedBoard board;
  // Reports the track by hand, with no step open; the observer collects its signal N, not the
  // wire.
  board.Observer()->OnObjectChanged(board.track, nullptr);
  ASSERT_EQ(board.Observer()->GetChangedSignals().size(), 1);
  // Without a step to record the airwires in, the set is emptied and nothing is made.
  board.Observer()->ProcessChanges();
  EXPECT_TRUE(board.Observer()->GetChangedSignals().isEmpty()) << "the set is emptied";
  EXPECT_EQ(board.recorder.added, 0);

  // A disabled observer collects nothing.
  board.Observer()->Disable();
  board.Observer()->OnObjectChanged(board.track, nullptr);
  EXPECT_TRUE(board.Observer()->GetChangedSignals().isEmpty());
  board.Observer()->Enable();
}

TEST(RatsNestObserver, ForgetsSignalsDeletedWithDroppedUndoSteps)
{
  tWatchedBoard board;
  board.Observer()->OnObjectChanged(board.track, nullptr);
  // A signal reported itself is collected as well: the track stands for N, this call for M, which
  // makes 2.
  board.Observer()->OnObjectAdded(board.Sig("M"));
  ASSERT_EQ(board.Observer()->GetChangedSignals().size(), 2);
  // Just the named signal leaves the set; M must stay waiting.
  board.Drawing().GetObserverManager()->ForgetObjects({board.Sig("N")});
  EXPECT_EQ(board.Observer()->GetChangedSignals(), QSet<oSignal*>{board.Sig("M")});
}
