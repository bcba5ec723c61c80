/*
 * Tests the pad from its XML element through its drawing, its copper under the design rules and
 * its thermals to its editing with undo. Most tests share tPadSheet, which joins a drawing, a
 * window that keeps the undo record, and a footprint as root. It starts in library mode, where a
 * pad has its nominal size and shape; the tests about rings and shapes by rule switch that mode
 * off first. Drawing is checked by comparing the calls that a recording device collects.
 */
#include "UI/Inspector/PropertySet.h"
#include "autorouter/shapestack.h"
#include "checks/designrules.h"
#include "checks/dfvias.h"
#include "commands/undo.h"
#include "editor/displaydevice.h"
#include "editor/drawwindow.h"
#include "geometry/contour.h"
#include "message_answers.h"
#include "model/o_pad.h"
#include "model/o_smd.h"
#include "model/parsexml.h"
#include "model/properties.h"
#include "primitive_sheet.h"
#include "recording_device.h"
#include "settings.h"
#include "test_objects.h"

#include <gtest/gtest.h>

#include <QString>

#include <algorithm>
#include <cstdlib>
#include <vector>

using TestObjects::mm;
using TestObjects::tPrimitiveSheet;

namespace o_pad_test {

// A package stand-in: it refuses a contact named like another of its contacts.
class tFootprint : public TestObjects::tBox
{
public:
  // The object itself is skipped, so a contact may keep its own name. The comparison is
  // case-sensitive. The const_cast is needed because the iterator takes a non-const list; the loop
  // only reads from it.
  bool AcceptsChild(const oAny* object, const QString& name) const override
  {
    for (cObjectListIterator it(const_cast<cObjectList&>(children)); oAny* child = it.Current(); it.Next())
      if (child != object && child->GetName() == name)
        return false;
    return true;
  }
};

// A drawing in a window whose root is the footprint, with the rules' nominal mode.
struct tPadSheet {
  cMessageAnswers answers;
  oDrawing drawing;
  cDrawWindow window;
  tFootprint* footprint = new tFootprint;
  tPadSheet()
  {
    drawing.InstallRootObject(footprint);
    window.SetDrawing(&drawing);
    Rules().SetLibraryMode(true);
  }
  cDesignRules& Rules() { return *drawing.GetDesignRules(); }
  oPad* Pad(const QString& name, int32_t diameter = 512000, int shape = psRound, uint16_t rotation = 0)
  {
    auto* pad = new oPad(footprint);
    pad->Set(0, 0, diameter, 256000, shape, cRotation(rotation), name, true, true, false);
    footprint->children.InsertBefore(pad, nullptr);
    return pad;
  }
};

// Pads and smds are read as children of one owner, so that name clashes between the two kinds
// show. Returns the reader's error text, or an empty string on success. An element other than a
// pad goes to ReadXmlSmd.
QString ReadPackage(const QString& contacts)
{
  TestObjects::tBox owner;
  cXmlReadContext reader(QStringLiteral("<package>") + contacts + QStringLiteral("</package>"));
  reader.readNextStartElement();
  while (reader.ReadNextXmlChild())
    if (reader.isStartElement())
      (reader.name() == QLatin1String("pad") ? ReadXmlPad : ReadXmlSmd)(reader, &owner);
  return reader.hasError() ? reader.errorString() : QString();
}

} // namespace o_pad_test

using namespace o_pad_test;

