/*
 * Turns three stored points, a type and some line and text settings into the lines, arc, arrows
 * and value of a dimension, and lets it be placed, edited, picked and saved. Decompose does the
 * drawing: GetPoints applies a pending drag, Measure turns the result into a frame where the
 * measured direction is horizontal, and cBuilder maps the pieces back and sends them to object
 * lists or a plot device. Bounding box, visitors and plotting go through it, so they agree on the
 * shape. Normalize moves the point that depends on the others to its standard place, and the edits
 * that can shift it call it within their undo step.
 */
#include "model/o_dimension.h"

#include "UI/Inspector/PropertySet.h"
#include "commands/d_dimension.h"
#include "cstools.h"
#include "font/textlayout.h"
#include "geometry/decomposer.h"
#include "geometry/geomutils.h"
#include "geometry/units.h"
#include "model/o_circle.h"
#include "model/o_drawin.h"
#include "model/o_frame.h"
#include "model/o_hole.h"
#include "model/o_smd.h"
#include "model/o_text.h"
#include "model/o_wire.h"
#include "model/parsexml.h"
#include "model/picklist.h"
#include "model/properties.h"
#include "output/anyplotdevice.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

// The position in this table is the dtype value, so the order must follow the dt enumeration;
// reading and writing XML both use it. The closing null marks its end.
const char* const DimensionTypeNames[] = {"parallel", "horizontal", "vertical", "radius",
                                          "diameter", "angle",      "leader",   nullptr};

namespace DimensionDetail {

// Rounds halves upwards: 12.25 with one decimal gives floor(122.5 + 0.5) / 10 = 12.3.
double RoundToDecimals(double value, int decimals)
{
  const double scale = std::pow(10.0, decimals);
  return std::floor(value * scale + 0.5) / scale;
}

// The frame in which the measured direction is horizontal and the value reads upright.
struct tMeasure {
  cAngleTransformation frame; // local to drawing
  tPoint local[3];
  double value = 0;
  int side = 0;
};

// Turns a point about the drawing origin, counter-clockwise for positive degrees. The result is in
// whole units again, so turning there and back can miss the start by a unit.
tPoint Turn(tPoint p, double degrees)
{
  cAngleTransformation turn;
  turn.angle = degrees;
  turn.UpdateSinCos();
  tPoint out;
  turn.TransformPoint(p.x, p.y, out.x, out.y);
  return out;
}

// Finds the frame, the three points in it, the measured value and the side. The frame's angle
// stays within a quarter turn of zero either way, which keeps the text from standing upside down.
// The value is in drawing units, or in degrees for an angle.
tMeasure Measure(int type, const tPoint p[3])
{
  tMeasure m;
  if (type == oDimension::dtAngle) {
    const double k = AngleOfVectorDeg(double(p[1].x) - p[0].x, double(p[1].y) - p[0].y);
    const double a = AngleOfVectorDeg(double(p[2].x) - p[0].x, double(p[2].y) - p[0].y);
    // The bisector of the two legs, counter-clockwise from point 2 to point 3. When that sweep
    // passes zero the plain mean points the wrong way: legs at 350 and 10 degrees average to 180,
    // and the half turn makes it 360.
    double l = (k + a) / 2;
    if (k > a)
      l += 180;
    if (l > 360)
      l -= 360;
    // Turns the bisector straight up when it lies in the upper half, otherwise straight down. Legs
    // at 0 and 90 degrees have the bisector 45 and are turned by 45, to 45 and 135, so they mirror
    // each other about the vertical axis. Decompose and Normalize rely on that symmetry.
    const double q = l <= 90 ? 90 : l <= 180 ? 450 : l <= 270 ? 270 : 630;
    for (int i = 0; i < 3; ++i)
      m.local[i] = Turn(tPoint(p[i].x - p[0].x, p[i].y - p[0].y), q - l);
    // The vertex, point 1, is the local origin of an angle; for the other types the frame only
    // turns, about the drawing origin.
    m.frame.offsetX = p[0].x, m.frame.offsetY = p[0].y;
    m.frame.angle = 360 - (q - l);
    m.value = a - k < 0 ? a - k + 360 : a - k;
    m.side = l <= 180 ? 1 : -1;
  } else {
    // The differences are taken in 64 bits because two far apart 32-bit coordinates can differ by
    // more than 32 bits hold.
    const int64_t dx = int64_t(p[1].x) - p[0].x, dy = int64_t(p[1].y) - p[0].y;
    double beta = 0;
    // A dimension without extent in its own direction is measured in the other one: a vertical one
    // with equal y values shows the x distance, and a horizontal one with equal x values falls
    // through to the y distance.
    if ((type == oDimension::dtHorizontal || dy == 0) && dx != 0) {
      m.value = double(std::llabs(dx));
    } else if (type == oDimension::dtVertical || dx == 0) {
      beta = 270;
      m.value = double(std::llabs(dy));
    } else {
      const double alpha = AngleOfVectorDeg(double(dx), double(dy));
      // Turns the measured direction to 0 degrees when it points right and to 180 when it points
      // left. A direction of 45 gives beta 315 and a frame at 45; a direction of 135 gives beta 45
      // and a frame at 315, with point 2 on the left.
      beta = alpha < 90 || alpha > 270 ? 360 - alpha : alpha >= 180 ? 540 - alpha : 180 - alpha;
      m.value = std::sqrt(double(dx) * dx + double(dy) * dy);
    }
    for (int i = 0; i < 3; ++i)
      m.local[i] = beta == 0 ? p[i] : Turn(p[i], beta);
    m.frame.angle = beta == 0 ? 0 : 360 - beta;
    // Tells whether point 2 lies right (1) or left (-1) of point 1 in the frame; the offsets of
    // arrows and lines are multiplied by it.
    m.side = Sign(int64_t(m.local[1].x) - m.local[0].x);
  }
  m.frame.UpdateSinCos();
  return m;
}

// Widths and text sizes near the file limit put arrows and text far out: the local
// coordinates may exceed 32 bits, and the drawn points are held to the drawing area
// rather than wrapping to the other side.
tPoint Map(const cAngleTransformation& frame, int64_t u, int64_t v)
{
  double x = 0, y = 0;
  frame.TransformPointF(double(u), double(v), x, y);
  const auto limit = [](double value) {
    return RoundToInt(std::clamp(value, -double(DrawingAreaLimit), double(DrawingAreaLimit)));
  };
  return tPoint(limit(x), limit(y));
}

// Sends the generated lines, arc, arrows and text to their destinations. Each local
// point is mapped by a frame and then, unless the marked points were moved already,
// by the transformation of the call.
class cBuilder
{
public:
  // Keeps references to the dimension and the transformation, so both must outlive the builder.
  // Any point mark counts as moved, since GetPoints has then applied the transformation to the
  // points already and a second pass would move them twice.
  cBuilder(const oDimension& dimension, cObjectList* wires, cObjectList* texts, AnyPlotDevice* device,
           const cTransformation& transformation, int layer)
      : dimension(dimension), wires(wires), texts(texts), device(device), transformation(transformation),
        moved(dimension.HasFlags(0xF0)), layer(layer)
  {
  }

