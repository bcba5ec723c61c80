#include "u_ctrl/actionbar.h"

#include "commands/commands.h"
#include "editor/editorwindow.h"
#include "kelvoassert.h"

#include <QAction>

cActionBar::cActionBar(const QString& prefix, cEditorWindow* window, int editorBits)
  : cToolBar(TR("Action bar"), prefix + QStringLiteral("ActionBar"), window)
{
  Q_UNUSED(editorBits);
  stopAction = addAction(TR("Stop command"));
  stopAction->setData(int(StopButtonCode));
  if (window)
    connect(stopAction, &QAction::triggered, window, &cEditorWindow::slotCancelCommand);
}

void cActionBar::SetEnabled(Events code, bool on)
{
  enabled[int(code)] = on;
  for (QAction* action : actions())
    if (action->data().toInt() == int(code))
      action->setEnabled(on);
}

cSimulationMenu::cSimulationMenu(const QString& prefix, cEditorWindow* window, int editorBits)
  : cToolBar(TR("Simulation"), prefix + QStringLiteral("SimulationMenu"), window)
{
  Q_UNUSED(editorBits);
  setObjectName(QStringLiteral("SimulationMenu"));
}
