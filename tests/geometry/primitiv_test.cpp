/*
 * Checks the geometry basics: integer transformations, the packed rotation word, boxes, alignment
 * offsets and the parsers for short texts. Most tests walk a table of inputs and expected results,
 * with many numbers chosen to show which way a value is rounded. The parts build on each other:
 * joined rotation words set the angle and mirror of a transformation, and a transformation maps
 * the corners of a box. Output parameters are often preset to a telling value, so that a missing
 * or unwanted write shows.
 */
#include "contour_fixture.h"
#include "geometry/primitiv.h"
#include "message_answers.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The result is ready for use at once, also at angles such as 512 units: the tests map points with
// it without calling UpdateSinCos first.
cTransformation MakeTransformation(uint16_t word, int32_t offX, int32_t offY)
{
  return cTransformation(cRotation(word), offX, offY);
}

} // namespace

// ---------------------------------------------------------------------------------
// Transformations

TEST(Transformation, IdentityMapsEveryPointToItself)
{
  const tPoint points[] = {{0, 0}, {1, -1}, {DrawingAreaLimit, -DrawingAreaLimit}, {-7, 123456}};
  for (const tPoint& p : points) {
    EXPECT_EQ(IdentityTransformation.TransformPoint(p), p);
    EXPECT_EQ(cTransformation().TransformPoint(p), p);
  }
}

TEST(Transformation, MapsPointsByAngleOffsetAndMirror)
{
  // The point is turned first, then mirrored in x, then shifted. For 0x1000 | 1024 the point (0,
  // 10) turns to (-10, 0), mirrors to (10, 0) and lands at (110, 200).
  struct Case {
    uint16_t word;
    int32_t offX, offY;
    tPoint in, out;
  } cases[] = {
      // Quarter turns are exact; the mirror reflects about the offset's x.
      {1024, 100, 200, {10, 0}, {100, 210}},
      {0x1000 | 1024, 100, 200, {10, 0}, {100, 210}},
      {1024, 100, 200, {0, 10}, {90, 200}},
      {0x1000 | 1024, 100, 200, {0, 10}, {110, 200}},
      {0, 5, 6, {1, 2}, {6, 8}},
      {2048, 5, 6, {1, 2}, {4, 4}},
      {3072, 5, 6, {1, 2}, {7, 5}},
      {0x1000, 5, 6, {1, 2}, {4, 8}},
      // The bits that mean nothing here change nothing.
      {0xA000 | 1024, 0, 0, {10, 0}, {0, 10}},
      // Other angles truncate toward zero, not round: 707.10...
      {512, 0, 0, {1000, 0}, {707, 707}},
      {512, 0, 0, {-1000, 0}, {-707, -707}},
      // The offset is added before truncating: -707.1 + 1000 gives 292, not 293.
      {512, 1000, 1000, {-1000, 0}, {292, 292}},
      {0x1000 | 512, 0, 0, {1000, 0}, {-707, 707}},
  };
  for (const Case& c : cases) {
    const cTransformation t = MakeTransformation(c.word, c.offX, c.offY);
    EXPECT_EQ(t.TransformPoint(c.in), c.out) << std::hex << c.word << std::dec << " (" << c.in.x
                                             << "," << c.in.y << ")";
    double fx, fy;
    t.TransformPointF(c.in.x, c.in.y, fx, fy);
    EXPECT_NEAR(fx, c.out.x, 1.0);
    EXPECT_NEAR(fy, c.out.y, 1.0);
  }
}

