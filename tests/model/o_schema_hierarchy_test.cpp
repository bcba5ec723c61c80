// Schematic-wide lookups, names and the module hierarchy over designs built in memory:
// modules with their own sheets and parts, placed on sheets as module instances.
#include "model/o_schema.h"

#include "model/o_attribute.h"
#include "model/o_bus.h"
#include "model/o_modinst.h"
#include "model/o_module.h"
#include "model/o_net.h"
#include "model/o_part.h"
#include "model/o_pinref.h"
#include "model/o_port.h"
#include "model/o_schematicgroup.h"
#include "model/o_segmen.h"
#include "model/o_sheet.h"
#include "model/o_smd.h"
#include "model/o_instan.h"
#include "model/o_variant.h"

#include "message_answers.h"
#include "u_ctrl/commandtext.h"
#include "test_schematic.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <algorithm>
#include <memory>
#include <vector>

namespace o_schema_hierarchy_test {

// A schematic drawing with helpers that build modules and module instances outside undo.
struct tDesign : TestSchematic::tSchematicDrawing {
  explicit tDesign(int sheets = 1) : TestSchematic::tSchematicDrawing(sheets) {}

  // Sheets are owned by the module and inserted one after another, so GetSheet(1) is the first one
  // made. The order of AddModule calls is the list order that sheet numbering, part collection and
  // dependency sorting are measured against below.
  oModule* AddModule(const QString& name, int sheets = 1)
  {
    auto* module = new oModule(Schematic());
    module->SetName(name);
    Schematic()->Insert(module);
    for (int i = 0; i < sheets; ++i)
      module->Insert(new oSheet(module));
    return module;
  }
  // The owner may be the schematic itself or a module, since both are oSchematicBase. Insert is
  // called without asking AcceptsChild first, so tests can set up the same part name in several
  // places, or a name that is about to conflict.
  oPart* AddPartTo(oSchematicBase* owner, const QString& name)
  {
    auto* part = new oPart(owner);
    part->SetName(name);
    owner->Insert(part);
    return part;
  }
  // An offset of 0 means that parts are reached by prefix, as in A:R1, while 100 turns R1 into
  // R101. The offset is set directly, without CheckOffsetOfInstance, so a test must pick a
  // sensible value itself.
  oModInst* Instantiate(oSheet* sheet, const QString& name, oModule* module, int offset = 0)
  {
    auto* instance = new oModInst(sheet);
    instance->SetName(name);
    instance->SetModule(module);
    instance->SetOffset(offset);
    sheet->Insert(instance);
    return instance;
  }
  // The net gets one empty segment straight away, because FirstSegment and Connect need a segment
  // to work on. No wires are drawn, so the net exists by name and class alone.
  oNet* AddNetTo(oSheet* sheet, const QString& name, uint8_t netClass = 0)
  {
    auto* net = new oNet(sheet);
    net->SetNameAndClass(name, netClass);
    sheet->Insert(net);
    auto* segment = new oSegment(net);
    net->Insert(segment);
    return net;
  }
  // Works for nets and busses alike by taking the first entry of the first child list. It must not
  // be called on an object without a segment, since First() is used unchecked.
  oSegment* FirstSegment(oAny* net)
  {
    return net->GetChildLists().front()->First()->ToSegment();
  }
  // The members argument is purely an expectation and is never stored. A plain name such as IN
  // must derive no members, which is why the default is an empty list, while D[0..7] must derive
  // D0 to D7.
  oPort* AddPort(oModule* module, const QString& name, const QStringList& members = {})
  {
    auto* port = new oPort(module);
    port->SetName(name);
    // The members follow from the name.
    QStringList derived;
    port->AppendMemberNames(derived);
    EXPECT_EQ(derived, members);
    module->Insert(port);
    return port;
  }
  // A port reference of the instance's port on the net's (or bus's) first segment.
  oPortRef* Connect(oAny* netOrBus, oModInst* instance, oPort* port)
  {
    // The same segment receives every reference connected to this net, so two instances joined to
    // one net share a segment.
    oSegment* segment = FirstSegment(netOrBus);
    auto* reference = new oPortRef(segment);
    reference->Set(instance, port);
    segment->Insert(reference);
    return reference;
  }
  oBus* AddBusTo(oSheet* sheet, const QString& name)
  {
    auto* bus = new oBus(sheet);
    bus->SetName(name);
    sheet->Insert(bus);
    bus->Insert(new oSegment(bus));
    return bus;
  }
};

// Reduces modules to their names so that a failed order comparison prints readable text instead of
// pointers.
QStringList Names(const std::vector<oModule*>& objects)
{
  QStringList names;
  for (const oAny* object : objects)
    names << object->GetName();
  return names;
}

} // namespace o_schema_hierarchy_test

using namespace o_schema_hierarchy_test;

// Global numbers run through the top sheets first and then through the modules in list order. With
// 2 top sheets, 3 in AMP and 1 in FILTER, the first AMP sheet is number 3 and the FILTER sheet is
// number 6.
TEST(SchematicLookups, SheetsAreCountedOverTheSchematicAndItsModulesInOrder)
{
  tDesign design(2);
  oSchematic* schematic = design.Schematic();
  oModule* amp = design.AddModule(QStringLiteral("AMP"), 3);
  oModule* filter = design.AddModule(QStringLiteral("FILTER"), 1);

  const std::vector<oSheet*> sheets = schematic->GetAllSheets();
  const std::vector<oSheet*> expected = {design.Sheet(1), design.Sheet(2), amp->GetSheet(1), amp->GetSheet(2),
                                         amp->GetSheet(3), filter->GetSheet(1)};
  EXPECT_EQ(sheets, expected);
  EXPECT_EQ(schematic->GetTotalSheetCount(), 6);
  for (int i = 0; i < int(sheets.size()); ++i)
    EXPECT_EQ(schematic->GetGlobalSheetNumber(sheets[size_t(i)]), i + 1);

  // The index is the count of sheets before the module plus the sheet number, cut off at one past
  // the module's end. Sheet 5 of AMP is cut to 4, giving 2 + 4 = 6, and sheet 9 of FILTER is cut
  // to 2, giving 5 + 2 = 7. An empty module name means the top sheets, so 7 is cut to 3.
  struct Index {
    int number;
    const char* module;
    // Zero is the answer for a module that is not found. The module name is compared exactly here,
    // so "amp" yields 0, unlike in FindModule, which ignores case.
    int index;
  };
  // One past the last sheet of a module stands for a new sheet at its end.
  for (const Index& c : {Index{5, "AMP", 6}, Index{2, "AMP", 4}, Index{1, "FILTER", 6}, Index{9, "FILTER", 7},
                         Index{1, "", 1}, Index{7, "", 3}, Index{1, "NONE", 0}, Index{1, "amp", 0}})
    EXPECT_EQ(schematic->GetSheetIndex(c.number, QString::fromLatin1(c.module)), c.index)
        << c.number << " " << c.module;
}

TEST(SchematicLookups, ModulesAreFoundByNameWithOrWithoutTheirExtension)
{
  tDesign design;
  oModule* amp = design.AddModule(QStringLiteral("AMP"));
  // A name that itself contains a longer extension shows that just ".mod" is dropped: "amp.modx"
  // must reach this module and not be cut down to AMP.
  oModule* odd = design.AddModule(QStringLiteral("AMP.MODX"));
  oSchematic* schematic = design.Schematic();

  struct Find {
    const char* name;
    oModule* module;
  };
  // Case is ignored in both the name and the extension. A partial match such as "ampl", a bare
  // extension and an empty name must all find nothing rather than the nearest module.
  for (const Find& c : {Find{"amp", amp}, Find{"amp.mod", amp}, Find{"AMP.MOD", amp}, Find{"Amp.Mod", amp},
                        Find{"amp.modx", odd}, Find{"ampl", nullptr}, Find{".mod", nullptr}, Find{"", nullptr}})
    EXPECT_EQ(schematic->FindModule(QString::fromLatin1(c.name)), c.module) << c.name;
  // The free function gives the same answer as the member, but also accepts a null schematic and
  // then returns null, so callers need no check of their own.
  EXPECT_EQ(FindModuleForward(schematic, QStringLiteral("amp.mod")), amp);
  EXPECT_EQ(FindModuleForward(nullptr, QStringLiteral("amp")), nullptr);
}

