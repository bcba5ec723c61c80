// How the canvas paints: the drawing rendered into the back buffer where it is dirty,
// and at every paint the overlays, the grid and the crosses composed over a copy.
#include "editor/drawwindow.h"

#include "Document/DocumentSelection.h"
#include "cstools.h"
#include "editor/displaydevice.h"
#include "editor/palettes.h"
#include "geometry/gridsnap.h"
#include "geometry/units.h"
#include "model/dflayers.h"
#include "model/o_board.h"
#include "model/o_boardshape.h"
#include "model/o_drawin.h"
#include "model/o_grid.h"
#include "model/o_group.h"
#include "model/o_wire.h"
#include "optionvariables.h"

#include <QBrush>
#include <QColor>
#include <QCursor>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QRect>
#include <QTransform>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace DrawWindowPaint {

// Small enough that a scroll position of up to the same size can be added or taken off without
// leaving the range of a 32-bit int.
constexpr double PixelLimit = 1.0e9;

int Rounded(double value)
{
  // The clamp comes first because converting a double beyond the range of int is undefined. At a
  // high zoom 2.5e9 becomes 1000000000.
  return RoundToInt(std::clamp(value, -PixelLimit, PixelLimit));
}

// Internal units of one grid unit.
double GridUnitFactor(int unit)
{
  // The factors hang together: a millimetre is 1000 times 320, a mil 25.4 times 320, and the
  // default is 1000 mils.
  switch (unit) {
  case unitMic:
    return 320;
  case unitMm:
    return 320000;
  case unitMil:
    return 8128;
  default:
    return 8128000;
  }
}

// A copper layer with neither display bit set: nothing draws on it. Other layers take
// texts and outlines whatever their flags, and pads, vias and airwires draw on the
// copper layers too, so hiding those changes more than one mask.
bool IsHiddenCopperLayer(const cLayerInfo& table, int layer)
{
  return layer >= 1 && layer <= 16 && (table.flags[layer] & (lfDisplay | lfDisplay2)) == 0;
}

bool IsLight(const QColor& colour)
{
  // The weights add up to 32 and the limit is 32 times 128, so grey 128 is light (4096) and grey
  // 127 dark (4064). Pure green reaches 4080 and counts as dark.
  return 11 * colour.red() + 16 * colour.green() + 5 * colour.blue() >= 4096;
}

// Keeps the device's visible area and box for the length of a drawing pass.
class cVisibleAreaKept
{
public:
  // The box is copied at the start and put back by the destructor, so each way out of the scope
  // restores it. The device is held by reference and must outlive this object.
  explicit cVisibleAreaKept(AnyPlotDevice& device) : m_device(device), m_saved(device.visibleBox) {}
  ~cVisibleAreaKept() { m_device.visibleBox = m_saved; }

private:
  AnyPlotDevice& m_device;
  cBox m_saved;
};

} // namespace DrawWindowPaint

using namespace DrawWindowPaint;

bool cDrawWindow::HasOverlays() const
{
  // An error overlay with an empty box does not count, which spares RenderPicture a copy of the
  // back buffer.
  const bool errors = m_errorOverlay && !m_errorOverlay->GetBoundingBox().IsEmpty();
  return m_trackedWire || m_highlightObject || errors || m_pseudoObject || m_trackedObject;
}

bool cDrawWindow::IsLightBackground() const
{
  return IsLight(PaletteColor(GetPaletteType(), 0, false));
}

