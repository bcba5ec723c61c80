/*
 * Paints a design object into an off-screen picture: any object in colour or one bit, or a board
 * in one colour with outline, cut-outs and drills. Both renderers fill the background, settle the
 * area in drawing units, fit it to the picture's proportions and give it to a display device made
 * for this one call. They overwrite the layer table the drawing itself uses, so small guard
 * objects put the table and the origin options back on every way out. Frame and scale bar are
 * painted last, straight in pixels, once the drawing's own painter has let go of the picture.
 */
#include "editor/drawingimages.h"

#include "cstools.h"
#include "editor/displaydevice.h"
#include "editor/palettes.h"
#include "geometry/contour.h"
#include "kelvorc.h"
#include "model/dflayers.h"
#include "model/o_board.h"
#include "model/o_boardshape.h"
#include "model/o_drawin.h"
#include "model/o_macro.h"
#include "settings.h"
#include "cam_ui/processor/drillcollector.h"

#include <QBitmap>
#include <QBrush>
#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPen>
#include <QPolygonF>
#include <QRect>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Room at the bottom of a picture for the scale bar.
constexpr int ScaleBarHeight = 21;
// Around an object's bounding box when a margin is asked for (0.508 mm).
constexpr int32_t PictureMargin = 162560;
// Outline and cut-outs of board pictures (10 mil), on the dimension layer.
constexpr int32_t OutlineWidth = 81280;
constexpr uint16_t DimensionLayer = 20;
constexpr int32_t UnitsPerMillimetre = 320000;
constexpr int32_t UnitsPerInch = 8128000;

// Origin crosses belong to editing, never to pictures: both switched off while one is
// made, and the user's choice is back when it is done.
class cOriginsOff
{
public:
  // The options are global, so a picture made inside another one saves the values already switched
  // off and puts those back; only the outermost guard returns the user's choice.
  cOriginsOff() : m_parts(CachedOptions.showPartOrigins), m_texts(CachedOptions.showTextOrigins)
  {
    CachedOptions.showPartOrigins = false;
    CachedOptions.showTextOrigins = false;
  }
  ~cOriginsOff()
  {
    CachedOptions.showPartOrigins = m_parts;
    CachedOptions.showTextOrigins = m_texts;
  }
  cOriginsOff(const cOriginsOff&) = delete;
  cOriginsOff& operator=(const cOriginsOff&) = delete;

private:
  bool m_parts;
  bool m_texts;
};

// The drawing's layer tables as they were before a picture changed them. The colours
// and fills are kept too: a one-colour picture must not recolour the user's layers.
class cLayerTablesKept
{
public:
  // Takes the table by reference, so the table must outlive the guard. Save goes first and Restore
  // last, which undoes the steps in reverse order.
  explicit cLayerTablesKept(cLayerInfo& table) : m_table(table)
  {
    m_table.Save();
    std::memcpy(m_colour, table.colour, sizeof m_colour);
    std::memcpy(m_fill, table.fill, sizeof m_fill);
  }
  ~cLayerTablesKept()
  {
    std::memcpy(m_table.colour, m_colour, sizeof m_colour);
    std::memcpy(m_table.fill, m_fill, sizeof m_fill);
    m_table.Restore();
  }
  cLayerTablesKept(const cLayerTablesKept&) = delete;
  cLayerTablesKept& operator=(const cLayerTablesKept&) = delete;

private:
  cLayerInfo& m_table;
  uint8_t m_colour[256];
  uint8_t m_fill[256];
};

cImage EmptyImage(bool highResolution)
{
  return cImage(0, 0, QImage::Format_RGB32, highResolution);
}

bool IsBoardOrPackage(const oAny* object)
{
  return dynamic_cast<const oBoard*>(object) || dynamic_cast<const oPackage*>(object);
}

