// Counts the program's beeps while in scope. The bell is switched on for the scope;
// without a visible screen it rings as a BEL character on standard error, which is
// caught here instead of reaching the test's output.
#pragma once

#include "scoped_setting.h"
#include "std_streams.h"

#include <QByteArray>

#include <memory>

class cBeepCount {
public:
  cBeepCount() : errors(std::make_unique<cStderrCapture>()) {}
  cBeepCount(const cBeepCount&) = delete;
  cBeepCount& operator=(const cBeepCount&) = delete;

  // The beeps so far; counting goes on.
  int Count()
  {
    written += errors->Text();
    errors = std::make_unique<cStderrCapture>();
    return written.count('\a');
  }

private:
  cScopedSetting bell{"Option.Beep", "1"};
  std::unique_ptr<cStderrCapture> errors;
  QByteArray written;
};