// Each dirty rectangle is drawn into layer buffers of just its size, which PaintLayers then merges
// into the back buffer at the rectangle's place. Without a drawing or with an empty surface the
// dirty list is left as it is.
void cDrawWindow::RenderDirtyAreas()
{
  const int width = GetSurfaceWidth(), height = GetSurfaceHeight();
  if (!m_drawing || width <= 0 || height <= 0)
    return;
  // A new buffer holds nothing of the drawing, so smaller dirty areas are replaced by one that
  // covers the whole surface.
  if (m_backBuffer.isNull() || m_backBuffer.size() != QSize(width, height)) {
    m_backBuffer = QImage(width, height, QImage::Format_RGB32);
    m_backBuffer.fill(PaletteColor(GetPaletteType(), 0, false));
    m_dirtyList.clear();
    m_dirtyList.push_back(QRect(0, 0, width, height));
  }
  if (m_dirtyList.empty())
    return;
  const QRect surface(0, 0, width, height);
  const int h = GetHorizontalPosition(), v = GetVerticalPosition();
  cDrawingSettings& settings = m_drawing->GetSettings();
  const bool singleLayer = IsBoardOrFootprintView() && settings.IsSingleLayerMode();
  // Masks of the whole surface are kept for recomposing; those of a part would show
  // only that part.
  const bool whole = m_dirtyList.size() == 1 && m_dirtyList.front().contains(surface);
  bool composed = true;
  // The kept masks show the drawing as it was before this pass and must not be used for
  // recomposing after it.
  DropKeptLayers();
  for (const QRect& dirty : m_dirtyList) {
    const QRect rect = dirty & surface;
    if (rect.isEmpty())
      continue;
    cVisibleAreaKept kept(*this);
    ResizeLayerBuffers(rect.width(), rect.height());
    // The scroll origin moves with the rectangle: at scroll 200 a rectangle starting at surface
    // column 40 gets 240, so that pixel of the drawing lands in column 0 of the small buffers.
    SetScrollOrigin(rect.left() + h, rect.top() + v);
    // One pixel more on each side keeps objects that just touch the edge. The swap serves a
    // mirrored view, where the left pixel has the larger world coordinate.
    int32_t left = PixelToWorldX(rect.left() + h - 1), right = PixelToWorldX(rect.right() + h + 1);
    if (left > right)
      std::swap(left, right);
    visibleBox = cBox(left, PixelToWorldY(rect.bottom() + v + 1), right, PixelToWorldY(rect.top() + v - 1));
    m_drawing->FillDrawOptions(*this);
    m_drawing->Draw(*this, &settings, IdentityTransformation);
    // The painters must let go of the layer images before PaintLayers reads them.
    EndLayerPainters();
    // PaintLayers stands on the left of the && so that it runs for every rectangle, even after an
    // earlier one has returned false.
    composed = PaintLayers(rect.topLeft(), m_backBuffer, true, false, true, false, false, singleLayer,
                           settings.GetCurrentLayer()) &&
               composed;
  }
  m_dirtyList.clear();
  if (whole && composed)
    KeepLayers();
}

// Swaps the masks just drawn out of the device and notes the flags, fills and layer mode they were
// drawn under, which CanRecomposeLayers later compares. It relies on masks covering the whole
// surface, as RenderDirtyAreas checks before calling.
void cDrawWindow::KeepLayers()
{
  SwapLayerImages(m_keptLayers);
  const cDrawingSettings& settings = m_drawing->GetSettings();
  const cLayerInfo& table = settings.GetLayerInfo();
  m_keptSingleLayer = settings.IsSingleLayerMode();
  m_keptCurrentLayer = settings.GetCurrentLayer();
  std::copy(std::begin(table.flags), std::end(table.flags), std::begin(m_keptFlags));
  std::copy(std::begin(table.fill), std::end(table.fill), std::begin(m_keptFills));
  m_layersKept = true;
}

void cDrawWindow::DropKeptLayers()
{
  // Image 0 is handed back to the device, while the loop frees the others; an entry that has been
  // moved from is null and passes through unharmed.
  ReturnLayerImage(std::move(m_keptLayers[0]));
  for (std::unique_ptr<cImage>& image : m_keptLayers)
    image.reset();
  m_layersKept = false;
}

bool cDrawWindow::CanRecomposeLayers() const
{
  // Masks are usable only while they match the picture: nothing waits to be redrawn and the
  // surface has kept its size.
  if (!m_layersKept || !m_drawing || !m_dirtyList.empty() || m_backBuffer.isNull() ||
      m_backBuffer.size() != QSize(GetSurfaceWidth(), GetSurfaceHeight()))
    return false;
  const cDrawingSettings& settings = m_drawing->GetSettings();
  // In the single-layer mode the objects draw after the current layer.
  if (settings.IsSingleLayerMode() != m_keptSingleLayer ||
      (m_keptSingleLayer && settings.GetCurrentLayer() != m_keptCurrentLayer))
    return false;
  // Every layer keeps the flags and fill it was drawn under, or is a copper layer now
  // hidden and so left out.
  const cLayerInfo& table = settings.GetLayerInfo();
  // If layer 1 loses both display bits, its mask can simply be left out. If layer 20 changes its
  // flags, the answer is false. A copper layer shown again with its former flags equals the kept
  // ones and passes too.
  for (int layer = 0; layer < 256; ++layer) {
    if (table.fill[layer] != m_keptFills[layer])
      return false;
    if (table.flags[layer] != m_keptFlags[layer] && !IsHiddenCopperLayer(table, layer))
      return false;
  }
  return true;
}

