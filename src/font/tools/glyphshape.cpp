/*
 * Parses stroke text into shapes, measures them and maps their points. Strokes are stored as
 * written; curves are resolved only when StrokePen::Walk turns a shape into segments for the
 * bounds. Transform, which Translate and Scale call, returns a new shape, while Append changes its
 * first argument in place.
 */
#include "glyphshape.h"

#include <cstdio>
#include <sstream>
#include <stdexcept>

namespace FontGen {

void Bounds::Add(double x, double y)
{
  // The first point replaces the zeros, which would otherwise pull the origin into the box.
  if (empty) {
    x0 = x1 = x;
    y0 = y1 = y;
    empty = false;
    return;
  }
  x0 = std::min(x0, x);
  x1 = std::max(x1, x);
  y0 = std::min(y0, y);
  y1 = std::max(y1, y);
}

Shape ParseShape(const std::string &text)
{
  Shape shape;
  std::istringstream in(text);
  std::string token;
  while (in >> token) {
    int kind;
    switch (token[0]) {
    case 'M': kind = StrokePen::Move; break;
    case 'L': kind = StrokePen::Line; break;
    case 'A': kind = StrokePen::Arc; break;
    case 'D': kind = StrokePen::Direction; break;
    default: throw std::runtime_error("bad stroke '" + token + "' in \"" + text + "\"");
    }
    double x, y;
    // Tokens end at white space, so "M0, 0" yields "M0,", which has one number and throws.
    if (std::sscanf(token.c_str() + 1, "%lf,%lf", &x, &y) != 2)
      throw std::runtime_error("bad point '" + token + "' in \"" + text + "\"");
    shape.push_back({kind, x, y});
  }
  return shape;
}

Bounds ShapeBounds(const Shape &shape)
{
  // An arc can bulge past its end points, while moves and direction points leave no ink, so both
  // sources are needed.
  Bounds b = InkBounds(shape);
  for (const Stroke &s : shape)
    b.Add(s.x, s.y);
  return b;
}

Bounds InkBounds(const Shape &shape)
{
  Bounds b;
  StrokePen::Walk(shape, [&b](const StrokePen::Segment &seg) {
    b.Add(seg.x0, seg.y0);
    b.Add(seg.x1, seg.y1);
  }, 0.02);
  return b;
}

bool HasInk(const Shape &shape)
{
  for (const Stroke &s : shape)
    if (s.kind == StrokePen::Line || s.kind == StrokePen::Arc)
      return true;
  return false;
}

Shape Transform(const Shape &shape, double a, double b, double c, double d, double e, double f)
{
  Shape out;
  out.reserve(shape.size());
  for (const Stroke &s : shape)
    out.push_back({s.kind, a * s.x + b * s.y + e, c * s.x + d * s.y + f});
  return out;
}

Shape Translate(const Shape &shape, double dx, double dy)
{
  return Transform(shape, 1, 0, 0, 1, dx, dy);
}

Shape Scale(const Shape &shape, double sx, double sy)
{
  return Transform(shape, sx, 0, 0, sy, 0, 0);
}

void Append(Shape &to, const Shape &from)
{
  to.insert(to.end(), from.begin(), from.end());
}

} // namespace FontGen
