// The simulation dialog of a schematic: the analysis set-up, the final netlist that
// ngspice runs (built from the exported SPICE netlist with options, temperature, a
// control block and bridges for digital probes), the simulator's output and the plot.
// It is not modal, stays beside its editor window and is destroyed with it; the
// schematic keeps its address.
#pragma once

#include "dialogs/u_dialog.h"
#include "spice_simulation/sim_ui/ui_simulatedialog.h"

#include <QMap>
#include <QString>
#include <QVector>

#include <cstdint>

class cEditorWindow;
class cSimulationJS;
class cSimulationObserver;
class QCloseEvent;
class QComboBox;
class QEvent;
class QObject;
class QProcess;
class QWebEngineView;
class oAny;
class oDrawing;
class oSchematicBase;

class cSimulateDialog : public cDialog
{
  Q_OBJECT
public:
  // The flags of the SIMULATION command: not modal, neither OK nor Cancel.
  static constexpr int SimulationFlags = DialogModeless | DialogNoCancel | DialogNoOk;

  cSimulateDialog(cEditorWindow* drawWindow, int flags);
  ~cSimulateDialog() override;

  // The schematic's one dialog, made on its first use with the window as its parent.
  static cSimulateDialog* ForSchematic(oSchematicBase* schematic, cEditorWindow* window);

  // ---- Opening
  void ResetState();
  // Readies the dialog and shows it; false (after a message, the dialog closed) when
  // no simulator is set.
  bool OpenSimulation();
  void ConnectSignals();

  // ---- Work files: the drawing's full path with an ending.
  QString GetNetlistPath() const;
  QString GetFinalNetlistPath() const;
  QString GetRawPath() const;
  QString GetOutputPath() const;
  QString GetSettingsPath() const;
  void RemoveSimulationFiles();
  // The start of the lower-case copies of digital source data files beside the deck
  // (the drawing's file name in lower case and ".dsource"), numbered from 1 with ".txt".
  QString DigitalSourceCopyPrefix() const;

  // ---- Netlist
  void ExportSpiceNetlist();
  void BuildFinalNetlist();
  // Bridges for the digital probes of a transient deck; rewrites the file and answers
  // the final text in text.
  void InsertDigitalBridges(const QString& path, QString& text);

  // ---- Settings
  void LoadSettings();
  void SaveSettings();
  void FillDcSources(QComboBox* list);
  void LimitAnalysisTypes();
  bool HasDigitalParts() const;

  // ---- Observer
  void NotifyDesignChanged();
  void AttachSimulationObserver();
  void DetachSimulationObserver(bool remove);
  cSimulationObserver* GetSimulationObserver() const { return simulationObserver; }

  // ---- Pre-run checks: every problem found is shown in one message; true when the run
  // may start.
  bool CheckBeforeRun();
  QString GetNetNameWarning() const;
  // The names joined with ","; null when there are none.
  QString GetUnspecifiedDigitalSources() const;
  bool HasNetProbe() const;

  // ---- The simulator run
  // The folder of the simulator program: the setting, or while it is unset and its
  // default folder holds no simulator, the folder of "ngspice" on the PATH. The opening
  // check and the run both find the program through it.
  static QString GetSimulatorFolder();
  static QString GetSimulatorProgram();
  // True when the run ended by itself, its raw file was read and the user did not stop it.
  bool RunSimulator();
  void WaitForSimulator();
  void FinishRun(const QString& outputPath);
  void ReportRunError(const QString& text);
  // Reads the raw file into the result tables and the plot data; false when it did not parse.
  bool LoadResults();
  // Hands the plot data of a DC, AC or transient run to the Plot page; the first plot
  // makes the page's view and bridge, later ones only give the bridge the new data.
  void ShowPlot();
  cSimulationJS* GetSimulationJS() const { return simulationJS; }
  QWebEngineView* GetPlotView() const { return plotView; }
  const QString& GetPlotData() const { return plotDataJson; }
  // ---- Result labels: the values of one sample on the current sheet, each pass one
  // undo step. A result table maps a variable name to its series.
  using tResultTable = QMap<QString, QVector<float>>;
  void LabelNetVoltages(const tResultTable& table, int index);
  void LabelPartCurrents(const tResultTable& table, int index);
  // The owner's result label (made when it has none) shows the value and the unit.
  void PlaceResultLabel(oAny* owner, int32_t x, int32_t y, const QString& valueText, const QString& unitText);
  void RemoveResultLabels();
  // Tests wait less: the number of waits before a run is stopped and the length of one.
  static void SetRunWaitsForTests(int waits, int waitMilliseconds);

  // ---- Run state and results
  bool IsSimulationRunning() const;
  void StopSimulation();
  // The running simulator goes to the dialog, which kills and releases it when stopped.
  void TakeSimulatorProcess(QProcess* process) { simulatorProcess = process; }
  QProcess* GetSimulatorProcess() const { return simulatorProcess; }
  void ShowSimulationLayer();
  void HideSimulationLayer();
  void ClearProbeValues();

  Ui_cSimulateDialog* GetForm() { return &form; }
  oDrawing* GetDrawing() const { return drawing; }
  bool IsNetlistReady() const { return netlistReady; }
  bool IsNetlistEdited() const { return netlistEdited; }
  bool HasModelPathSpaces() const { return modelPathHasSpaces; }
  bool IsDesignChanged() const { return designChanged; }
  bool IsStoppedByUser() const { return stoppedByUser; }
  bool IsClosing() const { return closing; }
  const QString& GetRunAnalysisType() const { return runAnalysisType; }
  const QString& GetAnalysisCommand() const { return analysisCommand; }
  const QString& GetPrintVariables() const { return printVariables; }
  const QString& GetUndoStepText() const { return undoStepText; }
  void SetUndoStepText(const QString& text) { undoStepText = text; }
  void SetShowErrors(bool show) { showErrors = show; }

public slots:
  void SaveSettingsNewNetlist();
  bool SaveModifiedNetlist();
  void SimAndPlot();
  void SimAndPlot2();
  void ResetGenOptions();
  void ResetDcOptions();
  void ResetTranOptions();
  void closeEvent(QCloseEvent* e) override;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  // The editor window turns away from the drawing: a run stops, the dialog closes and
  // goes, before the drawing may go with its window's document.
  void LeaveDrawing(oDrawing* left);
  void RunAndPlot();
  void SetStatus(const QString& text);

  cSimulationJS* simulationJS = nullptr;
  QProcess* simulatorProcess = nullptr;
  cSimulationObserver* simulationObserver = nullptr;
  bool designChanged = false;
  oDrawing* drawing = nullptr;
  cEditorWindow* drawWindow = nullptr;
  bool signalsConnected = false;
  bool showErrors = true;
  bool maximizedOnce = false;
  bool closing = false;
  int analysisLineMode = 0;
  bool netlistReady = true;
  bool modelPathHasSpaces = false;
  bool resultsRead = false;
  QString runAnalysisType;
  bool netlistEdited = false;
  bool stoppedByUser = false;
  QString undoStepText;
  QWebEngineView* plotView = nullptr;
  QString plotDataJson;
  QString printVariables;
  QString analysisCommand;
  Ui_cSimulateDialog form;
  // The schematic whose dialog this is; only compared, never followed.
  const oSchematicBase* schematic = nullptr;
};

// Rewrites a probe's or net's key into the name of its series in the table: as it
// stands, through a digital net's bridge node, as "v(" key ")", or as the phase of a
// "vp(" key. A key found nowhere stays as it is.
void ResolveVoltageKey(const cSimulateDialog* dialog, const cSimulateDialog::tResultTable& table, QString& key);
