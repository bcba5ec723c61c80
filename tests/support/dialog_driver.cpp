/*
 * Answers modal dialogs from a polling timer and sends clicks and keys to widgets. Since a modal
 * dialog runs an event loop of its own, the timer goes on firing inside it, and Poll can hand the
 * next queued action to the dialog on top. Actions are queued before the code that opens the
 * dialogs is called, and they are used up in that order. The free functions serve inside such
 * actions or on plain widgets, and the waiting ones run short event loops until a condition holds.
 */
#include "dialog_driver.h"

#include "dialogs/u_dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>
#include <gtest/gtest.h>

cModalDriver::cModalDriver(int timeLimitMs) : timeLimitMs(timeLimitMs)
{
  connect(&timer, &QTimer::timeout, this, &cModalDriver::Poll);
  // The first poll that sees a dialog only notes it and three more must find it still on top, so
  // an action starts some 15 ms after the dialog appears.
  timer.start(5);
}

cModalDriver::~cModalDriver()
{
  timer.stop();
}

void cModalDriver::Queue(std::function<void(QWidget*)> action)
{
  actions.push_back(std::move(action));
}

void cModalDriver::Poll()
{
  QWidget* modal = QApplication::activeModalWidget();
  if (!modal || !modal->isVisible()) {
    candidate = nullptr;
    return;
  }
  if (modal != candidate) {
    candidate = modal;
    stablePolls = 0;
    // The time limit counts from when this dialog reached the top; after a nested dialog closes,
    // the outer one gets the full limit again.
    openFor.restart();
    return;
  }
  // A dialog that is being shown may leave the top of the stack for a moment; it is
  // driven once it has stayed there for a few polls.
  if (++stablePolls >= 3 && modal != current && !pending && !actions.empty()) {
    current = modal;
    // While an action waits for its timer no other is taken from the queue.
    pending = true;
    auto action = std::move(actions.front());
    actions.pop_front();
    ++handled;
    // Run from a timer of its own: an action may open a nested dialog, which this
    // poll must drive as well.
    QPointer<QWidget> target = modal;
    QTimer::singleShot(0, this, [this, action, target]() {
      // Cleared before the action runs, not after: the action may sit in a nested dialog's event
      // loop, and with the flag still set that dialog would never be driven.
      pending = false;
      if (target)
        action(target);
    });
    return;
  }
  if (openFor.elapsed() > timeLimitMs) {
    ++timedOut;
    ADD_FAILURE() << "modal dialog left open: " << modal->windowTitle().toStdString();
    if (auto* dialog = qobject_cast<QDialog*>(modal))
      dialog->reject();
    else
      modal->close();
    // A dialog that refuses to close counts as new and gets the whole limit again, instead of a
    // failure at the next poll.
    candidate = nullptr;
  }
}

void ClickButton(QWidget* dialog, const QString& text)
{
  // Texts are compared whole, including the "&" of a mnemonic: "OK" does not find "&OK".
  for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>())
    if (button->text() == text) {
      button->click();
      return;
    }
  ADD_FAILURE() << "no button " << text.toStdString() << " in " << dialog->windowTitle().toStdString();
}

QPushButton* FindPushButton(QWidget* page, const QString& text)
{
  for (QPushButton* button : page->findChildren<QPushButton*>())
    if (button->text() == text)
      return button;
  ADD_FAILURE() << "no button " << text.toStdString();
  static QPushButton none;
  return &none;
}

namespace DialogDriver {
void SendKey(QWidget* target, int key, Qt::KeyboardModifiers modifiers, const QString& text)
{
  QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
  QApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
  QApplication::sendEvent(target, &release);
}
}  // namespace DialogDriver

void PressKey(QWidget* target, int key, Qt::KeyboardModifiers modifiers)
{
  // The Enter keys carry the text "\r" as from a keyboard; other keys carry none, so letters are
  // entered with TypeText.
  const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
  DialogDriver::SendKey(target, key, modifiers, enter ? QStringLiteral("\r") : QString());
}

void TypeText(QWidget* target, const QString& text)
{
  for (const QChar c : text) {
    // Qt's key codes of the printable ASCII characters are their upper-case codes.
    const int key = c >= QLatin1Char('a') && c <= QLatin1Char('z') ? c.unicode() - 32 : c.unicode();
    // 'a' (97) is sent with key code 65, the same as 'A'; only the text tells the two apart.
    DialogDriver::SendKey(target, key, Qt::NoModifier, QString(c));
  }
}

bool ProcessEventsUntil(const std::function<bool()>& done, int limitMs)
{
  QElapsedTimer waited;
  waited.start();
  while (!done() && waited.elapsed() < limitMs) {
    // Each round sleeps in an event loop for about 10 ms instead of spinning. The timer belongs to
    // the loop object and cannot fire after it is gone.
    QEventLoop loop;
    QTimer::singleShot(10, &loop, &QEventLoop::quit);
    loop.exec();
  }
  // Asked once more, so a condition met just at the limit still counts; it must therefore bear
  // being evaluated repeatedly.
  return done();
}

void QueuePromptAnswers(cModalDriver& driver, const QStringList& answers, const QString& title)
{
  for (const QString& answer : answers)
    driver.Queue([answer, title](QWidget* dialog) {
      auto* prompt = qobject_cast<cDialog*>(dialog);
      // A failed assertion leaves only this lambda; the dialog stays open until the driver's time
      // limit rejects it.
      ASSERT_NE(prompt, nullptr);
      EXPECT_EQ(prompt->windowTitle(), title);
      if (answer.isEmpty()) {
        prompt->GetCancelButton()->click();
        return;
      }
      prompt->findChild<QLineEdit*>()->setText(answer);
      prompt->GetOkButton()->click();
    });
}

QAbstractButton* WaitForButton(QWidget* dialog, const QString& text, int limitMs)
{
  QPointer<QWidget> guard(dialog);
  QAbstractButton* found = nullptr;
  ProcessEventsUntil(
    [&] {
      // A dialog destroyed during the wait ends it early, with a null result.
      if (!guard)
        return true;
      for (QAbstractButton* button : guard->findChildren<QAbstractButton*>())
        if (button->text() == text && button->isVisibleTo(guard)) {
          found = button;
          return true;
        }
      return false;
    },
    limitMs);
  return found;
}
