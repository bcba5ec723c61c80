// No two characters of the vector font may draw the same strokes unless they are one
// letterform: a text on a board would otherwise print other words. The generator's
// whole table is compared glyph by glyph, so a redraw that turns one letter into another
// fails here; so does one that draws another letter's figure with strokes of its own.
#include "font/strokepen.h"
#include "font/vectorfont.h"
#include "font/vectorfontdata.h"
#include "glyph_strokes.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace {

using Group = std::vector<char16_t>;

// Characters whose letterforms are one and the same in the reference fonts, so that
// the font may draw them with one stroke list.
const std::vector<Group> &AlikeCharacters()
{
  static const std::vector<Group> groups = {
    // Latin, Greek and Cyrillic capitals of one shape, and the letterlike signs and
    // Roman numerals written with them.
    {0x0041, 0x0391, 0x0410}, {0x0042, 0x0392, 0x0412}, {0x0043, 0x03F9, 0x0421, 0x216D},
    {0x0044, 0x216E}, {0x0045, 0x0395, 0x0415}, {0x0046, 0x03DC}, {0x0048, 0x0397, 0x041D},
    {0x0049, 0x0399, 0x0406, 0x04C0, 0x2110, 0x2160}, {0x004A, 0x037F, 0x0408},
    {0x004B, 0x039A, 0x041A, 0x212A}, {0x004C, 0x216C}, {0x004D, 0x039C, 0x03FA, 0x041C, 0x216F},
    {0x004E, 0x039D}, {0x004F, 0x039F, 0x041E}, {0x0050, 0x03A1, 0x0420}, {0x0051, 0x051A},
    {0x0053, 0x0405}, {0x0054, 0x03A4, 0x0422}, {0x0056, 0x2164}, {0x0057, 0x051C},
    {0x0058, 0x03A7, 0x0425, 0x2169}, {0x0059, 0x03A5, 0x04AE}, {0x005A, 0x0396},
    {0x00C6, 0x04D4}, {0x00D0, 0x0110, 0x0189}, {0x00DE, 0x03F7}, {0x0186, 0x03FD, 0x2183},
    {0x018F, 0x04D8}, {0x0190, 0x0510, 0x2107}, {0x01A9, 0x03A3}, {0x0245, 0x039B},
    {0x0393, 0x0413}, {0x0398, 0x03F4, 0x0472, 0x04E8}, {0x03A0, 0x041F}, {0x03A6, 0x0424},
    {0x03A8, 0x0470}, {0x03A9, 0x2126}, {0x0376, 0x0418},
    // The same with their marks.
    {0x00C4, 0x04D2}, {0x00C5, 0x212B}, {0x00C8, 0x0400}, {0x00CB, 0x0401}, {0x00CF, 0x03AA, 0x0407},
    {0x00D6, 0x04E6}, {0x0102, 0x04D0}, {0x0114, 0x04D6}, {0x0178, 0x03AB}, {0x040C, 0x1E30},
    // Small letters of one shape. The font's a and g are the single-storey forms, so
    // the Latin alpha and the script g are drawn with them.
    {0x0061, 0x0251, 0x0430}, {0x0063, 0x03F2, 0x0441, 0x217D}, {0x0064, 0x0501, 0x217E},
    {0x0065, 0x0435}, {0x0067, 0x0261}, {0x0068, 0x04BB, 0x210E}, {0x0069, 0x0456, 0x2170},
    {0x006A, 0x03F3, 0x0458}, {0x006C, 0x0196, 0x04CF, 0x217C}, {0x006D, 0x217F},
    {0x006F, 0x03BF, 0x043E, 0x0585}, {0x0070, 0x0440}, {0x0071, 0x051B}, {0x0073, 0x0455},
    {0x0076, 0x03BD, 0x2174}, {0x0077, 0x051D}, {0x0078, 0x0445, 0x2179}, {0x0079, 0x0443},
    {0x00B5, 0x03BC}, {0x00E6, 0x04D5}, {0x00FE, 0x03F8}, {0x0127, 0x210F}, {0x0138, 0x03BA, 0x043A},
    {0x019E, 0x03B7}, {0x01DD, 0x0259, 0x04D9}, {0x01F3, 0x02A3}, {0x0254, 0x037B, 0x2184},
    {0x025B, 0x03B5, 0x0511}, {0x0269, 0x03B9}, {0x0275, 0x0473, 0x04E9},
    {0x0278, 0x03C6, 0x03D5}, {0x0292, 0x04E1}, {0x0299, 0x0432}, {0x029C, 0x043D},
    {0x03C8, 0x0471}, {0x0377, 0x0438},
    {0x00E4, 0x04D3}, {0x00E8, 0x0450}, {0x00EB, 0x0451}, {0x00EF, 0x0457}, {0x00F3, 0x03CC},
    {0x00F6, 0x04E7}, {0x00FF, 0x04F1}, {0x0103, 0x04D1}, {0x0115, 0x04D7}, {0x0233, 0x04EF},
    // The font's 3 has the flat top of the ezh; the tone five is a 5.
    {0x0033, 0x01B7, 0x04E0}, {0x0035, 0x01BC},
    {0x0241, 0x0294}, {0x02C1, 0x02E4},
    // Punctuation, marks and signs of one shape.
    {0x0021, 0x01C3}, {0x002C, 0x201A}, {0x002D, 0x2212}, {0x002E, 0x2024}, {0x002F, 0x2044},
    {0x003A, 0x0589}, {0x003B, 0x037E}, {0x005E, 0x02C4}, {0x007C, 0x01C0}, {0x007E, 0x2053, 0x223C},
    {0x00B4, 0x0384, 0x02CA}, {0x00B7, 0x0387, 0x2027, 0x2219, 0x22C5}, {0x01C1, 0x2016},
    {0x02B9, 0x0374, 0x2032}, {0x02BA, 0x2033}, {0x02BB, 0x2018}, {0x02BD, 0x201B},
    {0x02EE, 0x201D}, {0x02F0, 0x2038}, {0x055A, 0x2019}, {0x2012, 0x2013},
    {0x219C, 0x21DC}, {0x219D, 0x21DD},
    // Drawn alike with strokes of their own.
    {0x0182, 0x0411}, {0x03F5, 0x0454},
    // Circled digits, plain and sans-serif.
    {0x2460, 0x2780}, {0x2461, 0x2781}, {0x2462, 0x2782}, {0x2463, 0x2783}, {0x2464, 0x2784},
    {0x2465, 0x2785}, {0x2466, 0x2786}, {0x2467, 0x2787}, {0x2468, 0x2788}, {0x2469, 0x2789},
  };
  return groups;
}

