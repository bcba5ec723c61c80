// A sheet's lookup of a placed gate by part and gate name, which the reading of every pin
// reference asks: it answers what a walk of the sheet's instances finds, while parts are
// renamed and gates placed, removed and put back by undo.
#include "model/o_sheet.h"

#include "model/o_gate.h"
#include "model/o_instan.h"
#include "model/o_part.h"
#include "test_schematic.h"

#include <gtest/gtest.h>

#include <QString>

namespace o_sheet_lookup_test {

using TestSchematic::tSchematicDrawing;

// The first instance of the sheet's list with those names, as the sheet walked them.
oInstance* Walked(oSheet* sheet, const QString& part, const QString& gate)
{
  for (cObjectListIterator it(sheet->GetInstances()); oAny* object = it.Current(); it.Next()) {
    oInstance* instance = object->ToInstance();
    if (instance->GetPart() && instance->GetGate() && instance->GetPart()->GetName() == part &&
        instance->GetGate()->GetName() == gate)
      return instance;
  }
  return nullptr;
}

TEST(SheetLookup, APlacedGateIsFoundByItsNamesAsAWalkFindsIt)
{
  tSchematicDrawing design;
  oDevice* device = design.AddDevice(QStringLiteral("R"));
  oSymbol* symbol = design.AddSymbol(device);
  design.AddGate(device->GetDeviceSet(), QStringLiteral("A"), symbol, 0);
  design.AddGate(device->GetDeviceSet(), QStringLiteral("B"), symbol, 0);
  oSheet* sheet = design.Sheet();
  std::vector<oPart*> parts;
  for (int i = 0; i < 50; ++i) {
    parts.push_back(design.AddPart(QStringLiteral("R%1").arg(i), device));
    design.Place(parts.back(), QStringLiteral("A"), i * 254000, 0, cRotation());
    if (i % 2 == 0)
      design.Place(parts.back(), QStringLiteral("B"), i * 254000, 254000, cRotation());
  }
  const auto expectAsWalked = [&](const char* when) {
    SCOPED_TRACE(when);
    for (const QString& part : {QStringLiteral("R0"), QStringLiteral("R1"), QStringLiteral("R7"), QStringLiteral("R8"),
                                QStringLiteral("R49"), QStringLiteral("X7"), QStringLiteral("R50"), QString()})
      for (const QString& gate : {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")})
        EXPECT_EQ(sheet->FindInstanceByName(part, gate), Walked(sheet, part, gate))
            << part.toStdString() << " " << gate.toStdString();
  };
  expectAsWalked("placed");
  ASSERT_NE(sheet->FindInstanceByName(QStringLiteral("R8"), QStringLiteral("B")), nullptr);
  // A renamed part is found by its new name only.
  parts[7]->SetName(QStringLiteral("X7"));
  EXPECT_NE(sheet->FindInstanceByName(QStringLiteral("X7"), QStringLiteral("A")), nullptr);
  EXPECT_EQ(sheet->FindInstanceByName(QStringLiteral("R7"), QStringLiteral("A")), nullptr);
  expectAsWalked("renamed");
  // A gate placed later, and one removed in an undo step, undone and redone.
  design.Place(parts[1], QStringLiteral("B"), 0, 508000, cRotation());
  expectAsWalked("one more placed");
  oInstance* removed = sheet->FindInstanceByName(QStringLiteral("R8"), QStringLiteral("B"));
  design.Step([&] { sheet->RemoveChild(removed); });
  EXPECT_EQ(sheet->FindInstanceByName(QStringLiteral("R8"), QStringLiteral("B")), nullptr);
  expectAsWalked("removed");
  design.Log().Undo(false);
  EXPECT_NE(sheet->FindInstanceByName(QStringLiteral("R8"), QStringLiteral("B")), nullptr);
  expectAsWalked("undone");
  design.Log().Redo(false);
  EXPECT_EQ(sheet->FindInstanceByName(QStringLiteral("R8"), QStringLiteral("B")), nullptr);
  expectAsWalked("redone");
}

} // namespace o_sheet_lookup_test
