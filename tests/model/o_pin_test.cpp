/*
 * Checks the pins of a library symbol: reading them from XML and writing them back, turning,
 * shortening with undo, boxes, drawing, property changes and the connection through a net on a
 * sheet. The XML tests feed one tag through ReadPin into a fresh symbol, then compare the pin, the
 * warnings and, for keywords, the text written again. Tests that depend on drawing settings build
 * a tSymbolDrawing, whose Drawn sends a pin to a recording device and returns the calls in order.
 * Coordinates count 320000 to one XML unit, so a long pin's 2438400 is 7.62.
 */
#include "model/o_pin.h"

#include "UI/Inspector/PropertySet.h"
#include "library_objects.h"
#include "message_answers.h"
#include "model/o_drawin.h"
#include "model/o_instan.h"
#include "model/o_net.h"
#include "model/o_pinref.h"
#include "model/o_schema.h"
#include "model/o_segmen.h"
#include "model/o_sheet.h"
#include "model/parsexml.h"
#include "model/properties.h"
#include "recording_device.h"
#include "settings.h"
#include "test_objects.h"
#include "undoable_drawing.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

using namespace LibraryObjects;
using TestObjects::tRecordingDevice;
using TestObjects::tUndoableDrawing;

namespace o_pin_test {

// What one read left behind. Warnings can come with a usable pin, so a test looks at both. The pin
// is null if nothing was added; otherwise it points into the symbol's child list and is good only
// as long as the symbol lives.
struct tPinRead {
  QStringList warnings;
  QString error;
  oPin* pin = nullptr;
};

tPinRead ReadPin(const QString& xml, oSymbol& symbol)
{
  cXmlReadContext reader(xml);
  reader.readNextStartElement();
  const int before = symbol.CountPins();
  ReadXmlPin(reader, &symbol);
  tPinRead result;
  result.warnings = reader.GetWarnings();
  result.error = reader.hasError() ? reader.errorString() : QString();
  // The count tells whether a pin was added at all. Taking the first child finds the new pin
  // because each caller passes a symbol that was empty before.
  if (symbol.CountPins() > before)
    result.pin = static_cast<oPin*>(symbol.GetChildren().First());
  return result;
}

// A library drawing editing one symbol, with the pin layers shown.
struct tSymbolDrawing {
  tSymbolDrawing()
  {
    drawing.InitNewDrawing(QStringLiteral("l"), emLibrary);
    symbol = AddSymbol(*drawing.GetLibrary(), QStringLiteral("S"));
    drawing.SetCurrentObject(symbol);
    cLayerInfo& layers = drawing.GetSettings().GetLayerInfo();
    // The OR sets the four low bits and leaves the other flag bits alone. The drawing tests expect
    // calls on exactly these three layers.
    for (int layer : {93, 94, 95})
      layers.flags[layer] |= 0x0F;
  }
  // Runs before the members are destroyed, so the drawing has let go of its current object by the
  // time it is torn down.
  ~tSymbolDrawing() { drawing.SetCurrentObject(nullptr); }
  // Pins go to the origin with both texts visible, so the expected coordinates below follow from
  // the length alone. The symbol holds the pin; the returned pointer is for looking at it.
  oPin* AddPin(const QString& name, int length, int function, int direction = pdIo, cRotation rotation = cRotation())
  {
    auto* pin = new oPin(symbol);
    pin->Set(0, 0, direction, length, rotation, function, pvBoth, 0, name);
    symbol->Insert(pin);
    return pin;
  }
  QStringList Drawn(oPin* pin)
  {
    tRecordingDevice device;
    device.mode = 3;
    pin->Draw(device, &drawing.GetSettings(), IdentityTransformation);
    return device.Kinds();
  }

  oDrawing drawing;
  oSymbol* symbol = nullptr;
};

} // namespace o_pin_test

using namespace o_pin_test;

