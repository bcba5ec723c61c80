// A picture of NET under way on the sheet of gates: the wire following the cursor from
// the loose end of CLK and the marker circle at the pin end the cursor snaps to.
#include "commands/d_net.h"
#include "editor/displaydevice.h"
#include "editor/drawwindow.h"
#include "editor/matrixpainter.h"
#include "editor/palettes.h"
#include "model/o_circle.h"

#include "gates_window.h"
#include "screenshot.h"

#include <QColor>
#include <QImage>
#include <QLabel>
#include <QPixmap>

#include <gtest/gtest.h>

#include <cmath>

namespace NetScreenshotTest {

using GatesTest::tGatesWindow;
using PlacingTest::Mm;

// The sheet, the wire under way and, when asked, the canvas's highlighted object.
QImage PaintSheet(tGatesWindow& w, bool withHighlight)
{
  cDisplayDevice* device = w.canvas().GetDisplayDevice();
  QImage image(w.canvas().GetSurfaceWidth(), w.canvas().GetSurfaceHeight(), QImage::Format_ARGB32);
  image.fill(DisplayPalettes[device->GetPaletteType()][0] | 0xFF000000u);
  cMatrixPainter painter(&image);
  device->SetPainter(&painter);
  device->DrawObjectByLayers(w.sheet(), true);
  if (oAny* tracked = w.canvas().GetTrackedObject())
    tracked->Draw(*device, &w.settings(), w.canvas().GetTrackedPlacement());
  if (oAny* highlight = w.canvas().GetHighlightObject(); highlight && withHighlight)
    highlight->Draw(*device, &w.settings(), IdentityTransformation);
  device->SetPainter(nullptr);
  return image;
}

// Pixels that differ from the background within the ring of the radius around the point.
int RingPixels(const QImage& image, int cx, int cy, double radius)
{
  const QRgb background = image.pixel(0, 0);
  int count = 0;
  for (int y = cy - int(radius) - 2; y <= cy + int(radius) + 2; ++y)
    for (int x = cx - int(radius) - 2; x <= cx + int(radius) + 2; ++x)
      if (std::abs(std::hypot(double(x - cx), double(y - cy)) - radius) <= 1.0 && image.valid(x, y) &&
          image.pixel(x, y) != background)
        ++count;
  return count;
}

TEST(NetScreenshot, AWireUnderWayAndTheMarkerOfThePinItSnapsTo)
{
  tGatesWindow w;
  w.ShowAllLayers();
  // Twenty pixels to the millimetre around IC2C.
  w.canvas().SetViewArea(int32_t(15 * Mm), int32_t(65 * Mm), int32_t(-25 * Mm), int32_t(25 * Mm));
  w.Type(QStringLiteral("NET"));
  auto* command = dynamic_cast<cCmdNet*>(w.running());
  ASSERT_NE(command, nullptr);
  w.Click(int32_t(20.32 * Mm), int32_t(-10.16 * Mm));
  const int32_t pinX = int32_t(33.02 * Mm), pinY = int32_t(-2.54 * Mm);
  w.MoveTo(pinX + Mm / 5, pinY + Mm / 5);
  ASSERT_EQ(w.canvas().GetHighlightObject(), command->GetSnapMarker());
  const QImage withMarker = PaintSheet(w, true);
  QLabel label;
  label.setPixmap(QPixmap::fromImage(withMarker));
  label.setFixedSize(withMarker.size());
  SaveScreenshot(&label, QStringLiteral("net_pin_marker"));
  const QImage without = PaintSheet(w, false);
  const double radius = w.canvas().GetDisplayDevice()->WorldToPixelX(pinX + 243840) -
                        w.canvas().GetDisplayDevice()->WorldToPixelX(pinX);
  const int cx = w.PX(pinX), cy = w.PY(pinY);
  EXPECT_GT(RingPixels(withMarker, cx, cy, radius), RingPixels(without, cx, cy, radius) + 20)
    << "the circle around the pin end";
}

} // namespace NetScreenshotTest
