// The simulation observer: an open dialog hears of each completed edit that changed the
// schematic, once per step, and of nothing else.
#include "sim_ui/simulation_fixture.h"

#include "spice_simulation/simulationobserver.h"

#include <QLabel>

using namespace SimulationFixture;

class SimulationObserver : public cSimulationWindow {
protected:
  // Whether the dialog showed the notice since the last question; the labels are
  // emptied, so the next notice shows again.
  bool Noticed()
  {
    Ui_cSimulateDialog* form = dialog->GetForm();
    const bool shown = form->simStatusLabel->text() == notice && form->simStatusLabel2->text() == notice;
    form->simStatusLabel->clear();
    form->simStatusLabel2->clear();
    return shown;
  }
  void Type(const char* line) { TypeCommandLine(window, QLatin1String(line)); }

  const QString notice = QStringLiteral("The design has changed and the netlist needs to be reloaded");
  cSimulateDialog* dialog = nullptr;
};

TEST_F(SimulationObserver, OneNoticePerCompletedEdit)
{
  dialog = OpenAndStart(ProbedDividerXml());
  ASSERT_NE(dialog, nullptr);
  cSimulationObserver* observer = dialog->GetSimulationObserver();
  ASSERT_NE(observer, nullptr);
  EXPECT_EQ(observer->GetKind(), 1);
  EXPECT_TRUE(observer->IsEnabled());
  EXPECT_FALSE(Noticed());
  oDrawing* drawing = dialog->GetDrawing();
  std::vector<oProbe*> probes = SheetProbes(drawing);
  ASSERT_EQ(probes.size(), 1u);
  probes[0]->SetResult(QStringLiteral("5V"));

  // A move touches the part, its texts and the nets' wires: one notice at its end.
  Type("MOVE R1 (1 1);");
  EXPECT_TRUE(Noticed());
  EXPECT_TRUE(dialog->IsDesignChanged());
  EXPECT_EQ(dialog->GetForm()->simStatusLabel->styleSheet(), QStringLiteral("QLabel {color: red; }"));
  EXPECT_EQ(probes[0]->GetResult(), QString()) << "the results are stale";
  EXPECT_FALSE(observer->IsDirty());

  // A step that changes nothing.
  drawing->BeginUndoStep(QStringLiteral("nothing"));
  drawing->EndUndoStep();
  EXPECT_FALSE(Noticed());

  // An undo alone says nothing, nor does a redo; the next edit does.
  Type("UNDO;");
  EXPECT_FALSE(Noticed());
  EXPECT_TRUE(observer->IsDirty());
  Type("REDO;");
  EXPECT_FALSE(Noticed());
  Type("UNDO;");
  EXPECT_FALSE(Noticed());
  Type("MOVE R2 (2 2);");
  EXPECT_TRUE(Noticed());

  // Two edits, two notices.
  Type("MOVE R1 (3 3);");
  EXPECT_TRUE(Noticed());
  Type("MOVE R1 (4 4);");
  EXPECT_TRUE(Noticed());

  // While disabled the change waits for the first step after enabling.
  observer->Disable();
  Type("MOVE R2 (5 5);");
  EXPECT_FALSE(Noticed());
  EXPECT_TRUE(observer->IsDirty());
  observer->Enable();
  drawing->BeginUndoStep(QStringLiteral("nothing"));
  drawing->EndUndoStep();
  EXPECT_TRUE(Noticed());

  // Updating the netlist clears the notice.
  dialog->SaveSettingsNewNetlist();
  EXPECT_FALSE(dialog->IsDesignChanged());
  EXPECT_EQ(dialog->GetForm()->simStatusLabel->styleSheet(), QStringLiteral("QLabel {color: black; }"));
}

TEST_F(SimulationObserver, TheDialogAttachesOneObserverAndDropsIt)
{
  dialog = OpenAndStart(ExportFixtures::DividerSchematicXml());
  ASSERT_NE(dialog, nullptr);
  cObserverManager* manager = dialog->GetDrawing()->GetObserverManager();
  cSimulationObserver* observer = dialog->GetSimulationObserver();
  ASSERT_NE(observer, nullptr);
  EXPECT_TRUE(manager->HasObserver(observer));
  const int count = manager->GetObserverCount();
  dialog->AttachSimulationObserver();
  EXPECT_EQ(dialog->GetSimulationObserver(), observer);
  EXPECT_EQ(manager->GetObserverCount(), count);
  dialog->DetachSimulationObserver(true);
  EXPECT_EQ(dialog->GetSimulationObserver(), nullptr);
  EXPECT_EQ(manager->GetObserverCount(), count - 1);
  // Detaching without removal leaves the manager to the observer's own farewell.
  dialog->AttachSimulationObserver();
  EXPECT_EQ(manager->GetObserverCount(), count);
  dialog->DetachSimulationObserver(false);
  EXPECT_EQ(manager->GetObserverCount(), count - 1);
  Type("MOVE R1 (1 1);");
  EXPECT_FALSE(Noticed());
}

TEST_F(SimulationObserver, AnObserverWithoutDialogIsReported)
{
  cMessageAnswers shown;
  cSimulationObserver observer(nullptr);
  EXPECT_TRUE(shown.Contains(QStringLiteral("simulationobserver.cpp"))) << shown.Texts().join('\n').toStdString();
  observer.OnObjectChanged(nullptr, nullptr);
  observer.ProcessChanges();
  EXPECT_FALSE(observer.IsDirty());
}