// A value equal to its default is dropped on writing and any other keyword comes back as it was
// read. The lower case name a is stored, and written, as A.
TEST(PinXml, DefaultsAreLeftOutAndEveryKeywordRoundTrips)
{
  oSymbol symbol;
  tPinRead plain = ReadPin(QStringLiteral("<pin name=\"a\" x=\"1.27\" y=\"0\"/>"), symbol);
  ASSERT_TRUE(plain.pin) << plain.error.toStdString();
  EXPECT_TRUE(plain.warnings.isEmpty());
  EXPECT_EQ(plain.pin->GetName(), QStringLiteral("A"));
  EXPECT_EQ(plain.pin->GetVisible(), pvBoth);
  EXPECT_EQ(plain.pin->GetLength(), plLong);
  EXPECT_EQ(plain.pin->GetDirection(), pdIo);
  EXPECT_EQ(plain.pin->GetFunction(), pfNone);
  EXPECT_EQ(plain.pin->GetSwapLevel(), 0);
  EXPECT_EQ(plain.pin->GetRotation().word, 0);
  EXPECT_EQ(TestObjects::WrittenXml(*plain.pin), QStringLiteral("<pin name=\"A\" x=\"1.27\" y=\"0\"/>\n"));

  struct Case {
    const char* attribute;
    const char* const* words;
    int defaultIndex;
  };
  const Case tables[] = {{"visible", PinVisibleWords, pvBoth},
                         {"length", PinLengthWords, plLong},
                         {"direction", PinDirectionWords, pdIo},
                         {"function", PinFunctionWords, pfNone}};
  // Each word table ends with a null entry. The word's index is compared with the default's enum
  // value, so the words have to stand in enum order for this check to work.
  for (const Case& c : tables)
    for (int i = 0; c.words[i]; ++i) {
      SCOPED_TRACE(testing::Message() << c.attribute << "=" << c.words[i]);
      oSymbol owner;
      const QString attribute = QStringLiteral(" %1=\"%2\"").arg(QLatin1String(c.attribute), QLatin1String(c.words[i]));
      const tPinRead read = ReadPin(QStringLiteral("<pin name=\"P\" x=\"0\" y=\"0\"%1/>").arg(attribute), owner);
      ASSERT_TRUE(read.pin);
      EXPECT_TRUE(read.warnings.isEmpty());
      const QString expected = i == c.defaultIndex ? QString() : attribute;
      EXPECT_EQ(TestObjects::WrittenXml(*read.pin), QStringLiteral("<pin name=\"P\" x=\"0\" y=\"0\"%1/>\n").arg(expected));
    }
  oSymbol owner;
  // Keywords are matched with their case: LONG in capitals fits no word, so one warning names it
  // and the length stays at its default.
  const tPinRead wrong = ReadPin(QStringLiteral("<pin name=\"P\" x=\"0\" y=\"0\" length=\"LONG\"/>"), owner);
  ASSERT_TRUE(wrong.pin);
  EXPECT_EQ(wrong.warnings, QStringList{QStringLiteral("line 1: invalid value 'LONG' for attribute 'length' in tag <pin>")});
  EXPECT_EQ(wrong.pin->GetLength(), plLong);

  // A position beyond the drawing area is refused like any bad value: the pin stays at
  // the origin.
  oSymbol far;
  const tPinRead outside = ReadPin(QStringLiteral("<pin name=\"P\" x=\"2500\" y=\"-2000.1\"/>"), far);
  ASSERT_TRUE(outside.pin);
  EXPECT_EQ(outside.warnings.size(), 2);
  // Starting at 1 shows that GetCenter really wrote the zeros. The two warnings before come from x
  // and y being refused separately.
  int32_t x = 1, y = 1;
  outside.pin->GetCenter(x, y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
}

// A full turn is 4096, so R90 gives 1024 and R270 gives 3072. R45 and x are refused with one
// warning and leave 0, yet the swap level beside them is still read. Reading keeps the mirror bit
// of MR90, unlike Rotate in the next test.
TEST(PinXml, RotationsTurnByRightAnglesOnly)
{
  struct Case {
    const char* rot;
    uint16_t word;
    bool warned;
  };
  const Case cases[] = {{"R90", 1024, false}, {"R270", 3072, false}, {"R45", 0, true}, {"MR90", 0x1000 | 1024, false},
                        {"x", 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rot);
    oSymbol symbol;
    const tPinRead read =
      ReadPin(QStringLiteral("<pin name=\"P\" x=\"0\" y=\"0\" rot=\"%1\" swaplevel=\"2\"/>").arg(QLatin1String(c.rot)), symbol);
    ASSERT_TRUE(read.pin);
    EXPECT_EQ(read.pin->GetRotation().word, c.word);
    EXPECT_EQ(read.pin->GetSwapLevel(), 2);
    EXPECT_EQ(read.warnings.size(), c.warned ? 1 : 0);
  }
}

// Mirroring swaps 0 and 2048, as a horizontal pin then points the other way, and leaves the
// upright 1024 as it is. 3072 + 1024 = 4096 wraps to 0. A turn of 512 is half a right angle and
// changes nothing.
TEST(Pin, MirroringFlipsHorizontalPinsAndNeverLeavesThemMirrored)
{
  struct Case {
    uint16_t own, turn, result;
  };
  const Case cases[] = {
    {0, cRotation::MirrorBit, 2048}, {1024, cRotation::MirrorBit, 1024}, {2048, cRotation::MirrorBit, 0},
    {0, 1024, 1024},                 {3072, 1024, 0},                    {0, 512, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.own << " by " << c.turn);
    oPin pin;
    pin.SetRotation(cRotation(c.own));
    pin.Rotate(cRotation(c.turn));
    EXPECT_EQ(pin.GetRotation().word, c.result);
  }
  oPin pin;
  pin.SetPosition(100, 200);
  const cTransformation mirror(cRotation(cRotation::MirrorBit), 0, 0);
  // Position and rotation change together: x flips its sign, y stays and 0 becomes 2048. A null
  // transformation also counts as success.
  EXPECT_TRUE(pin.Transform(&mirror));
  int32_t x, y;
  pin.GetCenter(x, y);
  EXPECT_EQ(x, -100);
  EXPECT_EQ(y, 200);
  EXPECT_EQ(pin.GetRotation().word, 2048);
  EXPECT_TRUE(pin.Transform(nullptr));
}

TEST(Pin, ShorteningKeepsTheInnerEndWithUndo)
{
  auto* library = new oLibrary;
  tUndoableDrawing d(library);
  oSymbol* symbol = AddSymbol(*library, QStringLiteral("S"));
  auto* pin = new oPin(symbol);
  pin->Set(0, 0, pdIo, plLong, cRotation(), pfNone, pvBoth, 0, QStringLiteral("P"));
  symbol->Insert(pin);
  EXPECT_EQ(pin->GetLineBox(), cBox(0, 0, 2438400, 0));
  // The pin's own position gives way, not its inner end: 2438400 less the short length 812800 puts
  // the start at 1625600. Undo therefore has to restore the position along with the length.
  d.Step([&] { pin->ChangeLength(plShort); });
  EXPECT_EQ(pin->GetLength(), plShort);
  EXPECT_EQ(pin->GetLineBox(), cBox(1625600, 0, 2438400, 0));
  d.Undo();
  EXPECT_EQ(pin->GetLength(), plLong);
  EXPECT_EQ(pin->GetLineBox(), cBox(0, 0, 2438400, 0));
  // Turned upwards the pin moves up.
  pin->SetRotation(cRotation(1024));
  d.Step([&] { pin->ChangeLength(plPoint); });
  // A point has no length, so both ends fall on the old inner end and the box shrinks to (0,
  // 2438400).
  EXPECT_EQ(pin->GetLineBox(), cBox(0, 2438400, 0, 2438400));
}

TEST(Pin, BoxesAndTheDisplayedName)
{
  tSymbolDrawing s;
  oPin* pin = s.AddPin(QStringLiteral("VCC@2"), plLong, pfNone);
  pin->SetVisible(pvPad);
  EXPECT_EQ(pin->GetBoundingBox(), cBox(-1381760, -601472, 3187200, 601472));
  EXPECT_EQ(pin->GetExtent(), cBox(0, -341376, 2438400 + 633984, 341376));
  EXPECT_EQ(pin->GetDisplayName(), QStringLiteral("VCC"));
  s.drawing.GetSettings().cutPinNameSuffixes = false;
  EXPECT_EQ(pin->GetDisplayName(), QStringLiteral("VCC@2"));
  // Lookup goes by the full name whatever the display cuts off, so VCC alone finds nothing.
  EXPECT_EQ(s.symbol->FindPin(QStringLiteral("VCC@2")), pin);
  EXPECT_EQ(s.symbol->FindPin(QStringLiteral("VCC")), nullptr);
  pin->SetVisible(pvBoth);
  EXPECT_GT(pin->GetBoundingBox().right, 3187200) << "the name widens the box";
  pin->SetRotation(cRotation(2048));
  // Half a turn mirrors the extent about the origin. Its size is unchanged although the name is
  // visible by now: the name counts for the bounding box but not for the extent.
  EXPECT_EQ(pin->GetExtent(), cBox(-2438400 - 633984, -341376, 0, 341376));
}

TEST(Pin, DrawsItsLineMarksAndTexts)
{
  struct Case {
    const char* what;
    int length, function, direction;
    QStringList kinds;
  };
  const Case cases[] = {
    {"long", plLong, pfNone, pdIo, {"Text@95", "Text@93", "Line@94", "Circle@93"}},
    {"dot", plShort, pfDot, pdIo, {"Text@95", "Text@93", "Circle@94", "Line@94", "Circle@93"}},
    {"point clock", plPoint, pfClock, pdIo, {"Text@95", "Text@93", "Line@94", "Line@94", "Circle@93"}},
    {"not connected", plShort, pfNone, pdNc, {"Text@95", "Text@93", "Line@94", "Line@94", "Line@94", "Circle@93"}},
    {"not connected point", plPoint, pfNone, pdNc, {"Text@95", "Text@93", "Circle@93"}},
  };
  // The kinds are compared in drawing order. A dot puts a circle before the line, and a pin that
  // is not connected has two more lines, except at point length, where no line is left.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tSymbolDrawing s;
    oPin* pin = s.AddPin(QStringLiteral("P"), c.length, c.function, c.direction);
    EXPECT_EQ(s.Drawn(pin), c.kinds);
  }
  // The name starts beyond the inner end, centred on the line; annotations can be left out.
  tSymbolDrawing s;
  oPin* pin = s.AddPin(QStringLiteral("P@1"), plLong, pfNone);
  s.drawing.GetSettings().hidePinAnnotations = true;
  tRecordingDevice device;
  device.mode = 3;
  pin->Draw(device, &s.drawing.GetSettings(), cTransformation(cRotation(), 1000, 0));
  // Hiding annotations removes both calls on layer 93, the text and the circle.
  ASSERT_EQ(device.Kinds(), (QStringList{"Text@95", "Line@94"}));
  EXPECT_EQ(device.calls[0].text, QStringLiteral("P"));
  // The transformation's 1000 plus the length gives the inner end, and the name starts 748800
  // further on.
  EXPECT_EQ(device.calls[0].x, 1000 + 2438400 + 748800);
  EXPECT_EQ(device.calls[0].y, -243840);
  EXPECT_EQ(device.calls[1].a, 1000 + 2438400);
}

