// Records what is written to Qt's message log while it is in scope, instead of
// printing it.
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
  // Every line, of every kind.
  const QStringList& Messages() const;

private:
  QtMessageHandler previous;
};
