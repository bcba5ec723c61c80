/*
 * Exercises the SMD pad itself: XML writing and reading, exchange and undo, layer membership,
 * mirroring, design rule roundness, boxes, thermal shapes, polygon outlines, picking and area
 * selection. Pads that need design rules or undo are put into a drawing under a box, while loose
 * pads show the behaviour without one. Shapes are checked by probing points just inside and
 * outside the expected edge, since the exact vertices are left open in most cases. Attached wires
 * are only referred to by a pad, so several tests watch that they are neither moved nor deleted.
 * Lengths are in units of 320000 to the millimetre, and angles in 4096 steps to the turn.
 */
#include "checks/designrules.h"
#include "commands/undo.h"
#include "editor/drawwindow.h"
#include "message_answers.h"
#include "model/o_drawin.h"
#include "model/o_multip.h"
#include "model/o_smd.h"
#include "model/o_wire.h"
#include "model/parsexml.h"
#include "model/picklist.h"
#include "model/properties.h"
#include "test_objects.h"

#include <gtest/gtest.h>

#include <QString>

#include <cmath>
#include <cstdlib>

using TestObjects::tBox;
using TestObjects::tItem;

namespace {

using SmdReadResult = TestObjects::tReadResult<oSmd>;

// Reads one element into the box and narrows the resulting object through ToSmd. The result also
// carries the warnings and the error, so a caller can tell a rejected element from one accepted
// with complaints.
SmdReadResult ReadSmd(const QString& xml, tBox& owner)
{
  return TestObjects::ReadIntoBox<oSmd>(xml, owner, ReadXmlSmd, [](oAny* object) { return object->ToSmd(); });
}

} // namespace

TEST(Smd, WritesEveryOptionalAttributeInOrderAndReadsItBack)
{
  oSmd smd;
  // 320000 units are written as 1, so -640000 becomes -2, 480000 becomes 1.5 and 160000 becomes
  // 0.5. The three flags are off because they are written only when they differ from their default
  // of on.
  smd.Set(320000, -640000, 480000, 160000, 16, 25, cRotation(1024), QStringLiteral("A&1"), false, false, false);
  smd.SetLockedFlag(true);
  const QString full = TestObjects::WrittenXml(smd);
  // The text is compared as a whole, which fixes the order of the attributes, the escaping of the
  // ampersand and the closing line break.
  EXPECT_EQ(full, QStringLiteral("<smd name=\"A&amp;1\" x=\"1\" y=\"-2\" dx=\"1.5\" dy=\"0.5\" layer=\"16\" "
                                 "locked=\"yes\" roundness=\"25\" rot=\"R90\" stop=\"no\" thermals=\"no\" "
                                 "cream=\"no\"/>\n"));

  tBox owner;
  const SmdReadResult read = ReadSmd(full, owner);
  ASSERT_NE(read.object, nullptr) << read.error.toStdString();
  EXPECT_TRUE(read.warnings.isEmpty());
  EXPECT_TRUE(read.object->Equals(&smd));
  EXPECT_TRUE(read.object->GetLockedFlag());
  // Writing the object again catches a value that was lost in reading but is not looked at by the
  // comparison above.
  EXPECT_EQ(TestObjects::WrittenXml(*read.object), full);
}

TEST(Smd, LeavesDefaultsOut)
{
  oSmd smd;
  // Roundness 0, no rotation, the three flags on and no lock are the defaults. Name, position,
  // size and layer are written even when a coordinate is 0.
  smd.Set(0, 0, 320000, 320000, 1, 0, cRotation(), QStringLiteral("1"), true, true, true);
  EXPECT_EQ(TestObjects::WrittenXml(smd), QStringLiteral("<smd name=\"1\" x=\"0\" y=\"0\" dx=\"1\" dy=\"1\" layer=\"1\"/>\n"));
}