  tPoint Place(tPoint p) const
  {
    if (!moved)
      transformation.TransformPoint(p.x, p.y);
    return p;
  }
  tPoint Place(const cAngleTransformation& frame, int64_t u, int64_t v) const { return Place(Map(frame, u, v)); }

  void Line(tPoint a, tPoint b, int32_t lineWidth) const
  {
    DrawGeneratedLine(wires, device, const_cast<oDimension*>(&dimension), Place(a), Place(b), lineWidth, layer);
  }
  void Line(const cAngleTransformation& frame, int64_t ax, int64_t ay, int64_t bx, int64_t by,
            int32_t lineWidth) const
  {
    Line(Map(frame, ax, ay), Map(frame, bx, by), lineWidth);
  }

  // A counter-clockwise arc about the local origin from a to b.
  void Arc(const cAngleTransformation& frame, tPoint a, tPoint b, int32_t lineWidth) const
  {
    const tPoint start = Place(frame, a.x, a.y), end = Place(frame, b.x, b.y), centre = Place(frame, 0, 0);
    // A mirroring transformation turns the arc's sense.
    const bool ccw = moved || !transformation.rotation.IsMirrored();
    if (device) {
      double from, to, radius;
      GetArcAngles(start.x, start.y, end.x, end.y, centre.x, centre.y, ccw, from, to, &radius, false);
      if (ccw)
        device->Arc(centre.x, centre.y, radius, lineWidth, from, to - from, 1, uint16_t(layer));
      else
        device->Arc(centre.x, centre.y, radius, lineWidth, to, from - to, 1, uint16_t(layer));
    }
    if (wires) {
      auto* wire = new oWire(const_cast<oDimension*>(&dimension));
      wire->SetArcByCenter(start.x, start.y, end.x, end.y, centre.x, centre.y, lineWidth, layer, 0, ccw ? 1 : 0,
                           true);
      wires->InsertBefore(wire, nullptr);
    }
  }

  // An arrow in the frame: tip, corners at baseX and ±h across, filled by lines from
  // the tip to the base while the fill stays inside.
  void Arrow(const cAngleTransformation& frame, int64_t tipX, int64_t tipY, int64_t baseX, int32_t lineWidth,
             int32_t h, const tPoint* exactTip = nullptr) const
  {
    // A leader passes its exact first point, because a tip turned into the frame and back could be
    // rounded away from the end of the leader's line.
    const tPoint tip = exactTip ? *exactTip : Map(frame, tipX, tipY);
    const tPoint c1 = Map(frame, baseX, tipY + h), c2 = Map(frame, baseX, tipY - h);
    Line(tip, c1, lineWidth);
    Line(c1, c2, lineWidth);
    Line(c2, tip, lineWidth);
    if (lineWidth == 0 || lineWidth >= h)
      return;
    // The lower limit on the step keeps thin lines from producing a great number of fill lines.
    // With a width of 100000, h is about 245569 and the loop runs for 100000 and 200000, which
    // gives four fill lines.
    const int32_t step = std::max(lineWidth, 16000);
    for (int64_t fill = lineWidth; fill < h; fill += step) {
      Line(tip, Map(frame, baseX, tipY + fill), lineWidth);
      Line(tip, Map(frame, baseX, tipY - fill), lineWidth);
    }
  }

  void Text(const QString& value, tPoint at, cRotation rotation, int32_t size, int ratio) const
  {
    cRotation turned = rotation;
    turned.Concatenate(transformation.rotation);
    DrawGeneratedText(texts, device, const_cast<oDimension*>(&dimension), value,
                      cTransformation(turned, Place(at).x, Place(at).y), size, ratio, layer, alBottomLeft);
  }

private:
  const oDimension& dimension;
  cObjectList* wires;
  cObjectList* texts;
  AnyPlotDevice* device;
  const cTransformation& transformation;
  bool moved;
  int layer;
};

} // namespace DimensionDetail

using namespace DimensionDetail;

void oDimension::SetPoints(tPoint p1, tPoint p2, tPoint p3)
{
  x1 = p1.x, y1 = p1.y, x2 = p2.x, y2 = p2.y, x3 = p3.x, y3 = p3.y;
}

tPoint oDimension::GetPoint(int index) const
{
  return index == 0 ? tPoint(x1, y1) : index == 1 ? tPoint(x2, y2) : tPoint(x3, y3);
}

void oDimension::SetLines(int32_t aWidth, int32_t aExtWidth, int32_t aExtLength, int32_t aExtOffset)
{
  width = aWidth, extwidth = aExtWidth, extlength = aExtLength, extoffset = aExtOffset;
}

void oDimension::SetUnit(int aUnit, bool aVisible, int aPrecision)
{
  unit = uint8_t(aUnit), visible = aVisible, precision = aPrecision;
}

// ---- construction ----

