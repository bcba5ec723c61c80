#include "u_panel.h"

#include "Document/DocumentManager.h"
#include "library/lbrtoc.h"
#include "library/u_lbr.h"
#include "cam_ui/camexporterinterface.h"
#include "application/version.h"
#include "checks/o_projec.h"
#include "checks/sch2brd.h"
#include "commands/undo.h"
#include "controls/uiresources.h"
#include "cstools.h"
#include "dialogs/u_text.h"
#include "editor/editorwindow.h"
#include "editor/editorwindows.h"
#include "editor/windowfiles.h"
#include "files.h"
#include "kelvoassert.h"
#include "kelvorc.h"
#include "messages.h"
#include "model/o_designblock.h"
#include "model/o_drawin.h"
#include "model/o_librar.h"
#include "model/o_macro.h"
#include "model/o_module.h"
#include "model/o_sheet.h"
#include "model/o_symbol.h"
#include "model/o_device.h"
#include "webapi/googleanalytics.h"
#include "UI/textwindow.h"
#include "editor/basewindow.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QRect>
#include <QScreen>
#include <QWindow>

#include <memory>

namespace ControlPanelState {
QPointer<cControlPanel>& Panel()
{
  static QPointer<cControlPanel> panel;
  return panel;
}
}  // namespace ControlPanelState

cControlPanel* cControlPanel::Instance()
{
  if (!ControlPanelState::Panel())
    ControlPanelState::Panel() = new cControlPanel;
  return ControlPanelState::Panel();
}

cControlPanel* cControlPanel::Existing()
{
  return ControlPanelState::Panel();
}

namespace ControlPanelState {
QPointer<cCamExporterInterface>& CamWindow()
{
  static QPointer<cCamExporterInterface> window;
  return window;
}
}  // namespace ControlPanelState

cCamExporterInterface* cControlPanel::CreateCamExporterInterface(const tCamJobRecord& record, QWidget* parent)
{
  QPointer<cCamExporterInterface>& kept = ControlPanelState::CamWindow();
  delete kept.data();
  kept = new cCamExporterInterface(record, parent);
  return kept.data();
}

cCamExporterInterface* cControlPanel::GetCamWindow()
{
  return ControlPanelState::CamWindow().data();
}

namespace ControlPanelState {
// The manual's page about the control panel.
constexpr int helpTopic = 3;
}  // namespace ControlPanelState

cControlPanel::cControlPanel()
    : cBaseWindow(wkControlPanel, QIcon(), ControlPanelState::helpTopic, true), project(std::make_unique<oProject>())
{
  setObjectName(QStringLiteral("ControlPanel"));
  setWindowTitle(GetCaption());
  // The library settings before the table of contents, which reads their records.
  MigrateManagedLibrarySettings();
  UseLibraryLocation(true, cLibraryUniqueIdentifier());
  QMenu* file = InsertMenu(TR("&File"));
  file->addAction(TR("E&xit"), this, &cBaseWindow::LeaveProgram, QKeySequence(Qt::ALT | Qt::Key_X));
  QMenu* view = InsertMenu(TR("&View"));
  QAction* extended = view->addAction(TR("&Extended mode"), this, &cControlPanel::slotViewExtended);
  extended->setCheckable(true);
  extended->setChecked(KelvoRc.GetInt(QStringLiteral("ControlPanel.View.Extended"), 1, true) != 0);
  view->addAction(TR("&Refresh"), this, &cControlPanel::slotFileRefreshTree, QKeySequence::Refresh);
  sortMenu = view->addMenu(TR("&Sort"));
  auto* sortGroup = new QActionGroup(sortMenu);
  sortGroup->setExclusive(true);
  const QString sortEntries[] = {TR("by &name"), TR("by &type")};
  for (int order = 0; order < 2; ++order) {
    QAction* entry = sortMenu->addAction(sortEntries[order]);
    entry->setCheckable(true);
    entry->setData(order);
    sortGroup->addAction(entry);
  }
  connect(sortMenu, &QMenu::triggered, this, &cControlPanel::slotCheckState);
  AddHelpEntry(TR("&Control Panel"), ControlPanelState::helpTopic);
  projectText = new QLabel;
  projectText->setAlignment(Qt::AlignCenter);
  projectText->setMargin(24);
  setCentralWidget(projectText);
  UpdateProjectText();
  slotCheckState(nullptr);
  SetAutoBackupInterval(KelvoRc.GetInt(QStringLiteral("Option.AutoBackupInterval"), 5, true));
  GoogleAnalytics& analytics = GoogleAnalytics::Instance();
  analytics.PageViewWithCallback(QStringLiteral("controlpanel"), GoogleAnalytics::scStart, nullptr);
  analytics.ScreenView(QStringLiteral("controlpanel"));
  resize(640, 420);
  RestoreLayout();
  winId();
  if (QWindow* native = windowHandle())
    connect(native, &QWindow::screenChanged, this, &cControlPanel::LoadDPIStyleSheet);
}

