/*
 * Checks which list a child of a board goes to, how signals are found, named, renamed and merged,
 * what undo and exchange keep, what gets drawn, and what survives writing and reading. Tests that
 * watch undo or the observers make their changes between BeginUndoStep and EndUndoStep. The file
 * tests mostly edit the text of an empty board, load it and look at the report and at the text
 * written again. The choice between linked and separate name tables is global, so tests that
 * depend on it make that choice first.
 */
#include "autorouter/arparams.h"
#include "checks/o_projec.h"
#include "checks/ratsnestobserver.h"
#include "checks/drcobserver.h"
#include "geometry/nametable.h"
#include "model/o_boardshape.h"
#include "model/o_elemen.h"
#include "model/o_frame.h"
#include "filelocation.h"
#include "model/o_librar.h"
#include "model/o_macro.h"
#include "model/parsexml.h"
#include "u_ctrl/commandtext.h"
#include "model/o_net.h"
#include "model/o_schema.h"
#include "model/o_sheet.h"
#include "model/o_variant.h"
#include "model/o_via.h"
#include "model/drawfile.h"

#include <functional>
#include "recording_device.h"

#include <QRegularExpression>
#include <algorithm>

#include "board_file.h"
#include "message_answers.h"
#include "seeded_board.h"
#include "signal_board.h"

#include <memory>
#include <tuple>

using SignalBoardTest::AddTrack;
using BoardWindow = SignalBoardTest::SignalBoardFixture;

namespace BoardTest {

// Name and class are set before Add, so the board receives a finished signal. The class is stored
// in eight bits, so a value above 255 would wrap.
oSignal* AddSignal(oAny* board, const QString& name, int netClass = 0)
{
  auto* signal = new oSignal();
  signal->SetName(name);
  signal->netClass = uint8_t(netClass);
  board->Add(signal);
  return signal;
}

oVia* AddVia(oAny* owner, int32_t x, int32_t y)
{
  auto* via = new oVia();
  via->SetCenter(x, y);
  owner->Add(via);
  return via;
}

// Copies the pointers in list order, so that a whole list can be compared in one expression. The
// objects still belong to the list.
std::vector<oAny*> ListEntries(cObjectList* list)
{
  std::vector<oAny*> entries;
  for (cObjectListIterator it(*list); oAny* object = it.Current(); it.Next())
    entries.push_back(object);
  return entries;
}

// A board and a schematic of one name, paired in a project whose name tables are the
// linked ones.
struct tBoardPair : ::testing::Test {
  oProject project;
  oDrawing* board = new oDrawing;
  oDrawing* schematic = new oDrawing;
  oNet* net = new oNet;

  tBoardPair()
  {
    board->InitNewDrawing(QStringLiteral("x"), emBoard);
    board->SetFilePath(QStringLiteral("x.brd"));
    schematic->InitNewDrawing(QStringLiteral("x"), emSchematic);
    schematic->SetFilePath(QStringLiteral("x.sch"));
    project.SetBoard(board);
    project.SetSchematic(schematic);
    // The choice of tables is global and is made before the net gets its name. The destructor
    // takes it back so that later tests do not run on linked tables.
    SelectSharedNameTables(true);
    oSheet* sheet = new oSheet;
    schematic->GetSchematic()->Add(sheet);
    // GND exists in the schematic alone; its class 2 is what the board has to fetch from its
    // partner.
    net->SetNameAndClass(QStringLiteral("GND"), 2);
    sheet->Add(net);
  }
  ~tBoardPair() override
  {
    // Setting null returns the drawing that was there. The project member is destroyed after this
    // body, and by then it no longer points to the deleted drawings.
    delete project.SetBoard(nullptr);
    delete project.SetSchematic(nullptr);
    SelectSharedNameTables(false);
  }
};

} // namespace BoardTest

using namespace BoardTest;

TEST(Board, BoxIsTheContentsOrTheDefaultWorkingArea)
{
  // A board without objects answers with this fixed area instead of an empty box. The first wire
  // replaces it completely: the box becomes the wire's own, not a union of the two.
  const cBox working(-4063488, -4063488, 52832000, 32512000);
  oBoard board;
  EXPECT_EQ(board.GetBoundingBox(), working);
  oWire* wire = AddTrack(&board, 1000, 2000, 5000, 2000, 21);
  const cBox withWire = board.GetBoundingBox();
  EXPECT_EQ(withWire, wire->GetBoundingBox());
  board.RemoveChild(wire, true);
  delete wire;
  EXPECT_EQ(board.GetBoundingBox(), working);
}

TEST(Board, ChildrenGoToTheirListsAndLibrariesStayOutOfTheWalks)
{
  oBoard board;
  oWire* wire = AddTrack(&board, 0, 0, 100, 0, 21);
  oSignal* signal = AddSignal(&board, QStringLiteral("GND"));
  auto* element = new oElement();
  element->SetName(QStringLiteral("R1"));
  board.Add(element);
  auto* library = new oLibrary();
  board.Add(library);

  EXPECT_EQ(ListEntries(board.FindList(signal)), std::vector<oAny*>{signal});
  EXPECT_EQ(&board.GetElements(), board.FindList(element));
  EXPECT_EQ(&board.GetLibraries(), board.FindList(library));
  EXPECT_EQ(board.GetLibraries().Count(), 1);
  // The wire, the signal and the element were added in this order, yet the walk gives wire,
  // element, signal, because it goes list by list. The library has a list of its own which
  // GetChildLists leaves out, so code that must reach libraries has to ask GetLibraries.
  std::vector<oAny*> walked;
  for (cObjectList* list : board.GetChildLists())
    for (oAny* object : ListEntries(list))
      walked.push_back(object);
  EXPECT_EQ(walked, (std::vector<oAny*>{wire, element, signal})) << "plain, groups, elements, signals";
  EXPECT_FALSE(board.Empty());
}

