/*
 * Checks how a via is stored, sized, drawn and compared, from its XML text to its copper outlines,
 * and how a stack of shapes drops those that others cover. Most tests walk a table of cases; where
 * ring, stop mask or thermals matter, the via sits in a drawing whose design rules decide them. A
 * changed rule stays in force for later rows that share the drawing. Lengths are integers with
 * 320000 to the millimetre, and spans count layers from 0 while layer numbers start at 1.
 */
#include "autorouter/shapestack.h"
#include "checks/designrules.h"
#include "geometry/contour.h"
#include "model/o_drawin.h"
#include "model/o_via.h"
#include "model/o_wire.h"
#include "model/parsexml.h"
#include "model/properties.h"
#include "test_objects.h"

#include <gtest/gtest.h>

#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

using TestObjects::tBox;

namespace {

// Gives vias a drawing with design rules to ask. Rules() returns the drawing's own rules by
// reference, so a change acts on vias added before it as well as on later ones.
struct ViaDrawing {
  ViaDrawing()
  {
    box = new tBox;
    drawing.InstallRootObject(box);
  }
  // Takes the drill before the diameter, while Set wants the diameter first; swapping them
  // compiles without complaint. The via is round and sits at the origin, and a diameter of 0
  // leaves its size to the rules.
  oVia* Add(int32_t drill, int32_t diameter, cViaSpan span, bool alwaysStop = false)
  {
    auto* via = new oVia(box);
    box->children.InsertBefore(via, nullptr);
    via->Set(0, 0, diameter, drill, psRound, span, alwaysStop);
    return via;
  }
  cDesignRules& Rules() { return *drawing.GetDesignRules(); }
  oDrawing drawing;
  tBox* box;
};

using ViaRead = TestObjects::tReadResult<oVia>;

// The lambda narrows the object that was read to a via. Tests assert that the result's object is
// not null before they look inside it, and compare the collected warnings separately.
ViaRead ReadVia(const QString& xml, tBox& owner)
{
  return TestObjects::ReadIntoBox<oVia>(xml, owner, ReadXmlVia, [](oAny* object) { return object->ToVia(); });
}

} // namespace

TEST(Via, WritesEveryOptionalAttributeInOrderAndReadsItBack)
{
  oVia via;
  // In millimetres the position is (1, 2), the diameter 256000 / 320000 = 0.8 and the drill 128000
  // / 320000 = 0.4. The span 1 to 14 counts from 0 and is written as 2-15.
  via.Set(320000, 640000, 256000, 128000, psOctagon, MakeViaSpan(1, 14), true);
  via.SetLockedFlag(true);
  QString full;
  {
    // The inner block ends the writer's life before the string is compared.
    cXmlWriter writer(&full);
    via.WriteXml(writer);
    EXPECT_TRUE(writer.WasUsed(xuLocked));
  }
  EXPECT_EQ(full, QStringLiteral("<via x=\"1\" y=\"2\" extent=\"2-15\" drill=\"0.4\" diameter=\"0.8\" "
                                 "shape=\"octagon\" alwaysstop=\"yes\" locked=\"yes\"/>\n"));
  tBox owner;
  const ViaRead read = ReadVia(full, owner);
  ASSERT_NE(read.object, nullptr);
  EXPECT_TRUE(read.warnings.isEmpty());
  // Equals leaves the lock out, so the flag needs its own check on the next line.
  EXPECT_TRUE(read.object->Equals(&via));
  EXPECT_TRUE(read.object->IsLocked());
  EXPECT_EQ(TestObjects::WrittenXml(*read.object), full);

  // A writer that omits locking never writes the flag.
  QString omitted;
  {
    cXmlWriter writer(&omitted);
    writer.SetOmit(xoLocked);
    via.WriteXml(writer);
    EXPECT_FALSE(writer.WasUsed(xuLocked));
  }
  EXPECT_FALSE(omitted.contains(QStringLiteral("locked")));
}

TEST(Via, LeavesDefaultsOut)
{
  oVia via;
  // Diameter 0, round shape, no forced stop and no lock are left out of the text. The through span
  // is not treated as a default: its extent is written, as are the position and the drill.
  via.Set(0, 0, 0, 160000, psRound, ThroughViaSpan, false);
  EXPECT_EQ(TestObjects::WrittenXml(via), QStringLiteral("<via x=\"0\" y=\"0\" extent=\"1-16\" drill=\"0.5\"/>\n"));
}

// A missing extent is a valid state of its own. It must not turn into a through via on reading,
// and it raises no warning in either direction.
TEST(Via, AViaWithoutSpanReadsBackWithoutSpan)
{
  oVia via;
  via.Set(0, 0, 0, 160000, psRound, InvalidViaSpan, false);
  const QString text = TestObjects::WrittenXml(via);
  EXPECT_EQ(text, QStringLiteral("<via x=\"0\" y=\"0\" drill=\"0.5\"/>\n"));
  tBox owner;
  const ViaRead read = ReadVia(text, owner);
  ASSERT_NE(read.object, nullptr);
  EXPECT_TRUE(read.warnings.isEmpty());
  EXPECT_EQ(read.object->GetSpan(), InvalidViaSpan);
  EXPECT_TRUE(read.object->Equals(&via));
  for (int layer = 1; layer <= 16; ++layer)
    EXPECT_FALSE(read.object->IsOnLayer(layer)) << layer;
}