void cControlPanel::LoadDPIStyleSheet(QScreen* screen)
{
  if (screen)
    ApplyStyleSheetForPixelRatio(this, screen->devicePixelRatio());
}

cControlPanel::~cControlPanel()
{
  SaveLayout();
  // The shared ADD dialogs are parented to editor windows that go with the panel, and
  // the run's temporary files go with it too.
  DeleteSharedDeviceDialogs();
  cTempFolder::Instance().Remove();
}

void cControlPanel::slotCheckState(QAction* action)
{
  const QString key = QStringLiteral("ControlPanel.View.Sort");
  int order = KelvoRc.GetInt(key, 0, true);
  if (action)
    order = action->data().toInt();
  else
    for (QAction* entry : sortMenu->actions())
      if (entry->data().toInt() == order)
        entry->setChecked(true);
  KelvoRc.Set(key, QString::number(order));
  if (action)
    emit SortTree();
}

void cControlPanel::slotFileRefreshTree()
{
  NotifyFileChanged(this, QString(), QString(), false, true, false);
}

void cControlPanel::slotViewExtended()
{
  const QString key = QStringLiteral("ControlPanel.View.Extended");
  KelvoRc.Set(key, QString::number(KelvoRc.GetInt(key, 1, true) != 0 ? 0 : 1));
  NotifyFileChanged(this, QStringLiteral("*"), QString(), false, false, false);
}

void cControlPanel::SetAutoBackupInterval(int minutes)
{
  if (minutes <= 0) {
    backupTimer.stop();
    return;
  }
  backupTimer.start(minutes * 60000);
}

namespace ControlPanelState {
// How long closing waits for the closing analytics hit: a hit that never completes
// must not keep the program from ending.
constexpr int analyticsWaitMs = 2000;
constexpr int analyticsStepMs = 200;
}  // namespace ControlPanelState

void cControlPanel::closeEvent(QCloseEvent* event)
{
  auto pending = std::make_shared<bool>(true);
  GoogleAnalytics::Instance().PageViewWithCallback(QStringLiteral("controlpanel"), GoogleAnalytics::scEnd,
                                                   [pending] { *pending = false; });
  QElapsedTimer waited;
  waited.start();
  while (*pending && waited.elapsed() < ControlPanelState::analyticsWaitMs) {
    QEventLoop loop;
    QTimer::singleShot(ControlPanelState::analyticsStepMs, &loop, &QEventLoop::quit);
    loop.exec();
  }
  const int unanswered = UnansweredQuestionCount();
  if (!QueryCloseAllWindows(0, true)) {
    const bool quitting = ProgramQuitting;
    ProgramQuitting = false;
    event->ignore();
    if (quitting && UnansweredQuestionCount() != unanswered)
      EndUnattendedRunUnsaved();
    else
      CheckEndOfUnattendedRun();
    return;
  }
  // The project remembers the windows as they are now, before they close.
  if (const QString folder = GetProjectFolder(); !folder.isEmpty())
    SaveProject(folder);
  CloseAllNumberedWindows();
  cBaseWindow::closeEvent(event);
}

void cControlPanel::BeginDesignBlockEdit(oDesignblock* block)
{
  if (designBlock)
    EndDesignBlockEdit(nullptr, nullptr);
  designBlock.reset(block);
}

oDesignblock* cControlPanel::FindDesignBlockEdit(const oDrawing* drawing) const
{
  return drawing && designBlock && designBlock->HasDrawing(drawing) ? designBlock.get() : nullptr;
}

void cControlPanel::EndDesignBlockEdit(oDrawing* drawing, QWidget* window)
{
  Q_UNUSED(drawing);
  // Taken first: the windows closed here ask about the block no more.
  std::unique_ptr<oDesignblock> block = std::move(designBlock);
  if (!block)
    return;
  QList<QPointer<cEditorWindow>> others;
  for (cBaseWindow* open : cBaseWindow::GetWindowList())
    if (auto* editor = qobject_cast<cEditorWindow*>(open); editor && editor != window && block->HasDrawing(editor->GetDrawing()))
      others << editor;
  for (const QPointer<cEditorWindow>& other : others)
    if (other)
      other->close();
}

