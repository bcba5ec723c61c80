/*
 * Builds a small schematic in memory and checks how a placed gate responds to edits, from property
 * records and the paint roller to its child objects, picking and marking. Every test constructs
 * its own tEdited, so a change in one cannot reach another. A record is filled by GetProperties or
 * marked by hand and then given to ApplyPaintRoller, which hands name and value to the part and
 * applies rotation and position to the gate. Edits that are undone later run inside an undo step.
 * Lengths are integers with 320000 to the millimetre, and a rotation word of 1024 is a quarter
 * turn.
 */
#include "model/o_instan.h"

#include "UI/Inspector/PropertySet.h"
#include "geometry/contour.h"
#include "model/o_attribute.h"
#include "model/o_label.h"
#include "model/o_librar.h"
#include "model/o_macro.h"
#include "model/o_package3d.h"
#include "model/o_pinref.h"
#include "model/properties.h"

#include "message_answers.h"
#include "primitive_sheet.h"
#include "test_schematic.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

namespace o_instan_edit_test {

using TestSchematic::tSchematicDrawing;

// R (one gate, a package, no user value), IC (gates A and B), C (user value) and SUPPLY
// (no package, a pin): R1 at (10 mm, 0), IC1 gate A at (30 mm, 0), C1 and GND1 placed; a net
// wire from (0, 0) ends at R1's pin 1 (12.54 mm, 0) and refers to it.
struct tEdited : tSchematicDrawing {
  oPart* r1;
  // R2 exists as a part but has no placed gate. The rename test relies on this: a name is taken as
  // soon as a part holds it, whether or not that part is on a sheet.
  oPart* r2;
  oInstance* r1Gate;
  oInstance* ic1A;
  oInstance* c1Gate;
  oInstance* gnd1;
  oWire* wire;

  tEdited()
  {
    oDevice* resistor = AddDevice(QStringLiteral("R"));
    // The package goes into the library that also owns the resistor's device set, and it is
    // inserted there before the device refers to it.
    auto* package = new oPackage(resistor->GetDeviceSet()->GetLibrary());
    package->SetName(QStringLiteral("0207"));
    resistor->GetDeviceSet()->GetLibrary()->Insert(package);
    resistor->AssignPackage(package);
    oSymbol* symbol = AddSymbol(resistor);
    AddGate(resistor->GetDeviceSet(), QStringLiteral("G$1"), symbol, addNext);
    oDevice* ic = AddDevice(QStringLiteral("IC"));
    AddGate(ic->GetDeviceSet(), QStringLiteral("A"), symbol, addNext);
    AddGate(ic->GetDeviceSet(), QStringLiteral("B"), symbol, addNext);
    oDevice* capacitor = AddDevice(QStringLiteral("C"), true);
    AddGate(capacitor->GetDeviceSet(), QStringLiteral("G$1"), symbol, addNext);
    oDevice* supply = AddDevice(QStringLiteral("SUPPLY"));
    AddGate(supply->GetDeviceSet(), QStringLiteral("G$1"), symbol, addNext);
    r1 = AddPart(QStringLiteral("R1"), resistor);
    r2 = AddPart(QStringLiteral("R2"), resistor);
    r1Gate = Place(r1, QStringLiteral("G$1"), 3200000, 0, cRotation());
    ic1A = Place(AddPart(QStringLiteral("IC1"), ic), QStringLiteral("A"), 9600000, 0, cRotation());
    c1Gate = Place(AddPart(QStringLiteral("C1"), capacitor), QStringLiteral("G$1"), 0, 6400000, cRotation());
    gnd1 = Place(AddPart(QStringLiteral("GND1"), supply), QStringLiteral("G$1"), 0, 9600000, cRotation());
    oNet* net = AddNet(QStringLiteral("N$1"));
    // The new net already has a segment with a wire in it, so the wire is fetched and reshaped,
    // not created. Its second end goes to 3200000 + 254000 = 3454000, R1's origin plus the offset
    // of pin 1. The pin reference in the same segment records the link between net and gate that
    // the moving and marking tests are about.
    oSegment* segment = net->GetChildren().First()->ToSegment();
    wire = segment->GetChildren().First()->ToWire();
    wire->Set(0, 0, 3200000 + 254000, 0, 48768, 91, 0);
    auto* reference = new oPinRef(segment);
    reference->Set(r1Gate, symbol->FindPin(QStringLiteral("1")));
    segment->Insert(reference);
  }
  // Inserts directly, outside an undo step, so a later Undo reverts the tested edit and leaves
  // this attribute in place. The attribute's own value is empty.
  oAttribute* AddAttribute(oInstance* instance, const QString& name, int32_t x, int32_t y)
  {
    auto* attribute = new oAttribute(instance);
    attribute->Set(x, y, 254000, 8, 0, cRotation(), 95, 1, name, QString(), 0);
    instance->Insert(attribute);
    return attribute;
  }
};

} // namespace o_instan_edit_test

