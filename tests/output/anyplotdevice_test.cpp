#include "output/anyplotdevice.h"

#include "font/textlayout.h"
#include "geometry/contour.h"
#include "geometry/plotitemgrid.h"
#include "output/drillsymbols.h"
#include "optionvariables.h"

#include <QColor>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <climits>
#include <thread>
#include <tuple>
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
  void FillPolygon(const cContour* contours) override
  {
    fills.emplace_back();
    contours->AppendToVector(fills.back());
    AnyPlotDevice::FillPolygon(contours);
  }

  double scale;
  std::vector<std::vector<tPoint>> fills; // first contour of every filled polygon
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
                                    int32_t x = 0, int32_t y = 0, bool alternative = false)
{
  cRecordingPlotDevice device(1.0, true);
  device.verticalTextMode = verticalMode;
  device.keepMirroredText = keepMirrored;
  device.altStrokeFont = alternative;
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
  // Both stroke sources; the device's flag picks the source.
  std::vector<tStrokeRecord> drawn[2];
  for (const bool alternative : {false, true}) {
    const QString text = QStringLiteral("L");
    cVectorTextLayout layout(TextSize, 10, alternative, text);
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
    ASSERT_FALSE(expected.empty()) << alternative;
    const auto strokes = DrawText(text, cRotation(), 0, 0, false, 0, 0, alternative);
    ASSERT_EQ(strokes.size(), expected.size()) << alternative;
    for (size_t i = 0; i < strokes.size(); ++i) {
      EXPECT_EQ(strokes[i].x2, expected[i].x2) << alternative;
      EXPECT_EQ(strokes[i].y2, expected[i].y2) << alternative;
      EXPECT_EQ(strokes[i].width, layout.strokeWidth) << alternative;
    }
    drawn[alternative] = strokes;
  }
  bool differ = drawn[0].size() != drawn[1].size();
  for (size_t i = 0; !differ && i < drawn[0].size(); ++i)
    differ = drawn[0][i].x2 != drawn[1][i].x2 || drawn[0][i].y2 != drawn[1][i].y2;
  EXPECT_TRUE(differ) << "the two sources draw an L differently";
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

TEST(AnyPlotDeviceText, OverbarOfAnUpperLineFollowsItsLine)
{
  // Bottom-centre: the block moves left by half its width, the short first line right by
  // half the width difference, and sits one pitch above the origin.
  const QString text = QStringLiteral("!A!\nBB");
  const auto strokes = DrawText(text, cRotation(), 1);
  const cTextMarkup markup = ParseTextMarkup(text);
  cVectorTextLayout layout(TextSize, 10, false, markup.plainText);
  const QList<int> range = markup.GetVectorOverbarSegments(layout);
  ASSERT_GE(range.size(), 2);
  const int wb = BlockWidth(QStringLiteral("A\nBB"));
  const int wa = BlockWidth(QStringLiteral("A"));
  const int shift = (wb - wa) / 2 - wb / 2;
  ASSERT_FALSE(strokes.empty());
  const tStrokeRecord& bar = strokes.front();
  EXPECT_EQ(bar.kind, 'l');
  EXPECT_EQ(bar.x1, range[0] + shift);
  EXPECT_EQ(bar.x2, range[1] + shift);
  EXPECT_EQ(bar.y1, TextPitch + markup.GetVectorOverbarY(layout));
  EXPECT_EQ(bar.y2, bar.y1);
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

namespace {

// True when every expected point has a drawn point within the tolerance and the drawn
// points, repeats left out, are as many as the expected ones.
bool SamePointSet(const std::vector<tPoint>& drawn, const std::vector<std::pair<double, double>>& expected,
                  double tolerance)
{
  std::vector<tPoint> unique;
  for (const tPoint& p : drawn)
    if (std::find(unique.begin(), unique.end(), p) == unique.end())
      unique.push_back(p);
  if (unique.size() != expected.size())
    return false;
  for (const auto& e : expected) {
    bool found = false;
    for (const tPoint& p : unique)
      found = found || std::hypot(p.x - e.first, p.y - e.second) <= tolerance;
    if (!found)
      return false;
  }
  return true;
}

std::vector<std::pair<double, double>> PlacedCorners(const std::vector<std::pair<double, double>>& corners,
                                                     double x, double y, cRotation own,
                                                     const cTransformation& plot)
{
  const cTransformation turn(own, 0, 0);
  std::vector<std::pair<double, double>> result;
  for (const auto& c : corners) {
    double ox, oy, px, py;
    turn.TransformPointF(c.first, c.second, ox, oy);
    plot.TransformPointF(x + ox, y + oy, px, py);
    result.emplace_back(px, py);
  }
  return result;
}

} // namespace

TEST(AnyPlotDevice, RectanglesAndOctagonsAreTurnedByTheirOwnRotationThenByThePlot)
{
  const struct {
    const char* name;
    uint16_t plot;
    uint16_t own;
  } cases[] = {
      {"plain plot, 45 degrees", 0, 512},
      {"mirrored plot, 45 degrees", 0x1000, 512},
      {"mirrored plot turned 90, 30 degrees", 0x1000 | 1024, 341},
      {"plot turned 30, 45 degrees", 341, 512},
      {"plot turned 90, mirrored shape at 45", 1024, 0x1000 | 512},
      {"mirrored plot, mirrored shape at 26", 0x1000, 0x1000 | 300},
  };
  const int w = 100000, h = 20000, s = 100000;
  const double half = s / 2, cut = std::trunc(s * (std::sqrt(2.0) - 1) / 2);
  const std::vector<std::pair<double, double>> rectangle = {
      {w / 2, h / 2}, {-w / 2, h / 2}, {-w / 2, -h / 2}, {w / 2, -h / 2}};
  const std::vector<std::pair<double, double>> octagon = {{half, -cut}, {cut, -half}, {-cut, -half},
                                                          {-half, -cut}, {-half, cut}, {-cut, half},
                                                          {cut, half},   {half, cut}};
  for (const auto& c : cases) {
    const cTransformation plot(cRotation(c.plot), 500000, 300000);
    cRecordingPlotDevice device;
    device.transformation = plot;
    device.Rectangle(10000, 20000, w, h, 1, 0, cRotation(c.own));
    device.Octagon(-30000, 40000, s, 1, cRotation(c.own));
    ASSERT_EQ(device.fills.size(), 2u) << c.name;
    EXPECT_TRUE(SamePointSet(device.fills[0], PlacedCorners(rectangle, 10000, 20000, cRotation(c.own), plot), 3))
        << c.name;
    EXPECT_TRUE(SamePointSet(device.fills[1], PlacedCorners(octagon, -30000, 40000, cRotation(c.own), plot), 3))
        << c.name;
  }
}

TEST(AnyPlotDevice, PenDrawnRectangleKeepsItsCornerRadius)
{
  // 100000 x 60000 with a pen of 20000: the pen's centre runs on the rectangle shrunk by
  // the pen radius, whose corners are the original ones less the pen radius.
  const struct {
    int roundness;
    double centreX, centreY, radius; // upper right corner of the pen's path
  } cases[] = {
      {50, 35000, 15000, 5000},   // corner radius 15000
      {100, 20000, 0, 20000},     // fully rounded: radius 30000
      {20, 40000, 20000, 0},      // corner smaller than the pen: sharp path
  };
  for (const auto& c : cases) {
    cRecordingPlotDevice device;
    device.penDiameter = 20000;
    device.Rectangle(0, 0, 100000, 60000, 1, uint8_t(c.roundness), cRotation());
    ASSERT_EQ(device.fills.size(), 1u) << c.roundness;
    int maxX = INT32_MIN, maxY = INT32_MIN;
    for (const tPoint& p : device.fills[0]) {
      maxX = std::max(maxX, p.x);
      maxY = std::max(maxY, p.y);
      if (p.x < c.centreX || p.y < c.centreY)
        continue;
      const double d = std::hypot(p.x - c.centreX, p.y - c.centreY);
      EXPECT_GE(d, c.radius - 3) << c.roundness;
      EXPECT_LE(d, c.radius * 1.04 + 3) << c.roundness;
    }
    EXPECT_NEAR(maxX, 40000, c.radius * 0.04 + 3) << c.roundness;
    EXPECT_NEAR(maxY, 20000, c.radius * 0.04 + 3) << c.roundness;
  }
}

TEST(AnyPlotDevice, ThickArcOutlineFollowsTheDeviceResolution)
{
  const double radius = 1000000, width = 20000;
  const struct {
    double scale;
    size_t maxPoints;
  } cases[] = {{0.0001, 60}, {0.001, 200}};
  for (const auto& c : cases) {
    cRecordingPlotDevice device(c.scale);
    device.Arc(0, 0, radius, int(width), 0, M_PI / 2, 1, 1);
    ASSERT_EQ(device.fills.size(), 1u) << c.scale;
    const std::vector<tPoint>& outline = device.fills[0];
    EXPECT_LT(outline.size(), c.maxPoints) << c.scale;
    // The outer edge stays within about one device unit of the true circle.
    const double outer = (radius + width / 2) * c.scale;
    double farthest = 0;
    for (const tPoint& p : outline)
      farthest = std::max(farthest, std::hypot(p.x, p.y));
    EXPECT_LE(farthest, outer + 1.5) << c.scale;
    EXPECT_GE(farthest, outer - 1) << c.scale;
  }
}

TEST(AnyPlotDevice, ClockwiseArcsCoverTheirCounterClockwiseTwins)
{
  // Thin: the points run from the start angle to the end, in either direction.
  const struct {
    double start, sweep;
    bool reverse;
    tPoint first, last;
    int side; // sign of y of every point
  } thin[] = {
      {0, M_PI / 2, false, {10000, 0}, {0, 10000}, 1},
      {M_PI / 2, -M_PI / 2, false, {0, 10000}, {10000, 0}, 1},
      {M_PI / 2, -M_PI / 2, true, {10000, 0}, {0, 10000}, 1},
      {0, -M_PI, false, {10000, 0}, {-10000, 0}, -1},
  };
  for (const auto& c : thin) {
    cRecordingPlotDevice device;
    device.DrawArcOutline(0, 0, 10000, 10000, c.start, c.sweep, c.reverse);
    ASSERT_GT(device.lines.size(), 2u) << c.sweep;
    EXPECT_EQ(device.lines.front().x1, c.first.x) << c.sweep << c.reverse;
    EXPECT_EQ(device.lines.front().y1, c.first.y) << c.sweep << c.reverse;
    EXPECT_EQ(device.lines.back().x2, c.last.x) << c.sweep << c.reverse;
    EXPECT_EQ(device.lines.back().y2, c.last.y) << c.sweep << c.reverse;
    for (const tDeviceLine& l : device.lines)
      EXPECT_GE(l.y1 * c.side, 0) << c.sweep;
  }
  // Thick: the same band either way round.
  cRecordingPlotDevice clockwise, counterClockwise;
  clockwise.Arc(0, 0, 100000, 20000, M_PI / 2, -M_PI / 3, 1, 1);
  counterClockwise.Arc(0, 0, 100000, 20000, M_PI / 6, M_PI / 3, 1, 1);
  ASSERT_EQ(clockwise.fills.size(), 1u);
  ASSERT_EQ(counterClockwise.fills.size(), 1u);
  EXPECT_EQ(clockwise.fills[0], counterClockwise.fills[0]);
  EXPECT_GT(clockwise.fills[0].size(), 8u);
}

TEST(AnyPlotDevice, ThickSplineBandHasItsWidthInDeviceUnits)
{
  cRecordingPlotDevice device(0.001);
  const tPoint controls[4] = {{0, 0}, {100000, 0}, {200000, 0}, {300000, 0}};
  device.Spline(controls, 100000, 1);
  ASSERT_EQ(device.fills.size(), 1u);
  int minX = INT32_MAX, maxX = INT32_MIN, minY = INT32_MAX, maxY = INT32_MIN;
  for (const tPoint& p : device.fills[0]) {
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
  }
  EXPECT_NEAR(minY, -50, 2);
  EXPECT_NEAR(maxY, 50, 2);
  EXPECT_NEAR(minX, -50, 2);
  EXPECT_NEAR(maxX, 350, 2);
  // The fill stays inside the band.
  for (size_t i = device.fills[0].size(); i < device.lines.size(); ++i) {
    EXPECT_GE(device.lines[i].y1, -50);
    EXPECT_LE(device.lines[i].y1, 50);
  }
}

namespace {
// A device whose pen stays where its last line ended.
class cPenPlotDevice : public cRecordingPlotDevice {
public:
  void GetPenPosition(int& x, int& y) override
  {
    x = lines.empty() ? 0 : lines.back().x2;
    y = lines.empty() ? 0 : lines.back().y2;
  }
};
} // namespace

TEST(AnyPlotDevice, ReplaySearchesFromThePenPosition)
{
  // A long line away from the origin, a short one near its far end, one nearer the
  // origin. Without a pen every search starts at the origin.
  const struct {
    bool pen;
    int order[3]; // start x of the lines in replay order
  } cases[] = {{false, {1000, 3000, 9100}}, {true, {1000, 9100, 3000}}};
  for (const auto& c : cases) {
    cPenPlotDevice penDevice;
    cRecordingPlotDevice plainDevice;
    cRecordingPlotDevice& device = c.pen ? penDevice : plainDevice;
    device.InstallRecorder(cBox(0, -10000, 10000, 10000));
    device.Line(1000, 0, 9000, 0, 0, 1);
    device.Line(9100, 0, 9200, 0, 0, 1);
    device.Line(3000, 0, 3100, 0, 0, 1);
    EXPECT_TRUE(device.FlushItems());
    ASSERT_EQ(device.lines.size(), 3u) << c.pen;
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(device.lines[i].x1, c.order[i]) << c.pen << " item " << i;
    EXPECT_EQ(device.GetRecorder()->GetCount(), 0) << c.pen;
  }
}

TEST(AnyPlotDevice, DirectModeFlushLeavesTheRecordingAlone)
{
  cRecordingPlotDevice device;
  device.InstallRecorder(cBox(0, 0, 10000, 10000));
  device.Line(100, 100, 200, 100, 0, 1);
  device.directMode = true;
  EXPECT_TRUE(device.FlushItems());
  EXPECT_TRUE(device.lines.empty());
  EXPECT_EQ(device.GetRecorder()->GetCount(), 1);
  device.directMode = false;
  EXPECT_TRUE(device.FlushItems());
  EXPECT_EQ(device.lines.size(), 1u);
  // An empty store draws nothing on the next pass.
  EXPECT_TRUE(device.FlushItems());
  EXPECT_EQ(device.lines.size(), 1u);
}

TEST(AnyPlotDevice, RecordedPrimitivesReplayAsTheyWouldHaveBeenDrawn)
{
  const auto drawAll = [](AnyPlotDevice& device) {
    device.transformation = cTransformation(cRotation(0x1000 | 341), 200000, 100000);
    device.Line(0, 0, 300000, 50000, 40000, 1);
    device.Rectangle(500000, 0, 200000, 80000, 16, 30, cRotation(512));
    device.Circle(-400000, 100000, 90000, 0, 17);
    device.Circle(-400000, -300000, 90000, 30000, 17);
    device.Arc(0, 600000, 150000, 25000, 0.3, 2.0, 0, 18);
    device.Pie(800000, 800000, 120000, 29);
    device.Octagon(-800000, 800000, 160000, 29, cRotation(300));
    const tPoint controls[4] = {{0, -600000}, {200000, -400000}, {400000, -800000}, {600000, -600000}};
    device.Spline(controls, 50000, 20);
    device.Drill(900000, -900000, 12345, 44, 0xF0);
  };
  const auto sorted = [](std::vector<tDeviceLine> lines) {
    std::sort(lines.begin(), lines.end(), [](const tDeviceLine& a, const tDeviceLine& b) {
      return std::tie(a.x1, a.y1, a.x2, a.y2) < std::tie(b.x1, b.y1, b.x2, b.y2);
    });
    return lines;
  };
  cRecordingPlotDevice direct(0.01), recorded(0.01);
  drawAll(direct);
  recorded.InstallRecorder(cBox(-2000000, -2000000, 2000000, 2000000));
  drawAll(recorded);
  EXPECT_TRUE(recorded.lines.empty());
  EXPECT_EQ(recorded.GetRecorder()->GetCount(), 9);
  EXPECT_TRUE(recorded.FlushItems());
  const std::vector<tDeviceLine> a = sorted(direct.lines), b = sorted(recorded.lines);
  ASSERT_EQ(a.size(), b.size());
  ASSERT_GT(a.size(), 50u);
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].x1, b[i].x1) << i;
    EXPECT_EQ(a[i].y1, b[i].y1) << i;
    EXPECT_EQ(a[i].x2, b[i].x2) << i;
    EXPECT_EQ(a[i].y2, b[i].y2) << i;
  }
}

