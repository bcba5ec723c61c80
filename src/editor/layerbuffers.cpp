#include "editor/layerbuffers.h"

#include "editor/palettes.h"
#include "model/dflayers.h"

#include <QBrush>
#include <QPainter>
#include <QPen>
#include <QRgb>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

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

// Bit k of entry b is bit 7 - k of b: a most-significant-first byte read in the order
// of a least-significant-first one.
const uint8_t* ReversedBits()
{
  static const auto table = [] {
    std::array<uint8_t, 256> reversed{};
    for (int b = 0; b < 256; ++b)
      for (int k = 0; k < 8; ++k)
        if (b & (1 << k))
          reversed[size_t(b)] = uint8_t(reversed[size_t(b)] | (0x80 >> k));
    return reversed;
  }();
  return table.data();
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
  // The blend of each channel value, worked out once for the colour: a run then costs
  // three table look-ups a pixel, and the last pixel's result is reused for a run of
  // one colour, which most runs over the background are.
  const int alpha = colour.alpha();
  uint8_t red[256], green[256], blue[256];
  for (int v = 0; v < 256; ++v) {
    red[v] = uint8_t(LayerBuffers::Blend(colour.red(), v, alpha));
    green[v] = uint8_t(LayerBuffers::Blend(colour.green(), v, alpha));
    blue[v] = uint8_t(LayerBuffers::Blend(colour.blue(), v, alpha));
  }
  const bool lsbFirst = mask.format() == QImage::Format_MonoLSB;
  const uint8_t* const reversed = LayerBuffers::ReversedBits();
  // The mask columns that land on the target.
  const int from = std::max(0, -origin.x());
  const int to = std::min(mask.width(), target.width() - origin.x());
  const int firstRow = std::max(0, -origin.y());
  const int lastRow = std::min(mask.height(), target.height() - origin.y());
  if (from >= to || firstRow >= lastRow)
    return;
  const int firstByte = from >> 3, endByte = (to + 7) >> 3;
  for (int y = firstRow; y < lastRow; ++y) {
    const uchar* bits = mask.constScanLine(y);
    QRgb* row = reinterpret_cast<QRgb*>(target.scanLine(y + origin.y())) + origin.x();
    QRgb lastIn = 0, lastOut = qRgb(red[0], green[0], blue[0]);
    for (int byte = firstByte; byte < endByte;) {
      // Eight clear bytes at a time are passed over without looking at their bits.
      if (byte + 8 <= endByte) {
        uint64_t word;
        std::memcpy(&word, bits + byte, sizeof word);
        if (word == 0) {
          byte += 8;
          continue;
        }
      }
      unsigned set = lsbFirst ? bits[byte] : reversed[bits[byte]];
      const int base = byte << 3;
      // Columns outside the target are left out of the first and the last byte.
      if (base < from)
        set &= 0xFFu << (from - base);
      if (base + 8 > to)
        set &= 0xFFu >> (base + 8 - to);
      for (; set != 0; set &= set - 1) {
        QRgb& pixel = row[base + __builtin_ctz(set)];
        if (pixel != lastIn) {
          lastIn = pixel;
          lastOut = qRgb(red[qRed(pixel)], green[qGreen(pixel)], blue[qBlue(pixel)]);
        }
        pixel = lastOut;
      }
      ++byte;
    }
  }
}
