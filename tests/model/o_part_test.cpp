/*
 * Checks how a schematic part resolves its attributes, value, technology, SPICE data and 3D
 * package, and how it is read from and written to XML. Most tests build a schematic holding part
 * R1, give it a device where one is needed, change or read a part and compare the result with
 * literal expectations, often row by row from a table with a fresh schematic for each row. Changes
 * that go through Step can be undone and reach the recorder, while direct inserts into the
 * attribute hashes only set the scene. The file tests go through ReadPart, which needs the library
 * and device set in the schematic beforehand because the reader binds them by name.
 */
#include "model/o_part.h"

#include "message_answers.h"
#include "model/namecheck.h"
#include "model/o_attribute.h"
#include "model/o_gate.h"
#include "model/o_modinst.h"
#include "model/o_module.h"
#include "model/o_package3d.h"
#include "model/o_spicepinmapping.h"
#include "model/o_symbol.h"
#include "model/o_variant.h"
#include "model/parsexml.h"

#include "test_schematic.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <memory>

namespace o_part_test {

// A part R1 of the schematic, built outside undo.
struct tPartSchematic : TestSchematic::tSchematicDrawing {
  oPart* part;

  // Name and value are set with the plain setters, not with ChangeName and ChangeValue, so the
  // part starts with an empty undo history. The undo test depends on this when it goes back to R1
  // and 10k.
  tPartSchematic()
  {
    part = new oPart(Schematic());
    part->SetName(QStringLiteral("R1"));
    part->SetOwnValue(QStringLiteral("10k"));
    Schematic()->Insert(part);
  }
};

} // namespace o_part_test

using namespace o_part_test;

// Lookup order for one name: the part's own entry wins even when it is empty, then a global entry
// counts only if it has text. So BLANK gives an empty string, while the global EMPTY gives null,
// just like the unknown NONE.
TEST(PartAttributes, OwnValuesWinOverNonEmptyGlobalOnes)
{
  tPartSchematic s;
  QHash<QString, QString>& globals = s.Schematic()->GetGlobalAttributes();
  globals.insert(QStringLiteral("AUTHOR"), QStringLiteral("me"));
  globals.insert(QStringLiteral("EMPTY"), QStringLiteral(""));
  s.part->GetOwnAttributes().insert(QStringLiteral("TOL"), QStringLiteral("1%"));
  s.part->GetOwnAttributes().insert(QStringLiteral("BLANK"), QStringLiteral(""));
  const struct {
    const char* name;
    // True leaves the schematic's global attributes out of the lookup, so AUTHOR is found with
    // false and gives null with true.
    bool noGlobal;
    const char* value; // null: none
  } cases[] = {
    {"TOL", false, "1%"},     {"BLANK", false, ""},  {"AUTHOR", false, "me"},
    {"AUTHOR", true, nullptr}, {"EMPTY", false, nullptr}, {"NONE", false, nullptr},
  };
  for (const auto& c : cases) {
    const QString value = s.part->GetAttribute(QLatin1String(c.name), c.noGlobal);
    // Qt compares a null QString equal to an empty one, so comparing values could not tell BLANK
    // (present but empty) from EMPTY (treated as absent). Only isNull shows the difference.
    EXPECT_EQ(value.isNull(), c.value == nullptr) << c.name << " " << c.noGlobal;
    if (c.value) {
      EXPECT_EQ(value, QLatin1String(c.value)) << c.name;
    }
  }
  // The complete list follows another rule than the single lookup: it keeps the empty global
  // entry. TOL, BLANK, AUTHOR and EMPTY make 4; without the globals only TOL and BLANK remain,
  // which makes 2.
  const QHash<QString, QString> all = s.part->GetAllAttributes(false, nullptr);
  EXPECT_EQ(all.value(QStringLiteral("EMPTY")), QString(""));
  EXPECT_FALSE(all.value(QStringLiteral("EMPTY")).isNull());
  EXPECT_EQ(all.size(), 4);
  EXPECT_EQ(s.part->GetAllAttributes(true, nullptr).size(), 2);
}

