#include "editor/editorwindow.h"
#include "UI/textwindow.h"

#include "checks/d_errors.h"
#include "checks/erc.h"
#include "files.h"
#include "model/o_schema.h"
#include "model/o_sheet.h"
#include "model/polygoncalc.h"

#include "Document/Document.h"
#include "Document/DocumentView.h"
#include "Document/Observer.h"
#include "checks/partobserver.h"
#include "commands/commands.h"
#include "commands/d_group.h"
#include "commands/scriptreader.h"
#include "dialogs/filelockbox.h"
#include "dialogs/optionsuserinterface.h"
#include "editor/currentwindow.h"
#include "editor/windowfiles.h"
#include "cstools.h"
#include "kelvoassert.h"
#include "kelvoopt.h"
#include "kelvorc.h"
#include "legacyobserverhelper.h"
#include "messages.h"
#include "model/o_designblock.h"
#include "model/o_drawin.h"
#include "model/writereq.h"
#include "commands/d_bus.h"
#include "print/print.h"
#include "texttools.h"
#include "commands/d_display.h"
#include "commands/d_grid.h"
#include "commands/d_window.h"
#include "controls/iconset.h"
#include "controls/uiresources.h"
#include "editor/editorwindowcore.h"
#include "u_ctrl/actionbar.h"
#include "u_ctrl/annotationindicator.h"
#include "u_ctrl/bannernotification.h"
#include "u_ctrl/commandline.h"
#include "u_ctrl/devicedisplay.h"
#include "u_ctrl/parameterbar.h"
#include "u_ctrl/pulldownmenu.h"
#include "u_ctrl/statusindicators.h"
#include "UI/ControlPanel/u_panel.h"
#include "checks/o_projec.h"
#include "cam_ui/camexporterinterface.h"
#include "directories.h"
#include "cam_ui/mfgflyout.h"
#include "editor/librarystatusmonitor.h"
#include "webapi/webapi.h"
#include "Document/DocumentSelection.h"

#include <utility>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QStatusTipEvent>
#include <QUrl>
#include <QFileInfo>
#include <QToolBar>
#include <QGuiApplication>
#include <QMenuBar>
#include <QProgressBar>
#include <QScreen>
#include <QTabWidget>
#include <QWindow>
#include <QPointer>
#include <QDir>
#include <QDockWidget>
#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>
#include <QMouseEvent>
#include <QStatusBar>
#include <QTimer>

#include <optional>

namespace EditorWindowDetail {

// A drain runs at most this many extra passes for nested requests.
constexpr int MaxExtraPasses = 10;

// The command of the command line runs once, in the first editor window activated.
bool startCommandTaken = false;

// A left press this soon after activation only activated the window.
constexpr int ActivationGuardMs = 100;
// While a queue run block is held, a scheduled run tries again after this.
constexpr int BlockedRunRetryMs = 1;

// The help topic of each editor kind while no command runs.
int DefaultHelpTopic(int kind)
{
  switch (kind) {
  case wkBoard:
    return 26;
  case wkSchematic:
    return 27;
  case wkLibrary:
    return 24;
  default:
    return 0;
  }
}

// 1 board, 2 schematic, 4 library: the editor mask of the command table.
int EditorBitsOfKind(int kind)
{
  return kind == wkBoard ? 1 : kind == wkSchematic ? 2 : 4;
}

QString SettingsPrefixOfBits(int editorBits)
{
  return editorBits == 1 ? QStringLiteral("Brd.") : editorBits == 2 ? QStringLiteral("Sch.") : QStringLiteral("Lbr.");
}

QIcon KindIcon(int kind)
{
  return GetSvgIcon(kind == wkBoard ? QStringLiteral("Brd") : kind == wkSchematic ? QStringLiteral("Sch") : QStringLiteral("Lbr"));
}

QString DrawingExtensionOfBits(int editorBits)
{
  return editorBits == 1 ? QStringLiteral(".brd") : editorBits == 2 ? QStringLiteral(".sch") : QStringLiteral(".lbr");
}

// The command pop-ups of the command buttons: settings key after the prefix, command
// template, history list (else named parameter sets), the value words, no editing.
struct tPopupSetup {
  const char* key;
  const char* command;
  bool history;
  const char* const* words;
  bool noEdit;
};

const tPopupSetup PopupSetups[10] = {
  {"CommandPopup.Add", "add %1", true, nullptr, false},
  {"CommandPopup.Replace", "replace %1", true, nullptr, false},
  {"CommandPopup.EditDev", "edit %1.dev", true, nullptr, false},
  {"CommandPopup.EditPac", "edit %1.fpt", true, nullptr, false},
  {"CommandPopup.EditSym", "edit %1.sym", true, nullptr, false},
  {"CommandPopup.Value", "value %1", true, nullptr, false},
  {"CommandPopup.Display", "display %1", false, cCmdDisplay::OptionKeywords, false},
  {"CommandPopup.Grid", "grid %1", false, cCmdGrid::OptionKeywords, false},
  {"CommandPopup.Window", "window %1", false, cCmdWindow::OptionKeywords, false},
  {"CommandPopup.Bus", "bus %1", false, cCmdBus::OptionKeywords, true},
};

bool IsLeftPress(const cEvent& entry)
{
  const QMouseEvent* mouse = entry.GetMouseEvent();
  return mouse && mouse->button() == Qt::LeftButton &&
         (mouse->type() == QEvent::MouseButtonPress || mouse->type() == QEvent::MouseButtonDblClick);
}

bool IsRightPressOrRelease(const cEvent& entry)
{
  const QMouseEvent* mouse = entry.GetMouseEvent();
  return mouse && mouse->button() == Qt::RightButton &&
         (mouse->type() == QEvent::MouseButtonPress || mouse->type() == QEvent::MouseButtonRelease);
}

} // namespace EditorWindowDetail

using namespace EditorWindowDetail;

int cQueueRunBlock::count = 0;
bool ProgramQuitting = false;

namespace EditorWindowDetail {

bool endCheckScheduled = false;

// The run was started for a command of the command line, and that command was taken.
bool RunsStartCommand()
{
  const cArgsKelvo* arguments = GetArgsKelvo();
  return startCommandTaken && arguments && !arguments->command.isEmpty();
}

// No window has anything left to do, nor will get anything: the run waits for a user.
bool UnattendedRunIsIdle()
{
  if (ProgramQuitting || cQueueRunBlock::GetCount() > 0 || IsPolygonCalculationRunning() ||
      QApplication::activeModalWidget())
    return false;
  for (cBaseWindow* window : cBaseWindow::GetWindowList())
    if (auto* editor = qobject_cast<cEditorWindow*>(window); editor && !editor->IsQueueIdle())
      return false;
  return true;
}

// The command that an entry goes to: the running one, or the one it starts.
QString CommandName(const cCommand* running, int code)
{
  const cCommandTableEntry* record = running ? running->GetEntry() : nullptr;
  if (!record && code >= FirstCommandCode && code <= LastCommandCode)
    record = FindCommandByCode(code);
  return record ? record->GetName().toUpper() : QString();
}

// The last command said to have failed, so that one that fails at several of its
// steps is named once.
QPointer<cCommand> failedCommand;

// The command may be null (one that ended), and is then named whatever came before.
void NoteFailedCommand(const QString& name, cCommand* command)
{
  NoteUnattendedRunFailure();
  if (name.isEmpty() || (command && failedCommand == command))
    return;
  failedCommand = command;
  WriteOnConsole(TR("The %1 command failed").arg(name));
}

} // namespace EditorWindowDetail

void CheckEndOfUnattendedRun()
{
  if (!IsUnattendedRun() || !RunsStartCommand() || endCheckScheduled)
    return;
  endCheckScheduled = true;
  // From the event loop: what the last command set in motion (a window that opens, a
  // close that QUIT asked for) comes first.
  QTimer::singleShot(0, QCoreApplication::instance(), [] {
    endCheckScheduled = false;
    // A run that stops without QUIT says what it drops, as one that gives up does.
    if (UnattendedRunIsIdle())
      EndUnattendedRunUnsaved();
  });
}

void EndUnattendedRunUnsaved()
{
  if (!IsUnattendedRun())
    return;
  const cControlPanel* panel = cControlPanel::Existing();
  QStringList named;
  for (cBaseWindow* window : cBaseWindow::GetWindowList()) {
    auto* editor = qobject_cast<cEditorWindow*>(window);
    if (!editor)
      continue;
    DropQueuedCommands(editor->GetQueue());
    const oDrawing* drawing = editor->GetDrawing();
    if (!drawing || !HasUnsavedChanges(drawing))
      continue;
    // The drawings of a design block are saved into the block's file.
    const oDesignblock* block = panel ? panel->FindDesignBlockEdit(drawing) : nullptr;
    const QString file = block ? block->GetFileName() : drawing->GetFilePath();
    if (named.contains(file))
      continue;
    named << file;
    std::fprintf(stderr, "%s\n", TR("%1 not saved").arg(QDir::toNativeSeparators(file)).toLocal8Bit().constData());
  }
  std::fflush(stderr);
  ProgramQuitting = false;
  QCoreApplication::exit(1);
}

