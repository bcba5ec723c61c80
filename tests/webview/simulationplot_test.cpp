// The simulation dialog's Plot page: the chart of real ngspice runs, the hovered sample
// written back into the schematic, and the page's handling of data it is handed through
// its bridge (bad data, operating points, aborted runs, digital mode, saved sets).
#include "page_script.h"
#include "../spice_simulation/sim_ui/simulation_fixture.h"

#include "screenshot.h"
#include "wait_until.h"

#include "spice_simulation/sim_ui/simulationjs.h"
#include "webapi/webapi.h"
#include "webapi/webapiengine.h"

#include <QColor>
#include <QCursor>
#include <QImage>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRadioButton>
#include <QSet>
#include <QUrl>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <QTest>

#include <cmath>
#include <memory>

using namespace SimulationFixture;

namespace SimulationPlotTest {

// The condition is a JavaScript expression that is run again at each poll. A result that does not
// convert to true, such as undefined, counts as not yet.
bool WaitForJs(QWebEngineView* view, const QString& condition, int limitMs = 20000)
{
  return ProcessEventsUntil([&]() { return RunPageScript(view, condition).toBool(); }, limitMs);
}

// Alerts go into a list the test reads instead of a box that waits for a user.
void RecordAlerts(QWebEngineView* view)
{
  // The replacement belongs to the loaded page, so a page loaded anew needs it again. The script
  // ends in true because its last value is handed back to C++, and that would otherwise be the
  // function.
  RunPageScript(view, QStringLiteral("window.kelvoAlerts = []; window.alert = function (text) { window.kelvoAlerts.push(text); }; "
                          "true"));
}

// RecordAlerts must have run on the page before, as it makes the list. The texts stay in the list
// after reading, so a later call returns them again.
QStringList Alerts(QWebEngineView* view)
{
  return RunPageScript(view, QStringLiteral("window.kelvoAlerts.slice(0)")).toStringList();
}

// The typeof test comes first because naming an undeclared variable would throw while the page's
// script is still loading. The chart stays null until data was drawn.
const QString pageReady = QStringLiteral("typeof KelvoSimPage !== 'undefined' && KelvoSimPage.chart !== null");

// The RC low-pass with a voltage probe on OUT.
QByteArray ProbedRcLowPassXml()
{
  // The part list takes a raw pointer into these bytes; being static, they outlive the call.
  static const QByteArray capacitor = CapacitorAttributes();
  // The values put the corner at 1 / (2 pi * 1000 * 159.155e-9) = 1000 Hz. With an AC amplitude of
  // 1, the output starts near 0 dB.
  return SpiceSchematicXml({{"V1", "V", "DC 0 AC 1", ""}, {"R1", "R", "1k", ""},
                            {"C1", "USER", "159.155n", capacitor.constData()}, GroundPart()},
                           {{"IN", {"V1 +", "R1 1"}, ""},
                            {"OUT", {"R1 2", "C1 1"}, "<probe x=\"0\" y=\"0\" size=\"1.778\" layer=\"97\" probetype=\"0\"/>\n"},
                            {"GND", {"V1 -", "C1 2", "GND1 GND"}, ""}});
}

// Pixels far from grey, by hue in steps of 20 degrees: the traces' colours.
QSet<int> TraceHues(const QImage& picture)
{
  // Looks at every second pixel in both directions. Hues from 0 to 359 fall into steps 0 to 17:
  // 240 gives 12. Shades of one hue count once, while 359 and 0 lie in different steps.
  QSet<int> hues;
  for (int y = 0; y < picture.height(); y += 2)
    for (int x = 0; x < picture.width(); x += 2) {
      const QColor colour = picture.pixelColor(x, y);
      // The limits drop the background, the axes and the text, which are grey or nearly so, and
      // dark pixels whose hue means little.
      if (colour.hsvSaturation() > 120 && colour.value() > 100)
        hues.insert(colour.hsvHue() / 20);
    }
  return hues;
}

} // namespace SimulationPlotTest

using namespace SimulationPlotTest;

