/*
 * Moves marked objects from one schematic sheet to another through a group linked to the source
 * sheet, and checks owners, names, flags, recorded events and undo. The fixture holds two sheets
 * and a module with a sheet of its own, so a move can stay in the schematic or enter a module. Its
 * Move creates the group, marks the listed objects and then runs the move as one undo step. A few
 * tests drive the group directly to look at the marks before anything moves, and the last one
 * checks which wire ends stay at a port.
 */
#include "model/o_group.h"

#include "message_answers.h"
#include "model/loccache.h"
#include "model/o_bus.h"
#include "model/o_junction.h"
#include "model/o_modinst.h"
#include "model/o_module.h"
#include "model/o_pinref.h"
#include "model/o_schematicgroup.h"

#include "qt_print.h"
#include "test_schematic.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

namespace o_group_sheet_test {

// A distance in drawing units, not a count of millimetres: 254000 units are 2.54 mm in these
// tests, so this is 3.2 mm.
constexpr int32_t MoveMm = 320000;

// A schematic of two sheets and a module M of one sheet; messages are answered.
struct tSheetMoveSchematic : TestSchematic::tSchematicDrawing {
  cMessageAnswers answers;
  // The fixture hands the module to the schematic with Insert and never deletes it itself.
  oModule* module;

  tSheetMoveSchematic() : tSchematicDrawing(2)
  {
    module = new oModule(Schematic());
    module->SetName(QStringLiteral("M"));
    Schematic()->Insert(module);
    module->Insert(new oSheet(module));
  }
  // Sheets are counted from 1 here, while the index taken by Segment below counts from 0.
  oSheet* ModuleSheet() { return module->GetSheet(1); }
  // A net on the sheet with one segment of the given number of wires along y = 0, built
  // outside undo.
  oNet* AddNetOn(oSheet* sheet, const QString& name, int wires, uint8_t netClass = 0)
  {
    auto* net = new oNet(sheet);
    net->SetNameAndClass(name, netClass);
    sheet->Insert(net);
    auto* segment = new oSegment(net);
    net->Insert(segment);
    for (int i = 0; i < wires; ++i) {
      auto* wire = new oWire(segment);
      // Wire i starts where wire i - 1 ends, so the wires form one connected chain: three wires
      // cover 0 to 254000, 254000 to 508000 and 508000 to 762000.
      wire->Set(i * 254000, 0, (i + 1) * 254000, 0, 48768, 91, 0);
      segment->Insert(wire);
    }
    return net;
  }
  // Counts the children of the net from 0 and returns null when the net has fewer. It hides the
  // base class function of the same name, which tests reach through its qualified name.
  static oSegment* Segment(oNet* net, int index = 0)
  {
    int i = 0;
    for (cObjectListIterator it(const_cast<cObjectList&>(net->GetChildren())); oAny* child = it.Current(); it.Next())
      if (i++ == index)
        return child->ToSegment();
    return nullptr;
  }
  // Returns a copy of the child pointers in list order. The copy does not change when objects
  // later get another owner, so tests take it before a move and compare against it afterwards.
  static std::vector<oAny*> Children(const oBounded* owner)
  {
    std::vector<oAny*> children;
    for (cObjectListIterator it(const_cast<cObjectList&>(owner->GetChildren())); oAny* child = it.Current(); it.Next())
      children.push_back(child);
    return children;
  }
  // The object selected with the given bits, its owners below the sheet marked as
  // holding a selected object: a member of a group linked to the sheet.
  static void Mark(oAny* object, uint32_t bits = ofSelected)
  {
    // SetFlags adds bits to those already set, so marking one object as the owner of several
    // members does no harm to earlier marks.
    object->SetFlags(bits);
    // Climbs from the direct owner and stops below the sheet: for a wire it marks the segment and
    // then the net. The group walk enters a container only when it carries such a mark, so without
    // this loop the wire would not be found. An instance lying directly on the sheet has no owner
    // to mark.
    for (oAny* owner = object->Parent(); owner && !owner->ToSheet(); owner = owner->Parent())
      owner->SetFlags(ofContainsSelected);
  }
  // Moves the marked objects of the source sheet to the target in one step.
  void Move(oSheet* source, oSheet* target, const cTransformation& transformation = cTransformation())
  {
    // The group must exist before the marks are set, because creating a linked group leaves it
    // empty even when flags were set earlier.
    oGroup group(source, true);
    for (oAny* object : marked)
      Mark(object);
    // Preparing and moving share one step, so a single Undo in the tests takes back the whole
    // move.
    Step([&] {
      group.PrepareForSheetMove();
      group.MoveToSheet(target, transformation);
    });
    // A second Move in the same test must list its members again.
    marked.clear();
  }
  // Reduces the recorded events to their two-digit numbers, in the order they came. The space in
  // the prefixes keeps a longer number such as 350 from matching 35.
  QStringList AnnotationEvents() const
  {
    QStringList events;
    for (const QString& event : recorder.events)
      if (event.startsWith(QLatin1String("35 ")) || event.startsWith(QLatin1String("38 ")))
        events << event.left(2);
    return events;
  }