cEditorWindow::cEditorWindow(int kind)
  : cBaseWindow(kind, KindIcon(kind), DefaultHelpTopic(kind)), m_editorBits(EditorBitsOfKind(kind)),
    m_prefix(SettingsPrefixOfBits(m_editorBits))
{
  m_defaultHelpTopic = DefaultHelpTopic(kind);
  m_activationGuard.setSingleShot(true);
  m_activationGuard.setInterval(ActivationGuardMs);
  setDockOptions(AnimatedDocks | AllowNestedDocks | AllowTabbedDocks | GroupedDragging);
  setTabPosition(Qt::AllDockWidgetAreas, QTabWidget::North);
  setAttribute(Qt::WA_NativeWindow);
  // The canvas hands its drags on to the window, which decides by the file.
  setAcceptDrops(true);
  SetUpCommandPopups();
  m_recentDrawings = new cFileOpenRecentMenu(TR("Open recent"), this, DrawingExtensionOfBits(m_editorBits), this);
  m_recentScripts = new cFileOpenRecentMenu(TR("Open recent"), this, QStringLiteral(".scr"), this);
  m_recentUlps = new cFileOpenRecentMenu(TR("Open recent"), this, QStringLiteral(".ulp"), this);
  m_routePopup.setParent(this, m_routePopup.windowFlags());
  cRouteMenuCommandPopup::Init(&m_routePopup, this);

  m_core = new cEditorWindowCore(this, m_canvas, m_editorBits);
  setCentralWidget(m_core);
  banner = m_core->GetBanner();
  m_commandLineBar = m_core->GetCommandLineBar();
  m_canvas->SetEditorWindow(this);
  m_canvas->SetDropTarget(this);
  connect(m_canvas, &cDrawWindow::MouseEvent, this, &cEditorWindow::slotMouseEvent);

  BuildToolBars();
  BuildStatusBar();

  if (cControlPanel* panel = cControlPanel::Existing()) {
    connect(panel, &cControlPanel::AdjustUserInterface, this, &cEditorWindow::slotAdjustUserInterface);
    connect(panel->GetBackupTimer(), &QTimer::timeout, this, &cEditorWindow::slotBackupTimeout);
  }
  connect(m_actionBar->toggleViewAction(), &QAction::toggled, this, &cEditorWindow::slotToggleActionToolbar);
  connect(m_parameterBar->toggleViewAction(), &QAction::toggled, this, &cEditorWindow::slotToggleParameterToolbar);
  connect(m_commandButtons->toggleViewAction(), &QAction::toggled, this, &cEditorWindow::slotToggleCommandButtons);
  connect(m_commandTextBar->toggleViewAction(), &QAction::toggled, this, &cEditorWindow::slotToggleCommandTexts);
  connect(m_canvas, &cDrawWindow::ViewChanged, this, &cEditorWindow::slotWindowLast);
  connect(this, &cEditorWindow::RunCommand, this, &cEditorWindow::slotCommand);
  connect(this, qOverload<bool, bool>(&cEditorWindow::IsManagedChanged), this, &cEditorWindow::ManagedStateChanged);

  slotUndoStateChanged(false, false, false);
  connect(&m_canvas->GetUndoHandler(), &cUndoHandler::StateChanged, this, &cEditorWindow::slotUndoStateChanged);
  EnableStopButton(false);
  emit EnableButton(evEndOfCommand, false);

  winId();
  if (QWindow* native = windowHandle())
    connect(native, &QWindow::screenChanged, this, &cEditorWindow::LoadDPIStyleSheet);
  slotAdjustUserInterface();
  connect(qApp, &QGuiApplication::focusWindowChanged, this, &cEditorWindow::OrganizeDockWindows);

  ReadGroupAnnotationMode();
  connect(GetSettingsObserver(), &cLegacyObserverHelper::KelvoRcChanged, this,
          [this](cSettingsStore*) { ReadGroupAnnotationMode(); });
  BuildSideToolBar();
  // Designs use managed libraries; a library editor has its own update handling.
  if (m_editorBits == 1 || m_editorBits == 2) {
    m_libraryStatusMonitor = std::make_unique<cDesignEditorLibraryStatusMonitor>(this);
    connect(&cWebAPI::Instance(), &cWebAPI::ConnectionChanged, m_libraryStatusMonitor.get(),
            &cDesignEditorLibraryStatusMonitor::CheckLibrariesStatus);
  }
}

void cEditorWindow::SetUpCommandPopups()
{
  for (int i = 0; i < 10; ++i) {
    const tPopupSetup& setup = PopupSetups[i];
    const QString key = m_prefix + QLatin1String(setup.key);
    cMenuCommandPopup& popup = m_popups[i];
    popup.setParent(this, popup.windowFlags());
    // The commands find their pop-up by its settings key.
    popup.setObjectName(key);
    cMenuCommandPopup::Init(&popup, this, key, QLatin1String(setup.command), setup.history, setup.words,
                            setup.noEdit);
  }
}

cMenuCommandPopup* cEditorWindow::GetCommandPopup(int index)
{
  if (index == 10)
    return &m_routePopup;
  return index >= 0 && index < 10 ? &m_popups[index] : nullptr;
}

void cEditorWindow::BuildToolBars()
{
  m_pulldownMenu = new cPulldownMenu(this, m_editorBits);
  // The Edit menu's Undo and Redo follow the undo state as the tool bar's buttons do.
  connect(this, &cEditorWindow::EnableButton, m_pulldownMenu, [this](Events code, bool on) {
    if (code == Events(cmdUndo) || code == Events(cmdRedo))
      m_pulldownMenu->SetEnabled(code, on);
  });
  m_actionBar = new cActionBar(m_prefix, this, m_editorBits);
  m_actionBar->setObjectName(QStringLiteral("ActionBar"));
  m_parameterBar = new cParameterBar(m_prefix, this, m_editorBits, m_canvas);
  m_parameterBar->setObjectName(QStringLiteral("ParameterBar"));
  m_commandButtons = new cCommandButtonMenu(m_prefix, this, m_editorBits);
  m_commandButtons->setObjectName(QStringLiteral("CommandButtonMenu"));
  m_commandTextBar = new cCommandTextMenu(m_prefix, this, m_editorBits);
  m_commandTextBar->setObjectName(QStringLiteral("CommandTextMenu"));
  slotRestoreDefaultState();
  ToggleCommandLineShortcut();
}

void cEditorWindow::BuildStatusBar()
{
  m_statusLabel = new QLabel(QStringLiteral("<nobr></nobr>"), this);
  m_statusLabel->setObjectName(QStringLiteral("StatusMessage"));
  statusBar()->addWidget(m_statusLabel, 1);
  m_progressBar = new QProgressBar(this);
  m_progressBar->setFixedWidth(100);
  m_progressBar->hide();
  statusBar()->addPermanentWidget(m_progressBar);
  m_annotationIndicator = new cAnnotationIndicator(this);
  statusBar()->addPermanentWidget(m_annotationIndicator);
  m_managedIndicator = new cManagedIndicator(this);
  statusBar()->addPermanentWidget(m_managedIndicator);
  m_modifiedIndicator = new cStatusIndicator(GetSvgIcon(QStringLiteral("Modified")),
                                             TR("Drawing is unmodified"), TR("Drawing was modified"), this);
  statusBar()->addPermanentWidget(m_modifiedIndicator);
}

void cEditorWindow::slotRestoreDefaultState()
{
  for (QToolBar* bar : {static_cast<QToolBar*>(m_actionBar), static_cast<QToolBar*>(m_commandTextBar),
                        static_cast<QToolBar*>(m_parameterBar), static_cast<QToolBar*>(m_commandButtons)})
    removeToolBar(bar);
  addToolBar(Qt::TopToolBarArea, m_actionBar);
  addToolBar(Qt::TopToolBarArea, m_commandTextBar);
  addToolBarBreak(Qt::TopToolBarArea);
  addToolBar(Qt::TopToolBarArea, m_parameterBar);
  addToolBar(Qt::LeftToolBarArea, m_commandButtons);
  for (QToolBar* bar : {static_cast<QToolBar*>(m_actionBar), static_cast<QToolBar*>(m_commandTextBar),
                        static_cast<QToolBar*>(m_parameterBar), static_cast<QToolBar*>(m_commandButtons)})
    bar->show();
  ShowBar(menuBar(), true);
  ShowBar(m_actionBar, true);
  ShowBar(m_parameterBar, true);
  ShowBar(m_commandButtons, true);
  ShowBar(m_commandTextBar, true);
  slotAdjustUserInterface();
}

void cEditorWindow::ShowBar(QWidget* bar, bool on)
{
  if (!bar)
    return;
  if (!on)
    bar->hide();
  else if (!(testAttribute(Qt::WA_WState_ExplicitShowHide) && testAttribute(Qt::WA_WState_Hidden)) && bar->isHidden())
    bar->show();
}

