// Pasting a whole schematic (or a module of it) into another: modules reused or renamed,
// parts renamed, groups named anew, variant definitions matched by name, and the whole
// paste undone in one step.
#include "model/o_schema.h"

#include "commands/cutpaste.h"
#include "model/o_modinst.h"
#include "model/o_module.h"
#include "model/o_schematicgroup.h"
#include "model/o_variant.h"

#include "test_schematic.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

namespace o_schema_paste_test {

using TestSchematic::tSchematicDrawing;

// A module with one port and one sheet that holds a net; prefix and frame width tell
// otherwise equal modules apart.
oModule* AddModule(oSchematic* schematic, const QString& name, const QString& prefix = QStringLiteral("M"))
{
  // Two calls with the same name and prefix give modules that a paste treats as equal. Passing
  // another prefix is enough to make them differ, although ports, sheets and nets are the same.
  auto* module = new oModule(schematic);
  module->SetName(name);
  module->SetPrefix(prefix);
  schematic->Insert(module);
  auto* port = new oPort(module);
  port->SetName(QStringLiteral("IN"));
  module->Insert(port);
  auto* sheet = new oSheet(module);
  module->Insert(sheet);
  auto* net = new oNet(sheet);
  net->SetNameAndClass(QStringLiteral("IN"), 0);
  sheet->Insert(net);
  return module;
}

QStringList ModuleNames(const oSchematic& schematic)
{
  QStringList names;
  // The iterator takes a list that is not const, hence the cast; the list is only read. The loop
  // ends when Current() answers null.
  for (cObjectListIterator it(const_cast<cObjectList&>(schematic.GetModules())); oAny* module = it.Current(); it.Next())
    names << module->GetName();
  return names;
}

QStringList Names(const cObjectList& list)
{
  QStringList names;
  for (cObjectListIterator it(const_cast<cObjectList&>(list)); oAny* object = it.Current(); it.Next())
    names << object->GetName();
  return names;
}

// The source of a paste: R1 with an entry for variant Proto placed on its only sheet,
// a group G1 that holds R1's gate, and the variant definitions Proto and Lite.
struct tSource : tSchematicDrawing {
  oPart* r1 = nullptr;
  oInstance* r1Gate = nullptr;
  oSchematicGroup* group = nullptr;
  tSource()
  {
    oDevice* device = AddDevice(QStringLiteral("R"));
    AddGate(device->GetDeviceSet(), QStringLiteral("G$1"), AddSymbol(device), 0);
    // The definitions come before the part's entry, because Init below looks Proto up in the
    // schematic.
    for (const char* name : {"Proto", "Lite"}) {
      auto* definition = new oVariantDef(Schematic());
      definition->SetName(QLatin1String(name));
      Schematic()->Insert(definition);
    }
    r1 = AddPart(QStringLiteral("R1"), device);
    auto* entry = new oVariant(r1);
    entry->Init(Schematic()->FindVariantDef(QStringLiteral("Proto")), false, QStringLiteral("1k"), QString());
    r1->Insert(entry);
    r1Gate = Place(r1, QStringLiteral("G$1"), 0, 0, cRotation());
    // The group is inserted without members. Tests that need R1's gate in it add it themselves
    // with AddObject inside a Step of the source.
    group = new oSchematicGroup(Schematic());
    group->SetName(QStringLiteral("G1"));
    Schematic()->Insert(group);
  }
};

// Pastes the source schematic as one undo step; answers the text of the target before.
QString Paste(tSchematicDrawing& target, oAny* source, bool keepNames = false)
{
  // The text is taken before the paste, so a test can undo and compare the whole drawing with it
  // instead of checking object by object.
  const QString before = target.drawing.WriteString();
  cGroupBuffer buffer;
  buffer.keepNames = keepNames;
  // Step makes the paste a single entry for undo. The identity transformation leaves positions
  // alone, so whether a sheet is merged or appended depends here on the source and on keepNames.
  target.Step([&] { target.Schematic()->CopyContentFrom(buffer, source, IdentityTransformation); });
  EXPECT_EQ(buffer.partMap, nullptr) << "the buffer keeps no pointer to the paste's maps";
  EXPECT_EQ(buffer.moduleMap, nullptr);
  return before;
}

} // namespace o_schema_paste_test

using namespace o_schema_paste_test;