TEST(Transformation, TurnsAboutTheOriginWhenSet)
{
  // The origin is subtracted before turning, and the offset is the place where the origin lands.
  // In the third case (12, 3) becomes (2, 3) relative to (10, 0), mirrors to (-2, 3) and ends at
  // (48, 3).
  struct Case {
    uint16_t word;
    tPoint origin, offset, in, out;
  } cases[] = {
      {2048, {1000, 1000}, {1000, 1000}, {1100, 1000}, {900, 1000}},
      {1024, {1000, 1000}, {0, 0}, {1100, 1000}, {0, 100}},
      {0x1000, {10, 0}, {50, 0}, {12, 3}, {48, 3}},
      // 45 degrees about (1000, 0): the origin is added back before truncating.
      {512, {1000, 0}, {1000, 0}, {2000, 0}, {1707, 707}},
      {512, {-1000, 0}, {-1000, 0}, {0, 0}, {-292, 707}},
  };
  for (const Case& c : cases) {
    cTransformation t;
    // Init takes the offset before the origin, the reverse of the order in the table.
    t.Init(cRotation(c.word), c.offset.x, c.offset.y, c.origin.x, c.origin.y);
    EXPECT_TRUE(t.hasOrigin);
    EXPECT_EQ(t.TransformPoint(c.in), c.out) << c.word;
  }
}

TEST(Transformation, CachesSineAndCosineOnlyForOddAngles)
{
  cTransformation t = MakeTransformation(1024, 0, 0);
  // Quarter turns do without the cache and leave it at 0, so code that reads sine or cosine
  // directly must check the angle first.
  EXPECT_EQ(t.sine, 0.0);
  EXPECT_EQ(t.cosine, 0.0);
  t.rotation = cRotation(512);
  // A directly assigned rotation needs this call, or the cache keeps the values that belong to the
  // previous angle.
  t.UpdateSinCos();
  EXPECT_NEAR(t.sine, std::sqrt(0.5), 1e-12);
  EXPECT_NEAR(t.cosine, std::sqrt(0.5), 1e-12);
}

TEST(Transformation, MovePlacesAChildInsideTheParent)
{
  // A parent at (1000, 0) turned by 90 degrees holds a child at (10, 0) turned by 90.
  cTransformation parent = MakeTransformation(1024, 1000, 0);
  cRotation child(1024);
  // The child's position is turned by the parent before the parent's offset is added: (10, 0)
  // becomes (0, 10) and then (1000, 10). Both the parent and the passed word end up with the
  // combined rotation of 180 degrees.
  parent.Move(child, 10, 0);
  EXPECT_EQ(child, cRotation(2048));
  EXPECT_EQ(parent.rotation, cRotation(2048));
  EXPECT_EQ(parent.offsetX, 1000);
  EXPECT_EQ(parent.offsetY, 10);
  EXPECT_EQ(parent.TransformPoint(tPoint(1, 0)), tPoint(999, 10));

  // A mirrored child in the identity mirrors about its own position.
  cTransformation placed;
  cRotation mirrored(0x1000);
  placed.Move(mirrored, 100, 0);
  EXPECT_EQ(placed.TransformPoint(tPoint(10, 0)), tPoint(90, 0));

  // Moving into a 30-degree parent refreshes the cached sine.
  cTransformation turned = MakeTransformation(0, 0, 0);
  cRotation thirty(341);
  turned.Move(thirty, 0, 0);
  EXPECT_NEAR(turned.sine, 0.5, 1e-3);
}

TEST(Transformation, InvertUndoesTheMapping)
{
  // Only quarter turns are listed: their mapping is exact in integers, whereas other angles
  // truncate and could miss the starting point on the way back.
  const struct {
    uint16_t word;
    int32_t offX, offY;
  } cases[] = {{0, 10, 20}, {1024, 100, 200}, {2048, -5, 7}, {3072, 3, 4},
               {0x1000, 100, 0}, {0x1000 | 1024, 100, 200}, {0x1000 | 3072, -40, 17}};
  const tPoint points[] = {{0, 0}, {10, 0}, {-3, 77}, {123, -456}};
  for (const auto& c : cases) {
    const cTransformation forward = MakeTransformation(c.word, c.offX, c.offY);
    cTransformation back = forward;
    back.Invert();
    for (const tPoint& p : points)
      EXPECT_EQ(back.TransformPoint(forward.TransformPoint(p)), p) << std::hex << c.word;
  }
  // Not mirrored: the negated angle; mirrored: the same word.
  cTransformation t = MakeTransformation(1024, 100, 200);
  t.Invert();
  EXPECT_EQ(t.rotation, cRotation(3072));
  // The offset must be turned back as well: (100, 200) turned by -90 degrees is (200, -100), and
  // its negative is (-200, 100).
  EXPECT_EQ(t.offsetX, -200);
  EXPECT_EQ(t.offsetY, 100);
  cTransformation m = MakeTransformation(0x1000 | 1024, 100, 200);
  m.Invert();
  EXPECT_EQ(m.rotation, cRotation(0x1000 | 1024));
}

