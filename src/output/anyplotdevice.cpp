/*
 * Turns drawing calls into strokes of a device's pen, as the base that real output devices refine.
 * Calls such as Line, Arc or Rectangle arrive in drawing units and pass the plot transformation,
 * then are either kept in the recorder or handed on to the matching Raw method. The Raw methods
 * scale to device units and reduce shapes to outlines, which FillPolygon traces and hatches
 * through DrawDeviceLine. FlushItems plays the recorded items back, nearest to the pen first.
 * SetTransformation discards the recorder, so InstallRecorder has to come after it.
 */
#include "output/anyplotdevice.h"

#include "cstools.h"
#include "output/drillsymbols.h"
#include "font/textlayout.h"
#include "font/strokepen.h"
#include "geometry/contour.h"
#include "geometry/plotitemgrid.h"
#include "geometry/shapes.h"
#include "messages.h"
#include "output/plotitems.h"
#include "optionvariables.h"
#include "output/polygondrawer.h"

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

namespace PlotDeviceDetail {

// Records for outlines built before scaling: circles and arcs take at most a few
// hundred points.
constexpr int32_t ShapeRecords = 2048;

// Moves the transformation's offset to the image of a point of its own frame.
void MoveInFrame(cTransformation& t, int32_t dx, int32_t dy)
{
  // The offset is the image of the frame's origin, so successive moves add up along the rotated
  // axes: after a quarter turn, a move in the frame's x shifts the offset in the drawing's y. Both
  // coordinates are worked out before either offset is replaced.
  int32_t x, y;
  t.TransformPoint(dx, dy, x, y);
  t.offsetX = x;
  t.offsetY = y;
}

// Draws the strokes of glyphs: the pen and its direction in drawing coordinates, so
// that a mirrored frame turns arcs the other way by itself.
struct cStrokeWalker {
  // Held by reference, like the brush, so a walker must not outlive the Text call that creates it.
  AnyPlotDevice& device;
  int32_t width;
  uint16_t layer;
  const QBrush& brush;
  // Pen and direction carry over from stroke to stroke and across glyphs, since Text uses one
  // walker for the whole text.
  double penX = 0, penY = 0;
  double dirX = 0, dirY = 0;

  // Transforms the point, draws what the code asks for and leaves the pen at that point. The
  // direction kept along the way is the tangent with which a following arc sets out.
  void Stroke(StrokeCode code, const cTransformation& t, int x, int y)
  {
    int32_t tx, ty;
    t.TransformPoint(x, y, tx, ty);
    switch (code) {
    case StrokeCode::Move:
      break;
    // Draws nothing, but the pen still moves to the point below, so the next stroke starts there
    // with this direction.
    case StrokeCode::Direction:
      dirX = tx - penX;
      dirY = ty - penY;
      break;
    case StrokeCode::Line:
      device.Line(int32_t(penX), int32_t(penY), tx, ty, width, layer, brush);
      // An arc following a line continues in the line's direction.
      dirX = tx - penX;
      dirY = ty - penY;
      break;
    case StrokeCode::Arc: {
      const StrokePen::TangentArc arc = StrokePen::MakeTangentArc(penX, penY, dirX, dirY, tx, ty);
      // Where no arc can be made from pen, direction and end point, a straight line keeps the
      // glyph connected.
      if (!arc.valid) {
        device.Line(int32_t(penX), int32_t(penY), tx, ty, width, layer, brush);
        dirX = tx - penX;
        dirY = ty - penY;
      } else {
        device.Arc(arc.cx, arc.cy, arc.radius, width, arc.startAngle, arc.sweep, 1, layer, brush);
        // The tangent at the arc's end, so that a chain of arcs joins without a kink.
        dirX = arc.endDx;
        dirY = arc.endDy;
      }
      break;
    }
    default:
      // Returns instead of breaking: an unknown code must not move the pen.
      return;
    }
    penX = tx;
    penY = ty;
  }
};

} // namespace PlotDeviceDetail

using namespace PlotDeviceDetail;

AnyPlotDevice::AnyPlotDevice() = default;

AnyPlotDevice::~AnyPlotDevice() = default;

// One device unit per drawing unit, until a device gives its own resolution.
void AnyPlotDevice::GetScale(double& x, double& y)
{
  x = 1;
  y = 1;
}

// The strokes of outlines, hatching and thin lines all end here. The base draws nothing, so a
// device overrides either this or the methods above it.
void AnyPlotDevice::DrawDeviceLine(int, int, int, int) {}

void AnyPlotDevice::DrawEllipseOutline(int x, int y, int radiusX, int radiusY)
{
  tContourList contour(NewContour(ShapeRecords));
  if (!contour)
    return;
  // From the leftmost point over the top: clockwise, closed.
  contour->flags = 0;
  contour->SetEllipse(x, y, radiusX, radiusY, tmFine);
  DrawPolyline(contour.get());
}