TEST(SchematicLookups, PartsAndPinReferencesAreCollectedAcrossModules)
{
  tDesign design;
  oSchematic* schematic = design.Schematic();
  EXPECT_TRUE(schematic->GetAllPinRefs().empty());

  oPart* top = design.AddPartTo(schematic, QStringLiteral("R1"));
  oModule* a = design.AddModule(QStringLiteral("A"));
  oModule* b = design.AddModule(QStringLiteral("B"), 2);
  // The part of B is inserted before those of A on purpose. The expected list still has A's parts
  // first, which shows that the order comes from the module list and not from the time of
  // insertion.
  oPart* b1 = design.AddPartTo(b, QStringLiteral("C1"));
  oPart* a1 = design.AddPartTo(a, QStringLiteral("R1"));
  oPart* a2 = design.AddPartTo(a, QStringLiteral("R2"));
  // Two parts named R1 appear side by side, because parts are collected as objects under their
  // local names. Nothing is merged or renamed by instance.
  EXPECT_EQ(schematic->GetAllParts(), (std::vector<oPart*>{top, a1, a2, b1}));

  // Pin references of the top sheets are left to the callers; module sheets in order.
  const auto addReference = [&](oSheet* sheet, const QString& net) {
    // An existing net is reused, so the second reference on X lands in the same segment behind the
    // first. That makes the expected order within one segment testable too.
    oNet* owner = sheet->FindNet(net) ? sheet->FindNet(net) : design.AddNetTo(sheet, net);
    oSegment* segment = design.FirstSegment(owner);
    auto* reference = new oPinRef(segment);
    segment->Insert(reference);
    return reference;
  };
  // This reference must be missing from the result below. Code that needs the pin references of
  // the top sheets has to gather them separately.
  addReference(design.Sheet(), QStringLiteral("TOP"));
  oPinRef* second = addReference(b->GetSheet(2), QStringLiteral("X"));
  oPinRef* first = addReference(a->GetSheet(1), QStringLiteral("Y"));
  oPinRef* third = addReference(b->GetSheet(2), QStringLiteral("X"));
  // The references were created in the order second, first, third, yet they come back by module,
  // then by sheet, then by place in the segment.
  EXPECT_EQ(schematic->GetAllPinRefs(), (std::vector<oPinRef*>{first, second, third}));
}

// Two questions with different reach: GetNetClass looks at the sheets of the container it is
// called on, whereas IsNetClassUsed on the schematic also looks into the modules.
TEST(SchematicLookups, NetClassesAreAnsweredOverSheetsAndModules)
{
  tDesign design;
  oSchematic* schematic = design.Schematic();
  design.AddNetTo(design.Sheet(), QStringLiteral("GND"), 2);
  oModule* module = design.AddModule(QStringLiteral("M"));
  design.AddNetTo(module->GetSheet(1), QStringLiteral("VCC"), 5);

  EXPECT_EQ(schematic->GetNetClass(QStringLiteral("GND"), 7), 2);
  // VCC exists only inside the module, so the schematic does not see it and hands back the second
  // argument, 7, as the default. The module asked in the next line finds its own net and answers
  // 5.
  EXPECT_EQ(schematic->GetNetClass(QStringLiteral("VCC"), 7), 7);
  EXPECT_EQ(module->GetNetClass(QStringLiteral("VCC"), 7), 5);
  EXPECT_TRUE(schematic->IsNetClassUsed(2));
  EXPECT_TRUE(schematic->IsNetClassUsed(5));
  EXPECT_FALSE(schematic->IsNetClassUsed(3));
  EXPECT_TRUE(design.drawing.IsNetClassInUse(5));
}

// A module must come after every module it places, so that its contents are known when it is
// reached. Modules without such a relation keep their list order, and a cycle, which has no valid
// order, must not hang the sort or lose a module.
TEST(SchematicLookups, ModulesAreOrderedAfterTheModulesTheyPlace)
{
  struct Case {
    const char* label;
    std::vector<const char*> modules;
    // The first name of a pair is the module whose sheet holds the instance, and the second is the
    // module being placed. {"A", "B"} therefore demands that B comes before A.
    std::vector<std::pair<const char*, const char*>> places;
    QStringList order;
  };
  // In the cycle case F depends on nothing and is taken first. P and Q wait for each other, so
  // neither ever becomes ready and both are appended in list order. The last case places L twice
  // in T and must still list L once.
  const Case cases[] = {
      {"chain in list order", {"A", "B", "C"}, {{"A", "B"}, {"B", "C"}}, {"C", "B", "A"}},
      {"chain in reverse order", {"C", "B", "A"}, {{"A", "B"}, {"B", "C"}}, {"C", "B", "A"}},
      {"independent modules keep their order", {"X", "Y"}, {}, {"X", "Y"}},
      {"a cycle follows in list order", {"P", "Q", "F"}, {{"P", "Q"}, {"Q", "P"}}, {"F", "P", "Q"}},
      {"placed twice", {"T", "L"}, {{"T", "L"}, {"T", "L"}}, {"L", "T"}},
  };
  for (const Case& c : cases) {
    tDesign design;
    // All modules are created before any is placed, because the lookups below dereference the
    // result of FindModule for both ends of a pair.
    for (const char* name : c.modules)
      design.AddModule(QString::fromLatin1(name));
    // Numbers the instances I1, I2 and so on, so that a module placed twice still gets two
    // distinct instance names.
    int n = 0;
    for (const auto& place : c.places) {
      oModule* outer = design.Schematic()->FindModule(QString::fromLatin1(place.first));
      oModule* inner = design.Schematic()->FindModule(QString::fromLatin1(place.second));
      design.Instantiate(outer->GetSheet(1), QStringLiteral("I%1").arg(++n), inner);
    }
    EXPECT_EQ(Names(design.Schematic()->SortModulesByDependency()), c.order) << c.label;
  }
}

// There are separate name tables for nets, busses and parts, and module instances share the one
// for parts. GetNextFreeName also records what it hands out, so repeated calls never return the
// same name even though no object is inserted in between.
TEST(SchematicNames, FreeNamesComeFromEachKindsOwnTable)
{
  tDesign design;
  oSchematic* schematic = design.Schematic();
  design.AddNetTo(design.Sheet(), QStringLiteral("N$1"));
  design.AddBusTo(design.Sheet(), QStringLiteral("B$1"));
  design.AddPartTo(schematic, QStringLiteral("U$1"));
  oModule* module = design.AddModule(QStringLiteral("M"));
  design.Instantiate(design.Sheet(), QStringLiteral("U$2"), module);

  // These loose objects have no parent and no name. They merely tell the schematic which kind of
  // name is wanted.
  oNet net;
  oBus bus;
  oPart part;
  EXPECT_EQ(schematic->GetNextFreeName(&net, QString(), QString()), QStringLiteral("N$2"));
  // N$2 was given out by the line before and counts as used, although no net carries it yet.
  EXPECT_EQ(schematic->GetNextFreeName(&net, QString(), QString()), QStringLiteral("N$3"));
  // U$1 belongs to the part and U$2 to the module instance, so the first free number in their
  // common table is 3.
  EXPECT_EQ(schematic->GetNextFreeName(&part, QString(), QString()), QStringLiteral("U$3"));
  EXPECT_EQ(schematic->GetNextFreeName(&part, QStringLiteral("R7"), QString()), QStringLiteral("R7"));
  // The same proposal is refused the second time because the first call recorded R7. Its prefix R
  // is kept and the counting starts at 1, which gives R1 and not R8.
  EXPECT_EQ(schematic->GetNextFreeName(&part, QStringLiteral("R7"), QString()), QStringLiteral("R1"));
  // A bus always takes the next B$ name, whatever it is offered.
  EXPECT_EQ(schematic->GetNextFreeName(&bus, QStringLiteral("D[0..7]"), QStringLiteral("D")), QStringLiteral("B$2"));

  // A module has tables of its own.
  EXPECT_EQ(module->GetNextFreeName(&net, QString(), QString()), QStringLiteral("N$1"));
  // U$1 is held by a part of the top schematic, but that does not matter inside the module. The
  // module's instance has no offset, so its part names never enter the top table.
  EXPECT_EQ(module->GetNextFreeName(&part, QStringLiteral("U$1"), QString()), QStringLiteral("U$1"));

  // The & goes in front of the trailing number, so U$1 becomes U$&1. The next call gets a second &
  // because U$&1 has just been handed out and module instances draw on the same table as parts.
  // GND has no number, so its & goes to the end.
  EXPECT_EQ(schematic->MakeProvisionalName(QStringLiteral("Part"), QStringLiteral("U$1")), QStringLiteral("U$&1"));
  EXPECT_EQ(schematic->MakeProvisionalName(QStringLiteral("ModInst"), QStringLiteral("U$1")), QStringLiteral("U$&&1"));
  EXPECT_EQ(schematic->MakeProvisionalName(QStringLiteral("Net"), QStringLiteral("GND")), QStringLiteral("GND&"));
  // A kind without a name table and an empty name both give a null string, which callers can tell
  // apart from a usable name by isNull().
  EXPECT_TRUE(schematic->MakeProvisionalName(QStringLiteral("Wire"), QStringLiteral("W1")).isNull());
  EXPECT_TRUE(schematic->MakeProvisionalName(QStringLiteral("Part"), QString()).isNull());
}

// Names must follow the design through adding, removing and undoing, and must die with the
// schematic they belong to. A table left over from an earlier schematic would refuse names that
// are free in the new one.
TEST(SchematicNames, TablesFollowTheDesignAndAreNotSharedWithAnEarlierSchematic)
{
  oPart probe;
  {
    // The first design is destroyed at the end of this block, before the second is created, so
    // that anything kept beyond its lifetime would show up as a wrongly refused R1.
    tDesign first;
    first.AddPartTo(first.Schematic(), QStringLiteral("R1"));
    EXPECT_FALSE(first.Schematic()->AcceptsChild(&probe, QStringLiteral("R1")));
  }
  tDesign design;
  oSchematic* schematic = design.Schematic();
  EXPECT_TRUE(schematic->AcceptsChild(&probe, QStringLiteral("R1")));

  auto* part = new oPart;
  part->SetName(QStringLiteral("R1"));
  // Add inside a Step goes through the undo log, unlike the Insert used by the helpers. The later
  // Undo call depends on that.
  design.Step([&] { schematic->Add(part); });
  EXPECT_FALSE(schematic->AcceptsChild(&probe, QStringLiteral("R1")));
  // The part itself may keep its name.
  EXPECT_TRUE(schematic->AcceptsChild(part, QStringLiteral("R1")));
  design.Step([&] { schematic->RemoveChild(part, false); });
  EXPECT_TRUE(schematic->AcceptsChild(&probe, QStringLiteral("R1")));
  // Undo takes back the latest step, the removal, so the part returns and its name must be in use
  // again. Restoring the object without its name would let a second R1 in.
  design.Log().Undo(false);
  EXPECT_FALSE(schematic->AcceptsChild(&probe, QStringLiteral("R1")));
}

