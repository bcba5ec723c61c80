// The technology and connect tables of devices, and the comparing and copying of
// devices and device sets that rests on them.
#include "model/o_device.h"

#include "library_objects.h"
#include "model/drawfile.h"
#include "message_answers.h"
#include "messages.h"
#include "model/o_drawin.h"
#include "model/o_schema.h"
#include "model/parsexml.h"
#include "test_objects.h"
#include "undoable_drawing.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <memory>

using namespace LibraryObjects;
using TestObjects::tUndoableDrawing;

namespace o_device_tables_test {

// A library file shown in a window: a package of pads 1 to 8, a symbol of the named
// pins and a device set with gates G1 and G2 of that symbol and one device D.
struct tDeviceLibrary {
  // Builds the library in dependency order: contacts and pins first, then the set that uses both,
  // then the pointers the tests work with. With pads at 0 the package stays empty, so that a test
  // can add contacts with names of its own.
  explicit tDeviceLibrary(const QStringList& pins = {"1", "2", "3"}, int pads = 8)
      : library(new oLibrary), d(library)
  {
    package = AddPackage(*library, QStringLiteral("P"));
    for (int i = 1; i <= pads; ++i)
      AddSmd(*package, QString::number(i), i * 100000, 0);
    symbol = AddSymbol(*library, QStringLiteral("S"));
    for (const QString& pin : pins)
      AddPin(*symbol, pin);
    // The name holds two placeholders: * is replaced by the technology and ? by the device name,
    // so technology LS and device N give 74LS00N. Two entries of the same symbol make the gates G1
    // and G2, and one package makes one device.
    set = AddDeviceSet(*library, QStringLiteral("74*00?"), {symbol, symbol}, {package});
    device = static_cast<oDevice*>(set->GetDevices().First());
    device->SetName(QStringLiteral("N"));
    g1 = set->FindGate(QStringLiteral("G1"));
    g2 = set->FindGate(QStringLiteral("G2"));
  }
  // Sets the whole connect table as one undo step. Each line holds gate, pin, route and pads,
  // separated by tabs, with blanks between the pads: "G1, 1, 0, 2 3" connects pin 1 of G1 to two
  // pads.
  void Connect(const QStringList& lines)
  {
    d.Step([&] { device->SetConnects(lines); });
  }

  // Must stay in front of d: members are initialized in the order of their declaration, and d is
  // constructed from this pointer.
  oLibrary* library;
  tUndoableDrawing d;
  oPackage* package = nullptr;
  oSymbol* symbol = nullptr;
  oDeviceSet* set = nullptr;
  oDevice* device = nullptr;
  oGate* g1 = nullptr;
  oGate* g2 = nullptr;
};

// Folds flag and value into one string for short checks: C for a constant and V for a variable
// attribute, followed by the value. An attribute that does not exist gives "-", so "C" alone means
// that it exists and is empty.
QString AttributeText(const oDevice& device, const QString& technology, const QString& name)
{
  bool variable = false;
  const QString value = device.GetAttributeValue(technology, name, false, &variable);
  // The test is for null and not for empty, because a QString can be empty without being null and
  // an empty attribute is still there.
  return value.isNull() ? QStringLiteral("-") : (variable ? QStringLiteral("V") : QStringLiteral("C")) + value;
}

} // namespace o_device_tables_test

using namespace o_device_tables_test;

TEST(DeviceTechnologies, TheTechnologyCommandKeepsAttributesOfTheFirstTechnology)
{
  tDeviceLibrary l;
  l.d.Step([&] {
    l.device->SetAttribute(QString(""), QStringLiteral("VALUE"), QStringLiteral("7400"), oDevice::amConstant);
    l.device->SetAttribute(QString(""), QStringLiteral("MF"), QStringLiteral("ACME"), oDevice::amVariable);
  });
  // On the command line two single quotes mean the technology with the empty name.
  l.d.Step([&] { l.device->SetTechnologies({"''", "LS", "HC"}); });
  EXPECT_EQ(l.device->GetTechnologies(), (QStringList{"", "HC", "LS"}));
  // With true the empty name is written as two quotes again, which is the form SetTechnologies
  // accepts.
  EXPECT_EQ(l.device->GetTechnologies(true), (QStringList{"''", "HC", "LS"}));
  // The added technologies get the names of the existing attributes but not their values. VALUE is
  // variable here although it is constant in the first technology.
  EXPECT_EQ(AttributeText(*l.device, "LS", "VALUE"), QStringLiteral("V"));
  EXPECT_EQ(AttributeText(*l.device, "HC", "MF"), QStringLiteral("V"));
  EXPECT_EQ(AttributeText(*l.device, "", "VALUE"), QStringLiteral("C7400")) << "kept";
  l.d.Step([&] { l.device->SetTechnologies({}); });
  // An empty list does not leave the device without technologies; the one with the empty name
  // remains.
  EXPECT_EQ(l.device->GetTechnologies(), QStringList{""});
  l.d.Undo();
  EXPECT_EQ(l.device->GetTechnologies().size(), 3);
}

