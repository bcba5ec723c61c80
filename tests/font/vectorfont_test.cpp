/*
 * Checks the stroke font's glyph table, its arc geometry and its fallback for characters the font
 * lacks. ExpectedCharacterSet gives the codes that the table-wide tests loop over, and
 * scriptLetterRanges picks out the letters whose height and uniqueness are tested. A glyph is
 * looked at in two forms: StrokeBytes gives the stored bytes, while DecodeGlyph gives strokes that
 * are compared directly, turned into text by StrokeText or run through StrokePen::Walk to get
 * drawn segments. The tests share only constant data, so they can run in any order.
 */
#include "font/strokepen.h"
#include "font/textlayout.h"
#include "font/vectorfont.h"
#include "glyph_strokes.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

namespace {

QString StrokeText(char16_t c)
{
  // Indexed by the stroke kind, so the order must follow the kinds' numeric values; a new kind
  // needs its name here before it can be printed.
  static const char *names[] = {"move", "line", "arc", "direction"};
  QStringList parts;
  for (const FontTestStroke &s : DecodeGlyph(c))
    parts << QString("%1(%2,%3)").arg(names[s.kind]).arg(s.x).arg(s.y);
  return parts.join(' ');
}

QByteArray StrokeBytes(char16_t c)
{
  const cGlyphStrokes s = cVectorFontGlyphs::GetStrokes(c);
  // The length is passed explicitly because stroke data may contain zero bytes, as 'A' does in its
  // first byte; without it the copy would end there.
  return QByteArray(reinterpret_cast<const char *>(s.bytes), s.length);
}

// The characters of the font, written out independently of the generator.
std::vector<char16_t> ExpectedCharacterSet()
{
  // Both ends of a range belong to it, so a single character is written twice. Keep the ranges
  // ascending and apart: a code listed twice would be counted twice in the size that
  // HoldsExactlyTheCharacterSet compares.
  const unsigned ranges[][2] = {
    {0x0A, 0x0A}, {0x20, 0x7E}, {0xA1, 0x2FF}, {0x370, 0x377}, {0x37A, 0x37F}, {0x384, 0x38A},
    {0x38C, 0x38C}, {0x38E, 0x3A1}, {0x3A3, 0x482}, {0x48A, 0x52F}, {0x531, 0x556}, {0x559, 0x55F},
    {0x561, 0x587}, {0x589, 0x58A}, {0x58D, 0x58F}, {0x10A0, 0x10C5}, {0x10C7, 0x10C7},
    {0x10CD, 0x10CD}, {0x10D0, 0x10FF}, {0x1E00, 0x1EFF}, {0x2010, 0x2010}, {0x2012, 0x2027},
    {0x2030, 0x205E}, {0x2070, 0x2071}, {0x2074, 0x208E}, {0x2090, 0x209C}, {0x20A0, 0x20BE},
    {0x2100, 0x2109}, {0x210D, 0x2110}, {0x2115, 0x2117}, {0x2119, 0x211A}, {0x211D, 0x2124},
    {0x2126, 0x2127}, {0x2129, 0x212B}, {0x212E, 0x212E}, {0x2132, 0x2132}, {0x213A, 0x2149},
    {0x214B, 0x214B}, {0x214D, 0x214D}, {0x2150, 0x2184}, {0x2189, 0x218B}, {0x2190, 0x21EB},
    {0x2200, 0x2200}, {0x2205, 0x2205}, {0x2207, 0x2207}, {0x2212, 0x2212}, {0x2219, 0x221E},
    {0x2220, 0x2220}, {0x223C, 0x223D}, {0x2241, 0x224C}, {0x2250, 0x2250}, {0x2259, 0x2259},
    {0x2260, 0x2265}, {0x22C5, 0x22C5}, {0x22CD, 0x22CD}, {0x2300, 0x2300}, {0x2308, 0x230B},
    {0x2310, 0x2310}, {0x2312, 0x2314}, {0x2316, 0x2316}, {0x232D, 0x232D}, {0x232F, 0x2330},
    {0x2332, 0x2335}, {0x2375, 0x2375}, {0x23CA, 0x23CA}, {0x23DA, 0x23DA}, {0x23E4, 0x23E5},
    {0x2460, 0x249B}, {0x24B6, 0x24CF}, {0x25A1, 0x25A1}, {0x25CB, 0x25CB}, {0x25CE, 0x25CE},
    {0x2639, 0x263A}, {0x2780, 0x2789}, {0x27C2, 0x27C2}, {0x2AFD, 0x2AFD}, {0x3251, 0x325F},
    {0x32B1, 0x32BF}, {0xE000, 0xE000}, {0xFB00, 0xFB06}, {0xFFFC, 0xFFFD},
  };
  std::vector<char16_t> codes;
  for (const auto &r : ranges)
    for (unsigned c = r[0]; c <= r[1]; ++c)
      codes.push_back(char16_t(c));
  return codes;
}

// The generator's stand-in for a character it has no shape for: a 24 by 36 frame drawn
// from the origin, with the code in small digits inside.
bool IsCodeBox(const std::vector<FontTestStroke> &strokes)
{
  // The order counts as well as the corners: up the left side, along the top, down the right side
  // and back to the origin. The same rectangle drawn the other way round is not matched.
  static const FontTestStroke frame[] = {{StrokePen::Move, 0, 0}, {StrokePen::Line, 0, 36}, {StrokePen::Line, 24, 36},
                                         {StrokePen::Line, 24, 0}, {StrokePen::Line, 0, 0}};
  // Must come before the loop, which reads five strokes unconditionally; the line feed, for one,
  // decodes to none.
  if (strokes.size() < 5)
    return false;
  for (int i = 0; i < 5; ++i)
    if (strokes[i].kind != frame[i].kind || strokes[i].x != frame[i].x || strokes[i].y != frame[i].y)
      return false;
  // Strokes after the fifth are not looked at, so the digits inside the frame make no difference.
  return true;
}

// The letters of the Armenian and Georgian blocks, by the height they are drawn on.
struct ScriptRange
{
  // Both ends are included.
  unsigned first, last;
  // Selects which height limits the letters of the range are held to.
  bool capitals;
};

// U+10FB and U+10FC are in the font but left out here, between the last two ranges, as are the
// Armenian punctuation marks. A range added here also changes the sum at the end of
// ArmenianAndGeorgianLettersAreAllDifferent.
const ScriptRange scriptLetterRanges[] = {
  {0x0531, 0x0556, true}, {0x0561, 0x0587, false}, {0x10A0, 0x10C5, true}, {0x10C7, 0x10C7, true},
  {0x10CD, 0x10CD, true}, {0x10D0, 0x10FA, false}, {0x10FD, 0x10FF, false},
};

TEST(VectorFontGlyphs, ConstantsOfTheFont)
{
  // Other expectations repeat these values as plain numbers: 36 is the height of the code box
  // frame, and minus 20 the lowest y allowed for a stroke point.
  EXPECT_EQ(cVectorFontGlyphs::capHeight, 36);
  EXPECT_EQ(cVectorFontGlyphs::baselineOffset, 20);
  EXPECT_EQ(cVectorFontGlyphs::nominalStrokePercent, 10);
}

TEST(VectorFontGlyphs, TellingRowsDecodeExactly)
{
  struct Row
  {
    char16_t c;
    int left, width, right;
    const char *hex;
    const char *strokes;
  };
  // The rows cover different cases: separate parts in '!', arcs in 'o', strokes below the baseline
  // in 'g', zero width with ink in '|', and a space that has width but only a move and a
  // direction.
  const Row rows[] = {
    {'!', 5, 2, 5, "0120813800148016821682148014",
     "move(1,12) line(1,36) move(0,0) line(0,2) line(2,2) line(2,0) line(0,0)"},
    {'A', 3, 24, 3, "00148C389814151D831D", "move(0,0) line(12,36) line(24,0) move(21,9) line(3,9)"},
    {'o', 5, 16, 5, "001C802490A4901C809C", "move(0,8) line(0,16) arc(16,16) line(16,8) arc(0,8)"},
    {'C', 5, 16, 4, "10148814809C803088B89038",
     "move(16,0) line(8,0) arc(0,8) line(0,28) arc(8,36) line(16,36)"},
    {'g', 5, 16, 6, "1014861480" "9A8026" "86AC902C900E8A888208",
     "move(16,0) line(6,0) arc(0,6) line(0,18) arc(6,24) line(16,24) line(16,-6) arc(10,-12) line(2,-12)"},
    {'I', 5, 8, 5, "043884140014881400388838", "move(4,36) line(4,0) move(0,0) line(8,0) move(0,36) line(8,36)"},
    {'|', 6, 0, 6, "000E803E", "move(0,-6) line(0,42)"},
    {' ', 0, 16, 0, "00141094", "move(0,0) direction(16,0)"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(QString(QChar(row.c)).toStdString());
    const cGlyphMetrics m = cVectorFontGlyphs::GetMetrics(row.c);
    EXPECT_EQ(m.leftBearing, row.left);
    EXPECT_EQ(m.width, row.width);
    EXPECT_EQ(m.rightBearing, row.right);
    // Bytes and decoded strokes are compared separately, so a failure shows whether the stored
    // data or only its decoding has changed. toHex gives lower-case digits, hence toUpper.
    EXPECT_EQ(StrokeBytes(row.c).toHex().toUpper(), QByteArray(row.hex));
    EXPECT_EQ(StrokeText(row.c), QString(row.strokes));
  }
}

TEST(VectorFontGlyphs, BasicLatinMetrics)
{
  // left/width/right of every Basic Latin character from the space on.
  const int metrics[][3] = {
    {0, 16, 0}, {5, 2, 5}, {4, 10, 4}, {4, 24, 4}, {5, 16, 5}, {5, 32, 5}, {4, 24, 2}, {4, 0, 4},
    {6, 8, 5}, {5, 8, 6}, {5, 22, 5}, {5, 24, 5}, {4, 3, 5}, {5, 24, 5}, {5, 2, 5}, {4, 16, 4},
    {5, 20, 5}, {5, 20, 5}, {5, 20, 5}, {5, 20, 5}, {5, 20, 5}, {5, 20, 5}, {5, 20, 5}, {5, 20, 5},
    {5, 20, 5}, {5, 20, 5}, {6, 2, 6}, {6, 2, 6}, {5, 24, 5}, {5, 24, 5}, {5, 24, 5}, {4, 16, 4},
    {6, 32, 6}, {3, 24, 3}, {6, 20, 4}, {5, 16, 4}, {6, 20, 6}, {6, 16, 4}, {6, 16, 4}, {6, 20, 6},
    {6, 20, 6}, {5, 8, 5}, {3, 12, 6}, {6, 20, 4}, {6, 16, 4}, {6, 24, 6}, {6, 20, 6}, {5, 20, 5},
    {6, 20, 4}, {5, 24, 2}, {6, 20, 5}, {4, 20, 4}, {3, 20, 3}, {6, 20, 6}, {3, 24, 3}, {3, 32, 3},
    {3, 24, 3}, {3, 24, 3}, {4, 20, 4}, {6, 6, 4}, {4, 16, 4}, {4, 6, 6}, {4, 12, 4}, {4, 16, 4},
    {4, 8, 4}, {5, 16, 6}, {6, 16, 5}, {5, 14, 4}, {5, 16, 6}, {5, 16, 5}, {3, 12, 2}, {5, 16, 6},
    {6, 16, 6}, {5, 2, 5}, {-2, 9, 5}, {6, 16, 4}, {6, 6, 4}, {6, 24, 6}, {6, 16, 6}, {5, 16, 5},
    {6, 16, 5}, {5, 16, 6}, {6, 12, 3}, {4, 18, 4}, {3, 12, 4}, {6, 16, 6}, {4, 16, 4}, {4, 24, 4},
    {4, 16, 4}, {4, 16, 4}, {4, 16, 4}, {5, 12, 4}, {6, 0, 6}, {4, 12, 5}, {5, 16, 5},
  };
  // The row is the code less 0x20: 'A' is 0x41, so it reads row 33, {3, 24, 3}. The 95 rows match
  // the 95 codes of the loop. A bearing may be negative, as the left one of 'j' is.
  for (int c = 0x20; c <= 0x7E; ++c) {
    SCOPED_TRACE(c);
    const cGlyphMetrics m = cVectorFontGlyphs::GetMetrics(char16_t(c));
    EXPECT_EQ(m.leftBearing, metrics[c - 0x20][0]);
    EXPECT_EQ(m.width, metrics[c - 0x20][1]);
    EXPECT_EQ(m.rightBearing, metrics[c - 0x20][2]);
  }
}

TEST(VectorFontGlyphs, MissingCharactersBecomeTheReplacementGlyph)
{
  // Carriage return and tab are missing although the line feed has an entry of its own; 0x00A0 and
  // 0x2011 fall into one-character gaps between ranges of the set.
  const char16_t missing[] = {u'\r', u'\t', 0x00A0, 0x2011, 0x05D0, 0x2640, 0x0000, 0xFFFF};
  for (char16_t c : missing) {
    SCOPED_TRACE(int(c));
    EXPECT_EQ(GetGlyphChar(c), char16_t(0xFFFD));
    const cGlyphMetrics m = cVectorFontGlyphs::GetMetrics(c);
    EXPECT_EQ(m.leftBearing, 4);
    EXPECT_EQ(m.width, 38);
    EXPECT_EQ(m.rightBearing, 4);
    EXPECT_EQ(StrokeBytes(c), StrokeBytes(0xFFFD));
    // The character stands between two others, so its substitute is also measured as part of a
    // running text and not just looked up alone.
    const QString text = QString("x") + QChar(c) + "x";
    EXPECT_EQ(cVectorTextLayout(640000, 10, false, text).textWidth,
              cVectorTextLayout(640000, 10, false, QString("x") + QChar(0xFFFD) + "x").textWidth);
  }
  // Characters the font has map to themselves, the private-use code 0xE000 included.
  EXPECT_EQ(GetGlyphChar(u'A'), char16_t(u'A'));
  EXPECT_EQ(GetGlyphChar(0xE000), char16_t(0xE000));
}

TEST(VectorFontGlyphs, HoldsExactlyTheCharacterSet)
{
  const std::vector<char16_t> expected = ExpectedCharacterSet();
  // Equal sizes together with the lookups below prove the sets equal: if the 2111 distinct codes
  // are all found in a table of 2111 entries, there is no room for an extra one.
  EXPECT_EQ(expected.size(), 2111u);
  EXPECT_EQ(cVectorFontGlyphs::Metrics().size(), 2111);
  EXPECT_EQ(cVectorFontGlyphs::Strokes().size(), 2111);
  for (char16_t c : expected) {
    EXPECT_TRUE(cVectorFontGlyphs::Metrics().contains(c)) << std::hex << int(c);
    EXPECT_TRUE(cVectorFontGlyphs::Strokes().contains(c)) << std::hex << int(c);
  }
}

TEST(VectorFontGlyphs, EveryGlyphKeepsTheRulesOfTheTable)
{
  for (char16_t c : ExpectedCharacterSet()) {
    SCOPED_TRACE(QString::number(int(c), 16).toStdString());
    const cGlyphMetrics m = cVectorFontGlyphs::GetMetrics(c);
    const cGlyphStrokes s = cVectorFontGlyphs::GetStrokes(c);
    // A stroke takes two bytes: '!' has seven strokes in 14 bytes.
    EXPECT_EQ(s.length % 2, 0);
    EXPECT_GE(m.width, 0);
    EXPECT_LE(m.width, 125);
    EXPECT_GE(m.leftBearing, -10);
    EXPECT_LE(m.leftBearing, 13);
    EXPECT_GE(m.rightBearing, -10);
    EXPECT_LE(m.rightBearing, 13);
    const std::vector<FontTestStroke> strokes = DecodeGlyph(c);
    // The line feed is the one character allowed to have no strokes, so it has to leave the loop
    // before the check for an empty list.
    if (c == u'\n') {
      EXPECT_TRUE(strokes.empty());
      continue;
    }
    // An assertion rather than an expectation, since front() needs an element. Its failure ends
    // the whole test, leaving later characters unchecked.
    ASSERT_FALSE(strokes.empty());
    EXPECT_EQ(strokes.front().kind, StrokePen::Move);
    // Every stroke point lies on the grid inside the width.
    for (const FontTestStroke &st : strokes) {
      EXPECT_GE(st.x, 0);
      EXPECT_LE(st.x, m.width);
      // The range covers 128 values, starting at minus the baselineOffset of 20.
      EXPECT_GE(st.y, -20);
      EXPECT_LE(st.y, 107);
    }
    // Every arc has its tangent circle, and the arcs stay within the width too.
    double px = 0, py = 0, dx = 0, dy = 0;
    // Starting as a move makes an arc in first place fail the check below, since it would have no
    // heading.
    int previous = StrokePen::Move;
    for (const FontTestStroke &st : strokes) {
      if (st.kind == StrokePen::Arc) {
        EXPECT_NE(previous, StrokePen::Move) << "arc straight after a move to " << st.x << "," << st.y;
        // The arc leaves the current point along the heading of the stroke before it. For 'o', the
        // line from (0,8) to (0,16) leaves the heading (0,8), with which the arc to (16,16) is
        // made.
        const StrokePen::TangentArc arc = StrokePen::MakeTangentArc(px, py, dx, dy, st.x, st.y);
        EXPECT_TRUE(arc.valid) << "arc to " << st.x << "," << st.y;
        if (arc.valid) {
          // The heading at the arc's end carries over, so a following arc joins smoothly. After an
          // invalid arc the old heading stays and the remaining strokes are still checked.
          dx = arc.endDx;
          dy = arc.endDy;
        }
      } else if (st.kind != StrokePen::Move) {
        // Lines and directions both set the heading. A move does not, and the heading left from
        // before it would be stale, which is why an arc may not follow a move.
        dx = st.x - px;
        dy = st.y - py;
      }
      // Updated last, because the arc and the heading above are both computed from the point where
      // the stroke starts.
      px = st.x;
      py = st.y;
      previous = st.kind;
    }
    // An arc can bulge beyond its end points, so checking the stroke points is not enough; the
    // walked segments give the real extent.
    double minX = 1e9, maxX = -1e9;
    StrokePen::Walk(strokes, [&](const StrokePen::Segment &seg) {
      minX = std::min({minX, seg.x0, seg.x1});
      maxX = std::max({maxX, seg.x0, seg.x1});
    }, 0.01);
    // With no segment walked, the start values remain, maxX lies below minX and there is no extent
    // to check.
    if (maxX >= minX) {
      EXPECT_GE(minX, -1e-6);
      EXPECT_LE(maxX, m.width + 1e-6);
    }
  }
}

TEST(VectorFontGlyphs, ZeroWidthAndInklessSets)
{
  std::set<int> zeroWidth, noInk;
  for (char16_t c : ExpectedCharacterSet()) {
    if (cVectorFontGlyphs::GetMetrics(c).width == 0)
      zeroWidth.insert(c);
    bool ink = false;
    // Moves and directions leave no mark, so the space counts as inkless despite its two strokes.
    for (const FontTestStroke &s : DecodeGlyph(c))
      ink = ink || s.kind == StrokePen::Line || s.kind == StrokePen::Arc;
    if (!ink)
      noInk.insert(c);
  }
  // Zero width does not mean nothing is drawn: 0x0027 and 0x007C are here but not in the inkless
  // set, while the space is inkless and 16 wide.
  EXPECT_EQ(zeroWidth, (std::set<int>{0x000A, 0x0027, 0x007C, 0x00A6, 0x00AD, 0x0131, 0x01C0, 0x02C8, 0x02CC}));
  EXPECT_EQ(noInk, (std::set<int>{0x000A, 0x0020, 0x00AD}));
  const cGlyphMetrics lineFeed = cVectorFontGlyphs::GetMetrics(u'\n');
  // Width is zero by the set above, so this requires the two bearings to cancel out.
  EXPECT_EQ(lineFeed.leftBearing + lineFeed.width + lineFeed.rightBearing, 0);
}

TEST(VectorFontGlyphs, LogotypeIsTheWidestGlyph)
{
  EXPECT_EQ(cVectorFontGlyphs::GetMetrics(0xE000).width, 125);
  for (char16_t c : ExpectedCharacterSet()) {
    if (c != 0xE000) {
      EXPECT_LT(cVectorFontGlyphs::GetMetrics(c).width, 125) << std::hex << int(c);
    }
  }
}

TEST(VectorFontGlyphs, ArcOfTheSmallOTurnsByThePenModel)
{
  // From (0,16) heading up to (16,16): clockwise about (8,16) over the top.
  StrokePen::TangentArc arc = StrokePen::MakeTangentArc(0, 16, 0, 8, 16, 16);
  // The centre lies at right angles to the heading, so at y 16, and equally far from both ends, so
  // at x 8; the radius is then 8.
  ASSERT_TRUE(arc.valid);
  EXPECT_DOUBLE_EQ(arc.cx, 8);
  EXPECT_DOUBLE_EQ(arc.cy, 16);
  EXPECT_DOUBLE_EQ(arc.radius, 8);
  EXPECT_NEAR(arc.sweep, -M_PI, 1e-12);
  EXPECT_NEAR(arc.endDx, 0, 1e-12);
  // The pen went up at the start and comes down after the half turn. Only the sign is checked, not
  // the length of the end direction.
  EXPECT_LT(arc.endDy, 0);
  // Mirrored in x, the same stroke turns counter-clockwise.
  arc = StrokePen::MakeTangentArc(0, 16, 0, 8, -16, 16);
  ASSERT_TRUE(arc.valid);
  EXPECT_DOUBLE_EQ(arc.cx, -8);
  EXPECT_NEAR(arc.sweep, M_PI, 1e-12);
  // No circle along the direction or without one.
  EXPECT_FALSE(StrokePen::MakeTangentArc(0, 0, 0, 1, 0, 5).valid);
  // A zero heading gives no tangent to fit, whereas in the line above the target lies straight
  // ahead, where no finite circle leads.
  EXPECT_FALSE(StrokePen::MakeTangentArc(0, 0, 0, 0, 3, 5).valid);
}

TEST(VectorFontGlyphs, NoCharacterIsDrawnAsItsCodeBox)
{
  // The detector itself: the frame is found with or without digits after it, and shapes
  // that only resemble it are not.
  const FontTestStroke box[] = {{StrokePen::Move, 0, 0}, {StrokePen::Line, 0, 36}, {StrokePen::Line, 24, 36},
                                {StrokePen::Line, 24, 0}, {StrokePen::Line, 0, 0}, {StrokePen::Move, 5, 21},
                                {StrokePen::Line, 8, 31}};
  const struct
  {
    // How many strokes of the box are taken, from the first on; a changed index has to lie below
    // it.
    int length;
    int changed; // index of the stroke moved one unit to the right, -1 for none
    bool expected;
  } cases[] = {{7, -1, true}, {5, -1, true}, {4, -1, false}, {7, 2, false}, {7, 0, false}};
  for (const auto &c : cases) {
    std::vector<FontTestStroke> strokes(box, box + c.length);
    // With stroke 2 changed, the corner (24,36) becomes (25,36) and the frame no longer matches;
    // with stroke 0, the start becomes (1,0).
    if (c.changed >= 0)
      strokes[c.changed].x += 1;
    EXPECT_EQ(IsCodeBox(strokes), c.expected) << c.length << " strokes, changed " << c.changed;
  }
  for (char16_t c : ExpectedCharacterSet())
    EXPECT_FALSE(IsCodeBox(DecodeGlyph(c))) << std::hex << int(c) << ": " << StrokeText(c).toStdString();
}

TEST(VectorFontGlyphs, ArmenianAndGeorgianLettersKeepTheirHeights)
{
  for (const ScriptRange &r : scriptLetterRanges) {
    for (unsigned c = r.first; c <= r.last; ++c) {
      SCOPED_TRACE(QString::number(c, 16).toStdString());
      // Start values the wrong way round, so that the first segment replaces both.
      double top = -1e9, bottom = 1e9;
      StrokePen::Walk(DecodeGlyph(char16_t(c)), [&](const StrokePen::Segment &seg) {
        top = std::max({top, seg.y0, seg.y1});
        bottom = std::min({bottom, seg.y0, seg.y1});
      }, 0.01);
      // Also catches a letter without any segment, for which bottom is still 1e9 and top -1e9.
      ASSERT_LT(bottom, top);
      if (r.capitals) {
        // Capitals stand on the baseline and reach the capital height.
        EXPECT_GE(bottom, -0.5);
        EXPECT_GE(top, 32);
        EXPECT_LE(top, 39);
      } else {
        // Small letters fill the x-height; ascenders and descenders stay in the line.
        EXPECT_GE(top, 21);
        EXPECT_LE(top, 37);
        EXPECT_GE(bottom, -12.5);
        EXPECT_LE(bottom, 1);
      }
      EXPECT_GT(cVectorFontGlyphs::GetMetrics(char16_t(c)).width, 2);
    }
  }
}

TEST(VectorFontGlyphs, ArmenianAndGeorgianLettersAreAllDifferent)
{
  // The key is the stroke data alone, so two letters that differ only in width or bearings count
  // as the same drawing.
  std::map<QByteArray, unsigned> seen;
  for (const ScriptRange &r : scriptLetterRanges) {
    for (unsigned c = r.first; c <= r.last; ++c) {
      // emplace leaves an existing entry alone and returns it, so the message can name the earlier
      // letter with the same strokes.
      const auto inserted = seen.emplace(StrokeBytes(char16_t(c)), c);
      EXPECT_TRUE(inserted.second) << std::hex << c << " is drawn like " << inserted.first->second;
    }
  }
  // One term for each range, the two single capitals joined as 2: 163 letters in total. It fails
  // too if a range above gains or loses a letter.
  EXPECT_EQ(seen.size(), 38u + 39u + 38u + 2u + 43u + 3u);
}

TEST(VectorFontGlyphs, CharacterOutsideThePlaneIsTwoReplacementGlyphs)
{
  const QString text = QString::fromUcs4(U"\U0001F600");
  // UTF-16 stores this character as a surrogate pair, 0xD83D and 0xDE00. Neither half is in the
  // font, so each is replaced on its own.
  ASSERT_EQ(text.size(), 2);
  cVectorTextLayout layout(320000, 10, false, text);
  int glyphs = 0;
  while (layout.NextChar() != -1) {
    // CurrentChar returns the character after replacement, not the surrogate from the text.
    EXPECT_EQ(layout.CurrentChar(), QChar(0xFFFD));
    ++glyphs;
  }
  EXPECT_EQ(glyphs, 2);
}

} // namespace