TEST(Pad, ReadsAndWritesTheElement)
{
  // Each text is in the writer's form with defaults left out, since it is compared character by
  // character. The second row shows that a drill of 0 is written, while a missing diameter and
  // shape stay missing.
  const char* const written[] = {
      "<pad name=\"A1\" x=\"1.27\" y=\"0\" locked=\"yes\" drill=\"0.8\" diameter=\"1.6\" shape=\"long\" rot=\"R90\" "
      "stop=\"no\" thermals=\"no\" first=\"yes\"/>\n",
      "<pad name=\"1\" x=\"0\" y=\"0\" drill=\"0\"/>\n",
      "<pad name=\"P&amp;Q\" x=\"-2\" y=\"3\" drill=\"1\" shape=\"offset\"/>\n",
  };
  for (const char* xml : written) {
    SCOPED_TRACE(xml);
    tPrimitiveSheet sheet;
    const auto read = TestObjects::ReadIntoBox<oPad>(QString::fromLatin1(xml), *sheet.box, ReadXmlPad,
                                                     [](oAny* object) { return object->ToPad(); });
    ASSERT_NE(read.object, nullptr) << read.error.toStdString();
    EXPECT_TRUE(read.warnings.isEmpty());
    EXPECT_EQ(TestObjects::WrittenXml(*read.object), QString::fromLatin1(xml));
  }
  // An empty error marks the row that must be accepted. In the third row the pad's "a1" is
  // reported as A1 and meets the smd's name: names are put in upper case before the check, and
  // pads and smds share one set of names.
  const struct {
    const char* contacts;
    const char* error;
  } refused[] = {
      {"<pad x=\"0\" y=\"0\" drill=\"1\"/>", "invalid/missing attribute 'name' in tag <pad>"},
      {"<pad name=\"a b\" drill=\"1\"/>", "invalid/missing attribute 'name' in tag <pad>"},
      {"<smd name=\"A1\" x=\"0\" y=\"0\" dx=\"1\" dy=\"1\" layer=\"1\"/><pad name=\"a1\" drill=\"1\"/>",
       "redefinition of name 'A1' in tag <pad>"},
      {"<pad name=\"1\" drill=\"1\"/><pad name=\"1\" drill=\"1\"/>", "redefinition of name '1' in tag <pad>"},
      {"<pad name=\"1\" drill=\"1\"/><pad name=\"2\" drill=\"1\"/>", ""},
  };
  for (const auto& c : refused)
    EXPECT_EQ(ReadPackage(QString::fromLatin1(c.contacts)), QLatin1String(c.error)) << c.contacts;
}

TEST(Pad, RefusedWordsLeaveTheFlagsAtTheirDefaults)
{
  // Stop and thermals are on by default: a word the reader refuses must not turn them
  // off as a "no" would.
  tPrimitiveSheet sheet;
  const auto read = TestObjects::ReadIntoBox<oPad>(
      QStringLiteral("<pad name=\"1\" x=\"0\" y=\"0\" drill=\"1\" stop=\"Yes\" thermals=\"1\" first=\"YES\"/>"),
      *sheet.box, ReadXmlPad, [](oAny* object) { return object->ToPad(); });
  ASSERT_NE(read.object, nullptr) << read.error.toStdString();
  EXPECT_EQ(read.warnings.size(), 3);
  EXPECT_EQ(TestObjects::WrittenXml(*read.object), QStringLiteral("<pad name=\"1\" x=\"0\" y=\"0\" drill=\"1\"/>\n"));
}