TEST(Smd, WarnsAboutInvalidValuesAndKeepsDefaults)
{
  struct Case {
    const char* attribute;
    const char* value;
  };
  // The numbers lie just beyond the accepted range: roundness over 100, a size over 200 mm, and
  // coordinates over 2000 mm in either direction. The two rotations are well formed but carry an M
  // or S prefix that a pad does not take.
  const Case cases[] = {
      {"roundness", "101"}, {"rot", "MR90"}, {"rot", "SR90"}, {"dx", "200.1"}, {"stop", "maybe"},
      {"x", "2000.1"},      {"y", "-2000.1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attribute);
    tBox owner;
    // Only name and layer are given besides the attribute under test. Missing size and position
    // give no warning, so the one warning found must come from the bad value.
    const QString xml = QStringLiteral("<smd name=\"P\" layer=\"1\" %1=\"%2\"/>")
                            .arg(QLatin1String(c.attribute), QLatin1String(c.value));
    const SmdReadResult read = ReadSmd(xml, owner);
    ASSERT_NE(read.object, nullptr);
    // Stops the test here, because the next check reads the first warning and needs it to exist.
    ASSERT_EQ(read.warnings.size(), 1);
    EXPECT_TRUE(read.warnings[0].endsWith(QStringLiteral("invalid value '%1' for attribute '%2' in tag <smd>")
                                              .arg(QLatin1String(c.value), QLatin1String(c.attribute))))
        << read.warnings[0].toStdString();
    // The same checks serve all the cases: whichever attribute was bad, it has fallen back to its
    // default and the others were not disturbed.
    EXPECT_EQ(read.object->GetRoundness(), 0);
    EXPECT_EQ(read.object->GetRotation().word, 0);
    EXPECT_EQ(read.object->GetDx(), 0);
    EXPECT_TRUE(read.object->GetStop());
    int32_t x = -1, y = -1;
    read.object->GetCenter(x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
  }
}

TEST(Smd, RefusesElementsWithoutLayerOrNameOrWithARepeatedName)
{
  struct Case {
    const char* xml;
    const char* error;
  };
  // Layer 2 is a valid number but not a side an SMD can lie on, and it is reported just like a
  // missing layer. The last row collides although it is spelled "p1", because the table is keyed
  // in upper case.
  const Case cases[] = {
      {"<smd name=\"P\" x=\"0\" y=\"0\" dx=\"1\" dy=\"1\"/>", "invalid/missing attribute 'layer' in tag <smd>"},
      {"<smd name=\"P\" x=\"0\" y=\"0\" dx=\"1\" dy=\"1\" layer=\"2\"/>",
       "invalid/missing attribute 'layer' in tag <smd>"},
      {"<smd x=\"0\" y=\"0\" dx=\"1\" dy=\"1\" layer=\"1\"/>", "invalid/missing attribute 'name' in tag <smd>"},
      {"<smd name=\"p1\" x=\"0\" y=\"0\" dx=\"1\" dy=\"1\" layer=\"1\"/>", "redefinition of name 'P1' in tag <smd>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xml);
    tBox owner;
    cXmlReadContext reader(QString::fromLatin1(c.xml));
    reader.readNextStartElement();
    // The name table is shared with the pads of the package.
    tItem pad(QStringLiteral("P1"));
    // The pad is entered for every case, but only the last row's name meets it; "P" and "P1" are
    // different keys.
    reader.GetNameTable(xntPads).insert(QStringLiteral("P1"), &pad);
    ReadXmlSmd(reader, &owner);
    // A refused element must leave nothing behind in the package, not even a half-filled pad.
    EXPECT_EQ(owner.children.Count(), 0);
    ASSERT_TRUE(reader.hasError());
    EXPECT_EQ(reader.errorString(), QString::fromLatin1(c.error));
  }
}

TEST(Smd, ReadingEntersTheNameAndWarnsAboutUnknownAttributes)
{
  tBox owner;
  cXmlReadContext reader(QStringLiteral("<smd name=\"p\" x=\"0\" y=\"0\" dx=\"1\" dy=\"1\" layer=\"1\" odd=\"1\"/>"));
  reader.readNextStartElement();
  ReadXmlSmd(reader, &owner);
  ASSERT_EQ(owner.children.Count(), 1);
  // The key is the upper-case form of the name while the object keeps its own spelling; the entry
  // points to the very object that was put into the package.
  EXPECT_EQ(reader.GetNameTable(xntPads).value(QStringLiteral("P")), owner.children.First());
  // An unknown attribute costs a warning but not the pad: the element is still read and inserted.
  ASSERT_EQ(reader.GetWarnings().size(), 1);
  EXPECT_TRUE(reader.GetWarnings()[0].endsWith(QStringLiteral("unknown attribute 'odd' in tag <smd>")));
}

TEST(Smd, ExchangeKeepsTheAttachedWiresOfTheLiveObject)
{
  int deaths = 0;
  // The counter goes up when the wire is destroyed, which makes an unwanted deletion visible
  // further down.
  auto* wire = new tItem(QStringLiteral("w"), 1, nullptr, &deaths);
  auto* live = new oSmd;
  live->Set(0, 0, 100, 200, 1, 0, cRotation(), QStringLiteral("A"), true, true, true);
  live->AttachWire(wire);
  // Kept to compare addresses later: it is not enough that an equal container exists, it must
  // still be this one.
  oContainer* wires = live->GetAttachedWires();
  ASSERT_NE(wires, nullptr);

  // The copy starts without wires. It stands for the stored state of an undo step, while the live
  // pad alone refers to the wires.
  auto* stored = static_cast<oSmd*>(live->Duplicate());
  EXPECT_EQ(stored->GetAttachedWires(), nullptr);
  stored->Set(5, 6, 300, 400, 16, 50, cRotation(2048), QStringLiteral("B"), false, false, false);

  // Swaps the values of the two objects in place, so pointers to the live pad stay valid. The wire
  // container is left out of the swap and remains with the live pad.
  live->Exchange(stored);
  EXPECT_EQ(live->GetName(), QStringLiteral("B"));
  EXPECT_EQ(live->GetDx(), 300);
  EXPECT_EQ(live->GetLayer(), 16);
  EXPECT_EQ(stored->GetName(), QStringLiteral("A"));
  EXPECT_EQ(stored->GetLayer(), 1);
  EXPECT_EQ(live->GetAttachedWires(), wires);
  EXPECT_EQ(stored->GetAttachedWires(), nullptr);

  // Exchanging back restores everything; the wires never moved.
  live->Exchange(stored);
  EXPECT_EQ(live->GetName(), QStringLiteral("A"));
  EXPECT_EQ(live->GetAttachedWires(), wires);
  delete stored;
  // The pad goes before its wire: the counter is still 0 afterwards, so destroying the pad
  // released its container without touching the item, which the test then deletes itself.
  delete live;
  EXPECT_EQ(deaths, 0); // the container never owns the package's wires
  delete wire;
}

TEST(Smd, LayerMembership)
{
  struct Case {
    int smdLayer;
    bool stop;
    int layer;
    bool onLayer;
    bool contains;
  };
  // For a pad on layer 1 the stop layer is 29 and the cream layer 31; on layer 16 they are 30 and
  // 32. The pad counts as being on its stop layer only with the stop flag set, and it is not on
  // the cream layer even with cream on. ContainsObject is wider: it accepts both mask layers of
  // the pad's own side whatever the flags say, but nothing of the other side.
  const Case cases[] = {
      {1, true, 1, true, true},     {1, true, 16, false, false},  {1, true, 29, true, true},
      {1, false, 29, false, true},  {1, true, 31, false, true},    {1, true, 30, false, false},
      {16, true, 30, true, true},   {16, true, 32, false, true},  {16, false, 30, false, true},
      {16, true, 29, false, false}, {16, true, 16, true, true},   {1, true, 21, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.smdLayer << " " << c.stop << " " << c.layer);
    oSmd smd;
    smd.Set(0, 0, 100, 100, c.smdLayer, 0, cRotation(), QStringLiteral("1"), c.stop, true, true);
    oLayer layer;
    layer.SetNumber(c.layer);
    EXPECT_EQ(smd.IsOnLayer(c.layer), c.onLayer);
    // The layer object is only a carrier of the number here; it is not part of a drawing.
    EXPECT_EQ(smd.ContainsObject(&layer, true), c.contains);
  }
}

TEST(Smd, MirroringMovesToTheOtherSideAndDropsTheMirrorBit)
{
  oDrawing drawing;
  auto* box = new tBox;
  drawing.InstallRootObject(box);
  auto* smd = new oSmd(box);
  box->children.InsertBefore(smd, nullptr);
  smd->Set(1000, 0, 100, 50, 1, 0, cRotation(256), QStringLiteral("1"), true, true, true);
  // The mirror bit alone, without an angle or an offset, so x changes its sign and y stays.
  const cTransformation mirror(cRotation(cRotation::MirrorBit), 0, 0);
  smd->Transform(&mirror);
  EXPECT_EQ(smd->GetLayer(), 16);
  // 2048 - 256 gives 1792. The side is now expressed by layer 16, so a mirror bit left in the word
  // would state it a second time and make the comparison fail.
  EXPECT_EQ(smd->GetRotation().word, (2048 - 256) & 0xFFF);
  int32_t x, y;
  smd->GetCenter(x, y);
  EXPECT_EQ(x, -1000);
  EXPECT_EQ(y, 0);
  // A plain turn keeps the side.
  const cTransformation turn(cRotation(1024), 0, 0);
  smd->Transform(&turn);
  EXPECT_EQ(smd->GetLayer(), 16);
  // The turn simply adds up: 1792 + 1024 = 2816.
  EXPECT_EQ(smd->GetRotation().word, (2048 - 256 + 1024) & 0xFFF);
}

TEST(Smd, RoundnessAndMasksFollowTheDesignRules)
{
  oDrawing drawing;
  auto* box = new tBox;
  drawing.InstallRootObject(box);
  auto* smd = new oSmd(box);
  box->children.InsertBefore(smd, nullptr);
  cDesignRules& rules = *drawing.GetDesignRules();

  struct Case {
    double srRoundness;
    int minimum, maximum;
    int dx, dy, own;
    int expected;
  };
  // The factor applies to half the smaller side: 0.5 of 200 gives a radius of 100, which is 50 %
  // of 200. The limits work on the radius, the own value on the percentage: a maximum of 50 leaves
  // 25 %, and a minimum of 300 would give 150 %, which is cut to 100. With a side of 0 there is
  // nothing to divide by, so the own value is returned.
  const Case cases[] = {
      {0.0, 0, 0, 1000, 400, 10, 10},      // the defaults keep the own value
      {0.5, 0, 1000, 1000, 400, 10, 50},   // radius 100 of 400 -> 50 %
      {0.5, 0, 50, 1000, 400, 10, 25},     // radius limited to 50
      {0.5, 0, 1000, 1000, 400, 80, 80},   // never below the own value
      {1.0, 300, 1000, 1000, 400, 0, 100}, // at most 100 %
      {0.5, 0, 1000, 0, 400, 30, 30},      // no size: the own value
      {0.5, 0, 1000, 400, 400, 100, 100},
  };
  // One pad and one set of rules serve all the cases, so each case has to set every value it
  // depends on.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.srRoundness << " " << c.dx << "x" << c.dy << " " << c.own);
    rules.srRoundness = c.srRoundness;
    rules.srMinRoundness = c.minimum;
    rules.srMaxRoundness = c.maximum;
    smd->SetSize(c.dx, c.dy);
    smd->SetRoundness(c.own);
    EXPECT_EQ(smd->GetEffectiveRoundness(), c.expected);
  }
  // The size is still 400 by 400 from the last case, so outside library mode a factor of 0.5 would
  // raise an own roundness of 5 to 50. In library mode the rules are ignored and 5 comes back.
  rules.srRoundness = 0.5;
  rules.SetLibraryMode(true);
  EXPECT_EQ(smd->GetEffectiveRoundness(), 100);
  smd->SetRoundness(5);
  EXPECT_EQ(smd->GetEffectiveRoundness(), 5);
}

TEST(Smd, MaskRoundness)
{
  struct Case {
    int size, roundness, frame, expected;
  };
  // The frame is added on both sides: size 100 with frame 10 becomes 120, and the rounded part of
  // 50 grows by 20 to 70, which gives 58 %. A sharp corner stays sharp, although the same sum
  // would give 20 / 120. A frame of -50 uses up the whole size and must return 0 instead of
  // dividing by it, and 10 - 20 is negative, so that corner ends at 0 too.
  const Case cases[] = {
      {0, 50, 10, 0},    {100, 50, -50, 0},  {100, 0, 10, 0},   {100, 50, 0, 50},  {100, 100, 10, 100},
      {100, 50, 10, 58}, // (50 + 20) / 120
      {100, 50, -10, 38}, // (50 - 20) / 80 = 37.5 -> 38
      {100, 10, -10, 0},  // corner gone
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.size << " " << c.roundness << " " << c.frame);
    EXPECT_EQ(GetMaskRoundness(c.size, c.roundness, c.frame), c.expected);
  }
}

TEST(Smd, BoundingBoxIncludesTheStopFrameOnlyInADrawing)
{
  oSmd loose;
  loose.Set(1000, 2000, 400, 200, 1, 0, cRotation(1024), QStringLiteral("1"), true, true, true);
  // The quarter turn swaps the sides: 400 now runs along y and 200 along x, so the box reaches 100
  // from the centre in x and 200 in y.
  EXPECT_EQ(loose.GetBoundingBox(), cBox(900, 1800, 1100, 2200));
  EXPECT_EQ(loose.GetExtent(), cBox(900, 1800, 1100, 2200));

  oDrawing drawing;
  auto* box = new tBox;
  drawing.InstallRootObject(box);
  auto* smd = new oSmd(box);
  box->children.InsertBefore(smd, nullptr);
  smd->Set(1000, 2000, 400, 200, 1, 0, cRotation(1024), QStringLiteral("1"), true, true, true);
  // Asked for the smaller side, 200. The result of 32512 units is 0.1016 mm, far larger than the
  // pad itself, so a missing frame cannot go unnoticed.
  const int frame = drawing.GetDesignRules()->GetStopMaskFrame(200);
  EXPECT_EQ(frame, 32512);
  EXPECT_EQ(smd->GetBoundingBox(), cBox(900 - frame, 1800 - frame, 1100 + frame, 2200 + frame));
  // The extent leaves the stop frame out even inside a drawing, unlike the bounding box.
  EXPECT_EQ(smd->GetExtent(), cBox(900, 1800, 1100, 2200));
  // With the flag off there is no stop opening, and the two boxes agree again.
  smd->SetStop(false);
  EXPECT_EQ(smd->GetBoundingBox(), cBox(900, 1800, 1100, 2200));
}

TEST(Smd, ThermalSpokePoints)
{
  oSmd smd;
  smd.Set(1000, 0, 400, 200, 1, 0, cRotation(), QStringLiteral("1"), true, true, true);
  struct Point {
    int32_t x, y, length;
  };
  // m = 100 - 20 = 80, o = min(80, 19) / 2 + 10 = 19
  const Point expected[] = {{1000, 0, 0},  {1200, 0, 200}, {1000, 100, 100}, {800, 0, 200}, {1000, -100, 100},
                            {1019, 0, 200}, {1000, 19, 100}, {981, 0, 200},   {1000, -19, 100}};
  // The state is both input and output: 1 starts the walk, each call moves it on, and 0 marks the
  // end. The nine points are the centre, the middles of the four edges, and four points 19 units
  // from the centre in the same directions. The length is the half side in that direction, so it
  // is 200 along x and 100 along y.
  int state = 1;
  int32_t x, y, cx, cy, length;
  for (const Point& p : expected) {
    SCOPED_TRACE(state);
    ASSERT_TRUE(smd.GetThermalSpokePoint(state, x, y, 20, 1, cx, cy, length));
    EXPECT_EQ(x, p.x);
    EXPECT_EQ(y, p.y);
    EXPECT_EQ(length, p.length);
    // The centre is returned with each point and does not follow the spoke.
    EXPECT_EQ(cx, 1000);
  }
  EXPECT_EQ(state, 0);
  // A finished walk stays finished: calling with state 0 gives no further point.
  EXPECT_FALSE(smd.GetThermalSpokePoint(state, x, y, 20, 1, cx, cy, length));
  state = 1;
  // On a layer the pad does not lie on there is no first point either, and the state is left at 1.
  EXPECT_FALSE(smd.GetThermalSpokePoint(state, x, y, 20, 16, cx, cy, length));
  EXPECT_EQ(state, 1);
}

TEST(Smd, LabelSize)
{
  struct Case {
    int dx, dy;
    bool signalNames;
    int expected;
  };
  // A pad of 2 to 1 gets 50, longer ones 25. Asking for signal names halves the value for the same
  // 200 by 100 pad, and the last row shows that the longer side may also be dy.
  const Case cases[] = {{300, 100, false, 25}, {200, 100, false, 50}, {200, 100, true, 25}, {100, 400, false, 25}};
  for (const Case& c : cases) {
    oSmd smd;
    smd.SetSize(c.dx, c.dy);
    EXPECT_EQ(smd.GetLabelSize(c.signalNames), c.expected) << c.dx << "x" << c.dy;
  }
}

TEST(Smd, UndoOfAChangeKeepsTheAttachedWiresOfTheLiveSmd)
{
  cMessageAnswers answers;
  oDrawing drawing;
  auto* box = new tBox;
  drawing.InstallRootObject(box);
  cDrawWindow window;
  window.SetDrawing(&drawing);
  int deaths = 0;
  tItem wire(QStringLiteral("w"), 1, nullptr, &deaths);
  auto* smd = new oSmd(box);
  box->children.InsertBefore(smd, nullptr);
  smd->Set(0, 0, 100, 200, 1, 0, cRotation(), QStringLiteral("A"), true, true, true);
  smd->AttachWire(&wire);
  oContainer* wires = smd->GetAttachedWires();

  drawing.BeginUndoStep(QStringLiteral("size"));
  // Size and layer are changed within one step, so a single Undo has to bring both back. Layer 2
  // is ignored without a message, as the empty list at the end confirms.
  smd->ChangeSmdSize(300, 400);
  smd->ChangeLayer(2); // not a layer of SMDs
  smd->ChangeLayer(16);
  drawing.EndUndoStep();
  EXPECT_EQ(smd->GetDx(), 300);
  EXPECT_EQ(smd->GetLayer(), 16);

  window.GetUndoHandler().Undo(false);
  EXPECT_EQ(smd->GetDx(), 100);
  EXPECT_EQ(smd->GetDy(), 200);
  EXPECT_EQ(smd->GetLayer(), 1);
  // Undo and Redo restore values into the live pad, so its container must be the same object after
  // both, not merely an equal one.
  EXPECT_EQ(smd->GetAttachedWires(), wires);
  window.GetUndoHandler().Redo(false);
  EXPECT_EQ(smd->GetDx(), 300);
  EXPECT_EQ(smd->GetAttachedWires(), wires);
  ASSERT_EQ(wires->Count(), 1);
  EXPECT_EQ(wires->GetItem(0), &wire);
  EXPECT_EQ(deaths, 0);
  EXPECT_TRUE(answers.Messages().isEmpty());
}

namespace {

using TestObjects::tOwnedContours;
using tThermal = tOwnedContours;

// Every point of the first list lies inside the outline, none of the second.
void ExpectCoverage(const cContour* outline, const std::vector<tPoint>& covered, const std::vector<tPoint>& free)
{
  // Takes a whole contour list, so a point counts as covered whichever piece it lies in; a failure
  // prints the coordinates of the point.
  for (const tPoint& p : covered)
    EXPECT_TRUE(TestObjects::ContourListCovers(outline, p.x, p.y)) << p.x << " " << p.y;
  for (const tPoint& p : free)
    EXPECT_FALSE(TestObjects::ContourListCovers(outline, p.x, p.y)) << p.x << " " << p.y;
}

// A drawing with a box into which pads are added on demand, which gives them design rules to work
// with.
struct SmdDrawing {
  SmdDrawing()
  {
    box = new tBox;
    drawing.InstallRootObject(box);
  }
  // Pads are centred on the origin of layer 1, so half the size is directly the coordinate of an
  // edge. Earlier pads stay in the box when a loop adds more; this does no harm because each check
  // asks one pad for its own shape.
  oSmd* Add(int32_t dx, int32_t dy, int roundness, uint16_t rotation)
  {
    auto* smd = new oSmd(box);
    box->children.InsertBefore(smd, nullptr);
    smd->Set(0, 0, dx, dy, 1, roundness, cRotation(rotation), QStringLiteral("1"), true, true, true);
    return smd;
  }
  oDrawing drawing;
  tBox* box;
};

} // namespace

TEST(SmdThermal, CutsTwoSpokeGapsThroughTheGrownPad)
{
  // Isolate 81280, w 20000: the area reaches 91280 beyond the pad.
  struct Case {
    const char* what;
    int32_t dx, dy;
    int roundness;
    uint16_t rotation;
    int32_t spoke;
    std::vector<tPoint> covered, free;
  };
  // The plain pad reaches 500000 + 91280 = 591280 in x and 341280 in y, so (-550000, -300000) is
  // covered and (-700000, 200000) is not. The gaps run along the pad's axes: at x 300000, y 9000
  // lies in the gap and y 15000 beside it. At 45 degrees the gaps lie on the diagonals, where
  // (212132, 212132) is 300000 from the centre, and the coordinate axes become covered.
  const Case cases[] = {
      {"plain", 1000000, 500000, 0, 0, 20009,
       {{300000, 200000}, {300000, 15000}, {-550000, -300000}, {15000, 300000}},
       {{300000, 0}, {300000, 9000}, {0, 200000}, {-700000, 200000}, {0, 400000}}},
      {"spoke limited by the pad", 20000, 20000, 0, 0, 20, {{50000, 50000}, {50000, 10}}, {{50000, 0}, {0, 50000}}},
      {"round pad", 400000, 400000, 100, 0, 20009, {{180000, 180000}}, {{220000, 220000}, {0, 250000}}},
      {"turned 90 degrees", 1000000, 500000, 0, 1024, 20009,
       {{300000, 200000}, {200000, -550000}},
       {{500000, 100000}, {300000, 0}, {0, 300000}}},
      {"turned 45 degrees", 1000000, 500000, 0, 512, 20009,
       {{300000, 0}, {0, 300000}},
       {{212132, 212132}, {-212132, -212132}, {-212132, 212132}}},
  };
  SmdDrawing d;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    oSmd* smd = d.Add(c.dx, c.dy, c.roundness, c.rotation);
    // No valid width, so the comparison below proves that the call has written one.
    int32_t spoke = -1;
    tThermal shape(smd->GetThermalShape(20000, 1, spoke, nullptr, cTransformation()));
    ASSERT_TRUE(shape);
    EXPECT_EQ(spoke, c.spoke);
    int pieces = 0;
    // The list ends with a terminator entry rather than a null pointer. Counting polygon starts
    // gives the number of separate pieces: two crossing gaps leave four.
    for (const cContour* k = shape.get(); !k->IsTerminator(); k = k->Next())
      pieces += (k->GetFlags() & cContour::PolygonStart) != 0;
    EXPECT_EQ(pieces, 4);
    ExpectCoverage(shape.get(), c.covered, c.free);
  }
}

