// Ends what a test of the control panel opened: its editor windows, which take their
// floating panels with them, then the panel itself.
#pragma once

#include "editor/editorwindow.h"
#include "u_panel.h"

#include <QApplication>
#include <QList>
#include <QPointer>
#include <QWidget>

inline void CloseEditorWindowsAndPanel()
{
  QList<QPointer<cEditorWindow>> editors;
  for (QWidget* window : QApplication::topLevelWidgets())
    if (auto* editor = qobject_cast<cEditorWindow*>(window))
      editors << editor;
  qDeleteAll(editors);
  if (cControlPanel::Existing())
    delete cControlPanel::Existing();
}
