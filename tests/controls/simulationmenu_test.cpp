// The simulation tool bar of the schematic editor: its buttons and how they follow
// the window.
#include "u_ctrl/simulationmenu.h"

#include "commands/commands.h"
#include "commands/scriptreader.h"
#include "control_windows.h"
#include "controls/iconset.h"
#include "kelvorc.h"
#include "process_runner.h"
#include "qt_print.h"
#include "queued_text.h"
#include "scoped_setting.h"
#include "u_ctrl/commandbuttonmenu.h"

#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QTemporaryFile>

#include <gtest/gtest.h>

using namespace ControlWindows;

namespace {

// Each test gets a window of its own and works on the tool bar that window hands out, so a signal
// emitted on the window reaches the buttons the way it does in the editor. No checked or disabled
// button carries over from one test to the next.
class SimulationMenu : public testing::Test {
protected:
  void SetUp() override
  {
    bar = schematic->GetSimulationMenu();
    // A fatal failure in SetUp keeps the test body from running, so the tests may use the bar and
    // the indexes 0 to 6 without checking again.
    ASSERT_TRUE(bar);
    buttons = bar->GetButtons();
    ASSERT_EQ(buttons.size(), 7);
  }
  // The labels of the checked, or of the enabled, buttons.
  QStringList Labels(bool (QWidget::*state)() const) const
  {
    QStringList labels;
    for (cCommandButton* button : buttons)
      if ((button->*state)())
        labels << button->text();
    return labels;
  }
  // isChecked belongs to the button class and not to QWidget, so its address cannot be passed to
  // Labels; hence a loop of its own.
  QStringList Checked() const
  {
    QStringList labels;
    for (cCommandButton* button : buttons)
      if (button->isChecked())
        labels << button->text();
    return labels;
  }

  // Members are built in this order and destroyed in reverse, so the icons exist before the window
  // and outlive it. The bar and the buttons are plain pointers that the fixture does not delete.
  tIcons icons;
  tSchematicWindow schematic;
  cSimulationMenu* bar = nullptr;
  QList<cCommandButton*> buttons;
};

}  // namespace

TEST_F(SimulationMenu, SevenButtonsInOrderWithTheirIcons)
{
  EXPECT_EQ(bar->objectName(), QStringLiteral("SimulationMenu"));
  EXPECT_EQ(bar->windowTitle(), QStringLiteral("Simulation"));
  EXPECT_EQ(bar->GetSettingsName(), QStringLiteral("Simulation.Menu"));
  struct tCase {
    const char* label;
    int code;
    const char* text;
    const char* icon;
  };
  const tCase cases[] = {
      {"Simulate", cmdSimulation, "Simulation", "SimSimulateGry"},
      {"Sim Results Toggle", cmdSimoptoggle, "Simoptoggle", "SimOperatingPointAnalysisGry"},
      {"Voltage Probe", cmdVprobe, "Vprobe", "SimVoltageProbeGry"},
      {"Phase Probe", cmdVpprobe, "Vpprobe", "SimVoltagePhaseProbeGry"},
      {"Add Model", cmdAddmodel, "Addmodel", "SimAddModelGry"},
      {"Digital Source Setup", cmdDsourcesetup, "Dsourcesetup", "SimSourceDigital"},
      {"Analog Source Setup", cmdSourcesetup, "Sourcesetup", "SimSourceAnalog"},
  };
  for (int i = 0; i < 7; ++i) {
    const tCase& c = cases[i];
    SCOPED_TRACE(c.label);
    cCommandButton* button = buttons.at(i);
    EXPECT_EQ(button->text(), QLatin1String(c.label));
    EXPECT_EQ(button->toolTip(), QLatin1String(c.label));
    EXPECT_EQ(button->GetCode(), c.code);
    EXPECT_EQ(button->GetCommandText(), QLatin1String(c.text));
    EXPECT_EQ(button->statusTip(), GetCommandDescription(c.code));
    // Copies of one QIcon share a cache key while separately built icons do not, so this holds
    // only if both sides come from the same shared icon.
    EXPECT_EQ(button->icon().cacheKey(), GetSvgIcon(QLatin1String(c.icon)).cacheKey());
    button->click();
    // The list must hold exactly this one line, so a line left over from an earlier row would fail
    // here too.
    EXPECT_EQ(TakeQueuedLines(*schematic.window), QStringList{QLatin1String(c.text)});
  }
}

TEST_F(SimulationMenu, TheRunningCommandsButtonIsCheckedAlone)
{
  emit schematic->CommandChanged(cmdVprobe);
  EXPECT_EQ(Checked(), QStringList{"Voltage Probe"});
  emit schematic->CommandChanged(cmdSimulation);
  EXPECT_EQ(Checked(), QStringList{"Simulate"});

  QTemporaryFile script;
  ASSERT_TRUE(script.open());
  script.write("vprobe;\n");
  // The reader opens the script by its name, so the buffered text has to be in the file by then.
  script.flush();
  {
    // The block destroys the reader before evEndOfCommand is sent, so that signal no longer meets
    // an open script.
    cScriptReader reader(script.fileName());
    ASSERT_TRUE(reader.Open());
    ASSERT_TRUE(IsScriptRunning());
    // Without a script this signal moved the check to Voltage Probe above; here it must stay on
    // Simulate.
    emit schematic->CommandChanged(cmdVprobe);
    EXPECT_EQ(Checked(), QStringList{"Simulate"}) << "unchanged while a script runs";
  }
  emit schematic->CommandChanged(evEndOfCommand);
  EXPECT_TRUE(Checked().isEmpty());
}

TEST_F(SimulationMenu, EnablingReachesTheFirstButtonOfTheCode)
{
  emit schematic->EnableButton(cmdSimulation, false);
  EXPECT_EQ(Labels(&QWidget::isEnabled), (QStringList{"Sim Results Toggle", "Voltage Probe", "Phase Probe",
                                                      "Add Model", "Digital Source Setup", "Analog Source Setup"}));
  emit schematic->EnableButton(cmdSimulation, true);
  EXPECT_EQ(Labels(&QWidget::isEnabled).size(), 7);
}

TEST_F(SimulationMenu, OtherDrawingTypesGetAnEmptyUnconnectedBar)
{
  cSimulationMenu other(schematic.window.get(), 1);
  EXPECT_TRUE(other.GetButtons().isEmpty());
  // The window's own bar answers this signal by checking Voltage Probe.
  emit schematic->CommandChanged(cmdVprobe);
  EXPECT_TRUE(other.GetButtons().isEmpty());
}

TEST_F(SimulationMenu, ShownByTheSettingWhichAMissingKeyStoresAsOne)
{
  struct tCase {
    const char* stored;  // null: missing
    bool shown;
    const char* after;
  };
  // The hiding row comes first, so the row with the missing key has to bring the bar back and not
  // merely leave it shown.
  const tCase cases[] = {{"0", false, "0"}, {nullptr, true, "1"}, {"1", true, "1"}};
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.stored ? c.stored : "missing");
    cScopedSetting setting("Simulation.ShowMenu", c.stored);
    ASSERT_EQ(KelvoRc.Contains(QStringLiteral("Simulation.ShowMenu")), c.stored != nullptr);
    schematic->slotAdjustUserInterface();
    // isHidden tells the bar's own state; isVisible would also depend on whether the window is on
    // the screen.
    EXPECT_EQ(!bar->isHidden(), c.shown);
    EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Simulation.ShowMenu")), QLatin1String(c.after));
  }
}