// Runs real simulations in the dialog. Start has to come before Run: it opens the dialog and
// empties the list of answers, so that Run can demand that nothing was added since.
class SimulationPlot : public cSimulationWindow {
protected:
  cSimulateDialog* Start(const QByteArray& xml)
  {
    // The pointer stays off the chart: only the test picks the hovered sample.
    QCursor::setPos(0, 0);
    cSimulateDialog* dialog = OpenAndStart(xml);
    answers.Clear();
    return dialog;
  }
  // The type is chosen before the click that starts the run. An answer recorded since Start, such
  // as an error message, fails the test here.
  void Run(cSimulateDialog* dialog, QRadioButton* type)
  {
    type->setChecked(true);
    dialog->GetForm()->simulateBtn1->click();
    EXPECT_EQ(answers.Texts(), QStringList());
  }

  // The results are global and each run replaces them. The copy is taken while the fixture is
  // built, before the test body, and put back when it is destroyed.
  tSimulationResults savedResults = SimulationResults;
  ~SimulationPlot() override { SimulationResults = savedResults; }
};

TEST_F(SimulationPlot, AnAcRunShowsTheBodePlotAndTheHoveredSampleReachesTheSchematic)
{
  cSimulateDialog* dialog = Start(ProbedRcLowPassXml());
  ASSERT_NE(dialog, nullptr);
  Ui_cSimulateDialog* form = dialog->GetForm();
  form->simAcStart->setText(QStringLiteral("1"));
  // In SPICE, Meg stands for a million and M for a thousandth, so the sweep covers six decades
  // around the corner.
  form->simAcEnd->setText(QStringLiteral("1Meg"));
  Run(dialog, form->simTypeAC);
  QWebEngineView* view = dialog->GetPlotView();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->parentWidget(), form->plotTab);
  // The page keeps its saved sets in local storage.
  EXPECT_TRUE(view->settings()->testAttribute(QWebEngineSettings::LocalStorageEnabled));
  ASSERT_TRUE(WaitForJs(view, pageReady));
  RecordAlerts(view);

  EXPECT_EQ(RunPageScript(view, QStringLiteral("document.querySelectorAll('#chart .dygraph-xlabel').length")).toInt(), 1);
  EXPECT_EQ(RunPageScript(view, QStringLiteral("$('#chart .dygraph-xlabel').text()")).toString(), QStringLiteral("Frequency (Hz)"));
  EXPECT_TRUE(RunPageScript(view, QStringLiteral("KelvoSimPage.chart.getOptionForAxis('logscale', 'x')")).toBool());
  EXPECT_TRUE(RunPageScript(view, QStringLiteral("KelvoSimPage.db")).toBool());
  // The buttons name what a click would do, not the present state: "dB OFF" is shown while dB is
  // on.
  EXPECT_EQ(RunPageScript(view, QStringLiteral("$('#dbButton').text() + '|' + $('#logXButton').text()")).toString(),
            QStringLiteral("dB OFF|LogX OFF"));
  EXPECT_EQ(RunPageScript(view, QStringLiteral("$('#chart .dygraph-ylabel').text()")).toString(), QStringLiteral("Voltage (dBV)"));
  const QString y2 = RunPageScript(view, QStringLiteral("$('#chart .dygraph-y2label').text()")).toString();
  EXPECT_TRUE(y2.endsWith(QLatin1String(" / Phase Angle (Degrees)"))) << y2.toStdString();

  // The chart's own v(out), in dB: the corner of the low-pass at 1 kHz.
  const QJsonArray points =
    QJsonDocument::fromJson(RunPageScript(view, QStringLiteral(
                                       "(function () { var g = KelvoSimPage.chart; var c = g.getLabels().indexOf('v(out)');"
                                       " var rows = []; for (var r = 0; r < g.numRows(); ++r)"
                                       " rows.push([g.getValue(r, 0), g.getValue(r, c)]); return JSON.stringify(rows); })()"))
                              .toString()
                              .toUtf8())
      .array();
  // Each point holds the frequency and the dB value. The position of a name among the chart's
  // labels is also its column, since label 0 is the x axis.
  ASSERT_GT(points.size(), 10);
  // Stays NaN if the curve does not cross the limit, and then the comparison below fails, as NaN
  // is near no number.
  double corner = NAN;
  for (int i = 1; i < points.size() && std::isnan(corner); ++i) {
    const double f0 = points[i - 1][0].toDouble(), f1 = points[i][0].toDouble();
    const double d0 = points[i - 1][1].toDouble(), d1 = points[i][1].toDouble();
    // -3.01 dB is half the power, 10 * log10(0.5). The crossing is interpolated on a straight
    // line: from -2.9 dB at 980 Hz to -3.1 dB at 1020 Hz, 0.55 of the way gives 1002 Hz. The loop
    // condition stops at the first crossing.
    if (d0 >= -3.01 && d1 < -3.01)
      corner = f0 + (-3.01 - d0) / (d1 - d0) * (f1 - f0);
  }
  EXPECT_NEAR(corner, 1000, 10);

  // Hovering a sample writes that sample's values: the same as writing them directly.
  std::vector<oProbe*> probes = SheetProbes(window->GetDrawing());
  ASSERT_EQ(probes.size(), 1u);
  // Sample 0 is shown after the run; writing labels is no design change, so the
  // values stay and no new netlist is asked for.
  const QString atStart = probes.front()->GetResult();
  EXPECT_FALSE(atStart.isEmpty());
  // The middle sample lies well away from sample 0, so its value differs from the one shown after
  // the run.
  const int sample = points.size() / 2;
  // The last argument makes the chart call its highlight callback, as a real pointer would;
  // without it the selection would change on the chart alone.
  RunPageScript(view, QStringLiteral("KelvoSimPage.chart.setSelection(%1, 'v(out)', false, true); true").arg(sample));
  EXPECT_EQ(RunPageScript(view, QStringLiteral("KelvoSimPage.hovered")).toInt(), sample);
  // The sample travels from the page to the program through the bridge, which takes a while, so
  // the test waits for the label to change.
  ASSERT_TRUE(ProcessEventsUntil([&]() { return probes.front()->GetResult() != atStart; }, 10000))
    << atStart.toStdString();
  const QString hovered = probes.front()->GetResult();
  EXPECT_FALSE(dialog->IsDesignChanged());
  // Writing the same sample directly must leave the label as it is, which shows that the page
  // passed the right index; sample 0 then brings back the first text.
  dialog->LabelNetVoltages(SimulationResults.NodeVoltages, sample);
  EXPECT_EQ(probes.front()->GetResult(), hovered);
  dialog->LabelNetVoltages(SimulationResults.NodeVoltages, 0);
  EXPECT_EQ(probes.front()->GetResult(), atStart);
  EXPECT_EQ(Alerts(view), QStringList());

  dialog->resize(1000, 700);
  dialog->show();
  RunPast(500);
  const QImage picture = SaveWindowScreenshot(dialog, QStringLiteral("simulation_plot_ac"));
  EXPECT_GT(CountInk(picture), 2000);
  // At least two colours, as magnitude and phase are drawn as separate traces.
  EXPECT_GE(TraceHues(picture).size(), 2);
}

