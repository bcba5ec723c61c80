/*
 * Qt's message handler is a plain function with no object behind it, so the lines go to
 * namespace-level lists shared by every capture: a new capture clears them, and they outlast its
 * scope.
 */
#include "log_capture.h"

namespace LogCaptureState {
QStringList warnings;
QStringList messages;

void Record(QtMsgType type, const QMessageLogContext&, const QString& text)
{
  messages << text;
  if (type == QtWarningMsg)
    warnings << text;
}
}  // namespace LogCaptureState

cLogCapture::cLogCapture()
{
  LogCaptureState::warnings.clear();
  LogCaptureState::messages.clear();
  previous = qInstallMessageHandler(LogCaptureState::Record);
}

cLogCapture::~cLogCapture()
{
  qInstallMessageHandler(previous);
}

const QStringList& cLogCapture::Warnings() const
{
  return LogCaptureState::warnings;
}

const QStringList& cLogCapture::Messages() const
{
  return LogCaptureState::messages;
}
