// The plot page's bridge: the data it hands the page, the notice of new data, and the
// labels it writes for a reported sample.
#include "simulation_fixture.h"

#include "spice_simulation/sim_ui/simulationjs.h"

#include <QMetaProperty>

using namespace SimulationFixture;

// Feeds JSON texts to cSimulationJS, both at construction and through SetSimData, and compares the
// members that come out. Two further tests open a real simulation dialog: one reports sample
// numbers through ResetSimLabels and reads the probe's text back, the other runs the simulation
// several times and looks at which bridge receives the plot data. Their fixture class puts the
// global SimulationResults back. Both need the dialog from OpenAndStart and stop at once without
// it.
TEST(SimulationBridge, TheDataAsThePageSeesIt)
{
  const struct {
    const char* what;
    QString text;
    // Listed in sorted order, because QJsonObject::keys() returns its keys sorted: the first text
    // names the x-axis before v(a), yet v(a) is expected first.
    QStringList members;
  } cases[] = {
    {"an object", QStringLiteral("{\"x-axis:time\": \"0,1\", \"v(a)\": \"1,2\"}"), {"v(a)", "x-axis:time"}},
    {"not JSON", QStringLiteral("{\"x-axis:time\": "), {}},
    {"an empty text", QString(), {}},
    {"an array", QStringLiteral("[1, 2]"), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    cSimulationJS made(c.text, nullptr);
    EXPECT_EQ(made.SimData().keys(), c.members);
    // The old member must be gone after each text: one that is no JSON object empties the data,
    // and Changed still comes once.
    cSimulationJS set(QStringLiteral("{\"old\": \"1\"}"), nullptr);
    int changed = 0;
    QObject::connect(&set, &cSimulationJS::Changed, [&changed]() { ++changed; });
    set.SetSimData(c.text);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(set.SimData().keys(), c.members);
    EXPECT_EQ(set.property("SimData").toJsonObject().keys(), c.members);
  }
  // Readable, not writable, notified by Changed.
  const QMetaObject& meta = cSimulationJS::staticMetaObject;
  const QMetaProperty simData = meta.property(meta.indexOfProperty("SimData"));
  ASSERT_TRUE(simData.isValid());
  EXPECT_TRUE(simData.isReadable());
  EXPECT_FALSE(simData.isWritable());
  EXPECT_EQ(QByteArray(simData.notifySignal().name()), QByteArray("Changed"));
  EXPECT_GE(meta.indexOfMethod("ResetSimLabels(int,bool,QString)"), 0);
}

class SimulationBridgeLabels : public cSimulationWindow {
protected:
  // Copied when the fixture is built, so before the test body runs; the destructor restores it
  // even when an ASSERT leaves the test early.
  tSimulationResults savedResults = SimulationResults;
  ~SimulationBridgeLabels() override { SimulationResults = savedResults; }
};

TEST_F(SimulationBridgeLabels, AReportedSampleIsLabelledAndMinusOneIsIgnored)
{
  cSimulateDialog* dialog = OpenAndStart(ProbedDividerXml());
  ASSERT_NE(dialog, nullptr);
  std::vector<oProbe*> probes = SheetProbes(dialog->GetDrawing());
  ASSERT_EQ(probes.size(), 1u);
  // Samples count from 0, so number 2 is 3.5 and number 1 is 2.5. The expected texts are taken
  // from LabelNetVoltages, which keeps the test independent of how a voltage is formatted.
  SimulationResults.NodeVoltages = {{QStringLiteral("v(out)"), {1.5f, 2.5f, 3.5f}}};
  SimulationResults.BranchCurrents.clear();
  dialog->LabelNetVoltages(SimulationResults.NodeVoltages, 2);
  const QString third = probes.front()->GetResult();
  dialog->LabelNetVoltages(SimulationResults.NodeVoltages, 1);
  const QString second = probes.front()->GetResult();
  // Equal texts would let the checks below pass even if the bridge wrote nothing.
  ASSERT_NE(third, second);

  cSimulationJS bridge(QStringLiteral("{}"), dialog);
  // The mode and the series name sent along change nothing.
  bridge.ResetSimLabels(2, true, QStringLiteral("v(other)"));
  EXPECT_EQ(probes.front()->GetResult(), third);
  bridge.ResetSimLabels(-1, false, QStringLiteral("v(out)"));
  EXPECT_EQ(probes.front()->GetResult(), third);
  EXPECT_TRUE(QMetaObject::invokeMethod(&bridge, "ResetSimLabels", Q_ARG(int, 1), Q_ARG(bool, false),
                                        Q_ARG(QString, QString())));
  EXPECT_EQ(probes.front()->GetResult(), second);
  // Labels are the simulation's output: the design does not count as changed.
  EXPECT_FALSE(dialog->IsDesignChanged());
}

TEST_F(SimulationBridgeLabels, ShowPlotHandsEveryLaterRunToTheSameBridge)
{
  cSimulateDialog* dialog = OpenAndStart(PulseRcXml());
  ASSERT_NE(dialog, nullptr);
  Ui_cSimulateDialog* form = dialog->GetForm();
  form->simTypeOP->setChecked(true);
  form->simulateBtn1->click();
  // An operating point has no plot.
  EXPECT_EQ(dialog->GetSimulationJS(), nullptr);
  form->simTranStart->setText(QStringLiteral("0"));
  form->simTranEnd->setText(QStringLiteral("2ms"));
  form->simTypeTRAN->setChecked(true);
  form->simulateBtn1->click();
  cSimulationJS* bridge = dialog->GetSimulationJS();
  ASSERT_NE(bridge, nullptr);
  EXPECT_EQ(bridge->parent(), dialog);
  EXPECT_TRUE(bridge->SimData().contains(QStringLiteral("x-axis:time")));
  // Without a window system no view is made; the bridge still gets the data.
  EXPECT_EQ(dialog->GetPlotView(), nullptr);
  // Connected after the earlier runs, so the count covers the last run alone.
  int changed = 0;
  QObject::connect(bridge, &cSimulationJS::Changed, [&changed]() { ++changed; });
  form->simTranEnd->setText(QStringLiteral("3ms"));
  form->simulateBtn1->click();
  EXPECT_EQ(dialog->GetSimulationJS(), bridge);
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(bridge->SimData(), QJsonDocument::fromJson(dialog->GetPlotData().toUtf8()).object());
}
