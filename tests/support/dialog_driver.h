// Drives the modal dialogs that code under test opens, so that no test waits for a
// user: each queued action runs once on the next modal dialog shown, from inside that
// dialog's event loop. A modal dialog that is still open after the time limit is
// rejected and the test fails.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <deque>
#include <functional>

class QWidget;

class cModalDriver : public QObject {
public:
  explicit cModalDriver(int timeLimitMs = 10000);
  ~cModalDriver() override;
  cModalDriver(const cModalDriver&) = delete;
  cModalDriver& operator=(const cModalDriver&) = delete;

  void Queue(std::function<void(QWidget* dialog)> action);
  // The number of dialogs an action was run on.
  int Handled() const { return handled; }
  // Dialogs that stayed open too long and were rejected.
  int TimedOut() const { return timedOut; }

private:
  void Poll();

  QTimer timer;
  QElapsedTimer openFor;
  // The modal dialog on top and for how many polls it has been there; the last one
  // an action was run on.
  QPointer<QWidget> candidate;
  int stablePolls = 0;
  QPointer<QWidget> current;
  bool pending = false;
  std::deque<std::function<void(QWidget*)>> actions;
  int timeLimitMs;
  int handled = 0;
  int timedOut = 0;
};

// Clicks the dialog's button that shows this text.
void ClickButton(QWidget* dialog, const QString& text);

// The page's push button that shows this text; a failure and a stand-in button when
// there is none, so the test goes on to tell what else is wrong.
class QPushButton;
QPushButton* FindPushButton(QWidget* page, const QString& text);

// Answers a run of the kit's text prompts of the title, one a dialog: a text is typed
// and taken with OK, an empty one cancels.
void QueuePromptAnswers(cModalDriver& driver, const QStringList& answers, const QString& title);

// Sends a key press and release to the widget as the keyboard would: an ignored
// press travels on to the parents.
void PressKey(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// Types the text one character at a time.
void TypeText(QWidget* target, const QString& text);

// Processes events until the condition holds or the limit has passed, and answers the
// condition: a busy machine runs timers late, never early, so a test waits for what a
// timer does instead of for a fixed time.
bool ProcessEventsUntil(const std::function<bool()>& done, int limitMs = 10000);

// The button of the dialog that shows this text and can be seen, once there is one
// (null after the limit).
class QAbstractButton;
QAbstractButton* WaitForButton(QWidget* dialog, const QString& text, int limitMs = 10000);
