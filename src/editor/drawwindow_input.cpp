// How the canvas takes the mouse: presses, releases and moves become queue entries
// of the editor window, the middle button (or Ctrl) pans, and the pointer shows as a
// cursor shape or the large crosshair, with a tip beside it when a command asks.
#include "editor/drawwindow.h"

#include "commands/commands.h"
#include "cstools.h"
#include "editor/editorwindow.h"
#include "kelvorc.h"
#include "model/o_drawin.h"

#include <QApplication>
#include <QCursor>
#include <QDesktopWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QStyle>
#include <QTextDocument>
#include <QToolTip>

#include <cstdlib>

// ---- Mouse ----

void cDrawWindow::EmitMouseEvent(QMouseEvent* event, const QPoint& surfacePosition)
{
  // The entry carries two positions: the copied event holds the pixel on the surface, while x and
  // y have the scroll position added. With the view scrolled by 250, surface x 100 becomes 350.
  const int x = surfacePosition.x() + GetHorizontalPosition();
  const int y = surfacePosition.y() + GetVerticalPosition();
  const QMouseEvent copy(event->type(), QPointF(surfacePosition), event->windowPos(), event->screenPos(),
                         event->button(), event->buttons(), event->modifiers(), event->source());
  auto* entry = new cEvent(copy, x, y);
  entry->flags = uint32_t(event->modifiers());
  entry->extra = 0;
  // The entry travels as a bare pointer and belongs to whoever receives the signal, so no more
  // than one connected slot may delete it.
  if (receivers(SIGNAL(MouseEvent(cEvent*))) == 0) {
    // Nobody takes the entry over.
    delete entry;
    return;
  }
  emit MouseEvent(entry);
}

void cDrawWindow::mousePressEvent(QMouseEvent* event)
{
  const Qt::MouseButton button = event->button();
  if (button != Qt::LeftButton && button != Qt::RightButton && button != Qt::MiddleButton) {
    event->ignore();
    return;
  }
  // The press just clears the pan state; m_panning comes on with the first move made while the
  // button is held. A middle click without a move therefore sends its release like the other
  // buttons.
  if (button == Qt::MiddleButton) {
    m_panning = false;
    m_panDistance = 0;
  }
  m_lastGlobalMouse = event->globalPos();
  EmitMouseEvent(event, m_surface->mapFrom(this, event->pos()));
  event->accept();
}

void cDrawWindow::mouseDoubleClickEvent(QMouseEvent* event)
{
  EmitMouseEvent(event, m_surface->mapFrom(this, event->pos()));
  event->accept();
}

void cDrawWindow::mouseMoveEvent(QMouseEvent* event)
{
  const QPoint position = m_surface->mapFromGlobal(event->globalPos());
  if (event->buttons() & Qt::MiddleButton)
    m_panning = true;
  const bool ctrlPanning = CachedOptions.useCtrlForPanning;
  // With the Ctrl option the key alone pans, with no button held, and m_panning has no say here.
  const bool pan = ctrlPanning ? (event->modifiers() & Qt::ControlModifier) != 0 : m_panning;
  const QRect surface(0, 0, GetSurfaceWidth(), GetSurfaceHeight());
  if (pan) {
    // A move from (500, 300) to (507, 296) on the screen scrolls by 7 and -4 and adds 11 to
    // m_panDistance.
    const QPoint delta = event->globalPos() - m_lastGlobalMouse;
    // The crosshair takes its new place before the scroll, so that the comparison further down
    // normally finds it unchanged and makes no second update.
    if (m_largeCursor)
      m_crosshairPosition = m_surface->mapFrom(this, event->pos());
    ScrollBy(delta.x(), delta.y(), true);
    m_panDistance += std::abs(delta.x()) + std::abs(delta.y());
  } else if (surface.contains(position)) {
    SetCursorPosition(position.x() + GetHorizontalPosition(), position.y() + GetVerticalPosition(), true);
    EmitMouseEvent(event, position);
  } else {
    m_cursorInside = false;
  }
  if (m_largeCursor && position != m_crosshairPosition) {
    // Both places are updated, with the field changed in between, so that the old lines vanish
    // when the new ones appear.
    UpdateCrossLines(m_crosshairPosition, 0);
    m_crosshairPosition = position;
    if (m_surface->cursor().shape() != Qt::SizeAllCursor)
      m_surface->setCursor(Qt::BlankCursor);
    UpdateCrossLines(m_crosshairPosition, 0);
  }
  // Kept on every move, panning or not, so that a pan begun with Ctrl starts from the latest
  // position. It has to follow the code above, which still needs the previous one.
  m_lastGlobalMouse = event->globalPos();
  event->accept();
}