TEST(AnyPlotDevice, ScanlineStepFollowsThePenAndOverlap)
{
  const struct {
    double pen;
    int minOverlap;
    int step;
  } cases[] = {{0, 0, 1},  {1, 0, 1},   {10, 0, 9},  {10.7, 0, 9}, {30, 0, 28},
               {40, 0, 38}, {40, 5, 35}, {100, 0, 95}, {100, 2, 95}};
  tContourList box(NewContour(6));
  box->SetRectangle(0, 0, 1000, 100);
  for (const auto& c : cases) {
    cRecordingPlotDevice device;
    device.penDiameter = c.pen;
    device.minOverlap = uint16_t(c.minOverlap);
    device.FillPolygon(box.get());
    const size_t outline = size_t(box->GetCount() - 1);
    ASSERT_GT(device.lines.size(), outline) << c.pen;
    std::vector<int> ys;
    for (size_t i = outline; i < device.lines.size(); ++i) {
      const tDeviceLine& l = device.lines[i];
      EXPECT_EQ(l.y1, l.y2);
      ys.push_back(l.y1);
      // The pen sweeps back and forth from one scanline to the next.
      const bool ascending = (l.y1 / c.step) % 2 == 0;
      EXPECT_EQ(l.x1, ascending ? 0 : 1000) << c.pen << " at " << l.y1;
      EXPECT_EQ(l.x2, ascending ? 1000 : 0) << c.pen << " at " << l.y1;
    }
    std::vector<int> expected;
    for (int y = c.step; y <= 100; y += c.step) // the bottom edge itself has no crossings
      expected.push_back(y);
    EXPECT_EQ(ys, expected) << c.pen << " overlap " << c.minOverlap;
  }
}

