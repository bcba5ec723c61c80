/*
 * Checks how an oInstance draws itself, measures itself, reports cross references and passes
 * visitors on. Each test builds its own tRelay, a small schematic with one coil and two contacts,
 * and changes it through the fixture's helpers or the model directly. The results are read from
 * the calls noted by a tRecordingDevice, from the lists the instance fills, or from the names a
 * tNamingVisitor gathers. Contact line, frame and variant are absent at first, so a test adds just
 * those it needs. Cached sheet data has to be cleared after direct changes.
 */
#include "model/o_instan.h"

#include "geometry/decomposer.h"
#include "kelvorc.h"
#include "model/o_attribute.h"
#include "model/o_frame.h"
#include "model/o_text.h"
#include "model/o_variant.h"
#include "model/o_wire.h"
#include "optionvariables.h"

#include "recording_device.h"
#include "test_schematic.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <memory>

namespace o_instan_draw_test {

using TestObjects::tRecordingDevice;
using TestObjects::tScopedValue;
using TestSchematic::tSchematicDrawing;

// The contact line of the sheet, and a frame 100 mm wide and 80 mm high without
// borders, of four columns (25 mm) and four rows (20 mm).
constexpr int32_t kLine = 16000000;

// A relay K: coil gate "1" (must) whose symbol has one wire from (-1 mm, -0.5 mm) to
// (1 mm, 0.5 mm); contact gates "2" at (8 mm, 0) and "3" at (16 mm, 0) (can), whose symbol
// has a wire and a ">XREF" text of 1.778 mm on layer 94. K1's coil sits at (10 mm, 0),
// its contact 2 at (53 mm, 47 mm); contact 3 is not placed.
struct tRelay : tSchematicDrawing {
  // Shortcuts to objects of the drawing built by the constructor. The fixture frees none of them
  // itself.
  oSymbol* coilSymbol;
  oSymbol* contactSymbol;
  oGate* coil;
  oGate* contact2;
  oGate* contact3;
  oPart* k1;
  oInstance* coilInstance;
  oInstance* contactInstance;

