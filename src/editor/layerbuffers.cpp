#include "editor/layerbuffers.h"

#include "editor/palettes.h"
#include "model/dflayers.h"

#include <QBrush>
#include <QPainter>
#include <QPen>
#include <QRgb>

#include <algorithm>

namespace LayerBuffers {

// The scrap painter all devices share after an allocation failure.
struct cScrap {
  cScrap() : image(10, 10, QImage::Format_MonoLSB), painter(nullptr)
  {
    image.fill(0);
    painter = std::make_unique<cMatrixPainter>(&image);
  }
  QImage image;
  std::unique_ptr<cMatrixPainter> painter;
};

cScrap& Scrap()
{
  // Made once, thread-safely, on first use.
  static cScrap scrap;
  return scrap;
}

// t = colour x alpha + pixel x (255 - alpha), divided by 255 with rounding.
int Blend(int colour, int pixel, int alpha)
{
  const int t = colour * alpha + pixel * (255 - alpha);
  return (t + (t >> 8) + 0x80) >> 8;
}

} // namespace LayerBuffers

cLayerBuffers::cLayerBuffers() = default;

cLayerBuffers::~cLayerBuffers()
{
  Free();
}

void cLayerBuffers::Free()
{
  for (auto& painter : painters)
    painter.reset();
  for (auto& image : images)
    image.reset();
}

void cLayerBuffers::Setup(int w, int h, const cLayerInfo* layerTables, const QMatrix& matrix, bool highRes)
{
  Free();
  width = w;
  height = h;
  tables = layerTables;
  viewMatrix = matrix;
  highResolution = highRes;
}

void cLayerBuffers::Resize(int w, int h)
{
  Free();
  width = w;
  height = h;
}

void cLayerBuffers::EndPainters()
{
  for (auto& painter : painters)
    painter.reset();
}

void cLayerBuffers::SetOrigin(int x, int y)
{
  originX = x;
  originY = y;
}

bool cLayerBuffers::IsScrapPainter(const cMatrixPainter* painter)
{
  return painter == LayerBuffers::Scrap().painter.get();
}

cMatrixPainter* cLayerBuffers::GetLayerPainter(int layer)
{
  if (layer < 0 || layer > 255)
    layer = 0;
  if (painters[layer])
    return painters[layer].get();
  if (!valid)
    return LayerBuffers::Scrap().painter.get();
  if (!images[layer]) {
    auto image = std::make_unique<cImage>(width, height, layer == 0 ? QImage::Format_ARGB32 : QImage::Format_MonoLSB,
                                          highResolution);
    if (image->isNull() || width <= 0 || height <= 0) {
      // Too large for the memory: the view stays empty rather than half drawn.
      valid = false;
      return LayerBuffers::Scrap().painter.get();
    }
    if (layer != 0)
      // Bit 1 is white: a white pen sets the layer's pixels.
      image->setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    image->fill(0);
    images[layer] = std::move(image);
  }
  auto painter = std::make_unique<cMatrixPainter>(images[layer].get());
  QPainter& qt = painter->Painter();
  qt.setPen(QPen(QBrush(Qt::white), 0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  if (layer == 0)
    qt.setCompositionMode(QPainter::CompositionMode_Source);
  static const cLayerInfo defaults;
  const int fill = (tables ? tables : &defaults)->fill[layer];
  // Painters on one-bit images start with a solid brush.
  if (fill == 0)
    qt.setBrush(Qt::NoBrush);
  else if (fill == 1)
    qt.setBrush(QBrush(Qt::white));
  else
    qt.setBrush(QBrush(Qt::white, MakeFillPattern(fill, false, 1)));
  painter->SetMatrix(viewMatrix * QMatrix(1, 0, 0, 1, -originX, -originY), false);
  qt.setBrushOrigin(-originX, -originY);
  painter->SetMirrored(mirrored);
  painters[layer] = std::move(painter);
  return painters[layer].get();
}

void BlendMask(QImage& target, const QImage& mask, const QPoint& origin, const QColor& colour)
{
  if (target.format() != QImage::Format_RGB32 && target.format() != QImage::Format_ARGB32)
    target = target.convertToFormat(QImage::Format_ARGB32);
  const int alpha = colour.alpha();
  const int red = colour.red(), green = colour.green(), blue = colour.blue();
  const bool lsbFirst = mask.format() == QImage::Format_MonoLSB;
  const int w = mask.width();
  const auto blendRun = [&](QRgb* row, int ty, int from, int to) {
    if (ty < 0 || ty >= target.height())
      return;
    from = std::max(from + origin.x(), 0);
    to = std::min(to + origin.x(), target.width());
    for (int x = from; x < to; ++x) {
      const QRgb p = row[x];
      row[x] = qRgb(LayerBuffers::Blend(red, qRed(p), alpha), LayerBuffers::Blend(green, qGreen(p), alpha),
                    LayerBuffers::Blend(blue, qBlue(p), alpha));
    }
  };
  for (int y = 0; y < mask.height(); ++y) {
    const int ty = y + origin.y();
    if (ty < 0 || ty >= target.height())
      continue;
    const uchar* bits = mask.constScanLine(y);
    auto* row = reinterpret_cast<QRgb*>(target.scanLine(ty));
    int runStart = -1;
    for (int x = 0; x < w;) {
      const uchar byte = bits[x >> 3];
      if ((x & 7) == 0 && byte == 0xFF) {
        // Eight set pixels extend the run without testing each.
        if (runStart < 0)
          runStart = x;
        x = std::min(x + 8, w);
        continue;
      }
      if ((x & 7) == 0 && byte == 0 && runStart < 0) {
        x += 8;
        continue;
      }
      const bool set = lsbFirst ? (byte >> (x & 7)) & 1 : (byte >> (7 - (x & 7))) & 1;
      if (set && runStart < 0)
        runStart = x;
      else if (!set && runStart >= 0) {
        blendRun(row, ty, runStart, x);
        runStart = -1;
      }
      ++x;
    }
    if (runStart >= 0)
      blendRun(row, ty, runStart, w);
  }
}
