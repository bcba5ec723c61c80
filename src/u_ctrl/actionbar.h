// The action bar of an editor window, whose buttons commands enable and disable by
// their codes, and the simulation bar of the schematic editor.
#pragma once

#include "commands/commands.h"
#include "u_ctrl/toolbar.h"

#include <QHash>
#include <QString>

class QAction;
class cEditorWindow;

class cActionBar : public cToolBar {
  Q_OBJECT
public:
  // prefix: the window's settings prefix ("Brd.", "Sch.", "Lbr."); editorBits: 1 board,
  // 2 schematic, 4 library.
  cActionBar(const QString& prefix, cEditorWindow* window, int editorBits);

  // The button of the code; a code without a button is remembered all the same.
  bool IsEnabled(int code) const { return enabled.value(code, false); }
  QAction* GetStopAction() const { return stopAction; }

public slots:
  // Code 9 is the Stop button.
  void SetEnabled(Events code, bool on);

private:
  QHash<int, bool> enabled;
  QAction* stopAction = nullptr;
};

class cSimulationMenu : public cToolBar {
  Q_OBJECT
public:
  cSimulationMenu(const QString& prefix, cEditorWindow* window, int editorBits);
};
