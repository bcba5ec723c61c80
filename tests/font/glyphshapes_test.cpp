// Facts about single letterforms that tell a glyph from the letters it could be taken
// for: where a letter descends, on which side its ascender stands, where a mark sits.
// They look at the drawn ink (bounds and extreme points), not at whole shapes.
#include "font/compatibilityfont.h"
#include "font/vectorfont.h"
#include "glyph_strokes.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

// The drawn pieces of a glyph, arcs flattened, in font units.
class cGlyphInk
{
public:
  explicit cGlyphInk(char16_t c) : code(c)
  {
    StrokePen::Walk(DecodeGlyph(c), [this](const StrokePen::Segment &s) { segments.push_back(s); }, 0.02);
  }

  double Top() const { return Extreme([](double a, double b) { return a > b; }, true); }
  double Bottom() const { return Extreme([](double a, double b) { return a < b; }, true); }
  double Left() const { return Extreme([](double a, double b) { return a < b; }, false); }
  double Right() const { return Extreme([](double a, double b) { return a > b; }, false); }
  double Middle() const { return (Left() + Right()) / 2; }
  // The x of the highest (lowest) ink; the first one met on a flat top (bottom).
  double XOfTop() const { return PointAt(Top(), true).first; }
  double XOfBottom() const { return PointAt(Bottom(), true).first; }
  double YOfLeft() const { return PointAt(Left(), false).second; }
  // Whether any ink passes through the horizontal band between two heights.
  bool HasInkBetween(double low, double high, const std::function<bool(double x)> &where) const
  {
    for (const StrokePen::Segment &s : segments)
      for (int k = 0; k <= 20; ++k) {
        const double x = s.x0 + (s.x1 - s.x0) * k / 20, y = s.y0 + (s.y1 - s.y0) * k / 20;
        if (y > low && y < high && where(x))
          return true;
      }
    return false;
  }
  // Straight horizontal pieces at least this long.
  int HorizontalBars(double minimumLength) const
  {
    int count = 0;
    for (const StrokePen::Segment &s : segments)
      if (std::fabs(s.y0 - s.y1) < 0.01 && std::fabs(s.x1 - s.x0) >= minimumLength)
        ++count;
    return count;
  }

  char16_t code;
  std::vector<StrokePen::Segment> segments;

private:
  double Extreme(const std::function<bool(double, double)> &better, bool vertical) const
  {
    double best = 0;
    bool any = false;
    for (const StrokePen::Segment &s : segments)
      for (double v : vertical ? std::vector<double>{s.y0, s.y1} : std::vector<double>{s.x0, s.x1})
        if (!any || better(v, best)) {
          best = v;
          any = true;
        }
    return best;
  }
  std::pair<double, double> PointAt(double value, bool vertical) const
  {
    for (const StrokePen::Segment &s : segments) {
      if (std::fabs((vertical ? s.y0 : s.x0) - value) < 0.01)
        return {s.x0, s.y0};
      if (std::fabs((vertical ? s.y1 : s.x1) - value) < 0.01)
        return {s.x1, s.y1};
    }
    return {0, 0};
  }
};

std::string Name(char16_t c)
{
  return QString::number(int(c), 16).toUpper().toStdString();
}

QByteArray Bytes(char16_t c)
{
  const cGlyphStrokes s = cVectorFontGlyphs::GetStrokes(c);
  return QByteArray(reinterpret_cast<const char *>(s.bytes), s.length);
}

// Where a letter's ink reaches, and the band its top and its bottom must each lie in.
struct tInkBand
{
  char16_t c;
  double minTop, maxTop, minBottom, maxBottom;
};

void ExpectInkWithin(const tInkBand &l)
{
  const cGlyphInk ink(l.c);
  EXPECT_GE(ink.Top(), l.minTop) << Name(l.c);
  EXPECT_LE(ink.Top(), l.maxTop) << Name(l.c);
  EXPECT_GE(ink.Bottom(), l.minBottom) << Name(l.c);
  EXPECT_LE(ink.Bottom(), l.maxBottom) << Name(l.c);
}

const double descenderLine = -10;

} // namespace

