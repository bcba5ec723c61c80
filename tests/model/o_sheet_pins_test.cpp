/*
 * Tests what a schematic sheet answers about the things placed on it: which pin or port lies at a
 * point, which pin is nearest, what supply name a segment has and where the contact
 * cross-reference line is. The last two tests cover attributes smashed off an instance and the
 * member names of bus ports. Expected positions follow from one rule: a point of a symbol or
 * module is first turned by the rotation of its instance and then moved to the instance's place.
 * Tests using the tPins fixture build their own, so changes to its symbol, nets or flags do not
 * carry over to another test.
 */
#include "model/o_sheet.h"

#include "model/o_attribute.h"
#include "model/o_bus.h"
#include "model/o_modinst.h"
#include "model/o_module.h"
#include "model/o_pinref.h"
#include "model/o_port.h"
#include "model/o_text.h"

#include "test_schematic.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

namespace o_sheet_pins_test {

using TestSchematic::tSchematicDrawing;

// Device set R of one gate whose symbol has pins 1 at (2.54 mm, 0) and 2 at (5.08 mm, 0),
// both long (7.62 mm, pointing right); R1 placed at the origin, R2 at (20 mm, 0) turned
// by 90 degrees.
struct tPins : tSchematicDrawing {
  oPart* r1;
  oPart* r2;
  oInstance* i1;
  oInstance* i2;
  oSymbol* symbol;

  // The cross-reference test asks for two sheets; R1 and R2 go to the sheet that Place picks when
  // it gets no sheet number.
  explicit tPins(int sheets = 1) : tSchematicDrawing(sheets)
  {
    // The order matters: the gate needs the symbol, the parts need the device, and Place looks up
    // the gate G$1 of a part that exists already. Both parts share one device and symbol, so text
    // added to the symbol later concerns R1 and R2 alike.
    oDevice* device = AddDevice(QStringLiteral("R"));
    symbol = AddSymbol(device);
    AddGate(device->GetDeviceSet(), QStringLiteral("G$1"), symbol, addNext);
    r1 = AddPart(QStringLiteral("R1"), device);
    r2 = AddPart(QStringLiteral("R2"), device);
    i1 = Place(r1, QStringLiteral("G$1"), 0, 0, cRotation());
    // 320000 units make 1 mm, so 20 mm is 6400000, and 1024 is a quarter turn. Pin 2 at (508000,
    // 0) in the symbol turns to (0, 508000) and lands at (6400000, 508000).
    i2 = Place(r2, QStringLiteral("G$1"), 6400000, 0, cRotation(1024));
  }
  // The result of FindPin is used unchecked, so the name must be one the symbol has.
  oPin* Pin(const char* name) { return symbol->FindPin(QLatin1String(name))->ToPin(); }
  // A net of that name whose segment refers to the pins of the instances.
  oSegment* Connect(const QString& name, std::vector<std::pair<oInstance*, oPin*>> pins, int sheet = 1)
  {
    oNet* net = AddNet(name, sheet);
    // Relies on AddNet giving the new net a segment as its first child; the references go into
    // that one.
    oSegment* segment = net->GetChildren().First()->ToSegment();
    for (const auto& end : pins) {
      auto* reference = new oPinRef(segment);
      reference->Set(end.first, end.second);
      segment->Insert(reference);
    }
    return segment;
  }
};

} // namespace o_sheet_pins_test

using namespace o_sheet_pins_test;