// An instance with an offset puts its parts into the top schematic's name space: R1 at offset 100
// occupies R101 there. The conflict has to be noticed from both sides, when a top part wants R101
// and when a module part wants a name whose offset form is taken.
TEST(SchematicNames, OffsetNamesOfModulePartsAreTakenInTheTopSchematic)
{
  tDesign design;
  oSchematic* schematic = design.Schematic();
  oModule* module = design.AddModule(QStringLiteral("M"));
  oPart* r1 = design.AddPartTo(module, QStringLiteral("R1"));
  oModInst* instance = design.Instantiate(design.Sheet(), QStringLiteral("I"), module, 100);
  // Blocks R5 inside the module, because 5 + 100 = 105. The module itself has no R5, so a refusal
  // there can come only from the top schematic.
  design.AddPartTo(schematic, QStringLiteral("R105"));

  // A module instance asks first; the part names that follow still see the offset names.
  oModInst other;
  EXPECT_TRUE(schematic->AcceptsChild(&other, QStringLiteral("J")));
  oPart part;
  cNameConflict conflict;
  EXPECT_FALSE(schematic->CheckNameWithInstances(&part, QStringLiteral("R101"), &conflict));
  EXPECT_EQ(conflict.instance, instance);
  // The conflict names the part as the module knows it, R1, and not the requested R101. The next
  // line relies on this by looking the name up in the module.
  EXPECT_EQ(conflict.name, QStringLiteral("R1"));
  EXPECT_EQ(conflict.instance->GetModule()->FindPart(conflict.name), r1);
  EXPECT_TRUE(schematic->CheckNameWithInstances(&part, QStringLiteral("R7"), &conflict));
  EXPECT_FALSE(schematic->AcceptsChild(&part, QStringLiteral("R101")));

  // A module part may not take a name whose offset name a top part has.
  std::vector<cNameConflict> conflicts;
  // Success is a non-null name, so the null result means R5 was refused. The conflicts list then
  // tells which instances stand in the way.
  EXPECT_TRUE(schematic->CheckModulePartName(module, r1, QStringLiteral("R5"), QString(), true, false, &conflicts)
                .isNull());
  ASSERT_EQ(conflicts.size(), 1u);
  EXPECT_EQ(conflicts[0].instance, instance);
  // Here the reported name is the one used in the top schematic, R105, not the module's R5. In the
  // check above it was the local name, so the two uses of cNameConflict must not be mixed up.
  EXPECT_EQ(conflicts[0].name, QStringLiteral("R105"));
  EXPECT_FALSE(module->AcceptsChild(&part, QStringLiteral("R5")));
  EXPECT_TRUE(module->AcceptsChild(&part, QStringLiteral("R6")));
  // A checked name records nothing; a free name is made provisional until its offset
  // name is free.
  EXPECT_TRUE(module->AcceptsChild(&part, QStringLiteral("R6")));
  // R5 is free in the module but not at offset 100, so the answer is the provisional R&5. The name
  // is recorded this time, together with its offset form R&105 in the top schematic, as the next
  // line shows.
  EXPECT_EQ(module->GetNextFreeName(&part, QStringLiteral("R5"), QString()), QStringLiteral("R&5"));
  EXPECT_FALSE(schematic->AcceptsChild(&part, QStringLiteral("R&105")));
}

// In a bus name the text before the colon is the alias and the rest lists the members, so
// D:A[0..3] has alias D. CheckBusName answers 0 for a free name, 1 when the alias exists with
// other members and 2 when the complete name is already in use.
TEST(SchematicNames, BusNamesAreCheckedAgainstNamesAndAliases)
{
  tDesign design(2);
  oSchematic* schematic = design.Schematic();
  oBus* existing = design.AddBusTo(design.Sheet(1), QStringLiteral("D:A[0..3]"));
  design.AddBusTo(design.Sheet(2), QStringLiteral("X[0..3]"));

  // Collects the messages raised while it is in scope, so the test can count and compare them.
  cMessageAnswers answers;
  EXPECT_EQ(schematic->CheckBusName(nullptr, QStringLiteral("D:A[0..7]"), true), 1);
  ASSERT_EQ(answers.Messages().size(), 1);
  EXPECT_EQ(answers.Messages()[0].text,
            QStringLiteral("Error: Bus alias already exists. \nBus D exists with nets D:A[0..3], and you are trying to "
                           "define a new bus with same alias but with nets D:A[0..7]"));
  // Emptied here so that the check further down covers the calls in between. Of those, just the
  // first finds an alias conflict, and it is told not to show a message; a result of 2 shows none
  // even when messages are allowed.
  answers.Clear();
  EXPECT_EQ(schematic->CheckBusName(nullptr, QStringLiteral("D:A[0..7]"), false), 1);
  EXPECT_EQ(schematic->CheckBusName(nullptr, QStringLiteral("X[0..3]"), true), 2);
  EXPECT_EQ(schematic->CheckBusName(nullptr, QStringLiteral("D:A[0..3]"), true), 2);
  // Passing the bus itself leaves it out of the comparison, so keeping its present name is no
  // conflict.
  EXPECT_EQ(schematic->CheckBusName(existing, QStringLiteral("D:A[0..3]"), true), 0);
  EXPECT_EQ(schematic->CheckBusName(nullptr, QStringLiteral("Y[0..3]"), true), 0);
  EXPECT_TRUE(answers.Messages().isEmpty());
  // X[0..3] does not share the alias of the given bus, so the text ends after its first sentence
  // and no member lists are added.
  EXPECT_EQ(MakeBusConflictMessage(QStringLiteral("X[0..3]"), existing), QStringLiteral("Error: Bus name conflict. "));

  EXPECT_FALSE(schematic->AcceptsChild(existing, QStringLiteral("X[0..3]")));
  // The bus itself may widen its members under its alias; another bus may not.
  EXPECT_TRUE(schematic->AcceptsChild(existing, QStringLiteral("D:A[0..7]")));
  // Without a bus to leave out, the existing D:A[0..3] conflicts with the same alias over a wider
  // range.
  EXPECT_TRUE(schematic->HasBusAliasConflict(QStringLiteral("D:A[0..7]"), nullptr, false));
  oBus fresh;
  EXPECT_FALSE(schematic->AcceptsChild(&fresh, QStringLiteral("D:A[0..7]")));
  // The members play no part in this lookup: D:B[0..1] finds the bus D:A[0..3] by the alias D
  // alone. Naming that bus as the one to skip leaves nothing to find.
  EXPECT_EQ(schematic->FindBusByAlias(QStringLiteral("D:B[0..1]"), nullptr), existing);
  EXPECT_EQ(schematic->FindBusByAlias(QStringLiteral("D:B[0..1]"), existing), nullptr);
}

// An offset is accepted if it is not positive, or if it is a multiple of 100, stands on a top
// sheet and is used by no other instance. The same rules are tested for an instance yet to be
// placed and for one that already exists.
TEST(SchematicOffsets, OffsetsAreCheckedWithTheirMessages)
{
  struct Case {
    const char* label;
    int offset;
    bool onModuleSheet;
    bool accepted;
    // A null string means that no message is expected. It is turned into an empty list for the
    // comparison below.
    QString message;
  };
  const Case cases[] = {
      {"not a multiple of 100", 150, false, false, QStringLiteral("Offset must be a multiple of 100!")},
      {"negative is like none", -100, false, true, QString()},
      {"none on a module sheet", 0, true, true, QString()},
      {"positive on a module sheet", 100, true, false,
       QStringLiteral("Offset notation is only available for module instances in main schematic!")},
      {"used by another instance", 300, false, false,
       QStringLiteral("Offset 300 is already used by instance 'OTHER' of module 'N'!")},
      {"free", 500, false, true, QString()},
  };
  for (const Case& c : cases) {
    tDesign design;
    oSchematic* schematic = design.Schematic();
    oModule* module = design.AddModule(QStringLiteral("M"));
    design.AddPartTo(module, QStringLiteral("R1"));
    oModule* outer = design.AddModule(QStringLiteral("N"));
    // Occupies offset 300 in every case. It belongs to another module, which shows that an offset
    // may be used once in the schematic and not merely once per module.
    design.Instantiate(design.Sheet(), QStringLiteral("OTHER"), outer, 300);
    // The sheet decides which container is asked about: a sheet of N has the module as its parent,
    // and a top sheet has the schematic.
    oSheet* sheet = c.onModuleSheet ? outer->GetSheet(1) : design.Sheet();
    oModInst* instance = design.Instantiate(sheet, QStringLiteral("I"), module);

    cMessageAnswers answers;
    // Without messages nothing is shown; a new instance is answered alike.
    EXPECT_EQ(schematic->CheckOffsetForNewInstance(sheet->Parent()->ToSchematicBase(), module, c.offset, false, true),
              c.accepted)
        << c.label;
    // A refusal must stay silent when messages are switched off, so this has to be checked before
    // the next call, which may add one.
    EXPECT_TRUE(answers.Texts().isEmpty()) << c.label;
    EXPECT_EQ(schematic->CheckOffsetOfInstance(instance, c.offset, true), c.accepted) << c.label;
    EXPECT_EQ(answers.Texts(), c.message.isNull() ? QStringList() : QStringList{c.message}) << c.label;
  }
}

