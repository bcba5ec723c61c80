/*
 * Checks how design rules text is read: the conversion of lengths and unit words, the storing of
 * each value in tDesignRules and the message for a file that can't be read. The first two tests
 * call the conversion functions directly, the others write a small file through the fixture and
 * pass its path to ReadDruFile. Messages arrive in the fixture's cUpdateReport without being
 * handed to the reader, so that object has to exist while the reader runs.
 */
#include "legacy/drufile.h"
#include "legacy/legacyrules.h"
#include "legacy/updatereport.h"
#include "legacyblocks.h"

#include "languages.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <climits>

namespace Update60Functions {
namespace {

TEST(LegacyDruFile, LengthsTakeTheirUnitOrInch)
{
  struct Case {
    const char* text;
    std::int32_t value;
  };
  // One millimetre is 10000 units, one mil 254 and one inch 254000. A number without unit counts
  // as inches here: 5 gives 1270000, and 0.00005 gives 12.7, rounded to 13. INT_MIN stands for a
  // refused text, since negative lengths such as -4mil are valid results.
  const Case cases[] = {
      {"10mil", 2540},    {"0.2mm", 2000},    {"5", 1270000},     {"10i", 2540000}, {"3m", INT_MIN},
      {"1.5MIL", 381},    {"12abc", INT_MIN}, {" 2 mm", 20000},   {"25mic", 250},   {"1inch", 254000},
      {"1in", 254000},    {"-4mil", -1016},   {"mm", INT_MIN},    {"", INT_MIN},    {"3mi", INT_MIN},
      {"0.00005", 13},    {"1e3mic", 10000},  {"1,5mm", INT_MIN}, {"1 2mm", INT_MIN},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ParseRuleLength(QLatin1String(c.text), UnitInch), c.value) << c.text;
}

TEST(LegacyDruFile, UnitWordsMatchWholeOrByOneUnambiguousPrefix)
{
  struct Case {
    const char* unit;
    int defaultUnit;
    double factor;
  };
  // A factor of 0 means an ambiguous unit and -1 an unknown one. The text "mi" could begin mic or
  // mil, while "i" can begin inch alone; "inches" is longer than the word and matches nothing.
  // With no unit given the default decides, and 4 is not a known default.
  const Case cases[] = {
      {"", UnitMic, 10}, {"", UnitMm, 10000}, {"", UnitMil, 254}, {"", UnitInch, 254000}, {"", 4, -1},
      {"MM", UnitInch, 10000}, {"mic", UnitInch, 10}, {"mi", UnitInch, 0}, {"m", UnitInch, 0},
      {"i", UnitInch, 254000}, {"inches", UnitInch, -1}, {"x", UnitInch, -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(UnitFactor(QLatin1String(c.unit), c.defaultUnit), c.factor) << c.unit << " " << c.defaultUnit;
}

class LegacyDruFileTest : public ::testing::Test {
protected:
  // Writes the bytes unchanged, without translating line ends, so that LF and CR LF reach the
  // reader as the case states them. The file is closed when the function returns, before the
  // reader opens it. Each call with the same name replaces the earlier content.
  QString Put(const QByteArray& text, const char* name = "mine.dru")
  {
    const QString path = dir.filePath(QLatin1String(name));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(text);
    return path;
  }

  // Removed together with its files at the end of each test.
  QTemporaryDir dir;
  cUpdateReport report;
};

TEST_F(LegacyDruFileTest, EachKeyTakesItsKindOfValue)
{
  using legacyblocks::DruText;
  struct Case {
    const char* what;
    QByteArray text;
    int offset;
    double value; // read back by the field's kind
  };
  // Expected values are in the stored form: 0.01 without unit is 0.01 * 254000 = 2540, a flag of 2
  // is stored as 1, and 269 keeps 269 - 256 = 13. The last case reads mdWireWire, which no line
  // sets, to show that unknown keys are passed over and the default of 2032 stays.
  const Case cases[] = {
      {"a length in mil", DruText({{"mdWireWire", "10mil"}}), tDesignRules::mdWireWire, 2540},
      {"a length without unit", DruText({{"mdDrill", "0.01"}}), tDesignRules::mdDrill, 2540},
      {"an integer", DruText({{"psTop", " -3 "}}), tDesignRules::psTop, -3},
      {"an unaligned integer", DruText({{"maxErrors", "50"}}), tDesignRules::maxErrors, 50},
      {"a real", DruText({{"rvPadTop", "0.35"}}), tDesignRules::rvPadTop, 0.35},
      {"a flag of 2", DruText({{"checkGrid", "2"}}), tDesignRules::checkGrid, 1},
      {"a flag of 0", DruText({{"checkFont", "0"}}), tDesignRules::checkFont, 0},
      {"the low 8 bits", DruText({{"useDiameter", "269"}}), tDesignRules::useDiameter, 13},
      {"an elongation", DruText({{"psElongationLong", "50"}}), tDesignRules::psElongationLong, 50},
      {"lines ended by CR LF", "mdPadPad = 1mm\r\nmdSmdSmd = 2mm\r\n", tDesignRules::mdSmdSmd, 20000},
      {"a key that is not known", DruText({{"viaSetup", "whatever"}, {"newKey", "1"}}), tDesignRules::mdWireWire, 2032},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tDesignRules rules;
    ASSERT_TRUE(ReadDruFile(rules, Put(c.text)));
    EXPECT_TRUE(report.lines.isEmpty());
    const tRuleField* field = nullptr;
    // The table ends with an entry without a name. The field is looked up by its offset because
    // its kind decides how the value has to be read back.
    for (const tRuleField* f = designRuleFields; f->name; ++f)
      if (f->offset == c.offset)
        field = f;
    ASSERT_NE(field, nullptr);
    switch (field->kind) {
    case tRuleKind::Real:
      EXPECT_EQ(rules.Real(c.offset), c.value);
      break;
    case tRuleKind::Flag:
    case tRuleKind::Byte:
      EXPECT_EQ(double(rules.Byte(c.offset)), c.value);
      break;
    default:
      EXPECT_EQ(double(rules.Int(c.offset)), c.value);
    }
    EXPECT_EQ(rules.name, QStringLiteral("mine"));
    EXPECT_TRUE(rules.description.isEmpty());
  }
}

TEST_F(LegacyDruFileTest, ThicknessListsFillTheirLayersFromTheFirst)
{
  tDesignRules rules;
  // Presets the copper of layer 4, which the list of three values must leave alone. Layer n lies
  // at mtCopper + 4 * (n - 1).
  rules.SetInt(tDesignRules::mtCopper + 4 * 3, 111);
  // Holds sixteen values, 1 mm to 16 mm, one more than there are places for.
  const QByteArray seventeen = "mtIsolate = 1mm 2mm 3mm 4mm 5mm 6mm 7mm 8mm 9mm 10mm 11mm 12mm 13mm 14mm 15mm 16mm\n";
  ASSERT_TRUE(ReadDruFile(rules, Put("mtCopper = 0.07mm  0.035mm 2mil\n" + seventeen)));
  EXPECT_EQ(rules.Copper(1), 700);
  EXPECT_EQ(rules.Copper(2), 350);
  EXPECT_EQ(rules.Copper(3), 508);
  EXPECT_EQ(rules.Copper(4), 111);
  EXPECT_EQ(rules.Copper(16), 350);
  EXPECT_EQ(rules.Isolate(1), 10000);
  EXPECT_EQ(rules.Isolate(15), 150000);
  // The sixteenth value has no place and does not reach the end marker.
  EXPECT_EQ(std::uint32_t(rules.Int(tDesignRules::endMarker)), DesignRulesEndMarker);
}

TEST_F(LegacyDruFileTest, DescriptionsGoToTheirLanguage)
{
  struct Case {
    const char* what;
    QByteArray text;
    const char* language;
    const char* expected;
  };
  const QByteArray latin1 = QByteArray("description[de] = Gr") + char(0xFC) + "n\n";
  // The doubled backslash puts a backslash and an n into the file, which the reader turns into a
  // line break. A null language stands for that of the interface. The byte 0xFC alone is not valid
  // UTF-8 and the pair C3 BC is, yet both have to give the same letter.
  const Case cases[] = {
      {"two lines", "description[de] = erste\\nzweite\n", "de", "erste\nzweite"},
      {"a blank before the bracket", "description [fr] = texte\n", "fr", "texte"},
      {"the interface language", "description = plain\n", nullptr, "plain"},
      {"a later line replaces", "description[de] = eins\ndescription[de] = zwei\n", "de", "zwei"},
      {"Latin-1 text", latin1, "de", "Gr\u00fcn"},
      {"UTF-8 bytes in Latin-1", "description[de] = Gr\xc3\xbcn\n", "de", "Gr\u00fcn"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tDesignRules rules;
    ASSERT_TRUE(ReadDruFile(rules, Put(c.text)));
    const cLanguageSections sections = SplitLanguageSections(rules.description);
    // Exactly one section also proves that a second line for the same language replaces the first
    // instead of adding to it.
    ASSERT_EQ(sections.size(), 1u) << rules.description.toStdString();
    const QString language = c.language ? QLatin1String(c.language) : GetUiLanguage();
    ASSERT_EQ(sections.count(language), 1u);
    EXPECT_EQ(sections.at(language), QString::fromUtf8(c.expected));
  }
  tDesignRules rules;
  ASSERT_TRUE(ReadDruFile(rules, Put("layerSetup = (1*2)\\n(15*16)\n")));
  EXPECT_EQ(rules.layerSetup, QStringLiteral("(1*2)\n(15*16)"));
}

TEST_F(LegacyDruFileTest, TheFirstBadLineStopsTheReading)
{
  struct Case {
    const char* what;
    QByteArray text;
    int line;
  };
  const Case cases[] = {
      {"a blank line", "mdWireWire = 10mil\n\nmdPadPad = 10mil\n", 2},
      {"no equals sign", "mdWireWire 10mil\n", 1},
      {"an equals sign first", "= 10mil\n", 1},
      {"an empty value", "mdWireWire = 10mil\nmdPadPad =  \n", 2},
      {"an empty key before a bracket", "[de] = text\n", 1},
      {"a length without number", "mdWireWire = mil\n", 1},
      {"an ambiguous unit", "mdWireWire = 3m\n", 1},
      {"an integer with a fraction", "psTop = 1.5\n", 1},
      {"a real that is no number", "rvPadTop = much\n", 1},
      {"a bad piece of a list", "mtCopper = 1mm 2mm x\n", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The report lives through all cases of the test, so the message of the case before has to go.
    report.lines.clear();
    tDesignRules rules;
    const QString path = Put(c.text);
    EXPECT_FALSE(ReadDruFile(rules, path));
    // Compares the whole list, so a second message for the same file would fail the case.
    EXPECT_EQ(report.lines, QStringList{QStringLiteral("Parse error in design rules file\n%1, line %2").arg(path).arg(c.line)});
  }
}

TEST_F(LegacyDruFileTest, AnEmptyFileGivesItsNameAndAMissingOneIsReported)
{
  // Values set beforehand show what an empty file changes: name and description are replaced,
  // while the distance of 1 stays.
  tDesignRules rules;
  rules.description = QStringLiteral("old");
  rules.SetInt(tDesignRules::mdWireWire, 1);
  EXPECT_TRUE(ReadDruFile(rules, Put(QByteArray(), "empty.dru")));
  EXPECT_EQ(rules.name, QStringLiteral("empty"));
  EXPECT_TRUE(rules.description.isEmpty());
  EXPECT_EQ(rules.Int(tDesignRules::mdWireWire), 1);
  const QString missing = dir.filePath(QStringLiteral("missing.dru"));
  EXPECT_FALSE(ReadDruFile(rules, missing));
  // The earlier read of the empty file must not have left a message either, as this one has to be
  // the sole entry.
  EXPECT_EQ(report.lines, QStringList{QStringLiteral("Can't open %1").arg(missing)});
}

} // namespace
} // namespace Update60Functions