TEST(AnyPlotDevice, PolygonFillStrokeAndSpacing)
{
  // One device unit is 10000 internal units: the fill unit is capped at 8128 unless the
  // limit is off.
  const struct {
    const char* name;
    int width, spacing, fillMode, minOverlap, limit;
    int stroke, step;
    bool vertical;
  } cases[] = {
      {"hairline solid", 0, 0, 0, 0, 3, 8127, 8127, false},
      {"hairline solid without limit", 0, 0, 0, 0, 0, 9999, 9999, false},
      {"wide solid", 30000, 0, 0, 0, 3, 30000, 15000, false},
      {"wide solid, large overlap", 90000, 0, 0, 2, 3, 90000, 60000, false},
      {"hatch", 30000, 50000, 1, 0, 3, 30000, 50000, true},
      {"hatch closer than the stroke", 30000, 20000, 1, 0, 3, 30000, 15000, true},
      {"other fill mode with spacing", 30000, 50000, 2, 0, 3, 30000, 50000, false},
  };
  tContourList box(NewContour(6));
  box->SetRectangle(-1, -1, 100001, 100001);
  for (const auto& c : cases) {
    cRecordingPlotDevice device(0.0001, true);
    device.minOverlap = uint16_t(c.minOverlap);
    device.fillUnitLimit = c.limit;
    device.hatchOriginY = 7;
    device.Polygon(box.get(), c.width, c.spacing, 33, c.fillMode);
    ASSERT_GE(device.strokes.size(), 4u) << c.name;
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(device.strokes[i].width, c.width) << c.name;
    std::vector<int> rows, columns;
    for (size_t i = 4; i < device.strokes.size(); ++i) {
      const tStrokeRecord& s = device.strokes[i];
      EXPECT_EQ(s.width, c.stroke) << c.name;
      if (s.y1 == s.y2)
        rows.push_back(int(s.y1));
      else
        columns.push_back(int(s.x1));
    }
    std::vector<int> expectedRows, expectedColumns;
    for (int y = 7; y <= 100001; y += c.step)
      expectedRows.push_back(y);
    for (int x = 0; c.vertical && x <= 100001; x += c.step)
      expectedColumns.push_back(x);
    EXPECT_EQ(rows, expectedRows) << c.name;
    EXPECT_EQ(columns, expectedColumns) << c.name;
  }
}