using namespace o_instan_edit_test;

TEST(InstanceProperties, TheRecordHoldsNameValueLevelsAndPlacement)
{
  tEdited s;
  // Moved and turned first, so that the rotation and position read back below differ from those of
  // the fixture.
  s.ic1A->SetPlacement(9600000, 320000, cRotation(1024));
  const struct {
    oInstance* instance;
    const char* name;
    const char* value; // null: not in the record
    bool levels;
  } cases[] = {
    {s.r1Gate, "R1", nullptr, false},
    {s.ic1A, "IC1", nullptr, true},
    {s.c1Gate, "C1", "", false},
  };
  // IC1 has swap and add levels because its device set has two gates, while R and C have one each.
  // For the value, a missing entry and an empty one are different results: R1 has no entry, C1 has
  // one with empty text.
  for (const auto& c : cases) {
    PrimitiveAttributeValues record;
    c.instance->GetProperties(record);
    EXPECT_EQ(record.name, QLatin1String(c.name));
    EXPECT_EQ(record.Has(pkValue), c.value != nullptr) << c.name;
    if (c.value) {
      EXPECT_EQ(record.value, QLatin1String(c.value)) << c.name;
    }
    EXPECT_EQ(record.Has(pkSwapLevel), c.levels) << c.name;
    EXPECT_EQ(record.Has(pkAddLevel), c.levels) << c.name;
    for (int kind : {pkName, pkRotation, pkX, pkY, pkPosition})
      EXPECT_TRUE(record.Has(kind)) << c.name << " " << kind;
    EXPECT_FALSE(record.Has(pkGroupRefs));
  }
  PrimitiveAttributeValues record;
  s.ic1A->GetProperties(record);
  EXPECT_EQ(record.rotation, 1024);
  EXPECT_EQ(record.x1, 9600000);
  EXPECT_EQ(record.y1, 320000);
  EXPECT_EQ(record.addLevel, addNext);

  // Being in the record and being changeable are separate questions: pkGroupRefs is absent from
  // the records above, yet it can be changed. GND1 refuses a new name as the part of a device
  // without a package, and R1 refuses a value because its device set takes none from the user.
  const struct {
    oInstance* instance;
    int kind;
    bool changeable;
  } changes[] = {
    {s.r1Gate, pkName, true},      {s.gnd1, pkName, false},     {s.r1Gate, pkValue, false},
    {s.c1Gate, pkValue, true},     {s.r1Gate, pkRotation, true}, {s.r1Gate, pkPosition, true},
    {s.r1Gate, pkGroupRefs, true},
  };
  for (const auto& c : changes)
    EXPECT_EQ(c.instance->CanChangeProperty(c.kind), c.changeable) << c.instance->GetName().toStdString() << " " << c.kind;
  EXPECT_EQ(s.r1Gate->GetSupportedProperties(), cLayerSet({pkRotation, pkMirror, pkPosition, cLayerSet::BSEND}));
  EXPECT_EQ(s.r1Gate->GetPropertyOwner(pkPosition, false), s.r1Gate);
  const cLayerSet partKinds = s.r1->GetSupportedProperties();
  // A kind that the part supports and the gate does not must be answered by the part, so an editor
  // that starts from the gate still reaches the right object.
  for (int kind = 0; kind < 128; ++kind)
    if (partKinds.Contains(kind) && !s.r1Gate->GetSupportedProperties().Contains(kind)) {
      EXPECT_EQ(s.r1Gate->GetPropertyOwner(kind, false), s.r1) << kind;
    }
}