// This class holds its angle in degrees and rounds, where cTransformation truncates: 707.8 becomes
// 708 here and 707 there.
TEST(AngleTransformation, RoundsToTheNearestInteger)
{
  cAngleTransformation t;
  t.angle = 45;
  t.UpdateSinCos();
  struct Case {
    tPoint in, out;
  } cases[] = {{{1000, 0}, {707, 707}},  // 707.1 rounds down
               {{1001, 0}, {708, 708}},  // 707.8 rounds up
               {{-1001, 0}, {-708, -708}},
               {{0, 1000}, {-707, 707}}};
  for (const Case& c : cases) {
    int32_t x, y;
    t.TransformPoint(c.in.x, c.in.y, x, y);
    EXPECT_EQ(tPoint(x, y), c.out) << c.in.x << "," << c.in.y;
  }
  double fx, fy;
  t.TransformPointF(1000, 0, fx, fy);
  EXPECT_NEAR(fx, 707.1068, 1e-3);
  EXPECT_NEAR(fy, 707.1068, 1e-3);
}

TEST(AngleTransformation, MoveAddsTheAngleAndWrapsAbove360)
{
  cAngleTransformation t;
  t.angle = 300;
  t.UpdateSinCos();
  // The offset is turned by the angle held before the call, and only then does the angle grow: 300
  // + 90 = 390 wraps to 30.
  t.Move(90, 10, 0);
  EXPECT_DOUBLE_EQ(t.angle, 30);
  EXPECT_EQ(t.offsetX, 5);    // 10 turned by 300 degrees: (5, -8.66)
  EXPECT_EQ(t.offsetY, -9);
  EXPECT_NEAR(t.sine, 0.5, 1e-12);
  t.Move(330, 0, 0);
  EXPECT_DOUBLE_EQ(t.angle, 360);  // exactly 360 stays
}

// ---------------------------------------------------------------------------------
// Rotation word

TEST(Rotation, ConcatenatesWords)
{
  // The low twelve bits hold the angle with 4096 units to a turn, 0x1000 is the mirror and 0x4000
  // the spin flag. After a mirrored first word the second angle is subtracted: 1024 - 341 = 683 =
  // 0x2AB.
  struct Case {
    uint16_t first, second, result;
  } cases[] = {
      {1024, 512, 1536},
      {0x1400, 341, 0x12AB},     // mirrored R90 + R30: the second angle is negated
      {0x1400, 0x1400, 0},       // two mirrors cancel
      {3072, 2048, 1024},        // exact wrap
      {0x4000, 0x4000 | 1024, 1024},  // spin bits toggle
      {0xA000, 0x1000, 0xB000},  // the first word's unused bits stay
      {0, 0xA000, 0},            // the second word's do not come over
      {1, 4095, 0},              // 0.1 + 359.9 degrees
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cRotation::Concatenated(cRotation(c.first), cRotation(c.second)).word, c.result)
        << std::hex << c.first << " " << c.second;
    cRotation in(c.first);
    in.Concatenate(cRotation(c.second));
    EXPECT_EQ(in.word, c.result);
  }
}