// Different letters that the font still draws with the strokes of another; each entry
// goes when its first character gets a drawing of its own.
const std::vector<Group> &NotYetRedrawn()
{
  static const std::vector<Group> groups = {
    {0x04C9, 0x04A2}, {0x04CA, 0x04A3}, // en with tail drawn as en with descender
    {0x052E, 0x04C5}, {0x052F, 0x04C6}, // el with descender drawn as el with tail
    {0x03FB, 0x043C},                   // small san drawn as em
    {0x047A, 0x004F}, {0x047B, 0x006F}, // round omega drawn as o
    {0x0460, 0x0057}, {0x0461, 0x0077}, // Cyrillic omega drawn as w
    {0x01F6, 0x0195},                   // capital hwair drawn as small hv
    {0x205B, 0x2058},                   // four dot mark drawn as four dot punctuation
  };
  return groups;
}

QByteArray StrokeBytes(const VectorFontData::GlyphRecord &r)
{
  return QByteArray(reinterpret_cast<const char *>(VectorFontData::strokeBytes + r.strokeOffset), r.strokeLength);
}

bool HasInk(const QByteArray &strokes)
{
  for (int i = 0; i + 1 < strokes.size(); i += 2) {
    int x, y;
    const StrokeCode code = DecodeStrokePair(uchar(strokes[i]), uchar(strokes[i + 1]), x, y);
    if (code == StrokeCode::Line || code == StrokeCode::Arc)
      return true;
  }
  return false;
}

QString Code(char16_t c)
{
  return QStringLiteral("U+") + QString::number(unsigned(c), 16).toUpper().rightJustified(4, QLatin1Char('0'));
}

// The drawn ink of a glyph as points along its strokes, arcs flattened, with its bounds.
struct cGlyphFigure
{
  char16_t code;
  std::vector<std::pair<double, double>> points;
  double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
};

cGlyphFigure Figure(char16_t c)
{
  cGlyphFigure f;
  f.code = c;
  StrokePen::Walk(DecodeGlyph(c), [&](const StrokePen::Segment &s) {
    const int steps = std::max(1, int(std::hypot(s.x1 - s.x0, s.y1 - s.y0) / 0.5));
    for (int i = 0; i <= steps; ++i) {
      const double x = s.x0 + (s.x1 - s.x0) * i / steps, y = s.y0 + (s.y1 - s.y0) * i / steps;
      f.points.push_back({x, y});
      f.x0 = std::min(f.x0, x);
      f.y0 = std::min(f.y0, y);
      f.x1 = std::max(f.x1, x);
      f.y1 = std::max(f.y1, y);
    }
  }, 0.05);
  return f;
}