TEST(DeviceTechnologies, AttributesLiveInEveryTechnology)
{
  tDeviceLibrary l;
  l.d.Step([&] { l.device->SetTechnologies({"''", "LS"}); });
  l.d.Step([&] { l.device->SetAttribute(QStringLiteral("LS"), QStringLiteral("VALUE"), QStringLiteral("X"), oDevice::amConstant); });
  EXPECT_EQ(AttributeText(*l.device, "LS", "VALUE"), QStringLiteral("CX"));
  EXPECT_EQ(AttributeText(*l.device, "", "VALUE"), QStringLiteral("C")) << "an empty one with the same flag";
  // Without keyword and value only what is asked changes.
  l.d.Step([&] { l.device->SetAttribute(QStringLiteral("LS"), QStringLiteral("VALUE"), QString(), oDevice::amVariable); });
  EXPECT_EQ(AttributeText(*l.device, "LS", "VALUE"), QStringLiteral("VX"));
  EXPECT_EQ(AttributeText(*l.device, "", "VALUE"), QStringLiteral("C"));
  // Without keyword a new attribute takes the given technology's flag everywhere.
  l.d.Step([&] { l.device->SetAttribute(QStringLiteral("LS"), QStringLiteral("VALUE"), QStringLiteral("Y"), -1); });
  EXPECT_EQ(AttributeText(*l.device, "LS", "VALUE"), QStringLiteral("VY"));
  l.d.Step([&] { l.device->SetAttribute(QStringLiteral("LS"), QStringLiteral("NEW"), QStringLiteral("Z"), -1); });
  EXPECT_EQ(AttributeText(*l.device, "", "NEW"), QStringLiteral("V"));
  EXPECT_EQ(AttributeText(*l.device, "LS", "NEW"), QStringLiteral("VZ"));
  // Deleting needs just one technology: named for the empty one, the attribute disappears from LS
  // as well.
  l.d.Step([&] { l.device->SetAttribute(QString(""), QStringLiteral("VALUE"), QString(), oDevice::amDelete); });
  EXPECT_EQ(AttributeText(*l.device, "LS", "VALUE"), QStringLiteral("-"));
  EXPECT_EQ(AttributeText(*l.device, "", "VALUE"), QStringLiteral("-"));
  EXPECT_EQ(l.device->GetAttributeNames(false), QStringList{"NEW"});
  l.d.Undo();
  EXPECT_EQ(AttributeText(*l.device, "LS", "VALUE"), QStringLiteral("VY"));
  // An unknown technology gives null, not an empty text, so it can be told from an attribute
  // without a value.
  EXPECT_TRUE(l.device->GetAttributeValue(QStringLiteral("XX"), QStringLiteral("VALUE"), false).isNull());
}

