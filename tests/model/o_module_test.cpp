/*
 * Exercises modules, their ports and their instances through two routes: XML text that is loaded
 * and written back, and drawings assembled in memory by small helpers. The helpers build from the
 * outside in, module and ports first, then instances, then wires, because a wire end is computed
 * from the placed instance and its port. Edits that are to be undone run inside a step of the
 * drawing, so that one undo call takes back one step. An event recorder owned by the test drawing
 * collects what the model reports, and message answers collect the texts shown to the user; both
 * are cleared before each part whose output is compared.
 */
#include "model/o_module.h"

#include "checks/o_projec.h"
#include "file_contents.h"
#include "message_answers.h"
#include "model/o_group.h"
#include "model/o_modinst.h"
#include "model/o_pinref.h"
#include "model/o_port.h"
#include "model/o_variant.h"
#include "model/properties.h"
#include "UI/Inspector/PropertySet.h"

#include "test_objects.h"
#include "test_schematic.h"

#include <gtest/gtest.h>

#include <QString>
#include <QSet>
#include <QStringList>

#include <cmath>
#include <map>
#include <memory>
#include <tuple>

namespace o_module_test {

using TestSchematic::LoadSchematicText;
using TestSchematic::SchematicDataPath;
using TestSchematic::tSchematicDrawing;

// Both fragments must end in a newline, since the closing tags follow them directly. The three
// values go into one arg() call, which fills the placeholders in a single pass, so a percent sign
// followed by a digit inside a fragment is not taken for a placeholder.
QString ModuleFileWith(const QString& modules, const QString& sheets = QString(), const char* version = "9.6.2")
{
  return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<kelvo version=\"%1\">\n<drawing>\n<schematic>\n"
                        "<modules>\n%2</modules>\n<sheets>\n%3</sheets>\n</schematic>\n</drawing>\n</kelvo>\n")
    .arg(QLatin1String(version), modules, sheets);
}

// Owns the loaded drawing, so every pointer obtained from Schematic() or Module() is valid only
// while this object lives. The report holds the warnings of the load and is what the assertions
// print when no module came out.
struct tModuleFile {
  std::unique_ptr<oDrawing> drawing;
  QString report;
  oSchematic* Schematic() const { return drawing ? drawing->GetSchematic() : nullptr; }
  // Index counts from 0 in list order, unlike GetSheet, which counts from 1. The result is null
  // when the drawing or schematic is missing and when the index is past the end. The const_cast is
  // there because the iterator takes a non-const list; nothing is changed through it.
  oModule* Module(int index = 0) const
  {
    if (!Schematic())
      return nullptr;
    for (cObjectListIterator it(const_cast<cObjectList&>(Schematic()->GetModules())); oAny* module = it.Current(); it.Next())
      if (index-- == 0)
        return module->ToModule();
    return nullptr;
  }
};

// The report is passed by address and filled during the load, so it can be read whether or not a
// drawing comes back.
tModuleFile LoadModuleFile(const QString& text)
{
  tModuleFile loaded;
  loaded.drawing = LoadSchematicText(text, &loaded.report);
  return loaded;
}

// Internal coordinate units per millimetre: 50 mm is 16000000 units, and the largest size used
// here, 1000 mm, is 320000000, which still fits an int32_t. Fractions of a millimetre must be
// multiplied as double and then converted.
constexpr int32_t kModuleMm = 320000;

// A module M of the drawing with the ports given as (name, side, coordinate).
oModule* AddTestModule(oSchematic* schematic, const QString& name,
                   std::initializer_list<std::tuple<const char*, int, int32_t>> ports = {})
{
  auto* module = new oModule(schematic);
  module->SetName(name);
  schematic->Insert(module);
  // The coordinate runs along the side: it is y for a left or right port and x for a top or bottom
  // one, measured from the centre of the frame.
  for (const auto& [portName, side, coord] : ports) {
    auto* port = new oPort(module);
    port->SetName(QLatin1String(portName));
    // AssignPlacement sets the position directly while the port is still being built. SetPlacement
    // is the call for an existing port, as it also moves the attached wire ends.
    port->AssignPlacement(side, coord);
    module->Insert(port);
  }
  return module;
}

// Accepts the common base of schematic and module, so a sheet can be put inside a module. The new
// sheet is appended, and the first one is then reached as GetSheet(1).
oSheet* AddModuleSheet(oSchematicBase* owner)
{
  auto* sheet = new oSheet(owner);
  owner->Insert(sheet);
  return sheet;
}

// Performs no check for cyclic placement, which lets a test build modules that place each other.
// Without SetOffset the instance has no offset, and its elements are then named by path, such as
// Z:R2.
oModInst* AddModuleInstance(oSheet* sheet, const QString& name, oModule* module, int32_t x = 0, int32_t y = 0,
                      cRotation rotation = cRotation())
{
  auto* instance = new oModInst(sheet);
  instance->SetName(name);
  instance->SetModule(module);
  instance->SetPlacement(x, y, rotation);
  sheet->Insert(instance);
  return instance;
}

// A net on the sheet whose one wire runs from `from` to the port's connection point
// on the instance, with the port reference.
oWire* WireToPort(oSheet* sheet, const QString& netName, oModInst* instance, oPort* port, tPoint from)
{
  auto* net = new oNet(sheet);
  net->SetNameAndClass(netName, 0);
  sheet->Insert(net);
  auto* segment = new oSegment(net);
  net->Insert(segment);
  // The port's centre is given in module coordinates, so it has to pass through the instance's
  // placement to land on the sheet. For a left port at 0 in a default-size module placed at x = 50
  // mm, (-20.32, 0) becomes (29.68, 0).
  int32_t cx = 0, cy = 0;
  port->GetCenter(cx, cy);
  cTransformation placement;
  instance->GetTransformation(placement);
  const tPoint end = placement.TransformPoint(tPoint(cx, cy));
  auto* wire = new oWire(segment);
  // The free end goes in first and the port end second, so GetEndPoint(false) returns `from` and
  // GetEndPoint(true) the end at the port. The tests that move ports rely on this order.
  wire->Set(from.x, from.y, end.x, end.y, 48768, 91, 0);
  segment->Insert(wire);
  // The reference sits in the same segment as the wire. That is how the wire end is tied to the
  // port, and how a test gets from a wire to its port reference through the parent segment.
  auto* reference = new oPortRef(segment);
  reference->Set(instance, port);
  segment->Insert(reference);
  return wire;
}

// Walks nets, segments and segment children of one sheet. The comparison yields 0 or 1, so wires
// and other children add nothing to the sum.
int CountPortReferences(oSheet* sheet)
{
  int count = 0;
  for (cObjectListIterator nets(sheet->GetNets()); oAny* net = nets.Current(); nets.Next())
    for (cObjectListIterator segments(const_cast<cObjectList&>(net->ToNet()->GetChildren())); oAny* segment = segments.Current();
         segments.Next())
      for (cObjectListIterator it(const_cast<cObjectList&>(segment->ToSegment()->GetChildren())); oAny* child = it.Current();
           it.Next())
        count += child->ToPortRef() != nullptr;
  return count;
}

} // namespace o_module_test

using namespace o_module_test;

// ---- The module element ----