void AnyPlotDevice::DrawArcOutline(int x, int y, int radiusX, int radiusY, double start, double sweep,
                                   bool reverse)
{
  // Text strokes draw thousands of arcs: each is built in a block the thread keeps
  // instead of one allocated for it. A device that draws an arc while drawing the
  // polyline of another gets a block of its own.
  thread_local tContourList kept(NewContour(ShapeRecords));
  thread_local bool keptInUse = false;
  // If the kept block could not be allocated, an own one is tried as well.
  const bool usesKept = kept && !keptInUse;
  tContourList own(usesKept ? nullptr : NewContour(ShapeRecords));
  cContour* c = usesKept ? kept.get() : own.get();
  if (!c)
    return;
  // Only the call that took the kept block marks it and later clears the mark; a nested call with
  // a block of its own leaves the mark alone.
  if (usesKept)
    keptInUse = true;
  c->flags = 0;
  // The point count follows the size of the sweep; a clockwise arc is the
  // counter-clockwise one from its end, walked backwards.
  if (sweep < 0) {
    // A start of 1.0 with a sweep of -0.5 is built from 0.5 to 1.0 and then reversed, so the pen
    // still begins at 1.0. If the caller asked for reversal too, the two cancel out.
    c->SetArcPolyline(x, y, radiusX, radiusY, start + sweep, -sweep, tmFine);
    reverse = !reverse;
  } else {
    c->SetArcPolyline(x, y, radiusX, radiusY, start, sweep, tmFine);
  }
  if (reverse)
    c->Reverse();
  DrawPolyline(c);
  if (usesKept)
    keptInUse = false;
}

// Draws n - 1 lines for n points, so a shape closes only if its last point repeats the first.
// Other contours in the same list are not visited.
void AnyPlotDevice::DrawPolyline(const cContour* contour)
{
  const int32_t n = contour->GetCount();
  for (int32_t i = 1; i < n; ++i) {
    const tPoint a = contour->GetPoint(i - 1);
    const tPoint b = contour->GetPoint(i);
    DrawDeviceLine(a.x, a.y, b.x, b.y);
  }
}

// Traces the outline, then fills it with horizontal strokes spaced a little less than the pen's
// diameter. Expects a closed contour, as the crossings on each scanline are taken in pairs. Quick
// plots stop after the outline.
void AnyPlotDevice::FillPolygon(const cContour* contours)
{
  DrawPolyline(contours);
  if (quickPlot)
    return;
  const int32_t n = contours->GetCount();
  if (n < 2)
    return;
  // Doubled y plus one: no scanline runs through a vertex.
  std::vector<int64_t> xs(n), ys(n);
  int64_t ymin = INT64_MAX, ymax = INT64_MIN;
  for (int32_t i = 0; i < n; ++i) {
    const tPoint p = contours->GetPoint(i);
    xs[i] = p.x;
    // A vertex at y 5 becomes 11, while scanlines 5 and 6 become 10 and 12. An even scanline can't
    // equal an odd vertex, so no vertex is counted twice or missed.
    ys[i] = 2 * int64_t(p.y) + 1;
    ymin = std::min<int64_t>(ymin, p.y);
    ymax = std::max<int64_t>(ymax, p.y);
  }
  if (ymax < ymin)
    return;
  // Neighbouring strokes overlap by 5 percent of the pen, but at least by minOverlap and at least
  // by 1. A pen of 100 with a small minOverlap gives an overlap of 5 and a step of 95.
  const int64_t overlap = std::max<int64_t>(std::max<int64_t>(1, minOverlap), RoundToInt(0.05 * penDiameter));
  // Held at 1 or more, or the loop below would not advance with a pen as thin as its overlap.
  const int64_t step = std::max<int64_t>(1, int64_t(penDiameter) - overlap);
  // An even number, so that the cut-off itself leaves no crossing without a partner.
  constexpr int MaxCrossings = 100;
  bool ascending = true;
  std::vector<int64_t> crossings;
  for (int64_t y = ymin; y <= ymax; y += step) {
    crossings.clear();
    const int64_t y2 = 2 * y;
    for (int32_t i = 1; i < n && int(crossings.size()) < MaxCrossings; ++i) {
      const int64_t ya = ys[i - 1], yb = ys[i];
      // Horizontal edges lie between scanlines, and skipping them also keeps the division below
      // from dividing by zero.
      if (ya == yb || (y2 < std::min(ya, yb)) || y2 > std::max(ya, yb))
        continue;
      const double t = double(y2 - ya) / double(yb - ya);
      crossings.push_back(xs[i - 1] + int64_t(RoundToInt(t * double(xs[i] - xs[i - 1]))));
    }
    // Every other scanline runs the opposite way, so the pen goes back and forth instead of
    // returning empty to the same side.
    if (ascending)
      std::sort(crossings.begin(), crossings.end());
    else
      std::sort(crossings.begin(), crossings.end(), [](int64_t a, int64_t b) { return a > b; });
    ascending = !ascending;
    // Ink goes between the first and second crossing, the third and fourth, and so on; the gaps
    // between pairs are holes or outside.
    for (size_t k = 0; k + 1 < crossings.size(); k += 2)
      DrawDeviceLine(int(crossings[k]), int(y), int(crossings[k + 1]), int(y));
  }
}

// Evaluates the cubic Bezier curve at 101 evenly spaced parameters. At t = 0 and t = 1 a single
// weight is 1 and the others are 0, so the ends fall exactly on the first and last control points.
void AnyPlotDevice::DrawCurve(const tPoint controls[4])
{
  // 101 points and the terminator.
  tContourList contour(NewContour(102));
  if (!contour)
    return;
  cContour* c = contour.get();
  for (int i = 0; i <= 100; ++i) {
    const double t = i / 100.0, u = 1 - t;
    const double a = u * u * u, b = 3 * u * u * t, d = 3 * u * t * t, e = t * t * t;
    c->SetPoint(i, int32_t(a * controls[0].x + b * controls[1].x + d * controls[2].x + e * controls[3].x),
                int32_t(a * controls[0].y + b * controls[1].y + d * controls[2].y + e * controls[3].y));
  }
  c->count = 101;
  c->flags = 0;
  c->Terminate();
  DrawPolyline(c);
}

void AnyPlotDevice::GetPenPosition(int& x, int& y)
{
  x = 0;
  y = 0;
}

void AnyPlotDevice::SelectDrillSpan(uint8_t) {}