TEST(Via, ReadingCheckesEachAttribute)
{
  struct Case {
    const char* attributes;
    const char* warning;
    cViaSpan span;
    int32_t diameter;
    int shape;
  };
  // The ends of an extent may come in either order, but both are needed and layer numbers start at
  // 1, so 5 and 0-3 are refused. A refused value leaves the default in place: no span, diameter 0,
  // round. The shape long is accepted here, although ChangeShape turns it down.
  const Case cases[] = {
      {"extent=\"16-1\"", "", ThroughViaSpan, 0, psRound},
      {"extent=\"5\"", "invalid value '5' for attribute 'extent' in tag <via>", InvalidViaSpan, 0, psRound},
      {"extent=\"0-3\"", "invalid value '0-3' for attribute 'extent' in tag <via>", InvalidViaSpan, 0, psRound},
      {"diameter=\"200.5\"", "invalid value '200.5' for attribute 'diameter' in tag <via>", InvalidViaSpan, 0,
       psRound},
      {"shape=\"long\"", "", InvalidViaSpan, 0, psLong},
      {"shape=\"oval\"", "invalid value 'oval' for attribute 'shape' in tag <via>", InvalidViaSpan, 0, psRound},
      {"alwaysstop=\"1\"", "invalid value '1' for attribute 'alwaysstop' in tag <via>", InvalidViaSpan, 0, psRound},
      {"speed=\"9\"", "unknown attribute 'speed' in tag <via>", InvalidViaSpan, 0, psRound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attributes);
    tBox owner;
    // The drill is present in every row, so the final check shows that a refused or unknown
    // attribute does not spoil the others.
    const ViaRead read = ReadVia(QStringLiteral("<via drill=\"0.5\" %1/>").arg(QLatin1String(c.attributes)), owner);
    ASSERT_NE(read.object, nullptr);
    if (*c.warning) {
      ASSERT_EQ(read.warnings.size(), 1);
      // Only the end of the warning is compared, which leaves room for text in front of it.
      EXPECT_TRUE(read.warnings[0].endsWith(QString::fromLatin1(c.warning))) << read.warnings[0].toStdString();
    } else {
      EXPECT_TRUE(read.warnings.isEmpty());
    }
    EXPECT_EQ(read.object->GetSpan(), c.span);
    EXPECT_EQ(read.object->GetNominalDiameter(), c.diameter);
    EXPECT_EQ(read.object->GetNominalShape(), c.shape);
    EXPECT_EQ(read.object->GetDrill(), 160000);
  }
}

// Vias read one after another, most with the extent of the one before, each take the
// span their own text names.
TEST(Via, ViasReadInTurnTakeTheSpanOfTheirOwnExtent)
{
  // The order of the rows matters. Repeats follow each other, and the faulty 5 and the empty
  // extent each come straight after a through via, so a span carried over from the previous read
  // would show up as ThroughViaSpan instead of InvalidViaSpan.
  const struct {
    const char* extent;
    cViaSpan span;
  } sequence[] = {
      {"1-16", ThroughViaSpan},     {"1-16", ThroughViaSpan}, {"2-15", MakeViaSpan(1, 14)},
      {"2-15", MakeViaSpan(1, 14)}, {"1-16", ThroughViaSpan}, {"5", InvalidViaSpan},
      {"16-1", ThroughViaSpan},     {"", InvalidViaSpan},     {"1-2", MakeViaSpan(0, 1)},
  };
  for (const auto& step : sequence) {
    SCOPED_TRACE(step.extent);
    tBox owner;
    const ViaRead read =
        ReadVia(QStringLiteral("<via x=\"0\" y=\"0\" extent=\"%1\" drill=\"0.5\"/>").arg(QLatin1String(step.extent)),
                owner);
    ASSERT_NE(read.object, nullptr);
    EXPECT_EQ(read.object->GetSpan(), step.span);
  }
}

TEST(Via, DiametersComeFromTheDesignRules)
{
  struct Case {
    int32_t drill;
    int32_t diameter;
    cViaSpan span;
    int layer;
    int32_t expected;
  };
  // The result is the drill plus a ring on both sides. A quarter of 160000 is 40000, raised to
  // 65024, which gives 160000 + 130048 = 290048. A quarter of 3200000 is 800000, cut to 162560,
  // which gives 3525120. For the micro via a quarter of 96000 is 24000, raised to only 32512,
  // which gives 161024; the same drill in a through via gets 65024 and 226048.
  const Case cases[] = {
      {320000, 0, ThroughViaSpan, 1, 480000},         // ring 0.25 x drill
      {320000, 0, ThroughViaSpan, 2, 480000},
      {160000, 0, ThroughViaSpan, 16, 290048},        // ring raised to the minimum
      {3200000, 0, ThroughViaSpan, 1, 3525120},       // ring limited to the maximum
      {320000, 640000, ThroughViaSpan, 1, 640000},    // own diameter counts outside
      {320000, 640000, ThroughViaSpan, 2, 480000},    // but not on inner layers
      {320000, 400000, ThroughViaSpan, 1, 480000},    // a smaller own diameter changes nothing
      {320000, 640000, ThroughViaSpan, 18, 640000},   // the Vias layer shows the own diameter
      {96000, 0, MakeViaSpan(0, 1), 1, 161024},       // micro via: smaller minimum ring
      {96000, 0, ThroughViaSpan, 1, 226048},          // a through via is never a micro via
      {128000, 0, MakeViaSpan(0, 1), 1, 258048},      // drill not below the minimum drill
  };
  ViaDrawing d;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.drill << " " << c.diameter << " layer " << c.layer);
    oVia* via = d.Add(c.drill, c.diameter, c.span);
    EXPECT_EQ(via->GetDiameter(c.layer), c.expected);
  }
  // Rules that let the own diameter count on inner layers too.
  d.Rules().useDiameter = 8 | 16;
  EXPECT_EQ(d.Add(320000, 640000, ThroughViaSpan)->GetDiameter(2), 640000);
  // With no bit set the own diameter is ignored on the outer layers too, so layer 1 falls back to
  // 320000 + 2 x 80000.
  d.Rules().useDiameter = 0;
  EXPECT_EQ(d.Add(320000, 640000, ThroughViaSpan)->GetDiameter(1), 480000);
}