TEST(PartAttributes, ChangesAreUndoableAndTellTheProject)
{
  tPartSchematic s;
  s.Step([&] { s.part->SetAttribute(QStringLiteral("TOL"), QStringLiteral("5%")); });
  // The third argument is the old name, so this renames TOL to TOLERANCE. It is reported as one
  // event under the new name, not as a deletion followed by an insertion.
  s.Step([&] { s.part->SetAttribute(QStringLiteral("TOLERANCE"), QStringLiteral("5%"), QStringLiteral("TOL")); });
  EXPECT_TRUE(s.part->GetAttribute(QStringLiteral("TOL"), false).isNull());
  EXPECT_EQ(s.part->GetAttribute(QStringLiteral("TOLERANCE"), false), QStringLiteral("5%"));
  s.Step([&] { s.part->DeleteAttribute(QStringLiteral("TOLERANCE")); });
  // Setting the name the part already has must leave neither an event nor an undo step; the same
  // goes for the value 10k below.
  s.Step([&] { s.part->ChangeName(QStringLiteral("R1")); });
  s.Step([&] { s.part->ChangeName(QStringLiteral("R2")); });
  s.Step([&] { s.part->ChangeValue(QStringLiteral("10k")); });
  s.Step([&] { s.part->ChangeValue(QStringLiteral("22k")); });
  s.Step([&] { s.part->SetOverridePackageUrn(QStringLiteral("urn:x")); });
  // Eight steps give six events, because the two that change nothing are silent. The rename event
  // carries R1, the name before the change, whereas the value event carries 22k, the new value.
  EXPECT_EQ(s.recorder.events, QStringList({QStringLiteral("21 Part TOL"), QStringLiteral("21 Part TOLERANCE"),
                                            QStringLiteral("22 Part TOLERANCE"), QStringLiteral("24 Part R1"),
                                            QStringLiteral("25 Part 22k"), QStringLiteral("27 Part ")}));
  // Six undos match the six steps that changed something. If the two silent steps had left entries
  // as well, six undos would stop right after TOLERANCE was deleted and bring that attribute back,
  // and the last check would fail.
  for (int i = 0; i < 6; ++i)
    s.Log().Undo(false);
  EXPECT_EQ(s.part->GetName(), QStringLiteral("R1"));
  EXPECT_EQ(s.part->GetValue(), QStringLiteral("10k"));
  EXPECT_TRUE(s.part->GetOverridePackageUrn().isEmpty());
  EXPECT_TRUE(s.part->GetOwnAttributes().isEmpty());
}

// ChangeValue compares each variant entry with the part's old own value. The entry with 10k equals
// it and becomes 22k together with the part; the entry with 47k was chosen separately and stays.
TEST(PartAttributes, AChangedValueFollowsIntoTheEntriesThatHadTheOldOne)
{
  tPartSchematic s;
  auto* definition = new oVariantDef(s.Schematic());
  definition->SetName(QStringLiteral("PROTO"));
  s.Schematic()->Insert(definition);
  for (const char* value : {"10k", "47k"}) {
    // The entry is made without an owner and is attached to the part by AddObject, inside a step,
    // after Init has given it its definition and value.
    auto* entry = new oVariant(nullptr);
    entry->Init(definition, true, QLatin1String(value), QString());
    s.Step([&] { s.drawing.AddObject(entry, s.part, nullptr); });
  }
  s.Step([&] { s.part->ChangeValue(QStringLiteral("22k")); });
  QStringList values;
  // The iterator takes a non-const list, hence the cast; the loop only reads. Current returns null
  // past the last entry, which ends the loop.
  for (cObjectListIterator it(const_cast<cObjectList&>(s.part->GetVariants())); oAny* entry = it.Current(); it.Next())
    values << entry->GetValue();
  EXPECT_EQ(values, QStringList({QStringLiteral("22k"), QStringLiteral("47k")}));
  EXPECT_EQ(s.part->GetOwnValue(), QStringLiteral("22k"));
}

// Part names are compared with regard to case, so r1 is free although R1 is taken. The check mode
// depends on the name passed in: R2 forbids an ampersand, but a name that contains an ampersand or
// a module prefix such as M1: gets the plain mode.
TEST(PartNames, NameCheckModeAndFreeNamesOverParts)
{
  tPartSchematic s;
  EXPECT_FALSE(s.Schematic()->IsPartNameFree(QStringLiteral("R1")));
  EXPECT_TRUE(s.Schematic()->IsPartNameFree(QStringLiteral("r1")));
  EXPECT_TRUE(s.Schematic()->IsPartNameFree(QStringLiteral("R2")));
  EXPECT_EQ(GetNameCheckMode(s.part, QStringLiteral("R2")), ncmNoAmpersand);
  EXPECT_EQ(GetNameCheckMode(s.part, QStringLiteral("R&2")), ncmPlain);
  EXPECT_EQ(GetNameCheckMode(s.part, QStringLiteral("M1:R2")), ncmPlain);
}