// Toggling copper layers goes through here without drawing objects again: the kept masks are
// merged anew into the back buffer. When they don't fit, Redraw does the full work.
void cDrawWindow::RecomposeLayers()
{
  if (!m_drawing)
    return;
  if (!CanRecomposeLayers()) {
    Redraw(false);
    return;
  }
  cDrawingSettings& settings = m_drawing->GetSettings();
  const cLayerInfo& table = settings.GetLayerInfo();
  const bool singleLayer = IsBoardOrFootprintView() && settings.IsSingleLayerMode();
  // Masks of layers now hidden are set aside, so that the merge finds no image for them. They
  // return to m_keptLayers afterwards, ready for the layer to be shown again.
  std::array<std::unique_ptr<cImage>, 256> hidden;
  for (int layer = 1; layer < 256; ++layer)
    if (table.flags[layer] != m_keptFlags[layer])
      hidden[size_t(layer)] = std::move(m_keptLayers[size_t(layer)]);
  // The buffers take the full surface size before the swap, to agree with the kept images. The
  // second swap must follow PaintLayers, or the next drawing pass would paint into the kept masks.
  ResizeLayerBuffers(GetSurfaceWidth(), GetSurfaceHeight());
  SwapLayerImages(m_keptLayers);
  PaintLayers(QPoint(0, 0), m_backBuffer, true, false, true, false, false, singleLayer, settings.GetCurrentLayer());
  SwapLayerImages(m_keptLayers);
  for (size_t layer = 1; layer < hidden.size(); ++layer)
    if (hidden[layer])
      m_keptLayers[layer] = std::move(hidden[layer]);
  m_surface->update();
}

// Draws one object into the current layer buffers, or through the painter the caller has set;
// merging the buffers into a picture is left to the caller.
void cDrawWindow::DrawOverlay(oAny* object, const cTransformation& placement, int highlight, bool ownSettings,
                              const QRect& area)
{
  // Callers pass their overlay pointers unchecked; an unset one ends here.
  if (!object || !m_drawing)
    return;
  cVisibleAreaKept kept(*this);
  m_drawing->FillDrawOptions(*this);
  const int h = GetHorizontalPosition(), v = GetVerticalPosition();
  SetScrollOrigin(area.left() + h, area.top() + v);
  int32_t left = PixelToWorldX(area.left() + h - 1), right = PixelToWorldX(area.right() + h + 1);
  if (left > right)
    std::swap(left, right);
  visibleBox = cBox(left, PixelToWorldY(area.bottom() + v + 1), right, PixelToWorldY(area.top() + v - 1));
  SetHighlight(highlight);
  cDrawingSettings* settings = &m_drawing->GetSettings();
  // The object is then drawn with the settings of the drawing that owns it, which may differ from
  // the one on the canvas. Without an owner the canvas's settings stay.
  if (ownSettings)
    if (oDrawing* owner = object->GetOwnerDrawing())
      settings = &owner->GetSettings();
  object->Draw(*this, settings, placement);
  // The highlight must not stay on, or the next objects drawn through this device would take it.
  SetHighlight(0);
}

