#include "model/o_elemen.h"
#include "model/o_smd.h"

#include "signal_board.h"
#include "test_objects.h"

#include <memory>

using SignalBoardTest::AddTrack;
using SignalBoardTest::GraphAt;
using SignalBoard = SignalBoardTest::SignalBoardFixture;

TEST(SignalGraph, FollowsTheChildListAndCopies)
{
  oSignal signal;
  oWire* track = AddTrack(&signal, 0, 0, 1000, 0, 1);
  oWire* airwire = AddTrack(&signal, 1000, 0, 2000, 0, WireKinds::UnroutedLayer);
  EXPECT_EQ(GraphAt(signal, 1000, 0, 1), std::vector<oAny*>{track});
  EXPECT_FALSE(signal.GetConnectivityGraph().Holds(airwire));

  std::unique_ptr<oAny> shared(signal.Duplicate());
  EXPECT_EQ(&shared->ToSignal()->GetConnectivityGraph(), &signal.GetConnectivityGraph());

  for (const bool transformed : {false, true}) {
    std::unique_ptr<oAny> copy(transformed ? signal.CopyTo(cTransformation()) : signal.DuplicateTree());
    const oSignal* copied = copy->ToSignal();
    ASSERT_NE(&copied->GetConnectivityGraph(), &signal.GetConnectivityGraph()) << transformed;
    const std::vector<oAny*> inCopy = GraphAt(*copied, 1000, 0, 1);
    ASSERT_EQ(inCopy.size(), 1u) << transformed;
    EXPECT_NE(inCopy[0], track) << "the copy's graph holds the copy's own wire";
    EXPECT_EQ(inCopy[0]->Parent(), copied);
    EXPECT_EQ(GraphAt(signal, 1000, 0, 1), std::vector<oAny*>{track}) << "the source's graph is untouched";
  }

  EXPECT_EQ(signal.Take(track), airwire);
  EXPECT_EQ(GraphAt(signal, 1000, 0, 1), std::vector<oAny*>{});
  EXPECT_FALSE(signal.RemoveFromGraph(track));
  signal.AddToGraph(track);
  EXPECT_TRUE(signal.RemoveFromGraph(track));
  delete track;
}

// The drawing takes a changed object out of its signal's graph and puts it back, so
// that the graph sees the object's new points, also after undo and redo.
TEST_F(SignalBoard, ChangesUndoAndRedoKeepTheGraphCurrent)
{
  drawing.BeginUndoStep(QStringLiteral("draw"));
  oWire* track = AddTrack(0, 0, 1000, 0, 1);
  oWire* airwire = AddTrack(1000, 0, 1000, 0, WireKinds::UnroutedLayer);
  drawing.EndUndoStep();
  EXPECT_EQ(At(1000, 0, 1), std::vector<oAny*>{track});

  drawing.BeginUndoStep(QStringLiteral("edit"));
  drawing.ModifyObject(track, [track] { track->x2 = 3000; });
  drawing.ModifyObject(airwire, [airwire] {
    airwire->layer = 2;
    airwire->x2 = 2000;
  });
  drawing.EndUndoStep();
  EXPECT_EQ(At(1000, 0, 1), std::vector<oAny*>{});
  EXPECT_EQ(At(3000, 0, 1), std::vector<oAny*>{track});
  EXPECT_EQ(At(2000, 0, 2), std::vector<oAny*>{airwire}) << "a routed airwire enters the graph";

  Log().Undo(false);
  EXPECT_EQ(At(1000, 0, 1), std::vector<oAny*>{track});
  EXPECT_EQ(At(3000, 0, 1), std::vector<oAny*>{});
  EXPECT_FALSE(signal->GetConnectivityGraph().Holds(airwire));
  Log().Redo(false);
  EXPECT_EQ(At(3000, 0, 1), std::vector<oAny*>{track});
  EXPECT_EQ(At(1000, 0, 2), std::vector<oAny*>{airwire});

  // Removing through the drawing takes the wire out; undo puts it back.
  drawing.BeginUndoStep(QStringLiteral("delete"));
  drawing.RemoveObject(airwire, false);
  drawing.EndUndoStep();
  EXPECT_FALSE(signal->GetConnectivityGraph().Holds(airwire));
  Log().Undo(false);
  EXPECT_EQ(At(2000, 0, 2), std::vector<oAny*>{airwire});
  EXPECT_TRUE(answers.Messages().isEmpty());
}

// A change of an element moves the contacts of its package that belong to signals.
TEST_F(SignalBoard, AnElementChangeMovesItsSignalContacts)
{
  drawing.BeginUndoStep(QStringLiteral("place"));
  auto* element = new oElement();
  drawing.AddObject(element, drawing.GetBoard(), nullptr);
  auto* connected = new oSmd();
  connected->Set(500, 500, 300, 300, 1, 0, cRotation(), QStringLiteral("1"), true, true, true);
  auto* loose = new oSmd();
  loose->Set(900, 500, 300, 300, 1, 0, cRotation(), QStringLiteral("2"), true, true, true);
  element->Add(connected);
  element->Add(loose);
  // The signal's reference to the contact.
  auto* reference = new TestObjects::tItem(QStringLiteral("ref"));
  signal->Add(reference);
  connected->SetContactRef(reference);
  signal->AddToGraph(connected);
  drawing.EndUndoStep();
  EXPECT_EQ(At(500, 500, 1), std::vector<oAny*>{connected});

  drawing.BeginUndoStep(QStringLiteral("move"));
  drawing.ModifyObject(element, [connected, loose] {
    connected->SetCenter(700, 500);
    loose->SetCenter(1100, 500);
  });
  drawing.EndUndoStep();
  EXPECT_EQ(At(500, 500, 1), std::vector<oAny*>{});
  EXPECT_EQ(At(700, 500, 1), std::vector<oAny*>{connected});
  EXPECT_FALSE(signal->GetConnectivityGraph().Holds(loose)) << "a contact without signal stays out";
  connected->SetContactRef(nullptr);
}

TEST(SignalGraph, MakingAnAirwireAnswersWithTheGraphsUpdate)
{
  oSignal signal;
  oWire* track = AddTrack(&signal, 0, 0, 1000, 0, 1);
  EXPECT_EQ(track->MakeAirwire(), 1);
  EXPECT_TRUE(track->IsAirWire());
  EXPECT_FALSE(signal.GetConnectivityGraph().Holds(track));
  EXPECT_EQ(GraphAt(signal, 0, 0, 1), std::vector<oAny*>{});

  TestObjects::tBox plain;
  auto* line = new oWire();
  line->Set(0, 0, 1000, 0, 100, 21, 0);
  plain.Add(line);
  EXPECT_EQ(line->MakeAirwire(), 0) << "outside a signal";
  EXPECT_EQ(line->layer, WireKinds::UnroutedLayer);
}
