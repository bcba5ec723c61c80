// Gate and module instances as names resolve them: the part names that module instances
// reserve, attribute references typed by the user, and what a copy takes along.
#include "model/o_instan.h"

#include "UI/Inspector/PropertySet.h"
#include "geometry/decomposer.h"
#include "message_answers.h"
#include "model/o_attribute.h"
#include "model/o_modinst.h"
#include "model/o_module.h"
#include "model/o_bus.h"
#include "model/o_pinref.h"
#include "model/o_spicepinmapping.h"
#include "model/o_text.h"
#include "model/o_variant.h"
#include "model/parsexml.h"
#include "model/properties.h"

#include "recording_device.h"
#include "test_schematic.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <memory>
#include <utility>

namespace o_instan_refs_test {

using TestSchematic::tSchematicDrawing;

// A schematic with module M (part R1 placed on its sheet) instantiated as M1 with the
// offset 100 on the top sheet, and a top part C1 placed there; all gates of device set R.
struct tOffsetDesign : tSchematicDrawing {
  // Module M and its instance M1 are separate objects: the part R1 exists once, inside the module,
  // and M1 adds its offset to the number. On the top level that part therefore takes up the name
  // R101.
  oModule* module = nullptr;
  oModInst* instance = nullptr;
  oInstance* moduleGate = nullptr;
  oInstance* topGate = nullptr;
  oDevice* device = nullptr;

  tOffsetDesign()
  {
    device = AddDevice(QStringLiteral("R"));
    AddGate(device->GetDeviceSet(), QStringLiteral("G$1"), AddSymbol(device), addNext);
    module = new oModule(Schematic());
    module->SetName(QStringLiteral("M"));
    Schematic()->Insert(module);
    auto* moduleSheet = new oSheet(module);
    module->Insert(moduleSheet);
    // The module's gate sits on the module's own sheet and its part belongs to the module, whereas
    // topGate below uses the schematic and its first sheet. The same helper serves both because it
    // takes the owner of the part and the sheet of the gate separately.
    moduleGate = PlaceIn(module, moduleSheet, QStringLiteral("R1"));
    instance = new oModInst(Sheet());
    instance->SetName(QStringLiteral("M1"));
    instance->SetModule(module);
    instance->SetOffset(100);
    Sheet()->Insert(instance);
    topGate = PlaceIn(Schematic(), Sheet(), QStringLiteral("C1"));
  }
  oInstance* PlaceIn(oSchematicBase* owner, oSheet* sheet, const QString& name)
  {
    auto* part = new oPart(owner);
    part->SetName(name);
    part->SetDevice(device);
    // The part is inserted before the gate refers to it. Both need the device: the part to know
    // its device set, the gate to find G$1 in it.
    owner->Insert(part);
    auto* gate = new oInstance(sheet);
    gate->Set(0, 0, cRotation(), part, device->GetDeviceSet()->FindGate(QStringLiteral("G$1")));
    // An instance that is already marked as smashed is left with the children it has, here none,
    // so the tests start from a bare gate.
    gate->MarkSmashed();
    sheet->Insert(gate);
    return gate;
  }
};

} // namespace o_instan_refs_test

using namespace o_instan_refs_test;

TEST(InstancePaintRoller, ANameThatAModuleInstanceGivesAModulePartIsRefusedNamingTheInstance)
{
  tOffsetDesign s;
  // Occupies R105 on the top level. That one name serves two cases: a direct clash for a top part,
  // and a clash by way of the offset for the module part, where 5 + 100 = 105.
  oPart* extra = s.PlaceIn(s.Schematic(), s.Sheet(), QStringLiteral("R105"))->GetPart();
  const struct {
    bool inModule;
    const char* name;
    const char* message; // empty: renamed
  } cases[] = {
    // R101 is what M1 makes of the module's R1.
    {false, "R101", "Name 'R101' leads to a name conflict with 'R1' due to module instance 'M1'!"},
    {false, "R105", "Name 'R105' already exists!"},
    // Inside the module R5 would be R105 on the top level, which C1's neighbour holds.
    {true, "R5", "Name 'R5' leads to a name conflict with 'R105' due to module instance 'M1'!"},
    {false, "C7", ""},
    {true, "R7", ""},
  };
  // The checks run in both directions. Renaming a top part to R101 collides with what M1 makes of
  // R1, and renaming the module part to R5 collides with a top part after the offset is added. R7
  // would become R107, which is free, so it goes through. The message names the other part as it
  // is called in its own place, R1 in the first case and R105 in the other.
  for (const auto& c : cases) {
    oInstance* gate = c.inModule ? s.moduleGate : s.topGate;
    // The name is copied before the step, because the part itself may carry the new one
    // afterwards.
    const QString before = gate->GetPart()->GetName();
    cMessageAnswers answers;
    PrimitiveAttributeValues record;
    record.Mark(pkName);
    record.name = QLatin1String(c.name);
    bool applied = false;
    s.Step([&] { applied = gate->ApplyPaintRoller(record); });
    const bool renamed = *c.message == 0;
    EXPECT_EQ(applied, renamed) << c.name;
    EXPECT_EQ(gate->GetPart()->GetName(), renamed ? QLatin1String(c.name) : before) << c.name;
    EXPECT_EQ(answers.Texts(), renamed ? QStringList() : QStringList{QLatin1String(c.message)}) << c.name;
    // Undone after a successful rename alone, so that the next case starts from R1 and C1 again. A
    // refused rename has left the name as it was, which the check below confirms for both
    // outcomes.
    if (renamed)
      s.Log().Undo(false);
    EXPECT_EQ(gate->GetPart()->GetName(), before) << c.name;
  }
  EXPECT_EQ(extra->GetName(), QStringLiteral("R105"));
}

