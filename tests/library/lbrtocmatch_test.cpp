// The search's patterns: a user's words as name and description expressions, the
// attribute pairs, and the tests a device, a description or a 3D package must pass.
#include "library/lbrtocmatch.h"

#include "library/lbrtoc.h"

#include <QHash>
#include <QString>

#include <gtest/gtest.h>

namespace LbrTocMatchTest {

TEST(SearchWordPattern, EscapesTheExpressionCharactersAndTurnsTheWildcardsIntoNonBlankRuns)
{
  const struct {
    const char* word;
    const char* pattern;
  } cases[] = {
    {"R?", "R\\S"},
    {"74*", "74\\S*"},
    {"a.b", "a\\.b"},
    {"^x$", "\\^x\\$"},
    {"[a](b){c}+", "\\[a\\]\\(b\\)\\{c\\}\\+"},
    {"x\\y", "x\\\\y"},
    {"a|b", "a|b"},
    {"5%", "5%"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SearchWordPattern(QString::fromUtf8(c.word)), QString::fromUtf8(c.pattern)) << c.word;
}

TEST(SearchPatterns, AWordMatchesAWholeNameInAnyCase)
{
  const struct {
    const char* word;
    const char* name;
    bool matches;
  } cases[] = {
    {"74LS00", "74LS00", true},
    {"74ls00", "74LS00", true},
    {"74LS00", "74LS00N", false},
    {"74LS00", "X74LS00", false},
    {"74LS00?", "74LS00N", true},
    {"74LS00?", "74LS00", false},
    {"74LS00*", "74LS00", true},
    {"74LS00*", "74LS00N-DIL", true},
    {"R?", "R1", true},
    {"R?", "R10", false},
    {"R?", "R ", false},
    {"*", "ANYTHING", true},
    {"a.b", "A.B", true},
    {"a.b", "AXB", false},
    // "|" splits the whole expression: a name that begins with x or ends with y.
    {"x|y", "XENON", true},
    {"x|y", "ONY", true},
    {"x|y", "ZZZ", false},
  };
  for (const auto& c : cases) {
    const tSearchPatterns patterns = CompileSearchPatterns(QString::fromUtf8(c.word), QString());
    ASSERT_EQ(patterns.names.size(), 1);
    EXPECT_EQ(ContainsPattern(QString::fromUtf8(c.name), patterns.names.first()), c.matches)
        << c.word << " against " << c.name;
  }
}

TEST(SearchPatterns, OnlyBlanksSeparateWords)
{
  const tSearchPatterns patterns = CompileSearchPatterns(QStringLiteral("  74*   nand "), QString());
  EXPECT_EQ(patterns.names.size(), 2);
  EXPECT_EQ(patterns.descriptions.size(), 2);
  EXPECT_TRUE(patterns.attributes.isEmpty());
  EXPECT_EQ(CompileSearchPatterns(QStringLiteral("a\tb"), QString()).names.size(), 1) << "a tab is no separator";
  EXPECT_TRUE(CompileSearchPatterns(QStringLiteral("   "), QString()).names.isEmpty());
}

TEST(FindUnmatchedWord, TellsAllFoundTheOneMissingWordOrMoreThanOneMissing)
{
  const QString description = QStringLiteral("Quad 2-input NAND gate, <b>TTL</b>");
  const struct {
    const char* words;
    int result;
  } cases[] = {
    {"nand", -1},
    {"NAND gate ttl", -1},
    {"74* nand", 1},
    {"nand 74*", 2},
    {"74* nand 00", 0},
    {"74* 00", 0},
    {"nan", 1},  // a part of a word is not the word
    {"2-input", -1},
    {"", -1},
  };
  for (const auto& c : cases) {
    const tSearchPatterns patterns = CompileSearchPatterns(QString::fromUtf8(c.words), QString());
    EXPECT_EQ(FindUnmatchedWord(description, patterns.descriptions), c.result) << c.words;
  }
}

TEST(ContainsWord, TheValueMustStandAsAWord)
{
  const struct {
    const char* text;
    const char* value;
    bool contains;
  } cases[] = {
    {"5%", "5%", true},
    {"1% 5%", "5%", true},
    {"15%", "5%", false},
    {"5%x", "5%", false},
    {"(5%)", "5%", true},
    {"10k", "10", false},
    {"10K", "10k", true},
    {"", "5%", false},
  };
  for (const auto& c : cases) {
    const QRegularExpression value(SearchWordPattern(QString::fromUtf8(c.value)),
                                   QRegularExpression::CaseInsensitiveOption);
    EXPECT_EQ(ContainsWord(QString::fromUtf8(c.text), value), c.contains) << c.value << " in " << c.text;
  }
}

TEST(AttributesMatch, NameValuePairsEachNeedAnAttributeOfTheirOwn)
{
  const QHash<QString, QString> attributes{{QStringLiteral("TOLERANCE"), QStringLiteral("5%")},
                                           {QStringLiteral("VALUE"), QStringLiteral("10k")},
                                           {QStringLiteral("5%"), QString()}};
  const struct {
    const char* pattern;
    bool matches;
  } cases[] = {
    {"tolerance=5%", true},
    {"=5%", true},
    {"tolerance=", true},
    {"=", true},
    {"5%", true},
    {"value=5%", false},
    {"tol=5%", false},  // the name is whole
    {"tolerance=10", false},
    {"10k 5%", true},
    {"10k nosuch", false},
    {"VALUE", true},  // a bare word that is a whole attribute name
    {"VAL", false},
    {"", true},
  };
  for (const auto& c : cases) {
    const tSearchPatterns patterns = CompileSearchPatterns(QString(), QString::fromUtf8(c.pattern));
    EXPECT_EQ(patterns.attributes.size() % 2, 0);
    EXPECT_EQ(AttributesMatch(attributes, patterns.attributes), c.matches) << c.pattern;
  }
  const tSearchPatterns any = CompileSearchPatterns(QString(), QStringLiteral("tolerance="));
  EXPECT_FALSE(AttributesMatch({}, any.attributes)) << "a device without attributes meets no pair";
}

TEST(DeviceHasPadsOrSmds, ComeFromThePackageAndAreFalseWithoutOne)
{
  tTocPackage pads;
  pads.hasPads = true;
  tTocPackage smds;
  smds.hasSmds = true;
  tTocDevice device;
  EXPECT_FALSE(DeviceHasPads(device));
  EXPECT_FALSE(DeviceHasSmds(device));
  device.package = &pads;
  EXPECT_TRUE(DeviceHasPads(device));
  EXPECT_FALSE(DeviceHasSmds(device));
  device.package = &smds;
  EXPECT_FALSE(DeviceHasPads(device));
  EXPECT_TRUE(DeviceHasSmds(device));
}

TEST(Package3dMatchesFilter, AUrnNamesAssetAndVersionAnyOtherFilterTheName)
{
  const QString urn = QStringLiteral("urn:adsk.eagle:package:1234/3");
  const struct {
    const char* filter;
    bool matches;
  } cases[] = {
    {"urn:adsk.eagle:package:1234/3", true},
    {"urn:adsk.eagle:package:1234/2", false},
    {"urn:adsk.eagle:package:1235/3", false},
    {"urn:adsk.eagle:package:1234", true},
    {"R0603", true},
    {"r0603", true},
    {"R060", false},
    {"", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Package3dMatchesFilter(QString::fromUtf8(c.filter), QStringLiteral("R0603"), urn), c.matches)
        << c.filter;
}

} // namespace LbrTocMatchTest
