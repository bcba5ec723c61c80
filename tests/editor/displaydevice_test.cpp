#include "controls/uiresources.h"
#include "cstools.h"
#include "editor/displaydevice.h"
#include "editor/layerbuffers.h"
#include "editor/matrixpainter.h"
#include "editor/palettes.h"
#include "geometry/contour.h"
#include "model/dflayers.h"
#include "model/o_drawin.h"
#include "optionvariables.h"
#include "scoped_setting.h"
#include "screenshot.h"
#include "settings.h"
#include "threadwork.h"

#include "../checks/limited_child.h"
#include "../model/board_file.h"

#include <gtest/gtest.h>

#include <thread>

#include <system_error>

#include <QBrush>
#include <QColor>
#include <QDir>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QMatrix>
#include <QPixmap>
#include <QPainter>
#include <QPen>
#include <QPrinter>
#include <QRandomGenerator>
#include <QRect>
#include <QRectF>
#include <QRgb>
#include <QTemporaryDir>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <climits>
#include <limits>
#include <functional>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace DisplayTest {

constexpr int32_t Mm = 320000;
constexpr int Size = 200;

// A translucent colour laid over an opaque one, each channel rounded to the nearest.
QColor Over(const QColor& under, const QColor& over)
{
  const double a = over.alpha() / 255.0;
  const auto channel = [a](int u, int o) { return int(std::lround(o * a + u * (1 - a))); };
  return QColor(channel(under.red(), over.red()), channel(under.green(), over.green()),
                channel(under.blue(), over.blue()));
}

// Equal within one step of each channel: the blend rounds by its own rule.
::testing::AssertionResult Near(const QColor& seen, const QColor& expected)
{
  if (std::abs(seen.red() - expected.red()) <= 1 && std::abs(seen.green() - expected.green()) <= 1 &&
      std::abs(seen.blue() - expected.blue()) <= 1)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "seen " << seen.name().toStdString() << ", expected "
                                       << expected.name().toStdString();
}

// A device over the drawing square (0, 0)-(10 mm, 10 mm) on 200 x 200 pixels with a
// layer table of its own, drawing into its layer buffers.
struct tScreen {
  cLayerInfo table;
  cDisplayDevice device;

  explicit tScreen(int palette, bool mirrored = false)
  {
    device.SetPaletteType(palette);
    device.SetMirrored(mirrored);
    device.SetViewport(&table, 0, 0, 10 * Mm, 10 * Mm, Size, Size, false);
  }
  QPoint Pixel(double x, double y) const
  {
    return QPoint(RoundToInt(device.WorldToPixelX(x)), RoundToInt(device.WorldToPixelY(y)));
  }
  QImage Compose(bool dim = false, int current = 2)
  {
    QImage image(Size, Size, QImage::Format_ARGB32);
    EXPECT_TRUE(device.PaintLayers(QPoint(0, 0), image, true, false, true, false, false, dim, current));
    return image;
  }
  QColor Background() const { return PaletteColor(device.GetPaletteType(), 0, false); }
  QColor LayerColour(int layer) const { return PaletteColor(device.GetPaletteType(), table.colour[layer], false); }
};

// The bounding box of the pixels that differ from the colour.
QRect Ink(const QImage& image, const QColor& background)
{
  QRect box;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixelColor(x, y).rgb() != background.rgb())
        box |= QRect(x, y, 1, 1);
  return box;
}

// A device painting straight onto a picture of the white palette.
struct tDirect {
  cLayerInfo table;
  cDisplayDevice device;
  QImage picture{Size, Size, QImage::Format_ARGB32};
  std::unique_ptr<cMatrixPainter> painter;

  explicit tDirect(int palette = 1)
  {
    device.SetPaletteType(palette);
    device.SetViewport(&table, 0, 0, 10 * Mm, 10 * Mm, Size, Size, false);
    picture.fill(PaletteColor(palette, 0, false));
    painter = std::make_unique<cMatrixPainter>(&picture);
    device.SetPainter(painter.get());
  }
  ~tDirect() { Finish(); }
  const QImage& Finish()
  {
    if (painter) {
      device.SetPainter(nullptr);
      painter.reset();
    }
    return picture;
  }
  QColor Background() const { return PaletteColor(device.GetPaletteType(), 0, false); }
};

} // namespace DisplayTest

using namespace DisplayTest;

TEST(DisplayDevice, PrimitivesOnTheLayerBuffers)
{
  enum Shape { Wire, ThinRectangle, RoundSquare, ThickCircle, OutlineOnly };
  struct Case {
    const char* what;
    Shape shape;
    std::vector<QPointF> inside, outside;  // drawing points in millimetres
  } cases[] = {
    {"0.4 mm wire", Wire, {{5, 5}, {3, 5.15}, {7, 4.85}}, {{5, 5.4}, {5, 4.6}, {1.5, 5}}},
    {"square of roundness 100", RoundSquare, {{5, 5}, {5, 6.9}, {3.1, 5}}, {{3.15, 3.15}, {6.85, 6.85}}},
    {"ring", ThickCircle, {{7, 5}, {5, 3}, {3, 5}}, {{5, 5}, {5, 6.3}, {7.5, 5}}},
    {"outline only", OutlineOnly, {{3, 5}, {5, 7}}, {{5, 5}, {4, 4}}},
  };
  for (int palette : {0, 1})
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.what << " on palette " << palette);
      tScreen screen(palette);
      const int layer = 1;
      switch (c.shape) {
      case Wire:
        screen.device.Line(2 * Mm, 5 * Mm, 8 * Mm, 5 * Mm, int32_t(0.4 * Mm), layer);
        break;
      case RoundSquare:
        screen.device.Rectangle(5 * Mm, 5 * Mm, 4 * Mm, 4 * Mm, layer, 100, cRotation());
        break;
      case ThickCircle:
        // Radius 4 widths: a filled ring even though a pen could draw it.
        screen.device.Circle(5 * Mm, 5 * Mm, 2 * Mm, Mm / 2, layer);
        break;
      case OutlineOnly:
        screen.table.fill[layer] = 0;
        screen.device.SetViewport(&screen.table, 0, 0, 10 * Mm, 10 * Mm, Size, Size, false);
        screen.device.Rectangle(5 * Mm, 5 * Mm, 4 * Mm, 4 * Mm, layer, 0, cRotation());
        break;
      default:
        break;
      }
      const QImage image = screen.Compose();
      const QColor ink = Over(screen.Background(), screen.LayerColour(layer));
      if (c.shape == OutlineOnly) {
        // The edges of the square, one pixel wide.
        const QPoint left = screen.Pixel(3 * Mm, 5 * Mm), top = screen.Pixel(5 * Mm, 7 * Mm);
        bool found = false;
        for (int dx = -1; dx <= 1; ++dx)
          found = found || Near(image.pixelColor(left.x() + dx, left.y()), ink);
        EXPECT_TRUE(found) << "left edge";
        found = false;
        for (int dy = -1; dy <= 1; ++dy)
          found = found || Near(image.pixelColor(top.x(), top.y() + dy), ink);
        EXPECT_TRUE(found) << "top edge";
      } else {
        for (const QPointF& p : c.inside) {
          const QPoint pixel = screen.Pixel(p.x() * Mm, p.y() * Mm);
          EXPECT_TRUE(Near(image.pixelColor(pixel), ink)) << p.x() << "," << p.y();
        }
      }
      for (const QPointF& p : c.outside) {
        const QPoint pixel = screen.Pixel(p.x() * Mm, p.y() * Mm);
        EXPECT_EQ(image.pixelColor(pixel).rgb(), screen.Background().rgb()) << p.x() << "," << p.y();
      }
    }
}

TEST(DisplayDevice, ThinShapesAndTheLayerOfTheirOwnColour)
{
  for (int palette : {0, 1}) {
    SCOPED_TRACE(palette);
    // A rectangle a tenth of a pixel wide is a line one pixel wide, not a filled box.
    {
      tScreen screen(palette);
      screen.device.Rectangle(5 * Mm, 5 * Mm, screen.device.GetOnePixel() / 10, 4 * Mm, 1, 0, cRotation());
      const QRect ink = Ink(screen.Compose(), screen.Background());
      EXPECT_EQ(ink.width(), 1);
      EXPECT_NEAR(ink.height(), RoundToInt(screen.device.LengthToPixelsY(4 * Mm)), 2);
    }
    // Layer 0 takes the brush of the object; without one it is white on the dark
    // background and black on the light ones, half transparent when filled.
    {
      tScreen screen(palette);
      screen.device.Line(2 * Mm, 3 * Mm, 8 * Mm, 3 * Mm, Mm / 2, 0, QBrush(QColor(200, 30, 60)));
      screen.device.Line(2 * Mm, 7 * Mm, 8 * Mm, 7 * Mm, Mm / 2, 0);
      const QImage image = screen.Compose();
      EXPECT_TRUE(Near(image.pixelColor(screen.Pixel(5 * Mm, 3 * Mm)), QColor(200, 30, 60)));
      QColor own = palette == 0 ? QColor(Qt::white) : QColor(Qt::black);
      own.setAlpha(127);
      EXPECT_TRUE(Near(image.pixelColor(screen.Pixel(5 * Mm, 7 * Mm)), Over(screen.Background(), own)));
    }
  }
  // A line whose ends fall on one pixel still shows: a step to the next diagonal pixel.
  tScreen screen(1);
  screen.device.Line(5 * Mm, 5 * Mm, 5 * Mm + 10, 5 * Mm, 0, 1);
  const QRect ink = Ink(screen.Compose(), screen.Background());
  EXPECT_EQ(ink.size(), QSize(2, 2));
}

TEST(DisplayDevice, FillPatternsStayWithTheDrawingAndPrintersScaleThem)
{
  // The checkerboard moves with the drawing when the visible area scrolls by an odd
  // number of pixels, so the pattern does not flicker while scrolling.
  QImage pictures[2];
  for (int scroll : {0, 1}) {
    tScreen screen(1);
    screen.table.fill[1] = 9;
    screen.device.SetViewport(&screen.table, 0, 0, 10 * Mm, 10 * Mm, Size, Size, false);
    screen.device.SetScrollOrigin(3 * scroll, 0);
    screen.device.Rectangle(5 * Mm, 5 * Mm, 6 * Mm, 6 * Mm, 1, 0, cRotation());
    pictures[scroll] = screen.Compose();
  }
  int compared = 0;
  for (int y = 60; y < 140; ++y)
    for (int x = 60; x < 140; ++x, ++compared)
      ASSERT_EQ(pictures[1].pixel(x - 3, y), pictures[0].pixel(x, y)) << x << "," << y;
  EXPECT_NE(pictures[0].pixel(100, 100), pictures[0].pixel(101, 100)) << "a pattern, not a fill";

  // Patterns by output kind: the picture's own pixels, a PDF page's enlarged.
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  QPrinter printer;
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(folder.filePath(QStringLiteral("page.pdf")));
  struct Case {
    const char* what;
    QPaintDevice* target;
    int kind;
    int textureSize;
  };
  QImage picture(Size, Size, QImage::Format_ARGB32);
  const Case cases[] = {{"picture", &picture, 0, 8}, {"pdf", &printer, 2, 64}};
  for (const Case& c : cases) {
    cLayerInfo table;
    table.fill[1] = 3;
    cDisplayDevice device;
    device.SetViewport(&table, 0, 0, 10 * Mm, 10 * Mm, Size, Size, false);
    cMatrixPainter painter(c.target);
    device.SetPainter(&painter);
    EXPECT_EQ(device.GetOutputKind(), c.kind) << c.what;
    // Only the screen shows what the editor adds to the drawing.
    EXPECT_EQ(device.IsScreenMode(), c.kind == 0) << c.what;
    QBrush brush;
    device.GetLayerBrush(brush, 1);
    EXPECT_EQ(brush.style(), Qt::TexturePattern) << c.what;
    EXPECT_EQ(brush.texture().size(), QSize(c.textureSize, c.textureSize)) << c.what;
    device.SetPainter(nullptr);
  }
}

