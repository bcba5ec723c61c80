// Reader of the public-domain Hershey stroke fonts in their ".jhf" text form, as the
// Debian package hershey-fonts-data installs them: one glyph per character from the
// space on, each a left and right bound and polylines on a grid with y growing down.
#pragma once

#include "glyphshape.h"

#include <map>
#include <string>

namespace FontGen {

class cHersheyFont
{
public:
  // Reads the file; throws std::runtime_error when it cannot be read or parsed.
  explicit cHersheyFont(const std::string &path);

  bool Has(int index) const { return glyphs.count(index) != 0; }
  // The glyph at the given position (0 is the space), scaled so that a capital of the
  // simplex fonts is capHeight tall, with the baseline at y = 0 and the glyph's left
  // bound at x = 0. Only moves and lines.
  Shape Get(int index, double capHeight) const;

private:
  struct Glyph
  {
    int left = 0, right = 0;
    std::string points; // pairs of letters, " R" lifts the pen
  };
  std::map<int, Glyph> glyphs;
};

} // namespace FontGen
