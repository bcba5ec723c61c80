#include "dialogs/placewidget.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

void PlaceWidgetOnScreen(QWidget* window, bool adjustSize, const QRect& saved)
{
  if (!window)
    return;
  if (adjustSize)
    window->adjustSize();
  if (saved.isValid()) {
    window->setGeometry(saved);
    return;
  }
  QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
  if (!screen)
    return;
  QRect frame = window->frameGeometry();
  frame.moveCenter(screen->availableGeometry().center());
  window->move(frame.topLeft());
}
