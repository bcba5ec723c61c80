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

namespace PopupAnswer {

QAction* FindEntry(const QMenu* menu, const QString& text)
{
  for (QAction* action : menu->actions())
    if (!action->isSeparator() && action->text() == text)
      return action;
  return nullptr;
}

void Step(QStringList texts)
{
  QTimer::singleShot(50, [texts]() {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) {
      ADD_FAILURE() << "no popup for " << texts.first().toStdString();
      return;
    }
    QAction* action = FindEntry(menu, texts.first());
    if (!action) {
      ADD_FAILURE() << "no entry " << texts.first().toStdString();
      // Every open popup goes, so that the code under test returns.
      while (QWidget* open = QApplication::activePopupWidget())
        open->close();
      return;
    }
    menu->setActiveAction(action);
    const bool last = texts.size() == 1;
    QKeyEvent press(QEvent::KeyPress, last ? Qt::Key_Return : Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(menu, &press);
    if (!last)
      Step(texts.mid(1));
  });
}

} // namespace PopupAnswer

void AnswerPopupPath(const QStringList& texts)
{
  if (!texts.isEmpty())
    PopupAnswer::Step(texts);
}
