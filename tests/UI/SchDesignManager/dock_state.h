// The schematic windows store their design manager's state when they close, and the
// next windows restore it: a test that changes the manager's mode, options or view
// starts from and leaves the defaults.
#pragma once

#include "kelvorc.h"

#include <QString>

struct tDefaultDockState {
  tDefaultDockState() { Drop(); }
  ~tDefaultDockState() { Drop(); }
  static void Drop() { KelvoRc.RemoveWithPrefix(QStringLiteral("Window.Sch.Dock.DesignManagerView.")); }
};