// An offset is accepted or refused as a whole. The instance holds R101 and R102, and offset 200
// would need R201, which a top part has, and R202, which is free. After the refusal the old names
// must still be held and R202 must not be.
TEST(SchematicOffsets, ANewOffsetMayNotTakeATopPartsNameAndLeavesTheOldNames)
{
  tDesign design;
  oSchematic* schematic = design.Schematic();
  oModule* module = design.AddModule(QStringLiteral("M"));
  design.AddPartTo(module, QStringLiteral("R1"));
  design.AddPartTo(module, QStringLiteral("R2"));
  design.AddPartTo(schematic, QStringLiteral("R201"));
  oModInst* instance = design.Instantiate(design.Sheet(), QStringLiteral("I"), module, 100);
  oPart part;

  cMessageAnswers answers;
  EXPECT_FALSE(schematic->CheckOffsetOfInstance(instance, 200, true));
  EXPECT_EQ(answers.Texts(),
            QStringList{QStringLiteral("Offset leads to a part naming conflict. 'R201' is already in use!")});
  // R101 and R102 come from the unchanged offset 100, and R201 from the top part. Had the check
  // given up the old names before it noticed the conflict, the first two would be accepted here.
  for (const char* name : {"R101", "R102", "R201"})
    EXPECT_FALSE(schematic->AcceptsChild(&part, QString::fromLatin1(name))) << name;
  EXPECT_TRUE(schematic->AcceptsChild(&part, QStringLiteral("R202")));

  // Only checking leaves the old names too; applying moves them.
  EXPECT_TRUE(schematic->CheckOffsetForNewInstance(schematic, module, 400, false, true));
  // The check for 400 succeeded but was asked only to check, so R401 must not have been taken.
  EXPECT_TRUE(schematic->AcceptsChild(&part, QStringLiteral("R401")));
  // With the last argument false the names are really moved: R101 and R102 become free, and R501
  // and R502 are taken. The three checks that follow depend on this call.
  EXPECT_TRUE(schematic->CheckModInstOffset(instance, schematic, module, 500, false, false));
  EXPECT_TRUE(schematic->AcceptsChild(&part, QStringLiteral("R101")));
  EXPECT_FALSE(schematic->AcceptsChild(&part, QStringLiteral("R501")));
  EXPECT_FALSE(schematic->AcceptsChild(&part, QStringLiteral("R502")));
}

// Parts R1 and R101 at offset 100 occupy R101 and R201. At offset 200 they need R201 and R301, so
// R201 seems to be taken, but by a name that this very change releases. A check that added new
// names before dropping the old ones would refuse it.
TEST(SchematicOffsets, AnOffsetMayTakeTheNamesItGivesUpItself)
{
  tDesign design;
  oSchematic* schematic = design.Schematic();
  oModule* module = design.AddModule(QStringLiteral("M"));
  design.AddPartTo(module, QStringLiteral("R1"));
  design.AddPartTo(module, QStringLiteral("R101"));
  oModInst* instance = design.Instantiate(design.Sheet(), QStringLiteral("I"), module, 100);

  cMessageAnswers answers;
  EXPECT_TRUE(schematic->CheckOffsetOfInstance(instance, 200, true));
  EXPECT_TRUE(answers.Texts().isEmpty());
  oPart part;
  EXPECT_FALSE(schematic->AcceptsChild(&part, QStringLiteral("R201")));
  // R301 was free before, so its being taken now shows that an accepted CheckOffsetOfInstance also
  // applies the new names.
  EXPECT_FALSE(schematic->AcceptsChild(&part, QStringLiteral("R301")));

  // A pair holds the old name and then the new one, and an empty old name means an addition. The
  // first pair could be carried out alone, while the second asks for R301, which is in use.
  std::vector<std::pair<QString, QString>> pairs = {{"R201", "R7"}, {QString(), "R301"}};
  QString conflict;
  EXPECT_FALSE(schematic->ReplacePartNames(pairs, &conflict, false));
  EXPECT_EQ(conflict, QStringLiteral("R301"));
  // The refused replacement leaves the table as it was.
  EXPECT_FALSE(schematic->AcceptsChild(&part, QStringLiteral("R201")));
  // R7 comes from the pair that had no conflict. It must be free again, since a replacement that
  // fails in one pair must not keep the others.
  EXPECT_TRUE(schematic->AcceptsChild(&part, QStringLiteral("R7")));
}

namespace o_schema_hierarchy_test {

// Lists the parts as "hierarchical name=own name", sorted by the hierarchical name because that is
// the map's key. With a filter, just the parts whose path leads through that instance are
// collected.
QStringList HierarchicalNames(const oSchematicBase& container, const oModInst* instanceFilter = nullptr)
{
  cHierarchicalPartMap map;
  container.CollectHierarchicalParts(map, nullptr, instanceFilter, nullptr);
  QStringList names;
  for (const auto& entry : map)
    names << entry.first + QLatin1Char('=') + entry.second.part->GetName();
  return names;
}

} // namespace o_schema_hierarchy_test

// One module part appears once per path to its module. Without an offset the instance name is put
// in front, as in A:R1, and with an offset the number is raised instead, as in R101. The two forms
// can be mixed among instances of the same module.
TEST(ModuleHierarchy, PartsAreNamedThroughEveryPathByPrefixOrOffset)
{
  struct Case {
    const char* label;
    int offsetA;
    int offsetB;
    QStringList names;
  };
  // The part C has no number, so the offset is appended as if it were C0: 100 gives C100.
  const Case cases[] = {
      {"prefixed", 0, 0, {"A:C=C", "A:R1=R1", "B:C=C", "B:R1=R1"}},
      {"offset", 100, 200, {"C100=C", "C200=C", "R101=R1", "R201=R1"}},
      {"mixed", 0, 300, {"A:C=C", "A:R1=R1", "C300=C", "R301=R1"}},
  };
  for (const Case& c : cases) {
    tDesign design;
    oSchematic* schematic = design.Schematic();
    oModule* module = design.AddModule(QStringLiteral("M"));
    oPart* r1 = design.AddPartTo(module, QStringLiteral("R1"));
    design.AddPartTo(module, QStringLiteral("C"));
    design.Instantiate(design.Sheet(), QStringLiteral("A"), module, c.offsetA);
    oModInst* b = design.Instantiate(design.Sheet(), QStringLiteral("B"), module, c.offsetB);

    EXPECT_EQ(HierarchicalNames(*schematic), c.names) << c.label;
    EXPECT_EQ(schematic->GetModInstPaths().Count(), 2) << c.label;
    // R1 carries the number 1, so its name through B is R201 at offset 200 and R301 at offset 300.
    // Without an offset it is B:R1.
    const QString nameInB = c.offsetB > 0 ? QStringLiteral("R%1").arg(c.offsetB + 1) : QStringLiteral("B:R1");
    EXPECT_EQ(schematic->FindPart(nameInB, true), r1) << c.label;
    // The second argument allows hierarchical names. Without it only the parts of the schematic
    // itself are searched, and none has this name.
    EXPECT_EQ(schematic->FindPart(nameInB, false), nullptr) << c.label;
    EXPECT_FALSE(schematic->IsPartNameFree(nameInB)) << c.label;
    EXPECT_TRUE(schematic->IsHierarchicalPartName(nameInB)) << c.label;
    EXPECT_TRUE(schematic->IsPartNameFree(QStringLiteral("R7"))) << c.label;
    // Given the full name, the local name and the module, the answer is the path that connects
    // them. For an offset name such as R201 the instance cannot be read from the text, so it has
    // to be worked out from the offsets.
    EXPECT_EQ(schematic->GetModInstPathName(nameInB, QStringLiteral("R1"), module), QStringLiteral("B")) << c.label;
    EXPECT_EQ(HierarchicalNames(*schematic, b).size(), 2) << c.label;
  }
}

