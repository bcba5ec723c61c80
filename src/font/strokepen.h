// The pen of the stroke fonts: a position and a direction walked through the strokes of
// a glyph. A tangent arc is the arc that leaves the pen along its direction and ends at
// the target point; it is the only curve the fonts know. Header-only and free of Qt so
// that the font generator, the glyph sheet and the drawing devices share one geometry.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

namespace StrokePen {

// The circle of a tangent arc from P along D to Q. valid is false when no circle exists
// (D is zero or Q lies on the line through P along D); the stroke is then a straight line.
struct TangentArc
{
  bool valid = false;
  double cx = 0, cy = 0, radius = 0;
  double startAngle = 0; // radians, of P seen from the centre
  double sweep = 0;      // radians, positive counter-clockwise, 0 < |sweep| < 2 pi
  double endDx = 0, endDy = 0; // direction of travel at Q
};

inline TangentArc MakeTangentArc(double px, double py, double dx, double dy, double qx, double qy)
{
  TangentArc arc;
  const double cross = dx * (qy - py) - dy * (qx - px);
  const double length = std::hypot(dx, dy);
  if (length == 0 || cross == 0)
    return arc;
  const bool ccw = cross > 0;
  // Unit normal of D pointing to the side of Q.
  const double nx = ccw ? -dy / length : dy / length;
  const double ny = ccw ? dx / length : -dx / length;
  const double chordX = qx - px, chordY = qy - py;
  const double t = (chordX * chordX + chordY * chordY) / (2 * (nx * chordX + ny * chordY));
  arc.valid = true;
  arc.cx = px + nx * t;
  arc.cy = py + ny * t;
  arc.radius = std::fabs(t);
  arc.startAngle = std::atan2(py - arc.cy, px - arc.cx);
  const double endAngle = std::atan2(qy - arc.cy, qx - arc.cx);
  const double twoPi = 2 * M_PI;
  double sweep = ccw ? endAngle - arc.startAngle : arc.startAngle - endAngle;
  sweep = std::fmod(sweep, twoPi);
  if (sweep <= 0)
    sweep += twoPi;
  arc.sweep = ccw ? sweep : -sweep;
  const double rx = qx - arc.cx, ry = qy - arc.cy;
  arc.endDx = ccw ? -ry : ry;
  arc.endDy = ccw ? rx : -rx;
  return arc;
}

// Stroke kinds as the glyph table encodes them in the two high bits of a pair.
enum Kind { Move = 0, Line = 1, Arc = 2, Direction = 3 };

struct Segment
{
  double x0, y0, x1, y1;
};

// Walks strokes with the pen model and hands every drawn piece to the callback as
// straight segments, arcs flattened to steps of at most maxStepRadians. Used for ink
// bounds and for rendering; devices that draw true arcs use MakeTangentArc directly.
template <class Stroke, class Callback>
void Walk(const std::vector<Stroke> &strokes, Callback &&callback, double maxStepRadians = 0.1)
{
  double px = 0, py = 0, dx = 0, dy = 0;
  for (const Stroke &s : strokes) {
    switch (s.kind) {
    case Move:
      px = s.x; py = s.y;
      break;
    case Direction:
      dx = s.x - px; dy = s.y - py;
      px = s.x; py = s.y;
      break;
    case Line:
      callback(Segment{px, py, double(s.x), double(s.y)});
      dx = s.x - px; dy = s.y - py;
      px = s.x; py = s.y;
      break;
    case Arc: {
      const TangentArc arc = MakeTangentArc(px, py, dx, dy, s.x, s.y);
      if (!arc.valid) {
        callback(Segment{px, py, double(s.x), double(s.y)});
      } else {
        const int steps = std::max(1, int(std::ceil(std::fabs(arc.sweep) / maxStepRadians)));
        double lx = px, ly = py;
        for (int i = 1; i <= steps; ++i) {
          const double a = arc.startAngle + arc.sweep * i / steps;
          const double x = i == steps ? double(s.x) : arc.cx + arc.radius * std::cos(a);
          const double y = i == steps ? double(s.y) : arc.cy + arc.radius * std::sin(a);
          callback(Segment{lx, ly, x, y});
          lx = x; ly = y;
        }
        dx = arc.endDx; dy = arc.endDy;
      }
      px = s.x; py = s.y;
      break;
    }
    }
  }
}

} // namespace StrokePen