TEST(Pin, PaintRollerRefusesATakenName)
{
  cMessageAnswers answers;
  tSymbolDrawing s;
  s.AddPin(QStringLiteral("A"), plLong, pfNone);
  oPin* b = s.AddPin(QStringLiteral("B"), plLong, pfNone);
  // Mark decides which fields of the record count. The taken name is refused with a message and a
  // false result, but the direction marked beside it is still set, so false does not mean that the
  // pin is unchanged.
  PrimitiveAttributeValues record;
  record.Mark(pkName);
  record.name = QStringLiteral("A");
  record.Mark(pkDirection);
  record.direction = pdPwr;
  EXPECT_FALSE(b->ApplyPaintRoller(record));
  EXPECT_EQ(answers.Texts(), QStringList{QStringLiteral("Pin name 'A' already exists!")});
  EXPECT_EQ(b->GetName(), QStringLiteral("B"));
  EXPECT_EQ(b->GetDirection(), pdPwr) << "the rest applies";
  PrimitiveAttributeValues filled;
  b->GetProperties(filled);
  EXPECT_EQ(filled.direction, pdPwr);
  EXPECT_TRUE(filled.Has(pkVisible));
  EXPECT_EQ(b->GetInfoText(), QStringLiteral("Pin: B, pwr, 0"));
}

