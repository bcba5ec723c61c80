/*
 * Checks how marked-up text is split, laid out and measured. ParseTextMarkup yields segments, from
 * which overbar positions follow for a vector layout or for Qt metrics. A cVectorTextLayout has
 * its scales and width once constructed; NextChar must then be called before a character's metrics
 * or strokes can be read. MeasureTextWidth is compared with such layouts or with Qt's own widths.
 * Its cache and its CAM-run switch outlast a single test, so tests that turn the switch on turn it
 * off again.
 */
#include "font/textlayout.h"
#include "controls/uiresources.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>
#include <QList>
#include <QString>
#include <QStringList>

namespace {

// Even segments are plain and odd ones overbarred, counted afresh after each line feed, which is a
// segment of its own. Thus "!A\nB!" gives "", "A", the line feed and "B!", and B has no bar.
TEST(TextMarkup, ParsesOverbarsEscapesAndLines)
{
  struct Case
  {
    QString text;
    QStringList segments;
    // The text without the marks that open or close a bar, without escaping backslashes and
    // without bare carriage returns. An escaped line feed stays, but does not split its segment.
    QString plain;
    bool overbar;
  };
  const QString lf = QStringLiteral("\n");
  // With no bar open, a mark at the end or before a space or quote stays literal. A comma ends an
  // open bar, a closing parenthesis does not. A bar that ends at once, as in "A!,B", leaves an
  // empty segment and still counts as an overbar.
  const Case cases[] = {
    {"plain text", {}, "plain text", false},
    {"!RESET!", {"", "RESET", ""}, "RESET", true},
    {"A!B", {"A", "B"}, "AB", true},
    {"!CS, A", {"", "CS", ", A"}, "CS, A", true},
    {"x!", {"x!"}, "x!", false},
    {"a! b", {"a! b"}, "a! b", false},
    {"!A!!B!", {"", "A", "", "B", ""}, "AB", true},
    {"A!,B", {"A", "", ",B"}, "A,B", true},
    {"a\\\nb", {"a\nb"}, "a\nb", false},
    {"ab\\", {"ab"}, "ab", false},
    {"\\!A", {"!A"}, "!A", false},
    {"a\rb", {"ab"}, "ab", false},
    {"a\\\rb", {"a\rb"}, "a\rb", false},
    {"\n", {"", lf, ""}, "\n", false},
    {"!A\nB!", {"", "A", lf, "B!"}, "A\nB!", true},
    {"!\"q\"", {"!\"q\""}, "!\"q\"", false},
    {"!a)", {"", "a)"}, "a)", true},
    {"(!x)!", {"(", "x)", ""}, "(x)", true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    const cTextMarkup m = ParseTextMarkup(c.text);
    EXPECT_EQ(m.text, c.text);
    EXPECT_EQ(m.segments, c.segments);
    EXPECT_EQ(m.plainText, c.plain);
    EXPECT_EQ(m.hasOverbar, c.overbar);
  }
}

TEST(VectorTextLayout, WorkedExampleOfTwoMillimetres)
{
  // Stroke widths are rounded to multiples of 8128: 10% of 640000 is 64000, or 7.87 steps, hence 8
  // steps and 65024. Metrics scale with (640000 - 64000) / 36 * 1.15 = 18400, strokes with (640000
  // - 65024) / 36, which leaves room for the rounded stroke width.
  cVectorTextLayout layout(640000, 10, false, "R1");
  EXPECT_EQ(layout.strokeWidth, 65024);
  EXPECT_EQ(layout.nominalStroke, 64000);
  EXPECT_NEAR(layout.metricScale, 18400, 1e-9);
  EXPECT_NEAR(layout.strokeScale, 15971.555555, 1e-5);
  EXPECT_EQ(layout.textWidth, 933225);

  struct Expected
  {
    QChar c;
    int left, width, right;
  };
  // The outer bearings are half the stroke width, 32512; the inner ones are wider, as they hold
  // the space between the letters. All six numbers add up to the text width.
  const Expected expected[] = {{'R', 32512, 319431, 113055}, {'1', 116284, 319431, 32512}};
  int i = 0;
  while (layout.NextChar() != -1) {
    ASSERT_LT(i, 2);
    int l, w, r;
    const int advance = layout.CurrentGlyphMetrics(l, w, r);
    EXPECT_EQ(layout.CurrentChar(), expected[i].c);
    EXPECT_EQ(l, expected[i].left);
    EXPECT_EQ(w, expected[i].width);
    EXPECT_EQ(r, expected[i].right);
    EXPECT_EQ(advance, l + w + r);
    ++i;
  }
  EXPECT_EQ(i, 2);
}

TEST(VectorTextLayout, WidthsAndStrokeWidths)
{
  struct Case
  {
    int size, ratio;
    QString text;
    int strokeWidth, width;
  };
  // 8% of 487680 is 4.8 steps of 8128, rounded up to 5; 8% of 320000 is 3.15 steps, rounded down
  // to 3. Of several lines the widest counts, so "R1\nR" is as wide as "R1".
  const Case cases[] = {
    {487680, 8, "AB", 40640, 773020},
    {487680, 8, "I", 40640, 139982},
    {640000, 10, "R1", 65024, 933225},
    {640000, 10, "R1\nR", 65024, 933225},
    {640000, 10, "", 65024, 0},
    {320000, 8, "", 24384, 0},
    {640000, 0, "", 0, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    cVectorTextLayout layout(c.size, c.ratio, false, c.text);
    EXPECT_EQ(layout.strokeWidth, c.strokeWidth);
    EXPECT_EQ(layout.textWidth, c.width);
    EXPECT_EQ(layout.TextWidth(c.text), c.width);
  }
  // "I" alone: both bearings are half the stroke width.
  cVectorTextLayout one(487680, 8, false, "I");
  int l, w, r;
  one.NextChar();
  EXPECT_EQ(one.CurrentGlyphMetrics(l, w, r), 139982);
  EXPECT_EQ(l, 20320);
  EXPECT_EQ(w, 99342);
  EXPECT_EQ(r, 20320);
}

TEST(VectorTextLayout, SpacingFactorFollowsTheSize)
{
  struct Case
  {
    int size;
    double factor;
  };
  // The samples fit a factor of 1.2 up to 480000 that falls evenly to 1.0 at 1120000 and stays
  // there; the 640000 of the worked example gets 1.15.
  const Case cases[] = {{320000, 1.2}, {480000, 1.2}, {800000, 1.1}, {1120000, 1.0}, {1280000, 1.0}};
  for (const Case &c : cases) {
    cVectorTextLayout layout(c.size, 8, false, "x");
    // The size loses a tenth whatever the stroke ratio, here 8: 800000 gives 720000 / 36 * 1.1 =
    // 22000.
    EXPECT_NEAR(layout.metricScale, (c.size - c.size / 10) / 36.0 * c.factor, 1e-6) << c.size;
  }
}

TEST(VectorTextLayout, StrokeWidthLimitsAndFullSizeScale)
{
  // The stroke, 642112, is wider than the text is high. Subtracting it would make the scale
  // negative, so the full size is used instead.
  cVectorTextLayout thick(320000, 200, false, "A");
  EXPECT_EQ(thick.strokeWidth, 79 * 8128); // 78.7 mils rounds to 79
  EXPECT_DOUBLE_EQ(thick.strokeScale, 320000 / 36.0);
  // Size times ratio is 163,200,000,000 here, beyond 32 bits, so the product needs wider
  // arithmetic before the limit is applied.
  cVectorTextLayout huge(640000000, 255, false, "A");
  EXPECT_EQ(huge.strokeWidth, 7874 * 8128); // limited to 64,000,000 before rounding to mils
}

TEST(VectorTextLayout, WalksCharactersAndScaledStrokes)
{
  cVectorTextLayout layout(360000, 10, false, "A\n!");
  const double s = layout.strokeScale;
  int x = 0, y = 0;
  EXPECT_EQ(layout.NextStroke(x, y), StrokeCode::End); // no current character yet
  ASSERT_EQ(layout.NextChar(), 0);
  struct Step
  {
    StrokeCode code;
    int fx, fy;
  };
  const Step a[] = {{StrokeCode::Move, 0, 0}, {StrokeCode::Line, 12, 36}, {StrokeCode::Line, 24, 0},
                    {StrokeCode::Move, 21, 9}, {StrokeCode::Line, 3, 9}};
  for (const Step &step : a) {
    EXPECT_EQ(layout.NextStroke(x, y), step.code);
    // Scaled coordinates are cut to integers, not rounded: the scale is 327488 / 36, so 12 becomes
    // 109162.67 and then 109162.
    EXPECT_EQ(x, int(s * step.fx));
    EXPECT_EQ(y, int(s * step.fy));
  }
  EXPECT_EQ(layout.NextStroke(x, y), StrokeCode::End);
  ASSERT_EQ(layout.NextChar(), 0);
  // The walk stops at a line break too; it has no strokes, and the character after it is spaced as
  // the first of a line.
  EXPECT_EQ(layout.CurrentChar(), QChar('\n'));
  EXPECT_EQ(layout.NextStroke(x, y), StrokeCode::End);
  ASSERT_EQ(layout.NextChar(), 0);
  int l, w, r;
  layout.CurrentGlyphMetrics(l, w, r);
  EXPECT_EQ(l, layout.strokeWidth / 2); // first on its line
  EXPECT_EQ(r, layout.strokeWidth / 2);
  EXPECT_EQ(layout.NextChar(), -1);
}

TEST(VectorTextLayout, OverbarSegmentsFollowTheRuns)
{
  cVectorTextLayout layout(640000, 10, false, "");
  EXPECT_EQ(ParseTextMarkup("!RESET!").GetVectorOverbarY(layout), 640000 + 3 * 65024 / 2);

  struct Case
  {
    QString text;
    QList<int> (*expected)(const cVectorTextLayout &);
  };
  // The lists hold start and end pairs; a line break adds -1, 0 and positions restart at 0. The
  // flags of SegmentWidth tell whether the run has a neighbour on its left and on its right. The
  // empty segment after a closing mark counts as a right neighbour, so RESET gets true there,
  // while the empty one before it does not count.
  const Case cases[] = {
    {"no bar", [](const cVectorTextLayout &) { return QList<int>(); }},
    {"!RESET!", [](const cVectorTextLayout &l) { return QList<int>{0, l.SegmentWidth("RESET", false, true)}; }},
    {"A!B", [](const cVectorTextLayout &l) {
       const int a = l.SegmentWidth("A", false, true);
       return QList<int>{a, a + l.SegmentWidth("B", true, false)};
     }},
    {"!A!!B!", [](const cVectorTextLayout &l) {
       const int a = l.SegmentWidth("A", false, true);
       const int b = l.SegmentWidth("B", true, true);
       return QList<int>{0, a, a, a + b};
     }},
    {"!A\nB!", [](const cVectorTextLayout &l) {
       return QList<int>{0, l.SegmentWidth("A", false, false), -1, 0};
     }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    const cTextMarkup m = ParseTextMarkup(c.text);
    EXPECT_EQ(m.GetVectorOverbarSegments(layout), c.expected(layout));
  }
  // A run in the middle of a line is spaced as if its neighbours were there.
  EXPECT_GT(layout.SegmentWidth("B", true, true), layout.SegmentWidth("B", false, false));
}

TEST(VectorTextLayout, QtOverbarsLieJustAboveTheCapitalsAndSpanTheirRuns)
{
  for (int pixels : {10, 20, 40}) {
    SCOPED_TRACE(pixels);
    QFont font("Helvetica");
    font.setPixelSize(pixels);
    const QFontMetrics metrics(font);
    const int lineWidth = metrics.lineWidth();
    // The bar, drawn with the font's line width about its centre line, clears the
    // capitals' ink and sits no more than one line width plus a pixel above it.
    const int capitalTop = metrics.tightBoundingRect(QStringLiteral("EHT")).top();
    // Qt's y grows downwards from the baseline, so the capitals' top is negative and a higher bar
    // has a smaller y. Adding half the line width gives the bar's lower edge.
    const int y = ParseTextMarkup("x!AB!").GetQtOverbarY(metrics);
    EXPECT_LE(y + lineWidth / 2.0, capitalTop + 1.0);
    EXPECT_GE(y + lineWidth / 2.0, capitalTop - lineWidth - 1.0);
    // Each bar covers exactly its run where the text draws it; a line break starts
    // the next line at 0.
    const int x = metrics.horizontalAdvance("x");
    const int ab = metrics.horizontalAdvance("AB");
    EXPECT_EQ(ParseTextMarkup("x!AB!").GetQtOverbarSegments(metrics), (QList<int>{x, x + ab}));
    EXPECT_EQ(ParseTextMarkup("!AB!x!AB!\n!x!").GetQtOverbarSegments(metrics),
              (QList<int>{0, ab, ab + x, ab + x + ab, -1, 0, 0, x}));
  }
}

TEST(MeasureTextWidth, LongTextsInLargeSizesStayWithinTheCoordinateRange)
{
  // 200 mm, the largest text size: 20 "W" fit into 32 bits, 40 do not.
  const int size = 64000000;
  const QString twenty(20, QLatin1Char('W')), forty(40, QLatin1Char('W'));
  for (int kind : {0, 1, 2}) {
    SCOPED_TRACE(kind);
    const int shorter = MeasureTextWidth(twenty, size, 8, kind, false);
    EXPECT_GT(shorter, 0);
    EXPECT_GT(shorter, MeasureTextWidth(QString(10, QLatin1Char('W')), size, 8, kind, false));
    // Widths beyond the largest int are held at that value instead of wrapping round to a negative
    // one.
    EXPECT_EQ(MeasureTextWidth(forty, size, 8, kind, false), 2147483647);
  }
  // Lines are measured one by one: a short second line leaves the width alone.
  EXPECT_EQ(MeasureTextWidth(twenty + QStringLiteral("\nW"), size, 8, 0, false),
            MeasureTextWidth(twenty, size, 8, 0, false));
  const cVectorTextLayout vector(size, 8, false, forty + QStringLiteral("\nW"));
  EXPECT_EQ(vector.textWidth, 2147483647);
  EXPECT_EQ(vector.SegmentWidth(forty, false, false), 2147483647);
  EXPECT_EQ(cVectorTextLayout(size, 8, true, forty).textWidth, 2147483647) << "the compatibility font";
  // Overbar ends beyond the range stay at its end.
  const QList<int> bars = ParseTextMarkup(QStringLiteral("!") + forty + QStringLiteral("!")).GetVectorOverbarSegments(vector);
  EXPECT_EQ(bars, (QList<int>{0, 2147483647}));
}

TEST(MeasureTextWidth, KindsCacheAndCamRun)
{
  for (int kind : {0, 1, 2, 7})
    EXPECT_EQ(MeasureTextWidth("", 640000, 10, kind, false), 0) << kind;
  EXPECT_EQ(MeasureTextWidth("R1", 640000, 10, 0, false), 933225);
  EXPECT_EQ(MeasureTextWidth("R1", 640000, 10, 5, false), 933225); // unknown kinds are vector
  // Remembered widths are told apart by font, size and ratio.
  EXPECT_EQ(MeasureTextWidth("R1", 640000, 10, 0, false), 933225);
  EXPECT_EQ(MeasureTextWidth("R1", 640000, 11, 0, false), cVectorTextLayout(640000, 11, false, "R1").textWidth);
  EXPECT_EQ(MeasureTextWidth("R1", 320000, 10, 0, false), cVectorTextLayout(320000, 10, false, "R1").textWidth);

  QFont font("Courier");
  // One pixel stands for 2828 units: 905096.7 / 2828 is 320.05, cut to 320, and one more gives
  // 321. The measured pixels are scaled back by 2828 and enlarged by one percent in integer
  // arithmetic.
  font.setPixelSize(int(1.4142135623731 * 640000 / 2828) + 1);
  const int product = QFontMetrics(font).horizontalAdvance("R1") * 2828;
  EXPECT_EQ(MeasureTextWidth("R1", 640000, 10, 2, false), product + product / 100);

  // The switch acts on every later call, so it is turned off below; otherwise the following tests
  // would get vector widths for the Qt fonts.
  SetTextMeasuringForCamRun(true);
  // What the fixed font measured before is no answer for the vector font of a CAM run.
  EXPECT_EQ(MeasureTextWidth("R1", 640000, 10, 2, false), 933225);
  EXPECT_EQ(MeasureTextWidth("Proportional", 640000, 10, 1, false),
            MeasureTextWidth("Proportional", 640000, 10, 0, false));
  EXPECT_EQ(MeasureTextWidth("Fixed", 640000, 10, 2, false), MeasureTextWidth("Fixed", 640000, 10, 0, false));
  SetTextMeasuringForCamRun(false);
  EXPECT_EQ(MeasureTextWidth("W", 640000, 10, 0, true), cVectorTextLayout(640000, 10, true, "W").textWidth);
  EXPECT_NE(MeasureTextWidth("W", 640000, 10, 0, true), MeasureTextWidth("W", 640000, 10, 0, false));
}

TEST(MeasureTextWidth, TheCacheStaysWithinItsLimitAndWidthsStayTheSame)
{
  const struct {
    int kind;
    bool legacy;
  } fonts[] = {{0, false}, {0, true}, {2, false}};
  const QString text = QStringLiteral("Measured before and after");
  QList<int> before;
  for (const auto& font : fonts)
    before << MeasureTextWidth(text, 640000, 10, font.kind, font.legacy);
  int largest = 0, previous = GetTextWidthCacheSize();
  // The limit alone would also hold for a cache that simply stops storing; a drop in size shows
  // that entries are discarded.
  bool emptied = false;
  for (int i = 0; i < TextWidthCacheLimit + 100; ++i) {
    MeasureTextWidth(QString::number(i), 320000, 8, 0, false);
    const int size = GetTextWidthCacheSize();
    largest = std::max(largest, size);
    emptied = emptied || size < previous;
    previous = size;
  }
  EXPECT_LE(largest, TextWidthCacheLimit);
  EXPECT_TRUE(emptied);
  for (int i = 0; i < before.size(); ++i)
    EXPECT_EQ(MeasureTextWidth(text, 640000, 10, fonts[i].kind, fonts[i].legacy), before[i]) << i;
  EXPECT_EQ(before[0], cVectorTextLayout(640000, 10, false, text).textWidth);
}

TEST(MeasureTextWidth, ProportionalTextIsMeasuredInTheArimoFontOutsideCamRuns)
{
  const QFont* camFont = cUiResourcesTools::Instance().GetCamFont();
  ASSERT_EQ(camFont->family(), QStringLiteral("Arimo"));
  // Where the system resolves Helvetica to Arimo too, the two fonts would measure
  // alike; pointed elsewhere, only a measurement in the CAM font gives Arimo's widths.
  QFont::insertSubstitution(QStringLiteral("Helvetica"), QStringLiteral("DejaVu Sans Mono"));
  // The WWW and iii texts have the same number of characters, so a fixed-pitch font would give
  // them equal widths. The sizes come to 321, 64 and 1271 pixels.
  const struct {
    const char* text;
    int size;
  } cases[] = {
      {"Arimo measured WWW", 640000},
      {"Arimo measured iii", 640000},
      {"Arimo small R1", 127000},
      {"Arimo large VCC", 2540000},
  };
  for (const auto& c : cases) {
    QFont arimo(*camFont);
    arimo.setPixelSize(int(1.4142135623731 * c.size / 2828) + 1);
    ASSERT_EQ(QFontInfo(arimo).family(), QStringLiteral("Arimo"));
    const qint64 product = qint64(QFontMetrics(arimo).horizontalAdvance(QString::fromLatin1(c.text))) * 2828;
    EXPECT_EQ(MeasureTextWidth(QString::fromLatin1(c.text), c.size, 10, 1, false), product + product / 100)
        << c.text;
    // A CAM run measures the same text in the vector font instead.
    SetTextMeasuringForCamRun(true);
    EXPECT_EQ(MeasureTextWidth(QString::fromLatin1(c.text), c.size, 10, 1, false),
              cVectorTextLayout(c.size, 10, false, QString::fromLatin1(c.text)).textWidth)
        << c.text;
    SetTextMeasuringForCamRun(false);
  }
  // Substitutions are global to the program; left in place, this one would change Helvetica for
  // later tests.
  QFont::removeSubstitutions(QStringLiteral("Helvetica"));
  // The shared font is left as it was: no size was set on it.
  EXPECT_EQ(camFont->pixelSize(), -1);
}

} // namespace