void oDimension::GetPoints(tPoint points[3], const cTransformation& transformation) const
{
  points[0] = tPoint(x1, y1), points[1] = tPoint(x2, y2), points[2] = tPoint(x3, y3);
  const bool m1 = HasFlags(0x10), m2 = HasFlags(0x20), m3 = HasFlags(0x40);
  if (!HasFlags(0xF0))
    return;
  if (m1)
    transformation.TransformPoint(points[0].x, points[0].y);
  if (m2)
    transformation.TransformPoint(points[1].x, points[1].y);
  const auto direction = [](tPoint from, tPoint to) {
    return AngleOfVectorDeg(double(to.x) - from.x, double(to.y) - from.y);
  };
  // Turns p about the centre by the angle through which `before` moved to `after`.
  const auto turnAlong = [&](tPoint p, tPoint centre, tPoint before, tPoint after) {
    const tPoint t = Turn(tPoint(p.x - centre.x, p.y - centre.y), direction(centre, after) - direction(centre, before));
    return tPoint(t.x + centre.x, t.y + centre.y);
  };
  // With just one end moved, the third point turns about the other end by the same angle, and its
  // own mark is not looked at. Ends (0,0) and (10,0) with point 3 at (5,2): moving point 2 to
  // (0,10) turns by 90 degrees and puts point 3 at (-2,5).
  if ((dtype == dtParallel || dtype == dtRadius || dtype == dtDiameter) && m1 != m2) {
    const int fixed = m1 ? 1 : 0, movedIndex = 1 - fixed;
    points[2] = turnAlong(points[2], points[fixed], GetPoint(movedIndex), points[movedIndex]);
  } else if (m3) {
    transformation.TransformPoint(points[2].x, points[2].y);
    // Dragging only the third point of a radius swings point 2 around the centre with it, so the
    // measured length stays as it was.
    if (dtype == dtRadius && !m1 && !m2)
      points[1] = turnAlong(points[1], points[0], tPoint(x3, y3), points[2]);
  }
}

QString oDimension::GetValueText() const
{
  // The identity leaves marked points where they are stored, so the text belongs to the stored
  // geometry and not to a drag in progress.
  tPoint p[3];
  GetPoints(p, IdentityTransformation);
  return FormatValue(Measure(dtype, p).value);
}

QString oDimension::FormatValue(double value) const
{
  if (dtype == dtAngle) {
    QString text = QString::number(RoundToDecimals(value, 1), 'f', 1);
    // Drops a zero decimal together with its point: "90.0" becomes "90" while "45.5" stays. Zeros
    // before the point are not touched, as the fixed format always has one digit after it.
    text.remove(QRegularExpression(QStringLiteral("\\.?0+$")));
    return text + QChar(0x00B0);
  }
  // A unit outside the table is shown in millimetres, so the two tables are never read past their
  // ends.
  const int u = unit < unitCount ? int(unit) : int(unitMm);
  // Lengths keep their trailing zeros, unlike angles, so the number of decimals shown is always
  // the precision.
  QString text = QString::number(RoundToDecimals(value / UnitFactors[u], precision), 'f', precision);
  if (visible)
    text += QLatin1String(UnitNames[u]);
  return text;
}

