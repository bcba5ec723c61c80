// The simulation dialog's run: the checks before it on small schematics, Debian's
// ngspice on a divider, and fake simulator scripts for the ways a run can fail: no raw
// file, a run that does not end, Escape, no program, and what the program is given.
#include "simulation_fixture.h"

#include "dialog_driver.h"
#include "commands/undo.h"
#include "editor/drawwindow.h"
#include "model/o_instan.h"
#include "model/o_label.h"
#include "messages.h"
#include "model/o_part.h"
#include "model/writereq.h"
#include "scoped_setting.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTextDocument>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <functional>

#include <signal.h>

#include <gtest/gtest.h>

using namespace SimulationFixture;

namespace SimulationRunTest {

const char* const NoRawFile = "There was an issue running the simulation, see the simulation output for more detail";

// A fake simulator: a shell script named ngspice in a folder of its own, which records
// its process id, arguments, folder and environment before it does what it is told.
class cFakeSimulator {
public:
  explicit cFakeSimulator(const QString& body)
  {
    EXPECT_TRUE(folder.isValid());
    EXPECT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("bin")));
    const QString script = Bin() + QStringLiteral("/ngspice");
    const QByteArray text = "#!/bin/sh\n"
                            "echo $$ > \"" + Record("pid").toUtf8() + "\"\n"
                            "printf '%s\\n' \"$@\" > \"" + Record("args").toUtf8() + "\"\n"
                            "pwd > \"" + Record("pwd").toUtf8() + "\"\n"
                            "printf '%s\\n%s\\n' \"$SPICE_LIB_DIR\" \"$SPICE_SCRIPTS\" > \"" + Record("env").toUtf8() + "\"\n" +
                            body.toUtf8() + "\n";
    EXPECT_TRUE(WriteFileBytes(script, text));
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  QString Bin() const { return QDir::cleanPath(folder.path() + QStringLiteral("/bin")); }
  QString Root() const { return QDir::cleanPath(folder.path()); }
  QString Record(const char* name) const { return QDir::cleanPath(folder.path()) + QLatin1Char('/') + name; }
  // The lines of a record; none before the script wrote it.
  QStringList Lines(const char* name) const
  {
    QFile file(Record(name));
    if (!file.open(QIODevice::ReadOnly))
      return QStringList();
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  }
  // Whether the script's process still exists.
  bool Alive() const
  {
    const int pid = Lines("pid").value(0).toInt();
    return pid > 0 && ::kill(pid, 0) == 0;
  }

private:
  QTemporaryDir folder;
};

// The run's waits shortened for the test, put back after it.
class cShortWaits {
public:
  cShortWaits(int waits, int milliseconds) { cSimulateDialog::SetRunWaitsForTests(waits, milliseconds); }
  ~cShortWaits() { cSimulateDialog::SetRunWaitsForTests(300, 1000); }
};

const char* const Wire = "<wire x1=\"0\" y1=\"0\" x2=\"10.16\" y2=\"0\" width=\"0.1524\" layer=\"91\"/>\n";

// The divider with a wire on each net, so that a net without a probe can be labelled.
inline QByteArray WiredDividerXml()
{
  return SpiceSchematicXml({{"V1", "V", "10", ""}, {"R1", "R", "1k", ""}, {"R2", "R", "1k", ""}, GroundPart()},
                           {{"IN", {"V1 +", "R1 1"}, Wire}, {"OUT", {"R1 2", "R2 1"}, Wire},
                            {"GND", {"V1 -", "R2 2", "GND1 GND"}, Wire}});
}

// The result labels of the current sheet: "owner=text", owners by net or part name.
QStringList ResultLabels(oDrawing* drawing)
{
  QStringList labels;
  oSheet* sheet = drawing->GetCurrentSheet();
  const auto collect = [&labels](const QString& owner, oAny* object) {
    ForEachObject(object->ToBounded()->GetChildren(), [&](oAny* child) {
      if (child->ToLabel() && child->ToLabel()->IsSimulationLabel())
        labels << owner + QLatin1Char('=') + child->ToLabel()->GetValue();
    });
  };
  ForEachObject(sheet->GetNets(), [&](oAny* net) {
    ForEachObject(net->ToNet()->GetChildren(), [&](oAny* segment) { collect(net->GetName(), segment); });
  });
  ForEachObject(sheet->GetInstances(),
                [&](oAny* instance) { collect(instance->ToInstance()->GetPart()->GetName(), instance); });
  labels.sort();
  return labels;
}

} // namespace SimulationRunTest

using SimulationRunTest::ResultLabels;

using SimulationRunTest::cFakeSimulator;
using SimulationRunTest::cShortWaits;

class SimulationRun : public cSimulationWindow {
protected:
  // The runs fill the process-wide result stores; later tests find them as they were.
  void TearDown() override
  {
    cSimulationWindow::TearDown();
    SimulationResults = savedResults;
  }

  // Opens the schematic as SIMULATION does, with the simulator folder given.
  cSimulateDialog* Start(const QByteArray& xml, const QString& simulatorFolder, const char* name = "sim.sch")
  {
    cScopedSetting folderSetting(QStringLiteral("Directories.Sim"), simulatorFolder);
    cSimulateDialog* dialog = OpenAndStart(xml, name);
    if (dialog) {
      dialog->GetForm()->simTypeOP->setChecked(true);
      dialog->SaveSettings();
    }
    answers.Clear();
    return dialog;
  }

  tSimulationResults savedResults = SimulationResults;
};

