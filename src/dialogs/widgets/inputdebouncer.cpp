#include "dialogs/widgets/inputdebouncer.h"

InputDebouncer::InputDebouncer(int intervalMs, QObject* parent) : QObject(parent)
{
  timer.setSingleShot(true);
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