TEST(Via, ShapeIsRoundOnInnerLayersAndViasKeepToViaShapes)
{
  ViaDrawing d;
  oVia* via = d.Add(320000, 0, ThroughViaSpan);
  via->ChangeShape(psSquare);
  EXPECT_EQ(via->GetShape(1), psSquare);
  EXPECT_EQ(via->GetShape(16), psSquare);
  EXPECT_EQ(via->GetShape(30), psSquare);
  // The chosen shape shows on the outer layers, the stop mask and the Vias layer, but not on inner
  // copper.
  EXPECT_EQ(via->GetShape(2), psRound);
  EXPECT_EQ(via->GetShape(18), psSquare);
  // ChangeShape ignores shapes meant for pads and keeps the square set before. Set and the XML
  // reader do store them.
  for (int padShape : {psLong, psOffset}) {
    via->ChangeShape(padShape);
    EXPECT_EQ(via->GetNominalShape(), psSquare);
  }
}

TEST(Via, StopMaskAndLayers)
{
  struct Case {
    int32_t drill;
    int32_t limit;
    bool alwaysStop;
    cViaSpan span;
    bool stop;
    bool onTopStop;
    bool onBottomStop;
  };
  // The stop mask opens when the drill is greater than the limit or when it is forced. A drill of
  // 100000 against a limit of 100000 is therefore closed. Layers 29 and 30 also need the span to
  // reach the top or the bottom, so the buried via has a mask but is on neither layer.
  const Case cases[] = {
      {100000, 0, false, ThroughViaSpan, true, true, true},
      {100000, 100000, false, ThroughViaSpan, false, false, false},
      {100000, 100000, true, ThroughViaSpan, true, true, true},
      {100000, 0, false, MakeViaSpan(1, 14), true, false, false},
      {100000, 0, false, MakeViaSpan(0, 3), true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.drill << " " << c.limit << " " << int(c.span));
    // A new drawing for each row keeps the limit of one row out of the next.
    ViaDrawing d;
    d.Rules().mlViaStopLimit = c.limit;
    oVia* via = d.Add(c.drill, 0, c.span, c.alwaysStop);
    EXPECT_EQ(via->HasStopMask(), c.stop);
    EXPECT_EQ(via->IsOnLayer(29), c.onTopStop);
    EXPECT_EQ(via->IsOnLayer(30), c.onBottomStop);
    oLayer stopLayer;
    stopLayer.SetNumber(29);
    // This query follows HasStopMask alone: the buried via answers true here although
    // IsOnLayer(29) is false for it.
    EXPECT_EQ(via->ContainsObject(&stopLayer, true), c.stop);
  }
}

TEST(Via, BoxesCoverTheLargestRingAndTheStopFrame)
{
  ViaDrawing d;
  oVia* via = d.Add(320000, 0, ThroughViaSpan);
  via->SetCenter(1000000, 0);
  // The copper ring is 480000 and the stop frame adds 32512 on each side, so the box is 545024
  // wide.
  const int32_t ring = 480000 + 2 * 32512;
  EXPECT_EQ(via->GetExtent(), cBox(1000000 - ring / 2, -ring / 2, 1000000 + ring / 2, ring / 2));
  // The drill no longer exceeds the limit, so the frame goes away and the box shrinks to the bare
  // ring, 240000 to each side of the centre.
  d.Rules().mlViaStopLimit = 320000;
  EXPECT_EQ(via->GetExtent(), cBox(1000000 - 240000, -240000, 1000000 + 240000, 240000));

  // Without a span no layer has a ring, and the box collapses to a point at the origin, where Add
  // placed the via.
  oVia* empty = d.Add(320000, 0, InvalidViaSpan);
  EXPECT_EQ(empty->GetExtent(), cBox(0, 0, 0, 0));
  EXPECT_FALSE(empty->IsOnLayer(1));
}