void cEditorWindow::slotAdjustUserInterface()
{
  auto flag = [](const char* key, int defaultValue) {
    return KelvoRc.GetInt(QLatin1String(key), defaultValue, true) != 0;
  };
  ShowBar(menuBar(), flag("Interface.PulldownMenu", 1));
  ShowBar(m_actionBar, flag("Interface.ActionToolbar", 1));
  ShowBar(m_parameterBar, flag("Interface.ParameterToolbar", 1));
  ShowBar(m_commandButtons, flag("Interface.CommandButtons", 1));
  ShowBar(m_commandTextBar, flag("Interface.CommandTexts", 0));
  oDrawing* drawing = m_canvas ? m_canvas->GetDrawing() : nullptr;
  if (!drawing)
    return;
  emit AdjustSchUserInterface();
  // Boards and footprints have their own palette and cursor; the other drawings share
  // the schematic's.
  const bool layout = drawing->IsBoardContext();
  bool redraw = false;
  const int palette = KelvoRc.GetInt(layout ? QStringLiteral("Brd.Palette") : QStringLiteral("Sch.Palette"),
                                     layout ? 0 : 1, true);
  if (palette != m_canvas->GetPaletteType()) {
    m_canvas->SetPaletteType(palette);
    emit PaletteTypeChanged();
    redraw = true;
  }
  const bool largeCursor = flag(layout ? "Brd.LargeCursor" : "Sch.LargeCursor", 0);
  if (largeCursor != m_canvas->IsLargeCursor())
    m_canvas->SetLargeCursor(largeCursor);
  const int groupAnnotations = KelvoRc.GetInt(QStringLiteral("Sch.GroupAnnotations"), 1, true);
  if (groupAnnotations != m_canvas->GetGroupAnnotationMode()) {
    m_canvas->SetGroupAnnotationMode(groupAnnotations);
    emit AnnotationsDisplayChanged();
    redraw = true;
  }
  if (m_canvas->UpdateDisplayMode())
    redraw = true;
  // The drawing may demand the vector font whatever the user chose.
  const bool vectorFont = m_canvas->UsesVectorFont();
  const int32_t verticalText = m_canvas->verticalTextMode;
  m_canvas->ReadInterfaceSettings();
  drawing->FillDrawOptions(*m_canvas);
  m_canvas->RefillDrawOptions();
  if (m_canvas->UsesVectorFont() != vectorFont || m_canvas->verticalTextMode != verticalText)
    redraw = true;
  if (redraw)
    m_canvas->Redraw(false);
  if (cObserverManager* observers = drawing->GetObserverManager())
    observers->NotifyStepDone();
}

void cEditorWindow::StoreToggle(const char* key, bool on)
{
  // Bars shown and hidden while the window is built and laid out are no choice of the
  // user's.
  if (m_polished)
    KelvoRc.Set(QLatin1String(key), on ? QStringLiteral("1") : QStringLiteral("0"));
}

void cEditorWindow::slotToggleActionToolbar(bool Checked)
{
  StoreToggle("Interface.ActionToolbar", Checked);
}

void cEditorWindow::slotToggleParameterToolbar(bool Checked)
{
  StoreToggle("Interface.ParameterToolbar", Checked);
}

void cEditorWindow::slotToggleCommandButtons(bool Checked)
{
  StoreToggle("Interface.CommandButtons", Checked);
}

void cEditorWindow::slotToggleCommandTexts(bool Checked)
{
  StoreToggle("Interface.CommandTexts", Checked);
}

void cEditorWindow::ToggleViewAction(bool Checked, const char* Name)
{
  if (Name)
    StoreToggle(Name, Checked);
}

void cEditorWindow::slotUndoStateChanged(bool Undo, bool Redo, bool Modified)
{
  // A script's steps would make the buttons flicker; its end brings them up to date.
  if (IsScriptRunning())
    return;
  emit EnableButton(cmdUndo, Undo);
  emit EnableButton(cmdRedo, Redo);
  if (m_modifiedIndicator)
    m_modifiedIndicator->SetState(Modified);
  SetTitleModified(Modified);
}

void cEditorWindow::LoadDPIStyleSheet(QScreen* Screen)
{
  if (Screen)
    ApplyStyleSheetForPixelRatio(this, Screen->devicePixelRatio());
}

void cEditorWindow::SlotEditNetClasses()
{
  if (const cCommandTableEntry* record = FindCommandByCode(cmdClass))
    emit RunCommand(record->GetName());
}

QStringList cEditorWindow::GetKeyAssignments() const
{
  return m_pulldownMenu ? m_pulldownMenu->ListAssignedKeys() : QStringList();
}

void cEditorWindow::ApplyKeyAssignments(const QStringList& pairs, bool add)
{
  if (m_pulldownMenu)
    ::ApplyKeyAssignments(m_pulldownMenu, m_prefix, pairs, add);
  ToggleCommandLineShortcut();
}

void cEditorWindow::ToggleCommandLineShortcut()
{
  emit CommandLineToggleShortcutChanged(
    m_pulldownMenu ? m_pulldownMenu->GetKeyTextOfCommand(QStringLiteral("Set Toggle_CLI;")) : QString());
}

void cEditorWindow::HandleBannerLink(const QString& link)
{
  if (m_libraryStatusMonitor)
    m_libraryStatusMonitor->HandleBannerAction(link);
}

void cEditorWindow::slotBackupTimeout()
{
  m_backupPending = true;
  // Another user's file is theirs to back up.
  oDrawing* drawing = GetDrawing();
  if (drawing && !drawing->GetFilePath().isEmpty() && drawing->GetLockFile()->IsLockedByOther())
    m_backupPending = false;
  ProcessEvents();
}

void cEditorWindow::WritePendingBackup()
{
  if (!m_backupPending)
    return;
  cEditorWindow* partner = GetPartnerWindow();
  // The partner's drawing is saved along with this one; it must not be in the middle
  // of a step.
  if (partner && partner->m_queueDepth > 0)
    return;
  CanClose(2, false);
  m_backupPending = false;
}

void cEditorWindow::slotOptionsUserInterface()
{
  ShowUserInterfaceOptions(cControlPanel::Existing(), this, GetDrawing());
}

void cEditorWindow::slotPrinterSetup()
{
  oDrawing* drawing = GetDrawing();
  PrintWithDialog(this, drawing ? drawing->GetCurrentObject() : nullptr, QString(), false, true, false, 0, 0);
}

void cEditorWindow::slotSaveAll()
{
  if (cControlPanel* panel = cControlPanel::Existing())
    panel->CanClose(1, false);
  else
    QueryCloseAllWindows(1, false);
}

void cEditorWindow::slotWindowLast(int, int, int, int)
{
  m_popups[8].RememberCommand(QString());
}
void cEditorWindow::slotCreateManagedLibrary() {}
void cEditorWindow::slotCopyManagedLibrary() {}
void cEditorWindow::slotUpdateManagedLibrary() {}
void cEditorWindow::slotUpdateManagedAssets() {}
void cEditorWindow::slotRevertManagedLibrary() {}
bool cEditorWindow::slotSelectNext(bool Forward)
{
  return SelectNextLibraryObject(Forward);
}
void cEditorWindow::OpenRecentFile(QString Name)
{
  const QString extension = GetFileExtension(Name).toLower();
  QString command = QStringLiteral("edit ");
  if (extension == QLatin1String(".lbr") || extension == QLatin1String(".sch") || extension == QLatin1String(".brd"))
    command = QStringLiteral("open ");
  else if (extension == QLatin1String(".scr"))
    command = QStringLiteral("script ");
  else if (extension == QLatin1String(".ulp"))
    command = QStringLiteral("run ");
  slotCommand(command + QuoteForScript(Name));
}

bool cEditorWindow::CanDropFile(const QString& name, int action)
{
  if (action != Qt::CopyAction && action != Qt::MoveAction)
    return false;
  const oDrawing* drawing = GetDrawing();
  const bool library = drawing && drawing->GetLibrary();
  const bool board = drawing && drawing->GetBoard();
  const bool sheet = drawing && drawing->GetCurrentSheet();
  const QString extension = GetFileExtension(name).toLower();
  if (extension == QLatin1String(".ulp") || extension == QLatin1String(".scr"))
    return true;
  if (extension == QLatin1String(".lbr") || extension == QLatin1String(".sym"))
    return library;
  if (extension == QLatin1String(".sch"))
    return sheet;
  if (extension == QLatin1String(".brd") || extension == QLatin1String(".dru"))
    return board;
  if (extension == QLatin1String(".pac") || extension == QLatin1String(".fpt"))
    return library || board;
  if (extension == QLatin1String(".dev"))
    return library || sheet;
  return false;
}

bool cEditorWindow::OpenDroppedFile(const QString& name, int action)
{
  oDrawing* drawing = GetDrawing();
  const bool library = drawing && drawing->GetLibrary();
  const bool board = drawing && drawing->GetBoard();
  const bool sheet = drawing && drawing->GetCurrentSheet();
  const QString extension = GetFileExtension(name).toLower();
  const bool footprint = extension == QLatin1String(".pac") || extension == QLatin1String(".fpt");
  if (extension == QLatin1String(".ulp")) {
    QueueCommandWithName(cmdRun, name);
    return true;
  }
  if (extension == QLatin1String(".scr")) {
    QueueCommandWithName(cmdScript, name);
    return true;
  }
  if (extension == QLatin1String(".dru") && board) {
    // A file that cannot be read changes nothing; the drop still counts as taken.
    drawing->LoadDesignRules(name, false);
    ActivateWindow(this, false);
    return true;
  }
  // Library objects dragged from the control panel: a leading character, maybe a
  // marker, the object's name and "@" with its library.
  auto objectName = [&] { return StripFileExtension(name).mid(1); };
  if ((footprint && board) || (extension == QLatin1String(".dev") && sheet)) {
    QueueCommandWithName(cmdAdd, objectName());
    return true;
  }
  if ((footprint || extension == QLatin1String(".sym") || extension == QLatin1String(".dev")) && library) {
    QString text = objectName();
    if (text.startsWith(QChar(0x0001)))
      text.remove(0, 1);
    const int at = text.indexOf(QLatin1Char('@'));
    if (at >= 0)
      text.insert(at, GetFileExtension(name));
    const bool deviceSet = drawing->GetCurrentDeviceSet() != nullptr;
    QueueCommandWithName(footprint && deviceSet ? cmdPackage : cmdCopy, text);
    return true;
  }
  if (extension == QLatin1String(".lbr") && library) {
    QueueCommandWithName(cmdOpen, name);
    return true;
  }
  if (extension == QLatin1String(".sch") || extension == QLatin1String(".brd")) {
    QueueCommandWithName(action == Qt::MoveAction ? cmdEdit : cmdPaste, name);
    return true;
  }
  return false;
}
void cEditorWindow::ManagedStateChanged(bool IsManaged, bool LocallyModified)
{
  m_managedIndicator->SetState(!IsManaged ? cManagedIndicator::msNotManaged
                                          : LocallyModified ? cManagedIndicator::msManagedDraft
                                                            : cManagedIndicator::msManaged);
  UpdateTitle();
}
void cEditorWindow::slotCamProcessorInCommand()
{
  const oDrawing* drawing = GetDrawing();
  if (!drawing || !drawing->GetBoard())
    return;
  tCamJobRecord record;
  // A board never saved has no file the CAM job could read.
  record.path = drawing->IsFileNameUnconfirmed() ? QString() : drawing->GetFilePath();
  record.flags = tCamJobRecord::FromEditor;
  record.name = drawing->GetName();
  cCamExporterInterface* window = cControlPanel::CreateCamExporterInterface(record, this);
  window->SetCamFolderText(GetCamDirectories());
  window->show();
}

