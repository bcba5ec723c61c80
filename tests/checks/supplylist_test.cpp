/*
 * Checks how the supply lists pair supply names with nets, using drawings built in memory. Most
 * tests place symbols through tSupplies, wire some of them into nets and only then construct a
 * SheetSupplyList from the schematic, which they question by sheet number. A supply symbol without
 * a wire counts as a placeholder whose net carries the supply's own name, and much of the testing
 * is about when a wired net replaces, joins or follows such a placeholder. The last tests leave
 * the schematic out and drive SupplyList and the ring of nodes, cList, directly.
 */
#include "checks/supplylist.h"

#include "model/o_pinref.h"

#include "../model/test_schematic.h"

#include <gtest/gtest.h>

namespace {

using TestSchematic::tSchematicDrawing;

// Sheets with supply symbols (one sup pin each) and parts with a power pin.
struct tSupplies : tSchematicDrawing {
  explicit tSupplies(int sheets = 2) : tSchematicDrawing(sheets) {}

  // A gate whose first pin has the name and direction; placed on the sheet.
  oInstance* Symbol(const QString& part, const QString& pin, int direction, int sheet = 1)
  {
    // The device name derives from the part name, so callers give each symbol in a drawing a part
    // name of its own.
    oDevice* device = AddDevice(QStringLiteral("D") + part);
    oSymbol* symbol = AddSymbol(device);
    oPin* first = symbol->FindPin(QStringLiteral("1"));
    first->SetName(pin);
    first->SetDirection(direction);
    AddGate(device->GetDeviceSet(), QStringLiteral("G1"), symbol, 0);
    return Place(AddPart(part, device), QStringLiteral("G1"), 0, 0, cRotation(), sheet);
  }
  oInstance* Supply(const QString& part, const QString& pin, int sheet = 1) { return Symbol(part, pin, pdSup, sheet); }
  // Wires the instance's first pin into a new net of that name.
  void Wire(oInstance* instance, const QString& net, int sheet = 1)
  {
    // Relies on AddNet returning a net whose first child is already a segment; that segment takes
    // the pin reference.
    oNet* added = AddNet(net, sheet);
    oSegment* segment = added->GetChildren().First()->ToSegment();
    auto* reference = new oPinRef(segment);
    reference->Set(instance, FirstPin(instance));
    segment->Insert(reference);
  }
  // Must yield the pin that Symbol() looked up as "1" and renamed, so that pin has to come first
  // in the symbol's list.
  static oPin* FirstPin(const oInstance* instance) { return instance->GetGate()->GetSymbol()->GetPins().first(); }
};

// Starts wherever the sheet's cursor stands and runs it to the end. The final false also rewinds
// it, so a sheet that was read completely can be listed again.
QStringList Entries(SheetSupplyList& lists, int sheet)
{
  QStringList entries;
  QString supply, net;
  while (lists.NextSupply(sheet, &supply, &net))
    entries << supply + QLatin1Char('>') + net;
  return entries;
}

TEST(SheetSupplyList, EntriesAndLookupsOfOneSheet)
{
  // WiredGnd and WiredOwnName both wire to the net GND; the two names only tell the reader which
  // situation a case is about.
  enum Wiring { Unwired, WiredGnd, WiredAgnd, WiredOwnName };
  struct Case {
    const char* what;
    std::vector<Wiring> symbols;  // ground symbols "GND" in instance order
    const char* entries;
    const char* lookup;           // GetSupplyNetName(1, "GND")
  } cases[] = {
      {"placeholder only", {Unwired}, "GND>GND", "GND"},
      {"placeholder, then wired: taken over", {Unwired, WiredAgnd}, "GND>AGND", "AGND"},
      {"wired, then placeholder: appended behind", {WiredAgnd, Unwired}, "GND>AGND GND>GND", "AGND"},
      {"two nets: first instance wins", {WiredAgnd, WiredGnd}, "GND>AGND GND>GND", "AGND"},
      {"net of the supply's own name merges with the placeholder", {Unwired, WiredOwnName}, "GND>GND", "GND"},
      {"wired twice to one net", {WiredAgnd, WiredAgnd}, "GND>AGND", "AGND"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tSupplies s(1);
    int n = 0;
    for (Wiring wiring : c.symbols) {
      // Parts are numbered P1, P2 and so on in the order of the case's symbols, which matters
      // where the first instance decides the lookup.
      oInstance* symbol = s.Supply(QStringLiteral("P%1").arg(++n), QStringLiteral("GND"));
      if (wiring == WiredAgnd)
        s.Wire(symbol, QStringLiteral("AGND"));
      else if (wiring == WiredGnd || wiring == WiredOwnName)
        s.Wire(symbol, QStringLiteral("GND"));
    }
    SheetSupplyList lists(s.Schematic());
    EXPECT_EQ(Entries(lists, 1).join(QLatin1Char(' ')), QLatin1String(c.entries));
    // With several entries for one supply the first one answers: GND>AGND followed by GND>GND
    // gives AGND.
    EXPECT_EQ(lists.GetSupplyNetName(1, QStringLiteral("GND")), QLatin1String(c.lookup));
    EXPECT_TRUE(lists.HasSupply(1, QStringLiteral("GND")));
    EXPECT_FALSE(lists.HasSupply(1, QStringLiteral("gnd"))) << "names compare case-sensitively";
    EXPECT_TRUE(lists.IsSupplyNet(1, QLatin1String(c.lookup)));
  }
}

TEST(SheetSupplyList, SheetNumbersAndTheCursor)
{
  tSupplies s(2);
  s.Wire(s.Supply(QStringLiteral("P1"), QStringLiteral("VCC"), 1), QStringLiteral("V1"), 1);
  s.Wire(s.Supply(QStringLiteral("P2"), QStringLiteral("VCC"), 2), QStringLiteral("V2"), 2);
  s.Supply(QStringLiteral("P3"), QStringLiteral("GND"), 2);
  SheetSupplyList lists(s.Schematic());
  EXPECT_EQ(lists.GetSheetCount(), 2);
  // Sheets count from 1, so 0 and 3 lie outside this drawing and have no supply, not even VCC.
  // Sheet 1 has no GND symbol: the lookup still answers GND, but has is false.
  struct Case {
    int sheet;
    const char* supply;
    const char* net;  // GetSupplyNetName
    bool has;
  } cases[] = {
      {1, "VCC", "V1", true}, {2, "VCC", "V2", true}, {2, "GND", "GND", true}, {1, "GND", "GND", false},
      {0, "VCC", "", false},  {3, "VCC", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QStringLiteral("sheet %1 %2").arg(c.sheet).arg(QLatin1String(c.supply)).toStdString());
    const QString net = lists.GetSupplyNetName(c.sheet, QLatin1String(c.supply));
    EXPECT_EQ(net, QLatin1String(c.net));
    // A null QString compares equal to an empty one, so the comparison above cannot tell them
    // apart.
    EXPECT_FALSE(net.isNull());
    EXPECT_EQ(lists.HasSupply(c.sheet, QLatin1String(c.supply)), c.has);
    // A name that the lookup merely handed back does not become a supply net: GND on sheet 1 is
    // answered but refused here.
    EXPECT_EQ(lists.IsSupplyNet(c.sheet, QLatin1String(c.net)), c.has);
  }
  QString supply = QStringLiteral("untouched"), net = QStringLiteral("untouched");
  EXPECT_FALSE(lists.NextSupply(0, &supply, &net));
  EXPECT_FALSE(lists.NextSupply(3, &supply, &net));
  // The cursor restarts after false and leaves the outputs alone at the end.
  EXPECT_TRUE(lists.NextSupply(2, &supply, &net));
  EXPECT_EQ(supply + net, QLatin1String("VCCV2"));
  EXPECT_TRUE(lists.NextSupply(2, &supply, &net));
  EXPECT_EQ(supply + net, QLatin1String("GNDGND"));
  EXPECT_FALSE(lists.NextSupply(2, &supply, &net));
  EXPECT_EQ(supply + net, QLatin1String("GNDGND"));
  // The false before this rewound the cursor, so the first entry, VCC>V2, comes round again; a
  // null pointer skips that output.
  EXPECT_TRUE(lists.NextSupply(2, nullptr, &net));
  EXPECT_EQ(net, QLatin1String("V2"));
  // Sheets keep cursors of their own.
  EXPECT_EQ(Entries(lists, 1), QStringList{QStringLiteral("VCC>V1")});
}

// A pdPwr pin named VCC makes no entry, as the list takes its supplies from pdSup pins.
TEST(SheetSupplyList, ASheetWithoutSuppliesAnswersThePinName)
{
  tSupplies s(1);
  s.Symbol(QStringLiteral("R1"), QStringLiteral("VCC"), pdPwr);
  SheetSupplyList lists(s.Schematic());
  EXPECT_EQ(lists.GetSupplyNetName(1, QStringLiteral("VCC")), QLatin1String("VCC"));
  EXPECT_FALSE(lists.HasSupply(1, QStringLiteral("VCC")));
  EXPECT_FALSE(lists.NextSupply(1));
}

TEST(SheetSupplyList, PowerPins)
{
  tSupplies s(1);
  oInstance* wired = s.Symbol(QStringLiteral("U1"), QStringLiteral("VCC"), pdPwr);
  // The net name differs from the pin name, so the wire alone decides where this pin belongs.
  s.Wire(wired, QStringLiteral("N$1"));
  oInstance* open = s.Symbol(QStringLiteral("U2"), QStringLiteral("VCC"), pdPwr);
  oInstance* passive = s.Symbol(QStringLiteral("R1"), QStringLiteral("A"), pdPas);
  oInstance* supply = s.Supply(QStringLiteral("P1"), QStringLiteral("VCC"));
  SheetSupplyList lists(s.Schematic());
  // An implicit supply pin needs both the direction pdPwr and no wire; IsPowerPin looks past the
  // wiring. The supply pin is unwired too, yet its direction rules it out of both.
  struct Case {
    const char* what;
    oInstance* instance;
    bool implicit;
    bool power;
  } cases[] = {
      {"wired pwr pin", wired, false, true},
      {"open pwr pin", open, true, true},
      {"passive pin", passive, false, false},
      {"supply pin", supply, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    oPin* pin = tSupplies::FirstPin(c.instance);
    EXPECT_EQ(lists.IsImplicitSupplyPin(c.instance, pin), c.implicit);
    EXPECT_EQ(IsPowerPin(c.instance->GetPart(), c.instance->GetGate(), pin), c.power);
  }
}

TEST(SupplyList, AddSupplyAndLookupsWithoutASheet)
{
  SupplyList list;
  list.AddSupply(QStringLiteral("GND"), QStringLiteral("GND"), false);
  list.AddSupply(QStringLiteral("VCC"), QStringLiteral("P5V"), true);
  list.AddSupply(QStringLiteral("GND"), QStringLiteral("AGND"), false);
  // Repeats a known pair, which adds no entry even though the flag differs.
  list.AddSupply(QStringLiteral("VCC"), QStringLiteral("P5V"), false);
  // AGND took over the GND>GND placeholder, which is also why HasNet no longer finds GND below.
  EXPECT_EQ(list.GetNetName(QStringLiteral("GND")), QLatin1String("AGND"));
  EXPECT_EQ(list.GetNetName(QStringLiteral("VCC")), QLatin1String("P5V"));
  EXPECT_EQ(list.GetNetName(QStringLiteral("VDD")), QLatin1String("VDD"));
  EXPECT_TRUE(list.HasNet(QStringLiteral("AGND")));
  EXPECT_FALSE(list.HasNet(QStringLiteral("GND")));
  EXPECT_TRUE(list.HasName(QStringLiteral("VCC")));
  // The placeholder taken over by an unwired symbol of another net is no placeholder
  // any more: a later net of the same supply name is appended.
  list.AddSupply(QStringLiteral("GND"), QStringLiteral("DGND"), true);
  int count = 0;
  // Both outputs may be null when only the count matters. The three entries are GND>AGND, VCC>P5V
  // and GND>DGND.
  while (list.NextEntry(nullptr, nullptr))
    ++count;
  EXPECT_EQ(count, 3);
}

TEST(SupplyList, ListRingOperations)
{
  cList ring;
  EXPECT_TRUE(ring.IsEmpty());
  EXPECT_EQ(ring.First(), nullptr);
  auto* a = new cNode;
  auto* b = new cNode;
  auto* c = new cNode;
  ring.Append(a);
  // A single node closes the ring on itself, so Next() has to recognise the last node and answer
  // null instead of following the link round to the first.
  EXPECT_EQ(a->next, a);
  ring.Append(b);
  ring.Append(c);
  EXPECT_EQ(ring.First(), a);
  EXPECT_EQ(ring.Next(a), b);
  EXPECT_EQ(ring.Next(c), nullptr);
  ring.Remove(c);
  EXPECT_EQ(ring.Next(b), nullptr) << "the predecessor of the removed last node is last";
  EXPECT_EQ(ring.First(), a);
  // Was never appended; removing it must leave the links between a and b as they are.
  cNode stranger;
  ring.Remove(&stranger);
  EXPECT_EQ(ring.Next(a), b);
  ring.Remove(a);
  EXPECT_EQ(ring.First(), b);
  ring.Remove(b);
  EXPECT_TRUE(ring.IsEmpty());
  // The removed nodes go back in, so Remove() may only unlink a node, not delete it.
  ring.Append(a);
  ring.Append(b);
  ring.Append(c);
  ring.Clear();
  EXPECT_TRUE(ring.IsEmpty());
}

TEST(SupplyListDeathTest, ExchangeOfTheBaseListAborts)
{
  cList ring;
  cNode a, b;
  // The call ends the process with exit code 1 after printing the message, so EXPECT_EXIT runs it
  // in a child process and the remaining tests can go on.
  EXPECT_EXIT(ring.Exchange(&a, &b), ::testing::ExitedWithCode(1), "Abstract was called\\.");
}

} // namespace
