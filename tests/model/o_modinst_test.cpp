/*
 * Exercises module instances: how they load from and save to XML, how their names, offsets and
 * variants change and undo, how points on them are hit and dragged, and what they draw. The file
 * tests wrap fragments in a small complete document and judge the loaded instance or the error
 * report. Most others start from one fixture holding module M and its instance M1, edit inside
 * Step so that Undo can take the edit back, and then read the model or a recording device. Size
 * and ports belong to the module while position, rotation, offset and variant belong to the
 * instance, so dragging an instance's edge changes the module. Lengths are integers and a quarter
 * turn is 1024.
 */
#include "model/o_modinst.h"

#include "checks/o_projec.h"
#include "geometry/decomposer.h"
#include "message_answers.h"
#include "model/dflayers.h"
#include "model/namecheck.h"
#include "model/o_attribute.h"
#include "model/o_module.h"
#include "model/o_pinref.h"
#include "model/o_port.h"
#include "model/o_text.h"
#include "model/o_variant.h"
#include "model/picklist.h"
#include "model/properties.h"
#include "UI/Inspector/PropertySet.h"
#include "optionvariables.h"

#include "recording_device.h"
#include "settings.h"
#include "test_objects.h"
#include "test_schematic.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>

namespace o_modinst_test {

using TestSchematic::LoadSchematicText;
using TestSchematic::tSchematicDrawing;

// Drawing units in one millimetre. The bare numbers below convert with it: 650240 is 2.032 mm,
// 812800 is 2.54 mm and 4876800 is 15.24 mm.
constexpr int32_t kInstMm = 320000;

// Wraps fragments in a whole document. Module N stands before M and is empty, so that a sheet
// inside M can hold an instance of another module. moduleBody goes ahead of M's sheets, which is
// where the variant definitions are put.
QString InstanceFileWith(const QString& moduleBody, const QString& instances, const char* version = "9.6.2",
                 const QString& moduleSheets = QString())
{
  // The four-argument arg() fills the placeholders in one pass, so a percent sign inside an
  // inserted fragment is not taken for a placeholder. The numbers follow the argument order and
  // not the text order: %4, the sheets of M, comes before %3, the instances on the main sheet.
  return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<kelvo version=\"%1\">\n<drawing>\n<schematic>\n"
                        "<modules>\n<module name=\"N\"/>\n<module name=\"M\">\n%2<sheets>\n%4</sheets>\n</module>\n</modules>\n"
                        "<sheets>\n"
                        "<sheet>\n<moduleinsts>\n%3</moduleinsts>\n</sheet>\n</sheets>\n</schematic>\n</drawing>\n</kelvo>\n")
    .arg(QLatin1String(version), moduleBody, instances, moduleSheets);
}

// Result of a load. A null drawing means that the file was refused, and the report then tells why.
// The struct owns the drawing, so a pointer from Sheet() or Instance() is good only as long as the
// struct lives.
struct tInstanceFile {
  std::unique_ptr<oDrawing> drawing;
  QString report;
  // Sheets count from 1. Null passes through here and through Instance(), so a refused file ends
  // in a failed ASSERT_TRUE and not in a crash.
  oSheet* Sheet() const { return drawing ? drawing->GetSchematic()->GetSheet(1) : nullptr; }
  oModInst* Instance(const char* name) const { return Sheet() ? Sheet()->FindModInst(QLatin1String(name)) : nullptr; }
};

tInstanceFile LoadModInstFile(const QString& text)
{
  tInstanceFile loaded;
  loaded.drawing = LoadSchematicText(text, &loaded.report);
  return loaded;
}

// A drawing with module M (ports as (name, side, coordinate)) and its instance M1 at
// the point.
struct tPlacedInstance : tSchematicDrawing {
  oModule* module = nullptr;
  oModInst* instance = nullptr;

  // Builds from the outside in: the module enters the schematic, then its ports enter the module
  // in list order, and last the instance goes on the sheet. The list order matters to the hit
  // test, where the earlier of two ports at one point wins.
  explicit tPlacedInstance(std::initializer_list<std::tuple<const char*, int, int32_t>> ports = {}, tPoint at = tPoint(),
                   cRotation rotation = cRotation())
  {
    module = new oModule(Schematic());
    module->SetName(QStringLiteral("M"));
    Schematic()->Insert(module);
    for (const auto& [name, side, coord] : ports) {
      auto* port = new oPort(module);
      port->SetName(QLatin1String(name));
      port->AssignPlacement(side, coord);
      module->Insert(port);
    }
    instance = Place(QStringLiteral("M1"), at, rotation);
  }
  // Made outside the drawing, as the MODULE command makes it before it inserts it.
  oModInst* Place(const QString& name, tPoint at, cRotation rotation = cRotation())
  {
    // The instance starts without an owner, gets its values and only then its sheet. One made this
    // way already carries a NAME attribute, which the smashing and visitor tests rely on.
    auto* placed = new oModInst(nullptr);
    placed->Set(at.x, at.y, rotation, name, module, nullptr);
    placed->SetOwner(Sheet());
    Sheet()->Insert(placed);
    return placed;
  }
  oPort* Port(const char* name) const { return module->FindPort(QLatin1String(name)); }
  // Connection point of a port on the sheet. The port knows its place only in module coordinates,
  // so the point goes through the placement of the given instance; two instances of one module
  // give different points for the same port.
  tPoint PortPoint(const oModInst* placed, const char* name) const
  {
    int32_t x = 0, y = 0;
    Port(name)->GetCenter(x, y);
    cTransformation placement;
    placed->GetTransformation(placement);
    return placement.TransformPoint(tPoint(x, y));
  }
};

int CountInstanceAttributes(const oModInst* instance)
{
  int count = 0;
  // The iterator takes a non-const list, hence the cast; the loop only reads. Children that are
  // not attributes are passed over, so comparing this with Children().Count() shows whether other
  // children exist.
  for (cObjectListIterator it(const_cast<cObjectList&>(instance->GetChildren())); oAny* child = it.Current(); it.Next())
    count += child->ToAttribute() != nullptr;
  return count;
}

} // namespace o_modinst_test