void cControlPanel::SetBoard(oDrawing* board)
{
  if (project->GetBoardDrawing() != board)
    project->SetBoard(board);
}

void cControlPanel::SetProjectSchematic(oDrawing* schematic)
{
  // Handed the same schematic again, the project checks the pair again: that is how a
  // pair found consistent by the ERC gets linked.
  if (project->GetSchematicDrawing() != schematic || schematic)
    project->SetSchematic(schematic);
}

QString cControlPanel::GetCaption() const
{
  return TR("Control Panel - KELVO");
}

QString cControlPanel::GetDocumentTitle(bool full) const
{
  const QString folder = GetProjectFolder();
  if (!full)
    return QFileInfo(QDir::cleanPath(folder)).fileName();
  return TR("Control Panel%1").arg(folder.isEmpty() ? folder : QStringLiteral(" - ") + QDir::toNativeSeparators(folder));
}

QString cControlPanel::GetProjectFolder() const
{
  return KelvoRc.GetString(QStringLiteral("Project.Dir"));
}

bool cControlPanel::OpenProject(const QString& folder, bool force)
{
  Q_UNUSED(force);
  const bool isProject = !folder.isEmpty() && QFileInfo::exists(ExpandPathVariables(folder) + QStringLiteral("/kelvo.epf"));
  KelvoRc.Set(QStringLiteral("Project.Dir"), isProject ? folder : QString(QLatin1String("")));
  const bool loaded = isProject && LoadProjectFile(this, folder);
  if (isProject && !loaded)
    KelvoRc.Set(QStringLiteral("Project.Dir"), QString(QLatin1String("")));
  UpdateProjectText();
  return loaded;
}

bool cControlPanel::SaveProject(const QString& folder)
{
  return WriteProjectFile(folder);
}

bool cControlPanel::CanClose(int type, bool ask)
{
  if (type != 1)
    return true;
  QList<QPointer<cBaseWindow>> windows;
  for (cBaseWindow* window : cBaseWindow::GetWindowList())
    if (window != this)
      windows << window;
  for (const QPointer<cBaseWindow>& window : windows)
    if (window && !window->CanClose(type, ask))
      return false;
  const QString folder = GetProjectFolder();
  return folder.isEmpty() || SaveProject(folder);
}

bool cControlPanel::WriteSectionHeader(std::FILE* stream, const QString& label, const QString& type)
{
  Q_UNUSED(type);
  return cBaseWindow::WriteSectionHeader(stream, label, QStringLiteral("Control Panel"));
}

void cControlPanel::UpdateProjectText()
{
  const QString folder = GetProjectFolder();
  projectText->setText(folder.isEmpty() ? TR("No project is open.")
                                        : TR("Project: %1").arg(QDir::toNativeSeparators(folder)));
}

void cControlPanel::ApplyFileLocking()
{
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* editor = qobject_cast<cEditorWindow*>(widget))
      if (oDrawing* drawing = editor->GetDrawing(); drawing && !drawing->GetFilePath().isEmpty()) {
        // Lock takes the lock, or with locking off removes the one it took.
        int status = 0;
        QString message;
        drawing->GetLockFile()->Lock(status, message);
      }
}

namespace ControlPanelState {
// The editor window kind of a design file's extension; -1 for other files.
int EditorKindOfFile(const QString& fileName)
{
  const QString extension = GetFileExtension(fileName).toLower();
  if (extension == QLatin1String(".brd"))
    return wkBoard;
  if (extension == QLatin1String(".sch"))
    return wkSchematic;
  if (extension == QLatin1String(".lbr"))
    return wkLibrary;
  return -1;
}

// A library object named with its kind ("R.dev", "R0805.fpt", "R.sym"): the first
// open library editor edits that object of its library. False when the name is none
// of these or the library has no such object: nothing is created here.
bool EditLibraryObject(const QString& name)
{
  const QString extension = GetFileExtension(name).toLower();
  if (extension != QLatin1String(".dev") && extension != QLatin1String(".fpt") &&
      extension != QLatin1String(".sym"))
    return false;
  auto* window = qobject_cast<cEditorWindow*>(FindWindowForFile(QStringLiteral(".lbr"), false));
  oDrawing* drawing = window ? window->GetDrawing() : nullptr;
  oLibrary* library = drawing ? drawing->GetLibrary() : nullptr;
  if (!library)
    return false;
  const QString bare = StripFileExtension(name);
  bool edited = false;
  if (extension == QLatin1String(".dev"))
    edited = library->FindDeviceSet(bare) && window->EditDeviceSet(bare);
  else if (extension == QLatin1String(".fpt"))
    edited = library->FindPackage(bare) && window->EditFootprint(bare);
  else
    edited = library->FindSymbol(bare) && window->EditSymbol(bare);
  if (edited)
    ActivateWindow(window, false);
  return edited;
}
}  // namespace ControlPanelState

