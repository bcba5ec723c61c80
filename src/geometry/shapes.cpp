/*
 * Turns circles, ellipses, rings, lines, pads, splines and thick arcs into polygons with integer
 * corners, written into memory the caller provides. For curves, a tolerance mode and a radius
 * first give a vertex count, and the builders then place their points by it. Several shapes start
 * from SetCircle, whose clockwise point order lets them move whole runs of points to the end of a
 * line or the corners of a pad. BuildArcContour composes a thick arc in a per-thread scratch
 * block, measures it, thins it out if it is too large and copies the result to the caller.
 */
#include "geometry/shapes.h"

#include "cstools.h"
#include "geometry/spline.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

namespace shape_outlines {

constexpr double TwoPi = 2 * M_PI;

// Entry n: 1 / cos(pi / n) - 1, the relative gap between the circumscribed and the
// inscribed radius of a regular n-gon. Built once, read-only afterwards, so worker
// threads may share it.
const std::array<double, 257>& VertexErrorTable()
{
  static const std::array<double, 257> table = [] {
    std::array<double, 257> t{};
    // Entries below 8 stay zero and are not looked up. From 8 on the values fall as n grows, which
    // the bisection in FullCircleCount relies on.
    for (int n = 8; n <= 256; ++n)
      t[size_t(n)] = 1.0 / std::cos(M_PI / n) - 1.0;
    return t;
  }();
  return table;
}

// The table is filled before anything else runs, not on the first curve.
const bool vertexTableReady = !VertexErrorTable().empty();

int FullCircleCount(double radius, int mode)
{
  double deviation;
  double r = radius;
  if (mode >= 0) {
    // A quality number replaces the real radius, so the count no longer depends on the size of the
    // circle.
    deviation = 1;
    r = 2.0 * mode;
  } else if (mode == -2 || mode == -3) {
    deviation = 16000;
  } else if (mode == -4) {
    deviation = 1600;
  } else {
    deviation = 320;
  }
  const auto& table = VertexErrorTable();
  // The negated test also catches NaN. Quality numbers up to 6 end here: 1 / 12 = 0.083 is above
  // table[8] = 0.082.
  if (!(r > 0) || deviation / r > table[8])
    return 8;
  const double limit = deviation / r;
  int lo = 8;
  int hi = 256;
  // hi is the smallest count found to keep the limit, or 256 if none below does. Quality 10 gives
  // the limit 1 / 20 = 0.05; entry 10 is 0.051 and entry 11 is 0.042, so 11 is returned.
  while (hi - lo > 1) {
    const int mid = (lo + hi) / 2;
    if (table[size_t(mid)] > limit)
      lo = mid;
    else
      hi = mid;
  }
  return hi;
}

struct ArcPoint {
  double x;
  double y;
};

// The points of a clockwise half circle as SetCircle places them (circumscribed,
// half a step before `start`), at most `limit` of them.
void AppendHalfCircle(cContour* contour, double cx, double cy, double radius, double start,
                      int mode, int limit)
{
  const int32_t diameter = std::max(4, RoundToInt(2 * radius));
  int m = FullCircleCount(diameter >> 1, mode);
  // The same rounding as in SetCircle, so that m / 2 matches the points it will write: 11 becomes
  // 16, 8 stays 8.
  m = 8 * ((m - 1) / 8 + 1);
  if (m / 2 <= limit) {
    // 256 vertices at most, plus the closing point and terminator.
    int64_t scratch[260];
    auto* circle = reinterpret_cast<cContour*>(scratch);
    circle->count = 0;
    circle->flags = 0;
    circle->SetCircle(0, 0, diameter, mode, start, 0);
    // The first half of SetCircle's points runs clockwise from start. The centre is added before
    // rounding, so its fraction still counts.
    for (int j = 0; j < m / 2; ++j) {
      const tPoint p = circle->GetPoint(j);
      contour->AddPoint(RoundToInt(cx + p.x), RoundToInt(cy + p.y));
    }
    return;
  }
  // The minimum of 8 vertices wins over a limit below 4, so limit 1 still writes four points;
  // limit 10 gives m = 16 and eight points. Here limit is below 128, so doubling it cannot
  // overflow.
  m = std::max(8, 8 * ((2 * limit) / 8));
  const double step = TwoPi / m;
  const double vertexRadius = (diameter / 2.0) / std::cos(step / 2);
  for (int j = 0; j < m / 2; ++j) {
    const double a = start - step / 2 - j * step;
    contour->AddPoint(RoundToInt(cx + vertexRadius * std::cos(a)),
                      RoundToInt(cy + vertexRadius * std::sin(a)));
  }
}

// AddArcPoints with an upper bound on the number of segments.
void AppendArc(cContour* contour, double cx, double cy, double radius, double start, int mode,
               double sweep, int limit)
{
  // A negative sweep stands for the last part of the clockwise half turn from start: the new start
  // is shifted so that the arc still ends at the old start - pi. The end cap in WriteArcBand needs
  // this.
  if (sweep < 0) {
    sweep = -sweep;
    start -= M_PI - sweep;
  }
  // Callers pass the constant M_PI itself for a half circle, so the exact comparison finds it.
  // Other sweeps put their points on the circle instead of around it.
  if (sweep == M_PI) {
    AppendHalfCircle(contour, cx, cy, radius, start, mode, limit);
    return;
  }
  int n = GetCircleVertexCount(radius, mode, sweep);
  if (n < 0)
    return;
  // The limit has to be 1 or more, because n divides the sweep below.
  n = std::min(n, limit);
  for (int k = 0; k <= n; ++k) {
    const double a = start - k * sweep / n;
    contour->AddPoint(RoundToInt(cx + radius * std::cos(a)), RoundToInt(cy + radius * std::sin(a)));
  }
}

int ScaledMode(int mode, double radius, double centreRadius)
{
  if (mode < 0)
    return mode;
  // Scaling the quality number with the radius keeps the absolute deviation alike on both sides of
  // a band: 20 at centre radius 100 becomes 30 at 150 and 10 at 50.
  return int(std::trunc(radius / centreRadius * mode));
}

// The input of one band: centre, centre-line radius r, half width t, grow distance u and the
// angles in radians. WriteArcBand leaves it unchanged, so the band can be written again with
// another limit.
struct ArcBand {
  double cx, cy, r, t, u, start, sweep;
  bool separate, roundCaps;
  int arcMode, capMode;
};

int32_t RecordsUsed(const cContour* list)
{
  // Counts a header record and the points per contour, but not the terminator at the end of the
  // list.
  int32_t records = 0;
  for (const cContour* c = list; !c->IsTerminator(); c = c->Next())
    records += c->GetCount() + 1;
  return records;
}

// Writes the band with every arc and cap limited to `limit` segments; returns the
// terminator.
cContour* WriteArcBand(cContour* out, const ArcBand& band, int limit)
{
  double t = band.t;
  double u = band.u;
  if (t + u < 2)
    t = 2 - u;
  // Caps are drawn when u is not zero. Moving the whole half thickness into u turns them on and
  // leaves the radii as they are; a grow distance alone brings caps too.
  if (band.roundCaps) {
    u = t + u;
    t = 0;
  }
  const double r = band.r;
  const double w = r - t - u;
  const double innerRadius = std::max(0.0, w);
  const double outerRadius = r + t + u;
  const double capRadius = t + u;
  // AddPoint appends behind count, and the block may still hold the previous arc.
  out->count = 0;
  out->flags = 0;
  // A full turn has no ends, so caps and the segment limit play no part here.
  if (band.sweep >= TwoPi) {
    const int32_t a = RoundToInt(innerRadius);
    const int32_t b = RoundToInt(outerRadius);
    return out->SetRing(RoundToInt(band.cx), RoundToInt(band.cy), a, a, b, b, band.separate, -1);
  }
  const double start = band.start;
  const double sweep = band.sweep;
  const double end = start + sweep;
  const int outerCount =
      std::min(limit, GetCircleVertexCount(outerRadius, ScaledMode(band.arcMode, outerRadius, r), sweep));
  const int innerCount =
      std::min(limit, GetCircleVertexCount(innerRadius, ScaledMode(band.arcMode, innerRadius, r), sweep));
  const double outerStep = sweep / outerCount;
  // The corners lie outside the outer circle so that the edges touch it rather than cut into the
  // band.
  const double vertexRadius = outerRadius / std::cos(outerStep / 2);
  const int capMode = band.capMode < 0 ? band.capMode : band.capMode / 2;
  const bool caps = u != 0;
  const double sx = band.cx + r * std::cos(start), sy = band.cy + r * std::sin(start);
  const double ex = band.cx + r * std::cos(end), ey = band.cy + r * std::sin(end);

  // Outer angles from the end back to the start: half steps next to both ends.
  std::vector<double> angles;
  std::vector<double> radii;
  angles.push_back(end);
  radii.push_back(outerRadius);
  // A sweep from 0 to 90 degrees in three steps gives 90, 75, 45, 15 and 0. The two ends sit on
  // the circle itself, and their half-step neighbours make the first and last edge tangent there.
  for (int k = 0; k < outerCount; ++k) {
    angles.push_back(end - (k + 0.5) * outerStep);
    radii.push_back(vertexRadius);
  }
  angles.push_back(start);
  radii.push_back(outerRadius);

  auto polar = [&](double radius, double angle) {
    return tPoint(RoundToInt(band.cx + radius * std::cos(angle)),
                  RoundToInt(band.cy + radius * std::sin(angle)));
  };

  // One outline runs through the start cap, the inner side forwards, the end cap and the outer
  // side back. Each part begins where the one before it ends, so the order must stay.
  if (!band.separate) {
    cContour* c = out;
    double capSweep = M_PI;
    const bool sector = innerRadius == 0;
    if (sector && caps) {
      // Without an inner side the caps run into each other and are cut where their circles meet. q
      // is half the distance between the cap centres. For a half turn with r = 10 and cap radius
      // 20, q is 10, a1 is 60 degrees and a2 is 0, so each cap sweeps 120 degrees to the shared
      // point.
      const double q = r * std::sin(sweep / 2);
      const double a1 = q / capRadius < 1 ? std::acos(q / capRadius) : 0;
      const double a2 = r > 0 && q / r < 1 ? std::acos(q / r) : 0;
      capSweep = M_PI - (sweep >= M_PI ? a1 + a2 : a1 - a2);
    }
    tPoint setAside;
    bool fourthTaken = false;
    if (caps) {
      AppendArc(c, sx, sy, capRadius, start, capMode, capSweep, limit);
      // The last point of a four-point start cap and the first of the end cap mark the same
      // meeting point. The former is set aside, and index 3 later receives the midpoint of both.
      if (sector && c->GetCount() == 4) {
        setAside = c->GetPoint(3);
        c->count = 3;
        fourthTaken = true;
      }
    }
    if (!sector) {
      for (int k = 0; k <= innerCount; ++k)
        c->AddPoint(polar(innerRadius, start + k * sweep / innerCount));
    } else if (!caps) {
      c->AddPoint(RoundToInt(band.cx), RoundToInt(band.cy));
    }
    if (caps) {
      AppendArc(c, ex, ey, capRadius, end + M_PI, capMode, -capSweep, limit);
      if (fourthTaken && c->GetCount() >= 4) {
        const tPoint p = c->GetPoint(3);
        c->SetPoint(3, (setAside.x + p.x) / 2, (setAside.y + p.y) / 2);
      }
    }
    for (size_t i = 0; i < angles.size(); ++i)
      c->AddPoint(polar(radii[i], angles[i]));
    return c->Close(-1);
  }

  cContour* c = out;
  // Writes a cap at c and moves c to the terminator, where the next contour begins. The point an
  // eighth of the radius behind the cap centre makes the cap overlap the neighbouring segment.
  auto capContour = [&](double cx, double cy, double from, double capSweepSigned,
                        double middle, tPoint endSide, tPoint otherSide) {
    c->count = 0;
    c->flags = 0;
    AppendArc(c, cx, cy, capRadius, from, capMode, capSweepSigned, limit);
    c->AddPoint(endSide);
    c->AddPoint(RoundToInt(cx - capRadius / 8 * std::cos(middle)),
                RoundToInt(cy - capRadius / 8 * std::sin(middle)));
    c->AddPoint(otherSide);
    c = c->Close(-1);
  };
  const tPoint centre(RoundToInt(band.cx), RoundToInt(band.cy));
  // Once the band reaches the centre, both inner corners of a segment fall on it and the quad
  // shrinks to a triangle.
  auto inner = [&](double angle) { return w > 0 ? polar(w, angle) : centre; };
  if (caps)
    capContour(ex, ey, end + M_PI, -M_PI, end + M_PI / 2, polar(outerRadius, end), inner(end));
  // Neighbouring segments share their sides: each side is worked out once.
  std::vector<tPoint> outerSides(angles.size()), innerSides(angles.size());
  for (size_t i = 0; i < angles.size(); ++i) {
    outerSides[i] = polar(radii[i], angles[i]);
    innerSides[i] = inner(angles[i]);
  }
  for (size_t i = 0; i + 1 < angles.size(); ++i) {
    c->count = 0;
    c->flags = 0;
    c->AddPoint(innerSides[i]);
    c->AddPoint(outerSides[i]);
    c->AddPoint(outerSides[i + 1]);
    c->AddPoint(innerSides[i + 1]);
    c = c->Close(-1);
  }
  if (caps)
    capContour(sx, sy, start, M_PI, start - M_PI / 2, inner(start), polar(outerRadius, start));
  return c;
}

} // namespace shape_outlines