  // Builds from the bottom up, since each step needs the one before: symbols, then gates that use
  // them, then the part, then its placed instances. Both contact gates share one symbol, so the
  // cross reference text inserted there serves both.
  tRelay()
  {
    oDevice* device = AddDevice(QStringLiteral("K"));
    oLibrary* library = device->GetDeviceSet()->GetLibrary();
    coilSymbol = AddWireSymbol(library, QStringLiteral("COIL"));
    contactSymbol = AddWireSymbol(library, QStringLiteral("CONTACT"));
    auto* xref = new oText(contactSymbol);
    xref->Set(0, 0, 568960, 8, 0, cRotation(), 94, QStringLiteral(">XREF"), 0);
    contactSymbol->Insert(xref);
    coil = AddGate(device->GetDeviceSet(), QStringLiteral("1"), coilSymbol, addMust);
    contact2 = AddGate(device->GetDeviceSet(), QStringLiteral("2"), contactSymbol, addCan);
    contact2->SetPosition(2560000, 0);
    contact3 = AddGate(device->GetDeviceSet(), QStringLiteral("3"), contactSymbol, addCan);
    contact3->SetPosition(5120000, 0);
    k1 = AddPart(QStringLiteral("K1"), device);
    coilInstance = Place(k1, QStringLiteral("1"), 3200000, 0, cRotation());
    contactInstance = Place(k1, QStringLiteral("2"), 16960000, 15040000, cRotation());
  }
  oSymbol* AddWireSymbol(oLibrary* library, const QString& name)
  {
    auto* symbol = new oSymbol(library);
    symbol->SetName(name);
    library->Insert(symbol);
    auto* wire = new oWire(symbol);
    // The wire is diagonal, so a turn of the symbol shows in its end points. Its width of 0 tells
    // it apart from the strokes of the unpopulated mark, which have a real width.
    wire->Set(-320000, -160000, 320000, 160000, 0, 94, 0);
    symbol->Insert(wire);
    return symbol;
  }
  void AddContactLine()
  {
    auto* text = new oText(Sheet());
    text->Set(0, kLine, 254000, 8, 0, cRotation(), 97, QStringLiteral(">CONTACT_XREF"), 0);
    Sheet()->Insert(text);
    // The text was inserted directly and not through Step, so the caches are cleared by hand to
    // let the next query find the contact line.
    drawing.GetSettings().ClearCaches();
  }
  void AddFrame()
  {
    auto* frame = new oFrame(Sheet());
    frame->Set(0, 0, 32000000, 25600000, 97, 4, 4, 0);
    Sheet()->Insert(frame);
    drawing.GetSettings().ClearCaches();
  }
  // Makes LITE the current variant and gives K1 an entry that is not populated in it. The entry is
  // initialised before it is added, and the adding runs as a Step of the drawing.
  void LeaveOut()
  {
    auto* definition = new oVariantDef(Schematic());
    definition->SetName(QStringLiteral("LITE"));
    Schematic()->Insert(definition);
    drawing.GetSettings().currentVariant = QStringLiteral("LITE");
    auto* entry = new oVariant(nullptr);
    entry->Init(definition, false, QString(), QString());
    Step([&] { drawing.AddObject(entry, k1, nullptr); });
  }
  // Draws the instance on a fresh device that stands for the screen or a printer.
  std::unique_ptr<tRecordingDevice> Draw(oInstance* instance, bool screen = true)
  {
    auto device = std::make_unique<tRecordingDevice>();
    // Mode 0 stands for the screen and 1 for a printer; the origin cross depends on it.
    device->mode = screen ? 0 : 1;
    device->drawEverything = true;
    instance->Draw(*device, &drawing.GetSettings(), IdentityTransformation);
    return device;
  }
};

// The two thin lines crossing at the point, among the lines of width 0 on layer 94.
int OriginCrosses(const tRecordingDevice& device, int32_t x, int32_t y)
{
  // Gives 2 for a complete cross and 0 for none. Each stroke reaches 162560 units, 0.508 mm, to
  // both sides of the point. In a recorded line, x and y are the start, a and b the end, and ratio
  // is the width.
  int count = 0;
  for (const auto& line : device.Of(QStringLiteral("Line")))
    if (line.ratio == 0 && line.layer == 94 &&
        ((line.x == x - 162560 && line.y == y && line.a == x + 162560 && line.b == y) ||
         (line.x == x && line.y == y - 162560 && line.a == x && line.b == y + 162560)))
      ++count;
  return count;
}

// Removes the setting again after the test.
struct tMarkScaling {
  explicit tMarkScaling(double scale) { KelvoRc.SetDouble(QStringLiteral("Option.UnpopulatedMarkScaling"), scale); }
  // The setting is removed rather than put back to an earlier value, so two of these objects must
  // not overlap.
  ~tMarkScaling() { KelvoRc.Remove(QStringLiteral("Option.UnpopulatedMarkScaling")); }
};

// The type names of the objects a walk visits, in order.
class tNamingVisitor : public cDecomposer
{
public:
  // Appends what tells objects of one type apart: the string of a text, the width of a wire, the
  // name of a gate. That way "Wire 0" is the symbol's wire and "Wire 128000" a stroke of the mark.
  bool Visit(oAny* object, const cTransformation& transformation) override
  {
    QString name = object->GetTypeName();
    if (const oText* text = object->ToText())
      name += QLatin1Char(' ') + text->GetText();
    if (const oWire* wire = object->ToWire())
      name += QStringLiteral(" %1").arg(wire->width);
    if (const oGate* gate = object->ToGate())
      name += QLatin1Char(' ') + gate->GetName();
    visited << name;
    return true;
  }
  QStringList visited;
};

} // namespace o_instan_draw_test

using namespace o_instan_draw_test;

