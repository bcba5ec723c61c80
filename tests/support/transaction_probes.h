// Transactions that do what a test tells them, for the tests of sequences, the
// transaction manager and the windows that wait for transactions.
#pragma once

#include "operations/async/networktransaction.h"

#include <QList>
#include <QString>
#include <QTimer>
#include <QVariant>

// Runs a script: the progress steps it reports, then its ending. An ending of Wait
// leaves it running until Finish; Cancel ends a running one with Canceled unless it was
// told that it has nothing in flight (as a transaction waiting between two requests).
class tScriptedTransaction : public cTransaction {
  Q_OBJECT
public:
  enum eEnding { Succeed, Failure, Wait };

  tScriptedTransaction(int start, int end, eEnding ending = Succeed, const QString& failure = QString())
    : ending(ending), failure(failure)
  {
    SetStartProgress(start);
    SetEndProgress(end);
    steps << end;
  }

  QList<int> steps;
  // Ends inside Start instead of from the event loop.
  bool synchronous = false;
  bool nothingInFlight = false;
  QVariant result;
  int starts = 0;
  int cancels = 0;
  bool running = false;

  void Start() override
  {
    ++starts;
    running = true;
    if (ending == Wait)
      return;
    if (synchronous)
      Run();
    else
      QTimer::singleShot(0, this, [this] { Run(); });
  }
  void Cancel() override
  {
    ++cancels;
    if (!running || nothingInFlight)
      return;
    running = false;
    emit Canceled();
  }
  QVariant GetResult() override { return result; }
  // Ends a waiting one as its script says.
  void Finish(eEnding how)
  {
    ending = how;
    Run();
  }
  void SetProgress(int value) { currentProgress = value; }

private:
  void Run()
  {
    if (!running)
      return;
    for (int step : steps) {
      currentProgress = step;
      emit Step(step);
    }
    running = false;
    if (ending == Failure)
      emit Fail(failure);
    else
      emit Success();
  }

  eEnding ending;
  QString failure;
};
