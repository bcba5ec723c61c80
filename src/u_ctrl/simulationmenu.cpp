/*
 * Builds a toolbar of simulation commands from a table and keeps its buttons in step with the
 * window. The window's signals drive it after construction: one enables or disables the button of
 * a command, the other marks the running command. Both find buttons by command code among the
 * toolbar's children.
 */
#include "u_ctrl/simulationmenu.h"

#include "commands/commands.h"
#include "commands/scriptreader.h"
#include "controls/iconset.h"
#include "editor/editorwindow.h"
#include "kelvoassert.h"
#include "u_ctrl/commandbuttonmenu.h"

#include <QIcon>
#include <QString>

namespace SimulationMenuDetail {

struct tSimulationButton {
  const char* label;
  Events code;
  const char* icon;
};

const tSimulationButton SimulationButtons[] = {
    {"Simulate", cmdSimulation, "SimSimulateGry"},
    {"Sim Results Toggle", cmdSimoptoggle, "SimOperatingPointAnalysisGry"},
    {"Voltage Probe", cmdVprobe, "SimVoltageProbeGry"},
    {"Phase Probe", cmdVpprobe, "SimVoltagePhaseProbeGry"},
    {"Add Model", cmdAddmodel, "SimAddModelGry"},
    {"Digital Source Setup", cmdDsourcesetup, "SimSourceDigital"},
    {"Analog Source Setup", cmdSourcesetup, "SimSourceAnalog"},
};

}  // namespace SimulationMenuDetail


cSimulationMenu::cSimulationMenu(cEditorWindow* window, int drawingType)
  : cToolBar(TR("Simulation"), QStringLiteral("Simulation.Menu"), window), drawingType(drawingType)
{
  // Bit 2 is the schematic; for other types the toolbar stays empty and is not connected to the
  // window.
  if (!(drawingType & 2))
    return;
  for (const SimulationMenuDetail::tSimulationButton& button : SimulationMenuDetail::SimulationButtons)
    AddCommandButton(this, GetSvgIcon(QLatin1String(button.icon)), button.code,
                     Translate(KELVO_SOURCE_FILE, button.label, nullptr), QString(), QString());
  if (window) {
    connect(window, &cEditorWindow::EnableButton, this, &cSimulationMenu::SetEnabled);
    connect(window, &cEditorWindow::CommandChanged, this, &cSimulationMenu::Update);
  }
}

QList<cCommandButton*> cSimulationMenu::GetButtons() const
{
  return findChildren<cCommandButton*>();
}

void cSimulationMenu::SetEnabled(Events CommandCode, bool Enable)
{
  for (cCommandButton* button : GetButtons())
    if (button->GetCode() == int(CommandCode)) {
      button->setEnabled(Enable);
      // Stops at the first match, which suffices because each code occurs once in the table.
      return;
    }
}

void cSimulationMenu::Update(Events CommandCode)
{
  if (IsScriptRunning())
    return;
  // Sets every button, so at most one ends up checked, and none when the command has no button
  // here.
  for (cCommandButton* button : GetButtons())
    button->setChecked(button->GetCode() == int(CommandCode));
}
