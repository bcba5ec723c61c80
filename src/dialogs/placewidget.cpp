/*
 * Works out where top-level windows open and keeps their sizes in the KelvoRc store. Both placing
 * functions estimate the outer size with FrameSize(), choose a corner and let Clamp() pull it onto
 * one screen. PlaceWidgetOnScreen() then moves the window and may shift the shared centre, while
 * CentredPosition() only returns a point. RestoreWidgetSize() and SaveWidgetSize() meet in one
 * text entry per object name, so the name has to be set before either runs.
 */
#include "dialogs/placewidget.h"

#include "dialogs/u_dialog.h"
#include "kelvorc.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QStringList>
#include <QWidget>
#include <algorithm>
#include <climits>

namespace PlaceWidget {
// Where the last window without an anchor was centred; shared by the whole program.
QPoint& LastCentre()
{
  static QPoint centre(0, 0);
  return centre;
}

// The frame a window will get once shown; before that only other windows tell.
QSize FrameSize(const QWidget* window)
{
  const QSize size = window->geometry().size();
  const QSize frame = window->frameGeometry().size();
  // A window that was never shown reports a frame no larger than itself (Qt even
  // takes a pixel off); it has none yet.
  if (frame.width() > size.width() || frame.height() > size.height())
    return frame;
  // Borrows the margins of another visible window: if that one is 800 x 600 in a frame of 808 x
  // 638, a 400 x 300 window counts as 408 x 338.
  for (const QWidget* other : QApplication::topLevelWidgets())
    if (other != window && other->isVisible())
      return size + other->frameGeometry().size() - other->geometry().size();
  return size;
}

QScreen* CursorScreen()
{
  // Null when the cursor lies on no screen. The primary screen can be null too, so callers test
  // the result.
  QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
  return screen ? screen : QGuiApplication::primaryScreen();
}

void Clamp(int& x, int& y, const QSize& size, const QRect& area)
{
  // Right and bottom come first, so a window larger than the area still shows its top left corner.
  // With columns 0 to 1919, a window 400 wide at x 1700 moves to 1519.
  if (x + size.width() > area.right())
    x = area.right() - size.width();
  if (x < area.left())
    x = area.left();
  if (y + size.height() > area.bottom())
    y = area.bottom() - size.height();
  if (y < area.top())
    y = area.top();
  if (y == 0)
    y = 1;
}
}  // namespace PlaceWidget

void PlaceWidgetOnScreen(QWidget* window, bool adjustSize, const QRect& anchor)
{
  if (!window)
    return;
  if (adjustSize)
    window->adjustSize();
  const QSize size = PlaceWidget::FrameSize(window);
  QScreen* screen = PlaceWidget::CursorScreen();
  // Without a screen the area is the window's own rectangle, and Clamp() then yields (0, 1).
  const QRect area = screen ? screen->availableGeometry() : QRect(QPoint(0, 0), size);
  int x = 0;
  int y = 0;
  if (anchor.isValid()) {
    const int roomLeft = anchor.left() - area.left();
    const int roomRight = area.right() - anchor.right();
    const int roomAbove = anchor.top() - area.top();
    const int roomBelow = area.bottom() - anchor.bottom();
    // Ties go right and below.
    const bool left = roomLeft > roomRight;
    const bool above = roomAbove > roomBelow;
    const int sideX = left ? anchor.left() - size.width() : anchor.right();
    const int sideY = above ? anchor.top() - size.height() : anchor.bottom();
    if (std::max(roomLeft, roomRight) >= size.width()) {
      x = sideX;
      y = anchor.top() + (anchor.height() - size.height()) / 2;
    } else if (std::max(roomAbove, roomBelow) >= size.height()) {
      x = anchor.left() + (anchor.width() - size.width()) / 2;
      y = sideY;
    } else {
      x = sideX;
      y = sideY;
    }
    PlaceWidget::Clamp(x, y, size, area);
  } else {
    // A reference, so assigning the cursor position below also moves the centre for the next
    // window.
    QPoint& centre = PlaceWidget::LastCentre();
    for (int pass = 0; pass < 2; ++pass) {
      x = centre.x() - size.width() / 2;
      y = centre.y() - size.height() / 2;
      PlaceWidget::Clamp(x, y, size, area);
      const QPoint cursor = QCursor::pos();
      // The second pass is accepted as it is. A 400 x 300 window tried around (0, 0) with the
      // cursor at (900, 500) ends at (700, 350).
      if (pass > 0 || QRect(QPoint(x, y), size).contains(cursor))
        break;
      centre = cursor;
    }
  }
  window->move(x, y);
}

QPoint CentredPosition(const QWidget* window, const QWidget* over)
{
  if (!window)
    return QPoint(0, 0);
  const QSize size = PlaceWidget::FrameSize(window);
  const QWidget* top = over ? over->window() : nullptr;
  QScreen* screen = top && top->screen() ? top->screen() : PlaceWidget::CursorScreen();
  const QRect area = screen ? screen->availableGeometry() : QRect(QPoint(0, 0), size);
  const QPoint centre = top ? top->frameGeometry().center() : area.center();
  int x = centre.x() - size.width() / 2;
  int y = centre.y() - size.height() / 2;
  PlaceWidget::Clamp(x, y, size, area);
  return QPoint(x, y);
}

void RestoreWidgetSize(QWidget* window, const QSize& defaultSize)
{
  if (!window)
    return;
  QSize size;
  const QString saved = KelvoRc.GetString(window->objectName() + QStringLiteral(".Size"), QString());
  const QStringList parts = saved.split(QLatin1Char(' '), Qt::SkipEmptyParts);
  if (parts.size() >= 2) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize desktop = screen ? screen->virtualSize() : QSize(INT_MAX, INT_MAX);
    // toInt() gives 0 for text that is no number, which the test below rejects. "5000 480" on a
    // 1920 x 1080 desktop becomes 1920 x 480.
    size = QSize(std::min(parts[0].toInt(nullptr, 10), desktop.width()),
                 std::min(parts[1].toInt(nullptr, 10), desktop.height()));
  }
  // A width or height that is no positive number makes the saved size unusable.
  if (size.width() <= 0 || size.height() <= 0)
    size = defaultSize;
  auto* dialog = qobject_cast<cDialog*>(window);
  if (size.isValid()) {
    if (dialog)
      dialog->resize(size);
    else
      window->resize(size);
  } else {
    window->adjustSize();
  }
  // Without this attribute Qt gives a window its natural size when it is first shown, losing the
  // size set here.
  window->setAttribute(Qt::WA_Resized);
}

void SaveWidgetSize(QWidget* window)
{
  // Unnamed windows would all share the key ".Size".
  if (!window || window->objectName().isEmpty())
    return;
  KelvoRc.Set(window->objectName() + QStringLiteral(".Size"),
              QStringLiteral("%1 %2").arg(window->width()).arg(window->height()));
}
