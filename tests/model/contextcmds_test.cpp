// The commands a context menu offers for an object.
#include "model/o_any.h"

#include "checks/o_projec.h"
#include "commands/commands.h"
#include "model/o_board.h"
#include "model/o_boardgroup.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "model/o_instan.h"
#include "model/o_part.h"
#include "model/o_signal.h"
#include "model/o_spicepinmapping.h"
#include "model/o_wire.h"

#include "drawing_pair.h"
#include "library_objects.h"
#include "message_answers.h"
#include "test_objects.h"
#include "test_schematic.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <memory>

namespace {

// The owner and the layer are what the tests vary, as these decide the kind of wire the menu sees;
// the geometry is fixed at 100000 units along x. The wire goes into its owner here, so the pointer
// returned is for asking about the wire, not for deleting it.
oWire* AddWire(oAny* owner, int layer)
{
  auto* wire = new oWire(owner);
  wire->Set(0, 0, 100000, 0, 10000, layer, 0);
  owner->Insert(wire);
  return wire;
}

// A board with no schematic beside it. The answers are declared before the drawing, so they are
// there before it is set up and until after it is destroyed.
struct tBoard {
  cMessageAnswers answers;
  oDrawing drawing;
  tBoard() { drawing.InitNewDrawing(QStringLiteral("b"), emBoard); }
  oBoard* Board() { return drawing.GetBoard(); }
  oSignal* AddSignal()
  {
    auto* signal = new oSignal(Board());
    signal->SetName(QStringLiteral("S"));
    Board()->Insert(signal);
    return signal;
  }
  oElement* AddElement()
  {
    // No package is applied, so the commands offered rest on the element and its drawing alone.
    auto* element = new oElement(Board());
    element->SetName(QStringLiteral("IC1"));
    Board()->Insert(element);
    return element;
  }
};

// Whether the set offers each code (true) or none of them (false).
::testing::AssertionResult Offers(const cLayerSet& set, std::initializer_list<int> codes, bool offered)
{
  // Every code has to agree with the flag, and the first that does not ends the check and is named
  // in the failure. With false, {cmdMove, cmdCopy} fails as soon as one of the two is in the set;
  // an empty list passes.
  for (int code : codes)
    if (set.Contains(code) != offered)
      return ::testing::AssertionFailure() << "code " << code << (offered ? " missing" : " offered");
  return ::testing::AssertionSuccess();
}

// A leaf and a container whose command sets the tests choose.
class tCommandItem : public TestObjects::tItem
{
public:
  using tItem::tItem;
  cLayerSet GetContextCommands() const override { return codes; }
  // Read anew at each query, so a test can change the set between two calls without building the
  // objects again.
  cLayerSet codes;
};

class tCommandBox : public TestObjects::tBox
{
public:
  using tBox::tBox;
  cLayerSet GetContextCommands() const override { return codes; }
  cLayerSet codes;
};

} // namespace

TEST(ContextCommands, WiresOfferWhatTheirKindAllows)
{
  tBoard board;
  oSignal* signal = board.AddSignal();
  // This wire and the track below belong to the same signal, so the layer alone tells them apart:
  // on 19 routing is offered, on 1 ripup and optimizing take its place.
  const cLayerSet airwire = GetContextCommandSet(AddWire(signal, 19));
  EXPECT_TRUE(Offers(airwire, {cmdRoute, cmdFanout, cmdDelete}, true));
  EXPECT_TRUE(Offers(airwire, {cmdMove, cmdCopy, cmdSplit, cmdMiter, cmdMeander, cmdLock}, false));

  const cLayerSet track = GetContextCommandSet(AddWire(signal, 1));
  EXPECT_TRUE(Offers(track, {cmdFanout, cmdMeander, cmdRipup, cmdOptimize, cmdMove, cmdLock, cmdNewgroup}, true));
  EXPECT_TRUE(Offers(track, {cmdRoute}, false));

  // Owned by the board itself and not by a signal: moving and splitting stay, the commands for
  // signal wiring go.
  const cLayerSet dimension = GetContextCommandSet(AddWire(board.Board(), 20));
  EXPECT_TRUE(Offers(dimension, {cmdMove, cmdSplit}, true));
  EXPECT_TRUE(Offers(dimension, {cmdFanout, cmdMeander, cmdRipup, cmdOptimize}, false));

  // The library belongs to no drawing, so the set has to be found without one.
  oLibrary library;
  oPackage* package = LibraryObjects::AddPackage(library, QStringLiteral("P"));
  const cLayerSet packageWire = GetContextCommandSet(LibraryObjects::AddWire(*package, 0, 0, 1, 1, 1));
  EXPECT_TRUE(Offers(packageWire, {cmdFanout, cmdMove}, true));
  EXPECT_TRUE(Offers(packageWire, {cmdOptimize}, false));
}

TEST(ContextCommands, AnElementOffersPackageAndTechnologyOnlyWithASchematic)
{
  tBoard alone;
  const cLayerSet single = GetContextCommandSet(alone.AddElement());
  EXPECT_TRUE(Offers(single, {cmdMove, cmdRotate, cmdValue}, true));
  EXPECT_TRUE(Offers(single, {cmdPackage, cmdTechnology}, false));

  // The element is built as in the first half, by name and without a package; the schematic beside
  // the board is the difference that brings the two commands.
  TestObjects::tDrawingPair pair;
  auto* element = new oElement(pair.board->GetBoard());
  element->SetName(QStringLiteral("IC1"));
  pair.board->GetBoard()->Insert(element);
  EXPECT_TRUE(Offers(GetContextCommandSet(element), {cmdPackage, cmdTechnology}, true));
}