TEST(Board, EmptyIgnoresTheDescription)
{
  oBoard board;
  board.ChangeDescription(QStringLiteral("<b>notes</b>"));
  EXPECT_TRUE(board.Empty());
  AddSignal(&board, QStringLiteral("A"));
  EXPECT_FALSE(board.Empty());
}

TEST_F(BoardWindow, DescriptionChangeIsUndoneAndRedone)
{
  oBoard* board = drawing.GetBoard();
  // Two separate steps, so that one Undo goes back to the first text and not to the state before
  // both.
  drawing.BeginUndoStep(QStringLiteral("describe"));
  board->ChangeDescription(QStringLiteral("first"));
  drawing.EndUndoStep();
  drawing.BeginUndoStep(QStringLiteral("describe"));
  board->ChangeDescription(QStringLiteral("second"));
  drawing.EndUndoStep();
  EXPECT_EQ(board->GetDescription(), QStringLiteral("second"));
  Log().Undo(false);
  EXPECT_EQ(board->GetDescription(), QStringLiteral("first"));
  // Comparing pointers shows that undo swapped the description and did not build the signal anew.
  EXPECT_EQ(board->FindSignal(QStringLiteral("N1")), signal) << "the lists survive the exchange";
  Log().Redo(false);
  EXPECT_EQ(board->GetDescription(), QStringLiteral("second"));
}

TEST_F(BoardWindow, ExchangeWithASnapshotKeepsTheListBlocks)
{
  oBoard* board = drawing.GetBoard();
  drawing.BeginUndoStep(QStringLiteral("describe"));
  board->ChangeDescription(QStringLiteral("old"));
  drawing.EndUndoStep();
  // The duplicate shares the board's list blocks and its shape but has no observers. The variable
  // copy points to the object that snapshot owns, so it is not valid after the reset below.
  std::unique_ptr<oAny> snapshot(board->Duplicate());
  oBoard* copy = snapshot->ToBoard();
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->GetDrcObserver(), nullptr) << "a snapshot has no observers";
  EXPECT_EQ(copy->GetBoardShape(), board->GetBoardShape());
  EXPECT_TRUE(copy->Equals(board));
  drawing.BeginUndoStep(QStringLiteral("describe"));
  board->ChangeDescription(QStringLiteral("new"));
  drawing.EndUndoStep();
  EXPECT_FALSE(copy->Equals(board));

  const std::vector<const cObjectList*> lists = {&board->GetSignals(), &board->GetElements(), &board->GetGroups(),
                                                 &board->GetLibraries()};
  // Notes how many holders each list block has. An exchange between two boards that share their
  // blocks must leave these counts as they are; a different count would mean that a list had been
  // copied or dropped on the way.
  std::vector<int> holders;
  for (const cObjectList* list : lists)
    holders.push_back(list->GetHolderCount());
  EXPECT_GT(holders[0], 1) << "the board, the undo log's copies and ours";
  board->Exchange(copy);
  EXPECT_EQ(board->GetDescription(), QStringLiteral("old"));
  EXPECT_EQ(copy->GetDescription(), QStringLiteral("new"));
  for (std::size_t i = 0; i < lists.size(); ++i)
    EXPECT_EQ(lists[i]->GetHolderCount(), holders[i]) << i;
  EXPECT_TRUE(board->GetSignals().SharesWith(copy->GetSignals()));
  EXPECT_EQ(board->FindSignal(QStringLiteral("N1")), signal);
  // A drawing is not a board, so this call has to leave the board as it is.
  board->Exchange(&drawing);
  EXPECT_EQ(board->GetDescription(), QStringLiteral("old")) << "only boards are exchanged";
  snapshot.reset();
  // The snapshot was one holder of the block, so its end takes the count down by exactly one.
  EXPECT_EQ(board->GetSignals().GetHolderCount(), holders[0] - 1);
}

TEST_F(BoardWindow, ObserversJoinTheDrawingAndShapeFollowsOutlineLayers)
{
  oBoard* board = drawing.GetBoard();
  cObserverManager* manager = drawing.GetObserverManager();
  EXPECT_TRUE(manager->HasObserver(board->GetDrcObserver()));
  EXPECT_TRUE(manager->HasObserver(board->GetRatsNestObserver()));
  EXPECT_EQ(board->GetDrcObserver()->GetDrawing(), &drawing);

  for (const auto& [layer, invalidates] : {std::pair<int, bool>{21, false}, {20, true}, {46, true}}) {
    drawing.BeginUndoStep(QStringLiteral("line"));
    oWire* line = SignalBoardTest::AddTrack(board, 0, 0, 1000, 0, layer);
    drawing.EndUndoStep();
    // Adding the line may already have made the shape stale, so it is marked current after that
    // step, and the check at the end sees just the effect of changing x2. Of these layers, 20 and
    // 46 count for the outline and 21 does not.
    board->GetBoardShape()->MarkCurrent();
    drawing.BeginUndoStep(QStringLiteral("change"));
    // The change is made inside ModifyObject, through which the shape learns of it; a plain
    // assignment to x2 would tell nobody.
    drawing.ModifyObject(line, [line] { line->x2 = 2000; });
    drawing.EndUndoStep();
    EXPECT_EQ(board->GetBoardShape()->IsCurrent(), !invalidates) << layer;
  }
}

