/*
 * Drives a schematic part through changes of package variant, technology, 3D package and variant
 * entry, and checks what follows: its value, its attributes, the recorded events and, where a
 * board is paired, the elements. Many of the tests build a small drawing with one part R1, run one
 * change inside an undo step and compare the part with a row of expected results. Several then
 * undo that step and look for the earlier state. The event recorder is shared by set-up and test
 * body, so a check for no events also covers whatever ran since the list was last emptied. Reading
 * and writing a part as XML, copying it and looking up its SPICE model file are tested at the same
 * level.
 */
#include "model/o_part.h"

#include "message_answers.h"
#include "model/o_attribute.h"
#include "model/o_board.h"
#include "model/o_elemen.h"
#include "model/o_modinst.h"
#include "model/o_module.h"
#include "model/o_package3d.h"
#include "model/o_spicepinmapping.h"
#include "model/o_variant.h"
#include "model/parsexml.h"

#include "drawing_pair.h"
#include "scoped_setting.h"
#include "test_schematic.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace o_part_device_test {

// Part R1 of the device set R (full names "R" + technology + variant) with the
// variants -0603 and -0805, each with the technologies '' and LP, built outside undo.
struct tDeviceSchematic : TestSchematic::tSchematicDrawing {
  // Variant -0603, the device R1 starts on. Its full names are R-0603 and, with technology LP,
  // RLP-0603.
  oDevice* small;
  // Variant -0805 of the same set, the target of the changes. It starts with the same two
  // technologies, so a change of variant can keep the one the part has.
  oDevice* large;
  oPart* part;

  tDeviceSchematic()
  {
    // The set comes along with its first device, which is why the set is fetched from the device
    // and the device gets its variant name only afterwards.
    small = AddDevice(QStringLiteral("R"));
    oDeviceSet* set = small->GetDeviceSet();
    small->SetName(QStringLiteral("-0603"));
    large = new oDevice(set);
    large->SetName(QStringLiteral("-0805"));
    set->Insert(large);
    // Library changes are undoable; the set-up is one step of its own.
    Step([&] {
      // Both devices need the two technologies before a test starts: a variant that lacks the
      // part's technology is no match, and the change would then do nothing.
      for (oDevice* device : {small, large})
        device->SetTechnologies({QStringLiteral("''"), QStringLiteral("LP")});
    });
    part = AddPart(QStringLiteral("R1"), small);
  }
  // Event types as "type first-text" since the last call.
  QStringList TakeEvents()
  {
    QStringList events = recorder.events;
    recorder.events.clear();
    return events;
  }
};

// A part without a device yields a text that equals no variant name, so a comparison fails with a
// readable message where a direct GetName call would go through a null pointer.
QString DeviceName(const oPart* part)
{
  return part->GetDevice() ? part->GetDevice()->GetName() : QStringLiteral("(none)");
}

} // namespace o_part_device_test

using namespace o_part_device_test;

