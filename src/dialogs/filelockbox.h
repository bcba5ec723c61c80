// The "File locking" box that text and editor windows show when the lock of a file
// they opened is held by another user or cannot be made.
#pragma once

#include <QString>

class QWidget;

enum eFileLockAnswer : int {
  flaIgnore = 0,
  flaRetry = 1,
  flaSaveAs = 2,
  flaDeleteLock = 3,
  // No button the box offers: an internal error.
  flaUnexpected = 4,
};

// The text is shown selectable, with links that open; "Delete lock" is offered only
// with offerDelete. "Save as..." is the default button, and closing the box answers
// "Ignore".
int RunFileLockBox(QWidget* parent, const QString& text, bool offerDelete);
