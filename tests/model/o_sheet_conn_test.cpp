/*
 * Checks what a schematic sheet does to nets, busses and parts when pins, ports and wires come to
 * touch, when nets or busses are renamed, and when gates or pins are swapped. A test builds its
 * drawing with the set-up helpers of tConn, which insert objects directly, and then runs the
 * operation under test inside Step. The outcome is read from the object tree, from the questions
 * collected in answers and from the events kept by the recorder. Answers have to be queued before
 * the step that asks for them. Where undo is tested, the schematic is written as XML before the
 * step and compared again once the step is taken back.
 */
#include "model/o_sheet.h"

#include "checks/o_projec.h"
#include "geometry/overlap.h"
#include "kelvorc.h"
#include "message_answers.h"
#include "model/o_bus.h"
#include "model/o_group.h"
#include "model/o_junction.h"
#include "model/o_modinst.h"
#include "model/o_module.h"
#include "model/o_pinref.h"
#include "model/o_port.h"
#include "model/o_spicepinmapping.h"

#include "test_objects.h"
#include "scoped_setting.h"
#include "test_schematic.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

namespace o_sheet_conn_test {

// 812800 units for 2.54 mm makes 320000 units to the millimetre. Pins of the test parts stand g
// apart, so coordinates written as multiples of g meet pins exactly.
constexpr int32_t g = 812800;  // 2.54 mm

// A port at a fixed point of the module, whatever its frame.

struct tSupplySetting {
  // The member initializer reads the option before the constructor body overwrites it, so old
  // holds the value to put back. The destructor restores it even when an ASSERT leaves the test
  // early.
  bool old = CachedOptions.warnSupplyPinAutoOverwriteGeneratedNetName;
  explicit tSupplySetting(bool on) { CachedOptions.warnSupplyPinAutoOverwriteGeneratedNetName = on; }
  ~tSupplySetting() { CachedOptions.warnSupplyPinAutoOverwriteGeneratedNetName = old; }
};

// One pin of a test symbol. Its place in the list given to Part decides its position, so the order
// of entries matters as much as the names.
struct tPins {
  const char* name;
  int direction;
};

// A schematic drawing with queued answers to message boxes. Net, Bus, Part, Place and ModInst
// insert without an undo step, so what they build is the starting state that an undo must come
// back to; Add is meant for use inside Step.
struct tConn : TestSchematic::tSchematicDrawing {
  cMessageAnswers answers;

  explicit tConn(int sheets = 1) : tSchematicDrawing(sheets) {}

