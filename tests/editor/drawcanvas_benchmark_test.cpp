// Speed record of the canvas: loading the seeded board, rendering it whole after a
// fit, one zoom step and one scroll on a large surface. Disabled in normal runs.
#include "cstools.h"
#include "editor/drawwindow.h"
#include "message_answers.h"
#include "model/drawfile.h"
#include "model/o_drawin.h"
#include "seeded_board.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QImage>

#include <cstdio>
#include <memory>

TEST(CanvasBenchmark, DISABLED_SeededBoardRedrawZoomAndScroll)
{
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
  canvas.Redraw(true);
  timer.restart();
  canvas.RenderPicture();
  const double full = timer.nsecsElapsed() / 1e6;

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

  const QByteArray hash =
    QCryptographicHash::hash(QByteArray(reinterpret_cast<const char*>(picture.constBits()), int(picture.sizeInBytes())),
                             QCryptographicHash::Sha1)
      .toHex()
      .left(16);
  std::printf("seeded board of 2000 elements: load %.1f ms, full redraw %.1f ms, zoom step %.1f ms, "
              "100-pixel scroll %.1f ms, picture %s\n",
              load, full, zoom, scroll, hash.constData());
  canvas.SetDrawing(nullptr);
}
