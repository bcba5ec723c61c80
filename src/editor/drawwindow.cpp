#include "editor/drawwindow.h"

#include "checks/drcerrors.h"
#include "cstools.h"
#include "editor/displaydevice.h"
#include "editor/matrixpainter.h"
#include "editor/palettes.h"
#include "kelvorc.h"
#include "model/layerset.h"
#include "model/o_drawin.h"

#include <QColor>
#include <QPainter>
#include <QPen>
#include <QString>

#include <algorithm>
#include <cmath>

cDrawWindow::cDrawWindow() : m_undoHandler(this)
{
  SetViewCenter(0, 0);
  SetViewSize(1000, 1000);
}

namespace DrawWindowState {
cDrawWindow* currentBoardWindow = nullptr;
}

cDrawWindow* GetCurrentBoardWindow()
{
  return DrawWindowState::currentBoardWindow;
}

void SetCurrentBoardWindow(cDrawWindow* window)
{
  DrawWindowState::currentBoardWindow = window;
}

cDrawWindow::~cDrawWindow()
{
  if (m_drawing && m_drawing->GetWindow() == this)
    m_drawing->SetWindow(nullptr);
  else if (m_drawing)
    // A printer or CAM device may have drawn it without a window since; the view
    // still leaves the document.
    m_drawing->RemoveView(this);
  if (GetCurrentBoardWindow() == this)
    SetCurrentBoardWindow(nullptr);
  // The program's finding list outlives every canvas.
  if (cDrcErrorHandler::Instance().GetWindow() == this)
    cDrcErrorHandler::Instance().SetWindow(nullptr);
}

void cDrawWindow::SetDrawing(oDrawing* drawing)
{
  if (m_drawing == drawing)
    return;
  if (m_drawing && m_drawing->GetWindow() == this)
    m_drawing->SetWindow(nullptr);
  // The old drawing's objects are no business of this canvas any more.
  RemoveOverlayObject(nullptr);
  // The old drawing's observers forget what the old steps held before it goes.
  m_undoHandler.Clear(true);
  m_drawing = drawing;
  SetDocument(drawing);
  m_undoHandler.SetDocumentMark(drawing ? drawing->GetRootObject() : nullptr);
  if (drawing) {
    drawing->SetWindow(this);
    // The table the canvas and the commands read starts as the layers say.
    drawing->RefreshLayerTable();
    m_boardSide = drawing->IsBoardContext();
    RefillDrawOptions();
  }
}

void cDrawWindow::RefillDrawOptions()
{
  if (m_drawing)
    m_drawing->FillDrawOptions(m_drawOptions);
}

void cDrawWindow::SetDisplayDevice(cDisplayDevice* device)
{
  m_displayDevice = device;
  if (m_drawing && m_drawing->GetWindow() == this)
    m_drawing->SetWindow(this);
  UpdateViewport();
}

// ---- Repainting ----

void cDrawWindow::RepaintArea(const cBox& area)
{
  m_pendingRepaint.Unite(area);
  ++m_repaintRequests;
}

void cDrawWindow::InvalidateAll(bool resize)
{
  if (resize)
    UpdateViewport();
  RepaintArea(DrawingArea);
}

void cDrawWindow::ClearPendingRepaint()
{
  m_pendingRepaint = cBox();
  m_repaintRequests = 0;
}

void cDrawWindow::RepaintObject(const oAny* object, const cTransformation& placement)
{
  if (!object)
    return;
  const cBox box = object->GetBoundingBox();
  if (!box.IsEmpty())
    RepaintArea(box.Transformed(placement));
}

// ---- View ----

void cDrawWindow::SetSurfaceSize(int width, int height)
{
  m_surfaceWidth = std::max(0, width);
  m_surfaceHeight = std::max(0, height);
  UpdateViewport();
}

void cDrawWindow::SetViewCenter(int32_t x, int32_t y)
{
  m_viewCenterX = std::clamp(x, -DrawingAreaLimit, DrawingAreaLimit);
  m_viewCenterY = std::clamp(y, -DrawingAreaLimit, DrawingAreaLimit);
  UpdateViewport();
}

