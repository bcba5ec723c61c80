#include "editor/editorwindow.h"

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
#include "commands/scriptreader.h"
#include "editor/currentwindow.h"
#include "editor/windowfiles.h"
#include "kelvoassert.h"
#include "kelvoopt.h"
#include "kelvorc.h"
#include "legacyobserverhelper.h"
#include "messages.h"
#include "model/o_drawin.h"
#include "model/writereq.h"
#include "u_ctrl/annotationindicator.h"
#include "u_ctrl/commandline.h"

#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>
#include <QMouseEvent>
#include <QStatusBar>
#include <QTimer>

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

cEditorWindow::cEditorWindow(int kind) : cBaseWindow(kind, QIcon(), DefaultHelpTopic(kind))
{
  m_defaultHelpTopic = DefaultHelpTopic(kind);
  m_activationGuard.setSingleShot(true);
  m_activationGuard.setInterval(ActivationGuardMs);
  auto* centre = new QWidget(this);
  auto* layout = new QVBoxLayout(centre);
  layout->setContentsMargins(0, 0, 0, 0);
  m_commandLineBar = new cCommandLineBar(centre);
  layout->addWidget(m_commandLineBar);
  m_canvas = new cDrawWindow(centre);
  m_canvas->SetEditorWindow(this);
  layout->addWidget(m_canvas, 1);
  connect(m_canvas, &cDrawWindow::MouseEvent, this, &cEditorWindow::slotMouseEvent);
  setCentralWidget(centre);
  m_statusLabel = new QLabel(this);
  m_statusLabel->setObjectName(QStringLiteral("StatusMessage"));
  statusBar()->addWidget(m_statusLabel, 1);
  m_annotationIndicator = new cAnnotationIndicator(this);
  statusBar()->addPermanentWidget(m_annotationIndicator);
  ReadGroupAnnotationMode();
  connect(GetSettingsObserver(), &cLegacyObserverHelper::KelvoRcChanged, this,
          [this](cSettingsStore*) { ReadGroupAnnotationMode(); });
}

void cEditorWindow::ReadGroupAnnotationMode()
{
  if (GetWindowKind() == wkSchematic)
    m_canvas->SetGroupAnnotationMode(KelvoRc.GetInt(QStringLiteral("Sch.GroupAnnotations"), 1, false));
}

cEditorWindow::~cEditorWindow()
{
  m_stopProcessing = true;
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
  if (oDrawing* drawing = GetDrawing())
    for (int i = drawing->GetViewCount() - 1; i >= 0; --i)
      if (auto* panel = dynamic_cast<DocumentPanelView*>(drawing->GetView(i)); panel && panel->parent() == this) {
        drawing->RemoveView(panel);
        panel->SetDocument(nullptr);
      }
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
    if (kind == SheetInserted)
      findings.SheetInserted(first);
    else if (kind == SheetRemoved)
      findings.SheetRemoved(first);
    else if (kind == SheetMoved)
      findings.SheetMoved(first, second);
  }
  emit SheetOrganisation(kind, first, second, schematic);
}

bool cEditorWindow::EditSheet(const cSheetID& sheetID)
{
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
    auto* schematicWindow = qobject_cast<cEditorWindow*>(
      FindWindowForFile(ReplaceFileExtension(drawing->GetFilePath(), QStringLiteral(".sch")), false));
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

void cEditorWindow::SetAnnotationState(int state)
{
  m_annotationIndicator->SetState(state);
  const QString severed = TR("F/B Annotation has been severed!");
  if (state == 4)
    m_statusMessage = severed;
  else if (m_statusMessage == severed)
    m_statusMessage.clear();
  UpdateStatusLine();
}

void cEditorWindow::SetDocument(const ManagedRef& document)
{
  oDrawing* previous = GetDrawing();
  oDrawing* drawing = document ? document->GetDrawing() : nullptr;
  if (drawing != previous)
    m_canvas->SetDrawing(nullptr);
  m_document = document;
  if (!drawing || drawing == previous)
    return;
  m_canvas->SetDrawing(drawing);
  // The user may have asked for the vector font since the canvas was made.
  m_canvas->ReadInterfaceSettings();
  setWindowFilePath(drawing->GetFilePath());
  UpdateTitle();
  // Boards and footprints have their own palette; the other drawings share one.
  const bool layout = drawing->IsBoardContext();
  m_canvas->SetPaletteType(KelvoRc.GetInt(layout ? QStringLiteral("Brd.Palette") : QStringLiteral("Sch.Palette"),
                                               layout ? 0 : 1, true));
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
  } else {
    for (DockWidget* dock : findChildren<DockWidget*>(QString(), Qt::FindDirectChildrenOnly))
      if (auto* panel = dynamic_cast<DocumentPanelView*>(dock)) {
        if (previous)
          previous->RemoveView(panel);
        panel->SetDocument(drawing);
        drawing->AddView(panel);
      }
  }
  RunStartupScript();
}