// Paths are stored with the innermost instance first, while their text is written with the
// outermost first: {n1, m1} reads M1:N1. Code that builds or compares paths must keep to this
// order.
TEST(ModuleHierarchy, NestedModulesNameFromTheInnermostInstanceOutwards)
{
  tDesign design;
  oSchematic* schematic = design.Schematic();
  oModule* inner = design.AddModule(QStringLiteral("N"));
  oModule* outer = design.AddModule(QStringLiteral("M"));
  oPart* r1 = design.AddPartTo(inner, QStringLiteral("R1"));
  oPart* top = design.AddPartTo(schematic, QStringLiteral("R1"));
  oModInst* n1 = design.Instantiate(outer->GetSheet(1), QStringLiteral("N1"), inner);
  // The offset of 500 does not reach the parts of N. They sit one level deeper, in instances
  // without an offset, so their names are written with prefixes all the way, as in M1:N1:R1.
  oModInst* m1 = design.Instantiate(design.Sheet(), QStringLiteral("M1"), outer, 500);
  oModInst* x = design.Instantiate(outer->GetSheet(1), QStringLiteral("X"), inner, 0);

  // Depth first: the outer module's path before those of the modules it places.
  const std::vector<cModInstPath> expected = {{m1}, {n1, m1}, {x, m1}};
  EXPECT_EQ(schematic->GetModInstPaths().GetPaths(), expected);
  EXPECT_EQ(GetModInstPathText({n1, m1}), QStringLiteral("M1:N1"));
  EXPECT_EQ(HierarchicalNames(*schematic), (QStringList{"M1:N1:R1=R1", "M1:X:R1=R1"}));
  EXPECT_EQ(schematic->FindPart(QStringLiteral("M1:N1:R1"), true), r1);
  // A top part comes before any hierarchical one of that name.
  EXPECT_EQ(schematic->FindPart(QStringLiteral("R1"), true), top);
  EXPECT_FALSE(schematic->IsHierarchicalPartName(QStringLiteral("R1")));
  EXPECT_EQ(HierarchicalNames(*schematic, x), QStringList{"M1:X:R1=R1"});
  // Filtering by an outer instance takes in what lies deeper: both R1 entries are reached through
  // M1.
  EXPECT_EQ(HierarchicalNames(*schematic, m1).size(), 2);

  QString name = QStringLiteral("R1");
  // The name is rewritten in place, so it goes in as the module's local name and comes out in its
  // full form.
  oModule::HierarchicalPartName({x, m1}, name);
  EXPECT_EQ(name, QStringLiteral("M1:X:R1"));

  EXPECT_EQ(schematic->FindModInst(QStringLiteral("M1")), m1);
  // FindModInst looks on the sheets of the container it is called on and does not go down into
  // modules. N1 is therefore found by the outer module and not by the schematic.
  EXPECT_EQ(schematic->FindModInst(QStringLiteral("N1")), nullptr);
  EXPECT_EQ(outer->FindModInst(QStringLiteral("N1")), n1);
  // With true the search stays on the top sheets, where N is not placed. With false it also covers
  // the module sheets and returns the first instance found there.
  EXPECT_EQ(schematic->FindModInstOf(inner, true), nullptr);
  EXPECT_EQ(schematic->FindModInstOf(inner, false), n1);
  // The search covers the whole schematic even when a module is asked: M1 lies on a top sheet,
  // outside the module N.
  EXPECT_EQ(inner->FindModInstOf(outer, false), m1);
  EXPECT_EQ(schematic->GetModuleInstances(inner), (std::vector<oModInst*>{n1, x}));
  EXPECT_EQ(schematic->GetModuleInstances(outer), std::vector<oModInst*>{m1});

  // HasHierarchicalName also knows nets. The net is local to N, so it has a full name through each
  // instance of N.
  design.AddNetTo(inner->GetSheet(1), QStringLiteral("SIG"));
  EXPECT_TRUE(schematic->HasHierarchicalName(QStringLiteral("M1:N1:SIG")));
  // These fail for different reasons: no such net in N, no SIG in the outer module itself, a path
  // that does not start on a top sheet, no path at all, and an empty path.
  for (const char* name : {"M1:N1:OTHER", "M1:SIG", "N1:SIG", "SIG", ":SIG"})
    EXPECT_FALSE(schematic->HasHierarchicalName(QString::fromLatin1(name))) << name;
}

// In the map the new name is the key and the old one the value. The functions only work out what
// would change; the design keeps its names, which is why A:R1 is still the old name in every step.
TEST(ModuleHierarchy, RenamesListEveryHierarchicalNameThatChanges)
{
  tDesign design;
  oSchematic* schematic = design.Schematic();
  oModule* module = design.AddModule(QStringLiteral("M"));
  oPart* r1 = design.AddPartTo(module, QStringLiteral("R1"));
  oModInst* a = design.Instantiate(design.Sheet(), QStringLiteral("A"), module);
  design.Instantiate(design.Sheet(), QStringLiteral("B"), module, 100);

  cRenameMap map;
  schematic->CollectPartRenamesForModInst(map, a, QStringLiteral("C"), 0);
  EXPECT_EQ(map, (cRenameMap{{"C:R1", "A:R1"}}));
  map.clear();
  // The instance name stays the same, but going from no offset to 300 changes the form of the part
  // names from A:R1 to R301.
  schematic->CollectPartRenamesForModInst(map, a, QStringLiteral("A"), 300);
  EXPECT_EQ(map, (cRenameMap{{"R301", "A:R1"}}));
  map.clear();
  // One renamed module part changes a name for each instance: A:R1 becomes A:R5, and through B at
  // offset 100 R101 becomes R105.
  schematic->CollectPartRenamesForPart(map, r1, QStringLiteral("R5"));
  EXPECT_EQ(map, (cRenameMap{{"A:R5", "A:R1"}, {"R105", "R101"}}));
  map.clear();
  // A part of the top schematic has no hierarchical name, so renaming it adds nothing to the map.
  schematic->CollectPartRenamesForPart(map, design.AddPartTo(schematic, QStringLiteral("R9")), QStringLiteral("R8"));
  EXPECT_TRUE(map.empty());
}

TEST(ModuleHierarchy, PathsFollowInstancesAddedAndRemovedAndStopAtACycle)
{
  tDesign design;
  oSchematic* schematic = design.Schematic();
  oModule* p = design.AddModule(QStringLiteral("P"));
  oModule* q = design.AddModule(QStringLiteral("Q"));
  // Asking once before anything is placed makes sure that a list already built is brought up to
  // date, and not just that a first one is built correctly.
  EXPECT_EQ(schematic->GetModInstPaths().Count(), 0);

  auto* instance = new oModInst;
  instance->SetName(QStringLiteral("I"));
  instance->SetModule(p);
  // The instance is added through the undo log, so that the path list can be followed through undo
  // and redo below.
  design.Step([&] { design.Sheet()->Add(instance); });
  EXPECT_EQ(schematic->GetModInstPaths().Count(), 1);
  design.Log().Undo(false);
  EXPECT_EQ(schematic->GetModInstPaths().Count(), 0);
  design.Log().Redo(false);
  EXPECT_EQ(schematic->GetModInstPaths().Count(), 1);

  // Only a crafted file places modules in a cycle; the walk does not enter a module twice.
  oModInst* iq = design.Instantiate(p->GetSheet(1), QStringLiteral("IQ"), q);
  oModInst* ip = design.Instantiate(q->GetSheet(1), QStringLiteral("IP"), p);
  // The list was last read with a single path, and the two instances since then went in by Insert
  // and not through a Step. It is marked by hand so that the next read walks the modules again.
  schematic->GetModInstPaths().MarkDirty();
  const std::vector<cModInstPath> expected = {{instance}, {iq, instance}};
  EXPECT_EQ(schematic->GetModInstPaths().GetPaths(), expected);
  EXPECT_EQ(Names(schematic->SortModulesByDependency()), (QStringList{"P", "Q"}));
  (void)ip;
}