void cDrawWindow::SetViewSize(int32_t halfWidth, int32_t halfHeight)
{
  // The longer side of the surface always shows at least 1 mm, unless the user lifted
  // the limit.
  int32_t minimumWidth = 50, minimumHeight = 50;
  if (KelvoRc.GetInt(QStringLiteral("Interface.LimitZoomFactor"), 1, false) != 0) {
    const bool wide = m_surfaceWidth > m_surfaceHeight;
    minimumWidth = wide ? 160000 : 0;
    minimumHeight = wide ? 0 : 160000;
  }
  m_halfWidth = std::clamp(halfWidth, minimumWidth, DrawingAreaLimit);
  m_halfHeight = std::clamp(halfHeight, minimumHeight, DrawingAreaLimit);
  SetViewCenter(m_viewCenterX, m_viewCenterY);
}

void cDrawWindow::SetViewArea(int32_t x1, int32_t x2, int32_t y1, int32_t y2)
{
  m_viewCenterX = int32_t((int64_t(x1) + x2) / 2);
  m_viewCenterY = int32_t((int64_t(y1) + y2) / 2);
  SetViewSize(int32_t((int64_t(x2) - x1) / 2), int32_t((int64_t(y2) - y1) / 2));
}

void cDrawWindow::GetViewArea(int32_t& x1, int32_t& x2, int32_t& y1, int32_t& y2) const
{
  x1 = m_viewCenterX - m_halfWidth;
  x2 = m_viewCenterX + m_halfWidth;
  y1 = m_viewCenterY - m_halfHeight;
  y2 = m_viewCenterY + m_halfHeight;
}

void cDrawWindow::GetViewRect(int32_t& left, int32_t& right, int32_t& bottom, int32_t& top) const
{
  left = m_visibleArea.left;
  right = m_visibleArea.right;
  bottom = m_visibleArea.bottom;
  top = m_visibleArea.top;
}

void cDrawWindow::UpdateViewport()
{
  int32_t x1, x2, y1, y2;
  GetViewArea(x1, x2, y1, y2);
  const int width = m_surfaceWidth, height = m_surfaceHeight;
  if (!m_displayDevice || width == 0 || height == 0) {
    m_visibleArea = cBox(x1, y1, x2, y2);
    return;
  }
  // The view grows in one direction until it has the surface's proportions.
  const double w = double(x2) - x1 + 1, h = double(y2) - y1 + 1;
  if (double(width) / height >= w / h) {
    const double newWidth = h * width / height;
    const double sum = double(x1) + x2;
    x1 = RoundToInt((sum - newWidth) * 0.5);
    x2 = RoundToInt((sum + newWidth) * 0.5);
  } else {
    const double newHeight = w * height / width;
    const double sum = double(y1) + y2;
    y1 = RoundToInt((sum - newHeight) * 0.5);
    y2 = RoundToInt((sum + newHeight) * 0.5);
  }
  cDisplayDevice& device = *m_displayDevice;
  device.SetViewport(x1, y1, x2, y2, width, height);
  // One pixel more on every side, so that nothing at the edge is cut off.
  const int leftStep = device.IsMirrored() ? 1 : -1;
  m_visibleArea.left = device.PixelToWorldX(device.WorldToPixelX(x1) + leftStep);
  m_visibleArea.right = device.PixelToWorldX(device.WorldToPixelX(x2) - leftStep);
  m_visibleArea.bottom = device.PixelToWorldY(device.WorldToPixelY(y1) + 1);
  m_visibleArea.top = device.PixelToWorldY(device.WorldToPixelY(y2) - 1);
  device.visibleBox = m_visibleArea;
}

// ---- Pointer ----

void cDrawWindow::SetCursorPosition(int x, int y, bool inside)
{
  m_cursorX = x;
  m_cursorY = y;
  m_cursorInside = inside;
}

bool cDrawWindow::GetCursorPosition(int& x, int& y) const
{
  x = m_cursorX;
  y = m_cursorY;
  return m_cursorInside;
}

tPoint cDrawWindow::GetCursorDrawingPosition() const
{
  if (!m_displayDevice)
    return tPoint();
  return tPoint(m_displayDevice->PixelToWorldX(m_cursorX), m_displayDevice->PixelToWorldY(m_cursorY));
}