TEST(DeviceTechnologies, PrefixedTablesAndDefaultValues)
{
  tDeviceLibrary l;
  l.d.Step([&] {
    l.device->SetTechnologies({"LS"});
    l.device->SetAttribute(QStringLiteral("LS"), QStringLiteral("R"), QStringLiteral("10k"), oDevice::amConstant);
    l.device->SetAttribute(QStringLiteral("LS"), QStringLiteral("T"), QStringLiteral("5%"), oDevice::amVariable);
  });
  // With true as second argument each value starts with its flag letter, so the table carries flag
  // and value in one string and can be passed back to SetTechnologyAttributes.
  const QHash<QString, QString> prefixed = l.device->GetTechnologyAttributes(QStringLiteral("LS"), true, false);
  EXPECT_EQ(prefixed.value(QStringLiteral("R")), QStringLiteral("C10k"));
  EXPECT_EQ(prefixed.value(QStringLiteral("T")), QStringLiteral("V5%"));
  // The table replaces the earlier one rather than adding to it: R changes to a variable 1k, and
  // T, which is not listed, is gone.
  l.d.Step([&] { l.device->SetTechnologyAttributes(QStringLiteral("LS"), {{"R", "V1k"}}); });
  EXPECT_EQ(AttributeText(*l.device, "LS", "R"), QStringLiteral("V1k"));
  EXPECT_EQ(AttributeText(*l.device, "LS", "T"), QStringLiteral("-"));
  l.d.Step([&] { l.device->SetTechnologyAttributes(QStringLiteral("LS"), prefixed); });
  EXPECT_EQ(l.device->GetTechnologyAttributes(QStringLiteral("LS"), true, false), prefixed) << "round trip";
  // An unknown technology is ignored; setting its attributes does not create it.
  l.d.Step([&] { l.device->SetTechnologyAttributes(QStringLiteral("NONE"), prefixed); });
  EXPECT_FALSE(l.device->HasTechnology(QStringLiteral("NONE")));

  EXPECT_EQ(l.device->GetDefaultValue(QStringLiteral("LS")), QStringLiteral("74LS00N"));
  l.set->AssignUserValue(true);
  // Once the user has to give the value, the name built from the placeholders is no longer
  // offered. A VALUE attribute still is, as the last check shows.
  EXPECT_EQ(l.device->GetDefaultValue(QStringLiteral("LS")), QString());
  l.d.Step([&] { l.device->SetAttribute(QStringLiteral("LS"), QStringLiteral("VALUE"), QStringLiteral("V1"), 0); });
  EXPECT_EQ(l.device->GetDefaultValue(QStringLiteral("LS")), QStringLiteral("V1"));
}

TEST(DeviceConnects, TextFormSummariesAndLabels)
{
  tDeviceLibrary l({"1", "10", "3", "VCC"}, 12);
  // The valid lines are mixed with an unknown gate G9, an unknown pin X and an unknown pad X. The
  // first two lose their whole line, while the last loses just that pad and keeps 12.
  l.Connect({"G1\t1\t0\t2", "G1\t10\t0\t11 9", "G2\tVCC\t1\t3 4", "G9\t1\t0\t1", "G1\tX\t0\t1", "G2\t3\t0\tX 12"});
  // The lines come back sorted, and so do the pads within a line: "11 9" is returned as "9 11".
  EXPECT_EQ(l.device->GetConnectLines(), (QStringList{"G1\t1\t0\t2", "G1\t10\t0\t9 11", "G2\t3\t0\t12", "G2\tVCC\t1\t3 4"}));
  QString label;
  EXPECT_EQ(l.device->GetPadNamesOfPin(l.g2, l.symbol->FindPin(QStringLiteral("VCC")), &label).size(), 2);
  EXPECT_EQ(label, QStringLiteral("G2.VCC"));
  // The label still holds G2.VCC from the call before, so this call has to reset it to null and
  // not merely leave it untouched.
  l.device->GetPadNamesOfPin(l.g1, l.symbol->FindPin(QStringLiteral("1")), &label);
  EXPECT_TRUE(label.isNull());
  // Several pads are summed up as the first one and their number, so 9 and 11 give 9*2. A single
  // pad is given by its name alone, and a pin without pads gives null.
  EXPECT_EQ(l.device->GetPadSummary(l.g1, l.symbol->FindPin(QStringLiteral("10"))), QStringLiteral("9*2"));
  EXPECT_EQ(l.device->GetPadSummary(l.g1, l.symbol->FindPin(QStringLiteral("1"))), QStringLiteral("2"));
  EXPECT_TRUE(l.device->GetPadSummary(l.g1, l.symbol->FindPin(QStringLiteral("3"))).isNull());
  QString gate;
  EXPECT_EQ(l.device->FindPinOfPad(l.package->FindContact(QStringLiteral("12")), &gate), QStringLiteral("3"));
  EXPECT_EQ(gate, QStringLiteral("G2"));
  EXPECT_EQ(l.device->FindPinOfPadName(QStringLiteral("11")), QStringLiteral("10"));
  EXPECT_TRUE(l.device->FindPinOfPadName(QStringLiteral("5")).isNull());
  // Names the first open pin, gate by gate. G1 lacks pads for 3 and VCC, and 3 comes first.
  EXPECT_EQ(l.device->CheckPinsConnected(), QStringLiteral("has unconnected pin (G1/3)"));
  int free = 0;
  // Open are 3 and VCC of G1 and 1 and 10 of G2.
  EXPECT_EQ(l.device->CountUnconnectedPins(free), 4) << "of 8 pins, 2 gates of 4";
  // The pads in use are 2, 9, 11, 12, 3 and 4, which leaves 6 of 12 free.
  EXPECT_EQ(free, 12 - 6);
  l.d.Undo();
  EXPECT_TRUE(l.device->GetConnectLines().isEmpty());
}