TEST(SheetLookups, AttributesOfModuleInstancesAreFoundByInstanceNameAndAttributeName)
{
  QFile file(TestSchematic::SchematicDataPath("modules.sch"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  QString report;
  auto drawing = TestSchematic::LoadSchematicText(QString::fromUtf8(file.readAll()), &report);
  ASSERT_TRUE(drawing) << report.toStdString();
  oSheet* sheet = drawing->GetSchematic()->GetSheet(1);
  oModInst* a1 = sheet->FindModInst(QStringLiteral("A1"));
  ASSERT_TRUE(a1);
  oAttribute* name = a1->FindAttribute(QStringLiteral("NAME"), true);
  ASSERT_TRUE(name);
  EXPECT_EQ(a1->FindAttribute(QString(), true), nullptr);
  // The lookup by name below depends on this: the same attribute with display 0 is refused with a
  // message of its own, as the end of the test shows.
  ASSERT_NE(name->GetDisplay(), 0);

  const struct {
    const char* name;
    oAny* expected;
    const char* message;
  } names[] = {
    {"A1", a1, ""},
    {"A1>NAME", name, ""},
    {"A1>X", nullptr, "Module instance 'A1' has no attribute or accessible placeholder 'X'"},
    {"A1>name", nullptr, "Module instance 'A1' has no attribute or accessible placeholder 'name'"},
    {"A3>NAME", nullptr, "Unknown part: A3>NAME"},
    {">A1", nullptr, "Unknown part: >A1"},
  };
  // The text before the '>' picks the instance and the text after it the attribute. Attribute
  // names are compared with their case, so NAME is found and name is not. If no instance matches,
  // as with A3 or with nothing before the '>', the message quotes the whole input. A successful
  // lookup leaves the message empty, which is why it is declared anew in the loop.
  for (const auto& c : names) {
    QString message;
    EXPECT_EQ(sheet->FindObjectByName(QLatin1String(c.name), message), c.expected) << c.name;
    EXPECT_EQ(message, QLatin1String(c.message)) << c.name;
  }
  // Hiding the attribute changes the answer from found to "not visible". This is a different
  // message from the one for a missing attribute, so the user learns that the name itself was
  // right.
  name->SetDisplay(0);
  QString message;
  EXPECT_EQ(sheet->FindObjectByName(QStringLiteral("A1>NAME"), message), nullptr);
  EXPECT_EQ(message, QStringLiteral("Attribute 'NAME' of module instance 'A1' is not visible"));
}

namespace o_instan_refs_test {

// Parts R1 and R2 of device set R placed on the sheet, a net joining pin 1 of each, an
// unused device set C in the library, and the variant definitions V1 (R1 has an entry)
// and V2.
struct tCopyDesign : tSchematicDrawing {
  oInstance* r1 = nullptr;
  oInstance* r2 = nullptr;
  // The two references lie in the same segment but belong to different gates. The copy test marks
  // both and expects the one whose gate is unmarked to drop out.
  oPinRef* toR1 = nullptr;
  oPinRef* toR2 = nullptr;
  oNet* net = nullptr;

  tCopyDesign()
  {
    oDevice* device = AddDevice(QStringLiteral("R"));
    AddGate(device->GetDeviceSet(), QStringLiteral("G$1"), AddSymbol(device), addNext);
    AddDevice(QStringLiteral("C"));
    r1 = Place(AddPart(QStringLiteral("R1"), device), QStringLiteral("G$1"), 0, 0, cRotation());
    r2 = Place(AddPart(QStringLiteral("R2"), device), QStringLiteral("G$1"), 3200000, 0, cRotation());
    // Gives R1 a child of its own, so that the tests can see whether marks travel down from the
    // gate and whether the copy brings the attribute along.
    auto* name = new oAttribute(r1);
    name->Set(0, 320000, 100, 8, 0, cRotation(), 95, 0, QStringLiteral("NAME"), QString(), 1);
    r1->Insert(name);
    net = AddNet(QStringLiteral("N$1"));
    oSegment* segment = net->GetChildren().First()->ToSegment();
    toR1 = Connect(segment, r1);
    toR2 = Connect(segment, r2);
    // Keeps the first definition, V1, for the entry made below. V2 stays without an entry and is
    // the one that a copy has to leave out.
    oVariantDef* v1 = nullptr;
    for (const char* variant : {"V1", "V2"}) {
      auto* definition = new oVariantDef(Schematic());
      definition->SetName(QLatin1String(variant));
      Schematic()->Insert(definition);
      if (!v1)
        v1 = definition;
    }
    auto* entry = new oVariant(r1->GetPart());
    // The entry belongs to the part and points to the definition V1. The false reads back as
    // populate="no" in the written file, and 10k is the value that the part has in this variant.
    entry->Init(v1, false, QStringLiteral("10k"), QString());
    r1->GetPart()->Insert(entry);
  }
  // Looks pin 1 up in the symbol of the instance's own gate, so the reference joins an instance
  // with a pin that it really has. The reference is set before it is inserted into the segment.
  oPinRef* Connect(oSegment* segment, oInstance* instance)
  {
    auto* reference = new oPinRef(segment);
    reference->Set(instance, instance->GetGate()->GetSymbol()->FindPin(QStringLiteral("1")));
    segment->Insert(reference);
    return reference;
  }
  // What a copy of the marked objects reads back as.
  std::unique_ptr<oDrawing> Copy(QString* written = nullptr)
  {
    // Has to run before the writing: it spreads the marks from the gates to whatever they need,
    // such as parts and library objects, and it takes the mark from references whose gate is not
    // marked. The caller sets the first marks itself.
    Sheet()->SelectContents();
    QString text;
    {
      // The writer lives in a block of its own and is gone before the text is handed out or read.
      cXmlWriter writer(&text, true);
      drawing.WriteXmlDocument(writer, false);
    }
    // Handed out before the text is loaded again, so the caller has it to inspect even if loading
    // fails.
    if (written)
      *written = text;
    QString report;
    auto copy = TestSchematic::LoadSchematicText(text, &report);
    // EXPECT and not ASSERT, because GoogleTest's ASSERT macros return without a value and cannot
    // be used in a function that returns one. The result can therefore be null, and the caller
    // tests it before use.
    EXPECT_TRUE(copy) << report.toStdString() << text.toStdString();
    return copy;
  }
};

} // namespace o_instan_refs_test

TEST(InstanceCopy, AMarkedGateTakesItsPartLibraryObjectsAndVariantEntriesAlong)
{
  tCopyDesign s;
  // The net and both references marked, as a selection of everything would leave them,
  // but of the gates only R1.
  s.r1->SetFlags(ofSelected);
  // Sheet and net are containers here, so they are flagged as holding something selected and not
  // as selected themselves. The segment and its children get the full mark in the next statement.
  for (oAny* object : {static_cast<oAny*>(s.Sheet()), static_cast<oAny*>(s.net)})
    object->SetFlags(ofContainsSelected);
  s.net->GetChildren().First()->SetFlagsRecursive(ofSelected, true);

  QString written;
  std::unique_ptr<oDrawing> copy = s.Copy(&written);
  ASSERT_TRUE(copy);
  // These flags are read from the source design after Copy has run. R1's reference keeps the mark
  // set above, R2's has lost it, and the NAME attribute has received one from its gate.
  EXPECT_TRUE(s.toR1->HasFlags(ofSelected));
  EXPECT_FALSE(s.toR2->HasFlags(ofSelectionTest)) << "a reference goes only with its gate";
  EXPECT_TRUE(s.r1->GetChildren().First()->HasFlags(ofContainsSelected));

  oSchematic* schematic = copy->GetSchematic();
  EXPECT_TRUE(schematic->FindPart(QStringLiteral("R1")));
  EXPECT_FALSE(schematic->FindPart(QStringLiteral("R2")));
  oSheet* sheet = schematic->GetSheet(1);
  ASSERT_TRUE(sheet);
  oInstance* gate = sheet->FindInstanceByFullName(QStringLiteral("R1"));
  ASSERT_TRUE(gate);
  // The child is the NAME attribute. It comes back from the file and is not doubled on reading.
  EXPECT_EQ(gate->GetChildren().Count(), 1);
  EXPECT_EQ(gate->GetGate()->GetSymbol()->GetName(), QStringLiteral("S"));
  EXPECT_TRUE(written.contains(QLatin1String("<deviceset name=\"R\"")));
  EXPECT_FALSE(written.contains(QLatin1String("<deviceset name=\"C\""))) << "only what the part uses";
  // V1 is written because R1 has an entry for it. V2 has no entry at any copied part, so its name
  // must not turn up anywhere in the text.
  EXPECT_TRUE(written.contains(QLatin1String("<variantdef name=\"V1\"/>")));
  EXPECT_FALSE(written.contains(QLatin1String("\"V2\"")));
  EXPECT_TRUE(written.contains(QLatin1String("<variant name=\"V1\" populate=\"no\" value=\"10k\"/>"))) << written.toStdString();
  EXPECT_TRUE(written.contains(QLatin1String("<pinref part=\"R1\" gate=\"G$1\" pin=\"1\"/>")));
  EXPECT_FALSE(written.contains(QLatin1String("part=\"R2\"")));
}

TEST(InstanceCopy, AnUnmarkedGateMarksNothingAndAModulePartMarksItsModule)
{
  {
    tCopyDesign s;
    s.Sheet()->SetFlags(ofContainsSelected);
    // The sheet is flagged, but neither gate is. The spreading begins at marked gates, so part,
    // device set and attribute stay without a mark.
    s.Sheet()->SelectContents();
    EXPECT_FALSE(s.r1->GetPart()->HasFlags(ofAllSelection));
    EXPECT_FALSE(s.r1->GetPart()->GetDeviceSet()->HasFlags(ofAllSelection));
    EXPECT_FALSE(s.r1->GetChildren().First()->HasFlags(ofAllSelection));
  }
  tOffsetDesign s;
  // Marked through a group counts as marked.
  s.moduleGate->SetFlags(ofGroupSelected);
  s.moduleGate->SelectContents();
  // The marks run from the gate to everything it needs. Gate and symbol are taken whole and get
  // ofSelected, while part, module and library are flagged as holding something selected. The part
  // of C1, which is unrelated, must stay unflagged although it uses the same device.
  EXPECT_TRUE(s.moduleGate->GetPart()->HasFlags(ofContainsSelected));
  EXPECT_TRUE(s.module->HasFlags(ofContainsSelected));
  EXPECT_TRUE(s.moduleGate->GetGate()->HasFlags(ofSelected));
  EXPECT_TRUE(s.moduleGate->GetGate()->GetSymbol()->HasFlags(ofSelected));
  EXPECT_TRUE(s.moduleGate->GetGate()->GetSymbol()->GetLibrary()->HasFlags(ofContainsSelected));
  EXPECT_FALSE(s.topGate->GetPart()->HasFlags(ofAllSelection));
}

namespace o_instan_refs_test {

// Device sets R (one gate G$1), IC (gates A and B) and U (gate G and the request gate
// PWR), all on symbol S with the placeholders >NAME and >VALUE; R1, IC1A, U1 and U1PWR
// placed on sheet 1, and a net on sheet 1 with a pin reference in each of two segments.
struct tNamedGates : tSchematicDrawing {
  // The order matters to the tests that use an index: 0 is R1, 1 is IC1 gate A, 2 is U1 gate G and
  // 3 is U1 gate PWR.
  std::vector<oInstance*> gates;
  oNet* net = nullptr;

  tNamedGates() : tSchematicDrawing(2)
  {
    oDevice* r = AddDevice(QStringLiteral("R"));
    oSymbol* symbol = AddSymbol(r);
    // The placeholders are what NAME and VALUE attributes are made from when a gate gets smashed.
    // All device sets share this one symbol, so the texts count for each of the gates.
    for (const char* placeholder : {">NAME", ">VALUE"}) {
      auto* text = new oText(symbol);
      text->Set(0, 254000, 177800, 8, 0, cRotation(), 95, QLatin1String(placeholder), 0);
      symbol->Insert(text);
    }
    oDevice* ic = AddDevice(QStringLiteral("IC"));
    oDevice* u = AddDevice(QStringLiteral("U"));
    AddGate(r->GetDeviceSet(), QStringLiteral("G$1"), symbol, addNext);
    AddGate(ic->GetDeviceSet(), QStringLiteral("A"), symbol, addNext);
    AddGate(ic->GetDeviceSet(), QStringLiteral("B"), symbol, addNext);
    AddGate(u->GetDeviceSet(), QStringLiteral("G"), symbol, addNext);
    AddGate(u->GetDeviceSet(), QStringLiteral("PWR"), symbol, addRequest);
    oPart* u1 = AddPart(QStringLiteral("U1"), u);
    gates = {Place(AddPart(QStringLiteral("R1"), r), QStringLiteral("G$1"), 0, 0, cRotation()),
             Place(AddPart(QStringLiteral("IC1"), ic), QStringLiteral("A"), 3200000, 0, cRotation()),
             Place(u1, QStringLiteral("G"), 0, 3200000, cRotation()),
             Place(u1, QStringLiteral("PWR"), 3200000, 3200000, cRotation())};
    net = AddNet(QStringLiteral("N$1"));
    for (int i = 0; i < 2; ++i) {
      // The first segment comes with the net and already holds a wire. The second is made here and
      // gets a wire of its own, away from the first. Both receive a reference to the same pin of
      // R1, so that a writer that drops repeated references across segments would be noticed.
      auto* segment = i == 0 ? net->GetChildren().First()->ToSegment() : new oSegment(net);
      if (i == 1) {
        net->Insert(segment);
        auto* wire = new oWire(segment);
        wire->Set(0, 640000, 254000, 640000, 48768, 91, 0);
        segment->Insert(wire);
      }
      auto* reference = new oPinRef(segment);
      reference->Set(gates[0], symbol->FindPin(QStringLiteral("1")));
      segment->Insert(reference);
    }
  }
};

// Replaces the first occurrence alone, unlike QString::replace with two strings, which changes all
// of them. If the text to be replaced is missing, the test is marked as failed and the input comes
// back unchanged.
QString Replaced(QString text, const QString& from, const QString& to)
{
  const int at = text.indexOf(from);
  EXPECT_GE(at, 0) << from.toStdString();
  return at < 0 ? text : text.replace(at, from.size(), to);
}

} // namespace o_instan_refs_test

TEST(InstanceFile, GatesAreNamedByPartAloneOrWithTheGateAndReadBackTheSame)
{
  tNamedGates s;
  QStringList names;
  // R1 has a single gate and goes by the part's name. IC1 has two ordinary gates, so gate A is
  // appended and gives IC1A. In U the second gate is a request gate: G still goes by U1 alone, and
  // PWR adds its own name to give U1PWR.
  for (const oInstance* gate : s.gates)
    names << gate->GetName();
  EXPECT_EQ(names, QStringList({"R1", "IC1A", "U1", "U1PWR"}));

  const QString written = s.drawing.WriteString();
  // One pin reference in each segment: both are kept.
  EXPECT_EQ(written.count(QLatin1String("<pinref part=\"R1\" gate=\"G$1\" pin=\"1\"/>")), 2);
  QString report;
  auto loaded = TestSchematic::LoadSchematicText(written, &report);
  ASSERT_TRUE(loaded) << report.toStdString();
  EXPECT_EQ(report, QString());
  // Writing the loaded drawing again must give the same text to the last character, so nothing may
  // be lost, added or put in another order by reading.
  EXPECT_EQ(loaded->WriteString(), written);
  oSheet* sheet = loaded->GetSchematic()->GetSheet(1);
  for (const QString& name : names)
    EXPECT_TRUE(sheet->FindInstanceByFullName(name)) << name.toStdString();
  // U1 is both the part's name and the short name of gate G. The lookup has to return G for it,
  // and PWR for the longer name.
  EXPECT_EQ(sheet->FindInstanceByFullName(QStringLiteral("U1"))->GetGate()->GetName(), QStringLiteral("G"));
  EXPECT_EQ(sheet->FindInstanceByFullName(QStringLiteral("U1PWR"))->GetGate()->GetName(), QStringLiteral("PWR"));
}

TEST(InstanceFile, RotationsOfQuarterTurnsOnlyAndSmashingOfOldFiles)
{
  tNamedGates s;
  const QString written = s.drawing.WriteString();
  // The exact text that the cases replace. It has no rot attribute because R1 is not turned, and
  // the assertion stops the test here if the writer's form differs.
  const QString r1 = QStringLiteral("<instance part=\"R1\" gate=\"G$1\" x=\"0\" y=\"0\" smashed=\"yes\"/>");
  ASSERT_TRUE(written.contains(r1));
  const struct {
    const char* version;
    const char* instance;
    int rotation;
    const char* warning;
    int attributes; // of R1 after reading
  } cases[] = {
    {"9.6.2", "<instance part=\"R1\" gate=\"G$1\" x=\"0\" y=\"0\" smashed=\"yes\" rot=\"R45\"/>", 0,
     "invalid value 'R45' for attribute 'rot' in tag <instance>", 0},
    {"9.6.2", "<instance part=\"R1\" gate=\"G$1\" x=\"0\" y=\"0\" smashed=\"yes\" rot=\"MR90\"/>",
     cRotation::MirrorBit | 1024, "", 0},
    {"9.6.2", "<instance part=\"R1\" gate=\"G$1\" x=\"0\" y=\"0\" rot=\"SR180\"/>", cRotation::SpinBit | 2048, "", 0},
    // Files before 9.2 kept no attribute objects unless smashed.
    {"9.1.3", "<instance part=\"R1\" gate=\"G$1\" x=\"0\" y=\"0\"/>", 0, "", 2},
    {"9.1.3", "<instance part=\"R1\" gate=\"G$1\" x=\"0\" y=\"0\" smashed=\"no\"/>", 0, "", 2},
    {"9.1.3", "<instance part=\"R1\" gate=\"G$1\" x=\"0\" y=\"0\" smashed=\"yes\"/>", 0, "", 0},
    {"9.2", "<instance part=\"R1\" gate=\"G$1\" x=\"0\" y=\"0\"/>", 0, "", 0},
  };
  // A bad rotation costs a warning and not the file: R45 is no quarter turn, so the gate is loaded
  // with rotation 0. MR90 gives the mirror bit with 1024, and SR180 the spin bit with 2048. For
  // the attributes the version decides: the same unsmashed tag yields NAME and VALUE in 9.1.3 and
  // nothing in 9.2.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.instance);
    QString text = Replaced(written, r1, QLatin1String(c.instance));
    // Changes the version in the file's opening tag, since the reader takes from it which rules
    // apply.
    text.replace(QRegularExpression(QStringLiteral("<kelvo version=\"[^\"]*\"")),
                 QStringLiteral("<kelvo version=\"%1\"").arg(QLatin1String(c.version)));
    QString report;
    auto loaded = TestSchematic::LoadSchematicText(text, &report);
    ASSERT_TRUE(loaded) << report.toStdString();
    EXPECT_EQ(report.contains(QLatin1String("invalid value")), *c.warning != 0) << report.toStdString();
    if (*c.warning) {
      EXPECT_TRUE(report.contains(QLatin1String(c.warning))) << report.toStdString();
    }
    oInstance* gate = loaded->GetSchematic()->GetSheet(1)->FindInstanceByFullName(QStringLiteral("R1"));
    ASSERT_TRUE(gate);
    EXPECT_EQ(gate->GetRotation().word, c.rotation);
    EXPECT_EQ(gate->GetChildren().Count(), c.attributes);
    if (c.attributes) {
      EXPECT_TRUE(gate->FindAttribute(QStringLiteral("NAME"), true));
      EXPECT_TRUE(gate->FindAttribute(QStringLiteral("VALUE"), true));
    }
    // After reading, the gate counts as smashed in every case, even where the old file said "no",
    // and is written that way. The tag is left open in the search text because a rotation or child
    // elements may follow.
    EXPECT_TRUE(loaded->WriteString().contains(QLatin1String("<instance part=\"R1\" gate=\"G$1\" x=\"0\" y=\"0\" smashed=\"yes\"")));
  }
}

TEST(InstanceFile, ReferencesBindOnlyOnTheirOwnSheetAndBusPortMembersBindTheWholePort)
{
  tNamedGates s;
  // A pin reference on sheet 2 to R1, which is placed on sheet 1 only.
  oNet* other = s.AddNet(QStringLiteral("N$2"), 2);
  auto* reference = new oPinRef(other->GetChildren().First());
  reference->Set(s.gates[0], s.gates[0]->GetPins().front());
  other->GetChildren().First()->Insert(reference);
  QString report;
  EXPECT_FALSE(TestSchematic::LoadSchematicText(s.drawing.WriteString(), &report));
  EXPECT_TRUE(report.contains(
    QLatin1String("attributes part 'R1' and gate 'G$1' reference undefined instance on this sheet in tag <pinref>")))
    << report.toStdString();

  // A blank in a pin name warns, and the reference then lacks its pin.
  QString blank = Replaced(s.drawing.WriteString(), QStringLiteral("pin=\"1\""), QStringLiteral("pin=\"1 2\""));
  // The replacement affects the first reference in the file. The text still holds the N$2
  // reference from above as well, so the two messages checked here are what identifies the blank.
  EXPECT_FALSE(TestSchematic::LoadSchematicText(blank, &report));
  EXPECT_TRUE(report.contains(QLatin1String("invalid value '1 2' for attribute 'pin' in tag <pinref>")))
    << report.toStdString();
  EXPECT_TRUE(report.contains(QLatin1String("invalid/missing attribute 'pin' in tag <pinref>")));

  // The member D3 of the port D[0..3], typed in lower case, names the whole port.
  QFile file(TestSchematic::SchematicDataPath("modules.sch"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QString modules = QString::fromUtf8(file.readAll());
  // Serves as the anchor: the new line is placed right behind this one, and the search in the
  // written text relies on the two staying next to each other.
  const QString in = QStringLiteral("<portref moduleinst=\"A1\" port=\"IN\"/>\n");
  auto loaded = TestSchematic::LoadSchematicText(
    Replaced(modules, in, in + QStringLiteral("<portref moduleinst=\"a1\" port=\"d3\"/>\n")), &report);
  // Both names were given in lower case and come back in the spelling of the objects, A1 and
  // D[0..3]. The range ends at 3, so D3 is a member, while D4 below is undefined and makes the
  // load fail.
  ASSERT_TRUE(loaded) << report.toStdString();
  EXPECT_TRUE(loaded->WriteString().contains(in + QStringLiteral("<portref moduleinst=\"A1\" port=\"D[0..3]\"/>\n")));
  EXPECT_FALSE(TestSchematic::LoadSchematicText(
    Replaced(modules, in, in + QStringLiteral("<portref moduleinst=\"A1\" port=\"D4\"/>\n")), &report));
  EXPECT_TRUE(report.contains(QLatin1String("attribute 'port' references undefined object 'D4' in tag <portref>")))
    << report.toStdString();
}

TEST(BusFile, RenamingAMemberNetAfterLoadingRewritesTheBus)
{
  // The smallest drawing that has a bus with two member nets. The nets' segments are empty, so the
  // link between bus and net rests on the names alone.
  const QString text = QStringLiteral(
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<kelvo version=\"9.6.2\">\n<drawing>\n<schematic>\n<sheets>\n<sheet>\n"
    "<busses>\n<bus name=\"DATA:D0,D1\">\n<segment>\n"
    "<wire x1=\"0\" y1=\"0\" x2=\"0\" y2=\"2.54\" width=\"0.1524\" layer=\"92\"/>\n</segment>\n</bus>\n</busses>\n"
    "<nets>\n<net name=\"D0\" class=\"0\">\n<segment>\n</segment>\n</net>\n<net name=\"D1\" class=\"0\">\n<segment>\n"
    "</segment>\n</net>\n</nets>\n</sheet>\n</sheets>\n</schematic>\n</drawing>\n</kelvo>\n");
  QString report;
  auto drawing = TestSchematic::LoadSchematicText(text, &report);
  ASSERT_TRUE(drawing) << report.toStdString();
  oSheet* sheet = drawing->GetSchematic()->GetSheet(1);
  // Stands in for the user and has to exist while the rename runs. The rename asks one question,
  // and the return value true shows that it was accepted.
  cMessageAnswers answers;
  PrimitiveAttributeValues record;
  record.Mark(pkName);
  record.name = QStringLiteral("X0");
  EXPECT_TRUE(sheet->FindNet(QStringLiteral("D0"))->ApplyPaintRoller(record));
  ASSERT_EQ(answers.Messages().size(), 1) << "the rename is confirmed";
  // The bus keeps its own name DATA, and its member list is rewritten with X0 in place of D0. The
  // new member does not take the old position: the list now reads D1, X0.
  EXPECT_EQ(sheet->GetBusses().First()->GetName(), QStringLiteral("DATA:D1,X0"));
}

namespace o_instan_refs_test {

// The type names of the objects a walk visits; the walk goes on below an object only
// while the answer is yes.
class tReferenceVisitor : public cDecomposer
{
public:
  bool Visit(oAny* object, const cTransformation&) override
  {
    // The type is noted before the answer is given, so an object is on the list even when the walk
    // stops at it. The transformation is not looked at.
    visited << object->GetTypeName();
    return descend;
  }
  QStringList visited;
  bool descend = true;
};

// tCopyDesign with module M, whose port sits at (100000, 0), placed as M1 at
// (640000, 0), and a port reference to it on the net.
struct tReferenceDesign : tCopyDesign {
  oModInst* modInst = nullptr;
  oPortRef* toPort = nullptr;

  tReferenceDesign()
  {
    auto* module = new oModule(Schematic());
    module->SetName(QStringLiteral("M"));
    Schematic()->Insert(module);
    // The port's position is relative to the module. Placed through M1 at 640000 it lies at 640000
    // + 100000 = 740000, the connection point that the area test uses.
    auto* port = new TestSchematic::tPort(module, 100000, 0);
    port->SetName(QStringLiteral("P"));
    module->Insert(port);
    modInst = new oModInst(Sheet());
    modInst->SetName(QStringLiteral("M1"));
    modInst->SetModule(module);
    modInst->SetPlacement(640000, 0, cRotation());
    Sheet()->Insert(modInst);
    oSegment* segment = net->GetChildren().First()->ToSegment();
    toPort = new oPortRef(segment);
    // Put into the same segment as the two pin references of the base design, so this net has
    // references of both kinds.
    toPort->Set(modInst, port);
    segment->Insert(toPort);
  }
};

} // namespace o_instan_refs_test

TEST(References, AreaSelectionTakesAReferenceOnlyWithItsInstanceAtItsConnectionPoint)
{
  tReferenceDesign s;
  // R1's pin 1 connects at (254000, 0), M1's port at (740000, 0).
  struct tCase {
    // The expected result is the return value, and selected is the state of the flag afterwards.
    // They differ in the rows with keep, where an earlier selection stays although the call
    // returns 0.
    bool instanceSelected;
    int32_t from, to; // x range of the area, y from -1000 to 1000
    bool wasSelected, keep;
    uint32_t result;
    bool selected;
  };
  const tCase cases[] = {
    {false, 0, 1000000, false, false, 0, false},
    {true, 0, 1000000, false, false, ofContainsSelected, true},
    {true, 800000, 1000000, true, false, 0, false},
    {true, 800000, 1000000, true, true, 0, true},
    {false, 0, 1000000, true, true, 0, true},
  };
  // Pin and port references have to follow the same rules, so the table is run for both. The area
  // from 0 to 1000000 takes in 254000 and 740000, while the one from 800000 on misses both.
  for (const auto& [reference, instance] :
       {std::pair<oAny*, oAny*>(s.toR1, s.r1), std::pair<oAny*, oAny*>(s.toPort, s.modInst)}) {
    for (const tCase& c : cases) {
      SCOPED_TRACE(testing::Message() << reference->GetTypeName().toStdString() << " " << c.instanceSelected << " "
                                      << c.from << " " << c.keep);
      // All cases share one design, so the marks of the previous round are cleared from instance
      // and reference first. Otherwise a selection left over from an earlier row would decide the
      // next one.
      instance->ClearFlags(ofAllSelection);
      reference->ClearFlags(ofAllSelection);
      if (c.instanceSelected)
        instance->SetFlags(ofSelected);
      if (c.wasSelected)
        reference->SetFlags(ofSelected);
      EXPECT_EQ(reference->SelectInPolygon(c.from, c.to, -1000, 1000, nullptr, nullptr, c.keep), c.result);
      EXPECT_EQ(reference->HasFlags(ofSelected), c.selected);
    }
  }
}

TEST(References, VisitorsAndDrawingReachThePinOrPortThroughTheReference)
{
  tReferenceDesign s;
  // The visitor's answer decides whether the walk goes through the reference: with true the pin or
  // port follows its reference, with false the references are the whole list.
  for (bool descend : {true, false}) {
    tReferenceVisitor visitor;
    visitor.descend = descend;
    s.toR2->Accept(visitor, IdentityTransformation);
    s.toPort->Accept(visitor, IdentityTransformation);
    EXPECT_EQ(visitor.visited, descend ? QStringList({"PinRef", "Pin", "PortRef", "Port"}) : QStringList({"PinRef", "PortRef"}));
  }

  // R2's pin 1 is drawn where R2 places it, not at the symbol's own point.
  TestObjects::tRecordingDevice device;
  device.drawEverything = true;
  s.toR2->DrawWithSettings(device, IdentityTransformation);
  // Compares both ends of a recorded line, since the direction in which the pin's line is drawn
  // does not matter here.
  const auto touches = [&](int32_t x, int32_t y) {
    for (const auto& line : device.Of(QStringLiteral("Line")))
      if ((line.x == x && line.y == y) || (line.a == x && line.b == y))
        return true;
    return false;
  };
  // Without a recorded line the check that nothing touches (254000, 0) would hold for no reason,
  // so the test stops if there is none.
  ASSERT_FALSE(device.Of(QStringLiteral("Line")).empty());
  EXPECT_TRUE(touches(3200000 + 254000, 0));
  EXPECT_FALSE(touches(254000, 0));
}

TEST(InstanceCopy, AMarkedModuleInstanceMarksItsAttributes)
{
  tReferenceDesign s;
  s.Step([&] { s.modInst->AddNameAttribute(); });
  s.modInst->SelectContents();
  EXPECT_FALSE(s.modInst->HasFlags(ofContainsSelected)) << "not marked: nothing to take along";
  // The same call is repeated with the instance marked. It then flags the attribute and also the
  // instance itself as holding something selected.
  s.modInst->SetFlags(ofSelected);
  s.modInst->SelectContents();
  EXPECT_TRUE(s.modInst->HasFlags(ofContainsSelected));
  EXPECT_TRUE(s.modInst->FindAttribute(QStringLiteral("NAME"), true)->HasFlags(ofContainsSelected));
}

TEST(InstanceAttributes, AGatePlacedUnderUndoIsSmashedOnceAndReadGatesAreLeftAsTheyAre)
{
  tNamedGates s;
  oPart* part = s.AddPart(QStringLiteral("R2"), s.gates[0]->GetPart()->GetDevice());
  auto* gate = new oInstance(nullptr);
  gate->Set(640000, 0, cRotation(1024), part, s.gates[0]->GetGate());
  // Adding the gate under undo smashes it and creates NAME and VALUE from the symbol's texts. A
  // quarter turn takes (0, 254000) to (-254000, 0), and with the gate at 640000 both attributes
  // land at (386000, 0).
  s.Step([&] { s.drawing.AddObject(gate, s.Sheet(), nullptr); });
  QStringList shown;
  // The iterator takes a non-const list while GetChildren is used here as a const one, hence the
  // cast. The loop only reads.
  for (cObjectListIterator it(const_cast<cObjectList&>(gate->GetChildren())); oAny* child = it.Current(); it.Next()) {
    int32_t x = 0, y = 0;
    child->GetCenter(x, y);
    shown << QStringLiteral("%1 %2,%3").arg(child->GetName()).arg(x).arg(y);
  }
  // The placeholders sit at (0, 254000) of the symbol, turned by R90 about the origin.
  EXPECT_EQ(shown, QStringList({"NAME 386000,0", "VALUE 386000,0"}));
  EXPECT_TRUE(gate->IsSmashed());
  s.Log().Undo(false);
  EXPECT_FALSE(s.Sheet()->GetInstances().Contains(gate));
  // Undo takes the gate off the sheet but does not destroy it, so the pointer stays usable and
  // redo puts the same object back. The attributes must return with it and not be created again,
  // which would make four.
  s.Log().Redo(false);
  EXPECT_EQ(gate->GetChildren().Count(), 2) << "no second set of attributes";

  // An instance that is smashed already, as a reader or a copy leaves it, keeps its children.
  auto* copy = new oInstance(nullptr);
  copy->Set(0, 640000, cRotation(), s.AddPart(QStringLiteral("R3"), part->GetDevice()), s.gates[0]->GetGate());
  // Set before the gate is added, since adding is the moment at which an unsmashed gate gets its
  // attributes.
  copy->MarkSmashed();
  s.Step([&] { s.drawing.AddObject(copy, s.Sheet(), nullptr); });
  EXPECT_TRUE(copy->GetChildren().IsEmpty());
}

TEST(InstanceLayers, AGateIsOnTheLayersOfItsSymbolAndOfItsAttributes)
{
  tNamedGates s;
  oInstance* gate = s.gates[0];
  oSymbol* symbol = gate->GetGate()->GetSymbol();
  // The symbol's placeholder texts lie on 95; nothing lies on 94 or 97 yet.
  const auto layers = [&] {
    QList<int> on;
    for (int layer : {94, 95, 97})
      if (gate->IsOnLayer(layer))
        on << layer;
    return on;
  };
  EXPECT_EQ(layers(), QList<int>({95}));
  EXPECT_FALSE(s.drawing.LayerHoldsObjects(97));
  auto* wire = new oWire(symbol);
  wire->Set(0, 0, 254000, 0, 48768, 94, 0);
  symbol->Insert(wire);
  auto* attribute = new oAttribute(gate);
  attribute->Set(0, 0, 100, 8, 0, cRotation(), 97, 0, QStringLiteral("TOL"), QString(), 1);
  gate->Insert(attribute);
  // Layer 94 comes from the wire in the symbol, which the other gates share, and 97 from the
  // attribute that belongs to this gate alone. The drawing's own answer for 97 changes along with
  // it.
  EXPECT_EQ(layers(), QList<int>({94, 95, 97}));
  EXPECT_TRUE(s.drawing.LayerHoldsObjects(97));
}

TEST(InstanceSpice, TheModelKindGivesTheGateItsFlagsAndTheSheetItsDigitalAnswer)
{
  const struct {
    const char* model; // null: no pin mapping
    bool digital, analog;
  } cases[] = {
    {nullptr, false, false},
    {".MODEL INV1 D_INVERTER(RISE_DELAY=1N)", true, false},
    {".model b1 adc_bridge(in_low=0.7)", false, false},
    {".model d1 d(is=1e-14)", false, true},
  };
  // What counts is the kind after the model's name: D_INVERTER is digital and d is analog, while
  // adc_bridge, which stands between the two worlds, sets neither flag. The keyword is accepted in
  // upper and lower case.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.model ? c.model : "none");
    tNamedGates s;
    oInstance* gate = s.gates[0];
    if (c.model) {
      auto mapping = std::make_shared<oSpicePinMapping>();
      mapping->SetModel(QStringLiteral("M"), QLatin1String(c.model));
      mapping->SetPinOrder(QStringLiteral("G$1"), QStringLiteral("1"), 1);
      gate->GetPart()->GetDeviceSet()->AssignSpicePinMapping(mapping);
    }
    // Both flags are first set to the opposite of what is expected. UpdateSpiceFlags then has
    // something to correct in every case and has to return true, and a flag that it left alone
    // would show up as wrong.
    gate->SetSpiceFlags(!c.digital, !c.analog);
    EXPECT_TRUE(gate->UpdateSpiceFlags());
    EXPECT_EQ(gate->IsDigital(), c.digital);
    EXPECT_EQ(gate->IsAnalog(), c.analog);
    EXPECT_EQ(s.Sheet()->HasDigitalSpiceParts(), c.digital);
    EXPECT_EQ(s.Sheet(2)->HasDigitalSpiceParts(), c.digital) << "asked of the schematic's parts";
  }
}

TEST(References, PortReferencesAreFoundInNetsFirstThenInBussesAndAsObjectsOnlyInNets)
{
  tReferenceDesign s;
  oSegment* netSegment = s.net->GetChildren().First()->ToSegment();
  oPort* port = s.toPort->GetPort();
  EXPECT_EQ(s.Sheet()->FindSegmentOfPortRef(s.modInst, port), netSegment);
  EXPECT_EQ(s.Sheet()->FindPortRef(s.modInst, port), s.toPort);
  // The lookup for pin references follows the same pattern as the one for ports: instance and pin
  // together identify the reference, and it can be asked for the segment or for the object.
  EXPECT_EQ(s.Sheet()->FindSegmentOfPinRef(s.r2, s.toR2->GetPin()), netSegment);
  EXPECT_EQ(s.Sheet()->FindPinRef(s.r2, s.toR2->GetPin()), s.toR2);

  // A bus segment holding references to M1 and to M2: M1's net segment still comes
  // first; M2's segment is found, its reference object is not looked for in busses.
  auto* bus = new oBus(s.Sheet());
  s.Sheet()->Insert(bus);
  bus->SetName(QStringLiteral("D0"));
  auto* busSegment = new oSegment(bus);
  bus->Insert(busSegment);
  auto* m2 = new oModInst(s.Sheet());
  m2->SetName(QStringLiteral("M2"));
  // M2 uses the same module, so both instances have the very same port object. The lookup must
  // compare the instance as well, or it would mistake a reference to M1 for one to M2.
  m2->SetModule(s.modInst->GetModule());
  s.Sheet()->Insert(m2);
  for (oModInst* instance : {s.modInst, m2}) {
    auto* reference = new oPortRef(busSegment);
    reference->Set(instance, port);
    busSegment->Insert(reference);
  }
  EXPECT_EQ(s.Sheet()->FindSegmentOfPortRef(s.modInst, port), netSegment);
  EXPECT_EQ(s.Sheet()->FindSegmentOfPortRef(m2, port), busSegment);
  EXPECT_EQ(s.Sheet()->FindPortRef(m2, port), nullptr);
  // Without an instance nothing is found, even though the port alone is referenced in a net and in
  // a bus.
  EXPECT_EQ(s.Sheet()->FindSegmentOfPortRef(nullptr, port), nullptr);
}