using namespace shape_outlines;

int GetOutlineToleranceMode(int options)
{
  int mode = tmFine;
  // Clearing bit 0 of -1 gives -2, and clearing bit 1 as well gives -4. Option 0x8 without 0x4 has
  // no effect.
  if (options & 0x4) {
    mode &= ~1;
    if (options & 0x8)
      mode &= ~2;
  }
  return mode;
}

int GetCircleVertexCount(double radius, int mode)
{
  return FullCircleCount(radius, mode);
}

int GetCircleVertexCount(double radius, int mode, double sweep)
{
  const int n = FullCircleCount(radius, mode);
  // The added 1 leaves even the shortest arc one segment. With 16 vertices per circle, a quarter
  // turn gets 1 + 4 = 5.
  return 1 + int(std::trunc(n * sweep / TwoPi));
}

cContour* cContour::SetCircle(int32_t x, int32_t y, int32_t diameter, int mode, double start,
                              int multiple)
{
  if (diameter < 4)
    diameter = 4;
  int n = GetCircleVertexCount(diameter >> 1, mode);
  if (multiple > 0)
    n = (n + multiple - 1) / multiple * multiple;
  const int m = 8 * ((n - 1) / 8 + 1);
  const double step = TwoPi / m;
  const double vertexRadius = (diameter / 2.0) / std::cos(step / 2);
  // One quarter is computed and the other three follow by swapping and negating integers, so the
  // circle is exactly symmetric; m must divide by 4 for this. Point j ends up at start - step / 2
  // - j * step, an order that the builders which shift runs of points depend on.
  for (int k = 0; k < m / 4; ++k) {
    const double a = start + step / 2 + k * step;
    const int32_t u = RoundToInt(vertexRadius * std::cos(a));
    const int32_t v = RoundToInt(vertexRadius * std::sin(a));
    SetPoint(m - 1 - k, x + u, y + v);
    SetPoint(m / 4 * 3 - 1 - k, x - v, y + u);
    SetPoint(m / 2 - 1 - k, x - u, y - v);
    SetPoint(m / 4 - 1 - k, x + v, y - u);
  }
  return Close(m);
}

