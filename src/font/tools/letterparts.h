// Shared pieces of the hand-drawn letters of the scripts built from bowls, arches and
// hooks (Armenian, Georgian): each returns strokes in the compact notation of
// ParseShape, starting with a move, so pieces join by plain concatenation.
#pragma once

#include "fontgen.h"

#include <map>
#include <string>

namespace FontGen {
namespace LetterParts {

std::string Move(int x, int y);
std::string Line(int x, int y);
std::string Arc(int x, int y);
// A straight stroke.
std::string Bar(int x0, int y0, int x1, int y1);
// A cup (u): arms at x0 and x1 from heights yl and yr down to a round bottom at base.
std::string Cup(int x0, int x1, int yl, int yr, int r = 6, int base = 0);
// An arch (n): legs at x0 and x1 from heights yl and yr up to a round top at top.
std::string Arch(int x0, int x1, int yl, int yr, int top = 24, int r = 6);
// A closed bowl from (x0, y0) to (x1, y1), round at the top and the bottom.
std::string Bowl(int x0, int x1, int y0, int y1);
// A hook over the top of an upright stroke ending at (x, y), bending down to the left
// (or right) by 2 r.
std::string HookLeft(int x, int y, int r = 2);
std::string HookRight(int x, int y, int r = 2);
// A hook under the foot of an upright stroke ending at (x, y), bending up.
std::string HookUnderLeft(int x, int y, int r = 2);
std::string HookUnderRight(int x, int y, int r = 2);
// A short turn to the right at the foot of a stem ending at (x, y).
std::string Foot(int x, int y = 0, int r = 2);
// A small filled-looking dot with its lower left at (x, y).
std::string Dot(int x, int y);

// One drawn letter: bearings and strokes.
struct Letter
{
  int left, right;
  std::string strokes;
};

// The glyph of a character from a table of letters; false when the table lacks it.
// Strokes "@tXXXX" take the letter U+XXXX of the same table turned about the x-height,
// "@mXXXX" mirrored left to right.
bool BuildFromLetters(const std::map<unsigned, Letter> &letters, unsigned code, Glyph &glyph);

} // namespace LetterParts

// Letters of the Armenian and Georgian blocks; false for other characters.
bool BuildArmenian(unsigned code, Glyph &glyph);
bool BuildGeorgian(unsigned code, Glyph &glyph);

} // namespace FontGen