void cEditorWindow::ReadGroupAnnotationMode()
{
  if (GetWindowKind() == wkSchematic)
    m_canvas->SetGroupAnnotationMode(KelvoRc.GetInt(QStringLiteral("Sch.GroupAnnotations"), 1, false));
}

cEditorWindow::~cEditorWindow()
{
  m_stopProcessing = true;
  // Child dialogs still save their sizes into the settings while the base classes
  // delete them, after the canvas has gone: the window must no longer hear of it.
  disconnect(GetSettingsObserver(), nullptr, this, nullptr);
  disconnect(qApp, nullptr, this, nullptr);
  // The errors window marks findings on the canvas; it goes before the canvas does.
  delete m_errorsWindow;
  m_errorsWindow = nullptr;
  // The commands work on the canvas; they go first.
  delete m_command;
  m_command = nullptr;
  ClearCommandQueue(m_queue);
  if (m_partObserver) {
    m_partObserver->Disable();
    if (cObserverManager* manager = m_partObserver->GetManager())
      manager->RemoveObserver(m_partObserver.get());
    m_partObserver.reset();
  }
  m_canvas->SetDrawing(nullptr);
  // The panels go with the window; they must not reach the drawing on their way.
  RemoveDocumentPanels();
}

oDrawing* cEditorWindow::GetDrawing() const
{
  return m_document ? m_document->GetDrawing() : nullptr;
}

void cEditorWindow::EmitSheetOrganisation(eSheetOrganisation kind, const cSheetID& first, const cSheetID& second)
{
  const oDrawing* drawing = m_canvas->GetDrawing();
  const oSchematic* schematic = drawing ? drawing->GetSchematic() : nullptr;
  // The findings follow the sheets they lie on, when they are this schematic's.
  cErcErrorHandler& findings = cErcErrorHandler::Instance();
  if (findings.HoldsApprovalsOf(schematic)) {
    // An insertion names the new sheet in the second identity.
    if (kind == SheetInserted)
      findings.SheetInserted(second);
    else if (kind == SheetRemoved)
      findings.SheetRemoved(first);
    else if (kind == SheetMoved)
      findings.SheetMoved(first, second);
  }
  emit SheetOrganisation(kind, first, second, schematic);
}

void cEditorWindow::ReplaySheetSwitch(const cSheetID& sheet)
{
  Q_UNUSED(sheet);
}

bool cEditorWindow::EditSheet(const cSheetID& sheetID, bool record, bool ownStep)
{
  Q_UNUSED(record);
  Q_UNUSED(ownStep);
  oDrawing* drawing = GetDrawing();
  oSchematic* schematic = drawing ? drawing->GetSchematic() : nullptr;
  oSheet* sheet = schematic ? schematic->GetSheetByID(sheetID) : nullptr;
  if (!sheet)
    return false;
  if (drawing->GetCurrentSheet() != sheet) {
    drawing->SetCurrentObject(sheet);
    m_canvas->InvalidateAll(false);
    EmitSheetOrganisation(SheetShown, sheetID, sheetID);
  }
  return true;
}

void cEditorWindow::RefreshErrorsWindow()
{
  if (m_errorsWindow)
    m_errorsWindow->Refresh(true, true);
}

void cEditorWindow::slotShowErrorWindow(cCommand::eShowErrorWindow show)
{
  oDrawing* drawing = GetDrawing();
  if (drawing && drawing->GetBoard() && show == cCommand::sewErc) {
    // The ERC list belongs to the schematic's window.
    cEditorWindow* schematicWindow = FindNamesakeEditorWindow(drawing, QStringLiteral(".sch"));
    if (schematicWindow && schematicWindow != this) {
      schematicWindow->slotShowErrorWindow(cCommand::sewHide);
      schematicWindow->slotShowErrorWindow(cCommand::sewErc);
    }
    return;
  }
  if (!m_errorsWindow && show > 0) {
    if (show == cCommand::sewErc)
      m_errorsWindow = new cMenuErcErrors(m_canvas);
    else
      m_errorsWindow = new cMenuDrcErrors(m_canvas);
  }
  if (!m_errorsWindow)
    return;
  if (show > 0)
    m_errorsWindow->Refresh(true, false);
  else if (show == cCommand::sewRefresh)
    m_errorsWindow->Refresh(m_errorsWindow->isVisible(), false);
  else
    m_errorsWindow->Refresh(false, false);
}

void cEditorWindow::EmitVariantOrganisation()
{
  emit VariantOrganisation(GetDrawing());
}

void cEditorWindow::AnnotationStateChanged(int state)
{
  m_annotationIndicator->SetState(state);
  if (m_core)
    m_core->SetAlertText(state == cAnnotationIndicator::asSevered ? TR("F/B Annotation has been severed!") : QString());
}

void cEditorWindow::SetDocument(const ManagedRef& document)
{
  oDrawing* previous = GetDrawing();
  oDrawing* drawing = document ? document->GetDrawing() : nullptr;
  if (previous && drawing != previous)
    emit LeavingDrawing(previous);
  if (drawing != previous)
    m_canvas->SetDrawing(nullptr);
  // Held until the new drawing has taken over the parameter values of the old one.
  const ManagedRef old = m_document;
  m_document = document;
  // The panels must not keep the old drawing when it goes with its last handle.
  if (!drawing && previous && m_panelsCreated)
    MoveDocumentPanels(previous, nullptr);
  if (!drawing || drawing == previous)
    return;
  // Widths, shapes and bends chosen for one drawing stay chosen for the next.
  if (previous)
    drawing->GetSettings().CopyEditingParameters(previous->GetSettings());
  slotShowErrorWindow(cCommand::sewHide);
  m_core->SetSearchPath(QFileInfo(drawing->GetFilePath()).absolutePath());
  // The old file's update report no longer describes what the window shows.
  if (previous && previous->GetFilePath().compare(drawing->GetFilePath(), Qt::CaseInsensitive) != 0)
    CloseReportWindow(previous->GetFilePath());
  // The commands worked on the drawing that goes.
  EndCommand(true);
  m_canvas->GetUndoHandler().SetSavedPosition();
  m_canvas->SetDrawing(drawing);
  // What came from an autosave is in no file yet: closing asks, WRITE writes.
  if (document->TakeRestoredFromAutosave())
    MarkUnsavedWithoutUndoStep(drawing);
  setWindowFilePath(drawing->GetFilePath());
  UpdateTitle();
  if (cObserverManager* observers = drawing->GetObserverManager()) {
    observers->enabled = true;
    // A schematic's gates follow their parts' SPICE models; the window keeps its one
    // observer for every drawing it shows.
    if (GetWindowKind() == wkSchematic) {
      if (!m_partObserver)
        m_partObserver = std::make_unique<cPartObserver>();
      observers->AddObserver(m_partObserver.get());
      m_partObserver->Enable();
    }
  }
  if (!m_panelsCreated) {
    m_panelsCreated = true;
    drawing->CreatePanelViews(this);
    KeepClosedDocumentPanelsClosed();
  } else {
    MoveDocumentPanels(previous, drawing);
  }
  if (previous)
    m_canvas->GetUndoHandler().UpdateUndoState(1);
  slotAdjustUserInterface();
  BindSyncModel(drawing);
  ShowGridCoordinates();
  emit GetSettingsObserver()->EditorWindowDrawingChanged(this, drawing);
  if (m_libraryStatusMonitor)
    m_libraryStatusMonitor->CheckLibrariesStatus();
  // A window restored from a project shows the drawing as it was left.
  if (!IsRestoring())
    RunStartupScript();
}

// ---- Panels, controls and the file shown ----

void cEditorWindow::MoveDocumentPanels(oDrawing* previous, oDrawing* drawing)
{
  for (DocumentPanelView* panel : m_documentPanels) {
    if (previous)
      previous->RemoveView(panel);
    panel->SetDocument(drawing);
    if (drawing)
      drawing->AddView(panel);
  }
}

QString cEditorWindow::GetDocumentTitle(bool full) const
{
  const oDrawing* drawing = GetDrawing();
  if (!drawing)
    return QString();
  const QString path = drawing->GetFilePath();
  if (!full)
    return GetFileNamePart(path);
  if (drawing->GetLibrary()) {
    QString title;
    const cFileLocation location = drawing->GetLibraryLocation();
    if (location.IsManaged())
      title = TR("Managed Library ") + GetFileNamePart(path) +
              TR(" Version %1%2").arg(location.number).arg(location.flag ? TR(" + Edits") : QString());
    else
      title = TR("Library - ") + QDir::toNativeSeparators(path);
    if (const oAny* object = drawing->GetCurrentObject())
      title += QStringLiteral(" (") + object->GetName() + object->GetFileExtension() + QLatin1Char(')');
    return title;
  }
  const QString kindText = drawing->GetBoard() ? TR("Board - ") : TR("Schematic - ");
  if (const cControlPanel* panel = cControlPanel::Existing())
    if (const oDesignblock* block = panel->FindDesignBlockEdit(drawing))
      return TR("Design Block ") + kindText + QDir::toNativeSeparators(block->GetFileName());
  return kindText + QDir::toNativeSeparators(path);
}

