/*
 * Turns a fixed list of characters into the vector font: each code becomes a stroke shape with
 * side bearings and then a run of byte pairs on a 7-bit grid. Resolve is the hub: it keeps
 * finished glyphs, asks Build for new ones and falls back to a box showing the code. Composed
 * glyphs call Resolve again for their parts, so one character can pull in others before its own
 * turn. Shapes stay in floating point until Encode rounds, checks and packs them; a glyph that
 * does not fit ends the run with an exception.
 */
#include "fontgen.h"

#include "designs.h"
#include "hershey.h"
#include "recipes.h"

#include <QChar>
#include <QString>
#include <QVector>

#include <cmath>
#include <stdexcept>

namespace FontGen {

namespace {

const double capHeight = 36;
// Added to y when packing, so that descenders fit an unsigned 7-bit value: y -12 is stored as 8,
// and -20 is the lowest that fits.
const int baselineOffset = 20;

std::string Hex(unsigned code)
{
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", code);
  return text;
}

const MarkDesign *FindMark(unsigned code)
{
  for (const MarkDesign &m : MarkDesigns())
    if (m.code == code)
      return &m;
  return nullptr;
}

bool IsCombining(unsigned code)
{
  return (code >= 0x0300 && code <= 0x036F) || (code >= 0x20D0 && code <= 0x20FF);
}

} // namespace

// Moves the left edge to x 0, which Sequence relies on when it adds up widths and bearings. Exact
// glyphs keep their drawn coordinates.
void Normalise(Glyph &glyph)
{
  if (glyph.shape.empty() || glyph.exact)
    return;
  const Bounds b = ShapeBounds(glyph.shape);
  glyph.shape = Translate(glyph.shape, -b.x0, 0);
}

cFontBuilder::cFontBuilder(const std::string &hersheyFolder)
  : simplex(new cHersheyFont(hersheyFolder + "/futural.jhf")),
    greek(new cHersheyFont(hersheyFolder + "/greek.jhf"))
{
}

cFontBuilder::~cFontBuilder() = default;

std::vector<unsigned> cFontBuilder::CharacterSet()
{
  // Inclusive ranges in ascending order without overlaps, which gives the font its order and keeps
  // codes unique. They all lie below 0x10000, so four hexadecimal digits are enough in
  // Placeholder.
  static const unsigned ranges[][2] = {
    {0x000A, 0x000A}, {0x0020, 0x007E}, {0x00A1, 0x02FF}, {0x0370, 0x0377}, {0x037A, 0x037F},
    {0x0384, 0x038A}, {0x038C, 0x038C}, {0x038E, 0x03A1}, {0x03A3, 0x0482}, {0x048A, 0x052F},
    {0x0531, 0x0556}, {0x0559, 0x055F}, {0x0561, 0x0587}, {0x0589, 0x058A}, {0x058D, 0x058F},
    {0x10A0, 0x10C5}, {0x10C7, 0x10C7}, {0x10CD, 0x10CD}, {0x10D0, 0x10FF}, {0x1E00, 0x1EFF},
    {0x2010, 0x2010}, {0x2012, 0x2027}, {0x2030, 0x205E}, {0x2070, 0x2071}, {0x2074, 0x208E},
    {0x2090, 0x209C}, {0x20A0, 0x20BE}, {0x2100, 0x2109}, {0x210D, 0x2110}, {0x2115, 0x2117},
    {0x2119, 0x211A}, {0x211D, 0x2124}, {0x2126, 0x2127}, {0x2129, 0x212B}, {0x212E, 0x212E},
    {0x2132, 0x2132}, {0x213A, 0x2149}, {0x214B, 0x214B}, {0x214D, 0x214D}, {0x2150, 0x2184},
    {0x2189, 0x218B}, {0x2190, 0x21EB}, {0x2200, 0x2200}, {0x2205, 0x2205}, {0x2207, 0x2207},
    {0x2212, 0x2212}, {0x2219, 0x221E}, {0x2220, 0x2220}, {0x223C, 0x223D}, {0x2241, 0x224C},
    {0x2250, 0x2250}, {0x2259, 0x2259}, {0x2260, 0x2265}, {0x22C5, 0x22C5}, {0x22CD, 0x22CD},
    {0x2300, 0x2300}, {0x2308, 0x230B}, {0x2310, 0x2310}, {0x2312, 0x2314}, {0x2316, 0x2316},
    {0x232D, 0x232D}, {0x232F, 0x2330}, {0x2332, 0x2335}, {0x2375, 0x2375}, {0x23CA, 0x23CA},
    {0x23DA, 0x23DA}, {0x23E4, 0x23E5}, {0x2460, 0x249B}, {0x24B6, 0x24CF}, {0x25A1, 0x25A1},
    {0x25CB, 0x25CB}, {0x25CE, 0x25CE}, {0x2639, 0x263A}, {0x2780, 0x2789}, {0x27C2, 0x27C2},
    {0x2AFD, 0x2AFD}, {0x3251, 0x325F}, {0x32B1, 0x32BF}, {0xE000, 0xE000}, {0xFB00, 0xFB06},
    {0xFFFC, 0xFFFD},
  };
  std::vector<unsigned> codes;
  for (const auto &r : ranges)
    for (unsigned c = r[0]; c <= r[1]; ++c)
      codes.push_back(c);
  return codes;
}

// Builds a glyph on first use and returns the stored one afterwards. While a code is under
// construction it sits in busy, so a chain of parts that leads back to it throws instead of
// recursing without end.
const Glyph &cFontBuilder::Resolve(unsigned code)
{
  auto it = done.find(code);
  if (it != done.end())
    return it->second;
  if (busy.count(code))
    throw std::runtime_error("glyph " + Hex(code) + " is built from itself");
  busy.insert(code);
  Glyph glyph;
  if (!Build(code, glyph))
    glyph = Placeholder(code);
  Normalise(glyph);
  busy.erase(code);
  return done[code] = glyph;
}

Glyph cFontBuilder::HersheyGreek(char ascii) { return Hershey(*greek, ascii); }

Glyph cFontBuilder::Hershey(const cHersheyFont &font, char ascii, double left, double right)
{
  Glyph g;
  g.shape = font.Get(ascii - 32, capHeight);
  g.left = left;
  g.right = right;
  return g;
}

// Tries the sources in order of precedence: a hand-made design, then a recipe, then the Unicode
// decomposition. On false the content of glyph is not to be used; Resolve replaces it with the
// placeholder.
bool cFontBuilder::Build(unsigned code, Glyph &glyph)
{
  if (code == 0x000A) {
    glyph.left = glyph.right = 0;
    glyph.fixedWidth = 0;
    glyph.exact = true;
    return true;
  }
  for (const Design &d : Designs()) {
    if (d.code != code)
      continue;
    glyph.left = d.left;
    glyph.right = d.right;
    glyph.fixedWidth = d.width;
    glyph.exact = d.exact;
    // The text "H" is no path but a request for the simplex Hershey glyph of the same code, whose
    // table starts at the space.
    if (std::string(d.strokes) == "H") {
      glyph.shape = simplex->Get(int(code) - 32, capHeight);
      const Bounds b = ShapeBounds(glyph.shape);
      // Stretches the ink sideways to the design's width and moves it to x 0. Ink from 2 to 18
      // with width 20 gives the factor 1.25 and the shift -2.5, so 2 lands on 0 and 18 on 20.
      if (d.width >= 0 && b.Width() > 0)
        glyph.shape = Transform(glyph.shape, d.width / b.Width(), 0, 0, 1, -b.x0 * d.width / b.Width(), 0);
    } else {
      glyph.shape = ParseShape(d.strokes);
    }
    return true;
  }
  if (BuildFromRecipe(code, *this, glyph))
    return true;
  return FromDecomposition(code, glyph);
}

// Sets glyphs side by side as one. The outer bearings become those of the result, the inner ones
// become gaps: widths 10 and 12 with a right bearing of 4 and a left one of 6 between them put the
// second glyph at 20 and make the whole 32 wide.
Glyph cFontBuilder::Sequence(const std::vector<unsigned> &codes)
{
  Glyph out;
  double pos = 0;
  for (size_t i = 0; i < codes.size(); ++i) {
    const Glyph &g = Resolve(codes[i]);
    if (i == 0)
      out.left = g.left;
    else
      pos += g.left;
    Append(out.shape, Translate(g.shape, pos, 0));
    pos += ShapeBounds(g.shape).Width();
    if (i + 1 < codes.size())
      pos += g.right;
    else
      out.right = g.right;
  }
  return out;
}

// Places marks on a base glyph in the order given. All marks are looked up first, so the later
// dereferences of FindMark cannot meet a null pointer.
bool cFontBuilder::WithMarks(unsigned base, const std::vector<unsigned> &marks, Glyph &glyph)
{
  for (unsigned m : marks)
    if (!FindMark(m))
      return false;
  bool above = false;
  for (unsigned m : marks)
    above = above || FindMark(m)->place == 'a';
  // Accents above i and j replace the dot.
  if (above && base == 'i')
    base = 0x0131;
  if (above && base == 'j')
    base = 0x0237;
  glyph = Resolve(base);
  // The width and exactness belong to the bare base; kept, they would make Encode reject a glyph
  // that a mark has widened.
  glyph.fixedWidth = -1;
  glyph.exact = false;
  // Marks are centred on the base's ink alone, while the ink measured again in the loop includes
  // earlier marks. That stacks a second accent above the first without letting it drift sideways.
  const Bounds baseInk = InkBounds(glyph.shape);
  for (unsigned m : marks) {
    const MarkDesign &mark = *FindMark(m);
    Shape shape = ParseShape(mark.strokes);
    const Bounds ink = InkBounds(glyph.shape);
    const Bounds mb = ShapeBounds(shape);
    const double centre = (baseInk.x0 + baseInk.x1) / 2 - (mb.x0 + mb.x1) / 2;
    // A caron on d, t, l or L takes the form of an apostrophe to the right of the letter, lower
    // for the shorter t.
    const bool apostrophe = m == 0x030C && (base == 'd' || base == 't' || base == 'l' || base == 'L');
    if (apostrophe) {
      shape = ParseShape("M2,8 L2,4 L0,0");
      Append(glyph.shape, Translate(shape, baseInk.x1 + 3, base == 't' ? 24 : 28));
      continue;
    }
    switch (mark.place) {
    case 'a': {
      // The mark's lowest point goes 4 above the ink, which counts as at least 24 high: over a
      // base 20 high it sits at 28, over a capital of 36 at 40.
      const double top = ink.y1 <= 26 ? std::max(ink.y1, 24.0) : ink.y1;
      Append(glyph.shape, Translate(shape, centre, top + 4 - mb.y0));
      break;
    }
    case 'b':
      Append(glyph.shape, Translate(shape, centre, std::min(ink.y0, 0.0) - 3 - mb.y1));
      break;
    case 'o':
      Append(glyph.shape, Translate(shape, centre, (baseInk.y0 + baseInk.y1) / 2 - (mb.y0 + mb.y1) / 2));
      break;
    case 'c':
      Append(glyph.shape, Translate(shape, centre, baseInk.y0 - mb.y1));
      break;
    case 'g':
      Append(glyph.shape, Translate(shape, baseInk.x1 - mb.x1 + 2, baseInk.y0 - mb.y1));
      break;
    case 'h':
      Append(glyph.shape, Translate(shape, baseInk.x1 - 3, baseInk.y1 - mb.y1 + 2));
      break;
    // Reached for a mark with place 'r'. The base has already been copied into glyph by then, so
    // the caller must heed the result.
    default:
      return false;
    }
  }
  // Ink that now reaches past the base's ink eats into the bearings.
  const Bounds all = ShapeBounds(glyph.shape);
  // Keeps the base at its usual distance from its neighbours: with a left bearing of 5, a mark
  // that sticks out 2 to the left leaves 3.
  glyph.left -= std::max(0.0, baseInk.x0 - all.x0);
  glyph.right -= std::max(0.0, all.x1 - baseInk.x1);
  return true;
}

bool cFontBuilder::FromDecomposition(unsigned code, Glyph &glyph)
{
  const QString decomposition = QChar::decomposition(code);
  if (decomposition.isEmpty())
    return false;
  std::vector<unsigned> parts;
  for (uint c : decomposition.toUcs4())
    parts.push_back(c);
  const QChar::Decomposition tag = QChar::decompositionTag(code);
  // A base followed by combining marks.
  if (parts.size() >= 2 && !IsCombining(parts[0])) {
    // This test comes before the switch on the tag, so a base with marks is composed here whatever
    // kind of decomposition it has.
    bool marksOnly = true;
    for (size_t i = 1; i < parts.size(); ++i)
      marksOnly = marksOnly && IsCombining(parts[i]);
    if (marksOnly) {
      std::vector<unsigned> marks(parts.begin() + 1, parts.end());
      return WithMarks(parts[0], marks, glyph);
    }
  }
  // Rejects marks without a design before the branch below dereferences FindMark.
  for (unsigned p : parts)
    if (IsCombining(p) && !FindMark(p))
      return false;
  if (parts.size() == 1 && IsCombining(parts[0])) {
    // A spacing form of a mark: the mark itself on a zero-width base.
    const MarkDesign &mark = *FindMark(parts[0]);
    glyph.shape = ParseShape(mark.strokes);
    // The lowest point of the mark goes to 28, the height it would have over a letter of x-height
    // 24, or to -10 for a mark that belongs below.
    const double y = mark.place == 'b' ? -10 : 28;
    glyph.shape = Translate(glyph.shape, 0, y - ShapeBounds(glyph.shape).y0);
    glyph.left = glyph.right = 4;
    return true;
  }
  if (parts.size() >= 2 && IsCombining(parts[0])) {
    // A space with marks: the marks stand alone.
    return false;
  }
  switch (tag) {
  case QChar::Super:
  case QChar::Sub: {
    const Glyph inner = Sequence(parts);
    // A capital of 36 shrinks to 21.6, so a superscript spans 18 to 39.6 and a subscript -8 to
    // 13.6.
    glyph.shape = Scale(inner.shape, 0.6, 0.6);
    glyph.shape = Translate(glyph.shape, 0, tag == QChar::Super ? 18 : -8);
    glyph.left = inner.left * 0.6 + 1;
    glyph.right = inner.right * 0.6 + 1;
    return true;
  }
  case QChar::Circle: {
    const Glyph inner = Sequence(parts);
    glyph = EncircledGlyph(inner);
    return true;
  }
  case QChar::Fraction: {
    // numerator, fraction slash, denominator
    std::vector<unsigned> top, bottom;
    bool slash = false;
    for (unsigned p : parts) {
      if (p == 0x2044) {
        slash = true;
        continue;
      }
      (slash ? bottom : top).push_back(p);
    }
    Glyph num = Sequence(top);
    // A decomposition may end with the slash, as that of U+215F does; the denominator then stays
    // empty.
    Glyph den = bottom.empty() ? Glyph() : Sequence(bottom);
    const double k = 0.55;
    const double nw = ShapeBounds(num.shape).Width() * k;
    Append(glyph.shape, Translate(Scale(num.shape, k, k), 0, 16));
    // The slash starts one unit after the numerator and leans 14 to the right, and the denominator
    // tucks in under it. A numerator 20 wide shrinks to 11, so the slash runs from 12 to 26 and
    // the denominator starts at 21.
    const double slashX = nw + 1;
    Append(glyph.shape, ParseShape("M" + std::to_string(int(slashX)) + ",0 L" +
                                   std::to_string(int(slashX) + 14) + ",36"));
    Append(glyph.shape, Translate(Scale(den.shape, k, k), slashX + 9, 0));
    glyph.left = glyph.right = 3;
    return true;
  }
  default:
    break;
  }
  // Without this a character that decomposes to itself would send Resolve into its own busy check.
  if (parts.size() == 1 && parts[0] == code)
    return false;
  glyph = parts.size() == 1 ? Resolve(parts[0]) : Sequence(parts);
  // Glyph is a copy of another character's. Its fixed width and exactness are dropped, since
  // DoubleStruck or a sequence may change the width and Normalise and Encode skip their
  // adjustments for exact glyphs.
  glyph.fixedWidth = -1;
  glyph.exact = false;
  if (tag == QChar::Font && parts.size() == 1 && IsDoubleStruck(code))
    glyph = DoubleStruck(glyph);
  return true;
}

// Draws its digits through Resolve, so 0 to 9 need shapes of their own: the code of 2 is 0032,
// which contains 2, and a placeholder for it would throw as built from itself.
Glyph cFontBuilder::Placeholder(unsigned code)
{
  // A box with the code in hexadecimal: honest about the missing shape, yet legible.
  Glyph g;
  g.placeholder = true;
  g.shape = ParseShape("M0,0 L0,36 L24,36 L24,0 L0,0");
  char digits[8];
  std::snprintf(digits, sizeof digits, "%04X", code);
  const double k = 0.3;
  for (int i = 0; i < 4; ++i) {
    Glyph d = Resolve(unsigned(digits[i]));
    const double w = ShapeBounds(d.shape).Width() * k;
    // Two columns at 4 and 14, each with a cell 6 wide in which the digit is centred, and two rows
    // at 21 and 4. A digit 10 wide shrinks to 3 and starts at 5.5 in the left column.
    const double x = (i % 2 == 0 ? 4 : 14) + (6 - w) / 2;
    const double y = i < 2 ? 21 : 4;
    Append(g.shape, Translate(Scale(d.shape, k, k), x, y));
  }
  g.left = g.right = 4;
  return g;
}

// Rounds a glyph to whole units, repairs what rounding spoils, then checks and packs it. Exact
// glyphs skip the repairs: where one would need them, an exception reports it, so that the stored
// strokes stay as drawn.
EncodedGlyph cFontBuilder::Encode(unsigned code, const Glyph &source)
{
  EncodedGlyph out;
  out.code = code;
  out.placeholder = source.placeholder;
  // A direction stroke only needs its line: in a scaled glyph the move before it may
  // round onto the same point, so the move goes further back along that line, as far as
  // the ink box allows.
  Shape scaled = source.shape;
  if (!source.exact) {
    const Bounds ink = ShapeBounds(scaled);
    for (size_t i = 1; i < scaled.size(); ++i) {
      if (scaled[i].kind != StrokePen::Direction || scaled[i - 1].kind != StrokePen::Move)
        continue;
      const double vx = scaled[i].x - scaled[i - 1].x, vy = scaled[i].y - scaled[i - 1].y;
      const double length = std::hypot(vx, vy);
      // Points 3 or more apart cannot round onto each other, and a zero length has no direction to
      // extend.
      if (length == 0 || length >= 3)
        continue;
      // Tries the longest reach first, as a longer line keeps its angle better after rounding.
      // From 9.8 to 10.2 both ends would round to 10; a reach of 6 starts the line at 4.2 instead.
      // If no reach fits, the move stays where it was.
      for (double reach : {6.0, 4.0, 3.0}) {
        const double x = scaled[i].x - vx / length * reach, y = scaled[i].y - vy / length * reach;
        if (x >= ink.x0 - 1e-9 && x <= ink.x1 + 1e-9) {
          scaled[i - 1].x = x;
          scaled[i - 1].y = y;
          break;
        }
      }
    }
  }
  Shape shape;
  for (const Stroke &s : scaled)
    shape.push_back({s.kind, std::round(s.x), std::round(s.y)});
  // Collapse moves that draw nothing before another move.
  Shape cleaned;
  for (size_t i = 0; i < shape.size(); ++i) {
    if (!source.exact && shape[i].kind == StrokePen::Move && i + 1 < shape.size() &&
        shape[i + 1].kind == StrokePen::Move)
      continue;
    cleaned.push_back(shape[i]);
  }
  shape = cleaned;
  // Rounding can put an arc's end on its tangent: such a stroke becomes a line.
  double px = 0, py = 0, dx = 0, dy = 0;
  // Follows the pen and its current tangent, from which the circle of the next arc is found. A
  // move changes the position but not the tangent. An arc turned into a line goes on into the line
  // branch below, so the tangent follows its new course.
  for (Stroke &s : shape) {
    if (s.kind == StrokePen::Arc) {
      const StrokePen::TangentArc arc = StrokePen::MakeTangentArc(px, py, dx, dy, s.x, s.y);
      if (!arc.valid) {
        if (source.exact)
          throw std::runtime_error(Hex(code) + ": arc without a tangent circle");
        s.kind = StrokePen::Line;
      } else {
        dx = arc.endDx;
        dy = arc.endDy;
      }
    }
    if (s.kind == StrokePen::Line || s.kind == StrokePen::Direction) {
      dx = s.x - px;
      dy = s.y - py;
    }
    px = s.x;
    py = s.y;
  }
  Bounds b = ShapeBounds(shape);
  double shift = 0;
  // Negative x cannot be stored. A left edge at -0.3 shifts the shape by 1, and the left bearing
  // shrinks by the same amount further down, so the ink keeps its place.
  if (!source.exact && !b.empty && b.x0 < -1e-9) {
    shift = std::ceil(-b.x0 - 1e-9);
    shape = Translate(shape, shift, 0);
    b = ShapeBounds(shape);
  }
  // Rounds up so that the ink fits, with a small tolerance against floating-point noise: 16.2
  // becomes 17, but 16.0000001 stays 16.
  int width = b.empty ? 0 : int(std::ceil(b.x1 - 1e-6));
  if (source.fixedWidth >= 0 && width != source.fixedWidth)
    throw std::runtime_error(Hex(code) + ": width " + std::to_string(width) + " instead of " +
                             std::to_string(source.fixedWidth));
  if (width > 125)
    throw std::runtime_error(Hex(code) + ": wider than 125");
  // Rounds a bearing and limits it to -10 to 13, so 14.6 becomes 13; exact glyphs bypass the
  // limit.
  auto clampBearing = [](double v) { return std::max(-10, std::min(13, int(std::lround(v)))); };
  out.left = source.exact ? int(source.left) : clampBearing(source.left - shift);
  out.width = width;
  out.right = source.exact ? int(source.right) : clampBearing(source.right);
  if (!shape.empty() && shape.front().kind != StrokePen::Move)
    throw std::runtime_error(Hex(code) + ": does not start with a move");
  for (const Stroke &s : shape) {
    const int x = int(s.x), y = int(s.y) + baselineOffset;
    if (x < 0 || x > 127 || y < 0 || y > 127)
      throw std::runtime_error(Hex(code) + ": point out of the 7-bit grid");
    // The two high bits carry the stroke kind: none for a move, the first for a line, the second
    // for a direction, both for an arc. A line to (10, -12) becomes 0x8A 0x08. ReduceGlyph in the
    // compatibility font decodes the same scheme, so both must change together.
    const bool high1 = s.kind == StrokePen::Line || s.kind == StrokePen::Arc;
    const bool high2 = s.kind == StrokePen::Arc || s.kind == StrokePen::Direction;
    out.bytes.push_back((unsigned char)(x | (high1 ? 0x80 : 0)));
    out.bytes.push_back((unsigned char)(y | (high2 ? 0x80 : 0)));
  }
  return out;
}

std::vector<EncodedGlyph> cFontBuilder::BuildVectorFont()
{
  std::vector<EncodedGlyph> font;
  for (unsigned code : CharacterSet())
    font.push_back(Encode(code, Resolve(code)));
  return font;
}

} // namespace FontGen