using namespace o_modinst_test;

// ---- The moduleinst element ----

TEST(ModInstFile, AnInstanceAtR0WithoutOffsetVariantOrGroupWritesNameModuleXAndY)
{
  // Module and instance stand alone here, without a drawing. The module is declared first because
  // locals are destroyed in reverse order, so it outlives the instance that points to it.
  oModule module;
  module.SetName(QStringLiteral("M"));
  oModInst instance;
  instance.SetName(QStringLiteral("M1"));
  instance.SetModule(&module);
  instance.SetPlacement(kInstMm, -2 * kInstMm, cRotation());
  // Attributes at their default are left out: no offset at 0, no rot at R0, no modulevariant
  // without a variant. Coordinates are written in millimetres, so -640000 units become -2.
  EXPECT_EQ(TestObjects::WrittenXml(instance), QStringLiteral("<moduleinst name=\"M1\" module=\"M\" x=\"1\" y=\"-2\"/>\n"));
  auto* low = new oVariantDef(&module);
  low->SetName(QStringLiteral("LOW"));
  instance.SetVariantDef(low);
  instance.SetOffset(-100);
  // The mirror bit and the angle share one word; 2048 is half a turn, so this is written as MR180.
  instance.SetRotation(cRotation(cRotation::MirrorBit | 2048));
  EXPECT_EQ(TestObjects::WrittenXml(instance),
            QStringLiteral("<moduleinst name=\"M1\" module=\"M\" modulevariant=\"LOW\" x=\"1\" y=\"-2\" offset=\"-100\" "
                           "rot=\"MR180\"/>\n"));
  // The variant was not inserted into the module, so the test frees it itself.
  delete low;
}