  // Objects for the next Move, not owned here. They must be on the source sheet given to that
  // call.
  std::vector<oAny*> marked;
};

} // namespace o_group_sheet_test

using namespace o_group_sheet_test;

// Two of three wires leave, so the source segment and its net survive with the third, and the
// existing net of the same name on the target sheet is reused.
TEST(SheetMove, WiresOfOneSegmentGoIntoOneNewSegmentOfTheNetOfTheirName)
{
  tSheetMoveSchematic s;
  oNet* source = s.AddNetOn(s.Sheet(1), QStringLiteral("VCC"), 3);
  oNet* target = s.AddNetOn(s.Sheet(2), QStringLiteral("VCC"), 1);
  // The pointers are taken now because the segment will hold fewer wires after the move.
  const std::vector<oAny*> wires = s.Children(s.Segment(source));
  s.marked = {wires[0], wires[1]};
  s.Move(s.Sheet(1), s.Sheet(2), cTransformation(cRotation(), 0, MoveMm));

  ASSERT_EQ(target->GetChildren().Count(), 2) << "the target net keeps its segment and gets one more";
  oSegment* moved = s.Segment(target, 1);
  // Pointers are compared, so this also proves that the wires themselves moved and were not
  // replaced by copies.
  EXPECT_EQ(s.Children(moved), (std::vector<oAny*>{wires[0], wires[1]}));
  EXPECT_EQ(wires[0]->ToWire()->y1, MoveMm) << "the members are transformed";
  EXPECT_EQ(s.Children(s.Segment(source)), std::vector<oAny*>{wires[2]});
  EXPECT_FALSE(wires[0]->HasFlags(ofSelected));
  // Both wires together cause one pair of events, not a pair for each wire.
  EXPECT_EQ(s.AnnotationEvents(), (QStringList{QStringLiteral("38"), QStringLiteral("35")}));

  // Undo puts the wires back where they were.
  s.Log().Undo(false);
  EXPECT_EQ(s.Children(s.Segment(source)).size(), 3u);
  // The segment made for the moved wires goes with the undo as well.
  EXPECT_EQ(target->GetChildren().Count(), 1);
  EXPECT_EQ(wires[0]->ToWire()->y1, 0);
}

// Net and bus members travel in the same move here. Every wire of both is marked, so nothing keeps
// the source segments alive, and the target sheet has neither owner to join.
TEST(SheetMove, AMissingNetOrBusIsCreatedAndAnEmptiedSegmentGoes)
{
  tSheetMoveSchematic s;
  oNet* source = s.AddNetOn(s.Sheet(1), QStringLiteral("D0"), 2, 3);
  auto* bus = new oBus(s.Sheet(1));
  s.Sheet(1)->Insert(bus);
  bus->SetName(QStringLiteral("D[0..3]"));
  auto* busSegment = new oSegment(bus);
  bus->Insert(busSegment);
  auto* busWire = new oWire(busSegment);
  busWire->Set(0, MoveMm, 10 * MoveMm, MoveMm, 48768, 92, 0);
  busSegment->Insert(busWire);
  const std::vector<oAny*> wires = s.Children(s.Segment(source));
  s.marked = {wires[0], wires[1], busWire};
  s.Move(s.Sheet(1), s.Sheet(2));

  oNet* created = s.Sheet(2)->FindNet(QStringLiteral("D0"));
  ASSERT_TRUE(created);
  // The class given at creation must travel with the name; a new net left at the default class 0
  // would fail here.
  EXPECT_EQ(created->GetNetClass(), 3);
  EXPECT_EQ(s.Children(s.Segment(created)), wires);
  EXPECT_FALSE(s.Sheet(1)->FindNet(QStringLiteral("D0"))) << "the emptied segment took its net along";
  oBus* createdBus = s.Sheet(2)->FindBusByName(QStringLiteral("D[0..3]"), nullptr);
  ASSERT_TRUE(createdBus);
  // The owner chain is wire, segment, bus, hence two steps up.
  EXPECT_EQ(busWire->Parent()->Parent(), createdBus);
}