TEST(DisplayDevice, DrillPointsFollowTheDisplayMode)
{
  struct Case {
    const char* mode;
    bool drawn;
  } cases[] = {{"1", true}, {"0", false}};
  for (const Case& c : cases) {
    cScopedSetting mode(QStringLiteral("Option.DisplayMode"), QString::fromLatin1(c.mode));
    tDirect direct;
    direct.device.UpdateDisplayMode();
    direct.device.Point(5 * Mm, 5 * Mm, Mm, 1);
    const QImage& picture = direct.Finish();
    EXPECT_EQ(Ink(picture, direct.Background()).isEmpty(), !c.drawn) << c.mode;
  }
}

TEST(DisplayDevice, TranslucentLayersMixInTheLayerOrder)
{
  // Layers 1 and 16 overlap in the middle; seen from above layer 1 lies on top,
  // seen from below layer 16. The current layer, which would come last, is another.
  for (bool mirrored : {false, true}) {
    SCOPED_TRACE(mirrored ? "mirrored" : "from above");
    tScreen screen(0, mirrored);
    screen.device.Rectangle(4 * Mm, 5 * Mm, 4 * Mm, 4 * Mm, 1, 0, cRotation());
    screen.device.Rectangle(6 * Mm, 5 * Mm, 4 * Mm, 4 * Mm, 16, 0, cRotation());
    const QImage image = screen.Compose();
    const QColor bottom = screen.LayerColour(16), top = screen.LayerColour(1);
    const QColor oneOnTop = Over(Over(screen.Background(), bottom), top);
    const QColor sixteenOnTop = Over(Over(screen.Background(), top), bottom);
    ASSERT_FALSE(Near(oneOnTop, sixteenOnTop)) << "the order must show";
    const QColor seen = image.pixelColor(screen.Pixel(5 * Mm, 5 * Mm));
    EXPECT_TRUE(Near(seen, mirrored ? sixteenOnTop : oneOnTop));
    EXPECT_TRUE(Near(image.pixelColor(screen.Pixel(2.5 * Mm, 5 * Mm)), Over(screen.Background(), top)));
  }
}

TEST(DisplayDevice, DimShowsTheCurrentLayerAndItsCompanionsOnTop)
{
  tScreen screen(0);
  // Layer 2 and the pads overlap layer 1 and 21; the current layer is 2.
  screen.device.Rectangle(5 * Mm, 5 * Mm, 8 * Mm, 2 * Mm, 1, 0, cRotation());
  screen.device.Rectangle(3 * Mm, 5 * Mm, 2 * Mm, 6 * Mm, 2, 0, cRotation());
  screen.device.Rectangle(7 * Mm, 5 * Mm, 2 * Mm, 6 * Mm, 17, 0, cRotation());
  screen.device.Rectangle(5 * Mm, 8 * Mm, 8 * Mm, 1 * Mm, 21, 0, cRotation());
  const QImage image = screen.Compose(true, 2);
  QColor dim = PaletteColor(0, OptionVariables.backgrounds[0].dim, false);
  dim.setAlpha(70);
  const QColor background = screen.Background();
  struct Case {
    const char* what;
    double x, y;
    QColor expected;
  } cases[] = {
    {"layer 1 alone", 5, 5, Over(background, dim)},
    {"layer 21 alone", 5, 8, Over(background, dim)},
    {"current over layer 1", 3, 5, Over(Over(background, dim), screen.LayerColour(2))},
    {"current alone", 3, 7, Over(background, screen.LayerColour(2))},
    {"pads over layer 1", 7, 5, Over(Over(background, dim), screen.LayerColour(17))},
    {"nothing", 5, 2, background},
  };
  for (const Case& c : cases)
    EXPECT_TRUE(Near(image.pixelColor(screen.Pixel(c.x * Mm, c.y * Mm)), c.expected)) << c.what;
}

// The blend of one channel as the composition defines it: colour x alpha + pixel x
// (255 - alpha), the sum t divided by 255 as (t + t / 256 + 0x80) / 256.
int BlendedChannel(int colour, int pixel, int alpha)
{
  const int t = colour * alpha + pixel * (255 - alpha);
  return (t + t / 256 + 0x80) / 256;
}

TEST(LayerComposition, MasksBlendExactlyTheirSetPixelsWithinTheTarget)
{
  // Masks of both bit orders with widths that end inside a byte and inside a run of
  // eight clear bytes, full and clear stretches, laid at places where they stick out
  // of the target on each side; the target starts as a picture of many colours, so a
  // result reused from one pixel for the next would show. Over a target of one colour
  // but for a few pixels, rows of full words lie over stretches of one colour and over
  // stretches with one pixel of another. A translucent target comes out opaque where a
  // mask is set and keeps its alpha elsewhere. Colours with every alpha from none to
  // opaque and channels that differ, so that a channel blended in the place of another
  // shows.
  struct Case {
    const char* what;
    QImage::Format format;
    int width, height;
    QPoint origin;
    bool plain = false;
    QImage::Format targetFormat = QImage::Format_RGB32;
  } cases[] = {
      {"full words over one colour", QImage::Format_MonoLSB, 256, 6, QPoint(0, 0), true},
      {"full words over one colour, out on the left", QImage::Format_Mono, 210, 6, QPoint(-3, 1), true},
      {"inside, least significant bit first", QImage::Format_MonoLSB, 77, 9, QPoint(3, 2)},
      {"inside, most significant bit first", QImage::Format_Mono, 77, 9, QPoint(3, 2)},
      {"whole words", QImage::Format_MonoLSB, 128, 4, QPoint(0, 0)},
      {"out on the left and the top", QImage::Format_MonoLSB, 70, 12, QPoint(-13, -5)},
      {"out on the right and the bottom", QImage::Format_Mono, 70, 12, QPoint(61, 14)},
      {"wider than the target", QImage::Format_MonoLSB, 150, 3, QPoint(-9, 1)},
      {"entirely outside", QImage::Format_MonoLSB, 20, 5, QPoint(200, 0)},
      {"over a translucent picture", QImage::Format_MonoLSB, 77, 9, QPoint(5, 3), false, QImage::Format_ARGB32},
  };
  const QColor colours[] = {QColor(200, 40, 90, 180), QColor(250, 7, 130, 0), QColor(3, 252, 61, 1),
                            QColor(90, 160, 255, 70), QColor(255, 128, 0, 204), QColor(17, 201, 99, 255)};
  QRandomGenerator random(179);
  // Eight pixels at a time in the wide registers where the processor has them, and four.
  for (const bool wide : {true, false})
  for (const Case& c : cases)
    for (const QColor& colour : colours) {
      SetWideBlend(wide);
      SCOPED_TRACE(std::string(c.what) + ", alpha " + std::to_string(colour.alpha()) + (wide ? ", wide" : ""));
      QImage mask(c.width, c.height, c.format);
      mask.fill(0);
      for (int y = 0; y < c.height; ++y) {
        uchar* bits = mask.scanLine(y);
        for (int b = 0; b < (c.width + 7) / 8; ++b) {
          // Rows of clear bytes, of full bytes and of random bits.
          const int kind = c.plain && y % 2 == 0 ? 1 : (y + b / 5) % 3;
          bits[b] = kind == 0 ? 0 : kind == 1 ? 0xFF : uchar(random.bounded(256));
        }
        // What lies beyond the width in the last byte is not part of the mask.
        const int spare = (c.width + 7) / 8 * 8 - c.width;
        if (spare > 0)
          bits[c.width / 8] |= c.format == QImage::Format_MonoLSB ? uchar(0xFF << (8 - spare)) : uchar(0xFF >> (8 - spare));
      }
      QImage target(c.plain ? 240 : 90, 20, c.targetFormat);
      for (int y = 0; y < target.height(); ++y)
        for (int x = 0; x < target.width(); ++x)
          target.setPixel(x, y,
                          !c.plain ? qRgba((x * 37) % 256, (y * 91) % 256, x % 3 == 0 ? 17 : 230, 100 + x % 7)
                          : x == 70 || x == 100 + 3 * y ? qRgb(250, 250, 250)
                                                          : qRgb(10, 200, 30));
      const QImage before = target;
      BlendMask(target, mask, c.origin, colour);

      int blended = 0;
      for (int y = 0; y < target.height(); ++y)
        for (int x = 0; x < target.width(); ++x) {
          const int mx = x - c.origin.x(), my = y - c.origin.y();
          const bool set = mx >= 0 && my >= 0 && mx < c.width && my < c.height &&
                           (c.format == QImage::Format_MonoLSB ? (mask.constScanLine(my)[mx / 8] >> (mx % 8)) & 1
                                                               : (mask.constScanLine(my)[mx / 8] >> (7 - mx % 8)) & 1);
          const QRgb p = before.pixel(x, y);
          const QRgb expected =
              set ? qRgb(BlendedChannel(colour.red(), qRed(p), colour.alpha()),
                         BlendedChannel(colour.green(), qGreen(p), colour.alpha()),
                         BlendedChannel(colour.blue(), qBlue(p), colour.alpha()))
                  : p;
          blended += set;
          ASSERT_EQ(target.pixel(x, y), expected) << "at " << x << ", " << y << (set ? " (set)" : " (clear)");
        }
      if (c.origin.x() < 90)
        EXPECT_GT(blended, 0) << "the case lays some pixels";
    }
  SetWideBlend(true);
}

