// Glyph shapes as the font generator builds them: strokes in font units (x to the right,
// y up, baseline at 0) with the four stroke kinds of the pen model, plus the operations
// that combine shapes (transforms, appending, bounds).
#pragma once

#include "font/strokepen.h"

#include <string>
#include <vector>

namespace FontGen {

struct Stroke
{
  int kind; // StrokePen::Kind
  double x, y;
};

using Shape = std::vector<Stroke>;

struct Bounds
{
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool empty = true;
  double Width() const { return empty ? 0 : x1 - x0; }
  double Height() const { return empty ? 0 : y1 - y0; }
  void Add(double x, double y);
};

// Parses the compact notation used for hand-made glyphs: "M0,0 L12,36 A16,16 D16,0",
// M move, L line, A tangent arc, D direction. Throws std::runtime_error on bad text.
Shape ParseShape(const std::string &text);

// Bounds of every stroke point and of the drawn arcs.
Bounds ShapeBounds(const Shape &shape);
// Bounds of the ink only (what lines and arcs draw).
Bounds InkBounds(const Shape &shape);
bool HasInk(const Shape &shape);

// x' = a x + b y + e, y' = c x + d y + f for every point.
Shape Transform(const Shape &shape, double a, double b, double c, double d, double e, double f);
Shape Translate(const Shape &shape, double dx, double dy);
Shape Scale(const Shape &shape, double sx, double sy);
void Append(Shape &to, const Shape &from);

} // namespace FontGen