TEST(SmdThermal, NoShapeWithoutThermalsDrawingOrLayer)
{
  SmdDrawing d;
  oSmd* smd = d.Add(400000, 400000, 0, 0);
  int32_t spoke = -1;
  // Three reasons for no shape are tried in turn: the wrong layer, thermals switched off, and a
  // pad without a drawing.
  EXPECT_EQ(smd->GetThermalShape(20000, 16, spoke, nullptr, cTransformation()), nullptr);
  smd->SetThermals(false);
  EXPECT_EQ(smd->GetThermalShape(20000, 1, spoke, nullptr, cTransformation()), nullptr);
  oSmd loose;
  loose.Set(0, 0, 400000, 400000, 1, 0, cRotation(), QStringLiteral("1"), true, true, true);
  EXPECT_EQ(loose.GetThermalShape(20000, 1, spoke, nullptr, cTransformation()), nullptr);
  // None of the failed calls may touch the width, so a caller keeps the value it had before.
  EXPECT_EQ(spoke, -1);
}

TEST(SmdThermal, AttachedWiresJoinTheAreaThroughTheTransformation)
{
  SmdDrawing d;
  // A thin wire leaving a large pad: each arm with the wire is not convex.
  oSmd* smd = d.Add(600000, 600000, 0, 0);
  // The pad's own area ends at 300000 + 91280 = 391280, so a covered point at 700000 can only come
  // from this wire.
  oWire diagonal;
  diagonal.Set(0, 0, 800000, 800000, 20000, 1, 0);
  oWire otherSide;
  otherSide.Set(0, 0, -800000, -800000, 20000, 16, 0);
  oContainer wires;
  wires.Add(&diagonal);
  wires.Add(&otherSide);
  struct Case {
    uint16_t rotation;
    tPoint covered, free;
  };
  // The wire lies in package coordinates; the contact is already placed.
  const Case cases[] = {{0, {700000, 700000}, {-700000, 700000}}, {1024, {-700000, 700000}, {700000, 700000}}};
  // A quarter turn takes the wire's point (700000, 700000) to (-700000, 700000), so the second
  // case swaps what is covered and what is free. The pad is not affected by the transformation.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rotation);
    int32_t spoke = -1;
    tThermal shape(smd->GetThermalShape(20000, 1, spoke, &wires, cTransformation(cRotation(c.rotation), 0, 0)));
    ASSERT_TRUE(shape);
    EXPECT_EQ(spoke, 20009);
    int pieces = 0;
    // Counts every entry, unlike the test above, because here an arm may be made of several
    // entries.
    for (const cContour* k = shape.get(); !k->IsTerminator(); k = k->Next())
      ++pieces;
    EXPECT_GT(pieces, 4); // the four arms are split into convex pieces
    EXPECT_TRUE(TestObjects::ContourListCovers(shape.get(), c.covered.x, c.covered.y));
    EXPECT_TRUE(TestObjects::ContourListCovers(shape.get(), 150000, 150000)); // the pad's own area
    EXPECT_FALSE(TestObjects::ContourListCovers(shape.get(), c.free.x, c.free.y));
    EXPECT_FALSE(TestObjects::ContourListCovers(shape.get(), 150000, 0)); // spoke gap
    EXPECT_FALSE(TestObjects::ContourListCovers(shape.get(), -700000, -700000)); // wire on the other side
  }
  // Wires that give nothing on the layer leave the pad's own area.
  oContainer none;
  // Holds only the wire on layer 16, so the container is not empty but has nothing to add on layer
  // 1.
  none.Add(&otherSide);
  int32_t spoke = -1;
  tThermal own(smd->GetThermalShape(20000, 1, spoke, &none, cTransformation()));
  ASSERT_TRUE(own);
  EXPECT_TRUE(TestObjects::ContourListCovers(own.get(), 150000, 150000));
  EXPECT_FALSE(TestObjects::ContourListCovers(own.get(), 700000, 700000));
}