namespace o_part_test {

// What reading one <part> into the schematic left.
struct tPartRead {
  QString error;
  QStringList warnings;
  // Null when the read added no part. Otherwise it points into the schematic that was read into,
  // so it must not be used after that schematic is gone.
  oPart* part = nullptr;
};

// Reads a single <part> element from text as if it stood in a drawing file. The owner must convert
// to a schematic base, since the result is used without a check.
tPartRead ReadPart(oAny* owner, const QString& xml)
{
  cXmlReadContext reader(xml);
  // The version is given to the reader before any element is read, since the text is a bare
  // fragment without a file header that could state it.
  reader.CheckXmlFileVersion(QStringLiteral("9.6.2"));
  reader.readNextStartElement();
  const oSchematicBase* base = owner->ToSchematicBase();
  // Counted before reading so that a refused part leaves the result null. Without the comparison
  // the loop below would return R1, which is already in the schematic.
  const int before = base->GetParts().Count();
  ReadXmlPart(reader, owner);
  tPartRead result;
  result.error = reader.hasError() ? reader.errorString() : QString();
  result.warnings = reader.GetWarnings();
  // The loop runs to the end, so the last part in the list is returned. This relies on the reader
  // having put the new part there.
  if (base->GetParts().Count() > before)
    for (cObjectListIterator it(const_cast<cObjectList&>(base->GetParts())); oAny* part = it.Current(); it.Next())
      result.part = part->ToPart();
  return result;
}

} // namespace o_part_test