// Fewer than two points draw nothing. The closing edge is added only when the last point differs
// from the first, so a triangle given as three points, or as four with the first repeated, gets
// three lines either way.
void DrawClosedContour(cDisplayDevice& device, const std::vector<tPoint>& points)
{
  if (points.size() < 2)
    return;
  for (size_t i = 0; i + 1 < points.size(); ++i)
    device.Line(points[i].x, points[i].y, points[i + 1].x, points[i + 1].y, OutlineWidth, DimensionLayer);
  if (points.front().x != points.back().x || points.front().y != points.back().y)
    device.Line(points.back().x, points.back().y, points.front().x, points.front().y, OutlineWidth, DimensionLayer);
}

std::vector<tPoint> PointsOf(const cContour* contour)
{
  std::vector<tPoint> points;
  if (!contour)
    return points;
  for (int32_t i = 0; i < contour->GetCount(); ++i)
    points.push_back(contour->GetPoint(i));
  return points;
}

// The points in pixels, through the matrix the painter draws drawing units with.
QPolygonF PixelPolygon(const cMatrixPainter& painter, const std::vector<tPoint>& points)
{
  QPolygonF polygon;
  for (const tPoint& p : points)
    polygon << painter.Map(QPointF(p.x, p.y));
  return polygon;
}

// The polygon is already in pixels, so the painter's transformation is off during the fill, or the
// points would be mapped twice; restore brings it back for later device drawing.
void FillPixelPolygon(QPainter& qt, const QPolygonF& polygon, const QColor& colour)
{
  qt.save();
  qt.resetTransform();
  qt.setPen(Qt::NoPen);
  qt.setBrush(colour);
  qt.drawPolygon(polygon);
  qt.restore();
}

void DrawScaleBar(QPainter& qt, int32_t onePixel, int width, int height)
{
  const tScaleBar bar = ComputeScaleBar(onePixel, width);
  const int l = bar.millimetrePixels, m = bar.inchPixels;
  const int n = std::min(height / 2, height - 11);
  qt.setPen(QPen(Qt::black, 0));
  QFont font = qt.font();
  font.setPixelSize(10);
  qt.setFont(font);
  qt.drawLine(5, n - 5, 5, n + 5);
  qt.drawLine(5, n, std::max(l, m) + 5, n);
  qt.drawLine(l + 5, n, l + 5, n - 5);
  qt.drawLine(m + 5, n, m + 5, n + 5);
  qt.drawText(QRect(5, n - 10, l, 10), Qt::AlignCenter, bar.millimetreLabel);
  qt.drawText(QRect(5, n, m, 10), Qt::AlignCenter, bar.inchLabel);
}

// A request without an area (x1 equal to x2) pictures the object's whole box.
void TakeObjectBoxWhenNoArea(const oAny& object, int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2)
{
  // Only x is compared. A caller who gives equal x values loses the y values too, since the
  // object's box replaces all four.
  if (x1 != x2)
    return;
  const cBox box = object.GetBoundingBox();
  x1 = box.left;
  y1 = box.bottom;
  x2 = box.right;
  y2 = box.top;
}

} // namespace

// x is split into a power of ten and a ratio from 1 up to 10, and the ratio is rounded to 1, 2, 5
// or 10. So 0.27 (ratio 2.7) gives 0.2, while 37 (ratio 3.7) gives 50: the result may lie above x.
// Zero and negative values have no logarithm and come back as they are.
double NiceNumber(double x)
{
  if (x <= 0)
    return x;
  const double base = std::pow(10.0, std::floor(std::log10(x)));
  const double ratio = x / base;
  if (ratio < 1.5)
    return base;
  if (ratio < 3.5)
    return 2 * base;
  if (ratio < 7.5)
    return 5 * base;
  return 10 * base;
}

