// Wires at the ports of module instances follow when a port moves or the frame grows.
#include "model/o_schema.h"

#include "model/o_bus.h"
#include "model/o_junction.h"
#include "model/o_modinst.h"
#include "model/o_module.h"
#include "model/o_pinref.h"
#include "model/o_port.h"

#include "test_schematic.h"

#include <gtest/gtest.h>

#include <QString>

#include <vector>

namespace o_schema_ports_test {

using TestSchematic::tSchematicDrawing;

// One millimetre in coordinate units. Positions such as 100 * kPortMm come to 32,000,000 and fit
// an int32_t, whose range ends at about 6,700 mm.
constexpr int32_t kPortMm = 320000;

// Module M with one port on each side of its frame; instances and wires are added by
// the tests, all outside undo.
struct tPortSchematic : tSchematicDrawing {
  oModule* module;
  oPort* left;
  oPort* right;
  oPort* top;
  oPort* bottom;

  tPortSchematic()
  {
    module = new oModule(Schematic());
    module->SetName(QStringLiteral("M"));
    Schematic()->Insert(module);
    left = AddPort("L", psLeft, 0);
    right = AddPort("R", psRight, 2 * kPortMm);
    top = AddPort("T", psTop, -3 * kPortMm);
    bottom = AddPort("B", psBottom, 4 * kPortMm);
  }
  oPort* AddPort(const char* name, int side, int32_t coord)
  {
    auto* port = new oPort(module);
    port->SetName(QLatin1String(name));
    // Side and coordinate are assigned before the port is inserted. Moving a port already in a
    // module is done with SetPlacement, which makes the wires follow, as a test below shows.
    port->AssignPlacement(side, coord);
    module->Insert(port);
    return port;
  }
  oModInst* AddInstance(oSheet* sheet, const QString& name, int32_t x, int32_t y, cRotation rotation = cRotation(),
                        oModule* of = nullptr)
  {
    auto* instance = new oModInst(sheet);
    instance->SetName(name);
    // Without a module given, the instance places the fixture's module M.
    instance->SetModule(of ? of : module);
    instance->SetPlacement(x, y, rotation);
    sheet->Insert(instance);
    return instance;
  }
  // Where the port meets the wires on the sheet.
  static tPoint PortPoint(const oModInst* instance, const oPort* port)
  {
    // The port's centre is in the module's coordinates and is turned and shifted by the instance's
    // placement. The result is as of the call: once the port has moved it gives the new point, so
    // tests note the old one first.
    int32_t x = 0, y = 0;
    port->GetCenter(x, y);
    cTransformation placement;
    instance->GetTransformation(placement);
    return placement.TransformPoint(tPoint(x, y));
  }
  // A net of one segment on the sheet with one wire from `from` to the port and the
  // port's reference; answers the segment.
  oSegment* WireToPort(oSheet* sheet, const QString& netName, oModInst* instance, oPort* port, tPoint from)
  {
    auto* net = new oNet(sheet);
    net->SetNameAndClass(netName, 0);
    sheet->Insert(net);
    auto* segment = new oSegment(net);
    net->Insert(segment);
    const tPoint end = PortPoint(instance, port);
    auto* wire = new oWire(segment);
    // The second end of the wire is put exactly on the port and the first end on `from`. The tests
    // rely on this order: GetEndPoint(true) is the end that should move and GetEndPoint(false) the
    // one that stays.
    wire->Set(from.x, from.y, end.x, end.y, 48768, 91, 0);
    segment->Insert(wire);
    auto* reference = new oPortRef(segment);
    reference->Set(instance, port);
    segment->Insert(reference);
    return segment;
  }
};

std::vector<oWire*> WiresOf(const oSegment* segment)
{
  std::vector<oWire*> wires;
  // A segment also holds references and junctions; ToWire() answers null for these and they are
  // skipped.
  for (cObjectListIterator it(const_cast<cObjectList&>(segment->GetChildren())); oAny* child = it.Current(); it.Next())
    if (oWire* wire = child->ToWire())
      wires.push_back(wire);
  return wires;
}

bool HasWire(const oSegment* segment, tPoint a, tPoint b)
{
  // A wire's direction doesn't matter here, so both orders of the ends are tried.
  for (const oWire* wire : WiresOf(segment))
    if ((wire->GetEndPoint(false) == a && wire->GetEndPoint(true) == b) ||
        (wire->GetEndPoint(false) == b && wire->GetEndPoint(true) == a))
      return true;
  return false;
}

} // namespace o_schema_ports_test