// Draws what was recorded in an order that keeps pen travel short. The result is true in each
// case, also after the user has stopped the pass.
bool AnyPlotDevice::FlushItems()
{
  if (directMode || !recorder)
    return true;
  // Each search starts where the device's pen stands now; a device without a pen of
  // its own answers the origin.
  int x = 0, y = 0;
  while (cPlotItem* item = recorder->FindNearest(x, y)) {
    // A stop asked for by the user drops the rest of the pass.
    if (!CheckForCancel())
      break;
    item->DrawOn(*this);
    // The end of this item is where the search for the next one begins.
    GetPenPosition(x, y);
  }
  // Also reached after a stop, so the items left over don't turn up in a later pass.
  recorder->Reset();
  return true;
}

int AnyPlotDevice::ScaleX(int value)
{
  return RoundToInt(value * scaleX);
}

int AnyPlotDevice::ScaleY(int value)
{
  return RoundToInt(value * scaleY);
}

// Undoes ScaleX except for its rounding: at a scale of 0.01, 149 scales to 1 and comes back as
// 100. UnscaleX(1) therefore serves elsewhere as the size of one device unit in drawing units. The
// scale must not be 0.
int AnyPlotDevice::UnscaleX(int value)
{
  return RoundToInt(value / scaleX);
}

int AnyPlotDevice::UnscaleY(int value)
{
  return RoundToInt(value / scaleY);
}

// A default-constructed QColor is invalid, which a caller can test to see that the device has no
// colour of its own.
void AnyPlotDevice::GetLayerColor(QColor& color, int)
{
  color = QColor();
}

void AnyPlotDevice::GetBackgroundColor(QColor& color)
{
  color = QColor();
}

void AnyPlotDevice::GetLayerBrush(QBrush& brush, int)
{
  brush = QBrush(QColor(), Qt::SolidPattern);
}

void AnyPlotDevice::TextColored(int size, uint8_t ratio, int font, const cTransformation& textTransformation,
                                const QString& text, uint16_t layer, int alignment, int pitch,
                                const QColor& color)
{
  // Works on a copy, because the caller's transformation is const.
  cTransformation t = textTransformation;
  if (IsMirrored()) {
    // Toggled, not set: text that was already mirrored becomes unmirrored on a mirrored device.
    t.rotation.word ^= cRotation::MirrorBit;
    t.rotation.Negate();
    // The sine and cosine are kept beside the rotation and must be renewed whenever its word is
    // changed directly.
    t.UpdateSinCos();
  }
  QBrush brush;
  // The layer supplies the fill pattern; only the colour is replaced.
  GetLayerBrush(brush, layer);
  brush.setColor(color);
  Text(size, ratio, font, t, text, layer, alignment, pitch, brush);
}

void AnyPlotDevice::Drill(int x, int y, int diameter, uint16_t layer, uint8_t span)
{
  // A span packs two numbers into its nibbles, the high one not below the low one. 0x2F fails the
  // test, as 2 is less than 15, and is replaced by the full range 0xF0.
  const auto valid = [](uint8_t s) { return (s >> 4) >= (s & 0x0F); };
  if (!valid(span))
    span = 0xF0;
  // An invalid filter value lets every span through; a valid one admits only an exact match.
  // Direct mode ignores the filter.
  if (!directMode && valid(drillSpanFilter) && drillSpanFilter != span)
    return;
  transformation.TransformPoint(x, y);
  if (directMode) {
    SelectDrillSpan(span);
    // Asked again because a device's SelectDrillSpan may leave direct mode, in which case the hole
    // is not drawn.
    if (directMode)
      RawDrill(x, y, diameter, layer);
    return;
  }
  if (recorder)
    recorder->Add(new (*recorder) cPlotDrill(x, y, diameter, uint8_t(layer)));
  else
    RawDrill(x, y, diameter, layer);
}

void AnyPlotDevice::Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width, uint16_t layer,
                         const QBrush&)
{
  // The end points are parameters by value and are transformed in place. What gets recorded is
  // therefore already transformed, and the Raw methods don't apply the plot transformation again.
  transformation.TransformPoint(x1, y1);
  transformation.TransformPoint(x2, y2);
  if (Recording())
    recorder->Add(new (*recorder) cPlotLine(x1, y1, x2, y2, width, uint8_t(layer)));
  else
    RawLine(x1, y1, x2, y2, width, layer);
}

void AnyPlotDevice::Rectangle(int x, int y, int width, int height, uint16_t layer, uint8_t roundness,
                              cRotation rotation)
{
  // Only the centre is transformed here. Width and height stay as given, and the turn travels
  // separately in the combined rotation.
  transformation.TransformPoint(x, y);
  // The plot transformation acts on the shape after its own rotation.
  const cRotation combined = cRotation::ConcatenateFolding(rotation, transformation.rotation, true);
  if (Recording())
    recorder->Add(new (*recorder) cPlotRectangle(x, y, width, height, uint8_t(layer), roundness, combined));
  else
    RawRectangle(x, y, width, height, layer, roundness, cTransformation(combined, 0, 0));
}

void AnyPlotDevice::Circle(int x, int y, int radius, int width, uint16_t layer)
{
  transformation.TransformPoint(x, y);
  if (Recording())
    recorder->Add(new (*recorder) cPlotCircle(x, y, radius, width, layer));
  else
    RawCircle(x, y, radius, width, layer);
}

