#include "output/anyplotdevice.h"

#include "font/textlayout.h"
#include "geometry/contour.h"
#include "geometry/plotitemgrid.h"
#include "optionvariables.h"

#include <QColor>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

struct tDeviceLine {
  int x1, y1, x2, y2;
};

struct tStrokeRecord {
  char kind; // 'l' line, 'a' arc
  double x1, y1, x2, y2; // line ends, or arc centre and radius in x1, y1, x2
  int width;
  double start, sweep;
};

// Records what reaches the device level and, when asked, the strokes of the high-level
// Line and Arc (the way the text decomposers collect text strokes).
class cRecordingPlotDevice : public AnyPlotDevice {
public:
  explicit cRecordingPlotDevice(double deviceScale = 1.0, bool collectStrokes = false)
      : scale(deviceScale), collect(collectStrokes)
  {
    SetTransformation(cTransformation(), false, false);
  }
  void GetScale(double& x, double& y) override { x = y = scale; }
  void DrawDeviceLine(int x1, int y1, int x2, int y2) override { lines.push_back({x1, y1, x2, y2}); }
  void Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width, uint16_t layer,
            const QBrush& brush = QBrush()) override
  {
    if (!collect)
      return AnyPlotDevice::Line(x1, y1, x2, y2, width, layer, brush);
    strokes.push_back({'l', double(x1), double(y1), double(x2), double(y2), width, 0, 0});
  }
  void Arc(double x, double y, double radius, int width, double start, double sweep, uint8_t cap,
           uint16_t layer, const QBrush& brush = QBrush()) override
  {
    if (!collect)
      return AnyPlotDevice::Arc(x, y, radius, width, start, sweep, cap, layer, brush);
    strokes.push_back({'a', x, y, radius, 0, width, start, sweep});
  }
  void RawArc(int x, int y, int radius, int width, double start, double sweep, uint8_t cap,
              uint16_t layer) override
  {
    rawArcs.push_back({'a', double(x), double(y), double(radius), 0, width, start, sweep});
    AnyPlotDevice::RawArc(x, y, radius, width, start, sweep, cap, layer);
  }
  void RawDrill(int x, int y, int diameter, uint16_t layer) override
  {
    drills.push_back({x, y, diameter, layer});
    AnyPlotDevice::RawDrill(x, y, diameter, layer);
  }
  void RawCircle(int x, int y, int radius, int width, uint16_t layer) override
  {
    circles.push_back({x, y, radius, width});
    AnyPlotDevice::RawCircle(x, y, radius, width, layer);
  }
  bool IsMirrored() override { return mirroredView; }

  double scale;
  bool collect;
  bool mirroredView = false;
  std::vector<tDeviceLine> lines;
  std::vector<tStrokeRecord> strokes;
  std::vector<tStrokeRecord> rawArcs;
  std::vector<tDeviceLine> drills; // x, y, diameter, layer
  std::vector<tDeviceLine> circles; // x, y, radius, width
};

struct tStrokeBox {
  double minX = 1e18, minY = 1e18, maxX = -1e18, maxY = -1e18;
  void Add(double x, double y)
  {
    minX = std::min(minX, x);
    minY = std::min(minY, y);
    maxX = std::max(maxX, x);
    maxY = std::max(maxY, y);
  }
};

tStrokeBox BoxOfStrokes(const std::vector<tStrokeRecord>& strokes)
{
  tStrokeBox box;
  for (const tStrokeRecord& s : strokes) {
    if (s.kind == 'l') {
      box.Add(s.x1, s.y1);
      box.Add(s.x2, s.y2);
    } else {
      box.Add(s.x1 - s.x2, s.y1 - s.x2);
      box.Add(s.x1 + s.x2, s.y1 + s.x2);
    }
  }
  return box;
}

// The middle of a stroke: for reading directions.
void StrokeCentre(const tStrokeRecord& s, double& x, double& y)
{
  x = s.kind == 'l' ? (s.x1 + s.x2) / 2 : s.x1;
  y = s.kind == 'l' ? (s.y1 + s.y2) / 2 : s.y1;
}

constexpr int TextSize = 320000 * 2; // 2 mm
constexpr int TextPitch = TextSize * 3 / 2;

