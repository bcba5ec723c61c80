// Lengths between internal units and inches or millimetres.
#include "dialogs/widgets/unitconverter.h"
#include "qt_print.h"

#include <climits>

#include <gtest/gtest.h>

TEST(UnitConverters, ToAndFromInternalUnits)
{
  const InchesConverter inch;
  const MMConverter mm;
  EXPECT_EQ(inch.UnitSuffix(), QStringLiteral("in"));
  EXPECT_EQ(inch.Name(), QStringLiteral("InchConverter"));
  EXPECT_EQ(mm.UnitSuffix(), QStringLiteral("mm"));
  EXPECT_EQ(mm.Name(), QStringLiteral("MmConverter"));
  // An inch has 8128000 internal units and a millimetre 320000. Values round to the nearest unit,
  // alike on both sides of zero: 0.0000015 mm is 0.48 units and gives 0, while 0.0000016 mm is
  // 0.512 units and gives 1.
  const struct {
    const IUnitConverter* converter;
    double value;
    int internal;
  } from[] = {{&inch, 1.0, 8128000}, {&mm, 0.1, 32000},     {&mm, -0.0000015, 0},
              {&mm, 0.0000016, 1},   {&mm, -0.0000016, -1}, {&inch, -0.5, -4064000}};
  for (const auto& c : from)
    EXPECT_EQ(c.converter->FromUnits(c.value), c.internal) << c.converter->Name().toStdString() << " " << c.value;
  EXPECT_DOUBLE_EQ(inch.ToUnits(8128), 0.001);
  EXPECT_DOUBLE_EQ(mm.ToUnits(320), 0.001);
}

TEST(UnitConverters, APairConvertsThroughInternalUnits)
{
  UnitConverterPair pair;
  pair.SetSourceConverter(new MMConverter);
  pair.SetDisplayConverter(new InchesConverter);
  // 25.4 mm are 8128000 units, exactly one inch, so the result can be compared without a
  // tolerance.
  EXPECT_EQ(pair.Convert(25.4), 1.0);
  EXPECT_EQ(pair.SourceSuffix(), QStringLiteral("mm"));
  EXPECT_EQ(pair.DisplaySuffix(), QStringLiteral("in"));
  EXPECT_DOUBLE_EQ(pair.ToDisplay(4064000), 0.5);
  // Rounded in internal units: a third of an internal unit is lost.
  EXPECT_EQ(pair.Convert(0.000001), 0.0);
  pair.SetDisplayConverter(new MMConverter);
  EXPECT_EQ(pair.GetDisplayConverter()->Name(), pair.GetSourceConverter()->Name());
  // The same unit on both sides is no shortcut, as the value still passes through whole units:
  // 1.23456789 mm is 395061.72 units, rounded to 395062.
  EXPECT_DOUBLE_EQ(pair.Convert(1.23456789), 395062 / 320000.0);
}

TEST(UnitConverters, AnEmptyPairPassesValuesAndFarValuesStayWithin32Bits)
{
  // One internal unit is 3.125e-6 mm, so the largest int is about 6710.89 mm. 300 inches would
  // need 2438400000 units, more than an int holds, and are held at INT_MAX; the negative side
  // stops at -INT_MAX, not at INT_MIN.
  const double largest = INT_MAX * 3.125e-6;
  const struct {
    const char* what;
    // Null leaves that side of the pair empty. Without a source, Convert returns its argument
    // unchanged even when a display converter is set.
    IUnitConverter* source;
    IUnitConverter* display;
    double value;
    int internal; // from the source converter, when there is one
    double converted;
    double shown; // ToDisplay of the value's internal units
    const char* sourceSuffix;
    const char* displaySuffix;
  } cases[] = {
      {"empty pair", nullptr, nullptr, 1.5, 0, 1.5, 4064000.0, "", ""},
      {"display only", nullptr, new MMConverter, 2.0, 0, 2.0, 12.7, "", "mm"},
      {"300 in", new InchesConverter, new MMConverter, 300.0, INT_MAX, largest, largest, "in", "mm"},
      {"-300 in", new InchesConverter, new MMConverter, -300.0, -INT_MAX, -largest, -largest, "in", "mm"},
  };
  for (const auto& c : cases) {
    UnitConverterPair pair;
    pair.SetSourceConverter(c.source);
    pair.SetDisplayConverter(c.display);
    // Without a source converter, ToDisplay gets a fixed half inch: 12.7 in millimetres, or the
    // bare 4064000 when there is no display converter either.
    const int internal = c.source ? c.source->FromUnits(c.value) : 4064000;
    if (c.source) {
      EXPECT_EQ(internal, c.internal) << c.what;
    }
    EXPECT_DOUBLE_EQ(pair.Convert(c.value), c.converted) << c.what;
    EXPECT_DOUBLE_EQ(pair.ToDisplay(internal), c.shown) << c.what;
    EXPECT_EQ(pair.SourceSuffix(), QString::fromLatin1(c.sourceSuffix)) << c.what;
    EXPECT_EQ(pair.DisplaySuffix(), QString::fromLatin1(c.displaySuffix)) << c.what;
  }
}
