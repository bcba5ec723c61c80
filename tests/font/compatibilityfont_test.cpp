/*
 * Checks the built-in stroke font at three levels: the raw bytes of its block, the table pointers
 * and scales that CompatibilityFont() derives from them, and the text layout that walks its
 * glyphs. The helpers read the block independently of the layout, so the expected strokes and
 * widths do not come from the code under test.
 */
#include "font/compatibilityfont.h"
#include "font/textlayout.h"
#include "font/vectorfontdata.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include <vector>

namespace {

// Reads a 16-bit value with the low byte first, at any alignment: AD 02 gives 0x02AD.
int CompatTestWord(const unsigned char *at)
{
  return at[0] | (at[1] << 8);
}

// Collects the byte pairs of one glyph, including the closing pair. The code must lie between
// firstCode and lastCode, as the offset table is read unchecked: 'A' is entry 33, at byte 66.
QByteArray GlyphSteps(int code)
{
  const cCompatibilityFontInfo &font = CompatibilityFont();
  const unsigned char *at = font.strokeData + CompatTestWord(font.offsetTable + 2 * (code - font.firstCode));
  QByteArray bytes;
  for (;; at += 2) {
    bytes.append(char(at[0])).append(char(at[1]));
    // The top bits tell the kind of step: both set is a line, only the first a move, neither the
    // end.
    if (!(at[0] & 0x80) && !(at[1] & 0x80))
      break;
  }
  return bytes;
}

TEST(CompatibilityFont, HeaderOfTheBlock)
{
  const unsigned char *b = VectorFontData::compatibilityFontBlock;
  const int size = VectorFontData::compatibilityFontBlockSize;
  EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(b), 4), QByteArray("\x50\x4B\x08\x08"));
  EXPECT_EQ(b[89], 0x1A);
  EXPECT_EQ(CompatTestWord(b + 90), 0x80);
  EXPECT_EQ(CompatTestWord(b + 96), size - 0x80);
  // The length is given because the text contains zero bytes and would otherwise end at the first.
  EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(b + 98), 4), QByteArray("\x01\x00\x01\x00", 4));
  const unsigned char *h = b + 0x80;
  EXPECT_EQ(h[0], 0x2B);
  // One entry for each code from 32 to 254.
  EXPECT_EQ(CompatTestWord(h + 1), 223);
  EXPECT_EQ(h[4], 32);
  EXPECT_EQ(CompatTestWord(h + 5), 0x02AD);
  EXPECT_EQ(h[8], 7);
  EXPECT_EQ(h[9], 0);
  EXPECT_EQ(static_cast<signed char>(h[10]), -2);

  const cCompatibilityFontInfo &font = CompatibilityFont();
  EXPECT_EQ(font.firstCode, 32);
  EXPECT_EQ(font.lastCode, 254);
  EXPECT_EQ(font.capitalHeight, 7);
  EXPECT_EQ(font.strokeData, b + 0x80 + 0x2AD);
  EXPECT_DOUBLE_EQ(font.strokeScaleFactor, 1.16766467 / 7);
  EXPECT_DOUBLE_EQ(font.widthScaleFactor, 1.0742514964 / 7);
}

TEST(CompatibilityFont, HistoricGlyphsAndGlyphEnds)
{
  EXPECT_EQ(GlyphSteps('!').toHex(' '), QByteArray("80 01 80 80 80 07 80 83 82 00 00 00"));
  // Read in pairs: 80 00 moves to (0,0), 80 84 draws to (0,4), and 86 00 finally moves to x = 6,
  // the width of 'A'.
  EXPECT_EQ(GlyphSteps('A').toHex(' '), QByteArray("80 00 80 84 82 86 84 84 84 80 80 03 84 83 86 00 00 00"));
  const cCompatibilityFontInfo &font = CompatibilityFont();
  EXPECT_EQ(font.widthTable['!' - 32], 2);
  EXPECT_EQ(font.widthTable['A' - 32], 6);
  // Every glyph ends with a move to its advance on the baseline, then the end mark.
  for (int code = font.firstCode; code <= font.lastCode; ++code) {
    const QByteArray steps = GlyphSteps(code);
    ASSERT_GE(steps.size(), 4) << code;
    const int n = steps.size();
    EXPECT_EQ(quint8(steps[n - 4]), 0x80 | font.widthTable[code - 32]) << code;
    EXPECT_EQ(quint8(steps[n - 3]), 0x00) << code;
    // Stops short of the closing pair, the only one whose first byte has its top bit clear.
    for (int i = 0; i + 2 < n; i += 2)
      EXPECT_TRUE(quint8(steps[i]) & 0x80) << "only moves and lines, code " << code;
  }
}

TEST(CompatibilityFont, DamagedBlockIsRefused)
{
  // Contains no 0x1A at all; the genuine block has it at byte 89.
  std::vector<unsigned char> block(200, 0x20);
  cCompatibilityFontInfo info;
  EXPECT_FALSE(LocateCompatibilityFont(block.data(), int(block.size()), info));
  block[130] = 0x1A; // past the first 128 bytes
  EXPECT_FALSE(LocateCompatibilityFont(block.data(), int(block.size()), info));
  EXPECT_TRUE(LocateCompatibilityFont(VectorFontData::compatibilityFontBlock,
                                      VectorFontData::compatibilityFontBlockSize, info));
}