TEST(DeviceConnects, ARouteIsAllOrAnyAndOnlyItsKeywordIsWritten)
{
  const struct {
    const char* field;
    int route;
  } cases[] = {{"1", 1}, {"0", 0}, {"2", 0}, {"-1", 0}, {"7", 0}, {"x", 0}};
  // The text "1" alone means any. Numbers off the range and text that is no number fall back to 0,
  // so a bad field costs the route but not the connection.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    tDeviceLibrary l({"1"}, 1);
    l.Connect({QStringLiteral("G1\t1\t%1\t1").arg(QLatin1String(c.field))});
    EXPECT_EQ(l.device->GetConnectLines(), QStringList{QStringLiteral("G1\t1\t%1\t1").arg(c.route)});
    const QString written = TestObjects::WrittenXml(*l.device);
    // The blank in the searched text matters: without it the enclosing connects element would be
    // found first.
    const int connect = written.indexOf(QLatin1String("<connect "));
    ASSERT_GE(connect, 0) << written.toStdString();
    const QString line = written.mid(connect, written.indexOf(QLatin1Char('\n'), connect) - connect);
    // Route 0 is the default and is left out of the file; the reader has to supply it.
    EXPECT_EQ(line, QStringLiteral("<connect gate=\"G1\" pin=\"1\" pad=\"1\"%1/>")
                        .arg(c.route ? QStringLiteral(" route=\"any\"") : QString()));
  }
  // The table writer itself: an index off the table is no keyword.
  const char* const words[] = {"all", "any", nullptr};
  // The table has two words and a null as its end: 2 hits that null, -1 lies in front of the table
  // and 7 behind it.
  for (int index : {2, -1, 7}) {
    EXPECT_EQ(XmlEnumAttributeFromTable("route", index, words, 0), QString()) << index;
    EXPECT_EQ(XmlEnumAttributeFromTable("route", index, words, -1), QString()) << index;
  }
  // Index 1 differs from the default 0 given as the last argument, so the keyword is written.
  EXPECT_EQ(XmlEnumAttributeFromTable("route", 1, words, 0), QStringLiteral(" route=\"any\""));
}

TEST(DeviceConnects, NaturalOrderOfPadNames)
{
  tDeviceLibrary l({"1"}, 0);
  for (const char* name : {"A10", "A2", "A1"})
    AddSmd(*l.package, QLatin1String(name), 0, 0);
  l.Connect({"G1\t1\t0\tA10 A2 A1"});
  EXPECT_EQ(l.device->GetPadSummary(l.g1, l.symbol->FindPin(QStringLiteral("1"))), QStringLiteral("A1*3"));
  // Numbers inside names are compared by value. In plain text order A10 would come before A2.
  EXPECT_EQ(l.device->GetConnectLines(), QStringList{"G1\t1\t0\tA1 A2 A10"});
}

TEST(DeviceConnects, OutsideADrawingNothingChanges)
{
  cMessageAnswers answers;
  oLibrary library;
  oSymbol* symbol = AddSymbol(library, QStringLiteral("S"));
  AddPin(*symbol, QStringLiteral("1"));
  oPackage* package = AddPackage(library, QStringLiteral("P"));
  AddSmd(*package, QStringLiteral("1"), 0, 0);
  oDeviceSet* set = AddDeviceSet(library, QStringLiteral("D"), {symbol}, {package});
  auto* device = static_cast<oDevice*>(set->GetDevices().First());
  // This library belongs to no drawing, so there is nothing to record the change in. The call
  // reports one message that names the source file and leaves the table empty.
  device->SetConnects({"G1\t1\t0\t1"});
  EXPECT_TRUE(device->GetConnectLines().isEmpty());
  ASSERT_EQ(answers.Texts().size(), 1);
  EXPECT_TRUE(answers.Texts().first().contains(QStringLiteral("o_device.cpp"))) << answers.Texts().first().toStdString();
}