TEST(ArmenianLetterforms, DescendersStandWhereTheLetterHasThem)
{
  // կ and վ descend on the right; ի, ը and լ on the left; ռ does not descend at all.
  for (char16_t c : {u'\u056F', u'\u057E'}) {
    const cGlyphInk ink(c);
    EXPECT_LE(ink.Bottom(), descenderLine) << Name(c);
    EXPECT_GT(ink.XOfBottom(), ink.Middle()) << Name(c);
  }
  for (char16_t c : {u'\u056B', u'\u0568', u'\u056C'}) {
    const cGlyphInk ink(c);
    EXPECT_LE(ink.Bottom(), descenderLine) << Name(c);
    EXPECT_LT(ink.XOfBottom(), ink.Middle()) << Name(c);
  }
  // ը and լ end in a foot to the right on the descender line; լ has no ascender, so it
  // is no ն or tall u.
  for (char16_t c : {u'\u0568', u'\u056C'}) {
    const cGlyphInk ink(c);
    EXPECT_TRUE(ink.HasInkBetween(-12.5, -11.5, [&](double x) { return x > ink.Right() - 1; })) << Name(c);
  }
  EXPECT_LE(cGlyphInk(u'\u056C').Top(), 24.5);
  for (char16_t c : {u'\u057C', u'\u0585', u'\u0582'})
    EXPECT_GE(cGlyphInk(c).Bottom(), -0.5) << Name(c);
  // ն has its ascender; օ has no stray tick above the x-height.
  EXPECT_GE(cGlyphInk(u'\u0576').Top(), 30);
  EXPECT_LE(cGlyphInk(u'\u0585').Top(), 24.5);
  EXPECT_LE(cGlyphInk(u'\u0555').Top(), 36.5);
}

TEST(ArmenianLetterforms, CapitalsThatWereTakenForOthers)
{
  // Բ closes its arch with a bar at the middle; Ձ is no stem at all but a 2 with a loop.
  const cGlyphInk ben(u'\u0532'), dza(u'\u0541');
  EXPECT_GE(ben.HorizontalBars(12), 1);
  EXPECT_TRUE(ben.HasInkBetween(0, 10, [&](double x) { return x < ben.Left() + 1; })) << "the stem reaches the base";
  EXPECT_FALSE(dza.HasInkBetween(14, 22, [&](double x) { return x < dza.Left() + 1; })) << "no stem on the left";
  // Լ is an L: nothing on its right above the base, a long base bar.
  const cGlyphInk liun(u'\u053C');
  EXPECT_FALSE(liun.HasInkBetween(4, 37, [&](double x) { return x > liun.Middle(); }));
  EXPECT_GE(liun.HorizontalBars(14), 1);
  // Ւ is a stem with an arm to the right near its top, not a 1.
  const cGlyphInk yiwn(u'\u0552');
  EXPECT_TRUE(yiwn.HasInkBetween(24, 32, [&](double x) { return x > yiwn.Left() + 10; }));
  EXPECT_FALSE(yiwn.HasInkBetween(-1, 20, [&](double x) { return x > yiwn.Left() + 1; }));
  // Կ's left arm stops at the middle, so it is no Ս.
  const cGlyphInk ken(u'\u053F'), seh(u'\u054D');
  EXPECT_FALSE(ken.HasInkBetween(-1, 10, [&](double x) { return x < ken.Middle(); }));
  EXPECT_TRUE(seh.HasInkBetween(-1, 10, [&](double x) { return x < seh.Middle(); }));
  // Ջ is a 2 whose right side comes down to its base bar, with a loop on the left at
  // the middle; Ձ has neither the bar nor the right side below the middle.
  const cGlyphInk jheh(u'\u054B');
  EXPECT_GE(jheh.HorizontalBars(18), 1);
  EXPECT_TRUE(jheh.HasInkBetween(4, 16, [&](double x) { return x > jheh.Right() - 5; }));
  EXPECT_TRUE(jheh.HasInkBetween(11, 19, [&](double x) { return x < jheh.Left() + 6; }));
  EXPECT_FALSE(jheh.HasInkBetween(20, 26, [&](double x) { return x < jheh.Left() + 6; })) << "open above the loop";
  EXPECT_EQ(dza.HorizontalBars(18), 0);
  EXPECT_FALSE(dza.HasInkBetween(4, 16, [&](double x) { return x > dza.Right() - 3; }));
  // Փ and Խ differ from the ш they were drawn as: a round body crossed by a stem, and
  // a stem standing apart from its cup.
  EXPECT_GE(cGlyphInk(u'\u0553').Top(), 35.5);
  EXPECT_NE(Bytes(u'\u0553'), Bytes(u'\u053D'));
}

