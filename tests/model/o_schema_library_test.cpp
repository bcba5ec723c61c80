// Bringing a schematic's embedded library up to date from another version of the
// library: parts, placed gates and pin references follow the exchanged device sets.
#include "model/o_schema.h"

#include "library/lbrupdate.h"
#include "model/o_module.h"
#include "model/o_pinref.h"

#include "library_objects.h"
#include "message_answers.h"
#include "test_schematic.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <functional>

namespace o_schema_library_test {

using namespace LibraryObjects;

// A schematic whose embedded library "rcl" holds R (symbol S with pins 1 and 2, package
// R0805), C (symbol SC) and L (symbol S as well). R1 is placed with pin 2 on net N1, C1
// and L1 are placed, and module AMP holds R2, placed on the module's sheet.
struct tUpdatedDesign : TestSchematic::tSchematicDrawing {
  // These pointers hold the objects as first built. The tests compare them by identity with what
  // the library holds later, so an equal copy under the same name still counts as a different
  // object, and after an undo the very same objects must be back.
  oLibrary* embedded = nullptr;
  oSymbol* symbol = nullptr;
  oPackage* package = nullptr;
  oDeviceSet* r = nullptr;
  oDeviceSet* c = nullptr;
  oDeviceSet* l = nullptr;
  oPart* r1 = nullptr;
  oPart* c1 = nullptr;
  oPart* l1 = nullptr;
  oPart* r2 = nullptr;
  oInstance* r1Gate = nullptr;
  oInstance* r2Gate = nullptr;
  oPinRef* reference = nullptr;

  tUpdatedDesign()
  {
    embedded = new oLibrary(Schematic());
    // Libraries are matched by this reference, and tNewRcl gives its library the same one.
    // NothingIsUpdatedWithoutAMatchingNonEmptyLibrary changes just the second part on the other
    // side, and then no library is found to update.
    embedded->SetLibraryRef(cLibraryRef(QStringLiteral("rcl"), QString()));
    embedded->SetDescription(QStringLiteral("old"));
    Schematic()->Insert(embedded);
    // The namespace has to be spelled out: the base fixture has an AddSymbol member of its own
    // that takes a device, and inside this struct the member would hide the free function.
    symbol = LibraryObjects::AddSymbol(*embedded, QStringLiteral("S"));
    AddPin(*symbol, QStringLiteral("1"), 0, 0);
    AddPin(*symbol, QStringLiteral("2"), 254000, 0);
    oSymbol* sc = LibraryObjects::AddSymbol(*embedded, QStringLiteral("SC"));
    AddPin(*sc, QStringLiteral("1"), 0, 0);
    package = LibraryObjects::AddPackage(*embedded, QStringLiteral("R0805"));
    // One pad here against three in tNewRcl: CountContacts() therefore tells which version of the
    // package a device ended up with.
    AddSmd(*package, QStringLiteral("1"), 0, 0);
    // The set gets a gate G1 and a device named after its package; the FindDevice("R0805") and
    // Place(..., "G1") calls below depend on these names.
    r = AddDeviceSet(*embedded, QStringLiteral("R"), {symbol}, {package});
    c = AddDeviceSet(*embedded, QStringLiteral("C"), {sc}, {nullptr});
    // L shares symbol S with R but has no counterpart in the new library. An update must therefore
    // bring in a new S for R and still keep the old S for L, which is what leads to the name S@1.
    l = AddDeviceSet(*embedded, QStringLiteral("L"), {symbol}, {nullptr});

    r1 = AddPart(QStringLiteral("R1"), r->FindDevice(QStringLiteral("R0805")));
    r1Gate = Place(r1, QStringLiteral("G1"), 0, 0, cRotation());
    c1 = AddPart(QStringLiteral("C1"), c->FindDevice(QString("")));
    Place(c1, QStringLiteral("G1"), 2540000, 0, cRotation());
    l1 = AddPart(QStringLiteral("L1"), l->FindDevice(QString("")));
    Place(l1, QStringLiteral("G1"), 5080000, 0, cRotation());
    oNet* net = AddNet(QStringLiteral("N1"));
    // AddNet has already given the net a segment, so the first child of its first list is taken
    // instead of inserting another.
    oSegment* segment = net->GetChildLists().front()->First()->ToSegment();
    reference = new oPinRef(segment);
    // The reference is bound to the pin object of the old symbol, not just to the name 2. After an
    // update it has to point to the pin of the new symbol, or it would still refer to a symbol R
    // no longer uses.
    reference->Set(r1Gate, symbol->FindPin(QStringLiteral("2")));
    segment->Insert(reference);

    // R2 lies in a module and not in the schematic's own part list. An update that walked just the
    // schematic's parts would leave R2 on the old device set.
    auto* module = new oModule(Schematic());
    module->SetName(QStringLiteral("AMP"));
    Schematic()->Insert(module);
    auto* sheet = new oSheet(module);
    module->Insert(sheet);
    r2 = new oPart(module);
    r2->SetName(QStringLiteral("R2"));
    r2->SetDevice(r->FindDevice(QStringLiteral("R0805")));
    module->Insert(r2);
    r2Gate = new oInstance(sheet);
    // Part and gate have to belong together: R2 got its device from set r, so the gate is taken
    // from r as well.
    r2Gate->Set(0, 0, cRotation(), r2, r->FindGate(QStringLiteral("G1")));
    sheet->Insert(r2Gate);
  }
};

// The new version of "rcl": symbol S with a third pin, package R0805 with a second and a
// third pad, R over them with every pin connected, C unchanged; it has no L.
struct tNewRcl {
  oLibrary library;
  oSymbol* symbol = nullptr;

