/*
 * Checks packages and their contacts: recognising ball grids, finding contacts by name, place or
 * pattern, refusing duplicate names, bounding boxes, joining wires, and XML in both directions.
 * The copper tests share one path: they place contacts, wires and polygons, let
 * UpdateConnectedCopper assign the copper, and read each contact's share back with AttachedNames.
 * That share must be computed again after the copper changes. Coordinates are integers with 320000
 * units to the millimetre.
 */
#include "model/o_macro.h"

#include "library_objects.h"
#include "message_answers.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "model/o_polygo.h"
#include "model/o_text.h"
#include "model/parsexml.h"
#include "UI/Inspector/PropertySet.h"
#include "model/properties.h"
#include "test_objects.h"
#include "undoable_drawing.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <memory>

using namespace LibraryObjects;
using TestObjects::tUndoableDrawing;

namespace o_macro_test {

// A package of count SMDs on a grid of columns x rows places 1 mm apart, spread so
// that every column and every row gets at least one.
void FillGrid(oPackage& package, int columns, int rows, int count)
{
  // Adding i to the row staggers the SMDs diagonally. With 6 columns, 11 rows and 33 SMDs, the row
  // i / 6 alone would reach only rows 0 to 5; with the shift, i = 6 lands in column 0, row 7, and
  // all 11 rows are used.
  for (int i = 0; i < count; ++i)
    AddSmd(package, QString::number(i + 1), (i % columns) * 320000, ((i / columns + i) % rows) * 320000);
}

// Writes each attached object as type and centre, in the order of attachment, so that a test can
// compare place and order without pointers. A wire from (0, 0) to (0, 500000) becomes
// "Wire@0,250000". A contact without a container gives an empty list.
QStringList AttachedNames(const oContact* contact)
{
  QStringList names;
  if (const oContainer* attached = contact->GetAttachedWires())
    for (const oAny* object : attached->GetItems()) {
      int32_t x = 0, y = 0;
      object->GetCenter(x, y);
      names << QStringLiteral("%1@%2,%3").arg(object->GetTypeName()).arg(x).arg(y);
    }
  return names;
}

// Closes the outline with four wires from corner to corner and inserts the polygon only when it is
// complete.
oPolygon* AddRectanglePolygon(oPackage& package, int layer, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                              int pour = ppSolid)
{
  auto* polygon = new oPolygon(&package);
  polygon->layer = layer;
  polygon->pour = pour;
  AddWire(*polygon, x1, y1, x2, y1, layer);
  AddWire(*polygon, x2, y1, x2, y2, layer);
  AddWire(*polygon, x2, y2, x1, y2, layer);
  AddWire(*polygon, x1, y2, x1, y1, layer);
  package.Insert(polygon);
  return polygon;
}

} // namespace o_macro_test

using namespace o_macro_test;

TEST(Package, BallGridArraysAreWideEnoughSquareEnoughAndFullEnough)
{
  struct Case {
    int columns, rows, count;
    bool bga;
  };
  // The pairs sit on either side of each limit. Five columns fail even when full. 6 x 11 has 66
  // places and passes with 33 but not with 32, so half must be filled; 18 and 17 of 36 show the
  // same. 6 x 12 fails although full, being twice as long as wide.
  const Case cases[] = {
    {5, 5, 25, false}, {6, 6, 36, true}, {6, 11, 33, true}, {6, 11, 32, false}, {6, 12, 72, false},
    {5, 6, 30, false}, {6, 6, 18, true}, {6, 6, 17, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.columns << " x " << c.rows << ", " << c.count);
    oLibrary library;
    // The name is the same in every case, so it can't be what decides.
    oPackage* package = AddPackage(library, QStringLiteral("BGA"));
    FillGrid(*package, c.columns, c.rows, c.count);
    EXPECT_EQ(package->IsBga(), c.bga);
  }
}