TEST(InstancePaintRoller, NameAndValueGoToThePartAndATakenNameIsRefused)
{
  tEdited s;
  cMessageAnswers answers;
  PrimitiveAttributeValues record;
  record.Mark(pkName);
  record.name = QStringLiteral("R2");
  record.Mark(pkValue);
  record.value = QStringLiteral("4k7");
  s.drawing.BeginUndoStep(QStringLiteral("roller"));
  // The result is false because one kind was refused, although the value was applied. Both marks
  // are gone from the record afterwards, the refused name included, so the caller cannot read from
  // the marks what failed.
  EXPECT_FALSE(s.c1Gate->ApplyPaintRoller(record));
  s.drawing.EndUndoStep();
  EXPECT_EQ(answers.Texts(), QStringList{QStringLiteral("Name 'R2' already exists!")});
  EXPECT_EQ(s.c1Gate->GetPart()->GetName(), QStringLiteral("C1"));
  EXPECT_EQ(s.c1Gate->GetValue(), QStringLiteral("4k7")) << "the other kinds still apply";
  EXPECT_FALSE(record.Has(pkName));
  EXPECT_FALSE(record.Has(pkValue));

  PrimitiveAttributeValues rename;
  rename.Mark(pkName);
  rename.name = QStringLiteral("C9");
  s.Step([&] { EXPECT_TRUE(s.c1Gate->ApplyPaintRoller(rename)); });
  EXPECT_EQ(s.c1Gate->GetName(), QStringLiteral("C9"));
  s.Log().Undo(false);
  EXPECT_EQ(s.c1Gate->GetName(), QStringLiteral("C1"));
}

TEST(InstancePaintRoller, TurningAndMovingTakeTheNetWireEndsAtThePinsAlong)
{
  tEdited s;
  PrimitiveAttributeValues record;
  record.Mark(pkRotation);
  record.rotation = 1024;
  record.Mark(pkPosition);
  record.SetPoint(1, cPropertyPoint{3200000, 0, 0, 640000});
  // Turn and move share one record and one undo step, so a single Undo has to bring back gate and
  // wire together. The pin offset (254000, 0) becomes (0, 254000) after the quarter turn; added to
  // the new origin (3200000, 640000) it puts the wire end at (3200000, 894000).
  s.Step([&] { EXPECT_TRUE(s.r1Gate->ApplyPaintRoller(record)); });
  int32_t x = 0, y = 0;
  s.r1Gate->GetCenter(x, y);
  EXPECT_EQ(tPoint(x, y), tPoint(3200000, 640000));
  EXPECT_EQ(s.r1Gate->GetRotation().word, 1024);
  // Pin 1 turned up from the origin: (10 mm, 2 mm + 0.794 mm).
  EXPECT_EQ(s.wire->GetEndPoint(true), tPoint(3200000, 640000 + 254000));
  EXPECT_EQ(s.wire->GetEndPoint(false), tPoint(0, 0));
  s.Log().Undo(false);
  s.r1Gate->GetCenter(x, y);
  EXPECT_EQ(tPoint(x, y), tPoint(3200000, 0));
  EXPECT_EQ(s.r1Gate->GetRotation().word, 0);
  EXPECT_EQ(s.wire->GetEndPoint(true), tPoint(3200000 + 254000, 0));
}

TEST(InstanceChildren, DeletingTheLastAttributeLeavesTheInstanceAndUndoBringsItBack)
{
  tEdited s;
  oAttribute* name = s.AddAttribute(s.r1Gate, QStringLiteral("NAME"), 3200000, 320000);
  // An instance without children is still complete: it keeps its parent and its place in the
  // sheet's list. The undo is then checked through the child list and not through the old pointer.
  s.Step([&] { EXPECT_EQ(s.r1Gate->DeleteChild(name), 1); });
  EXPECT_TRUE(s.r1Gate->GetChildren().IsEmpty());
  EXPECT_EQ(s.r1Gate->Parent(), s.Sheet());
  EXPECT_TRUE(s.Sheet()->GetInstances().Contains(s.r1Gate));
  s.Log().Undo(false);
  ASSERT_FALSE(s.r1Gate->GetChildren().IsEmpty());
  EXPECT_EQ(s.r1Gate->GetChildren().First()->GetName(), QStringLiteral("NAME"));

  // Transient labels go, one after the other, and only they.
  for (int i = 0; i < 2; ++i) {
    // Two labels are inserted so that the removal has to go on after its first hit. The one child
    // left at the end is the NAME attribute that the undo restored.
    auto* label = new oLabel(s.r1Gate);
    label->SetSimulationText(QStringLiteral("1V"));
    s.r1Gate->Insert(label);
  }
  ASSERT_TRUE(s.r1Gate->FindTransientLabel());
  s.r1Gate->RemoveTransientLabels();
  EXPECT_FALSE(s.r1Gate->FindTransientLabel());
  EXPECT_EQ(s.r1Gate->GetChildren().Count(), 1);
}