TEST(SheetPins, APinIsFoundAtItsConnectionPointOrWithTheAreaFlagAlongItsLine)
{
  tPins s;
  // The reach is 162560 units around the pin line, which runs from 254000 to 254000 + 2438400 for
  // pin 1 of R1. Hence 254000 - 162560 = 91440 is the last hit before its start and 91439 a miss.
  // Pin 2 of R1 runs along the same axis from 508000 to 2946400, so the point at 2854960 lies
  // right on it, yet pin 1 is expected: with the area flag the earlier pin in reach wins, not the
  // closer one.
  const struct {
    int32_t x, y;
    bool area;
    const char* pin; // null: none
    int instance;
  } cases[] = {
    {254000, 0, false, "1", 1},
    {254000, 100000, false, nullptr, 0},
    {254000, 100000, true, "1", 1},       // beside the connection point
    {254000, 162560, true, "1", 1},       // 0.508 mm off is still in reach
    {254000, 162561, true, nullptr, 0},
    {1254000, -160000, true, "1", 1},     // beside the middle of the line
    {254000 + 2438400 + 162560, 0, true, "1", 1},
    {91440, 0, true, "1", 1},              // before its start, within reach
    {91439, 0, true, nullptr, 0},
    {6400000, 508000, false, "2", 2},      // R2's pin 2 turned up
    {6400000, 508000 + 2438400, true, "2", 2},
    {6400000 + 162561, 1000000, true, nullptr, 0},
  };
  for (const auto& c : cases) {
    oInstance* instance = nullptr;
    const oPin* pin = s.Sheet()->FindPinAt(c.x, c.y, false, c.area, &instance);
    // The area flag belongs in the label because (254000, 100000) is in the table twice, once
    // without and once with it.
    const std::string label = std::to_string(c.x) + "," + std::to_string(c.y) + (c.area ? " area" : "");
    // A miss ends here, so the instance number 0 in those rows is never compared.
    if (!c.pin) {
      EXPECT_EQ(pin, nullptr) << label;
      continue;
    }
    ASSERT_TRUE(pin) << label;
    EXPECT_EQ(pin->GetName(), QLatin1String(c.pin)) << label;
    EXPECT_EQ(instance, c.instance == 1 ? s.i1 : s.i2) << label;
  }
}

TEST(SheetPins, TheSkipFlagPassesOverPinsOfSegmentsKeptOutOfHitTests)
{
  tPins s;
  oSegment* segment = s.Connect(QStringLiteral("N$1"), {{s.i1, s.Pin("1")}});
  EXPECT_EQ(s.Sheet()->FindPinAt(254000, 0, true, false), s.Pin("1"));
  // The same point is asked before and after the flag is set with nothing cleared in between, so
  // the lookup has to read the segment's current flags.
  segment->SetFlags(ofNoHitTest);
  EXPECT_EQ(s.Sheet()->FindPinAt(254000, 0, true, false), nullptr);
  EXPECT_EQ(s.Sheet()->FindPinAt(254000, 0, false, false), s.Pin("1"));
  // The other pin of the same instance has no such segment.
  EXPECT_EQ(s.Sheet()->FindPinAt(508000, 0, true, false), s.Pin("2"));
}

TEST(SheetPins, TheNearestPinWinsAndTheEarlierOneOnATie)
{
  tPins s;
  // There is no limit on the distance: the last row is far from everything and still yields a pin.
  // Its offsets, about 50 and 90 million, have squares up to 8.1e15, far beyond 32 bits. In the
  // tie at 381000 both pins are 127000 away.
  const struct {
    int32_t x, y;
    const char* pin;
    int instance;
  } cases[] = {
    {254000, 10, "1", 1},
    {381000, 0, "1", 1},    // halfway between pins 1 and 2 of R1
    {508000, 0, "2", 1},
    {6400000, 300000, "1", 2},
    {-50000000, 90000000, "1", 1},
  };
  for (const auto& c : cases) {
    oInstance* instance = nullptr;
    const oPin* pin = s.Sheet()->FindNearestPin(c.x, c.y, &instance);
    ASSERT_TRUE(pin) << c.x << "," << c.y;
    EXPECT_EQ(pin->GetName(), QLatin1String(c.pin)) << c.x << "," << c.y;
    EXPECT_EQ(instance, c.instance == 1 ? s.i1 : s.i2) << c.x << "," << c.y;
  }
  // A sheet with no instances has no nearest pin, so callers must be ready for null.
  oSheet empty(s.Schematic());
  EXPECT_EQ(empty.FindNearestPin(0, 0), nullptr);
}