TEST_F(SimulationPlot, ALaterRunReplacesTheDataInTheSameViewAndAnOperatingPointShowsNoPage)
{
  cSimulateDialog* dialog = Start(PulseRcXml());
  ASSERT_NE(dialog, nullptr);
  Ui_cSimulateDialog* form = dialog->GetForm();
  form->simTranStart->setText(QStringLiteral("0"));
  form->simTranEnd->setText(QStringLiteral("5ms"));
  Run(dialog, form->simTypeTRAN);
  QWebEngineView* view = dialog->GetPlotView();
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(WaitForJs(view, pageReady));
  EXPECT_EQ(RunPageScript(view, QStringLiteral("$('#chart .dygraph-xlabel').text()")).toString(), QStringLiteral("Time (s)"));
  EXPECT_FALSE(RunPageScript(view, QStringLiteral("KelvoSimPage.chart.getOptionForAxis('logscale', 'x')")).toBool());
  // Recorded once for both runs: the list survives only if the second run keeps the loaded page.
  RecordAlerts(view);

  // Connected after the first run, so the DC run alone is counted.
  int changed = 0;
  QObject::connect(dialog->GetSimulationJS(), &cSimulationJS::Changed, [&changed]() { ++changed; });
  form->simDcSrcDrop->setCurrentIndex(form->simDcSrcDrop->findData(QStringLiteral("V_V1")));
  // The sweep starts below zero, so that a log x axis has to be refused further down.
  form->simDcStart->setText(QStringLiteral("-1"));
  form->simDcEnd->setText(QStringLiteral("5"));
  Run(dialog, form->simTypeDC);
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(dialog->GetPlotView(), view);
  // The new data reaches the page after the run has returned, so the axis label is waited for
  // before values are read.
  ASSERT_TRUE(WaitForJs(view, QStringLiteral("$('#chart .dygraph-xlabel').text() === 'v-sweep'")));
  EXPECT_EQ(RunPageScript(view, QStringLiteral("KelvoSimPage.xValues[0]")).toDouble(), -1.0);

  RunPageScript(view, QStringLiteral("$('#logXButton').click(); true"));
  EXPECT_EQ(Alerts(view), QStringList{QStringLiteral("The x-axis data cannot be plotted on a log scale")});
  EXPECT_FALSE(RunPageScript(view, QStringLiteral("KelvoSimPage.chart.getOptionForAxis('logscale', 'x')")).toBool());
  // Still offers to switch on, so the refused click has not changed the button either.
  EXPECT_EQ(RunPageScript(view, QStringLiteral("$('#logXButton').text()")).toString(), QStringLiteral("LogX ON"));

  cSimulateDialog* op = Start(ProbedDividerXml());
  ASSERT_NE(op, nullptr);
  Run(op, op->GetForm()->simTypeOP);
  // An operating point has one value for each node and nothing to plot along an axis, so no view
  // is made and the Plot tab is not the one in front.
  EXPECT_EQ(op->GetPlotView(), nullptr);
  EXPECT_NE(op->GetForm()->tabWidget->currentWidget(), op->GetForm()->plotTab);
}