// A net inside a module takes the name and class of the outer net its port is wired to. Where the
// port is open it keeps its own name with the instance in front. A is wired fully, while on B just
// the data port is connected, to a bus of a different width.
TEST(ModuleHierarchy, NetsResolveThroughPortsToTheOuterNets)
{
  tDesign design;
  oModule* module = design.AddModule(QStringLiteral("AMP"));
  oPort* in = design.AddPort(module, QStringLiteral("IN"));
  oPort* data = design.AddPort(module, QStringLiteral("D[0..7]"),
                               {"D0", "D1", "D2", "D3", "D4", "D5", "D6", "D7"});
  oModInst* a = design.Instantiate(design.Sheet(), QStringLiteral("A"), module);
  oModInst* b = design.Instantiate(design.Sheet(), QStringLiteral("B"), module);
  oNet* gnd = design.AddNetTo(design.Sheet(), QStringLiteral("GND"), 3);
  oPortRef* aIn = design.Connect(gnd, a, in);
  design.Connect(design.AddBusTo(design.Sheet(), QStringLiteral("DATA[0..7]")), a, data);
  design.Connect(design.AddBusTo(design.Sheet(), QStringLiteral("WIDE[0..15]")), b, data);

  // A path of one instance is enough, because the module is placed directly on a top sheet.
  const cModInstPath pathA = {a};
  QString name = QStringLiteral("IN");
  int netClass = 1;
  module->ResolveNetName(pathA, name, netClass);
  EXPECT_EQ(name, QStringLiteral("GND"));
  EXPECT_EQ(netClass, 3);
  name = QStringLiteral("IN");
  netClass = 1;
  // B leaves IN open, so the name becomes B:IN and the class stays at the 1 that was passed in.
  module->ResolveNetName({b}, name, netClass);
  EXPECT_EQ(name, QStringLiteral("B:IN"));
  EXPECT_EQ(netClass, 1);

  std::map<QString, int> names;
  module->CollectHierarchicalNetNames(names, QStringLiteral("IN"), 1);
  // One local net yields a name for each path. The class of GND comes from the outer net, and that
  // of B:IN is the value handed in.
  EXPECT_EQ(names, (std::map<QString, int>{{"GND", 3}, {"B:IN", 1}}));

  // Flattens each entry to "name/second name/class/second class" so that whole results can be
  // compared as text.
  const auto resolve = [&](const QString& net, const oModInst* instance, const oPortRef* reference) {
    HierarchyNameList entries;
    module->ResolveNetThroughInstances(entries, net, nullptr, 0,
                                       instance, reference);
    QStringList texts;
    for (const HierarchyNameEntry& entry : entries)
      texts << QStringLiteral("%1/%2/%3/%4").arg(entry.netName, entry.secondNetName).arg(entry.netClass).arg(
                 entry.secondNetClass);
    return texts;
  };
  // The bus port maps D3 into the outer bus of the same range only.
  EXPECT_EQ(resolve(QStringLiteral("D3"), nullptr, nullptr), (QStringList{"DATA3//0/0", "B:D3//0/0"}));
  // The bus alone gave D3 its outer name DATA3 but no class. Now that a net DATA3 exists on the
  // sheet, its class 4 is picked up.
  design.AddNetTo(design.Sheet(), QStringLiteral("DATA3"), 4);
  EXPECT_EQ(resolve(QStringLiteral("D3"), nullptr, nullptr), (QStringList{"DATA3//4/0", "B:D3//0/0"}));
  // Restricting the call to B leaves out the path through A altogether.
  EXPECT_EQ(resolve(QStringLiteral("D3"), b, nullptr), QStringList{"B:D3//0/0"});
  // With a port reference only the paths that meet it count; the second name passes it by.
  EXPECT_EQ(resolve(QStringLiteral("IN"), nullptr, aIn), QStringList{"GND/A:IN/3/0"});

  using tPairs = std::multimap<QString, std::pair<QString, uint8_t>>;
  tPairs pairs;
  // The return value counts the paths of the whole schematic, here A and B, and not the pairs
  // added. The filtered call below therefore also returns 2 although it adds one pair.
  EXPECT_EQ(module->ResolveNetPair(pairs, QStringLiteral("IN"), QStringLiteral("D3"), nullptr), 2);
  // The class in a pair is that of the first net: GND has 3 while DATA3 has 4, and 3 is recorded.
  EXPECT_EQ(pairs, (tPairs{{"GND", {"DATA3", 3}}, {"B:IN", {"B:D3", 0}}}));
  pairs.clear();
  // Both names are IN, but the second is resolved as if the given reference were not there. This
  // pairs the outer net with what the module's net would be called without that connection, GND
  // with A:IN. B does not meet the reference and adds nothing.
  EXPECT_EQ(module->ResolveNetPair(pairs, QStringLiteral("IN"), QStringLiteral("IN"), aIn), 2);
  EXPECT_EQ(pairs, (tPairs{{"GND", {"A:IN", 3}}}));
  // A module without instances adds nothing and still counts every path.
  pairs.clear();
  oModule* unused = design.AddModule(QStringLiteral("UNUSED"));
  EXPECT_EQ(unused->ResolveNetPair(pairs, QStringLiteral("IN"), QStringLiteral("IN"), nullptr), 2);
  EXPECT_TRUE(pairs.empty());
  HierarchyNameList none;
  unused->ResolveNetThroughInstances(none, QStringLiteral("IN"), nullptr, 0, nullptr, nullptr);
  EXPECT_TRUE(none.empty());

  HierarchyNameList entries;
  oPart* part = design.AddPartTo(module, QStringLiteral("R1"));
  // With a part given, each entry also carries the name of that part on the same path, so that net
  // and part names can be matched.
  module->ResolveNetThroughInstances(entries, QStringLiteral("IN"), part, 0, nullptr, nullptr);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].partName, QStringLiteral("A:R1"));
  EXPECT_EQ(entries[1].partName, QStringLiteral("B:R1"));
}

// CreateInstanceCopy builds a separate module in which names, values and variant are those seen
// through one path. References among its objects must point to the copied objects. One left
// pointing into the module would show the wrong names, or change the module through the copy.
TEST(ModuleHierarchy, APrintCopyShowsTheModuleAsOnePathSeesItAndLeavesTheModuleAlone)
{
  tDesign design;
  oSchematic* schematic = design.Schematic();
  oModule* module = design.AddModule(QStringLiteral("AMP"));
  oModule* inner = design.AddModule(QStringLiteral("STAGE"));
  oPort* in = design.AddPort(module, QStringLiteral("IN"));
  oPort* stageIn = design.AddPort(inner, QStringLiteral("X"));
  auto* low = new oVariantDef(module);
  low->SetName(QStringLiteral("LOW"));
  module->Insert(low);

  // Inside AMP: R1 (10k, 1k in LOW) placed with a pin on net IN, and an instance S of
  // STAGE whose port X is on the local net N$1.
  oDevice* device = design.AddDevice(QStringLiteral("R"));
  design.AddGate(device->GetDeviceSet(), QStringLiteral("G"), design.AddSymbol(device), 0);
  oPart* r1 = design.AddPartTo(module, QStringLiteral("R1"));
  r1->SetDevice(device);
  r1->SetOwnValue(QStringLiteral("10k"));
  auto* entry = new oVariant(r1);
  // The variant entry gives R1 the value 1k in LOW. The part's own value stays 10k, so the two
  // cases below can tell whether the variant of the instance was applied.
  entry->Init(low, true, QStringLiteral("1k"), QString());
  r1->Insert(entry);
  oSheet* sheet = module->GetSheet(1);
  auto* gate = new oInstance(sheet);
  gate->Set(0, 0, cRotation(), r1, device->GetDeviceSet()->FindGate(QStringLiteral("G")));
  sheet->Insert(gate);
  oNet* inNet = design.AddNetTo(sheet, QStringLiteral("IN"));
  auto* pinRef = new oPinRef(design.FirstSegment(inNet));
  pinRef->Set(gate, device->GetDeviceSet()->FindGate(QStringLiteral("G"))->GetSymbol()->FindPin(QStringLiteral("1")));
  design.FirstSegment(inNet)->Insert(pinRef);
  oModInst* stage = design.Instantiate(sheet, QStringLiteral("S"), inner);
  // This net is connected to no port of AMP, so it has no outer net and can only be named by its
  // instance.
  oNet* local = design.AddNetTo(sheet, QStringLiteral("N$1"));
  design.Connect(local, stage, stageIn);

  // On the top sheet: A in variant LOW with IN wired to SIG of class 2; B at offset 100
  // with IN open.
  oModInst* a = design.Instantiate(design.Sheet(), QStringLiteral("A"), module);
  a->SetVariantDef(low);
  oModInst* b = design.Instantiate(design.Sheet(), QStringLiteral("B"), module, 100);
  design.Connect(design.AddNetTo(design.Sheet(), QStringLiteral("SIG"), 2), a, in);
  // The complete text of the drawing serves as the reference for the last check in the loop, which
  // notices any change to the design and not just those compared one by one.
  const QString before = design.drawing.WriteString();

  struct Case {
    oModInst* instance;
    const char* part;
    const char* value;
    const char* inName;
    const char* localName;
    const char* variant;
  };
  // The offset of B affects part names only: R1 becomes R101, but the nets are still named with
  // the prefix, B:IN and B:N$1. Through A the net IN takes the name SIG of the outer net it is
  // wired to.
  for (const Case& c : {Case{a, "A:R1", "1k", "SIG", "A:N$1", "LOW"}, Case{b, "R101", "10k", "B:IN", "B:N$1", ""}}) {
    SCOPED_TRACE(c.part);
    // The caller owns the copy, since it has no parent that would delete it. The unique_ptr also
    // frees it when an ASSERT leaves the test early.
    std::unique_ptr<oModule> copy(module->CreateInstanceCopy({c.instance}));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->Parent(), nullptr);
    EXPECT_EQ(copy->GetInstance(), c.instance);
    EXPECT_EQ(copy->GetTextVariable(QStringLiteral("ASSEMBLY_VARIANT"), nullptr, false), QLatin1String(c.variant));
    ASSERT_EQ(copy->GetParts().Count(), 1);
    oPart* part = copy->GetParts().First()->ToPart();
    EXPECT_NE(part, r1);
    EXPECT_EQ(part->Parent(), copy.get());
    EXPECT_EQ(part->GetName(), QLatin1String(c.part));
    EXPECT_EQ(part->GetValue(), QLatin1String(c.value));

    ASSERT_EQ(copy->GetSheetCount(), 1);
    oSheet* copied = copy->GetSheet(1);
    EXPECT_NE(copied, sheet);
    EXPECT_EQ(copied->Parent(), copy.get());
    ASSERT_EQ(copied->GetInstances().Count(), 1);
    oInstance* copiedGate = copied->GetInstances().First()->ToInstance();
    EXPECT_NE(copiedGate, gate);
    EXPECT_EQ(copiedGate->GetPart(), part) << "the gate shows the copy's part";
    ASSERT_EQ(copied->GetModInsts().Count(), 1);
    oModInst* copiedStage = copied->GetModInsts().First()->ToModInst();
    EXPECT_NE(copiedStage, stage);
    // The copy goes one level deep: the instance S is copied, but it still refers to the same
    // STAGE module.
    EXPECT_EQ(copiedStage->GetModule(), inner);

    oNet* copiedIn = copied->FindNet(QLatin1String(c.inName));
    ASSERT_TRUE(copiedIn);
    const oPinRef* copiedPinRef = design.FirstSegment(copiedIn)->GetChildren().First()->ToPinRef();
    ASSERT_TRUE(copiedPinRef);
    EXPECT_EQ(copiedPinRef->GetInstance(), copiedGate);
    // The pin belongs to the library symbol, which the copy shares, so the same pointer is
    // expected here, unlike for the gate.
    EXPECT_EQ(copiedPinRef->GetPin(), pinRef->GetPin());
    oNet* copiedLocal = copied->FindNet(QLatin1String(c.localName));
    ASSERT_TRUE(copiedLocal);
    EXPECT_EQ(copied->FindPortRef(copiedStage, stageIn), design.FirstSegment(copiedLocal)->GetChildren().First());
    // No reference in the copy may still lead to the module's own instance.
    EXPECT_FALSE(copied->FindPortRef(stage, stageIn));

    // The module itself is untouched, and stays so once the copy is gone.
    EXPECT_EQ(r1->GetName(), QStringLiteral("R1"));
    EXPECT_EQ(r1->GetValue(), QStringLiteral("10k"));
    EXPECT_EQ(inNet->GetName(), QStringLiteral("IN"));
    EXPECT_EQ(pinRef->GetInstance(), gate);
    EXPECT_EQ(gate->GetPart(), r1);
    // The copy is destroyed before the comparison, so that a destructor that reaches into the
    // module would show up as well.
    copy.reset();
    EXPECT_EQ(design.drawing.WriteString(), before);
  }
  EXPECT_EQ(schematic->GetModInstPaths().Count(), 4) << "A, B, and S through each";
}

