/*
 * Checks signals on a board: the connectivity graph each one keeps over its copper, their XML
 * form, their properties and undo, and whether airwires and contact references are reported
 * correctly. Wires, vias and contacts enter the graph with their points and layers, while airwires
 * stay out until they get a routed layer. Tests change signals directly or through the drawing's
 * undo steps, then ask the graph which objects meet at a point. The XML tests read signals into a
 * board shared by the whole test and compare warnings, errors and the text written back.
 */
#include "UI/Inspector/PropertySet.h"
#include "checks/designrules.h"
#include "model/o_polygo.h"
#include "model/properties.h"
#include "model/o_connec.h"
#include "model/o_elemen.h"
#include "model/o_smd.h"
#include "model/o_text.h"
#include "model/o_via.h"
#include "autorouter/shapestack.h"

#include "signal_board.h"
#include "test_objects.h"

#include <functional>
#include <memory>

using SignalBoardTest::AddTrack;
using SignalBoardTest::GraphAt;
using SignalBoard = SignalBoardTest::SignalBoardFixture;

TEST(SignalGraph, FollowsTheChildListAndCopies)
{
  oSignal signal;
  oWire* track = AddTrack(&signal, 0, 0, 1000, 0, 1);
  oWire* airwire = AddTrack(&signal, 1000, 0, 2000, 0, WireKinds::UnroutedLayer);
  // The airwire starts at the same point, so finding the track alone shows that airwires are left
  // out of the graph.
  EXPECT_EQ(GraphAt(signal, 1000, 0, 1), std::vector<oAny*>{track});
  EXPECT_FALSE(signal.GetConnectivityGraph().Holds(airwire));

  std::unique_ptr<oAny> shared(signal.Duplicate());
  // The addresses are compared: a plain duplicate uses the very same graph object, unlike the full
  // copies made below.
  EXPECT_EQ(&shared->ToSignal()->GetConnectivityGraph(), &signal.GetConnectivityGraph());

  for (const bool transformed : {false, true}) {
    // Covers both ways to copy the children too: DuplicateTree in the first pass, CopyTo with a
    // transformation in the second. Each must build a graph of its own.
    std::unique_ptr<oAny> copy(transformed ? signal.CopyTo(cTransformation()) : signal.DuplicateTree());
    const oSignal* copied = copy->ToSignal();
    ASSERT_NE(&copied->GetConnectivityGraph(), &signal.GetConnectivityGraph()) << transformed;
    const std::vector<oAny*> inCopy = GraphAt(*copied, 1000, 0, 1);
    ASSERT_EQ(inCopy.size(), 1u) << transformed;
    EXPECT_NE(inCopy[0], track) << "the copy's graph holds the copy's own wire";
    EXPECT_EQ(inCopy[0]->Parent(), copied);
    EXPECT_EQ(GraphAt(signal, 1000, 0, 1), std::vector<oAny*>{track}) << "the source's graph is untouched";
  }

  // Take returns the child that follows, here the airwire, and detaches the track without deleting
  // it. The test owns the track from now on and deletes it at the end.
  EXPECT_EQ(signal.Take(track), airwire);
  EXPECT_EQ(GraphAt(signal, 1000, 0, 1), std::vector<oAny*>{});
  // False means there was nothing to remove, as Take has already cleared the track from the graph.
  EXPECT_FALSE(signal.RemoveFromGraph(track));
  // Adding works by hand even though the track is no longer a child. It has to be removed again
  // before the delete, or the graph would keep a dangling pointer.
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
  // Starts with no length and on the unrouted layer, so the point query below finds just the
  // track.
  oWire* airwire = AddTrack(1000, 0, 1000, 0, WireKinds::UnroutedLayer);
  drawing.EndUndoStep();
  EXPECT_EQ(At(1000, 0, 1), std::vector<oAny*>{track});

  drawing.BeginUndoStep(QStringLiteral("edit"));
  // The change is made inside the callback so that the drawing can act before and after it.
  // Writing to x2 directly would leave the graph with the old end point.
  drawing.ModifyObject(track, [track] { track->x2 = 3000; });
  drawing.ModifyObject(airwire, [airwire] {
    airwire->layer = 2;
    airwire->x2 = 2000;
  });
  drawing.EndUndoStep();
  // The airwire still begins at this point, but it now lies on layer 2, so nothing is left here on
  // layer 1.
  EXPECT_EQ(At(1000, 0, 1), std::vector<oAny*>{});
  EXPECT_EQ(At(3000, 0, 1), std::vector<oAny*>{track});
  EXPECT_EQ(At(2000, 0, 2), std::vector<oAny*>{airwire}) << "a routed airwire enters the graph";

  // One undo reverts both objects, since both changes were made in the same step. The airwire
  // returns to the unrouted layer and must leave the graph again.
  Log().Undo(false);
  EXPECT_EQ(At(1000, 0, 1), std::vector<oAny*>{track});
  EXPECT_EQ(At(3000, 0, 1), std::vector<oAny*>{});
  EXPECT_FALSE(signal->GetConnectivityGraph().Holds(airwire));
  Log().Redo(false);
  EXPECT_EQ(At(3000, 0, 1), std::vector<oAny*>{track});
  // Looks at the other end of the rerouted wire than the check before the undo, so both of its
  // ends are covered.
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
  // The contact is a child of the element, not of the signal, so it is entered in the graph
  // explicitly.
  signal->AddToGraph(connected);
  drawing.EndUndoStep();
  EXPECT_EQ(At(500, 500, 1), std::vector<oAny*>{connected});

  drawing.BeginUndoStep(QStringLiteral("move"));
  // Only the element is announced as changed, though the callback moves its contacts. The graph
  // must follow the connected one from x 500 to 700 and ignore the other, which has no reference.
  drawing.ModifyObject(element, [connected, loose] {
    connected->SetCenter(700, 500);
    loose->SetCenter(1100, 500);
  });
  drawing.EndUndoStep();
  EXPECT_EQ(At(500, 500, 1), std::vector<oAny*>{});
  EXPECT_EQ(At(700, 500, 1), std::vector<oAny*>{connected});
  EXPECT_FALSE(signal->GetConnectivityGraph().Holds(loose)) << "a contact without signal stays out";
  // Cuts the link before the fixture is torn down, so the contact no longer points to the test
  // item when the objects are destroyed.
  connected->SetContactRef(nullptr);
}