TEST(BoardLookups, SignalByIndexAndPosition)
{
  oBoard board;
  EXPECT_EQ(board.GetSignalByIndex(1), nullptr);
  oSignal* a = AddSignal(&board, QStringLiteral("A"));
  oSignal* b = AddSignal(&board, QStringLiteral("B"));
  // Indexes start at 1. A lower number gives the first signal, one past the last gives null, and
  // on a board without signals even 1 gives null.
  const struct {
    int index;
    oSignal* expected;
  } indexes[] = {{-5, a}, {0, a}, {1, a}, {2, b}, {3, nullptr}};
  for (const auto& c : indexes)
    EXPECT_EQ(board.GetSignalByIndex(c.index), c.expected) << c.index;
  EXPECT_EQ(a->GetIndex(), 1);
  EXPECT_EQ(b->GetIndex(), 2);
  EXPECT_EQ(board.FindSignal(QStringLiteral("a")), nullptr) << "names are compared exactly";

  AddTrack(a, 0, 0, 1000, 0, 1);
  // The via has no size set here, so it is found at its centre and missed one unit beside it, at
  // 5001. The hit does not depend on the layers, as the empty set shows.
  AddVia(b, 5000, 5000);
  cLayerSet top{1, cLayerSet::BSEND};
  cLayerSet bottom{16, cLayerSet::BSEND};
  EXPECT_EQ(board.FindSignalAt(500, 0, top, nullptr), a);
  EXPECT_EQ(board.FindSignalAt(500, 0, bottom, nullptr), nullptr) << "the wire's layer is not asked for";
  EXPECT_EQ(board.FindSignalAt(500, 0, top, a), nullptr) << "the skipped signal";
  EXPECT_EQ(board.FindSignalAt(5000, 5000, cLayerSet(), nullptr), b) << "a via whatever the layers";
  EXPECT_EQ(board.FindSignalAt(5001, 5000, bottom, nullptr), nullptr);
}

TEST_F(tBoardPair, NetClassesAndNamesComeFromBothSides)
{
  oBoard* brd = board->GetBoard();
  oSignal* vcc = AddSignal(brd, QStringLiteral("VCC"), 3);
  // The second argument is the answer for a name that neither side knows. VCC has class 3 on the
  // board, GND has 2 in the schematic's net, and OTHER falls back to 7.
  EXPECT_EQ(brd->GetSignalNetClass(QStringLiteral("VCC"), 7), 3);
  EXPECT_EQ(brd->GetSignalNetClass(QStringLiteral("GND"), 7), 2) << "the partner's net";
  EXPECT_EQ(brd->GetSignalNetClass(QStringLiteral("OTHER"), 7), 7);

  oBoard lone;
  EXPECT_EQ(lone.GetSignalNetClass(QStringLiteral("GND"), 5), 5);

  for (const auto& [netClass, used] : {std::pair<int, bool>{3, true}, {2, true}, {4, false}}) {
    EXPECT_EQ(board->IsNetClassInUse(netClass), used) << netClass;
    EXPECT_EQ(schematic->IsNetClassInUse(netClass), used) << "from the schematic side: " << netClass;
  }

  // The signal table is the nets' one: the partner's GND is taken, and new names are
  // numbered after the linked prefix.
  CurrentNetTable().Reset(true);
  oSignal probe;
  EXPECT_FALSE(brd->AcceptsChild(&probe, QStringLiteral("GND")));
  EXPECT_FALSE(brd->AcceptsChild(&probe, QStringLiteral("VCC")));
  EXPECT_TRUE(brd->AcceptsChild(&probe, QStringLiteral("SDA")));
  // An empty name asks for a numbered one. A name that is taken gets a number after it, GND giving
  // GND1, unless a prefix is passed, which then replaces the name: P gives P1.
  EXPECT_EQ(brd->MakeUniqueName(&probe, QString(), QString()), QStringLiteral("N$1"));
  EXPECT_EQ(brd->MakeUniqueName(&probe, QStringLiteral("GND")), QStringLiteral("GND1"));
  EXPECT_EQ(brd->MakeUniqueName(&probe, QStringLiteral("GND"), QStringLiteral("P")), QStringLiteral("P1"));
  auto* element = new oElement();
  EXPECT_TRUE(brd->AcceptsChild(element, QStringLiteral("VCC"))) << "elements have their own table";
  delete element;
  (void)vcc;
}

TEST(BoardNames, LoneBoardNamesSignalsAfterItsOwnPrefix)
{
  SelectSharedNameTables(false);
  oBoard board;
  // This takes the first name that the prefix of separate tables would give, so the next free
  // number is 2. Linked tables number with N$ instead.
  AddSignal(&board, QStringLiteral("S$1"));
  CurrentNetTable().Reset(true);
  oSignal probe;
  EXPECT_EQ(board.MakeUniqueName(&probe, QString()), QStringLiteral("S$2"));
  // MakeUniqueName also registers what it returns. CLK comes back unchanged the first time, and
  // the second request gets CLK1 although the probe was not added to the board. Asking twice for
  // one object therefore gives two different names.
  EXPECT_EQ(board.MakeUniqueName(&probe, QStringLiteral("CLK")), QStringLiteral("CLK"));
  EXPECT_EQ(board.MakeUniqueName(&probe, QStringLiteral("CLK")), QStringLiteral("CLK1")) << "now registered";
  EXPECT_EQ(board.MakeUniqueName(&board, QStringLiteral("any")), QStringLiteral("any")) << "other kinds";
}

