// Stands in for the process's standard streams while in scope: the bytes written to
// standard error are collected, and standard input reads given bytes instead of the
// terminal or whatever the test run was given.
#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

class cStderrCapture {
public:
  cStderrCapture();
  ~cStderrCapture();
  cStderrCapture(const cStderrCapture&) = delete;
  cStderrCapture& operator=(const cStderrCapture&) = delete;

  // What was written so far; ends the capture.
  QByteArray Text();

private:
  void Restore();
  QTemporaryDir dir;
  QString file;
  int saved = -1;
};

class cStdinFeed {
public:
  explicit cStdinFeed(const QByteArray& input);
  ~cStdinFeed();
  cStdinFeed(const cStdinFeed&) = delete;
  cStdinFeed& operator=(const cStdinFeed&) = delete;

private:
  QTemporaryDir dir;
  int saved = -1;
};