TEST(SchematicPaste, ModulesAreReusedWhenEqualAndRenamedWhenTheyDiffer)
{
  // The source's AMP has the default prefix M. AMP/M in the target is thus equal and reused, with
  // nothing added. AMP/X differs, so the pasted module becomes AMP$A; if AMP$A is taken by yet
  // another module, it becomes AMP$B.
  const struct {
    QStringList targetModules;  // "name/prefix"
    const char* expected;       // the module the pasted instance places
    int added;
  } cases[] = {
    {{}, "AMP", 1},
    {{"AMP/M"}, "AMP", 0},
    {{"AMP/X"}, "AMP$A", 1},
    {{"AMP/X", "AMP$A/Y"}, "AMP$B", 1},
  };
  for (const auto& c : cases) {
    tSchematicDrawing source;
    oModule* amp = AddModule(source.Schematic(), QStringLiteral("AMP"));
    // The source's sheet gets an instance of AMP. After the paste it shows which module was
    // chosen, whatever that module is called.
    auto* instance = new oModInst(source.Sheet());
    instance->SetName(QStringLiteral("M1"));
    instance->SetModule(amp);
    source.Sheet()->Insert(instance);

    tSchematicDrawing target;
    // The current object decides which sheet receives the pasted content, so it has to be set
    // before the paste.
    target.drawing.SetCurrentObject(target.Sheet());
    // An entry is split at the slash: "AMP$A/Y" gives a module named AMP$A with prefix Y.
    for (const QString& entry : c.targetModules)
      AddModule(target.Schematic(), entry.section('/', 0, 0), entry.section('/', 1, 1));
    const int modulesBefore = target.Schematic()->GetModules().Count();
    const QString before = Paste(target, source.Schematic());

    EXPECT_EQ(target.Schematic()->GetModules().Count(), modulesBefore + c.added) << c.expected;
    ASSERT_EQ(target.Sheet()->GetModInsts().Count(), 1) << c.expected;
    const oModule* placed = target.Sheet()->GetModInsts().First()->ToModInst()->GetModule();
    ASSERT_TRUE(placed) << c.expected;
    EXPECT_EQ(placed->GetName(), QLatin1String(c.expected));
    // The copied instance must place a module of the target. One still pointing to the source's
    // AMP would have the right name in the first case and pass the check above.
    EXPECT_EQ(placed->Parent(), target.Schematic());
    EXPECT_EQ(Names(placed->GetPorts()), QStringList({"IN"})) << c.expected;
    // One sheet also when the module was reused: the source's sheet must not be added to a module
    // that already has it. Sheets are counted from 1.
    EXPECT_EQ(placed->GetSheetCount(), 1) << c.expected;
    EXPECT_TRUE(placed->GetSheet(1)->FindNet(QStringLiteral("IN"))) << c.expected;
    EXPECT_NE(placed->GetSheet(1), amp->GetSheet(1));
    // The source keeps its module whole.
    EXPECT_EQ(amp->GetSheetCount(), 1);
    EXPECT_EQ(amp->GetPorts().Count(), 1);

    target.Log().Undo(false);
    EXPECT_EQ(target.drawing.WriteString(), before) << c.expected;
    target.Log().Redo(false);
    // The module is reached through the sheet again after the redo, instead of through the pointer
    // taken before the undo.
    EXPECT_EQ(target.Sheet()->GetModInsts().First()->ToModInst()->GetModule()->GetName(),
              QLatin1String(c.expected));
  }
}

TEST(SchematicPaste, AfterZTheModuleNamesTakeAnotherDollar)
{
  tSchematicDrawing source;
  AddModule(source.Schematic(), QStringLiteral("AMP"));
  tSchematicDrawing target;
  target.drawing.SetCurrentObject(target.Sheet());
  AddModule(target.Schematic(), QStringLiteral("AMP"), QStringLiteral("X"));
  // Together with AMP itself this takes 27 names. All of these modules have prefix X, so none
  // equals the source's module with prefix M and none can be reused.
  for (char letter = 'A'; letter <= 'Z'; ++letter)
    AddModule(target.Schematic(), QStringLiteral("AMP$") + QLatin1Char(letter), QStringLiteral("X"));
  Paste(target, source.Schematic());
  // A new module is appended to the list, so the last name is that of the pasted one.
  EXPECT_EQ(ModuleNames(*target.Schematic()).last(), QStringLiteral("AMP$$A"));
}

