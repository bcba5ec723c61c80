/*
 * Loads a whole stroke font file into a map of glyphs and turns single glyphs into shapes on
 * request. The constructor joins the lines, cuts the text into records by their vertex counts and
 * numbers them from 0 in file order. Points stay letter pairs until Get decodes them.
 */
#include "hershey.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace FontGen {

namespace {
// In the simplex fonts a capital runs from y = -12 to the baseline at y = 9.
const double hersheyCapHeight = 21;
const double hersheyBaseline = 9;
}

cHersheyFont::cHersheyFont(const std::string &path)
{
  std::ifstream in(path);
  if (!in)
    throw std::runtime_error("cannot read " + path);
  std::string all, line;
  // Long glyphs continue on the next lines; the vertex count tells where one ends.
  while (std::getline(in, line)) {
    // A carriage return left in would count as glyph data and shift the pairs after it.
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    all += line;
    all += '\n';
  }
  size_t pos = 0;
  int index = 0;
  while (pos < all.size()) {
    while (pos < all.size() && all[pos] == '\n')
      ++pos;
    if (pos + 8 > all.size())
      break;
    // The count includes the bounds pair: 9 means 18 characters, 2 for the bounds and 16 for the
    // points.
    const int count = std::stoi(all.substr(pos + 5, 3));
    pos += 8;
    std::string data;
    while (int(data.size()) < count * 2 && pos < all.size()) {
      if (all[pos] != '\n')
        data += all[pos];
      ++pos;
    }
    if (int(data.size()) != count * 2)
      throw std::runtime_error("truncated glyph in " + path);
    Glyph g;
    g.left = data[0] - 'R';
    g.right = data[1] - 'R';
    g.points = data.substr(2);
    glyphs[index++] = g;
  }
  if (glyphs.empty())
    throw std::runtime_error("no glyphs in " + path);
}

Shape cHersheyFont::Get(int index, double capHeight) const
{
  const Glyph &g = glyphs.at(index);
  const double s = capHeight / hersheyCapHeight;
  Shape shape;
  bool penUp = true;
  for (size_t i = 0; i + 1 < g.points.size(); i += 2) {
    if (g.points[i] == ' ' && g.points[i + 1] == 'R') {
      penUp = true;
      continue;
    }
    const double x = (g.points[i] - 'R' - g.left) * s;
    // Flips y to grow upwards: 'F' is 12 below 'R', so 9 + 12 = 21 units, which a capHeight of 36
    // scales to 36.
    const double y = (hersheyBaseline - (g.points[i + 1] - 'R')) * s;
    shape.push_back({penUp ? StrokePen::Move : StrokePen::Line, x, y});
    penUp = false;
  }
  return shape;
}

} // namespace FontGen
