// The editor windows of boards, schematics and libraries: a main window that shows
// one document's drawing on its canvas, with the document's panels docked beside it.
// All input reaches the window's command queue, which the window works off on the
// main thread, handing each entry to the running command or handling it itself.
#pragma once

#include "Document/ManagedRef.h"
#include "commands/commands.h"
#include "editor/basewindow.h"
#include "editor/displaydevice.h"
#include "editor/drawwindow.h"
#include "settings.h"
#include "synchalcyn_ui/halcynmodels.h"
#include "u_ctrl/annotationindicator.h"
#include "u_ctrl/commandbuttonmenu.h"
#include "u_ctrl/commandpopup.h"

#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <memory>
#include <utility>

class QAction;
class QCloseEvent;
class QDockWidget;
class QDragEnterEvent;
class QDropEvent;
class QKeyEvent;
class QLabel;
class QProgressBar;
class QScreen;
class QSettings;
class QWindow;
class cActionBar;
class cCommandButtonMenu;
class cCommandTextMenu;
class cEditorWindowCore;
class cFileOpenRecentMenu;
class cManagedIndicator;
class cParameterBar;
class cPulldownMenu;
class cStatusIndicator;
class oAny;
class cAnnotationIndicator;
class cManufacturingFlyOut;
class MainWindow;
class QStateMachine;
class cPartObserver;
class cCommand;
class cCommandLineBar;
class cMenuErrors;
class cSheetID;
class DocumentPanelView;
class cDesignEditorLibraryStatusMonitor;
class oDrawing;
class oSchematic;

// What happened to the sheets of a schematic, as the sheet-organisation signal tells.
enum eSheetOrganisation : int {
  SheetInserted = 0,
  SheetRemoved = 1,
  SheetMoved = 2,
  SheetShown = 3,
  SheetChanged = 4,
};

// Set by QUIT: the program ends once every window has agreed to close. The control
// panel clears it when one refuses.
extern bool ProgramQuitting;

// A command-line run ("-C") that nobody attends has only its own commands: once they
// are done or were cancelled and no QUIT ended the program, the run ends with exit
// code 1 instead of waiting for a user. Called when a window has worked off its
// queue; the check runs once the event loop is free.
void CheckEndOfUnattendedRun();
// The QUIT of such a run whose question about unsaved changes nobody could answer:
// each drawing with changes is named as "<file> not saved" on standard error, nothing
// more runs and the run ends with exit code 1, so that no file is touched.
void EndUnattendedRunUnsaved();

// Whether the drawing is one of the design block that the control panel edits.
bool IsEditedForDesignBlock(const oDrawing* drawing);

class cEditorWindow;
// Whether the window's panel "Selection Filter" exists and is not hidden.
bool IsSelectionFilterVisible(const cEditorWindow* window);

// The editor window of the file of the drawing's name with the other extension (".sch"
// for the schematic of a board, ".brd" for the board of a schematic). A drawing without
// a file name has none: its name with the extension would be the bare extension, which
// finds the first window of that kind, whatever its drawing.
cEditorWindow* FindNamesakeEditorWindow(const oDrawing* drawing, const QString& extension);

// The code under which the Stop button of the action bar is enabled and disabled.
constexpr Events StopButtonCode = Events(9);

// Held by code whose work must not be interleaved with queue runs (opening a file):
// while any block is held, a scheduled run waits and tries again a moment later.
class cQueueRunBlock
{
public:
  cQueueRunBlock() { ++count; }
  ~cQueueRunBlock() { --count; }
  cQueueRunBlock(const cQueueRunBlock&) = delete;
  cQueueRunBlock& operator=(const cQueueRunBlock&) = delete;
  static int GetCount() { return count; }
  // The same without a scope, for code that raises and lowers the count in pairs.
  static void Raise() { ++count; }
  static void Lower() { --count; }

private:
  static int count;
};

class cEditorWindow : public cBaseWindow
{
  Q_OBJECT
public:
  // kind: wkBoard, wkLibrary or wkSchematic. The window is built hidden, around a core
  // of the kind's widgets, with its tool bars, status bar and command pop-ups.
  explicit cEditorWindow(int kind);
  // Ends the commands before the canvas they work on goes.
  ~cEditorWindow() override;

