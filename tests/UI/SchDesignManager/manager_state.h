// What the schematic design manager tests keep and share: the process-wide options and
// the dock state that windows store when they close (and the next ones restore), put
// back as found; and the commands an editor window has queued.
#pragma once

#include "UI/SchDesignManager/showrowsindesign.h"
#include "commands/commands.h"
#include "editor/editorwindow.h"
#include "kelvorc.h"

#include <QString>
#include <QStringList>

// A test that changes a manager's mode, options or view starts from and leaves the
// defaults.
struct tDefaultDockState {
  tDefaultDockState() { Drop(); }
  ~tDefaultDockState() { Drop(); }
  static void Drop() { KelvoRc.RemoveWithPrefix(QStringLiteral("Window.Sch.Dock.DesignManagerView.")); }
};

// The schematic managers' options as a test found them, put back afterwards.
struct tKeptOptions {
  bool select = SelectInDesignEnabled;
  bool zoom = ZoomToSelectionEnabled;
  ~tKeptOptions()
  {
    SelectInDesignEnabled = select;
    ZoomToSelectionEnabled = zoom;
  }
};

// Each queued entry as its code and text.
inline QStringList QueuedEntries(cEditorWindow* window)
{
  QStringList entries;
  const CommandQueue& queue = window->GetQueue();
  for (int i = 0; i < queue.Count(); ++i)
    entries << QStringLiteral("%1:%2").arg(queue.At(i)->code).arg(queue.At(i)->GetText());
  return entries;
}