TEST(SheetPins, PortsOfModuleInstancesAreFoundAtTheirPlacedConnectionPoints)
{
  tPins s;
  auto* module = new oModule(s.Schematic());
  module->SetName(QStringLiteral("AMP"));
  s.Schematic()->Insert(module);
  auto* in = new oPort(module);
  in->SetName(QStringLiteral("IN"));
  in->AssignPlacement(psLeft, 200);
  module->Insert(in);
  auto* out = new oPort(module);
  out->SetName(QStringLiteral("OUT"));
  out->AssignPlacement(psRight, 200);
  module->Insert(out);
  auto* modInst = new oModInst(s.Sheet());
  modInst->SetName(QStringLiteral("A1"));
  modInst->SetModule(module);
  modInst->SetPlacement(1000, 0, cRotation(1024));
  s.Sheet()->Insert(modInst);
  // The connection points in the module, and turned and moved onto the sheet.
  int32_t inX = 0, inY = 0, outX = 0, outY = 0;
  in->GetCenter(inX, inY);
  out->GetCenter(outX, outY);
  // A quarter turn takes (x, y) to (-y, x), and the placement then adds (1000, 0). Deriving the
  // points from GetCenter keeps the test independent of how the module's size and the port's side
  // turn into coordinates.
  const tPoint inOnSheet(1000 - inY, inX), outOnSheet(1000 - outY, outX);

  oModInst* found = nullptr;
  EXPECT_EQ(s.Sheet()->FindPortAt(inOnSheet.x, inOnSheet.y, false, &found), in);
  EXPECT_EQ(found, modInst);
  EXPECT_EQ(s.Sheet()->FindPortAt(outOnSheet.x, outOnSheet.y, false), out);
  EXPECT_EQ(s.Sheet()->FindPortAt(inX, inY, false), nullptr) << "the module's own coordinates are not the sheet's";

  oNet* net = s.AddNet(QStringLiteral("X"));
  oSegment* segment = net->GetChildren().First()->ToSegment();
  auto* reference = new oPortRef(segment);
  reference->Set(modInst, out);
  segment->Insert(reference);
  // The flag affects a port through the reference to it: OUT is passed over, while IN of the same
  // module instance, which no segment refers to, is still found.
  segment->SetFlags(ofNoHitTest);
  EXPECT_EQ(s.Sheet()->FindPortAt(outOnSheet.x, outOnSheet.y, true), nullptr);
  EXPECT_EQ(s.Sheet()->FindPortAt(inOnSheet.x, inOnSheet.y, true), in);
}

