// Changes of a whole schematic: variant definitions, global attributes, sheet order,
// the events that keep same-named nets in step, and the children it inserts and removes.
#include "model/o_schema.h"

#include "checks/o_projec.h"
#include "commands/cutpaste.h"
#include "model/o_attribute.h"
#include "model/o_bus.h"
#include "model/o_pinref.h"
#include "model/o_module.h"
#include "model/o_text.h"
#include "model/o_variant.h"

#include "test_schematic.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

namespace o_schema_changes_test {

using TestSchematic::tSchematicDrawing;

// With false the list holds the definitions alone, without an entry for the empty name that
// GetVariantIndex places at 0.
QStringList VariantNames(const oSchematic& schematic)
{
  return schematic.GetVariantNames(false);
}

// Inserts the definitions directly and outside a step, so a later Undo in a test goes back to this
// list and not to an empty one.
void AddVariantDefs(oSchematic* schematic, const QStringList& names)
{
  for (const QString& name : names) {
    auto* definition = new oVariantDef(schematic);
    definition->SetName(name);
    schematic->Insert(definition);
  }
}

// A drawing with parts R1 and R2 of one device whose symbol shows >PARTNO and
// >VALUE_X, R1 placed on the first sheet, R2 on the second.
struct tPlaced : tSchematicDrawing {
  // Shortcuts into the drawing. The parts belong to the schematic and the instances to their
  // sheets, so deleting a part in a test also affects the gate pointers.
  oPart* r1 = nullptr;
  oPart* r2 = nullptr;
  oInstance* r1Gate = nullptr;
  oInstance* r2Gate = nullptr;

  tPlaced() : tSchematicDrawing(2)
  {
    oDevice* device = AddDevice(QStringLiteral("R"));
    oSymbol* symbol = AddSymbol(device);
    // These texts are what makes a gate take up an attribute: a name without such a placeholder on
    // the symbol gets no display.
    for (const char* placeholder : {">PARTNO", ">VALUE_X"}) {
      auto* text = new oText(symbol);
      text->Set(0, 254000, 177800, 8, 0, cRotation(), 95, QLatin1String(placeholder), 0);
      symbol->Insert(text);
    }
    AddGate(device->GetDeviceSet(), QStringLiteral("G$1"), symbol, 0);
    r1 = AddPart(QStringLiteral("R1"), device);
    r2 = AddPart(QStringLiteral("R2"), device);
    // The last argument is the sheet number. Both gates come from the same symbol, so differences
    // between R1 and R2 in the tests come from their sheets and displays only.
    r1Gate = Place(r1, QStringLiteral("G$1"), 0, 0, cRotation(), 1);
    r2Gate = Place(r2, QStringLiteral("G$1"), 0, 0, cRotation(), 2);
  }

  // A display of the attribute on the gate; a null value shows the part's or the global one.
  oAttribute* Show(oInstance* gate, const QString& name, const QString& value = QString())
  {
    // Attaches the display straight to the gate, without going through the schematic. The tests
    // call this as setup before a step, so Undo leaves the display in place.
    auto* attribute = new oAttribute(gate);
    attribute->Set(0, 0, 177800, 8, 0, cRotation(), 95, adValue, name, value, 0);
    gate->Insert(attribute);
    return attribute;
  }
};

// Lists the displays in child order, which the tests rely on when they compare whole lists.
// Children of other kinds are skipped because ToAttribute gives null for them.
QStringList AttributeNames(const oInstance* gate)
{
  QStringList names;
  for (cObjectListIterator it(const_cast<cObjectList&>(gate->GetChildren())); oAny* child = it.Current(); it.Next())
    if (child->ToAttribute())
      names << child->GetName();
  return names;
}

} // namespace o_schema_changes_test

using namespace o_schema_changes_test;

TEST(SchematicVariants, LookupsByNameAndPosition)
{
  tSchematicDrawing s;
  AddVariantDefs(s.Schematic(), {QStringLiteral("Prototype"), QStringLiteral("Series"), QStringLiteral("Lite")});
  oSchematic* schematic = s.Schematic();

  ASSERT_TRUE(schematic->FindVariantDef(QStringLiteral("prototype")));
  EXPECT_EQ(schematic->FindVariantDef(QStringLiteral("PROTOTYPE"))->GetName(), QStringLiteral("Prototype"));
  // Index 0 belongs to the empty name, and definitions count from 1 without regard to case. The
  // unknown name gives 3, the same as the last definition, so an index alone does not prove that a
  // name exists; FindVariantDef does.
  const struct {
    const char* name;
    int index;
  } indexes[] = {{"", 0}, {"Prototype", 1}, {"series", 2}, {"LITE", 3}, {"nope", 3}};
  for (const auto& c : indexes)
    EXPECT_EQ(schematic->GetVariantIndex(QLatin1String(c.name)), c.index) << c.name;
  // The reverse lookup gives null for 0, because no definition stands behind the empty name, and
  // for positions outside 1 to 3.
  EXPECT_EQ(schematic->GetVariantDefByIndex(0), nullptr);
  EXPECT_EQ(schematic->GetVariantDefByIndex(2)->GetName(), QStringLiteral("Series"));
  EXPECT_EQ(schematic->GetVariantDefByIndex(4), nullptr);
  EXPECT_EQ(schematic->GetVariantDefByIndex(-1), nullptr);

  // An unknown name is refused with false. The empty name is accepted, as it selects no definition
  // at all.
  EXPECT_FALSE(schematic->SetCurrentVariant(QStringLiteral("nope"), true, true));
  EXPECT_TRUE(schematic->SetCurrentVariant(QStringLiteral("lite"), false, true));
  EXPECT_TRUE(schematic->SetCurrentVariant(QString(""), false, true));
}