  // Holds the document while it is shown and wakes its drawing's observers. The
  // first document builds the window's panels; later ones are handed to them. The
  // canvas shows the document's drawing, and the window names its file.
  virtual void SetDocument(const ManagedRef& document);
  const ManagedRef& GetDocument() const { return m_document; }
  oDrawing* GetDrawing() const;

  cDrawWindow* GetDrawWindow() { return m_canvas; }
  // 1 board, 2 schematic, 4 library.
  int GetEditorBits() const { return m_editorBits; }
  cDesignEditorLibraryStatusMonitor* GetLibraryStatusMonitor() const { return m_libraryStatusMonitor.get(); }
  // "Brd.", "Sch." or "Lbr.": the prefix of the window's own settings keys.
  const QString& GetSettingsPrefix() const { return m_prefix; }
  cEditorWindowCore* GetCore() const { return m_core; }
  cActionBar* GetActionBar() const { return m_actionBar; }
  cParameterBar* GetParameterBar() const { return m_parameterBar; }
  cCommandButtonMenu* GetCommandButtonMenu() const { return m_commandButtons; }
  cCommandTextMenu* GetCommandTextMenu() const { return m_commandTextBar; }
  cPulldownMenu* GetPulldownMenu() const { return m_pulldownMenu; }
  QLabel* GetStatusMessageLabel() const { return m_statusLabel; }
  QProgressBar* GetProgressBar() const { return m_progressBar; }
  cManagedIndicator* GetManagedIndicator() const { return m_managedIndicator; }
  cStatusIndicator* GetModifiedIndicator() const { return m_modifiedIndicator; }
  // The "Open recent" menus of the drawing kind, of scripts and of user programs.
  cFileOpenRecentMenu* GetRecentDrawingsMenu() const { return m_recentDrawings; }
  cFileOpenRecentMenu* GetRecentScriptsMenu() const { return m_recentScripts; }
  cFileOpenRecentMenu* GetRecentUlpsMenu() const { return m_recentUlps; }
  // The key assignments of the window's menu, long key text and command text
  // alternately; the ASSIGN dialog edits them.
  QStringList GetKeyAssignments() const;
  // Stores the pairs (key text, command text) as the kind's key assignments and binds
  // them: added to the stored ones, or replacing every user binding.
  void ApplyKeyAssignments(const QStringList& pairs, bool add);
  // Tells the command line which key toggles it.
  void ToggleCommandLineShortcut();
  // The command pop-ups of the command buttons, in the order ADD, REPLACE, EDIT of a
  // device set, a footprint and a symbol, VALUE, DISPLAY, GRID, WINDOW, BUS; 10 is the
  // routing pop-up.
  cMenuCommandPopup* GetCommandPopup(int index);
  // Tool bar toggles reach the settings only once the window has been polished.
  bool IsPolished() const { return m_polished; }
  // Shows or hides a bar of the window; showing waits while the window itself has been
  // hidden on purpose.
  void ShowBar(QWidget* bar, bool on);
  // A link of the core's banner.
  virtual void HandleBannerLink(const QString& link);

  // ---- Panels and controls
  // The document panel docked here under that name; null when the window has none.
  QDockWidget* FindDockWidget(const QString& name) const;
  // The document's panels docked here, in the order they came.
  const QList<DocumentPanelView*>& GetDocumentPanels() const { return m_documentPanels; }
  void InsertDocumentPanel(DocumentPanelView* panel);
  // The first panel whose view name is the text; null when none.
  DocumentPanelView* FindDocumentPanel(const QString& name) const;
  // Stores whether the user closed each panel, for the next window of the kind.
  void SaveDocumentPanelStates();
  // Whether the store says the user closed the panel in the last window of the kind.
  bool IsDocumentPanelStoredClosed(QSettings& store, const DocumentPanelView* panel) const;
  // Docking and tabbing show the panels; those the user closed are hidden again.
  void KeepClosedDocumentPanelsClosed();
  void KeepPanelStates() override { KeepClosedDocumentPanelsClosed(); }
  // Saves the states, then lets every panel go: without its document, undocked and
  // deleted later.
  void RemoveDocumentPanels();
  // Takes the panels off one drawing and onto another; either may be null.
  void MoveDocumentPanels(oDrawing* previous, oDrawing* drawing);
  // A panel's toggle in the window's View menu.
  void AddPanelToggleAction(QAction* action);
  cCommandLineBar* GetCommandLineBar() const { return m_commandLineBar; }
  // Switches the command line in and out of command line mode.
  void ToggleCommandLine();