TEST(GeorgianLetterforms, AscendersAndDescendersOfEverydayLetters)
{
  // ბ stands on the baseline with its ascender; ტ hangs below it with a stroke inside.
  const cGlyphInk ban(u'\u10D1'), tar(u'\u10E2');
  EXPECT_NE(Bytes(u'\u10D1'), Bytes(u'\u10E2'));
  EXPECT_GE(ban.Bottom(), -0.5);
  EXPECT_LE(tar.Bottom(), descenderLine);
  // მ has its ascender on the right, ნ on the left, and neither descends.
  const cGlyphInk man(u'\u10DB'), nar(u'\u10DC');
  EXPECT_GE(man.Top(), 33);
  EXPECT_GT(man.XOfTop(), man.Middle() - 2);
  EXPECT_GE(nar.Top(), 33);
  EXPECT_LT(nar.XOfTop(), nar.Middle());
  for (const cGlyphInk *ink : {&man, &nar})
    EXPECT_GE(ink->Bottom(), -0.5) << Name(ink->code);
  // ს rises on the left; ა stays within the x-height; ხ is a b.
  const cGlyphInk san(u'\u10E1');
  EXPECT_GE(san.Top(), 33);
  EXPECT_LT(san.XOfTop(), san.Middle());
  const cGlyphInk an(u'\u10D0');
  EXPECT_LE(an.Top(), 25);
  EXPECT_GE(an.Bottom(), -0.5);
  const cGlyphInk xan(u'\u10EE');
  EXPECT_GE(xan.Top(), 33);
  EXPECT_LT(xan.XOfTop(), xan.Middle());
  EXPECT_GE(xan.Bottom(), -0.5);
  // ბ's ascender rises from the top of its bowl, in the middle; ნ's is its left side.
  EXPECT_GT(ban.XOfTop(), ban.Left() + 3);
  EXPECT_LT(ban.XOfTop(), ban.Right() - 3);
  EXPECT_TRUE(nar.HasInkBetween(26, 34, [&](double x) { return x < nar.Left() + 1; }));
  EXPECT_FALSE(ban.HasInkBetween(26, 37, [&](double x) { return x < ban.Left() + 2; }));
  // კ, გ and ლ reach below the baseline, and კ is no mirrored ვ.
  for (char16_t c : {u'\u10D9', u'\u10D2', u'\u10DA'})
    EXPECT_LE(cGlyphInk(c).Bottom(), -7) << Name(c);
  EXPECT_NE(Bytes(u'\u10D9'), Bytes(u'\u10D5'));
}

TEST(GeorgianLetterforms, HeightsOfTheLaterLetters)
{
  // Where each letter reaches, after the reference letterforms: on the x-height, with an
  // ascender, or down to the descender line.
  const double low = -0.5, xHeight = 25, ascender = 33, descender = -10;
  const tInkBand letters[] = {
    {u'\u10F1', ascender, 37, low, 1},          // ჱ: a stem from the ascender into a bowl
    {u'\u10F6', 21, xHeight, -12.5, descender}, // ჶ: two bowls over a descending stem
    {u'\u10F8', 21, xHeight, -12.5, descender}, // ჸ: a stem into a cup below the baseline
    {u'\u10FA', 21, xHeight, -6, -1},           // ჺ: a bowl on a small inverted v
    {u'\u10FD', ascender, 37, low, 1},          // ჽ: a tall S
    {u'\u10FE', xHeight, 29, low, 1},           // ჾ: horns above the x-height
    {u'\u10FF', 21, xHeight, low, 1},           // ჿ: a round o
  };
  for (const auto &l : letters)
    ExpectInkWithin(l);
  // ჶ is no ფ with a bar: no long level stroke below the baseline.
  const cGlyphInk fi(u'\u10F6');
  EXPECT_FALSE(fi.HasInkBetween(-11, -1, [&](double x) { return x > fi.Middle() + 3; }));
  // ჿ is no ო: nothing stands inside its round body.
  const cGlyphInk hae(u'\u10FF');
  EXPECT_FALSE(hae.HasInkBetween(4, 20, [&](double x) { return x > hae.Left() + 3 && x < hae.Right() - 3; }));
}