TEST(CompatibilityFont, MapsCharactersToFontCodes)
{
  struct Case
  {
    char16_t c;
    int code;
  };
  // Micro sign and Greek mu share code 181. 0x00FF lies just above the last code and becomes '?',
  // while the tab passes through as 9 although the font has no glyph for it.
  const Case cases[] = {
    {u'A', 65}, {u' ', 32}, {0x00E9, 0xE9}, {0x00FE, 254}, {0x00FF, '?'}, {0x00B5, 181}, {0x03BC, 181},
    {0x0393, 212}, {0x03A3, 245}, {0x03A9, 219}, {0x03B1, 211}, {0x03B2, 223}, {0x03B3, 254},
    {0x03B4, 217}, {0x03C0, 210}, {0x03C3, 213}, {0x2205, 221}, {0x2208, 175}, {0x221E, 253},
    {0x2264, 190}, {0x2265, 143}, {0x05D0, '?'}, {u'\t', 9},
  };
  for (const Case &c : cases)
    EXPECT_EQ(MapToFontCode(QChar(c.c)), c.code) << std::hex << int(c.c);
}

TEST(CompatibilityFont, LayoutWithTheOldFont)
{
  const cCompatibilityFontInfo &font = CompatibilityFont();
  const int size = 700000;
  cVectorTextLayout layout(size, 10, true, "AA\nA");
  ASSERT_TRUE(layout.legacySource);
  const double widthScale = font.widthScaleFactor * size;
  // Two letters of width 6 are scaled as one sum and truncated once.
  EXPECT_EQ(layout.textWidth, int(12 * widthScale)); // the wider line
  EXPECT_DOUBLE_EQ(layout.legacySource->strokeScale, font.strokeScaleFactor * (size - layout.strokeWidth));

  int x = 0, y = 0, l, w, r;
  // The walk hands out where the character's strokes start in the block.
  ASSERT_EQ(layout.NextChar(), int(font.strokeData - font.block) + CompatTestWord(font.offsetTable + 2 * ('A' - 32)));
  EXPECT_EQ(layout.CurrentChar(), QChar('A'));
  const int a = int(6 * widthScale);
  // The first character on a line is shifted by half the stroke width. Its advance is split into r
  // = a / 3 and w as the rest, so that no unit is lost in the division.
  EXPECT_EQ(layout.CurrentGlyphMetrics(l, w, r), layout.strokeWidth / 2 + a);
  EXPECT_EQ(l, layout.strokeWidth / 2);
  EXPECT_EQ(r, a / 3);
  EXPECT_EQ(w, a - a / 3);
  const double s = layout.legacySource->strokeScale;
  // The same steps as the bytes of 'A' above: 128 is a move, 192 a line, followed by x and y in
  // font units.
  const int steps[][3] = {{128, 0, 0}, {192, 0, 4}, {192, 2, 6}, {192, 4, 4}, {192, 4, 0},
                          {128, 0, 3}, {192, 4, 3}, {128, 6, 0}};
  for (const auto &step : steps) {
    EXPECT_EQ(int(layout.NextStroke(x, y)), step[0]);
    EXPECT_EQ(x, int(step[1] * s));
    EXPECT_EQ(y, int(step[2] * s));
  }
  EXPECT_EQ(int(layout.NextStroke(x, y)), 0);
  ASSERT_GT(layout.NextChar(), 0);
  layout.CurrentGlyphMetrics(l, w, r);
  EXPECT_EQ(l, 0); // follows a character on its line
  ASSERT_GT(layout.NextChar(), 0);
  EXPECT_EQ(layout.CurrentChar(), QChar('\n')); // drawn with the space glyph
  ASSERT_GT(layout.NextChar(), 0);
  layout.CurrentGlyphMetrics(l, w, r);
  EXPECT_EQ(l, layout.strokeWidth / 2); // first on the new line
  EXPECT_EQ(layout.NextChar(), -1);
}

TEST(CompatibilityFont, TextEndsAtACharacterWithoutGlyph)
{
  cVectorTextLayout layout(320000, 10, true, "A\tB");
  int chars = 0;
  while (layout.NextChar() != -1)
    ++chars;
  // The tab ends the walk, so 'B' is never reached.
  EXPECT_EQ(chars, 1);
  // A character above the last code is drawn as the question mark.
  cVectorTextLayout y(320000, 10, true, QString(QChar(0x00FF)));
  ASSERT_GT(y.NextChar(), 0);
  EXPECT_EQ(y.CurrentChar(), QChar('?'));
}

TEST(CompatibilityFont, ThickStrokesScaleByTheFullSize)
{
  cVectorTextLayout layout(100000, 150, true, "A");
  // Subtracting such a stroke width from the size would leave a scale of zero or less, so the full
  // size is used.
  EXPECT_GE(layout.strokeWidth, layout.size);
  EXPECT_DOUBLE_EQ(layout.legacySource->strokeScale, CompatibilityFont().strokeScaleFactor * 100000);
}

} // namespace