TEST(InstanceDrawing, TheSymbolFollowsThePlacementAndTheOriginCrossShowsOnlyOnTheScreen)
{
  tRelay s;
  s.coilInstance->SetPlacement(3200000, 640000, cRotation(1024));
  const auto screen = s.Draw(s.coilInstance);
  EXPECT_EQ(OriginCrosses(*screen, 3200000, 640000), 2);
  bool turned = false;
  // A rotation of 1024 is 90 degrees and takes (x, y) to (-y, x). The wire's start (-320000,
  // -160000) becomes (160000, -320000), and the placement is added to that. The other end follows
  // the same way.
  for (const auto& line : screen->Of(QStringLiteral("Line")))
    turned |= line.x == 3200000 + 160000 && line.y == 640000 - 320000 && line.a == 3200000 - 160000 &&
              line.b == 640000 + 320000;
  EXPECT_TRUE(turned) << "the symbol's wire is drawn turned by 90 degrees about the origin";

  EXPECT_EQ(OriginCrosses(*s.Draw(s.coilInstance, false), 3200000, 640000), 0) << "not on a printer";
  {
    tScopedValue<bool> off(CachedOptions.showPartOrigins, false);
    EXPECT_EQ(OriginCrosses(*s.Draw(s.coilInstance), 3200000, 640000), 0);
  }
  // Clearing bit 0x04 hides layer 94. The cross is drawn on that layer and has to vanish with it.
  s.drawing.GetSettings().GetLayerInfo().flags[94] &= ~0x04;
  EXPECT_EQ(OriginCrosses(*s.Draw(s.coilInstance), 3200000, 640000), 0) << "not with the symbols hidden";
}

TEST(InstanceDrawing, ContactsShowBelowTheCoilOnlyOnSheetsWithAContactLine)
{
  tRelay s;
  oInstance::tXrefList none;
  // Without a contact line the call reports false and leaves the list untouched, and the coil
  // symbol has no text of its own that could be drawn.
  EXPECT_FALSE(s.coilInstance->DrawXrefs(&none, nullptr, IdentityTransformation));
  EXPECT_TRUE(none.empty());
  EXPECT_TRUE(s.Draw(s.coilInstance)->Of(QStringLiteral("Text")).empty());

  s.AddContactLine();
  oInstance::tXrefList xrefs;
  ASSERT_TRUE(s.coilInstance->DrawXrefs(&xrefs, nullptr, IdentityTransformation));
  // The gate without a placed instance is listed as well; it only lacks a label.
  ASSERT_EQ(xrefs.size(), 2u);
  // Each contact gate stands at (X, V - G.x), its label at (X + G.y, V - size / 2 - G.x).
  const struct {
    const char* gate;
    int32_t y;
    const char* label; // null: not placed
  } expected[] = {{"2", kLine - 2560000, "/1.??"}, {"3", kLine - 5120000, nullptr}};
  for (size_t i = 0; i < xrefs.size(); ++i) {
    int32_t x = 0, y = 0;
    xrefs[i].gate->GetCenter(x, y);
    EXPECT_EQ(xrefs[i].gate->GetName(), QLatin1String(expected[i].gate));
    EXPECT_EQ(tPoint(x, y), tPoint(3200000, expected[i].y)) << i;
    if (!expected[i].label) {
      EXPECT_FALSE(xrefs[i].label) << i;
      continue;
    }
    ASSERT_TRUE(xrefs[i].label) << i;
    EXPECT_EQ(xrefs[i].label->GetText(), QLatin1String(expected[i].label));
    xrefs[i].label->GetCenter(x, y);
    // The text size is 568960, so half of it is 284480, and the label's y is 16000000 - 284480 -
    // 2560000 = 13155520. G.y is 0 here, which leaves x at the coil's own 3200000.
    EXPECT_EQ(tPoint(x, y), tPoint(3200000, kLine - 284480 - 2560000));
    EXPECT_EQ(xrefs[i].label->GetAlignment(), int(alBottomLeft));
    EXPECT_EQ(xrefs[i].label->Parent(), s.coilInstance);
  }

  // Drawn, the label shows where contact 2 is, in the frame's field once there is one.
  s.AddFrame();
  // Kept as a copy, because the device that recorded the calls is gone after this statement while
  // the iterator below still points into the list.
  const auto texts = s.Draw(s.coilInstance)->Of(QStringLiteral("Text"));
  const auto label = std::find_if(texts.begin(), texts.end(), [](const auto& call) { return call.text.startsWith('/'); });
  ASSERT_NE(label, texts.end());
  // Column 3, since 16960000 / 8000000 is 2.12, and row B, since rows count from the top:
  // (25600000 - 15040000) / 6400000 is 1.65. Before the frame existed both places showed a
  // question mark.
  EXPECT_EQ(label->text, QStringLiteral("/1.3B"));
  EXPECT_EQ(tPoint(label->x, label->y), tPoint(3200000, kLine - 284480 - 2560000));
  EXPECT_EQ(label->a, 568960);

  // A contact gate draws no contacts of its own: its one label is its own ">XREF" text,
  // which tells where the coil is, at the text's place.
  int labels = 0;
  for (const auto& call : s.Draw(s.contactInstance)->Of(QStringLiteral("Text"))) {
    if (!call.text.startsWith('/'))
      continue;
    ++labels;
    EXPECT_EQ(call.text, s.coilInstance->GetXrefLabel());
    EXPECT_EQ(tPoint(call.x, call.y), tPoint(16960000, 15040000));
  }
  EXPECT_EQ(labels, 1);
}

