// Upkeep of a whole schematic: removing a sheet with what depends on it, a change of
// the schematic as a whole under undo, the hover marks of groups and the refresh of
// derived data.
#include "model/o_schema.h"

#include "model/o_bus.h"
#include "model/o_module.h"
#include "model/o_schematicgroup.h"

#include "test_schematic.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <memory>
#include <utility>

namespace o_schema_upkeep_test {

using TestSchematic::tSchematicDrawing;

// R1 of device set R placed on sheet 1, C1 of device set C placed on sheet 2.
struct tTwoSheets : tSchematicDrawing {
  oPart* r1 = nullptr;
  oPart* c1 = nullptr;
  oInstance* r1Gate = nullptr;
  tTwoSheets() : tSchematicDrawing(2)
  {
    oDevice* r = AddDevice(QStringLiteral("R"));
    oSymbol* symbol = AddSymbol(r);
    AddGate(r->GetDeviceSet(), QStringLiteral("G$1"), symbol, 0);
    oDevice* c = AddDevice(QStringLiteral("C"));
    // C's gate uses the symbol made for device R, so the two device sets share one symbol while
    // each has its own part.
    AddGate(c->GetDeviceSet(), QStringLiteral("G$1"), symbol, 0);
    r1 = AddPart(QStringLiteral("R1"), r);
    c1 = AddPart(QStringLiteral("C1"), c);
    // The last argument is the sheet number. Each part gets a single instance on a sheet of its
    // own, which is what the removal test rests on.
    r1Gate = Place(r1, QStringLiteral("G$1"), 0, 0, cRotation(), 1);
    Place(c1, QStringLiteral("G$1"), 0, 0, cRotation(), 2);
  }
  // The way to the library goes through R1, whose part stays when sheet 2 is removed.
  oLibrary* Library() { return r1->GetDeviceSet()->GetLibrary(); }
};

} // namespace o_schema_upkeep_test

using namespace o_schema_upkeep_test;

TEST(SchematicUpkeep, RemovingASheetTakesThePartsOnlyItPlacesAndTheirUnusedDeviceSets)
{
  tTwoSheets s;
  oLibrary* library = s.Library();
  // The removal runs as one step, so a single Undo has to bring back the sheet, its instance, part
  // C1 and device set C together.
  s.Step([&] { s.Schematic()->RemoveChild(s.Sheet(2), true); });
  EXPECT_EQ(s.Schematic()->GetSheetCount(), 1);
  EXPECT_TRUE(s.Schematic()->GetParts().Contains(s.r1));
  EXPECT_FALSE(s.Schematic()->GetParts().Contains(s.c1));
  EXPECT_TRUE(library->FindDeviceSet(QStringLiteral("R")));
  EXPECT_FALSE(library->FindDeviceSet(QStringLiteral("C")));

  s.Log().Undo(false);
  EXPECT_EQ(s.Schematic()->GetSheetCount(), 2);
  // The check uses the pointer kept in the fixture, so undo must put the same part object back,
  // not a new one of the same name.
  EXPECT_TRUE(s.Schematic()->GetParts().Contains(s.c1));
  EXPECT_TRUE(library->FindDeviceSet(QStringLiteral("C")));
  EXPECT_EQ(s.Sheet(2)->GetInstances().Count(), 1);
}

TEST(SchematicUpkeep, AChangeOfTheWholeSchematicIsUndoneAndRedone)
{
  tTwoSheets s;
  oSchematic* schematic = s.Schematic();
  // The copy is taken before the change and is the reference for undo and redo alike. It shares
  // its part list with the schematic at this point, so equality here does not need separate lists.
  const std::unique_ptr<oAny> original(schematic->Duplicate());
  EXPECT_TRUE(original->ToSchematic()->GetParts().SharesWith(schematic->GetParts())) << "the copy shares the lists";
  EXPECT_TRUE(schematic->Equals(original.get()));

  s.Step([&] {
    // Three different fields change inside one ModifyObject call and one step, so one Undo must
    // revert them together and one Redo must bring them all back.
    s.drawing.ModifyObject(schematic, [&] {
      schematic->SetDescription(QStringLiteral("changed"));
      schematic->GetGlobalAttributes().insert(QStringLiteral("AUTHOR"), QStringLiteral("me"));
      schematic->SetApprovedErrors({QStringLiteral("approved")});
    });
  });
  EXPECT_FALSE(schematic->Equals(original.get()));

  s.Log().Undo(false);
  EXPECT_TRUE(schematic->Equals(original.get()));
  EXPECT_TRUE(schematic->GetGlobalAttributes().isEmpty());
  EXPECT_TRUE(schematic->GetApprovedErrors().isEmpty());
  EXPECT_EQ(schematic->GetParts().Count(), 2);

  s.Log().Redo(false);
  EXPECT_EQ(schematic->GetDescription(), QStringLiteral("changed"));
  EXPECT_EQ(schematic->GetGlobalAttribute(QStringLiteral("AUTHOR")), QStringLiteral("me"));
  EXPECT_EQ(schematic->GetApprovedErrors(), QStringList({"approved"}));
  EXPECT_FALSE(schematic->Equals(original.get()));
  // Only another schematic can be equal.
  EXPECT_FALSE(schematic->Equals(s.Sheet(1)));
}