  // A null sheet means the first one. No search for a net of the same name is made, so a second
  // call with the same name and sheet inserts a second net.
  oNet* Net(const QString& name, oSheet* sheet = nullptr)
  {
    sheet = sheet ? sheet : Sheet();
    auto* net = new oNet(sheet);
    net->SetNameAndClass(name, 0);
    sheet->Insert(net);
    return net;
  }
  oBus* Bus(const QString& name)
  {
    auto* bus = new oBus(Sheet());
    bus->name = name;
    Sheet()->Insert(bus);
    return bus;
  }
  // A part whose symbol has the pins given, 2.54 mm apart along x from the point of
  // the first; built outside undo and not placed.
  oPart* Part(const QString& name, std::initializer_list<tPins> pins, int gates = 1)
  {
    // Device and symbol names are derived from the part name, R1 giving DR1 and SR1, so parts with
    // different names get separate symbols.
    oDevice* device = AddDevice(QStringLiteral("D") + name);
    oLibrary* library = device->GetDeviceSet()->GetLibrary();
    auto* symbol = new oSymbol(library);
    symbol->SetName(QStringLiteral("S") + name);
    library->Insert(symbol);
    int i = 0;
    for (const tPins& entry : pins) {
      auto* pin = new oPin(symbol);
      pin->SetName(QLatin1String(entry.name));
      pin->SetDirection(entry.direction);
      // The index runs from 0: pins {"1", "2"} of a part placed at (0, 0) lie at (0, 0) and (g,
      // 0). The tests rely on this when they look pins up by point.
      pin->SetPosition(i++ * g, 0);
      symbol->Insert(pin);
    }
    // Gates are named G1, G2 and so on and share the one symbol, which is what lets two gates of
    // the same part be swapped.
    for (int n = 1; n <= gates; ++n)
      AddGate(device->GetDeviceSet(), QStringLiteral("G%1").arg(n), symbol, addNext);
    return AddPart(name, device);
  }
  // The gate is looked up by name in the device set of the part, so it has to be one that Part
  // created; with one gate that is G1.
  oInstance* Place(oPart* part, int32_t x, int32_t y, const char* gate = "G1", oSheet* sheet = nullptr)
  {
    sheet = sheet ? sheet : Sheet();
    auto* instance = new oInstance(sheet);
    instance->Set(x, y, cRotation(), part, part->GetDeviceSet()->FindGate(QLatin1String(gate)));
    instance->MarkSmashed();
    sheet->Insert(instance);
    return instance;
  }
  // The same inside the running step, as ADD puts a gate down.
  oInstance* Add(oPart* part, int32_t x, int32_t y)
  {
    auto* instance = new oInstance(Sheet());
    instance->Set(x, y, cRotation(), part, part->GetDeviceSet()->FindGate(QStringLiteral("G1")));
    instance->MarkSmashed();
    Sheet()->Add(instance);
    return instance;
  }
  // Each entry is a port's point in the module and whether it is a bus port. The kind is expressed
  // through the name: {net, bus, bus} gives P1, P2[0..1] and P3[0..1]. Module and instance names
  // are fixed, so a drawing has room for one call.
  oModInst* ModInst(std::initializer_list<std::pair<tPoint, bool>> ports, int32_t x, int32_t y)
  {
    auto* module = new oModule(Schematic());
    module->SetName(QStringLiteral("M"));
    Schematic()->Insert(module);
    int i = 0;
    for (const auto& entry : ports) {
      auto* port = new TestSchematic::tPort(module, entry.first.x, entry.first.y);
      ++i;
      port->SetName(entry.second ? QStringLiteral("P%1[0..1]").arg(i) : QStringLiteral("P%1").arg(i));
      module->Insert(port);
    }
    auto* modInst = new oModInst(Sheet());
    modInst->SetName(QStringLiteral("MI"));
    modInst->SetModule(module);
    modInst->SetPlacement(x, y, cRotation());
    Sheet()->Insert(modInst);
    return modInst;
  }
  // The whole schematic as text, so that one comparison covers the sheets, nets and parts
  // together. State that is not written to XML, such as a selection flag, has to be checked
  // separately.
  QString Snapshot() { return TestObjects::WrittenXml(*Schematic()); }
  QStringList Types() const
  {
    QStringList types;
    // An event is text whose first field is its type: "15  A" gives "15". Comparing types alone
    // checks the order and number of events without their details.
    for (const QString& event : recorder.events)
      types << event.section(QLatin1Char(' '), 0, 0);
    return types;
  }
  // This changes the drawing: it undoes, then compares. Checks of the step's result must therefore
  // come before it, and before must have been taken ahead of the step.
  bool UndoRestores(const QString& before)
  {
    Log().Undo(false);
    return Snapshot() == before;
  }
};

// Counts direct children for which the predicate holds, each true adding one. The owner must be a
// structured object, because the result of ToStructured is used unchecked. The cast is there
// because the iterator takes a non-const list; nothing is modified.
int Count(const oAny* owner, bool (*kind)(const oAny*))
{
  int count = 0;
  for (cObjectListIterator it(const_cast<cObjectList&>(owner->ToStructured()->GetChildren())); oAny* child = it.Current();
       it.Next())
    count += kind(child);
  return count;
}

// The conversions return null for an object of another kind, which turns them into predicates that
// can be passed to Count.
bool IsWire(const oAny* object) { return object->ToWire() != nullptr; }
bool IsDot(const oAny* object) { return object->ToJunction() != nullptr; }
bool IsPinRef(const oAny* object) { return object->ToPinRef() != nullptr; }
bool IsPortRef(const oAny* object) { return object->ToPortRef() != nullptr; }

// The owner must have at least one child, since the first is dereferenced without a check. Used on
// nets and busses, whose children are segments.
oSegment* First(const oAny* owner)
{
  return owner->ToStructured()->GetChildren().First()->ToSegment();
}

// ---- Gates ----

TEST(SheetConnections, AGateTouchingNothingChangesNothing)
{
  tConn s;
  // The wire runs at y = 5 g while the pins lie at y = 0, so neither pin touches it.
  s.Wire(s.Segment(s.Net(QStringLiteral("N$1"))), 0, 5 * g, 4 * g, 5 * g);
  oPart* part = s.Part(QStringLiteral("R1"), {{"1", pdPas}, {"2", pdPas}});
  oInstance* r1 = s.Place(part, 0, 0);
  const QString before = s.Snapshot();
  // Starts as the value that would fail, so the test cannot pass without the call having set it.
  bool result = false;
  s.Step([&] { result = s.Sheet()->ApplyConnections(r1); });
  EXPECT_TRUE(result);
  EXPECT_EQ(s.Snapshot(), before);
  // An unchanged file is not enough: work that cancels itself out would still send events, and
  // none may be sent here.
  EXPECT_TRUE(s.recorder.events.isEmpty());
}

// Runs once with automatic dots and once without. The split and the pin reference must be the same
// in both runs; the dot alone depends on the option.
TEST(SheetConnections, APinInTheMiddleOfAWireSplitsItAndGetsADotUnlessDotsAreManual)
{
  for (const char* automatic : {"1", "0"}) {
    SCOPED_TRACE(automatic);
    cScopedSetting setting(QStringLiteral("Option.AutoJunction"), QString(QLatin1String(automatic)));
    tConn s;
    oNet* net = s.Net(QStringLiteral("N$1"));
    oSegment* segment = s.Segment(net);
    s.Wire(segment, -2 * g, 0, 2 * g, 0);
    oPart* part = s.Part(QStringLiteral("R1"), {{"1", pdPas}});
    // One g below the wire, so the pin is unconnected when the snapshot is taken and the contact
    // arises from the move inside the step.
    oInstance* r1 = s.Place(part, 0, -g);
    const QString before = s.Snapshot();
    // Moved onto the wire: the pin lands in its middle.
    s.Step([&] {
      // The move goes through the undo log as well, because the undo at the end must bring back
      // the old position along with the unsplit wire.
      ModifyObjectUndoable(r1, [r1] { r1->SetPlacement(0, 0, cRotation()); });
      EXPECT_TRUE(s.Sheet()->ApplyConnections(r1));
    });
    EXPECT_EQ(Count(segment, IsPinRef), 1);
    EXPECT_EQ(Count(segment, IsWire), 2);
    // The wire from -2 g to 2 g is cut at 0. Probing at -g and g must find two different objects;
    // finding the same one would mean the wire still runs through the pin.
    EXPECT_NE(segment->FindObjectAt(-g, 0), segment->FindObjectAt(g, 0));
    EXPECT_EQ(Count(segment, IsDot), QLatin1String(automatic) == QLatin1String("1") ? 1 : 0);
    // Connecting again finds the pin connected.
    s.Step([&] { EXPECT_TRUE(s.Sheet()->ApplyConnections(r1)); });
    EXPECT_EQ(Count(segment, IsPinRef), 1);
    // One call of Undo has to reach the state before the first step, so the repeated connection
    // must not have left anything of its own to undo.
    EXPECT_TRUE(s.UndoRestores(before));
  }
}

// Two pins on the same point, with no wire, get a new net. The supply pin gives it its name
// whether it belongs to the part being placed or to the one already there.
TEST(SheetConnections, PinOnPinMakesAContactNetNamedBySupplyPins)
{
  struct Case {
    const char* placedPin;
    int placedDirection;
    const char* otherPin;
    int otherDirection;
    const char* net;
    int currentClass;   // the class the drawing gives new nets
    int elsewhereClass; // the class of a net of that name on another sheet; -1: none there
    int netClass;
  } cases[] = {
    {"1", pdPas, "1", pdPas, "N$1", 0, -1, 0},
    {"GND", pdSup, "1", pdPas, "GND", 0, -1, 0},
    {"1", pdPas, "GND", pdSup, "GND", 0, -1, 0},
    {"1", pdPas, "1", pdPas, "N$1", 3, -1, 3},
    {"GND", pdSup, "1", pdPas, "GND", 3, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.net << " current class " << c.currentClass);
    tConn s(2);
    // A net name known on another sheet outweighs the current class: in the last case the drawing
    // gives 3, GND on sheet 2 has 2, and the new net gets 2. In the case before it no such net
    // exists and 3 is used.
    s.drawing.GetSettings().netClass = c.currentClass;
    if (c.elsewhereClass >= 0)
      s.Net(QLatin1String(c.net), s.Sheet(2))->SetNameAndClass(QLatin1String(c.net), uint8_t(c.elsewhereClass));
    oInstance* other = s.Place(s.Part(QStringLiteral("R1"), {{c.otherPin, c.otherDirection}}), 0, 0);
    oPart* part = s.Part(QStringLiteral("R2"), {{c.placedPin, c.placedDirection}});
    const QString before = s.Snapshot();
    oInstance* placed = nullptr;
    s.Step([&] {
      placed = s.Add(part, 0, 0);
      EXPECT_TRUE(s.Sheet()->ApplyConnections(placed));
    });
    const oNet* net = s.Sheet()->FindNet(QLatin1String(c.net));
    ASSERT_TRUE(net);
    EXPECT_EQ(net->GetNetClass(), c.netClass);
    EXPECT_EQ(s.Sheet()->GetNets().Count(), 1);
    EXPECT_EQ(Count(First(net), IsPinRef), 2);
    // ApplyConnections was given the placed instance, yet the pin of the part already there must
    // receive its reference too, or the contact net would hold one end.
    EXPECT_TRUE(s.Sheet()->FindPinRef(other, other->FindPinAt(0, 0)));
    EXPECT_TRUE(s.UndoRestores(before));
  }
}

// The bus port at (g, 0) lies on the net wire but must neither be referenced there nor cut it. The
// wire is split once, by the net port at 0, which leaves two pieces and not three.
TEST(SheetConnections, ModulePortsConnectToWiresOfTheirKindOnly)
{
  tConn s;
  oSegment* netSegment = s.Segment(s.Net(QStringLiteral("N$1")));
  s.Wire(netSegment, -2 * g, 0, 2 * g, 0);
  oSegment* busSegment = s.Segment(s.Bus(QStringLiteral("A,B")));
  s.Wire(busSegment, -2 * g, 4 * g, 2 * g, 4 * g, kBusLayer);
  // A net port and a bus port on the net wire, a bus port on the bus wire.
  oModInst* modInst = s.ModInst({{tPoint(0, 0), false}, {tPoint(g, 0), true}, {tPoint(0, 4 * g), true}}, 0, 0);
  const QString before = s.Snapshot();
  s.Step([&] { EXPECT_TRUE(s.Sheet()->ApplyConnections(modInst)); });
  EXPECT_EQ(Count(netSegment, IsPortRef), 1);
  EXPECT_EQ(Count(busSegment, IsPortRef), 1);
  EXPECT_EQ(Count(netSegment, IsWire), 2);
  EXPECT_TRUE(s.UndoRestores(before));
}

TEST(SheetConnections, APinOnABusPortTakesNoReferenceSoTheSegmentStaysValid)
{
  tConn s;
  oSegment* busSegment = s.Segment(s.Bus(QStringLiteral("A,B")));
  s.Wire(busSegment, -2 * g, 0, 0, 0, kBusLayer);
  // The bus port sits on the end of the bus wire and the net port at (0, 2 g) stands free, so the
  // same module offers a pin both a forbidden and a permitted partner.
  oModInst* modInst = s.ModInst({{tPoint(0, 0), true}, {tPoint(0, 2 * g), false}}, 0, 0);
  s.Step([&] { EXPECT_TRUE(s.Sheet()->ApplyConnections(modInst)); });
  // The rest of the test depends on the bus port being connected first; otherwise the pin would
  // not be meeting a port that already belongs to a bus segment.
  ASSERT_EQ(Count(busSegment, IsPortRef), 1);
  oPart* part = s.Part(QStringLiteral("R1"), {{"1", pdPas}});
  oInstance* onBus = nullptr;
  oInstance* onNet = nullptr;
  s.Step([&] {
    onBus = s.Add(part, 0, 0);
    EXPECT_TRUE(s.Sheet()->ApplyConnections(onBus));
    onNet = s.Add(s.Part(QStringLiteral("R2"), {{"1", pdPas}}), 0, 2 * g);
    EXPECT_TRUE(s.Sheet()->ApplyConnections(onNet));
  });
  EXPECT_EQ(Count(busSegment, IsPinRef), 0);
  // No reference may appear anywhere on the sheet for this pin, so it has not been put into a
  // contact net with the bus port either.
  EXPECT_FALSE(s.Sheet()->FindPinRef(onBus, onBus->FindPinAt(0, 0)));
  // The net port gets a contact net holding both references.
  ASSERT_EQ(s.Sheet()->GetNets().Count(), 1);
  const oSegment* contact = First(s.Sheet()->GetNets().First());
  EXPECT_EQ(Count(contact, IsPinRef), 1);
  EXPECT_EQ(Count(contact, IsPortRef), 1);
  // What is written reads back: no pin reference stands in a bus segment.
  EXPECT_FALSE(TestObjects::WrittenXml(*busSegment->GetBus()).contains(QLatin1String("pinref")));
}

TEST(SheetConnections, AGroupPlacedSoThatAPinLandsOnItsWireIsConnectedInTheSameStep)
{
  tConn s;
  oInstance* r1 = s.Place(s.Part(QStringLiteral("R1"), {{"1", pdPas}}), 0, 0);
  oSegment* segment = s.Segment(s.Net(QStringLiteral("N$1")));
  oWire* wire = s.Wire(segment, -g, -3 * g, g, -3 * g);
  const QString before = s.Snapshot();
  // Taken before the step so that the count afterwards can show that moving and connecting share
  // one step, which a single undo takes back together.
  const int steps = s.Log().GetStepCount();
  s.Step([&] {
    oGroup group(wire, false);
    cRotation rotation;
    // The wire goes up by 3 g, from y = -3 g to y = 0. It then spans -g to g with the pin of R1 at
    // its middle, hence the two wires expected below.
    wire->PlaceTransformed(rotation, 0, -3 * g, 0, 3 * g, true, &group);
  });
  EXPECT_EQ(s.Log().GetStepCount(), steps + 1);
  EXPECT_TRUE(s.Sheet()->FindPinRef(r1, r1->FindPinAt(0, 0)));
  EXPECT_EQ(Count(segment, IsWire), 2);
  // The mark is working state of the connecting pass. It must be gone from the wire and from its
  // net when the step ends, and the XML comparison would not be a substitute for asking the flag.
  EXPECT_FALSE(wire->HasFlags(ofConnectionMark));
  EXPECT_FALSE(segment->Parent()->HasFlags(ofConnectionMark));
  EXPECT_TRUE(s.UndoRestores(before));
  EXPECT_FALSE(s.Sheet()->FindPinRef(r1, r1->FindPinAt(0, 0)));
}

// ---- Busses ----

TEST(SheetConnections, ANetEndingOnABusJoinsTheBusWhenTheUserAgrees)
{
  // A listed bus is extended, D0,D1 becoming D0,D1,D2, while the name B$1 is replaced outright and
  // becomes D2. Cancel makes the call return false and leaves the bus as it was.
  struct Case {
    const char* bus;
    int answer;
    bool result;
    const char* after;
  } cases[] = {
    {"D0,D1", mbOk, true, "D0,D1,D2"},
    {"B$1", mbOk, true, "D2"},
    {"D0,D1", mbCancel, false, "D0,D1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bus);
    tConn s;
    oBus* bus = s.Bus(QLatin1String(c.bus));
    s.Wire(s.Segment(bus), 4 * g, -4 * g, 4 * g, 4 * g, kBusLayer);
    oNet* net = s.Net(QStringLiteral("D2"));
    // The net ends at (4 g, 0), in the middle of the bus wire that runs along x = 4 g.
    s.Wire(s.Segment(net), 0, 0, 4 * g, 0);
    const QString before = s.Snapshot();
    s.answers.Answer(c.answer);
    // Set to the opposite of the expected result, so a call that did not run shows up in both the
    // agreeing and the cancelling case.
    bool result = !c.result;
    s.Step([&] { result = s.Sheet()->ApplyConnections(net); });
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(s.answers.Texts(), QStringList({QStringLiteral("NET D2 will be added to the BUS")}));
    EXPECT_EQ(bus->GetName(), QLatin1String(c.after));
    if (c.result) {
      EXPECT_TRUE(s.UndoRestores(before));
    }
    else
      EXPECT_EQ(s.Snapshot(), before);
  }
}

// Starting from the bus, an unlisted net is an error and no offer to extend the bus is made. D0 is
// listed and passes first, which shows that it is N$5 that causes the refusal.
TEST(SheetConnections, ABusTouchedByANetItDoesNotListIsRefused)
{
  tConn s;
  oBus* bus = s.Bus(QStringLiteral("D0,D1"));
  s.Wire(s.Segment(bus), 4 * g, -4 * g, 4 * g, 4 * g, kBusLayer);
  s.Wire(s.Segment(s.Net(QStringLiteral("D0"))), 0, g, 4 * g, g);
  bool result = false;
  // The first call is given a segment of the bus and the second the bus itself; both kinds of
  // object are accepted.
  s.Step([&] { result = s.Sheet()->ApplyConnections(First(bus)); });
  EXPECT_TRUE(result);
  s.Wire(s.Segment(s.Net(QStringLiteral("N$5"))), 0, 0, 4 * g, 0);
  s.Step([&] { result = s.Sheet()->ApplyConnections(bus); });
  EXPECT_FALSE(result);
  EXPECT_EQ(s.answers.Texts(),
            QStringList({QStringLiteral("Error: Net is connected physically to Bus, but is not in the bus specification")}));
}

// ---- Supply pins ----

TEST(SheetConnections, ASupplyPinOnTheOnlySegmentAsksAndRenamesTheNetEverywhere)
{
  // With the option on, N$3 is renamed without a question, but DATA is still asked about. With it
  // off, N$3 is asked about too. Answering no keeps the name, yet the pin is connected in every
  // case.
  struct Case {
    const char* net;
    bool setting;
    int answer;  // 0: no question expected
    const char* after;
  } cases[] = {
    {"N$3", false, mbYes, "GND"},
    {"N$3", false, mbNo, "N$3"},
    {"N$3", true, 0, "GND"},
    {"DATA", true, mbYes, "GND"},
    {"DATA", true, mbNo, "DATA"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.net) + (c.setting ? " on" : " off") + std::to_string(c.answer));
    tSupplySetting setting(c.setting);
    tConn s(2);
    oNet* net = s.Net(QLatin1String(c.net));
    oSegment* segment = s.Segment(net);
    s.Wire(segment, -2 * g, 0, 2 * g, 0);
    // A net of the same name on the second sheet. It must follow the rename, and stay when the
    // answer is no, because equal names on different sheets stand for one net.
    oNet* elsewhere = s.Net(QLatin1String(c.net), s.Sheet(2));
    s.Wire(s.Segment(elsewhere), 0, 0, g, 0);
    oPart* part = s.Part(QStringLiteral("P1"), {{"GND", pdSup}});
    const QString before = s.Snapshot();
    if (c.answer)
      s.answers.Answer(c.answer);
    s.Step([&] { EXPECT_TRUE(s.Sheet()->ApplyConnections(s.Add(part, 0, 0))); });
    const QString question = QStringLiteral("Rename net segment '%1' by supply pin 'GND'?").arg(QLatin1String(c.net));
    EXPECT_EQ(s.answers.Texts(), c.answer ? QStringList({question}) : QStringList());
    EXPECT_EQ(segment->GetName(), QLatin1String(c.after));
    EXPECT_EQ(elsewhere->GetName(), QLatin1String(c.after));
    EXPECT_EQ(Count(segment, IsPinRef), 1);
    EXPECT_TRUE(s.UndoRestores(before));
  }
}

TEST(SheetConnections, ASupplyPinOnAModuleSheetRenamesTheModulesNet)
{
  tSupplySetting setting(true);
  tConn s;
  auto* module = new oModule(s.Schematic());
  module->SetName(QStringLiteral("M"));
  s.Schematic()->Insert(module);
  auto* sheet = new oSheet(module);
  module->Insert(sheet);
  oNet* net = s.Net(QStringLiteral("N$3"), sheet);
  oSegment* segment = s.Segment(net);
  s.Wire(segment, -2 * g, 0, 2 * g, 0);
  oNet* top = s.Net(QStringLiteral("N$3"));
  s.Wire(s.Segment(top), 0, 0, g, 0);
  oPart* part = s.Part(QStringLiteral("P1"), {{"GND", pdSup}});
  const QString before = s.Snapshot();
  s.Step([&] {
    // Built by hand because Add places on the drawing's first sheet, while this instance must
    // stand on the module's sheet.
    auto* instance = new oInstance(sheet);
    instance->Set(0, 0, cRotation(), part, part->GetDeviceSet()->FindGate(QStringLiteral("G1")));
    sheet->Add(instance);
    EXPECT_TRUE(sheet->ApplyConnections(instance));
  });
  EXPECT_EQ(net->GetName(), QStringLiteral("GND"));
  EXPECT_TRUE(s.UndoRestores(before));
}

// With a second segment in the net, a rename would take along wires the supply pin does not touch.
// The touched segment therefore leaves for GND, and N$3 keeps the other one.
TEST(SheetConnections, ASupplyPinOnOneOfSeveralSegmentsMovesThatSegmentAlone)
{
  tSupplySetting setting(true);
  tConn s;
  oNet* net = s.Net(QStringLiteral("N$3"));
  oSegment* segment = s.Segment(net);
  s.Wire(segment, -2 * g, 0, 2 * g, 0);
  s.Wire(s.Segment(net), 0, 5 * g, g, 5 * g);
  oPart* part = s.Part(QStringLiteral("P1"), {{"GND", pdSup}});
  s.Step([&] { EXPECT_TRUE(s.Sheet()->ApplyConnections(s.Add(part, 0, 0))); });
  EXPECT_EQ(segment->GetName(), QStringLiteral("GND"));
  EXPECT_EQ(net->GetName(), QStringLiteral("N$3"));
  EXPECT_EQ(net->GetChildren().Count(), 1);
}

// ---- Parts across wires ----

TEST(SheetConnections, APartDroppedOnAStraightWireCutsItIntoTwoNets)
{
  tConn s;
  oNet* net = s.Net(QStringLiteral("N$1"));
  // With pins at 0 and g, the wire from -4 g to 5 g loses the piece between them. What remains is
  // -4 g to 0 on one net and g to 5 g on another.
  s.Wire(s.Segment(net), -4 * g, 0, 5 * g, 0);
  oPart* part = s.Part(QStringLiteral("R1"), {{"1", pdPas}, {"2", pdPas}});
  const QString before = s.Snapshot();
  oInstance* r1 = nullptr;
  s.Step([&] {
    r1 = s.Add(part, 0, 0);
    EXPECT_TRUE(s.Sheet()->ApplyConnections(r1));
  });
  EXPECT_TRUE(s.answers.Messages().isEmpty());
  ASSERT_EQ(s.Sheet()->GetNets().Count(), 2);
  const oSegment* first = s.Sheet()->FindSegmentOfPinRef(r1, r1->FindPinAt(0, 0));
  const oSegment* second = s.Sheet()->FindSegmentOfPinRef(r1, r1->FindPinAt(g, 0));
  ASSERT_TRUE(first && second);
  EXPECT_NE(first->GetName(), second->GetName());
  // The point g / 2 lies between the pins, where a wire left over would short the part.
  EXPECT_FALSE(first->FindObjectAt(g / 2, 0));
  EXPECT_TRUE(first->FindObjectAt(-g, 0));
  EXPECT_TRUE(second->FindObjectAt(2 * g, 0));
  EXPECT_TRUE(s.UndoRestores(before));
}

// Both pins meet the same segment, but on different wires joined by a detour below, so there is no
// single straight piece to take out as in the test before. The user decides instead, and declining
// makes the call return false.
TEST(SheetConnections, APartAcrossTwoWiresOfOneSegmentAsksFirst)
{
  struct Case {
    int pins;
    int answer;
    const char* question;
  } cases[] = {
    {2, mbNo, "Part placement will create a short. Do you still want to add part to 'N$1'?"},
    {2, mbYes, "Part placement will create a short. Do you still want to add part to 'N$1'?"},
    {4, mbNo,
     "Net 'N$1' cannot be broken. Pins '1' and '2' will be connected to net 'N$1' after placement. Do you still "
     "want to add part to 'N$1'?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.question);
    tConn s;
    oNet* net = s.Net(QStringLiteral("N$1"));
    oSegment* segment = s.Segment(net);
    // A corner: down through pin 1, across below, up through pin 2.
    s.Wire(segment, 0, 2 * g, 0, -2 * g);
    s.Wire(segment, 0, -2 * g, g, -2 * g);
    s.Wire(segment, g, -2 * g, g, 2 * g);
    // The four-pin part meets the wires with pins 1 and 2 alone; pins 3 and 4 at 2 g and 3 g hang
    // free. It gets the other question, which names the pins concerned.
    oPart* part = c.pins == 2 ? s.Part(QStringLiteral("R1"), {{"1", pdPas}, {"2", pdPas}})
                              : s.Part(QStringLiteral("U1"), {{"1", pdPas}, {"2", pdPas}, {"3", pdPas}, {"4", pdPas}});
    s.answers.Answer(c.answer);
    bool result = c.answer != mbYes;
    oInstance* placed = nullptr;
    s.Step([&] {
      placed = s.Add(part, 0, 0);
      result = s.Sheet()->ApplyConnections(placed);
    });
    EXPECT_EQ(s.answers.Texts(), QStringList({QLatin1String(c.question)}));
    EXPECT_EQ(result, c.answer == mbYes);
    if (c.answer == mbYes) {
      EXPECT_EQ(s.Sheet()->GetNets().Count(), 1);
      EXPECT_EQ(Count(First(net), IsPinRef), 2);
    }
  }
}

TEST(SheetConnections, ANetMixingAnalogAndDigitalPartsIsRefused)
{
  tConn s;
  oInstance* analog = s.Place(s.Part(QStringLiteral("R1"), {{"1", pdPas}}), 0, 0);
  oInstance* digital = s.Place(s.Part(QStringLiteral("U1"), {{"1", pdPas}}), 4 * g, 0);
  // The two flags are set the opposite way round on the two parts, which is what makes the net
  // mixed.
  analog->SetSpiceFlags(false, true);
  digital->SetSpiceFlags(true, false);
  oNet* net = s.Net(QStringLiteral("N$1"));
  s.Wire(s.Segment(net), 0, 0, 4 * g, 0);
  bool result = true;
  s.Step([&] { result = s.Sheet()->ConnectNetToPins(net); });
  EXPECT_FALSE(result);
  // The refusal comes after the connecting: both references are in the segment although the result
  // is false, so a caller that wants them gone has to take the step back.
  EXPECT_EQ(Count(First(net), IsPinRef), 2);
  EXPECT_EQ(s.answers.Texts(),
            QStringList({QStringLiteral("Net N$1 would have both analog and digital parts connected. This will result "
                                        "in errors in simulation. Use ATOD and DTOA parts to connect analog and "
                                        "digital circuits.")}));
  s.answers.Clear();
  // A null net is accepted and reports nothing. The answers were cleared first so that the earlier
  // message does not count.
  s.Sheet()->ReportAnalogDigitalMix(nullptr);
  EXPECT_TRUE(s.answers.Messages().isEmpty());
}

// ---- Renames across the schematic ----

struct tRenameFixture : tConn {
  // Keeps the reference and its port so that a test can check, after a rename, that the two still
  // belong together. The reference is inserted directly, without going through ApplyConnections.
  oPort* port = nullptr;
  oPortRef* reference = nullptr;
  // A module and a port reference of its instance in a segment of the bus named.
  explicit tRenameFixture(const QString& busName)
  {
    auto* module = new oModule(Schematic());
    module->SetName(QStringLiteral("M"));
    Schematic()->Insert(module);
    port = new TestSchematic::tPort(module, 0, 0);
    port->SetName(QStringLiteral("P[0..1]"));
    module->Insert(port);
    auto* modInst = new oModInst(Sheet());
    modInst->SetName(QStringLiteral("MI"));
    modInst->SetModule(module);
    Sheet()->Insert(modInst);
    oSegment* segment = Segment(Bus(busName));
    Wire(segment, 0, 0, 0, g, kBusLayer);
    reference = new oPortRef(segment);
    reference->Set(modInst, port);
    segment->Insert(reference);
  }
};

TEST(SchematicRenames, WithoutModulesARenameIsFramedAndSummarized)
{
  tConn s(2);
  s.Wire(s.Segment(s.Net(QStringLiteral("A"))), 0, 0, g, 0);
  s.Wire(s.Segment(s.Net(QStringLiteral("A"), s.Sheet(2))), 0, 0, g, 0);
  const QString before = s.Snapshot();
  bool renamed = false;
  s.Step([&] { renamed = s.Schematic()->SyncPortsWithNetName(QStringLiteral("A"), QStringLiteral("B")); });
  EXPECT_TRUE(renamed);
  // The net's own rename takes its namesakes on the other sheets along.
  EXPECT_EQ(s.Types(), QStringList({"38", "17", "38", "19", "19", "35", "35", "15", "14"}));
  // Index 7 is the one event of type 15 in the list above, and it carries the old name, A.
  EXPECT_EQ(s.recorder.events[7], QStringLiteral("15  A"));
  EXPECT_EQ(s.Sheet(2)->GetNets().First()->GetName(), QStringLiteral("B"));
  EXPECT_TRUE(s.UndoRestores(before));
}

TEST(SchematicRenames, PortReferencesOnBussesOfTheRenamedStemAreHeldAside)
{
  // The reference is held when the bus shares the stem of the old or the new name: B[0..3] is
  // affected by A1 becoming B1. The index does not matter, as D7 shows on D[0..3], and N$ is not
  // confused with NA. The last case has no net to rename, yet the reference is still held.
  struct Case {
    const char* bus;
    const char* from;
    const char* to;
    bool held;
    bool renamed;
  } cases[] = {
    {"D[0..3]", "D1", "D2", true, true},       {"X[0..3]", "D1", "D2", false, true},
    {"N$[0..3]", "N$1", "N$2", true, true},    {"NA[0..3]", "N$1", "N$2", false, true},
    {"B[0..3]", "A1", "B1", true, true},       {"D[0..3]", "D7", "D8", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.bus) + " " + c.from);
    tRenameFixture s{QLatin1String(c.bus)};
    if (c.renamed)
      s.Wire(s.Segment(s.Net(QLatin1String(c.from))), 5 * g, 0, 6 * g, 0);
    bool renamed = !c.renamed;
    s.Step([&] { renamed = s.Schematic()->SyncPortsWithNetName(QLatin1String(c.from), QLatin1String(c.to)); });
    EXPECT_EQ(renamed, c.renamed);
    const QStringList types = s.Types();
    // The events 34 and 33 come as a pair, one for holding and one for putting back, so their
    // counts must match.
    EXPECT_EQ(types.count(QStringLiteral("34")), c.held ? 1 : 0);
    EXPECT_EQ(types.count(QStringLiteral("33")), c.held ? 1 : 0);
    EXPECT_EQ(types.count(QStringLiteral("15")), c.renamed ? 1 : 0);
    EXPECT_EQ(s.reference->GetPort(), s.port);
  }
}

TEST(SchematicRenames, BussesAreRenamedOnEverySheet)
{
  tConn s(2);
  s.Wire(s.Segment(s.Bus(QStringLiteral("A,B"))), 0, 0, 0, g, kBusLayer);
  auto* other = new oBus(s.Sheet(2));
  // The same members in another order. B,A must be recognised as the bus A,B, so comparing the
  // names as plain text would miss it.
  other->name = QStringLiteral("B,A");
  s.Sheet(2)->Insert(other);
  s.Wire(s.Segment(other), 0, 0, 0, g, kBusLayer);
  const QString before = s.Snapshot();
  bool renamed = false;
  s.Step([&] { renamed = s.Schematic()->RenameBusOnAllSheets(QStringLiteral("A,B"), QStringLiteral("C")); });
  EXPECT_TRUE(renamed);
  EXPECT_EQ(other->GetName(), QStringLiteral("C"));
  EXPECT_EQ(s.Sheet()->GetBusses().First()->GetName(), QStringLiteral("C"));
  // No bus is called Q, so nothing is renamed and the result is false.
  EXPECT_FALSE(s.Schematic()->RenameBusOnAllSheets(QStringLiteral("Q"), QStringLiteral("C")));
  EXPECT_TRUE(s.UndoRestores(before));
}

// ---- Swaps ----

TEST(SheetSwaps, AGateSwapSendsOneEventPerPinAndSwapsPartsAndGates)
{
  tConn s;
  // Three pins on a symbol shared by two gates: the swap is expected to send three events, one for
  // each pin position and not one for each pin of both gates.
  oPart* u1 = s.Part(QStringLiteral("U1"), {{"1", pdPas}, {"2", pdPas}, {"3", pdPas}}, 2);
  oInstance* a = s.Place(u1, 0, 0, "G1");
  oInstance* b = s.Place(u1, 10 * g, 0, "G2");
  oGate* gateA = a->GetGate();
  oGate* gateB = b->GetGate();
  const QString before = s.Snapshot();
  bool swapped = false;
  s.Step([&] { swapped = s.Sheet()->SwapGates(a, b, nullptr, nullptr); });
  EXPECT_TRUE(swapped);
  EXPECT_EQ(a->GetGate(), gateB);
  EXPECT_EQ(b->GetGate(), gateA);
  EXPECT_EQ(s.Types(), QStringList({"32", "32", "32"}));
  EXPECT_TRUE(s.UndoRestores(before));
}

TEST(SheetSwaps, GatesOfPartsWithOtherSymbolsRepointReferencesOrAreRefused)
{
  for (const bool matching : {true, false}) {
    SCOPED_TRACE(matching);
    tConn s;
    oPart* u1 = s.Part(QStringLiteral("U1"), {{"1", pdPas}, {"2", pdPas}});
    // The matching symbol has its pins in reverse order, which separates matching by name from
    // matching by position. The other symbol has no pin names in common with U1, so the swap must
    // be refused before anything changes.
    oPart* u2 = matching ? s.Part(QStringLiteral("U2"), {{"2", pdPas}, {"1", pdPas}})
                         : s.Part(QStringLiteral("U2"), {{"A", pdPas}, {"B", pdPas}});
    oInstance* a = s.Place(u1, 0, 0);
    oInstance* b = s.Place(u2, 10 * g, 0);
    oSegment* segment = s.Segment(s.Net(QStringLiteral("N$1")));
    s.Wire(segment, 0, 0, 0, g);
    auto* reference = new oPinRef(segment);
    reference->Set(a, a->FindPinAt(0, 0));
    segment->Insert(reference);
    const QString before = s.Snapshot();
    bool swapped = !matching;
    s.Step([&] { swapped = s.Sheet()->SwapGates(a, b, nullptr, nullptr); });
    EXPECT_EQ(swapped, matching);
    if (matching) {
      EXPECT_EQ(a->GetPart(), u2);
      EXPECT_EQ(b->GetPart(), u1);
      ASSERT_TRUE(reference->GetPin());
      // The reference keeps its instance and its pin name, but must now point to the pin object of
      // the new symbol. A pointer left on the old symbol would still show the name 1, hence the
      // check of the parent as well.
      EXPECT_EQ(reference->GetPin()->GetName(), QStringLiteral("1"));
      EXPECT_EQ(reference->GetPin()->Parent(), a->GetGate()->GetSymbol());
      EXPECT_TRUE(s.UndoRestores(before));
    } else {
      EXPECT_EQ(s.Snapshot(), before);
      EXPECT_TRUE(s.recorder.events.isEmpty());
    }
  }
}

TEST(SheetSwaps, AGateMovedToAnotherPartTakesTheOldPartAwayWhenItWasItsLast)
{
  tConn s;
  oPart* u1 = s.Part(QStringLiteral("U1"), {{"1", pdPas}});
  oPart* u2 = s.Part(QStringLiteral("U2"), {{"1", pdPas}});
  oInstance* a = s.Place(u1, 0, 0);
  const QString before = s.Snapshot();
  // With no second instance, the part and gate name the destination instead. U1 had its one gate
  // placed here, so it is removed within the same step, and the undo must bring it back.
  s.Step([&] { EXPECT_TRUE(s.Sheet()->SwapGates(a, nullptr, u2, u2->GetDeviceSet()->FindGate(QStringLiteral("G1")))); });
  EXPECT_EQ(a->GetPart(), u2);
  EXPECT_FALSE(s.Schematic()->GetParts().Contains(u1));
  EXPECT_EQ(s.Types(), QStringList({"32", "23"}));
  EXPECT_TRUE(s.UndoRestores(before));
}

TEST(SheetSwaps, APinSwapMovesTheReferenceAndDragsItsWires)
{
  tConn s;
  oPart* part = s.Part(QStringLiteral("R1"), {{"1", pdPas}, {"2", pdPas}});
  oInstance* r1 = s.Place(part, 0, 0);
  oPin* pin1 = r1->FindPinAt(0, 0);
  oPin* pin2 = r1->FindPinAt(g, 0);
  oSegment* segment = s.Segment(s.Net(QStringLiteral("N$1")));
  // The wire starts on pin 1 at (0, 0). After the swap its reference belongs to pin 2, so that end
  // has to move to (g, 0) while the segment keeps its net.
  oWire* wire = s.Wire(segment, 0, 0, 0, 2 * g);
  auto* reference = new oPinRef(segment);
  reference->Set(r1, pin1);
  segment->Insert(reference);
  // A reference without a wire gets one drawn.
  oSegment* bare = s.Segment(s.Net(QStringLiteral("N$2")));
  auto* other = new oPinRef(bare);
  other->Set(r1, pin2);
  bare->Insert(other);
  const QString before = s.Snapshot();
  s.Step([&] { s.Sheet()->SwapPins(r1, pin1, pin2); });
  EXPECT_EQ(reference->GetPin(), pin2);
  EXPECT_EQ(other->GetPin(), pin1);
  EXPECT_EQ(wire->OneEnd(), tPoint(g, 0));
  // This segment had a reference and no wire to drag along, so a wire has to be drawn to keep it
  // connected.
  EXPECT_EQ(Count(bare, IsWire), 1);
  EXPECT_EQ(s.Types(), QStringList({"32"}));
  EXPECT_TRUE(s.UndoRestores(before));
}

TEST(SheetSwaps, ReconnectingAllInstancesConnectsTheIdleOnesToo)
{
  tConn s;
  oSegment* segment = s.Segment(s.Net(QStringLiteral("N$1")));
  s.Wire(segment, -2 * g, 0, -g, 0);
  s.Wire(segment, -2 * g, 4 * g, -g, 4 * g);
  oInstance* idle = s.Place(s.Part(QStringLiteral("R1"), {{"1", pdPas}}), -g, 0);
  oInstance* selected = s.Place(s.Part(QStringLiteral("R2"), {{"1", pdPas}}), -g, 4 * g);
  // Selected means not idle: the first call must pass this instance over although its pin lies on
  // a wire end just like the other one, and the second call must then connect it.
  selected->SetFlags(ofSelected);
  s.Step([&] { EXPECT_TRUE(s.Sheet()->ReconnectIdleInstances()); });
  EXPECT_TRUE(s.Sheet()->FindPinRef(idle, idle->FindPinAt(-g, 0)));
  EXPECT_FALSE(s.Sheet()->FindPinRef(selected, selected->FindPinAt(-g, 4 * g)));
  s.Step([&] { EXPECT_TRUE(s.Sheet()->ReconnectInstances()); });
  EXPECT_TRUE(s.Sheet()->FindPinRef(selected, selected->FindPinAt(-g, 4 * g)));
  selected->ClearFlags(ofSelected);
}

} // namespace o_sheet_conn_test

