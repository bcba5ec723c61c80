// Speed record of the canvas: loading the seeded board, rendering it whole after a
// fit, one zoom step, one scroll, a redraw zoomed in on a tenth of the board, and the
// changes of layer visibility, colour and current layer, on a large surface, each
// beside the load of the board. Disabled in normal runs.
#include "cstools.h"
#include "editor/drawwindow.h"
#include "editor/layerbuffers.h"
#include "message_answers.h"
#include "model/dflayers.h"
#include "model/drawfile.h"
#include "model/o_drawin.h"
#include "seeded_board.h"
#include "settings.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QImage>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

namespace CanvasBenchmarkTest {

QByteArray ShortHash(const QImage& picture)
{
  return QCryptographicHash::hash(
           QByteArray(reinterpret_cast<const char*>(picture.constBits()), int(picture.sizeInBytes())),
           QCryptographicHash::Sha1)
    .toHex()
    .left(16);
}

} // namespace CanvasBenchmarkTest

TEST(CanvasBenchmark, DISABLED_SeededBoardRedrawZoomAndScroll)
{
  using namespace CanvasBenchmarkTest;
  cMessageAnswers answers;
  const QString text = MakeSeededBoardText(1, 2000, 8);
  QElapsedTimer timer;
  timer.start();
  QString report;
  std::unique_ptr<oDrawing> drawing(LoadDrawingFromXml(QStringLiteral("seeded.brd"), text, &report));
  const double load = timer.nsecsElapsed() / 1e6;
  ASSERT_TRUE(drawing && drawing->GetBoard()) << report.toStdString();

  cDrawWindow canvas;
  canvas.SetSurfaceSize(1600, 1000);
  canvas.SetDrawing(drawing.get());
  canvas.FitDrawing(false);
  const double full = BestOf(3, [&canvas] {
    canvas.Redraw(true);
    canvas.RenderPicture();
  });

  // One wheel notch: the zoom, the new mapping and the paint.
  timer.restart();
  canvas.ZoomBy(1.2);
  canvas.Redraw(true);
  canvas.RenderPicture();
  const double zoom = timer.nsecsElapsed() / 1e6;

  timer.restart();
  canvas.ScrollBy(100, 0, true);
  const QImage picture = canvas.RenderPicture();
  const double scroll = timer.nsecsElapsed() / 1e6;
  const QByteArray hash = ShortHash(picture);

  // The layer settings alone, on the fitted view.
  canvas.FitDrawing(false);
  canvas.Redraw(true);
  const QByteArray fitted = ShortHash(canvas.RenderPicture());
  cDrawingSettings& settings = drawing->GetSettings();
  cLayerInfo& table = settings.GetLayerInfo();
  const auto change = [&canvas](const std::function<void()>& edit) {
    edit();
    canvas.RecomposeLayers();
    canvas.RenderPicture();
  };
  const uint8_t colour = table.colour[16];
  bool shown = true;
  const double visibility = BestOf(3, [&] {
    change([&] {
      shown = !shown;
      table.flags[16] = shown ? uint8_t(table.flags[16] | lfDisplay | lfDisplay2)
                              : uint8_t(table.flags[16] & ~(lfDisplay | lfDisplay2));
    });
  });
  const double colours = BestOf(3, [&] {
    change([&] { table.colour[16] = table.colour[16] == colour ? uint8_t(colour ^ 1) : colour; });
  });
  const int currentLayer = settings.GetCurrentLayer();
  const double current = BestOf(3, [&] {
    change([&] { settings.SetCurrentLayer(settings.GetCurrentLayer() == 16 ? 1 : 16); });
  });
  settings.SetCurrentLayer(currentLayer);
  table.colour[16] = colour;
  table.flags[16] |= lfDisplay | lfDisplay2;
  canvas.RecomposeLayers();
  const QByteArray restored = ShortHash(canvas.RenderPicture());

  // Zoomed in on a tenth of the board's width and height in view.
  canvas.ZoomBy(10);
  const double zoomedIn = BestOf(3, [&] {
    canvas.Redraw(true);
    canvas.RenderPicture();
  });
  const QByteArray zoomedInHash = ShortHash(canvas.RenderPicture());
  // The same with the layers blended four pixels at a time, as without wide registers.
  SetWideBlend(false);
  const double zoomedInNarrow = BestOf(3, [&] {
    canvas.Redraw(true);
    canvas.RenderPicture();
  });
  const bool wide = SetWideBlend(true);

  std::printf("seeded board of 2000 elements: load %.1f ms, full redraw %.1f ms, zoom step %.1f ms, "
              "100-pixel scroll %.1f ms, picture %s\n",
              load, full, zoom, scroll, hash.constData());
  std::printf("  against the load: full redraw %.2f x, zoom step %.2f x, redraw zoomed in ten times %.1f ms "
              "(%.2f x), picture %s\n",
              full / load, zoom / load, zoomedIn, zoomedIn / load, zoomedInHash.constData());
  std::printf("  zoomed in with the four-pixel blend %.1f ms (wide blend %s: %.2f of it)\n", zoomedInNarrow,
              wide ? "on" : "not available", zoomedIn / zoomedInNarrow);
  std::printf("  layer settings: visibility %.1f ms (%.2f x), colour %.1f ms (%.2f x), current layer %.1f ms "
              "(%.2f x); fitted picture %s, after the changes %s\n",
              visibility, visibility / load, colours, colours / load, current, current / load, fitted.constData(),
              restored.constData());
  EXPECT_EQ(fitted, restored) << "the settings put back give the picture of the fit again";
  canvas.SetDrawing(nullptr);
}