std::vector<tStrokeRecord> DrawText(const QString& text, cRotation rotation, int alignment,
                                    int verticalMode = 0, bool keepMirrored = false,
                                    int32_t x = 0, int32_t y = 0)
{
  cRecordingPlotDevice device(1.0, true);
  device.verticalTextMode = verticalMode;
  device.keepMirroredText = keepMirrored;
  cTransformation t(rotation, x, y);
  device.Text(TextSize, 10, 0, t, text, 21, alignment, TextPitch);
  return device.strokes;
}

int BlockWidth(const QString& text)
{
  int widest = 0;
  for (const QString& line : text.split(QLatin1Char('\n'))) {
    cVectorTextLayout layout(TextSize, 10, false, line);
    widest = std::max(widest, layout.textWidth);
  }
  return widest;
}

} // namespace

TEST(AnyPlotDevice, ThinLinesStayDeviceLinesUntilTwoDeviceUnitsWide)
{
  const struct {
    int width;
    bool filled;
  } cases[] = {{0, false}, {1000, false}, {1499, false}, {1500, true}, {2000, true}, {50000, true}};
  for (const auto& c : cases) {
    cRecordingPlotDevice device(0.001);
    device.Line(0, 0, 100000, 0, c.width, 1);
    if (!c.filled) {
      ASSERT_EQ(device.lines.size(), 1u) << c.width;
      EXPECT_EQ(device.lines[0].x2, 100) << c.width;
    } else {
      // Outline plus fill strokes.
      EXPECT_GT(device.lines.size(), 2u) << c.width;
    }
  }
}