TEST(LayerComposition, MaskStacksComeOutTheSameOnAnyNumberOfThreads)
{
  // Masks of both bit orders and of sizes of their own, some sticking out of the target,
  // in translucent and opaque colours, over a picture of many colours large enough to
  // be shared among threads: laid together on one thread or several, they give the
  // picture of laying them one by one in their order.
  QRandomGenerator random(4099);
  struct Layer {
    QImage mask;
    QPoint origin;
    QColor colour;
  };
  std::vector<Layer> layers;
  const QSize sizes[] = {{900, 640}, {900, 640}, {613, 301}, {900, 640}, {77, 700}, {1000, 9}};
  const QPoint origins[] = {{0, 0}, {0, 0}, {150, 211}, {0, 0}, {-20, -30}, {-50, 600}};
  for (size_t i = 0; i < std::size(sizes); ++i) {
    QImage mask(sizes[i], i == 2 ? QImage::Format_Mono : QImage::Format_MonoLSB);
    for (int y = 0; y < mask.height(); ++y) {
      uchar* bits = mask.scanLine(y);
      for (int b = 0; b < mask.bytesPerLine(); ++b)
        bits[b] = (y / 7 + b / 3 + int(i)) % 4 == 0 ? 0 : (y + b) % 5 == 0 ? 0xFF : uchar(random.bounded(256));
    }
    layers.push_back({mask, origins[i], QColor(int(random.bounded(256)), int(random.bounded(256)),
                                               int(random.bounded(256)), i == 3 ? 255 : int(random.bounded(256)))});
  }
  QImage picture(900, 640, QImage::Format_RGB32);
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x)
      picture.setPixel(x, y, qRgb((x * 7) % 256, (y * 13) % 256, (x + y) % 256));
  QImage expected = picture;
  for (const Layer& layer : layers)
    BlendMask(expected, layer.mask, layer.origin, layer.colour);
  std::vector<cMaskColour> stack;
  for (const Layer& layer : layers)
    // One origin for the stack: the masks are placed by their own offset inside one
    // larger mask each.
    if (layer.origin == QPoint(0, 0))
      stack.push_back({&layer.mask, layer.colour});
  QImage byOne = picture;
  for (const cMaskColour& mask : stack)
    BlendMask(byOne, *mask.mask, QPoint(0, 0), mask.colour);
  for (const int threads : {1, 2, 5}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    const int before = SetBlendThreads(threads);
    for (const QPoint& origin : {QPoint(0, 0), QPoint(-3, 5)}) {
      QImage laid = picture, single = picture;
      BlendMasks(laid, stack, origin);
      for (const cMaskColour& mask : stack)
        BlendMask(single, *mask.mask, origin, mask.colour);
      EXPECT_EQ(laid, single) << "at " << origin.x() << ", " << origin.y();
    }
    // Masks of other sizes and origins, laid at their own places.
    QImage each = picture;
    for (const Layer& layer : layers)
      BlendMasks(each, {{&layer.mask, layer.colour}}, layer.origin);
    EXPECT_EQ(each, expected);
    SetBlendThreads(before);
  }
  QImage laid = picture;
  BlendMasks(laid, stack, QPoint(0, 0));
  EXPECT_EQ(laid, byOne);
  EXPECT_NE(laid, picture) << "the masks lay some pixels";
}

TEST(LayerComposition, MasksOnAGroundGiveThePictureOfTheFillAndTheMasks)
{
  // The ground's rectangle filled and the masks laid after it, against the masks laid
  // with the fill: none to more than can be looked up together, of both bit orders, one
  // of another size among them that breaks the run looked up, at rectangles inside the
  // picture, off the bytes of the masks and partly outside it, on one thread or three,
  // in the wide registers or not. Pixels outside the rectangle stay as they were.
  QRandomGenerator random(8191);
  const QSize size(517, 300);
  std::vector<QImage> masks;
  for (int i = 0; i < 11; ++i) {
    QImage mask(i == 5 ? QSize(300, 120) : size, i == 2 ? QImage::Format_Mono : QImage::Format_MonoLSB);
    for (int y = 0; y < mask.height(); ++y) {
      uchar* bits = mask.scanLine(y);
      for (int b = 0; b < mask.bytesPerLine(); ++b)
        bits[b] = (y / 9 + b / 11 + i) % 3 == 0 ? 0 : (y + b + i) % 7 == 0 ? 0xFF : uchar(random.bounded(256));
    }
    masks.push_back(mask);
  }
  std::vector<QColor> colours;
  for (int i = 0; i < 11; ++i)
    colours.push_back(QColor(int(random.bounded(256)), int(random.bounded(256)), int(random.bounded(256)),
                             i == 1 ? 255 : int(random.bounded(256))));
  QImage picture(640, 420, QImage::Format_RGB32);
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x)
      picture.setPixel(x, y, qRgb((x * 5) % 256, (y * 11) % 256, (x ^ y) % 256));
  const QColor ground(250, 240, 10, 90);
  struct Case {
    const char* name;
    std::vector<int> masks;
    QPoint origin;
  };
  const Case cases[] = {
    {"no mask", {}, {8, 16}},
    {"one mask", {0}, {0, 0}},
    {"three masks", {0, 1, 2}, {8, 16}},
    {"four masks", {0, 1, 2, 3}, {3, 5}},
    {"more than four", {3, 1, 0, 4, 6, 2}, {8, 16}},
    {"more than are looked up", {0, 1, 2, 3, 4, 6, 7, 8, 9, 10}, {3, 5}},
    {"another size among them", {0, 5, 1, 6}, {8, 16}},
    {"another size first", {5, 0, 1}, {3, 5}},
    {"partly outside", {0, 1, 2, 3, 4}, {-5, -2}},
    {"off the right and bottom", {0, 1, 6}, {200, 250}},
  };
  for (const Case& one : cases) {
    std::vector<cMaskColour> stack;
    for (int i : one.masks)
      stack.push_back({&masks[size_t(i)], colours[size_t(i)]});
    QImage expected = picture;
    {
      QPainter painter(&expected);
      QColor opaque = ground;
      opaque.setAlpha(255);
      painter.fillRect(QRect(one.origin, size), opaque);
    }
    for (const cMaskColour& mask : stack)
      BlendMask(expected, *mask.mask, one.origin, mask.colour);
    for (const int threads : {1, 3})
      for (const bool wide : {true, false}) {
        SCOPED_TRACE(std::string(one.name) + ", " + std::to_string(threads) + " threads" + (wide ? ", wide" : ""));
        const int before = SetBlendThreads(threads);
        SetWideBlend(wide);
        QImage laid = picture;
        BlendMasksOnGround(laid, stack, one.origin, size, ground);
        SetWideBlend(true);
        SetBlendThreads(before);
        EXPECT_EQ(laid, expected);
      }
  }
}

TEST(LayerComposition, BlendThreadsStayForTheNextPictures)
{
  // Pictures large enough to be shared among three threads, one after the other: the
  // threads started for the first lay the next ones too, and every picture is the one
  // a single thread lays.
  QImage picture(1000, 700, QImage::Format_RGB32);
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x)
      picture.setPixel(x, y, qRgb((x * 3) % 256, (y * 5) % 256, (x ^ y) % 256));
  std::vector<QImage> masks;
  for (int i = 0; i < 2; ++i) {
    QImage mask(picture.size(), QImage::Format_MonoLSB);
    for (int y = 0; y < mask.height(); ++y) {
      uchar* bits = mask.scanLine(y);
      for (int b = 0; b < mask.bytesPerLine(); ++b)
        bits[b] = uchar((y * 31 + b * 7 + i * 101) % 256);
    }
    masks.push_back(mask);
  }
  const std::vector<cMaskColour> stack{{&masks[0], QColor(200, 30, 60, 120)}, {&masks[1], QColor(20, 230, 90, 200)}};
  QImage expected = picture;
  for (const cMaskColour& mask : stack)
    BlendMask(expected, *mask.mask, QPoint(0, 0), mask.colour);
  const int before = SetBlendThreads(3);
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE("picture " + std::to_string(round + 1));
    const int started = BlendThreadsStarted();
    QImage laid = picture;
    BlendMasks(laid, stack, QPoint(0, 0));
    EXPECT_EQ(laid, expected);
    if (round == 0)
      EXPECT_GE(BlendThreadsStarted(), 2) << "two threads beside this one lay the bands";
    else
      EXPECT_EQ(BlendThreadsStarted(), started) << "no thread is started again";
  }
  // More threads than before start only those that are missing.
  SetBlendThreads(4);
  const int started = BlendThreadsStarted();
  QImage laid = picture;
  BlendMasks(laid, stack, QPoint(0, 0));
  EXPECT_EQ(laid, expected);
  EXPECT_LE(BlendThreadsStarted() - started, 1);
  SetBlendThreads(before);
}

TEST(LayerComposition, LayerZeroIsLaidAndClearedWhereverItHoldsPixels)
{
  using namespace DisplayTest;
  // Texts of their own colour on layer 0, turned, mirrored, in several lines, with
  // overbars, aligned at corners, reaching out of the buffers, large and small; then
  // drawing that does not tell where it falls: a line, and pixels set through the
  // painter the device hands out. Each round is composed over a picture of many colours
  // and must equal the whole layer laid there by the raster engine; the next round
  // draws elsewhere on the same buffers, whose earlier pixels must all be gone.
  struct Label {
    const char* text;
    uint16_t rotation;
    int alignment;
    double x, y, size;
  };
  struct Round {
    const char* what;
    std::vector<Label> labels;
    bool line = false, handedOut = false;
  } rounds[] = {
    {"texts", {{"GND", 0, alCenter, 2, 2, 0.5}, {"!RST!", 1024, alCenter, 8, 3, 0.6},
               {"VCC\n3", 2048, alTopRight, 5, 8, 0.4}, {"Wj", 0x1000, alBottomLeft, 9.6, 9.8, 1.5},
               {"A1\nB22\nC", 0x1000 | 3072, alCenterLeft, 1, 6, 0.3}, {"45", 512, alCenter, 5, 5, 0.8}}},
    {"texts elsewhere", {{"Q", 3072, alCenter, 7, 7, 0.5}, {"long label", 0, alBottomLeft, -1, 0.2, 0.5}}},
    {"a line beside a text", {{"X", 0, alCenter, 2, 8, 0.5}}, true},
    {"pixels set through the painter handed out", {{"Y", 0, alCenter, 8, 8, 0.5}}, false, true},
    {"a text after them", {{"Z", 2048, alCenter, 3, 3, 0.5}}},
  };
  QImage before(Size, Size, QImage::Format_RGB32);
  for (int y = 0; y < Size; ++y)
    for (int x = 0; x < Size; ++x)
      before.setPixel(x, y, qRgb((x * 37) % 256, (y * 91) % 256, (x + y) % 3 == 0 ? 17 : 230));
  const QColor colour(200, 30, 160);
  const auto draw = [&colour](cDisplayDevice& device, const Round& round) {
    device.ResizeLayerBuffers(Size, Size);
    for (const Label& label : round.labels)
      device.TextColored(int32_t(label.size * Mm), 8, 1,
                         cTransformation(cRotation(label.rotation), int32_t(label.x * Mm), int32_t(label.y * Mm)),
                         QString::fromUtf8(label.text), 0, label.alignment, int32_t(label.size * Mm * 1.1), colour);
    if (round.line)
      device.Line(1 * Mm, 1 * Mm, 9 * Mm, 2 * Mm, 0, 0, QBrush(colour));
    if (round.handedOut)
      if (cMatrixPainter* painter = device.GetMatrixPainter()) {
        painter->Painter().save();
        painter->Painter().resetTransform();
        painter->Painter().fillRect(QRect(30, 120, 12, 9), colour);
        painter->Painter().restore();
      }
    device.EndLayerPainters();
  };
  tScreen screen(1);
  int laid = 0;
  for (const Round& round : rounds) {
    SCOPED_TRACE(round.what);
    draw(screen.device, round);
    // The same drawn on buffers of their own, laid whole.
    tScreen fresh(1);
    draw(fresh.device, round);
    const QImage* zero = fresh.device.GetLayerImage(0);
    ASSERT_NE(zero, nullptr);
    QImage expected = before;
    {
      QPainter painter(&expected);
      painter.drawImage(0, 0, *zero);
    }
    QImage target = before;
    ASSERT_TRUE(screen.device.PaintLayers(QPoint(0, 0), target, false, false, true, false, false, false, 2));
    EXPECT_EQ(target, expected);
    laid += target != before;
  }
  EXPECT_EQ(laid, int(std::size(rounds))) << "every round lays something";
}