void AnyPlotDevice::Arc(double x, double y, double radius, int width, double start, double sweep,
                        uint8_t cap, uint16_t layer, const QBrush&)
{
  double cx, cy;
  transformation.TransformPointF(x, y, cx, cy);
  // The rotation's angle is added first and the mirroring applied to the result.
  start += transformation.rotation.GetRadians();
  if (transformation.rotation.IsMirrored()) {
    // Mirroring takes an angle a to pi - a and swaps the two ends, so the old end becomes the
    // start and the sweep keeps its sign. A start of 0 with a sweep of pi/2 becomes a start of
    // pi/2.
    start = M_PI - (start + sweep);
    while (start < 0)
      start += 2 * M_PI;
  }
  // Rounding waits until the transformation is done, since arcs from text strokes have fractional
  // centres and radii.
  const int r = RoundToInt(radius);
  const int ix = RoundToInt(cx), iy = RoundToInt(cy);
  if (Recording())
    recorder->Add(new (*recorder) cPlotArc(ix, iy, r, width, start, sweep, cap, uint8_t(layer)));
  else
    RawArc(ix, iy, r, width, start, sweep, cap, layer);
}

void AnyPlotDevice::Pie(int x, int y, int diameter, uint16_t layer)
{
  transformation.TransformPoint(x, y);
  if (Recording())
    recorder->Add(new (*recorder) cPlotPie(x, y, diameter, layer));
  else
    RawPie(x, y, diameter, layer);
}

void AnyPlotDevice::Dot(int x, int y, int diameter, uint16_t layer)
{
  Pie(x, y, diameter, layer);
}

void AnyPlotDevice::Octagon(int x, int y, int diameter, uint16_t layer, cRotation rotation)
{
  transformation.TransformPoint(x, y);
  const cRotation combined = cRotation::ConcatenateFolding(rotation, transformation.rotation, true);
  if (Recording())
    recorder->Add(new (*recorder) cPlotOctagon(x, y, diameter, uint8_t(layer), combined));
  else
    RawOctagon(x, y, diameter, layer, cTransformation(combined, 0, 0));
}

void AnyPlotDevice::Polygon(const cContour* contours, int width, int spacing, uint16_t layer, int fillMode)
{
  cDefaultPolygonDrawer drawer(contours, *this, width, layer);
  const int overlap = drawer.overlap;
  drawer.DrawEdges();
  // One device unit expressed in drawing units, for the finer of the two axes.
  int d = std::min(UnscaleX(1), UnscaleY(1));
  if (fillUnitLimit != 0)
    d = std::min(d, 8128);
  // Just under one device unit, unless the requested width is larger. With d at 100 and a width of
  // 50 the stroke is 99.
  const int stroke = std::max({1, width, d - 1});
  // Applies to solid fills and to hatches too tight to show gaps. A stroke of 99 and an overlap of
  // 10 give a spacing of 84, so neighbouring strokes cover each other's edges.
  if (fillMode == 0 || spacing < stroke)
    spacing = std::max(1, stroke - (3 * overlap) / 2);
  drawer.SetStrokeWidth(stroke);
  drawer.FillLines(fillMode == 1 ? 1 : 0, spacing, 0);
}

void AnyPlotDevice::Spline(const tPoint controls[4], int width, uint16_t layer)
{
  // Transforming the four control points transforms the whole curve, which is why RawSpline is
  // given the identity below.
  tPoint points[4];
  for (int i = 0; i < 4; ++i)
    points[i] = transformation.TransformPoint(controls[i]);
  if (Recording())
    recorder->Add(new (*recorder) cPlotSpline(points, width, uint8_t(layer)));
  else
    RawSpline(points, width, layer, IdentityTransformation);
}

