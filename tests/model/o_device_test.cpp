/*
 * Checks the gates, device sets and devices of a library against small models built in memory:
 * reading and writing, bounding boxes, lookup, copying, undo, naming, supply detection and
 * drawing. The helpers from LibraryObjects fill a library with symbols, packages and device sets,
 * and a set built from a list of symbols gets its gates named G1, G2 and so on in that order.
 * Drawing is observed through a recording device whose calls are counted and measured. Several
 * tests run a table of cases, and most of those name the current row in a trace so that a failure
 * can be placed.
 */
#include "model/o_device.h"

#include "UI/Inspector/PropertySet.h"
#include "library_objects.h"
#include "message_answers.h"
#include "model/o_drawin.h"
#include "model/o_part.h"
#include "model/o_pin.h"
#include "model/parsexml.h"
#include "model/properties.h"
#include "recording_device.h"
#include "test_objects.h"
#include "undoable_drawing.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

using namespace LibraryObjects;
using TestObjects::tRecordingDevice;
using TestObjects::tUndoableDrawing;

namespace o_device_test {

// The index follows the order of the symbols the set was built from, so 0 is G1 and 1 is G2.
oGate* Gate(const oDeviceSet* set, int index)
{
  return LibraryLists::Of<oGate>(set->GetGates()).value(index);
}

} // namespace o_device_test

using namespace o_device_test;