TEST(Pad, DrawsTheShapeOfEachLayer)
{
  const struct {
    const char* what;
    int shape;
    const char* kind;
    int32_t x, y, a, b; // Rectangle: centre and size; Line: both ends; Pie: centre and diameter
  } cases[] = {
      {"square", psSquare, "Rectangle", 0, 0, 512000, 512000},
      {"round", psRound, "Pie", 0, 0, 512000, 0},
      {"octagon", psOctagon, "Octagon", 0, 0, 512000, 0},
      {"long", psLong, "Line", -256000, 0, 256000, 0},
      {"offset", psOffset, "Line", 0, 0, 512000, 0},
      {"no outline", 5, "", 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tPadSheet sheet;
    oPad* pad = sheet.Pad(QStringLiteral("1"), 512000, c.shape);
    // Layer by layer: only the top and bottom layers are active.
    sheet.drawing.GetSettings().GetLayerInfo().colour[17] = 0;
    for (int l = 2; l <= 15; ++l)
      sheet.drawing.GetSettings().GetLayerInfo().flags[l] &= ~0x02;
    TestObjects::tRecordingDevice device;
    pad->Draw(device, pad->GetDrawingSettings(), IdentityTransformation);
    std::vector<TestObjects::tDrawCall> copper;
    for (const auto& call : device.calls)
      if (call.layer == 1 || call.layer == 16)
        copper.push_back(call);
    TestObjects::tOwnedContours contours(NewContour(4096));
    // Shape 5 has neither copper nor an outline; the continue keeps the loop from reading
    // copper[0] of an empty list.
    if (!*c.kind) {
      EXPECT_TRUE(copper.empty());
      EXPECT_FALSE(pad->AddToPolygonCalculator(*contours, 0, 1, 0));
      continue;
    }
    ASSERT_EQ(copper.size(), 2u);
    EXPECT_EQ(copper[0].kind, QLatin1String(c.kind));
    EXPECT_EQ(copper[0].x, c.x);
    EXPECT_EQ(copper[0].y, c.y);
    EXPECT_EQ(copper[0].a, c.a);
    EXPECT_EQ(copper[0].b, c.b);
    if (copper[0].kind == QLatin1String("Line")) {
      EXPECT_EQ(copper[0].ratio, 512000); // the width
    }
    // The outline for a polygon calculation spans what is drawn.
    ASSERT_TRUE(pad->AddToPolygonCalculator(*contours, 0, 1, 0));
    const cBox box = contours->GetBoundingBox(true);
    // The edges are the line's ends plus half its width of 512000. Long: 256000 + 256000 = 512000,
    // and as much to the left. Offset: 512000 + 256000 = 768000 to the right and -768000 + 512000
    // = -256000 to the left. The other shapes are centred and reach 256000.
    const int32_t right = c.shape == psLong ? 512000 : c.shape == psOffset ? 768000 : 256000;
    EXPECT_NEAR(box.right, right, 2000);
    EXPECT_NEAR(box.left, c.shape == psOffset || c.shape == psLong ? -right + (c.shape == psOffset ? 512000 : 0)
                                                                     : -256000,
                2000);
  }
}

// A pad's hole goes through the whole board: a drill station sorts holes into files by
// their span, so any other span would put the pads of a board into a file of its own.
TEST(Pad, DrillsThroughEveryLayer)
{
  tPadSheet sheet;
  oPad* pad = sheet.Pad(QStringLiteral("1"));
  TestObjects::tRecordingDevice device;
  pad->Draw(device, pad->GetDrawingSettings(), IdentityTransformation);
  const auto drills = device.Of(QStringLiteral("Drill"));
  ASSERT_EQ(drills.size(), 1u);
  EXPECT_EQ(drills[0].layer, 44);
  EXPECT_EQ(drills[0].b, int32_t(ThroughViaSpan));
  EXPECT_EQ(FormatViaSpan(cViaSpan(drills[0].b)), QStringLiteral("1-16"));
}

TEST(Pad, TakesItsCopperFromTheDesignRules)
{
  tPadSheet sheet;
  // The fixture's library mode would give the nominal diameter and shape, and neither the restring
  // nor psTop would show.
  sheet.Rules().SetLibraryMode(false);
  // Only the top shape is set by rule here: the bottom keeps the pad's own octagon, and the inner
  // layers are round whatever the pad says.
  sheet.Rules().psTop = psSquare;
  oPad* pad = sheet.Pad(QStringLiteral("1"), 0, psOctagon);
  pad->SetDrill(3 * mm);
  // Diameter 0: the drill and twice the largest restring on copper, the nominal 0 on Pads.
  EXPECT_EQ(pad->GetDiameter(1), 3 * mm + 2 * sheet.Rules().rlMaxPadTop);
  EXPECT_EQ(pad->GetDiameter(17), 0);
  EXPECT_EQ(pad->GetShape(1), psSquare);
  EXPECT_EQ(pad->GetShape(16), psOctagon);
  for (int inner : {2, 8, 15})
    EXPECT_EQ(pad->GetShape(inner), psRound) << inner;
  EXPECT_EQ(pad->GetShape(17), psOctagon);

  // The nominal diameter of 0 leaves nothing on layer 17, while the copper layers still count
  // because the rules give them a ring.
  EXPECT_FALSE(pad->IsOnLayer(17));
  for (int layer : {1, 8, 16, 29, 30})
    EXPECT_TRUE(pad->IsOnLayer(layer)) << layer;
  pad->SetStop(false);
  EXPECT_FALSE(pad->IsOnLayer(29));
  EXPECT_FALSE(pad->IsOnLayer(30));
  TestObjects::tOwnedContours contours(NewContour(4096));
  EXPECT_FALSE(pad->AddToPolygonCalculator(*contours, 0, 29, 0));
}

// The pad's box spans its widest copper whichever layer's ring rule makes it widest: the
// top, the inner layers or the bottom.
TEST(Pad, TheBoxSpansTheWidestRingOfAnyLayer)
{
  struct tCase {
    const char* widest;
    int* minimum;
    int* maximum;
  };
  tPadSheet sheet;
  cDesignRules& rules = sheet.Rules();
  rules.SetLibraryMode(false);
  const tCase cases[] = {{"top", &rules.rlMinPadTop, &rules.rlMaxPadTop},
                         {"inner", &rules.rlMinPadInner, &rules.rlMaxPadInner},
                         {"bottom", &rules.rlMinPadBottom, &rules.rlMaxPadBottom}};
  oPad* pad = sheet.Pad(QStringLiteral("1"), 0, psRound);
  pad->SetDrill(mm);
  pad->SetStop(false);
  for (const tCase& row : cases) {
    // Minimum and maximum are both set to 2 mm below, which pins this ring; with the 1 mm drill
    // the pad becomes 1 + 2 x 2 = 5 mm wide. The old values go back at the end of the row, or this
    // ring would still be wide when the next one is tested.
    const int minimum = *row.minimum, maximum = *row.maximum;
    *row.minimum = *row.maximum = 2 * mm;
    int32_t widest = 0;
    for (int layer = 1; layer <= 16; ++layer)
      widest = std::max(widest, pad->GetDiameter(layer));
    EXPECT_EQ(widest, 5 * mm) << row.widest;
    const cBox box = pad->GetExtent();
    EXPECT_EQ(box.right - box.left, widest) << row.widest;
    EXPECT_EQ(box.top - box.bottom, widest) << row.widest;
    *row.minimum = minimum;
    *row.maximum = maximum;
  }
}

TEST(Pad, TransformsToAPlainAngle)
{
  tPadSheet sheet;
  oPad* pad = sheet.Pad(QStringLiteral("1"), 512000, psLong, 1024);
  pad->SetCenter(mm, 0);
  pad->Transform(nullptr);
  EXPECT_EQ(pad->GetRotation().word, 1024);
  // 1024 is 90 degrees, so 512 is 45. A mirrored transformation must leave no mirror bit in the
  // pad; it keeps the plain angle that both rotations in sequence amount to.
  cTransformation mirror(cRotation(cRotation::MirrorBit | 512), 0, 0);
  pad->TransformUndoable(mirror, false);
  EXPECT_FALSE(pad->GetRotation().IsMirrored());
  EXPECT_EQ(pad->GetRotation().GetAngle(), cRotation::Concatenated(cRotation(1024), mirror.rotation).GetEffectiveAngle());
}

TEST(Pad, ThermalsCutBarsAndOfferNinePoints)
{
  // The expected spoke is the bar plus 10. First row: 2 x (10 + 50) = 120 exceeds the drill of
  // 100, so the bar is 10 and the spoke 20; 119 is just below that limit. Last row: 2 x (10 + 30)
  // = 80 is less than 200, so the bar is 30 and the spoke 40.
  const struct {
    int32_t drill, width, spoke;
  } cases[] = {
      {100, 50, 20},        // drill below 2 x (10 + 50): bars of width 10
      {119, 50, 20},
      {mm, 50, 60},          // the bar is at most the width
      {200, 4, 20},          // a width below 10 counts as 10, and bounds the bar
      {200, 30, 40},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.drill);
    tPadSheet sheet;
    oPad* pad = sheet.Pad(QStringLiteral("1"), 2 * mm);
    pad->SetDrill(c.drill);
    int32_t spoke = 0;
    TestObjects::tOwnedContours cut(pad->GetThermalShape(c.width, 1, spoke, nullptr, IdentityTransformation));
    ASSERT_TRUE(cut);
    EXPECT_EQ(spoke, c.spoke);
    // The bars run through the centre: the ring around it is cut there.
    EXPECT_FALSE(TestObjects::ContourListCovers(cut.get(), mm + 81280 / 2, 0));
    // Between the bars the ring remains. Taking 7 / 10 on both axes keeps the point at about the
    // same distance from the centre, as 0.7 x 1.414 is 0.99.
    EXPECT_TRUE(TestObjects::ContourListCovers(cut.get(), (mm + 81280 / 2) * 7 / 10, (mm + 81280 / 2) * 7 / 10));
  }
  tPadSheet sheet;
  oPad* pad = sheet.Pad(QStringLiteral("1"), 2 * mm, psRound, 1024);
  pad->SetCenter(5 * mm, 0);
  // This is both cursor and end mark: 1 asks for the first point, each successful call moves it
  // on, and it is 0 once the points are used up.
  int state = 1;
  std::vector<tPoint> points;
  int32_t px = 0, py = 0, cx = 0, cy = 0, length = 0;
  while (pad->GetThermalSpokePoint(state, px, py, 0, 1, cx, cy, length))
    points.push_back(tPoint(px, py));
  ASSERT_EQ(points.size(), 9u);
  EXPECT_EQ(state, 0);
  // The centre comes first. The next point lies one radius away: unturned it would be at 6 mm, 0,
  // and the quarter turn puts it at 5 mm, 1 mm.
  EXPECT_EQ(points[0], tPoint(5 * mm, 0));
  EXPECT_EQ(points[1], tPoint(5 * mm, mm)); // turned by 90 degrees
  EXPECT_FALSE(pad->GetThermalSpokePoint(state, px, py, 1));
  // Left at 0, the state alone would make the next call return false, and the refusal would say
  // nothing about 17.
  state = 1;
  EXPECT_FALSE(pad->GetThermalSpokePoint(state, px, py, 17));
  pad->SetThermals(false);
  int32_t spoke = 0;
  EXPECT_EQ(pad->GetThermalShape(10, 1, spoke, nullptr, IdentityTransformation), nullptr);
}