namespace ControlPanelState {
// A board or schematic shown in its window joins the panel's project while the window
// lives, unless it belongs to another pair already.
void JoinProject(cControlPanel* panel, cEditorWindow* window, int kind)
{
  oDrawing* drawing = window->GetDrawing();
  if (!panel || !drawing || (kind != wkBoard && kind != wkSchematic))
    return;
  if (drawing->Parent() && drawing->Parent() != panel->GetProject())
    return;
  const bool board = kind == wkBoard;
  if (board)
    panel->SetBoard(drawing);
  else
    panel->SetProjectSchematic(drawing);
  QPointer<cControlPanel> guard(panel);
  // Only compared: a drawing destroyed with its window has left the project already.
  QObject::connect(window, &QObject::destroyed, panel, [guard, drawing, board] {
    if (!guard)
      return;
    oProject* project = guard->GetProject();
    if (board && project->GetBoardDrawing() == drawing)
      guard->SetBoard(nullptr);
    else if (!board && project->GetSchematicDrawing() == drawing)
      guard->SetProjectSchematic(nullptr);
  });
}
}  // namespace ControlPanelState

namespace ControlPanelState {
// The library window shows one library at a time: another library replaces the one it
// shows once the window agreed to give it up. A request from the window's own queue
// is the window's own wish and is not refused for the command it runs.
QWidget* ReplaceLibrary(cEditorWindow* window, const QString& path, const cFileLocation* location, bool newDocument,
                        const CommandQueue* queue)
{
  if (queue != &window->GetQueue() && !window->StopIfIdle()) {
    ShowError(TR("Can't open '%1'\nwhile command is running in library window!").arg(QDir::toNativeSeparators(path)));
    return nullptr;
  }
  if (!window->CanClose(0, false))
    return nullptr;
  const ManagedRef document = cDocumentManager::Instance().OpenDocument(
      path.toStdString(), location ? *location : cFileLocation(),
      odEditorMode | odAddToRecentFiles | (newDocument ? odNewDocument : 0));
  if (!document)
    return nullptr;
  window->SetDocument(document);
  ActivateWindow(window, false);
  return window;
}

// The editor window that shows the file, opened for it when there is none.
QWidget* OpenEditorWindow(cControlPanel* panel, const QString& path, int kind, const cFileLocation* location,
                          bool checkForUpdates, bool newDocument = false, const CommandQueue* queue = nullptr)
{
  if (QWidget* open = newDocument ? nullptr : FindWindowForFile(path, false)) {
    ActivateWindow(open, false);
    return open;
  }
  if (kind == wkLibrary)
    if (auto* library = qobject_cast<cEditorWindow*>(FindWindowForFile(QStringLiteral(".lbr"), false)))
      return ReplaceLibrary(library, path, location, newDocument, queue);
  // A file that cannot be read has been reported by the loader.
  const ManagedRef document = cDocumentManager::Instance().OpenDocument(
      path.toStdString(), location ? *location : cFileLocation(),
      odEditorMode | odAddToRecentFiles | (newDocument ? odNewDocument : 0));
  if (!document)
    return nullptr;
  cEditorWindow* window = nullptr;
  if (kind == wkBoard)
    window = new cBoardEditorWindow(document);
  else if (kind == wkSchematic)
    window = new cSchematicEditorWindow(document, 1);
  else
    window = new cLibraryEditorWindow(document, checkForUpdates);
  window->ShowRestored();
  JoinProject(panel, window, kind);
  ActivateWindow(window, false);
  return window;
}

cEditorWindow* EditorWindowForFile(const QString& path)
{
  return qobject_cast<cEditorWindow*>(FindWindowForFile(path, false));
}
}  // namespace ControlPanelState

