#include "spice_simulation/sim_ui/simulatedialog.h"
#include "help.h"

#include "commands/commands.h"
#include "directories.h"
#include "editor/drawwindow.h"
#include "editor/editorwindow.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/o_drawin.h"
#include "model/o_list.h"
#include "model/o_net.h"
#include "model/o_probe.h"
#include "model/o_schema.h"
#include "model/o_segmen.h"
#include "model/o_sheet.h"
#include "model/o_simparams.h"
#include "spice_simulation/simulationobserver.h"

#include <QCloseEvent>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>

namespace SimulateDialog {
// The dialogs alive. A schematic keeps its dialog's address, but the dialog goes with
// its editor window, which may be before the schematic (or after it): an address is
// only taken for the schematic's dialog while a live dialog of that schematic has it.
QSet<const cSimulateDialog*>& Live()
{
  static QSet<const cSimulateDialog*> dialogs;
  return dialogs;
}

// The layer the results are written on.
constexpr int ResultsLayer = 88;
// The manual's page of the simulation dialog.
constexpr int SimulationHelpTopic = 16;

// Whether one of the simulator folders holds the simulator program.
bool HasSimulator(const QString& directories)
{
  for (const QString& folder : directories.split(QLatin1Char(';'), Qt::SkipEmptyParts))
    if (QFileInfo(QDir(folder).filePath(QStringLiteral("ngspice"))).isExecutable())
      return true;
  return false;
}
// A work file of the drawing: its full path with the ending appended, beside it.
QString WorkFile(const oDrawing* drawing, const char* ending)
{
  return (drawing ? drawing->GetFilePath() : QString()) + QLatin1String(ending);
}

void ShowResultsLayer(oDrawing* drawing, cEditorWindow* window, bool visible)
{
  if (oLayer* layer = drawing ? drawing->FindLayerByNumber(ResultsLayer) : nullptr) {
    layer->SetVisible(visible);
    layer->UpdateTable();
  }
  if (cDrawWindow* canvas = window ? window->GetDrawWindow() : nullptr)
    canvas->Redraw(false);
}
} // namespace SimulateDialog

cSimulateDialog::cSimulateDialog(cEditorWindow* drawWindow, int flags)
    : cDialog(drawWindow, TR("Simulation"), flags, false), drawWindow(drawWindow)
{
  drawing = drawWindow ? drawWindow->GetDrawing() : nullptr;
  KELVO_ASSERT(drawWindow && drawing);
  SimulateDialog::Live().insert(this);
  ResetState();
  form.setupUi(this);
  AddHelpKey(this, SimulateDialog::SimulationHelpTopic);
  if (drawWindow)
    connect(drawWindow, &cEditorWindow::LeavingDrawing, this, &cSimulateDialog::LeaveDrawing);
}

cSimulateDialog::~cSimulateDialog()
{
  DetachSimulationObserver(false);
  StopSimulation();
  // The editor window may have deleted the drawing already: it is not touched here.
  SimulateDialog::Live().remove(this);
}

cSimulateDialog* cSimulateDialog::ForSchematic(oSchematicBase* schematic, cEditorWindow* window)
{
  if (!schematic)
    return nullptr;
  cSimulateDialog* kept = schematic->GetSimulateDialog();
  if (kept && SimulateDialog::Live().contains(kept) && kept->schematic == schematic)
    return kept;
  auto* dialog = new cSimulateDialog(window, SimulationFlags);
  dialog->schematic = schematic;
  dialog->SetUndoStepText(QStringLiteral("SIM"));
  schematic->SetSimulateDialog(dialog);
  return dialog;
}

void cSimulateDialog::LeaveDrawing(oDrawing* left)
{
  if (!drawing || left != drawing)
    return;
  // Everything of the dialog is its drawing's: the work files beside it, the probes and
  // result labels, the observer. The window may free the drawing once it shows another,
  // also while a run's wait pumps events, so the dialog ends here as when it is closed.
  closing = true;
  StopSimulation();
  close();
  DetachSimulationObserver(true);
  drawing = nullptr;
  // Not handed out again, should the schematic be shown once more.
  SimulateDialog::Live().remove(this);
  deleteLater();
}

