// The schematic editor's tool bar of the SPICE simulation: run it, toggle its results,
// place probes, attach a model and set up the sources.
#pragma once

#include "commands/commands.h"
#include "u_ctrl/toolbar.h"

#include <QList>

class cCommandButton;
class cEditorWindow;

class cSimulationMenu : public cToolBar {
  Q_OBJECT
public:
  // The buttons exist, and follow the window, only for a drawing type with the
  // schematic bit (2).
  cSimulationMenu(cEditorWindow* window, int drawingType);

  int GetDrawingType() const { return drawingType; }
  QList<cCommandButton*> GetButtons() const;

public slots:
  // The first button of the code only.
  void SetEnabled(Events CommandCode, bool Enable);
  // The button of the running command is checked, every other one released; nothing
  // changes while a script runs.
  void Update(Events CommandCode);

private:
  int drawingType;
};