  tNewRcl()
  {
    library.SetLibraryRef(cLibraryRef(QStringLiteral("rcl"), QString()));
    library.SetDescription(QStringLiteral("new"));
    symbol = AddSymbol(library, QStringLiteral("S"));
    // The pins lie at 0, 254000 and 508000. Pins 1 and 2 thus agree with the old symbol both in
    // name and in place, and pin 3 is the addition that makes the symbols differ.
    for (int i = 1; i <= 3; ++i)
      AddPin(*symbol, QString::number(i), (i - 1) * 254000, 0);
    oSymbol* sc = AddSymbol(library, QStringLiteral("SC"));
    AddPin(*sc, QStringLiteral("1"), 0, 0);
    oPackage* package = AddPackage(library, QStringLiteral("R0805"));
    AddSmd(*package, QStringLiteral("1"), 0, 0);
    AddSmd(*package, QStringLiteral("2"), 200000, 0);
    AddSmd(*package, QStringLiteral("3"), 400000, 0);
    oDeviceSet* r = AddDeviceSet(library, QStringLiteral("R"), {symbol}, {package});
    // AddDeviceSet was given one package, so the first device is the one for R0805.
    oDevice* device = LibraryLists::Of<oDevice>(r->GetDevices()).first();
    for (int i = 1; i <= 3; ++i) {
      // A fresh tConnect for every pin keeps the pads apart: pin 1 goes to pad 1, pin 2 to pad 2,
      // pin 3 to pad 3. Declared outside the loop it would gather pads, and pin 3 would end up on
      // three of them.
      oDevice::tConnect connect;
      connect.pads.push_back(package->FindContact(QString::number(i)));
      device->AddConnect(r->FindGate(QStringLiteral("G1")), symbol->FindPin(QString::number(i)), connect);
    }
    AddDeviceSet(library, QStringLiteral("C"), {sc}, {nullptr});
  }
  oDeviceSet* Set(const char* name) { return library.FindDeviceSet(QLatin1String(name)); }
};

// The names come in list order, so comparing the result with a literal list checks the position of
// a set as well as its presence.
QStringList Names(const QList<oDeviceSet*>& sets)
{
  QStringList names;
  for (const oDeviceSet* set : sets)
    names << set->GetName();
  return names;
}

QStringList SymbolNames(const oLibrary* library)
{
  QStringList names;
  for (const oSymbol* symbol : library->GetSymbols())
    names << symbol->GetName();
  return names;
}

} // namespace o_schema_library_test

using namespace o_schema_library_test;