TEST(DeviceConnects, ANewPackageKeepsWhatItsNamesMap)
{
  tDeviceLibrary l;
  l.Connect({"G1\t1\t1\t1 2", "G1\t2\t0\t3", "G2\t3\t0\t4"});
  oPackage* other = AddPackage(*l.library, QStringLiteral("Q"));
  for (const char* name : {"A", "B", "D"})
    AddSmd(*other, QLatin1String(name), 0, 0);
  // The map goes from old pad names to new ones. Pads 1 and 2 of pin 1 shrink to A, as 2 is not in
  // the map.
  l.d.Step([&] { l.device->SetPackage(other, {{"1", "A"}, {"3", "C"}, {"4", "D"}}); });
  EXPECT_EQ(l.device->GetPackage(), other);
  EXPECT_EQ(l.device->GetConnectLines(), (QStringList{"G1\t1\t1\tA", "G2\t3\t0\tD"}))
    << "pad 2 is not mapped, C is not there: pin 2 goes, pin 1 keeps route any";
  // One step covers the package and the connects, so a single Undo brings back both.
  l.d.Undo();
  EXPECT_EQ(l.device->GetPackage(), l.package);
  EXPECT_EQ(l.device->GetConnectLines().size(), 3);
}

TEST(DeviceConnects, SwitchingPackagesNeedsANamesakeForEveryConnectedPad)
{
  const QStringList connects{"G1\t1\t0\t1", "G1\t2\t0\t2", "G2\t3\t0\t3"};
  const struct {
    const char* what;
    QStringList pads; // of the new package
    bool switched;
  } cases[] = {
      {"every pad has a namesake", {"1", "2", "3", "4", "5", "6", "7", "8"}, true},
      {"only unconnected pads are missing", {"3", "2", "1"}, true},
      {"a connected pad is missing", {"1", "3", "4"}, false},
      {"no pad has a namesake", {"A", "B", "C"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tDeviceLibrary l;
    l.Connect(connects);
    oPackage* other = AddPackage(*l.library, QStringLiteral("SOT"));
    for (const QString& pad : c.pads)
      AddSmd(*other, pad, 0, 0);
    // Counted after the connects were made, so that only the switch itself can add to it.
    const int steps = l.d.window.GetUndoHandler().GetStepCount();
    // Starts as the opposite of the expected answer, so the check fails if the step does not run
    // the call.
    bool answer = !c.switched;
    // In spite of its name this call carries out the switch when it returns true: the device has
    // the new package afterwards. A refusal leaves the device as it was.
    l.d.Step([&] { answer = l.device->CanSwitchPackage(other); });
    EXPECT_EQ(answer, c.switched);
    EXPECT_EQ(l.device->GetPackage(), c.switched ? other : l.package);
    EXPECT_EQ(l.device->GetConnectLines(), connects);
    // A step in which nothing changed is not kept, so a refused switch leaves no entry for the
    // user to undo.
    EXPECT_EQ(l.d.window.GetUndoHandler().GetStepCount(), steps + (c.switched ? 1 : 0));
    EXPECT_TRUE(l.device->CanSwitchPackage(l.device->GetPackage())) << "its own package";
  }
}

TEST(DeviceConnects, DeletingAGateRemovesItsConnectsInOneStep)
{
  tDeviceLibrary l;
  // A second device shows that removing a gate reaches all devices of the set. Insert hands it to
  // the set, so the test does not delete it.
  auto* second = new oDevice(l.set);
  second->SetName(QStringLiteral("M"));
  second->AssignPackage(l.package);
  l.set->Insert(second);
  l.d.Step([&] {
    l.device->SetConnects({"G1\t1\t0\t1", "G2\t1\t0\t2"});
    second->SetConnects({"G2\t2\t0\t5"});
  });
  l.d.Step([&] { l.set->RemoveChild(l.g2); });
  EXPECT_EQ(l.device->GetConnectLines(), QStringList{"G1\t1\t0\t1"});
  EXPECT_TRUE(second->GetConnectLines().isEmpty());
  // Gate and connects were removed in one step, so one Undo restores the tables of both devices.
  l.d.Undo();
  EXPECT_EQ(l.device->GetConnectLines().size(), 2);
  EXPECT_EQ(second->GetConnectLines().size(), 1);
}

TEST(DeviceConnects, PinsOfAReplacedSymbolAndComparedVariants)
{
  tDeviceLibrary l;
  l.Connect({"G1\t1\t1\t1 2", "G1\t2\t0\t3"});
  oSymbol* renamed = AddSymbol(*l.library, QStringLiteral("T"));
  AddPin(*renamed, QStringLiteral("A"));
  // Exchanging the symbol leaves the connects at the pins of the old one. They have to be moved by
  // name with RemapPinsOfGate afterwards.
  l.g1->SetSymbol(renamed);
  // Pin 1 moves to A with its pads and route. GONE is no pin of the new symbol, so the connect of
  // pin 2 is dropped.
  const QHash<QString, QString> pins{{"1", "A"}, {"2", "GONE"}};
  l.device->RemapPinsOfGate(l.g1, &pins);
  EXPECT_EQ(l.device->GetConnectLines(), QStringList{"G1\tA\t1\t1 2"});

  auto* other = new oDevice(l.set);
  other->SetName(QStringLiteral("O"));
  other->AssignPackage(l.package);
  l.set->Insert(other);
  l.d.Step([&] { other->SetConnects({"G1\tA\t0\t4"}); });
  const QHash<QString, QString> map = l.device->MapConnectsTo(other);
  // The key is gate and pin followed by this device's pads, and the value holds the other device's
  // pads for the same pin, with a blank in front of each.
  EXPECT_EQ(map, (QHash<QString, QString>{{"G1.A 1 2", " 4"}}));
  // A device that belongs to no set shares no gates with this one, so there is nothing to map.
  oDevice foreign;
  EXPECT_TRUE(l.device->MapConnectsTo(&foreign).isEmpty());
}

TEST(DeviceSetWithConnects, ASymbolMustFitTheFreePadsOfEveryPackage)
{
  tDeviceLibrary l({"1", "2", "3"});
  l.Connect({"G1\t1\t0\t1 2", "G1\t2\t0\t3", "G1\t3\t0\t4", "G2\t1\t0\t5", "G2\t2\t0\t6"});
  // 8 pads, 6 used; G2's pin 3 has none: 2 free pads for 1 + the new pins.
  oSymbol* two = AddSymbol(*l.library, QStringLiteral("TWO"));
  AddPin(*two, QStringLiteral("A"));
  oSymbol* three = AddSymbol(*l.library, QStringLiteral("THREE"));
  for (const char* pin : {"A", "B", "C"})
    AddPin(*three, QLatin1String(pin));
  // An empty text means that the symbol fits. Its one pin and the open pin of G2 need exactly the
  // 2 free pads.
  EXPECT_EQ(l.set->CheckSymbolFitsPackages(two), QString());
  // Three pins and the open one need 4 pads with 2 free, so the text names the symbol, the set and
  // the package variant that is too small.
  EXPECT_EQ(l.set->CheckSymbolFitsPackages(three),
            QStringLiteral("Adding symbol THREE to 74*00? would exceed the minimum number\nof pads (8) available in "
                           "package variant N"));
}

TEST(DeviceSetWithConnects, ConnectedPinsAndPadsRefuseDeletion)
{
  tDeviceLibrary l;
  l.Connect({"G1\t1\t0\t1"});
  oPin* pin = l.symbol->FindPin(QStringLiteral("1"));
  oContact* pad = l.package->FindContact(QStringLiteral("1"));
  // With 1 as second argument the object is deleted on its own and a refusal just reports. With 0
  // it is part of a group, and the user is asked how to go on.
  EXPECT_EQ(l.symbol->DeleteChild(pin, 1), -1);
  EXPECT_EQ(l.package->DeleteChild(pad, 1), -1);
  EXPECT_EQ(l.d.answers.Texts(), (QStringList{"Can't delete pin '1' because it is connected to a pad!",
                                              "Can't delete pad '1' because it is connected to a pin!"}));
  l.d.answers.Clear();
  l.d.answers.Answer(mbCancel);
  // The results differ on purpose: -2 tells the caller to stop the whole group, -1 to skip this
  // object and continue.
  EXPECT_EQ(l.symbol->DeleteChild(pin, 0), -2) << "the group's deletion is cancelled";
  l.d.answers.Answer(mbOk);
  EXPECT_EQ(l.package->DeleteChild(pad, 0), -1) << "the group goes on without it";
  ASSERT_EQ(l.d.answers.Texts().size(), 2);
  EXPECT_TRUE(l.d.answers.Texts()[1].endsWith(
    QStringLiteral("\n\nClick OK to skip deleting this pad/smd,\nCancel to cancel deleting the group.")));
  EXPECT_EQ(l.symbol->CountPins(), 3);
  // Pad 2 has no connect, so the deletion goes through, returns 1 and leaves 7 of the 8 pads.
  l.d.Step([&] { EXPECT_EQ(l.package->DeleteChild(l.package->FindContact(QStringLiteral("2")), 1), 1); });
  EXPECT_EQ(l.package->CountContacts(), 7);
}

TEST(DeviceComparison, ConnectsByNamesAnd3dPackagesInOrder)
{
  tDeviceLibrary l;
  oPackage3d* a = AddPackage3d(*l.library, QStringLiteral("A"), QStringLiteral("urn:x:p3d:1/1"));
  oPackage3d* b = AddPackage3d(*l.library, QStringLiteral("B"), QStringLiteral("urn:x:p3d:2/1"));
  auto* other = static_cast<oDevice*>(l.device->Duplicate());
  // The duplicate is not inserted into the set, so the test has to delete it.
  std::unique_ptr<oDevice> owned(other);
  l.d.Step([&] { l.device->SetConnects({"G1\t1\t0\t2 1"}); });
  other->AddConnect(l.g1, l.symbol->FindPin(QStringLiteral("1")),
                    oDevice::tConnect{{l.package->FindContact(QStringLiteral("1")), l.package->FindContact(QStringLiteral("2"))}, 0});
  EXPECT_TRUE(l.device->Equals(other)) << "the pads' inner order does not count";
  // Unlike the pads of a connect, the 3D packages count in their order: the same two the other way
  // round make the devices unequal.
  l.device->SetPackages3d({a, b});
  other->SetPackages3d({b, a});
  EXPECT_FALSE(l.device->Equals(other));
  other->SetPackages3d({a, b});
  EXPECT_TRUE(l.device->Equals(other));
  EXPECT_FALSE(l.device->IsSameAssetAs(other)) << "a package without URN is no asset to compare";
  l.package->SetUrn(QStringLiteral("urn:x:footprint:1/1"));
  EXPECT_TRUE(l.device->IsSameAssetAs(other));
  l.d.Step([&] { other->SetTechnologies({"LS"}); });
  EXPECT_FALSE(l.device->Equals(other));
}

TEST(DeviceComparison, ExternalDevicesHaveNoPackage)
{
  tDeviceLibrary l;
  auto* bare = new oDevice(l.set);
  bare->SetName(QStringLiteral("SIM"));
  l.set->Insert(bare);
  // Lacking a package is not enough; the _EXTERNAL_ attribute has to be there too. The last check
  // shows that the attribute alone does not suffice either.
  EXPECT_FALSE(bare->IsExternal());
  l.d.Step([&] {
    bare->SetAttribute(QString(""), QStringLiteral("_EXTERNAL_"), QString(""), oDevice::amVariable);
    l.device->SetAttribute(QString(""), QStringLiteral("_EXTERNAL_"), QString(""), oDevice::amVariable);
  });
  EXPECT_TRUE(bare->IsExternal());
  EXPECT_FALSE(l.device->IsExternal()) << "it has a package";
}

TEST(DeviceSetCopies, IntoALibraryAndIntoASchematic)
{
  tDeviceLibrary l;
  // The base name of this file, ttl, becomes the name of the library embedded in the schematic.
  l.library->SetFileLocation(cFileLocation(QStringLiteral("/libs/ttl.lbr")));
  oPackage3d* body = AddPackage3d(*l.library, QStringLiteral("BODY"), QStringLiteral("urn:x:p3d:1/1"), {l.package});
  l.device->SetPackages3d({body});
  l.Connect({"G1\t1\t0\t1", "G2\t3\t1\t7 8"});
  // The edit marked the set as changed in its library file; a copy without URN starts
  // unmarked and would never be equal to it.
  EXPECT_TRUE(l.set->IsLocallyModified());
  l.set->SetLocallyModified(false);

  // The same library holds it already.
  EXPECT_EQ(l.set->CopyIntoLibrary(l.library, nullptr), l.set);

  auto* schematic = new oSchematic;
  tUndoableDrawing target(schematic);
  oDeviceSet* copy = nullptr;
  target.Step([&] { copy = l.set->CopyIntoDrawing(schematic, nullptr); });
  ASSERT_TRUE(copy);
  oLibrary* embedded = copy->GetLibrary();
  ASSERT_TRUE(embedded);
  EXPECT_EQ(embedded->Parent(), schematic);
  EXPECT_EQ(embedded->GetName(), QStringLiteral("ttl"));
  EXPECT_TRUE(copy->Equals(l.set));
  const oDevice* device = copy->FindDevice(QStringLiteral("N"));
  ASSERT_TRUE(device);
  // The copied device must refer to the objects of the embedded library. Pointers back to the
  // source would tie the schematic to a library it does not own.
  EXPECT_EQ(device->GetPackage(), embedded->FindPackage(QStringLiteral("P")));
  EXPECT_EQ(device->GetPackages3d(), QList<oPackage3d*>{embedded->FindPackage3d(QStringLiteral("BODY"))});
  EXPECT_EQ(device->GetConnectLines(), l.device->GetConnectLines());
  EXPECT_EQ(static_cast<oGate*>(copy->GetGates().First())->GetSymbol(), embedded->FindSymbol(QStringLiteral("S")));
  EXPECT_EQ(l.set->CopyIntoDrawing(schematic, nullptr), copy) << "an equal set is reused";
  // The step created the embedded library along with the set, so undoing it leaves the schematic
  // without libraries.
  target.Undo();
  EXPECT_TRUE(schematic->GetLibraries().IsEmpty());
}

TEST(DeviceSetCopies, IsSameAssetComparesAcrossVersions)
{
  tDeviceLibrary a;
  tDeviceLibrary b;
  // The two sets have equal contents and URNs that differ in the number after the last slash, the
  // version. Equals counts that as a difference and IsSameAsset does not, here and in the symbols
  // and packages below.
  a.set->SetUrn(QStringLiteral("urn:x:device:1/1"));
  b.set->SetUrn(QStringLiteral("urn:x:device:1/2"));
  a.symbol->SetUrn(QStringLiteral("urn:x:symbol:1/1"));
  b.symbol->SetUrn(QStringLiteral("urn:x:symbol:1/2"));
  a.package->SetUrn(QStringLiteral("urn:x:footprint:1/1"));
  b.package->SetUrn(QStringLiteral("urn:x:footprint:1/3"));
  EXPECT_FALSE(a.set->Equals(b.set));
  EXPECT_TRUE(a.set->IsSameAsset(b.set));
  // A difference in content still counts, even though the URNs name the same asset.
  b.set->AssignPrefix(QStringLiteral("IC"));
  EXPECT_FALSE(a.set->IsSameAsset(b.set));
}

TEST(LibraryUpgrade, OldFilesLinkTheir3dPackagesToFootprints)
{
  // Three ways to find a footprint: SOT has a package of the same name, ANY is used by a device
  // with package DIL, and LISTED comes with a package list that is empty. The device uses LISTED
  // too, yet the list that was given must win.
  const QString body = QStringLiteral(
    "<packages>\n<package name=\"SOT\"/>\n<package name=\"DIL\"/>\n</packages>\n<packages3d>\n"
    "<package3d name=\"SOT\" urn=\"urn:x:p3d:1/1\"/>\n<package3d name=\"ANY\" urn=\"urn:x:p3d:2/1\"/>\n"
    "<package3d name=\"LISTED\" urn=\"urn:x:p3d:3/1\">\n<packageinstances/>\n</package3d>\n</packages3d>\n"
    "<devicesets>\n<deviceset name=\"D\">\n<devices>\n<device name=\"\" package=\"DIL\">\n<package3dinstances>\n"
    "<package3dinstance package3d_urn=\"urn:x:p3d:2/1\"/>\n<package3dinstance package3d_urn=\"urn:x:p3d:3/1\"/>\n"
    "</package3dinstances>\n</device>\n</devices>\n</deviceset>\n</devicesets>\n");
  struct Case {
    const char* version;
    const char* sot;
    const char* any;
  };
  // Files of version 8.6 get the links and those of 8.7 do not, so the same body must leave all
  // lists empty in the second row.
  const Case cases[] = {{"8.6", "SOT", "DIL"}, {"8.7", "", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    QString report;
    std::unique_ptr<oDrawing> drawing(LoadDrawingFromXml(
      QStringLiteral("old.lbr"),
      QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<kelvo version=\"%1\">\n<drawing>\n<library>\n%2"
                     "</library>\n</drawing>\n</kelvo>\n")
        .arg(QLatin1String(c.version), body),
      &report));
    ASSERT_TRUE(drawing) << report.toStdString();
    const oLibrary* library = drawing->GetLibrary();
    // Joins the names of the packages linked to a 3D package, so no link gives an empty text. The
    // 3D package has to exist, as the result of the search is used without a check.
    auto names = [&](const char* package3d) {
      QStringList result;
      for (const oPackage* package : library->FindPackage3d(QLatin1String(package3d))->GetPackages())
        result << package->GetName();
      return result.join(QLatin1Char(' '));
    };
    EXPECT_EQ(names("SOT"), QLatin1String(c.sot));
    EXPECT_EQ(names("ANY"), QLatin1String(c.any));
    EXPECT_EQ(names("LISTED"), QString()) << "its list was given";
    // The second condition lets the 8.7 file pass whatever HasInstances answers; the check binds
    // the upgraded file alone.
    EXPECT_TRUE(library->FindPackage3d(QStringLiteral("ANY"))->HasInstances() || QLatin1String(c.version) == "8.7");
  }
}
