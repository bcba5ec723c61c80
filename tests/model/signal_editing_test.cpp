/*
 * Tests the edits of a board's signal (renaming, merging, deleting, snapping) and the questions it
 * answers about airwires, lengths, contacts and paths. Most tests build a small board from XML
 * text with Load, change it inside Step, and then check the remaining children, the recorded
 * events and the messages shown. The fixture ties the drawing to a window, whose log takes the
 * undo steps, and to a recorder as its owner; both ties are cut before a drawing goes. The last
 * test makes the same edits on two equal boards, whose graphs are first asked at different times.
 */
#include "checks/connectivitygraph.h"
#include "UI/Inspector/PropertySet.h"
#include "checks/o_projec.h"
#include "model/properties.h"
#include "commands/undo.h"
#include "editor/drawwindow.h"
#include "model/loccache.h"
#include "model/o_connec.h"
#include "model/o_contac.h"
#include "model/o_elemen.h"
#include "model/o_via.h"
#include "model/o_wire.h"

#include "drawing_pair.h"
#include "message_answers.h"
#include "pour_board.h"
#include "test_schematic.h"

#include <functional>

using namespace PourTest;

namespace SignalEditingTest {

// Each arg call fills the lowest marker left in the whole text, so inside goes in last, where its
// own percent signs do no harm. Nothing is escaped: name and inside must already be valid XML.
QString Signal(const QString& name, const QString& inside, int netClass = 0)
{
  return QStringLiteral("<signal name=\"%1\" class=\"%2\">\n%3</signal>\n").arg(name).arg(netClass).arg(inside);
}

// Coordinates are in millimetres, while the objects hold internal units: an end at 5 is found at 5
// * Mm. A wire on layer 19 is loaded as an airwire, which many tests below use to join pieces.
QString Wire(double x1, double y1, double x2, double y2, int layer)
{
  return QStringLiteral("<wire x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\" width=\"0.2\" layer=\"%5\"/>\n")
    .arg(x1)
    .arg(y1)
    .arg(x2)
    .arg(y2)
    .arg(layer);
}

// Ties a loaded board to a window and an event recorder. A test may call Load several times, once
// per case, but neither the recorded events nor the answers are cleared by it.
struct SignalEditing : ::testing::Test {
  TestSchematic::tEventRecorder recorder;
  cMessageAnswers answers;
  tPourBoard board;
  cDrawWindow window;