// The test runs one whole update and checks it from three sides: the live objects, the drawing
// written and read back, and the state after one undo. The order matters, since the undo takes
// away what the first two parts look at.
TEST(SchematicLibraryUpdate, TheWholeLibraryMovesPartsGatesAndPinsOntoTheNewSets)
{
  tUpdatedDesign design;
  tNewRcl update;
  oSchematic* schematic = design.Schematic();
  // Device and pin are noted before the update, because afterwards the part and the reference lead
  // to the new objects and the old ones could not be reached through them for the check after the
  // undo.
  oDevice* oldDevice = design.r1->GetDevice();
  oPin* oldPin = design.reference->GetPin()->ToPin();
  ASSERT_NE(oldPin, nullptr);
  QStringList missing;
  // Starting from -1, with every bit set, shows that the call assigns the flags: had it merely
  // added bits, the value would still be -1 and the exact comparison below would fail.
  int flags = -1;
  bool done = false;
  // A null device set asks for the whole library. The call runs inside one Step, so the single
  // Undo further down takes back sets, symbols, packages, parts and description together.
  design.Step([&] { done = schematic->UpdateLibraryAsset(&update.library, nullptr, flags, true, &missing); });
  ASSERT_TRUE(done);
  EXPECT_EQ(flags, tLibraryUpdateContext::lucSchematicModified);
  EXPECT_EQ(missing, QStringList{QStringLiteral("L")});

  // The set is looked up by name again, since design.r still points to the replaced one.
  oDeviceSet* r = design.embedded->FindDeviceSet(QStringLiteral("R"));
  ASSERT_NE(r, nullptr);
  EXPECT_NE(r, design.r);
  EXPECT_EQ(Names(design.embedded->GetDeviceSets()), (QStringList{"R", "C", "L"})) << "the copy takes the old place";
  // R1 in the schematic and R2 in the module use the new set, gates and pins.
  for (oPart* part : {design.r1, design.r2}) {
    EXPECT_EQ(part->GetDeviceSet(), r) << qPrintable(part->GetName());
    EXPECT_EQ(part->GetDevice()->GetName(), QStringLiteral("R0805"));
    EXPECT_EQ(part->GetDevice()->GetPackage()->CountContacts(), 3);
  }
  EXPECT_EQ(design.r1Gate->GetGate(), r->FindGate(QStringLiteral("G1")));
  EXPECT_EQ(design.r2Gate->GetGate(), r->FindGate(QStringLiteral("G1")));
  oSymbol* newSymbol = r->FindGate(QStringLiteral("G1"))->GetSymbol();
  EXPECT_EQ(newSymbol->GetName(), QStringLiteral("S"));
  EXPECT_EQ(newSymbol->CountPins(), 3);
  // Pin 2 is found in the new symbol by its name; the comparison is by pointer, so a reference
  // left on the old symbol's pin 2 would not pass.
  EXPECT_EQ(design.reference->GetPin(), newSymbol->FindPin(QStringLiteral("2")));
  // An unchanged set stays as it was; L keeps the old symbol under a free name.
  EXPECT_EQ(design.embedded->FindDeviceSet(QStringLiteral("C")), design.c);
  // L was reported as missing and stays on its old symbol. Two symbols of one library can't both
  // be called S, so the old one gives way to the new one and becomes S@1.
  EXPECT_EQ(design.l->FindGate(QStringLiteral("G1"))->GetSymbol(), design.symbol);
  EXPECT_EQ(design.symbol->GetName(), QStringLiteral("S@1"));
  // The new symbol takes the old one's place in the list; the renamed old one follows.
  EXPECT_EQ(SymbolNames(design.embedded), (QStringList{"S", "S@1", "SC"}));
  // The old package has no user left.
  ASSERT_EQ(design.embedded->GetPackages().size(), 1);
  EXPECT_EQ(design.embedded->GetPackages().front()->CountContacts(), 3);
  EXPECT_EQ(design.embedded->GetDescription(), QStringLiteral("new"));

  // What was updated is written and read back.
  QString report;
  // Reading the text back shows that the references by name still resolve after the exchange; R1
  // has to reach the package with three pads, not one. The report is printed if loading fails.
  const std::unique_ptr<oDrawing> reread = TestSchematic::LoadSchematicText(design.drawing.WriteString(), &report);
  ASSERT_TRUE(reread) << report.toStdString();
  const oPart* readR1 = reread->GetSchematic()->FindPart(QStringLiteral("R1"));
  ASSERT_NE(readR1, nullptr);
  EXPECT_EQ(readR1->GetDevice()->GetPackage()->CountContacts(), 3);

  // One undo brings back the old sets, names and bindings.
  design.Log().Undo(false);
  // The undo restores the original objects themselves, not copies of them, so the pointers from
  // the fixture are valid for comparison again.
  EXPECT_EQ(design.embedded->FindDeviceSet(QStringLiteral("R")), design.r);
  EXPECT_EQ(Names(design.embedded->GetDeviceSets()), (QStringList{"R", "C", "L"}));
  EXPECT_EQ(design.r1->GetDevice(), oldDevice);
  EXPECT_EQ(design.r2->GetDeviceSet(), design.r);
  EXPECT_EQ(design.r1Gate->GetGate(), design.r->FindGate(QStringLiteral("G1")));
  EXPECT_EQ(design.reference->GetPin(), oldPin);
  EXPECT_EQ(design.symbol->GetName(), QStringLiteral("S"));
  EXPECT_EQ(SymbolNames(design.embedded), (QStringList{"S", "SC"}));
  EXPECT_EQ(design.embedded->GetPackages().front(), design.package);
  EXPECT_EQ(design.embedded->GetDescription(), QStringLiteral("old"));
}

