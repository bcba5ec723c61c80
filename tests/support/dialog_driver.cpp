#include "dialog_driver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QWidget>
#include <gtest/gtest.h>

cModalDriver::cModalDriver(int timeLimitMs) : timeLimitMs(timeLimitMs)
{
  connect(&timer, &QTimer::timeout, this, &cModalDriver::Poll);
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
    openFor.restart();
    return;
  }
  // A dialog that is being shown may leave the top of the stack for a moment; it is
  // driven once it has stayed there for a few polls.
  if (++stablePolls >= 3 && modal != current && !pending && !actions.empty()) {
    current = modal;
    pending = true;
    auto action = std::move(actions.front());
    actions.pop_front();
    ++handled;
    // Run from a timer of its own: an action may open a nested dialog, which this
    // poll must drive as well.
    QPointer<QWidget> target = modal;
    QTimer::singleShot(0, this, [this, action, target]() {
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
    candidate = nullptr;
  }
}

void ClickButton(QWidget* dialog, const QString& text)
{
  for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>())
    if (button->text() == text) {
      button->click();
      return;
    }
  ADD_FAILURE() << "no button " << text.toStdString() << " in " << dialog->windowTitle().toStdString();
}
