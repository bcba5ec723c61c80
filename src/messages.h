// The one message service of the program: message boxes, their console forms and
// the fatal stop.
#pragma once

#include <QString>
#include <functional>

// Flags word of a message: one kind bit, the modifier bit and the buttons offered.
// The button bits are those of QMessageBox::StandardButton, so that the pressed
// button can be returned as its bit.
enum : int {
  mkInfo = 0x1,
  mkWarning = 0x2,
  mkError = 0x4,
  mkSecondIsDefault = 0x8,
  mbOk = 0x400,
  mbYes = 0x4000,
  mbYesToAll = 0x8000,
  mbNo = 0x10000,
  mbAbort = 0x40000,
  mbRetry = 0x80000,
  mbIgnore = 0x100000,
  mbCancel = 0x400000,
};

int ShowMessage(int flags, const QString& text, bool richText = false);
int ShowError(const QString& text);
bool ConfirmWarning(const QString& text);
[[noreturn]] void Abort(const QString& text);

// Tests answer questions through this hook instead of a box or standard input: it
// gets the flags word and the full text and returns the bit of the chosen button.
using cMessageHook = std::function<int(int flags, const QString& text)>;
// Installs the hook (an empty one removes it) and returns the one it replaces.
cMessageHook SetMessageHook(cMessageHook hook);
