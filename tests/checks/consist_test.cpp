#include "checks/consist.h"

#include "model/o_board.h"
#include "model/o_connec.h"
#include "model/o_contac.h"
#include "model/o_elemen.h"
#include "model/o_part.h"
#include "model/o_signal.h"

#include "../model/library_objects.h"
#include "../model/test_schematic.h"
#include "message_answers.h"
#include "scoped_setting.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A schematic and a board side by side, with one library of footprints for both.
struct tPair {
  cMessageAnswers answers;
  TestSchematic::tSchematicDrawing schematic;
  oDrawing board;
  oLibrary boardLibrary;
  oPackage* r0805 = nullptr;
  oPackage* r1206 = nullptr;
  oPackage* fiducial = nullptr;

  tPair()
  {
    board.InitNewDrawing(QStringLiteral("x"), emBoard);
    r0805 = LibraryObjects::AddPackage(boardLibrary, QStringLiteral("R0805"));
    LibraryObjects::AddSmd(*r0805, QStringLiteral("1"), 0, 0);
    r1206 = LibraryObjects::AddPackage(boardLibrary, QStringLiteral("R1206"));
    LibraryObjects::AddSmd(*r1206, QStringLiteral("1"), 0, 0);
    fiducial = LibraryObjects::AddPackage(boardLibrary, QStringLiteral("FID"));
  }
  // A part whose device places the package (a copy of it, as the schematic's library
  // holds its own), or no package at all.
  oPart* AddPart(const QString& name, const oPackage* package)
  {
    oDevice* device = schematic.AddDevice(name + QStringLiteral("SET"));
    if (package) {
      oLibrary* library = device->GetDeviceSet()->Parent()->ToLibrary();
      oPackage* own = LibraryObjects::AddPackage(*library, package->GetName() + name);
      own->SetName(package->GetName());
      LibraryObjects::AddSmd(*own, QStringLiteral("1"), 0, 0);
      device->AssignPackage(own);
    }
    auto* part = new oPart(schematic.Schematic());
    part->SetName(name);
    part->SetDevice(device);
    schematic.Schematic()->Insert(part);
    return part;
  }
  oElement* AddElement(const QString& name, oPackage* package, bool inSignal)
  {
    auto* element = new oElement(board.GetBoard());
    element->SetName(name);
    element->ApplyPackage(package);
    board.GetBoard()->Insert(element);
    if (inSignal) {
      auto* signal = new oSignal(board.GetBoard());
      signal->SetName(QStringLiteral("N$") + name);
      board.GetBoard()->Insert(signal);
      auto* reference = new oContactRef(signal);
      reference->Set(element, element->GetContacts().front()->ToContact());
      signal->Insert(reference);
    }
    return element;
  }
  bool Consistent() { return cConsistencyChecker(&board, &schematic.drawing).RunConsistencyCheck(); }
};

} // namespace

TEST(ConsistencyCheck, PartsAndElementsMustMatchByNameAndFootprint)
{
  {
    tPair pair;
    EXPECT_TRUE(pair.Consistent()) << "two empty sides";
    pair.AddPart(QStringLiteral("R1"), pair.r0805);
    EXPECT_FALSE(pair.Consistent()) << "a part with a footprint and no element";
    pair.AddElement(QStringLiteral("R1"), pair.r0805, true);
    EXPECT_TRUE(pair.Consistent());
  }
  {
    tPair pair;
    pair.AddPart(QStringLiteral("R1"), pair.r0805);
    pair.AddElement(QStringLiteral("R1"), pair.r1206, false);
    EXPECT_FALSE(pair.Consistent()) << "another footprint";
    cScopedSetting ignore("Cmd.Replace.IgnoreSchematicInBoard", "1");
    EXPECT_TRUE(pair.Consistent());
  }
  {
    tPair pair;
    pair.AddPart(QStringLiteral("GND"), nullptr);
    EXPECT_TRUE(pair.Consistent()) << "a supply symbol needs no element";
    pair.AddElement(QStringLiteral("GND"), pair.r0805, false);
    EXPECT_FALSE(pair.Consistent()) << "but its element may not have contacts";
  }
  {
    tPair pair;
    pair.AddElement(QStringLiteral("FID1"), pair.fiducial, false);
    pair.AddElement(QStringLiteral("R9"), pair.r0805, false);
    EXPECT_TRUE(pair.Consistent()) << "elements of no part that no signal uses";
    pair.AddElement(QStringLiteral("R8"), pair.r0805, true);
    EXPECT_FALSE(pair.Consistent()) << "an element of no part that a signal uses";
  }
  tPair pair;
  EXPECT_FALSE(cConsistencyChecker(&pair.board, &pair.board).RunConsistencyCheck()) << "no schematic";
}