cContour* cContour::SetEllipse(int32_t x, int32_t y, int32_t radiusX, int32_t radiusY, int mode)
{
  const int n = GetCircleVertexCount(radiusX, mode);
  for (int i = 0; i < n; ++i) {
    const double a = TwoPi * i / n;
    // The corners lie on the ellipse, starting at its leftmost point and going over the top.
    // radiusX alone sets their number.
    SetPoint(i, x - RoundToInt(radiusX * std::cos(a)), y + RoundToInt(radiusY * std::sin(a)));
  }
  return Close(n);
}

cContour* cContour::SetRing(int32_t x, int32_t y, int32_t innerX, int32_t innerY, int32_t outerX,
                            int32_t outerY, bool separateQuads, int mode)
{
  const int n = GetCircleVertexCount(outerX, mode);
  const double step = TwoPi / n;
  auto at = [&](double rx, double ry, int i, int sign) {
    // Index n maps to angle 0, so the last quad ends on exactly the corners the first one began
    // with.
    const double a = i == n ? 0 : i * step;
    return tPoint(x + sign * RoundToInt(rx * std::cos(a)), y + RoundToInt(ry * std::sin(a)));
  };
  if (separateQuads && innerX > 0) {
    cContour* c = this;
    for (int i = 0; i < n; ++i) {
      const tPoint quad[5] = {at(innerX, innerY, i, 1), at(innerX, innerY, i + 1, 1),
                              at(outerX, outerY, i + 1, 1), at(outerX, outerY, i, 1),
                              at(innerX, innerY, i, 1)};
      for (int k = 0; k < 5; ++k)
        c->SetPoint(k, quad[k].x, quad[k].y);
      c->count = 5;
      c = c->Terminate();
    }
    return c;
  }
  int index = 0;
  for (int i = 0; i < n; ++i) {
    const tPoint p = at(outerX, outerY, i, -1);
    SetPoint(index++, p.x, p.y);
  }
  const tPoint firstOuter = at(outerX, outerY, 0, -1);
  SetPoint(index++, firstOuter.x, firstOuter.y);
  // A seam leads from the first outer point to the inner loop and back again, so a single contour
  // of 2n + 3 points holds both loops.
  if (innerX > 0) {
    for (int i = 0; i < n; ++i) {
      const tPoint p = at(innerX, innerY, i, -1);
      SetPoint(index++, p.x, p.y);
    }
    const tPoint firstInner = at(innerX, innerY, 0, -1);
    SetPoint(index++, firstInner.x, firstInner.y);
    SetPoint(index++, firstOuter.x, firstOuter.y);
  }
  count = index;
  return Terminate();
}