namespace {
class cDrillSpanDevice : public cRecordingPlotDevice {
public:
  cDrillSpanDevice() : cRecordingPlotDevice(0.001) {}
  void SelectDrillSpan(uint8_t span) override
  {
    selected.push_back(span);
    if (leaveDirectMode)
      directMode = false;
  }
  bool leaveDirectMode = false;
  std::vector<int> selected;
};
} // namespace

TEST(AnyPlotDevice, DirectDrillsSelectTheirSpanFirst)
{
  const struct {
    const char* name;
    bool leave;
    uint8_t span;
    int selected;
    bool drawn;
  } cases[] = {
      {"span selected, then drilled", false, 0x52, 0x52, true},
      {"reversed span selected as all layers", false, 0x25, 0xF0, true},
      {"device leaves direct mode: no drill", true, 0x52, 0x52, false},
  };
  for (const auto& c : cases) {
    cDrillSpanDevice device;
    device.directMode = true;
    device.leaveDirectMode = c.leave;
    device.drillSpanFilter = 0x10; // ignored in direct mode
    device.transformation = cTransformation(cRotation(1024), 1000, 0);
    device.Drill(100, 0, 12345, 44, c.span);
    EXPECT_EQ(device.selected, std::vector<int>{c.selected}) << c.name;
    ASSERT_EQ(device.drills.size(), c.drawn ? 1u : 0u) << c.name;
    if (c.drawn) {
      EXPECT_EQ(device.drills[0].x1, 1000) << c.name; // the centre is transformed
      EXPECT_EQ(device.drills[0].y1, 100) << c.name;
    }
  }
  // Recorded drills keep the filter and select nothing.
  cDrillSpanDevice recorded;
  recorded.InstallRecorder(cBox(0, 0, 1000, 1000));
  recorded.drillSpanFilter = 0x52;
  recorded.Drill(100, 100, 12345, 44, 0x52);
  recorded.Drill(200, 200, 12345, 44, 0x53);
  EXPECT_TRUE(recorded.selected.empty());
  EXPECT_EQ(recorded.GetRecorder()->GetCount(), 1);
}