void cEditorWindow::CheckFileLock(bool force)
{
  oDrawing* drawing = GetDrawing();
  if (!drawing || IsEditedForDesignBlock(drawing)) {
    m_pairLockCheck = false;
    return;
  }
  oDrawing* partner = drawing->GetPartner();
  cEditorWindow* partnerWindow = GetPartnerWindow();
  // The partner window checks both drawings itself (it may be showing its box now).
  if (partnerWindow && partnerWindow->m_pairLockCheck)
    return;
  if (!partner && partnerWindow)
    partner = partnerWindow->GetDrawing();
  QString text;
  auto check = [&text](oDrawing* checked, int& status) {
    cLockFile* lock = checked->GetLockFile();
    const bool problem = !lock->Lock(status, text);
    if (!text.isEmpty() && !text.endsWith(QLatin1Char('\n')))
      text += QLatin1Char('\n');
    return problem;
  };
  cLockFile* lock = drawing->GetLockFile();
  const bool known = lock->WasAttempted();
  int status = 0;
  bool problem = check(drawing, status);
  oDrawing* checkedPartner = m_pairLockCheck ? partner : nullptr;
  int partnerStatus = 0;
  if (checkedPartner && check(checkedPartner, partnerStatus))
    problem = true;
  // A problem already reported is told again only when asked to.
  if (problem && (force || !known)) {
    text += TR("Please select one of the options below. With 'Ignore' or cancelling the dialog you can continue "
               "editing the drawing(s) and save later under a different name.");
    switch (RunFileLockBox(this, text, status == 1 || partnerStatus == 1)) {
    case flaSaveAs: {
      WriteRequest save(drawing, QString(QChar(0x0001)) + drawing->GetFilePath(), false);
      save.Run(false, false);
      if (partner && !drawing->GetPartner()) {
        WriteRequest savePartner(partner, QString(QChar(0x0001)) + partner->GetFilePath(), false);
        savePartner.Run(false, false);
      }
      break;
    }
    case flaDeleteLock: {
      QString errors;
      lock->BreakLock(errors);
      if (checkedPartner)
        checkedPartner->GetLockFile()->BreakLock(errors);
      if (!errors.isEmpty())
        ShowError(errors);
      CheckFileLock(true);
      break;
    }
    case flaRetry:
      CheckFileLock(true);
      break;
    case flaIgnore:
      break;
    default:
      ShowError(QStringLiteral("Unexpected dialog return."));
      break;
    }
  }
  m_pairLockCheck = false;
}

bool cEditorWindow::ShowsFile(const QString& fileName) const
{
  const oDrawing* drawing = GetDrawing();
  if (!drawing || fileName.isEmpty())
    return false;
  // The bare extension finds the first window of a kind.
  if (fileName.compare(DrawingExtensionOfBits(m_editorBits), Qt::CaseInsensitive) == 0)
    return true;
  return ComparePaths(QDir::toNativeSeparators(drawing->GetFilePath()), QDir::toNativeSeparators(fileName)) == 0;
}

bool cEditorWindow::IsReadOnlyResource() const
{
  // The drawing's own name: a Save As renames the drawing, not the window's file path,
  // which stays the file the window was opened on.
  const oDrawing* drawing = GetDrawing();
  return cControlPanel::IsInProgramDirectories(drawing ? drawing->GetFilePath() : windowFilePath());
}

bool cEditorWindow::UserCanCancel()
{
  return HasMoreParameters(m_queue);
}

QDockWidget* cEditorWindow::FindDockWidget(const QString& name) const
{
  for (QDockWidget* dock : findChildren<QDockWidget*>(QString(), Qt::FindDirectChildrenOnly))
    if (dock->windowTitle() == name)
      return dock;
  return nullptr;
}

void cEditorWindow::ToggleCommandLine()
{
  m_commandLineBar->ToggleCommandLine();
}

cEditorWindow* FindNamesakeEditorWindow(const oDrawing* drawing, const QString& extension)
{
  const QString path = drawing ? drawing->GetFilePath() : QString();
  if (path.isEmpty())
    return nullptr;
  return qobject_cast<cEditorWindow*>(FindWindowForFile(ReplaceFileExtension(path, extension), false));
}

bool IsEditedForDesignBlock(const oDrawing* drawing)
{
  const cControlPanel* panel = cControlPanel::Existing();
  return panel && panel->FindDesignBlockEdit(drawing);
}

bool cEditorWindow::CanClose(int type, bool ask)
{
  if (m_closing)
    return true;
  oDrawing* drawing = GetDrawing();
  if (ask) {
    if (!StopIfIdle()) {
      if (ShowMessage(mkError | mbYes | mbNo, TR("Can't close window while command is running!\n\nStop now?")) == mbYes)
        slotCancelCommand();
      return false;
    }
    cEditorWindow* partnerWindow = GetPartnerWindow();
    if (partnerWindow && !partnerWindow->StopIfIdle()) {
      if (ShowMessage(mkError | mbYes | mbNo,
                      TR("Can't close window while command is running in other window!\n\nStop now?")) == mbYes)
        partnerWindow->slotCancelCommand();
      return false;
    }
  }
  if (!drawing)
    return true;
  oDrawing* partner = drawing->GetPartner();
  if (!HasUnsavedChanges(drawing)) {
    // The two halves of a design block are saved together.
    const bool blockPartnerModified = IsEditedForDesignBlock(drawing) && partner && HasUnsavedChanges(partner);
    if (!blockPartnerModified)
      return true;
  }
  if (type != 2) {
    StopIfIdle();
    return CheckUnsavedChanges(drawing, type == 0 || type == 3, type == 3);
  }
  // Every save, the automatic backup too, clears the flag: an unchanged drawing is not
  // written again at the next tick.
  if (drawing->IsChangedSinceSave()) {
    WriteRequest backup(drawing, QString(), false);
    backup.Run(true, false);
    // The partner was backed up along with this drawing.
    if (partner && !partner->IsChangedSinceSave())
      if (cEditorWindow* partnerWindow = GetPartnerWindow())
        partnerWindow->m_backupPending = false;
  }
  return true;
}

bool cEditorWindow::event(QEvent* event)
{
  switch (event->type()) {
  case QEvent::WindowActivate:
    m_activationGuard.start();
    if (m_pulldownMenu)
      qApp->installEventFilter(m_pulldownMenu);
    // A window that comes up minimised leaves the command for the next activation.
    if (!startCommandTaken && !isMinimized()) {
      startCommandTaken = true;
      const cArgsKelvo* arguments = GetArgsKelvo();
      if (arguments && !arguments->command.isEmpty())
        slotCommand(arguments->command);
    }
    break;
  case QEvent::WindowDeactivate:
    if (m_pulldownMenu)
      qApp->removeEventFilter(m_pulldownMenu);
    break;
  case QEvent::PolishRequest:
  case QEvent::Polish:
    m_polished = true;
    break;
  case QEvent::DeferredDelete:
    // QObject::event deletes the window for this one: nothing of it may be touched after.
    return cBaseWindow::event(event);
  default:
    break;
  }
  bool result = cBaseWindow::event(event);
  if (!m_stopProcessing)
    emit WindowEvent(event, &result);
  return result;
}

// ---- Keys and drops ----

void cEditorWindow::keyPressEvent(QKeyEvent* event)
{
  HandleKeyPress(event);
}

void cEditorWindow::HandleKeyPress(QKeyEvent* event)
{
  const int running = m_command ? m_command->GetCode() : 0;
  const bool groupRuns = running == cmdGroup;
  oDrawing* drawing = GetDrawing();
  const oAny* group = drawing ? drawing->GetGroup() : nullptr;
  const bool groupFilled = group && !group->Empty();
  const int key = event->key();
  const bool ctrl = event->modifiers() & Qt::ControlModifier;
  if (key == Qt::Key_Escape && running != cmdRipup) {
    if (m_command) {
      if (m_command->IsChoosingObject())
        m_command->CancelObjectChoice();
      else
        QueueCommand(m_queue, new cEvent(evCancel), false);
      if (groupRuns && IsGroupDefaultOn() && drawing) {
        if (cDocumentSelection* selection = drawing->GetSelection())
          selection->Clear();
        drawing->SetGroup(nullptr);
        QueueCommand(m_queue, new cEvent(evStart), false);
        QueueCommand(m_queue, new cEvent(evFinishToGroup), false);
        GroupDeselectionDone = true;
      }
    }
    event->accept();
    ProcessEvents();
    return;
  }
  // Delete comes first: Ctrl+Delete deletes the group too.
  if ((key == Qt::Key_Delete || key == Qt::Key_Backspace) && groupRuns && groupFilled) {
    GroupAction = cGroupAction{1, cmdDelete, 0};
    event->accept();
    emit RunCommand(QStringLiteral("DELETE"));
    return;
  }
  if (ctrl && key != Qt::Key_Delete && key != Qt::Key_Backspace) {
    switch (key) {
    case Qt::Key_A:
      event->accept();
      emit RunCommand(QStringLiteral("GROUP ALL"));
      return;
    case Qt::Key_C:
    case Qt::Key_X:
      if (groupFilled) {
        const bool copy = key == Qt::Key_C;
        GroupAction = cGroupAction{1, copy ? cmdCopy : cmdCut, 0};
        event->accept();
        emit RunCommand(copy ? QStringLiteral("COPY") : QStringLiteral("CUT"));
        return;
      }
      // The clipboard keys of other widgets stay theirs while there is no group.
      event->ignore();
      return;
    case Qt::Key_V:
      event->accept();
      emit RunCommand(QStringLiteral("PASTE"));
      return;
    case Qt::Key_Space:
      break;
    default:
      event->ignore();
      return;
    }
  }
  event->accept();
  QueueCommand(m_queue, new cEvent(evKey, 0, 0, uint32_t(event->modifiers()), key), false);
  ProcessEvents();
}