void oDimension::Decompose(cObjectList* wires, cObjectList* texts, AnyPlotDevice* device,
                           const cTransformation& transformation) const
{
  // A call without any destination draws nothing and normalizes the stored points instead, in
  // spite of the const. Callers that want the shape must pass a list or a device.
  if (!wires && !texts && !device) {
    const_cast<oDimension*>(this)->Normalize();
    return;
  }
  tPoint p[3];
  GetPoints(p, transformation);
  const tMeasure m = Measure(dtype, p);
  const cAngleTransformation& frame = m.frame;
  const int64_t lx1 = m.local[0].x, ly1 = m.local[0].y, lx2 = m.local[1].x, ly2 = m.local[1].y;
  const int64_t lx3 = m.local[2].x, ly3 = m.local[2].y;
  const int s = m.side;

  const QString valueText = FormatValue(m.value);
  // Zero for the extension width or length means automatic: the width of the dimension line, and
  // 15 times the extension width. The offset has no such rule; zero leaves no gap.
  const int64_t ew = extwidth ? extwidth : width;
  const int64_t el = extlength ? extlength : 15 * ew;
  const int64_t eo = extoffset;
  // An arrow is 20 line widths long and opens 7 degrees to each side, so h, half its base, is
  // about 2.46 widths. A zero width leaves arrows without size.
  const int64_t al = 20 * int64_t(width);
  const int32_t h = RoundToInt(double(al) * std::tan(7.0 * M_PI / 180.0));
  // The gap between the dimension line and the bottom of the text.
  const int64_t tg = width + textsize / 4;
  const int64_t hw = width / 2;
  const int64_t tw = MeasureTextWidth(valueText, textsize, textratio, tfProportional, false);
  const cDrawingSettings* settings = GetDrawingSettings();
  const bool mirroredText = settings && (settings->GetLayerInfo().flags[layer] & 0x10);
  // Half the text width, used to centre the text from its bottom left corner. It is negated for
  // mirrored text, which runs from its starting corner the other way.
  const int64_t o = mirroredText ? -tw / 2 : tw / 2;
  const int64_t d = std::llabs(lx2 - lx1);
  const int drawnLayer = transformation.rotation.IsMirrored() ? GetMirroredLayer(this, layer) : layer;
  const cBuilder out(*this, wires, texts, device, transformation, drawnLayer);
  const auto sign = [](int64_t v) { return v > 0 ? 1 : v < 0 ? -1 : 0; };

  // Extension lines.
  int64_t r = 0;
  if (dtype == dtAngle)
    r = int64_t(std::sqrt(double(lx3) * lx3 + double(ly3) * ly3));
  if (dtype == dtParallel || dtype == dtHorizontal || dtype == dtVertical || dtype == dtDiameter) {
    // The signs point from each measured point towards the dimension line. With the point at 0,
    // the dimension line at 1000, an offset of 100 and a length of 150, the extension line runs
    // from 100 to 1150; for a dimension line below the point everything is negated.
    const int d1 = sign(ly3 - ly1), d2 = sign(ly3 - ly2);
    out.Line(frame, lx1, ly1 + d1 * eo, lx1, ly3 + d1 * el, int32_t(ew));
    out.Line(frame, lx2, ly2 + d2 * eo, lx2, ly3 + d2 * el, int32_t(ew));
  } else if (dtype == dtAngle) {
    // Lengthens the leg beyond point 3 by el in its own direction: (-300,400) has r = 500, and
    // with el = 100 the leg ends at (-360,480). The other leg is its mirror image about the
    // bisector. A third point on the vertex gives r = 0, and the test avoids dividing by it.
    const int64_t ex = r ? RoundToInt(double(el) * lx3 / r) : 0, ey = r ? RoundToInt(double(el) * ly3 / r) : 0;
    out.Line(frame, 0, 0, -(lx3 + ex), ly3 + ey, int32_t(ew));
    out.Line(frame, 0, 0, lx3 + ex, ly3 + ey, int32_t(ew));
  }

  // The dimension line, and how far the text moves along it.
  int64_t shift = 0;
  bool reversed = false;
  // A radius is drawn outside the circle when point 3 lies beyond the rim or the value does not
  // fit between centre and rim with one text size to spare.
  const bool radiusOutside = dtype == dtRadius && (d < std::llabs(lx3 - lx1) || d < tw + textsize);
  if (radiusOutside) {
    out.Line(frame, lx2 + s * hw, ly2, lx2 + s * (tw + al), ly2, width);
    // Moves the text from the middle of the radius to beyond the rim, where it starts one arrow
    // length out; the line just drawn ends where the text ends.
    shift = s * (d / 2 + tw / 2 + al);
    reversed = true;
  } else if (dtype == dtLeader) {
    out.Line(p[0], p[1], width);
    out.Line(p[1], p[2], width);
  } else if (dtype == dtAngle) {
    out.Arc(frame, tPoint(int32_t(-lx3), int32_t(ly3)), tPoint(int32_t(lx3), int32_t(ly3)), width);
  } else if (tw + textsize < d) {
    // The line stops half its width short of both ends, so that its thickness does not reach over
    // the measured positions.
    out.Line(frame, lx1 + s * hw, ly3, lx2 - s * hw, ly3, width);
  } else {
    const int64_t a = std::min(lx1, lx2), b = std::max(lx1, lx2);
    // The value does not fit between the ends, so the line is drawn in two pieces outside them.
    // The text goes to the right in the frame, whichever end point 1 is: it covers b + al to b +
    // al + tw, and the right piece ends there too.
    out.Line(frame, a - hw, ly3, a - 2 * al, ly3, width);
    out.Line(frame, b + hw, ly3, b + tw + al, ly3, width);
    shift = d / 2 + tw / 2 + al;
    reversed = true;
  }

  // Arrows.
  const int64_t a = reversed ? -s * al : s * al, e = reversed ? -s * hw : s * hw;
  switch (dtype) {
  case dtRadius:
    out.Arrow(frame, lx2 - e, ly2, lx2 - a, width, h);
    break;
  case dtLeader:
    out.Arrow(frame, lx1, ly1, lx1 + s * al, width, h, &p[0]);
    break;
  case dtAngle: {
    // The arrows' bases lie on the arc a chord of one arrow length from their tips;
    // an arc shorter than that gets arrows square to its ends.
    const double ratio = r ? double(al) / (2.0 * double(r)) : 0;
    // Half the angle that a chord of one arrow length spans on the arc, which is also the angle
    // between chord and tangent. An arrow of 1000 on a radius of 1000 gives asin(0.5) = 30
    // degrees. The limit keeps asin within its range when the arrow is longer than the diameter.
    const double delta = ratio >= 1 ? 90 : std::asin(ratio) * 180 / M_PI;
    const double shown = RoundToDecimals(m.value, 1);
    cAngleTransformation bisector = frame;
    // Turns the upward axis of the frame from the bisector onto one leg; when the bisector points
    // down, half a turn is added first. The second arrow goes back by the whole angle to the other
    // leg: for 90 degrees they stand at +45 and -45 from the bisector.
    bisector.angle += shown / 2 + (s < 0 ? 180 : 0);
    bisector.UpdateSinCos();
    cAngleTransformation first = bisector;
    // Puts the local origin at the end of the arc, so the arrow's tip is simply (0, 0), and tilts
    // the arrow so that its base falls on the arc. The second arrow tilts the other way and has
    // its base at negative x.
    first.Move(-delta, 0, int32_t(r));
    out.Arrow(first, 0, 0, al, width, h);
    cAngleTransformation second = bisector;
    second.angle += 360 - shown;
    second.UpdateSinCos();
    second.Move(delta, 0, int32_t(r));
    out.Arrow(second, 0, 0, -al, width, h);
    break;
  }
  default:
    out.Arrow(frame, lx1 + e, ly3, lx1 + a, width, h);
    out.Arrow(frame, lx2 - e, ly3, lx2 - a, width, h);
    break;
  }

  // The value.
  if (dtype != dtLeader) {
    const int k = mirroredText ? -1 : 1;
    // Rotations count 4096 steps to a full turn, so 90 degrees become 1024. The mask brings a full
    // turn or a negative angle back into one turn.
    cRotation rotation(uint16_t(RoundToInt(k * frame.angle * 4096 / 360) & cRotation::AngleMask));
    if (mirroredText)
      rotation.word |= cRotation::MirrorBit;
    tPoint at;
    // The text sits above the lowest or highest point of the arc, so for an arc below the vertex
    // it lies between arc and vertex.
    if (dtype == dtAngle)
      at = Map(frame, -o, s >= 0 ? r + tg : -r + tg);
    else
      at = Map(frame, (lx1 + lx2) / 2 + shift - o, ly3 + tg);
    out.Text(valueText, at, rotation, textsize, textratio);
  }

  // The centre mark of a circle.
  if (dtype == dtRadius || dtype == dtDiameter) {
    // A diameter has no stored centre, so the middle of its ends is taken, with the sum in 64 bits
    // to avoid overflow.
    const tPoint c = dtype == dtRadius ? p[0]
                                       : tPoint(int32_t((int64_t(p[0].x) + p[1].x) / 2),
                                                int32_t((int64_t(p[0].y) + p[1].y) / 2));
    out.Line(tPoint(c.x, c.y - h), tPoint(c.x, c.y + h), int32_t(ew));
    out.Line(tPoint(c.x - h, c.y), tPoint(c.x + h, c.y), int32_t(ew));
  }
}