void cSimulateDialog::ResetState()
{
  // A dialog opened again may still run the simulator: the process is stopped and
  // released rather than lost with its pointer.
  StopSimulation();
  stoppedByUser = false;
  netlistReady = true;
  resultsRead = false;
  netlistEdited = false;
  closing = false;
  showErrors = true;
  designChanged = false;
}

bool cSimulateDialog::OpenSimulation()
{
  form.tabWidget->setCurrentIndex(0);
  // A folder without the simulator counts as no folder: nothing could run.
  if (!SimulateDialog::HasSimulator(GetSimulatorFolder())) {
    ShowError(TR("Simulator executable path needs to be set."));
    done(0);
    return false;
  }
  analysisLineMode = 1;
  RemoveSimulationFiles();
  ExportSpiceNetlist();
  AttachSimulationObserver();
  FillDcSources(form.simDcSrcDrop);
  for (QLabel* label : {form.simStatusLabel, form.simStatusLabel2})
    label->setText(QString());
  for (QProgressBar* bar : {form.simProgressBar, form.simProgressBar2}) {
    bar->setRange(0, 100);
    bar->setValue(0);
  }
  ConnectSignals();
  ResetGenOptions();
  LoadSettings();
  LimitAnalysisTypes();
  form.widget->show();
  show();
  return true;
}

void cSimulateDialog::ConnectSignals()
{
  if (signalsConnected)
    return;
  connect(form.updateNetlistButton, &QPushButton::released, this, &cSimulateDialog::SaveSettingsNewNetlist);
  connect(form.simulateBtn1, &QPushButton::released, this, &cSimulateDialog::SimAndPlot);
  connect(form.simulateBtn2, &QPushButton::released, this, &cSimulateDialog::SimAndPlot2);
  connect(form.resetOptions, &QPushButton::released, this, &cSimulateDialog::ResetGenOptions);
  connect(form.resetDCOptions, &QPushButton::released, this, &cSimulateDialog::ResetDcOptions);
  connect(form.resetTranOptions, &QPushButton::released, this, &cSimulateDialog::ResetTranOptions);
  installEventFilter(this);
  signalsConnected = true;
}

// ---- Work files ----

QString cSimulateDialog::GetNetlistPath() const
{
  return SimulateDialog::WorkFile(drawing, ".net");
}

QString cSimulateDialog::GetFinalNetlistPath() const
{
  return SimulateDialog::WorkFile(drawing, ".final.net");
}

QString cSimulateDialog::GetRawPath() const
{
  return SimulateDialog::WorkFile(drawing, ".sim");
}

QString cSimulateDialog::GetOutputPath() const
{
  return SimulateDialog::WorkFile(drawing, ".sim.txt");
}

QString cSimulateDialog::GetSettingsPath() const
{
  return SimulateDialog::WorkFile(drawing, ".simcfg");
}

void cSimulateDialog::RemoveSimulationFiles()
{
  for (const QString& path : {GetNetlistPath(), GetFinalNetlistPath(), GetRawPath(), GetOutputPath(),
                              GetOutputPath() + QStringLiteral(".proc.log")})
    QFile::remove(path);
  QDir folder = QFileInfo(GetFinalNetlistPath()).absoluteDir();
  for (const QString& copy :
       folder.entryList({DigitalSourceCopyPrefix() + QStringLiteral("*.txt")}, QDir::Files | QDir::CaseSensitive))
    folder.remove(copy);
}

void cSimulateDialog::ExportSpiceNetlist()
{
  if (!drawWindow)
    return;
  // A scratch queue: the command's own start entry must not reach the window's queue.
  CommandQueue queue;
  cCommand* command = CreateCommand(&queue, cmdExport, drawWindow, nullptr);
  if (!command)
    return;
  if (command->Start() == cCommand::csContinue &&
      command->WordParameter(QStringLiteral("SpiceNetlist")) == cCommand::csContinue)
    command->WordParameter(GetNetlistPath());
  command->Finish();
  delete command;
}