TEST(SchematicVariants, OrderFollowsTheNamesAndUnmatchedNamesRenameTheRestInOneUndoStep)
{
  tSchematicDrawing s;
  AddVariantDefs(s.Schematic(), {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
  s.recorder.events.clear();

  // B and A are matched by name. C is left without a match and takes over the unused name X, so no
  // definition is created or deleted. The leftover then stands ahead of the matched ones, which
  // gives X, B, A.
  s.Step([&] { s.Schematic()->SetVariantDefOrder({QStringLiteral("B"), QStringLiteral("A"), QStringLiteral("X")}); });
  EXPECT_EQ(VariantNames(*s.Schematic()), QStringList({"X", "B", "A"}));
  EXPECT_TRUE(s.recorder.events.contains(QStringLiteral("41  "))) << s.recorder.events.join(u'|').toStdString();

  // Renaming and reordering have to come back together with a single Undo; otherwise C would still
  // be called X or stand in the wrong place.
  s.Log().Undo(false);
  EXPECT_EQ(VariantNames(*s.Schematic()), QStringList({"A", "B", "C"}));
  s.Log().Redo(false);
  EXPECT_EQ(VariantNames(*s.Schematic()), QStringList({"X", "B", "A"}));

  // A list of another length changes nothing and says nothing.
  s.recorder.events.clear();
  s.Step([&] { s.Schematic()->SetVariantDefOrder({QStringLiteral("A"), QStringLiteral("B")}); });
  EXPECT_EQ(VariantNames(*s.Schematic()), QStringList({"X", "B", "A"}));
  EXPECT_TRUE(s.recorder.events.isEmpty());
}

TEST(SchematicGlobalAttributes, ANewAttributeIsTakenUpByTheGatesThatHaveAPlaceholderForIt)
{
  tPlaced s;
  oSchematic* schematic = s.Schematic();
  // A missing attribute reads as a null string, which is how it differs from one that exists with
  // an empty value.
  EXPECT_TRUE(schematic->GetGlobalAttribute(QStringLiteral("PARTNO")).isNull());

  // The schematic stores the value, and each gate whose symbol has >PARTNO receives a display in
  // the same step. The gate on sheet 2 shows that other sheets are reached too.
  s.Step([&] { schematic->SetGlobalAttribute(QStringLiteral("PARTNO"), QStringLiteral("P-7")); });
  EXPECT_EQ(schematic->GetGlobalAttribute(QStringLiteral("PARTNO")), QStringLiteral("P-7"));
  EXPECT_EQ(AttributeNames(s.r1Gate), QStringList({"PARTNO"}));
  EXPECT_EQ(AttributeNames(s.r2Gate), QStringList({"PARTNO"}));
  // The part shows the global value without keeping a copy that would hide later changes.
  EXPECT_FALSE(s.r1->GetOwnAttributes().contains(QStringLiteral("PARTNO")));
  EXPECT_EQ(s.r1->GetAttribute(QStringLiteral("PARTNO"), false), QStringLiteral("P-7"));

  // An attribute the schematic has already only changes its value.
  s.Step([&] { schematic->SetGlobalAttribute(QStringLiteral("PARTNO"), QStringLiteral("P-8")); });
  EXPECT_EQ(AttributeNames(s.r1Gate), QStringList({"PARTNO"}));
  EXPECT_EQ(s.r1->GetAttribute(QStringLiteral("PARTNO"), false), QStringLiteral("P-8"));

  // Each value was set in a step of its own. The first Undo returns to P-7, and the second removes
  // the attribute together with the displays it had brought.
  s.Log().Undo(false);
  EXPECT_EQ(schematic->GetGlobalAttribute(QStringLiteral("PARTNO")), QStringLiteral("P-7"));
  s.Log().Undo(false);
  EXPECT_TRUE(schematic->GetGlobalAttribute(QStringLiteral("PARTNO")).isNull());
  EXPECT_TRUE(AttributeNames(s.r1Gate).isEmpty());

  // A name no placeholder shows is kept by the schematic alone.
  s.Step([&] { schematic->SetGlobalAttribute(QStringLiteral("AUTHOR"), QStringLiteral("me")); });
  EXPECT_TRUE(AttributeNames(s.r1Gate).isEmpty());
}

TEST(SchematicGlobalAttributes, ARenamedAttributeRenamesTheDisplaysWithoutAValueOfTheirOwn)
{
  tPlaced s;
  oSchematic* schematic = s.Schematic();
  // Writes into the table directly, so nothing is recorded and no gate takes the attribute up. The
  // displays are then placed by hand to give R1 and R2 different starting points.
  schematic->GetGlobalAttributes().insert(QStringLiteral("PARTNO"), QStringLiteral("1"));
  oAttribute* r1Shown = s.Show(s.r1Gate, QStringLiteral("PARTNO"));
  s.Show(s.r2Gate, QStringLiteral("PARTNO"));
  s.Show(s.r2Gate, QStringLiteral("ORDERNO"));

  // The table is the complete new set of attributes, while changes maps each new name to its old
  // one. Here ORDERNO replaces PARTNO. Without the second map the call could not tell a rename
  // from a deletion plus an addition.
  const QHash<QString, QString> table{{QStringLiteral("ORDERNO"), QStringLiteral("1")}};
  const QHash<QString, QString> changes{{QStringLiteral("ORDERNO"), QStringLiteral("PARTNO")}};
  s.Step([&] { schematic->ReplaceGlobalAttributes(table, changes); });
  EXPECT_EQ(schematic->GetGlobalAttributes(), table);
  EXPECT_EQ(r1Shown->GetName(), QStringLiteral("ORDERNO"));
  // Renaming R2's PARTNO display would give the gate two displays named ORDERNO, so it keeps its
  // old name.
  EXPECT_EQ(AttributeNames(s.r2Gate), QStringList({"PARTNO", "ORDERNO"})) << "R2 shows ORDERNO already";

  s.Log().Undo(false);
  EXPECT_EQ(r1Shown->GetName(), QStringLiteral("PARTNO"));
  EXPECT_EQ(schematic->GetGlobalAttribute(QStringLiteral("PARTNO")), QStringLiteral("1"));

  // An added name (empty old name) is taken up where a placeholder shows it.
  const QHash<QString, QString> added{{QStringLiteral("VALUE_X"), QString("")}};
  s.Step([&] { schematic->ReplaceGlobalAttributes({{QStringLiteral("VALUE_X"), QStringLiteral("9")}}, added); });
  EXPECT_TRUE(AttributeNames(s.r1Gate).contains(QStringLiteral("VALUE_X")));
  EXPECT_EQ(s.r1->GetAttribute(QStringLiteral("VALUE_X"), false), QStringLiteral("9"));
}

TEST(SchematicGlobalAttributes, DeletingKeepsDisplaysWithTheirOwnValueAndRecordsNothingForUnknownNames)
{
  tPlaced s;
  oSchematic* schematic = s.Schematic();
  schematic->GetGlobalAttributes().insert(QStringLiteral("PARTNO"), QStringLiteral("1"));
  s.Show(s.r1Gate, QStringLiteral("PARTNO"));
  // This display carries a value of its own and therefore does not depend on the global attribute.
  // It has to survive the deletion, while R1's display, which has a null value, goes.
  s.Show(s.r2Gate, QStringLiteral("PARTNO"), QStringLiteral("own"));

  const int steps = s.Log().GetStepCount();
  s.Step([&] { EXPECT_FALSE(schematic->DeleteGlobalAttributes({QStringLiteral("NOPE")})); });
  EXPECT_EQ(s.Log().GetStepCount(), steps) << "an empty step is not kept";

  // One known name among the given ones is enough for true. The unknown one is passed over and
  // does not stop the deletion.
  s.Step([&] { EXPECT_TRUE(schematic->DeleteGlobalAttributes({QStringLiteral("NOPE"), QStringLiteral("PARTNO")})); });
  EXPECT_TRUE(schematic->GetGlobalAttributes().isEmpty());
  EXPECT_TRUE(AttributeNames(s.r1Gate).isEmpty());
  EXPECT_EQ(AttributeNames(s.r2Gate), QStringList({"PARTNO"}));

  s.Log().Undo(false);
  EXPECT_EQ(schematic->GetGlobalAttribute(QStringLiteral("PARTNO")), QStringLiteral("1"));
  EXPECT_EQ(AttributeNames(s.r1Gate), QStringList({"PARTNO"}));
}

TEST(SchematicSettings, FormatsAndDescriptionChangeInOneStepAndOnlyWhenTheyDiffer)
{
  tSchematicDrawing s;
  oSchematic* schematic = s.Schematic();
  // Sets the starting format before the steps are counted, so that setting the same format again
  // below is a change to nothing.
  schematic->AssignXrefLabelFormat(QStringLiteral("%F%N"));
  const int steps = s.Log().GetStepCount();
  // The setters compare with the current value first. Without that, an unchanged dialog would
  // leave an Undo step that does nothing visible.
  s.Step([&] {
    schematic->SetXrefLabelFormat(QStringLiteral("%F%N"));
    schematic->ChangeDescription(schematic->GetDescription());
  });
  EXPECT_EQ(s.Log().GetStepCount(), steps);

  // Three different settings share one step, so a single Undo has to restore all of them,
  // including the two that were empty before.
  s.Step([&] {
    schematic->SetXrefLabelFormat(QStringLiteral("%S.%C%R"));
    schematic->SetXrefPartFormat(QStringLiteral("/%S"));
    schematic->ChangeDescription(QStringLiteral("Amplifier"));
  });
  EXPECT_EQ(s.Log().GetStepCount(), steps + 1);
  s.Log().Undo(false);
  EXPECT_EQ(schematic->GetXrefLabelFormat(), QStringLiteral("%F%N"));
  EXPECT_EQ(schematic->GetXrefPartFormat(), QString(""));
  EXPECT_EQ(schematic->GetDescription(), QString(""));
}

TEST(SchematicEvents, ANetClassReachesTheSameNetOnOtherSheetsButNotInModules)
{
  tSchematicDrawing s(2);
  oNet* vcc1 = s.AddNet(QStringLiteral("VCC"), 1);
  oNet* vcc2 = s.AddNet(QStringLiteral("VCC"), 2);
  oNet* gnd2 = s.AddNet(QStringLiteral("GND"), 2);
  // A module has nets of its own: VCC inside AMP is a different net from VCC on the top sheets,
  // although the names are equal.
  auto* module = new oModule(s.Schematic());
  module->SetName(QStringLiteral("AMP"));
  s.Schematic()->Insert(module);
  auto* moduleSheet = new oSheet(module);
  module->Insert(moduleSheet);
  auto* vccInModule = new oNet(moduleSheet);
  vccInModule->SetNameAndClass(QStringLiteral("VCC"), 0);
  moduleSheet->Insert(vccInModule);

  // The change is made on one net object only. The schematic hears of it and passes the class on
  // to the VCC of sheet 2, inside the same step, so one Undo resets both.
  s.Step([&] { vcc1->ChangeNetClass(2); });
  EXPECT_EQ(vcc2->netClass, 2);
  EXPECT_EQ(gnd2->netClass, 0);
  EXPECT_EQ(vccInModule->netClass, 0);
  s.Log().Undo(false);
  EXPECT_EQ(vcc1->netClass, 0);
  EXPECT_EQ(vcc2->netClass, 0);
}

TEST(SchematicEvents, ARenamedNetRenamesItsNamesakesAndJoinsANetOfTheNewName)
{
  tSchematicDrawing s(3);
  oNet* a1 = s.AddNet(QStringLiteral("A"), 1);
  oNet* a2 = s.AddNet(QStringLiteral("A"), 2);
  oNet* b2 = s.AddNet(QStringLiteral("B"), 2);
  oNet* a3 = s.AddNet(QStringLiteral("A"), 3);

  // Nets of one name on several sheets are one net, so the rename has to reach sheets 2 and 3.
  // Sheet 3 just takes the new name. Sheet 2 already has a B, and there A's segment moves into it,
  // which makes two segments in b2 and leaves no A.
  s.Step([&] { a1->ChangeName(QStringLiteral("B")); });
  EXPECT_EQ(a1->GetName(), QStringLiteral("B"));
  EXPECT_EQ(a3->GetName(), QStringLiteral("B"));
  // Sheet 2 ends with one net B that holds both segments.
  int named = 0;
  for (cObjectListIterator it(s.Sheet(2)->GetNets()); oAny* net = it.Current(); it.Next())
    named += net->GetName() == QLatin1String("B");
  EXPECT_EQ(named, 1);
  EXPECT_FALSE(s.Sheet(2)->FindNet(QStringLiteral("A")));
  EXPECT_EQ(b2->GetChildren().Count(), 2);

  s.Log().Undo(false);
  // Compares pointers on purpose: Undo has to bring back the same net object, because other
  // records and the pointer held here still refer to it.
  EXPECT_EQ(s.Sheet(2)->FindNet(QStringLiteral("A")), a2);
  EXPECT_EQ(a2->GetChildren().Count(), 1);
  EXPECT_EQ(b2->GetChildren().Count(), 1);
  EXPECT_EQ(a3->GetName(), QStringLiteral("A"));
}

TEST(SchematicEvents, ANetNameEventWhileTheProjectHoldsBackChangesNothingElsewhere)
{
  tSchematicDrawing s(2);
  oProject project;
  // The drawing's owner becomes a real project, since the suspend count that the schematic looks
  // at is kept there.
  s.drawing.SetOwner(&project);
  oNet* a1 = s.AddNet(QStringLiteral("A"), 1);
  oNet* a2 = s.AddNet(QStringLiteral("A"), 2);
  cProjectEvent suspend(peSuspendAnnotation);
  project.HandleEvent(suspend);
  ASSERT_NE(project.GetSuspendCount(), 0);
  // The rename itself still takes place; only its spread to the other sheets is held back. Sheet 1
  // then has B while sheet 2 keeps A.
  s.Step([&] { a1->ChangeName(QStringLiteral("B")); });
  EXPECT_EQ(a2->GetName(), QStringLiteral("A"));
  cProjectEvent resume(peResumeAnnotation);
  project.HandleEvent(resume);
  // Spreading works again, but it looks for the previous name B. Sheet 2 still has A and so is not
  // a namesake any longer.
  s.Step([&] { a1->ChangeName(QStringLiteral("C")); });
  EXPECT_EQ(a2->GetName(), QStringLiteral("A")) << "the sheets no longer share the name B";
  // The project is declared after the drawing's fixture and is destroyed before it. Without
  // handing the drawing back to the recorder, its owner pointer would refer to a dead object.
  s.drawing.SetOwner(&s.recorder);
}

TEST(SchematicEvents, ARenamedPartAttributeRenamesTheDisplaysOfThatPartOnly)
{
  tPlaced s;
  oAttribute* r1Shown = s.Show(s.r1Gate, QStringLiteral("VALUE_X"));
  oAttribute* r2Shown = s.Show(s.r2Gate, QStringLiteral("VALUE_X"));
  s.r1->GetOwnAttributes().insert(QStringLiteral("VALUE_X"), QStringLiteral("1"));

  // The third argument is the old name, which turns the call into a rename. R2 has a display of
  // the same name, but it belongs to another part and must not follow.
  s.Step([&] { s.r1->SetAttribute(QStringLiteral("VALUE_Y"), QStringLiteral("1"), QStringLiteral("VALUE_X")); });
  EXPECT_EQ(r1Shown->GetName(), QStringLiteral("VALUE_Y"));
  EXPECT_EQ(r2Shown->GetName(), QStringLiteral("VALUE_X"));
  s.Log().Undo(false);
  EXPECT_EQ(r1Shown->GetName(), QStringLiteral("VALUE_X"));

  // A value change alone renames nothing.
  s.Step([&] { s.r1->SetAttribute(QStringLiteral("VALUE_X"), QStringLiteral("2")); });
  EXPECT_EQ(r1Shown->GetName(), QStringLiteral("VALUE_X"));
}

TEST(SchematicWhole, EmptinessWithAndWithoutTheStrictForm)
{
  tSchematicDrawing s;
  oSchematic* schematic = s.Schematic();
  ASSERT_EQ(schematic->GetSheetCount(), 1);
  // The loose form overlooks a sheet that has nothing on it, whereas the strict form counts the
  // sheet itself. Leaving the argument out gives the same answer as the strict form.
  EXPECT_TRUE(schematic->Empty(false));
  EXPECT_FALSE(schematic->Empty(true));
  EXPECT_FALSE(schematic->Empty());

  // Even the loose form counts global attributes, so a schematic without drawn objects but with
  // such data is not treated as empty.
  schematic->GetGlobalAttributes().insert(QStringLiteral("A"), QStringLiteral("1"));
  EXPECT_FALSE(schematic->Empty(false));
  schematic->GetGlobalAttributes().clear();
  s.AddNet(QStringLiteral("N$1"));
  EXPECT_FALSE(schematic->Empty(false)) << "the sheet holds a net";
}

TEST(SchematicSheets, MovingSheetsWithinTheSchematic)
{
  // Besides the returned position, MoveSheet changes both IDs it is given, so a case lists all
  // three numbers. Zero stands for no sheet.
  struct tCase {
    int from, to;
    int resultNumber, fromAfter, toAfter;
    const char* order;  // the descriptions of the sheets afterwards
  };
  // The sheet goes in front of the target: moving 2 to 4 gives 1324, where it is number 3. A
  // target past the end appends, so 1 to 9 gives 2341. Moving 3 to 4 or to itself changes nothing
  // and returns zeros. A source that does not exist inserts a new empty sheet, so 9 to 2 gives a
  // blank between 1 and 2.
  const tCase cases[] = {
    {2, 4, 3, 2, 3, "1324"},
    {3, 4, 0, 0, 0, "1234"},
    {3, 3, 0, 0, 0, "1234"},
    {4, 1, 1, 4, 1, "4123"},
    {1, 9, 4, 1, 4, "2341"},
    {9, 2, 2, 0, 2, "1 234"},
    {9, 9, 5, 0, 5, "1234 "},
  };
  for (const tCase& c : cases) {
    tSchematicDrawing s(4);
    // Every sheet carries its original number as description, which lets the order be read back
    // after the move. New sheets have no description and show up as a blank.
    for (int i = 1; i <= 4; ++i)
      s.Sheet(i)->SetDescription(QString::number(i));
    cSheetID from(c.from, QString(""));
    cSheetID to(c.to, QString(""));
    cSheetID result;
    s.Step([&] { result = s.Schematic()->MoveSheet(from, to); });
    EXPECT_EQ(result.number, c.resultNumber) << c.from << "->" << c.to;
    EXPECT_EQ(from.number, c.fromAfter) << c.from << "->" << c.to;
    EXPECT_EQ(to.number, c.toAfter) << c.from << "->" << c.to;
    QString order;
    for (int i = 1; i <= s.Schematic()->GetSheetCount(); ++i)
      order += s.Sheet(i)->GetDescription().isEmpty() ? QString(" ") : s.Sheet(i)->GetDescription();
    EXPECT_EQ(order, QLatin1String(c.order)) << c.from << "->" << c.to;
    s.Log().Undo(false);
    QString undone;
    for (int i = 1; i <= s.Schematic()->GetSheetCount(); ++i)
      undone += s.Sheet(i)->GetDescription();
    EXPECT_EQ(undone, QStringLiteral("1234")) << c.from << "->" << c.to;
  }

  // An unknown module moves nothing.
  tSchematicDrawing s(2);
  cSheetID from(1, QStringLiteral("NOPE"));
  cSheetID to(2, QStringLiteral("NOPE"));
  EXPECT_EQ(s.Schematic()->MoveSheet(from, to).number, 0);
  EXPECT_EQ(from.number, 0);
  EXPECT_EQ(to.number, 0);
}

TEST(SchematicChildren, DeletingAPartTakesEveryGateAndAnUnusedDeviceSet)
{
  tPlaced s;
  // A second gate of R1 on the second sheet.
  s.Place(s.r1, QStringLiteral("G$1"), 254000, 0, cRotation(), 2);
  // Fetched before the deletion, so that the later checks do not have to reach the library through
  // a part that is no longer in the schematic.
  oLibrary* library = s.r1->GetDeviceSet()->GetLibrary();
  s.recorder.events.clear();

  // Deleting the part has to remove its gates from both sheets, because an instance cannot stand
  // without its part. On sheet 2 only R2's gate remains.
  s.Step([&] { EXPECT_EQ(s.Schematic()->DeleteChild(s.r1), 1); });
  EXPECT_FALSE(s.Schematic()->GetParts().Contains(s.r1));
  EXPECT_EQ(s.Sheet(1)->GetInstances().Count(), 0);
  EXPECT_EQ(s.Sheet(2)->GetInstances().Count(), 1);
  EXPECT_TRUE(s.recorder.events.contains(QStringLiteral("23 Part ")));
  EXPECT_TRUE(library->FindDeviceSet(QStringLiteral("R"))) << "R2 still uses the device set";
  // The flag is global and would affect later deletions, in other tests as well, if it stayed set.
  EXPECT_FALSE(PartDeletionInProgress);

  // R2 was the last user, so the device set leaves the library in the same step and comes back
  // with it on Undo.
  s.Step([&] { s.Schematic()->DeleteChild(s.r2); });
  EXPECT_FALSE(library->FindDeviceSet(QStringLiteral("R"))) << "no part uses it any more";

  s.Log().Undo(false);
  s.Log().Undo(false);
  EXPECT_EQ(s.Schematic()->GetParts().Count(), 2);
  EXPECT_EQ(s.Sheet(1)->GetInstances().Count(), 1);
  // R2's gate and the second gate of R1. That gate was placed outside a step, so the two Undo
  // calls restore it instead of removing it.
  EXPECT_EQ(s.Sheet(2)->GetInstances().Count(), 2);
  EXPECT_TRUE(library->FindDeviceSet(QStringLiteral("R")));
}

TEST(SchematicChildren, ContainsTheLibrariesDeviceSetsAndPartsItsSheetsUse)
{
  tPlaced s;
  oDeviceSet* set = s.r1->GetDeviceSet();
  EXPECT_TRUE(s.Schematic()->ContainsObject(set->GetLibrary(), false));
  EXPECT_TRUE(s.Schematic()->ContainsObject(set, false));
  EXPECT_TRUE(s.Schematic()->ContainsObject(s.r1, false));
  // R9 is a part of the schematic but has no gate on a sheet. The answer goes by what the sheets
  // use, not by the list of parts.
  auto* unplaced = s.AddPart(QStringLiteral("R9"), s.r1->GetDevice());
  EXPECT_FALSE(s.Schematic()->ContainsObject(unplaced, false));
}

TEST(SchematicChildren, TheFirstModuleBringsTheSchematicLayersAndPartsAndVariantsAreAnnounced)
{
  tSchematicDrawing s;
  // Takes layer 90 away first; otherwise its presence after the first Add would prove nothing.
  s.Step([&] { s.drawing.RemoveChild(s.drawing.FindLayer(90), false); });
  ASSERT_FALSE(s.drawing.FindLayer(90));
  auto* first = new oModule(nullptr);
  first->SetName(QStringLiteral("A"));
  s.Step([&] { s.Schematic()->Add(first); });
  EXPECT_TRUE(s.drawing.FindLayer(90));
  // Counted after the first module, so the comparison below shows that a second one adds no layer
  // again.
  const int layers = s.drawing.GetLayers().Count();
  auto* second = new oModule(nullptr);
  second->SetName(QStringLiteral("B"));
  s.Step([&] { s.Schematic()->Add(second); });
  EXPECT_EQ(s.drawing.GetLayers().Count(), layers);

  s.recorder.events.clear();
  auto* definition = new oVariantDef(nullptr);
  definition->SetName(QStringLiteral("V"));
  s.Step([&] { s.Schematic()->Add(definition); });
  s.Step([&] { s.Schematic()->RemoveChild(definition, true); });
  // Comparing the whole list also proves that each change is announced once and that no other
  // event comes with it.
  EXPECT_EQ(s.recorder.events, QStringList({"40 VariantDef ", "43 VariantDef "}));
}

namespace o_schema_changes_test {

// Sheet 1 of the placed drawing gets: N$1 (a plain wire), VCC at R1's pin 1, a bus
// D[0..1] and its member net D0; sheet 2 already has a VCC of its own.
struct tCopySource : tPlaced {
  // The net the copy is expected to join. The tests count its segments, which start at one.
  oNet* vcc2 = nullptr;
  tCopySource()
  {
    AddNet(QStringLiteral("N$1"), 1);
    oNet* vcc = AddNet(QStringLiteral("VCC"), 1);
    // AddNet has already given the net a segment. It is used here so that both pin references and
    // the wire belong to the same segment, which must stay together when copied.
    auto* segment = vcc->GetChildren().First()->ToSegment();
    for (const char* pin : {"1", "2"}) {
      auto* reference = new oPinRef(segment);
      reference->Set(r1Gate, r1Gate->GetGate()->GetSymbol()->FindPin(QLatin1String(pin)));
      segment->Insert(reference);
    }
    AddNet(QStringLiteral("D0"), 1);
    auto* bus = new oBus(Sheet(1));
    bus->SetName(QStringLiteral("D[0..1]"));
    Sheet(1)->Insert(bus);
    auto* busSegment = new oSegment(bus);
    // The bus needs a drawn segment as well as its name, since the name D[0..1] is what covers the
    // net D0.
    bus->Insert(busSegment);
    auto* wire = new oWire(busSegment);
    wire->Set(0, 254000, 254000, 254000, 48768, 92, 0);
    busSegment->Insert(wire);
    vcc2 = AddNet(QStringLiteral("VCC"), 2);
  }
};

// Copies are appended to their lists, so the last entry is the object a copy has just added. An
// empty list gives null, and the callers use the result without a check.
oAny* LastOf(const cObjectList& list)
{
  oAny* last = nullptr;
  for (cObjectListIterator it(const_cast<cObjectList&>(list)); oAny* object = it.Current(); it.Next())
    last = object;
  return last;
}

// Keeps duplicates, so a sheet that wrongly ends up with two nets of one name shows it in the
// count.
QStringList NetNames(oSheet* sheet)
{
  QStringList names;
  for (cObjectListIterator it(sheet->GetNets()); oAny* net = it.Current(); it.Next())
    names << net->GetName();
  return names;
}

} // namespace o_schema_changes_test

TEST(SheetCopy, NetsKeepOrChangeTheirNamesAndReferencesFollowTheMaps)
{
  tCopySource s;
  auto* r3 = s.AddPart(QStringLiteral("R3"), s.r1->GetDevice());
  // Maps each source part to the part its copied gates shall belong to. The buffer receives only
  // the address, so the map has to outlive the copy.
  QHash<oPart*, oPart*> parts{{s.r1, r3}};
  cGroupBuffer buffer;
  buffer.partMap = &parts;
  s.Step([&] { s.Sheet(2)->CopyContentFrom(buffer, s.Sheet(1), IdentityTransformation); });

  // R1's gate is copied for R3; VCC joins sheet 2's VCC, D0 stays named by the bus, the
  // plain N$1 takes a free name.
  ASSERT_EQ(s.Sheet(2)->GetInstances().Count(), 2);
  oInstance* copy = LastOf(s.Sheet(2)->GetInstances())->ToInstance();
  EXPECT_EQ(copy->GetPart(), r3);
  const QStringList names = NetNames(s.Sheet(2));
  EXPECT_EQ(names.count(QStringLiteral("VCC")), 1) << names.join(u',').toStdString();
  EXPECT_TRUE(names.contains(QStringLiteral("D0")));
  // Keeping N$1 would tie the copy to the net on sheet 1, as equal names mean one net. A generated
  // name therefore changes, while names that carry meaning, such as VCC and a bus member, stay.
  EXPECT_FALSE(names.contains(QStringLiteral("N$1")));
  EXPECT_EQ(names.size(), 3);
  EXPECT_EQ(s.vcc2->GetChildren().Count(), 2);
  oSegment* copied = LastOf(s.vcc2->GetChildren())->ToSegment();
  int references = 0;
  for (cObjectListIterator it(const_cast<cObjectList&>(copied->GetChildren())); oAny* child = it.Current(); it.Next())
    if (oPinRef* reference = child->ToPinRef()) {
      ++references;
      // The copied references must point to R3's gate on this sheet. If they still led to R1's
      // gate, the net would connect pins on another sheet.
      EXPECT_EQ(reference->GetInstance(), copy);
    }
  EXPECT_EQ(references, 2);
  ASSERT_EQ(s.Sheet(2)->GetBusses().Count(), 1);
  EXPECT_EQ(s.Sheet(2)->GetBusses().First()->GetName(), QStringLiteral("D[0..1]"));

  s.Log().Undo(false);
  EXPECT_EQ(s.Sheet(2)->GetInstances().Count(), 1);
  EXPECT_EQ(NetNames(s.Sheet(2)), QStringList({"VCC"}));
  EXPECT_EQ(s.vcc2->GetChildren().Count(), 1);
  EXPECT_EQ(s.Sheet(2)->GetBusses().Count(), 0);
}

TEST(SheetCopy, KeptNamesJoinTheNetsOfTheTargetAndMissingPinsDropTheirReferences)
{
  tCopySource s;
  // The copy places another gate whose symbol has pin 1 only.
  oDeviceSet* set = s.r1->GetDeviceSet();
  auto* narrow = new oSymbol(set->GetLibrary());
  narrow->SetName(QStringLiteral("NARROW"));
  set->GetLibrary()->Insert(narrow);
  auto* pin = new oPin(narrow);
  pin->SetName(QStringLiteral("1"));
  narrow->Insert(pin);
  oGate* other = s.AddGate(set, QStringLiteral("G$2"), narrow, 0);
  // R1 maps to itself here, so the part stays the same and only the gate changes, from G$1 to the
  // narrow G$2 through the second map.
  QHash<oPart*, oPart*> parts{{s.r1, s.r1}};
  QHash<oGate*, oGate*> gates{{s.r1Gate->GetGate(), other}};
  cGroupBuffer buffer;
  buffer.partMap = &parts;
  buffer.gateMap = &gates;
  // Turns off the renaming seen in the previous test, so N$1 arrives on sheet 2 under its own
  // name.
  buffer.keepNames = true;
  s.Step([&] { s.Sheet(2)->CopyContentFrom(buffer, s.Sheet(1), IdentityTransformation); });

  EXPECT_TRUE(NetNames(s.Sheet(2)).contains(QStringLiteral("N$1"))) << "kept names stay";
  // References are matched to the new symbol by pin name. Pin 1 is found there; pin 2 has no
  // counterpart, so its reference is left out and does not keep pointing to the old symbol.
  oSegment* copied = LastOf(s.vcc2->GetChildren())->ToSegment();
  QStringList pins;
  for (cObjectListIterator it(const_cast<cObjectList&>(copied->GetChildren())); oAny* child = it.Current(); it.Next())
    if (oPinRef* reference = child->ToPinRef())
      pins << reference->GetPin()->GetName();
  EXPECT_EQ(pins, QStringList({"1"})) << "pin 2 is not on the new symbol";
  // What was copied writes and reads back.
  QString report;
  // Reading back tests the links too: a reference to a gate or pin that does not exist could look
  // correct in memory and fail only here.
  const std::unique_ptr<oDrawing> reread = TestSchematic::LoadSchematicText(s.drawing.WriteString(), &report);
  EXPECT_TRUE(reread) << report.toStdString();
}

TEST(SchematicSheets, MovingAModulesOnlySheetToTheTopCopiesItAndLeavesTheModuleAnEmptySheet)
{
  tSchematicDrawing s;
  oDevice* device = s.AddDevice(QStringLiteral("R"));
  oSymbol* symbol = s.AddSymbol(device);
  s.AddGate(device->GetDeviceSet(), QStringLiteral("G$1"), symbol, 0);
  auto* module = new oModule(s.Schematic());
  module->SetName(QStringLiteral("AMP"));
  s.Schematic()->Insert(module);
  auto* moduleSheet = new oSheet(module);
  moduleSheet->SetDescription(QStringLiteral("amp"));
  module->Insert(moduleSheet);
  // The part belongs to the module, not to the schematic. Its sheet can therefore not simply
  // change places, because the gate would refer to a part of another owner.
  auto* r1 = new oPart(module);
  r1->SetName(QStringLiteral("R1"));
  r1->SetDevice(device);
  module->Insert(r1);
  auto* gate = new oInstance(moduleSheet);
  gate->Set(0, 0, cRotation(), r1, device->GetDeviceSet()->FindGate(QStringLiteral("G$1")));
  moduleSheet->Insert(gate);
  s.AddPart(QStringLiteral("R1"), device);  // the top schematic has an R1 already

  cSheetID from(1, QStringLiteral("AMP"));
  // The empty module name means the top schematic, and 9 lies past its single sheet, so the sheet
  // is appended as number 2. MoveSheet writes that place into the ID, which is why it equals the
  // result.
  cSheetID to(9, QString(""));
  cSheetID result;
  s.Step([&] { result = s.Schematic()->MoveSheet(from, to); });
  EXPECT_EQ(result, to);
  ASSERT_EQ(s.Schematic()->GetSheetCount(), 2);
  oSheet* moved = s.Sheet(2);
  EXPECT_EQ(moved->GetDescription(), QStringLiteral("amp"));
  ASSERT_EQ(moved->GetInstances().Count(), 1);
  const oPart* copy = moved->GetInstances().First()->ToInstance()->GetPart();
  ASSERT_TRUE(copy);
  // The copied gate uses a new part owned by the schematic. R1 is taken there, so the new part
  // gets another name.
  EXPECT_EQ(copy->Parent(), s.Schematic());
  EXPECT_NE(copy->GetName(), QStringLiteral("R1")) << "the top schematic's R1 keeps its name";
  // A module keeps at least one sheet. Its only one has gone, so an empty sheet replaces it, and
  // the pointer check shows that it is a new object and not the old one cleared.
  ASSERT_EQ(module->GetSheetCount(), 1);
  EXPECT_TRUE(module->GetSheet(1)->Empty());
  EXPECT_NE(module->GetSheet(1), moduleSheet);

  s.Log().Undo(false);
  EXPECT_EQ(s.Schematic()->GetSheetCount(), 1);
  // One Undo takes away the copy and brings the original sheet object back into the module in
  // place of the empty one.
  EXPECT_EQ(module->GetSheet(1), moduleSheet);
}