TEST_F(BoardWindow, RenameSignalRenamesOrMerges)
{
  oBoard* board = drawing.GetBoard();
  drawing.BeginUndoStep(QStringLiteral("setup"));
  // This is the fixture's own AddTrack, which adds to its signal N1. The member hides the free
  // function of the same name, so the call for N2 below has to name the namespace.
  AddTrack(0, 0, 1000, 0, 1);
  oSignal* other = AddSignal(board, QStringLiteral("N2"));
  oWire* otherTrack = SignalBoardTest::AddTrack(other, 1000, 0, 2000, 0, 1);
  drawing.EndUndoStep();

  EXPECT_FALSE(board->RenameSignal(QStringLiteral("N1"), QStringLiteral("N1")));
  EXPECT_FALSE(board->RenameSignal(QStringLiteral("NONE"), QStringLiteral("N3")));

  drawing.BeginUndoStep(QStringLiteral("rename"));
  EXPECT_TRUE(board->RenameSignal(QStringLiteral("N1"), QStringLiteral("N3")));
  drawing.EndUndoStep();
  EXPECT_EQ(signal->GetName(), QStringLiteral("N3"));

  drawing.BeginUndoStep(QStringLiteral("merge"));
  // N3 is taken by now, so this call merges. The track of N2 moves to the signal that keeps the
  // name, and N2 leaves the board. Both tracks touch (1000,0) on layer 1, so two are found there
  // once they are in one signal.
  EXPECT_TRUE(board->RenameSignal(QStringLiteral("N2"), QStringLiteral("N3")));
  drawing.EndUndoStep();
  EXPECT_EQ(board->FindSignal(QStringLiteral("N2")), nullptr);
  EXPECT_EQ(otherTrack->Parent(), signal);
  EXPECT_EQ(At(1000, 0, 1).size(), 2u) << "the merged track joins the receiving graph";

  // Undo brings back the same signal object, not a copy, so the pointers taken before the merge
  // still fit.
  Log().Undo(false);
  EXPECT_EQ(board->FindSignal(QStringLiteral("N2")), other);
  EXPECT_EQ(otherTrack->Parent(), other);
  Log().Undo(false);
  EXPECT_EQ(signal->GetName(), QStringLiteral("N1"));
}

// Without a transformation the board asks the layers' index for what lies in the view,
// and adds the airwires, which the index does not hold.
TEST_F(BoardWindow, DrawingTakesTheVisibleObjectsFromTheLayerIndex)
{
  oBoard* board = drawing.GetBoard();
  drawing.BeginUndoStep(QStringLiteral("draw"));
  // One track and one airwire start at the origin, and another of each lies 50 and 60 million
  // units away. The view below reaches 10000 units each way, so it covers the first two and misses
  // the others.
  AddTrack(0, 0, 1000, 0, 1);
  AddTrack(0, 0, 0, 900, WireKinds::UnroutedLayer);
  AddTrack(50000000, 0, 50001000, 0, 1);
  AddTrack(60000000, 0, 60000000, 900, WireKinds::UnroutedLayer);
  drawing.EndUndoStep();

  // A plot device draws whatever it is handed, so the count shows what the board handed.
  const auto drawnLines = [&](bool everything, const cTransformation& transformation) {
    TestObjects::tRecordingDevice device;
    device.mode = 3;
    device.visibleBox = cBox(-10000, -10000, 10000, 10000);
    device.drawEverything = everything;
    board->Draw(device, &drawing.GetSettings(), transformation);
    std::vector<std::pair<int32_t, int>> lines;
    for (const TestObjects::tDrawCall& call : device.calls)
      if (call.kind == QLatin1String("Line"))
        lines.emplace_back(call.x, call.layer);
    // The order in which the objects are handed over is not part of the check, so the lines are
    // sorted before they are compared.
    std::sort(lines.begin(), lines.end());
    return lines;
  };
  EXPECT_EQ(drawnLines(false, cTransformation()),
            (std::vector<std::pair<int32_t, int>>{{0, 1}, {0, WireKinds::UnroutedLayer}}));
  EXPECT_EQ(drawnLines(true, cTransformation()).size(), 4u) << "everything";
  // A shift by 10 units is enough to leave the index aside. The far lines are then handed over
  // too, so the count rises from 2 to 4.
  EXPECT_EQ(drawnLines(false, cTransformation(cRotation(), 10, 0)).size(), 4u)
      << "a moved view walks the children";

  // A signal wholly beyond the view is passed over by its box, which follows its
  // airwires as they come.
  drawing.BeginUndoStep(QStringLiteral("far"));
  oSignal* far = BoardTest::AddSignal(board, QStringLiteral("FAR"));
  SignalBoardTest::AddTrack(far, 70000000, 0, 70000000, 900, WireKinds::UnroutedLayer);
  drawing.EndUndoStep();
  EXPECT_EQ(drawnLines(false, cTransformation()).size(), 2u);
  drawing.BeginUndoStep(QStringLiteral("near"));
  // This airwire widens the signal's box until it reaches into the view. The line at 500 is drawn
  // from then on, while the one at 70 million still is not.
  SignalBoardTest::AddTrack(far, 500, 500, 700, 500, WireKinds::UnroutedLayer);
  drawing.EndUndoStep();
  EXPECT_EQ(drawnLines(false, cTransformation()),
            (std::vector<std::pair<int32_t, int>>{
                {0, 1}, {0, WireKinds::UnroutedLayer}, {500, WireKinds::UnroutedLayer}}));
}

