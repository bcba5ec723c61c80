// The simulation dialog's run: the checks before it, ngspice as a child process waited
// for with the dialog kept usable, and the raw file it leaves read into the results.
#include "spice_simulation/sim_ui/simulatedialog.h"

#include "directories.h"
#include "editor/editorwindow.h"
#include "files.h"
#include "kelvoassert.h"
#include "kelvorc.h"
#include "messages.h"
#include "model/o_drawin.h"
#include "model/o_simparams.h"
#include "spice_simulation/sim_ui/plotdata.h"
#include "spice_simulation/sim_ui/rawresults.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPointer>
#include <QProgressBar>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>

namespace SimulateRun {

int WaitCount = 300;
int WaitMilliseconds = 1000;

QString ReadWholeFile(const QString& path)
{
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return QString();
  return QString::fromLocal8Bit(file.readAll());
}

} // namespace SimulateRun

void cSimulateDialog::SetRunWaitsForTests(int waits, int waitMilliseconds)
{
  SimulateRun::WaitCount = waits;
  SimulateRun::WaitMilliseconds = waitMilliseconds;
}

// ---- Pre-run checks ----

QString cSimulateDialog::GetNetNameWarning() const
{
  return drawing ? drawing->CheckNetNamesForSimulation() : QString();
}

QString cSimulateDialog::GetUnspecifiedDigitalSources() const
{
  const QStringList names = drawing ? drawing->GetPartsWithoutDigitalSource() : QStringList();
  return names.isEmpty() ? QString() : names.join(QLatin1Char(','));
}

bool cSimulateDialog::HasNetProbe() const
{
  return drawing && drawing->HasSimulationProbes();
}

bool cSimulateDialog::CheckBeforeRun()
{
  QStringList messages;
  bool result = true;
  const QString netNames = GetNetNameWarning();
  if (!netNames.isEmpty()) {
    messages << netNames;
    result = false;
  }
  const QString sources = GetUnspecifiedDigitalSources();
  const int count = sources.split(QLatin1Char(',')).size();
  if (result) {
    if (!sources.isEmpty()) {
      messages << TR("The following Digital Source %1 unspecified: (%2).  Use the DSOURCESETUP command to enter data "
                     "for %3 before simulating. ")
                    .arg(count <= 1 ? TR("part is") : TR("parts are"), sources,
                         count <= 1 ? TR("this part") : TR("these parts"));
      result = false;
    } else if (HasDigitalParts() && !HasNetProbe()) {
      messages << TR("When running digital simulations, you must place a voltage probe on at least one net");
      result = false;
    } else if (drawing && GetFileNamePart(drawing->GetFilePath()).contains(QRegularExpression(QStringLiteral("\\s")))) {
      messages << TR("The filename contains spaces and will cause issues for simulation. Please rename and/or move "
                     "files before continuing.");
      result = false;
    }
  }
  if (!messages.isEmpty())
    ShowError(messages.join(QLatin1Char('\n')));
  return result;
}

// ---- The simulator run ----

QString cSimulateDialog::GetSimulatorFolder()
{
  // The setting is a folder list: the first folder that holds the program is the one,
  // for the opening check and the run alike.
  const QStringList folders = GetSimulatorDirectory().split(QLatin1Char(';'), Qt::SkipEmptyParts);
  for (const QString& folder : folders)
    if (QFileInfo(QDir(folder).filePath(QStringLiteral("ngspice"))).isExecutable())
      return folder;
  const QString first = folders.value(0);
  if (KelvoRc.Contains(QStringLiteral("Directories.Sim")))
    return first;
  // Installed by the system's packages rather than beside the program.
  const QString found = QStandardPaths::findExecutable(QStringLiteral("ngspice"));
  return found.isEmpty() ? first : QFileInfo(found).absolutePath();
}

QString cSimulateDialog::GetSimulatorProgram()
{
  return GetSimulatorFolder() + QStringLiteral("/ngspice");
}

void cSimulateDialog::ReportRunError(const QString& text)
{
  ShowError(text);
  for (QLabel* label : {form.simStatusLabel, form.simStatusLabel2})
    label->setText(text);
  form.simResultsTextEdit->setPlainText(text);
}

