/*
 * Answers a menu from a timer, because the code that opens the menu waits in the menu's own event
 * loop, where timers still fire. So the watch has to be set up before that code is called. Answers
 * are key events sent to the menu that WhenPopupOpens finds.
 */
#include "popup_answer.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

QPointer<QTimer> WhenPopupOpens(std::function<void(QMenu*)> act, const QMenu* notThis, int timeoutMs)
{
  auto* poll = new QTimer(qApp);
  auto clock = std::make_shared<QElapsedTimer>();
  clock->start();
  poll->setInterval(5);
  QObject::connect(poll, &QTimer::timeout, poll, [poll, clock, act, notThis, timeoutMs]() {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (menu && menu != notThis) {
      // The watch ends before act runs, since act may turn the event loop itself and this timer
      // would then fire again.
      poll->stop();
      poll->deleteLater();
      act(menu);
    } else if (clock->elapsed() > timeoutMs) {
      poll->stop();
      poll->deleteLater();
      ADD_FAILURE() << "no popup opened";
    }
  });
  poll->start();
  return poll;
}

void AnswerPopup(int actionIndex)
{
  WhenPopupOpens([actionIndex](QMenu* menu) {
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

// Answers one level and leaves the remaining texts to a new watch. This menu goes along as parent,
// so that the new watch passes over it until the submenu is the active popup. For {"A", "B"}:
// Right on A, then Return on B.
void Step(QStringList texts, const QMenu* parent = nullptr)
{
  WhenPopupOpens([texts](QMenu* menu) {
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
      Step(texts.mid(1), menu);
  }, parent);
}

} // namespace PopupAnswer

void AnswerPopupPath(const QStringList& texts)
{
  if (!texts.isEmpty())
    PopupAnswer::Step(texts);
}