// An element the index finds draws all it holds; the index finds its pads and lines as
// well, and they must not be drawn a second time: on the screen a shape drawn twice
// over its blended edge comes out darker than the same shape drawn once.
TEST(BoardDrawing, ObjectsOfAnElementInViewAreDrawnOnceAsInTheFullWalk)
{
  cMessageAnswers answers;
  BoardFileTest::tLoadedBoard loaded = BoardFileTest::LoadBoard(MakeSeededBoardText(3, 12, 0));
  ASSERT_TRUE(loaded.drawing && loaded.drawing->GetBoard()) << loaded.report.toStdString();
  oDrawing& drawing = *loaded.drawing;
  // The indexed run looks objects up in the layer index, so the index is built for the loaded
  // drawing first.
  drawing.RebuildLocators();
  oBoard* board = drawing.GetBoard();
  const auto calls = [&](bool everything) {
    TestObjects::tRecordingDevice device;
    device.mode = 3;
    device.visibleBox = board->GetBoundingBox();
    device.drawEverything = everything;
    board->Draw(device, &drawing.GetSettings(), cTransformation());
    // A sorted vector keeps duplicates, where a set would hide the second drawing of a shape.
    // Position, layer and text are part of the entry, so a misplaced shape shows as well.
    std::vector<std::tuple<QString, int32_t, int32_t, int32_t, int32_t, int, QString>> drawn;
    for (const TestObjects::tDrawCall& call : device.calls)
      drawn.emplace_back(call.kind, call.x, call.y, call.a, call.b, call.layer, call.text);
    std::sort(drawn.begin(), drawn.end());
    return drawn;
  };
  const auto walked = calls(true);
  const auto indexed = calls(false);
  // Without this the two runs could agree simply because both drew next to nothing.
  ASSERT_GT(walked.size(), 100u) << "the seeded board's elements draw pads, SMDs and lines";
  EXPECT_EQ(indexed.size(), walked.size());
  EXPECT_TRUE(indexed == walked) << "the index hands over each object of the view once";
}

TEST(BoardLookups, LibrariesByReferenceAndNameAndOutdatedPackages)
{
  oDrawing drawing;
  drawing.InitNewDrawing(QStringLiteral("b"), emBoard);
  oBoard& board = *drawing.GetBoard();
  cXmlReadContext reader(QStringLiteral(
      "<libraries><library name=\"rcl\" urn=\"urn:x:library:1\"><packages><package name=\"R\"/></packages></library>"
      "<library name=\"rcl\" urn=\"urn:x:library:2\"><packages><package name=\"R\"><wire x1=\"0\" y1=\"0\" x2=\"1\" "
      "y2=\"0\" width=\"0.1\" layer=\"21\"/></package></packages></library>"
      "<library name=\"Rcl\"><packages><package name=\"C\"/></packages></library></libraries>"));
  // The first start element is the enclosing libraries tag. The loop then goes through its
  // children and hands their start elements to the library reader, which adds the libraries to the
  // board.
  reader.readNextStartElement();
  while (reader.ReadNextXmlChild())
    if (reader.isStartElement())
      ReadXmlLibrary(reader, &board, cFileLocation());
  ASSERT_FALSE(reader.hasError()) << reader.errorString().toStdString();

  const QList<cLibraryRef> references = board.GetLibraryRefsByName(QStringLiteral("rcl"));
  ASSERT_EQ(references.size(), 2) << "names are compared exactly";
  EXPECT_EQ(references[0].GetUrn(), QStringLiteral("urn:x:library:1"));
  EXPECT_EQ(references[1].GetUrn(), QStringLiteral("urn:x:library:2"));
  oLibrary* first = board.FindLibrary(references[0]);
  oLibrary* second = board.FindLibrary(references[1]);
  ASSERT_TRUE(first && second);
  EXPECT_NE(first, second);
  // RCL finds the third library, Rcl, and not one of the two named rcl, because those carry a URN.
  // GetLibraryRefsByName above is stricter and tells rcl from Rcl.
  const oLibrary* plain = board.FindLibrary(cLibraryRef(QStringLiteral("RCL"), QString()));
  ASSERT_TRUE(plain) << "without URNs the names are compared ignoring case";
  EXPECT_EQ(GetNamePair(plain).GetName(), QStringLiteral("Rcl"));

  const oPackage* old = first->FindPackage(QStringLiteral("R"));
  ASSERT_TRUE(old);
  // Receives the names of outdated packages. After two calls it holds a single R, so the call that
  // found no difference added nothing. With a null list the answer is false even for a package
  // that does differ, so a false without a list proves nothing.
  QStringList names;
  EXPECT_FALSE(board.IsPackageOutdated(first, old, &names)) << "the same package";
  EXPECT_TRUE(board.IsPackageOutdated(second, old, &names)) << "the other library's R has a wire";
  EXPECT_EQ(names, QStringList{QStringLiteral("R")});
  EXPECT_FALSE(board.IsPackageOutdated(second, old, nullptr)) << "without a list";
  EXPECT_FALSE(board.IsPackageOutdated(nullptr, old, &names));
}


using namespace BoardFileTest;

TEST(BoardFile, AnEmptyBoardWritesItsTenContainersInOrder)
{
  oDrawing drawing;
  drawing.InitNewDrawing(QStringLiteral("b"), emBoard);
  const QString text = drawing.WriteString();
  EXPECT_EQ(BoardChildTags(text), (QStringList{"plain", "libraries", "attributes", "variantdefs", "classes",
                                               "designrules", "autorouter", "elements", "signals", "mfgpreviewcolors"}));
  // File tests below replace empty containers of this form with their own content. If the writer
  // laid them out differently, the replacements would find nothing and those tests would load an
  // unchanged empty board.
  EXPECT_TRUE(text.contains(QLatin1String("<plain>\n</plain>\n<libraries>\n</libraries>\n")));

  const tLoadedBoard loaded = LoadBoard(text);
  ASSERT_TRUE(loaded.Board()) << loaded.report.toStdString();
  EXPECT_EQ(loaded.report, QString());
  EXPECT_TRUE(loaded.Board()->Empty());
  EXPECT_EQ(loaded.drawing->WriteString(), text);
}

