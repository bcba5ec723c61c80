// Hand-made glyphs of the vector font, drawn on its grid: capitals 36 high, x-height 24,
// descenders to -12, in one style of straight strokes and tangent arcs.
#pragma once

#include <vector>

namespace FontGen {

struct Design
{
  unsigned code;
  int left, width, right; // width -1: taken from the ink
  const char *strokes;
  bool exact; // the strokes are stored as drawn, byte for byte
};

const std::vector<Design> &Designs();

// Marks that combine with a base letter, drawn with their lower left at the origin.
struct MarkDesign
{
  unsigned code;       // the combining character
  const char *strokes;
  char place;          // 'a' above, 'b' below, 'o' over the middle, 'c' cedilla,
                       // 'g' ogonek, 'h' horn, 'r' right of the top (apostrophe form)
};

const std::vector<MarkDesign> &MarkDesigns();

} // namespace FontGen