TEST(GeorgianLetterforms, RoundCapitalsThatWereTakenForOthers)
{
  // Ⴀ and Ⴃ hang from a top bar, Ⴀ's round body open at its upper right, Ⴃ's closed; Ⴢ,
  // the other round capital, has no bar. None of them is a 9 with a stem on the right.
  const cGlyphInk an(u'\u10A0'), don(u'\u10A3'), wie(u'\u10C2');
  for (const cGlyphInk *ink : {&an, &don}) {
    EXPECT_GE(ink->HorizontalBars(20), 1) << Name(ink->code);
    EXPECT_TRUE(ink->HasInkBetween(8, 20, [&](double x) { return x < ink->Left() + 1; })) << Name(ink->code);
  }
  EXPECT_FALSE(an.HasInkBetween(24, 33, [&](double x) { return x > an.Right() - 2; }));
  EXPECT_TRUE(don.HasInkBetween(24, 29, [&](double x) { return x > don.Right() - 2; }));
  EXPECT_EQ(wie.HorizontalBars(10), 0);
  // Ⴍ and Ⴓ are both a Q: a round body over a tail, Ⴍ's under the middle, Ⴓ's at the
  // lower right.
  const cGlyphInk on(u'\u10AD'), tar(u'\u10B3');
  for (const cGlyphInk *ink : {&on, &tar}) {
    EXPECT_TRUE(ink->HasInkBetween(14, 30, [&](double x) { return x < ink->Left() + 1; })) << Name(ink->code);
    EXPECT_TRUE(ink->HasInkBetween(14, 30, [&](double x) { return x > ink->Right() - 1; })) << Name(ink->code);
    EXPECT_GE(ink->Top(), 35.5) << Name(ink->code);
    EXPECT_LE(ink->Bottom(), 0.5) << Name(ink->code);
  }
  EXPECT_NE(Bytes(u'\u10AD'), Bytes(u'\u10B3'));
  // Ⴆ is a b under a flag, its bowl at the foot; Ⴒ is a P on a foot, its bowl at the top.
  const cGlyphInk zen(u'\u10A6'), par(u'\u10B2');
  EXPECT_TRUE(zen.HasInkBetween(4, 20, [&](double x) { return x > zen.Right() - 1; }));
  EXPECT_FALSE(zen.HasInkBetween(30, 35, [&](double x) { return x > zen.Right() - 3; }));
  EXPECT_TRUE(par.HasInkBetween(22, 32, [&](double x) { return x > par.Right() - 1; }));
  EXPECT_FALSE(par.HasInkBetween(4, 14, [&](double x) { return x > par.Right() - 3; }));
  // Ⴎ's right arm rises to the top; Ⴠ's stops short, and Ⴠ's flag has a leg down.
  const cGlyphInk un(u'\u10AE'), hoe(u'\u10C0');
  EXPECT_TRUE(un.HasInkBetween(32, 37, [&](double x) { return x > un.Right() - 1; }));
  EXPECT_FALSE(hoe.HasInkBetween(32, 37, [&](double x) { return x > hoe.Right() - 1; }));
  EXPECT_TRUE(hoe.HasInkBetween(24, 34, [&](double x) { return x < hoe.Left() + 1; }));
  EXPECT_FALSE(un.HasInkBetween(24, 34, [&](double x) { return x < un.Left() + 1; }));
}