// Lays the overlays and then the grid over the given image. It needs a drawing, which
// RenderPicture has checked, and an image the caller can spare, since the back buffer itself must
// stay free of overlays.
void cDrawWindow::ComposeOverlays(QImage& image)
{
  const QRect area(0, 0, image.width(), image.height());
  cDrawingSettings& settings = m_drawing->GetSettings();
  const bool singleLayer = IsBoardOrFootprintView() && settings.IsSingleLayerMode();
  const int currentLayer = settings.GetCurrentLayer();
  // This is a reference into the drawing's own settings. The value is changed for the length of
  // this method and restored in its last line, so a return in between would leave it altered.
  uint8_t& layerZero = settings.GetLayerInfo().flags[0];
  const uint8_t savedLayerZero = layerZero;
  if (m_overlayCounter != 0)
    layerZero = 7;
  ResizeLayerBuffers(area.width(), area.height());
  if (m_highlightObject) {
    DrawOverlay(m_highlightObject, IdentityTransformation, m_highlightMode, true, area);
    // Mode 0 is merged on its own with a different set of PaintLayers flags, and the buffers are
    // prepared afresh for the rest. In other modes the object stays in the buffers and is merged
    // with the later overlays.
    if (m_highlightMode == 0) {
      EndLayerPainters();
      PaintLayers(area.topLeft(), image, false, false, true, false, false, singleLayer, currentLayer);
      ResizeLayerBuffers(area.width(), area.height());
    }
  }
  DrawOverlay(m_pseudoObject, m_pseudoPlacement, 1, false, area);
  if (m_errorOverlay) {
    EndLayerPainters();
    DrawOverlay(m_errorOverlay, IdentityTransformation, 1, true, area);
    EndLayerPainters();
  }
  DrawOverlay(m_trackedObject, m_trackedPlacement, 1, false, area);
  // The wire is drawn with skipMarked off, whatever its state, and with m_drawingTrackedWire on
  // for just this call. Both ways of drawing it below share this.
  const auto drawTrackedWire = [this, &area] {
    const bool skip = skipMarked;
    skipMarked = false;
    m_drawingTrackedWire = true;
    DrawOverlay(m_trackedWire, m_trackedWirePlacement, 1, true, area);
    m_drawingTrackedWire = false;
    skipMarked = skip;
  };
  // m_overlayCounter decides where the wire goes: at 0 into the buffers with the other overlays,
  // otherwise onto the finished picture after the merge.
  if (m_overlayCounter == 0 && m_trackedWire)
    drawTrackedWire();
  EndLayerPainters();
  PaintLayers(area.topLeft(), image, false, true, true, false, false, singleLayer, currentLayer);
  if (m_overlayCounter != 0 && m_trackedWire) {
    // Straight into the picture, so that the wire shows over everything.
    cMatrixPainter painter(&image);
    // The shift follows the view matrix, so it counts in pixels: at scroll 200, pixel 240 of the
    // drawing falls on column 40 of the image.
    painter.SetMatrix(GetViewMatrix() *
                        QMatrix(1, 0, 0, 1, -area.left() - GetHorizontalPosition(), -area.top() - GetVerticalPosition()),
                      false);
    SetPainter(&painter);
    drawTrackedWire();
    SetDrawMode(0);
    // An image takes one active painter at a time, so this one ends before the grid's painter
    // opens. The device must then forget the pointer, as the painter dies with this block.
    painter.Painter().end();
    SetPainter(nullptr);
  }
  {
    QPainter gridPainter(&image);
    DrawGrid(&gridPainter, area.topLeft());
  }
  layerZero = savedLayerZero;
}

// Dirty areas are brought up to date first; overlays or the grid then go onto a deep copy, so that
// the back buffer can serve the next paint unchanged.
QImage cDrawWindow::RenderPicture()
{
  const int width = GetSurfaceWidth(), height = GetSurfaceHeight();
  if (!m_drawing || width <= 0 || height <= 0) {
    // At least one pixel each way, so that callers never get a null image for an empty surface.
    QImage empty(std::max(1, width), std::max(1, height), QImage::Format_RGB32);
    empty.fill(PaletteColor(GetPaletteType(), 0, false));
    return empty;
  }
  RenderDirtyAreas();
  if (HasOverlays()) {
    QImage image = m_backBuffer.copy();
    ComposeOverlays(image);
    return image;
  }
  if (IsGridVisible()) {
    QImage image = m_backBuffer.copy();
    QPainter painter(&image);
    DrawGrid(&painter, QPoint(0, 0));
    return image;
  }
  // No pixels are copied here: QImage shares its data, and writing to the result detaches it from
  // the back buffer.
  return m_backBuffer;
}

void cDrawWindow::PaintCanvas(QPaintEvent* event)
{
  Q_UNUSED(event);
  // Qt lets a painter open on a widget only during that widget's paint event, so this must run
  // from within the surface's own.
  QPainter painter(m_surface);
  if (!m_drawing) {
    painter.fillRect(m_surface->rect(), PaletteColor(GetPaletteType(), 0, false));
    return;
  }
  painter.drawImage(0, 0, RenderPicture());
  PaintDecorations(painter);
  m_dirtyList.clear();
}