cContour* cContour::SetRoundedLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width,
                                   int mode)
{
  const bool same = x1 == x2 && y1 == y2;
  // Starting a quarter turn ahead of the line's direction puts the half circle that faces (x2, y2)
  // into the first m / 2 points, which are then moved there.
  const double angle = same ? 0 : std::atan2(double(y2) - y1, double(x2) - x1) + M_PI / 2;
  cContour* end = SetCircle(x1, y1, width, mode < 0 ? mode : mode / 2, angle, 0);
  if (same)
    return end;
  const int m = count - 1;
  const int32_t dx = x2 - x1;
  const int32_t dy = y2 - y1;
  for (int j = 0; j < m / 2; ++j) {
    const tPoint p = GetPoint(j);
    SetPoint(j, p.x + dx, p.y + dy);
  }
  // The closing point still holds point 0 from before the move.
  const tPoint first = GetPoint(0);
  SetPoint(m, first.x, first.y);
  return end;
}

cContour* cContour::SetPadShape(int32_t x, int32_t y, int32_t size, int32_t grow, cRotation rotation,
                                int mode, int32_t elongation, bool offset)
{
  const cRotation effective(uint16_t(rotation.GetEffectiveAngle() & 0xfff));
  const cTransformation turn(effective, 0, 0);
  const bool rotatedForm = elongation != 0 || (effective.word & 0x3ff) != 0;
  tPoint d;
  if (elongation != 0)
    d = turn.TransformPoint(tPoint(elongation / 2, 0));
  if (offset) {
    // Moving the centre by half the elongation leaves the middle of one end of the pad at the
    // given position.
    x += d.x;
    y += d.y;
  }
  auto corners = [&](int32_t s, bool rotated, tPoint out[8]) {
    const int32_t h = s / 2;
    // k is half the side of a regular octagon of width s: 100 gives h = 50 and k = 20.
    const int32_t k = int32_t(std::trunc(s * (M_SQRT2 - 1) / 2));
    if (!rotated) {
      const tPoint axis[8] = {{h, -k}, {k, -h}, {-k, -h}, {-h, -k}, {-h, k}, {-k, h}, {k, h}, {h, k}};
      std::copy(axis, axis + 8, out);
      return;
    }
    // Two corners are transformed and the rest are quarter turns of them, so rounding cannot make
    // the octagon lopsided. The shifts by d then pull the two halves apart along the elongation.
    const tPoint a = turn.TransformPoint(tPoint(h, k));
    const tPoint b = turn.TransformPoint(tPoint(k, h));
    out[7] = a;
    out[6] = b;
    out[5] = tPoint(-a.y, a.x);
    out[4] = tPoint(-b.y, b.x);
    out[3] = tPoint(-a.x, -a.y);
    out[2] = tPoint(-b.x, -b.y);
    out[1] = tPoint(a.y, -a.x);
    out[0] = tPoint(b.y, -b.x);
    for (int i : {0, 1, 6, 7})
      out[i] = tPoint(out[i].x + d.x, out[i].y + d.y);
    for (int i = 2; i <= 5; ++i)
      out[i] = tPoint(out[i].x - d.x, out[i].y - d.y);
  };
  tPoint corner[8];
  if (grow != 0 && mode < 0) {
    corners(size, true, corner);
    cContour* end = SetCircle(0, 0, 2 * grow, mode, effective.GetRadians(), 8);
    const int m = count - 1;
    for (int i = 0; i <= m; ++i) {
      // Each eighth of the circle moves to one corner and rounds it off. The closing point i = m
      // would give index 8, past the array, and belongs to corner 0.
      const tPoint c = corner[i == m ? 0 : i / (m / 8)];
      const tPoint p = GetPoint(i);
      SetPoint(i, p.x + c.x + x, p.y + c.y + y);
    }
    return end;
  }
  corners(size + 2 * grow, rotatedForm, corner);
  for (int i = 0; i < 8; ++i)
    SetPoint(i, x + corner[i].x, y + corner[i].y);
  return Close(8);
}

