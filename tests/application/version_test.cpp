/*
 * Pins down how versions are stated, read and written, with no fixture or shared state between the
 * tests. The program's own version is compared with a literal and with the build definition, so a
 * new version means changing the literals here too. Parsing and formatting run on fixed inputs,
 * while the banner, system name and build time are checked by shape, since they depend on the
 * machine and the build.
 */
#include "application/version.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

TEST(Version, ProgramVersionTextAndBuildDefinitionAgree)
{
  EXPECT_EQ(GetVersionString(), QStringLiteral("9.6.2"));
  // The build system carries the version too (library metadata); both must move together.
  EXPECT_EQ(GetVersionString(), QStringLiteral(KELVO_VERSION_TEXT));
}

TEST(Version, ParseVersionCases)
{
  // Two or three numbers are accepted; one, four, an empty part, a sign or a blank gives 0.0.0.
  // Each number keeps its low byte: 300 - 256 = 44, and 256 becomes 0.
  const struct {
    const char* text;
    int major, minor, patch;
  } cases[] = {
      {"7.7.0", 7, 7, 0},  {"9.6", 9, 6, 0},     {"9.6.2.1", 0, 0, 0}, {"9", 0, 0, 0},
      {"300.1", 44, 1, 0}, {"9.6.256", 9, 6, 0}, {" 9.6", 0, 0, 0},    {"9.6.", 0, 0, 0},
      {"-1.2", 0, 0, 0},   {"", 0, 0, 0},        {"1..2", 0, 0, 0},    {"10.50.3", 10, 50, 3},
      {"99999999999999999999999.1", 255, 1, 0},  // 10^23 - 1: low byte 0xFF
  };
  for (const auto& c : cases) {
    const VersionNumber v = ParseVersion(QString::fromLatin1(c.text));
    EXPECT_EQ(v.major, c.major) << c.text;
    EXPECT_EQ(v.minor, c.minor) << c.text;
    EXPECT_EQ(v.patch, c.patch) << c.text;
  }
}

TEST(Version, FormattingAndRounding)
{
  EXPECT_EQ(FormatPackedVersion(0x090602), QStringLiteral("9.6.2"));
  // One byte per part, with the top byte ignored: 0x0A is 10, 0x0B is 11 and 0x00 is 0.
  EXPECT_EQ(FormatPackedVersion(0xFF0A0B00u | 0x01000000u), QStringLiteral("10.11.0"));
  EXPECT_EQ(FormatVersion(10, 0, 7), QStringLiteral("10.0.7"));
  EXPECT_EQ(GetRoundedMajorVersion(6, 49), 6u);
  // A minor version of 50 is the first to round up.
  EXPECT_EQ(GetRoundedMajorVersion(6, 50), 7u);
  EXPECT_EQ(GetRoundedMajorVersion(9, 6), 9u);
}

TEST(Version, BannerOsNameAndBuildTime)
{
  EXPECT_TRUE(GetProgramBanner().startsWith(QStringLiteral("KELVO Version 9.6.2 ")));
  EXPECT_TRUE(GetProgramBanner(QStringLiteral("kelvo-cam")).startsWith(QStringLiteral("kelvo-cam Version 9.6.2 ")));
  EXPECT_FALSE(GetProgramBanner().contains(QLatin1Char('\n')));
  // The name goes unencoded into the query of web addresses ("&platform=%1"): the
  // system's name, "_" and a release, without blanks or characters a query gives a
  // meaning.
  const QString os = GetOsName();
  EXPECT_TRUE(os.startsWith(QStringLiteral("Linux_"))) << os.toStdString();
  // "Linux_" alone has six characters, so a release must follow it.
  EXPECT_GT(os.size(), 6) << os.toStdString();
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Za-z0-9_.+-]+$")).match(os).hasMatch()) << os.toStdString();
  const QDateTime& built = GetBuildDateTime();
  EXPECT_TRUE(built.isValid());
  EXPECT_GE(built.date().year(), 2020);
  // Compares addresses: both calls must return the same object.
  EXPECT_EQ(&built, &GetBuildDateTime());
}