namespace EditorWindowDetail {

// The local file of the first URL of a drop; empty without URLs.
QString GetDroppedFileName(const QMimeData* data)
{
  if (!data || !data->hasUrls() || data->urls().isEmpty())
    return QString();
  return data->urls().first().toLocalFile();
}

} // namespace EditorWindowDetail

void cEditorWindow::dragEnterEvent(QDragEnterEvent* event)
{
  const QString name = GetDroppedFileName(event->mimeData());
  if (!name.isEmpty() && CanDropFile(name, int(event->proposedAction()))) {
    event->setDropAction(event->proposedAction());
    event->accept();
  } else {
    event->ignore();
  }
}

void cEditorWindow::dropEvent(QDropEvent* event)
{
  const QString name = GetDroppedFileName(event->mimeData());
  if (!name.isEmpty() && OpenDroppedFile(name, int(event->proposedAction()))) {
    event->setDropAction(event->proposedAction());
    event->accept();
  } else {
    event->ignore();
  }
}

// ---- Closing ----

bool cEditorWindow::HandleCloseEntry()
{
  cScriptReader* reader = FindQueuedScript(m_queue);
  if (!reader)
    return false;
  auto* home = qobject_cast<cEditorWindow*>(FindWindowBySerialNumber(reader->GetOwnerWindow()));
  if (home && home != this) {
    if (!CanClose(0, false))
      return true;
    // The script goes on where it was started; this window retires.
    home->TakeOverQueue(&m_queue);
    m_closing = true;
    m_stopProcessing = true;
    hide();
    RemoveFromWindowList();
    return false;
  }
  DropQueuedCommands(m_queue);
  return false;
}

void cEditorWindow::RequestClose(int code)
{
  QWidget* target = code == evQuit ? static_cast<QWidget*>(cControlPanel::Existing()) : this;
  cScriptReader* script = code == evQuit ? FindQueuedScript(m_queue) : nullptr;
  const int unanswered = UnansweredQuestionCount();
  if (!target || !CanClose(0, false)) {
    if (code == evQuit && UnansweredQuestionCount() != unanswered)
      EndUnattendedRunUnsaved();
    return;
  }
  if (!script) {
    const cEvent* next = m_queue.IsEmpty() ? nullptr : m_queue.At(0);
    if (next && next->code == evCommandText && !next->GetText().isEmpty()) {
      ShowError(TR("Can't close window while command is running!"));
      return;
    }
  }
  m_closing = true;
  if (oDrawing* drawing = GetDrawing()) {
    if (IsEditedForDesignBlock(drawing))
      LeaveDesignBlockEdit(nullptr, this);
    drawing->ReleaseLockFile();
  }
  if (code == evQuit)
    ProgramQuitting = true;
  else
    m_closeRequested = true;
  QTimer::singleShot(0, target, &QWidget::close);
}

void cEditorWindow::closeEvent(QCloseEvent* event)
{
  const bool requested = std::exchange(m_closeRequested, false);
  cBaseWindow::closeEvent(event);
  // A run that waited on this close goes on to its end, whether the window went or stays.
  if (requested)
    CheckEndOfUnattendedRun();
  m_stopProcessing = event->isAccepted();
  oDrawing* drawing = GetDrawing();
  if (event->isAccepted())
    CloseDeclinedPartner();
  // A design block's drawings are the block's, not the project's.
  if (event->isAccepted() && !IsEditedForDesignBlock(drawing))
    LeaveProject();
  // A design block is edited as a whole: its other window closes along.
  if (event->isAccepted() && IsEditedForDesignBlock(drawing)) {
    oDesignblock* block = cControlPanel::Existing()->FindDesignBlockEdit(drawing);
    const bool board = drawing->GetBoard();
    if (board ? block->GetSchematic(false) != nullptr : block->GetBoardCount() > 0)
      LeaveDesignBlockEdit(nullptr, this);
  }
}

void cEditorWindow::CloseDeclinedPartner()
{
  // The windows of a forced close or of a quit all go anyway, and a design block's
  // other window follows the block.
  oDrawing* drawing = GetDrawing();
  if (IsClosingForced() || ProgramQuitting || !drawing || IsEditedForDesignBlock(drawing))
    return;
  oDrawing* partner = drawing->GetPartner();
  // The user let this drawing go unsaved while the partner's changes were still open:
  // these may have been carried into this drawing, so that the partner, saved alone
  // later, would no longer match the file this drawing keeps. Both go unsaved, as the
  // question that named both was answered.
  if (!partner || !HasUnsavedChanges(drawing) || !HasUnsavedChanges(partner))
    return;
  cDrawWindow* canvas = partner->GetWindow();
  cEditorWindow* partnerWindow = canvas ? canvas->GetEditorWindow() : nullptr;
  if (!partnerWindow || partnerWindow == this || partnerWindow->m_closing)
    return;
  m_closing = true;
  partnerWindow->CloseAlongWithPartner(true);
}

bool cEditorWindow::CloseAlongWithPartner(bool settled)
{
  // The partner is busy with the command that lets this window go: only the question
  // about this drawing's own changes is asked.
  if (!settled && !CanClose(0, false))
    return false;
  m_closing = true;
  if (oDrawing* drawing = GetDrawing())
    drawing->ReleaseLockFile();
  return close();
}

void cEditorWindow::LeaveProject()
{
  // The window may wait a while for its deletion; a drawing that another one takes the
  // place of meanwhile must not be checked against it.
  oDrawing* drawing = GetDrawing();
  cControlPanel* panel = cControlPanel::Existing();
  oProject* project = panel ? panel->GetProject() : nullptr;
  if (!drawing || !project)
    return;
  if (project->GetBoardDrawing() == drawing)
    panel->SetBoard(nullptr);
  else if (project->GetSchematicDrawing() == drawing)
    panel->SetProjectSchematic(nullptr);
}

// ---- Status line ----

void cEditorWindow::SetStatusDetail(const QString& text)
{
  m_statusDetail = text;
  UpdateStatusMessage();
}

bool cEditorWindow::PerformShowActivity(const QString& text)
{
  cBaseWindow::PerformShowActivity(text);
  if (!text.isNull()) {
    m_statusMessage = text;
    UpdateStatusMessage();
  }
  return !m_cancelRequested;
}

QString cEditorWindow::GetStatusLine() const
{
  QString text = m_statusMessage;
  if (!m_statusDetail.isEmpty())
    text += QStringLiteral(" %1").arg(m_statusDetail);
  return text;
}

void cEditorWindow::UpdateStatusMessage()
{
  const QString text = GetStatusLine();
  // A passing tip of a menu entry would otherwise cover the new message.
  if (!text.isEmpty()) {
    QStatusTipEvent tip{QString()};
    QApplication::sendEvent(this, &tip);
  }
  m_statusLabel->setObjectName(QStringLiteral("StatusMessage"));
  m_statusLabel->setText(text);
}

void cEditorWindow::PerformShowProgress(int Total, int Current)
{
  if (Total <= 0) {
    m_progressBar->hide();
    SetTitleProgress(QString());
    return;
  }
  m_progressBar->setMaximum(Total);
  m_progressBar->setValue(Current);
  m_progressBar->show();
  // Byte counts of long scripts overflow 32 bits once multiplied by 100.
  SetTitleProgress(QStringLiteral("%1%").arg(qint64(Current) * 100 / Total));
}

void cEditorWindow::RefreshParameterBar()
{
  // The running command's parameters changed: the controls are built anew for it, after
  // the bar's usual delay.
  RepopulateParameterBar();
}

bool cEditorWindow::IsErrorWindowVisible() const
{
  return m_errorsWindow && !m_errorsWindow->isHidden();
}

void cEditorWindow::RefreshCommandControls()
{
  // A script that runs commands keeps the controls still until it ends.
  if (IsScriptRunning())
    return;
  m_canvas->GetUndoHandler().UpdateUndoState(2);
  UpdateStatusMessage();
}

void cEditorWindow::RefreshEnabledButtons()
{
  m_canvas->GetUndoHandler().UpdateUndoState(1);
  if (!IsScriptRunning())
    emit EnableButton(evEndOfCommand, m_command && m_command->IsEndButtonEnabled());
}

// ---- Queueing ----

void cEditorWindow::ScheduleActivation()
{
  // Texts that arrive in one pass of the event loop are worked off in one run.
  if (!m_activationScheduled) {
    m_activationScheduled = true;
    QTimer::singleShot(0, this, &cEditorWindow::slotActivate);
  }
}

void cEditorWindow::QueueEventFirst(cEvent* entry)
{
  QueueCommand(m_queue, entry, true);
  ScheduleActivation();
}

void cEditorWindow::QueueEventCode(int code)
{
  QueueEventFirst(new cEvent(code));
}