TEST(SmdThermal, UnitedOutlinesOfWiresAndContact)
{
  SmdDrawing d;
  oSmd* smd = d.Add(200000, 200000, 0, 0);
  oWire a, b;
  a.Set(0, 0, 1000000, 0, 100000, 1, 0);
  b.Set(500000, -500000, 500000, 500000, 100000, 1, 0);
  oContainer wires;
  wires.Add(&a);
  wires.Add(&b);
  // The shift of 1000 in y applies to the wires only. The wires cross at x 500000 and the first
  // one runs out of the pad, so everything should merge into one outline.
  tContourList united = UniteAttachedOutlines(smd, 0, 1, -2, &wires, cTransformation(cRotation(), 0, 1000));
  ASSERT_TRUE(united);
  // Wires meet each other: one outline; the pad (not moved) overlaps the moved wire.
  int contours = 0;
  for (const cContour* k = united.get(); !k->IsTerminator(); k = k->Next())
    ++contours;
  EXPECT_EQ(contours, 1);
  EXPECT_TRUE(TestObjects::ContourListCovers(united.get(), 500000, 400000));
  EXPECT_TRUE(TestObjects::ContourListCovers(united.get(), 900000, 1000));
  EXPECT_TRUE(TestObjects::ContourListCovers(united.get(), -90000, -90000));
  EXPECT_FALSE(TestObjects::ContourListCovers(united.get(), 500000, 600000));
  // Only the size of the area matters here, not its sign. The lower limit is two wires without
  // their round ends, less the crossing: 200e9 - 10e9 = 190e9. The upper limit counts the ends as
  // full squares and the pad as a whole: 220e9 + 40e9 = 260e9. Counting an overlap twice is
  // bounded by the contour count above.
  const double area = std::fabs(ContourListArea(united.get(), true));
  // Two overlapping 100000-wide wires with round ends, plus the pad's part outside them.
  EXPECT_GT(area, 2 * 1000000.0 * 100000 - 100000.0 * 100000);
  EXPECT_LT(area, 2 * 1100000.0 * 100000 + 200000.0 * 200000);
  // Without wires, a pad on another layer or no pad at all leaves nothing to unite, and the result
  // is null rather than an empty list.
  EXPECT_EQ(UniteAttachedOutlines(smd, 0, 16, -2, nullptr, cTransformation()), nullptr);
  EXPECT_EQ(UniteAttachedOutlines(nullptr, 0, 1, -2, nullptr, cTransformation()), nullptr);
}