TEST(AnyPlotDevice, ScalingRoundsHalvesAwayFromZero)
{
  cRecordingPlotDevice device(0.5);
  const struct {
    int in, scaled, unscaled;
  } cases[] = {{3, 2, 6}, {-3, -2, -6}, {1, 1, 2}, {-1, -1, -2}, {0, 0, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(device.ScaleX(c.in), c.scaled) << c.in;
    EXPECT_EQ(device.UnscaleY(c.in), c.unscaled) << c.in;
  }
  EXPECT_EQ(device.RefreshScale(), 2);
}

TEST(AnyPlotDevice, DrillsFollowTheSpanFilter)
{
  const struct {
    const char* name;
    uint8_t filter;
    uint8_t span;
    bool drawn;
  } cases[] = {
      {"no filter", 0x01, 0x20, true},
      {"matching span", 0x31, 0x31, true},
      {"other span", 0x31, 0x20, false},
      {"reversed span counts as all layers", 0xF0, 0x0F, true},
      {"reversed span against a part span", 0x10, 0x0F, false},
  };
  for (const auto& c : cases) {
    cRecordingPlotDevice device(0.001);
    device.drillSpanFilter = c.filter;
    device.Drill(1000, 2000, 12345, 44, c.span);
    EXPECT_EQ(device.drills.size(), c.drawn ? 1u : 0u) << c.name;
  }
  // Direct mode ignores the filter.
  cRecordingPlotDevice device(0.001);
  device.drillSpanFilter = 0x31;
  device.directMode = true;
  device.Drill(0, 0, 12345, 44, 0x20);
  EXPECT_EQ(device.drills.size(), 1u);
}

TEST(AnyPlotDevice, DrillWithoutSymbolIsACircleWithASlash)
{
  cRecordingPlotDevice device(0.001);
  device.Drill(100000, 200000, 12345, 44, 0xF0);
  ASSERT_EQ(device.circles.size(), 1u);
  const int h = 650240 / 2, w = 8128;
  EXPECT_EQ(device.circles[0].x2, h - w);
  EXPECT_EQ(device.circles[0].y2, w);
}

TEST(AnyPlotDevice, ArcAnglesFollowRotationAndMirror)
{
  const double pi = M_PI;
  const struct {
    const char* name;
    uint16_t rotation;
    double start, sweep;
    double expectedStart;
  } cases[] = {
      {"plain", 0, 0, pi / 2, 0},
      {"turned 90", 1024, 0, pi / 2, pi / 2},
      {"mirrored", 0x1000, 0, pi / 2, pi / 2},
      {"mirrored, clockwise sweep", 0x1000, pi / 2, -pi / 2, pi},
      {"mirrored from 3/2 pi", 0x1000, 3 * pi / 2, pi / 2, pi},
      {"mirrored past a full turn", 0x1000, 0, 3 * pi / 2, 3 * pi / 2},
  };
  for (const auto& c : cases) {
    cRecordingPlotDevice device;
    device.transformation = cTransformation(cRotation(c.rotation), 0, 0);
    device.Arc(1000.4, 0, 500.5, 0, c.start, c.sweep, 1, 1);
    ASSERT_EQ(device.rawArcs.size(), 1u) << c.name;
    EXPECT_NEAR(device.rawArcs[0].start, c.expectedStart, 1e-9) << c.name;
    EXPECT_DOUBLE_EQ(device.rawArcs[0].sweep, c.sweep) << c.name;
    EXPECT_EQ(device.rawArcs[0].x2, 501) << c.name; // radius rounded
  }
}

TEST(AnyPlotDevice, RecordedItemsWaitForTheFlush)
{
  cRecordingPlotDevice device;
  device.InstallRecorder(cBox(0, 0, 10000, 10000));
  device.Line(100, 100, 200, 100, 0, 1);
  device.Line(5000, 5000, 6000, 5000, 0, 1);
  EXPECT_TRUE(device.lines.empty());
  EXPECT_EQ(device.GetRecorder()->GetCount(), 2);
  EXPECT_TRUE(device.FlushItems());
  ASSERT_EQ(device.lines.size(), 2u);
  EXPECT_EQ(device.lines[0].x1, 100); // nearest to the pen at the origin first
  device.directMode = true;
  device.Line(1, 1, 2, 2, 0, 1);
  EXPECT_EQ(device.lines.size(), 3u);
  // A new transformation drops the recorder.
  device.SetTransformation(cTransformation(), false, false);
  EXPECT_EQ(device.GetRecorder(), nullptr);
  EXPECT_FALSE(device.directMode);
}

TEST(AnyPlotDevice, CurveEndsAtItsLastControlPoint)
{
  cRecordingPlotDevice device;
  const tPoint controls[4] = {{0, 0}, {1000, 3000}, {4000, -2000}, {5001, 7}};
  device.Spline(controls, 0, 1);
  ASSERT_EQ(device.lines.size(), 100u);
  EXPECT_EQ(device.lines.front().x1, 0);
  EXPECT_EQ(device.lines.back().x2, 5001);
  EXPECT_EQ(device.lines.back().y2, 7);
}

TEST(AnyPlotDevice, EllipseOutlineStartsLeftAndRunsClockwise)
{
  cRecordingPlotDevice device;
  device.Circle(10000, 10000, 3000, 0, 1);
  ASSERT_GT(device.lines.size(), 4u);
  EXPECT_EQ(device.lines.front().x1, 7000);
  EXPECT_EQ(device.lines.front().y1, 10000);
  EXPECT_GT(device.lines.front().y2, 10000); // over the top first
  EXPECT_EQ(device.lines.back().x2, 7000);
  EXPECT_EQ(device.lines.back().y2, 10000);
}

TEST(AnyPlotDevice, ScanlineFillUsesOnlyTheFirstHundredCrossings)
{
  // A comb with 60 teeth: 120 crossings on the scan line at y = 5.
  const int teeth = 60;
  tContourList comb(NewContour(4 * teeth + 8));
  cContour* c = comb.get();
  int n = 0;
  c->SetPoint(n++, 0, 0);
  for (int i = 0; i < teeth; ++i) {
    c->SetPoint(n++, 20 * i + 5, 0);
    c->SetPoint(n++, 20 * i + 5, 10);
    c->SetPoint(n++, 20 * i + 15, 10);
    c->SetPoint(n++, 20 * i + 15, 0);
  }
  c->SetPoint(n++, 20 * teeth, 0);
  c->SetPoint(n++, 20 * teeth, -10);
  c->SetPoint(n++, 0, -10);
  c->SetPoint(n++, 0, 0);
  c->count = n;
  c->flags = 0;
  c->Terminate();
  cRecordingPlotDevice device;
  device.FillPolygon(c);
  int atFive = 0;
  for (size_t i = n - 1; i < device.lines.size(); ++i)
    if (device.lines[i].y1 == 5)
      ++atFive;
  EXPECT_EQ(atFive, 50);
  cRecordingPlotDevice quick;
  quick.quickPlot = true;
  quick.FillPolygon(c);
  EXPECT_EQ(quick.lines.size(), size_t(n - 1));
}

TEST(AnyPlotDevice, VisibilityCountsTouchingAsVisible)
{
  cRecordingPlotDevice device;
  device.visibleBox = cBox(0, 0, 1000, 1000);
  const struct {
    int x, y, diameter;
    bool visible;
  } circles[] = {{-50, 500, 100, true}, {-51, 500, 100, false}, {500, 1050, 100, true},
                 {500, 1051, 100, false}, {500, 500, 0, true}};
  for (const auto& c : circles)
    EXPECT_EQ(device.IsCircleVisible(c.x, c.y, c.diameter), c.visible) << c.x << "," << c.y;
  EXPECT_TRUE(device.IsBoxVisible(1200, 1200, 1010, 1010, 10));
  EXPECT_FALSE(device.IsBoxVisible(1200, 1200, 1011, 1011, 10));
}

TEST(AnyPlotDevice, CanvasServicesAreNeutralAndTextMinimumFollowsTheScale)
{
  const int savedMinimum = OptionVariables.minTextSize;
  OptionVariables.minTextSize = 3;
  // 1 pixel per 1000 units: the minimum of 3 pixels is 3000 units; zooming in halves it.
  cRecordingPlotDevice coarse(0.001), fine(0.002);
  EXPECT_EQ(coarse.GetMinTextSize(), 3000);
  EXPECT_EQ(fine.GetMinTextSize(), 1500);
  EXPECT_EQ(coarse.PixelsToUnits(7), 7000);
  OptionVariables.minTextSize = savedMinimum;

  EXPECT_TRUE(coarse.IsScreenMode());
  coarse.mode = 3;
  EXPECT_FALSE(coarse.IsScreenMode());
  EXPECT_FALSE(coarse.IsLayerRestricted());
  coarse.DrawLockSymbol(1000, cTransformation(), QBrush(Qt::red));
  EXPECT_TRUE(coarse.lines.empty()) << "only the canvas draws the padlock";
}

TEST(AnyPlotDevice, NarrowRoundedRectangleIsOnePenStroke)
{
  cRecordingPlotDevice device;
  device.penDiameter = 10;
  device.Rectangle(100, 100, 8, 20, 1, 100, cRotation());
  ASSERT_EQ(device.lines.size(), 1u);
  EXPECT_EQ(device.lines[0].x1, 100);
  EXPECT_EQ(device.lines[0].y1, 95);
  EXPECT_EQ(device.lines[0].y2, 105);
}

TEST(AnyPlotDeviceText, StrokesRestOnTheBaselineAfterTheFirstGlyphsBearing)
{
  const QString text = QStringLiteral("L");
  cVectorTextLayout layout(TextSize, 10, false, text);
  layout.NextChar();
  int left, width, right;
  layout.CurrentGlyphMetrics(left, width, right);
  std::vector<tStrokeRecord> expected;
  int x = 0, y = 0, penX = 0, penY = 0;
  const int lift = layout.strokeWidth / 2;
  for (StrokeCode code = layout.NextStroke(x, y); code != StrokeCode::End; code = layout.NextStroke(x, y)) {
    if (code == StrokeCode::Line)
      expected.push_back({'l', double(penX), double(penY), double(left + x), double(lift + y), 0, 0, 0});
    penX = left + x;
    penY = lift + y;
  }
  ASSERT_FALSE(expected.empty());
  const auto strokes = DrawText(text, cRotation(), 0, 0, false, 0, 0);
  ASSERT_EQ(strokes.size(), expected.size());
  for (size_t i = 0; i < strokes.size(); ++i) {
    EXPECT_EQ(strokes[i].x2, expected[i].x2);
    EXPECT_EQ(strokes[i].y2, expected[i].y2);
    EXPECT_EQ(strokes[i].width, layout.strokeWidth);
  }
}

TEST(AnyPlotDeviceText, AlignmentMovesTheBlock)
{
  const QString text = QStringLiteral("A\nBB");
  const int wb = BlockWidth(text);
  const int h = TextPitch + TextSize;
  const tStrokeBox plain = BoxOfStrokes(DrawText(text, cRotation(), 0));
  const struct {
    int code, dx, dy;
  } cases[] = {{1, wb / 2, 0}, {2, wb, 0},         {3, 0, h / 2},  {4, wb / 2, h / 2},
               {5, wb, h / 2}, {6, 0, h},           {7, wb / 2, h}, {8, wb, h}};
  for (const auto& c : cases) {
    const tStrokeBox box = BoxOfStrokes(DrawText(text, cRotation(), c.code));
    // The widest line decides the box, so only the block moves.
    EXPECT_NEAR(box.minX, plain.minX - c.dx, 1) << c.code;
    EXPECT_NEAR(box.minY, plain.minY - c.dy, 1) << c.code;
  }
}

TEST(AnyPlotDeviceText, CentredLinesShiftByHalfTheWidthDifference)
{
  const int wb = BlockWidth(QStringLiteral("A\nBB"));
  const int wa = BlockWidth(QStringLiteral("A"));
  const int h = TextPitch + TextSize;
  // The first line of the centred block against "A" alone, moved to the block's top line.
  const auto block = DrawText(QStringLiteral("A\nBB"), cRotation(), 4);
  const auto single = DrawText(QStringLiteral("A"), cRotation(), 0);
  ASSERT_GT(block.size(), single.size());
  const double dx = (wb - wa) / 2 - wb / 2;
  const double dy = TextPitch - h / 2;
  for (size_t i = 0; i < single.size(); ++i) {
    EXPECT_NEAR(block[i].x1, single[i].x1 + dx, 1) << i;
    EXPECT_NEAR(block[i].y1, single[i].y1 + dy, 1) << i;
  }
  // The centre of the block is at the text's position.
  const tStrokeBox plain = BoxOfStrokes(DrawText(QStringLiteral("A\nBB"), cRotation(), 0));
  const tStrokeBox centred = BoxOfStrokes(block);
  EXPECT_NEAR(centred.minX + (plain.maxX - plain.minX) / 2, plain.minX + (plain.maxX - plain.minX) / 2 - wb / 2, 1);
}

TEST(AnyPlotDeviceText, UpsideDownTextIsTurnedReadable)
{
  // Reading direction from the first glyph's first stroke to the last glyph's last one.
  const struct {
    uint16_t angle;
    int verticalMode;
    int readX, readY; // expected direction signs
  } cases[] = {
      {0, 0, 1, 0},       {0, 1, 1, 0},
      {1024, 0, 0, 1},    {1024, 1, 0, -1}, // 90: turned only in the inclusive mode
      {2048, 0, 1, 0},    {2048, 1, 1, 0},
      {3072, 0, 0, 1},    {3072, 1, 0, -1}, // 270: turned only in the default mode
      {512, 0, 1, 1},     {2560, 0, 1, 1},   // 225 degrees reads like 45
  };
  for (const auto& c : cases) {
    const auto strokes = DrawText(QStringLiteral("HHHH"), cRotation(c.angle), 0, c.verticalMode);
    ASSERT_GT(strokes.size(), 2u);
    double x0, y0, x1, y1;
    StrokeCentre(strokes.front(), x0, y0);
    StrokeCentre(strokes.back(), x1, y1);
    const double dx = x1 - x0, dy = y1 - y0;
    const double length = std::hypot(dx, dy);
    EXPECT_EQ(std::fabs(dx) < 0.2 * length ? 0 : (dx > 0 ? 1 : -1), c.readX) << c.angle << " mode " << c.verticalMode;
    EXPECT_EQ(std::fabs(dy) < 0.2 * length ? 0 : (dy > 0 ? 1 : -1), c.readY) << c.angle << " mode " << c.verticalMode;
  }
}

TEST(AnyPlotDeviceText, SpinTextKeepsItsAngleOnlyWhereMirroredTextIsKept)
{
  const cRotation spin(uint16_t(cRotation::SpinBit | 2048));
  const struct {
    bool keep;
    int readX;
  } cases[] = {{false, 1}, {true, -1}};
  for (const auto& c : cases) {
    const auto strokes = DrawText(QStringLiteral("HHHH"), spin, 0, 0, c.keep);
    double x0, y0, x1, y1;
    StrokeCentre(strokes.front(), x0, y0);
    StrokeCentre(strokes.back(), x1, y1);
    EXPECT_EQ(x1 > x0 ? 1 : -1, c.readX) << c.keep;
  }
}

TEST(AnyPlotDeviceText, MirroredTextIsReadableUnlessTheDeviceKeepsIt)
{
  const QString text = QStringLiteral("OHO");
  const int wb = BlockWidth(text);
  const auto plain = DrawText(text, cRotation(), 0);
  const cRotation mirrored(cRotation::MirrorBit);
  const auto readable = DrawText(text, mirrored, 0, 0, false);
  const auto kept = DrawText(text, mirrored, 0, 0, true);
  ASSERT_EQ(readable.size(), plain.size());
  ASSERT_EQ(kept.size(), plain.size());
  int arcs = 0;
  for (size_t i = 0; i < plain.size(); ++i) {
    // Readable: the plain text moved left by the block width, arcs turning the same way.
    EXPECT_NEAR(readable[i].x1, plain[i].x1 - wb, 1) << i;
    EXPECT_NEAR(readable[i].y1, plain[i].y1, 1) << i;
    // Kept: the mirror image, arcs turning the other way.
    EXPECT_NEAR(kept[i].x1, -plain[i].x1, 1) << i;
    if (plain[i].kind == 'a') {
      ++arcs;
      EXPECT_DOUBLE_EQ(readable[i].sweep, plain[i].sweep) << i;
      EXPECT_NEAR(kept[i].sweep, -plain[i].sweep, 1e-9) << i;
    }
  }
  EXPECT_GT(arcs, 0);
}

TEST(AnyPlotDeviceText, OverbarsAreLinesAboveTheirRange)
{
  const auto plain = DrawText(QStringLiteral("AB"), cRotation(), 0);
  const auto barred = DrawText(QStringLiteral("!AB!"), cRotation(), 0);
  ASSERT_EQ(barred.size(), plain.size() + 1);
  const tStrokeRecord& bar = barred.front();
  EXPECT_EQ(bar.kind, 'l');
  EXPECT_EQ(bar.y1, bar.y2);
  EXPECT_GT(bar.y1, BoxOfStrokes(plain).maxY);
  // The range the font gives the overlined run, placed at the text's origin.
  const cTextMarkup markup = ParseTextMarkup(QStringLiteral("!AB!"));
  cVectorTextLayout layout(TextSize, 10, false, markup.plainText);
  const QList<int> range = markup.GetVectorOverbarSegments(layout);
  ASSERT_EQ(range.size(), 2);
  EXPECT_EQ(bar.x1, range[0]);
  EXPECT_EQ(bar.x2, range[1]);
  EXPECT_EQ(bar.y1, markup.GetVectorOverbarY(layout));
  EXPECT_EQ(bar.width, layout.strokeWidth);
}

namespace {
class cTextCaptureDevice : public AnyPlotDevice {
public:
  void GetLayerBrush(QBrush& brush, int) override { brush = QBrush(Qt::red, Qt::Dense4Pattern); }
  void Text(int, uint8_t, int, const cTransformation& t, const QString&, uint16_t, int, int,
            const QBrush& brush) override
  {
    rotation = t.rotation;
    style = brush.style();
    color = brush.color();
  }
  bool IsMirrored() override { return mirroredView; }
  bool mirroredView = false;
  cRotation rotation;
  Qt::BrushStyle style = Qt::NoBrush;
  QColor color;
};
} // namespace

TEST(AnyPlotDeviceText, ColoredTextStaysReadableOnAMirroredView)
{
  const struct {
    bool mirroredView;
    uint16_t in, out;
  } cases[] = {{false, 1024, 1024}, {true, 1024, 0x1000 | 3072}, {true, 0x1000 | 1024, 3072}, {true, 0, 0x1000}};
  for (const auto& c : cases) {
    cTextCaptureDevice device;
    device.mirroredView = c.mirroredView;
    device.TextColored(1000, 8, 0, cTransformation(cRotation(c.in), 0, 0), QStringLiteral("X"), 21, 0, 0,
                       QColor(Qt::blue));
    EXPECT_EQ(device.rotation.word, c.out) << c.in;
    EXPECT_EQ(device.color, QColor(Qt::blue));
    EXPECT_EQ(device.style, Qt::Dense4Pattern);
  }
}