TEST(SchematicLibraryUpdate, OneDeviceSetIsUpdatedAlone)
{
  tUpdatedDesign design;
  tNewRcl update;
  QStringList missing;
  int flags = -1;
  bool done = false;
  design.Step([&] {
    // With a device set given, the others are not looked at: L is absent from the new library here
    // too, yet the list of missing sets stays empty.
    done = design.Schematic()->UpdateLibraryAsset(&update.library, update.Set("R"), flags, false, &missing);
  });
  ASSERT_TRUE(done);
  EXPECT_EQ(flags, tLibraryUpdateContext::lucSchematicModified);
  EXPECT_TRUE(missing.isEmpty());
  EXPECT_NE(design.r1->GetDeviceSet(), design.r);
  EXPECT_EQ(design.r1->GetDeviceSet()->GetName(), QStringLiteral("R"));
  EXPECT_EQ(design.embedded->GetDescription(), QStringLiteral("old")) << "only a whole update takes the description";

  // A set the embedded library lacks, and a set that is the same, change nothing.
  oLibrary other;
  // The reference matches, so the update does get as far as looking for X in the embedded library.
  // Not finding it counts as success with nothing to do: true is returned and the flags are 0.
  other.SetLibraryRef(cLibraryRef(QStringLiteral("rcl"), QString()));
  oSymbol* s = AddSymbol(other, QStringLiteral("X"));
  oDeviceSet* unknown = AddDeviceSet(other, QStringLiteral("X"), {s}, {nullptr});
  flags = -1;
  design.Step([&] { done = design.Schematic()->UpdateLibraryAsset(&other, unknown, flags, false, nullptr); });
  EXPECT_TRUE(done);
  EXPECT_EQ(flags, 0);
  // C has the same symbol, pin and device in both versions, so no copy is made and C1 keeps the
  // very same set. The list of missing sets may be left out by passing null.
  design.Step([&] { done = design.Schematic()->UpdateLibraryAsset(&update.library, update.Set("C"), flags, false, nullptr); });
  EXPECT_TRUE(done);
  EXPECT_EQ(flags, 0);
  EXPECT_EQ(design.c1->GetDeviceSet(), design.c);
}

