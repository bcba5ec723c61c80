// Ends what a test of the control panel opened: its editor windows, which take their
// floating panels with them, then the panel itself.
#pragma once

#include "dialogs/u_text.h"
#include "editor/editorwindow.h"
#include "UI/ControlPanel/u_panel.h"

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

// Ends the text windows a test opened, dropping what was typed into them.
inline void CloseTextWindows()
{
  QList<QPointer<cTextWindow>> texts;
  for (QWidget* window : QApplication::topLevelWidgets())
    if (auto* text = qobject_cast<cTextWindow*>(window))
      texts << text;
  for (const QPointer<cTextWindow>& text : texts)
    if (text) {
      text->GetEditor()->document()->setModified(false);
      delete text.data();
    }
}