// Whichever ring the rules make widest, outer or inner, the box spans it, but only for the
// layers the via joins; the stop frame grows only an outer ring the via reaches.
TEST(Via, BoxesSpanTheWidestRingOfTheLayersInTheSpan)
{
  struct Case {
    const char* name;
    cViaSpan span;
    bool innerWidest;
    int32_t stopLimit;
  };
  const Case cases[] = {
      {"through, outer widest", ThroughViaSpan, false, 0},
      {"through, inner widest", ThroughViaSpan, true, 0},
      {"through, inner widest, no stop", ThroughViaSpan, true, 1000000},
      {"top pair, inner widest", MakeViaSpan(0, 1), true, 0},
      {"buried, outer widest", MakeViaSpan(1, 14), false, 0},
      {"buried, inner widest", MakeViaSpan(2, 4), true, 0},
      {"blind from the bottom, inner widest", MakeViaSpan(7, 15), true, 0},
      {"blind from the bottom, outer widest", MakeViaSpan(7, 15), false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ViaDrawing d;
    cDesignRules& rules = d.Rules();
    rules.mlViaStopLimit = c.stopLimit;
    // The reference picks which minimum to raise. The matching maximum is raised along with it so
    // that the minimum does not exceed it. The widest ring then becomes 320000 + 2 x 2000000 =
    // 4320000, far above the 480000 of the other layers.
    int32_t& minimum = c.innerWidest ? rules.rlMinViaInner : rules.rlMinViaOuter;
    minimum = 2000000;
    if (c.innerWidest)
      rules.rlMaxViaInner = 2000000;
    else
      rules.rlMaxViaOuter = 2000000;
    oVia* via = d.Add(320000, 0, c.span);
    // The expected width is built from the via's own answers for each layer, so this checks how
    // the box combines them and not the diameters themselves. A raised inner ring must count for
    // the top pair through layer 2, while a raised outer ring must not count for the buried via.
    int32_t widest = 0;
    for (int layer = 1; layer <= 16; ++layer)
      if (via->SpansLayer(layer))
        widest = std::max(widest, via->GetDiameter(layer));
    for (int outer : {1, 16})
      if (via->HasStopMask() && via->SpansLayer(outer))
        widest = std::max(widest, via->GetDiameter(outer) + 2 * rules.GetStopMaskFrame(via->GetDiameter(outer)));
    EXPECT_EQ(via->GetExtent(), cBox(-widest / 2, -widest / 2, widest / 2, widest / 2));
  }
}

TEST(Via, TransformationsMoveOnlyTheCentre)
{
  oVia via;
  via.Set(1000, 2000, 0, 320000, psSquare, MakeViaSpan(1, 14), false);
  const cTransformation turn(cRotation(cRotation::MirrorBit | 1024), 10, 0);
  // Mirroring and turning together swap the coordinates here, from (1000, 2000) to (2000, 1000),
  // and the shift then adds 10 to x. Span and shape must come back as they were.
  via.Transform(&turn);
  int32_t x, y;
  via.GetCenter(x, y);
  EXPECT_EQ(x, 10 + 2000);
  EXPECT_EQ(y, 1000);
  EXPECT_EQ(via.GetSpan(), MakeViaSpan(1, 14));
  EXPECT_EQ(via.GetNominalShape(), psSquare);
}

TEST(Via, ThermalSpokePoints)
{
  ViaDrawing d;
  oVia* via = d.Add(320000, 0, ThroughViaSpan);
  // d = 480000; spokes at d/2 and, from state 6, at min(20, 160000 - 20) / 2 + 10 = 20.
  const int32_t expected[][2] = {{0, 0},     {240000, 0}, {0, 240000}, {-240000, 0}, {0, -240000},
                                 {20, 0},    {0, 20},     {-20, 0},    {0, -20}};
  // The state is passed by reference and moves on with each call, so the caller only sets it to 1
  // and repeats. The first point is the centre, the next four lie on the ring's edge, and the last
  // four lie close to the centre.
  int state = 1;
  int32_t x, y, cx, cy, length;
  for (const auto& p : expected) {
    SCOPED_TRACE(state);
    ASSERT_TRUE(via->GetThermalSpokePoint(state, x, y, 20, 1, cx, cy, length));
    EXPECT_EQ(x, p[0]);
    EXPECT_EQ(y, p[1]);
    EXPECT_EQ(length, 240000);
  }
  // The ninth point leaves the state at 0, which marks the end: a further call hands out nothing.
  EXPECT_EQ(state, 0);
  EXPECT_FALSE(via->GetThermalSpokePoint(state, x, y, 20, 1, cx, cy, length));
  oVia* buried = d.Add(320000, 0, MakeViaSpan(1, 14));
  state = 1;
  // The span of this via starts at layer 2, so on layer 1 there is no ring to attach a spoke to.
  EXPECT_FALSE(buried->GetThermalSpokePoint(state, x, y, 20, 1, cx, cy, length));
}

// The covering rule compares outlines: a circle covers a square only when it reaches the
// square's corners (the landed rank rule let an 80 square stand beside a 100 circle and
// dropped a 90 circle under a 100 octagon; both rows keep their outcome).
TEST(ShapeStack, KeepsShapesNoOtherCovers)
{
  struct Case {
    const char* name;
    bool noCovering;
    int longPercent;
    std::vector<std::pair<int, int>> pushed;
    std::vector<std::pair<int, int>> kept;
  };
  // Sizes are widths, and a square's corners reach out by the root of 2. A round 60 covers a
  // square 40, whose corners span about 56, but not a square 50, whose corners span about 70. In
  // the row with the long shape, a search that skipped the entry taking a removed one's place
  // would leave the long 25 behind.
  const Case cases[] = {
      {"larger round replaces", false, 100, {{psRound, 50}, {psRound, 60}}, {{psRound, 60}}},
      {"smaller round is covered", false, 100, {{psRound, 60}, {psRound, 50}}, {{psRound, 60}}},
      {"round short of the corners", false, 100, {{psSquare, 50}, {psRound, 60}}, {{psSquare, 50}, {psRound, 60}}},
      {"replaced in place, covered removed", false, 100, {{psSquare, 40}, {psRound, 50}, {psRound, 60}}, {{psRound, 60}}},
      {"entry moved up is examined", false, 100,
       {{psSquare, 40}, {psRound, 50}, {psLong, 25}, {psRound, 60}}, {{psRound, 60}}},
      {"equal pair once", false, 100, {{psRound, 100}, {psRound, 100}}, {{psRound, 100}}},
      {"landed: square beside circle", false, 100, {{psSquare, 80}, {psRound, 100}}, {{psSquare, 80}, {psRound, 100}}},
      {"landed: octagon covers circle", false, 100,
       {{psOctagon, 100}, {psRound, 90}, {psSquare, 50}}, {{psOctagon, 100}, {psSquare, 50}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cShapeStack stack(c.noCovering, c.longPercent, 100);
    for (const auto& pair : c.pushed)
      ShapeStackPush(stack, pair.first, pair.second);
    std::vector<std::pair<int, int>> kept;
    // The loop has no step of its own: each call writes the next pair into shape and size, and the
    // false at the end stops it.
    for (int shape, size; ShapeStackNext(stack, shape, size);)
      kept.emplace_back(shape, size);
    EXPECT_EQ(kept, c.kept);
    int shape, size;
    EXPECT_FALSE(ShapeStackNext(stack, shape, size)) << "all handed out";
  }
  // With covering switched off only exact repeats are dropped. The round 50 therefore stays beside
  // the larger 60, and entries come out in the order they were first pushed.
  cShapeStack distinct(true, 100, 100);
  for (const auto& pair : std::vector<std::pair<int, int>>{{psRound, 50}, {psRound, 60}, {psRound, 50}})
    ShapeStackPush(distinct, pair.first, pair.second);
  int shape = -1, size = -1;
  ASSERT_TRUE(ShapeStackNext(distinct, shape, size));
  EXPECT_EQ(size, 50);
  ASSERT_TRUE(ShapeStackNext(distinct, shape, size));
  EXPECT_EQ(size, 60);
  EXPECT_FALSE(ShapeStackNext(distinct, shape, size)) << "the second round 50 changed nothing";
  cShapeStack fresh(false, 100, 100);
  EXPECT_FALSE(ShapeStackNext(fresh, shape, size));
  // 50 times the root of 2 is 70.7, cut to the integer 70. The round 71 below reaches past those
  // corners and the round 60 does not.
  EXPECT_EQ(ShapeOuterSize(psSquare, 50), 70);
  EXPECT_EQ(ShapeCovers(psRound, 60, psSquare, 50), 0);
  EXPECT_EQ(ShapeCovers(psRound, 71, psSquare, 50), 1);

  // The list has no separate count; a kShapeListEnd entry marks its end and must exist before the
  // first add. Seventeen elements hold at most 16 shapes and the mark.
  tUniqueShape list[17] = {{kShapeListEnd, 0, 0}};
  EXPECT_TRUE(AddUniqueShape(list, psRound, 50, 0));
  EXPECT_TRUE(AddUniqueShape(list, psRound, 50, 1)) << "the flag tells entries apart";
  EXPECT_FALSE(AddUniqueShape(list, psRound, 50, 0));
  // Two adds succeeded and the repeat was refused, so the end mark sits right after the second
  // entry.
  EXPECT_EQ(list[2].shape, kShapeListEnd);
}

TEST(ViaThermal, CutsSpokeGapsThroughTheGrownRing)
{
  // Drill 320000 gives a ring of 480000 on every layer; isolate 81280 plus half the width.
  struct Case {
    const char* what;
    int shape, layer, width;
    int32_t spoke;
    std::vector<tPoint> covered, free;
  };
  // With a width of 20000 the ring grows from 240000 to 240000 + 81280 + 10000 = 331280. The
  // square covers (300000, 300000), while the round misses (310000, 160000), about 348900 away.
  // The points at 9000 and 11000 bracket the edge of the spoke gap, near half the width. In the
  // thin row the ring ends at 240000 + 81280 + 5 = 321285, short of (240000, 240000), which is
  // about 339400 away.
  const Case cases[] = {
      {"square", psSquare, 1, 20000, 20010, {{300000, 300000}, {300000, 150000}, {300000, 11000}},
       {{300000, 0}, {300000, 9000}, {0, -300000}, {340000, 100000}}},
      {"octagon", psOctagon, 16, 20000, 20010, {{300000, 150000}}, {{300000, 300000}, {0, 200000}}},
      {"round", psRound, 1, 20000, 20010, {{200000, 200000}}, {{310000, 160000}, {-200000, 0}}},
      {"inner layers are round", psSquare, 2, 20000, 20010, {{200000, 200000}}, {{300000, 300000}}},
      {"thin pour: width raised to 10", psRound, 1, 8, 20, {{200000, 8}, {250000, 100000}}, {{200000, 0}, {240000, 240000}}},
  };
  ViaDrawing d;
  d.Rules().slThermalsForVias = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    oVia* via = d.Add(320000, 0, ThroughViaSpan);
    // Add makes round vias only, so Set is called again to bring in the shape of the row.
    via->Set(0, 0, 0, 320000, c.shape, ThroughViaSpan, false);
    int32_t spoke = -1;
    TestObjects::tOwnedContours shape(
        via->GetThermalShape(c.width, c.layer, spoke, nullptr, cTransformation()));
    ASSERT_TRUE(shape);
    EXPECT_EQ(spoke, c.spoke);
    // The list ends at a terminator contour, and one polygon can take several contours, so only
    // those that start a polygon are counted. Four pieces mean one between each two neighbouring
    // spokes.
    int pieces = 0;
    for (const cContour* k = shape.get(); !k->IsTerminator(); k = k->Next())
      pieces += (k->GetFlags() & cContour::PolygonStart) != 0;
    EXPECT_EQ(pieces, 4);
    for (const tPoint& p : c.covered)
      EXPECT_TRUE(TestObjects::ContourListCovers(shape.get(), p.x, p.y)) << p.x << " " << p.y;
    for (const tPoint& p : c.free)
      EXPECT_FALSE(TestObjects::ContourListCovers(shape.get(), p.x, p.y)) << p.x << " " << p.y;
  }
}

TEST(ViaThermal, OnlyWhenTheRulesGiveViasThermals)
{
  ViaDrawing d;
  oVia* via = d.Add(320000, 0, ThroughViaSpan);
  int32_t spoke = -1;
  // This relies on the default rules giving vias no thermals. The loose via below has no drawing
  // to ask and gets none either.
  EXPECT_EQ(via->GetThermalShape(20000, 1, spoke, nullptr, cTransformation()), nullptr);
  oVia loose;
  loose.Set(0, 0, 0, 320000, psRound, ThroughViaSpan, false);
  EXPECT_EQ(loose.GetThermalShape(20000, 1, spoke, nullptr, cTransformation()), nullptr);
  // A call that yields no shape leaves the spoke width untouched, so a caller cannot read a width
  // from it.
  EXPECT_EQ(spoke, -1);
  d.Rules().slThermalsForVias = true;
  // A drill too small for the width keeps the narrowest spoke.
  oVia* small = d.Add(40000, 0, ThroughViaSpan);
  TestObjects::tOwnedContours shape(small->GetThermalShape(20000, 1, spoke, nullptr, cTransformation()));
  ASSERT_TRUE(shape);
  // This is the same 20 that the thin pour gets when its width is raised to 10.
  EXPECT_EQ(spoke, 20);
}

TEST(Via, PolygonOutlineFollowsShapeLayerAndStopMask)
{
  // Drill 320000: a ring of 480000 on every layer, the stop frame 32512 at both limits.
  struct Case {
    const char* what;
    int shape;
    cViaSpan span;
    int32_t stopLimit;
    int layer;
    bool contributes;
    int32_t half; // half the outline's width and height
  };
  // The extension of 1000 is added to each half: 160000 + 1000 for the drill hole, 240000 + 1000
  // for the ring, and 32512 more for the stop mask. The drill hole needs no span, but copper does,
  // and a mask needs a span that reaches its side.
  const Case cases[] = {
      {"drill hole on the dimension layer", psSquare, ThroughViaSpan, 0, 20, true, 161000},
      {"no span: only the drill hole", psRound, InvalidViaSpan, 0, 20, true, 161000},
      {"no span: no copper", psRound, InvalidViaSpan, 0, 1, false, 0},
      {"round ring", psRound, ThroughViaSpan, 0, 1, true, 241000},
      {"square ring", psSquare, ThroughViaSpan, 0, 16, true, 241000},
      {"octagon ring", psOctagon, ThroughViaSpan, 0, 1, true, 241000},
      {"inner layers are round", psSquare, ThroughViaSpan, 0, 2, true, 241000},
      {"a layer outside the span", psRound, MakeViaSpan(0, 1), 0, 5, false, 0},
      {"top stop mask", psRound, ThroughViaSpan, 0, 29, true, 241000 + 32512},
      {"bottom stop mask, square", psSquare, ThroughViaSpan, 0, 30, true, 241000 + 32512},
      {"drill not above the stop limit", psRound, ThroughViaSpan, 320000, 29, false, 0},
      {"bottom stop of a via that ends inside", psRound, MakeViaSpan(0, 1), 0, 30, false, 0},
      {"pad-only shape", psLong, ThroughViaSpan, 0, 1, false, 0},
  };
  ViaDrawing d;
  tContourList block(NewContour(4096));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The drawing is shared by all rows, so the limit is set in each one; otherwise the row with
    // 320000 would close the mask for those after it.
    d.Rules().mlViaStopLimit = c.stopLimit;
    oVia* via = d.Add(320000, 0, c.span);
    // The via is moved away from the origin so that an outline built around the wrong centre would
    // show. The span is given again because Set replaces every field.
    via->Set(3000000, -1000000, 0, 320000, c.shape, c.span, false);
    ASSERT_EQ(via->AddToPolygonCalculator(*block, 1000, c.layer, 0), c.contributes);
    if (!c.contributes)
      continue;
    const cBox box = block->GetBoundingBox();
    // Measures from the centre to each side of the box on its own, so that a shifted outline
    // cannot pass by having the right width. Rounding may cost 2 units.
    for (int32_t side : {3000000 - box.left, box.right - 3000000, -1000000 - box.bottom, box.top + 1000000})
      EXPECT_NEAR(side, c.half, 2);
  }
}

TEST(Via, RoundOutlinesTakeTheirVerticesFromSizeAndToleranceMode)
{
  // Outline options: 0 fine (1 micrometre), 0x4 coarse (50), 0x4 | 0x8 medium (5).
  struct Case {
    int32_t diameter;
    int options;
    int vertices;
  };
  // The counts fit pi / acos(1 - tolerance / radius), rounded up to a multiple of 8. For a
  // diameter of 320000 in fine mode that is 1 - 320 / 160000, which gives about 49.7 and so 56
  // vertices; in coarse mode 1 - 16000 / 160000 gives about 7 and so 8.
  const Case cases[] = {
      {96000, 0, 32},   {96000, 0x4, 8},   {96000, 0xC, 16},  // 0.3 mm
      {320000, 0, 56},  {320000, 0x4, 8},  {320000, 0xC, 24}, // 1 mm
      {1600000, 0, 112}, {1600000, 0x4, 16}, {1600000, 0xC, 56}, // 5 mm
  };
  ViaDrawing d;
  // The nominal diameter is the ring on the outer layers.
  d.Rules().rlMinViaOuter = 0;
  tContourList block(NewContour(4096));
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.diameter << " options " << c.options);
    // The rules alone would make the ring 32000 + 2 x 8000 = 48000, less than every diameter in
    // the table, so the own diameter decides the radius.
    oVia* via = d.Add(32000, c.diameter, ThroughViaSpan);
    ASSERT_TRUE(via->AddToPolygonCalculator(*block, 0, 1, c.options));
    EXPECT_EQ(block->GetShapeKind(), 'p');
    // The same block serves every row, and the count must fall again after a finer outline: each
    // call replaces the contents instead of adding to them.
    EXPECT_EQ(block->GetCount(), c.vertices + 1) << "closed: the first point repeats";
    TestObjects::ExpectCircleOutline(block.get(), c.diameter / 2,
                                     c.options == 0 ? 320 : c.options == 0x4 ? 16000 : 1600);
  }
  // Option bit 0 asks for the exact circle: the compact record of centre and radius.
  oVia* via = d.Add(32000, 320000, ThroughViaSpan);
  via->SetCenter(100000, 0);
  ASSERT_TRUE(via->AddToPolygonCalculator(*block, 1000, 1, 1));
  ASSERT_TRUE(block->IsCircleShape());
  EXPECT_EQ(block->GetPoint(0), tPoint(100000, 0));
  // The second point is not a position: its x holds the radius, 160000 plus the extension of 1000,
  // and does not include the centre's 100000.
  EXPECT_EQ(block->GetPoint(1), tPoint(161000, 0));
  // The drill hole on the dimension layer follows the same tolerance: 16 vertices to
  // a hole of 0.1 mm.
  ASSERT_TRUE(via->AddToPolygonCalculator(*block, 0, 20, 0));
  EXPECT_EQ(block->GetCount(), 17);
}