// The page on a bridge of its own, fed through SetSimData as the dialog feeds it.
class SimulationPlotData : public ::testing::Test {
protected:
  void SetUp() override
  {
    cWebAPIEngine* engine = cWebAPI::Instance().GetEngine();
    ASSERT_NE(engine, nullptr);
    view.reset(engine->CreateView(QUrl(QStringLiteral("qrc:/sim_ui/simulation/index.html")), &bridge,
                                  QStringLiteral("KelvoSim"), nullptr, QLatin1String(""), QString()));
    ASSERT_NE(view, nullptr);
    view->settings()->setAttribute(QWebEngineSettings::LocalStorageEnabled, true);
    view->resize(900, 600);
    view->show();
    // The page is waited for by its count of reads and not by its chart: the bridge starts with an
    // empty object, which draws none.
    ASSERT_TRUE(WaitForJs(view.get(), QStringLiteral("typeof KelvoSimPage !== 'undefined' && "
                                                     "KelvoSimPage.reloads > 0")));
    RecordAlerts(view.get());
  }
  // Hands the text over and waits until the page read it.
  void Hand(const QString& json)
  {
    // The count is read before the data is set; read afterwards, it might already include the new
    // data and the wait would not end. It also works for data that draws no chart.
    const int before = RunPageScript(view.get(), QStringLiteral("KelvoSimPage.reloads")).toInt();
    bridge.SetSimData(json);
    ASSERT_TRUE(WaitForJs(view.get(), QStringLiteral("KelvoSimPage.reloads > %1").arg(before)));
  }
  // The script is taken as Latin-1, so it must not hold other characters.
  QVariant Page(const char* script) { return RunPageScript(view.get(), QLatin1String(script)); }

  // Declared before the view, so it is destroyed after it: the page holds a pointer to the bridge.
  cSimulationJS bridge{QStringLiteral("{}"), nullptr};
  std::unique_ptr<QWebEngineView> view;
};