TEST(InstanceChildren, AnAddedAttributeLeavesItsValueWithThePart)
{
  tEdited s;
  // Created without a parent, which AddAttribute then sets to the instance. The text 123 moves to
  // the part and the attribute's own value is emptied, so the value is kept in one place.
  auto* attribute = new oAttribute(nullptr);
  attribute->Set(0, 0, 254000, 8, 0, cRotation(), 95, 1, QStringLiteral("PARTNO"), QStringLiteral("123"), 0);
  s.Step([&] { s.r1Gate->AddAttribute(attribute); });
  EXPECT_EQ(attribute->Parent(), s.r1Gate);
  EXPECT_TRUE(attribute->GetOwnValue().isEmpty());
  EXPECT_EQ(s.r1->GetAttribute(QStringLiteral("PARTNO"), false), QStringLiteral("123"));
  EXPECT_EQ(s.r1Gate->GetLibrary(), s.r1->GetLibrary());
  EXPECT_TRUE(s.r1Gate->GetLibrary());
}

TEST(InstancePicking, ThePickWeighsTheDistanceToTheOriginAndAreasSelectByOrigin)
{
  tEdited s;
  s.drawing.GetSettings().selectionFilter.reset();
  // Near clicks weigh less, against a reference of 2.54 mm.
  const struct {
    // The reference of 2.54 mm is 812800 units. The expected numbers follow d * d / 812800, but
    // not below d / 2, and beyond the reference d stays as it is. So 480000 gives 283464, 64000
    // would give 5039 and is raised to 32000, and 900000 is unchanged.
    int32_t dx, dy, distance;
  } picks[] = {{64000, 0, 32000}, {0, -192000, 96000}, {480000, 0, 283464}, {900000, 0, 900000}};
  for (const auto& c : picks)
    EXPECT_EQ(TestObjects::PickDistance(*s.r1Gate, 3200000 + c.dx, c.dy), c.distance) << c.dx << "," << c.dy;
  EXPECT_EQ(s.r1Gate->GetPickMask(), 0x3081u);

  const uint8_t* layers = s.drawing.GetSettings().GetLayerInfo().flags;
  tContourList around(NewContour(16));
  around->SetRectangle(3000000, -100, 3400000, 100);
  tContourList corner(NewContour(16));
  corner->SetRectangle(0, 0, 100, 100);
  // The rectangle holds the origin (3200000, 0), so the gate itself gets selected. With false as
  // the last argument, an area that misses takes an earlier selection away, which the corner
  // rectangle checks next.
  EXPECT_EQ(s.r1Gate->SelectInPolygon(3000000, 3400000, -100, 100, around.get(), layers, false),
            uint32_t(ofContainsSelected));
  EXPECT_TRUE(s.r1Gate->HasFlags(ofSelected));
  EXPECT_EQ(s.r1Gate->SelectInPolygon(0, 100, 0, 100, corner.get(), layers, false), 0u);
  EXPECT_FALSE(s.r1Gate->HasFlags(ofSelected));
  // An attribute inside the area selects its instance's content.
  s.AddAttribute(s.r1Gate, QStringLiteral("NAME"), 50, 50);
  EXPECT_EQ(s.r1Gate->SelectInPolygon(0, 100, 0, 100, corner.get(), layers, false), uint32_t(ofContainsSelected));
  EXPECT_TRUE(s.r1Gate->HasFlags(ofContainsSelected));
  EXPECT_FALSE(s.r1Gate->HasFlags(ofSelected));
}

TEST(InstancePicking, AMarkedInstanceMarksTheWireEndsAtItsPins)
{
  tEdited s;
  uint8_t flag = 0;
  EXPECT_FALSE(s.r1Gate->MarkAtPoint(3200000, 0, AllLayers, false, 0, flag)) << "unmarked: nothing happens";
  EXPECT_EQ(s.wire->GetFlags() & ofPointMarks, 0u);
  s.r1Gate->SetFlags(ofMarked);
  // The point passed is the gate's origin, while the wire ends at 3454000. The mark therefore
  // reaches the wire by way of the pin and not by its distance to the point.
  s.r1Gate->MarkAtPoint(3200000, 0, AllLayers, false, 0, flag);
  EXPECT_NE(s.wire->GetFlags() & ofPointMarks, 0u) << "the end at pin 1";
  s.r1Gate->SetFlags(ofMarkedInside);
  EXPECT_FALSE(s.r1Gate->MarkAtPoint(3200000, 0, AllLayers, false, 0, flag));
}