namespace ControlPanelState {
// The file the request names: a name that starts with U+0001 is a new drawing, which
// carries the name without the mark in the folder given with it.
QString WorkingPath(const QString& fileName, bool& newDocument)
{
  const QString name = GetFileNamePart(fileName);
  newDocument = name.startsWith(QChar(1));
  const QString path = newDocument ? ConcatPath(GetDirectoryPart(fileName, true), name.mid(1)) : fileName;
  return QFileInfo(ExpandPathVariables(path)).absoluteFilePath();
}

// Shows one drawing of the design block in the window of its kind, which gives up the
// drawing it showed; a new window when there is none.
cEditorWindow* ShowBlockDrawing(cControlPanel* panel, oDrawing* drawing, int kind)
{
  cDocumentManager& manager = cDocumentManager::Instance();
  const ManagedRef document =
    manager.CreateDocument(drawing, manager.FindTypeById(kind == wkBoard ? "board" : "schematic"));
  if (!document)
    return nullptr;
  auto* window = qobject_cast<cEditorWindow*>(FindWindowForFile(kind == wkBoard ? QStringLiteral(".brd")
                                                                                 : QStringLiteral(".sch"), false));
  if (window) {
    window->SetDocument(document);
  } else {
    window = kind == wkBoard ? static_cast<cEditorWindow*>(new cBoardEditorWindow(document))
                             : static_cast<cEditorWindow*>(new cSchematicEditorWindow(document, 1));
    window->ShowRestored();
  }
  if (kind == wkBoard)
    panel->SetBoard(drawing);
  else
    panel->SetProjectSchematic(drawing);
  return window;
}

// The design block of the file (a new one holding an empty board and schematic when
// the file does not exist) in the board and schematic windows, once they agreed to give
// up what they show. The windows then edit the block; null when nothing was shown.
QWidget* OpenDesignBlock(cControlPanel* panel, const QString& path)
{
  if (const oDesignblock* edited = panel->GetDesignBlockEdit(); edited && ComparePaths(edited->GetFileName(), path) == 0)
    return nullptr;
  std::unique_ptr<oDesignblock> block(QFileInfo::exists(path) ? LoadDesignBlockFile(path, false)
                                                               : CreateDesignBlock(path));
  if (!block)
    return nullptr;
  for (const char* extension : {".sch", ".brd"})
    if (auto* window = qobject_cast<cEditorWindow*>(FindWindowForFile(QLatin1String(extension), false)))
      if (!window->CanClose(0, false))
        return window;
  oDrawing* schematic = block->GetSchematic(true);
  oDrawing* board = block->GetBoard(0, true);
  oDesignblock* edited = block.release();
  panel->BeginDesignBlockEdit(edited);
  cEditorWindow* shown = nullptr;
  if (board) {
    board->SetFilePath(edited->GetFileName() + QStringLiteral(".brd"));
    shown = ShowBlockDrawing(panel, board, wkBoard);
  }
  if (schematic) {
    schematic->SetFilePath(edited->GetFileName() + QStringLiteral(".sch"));
    shown = ShowBlockDrawing(panel, schematic, wkSchematic);
  }
  if (shown)
    ActivateWindow(shown, false);
  return shown;
}

void HandOverQueue(QWidget* window, CommandQueue* queue)
{
  if (auto* editor = qobject_cast<cEditorWindow*>(window); editor && queue && queue != &editor->GetQueue())
    editor->TakeOverQueue(queue);
}

// A sheet of a schematic (".s2", "name.s2") or of one of its modules ("AMP.m2",
// "AMP.mod"): a bare sheet extension and every module sheet address the open
// schematic; the schematic of a named sheet is opened when it is not shown yet.
QWidget* OpenSchematicSheet(cControlPanel* panel, const QString& fileName, bool topSheet, int number,
                            CommandQueue* queue)
{
  const QString extension = GetFileExtension(fileName);
  const QString name = GetFileNamePart(fileName);
  auto* shown = qobject_cast<cSchematicEditorWindow*>(FindWindowForFile(QStringLiteral(".sch"), false));
  QString path;
  if (!topSheet || name.size() == extension.size()) {
    if (!shown || !shown->GetDrawing()) {
      ShowError(TR("No schematic loaded!"));
      return nullptr;
    }
    path = shown->GetDrawing()->GetFilePath();
  } else {
    bool newDocument = false;
    path = ReplaceFileExtension(WorkingPath(fileName, newDocument), QStringLiteral(".sch"));
  }
  auto* window = qobject_cast<cSchematicEditorWindow*>(FindWindowForFile(path, false));
  if (!window)
    window = qobject_cast<cSchematicEditorWindow*>(OpenEditorWindow(panel, path, wkSchematic, nullptr, false));
  if (!window)
    return nullptr;
  ActivateWindow(window, false);
  if (topSheet) {
    window->EditSheet(cSheetID(number, QString()));
  } else {
    QString module = name.left(name.size() - extension.size());
    if (module.isEmpty())
      if (const oModule* current = window->GetDrawing()->GetCurrentModule())
        module = current->GetName();
    window->EditModuleSheet(module.toUpper(), number, true, true);
  }
  HandOverQueue(window, queue);
  return window;
}

QWidget* OpenDesignFile(cControlPanel* panel, const QString& fileName, const QStringList* names,
                        const cFileLocation* location, CommandQueue* queue)
{
  // Queue runs wait until the window is there: a run in a dialog's event loop would
  // meet a half-opened window.
  cQueueRunBlock block;
  bool moduleSheet = false;
  int sheetNumber = 1;
  const QString extension = GetFileExtension(fileName);
  const bool sheetRequest = ParseSheetExtension(extension, &moduleSheet, &sheetNumber);
  if (sheetRequest || extension.compare(QLatin1String(".mod"), Qt::CaseInsensitive) == 0)
    return OpenSchematicSheet(panel, fileName, sheetRequest && !moduleSheet, sheetNumber, queue);
  if (extension.compare(QLatin1String(".dbl"), Qt::CaseInsensitive) == 0) {
    bool newBlock = false;
    return OpenDesignBlock(panel, WorkingPath(fileName, newBlock));
  }
  const QString lower = extension.toLower();
  if (lower == QLatin1String(".pac") || lower == QLatin1String(".fpt") || lower == QLatin1String(".sym") ||
      lower == QLatin1String(".dev")) {
    auto* library = qobject_cast<cEditorWindow*>(FindWindowForFile(QStringLiteral(".lbr"), false));
    if (!library) {
      ShowError(TR("No library opened!"));
      return nullptr;
    }
    const QString name = GetFileNamePart(fileName).chopped(extension.size());
    ActivateWindow(library, false);
    if (lower == QLatin1String(".sym"))
      library->EditSymbol(name);
    else if (lower == QLatin1String(".dev"))
      library->EditDeviceSet(name);
    else
      library->EditFootprint(name);
    return library;
  }
  const int kind = EditorKindOfFile(fileName);
  if (kind < 0 && EditLibraryObject(fileName))
    return FindWindowForFile(QStringLiteral(".lbr"), false);
  if (kind < 0) {
    // Text files open in windows of their own, which the control panel does not start.
    ShowError(TR("Can't open '%1': there is no editor window for this kind of file yet.")
                  .arg(QDir::toNativeSeparators(fileName)));
    return nullptr;
  }
  bool newDocument = false;
  const QString path = WorkingPath(fileName, newDocument);
  QWidget* window = nullptr;
  if (kind == wkBoard)
    window = OpenBoardFile(panel, path, newDocument);
  else
    // A library opened with follow-up items is not checked for a newer version.
    window = OpenEditorWindow(panel, path, kind, location,
                              (!names || names->isEmpty()) && (!queue || queue->IsEmpty()), newDocument, queue);
  // What the caller still had queued (the rest of a script) goes on in the window that
  // now shows the file.
  HandOverQueue(window, queue);
  return window;
}
}  // namespace ControlPanelState