TEST_F(SimulationPlotData, TheDataDecidesWhatIsDrawnAndWhichAlertShows)
{
  // One series more than the ten that pass without a warning, named v(n0) to v(n10).
  QString eleven = QStringLiteral("{\"x-axis:time\": \"0,1\"");
  for (int i = 0; i < 11; ++i)
    eleven += QStringLiteral(", \"v(n%1)\": \"%2,1\"").arg(i).arg(i);
  eleven += QLatin1Char('}');
  // Alerts are compared as whole texts, so the double spaces and the spelling here have to match
  // the page's.
  const QString tooMany = QStringLiteral(
    "There are more than 10 signals plotted.  For best performance, consider  removing some probes/ports and/or "
    "setting less signals to be plotted  from the Plot Options menu.  ");
  const QString aborted =
    QStringLiteral("Simulation was aborted, please check simuation results and/or netlist for errors");
  // The order matters too: the first row draws a chart, so the second also shows that unreadable
  // data removes the chart already there. An error text among the values is what marks an aborted
  // run.
  const struct {
    const char* what;
    QString json;
    bool drawn;
    QStringList alerts;
  } cases[] = {
    {"plain data", QStringLiteral("{\"x-axis:time\": \"0,1,2\", \"v(out)\": \"1,2,3\"}"), true, {}},
    {"not JSON", QStringLiteral("{\"x-axis:time\": \"0,1"), false, {}},
    {"no x axis", QStringLiteral("{\"v(out)\": \"1,2,3\"}"), false, {}},
    {"eleven series", eleven, true, {tooMany}},
    {"an aborted run", QStringLiteral("{\"x-axis:time\": \"0,1\", \"v(out)\": \"Error in simulation,1\"}"), false,
     {aborted}},
    {"an operating point", QStringLiteral("{\"x-axis:time\": \"0\", \"v(out)\": \"1\", \"zz\": \"x\\nFL={NV:1}\"}"),
     false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Emptied in each round, as the list would otherwise still hold the alerts of the row before.
    Page("window.kelvoAlerts = []; true");
    Hand(c.json);
    EXPECT_EQ(Page("KelvoSimPage.chart !== null").toBool(), c.drawn);
    EXPECT_EQ(Alerts(view.get()), c.alerts);
  }
}

TEST_F(SimulationPlotData, SeriesNamesOrderAndConversions)
{
  // The names are sorted before they are shortened: in reverse order v(dig_a) comes ahead of v(b),
  // whereas v(a) would come after it.
  Hand(QStringLiteral("{\"x-axis:frequency\": \"10,100\", \"v(dig_a)\": \"1,0.1\", \"cph(v(a))\": \"-1.570795,0\","
                      " \"i(v1)\": \"0.5,0.25\", \"v(b)\": \"0,1\"}"));
  // Reverse order of the names, "v(dig_" and "cph(" shortened.
  EXPECT_EQ(Page("KelvoSimPage.chart.getLabels().join('|')").toString(),
            QStringLiteral("Frequency (Hz)|v(a)|v(b)|i(v1)|ph(v(a))"));
  // An AC result opens in dB: the voltages converted, a zero becomes 1e-12, the current
  // and the phase (in degrees) are not.
  EXPECT_NEAR(Page("KelvoSimPage.chart.getValue(0, 1)").toDouble(), 0, 1e-9);
  // 20 * log10(0.1) = -20, and the first sample, 1, gives 0.
  EXPECT_NEAR(Page("KelvoSimPage.chart.getValue(1, 1)").toDouble(), -20, 1e-9);
  // The zero is shown as 1e-12 itself and not as the logarithm of that, hence the much smaller
  // tolerance.
  EXPECT_NEAR(Page("KelvoSimPage.chart.getValue(0, 2)").toDouble(), 1e-12, 1e-15);
  // Converted to dB, 0.5 would read about -6.02.
  EXPECT_NEAR(Page("KelvoSimPage.chart.getValue(0, 3)").toDouble(), 0.5, 1e-9);
  // -1.570795 is slightly short of a quarter turn and gives about -89.99992 degrees, which the
  // tolerance allows for.
  EXPECT_NEAR(Page("KelvoSimPage.chart.getValue(0, 4)").toDouble(), -90, 1e-3);
  // A log y axis is refused while a visible value is not above zero, with the dB hint.
  Page("$('#logYButton').click(); true");
  EXPECT_EQ(Alerts(view.get()),
            QStringList{QStringLiteral("The y-axis data cannot be plotted on a log scale, use 'Select Signals' to "
                                       "filter, and try turning off dB")});
  // dB off keeps the log x axis the AC result opened with.
  Page("$('#dbButton').click(); true");
  EXPECT_FALSE(Page("KelvoSimPage.db").toBool());
  EXPECT_TRUE(Page("KelvoSimPage.chart.getOptionForAxis('logscale', 'x')").toBool());
  // The second sample is back at the 0.1 that was handed over, where dB showed -20.
  EXPECT_NEAR(Page("KelvoSimPage.chart.getValue(1, 1)").toDouble(), 0.1, 1e-6);
}

TEST_F(SimulationPlotData, DigitalModeStacksTheTracesAndLeavesTheCurrentsOut)
{
  Hand(QStringLiteral("{\"KELVO_USEPLOTMODE\": \"DIGITAL\", \"x-axis:time\": \"0,1,2\", \"v(a)\": \"0,5,0.2\","
                      " \"v(b)\": \"5,0,5\", \"i(v1)\": \"1,1,1\"}"));
  // The button names the mode a click leads to, so "Analog" means that digital mode is on.
  EXPECT_EQ(Page("$('#modeButton').text()").toString(), QStringLiteral("Analog"));
  // The current gets no trace, though it still counts in n and so lifts the others.
  EXPECT_EQ(Page("KelvoSimPage.chart.getLabels().join('|')").toString(), QStringLiteral("Time (s)|v(b)|v(a)"));
  // Series j of n = 3 (the current counted): 0 or 1, plus 2 (n - j).
  EXPECT_EQ(Page("[0, 1, 2].map(function (r) { return KelvoSimPage.chart.getValue(r, 1); }).join(',')").toString(),
            QStringLiteral("7,6,7"));
  // v(a) is series 1, so its offset is 2 * (3 - 1) = 4. The samples 0, 5 and 0.2 become 0, 1 and
  // 0, which gives 4, 5, 4. With 2 between neighbours, the traces cannot touch.
  EXPECT_EQ(Page("[0, 1, 2].map(function (r) { return KelvoSimPage.chart.getValue(r, 2); }).join(',')").toString(),
            QStringLiteral("4,5,4"));
  EXPECT_EQ(Page("$('#chart .dygraph-ylabel').text()").toString(), QStringLiteral("Digital"));
  // The data can only turn digital mode on: new data without the member keeps it.
  Hand(QStringLiteral("{\"x-axis:time\": \"0,1\", \"v(a)\": \"0,5\"}"));
  EXPECT_TRUE(Page("KelvoSimPage.digital").toBool());
  Page("$('#modeButton').click(); true");
  EXPECT_EQ(Page("$('#modeButton').text()").toString(), QStringLiteral("Digital"));
  // The value as handed over; in digital mode this single series would read 1 + 2 = 3.
  EXPECT_EQ(Page("KelvoSimPage.chart.getValue(1, 1)").toDouble(), 5.0);
}

TEST_F(SimulationPlotData, SavedSetsAreRecalledTogether)
{
  Hand(QStringLiteral("{\"x-axis:time\": \"0,1,2\", \"v(out)\": \"1,2,3\"}"));
  // Fills in the panel and saves to slot 2 in one script. A slot takes two entries in local
  // storage, one for the name and one for the data.
  Page("$('#historyButton').click(); $('#saveName').val('run1'); $('#saveTo').val('2'); $('#saveButton').click(); true");
  EXPECT_EQ(Page("localStorage.getItem('SIMNAME2')").toString(), QStringLiteral("run1"));
  // The stored text has a line for the x axis and a line for the series, whose name carries the
  // set's name in braces, and closes with "FL=".
  EXPECT_EQ(Page("localStorage.getItem('SIM2')").toString(),
            QStringLiteral("x-axis:time=0,1,2\n{run1}v(out)=1,2,3\nFL="));
  EXPECT_EQ(Page("$('#recallFrom option[value=2]').text()").toString(), QStringLiteral("Set 2 - run1"));

  Hand(QStringLiteral("{\"x-axis:time\": \"0,1,2\", \"v(out)\": \"4,5,6\"}"));
  // Saved without a name, so the recalled series is labelled with the slot's number, [1].
  Page("$('#saveName').val(''); $('#saveTo').val('1'); $('#saveButton').click(); true");
  // Setting the value by script fires no event, so change() is called to make the page recall the
  // sets.
  Page("$('#recallFrom').val('all').change(); true");
  EXPECT_EQ(Page("KelvoSimPage.chart.getLabels().join('|')").toString(),
            QStringLiteral("Time (s)|[1] v(out)|[run1] v(out)"));
  // At the third sample the set in slot 1 holds 6 and run1 holds 3, so each label goes with its
  // own data.
  EXPECT_EQ(Page("KelvoSimPage.chart.getValue(2, 1) + ',' + KelvoSimPage.chart.getValue(2, 2)").toString(),
            QStringLiteral("6,3"));
  EXPECT_EQ(Alerts(view.get()), QStringList());

  // Clears the chosen slot; the other one must remain.
  Page("$('#recallFrom').val('2'); $('#clearSelectedButton').click(); true");
  EXPECT_TRUE(Page("localStorage.getItem('SIM2') === null && localStorage.getItem('SIM1') !== null").toBool());
}

TEST_F(SimulationPlotData, TwoClicksMeasureBetweenTwoSamples)
{
  Hand(QStringLiteral("{\"x-axis:time\": \"0,1,2\", \"v(out)\": \"1,2,3\"}"));
  // The web view draws and takes input in a child widget. Mouse events sent to the view itself
  // would not reach the page.
  QWidget* target = view->focusProxy();
  ASSERT_NE(target, nullptr);
  // Where the chart draws a sample, in the view's coordinates.
  const auto at = [this](int sample) {
    // The chart gives positions relative to itself, so its place on the page is added. At x = 0,
    // 1, 2 the data is 1, 2, 3, which is why y is sample + 1.
    const QStringList xy = Page(QStringLiteral("(function () { var g = KelvoSimPage.chart; var p = g.toDomCoords(%1, %2);"
                                               " var o = $('#chart').offset(); return [Math.round(p[0] + o.left),"
                                               " Math.round(p[1] + o.top)].join(','); })()")
                                  .arg(sample)
                                  .arg(sample + 1)
                                  .toLatin1()
                                  .constData())
                             .toString()
                             .split(QLatin1Char(','));
    return QPoint(xy.value(0).toInt(), xy.value(1).toInt());
  };
  // The pointer moves first, so that the chart has picked the sample before the click. The page
  // handles input in another process, hence the pauses.
  for (int sample : {0, 2}) {
    QTest::mouseMove(target, at(sample));
    RunPast(200);
    QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, at(sample));
    RunPast(200);
  }
  ASSERT_TRUE(WaitForJs(view.get(), QStringLiteral("$('#measure').is(':visible')"), 5000));
  const QString text = Page("$('#measureText').text()").toString();
  // The clicks are at x = 0 and 2, so dX is 2 and 1/dX is 0.5. The cells' texts join without
  // spaces: v(out) is followed by 1, 3 and their difference 2.
  for (const char* part : {"X1: 0.0000e+0 (s)", "X2: 2.0000e+0 (s)", "dX: 2.0000e+0 (s)", "1/dX: 5.0000e-1 (Hz)",
                           "F(X2)-F(X1)", "v(out)1.0000e+03.0000e+02.0000e+0"})
    EXPECT_TRUE(text.contains(QLatin1String(part))) << part << " in " << text.toStdString();
  EXPECT_EQ(Page("$('#measureClose').text()").toString(), QStringLiteral("[X] Close"));
  // A click anywhere on the panel hides it, not just one on its close text.
  Page("$('#measure').click(); true");
  EXPECT_FALSE(Page("$('#measure').is(':visible')").toBool());
}