TEST(InstanceProperties, TheFullRecordSaysWhereThePartComesFromAndTheBriefOneDoesNot)
{
  tEdited s;
  oDevice* device = s.r1->GetDevice();
  oDeviceSet* set = s.r1->GetDeviceSet();
  oLibrary* library = set->GetLibrary();
  // Versions come from two places. For device set, package and 3D package it is the part of the
  // URN after the slash; for the library it is the number set on the device set, here 3. A locally
  // modified set adds its note, so 5 is shown as "5 + Edits".
  set->SetUrn(QStringLiteral("urn:velm.kelvo:device:1234/5"));
  set->SetLocallyModified(true);
  set->SetDescription(QStringLiteral("<b>Resistor</b>"));
  set->SetLibraryVersion(3);
  library->SetLibraryRef(cLibraryRef(QStringLiteral("rcl"), QStringLiteral("urn:velm.kelvo:library:77")));
  device->GetPackage()->SetUrn(QStringLiteral("urn:velm.kelvo:footprint:88/2"));
  auto* body = new oPackage3d(library);
  body->SetName(QStringLiteral("R3D"));
  body->SetUrn(QStringLiteral("urn:velm.kelvo:package3d:99/4"));
  library->Insert(body);
  s.r1->SetPackage3d(body);

  const struct {
    int kind;
    const char* text;
  } rows[] = {
    {pkDeviceName, "R"},
    {pkDeviceSetUrn, "urn:velm.kelvo:device:1234/5"},
    {pkDeviceSetVersion, "5 + Edits"},
    {pkGateName, "G$1 (S)"},
    {pkLibraryName, "rcl"},
    {pkLibraryUrn, "urn:velm.kelvo:library:77"},
    {pkLibraryVersion, "3"},
    {pkPackageName, "0207"},
    {pkPackageUrn, "urn:velm.kelvo:footprint:88/2"},
    {pkPackageVersion, "2"},
    {pkPackage3dName, "R3D"},
    {pkPackage3dUrn, "urn:velm.kelvo:package3d:99/4"},
    {pkPackage3dVersion, "4"},
  };
  PrimitiveAttributeValues full;
  s.r1Gate->GetProperties(full);
  for (const auto& row : rows) {
    EXPECT_TRUE(full.Has(row.kind)) << row.kind;
    EXPECT_EQ(full.GetInfoText(row.kind), QLatin1String(row.text)) << row.kind;
  }
  EXPECT_TRUE(full.Has(pkDescription));
  EXPECT_EQ(full.description, QStringLiteral("<b>Resistor</b>"));
  EXPECT_FALSE(full.Has(pkOverridden3dPackage));
  EXPECT_FALSE(full.Has(pkCustom3dPackage));

  PrimitiveAttributeValues brief;
  s.r1Gate->GetProperties(brief, true);
  for (const auto& row : rows)
    EXPECT_FALSE(brief.Has(row.kind)) << row.kind;
  EXPECT_FALSE(brief.Has(pkDescription));
  EXPECT_TRUE(brief.Has(pkName));

  // The part's own 3D package URN: the same asset in another version, or another asset.
  const struct {
    const char* urn;
    int kind;
  } overrides[] = {{"urn:velm.kelvo:package3d:99/7", pkOverridden3dPackage},
                   {"urn:velm.kelvo:package3d:55/1", pkCustom3dPackage}};
  for (const auto& c : overrides) {
    // The body's URN ends in 99/4. An override ending in 99/7 differs in the version alone and is
    // reported as overridden; 55/1 is another asset and is reported as custom. The second round
    // replaces the first override on the same part, so the record has to follow the current URN.
    s.r1->SetOverrides(QLatin1String(c.urn), QString(), false);
    PrimitiveAttributeValues record;
    s.r1Gate->GetProperties(record);
    EXPECT_TRUE(record.Has(c.kind)) << c.urn;
    EXPECT_FALSE(record.Has(c.kind == pkCustom3dPackage ? pkOverridden3dPackage : pkCustom3dPackage)) << c.urn;
    EXPECT_EQ(record.GetInfoText(c.kind), QLatin1String(c.urn));
  }
}
