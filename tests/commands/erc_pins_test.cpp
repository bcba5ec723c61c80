// ERC: the pin passes and the net pass, each row a small schematic built by hand and the
// exact findings it must give, in order.
#include "commands/d_erc.h"

#include "checks/erc.h"
#include "checks/supplylist.h"
#include "model/o_device.h"
#include "model/o_gate.h"
#include "model/o_instan.h"
#include "model/o_librar.h"
#include "model/o_net.h"
#include "model/o_part.h"
#include "model/o_pin.h"
#include "model/o_pinref.h"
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

constexpr int32_t kGrid = 2540000;

// A schematic of a few sheets, with symbols of chosen pins, parts, placed gates and nets
// built straight into it, outside undo.
struct tFixture {
  tDrawingWindow w{wkSchematic, "schematic"};
  oSchematic* schematic = nullptr;
  oLibrary* library = nullptr;

  explicit tFixture(int sheets = 1)
  {
    schematic = w.drawing()->GetSchematic();
    for (int i = 1; i < sheets; ++i)
      schematic->Insert(new oSheet(schematic));
    library = new oLibrary(schematic);
    library->SetLibraryRef(cLibraryRef(QStringLiteral("erc"), QString()));
    schematic->Insert(library);
  }
  // The pins stand one grid apart along x, in the order given.
  oSymbol* Symbol(const QString& name, const QList<QPair<QString, int>>& pins)
  {
    auto* symbol = new oSymbol(library);
    symbol->SetName(name);
    library->Insert(symbol);
    int i = 0;
    for (const auto& entry : pins) {
      auto* pin = new oPin(symbol);
      pin->SetName(entry.first);
      pin->SetDirection(entry.second);
      pin->SetPosition(++i * kGrid, 0);
      symbol->Insert(pin);
    }
    return symbol;
  }
  // A device set of the gates named, each of the symbol, with one device and no package.
  oDevice* Device(const QString& name, oSymbol* symbol, const QStringList& gates = {QStringLiteral("G$1")})
  {
    auto* set = new oDeviceSet(library);
    set->SetName(name);
    library->Insert(set);
    for (const QString& gateName : gates) {
      auto* gate = new oGate(set);
      gate->SetName(gateName);
      gate->SetSymbol(symbol);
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
    auto* part = new oPart(schematic);
    part->SetName(name);
    part->SetDevice(device);
    schematic->Insert(part);
    return part;
  }
  oInstance* Place(oPart* part, const QString& gate, int sheet, int32_t x, int32_t y = 0)
  {
    oSheet* holder = schematic->GetSheet(sheet);
    auto* instance = new oInstance(holder);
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
  oSegment* Segment(const QString& name, int sheet)
  {
    oSheet* holder = schematic->GetSheet(sheet);
    oNet* net = holder->FindNet(name);
    if (!net) {
      net = new oNet(holder);
      net->SetNameAndClass(name, 0);
      holder->Insert(net);
      auto* segment = new oSegment(net);
      net->Insert(segment);
    }
    return net->GetChildren().First()->ToSegment();
  }
  // Wires the pin of the placed gate to the net of that name on the gate's sheet.
  void Connect(oInstance* instance, const QString& pin, const QString& net)
  {
    oSegment* segment = Segment(net, instance->GetSheet()->GetNumber());
    auto* reference = new oPinRef(segment);
    reference->Set(instance, instance->GetGate()->GetSymbol()->FindPin(pin));
    segment->Insert(reference);
  }
  oWire* Wire(const QString& net, int sheet, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
  {
    oSegment* segment = Segment(net, sheet);
    auto* wire = new oWire(segment);
    wire->Set(x1, y1, x2, y2, 48768, kNetLayer, 0);
    segment->Insert(wire);
    return wire;
  }
};

// A supply symbol: one pin of direction sup named after its net.
oDevice* Supply(tFixture& f, const QString& name)
{
  return f.Device(name, f.Symbol(name, {{name, pdSup}}));
}

// "code|sheet|x,y|s1|s2|s3"; the area centre is "-" when the finding has none.
QString Line(const cErcError* finding)
{
  const QString at =
      finding->GetX() == INT_MIN ? QStringLiteral("-") : QStringLiteral("%1,%2").arg(finding->GetX()).arg(finding->GetY());
  return QStringLiteral("%1|%2|%3|%4|%5|%6")
      .arg(finding->GetCode())
      .arg(finding->GetSheet().ToString(), at, finding->GetTextField(1), finding->GetTextField(2),
           finding->GetTextField(3));
}

// The expected line of a finding marked at a pin of a placed gate.
QString AtPin(int code, const oInstance* instance, const QString& pin, const QString& s1, const QString& s2 = QString(),
              const QString& s3 = QString())
{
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
  QStringList lines;
  for (const cErcError* finding : findings)
    lines << Line(finding);
  return lines.join(QLatin1Char('\n'));
}

// The three pin passes in the order of a run.
QString RunPinPasses(tFixture& f)
{
  cCmdErc erc;
  erc.CollectGateInstances(f.schematic);
  SheetSupplyList supplies(f.schematic);
  erc.CheckUnconnectedPins(f.schematic);
  erc.CheckSupplyPins(f.schematic);
  erc.CheckPinDirections(f.schematic, supplies);
  return Lines(erc.GetErrors());
}

struct tCase {
  const char* name;
  int sheets;
  // Builds the schematic and answers the findings expected.
  std::function<QStringList(tFixture&)> build;
};

} // namespace erc_pins_test

using namespace erc_pins_test;

TEST(ErcPins, EveryPinRuleGivesItsFindingsInOrder)
{
  const tCase cases[] = {
    {"an open pas pin of a two-pin gate", 1,
     [](tFixture& f) {
       oInstance* r = f.Add("R1", f.Device("R", f.Symbol("R", {{"1", pdPas}, {"2", pdPas}})), 1, 0);
       f.Connect(r, "1", "N1");
       return QStringList{AtPin(101, r, "2", "R1", "2")};
     }},
    {"open pins of a three-pin gate", 1,
     [](tFixture& f) {
       f.Add("R1", f.Device("R", f.Symbol("R", {{"1", pdPas}, {"2", pdPas}, {"3", pdPas}})), 1, 0);
       return QStringList();
     }},
    {"open in and pwr pins of a two-pin gate give no 101", 1,
     [](tFixture& f) {
       oInstance* u = f.Add("U1", f.Device("U", f.Symbol("U", {{"I", pdIn}, {"VCC", pdPwr}})), 1, 0);
       return QStringList{AtPin(202, u, "I", "U1", "I"), AtPin(204, u, "VCC", "U1", "VCC")};
     }},
    {"GND on AGND alone", 1,
     [](tFixture& f) {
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
       return QStringList{AtPin(102, tied, "GND", "GND", "AGND"), AtPin(201, tied, "GND", "GND", "GND, AGND")};
     }},
    {"GND on AGND, then GND on no net", 1,
     [](tFixture& f) {
       oDevice* gnd = Supply(f, "GND");
       oInstance* tied = f.Add("G1", gnd, 1, 0);
       f.Connect(tied, "GND", "AGND");
       f.Add("G2", gnd, 1, 10 * kGrid);
       return QStringList{AtPin(102, tied, "GND", "GND", "AGND"), AtPin(201, tied, "GND", "GND", "AGND, GND")};
     }},
    {"GND and GND on AGND on two sheets", 2,
     [](tFixture& f) {
       oDevice* gnd = Supply(f, "GND");
       f.Connect(f.Add("G1", gnd, 1, 0), "GND", "GND");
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
       return QStringList{AtPin(102, a, "GND", "GND", "A"), AtPin(102, b, "GND", "GND", "B"),
                          AtPin(201, b, "GND", "GND", "A, B"), AtPin(201, a, "GND", "GND", "A, B")};
     }},
    {"two GND both on AGND", 1,
     [](tFixture& f) {
       oDevice* gnd = Supply(f, "GND");
       oInstance* a = f.Add("G1", gnd, 1, 0);
       f.Connect(a, "GND", "AGND");
       oInstance* b = f.Add("G2", gnd, 1, 10 * kGrid);
       f.Connect(b, "GND", "AGND");
       return QStringList{AtPin(102, a, "GND", "GND", "AGND"), AtPin(102, b, "GND", "GND", "AGND")};
     }},
    {"an uninvoked gate where the part's sheet has a VCC supply", 2,
     [](tFixture& f) {
       oDevice* quad = f.Device("Q", f.Symbol("Q", {{"I", pdIn}, {"VCC", pdPwr}}), {"A", "B", "C", "D"});
       oPart* u = f.Part("U1", quad);
       for (const char* gate : {"C", "A", "B"}) {
         oInstance* placed = f.Place(u, gate, 2, 0);
         f.Connect(placed, "I", "N1");
       }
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
       return expected << AtPart(114, u, "U1", "D", "I") << AtPart(205, u, "U1D", "VCC");
     }},
    {"a part placed nowhere", 1,
     [](tFixture& f) {
       f.Part("U1", f.Device("Q", f.Symbol("Q", {{"I", pdIn}, {"VCC", pdPwr}}), {"A", "B"}));
       return QStringList();
     }},
    {"VCC pins on VCC, on N$3, open beside a supply", 1,
     [](tFixture& f) {
       oDevice* chip = f.Device("C", f.Symbol("C", {{"VCC", pdPwr}, {"X", pdIo}, {"Y", pdIo}}));
       f.Connect(f.Add("U1", chip, 1, 0), "VCC", "VCC");
       oInstance* other = f.Add("U2", chip, 1, 10 * kGrid);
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
       EXPECT_TRUE(external->IsExternal());
       oInstance* placed = f.Place(f.Part("X1", external), "A", 1, 0);  // gate B uninvoked
       f.Add("Y1", f.Device("PLAIN", symbol), 1, 10 * kGrid);
       return QStringList{AtPin(203, placed, "O", "X1A", "O"), AtPin(203, placed, "C", "X1A", "C")};
     }},
    {"nc pins connected and uninvoked", 1,
     [](tFixture& f) {
       oDevice* chip = f.Device("N", f.Symbol("N", {{"NC", pdNc}, {"X", pdIo}, {"Y", pdIo}}), {"A", "B"});
       oPart* u = f.Part("U1", chip);
       oInstance* placed = f.Place(u, "A", 1, 0);
       f.Connect(placed, "NC", "N7");
       return QStringList{AtPin(103, placed, "NC", "U1A", "NC", "N7")};
     }},
  };
  for (const tCase& row : cases) {
    SCOPED_TRACE(row.name);
    tFixture f(row.sheets);
    const QStringList expected = row.build(f);
    EXPECT_EQ(RunPinPasses(f).toStdString(), expected.join(QLatin1Char('\n')).toStdString());
  }
}