// The module already has a net N$1, but an equal name there does not mean the same net. The moved
// wire must therefore not join it, unlike the VCC wires moved between sheets of the schematic.
TEST(SheetMove, IntoAnotherModuleANetWithoutLabelOrSupplyGetsAGeneratedName)
{
  tSheetMoveSchematic s;
  oNet* source = s.AddNetOn(s.Sheet(1), QStringLiteral("N$1"), 1);
  oNet* existing = s.AddNetOn(s.ModuleSheet(), QStringLiteral("N$1"), 1);
  oAny* wire = s.Segment(source)->GetChildren().First();
  s.marked = {wire};
  s.Move(s.Sheet(1), s.ModuleSheet());
  // The net is reached through the wire, since its new name is not known in advance.
  oNet* created = wire->GetNet();
  ASSERT_TRUE(created);
  EXPECT_NE(created, existing);
  EXPECT_EQ(created->Parent(), s.ModuleSheet());
  EXPECT_FALSE(created->GetName().isEmpty());
  EXPECT_NE(created->GetName(), QStringLiteral("N$1"));
  EXPECT_TRUE(created->GetName().startsWith(QLatin1String("N$")));
}

// Gates A and B of one part move into a module. Both must end up on the same new part there, since
// two separate parts would break the device apart.
TEST(SheetMove, InstancesMovedIntoAModuleShareOneNewPartThere)
{
  tSheetMoveSchematic s;
  oDevice* device = s.AddDevice(QStringLiteral("IC"));
  oSymbol* symbol = s.AddSymbol(device);
  s.AddGate(device->GetDeviceSet(), QStringLiteral("A"), symbol, addNext);
  s.AddGate(device->GetDeviceSet(), QStringLiteral("B"), symbol, addNext);
  oPart* part = s.AddPart(QStringLiteral("IC1"), device);
  oInstance* a = s.Place(part, QStringLiteral("A"), 0, 0, cRotation());
  oInstance* b = s.Place(part, QStringLiteral("B"), 10 * MoveMm, 0, cRotation());
  // The part's name is taken in the module.
  auto* taken = new oPart(s.module);
  taken->SetName(QStringLiteral("IC1"));
  s.module->Insert(taken);
  auto* instance = new oModInst(s.Sheet(1));
  instance->SetName(QStringLiteral("MI"));
  // A value other than 0, so that the check for a cleared offset after the move means something.
  instance->SetOffset(100);
  s.Sheet(1)->Insert(instance);

  {
    // The inner block ends this group before Move creates its own group on the same sheet.
    oGroup group(s.Sheet(1), true);
    for (oAny* member : std::vector<oAny*>{a, b, instance})
      s.Mark(member);
    // Three objects are marked, but the two part instances must not appear in the result.
    EXPECT_EQ(group.CollectModuleInstances(), std::vector<oModInst*>{instance});
  }
  s.marked = {a, b, instance};
  s.Move(s.Sheet(1), s.ModuleSheet());

  // The old instance still knows its former owner, but that owner no longer lists it: a move into
  // a module places new instances instead of moving the old ones.
  EXPECT_FALSE(a->Parent()->HasChild(a));
  // The module instance is not counted among these; its new owner is checked separately below.
  ASSERT_EQ(s.ModuleSheet()->GetInstances().Count(), 2);
  std::vector<oInstance*> copies;
  for (cObjectListIterator it(s.ModuleSheet()->GetInstances()); oAny* object = it.Current(); it.Next())
    copies.push_back(object->ToInstance());
  oPart* moved = copies[0]->GetPart();
  ASSERT_TRUE(moved);
  EXPECT_EQ(copies[1]->GetPart(), moved);
  EXPECT_EQ(moved->Parent(), s.module);
  EXPECT_EQ(moved->GetName(), QStringLiteral("IC2")) << "a name taken in the module is made free";
  EXPECT_EQ(copies[0]->GetGate()->GetName(), QStringLiteral("A"));
  // The part that already held the name, plus one for both gates together.
  EXPECT_EQ(s.module->GetParts().Count(), 2);
  EXPECT_EQ(instance->Parent(), s.ModuleSheet());
  EXPECT_EQ(instance->GetOffset(), 0) << "a module instance moved into a module loses its offset";
  EXPECT_EQ(s.AnnotationEvents(), (QStringList{QStringLiteral("38"), QStringLiteral("35"), QStringLiteral("38"),
                                               QStringLiteral("35"), QStringLiteral("38"), QStringLiteral("35"),
                                               QStringLiteral("38"), QStringLiteral("35")}));
}