// Measures the stored points and rewrites the dependent one: point 3 for lengths, radius and
// diameter, point 2 for an angle. A leader has none. Changes to the points, the type or the width
// must come first, since the result is built from them.
void oDimension::Normalize()
{
  const tPoint p[3] = {tPoint(x1, y1), tPoint(x2, y2), tPoint(x3, y3)};
  const tMeasure m = Measure(dtype, p);
  const int64_t lx1 = m.local[0].x, lx2 = m.local[1].x, lx3 = m.local[2].x;
  const int64_t ly2 = m.local[1].y, ly3 = m.local[2].y;
  const int64_t middle = (lx1 + lx2) / 2;
  tPoint q;
  switch (dtype) {
  case dtParallel:
  case dtHorizontal:
  case dtVertical:
    // Only the distance of point 3 from the measured line counts, so it is centred along it: ends
    // (0,0) and (100,0) with point 3 at (10,30) give (50,30).
    q = Map(m.frame, middle, ly3);
    x3 = q.x, y3 = q.y;
    break;
  case dtRadius: {
    const bool inside = (m.side > 0 && lx3 < lx2) || (m.side < 0 && lx2 < lx3);
    // Within the rim point 3 goes to the middle of the radius; outside it goes three arrow lengths
    // beyond the rim, which keeps Decompose drawing the value outside. This place depends on the
    // line width.
    q = inside ? Map(m.frame, middle, ly3) : Map(m.frame, lx2 + 3 * 20 * int64_t(width) * m.side, ly3);
    x3 = q.x, y3 = q.y;
    break;
  }
  case dtDiameter:
    // A third point level with the ends means a diameter drawn through the circle, stored as point
    // 3 equal to point 2. NearestPointDistance recognizes that case by the same equality.
    q = ly3 == ly2 ? Map(m.frame, lx2, ly2) : Map(m.frame, middle, ly3);
    x3 = q.x, y3 = q.y;
    break;
  case dtAngle:
    // Point 2 moves along its own leg to the distance of point 3 from the vertex, as the mirror
    // image of point 3 about the bisector. One radius then serves both ends of the arc.
    q = Map(m.frame, -lx3, ly3);
    x2 = q.x, y2 = q.y;
    break;
  default:
    break;
  }
}

// Places the points for the cursor position while the dimension is being drawn. A target supplies
// the measured points; without one they come from the cursor. A target that is no wire, circle or
// hole leaves all points unchanged, including the third.
void oDimension::SetSecondPoint(int32_t px, int32_t py, const oAny* target, bool secondPointFollows)
{
  tPoint c(px, py);
  const auto onCircle = [](double cx, double cy, double radius, double phi) {
    return tPoint(RoundToInt(cx + radius * std::cos(phi)), RoundToInt(cy + radius * std::sin(phi)));
  };
  const oWire* wire = target ? target->ToWire() : nullptr;
  const oCircle* circle = target ? target->ToCircle() : nullptr;
  if (wire) {
    if (wire->IsArc() && dtype == dtRadius) {
      double cx, cy, radius;
      wire->GetArcCenter(cx, cy, &radius);
      x1 = RoundToInt(cx), y1 = RoundToInt(cy);
      // The rim point lies in the direction of the cursor, so the radius line swings with it.
      const tPoint q = onCircle(cx, cy, radius, AngleOfVector(px - cx, py - cy));
      x2 = q.x, y2 = q.y;
    } else {
      // Any other wire is measured between its two ends; this includes an arc when the type is not
      // radius.
      const tPoint a = wire->OneEnd(), b = wire->OtherEnd();
      x1 = a.x, y1 = a.y, x2 = b.x, y2 = b.y;
    }
  } else if (target) {
    const oHole* hole = target->ToHole();
    if (!circle && !hole)
      return;
    int32_t hx = 0, hy = 0;
    if (hole)
      hole->GetCenter(hx, hy);
    const double mx = circle ? circle->GetX() : hx, my = circle ? circle->GetY() : hy;
    const double radius = circle ? circle->GetRadius() : hole->GetDrill() / 2;
    // The cursor's distance counts in whole units for both tests: a cursor less than a
    // unit beyond the rim is on it, and the far end of the diameter takes it.
    const double u = std::trunc(VectorLength(px - mx, py - my));
    double phi = AngleOfVector(px - mx, py - my);
    // A cursor outside the circle gets the diameter square to its direction, so the dimension line
    // can stand beside the circle. For a radius of 100 about the origin, a cursor at (200,0) gives
    // ends (0,100) and (0,-100) with point 3 at the cursor; a cursor at (50,0) gives (100,0) and
    // (-100,0), with point 3 on the latter.
    if (radius < u)
      phi += M_PI / 2;
    const tPoint a = onCircle(mx, my, radius, phi), b = onCircle(mx, my, -radius, phi);
    x1 = a.x, y1 = a.y, x2 = b.x, y2 = b.y;
    if (radius >= u)
      c = b;
  } else {
    if (secondPointFollows)
      x2 = px, y2 = py;
    if (dtype == dtRadius) {
      // Point 2 keeps its distance from the centre and only turns towards the cursor. While it
      // still follows the cursor, that distance is the cursor's own, so the radius grows with it.
      const double length = VectorLength(double(x2) - x1, double(y2) - y1);
      const tPoint q = onCircle(x1, y1, length, AngleOfVector(double(px) - x1, double(py) - y1));
      x2 = q.x, y2 = q.y;
    }
  }
  x3 = c.x, y3 = c.y;
}

// Takes the snap target and the placing stage from the command now placing a dimension; without
// such a command the points are handled as free and point 2 stays unless a radius turns it.
int32_t oDimension::SetSecondPoint(int32_t px, int32_t py)
{
  const cCmdDimension* command = cCmdDimension::Placing();
  SetSecondPoint(px, py, command ? command->snapTarget : nullptr, command && command->secondPointFollows);
  return 0;
}

// ---- properties and undoable changes ----

