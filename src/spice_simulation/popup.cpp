#include "spice_simulation/popup.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>

cPopup::cPopup(QWidget* parent) : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint) {}

void cPopup::ShowAt(QPoint p)
{
  if (!MayShow())
    return;
  move(p);
  show();
}

QRect cPopup::PlaceOnScreen() const
{
  QRect frame = frameGeometry();
  const QScreen* screen = QGuiApplication::screenAt(pos());
  if (!screen)
    screen = QGuiApplication::primaryScreen();
  const QRect area = screen ? screen->geometry() : frame;
  if (area.contains(frame))
    return frame;
  if (frame.top() < area.top())
    frame.translate(0, frame.height());
  else if (frame.bottom() > area.bottom())
    frame.translate(0, -frame.height());
  if (frame.left() < area.left())
    frame.translate(frame.width(), 0);
  else if (frame.right() > area.right())
    frame.translate(-frame.width(), 0);
  return frame;
}

void cPopup::showEvent(QShowEvent* event)
{
  move(PlaceOnScreen().topLeft());
  QWidget::showEvent(event);
}

void cPopup::closeEvent(QCloseEvent* event)
{
  QWidget::closeEvent(event);
  if (event->isAccepted())
    emit Closed();
}