using namespace o_schema_ports_test;

TEST(FollowPortMove, AGrowingFrameMovesEachSidesWireEndsOutwardsTurnedWithTheInstance)
{
  // The frame grows by dx = 2 mm and dy = 3 mm; each port's wire end moves by its side's
  // share, turned by the instance's rotation (R90 turns (x, y) into (-y, x)).
  const struct {
    const char* what;
    // 1024 is the value for R90, as the labels of the cases show. Example: the left port's share
    // is (-2, 0), and turned into (-y, x) it becomes (0, -2); the top port's (0, 3) becomes (-3,
    // 0).
    int rotation;
    const char* port;
    int32_t x, y; // the expected displacement in mm
  } cases[] = {
      {"right", 0, "R", 2, 0},         {"left", 0, "L", -2, 0},      {"top", 0, "T", 0, 3},
      {"bottom", 0, "B", 0, -3},       {"right, R90", 1024, "R", 0, 2}, {"left, R90", 1024, "L", 0, -2},
      {"top, R90", 1024, "T", -3, 0},  {"bottom, R90", 1024, "B", 3, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tPortSchematic s;
    oModInst* instance = s.AddInstance(s.Sheet(), QStringLiteral("M1"), 100 * kPortMm, 80 * kPortMm, cRotation(c.rotation));
    oPort* port = s.module->FindPort(QLatin1String(c.port));
    const tPoint far(0, 0);
    oSegment* segment = s.WireToPort(s.Sheet(), QStringLiteral("N"), instance, port, far);
    const tPoint end = tPortSchematic::PortPoint(instance, port);
    const QString before = s.drawing.WriteString();

    // With a null port the call means growth of the frame: the ports of left and right take their
    // share from dx, those of top and bottom from dy.
    s.Step([&] { s.Schematic()->FollowPortMove(2 * kPortMm, 3 * kPortMm, s.module, nullptr); });
    ASSERT_EQ(WiresOf(segment).size(), 1u);
    EXPECT_EQ(WiresOf(segment)[0]->GetEndPoint(false), far) << "the far end stays";
    EXPECT_EQ(WiresOf(segment)[0]->GetEndPoint(true), tPoint(end.x + c.x * kPortMm, end.y + c.y * kPortMm));

    s.Log().Undo(false);
    EXPECT_EQ(s.drawing.WriteString(), before);
  }
}

TEST(FollowPortMove, EveryInstanceFollowsAlsoOnModuleSheetsAndOnlyTheGivenPortMoves)
{
  tPortSchematic s;
  oModInst* top = s.AddInstance(s.Sheet(), QStringLiteral("M1"), 100 * kPortMm, 80 * kPortMm);
  // Module N holds an instance of M on its own sheet.
  auto* outer = new oModule(s.Schematic());
  outer->SetName(QStringLiteral("N"));
  s.Schematic()->Insert(outer);
  auto* inner = new oSheet(outer);
  outer->Insert(inner);
  oModInst* nested = s.AddInstance(inner, QStringLiteral("M2"), 50 * kPortMm, 50 * kPortMm);
  struct tWire {
    oSegment* segment;
    tPoint end;
  };
  // The ends are stored next to the segments before anything moves. Two wires go to the left port
  // of M, one on the schematic's sheet and one on N's sheet; the third goes to the right port.
  const tWire wires[] = {
      {s.WireToPort(s.Sheet(), QStringLiteral("A"), top, s.left, tPoint(0, 0)), tPortSchematic::PortPoint(top, s.left)},
      {s.WireToPort(inner, QStringLiteral("A"), nested, s.left, tPoint(0, 0)), tPortSchematic::PortPoint(nested, s.left)},
      {s.WireToPort(s.Sheet(), QStringLiteral("C"), top, s.right, tPoint(0, 0)), tPortSchematic::PortPoint(top, s.right)},
  };
  const QString before = s.drawing.WriteString();
  // With a port given, the displacement applies as it is: the left port's wires move by 5 mm in y,
  // though in a growing frame a left port would take nothing from dy. The wire at the right port
  // stays.
  s.Step([&] { s.Schematic()->FollowPortMove(0, 5 * kPortMm, s.module, s.left); });
  const tPoint moved[] = {{wires[0].end.x, wires[0].end.y + 5 * kPortMm}, {wires[1].end.x, wires[1].end.y + 5 * kPortMm},
                          wires[2].end};
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(WiresOf(wires[i].segment)[0]->GetEndPoint(true), moved[i]) << i;
  s.Log().Undo(false);
  EXPECT_EQ(s.drawing.WriteString(), before);

  // Asked from the module only its own sheets follow.
  s.Step([&] { outer->FollowPortMove(0, 5 * kPortMm, s.module, s.left); });
  EXPECT_EQ(WiresOf(wires[0].segment)[0]->GetEndPoint(true), wires[0].end);
  EXPECT_EQ(WiresOf(wires[1].segment)[0]->GetEndPoint(true), moved[1]);
}

TEST(FollowPortMove, WhatElseSitsAtThePortStaysJoinedByANewWire)
{
  // The left port moves 2 mm up along the frame; the wire comes from the left, so the
  // pieces are not collinear.
  enum Extra { kNothing, kPin, kOtherPort, kJunction };
  const struct {
    const char* what;
    Extra extra;
    bool newWire;
  } cases[] = {
      {"a plain wire end moves", kNothing, false},
      {"a pin stays and gets a wire", kPin, true},
      {"another instance's port stays and gets a wire", kOtherPort, true},
      {"a junction moves with the end", kJunction, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tPortSchematic s;
    oModInst* instance = s.AddInstance(s.Sheet(), QStringLiteral("M1"), 100 * kPortMm, 80 * kPortMm);
    const tPoint a = tPortSchematic::PortPoint(instance, s.left);
    // a is where the port was and b where it will be, 2 mm higher. A new wire, if one is needed,
    // runs from a to b.
    const tPoint b(a.x, a.y + 2 * kPortMm);
    oSegment* segment = s.WireToPort(s.Sheet(), QStringLiteral("N"), instance, s.left, tPoint(a.x - 20 * kPortMm, a.y));
    oJunction* junction = nullptr;
    oAny* reference = nullptr;
    if (c.extra == kPin) {
      // Pin 1 of the symbol lies 2.54 mm right of the gate's origin.
      oDevice* device = s.AddDevice(QStringLiteral("R"));
      // The gate's origin lies 254000 left of a, so pin 1 falls exactly on the port.
      s.AddGate(device->GetDeviceSet(), QStringLiteral("G$1"), s.AddSymbol(device), addNext);
      oInstance* gate = s.Place(s.AddPart(QStringLiteral("R1"), device), QStringLiteral("G$1"), a.x - 254000, a.y,
                                cRotation());
      auto* pinRef = new oPinRef(segment);
      pinRef->Set(gate, gate->GetGate()->GetSymbol()->FindPin(QStringLiteral("1")));
      segment->Insert(pinRef);
      reference = pinRef;
    } else if (c.extra == kOtherPort) {
      // M2's right port meets M1's left port.
      const tPoint r = tPortSchematic::PortPoint(instance, s.right);
      const tPoint l = tPortSchematic::PortPoint(instance, s.left);
      // M2 is shifted by the distance between the right and the left port, so its right port lands
      // on M1's left one. The assertion after it makes sure of this, for otherwise nothing would
      // meet at a.
      oModInst* other = s.AddInstance(s.Sheet(), QStringLiteral("M2"), 100 * kPortMm - (r.x - l.x), 80 * kPortMm - (r.y - l.y));
      ASSERT_EQ(tPortSchematic::PortPoint(other, s.right), a);
      auto* portRef = new oPortRef(segment);
      portRef->Set(other, s.right);
      segment->Insert(portRef);
      reference = portRef;
    } else if (c.extra == kJunction) {
      junction = new oJunction(segment);
      junction->x = a.x;
      junction->y = a.y;
      segment->Insert(junction);
    }
    const QString before = s.drawing.WriteString();

    // The port itself is moved here, not just its wires. M2 places the same module, but its
    // reference is to the right port, which keeps its place.
    s.Step([&] { s.left->SetPlacement(psLeft, 2 * kPortMm); });
    EXPECT_EQ(tPortSchematic::PortPoint(instance, s.left), b);
    EXPECT_TRUE(HasWire(segment, tPoint(a.x - 20 * kPortMm, a.y), b)) << "the wire end went with the port";
    // A pin or another instance's port can't move along, so a wire from a to b keeps it joined to
    // the net. A junction belongs to the segment and moves to b, which leaves nothing at a to
    // join.
    EXPECT_EQ(HasWire(segment, a, b), c.newWire);
    EXPECT_EQ(WiresOf(segment).size(), c.newWire ? 2u : 1u);
    if (reference) {
      int32_t x = 0, y = 0;
      reference->GetCenter(x, y);
      EXPECT_EQ(tPoint(x, y), a) << "the other reference stays where it was";
    }
    if (junction) {
      EXPECT_EQ(tPoint(junction->x, junction->y), b);
    }

    s.Log().Undo(false);
    EXPECT_EQ(s.drawing.WriteString(), before);
  }
}

TEST(FollowPortMove, APortWithoutWiresOrWithoutDisplacementChangesNothing)
{
  tPortSchematic s;
  oModInst* instance = s.AddInstance(s.Sheet(), QStringLiteral("M1"), 100 * kPortMm, 80 * kPortMm);
  s.WireToPort(s.Sheet(), QStringLiteral("N"), instance, s.left, tPoint(0, 0));
  const QString before = s.drawing.WriteString();
  // Besides the text, the count of logged changes is compared, so a change that cancels itself out
  // would be noticed as well.
  const uint32_t changes = s.Log().GetChangeCount();
  // The right port has no wire. The last case grows the frame by dy alone: the wired left port
  // takes its share from dx, which is 0, so its wire stays.
  const struct {
    const char* what;
    int32_t dx, dy;
    oPort* port;
  } cases[] = {
      {"a port without a segment", 2 * kPortMm, 2 * kPortMm, s.right},
      {"no displacement", 0, 0, s.left},
      {"growth across the side only", 0, 2 * kPortMm, nullptr},
  };
  for (const auto& c : cases) {
    s.Step([&] { s.Schematic()->FollowPortMove(c.dx, c.dy, s.module, c.port); });
    EXPECT_EQ(s.drawing.WriteString(), before) << c.what;
    EXPECT_EQ(s.Log().GetChangeCount(), changes) << c.what;
  }
}

TEST(FollowPortMove, BusPortsMeetingAtAMovedPortAreJoinedByABusWire)
{
  tPortSchematic s;
  oPort* bus = s.AddPort("D[0..3]", psLeft, 6 * kPortMm);
  oPort* out = s.AddPort("Q[0..3]", psRight, 6 * kPortMm);
  ASSERT_TRUE(bus->IsBusPort());
  oModInst* first = s.AddInstance(s.Sheet(), QStringLiteral("M1"), 100 * kPortMm, 80 * kPortMm);
  const tPoint a = tPortSchematic::PortPoint(first, bus);
  const tPoint r = tPortSchematic::PortPoint(first, out);
  // Both bus ports have the coordinate 6 mm and so lie at the same height; shifting M2 in x is
  // enough to bring its right port onto M1's left one.
  oModInst* second = s.AddInstance(s.Sheet(), QStringLiteral("M2"), 100 * kPortMm - (r.x - a.x), 80 * kPortMm);
  ASSERT_EQ(tPortSchematic::PortPoint(second, out), a);
  auto* owner = new oBus(s.Sheet());
  owner->SetName(QStringLiteral("D[0..3]"));
  s.Sheet()->Insert(owner);
  auto* segment = new oSegment(owner);
  owner->Insert(segment);
  // The segment holds two references and no wire at all; the ports are joined just by lying on the
  // same point. When one of them moves away, a wire has to be made for the connection to last.
  for (auto [instance, port] : {std::make_pair(first, bus), std::make_pair(second, out)}) {
    auto* reference = new oPortRef(segment);
    reference->Set(instance, port);
    segment->Insert(reference);
  }
  const QString before = s.drawing.WriteString();

  s.Step([&] { s.Schematic()->FollowPortMove(0, 2 * kPortMm, s.module, bus); });
  const std::vector<oWire*> wires = WiresOf(segment);
  ASSERT_EQ(wires.size(), 1u);
  EXPECT_TRUE(HasWire(segment, a, tPoint(a.x, a.y + 2 * kPortMm)));
  // The new wire takes layer and width from being on a bus: 92 and 243840, five times the 48768
  // that the net wires of this fixture have on layer 91.
  EXPECT_EQ(wires[0]->GetLayer(), 92);
  EXPECT_EQ(wires[0]->width, 243840);
  s.Log().Undo(false);
  EXPECT_EQ(s.drawing.WriteString(), before);
}