namespace PlotDeviceDetail {

// What the vector font makes of one text in one size and ratio, wherever it stands: the
// markup, the line widths, the overbars and each character's metrics and strokes in the
// glyph's own frame. A board writes the same values and names in the same sizes many
// times over, and each placement walks the same glyphs.
struct tTextStrokes {
  struct tGlyph {
    // A line feed has metrics but an empty stroke range; Text takes it as the signal to start the
    // next line.
    bool lineFeed = false;
    int left = 0, width = 0, right = 0;
    // Indexes into strokes.
    uint32_t first = 0, end = 0;
  };
  struct tStroke {
    StrokeCode code;
    int x, y;
  };
  int strokeWidth = 0;
  int lineCount = 1;
  // One width per line and at least one in all, since splitting even an empty text yields one
  // line. Taking the maximum and reading the first entry rely on that.
  std::vector<int> widths;
  int blockWidth = 0;
  bool hasOverbar = false;
  // Pairs of start and end x; a pair that begins with a negative number draws nothing and moves on
  // to the next line.
  QList<int> bars;
  int barY = 0;
  std::vector<tGlyph> glyphs;
  std::vector<tStroke> strokes;
};

// Lays out the whole text once for its strokes. With several lines, each is laid out again by
// itself, but only to measure its width.
tTextStrokes MakeTextStrokes(int size, uint8_t ratio, bool legacyFont, const QString& text)
{
  tTextStrokes made;
  const cTextMarkup markup = ParseTextMarkup(text);
  cVectorTextLayout layout(size, ratio, legacyFont, markup.plainText);
  made.strokeWidth = layout.strokeWidth;
  const QStringList lines = markup.plainText.split(QLatin1Char('\n'));
  made.lineCount = lines.size();
  if (made.lineCount > 1) {
    for (const QString& line : lines) {
      cVectorTextLayout lineLayout(size, ratio, legacyFont, line);
      made.widths.push_back(lineLayout.textWidth);
    }
  } else {
    made.widths.push_back(layout.textWidth);
  }
  made.blockWidth = *std::max_element(made.widths.begin(), made.widths.end());
  made.hasOverbar = markup.hasOverbar;
  if (markup.hasOverbar) {
    made.bars = markup.GetVectorOverbarSegments(layout);
    made.barY = markup.GetVectorOverbarY(layout);
  }
  while (layout.NextChar() >= 0) {
    tTextStrokes::tGlyph glyph;
    layout.CurrentGlyphMetrics(glyph.left, glyph.width, glyph.right);
    glyph.lineFeed = layout.CurrentChar() == QLatin1Char('\n');
    // Begins as an empty range, which is extended once the glyph's strokes have been appended.
    glyph.first = glyph.end = uint32_t(made.strokes.size());
    if (!glyph.lineFeed) {
      int x = 0, y = 0;
      // The End code closes the loop and is not stored.
      for (StrokeCode code = layout.NextStroke(x, y); code != StrokeCode::End; code = layout.NextStroke(x, y))
        made.strokes.push_back({code, x, y});
      glyph.end = uint32_t(made.strokes.size());
    }
    made.glyphs.push_back(glyph);
  }
  return made;
}

// The strokes of the texts met lately, on the thread that draws them. The vector font is
// fixed, so an entry never goes stale; the old font's outlines come from a file and are
// laid out each time. Full, the cache starts again empty.
struct tTextStrokesKey {
  // The font is not part of the key, because only texts in the vector font are put in the cache.
  QString text;
  int size;
  int ratio;
  bool operator==(const tTextStrokesKey& other) const
  {
    return size == other.size && ratio == other.ratio && text == other.text;
  }
};

struct tTextStrokesKeyHash {
  size_t operator()(const tTextStrokesKey& key) const
  {
    // Equal keys hash alike; different keys that happen to collide are told apart by the
    // comparison above.
    return size_t(qHash(key.text)) ^ (size_t(uint32_t(key.size)) * 0x9E3779B1u) ^ (size_t(key.ratio) << 7);
  }
};

// Counts entries, not bytes, and applies to each thread's cache separately.
constexpr size_t TextStrokesCacheLimit = 16384;

// The reference stays good while entries are added, but a later call that finds the cache full
// empties it. Use the result before asking for another text on the same thread.
const tTextStrokes& TextStrokesFor(int size, uint8_t ratio, const QString& text)
{
  thread_local std::unordered_map<tTextStrokesKey, tTextStrokes, tTextStrokesKeyHash> cache;
  tTextStrokesKey key{text, size, ratio};
  const auto found = cache.find(key);
  if (found != cache.end())
    return found->second;
  if (cache.size() >= TextStrokesCacheLimit)
    cache.clear();
  return cache.emplace(std::move(key), MakeTextStrokes(size, ratio, false, text)).first->second;
}

} // namespace PlotDeviceDetail

void AnyPlotDevice::Text(int size, uint8_t ratio, int, const cTransformation& textTransformation,
                         const QString& text, uint16_t layer, int alignment, int pitch, const QBrush& brush)
{
  // Lives as long as the call, because strokes below may refer to it.
  tTextStrokes uncached;
  if (altStrokeFont)
    uncached = MakeTextStrokes(size, ratio, true, text);
  const tTextStrokes& strokes = altStrokeFont ? uncached : TextStrokesFor(size, ratio, text);
  cTransformation t = textTransformation;
  const int sw = strokes.strokeWidth;
  const int n = strokes.lineCount;
  // The pitch counts between lines and the size is added once: three lines of size 100 at a pitch
  // of 150 are 400 high.
  const int blockHeight = pitch * (n - 1) + size;
  const std::vector<int>& widths = strokes.widths;
  const int blockWidth = strokes.blockWidth;

  // An alignment outside 0 to 8 is treated like factor 0 in both directions, with no shift.
  const int horizontal = alignment >= 0 && alignment <= 8 ? GetHorizontalAlignment(alignment) : 0;
  const int vertical = alignment >= 0 && alignment <= 8 ? GetVerticalAlignment(alignment) : 0;
  // A factor of 1 moves the origin back by half the block, 2 by all of it.
  if (alignment >= 1 && alignment <= 8)
    MoveInFrame(t, -(blockWidth * horizontal / 2), -(blockHeight * vertical / 2));
  std::vector<int> offsets;
  offsets.reserve(widths.size());
  for (int w : widths)
    offsets.push_back((blockWidth - w) * horizontal / 2);

  // Moves the origin to the opposite corner of the block and turns by half a circle, so the text
  // covers the same area but can be read.
  if (t.rotation.IsUpsideDown(keepMirroredText, verticalTextMode != 0)) {
    MoveInFrame(t, blockWidth, blockHeight);
    t.rotation.SetAngle(t.rotation.GetAngle() + cRotation::HalfTurn);
    t.UpdateSinCos();
  }
  // Drops the mirroring so the letters read normally. At right angles the origin first moves to
  // the other end of the block to keep the text in place; at other angles only the mirror bit
  // goes. This follows the half turn because that may have changed the angle read here.
  if (!keepMirroredText && t.rotation.IsMirrored()) {
    const int angle = t.rotation.GetAngle();
    if (angle == 0 || angle == cRotation::HalfTurn)
      MoveInFrame(t, blockWidth, 0);
    else if (angle == cRotation::QuarterTurn || angle == 3 * cRotation::QuarterTurn)
      MoveInFrame(t, 0, blockHeight);
    t.rotation.word &= uint16_t(~cRotation::MirrorBit);
    t.UpdateSinCos();
  }
  // Starts at the top line; each line feed then steps down by one pitch.
  MoveInFrame(t, 0, pitch * (n - 1));

  if (strokes.hasOverbar) {
    const QList<int>& bars = strokes.bars;
    const int barY = strokes.barY;
    int line = 0;
    for (int i = 0; i + 1 < bars.size(); i += 2) {
      if (bars[i] < 0) {
        ++line;
        continue;
      }
      // Bars follow the offset of their own line, so they stay above the characters in centred or
      // right-aligned blocks.
      const int offset = line < int(offsets.size()) ? offsets[line] : 0;
      int32_t ax, ay, bx, by;
      t.TransformPoint(bars[i] + offset, barY - line * pitch, ax, ay);
      t.TransformPoint(bars[i + 1] + offset, barY - line * pitch, bx, by);
      Line(ax, ay, bx, by, sw, layer, brush);
    }
  }

  // Strokes are drawn around their centre line, so raising them by half their width puts their
  // lower edge on the base line. The overbars above were placed without this shift and have to
  // come first.
  MoveInFrame(t, 0, sw / 2);
  // Saved before the first line's offset is applied, so that the next line does not inherit it.
  cTransformation lineStart = t;
  MoveInFrame(t, offsets[0], 0);
  int line = 0;
  // The walker calls the public Line and Arc, so text passes through the plot transformation and
  // the recorder like any other drawing.
  cStrokeWalker walker{*this, sw, layer, brush};
  for (const tTextStrokes::tGlyph& glyph : strokes.glyphs) {
    MoveInFrame(t, glyph.left, 0);
    if (glyph.lineFeed) {
      // Discards the advance made along the finished line.
      t = lineStart;
      MoveInFrame(t, 0, -pitch);
      lineStart = t;
      ++line;
      MoveInFrame(t, line < int(offsets.size()) ? offsets[line] : 0, 0);
      continue;
    }
    for (uint32_t i = glyph.first; i < glyph.end; ++i)
      walker.Stroke(strokes.strokes[i].code, t, strokes.strokes[i].x, strokes.strokes[i].y);
    // Together with the move by the left bearing before the strokes, this takes the frame to the
    // start of the next character.
    MoveInFrame(t, glyph.width + glyph.right, 0);
  }
}