// A part without a value attribute shows the device set's name if the set derives values, here R,
// and nothing if the user has to enter one. The derived text is not written back. An empty value
// attribute is something else: it hides the derived text and is written as value="".
TEST(PartFile, ValuesShowAndWriteAsTheDeviceSetTakesThem)
{
  struct Case {
    const char* what;
    bool userValue;
    const char* value; // attribute text, null: none
    const char* shown;
    const char* written;
  };
  const Case cases[] = {
    {"no value of a derived set", false, nullptr, "R", "<part name=\"R9\" library=\"rcl\" deviceset=\"R\" device=\"\"/>\n"},
    {"an empty value of a derived set", false, "", "",
     "<part name=\"R9\" library=\"rcl\" deviceset=\"R\" device=\"\" value=\"\"/>\n"},
    {"no value of a user-value set", true, nullptr, "",
     "<part name=\"R9\" library=\"rcl\" deviceset=\"R\" device=\"\"/>\n"},
    {"a typed value", true, "4k7", "4k7",
     "<part name=\"R9\" library=\"rcl\" deviceset=\"R\" device=\"\" value=\"4k7\"/>\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tPartSchematic s;
    s.AddDevice(QStringLiteral("R"), c.userValue);
    const QString value = c.value ? QStringLiteral(" value=\"%1\"").arg(QLatin1String(c.value)) : QString();
    // Name and device set are given in lower case and the device is left out. The written form has
    // R9, R and an explicit empty device, so the text read and the text written differ on purpose.
    const tPartRead read =
      ReadPart(s.Schematic(), QStringLiteral("<part name=\"r9\" library=\"rcl\" deviceset=\"r\"%1/>").arg(value));
    ASSERT_TRUE(read.part) << read.error.toStdString();
    EXPECT_EQ(read.part->GetValue(), QLatin1String(c.shown));
    EXPECT_EQ(TestObjects::WrittenXml(*read.part).toStdString(), std::string(c.written));
  }
}

// Each row breaks one binding and expects the exact message. Device and technology names are
// upper-cased before they are looked up, so x and t appear as X and T, while the library name is
// reported as it was given.
TEST(PartFile, TheReaderRefusesWhatItCannotBind)
{
  const struct {
    const char* xml;
    const char* error;
  } cases[] = {
    {"<part library=\"rcl\" deviceset=\"R\"/>", "invalid/missing attribute 'name' in tag <part>"},
    {"<part name=\"R1\" library=\"rcl\" deviceset=\"R\"/>", "redefinition of name 'R1' in tag <part>"},
    {"<part name=\"R2\" deviceset=\"R\"/>", "invalid/missing attribute 'library' in tag <part>"},
    {"<part name=\"R2\" library=\"rcl\"/>", "invalid/missing attribute 'deviceset' in tag <part>"},
    {"<part name=\"R2\" library=\"none\" deviceset=\"R\"/>", "tag <part> references undefined library 'none'"},
    {"<part name=\"R2\" library=\"none\" library_urn=\"urn:adsk.eagle:library:1\" deviceset=\"R\"/>",
     "tag <part> references undefined library 'none (id: urn:adsk.eagle:library:1)'"},
    {"<part name=\"R2\" library=\"rcl\" deviceset=\"C\"/>",
     "attribute 'deviceset' references undefined object 'C' in tag <part>"},
    {"<part name=\"R2\" library=\"rcl\" deviceset=\"R\" device=\"x\"/>",
     "attribute 'device' references undefined object 'X' in tag <part>"},
    {"<part name=\"R2\" library=\"rcl\" deviceset=\"R\" technology=\"t\"/>",
     "attribute 'technology' references undefined object 'T' in tag <part>"},
  };
  for (const auto& c : cases) {
    tPartSchematic s;
    s.AddDevice(QStringLiteral("R"));
    const tPartRead read = ReadPart(s.Schematic(), QLatin1String(c.xml));
    EXPECT_EQ(read.error, QLatin1String(c.error)) << c.xml;
    // A refused element must leave no part behind in the schematic, not even an incomplete one.
    EXPECT_FALSE(read.part) << c.xml;
  }

  // Unknown attributes and a 3D package the library lacks only warn.
  tPartSchematic s;
  s.AddDevice(QStringLiteral("R"));
  const tPartRead read = ReadPart(
    s.Schematic(), QStringLiteral("<part name=\"R2\" library=\"rcl\" deviceset=\"R\" package3d_urn=\"urn:x:1\" size=\"2\">"
                                  "<attribute name=\"tol\" value=\"1%\"/><x/></part>"));
  ASSERT_TRUE(read.part) << read.error.toStdString();
  // The three warnings come from the unknown attribute size, the unknown child <x/> and the 3D
  // package URN that the library does not have. The part is kept, without a 3D package, and its
  // attribute name tol is stored as TOL.
  EXPECT_EQ(read.warnings.size(), 3) << read.warnings.join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(read.part->GetOwnAttributes().value(QStringLiteral("TOL")), QStringLiteral("1%"));
  EXPECT_FALSE(read.part->GetPackage3d());
  EXPECT_EQ(read.part->GetInfoText(), QStringLiteral("Part: R2, , rcl"));
}

// With zero pins each valid prefix fails its own range: Q wants 3 to 4, R exactly 2 and X at least
// 1. Prefixes count only in upper case, so r, t and x are invalid, as is a missing one. The ground
// row has prefix Q and no pins either, yet passes without a message and needs no model.
TEST(PartSpice, ThePrefixIsCheckedAgainstThePinsOfEveryGate)
{
  struct Case {
    const char* name;
    const char* prefix; // null: none
    bool ground;
    bool fits;
    const char* message;
    // Does not depend on the prefix being valid: D1 and C1 both lack one and differ only in their
    // names, yet D1 needs a model and C1 does not.
    bool needsModel;
  };
  // The symbols of the gates have no pins.
  const Case cases[] = {
    {"Q1", "Q", false, false, "[Part: Q1] A part with this prefix should have between 3 and 4 pin(s).", true},
    {"R1", "R", false, false, "[Part: R1] A part with this prefix should have 2 pin(s).", false},
    {"X1", "X", false, false, "[Part: X1] A part with this prefix should have at least 1 pin(s).", true},
    {"R2", "r", false, false, "[Part: R2] Invalid SPICE prefix.", false},
    {"T1", "t", false, false, "[Part: T1] Invalid SPICE prefix.", false},
    {"X2", "x", false, false, "[Part: X2] Invalid SPICE prefix.", true},
    {"D1", nullptr, false, false, "[Part: D1] Invalid SPICE prefix.", true},
    {"C1", nullptr, false, false, "[Part: C1] Invalid SPICE prefix.", false},
    {"GND", "Q", true, true, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tPartSchematic s;
    oDevice* device = s.AddDevice(QStringLiteral("SET"));
    oLibrary* library = device->GetDeviceSet()->GetLibrary();
    auto* symbol = new oSymbol(library);
    symbol->SetName(QStringLiteral("S"));
    library->Insert(symbol);
    auto* gate = new oGate(device->GetDeviceSet());
    gate->SetName(QStringLiteral("G$1"));
    gate->SetSymbol(symbol);
    device->GetDeviceSet()->Insert(gate);
    s.part->SetName(QLatin1String(c.name));
    s.part->SetDevice(device);
    if (c.prefix)
      s.part->GetOwnAttributes().insert(QStringLiteral("SPICEPREFIX"), QLatin1String(c.prefix));
    if (c.ground)
      s.Schematic()->GetGlobalAttributes().insert(QStringLiteral("SPICEGROUND"), QString(""));
    // Must exist before the check runs, because it collects the message. The texts are joined with
    // a bar, so a second message would show up as a mismatch, and the ground row expects none at
    // all.
    cMessageAnswers answers;
    EXPECT_EQ(s.part->CheckSpicePrefix(), c.fits);
    EXPECT_EQ(answers.Texts().join(QLatin1Char('|')), QLatin1String(c.message));
    EXPECT_EQ(s.part->RequiresSpiceModel(), c.needsModel);
  }
}

// The prefix is taken from the letter of the name, U from U5, and stored as the part's own
// attribute. Turning the part into a ground then removes both SPICEPREFIX and SPICEMODEL, so
// SPICEGROUND is the only key left.
TEST(PartSpice, APrefixIsDerivedFromTheNameAndGroundsDropTheirModel)
{
  tPartSchematic s;
  s.part->SetName(QStringLiteral("U5"));
  s.Step([&] { EXPECT_TRUE(s.part->EnsureSpicePrefix(false)); });
  EXPECT_EQ(s.part->GetAttribute(QStringLiteral("SPICEPREFIX"), false), QStringLiteral("U"));
  s.part->GetOwnAttributes().insert(QStringLiteral("SPICEMODEL"), QStringLiteral("M"));
  s.Step([&] { s.part->MakeSpiceGround(); });
  EXPECT_TRUE(s.part->IsSpiceGround());
  EXPECT_EQ(s.part->GetOwnAttributes().keys(), QStringList{QStringLiteral("SPICEGROUND")});
}

// Case does not matter, and the statement may follow other lines, as after the comment line in the
// d_source row. A d_source model counts as digital and as a source, whereas the adc and dac
// bridges are bridges but not digital. A .model in the middle of a line without a parameter list
// is not recognised.
TEST(PartSpice, ModelKindsAreFoundInTheLowerCasedModelText)
{
  const struct {
    const char* text;
    bool digital;
    bool source;
    bool bridge;
  } cases[] = {
    {".MODEL INV1 D_INVERTER(RISE_DELAY=1N)", true, false, false},
    {"* x\n.model src d_source(input_file=\"a.txt\")", true, true, false},
    {"  .model inv1 d_inverter", false, false, false},
    {".model b1 adc_bridge(in_low=0.7)", false, false, true},
    {".MODEL U1 D_AND(rise_delay=1n)", true, false, false},
    {".model b2 dac_bridge(out_low=0)", false, false, true},
    {"x .model u1 d_and", false, false, false},
    {"", false, false, false},
  };
  for (const auto& c : cases) {
    tPartSchematic s;
    oDevice* device = s.AddDevice(QStringLiteral("SET"));
    auto mapping = std::make_shared<oSpicePinMapping>();
    mapping->SetModel(QStringLiteral("M"), QLatin1String(c.text));
    mapping->SetPinOrder(QStringLiteral("G$1"), QStringLiteral("1"), 1);
    // The mapping is given to the device set, not to the part. The part must find it through its
    // device and still report that it has none of its own.
    device->GetDeviceSet()->AssignSpicePinMapping(mapping);
    s.part->SetDevice(device);
    ASSERT_TRUE(s.part->GetSpicePinMapping()) << c.text;
    EXPECT_FALSE(s.part->HasOwnSpicePinMapping());
    EXPECT_EQ(s.part->IsDigitalModel(), c.digital) << c.text;
    EXPECT_EQ(s.part->IsDigitalSourceModel(), c.source) << c.text;
    EXPECT_EQ(s.part->IsBridgeModel(), c.bridge) << c.text;
  }
}

// The override names version 3 of asset abc. It counts while the part has no 3D package, stops
// counting when version 2 of the same asset is set, though its URNs are kept, and is cleared
// together with the package URN once version 3 itself arrives.
TEST(PartAssets, AnOverrideOfAnotherAssetCountsAndACaughtUpOneGoes)
{
  tPartSchematic s;
  EXPECT_FALSE(s.part->HasPackage3dOverride());
  s.part->SetOverrides(QStringLiteral("urn:velm.kelvo:package3d:abc/3"), QStringLiteral("urn:p"), false);
  EXPECT_TRUE(s.part->HasPackage3dOverride());
  oPackage3d older;
  older.SetUrn(QStringLiteral("urn:velm.kelvo:package3d:abc/2"));
  s.part->SetPackage3d(&older);
  EXPECT_FALSE(s.part->HasPackage3dOverride());
  EXPECT_FALSE(s.part->GetOverridePackageUrn().isEmpty());
  oPackage3d newer;
  newer.SetUrn(QStringLiteral("urn:velm.kelvo:package3d:abc/3"));
  s.part->SetPackage3d(&newer);
  EXPECT_TRUE(s.part->GetOverridePackage3dUrn().isEmpty());
  EXPECT_TRUE(s.part->GetOverridePackageUrn().isEmpty());
  // Both packages are locals declared after the schematic, so they are destroyed before it. Unless
  // the part lets go of them here, it would hold a dangling pointer while the schematic is torn
  // down.
  s.part->SetPackage3d(nullptr);
}

// Attributes of the device's technology are looked up when asked for and not stored in the part.
// The part's own value 1% hides the 5% of the technology.
TEST(PartAttributes, TheTechnologysAttributesShowThroughAndAreNotCopied)
{
  tPartSchematic s;
  oDevice* device = s.AddDevice(QStringLiteral("R"));
  s.Step([&] {
    device->SetAttribute(QString(""), QStringLiteral("TOL"), QStringLiteral("5%"), 0);
    device->SetAttribute(QString(""), QStringLiteral("AUTHOR"), QStringLiteral("lib"), 0);
  });
  s.part->SetDevice(device);
  s.Schematic()->GetGlobalAttributes().insert(QStringLiteral("AUTHOR"), QStringLiteral(""));
  EXPECT_EQ(s.part->GetAttribute(QStringLiteral("TOL"), false), QStringLiteral("5%"));
  // An empty global attribute lets the technology's show one at a time, but not in the list.
  EXPECT_EQ(s.part->GetAttribute(QStringLiteral("AUTHOR"), false), QStringLiteral("lib"));
  EXPECT_EQ(s.part->GetAllAttributes(false, nullptr).value(QStringLiteral("AUTHOR")), QString(""));
  s.Step([&] { s.part->SetAttribute(QStringLiteral("TOL"), QStringLiteral("1%")); });
  EXPECT_EQ(s.part->GetAttribute(QStringLiteral("TOL"), false), QStringLiteral("1%"));
  // Setting exactly the value the technology already supplies removes the part's own entry instead
  // of storing 5% a second time, so the part shows the library's value again.
  s.Step([&] { s.part->SetAttribute(QStringLiteral("TOL"), QStringLiteral("5%")); });
  EXPECT_FALSE(s.part->GetOwnAttributes().contains(QStringLiteral("TOL")));
  EXPECT_EQ(s.part->GetAttribute(QStringLiteral("TOL"), false), QStringLiteral("5%"));
}

// Equality goes by name and content, not by pointer. The first row also shows that an empty own
// technology set explicitly on B equals one that was never set on A.
TEST(PartFile, PartsOfTwoDrawingsCompareByTheirDevicesContents)
{
  // R1 of drawing A against R1 of drawing B, each drawing with its own library.
  const struct {
    const char* what;
    const char* setB;       // device set of B's part
    const char* technology; // B's own technology
    const char* attribute;  // B's own attribute TOL, null: none
    bool equal;
  } cases[] = {
      {"alike", "R", "", nullptr, true},
      {"another device set of the same looks", "C", "", nullptr, false},
      {"another technology", "R", "LP", nullptr, false},
      {"another attribute", "R", "", "1%", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tPartSchematic a, b;
    // Both drawings offer the same technologies, the unnamed one, written as two quotes, and LP. A
    // difference in the third row can therefore only come from the technology the part itself has
    // chosen.
    const auto prepare = [](tPartSchematic& s, const char* setName) {
      oDevice* device = s.AddDevice(QLatin1String(setName));
      s.Step([&] { device->SetTechnologies({QStringLiteral("''"), QStringLiteral("LP")}); });
      s.part->SetDevice(device);
    };
    prepare(a, "R");
    prepare(b, c.setB);
    b.part->SetOwnTechnology(QLatin1String(c.technology));
    if (c.attribute)
      b.part->GetOwnAttributes().insert(QStringLiteral("TOL"), QLatin1String(c.attribute));
    // Guards the premise: were the two devices the same object, the equal row would prove nothing
    // about comparing contents.
    ASSERT_NE(a.part->GetDevice(), b.part->GetDevice());
    EXPECT_EQ(a.part->Equals(b.part), c.equal);
    // Checked in both directions because the attribute exists on B only; a comparison that walked
    // just the attributes of its own side would miss it from A.
    EXPECT_EQ(b.part->Equals(a.part), c.equal);
  }
}

TEST(PartFile, TechnologyAndSpiceAreWrittenOnlyWhenThePartHasThemItself)
{
  // The device set has a complete mapping of its own in every case.
  const struct {
    const char* what;
    const char* xml;
    bool ownMapping;
    bool spice;      // a <spice> child is written
    const char* head; // the written start tag
  } cases[] = {
      {"the unnamed technology", "<part name=\"R2\" library=\"rcl\" deviceset=\"R\" technology=\"\"/>", false, false,
       "<part name=\"R2\" library=\"rcl\" deviceset=\"R\" device=\"\"/>"},
      {"a named technology", "<part name=\"R2\" library=\"rcl\" deviceset=\"R\" technology=\"lp\"/>", false, false,
       "<part name=\"R2\" library=\"rcl\" deviceset=\"R\" device=\"\" technology=\"LP\"/>"},
      {"a body without a mapping of its own",
       "<part name=\"R2\" library=\"rcl\" deviceset=\"R\"><attribute name=\"TOL\" value=\"1%\"/></part>", false, false,
       "<part name=\"R2\" library=\"rcl\" deviceset=\"R\" device=\"\">"},
      {"a mapping of its own", "<part name=\"R2\" library=\"rcl\" deviceset=\"R\"/>", true, true,
       "<part name=\"R2\" library=\"rcl\" deviceset=\"R\" device=\"\">"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tPartSchematic s;
    oDevice* device = s.AddDevice(QStringLiteral("R"));
    s.Step([&] { device->SetTechnologies({QStringLiteral("''"), QStringLiteral("LP")}); });
    // Makes a new mapping on every call, so the set's and the part's are separate objects and can
    // be told apart by their model names, SET and OWN.
    const auto mapping = [](const char* model) {
      auto made = std::make_shared<oSpicePinMapping>();
      made->SetModel(QLatin1String(model), QStringLiteral(".model x d"));
      made->SetPinOrder(QStringLiteral("G$1"), QStringLiteral("1"), 1);
      return made;
    };
    device->GetDeviceSet()->AssignSpicePinMapping(mapping("SET"));
    const tPartRead read = ReadPart(s.Schematic(), QLatin1String(c.xml));
    ASSERT_TRUE(read.part) << read.error.toStdString();
    if (c.ownMapping)
      read.part->AssignSpicePinMapping(mapping("OWN"));
    ASSERT_TRUE(read.part->GetSpicePinMapping());
    const QString written = TestObjects::WrittenXml(*read.part);
    // Only the first line is compared: the closed tag if the part has no children, or the opening
    // tag if attributes or a <spice> element follow.
    EXPECT_EQ(written.section(QLatin1Char('\n'), 0, 0).toStdString(), std::string(c.head));
    EXPECT_EQ(written.contains(QLatin1String("<spice")), c.spice) << written.toStdString();
    // The search is case-sensitive, so the attribute name deviceset does not match; only the model
    // name of the set's mapping would.
    EXPECT_EQ(written.contains(QLatin1String("SET")), false) << "the set's mapping is never the part's";

    // Read back into another schematic, the part is equal and has the same mapping.
    tPartSchematic back;
    // This device set gets no mapping, so a mapping found on the reread part can only come from
    // the written <spice> element. The two parts must compare equal even though their sets differ
    // in this.
    oDevice* again = back.AddDevice(QStringLiteral("R"));
    back.Step([&] { again->SetTechnologies({QStringLiteral("''"), QStringLiteral("LP")}); });
    const tPartRead reread = ReadPart(back.Schematic(), written);
    ASSERT_TRUE(reread.part) << reread.error.toStdString();
    EXPECT_TRUE(reread.part->Equals(read.part));
    EXPECT_EQ(reread.part->HasOwnSpicePinMapping(), c.ownMapping);
  }
}

// A name is looked up from the inside out. The part's own TOL of 1% hides the schematic's 5%, and
// AUTHOR, unknown to the part, comes from the schematic even for a part inside a module.
// ASSEMBLY_VARIANT is empty in the module itself and LOW only in the copy that stands for M1.
TEST(PartText, NamesThePartDoesNotKnowAreAnsweredByItsSchematicOrModule)
{
  tPartSchematic s;
  s.Schematic()->GetGlobalAttributes().insert(QStringLiteral("AUTHOR"), QStringLiteral("me"));
  s.Schematic()->GetGlobalAttributes().insert(QStringLiteral("TOL"), QStringLiteral("5%"));
  s.part->GetOwnAttributes().insert(QStringLiteral("TOL"), QStringLiteral("1%"));
  oDevice* device = s.AddDevice(QStringLiteral("R"));
  s.AddGate(device->GetDeviceSet(), QStringLiteral("G$1"), s.AddSymbol(device), addNext);
  s.part->SetDevice(device);
  oInstance* topGate = s.Place(s.part, QStringLiteral("G$1"), 0, 0, cRotation());

  // Module M with R2 on its sheet, placed as M1 in variant LOW; printing M1 draws a copy
  // of the module that stands for M1.
  auto* module = new oModule(s.Schematic());
  module->SetName(QStringLiteral("M"));
  s.Schematic()->Insert(module);
  auto* low = new oVariantDef(module);
  low->SetName(QStringLiteral("LOW"));
  module->Insert(low);
  auto* moduleSheet = new oSheet(module);
  module->Insert(moduleSheet);
  auto* r2 = new oPart(module);
  r2->SetName(QStringLiteral("R2"));
  r2->SetDevice(device);
  module->Insert(r2);
  auto* moduleGate = new oInstance(moduleSheet);
  moduleGate->Set(0, 0, cRotation(), r2, device->GetDeviceSet()->FindGate(QStringLiteral("G$1")));
  moduleGate->MarkSmashed();
  moduleSheet->Insert(moduleGate);
  auto* m1 = new oModInst(s.Sheet());
  m1->SetName(QStringLiteral("M1"));
  m1->SetModule(module);
  m1->SetVariantDef(low);
  s.Sheet()->Insert(m1);
  // The copy is made only after the module has its sheet, part and gate, because these are looked
  // for in it below. The caller owns it, and being declared after the schematic it is destroyed
  // first.
  std::unique_ptr<oModule> print(module->CreateInstanceCopy({m1}));
  ASSERT_EQ(print->GetSheetCount(), 1);
  // Sheets are numbered from 1, so this is the copy's only sheet.
  ASSERT_EQ(print->GetSheet(1)->GetInstances().Count(), 1);
  oInstance* printedGate = print->GetSheet(1)->GetInstances().First()->ToInstance();

  const struct {
    const char* where;
    oInstance* gate;
    const char* name;
    const char* value;
  } cases[] = {
    {"top", topGate, "AUTHOR", "me"},
    {"top", topGate, "TOL", "1%"},
    {"top", topGate, "DRAWING_NAME", "s"},
    {"module", moduleGate, "AUTHOR", "me"},
    {"module", moduleGate, "ASSEMBLY_VARIANT", ""},
    {"print of M1", printedGate, "ASSEMBLY_VARIANT", "LOW"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.where << " " << c.name);
    oPart* part = c.gate->GetPart();
    EXPECT_EQ(part->GetTextVariable(QLatin1String(c.name), nullptr, false), QLatin1String(c.value));
    // A gate's attribute without a value of its own shows what the part answers.
    auto* attribute = new oAttribute(c.gate);
    // The value passed is a null string, so the attribute has no text of its own and has to ask
    // the part through its gate.
    attribute->Set(0, 0, 100, 8, 0, cRotation(), 95, adValue, QLatin1String(c.name), QString(), 0);
    c.gate->Insert(attribute);
    EXPECT_EQ(attribute->GetValue(), QLatin1String(c.value));
    // Where the answer is empty, as for ASSEMBLY_VARIANT in the module, the effective value must
    // still be an empty string and not null; the comparison above cannot tell the two apart.
    EXPECT_FALSE(attribute->GetEffectiveValue().isNull());
  }
}