// With 3200 units to the pixel and a width of 300, the span is 100 pixels: 1 mm, drawn 100 pixels
// long, and 0.03937 in, which becomes 0.05 in at about 127 pixels. Rounding lengthens a bar by at
// most 10/7 (3.5 to 5), so it stays under half the width. A pixel length of zero gives bars of no
// length instead of a division by zero.
tScaleBar ComputeScaleBar(int32_t onePixel, int width)
{
  const double mmPerPixel = double(onePixel) / UnitsPerMillimetre;
  const double inchPerPixel = double(onePixel) / UnitsPerInch;
  const int span = width / 3;
  const double mm = NiceNumber(mmPerPixel * span);
  const double inch = NiceNumber(inchPerPixel * span);
  tScaleBar bar;
  bar.millimetrePixels = mmPerPixel > 0 ? int(mm / mmPerPixel) : 0;
  bar.inchPixels = inchPerPixel > 0 ? int(inch / inchPerPixel) : 0;
  // A picture's scale speaks the same in every language.
  bar.millimetreLabel = QString::number(mm, 'g', 6) + QStringLiteral("mm");
  bar.inchLabel = QString::number(inch, 'g', 6) + QStringLiteral("in");
  return bar;
}

// An area of 100 by 100 units for a picture of 200 by 100 pixels: y needs 1 unit per pixel, x only
// 0.5, so x grows by 50 on each side and y stays. Width and height must be above zero; both
// renderers raise them to at least 1 before they come here.
void FitAreaToPicture(int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2, int width, int height)
{
  if (x1 > x2)
    std::swap(x1, x2);
  if (y1 > y2)
    std::swap(y1, y2);
  const double dw = double(x2) - x1, dh = double(y2) - y1;
  if (dh / height > dw / width) {
    const int32_t t = int32_t((dh * width / height - dw) * 0.5);
    x1 -= t;
    x2 += t;
  } else {
    const int32_t t = int32_t((dw * height / width - dh) * 0.5);
    y1 -= t;
    y2 += t;
  }
}

