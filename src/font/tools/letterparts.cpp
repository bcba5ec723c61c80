/*
 * Writes stroke text for common letter parts and builds glyphs from tables of such text. The parts
 * are put together from one-stroke helpers, whose text ends in a space so that it can be
 * concatenated. BuildFromLetters parses an entry, or follows its reference to another entry and
 * flips the shape it gets back.
 */
#include "letterparts.h"

#include <cstdlib>
#include <stdexcept>

namespace FontGen {
namespace LetterParts {

namespace {

std::string LetterPartsPoint(char kind, int x, int y)
{
  return std::string(1, kind) + std::to_string(x) + ',' + std::to_string(y) + ' ';
}

} // namespace

std::string Move(int x, int y) { return LetterPartsPoint('M', x, y); }
std::string Line(int x, int y) { return LetterPartsPoint('L', x, y); }
std::string Arc(int x, int y) { return LetterPartsPoint('A', x, y); }

std::string Bar(int x0, int y0, int x1, int y1) { return Move(x0, y0) + Line(x1, y1); }

std::string Cup(int x0, int x1, int yl, int yr, int r, int base)
{
  // Both corners must fit between the arms: for arms at 0 and 8, r = 6 becomes 4.
  r = std::min(r, (x1 - x0) / 2);
  // Each arm is a line before its corner: a stroke of no length gives the arc no direction.
  std::string s = Move(x0, std::max(yl, base + r + 1));
  s += Line(x0, base + r) + Arc(x0 + r, base);
  // With arms at 0 and 12 and r = 6 the corners meet at x = 6, leaving no flat bottom to draw.
  if (x1 - r > x0 + r)
    s += Line(x1 - r, base);
  s += Arc(x1, base + r);
  if (yr > base + r)
    s += Line(x1, yr);
  return s;
}

std::string Arch(int x0, int x1, int yl, int yr, int top, int r)
{
  r = std::min(r, (x1 - x0) / 2);
  std::string s = Move(x0, std::min(yl, top - r - 1));
  s += Line(x0, top - r) + Arc(x0 + r, top);
  if (x1 - r > x0 + r)
    s += Line(x1 - r, top);
  s += Arc(x1, top - r);
  if (yr < top - r)
    s += Line(x1, yr);
  return s;
}

std::string Bowl(int x0, int x1, int y0, int y1)
{
  const int r = (x1 - x0) / 2;
  // Without room for straight sides the bowl is a circle of two half arcs, entered at the top
  // heading left: Bowl(0, 16, 0, 16) gives M9,16 D8,16 A8,0 A8,16.
  if (y1 - y0 <= 2 * r) {
    const int cx = x0 + r;
    return Move(cx + 1, y1) + LetterPartsPoint('D', cx, y1) + Arc(cx, y0) + Arc(cx, y1);
  }
  return Move(x0, y0 + r) + Line(x0, y1 - r) + Arc(x1, y1 - r) + Line(x1, y0 + r) + Arc(x0, y0 + r);
}

std::string HookLeft(int x, int y, int r)
{
  // The D stroke gives the arc its upward heading without leaving ink.
  return Move(x, y - 1) + LetterPartsPoint('D', x, y) + Arc(x - 2 * r, y) + Line(x - 2 * r, y - r);
}

std::string HookRight(int x, int y, int r)
{
  return Move(x, y - 1) + LetterPartsPoint('D', x, y) + Arc(x + 2 * r, y) + Line(x + 2 * r, y - r);
}

std::string HookUnderLeft(int x, int y, int r)
{
  return Move(x, y + 1) + LetterPartsPoint('D', x, y) + Arc(x - 2 * r, y) + Line(x - 2 * r, y + r);
}

std::string HookUnderRight(int x, int y, int r)
{
  return Move(x, y + 1) + LetterPartsPoint('D', x, y) + Arc(x + 2 * r, y) + Line(x + 2 * r, y + r);
}

std::string Foot(int x, int y, int r)
{
  return Move(x, y + r + 2) + Line(x, y + r) + Arc(x + r, y) + Line(x + 2 * r, y);
}

std::string Dot(int x, int y)
{
  return Move(x, y) + Line(x, y + 2) + Line(x + 2, y + 2) + Line(x + 2, y) + Line(x, y);
}

bool BuildFromLetters(const std::map<unsigned, Letter> &letters, unsigned code, Glyph &glyph)
{
  const auto it = letters.find(code);
  if (it == letters.end())
    return false;
  const Letter &letter = it->second;
  if (letter.strokes.size() > 2 && letter.strokes[0] == '@') {
    const unsigned from = unsigned(std::strtoul(letter.strokes.c_str() + 2, nullptr, 16));
    if (from == code || !BuildFromLetters(letters, from, glyph))
      throw std::runtime_error("letter " + std::to_string(code) + " is made from a missing letter");
    // Measured before the flip, as b.x1 brings the right edge to x = 0: with b.x1 = 16, 't' sends
    // (16,0) to (0,24).
    const Bounds b = ShapeBounds(glyph.shape);
    glyph.shape = letter.strokes[1] == 't' ? Transform(glyph.shape, -1, 0, 0, -1, b.x1, 24)
                                           : Transform(glyph.shape, -1, 0, 0, 1, b.x1, 0);
  } else {
    glyph.shape = ParseShape(letter.strokes);
  }
  // Set last, because the recursive call leaves the source letter's bearings in glyph.
  glyph.left = letter.left;
  glyph.right = letter.right;
  return true;
}

} // namespace LetterParts
} // namespace FontGen