TEST(SmdPolygon, OutlineOnCopperAndStopLayers)
{
  struct Case {
    const char* what;
    int32_t dx;
    bool stop;
    uint16_t rotation;
    int layer, options, extension;
    bool contributes;
    std::vector<tPoint> covered, free;
  };
  // 400000 by 200000 on Top at the origin; the stop frame is 40000.
  const Case cases[] = {
      {"copper", 400000, true, 0, 1, 0, 0, true, {{190000, 90000}, {-190000, -90000}}, {{210000, 0}, {0, 110000}}},
      {"grown", 400000, true, 0, 1, 0, 10000, true, {{205000, 0}, {0, 105000}}, {{215000, 0}, {0, 115000}}},
      // A circle is asked for, but only a round pad is one.
      {"no circle for a long pad", 400000, true, 0, 1, 1, 0, true, {{190000, 90000}, {-190000, -90000}}, {{0, 110000}}},
      {"no circle for a sharp square", 200000, true, 0, 1, 1, 0, true, {{95000, 95000}, {-95000, -95000}}, {{0, 110000}}},
      {"turned", 400000, true, 1024, 1, 0, 0, true, {{90000, 190000}}, {{190000, 90000}}},
      {"stop opening", 400000, true, 0, 29, 0, 0, true, {{230000, 0}, {0, 130000}}, {{250000, 0}, {0, 150000}}},
      {"no stop opening", 400000, false, 0, 29, 0, 0, false, {}, {}},
      {"cream is never an outline", 400000, true, 0, 31, 0, 0, false, {}, {}},
      {"other side", 400000, true, 0, 16, 0, 0, false, {}, {}},
      {"too narrow", 1, true, 0, 1, 0, 0, false, {}, {}},
  };
  SmdDrawing d;
  cDesignRules& rules = *d.drawing.GetDesignRules();
  // With a factor of 0 and equal limits the frame is 40000 for any pad size. The stop opening then
  // ends at 240000 in x and 140000 in y, between the points probed in that case.
  rules.mvStopFrame = 0, rules.mlMinStopFrame = 40000, rules.mlMaxStopFrame = 40000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    oSmd* smd = d.Add(c.dx, 200000, 0, c.rotation);
    smd->SetStop(c.stop);
    tContourList outline(NewContour(16384));
    ASSERT_TRUE(outline);
    // False means that the pad adds nothing on this layer; those rows have no points to probe.
    EXPECT_EQ(smd->AddToPolygonCalculator(*outline, c.extension, c.layer, c.options), c.contributes);
    ExpectCoverage(outline.get(), c.covered, c.free);
  }
}