cImage RenderObjectImage(oAny* object, int width, int height, bool margin, bool mirrored, bool frame,
                         bool scaleBar, int palette, bool monochrome, cLayerSet layers, int x1, int y1, int x2,
                         int y2, bool highResolution)
{
  width = std::max(width, 1);
  height = std::max(height, 1);
  cImage image(width, height, monochrome ? QImage::Format_Mono : QImage::Format_RGB32, highResolution);
  if (image.isNull())
    return EmptyImage(highResolution);
  // One bit knows two palettes only: 0 stays black, any other number counts as the white one.
  const int imagePalette = monochrome ? (palette != 0 ? 1 : 0) : palette;
  if (monochrome) {
    // Index 0 the background, index 1 what is drawn: white on black or black on white.
    const QColor background = PaletteColor(imagePalette, 0, false);
    image.setColorTable({background.rgb(), imagePalette == 0 ? qRgb(255, 255, 255) : qRgb(0, 0, 0)});
    image.fill(0u);
  } else {
    image.fill(PaletteColor(imagePalette, 0, false));
  }
  const int logicalWidth = int(image.width() / image.GetPixelRatio());
  const int logicalHeight = int(image.height() / image.GetPixelRatio());

  cOriginsOff originsOff;
  cDisplayDevice device(IdentityTransformation, monochrome);
  device.SetPaletteType(imagePalette);
  if (!object)
    return image;

  TakeObjectBoxWhenNoArea(*object, x1, y1, x2, y2);
  int32_t ax1 = std::min(x1, x2), ay1 = std::min(y1, y2), ax2 = std::max(x1, x2), ay2 = std::max(y1, y2);
  if (margin) {
    ax1 -= PictureMargin;
    ay1 -= PictureMargin;
    ax2 += PictureMargin;
    ay2 += PictureMargin;
  }
  // Moving the bottom edge by the bar's share needs more than the bar's height;
  // a picture no taller than the bar gets no bar rather than an area turned over.
  if (scaleBar && height <= ScaleBarHeight)
    scaleBar = false;
  // At a height of 121 the area grows downwards by 21/100 of its height, so the object keeps 100
  // of the 121 pixel rows when the height decides the scale. This comes before the fitting, which
  // then counts the strip as part of the area.
  if (scaleBar)
    ay1 -= int32_t((double(ay2) - ay1) * ScaleBarHeight / (height - ScaleBarHeight));
  FitAreaToPicture(ax1, ay1, ax2, ay2, width, height);

  if (oDrawing* drawing = object->GetOwnerDrawing()) {
    cLayerInfo& table = drawing->GetSettings().GetLayerInfo();
    cLayerTablesKept kept(table);
    device.SetMirrored(mirrored);
    device.SetViewport(&table, ax1, ay1, ax2, ay2, width, height, highResolution);
    device.visibleBox = cBox(ax1, ay1, ax2, ay2);
    drawing->FillDrawOptions(device);

    const bool boardSide = IsBoardOrPackage(object);
    const bool topObject = object == drawing->GetRootObject();
    uint8_t* flags = table.flags;
    // Bit 0x01 is first taken from layers 1 to 80 and 88 to 99 and then given by the kind of
    // object: a board or package gets all but 88 to 99, anything else all from 81 up.
    for (int layer = 1; layer <= 99; ++layer)
      if (layer <= 80 || layer >= 88)
        flags[layer] &= uint8_t(~0x01);
    for (int layer = 1; layer <= 255; ++layer) {
      const bool excluded = boardSide ? (layer >= 88 && layer <= 99) : (layer <= 80);
      if (!excluded)
        flags[layer] |= 0x01;
    }
    if (dynamic_cast<oPackage*>(object) && !topObject)
      for (int layer = 1; layer <= 80; ++layer)
        flags[layer] |= 0x0F;
    // A given layer set overrules that choice, but only where the flags are cleared first: layers
    // 81 to 87 and above 99 keep what they had even when the set leaves them out. An empty set
    // changes nothing.
    if (!layers.IsEmpty()) {
      for (int layer = 1; layer <= 99; ++layer)
        if (layer <= 80 || layer >= 88)
          flags[layer] &= uint8_t(~0x07);
      for (int layer = 0; layer <= 255; ++layer)
        if (layers.Contains(layer))
          flags[layer] |= 0x07;
    }
    // Comes after the layer set, so layer 93 stays off for any object but the drawing's root, even
    // if the set names it.
    if (!topObject)
      flags[93] &= uint8_t(~0x07);

    if (!monochrome) {
      // The painter lives in this block only, because the frame and scale bar open a second
      // painter and an image takes one at a time. The device lets go of it before it is destroyed.
      cMatrixPainter painter(&image);
      device.SetPainter(&painter);
      device.DrawObjectByLayers(object, true);
      device.SetPainter(nullptr);
    } else {
      device.ResizeLayerBuffers(logicalWidth, logicalHeight);
      device.DrawObjectByLayers(object, true);
      device.EndLayerPainters();
      // The composition works in full colour: every layer black on white, turned into
      // one bit afterwards and inverted for the black palette.
      QImage& picture = image;
      device.SetPaletteType(1);
      if (!device.PaintLayers(QPoint(0, 0), picture, true, false, true, true, true, false, 0))
        return EmptyImage(highResolution);
      picture = picture.convertToFormat(QImage::Format_Mono, Qt::MonoOnly | Qt::ThresholdDither);
      if (imagePalette == 0)
        picture.invertPixels();
      device.SetPaletteType(imagePalette);
    }
  }

  if (frame || scaleBar) {
    QPainter qt(&image);
    if (frame) {
      qt.setPen(QPen(Qt::black, 0));
      qt.setBrush(Qt::NoBrush);
      qt.drawRect(0, 0, logicalWidth - 1, logicalHeight - 1);
    }
    if (scaleBar)
      DrawScaleBar(qt, device.GetOnePixel(), logicalWidth, logicalHeight);
  }
  return image;
}

QPixmap RenderObjectPixmap(oAny* object, int width, int height, bool margin, bool frame, bool scaleBar,
                           int palette, bool monochrome, cLayerSet layers, int x1, int y1, int x2, int y2,
                           bool highResolution)
{
  const cImage image = RenderObjectImage(object, width, height, margin, false, frame, scaleBar, palette, monochrome,
                                         layers, x1, y1, x2, y2, highResolution);
  if (monochrome)
    return QBitmap::fromImage(image);
  return QPixmap::fromImage(image);
}