TEST(SimulationPlotPage, OpenedOutsideTheProgramItReadsTheDataBesideIt)
{
  // Declared before the view, so the folder is still there while the view has the page open.
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QDir root(folder.path());
  for (const char* file : {"index.html", "js/kelvosim.js", "js/dygraph.js", "js/jquery-1.10.2.min.js", "css/style.css",
                           "css/dygraph.css"}) {
    const QString target = root.filePath(QLatin1String(file));
    // Copying a file does not make its folder, so the js and css folders are made first.
    ASSERT_TRUE(root.mkpath(QFileInfo(target).path()));
    ASSERT_TRUE(QFile::copy(QStringLiteral(":/sim_ui/simulation/") + QLatin1String(file), target)) << file;
  }
  ASSERT_TRUE(root.mkpath(QStringLiteral("simdata")));
  ASSERT_TRUE(WriteFileBytes(root.filePath(QStringLiteral("simdata/simdata.json")),
                             "{\"x-axis:time\": \"0,1,2\", \"v(out)\": \"1,2,3\"}"));
  QWebEngineView view;
  view.resize(800, 500);
  // Loaded from disk into a plain view with no bridge, so the page has to fetch
  // simdata/simdata.json by itself.
  view.setUrl(QUrl::fromLocalFile(root.filePath(QStringLiteral("index.html"))));
  view.show();
  ASSERT_TRUE(WaitForJs(&view, QStringLiteral("typeof KelvoSimPage !== 'undefined' && KelvoSimPage.reloads > 0")));
  EXPECT_EQ(RunPageScript(&view, QStringLiteral("KelvoSimPage.chart.getLabels().join('|')")).toString(),
            QStringLiteral("Time (s)|v(out)"));
  // The page's libraries: jQuery of the 1.x line; the web font in four weights beside
  // them, the chart's PNG add-on that the page never loads left out.
  EXPECT_TRUE(RunPageScript(&view, QStringLiteral("$.fn.jquery")).toString().startsWith(QLatin1String("1.")));
  // A missing file has size 0, so the limit catches both an absent and an empty font.
  for (const char* weight : {"light", "regular", "medium", "bold"})
    EXPECT_GT(QFileInfo(QStringLiteral(":/sim_ui/simulation/fonts/roboto-%1.woff2").arg(QLatin1String(weight))).size(),
              1000)
      << weight;
  EXPECT_FALSE(QFile::exists(QStringLiteral(":/sim_ui/simulation/js/dygraph-extra.js")));
}