void cEditorWindow::slotCommand(const QString& text)
{
  oDrawing* drawing = GetDrawing();
  cCommandTokenizer tokenizer;
  TokenizeCommandLine(tokenizer, drawing ? &drawing->GetSettings().GetGridSnap() : nullptr, m_queue, text, false);
  ScheduleActivation();
}

void cEditorWindow::slotCommandPrepend(const QString& text)
{
  if (m_queue.IsEmpty()) {
    slotCommand(text);
    return;
  }
  oDrawing* drawing = GetDrawing();
  CommandQueue list;
  cCommandTokenizer tokenizer;
  TokenizeCommandLine(tokenizer, drawing ? &drawing->GetSettings().GetGridSnap() : nullptr, list, text, false);
  if (cEvent* last = GetLastQueued(list); last && last->code == evEndOfLine) {
    RemoveQueued(list, last);
    delete last;
  }
  QueueCommandsFirst(m_queue, list);
  ScheduleActivation();
}

void cEditorWindow::slotParametersPrepend(const QString& text)
{
  const bool lineEnds = m_queue.IsEmpty();
  oDrawing* drawing = GetDrawing();
  CommandQueue list;
  cCommandTokenizer tokenizer;
  TokenizeCommandLine(tokenizer, drawing ? &drawing->GetSettings().GetGridSnap() : nullptr, list, text, false,
                      false);
  // The line the alias stands in has its own end, still queued unless nothing is.
  if (cEvent* last = GetLastQueued(list); !lineEnds && last && last->code == evEndOfLine) {
    RemoveQueued(list, last);
    delete last;
  }
  QueueCommandsFirst(m_queue, list);
  ScheduleActivation();
}

void cEditorWindow::slotMouseEvent(cEvent* entry)
{
  if (!entry)
    return;
  // The click that brought the window to the front only activated it. Entries that
  // commands and scripts queue themselves are never taken for it.
  if (IsLeftPress(*entry) && m_activationGuard.isActive()) {
    m_commandLineBar->TakeFocus();
    delete entry;
    return;
  }
  // A move that still waits is outdated by whatever the mouse did next; a move with
  // the middle button pans and every step of it counts.
  if (cEvent* last = GetLastQueued(m_queue); last && last->code == evMouse && IsPlainMouseMove(*last)) {
    RemoveQueued(m_queue, last);
    delete last;
  }
  QueueCommand(m_queue, entry, false);
  ProcessEvents();
}

void cEditorWindow::slotActivate()
{
  if (cQueueRunBlock::GetCount() > 0) {
    m_activationScheduled = true;
    QTimer::singleShot(BlockedRunRetryMs, this, &cEditorWindow::slotActivate);
    return;
  }
  m_activationScheduled = false;
  ProcessEvents();
}

void cEditorWindow::slotParameterChanged()
{
  QueueCommand(m_queue, new cEvent(evParameterChanged), true);
  ProcessEvents();
}

void cEditorWindow::slotSetCommandTexts(QStringList* CommandTexts)
{
  if (CommandTexts)
    m_commandTextBar->SetTexts(*CommandTexts);
  KelvoRc.Set(QStringLiteral("Interface.CommandTexts"), QStringLiteral("1"));
  ShowBar(m_commandTextBar, true);
}

void cEditorWindow::slotRefreshEditorWindowCore(bool Clear)
{
  if (Clear)
    ResetEditObject();
  // The device pane shows what the command changed of the device set; while a script
  // runs only its footprint preview follows.
  if (cDeviceDisplay* display = m_core ? m_core->GetDeviceDisplay() : nullptr)
    display->Refresh(IsScriptRunning());
}

void cEditorWindow::ResetEditObject() {}

void cEditorWindow::slotGridChanged()
{
  ShowGridCoordinates();
  emit ParameterChanged();
}

void cEditorWindow::ShowGridCoordinates()
{
  // The old texts go first: the pointer may lie outside the canvas.
  emit CoordinatesChanged(QString(), QString());
  int x = 0;
  int y = 0;
  m_canvas->GetCursorPosition(x, y);
  QString coordinates;
  QString relative;
  m_canvas->GetCoordinateTexts(x, y, coordinates, relative, 0);
  emit CoordinatesChanged(coordinates, relative);
}

// ---- Working off the queue ----

void cEditorWindow::ProcessEvents()
{
  if (m_stopProcessing)
    return;
  // A pour lets events through for its stop button; a command or undo run from them
  // could delete what the pour is visiting. The queue waits until the pour is over.
  if (IsPolygonCalculationRunning()) {
    QTimer::singleShot(50, this, &cEditorWindow::slotActivate);
    return;
  }
  // Commands handed over by a window still in the run that handed them wait for that
  // run to end: a command of a pair refuses to start while the partner is busy, and
  // the run may let events through (its progress) before it ends.
  if (m_handingWindow && m_handingWindow != this && m_handingWindow->m_queueDepth > 0) {
    QTimer::singleShot(BlockedRunRetryMs, this, &cEditorWindow::slotActivate);
    return;
  }
  m_handingWindow = nullptr;
  ActivityWindowScope current(this);
  if (m_queueDepth > 0) {
    m_moreWork = true;
    return;
  }
  ++m_queueDepth;
  for (int pass = 0; pass <= MaxExtraPasses; ++pass) {
    m_moreWork = false;
    int last = 0;
    while (cEvent* entry = GetFirstQueued(m_queue, true)) {
      if (IsLeftPress(*entry))
        m_commandLineBar->TakeFocus();
      // In a run without windows a command that reports an error, or a file it did
      // not write, fails the run.
      std::optional<cErrorRecorder> errors;
      // The dispatch may end the command, and delete it.
      QPointer<cCommand> running;
      bool commandRan = false;
      QString failing;
      const int failures = UnattendedRunFailureCount();
      if (IsUnattendedRun() && RunsStartCommand()) {
        errors.emplace();
        running = m_command;
        commandRan = m_command != nullptr;
        failing = CommandName(m_command, entry->code);
      }
      last = DispatchEvent(entry);
      if (last != 1)
        delete entry;
      if (errors && (errors->HasErrors() || UnattendedRunFailureCount() != failures))
        NoteFailedCommand(failing, commandRan ? running.data() : m_command);
      if (m_stopProcessing)
        break;
    }
    if (!m_command)
      EnableStopButton(false);
    m_cancelRequested = false;
    // Between passes no command is in the middle of a step.
    if (!m_stopProcessing)
      WritePendingBackup();
    if (last == 2 || !m_moreWork || m_stopProcessing)
      break;
  }
  // The confirm mode of SET lasts for one run of the queue outside scripts; while the
  // program quits it must still answer the questions the other windows ask on closing.
  if (!ProgramQuitting && !IsScriptRunning())
    SetConfirmMode(cmOff);
  --m_queueDepth;
  if (m_queueDepth == 0)
    CheckEndOfUnattendedRun();
}

int cEditorWindow::DispatchEvent(cEvent* entry)
{
  switch (entry->code) {
  case evClose:
    if (HandleCloseEntry())
      return 0;
    RequestClose(evClose);
    return 2;
  case evQuit:
    RequestClose(evQuit);
    return 2;
  case evCommandText:
    ExecuteQueuedText(entry);
    return 0;
  case evScript:
    if (ReadScriptLine(entry))
      return 1;
    FinishScript();
    return 2;
  case evQueueHandedOver:
    FinishScript();
    return 2;
  default:
    break;
  }
  ActOnAnswer(SendEventToCommand(entry->code, entry), entry);
  if (oDrawing* drawing = GetDrawing())
    drawing->NotifyObserversOfObject(*entry);
  return 0;
}

int cEditorWindow::SendEventToCommand(int code, cEvent* entry)
{
  KELVO_ASSERT(code == entry->code);
  if (m_command)
    return m_command->HandleEvent(entry);
  if (IsGroupDefaultOn() && m_queue.IsEmpty() && IsPlainMouseMove(*entry))
    return evFinishToGroup;
  return code;
}

void cEditorWindow::ActOnAnswer(int code, cEvent* entry)
{
  oDrawing* drawing = GetDrawing();
  switch (code) {
  case evMouse:
    if (IsPlainMouseMove(*entry))
      ShowCursorCoordinates(entry);
    else if (IsRightPressOrRelease(*entry))
      OpenObjectContextMenu(entry);
    return;
  case evParameterChanged:
    emit ParameterChanged();
    return;
  case evEndOfCommand:
    EndCommand(false);
    return;
  case evFinishToGroup:
  case evCancelToGroup:
    ContinueWithGroup();
    return;
  case evBeginUndoStep:
    if (drawing)
      drawing->BeginUndoStep(entry->GetText());
    return;
  case evEndUndoStep:
    if (drawing)
      drawing->EndUndoStep();
    return;
  default:
    if (code >= FirstCommandCode && code <= LastCommandCode)
      StartCommand(code);
    else if (!m_command)
      HandleIdleEntry(entry);
    return;
  }
}

void cEditorWindow::ExecuteQueuedText(cEvent* entry)
{
  const QString text = entry->GetText();
  if (text.isNull())
    return;
  oDrawing* drawing = GetDrawing();
  CommandQueue list;
  cCommandTokenizer tokenizer;
  TokenizeCommandLine(tokenizer, drawing ? &drawing->GetSettings().GetGridSnap() : nullptr, list, text, true);
  QueueCommandsFirst(m_queue, list);
}

// ---- Commands ----

void cEditorWindow::ConnectCommand(cCommand* command)
{
  connect(command, &cCommand::EnableButton, this, &cEditorWindow::EnableButton);
  connect(command, &cCommand::RequestHelp, this, qOverload<int>(&cBaseWindow::Help));
  connect(command, &cCommand::RefreshEditorWindowCore, this, &cEditorWindow::slotRefreshEditorWindowCore);
  connect(command, &cCommand::RefreshEditorWindowCoreLists, this, &cEditorWindow::slotRefreshEditorWindowCoreLists);
}