bool oDimension::CanChangeProperty(int kind) const
{
  switch (kind) {
  case pkLayer:
  case pkDtype:
  case pkDline:
  case pkPosition:
  case pkPosition2:
  case pkPosition3:
    return !locked;
  case pkSize:
  case pkRatio:
    return !locked && dtype != dtLeader;
  case pkDunit:
    return dtype != dtAngle && dtype != dtLeader;
  case pkGroupRefs:
    return true;
  default:
    return false;
  }
}

cLayerSet oDimension::GetSupportedProperties() const
{
  static const cLayerSet kinds{pkLayer, pkLocked,    pkSize,      pkRatio, pkPosition, pkPosition2,
                               pkPosition3, pkDline, pkDtype, pkDunit, cLayerSet::BSEND};
  return kinds;
}

cLayerSet oDimension::GetContextCommands() const
{
  // Copy, Delete, Lock, Move, Show.
  static const cLayerSet commands{46, 48, 74, 86, 134, cLayerSet::BSEND};
  return commands;
}

void oDimension::ChangeDtype(int value)
{
  // The type and the point it moves change in one undoable step, because each type keeps its
  // dependent point in a different place.
  if (value != dtype)
    ModifyObjectUndoable(this, [this, value] {
      dtype = value;
      Normalize();
    });
}

void oDimension::ChangeDline(int32_t aWidth, int32_t aExtWidth, int32_t aExtLength, int32_t aExtOffset, int mask)
{
  // Mask bits 0x10 to 0x80 choose which of the four values are taken; the others keep their
  // present value. A mask of -1 takes them all.
  const int32_t next[4] = {mask & 0x10 ? aWidth : width, mask & 0x20 ? aExtWidth : extwidth,
                           mask & 0x40 ? aExtLength : extlength, mask & 0x80 ? aExtOffset : extoffset};
  if (next[0] == width && next[1] == extwidth && next[2] == extlength && next[3] == extoffset)
    return;
  // The line width decides where point 3 of an outside radius lies, so the points are normalized
  // along with it.
  ModifyObjectUndoable(this, [this, next] {
    SetLines(next[0], next[1], next[2], next[3]);
    Normalize();
  });
}

void oDimension::ChangeDunit(int aUnit, bool aVisible, int aPrecision, int mask)
{
  // Bits 1, 2 and 4 of the mask choose unit, visibility and precision. When nothing differs, no
  // undo step is made.
  const int nextUnit = mask & 1 ? aUnit : unit;
  const bool nextVisible = mask & 2 ? aVisible : visible;
  const int nextPrecision = mask & 4 ? aPrecision : precision;
  if (nextUnit == unit && nextVisible == visible && nextPrecision == precision)
    return;
  ModifyObjectUndoable(this, [=] {
    SetUnit(nextUnit, nextVisible, nextPrecision);
    Normalize();
  });
}

void oDimension::ChangeLayer(int value)
{
  ChangeFieldUndoable(this, layer, value);
}

void oDimension::ChangeRatio(int value)
{
  ChangeFieldUndoable(this, textratio, value);
}

void oDimension::ChangeSize(int value)
{
  ChangeFieldUndoable(this, textsize, value);
}

bool oDimension::SetLocked(bool on)
{
  ChangeFieldUndoable(this, locked, on);
  return true;
}

void oDimension::GetProperties(PrimitiveAttributeValues& record, bool brief) const
{
  record.x1 = x1, record.y1 = y1;
  record.x2 = x2, record.y2 = y2;
  record.x3 = x3, record.y3 = y3;
  for (int kind : {pkPosition, pkX, pkY, pkPosition2, pkX2, pkY2, pkPosition3, pkX3, pkY3})
    record.Mark(kind);
  record.locked = locked;
  record.Mark(pkLocked);
  // Only properties that the type shows are marked, so a leader offers no text settings, and
  // angles and leaders offer no unit.
  if (dtype != dtLeader) {
    record.ratio = textratio;
    record.Mark(pkRatio);
    record.textSize = textsize;
    record.Mark(pkSize);
  }
  record.layer = layer;
  record.Mark(pkLayer);
  record.dimensionWidth = width, record.dimensionExtWidth = extwidth;
  record.dimensionExtLength = extlength, record.dimensionExtOffset = extoffset;
  record.Mark(pkDline);
  record.dimensionType = dtype;
  record.Mark(pkDtype);
  if (dtype != dtAngle && dtype != dtLeader) {
    record.dimensionUnit = unit, record.dimensionVisible = visible, record.dimensionPrecision = precision;
    record.Mark(pkDunit);
  }
  if (IsGroupableType() && HasGroupRefs()) {
    record.groups = GetGroupRefNames();
    record.Mark(pkGroupRefs);
  }
}

bool oDimension::ApplyPaintRoller(PrimitiveAttributeValues& record)
{
  // The type and line widths are applied before the points, since Normalize places the points
  // according to both.
  if (record.Take(pkLayer))
    ChangeLayer(record.layer);
  if (record.Take(pkDtype))
    ChangeDtype(record.dimensionType);
  if (record.Take(pkDline)) {
    ChangeDline(record.dimensionWidth, record.dimensionExtWidth, record.dimensionExtLength, record.dimensionExtOffset,
                -1);
  }
  if (record.Take(pkDunit))
    ChangeDunit(record.dimensionUnit, record.dimensionVisible, record.dimensionPrecision, -1);
  const bool first = record.Take(pkPosition), second = record.Take(pkPosition2), third = record.Take(pkPosition3);
  // One changed point is enough to rewrite all three from the record, so the record must hold
  // usable values for the unchanged ones too.
  if (first || second || third) {
    const tPoint p1(record.GetPoint(1).NewX(), record.GetPoint(1).NewY());
    const tPoint p2(record.GetPoint(2).NewX(), record.GetPoint(2).NewY());
    const tPoint p3(record.GetPoint(3).NewX(), record.GetPoint(3).NewY());
    ModifyObjectUndoable(this, [=] {
      SetPoints(p1, p2, p3);
      Normalize();
    });
  }
  if (record.Take(pkRatio))
    ChangeRatio(record.ratio);
  if (record.Take(pkSize))
    ChangeSize(record.textSize);
  if (record.Take(pkLocked))
    SetLocked(record.locked);
  if (record.Take(pkGroupRefs))
    ChangeGroupRefs(record.groups);
  return true;
}