void cDrawWindow::mouseReleaseEvent(QMouseEvent* event)
{
  if (m_panning) {
    m_panning = false;
    // Travel adds up without its sign: 6 pixels right and 6 back make 12, and the release is
    // swallowed as the end of a pan. Up to 10 it still goes out as a click.
    if (!CachedOptions.useCtrlForPanning && m_panDistance > 10) {
      event->accept();
      return;
    }
  }
  const QPoint position = m_surface->mapFrom(this, event->pos());
  if (QRect(0, 0, GetSurfaceWidth(), GetSurfaceHeight()).contains(position))
    EmitMouseEvent(event, position);
  event->accept();
}

void cDrawWindow::leaveEvent(QEvent* event)
{
  // The blank cursor belongs to the crosshair; mouseMoveEvent sets it again once the pointer moves
  // over the canvas.
  if (m_largeCursor && m_surface->cursor().shape() != Qt::SizeAllCursor)
    m_surface->setCursor(Qt::ArrowCursor);
  m_cursorInside = false;
  QWidget::leaveEvent(event);
}

// The drag events go straight to the window's handlers: sent through the application,
// a drop would return to the widget that took the drag enter, this canvas, for ever.
void cDrawWindow::dragEnterEvent(QDragEnterEvent* event)
{
  // QObject declares event() public where QWidget has it protected, hence the cast; the call is
  // virtual and still reaches the target's own handler.
  if (m_dropTarget)
    static_cast<QObject*>(m_dropTarget)->event(event);
  else
    event->ignore();
}

void cDrawWindow::dropEvent(QDropEvent* event)
{
  if (m_dropTarget)
    static_cast<QObject*>(m_dropTarget)->event(event);
  else
    event->ignore();
}

// ---- Cursor ----

void cDrawWindow::ApplyCursor()
{
  m_surface->setCursor(Qt::CursorShape(m_cursorShape));
}

void cDrawWindow::SetCursorShape(int shape)
{
  // The blank shape stands for the normal cursor.
  if (shape == int(Qt::BlankCursor))
    shape = m_largeCursor ? int(Qt::BlankCursor) : int(Qt::CrossCursor);
  m_cursorShape = shape;
  ApplyCursor();
}

// m_largeCursor has to be set before SetCursorShape, which reads it to decide whether blank stays
// blank or becomes the cross. The lines are updated before and after, since either the old or the
// new state may show them.
void cDrawWindow::SetLargeCursor(bool on)
{
  UpdateCrossLines(m_crosshairPosition, 0);
  m_largeCursor = on;
  if (on) {
    const QPoint pointer = m_surface->mapFromGlobal(QCursor::pos());
    if (m_surface->rect().contains(pointer))
      m_crosshairPosition = pointer;
  }
  SetCursorShape(on ? int(Qt::BlankCursor) : int(Qt::CrossCursor));
  UpdateCrossLines(m_crosshairPosition, 0);
}

void cDrawWindow::GetCoordinateTexts(int x, int y, QString& coordinates, QString& relative, int flags) const
{
  coordinates.clear();
  relative.clear();
  if (!m_drawing)
    return;
  int32_t px = PixelToWorldX(x), py = PixelToWorldY(y);
  const cGridSnap& snap = m_drawing->GetSettings().GetGridSnap();
  // Snapping comes before both texts, so they are formatted from the same point.
  snap.SnapPoint(px, py, flags);
  coordinates = snap.FormatPosition(px, py, flags);
  const int multiple = m_drawing->GetGrid().GetMultiple();
  // A multiple of 4 puts "4x " before the position; a multiple of 1 adds nothing.
  if (multiple > 1)
    coordinates = QStringLiteral("%1x ").arg(multiple) + coordinates;
  if (m_markShown)
    relative = snap.FormatPolar(px, py, m_markX, m_markY, flags);
}