// These marks go straight onto the surface at each paint and are kept in no buffer, so moving one
// calls for an update but not for a new rendering of the drawing.
void cDrawWindow::PaintDecorations(QPainter& painter)
{
  // The origin of the drawing.
  DrawCrossLines(painter, Rounded(WorldToPixelX(0)) - GetHorizontalPosition(),
                 Rounded(WorldToPixelY(0)) - GetVerticalPosition(), 10);
  if (m_markShown) {
    const QPoint mark = MarkSurfacePosition();
    DrawCrossLines(painter, mark.x(), mark.y(), MarkHalfLength());
  }
  // A band whose left and right are both 0 stands for no band.
  if (!(m_rubberBand.left == 0 && m_rubberBand.right == 0)) {
    QPen pen(IsLightBackground() ? Qt::black : Qt::white, 3, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const QRect band = RubberBandScreenRect(5);
    painter.drawRect(band);
    // The line runs from the surface's corner to the band, so it is left out when the band's
    // corner is not beyond it.
    if (m_rubberBandWithLine && band.x() > 0 && band.y() > 0)
      painter.drawLine(QPoint(0, 0), band.topLeft());
  }
  if (m_snapMarkerShown) {
    // The same square with a cross as DrawSnapMarker, at its place on the surface.
    const int x = Rounded(WorldToPixelX(m_snapMarker.x)) - GetHorizontalPosition();
    const int y = Rounded(WorldToPixelY(m_snapMarker.y)) - GetVerticalPosition();
    constexpr int half = 5;
    painter.setPen(QPen(IsLightBackground() ? Qt::black : Qt::white, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(x - half, y - half, 2 * half, 2 * half);
    painter.drawLine(x - half, y - half, x + half, y + half);
    painter.drawLine(x - half, y + half, x + half, y - half);
  }
  if (m_largeCursor)
    DrawCrossLines(painter, m_crosshairPosition.x(), m_crosshairPosition.y(), 0);
}

// The lines alternate black and white pixels, so part of them stands out on light and dark ground
// alike. A half length of 10 gives 21 pixels; 0 asks for lines across the surface.
void cDrawWindow::DrawCrossLines(QPainter& painter, int px, int py, int halfLength) const
{
  const bool light = IsLightBackground();
  const QRgb even = light ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
  const QRgb odd = light ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
  const int hLength = halfLength == 0 ? GetSurfaceWidth() + 1 : 2 * halfLength + 1;
  const int vLength = halfLength == 0 ? GetSurfaceHeight() + 1 : 2 * halfLength + 1;
  // The start keeps the point's parity, so that the pixel at the point and every
  // second one from it have the even colour.
  int hStart = halfLength == 0 ? -1 : px - halfLength;
  int vStart = halfLength == 0 ? -1 : py - halfLength;
  // With px 57 and a half length of 5 the start 52 becomes 53, odd like px. For a line across the
  // surface, -1 stays for an odd px and becomes -2 for an even one.
  hStart = (hStart & ~1) | (px & 1);
  vStart = (vStart & ~1) | (py & 1);
  QImage horizontal(hLength, 1, QImage::Format_RGB32);
  for (int i = 0; i < hLength; ++i)
    horizontal.setPixel(i, 0, ((hStart + i - px) & 1) == 0 ? even : odd);
  QImage vertical(1, vLength, QImage::Format_RGB32);
  for (int i = 0; i < vLength; ++i)
    vertical.setPixel(0, i, ((vStart + i - py) & 1) == 0 ? even : odd);
  painter.drawImage(hStart, py, horizontal);
  painter.drawImage(px, vStart, vertical);
}

// Tells whether the grid shows at the current zoom and draws it if there is a painter; with a null
// painter it only answers. The origin is the surface point that falls on the painter's (0, 0).
bool cDrawWindow::DrawGrid(QPainter* painter, const QPoint& origin) const
{
  if (!m_drawing)
    return false;
  const oGrid& grid = m_drawing->GetGrid();
  if (!grid.GetDisplay())
    return false;
  // A multiple of 2 and a distance of 0.5 mm give 2 * 0.5 * 320000 = 320000 units. The negated
  // test below also turns away a step that is not a number.
  const double step = std::round(grid.GetMultiple() * grid.GetDistance() * GridUnitFactor(grid.GetUnitDist()));
  // Below one unit the grid would never advance.
  if (!(step >= 1))
    return false;
  const int minimum = OptionVariables.minGridSize;
  // Spacing below the minimum in either direction hides the whole grid, which also bounds the
  // number of lines the loops collect.
  if (LengthToPixelsX(step) < minimum || LengthToPixelsY(step) < minimum)
    return false;
  if (!painter)
    return true;

  const cGridSnap& snap = m_drawing->GetSettings().GetGridSnap();
  const cBox& visible = m_visibleArea;
  const double limit = DrawingAreaLimit;
  // One step beyond the visible area on each side, so that snapping to the grid leaves no gap at
  // the edges; the drawing area's limit cuts it off.
  const double xLow = std::max(-limit, visible.left - step), xHigh = std::min(limit, visible.right + step);
  const double yLow = std::max(-limit, visible.bottom - step), yHigh = std::min(limit, visible.top + step);
  const int h = GetHorizontalPosition() + origin.x(), v = GetVerticalPosition() + origin.y();
  std::vector<int> xs, ys;
  xs.reserve(100);
  ys.reserve(100);
  const auto grow = [](std::vector<int>& list) {
    // Grows by an eighth plus 10, so a capacity of 100 becomes at least 122.
    if (list.size() == list.capacity())
      list.reserve(list.capacity() + list.capacity() / 8 + 10);
  };
  // The grid lies on its points also while a command has snapping off (GROUP, the zoom
  // of WINDOW): the picture must not move with every scroll then.
  for (double x = xLow; x <= xHigh; x += step) {
    grow(xs);
    // The loop starts at an arbitrary coordinate; GridCoordinate moves each value onto the grid,
    // and steps of one grid distance keep the results apart.
    xs.push_back(Rounded(WorldToPixelX(snap.GridCoordinate(int32_t(x), 0))) - h);
  }
  for (double y = yLow; y <= yHigh; y += step) {
    grow(ys);
    ys.push_back(Rounded(WorldToPixelY(snap.GridCoordinate(int32_t(y), 0))) - v);
  }
  if (xs.empty() || ys.empty())
    return true;
  // The palette number indexes OptionVariables.backgrounds, so it is held within 0 to 2.
  const int palette = std::clamp(GetPaletteType(), 0, 2);
  const bool dots = grid.GetStyle() == 1;
  QColor colour = PaletteColor(
    palette, dots ? OptionVariables.backgrounds[palette].gridDots : OptionVariables.backgrounds[palette].gridLines,
    false);
  // The palette's alpha is for laying layers over each other; the grid is solid.
  colour.setAlpha(255);
  // The smallest x need not come first: in a mirrored view the pixels run downwards. The iterators
  // are valid because empty lists have returned above.
  const auto [xMin, xMax] = std::minmax_element(xs.begin(), xs.end());
  if (dots) {
    // One row of dots, laid at every row of the grid.
    QImage row(*xMax - *xMin + 1, 1, QImage::Format_ARGB32);
    // A new QImage has undefined content; the clear pixels between the dots let the picture show
    // through. With 200 columns and 150 rows, 150 images replace 30000 single points.
    row.fill(Qt::transparent);
    for (int x : xs)
      row.setPixelColor(x - *xMin, 0, colour);
    for (int y : ys)
      painter->drawImage(*xMin, y, row);
    return true;
  }
  // Width 0 makes a cosmetic pen, one pixel wide whatever the painter's scale.
  painter->setPen(QPen(colour, 0));
  const int yFirst = Rounded(WorldToPixelY(yLow)) - v, yLast = Rounded(WorldToPixelY(yHigh)) - v;
  const int xFirst = Rounded(WorldToPixelX(xLow)) - h, xLast = Rounded(WorldToPixelX(xHigh)) - h;
  for (int x : xs)
    painter->drawLine(x, yFirst, x, yLast);
  for (int y : ys)
    painter->drawLine(xFirst, y, xLast, y);
  return true;
}

namespace {

// The board's outline and cut-outs as the canvas shows them, or false when the board
// has no outline.
bool BoardShapeOnSurface(const cDrawWindow& window, oDrawing* drawing, QPainterPath& outline,
                         QPainterPath& cutOuts)
{
  std::shared_ptr<oBoardShape> shape;
  // A missing drawing, board or shape, or a shape without an outline, all end in a null pointer
  // and the answer false, with both paths untouched.
  if (oBoard* board = drawing ? drawing->GetBoard() : nullptr)
    if ((shape = board->GetBoardShape()) && !shape->GetOutline())
      shape.reset();
  if (!shape)
    return false;
  outline.setFillRule(Qt::WindingFill);
  cutOuts.setFillRule(Qt::WindingFill);
  shape->AddToPainterPath(outline);
  shape->AddInnerContoursToPainterPath(cutOuts);
  int offsetX = 0, offsetY = 0;
  window.GetOffset(offsetX, offsetY);
  // Scale and offset take world coordinates to pixels of the drawing, and subtracting the scroll
  // position takes those to the surface.
  const QTransform toSurface(window.GetXScale(), 0, 0, window.GetYScale(), offsetX - window.GetHorizontalPosition(),
                             offsetY - window.GetVerticalPosition());
  outline = toSurface.map(outline);
  cutOuts = toSurface.map(cutOuts);
  return true;
}

} // namespace

void cDrawWindow::BeginPaint(const QPoint& origin, QPaintDevice* device)
{
  const int palette = std::clamp(GetPaletteType(), 0, 2);
  QColor background = PaletteColor(palette, 0, false);
  QColor outside = PaletteColor(palette, OptionVariables.backgrounds[palette].canvas, false);
  // Palette colours may be translucent, and the Source mode used below would write that alpha into
  // the device.
  background.setAlpha(255);
  outside.setAlpha(255);
  QPainterPath outline, cutOuts;
  const bool shaped = BoardShapeOnSurface(*this, m_drawing, outline, cutOuts);
  int width = 0, height = 0;
  GetBufferSize(width, height);
  QPainter painter(device);
  const QRect area(origin, QSize(width, height));
  painter.setClipRect(area);
  // Painted from the outside in: first the surroundings, then the board's outline, then the
  // cut-outs over it. Another order would cover the cut-outs or the board. Without an outline the
  // whole area is plain background.
  const QColor fill = shaped ? outside : background;
  painter.setPen(fill);
  painter.setBrush(fill);
  painter.fillRect(area, fill);
  if (!shaped)
    return;
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.setPen(Qt::NoPen);
  painter.fillPath(outline, background);
  painter.fillPath(cutOuts, outside);
}

// Tells whether BeginPaint would fill the rectangle with the background colour alone. The colour
// is written only when the answer is true, and the tests must follow any change in how BeginPaint
// fills.
bool cDrawWindow::PlainBackground(const QPoint& origin, QColor& colour) const
{
  const int palette = std::clamp(GetPaletteType(), 0, 2);
  QColor background = PaletteColor(palette, 0, false);
  background.setAlpha(255);
  QPainterPath outline, cutOuts;
  if (BoardShapeOnSurface(*this, m_drawing, outline, cutOuts)) {
    // Plain when the board's outline holds the whole rectangle and no cut-out reaches
    // into it: every pixel's centre then lies inside what BeginPaint fills last.
    int width = 0, height = 0;
    GetBufferSize(width, height);
    const QRectF area(QPointF(origin), QSizeF(width, height));
    if (!outline.contains(area))
      return false;
    if (!cutOuts.isEmpty() && cutOuts.intersects(area))
      return false;
  }
  colour = background;
  return true;
}

QRect cDrawWindow::GetObjectScreenRect(const oAny* object) const
{
  if (!object)
    return QRect();
  cBox box = object->GetBoundingBox();
  // An object without extent gets a box of 20 pixels each way around its centre, about 40 across
  // at any zoom, so that there is still something to point at.
  if (box.IsEmpty()) {
    int32_t x = 0, y = 0;
    object->GetCenter(x, y);
    const int32_t half = PixelsToLength(20);
    box = cBox(x - half, y - half, x + half, y + half);
  }
  const int h = GetHorizontalPosition(), v = GetVerticalPosition();
  // Clamped before the conversion, as in Rounded, since a far object at a high zoom can exceed
  // int.
  const int x1 = int(std::clamp(WorldToPixelX(box.left), -DrawWindowPaint::PixelLimit, DrawWindowPaint::PixelLimit));
  const int x2 = int(std::clamp(WorldToPixelX(box.right), -DrawWindowPaint::PixelLimit, DrawWindowPaint::PixelLimit));
  const int y1 = int(std::clamp(WorldToPixelY(box.top), -DrawWindowPaint::PixelLimit, DrawWindowPaint::PixelLimit));
  const int y2 = int(std::clamp(WorldToPixelY(box.bottom), -DrawWindowPaint::PixelLimit, DrawWindowPaint::PixelLimit));
  // Sorting the corners handles the downward pixel axis and mirrored views. The intersection
  // leaves just the visible part, and an empty rectangle if the object is scrolled out of view.
  QRect rect = QRect(QPoint(std::min(x1, x2), std::min(y1, y2)), QPoint(std::max(x1, x2), std::max(y1, y2)))
                 .translated(-h, -v) &
               m_surface->rect();
  return rect.translated(m_surface->mapToGlobal(QPoint(0, 0)));
}

namespace DrawWindowPaint {

// A point of a symbol: thousandths of the size, placed.
tPoint SymbolPoint(int size, int x, int y, const cTransformation& placement)
{
  // At size 2000, x -250 becomes -500 before the placement moves and turns it.
  return placement.TransformPoint(tPoint(RoundToInt(x * size / 1000.0), RoundToInt(y * size / 1000.0)));
}

int SymbolLength(int size, int length)
{
  return RoundToInt(length * size / 1000.0);
}

} // namespace DrawWindowPaint

void cDrawWindow::DrawLockSymbol(int size, int layer, const cTransformation& placement, const QBrush& brush)
{
  Q_UNUSED(brush);
  // Symbols are laid out around (0, 0), so the placement carries body and shackle together.
  const tPoint centre = SymbolPoint(size, 0, -137, placement);
  Rectangle(centre.x, centre.y, SymbolLength(size, 700), SymbolLength(size, 575), uint16_t(layer), 0,
            placement.rotation);
  // The shackle: an arc over the body from (-250, 125) to (250, 125).
  oWire shackle;
  const tPoint from = SymbolPoint(size, -250, 125, placement);
  const tPoint to = SymbolPoint(size, 250, 125, placement);
  shackle.Set(from.x, from.y, to.x, to.y, SymbolLength(size, 100), layer, 0);
  // The same angle as in the Arc call below, here in millionths of a degree; the two must change
  // together. GetArcCenter uses it with the end points to find the centre: at size 1000 the radius
  // comes to about 253.
  shackle.curve = -197020526;
  double cx = 0, cy = 0, radius = 0;
  shackle.GetArcCenter(cx, cy, &radius);
  // The start angle is measured from the placed points, so it already includes the placement's
  // rotation.
  const double start = std::atan2(from.y - cy, from.x - cx) * 180 / M_PI;
  Arc(cx, cy, radius, SymbolLength(size, 100), start, -197.020526, 1, uint16_t(layer));
}

void cDrawWindow::DrawKeySymbol(int size, int layer, const cTransformation& placement, const QBrush& brush)
{
  Q_UNUSED(brush);
  for (const auto& c : {tPoint(280, 300), tPoint(120, 250), tPoint(250, 130)}) {
    const tPoint centre = SymbolPoint(size, c.x, c.y, placement);
    Circle(centre.x, centre.y, SymbolLength(size, 75), SymbolLength(size, 50), uint16_t(layer));
  }
  // The first four pieces join end to end into one diagonal from (-300, -300) to (150, 150), the
  // key's shaft; the others meet it at its joints.
  const int lines[][4] = {
    {-300, -300, -270, -270}, {-270, -270, -220, -220}, {-220, -220, -170, -170}, {-170, -170, 150, 150},
    {-270, -270, -190, -350}, {-220, -220, -90, -350},  {-90, -250, -170, -170},  {-170, -170, -90, -250},
  };
  for (const auto& line : lines) {
    const tPoint a = SymbolPoint(size, line[0], line[1], placement);
    const tPoint b = SymbolPoint(size, line[2], line[3], placement);
    Line(a.x, a.y, b.x, b.y, SymbolLength(size, 50), uint16_t(layer));
  }
}

// ---- Selection ----

void cDrawWindow::OnSelectionChanged(const iDocumentSelection& selected, const iDocumentSelection& deselected)
{
  // A view without a current object cannot carry a group, so nothing is selected.
  oAny* top = m_drawing ? m_drawing->GetCurrentObject() : nullptr;
  if (!top)
    return;
  // The selection shows as an overlay: the drawing's group over its top object,
  // carried as the tracked object.
  if (!m_drawing->GetGroup())
    m_drawing->SetGroup(new oGroup(top, true));
  for (oAny* object : selected.GetObjects()) {
    m_drawing->RegisterTree(object);
    m_drawing->SelectTree(object);
  }
  // Removal comes after the additions, so an object in both lists ends up deselected.
  for (oAny* object : deselected.GetObjects()) {
    m_drawing->UnregisterTree(object);
    m_drawing->DeselectTree(object);
  }
  top->SetFlags(1024);
  // Set on each change, so that the canvas tracks the drawing's present group even when it has
  // just been created.
  SetTrackedObject(m_drawing->GetGroup(), IdentityTransformation, false);
}

void cDrawWindow::OnSelectionCleared()
{
  oAny* top = m_drawing ? m_drawing->GetCurrentObject() : nullptr;
  if (!top)
    return;
  // The mask 0xC0F includes the 1024 (0x400) that OnSelectionChanged sets on the top object.
  top->ClearFlags(0xC0F);
  top->ClearFlagsRecursive(0xC0F);
  m_drawing->ClearSelection();
  // The canvas drops its pointer to the group before the drawing gives the group up, so no paint
  // can reach it through m_trackedObject afterwards.
  SetTrackedObject(nullptr, IdentityTransformation, true);
  m_drawing->SetGroup(nullptr);
  m_surface->update();
}