TEST_F(SimulationPlotData, TheSignalsAndRangePanelsChangeWhatIsShown)
{
  Hand(QStringLiteral("{\"x-axis:time\": \"0,1,2,3\", \"v(a)\": \"1,2,3,4\", \"v(b)\": \"-1,-2,-3,-4\"}"));
  // Only v(a) (the second series: reverse order of the names) stays visible.
  Page("$('#signalsButton').click(); $('#clearAllButton').click();"
       " $('#signalList input[data-series=1]').prop('checked', true); $('#applySignalsButton').click(); true");
  // In the order of the traces: v(b) hidden, v(a) visible.
  EXPECT_EQ(Page("KelvoSimPage.chart.visibility().join(',')").toString(), QStringLiteral("false,true"));
  // With v(b) hidden its negative values no longer refuse a log y axis.
  Page("$('#logYButton').click(); true");
  EXPECT_TRUE(Page("KelvoSimPage.chart.getOptionForAxis('logscale', 'y')").toBool());
  EXPECT_EQ(Alerts(view.get()), QStringList());
  Page("$('#selectAllButton').click(); $('#applySignalsButton').click(); true");
  EXPECT_EQ(Page("KelvoSimPage.chart.visibility().join(',')").toString(), QStringLiteral("true,true"));

  // A range is applied only when both of its fields hold numbers.
  Page("$('#rangeButton').click(); $('#xMin').val('1'); $('#xMax').val('2e0'); $('#yMin').val('0.5');"
       " $('#yMax').val('abc'); $('#applyRangeButton').click(); true");
  // The x range is applied although the y range next to it is not valid, and "2e0" is accepted as
  // the number 2.
  EXPECT_EQ(Page("KelvoSimPage.chart.xAxisRange().join(',')").toString(), QStringLiteral("1,2"));
  // "abc" is no number, so the 0.5 beside it is ignored as well and the axis keeps scaling itself.
  EXPECT_EQ(Page("String(KelvoSimPage.chart.getOptionForAxis('valueRange', 'y'))").toString(), QStringLiteral("null"));
  Page("$('#yMax').val('5'); $('#applyRangeButton').click(); true");
  EXPECT_EQ(Page("String(KelvoSimPage.chart.getOptionForAxis('valueRange', 'y'))").toString(), QStringLiteral("0.5,5"));
  EXPECT_EQ(Page("$('#xMin').attr('maxlength')").toString(), QStringLiteral("25"));
  Page("$('#resetRangeButton').click(); true");
  // Reset goes back to the full extent of the data, x from 0 to 3, and empties the fields.
  EXPECT_EQ(Page("KelvoSimPage.chart.xAxisRange().join(',')").toString(), QStringLiteral("0,3"));
  EXPECT_EQ(Page("String(KelvoSimPage.chart.getOptionForAxis('valueRange', 'y'))").toString(), QStringLiteral("null"));
  EXPECT_EQ(Page("$('#xMin').val()").toString(), QString());
}
