// Pictures of the canvas while FRAME stretches a frame and DIMENSION drags a dimension
// with its snap marker: the board, the carried object where the canvas tracks it and
// the marker, painted by the canvas's own display device.
#include "draw_window.h"
#include "editor/displaydevice.h"
#include "editor/matrixpainter.h"
#include "editor/palettes.h"
#include "screenshot.h"

#include <QColor>
#include <QImage>
#include <QLabel>
#include <QPixmap>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace DrawCommandTest;

namespace {

// What the canvas shows: the edited object, then the object a command carries, then
// the snap marker, on the palette's background.
QImage PaintCanvas(tDrawWindow& w)
{
  cDisplayDevice* device = w.canvas().GetDisplayDevice();
  QImage image(w.canvas().GetSurfaceWidth(), w.canvas().GetSurfaceHeight(), QImage::Format_ARGB32);
  image.fill(DisplayPalettes[device->GetPaletteType()][0] | 0xFF000000u);
  {
    cMatrixPainter painter(&image);
    device->SetPainter(&painter);
    device->DrawObjectByLayers(w.editObject(), true);
    if (oAny* tracked = w.canvas().GetTrackedObject())
      tracked->Draw(*device, &w.settings(), w.canvas().GetTrackedPlacement());
    w.canvas().DrawSnapMarker(*device);
    device->SetPainter(nullptr);
  }
  return image;
}

// Shows the picture in a label of its size and saves the label's screenshot.
QImage Screenshot(const QImage& picture, const QString& name)
{
  QLabel label;
  label.setPixmap(QPixmap::fromImage(picture));
  label.setFixedSize(picture.size());
  return SaveScreenshot(&label, name);
}

// Thin lines are drawn smoothed over a black background: a pixel counts when it is the
// colour at no less than half its brightness.
bool IsColour(QRgb pixel, QRgb colour)
{
  const int total = qRed(colour) + qGreen(colour) + qBlue(colour);
  if (total == 0)
    return false;
  const double k = double(qRed(pixel) + qGreen(pixel) + qBlue(pixel)) / total;
  return k >= 0.5 && std::abs(qRed(pixel) - k * qRed(colour)) <= 20 &&
         std::abs(qGreen(pixel) - k * qGreen(colour)) <= 20 && std::abs(qBlue(pixel) - k * qBlue(colour)) <= 20;
}

int CountPixels(const QImage& image, QRgb colour)
{
  int count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      count += IsColour(image.pixel(x, y), colour);
  return count;
}

} // namespace

TEST(DrawScreenshot, AFrameBeingStretchedAndADimensionFollowingTheCursor)
{
  tDrawWindow w(edBoard);
  // The frame on Top, whose red no other layer here shares.
  w.settings().SetCurrentLayer(1);
  cDisplayDevice* device = w.canvas().GetDisplayDevice();
  ASSERT_NE(device, nullptr);
  QColor frameColour;
  device->GetLayerColor(frameColour, 1);

  const QImage empty = PaintCanvas(w);
  EXPECT_EQ(CountPixels(empty, frameColour.rgb()), 0) << "nothing on Top yet";

  w.Type(QStringLiteral("FRAME 4 3 ALL"));
  w.Click(0, 0);
  w.Move(100 * mm, 80 * mm);
  ASSERT_NE(w.canvas().GetTrackedObject(), nullptr) << "the canvas tracks the frame";
  const QImage stretched = Screenshot(PaintCanvas(w), QStringLiteral("draw_frame_stretching"));
  EXPECT_EQ(stretched.size(), QSize(1000, 1000));
  EXPECT_GT(CountPixels(stretched, frameColour.rgb()), 100) << "the frame in its layer's colour";
  // The frame's left outline runs down the canvas at x = 0.
  const int column = w.PX(0);
  int onOutline = 0;
  for (int dx = -1; dx <= 1; ++dx)
    onOutline += IsColour(stretched.pixel(column + dx, w.PY(40 * mm)), frameColour.rgb());
  EXPECT_GT(onOutline, 0) << std::hex << frameColour.rgb() << " " << stretched.pixel(column - 1, w.PY(40 * mm)) << " "
                          << stretched.pixel(column, w.PY(40 * mm)) << " " << stretched.pixel(column + 1, w.PY(40 * mm));
  w.Click(100 * mm, 80 * mm);
  ASSERT_EQ(w.command(), nullptr);

  // A dimension from a free point, the cursor on the rim of a circle on tPlace.
  w.settings().SetCurrentLayer(21);
  w.Type(QStringLiteral("CIRCLE 0.5 (120 100) (130 100)"));
  w.settings().SetCurrentLayer(1);
  w.Type(QStringLiteral("DIMENSION"));
  w.Click(20 * mm, 100 * mm);
  w.Move(131 * mm, 100 * mm);
  w.Move(130 * mm, 100 * mm);
  ASSERT_TRUE(w.canvas().IsSnapMarkerShown());
  const QImage dragging = Screenshot(PaintCanvas(w), QStringLiteral("draw_dimension_following"));
  EXPECT_EQ(dragging.size(), QSize(1000, 1000));
  QColor circleColour;
  device->GetLayerColor(circleColour, 21);
  EXPECT_EQ(CountPixels(empty, circleColour.rgb()), 0);
  EXPECT_GT(CountPixels(dragging, circleColour.rgb()), 100) << "the circle";
  // The snap marker on the circle's centre: white lines on the black background, where
  // the circle itself leaves the canvas black.
  const int cx = w.PX(120 * mm), cy = w.PY(100 * mm);
  EXPECT_EQ(CountPixels(empty, 0xFFFFFFu), 0);
  int marker = 0;
  for (int d = -5; d <= 5; ++d)
    marker += IsColour(dragging.pixel(cx + d, cy + d), 0xFFFFFFu);
  EXPECT_GE(marker, 9) << "the diagonal of the marker";
  EXPECT_GT(CountPixels(dragging, frameColour.rgb()), CountPixels(stretched, frameColour.rgb()))
    << "the placed frame and the dimension on Top";
}