cContour* cContour::SetTransformedShape(int32_t x, int32_t y, int32_t width, int32_t height,
                                        int32_t grow, int roundness,
                                        const cTransformation& transformation, int mode)
{
  roundness &= 0xff;
  // Roundness is a percentage of half the shorter side: 400 by 200 with 50 gives a corner radius
  // of 50 and leaves a core of 300 by 100.
  const int32_t corner = int32_t(int64_t(std::min(width, height)) * roundness / 200);
  if (roundness > 0) {
    width -= 2 * corner;
    height -= 2 * corner;
  }
  const int32_t w = width / 2;
  const int32_t h = height / 2;
  cTransformation t = transformation;
  if (t.rotation.IsMirrored())
    t = cTransformation(cRotation(uint16_t(t.rotation.GetEffectiveAngle())), 0, 0);
  if (corner + grow > 0) {
    tPoint offsets[4] = {{w, -h}, {-w, -h}, {-w, h}, {w, h}};
    const bool identity = t.rotation.word == 0 && t.offsetX == t.originX && t.offsetY == t.originY;
    if (!identity)
      for (tPoint& p : offsets)
        p = t.TransformPoint(p);
    cContour* end = SetCircle(x, y, 2 * (corner + grow), mode, t.rotation.GetRadians(), 0);
    const int total = count;
    for (int i = 0; i < total; ++i) {
      // The offsets follow the clockwise quarters of the circle. With m = 16, total is 17 and a
      // quarter 4 points; the closing point 16 gives 4, which wraps to offset 0.
      const tPoint& o = offsets[(i / (total / 4)) % 4];
      const tPoint p = GetPoint(i);
      SetPoint(i, p.x + o.x, p.y + o.y);
    }
    return end;
  }
  const tPoint a = t.TransformPoint(tPoint(-w, h));
  const tPoint v = t.TransformPoint(tPoint(w, h));
  SetPoint(0, x - a.x, y - a.y);
  SetPoint(1, x - v.x, y - v.y);
  SetPoint(2, x + a.x, y + a.y);
  SetPoint(3, x + v.x, y + v.y);
  return Close(4);
}