TEST(InstanceDrawing, AContactTellsWhereItsCoilIsButNotWhileShownBelowTheCoil)
{
  // The first gate that must be placed is the coil; only its place counts.
  const struct {
    const char* what;
    int coilLevel, contact3Level;
    const char* attribute; // the part's own XREF attribute, null: none
    bool coilLabel;        // the answer is the coil's label; else the attribute (null: none)
  } cases[] = {
      {"the placed coil", addMust, addCan, "own", true},
      {"the first must gate is not placed", addCan, addMust, nullptr, false},
      {"without a placed coil the part's attribute", addCan, addCan, "own", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new relay for each case, as the add levels and the attribute are changed for good.
    tRelay s;
    s.AddFrame();
    // The levels decide which gate passes for the coil. In the second case that is contact 3,
    // which has no instance, so the placed gate "1" does not help. In the first case the placed
    // coil wins over the part's own attribute.
    s.coil->SetAddLevel(c.coilLevel);
    s.contact3->SetAddLevel(c.contact3Level);
    if (c.attribute)
      s.Step([&] { s.k1->SetAttribute(QStringLiteral("XREF"), QLatin1String(c.attribute), QString()); });
    const QString answer = s.k1->GetTextVariable(QStringLiteral("XREF"), nullptr, false);
    if (c.coilLabel)
      EXPECT_EQ(answer, s.coilInstance->GetXrefLabel());
    else if (c.attribute)
      EXPECT_EQ(answer, QLatin1String(c.attribute));
    else {
      EXPECT_TRUE(s.k1->GetOwnTextVariable(QStringLiteral("XREF")).isNull());
      // Nothing of the part's own: its schematic asks the drawing, which knows no XREF.
      EXPECT_EQ(answer, QString("")) << answer.toStdString();
    }
  }

  // Below the coil each contact shows only the place of its own instance.
  tRelay s;
  // The frame is what makes the two labels differ. Without it both instances would give the same
  // label with question marks, and the checks below could not tell them apart.
  s.AddFrame();
  s.AddContactLine();
  const QString coilLabel = s.coilInstance->GetXrefLabel();
  const QString contactLabel = s.contactInstance->GetXrefLabel();
  ASSERT_NE(coilLabel, contactLabel);
  QStringList shown;
  // The contact symbol carries the ">XREF" text, which normally resolves to the place of the coil.
  // Below the coil that would only repeat the coil's own position, so it must not appear there.
  for (const auto& call : s.Draw(s.coilInstance)->Of(QStringLiteral("Text")))
    shown << call.text;
  EXPECT_TRUE(shown.contains(contactLabel)) << shown.join('|').toStdString();
  EXPECT_FALSE(shown.contains(coilLabel)) << shown.join('|').toStdString();
  // The context is the coil's again afterwards: the contact's own instance still shows it.
  EXPECT_EQ(s.contactInstance->GetTextVariable(QStringLiteral("XREF"), nullptr, false), coilLabel);
}

TEST(InstanceDrawing, TheCrossReferenceLabelFollowsTheFormatAndTheFrame)
{
  tRelay s;
  // The sheet number is used twice, around column and row. The scoped value puts the former format
  // back at the end of the test.
  tScopedValue<QString> format(OptionVariables.xrefPartFormat.text, QStringLiteral("%S:%C%R/%S"));
  // The literal is split because two question marks followed by a slash form a trigraph, which
  // older language standards turn into a backslash.
  EXPECT_EQ(s.contactInstance->GetXrefLabel(), QStringLiteral("1:?" "?/1"));
  // Starts at -1 so that the zeros prove the call wrote both values; 0 means that the sheet has no
  // frame.
  int column = -1, row = -1;
  s.contactInstance->GetFramePosition(column, row);
  EXPECT_EQ(column, 0);
  EXPECT_EQ(row, 0);
  s.AddFrame();
  // The fields are 8000000 wide and 6400000 high, with rows counted from the top. The second and
  // third point lie just inside opposite corners. The last one lies outside the frame to the upper
  // left and is drawn to the nearest field, 1 and 1.
  const struct {
    int32_t x, y;
    int column, row;
  } cases[] = {
    {16960000, 15040000, 3, 2}, {100, 25599999, 1, 1}, {31999999, 1, 4, 4}, {-5000000, 40000000, 1, 1},
  };
  for (const auto& c : cases) {
    s.contactInstance->SetPlacement(c.x, c.y, cRotation());
    // A plain move tells no one: the frame cells are computed anew.
    s.drawing.GetSettings().ClearCaches();
    s.contactInstance->GetFramePosition(column, row);
    EXPECT_EQ(column, c.column) << c.x << "," << c.y;
    EXPECT_EQ(row, c.row) << c.x << "," << c.y;
  }
  // The loop ended outside the frame, so the contact goes back to its first place before the label
  // is checked.
  s.contactInstance->SetPlacement(16960000, 15040000, cRotation());
  s.drawing.GetSettings().ClearCaches();
  EXPECT_EQ(s.contactInstance->GetXrefLabel(), QStringLiteral("1:3B/1"));
}

TEST(InstanceDrawing, APartLeftOutOfTheVariantIsCrossedOutAtTheScaleOfTheSetting)
{
  tRelay s;
  // The vector owns the strokes, which have no parent in the drawing.
  std::vector<std::unique_ptr<oWire>> wires;
  s.coilInstance->DrawUnpopulatedMark(&wires, nullptr, nullptr);
  EXPECT_TRUE(wires.empty()) << "a populated part has no mark";
  s.LeaveOut();
  const cBox box = s.coilSymbol->GetBoundingBox();
  ASSERT_FALSE(box.IsEmpty());
  // The scale multiplies both the stroke width and the box about its centre. An edge at 2 * left -
  // centre lies twice as far from the centre as left does: with a centre of 0, -320000 becomes
  // -640000.
  const struct {
    double scale;
    int32_t width;
    cBox crossed; // in symbol coordinates
  } cases[] = {
    {1, 128000, box},
    {2, 256000,
     cBox(2 * box.left - box.GetCenterX(), 2 * box.bottom - box.GetCenterY(), 2 * box.right - box.GetCenterX(),
          2 * box.top - box.GetCenterY())},
  };
  for (const auto& c : cases) {
    tMarkScaling scaling(c.scale);
    // Emptied so that the count below covers this scale alone.
    wires.clear();
    s.coilInstance->DrawUnpopulatedMark(&wires, nullptr, nullptr);
    ASSERT_EQ(wires.size(), 2u) << c.scale;
    // The strokes are pulled in by half their width, so that their thickness stays within the
    // crossed box. At scale 1 that is 64000. The coil stands at x = 3200000 and y = 0, so only the
    // horizontal edges get an offset.
    const int32_t h = c.width / 2;
    const int32_t l = c.crossed.left + 3200000 + h, r = c.crossed.right + 3200000 - h;
    const int32_t b = c.crossed.bottom + h, t = c.crossed.top - h;
    EXPECT_EQ(tPoint(wires[0]->x1, wires[0]->y1), tPoint(l, b)) << c.scale;
    EXPECT_EQ(tPoint(wires[0]->x2, wires[0]->y2), tPoint(r, t)) << c.scale;
    EXPECT_EQ(tPoint(wires[1]->x1, wires[1]->y1), tPoint(l, t)) << c.scale;
    EXPECT_EQ(tPoint(wires[1]->x2, wires[1]->y2), tPoint(r, b)) << c.scale;
    for (const auto& wire : wires) {
      EXPECT_EQ(wire->width, c.width);
      EXPECT_EQ(wire->GetLayer(), 94);
      EXPECT_EQ(wire->Parent(), nullptr);
    }
    // Drawn, the same two strokes.
    int strokes = 0;
    // Only lines of the mark's width count, which leaves out the symbol's wire and the origin
    // cross with their width of 0.
    for (const auto& line : s.Draw(s.coilInstance)->Of(QStringLiteral("Line")))
      strokes += line.ratio == c.width && line.layer == 94;
    EXPECT_EQ(strokes, 2) << c.scale;
  }
  // A scale of zero or below switches the mark off, even though the part is still left out.
  for (double off : {0.0, -1.0}) {
    tMarkScaling scaling(off);
    wires.clear();
    s.coilInstance->DrawUnpopulatedMark(&wires, nullptr, nullptr);
    EXPECT_TRUE(wires.empty()) << off;
  }
}

TEST(InstanceDrawing, TheBoxHoldsSymbolOriginAndAttributesAndTheContactsRoomBelowACoil)
{
  tRelay s;
  const cBox symbol = s.coilSymbol->GetBoundingBox();
  const cBox box = s.coilInstance->GetBoundingBox();
  // The box joins the placed symbol with the origin cross. The wire reaches only 160000 up and
  // down, less than the 162560 of the cross, hence the minimum and maximum on each side.
  EXPECT_EQ(box, cBox(std::min(symbol.left + 3200000, 3200000 - 162560), std::min(symbol.bottom, -162560),
                      std::max(symbol.right + 3200000, 3200000 + 162560), std::max(symbol.top, 162560)));
  EXPECT_TRUE(s.coilInstance->HasValidBox());

  auto* attribute = new oAttribute(s.coilInstance);
  attribute->Set(0, 6400000, 254000, 8, 0, cRotation(), 95, 1, QStringLiteral("NAME"), QString(), 0);
  // Added through the drawing, as this is the change that must drop the box kept by the call
  // above.
  s.Step([&] { s.drawing.AddObject(attribute, s.coilInstance, nullptr); });
  EXPECT_FALSE(s.coilInstance->HasValidBox()) << "a change invalidates the kept box";
  EXPECT_GE(s.coilInstance->GetBoundingBox().top, 6400000);

  s.AddContactLine();
  // Contact 3 lies farthest from the line and needs room even without being placed. Below a coil
  // the gate's x axis runs downwards, so its right edge tells how low the contacts reach.
  const cBox gate = s.contact3->GetBoundingBox();
  const cBox grown = s.coilInstance->GetBoundingBox();
  EXPECT_LE(grown.bottom, kLine - gate.right);
  // The first 3200000 is the coil's x; the room to the right is another 10 mm plus half the top of
  // the gate's box.
  EXPECT_GE(grown.right, 3200000 + 3200000 + gate.top / 2);
  EXPECT_LT(s.contactInstance->GetBoundingBox().right, 16960000 + 3200000) << "only a coil makes room";
}

TEST(InstanceDrawing, ExtentsLeaveTextsOutAndTheBodyBoxAlsoPins)
{
  tRelay s;
  auto* pin = new oPin(s.coilSymbol);
  pin->SetName(QStringLiteral("A"));
  pin->SetPosition(3200000, 0);
  s.coilSymbol->Insert(pin);
  auto* text = new oText(s.coilSymbol);
  text->Set(-6400000, 0, 254000, 8, 0, cRotation(), 95, QStringLiteral(">NAME"), 0);
  s.coilSymbol->Insert(text);
  s.coilInstance->SetPlacement(3200000, 0, cRotation(2048));
  // A rotation of 2048 is half a turn, which leaves the wire's box unchanged because it is
  // symmetric about the origin. Neither pin nor text widens it.
  EXPECT_EQ(s.coilInstance->GetSymbolBodyBox(), cBox(3200000 - 320000, -160000, 3200000 + 320000, 160000));
  // The half turn swaps the sides. The pin's point lands at 3200000 - 3200000 = 0, far left of the
  // wire, and the text at 3200000 + 6400000 = 9600000, which the right edge must stay below.
  const cBox extent = s.coilInstance->GetExtent();
  EXPECT_LT(extent.left, 0) << "the pin turned to the left counts";
  EXPECT_LT(extent.right, 3200000 + 6400000) << "the text does not";
}

TEST(InstanceDrawing, VisitorsMeetSymbolAttributesContactsAndMark)
{
  tRelay s;
  s.AddContactLine();
  s.LeaveOut();
  tNamingVisitor visitor;
  s.coilInstance->Accept(visitor, IdentityTransformation);
  // The order matters at both ends: the instance comes before its contents, and the strokes of the
  // mark come last. The scale setting is not set here, and the strokes have the width of scale 1.
  EXPECT_EQ(visitor.visited.first(), QStringLiteral("Instance"));
  EXPECT_TRUE(visitor.visited.contains(QStringLiteral("Wire 0"))) << visitor.visited.join(u'|').toStdString();
  EXPECT_EQ(visitor.visited.count(QStringLiteral("Gate 2")), 1);
  EXPECT_EQ(visitor.visited.count(QStringLiteral("Gate 3")), 1);
  EXPECT_TRUE(visitor.visited.contains(QStringLiteral("Text /1.??")));
  EXPECT_EQ(visitor.visited.count(QStringLiteral("Wire 128000")), 2);
  EXPECT_EQ(visitor.visited.last(), QStringLiteral("Wire 128000"));

  // A gate without symbol takes no visitor.
  oInstance bare(s.Sheet());
  tNamingVisitor nobody;
  bare.Accept(nobody, IdentityTransformation);
  EXPECT_TRUE(nobody.visited.isEmpty());
}

TEST(InstanceDrawing, AnInstanceOutsideTheVisibleAreaDrawsNothing)
{
  tRelay s;
  // Set up by hand instead of through the fixture's Draw, which turns drawEverything on.
  tRecordingDevice device;
  device.visibleBox = cBox(-1000, -1000, 1000, 1000);
  s.coilInstance->Draw(device, &s.drawing.GetSettings(), IdentityTransformation);
  EXPECT_TRUE(device.calls.empty());
  // This area spans the coil at x = 3200000, whereas the first one ended at 1000, far left of the
  // wire's edge at 2880000. The device can be used again because it has recorded nothing so far.
  device.visibleBox = cBox(3000000, -1000, 3400000, 1000);
  s.coilInstance->Draw(device, &s.drawing.GetSettings(), IdentityTransformation);
  EXPECT_FALSE(device.calls.empty());
}