// Whether every point of one figure lies within the distance of the other's ink.
bool Covers(const cGlyphFigure &a, const cGlyphFigure &b, double distance)
{
  for (const auto &p : a.points) {
    bool near = false;
    for (size_t i = 0; i < b.points.size() && !near; ++i)
      near = std::hypot(p.first - b.points[i].first, p.second - b.points[i].second) <= distance;
    if (!near)
      return false;
  }
  return true;
}

// Characters joined by any chain of groups count as one letterform.
class cLetterforms
{
public:
  void Join(const std::vector<Group> &groups)
  {
    for (const Group &g : groups)
      for (char16_t c : g)
        parent[Find(c)] = Find(g.front());
  }
  bool Same(char16_t a, char16_t b) { return Find(a) == Find(b); }

private:
  char16_t Find(char16_t c)
  {
    auto it = parent.find(c);
    if (it == parent.end())
      return parent[c] = c;
    if (it->second == c)
      return c;
    return it->second = Find(it->second);
  }
  std::map<char16_t, char16_t> parent;
};

} // namespace

TEST(VectorFontGlyphs, NoTwoCharactersDrawTheSameStrokesUnlessTheyAreOneLetterform)
{
  std::map<QByteArray, std::vector<char16_t>> byStrokes;
  for (int i = 0; i < VectorFontData::glyphRecordCount; ++i) {
    const VectorFontData::GlyphRecord &r = VectorFontData::glyphRecords[i];
    const QByteArray strokes = StrokeBytes(r);
    // Spaces and the line break draw nothing; they have no letterform to mistake.
    if (HasInk(strokes))
      byStrokes[strokes].push_back(char16_t(r.code));
  }
  cLetterforms letterforms;
  letterforms.Join(AlikeCharacters());
  letterforms.Join(NotYetRedrawn());
  int shared = 0;
  for (const auto &entry : byStrokes) {
    const std::vector<char16_t> &codes = entry.second;
    for (size_t a = 0; a < codes.size(); ++a)
      for (size_t b = a + 1; b < codes.size(); ++b) {
        ++shared;
        EXPECT_TRUE(letterforms.Same(codes[a], codes[b]))
            << Code(codes[a]).toStdString() << " and " << Code(codes[b]).toStdString() << " draw the same strokes";
      }
  }
  // The comparison saw the table: Latin, Greek and Cyrillic A share their strokes.
  EXPECT_GT(shared, 0);
}

TEST(VectorFontGlyphs, NoTwoCharactersDrawTheSameFigureUnlessTheyAreOneLetterform)
{
  // The same figure drawn with other strokes (another starting point, the other
  // direction, a bowl of arcs instead of lines) reads as the same letter all the same.
  std::vector<cGlyphFigure> figures;
  for (int i = 0; i < VectorFontData::glyphRecordCount; ++i) {
    const VectorFontData::GlyphRecord &r = VectorFontData::glyphRecords[i];
    if (HasInk(StrokeBytes(r)))
      figures.push_back(Figure(char16_t(r.code)));
  }
  cLetterforms letterforms;
  letterforms.Join(AlikeCharacters());
  letterforms.Join(NotYetRedrawn());
  const double distance = 0.75;
  for (size_t a = 0; a < figures.size(); ++a)
    for (size_t b = a + 1; b < figures.size(); ++b) {
      const cGlyphFigure &fa = figures[a], &fb = figures[b];
      if (std::fabs(fa.x0 - fb.x0) > distance || std::fabs(fa.x1 - fb.x1) > distance ||
          std::fabs(fa.y0 - fb.y0) > distance || std::fabs(fa.y1 - fb.y1) > distance)
        continue;
      if (letterforms.Same(fa.code, fb.code))
        continue;
      EXPECT_FALSE(Covers(fa, fb, distance) && Covers(fb, fa, distance))
          << Code(fa.code).toStdString() << " and " << Code(fb.code).toStdString() << " draw the same figure";
    }
}

TEST(VectorFontGlyphs, LookalikeListsNameCharactersOfTheFont)
{
  for (const std::vector<Group> *list : {&AlikeCharacters(), &NotYetRedrawn()})
    for (const Group &g : *list) {
      EXPECT_GE(g.size(), 2u);
      for (char16_t c : g)
        EXPECT_EQ(GetGlyphChar(c), c) << Code(c).toStdString() << " is not in the font";
    }
  // A letter taken off the list of those not yet redrawn must really have its own
  // drawing; one still listed must still share it.
  for (const Group &g : NotYetRedrawn()) {
    const cGlyphStrokes a = cVectorFontGlyphs::GetStrokes(g[0]), b = cVectorFontGlyphs::GetStrokes(g[1]);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(a.bytes), a.length),
              QByteArray(reinterpret_cast<const char *>(b.bytes), b.length))
        << Code(g[0]).toStdString() << " has a drawing of its own now: take it off the list";
  }
}