  // type 0 closing (asks to save), 1 save all (saves without asking), 2 backup
  // (writes the backup when one is due), 3 closing without a No. With ask, a busy
  // window or a busy partner window offers to stop its command and refuses.
  bool CanClose(int type, bool ask) override;
  // Keys: Escape cancels, Delete deletes a group while GROUP runs, the Ctrl keys of
  // the clipboard run their commands, every other key goes to the running command.
  // Ctrl keys without a meaning here are left to the parents.
  void HandleKeyPress(QKeyEvent* event);
  // A CLOSE entry; true when closing was refused. A window that a script of another
  // window opened hands the rest of the queue back there.
  bool HandleCloseEntry();
  // CLOSE (10) closes this window, QUIT (11) the control panel and with it the program.
  void RequestClose(int code);
  // Set once the window agreed to close; every later question then agrees at once.
  bool IsClosing() const { return m_closing; }
  // Closes the window because its partner's drawing goes or is replaced. settled: the
  // partner's question covered this drawing too, so that none is asked again. False
  // when the window stays.
  bool CloseAlongWithPartner(bool settled);
  // A backup waits for the end of a pass, and for the partner window to be idle.
  bool IsBackupPending() const { return m_backupPending; }
  void SetBackupPending(bool on) { m_backupPending = on; }
  // Set by the control panel when a board and its schematic were opened together: the
  // next lock check covers both.
  void SetPairLockCheck(bool on) { m_pairLockCheck = on; }
  bool IsPairLockCheck() const { return m_pairLockCheck; }
  // Shows or hides the board window's manufacturing fly-out, as its button does; other
  // windows have none.
  void ShowManufacturingFlyOut();
  // The board editor's fly-out and the form of its side tool bar; null elsewhere.
  cManufacturingFlyOut* GetManufacturingFlyOut() const { return m_mfgFlyOut; }
  MainWindow* GetSideToolBarHost() const { return m_sideToolBarHost; }
  QStateMachine* GetFlyOutMachine() const { return m_flyOutMachine; }
  // Stopped for good: closed, or retired after handing its queue over.
  bool IsProcessingStopped() const { return m_stopProcessing; }

  // ---- The command queue
  CommandQueue& GetQueue() { return m_queue; }
  // Nothing queued, nothing scheduled and no pass over the queue running.
  // A close the window asked for waits in the event loop: until it has been handled the
  // window is not done, however busy the machine keeps that loop.
  bool IsQueueIdle() const
  {
    return m_queue.IsEmpty() && !m_activationScheduled && m_queueDepth == 0 && !m_closeRequested;
  }
  cCommand* GetCurrentCommand() const { return m_command; }
  // Until the end of the present pass over the queue.
  bool IsCancelRequested() const { return m_cancelRequested; }
  // Puts the entry at the front and schedules the queue to be worked off.
  virtual void QueueEventFirst(cEvent* entry);
  void QueueEventCode(int code);
  // Works off the queue: every entry goes to the running command, or the window
  // handles it. A call from inside a running pass only asks for another pass.
  void ProcessEvents();
  // Ends the running command, which resumes the one it interrupted; with all, every
  // command of the window.
  void EndCommand(bool all);
  // Reopens the board's autorouter jobs from their job files in the routing variants
  // dialog and takes the selected variant's routing onto the board (in one undo step);
  // changes in the current drawing are lost.
  virtual void EvaluateAutorouterJobs();
  // False while the window works off its queue; otherwise ends all commands.
  bool StopIfIdle();
  // Unless a script runs or a start command was given, queues the start-up script.
  void RunStartupScript();
  // Moves another window's queue behind this one's, leaving the other an end marker.
  void TakeOverQueue(CommandQueue* other);
  // Brings the window to the front and puts the command, a word of the name and an end
  // of line at the front of the queue, so that the command runs with that one argument.
  virtual void QueueCommandWithName(int code, const QString& name);
  // The editor window of the partner drawing (the board's schematic or the schematic's
  // board), or null.
  virtual cEditorWindow* GetPartnerWindow() const;
  // Whether a file dropped with the action (1 copy, 2 move) is taken, and opening it:
  // by its extension, as a command of this window.
  virtual bool CanDropFile(const QString& name, int action);
  virtual bool OpenDroppedFile(const QString& name, int action);
  // The library editor forgets the object it edited; the others keep theirs.
  virtual void ResetEditObject();