// Goes to the device at once, even while a recorder is installed.
void AnyPlotDevice::Point(int x, int y, int diameter, uint16_t layer, const QBrush&)
{
  transformation.TransformPoint(x, y);
  RawPoint(x, y, diameter, layer);
}

void AnyPlotDevice::DrawMarker(int, int, int, const cTransformation&) {}

void AnyPlotDevice::DrawOriginMarker(int, int, int, const cTransformation&) {}

// Returns a new list that the caller owns, or null if the copy could not be made. The original
// keeps its drawing units.
cContour* AnyPlotDevice::ScaledCopy(const cContour* contours)
{
  cContour* copy = CopyContourList(contours);
  if (!copy)
    return nullptr;
  for (cContour* c = copy; !c->IsTerminator(); c = c->Next())
    for (int32_t i = 0; i < c->GetCount(); ++i) {
      const tPoint p = c->GetPoint(i);
      c->SetPoint(i, ScaleX(p.x), ScaleY(p.y));
    }
  return copy;
}

void AnyPlotDevice::FillScaled(const cContour* contours)
{
  // The list holder frees the scaled copy on leaving; a failed or empty copy draws nothing.
  tContourList scaled(ScaledCopy(contours));
  if (scaled && !scaled->IsTerminator())
    FillPolygon(scaled.get());
}

void AnyPlotDevice::RawLine(int x1, int y1, int x2, int y2, int width, uint16_t)
{
  // A line less than two device units wide in both directions needs no outline, and one stroke
  // stands for it.
  if (width == 0 || (ScaleX(width) < 2 && ScaleY(width) < 2)) {
    DrawDeviceLine(ScaleX(x1), ScaleY(y1), ScaleX(x2), ScaleY(y2));
    return;
  }
  tContourList outline(NewContour(ShapeRecords));
  if (!outline)
    return;
  outline->flags = 0;
  // Built in drawing units and scaled afterwards, so different x and y scales also act on the
  // line's width and its round ends.
  outline->SetRoundedLine(x1, y1, x2, y2, width, tmFine);
  FillScaled(outline.get());
}

void AnyPlotDevice::RawRectangle(int x, int y, int width, int height, uint16_t, uint8_t roundness,
                                 const cTransformation& rotationOnly)
{
  const int sx = ScaleX(x), sy = ScaleY(y);
  const int w = ScaleX(width), h = ScaleY(height);
  // The pen's radius and, as o, its width rounded down to an even number. The pen's centre must
  // stay this far inside the shape for the ink to end at the shape's edge.
  const int m = int(penDiameter) / 2;
  const int o = 2 * m;
  const int n = std::min(w, h);
  int r = roundness;
  if (m > 1 && r != 0) {
    if (o >= n) {
      // Narrow enough for one pass of the pen.
      int32_t ex, ey;
      // Half the length of the stroke. For 100 by 20 and a pen of 20, the pen runs from -40 to 40,
      // and its radius of 10 at each end makes up the full 100.
      rotationOnly.TransformPoint(std::max(0, (w - o) / 2), std::max(0, (h - o) / 2), ex, ey);
      DrawDeviceLine(sx - ex, sy - ey, sx + ex, sy + ey);
      return;
    }
    // With n at 100, roundness 50 and a pen radius of 10, the corner radius is 25. The pen
    // contributes 10 and the outline 15, which on the shrunk side of 80 is a roundness of 37. The
    // branch above has already dealt with n - o being 0 or less.
    r = int(std::max<int64_t>(0, (int64_t(n) * r - int64_t(m) * 200) / (n - o)));
  }
  tContourList outline(NewContour(ShapeRecords));
  if (!outline)
    return;
  outline->flags = 0;
  // The pen of radius m runs along this outline and rounds its corners by m again: r is
  // the roundness of the shrunk rectangle that gives the drawn shape its own corners.
  outline->SetTransformedShape(sx, sy, w - o, h - o, 0, std::min(100, r), rotationOnly, tmFine);
  if (!outline->IsTerminator())
    FillPolygon(outline.get());
}