// A one-bit mask as the layer buffers make it, cleared.
QImage EmptyMask(int width, int height)
{
  QImage mask(width, height, QImage::Format_MonoLSB);
  mask.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
  mask.fill(0);
  return mask;
}

// What the raster engine sets on a mask for a line or rectangle of the layer pen.
QImage PaintedMask(int width, int height, const std::function<void(QPainter&)>& paint, bool filled = false)
{
  QImage mask = EmptyMask(width, height);
  QPainter painter(&mask);
  painter.setPen(QPen(QBrush(Qt::white), 0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.setBrush(filled ? QBrush(Qt::white) : QBrush());
  paint(painter);
  return mask;
}

// The ends of the i-th of many random lines around a mask of the size, most reaching out
// of it: short, middling and long by turns, the short ones within the reach; with along
// axes every seventh horizontal and every eleventh else vertical. The ends differ.
std::pair<QPoint, QPoint> RandomLineAround(QRandomGenerator& random, int i, int w, int h, int shortReach,
                                           bool alongAxes)
{
  const int reach = i % 3 == 0 ? shortReach : i % 3 == 1 ? 60 : 4000;
  const QPoint centre(random.bounded(-20, w + 20), random.bounded(-20, h + 20));
  const QPoint a = centre + QPoint(random.bounded(-reach, reach + 1), random.bounded(-reach, reach + 1));
  QPoint b = centre + QPoint(random.bounded(-reach, reach + 1), random.bounded(-reach, reach + 1));
  if (alongAxes && i % 7 == 0)
    b.setY(a.y());
  else if (alongAxes && i % 11 == 0)
    b.setX(a.x());
  if (a == b)
    b += QPoint(1, 1);
  return {a, b};
}

TEST(LayerComposition, ThinLinesSetTheRasterEnginesPixels)
{
  // Lines of every slope and length, through the corners, along the edges, far out on
  // each side and crossing the whole mask, compared with what the raster engine sets.
  const int w = 61, h = 37;
  struct Case {
    const char* what;
    QPoint a, b;
  } cases[] = {
      {"a diagonal step", QPoint(5, 5), QPoint(6, 6)},
      {"horizontal", QPoint(3, 10), QPoint(40, 10)},
      {"vertical, upwards", QPoint(7, 30), QPoint(7, 2)},
      {"shallow, leftwards", QPoint(50, 3), QPoint(2, 9)},
      {"steep", QPoint(10, 0), QPoint(14, 36)},
      {"exactly diagonal", QPoint(0, 36), QPoint(36, 0)},
      {"on the top edge", QPoint(0, 0), QPoint(60, 0)},
      {"on the right edge", QPoint(60, 0), QPoint(60, 36)},
      {"in from far left", QPoint(-100000, 20), QPoint(30, 25)},
      {"across far out", QPoint(-5000, -3000), QPoint(5000, 3000)},
      {"out at the bottom right", QPoint(30, 30), QPoint(400, 90)},
      {"all outside", QPoint(-50, -40), QPoint(-10, -3)},
      {"just outside, along the bottom", QPoint(-3, 37), QPoint(70, 37)},
  };
  for (const Case& c : cases) {
    QImage own = EmptyMask(w, h);
    DrawMaskLine(own, c.a, c.b);
    EXPECT_EQ(own, PaintedMask(w, h, [&c](QPainter& p) { p.drawLine(c.a, c.b); })) << c.what;
  }
  // And many at random, most of them reaching out of the mask.
  QRandomGenerator random(7);
  int differ = 0;
  for (int i = 0; i < 3000 && differ < 3; ++i) {
    const std::pair<QPoint, QPoint> line = RandomLineAround(random, i, w, h, 4, false);
    const QPoint a = line.first, b = line.second;
    QImage own = EmptyMask(w, h);
    DrawMaskLine(own, a, b);
    if (own != PaintedMask(w, h, [&](QPainter& p) { p.drawLine(a, b); })) {
      ++differ;
      ADD_FAILURE() << "line " << a.x() << ", " << a.y() << " to " << b.x() << ", " << b.y();
    }
  }
}

TEST(LayerComposition, WideLinesSetTheRasterEnginesPixels)
{
  // Round-capped lines of two pixels and wider, of every slope: steps, lines along the
  // axes and the diagonals, odd and even widths on pixel corners, ends beyond each edge
  // and wider than the mask, compared with what the raster engine sets with that pen.
  const int w = 97, h = 71;
  const auto painted = [w, h](const QPoint& a, const QPoint& b, int width) {
    return PaintedMask(w, h, [&](QPainter& p) {
      p.setPen(QPen(QBrush(Qt::white), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      p.drawLine(a, b);
    });
  };
  struct Case {
    const char* what;
    QPoint a, b;
    int width;
  } cases[] = {
      {"a diagonal step, two wide", QPoint(5, 5), QPoint(6, 6), 2},
      {"a step, three wide", QPoint(20, 30), QPoint(21, 31), 3},
      {"horizontal, even width", QPoint(3, 10), QPoint(40, 10), 4},
      {"horizontal, odd width", QPoint(3, 20), QPoint(40, 20), 5},
      {"vertical, upwards", QPoint(70, 60), QPoint(70, 2), 7},
      {"exactly diagonal", QPoint(0, 70), QPoint(70, 0), 6},
      {"shallow, leftwards", QPoint(90, 3), QPoint(2, 19), 9},
      {"steep", QPoint(10, 0), QPoint(14, 70), 11},
      {"along the top edge", QPoint(0, 0), QPoint(96, 0), 8},
      {"along the bottom edge, half out", QPoint(-10, 70), QPoint(110, 70), 13},
      {"in from far left", QPoint(-3000, 20), QPoint(30, 45), 10},
      {"shallow, beside the left edge for many rows", QPoint(-6000, 0), QPoint(40, 60), 6},
      {"shallow, beside the right edge for many rows", QPoint(7000, 5), QPoint(50, 66), 9},
      {"across, far out on both sides", QPoint(-9000, -6000), QPoint(9000, 6000), 17},
      {"wider than the mask", QPoint(40, 30), QPoint(60, 35), 300},
      {"a round end only", QPoint(-50, 35), QPoint(-20, 35), 80},
      {"all outside", QPoint(-80, -60), QPoint(-40, -30), 20},
  };
  for (const Case& c : cases) {
    QImage own = EmptyMask(w, h);
    ASSERT_TRUE(DrawMaskWideLine(own, c.a, c.b, c.width)) << c.what;
    EXPECT_EQ(own, painted(c.a, c.b, c.width)) << c.what;
  }
  // And many at random, most of them reaching out of the mask.
  QRandomGenerator random(11);
  int differ = 0;
  for (int i = 0; i < 4000 && differ < 3; ++i) {
    const std::pair<QPoint, QPoint> line = RandomLineAround(random, i, w, h, 6, true);
    const QPoint a = line.first, b = line.second;
    const int width = random.bounded(2, i % 5 == 0 ? 200 : 24);
    QImage own = EmptyMask(w, h);
    ASSERT_TRUE(DrawMaskWideLine(own, a, b, width));
    if (own != painted(a, b, width)) {
      ++differ;
      ADD_FAILURE() << "line " << a.x() << ", " << a.y() << " to " << b.x() << ", " << b.y() << ", " << width
                    << " wide";
    }
  }
  // Beyond the reach where the raster engine clips outlines first the painter has to draw,
  // and nothing is set; so too for pens that are not wide.
  struct Refused {
    const char* what;
    QPoint a, b;
    int width;
  } refused[] = {
      {"one end far out", QPoint(20, 20), QPoint(40000, 30), 4},
      {"both ends far out", QPoint(-30000, 20), QPoint(30000, 30), 4},
      {"a one-pixel pen", QPoint(20, 20), QPoint(40, 30), 1},
  };
  for (const Refused& c : refused) {
    QImage own = EmptyMask(w, h);
    EXPECT_FALSE(DrawMaskWideLine(own, c.a, c.b, c.width)) << c.what;
    EXPECT_EQ(own, EmptyMask(w, h)) << c.what;
  }
}

TEST(LayerComposition, RectanglesSetTheRasterEnginesPixels)
{
  // Filled and outlined, from one pixel to the whole mask, and clipped on the right
  // and at the bottom.
  const int w = 45, h = 30;
  const QRect rects[] = {QRect(3, 4, 1, 1),   QRect(3, 4, 2, 1),   QRect(0, 0, 44, 29), QRect(10, 5, 20, 13),
                         QRect(30, 20, 40, 5), QRect(20, 25, 3, 30), QRect(1, 1, 1, 20)};
  for (bool filled : {true, false})
    for (const QRect& rect : rects) {
      QImage own = EmptyMask(w, h);
      DrawMaskBlock(own, QRect(rect.topLeft(), QSize(rect.width() + 1, rect.height() + 1)), filled);
      EXPECT_EQ(own, PaintedMask(w, h, [&rect](QPainter& p) { p.drawRect(rect); }, filled))
          << rect.x() << ", " << rect.y() << " " << rect.width() << " x " << rect.height()
          << (filled ? " filled" : " outlined");
    }
}

// A painter on the mask with the device's matrix and the pen of the layer buffers, and
// the brush: what the raster engine draws there for the device's primitives.
void UseLayerPen(cMatrixPainter& painter, const cDisplayDevice& device, const QBrush& brush, int width = 0)
{
  painter.SetMatrix(device.GetViewMatrix(), false);
  painter.Painter().setPen(QPen(QBrush(Qt::white), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.Painter().setBrush(brush);
}

TEST(DisplayDevice, ThinLinesAndRectanglesInTheBuffersAreThoseOfTheLayerPainter)
{
  // Thin lines, a line on one pixel, rectangles inside, across the top-left corner and
  // beyond the bottom right, and a two-pixel dot, drawn by the device into its buffers
  // and by a painter with the device's matrix on a mask of its own.
  tScreen screen(1);
  QImage expected[2] = {EmptyMask(Size, Size), EmptyMask(Size, Size)};
  {
    cMatrixPainter lines(&expected[0]), rects(&expected[1]);
    UseLayerPen(lines, screen.device, QBrush(Qt::white));
    UseLayerPen(rects, screen.device, QBrush(Qt::white));
    const QLineF thin[] = {QLineF(1 * Mm, 1 * Mm, 9 * Mm, 7 * Mm), QLineF(-3 * Mm, 5 * Mm, 13 * Mm, 4.3 * Mm),
                           QLineF(2 * Mm, 2 * Mm, 2 * Mm, 2 * Mm)};
    for (const QLineF& line : thin) {
      screen.device.Line(int32_t(line.x1()), int32_t(line.y1()), int32_t(line.x2()), int32_t(line.y2()), 0, 1);
      lines.DrawLine(line);
    }
    struct Rect {
      double x, y, w, h;
    } boxes[] = {{5, 5, 3, 2}, {0.2, 9.8, 2, 2}, {9.5, 0.5, 3, 3}};
    for (const Rect& r : boxes) {
      screen.device.Rectangle(int(r.x * Mm), int(r.y * Mm), int(r.w * Mm), int(r.h * Mm), 16, 0, cRotation());
      const int w = int(r.w * Mm), h = int(r.h * Mm);
      rects.DrawRect(QRectF(int(r.x * Mm) - w / 2, int(r.y * Mm) - h / 2, w + 1.0, h + 1.0));
    }
  }
  screen.device.EndLayerPainters();
  ASSERT_TRUE(screen.device.HasLayerImage(1) && screen.device.HasLayerImage(16));
  EXPECT_EQ(*screen.device.GetLayerImage(1), expected[0]);
  EXPECT_EQ(*screen.device.GetLayerImage(16), expected[1]);
}

TEST(DisplayDevice, APainterHandedOutIsLookedAtForEveryShape)
{
  // Lines and rectangles set straight into a mask, then the layer's painter handed out,
  // more shapes, and the painter clipped, or given a thin pen with flat ends, by its
  // taker: what follows on the layer honours the painter's new state, as the layer
  // painter itself draws it.
  struct Case {
    const char* what;
    std::function<void(QPainter&)> change;
  } cases[] = {
      {"clipped", [](QPainter& painter) { painter.setClipRect(QRect(0, 0, 60, Size)); }},
      {"a pen with flat ends", [](QPainter& painter) {
         painter.setPen(QPen(QBrush(Qt::white), 0, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tScreen screen(1);
    QImage expected = EmptyMask(Size, Size);
    cMatrixPainter reference(&expected);
    UseLayerPen(reference, screen.device, QBrush(Qt::white));
    const auto draw = [&](double at) {
      const int32_t y = int32_t(at);
      screen.device.Line(1 * Mm, y, 9 * Mm, y + Mm / 3, 0, 1);
      reference.DrawLine(QLineF(1 * Mm, y, 9 * Mm, y + Mm / 3));
      screen.device.Rectangle(5 * Mm, y + Mm, 6 * Mm, Mm / 2, 1, 0, cRotation());
      reference.DrawRect(QRectF(5 * Mm - 3 * Mm, y + Mm - Mm / 4, 6 * Mm + 1.0, Mm / 2 + 1.0));
    };
    draw(1 * Mm);
    cMatrixPainter* taken = screen.device.GetMatrixPainter();
    ASSERT_NE(taken, nullptr);
    // The taker may change the painter any time later.
    draw(3.5 * Mm);
    c.change(taken->Painter());
    c.change(reference.Painter());
    draw(6 * Mm);
    reference.Painter().end();
    screen.device.EndLayerPainters();
    ASSERT_TRUE(screen.device.HasLayerImage(1));
    EXPECT_EQ(*screen.device.GetLayerImage(1), expected);
  }
}

TEST(DisplayDevice, MaskWritesOnAHelperThreadComeBeforeThePaintersOwn)
{
  // Buffers large enough for their masks to be written on a helper thread: pads set
  // into the mask and their holes punched by the layer's painter, thousands of lines,
  // wide lines, rectangles and dots, and holes again: the masks are those of writing
  // every shape at once.
  const auto draw = [](bool helper) {
    const bool before = SetMaskWriter(helper);
    cLayerInfo table;
    cDisplayDevice device;
    constexpr int Pixels = 800;
    device.SetViewport(&table, 0, 0, 40 * Mm, 40 * Mm, Pixels, Pixels, false);
    const auto pads = [&device](int32_t shift) {
      for (int i = 0; i < 40; ++i) {
        const int32_t x = (i % 8) * 5 * Mm + 2 * Mm + shift, y = (i / 8) * 7 * Mm + 3 * Mm;
        device.Pie(x, y, Mm + i * Mm / 50, 17);
        device.Point(x, y, Mm / 2, 17);
      }
    };
    pads(0);
    QRandomGenerator random(31);
    const auto at = [&random] { return int32_t(random.bounded(44 * Mm)) - 2 * Mm; };
    for (int i = 0; i < 3000; ++i) {
      device.Line(at(), at(), at(), at(), i % 3 == 0 ? Mm / 4 : 0, 1);
      device.Pie(at(), at(), Mm / 3, 17);
      device.Rectangle(at(), at(), Mm, Mm / 2, 16, 0, cRotation());
    }
    pads(Mm);
    device.EndLayerPainters();
    std::vector<QImage> masks;
    for (const int layer : {1, 16, 17})
      masks.push_back(device.HasLayerImage(layer) ? *device.GetLayerImage(layer) : QImage());
    SetMaskWriter(before);
    return masks;
  };
  const std::vector<QImage> atOnce = draw(false), written = draw(true);
  for (size_t i = 0; i < atOnce.size(); ++i) {
    SCOPED_TRACE("mask " + std::to_string(i));
    ASSERT_FALSE(atOnce[i].isNull());
    EXPECT_EQ(written[i], atOnce[i]);
  }
}

TEST(DisplayDevice, CirclesInTheBuffersAreThoseOfTheLayerPainter)
{
  // Filled dots and thin rings of many sizes, each size at several places between
  // pixel centres, some across the edge of the buffer, drawn by the device and by a
  // painter with the device's matrix on masks of their own.
  tScreen screen(1);
  QImage expected[2] = {EmptyMask(Size, Size), EmptyMask(Size, Size)};
  {
    cMatrixPainter dots(&expected[0]), rings(&expected[1]);
    UseLayerPen(dots, screen.device, QBrush(Qt::white));
    UseLayerPen(rings, screen.device, QBrush());
    for (int i = 0; i < 60; ++i) {
      const int32_t x = (i % 8) * Mm + i * Mm / 37, y = (i / 8) * 1.3 * Mm + i * Mm / 53;
      const int32_t diameter = Mm / 5 + i * Mm / 25;
      screen.device.Pie(x, y, diameter, 17);
      dots.DrawEllipse(QRectF(x - diameter / 2.0, y - diameter / 2.0, diameter + 1.0, diameter + 1.0));
      const int32_t radius = diameter / 2 + Mm / 20;
      screen.device.Circle(10 * Mm - x, y, radius, 0, 21);
      rings.DrawEllipse(QRectF(10 * Mm - x - radius, y - radius, 2.0 * radius + 1, 2.0 * radius + 1));
    }
  }
  screen.device.EndLayerPainters();
  ASSERT_TRUE(screen.device.HasLayerImage(17) && screen.device.HasLayerImage(21));
  EXPECT_EQ(*screen.device.GetLayerImage(17), expected[0]);
  EXPECT_EQ(*screen.device.GetLayerImage(21), expected[1]);
}

TEST(DisplayDevice, WideLinesThatPassTheBuffersBySetNothing)
{
  // Wide lines whose boxes meet the buffer: inside, across it, grazing a corner with
  // their round end or their side, and passing a corner by: the device draws the same
  // pixels as the layer painter, none for those passing by.
  tScreen screen(1);
  const int32_t width = Mm / 2;
  double x = 0, y = 0;
  screen.device.GetScale(x, y);
  QImage expected = EmptyMask(Size, Size);
  {
    cMatrixPainter painter(&expected);
    UseLayerPen(painter, screen.device, QBrush(Qt::white), int((width + screen.device.PixelsToLength(1)) * x));
    const QLineF lines[] = {
        QLineF(2 * Mm, 2 * Mm, 8 * Mm, 3 * Mm),      QLineF(-4 * Mm, -2 * Mm, 14 * Mm, 12 * Mm),
        QLineF(-5 * Mm, 5.3 * Mm, 5.3 * Mm, 15.6 * Mm), QLineF(-6 * Mm, 10.2 * Mm, -0.2 * Mm, 10.2 * Mm),
        QLineF(-5 * Mm, 8 * Mm, 8 * Mm, 21 * Mm),    QLineF(9 * Mm, -9 * Mm, 21 * Mm, 3 * Mm),
        // Across with its ends so far out that the painter draws it.
        QLineF(-1000 * Mm, 4.7 * Mm, 1000 * Mm, 5.6 * Mm),
    };
    for (const QLineF& line : lines) {
      screen.device.Line(int32_t(line.x1()), int32_t(line.y1()), int32_t(line.x2()), int32_t(line.y2()), width, 2);
      painter.DrawLine(line);
    }
  }
  screen.device.EndLayerPainters();
  ASSERT_TRUE(screen.device.HasLayerImage(2));
  EXPECT_EQ(*screen.device.GetLayerImage(2), expected);
}

TEST(DisplayDevice, BuffersThatCannotBeMadeLeaveTheBackground)
{
  tScreen screen(1);
  // Far more than any memory: every buffer fails.
  screen.device.ResizeLayerBuffers(4000000, 4000000);
  screen.device.Line(2 * Mm, 5 * Mm, 8 * Mm, 5 * Mm, Mm, 1);
  screen.device.Line(2 * Mm, 5 * Mm, 8 * Mm, 5 * Mm, Mm, 0);
  EXPECT_FALSE(screen.device.HasLayerImage(1));
  QImage image(Size, Size, QImage::Format_ARGB32);
  image.fill(Qt::red);
  EXPECT_FALSE(screen.device.PaintLayers(QPoint(0, 0), image, true, false, true, false, false, false, 1));
  EXPECT_EQ(Ink(image, screen.Background()), QRect()) << "only the background";
  // A device that once ran out of memory stays with the background.
  screen.device.SetViewport(&screen.table, 0, 0, 10 * Mm, 10 * Mm, Size, Size, false);
  screen.device.Line(2 * Mm, 5 * Mm, 8 * Mm, 5 * Mm, Mm, 1);
  EXPECT_FALSE(screen.device.HasLayerImage(1));
  EXPECT_FALSE(screen.device.PaintLayers(QPoint(0, 0), image, true, false, true, false, false, false, 1));
}

namespace DisplayTest {

// Notes what is drawn in which layer pass.
class tPassDevice : public cDisplayDevice
{
public:
  explicit tPassDevice(oDrawing* drawing) : drawing(drawing) {}
  struct tCall {
    char kind;
    int layer;
    int pass;
  };
  void Note(char kind, int layer) { calls.push_back({kind, layer, drawing->GetSettings().passLayer}); }
  void Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width, uint16_t layer,
            const QBrush& brush) override
  {
    Note('L', layer);
    cDisplayDevice::Line(x1, y1, x2, y2, width, layer, brush);
  }
  void Octagon(int x, int y, int diameter, uint16_t layer, cRotation rotation) override
  {
    Note('O', layer);
    cDisplayDevice::Octagon(x, y, diameter, layer, rotation);
  }
  void Pie(int x, int y, int diameter, uint16_t layer) override
  {
    Note('P', layer);
    cDisplayDevice::Pie(x, y, diameter, layer);
  }
  void Rectangle(int x, int y, int w, int h, uint16_t layer, uint8_t roundness, cRotation rotation) override
  {
    Note('R', layer);
    cDisplayDevice::Rectangle(x, y, w, h, layer, roundness, rotation);
  }
  void FillConvexPolygon(const cContour* contour, uint16_t layer, int fill, const QColor& colour) override
  {
    Note('F', layer);
    cDisplayDevice::FillConvexPolygon(contour, layer, fill, colour);
  }
  void Point(int x, int y, int diameter, uint16_t layer, const QBrush& brush) override
  {
    Note('.', layer);
    cDisplayDevice::Point(x, y, diameter, layer, brush);
  }
  std::vector<tCall> In(int pass) const
  {
    std::vector<tCall> found;
    for (const tCall& call : calls)
      if (call.pass == pass)
        found.push_back(call);
    return found;
  }

  oDrawing* drawing;
  std::vector<tCall> calls;
};

} // namespace DisplayTest

TEST(DisplayDevice, ObjectsDrawnByLayersPunchTheirHolesAfterTheCopper)
{
  const QString board = BoardFileTest::BoardDocument([](const QString& empty) {
    QString body = empty;
    body.replace(QLatin1String("<signals>\n</signals>\n"),
                 QStringLiteral("<signals>\n<signal name=\"S\">\n"
                                "<via x=\"5\" y=\"5\" extent=\"1-16\" drill=\"0.8\"/>\n</signal>\n</signals>\n"));
    return body;
  });
  struct Case {
    const char* what;
    bool viaLayerShown;
  } cases[] = {{"vias shown", true}, {"vias hidden", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BoardFileTest::tLoadedBoard loaded = BoardFileTest::LoadBoard(board);
    ASSERT_TRUE(loaded.Board()) << qPrintable(loaded.report);
    cLayerInfo& table = loaded.drawing->GetSettings().GetLayerInfo();
    if (!c.viaLayerShown)
      table.flags[18] &= uint8_t(~0x07);
    uint8_t before[256];
    std::copy(table.flags, table.flags + 256, before);
    tPassDevice device(loaded.drawing.get());
    device.SetViewport(&table, 0, 0, 10 * Mm, 10 * Mm, Size, Size, false);
    device.DrawObjectByLayers(loaded.Board(), true);
    EXPECT_TRUE(std::equal(table.flags, table.flags + 256, before)) << "the layers are shown as before";
    EXPECT_FALSE(loaded.drawing->GetSettings().layerPass);
    const auto pass18 = device.In(18);
    if (c.viaLayerShown) {
      ASSERT_EQ(pass18.size(), 1u);
      EXPECT_EQ(pass18[0].kind, '.') << "only the drill point";
      bool shapeInCopperPass = false;
      for (const auto& call : device.calls)
        shapeInCopperPass = shapeInCopperPass || (call.pass >= 1 && call.pass <= 16 && call.kind != '.');
      EXPECT_TRUE(shapeInCopperPass) << "the via's copper before";
    } else {
      EXPECT_TRUE(pass18.empty());
      for (const auto& call : device.calls)
        EXPECT_NE(call.kind, '.') << "no hole without the via's pass";
    }
  }
}

// ---------------------------------------------------------------------------------
// Texts on the screen.

namespace DisplayTest {

// Counts the strokes a text is made of.
class tStrokeCounter : public cDisplayDevice
{
public:
  void Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width, uint16_t layer,
            const QBrush& brush) override
  {
    ++strokes;
    cDisplayDevice::Line(x1, y1, x2, y2, width, layer, brush);
  }
  void Arc(double x, double y, double r, int width, double start, double sweep, uint8_t cap, uint16_t layer,
           const QBrush& brush) override
  {
    ++strokes;
    cDisplayDevice::Arc(x, y, r, width, start, sweep, cap, layer, brush);
  }
  int strokes = 0;
};

// The picture of a proportional text on the white palette.
QImage TextPicture(const QString& text, uint16_t rotation, int alignment, double x, double y, int32_t size,
                   int32_t pitch, bool keepOrientation = false)
{
  tDirect direct;
  direct.device.keepMirroredText = keepOrientation;
  direct.device.Text(size, 8, 1, cTransformation(cRotation(rotation), int32_t(x * Mm), int32_t(y * Mm)), text, 1,
                     alignment, pitch);
  return direct.Finish().copy();
}

// Rows of ink, grouped into bands separated by empty rows: (first, last) of each.
std::vector<std::pair<int, int>> InkBands(const QImage& image, const QColor& background)
{
  std::vector<std::pair<int, int>> bands;
  for (int y = 0; y < image.height(); ++y) {
    bool ink = false;
    for (int x = 0; x < image.width() && !ink; ++x)
      ink = image.pixelColor(x, y).rgb() != background.rgb();
    if (!ink)
      continue;
    if (!bands.empty() && bands.back().second == y - 1)
      bands.back().second = y;
    else
      bands.emplace_back(y, y);
  }
  return bands;
}

} // namespace DisplayTest

TEST(DisplayText, FontsStrokesAndTinyTexts)
{
  // Below the smallest readable size: a filled box of the text's extent, turned with it.
  for (uint16_t rotation : {uint16_t(0), uint16_t(1024)}) {
    tScreen screen(1);
    const int32_t size = 2 * screen.device.GetOnePixel();
    screen.device.Text(size, 8, 1, cTransformation(cRotation(rotation), 5 * Mm, 5 * Mm), QStringLiteral("HELLO"), 1,
                       0, size);
    const QImage image = screen.Compose();
    const QRect ink = Ink(image, screen.Background());
    ASSERT_FALSE(ink.isEmpty()) << rotation;
    EXPECT_EQ(ink.width() > ink.height(), rotation == 0) << rotation;
    for (int y = ink.top(); y <= ink.bottom(); ++y)
      for (int x = ink.left(); x <= ink.right(); ++x)
        ASSERT_NE(image.pixelColor(x, y).rgb(), screen.Background().rgb()) << "filled at " << x << "," << y;
  }

  // Proportional texts are written with a font unless the vector font is asked for,
  // by the drawing or by the user's interface setting.
  struct Case {
    const char* what;
    bool drawingVector;
    const char* interfaceSetting;
    bool stroked;
  } cases[] = {
    {"font", false, "0", false},
    {"drawing's vector font", true, "0", true},
    {"interface setting", false, "1", true},
  };
  for (const Case& c : cases) {
    cScopedSetting setting(QStringLiteral("Interface.VectorFont"), QString::fromLatin1(c.interfaceSetting));
    tStrokeCounter device;
    device.drawingTextFlag = c.drawingVector;
    QImage picture(Size, Size, QImage::Format_ARGB32);
    picture.fill(Qt::white);
    cMatrixPainter painter(&picture);
    device.SetViewport(nullptr, 0, 0, 10 * Mm, 10 * Mm, Size, Size, false);
    device.SetPainter(&painter);
    device.Text(Mm, 8, 1, cTransformation(cRotation(), 2 * Mm, 5 * Mm), QStringLiteral("Abc"), 1, 0, Mm);
    device.SetPainter(nullptr);
    EXPECT_EQ(device.strokes > 0, c.stroked) << c.what;
    EXPECT_FALSE(Ink(picture, Qt::white).isEmpty()) << c.what;
  }
}

TEST(DisplayText, CentredTextsTakeTheWidthsOfTheirOwnFontAndSize)
{
  // One device writes the same words centred in both fonts and at several sizes, one
  // after the other; each picture must be what a device that writes only that text makes.
  struct Case {
    const char* what;
    const char* text;
    int32_t size;
    int font;
  } cases[] = {
      {"proportional", "Abc\nWW", Mm, 1},
      {"the same larger", "Abc\nWW", 2 * Mm, 1},
      {"the same in the fixed font", "Abc\nWW", Mm, 2},
      {"a line of it alone", "WW", Mm, 1},
      {"the first again", "Abc\nWW", Mm, 1},
  };
  tScreen shared(1);
  for (const Case& c : cases) {
    const auto write = [&c](tScreen& screen) {
      screen.device.SetViewport(&screen.table, 0, 0, 10 * Mm, 10 * Mm, Size, Size, false);
      screen.device.Text(c.size, 8, c.font, cTransformation(cRotation(), 5 * Mm, 5 * Mm),
                         QString::fromLatin1(c.text), 1, alCenter, c.size);
      return screen.Compose();
    };
    tScreen alone(1);
    const QImage expected = write(alone);
    ASSERT_FALSE(Ink(expected, alone.Background()).isEmpty()) << c.what;
    EXPECT_EQ(write(shared), expected) << c.what;
  }
}

// A line of a Qt text is shaped once and kept: written from what was kept, and again
// after other texts in other fonts and sizes, each text gives the very pixels the
// painter gives when it shapes the text itself, turned, mirrored, over several lines,
// with overbars and aligned every way.
TEST(DisplayText, KeptShapesWriteThePixelsOfThePaintersOwnShaping)
{
  struct Case {
    const char* what;
    const char* text;
    int32_t size;
    int font;
    uint16_t rotation;
    int alignment;
    double x, y;
  } cases[] = {
      {"one line", "Abc", Mm, 1, 0, 0, 2, 5},
      {"two lines centred", "R12\nGND", Mm, 1, 0, alCenter, 5, 5},
      {"the fixed font", "R12\nGND", Mm, 2, 0, alCenter, 5, 5},
      {"larger", "Vcc", 2 * Mm, 1, 0, 0, 1, 6},
      {"a quarter turn", "Q7", Mm, 1, 1024, alCenter, 5, 5},
      {"turned by 30 degrees", "Wg", Mm, 1, 341, 0, 4, 4},
      {"upside down", "Fgj", Mm, 1, 2048, alCenter, 5, 5},
      {"mirrored", "Lk", Mm, 1, uint16_t(cRotation::MirrorBit), 0, 6, 4},
      {"an overbar", "!RST!\nEN", Mm, 1, 0, alCenter, 5, 5},
      {"at a fraction of a pixel", "Abc", Mm, 1, 0, 0, 2.013, 5.037},
  };
  const auto write = [](cDisplayDevice& device, const Case& c) {
    device.Text(c.size, 8, c.font, cTransformation(cRotation(c.rotation), int32_t(c.x * Mm), int32_t(c.y * Mm)),
                QString::fromLatin1(c.text), 1, c.alignment, c.size);
  };
  const auto picture = [&write](const Case& c, bool kept) {
    const bool before = SetShapedTextsKept(kept);
    tDirect direct;
    write(direct.device, c);
    SetShapedTextsKept(before);
    return direct.Finish().copy();
  };
  // One device writes every case once before the pictures are taken: what it kept of
  // the other texts is there when it writes each.
  tDirect shared;
  for (const Case& c : cases)
    write(shared.device, c);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QImage painters = picture(c, false);
    ASSERT_FALSE(Ink(painters, Qt::white).isEmpty()) << "the case writes ink";
    EXPECT_EQ(picture(c, true), painters) << "shaped anew";
    QImage again(Size, Size, QImage::Format_ARGB32);
    again.fill(shared.Background());
    cMatrixPainter painter(&again);
    shared.device.SetPainter(&painter);
    write(shared.device, c);
    shared.device.SetPainter(nullptr);
    EXPECT_EQ(again, painters) << "written from what the device kept";
  }
}

TEST(DisplayText, TurnedAndAlignedTextsReadNormally)
{
  const QColor white(Qt::white);
  // Turned by 180 degrees or mirrored, a text reads as the unturned one: the same
  // ink. A drawing that keeps the orientation shows it as placed.
  const QImage straight = TextPicture(QStringLiteral("Fgj7"), 0, 0, 5, 5, Mm, Mm);
  const QRect a = Ink(straight, white);
  ASSERT_FALSE(a.isEmpty());
  const QImage reading = straight.copy(a);
  enum Seen { Readable, UpsideDown, Mirrored };
  struct Case {
    const char* what;
    uint16_t rotation;
    bool keep;
    Seen seen;
  } cases[] = {
    {"R180", 2048, false, Readable},
    {"MR0", 0x1000, false, Readable},
    {"MR180", 0x1000 | 2048, false, Readable},
    {"SR180 kept", 0x4000 | 2048, true, UpsideDown},
    {"MR0 kept", 0x1000, true, Mirrored},
  };
  // Pixels that differ between two crops of the same size.
  const auto mismatch = [](const QImage& x, const QImage& y) {
    int count = 0;
    for (int j = 0; j < x.height(); ++j)
      for (int i = 0; i < x.width(); ++i)
        count += x.pixel(i, j) != y.pixel(i, j);
    return count;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QImage picture = TextPicture(QStringLiteral("Fgj7"), c.rotation, 0, 5, 5, Mm, Mm, c.keep);
    const QRect b = Ink(picture, white);
    ASSERT_NEAR(b.width(), a.width(), c.seen == Readable ? 0 : 2);
    ASSERT_NEAR(b.height(), a.height(), c.seen == Readable ? 0 : 2);
    const QImage crop = picture.copy(b).scaled(a.size());
    if (c.seen == Readable) {
      EXPECT_EQ(crop, reading);
      continue;
    }
    const QImage placed = c.seen == UpsideDown ? reading.mirrored(true, true) : reading.mirrored(true, false);
    EXPECT_LT(mismatch(crop, placed), mismatch(crop, reading)) << "shown as placed";
  }

  // Three lines aligned top-right: the right ends line up, the block hangs below and
  // left of the anchor.
  const QImage block =
      TextPicture(QStringLiteral("I\nWWWWW\nMM"), 0, alTopRight, 8, 8, int32_t(0.8 * Mm), int32_t(1.3 * Mm));
  block.save(QStringLiteral(KELVO_SCREENSHOT_DIR "/display-text-top-right.png"));
  const auto bands = InkBands(block, white);
  ASSERT_EQ(bands.size(), 3u);
  std::vector<int> rights;
  for (const auto& band : bands)
    rights.push_back(Ink(block.copy(0, band.first, Size, band.second - band.first + 1), white).right());
  EXPECT_LE(*std::max_element(rights.begin(), rights.end()) - *std::min_element(rights.begin(), rights.end()), 2);
  const QRect all = Ink(block, white);
  const int anchorX = RoundToInt(8.0 * Size / 10), anchorY = RoundToInt(Size - 8.0 * Size / 10);
  EXPECT_LE(all.right(), anchorX + 1);
  EXPECT_GE(all.top(), anchorY - 1);
  EXPECT_LT(all.top(), anchorY + 6);
}

TEST(DisplayText, OverbarsFollowTheirLines)
{
  const QColor white(Qt::white);
  const QImage plain = TextPicture(QStringLiteral("A\nB"), 0, 0, 3, 3, Mm, 2 * Mm);
  const QImage barred = TextPicture(QStringLiteral("!A!\n!B!"), 0, 0, 3, 3, Mm, 2 * Mm);
  barred.save(QStringLiteral(KELVO_SCREENSHOT_DIR "/display-text-overbars.png"));
  // The bars are what the second picture has more.
  QImage bars(plain.size(), QImage::Format_ARGB32);
  bars.fill(white);
  for (int y = 0; y < plain.height(); ++y)
    for (int x = 0; x < plain.width(); ++x)
      if (plain.pixel(x, y) != barred.pixel(x, y))
        bars.setPixelColor(x, y, Qt::black);
  const auto barBands = InkBands(bars, white);
  const auto lineBands = InkBands(plain, white);
  ASSERT_EQ(lineBands.size(), 2u);
  ASSERT_EQ(barBands.size(), 2u);
  const int pitch = RoundToInt(2.0 * Size / 10 * 198 / 200);
  EXPECT_NEAR(barBands[1].first - barBands[0].first, pitch, 2) << "one bar per line, a pitch apart";
  for (int i = 0; i < 2; ++i)
    EXPECT_LE(barBands[size_t(i)].second, lineBands[size_t(i)].first + 1) << "above line " << i;
}

// ---------------------------------------------------------------------------------
// A sheet of every primitive and every fill pattern on the three palettes.

TEST(DisplayDevice, SheetOfPrimitivesAndPatterns)
{
  QWidget sheet;
  auto* grid = new QGridLayout(&sheet);
  for (int palette = 0; palette < 3; ++palette) {
    tScreen screen(palette);
    cDisplayDevice& d = screen.device;
    d.Line(Mm / 2, 9 * Mm, 3 * Mm, 9 * Mm, Mm / 5, 1);
    d.Line(Mm / 2, 8 * Mm, 3 * Mm, 7 * Mm, 0, 16);
    d.Rectangle(5 * Mm, 8.5 * Mm, 2 * Mm, Mm, 2, 0, cRotation());
    d.Rectangle(8 * Mm, 8.5 * Mm, 2 * Mm, Mm, 3, 50, cRotation(512));
    d.Circle(2 * Mm, 5 * Mm, Mm, Mm / 10, 4);
    d.Circle(5 * Mm, 5 * Mm, Mm, Mm / 2, 5);
    d.Arc(8 * Mm, 5 * Mm, Mm, Mm / 5, 0, 3, 1, 6);
    d.Pie(Mm, 2 * Mm, Mm, 7);
    d.Dot(2 * Mm, 2 * Mm, Mm / 50, 8);
    d.Octagon(3.5 * Mm, 2 * Mm, Mm, 17, cRotation());
    const tPoint controls[4] = {{5 * Mm, Mm}, {6 * Mm, 3 * Mm}, {7 * Mm, 0}, {8 * Mm, 2 * Mm}};
    d.Spline(controls, Mm / 8, 18);
    d.Text(Mm / 2, 8, 1, cTransformation(cRotation(), 5 * Mm, 6.5 * Mm), QStringLiteral("!Ab!c"), 21, 0, Mm);
    d.Text(Mm / 2, 8, 0, cTransformation(cRotation(1024), 9.5 * Mm, 5.5 * Mm), QStringLiteral("V7"), 22, 0, Mm);
    d.DrawStarMarker(9 * Mm, Mm, 23);
    auto* label = new QLabel;
    label->setPixmap(QPixmap::fromImage(screen.Compose()));
    grid->addWidget(label, 0, palette);

    // The seventeen fill patterns as squares of a layer each.
    cLayerInfo patterns;
    cDisplayDevice p;
    p.SetPaletteType(palette);
    for (int fill = 0; fill < FillPatternCount; ++fill)
      patterns.fill[100 + fill] = uint8_t(fill), patterns.colour[100 + fill] = uint8_t(1 + fill);
    p.SetViewport(&patterns, 0, 0, 10 * Mm, 10 * Mm, Size, Size, false);
    for (int fill = 0; fill < FillPatternCount; ++fill)
      p.Rectangle((fill % 5) * 2 * Mm + Mm, 9 * Mm - (fill / 5) * 2 * Mm, int32_t(1.6 * Mm), int32_t(1.6 * Mm),
                  uint16_t(100 + fill), 0, cRotation());
    QImage image(Size, Size, QImage::Format_ARGB32);
    p.PaintLayers(QPoint(0, 0), image, true, false, true, false, false, false, 1);
    auto* patternLabel = new QLabel;
    patternLabel->setPixmap(QPixmap::fromImage(image));
    grid->addWidget(patternLabel, 1, palette);
  }
  const QImage shot = SaveScreenshot(&sheet, QStringLiteral("display-device-sheet"));
  EXPECT_GE(shot.width(), 3 * Size);
}

TEST(MatrixPainter, RectanglesStayCentredUnlessMappedExactly)
{
  // Two pixels per unit, y upwards, the drawing origin on pixel (50, 50).
  const QMatrix view(2, 0, 0, -2, 50, 50);
  struct Case {
    const char* what;
    QRectF rect;  // left, bottom, width, height in drawing units
  } cases[] = {
    {"even", QRectF(1, 1, 4, 3)},
    {"odd", QRectF(1, 1, 2.5, 3.5)},
    {"off the pixel grid", QRectF(0.25, -2.75, 2.5, 1.5)},
    {"one pixel", QRectF(-3, -3, 0.5, 0.5)},
  };
  for (const Case& c : cases) {
    for (bool exact : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.what << (exact ? " exact" : " centred"));
      QImage image(100, 100, QImage::Format_RGB32);
      image.fill(Qt::white);
      {
        cMatrixPainter painter(&image);
        painter.SetMatrix(view, false);
        painter.Painter().setPen(Qt::NoPen);
        painter.Painter().setBrush(Qt::black);
        const bool saved = cDisplayDevice::RectangleMapping;
        cDisplayDevice::RectangleMapping = exact;
        painter.DrawRect(c.rect);
        cDisplayDevice::RectangleMapping = saved;
      }
      const QRect ink = Ink(image, Qt::white);
      ASSERT_FALSE(ink.isEmpty());
      const QRectF mapped = view.mapRect(c.rect);
      if (exact) {
        // The plain box between the mapped corners.
        EXPECT_EQ(ink.left(), RoundToInt(mapped.left()));
        EXPECT_EQ(ink.top(), RoundToInt(mapped.top()));
        EXPECT_EQ(ink.right(), RoundToInt(mapped.right()) - 1);
        EXPECT_EQ(ink.bottom(), RoundToInt(mapped.bottom()) - 1);
      } else {
        // As many pixels on either side of the pixel the centre maps to.
        const QPointF centre = view.map(c.rect.center());
        EXPECT_EQ(ink.left() + ink.right() + 1, 2 * RoundToInt(centre.x()));
        EXPECT_EQ(ink.top() + ink.bottom() + 1, 2 * RoundToInt(centre.y()));
        EXPECT_NEAR(ink.width(), mapped.width(), 1.0);
        EXPECT_NEAR(ink.height(), mapped.height(), 1.0);
      }
    }
  }
}

TEST(MatrixPainter, TextsKeepThePaintersOwnPlaceOnTheTarget)
{
  // A printed page moves the painter by its place on the paper; a text, and whatever is
  // drawn after it, moves with everything else.
  cScopedSetting setting(QStringLiteral("Interface.VectorFont"), QStringLiteral("0"));
  const auto draw = [](int shift, bool withText) {
    tDirect direct;
    direct.painter->Painter().translate(shift, shift / 2);
    if (withText)
      direct.device.Text(Mm, 8, 1, cTransformation(cRotation(), 2 * Mm, 5 * Mm), QStringLiteral("Abc"), 1, 0, Mm);
    direct.device.Line(Mm, Mm, 3 * Mm, Mm, 0, 1);
    return Ink(direct.Finish(), direct.Background());
  };
  for (bool withText : {false, true}) {
    const QRect still = draw(0, withText), moved = draw(30, withText);
    ASSERT_FALSE(still.isEmpty());
    EXPECT_EQ(moved, still.translated(30, 15)) << (withText ? "text and line" : "line");
  }
}

TEST(DisplayText, TextsKeepTheirFontWhateverThePainterHadSince)
{
  // A text of the same font and size as the one before it, after other drawing on the
  // painter set a font of its own, and after a text of another size, looks like the
  // first one.
  cScopedSetting setting(QStringLiteral("Interface.VectorFont"), QStringLiteral("0"));
  const auto text = [](tDirect& direct, double x) {
    direct.device.Text(Mm, 8, 1, cTransformation(cRotation(), int32_t(x * Mm), 5 * Mm), QStringLiteral("Abc"), 1, 0,
                       Mm);
  };
  const auto picture = [&text](const std::function<void(tDirect&)>& between) {
    tDirect direct;
    text(direct, 1);
    between(direct);
    text(direct, 5);
    return direct.Finish().copy();
  };
  const QImage plain = picture([](tDirect&) {});
  const QRect second = Ink(plain.copy(60, 0, Size - 60, Size), PaletteColor(1, 0, false)).translated(60, 0);
  ASSERT_FALSE(second.isEmpty());
  ASSERT_GT(second.width(), 20) << "the whole second text";
  struct Case {
    const char* what;
    std::function<void(tDirect&)> between;
  } cases[] = {
    {"the painter's own font",
     [](tDirect& direct) { direct.painter->Painter().setFont(QFont(QStringLiteral("Courier"), 40, QFont::Bold)); }},
    {"a text of another size",
     [](tDirect& direct) {
       direct.device.Text(2 * Mm, 8, 1, cTransformation(cRotation(), 1 * Mm, 1 * Mm), QStringLiteral("W"), 1, 0, Mm);
     }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_TRUE(picture(c.between).copy(second) == plain.copy(second));
  }
}

TEST(MatrixPainter, EditorWindowsTakeTheStyleSheetsOfTheBundle)
{
  const QString master = cUiResourcesTools::GetMasterStyleSheet();
  const QString highDpi = cUiResourcesTools::GetHighDpiStyleSheet();
  ASSERT_FALSE(master.isEmpty());
  ASSERT_FALSE(highDpi.isEmpty());
  QWidget window;
  SetWindowStyleSheet(&window, false);
  EXPECT_TRUE(window.styleSheet().startsWith(master));
  EXPECT_TRUE(window.styleSheet().contains(cUiResourcesTools::GetWindowsStyleSheet()));
  EXPECT_FALSE(window.styleSheet().contains(highDpi));
  SetWindowStyleSheet(&window, true);
  EXPECT_TRUE(window.styleSheet().endsWith(highDpi));
}

TEST(DisplayDevice, PolygonsTakeTheFillOfTheCall)
{
  struct Case {
    const char* what;
    int fill;  // negative: the layer's own, solid
    bool centreInked;
  } cases[] = {{"outline only", 0, false}, {"solid", 1, true}, {"the layer's own", -1, true}, {"empty pattern", 16, false}};
  for (bool direct : {false, true})
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.what << (direct ? " painted at once" : " in the buffers"));
      tScreen buffered(1);
      tDirect painted(1);
      cDisplayDevice& device = direct ? painted.device : buffered.device;
      tContourList square(NewContour(8));
      ASSERT_TRUE(square);
      square->SetRectangle(2 * Mm, 2 * Mm, 4 * Mm, 4 * Mm);
      device.FillConvexPolygon(square.get(), 1, c.fill, QColor());
      // The layer's own fill comes back after the call.
      device.Rectangle(7 * Mm, 7 * Mm, 2 * Mm, 2 * Mm, 1, 0, cRotation());
      const QImage image = direct ? painted.Finish() : buffered.Compose();
      const QRgb background = PaletteColor(1, 0, false).rgb();
      EXPECT_EQ(image.pixel(buffered.Pixel(3 * Mm, 3 * Mm)) != background, c.centreInked) << "centre";
      EXPECT_NE(image.pixel(buffered.Pixel(2 * Mm, 3 * Mm)), background) << "edge";
      EXPECT_NE(image.pixel(buffered.Pixel(7 * Mm, 7 * Mm)), background) << "the next shape solid";
    }
}

// A limit that leaves no room for a helper thread's stack, as on a machine whose memory
// is nearly used up: the writer of a large buffer's masks could not start its thread, and
// the exception ended the program in the middle of a paint. The masks are written at
// once then, and are those of a device that writes them so on purpose.
TEST(DisplayDevice, MasksAreWrittenAtOnceWhenNoHelperThreadCanStart)
{
  if (kAddressLimitReserved)
    GTEST_SKIP() << "the address checker reserves more address space than the limit leaves";
  constexpr int kWritten = 10, kOneProcessor = 4, kThreadStarted = 3;
  if (const long long margin = LittleMemoryMargin()) {
    // Large enough for a helper thread, on a machine where the program may use several.
    if (ProcessorsForThisProgram() < 2)
      EndLittleMemoryChild(kOneProcessor);
    const auto draw = [](bool helper, cDisplayDevice& device) {
      const bool before = SetMaskWriter(helper);
      constexpr int Pixels = 800;
      device.SetViewport(nullptr, 0, 0, 40 * Mm, 40 * Mm, Pixels, Pixels, false);
      QRandomGenerator random(31);
      const auto at = [&random] { return int32_t(random.bounded(44 * Mm)) - 2 * Mm; };
      for (int i = 0; i < 3000; ++i)
        device.Line(at(), at(), at(), at(), i % 3 == 0 ? Mm / 4 : 0, 1);
      device.EndLayerPainters();
      SetMaskWriter(before);
      return device.HasLayerImage(1) ? *device.GetLayerImage(1) : QImage();
    };
    cDisplayDevice atOnceDevice, limitedDevice;
    const QImage atOnce = draw(false, atOnceDevice);
    LimitMemory(margin);
    bool noThread = false;
    try {
      std::thread([] {}).join();
    } catch (const std::system_error&) {
      noThread = true;
    }
    const QImage written = noThread ? draw(true, limitedDevice) : QImage();
    LiftMemoryLimit();
    EndLittleMemoryChild(!noThread ? kThreadStarted : !atOnce.isNull() && written == atOnce ? kWritten : 2);
  }
  const int answer = RunTestWithLittleMemory(4LL << 20, {}, 300);
  if (answer == kOneProcessor)
    GTEST_SKIP() << "one processor: the masks are always written at once";
  EXPECT_EQ(answer, kWritten) << (answer == -1 || answer == 1 ? "the paint ended the child" : answer == kThreadStarted ? "a thread started" : "");
}

// The painter maps and rounds inline; every shape lands on the pixels the toolkit's own
// mapping and RoundToInt give, also for halves, negative places, mirrored and turned
// matrices and places beyond the pixel range.
TEST(MatrixPainter, MapsOntoThePixelsOfTheToolkitsMapping)
{
  QImage picture(8, 8, QImage::Format_RGB32);
  cMatrixPainter painter(&picture);
  const QMatrix matrices[] = {
    QMatrix(0.5, 0, 0, -0.5, 10.5, 20.25),
    QMatrix(-3.125e-5, 0, 0, -3.125e-5, 800, 500),
    QMatrix(0, 1.0 / 3, -1.0 / 3, 0, -0.5, 0.5),
    QMatrix(2.0 / 7, 0.1, -0.1, 2.0 / 7, 1e-3, -7.5),
  };
  const QPointF points[] = {
    {0, 0},       {1, 1},         {-1, -1},           {0.5, -0.5},      {3, 5},
    {-3, -5},     {1e6, -1e6},    {12345.678, 0.25},  {-0.0, 2.5},      {1e10, 1e10},
    {-1e10, 0},   {1e300, -1e300}, {std::numeric_limits<double>::infinity(), 0},
    {std::numeric_limits<double>::quiet_NaN(), 1},
  };
  for (const QMatrix& matrix : matrices) {
    painter.SetMatrix(matrix, false);
    for (const QPointF& p : points) {
      const QPointF mapped = matrix.map(p);
      const QPointF ours = painter.Map(p);
      EXPECT_TRUE((ours.x() == mapped.x() || (std::isnan(ours.x()) && std::isnan(mapped.x()))) &&
                  (ours.y() == mapped.y() || (std::isnan(ours.y()) && std::isnan(mapped.y()))))
        << p.x() << ", " << p.y();
      EXPECT_EQ(painter.MapToPixel(p), QPoint(RoundToInt(mapped.x()), RoundToInt(mapped.y()))) << p.x() << ", " << p.y();
    }
  }
  // Around the halves, the ends of the range and beyond it.
  const double values[] = {0.0, -0.0, 0.49999999999999994, 0.5, -0.5, 1.5, -1.5, 2.5, -2.5, 1e-300,
                           double(INT_MAX), double(INT_MAX) + 0.49, double(INT_MAX) + 0.5, double(INT_MIN),
                           double(INT_MIN) - 0.49, double(INT_MIN) - 0.5, double(INT_MIN) - 0.51,
                           4503599627370497.0, -4503599627370497.0, 1e20, -1e20,
                           std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                           std::numeric_limits<double>::quiet_NaN()};
  for (double value : values)
    EXPECT_EQ(cMatrixPainter::PixelRound(value), RoundToInt(value)) << value;
  QRandomGenerator random(349);
  for (int i = 0; i < 100000; ++i) {
    const double value = (random.generateDouble() - 0.5) * std::ldexp(1.0, int(random.bounded(40)));
    ASSERT_EQ(cMatrixPainter::PixelRound(value), RoundToInt(value)) << value;
    const double half = std::floor(value) + 0.5;
    ASSERT_EQ(cMatrixPainter::PixelRound(half), RoundToInt(half)) << half;
  }
}
