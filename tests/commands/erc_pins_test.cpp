// ERC: the pin passes and the net pass, each row a small schematic built by hand and the
// exact findings it must give, in order.
#include "commands/d_erc.h"

#include "checks/erc.h"
#include "checks/supplylist.h"
#include "model/o_device.h"
#include "model/o_gate.h"
#include "model/o_instan.h"
#include "model/o_label.h"
#include "model/o_librar.h"
#include "model/o_modinst.h"
#include "model/o_module.h"
#include "model/o_net.h"
#include "model/o_part.h"
#include "model/o_pin.h"
#include "model/o_pinref.h"
#include "model/o_port.h"
#include "model/o_schema.h"
#include "model/o_segmen.h"
#include "model/o_sheet.h"
#include "model/o_symbol.h"
#include "model/o_wire.h"

#include "command_window.h"

#include <gtest/gtest.h>

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <climits>
#include <functional>

using CommandTest::tDrawingWindow;

namespace erc_pins_test {

// Rows give positions as multiples of this step. Symbol pins stand at 1 to 6 steps from the origin
// and parts of one row are mostly 10 or 20 steps apart, so each finding points at one pin. The
// farthest part, at 80 steps, is 203200000 and fits int32_t.
constexpr int32_t kGrid = 2540000;

// A schematic of a few sheets, with symbols of chosen pins, parts, placed gates and nets
// built straight into it, outside undo.
struct tFixture {
  // The window holds the drawing that every pointer below leads into, so those pointers are good
  // only while it lives. It is declared first and therefore built before, and destroyed after, the
  // other members.
  tDrawingWindow w{wkSchematic, "schematic"};
  oSchematic* schematic = nullptr;
  oLibrary* library = nullptr;
  // Where parts, placed gates and nets go: a module, or the schematic when null.
  oSchematicBase* base = nullptr;

  // Part, Segment, Wire and Instance go through here, so setting base redirects them together.
  // Place and Connect instead follow the part or the gate they are given and don't depend on base.
  oSchematicBase* Owner() { return base ? base : schematic; }