// Measures how far the name of a segment reaches. A segment that is alone gives 1, a net of the
// same name on another sheet raises this by 4, and a further segment of the same net by 1: 1, then
// 5, then 6. Busses are counted in the same way.
TEST(SchematicQueries, SegmentNameSpreadCountsSiblingsAndSheets)
{
  tDesign design(2);
  oSchematic* schematic = design.Schematic();
  oNet* gnd = design.AddNetTo(design.Sheet(1), QStringLiteral("GND"));
  oNet* vcc = design.AddNetTo(design.Sheet(1), QStringLiteral("VCC"));
  oBus* bus = design.AddBusTo(design.Sheet(1), QStringLiteral("D[0..3]"));
  EXPECT_EQ(schematic->GetSegmentNameSpread(design.FirstSegment(gnd)), 1);
  design.AddNetTo(design.Sheet(2), QStringLiteral("GND"));
  EXPECT_EQ(schematic->GetSegmentNameSpread(design.FirstSegment(gnd)), 5);
  gnd->Insert(new oSegment(gnd));
  EXPECT_EQ(schematic->GetSegmentNameSpread(design.FirstSegment(gnd)), 6);
  // VCC lies on the same sheet as GND but has no other segment and no namesake, so the changes
  // made for GND must not affect it.
  EXPECT_EQ(schematic->GetSegmentNameSpread(design.FirstSegment(vcc)), 1);
  design.AddBusTo(design.Sheet(2), QStringLiteral("D[0..3]"));
  EXPECT_EQ(schematic->GetSegmentNameSpread(design.FirstSegment(bus)), 5);

  // The members are worked out from the bus name: D[0..3] stands for D0 to D3, so D2 belongs to it
  // and D4 does not.
  EXPECT_TRUE(schematic->IsBusMemberName(QStringLiteral("D2")));
  EXPECT_FALSE(schematic->IsBusMemberName(QStringLiteral("D4")));
}

TEST(SchematicQueries, ALibraryIsRenamedToTheNextFreeLocalName)
{
  tDesign design;
  oSchematic* schematic = design.Schematic();
  design.AddDevice(QStringLiteral("R"));
  // Takes the first name that would be tried, so that renaming rcl has to go on to rcl@2.
  auto* taken = new oLibrary(schematic);
  taken->SetLibraryRef(cLibraryRef(QStringLiteral("rcl@1"), QString()));
  schematic->Insert(taken);

  // A library that does not exist is reported with false and nothing is changed.
  EXPECT_FALSE(schematic->RenameLibraryToFreeName(cLibraryRef(QStringLiteral("none"), QString())));
  design.Step([&] { EXPECT_TRUE(schematic->RenameLibraryToFreeName(cLibraryRef(QStringLiteral("rcl"), QString()))); });
  EXPECT_NE(schematic->FindLibrary(cLibraryRef(QStringLiteral("rcl@2"), QString())), nullptr);
  EXPECT_EQ(schematic->FindLibrary(cLibraryRef(QStringLiteral("rcl"), QString())), nullptr);
  // The library that blocked the name must keep it; only the one asked for is renamed.
  EXPECT_EQ(schematic->FindLibrary(cLibraryRef(QStringLiteral("rcl@1"), QString())), taken);

  // Names compare exactly; a cloud library of the same name is listed too.
  auto* cloud = new oLibrary(schematic);
  cloud->SetLibraryRef(cLibraryRef(QStringLiteral("rcl@1"), QStringLiteral("urn:x:lbr:1")));
  schematic->Insert(cloud);
  const QList<cLibraryRef> references = schematic->GetLibraryRefsByName(QStringLiteral("rcl@1"));
  ASSERT_EQ(references.size(), 2);
  EXPECT_TRUE(references[0].GetUrn().isEmpty());
  EXPECT_EQ(references[1].GetUrn(), QStringLiteral("urn:x:lbr:1"));
  EXPECT_TRUE(schematic->GetLibraryRefsByName(QStringLiteral("RCL@1")).isEmpty());
  // A cloud library steps its counter once, whatever local names exist.
  design.Step([&] {
    EXPECT_TRUE(schematic->RenameLibraryToFreeName(cLibraryRef(QStringLiteral("rcl@1"), QStringLiteral("urn:x:lbr:1"))));
  });
  // A local library rcl@2 already exists from the step above and does not stand in the way,
  // because the two are told apart by their URN as well as by name.
  EXPECT_EQ(GetNamePair(cloud).GetName(), QStringLiteral("rcl@2"));
}

// Leads from a contact in the layout to a pin in the schematic: the element's name selects the
// part, the device's connections give the gate and pin for the pad, and the gate must be placed on
// a sheet. If any link is missing the result is null.
TEST(SchematicQueries, AContactLeadsToThePinOfThePlacedGate)
{
  tDesign design;
  oSchematic* schematic = design.Schematic();
  oDevice* device = design.AddDevice(QStringLiteral("R"));
  oSymbol* symbol = design.AddSymbol(device);
  oGate* gate = design.AddGate(device->GetDeviceSet(), QStringLiteral("G"), symbol, 0);
  oPart* part = design.AddPart(QStringLiteral("R1"), device);
  oSmd pad;
  pad.SetName(QStringLiteral("A"));
  oSmd loose;
  loose.SetName(QStringLiteral("B"));
  oDevice::tConnect connect;
  connect.pads = {&pad};
  // Joins the pad A to pin 2 of gate G. The pad B is left unconnected on purpose.
  device->AddConnect(gate, symbol->FindPin(QStringLiteral("2")), connect);
  // Any named object will do as the element here, since what matters is the name it shares with
  // the part.
  oNet element;
  element.SetName(QStringLiteral("R1"));

  oInstance* instance = nullptr;
  // The part exists and the pad is connected, but no gate has been placed yet, so there is no pin
  // to show.
  EXPECT_EQ(schematic->FindPinOfContact(&element, &pad, &instance), nullptr);
  oInstance* placed = design.Place(part, QStringLiteral("G"), 0, 0, cRotation());
  EXPECT_EQ(schematic->FindPinOfContact(&element, &pad, &instance), symbol->FindPin(QStringLiteral("2")));
  EXPECT_EQ(instance, placed);
  // Reset so that the check after the next call shows whether a failed search leaves the output
  // pointer alone.
  instance = nullptr;
  EXPECT_EQ(schematic->FindPinOfContact(&element, &loose, &instance), nullptr);
  EXPECT_EQ(instance, nullptr);
  element.SetName(QStringLiteral("R2"));
  EXPECT_EQ(schematic->FindPinOfContact(&element, &pad, &instance), nullptr);
}

TEST(SchematicLookups, SelectableObjectsAreTakenSheetBySheetAndEmptyGroupsListed)
{
  tDesign design(2);
  oSchematic* schematic = design.Schematic();
  oNet* first = design.AddNet(QStringLiteral("A"), 1);
  oNet* second = design.AddNet(QStringLiteral("B"), 2);
  oDevice* device = design.AddDevice(QStringLiteral("R"));
  design.AddGate(device->GetDeviceSet(), QStringLiteral("G"), design.AddSymbol(device), 0);
  oInstance* instance = design.Place(design.AddPart(QStringLiteral("R1"), device), QStringLiteral("G"), 0, 0,
                                     cRotation(), 2);

  std::vector<oAny*> objects;
  schematic->GetAllSelectableObjects(objects);
  // Returns the index in the list, or the size of the list if the object is not in it. The
  // comparisons with objects.size() below therefore test for presence or absence.
  const auto position = [&objects](const oAny* object) {
    return std::find(objects.begin(), objects.end(), object) - objects.begin();
  };
  const oAny* firstWire = design.FirstSegment(first)->GetChildren().First();
  const oAny* secondWire = design.FirstSegment(second)->GetChildren().First();
  // Presence is established first, because the order check that follows would mean little if one
  // of the wires were missing.
  ASSERT_LT(position(firstWire), long(objects.size()));
  ASSERT_LT(position(secondWire), long(objects.size()));
  ASSERT_LT(position(instance), long(objects.size()));
  EXPECT_LT(position(firstWire), position(secondWire));
  // Nets and segments only hold what is selected.
  EXPECT_EQ(position(first), long(objects.size()));
  EXPECT_EQ(position(design.FirstSegment(first)), long(objects.size()));

  const auto group = [&](const QString& name, bool selectable) {
    auto* created = new oSchematicGroup(schematic);
    created->SetName(name);
    created->SetSelectable(selectable);
    schematic->Insert(created);
    return created;
  };
  oSchematicGroup* empty = group(QStringLiteral("EMPTY"), true);
  group(QStringLiteral("HIDDEN"), false);
  oSchematicGroup* used = group(QStringLiteral("USED"), true);
  // Gives USED a member, so it no longer counts as empty. HIDDEN has none either but is not
  // selectable, which leaves EMPTY and LATER in list order.
  design.Step([&] { used->AddObject(instance); });
  oSchematicGroup* later = group(QStringLiteral("LATER"), true);
  std::vector<oAny*> groups;
  schematic->GetEmptyGroupsForSheet(groups);
  EXPECT_EQ(groups, (std::vector<oAny*>{empty, later}));
}

