// Internal units, unit names and the text forms of lengths.
#include "geometry/units.h"
#include "kelvorc.h"

#include <gtest/gtest.h>

namespace {

// A length without a unit of its own is read in defaultUnit; the unit constants and InvalidLength
// share the type int.
struct cParseCase {
  const char* text;
  int defaultUnit;
  int expected;
};

const cParseCase UnitsParseCases[] = {
  { "1.5mm", unitInch, 480000 },
  { "10mil", unitMm, 81280 },
  { "0.5", unitInch, 4064000 },
  { "1MIL", unitMm, 8128 },
  { "2in", unitMm, 16256000 },
  { "2i", unitMm, 16256000 },
  { "2 mm", unitInch, 640000 },
  { " 3 ", unitMic, 960 },
  { "1mic", unitInch, 320 },
  { "-1.25mm", unitMil, -400000 },
  { "0", unitMm, 0 },
  { "0mm", unitInch, 0 },
  // The smallest unit: a third of an internal unit rounds to zero, two thirds to one,
  // halves away from zero on both sides.
  { "0.000003125mm", unitInch, 1 },
  { "0.0000015mm", unitInch, 0 },
  { "0.0000016mm", unitInch, 1 },
  { "-0.0000015mm", unitInch, 0 },
  { "-0.0000016mm", unitInch, -1 },
  { "0.5mic", unitMm, 160 },
  { "1e-3mm", unitInch, 320 },
  // Rejected: ambiguous, unknown or missing unit and missing number.
  { "1.5m", unitMm, InvalidLength },
  { "1.5mi", unitMm, InvalidLength },
  { "1.5cm", unitMm, InvalidLength },
  { "1micron", unitMm, InvalidLength },
  { "mm", unitMm, InvalidLength },
  { "", unitMm, InvalidLength },
  { "1.5 x mm", unitMm, InvalidLength },
  { "1,5,5mm", unitMm, InvalidLength },
  // Numbers that have no 32-bit length give the error value, not a wrapped one.
  { "nan", unitMm, InvalidLength },
  { "inf", unitMm, InvalidLength },
  { "-inf", unitMm, InvalidLength },
  { "nanmm", unitMm, InvalidLength },
  { "1e300mm", unitMm, InvalidLength },
  { "6711mm", unitMm, InvalidLength },
  { "-6711mm", unitMm, InvalidLength },
  { "6710mm", unitMm, 2147200000 },
  { "264inch", unitMm, 2145792000 },
  { "265inch", unitMm, InvalidLength },
};

// Runs each text through the QString form and the byte form, which have to agree.
TEST(Units, ParseLengthWithUnitTable)
{
  for (const cParseCase& c : UnitsParseCases) {
    EXPECT_EQ(ParseLengthWithUnit(QString::fromLatin1(c.text), c.defaultUnit), c.expected)
      << "text '" << c.text << "' default unit " << c.defaultUnit;
    EXPECT_EQ(ParseLengthWithUnit(c.text, c.defaultUnit), c.expected) << "byte text '" << c.text << "'";
  }
  // The cast selects the byte form, as a bare nullptr could be ambiguous. Null is answered like
  // unreadable text.
  EXPECT_EQ(ParseLengthWithUnit(static_cast<const char*>(nullptr), unitMm), InvalidLength);
}

TEST(Units, UnitFactorsNamesAndConversions)
{
  // Both arrays are indexed by the unit constants, so their order has to follow mic, mm, mil,
  // inch.
  const double factors[] = { 320, 320000, 8128, 8128000 };
  const char* names[] = { "mic", "mm", "mil", "inch" };
  for (int unit = unitMic; unit <= unitInch; ++unit) {
    EXPECT_EQ(UnitFactors[unit], factors[unit]);
    EXPECT_STREQ(GetUnitName(unit), names[unit]);
    EXPECT_EQ(InternalToUnit(int(factors[unit]) * 3, unit), 3.0);
    // Passes a double, where the line above passes an int, so fractions of a unit must survive in
    // this form.
    EXPECT_EQ(InternalToUnit(factors[unit] / 2, unit), 0.5);
    EXPECT_EQ(UnitToInternal(1.5, unit), factors[unit] * 1.5);
  }
  // The null entry after the last name ends the table for loops that run without a count.
  EXPECT_EQ(UnitNames[unitCount], nullptr);
  // A micrometre and a tenth of a mil are whole internal units.
  EXPECT_EQ(InternalPerMm / 1000, InternalPerMic);
  EXPECT_EQ(InternalPerInch, 1000 * InternalPerMil);
}

TEST(Units, GetUnitFactorMatchesNamesAndAbbreviations)
{
  // Two failures are kept apart: 0.0 for a beginning that fits more than one unit, such as m or
  // mi, and -1.0 for text that begins no unit. Any beginning of inch is enough, since no other
  // unit starts with i.
  const struct {
    const char* text;
    double factor;
  } cases[] = {
    { "", 8128 }, // the default unit (mil here)
    { "mic", 320 },   { "MIC", 320 },   { "mm", 320000 }, { "MM", 320000 }, { "mil", 8128 },
    { "Mil", 8128 },  { "inch", 8128000 }, { "in", 8128000 }, { "i", 8128000 }, { "inc", 8128000 },
    { "m", 0.0 },     { "mi", 0.0 },    { "micron", -1.0 }, { "cm", -1.0 }, { "inches", -1.0 },
    { "x", -1.0 },
  };
  for (const auto& c : cases)
    EXPECT_EQ(GetUnitFactor(QByteArray(c.text), unitMil), c.factor) << "'" << c.text << "'";
  // A null array counts as empty and gives the default unit.
  EXPECT_EQ(GetUnitFactor(QByteArray(), unitMic), 320.0);
}

TEST(Units, GetUnitSuffixTakesTrailingLetters)
{
  // Letters are taken from the very end backwards: the space after 3mm stops the search at once,
  // while the one in 2 in is just left out.
  const struct {
    const char* text;
    const char* suffix;
  } cases[] = { { "1.5mm", "mm" }, { "10", "" }, { "mil", "mil" }, { "2 in", "in" }, { "3mm ", "" }, { "", "" } };
  for (const auto& c : cases)
    EXPECT_EQ(GetUnitSuffix(QString::fromLatin1(c.text)).toStdString(), std::string(c.suffix)) << c.text;
}

TEST(Units, FormatLengthAutoPicksUnitWithFewerDecimals)
{
  // The unit that needs fewer decimals wins. 48768 is 6mil but 0.1524mm, so mil is used; 64000 is
  // 0.2mm but has a long fraction in mil. The inch flag replaces mil by inch as the imperial
  // choice and doesn't rule out millimetres.
  const struct {
    int value;
    int minDecimals;
    bool inch;
    const char* text;
  } cases[] = {
    { 320000, 0, false, "1mm" },
    { 8128, 0, false, "1mil" },
    { 1, 0, false, "0.000003125mm" },
    { 0, 0, false, "0mil" },
    { 0, 0, true, "0inch" },
    { 32000, 0, false, "0.1mm" },
    { 48768, 0, false, "6mil" },
    { 64000, 0, false, "0.2mm" },
    { 11200, 0, false, "0.035mm" },
    { -81280, 0, false, "-10mil" },
    { 8128000, 0, true, "1inch" },
    { 8128000, 0, false, "1000mil" },
    // Ties go to the imperial unit; the minimum raises both counts.
    { 8128, 1, false, "1.0mil" },
    { 320000, 1, false, "1.0mm" },
    { 0, 3, false, "0.000mil" },
    { 320000, 3, true, "1.000mm" },
  };
  for (const auto& c : cases)
    EXPECT_EQ(FormatLengthAuto(c.value, c.minDecimals, c.inch).toStdString(), std::string(c.text))
      << c.value << " min " << c.minDecimals << " inch " << c.inch;
}

// One unit is exactly 0.000003125mm, so a millimetre text of nine decimals can hold any value
// without loss. The default unit passed for reading differs from a likely one on purpose, as the
// text carries its own.
TEST(Units, FormattedLengthsReadBackExactly)
{
  for (int value : { 0, 1, 7, 8128, 11200, 48768, 64000, 123456, -99999, 2147483647, -2147483647 }) {
    EXPECT_EQ(ParseLengthWithUnit(FormatLengthAuto(value, 0, false), unitInch), value) << value;
    EXPECT_EQ(ParseLengthWithUnit(FormatLengthAuto(value, 0, true), unitMm), value) << value;
  }
}

TEST(Units, FormatLengthInUnitUsesAtMostSixDecimals)
{
  // Unlike the automatic form this one rounds: a single unit is about 0.000000123 inch, which
  // leaves 0inch, so the text can't always be read back to the same value.
  const struct {
    int value;
    int unit;
    const char* text;
  } cases[] = {
    { 1, unitMil, "0.000123mil" },   { 320000, unitMm, "1mm" },      { 480000, unitMm, "1.5mm" },
    { 1, unitMm, "0.000003mm" },     { 1, unitInch, "0inch" }, { 8128, unitInch, "0.001inch" },
    { 320, unitMic, "1mic" },        { -160, unitMic, "-0.5mic" },   { 0, unitMm, "0mm" },
  };
  for (const auto& c : cases)
    EXPECT_EQ(FormatLengthInUnit(c.value, c.unit).toStdString(), std::string(c.text)) << c.value << " in " << c.unit;
}

TEST(Units, FormatLengthFollowsPreferredUnit)
{
  // The preferred unit is global state, so it is put back at the end. The checks use EXPECT, which
  // goes on after a failure and so still reaches the restore.
  const int saved = CachedOptions.preferredUnit;
  // 96000 units are 0.3mm or 11.811024mil. The inch flag matters only where an imperial unit is
  // chosen.
  const struct {
    int preferred;
    bool inch;
    const char* text;
  } cases[] = {
    { puAutomatic, false, "0.3mm" }, { puAutomatic, true, "0.3mm" },       { puImperial, false, "11.811024mil" },
    { puImperial, true, "0.011811inch" }, { puMetric, false, "0.3mm" }, { puMetric, true, "0.3mm" },
  };
  for (const auto& c : cases) {
    CachedOptions.preferredUnit = c.preferred;
    EXPECT_EQ(FormatLength(96000, c.inch).toStdString(), std::string(c.text)) << c.preferred << " " << c.inch;
  }
  CachedOptions.preferredUnit = puAutomatic;
  // 40640 units are 5mil but 0.127mm, so the automatic choice takes mil.
  EXPECT_EQ(FormatLength(8128 * 5).toStdString(), std::string("5mil"));
  CachedOptions.preferredUnit = saved;
}

TEST(Units, FormatSizeUsesFixedPrecisionPerUnit)
{
  // The unit is written once, after both numbers. 32000000 units are 3937.0079 mil, shown as 3937,
  // and 3.9370079 inch, shown as 3.937. Trailing zeros are dropped, so 0.5 inch stays short.
  const struct {
    int width;
    int height;
    int unit;
    const char* text;
  } cases[] = {
    { 32000000, 32000000, unitMm, "100 x 100 mm" },
    { 32000000, 32000000, unitInch, "3.937 x 3.937 inch" },
    { 32000000, 32000000, unitMil, "3937 x 3937 mil" },
    { 32000, 32000, unitMm, "0.1 x 0.1 mm" },
    { 25600000, 32000000, unitMm, "80 x 100 mm" },
    { 16256000, 4064000, unitInch, "2 x 0.5 inch" },
    { 320000, 3200, unitMic, "1000 x 10 mic" },
    { 0, 0, unitMm, "0 x 0 mm" },
  };
  for (const auto& c : cases)
    EXPECT_EQ(FormatSize(c.width, c.height, c.unit).toStdString(), std::string(c.text));
}

// Zeros may go only after a decimal point, or 100 would turn into 1. A point left without digits
// goes too, so 3.000 becomes 3.
TEST(Units, StripFractionZerosKeepsIntegerDigits)
{
  const struct {
    const char* in;
    const char* out;
  } cases[] = { { "100", "100" }, { "2.500", "2.5" }, { "3.000", "3" }, { "0.0", "0" }, { "10.01", "10.01" }, { "", "" } };
  for (const auto& c : cases)
    EXPECT_EQ(StripFractionZeros(QString::fromLatin1(c.in)).toStdString(), std::string(c.out)) << c.in;
}

TEST(Units, CamLengthFormatFollowsDeviceMode)
{
  // Unit and decimals are kept between calls, so the test resets them first and again at the end,
  // whatever ran before it.
  ResetCamLengthFormat();
  EXPECT_EQ(GetCamLengthUnit(), camUnitAuto);
  EXPECT_EQ(GetCamLengthDecimals(), 4);
  // In automatic mode the argument is the least number of decimals, and the unit is picked per
  // value.
  EXPECT_EQ(FormatCamLength(8128000, 3).toStdString(), std::string("1000.000mil"));
  EXPECT_EQ(FormatCamLength(32000, 3).toStdString(), std::string("0.100mm"));
  EXPECT_EQ(FormatCamLength(32000, 0).toStdString(), std::string("0.1mm"));

  EXPECT_TRUE(SetCamLengthUnit(QStringLiteral("inch")));
  // With a fixed unit the stored count of 4 decimals applies and the argument 3 has no effect.
  EXPECT_EQ(FormatCamLength(8128000, 3).toStdString(), std::string("1.0000inch"));
  SetCamLengthDecimals(2);
  // The integer division gives 2709333 units, or 0.3333 inch, cut to the two decimals just set.
  EXPECT_EQ(FormatCamLength(8128000 / 3, 0).toStdString(), std::string("0.33inch"));

  EXPECT_TRUE(SetCamLengthUnit(QStringLiteral("Mm")));
  // Changing the unit keeps the two decimals, hence 1.50 with its trailing zero.
  EXPECT_EQ(FormatCamLength(480000, 0).toStdString(), std::string("1.50mm"));

  // An unknown mode changes nothing.
  for (const char* bad : { "cm", "", "MMX", "au" }) {
    // Names have to be complete, so au is refused although it begins auto; upper and lower case
    // don't matter.
    EXPECT_FALSE(SetCamLengthUnit(QString::fromLatin1(bad))) << bad;
    EXPECT_EQ(GetCamLengthUnit(), camUnitMm) << bad;
  }
  EXPECT_TRUE(SetCamLengthUnit(QStringLiteral("AUTO")));
  // Back in automatic mode the stored two decimals no longer apply, or this would read 1.00mil.
  EXPECT_EQ(FormatCamLength(8128, 0).toStdString(), std::string("1mil"));

  ResetCamLengthFormat();
  EXPECT_EQ(GetCamLengthUnit(), camUnitAuto);
  EXPECT_EQ(GetCamLengthDecimals(), 4);
}

} // namespace