TEST(BoardFile, AFullBoardSavesTheSameTheSecondTime)
{
  // Laid out just as the writer does it, since the text is compared character by character after
  // the first load.
  const QString inside = QStringLiteral(
      "<description>Main &amp; only</description>\n"
      "<halcynsync huburn=\"h\" projecturn=\"p\" qx7urn=\"q\" pcbguid=\"g\" lastpulledtime=\"\" "
      "lastsyncedchangeguid=\"\" latestrevisionid=\"\" lastsyncedrevisionid=\"\" lastboardhashguid=\"\" "
      "lastpushedtime=\"\" linktopcb3d=\"false\"/>\n"
      "<plain>\n"
      "<wire x1=\"0\" y1=\"0\" x2=\"50\" y2=\"0\" width=\"0\" layer=\"20\"/>\n"
      "<polygon width=\"0.2\" layer=\"21\">\n<vertex x=\"1\" y=\"1\"/>\n<vertex x=\"2\" y=\"1\"/>\n"
      "<vertex x=\"2\" y=\"2\"/>\n</polygon>\n"
      "</plain>\n"
      "<libraries>\n<library name=\"rcl\">\n<packages>\n<package name=\"R0805\">\n"
      "<smd name=\"1\" x=\"-1\" y=\"0\" dx=\"1\" dy=\"1.2\" layer=\"1\"/>\n</package>\n</packages>\n"
      "</library>\n</libraries>\n");
  // An edited pass list as the board writer puts it out.
  const QString passes = [] {
    cArParams edited;
    edited.InitPasses(false);
    edited.Passes()[0].RoutingGrid = 160000;
    edited.Passes()[1].Active = 0;
    edited.Passes()[4].cfAvoid = 7;
    return edited.XmlText();
  }();
  const QString rest = QStringLiteral("<autorouter>\n") + passes + QStringLiteral(
      "</autorouter>\n<elements>\n</elements>\n<signals>\n"
      "<signal name=\"GND\" class=\"1\">\n"
      "<wire x1=\"0\" y1=\"10\" x2=\"10\" y2=\"10\" width=\"0.4\" layer=\"1\"/>\n"
      "<via x=\"10\" y=\"10\" extent=\"1-16\" drill=\"0.4\"/>\n"
      "<polygon width=\"0.3\" layer=\"16\" rank=\"2\">\n<vertex x=\"0\" y=\"0\"/>\n"
      "<vertex x=\"20\" y=\"0\"/>\n<vertex x=\"20\" y=\"20\"/>\n</polygon>\n"
      "</signal>\n<signal name=\"VCC\">\n</signal>\n</signals>\n"
      "<mfgpreviewcolors>\n<mfgpreviewcolor name=\"soldermaskcolor\" color=\"0xC8008000\"/>\n"
      "<mfgpreviewcolor name=\"silkscreencolor\" color=\"0xFFFEFEFE\"/>\n"
      "<mfgpreviewcolor name=\"backgroundcolor\" color=\"0xFF282828\"/>\n"
      "<mfgpreviewcolor name=\"coppercolor\" color=\"0xFF0000FF\"/>\n"
      "<mfgpreviewcolor name=\"substratecolor\" color=\"0x80786E46\"/>\n</mfgpreviewcolors>\n"
      "<errors>\n<approved hash=\"5,1,000000000000001f\"/>\n</errors>\n");
  const QString text = BoardDocument([&](const QString& empty) {
    // The new board's classes and design rules stay between the variant definitions
    // and the autorouter.
    const int classes = empty.indexOf(QLatin1String("<classes>"));
    // The slice starts at the classes tag and stops right before the autorouter tag, so the
    // default design rules come along without being spelled out here.
    const int autorouter = empty.indexOf(QLatin1String("<autorouter>"));
    return inside + QStringLiteral("<attributes>\n</attributes>\n<variantdefs>\n</variantdefs>\n") +
           empty.mid(classes, autorouter - classes) + rest;
  });
  const tLoadedBoard first = LoadBoard(text);
  ASSERT_TRUE(first.Board()) << first.report.toStdString();
  EXPECT_EQ(first.report, QString());
  const QString written = first.drawing->WriteString();
  const QString drawingEnd = QStringLiteral("</drawing>\n");
  // The comparison stops at the end of the drawing, because a board with a link also writes a note
  // that the input does not have. The second write has to match the first in full, note included.
  EXPECT_EQ(written.left(written.indexOf(drawingEnd)).toStdString(), text.left(text.indexOf(drawingEnd)).toStdString());
  EXPECT_TRUE(written.contains(QLatin1String("supports Halcyn synchronisation"))) << "the link writes its note";
  const tLoadedBoard second = LoadBoard(written);
  ASSERT_TRUE(second.Board());
  EXPECT_EQ(second.drawing->WriteString(), written);
  EXPECT_TRUE(second.Board()->Equals(first.Board()));

  oBoard* board = second.Board();
  EXPECT_EQ(board->GetDescription(), QStringLiteral("Main & only"));
  ASSERT_EQ(board->GetApprovedErrors().size(), 1u);
  // The signature takes the last field of the hash first: 5,1,000000000000001f becomes the
  // hexadecimal value 0x1f, then 5, then 1.
  EXPECT_EQ(board->GetApprovedErrors()[0], cErrorSignature(0x1f, 5, 1));
  oSignal* gnd = board->FindSignal(QStringLiteral("GND"));
  ASSERT_TRUE(gnd);
  EXPECT_EQ(gnd->netClass, 1);
  EXPECT_EQ(board->GetSignalByIndex(2)->GetName(), QStringLiteral("VCC"));
  EXPECT_EQ(board->GetLibraries().Count(), 1);
  const tArPassList& list = board->GetAutorouterParams().GetPasses();
  ASSERT_EQ(list.size(), 7u) << "the board keeps its passes";
  EXPECT_EQ(list[0].RoutingGrid, 160000);
  EXPECT_EQ(list[1].Active, 0);
  EXPECT_EQ(list[4].cfAvoid, 7);
  const oBoard copy(*board);
  EXPECT_EQ(copy.GetAutorouterParams().XmlText(), passes) << "a copied board has the same passes";
}