bool oDimension::Equals(const oAny* other) const
{
  const oDimension* o = other ? other->ToDimension() : nullptr;
  return o && o->x1 == x1 && o->y1 == y1 && o->x2 == x2 && o->y2 == y2 && o->x3 == x3 && o->y3 == y3 &&
         o->layer == layer && o->dtype == dtype && o->width == width && o->extwidth == extwidth &&
         o->extlength == extlength && o->extoffset == extoffset && o->unit == unit && o->visible == visible &&
         o->precision == precision;
}

void oDimension::Exchange(oAny* other)
{
  // Swaps the complete objects, not just the geometry; another type or null leaves both sides as
  // they are.
  if (oDimension* o = other ? other->ToDimension() : nullptr)
    std::swap(*this, *o);
}

// ---- geometry ----

cBox oDimension::GetBoundingBox() const
{
  // While only some points follow a drag, the dimension may reach anywhere.
  const uint32_t marks = GetFlags() & 0xF0;
  // With all three points marked or none, the box of the generated pieces is used instead.
  if ((marks & 0x70) != 0x70 && (marks & 0x70) != 0)
    return DrawingArea;
  if (marks == 0x80)
    return DrawingArea;
  cObjectList wires, texts;
  Decompose(&wires, &texts, nullptr, IdentityTransformation);
  cBox box;
  for (cObjectList* list : {&wires, &texts})
    for (cObjectListIterator it(*list); oAny* object = it.Current(); it.Next())
      box.Unite(object->GetBoundingBox());
  return box;
}

void oDimension::GetCenter(int32_t& cx, int32_t& cy) const
{
  const uint32_t marks = GetFlags() & 0xF0;
  // Returns the point being dragged when exactly point 2 or point 3 is marked, and point 1 in
  // every other case.
  const tPoint p = marks == 0x20 ? tPoint(x2, y2) : marks == 0x40 ? tPoint(x3, y3) : tPoint(x1, y1);
  cx = p.x, cy = p.y;
}

// Moves all three points at once, whatever their marks, and without undo. A mirroring
// transformation also takes the dimension to the opposite layer; null changes nothing.
bool oDimension::Transform(const cTransformation* transformation)
{
  if (!transformation)
    return true;
  transformation->TransformPoint(x1, y1);
  transformation->TransformPoint(x2, y2);
  transformation->TransformPoint(x3, y3);
  if (transformation->rotation.IsMirrored())
    layer = uint8_t(GetMirroredLayer(this, layer));
  return true;
}

void oDimension::TransformUndoable(const cTransformation& transformation, bool)
{
  // Without marks the whole dimension is meant, so all points get marked; GetPoints would
  // otherwise return them unmoved.
  if (!HasFlags(ofPointMarks))
    SetFlags(ofPointMarks);
  ModifyObjectUndoable(this, [this, transformation] {
    // The new points are gathered first, because GetPoints reads the stored ones to work out how
    // the others follow. Normalize runs last, on the stored result.
    tPoint p[3];
    GetPoints(p, transformation);
    SetPoints(p[0], p[1], p[2]);
    Normalize();
  });
}

// ---- drawing ----

bool oDimension::Accept(cDecomposer& visitor, const cTransformation& transformation)
{
  // A visitor that declines the dimension itself is not shown its pieces. Otherwise they are
  // generated into temporary lists, already transformed.
  if (!visitor.Visit(this, transformation))
    return true;
  cObjectList wires, texts;
  Decompose(&wires, &texts, nullptr, transformation);
  VisitGeneratedObjects(visitor, wires, texts);
  return true;
}

void oDimension::Draw(AnyPlotDevice& device, const cDrawingSettings* settings, const cTransformation& dragged)
{
  const cTransformation& transformation = DragTransformationOf(locked, dragged);
  // A negative result means the layer is not shown, and nothing is generated.
  if (GetShownDrawLayer(settings, layer, transformation) >= 0)
    Decompose(nullptr, nullptr, &device, transformation);
}

// ---- picking and marking ----

int32_t oDimension::NearestPointDistance(int32_t px, int32_t py, int& which) const
{
  tPoint p[3];
  GetPoints(p, IdentityTransformation);
  // A diameter drawn through its own point 2 is grabbed by its middle.
  if (dtype == dtDiameter && p[2] == p[1])
    p[2] = tPoint(int32_t((int64_t(p[0].x) + p[1].x) / 2), int32_t((int64_t(p[0].y) + p[1].y) / 2));
  int64_t d[3];
  for (int i = 0; i < 3; ++i)
    d[i] = int64_t(VectorLength(double(px) - p[i].x, double(py) - p[i].y));
  // The result is a bit, 1, 2 or 4, for points 1, 2 and 3, which becomes the point's mark when
  // shifted left by four. Point 3 wins only when it is strictly nearest; between points 1 and 2 a
  // tie goes to point 1.
  which = d[2] < d[0] && d[2] < d[1] ? 4 : d[1] < d[0] ? 2 : 1;
  return int32_t(std::min<int64_t>(std::min({d[0], d[1], d[2]}), INT32_MAX));
}

int oDimension::FindNearestPoint(int32_t px, int32_t py) const
{
  int which = 1;
  NearestPointDistance(px, py, which);
  return which;
}

bool oDimension::MarkAtPoint(int32_t px, int32_t py, const cLayerSet&, bool selectedOnly, int, uint8_t& outFlag)
{
  if (HasFlags(ofMarked) && !HasFlags(ofMarkedInside)) {
    // A dimension marked as a whole gets only the point nearest to the position marked, so that a
    // drag reshapes it.
    SetFlags(uint32_t(FindNearestPoint(px, py)) << 4);
    outFlag = 1;
  } else if (selectedOnly && HasFlags(ofSelectionTest)) {
    // Carries the selection bits 1, 2 and 4 over to the point marks 0x10, 0x20 and 0x40, so
    // several points can be marked together.
    for (uint32_t bit : {1u, 2u, 4u})
      if (HasFlags(bit))
        SetFlags(ofMarkedInside | bit << 4);
  }
  // True when at least one of the four bits above the selection bits is set.
  return (GetFlags() & 0xFF) > 15;
}