bool cSimulateDialog::RunSimulator()
{
  if (!drawing || IsSimulationRunning())
    return false;
  for (QProgressBar* bar : {form.simProgressBar, form.simProgressBar2})
    bar->setValue(0);
  if (!CheckBeforeRun())
    return false;
  BuildFinalNetlist();
  if (!netlistReady) {
    QString text = TR("There was an issue generating the netlist!");
    if (modelPathHasSpaces)
      text += TR(" Some mapped models have spaces in the file path.");
    ReportRunError(text);
  } else {
    const QString program = GetSimulatorProgram();
    if (!QFileInfo(program).isFile()) {
      ReportRunError(TR("Simulator not found! Please check Simulator Path in Directories dialog."));
      return false;
    }
    simulatorProcess = new QProcess();
    const QString output = GetOutputPath();
    const QString deck = GetFinalNetlistPath();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QDir parent(GetSimulatorFolder() + QStringLiteral("/.."));
    environment.insert(QStringLiteral("SPICE_LIB_DIR"), QDir::cleanPath(parent.absoluteFilePath(QStringLiteral("lib"))));
    environment.insert(QStringLiteral("SPICE_SCRIPTS"),
                       QDir::cleanPath(parent.absoluteFilePath(QStringLiteral("share/ngspice/scripts"))));
    simulatorProcess->setProcessEnvironment(environment);
    simulatorProcess->setWorkingDirectory(QFileInfo(deck).absolutePath());
    resultsRead = false;
    // The results of an earlier run would be read as this run's when ngspice writes
    // none (an edited deck that fails): a run starts without them.
    QFile::remove(GetRawPath());
    QFile::remove(output);
    // "-n": ngspice would read a start-up file ".spiceinit" from the folder it runs in,
    // the drawing's, and run the commands it holds; a design's folder may come from
    // anybody. The deck carries all a run needs.
    simulatorProcess->start(program,
                            {QStringLiteral("-b"), QStringLiteral("-n"), QStringLiteral("-o"),
                             QFileInfo(output).fileName(), QFileInfo(deck).fileName()},
                            QIODevice::ReadWrite);
    if (!simulatorProcess->waitForStarted(10000) && simulatorProcess->error() == QProcess::FailedToStart) {
      StopSimulation();
      ReportRunError(TR("There was an issue running the simulation! [code 2]"));
    } else {
      // Closing the editor window, or quitting, while the wait pumps events destroys
      // the dialog (a child of the window), whose destructor kills the simulator: from
      // then on nothing of the dialog may be touched.
      const QPointer<cSimulateDialog> self(this);
      WaitForSimulator();
      if (!self)
        return false;
      if (closing || stoppedByUser) {
        StopSimulation();
      } else if (!IsSimulationRunning()) {
        resultsRead = true;
        FinishRun(output);
        StopSimulation();
        if (drawWindow)
          drawWindow->update();
      } else {
        StopSimulation();
        ReportRunError(TR("Your simulation took over %1 minutes to run, check your sim parameters.").arg(5));
      }
    }
  }
  if (!closing)
    for (QProgressBar* bar : {form.simProgressBar, form.simProgressBar2})
      bar->setValue(100);
  return resultsRead && !stoppedByUser;
}

void cSimulateDialog::WaitForSimulator()
{
  const QPointer<cSimulateDialog> self(this);
  for (int i = 0; i < SimulateRun::WaitCount; ) {
    if (!simulatorProcess || stoppedByUser || closing || !IsSimulationRunning())
      return;
    // One wait by the clock, in slices, so that Escape and closing are handled.
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < SimulateRun::WaitMilliseconds && simulatorProcess && IsSimulationRunning() &&
           !stoppedByUser && !closing) {
      QEventLoop slice;
      QTimer::singleShot(std::min<qint64>(100, SimulateRun::WaitMilliseconds - clock.elapsed()), &slice,
                         &QEventLoop::quit);
      connect(simulatorProcess, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), &slice,
              &QEventLoop::quit);
      // A loop refused because the program is quitting runs no events any more: the
      // wait would only spin until its limit.
      const int exit = slice.exec();
      if (!self)
        return;
      if (exit < 0)
        closing = true;
    }
    for (QProgressBar* bar : {form.simProgressBar, form.simProgressBar2})
      bar->setValue((i % 60) * 100 / 60);
    ++i;
    for (QLabel* label : {form.simStatusLabel, form.simStatusLabel2})
      label->setText(QStringLiteral("Simulating, time elapsed %1s...").arg(i));
  }
}

void cSimulateDialog::FinishRun(const QString& outputPath)
{
  const QByteArray standardOutput = simulatorProcess ? simulatorProcess->readAllStandardOutput() : QByteArray();
  QFile log(outputPath + QStringLiteral(".proc.log"));
  if (log.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
    log.write(standardOutput);
  const QString raw = GetRawPath();
  const bool haveRaw = QFileInfo(raw).isFile();
  form.simResultsTextEdit->setPlainText(SimulateRun::ReadWholeFile(haveRaw ? raw : outputPath));
  // Set after the text, which starts a new document.
  form.simResultsTextEdit->document()->setMetaInformation(QTextDocument::DocumentTitle, QStringLiteral("Sim Results"));
  if (haveRaw) {
    LoadResults();
    ShowSimulationLayer();
    return;
  }
  ShowError(TR("There was an issue running the simulation, see the simulation output for more detail"));
  resultsRead = false;
}

bool cSimulateDialog::LoadResults()
{
  const QString text = SimulateRun::ReadWholeFile(GetRawPath());
  plotDataJson = QStringLiteral("{}");
  RemoveResultLabels();
  tRawSeries series;
  QStringList names;
  if (!ParseRawFile(this, series, names, text))
    return false;
  const int limit = SimulationParameters.SolverSettings[tSimulationParameters::MaxLimit].toInt();
  plotDataJson = BuildPlotData(runAnalysisType, limit, HasDigitalParts(), series);
  return true;
}