// ---- Observer ----

void cSimulateDialog::NotifyDesignChanged()
{
  ClearProbeValues();
  for (QLabel* label : {form.simStatusLabel, form.simStatusLabel2}) {
    label->setText(TR("The design has changed and the netlist needs to be reloaded"));
    label->setStyleSheet(QStringLiteral("QLabel {color: red; }"));
  }
  designChanged = true;
}

void cSimulateDialog::AttachSimulationObserver()
{
  if (simulationObserver || !drawing || !drawing->GetObserverManager())
    return;
  simulationObserver = new cSimulationObserver(this);
  drawing->GetObserverManager()->AddObserver(simulationObserver);
  simulationObserver->Enable();
}

void cSimulateDialog::DetachSimulationObserver(bool remove)
{
  if (!simulationObserver)
    return;
  simulationObserver->Disable();
  if (remove)
    if (cObserverManager* manager = simulationObserver->GetManager())
      manager->RemoveObserver(simulationObserver);
  // Destroying it leaves a manager that is still there.
  delete simulationObserver;
  simulationObserver = nullptr;
}

// ---- Run state and results ----

bool cSimulateDialog::IsSimulationRunning() const
{
  return simulatorProcess &&
         (simulatorProcess->state() == QProcess::Starting || simulatorProcess->state() == QProcess::Running);
}

void cSimulateDialog::StopSimulation()
{
  if (!simulatorProcess)
    return;
  if (IsSimulationRunning()) {
    simulatorProcess->kill();
    simulatorProcess->waitForFinished(3000);
  }
  delete simulatorProcess;
  simulatorProcess = nullptr;
}

void cSimulateDialog::ShowSimulationLayer()
{
  SimulateDialog::ShowResultsLayer(drawing, drawWindow, true);
}

void cSimulateDialog::HideSimulationLayer()
{
  SimulateDialog::ShowResultsLayer(drawing, drawWindow, false);
}

void cSimulateDialog::ClearProbeValues()
{
  oSheet* sheet = drawing ? drawing->GetCurrentSheet() : nullptr;
  if (!sheet)
    return;
  ForEachObject(sheet->GetNets(), [](oAny* net) {
    if (const oNet* asNet = net->ToNet())
      ForEachObject(asNet->GetChildren(), [](oAny* segment) {
        if (const oSegment* asSegment = segment->ToSegment())
          ForEachObject(asSegment->GetChildren(), [](oAny* child) {
            if (oProbe* probe = child->ToProbe())
              probe->SetResult(QString());
          });
      });
  });
  if (cDrawWindow* canvas = drawWindow ? drawWindow->GetDrawWindow() : nullptr)
    canvas->Redraw(false);
}

// ---- Events ----

bool cSimulateDialog::eventFilter(QObject* watched, QEvent* event)
{
  if (event->type() != QEvent::KeyPress)
    return cDialog::eventFilter(watched, event);
  // Return and every other key stop here: no default button starts a run, no key
  // closes the dialog but Escape.
  if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape)
    return true;
  if (IsSimulationRunning()) {
    StopSimulation();
    ShowError(TR("Simulation stopped"));
    stoppedByUser = true;
    return true;
  }
  // A process that ended by itself is released with the pointer.
  StopSimulation();
  done(0);
  return true;
}

void cSimulateDialog::closeEvent(QCloseEvent* e)
{
  closing = true;
  if (SimulationParameters.SimulationType != QLatin1String("OP"))
    HideSimulationLayer();
  ClearProbeValues();
  DetachSimulationObserver(true);
  cDialog::closeEvent(e);
}

void cSimulateDialog::SetStatus(const QString& text)
{
  for (QLabel* label : {form.simStatusLabel, form.simStatusLabel2})
    label->setText(text);
  repaint();
}
