#include "popup_answer.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>

#include <gtest/gtest.h>

void AnswerPopup(int actionIndex)
{
  QTimer::singleShot(50, [actionIndex]() {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) {
      ADD_FAILURE() << "no popup";
      return;
    }
    if (actionIndex >= 0)
      menu->setActiveAction(menu->actions()[actionIndex]);
    QKeyEvent press(QEvent::KeyPress, actionIndex >= 0 ? Qt::Key_Return : Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(menu, &press);
  });
}