cImage RenderBoardImage(oAny* object, int width, int height, cLayerSet layers, int x1, int y1, int x2, int y2,
                        bool outline, bool contours, const cTransformation& placement, bool whiteBackground,
                        bool fillOutline, bool drills, int drillStartLayer, int drillEndLayer)
{
  width = std::max(width, 1);
  height = std::max(height, 1);
  cImage image(width, height, QImage::Format_RGB32, true);
  if (image.isNull())
    return EmptyImage(true);
  const int palette = whiteBackground ? 1 : 0;
  image.fill(PaletteColor(palette, 0, false));

  cOriginsOff originsOff;
  cDisplayDevice device(placement, false);
  device.SetPaletteType(palette);
  if (!object)
    return image;

  TakeObjectBoxWhenNoArea(*object, x1, y1, x2, y2);
  int32_t ax1 = x1, ay1 = y1, ax2 = x2, ay2 = y2;
  // Only two opposite corners are placed. A turn or mirroring may swap their order, which
  // FitAreaToPicture puts right.
  placement.TransformPoint(ax1, ay1);
  placement.TransformPoint(ax2, ay2);
  FitAreaToPicture(ax1, ay1, ax2, ay2, width, height);

  oDrawing* drawing = object->GetOwnerDrawing();
  if (!drawing)
    return image;
  cLayerInfo& table = drawing->GetSettings().GetLayerInfo();
  cLayerTablesKept kept(table);
  device.SetViewport(&table, ax1, ay1, ax2, ay2, width, height, true);
  drawing->FillDrawOptions(device);
  // Every layer gets the same colour and fill, so the board appears in one colour, and layers
  // outside the set are switched off whatever the user had on.
  for (int layer = 0; layer < 256; ++layer) {
    table.flags[layer] = layers.Contains(layer) ? 15 : 0;
    table.colour[layer] = 1;
    table.fill[layer] = 1;
  }
  cMatrixPainter painter(&image);
  device.SetPainter(&painter);
  device.DrawObjectByLayers(object, true);

  oBoard* board = dynamic_cast<oBoard*>(drawing->GetRootObject());
  std::shared_ptr<oBoardShape> shape = board ? board->GetBoardShape() : nullptr;
  const oBoardShape::tContour outer = shape ? shape->GetOutline() : nullptr;
  std::vector<oBoardShape::tContour> inner;
  if (outer)
    inner = shape->GetInnerContours();
  QPainter& qt = painter.Painter();
  if (outline && outer) {
    const std::vector<tPoint> points = shape->GetOutlinePoints();
    if (fillOutline)
      FillPixelPolygon(qt, PixelPolygon(painter, points), Qt::white);
    else
      DrawClosedContour(device, points);
  }
  if (contours)
    for (const oBoardShape::tContour& contour : inner) {
      const std::vector<tPoint> points = PointsOf(contour.get());
      if (points.size() >= 2)
        DrawClosedContour(device, points);
    }
  // Drills come last so that the black holes lie on top of a white filled outline.
  if (drills) {
    cDrillCollector collector(drawing);
    const QBrush black(Qt::black);
    for (const tDrillGroup& group : collector.GetDrillGroups(0, {1, 2}, drillStartLayer, drillEndLayer))
      for (const tDrill& drill : group)
        device.Point(drill.x, drill.y, drill.diameter, 0, black);
    // Cut-outs go through the board as the drills do.
    for (const oBoardShape::tContour& contour : inner)
      FillPixelPolygon(qt, PixelPolygon(painter, PointsOf(contour.get())), Qt::black);
  }
  // The painter was declared after the device and dies first, so the device must not keep pointing
  // at it.
  device.SetPainter(nullptr);
  return image;
}