  explicit tFixture(int sheets = 1)
  {
    schematic = w.drawing()->GetSchematic();
    // Starts at 1 because the window's schematic counts as having its first sheet already: a row
    // of 2 sheets inserts one more. Sheet numbers in the rows start at 1 as well.
    for (int i = 1; i < sheets; ++i)
      schematic->Insert(new oSheet(schematic));
    library = new oLibrary(schematic);
    library->SetLibraryRef(cLibraryRef(QStringLiteral("erc"), QString()));
    schematic->Insert(library);
  }
  // The pins stand one grid apart along x, in the order given.
  oSymbol* Symbol(const QString& name, const QList<QPair<QString, int>>& pins)
  {
    // The symbol goes into the shared library, so several gates and device sets can use it, as the
    // external and the plain device do.
    auto* symbol = new oSymbol(library);
    symbol->SetName(name);
    library->Insert(symbol);
    int i = 0;
    for (const auto& entry : pins) {
      auto* pin = new oPin(symbol);
      pin->SetName(entry.first);
      pin->SetDirection(entry.second);
      // The increment comes before the product, so the first pin is at one grid and none lies on
      // the symbol's origin.
      pin->SetPosition(++i * kGrid, 0);
      symbol->Insert(pin);
    }
    return symbol;
  }
  // A device set of the gates named, each of the symbol, with one device and no package.
  oDevice* Device(const QString& name, oSymbol* symbol, const QStringList& gates = {QStringLiteral("G$1")})
  {
    // The default gate name is the one Add places. A device made with other gate names has to be
    // placed gate by gate through Part and Place.
    auto* set = new oDeviceSet(library);
    set->SetName(name);
    library->Insert(set);
    for (const QString& gateName : gates) {
      auto* gate = new oGate(set);
      gate->SetName(gateName);
      gate->SetSymbol(symbol);
      // Every gate gets the same add level, and none is a must gate, so a gate left out counts as
      // merely uninvoked and gives 114 or 205 in the rows below.
      gate->SetAddLevel(addNext);
      set->Insert(gate);
    }
    auto* device = new oDevice(set);
    device->SetName(QString(""));
    set->Insert(device);
    return device;
  }
  oPart* Part(const QString& name, oDevice* device)
  {
    // Nothing is placed yet: a part without a following Place stays off every sheet, which one row
    // relies on.
    auto* part = new oPart(Owner());
    part->SetName(name);
    part->SetDevice(device);
    Owner()->Insert(part);
    return part;
  }
  oInstance* Place(oPart* part, const QString& gate, int sheet, int32_t x, int32_t y = 0)
  {
    // The sheet is looked up in the part's own parent, so a part made inside a module lands on the
    // module's sheet even after base was set back to null.
    oSheet* holder = part->Parent()->ToSchematicBase()->GetSheet(sheet);
    auto* instance = new oInstance(holder);
    // The gate name must be one the device set was made with, because the result of FindGate is
    // handed on unchecked.
    instance->Set(x, y, cRotation(), part, part->GetDeviceSet()->FindGate(gate));
    holder->Insert(instance);
    return instance;
  }
  // A part of one gate, placed.
  oInstance* Add(const QString& name, oDevice* device, int sheet, int32_t x, int32_t y = 0)
  {
    return Place(Part(name, device), QStringLiteral("G$1"), sheet, x, y);
  }
  // The net of that name on the sheet, made with one segment when missing.
  oSegment* Segment(const QString& name, int sheet) { return SegmentOn(Owner()->GetSheet(sheet), name); }
  oSegment* SegmentOn(oSheet* holder, const QString& name)
  {
    // Looks on this sheet alone, so the same name used on two sheets gives two net objects.
    // Whether they count as one net is left to the code under test.
    oNet* net = holder->FindNet(name);
    if (!net) {
      net = new oNet(holder);
      net->SetNameAndClass(name, 0);
      holder->Insert(net);
      auto* segment = new oSegment(net);
      net->Insert(segment);
    }
    // A net made here has exactly one segment, so the first child is the right one and later pins,
    // wires and labels of that name gather in it.
    return net->GetChildren().First()->ToSegment();
  }
  // Wires the pin of the placed gate to the net of that name on the gate's sheet.
  void Connect(oInstance* instance, const QString& pin, const QString& net)
  {
    // The net is taken from the gate's sheet and made there on first use. No wire is drawn: the
    // pin reference alone makes the connection, which is why rows that expect a marked point on a
    // wire call Wire too.
    oSegment* segment = SegmentOn(instance->GetSheet(), net);
    auto* reference = new oPinRef(segment);
    // The pin has to exist in the gate's symbol, since the found pin is passed on unchecked.
    reference->Set(instance, instance->GetGate()->GetSymbol()->FindPin(pin));
    segment->Insert(reference);
  }
  oWire* Wire(const QString& net, int sheet, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
  {
    // Unlike Connect, this picks the sheet by number from the current owner, so base must be right
    // when it is called.
    oSegment* segment = Segment(net, sheet);
    auto* wire = new oWire(segment);
    wire->Set(x1, y1, x2, y2, 48768, kNetLayer, 0);
    segment->Insert(wire);
    return wire;
  }
  oModule* Module(const QString& name)
  {
    // A module goes into the schematic whatever base says. It gets one sheet at once, so that
    // parts and nets can be put on sheet 1 of it.
    auto* module = new oModule(schematic);
    module->SetName(name);
    schematic->Insert(module);
    module->Insert(new oSheet(module));
    return module;
  }
  oPort* Port(oModule* module, const QString& name, int direction)
  {
    // The port is tied to the inside by name: the rows connect pins to a net in the module that is
    // called like the port.
    auto* port = new oPort(module);
    port->SetName(name);
    port->SetDirection(direction);
    module->Insert(port);
    return port;
  }
  // An instance of the module on a sheet of the current owner.
  oModInst* Instance(oModule* module, const QString& name, int sheet, int32_t x, int32_t y)
  {
    // With base null the instance stands on a sheet of the top schematic; with base set to a
    // module it stands inside that module. Rows place the top instance before they switch base.
    oSheet* holder = Owner()->GetSheet(sheet);
    auto* instance = new oModInst(holder);
    instance->SetName(name);
    instance->SetModule(module);
    instance->SetPlacement(x, y, cRotation());
    holder->Insert(instance);
    return instance;
  }
};

// A supply symbol: one pin of direction sup named after its net.
oDevice* Supply(tFixture& f, const QString& name)
{
  // The one name serves the device set, the symbol and the pin, so a row connects the pin by the
  // supply's own name, for example pin GND of supply GND to net AGND.
  return f.Device(name, f.Symbol(name, {{name, pdSup}}));
}

// "code|sheet|x,y|s1|s2|s3"; the area centre is "-" when the finding has none.
QString Line(const cErcError* finding)
{
  // INT_MIN in x alone tells that there is no area; y is not looked at.
  const QString at =
      finding->GetX() == INT_MIN ? QStringLiteral("-") : QStringLiteral("%1,%2").arg(finding->GetX()).arg(finding->GetY());
  // The texts go in with one multi-argument call, which replaces all markers in a single pass, so
  // a percent sign in a name can't be taken for a marker. Empty fields keep their separators.
  return QStringLiteral("%1|%2|%3|%4|%5|%6")
      .arg(finding->GetCode())
      .arg(finding->GetSheet().ToString(), at, finding->GetTextField(1), finding->GetTextField(2),
           finding->GetTextField(3));
}

// The expected line of a finding marked at a pin of a placed gate.
QString AtPin(int code, const oInstance* instance, const QString& pin, const QString& s1, const QString& s2 = QString(),
              const QString& s3 = QString())
{
  // The point is computed from the placed gate rather than written out, so a row states which pin
  // is marked and not its coordinates. Texts left out become empty fields: code 106 on N1 ends in
  // "|N1||", just as Line writes it.
  const tPoint point = GetPinPosition(instance, instance->GetGate()->GetSymbol()->FindPin(pin));
  return QStringLiteral("%1|%2|%3,%4|%5|%6|%7")
      .arg(code)
      .arg(instance->GetSheet()->GetSheetID().ToString())
      .arg(point.x)
      .arg(point.y)
      .arg(s1, s2, s3);
}

// The expected line of a finding marked at a part.
QString AtPart(int code, const oPart* part, const QString& s1, const QString& s2 = QString(),
               const QString& s3 = QString())
{
  // The place comes from LocatePart, and a part without a sheet gives an empty sheet field.
  // Coordinates are written as numbers here, never as the "-" of Line, so this suits parts that
  // have a location.
  cErcLocation area;
  const oSheet* sheet = LocatePart(part, nullptr, area);
  return QStringLiteral("%1|%2|%3,%4|%5|%6|%7")
      .arg(code)
      .arg(sheet ? sheet->GetSheetID().ToString() : QString())
      .arg(area.x)
      .arg(area.y)
      .arg(s1, s2, s3);
}

QString Lines(const cErcErrorList& findings)
{
  // Findings are joined in the order they were added, so a missing, extra, doubled or swapped
  // finding makes the texts differ. No findings give an empty text, which equals the join of an
  // empty expected list.
  QStringList lines;
  for (const cErcError* finding : findings)
    lines << Line(finding);
  return lines.join(QLatin1Char('\n'));
}

// The three pin passes in the order of a run.
QString RunPinPasses(tFixture& f)
{
  // A fresh command for each run keeps findings of one row out of the next. All three passes add
  // to its one list, so the expected lists follow the order of the calls below.
  cCmdErc erc;
  erc.CollectGateInstances(f.schematic);
  // Built from the schematic as it stands, so the row must have placed its supply symbols before
  // this runs.
  SheetSupplyList supplies(f.schematic);
  erc.CheckUnconnectedPins(f.schematic);
  erc.CheckSupplyPins(f.schematic);
  erc.CheckPinDirections(f.schematic, supplies);
  return Lines(erc.GetErrors());
}

// Building and expecting are one function because the expected lines need the very instances that
// were just created. The sheet count is separate since the fixture takes it in its constructor,
// before build runs.
struct tCase {
  const char* name;
  int sheets;
  // Builds the schematic and answers the findings expected.
  std::function<QStringList(tFixture&)> build;
};

} // namespace erc_pins_test

using namespace erc_pins_test;

// Neighbouring rows mostly differ in one detail, such as the number of pins, the sheet or a
// supply, so that a failing row points to the condition that went wrong.
TEST(ErcPins, EveryPinRuleGivesItsFindingsInOrder)
{
  const tCase cases[] = {
    {"an open pas pin of a two-pin gate", 1,
     [](tFixture& f) {
       // Pin 1 is connected, so only pin 2 is open and gives 101.
       oInstance* r = f.Add("R1", f.Device("R", f.Symbol("R", {{"1", pdPas}, {"2", pdPas}})), 1, 0);
       f.Connect(r, "1", "N1");
       return QStringList{AtPin(101, r, "2", "R1", "2")};
     }},
    {"open pins of a three-pin gate", 1,
     [](tFixture& f) {
       // The same open pas pins as in the row above, but three of them: the 101 finding is for
       // gates of two pins.
       f.Add("R1", f.Device("R", f.Symbol("R", {{"1", pdPas}, {"2", pdPas}, {"3", pdPas}})), 1, 0);
       return QStringList();
     }},
    {"open in and pwr pins of a two-pin gate give no 101", 1,
     [](tFixture& f) {
       // Again a gate of two pins, but their directions have findings of their own: 202 for the
       // open in pin and 204 for the open pwr pin, which has no supply on its sheet.
       oInstance* u = f.Add("U1", f.Device("U", f.Symbol("U", {{"I", pdIn}, {"VCC", pdPwr}})), 1, 0);
       return QStringList{AtPin(202, u, "I", "U1", "I"), AtPin(204, u, "VCC", "U1", "VCC")};
     }},
    {"GND on AGND alone", 1,
     [](tFixture& f) {
       // One supply pin on a net of another name gives 102. There is no 201, as a single symbol
       // puts GND on one net only.
       oInstance* g = f.Add("G1", Supply(f, "GND"), 1, 0);
       f.Connect(g, "GND", "AGND");
       return QStringList{AtPin(102, g, "GND", "GND", "AGND")};
     }},
    {"GND, then GND on AGND", 1,
     [](tFixture& f) {
       oDevice* gnd = Supply(f, "GND");
       oInstance* plain = f.Add("G1", gnd, 1, 0);
       f.Connect(plain, "GND", "GND");
       oInstance* tied = f.Add("G2", gnd, 1, 10 * kGrid);
       f.Connect(tied, "GND", "AGND");
       // The 201 lists the nets in placing order, GND before AGND, and is marked at the symbol
       // whose net differs from its pin name, not at G1.
       return QStringList{AtPin(102, tied, "GND", "GND", "AGND"), AtPin(201, tied, "GND", "GND", "GND, AGND")};
     }},
    {"GND on AGND, then GND on no net", 1,
     [](tFixture& f) {
       oDevice* gnd = Supply(f, "GND");
       oInstance* tied = f.Add("G1", gnd, 1, 0);
       f.Connect(tied, "GND", "AGND");
       f.Add("G2", gnd, 1, 10 * kGrid);
       // The open pin of G2 counts as standing on a net of its own name, so GND is on two nets
       // here too. G1 was placed first, hence "AGND, GND", the reverse of the row above.
       return QStringList{AtPin(102, tied, "GND", "GND", "AGND"), AtPin(201, tied, "GND", "GND", "AGND, GND")};
     }},
    {"GND and GND on AGND on two sheets", 2,
     [](tFixture& f) {
       oDevice* gnd = Supply(f, "GND");
       f.Connect(f.Add("G1", gnd, 1, 0), "GND", "GND");
       // The second symbol is on sheet 2. Nets of a supply are compared within one sheet, so the
       // 102 stays and no 201 follows.
       oInstance* tied = f.Add("G2", gnd, 2, 0);
       f.Connect(tied, "GND", "AGND");
       return QStringList{AtPin(102, tied, "GND", "GND", "AGND")};
     }},
    {"two GND on A and B", 1,
     [](tFixture& f) {
       oDevice* gnd = Supply(f, "GND");
       oInstance* a = f.Add("G1", gnd, 1, 0);
       f.Connect(a, "GND", "A");
       oInstance* b = f.Add("G2", gnd, 1, 10 * kGrid);
       f.Connect(b, "GND", "B");
       // Both symbols are off their own name, so both get a 201 with the same net list. The 102
       // findings come in placing order but the 201 findings the other way round, b before a.
       return QStringList{AtPin(102, a, "GND", "GND", "A"), AtPin(102, b, "GND", "GND", "B"),
                          AtPin(201, b, "GND", "GND", "A, B"), AtPin(201, a, "GND", "GND", "A, B")};
     }},
    {"two GND both on AGND", 1,
     [](tFixture& f) {
       oDevice* gnd = Supply(f, "GND");
       oInstance* a = f.Add("G1", gnd, 1, 0);
       f.Connect(a, "GND", "AGND");
       oInstance* b = f.Add("G2", gnd, 1, 10 * kGrid);
       // Both are on the wrong net, but it is the same one: two 102 and no 201.
       f.Connect(b, "GND", "AGND");
       return QStringList{AtPin(102, a, "GND", "GND", "AGND"), AtPin(102, b, "GND", "GND", "AGND")};
     }},
    {"an uninvoked gate where the part's sheet has a VCC supply", 2,
     [](tFixture& f) {
       oDevice* quad = f.Device("Q", f.Symbol("Q", {{"I", pdIn}, {"VCC", pdPwr}}), {"A", "B", "C", "D"});
       oPart* u = f.Part("U1", quad);
       // Gate D is left out, and the others are placed out of name order and on sheet 2, so
       // neither the order of placing nor sheet 1 can lead to the right answer by chance.
       for (const char* gate : {"C", "A", "B"}) {
         oInstance* placed = f.Place(u, gate, 2, 0);
         f.Connect(placed, "I", "N1");
       }
       // This supply on the part's sheet covers the open VCC pins of the placed gates and that of
       // gate D, so neither 204 nor 205 appears and the open in pin of D remains as 114.
       f.Add("V1", Supply(f, "VCC"), 2, 20 * kGrid);
       return QStringList{AtPart(114, u, "U1", "D", "I")};
     }},
    {"an uninvoked gate without a VCC supply", 1,
     [](tFixture& f) {
       oDevice* quad = f.Device("Q", f.Symbol("Q", {{"I", pdIn}, {"VCC", pdPwr}}), {"A", "B", "C", "D"});
       oPart* u = f.Part("U1", quad);
       QStringList expected;
       for (const char* gate : {"A", "B", "C"}) {
         oInstance* placed = f.Place(u, gate, 1, 0);
         f.Connect(placed, "I", "N1");
         expected << AtPin(204, placed, "VCC", placed->GetName(), "VCC");
       }
       // With no supply, each placed gate first gives its 204 in placing order, then come the
       // findings of gate D. The 114 names part and gate apart, "U1" and "D", while the 205 joins
       // them to "U1D".
       return expected << AtPart(114, u, "U1", "D", "I") << AtPart(205, u, "U1D", "VCC");
     }},
    {"a part placed nowhere", 1,
     [](tFixture& f) {
       // Both gates are uninvoked and all their pins are open, yet a part without any placed gate
       // is passed over.
       f.Part("U1", f.Device("Q", f.Symbol("Q", {{"I", pdIn}, {"VCC", pdPwr}}), {"A", "B"}));
       return QStringList();
     }},
    {"VCC pins on VCC, on N$3, open beside a supply", 1,
     [](tFixture& f) {
       oDevice* chip = f.Device("C", f.Symbol("C", {{"VCC", pdPwr}, {"X", pdIo}, {"Y", pdIo}}));
       f.Connect(f.Add("U1", chip, 1, 0), "VCC", "VCC");
       oInstance* other = f.Add("U2", chip, 1, 10 * kGrid);
       // Only this pin is wrong: U1 has VCC on VCC, and the open pin of U3 is fed by V1 on the
       // same sheet. The open io pins X and Y give nothing.
       f.Connect(other, "VCC", "N$3");
       f.Add("U3", chip, 1, 20 * kGrid);
       f.Add("V1", Supply(f, "VCC"), 1, 30 * kGrid);
       return QStringList{AtPin(104, other, "VCC", "U2", "VCC", "N$3")};
     }},
    {"a VCC pin open on a sheet without a supply", 2,
     [](tFixture& f) {
       oDevice* chip = f.Device("C", f.Symbol("C", {{"VCC", pdPwr}, {"X", pdIo}, {"Y", pdIo}}));
       oInstance* open = f.Add("U1", chip, 2, 0);
       f.Add("V1", Supply(f, "VCC"), 1, 0);  // another sheet's supply feeds nothing here
       return QStringList{AtPin(204, open, "VCC", "U1", "VCC")};
     }},
    {"open out and oc pins of an external device and of a plain one", 1,
     [](tFixture& f) {
       oSymbol* symbol = f.Symbol("X", {{"O", pdOut}, {"C", pdOc}, {"P", pdIo}});
       oDevice* external = f.Device("EXT", symbol, {"A", "B"});
       external->SetAttribute(QString(""), QStringLiteral("_EXTERNAL_"), QString(""), oDevice::amConstant);
       // Makes sure the attribute really marks the device as external; otherwise missing 203
       // findings would seem to be the fault of the pin pass.
       EXPECT_TRUE(external->IsExternal());
       oInstance* placed = f.Place(f.Part("X1", external), "A", 1, 0);  // gate B uninvoked
       f.Add("Y1", f.Device("PLAIN", symbol), 1, 10 * kGrid);
       // Open out and oc pins count for the placed gate of the external device only. Gate B, the
       // io pin and Y1, which has the same symbol but a plain device, add nothing.
       return QStringList{AtPin(203, placed, "O", "X1A", "O"), AtPin(203, placed, "C", "X1A", "C")};
     }},
    {"nc pins connected and uninvoked", 1,
     [](tFixture& f) {
       oDevice* chip = f.Device("N", f.Symbol("N", {{"NC", pdNc}, {"X", pdIo}, {"Y", pdIo}}), {"A", "B"});
       oPart* u = f.Part("U1", chip);
       oInstance* placed = f.Place(u, "A", 1, 0);
       f.Connect(placed, "NC", "N7");
       // A connected nc pin gives 103 with its net as the third text. The open nc pin of the
       // uninvoked gate B gives nothing.
       return QStringList{AtPin(103, placed, "NC", "U1A", "NC", "N7")};
     }},
  };
  for (const tCase& row : cases) {
    SCOPED_TRACE(row.name);
    // Each row gets its own window and schematic, so that nothing built for one row reaches
    // another.
    tFixture f(row.sheets);
    const QStringList expected = row.build(f);
    // The row has filled the fixture by now, which the run depends on. Both sides are turned into
    // std::string so that gtest prints them readably.
    EXPECT_EQ(RunPinPasses(f).toStdString(), expected.join(QLatin1Char('\n')).toStdString());
  }
}

namespace erc_pins_test {

// The net pass as a run calls it.
QString RunNetPass(tFixture& f)
{
  // Only the net pass runs, so the many open pins of the chips below bring none of the findings of
  // the pin passes, such as 202 or 204.
  cCmdErc erc;
  erc.CollectGateInstances(f.schematic);
  SheetSupplyList supplies(f.schematic);
  erc.CheckNets(f.schematic, supplies);
  return Lines(erc.GetErrors());
}

// A finding at a point, marked with the usual half size.
QString AtPoint(int code, const cSheetID& sheet, int32_t x, int32_t y, const QString& s1, const QString& s2 = QString())
{
  // There is no third text here, so its field stays empty after the last separator, to match the
  // six fields of Line.
  return QStringLiteral("%1|%2|%3,%4|%5|%6|").arg(code).arg(sheet.ToString()).arg(x).arg(y).arg(s1, s2);
}

// A gate of pins of every direction a net check looks at, each its own pin name.
oDevice* Chip(tFixture& f)
{
  // The VCC pin stays open in these rows. A VCC supply symbol on the same sheet then has a pin to
  // feed and gives no 117 of its own.
  return f.Device("CHIP", f.Symbol("CHIP", {{"I", pdIn}, {"O", pdOut}, {"C", pdOc}, {"P", pdPas}, {"IO", pdIo},
                                            {"VCC", pdPwr}}));
}

} // namespace erc_pins_test

TEST(ErcNets, EveryNetRuleGivesItsFindingsInOrder)
{
  const tCase cases[] = {
    {"two out pins and an in pin", 1,
     [](tFixture& f) {
       oDevice* chip = Chip(f);
       oInstance* a = f.Add("U1", chip, 1, 0);
       oInstance* b = f.Add("U2", chip, 1, 20 * kGrid);
       f.Connect(a, "O", "N1");
       f.Connect(a, "I", "N1");
       f.Connect(b, "O", "N1");
       f.Add("V1", Supply(f, "VCC"), 1, 40 * kGrid);
       // Both out pins are marked, but not the in pin on the same net.
       return QStringList{AtPin(206, a, "O", "N1"), AtPin(206, b, "O", "N1")};
     }},
    {"an out pin and an oc pin", 1,
     [](tFixture& f) {
       oDevice* chip = Chip(f);
       oInstance* a = f.Add("U1", chip, 1, 0);
       f.Connect(a, "O", "N1");
       f.Connect(a, "C", "N1");
       f.Add("V1", Supply(f, "VCC"), 1, 40 * kGrid);
       // The second text is the direction of the marked pin, so the two findings of one conflict
       // differ in it.
       return QStringList{AtPin(207, a, "O", "N1", "out"), AtPin(207, a, "C", "N1", "oc")};
     }},
    {"an out pin and a supply symbol", 1,
     [](tFixture& f) {
       oDevice* chip = Chip(f);
       oInstance* a = f.Add("U1", chip, 1, 0);
       oInstance* v = f.Add("V1", Supply(f, "GND"), 1, 40 * kGrid);
       f.Connect(a, "O", "GND");
       f.Connect(a, "I", "GND");
       f.Connect(v, "GND", "GND");
       // The supply symbol's pin takes part in the conflict and is marked too, while the in pin is
       // not.
       return QStringList{AtPin(208, a, "O", "GND", "out"), AtPin(208, v, "GND", "GND", "sup")};
     }},
    {"three in pins", 1,
     [](tFixture& f) {
       oDevice* chip = Chip(f);
       QStringList expected;
       for (int i = 0; i < 3; ++i) {
         oInstance* u = f.Add(QStringLiteral("U%1").arg(i + 1), chip, 1, i * 20 * kGrid);
         f.Connect(u, "I", "N1");
         expected << AtPin(209, u, "I", "N1");
       }
       f.Add("V1", Supply(f, "VCC"), 1, 80 * kGrid);
       return expected;
     }},
    {"three in pins and a pas pin", 1,
     [](tFixture& f) {
       oDevice* chip = Chip(f);
       for (int i = 0; i < 3; ++i)
         f.Connect(f.Add(QStringLiteral("U%1").arg(i + 1), chip, 1, i * 20 * kGrid), "I", "N1");
       // One pas pin on the net is enough to drop all three 209 findings of the row above.
       f.Connect(f.Add("U4", chip, 1, 60 * kGrid), "P", "N1");
       f.Add("V1", Supply(f, "VCC"), 1, 80 * kGrid);
       return QStringList();
     }},
    {"three in pins and a supply symbol", 1,
     [](tFixture& f) {
       oDevice* chip = Chip(f);
       QStringList expected;
       for (int i = 0; i < 3; ++i) {
         oInstance* u = f.Add(QStringLiteral("U%1").arg(i + 1), chip, 1, i * 20 * kGrid);
         f.Connect(u, "I", "GND");
         expected << AtPin(209, u, "I", "GND");
       }
       // Unlike the pas pin, a supply symbol on the net doesn't lift the 209: every in pin is
       // still marked, the supply pin is not.
       f.Connect(f.Add("V1", Supply(f, "GND"), 1, 80 * kGrid), "GND", "GND");
       return expected;
     }},
    {"in pins of one name on two sheets are one net", 2,
     [](tFixture& f) {
       oDevice* chip = Chip(f);
       oInstance* a = f.Add("U1", chip, 1, 0);
       oInstance* b = f.Add("U2", chip, 2, 0);
       f.Connect(a, "I", "N1");
       f.Connect(b, "I", "N1");
       f.Add("V1", Supply(f, "VCC"), 1, 80 * kGrid);
       f.Add("V2", Supply(f, "VCC"), 2, 80 * kGrid);
       // Each sheet has a single pin on N1. Judged sheet by sheet, both would be lone pins with
       // 106, as in the next row; 209 shows that the two nets are joined by name.
       return QStringList{AtPin(209, a, "I", "N1"), AtPin(209, b, "I", "N1")};
     }},
    {"a single pin", 1,
     [](tFixture& f) {
       oInstance* a = f.Add("U1", Chip(f), 1, 0);
       f.Connect(a, "IO", "N1");
       f.Add("V1", Supply(f, "VCC"), 1, 80 * kGrid);
       return QStringList{AtPin(106, a, "IO", "N1")};
     }},
    {"wires and a label only", 1,
     [](tFixture& f) {
       f.Wire("N1", 1, 0, kGrid, 2 * kGrid, kGrid);
       f.Wire("N1", 1, 2 * kGrid, kGrid, 2 * kGrid, 3 * kGrid);
       oSegment* segment = f.Segment("N1", 1);
       auto* label = new oLabel(segment);
       label->Set(kGrid, kGrid, kGrid, 8, 0, cRotation(), kNetLayer, false);
       segment->Insert(label);
       // In grid steps the wires run from 0,1 to 2,1 and on to 2,3. The mark at 1,1 is the middle
       // of the first wire, where the label stands too, and not the centre of the whole segment,
       // which would be 1,2.
       return QStringList{AtPoint(105, f.schematic->GetSheet(1)->GetSheetID(), kGrid, kGrid, "N1")};
     }},
    {"an unconnected supply symbol that feeds nothing", 1,
     [](tFixture& f) {
       oInstance* v = f.Add("V1", Supply(f, "VCC"), 1, 0);
       // With no pin to feed and no net, the symbol itself is reported, at its pin.
       return QStringList{AtPin(117, v, "VCC", "VCC")};
     }},
    {"a supply symbol alone on a short net", 1,
     [](tFixture& f) {
       oInstance* v = f.Add("V1", Supply(f, "VCC"), 1, 0);
       f.Connect(v, "VCC", "VCC");
       f.Wire("VCC", 1, 0, 0, 0, 2 * kGrid);
       // Once the symbol has a net, the finding is 105 for that net instead of 117, marked at the
       // middle of the wire: from 0,0 to 0,2 steps gives 0,1.
       return QStringList{AtPoint(105, f.schematic->GetSheet(1)->GetSheetID(), 0, kGrid, "VCC")};
     }},
    {"an unconnected supply symbol and one open power pin", 1,
     [](tFixture& f) {
       f.Add("V1", Supply(f, "VCC"), 1, 0);
       // The open VCC pin of this chip is fed by V1, so the 117 of the lone symbol goes away.
       f.Add("U1", Chip(f), 1, 20 * kGrid);
       return QStringList();
     }},
    {"a wired supply symbol and one open power pin", 1,
     [](tFixture& f) {
       oInstance* v = f.Add("V1", Supply(f, "VCC"), 1, 0);
       f.Connect(v, "VCC", "VCC");
       f.Wire("VCC", 1, 0, 0, 0, 2 * kGrid);
       f.Add("U1", Chip(f), 1, 20 * kGrid);
       // The open VCC pin on the sheet changes the 105 of the lone wired symbol into a 106, now
       // marked at the supply pin rather than on the wire.
       return QStringList{AtPin(106, v, "VCC", "VCC")};
     }},
    {"analog and digital pins on one net of two sheets of three", 3,
     [](tFixture& f) {
       oDevice* chip = Chip(f);
       QStringList expected;
       for (int sheet = 1; sheet <= 3; ++sheet) {
         oInstance* analog = f.Add(QStringLiteral("A%1").arg(sheet), chip, sheet, 0);
         analog->SetSpiceFlags(false, true);
         f.Connect(analog, "IO", "N1");
         // The wire starts at another x on each sheet, so a mark taken from the wrong sheet's wire
         // would show.
         f.Wire("N1", sheet, sheet * kGrid, 3 * kGrid, 9 * kGrid, 3 * kGrid);
         if (sheet == 3)
           continue;  // analog alone
         oInstance* digital = f.Add(QStringLiteral("D%1").arg(sheet), chip, sheet, 20 * kGrid);
         digital->SetSpiceFlags(true, false);
         f.Connect(digital, "IO", "N1");
         // The mark is the start of the wire, not its middle: on sheet 1 the wire runs from 1 to 9
         // steps and x is 1, not 5. Sheet 3 has no digital pin and gives nothing, although its net
         // has the same name.
         expected << AtPoint(217, f.schematic->GetSheet(sheet)->GetSheetID(), sheet * kGrid, 3 * kGrid, "N1");
       }
       f.Add("V1", Supply(f, "VCC"), 1, 80 * kGrid);
       return expected;
     }},
  };
  for (const tCase& row : cases) {
    SCOPED_TRACE(row.name);
    tFixture f(row.sheets);
    const QStringList expected = row.build(f);
    EXPECT_EQ(RunNetPass(f).toStdString(), expected.join(QLatin1Char('\n')).toStdString());
  }
}

namespace erc_pins_test {

// The expected line of a finding at a module port on a module instance.
QString AtPort(int code, const oModInst* instance, const oPort* port, const QString& s1, const QString& s2)
{
  // The point is where the port meets the placed module instance, and the sheet is the one the
  // instance stands on, not a sheet inside the module. The side is not used.
  cTransformation placement;
  instance->GetTransformation(placement);
  int side = 0;
  const tPoint point = port->GetConnection(placement, side);
  return AtPoint(code, instance->GetSheet()->GetSheetID(), point.x, point.y, s1, s2);
}

} // namespace erc_pins_test

// The rows build the outside with base null, set base to the module to fill it, and set it back to
// null before they return.
TEST(ErcNets, ModulePortsAreJudgedAfterTheTopSchematic)
{
  const tCase cases[] = {
    {"a port in with an out pin inside, after the top schematic's finding", 2,
     [](tFixture& f) {
       oModule* module = f.Module("M");
       oPort* port = f.Port(module, "D", pdIn);
       oInstance* top = f.Add("U9", Chip(f), 1, 0);
       f.Connect(top, "IO", "N1");
       oModInst* placed = f.Instance(module, "M1", 2, 10 * kGrid, 5 * kGrid);
       // From here sheet 1 means the module's own sheet, so U1 and net D are made inside it.
       f.base = module;
       f.Connect(f.Add("U1", Chip(f), 1, 0), "O", "D");
       f.base = nullptr;
       // The finding of the top schematic comes first, then that of the port, marked on sheet 2
       // where M1 stands. The lone pin on D gives no 106, because the port counts as a connection.
       return QStringList{AtPin(106, top, "IO", "N1"), AtPort(213, placed, port, "D", "in")};
     }},
    {"a port pas with an io pin inside and one in pin", 1,
     [](tFixture& f) {
       oModule* module = f.Module("M");
       oPort* port = f.Port(module, "D", pdPas);
       oModInst* placed = f.Instance(module, "M1", 1, 0, 0);
       f.base = module;
       oDevice* chip = Chip(f);
       f.Connect(f.Add("U1", chip, 1, 0), "I", "D");
       f.Connect(f.Add("U2", chip, 1, 20 * kGrid), "IO", "D");
       f.base = nullptr;
       // The in pin agrees with a pas port and the io pin doesn't, so the port gives one finding.
       return QStringList{AtPort(213, placed, port, "D", "pas")};
     }},
    {"a port out with an out pin inside: no conflict, the port is a connection", 1,
     [](tFixture& f) {
       oModule* module = f.Module("M");
       f.Port(module, "D", pdOut);
       f.Instance(module, "M1", 1, 0, 0);
       f.base = module;
       f.Connect(f.Add("U1", Chip(f), 1, 0), "O", "D");
       f.base = nullptr;
       return QStringList();
     }},
    {"a module placed only inside another module", 1,
     [](tFixture& f) {
       oModule* outer = f.Module("OUTER");
       oModule* inner = f.Module("INNER");
       f.Port(inner, "D", pdIn);
       // Only OUTER stands in the top schematic. The in port of INNER with an out pin inside is
       // the conflict of the first row, but no finding is expected for a module reached through
       // another one.
       f.Instance(outer, "M1", 1, 0, 0);
       f.base = outer;
       f.Instance(inner, "M2", 1, 0, 0);
       f.base = inner;
       f.Connect(f.Add("U1", Chip(f), 1, 0), "O", "D");
       f.base = nullptr;
       return QStringList();
     }},
  };
  for (const tCase& row : cases) {
    SCOPED_TRACE(row.name);
    tFixture f(row.sheets);
    const QStringList expected = row.build(f);
    EXPECT_EQ(RunNetPass(f).toStdString(), expected.join(QLatin1Char('\n')).toStdString());
  }
}

TEST(ErcNets, PortDirectionConflictsFollowTheirTable)
{
  // Per port direction, the pin and port directions in, out, io, oc, pwr, pas, hiz; x
  // marks a conflict.
  const struct {
    int port;
    // One mark for each direction in the order above: ".xxxx.x" for an in port means that in and
    // pas pins agree with it and the other five conflict.
    const char* marks;
  } rows[] = {
    {pdNc, "xxxxxxx"},  {pdIn, ".xxxx.x"},  {pdOut, "....x.."}, {pdIo, "....x.."},
    {pdOc, ".x..x.."},  {pdPwr, ".x.x..."}, {pdPas, ".xxxx.x"}, {pdHiz, ".x..x.."},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.port);
    QString got;
    // Relies on the seven directions having consecutive values in the order of the marks. A
    // direction added between them would lengthen the text and fail every row.
    for (int direction = pdIn; direction <= pdHiz; ++direction)
      got += cCmdErc::DirectionConflicts(row.port, direction) ? QLatin1Char('x') : QLatin1Char('.');
    EXPECT_EQ(got.toStdString(), row.marks);
    // Holds for every port direction, even for the nc port, which conflicts with all seven
    // directions of the table.
    EXPECT_FALSE(cCmdErc::DirectionConflicts(row.port, pdNc)) << "nc pins are never looked at";
    EXPECT_FALSE(cCmdErc::DirectionConflicts(row.port, pdSup)) << "supply pins are never looked at";
  }
}