QWidget* OpenFileWindow(cControlPanel* panel, const QString& fileName, int options, int a, const QStringList* names,
                        int b, const QString& text, const cFileLocation* location, int c)
{
  Q_UNUSED(options);
  Q_UNUSED(a);
  Q_UNUSED(b);
  Q_UNUSED(text);
  Q_UNUSED(c);
  return ControlPanelState::OpenDesignFile(panel, fileName, names, location, nullptr);
}

QWidget* OpenFileWindow(const QString& fileName, int flags, bool activate, CommandQueue* queue, int line,
                        const cFileLocation* location)
{
  Q_UNUSED(flags);
  Q_UNUSED(activate);
  Q_UNUSED(line);
  return ControlPanelState::OpenDesignFile(cControlPanel::Instance(), fileName, nullptr, location, queue);
}

oDrawing* PendingNewBoard = nullptr;

bool PrepareBoard(cControlPanel* panel, const QString& boardPath)
{
  if (ControlPanelState::EditorWindowForFile(boardPath) || QFileInfo::exists(boardPath))
    return true;
  const QString schematicPath = ReplaceFileExtension(boardPath, QStringLiteral(".sch"));
  cEditorWindow* schematicWindow = ControlPanelState::EditorWindowForFile(schematicPath);
  QString schematicName;
  if (schematicWindow)
    schematicName = TR("schematic");
  else if (!QFileInfo::exists(schematicPath))
    return true;  // the board opens as a new, empty one
  else
    schematicName = QDir::toNativeSeparators(schematicPath);
  const QString question = TR("The board %1 does not exist.\n\nCreate from %2?")
                               .arg(QDir::toNativeSeparators(boardPath), schematicName);
  if (ShowMessage(mkWarning | mbYes | mbNo, question) != mbYes)
    return false;
  if (!schematicWindow) {
    schematicWindow = qobject_cast<cEditorWindow*>(
        OpenFileWindow(panel, schematicPath, 0, 0, nullptr, 0, QString(), nullptr, 0));
    if (!schematicWindow || !schematicWindow->GetDrawing() || !schematicWindow->GetDrawing()->GetSchematic())
      return true;
  }
  ActivateWindow(schematicWindow, false);
  cSch2Brd creation(schematicWindow->GetDrawing());
  PendingNewBoard = creation.CreateBoard(boardPath);
  return PendingNewBoard != nullptr;
}