TEST(SchematicLibraryUpdate, NothingIsUpdatedWithoutAMatchingNonEmptyLibrary)
{
  tUpdatedDesign design;
  tNewRcl update;
  // The name is still rcl, but the second part of the reference now differs. That is enough to
  // make it another library, and an update without a match returns true with flags 0 instead of
  // failing.
  update.library.SetLibraryRef(cLibraryRef(QStringLiteral("rcl"), QStringLiteral("urn:x:lbr:9")));
  int flags = -1;
  QStringList missing;
  EXPECT_TRUE(design.Schematic()->UpdateLibraryAsset(&update.library, nullptr, flags, true, &missing));
  EXPECT_EQ(flags, 0);
  EXPECT_TRUE(missing.isEmpty());
  EXPECT_EQ(design.r1->GetDeviceSet(), design.r);

  auto* empty = new oLibrary(design.Schematic());
  empty->SetLibraryRef(cLibraryRef(QStringLiteral("empty"), QString()));
  // Here the references do match, but neither library holds a device set, so there is again
  // nothing to exchange.
  design.Schematic()->Insert(empty);
  oLibrary other;
  other.SetLibraryRef(cLibraryRef(QStringLiteral("empty"), QString()));
  EXPECT_TRUE(design.Schematic()->UpdateLibraryAsset(&other, nullptr, flags, true, &missing));
  EXPECT_EQ(flags, 0);
}