TEST(Pad, PaintRollerRefusesANameInUseAndAppliesTheRest)
{
  tPadSheet sheet;
  auto* smd = new oSmd(sheet.footprint);
  smd->Set(0, 0, mm, mm, 1, 0, cRotation(), QStringLiteral("S1"), true, true, true);
  sheet.footprint->children.InsertBefore(smd, nullptr);
  oPad* pad = sheet.Pad(QStringLiteral("1"));
  PrimitiveAttributeValues record;
  // Filled from the pad first, so that the fields not changed below carry the pad's own values.
  pad->GetProperties(record);
  record.name = QStringLiteral("S1");
  record.drill = 3 * mm;
  record.shape = psOctagon;
  record.dx1 = mm;
  sheet.drawing.BeginUndoStep(QStringLiteral("paint"));
  // False reports the refused name; drill, shape and position are applied all the same, so a
  // caller cannot read it as "nothing changed".
  EXPECT_FALSE(pad->ApplyPaintRoller(record));
  sheet.drawing.EndUndoStep();
  EXPECT_EQ(pad->GetName(), QStringLiteral("1"));
  EXPECT_EQ(pad->GetDrill(), 3 * mm);
  EXPECT_EQ(pad->GetNominalShape(), psOctagon);
  int32_t x = 0, y = 0;
  pad->GetCenter(x, y);
  EXPECT_EQ(x, mm);
  EXPECT_TRUE(sheet.answers.Contains(QStringLiteral("Pad name 'S1' already exists!")));

  record = PrimitiveAttributeValues();
  record.name = QStringLiteral("2");
  record.Mark(pkName);
  EXPECT_TRUE(pad->ApplyPaintRoller(record));
  EXPECT_EQ(pad->GetName(), QStringLiteral("2"));
}