  // ---- Library objects
  // Makes the device set, footprint or symbol of that name the library's edit object,
  // after asking to create it when there is none (without asking while restoring or
  // while a script runs), and prepares the canvas for its kind. False without a
  // library or when the user did not want it created.
  bool EditDeviceSet(QString name);
  bool EditFootprint(QString name);
  bool EditSymbol(QString name);
  // The next of the three creates a missing object without asking: its name was just
  // given in a dialog that names a new object.
  void CreateNextObjectUnasked() { m_createUnasked = true; }
  bool TakeCreateUnasked() { return std::exchange(m_createUnasked, false); }
  // Undo and redo show the library object a step switched from or to (the library
  // itself for null), keeping the undo history the opening would clear.
  void ReplayLibraryObjectSwitch(oAny* object);
  // Set while undo or redo shows a library object: no start-up script runs then.
  bool IsReplayingLibrarySwitch() const { return m_replayingLibrarySwitch; }
  // The next or previous object of the edited one's kind in natural name order; false
  // at either end.
  bool SelectNextLibraryObject(bool Forward);
  // Asks whether to remove the objects (named by the first one and the extension, or
  // for several by the plural kind word) and removes them in one undo step; false when
  // the user said No.
  bool RemoveLibraryObjects(const QString& extension, const QList<oAny*>& objects, const QString& kind,
                            const QString& kindPlural);
  // Set while a design-block selection goes on in the partner window: no command
  // starts meanwhile, and stray entries are consumed without a word.
  void SetWaitingForPartner(bool on) { m_waitingForPartner = on; }
  bool IsWaitingForPartner() const { return m_waitingForPartner; }
  // The Stop button follows whether anything can still be stopped; only changes are
  // sent to the action bar.
  void EnableStopButton(bool on);
  bool IsStopButtonOn() const { return m_stopButtonOn; }
  // A left press this soon after the window was activated only activated it.
  bool IsActivationGuardRunning() const { return m_activationGuard.isActive(); }
  // The topic that help shows while no command runs.
  int GetDefaultHelpTopic() const { return m_defaultHelpTopic; }

  // ---- Status line
  // The detail part: prompts and object choice.
  void SetStatusDetail(const QString& text);
  const QString& GetStatusDetail() const { return m_statusDetail; }
  // What the status line shows: the main text, a blank and the detail.
  QString GetStatusLine() const;
  const QString& GetStatusMessage() const { return m_statusMessage; }
  // Puts the status line into its label; a non-empty line first clears a passing tip.
  void UpdateStatusMessage();
  // The parameter bar builds its controls anew for the current command: its
  // parameters changed.
  void RefreshParameterBar();
  // The parameter bar builds its controls anew for the command it was last asked for;
  // a window without a bar reports it as an internal error.
  void RepopulateParameterBar();
  // After undo and redo: the controls that depend on the commands and the undo state.
  virtual void RefreshCommandControls();
  // Tells the buttons again whether undo, redo and the running command's Go apply, for
  // buttons that were built after the last change.
  void RefreshEnabledButtons();
  // Sends SheetOrganisation with the schematic of the window's drawing (null for
  // other drawings).
  void EmitSheetOrganisation(eSheetOrganisation kind, const cSheetID& first, const cSheetID& second);
  // Shows the sheet of a schematic drawing named by the identity; false when there is
  // none. The schematic editor records the switch (record) in an undo step of its own
  // (ownStep) and makes a missing sheet; the plain form does both.
  virtual bool EditSheet(const cSheetID& sheet, bool record, bool ownStep);
  bool EditSheet(const cSheetID& sheet) { return EditSheet(sheet, true, true); }
  // Undo and redo show the sheets they recorded; only a schematic editor follows.
  virtual void ReplaySheetSwitch(const cSheetID& sheet);
  // The errors window of this window; null until it was first asked for.
  cMenuErrors* GetErrorsWindow() const { return m_errorsWindow; }
  // Rebuilds the errors window, if there is one, without showing it.
  void RefreshErrorsWindow();
  void RefreshErrorWindow() { RefreshErrorsWindow(); }
  // Whether the errors window exists and is shown.
  bool IsErrorWindowVisible() const;
  // Sends VariantOrganisation with the window's drawing.
  void EmitVariantOrganisation();
  cAnnotationIndicator* GetAnnotationIndicator() const { return m_annotationIndicator; }
  // The observer that keeps the SPICE flags of a schematic's gates; null elsewhere.
  cPartObserver* GetPartObserver() const { return m_partObserver.get(); }
  // The Stop request of a cancelled question or dialog.
  void AbortScript() override { slotCancelCommand(); }
  // The file shown: its path in the title, its name in the icon text.
  QString GetDocumentTitle(bool full) const override;
  // The drawing's file, or with the bare extension of the window's kind any window of
  // that kind.
  bool ShowsFile(const QString& fileName) const override;
  // Locks the drawing's file (and with a pair check its partner's) and offers what can
  // be done when another user holds a lock or none can be made. A problem already
  // reported is shown again only when forced.
  void CheckFileLock(bool force) override;
  bool IsReadOnlyResource() const override;
  // A script runs, or commands wait in the queue.
  bool UserCanCancel() override;

