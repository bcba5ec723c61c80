/*
 * Shows a drawing in a scrollable canvas and turns view requests into the mapping between drawing
 * units and pixels. Requests set a centre and half sizes; UpdateScrollBars then grows them to the
 * surface's proportions, maps the extents to canvas pixels and sets the bars, while scrolling goes
 * the other way and reads the view back from the bars. m_busy and m_following keep the two
 * directions from calling each other. Changes to the drawing are collected as dirty rectangles to
 * be rendered again, whereas object overlays ask for a plain repaint and are dropped when their
 * object leaves the drawing.
 */
#include "editor/drawwindow.h"

#include "Document/Observer.h"
#include "checks/drcerrors.h"
#include "commands/commands.h"
#include "cstools.h"
#include "editor/displaydevice.h"
#include "editor/editorwindow.h"
#include "editor/matrixpainter.h"
#include "editor/palettes.h"
#include "kelvorc.h"
#include "model/layerset.h"
#include "model/o_drawin.h"
#include "model/o_instan.h"
#include "model/o_label.h"
#include "model/o_multip.h"
#include "model/o_pin.h"
#include "model/o_pinref.h"
#include "model/o_sheet.h"
#include "model/o_schematicgroup.h"
#include "model/o_wire.h"
#include "optionvariables.h"

#include <QEvent>
#include <QGestureEvent>
#include <QColor>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPen>
#include <QPinchGesture>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSizePolicy>
#include <QString>

#include <algorithm>
#include <cmath>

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

namespace DrawWindowDetail {

// Pixel values far outside any surface, but still safe to turn into int.
constexpr double PixelLimit = 1.0e9;

int ClampedFloor(double value)
{
  return int(std::floor(std::clamp(value, -PixelLimit, PixelLimit)));
}

int ClampedCeil(double value)
{
  return int(std::ceil(std::clamp(value, -PixelLimit, PixelLimit)));
}

int ClampedRound(double value)
{
  return RoundToInt(std::clamp(value, -PixelLimit, PixelLimit));
}

int32_t ClampToArea(double value)
{
  return int32_t(std::clamp(value, double(-DrawingAreaLimit), double(DrawingAreaLimit)));
}

} // namespace DrawWindowDetail

using namespace DrawWindowDetail;

// Hears of the objects that leave the shown drawing and of those about to be deleted,
// so that no overlay outlives its object.
class cOverlayObserver : public cObserver
{
public:
  explicit cOverlayObserver(cDrawWindow* canvas) : cObserver(okCanvasOverlays), m_canvas(canvas) {}
  void OnObjectAdded(oAny*) override {}
  void OnObjectChanged(oAny*, oAny*) override {}
  void OnObjectRemoved(oAny* object) override { m_canvas->ForgetObject(object); }
  // The canvas goes first, while the objects still exist: ForgetObject climbs from each overlay
  // through its parents, which needs them alive.
  void ForgetObjects(const cObjects& objects) override
  {
    for (oAny* object : objects)
      m_canvas->ForgetObject(object);
    cObserver::ForgetObjects(objects);
  }

private:
  cDrawWindow* m_canvas;
};

// ---- Surface ----

cDrawWidget::cDrawWidget(cDrawWindow* canvas) : QWidget(canvas), m_canvas(canvas)
{
  // With this attribute Qt does not clear the surface before a paint, so PaintCanvas has to cover
  // everything it is asked for.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);
  grabGesture(Qt::PinchGesture);
}

bool cDrawWidget::event(QEvent* event)
{
  switch (event->type()) {
  case QEvent::WindowActivate:
  case QEvent::WindowDeactivate:
    return true;
  case QEvent::Gesture:
    m_canvas->GestureEvent(static_cast<QGestureEvent*>(event));
    return true;
  default:
    return QWidget::event(event);
  }
}

void cDrawWidget::paintEvent(QPaintEvent* event)
{
  m_canvas->PaintCanvas(event);
}

void cDrawWindow::SetInfoText(const QString& text)
{
  // The label is made at the first text and belongs to the surface; an empty text only hides it.
  // It lets the mouse through, so the drawing under it can still be clicked, and it takes rich
  // text, so signs that mean markup must come escaped.
  if (text.isEmpty()) {
    if (m_infoLabel) {
      m_infoLabel->clear();
      m_infoLabel->hide();
    }
    return;
  }
  if (!m_infoLabel) {
    m_infoLabel = new QLabel(m_surface);
    m_infoLabel->setObjectName(QStringLiteral("InfoText"));
    m_infoLabel->setTextFormat(Qt::RichText);
    m_infoLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_infoLabel->setAutoFillBackground(true);
    m_infoLabel->move(4, 4);
  }
  m_infoLabel->setText(text);
  m_infoLabel->adjustSize();
  m_infoLabel->show();
  m_infoLabel->raise();
}

QString cDrawWindow::GetInfoText() const
{
  // isHidden asks about the label alone; isVisible would report no text while the whole canvas is
  // hidden.
  return m_infoLabel && !m_infoLabel->isHidden() ? m_infoLabel->text() : QString();
}

void cDrawWidget::resizeEvent(QResizeEvent* event)
{
  QWidget::resizeEvent(event);
  // The canvas takes the new size before the signal goes out, so listeners find the view already
  // mapped to it.
  m_canvas->SurfaceResized(event->size());
  emit DrawWidgetResized(event);
}

// ---- Canvas ----

cDrawWindow::cDrawWindow(QWidget* parent)
    : QWidget(parent), cDisplayDevice(IdentityTransformation), DocumentView(), m_undoHandler(this),
      m_overlayObserver(std::make_unique<cOverlayObserver>(this))
{
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  auto* layout = new QGridLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  m_surface = new cDrawWidget(this);
  m_horizontalBar = new QScrollBar(Qt::Horizontal, this);
  m_verticalBar = new QScrollBar(Qt::Vertical, this);
  m_horizontalBar->setObjectName(QStringLiteral("HorizontalScrollBar"));
  m_verticalBar->setObjectName(QStringLiteral("VerticalScrollBar"));
  layout->addWidget(m_surface, 0, 0);
  layout->addWidget(m_horizontalBar, 1, 0);
  layout->addWidget(m_verticalBar, 0, 1);
  // actionTriggered comes from user actions and setSliderPosition, not from setValue or setRange,
  // so UpdateScrollBars and ScrollBy can set the bars without starting another scroll.
  connect(m_horizontalBar, &QScrollBar::actionTriggered, this, &cDrawWindow::ScrollHorizontal);
  connect(m_verticalBar, &QScrollBar::actionTriggered, this, &cDrawWindow::ScrollVertical);
  m_surface->setCursor(Qt::CrossCursor);
  setMouseTracking(true);
  setAcceptDrops(false);
  cDisplayDevice::SetGroupAnnotationMode(m_groupAnnotationMode);
  // The initial view, which FitDrawing recognises: the surface has no size yet for
  // the zoom limits to go by.
  m_halfWidth = 1000;
  m_halfHeight = 1000;
  SetViewCenter(0, 0);
}