TEST_F(SimulationRun, ChecksBeforeTheRunShowEveryProblemInOneMessage)
{
  const QString netNames = QStringLiteral("Net A(1) contains a special character ( which may cause simulation "
                                          "errors. Rename your nets to use only letters and numbers before "
                                          "simulating for best results. ");
  const struct {
    const char* what;
    QByteArray xml;
    const char* name;
    QStringList missing;  // data files removed before the check
    QString message;      // empty: the run may start
  } cases[] = {
      {"a clean divider", ExportFixtures::DividerSchematicXml(), "sim.sch", {}, QString()},
      {"a bad net name hides the missing source", QByteArray(DigitalXml()).replace("name=\"A\"", "name=\"A(1)\""),
       "sim.sch", {"a.txt"}, netNames},
      {"one source without data", DigitalXml(), "sim.sch", {"a.txt"},
       QStringLiteral("The following Digital Source part is unspecified: (S1).  Use the DSOURCESETUP command to enter "
                      "data for this part before simulating. ")},
      {"two sources without data", DigitalXml(), "sim.sch", {"a.txt", "b.txt"},
       QStringLiteral("The following Digital Source parts are unspecified: (S1,S2).  Use the DSOURCESETUP command to "
                      "enter data for these parts before simulating. ")},
      {"a digital design without a probe", DigitalXml(0, 0), "sim.sch", {},
       QStringLiteral("When running digital simulations, you must place a voltage probe on at least one net")},
      {"a file name with a blank", ExportFixtures::DividerSchematicXml(), "my amp.sch", {},
       QStringLiteral("The filename contains spaces and will cause issues for simulation. Please rename and/or move "
                      "files before continuing.")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    cSimulateDialog* dialog = Open(c.xml, c.name);
    ASSERT_NE(dialog, nullptr);
    for (const QString& file : c.missing)
      ASSERT_TRUE(QFile::remove(Path(file.toUtf8().constData())));
    answers.Clear();
    EXPECT_EQ(dialog->CheckBeforeRun(), c.message.isEmpty());
    EXPECT_EQ(answers.Texts(), c.message.isEmpty() ? QStringList() : QStringList{c.message});
  }
}

TEST_F(SimulationRun, NgspiceRunsTheDividerAndItsResultsAreRead)
{
  cSimulateDialog* dialog = Start(SimulationRunTest::WiredDividerXml(), QStringLiteral("/usr/bin"));
  ASSERT_NE(dialog, nullptr);
  SimulationResults.NodeVoltages.clear();
  ASSERT_TRUE(dialog->RunSimulator()) << answers.Texts().join('\n').toStdString()
                                      << dialog->GetForm()->simResultsTextEdit->toPlainText().toStdString();
  EXPECT_EQ(answers.Texts(), QStringList());
  ASSERT_TRUE(SimulationResults.NodeVoltages.contains(QStringLiteral("v(out)")));
  EXPECT_NEAR(SimulationResults.NodeVoltages.value(QStringLiteral("v(out)")).value(0), 5.0, 1e-6);
  EXPECT_EQ(dialog->GetSimulatorProcess(), nullptr);
  EXPECT_EQ(dialog->GetForm()->simProgressBar->value(), 100);
  EXPECT_EQ(dialog->GetForm()->simResultsTextEdit->document()->metaInformation(QTextDocument::DocumentTitle),
            QStringLiteral("Sim Results"));
  EXPECT_TRUE(dialog->GetForm()->simResultsTextEdit->toPlainText().startsWith(QLatin1String("Title:")));
  // ngspice's own output is kept beside the listing.
  EXPECT_TRUE(QFileInfo::exists(dialog->GetOutputPath() + QStringLiteral(".proc.log")));
  // An operating point has no plot.
  EXPECT_EQ(dialog->GetPlotData(), QStringLiteral("{}"));
  // The first sample in the schematic: the nets' voltages and the source's current.
  // The ground is node 0, which has no series.
  EXPECT_EQ(ResultLabels(window->GetDrawing()), (QStringList{"IN=10V", "OUT=5V", "V1=-0.005A"}))
    << QStringList(SimulationResults.BranchCurrents.keys()).join(' ').toStdString();
}

TEST_F(SimulationRun, ResultLabelsShowOneSampleAndAreUndoneStepByStep)
{
  const QByteArray xml =
    SpiceSchematicXml({{"V1", "V", "10", ""}, {"R1", "R", "1k", ""}, GroundPart()},
                      {{"VCC$1", {"V1 +", "R1 1"}, SimulationRunTest::Wire}, {"GND", {"V1 -", "R1 2", "GND1 GND"}, ""}});
  cSimulateDialog* dialog = Open(xml);
  ASSERT_NE(dialog, nullptr);
  oDrawing* drawing = window->GetDrawing();
  cUndoHandler& undo = window->GetDrawWindow()->GetUndoHandler();
  const cSimulateDialog::tResultTable voltages{{"v(vcc_1)", {1.5f, 2.5f}}};
  const cSimulateDialog::tResultTable currents{{"i(v_v1)", {-0.005f, -0.0025f}}};
  const int start = undo.GetUndoPosition();
  dialog->LabelNetVoltages(voltages, 0);
  dialog->LabelPartCurrents(currents, 0);
  EXPECT_EQ(ResultLabels(drawing), (QStringList{"V1=-0.005A", "VCC$1=1.5V"}));
  // A second sample replaces the texts; an index past the series leaves them.
  dialog->LabelNetVoltages(voltages, 1);
  dialog->LabelPartCurrents(currents, 2);
  EXPECT_EQ(ResultLabels(drawing), (QStringList{"V1=-0.005A", "VCC$1=2.5V"}));
  // The pass that found nothing to change left no step.
  EXPECT_EQ(undo.GetUndoPosition() - start, 3);
  undo.Undo(false);
  EXPECT_EQ(ResultLabels(drawing), (QStringList{"V1=-0.005A", "VCC$1=1.5V"}));
  dialog->RemoveResultLabels();
  EXPECT_EQ(ResultLabels(drawing), QStringList());
  undo.Undo(false);
  EXPECT_EQ(ResultLabels(drawing), (QStringList{"V1=-0.005A", "VCC$1=1.5V"}));
  undo.Undo(false);
  undo.Undo(false);
  EXPECT_EQ(ResultLabels(drawing), QStringList());
}

TEST_F(SimulationRun, TheProgramGetsItsArgumentsFolderAndLibraries)
{
  cFakeSimulator fake(QStringLiteral("echo listing text > \"$4\"\nexit 0"));
  cSimulateDialog* dialog = Start(ExportFixtures::DividerSchematicXml(), fake.Bin());
  ASSERT_NE(dialog, nullptr);
  cScopedSetting folderSetting(QStringLiteral("Directories.Sim"), fake.Bin());
  EXPECT_FALSE(dialog->RunSimulator());
  EXPECT_EQ(fake.Lines("args"), (QStringList{"-b", "-n", "-o", "sim.sch.sim.txt", "sim.sch.final.net"}));
  EXPECT_EQ(fake.Lines("pwd"), QStringList{QDir::cleanPath(folder.path())});
  EXPECT_EQ(fake.Lines("env"), (QStringList{fake.Root() + "/lib", fake.Root() + "/share/ngspice/scripts"}));
  // No raw file: the listing is shown with the message.
  EXPECT_EQ(answers.Texts(), QStringList{SimulationRunTest::NoRawFile});
  EXPECT_EQ(dialog->GetForm()->simResultsTextEdit->toPlainText(), QStringLiteral("listing text\n"));
  EXPECT_EQ(dialog->GetSimulatorProcess(), nullptr);
}

TEST_F(SimulationRun, ARunThatDoesNotEndIsKilledAtTheLimit)
{
  cFakeSimulator fake(QStringLiteral("exec sleep 60"));
  cSimulateDialog* dialog = Start(ExportFixtures::DividerSchematicXml(), fake.Bin());
  ASSERT_NE(dialog, nullptr);
  cScopedSetting folderSetting(QStringLiteral("Directories.Sim"), fake.Bin());
  cShortWaits waits(3, 100);
  EXPECT_FALSE(dialog->RunSimulator());
  const QString message = QStringLiteral("Your simulation took over 5 minutes to run, check your sim parameters.");
  EXPECT_EQ(answers.Texts(), QStringList{message});
  EXPECT_EQ(dialog->GetForm()->simStatusLabel->text(), message);
  EXPECT_EQ(dialog->GetForm()->simResultsTextEdit->toPlainText(), message);
  EXPECT_EQ(dialog->GetSimulatorProcess(), nullptr);
  ASSERT_FALSE(fake.Lines("pid").isEmpty()) << "the script ran";
  EXPECT_FALSE(fake.Alive());
}

TEST_F(SimulationRun, EscapeStopsTheRunAndClosesTheDialog)
{
  cFakeSimulator fake(QStringLiteral("exec sleep 60"));
  cSimulateDialog* dialog = Start(ExportFixtures::DividerSchematicXml(), fake.Bin());
  ASSERT_NE(dialog, nullptr);
  cScopedSetting folderSetting(QStringLiteral("Directories.Sim"), fake.Bin());
  cShortWaits waits(50, 100);
  QString status;
  // Escape once the wait has counted its first slice (or after 10 s, so the run always ends):
  // a fixed delay came before the first count when the program started slowly.
  QTimer poll;
  QElapsedTimer clock;
  clock.start();
  poll.setInterval(10);
  QObject::connect(&poll, &QTimer::timeout, dialog, [&]() {
    status = dialog->GetForm()->simStatusLabel->text();
    if (!status.startsWith(QLatin1String("Simulating, time elapsed ")) && clock.elapsed() < 10000)
      return;
    poll.stop();
    PressKey(dialog, Qt::Key_Escape);
  });
  poll.start();
  dialog->GetForm()->tabWidget->setCurrentIndex(1);
  dialog->GetForm()->simulateBtn2->click();
  poll.stop();
  EXPECT_TRUE(status.startsWith(QLatin1String("Simulating, time elapsed "))) << status.toStdString();
  EXPECT_EQ(answers.Texts(), QStringList{"Simulation stopped"});
  EXPECT_TRUE(dialog->IsStoppedByUser());
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(dialog->GetSimulatorProcess(), nullptr);
  ASSERT_FALSE(fake.Lines("pid").isEmpty()) << "the script ran";
  EXPECT_FALSE(fake.Alive());
}

TEST_F(SimulationRun, AMissingProgramOrFolderIsReported)
{
  QTemporaryDir empty;
  cSimulateDialog* dialog = Start(ExportFixtures::DividerSchematicXml(), QStringLiteral("/usr/bin"));
  ASSERT_NE(dialog, nullptr);
  {
    cScopedSetting folderSetting(QStringLiteral("Directories.Sim"), empty.path());
    EXPECT_FALSE(dialog->RunSimulator());
    const QString message = QStringLiteral("Simulator not found! Please check Simulator Path in Directories dialog.");
    EXPECT_EQ(answers.Texts(), QStringList{message});
    EXPECT_EQ(dialog->GetForm()->simStatusLabel2->text(), message);
    EXPECT_EQ(dialog->GetSimulatorProcess(), nullptr);
  }
  // An empty folder setting: the opening stops with its message.
  cScopedSetting folderSetting(QStringLiteral("Directories.Sim"), QString(""));
  dialog->ResetState();
  answers.Clear();
  EXPECT_FALSE(dialog->OpenSimulation());
  EXPECT_EQ(answers.Texts(), QStringList{"Simulator executable path needs to be set."});
  EXPECT_FALSE(dialog->isVisible());
}

TEST_F(SimulationRun, OpeningTheDialogAgainStopsARunningSimulator)
{
  cFakeSimulator fake(QStringLiteral("exec sleep 60"));
  cSimulateDialog* dialog = Start(ExportFixtures::DividerSchematicXml(), fake.Bin());
  ASSERT_NE(dialog, nullptr);
  auto* process = new QProcess();
  process->start(fake.Bin() + QStringLiteral("/ngspice"), QStringList());
  ASSERT_TRUE(process->waitForStarted(5000));
  dialog->TakeSimulatorProcess(process);
  ASSERT_TRUE(dialog->IsSimulationRunning());
  for (int i = 0; i < 50 && fake.Lines("pid").isEmpty(); ++i)
    QThread::msleep(20);
  ASSERT_TRUE(fake.Alive());
  dialog->ResetState();
  EXPECT_EQ(dialog->GetSimulatorProcess(), nullptr);
  EXPECT_FALSE(fake.Alive());
}

TEST_F(SimulationRun, TheNetlistPageRunsItsEditedTextAndTheConfigurationPageExportsAgain)
{
  cSimulateDialog* dialog = Start(SimulationRunTest::WiredDividerXml(), QStringLiteral("/usr/bin"));
  ASSERT_NE(dialog, nullptr);
  Ui_cSimulateDialog* form = dialog->GetForm();
  QString text = form->netlistTextEdit->toPlainText();
  const QRegularExpression resistor(QStringLiteral("^(R_R2 OUT 0) 1k"), QRegularExpression::MultilineOption);
  ASSERT_TRUE(text.contains(resistor)) << text.toStdString();
  text.replace(resistor, QStringLiteral("\\1 3k"));
  form->netlistTextEdit->setPlainText(text);
  form->simulateBtn2->click();
  EXPECT_EQ(answers.Texts(), QStringList());
  EXPECT_NEAR(SimulationResults.NodeVoltages.value(QStringLiteral("v(out)")).value(0), 7.5, 1e-6);
  form->simulateBtn1->click();
  EXPECT_EQ(answers.Texts(), QStringList());
  EXPECT_NEAR(SimulationResults.NodeVoltages.value(QStringLiteral("v(out)")).value(0), 5.0, 1e-6);
}

TEST_F(SimulationRun, ATransientRunShowsThePlotPageAndMaximizesOnce)
{
  cSimulateDialog* dialog = Start(PulseRcXml(), QStringLiteral("/usr/bin"));
  ASSERT_NE(dialog, nullptr);
  Ui_cSimulateDialog* form = dialog->GetForm();
  form->simTypeTRAN->setChecked(true);
  form->simTranStart->setText(QStringLiteral("0"));
  form->simTranEnd->setText(QStringLiteral("5ms"));
  form->simulateBtn1->click();
  EXPECT_EQ(answers.Texts(), QStringList());
  EXPECT_EQ(form->tabWidget->currentIndex(), 3);
  EXPECT_TRUE(dialog->windowState() & Qt::WindowMaximized);
  EXPECT_TRUE(dialog->GetPlotData().startsWith(QLatin1String("{\n\t"))) << dialog->GetPlotData().left(200).toStdString();
  EXPECT_TRUE(dialog->GetPlotData().contains(QLatin1String("\"x-axis:time\": \"")));
  const QVector<float> out = SimulationResults.NodeVoltages.value(QStringLiteral("v(out)"));
  const QVector<float> time = SimulationResults.XAxis;
  ASSERT_FALSE(out.isEmpty());
  ASSERT_EQ(out.size(), time.size());
  // v(out) at t = RC is 63.2 % of the step.
  const QVector<double> x(time.begin(), time.end()), y(out.begin(), out.end());
  EXPECT_NEAR(ValueAt(x, y, 1e-3), 0.632, 0.01 * 0.632);
  // A second plot leaves the window as it is.
  form->tabWidget->setCurrentIndex(0);
  form->simulateBtn1->click();
  EXPECT_EQ(form->tabWidget->currentIndex(), 3);
  EXPECT_TRUE(dialog->windowState() & Qt::WindowMaximized);
}

namespace SimulationRunTest {

// The results the probes of the current sheet show: "net=result", sorted.
QStringList ProbeResults(oDrawing* drawing)
{
  QStringList results;
  ForEachObject(drawing->GetCurrentSheet()->GetNets(), [&](oAny* net) {
    ForEachObject(net->ToNet()->GetChildren(), [&](oAny* segment) {
      ForEachObject(segment->ToSegment()->GetChildren(), [&](oAny* child) {
        if (const oProbe* probe = child->ToProbe())
          results << net->GetName() + QLatin1Char('=') + probe->GetResult();
      });
    });
  });
  results.sort();
  return results;
}

} // namespace SimulationRunTest

TEST_F(SimulationRun, APhaseProbeShowsDegreesAtThePickedSample)
{
  static const QByteArray capacitor = CapacitorAttributes();
  const QByteArray xml = SpiceSchematicXml(
    {{"V1", "V", "DC 0 AC 1", ""}, {"R1", "R", "1k", ""}, {"C1", "USER", "159.155n", capacitor.constData()},
     GroundPart()},
    {{"IN", {"V1 +", "R1 1"}, ""},
     {"OUT", {"R1 2", "C1 1"}, "<probe x=\"0\" y=\"0\" size=\"1.778\" layer=\"97\" probetype=\"1\"/>\n"},
     {"GND", {"V1 -", "C1 2", "GND1 GND"}, ""}});
  cSimulateDialog* dialog = Start(xml, QStringLiteral("/usr/bin"));
  ASSERT_NE(dialog, nullptr);
  Ui_cSimulateDialog* form = dialog->GetForm();
  form->simTypeAC->setChecked(true);
  form->simAcStart->setText(QStringLiteral("1"));
  form->simAcEnd->setText(QStringLiteral("1Meg"));
  form->simulateBtn1->click();
  EXPECT_EQ(answers.Texts(), QStringList());
  const QVector<float>& frequency = SimulationResults.XAxis;
  int at = 0;
  while (at + 1 < frequency.size() && frequency[at] < 1000)
    ++at;
  ASSERT_NEAR(frequency.value(at), 1000, 20);
  dialog->LabelNetVoltages(SimulationResults.NodeVoltages, at);
  const QStringList shown = SimulationRunTest::ProbeResults(window->GetDrawing());
  ASSERT_EQ(shown.size(), 1);
  ASSERT_TRUE(shown.first().startsWith(QLatin1String("OUT=")) && shown.first().endsWith(QLatin1String("deg")))
    << shown.first().toStdString();
  EXPECT_NEAR(shown.first().mid(4).chopped(3).toDouble(), -45, 1);
}

TEST_F(SimulationRun, ADigitalProbeShowsItsBridgesVoltage)
{
  cSimulateDialog* dialog = Start(DigitalXml(), QStringLiteral("/usr/bin"));
  ASSERT_NE(dialog, nullptr);
  Ui_cSimulateDialog* form = dialog->GetForm();
  form->simTypeTRAN->setChecked(true);
  form->simTranStart->setText(QStringLiteral("0"));
  form->simTranEnd->setText(QStringLiteral("2ms"));
  form->simulateBtn1->click();
  EXPECT_EQ(answers.Texts(), QStringList());
  // Sample 0: source A starts low, source B high.
  EXPECT_EQ(SimulationRunTest::ProbeResults(window->GetDrawing()), (QStringList{"A=0.3V", "B=2.5V"}));
}

TEST_F(SimulationRun, AcAndDcSweepsReachTheResultStores)
{
  {
    SCOPED_TRACE("RC AC: the -3 dB point");
    cSimulateDialog* dialog = Start(RcLowPassXml(), QStringLiteral("/usr/bin"));
    ASSERT_NE(dialog, nullptr);
    Ui_cSimulateDialog* form = dialog->GetForm();
    form->simTypeAC->setChecked(true);
    form->simAcStart->setText(QStringLiteral("1"));
    form->simAcEnd->setText(QStringLiteral("1Meg"));
    form->simulateBtn1->click();
    EXPECT_EQ(answers.Texts(), QStringList());
    const QVector<float>& f = SimulationResults.XAxis;
    const QVector<float> v = SimulationResults.NodeVoltages.value(QStringLiteral("v(out)"));
    ASSERT_EQ(f.size(), v.size());
    double corner = NAN;
    const double level = 1 / std::sqrt(2.0);
    for (int i = 1; i < v.size() && std::isnan(corner); ++i)
      if (v[i - 1] >= level && v[i] < level)
        corner = f[i - 1] + (level - v[i - 1]) / (v[i] - v[i - 1]) * (f[i] - f[i - 1]);
    EXPECT_NEAR(corner, 1000, 10);
  }
  {
    SCOPED_TRACE("divider DC sweep of V1");
    cSimulateDialog* dialog = Start(SimulationRunTest::WiredDividerXml(), QStringLiteral("/usr/bin"));
    ASSERT_NE(dialog, nullptr);
    Ui_cSimulateDialog* form = dialog->GetForm();
    form->simTypeDC->setChecked(true);
    form->simDcSrcDrop->setCurrentIndex(form->simDcSrcDrop->findData(QStringLiteral("V_V1")));
    form->simDcStart->setText(QStringLiteral("-1"));
    form->simDcEnd->setText(QStringLiteral("5"));
    form->simulateBtn1->click();
    EXPECT_EQ(answers.Texts(), QStringList());
    EXPECT_TRUE(dialog->GetPlotData().contains(QLatin1String("\"x-axis:v-sweep\": \"-1,")));
    const QVector<float>& sweep = SimulationResults.XAxis;
    const QVector<float> out = SimulationResults.NodeVoltages.value(QStringLiteral("v(out)"));
    ASSERT_FALSE(sweep.isEmpty());
    ASSERT_EQ(sweep.size(), out.size());
    EXPECT_NEAR(sweep.first(), -1, 1e-6);
    EXPECT_NEAR(sweep.last(), 5, 1e-6);
    for (int i = 0; i < sweep.size(); ++i)
      EXPECT_NEAR(out[i], sweep[i] / 2, 1e-5) << i;
  }
}

// A settings file beside the schematic whose ABSTOL tries to close the options line
// and open a control block of its own that runs a shell command.
TEST_F(SimulationRun, ASettingsFileCannotMakeNgspiceRunAShellCommand)
{
  const QString ran = Path("ran");
  ASSERT_TRUE(WriteFileBytes(Path("sim.sch.simcfg"),
                             SettingsDocument("OP", "settings", "abstol",
                                              QStringLiteral("1e-12\n.control\nshell touch %1\n.endc\n*").arg(ran))));
  cSimulateDialog* dialog = OpenAndStart(SimulationRunTest::WiredDividerXml());
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(answers.Texts(), QStringList{"The simulation settings file holds values that are no single number or word "
                                         "(ABSTOL); they were cleared."});
  EXPECT_EQ(dialog->GetForm()->simCfgABSTOL->text(), QString());
  answers.Clear();
  dialog->GetForm()->simulateBtn1->click();
  EXPECT_FALSE(QFileInfo::exists(ran));
  EXPECT_EQ(answers.Texts(), QStringList());
  // The run went on without the value, on the simulator's own tolerance.
  EXPECT_NEAR(SimulationResults.NodeVoltages.value(QStringLiteral("v(out)")).value(0), 5.0, 1e-6);
  const QString deck = Read(dialog->GetFinalNetlistPath());
  EXPECT_FALSE(deck.contains(QLatin1String("shell"))) << deck.toStdString();
  EXPECT_TRUE(deck.contains(QLatin1String(".OPTIONS GMIN=1e-12 "))) << deck.toStdString();
  // Typed into the field, the value stops the run with a message and nothing runs.
  dialog->GetForm()->simCfgABSTOL->setText(QStringLiteral("1e-12\n.control\nshell touch %1\n.endc\n*").arg(ran));
  dialog->GetForm()->simulateBtn1->click();
  EXPECT_FALSE(QFileInfo::exists(ran));
  EXPECT_EQ(answers.Texts(), QStringList{"The value of ABSTOL must be a single number or word, without blanks, quotes "
                                         "or line breaks."});
}

// ngspice reads a start-up file ".spiceinit" from the folder it runs in, which is the
// drawing's: a file that came with a design must not run commands on Simulate.
TEST_F(SimulationRun, AStartUpFileBesideTheDrawingIsNotRead)
{
  const QString ran = Path("ran");
  ASSERT_TRUE(WriteFileBytes(Path(".spiceinit"), QStringLiteral("* start-up file\nshell touch %1\n").arg(ran).toUtf8()));
  cSimulateDialog* dialog = OpenAndStart(SimulationRunTest::WiredDividerXml());
  ASSERT_NE(dialog, nullptr);
  dialog->GetForm()->simulateBtn1->click();
  EXPECT_EQ(answers.Texts(), QStringList());
  EXPECT_NEAR(SimulationResults.NodeVoltages.value(QStringLiteral("v(out)")).value(0), 5.0, 1e-6);
  EXPECT_FALSE(QFileInfo::exists(ran));
}

namespace SimulationRunTest {

// Calls the action once, when the run's wait has shown its first count (or after 10 s,
// so that a run always ends); the dialog may be gone by then.
class cOnFirstCount {
public:
  cOnFirstCount(cSimulateDialog* dialog, std::function<void()> action) : watched(dialog), action(std::move(action))
  {
    clock.start();
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [this] {
      counted = watched && watched->GetForm()->simStatusLabel->text().startsWith(QLatin1String("Simulating, time elapsed "));
      if (!counted && clock.elapsed() < 10000)
        return;
      poll.stop();
      this->action();
    });
    poll.start();
  }
  bool Counted() const { return counted; }

private:
  QPointer<cSimulateDialog> watched;
  std::function<void()> action;
  QTimer poll;
  QElapsedTimer clock;
  bool counted = false;
};

} // namespace SimulationRunTest