TEST(DrawScreenshot, AHalfDrawnPolygonWithTheBendToTheCursor)
{
  tDrawWindow w(edPackage);
  w.settings().SetCurrentLayer(21);
  w.settings().wireBend = 2;
  cDisplayDevice* device = w.canvas().GetDisplayDevice();
  ASSERT_NE(device, nullptr);
  QColor edgeColour;
  device->GetLayerColor(edgeColour, 21);

  const QImage empty = w.canvas().RenderPicture();
  ASSERT_EQ(empty.size(), QSize(1000, 1000));
  const QRgb background = empty.pixel(500, 500);
  ASSERT_NE(qGray(background), qGray(edgeColour.rgb())) << "the edges stand out from the background";
  // A pixel nearer to the edge colour than to the background, smoothing included.
  const auto isEdge = [&](QRgb pixel) {
    const auto distance = [](QRgb a, QRgb b) {
      return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
    };
    return distance(pixel, edgeColour.rgb()) < distance(pixel, background);
  };
  int emptyEdges = 0;
  for (int y = 0; y < empty.height(); ++y)
    for (int x = 0; x < empty.width(); ++x)
      emptyEdges += isEdge(empty.pixel(x, y));
  EXPECT_EQ(emptyEdges, 0) << "nothing drawn yet";

  w.Type(QStringLiteral("POLYGON 0.5"));
  w.Click(0, 0);
  w.Click(100 * mm, 0);
  w.Click(100 * mm, 100 * mm);
  w.Move(0, 60 * mm);
  const QImage half = Screenshot(w.canvas().RenderPicture(), QStringLiteral("draw_polygon_half_drawn"));
  EXPECT_EQ(half.size(), QSize(1000, 1000));
  // Somewhere across each line a pixel of the edge colour: the two edges drawn and the
  // bend from the last corner to the cursor; none on the closing side.
  const auto across = [&](int32_t x, int32_t y, bool vertical) {
    int hits = 0;
    for (int d = -2; d <= 2; ++d)
      hits += vertical ? isEdge(half.pixel(w.PX(x) + d, w.PY(y))) : isEdge(half.pixel(w.PX(x), w.PY(y) + d));
    return hits;
  };
  EXPECT_GT(across(50 * mm, 0, false), 0) << "the first edge";
  EXPECT_GT(across(100 * mm, 50 * mm, true), 0) << "the second edge";
  EXPECT_GT(across(50 * mm, 80 * mm, false), 0) << "the bend towards the cursor";
  EXPECT_EQ(across(0, 30 * mm, true), 0) << "the outline is not closed yet";
  EXPECT_EQ(w.undo().GetStepCount(), 0);
}