TEST(AnyPlotDevice, CirclesArcsAndSplinesTurnThickAtTwoDeviceUnits)
{
  const struct {
    char kind; // 'c' circle, 'a' arc, 's' spline
    int width;
    bool quick;
    bool filled;
  } cases[] = {
      {'c', 0, false, false},   {'c', 1499, false, false}, {'c', 1500, false, true}, {'c', 1500, true, false},
      {'a', 0, false, false},   {'a', 1499, false, false}, {'a', 1500, false, true}, {'a', 1500, true, false},
      {'s', 0, false, false},   {'s', 1499, false, false}, {'s', 1500, false, true}, {'s', 1500, true, false},
  };
  for (const auto& c : cases) {
    cRecordingPlotDevice device(0.001);
    device.quickPlot = c.quick;
    const tPoint controls[4] = {{0, 0}, {100000, 50000}, {200000, -50000}, {300000, 0}};
    if (c.kind == 'c')
      device.Circle(0, 0, 100000, c.width, 1);
    else if (c.kind == 'a')
      device.Arc(0, 0, 100000, c.width, 0, 1, 1, 1);
    else
      device.Spline(controls, c.width, 1);
    EXPECT_EQ(!device.fills.empty(), c.filled) << c.kind << " " << c.width << (c.quick ? " quick" : "");
    EXPECT_FALSE(device.lines.empty()) << c.kind << " " << c.width;
  }
}