TEST(Via, OctagonGrownByTheExtensionHasRoundCorners)
{
  ViaDrawing d;
  d.Rules().rlMinViaOuter = 0;
  oVia* via = d.Add(32000, 320000, ThroughViaSpan);
  via->SetShape(psOctagon);
  tContourList block(NewContour(4096));
  // Sharp: the eight corners of the octagon across 1 mm.
  ASSERT_TRUE(via->AddToPolygonCalculator(*block, 0, 1, 0));
  EXPECT_EQ(block->GetCount(), 9);
  // Grown by 0.5 mm: each corner becomes an arc of a circle of that radius, seven
  // vertices to each eighth of a turn.
  ASSERT_TRUE(via->AddToPolygonCalculator(*block, 160000, 1, 0));
  // In fine mode a circle of radius 160000 takes 56 vertices, seven for each of the eight corners,
  // and the closing point makes 57.
  ASSERT_EQ(block->GetCount(), 57);
  // Stops before point 56, which only repeats the first.
  for (int i = 0; i < 56; ++i) {
    const tPoint p = block->GetPoint(i);
    const double distance = std::hypot(double(p.x), double(p.y));
    // Never inside the octagon grown by the extension (the flats lie 320000 away),
    // never further out than a corner (173185 away) plus the arc and the fine
    // tolerance.
    EXPECT_GE(distance, 320000 - 2) << i;
    // 173185 is 160000 / cos(22.5 degrees), the distance from the centre to a corner of the
    // octagon.
    EXPECT_LE(distance, 173185 + 160000 + 320 + 2) << i;
  }
  // The coarse outline has eight vertices to the corner circle: one on each corner.
  ASSERT_TRUE(via->AddToPolygonCalculator(*block, 160000, 1, 0x4));
  EXPECT_EQ(block->GetCount(), 9);
}