void AnyPlotDevice::RawCircle(int x, int y, int radius, int width, uint16_t)
{
  if (!quickPlot && width != 0 && (ScaleX(width) > 1 || ScaleY(width) > 1)) {
    tContourList ring(NewContour(ShapeRecords));
    if (!ring)
      return;
    ring->flags = 0;
    // The width is split evenly about the radius: 100 with a width of 10 gives a ring from 95 to
    // 105. A width beyond the diameter closes the hole instead of making the inner radius
    // negative.
    const int inner = std::max(0, radius - width / 2), outer = radius + width / 2;
    ring->SetRing(x, y, inner, inner, outer, outer, false, tmFine);
    FillScaled(ring.get());
    return;
  }
  // Quick plots and thin circles are drawn as a single line along the middle radius.
  DrawEllipseOutline(ScaleX(x), ScaleY(y), ScaleX(radius), ScaleY(radius));
}

void AnyPlotDevice::RawArc(int x, int y, int radius, int width, double start, double sweep, uint8_t cap,
                           uint16_t)
{
  if (!quickPlot && width != 0 && (ScaleX(width) > 1 || ScaleY(width) > 1)) {
    tContourList band(NewContour(ArcScratchRecords));
    if (!band)
      return;
    // As many points as the device resolves on the outer edge.
    const int outer = std::max(ScaleX(radius + width / 2), ScaleY(radius + width / 2));
    // A negative size, as a negative scale would give, can't serve as a point count, so the fixed
    // fineness is used.
    const int mode = outer >= 0 ? outer : tmFine;
    // The band builder walks counter-clockwise; a clockwise arc covers the same band.
    if (sweep < 0) {
      // Moves the start to the other end of the arc before the sweep is turned positive; in the
      // opposite order the start would move the wrong way.
      start += sweep;
      sweep = -sweep;
    }
    BuildArcContour(band.get(), ArcScratchRecords, x, y, radius, width / 2.0, 0, start, sweep, false, cap == 1,
                    mode, mode);
    FillScaled(band.get());
    return;
  }
  DrawArcOutline(ScaleX(x), ScaleY(y), ScaleX(radius), ScaleY(radius), start, sweep, false);
}

void AnyPlotDevice::RawPie(int x, int y, int diameter, uint16_t)
{
  tContourList disc(NewContour(ShapeRecords));
  if (!disc)
    return;
  disc->flags = 0;
  // Already in device units, so this goes to FillPolygon directly; FillScaled would scale it a
  // second time.
  disc->SetCircle(ScaleX(x), ScaleY(y), ScaleX(diameter), tmFine);
  FillPolygon(disc.get());
}

void AnyPlotDevice::RawOctagon(int x, int y, int diameter, uint16_t, const cTransformation& rotationOnly)
{
  tContourList octagon(NewContour(64));
  if (!octagon)
    return;
  octagon->flags = 0;
  // Built in device units like the disc above; of the transformation only the rotation is used.
  octagon->SetPadShape(ScaleX(x), ScaleY(y), ScaleX(diameter), 0, rotationOnly.rotation, tmFine);
  FillPolygon(octagon.get());
}

void AnyPlotDevice::RawSpline(const tPoint controls[4], int width, uint16_t, const cTransformation&)
{
  // Thin or quick curves scale just the control points and let DrawCurve trace the middle line.
  if (quickPlot || width == 0 || (ScaleX(width) < 2 && ScaleY(width) < 2)) {
    tPoint scaled[4];
    for (int i = 0; i < 4; ++i)
      scaled[i] = tPoint(ScaleX(controls[i].x), ScaleY(controls[i].y));
    DrawCurve(scaled);
    return;
  }
  // The band is built in drawing units, where the outliner's tolerances belong, and
  // scaled afterwards.
  constexpr int32_t capacity = 4096;
  tContourList band(NewContour(capacity));
  if (!band)
    return;
  band->SetSplineOutline(controls, width, tmFine, capacity);
  FillScaled(band.get());
}