namespace {
// Keeps the raw strokes and circles of drill symbols in internal units.
class cDrillSymbolDevice : public AnyPlotDevice {
public:
  void RawLine(int x1, int y1, int x2, int y2, int width, uint16_t layer) override
  {
    lines.push_back({x1, y1, x2, y2});
    widths.push_back(width);
    layers.push_back(layer);
  }
  void RawCircle(int x, int y, int radius, int width, uint16_t) override
  {
    circles.push_back({x, y, radius, width});
  }
  std::vector<tDeviceLine> lines, circles;
  std::vector<int> widths, layers;
};
} // namespace

TEST(AnyPlotDevice, DrillSymbolsAreDrawnAroundTheHole)
{
  // The table is the program's own: put it back however the test ends.
  struct cRestore {
    cDrillSymbolTable saved = DrillSymbols;
    ~cRestore() { DrillSymbols = saved; }
  } restore;
  DrillSymbols.diameter = 81280; // h = 40640
  DrillSymbols.width = 1000;     // v = h - w = 39640
  const int h = 40640, v = 39640;
  using tPath = std::vector<tPoint>;
  const struct {
    int symbol;
    std::vector<tPath> paths;
    std::vector<int> radii;
  } cases[] = {
      {1, {{{-h, h}, {h, -h}}, {{-h, -h}, {h, h}}}, {}},
      {3, {{{0, 0}, {0, h}, {h, 0}, {0, -h}, {-h, 0}, {0, h}}}, {}},
      {7, {{{-h, 0}, {h, 0}}, {{h, 0}, {0, -h}}, {{0, -h}, {0, h}}, {{0, h}, {-h, 0}}}, {}},
      {11, {{{0, h}, {0, 0}, {-h, -h}, {h, -h}, {0, 0}}}, {}},
      {14, {{{-h, 0}, {h, 0}}, {{0, -h}, {0, h}}}, {v}},
      {15, {{{-h, 0}, {h, 0}}, {{0, -h}, {0, h}}}, {v, v / 2}},
      {17,
       {{{-h, 0}, {h, 0}},
        {{0, -h}, {0, h}},
        {{v, v}, {v, -v}, {-v, -v}, {-v, v}, {v, v}},
        {{v / 2, v / 2}, {v / 2, -v / 2}, {-v / 2, -v / 2}, {-v / 2, v / 2}, {v / 2, v / 2}}},
       {}},
      {-1, {{{-h, -h}, {h, h}}}, {v}},
  };
  for (const uint16_t rotation : {uint16_t(0), uint16_t(0x1000 | 1024)}) {
    for (const auto& c : cases) {
      std::fill(std::begin(DrillSymbols.drills), std::end(DrillSymbols.drills), 0);
      if (c.symbol >= 0)
        DrillSymbols.drills[c.symbol] = 25400;
      cDrillSymbolDevice device;
      device.transformation = cTransformation(cRotation(rotation), 0, 0);
      device.RawDrill(500000, 700000, 25400, 44);
      const cTransformation turn(cRotation(rotation), 0, 0);
      std::vector<tDeviceLine> expected;
      for (const tPath& path : c.paths)
        for (size_t i = 1; i < path.size(); ++i) {
          const tPoint a = turn.TransformPoint(path[i - 1]), b = turn.TransformPoint(path[i]);
          expected.push_back({500000 + a.x, 700000 + a.y, 500000 + b.x, 700000 + b.y});
        }
      ASSERT_EQ(device.lines.size(), expected.size()) << c.symbol << " rotation " << rotation;
      for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(device.lines[i].x1, expected[i].x1) << c.symbol << " line " << i;
        EXPECT_EQ(device.lines[i].y1, expected[i].y1) << c.symbol << " line " << i;
        EXPECT_EQ(device.lines[i].x2, expected[i].x2) << c.symbol << " line " << i;
        EXPECT_EQ(device.lines[i].y2, expected[i].y2) << c.symbol << " line " << i;
        EXPECT_EQ(device.widths[i], 1000);
        EXPECT_EQ(device.layers[i], 44);
      }
      ASSERT_EQ(device.circles.size(), c.radii.size()) << c.symbol;
      for (size_t i = 0; i < c.radii.size(); ++i) {
        EXPECT_EQ(device.circles[i].x1, 500000);
        EXPECT_EQ(device.circles[i].y1, 700000);
        EXPECT_EQ(device.circles[i].x2, c.radii[i]) << c.symbol;
        EXPECT_EQ(device.circles[i].y2, 1000);
      }
    }
  }
}

