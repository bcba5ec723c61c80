#include "log_capture.h"

namespace LogCaptureState {
QStringList warnings;

void Record(QtMsgType type, const QMessageLogContext&, const QString& text)
{
  if (type == QtWarningMsg)
    warnings << text;
}
}  // namespace LogCaptureState

cLogCapture::cLogCapture()
{
  LogCaptureState::warnings.clear();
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