// A value equal to the device's full name counts as derived and is rebuilt from the new
// technology: R-0603 becomes RLP-0603. A typed 10k is kept, unless the new technology has a VALUE
// of its own, in which case 1k is shown.
TEST(PartDevice, AValueTheDeviceGaveFollowsTheNewDeviceAndATypedOneStays)
{
  struct Case {
    const char* what;
    const char* value; // own value, null: not set
    const char* lpValue; // the LP technology's VALUE attribute, null: none
    // What GetValue has to return once the part has technology LP.
    const char* shown;
  };
  const Case cases[] = {
    {"no value", nullptr, nullptr, "RLP-0603"},
    {"the old full name", "R-0603", nullptr, "RLP-0603"},
    {"a typed value", "10k", nullptr, "10k"},
    {"a typed value and a library value", "10k", "1k", "1k"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tDeviceSchematic s;
    // With a null row the part stays as AddPart made it. Its own value is expected to read R-0603
    // after the undo, just as in the row that sets this text.
    if (c.value)
      s.part->SetOwnValue(QLatin1String(c.value));
    // The other technology gets an empty VALUE with it, which must not count as given.
    if (c.lpValue)
      s.Step([&] { s.small->SetAttribute(QStringLiteral("LP"), QStringLiteral("VALUE"), QLatin1String(c.lpValue), 1); });
    // Taken after the step that may have set the library value, so the difference of one below
    // counts the technology change alone.
    const int steps = s.Log().GetStepCount();
    s.Step([&] { s.part->ChangeTechnology(QStringLiteral("LP")); });
    EXPECT_EQ(s.part->GetTechnology(), QStringLiteral("LP"));
    EXPECT_EQ(s.part->GetValue(), QLatin1String(c.shown));
    EXPECT_EQ(s.part->GetDevice(), s.small);
    // The list search compares whole entries, so the blank at the end belongs to the text looked
    // for.
    EXPECT_TRUE(s.TakeEvents().contains(QStringLiteral("29 Part ")));
    // One undo step brings everything back.
    EXPECT_EQ(s.Log().GetStepCount(), steps + 1);
    s.Log().Undo(false);
    EXPECT_EQ(s.part->GetTechnology(), QString(""));
    // Own value, not shown value: for the row with 10k and 1k the part still has to hold 10k
    // underneath the library's 1k.
    EXPECT_EQ(s.part->GetOwnValue(), c.value ? QString(QLatin1String(c.value)) : QStringLiteral("R-0603"));
    // The present technology changes nothing.
    s.Step([&] { s.part->ChangeTechnology(QString("")); });
    // The list was last emptied before the undo, so this check demands that neither the undo nor
    // the repeated technology recorded anything.
    EXPECT_TRUE(s.TakeEvents().isEmpty());
  }
}

// ChangePackageVariant takes a variant name or a full name, while ChangeDeviceByFullName is given
// full names only. RLP-0805 splits into set R, technology LP and variant -0805. RX-0805 fits no
// technology of the set, so device and technology both stay.
TEST(PartDevice, PackageVariantsAndFullNamesPickDeviceAndTechnology)
{
  struct Case {
    const char* what;
    // Set directly on the part before the step, so it is the starting state and not part of the
    // change under test.
    const char* technology; // the part's before
    const char* asked;
    bool byFullName;
    const char* device;
    const char* newTechnology;
    // Whether the change has to be announced. A request that is refused or already fulfilled must
    // not send the event.
    bool changed;
  };
  const Case cases[] = {
    {"another variant keeps the technology", "LP", "-0805", false, "-0805", "LP", true},
    {"a full name gives both", "", "RLP-0805", false, "-0805", "LP", true},
    {"an unknown name changes nothing", "", "-1206", false, "-0603", "", false},
    {"a full name through its own operation", "LP", "R-0805", true, "-0805", "", true},
    {"a full name of nothing", "LP", "RX-0805", true, "-0603", "LP", false},
    {"the present variant", "", "-0603", false, "-0603", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tDeviceSchematic s;
    s.part->SetOwnTechnology(QLatin1String(c.technology));
    s.Step([&] {
      if (c.byFullName)
        s.part->ChangeDeviceByFullName(QLatin1String(c.asked));
      else
        s.part->ChangePackageVariant(QLatin1String(c.asked));
    });
    EXPECT_EQ(DeviceName(s.part), QLatin1String(c.device));
    EXPECT_EQ(s.part->GetTechnology(), QLatin1String(c.newTechnology));
    // The list is not emptied after set-up, so the rows that expect no change also rely on set-up
    // and SetOwnTechnology not recording this event.
    EXPECT_EQ(s.TakeEvents().contains(QStringLiteral("29 Part ")), c.changed);
  }

  // A variant without the part's technology is no match either.
  tDeviceSchematic s;
  // Now -0805 has no LP. The part has LP, so asking for -0805 must neither switch the device nor
  // quietly fall back to another technology.
  s.Step([&] { s.large->SetTechnologies({QStringLiteral("''")}); });
  s.part->SetOwnTechnology(QStringLiteral("LP"));
  s.Step([&] { s.part->ChangePackageVariant(QStringLiteral("-0805")); });
  EXPECT_EQ(s.part->GetDevice(), s.small);
  EXPECT_TRUE(s.TakeEvents().isEmpty());
}

// The text given is matched against the 3D packages listed at the part's present device, as a URN
// or as a name without regard to case. A change of variant carries the choice over by URN, not by
// name.
TEST(PartDevice, A3dPackageIsChosenByUrnOrByNameAndKeptAcrossVariants)
{
  // The 3D packages outlive the drawing that refers to them.
  oPackage3d first, second, other;
  tDeviceSchematic s;
  // This name and the next differ only in case, so the text "body" fits both. The one listed first
  // at the device is expected.
  first.SetName(QStringLiteral("BODY"));
  first.SetUrn(QStringLiteral("urn:velm.kelvo:package3d:aaa/1"));
  second.SetName(QStringLiteral("Body"));
  second.SetUrn(QStringLiteral("urn:velm.kelvo:package3d:bbb/1"));
  other.SetName(QStringLiteral("CHIP"));
  other.SetUrn(QStringLiteral("urn:velm.kelvo:package3d:ccc/1"));
  s.small->SetPackages3d({&first, &second});
  // Only the second 3D package is listed at both variants, which makes it the one choice that can
  // survive the change to -0805.
  s.large->SetPackages3d({&other, &second});
  const struct {
    const char* text;
    oPackage3d* expected;
  } cases[] = {
    {"urn:velm.kelvo:package3d:bbb/1", &second},
    {"body", &first},
    {"CHIP", &first}, // not a 3D package of this device: nothing changes
    {"urn:velm.kelvo:package3d:ccc/1", &first},
  };
  // The rows run on one part and build on each other: the first selects the second 3D package, the
  // next switches to the first, and the last two must leave that one in place.
  for (const auto& c : cases) {
    s.Step([&] { s.part->ChangePackage3d(QLatin1String(c.text)); });
    EXPECT_EQ(s.part->GetPackage3d(), c.expected) << c.text;
  }
  // The new variant gives the 3D package of the same URN, or none.
  s.Step([&] { s.part->ChangePackage3d(QStringLiteral("urn:velm.kelvo:package3d:bbb/1")); });
  s.Step([&] { s.part->ChangePackageVariant(QStringLiteral("-0805")); });
  EXPECT_EQ(s.part->GetPackage3d(), &second);
  // Back to -0603, because the name BODY can be resolved only there; -0805 does not list that 3D
  // package.
  s.Step([&] { s.part->ChangePackageVariant(QStringLiteral("-0603")); });
  s.Step([&] { s.part->ChangePackage3d(QStringLiteral("BODY")); });
  s.Step([&] { s.part->ChangePackageVariant(QStringLiteral("-0805")); });
  // The URN ending in aaa/1 is missing at -0805, so the reference is cleared rather than kept or
  // replaced by another entry of the list.
  EXPECT_EQ(s.part->GetPackage3d(), nullptr);
  // Variant and 3D package changed in one step, so a single undo has to bring the first 3D package
  // back.
  s.Log().Undo(false);
  EXPECT_EQ(s.part->GetPackage3d(), &first);
  s.Step([&] { s.part->ChangeFootprint(s.small, QString(""), nullptr); });
  s.part->SetPackage3d(nullptr);
}

// A change to another device is refused when pins of the set's gates have no pad, and one message
// names the pins for the old and the new device. A refusal must leave device, value, attributes
// and events alone.
TEST(PartDevice, ADeviceWithPinsWithoutPadIsRefusedWithTheDeviceLines)
{
  tDeviceSchematic s;
  oDevice* unwired = new oDevice(s.small->GetDeviceSet());
  unwired->SetName(QStringLiteral("-TH"));
  s.small->GetDeviceSet()->Insert(unwired);
  oSymbol* symbol = s.AddSymbol(s.small);
  // The gate belongs to the set, so its pin applies to -0603 as well as to -TH. Neither has a
  // connect for it, which is why the message has a line for each.
  s.AddGate(s.small->GetDeviceSet(), QStringLiteral("G$1"), symbol, addNext);
  s.part->SetOwnValue(QStringLiteral("10k"));
  s.part->GetOwnAttributes().insert(QStringLiteral("TOL"), QStringLiteral("1%"));
  // Building the gate and the extra device may have recorded events; only those of the refused
  // change count below.
  s.recorder.events.clear();
  // Collects the message texts for the check. It has to exist before the change, which reports its
  // refusal through a message.
  cMessageAnswers answers;
  // Neither device wires the pins of the gate.
  bool done = true;
  s.Step([&] { done = s.part->ChangeFootprint(unwired, QString(""), nullptr); });
  EXPECT_FALSE(done);
  EXPECT_EQ(answers.Texts(), QStringList{QStringLiteral("Can't change footprint of 'R1'\n\n"
                                                        "R-0603 has unconnected pin (G$1/1)\n"
                                                        "R-TH has unconnected pin (G$1/1)\n")});
  EXPECT_EQ(s.part->GetDevice(), s.small);
  EXPECT_EQ(s.part->GetValue(), QStringLiteral("10k"));
  EXPECT_EQ(s.part->GetOwnAttributes().size(), 1);
  EXPECT_TRUE(s.recorder.events.isEmpty());
  // The same device with another technology needs no pin check.
  answers.Clear();
  // The pin is still unconnected at -0603, yet the call succeeds since the device stays the same
  // and only the technology changes.
  s.Step([&] { done = s.part->ChangeFootprint(s.small, QStringLiteral("LP"), nullptr); });
  EXPECT_TRUE(done);
  EXPECT_TRUE(answers.Texts().isEmpty());
}

// Three kinds of own attributes meet a change of variant: TOL, known to the old device only;
// POWER, known to both; and NOTE, known to neither. TOL is dropped, POWER depends on whether the
// new library value is constant, and NOTE stays as the user's own.
TEST(PartDevice, AttributesTheNewTechnologyLacksGoAndConstantOnesFollowTheLibrary)
{
  struct Case {
    const char* what;
    bool powerConstant;
    const char* power; // shown afterwards
    bool ownPower;     // still the part's own
    bool inModule;     // R1 is a part of module AMP, which no module instance places
  };
  const Case cases[] = {
    {"a constant library value wins over the own one", true, "0.25W", false, false},
    {"a variable one leaves the own value", false, "0.2W", true, false},
    {"a module part without an element path", false, "0.2W", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tDeviceSchematic s;
    // The first letter of a library entry tells its kind and the rest is the value: C0.25W is the
    // constant 0.25W, V5% the variable 5%.
    const QString kind = c.powerConstant ? QStringLiteral("C") : QStringLiteral("V");
    s.Step([&] {
      s.small->SetTechnologyAttributes(QString(""), {{QStringLiteral("TOL"), QStringLiteral("V5%")},
                                                     {QStringLiteral("POWER"), kind + QStringLiteral("0.1W")}});
      // TOL is left out on purpose, since its absence here is what removes it from the part. SIZE
      // exists only here and must show up as 0805, without its kind letter.
      s.large->SetTechnologyAttributes(QString(""), {{QStringLiteral("POWER"), kind + QStringLiteral("0.25W")},
                                                     {QStringLiteral("SIZE"), QStringLiteral("C0805")}});
    });
    oPart* part = s.part;
    oSheet* sheet = s.Sheet();
    // The module gets a sheet and an R1 of its own, and both the change and the gate instance then
    // use these instead of the ones at the top level.
    if (c.inModule) {
      auto* module = new oModule(s.Schematic());
      module->SetName(QStringLiteral("AMP"));
      s.Schematic()->Insert(module);
      sheet = new oSheet(module);
      module->Insert(sheet);
      part = new oPart(module);
      part->SetName(QStringLiteral("R1"));
      part->SetDevice(s.small);
      module->Insert(part);
    }
    // Written straight into the part's map, outside any undo step. The undo at the end must still
    // restore them, so the change itself has to save the old values.
    part->GetOwnAttributes().insert(QStringLiteral("TOL"), QStringLiteral("1%"));
    part->GetOwnAttributes().insert(QStringLiteral("POWER"), QStringLiteral("0.2W"));
    part->GetOwnAttributes().insert(QStringLiteral("NOTE"), QStringLiteral("x"));
    // A gate instance shows TOL in a text of its own.
    oSymbol* symbol = new oSymbol(s.small->GetDeviceSet()->GetLibrary());
    symbol->SetName(QStringLiteral("EMPTY"));
    s.small->GetDeviceSet()->GetLibrary()->Insert(symbol);
    oGate* gate = s.AddGate(s.small->GetDeviceSet(), QStringLiteral("G$1"), symbol, addNext);
    auto* instance = new oInstance(sheet);
    instance->Set(0, 0, cRotation(), part, gate);
    // The mark goes with the instance having an attribute text of its own, inserted below;
    // removing TOL from the part has to reach that text too.
    instance->MarkSmashed();
    sheet->Insert(instance);
    auto* shown = new oAttribute(instance);
    shown->Set(0, 0, 100, 8, 0, cRotation(), 95, adValue, QStringLiteral("TOL"), QString(), 0);
    instance->Insert(shown);

    s.Step([&] { part->ChangePackageVariant(QStringLiteral("-0805")); });
    EXPECT_EQ(part->GetDevice(), s.large);
    EXPECT_TRUE(part->GetAttribute(QStringLiteral("TOL"), false).isNull());
    EXPECT_FALSE(instance->FindAttribute(QStringLiteral("TOL"), false));
    EXPECT_EQ(part->GetAttribute(QStringLiteral("POWER"), false), QLatin1String(c.power));
    // A constant library value does more than hide the own 0.2W: the own entry is gone from the
    // map. With a variable one the entry stays and is what the part shows.
    EXPECT_EQ(part->GetOwnAttributes().contains(QStringLiteral("POWER")), c.ownPower);
    EXPECT_EQ(part->GetAttribute(QStringLiteral("SIZE"), false), QStringLiteral("0805"));
    EXPECT_EQ(part->GetOwnAttributes().value(QStringLiteral("NOTE")), QStringLiteral("x"));
    const QStringList events = s.TakeEvents();
    EXPECT_TRUE(events.contains(QStringLiteral("22 Part TOL"))) << events.join(QLatin1Char('|')).toStdString();
    // The order matters: this event opens the change, the attribute events lie between, and the
    // event checked next closes it. Anything recorded during set-up would come first and fail
    // here.
    EXPECT_EQ(events.first(), QStringLiteral("38 Part "));
    EXPECT_EQ(events.last(), QStringLiteral("29 Part "));

    // One undo has to restore the device, the removed and the overridden attribute and the text at
    // the gate instance.
    s.Log().Undo(false);
    EXPECT_EQ(part->GetDevice(), s.small);
    EXPECT_EQ(part->GetOwnAttributes().value(QStringLiteral("TOL")), QStringLiteral("1%"));
    EXPECT_EQ(part->GetOwnAttributes().value(QStringLiteral("POWER")), QStringLiteral("0.2W"));
    EXPECT_TRUE(instance->FindAttribute(QStringLiteral("TOL"), false));
  }
}

// A part's entry for an assembly variant has its own value and technology, and both must follow
// when the part changes its device. The value is replaced if it is the old full name for the
// entry's own technology: with LP that is RLP-0603, which becomes RLP-0805.
TEST(PartDevice, VariantEntriesFollowADeviceChange)
{
  struct Case {
    const char* what;
    bool userValue;
    const char* entryValue;
    const char* entryTechnology;
    const char* value;      // afterwards
    const char* technology; // afterwards
  };
  // The part changes from R-0603 with the technology '' to R-0805 with LP.
  const Case cases[] = {
    {"a derived value and the old technology", false, "R-0603", "", "RLP-0805", "LP"},
    {"a typed value stays", false, "4k7", "", "4k7", "LP"},
    {"another technology keeps it and a value it derived follows", false, "RLP-0603", "LP", "RLP-0805", "LP"},
    {"a user-value set takes no full name", true, "4k7", "", "4k7", "LP"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tDeviceSchematic s;
    // In a set with user values a full name is no value for the part, so the last row must keep
    // 4k7 although the device changes.
    s.small->GetDeviceSet()->AssignUserValue(c.userValue);
    auto* definition = new oVariantDef(s.Schematic());
    definition->SetName(QStringLiteral("PROTO"));
    s.Schematic()->Insert(definition);
    auto* entry = new oVariant(s.part);
    // The entry is attached without making it the variant in effect. The device change has to
    // reach it all the same.
    entry->Init(definition, false, QLatin1String(c.entryValue), QLatin1String(c.entryTechnology));
    s.part->Insert(entry);
    s.Step([&] { s.part->ChangeDeviceByFullName(QStringLiteral("RLP-0805")); });
    EXPECT_EQ(entry->GetValue(), QLatin1String(c.value));
    EXPECT_EQ(entry->GetTechnology(), QLatin1String(c.technology));
    EXPECT_TRUE(s.TakeEvents().contains(QStringLiteral("39 Variant ")));
    s.Log().Undo(false);
    EXPECT_EQ(entry->GetValue(), QLatin1String(c.entryValue));
    EXPECT_EQ(entry->GetTechnology(), QLatin1String(c.entryTechnology));
  }

  // A user-value set lets the new device's VALUE attribute replace even a typed value.
  tDeviceSchematic s;
  s.small->GetDeviceSet()->AssignUserValue(true);
  // Only the new device has a VALUE, so the 22k expected below cannot come from the old one.
  s.Step([&] { s.large->SetAttribute(QString(""), QStringLiteral("VALUE"), QStringLiteral("22k"), oDevice::amVariable); });
  // Stands alone, without part or variant definition: FollowDeviceChange gets both devices and
  // both technologies as arguments and has to manage with these.
  oVariant entry(nullptr);
  entry.Init(nullptr, true, QStringLiteral("4k7"), QString(""));
  entry.FollowDeviceChange(s.small, QString(""), s.large, QString(""));
  EXPECT_EQ(entry.GetValue(), QStringLiteral("22k"));
}

// Putting a variant in effect passes its value, its populate state and the attributes of its
// technology on to the board element of the same name. Taking it out of effect has to reverse each
// of these.
TEST(PartDevice, TheBoardElementFollowsTheVariantInEffect)
{
  TestObjects::tDrawingPair pair;
  oSchematic* schematic = pair.schematic->GetSchematic();
  auto* library = new oLibrary(schematic);
  library->SetLibraryRef(cLibraryRef(QStringLiteral("rcl"), QString()));
  schematic->Insert(library);
  auto* set = new oDeviceSet(library);
  set->SetName(QStringLiteral("R"));
  set->AssignUserValue(true);
  library->Insert(set);
  auto* device = new oDevice(set);
  set->Insert(device);
  device->SetTechnologies({QStringLiteral("''"), QStringLiteral("LP")});
  // The two technologies share TOL with different values, while SERIES exists only here and NEW
  // only at LP. One switch thereby shows an attribute changed, one removed and one added.
  device->SetTechnologyAttributes(QString(""), {{QStringLiteral("TOL"), QStringLiteral("V5%")},
                                                {QStringLiteral("SERIES"), QStringLiteral("VE12")}});
  device->SetTechnologyAttributes(QStringLiteral("LP"), {{QStringLiteral("TOL"), QStringLiteral("V1%")},
                                                         {QStringLiteral("NEW"), QStringLiteral("Vn")}});
  auto* part = new oPart(schematic);
  part->Init(QStringLiteral("R1"), QStringLiteral("10k"), device, QString(""), nullptr);
  schematic->Insert(part);
  auto* definition = new oVariantDef(schematic);
  definition->SetName(QStringLiteral("Proto"));
  schematic->Insert(definition);
  auto* entry = new oVariant(part);
  // The entry differs from the part in all respects checked: not populated, value 22k and
  // technology LP.
  entry->Init(definition, false, QStringLiteral("22k"), QStringLiteral("LP"));
  part->Insert(entry);

  oBoard* board = pair.board->GetBoard();
  auto* element = new oElement(board);
  element->Set(0, 0, cRotation(), QStringLiteral("R1"), QStringLiteral("10k"), nullptr, nullptr);
  board->Insert(element);
  // The element is built by hand in the state that the part without a variant gives it, so that
  // the switch has something to change and to remove.
  element->SetAttribute(QStringLiteral("TOL"), QStringLiteral("5%"));
  element->SetAttribute(QStringLiteral("SERIES"), QStringLiteral("E12"));

  // The last argument has the board told of the change; the end of the test passes false there and
  // finds the element untouched.
  part->SetVariant(definition, false, true);
  EXPECT_EQ(part->GetValue(), QStringLiteral("22k"));
  EXPECT_EQ(element->GetValue(), QStringLiteral("22k"));
  EXPECT_FALSE(element->GetPopulate());
  ASSERT_TRUE(element->FindAttribute(QStringLiteral("TOL"), false));
  EXPECT_EQ(element->FindAttribute(QStringLiteral("TOL"), false)->GetEffectiveValue(), QStringLiteral("1%"));
  EXPECT_FALSE(element->FindAttribute(QStringLiteral("SERIES"), false));
  ASSERT_TRUE(element->FindAttribute(QStringLiteral("NEW"), false));
  EXPECT_EQ(element->FindAttribute(QStringLiteral("NEW"), false)->GetEffectiveValue(), QStringLiteral("n"));
  // Updates of the pair that were suspended during the change must be released again, otherwise
  // the count would stay above zero.
  EXPECT_EQ(pair.project.GetSuspendCount(), 0);

  part->SetVariant(nullptr, false, true);
  // Without a variant the part's own 10k applies again, and the attributes of its own technology
  // return: SERIES comes back and NEW goes.
  EXPECT_EQ(element->GetValue(), QStringLiteral("10k"));
  EXPECT_TRUE(element->GetPopulate());
  ASSERT_TRUE(element->FindAttribute(QStringLiteral("SERIES"), false));
  EXPECT_EQ(element->FindAttribute(QStringLiteral("TOL"), false)->GetEffectiveValue(), QStringLiteral("5%"));
  EXPECT_FALSE(element->FindAttribute(QStringLiteral("NEW"), false));

  // Without being told the board keeps what it has.
  part->SetVariant(definition, false, false);
  // The part now has the variant with 22k in effect, so the element differs from it until the
  // board is told.
  EXPECT_EQ(element->GetValue(), QStringLiteral("10k"));
}

// A gate name is matched with regard to case, so "a" does not find A. An empty name stands for the
// one gate that is not added on request only, which is why the supply gate PWR does not make it
// ambiguous.
TEST(PartDevice, AGateIsFoundByNameOrAsThePartsOnlyGate)
{
  tDeviceSchematic s;
  oDeviceSet* set = s.small->GetDeviceSet();
  oSymbol* symbol = new oSymbol(set->GetLibrary());
  symbol->SetName(QStringLiteral("EMPTY"));
  set->GetLibrary()->Insert(symbol);
  s.AddGate(set, QStringLiteral("PWR"), symbol, addRequest);
  s.AddGate(set, QStringLiteral("A"), symbol, addNext);
  oInstance* power = s.Place(s.part, QStringLiteral("PWR"), 0, 0, cRotation());
  oInstance* a = s.Place(s.part, QStringLiteral("A"), 254000, 0, cRotation());
  const struct {
    const char* name;
    oInstance* expected;
  } oneGate[] = {{"", a}, {"A", a}, {"PWR", power}, {"a", nullptr}, {"B", nullptr}};
  for (const auto& c : oneGate)
    EXPECT_EQ(s.part->FindInstanceByGateName(QLatin1String(c.name)), c.expected) << c.name;

  // With a second gate the empty name is ambiguous; an unplaced gate has no instance.
  s.AddGate(set, QStringLiteral("B"), symbol, addNext);
  // A and B now both count, and the lookup gives no instance rather than the first one, although
  // only A is placed.
  EXPECT_EQ(s.part->FindInstanceByGateName(QString("")), nullptr);
  EXPECT_EQ(s.part->FindInstanceByGateName(QStringLiteral("B")), nullptr);
  // The lookup by gate pointer is not affected by the second gate, and it accepts a null gate, for
  // which there is no instance.
  EXPECT_EQ(s.part->FindInstance(set->FindGate(QStringLiteral("A"))), a);
  EXPECT_EQ(s.part->FindInstance(nullptr), nullptr);
}

// Init fills in the VALUE of the device's technology if it is given no value: with LP the part
// gets 1k, while a given 47k stays.
TEST(PartDevice, ANewPartTakesTheLibraryValueOnlyWithoutAValueOfItsOwn)
{
  tDeviceSchematic s;
  s.Step([&] { s.small->SetAttribute(QStringLiteral("LP"), QStringLiteral("VALUE"), QStringLiteral("1k"), oDevice::amVariable); });
  const struct {
    const char* value;
    const char* technology;
    const char* own;
  } cases[] = {{"", "LP", "1k"}, {"47k", "LP", "47k"}, {"", "", ""}};
  for (const auto& c : cases) {
    // Lives on the stack and is not inserted into the schematic, so each row starts with a fresh
    // part and leaves none behind.
    oPart part(s.Schematic());
    part.Init(QStringLiteral("R9"), QLatin1String(c.value), s.small, QLatin1String(c.technology), nullptr);
    EXPECT_EQ(part.GetName(), QStringLiteral("R9"));
    EXPECT_EQ(part.GetValue(), QLatin1String(c.own)) << c.value << " " << c.technology;
    EXPECT_EQ(part.GetTechnology(), QLatin1String(c.technology));
  }
}

// VALUE from the library and PART among the part's own attributes are reserved names. The last
// argument true hides them, both when one name is asked for and when all attributes are listed.
TEST(PartDevice, ReservedNamesAreLeftOutWhenAsked)
{
  tDeviceSchematic s;
  s.Step([&] {
    s.small->SetAttribute(QString(""), QStringLiteral("VALUE"), QStringLiteral("1k"), oDevice::amVariable);
    s.small->SetAttribute(QString(""), QStringLiteral("TOL"), QStringLiteral("5%"), oDevice::amVariable);
  });
  s.part->GetOwnAttributes().insert(QStringLiteral("PART"), QStringLiteral("x"));
  s.part->GetOwnAttributes().insert(QStringLiteral("NOTE"), QStringLiteral("y"));
  EXPECT_EQ(s.part->GetAttribute(QStringLiteral("VALUE"), false), QStringLiteral("1k"));
  EXPECT_TRUE(s.part->GetAttribute(QStringLiteral("VALUE"), false, true).isNull());
  EXPECT_TRUE(s.part->GetAttribute(QStringLiteral("PART"), false, true).isNull());
  QStringList all = s.part->GetAllAttributes(false, nullptr, true).keys();
  // Sorted first, so that the comparison does not depend on the order in which the keys come.
  all.sort();
  EXPECT_EQ(all, QStringList({QStringLiteral("NOTE"), QStringLiteral("TOL")}));
  // Without the argument all four are listed: VALUE and TOL from the library, PART and NOTE from
  // the part.
  EXPECT_EQ(s.part->GetAllAttributes(false, nullptr).size(), 4);
}

// Names have to be unique within one module, not across the schematic. The second half writes one
// part twice, for an older file version and for the present one, and compares which references
// appear.
TEST(PartFile, PartsOfTwoModulesMayShareANameAndOlderFilesGetNoAssetReferences)
{
  // Declared before the drawing, so it is destroyed after it; the part refers to it for a while.
  oPackage3d body;
  tDeviceSchematic s;
  s.part->SetName(QStringLiteral("R1"));
  auto* first = new oModule(s.Schematic());
  first->SetName(QStringLiteral("M1"));
  auto* second = new oModule(s.Schematic());
  second->SetName(QStringLiteral("M2"));
  s.Schematic()->Insert(first);
  s.Schematic()->Insert(second);
  // Reads one part into the given owner. The file version is set first and the reader moved onto
  // the start tag, where ReadXmlPart takes over. The result is the error text, empty if the part
  // was read.
  const auto read = [](oAny* owner, const QString& xml) {
    cXmlReadContext reader(xml);
    reader.CheckXmlFileVersion(QStringLiteral("9.6.2"));
    reader.readNextStartElement();
    ReadXmlPart(reader, owner);
    return reader.hasError() ? reader.errorString() : QString("");
  };
  // The name is in lower case and the error below reports R1, so reading turns it into upper case
  // before it is compared.
  const QString xml = QStringLiteral("<part name=\"r1\" library=\"rcl\" deviceset=\"R\" device=\"-0603\"/>");
  EXPECT_EQ(read(first, xml), QString(""));
  EXPECT_EQ(read(second, xml), QString(""));
  // The same text again in the first module collides. The count that follows makes sure the
  // rejected part was not left in the module.
  EXPECT_EQ(read(first, xml), QStringLiteral("redefinition of name 'R1' in tag <part>"));
  EXPECT_EQ(first->GetParts().Count(), 1);

  // The older file version names the library as mapped and leaves URNs and SPICE out.
  oLibrary* library = s.small->GetDeviceSet()->GetLibrary();
  library->SetLibraryRef(cLibraryRef(QStringLiteral("rcl"), QStringLiteral("urn:velm.kelvo:library:7")));
  body.SetName(QStringLiteral("BODY"));
  body.SetUrn(QStringLiteral("urn:velm.kelvo:package3d:aaa/1"));
  s.part->SetPackage3d(&body);
  s.part->SetOverrides(QStringLiteral("urn:velm.kelvo:package3d:bbb/2"), QStringLiteral("urn:p:1"), false);
  QString text;
  {
    // The inner block ends the writer's life before the text is compared.
    cXmlWriter writer(&text, false);
    writer.SetOmitAll();
    // The alias is given for the library's name together with its URN. The part is written with
    // rcl_2, while the library in memory keeps the name rcl.
    writer.SetLibraryAlias(QStringLiteral("rcl"), QStringLiteral("urn:velm.kelvo:library:7"), QStringLiteral("rcl_2"));
    s.part->WriteXml(writer);
  }
  // The override of the package is still written here, whereas the library URN, the 3D package URN
  // and the override of the 3D package are absent.
  EXPECT_EQ(text.toStdString(), std::string("<part name=\"R1\" library=\"rcl_2\" deviceset=\"R\" device=\"-0603\" "
                                            "override_package_urn=\"urn:p:1\"/>\n"));
  // Written again without the omissions: the same part now shows both URNs, so the first writing
  // did not strip them from the part.
  text = TestObjects::WrittenXml(*s.part);
  EXPECT_TRUE(text.contains(QLatin1String("library_urn=\"urn:velm.kelvo:library:7\""))) << text.toStdString();
  EXPECT_TRUE(text.contains(QLatin1String("package3d_urn=\"urn:velm.kelvo:package3d:aaa/1\""))) << text.toStdString();
  s.part->SetPackage3d(nullptr);
}

// Both ways of copying must give a part equal to the source but with entries of its own. The copy
// has no variant in effect, so it shows its base value 10k while the source shows 22k.
TEST(PartDevice, ACopyStandsOnItsOwnWithCopiesOfTheEntries)
{
  for (bool placed : {false, true}) {
    SCOPED_TRACE(placed ? "CopyTo" : "DuplicateTree");
    tDeviceSchematic s;
    s.part->SetOwnValue(QStringLiteral("10k"));
    auto* definition = new oVariantDef(s.Schematic());
    definition->SetName(QStringLiteral("PROTO"));
    s.Schematic()->Insert(definition);
    // Names the variant in effect before the entry is added, so that adding it applies it to the
    // part at once. The check for 22k below confirms this before anything is copied.
    s.drawing.GetSettings().currentVariant = QStringLiteral("PROTO");
    auto* entry = new oVariant(nullptr);
    entry->Init(definition, false, QStringLiteral("22k"), QString(""));
    s.Step([&] { s.drawing.AddObject(entry, s.part, nullptr); });
    ASSERT_EQ(s.part->GetValue(), QStringLiteral("22k"));

    // The copy is not inserted anywhere, so the pointer here has to delete it.
    std::unique_ptr<oAny> copy(placed ? s.part->CopyTo(cTransformation()) : s.part->DuplicateTree());
    oPart* part = copy->ToPart();
    ASSERT_TRUE(part);
    EXPECT_TRUE(part->Equals(s.part));
    EXPECT_EQ(part->GetValue(), QStringLiteral("10k"));
    EXPECT_TRUE(part->GetPopulate());
    // Asked for in lower case although the definition is named PROTO: the lookup ignores case.
    oVariant* copied = part->FindVariant(QStringLiteral("proto"));
    ASSERT_TRUE(copied);
    EXPECT_NE(copied, entry);
    // The entry must point to the copied part. One that still named the source as its parent would
    // act on the wrong part.
    EXPECT_EQ(copied->Parent(), part);
    // The source's entry and values are its own.
    s.Step([&] { entry->Set(true, QStringLiteral("47k"), QString("")); });
    // The source's entry now says 47k and the source shows it at once. An entry shared between the
    // two would have changed the copy as well.
    EXPECT_EQ(copied->GetValue(), QStringLiteral("22k"));
    EXPECT_EQ(s.part->GetValue(), QStringLiteral("47k"));
    EXPECT_EQ(s.part->GetVariants().Count(), 1);
  }
}

// The lookup reports where it found the file: 1 for the drawing's folder, 2 for the model folder
// and 0 for neither. The contents of the file found then decide whether the part counts as digital
// or as a bridge.
TEST(PartSpice, AModelFileBesideTheDrawingComesBeforeTheModelFolder)
{
  QTemporaryDir drawingFolder;
  QTemporaryDir modelFolder;
  // The setting points to the temporary folder for the length of this test only, so the folder
  // must be created before it.
  const cScopedSetting folders(QStringLiteral("Directories.SimModels"), modelFolder.path());
  // A failed ASSERT in here leaves the lambda, not the test. The file is closed when the lambda
  // returns, so its contents are complete for the lookups that follow.
  const auto write = [](const QString& path, const char* text) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
  };
  write(modelFolder.filePath(QStringLiteral("M1.mdl")), ".model m1 d_and(rise_delay=1n)\n");
  tDeviceSchematic s;
  // Only the path matters: it tells the lookup which folder is the drawing's. No file x.sch is
  // created there.
  s.drawing.SetFilePath(drawingFolder.filePath(QStringLiteral("x.sch")));
  // A user map takes the model's name from the part.
  auto mapping = std::make_shared<oSpicePinMapping>();
  mapping->SetFlags(true, false);
  // Maps the pin 1 of gate G$1 to the first place. Without a mapping the part hands out no model
  // text, as the end of the test shows.
  mapping->SetPinOrder(QStringLiteral("G$1"), QStringLiteral("1"), 1);
  s.small->GetDeviceSet()->AssignSpicePinMapping(mapping);
  s.part->GetOwnAttributes().insert(QStringLiteral("SPICEMODEL"), QStringLiteral("M1"));

  // Starts at a value the lookup is not expected to return, so the 2 below must have been written
  // by it.
  int place = -1;
  EXPECT_EQ(oPart::FindSpiceModelFile(&s.drawing, QStringLiteral("M1"), place),
            modelFolder.filePath(QStringLiteral("M1.mdl")));
  EXPECT_EQ(place, 2);
  EXPECT_TRUE(s.part->IsDigitalModel());

  // The same file name now exists in both folders, with a model of another kind. The upper case
  // tests that the kind is recognised regardless of case.
  write(drawingFolder.filePath(QStringLiteral("M1.mdl")), "* beside\n.MODEL M1 ADC_BRIDGE(IN_LOW=0.7)\n");
  EXPECT_EQ(oPart::FindSpiceModelFile(&s.drawing, QStringLiteral("M1"), place),
            drawingFolder.filePath(QStringLiteral("M1.mdl")));
  EXPECT_EQ(place, 1);
  QString name;
  QString text;
  s.part->GetSpiceModelText(name, text);
  EXPECT_EQ(name, QStringLiteral("M1"));
  // The text is handed out in lower case with its comment line kept, while the name stays M1 as
  // the attribute has it.
  EXPECT_EQ(text, QStringLiteral("* beside\n.model m1 adc_bridge(in_low=0.7)\n"));
  // The same part was digital a moment ago. The answer must come from the file now found first,
  // not from the earlier one.
  EXPECT_FALSE(s.part->IsDigitalModel());
  EXPECT_TRUE(s.part->IsBridgeModel());

  EXPECT_TRUE(oPart::FindSpiceModelFile(&s.drawing, QStringLiteral("M2"), place).isNull());
  EXPECT_EQ(place, 0);
  // Without a complete mapping name and text stay as they were.
  s.small->GetDeviceSet()->AssignSpicePinMapping(nullptr);
  name = QStringLiteral("kept");
  s.part->GetSpiceModelText(name, text);
  EXPECT_EQ(name, QStringLiteral("kept"));
}

// A part in a module stands for one board element per module instance, so a single change has to
// find and update several elements under different names.
TEST(PartDevice, AModulePartBringsTheElementOfEveryInstancePathInLine)
{
  TestObjects::tDrawingPair pair;
  oSchematic* schematic = pair.schematic->GetSchematic();
  auto* library = new oLibrary(schematic);
  library->SetLibraryRef(cLibraryRef(QStringLiteral("rcl"), QString()));
  schematic->Insert(library);
  auto* set = new oDeviceSet(library);
  set->SetName(QStringLiteral("R"));
  library->Insert(set);
  oDevice* devices[2];
  const char* names[2] = {"-0603", "-0805"};
  for (int i = 0; i < 2; ++i) {
    devices[i] = new oDevice(set);
    devices[i]->SetName(QLatin1String(names[i]));
    set->Insert(devices[i]);
  }
  devices[0]->SetTechnologyAttributes(QString(""), {{QStringLiteral("TOL"), QStringLiteral("V5%")}});
  // TOL changes from 5% to 1% and SIZE is new, so each element has one attribute to update and one
  // to add.
  devices[1]->SetTechnologyAttributes(QString(""), {{QStringLiteral("TOL"), QStringLiteral("V1%")},
                                                    {QStringLiteral("SIZE"), QStringLiteral("C0805")}});
  auto* module = new oModule(schematic);
  module->SetName(QStringLiteral("AMP"));
  schematic->Insert(module);
  module->Insert(new oSheet(module));
  auto* part = new oPart(module);
  part->Init(QStringLiteral("R1"), QString(), devices[0], QString(""), nullptr);
  module->Insert(part);
  // The element's name depends on the instance's offset. With 0 it is the instance name, a colon
  // and the part name, A1:R1; with 100 the offset is added to the number, 1 + 100, giving R101.
  const struct {
    const char* instance;
    int offset;
    const char* element;
  } paths[] = {{"A1", 0, "A1:R1"}, {"B", 100, "R101"}};
  oBoard* board = pair.board->GetBoard();
  std::vector<oElement*> elements;
  for (const auto& path : paths) {
    auto* instance = new oModInst(schematic->GetSheet(1));
    instance->SetName(QLatin1String(path.instance));
    instance->SetModule(module);
    instance->SetOffset(path.offset);
    schematic->GetSheet(1)->Insert(instance);
    auto* element = new oElement(board);
    element->Set(0, 0, cRotation(), QLatin1String(path.element), QStringLiteral("R-0603"), nullptr, nullptr);
    board->Insert(element);
    // Holds the old device's 5%, so finding 1% later proves the update reached this element.
    element->SetAttribute(QStringLiteral("TOL"), QStringLiteral("5%"));
    elements.push_back(element);
  }

  part->ChangePackageVariant(QStringLiteral("-0805"));
  EXPECT_EQ(part->GetDevice(), devices[1]);
  EXPECT_EQ(part->GetAttribute(QStringLiteral("TOL"), false), QStringLiteral("1%"));
  // The 1% is the library's value shown through the part. The change must not copy library
  // attributes into the part's own ones.
  EXPECT_TRUE(part->GetOwnAttributes().isEmpty());
  // Checking both elements matters: an update that stopped at the first instance would leave R101
  // with 5% and without SIZE.
  for (const oElement* element : elements) {
    SCOPED_TRACE(element->GetName().toStdString());
    ASSERT_TRUE(element->FindAttribute(QStringLiteral("TOL"), false));
    EXPECT_EQ(element->FindAttribute(QStringLiteral("TOL"), false)->GetEffectiveValue(), QStringLiteral("1%"));
    ASSERT_TRUE(element->FindAttribute(QStringLiteral("SIZE"), false));
    EXPECT_EQ(element->FindAttribute(QStringLiteral("SIZE"), false)->GetEffectiveValue(), QStringLiteral("0805"));
  }
  EXPECT_EQ(pair.project.GetSuspendCount(), 0);
}