TEST(SheetPins, SupplyPinsNameTheirSegmentAndOtherwiseATouchingBus)
{
  tPins s;
  oDevice* device = s.AddDevice(QStringLiteral("SUPPLY"));
  auto* symbol = new oSymbol(device->GetDeviceSet()->GetLibrary());
  symbol->SetName(QStringLiteral("P"));
  device->GetDeviceSet()->GetLibrary()->Insert(symbol);
  int position = 0;
  // The pins end up at x = 254000 and 508000, since position grows before it is used.
  for (const char* name : {"VCC", "GND"}) {
    auto* pin = new oPin(symbol);
    pin->SetName(QLatin1String(name));
    pin->SetDirection(pdSup);
    pin->SetPosition(position += 254000, 0);
    symbol->Insert(pin);
  }
  s.AddGate(device->GetDeviceSet(), QStringLiteral("G$1"), symbol, addNext);
  oInstance* supply = s.Place(s.AddPart(QStringLiteral("P1"), device), QStringLiteral("G$1"), 0, 3200000, cRotation());
  oPin* vcc = symbol->FindPin(QStringLiteral("VCC"))->ToPin();
  oPin* gnd = symbol->FindPin(QStringLiteral("GND"))->ToPin();

  // With two supply pins, the one named like the net wins, as VCC does in the second row. Net B
  // matches neither, and the result is GND, the second reference. An ordinary pin adds no name: C
  // yields VCC, not 1. The nets pile up on one sheet and share pins, so the answer must come from
  // the references of the segment passed in; D stays empty although C also uses pin 1 of R1.
  const struct {
    const char* net;
    std::vector<std::pair<oInstance*, oPin*>> pins;
    const char* expected;
  } cases[] = {
    {"A", {{supply, gnd}}, "GND"},
    {"VCC", {{supply, vcc}, {supply, gnd}}, "VCC"},
    {"B", {{supply, vcc}, {supply, gnd}}, "GND"},
    {"C", {{s.i1, s.Pin("1")}, {supply, vcc}}, "VCC"},
    {"D", {{s.i1, s.Pin("1")}}, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(s.Sheet()->GetSupplyName(s.Connect(QLatin1String(c.net), c.pins)), QLatin1String(c.expected)) << c.net;

  // Without supply pins a bus that holds the net and touches its wire names it.
  oSegment* member = s.Connect(QStringLiteral("D0"), {{s.i1, s.Pin("2")}});
  auto* bus = new oBus(s.Sheet());
  s.Sheet()->Insert(bus);
  // The range 0 to 1 covers D0, and the answer is that member name, not the name of the bus.
  // Renaming to D[1..2] below leaves the wire where it is but drops D0, so touching alone is not
  // enough.
  bus->SetName(QStringLiteral("D[0..1]"));
  auto* busSegment = new oSegment(bus);
  bus->Insert(busSegment);
  auto* wire = new oWire(busSegment);
  wire->Set(254000, -320000, 254000, 320000, 48768, 92, 0);
  busSegment->Insert(wire);
  EXPECT_EQ(s.Sheet()->GetSupplyName(member), QStringLiteral("D0"));
  bus->SetName(QStringLiteral("D[1..2]"));
  EXPECT_EQ(s.Sheet()->GetSupplyName(member), QString(""));
}

TEST(SheetPins, TheContactCrossReferenceLineComesFromTheSheetOrAPlacedSymbolAndIsRemembered)
{
  tPins s(2);
  auto* module = new oModule(s.Schematic());
  module->SetName(QStringLiteral("M"));
  s.Schematic()->Insert(module);
  auto* moduleSheet = new oSheet(module);
  module->Insert(moduleSheet);

  const auto addText = [](oAny* owner, int32_t y) {
    auto* text = new oText(owner);
    text->Set(100, y, 254000, 8, 0, cRotation(), 97, QStringLiteral(">contact_xref"), 0);
    owner->Insert(text);
    return text;
  };
  int32_t y = 0;
  EXPECT_FALSE(s.Sheet(1)->GetContactXrefY(y));
  addText(s.Sheet(1), 4000000);
  EXPECT_FALSE(s.Sheet(1)->GetContactXrefY(y)) << "the answer is kept until the caches are cleared";
  // A negative answer is remembered too, so a text added after the first question shows up once
  // the caches are cleared. Sheet 2 needs no clearing below because it has not been asked before
  // its part is placed.
  s.drawing.GetSettings().ClearCaches();
  ASSERT_TRUE(s.Sheet(1)->GetContactXrefY(y));
  EXPECT_EQ(y, 4000000);

  // Sheet 2 has it only in the symbol of a gate placed there, at (0, 1 mm) turned by 90.
  addText(s.symbol, 0);
  s.Place(s.AddPart(QStringLiteral("R3"), s.r1->GetDevice()), QStringLiteral("G$1"), 0, 320000, cRotation(1024), 2);
  ASSERT_TRUE(s.Sheet(2)->GetContactXrefY(y));
  // The text sits at (100, 0) in the symbol; the quarter turn makes that (0, 100), and the gate's
  // place adds 320000 to y.
  EXPECT_EQ(y, 320000 + 100);
  // The first sheet of the module is not the first sheet of the schematic.
  EXPECT_FALSE(moduleSheet->GetContactXrefY(y));
}

TEST(InstanceAttributes, SmashingOneAttributeShowsItAtEachPlaceholderAndGivesThePartItsValue)
{
  tPins s;
  // The texts are added after R1 and R2 were placed, so smashing has to read the symbol as it is
  // at that moment. The placeholder >VALUE is there to show that other names yield no attribute.
  for (const char* placeholder : {">PARTNO", ">partno!", ">VALUE"}) {
    auto* text = new oText(s.symbol);
    text->Set(0, 254000, 177800, 8, 0, cRotation(), 96, QLatin1String(placeholder), 0);
    s.symbol->Insert(text);
  }
  s.Step([&] { s.i2->SmashAttribute(QStringLiteral("PARTNO"), QStringLiteral("7")); });
  QStringList shown;
  // The iterator takes a list that is not const, hence the cast; the loop just reads. ToAttribute
  // is used unchecked, as the instance is expected to hold nothing but attributes.
  for (cObjectListIterator it(const_cast<cObjectList&>(s.i2->GetChildren())); oAny* child = it.Current(); it.Next()) {
    const oAttribute* attribute = child->ToAttribute();
    int32_t x = 0, y = 0;
    attribute->GetCenter(x, y);
    shown << QStringLiteral("%1 %2 %3,%4 %5")
               .arg(attribute->GetName())
               .arg(attribute->GetDisplay())
               .arg(x)
               .arg(y)
               .arg(attribute->GetRotation().GetAngle());
  }
  // The placeholder at (0, 254000) turns to (-254000, 0), and 6400000 - 254000 = 6146000. Upper
  // and lower case do not matter for the match, and both attributes carry the name PARTNO; they
  // differ in the display value, 1 and 0.
  EXPECT_EQ(shown, QStringList({"PARTNO 1 6146000,0 1024", "PARTNO 0 6146000,0 1024"}));
  EXPECT_EQ(s.r2->GetAttribute(QStringLiteral("PARTNO"), false), QStringLiteral("7"));
  // The value belongs to the part, not to the shared device, so R1 stays without it.
  EXPECT_EQ(s.r1->GetAttribute(QStringLiteral("PARTNO"), false), QString(""));
  // Undoing the step must also take the value back from the part, not just remove the shown
  // attributes.
  s.Log().Undo(false);
  EXPECT_TRUE(s.r2->GetAttribute(QStringLiteral("PARTNO"), false).isEmpty());

  // No placeholder of that name: nothing is shown and the part keeps its attributes.
  s.Step([&] { s.i1->SmashAttribute(QStringLiteral("TOL"), QStringLiteral("5%")); });
  EXPECT_TRUE(s.i1->GetChildren().IsEmpty());
  EXPECT_TRUE(s.r1->GetAttribute(QStringLiteral("TOL"), false).isEmpty());
}

TEST(Port, TheBusFormOfTheNameGivesTheMemberNames)
{
  // Members need a prefix, one rising or single-number range and nothing after the bracket;
  // anything else gives an empty list and a plain port. The limits are read as numbers, so 09
  // becomes d9 without its leading zero, while the case of the prefix is kept.
  const struct {
    const char* name;
    const char* members;
  } cases[] = {
    {"D[0..2]", "D0 D1 D2"}, {"A[7..7]", "A7"}, {"D[2..1]", ""},  {"CLK", ""},
    {"D[0..1]x", ""},        {"D,E[0..1]", ""}, {"[0..1]", ""},   {"d[09..10]", "d9 d10"},
  };
  for (const auto& c : cases) {
    oPort port;
    port.SetName(QLatin1String(c.name));
    EXPECT_EQ(port.GetMemberNames().join(u' '), QLatin1String(c.members)) << c.name;
    // An empty members string marks a plain port: its first character is then the terminating
    // zero.
    EXPECT_EQ(port.IsBusPort(), *c.members != 0) << c.name;
    EXPECT_EQ(port.GetLayer(), 90);
  }
  oPort port;
  port.SetName(QStringLiteral("D[0..1]"));
  port.SetName(QStringLiteral("D"));
  EXPECT_FALSE(port.IsBusPort()) << "a new name refills the members";
}