// ---- Mark ----

void cDrawWindow::SetMark(int32_t x, int32_t y)
{
  m_markX = x;
  m_markY = y;
  m_markShown = true;
}

void cDrawWindow::ToggleMark()
{
  m_markShown = !m_markShown;
}

void cDrawWindow::GetMark(int32_t& x, int32_t& y) const
{
  x = m_markShown ? m_markX : 0;
  y = m_markShown ? m_markY : 0;
}

// ---- Overlays ----

void cDrawWindow::SetPseudoObject(oAny* object, bool notifyPartner, bool showBox, const cTransformation& placement,
                                  bool boxWithLine)
{
  Q_UNUSED(notifyPartner);
  RepaintObject(m_pseudoObject, m_pseudoPlacement);
  m_pseudoObject = object;
  m_pseudoPlacement = placement;
  SetRubberBand(0, 0, 0, 0);
  if (object && showBox)
    SetRubberBandBox(object->GetBoundingBox(), boxWithLine);
  RepaintObject(object, placement);
}

void cDrawWindow::SetTrackedObject(oAny* object, const cTransformation& placement, bool setCursor)
{
  RepaintObject(m_trackedObject, m_trackedPlacement);
  m_trackedObject = object;
  m_trackedPlacement = placement;
  RepaintObject(object, placement);
  if (setCursor)
    m_cursorShape = object ? int(Qt::SizeAllCursor) : int(Qt::CrossCursor);
}

void cDrawWindow::SetHighlightObject(oAny* object, int mode)
{
  RepaintObject(m_highlightObject, IdentityTransformation);
  m_highlightObject = object;
  m_highlightMode = mode;
  RepaintObject(object, IdentityTransformation);
}

void cDrawWindow::SetErrorOverlay(oAny* object)
{
  if (object == m_errorOverlay)
    return;
  RepaintObject(m_errorOverlay, IdentityTransformation);
  m_errorOverlay = object;
  RepaintObject(object, IdentityTransformation);
}

void cDrawWindow::SetMarkerRectangle(int32_t left, int32_t bottom, int32_t right, int32_t top)
{
  const cBox marker(left, bottom, right, top);
  if (marker == m_markerRectangle)
    return;
  const cBox none(0, 0, 0, 0);
  if (!(m_markerRectangle == none))
    RepaintArea(m_markerRectangle);
  m_markerRectangle = marker;
  if (!(marker == none))
    RepaintArea(marker);
}

void cDrawWindow::DrawErrorOverlay(AnyPlotDevice& device, const cBox& area)
{
  if (!m_errorOverlay)
    return;
  const cBox visible = device.visibleBox;
  device.visibleBox = area;
  m_errorOverlay->Draw(device, m_drawing ? &m_drawing->GetSettings() : nullptr, IdentityTransformation);
  device.visibleBox = visible;
}

void cDrawWindow::DrawMarkerRectangle(AnyPlotDevice& device) const
{
  if (m_markerRectangle == cBox(0, 0, 0, 0) || !m_displayDevice)
    return;
  const cDisplayDevice& view = *m_displayDevice;
  const int x1 = RoundToInt(view.WorldToPixelX(m_markerRectangle.left));
  const int x2 = RoundToInt(view.WorldToPixelX(m_markerRectangle.right));
  const int y1 = RoundToInt(view.WorldToPixelY(m_markerRectangle.bottom));
  const int y2 = RoundToInt(view.WorldToPixelY(m_markerRectangle.top));
  // Pixel rows grow downwards, and a mirrored view swaps left and right.
  const int left = std::min(x1, x2), right = std::max(x1, x2);
  const int top = std::min(y1, y2), bottom = std::max(y1, y2);
  for (int grow = 1; grow <= 2; ++grow) {
    const int l = left - grow, r = right + grow, t = top - grow, b = bottom + grow;
    device.DrawDeviceLine(l, t, r, t);
    device.DrawDeviceLine(r, t, r, b);
    device.DrawDeviceLine(r, b, l, b);
    device.DrawDeviceLine(l, b, l, t);
  }
}

namespace {

// Half the side of the snap marker, in pixels.
constexpr int kSnapMarkerHalfSide = 5;

} // namespace