TEST(BoardFile, APassOfNoKnownNameEndsTheRead)
{
  for (const char* pass : {"<pass name=\"X\"/>", "<pass name=\"Route\" refer=\"Optimize1\"/>"}) {
    SCOPED_TRACE(pass);
    const QString text = BoardDocument([pass](const QString& empty) {
      QString body = empty;
      body.replace(QLatin1String("<autorouter>\n"), QStringLiteral("<autorouter>\n") + QString::fromLatin1(pass));
      return body;
    });
    const tLoadedBoard loaded = LoadBoard(text);
    // The two halves of the message are looked for separately, so the name of the attribute
    // between the quotes may differ between the two passes.
    EXPECT_TRUE(loaded.report.contains(QLatin1String("invalid/missing attribute '")) &&
                loaded.report.contains(QLatin1String("' in tag <pass>")))
        << loaded.report.toStdString();
  }
}

TEST(BoardFile, ReaderWarningsAndMergedSections)
{
  const QString text = BoardDocument([](const QString& empty) {
    QString body = empty;
    body.replace(QLatin1String("<plain>\n</plain>\n"),
                 QStringLiteral("<plain colour=\"red\" size=\"2\">\n"
                                "<wire x1=\"0\" y1=\"0\" x2=\"1\" y2=\"0\" width=\"0\" layer=\"21\"/>\n"
                                "<via x=\"1\" y=\"1\" extent=\"1-16\" drill=\"0.4\"><x/></via>\n</plain>\n"
                                "<plain>\n<wire x1=\"0\" y1=\"5\" x2=\"1\" y2=\"5\" width=\"0\" layer=\"21\"/>\n"
                                "</plain>\n<gizmo/>\n"));
    body.replace(QRegularExpression(QStringLiteral("<autorouter>\n.*</autorouter>\n"),
                                    QRegularExpression::DotMatchesEverythingOption),
                 QStringLiteral("<autorouter>\n<pass name=\"Busses\" active=\"no\"><odd>a &amp; b</odd></pass>\n<what/>\n"
                                "</autorouter>\n"));
    body += QStringLiteral("<errors>\n<approved hash=\"1,16,00000000000000aa\" when=\"now\"/>\n"
                           "<approved hash=\"junk\"/>\n</errors>\n");
    return body;
  });
  const tLoadedBoard loaded = LoadBoard(text);
  ASSERT_TRUE(loaded.Board()) << loaded.report.toStdString();
  // The report is split before the board is written again, so the warnings counted further down,
  // those about odd and what included, come from reading.
  const QStringList lines = loaded.report.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  const auto count = [&lines](const char* part) {
    return std::count_if(lines.begin(), lines.end(), [part](const QString& line) { return line.contains(QLatin1String(part)); });
  };
  EXPECT_EQ(count("unknown attribute 'colour' in tag <plain>"), 1);
  EXPECT_EQ(count("unknown attribute 'size' in tag <plain>"), 1);
  EXPECT_EQ(count("skipped unexpected tag <via>"), 1);
  EXPECT_EQ(count("skipped unexpected tag <gizmo>"), 1);
  EXPECT_EQ(count("unknown attribute 'when' in tag <approved>"), 1);
  EXPECT_EQ(count("invalid value 'junk' for attribute 'hash' in tag <approved>"), 1);
  // One wire from each of the two plain sections; the via in the first one is skipped and does not
  // count.
  EXPECT_EQ(loaded.Board()->GetChildren().Count(), 2) << "both plain sections";
  EXPECT_EQ(loaded.Board()->GetApprovedErrors().size(), 1u);
  const QString written = loaded.drawing->WriteString();
  EXPECT_EQ(count("skipped unexpected tag <odd>"), 1);
  EXPECT_EQ(count("skipped unexpected tag <what>"), 1);
  // The input had no refer attribute. The pass is written from the values held in memory, so
  // Default appears here and the unknown tag inside the pass is gone.
  EXPECT_TRUE(written.contains(QLatin1String("<pass name=\"Busses\" refer=\"Default\" active=\"no\">\n")))
      << "the pass read comes back in the board's own form";
  EXPECT_FALSE(written.contains(QLatin1String("<odd>")));
  EXPECT_FALSE(written.contains(QLatin1String("<what")));
}