TEST(SmdPolygon, RoundPadsTakeTheirVerticesFromSizeAndToleranceMode)
{
  // Outline options: 0 fine (1 micrometre), 0x4 coarse (50), 0x4 | 0x8 medium (5).
  struct Case {
    int32_t side;
    int options;
    int vertices;
    double allowed;
  };
  // The counts fit a chord that strays from the circle by no more than the tolerance, rounded up
  // to a multiple of 8. For side 320000 the radius is 160000, and a tolerance of 320 needs pi /
  // acos(1 - 320 / 160000), about 49.7 sides, hence 56. With 16000 about 7 would do, hence 8.
  const Case cases[] = {
      {96000, 0, 32, 320},     {96000, 0x4, 8, 16000},     {96000, 0xC, 16, 1600},     // 0.3 mm
      {320000, 0, 56, 320},    {320000, 0x4, 8, 16000},    {320000, 0xC, 24, 1600},    // 1 mm
      {1600000, 0, 112, 320},  {1600000, 0x4, 16, 16000},  {1600000, 0xC, 56, 1600},  // 5 mm
  };
  SmdDrawing d;
  // The same outline is used again for each case, so the exact counts also show that a call starts
  // it afresh instead of appending to it.
  tContourList outline(NewContour(16384));
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.side << " options " << c.options);
    oSmd* smd = d.Add(c.side, c.side, 100, 0);
    ASSERT_TRUE(smd->AddToPolygonCalculator(*outline, 0, 1, c.options));
    EXPECT_EQ(outline->GetShapeKind(), 'p');
    EXPECT_EQ(outline->GetCount(), c.vertices + 1) << "closed: the first point repeats";
    TestObjects::ExpectCircleOutline(outline.get(), c.side / 2, c.allowed);
  }
  // Option bit 0 asks for the exact circle: the compact record of centre and radius,
  // grown by the extension.
  oSmd* round = d.Add(400000, 400000, 100, 0);
  ASSERT_TRUE(round->AddToPolygonCalculator(*outline, 1000, 1, 1));
  // The second point of the record holds the radius in its x: 200000 plus the extension of 1000.
  ASSERT_TRUE(outline->IsCircleShape());
  EXPECT_EQ(outline->GetPoint(0), tPoint(0, 0));
  EXPECT_EQ(outline->GetPoint(1), tPoint(201000, 0));
  // A rounded corner of a long pad follows the same tolerance.
  oSmd* oblong = d.Add(640000, 320000, 100, 0);
  ASSERT_TRUE(oblong->AddToPolygonCalculator(*outline, 0, 1, 0));
  // The corner radius is half of 320000, the same as for the 1 mm round pad, and so are the
  // counts: 56 and 8, plus the repeated first point.
  EXPECT_EQ(outline->GetCount(), 57);
  ASSERT_TRUE(oblong->AddToPolygonCalculator(*outline, 0, 1, 0x4));
  EXPECT_EQ(outline->GetCount(), 9);
}