TEST(Gate, ReadsAndWritesItsElement)
{
  // The symbol has to be in the library before any gate is read, because the element refers to it
  // by name alone.
  oLibrary library;
  oSymbol* symbol = AddSymbol(library, QStringLiteral("S"));
  oDeviceSet* set = AddDeviceSet(library, QStringLiteral("D"), {}, {});
  struct Case {
    const char* element;
    const char* written;
  };
  // The first row shows names being raised to upper case: g1 and s come back as G1 and S. The
  // third gives the levels next and 0 explicitly, yet neither is written, since defaults are left
  // out.
  const Case cases[] = {
    {"<gate name=\"g1\" symbol=\"s\" x=\"0\" y=\"0\"/>", "<gate name=\"G1\" symbol=\"S\" x=\"0\" y=\"0\"/>\n"},
    {"<gate name=\"G2\" symbol=\"S\" x=\"1\" y=\"2\" addlevel=\"must\" swaplevel=\"3\"/>",
     "<gate name=\"G2\" symbol=\"S\" x=\"1\" y=\"2\" addlevel=\"must\" swaplevel=\"3\"/>\n"},
    {"<gate name=\"G3\" symbol=\"S\" x=\"0\" y=\"0\" addlevel=\"next\" swaplevel=\"0\"/>",
     "<gate name=\"G3\" symbol=\"S\" x=\"0\" y=\"0\"/>\n"},
    // Beyond the drawing area: warned about, and the gate stays at the origin.
    {"<gate name=\"G4\" symbol=\"S\" x=\"2500\" y=\"2\"/>", "<gate name=\"G4\" symbol=\"S\" x=\"0\" y=\"2\"/>\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.element);
    cXmlReadContext reader(QLatin1String(c.element));
    // Steps onto the gate element, which has to be the current one when the gate is read.
    reader.readNextStartElement();
    ReadXmlGate(reader, set);
    ASSERT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    // The set keeps the gates of all earlier rows, so the one just read is the last.
    oGate* gate = LibraryLists::Of<oGate>(set->GetGates()).last();
    EXPECT_EQ(gate->GetSymbol(), symbol);
    EXPECT_EQ(TestObjects::WrittenXml(*gate), QLatin1String(c.written));
  }
}

TEST(Gate, BoxPropertiesAndPaintRoller)
{
  // Collects the messages, so the name clash provoked at the end can be checked by its text.
  cMessageAnswers answers;
  oLibrary library;
  oSymbol* symbol = AddSymbol(library, QStringLiteral("S"));
  AddWire(*symbol, -100000, -200000, 300000, 400000, 94);
  symbol->SetUrn(QStringLiteral("urn:x:symbol:1/4"));
  // Naming one symbol twice gives two gates that share it.
  oDeviceSet* set = AddDeviceSet(library, QStringLiteral("D"), {symbol, symbol}, {});
  oGate* g1 = Gate(set, 0);
  oGate* g2 = Gate(set, 1);
  g2->SetPosition(1000000, 2000000);
  const cBox symbolBox = symbol->GetBoundingBox();
  // The symbol's box is moved by the gate's position and raised by 650240 at the top, which is two
  // text lines of 325120 for the add and swap levels. The cross is merged in afterwards: its left
  // end at 1000000 - 162560 = 837440 lies beyond the wire's 900000.
  cBox expected(symbolBox.left + 1000000, symbolBox.bottom + 2000000, symbolBox.right + 1000000,
                symbolBox.top + 650240 + 2000000);
  expected.IncludeCircle(1000000, 2000000, 162560);
  EXPECT_EQ(expected.left, 1000000 - 162560) << "the cross reaches beyond the symbol";
  EXPECT_EQ(g2->GetBoundingBox(), expected);
  cBox small = cBox(0, 0, 0, 0);
  small.IncludeCircle(0, 0, 162560);
  // Without a symbol there is no room for texts either, and only the cross around the origin
  // remains.
  oGate bare;
  EXPECT_EQ(bare.GetBoundingBox(), small);

  PrimitiveAttributeValues properties;
  g1->GetProperties(properties);
  EXPECT_EQ(properties.symbol, QStringLiteral("S"));
  EXPECT_EQ(properties.symbolUrn, QStringLiteral("urn:x:symbol:1/4"));
  // The version is what follows the last slash of the URN, here 4.
  EXPECT_EQ(properties.symbolVersion, QStringLiteral("4"));
  // The brief form keeps the symbol's name and URN but not its version.
  PrimitiveAttributeValues brief;
  g1->GetProperties(brief, true);
  EXPECT_EQ(brief.symbol, QStringLiteral("S"));
  EXPECT_TRUE(brief.Has(pkSymbolUrn));
  EXPECT_FALSE(brief.Has(pkSymbolVersion));
  EXPECT_EQ(properties.addLevel, addNext);
  EXPECT_EQ(g1->GetInfoText(), QStringLiteral("Gate: G1, S, 0, next, "));
  EXPECT_EQ(g1->GetTextVariable(QStringLiteral("GATE"), nullptr, false), QStringLiteral("G1"));
  // A null string, not merely an empty one, tells the caller that a gate does not know this
  // variable.
  EXPECT_TRUE(g1->GetTextVariable(QStringLiteral("VALUE"), nullptr, false).isNull());

  PrimitiveAttributeValues record;
  record.Mark(pkName);
  record.name = QStringLiteral("G2");
  record.Mark(pkSwapLevel);
  record.swapLevel = 4;
  // A refused name does not hold back the rest of the record: the call returns false and the gate
  // stays G1, but its swap level still goes from 0 to 4.
  EXPECT_FALSE(g1->ApplyPaintRoller(record));
  EXPECT_EQ(answers.Texts(), QStringList{QStringLiteral("Gate name 'G2' already exists!")});
  EXPECT_EQ(g1->GetSwapLevel(), 4);
  EXPECT_EQ(g1->GetName(), QStringLiteral("G1"));
}

TEST(Gate, EqualityComparesSymbolsByContentOrAsAssets)
{
  oLibrary a, b;
  oSymbol* sa = AddSymbol(a, QStringLiteral("S"));
  oSymbol* sb = AddSymbol(b, QStringLiteral("S"));
  oGate ga, gb;
  ga.Set(0, 0, 0, addNext, QStringLiteral("G"), sa);
  gb.Set(0, 0, 0, addNext, QStringLiteral("G"), sb);
  // The symbols are two objects in two libraries, so this holds only because their contents are
  // compared, not their addresses.
  EXPECT_TRUE(ga.Equals(&gb));
  sb->SetUrn(QStringLiteral("urn:x:symbol:1/2"));
  sa->SetUrn(QStringLiteral("urn:x:symbol:1/3"));
  EXPECT_FALSE(ga.Equals(&gb));
  // The URNs differ only in version, 1/2 against 1/3. Plain equality fails on that, while the
  // comparison passed in here treats both as the same asset.
  EXPECT_TRUE(ga.CompareWith(&gb, [](const oSymbol* x, const oSymbol* y) { return x->IsSameAsset(y); }));
  gb.SetAddLevel(addMust);
  // Even a comparison that accepts any pair of symbols cannot hide a different add level.
  EXPECT_FALSE(ga.CompareWith(&gb, [](const oSymbol*, const oSymbol*) { return true; }));
}

TEST(Gate, CopyIntoDeviceSetReusesGatesAndSymbols)
{
  oLibrary source;
  oSymbol* symbol = AddSymbol(source, QStringLiteral("S"));
  oDeviceSet* from = AddDeviceSet(source, QStringLiteral("D"), {symbol}, {});
  oLibrary target;
  oDeviceSet* to = AddDeviceSet(target, QStringLiteral("D"), {}, {});
  oGate* copy = Gate(from, 0)->CopyIntoDeviceSet(to);
  ASSERT_TRUE(copy);
  // The copy must point to a symbol of the target library, which had none named S before, and not
  // back into the source.
  EXPECT_NE(copy->GetSymbol(), symbol);
  EXPECT_EQ(copy->GetSymbol(), target.FindSymbol(QStringLiteral("S")));
  EXPECT_EQ(Gate(from, 0)->CopyIntoDeviceSet(to), copy) << "a gate of that name is reused";
  EXPECT_EQ(target.GetSymbols().size(), 1);
}

TEST(DeviceSet, BoxPatternsAndLevels)
{
  oLibrary library;
  oSymbol* symbol = AddSymbol(library, QStringLiteral("S"));
  oDeviceSet* empty = AddDeviceSet(library, QStringLiteral("E"), {}, {});
  // A set without gates still reports a fixed area centred on the origin instead of an empty box.
  EXPECT_EQ(empty->GetBoundingBox(), cBox(-16256000, -13817600, 16256000, 13817600));
  oDeviceSet* set = AddDeviceSet(library, QStringLiteral("D"), {symbol, symbol}, {});
  EXPECT_EQ(set->FindObjectsByPattern(QStringLiteral("G*"), nullptr), QStringLiteral("G*: Gates: 2 (G1, G2)"));
  QString message;
  EXPECT_EQ(set->FindObjectByName(QStringLiteral("X"), message), nullptr);
  EXPECT_EQ(message, QStringLiteral("Unknown gate: X"));
  EXPECT_TRUE(set->HasMultipleGates());
  Gate(set, 1)->SetAddLevel(addRequest);
  // A gate added on request does not count here, so changing G2 leaves just one.
  EXPECT_FALSE(set->HasMultipleGates());
  // The result is a bit mask with one bit for each add level in use.
  EXPECT_EQ(set->GetGateAddLevels(), (1 << addNext) | (1 << addRequest));
  // G1 already belongs to the other gate, so G2 may not take that name.
  EXPECT_FALSE(set->AcceptsChild(Gate(set, 1), QStringLiteral("G1")));
}

TEST(DeviceSet, FindsTheGateAtAPoint)
{
  oLibrary library;
  oSymbol* amp = AddSymbol(library, QStringLiteral("AMP"));
  oSymbol* power = AddSymbol(library, QStringLiteral("PWR"));
  struct Case {
    const char* what;
    QList<oSymbol*> symbols;  // all gates at (0, 0)
    const char* gateName;
    const char* symbolName;
    int expected;  // index of the gate, -1 for none
  };
  // The rows follow the order of the search. A matching name wins whatever the symbol; otherwise a
  // single gate at the point is taken even if nothing matches; otherwise the symbol decides,
  // provided exactly one gate there has it. Two gates with PWR, or two without it, give none.
  const Case cases[] = {
    {"by name", {amp, power}, "G2", "X", 1},
    {"the only one there", {amp}, "X", "X", 0},
    {"the one with the symbol", {amp, power}, "X", "PWR", 1},
    {"the first with the symbol", {power, amp}, "X", "PWR", 0},
    {"two with the symbol", {power, power}, "X", "PWR", -1},
    {"two without the symbol", {amp, amp}, "X", "PWR", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    oDeviceSet* set = AddDeviceSet(library, QLatin1String(c.what), c.symbols, {});
    // This gate also uses PWR but lies elsewhere. If the position were ignored, it would make the
    // symbol ambiguous in the third row and be a second candidate in the second.
    oGate* far = new oGate(set);
    far->Set(5000, 0, 0, addNext, QStringLiteral("FAR"), power);
    set->Insert(far);
    EXPECT_EQ(set->FindGateAt(0, 0, QLatin1String(c.gateName), QLatin1String(c.symbolName)),
              c.expected < 0 ? nullptr : Gate(set, c.expected));
  }
}

TEST(DeviceSet, PrefixAndUserValueChangeWithUndo)
{
  auto* library = new oLibrary;
  tUndoableDrawing d(library);
  // Added outside the step, so the undo below takes back the two property changes and leaves the
  // set in place.
  oDeviceSet* set = AddDeviceSet(*library, QStringLiteral("D"), {}, {});
  d.Step([&] {
    set->SetPrefix(QStringLiteral("IC"));
    set->SetUserValue(true);
  });
  EXPECT_EQ(set->GetPrefix(), QStringLiteral("IC"));
  EXPECT_TRUE(set->GetUserValue());
  d.Undo();
  EXPECT_EQ(set->GetPrefix(), QString());
  EXPECT_FALSE(set->GetUserValue());
}

TEST(DeviceSet, DrawsItsGatesForTheNamedDeviceOrWhatPlacingAddsWhileCarried)
{
  oDrawing drawing;
  drawing.InitNewDrawing(QStringLiteral("l"), emLibrary);
  oLibrary& library = *drawing.GetLibrary();
  drawing.GetSettings().GetLayerInfo().flags[94] |= 0x0F;
  QList<oSymbol*> symbols;
  for (int i = 0; i < 5; ++i) {
    symbols << AddSymbol(library, QStringLiteral("S%1").arg(i));
    // Each wire has its own length, 1000 to 5000, so the recorded lengths tell which gates were
    // drawn.
    AddWire(*symbols.last(), 0, 0, 1000 * (i + 1), 0, 94);
  }
  oDeviceSet* set = AddDeviceSet(library, QStringLiteral("D"), symbols, {nullptr});
  const int levels[] = {addNext, addNext, addCan, addAlways, addRequest};
  for (int i = 0; i < 5; ++i)
    Gate(set, i)->SetAddLevel(levels[i]);
  auto drawnLengths = [&](bool carried) {
    tRecordingDevice device;
    device.mode = 3;
    device.carried = carried;
    set->Draw(device, &drawing.GetSettings(), IdentityTransformation);
    QList<int> lengths;
    for (const TestObjects::tDrawCall& call : device.Of(QStringLiteral("Line")))
      lengths << call.a / 1000;
    return lengths;
  };
  EXPECT_EQ(drawnLengths(false), (QList<int>{1, 2, 3, 4, 5}));
  // Of the two next gates only the first is drawn, and the can and request gates are left out,
  // leaving lengths 1 and 4.
  EXPECT_EQ(drawnLengths(true), (QList<int>{1, 4})) << "the first next gate and the always gate";
  // Drawing must leave no device or set behind in the settings, as the same object serves the next
  // draw.
  EXPECT_EQ(drawing.GetSettings().currentDevice, nullptr);
  EXPECT_FALSE(drawing.GetSettings().drawingDeviceSet);
}

TEST(Device, FullNames)
{
  struct Case {
    const char* set;
    const char* variant;
    const char* technology;
    bool mark;
    const char* expected;
  };
  // The technology replaces the star and the variant replaces the question mark, so 74*00? with LS
  // and N becomes 74LS00N. Without a question mark the variant is appended, as in LM358D. A
  // variant of two single quotes counts as empty. With the mark flag, an empty technology leaves a
  // blank where the star was.
  const Case cases[] = {
    {"74*00?", "N", "LS", false, "74LS00N"}, {"LM358", "D", "", false, "LM358D"}, {"R", "", "", false, "R"},
    {"R", "''", "", false, "R"},           {"74*00", "", "", true, "74 00"},  {"A?B*", "X", "T", false, "AXBT"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(BuildDeviceName(QLatin1String(c.set), QLatin1String(c.variant), QLatin1String(c.technology), c.mark),
              QLatin1String(c.expected))
      << c.set << " " << c.variant << " " << c.technology;
  // A device outside any set has no pattern to fill in, so its own name is returned and the
  // technology is ignored.
  oDevice loose;
  loose.SetName(QStringLiteral("N"));
  EXPECT_EQ(loose.GetFullName(QStringLiteral("LS"), false), QStringLiteral("N"));
}

TEST(Device, GroundAndOtherSupplies)
{
  struct Case {
    const char* what;
    const char* symbol;
    const char* pin;
    int direction;
    bool secondGate;
    bool withPackage;
    const char* part;
    bool ground;
    bool otherSupply;
  };
  // Both answers need a supply pin and no package. With one gate, GND in the name of the symbol,
  // pin or part makes it a ground, in any case and also inside a name such as AGND. With two gates
  // only the part name counts. The two answers are not opposites: the seventh row is neither.
  const Case cases[] = {
    {"a ground symbol", "GND", "1", pdSup, false, false, "VCC", true, false},
    {"a ground pin", "SUPPLY", "AGND", pdSup, false, false, "X", true, false},
    {"a ground part", "SUPPLY", "1", pdSup, false, false, "gnd3", true, false},
    {"a power supply", "VCC", "VCC", pdSup, false, false, "P", false, true},
    {"not a supply pin", "GND", "GND", pdPwr, false, false, "GND", false, false},
    {"with a package", "GND", "GND", pdSup, false, true, "GND", false, false},
    {"two gates: the part decides", "GND", "GND", pdSup, true, false, "VCC", false, false},
    {"two gates, a ground part", "VCC", "VCC", pdSup, true, false, "GND1", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    oLibrary library;
    oSymbol* symbol = AddSymbol(library, QLatin1String(c.symbol));
    AddPin(*symbol, QLatin1String(c.pin), 0, 0, c.direction);
    QList<oSymbol*> symbols{symbol};
    // The second symbol has no pins, so it changes nothing but the number of gates.
    if (c.secondGate)
      symbols << AddSymbol(library, QStringLiteral("EMPTY"));
    oPackage* package = c.withPackage ? AddPackage(library, QStringLiteral("P")) : nullptr;
    oDeviceSet* set = AddDeviceSet(library, QStringLiteral("D"), symbols, {package});
    const oDevice* device = static_cast<oDevice*>(set->GetDevices().First());
    oPart part;
    part.SetName(QLatin1String(c.part));
    EXPECT_EQ(device->IsGroundSupply(&part), c.ground);
    EXPECT_EQ(device->IsNonGroundSupply(&part), c.otherSupply);
  }
}

TEST(Gate, DrawsItsSymbolItsCrossAndItsLevels)
{
  oDrawing drawing;
  drawing.InitNewDrawing(QStringLiteral("l"), emLibrary);
  oLibrary& library = *drawing.GetLibrary();
  oSymbol* symbol = AddSymbol(library, QStringLiteral("S"));
  AddWire(*symbol, 0, 0, 1000000, 0, 94);
  oDeviceSet* set = AddDeviceSet(library, QStringLiteral("D"), {symbol}, {});
  oGate* gate = Gate(set, 0);
  gate->SetPosition(500000, 0);
  gate->SetSwapLevel(2);
  cLayerInfo& layers = drawing.GetSettings().GetLayerInfo();
  layers.flags[94] |= 0x0F;
  // The level texts depend on layer 93. Switching it off first lets the lines of the cross be
  // counted alone.
  layers.flags[93] &= ~0x07;
  // Each call records into a fresh device, so counts never add up across draws.
  auto draw = [&](int mode) {
    tRecordingDevice device;
    device.mode = mode;
    gate->Draw(device, &drawing.GetSettings(), IdentityTransformation);
    return device.calls;
  };
  // Outside the device-set editor: the symbol alone, placed at the gate.
  std::vector<TestObjects::tDrawCall> calls = draw(0);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].x, 500000);
  // Making the set the current object is what brings in the cross and the level texts.
  drawing.SetCurrentObject(set);
  calls = draw(0);
  ASSERT_EQ(calls.size(), 3u) << "the cross";
  // One wire plus two cross lines make three calls; the first cross line starts at 500000 - 162560
  // = 337440.
  EXPECT_EQ(calls[1].x, 500000 - 162560);
  EXPECT_EQ(calls[1].ratio, 0);
  EXPECT_EQ(draw(3).size(), 1u) << "only on the screen";
  layers.flags[93] |= 0x0F;
  calls = draw(3);
  // The wire and two texts this time, since the cross is not drawn in this mode.
  ASSERT_EQ(calls.size(), 3u);
  const cBox box = gate->GetBoundingBox();
  EXPECT_EQ(calls[1].text, QStringLiteral("Add=next"));
  EXPECT_EQ(calls[1].x, box.left);
  EXPECT_EQ(calls[1].y, box.top - 325120);
  EXPECT_EQ(calls[2].text, QStringLiteral("Swap=2"));
  // The second text sits 650240 below the top of the box, which is just the height the box adds
  // above the symbol.
  EXPECT_EQ(calls[2].y, box.top - 650240);
  drawing.SetCurrentObject(nullptr);
}