cDrawWindow::~cDrawWindow()
{
  if (m_tipLabel) {
    delete m_tipLabel;
    m_tipLabel = nullptr;
  }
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

// Order matters here: the window, the observer, the overlays and the undo steps let go of the old
// drawing while it is still m_drawing, and only then does the new one come in. The view's centre
// and size are left alone; fitting is a separate call.
void cDrawWindow::SetDrawing(oDrawing* drawing)
{
  if (m_drawing == drawing)
    return;
  if (m_drawing && m_drawing->GetWindow() == this)
    m_drawing->SetWindow(nullptr);
  if (cObserverManager* observers = m_overlayObserver->GetManager())
    observers->RemoveObserver(m_overlayObserver.get());
  // The old drawing's objects are no business of this canvas any more.
  RemoveOverlayObject(nullptr);
  // The old drawing's observers forget what the old steps held before it goes.
  m_undoHandler.Clear(true);
  m_drawing = drawing;
  SetDocument(drawing);
  m_undoHandler.SetDocumentMark(drawing ? drawing->GetRootObject() : nullptr);
  if (drawing) {
    drawing->SetWindow(this);
    if (cObserverManager* observers = drawing->GetObserverManager())
      observers->AddObserver(m_overlayObserver.get());
    // The table the canvas and the commands read starts as the layers say.
    drawing->RefreshLayerTable();
    m_boardSide = drawing->IsBoardContext();
    RefillDrawOptions();
    UpdateScrollBars(QSize(GetSurfaceWidth(), GetSurfaceHeight()));
  }
  Redraw(false);
}

void cDrawWindow::SetDropTarget(cEditorWindow* window)
{
  m_dropTarget = window;
  setAcceptDrops(window != nullptr);
}

void cDrawWindow::SetGroupAnnotationMode(int mode)
{
  m_groupAnnotationMode = mode;
  cDisplayDevice::SetGroupAnnotationMode(mode);
}

void cDrawWindow::RefillDrawOptions()
{
  if (m_drawing)
    m_drawing->FillDrawOptions(m_drawOptions);
}

void cDrawWindow::SetDisplayDevice(cDisplayDevice* device)
{
  m_standIn = device == this ? nullptr : device;
  if (m_drawing && m_drawing->GetWindow() == this)
    m_drawing->SetWindow(this);
  UpdateScrollBars(QSize(GetSurfaceWidth(), GetSurfaceHeight()));
}

bool cDrawWindow::IsBoardOrFootprintView() const
{
  return m_drawing && m_drawing->IsBoardContext();
}

// ---- Repainting ----

void cDrawWindow::ClearPendingRepaint()
{
  m_pendingRepaint = cBox();
  m_repaintRequests = 0;
}

// Canvas pixels count over the whole scrollable area, so the scroll position is taken off to reach
// the surface. A box from pixel 500.4 to 520.2 with the bar at 300 becomes 199 to 222, one pixel
// wider on each side after rounding outwards; what lies outside the surface is cut away.
QRect cDrawWindow::SurfaceRectOf(const cBox& box) const
{
  double left = WorldToPixelX(box.left), right = WorldToPixelX(box.right);
  if (m_standIn ? false : const_cast<cDrawWindow*>(this)->IsMirrored())
    std::swap(left, right);
  const int l = ClampedFloor(left) - 1, r = ClampedCeil(right) + 1;
  const int t = ClampedFloor(WorldToPixelY(box.top)) - 1, b = ClampedCeil(WorldToPixelY(box.bottom)) + 1;
  const QRect surface(0, 0, GetSurfaceWidth(), GetSurfaceHeight());
  return QRect(QPoint(l, t), QPoint(r, b)).translated(-GetHorizontalPosition(), -GetVerticalPosition()) & surface;
}

// The box joins the pending repaint even when it lies off the surface. With renderAgain the area
// is also put on the dirty list; the object overlays pass false, because they change nothing of
// what the back buffer holds.
void cDrawWindow::InvalidateBox(const cBox& box, bool renderAgain)
{
  if (box.IsEmpty())
    return;
  m_pendingRepaint.Unite(box);
  ++m_repaintRequests;
  const QRect area = SurfaceRectOf(box);
  if (area.isEmpty())
    return;
  if (renderAgain)
    AddDirtyRect(area);
  m_surface->update();
}

// Keeps the list short and free of overlaps. A rectangle inside an entry is dropped, one that
// overlaps an entry grows it, and a separate one is added until MaxDirtyRects is reached, when
// everything collapses into one bounding box. With columns 0 to 9 and 20 to 29 listed, adding 5 to
// 24 first gives 0 to 24 and then, through the loop below, 0 to 29.
void cDrawWindow::AddDirtyRect(const QRect& rect)
{
  if (rect.isEmpty())
    return;
  bool merged = false;
  for (QRect& entry : m_dirtyList) {
    if (entry.contains(rect))
      return;
    if (entry.intersects(rect)) {
      entry = entry.united(rect);
      merged = true;
      break;
    }
  }
  if (!merged) {
    if (m_dirtyList.size() < MaxDirtyRects) {
      m_dirtyList.push_back(rect);
      return;
    }
    QRect box = rect;
    for (const QRect& entry : m_dirtyList)
      box = box.united(entry);
    m_dirtyList.assign(1, box);
    return;
  }
  // The grown entry may now reach others: merge until no two intersect.
  for (bool again = true; again;) {
    again = false;
    for (size_t i = 0; i < m_dirtyList.size() && !again; ++i)
      for (size_t j = i + 1; j < m_dirtyList.size(); ++j)
        if (m_dirtyList[i].intersects(m_dirtyList[j])) {
          m_dirtyList[i] = m_dirtyList[i].united(m_dirtyList[j]);
          m_dirtyList.erase(m_dirtyList.begin() + long(j));
          again = true;
          break;
        }
  }
}

// Callers use it twice around a change: once with the old object and placement, so that the old
// place is repainted, and once with the new ones. A null object or an empty box is ignored.
void cDrawWindow::InvalidateObject(const oAny* object, const cTransformation& placement, bool renderAgain)
{
  if (!object)
    return;
  const cBox box = object->GetBoundingBox();
  if (!box.IsEmpty())
    InvalidateBox(box.Transformed(placement), renderAgain);
}

void cDrawWindow::Redraw(bool recompute)
{
  if (recompute)
    UpdateScrollBars(QSize(GetSurfaceWidth(), GetSurfaceHeight()));
  m_pendingRepaint.Unite(DrawingArea);
  ++m_repaintRequests;
  m_dirtyList.clear();
  if (GetSurfaceWidth() > 0 && GetSurfaceHeight() > 0)
    m_dirtyList.push_back(QRect(0, 0, GetSurfaceWidth(), GetSurfaceHeight()));
  m_surface->update();
}

// ---- View ----

int cDrawWindow::GetSurfaceWidth() const
{
  return m_surfaceWidth;
}

int cDrawWindow::GetSurfaceHeight() const
{
  return m_surfaceHeight;
}

void cDrawWindow::SetSurfaceSize(int width, int height)
{
  const QSize size(std::max(0, width), std::max(0, height));
  // A hidden canvas is sized around the surface, so that laying it out later keeps
  // the surface as it is.
  if (!isVisible() && !size.isEmpty())
    resize(size + QSize(m_verticalBar->sizeHint().width(), m_horizontalBar->sizeHint().height()));
  m_surface->resize(size);
  // A hidden surface hears of its size only when shown.
  SurfaceResized(size);
}

void cDrawWindow::SurfaceResized(const QSize& size)
{
  m_surfaceWidth = size.width();
  m_surfaceHeight = size.height();
  // A buffer of the old size is of no use, and a null one makes the scroll slots do nothing until
  // there is a new one.
  m_backBuffer = QImage();
  m_dirtyList.clear();
  if (!size.isEmpty())
    m_dirtyList.push_back(QRect(QPoint(0, 0), size));
  // A view that still shows the fitted drawing is fitted again to the new size. One the user has
  // moved or zoomed keeps its centre and half sizes and only grows to the new proportions.
  if (IsFittedView() && !size.isEmpty())
    ShowFitExtents();
  else
    UpdateScrollBars(size);
}

void cDrawWindow::resizeEvent(QResizeEvent* event)
{
  QWidget::resizeEvent(event);
}

void cDrawWindow::SetViewCenter(int32_t x, int32_t y)
{
  m_viewCenterX = std::clamp(x, -DrawingAreaLimit, DrawingAreaLimit);
  m_viewCenterY = std::clamp(y, -DrawingAreaLimit, DrawingAreaLimit);
  // Listeners get the view as requested; the part really visible, which also fills the surface's
  // proportions, comes from GetViewRect.
  emit ViewChanged(m_viewCenterX - m_halfWidth, m_viewCenterY - m_halfHeight, m_viewCenterX + m_halfWidth,
                   m_viewCenterY + m_halfHeight);
  // Following the scroll bars keeps the mapping; any other change maps the view anew,
  // so that scripts and commands read the new view at once.
  if (!m_busy && !m_following)
    UpdateScrollBars(QSize(GetSurfaceWidth(), GetSurfaceHeight()));
}

void cDrawWindow::SetViewSize(int32_t halfWidth, int32_t halfHeight)
{
  // The longer side of the surface always shows at least 1 mm, unless the user lifted
  // the limit.
  int32_t minimumWidth = 50, minimumHeight = 50;
  // Half a side is 160000 units, so a whole one is 1 mm. Only the longer side has this minimum, as
  // the other follows from the proportions; with the limit lifted both halves stop at 50 units.
  if (KelvoRc.GetInt(QStringLiteral("Interface.LimitZoomFactor"), 1, false) != 0) {
    const bool wide = GetSurfaceWidth() > GetSurfaceHeight();
    minimumWidth = wide ? std::max(50, RoundToInt(320000.0) / 2) : 0;
    minimumHeight = wide ? 0 : 160000;
  }
  m_halfWidth = std::clamp(halfWidth, minimumWidth, DrawingAreaLimit);
  m_halfHeight = std::clamp(halfHeight, minimumHeight, DrawingAreaLimit);
  SetViewCenter(m_viewCenterX, m_viewCenterY);
}

void cDrawWindow::ZoomBy(double factor)
{
  // Written this way round so that NaN is turned down as well. Factors above 1 zoom in: 2 halves
  // both half sizes.
  if (!(factor > 0) || !std::isfinite(factor))
    return;
  SetViewSize(ClampToArea(std::round(m_halfWidth / factor)), ClampToArea(std::round(m_halfHeight / factor)));
}

void cDrawWindow::SetViewArea(int32_t x1, int32_t x2, int32_t y1, int32_t y2)
{
  // The parameter order is x1, x2, y1, y2. 64 bits keep sum and difference from overflowing, and
  // the centre is set unclamped because SetViewSize ends in SetViewCenter, which clamps it.
  // Reversed corners give a negative half size, which ends at the smallest one allowed.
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

// Works back from the bars and the surface size to what is really on screen, unlike GetViewArea,
// which gives the request. Without a surface it falls back on the stored area.
void cDrawWindow::GetViewRect(int32_t& left, int32_t& right, int32_t& bottom, int32_t& top) const
{
  const int width = GetSurfaceWidth(), height = GetSurfaceHeight();
  if (width <= 0 || height <= 0) {
    left = m_visibleArea.left;
    right = m_visibleArea.right;
    bottom = m_visibleArea.bottom;
    top = m_visibleArea.top;
    return;
  }
  const int h = GetHorizontalPosition(), v = GetVerticalPosition();
  left = PixelToWorldX(h);
  right = PixelToWorldX(h + width);
  if (left > right)
    std::swap(left, right);
  bottom = PixelToWorldY(v + height);
  top = PixelToWorldY(v);
}

int cDrawWindow::GetHorizontalPosition() const
{
  return m_horizontalBar->value();
}

int cDrawWindow::GetVerticalPosition() const
{
  return m_verticalBar->value();
}

// Turns the requested view into the mapping, the bar ranges and the bar positions. The request
// itself stays as it is, so a window made narrow and then wide again comes back to the same view.
void cDrawWindow::UpdateScrollBars(const QSize& size)
{
  const int width = size.width(), height = size.height();
  int32_t x1, x2, y1, y2;
  GetViewArea(x1, x2, y1, y2);
  // A collapsed or hidden surface has no proportions to show the view in: the
  // mapping stays as it was and the view is taken as requested.
  if (width <= 0 || height <= 0) {
    m_visibleArea = cBox(x1, y1, x2, y2);
    return;
  }
  m_busy = true;
  // The view grows in one direction until it has the surface's proportions.
  const double w = double(x2) - x1 + 1, h = double(y2) - y1 + 1;
  // A view of 100 by 100 units on a surface of 200 by 100 pixels becomes about 200 by 100 around
  // the same centre. One direction grows and neither shrinks, so what was asked for stays in
  // sight.
  if (double(width) / height >= w / h) {
    const double newWidth = h * width / height;
    const double sum = double(x1) + x2;
    x1 = ClampToArea(std::round((sum - newWidth) * 0.5));
    x2 = ClampToArea(std::round((sum + newWidth) * 0.5));
  } else {
    const double newHeight = w * height / width;
    const double sum = double(y1) + y2;
    y1 = ClampToArea(std::round((sum - newHeight) * 0.5));
    y2 = ClampToArea(std::round((sum + newHeight) * 0.5));
  }
  // Must come before the figures below: it sets m_visibleArea and the scale they are computed
  // from.
  SetViewportArea(x1, x2, y1, y2);

  const bool mirrored = IsMirrored();
  const cBox& visible = m_visibleArea;
  const double onePixel = std::fabs(1.0 / GetXScale());
  // A bar's position is the distance from the extents' edge to the visible edge in pixels: 1000000
  // units in at 10000 units per pixel is position 100. A mirrored view counts from the right edge.
  // Less than a pixel, or a view reaching past the edge, counts as 0.
  const double horizontal = mirrored ? double(m_extents.right) - visible.right : double(visible.left) - m_extents.left;
  const double vertical = double(m_extents.top) - visible.top;
  const int hPosition = horizontal < onePixel ? 0 : ClampedRound(LengthToPixelsX(horizontal));
  const int vPosition = vertical < std::fabs(1.0 / GetYScale()) ? 0 : ClampedRound(LengthToPixelsY(vertical));

  const int hPage = ClampedRound(LengthToPixelsX(double(visible.right) - visible.left + 1));
  const int vPage = ClampedRound(LengthToPixelsY(double(visible.top) - visible.bottom + 1));
  // The maximum is one page short of the far edge, so at the end of the bar the last page fills
  // the surface. A view reaching beyond the extents widens the range.
  int hMinimum, hMaximum;
  if (mirrored) {
    hMinimum = ClampedRound(WorldToPixelX(std::max(m_extents.right, visible.right)));
    hMaximum = ClampedRound(WorldToPixelX(std::min(m_extents.left, visible.left))) - hPage;
  } else {
    hMinimum = ClampedRound(WorldToPixelX(std::min(m_extents.left, visible.left)));
    hMaximum = ClampedRound(WorldToPixelX(std::max(m_extents.right, visible.right))) - hPage;
  }
  const int vMinimum = ClampedRound(WorldToPixelY(std::max(m_extents.top, visible.top)));
  const int vMaximum = ClampedRound(WorldToPixelY(std::min(m_extents.bottom, visible.bottom))) - vPage;

  const bool updates = updatesEnabled();
  setUpdatesEnabled(false);
  // Ranges come before values, because a scroll bar cuts a value to the range it has at that
  // moment.
  m_horizontalBar->setRange(hMinimum, hMaximum);
  m_verticalBar->setRange(vMinimum, vMaximum);
  m_horizontalBar->setPageStep(std::max(1, hPage));
  m_verticalBar->setPageStep(std::max(1, vPage));
  m_horizontalBar->setSingleStep(std::max(1, hPage / 10));
  m_verticalBar->setSingleStep(std::max(1, vPage / 10));
  m_horizontalBar->setValue(hPosition);
  m_verticalBar->setValue(vPosition);
  setUpdatesEnabled(updates);
  m_busy = false;
  // The mapping changed: what the back buffer holds is stale.
  m_dirtyList.clear();
  m_dirtyList.push_back(QRect(0, 0, width, height));
  m_surface->update();
}

// Maps the union of extents and view, so that one scale covers all the bars can reach. The canvas
// is the surface enlarged by the ratio of the two spans: 800 pixels showing 1000000 of 4000000
// units make 3200 pixels. It is never smaller than the surface.
void cDrawWindow::SetViewportArea(int32_t x1, int32_t x2, int32_t y1, int32_t y2)
{
  const int width = GetSurfaceWidth(), height = GetSurfaceHeight();
  cBox all = m_extents;
  all.Unite(cBox(x1, y1, x2, y2));
  // A view zoomed far into large extents would need more pixels than an int holds;
  // the scroll range stops there.
  constexpr double MaxPixels = 1 << 29;
  const double spanX = std::max(1.0, double(x2) - x1), spanY = std::max(1.0, double(y2) - y1);
  const int widthInPixels =
    int(std::min(MaxPixels, std::max(double(width), std::trunc(width * (double(all.right) - all.left) / spanX))));
  const int heightInPixels =
    int(std::min(MaxPixels, std::max(double(height), std::trunc(height * (double(all.top) - all.bottom) / spanY))));
  const cLayerInfo* tables = m_drawing ? &m_drawing->GetSettings().GetLayerInfo() : nullptr;
  const auto map = [&](cDisplayDevice& device) {
    device.SetViewport(tables, all.left, all.bottom, all.right, all.top, widthInPixels, heightInPixels);
    // Whatever draws outside a paint draws into buffers of the surface's size, never
    // into ones of the whole scrollable area.
    device.ResizeLayerBuffers(width, height);
  };
  map(*this);
  // One pixel more on every side, so that nothing at the edge is cut off.
  const int leftStep = IsMirrored() ? 1 : -1;
  // In a mirrored view pixels grow towards smaller x, so left and right step the other way; rows
  // grow downwards, so the bottom gets plus 1 and the top minus 1.
  m_visibleArea.left = PixelToWorldX(WorldToPixelX(x1) + leftStep);
  m_visibleArea.right = PixelToWorldX(WorldToPixelX(x2) - leftStep);
  m_visibleArea.bottom = PixelToWorldY(WorldToPixelY(y1) + 1);
  m_visibleArea.top = PixelToWorldY(WorldToPixelY(y2) - 1);
  visibleBox = m_visibleArea;
  if (m_standIn) {
    map(*m_standIn);
    m_standIn->visibleBox = m_visibleArea;
  }
}

// The way back from the bars to the view. The mapping and the half sizes stay; only the visible
// area and the centre follow. m_following stops SetViewCenter from mapping anew, which would set
// the very bars that are being moved. The edges again get one extra pixel.
void cDrawWindow::SyncViewToScrollBars(int h, int v)
{
  if (m_busy)
    return;
  const int width = GetSurfaceWidth(), height = GetSurfaceHeight();
  int32_t left = PixelToWorldX(h - 1), right = PixelToWorldX(h + width);
  if (left > right)
    std::swap(left, right);
  m_visibleArea = cBox(left, PixelToWorldY(v + height), right, PixelToWorldY(v - 1));
  visibleBox = m_visibleArea;
  if (m_standIn)
    m_standIn->visibleBox = m_visibleArea;
  m_following = true;
  SetViewCenter(m_visibleArea.GetCenterX(), m_visibleArea.GetCenterY());
  m_following = false;
}

// Moves the picture by whole pixels and marks only what comes into sight for rendering. Positive
// dx goes right, positive dy down. moveBars is true when the move does not come from the bars,
// which then have to follow.
void cDrawWindow::ScrollBy(int dx, int dy, bool moveBars)
{
  if (dx == 0 && dy == 0)
    return;
  InvalidateRubberBand();
  if (moveBars) {
    const auto move = [](QScrollBar* bar, int d) {
      // A range too small for the new value is widened first, or the bar would cut the value and
      // fall out of step with the moved picture.
      const int value = bar->value() - d;
      if (value < bar->minimum())
        bar->setMinimum(value);
      if (value > bar->maximum())
        bar->setMaximum(value);
      bar->setValue(value);
    };
    m_busy = true;
    move(m_horizontalBar, dx);
    move(m_verticalBar, dy);
    m_busy = false;
  }
  const int width = GetSurfaceWidth(), height = GetSurfaceHeight();
  // Areas still waiting to be rendered travel with the picture, in step with the shifted back
  // buffer.
  for (QRect& rect : m_dirtyList)
    rect.translate(dx, dy);
  const QRect surface(0, 0, width, height);
  // The strip left bare has to be rendered: with a width of 800, dx 30 opens columns 0 to 29 and
  // dx -30 columns 770 to 799. A move beyond the surface marks all of it.
  if (dx > 0)
    AddDirtyRect(QRect(QPoint(0, 0), QPoint(std::min(dx, width) - 1, height - 1)));
  else if (dx < 0)
    AddDirtyRect(QRect(QPoint(std::max(0, width + dx), 0), QPoint(width - 1, height - 1)));
  if (dy > 0)
    AddDirtyRect(QRect(QPoint(0, 0), QPoint(width - 1, std::min(dy, height) - 1)));
  else if (dy < 0)
    AddDirtyRect(QRect(QPoint(0, std::max(0, height + dy)), QPoint(width - 1, height - 1)));
  if (!m_backBuffer.isNull()) {
    QImage moved(m_backBuffer.size(), m_backBuffer.format());
    moved.fill(Qt::black);
    QPainter painter(&moved);
    painter.drawImage(dx, dy, m_backBuffer);
    painter.end();
    m_backBuffer = moved;
  }
  // The slider positions are used, not the values: during actionTriggered the slider is already at
  // the new place while the value is still the old one.
  SyncViewToScrollBars(m_horizontalBar->sliderPosition(), m_verticalBar->sliderPosition());
  m_surface->scroll(dx, dy);
  InvalidateRubberBand();
}

// Qt calls this before the bar's value follows the slider, so v is the old and p the new position.
// From 100 to 130 gives dx -30: the picture goes left. A jump of a full surface or more leaves
// nothing to shift and renders everything.
void cDrawWindow::ScrollHorizontal(int action)
{
  Q_UNUSED(action);
  if (m_backBuffer.isNull())
    return;
  const int p = m_horizontalBar->sliderPosition(), v = m_horizontalBar->value();
  if (std::abs(v - p) < GetSurfaceWidth()) {
    ScrollBy(v - p, 0, false);
  } else {
    AddDirtyRect(QRect(0, 0, GetSurfaceWidth(), GetSurfaceHeight()));
    m_surface->update();
  }
  SyncViewToScrollBars(m_horizontalBar->sliderPosition(), m_verticalBar->sliderPosition());
}

void cDrawWindow::ScrollVertical(int action)
{
  Q_UNUSED(action);
  if (m_backBuffer.isNull())
    return;
  const int p = m_verticalBar->sliderPosition(), v = m_verticalBar->value();
  if (std::abs(v - p) < GetSurfaceHeight()) {
    ScrollBy(0, v - p, false);
  } else {
    AddDirtyRect(QRect(0, 0, GetSurfaceWidth(), GetSurfaceHeight()));
    m_surface->update();
  }
  SyncViewToScrollBars(m_horizontalBar->sliderPosition(), m_verticalBar->sliderPosition());
}

// While the view around the new centre stays inside the extents, the picture is shifted and keeps
// its mapping. Near or past an edge the mapped area may have to grow, so the centre is set and all
// is mapped and drawn anew.
void cDrawWindow::PanTo(int32_t x, int32_t y)
{
  const double hv = (double(m_visibleArea.right) - m_visibleArea.left) / 2;
  const double vv = (double(m_visibleArea.top) - m_visibleArea.bottom) / 2;
  if (double(x) - m_extents.left >= hv && double(m_extents.right) - x >= hv && double(y) - m_extents.bottom >= vv &&
      double(m_extents.top) - y >= vv) {
    const int dx = int(std::trunc(std::clamp(LengthToPixelsX(double(m_viewCenterX) - x), -PixelLimit, PixelLimit)));
    const int dy = int(std::trunc(std::clamp(-LengthToPixelsY(double(m_viewCenterY) - y), -PixelLimit, PixelLimit)));
    ScrollBy(IsMirrored() ? -dx : dx, dy, true);
    return;
  }
  SetViewCenter(x, y);
  Redraw(true);
}

void cDrawWindow::MoveCursorTo(int32_t x, int32_t y)
{
  int32_t left, right, bottom, top;
  GetViewRect(left, right, bottom, top);
  if (!cBox(left, bottom, right, top).Contains(x, y))
    PanTo(x, y);
  // Computed after the pan, which may change both the mapping and the bar positions. The stored
  // position is in canvas pixels, while the mouse pointer needs surface ones.
  const QPoint surface(ClampedRound(WorldToPixelX(x)) - GetHorizontalPosition(),
                       ClampedRound(WorldToPixelY(y)) - GetVerticalPosition());
  SetCursorPosition(surface.x() + GetHorizontalPosition(), surface.y() + GetVerticalPosition(),
                    QRect(0, 0, GetSurfaceWidth(), GetSurfaceHeight()).contains(surface));
  if (m_surface->isVisible())
    QCursor::setPos(m_surface->mapToGlobal(surface));
}

void cDrawWindow::FitDrawing(bool keepView)
{
  const int32_t centerX = m_viewCenterX, centerY = m_viewCenterY;
  const int32_t halfWidth = m_halfWidth, halfHeight = m_halfHeight;
  oAny* top = m_drawing ? m_drawing->GetCurrentObject() : nullptr;
  cBox box = top ? top->GetBoundingBox() : cBox();
  // An empty drawing shows one square inch.
  if (!top || box.IsEmpty())
    box = cBox(0, 0, 8128000, 8128000);
  // A margin of one fiftieth on each side: the square inch gets 162560 units and runs from -162560
  // to 8290560.
  const int32_t mx = int32_t((int64_t(box.right) - box.left + 1) / 50);
  const int32_t my = int32_t((int64_t(box.top) - box.bottom + 1) / 50);
  m_fitExtents = cBox(ClampToArea(double(box.left) - mx), ClampToArea(double(box.bottom) - my),
                      ClampToArea(double(box.right) + mx), ClampToArea(double(box.top) + my));
  // The constructor's view is centre 0, 0 with a half height of 1000. Nobody chose it, so it is
  // fitted even when the view should be kept.
  const bool initial = centerX == 0 && centerY == 0 && halfHeight == 1000;
  if (!keepView || initial) {
    ShowFitExtents();
    return;
  }
  m_fitShown = false;
  m_extents = m_fitExtents;
  m_busy = true;
  m_viewCenterX = centerX;
  m_viewCenterY = centerY;
  SetViewSize(halfWidth, halfHeight);
  m_busy = false;
  UpdateScrollBars(QSize(GetSurfaceWidth(), GetSurfaceHeight()));
}

void cDrawWindow::ShowFitExtents()
{
  m_extents = m_fitExtents;
  // The covered strip takes no part of the drawing: the extents reach under it by its
  // width at the scale the rest of the surface gives.
  const int cover = m_rightEdgeCover && m_rightEdgeCover->isVisibleTo(this) ? m_rightEdgeCover->width() : 0;
  const int surfaceWidth = GetSurfaceWidth(), surfaceHeight = GetSurfaceHeight();
  // With 1000 pixels, 200 of them covered, and extents 8000000 wide that decide the scale, a pixel
  // is 10000 units and the right edge moves out by 2000000: the drawing then fills the left 800
  // pixels. A cover of half the surface or more is not allowed for.
  if (cover > 0 && surfaceWidth > 2 * cover && surfaceHeight > 0) {
    const double perPixel = std::max((double(m_extents.right) - m_extents.left) / (surfaceWidth - cover),
                                     (double(m_extents.top) - m_extents.bottom) / surfaceHeight);
    m_extents.right = ClampToArea(double(m_extents.right) + perPixel * cover);
  }
  m_busy = true;
  SetViewCenter(m_extents.GetCenterX(), m_extents.GetCenterY());
  SetViewSize(int32_t((int64_t(m_extents.right) - m_extents.left) / 2),
              int32_t((int64_t(m_extents.top) - m_extents.bottom) / 2));
  m_busy = false;
  UpdateScrollBars(QSize(GetSurfaceWidth(), GetSurfaceHeight()));
  m_fitView[0] = m_viewCenterX;
  m_fitView[1] = m_viewCenterY;
  m_fitView[2] = m_halfWidth;
  m_fitView[3] = m_halfHeight;
  m_fitShown = true;
}

// A scroll or zoom that changes one of the numbers ends the fitted state by itself; FitDrawing
// ends it outright when it keeps a view.
bool cDrawWindow::IsFittedView() const
{
  return m_fitShown && m_fitView[0] == m_viewCenterX && m_fitView[1] == m_viewCenterY &&
         m_fitView[2] == m_halfWidth && m_fitView[3] == m_halfHeight;
}

// The fraction is the share of the view the objects' box may fill: 0.5 with a box 1000000 wide
// gives a half width of 1000000, a view twice as wide as the box. Zero, negative or NaN counts as
// 0.97, which is also the most.
void cDrawWindow::ZoomToObjects(oAny* object, const QMap<const oAny*, oAny*>& parents, double fraction)
{
  if (!object)
    return;
  // How far around a pin the view reaches: one step of the usual schematic grid.
  constexpr int32_t PinReach = 812800;
  cBox box;
  const auto contribute = [&](oAny* member) {
    cBox own;
    // A pin stands where its instance puts it, so the placement comes from the parent in the map,
    // and its reach replaces a box. A pin reference without an instance adds nothing, while a
    // plain pin falls back on its own box.
    if (member->ToPinRef() || member->ToPin()) {
      const oAny* pin = member->ToPinRef() ? member->ToPinRef()->GetPin() : member;
      const oInstance* instance = nullptr;
      if (const oAny* parent = parents.value(member))
        instance = parent->ToInstance();
      if (instance && pin) {
        int32_t x = 0, y = 0;
        cRotation rotation;
        oSheet::GetPinPlacement(pin, instance, x, y, rotation);
        own.Set(x - PinReach, y - PinReach, x + PinReach, y + PinReach);
      } else if (member->ToPin()) {
        own = member->GetBoundingBox();
      }
    } else if (const oLabel* label = member->ToLabel()) {
      own = label->GetLabelBox();
    } else {
      own = member->GetBoundingBox();
    }
    if (!own.IsEmpty())
      box.Unite(own);
  };
  // Only a container stands for its members; an element or a part is shown whole.
  if (const oContainer* container = dynamic_cast<const oContainer*>(object)) {
    for (oAny* member : container->GetItems())
      if (member)
        contribute(member);
  } else {
    contribute(object);
  }
  // Nothing to show keeps the view rather than zooming to the origin.
  if (box.IsEmpty())
    return;
  if (!(fraction > 0))
    fraction = 0.97;
  fraction = std::min(fraction, 0.97);
  m_busy = true;
  SetViewCenter(box.GetCenterX(), box.GetCenterY());
  SetViewSize(ClampToArea(std::round((double(box.right) - box.left) / (fraction * 2))),
              ClampToArea(std::round((double(box.top) - box.bottom) / (fraction * 2))));
  m_busy = false;
  Redraw(true);
}

void cDrawWindow::ShowObject(oAny* object)
{
  if (!object)
    return;
  const cBox box = object->GetBoundingBox();
  int32_t x = 0, y = 0;
  object->GetCenter(x, y);
  if (box.IsEmpty())
    return;
  m_busy = true;
  SetViewCenter(x, y);
  // These are half sizes, so the view is four times the object's size in each direction. The
  // mapping waits for the Redraw below.
  SetViewSize(ClampToArea(2.0 * (double(box.right) - box.left)), ClampToArea(2.0 * (double(box.top) - box.bottom)));
  m_busy = false;
  Redraw(true);
}

// Takes canvas pixels, not surface ones, and keeps the drawing point under them in place. With the
// centre at 0, the point at 1000 and factor 2, the new centre is 500: the point was 1000 off and
// is now 500 off at twice the scale.
void cDrawWindow::ZoomAt(const QPoint& canvasPixel, double factor)
{
  if (!(factor > 0) || !std::isfinite(factor))
    return;
  const int32_t px = PixelToWorldX(canvasPixel.x()), py = PixelToWorldY(canvasPixel.y());
  const int32_t cx = ClampToArea(px - std::trunc((double(px) - m_viewCenterX) / factor));
  const int32_t cy = ClampToArea(py - std::trunc((double(py) - m_viewCenterY) / factor));
  const int32_t halfWidth = m_halfWidth, halfHeight = m_halfHeight;
  m_busy = true;
  ZoomBy(factor);
  // At a zoom limit the sizes stay, and so must the centre, or each further turn of the wheel
  // would creep towards the pointer.
  const bool changed = halfWidth != m_halfWidth || halfHeight != m_halfHeight;
  if (changed)
    SetViewCenter(cx, cy);
  m_busy = false;
  if (changed)
    Redraw(true);
}

void cDrawWindow::wheelEvent(QWheelEvent* event)
{
  const double setting = KelvoRc.GetDouble(QStringLiteral("Interface.MouseWheelZoom"), 1.2);
  const QPoint angle = event->angleDelta();
  const bool vertical = angle.y() != 0 || angle.x() == 0;
  const int delta = vertical ? angle.y() : angle.x();
  if (setting == 0) {
    QScrollBar* bar = vertical ? m_verticalBar : m_horizontalBar;
    // setSliderPosition, unlike setValue, raises actionTriggered and so reaches the scroll slots.
    // A usual notch of 120 with a single step of 50 moves 60 pixels, up for a positive turn.
    bar->setSliderPosition(bar->sliderPosition() - delta * bar->singleStep() / 100);
    event->accept();
    return;
  }
  // One step per event, whatever the size of the turn.
  double factor = setting < 0 ? -1 / setting : setting;
  // The setting is the factor for a positive turn, and a negative setting reverses the wheel:
  // -1.25 gives 0.8 for a positive turn and 1.25 for a negative one.
  if (delta < 0)
    factor = 1 / factor;
  const QPoint surface = m_surface->mapFromGlobal(event->globalPos());
  ZoomAt(surface + QPoint(GetHorizontalPosition(), GetVerticalPosition()), factor);
  event->accept();
}

void cDrawWindow::GestureEvent(QGestureEvent* event)
{
  auto* pinch = static_cast<QPinchGesture*>(event->gesture(Qt::PinchGesture));
  if (!pinch)
    return;
  // The change since the last event of the gesture, not since its start, so each event can be
  // applied by itself.
  const double factor = pinch->scaleFactor();
  const QPoint centre(int(pinch->centerPoint().x()), int(pinch->centerPoint().y()));
  ZoomAt(centre + QPoint(GetHorizontalPosition(), GetVerticalPosition()), factor);
  event->accept(pinch);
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

// The pixel is stored, not the drawing point, so after a zoom the same pixel gives another point
// until the cursor is set again.
tPoint cDrawWindow::GetCursorDrawingPosition() const
{
  const cDisplayDevice* device = GetDisplayDevice();
  return tPoint(device->PixelToWorldX(m_cursorX), device->PixelToWorldY(m_cursorY));
}

// ---- Mark ----

void cDrawWindow::SetMark(int32_t x, int32_t y)
{
  if (m_markShown)
    UpdateCrossLines(MarkSurfacePosition(), MarkHalfLength());
  m_markX = x;
  m_markY = y;
  m_markShown = true;
  UpdateCrossLines(MarkSurfacePosition(), MarkHalfLength());
}

void cDrawWindow::ToggleMark()
{
  UpdateCrossLines(MarkSurfacePosition(), MarkHalfLength());
  m_markShown = !m_markShown;
}

void cDrawWindow::GetMark(int32_t& x, int32_t& y) const
{
  x = m_markShown ? m_markX : 0;
  y = m_markShown ? m_markY : 0;
}

QPoint cDrawWindow::MarkSurfacePosition() const
{
  return QPoint(ClampedRound(WorldToPixelX(m_markX)) - GetHorizontalPosition(),
                ClampedRound(WorldToPixelY(m_markY)) - GetVerticalPosition());
}

int cDrawWindow::MarkHalfLength() const
{
  return m_markX == 0 && m_markY == 0 ? 6 : 10;
}

void cDrawWindow::UpdateCrossLines(const QPoint& point, int halfLength)
{
  // Length 0 means lines across the whole surface, of which only one row and one column are
  // repainted. Otherwise it is the square around the point: a half length of 10 gives 21 pixels a
  // side.
  if (halfLength == 0) {
    m_surface->update(QRect(0, point.y(), GetSurfaceWidth() + 1, 1));
    m_surface->update(QRect(point.x(), 0, 1, GetSurfaceHeight() + 1));
    return;
  }
  m_surface->update(QRect(point.x() - halfLength, point.y() - halfLength, 2 * halfLength + 1, 2 * halfLength + 1));
}

// ---- Overlays ----

void cDrawWindow::SetPseudoObject(oAny* object, bool notifyPartner, bool showBox, const cTransformation& placement,
                                  bool boxWithLine)
{
  // The former object's box is read here, so that object must still exist; ForgetObject is the way
  // for one about to be deleted.
  InvalidateObject(m_pseudoObject, m_pseudoPlacement, false);
  m_pseudoObject = object;
  m_pseudoPlacement = placement;
  SetRubberBand(0, 0, 0, 0);
  if (object && showBox)
    SetRubberBandBox(object->GetBoundingBox(), boxWithLine);
  InvalidateObject(object, placement, false);
  m_surface->update();
  // The partner drawing's canvas shows its counterpart once the link between the
  // drawings can name it.
  Q_UNUSED(notifyPartner);
}

void cDrawWindow::SetTrackedObject(oAny* object, const cTransformation& placement, bool setCursor)
{
  InvalidateObject(m_trackedObject, m_trackedPlacement, false);
  // A sheet's stand-in of a schematic group shows the group itself.
  if (oSheetGroup* sheetGroup = object ? object->ToSheetGroup() : nullptr)
    object = sheetGroup->GetGroup();
  m_trackedObject = object;
  m_trackedPlacement = placement;
  InvalidateObject(object, placement, false);
  if (setCursor)
    SetCursorShape(object ? int(Qt::SizeAllCursor) : int(Qt::BlankCursor));
}

void cDrawWindow::SetTrackedWire(oWire* wire, const cTransformation& placement)
{
  if (m_trackedWire) {
    const cBox box = m_trackedWire->GetBoundingBox();
    if (!box.IsEmpty())
      InvalidateBox(box.United(box.Transformed(m_trackedWirePlacement)), false);
  }
  m_trackedWire = wire;
  m_trackedWirePlacement = placement;
  if (wire) {
    const cBox box = wire->GetBoundingBox();
    if (!box.IsEmpty()) {
      InvalidateBox(box, false);
      InvalidateBox(box.Transformed(placement), false);
    }
  }
}

// No early return for the same object, as the mode alone may have changed.
void cDrawWindow::SetHighlightObject(oAny* object, int mode)
{
  InvalidateObject(m_highlightObject, IdentityTransformation, false);
  m_highlightObject = object;
  m_highlightMode = mode;
  InvalidateObject(object, IdentityTransformation, false);
}

void cDrawWindow::SetErrorOverlay(oAny* object)
{
  if (object == m_errorOverlay)
    return;
  InvalidateObject(m_errorOverlay, IdentityTransformation, false);
  m_errorOverlay = object;
  InvalidateObject(object, IdentityTransformation, false);
}

bool cDrawWindow::ShowsSelectionGroup() const
{
  const oAny* group = m_drawing ? m_drawing->GetGroup() : nullptr;
  return group && (m_pseudoObject == group || m_trackedObject == group);
}

// Four zeros stand for no marker. Both the old and the new place are rendered again, not just
// repainted, as the marker counts as part of the back buffer.
void cDrawWindow::SetMarkerRectangle(int32_t left, int32_t bottom, int32_t right, int32_t top)
{
  const cBox marker(left, bottom, right, top);
  if (marker == m_markerRectangle)
    return;
  const cBox none(0, 0, 0, 0);
  if (!(m_markerRectangle == none))
    InvalidateBox(m_markerRectangle, true);
  m_markerRectangle = marker;
  if (!(marker == none))
    InvalidateBox(marker, true);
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
  if (m_markerRectangle == cBox(0, 0, 0, 0))
    return;
  const cDisplayDevice& view = *GetDisplayDevice();
  const int x1 = RoundToInt(view.WorldToPixelX(m_markerRectangle.left));
  const int x2 = RoundToInt(view.WorldToPixelX(m_markerRectangle.right));
  const int y1 = RoundToInt(view.WorldToPixelY(m_markerRectangle.bottom));
  const int y2 = RoundToInt(view.WorldToPixelY(m_markerRectangle.top));
  // Pixel rows grow downwards, and a mirrored view swaps left and right.
  const int left = std::min(x1, x2), right = std::max(x1, x2);
  const int top = std::min(y1, y2), bottom = std::max(y1, y2);
  // Two frames one pixel apart, both outside the box: for 100 to 200 they run from 99 to 201 and
  // from 98 to 202. Being in pixels, they keep their thickness at every zoom.
  for (int grow = 1; grow <= 2; ++grow) {
    const int l = left - grow, r = right + grow, t = top - grow, b = bottom + grow;
    device.DrawDeviceLine(l, t, r, t);
    device.DrawDeviceLine(r, t, r, b);
    device.DrawDeviceLine(r, b, l, b);
    device.DrawDeviceLine(l, b, l, t);
  }
}

namespace DrawWindowDetail {

// Half the side of the snap marker, in pixels.
constexpr int SnapMarkerHalfSide = 5;

} // namespace DrawWindowDetail

void cDrawWindow::ShowSnapMarker(int32_t x, int32_t y)
{
  if (m_snapMarkerShown && m_snapMarker == tPoint(x, y))
    return;
  // Hides first, as the area to repaint comes from the old m_snapMarker.
  HideSnapMarker();
  m_snapMarker = tPoint(x, y);
  m_snapMarkerShown = true;
  const int32_t r = GetDisplayDevice()->PixelsToLength(SnapMarkerHalfSide + 2);
  InvalidateBox(cBox(x - r, y - r, x + r, y + r), false);
}

void cDrawWindow::HideSnapMarker()
{
  if (!m_snapMarkerShown)
    return;
  m_snapMarkerShown = false;
  const int32_t r = GetDisplayDevice()->PixelsToLength(SnapMarkerHalfSide + 2);
  InvalidateBox(cBox(m_snapMarker.x - r, m_snapMarker.y - r, m_snapMarker.x + r, m_snapMarker.y + r), false);
}

void cDrawWindow::DrawSnapMarker(AnyPlotDevice& device) const
{
  if (!m_snapMarkerShown)
    return;
  const cDisplayDevice* view = GetDisplayDevice();
  const int x = RoundToInt(view->WorldToPixelX(m_snapMarker.x));
  const int y = RoundToInt(view->WorldToPixelY(m_snapMarker.y));
  const int l = x - SnapMarkerHalfSide, r = x + SnapMarkerHalfSide;
  const int t = y - SnapMarkerHalfSide, b = y + SnapMarkerHalfSide;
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

// Null removes every overlay. It goes through the setters, which read the boxes of the old objects
// to repaint their places, so those must still be alive. The rubber band goes in any case.
void cDrawWindow::RemoveOverlayObject(oAny* object)
{
  const auto matches = [object](const oAny* overlay) { return overlay && (!object || overlay == object); };
  if (matches(m_trackedWire))
    SetTrackedWire(nullptr, IdentityTransformation);
  if (matches(m_highlightObject))
    SetHighlightObject(nullptr, 0);
  if (matches(m_errorOverlay))
    SetErrorOverlay(nullptr);
  if (matches(m_pseudoObject))
    SetPseudoObject(nullptr, true, false, IdentityTransformation, true);
  if (matches(m_trackedObject))
    SetTrackedObject(nullptr, IdentityTransformation, true);
  SetRubberBand(0, 0, 0, 0);
}

// Clears the pointers without the object setters, so no box of a leaving object is read. An
// overlay also goes when one of its ancestors leaves, hence the climb through the parents. As no
// places are computed, the whole surface is repainted once.
void cDrawWindow::ForgetObject(const oAny* object)
{
  if (!object)
    return;
  const auto within = [object](const oAny* overlay) {
    for (const oAny* o = overlay; o; o = o->Parent())
      if (o == object)
        return true;
    return false;
  };
  if (within(m_trackedWire))
    m_trackedWire = nullptr;
  if (within(m_highlightObject))
    m_highlightObject = nullptr;
  if (within(m_errorOverlay))
    m_errorOverlay = nullptr;
  if (within(m_pseudoObject)) {
    m_pseudoObject = nullptr;
    SetRubberBand(0, 0, 0, 0);
  }
  if (within(m_trackedObject))
    m_trackedObject = nullptr;
  m_surface->update();
}

QRect cDrawWindow::RubberBandScreenRect(int grow) const
{
  int x1 = ClampedRound(WorldToPixelX(m_rubberBand.left)), x2 = ClampedRound(WorldToPixelX(m_rubberBand.right));
  if (x1 > x2)
    std::swap(x1, x2);
  const int y1 = ClampedRound(WorldToPixelY(m_rubberBand.top)), y2 = ClampedRound(WorldToPixelY(m_rubberBand.bottom));
  return QRect(QPoint(x1 - grow, std::min(y1, y2) - grow), QPoint(x2 + grow, std::max(y1, y2) + grow))
    .translated(-GetHorizontalPosition(), -GetVerticalPosition());
}

void cDrawWindow::InvalidateRubberBand()
{
  // Left and right both 0 mean no band, which is what SetRubberBand with four zeros leaves behind.
  if (m_rubberBand.left == 0 && m_rubberBand.right == 0)
    return;
  const QRect band = RubberBandScreenRect(8);
  // From the surface's corner, so that the joining line is covered as well.
  m_surface->update(QRect(QPoint(0, 0), band.bottomRight()));
}

void cDrawWindow::SetRubberBand(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
  m_rubberBandWithLine = true;
  InvalidateRubberBand();
  m_rubberBand = cBox(x1, y1, x2, y2);
  InvalidateRubberBand();
}

void cDrawWindow::SetRubberBandBox(const cBox& box, bool withLine)
{
  if (box.IsEmpty())
    return;
  m_rubberBandWithLine = withLine;
  InvalidateRubberBand();
  m_rubberBand = box;
  InvalidateRubberBand();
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
  // Only layers whose bit 0x01 is set are switched on; a requested layer without it stays as it
  // is. Layers outside the set are not touched, and nothing is switched off.
  for (int layer = 1; layer <= 255; ++layer)
    if (layers.Contains(layer) && (table.flags[layer] & 0x01))
      table.flags[layer] |= 0x0F;
  RecomposeLayers();
  // The table was changed first, so the layers are now brought in line with it; SetDrawing goes
  // the other way, from the layers to the table.
  m_drawing->UpdateLayersFromTable();
}