// ---- Panels, controls and the file shown ----

QString cEditorWindow::GetDocumentTitle(bool full) const
{
  const QString path = windowFilePath();
  return full ? QDir::toNativeSeparators(path) : GetFileNamePart(path);
}

bool cEditorWindow::IsReadOnlyResource() const
{
  return IsInProgramFolder(windowFilePath());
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

bool cEditorWindow::CanClose(int reason, bool ask)
{
  Q_UNUSED(reason);
  if (CheckUnsavedChanges(GetDrawing(), ask, false))
    return true;
  // A refused close (QUIT or CLOSE) leaves the window working.
  m_stopProcessing = false;
  return false;
}

bool cEditorWindow::event(QEvent* event)
{
  if (event->type() == QEvent::WindowActivate)
    m_activationGuard.start();
  if (event->type() == QEvent::WindowActivate && !startCommandTaken && !isMinimized()) {
    startCommandTaken = true;
    const cArgsKelvo* arguments = GetArgsKelvo();
    if (arguments && !arguments->command.isEmpty())
      slotCommand(arguments->command);
  }
  return cBaseWindow::event(event);
}

// ---- Status line ----

void cEditorWindow::SetStatusDetail(const QString& text)
{
  m_statusDetail = text;
  UpdateStatusLine();
}

bool cEditorWindow::PerformShowActivity(const QString& text)
{
  cBaseWindow::PerformShowActivity(text);
  if (!text.isNull()) {
    m_statusMessage = text;
    UpdateStatusLine();
  }
  return !m_cancelRequested;
}

QString cEditorWindow::GetStatusLine() const
{
  return m_statusLabel->text();
}

void cEditorWindow::UpdateStatusLine()
{
  QString text = m_statusMessage;
  if (!m_statusDetail.isEmpty())
    text += QStringLiteral(" %1").arg(m_statusDetail);
  m_statusLabel->setText(text);
}

void cEditorWindow::RefreshCommandControls()
{
  // A script that runs commands keeps the controls still until it ends.
  if (IsScriptRunning())
    return;
  m_canvas->GetUndoHandler().UpdateUndoState(1);
  UpdateStatusLine();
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
    m_commandTexts = *CommandTexts;
  KelvoRc.Set(QStringLiteral("Interface.CommandTexts"), QStringLiteral("1"));
}

void cEditorWindow::slotRefreshEditorWindowCore(bool Clear)
{
  Q_UNUSED(Clear);
}

void cEditorWindow::slotRefreshEditorWindowCoreLists() {}

void cEditorWindow::slotGridChanged()
{
  UpdateStatusLine();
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
      last = DispatchEvent(entry);
      if (last != 1)
        delete entry;
      if (m_stopProcessing)
        break;
    }
    if (!m_command)
      EnableStopButton(false);
    m_cancelRequested = false;
    if (last == 2 || !m_moreWork || m_stopProcessing)
      break;
  }
  // The confirm mode of SET lasts for one run of the queue outside scripts.
  if (!IsScriptRunning())
    SetConfirmMode(cmOff);
  --m_queueDepth;
}

int cEditorWindow::DispatchEvent(cEvent* entry)
{
  switch (entry->code) {
  case evClose:
  case evQuit:
    if (entry->code == evClose && IsScriptRunning()) {
      // The scripts that another window started go on there.
      cScriptReader* reader = FindQueuedScript(m_queue);
      auto* owner = reader ? qobject_cast<cEditorWindow*>(FindWindowBySerialNumber(reader->GetOwnerWindow())) : nullptr;
      if (owner && owner != this) {
        owner->TakeOverQueue(&m_queue);
        m_stopProcessing = true;
        hide();
        close();
        return 2;
      }
      DropQueuedCommands(m_queue);
    }
    m_stopProcessing = true;
    if (entry->code == evQuit)
      QTimer::singleShot(0, qApp, &QApplication::closeAllWindows);
    else
      QTimer::singleShot(0, this, &QWidget::close);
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
  m_canvas->GetUndoHandler().UpdateUndoState(1);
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
  const oDrawing* partner = drawing ? drawing->GetPartner() : nullptr;
  cDrawWindow* canvas = partner ? partner->GetWindow() : nullptr;
  cEditorWindow* window = canvas ? canvas->GetEditorWindow() : nullptr;
  return window != this ? window : nullptr;
}

void cEditorWindow::TakeOverQueue(CommandQueue* other)
{
  if (!other || other == &m_queue)
    return;
  QueueCommandsLast(m_queue, *other);
  QueueCommand(*other, new cEvent(evQueueHandedOver), false);
  ScheduleActivation();
}