TEST(SchematicLibraryUpdate, AUserWithoutCounterpartRefusesTheUpdateAndChangesNothing)
{
  struct {
    const char* name;
    // Each case spoils a fresh tNewRcl through this function before the update, so the cases can't
    // influence one another.
    std::function<void(tNewRcl&)> change;
    // The exact text of the one message expected; null stands for a case where the lucFailed bit
    // is checked instead of a text.
    const char* message;
  } const cases[] = {
    // Renamed and moved: neither by name nor in its place.
    {"a connected pin is missing",
     [](tNewRcl& u) {
       oPin* pin = u.symbol->FindPin(QStringLiteral("2"));
       pin->SetName(QStringLiteral("9"));
       // Renaming alone would not do: left at 254000 the pin would still lie where the old pin 2
       // lies and be matched by its place. At 762000 the new symbol has pins at 0, 508000 and
       // 762000 and none at 254000.
       pin->SetPosition(762000, 0);
     },
     "Pin 2 in the old version of symbol S can't be\nmapped to any pin in the new version of this symbol."},
    {"a placed gate is missing",
     [](tNewRcl& u) {
       oGate* gate = u.Set("R")->FindGate(QStringLiteral("G1"));
       gate->SetName(QStringLiteral("A"));
       // The gate has to move as well, because gates are matched by coordinates once the name
       // fails, as the message says.
       gate->SetPosition(2540000, 0);
     },
     "Gate G1 in the old version of device set R can't be\nmapped to any gate in the new version of this device "
     "set\n(neither by name nor by coordinates)."},
    // A library outside any drawing has no one to ask for another variant.
    {"the part's device is missing",
     [](tNewRcl& u) { u.Set("R")->FindDevice(QStringLiteral("R0805"))->SetName(QStringLiteral("R1206")); }, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tUpdatedDesign design;
    tNewRcl update;
    c.change(update);
    // Set up before the update, since it collects the texts of the messages shown while it exists.
    cMessageAnswers answers;
    int flags = 0;
    QStringList missing;
    // Result and flags start with the opposite of what is expected, so values the call leaves
    // untouched can't pass.
    bool done = true;
    design.Step([&] { done = design.Schematic()->UpdateLibraryAsset(&update.library, nullptr, flags, true, &missing); });
    EXPECT_FALSE(done);
    EXPECT_NE(flags & (tLibraryUpdateContext::lucFailed | tLibraryUpdateContext::lucImpossible), 0);
    if (c.message)
      EXPECT_EQ(answers.Texts(), QStringList{QString::fromLatin1(c.message)});
    else
      EXPECT_EQ(flags & tLibraryUpdateContext::lucFailed, tLibraryUpdateContext::lucFailed);
    // No undo comes before these checks: the refused update itself must leave parts, pin
    // references and the order of sets and symbols as they were.
    EXPECT_EQ(design.r1->GetDeviceSet(), design.r);
    EXPECT_EQ(design.reference->GetPin(), design.symbol->FindPin(QStringLiteral("2")));
    EXPECT_EQ(Names(design.embedded->GetDeviceSets()), (QStringList{"R", "C", "L"}));
    EXPECT_EQ(SymbolNames(design.embedded), (QStringList{"S", "SC"}));
  }
}

TEST(SchematicLibraryUpdate, TheContextIsSetUpOnlyForTheSchematicsOwnLibrary)
{
  tUpdatedDesign design;
  tNewRcl update;
  // The one valid combination comes first; each of the next three lines changes a single argument:
  // no new library, a library that is not the schematic's own, and a library given in the
  // schematic's place.
  EXPECT_TRUE(tLibraryUpdateContext(design.Schematic(), design.embedded, &update.library, false).IsValid());
  EXPECT_FALSE(tLibraryUpdateContext(design.Schematic(), design.embedded, nullptr, false).IsValid());
  EXPECT_FALSE(tLibraryUpdateContext(design.Schematic(), &update.library, &update.library, false).IsValid());
  EXPECT_FALSE(tLibraryUpdateContext(design.embedded, design.embedded, &update.library, false).IsValid());
  tLibraryUpdateContext invalid(nullptr, design.embedded, &update.library, true);
  cMessageAnswers answers;
  // Prepare refuses the invalid context and sets the failure. Execute then does nothing but return
  // false and hand that flag out; starting from -1 shows that it is really written.
  EXPECT_FALSE(invalid.Prepare(design.r, update.Set("R")));
  int flags = -1;
  EXPECT_FALSE(invalid.Execute(flags));
  EXPECT_EQ(flags, tLibraryUpdateContext::lucFailed) << "the word of the refused preparation is handed out";
  EXPECT_TRUE(answers.Texts().isEmpty()) << "an invalid run shows nothing";
}

TEST(SchematicLibraryUpdate, PartsFollowTheNewVersionOfTheir3dPackage)
{
  tUpdatedDesign design;
  tNewRcl update;
  oDevice* oldDevice = design.r->FindDevice(QStringLiteral("R0805"));
  oPackage3d* oldBody = LibraryObjects::AddPackage3d(*design.embedded, QStringLiteral("BODY"),
                                                     QStringLiteral("urn:x:p3d:7/1"), {design.package});
  // The 3D package is entered in the device first and then chosen for the parts, so that the old
  // state is consistent: a part's 3D package is one that its device lists.
  oldDevice->SetPackages3d({oldBody});
  design.r1->SetPackage3d(oldBody);
  design.r2->SetPackage3d(oldBody);
  oDevice* newDevice = update.Set("R")->FindDevice(QStringLiteral("R0805"));
  // Both 3D packages are called BODY and their URNs differ just in the last part, 1 against 2. The
  // URN is therefore what tells the tests which version a part has.
  oPackage3d* newBody = AddPackage3d(update.library, QStringLiteral("BODY"), QStringLiteral("urn:x:p3d:7/2"),
                                     {newDevice->GetPackage()});
  newDevice->SetPackages3d({newBody});

  int flags = 0;
  bool done = false;
  design.Step([&] { done = design.Schematic()->UpdateLibraryAsset(&update.library, nullptr, flags, true, nullptr); });
  ASSERT_TRUE(done);
  for (oPart* part : {design.r1, design.r2}) {
    ASSERT_NE(part->GetPackage3d(), nullptr);
    EXPECT_EQ(part->GetPackage3d()->GetUrn(), QStringLiteral("urn:x:p3d:7/2"));
    // Compared by pointer: the part must use the very object its new device lists, not another
    // copy with the same URN.
    EXPECT_EQ(part->GetDevice()->GetPackages3d(), QList<oPackage3d*>{part->GetPackage3d()});
  }
  EXPECT_EQ(design.embedded->GetPackages3d(), QList<oPackage3d*>{design.r1->GetPackage3d()}) << "the old body goes";
  ASSERT_EQ(design.embedded->GetPackages().size(), 1);
  // The copied 3D package has to refer to the package inside the embedded library. A pointer still
  // leading to the package in update.library would tie the schematic to a library that dies with
  // the test.
  EXPECT_EQ(design.r1->GetPackage3d()->GetPackages(), QList<oPackage*>{design.embedded->GetPackages().front()});

  design.Log().Undo(false);
  EXPECT_EQ(design.r1->GetPackage3d(), oldBody);
  EXPECT_EQ(design.embedded->GetPackages3d(), QList<oPackage3d*>{oldBody});
}