  // ---- The window's section of the project file
  // No section for a transient drawing or a file of the program's own folders; else
  // the file, the view and the drawing's parameter lists and settings.
  bool WriteSectionHeader(std::FILE* stream, const QString& label, const QString& type = QString()) override;
  // VIEW, the parameter lists and the integer settings; other keys go to the base.
  bool ParseParameter(const QString& name, const QString& value, const QString& index) override;

public slots:
  // A non-null text becomes the main part of the status line. False while the user's
  // request to stop holds.
  bool PerformShowActivity(const QString& text) override;
  // The progress bar and the percentage in the title; a total of 0 or less hides both.
  void PerformShowProgress(int Total, int Current) override;
  // Tokenizes command text behind the queued entries and schedules the queue.
  void slotCommand(const QString& text);
  // Command text ahead of the queued entries.
  void slotCommandPrepend(const QString& text);
  // The words of an alias, ahead of the rest of the line, as parameters of the running
  // command: they never start a command of their own.
  void slotParametersPrepend(const QString& text);
  void slotActivate();
  // A mouse entry of the canvas joins the queue, which is then worked off; a left press
  // right after the window was activated is dropped.
  void slotMouseEvent(cEvent* entry);
  void slotParameterChanged();
  // A parameter control's choice: the drawing settings take the text for the code
  // (checking and reporting it themselves), a new current layer is made visible, the
  // controls show the values in force and the running command takes them up at once.
  void slotParameterSet(ePrimitiveAttributes Parameter, const QString& Value);
  // The menu's command texts for the command text bar, which is shown from now on.
  void slotSetCommandTexts(QStringList* CommandTexts);
  // What a command asks the core to show anew; the lists of the library editor.
  void slotRefreshEditorWindowCore(bool Clear);
  void slotRefreshEditorWindowCoreLists();
  // The mark or the grid changed: what the window shows relative to them is refreshed.
  void slotGridChanged();
  // The unit and position field shows the grid in force, also before the pointer first
  // moves over the canvas.
  void ShowGridCoordinates();
  // The Stop button: ends the running command while the window is idle, else drops the
  // queue to the next end-of-step marker and ends the command at the end of the pass.
  void slotCancelCommand() override;
  // The errors window: -1 hide, 0 rebuild while it is shown, 1 the ERC list, 2 the DRC
  // list (made on first use).
  void slotShowErrorWindow(cCommand::eShowErrorWindow show);
  // Applies the interface settings: bars, palette, cursor, group annotations, display
  // mode and fonts; the canvas is drawn again only when something changed.
  void slotAdjustUserInterface();
  // The tool bars' view toggles.
  void slotToggleActionToolbar(bool Checked);
  void slotToggleParameterToolbar(bool Checked);
  void slotToggleCommandButtons(bool Checked);
  void slotToggleCommandTexts(bool Checked);
  void ToggleViewAction(bool Checked, const char* Name);
  // The tool bars in their default places, then the interface settings.
  void slotRestoreDefaultState();
  // The undo log changed: the UNDO and REDO buttons and the modification indicator.
  void slotUndoStateChanged(bool Undo, bool Redo, bool Modified);
  // The high-DPI style sheet above a pixel ratio of 1, else the normal one.
  void LoadDPIStyleSheet(QScreen* Screen);
  // Runs CLASS in this window.
  void SlotEditNetClasses();
  // The backup timer: a backup is due unless another user holds the file.
  void slotBackupTimeout();
  // The interface options dialog; its acceptance reaches every window.
  void slotOptionsUserInterface();
  void slotPrinterSetup();
  // Every window saves its modified drawing, then the project and settings are written.
  void slotSaveAll();
  // The WINDOW pop-up keeps the view that was pending as its "Last".
  void slotWindowLast(int x1, int y1, int x2, int y2);
  // Operations whose work comes with the panels, managed libraries, CAM and the MCAD
  // link; here they are reachable and do nothing yet.
  virtual void slotCreateManagedLibrary();
  virtual void slotCopyManagedLibrary();
  virtual void slotUpdateManagedLibrary();
  virtual void slotUpdateManagedAssets();
  virtual void slotRevertManagedLibrary();
  void slotCopyUrnToClipboard();
  void slotViewOnWeb();
  virtual bool slotSelectNext(bool Forward);
  void OpenRecentFile(QString Name);
  void ManagedStateChanged(bool IsManaged, bool LocallyModified);
  // The state of forward and back annotation (1 active, 2 not possible, 3 not active,
  // 4 severed, else not available) into the status-bar indicator; a severed link also
  // raises the alert strip, every other state takes it down.
  void AnnotationStateChanged(int state);
  // The board's MCAD sync state on the "Halcyn" button.
  void HalcynSyncStateChanged(oHalcynSyncModel::eActionRequired PushState, oHalcynSyncModel::eActionRequired PullState,
                              bool SyncLineageError);
  void HalcynPushToHalcynFinished();
  // A cancelled request is silent; every other failure is told.
  void HalcynPollPushStatusError(std::exception_ptr eptr);
  void HalcynPushToHalcynError(std::exception_ptr eptr);
  void slotUpdateLists();
  virtual void slotCamProcessor();
  virtual void slotDirectCamProcessor();
  void slotCamProcessorInCommand();
  // Floating panels follow the focus: they hide while a window of another kind (or
  // the control panel) is in front and come back with a window of their kind.
  void OrganizeDockWindows(QWindow* Window);

signals:
  // The schematic editor applies its own interface settings.
  void AdjustSchUserInterface();
  // Runs the command text in this window.
  void RunCommand(const QString& text);
  // 4: the library editor edits no object.
  void DrawingTypeChanged(int type);
  void IsManagedChanged(bool IsManaged, bool LocallyModified, bool ReadOnly);
  void IsManagedChanged(bool IsManaged, bool LocallyModified);
  // The parameter bar changed.
  void ParameterChanged();
  // The two coordinate texts of the status bar: the pointer's position and its offset
  // from the mark.
  void CoordinatesChanged(const QString& coordinates, const QString& relative);
  // A button of the action bar by its code; 9 is the Stop button.
  void EnableButton(Events code, bool enabled);
  // The code of the command that now runs; 20 when none runs, 0 when a start was
  // refused.
  void CommandChanged(Events code);
  void DeviceChanged(oAny* object, bool editing);
  void StateChange(int state);
  // Colours or visibility of the drawing's layers changed.
  void LayerVisibilityChanged();
  void CommandLineToggleShortcutChanged(QString ShortcutName);
  // The canvas draws with another palette.
  void PaletteTypeChanged();
  void AnnotationsDisplayChanged();
  void WindowEvent(QEvent* Event, bool* Accept);
  // Sheets were inserted, removed, moved, shown or changed.
  void SheetOrganisation(eSheetOrganisation kind, const cSheetID& SheetID1, const cSheetID& SheetID2,
                         const oSchematic* Schematic);
  // The assembly variants of the drawing or of its partner changed.
  void VariantOrganisation(oDrawing* drawing);
  // The window is about to stop showing the drawing (another takes its place, or
  // none): whatever was made for that drawing lets go of it now, while it still exists.
  void LeavingDrawing(oDrawing* drawing);

protected:
  // Shows the document; true when the window turned to another drawing, whose findings
  // and variants then start afresh.
  bool TurnToDocument(const ManagedRef& document);
  // The first activation of any editor window runs the command of the command line.
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  // An accepted close stops the queue for good.
  void closeEvent(QCloseEvent* event) override;
  // After this drawing was let go unsaved, closes the partner's window unsaved too
  // when the partner holds unsaved changes.
  void CloseDeclinedPartner();
  // A closed window's drawing leaves the control panel's project at once.
  void LeaveProject();
  // Reads the next command text of the script at the front of the queue; false when
  // the script has ended.
  virtual bool ReadScriptLine(cEvent* entry);
  virtual void FinishScript();

private:
  // 0 go on, 1 the entry was kept, 2 no further passes.
  int DispatchEvent(cEvent* entry);
  int SendEventToCommand(int code, cEvent* entry);
  void ActOnAnswer(int code, cEvent* entry);
  void StartCommand(int code);
  void StartGroupCommand();
  void ContinueWithGroup();
  void HandleIdleEntry(cEvent* entry);
  void OpenObjectContextMenu(cEvent* entry);
  void ShowCursorCoordinates(cEvent* entry);
  void SetUpCommandPopups();
  void BuildToolBars();
  void BuildStatusBar();
  // The board editor's side tool bar with the fly-out and the MCAD buttons.
  void BuildSideToolBar();
  void UpdateFlyOutVisibility();
  // The sync state and pushes of a board shown here report to this window.
  void BindSyncModel(oDrawing* drawing);
  void StoreToggle(const char* key, bool on);
  void ScheduleActivation();
  void ExecuteQueuedText(cEvent* entry);
  void ConnectCommand(cCommand* command);
  // At the end of a pass: the backup waits while the partner window is busy.
  void WritePendingBackup();
  // The schematic canvas keeps the user's choice of group annotations.
  void ReadGroupAnnotationMode();