// A bad value is not fatal: the instance still loads, the attribute keeps its default and the
// report names the value, the attribute and the tag. Offsets must be multiples of 100, and of the
// angles tried only multiples of 90 degrees pass. An unknown attribute is reported in the same
// way.
TEST(ModInstFile, BadValuesWarnAndKeepTheDefaults)
{
  struct Case {
    const char* attributes;
    int offset;
    uint16_t rotation;
    const char* warning; // empty: none
  };
  const Case cases[] = {
    {"offset=\"-100\"", -100, 0, ""},
    {"offset=\"150\"", 0, 0, "invalid value '150' for attribute 'offset' in tag <moduleinst>"},
    {"offset=\"x\"", 0, 0, "invalid value 'x' for attribute 'offset' in tag <moduleinst>"},
    {"rot=\"R45\"", 0, 0, "invalid value 'R45' for attribute 'rot' in tag <moduleinst>"},
    {"rot=\"R135\"", 0, 0, "invalid value 'R135' for attribute 'rot' in tag <moduleinst>"},
    {"rot=\"MR90\"", 0, cRotation::MirrorBit | 1024, ""},
    {"rot=\"SR180\"", 0, cRotation::SpinBit | 2048, ""},
    {"y=\"3000\"", 0, 0, "invalid value '3000' for attribute 'y' in tag <moduleinst>"},
    {"y=\"-2\"", 0, 0, ""},
    {"zoom=\"2\"", 0, 0, "unknown attribute 'zoom' in tag <moduleinst>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attributes);
    // The file spells the name m1 while the lookup asks for M1, so the case of a name in the file
    // does not matter for finding the instance.
    const tInstanceFile loaded = LoadModInstFile(InstanceFileWith(QString(), QStringLiteral("<moduleinst name=\"m1\" module=\"M\" x=\"1\" %1/>\n")
                                                      .arg(QLatin1String(c.attributes))));
    oModInst* instance = loaded.Instance("M1");
    ASSERT_TRUE(instance) << loaded.report.toStdString();
    EXPECT_EQ(instance->GetOffset(), c.offset);
    EXPECT_EQ(instance->GetRotation().word, c.rotation);
    int32_t x = 0, y = 0;
    instance->GetCenter(x, y);
    EXPECT_EQ(x, kInstMm);
    // strcmp gives 0 on a match, so -2 mm is expected just for the one case with a good y. In the
    // others, y="3000" included, y stays 0 while x keeps its 1 mm.
    EXPECT_EQ(y, strcmp(c.attributes, "y=\"-2\"") ? 0 : -2 * kInstMm) << "a bad coordinate keeps the default";
    if (*c.warning) {
      EXPECT_TRUE(loaded.report.contains(QLatin1String(c.warning))) << loaded.report.toStdString();
    } else {
      EXPECT_EQ(loaded.report, QString());
    }
  }
}

// VALUE is dropped on loading and NAME stays. An instance without attributes is left as it is from
// a 9.2.0 file, but one from a 9.1.3 file gets a NAME attribute unless it says smashed="yes",
// which states that the name was taken away on purpose.
TEST(ModInstFile, OnlyTheNameAttributeStaysAndOldFilesGetOne)
{
  struct Case {
    const char* version;
    const char* instance;
    int attributes;
  };
  const Case cases[] = {
    {"9.6.2", "<moduleinst name=\"M1\" module=\"M\" x=\"0\" y=\"0\">\n<attribute name=\"VALUE\" x=\"0\" y=\"0\" "
              "size=\"1.778\" layer=\"96\"/>\n<attribute name=\"NAME\" x=\"0\" y=\"0\" size=\"2.032\" layer=\"95\"/>\n"
              "</moduleinst>\n",
     1},
    {"9.6.2", "<moduleinst name=\"M1\" module=\"M\" x=\"0\" y=\"0\"/>\n", 0},
    {"9.2.0", "<moduleinst name=\"M1\" module=\"M\" x=\"0\" y=\"0\"/>\n", 0},
    {"9.1.3", "<moduleinst name=\"M1\" module=\"M\" x=\"0\" y=\"0\"/>\n", 1},
    {"9.1.3", "<moduleinst name=\"M1\" module=\"M\" x=\"0\" y=\"0\" smashed=\"no\"/>\n", 1},
    {"9.1.3", "<moduleinst name=\"M1\" module=\"M\" x=\"0\" y=\"0\" smashed=\"yes\"/>\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.version) + " " + c.instance);
    const tInstanceFile loaded = LoadModInstFile(InstanceFileWith(QString(), QLatin1String(c.instance), c.version));
    oModInst* instance = loaded.Instance("M1");
    ASSERT_TRUE(instance) << loaded.report.toStdString();
    EXPECT_EQ(CountInstanceAttributes(instance), c.attributes);
    // The count of all children equals the count of attributes, so nothing else was left hanging
    // on the instance.
    EXPECT_EQ(instance->GetChildren().Count(), c.attributes);
    EXPECT_EQ(instance->FindAttribute(QStringLiteral("NAME"), true) != nullptr, c.attributes == 1);
  }
}

// These errors refuse the whole file, in contrast to bad values, which only warn: a missing name,
// a name used twice, an unknown module, an unknown variant, and an offset other than 0 on an
// instance inside a module. The same offset of -100 is accepted on a sheet of the schematic.
TEST(ModInstFile, BrokenInstancesRefuseTheFile)
{
  const QString variants = QStringLiteral("<variantdefs>\n<variantdef name=\"LOW\"/>\n</variantdefs>\n");
  struct Case {
    const char* instances;
    const char* inModule; // module sheet content, or empty
    const char* error;
  };
  const Case cases[] = {
    {"<moduleinst module=\"M\" x=\"0\" y=\"0\"/>\n", "", "name"},
    {"<moduleinst name=\"A\" module=\"M\"/>\n<moduleinst name=\"A\" module=\"M\"/>\n", "", "A"},
    {"<moduleinst name=\"A\" module=\"X\"/>\n", "", "X"},
    {"<moduleinst name=\"A\" module=\"M\" modulevariant=\"HIGH\"/>\n", "", "HIGH"},
    {"", "<sheet>\n<moduleinsts>\n<moduleinst name=\"I\" module=\"M\" offset=\"-100\"/>\n</moduleinsts>\n</sheet>\n",
     "Invalid offset of Module instance 'I' in module 'M'."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.instances);
    const tInstanceFile loaded = LoadModInstFile(InstanceFileWith(variants, QLatin1String(c.instances), "9.6.2", QLatin1String(c.inModule)));
    EXPECT_FALSE(loaded.drawing);
    EXPECT_TRUE(loaded.report.contains(QLatin1String(c.error))) << loaded.report.toStdString();
  }
  // Offset 0 in a module and a known variant load.
  const tInstanceFile good =
    LoadModInstFile(InstanceFileWith(variants, QStringLiteral("<moduleinst name=\"A\" module=\"M\" modulevariant=\"low\"/>\n"), "9.6.2",
                  QStringLiteral("<sheet>\n<moduleinsts>\n<moduleinst name=\"I\" module=\"N\" offset=\"0\"/>\n"
                                 "</moduleinsts>\n</sheet>\n")));
  ASSERT_TRUE(good.drawing) << good.report.toStdString();
  // The file says "low" and the variant is called LOW; the reference still resolves, and the name
  // comes from the definition.
  EXPECT_EQ(good.Instance("A")->GetModuleVariantName(), QStringLiteral("LOW"));
}

// ---- Names, offsets and variants ----

TEST(ModInst, InfoTextNamesOffsetModuleAndVariantOrTheHitPort)
{
  // While a hit port is set, the info text describes that port in place of the instance. The port
  // has no direction assigned here and shows as "io". Offset and variant appear in the text only
  // once they are set.
  tPlacedInstance s({{"CLK", psLeft, 0}});
  auto* low = new oVariantDef(s.module);
  low->SetName(QStringLiteral("LOW"));
  s.module->Insert(low);
  EXPECT_EQ(s.instance->GetInfoText(), QStringLiteral("Module instance: M1, Module: M"));
  s.instance->SetOffset(200);
  s.instance->SetVariantDef(low);
  EXPECT_EQ(s.instance->GetInfoText(), QStringLiteral("Module instance: M1, Offset: 200, Module: M, Variant: LOW"));
  s.instance->SetHitPort(s.Port("CLK"));
  EXPECT_TRUE(s.instance->HasFlags(ofGrabbedPort));
  EXPECT_EQ(s.instance->GetInfoText(), QStringLiteral("Port: CLK, io"));
  // SetHitPort keeps the ofGrabbedPort flag in step with the pointer, so null must clear both.
  s.instance->SetHitPort(nullptr);
  EXPECT_FALSE(s.instance->HasFlags(ofGrabbedPort));
}

// Each change is one undo step, and the NAME attribute follows the instance's name in both
// directions, through ChangeName and through Undo.
TEST(ModInst, ChangesAreUndoableAndToldToTheProject)
{
  tPlacedInstance s;
  auto* low = new oVariantDef(s.module);
  low->SetName(QStringLiteral("LOW"));
  s.module->Insert(low);
  oAttribute* name = s.instance->FindAttribute(QStringLiteral("NAME"), true);
  ASSERT_TRUE(name);
  EXPECT_EQ(name->GetEffectiveValue(), QStringLiteral("M1"));
  s.recorder.events.clear();
  s.Step([&] { s.instance->ChangeName(QStringLiteral("AMP")); });
  // Setting the name it already has leaves no trace: there are three events for four steps, and
  // the third Undo further down takes back the first rename.
  s.Step([&] { s.instance->ChangeName(QStringLiteral("AMP")); });
  s.Step([&] { s.instance->ChangeOffset(300); });
  s.Step([&] { s.instance->ChangeModuleVariant(low); });
  EXPECT_EQ(s.recorder.events,
            (QStringList{QStringLiteral("12 ModInst "), QStringLiteral("12 ModInst "), QStringLiteral("13 ModInst ")}));
  EXPECT_EQ(s.instance->GetName(), QStringLiteral("AMP"));
  EXPECT_EQ(name->GetOwnValue(), QStringLiteral("AMP"));
  EXPECT_EQ(s.instance->GetOffset(), 300);
  EXPECT_EQ(s.instance->GetVariantDef(), low);
  // With an offset the number of the part is shifted: 300 + 5 turns R5 into R305, and X, which has
  // no number, becomes X300. A name that already has a colon gets the instance name in front
  // instead, and so does any name tried at offset 0, as the checks after the undo show.
  EXPECT_EQ(s.instance->DerivePartName(QStringLiteral("R5")), QStringLiteral("R305"));
  EXPECT_EQ(s.instance->DerivePartName(QStringLiteral("X")), QStringLiteral("X300"));
  EXPECT_EQ(s.instance->DerivePartName(QStringLiteral("A:R5")), QStringLiteral("AMP:A:R5"));
  // The two undos take back the variant and then the offset, since Undo runs from the latest step
  // to the earliest. The name is still AMP until the third one.
  s.Log().Undo(false);
  s.Log().Undo(false);
  EXPECT_EQ(s.instance->GetOffset(), 0);
  EXPECT_EQ(s.instance->GetVariantDef(), nullptr);
  EXPECT_EQ(s.instance->DerivePartName(QStringLiteral("R5")), QStringLiteral("AMP:R5"));
  s.Log().Undo(false);
  EXPECT_EQ(s.instance->GetName(), QStringLiteral("M1"));
  EXPECT_EQ(name->GetEffectiveValue(), QStringLiteral("M1"));
}

// Name, offset and variant are judged one by one: a refused value gives one message and makes the
// result false, but does not hold back the others. Names are checked against parts as well as
// instances, so R1 is refused like M2.
TEST(ModInst, ThePaintRollerRefusesATakenNameAndABadOffsetButAppliesTheRest)
{
  tPlacedInstance s;
  auto* low = new oVariantDef(s.module);
  low->SetName(QStringLiteral("LOW"));
  s.module->Insert(low);
  s.Place(QStringLiteral("M2"), tPoint(100 * kInstMm, 0));
  s.AddPart(QStringLiteral("R1"), s.AddDevice(QStringLiteral("R")));
  cMessageAnswers answers;
  struct Case {
    const char* name;
    int offset;
    bool result;
    const char* message;
    const char* newName;
    int newOffset;
  };
  // The cases build on each other, as one instance goes through them all. In the third, the offset
  // stays 0 because the second case set it; in the last, M1 is free again because the instance has
  // been called X since the third.
  const Case cases[] = {
    {"M2", 100, false, "Name 'M2' already exists!", "M1", 100},
    {"R1", 0, false, "Name 'R1' already exists!", "M1", 0},
    {"X", 150, false, "Offset must be a multiple of 100!", "X", 0},
    {"X", -100, true, "", "X", -100},
    {"M1", 0, true, "", "M1", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    answers.Clear();
    PrimitiveAttributeValues record;
    record.name = QLatin1String(c.name);
    // The name is a plain field, so it must be marked as present by hand; offset and variant go in
    // through setters. Index 1 is the module's first variant.
    record.Mark(pkName);
    record.SetOffset(c.offset);
    record.SetModuleVariantIndex(1);
    bool result = false;
    s.Step([&] { result = s.instance->ApplyPaintRoller(record); });
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(s.instance->GetName(), QLatin1String(c.newName));
    EXPECT_EQ(s.instance->GetOffset(), c.newOffset);
    EXPECT_EQ(s.instance->GetVariantDef(), low) << "the variant is applied whatever else fails";
    EXPECT_EQ(answers.Texts(), *c.message ? QStringList{QLatin1String(c.message)} : QStringList());
    // The marks are cleared for refused values too, so whoever holds the record afterwards does
    // not find these properties still waiting to be applied.
    EXPECT_FALSE(record.Has(pkName) || record.Has(pkOffset) || record.Has(pkModuleVariant));
    // The variant is taken away again so that the next case has to apply it afresh; otherwise LOW
    // would simply remain from the case before.
    s.Step([&] { s.instance->ChangeModuleVariant(nullptr); });
  }
}

// One record holds the properties of two objects. The module adds its own values, such as its
// width, but must not overwrite the name, or the record would say M where M1 is meant. In its
// short form it leaves out the description.
TEST(ModInst, PropertiesCarryTheInstanceAndTheModuleButKeepTheInstanceName)
{
  tPlacedInstance s({}, tPoint(2 * kInstMm, 3 * kInstMm), cRotation(1024));
  auto* low = new oVariantDef(s.module);
  low->SetName(QStringLiteral("LOW"));
  s.module->Insert(low);
  s.instance->SetVariantDef(low);
  s.instance->SetOffset(100);
  PrimitiveAttributeValues record;
  s.instance->GetProperties(record);
  for (int kind : {pkName, pkOffset, pkModuleVariant, pkPosition, pkX, pkY, pkRotation, pkModule})
    EXPECT_TRUE(record.Has(kind)) << kind;
  EXPECT_FALSE(record.Has(pkDescription)) << "the module gives its short form";
  EXPECT_EQ(record.name, QStringLiteral("M1"));
  EXPECT_EQ(record.GetOffset(), 100);
  EXPECT_EQ(record.GetModuleVariantIndex(), 1);
  EXPECT_EQ(record.x1, 2 * kInstMm);
  EXPECT_EQ(record.rotation, 1024);
  EXPECT_EQ(record.moduleDx, oModule::kDefaultDx);
  // CanChangeProperty is passed on for module properties, so an instance accepts pkModule although
  // the value is not its own.
  EXPECT_TRUE(s.instance->CanChangeProperty(pkModule)) << "asked of the module";
  EXPECT_FALSE(s.instance->CanChangeProperty(pkValue));
  EXPECT_TRUE(s.instance->GetSupportedProperties().Contains(pkMirror));
}

// Smash() discards a NAME attribute that was moved and makes a new one with default placement at
// the instance's origin: the old one was at (5, 5) mm, the fresh one is at (1, 1) mm. There is
// still one attribute afterwards, not two.
TEST(ModInst, SmashingReplacesTheNameAttributeByADefaultOne)
{
  tPlacedInstance s({}, tPoint(kInstMm, kInstMm), cRotation(2048));
  oAttribute* old = s.instance->FindAttribute(QStringLiteral("NAME"), true);
  ASSERT_TRUE(old);
  EXPECT_EQ(old->GetSize(), 650240);
  EXPECT_EQ(old->GetLayer(), 95);
  // The default attribute takes over the instance's rotation, here half a turn.
  EXPECT_EQ(old->GetRotation().word, 2048);
  EXPECT_EQ(old->GetAlignment(), alBottomCenter);
  s.Step([&] { old->SetOrigin(5 * kInstMm, 5 * kInstMm); });
  s.Step([&] { EXPECT_TRUE(s.instance->Smash()); });
  oAttribute* fresh = s.instance->FindAttribute(QStringLiteral("NAME"), true);
  ASSERT_TRUE(fresh);
  EXPECT_NE(fresh, old);
  EXPECT_EQ(CountInstanceAttributes(s.instance), 1);
  int32_t x = 0, y = 0;
  fresh->GetCenter(x, y);
  EXPECT_EQ(tPoint(x, y), tPoint(kInstMm, kInstMm));
}

// ---- Geometry ----

TEST(ModInstGeometry, TheHitTestTellsTheMiddleTheEdgesAndTheNearestPort)
{
  // 30.48 x 20.32 mm: the thirds are 10.16 and 6.773 mm.
  tPlacedInstance s({{"A", psRight, 0}, {"B", psRight, 0}, {"C", psTop, 0}});
  // Rounds instead of truncating, because a product such as 15.24 * 320000 may land just below the
  // whole number in floating point and would then miss by one unit.
  const auto mm = [](double v) { return int32_t(std::lround(v * kInstMm)); };
  struct Case {
    double x, y;
    int result;
    const char* port;
  };
  const Case cases[] = {
    {10.16, 6.77, 0, ""},        // inside both bands
    {10.2, 0, 0x10, ""},         // beyond the horizontal band, no port near
    {0, -6.8, 0x20, ""},
    {-14, -9, 0x30, ""},
    {19.0, 0, 0x80, "A"},        // A and B lie at (20.32, 0): the earlier wins
    {0, 15.24, 0x80, "C"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + " " + std::to_string(c.y));
    // The result is a bit mask: 0x10 for beyond the horizontal band, 0x20 for beyond the vertical
    // one, 0x30 for a corner, 0x80 for a port. A port wins over the edges: (19, 0) is far outside
    // the band, yet gives 0x80 because A is 1.32 mm away. Each call also sets or clears the hit
    // port.
    EXPECT_EQ(s.instance->HitTestPorts(tPoint(mm(c.x), mm(c.y))), c.result);
    EXPECT_EQ(s.instance->GetHitPort(), *c.port ? s.Port(c.port) : nullptr);
  }
  // A halved distance of exactly 812800 misses; one unit nearer hits.
  const tPoint a = s.PortPoint(s.instance, "A");
  EXPECT_EQ(s.instance->HitTestPorts(tPoint(a.x, a.y + 2 * 812800)), 0x10);
  // The limit is strict and applies to half the distance. 1625600 units halve to 812800 and miss;
  // it takes 2 units less to make the half one unit smaller.
  EXPECT_EQ(s.instance->HitTestPorts(tPoint(a.x, a.y + 2 * 812800 - 2)), 0x80);
}

// The frame box lies in sheet coordinates, so a quarter turn swaps its half width and half height.
// The bands belong to the unturned module, so a point is turned back before it is compared: (8, 0)
// mm becomes (0, -8) mm, which is beyond the 6.773 mm of the vertical band.
TEST(ModInstGeometry, ATurnedInstanceSwapsItsFrameButNotItsBands)
{
  tPlacedInstance s({}, tPoint(), cRotation(1024));
  const int32_t hw = oModule::kDefaultDx / 2, hh = oModule::kDefaultDy / 2, m = oModInst::kFrameMargin;
  EXPECT_EQ(s.instance->GetFrameBox(), cBox(-hh - m, -hw - m, hh + m, hw + m));
  // Turned back, (0, 12 mm) lies at x = 12 mm: beyond the width band of 10.16 mm.
  EXPECT_EQ(s.instance->HitTestPorts(tPoint(0, 12 * kInstMm)), 0x10);
  EXPECT_EQ(s.instance->HitTestPorts(tPoint(8 * kInstMm, 0)), 0x20);
  // The sides seen from the instance do not turn.
  EXPECT_EQ(s.instance->GetLeft(), -hw);
  EXPECT_EQ(s.instance->GetTop(), hh);
  // Without a module there is no size to ask for. The sides then fall back to fixed values, 15.24
  // mm to the right and 10.16 mm down, which an instance must cope with while its module is not
  // set.
  s.instance->SetModule(nullptr);
  EXPECT_EQ(s.instance->GetRight(), 4876800);
  EXPECT_EQ(s.instance->GetBottom(), -3251200);
}

// MarkAtPoint decides from the point what is grabbed, and TransformUndoable then acts on the
// marks: an edge resizes the module, a port slides along the frame, the middle moves the instance.
// The marks must be cleared between the drags, or the next one would start from the old grab.
TEST(ModInstGeometry, DraggingAnEdgeResizesTheModuleAndAPortSlidesAlongTheFrame)
{
  tPlacedInstance s({{"IN", psLeft, 0}}, tPoint(100 * kInstMm, 100 * kInstMm));
  s.instance->SetFlags(ofMarked);
  uint8_t partial = 0;
  const uint32_t edgeMode = 0x04000000;
  // The right edge: width twice the distance of the target from the centre.
  EXPECT_TRUE(s.instance->MarkAtPoint(114 * kInstMm, 100 * kInstMm, cLayerSet(), false, edgeMode, partial));
  EXPECT_EQ(s.instance->GetFlags() & ofPointMarks, 0x10u);
  EXPECT_EQ(partial, 1);
  // While an edge is marked the box covers the whole drawing area, since the result of the drag is
  // not bounded by the present frame.
  EXPECT_EQ(s.instance->GetBoundingBox(),
            cBox(-DrawingAreaLimit, -DrawingAreaLimit, DrawingAreaLimit, DrawingAreaLimit));
  // The target is 20 mm right of the centre, so the width becomes 40 mm. It is also 30 mm higher,
  // but only the horizontal edge mark is set, so the height does not change.
  s.Step([&] { s.instance->TransformUndoable(cTransformation(cRotation(), 120 * kInstMm, 130 * kInstMm), false); });
  EXPECT_EQ(s.module->GetDx(), 40 * kInstMm);
  EXPECT_EQ(s.module->GetDy(), oModule::kDefaultDy);
  s.instance->ClearFlags(0xFFF);

  // The port, grabbed near its connection point, goes to the top side.
  s.instance->SetFlags(ofMarked);
  const tPoint in = s.PortPoint(s.instance, "IN");
  EXPECT_TRUE(s.instance->MarkAtPoint(in.x + kInstMm, in.y, cLayerSet(), false, edgeMode, partial));
  EXPECT_EQ(s.instance->GetFlags() & ofPointMarks, 0x80u);
  EXPECT_EQ(s.instance->GetHitPort(), s.Port("IN"));
  // Seen from the centre the target is at (3, 40) mm, far above the frame, so the port changes to
  // the top side. Its coordinate along that side is the horizontal part, 3 mm.
  s.Step([&] { s.instance->TransformUndoable(cTransformation(cRotation(), 103 * kInstMm, 140 * kInstMm), false); });
  EXPECT_EQ(s.Port("IN")->GetSide(), psTop);
  EXPECT_EQ(s.Port("IN")->GetCoord(), 3 * kInstMm);
  s.instance->ClearFlags(0xFFF);

  // The middle marks the whole instance, which moves.
  s.instance->SetFlags(ofMarked);
  EXPECT_TRUE(s.instance->MarkAtPoint(100 * kInstMm, 100 * kInstMm, cLayerSet(), false, edgeMode, partial));
  // All four point marks together stand for the whole instance, which is why this drag takes the
  // transformation as it is, with its rotation.
  EXPECT_EQ(s.instance->GetFlags() & ofPointMarks, 0xF0u);
  cTransformation move;
  move.Init(cRotation(1024), 110 * kInstMm, 100 * kInstMm, 100 * kInstMm, 100 * kInstMm);
  s.Step([&] { s.instance->TransformUndoable(move, false); });
  int32_t x = 0, y = 0;
  s.instance->GetCenter(x, y);
  EXPECT_EQ(tPoint(x, y), tPoint(110 * kInstMm, 100 * kInstMm));
  EXPECT_EQ(s.instance->GetRotation().word, 1024);
  // Three undos for three drags, latest first. Resizing and port moves are undone in the module,
  // the last drag in the instance.
  s.Log().Undo(false);
  s.Log().Undo(false);
  s.Log().Undo(false);
  EXPECT_EQ(s.module->GetDx(), oModule::kDefaultDx);
  EXPECT_EQ(s.Port("IN")->GetSide(), psLeft);
  s.instance->GetCenter(x, y);
  EXPECT_EQ(tPoint(x, y), tPoint(100 * kInstMm, 100 * kInstMm));
}

// ---- Drawing ----

namespace o_modinst_test {

// Counts by kind and layer together, so lines or texts on other layers do not disturb a figure
// that is expected for one layer.
int CountCallsOn(const TestObjects::tRecordingDevice& device, const char* kind, int layer)
{
  int count = 0;
  for (const auto& call : device.calls)
    count += call.kind == QLatin1String(kind) && call.layer == layer;
  return count;
}

} // namespace o_modinst_test

// Layer 90 governs the frame, the origin cross and the stubs with their arrows. Names on layer 95
// and the port markers on layer 93 are drawn by their own layers and stay when 90 is switched off.
TEST(ModInstDrawing, TheFrameFollowsLayer90WhilePortsAndTheNameAlwaysDraw)
{
  tPlacedInstance s({{"IN", psLeft, 0}});
  cDrawingSettings& settings = s.drawing.GetSettings();
  for (int layer : {90, 93, 95})
    settings.GetLayerInfo().flags[layer] |= 0x07;
  TestObjects::tRecordingDevice shown;
  shown.drawEverything = true;
  s.instance->Draw(shown, &settings, IdentityTransformation);
  // Four frame lines, the origin cross, the port's stub and the strokes of its two arrows.
  EXPECT_EQ(CountCallsOn(shown, "Line", 90), 4 + 2 + 1 + 4);
  EXPECT_EQ(CountCallsOn(shown, "Text", 95), 2) << "the NAME attribute and the port name";

  settings.GetLayerInfo().flags[90] &= ~0x07;
  TestObjects::tRecordingDevice hidden;
  hidden.drawEverything = true;
  s.instance->Draw(hidden, &settings, IdentityTransformation);
  EXPECT_EQ(CountCallsOn(hidden, "Line", 90), 0) << "no frame, no cross, no stub";
  EXPECT_EQ(CountCallsOn(hidden, "Text", 95), 2);
  EXPECT_EQ(CountCallsOn(hidden, "Circle", 93), 1);

  cFrameCollector collector;
  s.instance->DrawOrCollect(&collector, nullptr, &settings, IdentityTransformation);
  // The collector gets only what belongs to the instance itself: the four frame wires if layer 90
  // is shown, and the NAME text. The port's name is not among the texts, although drawing on a
  // device shows it.
  EXPECT_TRUE(collector.wires.empty());
  ASSERT_EQ(collector.texts.size(), 1u);
  EXPECT_EQ(collector.texts[0]->GetText(), QStringLiteral("M1"));
  settings.GetLayerInfo().flags[90] |= 0x07;
  cFrameCollector frame;
  s.instance->DrawOrCollect(&frame, nullptr, &settings, IdentityTransformation);
  EXPECT_EQ(frame.wires.size(), 4u);
}

// Half of 0 and, in whole numbers, half of 1 are both 0, which would shrink the frame to a point.
// The half sizes are therefore at least 1, giving corners at -1 and 1. The wires start at the
// lower left and run counterclockwise.
TEST(ModInstDrawing, AModuleNarrowerThanTwoUnitsIsDrawnTwoWide)
{
  tPlacedInstance s;
  s.module->SetDx(0);
  s.module->SetDy(1);
  cDrawingSettings& settings = s.drawing.GetSettings();
  settings.GetLayerInfo().flags[90] |= 0x07;
  cFrameCollector frame;
  s.instance->DrawOrCollect(&frame, nullptr, &settings, IdentityTransformation);
  ASSERT_EQ(frame.wires.size(), 4u);
  EXPECT_EQ(frame.wires[0]->GetEndPoint(false), tPoint(-1, -1));
  EXPECT_EQ(frame.wires[0]->GetEndPoint(true), tPoint(1, -1));
  EXPECT_EQ(frame.wires[1]->GetEndPoint(true), tPoint(1, 1));
}

// ---- Name check modes ----

TEST(ModInstNames, ModulesAndInstancesReserveTheAmpersandWithOrWithoutAPartner)
{
  // One schematic gets a board as partner through the project, while the fixture's schematic has
  // none. The mode must be the same for both. It does depend on the name for an instance, where
  // "M&2" yields the plain mode, but not for the module, where "M&1" still reserves the ampersand.
  oProject project;
  auto* board = new oDrawing;
  auto* schematic = new oDrawing;
  board->InitNewDrawing(QStringLiteral("x"), emBoard);
  schematic->InitNewDrawing(QStringLiteral("x"), emSchematic);
  project.SetBoard(board);
  project.SetSchematic(schematic);
  auto* module = new oModule(schematic->GetSchematic());
  schematic->GetSchematic()->Insert(module);
  auto* paired = new oModInst(schematic->GetSchematic()->GetSheet(1));
  schematic->GetSchematic()->GetSheet(1)->Insert(paired);
  tPlacedInstance lone;
  struct Case {
    const char* what;
    oAny* object;
    const char* name;
    int mode;
  };
  const Case cases[] = {
    {"module", module, "M&1", ncmNoAmpersand},
    {"instance of a schematic with a board", paired, "M2", ncmNoAmpersand},
    {"instance of a schematic without a board", lone.instance, "M2", ncmNoAmpersand},
    {"instance given a name with &", lone.instance, "M&2", ncmPlain},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GetNameCheckMode(c.object, QLatin1String(c.name)), c.mode) << c.what;
  // The setter hands back the drawing it replaces, and the test deletes it. Passing null first
  // detaches the drawing, so that the project no longer refers to it.
  delete project.SetBoard(nullptr);
  delete project.SetSchematic(nullptr);
}

// Compares the recorded calls with worked coordinates. On a Line call x and y are the start, a and
// b the end, and ratio holds the width.
TEST(ModInstDrawing, APortDrawsItsStubArrowsNameAndMarkerReadingInward)
{
  tPlacedInstance s({{"IN", psLeft, 0}, {"OUT", psRight, 0}});
  s.Port("IN")->SetDirection(1);  // in
  s.Port("OUT")->SetDirection(2); // out
  cDrawingSettings& settings = s.drawing.GetSettings();
  for (int layer : {90, 93, 95})
    settings.GetLayerInfo().flags[layer] |= 0x07;
  TestObjects::tRecordingDevice device;
  device.drawEverything = true;
  const auto mm = [](double v) { return int32_t(std::lround(v * kInstMm)); };
  // A thousandth of an inch: 0.0254 * 320000 = 8128.
  const int32_t mil = 8128;
  const int32_t width = OptionVariables.netWireWidth;
  s.instance->Draw(device, &settings, IdentityTransformation);
  QStringList lines;
  for (const auto& call : device.Of(QStringLiteral("Line")))
    lines << QStringLiteral("%1,%2-%3,%4/%5").arg(call.x).arg(call.y).arg(call.a).arg(call.b).arg(call.ratio);
  const auto line = [](int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t w) {
    return QStringLiteral("%1,%2-%3,%4/%5").arg(x1).arg(y1).arg(x2).arg(y2).arg(w);
  };
  // IN: the stub from the connection point to the frame, and the arrow whose tip points
  // at the frame (70 mil from the stub's middle towards it).
  const int32_t p = mm(-20.32), q = p + 100 * mil;
  EXPECT_TRUE(lines.contains(line(p, 0, mm(-15.24), 0, width))) << lines.join(QLatin1Char(' ')).toStdString();
  EXPECT_TRUE(lines.contains(line(q + 70 * mil, 0, q + 20 * mil, 20 * mil, width)));
  EXPECT_TRUE(lines.contains(line(q + 70 * mil, 0, q + 20 * mil, -20 * mil, width)));
  // OUT: the tip points away from the frame.
  const int32_t r = mm(20.32) - 100 * mil;
  EXPECT_TRUE(lines.contains(line(r + 70 * mil, 0, r + 20 * mil, -20 * mil, width)));
  // The same arrow pointing inward must be missing, since a port with one direction gets one arrow
  // and only "io" gets both.
  EXPECT_FALSE(lines.contains(line(r - 70 * mil, 0, r - 20 * mil, 20 * mil, width)));
  // The names start 0.7112 mm inside the frame and read inward.
  std::map<QString, tPoint> names;
  std::map<QString, uint16_t> turns;
  for (const auto& call : device.Of(QStringLiteral("Text")))
    if (call.layer == 95) {
      names[call.text] = tPoint(call.x, call.y);
      turns[call.text] = call.rotation;
    }
  // 5.08 mm of stub plus 0.7112 mm give 5.7912 mm from the connection point. On the right side the
  // text is turned by 2048, so its shift across the line changes sign, from -0.762 to 0.762 mm.
  EXPECT_EQ(names[QStringLiteral("IN")], tPoint(mm(-20.32 + 5.7912), mm(-0.762)));
  EXPECT_EQ(turns[QStringLiteral("IN")], 0);
  EXPECT_EQ(names[QStringLiteral("OUT")], tPoint(mm(20.32 - 5.7912), mm(0.762)));
  EXPECT_EQ(turns[QStringLiteral("OUT")], 2048);
  // The direction keywords and the marker circles on the Pins layer.
  QStringList keywords;
  for (const auto& call : device.Of(QStringLiteral("Text")))
    if (call.layer == 93)
      keywords << call.text;
  // Sorted so that the check does not hang on the order in which the ports are drawn.
  keywords.sort();
  EXPECT_EQ(keywords, (QStringList{QStringLiteral("in"), QStringLiteral("out")}));
  EXPECT_EQ(CountCallsOn(device, "Circle", 93), 2);
  // A bus port's stub is 0.762 mm wide.
  s.Port("OUT")->SetName(QStringLiteral("D[0..3]"));
  TestObjects::tRecordingDevice bus;
  bus.drawEverything = true;
  s.instance->Draw(bus, &settings, IdentityTransformation);
  bool wide = false;
  for (const auto& call : bus.Of(QStringLiteral("Line")))
    wide = wide || (call.x == mm(20.32) && call.a == mm(15.24) && call.ratio == 243840);
  EXPECT_TRUE(wide);
}

TEST(ModInstGeometry, PickingMeasuresToTheOutlineAndToNearPorts)
{
  tPlacedInstance s({{"IN", psLeft, 0}});
  const auto mm = [](double v) { return int32_t(std::lround(v * kInstMm)); };
  struct Case {
    double x, y;
    int32_t distance;
  };
  const Case cases[] = {
    {16.24, 0, mm(1)},          // 1 mm outside the right edge
    {-19.32, 0, mm(1)},         // near the left edge, nearer still to the port
    {10, 0, mm(5.24)},          // inside: the distance to the nearest edge
    {0, 0, 0},                  // at the origin
  };
  for (const Case& c : cases) {
    cPickList picks;
    picks.Run(mm(c.x), mm(c.y), s.Sheet(), nullptr, 0, pkSelf, 100 * kInstMm, 100 * kInstMm);
    // Stays -1 if the instance is not among the candidates, which no expected distance can match.
    int32_t found = -1;
    for (const auto& [distance, object] : picks.GetCandidates())
      if (object == s.instance)
        found = distance;
    EXPECT_EQ(found, c.distance) << c.x << " " << c.y;
    // Picking measures to the ports but must not grab one, so the hit port remains empty.
    EXPECT_EQ(s.instance->GetHitPort(), nullptr);
  }
}

TEST(ModInstGeometry, AnAreaSelectsTheInstanceByItsOrigin)
{
  tPlacedInstance s({}, tPoint(10 * kInstMm, 10 * kInstMm));
  const uint8_t* layers = s.drawing.GetSettings().GetLayerInfo().flags;
  tContourList around(NewContour(16));
  around->SetRectangle(0, 0, 20 * kInstMm, 20 * kInstMm);
  EXPECT_EQ(s.instance->SelectInPolygon(0, 20 * kInstMm, 0, 20 * kInstMm, around.get(), layers, false),
            uint32_t(ofContainsSelected));
  EXPECT_TRUE(s.instance->HasFlags(ofSelected));
  tContourList beside(NewContour(16));
  beside->SetRectangle(11 * kInstMm, 0, 20 * kInstMm, 20 * kInstMm);
  EXPECT_EQ(s.instance->SelectInPolygon(11 * kInstMm, 20 * kInstMm, 0, 20 * kInstMm, beside.get(), layers, false), 0u);
  EXPECT_FALSE(s.instance->HasFlags(ofSelected)) << "the frame alone does not count";
}

// What Visit returns decides only whether the children are shown; Accept returns true in both
// cases. A visitor that needs the NAME attribute must therefore return true for the instance.
TEST(ModInst, AVisitorGoesIntoTheInstanceOnlyWhenItAsks)
{
  // Records what it is shown and enters module instances only when told to.
  struct tVisitor : cDecomposer {
    bool entersInstances = false;
    QStringList seen;
    bool Visit(oAny* object, const cTransformation&) override
    {
      seen << object->GetTypeName();
      return object->ToModInst() && entersInstances;
    }
  };
  tPlacedInstance s;
  ASSERT_EQ(CountInstanceAttributes(s.instance), 1);
  tVisitor skipping;
  EXPECT_TRUE(s.instance->Accept(skipping, IdentityTransformation));
  EXPECT_EQ(skipping.seen, QStringList{QStringLiteral("ModInst")});
  tVisitor entering;
  entering.entersInstances = true;
  EXPECT_TRUE(s.instance->Accept(entering, IdentityTransformation));
  EXPECT_EQ(entering.seen, (QStringList{QStringLiteral("ModInst"), QStringLiteral("Attribute")}));

  // The schematic's selectable objects therefore hold the instance and its NAME.
  s.Step([&] { s.instance->ChangeName(QStringLiteral("AMP1")); });
  std::vector<oAny*> objects;
  s.Schematic()->GetAllSelectableObjects(objects);
  EXPECT_NE(std::find(objects.begin(), objects.end(), s.instance), objects.end());
  EXPECT_NE(std::find(objects.begin(), objects.end(), s.instance->FindAttribute(QStringLiteral("NAME"), false)),
            objects.end());
}
