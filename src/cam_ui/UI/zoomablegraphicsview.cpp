/*
 * Tracks a zoom level next to the view's transform and keeps the two in step. Wheel, pinch and the
 * zoom slots all end in Zoom(), which trims the factor to the limits before scaling. ZoomFit()
 * sets the scale that level 1 stands for, so it belongs after a change of scene or view size.
 */
#include "cam_ui/UI/zoomablegraphicsview.h"

#include "kelvoassert.h"

#include <QByteArray>
#include <QContextMenuEvent>
#include <QGestureEvent>
#include <QList>
#include <QPinchGesture>
#include <QVariant>
#include <QWheelEvent>

namespace {

constexpr float MinimumZoomLevel = 1.0f;
constexpr float MaximumZoomLevel = 5.0f;
constexpr float DefaultZoomStep = 0.1f;
// One standard notch of a mouse wheel, in eighths of a degree.
constexpr int WheelNotch = 120;
// The wheel's step is fixed; the step of the slots does not apply to it.
constexpr float WheelZoomStep = 0.1f;

} // namespace

// The cast selects the base constructor that takes a parent widget; a bare null would also fit the
// one that takes a scene.
cZoomableGraphicsView::cZoomableGraphicsView(QGraphicsView* placeholder)
    : QGraphicsView(static_cast<QWidget*>(nullptr))
{
  if (placeholder) {
    // These are just the properties added at run time with setProperty; declared ones such as the
    // object name are not copied.
    const QList<QByteArray> names = placeholder->dynamicPropertyNames();
    for (const QByteArray& name : names)
      setProperty(name.constData(), placeholder->property(name.constData()));
  }
  SetUp();
}

cZoomableGraphicsView::cZoomableGraphicsView(QWidget* parent) : QGraphicsView(parent)
{
  SetUp();
}

void cZoomableGraphicsView::SetUp()
{
  setMouseTracking(true);
  grabGesture(Qt::PinchGesture);
  // Wheel events arrive at the viewport rather than at the view, hence the filter there.
  viewport()->installEventFilter(this);
  setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
  setDragMode(QGraphicsView::ScrollHandDrag);
  SetZoomInOutFactor(DefaultZoomStep);
  zoomLevel = MinimumZoomLevel;
}

void cZoomableGraphicsView::ZoomFit()
{
  // Fitting replaces the old scale instead of adding to it, so the level can restart at 1. Without
  // a scene just the level is reset.
  if (scene())
    fitInView(sceneRect(), Qt::KeepAspectRatio);
  zoomLevel = MinimumZoomLevel;
}

void cZoomableGraphicsView::ZoomIn()
{
  Zoom(1.0f + zoomStep);
}

void cZoomableGraphicsView::ZoomOut()
{
  Zoom(1.0f - zoomStep);
}

void cZoomableGraphicsView::Zoom(float ZoomLevel)
{
  float factor = ZoomLevel;
  float level = zoomLevel * factor;
  if (level > MaximumZoomLevel) {
    // At level 4.8 a factor of 1.1 would reach 5.28, so it is cut to 5 / 4.8, about 1.04, and the
    // level lands exactly on the limit.
    factor = MaximumZoomLevel / zoomLevel;
    level = MaximumZoomLevel;
  } else if (level < MinimumZoomLevel) {
    // A zero or negative factor, as from ZoomOut with a step of 1 or more, also ends here and
    // returns to level 1.
    factor = MinimumZoomLevel / zoomLevel;
    level = MinimumZoomLevel;
  }
  scale(factor, factor);
  zoomLevel = level;
}

void cZoomableGraphicsView::SetZoomInOutFactor(float ZoomFactor)
{
  // Written as a negated comparison so that NaN is reported too.
  if (!(ZoomFactor >= 0))
    ReportAssertion(QStringLiteral("ZoomFactor>=0"), QString::fromLatin1(KELVO_SOURCE_FILE), __LINE__);
  zoomStep = ZoomFactor;
}

void cZoomableGraphicsView::SetZoomInOutFactor()
{
  SetZoomInOutFactor(DefaultZoomStep);
}

bool cZoomableGraphicsView::eventFilter(QObject* watched, QEvent* event)
{
  if (watched == viewport() && event->type() == QEvent::Wheel) {
    const QPoint delta = static_cast<QWheelEvent*>(event)->angleDelta();
    // High-resolution wheels and touch pads send fractions of a notch; they scroll.
    if (delta.x() == 0 && delta.y() % WheelNotch == 0) {
      setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
      // One notch up gives 1.1 and one down 0.9; the factors multiply, so up and then down leaves
      // 0.99 of the scale unless a limit steps in.
      Zoom(1.0f + WheelZoomStep * float(delta.y()) / float(WheelNotch));
    }
  }
  // The viewport handles the wheel as well.
  return QGraphicsView::eventFilter(watched, event);
}

bool cZoomableGraphicsView::event(QEvent* event)
{
  if (event->type() == QEvent::Gesture) {
    auto* gesture = static_cast<QGestureEvent*>(event);
    if (auto* pinch = static_cast<QPinchGesture*>(gesture->gesture(Qt::PinchGesture))) {
      // The factor is the change since the previous pinch event, so it can be applied to the
      // current level directly.
      Zoom(float(pinch->scaleFactor()));
      gesture->accept(pinch);
      return true;
    }
  }
  return QGraphicsView::event(event);
}

void cZoomableGraphicsView::contextMenuEvent(QContextMenuEvent* event)
{
  // The base class is not called, so the scene and its items do not receive the event.
  emit ContextMenuEvent(event);
}