TEST(AnyPlotDevice, ReplayTakesAPadBeforeALineAtTheSameDistance)
{
  for (const bool lineFirst : {true, false}) {
    cRecordingPlotDevice device(0.01);
    device.InstallRecorder(cBox(-100000, -100000, 100000, 100000));
    if (lineFirst)
      device.Line(50000, 0, 90000, 0, 0, 1);
    device.Pie(0, 50000, 20000, 1);
    if (!lineFirst)
      device.Line(50000, 0, 90000, 0, 0, 1);
    EXPECT_TRUE(device.FlushItems());
    ASSERT_EQ(device.fills.size(), 1u);
    // The pad's outline and fill come first; the thin line is the last device line.
    ASSERT_FALSE(device.lines.empty());
    EXPECT_EQ(device.lines.back().x1, 500) << lineFirst;
    EXPECT_EQ(device.lines.back().x2, 900) << lineFirst;
  }
}

namespace {
struct tPlacedText {
  QString text;
  int size;
  uint8_t ratio;
  uint16_t angle;
  int alignment;
  int32_t x, y;
};

std::vector<tStrokeRecord> DrawPlacedText(const tPlacedText& c)
{
  cRecordingPlotDevice device(1.0, true);
  device.Text(c.size, c.ratio, 0, cTransformation(cRotation(c.angle), c.x, c.y), c.text, 21, c.alignment,
              c.size * 3 / 2);
  return device.strokes;
}

// The strokes of each case drawn first on a thread of its own, where no text was drawn
// before.
std::vector<tStrokeRecord> DrawOnAFreshThread(const tPlacedText& c)
{
  std::vector<tStrokeRecord> strokes;
  std::thread([&] { strokes = DrawPlacedText(c); }).join();
  return strokes;
}

bool SameStrokes(const std::vector<tStrokeRecord>& a, const std::vector<tStrokeRecord>& b)
{
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const tStrokeRecord& p, const tStrokeRecord& q) {
    return std::tie(p.kind, p.x1, p.y1, p.x2, p.y2, p.width, p.start, p.sweep) ==
           std::tie(q.kind, q.x1, q.y1, q.x2, q.y2, q.width, q.start, q.sweep);
  });
}
} // namespace