QWidget* OpenBoardFile(cControlPanel* panel, const QString& path, bool newDocument)
{
  delete PendingNewBoard;
  PendingNewBoard = nullptr;
  // A new board is made empty, never from a schematic of its name.
  if (!newDocument && !PrepareBoard(panel, path))
    return nullptr;
  if (!PendingNewBoard)
    return ControlPanelState::OpenEditorWindow(panel, path, wkBoard, nullptr, false, newDocument);
  oDrawing* drawing = PendingNewBoard;
  PendingNewBoard = nullptr;
  cDocumentManager& manager = cDocumentManager::Instance();
  const ManagedRef document = manager.CreateDocument(drawing, manager.FindTypeById("board"));
  if (!document)
    return nullptr;
  auto* window = new cBoardEditorWindow(document);
  // The board exists in memory only: closing it unsaved must ask, and WRITE must write.
  drawing->SetChangedSinceSave(true);
  if (cUndoHandler* log = drawing->GetWindowUndoHandler()) {
    log->SetUnsavedPosition();
    log->UpdateUndoState(1);
  }
  window->ShowRestored();
  ControlPanelState::JoinProject(panel, window, wkBoard);
  ActivateWindow(window, false);
  return window;
}

bool ConfirmCloseFile(const QString& path)
{
  if (!cControlPanel::Existing())
    return true;
  auto* window = qobject_cast<cBaseWindow*>(FindWindowForFile(path, false));
  return !window || window->CanClose(0, true);
}

bool WriteProjectWindows(std::FILE* stream, const QList<cCfgParser*>& windows, int* written)
{
  int number = 0;
  for (cCfgParser* window : windows) {
    // A window that declines may not leave a header behind.
    const long start = std::ftell(stream);
    if (!window->WriteSectionHeader(stream, QStringLiteral("Win_%1").arg(number + 1))) {
      std::fflush(stream);
      if (std::ftell(stream) != start)
        return false;
      continue;
    }
    ++number;
  }
  if (written)
    *written = number;
  return !std::ferror(stream);
}

namespace ControlPanelState {
const QString MainLabel = QStringLiteral("Kelvo");
const QString GlobalsLabel = QStringLiteral("Globals");
const QString DesktopLabel = QStringLiteral("Desktop");

void WriteText(std::FILE* stream, const QString& text)
{
  std::fputs(text.toUtf8().constData(), stream);
}

// The windows of the project file: the main windows from the least recently activated
// on, then other windows that keep a section (the CAM processor).
QList<cCfgParser*> ProjectWindows()
{
  QList<cCfgParser*> windows;
  const QList<cBaseWindow*>& list = cBaseWindow::GetWindowList();
  for (auto it = list.crbegin(); it != list.crend(); ++it)
    windows << *it;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (cCfgParser* window = dynamic_cast<cCfgParser*>(widget); window && !qobject_cast<cBaseWindow*>(widget))
      windows << window;
  return windows;
}

// The window a section's type asks for; null for a type that makes none.
cBaseWindow* CreateSectionWindow(cControlPanel* panel, const QString& type)
{
  const QString upper = type.toUpper();
  if (upper == QLatin1String("CONTROL PANEL"))
    return panel;
  if (upper == QLatin1String("BOARD EDITOR"))
    return new cBoardEditorWindow(ManagedRef());
  if (upper == QLatin1String("SCHEMATIC EDITOR"))
    return new cSchematicEditorWindow(ManagedRef(), 1);
  if (upper == QLatin1String("LIBRARY EDITOR"))
    return new cLibraryEditorWindow(ManagedRef(), true);
  if (upper == QLatin1String("TEXT EDITOR"))
    return new cTextWindow(QString(), true);
  return nullptr;
}

// Reads the window section of that label: the window its Type asks for reads the rest.
void ReadWindowSection(cControlPanel* panel, cCfgParser& reader, const QString& label)
{
  if (!reader.SeekLabel(label, true))
    return;
  QString name, value, index;
  if (reader.ReadParameterLine(name, value, index) != 1 || name != QLatin1String("TYPE"))
    return;
  cBaseWindow* window = CreateSectionWindow(panel, value);
  if (!window)
    return;
  const bool read = window->ReadParameters(&reader);
  if (window == panel)
    return;
  auto* editor = qobject_cast<cEditorWindow*>(window);
  if (!read || (editor && !editor->GetDrawing())) {
    delete window;
    return;
  }
  window->ShowRestored();
  if (editor) {
    const int kind = editor->GetWindowKind();
    if (kind == wkBoard || kind == wkSchematic)
      JoinProject(panel, editor, kind);
  }
}
}  // namespace ControlPanelState

