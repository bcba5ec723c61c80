// Lengths between internal units and inches or millimetres.
#include "dialogs/widgets/unitconverter.h"
#include "qt_print.h"

#include <gtest/gtest.h>

TEST(UnitConverters, ToAndFromInternalUnits)
{
  const InchesConverter inch;
  const MMConverter mm;
  EXPECT_EQ(inch.UnitSuffix(), QStringLiteral("in"));
  EXPECT_EQ(inch.Name(), QStringLiteral("InchConverter"));
  EXPECT_EQ(mm.UnitSuffix(), QStringLiteral("mm"));
  EXPECT_EQ(mm.Name(), QStringLiteral("MmConverter"));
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
  EXPECT_EQ(pair.Convert(25.4), 1.0);
  EXPECT_EQ(pair.SourceSuffix(), QStringLiteral("mm"));
  EXPECT_EQ(pair.DisplaySuffix(), QStringLiteral("in"));
  EXPECT_DOUBLE_EQ(pair.ToDisplay(4064000), 0.5);
  // Rounded in internal units: a third of an internal unit is lost.
  EXPECT_EQ(pair.Convert(0.000001), 0.0);
  pair.SetDisplayConverter(new MMConverter);
  EXPECT_EQ(pair.GetDisplayConverter()->Name(), pair.GetSourceConverter()->Name());
  EXPECT_DOUBLE_EQ(pair.Convert(1.23456789), 395062 / 320000.0);
}