TEST(OtherLetterforms, MarksAndBowlsWhereTheyBelong)
{
  // ˇ is a modifier at the top, not at the baseline.
  EXPECT_GE(cGlyphInk(u'\u02C7').Bottom(), 24);
  // Ƃ and Ƌ end with one bowl below the middle: above it only the stem and the top bar.
  const cGlyphInk b(u'\u0182'), d(u'\u018B');
  EXPECT_FALSE(b.HasInkBetween(22, 35, [&](double x) { return x > b.Left() + 1; }));
  EXPECT_TRUE(b.HasInkBetween(2, 18, [&](double x) { return x > b.Right() - 1; }));
  EXPECT_FALSE(d.HasInkBetween(22, 35, [&](double x) { return x < d.Right() - 1; }));
  EXPECT_TRUE(d.HasInkBetween(2, 18, [&](double x) { return x < d.Left() + 1; }));
  // ɐ is the turned two-storey a, no longer the same as ɒ; ї takes ï's diaeresis.
  EXPECT_NE(Bytes(u'\u0250'), Bytes(u'\u0252'));
  EXPECT_EQ(Bytes(u'\u0457'), Bytes(u'\u00EF'));
  // ģ carries its comma above, clear of the descender.
  const cGlyphInk g(u'\u0123');
  EXPECT_GE(g.Top(), 28);
  EXPECT_GE(g.Bottom(), -12.5);
  // The tonos of a Greek capital stands at its upper left: the leftmost ink is high.
  for (char16_t c : {u'\u0388', u'\u0389', u'\u038A', u'\u038C', u'\u038E', u'\u038F'})
    EXPECT_GT(cGlyphInk(c).YOfLeft(), 28) << Name(c);
  // ℇ is the Euler constant, open to the right like Ɛ.
  EXPECT_EQ(Bytes(u'\u2107'), Bytes(u'\u0190'));
  // ≌ has two full lines under its sign, ⋍ one.
  EXPECT_EQ(cGlyphInk(u'\u224C').HorizontalBars(20), 2);
  EXPECT_EQ(cGlyphInk(u'\u22CD').HorizontalBars(20), 1);
}

TEST(OtherLetterforms, WhereRedrawnLettersStand)
{
  // Capitals on the baseline at full height, small letters on the x-height, modifiers
  // high, and the letters with a tail below the baseline.
  const tInkBand letters[] = {
    {u'\u018F', 35.5, 36.5, -0.5, 0.5},   // Ə, no small ə hung from the capital line
    {u'\u04D8', 35.5, 36.5, -0.5, 0.5},   // Ә
    {u'\u04DA', 37, 44, -0.5, 0.5},       // Ӛ, its diaeresis above
    {u'\u01B1', 35.5, 36.5, -0.5, 0.5},   // Ʊ
    {u'\u0281', 23.5, 24.5, -0.5, 0.5},   // ʁ
    {u'\u0277', 23.5, 24.5, -0.5, 0.5},   // ɷ
    {u'\u02AE', 28, 36.5, -12.5, -11.5},  // ʮ, its fishhook above the x-height
    {u'\u02AF', 28, 36.5, -12.5, -11.5},  // ʯ
    {u'\u02C5', 35.5, 36.5, 24, 30},      // ˅, as high as ˄
    {u'\u03E4', 35.5, 36.5, -12.5, -8},   // Ϥ
    {u'\u03E5', 23.5, 24.5, -12.5, -11.5}, // ϥ
    {u'\u03F1', 23.5, 24.5, -12.5, -11.5}, // ϱ
    {u'\u03DB', 23.5, 24.5, -12.5, -6},   // ϛ
  };
  for (const auto &l : letters)
    ExpectInkWithin(l);
}