TEST(SchematicPaste, PartsGroupsAndVariantsComeAlongUnderFreeNames)
{
  tSource source;
  tSchematicDrawing target;
  target.drawing.SetCurrentObject(target.Sheet());
  // The target's R1 is a part of a different device set, C. The name is taken all the same, so the
  // pasted R1 has to become R2 and must not be merged with it.
  oDevice* own = target.AddDevice(QStringLiteral("C"));
  target.AddGate(own->GetDeviceSet(), QStringLiteral("G$1"), target.AddSymbol(own), 0);
  oPart* targetR1 = target.AddPart(QStringLiteral("R1"), own);
  target.Place(targetR1, QStringLiteral("G$1"), 0, 0, cRotation());
  // A group with the same name but without members: at the end it must still be empty, which shows
  // that the pasted gate did not join it because of the name.
  auto* targetGroup = new oSchematicGroup(target.Schematic());
  targetGroup->SetName(QStringLiteral("G1"));
  target.Schematic()->Insert(targetGroup);
  auto* proto = new oVariantDef(target.Schematic());
  // Written in capitals on purpose of the check below: Proto from the source has to find this
  // definition although the case differs, and its spelling stays PROTO.
  proto->SetName(QStringLiteral("PROTO"));
  target.Schematic()->Insert(proto);
  // The gate joins the group before the paste. The step goes to the source's log, so undoing in
  // the target does not touch it.
  source.Step([&] { source.group->AddObject(source.r1Gate); });

  const QString before = Paste(target, source.Schematic());

  oSchematic* schematic = target.Schematic();
  EXPECT_EQ(Names(schematic->GetParts()), QStringList({"R1", "R2"}));
  oPart* pasted = schematic->FindPart(QStringLiteral("R2"));
  ASSERT_TRUE(pasted);
  EXPECT_EQ(targetR1->GetName(), QStringLiteral("R1"));
  // The device is the target's copy of the source's device set.
  ASSERT_TRUE(pasted->GetDevice());
  EXPECT_NE(pasted->GetDevice(), source.r1->GetDevice());
  EXPECT_EQ(pasted->GetDevice()->GetOwnerDrawing(), &target.drawing);
  EXPECT_EQ(pasted->GetDeviceSet()->GetName(), QStringLiteral("R"));
  // Proto is the target's PROTO; Lite is new.
  EXPECT_EQ(Names(schematic->GetVariantDefs()), QStringList({"PROTO", "Lite"}));
  ASSERT_EQ(pasted->GetVariants().Count(), 1);
  // The entry copied with the part must refer to the target's definition; the source's Proto
  // belongs to another drawing.
  EXPECT_EQ(pasted->GetVariants().First()->ToVariant()->GetDefinition(), proto);
  // The gate lands on the current sheet for the new part; the group gets a new name
  // and holds the copied gate.
  ASSERT_EQ(target.Sheet()->GetInstances().Count(), 2);
  EXPECT_EQ(Names(schematic->GetGroups()), QStringList({"G1", "G2"}));
  auto* pastedGroup = schematic->FindGroup(QStringLiteral("G2"))->ToSchematicGroup();
  int members = 0;
  // The target's own R1 has a gate on this sheet too, so the pasted one is picked by its part. The
  // counter makes sure that the loop found it: without a match no check inside would have run.
  for (cObjectListIterator it(target.Sheet()->GetInstances()); oAny* gate = it.Current(); it.Next())
    if (gate->ToInstance()->GetPart() == pasted) {
      EXPECT_TRUE(gate->GetGroupRefs().contains(pastedGroup));
      ++members;
    }
  EXPECT_EQ(members, 1);
  EXPECT_TRUE(targetGroup->GetMembers().isEmpty());

  target.Log().Undo(false);
  EXPECT_EQ(target.drawing.WriteString(), before);
  target.Log().Redo(false);
  EXPECT_EQ(Names(schematic->GetParts()), QStringList({"R1", "R2"}));
}