  int m_editorBits = 1;
  QString m_prefix;
  ManagedRef m_document;
  cEditorWindowCore* m_core = nullptr;
  cPulldownMenu* m_pulldownMenu = nullptr;
  cActionBar* m_actionBar = nullptr;
  cParameterBar* m_parameterBar = nullptr;
  cCommandButtonMenu* m_commandButtons = nullptr;
  cCommandTextMenu* m_commandTextBar = nullptr;
  QProgressBar* m_progressBar = nullptr;
  cManagedIndicator* m_managedIndicator = nullptr;
  cStatusIndicator* m_modifiedIndicator = nullptr;
  cFileOpenRecentMenu* m_recentDrawings = nullptr;
  cFileOpenRecentMenu* m_recentScripts = nullptr;
  cFileOpenRecentMenu* m_recentUlps = nullptr;
  cMenuCommandPopup m_popups[10];
  cRouteMenuCommandPopup m_routePopup;
  bool m_polished = false;
  bool m_screenConnected = false;
  bool m_panelsCreated = false;
  cDrawWindow* m_canvas = nullptr;
  CommandQueue m_queue;
  cCommand* m_command = nullptr;
  int m_queueDepth = 0;
  // The window whose queue this one took over, while that window may still be working
  // off the run that handed it over.
  QPointer<cEditorWindow> m_handingWindow;
  bool m_moreWork = false;
  bool m_cancelRequested = false;
  bool m_stopProcessing = false;
  bool m_closing = false;
  bool m_closeRequested = false;
  bool m_backupPending = false;
  bool m_pairLockCheck = false;
  int m_endCommandDepth = 0;
  bool m_activationScheduled = false;
  bool m_waitingForPartner = false;
  bool m_replayingLibrarySwitch = false;
  bool m_createUnasked = false;
  // The state last sent for the Stop button; the first request to switch it off is sent.
  bool m_stopButtonOn = true;
  int m_defaultHelpTopic = 0;
  QTimer m_activationGuard;
  QString m_statusMessage;
  QString m_statusDetail;
  QLabel* m_statusLabel = nullptr;
  cAnnotationIndicator* m_annotationIndicator = nullptr;
  std::unique_ptr<cPartObserver> m_partObserver;
  // Board and schematic editors only.
  std::unique_ptr<cDesignEditorLibraryStatusMonitor> m_libraryStatusMonitor;
  cCommandLineBar* m_commandLineBar = nullptr;
  cMenuErrors* m_errorsWindow = nullptr;
  cManufacturingFlyOut* m_mfgFlyOut = nullptr;
  MainWindow* m_sideToolBarHost = nullptr;
  QStateMachine* m_flyOutMachine = nullptr;
  QPointer<oHalcynSyncModel> m_syncModel;
  QMetaObject::Connection m_settingsConnection;
  QList<DocumentPanelView*> m_documentPanels;
};
