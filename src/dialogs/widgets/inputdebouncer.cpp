#include "dialogs/widgets/inputdebouncer.h"

InputDebouncer::InputDebouncer(int intervalMs, QObject* parent) : QObject(parent)
{
  timer.setSingleShot(true);
  // A coarse timer may end a little early; the quiet time is a promise.
  timer.setTimerType(Qt::PreciseTimer);
  timer.setInterval(intervalMs);
  connect(&timer, &QTimer::timeout, this, &InputDebouncer::EmitOutputAvailable);
}

void InputDebouncer::Input(const QString& s)
{
  pending = s;
  timer.start();
}

void InputDebouncer::EmitOutputAvailable()
{
  if (!pending.isEmpty())
    emit Output(pending);
}