namespace o_sheet_conn_test {

// A mapping is complete here when pin 1 of gate G1 has an order number. Without that it is left
// empty, and such a mapping must not be offered.
std::shared_ptr<oSpicePinMapping> Mapping(bool complete, bool deviceWide)
{
  auto mapping = std::make_shared<oSpicePinMapping>();
  mapping->SetFlags(true, deviceWide);
  if (complete)
    mapping->SetPinOrder(QStringLiteral("G1"), QStringLiteral("1"), 1);
  return mapping;
}

TEST(SheetConnections, ANewPartIsOfferedTheSpiceMappingOfAPartOfTheSameDevice)
{
  // A device-wide mapping is applied without a question. Otherwise the earlier parts are offered
  // in turn: no leads on to the next, yes takes that one, and cancel ends the asking with nothing
  // mapped.
  struct Case {
    const char* what;
    std::vector<std::pair<bool, bool>> earlier;  // complete, device-wide
    std::vector<int> answers;
    int questions;
    bool mapped;
  } cases[] = {
    {"device-wide", {{true, true}}, {}, 0, true},
    {"asked, yes", {{true, false}}, {mbYes}, 1, true},
    {"no to the first, cancel to the second", {{true, false}, {true, false}}, {mbNo, mbCancel}, 2, false},
    {"no to the first, yes to the second", {{true, false}, {true, false}}, {mbNo, mbYes}, 2, true},
    {"incomplete", {{false, true}}, {}, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tConn s;
    oPart* first = s.Part(QStringLiteral("R1"), {{"1", pdPas}});
    first->AssignSpicePinMapping(Mapping(c.earlier[0].first, c.earlier[0].second));
    // R1 alone gets the model attribute. It is expected on R9 when R1's mapping is taken, and is
    // absent when R2's is, because R2 has none to pass on.
    s.Step([&] { first->SetAttribute(QStringLiteral("SPICEMODEL"), QStringLiteral("RMOD")); });
    for (size_t i = 1; i < c.earlier.size(); ++i) {
      oPart* other = s.AddPart(QStringLiteral("R%1").arg(i + 1), first->GetDevice());
      other->AssignSpicePinMapping(Mapping(c.earlier[i].first, c.earlier[i].second));
    }
    oPart* part = s.AddPart(QStringLiteral("R9"), first->GetDevice());
    for (int answer : c.answers)
      s.answers.Answer(answer);
    bool result = false;
    s.Step([&] {
      oInstance* placed = s.Add(part, 0, 0);
      result = s.Sheet()->ApplyConnections(placed) && s.Sheet()->OfferSpiceMapping(placed);
    });
    // True in the cancelled case as well: declining a mapping does not count as a failure to place
    // the part.
    EXPECT_TRUE(result);
    EXPECT_EQ(s.answers.Messages().size(), c.questions) << s.answers.Texts().join("|").toStdString();
    if (c.questions) {
      EXPECT_TRUE(s.answers.Contains(QStringLiteral("Apply same mapping to new Part R9?")));
    }
    EXPECT_EQ(part->HasOwnSpicePinMapping(), c.mapped);
    EXPECT_EQ(part->GetAttribute(QStringLiteral("SPICEMODEL"), false),
              c.mapped && c.earlier.size() == 1 ? QStringLiteral("RMOD") : QString());
    if (c.mapped) {
      // The new part needs a mapping object of its own, so that a later change to one part does
      // not reach the other.
      EXPECT_NE(part->GetOwnSpicePinMapping(), first->GetOwnSpicePinMapping());
    }
  }
  tConn s;
  // With no instance there is nothing to offer, and that counts as success.
  EXPECT_TRUE(s.Sheet()->OfferSpiceMapping(nullptr));
}

} // namespace o_sheet_conn_test