// Calls MoveToSheet twice on the same group, first with no target to see the adjusted marks, then
// with a real target to see that the move follows them.
TEST(SheetMove, PreparingKeepsOnlyWhatMovesWhole)
{
  tSheetMoveSchematic s;
  oDevice* device = s.AddDevice(QStringLiteral("R"));
  oSymbol* symbol = s.AddSymbol(device);
  s.AddGate(device->GetDeviceSet(), QStringLiteral("G$1"), symbol, addNext);
  oInstance* resistor = s.Place(s.AddPart(QStringLiteral("R1"), device), QStringLiteral("G$1"), 0, 0, cRotation());
  oNet* net = s.AddNetOn(s.Sheet(1), QStringLiteral("N$1"), 2);
  oSegment* segment = s.Segment(net);
  auto* reference = new oPinRef(segment);
  // Ties pin 1 of the resistor to the segment of the wires, so moving the resistor concerns the
  // net too.
  reference->Set(resistor, symbol->FindPin(QStringLiteral("1")));
  segment->Insert(reference);
  // Holds the two wires at index 0 and 1, followed by the pin reference.
  const std::vector<oAny*> wires = s.Children(segment);

  oGroup group(s.Sheet(1), true);
  s.Mark(wires[0]);
  // A partial mark means different things by type: this wire drops out, while the instance marked
  // the same way on the next line is taken whole.
  s.Mark(wires[1], ofSelectedFirstEnd);
  s.Mark(resistor, ofSelectedFirstEnd);
  // A leftover mark on the sheet itself, which the call has to clear.
  s.Sheet(1)->SetFlags(ofMarkedInside);
  // A null target only normalises the marks.
  s.Step([&] { group.MoveToSheet(nullptr, cTransformation()); });
  EXPECT_FALSE(s.Sheet(1)->HasFlags(ofMarkedInside));
  EXPECT_EQ(resistor->GetFlags() & 0xFF, ofSelected);
  EXPECT_EQ(reference->GetFlags() & ofSelected, ofSelected) << "an instance drags its pin references";
  EXPECT_TRUE(segment->HasFlags(ofContainsSelected));
  EXPECT_TRUE(net->HasFlags(ofContainsSelected));
  EXPECT_EQ(wires[1]->GetFlags() & 0xFF, 0u) << "a wire selected at one end stays";
  EXPECT_EQ(wires[0]->GetFlags() & ofSelected, ofSelected);
  EXPECT_EQ(resistor->Parent(), s.Sheet(1));
  // Nothing has changed owner yet, so no event may have been sent.
  EXPECT_TRUE(s.AnnotationEvents().isEmpty());

  // Moved, the wire selected at one end stays behind.
  s.Step([&] { group.MoveToSheet(s.Sheet(2), cTransformation()); });
  EXPECT_EQ(resistor->Parent(), s.Sheet(2));
  EXPECT_EQ(wires[0]->GetSheet(), s.Sheet(2));
  // The segment is split: this wire keeps the old one, while its neighbour and the pin reference
  // leave.
  EXPECT_EQ(wires[1]->GetSheet(), s.Sheet(1));
  EXPECT_EQ(reference->GetSheet(), s.Sheet(2));
}