// Closing the schematic's window or quitting while ngspice runs destroys the dialog in
// the middle of its wait: the run ends without touching it, ngspice is killed, and the
// other windows keep their unsaved work (or are asked about it when the program quits).
TEST_F(SimulationRun, ClosingOrQuittingDuringARunEndsItAndTheProgramStaysUp)
{
  enum eHow { hCommandClose, hCommandQuit, hWindowClose, hDialogClose };
  const struct {
    const char* what;
    eHow how;
    bool plotFirst;  // a transient run with its plot before the run that is closed
  } cases[] = {
      {"CLOSE typed in the editor", hCommandClose, false},
      {"CLOSE after a plot", hCommandClose, true},
      {"the editor window closed", hWindowClose, false},
      {"QUIT typed in the editor", hCommandQuit, false},
      {"the dialog itself closed", hDialogClose, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    cFakeSimulator fake(QStringLiteral("exec sleep 60"));
    cSimulateDialog* dialog = Start(PulseRcXml(), QStringLiteral("/usr/bin"));
    ASSERT_NE(dialog, nullptr);
    Ui_cSimulateDialog* form = dialog->GetForm();
    form->simTypeTRAN->setChecked(true);
    form->simTranStart->setText(QStringLiteral("0"));
    form->simTranEnd->setText(QStringLiteral("5ms"));
    if (c.plotFirst) {
      form->simulateBtn1->click();
      ASSERT_EQ(form->tabWidget->currentIndex(), 3) << answers.Texts().join('\n').toStdString();
    }
    // Another window with work not saved.
    ASSERT_TRUE(QFile::copy(QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/design.brd"), Path("other.brd")));
    QFile(Path("other.brd")).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    QPointer<cEditorWindow> other = OpenFileEditorWindow(Path("other.brd"));
    ASSERT_FALSE(other.isNull());
    TypeCommandLine(other, QStringLiteral("WIRE (0 0) (10 10);"));
    ASSERT_TRUE(HasUnsavedChanges(other->GetDrawing()));

    cScopedSetting folderSetting(QStringLiteral("Directories.Sim"), fake.Bin());
    cShortWaits waits(50, 100);
    QPointer<cEditorWindow> editor(window);
    QPointer<cSimulateDialog> watched(dialog);
    answers.Clear();
    answers.Answer(mbNo);
    answers.Answer(mbNo);
    SimulationRunTest::cOnFirstCount during(dialog, [&] {
      if (c.how == hCommandClose)
        editor->slotCommand(QStringLiteral("CLOSE"));
      else if (c.how == hCommandQuit)
        editor->slotCommand(QStringLiteral("QUIT"));
      else if (c.how == hWindowClose)
        editor->close();
      else
        watched->close();
    });
    form->simulateBtn1->click();
    EXPECT_TRUE(during.Counted());
    ASSERT_FALSE(fake.Lines("pid").isEmpty()) << "the script ran";
    EXPECT_FALSE(fake.Alive()) << "no simulator is left running";
    if (c.how == hDialogClose) {
      ASSERT_FALSE(watched.isNull());
      EXPECT_EQ(watched->GetSimulatorProcess(), nullptr);
      EXPECT_FALSE(editor.isNull());
    } else {
      EXPECT_TRUE(ProcessEventsUntil([&] { return editor.isNull(); }, 5000));
      EXPECT_TRUE(watched.isNull());
    }
    if (c.how == hCommandQuit) {
      // The program asked about the other window's work before it closed it.
      EXPECT_TRUE(answers.Contains(QStringLiteral("not saved!"))) << answers.Texts().join('\n').toStdString();
      ProgramQuitting = false;
      SetConfirmMode(cmOff);
    } else {
      ASSERT_FALSE(other.isNull());
      EXPECT_TRUE(HasUnsavedChanges(other->GetDrawing()));
    }
    CloseEditorWindowsAndPanel();
    QFile::remove(Path("other.brd"));
  }
}

namespace SimulationRunTest {

// The child processes of this program named ngspice that still run (zombies, ended
// but not yet reaped, are not counted).
int RunningSimulatorChildren()
{
  int count = 0;
  const QString parent = QString::number(QCoreApplication::applicationPid());
  for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
    if (!stat.open(QIODevice::ReadOnly))
      continue;
    // "pid (comm) state ppid ...": the name may hold blanks, the last ")" ends it.
    const QString text = QString::fromLocal8Bit(stat.readAll());
    const int open = text.indexOf(QLatin1Char('('));
    const int close = text.lastIndexOf(QLatin1Char(')'));
    if (open < 0 || close < open)
      continue;
    const QStringList fields = text.mid(close + 2).split(QLatin1Char(' '));
    if (text.mid(open + 1, close - open - 1) == QLatin1String("ngspice") && fields.value(1) == parent &&
        fields.value(0) != QLatin1String("Z"))
      ++count;
  }
  return count;
}

} // namespace SimulationRunTest

// OPEN of another drawing in the schematic's window lets the schematic go, while its
// dialog is open or while the dialog waits for ngspice: the dialog stops the run and
// goes with its drawing, and a run afterwards is one of the drawing the window shows.
TEST_F(SimulationRun, OpeningAnotherDrawingInTheWindowEndsTheDialogAndItsRun)
{
  const struct {
    const char* what;
    bool duringRun;
  } cases[] = {
      {"the dialog open", false},
      {"a run in progress", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The script marks the moment it would hand over to ngspice.
    cFakeSimulator fake(QStringLiteral("sleep 2\necho > \"$(dirname \"$0\")/../started\"\n"
                                       "exec /usr/bin/ngspice \"$@\""));
    cSimulateDialog* dialog = Start(PulseRcXml(), QStringLiteral("/usr/bin"));
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(WriteFileBytes(Path("other.sch"), ExportFixtures::DividerSchematicXml()));
    QPointer<cSimulateDialog> watched(dialog);
    QPointer<cEditorWindow> editor(window);
    const QString open = QStringLiteral("OPEN ") + Path("other.sch");
    if (c.duringRun) {
      cScopedSetting folderSetting(QStringLiteral("Directories.Sim"), fake.Bin());
      cShortWaits waits(50, 100);
      SimulationRunTest::cOnFirstCount during(dialog, [&] { editor->slotCommand(open); });
      dialog->GetForm()->simulateBtn1->click();
      EXPECT_TRUE(during.Counted());
      ASSERT_FALSE(fake.Lines("pid").isEmpty()) << "the script ran";
      EXPECT_FALSE(fake.Alive()) << "the run was stopped";
      EXPECT_TRUE(fake.Lines("started").isEmpty()) << "ngspice was not started after the drawing went";
      EXPECT_EQ(SimulationRunTest::RunningSimulatorChildren(), 0);
    } else {
      editor->slotCommand(open);
    }
    // The command may wait for the window's queue.
    ASSERT_TRUE(ProcessEventsUntil(
        [&] { return editor && editor->GetDrawing() && editor->GetDrawing()->GetFilePath() == Path("other.sch"); },
        5000));
    ASSERT_TRUE(ProcessEventsUntil([&] { return watched.isNull(); }, 5000))
        << "the dialog of the schematic that went is gone";
    EXPECT_FALSE(QFileInfo::exists(Path("sim.sch.sim")));

    // The dialog of the drawing the window now shows runs on it.
    answers.Clear();
    cSimulateDialog* next = cSimulateDialog::ForSchematic(editor->GetDrawing()->GetSchematic(), editor);
    ASSERT_NE(next, nullptr);
    next->ResetState();
    ASSERT_TRUE(next->OpenSimulation()) << answers.Texts().join('\n').toStdString();
    next->GetForm()->simTypeOP->setChecked(true);
    SimulationResults.NodeVoltages.clear();
    next->GetForm()->simulateBtn1->click();
    EXPECT_EQ(answers.Texts(), QStringList());
    EXPECT_NEAR(SimulationResults.NodeVoltages.value(QStringLiteral("v(out)")).value(0), 5.0, 1e-6);
    EXPECT_TRUE(QFileInfo::exists(Path("other.sch.sim")));
    EXPECT_FALSE(QFileInfo::exists(Path("sim.sch.sim")));
    EXPECT_EQ(SimulationRunTest::RunningSimulatorChildren(), 0);
    CloseEditorWindowsAndPanel();
    QFile::remove(Path("other.sch"));
  }
}

// When the program quits (the last window closed), the nested loops of the wait return
// at once and run no events any more: the wait stops there and ngspice is killed, rather
// than the wait spinning to its limit. Quitting ends the event loops of the test program
// for good, so the run goes in a process of its own.
TEST_F(SimulationRun, QuittingTheProgramDuringARunStopsTheWait)
{
  const auto quitDuringARun = [this] {
    cFakeSimulator fake(QStringLiteral("exec sleep 60"));
    cSimulateDialog* dialog = Start(ExportFixtures::DividerSchematicXml(), fake.Bin());
    if (!dialog)
      std::_Exit(2);
    cScopedSetting folderSetting(QStringLiteral("Directories.Sim"), fake.Bin());
    cShortWaits waits(50, 100);
    SimulationRunTest::cOnFirstCount during(dialog, [] { QCoreApplication::exit(0); });
    const bool ran = dialog->RunSimulator();
    const bool sound = during.Counted() && !ran && dialog->IsClosing() && !fake.Lines("pid").isEmpty() &&
                       !fake.Alive() && dialog->GetSimulatorProcess() == nullptr && answers.Texts().isEmpty();
    std::fprintf(stderr, "counted %d ran %d closing %d alive %d messages: %s\n", during.Counted(), ran,
                 dialog->IsClosing(), fake.Alive(), qUtf8Printable(answers.Texts().join('|')));
    std::_Exit(sound ? 0 : 1);
  };
  EXPECT_EXIT(quitDuringARun(), ::testing::ExitedWithCode(0), "");
}

// The results of the run before are not this run's: a run whose deck writes no raw file
// ends on the listing with the message, whatever an earlier run left.
TEST_F(SimulationRun, ARunThatWritesNoRawFileShowsNoOlderResults)
{
  cSimulateDialog* dialog = Start(PulseRcXml(), QStringLiteral("/usr/bin"));
  ASSERT_NE(dialog, nullptr);
  Ui_cSimulateDialog* form = dialog->GetForm();
  form->simTypeTRAN->setChecked(true);
  form->simTranStart->setText(QStringLiteral("0"));
  form->simTranEnd->setText(QStringLiteral("5ms"));
  form->simulateBtn1->click();
  ASSERT_EQ(answers.Texts(), QStringList());
  ASSERT_EQ(form->tabWidget->currentIndex(), 3);
  ASSERT_TRUE(QFileInfo::exists(dialog->GetRawPath()));
  QString text = form->netlistTextEdit->toPlainText();
  const QRegularExpression resistor(QStringLiteral("^(R_R1 IN OUT) 1k"), QRegularExpression::MultilineOption);
  const QRegularExpression write(QStringLiteral("^write sim\\.sch\\.sim .*$"), QRegularExpression::MultilineOption);
  ASSERT_TRUE(text.contains(resistor) && text.contains(write)) << text.toStdString();
  text.replace(resistor, QStringLiteral("\\1 2k"));
  text.replace(write, QStringLiteral("write sim.sch.sim V(NOSUCH)"));
  form->netlistTextEdit->setPlainText(text);
  form->tabWidget->setCurrentIndex(1);
  form->simulateBtn2->click();
  EXPECT_EQ(answers.Texts(), QStringList{SimulationRunTest::NoRawFile});
  EXPECT_EQ(form->tabWidget->currentIndex(), 2);
  EXPECT_FALSE(QFileInfo::exists(dialog->GetRawPath()));
  EXPECT_TRUE(form->simResultsTextEdit->toPlainText().contains(QLatin1String("NOSUCH")))
      << form->simResultsTextEdit->toPlainText().toStdString();
}

// A folder list: the opening check and the run take the same folder, the first that
// holds the simulator.
TEST_F(SimulationRun, ASimulatorFolderListOpensAndRunsFromItsFirstFolderWithTheProgram)
{
  QTemporaryDir empty;
  cFakeSimulator fake(QStringLiteral("echo listing text > \"$4\"\nexit 0"));
  for (const QString& list : {empty.path() + QLatin1Char(';') + fake.Bin(), fake.Bin() + QStringLiteral(";/usr/bin")}) {
    SCOPED_TRACE(list.toStdString());
    QFile::remove(fake.Record("args"));
    cSimulateDialog* dialog = Start(ExportFixtures::DividerSchematicXml(), list);
    ASSERT_NE(dialog, nullptr);
    cScopedSetting folderSetting(QStringLiteral("Directories.Sim"), list);
    EXPECT_EQ(cSimulateDialog::GetSimulatorFolder(), fake.Bin());
    EXPECT_FALSE(dialog->RunSimulator());
    // The fake ran: no "Simulator not found!", only its missing raw file.
    EXPECT_EQ(answers.Texts(), QStringList{SimulationRunTest::NoRawFile});
    EXPECT_EQ(fake.Lines("args"), (QStringList{"-b", "-n", "-o", "sim.sch.sim.txt", "sim.sch.final.net"}));
  }
}
