/*
 * Checks cGridSnap, which moves coordinates to a main or an alternate grid, pulls points to a
 * capture point, and turns steps, lengths and positions into text and back. Tables of cases run
 * through a grid made by MakeBoardGrid or Set, and the key modifiers passed in choose the grid:
 * kmAlt the alternate one, otherwise the main one. Expected coordinates are in internal units,
 * 8128 to the mil and 320000 to the millimetre. The snap length option outlives a single grid, so
 * SnapLengthScope sets it for a case and puts it back.
 */
#include "geometry/gridsnap.h"

#include "geometry/units.h"
#include "model/o_grid.h"

#include <gtest/gtest.h>

#include <climits>

namespace gridsnap_test {

// One step of the board grid: 50 mil at 8128 internal units each. Half of it, 203200, is where
// rounding tips over to the next line.
constexpr int32_t Mil50 = 406400;

// A 50 mil grid shown in mil with a 5 mil alternate grid.
cGridSnap MakeBoardGrid()
{
  cGridSnap grid;
  // Set takes a distance unit, a display unit and a distance, first for the main grid and then for
  // the alternate one. The alternate step is 5 * 8128 = 40640.
  grid.Set(unitMil, unitMil, 50, unitMil, unitMil, 5);
  return grid;
}

// Restores the snap length option at the end of a test.
struct SnapLengthScope {
  // This initializer runs before the constructor body, so it catches the option's old value; the
  // destructor writes it back even when a test returns early.
  int32_t saved = SnapLengthOption;
  explicit SnapLengthScope(int32_t value) { SnapLengthOption = value; }
  ~SnapLengthScope() { SnapLengthOption = saved; }
};

TEST(GridSnapCoordinate, RoundsHalvesAwayFromZeroOnBothSides)
{
  struct Case {
    int32_t value;
    int modifiers;
    int32_t expected;
  };
  const Case cases[] = {
    {0, 0, 0},
    {203199, 0, 0},
    {203200, 0, Mil50},
    {-203199, 0, 0},
    {-203200, 0, -Mil50},
    {406401, 0, Mil50},
    {609600, 0, 2 * Mil50},
    {-609599, 0, -Mil50},
    {INT_MAX, 0, 5284 * Mil50},
    {INT_MIN, 0, -5284 * Mil50},
    // Alt selects the 5 mil grid (40640).
    {20319, kmAlt, 0},
    {20320, kmAlt, 40640},
    {20320, kmAlt | kmShift | kmControl, 40640},
    {-60960, kmAlt, -81280},
    {20320, kmControl | kmShift, 0},
  };
  const cGridSnap grid = MakeBoardGrid();
  for (const Case& c : cases)
    EXPECT_EQ(grid.SnapCoordinate(c.value, c.modifiers), c.expected) << c.value << " " << c.modifiers;
}

TEST(GridSnapCoordinate, DisabledSnappingPassesValuesThrough)
{
  cGridSnap grid = MakeBoardGrid();
  grid.Disable();
  EXPECT_FALSE(grid.IsEnabled());
  EXPECT_EQ(grid.SnapCoordinate(123457, 0), 123457);
  EXPECT_EQ(grid.SnapCoordinate(-5, kmAlt), -5);
  // Enabling is counted and starts at 1. The count stays at 0 here, so the single Enable below is
  // enough to turn snapping on again; at -1 it would take two.
  grid.Disable();
  EXPECT_EQ(grid.GetEnableCount(), 0) << "the count never goes below 0";
  grid.Enable();
  EXPECT_EQ(grid.SnapCoordinate(123457, 0), 0);
  grid.Enable();
  grid.Disable();
  EXPECT_TRUE(grid.IsEnabled()) << "enable and disable nest";
}

TEST(GridSnapCoordinate, UnusableStepsAndHugeStepsNeverOverflow)
{
  struct Case {
    int unit;
    double distance;
    int32_t value;
    int32_t expected;
  };
  // A step that is zero, negative or below one internal unit leaves the value alone. 3750 mm is
  // 1200000000 units: 2000000000 is nearest to two steps, but 2400000000 does not fit in 32 bits,
  // so the answer is one step. A million inches exceeds the whole range, which leaves 0 as the one
  // reachable line.
  const Case cases[] = {
    {unitMm, 0, 123457, 123457},           // no step at all
    {unitMic, 0.001, 123457, 123457},      // 0.32 internal units
    {unitMm, -1, 123457, 123457},
    {unitMm, 3750, 2000000000, 1200000000},  // two steps lie beyond the range
    {unitMm, 3750, -2000000000, -1200000000},
    {unitInch, 1e6, 2000000000, 0},
  };
  for (const Case& c : cases) {
    cGridSnap grid;
    // Both grids get the same step, so the plain call and the kmAlt call must agree.
    grid.Set(c.unit, c.unit, c.distance, c.unit, c.unit, c.distance);
    EXPECT_EQ(grid.SnapCoordinate(c.value, 0), c.expected) << c.distance;
    EXPECT_EQ(grid.SnapCoordinate(c.value, kmAlt), c.expected) << c.distance;
  }
}

TEST(GridSnapTowards, MovesToTheNextLineInTheDirection)
{
  struct Case {
    int32_t value;
    int direction;
    int32_t expected;
  };
  const Case cases[] = {
    {100, 1, Mil50},      {Mil50, 1, Mil50},    {-100, 1, 0},     {-100, -1, -Mil50},
    {100, -1, 0},         {203200, -1, 0},      {203200, 1, Mil50}, {-203200, 1, 0},
    {-203200, -1, -Mil50}, {0, 0, 0},           {-100, 0, -Mil50},
    // The next line up lies beyond 32 bits: the last line inside the range.
    {2147483000, 1, 5284 * Mil50},
    {-2147483000, -1, -5284 * Mil50},
  };
  const cGridSnap grid = MakeBoardGrid();
  for (const Case& c : cases)
    EXPECT_EQ(grid.SnapTowards(c.value, c.direction), c.expected) << c.value << " " << c.direction;
}

TEST(GridSnapPoint, CapturePointRules)
{
  struct Case {
    const char* what;
    bool capture;
    int32_t cx, cy;
    bool always;
    int32_t snapLength;
    int32_t x, y;
    int32_t ex, ey;
  };
  const Case cases[] = {
    {"no capture point", false, 0, 0, false, 162560, 203200, -203199, Mil50, 0},
    {"within the snap length", true, 300000, 300000, false, 162560, 350000, 250000, 300000, 300000},
    {"just outside the snap length", true, 0, 1000, false, 1000, 0, 0, 0, 0},
    {"just inside the snap length", true, 0, 998, false, 1000, 0, 0, 0, 998},
    {"nearer than the grid point", true, 300000, 0, false, 0, 200000, 0, 300000, 0},
    {"farther than the grid point", true, 300000, 0, false, 0, 100000, 0, 0, 0},
    {"a tie goes to the grid", true, 200000, 0, false, 0, 100000, 0, 0, 0},
    {"capture always", true, -5000000, 7000000, true, 0, 0, 0, -5000000, 7000000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SnapLengthScope length(c.snapLength);
    cGridSnap grid = MakeBoardGrid();
    if (c.capture)
      grid.SetCapturePoint(c.cx, c.cy, c.always);
    int32_t x = c.x;
    int32_t y = c.y;
    grid.SnapPoint(x, y, 0);
    EXPECT_EQ(x, c.ex);
    EXPECT_EQ(y, c.ey);
  }
}

TEST(GridSnapPoint, ClearedCapturePointAndAltGrid)
{
  SnapLengthScope length(162560);
  cGridSnap grid = MakeBoardGrid();
  // If this point still counted, the always flag would pull the position to (1, 1). Half an
  // alternate step, 20320, then goes outwards to 40640 on both sides of zero.
  grid.SetCapturePoint(1, 1, true);
  grid.ClearCapturePoint();
  EXPECT_FALSE(grid.HasCapturePoint());
  int32_t x = 20320;
  int32_t y = -20320;
  grid.SnapPoint(x, y, kmAlt);
  EXPECT_EQ(x, 40640);
  EXPECT_EQ(y, -40640);
}

TEST(GridSnapSet, PrecisionFollowsTheDisplayUnit)
{
  struct Case {
    int distanceUnit;
    int displayUnit;
    double distance;
    double step;
    int precision;
    const char* stepText;
  };
  // The step follows the distance unit, the text and precision follow the display unit. One mil is
  // 8128 units and reads 0.0254 in millimetres, hence 4 decimals.
  const Case cases[] = {
    {unitMil, unitMil, 50, 406400, 0, "50 mil"},
    {unitMm, unitMm, 0.1, 32000, 1, "0.1 mm"},
    {unitMil, unitMm, 1, 8128, 4, "0.0254 mm"},
    {unitMil, unitInch, 50, 406400, 2, "0.05 inch"},
    {unitMic, unitMm, 1, 320, 3, "0.001 mm"},
    {unitInch, unitMic, 0.1, 812800, 0, "2540 mic"},
    // One internal unit needs more decimals than a millimetre shows.
    {unitMic, unitMm, 0.003125, 1, 9, "0.000003125 mm"},
  };
  for (const Case& c : cases) {
    cGridSnap grid;
    grid.Set(c.distanceUnit, c.displayUnit, c.distance, unitMil, unitMil, 50);
    EXPECT_DOUBLE_EQ(grid.GetStep(0), c.step) << c.stepText;
    EXPECT_EQ(grid.GetPrecision(), c.precision) << c.stepText;
    EXPECT_EQ(grid.FormatStep(0), c.stepText);
  }
}

TEST(GridSnapParseStep, NumbersWithAUnitSuffix)
{
  struct Case {
    const char* text;
    bool ok;
    double step;
    int unit;
  };
  // A unit is required, but its letter case does not count and an abbreviation will do: "2mi" is 2
  // * 320 = 640 in unitMic, not mils. "1e999mm" is refused because the number overflows a double.
  const Case cases[] = {
    {"0.5mm", true, 160000, unitMm},
    {"10m", true, 3200, unitMic},  // m abbreviates mic first
    {"10MIL", true, 81280, unitMil},
    {"0.1in", true, 812800, unitInch},
    {"2mi", true, 640, unitMic},
    {"5", false, 0, 0},
    {"mm", false, 0, 0},
    {"-1mil", false, 0, 0},
    {"0mil", false, 0, 0},
    {"1.5cm", false, 0, 0},
    {"1e999mm", false, 0, 0},
    {"", false, 0, 0},
    {"x5mm", false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    cGridSnap grid;
    grid.Set(unitMm, unitMm, 1, unitMm, unitMm, 2);
    EXPECT_EQ(grid.ParseStep(QString::fromLatin1(c.text)), c.ok);
    if (c.ok) {
      EXPECT_DOUBLE_EQ(grid.GetStep(0), c.step);
      EXPECT_EQ(grid.GetBlock(0).distanceUnit, c.unit);
      EXPECT_EQ(grid.GetDisplayUnit(), c.unit);
    } else {
      // A refused text does not keep the 1 mm step set above; the grid falls back to DefaultGrid.
      EXPECT_DOUBLE_EQ(grid.GetStep(0), DefaultGrid.GetDistance() * UnitFactors[DefaultGrid.GetUnitDist()]);
    }
    // The alternate grid is DefaultGrid's either way.
    EXPECT_DOUBLE_EQ(grid.GetStep(kmAlt), DefaultGrid.GetAltDistance() * UnitFactors[DefaultGrid.GetAltUnitDist()]);
  }
}

TEST(GridSnapText, ValuesAndPointsInTheDisplayUnit)
{
  cGridSnap mm;
  mm.Set(unitMm, unitMm, 1.27, unitMil, unitMil, 5);
  struct Case {
    int32_t value;
    const char* text;
  };
  const Case values[] = {
    {81280, "0.254"}, {320000, "1"}, {-8128, "-0.0254"}, {1, "0.000003125"}, {0, "0"}, {3200000, "10"},
  };
  for (const Case& c : values)
    EXPECT_EQ(mm.FormatUnitValue(c.value), c.text);
  // -0.1 units is -0.0000003125 mm, rounded at the ninth decimal. -0.0001 units vanishes at that
  // width and must not read as "-0".
  EXPECT_EQ(mm.FormatUnitValue(-0.1), "-0.000000313");
  EXPECT_EQ(mm.FormatUnitValue(-0.0001), "0");
  EXPECT_EQ(mm.GetUnitName(), QLatin1String("mm"));

  struct PointCase {
    int modifiers;
    const char* text;
  };
  // The modifier letters come in the fixed order A, C, S, whatever the order of the flags, and do
  // not alter the numbers.
  const PointCase points[] = {
    {0, "(1.27 2.54)"},
    {kmAlt, "(A1.27 2.54)"},
    {kmShift | kmAlt, "(AS1.27 2.54)"},
    {kmControl | kmShift | kmAlt, "(ACS1.27 2.54)"},
    {kmControl, "(C1.27 2.54)"},
  };
  for (const PointCase& c : points)
    EXPECT_EQ(mm.FormatPoint(406400, 812800, c.modifiers), c.text);

  const cGridSnap mil = MakeBoardGrid();
  EXPECT_EQ(mil.FormatPoint(406400, -4064, 0), "(50 -0.5)");
  EXPECT_EQ(mil.FormatPosition(812800, -406400, 0), "50 mil (100 -50)");
  EXPECT_EQ(mil.FormatPosition(812800, -406400, kmAlt), "5 mil (100 -50)");
  // A point a hair left of or below the origin is shown at the origin, without a sign.
  const struct {
    int32_t x, y;
    const char* text;
  } nearZero[] = {{-100, 0, "50 mil (0 0)"}, {0, -100, "50 mil (0 0)"}, {-100, -100, "50 mil (0 0)"},
                  {-406400, -100, "50 mil (-50 0)"}};
  for (const auto& c : nearZero)
    EXPECT_EQ(mil.FormatPosition(c.x, c.y, 0), c.text) << c.x << " " << c.y;
  // Unlike ParseStep, ParseLength accepts a bare number and reads it in the grid's unit: 2 * 8128
  // = 16256.
  EXPECT_EQ(mil.ParseLength(QStringLiteral("2")), 16256);
  EXPECT_EQ(mil.ParseLength("1mm"), 320000);
}

TEST(GridSnapText, PolarPosition)
{
  const cGridSnap mil = MakeBoardGrid();
  struct Case {
    int32_t x, y, markX, markY;
    const char* text;
  };
  // R holds the offsets from the mark, P the length and angle. From (50, 0) to (200, 200) mil the
  // offsets are 150 and 200, so the length is 250 and the angle 53.13. Angles run from 0 upwards,
  // so straight down is 270 and not -90, and a point on the mark itself gives 0.
  const Case cases[] = {
    {Mil50, Mil50, Mil50, Mil50, "(R 0 0) (P 0.00 0.00\u00B0)"},
    {4 * Mil50, 4 * Mil50, Mil50, 0, "(R 150 200) (P 250.00 53.13\u00B0)"},
    {0, -Mil50, 0, 0, "(R 0 -50) (P 50.00 270.00\u00B0)"},
    // A mark off the grid shows the decimals it needs.
    {Mil50, 0, 4064, 0, "(R 49.5 0.0) (P 49.50 0.00\u00B0)"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(mil.FormatPolar(c.x, c.y, c.markX, c.markY, 0), QString::fromUtf8(c.text));
}

TEST(GridSnapGrid, InitAndTheGridObject)
{
  cGridSnap grid;
  grid.Set(unitMm, unitInch, 0.5, unitMic, unitMm, 25);
  grid.SetCapturePoint(1, 2, false);
  grid.Disable();
  oGrid object;
  object.Set(1, 3, unitMil, unitMil, 1, unitMil, unitMil);
  // Writing replaces distances and units but leaves the multiple at the 3 the object was given.
  grid.WriteToGrid(object);
  EXPECT_DOUBLE_EQ(object.GetDistance(), 0.5);
  EXPECT_EQ(object.GetMultiple(), 3);
  EXPECT_EQ(object.GetUnitDist(), unitMm);
  EXPECT_EQ(object.GetUnit(), unitInch);
  EXPECT_DOUBLE_EQ(object.GetAltDistance(), 25);
  EXPECT_EQ(object.GetAltUnitDist(), unitMic);
  EXPECT_EQ(object.GetAltUnit(), unitMm);

  cGridSnap copy;
  copy.SetFromGrid(object);
  EXPECT_DOUBLE_EQ(copy.GetStep(0), 160000);
  EXPECT_DOUBLE_EQ(copy.GetStep(kmAlt), 8000);
  EXPECT_EQ(copy.GetDisplayUnit(), unitInch);

  // Init has to undo all three changes made above: the disabling, the capture point and the steps.
  grid.Init();
  EXPECT_TRUE(grid.IsEnabled());
  EXPECT_FALSE(grid.HasCapturePoint());
  EXPECT_DOUBLE_EQ(grid.GetStep(0), DefaultGrid.GetDistance() * UnitFactors[DefaultGrid.GetUnitDist()]);

  grid.SetDisplayUnit(unitMm);
  EXPECT_EQ(grid.GetDisplayUnit(), unitMm);
  EXPECT_EQ(grid.GetPrecision(), 0) << "the precision is not recomputed";
}

}  // namespace gridsnap_test
