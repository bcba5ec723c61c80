/*
 * Places a popup before it becomes visible. ShowAt moves first, because showEvent picks the screen
 * from the position and flips the frame there.
 */
#include "spice_simulation/popup.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>

cPopup::cPopup(QWidget* parent) : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint) {}

void cPopup::ShowAt(QPoint p)
{
  if (!CanShow())
    return;
  move(p);
  show();
}

void cPopup::KeepOnScreen(const QRect& screenRect)
{
  QRect frame = frameGeometry();
  // On a screen 1080 high, a frame 200 high at top 1000 has its bottom at 1199, past 1079, and
  // moves up to 800.
  if (frame.top() < screenRect.top())
    frame.translate(0, frame.height());
  else if (frame.bottom() > screenRect.bottom())
    frame.translate(0, -frame.height());
  if (frame.left() < screenRect.left())
    frame.translate(frame.width(), 0);
  else if (frame.right() > screenRect.right())
    frame.translate(-frame.width(), 0);
  move(frame.topLeft());
}

void cPopup::showEvent(QShowEvent* event)
{
  const QScreen* screen = QGuiApplication::screenAt(pos());
  // A position outside all screens falls back to the primary one.
  if (!screen)
    screen = QGuiApplication::primaryScreen();
  if (screen) {
    const QRect area = screen->geometry();
    // Touching an edge counts as leaving the screen here; the flip itself then only
    // happens for the edges the frame crosses.
    if (!area.contains(frameGeometry(), true))
      KeepOnScreen(area);
  }
  QWidget::showEvent(event);
}

void cPopup::closeEvent(QCloseEvent* event)
{
  QWidget::closeEvent(event);
  // Listeners hear of a close only once the base handler has left it accepted.
  if (event->isAccepted())
    emit Closed();
}