// The answer is true only for the pin that a reference in a segment of the current sheet names.
// Without a window or a current sheet it is false, even though the reference exists.
TEST(Pin, IsConnectedOnTheCurrentSheetThroughAPinReference)
{
  auto* schematic = new oSchematic;
  tUndoableDrawing d(schematic);
  auto* sheet = new oSheet(schematic);
  schematic->Insert(sheet);
  auto* net = new oNet(sheet);
  sheet->Insert(net);
  auto* segment = new oSegment(net);
  net->Insert(segment);
  oPin pin, other;
  oInstance instance;
  auto* reference = new oPinRef(segment);
  reference->Set(&instance, &pin);
  segment->Insert(reference);
  EXPECT_FALSE(IsPinConnectedOnSheet(&instance, &pin, &d.window)) << "no current sheet";
  d.drawing.SetCurrentObject(sheet);
  EXPECT_TRUE(IsPinConnectedOnSheet(&instance, &pin, &d.window));
  EXPECT_FALSE(IsPinConnectedOnSheet(&instance, &other, &d.window));
  EXPECT_FALSE(IsPinConnectedOnSheet(&instance, &pin, nullptr));
  // Lets go of the sheet while it still exists, before the drawing is torn down.
  d.drawing.SetCurrentObject(nullptr);
}