TEST(SchematicPaste, KeptNamesAppendTheSheetsAndAModuleSourceBringsItsOwn)
{
  tSource source;
  tSchematicDrawing target;
  target.drawing.SetCurrentObject(target.Sheet());
  source.Sheet()->SetDescription(QStringLiteral("source"));
  // With kept names the source's sheet becomes sheet 2 of the target and sheet 1 stays empty. R1
  // keeps its name, which nothing in this target has taken.
  Paste(target, source.Schematic(), true);
  ASSERT_EQ(target.Schematic()->GetSheetCount(), 2);
  EXPECT_EQ(target.Sheet(2)->GetDescription(), QStringLiteral("source"));
  EXPECT_EQ(target.Sheet(2)->GetInstances().Count(), 1);
  EXPECT_EQ(target.Sheet(1)->GetInstances().Count(), 0);
  EXPECT_EQ(Names(target.Schematic()->GetParts()), QStringList({"R1"}));

  // One sheet pasted at another place goes onto the current sheet even with kept names.
  tSchematicDrawing moved;
  moved.drawing.SetCurrentObject(moved.Sheet());
  cGroupBuffer buffer;
  buffer.keepNames = true;
  moved.Step([&] {
    // An offset of 254000 moves the gate from x = 0 to x = 254000. Since the paste shifts, the
    // sheet's content is merged into the current sheet and the count stays at 1.
    moved.Schematic()->CopyContentFrom(buffer, source.Schematic(), cTransformation(cRotation(), 254000, 0));
  });
  EXPECT_EQ(moved.Schematic()->GetSheetCount(), 1);
  ASSERT_EQ(moved.Sheet()->GetInstances().Count(), 1);
  int32_t x = 0, y = 0;
  moved.Sheet()->GetInstances().First()->GetCenter(x, y);
  EXPECT_EQ(x, 254000);

  // A module as source: the schematic's content of the module goes into new sheets of
  // the target, the module itself is not added.
  tSchematicDrawing modular;
  modular.drawing.SetCurrentObject(modular.Sheet());
  // AMP is added to the source only now, after the two pastes above, which therefore see a source
  // without modules.
  oModule* amp = AddModule(source.Schematic(), QStringLiteral("AMP"));
  amp->GetSheet(1)->SetDescription(QStringLiteral("amp"));
  // Names are not kept here, and yet a sheet is appended: with a module as source its sheets
  // become new sheets of the target.
  Paste(modular, amp);
  EXPECT_TRUE(modular.Schematic()->GetModules().IsEmpty());
  ASSERT_EQ(modular.Schematic()->GetSheetCount(), 2);
  EXPECT_EQ(modular.Sheet(2)->GetDescription(), QStringLiteral("amp"));
  EXPECT_TRUE(modular.Sheet(2)->FindNet(QStringLiteral("IN")));
}

TEST(SchematicPaste, OneSheetLandsOnTheCurrentSheetOnlyWhenThePasteShiftsIt)
{
  // With kept names a sheet pasted in place is appended. A transformation with an
  // origin shifts by the offset minus the origin.
  const auto withOrigin = [](int32_t offsetX, int32_t offsetY, int32_t originX, int32_t originY) {
    cTransformation transformation;
    transformation.Init(cRotation(), offsetX, offsetY, originX, originY);
    return transformation;
  };
  const struct {
    const char* what;
    cTransformation transformation;
    int sheets; // 1: onto the current sheet, 2: appended as a sheet of its own
  } cases[] = {
      {"no shift", cTransformation(), 2},
      {"an offset", cTransformation(cRotation(), 254000, 0), 1},
      {"clicked on the reference point", withOrigin(254000, 127000, 254000, 127000), 2},
      {"no offset but an origin", withOrigin(0, 0, 254000, 0), 1},
  };
  tSource source;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tSchematicDrawing target;
    target.drawing.SetCurrentObject(target.Sheet());
    cGroupBuffer buffer;
    buffer.keepNames = true;
    target.Step([&] { target.Schematic()->CopyContentFrom(buffer, source.Schematic(), c.transformation); });
    EXPECT_EQ(target.Schematic()->GetSheetCount(), c.sheets);
    // The current sheet has one gate if the content was merged and none if a second sheet was
    // appended, so a right sheet count with the gate in the wrong place is noticed.
    EXPECT_EQ(target.Sheet()->GetInstances().Count(), c.sheets == 1 ? 1 : 0);
  }
}

