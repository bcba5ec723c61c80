/*
 * Tests pad shape code in two ways. The drawing test runs a table of shape codes through
 * DrawPadShape into a plot device that turns calls into strings, then compares the whole list, so
 * a surplus or repeated recorded call fails as well as a wrong one. The factor test checks the
 * size and cover functions, which take no stack argument yet depend on the percentages last given
 * to a cShapeStack. Its steps must therefore stay in order.
 */
#include "autorouter/shapestack.h"
#include "output/anyplotdevice.h"

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

// Keeps the high-level calls that a pad outline is made of.
class cShapeRecorder : public AnyPlotDevice
{
public:
  QStringList calls;
  // The brush is left out of the string, so a change of brush goes unnoticed here.
  void Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width, uint16_t layer, const QBrush&) override
  {
    calls << QStringLiteral("line %1,%2 %3,%4 w%5 l%6").arg(x1).arg(y1).arg(x2).arg(y2).arg(width).arg(layer);
  }
  void Rectangle(int x, int y, int width, int height, uint16_t layer, uint8_t roundness, cRotation rotation) override
  {
    calls << QStringLiteral("rect %1,%2 %3x%4 l%5 r%6 a%7")
                 .arg(x)
                 .arg(y)
                 .arg(width)
                 .arg(height)
                 .arg(layer)
                 .arg(roundness)
                 .arg(rotation.word);
  }
  void Pie(int x, int y, int diameter, uint16_t layer) override
  {
    calls << QStringLiteral("pie %1,%2 d%3 l%4").arg(x).arg(y).arg(diameter).arg(layer);
  }
  void Octagon(int x, int y, int diameter, uint16_t layer, cRotation rotation) override
  {
    calls << QStringLiteral("octagon %1,%2 d%3 l%4 a%5").arg(x).arg(y).arg(diameter).arg(layer).arg(rotation.word);
  }
};

} // namespace

TEST(PadShapeDrawing, EachShapeCodeDrawsItsOutline)
{
  const uint16_t quarter = cRotation::QuarterTurn;
  const uint16_t mirroredQuarter = cRotation::QuarterTurn | cRotation::MirrorBit;
  const struct {
    const char* name;
    int shape;
    // The margin is added on both sides: size 100 with margin 8 gives 100 + 2 x 8 = 116.
    int32_t size, margin;
    uint16_t rotation;
    int32_t elongation;
    const char* drawn; // empty: nothing
  } cases[] = {
      {"square", psSquare, 100, 0, 0, 0, "rect 1000,2000 100x100 l17 r0 a0"},
      {"square grown by the mask frame", psSquare, 100, 8, quarter, 0, "rect 1000,2000 116x116 l17 r0 a1024"},
      {"round", psRound, 100, 4, quarter, 0, "pie 1000,2000 d108 l17"},
      {"octagon", psOctagon, 100, 0, quarter, 0, "octagon 1000,2000 d100 l17 a1024"},
      {"long", psLong, 100, 0, 0, 100, "line 950,2000 1050,2000 w100 l17"},
      {"long turned", psLong, 100, 0, quarter, 100, "line 1000,1950 1000,2050 w100 l17"},
      {"long mirrored turns only", psLong, 100, 0, mirroredQuarter, 100, "line 1000,1950 1000,2050 w100 l17"},
      {"long without elongation", psLong, 100, 5, 0, 0, "line 1000,2000 1000,2000 w110 l17"},
      {"offset", psOffset, 100, 0, 0, 100, "line 1000,2000 1100,2000 w100 l17"},
      {"offset at least 2 wide", psOffset, 0, 0, 0, 40, "line 1000,2000 1040,2000 w2 l17"},
      {"unknown code", 5, 100, 0, 0, 0, ""},
      {"end code", kShapeListEnd, 100, 0, 0, 0, ""},
      {"negative code", -1, 100, 0, 0, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    cShapeRecorder device;
    DrawPadShape(device, c.shape, 1000, 2000, c.size, c.margin, cRotation(c.rotation), 17, c.elongation);
    // An empty string must become an empty list, because a list holding one empty string would not
    // equal a recorder without calls.
    const QStringList expected = *c.drawn ? QStringList{QLatin1String(c.drawn)} : QStringList();
    EXPECT_EQ(device.calls, expected);
  }
}

TEST(PadShapeDrawing, FactorsFollowThePercentagesOfTheLastInit)
{
  cShapeStack stack(false, 100, 100);
  // At 100 percent a long pad is 100 x (1 + 1) long, and an offset pad 100 x (1 + 2 x 1).
  EXPECT_EQ(ShapeLength(psLong, 100), 200);
  EXPECT_EQ(ShapeLength(psOffset, 100), 300);
  EXPECT_EQ(ShapeFlatSize(psLong, 100), 141) << "1 + 1 - (1 - 0.414214)";
  EXPECT_EQ(ShapeFlatSize(psRound, 100), 0);
  EXPECT_EQ(ShapeOuterSize(psOctagon, 1000), 1082);
  ShapeStackInit(stack, false, 0, 50);
  EXPECT_EQ(ShapeLength(psLong, 100), 100);
  EXPECT_EQ(ShapeLength(psOffset, 100), 200);
  EXPECT_EQ(ShapeOuterSize(psLong, 1000), 1082) << "the square root of t x t + 1";
  // A long pad as long as the square is wide lies inside it only while not elongated.
  EXPECT_EQ(ShapeCovers(psSquare, 100, psLong, 90), 1);
  ShapeStackInit(stack, false, 100, 100);
  // The long pad is now 90 x 2 = 180 long, which exceeds the square's 100.
  EXPECT_EQ(ShapeCovers(psSquare, 100, psLong, 90), 0);
  EXPECT_EQ(ShapeCovers(psOctagon, 100, psLong, 60), 0) << "wider but shorter";
  EXPECT_EQ(ShapeCovers(psLong, 60, psOctagon, 50), 1);
}