void cEditorWindow::EnableStopButton(bool on)
{
  if (on == m_stopButtonOn)
    return;
  m_stopButtonOn = on;
  emit EnableButton(StopButtonCode, on);
}

void cEditorWindow::ShowCursorCoordinates(cEvent* entry)
{
  QString coordinates;
  QString relative;
  m_canvas->GetCoordinateTexts(entry->x, entry->y, coordinates, relative, int(entry->flags));
  emit CoordinatesChanged(coordinates, relative);
}

void cEditorWindow::StartCommand(int code)
{
  // A group across the windows of a pair is being made: nothing else starts meanwhile.
  if (m_waitingForPartner)
    return;
  const cCommandTableEntry* record = FindCommandByCode(code);
  if (!record)
    return;
  oDrawing* drawing = GetDrawing();
  if ((record->runFlags & rfNeedsEditObject) && (!drawing || !drawing->GetCurrentObject())) {
    ShowError(TR("%1: nothing to edit!").arg(record->GetName()));
    SkipToEndOfCommand(m_queue);
    emit CommandChanged(evNone);
    return;
  }
  if ((record->runFlags & rfDesignPair) && drawing)
    if (oDrawing* partner = drawing->GetPartner())
      if (cDrawWindow* canvas = partner->GetWindow())
        if (cEditorWindow* other = canvas->GetEditorWindow(); other && other != this && !other->StopIfIdle()) {
          ShowError(TR("%1: can't execute while command is running in other window!").arg(record->GetName()));
          SkipToEndOfCommand(m_queue);
          emit CommandChanged(evNone);
          return;
        }
  ReportActivityProgress(0, 0);
  PerformShowActivity(QStringLiteral(""));
  m_command = CreateCommand(&m_queue, code, this, m_command);
  if (!m_command)
    return;
  ConnectCommand(m_command);
  connect(m_command, &cCommand::ShowErrorWindow, this, &cEditorWindow::slotShowErrorWindow);
  emit CommandChanged(Events(code));
  EnableStopButton(true);
  // MENU hands the command text bar its texts, when it offers them.
  if (code == cmdMenu && m_command->metaObject()->indexOfSignal("SetCommandTexts(QStringList*)") >= 0)
    connect(m_command, SIGNAL(SetCommandTexts(QStringList*)), this, SLOT(slotSetCommandTexts(QStringList*)));
  if (code != cmdHelp)
    SetHelpTopic(record->helpTopic);
}

void cEditorWindow::StartGroupCommand()
{
  if (m_waitingForPartner)
    return;
  SkipToEndOfCommand(m_queue);
  m_command = CreateCommand(&m_queue, cmdGroup, this, m_command);
  if (!m_command)
    return;
  ConnectCommand(m_command);
  emit CommandChanged(cmdGroup);
  EnableStopButton(true);
  SetHelpTopic(GetCommandHelpTopic(cmdGroup));
}

void cEditorWindow::ContinueWithGroup()
{
  EndCommand(false);
  GroupAction = cGroupAction();
  StartGroupCommand();
}

void cEditorWindow::EndCommand(bool all)
{
  if (!m_command) {
    emit CommandChanged(evEndOfCommand);
    return;
  }
  if (m_endCommandDepth > 0)
    return;
  ++m_endCommandDepth;
  do {
    cCommand* outer = m_command->TakeOuterCommand();
    if (!outer)
      m_command->SetEndButtonEnabled(false);
    const bool queueEmpty = m_queue.IsEmpty();
    cCommand* ending = m_command;
    m_command = outer;
    delete ending;
    if (outer) {
      if (const cCommandTableEntry* record = outer->GetEntry())
        SetHelpTopic(record->helpTopic);
      outer->Resume();
      outer->RestorePrompt();
    }
    emit CommandChanged(m_command ? Events(m_command->GetCode()) : evEndOfCommand);
    EnableStopButton(m_command || !queueEmpty);
    m_canvas->GetUndoHandler().UpdateUndoState(1);
  } while (all && m_command);
  if (!m_command)
    SetHelpTopic(m_defaultHelpTopic);
  --m_endCommandDepth;
}

bool cEditorWindow::StopIfIdle()
{
  if (m_queueDepth > 0)
    return false;
  EndCommand(true);
  return true;
}

void cEditorWindow::HandleIdleEntry(cEvent* entry)
{
  if (m_waitingForPartner) {
    SkipToEndOfCommand(m_queue);
    return;
  }
  switch (entry->code) {
  case evPoint:
    SkipToEndOfCommand(m_queue);
    ShowError(TR("Point not expected!"));
    return;
  case evWord:
    SkipToEndOfCommand(m_queue);
    ShowError(TR("Unknown command: %1").arg(entry->GetText()));
    return;
  case evQuoted:
    SkipToEndOfCommand(m_queue);
    ShowError(TR("Unexpected parameter: '%1'").arg(entry->GetText()));
    return;
  default:
    if (IsGroupDefaultOn() && m_queue.IsEmpty())
      StartGroupCommand();
    return;
  }
}

void cEditorWindow::OpenObjectContextMenu(cEvent* entry)
{
  if (m_command || m_waitingForPartner)
    return;
  // A passing INFO command offers the menu of the object under the pointer.
  cCommand* info = CreateCommand(&m_queue, cmdInfo, this, nullptr);
  if (!info)
    return;
  info->HandleEvent(entry);
  delete info;
}

void cEditorWindow::slotCancelCommand()
{
  if (m_queueDepth == 0) {
    EndCommand(false);
    return;
  }
  m_cancelRequested = true;
  DropQueuedCommands(m_queue);
  FinishScript();
  QueueCommand(m_queue, new cEvent(evEndOfCommand), false);
}

// ---- Scripts ----

bool cEditorWindow::ReadScriptLine(cEvent* entry)
{
  cScriptReader* reader = entry->GetScriptReader();
  if (!reader || !PerformShowActivity(TR("Script: ") + reader->GetFileName()))
    return false;
  ReportActivityProgress(reader->GetFileSize(), reader->GetOffset());
  const QString text = reader->ReadCommand(GetSerialNumber());
  if (text.isNull())
    return false;
  oDrawing* drawing = GetDrawing();
  CommandQueue list;
  cCommandTokenizer tokenizer;
  TokenizeCommandLine(tokenizer, drawing ? &drawing->GetSettings().GetGridSnap() : nullptr, list, text, true);
  QueueCommand(m_queue, entry, true);
  QueueCommandsFirst(m_queue, list);
  return true;
}

void cEditorWindow::FinishScript()
{
  // The partner's window kept its buttons still as well while the script changed both
  // drawings of the pair.
  m_canvas->GetUndoHandler().UpdateUndoState(2);
  EnableStopButton(false);
  ReportActivityProgress(0, 0);
  PerformShowActivity(QStringLiteral(""));
}

void cEditorWindow::RunStartupScript()
{
  const cArgsKelvo* arguments = GetArgsKelvo();
  if (IsScriptRunning() || (arguments && !arguments->command.isNull()))
    return;
  QueueEventFirst(new cEvent(new cScriptReader(QString(), GetDrawing())));
}

void cEditorWindow::QueueCommandWithName(int code, const QString& name)
{
  ActivateWindow(this, false);
  QueueEventFirst(new cEvent(evEndOfLine));
  QueueEventFirst(new cEvent(evWord, name));
  QueueEventFirst(new cEvent(code));
}

cEditorWindow* cEditorWindow::GetPartnerWindow() const
{
  const oDrawing* drawing = GetDrawing();
  if (!drawing || drawing->GetLibrary())
    return nullptr;
  const oDrawing* partner = drawing->GetPartner();
  cDrawWindow* canvas = partner ? partner->GetWindow() : nullptr;
  cEditorWindow* window = canvas ? canvas->GetEditorWindow() : nullptr;
  // Without a link the partner is the window of the same name with the other kind.
  if (!window)
    window = FindNamesakeEditorWindow(drawing, drawing->GetBoard() ? QStringLiteral(".sch") : QStringLiteral(".brd"));
  return window != this ? window : nullptr;
}

bool cEditorWindow::TurnToDocument(const ManagedRef& document)
{
  const oDrawing* previous = GetDrawing();
  // A design block being edited ends when its window turns to another drawing.
  if (cControlPanel* panel = cControlPanel::Existing(); panel && document && document->GetDrawing() &&
                                                         panel->GetDesignBlockEdit() &&
                                                         !panel->FindDesignBlockEdit(document->GetDrawing()))
    LeaveDesignBlockEdit(document->GetDrawing(), this);
  cEditorWindow::SetDocument(document);
  const oDrawing* drawing = GetDrawing();
  if (!drawing || drawing == previous)
    return false;
  slotShowErrorWindow(cCommand::sewHide);
  // The findings that the checks list (and approve) are this drawing's from now on.
  GetDrawing()->ResetCheckErrors();
  EmitVariantOrganisation();
  return true;
}

void cEditorWindow::TakeOverQueue(CommandQueue* other)
{
  if (!other || other == &m_queue)
    return;
  QueueCommandsLast(m_queue, *other);
  QueueCommand(*other, new cEvent(evQueueHandedOver), false);
  for (cBaseWindow* window : cBaseWindow::GetWindowList())
    if (auto* editor = qobject_cast<cEditorWindow*>(window); editor && &editor->m_queue == other)
      m_handingWindow = editor;
  ScheduleActivation();
}