TEST(SchematicPaste, AModuleTakesThePortsOfAModuleSource)
{
  tSchematicDrawing source;
  oModule* amp = AddModule(source.Schematic(), QStringLiteral("AMP"));
  tSchematicDrawing target;
  oModule* filter = AddModule(target.Schematic(), QStringLiteral("FILTER"));
  cGroupBuffer buffer;
  buffer.keepNames = true;
  // The paste is called on a module this time, so ports and sheets go into FILTER and not into the
  // schematic. FILTER has a port and a sheet of its own; with kept names the second port is called
  // IN as well, and there are two of each.
  target.Step([&] { filter->CopyContentFrom(buffer, amp, IdentityTransformation); });
  EXPECT_EQ(Names(filter->GetPorts()), QStringList({"IN", "IN"}));
  EXPECT_NE(filter->GetPorts().First(), amp->GetPorts().First());
  EXPECT_EQ(filter->GetSheetCount(), 2);
  target.Log().Undo(false);
  EXPECT_EQ(filter->GetPorts().Count(), 1);
  EXPECT_EQ(filter->GetSheetCount(), 1);
}

TEST(SchematicPaste, ACopyInTwoGroupsJoinsBothAndAGroupInAGroupStaysInside)
{
  tSource source;
  auto* second = new oSchematicGroup(source.Schematic());
  second->SetName(QStringLiteral("G5"));
  source.Schematic()->Insert(second);
  auto* outer = new oSchematicGroup(source.Schematic());
  outer->SetName(QStringLiteral("OUTER"));
  source.Schematic()->Insert(outer);
  // R1's gate becomes a member of G1 and of G5, and G1 itself a member of OUTER. The paste has to
  // rebuild these three relations among the copies.
  source.Step([&] {
    source.group->AddObject(source.r1Gate);
    second->AddObject(source.r1Gate);
    outer->AddObject(source.group);
  });
  ASSERT_TRUE(outer->GetMembers().contains(source.group));

  tSchematicDrawing target;
  target.drawing.SetCurrentObject(target.Sheet());
  const QString before = Paste(target, source.Schematic());

  oSchematic* schematic = target.Schematic();
  // The target has no groups, so G1 keeps its name. G5 becomes G2, the next number free, and
  // OUTER, which has no number, gets a 1.
  EXPECT_EQ(Names(schematic->GetGroups()), QStringList({"G1", "G2", "OUTER1"}));
  ASSERT_EQ(target.Sheet()->GetInstances().Count(), 1);
  oAny* gate = target.Sheet()->GetInstances().First();
  auto* first = schematic->FindGroup(QStringLiteral("G1"))->ToSchematicGroup();
  auto* fifth = schematic->FindGroup(QStringLiteral("G2"))->ToSchematicGroup();
  auto* copiedOuter = schematic->FindGroup(QStringLiteral("OUTER1"))->ToSchematicGroup();
  // One gate on the sheet has to be a member of both groups: a paste that copied group by group
  // would have left two gates.
  EXPECT_TRUE(first->GetMembers().contains(gate));
  EXPECT_TRUE(fifth->GetMembers().contains(gate));
  EXPECT_TRUE(copiedOuter->GetMembers().contains(first));
  EXPECT_FALSE(outer->GetMembers().contains(first)) << "the source's group keeps to its own";

  target.Log().Undo(false);
  EXPECT_EQ(target.drawing.WriteString(), before);
}

TEST(SchematicPaste, WithEventsThePasteIsBracketedBySuspendAndResume)
{
  tSource source;
  for (bool send : {false, true}) {
    tSchematicDrawing target;
    target.drawing.SetCurrentObject(target.Sheet());
    cGroupBuffer buffer;
    buffer.sendEvents = send;
    // The recorder has noted events from setting up the target; it is cleared so that the first
    // entry is the first one of the paste.
    target.recorder.events.clear();
    target.Step([&] { target.Schematic()->CopyContentFrom(buffer, source.Schematic(), IdentityTransformation); });
    const QStringList& events = target.recorder.events;
    ASSERT_FALSE(events.isEmpty());
    // Comparing with send checks both directions: with events on, the list starts with 38 and ends
    // with 35; with events off, neither holds. The space after the number keeps a longer number
    // from matching.
    EXPECT_EQ(events.first().startsWith(QLatin1String("38 ")), send) << events.join(u'|').toStdString();
    EXPECT_EQ(events.last().startsWith(QLatin1String("35 ")), send) << events.join(u'|').toStdString();
    // The event for the new part arrives in both runs; sendEvents decides about the bracket around
    // it.
    EXPECT_TRUE(events.contains(QStringLiteral("20 Part ")));
  }
}