TEST(ModuleFile, AttributesAreCheckedAndBadValuesWarnAndKeepTheDefault)
{
  // One row per attribute string, with the values expected after loading. A rejected value costs
  // only its own attribute: the module is still created and the others are read as usual.
  struct Case {
    const char* attributes;
    const char* name;
    int32_t dx;
    int32_t dy;
    const char* warning; // empty: none
  };
  // The rows sit on the edges of the accepted range: 1000 and 0 pass, 1000.0001 and -1 do not. A
  // lower-case name is read as upper case. A colon is refused in a name, leaving it empty; the
  // colon is also what separates instance and part in an element path such as Z:R2.
  const Case cases[] = {
    {"name=\"AMP\"", "AMP", oModule::kDefaultDx, oModule::kDefaultDy, ""},
    {"name=\"amp\" dx=\"1000\" dy=\"0\"", "AMP", 1000 * kModuleMm, 0, ""},
    {"name=\"A\" dx=\"1000.0001\"", "A", oModule::kDefaultDx, oModule::kDefaultDy,
     "invalid value '1000.0001' for attribute 'dx' in tag <module>"},
    {"name=\"A\" dy=\"-1\"", "A", oModule::kDefaultDx, oModule::kDefaultDy,
     "invalid value '-1' for attribute 'dy' in tag <module>"},
    {"name=\"A:B\"", "", oModule::kDefaultDx, oModule::kDefaultDy,
     "invalid value 'A:B' for attribute 'name' in tag <module>"},
    {"name=\"A\" zoom=\"2\"", "A", oModule::kDefaultDx, oModule::kDefaultDy,
     "unknown attribute 'zoom' in tag <module>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attributes);
    const tModuleFile loaded = LoadModuleFile(ModuleFileWith(QStringLiteral("<module %1/>\n").arg(QLatin1String(c.attributes))));
    ASSERT_TRUE(loaded.Module()) << loaded.report.toStdString();
    EXPECT_EQ(loaded.Module()->GetName(), QLatin1String(c.name));
    EXPECT_EQ(loaded.Module()->GetDx(), c.dx);
    EXPECT_EQ(loaded.Module()->GetDy(), c.dy);
    // The first character tells whether a warning is expected. If none is, the report has to be
    // empty, so an unexpected extra warning also fails the row.
    if (*c.warning) {
      EXPECT_TRUE(loaded.report.contains(QLatin1String(c.warning))) << loaded.report.toStdString();
    } else {
      EXPECT_EQ(loaded.report, QString());
    }
  }
}

// A module built in memory shows which parts of the output are conditional: prefix, description
// and groups appear when set, while ports, variantdefs, parts and sheets are written even when
// empty. The sizes 30.48 and 20.32 are the defaults in millimetres.
TEST(ModuleFile, AnEmptyDescriptionWritesNoLineButEveryListAndGroupsOnlyWhenThereAreSome)
{
  oModule module;
  module.SetName(QStringLiteral("M"));
  const QString empty = QStringLiteral("<module name=\"M\" dx=\"30.48\" dy=\"20.32\">\n<ports>\n</ports>\n"
                                       "<variantdefs>\n</variantdefs>\n<parts>\n</parts>\n<sheets>\n</sheets>\n"
                                       "</module>\n");
  EXPECT_EQ(TestObjects::WrittenXml(module), empty);
  module.SetPrefix(QStringLiteral("P"));
  module.SetDescription(QStringLiteral("a < b"));
  // Comparing the start is enough here, because the new lines come before the port list. The
  // description also shows that "<" is escaped on writing.
  EXPECT_TRUE(TestObjects::WrittenXml(module).startsWith(
    QStringLiteral("<module name=\"M\" prefix=\"P\" dx=\"30.48\" dy=\"20.32\">\n<description>a &lt; b</description>\n"
                   "<ports>\n")));
}

// Loads a fixture, spot-checks the objects built from it, then writes it back. The single checks
// come first so that a broken attribute is named before the byte comparison reports a mismatch in
// the whole text.
TEST(ModuleFile, ASchematicWithAModuleAndTwoInstancesSavesByteForByte)
{
  const QByteArray fixture = ReadFileBytes(SchematicDataPath("modules.sch"));
  const tModuleFile loaded = LoadModuleFile(QString::fromUtf8(fixture));
  ASSERT_TRUE(loaded.Schematic()) << loaded.report.toStdString();
  EXPECT_EQ(loaded.report, QString());
  oModule* module = loaded.Module();
  ASSERT_TRUE(module);
  EXPECT_EQ(module->GetName(), QStringLiteral("AMP"));
  EXPECT_EQ(module->GetPrefix(), QStringLiteral("A"));
  EXPECT_EQ(module->GetDescription(), QStringLiteral("Two <stages>"));
  EXPECT_EQ(module->GetPorts().Count(), 2);
  // Variants are looked up per owner: LOW is found in the module that defines it and not in the
  // schematic that contains the module.
  EXPECT_TRUE(module->FindVariantDef(QStringLiteral("LOW")));
  EXPECT_FALSE(loaded.Schematic()->FindVariantDef(QStringLiteral("LOW"))) << "the module's variants stay its own";
  oSheet* sheet = loaded.Schematic()->GetSheet(1);
  ASSERT_EQ(sheet->GetModInsts().Count(), 2);
  const oModInst* second = sheet->FindModInst(QStringLiteral("A2"));
  ASSERT_TRUE(second);
  // The instance must point at the very module object of this drawing, not at an equal one, since
  // edits to the module have to reach its instances.
  EXPECT_EQ(second->GetModule(), module);
  EXPECT_EQ(second->GetOffset(), 100);
  EXPECT_EQ(second->GetModuleVariantName(), QStringLiteral("LOW"));
  EXPECT_EQ(second->GetRotation().GetAngle(), cRotation::QuarterTurn);
  // The lookup takes both instance and port, because two instances of one module share the same
  // port object and the port alone would not tell them apart.
  const oPortRef* reference = sheet->FindPortRef(sheet->FindModInst(QStringLiteral("A1")), module->FindPort(QStringLiteral("IN")));
  ASSERT_TRUE(reference);
  int32_t x = 0, y = 0;
  reference->GetCenter(x, y);
  EXPECT_EQ(tPoint(x, y), tPoint(int32_t(30.48 * kModuleMm), int32_t(53.34 * kModuleMm)));
  // Raw bytes are compared, so attribute order, number formatting, line ends and the encoding all
  // have to survive loading and saving.
  EXPECT_EQ(loaded.drawing->WriteString().toUtf8(), fixture);
}

// ---- Ports ----

TEST(PortFile, APortWithOnlyANameReadsTheDefaultsAndWritesAllFourAttributes)
{
  // The first port has only a name, the second has a bad value in each remaining attribute plus a
  // child tag that does not belong there. Both must end up with the same defaults: right side,
  // coordinate 0, direction 3, which is written as "io".
  const tModuleFile loaded =
    LoadModuleFile(ModuleFileWith(QStringLiteral("<module name=\"M\">\n<ports>\n<port name=\"clk\"/>\n"
                                      "<port name=\"X\" direction=\"sup\" side=\"middle\" coord=\"2000.5\"><foo/></port>\n"
                                      "</ports>\n</module>\n")));
  ASSERT_TRUE(loaded.Module()) << loaded.report.toStdString();
  const oPort* port = loaded.Module()->FindPort(QStringLiteral("CLK"));
  ASSERT_TRUE(port);
  EXPECT_EQ(port->GetSide(), psRight);
  EXPECT_EQ(port->GetCoord(), 0);
  EXPECT_EQ(port->GetDirection(), 3);
  EXPECT_EQ(TestObjects::WrittenXml(*port), QStringLiteral("<port name=\"CLK\" side=\"right\" coord=\"0\" direction=\"io\"/>\n"));
  const oPort* other = loaded.Module()->FindPort(QStringLiteral("X"));
  ASSERT_TRUE(other);
  EXPECT_EQ(other->GetDirection(), 3);
  EXPECT_EQ(other->GetSide(), psRight);
  EXPECT_EQ(other->GetCoord(), 0);
  // Each bad value gives its own warning and reading goes on after it, so one pass over the port
  // reports all four problems.
  for (const char* warning : {"invalid value 'sup' for attribute 'direction' in tag <port>",
                              "invalid value 'middle' for attribute 'side' in tag <port>",
                              "invalid value '2000.5' for attribute 'coord' in tag <port>", "skipped unexpected tag <foo>"})
    EXPECT_TRUE(loaded.report.contains(QLatin1String(warning))) << warning << "\n" << loaded.report.toStdString();
}

TEST(Port, TheBusFormGivesTheMembersAndIndexesNoBusCanHoldMakeAnInvalidNetPort)
{
  // A valid name is either a plain net name with no members or a single ascending range. Names
  // that fail as a bus do not fall back to being a net name, which is why zero members occurs with
  // both valid and invalid rows.
  struct Case {
    const char* name;
    int members;
    const char* first; // a member, or empty
    bool valid;
  };
  // The limit is on the index and not on the number of members: D[1000..1001] would have two
  // members and is refused, while D[0..511] with 512 members passes. The two very long indexes
  // exceed 32-bit signed and 64-bit range, so parsing must reject them and not wrap to a small
  // number.
  const Case cases[] = {
    {"D[0..7]", 8, "D0", true},
    {"D[3..3]", 1, "D3", true},
    {"D[7..0]", 0, "", false},
    {"D[0..511]", 512, "D511", true},
    {"D[0..512]", 0, "", false},
    {"D[1000..1001]", 0, "", false},
    {"D[0..4000000000]", 0, "", false},
    {"D[0..99999999999999999999]", 0, "", false},
    {"A,B", 0, "", false},
    {"A[0..1],B", 0, "", false},
    {"A[0..1][2..3]", 0, "", false},
    {"CLK", 0, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    oPort port;
    port.SetName(QLatin1String(c.name));
    EXPECT_EQ(port.GetMembers().size(), c.members);
    EXPECT_EQ(port.IsBusPort(), c.members > 0);
    if (*c.first) {
      EXPECT_TRUE(port.IsBusMember(QLatin1String(c.first)));
    }
    EXPECT_EQ(port.HasValidName(), c.valid);
    // The static check must agree with the check on a port that already carries the name, since
    // one is used before a rename and the other after.
    EXPECT_EQ(oPort::IsValidPortName(QLatin1String(c.name)), c.valid);
  }
  oPort port;
  port.SetName(QStringLiteral("D[0..7]"));
  // Members are stored as a map from the full member name to its index text, here D5 to "5". The
  // index text is what lets a member be carried over to a bus of another name.
  EXPECT_EQ(port.GetMembers().value(QStringLiteral("D5")), QStringLiteral("5"));
  EXPECT_FALSE(port.IsBusMember(QStringLiteral("d5"))) << "members match case-sensitively";
  EXPECT_FALSE(port.IsBusMember(QStringLiteral("D8")));
  // Names already in the list keep their place and are not added twice: D3 stays first, X stays
  // second, and the seven other members follow in index order.
  QStringList names{QStringLiteral("D3"), QStringLiteral("X")};
  port.AppendMemberNames(names);
  EXPECT_EQ(names.join(QLatin1Char(' ')), QStringLiteral("D3 X D0 D1 D2 D4 D5 D6 D7"));
  EXPECT_FALSE(oPort::IsValidPortName(QStringLiteral("A B")));
  EXPECT_FALSE(oPort::IsValidPortName(QString()));
}

TEST(PortFile, ALowerCaseBusNameIsUpperCasedAndKeepsItsMembers)
{
  // The name has to be upper-cased before the members are derived from it. Otherwise the members
  // would be d0 to d7 and the case-sensitive lookup of D3 would fail.
  const tModuleFile loaded =
    LoadModuleFile(ModuleFileWith(QStringLiteral("<module name=\"M\">\n<ports>\n<port name=\"d[0..7]\"/>\n</ports>\n</module>\n")));
  ASSERT_TRUE(loaded.Module()) << loaded.report.toStdString();
  const oPort* port = loaded.Module()->FindPort(QStringLiteral("D3"));
  ASSERT_TRUE(port) << "a member name finds the bus port";
  EXPECT_EQ(port->GetName(), QStringLiteral("D[0..7]"));
  EXPECT_EQ(port->GetMembers().size(), 8);
  EXPECT_EQ(loaded.Module()->FindPort(QStringLiteral("D[0..7]")), port);
  EXPECT_FALSE(loaded.Module()->FindPort(QStringLiteral("d3")));
}

// Mapping keeps the index and swaps the name: D3 on DATA[0..7] becomes DATA3. The outer bus must
// cover the same index range, so a wider DATA[0..15] gives an empty result although it contains
// index 3.
TEST(Port, MembersMapOntoACompatibleOuterBusOnly)
{
  oPort port;
  port.SetName(QStringLiteral("D[0..7]"));
  struct Case {
    const char* member;
    const char* bus;
    const char* mapped;
  };
  // The rows after the match each break one condition: another range, a member the port does not
  // have, a bus without a name, and a name without a range.
  const Case cases[] = {
    {"D3", "DATA[0..7]", "DATA3"}, {"D3", "DATA[0..15]", ""}, {"D9", "DATA[0..7]", ""},
    {"D3", "[0..7]", ""},          {"D3", "DATA", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(port.MapMemberToBus(QLatin1String(c.member), QLatin1String(c.bus)), QLatin1String(c.mapped))
      << c.member << " " << c.bus;
  EXPECT_TRUE(port.IsCompatibleBus(QStringLiteral("X[0..7]")));
  EXPECT_FALSE(port.IsCompatibleBus(QStringLiteral("X[0..6]")));
}

// With the default size of 30.48 by 20.32 mm the frame reaches 15.24 mm to the left and right of
// its centre and 10.16 mm up and down. The connection point lies another 5.08 mm outside, so a
// left port connects at x = -15.24 - 5.08 = -20.32.
TEST(Port, ThePortSitsOnItsSideAndConnectsOneStubOutside)
{
  tSchematicDrawing s;
  oModule* module = AddTestModule(s.Schematic(), QStringLiteral("M"));
  struct Case {
    int side;
    double coord;
    tPoint frame;     // mm
    tPoint connection;
    uint16_t rotation;
  };
  // Rounding, not truncation, is needed because a product such as 2.54 * 320000 may come out
  // slightly below the whole number in floating point, and the points are compared exactly.
  const auto mm = [](double v) { return int32_t(std::lround(v * kModuleMm)); };
  // Rotations count 4096 steps to a full turn, so 1024 is 90 degrees. Each port points into the
  // frame: a left port at 0 points right, a bottom port at 1024 points up, a right port at 2048
  // points left, and a top port at 3072 points down.
  const Case cases[] = {
    {psLeft, 2.54, {mm(-15.24), mm(2.54)}, {mm(-20.32), mm(2.54)}, 0},
    {psRight, -2.54, {mm(15.24), mm(-2.54)}, {mm(20.32), mm(-2.54)}, 2048},
    {psTop, 5.08, {mm(5.08), mm(10.16)}, {mm(5.08), mm(15.24)}, 3072},
    {psBottom, 0, {0, mm(-10.16)}, {0, mm(-15.24)}, 1024},
  };
  for (const Case& c : cases) {
    auto* port = new oPort(module);
    port->AssignPlacement(c.side, mm(c.coord));
    module->Insert(port);
    EXPECT_EQ(port->GetFramePoint(), c.frame) << c.side;
    int32_t x = 0, y = 0;
    port->GetCenter(x, y);
    EXPECT_EQ(tPoint(x, y), c.connection) << c.side;
    EXPECT_EQ(port->GetRotation().word, c.rotation) << c.side;
    EXPECT_EQ(module->FindPortAt(c.side, mm(c.coord)), port);
  }
  // Turned with an instance the port faces another side; at 45 degrees none.
  oPort* left = module->FindPortAt(psLeft, mm(2.54));
  int side = 0;
  // A quarter turn takes (x, y) to (-y, x), so the connection (-20.32, 2.54) becomes (-2.54,
  // -20.32). The shift by 100 mm then gives x = 97.46. The side is returned through the second
  // argument.
  const tPoint at90 = left->GetConnection(cTransformation(cRotation(1024), mm(100), 0), side);
  EXPECT_EQ(side, psBottom);
  EXPECT_EQ(at90, tPoint(mm(100 - 2.54), mm(-20.32)));
  left->GetConnection(cTransformation(cRotation(512), 0, 0), side);
  EXPECT_EQ(side, -1);
  // Mirroring flips x and leaves the angle at zero, so the left port comes to face right.
  left->GetConnection(cTransformation(cRotation(cRotation::MirrorBit), 0, 0), side);
  EXPECT_EQ(side, psRight);
}

TEST(Port, PaintingTheNameChecksItAndRenamesWithTheReferenceEvents)
{
  tSchematicDrawing s;
  oModule* module = AddTestModule(s.Schematic(), QStringLiteral("M"),
                              {{"CLK", psLeft, 0}, {"D[0..7]", psRight, 0}, {"E", psTop, 0}});
  oModInst* instance = AddModuleInstance(s.Sheet(), QStringLiteral("M1"), module);
  oPort* clk = module->FindPort(QStringLiteral("CLK"));
  // A member name is enough to find the bus port, so D0 returns the port named D[0..7].
  oPort* bus = module->FindPort(QStringLiteral("D0"));
  WireToPort(s.Sheet(), QStringLiteral("N1"), instance, clk, tPoint(0, 0));
  cMessageAnswers answers;
  struct Case {
    oPort* port;
    const char* name;
    bool result;
    const char* message; // empty: none
  };
  // The rows run in order on the same two ports, so each starts from the names the previous ones
  // left. Taking its own name counts as a duplicate as well. Renaming the bus to E[0..7] is
  // accepted beside the port E, because its members are E0 to E7 and none of them is called E.
  const Case cases[] = {
    {clk, "E", false, "Port name 'E' already exists!"},
    {clk, "CLK", false, "Port name 'CLK' already exists!"},
    {clk, "A B", false, "Invalid port name: 'A B'"},
    {clk, "A,B", false, "Invalid port name: 'A,B'"},
    {clk, "DATA[0..3]", false, "It's not possible to change type of port (net/bus): 'DATA[0..3]'"},
    {bus, "X", false, "It's not possible to change type of port (net/bus): 'X'"},
    {bus, "E[0..7]", true, ""},
    {clk, "CLOCK", true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    answers.Clear();
    s.recorder.events.clear();
    // Read afresh for every row, because an accepted rename changes the name that a refused one
    // has to leave alone.
    const QString before = c.port->GetName();
    PrimitiveAttributeValues record;
    record.name = QLatin1String(c.name);
    record.Mark(pkName);
    bool result = false;
    s.Step([&] { result = c.port->ApplyPaintRoller(record); });
    EXPECT_EQ(result, c.result);
    // The name mark is cleared whether the rename was accepted or refused, so a refusal does not
    // leave the property pending in the record.
    EXPECT_FALSE(record.Has(pkName));
    EXPECT_EQ(c.port->GetName(), c.result ? QLatin1String(c.name) : before);
    if (*c.message) {
      EXPECT_EQ(answers.Texts(), QStringList{QLatin1String(c.message)});
    } else {
      EXPECT_TRUE(answers.Texts().isEmpty()) << answers.Texts().join(QLatin1Char('\n')).toStdString();
    }
  }
  EXPECT_TRUE(bus->IsBusMember(QStringLiteral("E7")));
  EXPECT_FALSE(bus->IsBusMember(QStringLiteral("D7")));
  // The renamed port with a reference sent "about to change" and "changed" for it.
  EXPECT_EQ(s.recorder.events, (QStringList{QStringLiteral("34 PortRef "), QStringLiteral("33 PortRef ")}));
  // Takes back the last step, the rename to CLOCK. The bus was renamed in an earlier step and
  // keeps its new name.
  s.Log().Undo(false);
  EXPECT_EQ(clk->GetName(), QStringLiteral("CLK"));
}

// One port is shared by two instances, so a single move has to shift wires at both places, each in
// the direction its instance is turned. A shift of (0, 5) mm in the module stays (0, 5) on the
// sheet for the unturned one and becomes (-5, 0) after a quarter turn.
TEST(Port, MovingAPortAlongTheFrameTakesTheWireEndsOfEveryInstanceAlong)
{
  tSchematicDrawing s;
  oModule* module = AddTestModule(s.Schematic(), QStringLiteral("M"), {{"IN", psLeft, 0}});
  oPort* port = module->FindPort(QStringLiteral("IN"));
  oModInst* straight = AddModuleInstance(s.Sheet(), QStringLiteral("M1"), module, 50 * kModuleMm, 0);
  oModInst* turned = AddModuleInstance(s.Sheet(), QStringLiteral("M2"), module, 150 * kModuleMm, 0, cRotation(1024));
  oWire* first = WireToPort(s.Sheet(), QStringLiteral("A"), straight, port, tPoint(0, 0));
  oWire* second = WireToPort(s.Sheet(), QStringLiteral("B"), turned, port, tPoint(0, 0));
  const tPoint firstEnd = first->GetEndPoint(true), secondEnd = second->GetEndPoint(true);
  s.Step([&] { port->SetPlacement(psLeft, 5 * kModuleMm); });
  EXPECT_EQ(port->GetCoord(), 5 * kModuleMm);
  EXPECT_EQ(first->GetEndPoint(true), tPoint(firstEnd.x, firstEnd.y + 5 * kModuleMm));
  EXPECT_EQ(second->GetEndPoint(true), tPoint(secondEnd.x - 5 * kModuleMm, secondEnd.y)) << "turned with the instance";
  // The free end does not move, so the wire is stretched, not shifted as a whole.
  EXPECT_EQ(first->GetEndPoint(false), tPoint(0, 0));
  s.Log().Undo(false);
  EXPECT_EQ(port->GetCoord(), 0);
  EXPECT_EQ(first->GetEndPoint(true), firstEnd);
  EXPECT_EQ(second->GetEndPoint(true), secondEnd);
}

// ---- Modules ----

TEST(Module, TheFrameNeverShrinksBelowItsPortsAndTheSidesTakeTheirWireEnds)
{
  tSchematicDrawing s;
  oModule* module = AddTestModule(s.Schematic(), QStringLiteral("M"), {{"IN", psLeft, int32_t(7.62 * kModuleMm)}});
  // The frame is symmetrical about its centre, so the left port at 7.62 mm needs a height of at
  // least 2 * 7.62 = 15.24 mm. No port sits on the top or bottom yet, so the width can go down to
  // 0.
  s.Step([&] { module->SetSize(0, 0); });
  EXPECT_EQ(module->GetDx(), 0);
  EXPECT_EQ(module->GetDy(), int32_t(15.24 * kModuleMm));
  // A request that ends at the current size records nothing.
  const uint32_t changes = s.Log().GetChangeCount();
  // The requested height of 1 unit is raised to the 15.24 mm already set, which leaves nothing to
  // change. The undo that follows therefore goes straight back to the default size.
  s.Step([&] { module->SetSize(0, 1); });
  EXPECT_EQ(s.Log().GetChangeCount(), changes);
  s.Log().Undo(false);
  EXPECT_EQ(module->GetDx(), oModule::kDefaultDx);
  EXPECT_EQ(module->GetDy(), oModule::kDefaultDy);

  auto* right = new oPort(module);
  right->SetName(QStringLiteral("OUT"));
  right->AssignPlacement(psRight, 0);
  module->Insert(right);
  auto* top = new oPort(module);
  top->SetName(QStringLiteral("T"));
  top->AssignPlacement(psTop, 2 * kModuleMm);
  module->Insert(top);
  oModInst* instance = AddModuleInstance(s.Sheet(), QStringLiteral("M1"), module, 100 * kModuleMm, 100 * kModuleMm);
  oWire* in = WireToPort(s.Sheet(), QStringLiteral("A"), instance, module->FindPort(QStringLiteral("IN")), tPoint(0, 0));
  oWire* out = WireToPort(s.Sheet(), QStringLiteral("B"), instance, right, tPoint(0, 0));
  oWire* up = WireToPort(s.Sheet(), QStringLiteral("C"), instance, top, tPoint(0, 0));
  // The ends are saved before the resize, since both the expected shifts and the state after undo
  // are measured against them.
  const tPoint inEnd = in->GetEndPoint(true), outEnd = out->GetEndPoint(true), upEnd = up->GetEndPoint(true);
  // Growth is split between opposite sides: 4 mm more width moves the left and right ports 2 mm
  // outward each, and 6 mm more height raises the top port by 3 mm. Coordinates along the side do
  // not change, so the left and right ends keep their y.
  s.Step([&] { module->SetSize(module->GetDx() + 4 * kModuleMm, module->GetDy() + 6 * kModuleMm); });
  EXPECT_EQ(in->GetEndPoint(true), tPoint(inEnd.x - 2 * kModuleMm, inEnd.y));
  EXPECT_EQ(out->GetEndPoint(true), tPoint(outEnd.x + 2 * kModuleMm, outEnd.y));
  EXPECT_EQ(up->GetEndPoint(true), tPoint(upEnd.x, upEnd.y + 3 * kModuleMm));
  // Every wire end still meets its port.
  for (oWire* wire : {in, out, up}) {
    const oPortRef* reference = nullptr;
    // Searches the wire's own segment for its port reference. WireToPort puts exactly one there,
    // which the dereference below depends on.
    for (cObjectListIterator it(const_cast<cObjectList&>(wire->Parent()->ToSegment()->GetChildren())); oAny* c = it.Current();
         it.Next())
      if (c->ToPortRef())
        reference = c->ToPortRef();
    int32_t x = 0, y = 0;
    reference->GetCenter(x, y);
    EXPECT_EQ(wire->GetEndPoint(true), tPoint(x, y));
  }
  s.Log().Undo(false);
  EXPECT_EQ(in->GetEndPoint(true), inEnd);
  EXPECT_EQ(up->GetEndPoint(true), upEnd);
}

// The source module belongs to no drawing; it only fills the record. Applying the record copies
// prefix and size, clears the module mark and leaves the name alone, as two modules with one name
// could not be told apart when looked up by name.
TEST(Module, PrefixNameAndSizeComeFromThePaintRollerButNotTheName)
{
  tSchematicDrawing s;
  oModule* module = AddTestModule(s.Schematic(), QStringLiteral("M"));
  PrimitiveAttributeValues record;
  oModule source;
  source.SetName(QStringLiteral("OTHER"));
  source.SetPrefix(QStringLiteral("X"));
  source.SetDx(10 * kModuleMm);
  source.SetDy(12 * kModuleMm);
  source.GetProperties(record);
  EXPECT_TRUE(record.Has(pkModule));
  EXPECT_TRUE(record.Has(pkDescription));
  s.Step([&] { EXPECT_TRUE(module->ApplyPaintRoller(record)); });
  EXPECT_FALSE(record.Has(pkModule));
  EXPECT_EQ(module->GetName(), QStringLiteral("M"));
  EXPECT_EQ(module->GetPrefix(), QStringLiteral("X"));
  EXPECT_EQ(module->GetDx(), 10 * kModuleMm);
  EXPECT_EQ(module->GetDy(), 12 * kModuleMm);
  s.Step([&] { module->ChangeName(QStringLiteral("N")); });
  EXPECT_EQ(module->GetName(), QStringLiteral("N"));
  EXPECT_EQ(module->GetInfoText(), QStringLiteral("Module: N"));
  // The rename and the paint roller are separate steps, so the first undo restores the name and
  // the second the prefix and size.
  s.Log().Undo(false);
  EXPECT_EQ(module->GetName(), QStringLiteral("M"));
  s.Log().Undo(false);
  EXPECT_EQ(module->GetPrefix(), QString());
  EXPECT_EQ(module->GetDx(), oModule::kDefaultDx);
  EXPECT_TRUE(module->CanChangeProperty(pkModule));
  EXPECT_FALSE(module->CanChangeProperty(pkName));
}

TEST(Module, RenamesAreSentSoThatNoElementTakesANameAnotherStillCarries)
{
  struct Case {
    const char* what;
    std::map<QString, QString> renames;
    QStringList events;
    bool done;
    const char* message;
  };
  const auto name = [](const char* text) { return QLatin1String(text); };
  // In the chain, B -> C has to go out before A -> B, so that the name B is free when A takes it.
  // A cycle has no such order: it is reported and the result is false, yet an independent rename
  // like X -> Y is still sent. An empty map counts as success.
  const Case cases[] = {
    {"a chain", {{name("A"), name("B")}, {name("B"), name("C")}}, {"24  B C", "24  A B"}, true, ""},
    {"a cycle", {{name("A"), name("B")}, {name("B"), name("A")}}, {}, false,
     "Cycle in renaming elements (A -> B, ...)"},
    {"a cycle after a rename", {{name("A"), name("B")}, {name("B"), name("A")}, {name("X"), name("Y")}},
     {"24  X Y"}, false, "Cycle in renaming elements (A -> B, ...)"},
    {"nothing", {}, {}, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    cMessageAnswers answers;
    QStringList events;
    // Each event as "type object-type old new".
    struct tRenames : TestSchematic::tEventRecorder {
      QStringList* log = nullptr;
      bool HandleEvent(cProjectEvent& event) override
      {
        *log << QStringLiteral("%1 %2 %3")
                  .arg(event.type)
                  .arg(event.object ? event.object->GetTypeName() : QString())
                  .arg(event.text1 + QLatin1Char(' ') + event.text2);
        return true;
      }
    } log;
    oModule module(&log);
    // The list has to be attached before the renames are sent, because the handler writes through
    // the pointer without testing it.
    log.log = &events;
    EXPECT_EQ(SendElementRenames(&module, c.renames), c.done);
    EXPECT_EQ(events, c.events);
    EXPECT_EQ(answers.Texts(), *c.message ? QStringList{QLatin1String(c.message)} : QStringList());
  }
}

// The part's name in the top-level drawing depends on the instance. With offset 100 the part R2
// appears as R102, with offset 101 as R103, and an instance without an offset gives the path Z:R2.
// A rename inside the module therefore turns into one rename per instance.
TEST(Module, APartRenamedInsideAModuleRenamesTheElementOfEveryInstancePath)
{
  tSchematicDrawing s;
  oModule* module = AddTestModule(s.Schematic(), QStringLiteral("M"));
  oSheet* inner = AddModuleSheet(module);
  auto* part = new oPart(module);
  part->SetName(QStringLiteral("R1"));
  module->Insert(part);
  Q_UNUSED(inner);
  // Without instances the rename reaches no element.
  s.recorder.events.clear();
  s.Step([&] { part->ChangeName(QStringLiteral("R2")); });
  EXPECT_TRUE(s.recorder.events.isEmpty()) << s.recorder.events.join(QLatin1Char('\n')).toStdString();

  AddModuleInstance(s.Sheet(), QStringLiteral("X"), module)->SetOffset(100);
  AddModuleInstance(s.Sheet(), QStringLiteral("Y"), module)->SetOffset(101);
  AddModuleInstance(s.Sheet(), QStringLiteral("Z"), module);
  // The map compares the old name passed in with the part's present name. Both are R2 here, so it
  // is empty.
  EXPECT_EQ(s.Schematic()->BuildRenameMap(part, QStringLiteral("R2")).size(), 0u) << "nothing changed";
  const std::map<QString, QString> expected{{QStringLiteral("R102"), QStringLiteral("R103")},
                                            {QStringLiteral("R103"), QStringLiteral("R104")},
                                            {QStringLiteral("Z:R2"), QStringLiteral("Z:R3")}};
  // SetName changes the name without sending an event, which leaves the map to be examined first
  // and the event to be delivered by hand afterwards. ChangeName would have sent it at once.
  s.Step([&] { part->SetName(QStringLiteral("R3")); });
  EXPECT_EQ(s.Schematic()->BuildRenameMap(part, QStringLiteral("R2")), expected);
  s.recorder.events.clear();
  cProjectEvent event(pePartRenamed, part);
  // The event carries the old name in text1; the new one is read from the part, so the part must
  // already be renamed when the event arrives.
  event.text1 = QStringLiteral("R2");
  EXPECT_TRUE(part->HandleEvent(event));
  // R103 goes to R104 before R102 takes R103.
  EXPECT_EQ(s.recorder.events, (QStringList{QStringLiteral("24  R103"), QStringLiteral("24  Z:R2"),
                                            QStringLiteral("24  R102")}));
}

// Dependents are followed through all levels: A places B and D places A, so both A and D depend on
// B. The flag of CollectDependentModules decides whether the module asked about is itself in the
// result.
TEST(Module, AModuleNeverComesToInstantiateItself)
{
  tSchematicDrawing s(2);
  oModule* a = AddTestModule(s.Schematic(), QStringLiteral("A"));
  oModule* b = AddTestModule(s.Schematic(), QStringLiteral("B"));
  oModule* c = AddTestModule(s.Schematic(), QStringLiteral("C"));
  oModule* d = AddTestModule(s.Schematic(), QStringLiteral("D"));
  // D instantiates A, A instantiates B.
  AddModuleInstance(AddModuleSheet(d), QStringLiteral("DA"), a);
  AddModuleInstance(AddModuleSheet(a), QStringLiteral("AB"), b);
  AddModuleSheet(c);
  EXPECT_EQ(oModule::CollectDependentModules(b, false), (QSet<oModule*>{a, d}));
  EXPECT_EQ(oModule::CollectDependentModules(b, true), (QSet<oModule*>{a, b, d}));
  EXPECT_EQ(oModule::CollectDependentModules(c, true), (QSet<oModule*>{c}));

  oSheet* top = s.Sheet(1);
  AddModuleInstance(top, QStringLiteral("I"), a);
  cMessageAnswers answers;
  struct Case {
    oModule* target;
    bool allowed;
  };
  // The top sheet places A. Moving it into A would put A inside itself, and moving it into B would
  // close the loop B, A, B. D may take it although it already places A, because A does not depend
  // on D.
  for (const Case& k : {Case{a, false}, Case{b, false}, Case{c, true}, Case{d, true}}) {
    answers.Clear();
    EXPECT_EQ(oModule::CanMoveToModule(k.target, top, true), k.allowed) << k.target->GetName().toStdString();
    if (!k.allowed) {
      EXPECT_EQ(answers.Texts(),
                QStringList{QStringLiteral("Can't move to module %1. This would lead to cyclic dependency:\nModule A, "
                                           "which is instantiated by I, depends on this module.")
                              .arg(k.target->GetName())});
    } else {
      EXPECT_TRUE(answers.Texts().isEmpty());
    }
  }
  answers.Clear();
  // The same refusal as before, but with the last argument false no message is shown, so a caller
  // can ask quietly.
  EXPECT_FALSE(oModule::CanMoveToModule(a, top, false));
  EXPECT_TRUE(answers.Texts().isEmpty()) << "no report asked";
  EXPECT_TRUE(oModule::CanMoveToModule(a, s.Sheet(2), true)) << "a sheet without instances";
  EXPECT_TRUE(oModule::CanMoveToModule(a, nullptr, true));
  // This sheet places B, yet it is allowed: it already belongs to A, so moving it there adds no
  // new dependency.
  EXPECT_TRUE(oModule::CanMoveToModule(a, a->GetSheet(1), true)) << "a sheet of the target itself";
}

// Pasted modules are objects of another drawing, so pointers cannot be compared and the names
// decide. OUTER is refused although the pasted module of that name is empty, because the OUTER of
// the target drawing places AMP.
TEST(Module, PastedContentIsMatchedByModuleNameCaseSensitively)
{
  tSchematicDrawing s;
  oModule* target = AddTestModule(s.Schematic(), QStringLiteral("AMP"));
  oModule* outer = AddTestModule(s.Schematic(), QStringLiteral("OUTER"));
  AddModuleInstance(AddModuleSheet(outer), QStringLiteral("O1"), target);
  struct Case {
    const char* pastedModule;
    bool allowed;
  };
  cMessageAnswers answers;
  for (const Case& c : {Case{"AMP", false}, Case{"OUTER", false}, Case{"amp", true}, Case{"OTHER", true}}) {
    // Content of another drawing: its own schematic and modules.
    tSchematicDrawing other;
    oModule* foreign = AddTestModule(other.Schematic(), QLatin1String(c.pastedModule));
    AddModuleInstance(other.Sheet(), QStringLiteral("P1"), foreign);
    answers.Clear();
    EXPECT_EQ(oModule::CanPasteToModule(target, other.Schematic(), true), c.allowed) << c.pastedModule;
    if (!c.allowed) {
      EXPECT_EQ(answers.Texts(),
                QStringList{QStringLiteral("Can't paste to module AMP. This would lead to cyclic dependency:\nModule "
                                           "%1, which is instantiated by P1, depends on this module.")
                              .arg(QLatin1String(c.pastedModule))});
    }
  }
  EXPECT_TRUE(oModule::CanPasteToModule(target, s.Sheet(), true)) << "not a schematic base";
}

// Four references are set up: port A on three instances over two sheets, and port B on the second
// instance. Deleting A must remove three of them and keep the one to B, so the match has to be by
// port and not by instance.
TEST(Module, DeletingAPortRemovesItsReferencesOnEverySheetOnce)
{
  tSchematicDrawing s(2);
  oModule* module = AddTestModule(s.Schematic(), QStringLiteral("M"), {{"A", psLeft, 0}, {"B", psRight, 0}});
  oPort* a = module->FindPort(QStringLiteral("A"));
  oPort* b = module->FindPort(QStringLiteral("B"));
  oModInst* first = AddModuleInstance(s.Sheet(1), QStringLiteral("M1"), module);
  oModInst* second = AddModuleInstance(s.Sheet(1), QStringLiteral("M2"), module, 100 * kModuleMm, 0);
  oModInst* third = AddModuleInstance(s.Sheet(2), QStringLiteral("M3"), module);
  WireToPort(s.Sheet(1), QStringLiteral("N1"), first, a, tPoint(0, 50 * kModuleMm));
  WireToPort(s.Sheet(1), QStringLiteral("N2"), second, a, tPoint(0, 60 * kModuleMm));
  WireToPort(s.Sheet(1), QStringLiteral("N3"), second, b, tPoint(0, 70 * kModuleMm));
  WireToPort(s.Sheet(2), QStringLiteral("N4"), third, a, tPoint(0, 80 * kModuleMm));
  ASSERT_EQ(CountPortReferences(s.Sheet(1)) + CountPortReferences(s.Sheet(2)), 4);
  int result = 0;
  s.Step([&] { result = module->DeleteChild(a); });
  EXPECT_EQ(result, 1);
  EXPECT_FALSE(module->FindPort(QStringLiteral("A")));
  EXPECT_EQ(CountPortReferences(s.Sheet(1)), 1);
  EXPECT_EQ(CountPortReferences(s.Sheet(2)), 0);
  EXPECT_TRUE(s.Sheet(1)->FindPortRef(second, b));
  s.Log().Undo(false);
  // Undo brings back the same port object and not a new one, so pointers held by the restored
  // references still match.
  EXPECT_EQ(module->FindPort(QStringLiteral("A")), a);
  EXPECT_EQ(CountPortReferences(s.Sheet(1)) + CountPortReferences(s.Sheet(2)), 4);
}

// The variable gets its value through the instance set on the copy: without an instance, or with
// one that has no variant, it is empty. The instance is a mark on the copy and not part of the
// module's content, so it is neither copied further nor considered by Equals.
TEST(Module, TheAssemblyVariantIsThatOfTheInstanceAPrintCopyStandsFor)
{
  tSchematicDrawing s;
  oModule* module = AddTestModule(s.Schematic(), QStringLiteral("M"));
  auto* low = new oVariantDef(module);
  low->SetName(QStringLiteral("LOW"));
  module->Insert(low);
  oModInst* instance = AddModuleInstance(s.Sheet(), QStringLiteral("M1"), module);
  EXPECT_EQ(module->GetTextVariable(QStringLiteral("ASSEMBLY_VARIANT"), nullptr, false), QString(""));
  oModule copy(*module);
  copy.SetInstance(instance);
  EXPECT_EQ(copy.GetTextVariable(QStringLiteral("ASSEMBLY_VARIANT"), nullptr, false), QString(""));
  instance->SetVariantDef(low);
  EXPECT_EQ(copy.GetTextVariable(QStringLiteral("ASSEMBLY_VARIANT"), nullptr, false), QStringLiteral("LOW"));
  EXPECT_FALSE(oModule(*module).GetInstance()) << "a copy does not take the print instance";
  EXPECT_TRUE(copy.Equals(module));
  copy.SetDy(1);
  EXPECT_FALSE(copy.Equals(module));
}

// R1 has its two gates on different sheets, and R2 shares the device and has a gate beside one of
// them. Deleting R1 has to visit every sheet of the module and choose gates by part, since device
// and gate names do not tell the two parts apart.
TEST(Module, DeletingAPartRemovesItsGatesFromTheModuleSheets)
{
  tSchematicDrawing s;
  oModule* module = AddTestModule(s.Schematic(), QStringLiteral("M"));
  oSheet* first = AddModuleSheet(module);
  oSheet* second = AddModuleSheet(module);
  oDevice* device = s.AddDevice(QStringLiteral("R"));
  oSymbol* symbol = s.AddSymbol(device);
  s.AddGate(device->GetDeviceSet(), QStringLiteral("A"), symbol, 0);
  s.AddGate(device->GetDeviceSet(), QStringLiteral("B"), symbol, 0);
  const auto addPart = [&](const char* name) {
    auto* part = new oPart(module);
    part->SetName(QLatin1String(name));
    part->SetDevice(device);
    module->Insert(part);
    return part;
  };
  oPart* r1 = addPart("R1");
  oPart* r2 = addPart("R2");
  const auto place = [&](oSheet* sheet, oPart* part, const char* gate) {
    auto* instance = new oInstance(sheet);
    // The part has to be given its device before this call, and the gate is looked up in that
    // device's set by name.
    instance->Set(0, 0, cRotation(), part, device->GetDeviceSet()->FindGate(QLatin1String(gate)));
    sheet->Insert(instance);
  };
  place(first, r1, "A");
  place(second, r1, "B");
  place(second, r2, "A");
  int result = 0;
  s.Step([&] { result = module->DeleteChild(r1); });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(first->GetInstances().Count(), 0);
  EXPECT_EQ(second->GetInstances().Count(), 1);
  EXPECT_EQ(second->GetInstances().First()->ToInstance()->GetPart(), r2);
  s.Log().Undo(false);
  EXPECT_EQ(first->GetInstances().Count(), 1);
  EXPECT_EQ(second->GetInstances().Count(), 2);
}

// A net class change makes the module update the namesake net on its other sheet, and that update
// raises an event of its own. Ignoring events that come in while one is being handled keeps such
// follow-up changes from going round again.
TEST(Module, EventsArrivingWhileTheModuleWorksOnOneAreIgnored)
{
  tSchematicDrawing s;
  oModule* module = AddTestModule(s.Schematic(), QStringLiteral("M"));
  oSheet* first = AddModuleSheet(module);
  oSheet* second = AddModuleSheet(module);
  auto* part = new oPart(module);
  part->SetName(QStringLiteral("R2"));
  module->Insert(part);
  AddModuleInstance(s.Sheet(), QStringLiteral("X"), module)->SetOffset(100);
  const auto addNet = [](oSheet* sheet, const char* name) {
    auto* net = new oNet(sheet);
    net->SetNameAndClass(QLatin1String(name), 0);
    sheet->Insert(net);
    return net;
  };
  oNet* net = addNet(first, "N");
  oNet* twin = addNet(second, "N");
  oNet* top = addNet(s.Sheet(), "N");

  // The project answers the first class change it hears of by renaming the module's
  // part: that rename reaches the module while it still works on the class change.
  struct tProject : TestSchematic::tEventRecorder {
    oModule* module = nullptr;
    oPart* part = nullptr;
    int answers = 0;
    bool HandleEvent(cProjectEvent& event) override
    {
      tEventRecorder::HandleEvent(event);
      // The counter limits the reaction to the first class change. The module test comes first, so
      // changes heard before the module is set are not counted.
      if (event.type == peNetClassChanged && module && answers++ == 0) {
        cProjectEvent rename(pePartRenamed, part);
        rename.text1 = QStringLiteral("R1");
        EXPECT_TRUE(module->HandleEvent(rename)) << "an ignored event counts as handled";
      }
      return true;
    }
  } project;
  project.module = module;
  project.part = part;
  // The drawing passes its events to its owner, so the reacting project takes the place of the
  // recorder for this one step. It is replaced again right after the step, because it is destroyed
  // before the drawing and must not remain its owner.
  s.drawing.SetOwner(&project);
  s.Step([&] { net->ChangeNetClass(2); });
  s.drawing.SetOwner(&s.recorder);
  EXPECT_EQ(twin->GetNetClass(), 2) << "the module's other sheets follow";
  EXPECT_EQ(top->GetNetClass(), 0) << "a top-level net of the same name is another net";
  // Neither the twin's class change nor the rename went further.
  EXPECT_EQ(project.events, QStringList{QStringLiteral("14 Net ")});

  // Once the module is free again the same rename renames the element.
  cProjectEvent rename(pePartRenamed, part);
  rename.text1 = QStringLiteral("R1");
  s.recorder.events.clear();
  EXPECT_TRUE(module->HandleEvent(rename));
  // The recorder notes the old element name. The part was R1 under offset 100, hence R101; it now
  // carries R2 and so becomes R102.
  EXPECT_EQ(s.recorder.events, QStringList{QStringLiteral("24  R101")});
}

// Nets with the same name on different sheets of one module are one net, so a rename on one sheet
// has to be repeated on the others. The top schematic is a separate name space, even where its net
// has the same name.
TEST(Module, ARenamedModuleNetRenamesItsNamesakesInTheModuleOnly)
{
  tSchematicDrawing s;
  oModule* module = AddTestModule(s.Schematic(), QStringLiteral("M"));
  oSheet* first = AddModuleSheet(module);
  oSheet* second = AddModuleSheet(module);
  const auto addNet = [](oSheet* sheet, const char* name) {
    auto* net = new oNet(sheet);
    net->SetNameAndClass(QLatin1String(name), 0);
    sheet->Insert(net);
    return net;
  };
  oNet* net = addNet(first, "N$1");
  oNet* twin = addNet(second, "N$1");
  oNet* top = addNet(s.Sheet(), "N$1");
  s.Step([&] { net->ChangeName(QStringLiteral("CLK")); });
  EXPECT_EQ(twin->GetName(), QStringLiteral("CLK"));
  EXPECT_EQ(top->GetName(), QStringLiteral("N$1"));
  // A top-level rename stays in the top schematic just as well.
  s.Step([&] { top->ChangeName(QStringLiteral("GND")); });
  EXPECT_EQ(net->GetName(), QStringLiteral("CLK"));
  EXPECT_EQ(twin->GetName(), QStringLiteral("CLK"));
  // Two steps were made, one for each rename, and undoing both restores all three nets, including
  // the twin that was renamed as a consequence.
  s.Log().Undo(false);
  s.Log().Undo(false);
  EXPECT_EQ(net->GetName(), QStringLiteral("N$1"));
  EXPECT_EQ(twin->GetName(), QStringLiteral("N$1"));
  EXPECT_EQ(top->GetName(), QStringLiteral("N$1"));
}

TEST(Module, MarkingAModuleForACopyTakesAllOfIt)
{
  const tModuleFile loaded = LoadModuleFile(QString::fromUtf8(ReadFileBytes(SchematicDataPath("modules.sch"))));
  ASSERT_TRUE(loaded.Module()) << loaded.report.toStdString();
  oModule* module = loaded.Module();
  // Written in full before anything is marked, to serve as the reference. The check that it
  // contains a net and a port makes sure that the comparison covers sheet contents and ports.
  const QString whole = TestObjects::WrittenXml(*module);
  ASSERT_TRUE(whole.contains(QLatin1String("<net name=\"IN\"")) && whole.contains(QLatin1String("<port ")));
  // With the second argument true, only marked content is written. An unmarked module gives no
  // text at all, so any text after SelectContents comes from that call.
  EXPECT_EQ(TestObjects::WrittenXml(*module, true), QString()) << "nothing is marked yet";
  module->SelectContents();
  EXPECT_EQ(TestObjects::WrittenXml(*module, true), whole);
  // Only the module: the top schematic's sheets are left as they were.
  const oSheet* top = loaded.Schematic()->GetSheet(1);
  EXPECT_FALSE(top->HasFlags(ofAllSelection));
  for (cObjectListIterator it(const_cast<oSheet*>(top)->GetModInsts()); oAny* instance = it.Current(); it.Next())
    EXPECT_FALSE(instance->HasFlags(ofAllSelection));
}

// Copying an instance is useful only if the copy can resolve it, so the module comes along with
// its ports, parts and sheets, and the part's device with it. The second half covers modules in a
// ring, where following instances into their modules has to stop at a module already marked.
TEST(Module, ACopiedInstanceTakesItsWholeModuleAlongAndModulesPlacingEachOtherAreMarkedOnce)
{
  tSchematicDrawing s;
  oModule* module = AddTestModule(s.Schematic(), QStringLiteral("M"), {{"IN", psLeft, 0}});
  oSheet* inner = AddModuleSheet(module);
  // R1's gate placed inside: the sheet's own marking brings the library along.
  oDevice* device = s.AddDevice(QStringLiteral("R"));
  s.AddGate(device->GetDeviceSet(), QStringLiteral("G"), s.AddSymbol(device), 0);
  auto* part = new oPart(module);
  part->SetName(QStringLiteral("R1"));
  part->SetDevice(device);
  module->Insert(part);
  auto* gate = new oInstance(inner);
  gate->Set(0, 0, cRotation(), part, device->GetDeviceSet()->FindGate(QStringLiteral("G")));
  gate->MarkSmashed();
  inner->Insert(gate);
  auto* net = new oNet(inner);
  net->SetNameAndClass(QStringLiteral("IN"), 0);
  inner->Insert(net);
  oModInst* placed = AddModuleInstance(s.Sheet(), QStringLiteral("M1"), module);
  oModInst* other = AddModuleInstance(s.Sheet(), QStringLiteral("M2"), module, 50 * kModuleMm);
  // The copy works from flags: the instance is selected, and the sheet is flagged as containing a
  // selection and made the current object. The second instance gets no flag and serves as the
  // counter-example.
  placed->SetFlags(ofSelected);
  s.Sheet()->SetFlags(ofContainsSelected);
  s.drawing.SetCurrentObject(s.Sheet());

  // The new drawing is handed over to the caller, so the unique_ptr takes ownership at once.
  std::unique_ptr<oDrawing> copy(CopyGroupToNewDrawing(placed));
  ASSERT_TRUE(copy);
  const oSchematic* schematic = copy->GetSchematic();
  ASSERT_TRUE(schematic);
  const oModule* copied = schematic->FindModule(QStringLiteral("M"));
  ASSERT_TRUE(copied);
  EXPECT_TRUE(copied->FindPort(QStringLiteral("IN")));
  const oPart* copiedPart = copied->FindPart(QStringLiteral("R1"));
  ASSERT_TRUE(copiedPart);
  EXPECT_TRUE(copiedPart->GetDevice());
  ASSERT_EQ(copied->GetSheetCount(), 1);
  EXPECT_TRUE(copied->GetSheet(1)->FindNet(QStringLiteral("IN")));
  EXPECT_EQ(copied->GetSheet(1)->GetInstances().Count(), 1);
  const oSheet* top = schematic->GetSheet(1);
  ASSERT_TRUE(top);
  EXPECT_TRUE(top->FindModInst(QStringLiteral("M1")));
  EXPECT_FALSE(top->FindModInst(other->GetName())) << "what is not selected stays behind";

  // A crafted file's modules that place each other: each is marked once and whole.
  tSchematicDrawing c;
  oModule* a = AddTestModule(c.Schematic(), QStringLiteral("A"));
  oModule* b = AddTestModule(c.Schematic(), QStringLiteral("B"));
  // The two modules place each other directly, which the helper permits. Marking goes from the
  // instance TA to A, through XB to B, and through XA back to A, where it has to end.
  AddModuleInstance(AddModuleSheet(a), QStringLiteral("XB"), b);
  AddModuleInstance(AddModuleSheet(b), QStringLiteral("XA"), a);
  oModInst* topA = AddModuleInstance(c.Sheet(), QStringLiteral("TA"), a);
  topA->SetFlags(ofSelected);
  topA->SelectContents();
  // Equal texts with and without the restriction to marked content mean that nothing in either
  // module was left unmarked when the walk stopped.
  EXPECT_EQ(TestObjects::WrittenXml(*a, true), TestObjects::WrittenXml(*a));
  EXPECT_EQ(TestObjects::WrittenXml(*b, true), TestObjects::WrittenXml(*b));
}
