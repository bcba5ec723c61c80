// Records the warnings written to Qt's message log while it is in scope, instead of
// printing them.
#pragma once

#include <QStringList>
#include <QtGlobal>

class cLogCapture {
public:
  cLogCapture();
  ~cLogCapture();
  cLogCapture(const cLogCapture&) = delete;
  cLogCapture& operator=(const cLogCapture&) = delete;

  const QStringList& Warnings() const;

private:
  QtMessageHandler previous;
};