TEST(Rotation, ConcatenateFoldingUnmirrorsWhenAsked)
{
  // Folding replaces a mirrored word by its effective angle and drops the flag. At 1024 the number
  // stays the same, so the case with 512 is the one that shows the change: 2048 - 512 = 1536.
  const cRotation r = cRotation::ConcatenateFolding(cRotation(1024), cRotation(0x1000), true);
  EXPECT_FALSE(r.IsMirrored());
  EXPECT_EQ(r.GetAngle(), 1024);  // effective angle of MR90
  EXPECT_EQ(cRotation::ConcatenateFolding(cRotation(512), cRotation(0x1000), true).word, 1536);
  EXPECT_EQ(cRotation::ConcatenateFolding(cRotation(1024), cRotation(0x1000), false).word,
            0x1000 | 1024);
}

TEST(Rotation, CombineGivesTheTurnFromCurrentToRequested)
{
  struct Case {
    uint16_t current, requested, result;
  } cases[] = {
      {1024, 2048, 1024},         // R90 to R180
      {0x1000, 0, 0x1000},        // MR0 to R0 is a mirror
      {0x1400, 0x1400, 0},        // equal words: no change
      {1024, 1024, 0},
      {2048, 1024, 3072},
      {0, 0x1000 | 1024, 0x1000 | 1024},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cRotation::Combine(cRotation(c.current), cRotation(c.requested)).word, c.result)
        << std::hex << c.current << " " << c.requested;
    // Applying the combined turn to the current word gives the requested one.
    EXPECT_EQ(cRotation::Concatenated(cRotation(c.current), cRotation(c.result)).word, c.requested);
  }
}

TEST(Rotation, DegreesEffectiveAngleAndNegation)
{
  // Degrees are rounded to tenths: one unit is 0.088 degrees and reads 0.1, and 518 units are
  // 45.53 degrees and read 45.5. The effective angle of a mirrored word is 2048 minus its angle.
  struct Case {
    uint16_t word;
    double degrees;
    int effective;
  } cases[] = {{0, 0, 0},          {1, 0.1, 1},         {4095, 359.9, 4095},
               {1024, 90, 1024},   {0x1000 | 1024, 90, 1024},
               {0x1000 | 512, 45, 1536}, {0x1000, 0, 2048}, {518, 45.5, 518}};
  for (const Case& c : cases) {
    const cRotation r(c.word);
    EXPECT_NEAR(r.GetDegrees(), c.degrees, 1e-9) << c.word;
    EXPECT_NEAR(r.GetRadians(), c.degrees * M_PI / 180, 1e-12);
    EXPECT_EQ(r.GetEffectiveAngle(), c.effective) << c.word;
  }
  cRotation n(0x5000 | 1024);
  // Negate changes the word but returns the value from before the change. The mirror and spin bits
  // stay.
  EXPECT_EQ(n.Negate().word, 0x5000 | 1024);
  EXPECT_EQ(n.word, 0x5000 | 3072);
  cRotation zero(0);
  // The negated 0 must wrap to 0; left at 4096 it would set bit 0x1000 and make the word a
  // mirrored one.
  zero.Negate();
  EXPECT_EQ(zero.word, 0);
}