// A named group object has a counterpart on the sheet of its members. That counterpart has to
// change sheets with the wire, in the same undo step.
TEST(SheetMove, ASelectableGroupFollowsItsMembersAndBackWithUndo)
{
  tSheetMoveSchematic s;
  oNet* net = s.AddNetOn(s.Sheet(1), QStringLiteral("VCC"), 1);
  oAny* wire = s.Segment(net)->GetChildren().First();
  auto* group = new oSchematicGroup;
  group->SetName(QStringLiteral("G1"));
  s.Step([&] { s.Schematic()->Add(group); });
  // Adding the first member is what the next check relies on: the group must now have its
  // counterpart on a sheet.
  s.Step([&] { group->AddObject(wire); });
  ASSERT_TRUE(group->GetSheetGroup());
  // The selected group marks its members and their owners.
  oGroup move(s.Sheet(1), true);
  // Selection goes through the drawing, not through Mark, so the wire gets its flag by way of the
  // group object. The linked group above had to be created first.
  s.drawing.SelectObjects({group->GetSheetGroup()});
  ASSERT_TRUE(wire->HasFlags(ofGroupSelected));
  s.Step([&] { move.MoveToSheet(s.Sheet(2), cTransformation()); });
  EXPECT_EQ(wire->GetSheet(), s.Sheet(2));
  // The counterpart is asked for again after each step instead of being kept in a variable, so the
  // test does not depend on it staying the same object.
  ASSERT_TRUE(group->GetSheetGroup());
  EXPECT_EQ(group->GetSheetGroup()->Parent(), s.Sheet(2));
  EXPECT_EQ(s.Sheet(1)->GetSheetGroups().Count(), 0);
  s.Log().Undo(false);
  EXPECT_EQ(wire->GetSheet(), s.Sheet(1));
  ASSERT_TRUE(group->GetSheetGroup());
  EXPECT_EQ(group->GetSheetGroup()->Parent(), s.Sheet(1));
  s.Log().Redo(false);
  EXPECT_EQ(group->GetSheetGroup()->Parent(), s.Sheet(2));
}

// The pin reference is never marked; it has to follow because both its instance and its segment
// move. Each geometry is tried between sheets and into a module.
TEST(SheetMove, AnInstanceMovesWithItsWireAndTheirPinReference)
{
  // Pin 1 of R1 lies at (2.54 mm, 0).
  const struct {
    const char* name;
    // The wire runs at x = 254000 from y1 to 508000. With y1 = 0 it ends at the pin and needs no
    // dot; with y1 = -508000 the pin lies inside the wire, and a dot marks the connection.
    int32_t y1;
    bool intoModule;
    int dots;  // at the pin afterwards
  } cases[] = {
    {"a wire ending at the pin", 0, false, 0},
    {"a wire passing through the pin", -508000, false, 1},
    {"a wire ending at the pin, into a module", 0, true, 0},
    {"a wire passing through the pin, into a module", -508000, true, 1},
  };
  // Counts junctions at exactly the pin position; each comparison adds 0 or 1.
  const auto dotsAtPin = [](const oAny* segment) {
    int dots = 0;
    for (oAny* child : tSheetMoveSchematic::Children(segment->ToBounded()))
      if (const oJunction* junction = child->ToJunction())
        dots += junction->x == 254000 && junction->y == 0;
    return dots;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tSheetMoveSchematic s;
    oDevice* device = s.AddDevice(QStringLiteral("R"));
    oSymbol* symbol = s.AddSymbol(device);
    s.AddGate(device->GetDeviceSet(), QStringLiteral("G$1"), symbol, addNext);
    oInstance* resistor = s.Place(s.AddPart(QStringLiteral("R1"), device), QStringLiteral("G$1"), 0, 0, cRotation());
    auto* net = new oNet(s.Sheet(1));
    net->SetNameAndClass(QStringLiteral("N$1"), 0);
    s.Sheet(1)->Insert(net);
    oSegment* segment = s.TestSchematic::tSchematicDrawing::Segment(net);
    oWire* wire = s.Wire(segment, 254000, c.y1, 254000, 508000);
    auto* reference = new oPinRef(segment);
    reference->Set(resistor, symbol->FindPin(QStringLiteral("1")));
    segment->Insert(reference);
    oSheet* target = c.intoModule ? s.ModuleSheet() : s.Sheet(2);

    s.marked = {resistor, wire};
    s.Move(s.Sheet(1), target);

    ASSERT_EQ(wire->GetSheet(), target);
    std::vector<oPinRef*> references;
    for (oAny* child : s.Children(wire->Parent()->ToBounded()))
      if (oPinRef* found = child->ToPinRef())
        references.push_back(found);
    // Two references would mean that the instance and the wire each brought one along.
    ASSERT_EQ(references.size(), 1u) << "the wire's segment holds the one reference of pin 1";
    ASSERT_TRUE(references[0]->GetInstance());
    // Inside a module the instance is a new one, so the reference must point to that and not to
    // the old resistor.
    EXPECT_EQ(references[0]->GetInstance()->Parent(), target);
    EXPECT_EQ(references[0]->GetPin(), symbol->FindPin(QStringLiteral("1")));
    EXPECT_EQ(target->GetInstances().Count(), 1);
    EXPECT_EQ(s.Sheet(1)->GetInstances().Count(), 0);
    EXPECT_EQ(s.Sheet(1)->GetNets().Count(), 0) << "the emptied segment took its net along";
    EXPECT_EQ(dotsAtPin(wire->Parent()), c.dots);

    // Undo brings both back, connected as before.
    s.Log().Undo(false);
    EXPECT_EQ(resistor->Parent(), s.Sheet(1));
    EXPECT_EQ(wire->GetSheet(), s.Sheet(1));
    EXPECT_EQ(reference->Parent(), wire->Parent());
    EXPECT_EQ(reference->GetInstance(), resistor);
    // The segment was built without a dot even where the wire passes the pin, so a dot added by
    // the move must be gone again.
    EXPECT_EQ(dotsAtPin(wire->Parent()), 0);
    EXPECT_EQ(target->GetInstances().Count(), 0);
    EXPECT_EQ(target->GetNets().Count(), 0);
  }
}