TEST(Package, ContactLookupsAndNameMaps)
{
  oLibrary library;
  oPackage* a = AddPackage(library, QStringLiteral("A"));
  oPackage* b = AddPackage(library, QStringLiteral("B"));
  oSmd* a1 = AddSmd(*a, QStringLiteral("1"), 0, 0);
  AddSmd(*a, QStringLiteral("2"), 1000, 0, 16);
  oSmd* b1 = AddSmd(*b, QStringLiteral("X"), 0, 0);
  AddSmd(*b, QStringLiteral("1"), 5000, 0);
  EXPECT_EQ(a->FindContact(QStringLiteral("1")), a1);
  EXPECT_EQ(a->CountContacts(), 2);
  EXPECT_TRUE(a->HasOnlySmds());
  EXPECT_EQ(a->FindContactAt(1000, 0, cLayerSet(1)), nullptr) << "an SMD on another layer";
  EXPECT_EQ(a->FindContactAt(0, 0, cLayerSet(1)), a1);
  // Matched by place, not name: a1 lies at (0, 0), where B has X, although B also has a contact
  // named 1.
  EXPECT_EQ(b->FindMatchingContact(a1, false), b1);
  const QHash<QString, QString> byName = a->MapContactNames(b, true);
  EXPECT_EQ(byName.value(QStringLiteral("1")), QStringLiteral("1"));
  // A contact without a partner stays in the map with a null name, so a caller must test the value
  // and not just the key.
  EXPECT_TRUE(byName.contains(QStringLiteral("2")));
  EXPECT_TRUE(byName.value(QStringLiteral("2")).isNull());
  const QHash<QString, QString> byPlace = a->MapContactNames(b, false);
  EXPECT_EQ(byPlace.value(QStringLiteral("1")), QStringLiteral("X"));
  QString message;
  EXPECT_EQ(a->FindObjectByName(QStringLiteral("9"), message), nullptr);
  EXPECT_EQ(message, QStringLiteral("Unknown pad: 9"));
  EXPECT_FALSE(a->HasText(QStringLiteral(">NAME"), Qt::CaseInsensitive));
  auto* text = new oText(a);
  text->Set(0, 0, 100, 8, 0, cRotation(), 25, QStringLiteral(">name"), 0);
  a->Insert(text);
  EXPECT_TRUE(a->HasText(QStringLiteral(">NAME"), Qt::CaseInsensitive));
  EXPECT_FALSE(a->HasText(QStringLiteral(">NAME"), Qt::CaseSensitive));
}

TEST(Package, PatternsSelectContacts)
{
  oLibrary library;
  oPackage* package = AddPackage(library, QStringLiteral("P"));
  // The names go in unsorted, so the sorted answer below can't come from the list order.
  for (const char* name : {"D7", "D1", "A", "D3", "D5", "D2", "D4", "D6"})
    AddSmd(*package, QLatin1String(name), 0, 0);
  oContainer found;
  // Matching ignores case. The text gives the full count but names only the first five in sorted
  // order, while the container receives all seven.
  EXPECT_EQ(package->FindObjectsByPattern(QStringLiteral("d*"), &found), QStringLiteral("d*: Pads: 7 (D1, D2, D3, D4, D5, ...)"));
  EXPECT_EQ(found.Count(), 7);
  // A single hit is answered with the contact's own info text instead of a list, and the container
  // may be null.
  EXPECT_EQ(package->FindObjectsByPattern(QStringLiteral("A"), nullptr), package->FindContact(QStringLiteral("A"))->GetInfoText());
  EXPECT_EQ(package->FindObjectsByPattern(QStringLiteral("Z?"), nullptr), QString());
}

TEST(Package, RefusesASecondContactOfOneName)
{
  cMessageAnswers answers;
  oLibrary library;
  oPackage* package = AddPackage(library, QStringLiteral("P"));
  oSmd* one = AddSmd(*package, QStringLiteral("1"), 0, 0);
  oSmd* two = AddSmd(*package, QStringLiteral("2"), 1000, 0);
  oWire wire;
  EXPECT_FALSE(package->AcceptsChild(two, QStringLiteral("1")));
  EXPECT_TRUE(package->AcceptsChild(one, QStringLiteral("1"))) << "its own name";
  // Only contacts compete for names; a wire is accepted under one that is taken.
  EXPECT_TRUE(package->AcceptsChild(&wire, QStringLiteral("1")));
  PrimitiveAttributeValues record;
  record.Mark(pkName);
  record.name = QStringLiteral("1");
  // The same rule holds for values applied in bulk: the call fails, one message appears and the
  // old name stays.
  EXPECT_FALSE(two->ApplyPaintRoller(record));
  EXPECT_EQ(answers.Texts(), QStringList{QStringLiteral("Pad name '1' already exists!")});
  EXPECT_EQ(two->GetName(), QStringLiteral("2"));
}