TEST(Rotation, UpsideDownDependsOnModeAndSpin)
{
  // The upside-down half of the turn owns just one of its two limits: the inclusive mode counts 90
  // degrees but not 270, the other mode counts 270 but not 90.
  struct Case {
    uint16_t word;
    bool skipSpin, inclusive, upsideDown;
  } cases[] = {
      {1024, false, true, true},   {1024, false, false, false},
      {3072, false, true, false},  {3072, false, false, true},
      {1025, false, false, true},  {3071, false, true, true},
      {0, false, true, false},     {2048, false, false, true},
      {0x4000 | 2048, true, false, false},  // spin texts skipped
      {0x4000 | 2048, false, false, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(cRotation(c.word).IsUpsideDown(c.skipSpin, c.inclusive), c.upsideDown)
        << std::hex << c.word << " " << c.skipSpin << c.inclusive;
}

TEST(Rotation, ParsesTexts)
{
  // Angles are reduced to one turn and rounded to the nearest unit: 45.5 * 4096 / 360 = 517.7
  // gives 518, 0.05 degrees is 0.57 units and gives 1, and 359.99 rounds up to 4096, which wraps
  // to 0.
  struct Case {
    const char* text;
    bool ok;
    uint16_t word;
  } cases[] = {
      {"R90", true, 1024},
      {"r90", true, 1024},
      {"MR0", true, 0x1000},
      {"SR45.5", true, 0x4000 | 518},
      {"SMR45", true, 0x5000 | 512},
      {"MSR45", true, 0x5000 | 512},
      {"R-90", true, 3072},
      {"R-450", true, 3072},
      {"R360", true, 0},
      {"R720", true, 0},
      {"R810", true, 1024},
      {"R0.04", true, 0},
      {"R0.05", true, 1},
      {"R359.99", true, 0},
      {"R 90", true, 1024},  // the number parser accepts the blank
      {" R90", false, 0},
      {"R", false, 0},
      {"", false, 0},
      {"M", false, 0},
      {"MR", false, 0},
      {"X90", false, 0},
      {"Rabc", false, 0},
      {"90", false, 0},
      {"MMMM", false, 0},
      // Huge and non-finite values neither loop nor overflow.
      {"R-1e300", true, 0},
      {"R1e300", true, 0},
      {"R-inf", false, 0},
      {"Rinf", false, 0},
      {"Rnan", false, 0},
  };
  for (const Case& c : cases) {
    // The preset word shows that a failed parse leaves the output alone, and that a successful one
    // also clears the unused bits.
    cRotation r(0x2222);
    EXPECT_EQ(ParseRotation(QString::fromLatin1(c.text), r), c.ok) << c.text;
    if (c.ok) {
      // At this size neighbouring doubles lie far more than 360 degrees apart, so the remaining
      // angle means nothing and only the flags are checked.
      if (QByteArray(c.text).contains("e300"))
        EXPECT_EQ(r.word & 0xF000, 0) << c.text;  // some angle, no flags
      else
        EXPECT_EQ(r.word, c.word) << c.text;
    } else {
      EXPECT_EQ(r.word, 0x2222) << c.text;
    }
  }
}

TEST(Rotation, FormatsWordsAndReadsThemBack)
{
  struct Case {
    uint16_t word;
    const char* text;
  } cases[] = {
      {0, "R0"},          {1024, "R90"},        {0x1000 | 1024, "MR90"},
      {0x5000 | 512, "SMR45"}, {0x4000 | 518, "SR45.5"}, {1, "R0.1"},
      {0x1000 | 2048, "MR180"}, {4095, "R359.9"},  {0xA000 | 1024, "R90"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatRotation(cRotation(c.word)), QString::fromLatin1(c.text)) << c.word;
    cRotation back;
    ASSERT_TRUE(ParseRotation(QString::fromLatin1(c.text), back));
    // The mask drops 0x2000 and 0x8000, which the text does not carry. The angle survives the
    // rounding to tenths: 4095 is written as 359.9, which is 4094.9 units and rounds back.
    EXPECT_EQ(back.word, c.word & 0x5FFF) << c.text;
  }
}

// ---------------------------------------------------------------------------------
// Boxes

TEST(Box, NewBoxIsTheInsideOutDrawingArea)
{
  cBox box;
  EXPECT_TRUE(box.IsEmpty());
  // Left and bottom start at the upper limit, right and top at the lower one, so the first Unite
  // takes over the other box entirely and uniting with an empty box changes nothing.
  EXPECT_EQ(box, cBox(640000000, 640000000, -640000000, -640000000));
  box.Unite(cBox(1, 2, 3, 4));
  EXPECT_EQ(box, cBox(1, 2, 3, 4));
  box.Unite(EmptyBox);
  EXPECT_EQ(box, cBox(1, 2, 3, 4));
  EXPECT_EQ(DrawingArea, cBox(-640000000, -640000000, 640000000, 640000000));
  EXPECT_FALSE(DrawingArea.IsEmpty());
}

TEST(Box, SetSortsCornersAndCentresTruncate)
{
  cBox box;
  box.Set(10, -3, -5, 8);
  int32_t l, b, r, t;
  box.GetCorners(l, b, r, t);
  EXPECT_EQ(l, -5);
  EXPECT_EQ(b, -3);
  EXPECT_EQ(r, 10);
  EXPECT_EQ(t, 8);
  EXPECT_EQ(box.GetCenterX(), 2);  // 5 / 2
  EXPECT_EQ(box.GetCenterY(), 2);
  EXPECT_EQ(cBox(-5, -5, 0, 0).GetCenterX(), -2);  // toward zero
}

TEST(Box, ContainsIncludesEdges)
{
  const cBox box(0, 0, 10, 5);
  const struct {
    int32_t x, y;
    bool inside;
  } cases[] = {{0, 0, true}, {10, 5, true}, {5, 2, true}, {-1, 2, false}, {11, 2, false},
               {5, 6, false}, {5, -1, false}};
  for (const auto& c : cases)
    EXPECT_EQ(box.Contains(c.x, c.y), c.inside) << c.x << "," << c.y;
}

TEST(Box, DistanceToPoints)
{
  // The distance goes to the nearest point of the box: along one axis beside it, to the corner
  // otherwise. (-3, -4) gives sqrt(9 + 16) = 5.
  const cBox box(0, 0, 10, 10);
  const struct {
    int32_t x, y, distance;
  } cases[] = {
      {-3, -4, 5},   // Euclidean
      {-3, 5, 3},    // level with the box
      {5, 14, 4},
      {13, 5, 3},
      {5, 5, 0},     // inside
      {10, 10, 0},   // on a corner
      {11, 11, 1},   // 1.414 truncated
      {12, 12, 2},   // 2.83 truncated
  };
  for (const auto& c : cases)
    EXPECT_EQ(box.DistanceTo(c.x, c.y), c.distance) << c.x << "," << c.y;
}

TEST(Box, GrowingMovingAndScaling)
{
  cBox box(0, 0, 10, 20);
  box.Inflate(0);
  // Zero and negative amounts leave the box as it is, so Inflate is no way to shrink one.
  box.Inflate(-5);
  EXPECT_EQ(box, cBox(0, 0, 10, 20));
  EXPECT_EQ(box.Inflated(2), cBox(-2, -2, 12, 22));
  box.InflateX(1);
  EXPECT_EQ(box, cBox(-1, 0, 11, 20));
  box.InflateY(3);
  EXPECT_EQ(box, cBox(-1, -3, 11, 23));
  // The circle spans 17 to 23 in x and 2 to 8 in y, so only the right edge has to move.
  EXPECT_EQ(cBox(0, 0, 10, 10).IncludingCircle(20, 5, 3), cBox(0, 0, 23, 10));
  EXPECT_EQ(EmptyBox.IncludingCircle(5, 5, 2), cBox(3, 3, 7, 7));
  box = cBox(0, 0, 10, 20);
  box.Move(5, -5);
  EXPECT_EQ(box, cBox(5, -5, 15, 15));
  box.CenterAt(0, 0);
  EXPECT_EQ(box, cBox(-5, -10, 5, 10));
  box = cBox(0, 0, 11, 10);
  box.CenterAt(100, 100);  // centre of the box is 5: moved by 95
  EXPECT_EQ(box, cBox(95, 95, 106, 105));
  box = cBox(0, 0, 10, 20);
  box.Scale(2.0);
  EXPECT_EQ(box, cBox(-5, -10, 15, 30));
  box = cBox(0, 0, 9, 9);
  box.Scale(1.0);  // centre 4, half-size 4 (4.5 truncated)
  EXPECT_EQ(box, cBox(0, 0, 8, 8));
  EXPECT_EQ(cBox(0, 0, 1, 1).United(cBox(5, -5, 6, 0)), cBox(0, -5, 6, 1));
  EXPECT_TRUE(cBox(0, 0, 10, 10).Overlaps(cBox(10, 10, 20, 20)));
  EXPECT_FALSE(cBox(0, 0, 10, 10).Overlaps(cBox(11, 0, 20, 10)));
}

TEST(Box, TransformGivesTheBoxOfTheMappedCorners)
{
  // At 45 degrees (1000, 0) goes to (707, 707), (0, 1000) to (-707, 707) and (1000, 1000) to (0,
  // 1414). The lower left and upper right corners alone would give a box without width.
  const struct {
    uint16_t word;
    int32_t offX, offY;
    cBox in, out;
  } cases[] = {
      {0, 5, 5, {0, 0, 10, 20}, {5, 5, 15, 25}},
      {1024, 0, 0, {0, 0, 10, 20}, {-20, 0, 0, 10}},
      {0x1000, 100, 0, {0, 0, 10, 20}, {90, 0, 100, 20}},
      // At 45 degrees all four corners count.
      {512, 0, 0, {0, 0, 1000, 1000}, {-707, 0, 707, 1414}},
  };
  for (const auto& c : cases) {
    cMessageAnswers answers;
    const cTransformation t = MakeTransformation(c.word, c.offX, c.offY);
    EXPECT_EQ(c.in.Transformed(t), c.out) << c.word;
    cBox in = c.in;
    in.Transform(t);
    EXPECT_EQ(in, c.out);
    EXPECT_EQ(c.in.UniteTransformed(t), c.in.United(c.out));
    EXPECT_TRUE(answers.Messages().isEmpty());
  }
}

TEST(Box, TransformOfAnEmptyBoxReportsAndGoesOn)
{
  cMessageAnswers answers;
  cBox box;
  box.Transform(MakeTransformation(0, 10, 10));
  // The mapping goes ahead after the report and sorts the inside-out corners, so the result spans
  // the whole drawing area, moved by 10, and no longer counts as empty.
  EXPECT_EQ(box, cBox(-639999990, -639999990, 640000010, 640000010));
  ASSERT_EQ(answers.Messages().size(), 1);
  EXPECT_EQ(answers.Messages()[0].flags & mkError, mkError);
  EXPECT_TRUE(answers.Messages()[0].text.contains(QStringLiteral("src/geometry/primitiv.cpp, Line ")))
      << answers.Messages()[0].text.toStdString();
  answers.Clear();
  // The copying form reports before copying, and the copy's transformation again.
  EmptyBox.Transformed(IdentityTransformation);
  EXPECT_EQ(answers.Messages().size(), 2);
}

// ---------------------------------------------------------------------------------
// Alignments and short texts

TEST(Alignment, OffsetsAndParts)
{
  // The offset is 0, half or the whole of the size 5 by 7, with the halves truncated to 2 and 3.
  const struct {
    int code;
    int32_t dx, dy;
    int horizontal, vertical;
  } cases[] = {{alBottomLeft, 0, 0, 0, 0}, {alBottomCenter, 2, 0, 1, 0}, {alBottomRight, 5, 0, 2, 0},
               {alCenterLeft, 0, 3, 0, 1}, {alCenter, 2, 3, 1, 1},       {alCenterRight, 5, 3, 2, 1},
               {alTopLeft, 0, 7, 0, 2},    {alTopCenter, 2, 7, 1, 2},    {alTopRight, 5, 7, 2, 2}};
  for (const auto& c : cases) {
    int32_t dx = -1, dy = -1;
    GetAlignmentOffset(c.code, 5, 7, dx, dy);
    EXPECT_EQ(dx, c.dx) << c.code;
    EXPECT_EQ(dy, c.dy) << c.code;
    EXPECT_EQ(GetHorizontalAlignment(c.code), c.horizontal);
    EXPECT_EQ(GetVerticalAlignment(c.code), c.vertical);
  }
  int32_t dx = 42, dy = 43;
  // Codes outside the nine alignments leave both outputs untouched.
  GetAlignmentOffset(9, 5, 7, dx, dy);
  GetAlignmentOffset(-1, 5, 7, dx, dy);
  EXPECT_EQ(dx, 42);
  EXPECT_EQ(dy, 43);
  GetAlignmentOffset(alCenter, -5, -7, dx, dy);
  EXPECT_EQ(dx, -2);
  EXPECT_EQ(dy, -3);
}

TEST(SmallHelpers, VectorLengthAndSign)
{
  EXPECT_DOUBLE_EQ(VectorLength(3, 4), 5);
  EXPECT_EQ(VectorLengthInt(1, 1), 1);
  EXPECT_EQ(VectorLengthInt(-2, 2), 2);
  EXPECT_EQ(Sign(2.5), 1);
  EXPECT_EQ(Sign(-0.1), -1);
  EXPECT_EQ(Sign(0.0), 0);
  // About 0.2071: half the side of a regular octagon that is 1 wide.
  EXPECT_NEAR(OctagonFactor, (std::sqrt(2.0) - 1) / 2, 1e-15);
}

TEST(ShortTexts, OnOffAndPadShapes)
{
  const struct {
    const char* text;
    bool ok, value;
  } onOff[] = {{"on", true, true}, {"ON", true, true}, {"Off", true, false},
               {"o", false, false}, {"onn", false, false}, {"", false, false}};
  for (const auto& c : onOff) {
    // Presetting the opposite value proves that success writes the output, while a failure must
    // keep it.
    bool value = !c.value;
    const bool before = value;
    EXPECT_EQ(ParseOnOff(QString::fromLatin1(c.text), value), c.ok) << c.text;
    EXPECT_EQ(value, c.ok ? c.value : before) << c.text;
  }
  // A text matches when it is the start of a shape name, in upper or lower case. So "o" gives 2
  // although 4 also begins with it, "of" singles out 4, the empty text gives 0, and extra letters
  // after a full name fail.
  const struct {
    const char* text;
    int shape;
  } shapes[] = {{"square", 0}, {"R", 1},  {"oct", 2}, {"o", 2},     {"LONG", 3},
                {"of", 4},     {"", 0},   {"x", -1},  {"roundx", -1}, {"offsets", -1}};
  for (const auto& c : shapes) {
    int shape = 99;
    EXPECT_EQ(ParsePadShape(QString::fromLatin1(c.text), shape), c.shape >= 0) << c.text;
    EXPECT_EQ(shape, c.shape >= 0 ? c.shape : 99) << c.text;
  }
}

TEST(ShortTexts, SheetNumbers)
{
  // Numbers above 1000 are held at 1000, even when the digits exceed an integer, and 0 means no
  // sheet. The ".m" form counts only if the caller passes a pointer for the module flag; with a
  // null pointer ".m2" gives 0.
  const struct {
    const char* text;
    bool askModule;
    int number;
    bool module;
  } cases[] = {
      {".S5", false, 5, false},   {".s0", false, 0, false},     {".s99999", false, 1000, false},
      {".s1000", false, 1000, false}, {".s99999999999999999999999", false, 1000, false},
      {".m2", false, 0, false},   {".m2", true, 2, true},       {".M7", true, 7, true},
      {".s3", true, 3, false},    {".s", false, 0, false},      {"s5", false, 0, false},
      {".s5x", false, 0, false},  {".s-5", false, 0, false},    {"", false, 0, false},
  };
  for (const auto& c : cases) {
    bool module = !c.module;
    const QString text = QString::fromLatin1(c.text);
    EXPECT_EQ(ParseSheetNumber(text, c.askModule ? &module : nullptr), c.number) << c.text;
    if (c.askModule) {
      EXPECT_EQ(module, c.module) << c.text;
    }
    // IsSheetReference must agree with the parser, so ".s0" is no reference either.
    EXPECT_EQ(IsSheetReference(text, c.askModule ? &module : nullptr), c.number != 0) << c.text;
  }
}