// The module instance is not selected, so wire ends at its port must stay put while the far ends
// follow the group. Nets and buses are held to the same rule.
TEST(SheetGroupMarking, WiresMeetingAtThePortOfAnUnselectedModuleInstanceStayThere)
{
  for (const bool bus : {false, true}) {
    SCOPED_TRACE(bus ? "bus" : "net");
    tSheetMoveSchematic s;
    // The port lies at (0, 0) and the instance gets no position of its own, so the wires below
    // start at the origin.
    auto* port = new TestSchematic::tPort(s.module, 0, 0);
    port->SetName(QStringLiteral("P"));
    s.module->Insert(port);
    auto* modInst = new oModInst(s.Sheet(1));
    modInst->SetName(QStringLiteral("MI"));
    modInst->SetModule(s.module);
    s.Sheet(1)->Insert(modInst);
    oBounded* owner;
    if (bus) {
      auto* busOwner = new oBus(s.Sheet(1));
      busOwner->SetName(QStringLiteral("D[0..3]"));
      owner = busOwner;
    } else {
      auto* net = new oNet(s.Sheet(1));
      net->SetNameAndClass(QStringLiteral("N$1"), 0);
      owner = net;
    }
    s.Sheet(1)->Insert(owner);
    oSegment* segment = s.TestSchematic::tSchematicDrawing::Segment(owner);
    const int layer = bus ? kBusLayer : kNetLayer;
    // Both wires start at the port.
    oWire* across = s.Wire(segment, 0, 0, MoveMm, 0, layer);
    oWire* up = s.Wire(segment, 0, 0, 0, MoveMm, layer);
    auto* reference = new oPortRef(segment);
    reference->Set(modInst, port);
    segment->Insert(reference);

    oGroup group(s.Sheet(1), true);
    s.Mark(across);
    s.Mark(up);
    uint8_t flag = 0;
    group.MarkAtPoint(0, 0, cLayerSet(), false, 0, flag);
    for (const oWire* wire : {across, up}) {
      // Within 0x30, bit 0x10 stands for the first end and 0x20 for the second. The first end of
      // both wires is at the port, so 0x20 alone must remain.
      EXPECT_EQ(wire->GetFlags() & 0x30, 0x20u) << "only the far end moves";
    }

    // The cache covers the queries below. The first call may fill it and the second must agree
    // with it.
    cLocationCache cache(s.Sheet(1));
    EXPECT_TRUE(segment->HasConnectionAt(0, 0, layer, 0));
    EXPECT_TRUE(segment->HasConnectionAt(0, 0, layer, 0)) << "the cached answer is the same";
    // The far end of the first wire touches nothing, which guards against an answer that ignores
    // the position.
    EXPECT_FALSE(segment->HasConnectionAt(MoveMm, 0, layer, 0));
  }
}