namespace {

// An SMD that counts as shown, as it does while its package is edited.
class tShownSmd : public oSmd
{
public:
  // Without this override the pad reports itself as not visible, and picking and area selection
  // would pass it over before measuring anything.
  bool IsVisible(const uint8_t*) const override { return true; }
};

} // namespace

TEST(SmdPick, DistanceToTheCentreWeightedByHalfTheSmallerSide)
{
  struct Case {
    int32_t x, y;
    uint32_t filter;
    int32_t expected; // -1: not picked
  };
  // 400000 by 200000 turned by 30 degrees: half the smaller side is 100000.
  const Case cases[] = {
      {3000, 4000, 0, 2500},        // within half the reference: half the distance
      {30000, 40000, 0, 25000},     // from there a parabola
      {70000, 70000, 0, 97998},     // 98994.9 taken as 98994 before weighting
      {60000, 80000, 0, 100000},    // from the reference on the distance itself
      {300000, 400000, 0x80, 500000},
      {3000, 4000, 0x01, -1},       // a filter of other kinds
  };
  // Weighting by example, with 100000 as the reference: (3000, 4000) is 5000 away and counts 2500.
  // In the middle range the result is distance squared over the reference: 50000 gives 25000 and
  // 98994 gives 97998. At 100000 the curve meets the plain distance, so there is no jump at either
  // end. The turn of the pad has no influence, as only its centre is measured.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " filter " << c.filter);
    tShownSmd smd;
    smd.Set(0, 0, 400000, 200000, 1, 0, cRotation(341), QStringLiteral("1"), true, true, true);
    cPickList picks;
    const bool found = picks.Run(c.x, c.y, &smd, nullptr, c.filter, pkName, 1000000, 1000000);
    EXPECT_EQ(found, c.expected >= 0);
    if (found) {
      // The candidates are keyed by the weighted distance, so the first one is the nearest.
      EXPECT_EQ(picks.GetCandidates().begin()->first, c.expected);
    }
  }
  // 400 is 0x190, which contains the 0x80 of the case that is found but not the 0x01 of the one
  // that is not. A filter of 0 does not restrict the search.
  EXPECT_EQ(oSmd().GetPickMask(), 400u);
  // An SMD outside the package being edited is never picked.
  oSmd hidden;
  hidden.Set(0, 0, 400000, 200000, 1, 0, cRotation(), QStringLiteral("1"), true, true, true);
  cPickList picks;
  EXPECT_FALSE(picks.Run(0, 0, &hidden, nullptr, 0, pkName, 1000000, 1000000));
}