TEST(Package, EmptyPackagesShowTheirOriginOrTheEditArea)
{
  oDrawing drawing;
  auto* library = new oLibrary;
  drawing.InstallRootObject(library);
  oPackage* package = AddPackage(*library, QStringLiteral("P"));
  EXPECT_EQ(package->GetBoundingBox(), cBox(0, 0, 0, 0));
  drawing.SetCurrentObject(package);
  // Choosing the current object changes no child, so the counter is bumped before the box is asked
  // for again.
  drawing.BumpChangeCounter();
  // An empty package being edited shows an area of 4064000 / 320000 = 12.7 mm to each side of its
  // origin.
  EXPECT_EQ(package->GetBoundingBox(), cBox(-4064000, -4064000, 4064000, 4064000));
  EXPECT_EQ(package->GetExtent(), cBox(-4064000, -4064000, 4064000, 4064000));
  AddWire(*package, 0, 0, 320000, 0);
  package->NotifyChanged(nullptr);
  // The first child replaces the edit area altogether: the box is now the wire with 10000 units
  // around it.
  EXPECT_EQ(package->GetBoundingBox(), cBox(-10000, -10000, 330000, 10000));
  drawing.SetCurrentObject(nullptr);
}

TEST(PackageCopper, WiresFromAContactCentreBelongToIt)
{
  oBoard board;
  auto* library = new oLibrary(&board);
  library->SetLibraryRef(cLibraryRef(QStringLiteral("lib"), QString()));
  board.Insert(library);
  auto* package = new oPackage;
  package->SetName(QStringLiteral("P"));
  oSmd* a = AddSmd(*package, QStringLiteral("A"), 0, 0);
  oSmd* b = AddSmd(*package, QStringLiteral("B"), 1000000, 0);
  oSmd* c = AddSmd(*package, QStringLiteral("C"), 0, 1000000, 16);
  AddWire(*package, 0, 0, 0, 500000);                  // from A
  // Drawn towards the first wire rather than away from it: the direction of a wire doesn't matter
  // when the chain is followed.
  AddWire(*package, 0, 800000, 0, 500000);             // on to the end of the first
  AddWire(*package, 0, 800000, 300000, 800000, 16);    // another layer: none
  AddWire(*package, 0, 0, 1000000, 0);                 // A to B
  AddWire(*package, 5000000, 0, 6000000, 0);           // nowhere
  AddWire(*package, 0, 1000000, 200000, 1000000, 16);  // C's own
  library->Add(package);
  // UpdateConnectedCopper has not been called here; the copper is there once the package is in the
  // library. The wire from A to B counts for both contacts.
  EXPECT_EQ(AttachedNames(a), (QStringList{"Wire@0,250000", "Wire@0,650000", "Wire@500000,0"}));
  EXPECT_EQ(AttachedNames(b), QStringList{"Wire@500000,0"});
  EXPECT_EQ(AttachedNames(c), QStringList{"Wire@100000,1000000"});
  // Recomputing starts afresh.
  package->UpdateConnectedCopper();
  // Still three and not six: the old attachments are dropped before the new ones are added.
  EXPECT_EQ(AttachedNames(a).size(), 3);
}

TEST(PackageCopper, APolygonBelongsToTheFirstContactUnderIt)
{
  oLibrary library;
  oPackage* package = AddPackage(library, QStringLiteral("P"));
  oSmd* a = AddSmd(*package, QStringLiteral("A"), 0, 0);
  oSmd* b = AddSmd(*package, QStringLiteral("B"), 100000, 0);
  oSmd* c = AddSmd(*package, QStringLiteral("C"), 50000, 0, 16);
  AddRectanglePolygon(*package, 1, -50000, -50000, 150000, 50000);
  AddRectanglePolygon(*package, 1, 50000, -40000, 150000, 40000);
  AddRectanglePolygon(*package, 16, -50000, -50000, 150000, 50000, ppCutout);
  package->UpdateConnectedCopper();
  // The first polygon covers A and B but goes to A alone, the earlier in the list. Polygons print
  // as 0,0 here, so the text can't tell the two apart.
  EXPECT_EQ(AttachedNames(a), QStringList{"Polygon@0,0"});
  EXPECT_EQ(AttachedNames(b), QStringList{"Polygon@0,0"}) << "the second polygon, over B only";
  EXPECT_TRUE(AttachedNames(c).isEmpty()) << "a cutout belongs to nobody";
}

TEST(PackageCopper, AChainLongerThanTheCallStackAllows)
{
  oLibrary library;
  oPackage* package = AddPackage(library, QStringLiteral("P"));
  oSmd* start = AddSmd(*package, QStringLiteral("S"), 0, 0);
  // Each wire starts where the one before ends, so a search that called itself once per wire would
  // go 200000 calls deep.
  const int wires = 200000;
  for (int i = 0; i < wires; ++i)
    AddWire(*package, i * 100, 0, (i + 1) * 100, 0);
  package->UpdateConnectedCopper();
  ASSERT_TRUE(start->GetAttachedWires());
  EXPECT_EQ(start->GetAttachedWires()->Count(), wires);
}