TEST(Pad, OnlyOnePadIsFirstEachChangeItsOwnRecord)
{
  tPadSheet sheet;
  oPad* a = sheet.Pad(QStringLiteral("1"));
  oPad* b = sheet.Pad(QStringLiteral("2"));
  sheet.drawing.BeginUndoStep(QStringLiteral("first"));
  a->ChangeFirst(true);
  sheet.drawing.EndUndoStep();
  const uint32_t before = sheet.window.GetUndoHandler().GetChangeCount();
  sheet.drawing.BeginUndoStep(QStringLiteral("first"));
  // Making b the first pad also clears a within the same step, so two changes are recorded and one
  // Undo reverses both.
  b->ChangeFirst(true);
  sheet.drawing.EndUndoStep();
  EXPECT_FALSE(a->IsFirst());
  EXPECT_TRUE(b->IsFirst());
  EXPECT_EQ(sheet.window.GetUndoHandler().GetChangeCount() - before, 2u);
  sheet.window.GetUndoHandler().Undo(false);
  EXPECT_TRUE(a->IsFirst());
  EXPECT_FALSE(b->IsFirst());

  oPad twin(*a);
  // The locked flag does not count for equality, whereas the diameter changed below does.
  twin.SetLockedFlag(true);
  EXPECT_TRUE(a->Equals(&twin));
  twin.SetDiameter(1);
  EXPECT_FALSE(a->Equals(&twin));
}

TEST(Pad, TheHolesOnlyModeOfTheScreenShowsTheDrillAlone)
{
  struct tHolesDevice : TestObjects::tRecordingDevice {
    bool IsHolesOnly() override { return true; }
  };
  tPadSheet sheet;
  oPad* pad = sheet.Pad(QStringLiteral("1"));
  pad->SetStop(false);
  // The device reports holes-only in both passes, but the pad obeys it just on a screen, where a
  // marker replaces the round copper. Elsewhere the pies are drawn and no marker appears.
  for (bool screen : {true, false}) {
    tHolesDevice device;
    device.screen = screen;
    pad->Draw(device, pad->GetDrawingSettings(), IdentityTransformation);
    EXPECT_EQ(device.Of(QStringLiteral("Marker")).size(), screen ? 1u : 0u);
    EXPECT_EQ(device.Of(QStringLiteral("Pie")).empty(), screen);
  }
  cDisplayDevice display;
  EXPECT_FALSE(display.IsHolesOnly());
  display.SetHolesOnly(true);
  EXPECT_TRUE(display.IsHolesOnly());
  // The two switches are independent: turning holes-only on must not turn this one on.
  EXPECT_FALSE(display.IsDrawingCarriedObjects());
  display.SetDrawingCarriedObjects(true);
  EXPECT_TRUE(display.IsDrawingCarriedObjects());
}