TEST(BoardFile, AttributesVariantDefinitionsAndHolesComeBack)
{
  const QString text = BoardDocument([](const QString& empty) {
    QString body = empty;
    body.replace(QLatin1String("<plain>\n</plain>\n"),
                 QStringLiteral("<plain>\n<hole x=\"1\" y=\"2\" drill=\"0.8\"/>\n</plain>\n"));
    body.replace(QLatin1String("<attributes>\n</attributes>\n"),
                 QStringLiteral("<attributes>\n<attribute name=\"AUTHOR\" value=\"me\"/>\n"
                                "<attribute name=\"REV\" value=\"B\"/>\n</attributes>\n"));
    body.replace(QLatin1String("<variantdefs>\n</variantdefs>\n"),
                 QStringLiteral("<variantdefs>\n<variantdef name=\"VARIANT\"/>\n<variantdef name=\"Proto\" "
                                "current=\"yes\"/>\n</variantdefs>\n"));
    return body;
  });
  const tLoadedBoard loaded = LoadBoard(text);
  ASSERT_TRUE(loaded.Board()) << loaded.report.toStdString();
  EXPECT_EQ(loaded.report, QString());
  EXPECT_EQ(loaded.drawing->WriteString().toStdString(), text.toStdString());
  oBoard* board = loaded.Board();
  EXPECT_EQ(board->GetGlobalAttributes().value(QStringLiteral("REV")), QStringLiteral("B"));

  oVariantDef* variant = board->FindVariantDef(QStringLiteral("Variant"));
  ASSERT_TRUE(variant) << "ignoring case";
  EXPECT_EQ(variant->GetName(), QStringLiteral("VARIANT"));
  EXPECT_EQ(board->GetVariantNames(), (QStringList{"VARIANT", "Proto"}));
  // Names are given by position, so the list must be as long as the definitions. Three names for
  // two definitions change nothing; two names turn VARIANT into A and Proto into B.
  board->RenameVariantDefs({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
  EXPECT_EQ(board->GetVariantNames(), (QStringList{"VARIANT", "Proto"})) << "a list of another length";
  board->RenameVariantDefs({QStringLiteral("A"), QStringLiteral("B")});
  EXPECT_EQ(board->GetVariantNames(), (QStringList{"A", "B"}));
}

TEST(Board, OnlyVariantDefinitionsStillCountsAsEmpty)
{
  oBoard board;
  // Insert puts the definition into a list of its own, which does not count as content for Empty.
  board.Insert(new oVariantDef(&board));
  EXPECT_EQ(board.GetVariantDefs().Count(), 1);
  EXPECT_TRUE(board.Empty());
}

// The element's origin cross and the frame's lines and texts are made for the walk and
// gone after it: what the collection keeps must be the board's own objects.
TEST(BoardCollections, SelectableObjectsAreTheBoardsOwnAndTheUngroupedOnesTheElementAndTheFrame)
{
  const tLoadedBoard loaded = LoadBoard(BoardDocument([](const QString& empty) {
    QString body = empty;
    body.replace(QLatin1String("<plain>\n</plain>\n"),
                 QStringLiteral("<plain>\n<frame x1=\"0\" y1=\"0\" x2=\"100\" y2=\"80\" columns=\"4\" rows=\"3\" "
                                "layer=\"94\"/>\n</plain>\n"));
    // The element below refers to library lib and package P, so both have to be in the file as
    // well.
    body.replace(QLatin1String("<libraries>\n</libraries>\n"),
                 QStringLiteral("<libraries>\n<library name=\"lib\">\n<packages>\n<package name=\"P\">\n"
                                "<smd name=\"1\" x=\"0\" y=\"0\" dx=\"1\" dy=\"1\" layer=\"1\"/>\n"
                                "<wire x1=\"-2\" y1=\"-2\" x2=\"2\" y2=\"-2\" width=\"0.2\" layer=\"21\"/>\n"
                                "</package>\n</packages>\n</library>\n</libraries>\n"));
    body.replace(QLatin1String("<elements>\n</elements>\n"),
                 QStringLiteral("<elements>\n<element name=\"R1\" library=\"lib\" package=\"P\" value=\"1k\" "
                                "x=\"20\" y=\"20\" smashed=\"yes\">\n<attribute name=\"NAME\" x=\"20\" y=\"22\" "
                                "size=\"1.27\" layer=\"25\"/>\n</element>\n</elements>\n"));
    return body;
  }));
  ASSERT_TRUE(loaded.Board()) << loaded.report.toStdString();
  oBoard* board = loaded.Board();
  oElement* element = board->FindElement(QStringLiteral("R1"));
  ASSERT_TRUE(element);
  oAny* frame = nullptr;
  for (cObjectListIterator it(const_cast<cObjectList&>(board->GetChildren())); oAny* child = it.Current(); it.Next())
    frame = child->ToFrame() ? child : frame;
  ASSERT_TRUE(frame);

  // Every object that lives in a child list of the board or of one of its objects.
  QSet<const oAny*> owned;
  // A lambda cannot name itself, so it gets itself as the second argument, and the return type is
  // spelled out because it could not be deduced while the lambda calls itself. The board is not
  // entered in the set, just what lies below it.
  const auto collect = [&owned](oAny* object, const auto& self) -> void {
    for (cObjectList* list : object->GetChildLists())
      for (cObjectListIterator it(*list); oAny* child = it.Current(); it.Next()) {
        owned.insert(child);
        self(child, self);
      }
  };
  collect(board, collect);

  std::vector<oAny*> selectable;
  board->GetAllSelectableObjects(selectable);
  ASSERT_FALSE(selectable.empty());
  // Only the pointers are compared: an object made for the walk is gone by now.
  for (const oAny* object : selectable)
    ASSERT_TRUE(owned.contains(object)) << "an object of no child list was collected";
  EXPECT_NE(std::find(selectable.begin(), selectable.end(), element), selectable.end());
  EXPECT_NE(std::find(selectable.begin(), selectable.end(), frame), selectable.end());

  cObjectSet ungrouped;
  board->GetUngroupedObjects(ungrouped);
  // The pad, the line and the attribute text belong to the element, so they do not appear here in
  // their own right.
  EXPECT_EQ(ungrouped, (cObjectSet{element, frame}));
}