namespace {
// An owner that tells its name and records which object asked it to match layers.
class tNamedOwner : public TestObjects::tBox
{
public:
  QString GetInfoText() override { return QStringLiteral("Signal: N1"); }
  void MatchLayerOf(oAny* object) override { matched.push_back(object); }
  std::vector<oAny*> matched;
};
} // namespace

TEST(Via, QueriesOfPointsOwnerAndWires)
{
  oDrawing drawing;
  auto* owner = new tNamedOwner;
  drawing.InstallRootObject(owner);
  auto* via = new oVia(owner);
  owner->children.InsertBefore(via, nullptr);
  via->Set(1000, 2000, 0, 320000, psRound, MakeViaSpan(1, 14), false);

  EXPECT_EQ(via->GetInfoText(), QStringLiteral("Signal: N1, Via: 2-15"));
  EXPECT_EQ(via->GetDisplayLayer(), 18);

  struct Point {
    int32_t x, y;
    int layer;
    bool at;
  };
  // The span 1 to 14 means layers 2 to 15. Layer 19 answers as well, while layer 18, on which the
  // via is displayed, does not. One unit beside the centre is already a miss.
  for (const Point& p : {Point{1000, 2000, 2, true}, Point{1000, 2000, 15, true}, Point{1000, 2000, 19, true},
                         Point{1000, 2000, 1, false}, Point{1000, 2000, 18, false}, Point{1000, 2001, 2, false}})
    EXPECT_EQ(via->ConnectsAt(p.x, p.y, p.layer), p.at) << p.x << "," << p.y << " on " << p.layer;

  // A wire is connected when one of its ends is at the centre on a layer of the span.
  oWire inner, top, away;
  // The first wire meets the centre on a layer of the span, the second meets it on layer 1 outside
  // the span, and the third is on the right layer but starts 500 away. Only the first counts as
  // connected.
  inner.Set(1000, 2000, 5000, 2000, 100, 2, 0);
  top.Set(1000, 2000, 5000, 2000, 100, 1, 0);
  away.Set(1500, 2000, 5000, 2000, 100, 2, 0);
  EXPECT_TRUE(via->IsConnectedTo(&inner));
  EXPECT_FALSE(via->IsConnectedTo(&top));
  EXPECT_FALSE(via->IsConnectedTo(&away));
  EXPECT_FALSE(via->IsConnectedTo(via));
  EXPECT_FALSE(via->IsConnectedTo(nullptr));

  // A new span is matched against the owner even when it stays the same.
  via->ChangeViaLength(ThroughViaSpan);
  via->ChangeViaLength(ThroughViaSpan);
  EXPECT_EQ(via->GetSpan(), ThroughViaSpan);
  // Two calls give two entries: the second is recorded although it changed nothing.
  EXPECT_EQ(owner->matched, (std::vector<oAny*>{via, via}));
}