// Draws a symbol that stands for the hole's size. The diameter only selects the symbol, whose own
// dimensions come from DrillSymbols and are the same for all holes.
void AnyPlotDevice::RawDrill(int x, int y, int diameter, uint16_t layer)
{
  const int h = DrillSymbols.diameter / 2;
  const int w = DrillSymbols.width;
  // Turns the symbol with the plot but adds no offset, since x and y have been transformed by
  // Drill.
  const cTransformation turn(transformation.rotation, 0, 0);
  // Joins successive points with lines, so five points give four strokes and a closed figure has
  // to repeat its first point.
  const auto path = [&](std::initializer_list<tPoint> points) {
    // Tells only whether a starting point exists yet; the turned point itself is kept in a.
    const tPoint* previous = nullptr;
    tPoint a;
    for (const tPoint& p : points) {
      const tPoint b = turn.TransformPoint(p);
      if (previous)
        RawLine(x + a.x, y + a.y, x + b.x, y + b.y, w, layer);
      a = b;
      previous = &p;
    }
  };
  const auto plus = [&] {
    path({{-h, 0}, {h, 0}});
    path({{0, -h}, {0, h}});
  };
  const auto square = [&](int v) { path({{v, v}, {v, -v}, {-v, -v}, {-v, v}, {v, v}}); };
  // Drawn inside the symbol's half size by one line width, so the thickness of circles and squares
  // does not reach past the plus.
  const int v = h - w;
  switch (GetDrillSymbol(diameter)) {
  case 0: plus(); break;
  case 1: path({{-h, h}, {h, -h}}); path({{-h, -h}, {h, h}}); break;
  case 2: path({{0, 0}, {0, h}, {h, h}, {h, -h}, {-h, -h}, {-h, h}, {0, h}}); break;
  case 3: path({{0, 0}, {0, h}, {h, 0}, {0, -h}, {-h, 0}, {0, h}}); break;
  case 4: path({{-h, -h}, {h, h}, {-h, h}, {h, -h}, {-h, -h}}); break;
  case 5: path({{-h, -h}, {h, h}, {h, -h}, {-h, h}, {-h, -h}}); break;
  case 6: path({{-h, 0}, {h, 0}}); path({{h, 0}, {0, h}}); path({{0, h}, {0, -h}}); path({{0, -h}, {-h, 0}}); break;
  case 7: path({{-h, 0}, {h, 0}}); path({{h, 0}, {0, -h}}); path({{0, -h}, {0, h}}); path({{0, h}, {-h, 0}}); break;
  case 8: path({{-h, -h}, {h, h}}); path({{h, -h}, {-h, h}}); path({{0, h}, {0, -h}}); break;
  case 9: path({{-h, -h}, {h, h}}); path({{h, -h}, {-h, h}}); path({{-h, 0}, {h, 0}}); break;
  case 10: path({{0, -h}, {0, 0}, {-h, h}, {h, h}, {0, 0}}); break;
  case 11: path({{0, h}, {0, 0}, {-h, -h}, {h, -h}, {0, 0}}); break;
  case 12: path({{-h, 0}, {0, 0}, {h, h}, {h, -h}, {0, 0}}); break;
  case 13: path({{h, 0}, {0, 0}, {-h, h}, {-h, -h}, {0, 0}}); break;
  case 14: plus(); RawCircle(x, y, v, w, layer); break;
  case 15: plus(); RawCircle(x, y, v, w, layer); RawCircle(x, y, v / 2, w, layer); break;
  case 16: plus(); square(v); break;
  case 17: plus(); square(v); square(v / 2); break;
  // Sizes without a symbol of their own share a circle with one diagonal.
  default:
    RawCircle(x, y, v, w, layer);
    path({{-h, -h}, {h, h}});
    break;
  }
}

void AnyPlotDevice::RawPoint(int, int, int, uint16_t) {}

QPainter* AnyPlotDevice::GetPainter()
{
  return nullptr;
}

bool AnyPlotDevice::IsScreen()
{
  return false;
}

void AnyPlotDevice::InvalidateArea(const cBox&, int) {}

void AnyPlotDevice::FlushScreen() {}

void AnyPlotDevice::FillConvexPolygon(const cContour*, uint16_t, int, const QColor&) {}

void AnyPlotDevice::SetHighlight(int) {}

void AnyPlotDevice::SetFillStyle(int) {}

bool AnyPlotDevice::IsHighlighting()
{
  return false;
}

// TextColored asks this to decide whether text must be flipped in advance.
bool AnyPlotDevice::IsMirrored()
{
  return false;
}

bool AnyPlotDevice::IsLayerRestricted()
{
  return false;
}

void AnyPlotDevice::DrawLockSymbol(int, const cTransformation&, const QBrush&) {}

// The option is given in pixels, so the limit in drawing units depends on the device's conversion.
int AnyPlotDevice::GetMinTextSize()
{
  return PixelsToUnits(OptionVariables.minTextSize);
}

// Starts a new pass: fetches the scale from the device and leaves direct mode. Items still in the
// recorder are lost, so FlushItems has to come before this.
void AnyPlotDevice::SetTransformation(const cTransformation& plotTransformation, bool quick, bool outlines)
{
  GetScale(scaleX, scaleY);
  transformation = plotTransformation;
  quickPlot = quick;
  outlinePads = outlines;
  directMode = false;
  recorder.reset();
}

// Renews the scale without touching the transformation or the recorder. The result is one device
// unit in drawing units along the coarser axis: scales of 0.01 and 0.02 give 100 and 50, hence
// 100.
int AnyPlotDevice::RefreshScale()
{
  GetScale(scaleX, scaleY);
  return std::max(UnscaleX(1), UnscaleY(1));
}

bool AnyPlotDevice::IsCircleVisible(int x, int y, int diameter) const
{
  // In 64 bits, so that adding it to a coordinate near the integer limits can't overflow. A circle
  // that just touches the box counts as visible.
  const int64_t h = diameter / 2;
  return !(x + h < visibleBox.left || x - h > visibleBox.right || y + h < visibleBox.bottom ||
           y - h > visibleBox.top);
}

bool AnyPlotDevice::IsBoxVisible(int x1, int y1, int x2, int y2, int margin) const
{
  // The corners may come in any order. The margin widens the box on all four sides, for instance
  // to allow for a line's width.
  const int64_t left = int64_t(std::min(x1, x2)) - margin, right = int64_t(std::max(x1, x2)) + margin;
  const int64_t bottom = int64_t(std::min(y1, y2)) - margin, top = int64_t(std::max(y1, y2)) + margin;
  return !(right < visibleBox.left || left > visibleBox.right || top < visibleBox.bottom ||
           bottom > visibleBox.top);
}

// From here on shapes are collected over this area instead of drawn. An earlier recorder is
// replaced together with whatever it still holds.
void AnyPlotDevice::InstallRecorder(const cBox& area)
{
  recorder.reset(new cPlotItemGrid);
  recorder->Init(area.left, area.bottom, area.right, area.top);
}