// An object can join a group if it is selectable, of a kind that groups accept, and in no group
// yet. Each condition is tested by an object that fails only that one: the attribute, the grouped
// instance and the group itself.
TEST(SchematicLookups, GroupableObjectsAreTheSelectableOnesOfNoGroupYet)
{
  tDesign design(2);
  oSchematic* schematic = design.Schematic();
  oNet* first = design.AddNet(QStringLiteral("A"), 1);
  oNet* second = design.AddNet(QStringLiteral("B"), 2);
  oDevice* device = design.AddDevice(QStringLiteral("R"));
  design.AddGate(device->GetDeviceSet(), QStringLiteral("G"), design.AddSymbol(device), 0);
  oInstance* instance = design.Place(design.AddPart(QStringLiteral("R1"), device), QStringLiteral("G"), 0, 0,
                                     cRotation(), 2);
  // A shown attribute is selectable, but no group takes it.
  auto* attribute = new oAttribute(instance);
  attribute->Set(0, 0, 254000, 8, 0, cRotation(), 95, 1, QStringLiteral("VALUE"), QStringLiteral("10k"), 0);
  instance->Insert(attribute);
  oAny* firstWire = design.FirstSegment(first)->GetChildren().First();
  oAny* secondWire = design.FirstSegment(second)->GetChildren().First();
  auto* group = new oSchematicGroup(schematic);
  group->SetName(QStringLiteral("G1"));
  schematic->Insert(group);

  std::vector<oAny*> selectable;
  schematic->GetAllSelectableObjects(selectable);
  // Without this the attribute could be missing from the groupable set simply because it is not
  // selectable, and the test would prove nothing about its kind.
  ASSERT_NE(std::find(selectable.begin(), selectable.end(), attribute), selectable.end());
  cObjectSet objects;
  schematic->GetGroupableObjects(objects);
  EXPECT_EQ(objects, (cObjectSet{firstWire, secondWire, instance}));

  // Joining the group takes the instance out of the result, so that an object cannot end up in two
  // groups.
  design.Step([&] { group->AddObject(instance); });
  objects.clear();
  schematic->GetGroupableObjects(objects);
  EXPECT_EQ(objects, (cObjectSet{firstWire, secondWire})) << "a member of a group is left out";
  // The group with a member is selectable and of a groupable kind, but joins no group.
  selectable.clear();
  schematic->GetAllSelectableObjects(selectable);
  ASSERT_NE(std::find(selectable.begin(), selectable.end(), group), selectable.end());
  EXPECT_TRUE(group->IsGroupableType());
}

TEST(SchematicNames, RegisteredAndProvisionalNamesCountAsUsed)
{
  tDesign design;
  oSchematic* schematic = design.Schematic();
  oBus* existing = design.AddBusTo(design.Sheet(), QStringLiteral("D[0..3]"));
  oPart probe;
  oNet net;
  oBus fresh;
  oWire wire;

  // Which table answers for which kind.
  const struct {
    const char* label;
    // The object decides which table is asked and also whether the name is its own. A wire has no
    // table, so even a name that a bus uses is accepted for it, and the existing bus may keep the
    // name it has.
    const oAny* object;
    const char* name;
    bool acceptable;
  } cases[] = {
    {"a free part name", &probe, "R9", true},
    {"an empty name", &probe, "", true},
    {"a free net name", &net, "N9", true},
    {"a bus name in use", &fresh, "D[0..3]", false},
    {"the bus's own name", existing, "D[0..3]", true},
    {"an object of no kind", &wire, "D[0..3]", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(schematic->IsNameAcceptable(c.object, QLatin1String(c.name)), c.acceptable) << c.label;

  // A registered name is in use until the tables are filled from the design again.
  oPart named;
  named.SetName(QStringLiteral("R9"));
  oNet namedNet;
  namedNet.SetName(QStringLiteral("N9"));
  oBus namedBus;
  namedBus.SetName(QStringLiteral("E[0..1]"));
  // Cleared so that the events looked for below can come only from the calls that follow.
  design.recorder.events.clear();
  schematic->RegisterName(&named);
  schematic->RegisterName(&namedNet);
  schematic->RegisterName(&namedBus);
  // None of the registered objects is in the schematic, so the refusal can come only from the
  // recorded names.
  EXPECT_FALSE(schematic->CheckNameWithInstances(&probe, QStringLiteral("R9"), nullptr));
  EXPECT_FALSE(schematic->CheckNameWithInstances(&net, QStringLiteral("N9"), nullptr));
  EXPECT_TRUE(schematic->CheckNameWithInstances(&fresh, QStringLiteral("E[0..1]"), nullptr)) << "busses are not recorded";
  // Filling a table tells the project, naming the kind.
  EXPECT_TRUE(design.recorder.events.contains(QStringLiteral("9 Part "))) << design.recorder.events.join('|').toStdString();
  EXPECT_TRUE(design.recorder.events.contains(QStringLiteral("9 Net "))) << design.recorder.events.join('|').toStdString();

  // An object named provisionally (R&3) may take R3 although R3 is recorded; R3 stays
  // recorded for everyone else.
  oPart pending;
  // Dropping the & from R&3 gives R3, and that is the one name this object may claim in spite of
  // the record. R9 is recorded too but is not its counterpart, so it stays refused.
  pending.SetName(QStringLiteral("R&3"));
  oPart taken;
  taken.SetName(QStringLiteral("R3"));
  schematic->RegisterName(&taken);
  EXPECT_FALSE(schematic->CheckProvisionalName(&probe, QStringLiteral("R3"), nullptr));
  EXPECT_TRUE(schematic->CheckProvisionalName(&pending, QStringLiteral("R3"), nullptr));
  EXPECT_FALSE(schematic->CheckNameWithInstances(&probe, QStringLiteral("R3"), nullptr));
  EXPECT_FALSE(schematic->CheckProvisionalName(&pending, QStringLiteral("R9"), nullptr));
}

// The modules are listed A, B, C while each places the next one, so writing them in list order
// would put instances in front of the modules they refer to. The text must hold C, B, A, and must
// load again completely.
TEST(SchematicLookups, ModulesAreWrittenAfterTheModulesTheyPlaceAndReadBack)
{
  const auto positions = [](const QString& text, const QStringList& names) {
    std::vector<int> found;
    // Each entry is the offset of the module's opening tag in the text, or -1 if it is not there.
    // The closing quote in the pattern keeps a name from matching a longer one that begins with
    // it.
    for (const QString& name : names)
      found.push_back(text.indexOf(QStringLiteral("<module name=\"%1\"").arg(name)));
    return found;
  };
  {
    tDesign design;
    oModule* a = design.AddModule(QStringLiteral("A"));
    oModule* b = design.AddModule(QStringLiteral("B"));
    oModule* c = design.AddModule(QStringLiteral("C"));
    design.Instantiate(a->GetSheet(1), QStringLiteral("IB"), b);
    design.Instantiate(b->GetSheet(1), QStringLiteral("IC"), c);
    design.Instantiate(design.Sheet(), QStringLiteral("IA"), a);
    const QString text = design.drawing.WriteString();
    const std::vector<int> at = positions(text, {"C", "B", "A"});
    // Together with the two comparisons below this also proves that all three were written: the
    // first position is not negative and each later one is greater.
    ASSERT_GE(at[0], 0) << text.toStdString();
    EXPECT_LT(at[0], at[1]);
    EXPECT_LT(at[1], at[2]);
    // Each module is known by the time an instance of it is read.
    QString report;
    // Reading the text back shows that the order is not merely as expected but is also enough for
    // each instance to find its module.
    const std::unique_ptr<oDrawing> reread = TestSchematic::LoadSchematicText(text, &report);
    ASSERT_TRUE(reread) << report.toStdString();
    const oSchematic* schematic = reread->GetSchematic();
    EXPECT_EQ(schematic->GetModules().Count(), 3);
    EXPECT_EQ(schematic->GetModInstPaths().Count(), 3) << "IA, IA:IB and IA:IB:IC";
  }
  // Modules placing each other in a cycle are all written, in list order.
  tDesign design;
  oModule* p = design.AddModule(QStringLiteral("P"));
  oModule* q = design.AddModule(QStringLiteral("Q"));
  design.Instantiate(p->GetSheet(1), QStringLiteral("IQ"), q);
  design.Instantiate(q->GetSheet(1), QStringLiteral("IP"), p);
  // A cycle has no order in which every module comes before its use. What is checked is that both
  // are still written, in the order of the list.
  const std::vector<int> at = positions(design.drawing.WriteString(), {"P", "Q"});
  EXPECT_GE(at[0], 0);
  EXPECT_LT(at[0], at[1]);
}