TEST(SmdPick, AreaSelectionTestsTheCentre)
{
  tContourList square(NewContour(16));
  // The limits passed to SelectInPolygon below are those of this square, so box and polygon agree.
  square->SetRectangle(0, 0, 300000, 300000);
  struct Case {
    int32_t x;
    bool keep, wasSelected;
    uint32_t result;
    bool selected;
  };
  // The pads are 800000 wide, so the one at x 400000 still overlaps the square, yet it is not hit
  // because its centre lies outside. Its old selection is then dropped, unless keep is set. The
  // result is 1024 for a hit and 0 otherwise, even when the pad stays selected.
  const Case cases[] = {
      {100000, false, false, 1024, true}, {300000, false, false, 1024, true}, // bounds included
      {400000, false, true, 0, false},    {400000, true, true, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << " keep " << c.keep);
    tShownSmd smd;
    smd.Set(c.x, 100000, 800000, 800000, 1, 0, cRotation(), QStringLiteral("1"), true, true, true);
    if (c.wasSelected)
      smd.SetFlags(ofSelected);
    EXPECT_EQ(smd.SelectInPolygon(0, 300000, 0, 300000, square.get(), nullptr, c.keep), c.result);
    EXPECT_EQ(smd.HasFlags(ofSelected), c.selected);
  }
  // Outside the package being edited nothing is selected, however it lies.
  SmdDrawing d;
  oSmd* smd = d.Add(100, 100, 0, 0);
  // The centre is moved well inside the square, so only the missing visibility can be the reason
  // for the result of 0.
  smd->SetCenter(100000, 100000);
  EXPECT_FALSE(smd->IsVisible(nullptr));
  EXPECT_EQ(smd->SelectInPolygon(0, 300000, 0, 300000, square.get(), nullptr, false), 0u);
  EXPECT_FALSE(oSmd().IsVisible(nullptr));
}

TEST(Smd, ExtentTakesInTheAttachedWires)
{
  oSmd smd;
  smd.Set(1000, 2000, 400, 200, 1, 0, cRotation(), QStringLiteral("1"), true, true, true);
  oWire wire;
  wire.Set(1000, 2000, 5000, 2000, 100, 1, 0);
  smd.AttachWire(&wire);
  const cBox extent = smd.GetExtent();
  // Left and bottom come from the pad: 1000 - 200 and 2000 - 100.
  EXPECT_EQ(extent.left, 800);
  EXPECT_EQ(extent.bottom, 1900);
  EXPECT_GE(extent.right, 5000);
  // The wire ends at x 5000 and is 100 wide, so its end may add up to 50. The check accepts that
  // range instead of one exact value.
  EXPECT_LE(extent.right, 5050);
  EXPECT_GE(smd.GetBoundingBox().right, 5000);
  // The wire is declared after the pad and therefore destroyed before it, so the pad has to give
  // up its reference first.
  smd.ClearAttachedWires();
}