TEST(Via, PropertiesThatChangeAndPositionOnlyWhileUnlocked)
{
  oVia via;
  for (int kind : {pkDiameter, pkDrill, pkShape, pkStop, pkVia, pkGroupRefs, pkPosition})
    EXPECT_TRUE(via.CanChangeProperty(kind)) << kind;
  EXPECT_FALSE(via.CanChangeProperty(pkName)); // no owner to decide
  via.SetLockedFlag(true);
  // The lock holds back the position only; the drill, checked next, may still be changed.
  EXPECT_FALSE(via.CanChangeProperty(pkPosition));
  EXPECT_TRUE(via.CanChangeProperty(pkDrill));
  EXPECT_EQ(via.GetPickMask(), 388u);
  EXPECT_EQ(via.GetTypeName(), QStringLiteral("Via"));
}

TEST(Via, EqualityIgnoresTheLockAndExchangeSwapsEveryField)
{
  oVia a, b;
  a.Set(1, 2, 600000, 300000, psOctagon, ThroughViaSpan, true);
  b.Set(1, 2, 600000, 300000, psOctagon, ThroughViaSpan, true);
  b.SetLockedFlag(true);
  EXPECT_TRUE(a.Equals(&b));
  struct Change {
    const char* what;
    void (*apply)(oVia&);
  };
  const Change changes[] = {
      {"x", [](oVia& v) { v.SetCenter(9, 2); }},
      {"y", [](oVia& v) { v.SetCenter(1, 9); }},
      {"diameter", [](oVia& v) { v.SetDiameter(0); }},
      {"drill", [](oVia& v) { v.SetDrill(1); }},
      {"shape", [](oVia& v) { v.SetShape(psSquare); }},
      {"span", [](oVia& v) { v.SetSpan(MakeViaSpan(0, 1)); }},
      {"alwaysstop", [](oVia& v) { v.SetAlwaysStop(false); }},
  };
  for (const Change& c : changes) {
    // Copies the locked via, which equals the unlocked one as shown above, so any difference found
    // comes from the single change applied to the copy.
    oVia other(b);
    c.apply(other);
    EXPECT_FALSE(a.Equals(&other)) << c.what;
  }
  TestObjects::tBox box;
  // An object of another type compares as unequal instead of being read as a via.
  EXPECT_FALSE(a.Equals(&box));

  oVia c;
  c.Set(7, 8, 0, 100000, psSquare, MakeViaSpan(0, 1), false);
  c.SetLockedFlag(true);
  // Unlike Equals, Exchange does include the lock: a was unlocked and comes back locked, and c the
  // other way round.
  a.Exchange(&c);
  EXPECT_EQ(a.GetNominalShape(), psSquare);
  EXPECT_EQ(a.GetSpan(), MakeViaSpan(0, 1));
  EXPECT_FALSE(a.GetAlwaysStop());
  EXPECT_TRUE(a.IsLocked());
  EXPECT_FALSE(c.IsLocked());
  EXPECT_EQ(c.GetNominalDiameter(), 600000);
  EXPECT_EQ(c.GetDrill(), 300000);
  EXPECT_TRUE(c.GetAlwaysStop());
  int32_t x, y;
  c.GetCenter(x, y);
  EXPECT_EQ(x, 1);
  EXPECT_EQ(y, 2);
  a.Exchange(&box); // not a via: nothing happens
  EXPECT_EQ(a.GetNominalShape(), psSquare);
}

TEST(Via, ACentreBeyondTheDrawingAreaKeepsItsDefault)
{
  // The limit itself is allowed: 2000 x 320000 = 640000000. A coordinate beyond it stays at 0 with
  // one warning, while the other coordinate is still read, so the second row ends at (0, 320000).
  const struct {
    const char* attributes;
    int32_t x, y;
    bool warned;
  } cases[] = {
      {"x=\"2000\" y=\"-2000\"", 640000000, -640000000, false},
      {"x=\"2000.001\" y=\"1\"", 0, 320000, true},
      {"x=\"1\" y=\"-3000\"", 320000, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.attributes);
    tBox owner;
    const ViaRead read = ReadVia(QStringLiteral("<via drill=\"0.5\" %1/>").arg(QLatin1String(c.attributes)), owner);
    ASSERT_NE(read.object, nullptr);
    int32_t x, y;
    read.object->GetCenter(x, y);
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
    EXPECT_EQ(read.warnings.size(), c.warned ? 1 : 0);
  }
}