TEST(OtherLetterforms, RedrawnLettersHaveTheirOwnShape)
{
  // Ʊ's arms curl out at the top on both sides.
  const cGlyphInk upsilon(u'\u01B1');
  EXPECT_TRUE(upsilon.HasInkBetween(35, 37, [&](double x) { return x < upsilon.Left() + 1; }));
  EXPECT_TRUE(upsilon.HasInkBetween(35, 37, [&](double x) { return x > upsilon.Right() - 1; }));
  // ɷ is closed at the top and notched at the foot, not a turned ω.
  const cGlyphInk omega(u'\u0277');
  EXPECT_TRUE(omega.HasInkBetween(22, 25, [&](double x) { return std::fabs(x - omega.Middle()) < 2; }));
  EXPECT_TRUE(omega.HasInkBetween(4, 10, [&](double x) { return std::fabs(x - omega.Middle()) < 1; }));
  // Ͷ and ͷ are И: the diagonal reaches the right stem at the top, not the left.
  for (char16_t c : {u'\u0376', u'\u0377'}) {
    const cGlyphInk ink(c);
    const double top = ink.Top();
    EXPECT_TRUE(ink.HasInkBetween(top - 6, top - 2, [&](double x) { return x > ink.Middle() && x < ink.Right() - 2; })) << Name(c);
    EXPECT_FALSE(ink.HasInkBetween(top - 6, top - 2, [&](double x) { return x > ink.Left() + 2 && x < ink.Middle(); })) << Name(c);
  }
  // ϱ's tail turns to the right along the descender line; ρ's stem just stops.
  const cGlyphInk rho(u'\u03F1'), plainRho(u'\u03C1');
  EXPECT_TRUE(rho.HasInkBetween(-12.5, -11.5, [&](double x) { return x > rho.Middle(); }));
  EXPECT_FALSE(plainRho.HasInkBetween(-12.5, -11.5, [&](double x) { return x > plainRho.Middle(); }));
  // Ϫ stands on a base bar.
  EXPECT_GE(cGlyphInk(u'\u03EA').HorizontalBars(20), 1);
  // ⏥ leans to the right: its top edge stands further right than its bottom edge.
  const cGlyphInk flatness(u'\u23E5');
  EXPECT_GT(flatness.XOfTop(), flatness.XOfBottom());
  // ⁖ has one dot on the left, at the middle, and two on the right.
  const cGlyphInk dots(u'\u2056');
  EXPECT_GT(dots.YOfLeft(), 12);
  EXPECT_LT(dots.YOfLeft(), 22);
  EXPECT_GT(dots.XOfTop(), dots.Middle());
  EXPECT_GT(dots.XOfBottom(), dots.Middle());
}

TEST(OtherLetterforms, TiesAreArcs)
{
  // ‿ sags below the baseline, ⁀ bulges above the capitals, ⁔ bulges up at the baseline.
  const cGlyphInk under(u'\u203F'), over(u'\u2040'), inverted(u'\u2054');
  EXPECT_LT(under.XOfBottom(), under.Right() - 4);
  EXPECT_GT(under.XOfBottom(), under.Left() + 4);
  EXPECT_LT(under.Top(), 0);
  EXPECT_GT(over.Bottom(), 34);
  EXPECT_GT(over.XOfTop(), over.Left() + 4);
  EXPECT_LT(over.XOfTop(), over.Right() - 4);
  EXPECT_LE(inverted.Top(), 0);
  EXPECT_GT(inverted.XOfTop(), inverted.Left() + 4);
  EXPECT_LT(inverted.XOfTop(), inverted.Right() - 4);
  for (const cGlyphInk *tie : {&under, &over, &inverted})
    EXPECT_GE(tie->Top() - tie->Bottom(), 2.5) << Name(tie->code);
}

TEST(CompatibilityFontGlyphs, InfinityKeepsTwoLoops)
{
  // On the seven-unit grid every step of the sign is short; the reduced arcs used to
  // cross into a bow tie of long diagonals.
  const cCompatibilityFontInfo &font = CompatibilityFont();
  const int code = MapToFontCode(QChar(0x221E));
  ASSERT_EQ(code, 253);
  const unsigned char *at =
      font.strokeData + (font.offsetTable[2 * (code - font.firstCode)] | (font.offsetTable[2 * (code - font.firstCode) + 1] << 8));
  const auto value = [](unsigned char b) {
    const int v = b & 0x7F;
    return (v & 0x40) ? v - 0x80 : v;
  };
  int lines = 0, lastX = 0, lastY = 0;
  for (; (at[0] & 0x80) || (at[1] & 0x80); at += 2) {
    const int x = value(at[0]), y = value(at[1]);
    if ((at[0] & 0x80) && (at[1] & 0x80)) {
      ++lines;
      EXPECT_LE(std::hypot(x - lastX, y - lastY), 1.5) << "step to " << x << "," << y;
    }
    lastX = x;
    lastY = y;
  }
  EXPECT_GE(lines, 8);
}