// A package whose copper is gone, or has left the copper layers, leaves its contacts with
// none of the copper they had, and so does each flag that marked it taken.
TEST(PackageCopper, CopperThatIsGoneLeavesNothingAttached)
{
  for (const bool removed : {true, false}) {
    SCOPED_TRACE(removed ? "wire removed" : "wire moved to a silk screen layer");
    oLibrary library;
    oPackage* package = AddPackage(library, QStringLiteral("P"));
    oSmd* a = AddSmd(*package, QStringLiteral("A"), 0, 0);
    AddWire(*package, 0, 0, 0, 500000);
    package->UpdateConnectedCopper();
    // Makes sure the wire was attached at first; otherwise the empty list at the end would prove
    // nothing.
    ASSERT_EQ(AttachedNames(a), QStringList{"Wire@0,250000"});
    oWire* wire = nullptr;
    for (cObjectListIterator it(const_cast<cObjectList&>(package->GetChildren())); oAny* child = it.Current(); it.Next())
      if (oWire* each = child->ToWire())
        wire = each;
    ASSERT_TRUE(wire && wire->HasFlags(oPackage::ContactCopperFlag));
    // Take hands the wire to the caller, who deletes it. The update that follows therefore has to
    // forget the old attachment without reading the wire.
    if (removed) {
      package->Take(wire);
      delete wire;
    } else {
      // The layer is set directly, so it is the next update that has to notice the move.
      wire->layer = 21;
    }
    package->UpdateConnectedCopper();
    EXPECT_TRUE(AttachedNames(a).isEmpty());
    if (!removed)
      EXPECT_FALSE(wire->HasFlags(oPackage::ContactCopperFlag));
  }
}

TEST(PackageCopper, FollowsTheChainInListOrderDepthFirst)
{
  oLibrary library;
  oPackage* package = AddPackage(library, QStringLiteral("P"));
  oSmd* start = AddSmd(*package, QStringLiteral("S"), 0, 0);
  // A fork at (0, 100): both branches belong to the contact, the first one fully first.
  AddWire(*package, 0, 100, 0, 200);
  AddWire(*package, 0, 100, 100, 100);
  AddWire(*package, 0, 200, 0, 300);
  AddWire(*package, 0, 0, 0, 100);
  package->UpdateConnectedCopper();
  // From (0, 0) only the last wire of the list fits. It ends at the fork, where the earlier wire
  // (0, 150) goes first and is followed on to (0, 250) before the branch at (50, 100) gets its
  // turn. Going breadth first would swap the last two.
  EXPECT_EQ(AttachedNames(start), (QStringList{"Wire@0,50", "Wire@0,150", "Wire@0,250", "Wire@50,100"}));
}

// Optimize joins two wires in line into one, unless a contact on their layer lies where they meet.
// Joining there would leave no wire end at the contact.
TEST(PackageCopper, WiresStayApartAtThePadsTheyPass)
{
  // Two collinear wires meeting at x = 1000, where a contact may lie.
  struct tCase {
    const char* name;
    const char* contact;  // "pad", "smd" (on layer 1), or none
    int layer;            // of the wires
    // Expected after Optimize: 2 if they stay apart, 1 if they were joined. A pad separates wires
    // on layer 16 too but not on 21; an SMD does so only on its own layer.
    int wires;
  } const cases[] = {
      {"an SMD under copper wires", "smd", 1, 2},
      {"a pad under wires on the bottom", "pad", 16, 2},
      {"an SMD under wires on the other side", "smd", 16, 1},
      {"a pad under a silkscreen line", "pad", 21, 1},
      {"no contact", nullptr, 1, 1},
  };
  cLayerSet layers;
  layers.InsertRange(1, 255);
  for (const tCase& test : cases) {
    oLibrary library;
    oPackage* package = AddPackage(library, QStringLiteral("P"));
    if (test.contact && QLatin1String(test.contact) == QLatin1String("pad"))
      AddPad(*package, QStringLiteral("1"), 1000, 0);
    else if (test.contact)
      AddSmd(*package, QStringLiteral("1"), 1000, 0);
    AddWire(*package, 0, 0, 1000, 0, test.layer);
    AddWire(*package, 1000, 0, 2000, 0, test.layer);
    package->Optimize(layers);
    int wires = 0;
    for (cObjectListIterator it(const_cast<cObjectList&>(package->GetChildren())); oAny* child = it.Current(); it.Next())
      wires += child->ToWire() ? 1 : 0;
    EXPECT_EQ(wires, test.wires) << test.name;
  }
}