void cContour::AddArcPoints(double x, double y, double radius, double start, int mode, double sweep)
{
  AppendArc(this, x, y, radius, start, mode, sweep, 1 << 30);
}

cContour* cContour::SetArcPolyline(double x, double y, double radiusX, double radiusY, double start,
                                   double sweep, int mode)
{
  // A sweep of zero or more gives n of at least 1, so the division below holds. The polyline stays
  // open, as no closing point is added.
  const int n = GetCircleVertexCount(radiusX, mode, sweep);
  for (int i = 0; i <= n; ++i) {
    const double a = start + i * sweep / n;
    SetPoint(i, RoundToInt(radiusX * std::cos(a) + x), RoundToInt(radiusY * std::sin(a) + y));
  }
  count = n + 1;
  return Terminate();
}

cContour* cContour::SetSplineOutline(const tPoint controls[4], int32_t width, int mode,
                                     int32_t capacity)
{
  // The outline's vertex count follows from the union of the pieces, not from the mode.
  (void)mode;
  count = 0;
  flags = 0;
  tContourList outline;
  if (!GetSplineOutlineContour(controls, width, 0, outline, nullptr))
    return this;
  // Header, points and terminator. An outline that does not fit leaves this contour empty, just
  // like one that cannot be built.
  const int32_t records = outline->GetCount() + 2;
  if (records > capacity)
    return this;
  std::copy_n(reinterpret_cast<const int64_t*>(outline.get()), records,
              reinterpret_cast<int64_t*>(this));
  return this;
}

