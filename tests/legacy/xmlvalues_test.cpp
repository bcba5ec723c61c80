#include "legacy/xmlvalues.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

namespace Update60Functions {
namespace {

class XmlValuesTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    ReplacedNames().clear();
    ResetValueOutOfRange();
  }
  void TearDown() override
  {
    ReplacedNames().clear();
    ResetValueOutOfRange();
  }
};

TEST_F(XmlValuesTest, LengthsAreDecimalMillimetresWithoutTrailingZeros)
{
  const struct {
    std::int32_t value;
    const char* text;
  } cases[] = {
    {0, " x=\"0\""},
    {1, " x=\"0.0001\""},
    {-1, " x=\"-0.0001\""},
    {5, " x=\"0.0005\""},
    {100, " x=\"0.01\""},
    {254, " x=\"0.0254\""},
    {10000, " x=\"1\""},
    {12345, " x=\"1.2345\""},
    {15000, " x=\"1.5\""},
    {-25400, " x=\"-2.54\""},
    {254000, " x=\"25.4\""},
    {1000001, " x=\"100.0001\""},
    {2147483647, " x=\"214748.3647\""},
    {INT32_MIN, " x=\"-214748.3648\""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(m2s("x", c.value), QLatin1String(c.text)) << c.value;
}

TEST_F(XmlValuesTest, LengthAttributeTooLongForTheFormatsTextIsAnOverflowMark)
{
  // " " + name + "=\"" + "-214748.3648" + "\"" and the terminating zero: the name may
  // take 100 - 17 = 83 characters.
  const std::string fits(83, 'n');
  const std::string tooLong(84, 'n');
  EXPECT_TRUE(m2s(fits.c_str(), INT32_MIN).startsWith(QLatin1Char(' ')));
  EXPECT_EQ(m2s(tooLong.c_str(), INT32_MIN), QLatin1String("OVERFLOW in m2s()"));
  // Shorter digits leave room for a longer name.
  EXPECT_TRUE(m2s(tooLong.c_str(), 0).startsWith(QLatin1Char(' ')));
}

TEST_F(XmlValuesTest, NumbersAndFlags)
{
  EXPECT_EQ(IntAttribute("n", -42), QLatin1String(" n=\"-42\""));
  EXPECT_EQ(IntAttribute("n", 0), QLatin1String(" n=\"0\""));
  EXPECT_EQ(RealAttribute("d", 90), QLatin1String(" d=\"90.000000\""));
  EXPECT_EQ(RealAttribute("d", -270), QLatin1String(" d=\"-270.000000\""));
  EXPECT_EQ(RealAttribute("d", 0.0254), QLatin1String(" d=\"0.025400\""));
  const struct {
    unsigned value;
    const char* text;
  } flags[] = {{0, " f=\"no\""}, {1, " f=\"yes\""}, {0x80, " f=\"yes\""}, {0x100, " f=\"no\""}, {0x101, " f=\"yes\""}};
  for (const auto& c : flags)
    EXPECT_EQ(BoolAttribute("f", c.value), QLatin1String(c.text)) << c.value;
}

TEST_F(XmlValuesTest, ValueWordTablesAtTheirEndsAndOnePast)
{
  const struct {
    const tValueWords* words;
    const char* first;
    const char* last;
    int count;
  } tables[] = {
    {&LineStyleWords, "continuous", "dashdot", 4},
    {&CapWords, "flat", "round", 2},
    {&FontWords, "vector", "fixed", 3},
    {&PourWords, "solid", "hatch", 2},
    {&DisplayWords, "off", "both", 4},
    {&PinVisibleWords, "off", "both", 4},
    {&PinLengthWords, "point", "long", 4},
    {&AddLevelWords, "must", "always", 5},
    {&PinDirectionWords, "nc", "sup", 9},
    {&PinFunctionWords, "none", "dotclk", 4},
    {&PadShapeWords, "square", "offset", 5},
    {&GridUnitWords, "mic", "inch", 4},
    {&GridStyleWords, "lines", "dots", 2},
  };
  for (const auto& t : tables) {
    SCOPED_TRACE(t.words->table);
    ResetValueOutOfRange();
    EXPECT_EQ(t.words->count, t.count);
    EXPECT_EQ(WordAttribute("w", *t.words, 0), QStringLiteral(" w=\"%1\"").arg(QLatin1String(t.first)));
    EXPECT_EQ(WordAttribute("w", *t.words, t.count - 1), QStringLiteral(" w=\"%1\"").arg(QLatin1String(t.last)));
    EXPECT_TRUE(ValueOutOfRange().isEmpty());
    EXPECT_EQ(WordAttribute("w", *t.words, t.count), QLatin1String(" w=\"\""));
    EXPECT_EQ(ValueOutOfRange(), QStringLiteral("%1 %2").arg(QLatin1String(t.words->table)).arg(t.count));
    // The first value out of range is the one kept.
    WordAttribute("w", *t.words, -1);
    EXPECT_EQ(ValueOutOfRange(), QStringLiteral("%1 %2").arg(QLatin1String(t.words->table)).arg(t.count));
  }
}

TEST_F(XmlValuesTest, RotationsWithMirrorAndSpin)
{
  const struct {
    std::uint16_t word;
    const char* text;
  } cases[] = {
    {0, "R0"},
    {1, "R0.1"},
    {512, "R45"},
    {683, "R60"},
    {1024, "R90"},
    {0x1000 + 2048, "MR180"},
    {0x1400, "MR90"},
    {0x4000, "SR0"},
    {0x5C00, "SMR270"},
    {0x0FFF, "R359.9"},
    // Bits above the angle other than mirror and spin do not show.
    {0x2000 + 1024, "R90"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(RotationAttribute("rot", c.word), QStringLiteral(" rot=\"%1\"").arg(QLatin1String(c.text))) << c.word;
}

TEST_F(XmlValuesTest, TextsAreEscapedAndNamesRepaired)
{
  const struct {
    bool name;
    QString text;
    const char* written;
    bool recorded;
  } cases[] = {
    {true, QStringLiteral("A&B"), " a=\"A&amp;B\"", false},
    {false, QStringLiteral("<\"x\">"), " a=\"&lt;&quot;x&quot;&gt;\"", false},
    {true, QStringLiteral("1 A"), " a=\"1_A\"", true},
    {true, QStringLiteral("1") + QChar(0xA0) + QStringLiteral("A"), " a=\"1_A\"", true},
    {false, QStringLiteral("1 A"), " a=\"1 A\"", false},
    {false, QStringLiteral("tab\there"), " a=\"tab\there\"", false},
    {true, QStringLiteral("C") + QChar(0x01), " a=\"C_\"", true},
    {false, QStringLiteral("bell") + QChar(0x07), " a=\"bell_\"", true},
    {false, QStringLiteral("x") + QChar(0xFFFF), " a=\"x_\"", true},
    {false, QStringLiteral("x") + QChar(0xD800), " a=\"x_\"", true},
    {true, QStringLiteral("a b&c"), " a=\"a_b&amp;c\"", true},
  };
  for (const auto& c : cases) {
    ReplacedNames().clear();
    const QString text = c.name ? NameAttribute("a", c.text) : TextAttribute("a", c.text);
    EXPECT_EQ(text, QString::fromUtf8(c.written)) << c.text.toStdString();
    if (c.recorded) {
      ASSERT_EQ(ReplacedNames().size(), 1u);
      EXPECT_EQ(ReplacedNames().begin()->first, c.text);
      // The report names what was written, before escaping.
      EXPECT_EQ(ReplacedNames().begin()->second.size(), c.text.size());
    } else {
      EXPECT_TRUE(ReplacedNames().empty());
    }
  }
  // A pair from a surrogate pair is carried as it is.
  const QString clef = QString::fromUcs4(U"\U0001D11E");
  EXPECT_EQ(TextAttribute("a", clef), QStringLiteral(" a=\"%1\"").arg(clef));
}

TEST_F(XmlValuesTest, ReplacedNamesAreOrderedByTheNameAsReadAndKeepTheLatestRepair)
{
  NameAttribute("name", QStringLiteral("Z 1"));
  NameAttribute("name", QStringLiteral("A 1"));
  NameAttribute("name", QStringLiteral("A 1"));
  NameAttribute("name", QStringLiteral("plain"));
  std::vector<std::pair<QString, QString>> entries(ReplacedNames().begin(), ReplacedNames().end());
  const std::vector<std::pair<QString, QString>> expected{{QStringLiteral("A 1"), QStringLiteral("A_1")},
                                                           {QStringLiteral("Z 1"), QStringLiteral("Z_1")}};
  EXPECT_EQ(entries, expected);
}

TEST_F(XmlValuesTest, UnnamedGate)
{
  EXPECT_EQ(GateNameAttribute("gate", QString()), QLatin1String(" gate=\"G$$1\""));
  ASSERT_EQ(ReplacedNames().count(QString()), 1u);
  EXPECT_EQ(ReplacedNames().at(QString()), QLatin1String("G$$1"));
  EXPECT_EQ(GateNameAttribute("gate", QStringLiteral("A B")), QLatin1String(" gate=\"A_B\""));
  EXPECT_EQ(ReplacedNames().at(QStringLiteral("A B")), QLatin1String("A_B"));
}

TEST_F(XmlValuesTest, LayerRangesAndContent)
{
  const struct {
    std::uint8_t range;
    const char* text;
  } ranges[] = {{0xF0, "1-16"}, {0x00, "1-1"}, {0x1E, "15-2"}, {0x0F, "16-1"}};
  for (const auto& c : ranges)
    EXPECT_EQ(LayerRangeText(c.range), QLatin1String(c.text)) << int(c.range);

  EXPECT_EQ(ContentText(QStringLiteral("a\\nb<c")), QLatin1String("a\nb&lt;c"));
  EXPECT_EQ(ContentText(QStringLiteral("\\\\n")), QLatin1String("\\\n"));
  EXPECT_EQ(ContentText(QStringLiteral("line\nkept")), QLatin1String("line\nkept"));
  EXPECT_TRUE(ReplacedNames().empty());
  EXPECT_EQ(ContentText(QStringLiteral("x") + QChar(0x1B)), QLatin1String("x_"));
  EXPECT_EQ(ReplacedNames().size(), 1u);
}

} // namespace
} // namespace Update60Functions
