// Answers the program's questions in tests without a box or standard input, and
// records every message shown while it is in scope.
#pragma once

#include "messages.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <deque>

class cMessageAnswers {
public:
  struct Shown {
    int flags;
    QString text;
  };

  cMessageAnswers();
  ~cMessageAnswers();
  cMessageAnswers(const cMessageAnswers&) = delete;
  cMessageAnswers& operator=(const cMessageAnswers&) = delete;

  // Queues the button bit that the next question is answered with. Without a queued
  // answer a question gets the first button it offers (Ok, Yes, Yes to All, No,
  // Cancel, Abort, Retry, Ignore), or 0 when it offers none.
  void Answer(int button) { answers.push_back(button); }

  const QVector<Shown>& Messages() const { return shown; }
  QStringList Texts() const;
  bool Contains(const QString& fragment) const;
  void Clear() { shown.clear(); }

private:
  int Respond(int flags, const QString& text);

  std::deque<int> answers;
  QVector<Shown> shown;
  cMessageHook previous;
};