TEST(SchematicUpkeep, GroupsAreHoveredOnlyInTheHoverOnlyMode)
{
  tTwoSheets s;
  auto* group = new oSchematicGroup(s.Schematic());
  group->SetName(QStringLiteral("G1"));
  s.Schematic()->Insert(group);
  group->SetSelectable(true);
  s.Step([&] { group->AddObject(s.r1Gate); });
  const cBox box = group->ComputeBoundary();
  ASSERT_FALSE(box.IsEmpty());
  // The point lies ten units in from the lower left corner of the box, so it is inside the group
  // for both modes tried below.
  const int32_t insideX = box.left + 10, insideY = box.bottom + 10;

  s.window.SetGroupAnnotationMode(1);
  // The same point marks the group once mode 2 is set, so the missing mark here comes from the
  // mode and not from the position.
  s.Schematic()->UpdateGroupHover(insideX, insideY);
  EXPECT_FALSE(group->IsHovered()) << "only the hover-only mode marks groups";

  s.window.SetGroupAnnotationMode(2);
  s.Schematic()->UpdateGroupHover(insideX, insideY);
  EXPECT_TRUE(group->IsHovered());
  // This is 254000 units past the right edge, about 0.8 mm at 320000 units to the millimetre.
  // Leaving the box must clear the mark set just before.
  s.Schematic()->UpdateGroupHover(box.right + 254000, insideY);
  EXPECT_FALSE(group->IsHovered());
}

TEST(SchematicUpkeep, RefreshingRebindsBussesInModulesAndOnSheetsWithoutUndo)
{
  tTwoSheets s;
  auto* module = new oModule(s.Schematic());
  module->SetName(QStringLiteral("AMP"));
  s.Schematic()->Insert(module);
  auto* moduleSheet = new oSheet(module);
  module->Insert(moduleSheet);
  // The bus name D[0..1] covers D0 and D1, so the net D0 on the same sheet is one the bus has to
  // link to once its links are rebuilt.
  const auto addBusAndNet = [](oSheet* sheet) {
    auto* bus = new oBus(sheet);
    bus->name = QStringLiteral("D[0..1]");
    sheet->Insert(bus);
    auto* net = new oNet(sheet);
    net->SetNameAndClass(QStringLiteral("D0"), 0);
    sheet->Insert(net);
    return std::make_pair(bus, net);
  };
  const auto top = addBusAndNet(s.Sheet(1));
  const auto inner = addBusAndNet(moduleSheet);
  ASSERT_FALSE(top.first->GetOutgoingLinks().contains(top.second));

  // The count is taken after the set-up, so a refresh that recorded a change of its own would show
  // as a higher number.
  const int steps = s.Log().GetStepCount();
  s.Step([&] { s.Schematic()->RefreshDerivedData(); });
  EXPECT_TRUE(top.first->GetOutgoingLinks().contains(top.second));
  EXPECT_TRUE(inner.first->GetOutgoingLinks().contains(inner.second));
  EXPECT_EQ(s.Log().GetStepCount(), steps) << "nothing is recorded";

  // A selectable group's sheet group is made again.
  auto* group = new oSchematicGroup(s.Schematic());
  group->SetName(QStringLiteral("G1"));
  s.Schematic()->Insert(group);
  group->SetSelectable(true);
  group->InsertMember(s.r1Gate);
  // The sheet group is taken away by hand to give the refresh something to restore; the assertion
  // after it makes sure that it is really gone.
  group->RemoveSheetGroup();
  ASSERT_FALSE(group->GetSheetGroup());
  s.Schematic()->RefreshDerivedData();
  EXPECT_TRUE(group->GetSheetGroup());
}