cContour* BuildArcContour(cContour* out, int32_t capacity, double x, double y, double radius,
                          double halfWidth, double grow, double start, double sweep,
                          bool separateSegments, bool roundCaps, int arcMode, int capMode)
{
  const ArcBand band{x, y, radius, halfWidth, grow, start, sweep, separateSegments, roundCaps, arcMode, capMode};
  // One record is for the terminator and one stays spare. At full count, 257 separate segments
  // take 1542 records and two caps of 128 arc points 133 each, 1808 in all.
  const int32_t allowed = std::max(0, capacity - 2);
  // The worst case of any segment limit fits in this scratch: rings and bands of at most
  // 257 segments of six records each, and two caps. It is kept: text strokes build
  // thousands of arcs, and clearing 32 KB for each costs more than the arc.
  thread_local std::vector<int64_t> scratch(4096);
  auto* work = reinterpret_cast<cContour*>(scratch.data());
  WriteArcBand(work, band, 1 << 30);
  int32_t used = RecordsUsed(work);
  if (used > allowed) {
    std::fprintf(stderr, "Out of memory in MPAF (allocated: %d, used: %d) (%f %f) [%f]\n", int(allowed),
                 int(used), x, y, radius / 320.0);
    // Fewer segments until the outline fits the caller's block.
    for (int limit = 128; used > allowed && limit >= 1; limit /= 2) {
      WriteArcBand(work, band, limit);
      used = RecordsUsed(work);
    }
    // Rings ignore the limit and caps keep at least four points, so even limit 1 can be too large
    // for a small block. The caller then gets an empty contour.
    if (used > allowed) {
      out->count = 0;
      out->flags = 0;
      return out;
    }
  }
  // The extra record is the terminator, which RecordsUsed leaves out.
  std::copy(scratch.begin(), scratch.begin() + used + 1, reinterpret_cast<int64_t*>(out));
  return reinterpret_cast<cContour*>(reinterpret_cast<int64_t*>(out) + used);
}