// One label is kept and given new text while the pointer is over the canvas. An empty text, or a
// pointer elsewhere, takes it away.
void cDrawWindow::ShowPointerTip(const QString& text)
{
  if (!text.isEmpty() && underMouse()) {
    if (m_tipLabel)
      m_tipLabel->SetTipText(text);
    else
      m_tipLabel = new cTipLabel(text, this);
    m_tipLabel->PlaceTip();
    return;
  }
  if (m_tipLabel) {
    m_tipLabel->close();
    // Deletion waits for the event loop, in case the label is still handling an event; the cleared
    // pointer makes the next call build a new one.
    m_tipLabel->deleteLater();
    m_tipLabel = nullptr;
  }
}

// ---- Tip label ----

cTipLabel::cTipLabel(const QString& text, QWidget* widget)
    : QLabel(nullptr, Qt::ToolTip | Qt::BypassGraphicsProxyWidget), m_widget(widget)
{
  setForegroundRole(QPalette::ToolTipText);
  setBackgroundRole(QPalette::ToolTipBase);
  setPalette(QToolTip::palette());
  setMargin(1 + style()->pixelMetric(QStyle::PM_ToolTipLabelFrameWidth, nullptr, this));
  setFrameStyle(QFrame::NoFrame);
  setAlignment(Qt::AlignLeft);
  setIndent(1);
  setMouseTracking(true);
  setWindowOpacity(style()->styleHint(QStyle::SH_ToolTipLabel_Opacity, nullptr, this) / 255.0);
  // The filter sits on the application because the events that end the tip reach other objects
  // than the label.
  qApp->installEventFilter(this);
  SetTipText(text);
}

cTipLabel::~cTipLabel()
{
  qApp->removeEventFilter(this);
}

void cTipLabel::SetTipText(const QString& text)
{
  setWordWrap(Qt::mightBeRichText(text));
  setText(text);
  QSize size = sizeHint() + QSize(1, 0);
  const QFontMetrics metrics(font());
  if (metrics.descent() == 2 && metrics.ascent() > 10)
    size.rheight() += 1;
  resize(size);
}

void cTipLabel::PlaceTip()
{
  PlaceTipAt(QCursor::pos());
}

void cTipLabel::PlaceTipAt(const QPoint& pointer)
{
  QPoint position = pointer + QPoint(2, 21);
  const QScreen* screen = QGuiApplication::screenAt(position);
  if (!screen && m_widget)
    screen = m_widget->screen();
  if (!screen)
    screen = QGuiApplication::primaryScreen();
  const QRect area = screen ? screen->geometry() : QRect(0, 0, 1 << 16, 1 << 16);
  // A tip that would cross the right edge flips to the pointer's left. On a screen 1920 wide,
  // pointer x 1900 and width 100 give 1902, then 1798, so the tip ends 2 pixels before the
  // pointer.
  if (position.x() + width() > area.x() + area.width())
    position.rx() -= 4 + width();
  if (position.y() + height() > area.y() + area.height())
    position.ry() -= 24 + height();
  if (position.y() < area.y())
    position.setY(area.y());
  // The order of these corrections decides for a tip larger than the screen: its left edge is kept
  // in view across, its bottom edge down.
  if (position.x() + width() > area.x() + area.width())
    position.setX(area.x() + area.width() - width());
  if (position.x() < area.x())
    position.setX(area.x());
  if (position.y() + height() > area.y() + area.height())
    position.setY(area.y() + area.height() - height());
  move(position);
  show();
}

bool cTipLabel::eventFilter(QObject* watched, QEvent* event)
{
  Q_UNUSED(watched);
  switch (event->type()) {
  case QEvent::Leave:
  case QEvent::WindowActivate:
  case QEvent::WindowDeactivate:
    // Closing hides the label without deleting it, so PlaceTip can show it again.
    close();
    break;
  default:
    break;
  }
  return false;
}