// A text is laid out once for its size and ratio and placed again wherever it stands:
// texts alike but in another size or ratio, with markup or line feeds, turned, aligned
// and anywhere on the board each draw what they drew when they were the first.
TEST(AnyPlotDeviceText, ATextDrawnAgainDrawsWhatItDrewTheFirstTime)
{
  const int mm = 320000;
  const std::vector<tPlacedText> cases = {
      {QStringLiteral("R17"), 2 * mm, 10, 0, 0, 0, 0},
      {QStringLiteral("R17"), 2 * mm, 10, 1024, 4, 123457, -98765},
      {QStringLiteral("R17"), 2 * mm, 18, 0, 0, 0, 0},
      {QStringLiteral("R17"), 3 * mm, 10, 0, 0, 0, 0},
      {QStringLiteral("R17"), 3 * mm, 10, 512, 8, -7654321, 3456789},
      {QStringLiteral("R1"), 2 * mm, 10, 0, 0, 0, 0},
      {QStringLiteral("!RESET!"), 2 * mm, 10, 2048, 1, 5000001, 5000003},
      {QStringLiteral("!RE!SET"), 2 * mm, 10, 2048, 1, 5000001, 5000003},
      {QStringLiteral("10k\n1%"), 2 * mm, 12, 3072, 4, 250000, 260000},
      {QStringLiteral("10k\n1%"), 2 * mm, 12, uint16_t(cRotation::MirrorBit), 6, -250000, 260000},
      {QStringLiteral("10k"), 2 * mm, 12, 0, 0, 11, 13},
      {QStringLiteral("Ohm \u03a9 \u00b5F"), 4 * mm, 8, 300, 2, 777777, -3},
      {QString(), 2 * mm, 10, 0, 0, 0, 0},
  };
  std::vector<std::vector<tStrokeRecord>> first;
  for (const tPlacedText& c : cases)
    first.push_back(DrawOnAFreshThread(c));
  for (size_t i = 0; i + 1 < cases.size(); ++i)
    EXPECT_FALSE(first[i].empty()) << qPrintable(cases[i].text);

  // One thread draws them all, each twice, backwards and forwards: every one but the
  // first meets a text it laid out before.
  std::thread([&] {
    for (int round = 0; round < 2; ++round)
      for (size_t k = 0; k < cases.size(); ++k) {
        const size_t i = round == 0 ? cases.size() - 1 - k : k;
        EXPECT_TRUE(SameStrokes(DrawPlacedText(cases[i]), first[i])) << "round " << round << " case " << i;
      }
    // More texts than the thread keeps: they are laid out anew, the same.
    for (int n = 0; n < 17000; ++n)
      DrawPlacedText({QString::number(n), mm, 10, 0, 0, 0, 0});
    for (size_t i = 0; i < cases.size(); ++i)
      EXPECT_TRUE(SameStrokes(DrawPlacedText(cases[i]), first[i])) << "after many, case " << i;
  }).join();
}