void cDrawWindow::ShowSnapMarker(int32_t x, int32_t y)
{
  if (m_snapMarkerShown && m_snapMarker == tPoint(x, y))
    return;
  HideSnapMarker();
  m_snapMarker = tPoint(x, y);
  m_snapMarkerShown = true;
  if (m_displayDevice) {
    const int32_t r = m_displayDevice->PixelsToLength(kSnapMarkerHalfSide + 2);
    RepaintArea(cBox(x - r, y - r, x + r, y + r));
  }
}

void cDrawWindow::HideSnapMarker()
{
  if (!m_snapMarkerShown)
    return;
  m_snapMarkerShown = false;
  if (m_displayDevice) {
    const int32_t r = m_displayDevice->PixelsToLength(kSnapMarkerHalfSide + 2);
    RepaintArea(cBox(m_snapMarker.x - r, m_snapMarker.y - r, m_snapMarker.x + r, m_snapMarker.y + r));
  }
}

void cDrawWindow::DrawSnapMarker(AnyPlotDevice& device) const
{
  if (!m_snapMarkerShown || !m_displayDevice)
    return;
  const int x = RoundToInt(m_displayDevice->WorldToPixelX(m_snapMarker.x));
  const int y = RoundToInt(m_displayDevice->WorldToPixelY(m_snapMarker.y));
  const int l = x - kSnapMarkerHalfSide, r = x + kSnapMarkerHalfSide;
  const int t = y - kSnapMarkerHalfSide, b = y + kSnapMarkerHalfSide;
  auto* display = dynamic_cast<cDisplayDevice*>(&device);
  if (cMatrixPainter* bound = display ? display->GetMatrixPainter() : nullptr) {
    // Straight onto the screen's painter, in the colour that stands out most from the
    // palette's background.
    QPainter& painter = bound->Painter();
    painter.save();
    painter.resetTransform();
    const QColor background = QColor::fromRgb(DisplayPalettes[display->GetPaletteType()][0]);
    painter.setPen(QPen(background.lightness() > 127 ? Qt::black : Qt::white, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(l, t, r - l, b - t);
    painter.drawLine(l, t, r, b);
    painter.drawLine(l, b, r, t);
    painter.restore();
    return;
  }
  device.DrawDeviceLine(l, t, r, t);
  device.DrawDeviceLine(r, t, r, b);
  device.DrawDeviceLine(r, b, l, b);
  device.DrawDeviceLine(l, b, l, t);
  device.DrawDeviceLine(l, t, r, b);
  device.DrawDeviceLine(l, b, r, t);
}

void cDrawWindow::RemoveOverlayObject(oAny* object)
{
  const auto matches = [object](const oAny* overlay) { return overlay && (!object || overlay == object); };
  if (matches(m_highlightObject))
    SetHighlightObject(nullptr, 0);
  if (matches(m_pseudoObject))
    SetPseudoObject(nullptr, true, false, IdentityTransformation, true);
  if (matches(m_trackedObject))
    SetTrackedObject(nullptr, IdentityTransformation, true);
  SetRubberBand(0, 0, 0, 0);
}

void cDrawWindow::SetRubberBand(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
  m_rubberBandWithLine = true;
  m_rubberBand = cBox(x1, y1, x2, y2);
}

void cDrawWindow::SetRubberBandBox(const cBox& box, bool withLine)
{
  if (box.IsEmpty())
    return;
  m_rubberBand = box;
  m_rubberBandWithLine = withLine;
}

// ---- Layers ----

void cDrawWindow::ShowLayers(const cLayerSet& layers)
{
  if (!m_drawing)
    return;
  cLayerInfo& table = m_drawing->GetSettings().GetLayerInfo();
  bool allShown = true;
  for (int layer = 1; layer <= 255 && allShown; ++layer)
    if (layers.Contains(layer) && !table.IsShown(layer))
      allShown = false;
  if (allShown)
    return;
  for (int layer = 1; layer <= 255; ++layer)
    if (layers.Contains(layer) && (table.flags[layer] & 0x01))
      table.flags[layer] |= 0x0F;
  m_drawing->UpdateLayersFromTable();
  InvalidateAll(false);
}