void oDimension::CollectHits(int32_t px, int32_t py, cPickList& picks)
{
  if (!picks.Accepts(this))
    return;
  int which = 1;
  picks.Add(this, NearestPointDistance(px, py, which));
}

uint32_t oDimension::SelectInPolygon(int32_t ax1, int32_t ax2, int32_t ay1, int32_t ay2, const cContour* polygon,
                                     const uint8_t* layerFlags, bool keep)
{
  const tPoint points[3] = {GetPoint(0), GetPoint(1), GetPoint(2)};
  return SelectPointsInPolygon(this, points, 3, ax1, ax2, ay1, ay2, polygon, layerFlags, keep);
}

// ---- XML ----

void oDimension::WriteXml(cXmlWriter& writer) const
{
  if (XmlWriterSkipsObject(writer, this, false))
    return;
  // The defaults given here must stay equal to those ReadXmlDimension starts from; otherwise an
  // attribute left out as default would come back with another value.
  writer << "<dimension" << m2s("x1", x1) << m2s("y1", y1) << m2s("x2", x2) << m2s("y2", y2) << m2s("x3", x3)
         << m2s("y3", y3) << XmlBoolAttribute("locked", locked, 0) << m2s("textsize", textsize)
         << XmlIntAttributeDefault("textratio", textratio, 8) << XmlIntAttribute("layer", layer)
         << XmlEnumAttributeFromTable("dtype", dtype, DimensionTypeNames, dtParallel)
         << XmlCoordinateAttributeDefault("width", width, DefaultWidth)
         << XmlCoordinateAttributeDefault("extwidth", extwidth, 0)
         << XmlCoordinateAttributeDefault("extlength", extlength, 0)
         << XmlCoordinateAttributeDefault("extoffset", extoffset, 0);
  // An angle is always shown in degrees, so its unit settings are not written and return as
  // defaults when read.
  if (dtype != dtAngle)
    writer << XmlEnumAttributeFromTable("unit", unit, UnitNames, unitMm)
           << XmlIntAttributeDefault("precision", precision, 2) << XmlBoolAttribute("visible", visible, 0);
  if (HasGroupRefs() && !writer.Omits(xoPersistentGroups)) {
    writer << XmlGroupRefsAttribute("grouprefs", QStringLiteral(" "), this);
    writer.SetUsed(xuPersistentGroups);
  }
  writer << "/>\n";
}

void ReadXmlDimension(cXmlReadContext& reader, oAny* owner)
{
  // Created before the attributes are read because the layer is checked against the object and its
  // owner. The values are collected in locals and assigned together afterwards, so the order of
  // the attributes does not matter.
  auto* dimension = new oDimension(owner);
  int32_t coordinates[6] = {0, 0, 0, 0, 0, 0};
  int32_t textsize = oDimension::DefaultTextSize, lines[4] = {oDimension::DefaultWidth, 0, 0, 0};
  int layer = 0, ratio = 8, type = oDimension::dtParallel, unit = unitMm, precision = 2;
  bool locked = false, visible = false;
  QString groupRefs;
  static const char* const coordinateNames[] = {"x1", "y1", "x2", "y2", "x3", "y3"};
  static const char* const lineNames[] = {"width", "extwidth", "extlength", "extoffset"};
  const auto intInRange = [](const QString& value, int& field, int low, int high) {
    int number = 0;
    // A value that is no number or is out of range is reported as invalid and leaves the default
    // in place: a precision of 12 keeps 2.
    if (!ParseXmlInt(value, number) || number < low || number > high)
      return false;
    field = number;
    return true;
  };
  ReadXmlAttributes(reader, [&](const QString& key, const QString& value, bool& valid) {
    for (int i = 0; i < 6; ++i)
      if (key == QLatin1String(coordinateNames[i])) {
        valid = ParseXmlPosition(value, coordinates[i]);
        return true;
      }
    for (int i = 0; i < 4; ++i)
      if (key == QLatin1String(lineNames[i])) {
        valid = ParseXmlSize(value, lines[i], oDimension::MaxLength);
        return true;
      }
    if (key == QLatin1String("locked"))
      valid = ParseXmlBoolKeeping(value, locked);
    else if (key == QLatin1String("textsize"))
      valid = ParseXmlSize(value, textsize, oDimension::MaxLength);
    else if (key == QLatin1String("textratio"))
      valid = intInRange(value, ratio, 0, 31);
    else if (key == QLatin1String("layer"))
      valid = ParseXmlLayerOf(dimension, value, layer);
    else if (key == QLatin1String("dtype"))
      valid = ParseXmlEnum(value, DimensionTypeNames, type);
    else if (key == QLatin1String("unit"))
      valid = ParseXmlEnum(value, UnitNames, unit);
    else if (key == QLatin1String("precision"))
      valid = intInRange(value, precision, 0, 9);
    else if (key == QLatin1String("visible"))
      valid = ParseXmlBoolKeeping(value, visible);
    else if (key == QLatin1String("grouprefs"))
      valid = ParseXmlString(value, groupRefs);
    else
      return false;
    return true;
  });
  reader.SkipXmlElement();
  // The points are taken as written in the file, without normalizing them.
  dimension->SetPoints(tPoint(coordinates[0], coordinates[1]), tPoint(coordinates[2], coordinates[3]),
                       tPoint(coordinates[4], coordinates[5]));
  dimension->SetTextSize(textsize);
  dimension->SetTextRatio(ratio);
  dimension->SetLines(lines[0], lines[1], lines[2], lines[3]);
  dimension->SetType(type);
  dimension->SetUnit(unit, visible, precision);
  dimension->SetLayer(layer);
  dimension->SetLockedFlag(locked);
  InsertXmlLayerObject(reader, owner, dimension, groupRefs);
}

bool oDimension::IsIncludedInCopy(cGroupBuffer& buffer) const
{
  return IsIncludedOnLayer(buffer, GetLayer());
}