TEST(SignalGraph, MakingAnAirwireAnswersWithTheGraphsUpdate)
{
  oSignal signal;
  oWire* track = AddTrack(&signal, 0, 0, 1000, 0, 1);
  // The result tells whether a graph was updated: 1 for a wire that belongs to a signal, 0 for the
  // one in a plain container below. The wire becomes an airwire in both cases.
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

namespace SignalXmlTest {

// What reading one <signal> into a board drawing left.
struct tSignalRead {
  QStringList warnings;
  QString error;
  // Holds what the last read returned, which is null if the signal was refused. With several
  // signals in one text, the earlier ones are reached through the board.
  oSignal* signal = nullptr;
};

struct tSignalXml : ::testing::Test {
  oDrawing drawing;
  // Belongs to the drawing and lasts for the whole test, so signals from an earlier Read are still
  // there in the next one.
  oBoard* board = nullptr;
  // Owned by the fixture: each Read replaces it and the destructor deletes the last one.
  cXmlReadContext* reader = nullptr;

  tSignalXml()
  {
    drawing.InitNewDrawing(QStringLiteral("board"), emBoard);
    board = drawing.GetBoard();
  }
  ~tSignalXml() override { delete reader; }

  // The signals of one text share the reader, as the signals of one file do.
  tSignalRead Read(const QString& xml)
  {
    delete reader;
    // The enclosing tag turns any number of signals into one document. It adds no line break, so
    // line numbers in warnings match those of the given text.
    reader = new cXmlReadContext(QStringLiteral("<signals>") + xml + QStringLiteral("</signals>"));
    // Steps into the enclosing tag; the loop then visits its children and ends at the closing tag.
    // This relies on ReadXmlSignal reading each signal up to its own end tag.
    reader->readNextStartElement();
    tSignalRead result;
    while (reader->readNextStartElement()) {
      result.signal = oSignal::ReadXmlSignal(*reader, board);
      // Leaves at the first error, so the signals after it are not read and the error text belongs
      // to the one that failed.
      if (reader->hasError())
        break;
    }
    result.warnings = reader->GetWarnings();
    result.error = reader->hasError() ? reader->errorString() : QString();
    return result;
  }
};

} // namespace SignalXmlTest

using SignalXmlTest::tSignalRead;
using SignalXmlTest::tSignalXml;

TEST_F(tSignalXml, WritesOnlyWhatDiffersFromTheDefaults)
{
  const tSignalRead plain = Read(QStringLiteral("<signal name=\"gnd\"></signal>"));
  ASSERT_TRUE(plain.signal) << plain.error.toStdString();
  EXPECT_EQ(plain.signal->GetName(), QStringLiteral("GND")) << "names are upper-cased";
  // Class 0 and visible airwires are the defaults, so neither attribute is written. The name comes
  // back in the upper-case form it is stored in.
  EXPECT_EQ(TestObjects::WrittenXml(*plain.signal), QStringLiteral("<signal name=\"GND\">\n</signal>\n"));

  // Laid out exactly as the writer does it, with the same attribute order and line breaks, because
  // the output is compared with this text character by character.
  const QString full = QStringLiteral(
      "<signal name=\"CLK\" class=\"3\" airwireshidden=\"yes\">\n"
      "<wire x1=\"0\" y1=\"0\" x2=\"1\" y2=\"0\" width=\"0.2\" layer=\"1\"/>\n"
      "<via x=\"1\" y=\"0\" extent=\"1-16\" drill=\"0.3\"/>\n"
      "<polygon width=\"0.2\" layer=\"1\">\n<vertex x=\"0\" y=\"0\"/>\n<vertex x=\"1\" y=\"0\"/>\n"
      "<vertex x=\"1\" y=\"1\"/>\n</polygon>\n"
      "</signal>\n");
  const tSignalRead read = Read(full);
  ASSERT_TRUE(read.signal) << read.error.toStdString();
  EXPECT_TRUE(read.warnings.isEmpty()) << read.warnings.join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(read.signal->netClass, 3);
  EXPECT_TRUE(read.signal->airwiresHidden);
  EXPECT_EQ(read.signal->GetChildren().Count(), 3);
  EXPECT_EQ(TestObjects::WrittenXml(*read.signal), full);
  EXPECT_EQ(board->FindSignal(QStringLiteral("CLK")), read.signal);
}

TEST_F(tSignalXml, BadValuesWarnAndKeepTheDefaults)
{
  // Each row has one bad attribute: a class number too high, one below zero, one that is no
  // number, an unknown yes/no word, and an attribute that signals do not have.
  const struct {
    const char* attributes;
    const char* warning;
  } cases[] = {
      {"class=\"16\"", "line 1: invalid value '16' for attribute 'class' in tag <signal>"},
      {"class=\"-1\"", "line 1: invalid value '-1' for attribute 'class' in tag <signal>"},
      {"class=\"x\"", "line 1: invalid value 'x' for attribute 'class' in tag <signal>"},
      {"airwireshidden=\"maybe\"", "line 1: invalid value 'maybe' for attribute 'airwireshidden' in tag <signal>"},
      {"colour=\"red\"", "line 1: unknown attribute 'colour' in tag <signal>"},
  };
  int n = 0;
  for (const auto& c : cases) {
    // All rows read into the same board, so each needs a new name; a repeated one would be refused
    // as a redefinition.
    const QString name = QStringLiteral("S%1").arg(++n);
    const tSignalRead read =
        Read(QStringLiteral("<signal name=\"%1\" %2></signal>").arg(name, QLatin1String(c.attributes)));
    ASSERT_TRUE(read.signal) << c.attributes;
    // Comparing the whole list also proves that no second warning was given. The signal itself is
    // still created, with its defaults.
    EXPECT_EQ(read.warnings, QStringList{QLatin1String(c.warning)});
    EXPECT_EQ(read.signal->netClass, 0) << c.attributes;
    EXPECT_FALSE(read.signal->airwiresHidden) << c.attributes;
  }
}

TEST_F(tSignalXml, NameErrorsRefuseTheFileAndStrangeChildrenAreSkipped)
{
  // A repeated name is an error and not a warning, and the board keeps only the signal that was
  // read first.
  const tSignalRead twice =
      Read(QStringLiteral("<signal name=\"GND\"></signal>\n<signal name=\"GND\"></signal>"));
  EXPECT_EQ(twice.error, QStringLiteral("redefinition of name 'GND' in tag <signal>"));
  EXPECT_EQ(board->GetSignals().Count(), 1);

  const tSignalRead nameless = Read(QStringLiteral("<signal class=\"1\"></signal>"));
  EXPECT_EQ(nameless.error, QStringLiteral("invalid/missing attribute 'name' in tag <signal>"));
  EXPECT_EQ(nameless.signal, nullptr);

  // The unexpected tag has a child of its own. The single warning shows that it is skipped as a
  // whole, and the signal around it is still read and entered in the board.
  const tSignalRead strange = Read(QStringLiteral("<signal name=\"VCC\">\n<text>x<b/></text>\n</signal>"));
  ASSERT_TRUE(strange.signal);
  EXPECT_EQ(strange.warnings, QStringList{QStringLiteral("line 2: skipped unexpected tag <text>")});
  EXPECT_EQ(strange.signal->GetChildren().Count(), 0);
  EXPECT_EQ(board->FindSignal(QStringLiteral("VCC")), strange.signal);
}

TEST_F(tSignalXml, EqualityPropertiesAndInfoText)
{
  const tSignalRead read = Read(QStringLiteral("<signal name=\"GND\"></signal>\n<signal name=\"Gnd\"></signal>"));
  // Fetched from the board and not from the result, which holds only what the last of the two
  // reads returned.
  oSignal* gnd = board->FindSignal(QStringLiteral("GND"));
  ASSERT_TRUE(gnd);
  oSignal lower;
  // SetName stores the name as given. Upper-casing happens when XML is read, so this signal really
  // differs from the one on the board.
  lower.SetName(QStringLiteral("gnd"));
  EXPECT_FALSE(gnd->Equals(&lower)) << "names are compared with case";
  lower.SetName(QStringLiteral("GND"));
  EXPECT_TRUE(gnd->Equals(&lower));
  // With equal names again, the class is the only difference left, so it must take part in the
  // comparison.
  lower.netClass = 1;
  EXPECT_FALSE(gnd->Equals(&lower));

  PrimitiveAttributeValues record;
  gnd->GetProperties(record);
  // The set is compared as a whole, so a missing property fails as much as an extra one. The
  // supported properties further down must be the same set.
  EXPECT_EQ(record.present, (cLayerSet{pkClass, pkName, pkAirwiresHidden, cLayerSet::BSEND}));
  EXPECT_EQ(record.name, QStringLiteral("GND"));
  EXPECT_EQ(gnd->GetSupportedProperties(), record.present);

  EXPECT_EQ(gnd->GetInfoText(), QStringLiteral("Signal: GND, Class: 0 default"));
  (void)read;
}

TEST_F(SignalBoard, NameClassAndAirwireChangesAreUndoable)
{
  // All three changes share one step, so a single undo must restore the name, the class and the
  // airwire flag together.
  drawing.BeginUndoStep(QStringLiteral("change"));
  signal->ChangeName(QStringLiteral("CLK"));
  signal->ChangeNetClass(2);
  signal->SetAirwiresHidden(true);
  drawing.EndUndoStep();
  EXPECT_EQ(signal->GetName(), QStringLiteral("CLK"));
  EXPECT_EQ(signal->netClass, 2);
  EXPECT_TRUE(signal->airwiresHidden);
  Log().Undo(false);
  EXPECT_EQ(signal->GetName(), QStringLiteral("N1"));
  EXPECT_EQ(signal->netClass, 0);
  EXPECT_FALSE(signal->airwiresHidden);
  Log().Redo(false);
  EXPECT_EQ(signal->GetName(), QStringLiteral("CLK"));
  // The lookup by name has to follow the redone change as well, and lead to the same signal
  // object.
  EXPECT_EQ(drawing.GetBoard()->FindSignal(QStringLiteral("CLK")), signal);
}

TEST(SignalGraph, ConnectionKeysWeightsAndObjectsMeetingAtAnAirwire)
{
  oSignal signal;
  // The sides 3000 and 4000 give a length of exactly 5000, so the edge weight below can be
  // compared without rounding.
  oWire* track = AddTrack(&signal, 0, 0, 3000, 4000, 1);
  oWire* second = AddTrack(&signal, 3000, 4000, 6000, 4000, 1);
  auto* via = new oVia();
  // MakeViaSpan counts layers from 0, so this via spans the layers that the graph calls 1 and 2.
  via->Set(3000, 4000, 0, 60000, psRound, MakeViaSpan(0, 1), false);
  signal.Add(via);
  const cConnectivityGraph& graph = signal.GetConnectivityGraph();

  EXPECT_EQ(graph.GetGraphPositions(track, true), (std::vector<tVertexPosition>{{0, 0, 1}, {3000, 4000, 1}}));
  // The graph position names the via once, by its first layer, while its connection points list
  // every layer it reaches: here 1 and 2.
  EXPECT_EQ(graph.GetGraphPositions(via, true), (std::vector<tVertexPosition>{{3000, 4000, 1}}));
  EXPECT_EQ(graph.GetObjectConnectionPoints(via), (std::vector<tVertexPosition>{{3000, 4000, 1}, {3000, 4000, 2}}));
  oText text;
  // Objects that cannot conduct, such as a text, give empty lists and need no check by the caller.
  EXPECT_TRUE(graph.GetGraphPositions(&text, true).empty());
  EXPECT_TRUE(graph.GetObjectConnectionPoints(&text).empty());

  EXPECT_EQ(graph.GetEdgeWeight({0, 0, 1}, {3000, 4000, 1}), 5000) << "the wire's length";
  EXPECT_EQ(graph.GetEdgeWeight({3000, 4000, 1}, {3000, 4000, 2}), 0) << "a layer step";
  // The two points are linked only by way of (3000, 4000). The weight covers direct edges, and -1
  // says there is none.
  EXPECT_EQ(graph.GetEdgeWeight({0, 0, 1}, {6000, 4000, 1}), -1);
  EXPECT_EQ(graph.GetVertexCost({0, 0, 1}), 0);
  // No object touches this point, so the cost is -1, in contrast to 0 for a point that is in the
  // graph.
  EXPECT_EQ(graph.GetVertexCost({1, 1, 1}), -1);

  oWire* here = AddTrack(&signal, 3000, 4000, 3000, 4000, WireKinds::UnroutedLayer);
  // Lies away from all copper, so there are no groups to join and the airwire is not needed.
  oWire* alone = AddTrack(&signal, 9000, 9000, 9000, 9000, WireKinds::UnroutedLayer);
  oWire* end = AddTrack(&signal, 0, 0, 0, 0, WireKinds::UnroutedLayer);
  EXPECT_FALSE(graph.NeedsLayerAirwire(here)) << "two tracks joined by a via form one group";
  EXPECT_FALSE(graph.NeedsLayerAirwire(alone));
  EXPECT_FALSE(graph.NeedsLayerAirwire(end)) << "one track ends there";
  (void)second;
}

TEST(SignalGraph, ZeroLengthAirwireStaysOnlyWhereLayerGroupsStaySeparate)
{
  struct tCase {
    const char* name;
    std::vector<int> trackLayers;  // tracks ending at the airwire's point, one per entry
    int viaFirst;                  // 0: no via there
    int viaLast;
    bool needed;
  };
  // The airwire is needed when the copper at its point falls into two or more groups that no via
  // joins. With tracks on 1 and 16 and a via from 1 to 2, layer 16 stays apart: needed. With
  // tracks on 1 and 2 and a via from 2 to 3, the track on layer 1 stays apart: needed.
  const tCase cases[] = {
    {"nothing there", {}, 0, 0, false},
    {"one track", {1}, 0, 0, false},
    {"two tracks on one layer", {1, 1}, 0, 0, false},
    {"a via joins the track's layer", {1}, 1, 16, false},
    {"tracks on 1 and 16 without via", {1, 16}, 0, 0, true},
    {"tracks on 1 and 2 joined by a via", {1, 2}, 1, 2, false},
    {"a via that stops short of layer 16", {1, 16}, 1, 2, true},
    {"a buried via beside a top track", {1, 2}, 2, 3, true},
  };
  for (const tCase& c : cases) {
    oSignal signal;
    int32_t far = 1000;
    for (int layer : c.trackLayers) {
      AddTrack(&signal, 5000, 5000, far, 0, layer);
      // Gives each track its own far end, so the tracks meet at (5000, 5000) and nowhere else.
      far += 1000;
    }
    if (c.viaFirst) {
      auto* via = new oVia();
      // The table counts layers from 1 and MakeViaSpan from 0, so a via from 1 to 16 is passed as
      // 0 and 15.
      via->Set(5000, 5000, 0, 60000, psRound, MakeViaSpan(c.viaFirst - 1, c.viaLast - 1), false);
      signal.Add(via);
    }
    oWire* airwire = AddTrack(&signal, 5000, 5000, 5000, 5000, WireKinds::UnroutedLayer);
    EXPECT_EQ(signal.GetConnectivityGraph().NeedsLayerAirwire(airwire), c.needed) << c.name;
    // The signal's own answer must agree with that of its graph in every row.
    EXPECT_EQ(signal.IsAirwireNeeded(airwire), c.needed) << c.name;
  }
}

// While a check keeps the answers, each signal is walked once; each check starts afresh,
// so the answer follows the references as they are added, removed, undone and redone,
// and a check inside another sees what the outer one saw.
TEST_F(SignalBoard, WhetherASignalHasReferencesFollowsItsReferencesFromCheckToCheck)
{
  drawing.BeginUndoStep(QStringLiteral("draw"));
  // Fifty tracks end to end give the signal many children of which none is a contact reference, so
  // the first answers must be false.
  for (int i = 0; i < 50; ++i)
    AddTrack(i * 1000, 0, (i + 1) * 1000, 0, 1);
  drawing.EndUndoStep();
  const auto answered = [this]() {
    // Must be a named object: its lifetime is the check. It ends when the lambda returns, so the
    // next call starts without remembered answers.
    const oSignal::cContactRefsMemo check;
    const bool first = signal->HasContactRefs();
    EXPECT_EQ(signal->HasContactRefs(), first) << "asked again in the same check";
    return first;
  };
  EXPECT_FALSE(answered());
  EXPECT_FALSE(signal->HasContactRefs()) << "outside any check";

  // Set by the first step and used again by the fourth. The lambdas capture it by reference, so
  // they see the value it has when they run.
  oContactRef* reference = nullptr;
  // The rows depend on each other and must run in this order: every undo or redo acts on the step
  // that an earlier row has recorded.
  const struct {
    const char* what;
    std::function<void()> step;
    bool has;
  } steps[] = {
      {"added",
       [&] {
         drawing.BeginUndoStep(QStringLiteral("connect"));
         reference = new oContactRef();
         drawing.AddObject(reference, signal, nullptr);
         drawing.EndUndoStep();
       },
       true},
      {"undone", [&] { Log().Undo(false); }, false},
      {"redone", [&] { Log().Redo(false); }, true},
      {"removed",
       [&] {
         drawing.BeginUndoStep(QStringLiteral("disconnect"));
         drawing.RemoveObject(reference, true);
         drawing.EndUndoStep();
       },
       false},
      {"removal undone", [&] { Log().Undo(false); }, true},
      {"removal redone", [&] { Log().Redo(false); }, false},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.what);
    s.step();
    EXPECT_EQ(answered(), s.has);
    // Asked again with no check alive, to show that the remembered answers change nothing but the
    // amount of work.
    EXPECT_EQ(signal->HasContactRefs(), s.has);
  }
  // Stays alive to the end of the test, so the check below is nested in it and must give the same
  // answer.
  const oSignal::cContactRefsMemo outer;
  EXPECT_FALSE(signal->HasContactRefs());
  {
    const oSignal::cContactRefsMemo inner;
    EXPECT_FALSE(signal->HasContactRefs());
  }
  EXPECT_TRUE(answers.Messages().isEmpty());
}