bool WriteProjectFile(const QString& folder)
{
  using namespace ControlPanelState;
  cFile file(ExpandPathVariables(folder) + QStringLiteral("/kelvo.epf"), "wtS");
  if (!file.stream)
    return false;
  std::FILE* stream = file.stream;
  WriteText(stream, QStringLiteral("[%1]\n").arg(MainLabel));
  WriteText(stream, QString::asprintf("Version=\"%02u %02u %02u\"\n", unsigned(KelvoVersionMajor),
                                      unsigned(KelvoVersionMinor), unsigned(KelvoVersionPatch)));
  WriteText(stream, QStringLiteral("Platform=\"Linux\"\nGlobals=\"%1\"\nDesktop=\"%2\"\n").arg(GlobalsLabel, DesktopLabel));
  WriteText(stream, QStringLiteral("\n[%1]\nAutoSaveProject=1\n").arg(GlobalsLabel));
  int sections = 0;
  const bool written = WriteProjectWindows(stream, ProjectWindows(), &sections);
  const QRect desktop = QApplication::primaryScreen() ? QApplication::primaryScreen()->virtualGeometry() : QRect();
  WriteText(stream, QStringLiteral("\n[%1]\nScreen=\"%2 %3\"\n").arg(DesktopLabel).arg(desktop.width()).arg(desktop.height()));
  for (int i = 1; i <= sections; ++i)
    WriteText(stream, QStringLiteral("Window=\"Win_%1\"\n").arg(i));
  const bool closed = file.Close() == feNone;
  if (cControlPanel* panel = cControlPanel::Existing(); panel && closed && written)
    panel->SetProjectFileVersion(int(KelvoVersionMajor) * 256 + int(KelvoVersionMinor));
  return closed && written;
}

bool LoadProjectFile(cControlPanel* panel, const QString& folder)
{
  using namespace ControlPanelState;
  if (!panel || folder.isEmpty())
    return false;
  cBusyCursor busy;
  const QString path = MakeAbsolutePath(QStringLiteral("kelvo.epf"), ExpandPathVariables(folder));
  std::FILE* stream = OpenStream(path, "rb");
  if (!stream)
    return false;
  cCfgParser reader(stream, path);
  panel->SetProjectFileVersion(0);
  QString desktop;
  // A file without the main section still marks its folder as a project; it just
  // opens no windows.
  bool read = true;
  if (reader.SeekLabel(MainLabel, false)) {
    QString name, value, index;
    int result;
    while ((result = reader.ReadParameterLine(name, value, index)) == 1) {
      if (name == QLatin1String("VERSION")) {
        const QStringList parts = value.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        panel->SetProjectFileVersion(parts.value(0).toInt() * 256 + parts.value(1).toInt());
      } else if (name == QLatin1String("DESKTOP")) {
        desktop = value;
      }
    }
    read = result == 0;
  }
  QStringList labels;
  if (read && !desktop.isEmpty() && reader.SeekLabel(desktop, true)) {
    QString name, value, index;
    while (reader.ReadParameterLine(name, value, index) == 1)
      if (name == QLatin1String("WINDOW"))
        labels << value;
  }
  // Each window reads its own section; the list is read whole first, since the
  // windows move the reader about in the file.
  for (const QString& label : labels)
    ReadWindowSection(panel, reader, label);
  std::fclose(stream);
  return read;
}