TEST(PackageXml, AKindOfChildWithoutReaderRefusesTheFileOtherTagsAreSkipped)
{
  oDrawing drawing;
  drawing.InitNewDrawing(QStringLiteral("l"), emLibrary);
  oLibrary& library = *drawing.GetLibrary();
  // Polygons join when their class registers its reader; until then a package that
  // holds one cannot be read without losing it.
  const cXmlChildReader previous = oPackage::ChildReaders().Register(QStringLiteral("polygon"), nullptr);
  cXmlReadContext reader(QStringLiteral("<package name=\"P\"><odd/><text x=\"0\" y=\"0\" size=\"1\" layer=\"25\">T</text>"
                                        "<polygon/><text x=\"0\" y=\"0\" size=\"1\" layer=\"25\">U</text></package>"));
  // ReadXmlPackage expects the reader to stand on the package's start tag already.
  reader.readNextStartElement();
  ReadXmlPackage(reader, &library);
  // The table of readers is shared by all packages, so the previous entry must go back, or later
  // reads of polygons in this process would fail.
  oPackage::ChildReaders().Register(QStringLiteral("polygon"), previous);
  // An unknown tag costs a warning and reading goes on. A known kind without a reader is an error,
  // and the package is dropped although its first text had been read.
  EXPECT_EQ(reader.GetWarnings(), QStringList{QStringLiteral("line 1: skipped unexpected tag <odd>")});
  EXPECT_EQ(reader.errorString(), QStringLiteral("can't read <polygon> elements with this version"));
  EXPECT_TRUE(library.GetPackages().isEmpty()) << "the package read in part is not kept";
}

TEST(PackageXml, WritesItsAttributesOnlyWhenTheyAreSet)
{
  struct Case {
    const char* what;
    const char* urn;
    bool locallyModified;
    int libraryVersion;
    bool libraryModified;
    bool omitUrns;
    const char* expected;
  };
  // Each mark depends on another value. In the first case both marks are set but neither is
  // written, as there is no URN and the library version is -1. Leaving out URNs drops
  // locally_modified with them, while the two library attributes stay.
  const Case cases[] = {
    {"plain", "", true, -1, true, false, "<package name=\"P\">"},
    {"with URN", "urn:x:f:1/2", false, -1, false, false, "<package name=\"P\" urn=\"urn:x:f:1/2\">"},
    {"modified", "urn:x:f:1/2", true, 7, false, false,
     "<package name=\"P\" urn=\"urn:x:f:1/2\" locally_modified=\"yes\" library_version=\"7\">"},
    {"URNs left out", "urn:x:f:1/2", true, 7, true, true,
     "<package name=\"P\" library_version=\"7\" library_locally_modified=\"yes\">"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    oPackage package;
    package.SetName(QStringLiteral("P"));
    package.SetUrn(QLatin1String(c.urn));
    package.SetLocallyModified(c.locallyModified);
    package.SetLibraryVersion(c.libraryVersion);
    package.SetLibraryLocallyModified(c.libraryModified);
    QString text;
    cXmlWriter writer(&text);
    writer.SetOmit(xoPackageUrns, c.omitUrns);
    package.WriteXml(writer);
    writer.flush();
    // Only the start tag on the first line is compared; the rest of the output doesn't matter
    // here.
    EXPECT_EQ(text.section(QLatin1Char('\n'), 0, 0), QLatin1String(c.expected));
    // The writer reports URNs as used only if one was really written, not if it was left out on
    // request.
    EXPECT_EQ(writer.WasUsed(xuUrns), *c.urn && !c.omitUrns);
  }
}

TEST(Package, ThePackageAnElementPlacesBelongsToTheLibraryOfTheElementsPackage)
{
  oLibrary library;
  oPackage* package = AddPackage(library, QStringLiteral("P"));
  EXPECT_EQ(package->GetLibrary(), &library);
  oElement element;
  oPackage placed(&element);
  // The parent element links to no package yet, so there is no library to name. The null answer
  // isn't kept: once the link is set, the same object finds the library through it.
  EXPECT_EQ(placed.GetLibrary(), nullptr);
  element.SetPackageLink(package);
  EXPECT_EQ(placed.GetLibrary(), &library);
  oPackage loose;
  EXPECT_EQ(loose.GetLibrary(), nullptr);
}