TEST(ContextCommands, EditgroupNeedsAPersistentGroupAndGroupsFollowTheirSelectableRule)
{
  tBoard board;
  oWire* line = AddWire(board.Board(), 21);
  EXPECT_TRUE(Offers(GetContextCommandSet(line), {cmdNewgroup}, true));
  EXPECT_TRUE(Offers(GetContextCommandSet(line), {cmdEditgroup}, false));

  auto* group = new oBoardGroup(board.Board());
  group->SetName(QStringLiteral("G"));
  // The group does not hold the line yet. That a group exists in the board is enough for the line
  // to be offered cmdEditgroup.
  board.Board()->Insert(group);
  EXPECT_TRUE(Offers(GetContextCommandSet(line), {cmdNewgroup, cmdEditgroup}, true));

  // A group without members but groups offers no copy, mirror or rotation.
  EXPECT_TRUE(Offers(GetContextCommandSet(group), {cmdDelete, cmdShow, cmdMove}, true));
  EXPECT_TRUE(Offers(GetContextCommandSet(group), {cmdCopy, cmdMirror, cmdRotate}, false));
  group->AddMember(line);
  EXPECT_TRUE(Offers(GetContextCommandSet(group), {cmdCopy, cmdMirror, cmdRotate, cmdDelete}, true));
  // This takes away even cmdDelete and cmdShow, which the group offered while it was still empty;
  // of the commands checked here, moving remains.
  group->SetSelectable(false);
  EXPECT_TRUE(Offers(GetContextCommandSet(group), {cmdCopy, cmdDelete, cmdMirror, cmdRotate, cmdShow}, false));
  EXPECT_TRUE(Offers(GetContextCommandSet(group), {cmdMove}, true));
}

TEST(ContextCommands, AnInstanceOffersTheSimulationCommandsItsPartAllows)
{
  TestSchematic::tSchematicDrawing schematic;
  auto* part = new oPart(schematic.Schematic());
  part->SetName(QStringLiteral("V1"));
  schematic.Schematic()->Insert(part);
  auto* instance = new oInstance(schematic.Sheet());
  // The gate is null, so what is offered has to come from the part.
  instance->SetPartAndGate(part, nullptr);
  schematic.Sheet()->Insert(instance);

  const cLayerSet plain = GetContextCommandSet(instance);
  EXPECT_TRUE(Offers(plain, {cmdAddmodel, cmdMove, cmdReposition}, true));
  EXPECT_TRUE(Offers(plain, {cmdMaptomodel, cmdSourcesetup, cmdDsourcesetup, cmdRemovemodel}, false));

  // The test keeps its own reference to the mapping and changes it further down without assigning
  // it again; the part is expected to see those changes.
  auto mapping = std::make_shared<oSpicePinMapping>();
  mapping->SetSpicePrefix(QStringLiteral("V"));
  mapping->SetPinOrder(QStringLiteral("G1"), QStringLiteral("1"), 1);
  part->AssignSpicePinMapping(mapping);
  const cLayerSet source = GetContextCommandSet(instance);
  EXPECT_TRUE(Offers(source, {cmdAddmodel, cmdSourcesetup, cmdMaptomodel, cmdRemovemodel}, true));
  EXPECT_TRUE(Offers(source, {cmdDsourcesetup}, false));

  // The prefix and the model change together: V gave the source setup, X with a d_source model
  // gives the digital one instead, never both.
  mapping->SetSpicePrefix(QStringLiteral("X"));
  mapping->SetModel(QStringLiteral("SRC"), QStringLiteral(".model src d_source(input_file=\"a.txt\")"));
  const cLayerSet digital = GetContextCommandSet(instance);
  EXPECT_TRUE(Offers(digital, {cmdDsourcesetup}, true));
  EXPECT_TRUE(Offers(digital, {cmdSourcesetup}, false));
}

TEST(ContextCommands, OwnersAddTheirSetsWithoutLockAndRepositionUntilOneStopsTheWalk)
{
  // Three levels, item in inner in outer, each with a command the others lack, so the result shows
  // which levels the walk reached.
  tCommandBox outer(QStringLiteral("outer"));
  outer.codes = cLayerSet{cmdInfo, cLayerSet::BSEND};
  auto* inner = new tCommandBox(QStringLiteral("inner"), &outer);
  inner->codes = cLayerSet{cmdDelete, cmdLock, cmdReposition, cLayerSet::BSEND};
  outer.children.InsertBefore(inner, nullptr);
  auto* item = new tCommandItem(QStringLiteral("item"), 0, inner);
  item->codes = cLayerSet{cmdMove, cLayerSet::BSEND};
  inner->children.InsertBefore(item, nullptr);

  // The item gives cmdMove, inner adds cmdDelete but not its lock and reposition, and outer adds
  // cmdInfo.
  EXPECT_EQ(GetContextCommandSet(item), (cLayerSet{cmdDelete, cmdInfo, cmdMove, cLayerSet::BSEND}));
  // Asked about directly, inner keeps its lock and reposition: they are dropped only when a set is
  // passed on to a child.
  EXPECT_EQ(GetContextCommandSet(inner), (cLayerSet{cmdDelete, cmdInfo, cmdLock, cmdReposition, cLayerSet::BSEND}));
  // With 163 in its set, inner still adds cmdDelete, but the walk ends there and outer's cmdInfo
  // is gone. The 163 itself does not show up in the result.
  inner->codes.Insert(163);
  EXPECT_EQ(GetContextCommandSet(item), (cLayerSet{cmdDelete, cmdMove, cLayerSet::BSEND}));
  item->codes.Insert(163);
  EXPECT_EQ(GetContextCommandSet(item), (cLayerSet{cmdMove, cLayerSet::BSEND}));
}