  void Load(const QString& signalText, const QString& elements = QString())
  {
    // The assignment below gives up the old drawing, so the window and the recorder must be untied
    // from it first.
    if (board.drawing) {
      window.SetDrawing(nullptr);
      board.drawing->SetOwner(nullptr);
    }
    board = LoadPourBoard("", elements, signalText);
    // A failing ASSERT leaves only this function; the calling test runs on, with the window and
    // the recorder not tied to a drawing.
    ASSERT_NE(board.Board(), nullptr) << board.report.toStdString();
    // The recorder becomes the owner only after loading, so that it records what the test does and
    // not the loading.
    board.drawing->SetOwner(&recorder);
    window.SetDrawing(board.drawing.get());
  }
  // Runs before the members are destroyed, so the drawing is already untied when the window, the
  // board and at last the recorder go.
  ~SignalEditing() override
  {
    window.SetDrawing(nullptr);
    if (board.drawing)
      board.drawing->SetOwner(nullptr);
  }
  // Runs the change as one undo step and passes its result on. The result is kept in a variable
  // until the step is closed, so change must return a value; calls that return nothing are wrapped
  // in a lambda that returns 0.
  template <class F> auto Step(F change)
  {
    board.drawing->BeginUndoStep(QStringLiteral("edit"));
    auto result = change();
    board.drawing->EndUndoStep();
    return result;
  }
  // A copy of the pointers in list order, which stays usable as a list while the signal is edited.
  // The signal must exist, as its pointer is not checked. The const_cast is there because the
  // iterator takes a list that is not const.
  std::vector<oAny*> Children(const QString& name)
  {
    std::vector<oAny*> children;
    for (cObjectListIterator it(const_cast<cObjectList&>(board.Signal(name)->GetChildren())); oAny* child = it.Current(); it.Next())
      children.push_back(child);
    return children;
  }
  // Keeps the first word of each event, the number of its type, and drops the details. The tests
  // compare this with QString::number of the pe constants.
  QStringList EventTypes() const
  {
    QStringList types;
    for (const QString& event : recorder.events)
      types << event.section(QLatin1Char(' '), 0, 0);
    return types;
  }
};

TEST_F(SignalEditing, RenamingToTheOwnNameRecordsNothing)
{
  Load(Signal("A", Wire(0, 0, 5, 0, 1)));
  oSignal* signal = board.Signal("A");
  const int steps = window.GetUndoHandler().GetStepCount();
  Step([&] {
    signal->ChangeName(QStringLiteral("A"));
    return 0;
  });
  EXPECT_TRUE(recorder.events.isEmpty());
  // An undo step was opened and closed, yet the count is the same: a step without changes does not
  // stay in the log. The real renaming below adds exactly one.
  EXPECT_EQ(window.GetUndoHandler().GetStepCount(), steps);
  Step([&] {
    signal->ChangeName(QStringLiteral("B"));
    return 0;
  });
  EXPECT_EQ(EventTypes(), QStringList{QString::number(peSignalRenamed)});
  EXPECT_EQ(window.GetUndoHandler().GetStepCount(), steps + 1);
  EXPECT_EQ(signal->GetName(), QStringLiteral("B"));
}

TEST_F(SignalEditing, MergingWithItselfFailsButBracketsTheAnnotation)
{
  Load(Signal("A", Wire(0, 0, 5, 0, 1)) + Signal("B", Wire(0, 5, 5, 5, 1)));
  oSignal* a = board.Signal("A");
  EXPECT_FALSE(Step([&] { return a->MergeFrom(a); }));
  EXPECT_EQ(EventTypes(), (QStringList{QString::number(peSuspendAnnotation), QString::number(peResumeAnnotation)}));
  recorder.events.clear();
  EXPECT_TRUE(Step([&] { return a->MergeFrom(board.Signal("B")); }));
  // The event for the merge itself comes after annotation is resumed, not between the two. The
  // failed merge above sent the same pair without it.
  EXPECT_EQ(EventTypes(), (QStringList{QString::number(peSuspendAnnotation), QString::number(peResumeAnnotation),
                                       QString::number(peSignalsMerged)}));
  EXPECT_EQ(board.Signal("B"), nullptr);
  EXPECT_EQ(Children("A").size(), 2u);
}

TEST_F(SignalEditing, PaintingATakenNameAsksToConnect)
{
  Load(Signal("A", Wire(0, 0, 5, 0, 1)) + Signal("B", Wire(5, 0, 9, 0, 1)));
  PrimitiveAttributeValues record;
  record.name = QStringLiteral("B");
  record.Mark(pkName);
  answers.Answer(mbNo);
  EXPECT_FALSE(Step([&] { return board.Signal("A")->ApplyPaintRoller(record); }));
  ASSERT_EQ(answers.Texts(), QStringList{QStringLiteral("Connect A and B?")});
  EXPECT_NE(board.Signal("A"), nullptr);
  answers.Clear();
  record.Mark(pkName);
  answers.Answer(mbYes);
  // Connected, the roller still answers false: the name was not simply given.
  EXPECT_FALSE(Step([&] { return board.Signal("A")->ApplyPaintRoller(record); }));
  // The painted signal goes and the one that had the name already stays: B now holds its own wire
  // and that of A. After the answer No above, A was still there.
  EXPECT_EQ(board.Signal("A"), nullptr);
  EXPECT_EQ(Children("B").size(), 2u);
}

TEST_F(SignalEditing, DeletingInASignalInTwoPiecesIsRefused)
{
  Load(Signal("A", Wire(0, 0, 5, 0, 1) + Wire(10, 0, 15, 0, 1)));
  oSignal* signal = board.Signal("A");
  oAny* second = Children("A")[1];
  // The gap from x = 5 to x = 10 leaves the signal in two pieces before anything is deleted, which
  // is what makes DeleteChild object.
  EXPECT_EQ(signal->CountConnectedPieces(), 2);
  // With 1 as the second argument the refusal is -1 and the message offers no way to cancel a
  // group. With 0, below, the message has that sentence, and Cancel gives -2. Both leave the two
  // wires in place.
  EXPECT_EQ(Step([&] { return signal->DeleteChild(second, 1); }), -1);
  ASSERT_EQ(answers.Messages().size(), 1);
  EXPECT_TRUE(answers.Messages()[0].text.startsWith(QStringLiteral("Deleting this object might cause the signal")));
  EXPECT_FALSE(answers.Messages()[0].text.contains(QStringLiteral("Cancel to cancel")));
  answers.Clear();
  answers.Answer(mbCancel);
  EXPECT_EQ(Step([&] { return signal->DeleteChild(second, 0); }), -2);
  EXPECT_TRUE(answers.Messages()[0].text.contains(QStringLiteral("Cancel to cancel deleting the group.")));
  EXPECT_EQ(Children("A").size(), 2u);
}

TEST_F(SignalEditing, DeletingInASignalJoinedByAnAirwireWorks)
{
  Load(Signal("A", Wire(0, 0, 5, 0, 1) + Wire(10, 0, 15, 0, 1) + Wire(5, 0, 10, 0, 19)));
  oSignal* signal = board.Signal("A");
  // The wire on layer 19 bridges x = 5 to x = 10, so the same two tracks that made two pieces in
  // the test above count as one here, and the deletion passes without a message.
  EXPECT_EQ(signal->CountConnectedPieces(), 1);
  oAny* second = Children("A")[1];
  EXPECT_EQ(Step([&] { return signal->DeleteChild(second, 1); }), 1);
  EXPECT_TRUE(answers.Messages().isEmpty()) << answers.Texts().join("|").toStdString();
  EXPECT_EQ(Children("A").size(), 2u);
}

TEST_F(SignalEditing, ADeletionThatSplitsTheSignalMakesASecondOne)
{
  Load(Signal("A", Wire(0, 0, 5, 0, 1) + Wire(5, 0, 10, 0, 1) + Wire(10, 0, 15, 0, 1)));
  oSignal* signal = board.Signal("A");
  oAny* middle = Children("A")[1];
  EXPECT_EQ(Step([&] { return signal->DeleteChild(middle, 1); }), 1);
  ASSERT_EQ(board.Board()->GetSignals().Count(), 2);
  EXPECT_EQ(Children("A").size(), 1u);
  // The new signal, before the old one, holds one of the two pieces.
  oSignal* split = board.Board()->GetSignalByIndex(1);
  ASSERT_NE(split, signal);
  EXPECT_FALSE(split->GetName().isEmpty());
  ASSERT_EQ(split->GetChildren().Count(), 1);
  const oWire* moved = split->GetChildren().First()->ToWire();
  const oWire* kept = Children("A")[0]->ToWire();
  ASSERT_TRUE(moved && kept);
  // The two pieces begin at x = 0 and x = 10. Which of them moved to the new signal is left open,
  // so only the distance between them is checked.
  EXPECT_EQ(std::abs(moved->x1 - kept->x1), 10 * Mm);
  EXPECT_EQ(split->netClass, signal->netClass);
  // One undo brings the signal back whole.
  window.GetUndoHandler().Undo(true);
  EXPECT_EQ(board.Board()->GetSignals().Count(), 1);
  EXPECT_EQ(Children("A").size(), 3u);
}

TEST_F(SignalEditing, WiresStayApartAtTheSignalsViasAndContacts)
{
  const QString through = "<via x=\"30\" y=\"0\" extent=\"1-16\" drill=\"0.4\"/>\n";
  const QString contact = "<contactref element=\"E1\" pad=\"1\"/>\n";
  const auto collinear = [](int layer) { return Wire(0, 0, 10, 0, layer) + Wire(10, 0, 20, 0, layer); };
  struct tCase {
    const char* name;
    QString elements;
    QString text;  // the signals
    // Wires of A left after Optimize, which joins wires in line. In the first case the joints are
    // at x = 10, 20 and 30; the SMD holds the first and the via the last, so only the one at 20
    // closes and 0-10, 10-30 and 30-40 remain: 3. In the other cases the single joint at x = 10
    // gives 2 if held and 1 if not.
    int wires;
  } const cases[] = {
      {"an SMD centre and a via on four pieces", Element("E1", "SM", 10, 0),
       Signal("A", contact + collinear(1) + Wire(20, 0, 30, 0, 1) + Wire(30, 0, 40, 0, 1) + through), 3},
      {"a through-hole pad", Element("E1", "TH", 10, 0), Signal("A", contact + collinear(16)), 2},
      {"a via on the wires' layer", QString(),
       Signal("A", collinear(16) + "<via x=\"10\" y=\"0\" extent=\"15-16\" drill=\"0.4\"/>\n"), 2},
      // What does not reach the wires' copper keeps nothing apart.
      {"an SMD on the other side", Element("E1", "SM", 10, 0), Signal("A", contact + collinear(16)), 1},
      {"a via off the wires' layer", QString(),
       Signal("A", collinear(1) + "<via x=\"10\" y=\"0\" extent=\"2-15\" drill=\"0.4\"/>\n"), 1},
      {"another signal's via", QString(),
       Signal("A", collinear(1)) + Signal("B", "<via x=\"10\" y=\"0\" extent=\"1-16\" drill=\"0.4\"/>\n"), 1},
      {"nothing there", QString(), Signal("A", collinear(1)), 1},
  };
  cLayerSet copper;
  copper.InsertRange(1, 16);
  for (const tCase& test : cases) {
    Load(test.text, test.elements);
    oSignal* signal = board.Signal("A");
    Step([&] {
      signal->Optimize(copper);
      return 0;
    });
    int wires = 0;
    for (oAny* child : Children("A"))
      wires += child->ToWire() ? 1 : 0;
    EXPECT_EQ(wires, test.wires) << test.name;
  }
}

TEST_F(SignalEditing, ADeletionKeepsTheSignalWholeAcrossItsViasAndContacts)
{
  // The stub at x = 20 is deleted; the wires on both sides of the via or SMD at x = 10
  // must still end there, or what hangs on it would be split off.
  const QString stub = Wire(20, 0, 20, 5, 1);
  struct tCase {
    const char* name;
    QString elements;
    QString inside;
    // Wires left once the stub is gone: 3 of 4 in the first case and 2 of 3 in the second. One
    // less would mean that the wires meeting at x = 10 had been joined across the via or SMD.
    int wires;
  } const cases[] = {
      {"a via", Element("E1", "TH", 0, 0) + Element("E2", "TH", 10, 10),
       "<contactref element=\"E1\" pad=\"1\"/>\n<contactref element=\"E2\" pad=\"1\"/>\n" +
           Wire(0, 0, 10, 0, 1) + "<via x=\"10\" y=\"0\" extent=\"1-16\" drill=\"0.4\"/>\n" +
           Wire(10, 0, 20, 0, 1) + Wire(10, 0, 10, 10, 16) + stub,
       3},
      {"an SMD", Element("E1", "SM", 10, 0),
       "<contactref element=\"E1\" pad=\"1\"/>\n" + Wire(0, 0, 10, 0, 1) + Wire(10, 0, 20, 0, 1) + stub, 2},
  };
  for (const tCase& test : cases) {
    Load(Signal("A", test.inside), test.elements);
    oSignal* signal = board.Signal("A");
    ASSERT_EQ(signal->CountConnectedPieces(), 1) << test.name;
    // The stub is written last in both cases and therefore is the last child. The assertion below
    // it only makes sure that it is a wire and not a contact reference.
    oAny* last = Children("A").back();
    ASSERT_TRUE(last->ToWire()) << test.name;
    EXPECT_EQ(Step([&] { return signal->DeleteChild(last, 1); }), 1) << test.name;
    EXPECT_TRUE(answers.Messages().isEmpty()) << test.name << answers.Texts().join("|").toStdString();
    EXPECT_EQ(board.Board()->GetSignals().Count(), 1) << test.name;
    // Compares the pointer and not just the name: the original signal object has to survive.
    ASSERT_EQ(board.Signal("A"), signal) << test.name;
    int wires = 0;
    for (oAny* child : Children("A"))
      wires += child->ToWire() ? 1 : 0;
    EXPECT_EQ(wires, test.wires) << test.name;
    EXPECT_EQ(signal->CountConnectedPieces(), 1) << test.name;
  }
}

// Needs a project with a board and a schematic, which the fixture does not have, and so sets up
// its own. A contact reference cannot be deleted from the board side, whereas a wire can, since
// that only takes away routing.
TEST(SignalEditingPartner, DeletingBesideASchematicRipsUpOrRefuses)
{
  cMessageAnswers answers;
  tPourBoard loaded = LoadPourBoard("", Element("E1", "SM", 0, 0) + Element("E2", "SM", 10, 0),
                                    Signal("A", "<contactref element=\"E1\" pad=\"1\"/>\n<contactref element=\"E2\" "
                                                "pad=\"1\"/>\n" + Wire(0, 0, 10, 0, 1)));
  ASSERT_NE(loaded.Board(), nullptr);
  TestObjects::tConsistentProject project;
  oDrawing* schematic = new oDrawing;
  schematic->InitNewDrawing(QStringLiteral("x"), emSchematic);
  schematic->SetFilePath(QStringLiteral("x.sch"));
  // From here on the test handles the board by a plain pointer: the smart pointer gives it up, the
  // project holds it, and the end of the test deletes it.
  oDrawing* drawing = loaded.drawing.release();
  drawing->SetFilePath(QStringLiteral("x.brd"));
  project.SetBoard(drawing);
  project.SetSchematic(schematic);
  cDrawWindow window;
  window.SetDrawing(drawing);
  oSignal* signal = drawing->GetBoard()->FindSignal(QStringLiteral("A"));
  std::vector<oAny*> children;
  for (cObjectListIterator it(const_cast<cObjectList&>(signal->GetChildren())); oAny* child = it.Current(); it.Next())
    children.push_back(child);
  ASSERT_EQ(children.size(), 3u);
  drawing->BeginUndoStep(QStringLiteral("delete"));
  EXPECT_EQ(signal->DeleteChild(children[0], 1), -1);
  EXPECT_TRUE(answers.Contains(QStringLiteral("Can't backannotate this operation.\nPlease do this in the schematic!")));
  oWire* wire = children[2]->ToWire();
  ASSERT_NE(wire, nullptr);
  EXPECT_EQ(signal->DeleteChild(wire, 1), 1);
  drawing->EndUndoStep();
  // The contacts still belong together after their only wire is deleted, so an airwire must now
  // stand for the connection.
  bool airwire = false;
  for (cObjectListIterator it(const_cast<cObjectList&>(signal->GetChildren())); oAny* child = it.Current(); it.Next())
    if (oWire* w = child->ToWire())
      airwire = airwire || w->IsAirWire();
  EXPECT_TRUE(airwire);
  EXPECT_TRUE(signal->HasContactRefs());
  // The window lets go of the drawing before it is deleted. SetBoard(nullptr) and
  // SetSchematic(nullptr) hand back the drawings the project held, and the test deletes them.
  window.SetDrawing(nullptr);
  delete project.SetBoard(nullptr);
  delete project.SetSchematic(nullptr);
}

TEST_F(SignalEditing, WireEndsNearAMovedContactSnap)
{
  // The offset is the distance in x, in internal units, of the wire's end from the snap point;
  // snapped tells whether SnapToPoint is expected to move the end onto it.
  struct tSnapCase {
    int32_t offset;
    int wireLayer;
    int snapLayer;
    bool snapped;
  };
  // On the same layer 128 units are near enough and 160 are not. With 128 units, the layers
  // decide: a wire on 16 follows snap layer 17 but not 1, and the airwire on 19 follows snap layer
  // 1.
  for (const tSnapCase& c : {tSnapCase{128, 1, 1, true}, tSnapCase{160, 1, 1, false}, tSnapCase{0, 1, 1, false},
                             tSnapCase{128, 16, 17, true}, tSnapCase{128, 16, 1, false}, tSnapCase{128, 19, 1, true}}) {
    SCOPED_TRACE(testing::Message() << c.offset << " " << c.wireLayer << " " << c.snapLayer);
    Load(Signal("A", Wire(0, 0, 5, 0, c.wireLayer)));
    oWire* wire = Children("A")[0]->ToWire();
    wire->x1 = 10 * Mm + c.offset;
    wire->y1 = 10 * Mm;
    Step([&] {
      board.Signal("A")->SnapToPoint(c.snapLayer, 10 * Mm, 10 * Mm);
      return 0;
    });
    // With offset 0 the end lies on the point from the start, so the equality holds although
    // snapped is false.
    EXPECT_EQ(wire->x1 == 10 * Mm, c.snapped || c.offset == 0);
  }
}

TEST_F(SignalEditing, AWireFoldedToNothingBySnappingGoes)
{
  Load(Signal("A", Wire(0, 0, 5, 0, 1) + Wire(20, 20, 25, 20, 1)));
  oWire* wire = Children("A")[0]->ToWire();
  wire->x1 = 10 * Mm;
  wire->y1 = 10 * Mm;
  // The ends lie one unit apart and both within reach of the snap point, so snapping brings them
  // together and the wire has no length left. The one child that remains is the second wire, which
  // lies far away.
  wire->x2 = 10 * Mm + 1;
  wire->y2 = 10 * Mm;
  Step([&] {
    board.Signal("A")->SnapToPoint(1, 10 * Mm, 10 * Mm);
    return 0;
  });
  EXPECT_EQ(Children("A").size(), 1u);
}

TEST_F(SignalEditing, AirwiresAreRemovedAndFound)
{
  Load(Signal("A", Wire(0, 0, 5, 0, 1) + Wire(5, 0, 10, 0, 19) + Wire(10, 0, 10, 5, 19)));
  oSignal* signal = board.Signal("A");
  EXPECT_EQ(signal->CountAirwires(), 2);
  // The point is 100 units beside the vertical airwire, while the other airwire ends 4 mm below
  // it.
  EXPECT_EQ(signal->FindNearestAirwire(10 * Mm + 100, 4 * Mm), Children("A")[2]);
  EXPECT_TRUE(signal->HasAirwireAt(5 * Mm, 0));
  EXPECT_FALSE(signal->HasAirwireAt(0, 0));
  // The layer 1 wire alone counts as routed, 5 mm; the two airwires of 5 mm each make up the 10 mm
  // of the next line.
  EXPECT_DOUBLE_EQ(signal->GetRoutedLength(), 5.0 * Mm);
  EXPECT_DOUBLE_EQ(signal->GetAirwireLength(), 10.0 * Mm);
  EXPECT_EQ(signal->FindAirwireFor(Children("A")[0]), Children("A")[1]);
  EXPECT_TRUE(Step([&] { return signal->RemoveAirwires(); }));
  EXPECT_EQ(signal->FindNearestAirwire(0, 0), nullptr);
  // The answer tells whether there was anything to remove, so a second run gives false.
  EXPECT_FALSE(Step([&] { return signal->RemoveAirwires(); }));
}

TEST_F(SignalEditing, DiffPairPartnersShareTheirClass)
{
  struct tPairCase {
    const char* first;
    const char* second;
    // The first signal is loaded with class 2, so a 3 here makes a pair whose names fit but whose
    // classes differ. The last two cases have equal classes and fail by name: lower case, and a
    // missing underscore.
    int secondClass;
    bool partners;
  };
  for (const tPairCase& c : {tPairCase{"CLK_P", "CLK_N", 2, true}, tPairCase{"CLK_P", "CLK_N", 3, false},
                             tPairCase{"clk_p", "clk_n", 2, false}, tPairCase{"CLK_P", "CLKN", 2, false}}) {
    SCOPED_TRACE(c.first);
    Load(Signal("A", Wire(0, 0, 5, 0, 1), 2) + Signal("B", Wire(0, 1, 5, 1, 1), c.secondClass));
    // Files keep names in capitals; other ways in may not.
    oSignal* first = board.Signal("A");
    oSignal* second = board.Signal("B");
    ASSERT_TRUE(first && second);
    first->SetName(QString::fromLatin1(c.first));
    second->SetName(QString::fromLatin1(c.second));
    // Asked from both sides, since the partnership has to be mutual.
    EXPECT_EQ(first->GetDiffPairPartner(), c.partners ? second : nullptr);
    EXPECT_EQ(second->GetDiffPairPartner(), c.partners ? first : nullptr);
  }
}

TEST_F(SignalEditing, MeasuringFollowsViasAndBranchesAndStopsAtAContact)
{
  Load(Signal("A", "<contactref element=\"E1\" pad=\"1\"/>\n" + Wire(0, 0, 5, 0, 16) +
                     "<via x=\"5\" y=\"0\" extent=\"1-16\" drill=\"0.4\"/>\n" + Wire(5, 0, 10, 0, 1) +
                     Wire(5, 0, 5, 3, 1) + Wire(10, 0, 12, 0, 1) + Wire(20, 0, 22, 0, 1)),
       Element("E1", "SM", 10, 0));
  oSignal* signal = board.Signal("A");
  oAny* first = Children("A")[1];
  // From the layer 16 wire (5 mm) the walk goes through the via to the wire up to the SMD (5 mm)
  // and the branch (3 mm), 13 mm in all. The 2 mm behind the SMD at x = 10 do not count, nor does
  // the loose wire at x = 20.
  EXPECT_DOUBLE_EQ(signal->MeasureSegment(first), 13.0 * Mm);
  EXPECT_TRUE(answers.Messages().isEmpty());
  // The measuring mark is the connectivity walks' visit mark: none may stay behind.
  for (oAny* child : Children("A"))
    EXPECT_FALSE(child->HasFlags(ofVisited)) << child->GetTypeName().toStdString();
  oAny* via = Children("A")[2];
  // A via cannot be the start of a measurement: the result is 0 and a message names the type of
  // the object.
  EXPECT_EQ(signal->MeasureSegment(via), 0.0);
  EXPECT_EQ(answers.Texts(), QStringList{QStringLiteral("Internal error while measuring a segment (Via).")});
}

TEST_F(SignalEditing, ContactsAndRouteObjectsAtAPoint)
{
  Load(Signal("A", "<contactref element=\"E1\" pad=\"1\"/>\n" + Wire(10, 0, 15, 0, 1) +
                     "<via x=\"15\" y=\"0\" extent=\"1-16\" drill=\"0.4\"/>\n"),
       Element("E1", "SM", 10, 0));
  oSignal* signal = board.Signal("A");
  oContact* smd = signal->FindContactAt(10 * Mm, 0, cLayerSet{1});
  ASSERT_NE(smd, nullptr);
  EXPECT_EQ(signal->FindContactAt(10 * Mm, 0, cLayerSet{16}), nullptr);
  // The SMD on layer 1 is not found for layer 16, but it is for the airwire layer 19, as an
  // airwire may end at a contact on another layer.
  EXPECT_EQ(signal->FindContactAt(10 * Mm, 0, cLayerSet{19}), smd);
  EXPECT_TRUE(signal->HasConnectionAt(10 * Mm, 0, 1, 0));
  // Connections are matched exactly: one internal unit beside the contact there is none.
  EXPECT_FALSE(signal->HasConnectionAt(10 * Mm + 1, 0, 1, 0));
  // The point lies within the wire and not at an end of it. The layer still has to fit, so layer 2
  // finds nothing; the via from 1 to 16 is found below by the inner layer 7.
  EXPECT_EQ(signal->FindRouteObjectAt(12 * Mm, 0, cLayerSet{1}), Children("A")[1]);
  EXPECT_EQ(signal->FindRouteObjectAt(12 * Mm, 0, cLayerSet{2}), nullptr);
  EXPECT_EQ(signal->FindRouteObjectAt(15 * Mm, 0, cLayerSet{7}), Children("A")[2]);
  cLayerSet expected;
  expected.InsertRange(1, 16);
  EXPECT_TRUE(signal->GetLayersAt(15 * Mm, 0).ContainsAll(expected));
  EXPECT_TRUE(signal->GetLayersAt(10 * Mm, 0).Contains(1));
  EXPECT_FALSE(signal->GetLayersAt(10 * Mm, 0).Contains(2));
  // A wire end over the signal's contact is held, unless contacts are ignored.
  EXPECT_TRUE(signal->IsPointLocked(10 * Mm, 0, 1, false));
  EXPECT_FALSE(signal->IsPointLocked(10 * Mm, 0, 1, true));
}

TEST_F(SignalEditing, TheLocationCacheAnswersForTheSignal)
{
  Load(Signal("A", "<contactref element=\"E1\" pad=\"1\"/>\n<contactref element=\"E2\" pad=\"1\"/>\n"),
       Element("E1", "SM", 10, 0) + Element("E2", "TH", 20, 0));
  oSignal* signal = board.Signal("A");
  // The cache is not handed to the signal: by existing it takes part in the signal's questions
  // about the board, as the count below shows. It therefore has to be made before the first of
  // them.
  cLocationCache cache(board.Board());
  EXPECT_TRUE(signal->HasConnectionAt(10 * Mm, 0, 1, 0));
  // Both contacts were entered by the first question.
  EXPECT_EQ(cache.Count(), 2);
  // The through-hole pad answers on an inner layer too. The next line is one unit off in y and
  // finds nothing, so the cache matches points as exactly as the signal does without it.
  EXPECT_TRUE(signal->HasConnectionAt(20 * Mm, 0, 5, 0));
  EXPECT_FALSE(signal->HasConnectionAt(10 * Mm, 1, 1, 0));
}

TEST(ConnectivityGraphPath, FindsTheCheapestRouteToAGoal)
{
  oSignal signal;
  auto add = [&signal](int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    auto* wire = new oWire(&signal);
    wire->Set(x1, y1, x2, y2, 100, 1, 0);
    signal.Insert(wire);
  };
  // Two routes from (0, 0) to (10, 0): straight, and round by (5, 5).
  add(0, 0, 10, 0);
  add(0, 0, 5, 5);
  add(5, 5, 10, 0);
  add(10, 0, 20, 0);
  const cConnectivityGraph& graph = signal.GetConnectivityGraph();
  const tVertexPosition start{0, 0, 1};
  // Makes a goal test for the point (x, 0) on whatever layer; FindShortestPath takes such a test
  // instead of a fixed position.
  const auto at = [](int32_t x) { return [x](const tVertexPosition& key) { return key.x == x && key.y == 0; }; };
  // A start that is already a goal gives a path of one position, itself.
  EXPECT_EQ(graph.FindShortestPath(start, at(0)), std::vector<tVertexPosition>{start});
  const std::vector<tVertexPosition> path = graph.FindShortestPath(start, at(20));
  // The path is (0, 0), (10, 0), (20, 0). The way round by (5, 5) would have four positions and a
  // first part of about 14.1 instead of 10.
  ASSERT_EQ(path.size(), 3u);
  EXPECT_EQ(path[1], (tVertexPosition{10, 0, 1}));
  EXPECT_TRUE(graph.FindShortestPath(start, at(99)).empty());
  // No wire ends at (1, 1), so the start is not in the graph; this gives an empty path, just like
  // a goal that cannot be reached.
  EXPECT_TRUE(graph.FindShortestPath(tVertexPosition{1, 1, 1}, at(0)).empty());
  // An estimate that never overrates keeps the cheapest route.
  const auto estimate = [](const tVertexPosition& key) { return uint32_t(std::abs(20 - key.x)); };
  EXPECT_EQ(graph.FindPath(start, at(20), estimate), path);
}


// What the graphs of the board's signals answer at every wire end, via and contact on
// the signal layers 1, 2 and 16, each object told by its kind, box and layer.
QStringList GraphAnswers(const oBoard* board)
{
  // The points are gathered from all signals first, and each signal is then asked at each of them.
  // This way an object that turns up in the graph of the wrong signal shows as well.
  std::vector<tPoint> points;
  for (cObjectListIterator s(const_cast<cObjectList&>(board->GetSignals())); oAny* signal = s.Current(); s.Next())
    for (cObjectListIterator it(const_cast<cObjectList&>(signal->ToSignal()->GetChildren()));
         oAny* child = it.Current(); it.Next()) {
      const oContactRef* reference = child->ToContactRef();
      // A via stands for itself and a contact reference for its contact; for other objects this is
      // null, and unless they are wires they add no point.
      const oAny* centred = child->ToVia() ? child : reference ? reference->GetContact() : nullptr;
      tPoint centre;
      if (const oWire* wire = child->ToWire()) {
        points.push_back(wire->OneEnd());
        points.push_back(wire->OtherEnd());
      } else if (centred) {
        centred->GetCenter(centre.x, centre.y);
        points.push_back(centre);
      }
    }
  // Describes an object by its values and not by its address, because the answers of two
  // separately loaded boards are compared.
  const auto describe = [](const oAny* object) {
    const cBox box = object->GetBoundingBox();
    const char* kind = object->ToWire() ? "wire" : object->ToVia() ? "via" : object->ToContact() ? "contact" : "other";
    return QStringLiteral("%1 %2 %3 %4 %5 on %6")
      .arg(QLatin1String(kind))
      .arg(box.left)
      .arg(box.bottom)
      .arg(box.right)
      .arg(box.top)
      .arg(object->GetLayer());
  };
  QStringList answers;
  for (cObjectListIterator s(const_cast<cObjectList&>(board->GetSignals())); oAny* signal = s.Current(); s.Next())
    for (const tPoint& point : points)
      for (int layer : {1, 2, 16}) {
        std::vector<oAny*> found;
        signal->ToSignal()->GetConnectivityGraph().CollectObjectsAt(point.x, point.y, layer, found);
        QStringList objects;
        for (const oAny* object : found)
          objects << describe(object);
        answers << QStringLiteral("%1 at %2,%3 on %4: %5")
                     .arg(signal->ToSignal()->name)
                     .arg(point.x)
                     .arg(point.y)
                     .arg(layer)
                     .arg(objects.join(QLatin1String("; ")));
      }
  return answers;
}

TEST(SignalGraphOfALoadedBoard, AnswersAsOneBuiltRightAfterLoadingThroughEditsUndoAndRedo)
{
  // A signal read from a file builds its graph only when first asked; edits, undo and
  // redo before that question must leave it answering as a graph built at once.
  cMessageAnswers answers;
  const QString elements = Element("E1", "TH", 0, 0) + Element("E2", "SM", 10, 0) + Element("E3", "TH", 20, 10);
  const QString signalText =
    Signal("A", "<contactref element=\"E1\" pad=\"1\"/>\n<contactref element=\"E2\" pad=\"1\"/>\n" +
                  Wire(0, 0, 10, 0, 1) + Wire(10, 0, 20, 0, 1) +
                  "<via x=\"20\" y=\"0\" extent=\"1-16\" drill=\"0.4\"/>\n" + Wire(20, 0, 20, 10, 16) +
                  "<contactref element=\"E3\" pad=\"1\"/>\n") +
    Signal("B", Wire(30, 0, 40, 0, 1));
  // Counts from 0 in the order of the text. In A, 0 and 1 are contact references, 2 and 3 the
  // wires on layer 1, 4 the via, 5 the wire on layer 16 and 6 the last contact reference; the
  // edits below rely on these numbers.
  const auto child = [](const tPourBoard& board, const char* signal, int index) {
    cObjectListIterator it(const_cast<cObjectList&>(board.Signal(QLatin1String(signal))->GetChildren()));
    for (int i = 0; i < index; ++i)
      it.Next();
    return it.Current();
  };
  // Takes whole millimetres. The width Mm / 5 is the 0.2 mm of the wires made from text.
  const auto newWire = [](int32_t x1, int32_t y1, int32_t x2, int32_t y2, int layer) {
    auto* wire = new oWire();
    wire->Set(x1 * Mm, y1 * Mm, x2 * Mm, y2 * Mm, Mm / 5, layer, 0);
    return wire;
  };
  struct tCase {
    const char* name;
    // Runs once for each of the two boards, so it has to look up its objects in the board it is
    // given.
    std::function<void(tPourBoard&)> edit;
  } const cases[] = {
    {"an element moved",
     [](tPourBoard& board) {
       board.Board()->FindElement(QStringLiteral("E1"))->TransformWithUndo(cTransformation(cRotation(), 5 * Mm, 0));
     }},
    {"a wire appended",
     [&](tPourBoard& board) { board.drawing->AddObject(newWire(10, 0, 10, 5, 1), board.Signal("A"), nullptr); }},
    {"a wire put first",
     [&](tPourBoard& board) {
       board.drawing->AddObject(newWire(10, 0, 10, 5, 1), board.Signal("A"), child(board, "A", 0));
     }},
    {"a wire deleted", [&](tPourBoard& board) { board.drawing->RemoveObject(child(board, "A", 3), true); }},
    {"a wire changed",
     [&](tPourBoard& board) {
       oWire* wire = child(board, "A", 2)->ToWire();
       board.drawing->ModifyObject(wire, [wire] { wire->Set(0, 0, 10 * Mm, 5 * Mm, Mm / 5, 16, 0); });
     }},
    {"a via deleted", [&](tPourBoard& board) { board.drawing->RemoveObject(child(board, "A", 4), true); }},
    {"a wire moved to another signal",
     [&](tPourBoard& board) { board.drawing->MoveObject(child(board, "A", 3), board.Signal("B"), true); }},
  };
  for (const tCase& test : cases) {
    tPourBoard built = LoadPourBoard("", elements, signalText);
    tPourBoard waiting = LoadPourBoard("", elements, signalText);
    ASSERT_TRUE(built.Board() && waiting.Board()) << test.name << built.report.toStdString();
    cDrawWindow builtWindow, waitingWindow;
    builtWindow.SetDrawing(built.drawing.get());
    waitingWindow.SetDrawing(waiting.drawing.get());
    // Asking builds the graphs of the first board now. The waiting board must not be asked before
    // the edit, or both would go through the same course and the comparison would show nothing.
    const QStringList loaded = GraphAnswers(built.Board());
    ASSERT_TRUE(loaded.join(QLatin1Char('\n')).contains(QLatin1String("contact"))) << "the contacts are in the graph";
    for (tPourBoard* board : {&built, &waiting}) {
      board->drawing->BeginUndoStep(QStringLiteral("edit"));
      test.edit(*board);
      board->drawing->EndUndoStep();
    }
    const QStringList edited = GraphAnswers(built.Board());
    // Guards the comparison below, which would also hold if the edit did nothing on either board.
    EXPECT_NE(edited, loaded) << test.name << ": the edit reaches the graph";
    // Compared without sorting: the two boards must agree even in the order of the objects at a
    // point.
    EXPECT_EQ(GraphAnswers(waiting.Board()), edited) << test.name;
    // Undo and redo give back what was there, though a changed object may come later
    // among those at a point than before.
    const auto sorted = [](QStringList answers) {
      // Works on its own copy. Each answer is cut at its first colon and blank, the objects behind
      // it are sorted as text, and the two parts are put together again: "wire ...; contact ..."
      // becomes "contact ...; wire ...".
      for (QString& answer : answers) {
        QStringList objects = answer.section(QLatin1String(": "), 1).split(QLatin1String("; "));
        objects.sort();
        answer = answer.section(QLatin1String(": "), 0, 0) + QLatin1String(": ") + objects.join(QLatin1String("; "));
      }
      return answers;
    };
    // By now both boards have been asked, one before the edit and one after it, so undo and redo
    // have to keep graphs of different age in agreement.
    for (cDrawWindow* window : {&builtWindow, &waitingWindow})
      window->GetUndoHandler().Undo(true);
    const QStringList undone = GraphAnswers(built.Board());
    EXPECT_EQ(sorted(undone), sorted(loaded)) << test.name << ", undone";
    EXPECT_EQ(GraphAnswers(waiting.Board()), undone) << test.name << ", undone";
    for (cDrawWindow* window : {&builtWindow, &waitingWindow})
      window->GetUndoHandler().Redo(true);
    const QStringList redone = GraphAnswers(built.Board());
    EXPECT_EQ(sorted(redone), sorted(edited)) << test.name << ", redone";
    EXPECT_EQ(GraphAnswers(waiting.Board()), redone) << test.name << ", redone";
    builtWindow.SetDrawing(nullptr);
    waitingWindow.SetDrawing(nullptr);
  }
  EXPECT_TRUE(answers.Messages().isEmpty()) << answers.Texts().join("|").toStdString();
}

} // namespace SignalEditingTest
