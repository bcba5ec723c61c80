// Opening files in their windows: the one entry every caller goes through, the one
// board, schematic and library window that takes the new documents, partner drawings,
// design blocks, CAM jobs, projects, design rules and texts.
#include "UI/ControlPanel/u_panel.h"

#include "Document/DocumentManager.h"
#include "application/kelvoapp.h"
#include "cam_ui/camexporterinterface.h"
#include "checks/d_drc.h"
#include "checks/designrules.h"
#include "checks/o_projec.h"
#include "checks/sch2brd.h"
#include "commands/commands.h"
#include "commands/undo.h"
#include "cstools.h"
#include "directories.h"
#include "editor/editorwindow.h"
#include "editor/editorwindows.h"
#include "editor/windowfiles.h"
#include "files.h"
#include "filelocation.h"
#include "kelvoassert.h"
#include "kelvorc.h"
#include "library/lbrtoc.h"
#include "library/managedlibraries.h"
#include "messages.h"
#include "model/o_designblock.h"
#include "model/o_drawin.h"
#include "model/o_librar.h"
#include "model/o_module.h"
#include "model/o_sheet.h"
#include "model/writereq.h"
#include "UI/textwindow.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

#include <memory>

void BeginFileOpening()
{
  cQueueRunBlock::Raise();
}

void EndFileOpening()
{
  cQueueRunBlock::Lower();
}

bool PartnerAlreadyAsked = false;

namespace ControlPanelState {
// The project of the panel takes the window's board or schematic while the window lives.
void JoinProject(cControlPanel* panel, cEditorWindow* window, int kind);
}  // namespace ControlPanelState
oDrawing* PendingNewBoard = nullptr;

namespace ControlPanelState {
struct tFileOpening {
  tFileOpening() { BeginFileOpening(); }
  ~tFileOpening() { EndFileOpening(); }
  tFileOpening(const tFileOpening&) = delete;
  tFileOpening& operator=(const tFileOpening&) = delete;
};

bool Is(const QString& extension, const char* known)
{
  return extension.compare(QLatin1String(known), Qt::CaseInsensitive) == 0;
}

// The file the request names: a name that starts with U+0001 is a new drawing, which
// carries the name without the mark in the folder given with it.
QString WorkingPath(const QString& fileName, bool& newDocument)
{
  const QString name = GetFileNamePart(fileName);
  newDocument = name.startsWith(QChar(1));
  const QString path = newDocument ? GetDirectoryPart(fileName, true) + name.mid(1) : fileName;
  return QFileInfo(ExpandPathVariables(path)).absoluteFilePath();
}

// The working path of a board or schematic: relative names count from the project.
QString ProjectPath(const QString& fileName, bool& newDocument)
{
  const QString name = GetFileNamePart(fileName);
  newDocument = name.startsWith(QChar(1));
  const QString path = newDocument ? GetDirectoryPart(fileName, true) + name.mid(1) : fileName;
  const QString project = ExpandPathVariables(GetProjectDirectory());
  const QString expanded = ExpandPathVariables(path);
  if (!project.isEmpty() && QFileInfo(expanded).isRelative())
    return QFileInfo(QDir(project).filePath(expanded)).absoluteFilePath();
  return QFileInfo(expanded).absoluteFilePath();
}

cEditorWindow* EditorWindowForFile(const QString& path)
{
  return qobject_cast<cEditorWindow*>(FindWindowForFile(path, false));
}

void HandOverQueue(QWidget* window, CommandQueue* queue)
{
  if (auto* editor = qobject_cast<cEditorWindow*>(window); editor && queue && queue != &editor->GetQueue())
    editor->TakeOverQueue(queue);
}

int OpenFlags(bool newDocument)
{
  return odEditorMode | odAddToRecentFiles | (newDocument ? odNewDocument : 0);
}

ManagedRef OpenDesignDocument(const QString& path, const cFileLocation& location, bool newDocument)
{
  // A file that cannot be read has been reported by the loader.
  return cDocumentManager::Instance().OpenDocument(path.toStdString(), location, OpenFlags(newDocument));
}

bool HasType(const ManagedRef& document, const char* type)
{
  return document && document->GetDrawing() && document->GetType() &&
         document->GetType()->GetId() == cDocumentManager::Instance().FindTypeById(type)->GetId();
}
}  // namespace ControlPanelState

bool RefuseWhileCommandRunning(cEditorWindow* window, const CommandQueue* queue, const QString& file, bool background)
{
  if (!window || background || queue == &window->GetQueue())
    return false;
  if (window->StopIfIdle())
    return false;
  const QString shown = QDir::toNativeSeparators(file);
  ShowError(window->GetWindowKind() == wkBoard
                ? TR("Can't edit '%1'\nwhile command is running in board window!").arg(shown)
                : TR("Can't edit '%1'\nwhile command is running in schematic window!").arg(shown));
  return true;
}

// ---- Libraries and their objects

namespace ControlPanelState {
// The library window shows one library at a time: another library replaces the one it
// shows once the window agreed to give it up. A request from the window's own queue
// is the window's own wish and is not refused for the command it runs.
// A managed library in a folder the user neither owns nor belongs to. A library whose
// folder is not known yet (the folder information has not come) is not taken for one.
bool IsManagedLibraryOfForeignFolder(const cFileLocation& location)
{
  if (!location.IsManaged())
    return false;
  const int folder = GetLibraryHubId(location);
  return folder >= 0 && !UserMayEditManagedFolder(QString::number(folder));
}

// A managed library the user may not change opens as a copy, so that nothing the
// window does touches the folder's own file. Empty when the copy failed (said).
QString ManagedLibraryCopy(const QString& path)
{
  cTempFolder& temp = cTempFolder::Instance();
  temp.ClearSubFolder(QStringLiteral("lbr"));
  const QString copy = temp.GetSubFolder(QStringLiteral("lbr")) + QLatin1Char('/') + GetFileNamePart(path);
  if (!QFile::copy(path, copy)) {
    ShowError(TR("Failed to load library %1.").arg(QDir::toNativeSeparators(copy)));
    return QString();
  }
  return copy;
}

QWidget* OpenLibraryFile(const QString& requested, unsigned flags, CommandQueue* queue, const cFileLocation& given,
                         bool newDocument)
{
  const cFileLocation location = given.IsEmpty() ? FindLocationByLocalPath(requested) : given;
  QString path = requested;
  if (IsManagedLibraryOfForeignFolder(location) && !newDocument) {
    path = ManagedLibraryCopy(requested);
    if (path.isEmpty())
      return nullptr;
  }
  auto* window = qobject_cast<cEditorWindow*>(FindWindowForFile(QStringLiteral(".lbr"), false));
  if (window) {
    const bool ownQueue = queue == &window->GetQueue();
    if (!ownQueue && !window->StopIfIdle()) {
      ShowError(TR("Can't open '%1'\nwhile command is running in library window!").arg(QDir::toNativeSeparators(path)));
      return nullptr;
    }
    const bool shows = window->ShowsFile(path);
    if (GetFileNamePart(path).size() > 4 && (newDocument || !shows || ownQueue || (flags & fwReload))) {
      // A library kept by its user is the one shown.
      if (!window->CanClose(0, false)) {
        ActivateWindow(window, flags & fwBackground);
        return window;
      }
      const ManagedRef document = OpenDesignDocument(path, location, newDocument);
      if (!document)
        return nullptr;
      window->SetDocument(document);
    }
    window->slotRefreshEditorWindowCoreLists();
  } else {
    // The bare extension asks for a new library.
    if (GetFileNamePart(path).compare(QLatin1String(".lbr"), Qt::CaseInsensitive) == 0) {
      path = QFileInfo(path).absolutePath() + QStringLiteral("/untitled.lbr");
      newDocument = true;
    }
    // A library opened with follow-up commands is not checked for a newer version.
    const ManagedRef document = OpenDesignDocument(path, location, newDocument);
    if (!document)
      return nullptr;
    window = new cLibraryEditorWindow(document, !queue || queue->IsEmpty());
    // Closed while it was built (the program ended while the library loaded): it goes
    // once this open has returned, and nothing may show it again.
    if (!window->IsOpen())
      return nullptr;
    window->ShowRestored();
  }
  ActivateWindow(window, flags & fwBackground);
  HandOverQueue(window, queue);
  return window;
}

// A footprint, symbol or device set of the open library by name ("R1.pac").
QWidget* EditLibraryObject(const QString& path, const QString& extension)
{
  auto* library = qobject_cast<cEditorWindow*>(FindWindowForFile(QStringLiteral(".lbr"), false));
  if (!library) {
    ShowError(TR("No library opened!"));
    return nullptr;
  }
  // The whole text names the object: a "/" or "\" in it is part of the name, not a folder.
  const QString name = path.chopped(extension.size());
  ActivateWindow(library, false);
  if (Is(extension, ".sym"))
    library->EditSymbol(name);
  else if (Is(extension, ".dev"))
    library->EditDeviceSet(name);
  else
    library->EditFootprint(name);
  return library;
}
}  // namespace ControlPanelState

// ---- Boards

bool PrepareBoard(cControlPanel* panel, const QString& boardPath)
{
  if (ControlPanelState::EditorWindowForFile(boardPath) || QFileInfo::exists(boardPath))
    return true;
  oDesignblock* block = panel ? panel->GetDesignBlockEdit() : nullptr;
  if (block && block->GetBoard(0, false) && ComparePaths(block->GetFileName() + QStringLiteral(".brd"), boardPath) == 0)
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
                               .arg(block ? QString() : QDir::toNativeSeparators(boardPath), schematicName);
  if (ShowMessage(mkWarning | mbYes | mbNo, question) != mbYes)
    return false;
  if (!schematicWindow) {
    schematicWindow = qobject_cast<cEditorWindow*>(OpenFileWindow(panel, schematicPath, fwBackground));
    if (!schematicWindow || !schematicWindow->GetDrawing() || !schematicWindow->GetDrawing()->GetSchematic())
      return true;
  }
  ActivateWindow(schematicWindow, false);
  cSch2Brd creation(schematicWindow->GetDrawing());
  PendingNewBoard = creation.CreateBoard(boardPath);
  if (!PendingNewBoard)
    return false;
  AddRecentFile(QStringLiteral(".brd"), boardPath);
  if (block)
    block->AddDrawing(PendingNewBoard, false);
  return true;
}

namespace ControlPanelState {
// A drawing that is not on disk yet starts a pair of its own: the window of the partner
// of the drawing it replaces goes along, instead of staying unpaired until the next
// drawing of its kind takes it over. A partner of the new drawing's name (the board made
// from this schematic) stays. False when the partner's window refused to close.
bool LetPartnerGoForNewDrawing(cEditorWindow* window, const ManagedRef& document)
{
  const oDrawing* incoming = document ? document->GetDrawing() : nullptr;
  const oDrawing* current = window->GetDrawing();
  if (!incoming || !current || incoming == current || QFileInfo::exists(incoming->GetFilePath()))
    return true;
  cEditorWindow* partner = window->GetPartnerWindow();
  const oDrawing* partnerDrawing = partner ? partner->GetDrawing() : nullptr;
  if (!partnerDrawing || ComparePaths(StripFileExtension(partnerDrawing->GetFilePath()),
                                      StripFileExtension(incoming->GetFilePath())) == 0)
    return true;
  // Both unsaved after the window's question, which named both: the user let both go.
  const bool settled = HasUnsavedChanges(current) && HasUnsavedChanges(partnerDrawing);
  return partner->CloseAlongWithPartner(settled);
}
}  // namespace ControlPanelState

bool ReplaceBoardDocument(cEditorWindow* window, const ManagedRef& document)
{
  if (!PartnerAlreadyAsked && !window->CanClose(0, false))
    return false;
  if (!ControlPanelState::LetPartnerGoForNewDrawing(window, document))
    return false;
  if (cControlPanel* panel = cControlPanel::Existing())
    panel->SetBoard(nullptr);
  window->SetDocument(document);
  return true;
}

QWidget* ShowBoardDocument(const ManagedRef& document, bool background, CommandQueue* queue, bool forceReload,
                           bool newDocument)
{
  using namespace ControlPanelState;
  if (!HasType(document, "board"))
    return nullptr;
  cControlPanel* panel = cControlPanel::Existing();
  oDrawing* drawing = document->GetDrawing();
  const QString file = drawing->GetFilePath();
  // A host shows each board in a window of its own.
  const bool hosted = Application::IsHostedMode();
  auto* window = hosted ? nullptr : qobject_cast<cEditorWindow*>(FindWindowForFile(QStringLiteral(".brd"), false));
  bool replaced = false;
  if (window) {
    if (RefuseWhileCommandRunning(window, queue, file, background))
      return nullptr;
    const bool sameFile = !newDocument && window->ShowsFile(file);
    if (!sameFile || queue == &window->GetQueue() || forceReload)
      replaced = ReplaceBoardDocument(window, document);
  } else {
    window = new cBoardEditorWindow(document);
    // Closed while it was built (the program ended while the board loaded): it goes
    // once this open has returned, and nothing may show it again.
    if (!window->IsOpen())
      return nullptr;
    window->ShowRestored();
    replaced = true;
  }
  oDesignblock* block = panel ? panel->GetDesignBlockEdit() : nullptr;
  if (replaced && !background && !block && !hosted)
    LoadMatchingDrawing(window->GetDrawing()->GetFilePath(), QStringLiteral(".sch"), false, forceReload);
  if (!block || !background) {
    JoinProject(panel, window, wkBoard);
    HandOverQueue(window, queue);
  }
  ActivateWindow(window, background);
  if (PendingNewBoard && window->GetDrawing() == PendingNewBoard) {
    // The board exists in memory only: closing it unsaved must ask, and WRITE must write.
    PendingNewBoard->SetChangedSinceSave(true);
    if (cUndoHandler* log = PendingNewBoard->GetWindowUndoHandler()) {
      log->SetUnsavedPosition();
      log->UpdateUndoState(1);
    }
    PendingNewBoard = nullptr;
  }
  return window;
}

QWidget* OpenBoardFile(const QString& path, unsigned flags, CommandQueue* queue, bool forceReload)
{
  bool newDocument = false;
  const QString working = ControlPanelState::ProjectPath(path, newDocument);
  cControlPanel* panel = cControlPanel::Existing();
  // A board never shown is dropped: a new request starts afresh.
  delete PendingNewBoard;
  PendingNewBoard = nullptr;
  // A new board is made empty, never from a schematic of its name.
  if (!newDocument && !PrepareBoard(panel, working))
    return nullptr;
  ManagedRef document;
  if (PendingNewBoard) {
    cDocumentManager& manager = cDocumentManager::Instance();
    document = manager.CreateDocument(PendingNewBoard, manager.FindTypeById("board"));
    if (!document) {
      PendingNewBoard = nullptr;
      return nullptr;
    }
  } else {
    document = ControlPanelState::OpenDesignDocument(working, cFileLocation(), newDocument);
  }
  return ShowBoardDocument(document, flags & fwBackground, queue, forceReload, newDocument);
}

// ---- Schematics

bool ReplaceSchematicDocument(cEditorWindow* window, const ManagedRef& document, int sheet)
{
  if (!PartnerAlreadyAsked && !window->CanClose(0, false))
    return false;
  if (!ControlPanelState::LetPartnerGoForNewDrawing(window, document))
    return false;
  if (cControlPanel* panel = cControlPanel::Existing())
    panel->SetProjectSchematic(nullptr);
  window->SetDocument(document);
  window->EditSheet(cSheetID(1, QString()));
  if (sheet > 1)
    window->EditSheet(cSheetID(sheet, QString()));
  return true;
}

QWidget* ShowSchematicDocument(const ManagedRef& document, unsigned flags, CommandQueue* queue, int sheet,
                               bool sheetRequest, bool moduleRequest, const QString& requested, bool forceReload)
{
  using namespace ControlPanelState;
  if (!HasType(document, "schematic"))
    return nullptr;
  cControlPanel* panel = cControlPanel::Existing();
  oDesignblock* block = panel ? panel->GetDesignBlockEdit() : nullptr;
  const bool background = flags & fwBackground;
  const bool hosted = Application::IsHostedMode();
  auto* window =
      hosted ? nullptr : qobject_cast<cSchematicEditorWindow*>(FindWindowForFile(QStringLiteral(".sch"), false));
  bool loadPartner = false;
  if (!window) {
    if (block && requested.contains(GetFileNamePart(block->GetFileName()), Qt::CaseInsensitive)) {
      ShowError(TR("Can't create a new schematic while in edit Design Block mode."));
      return nullptr;
    }
    window = new cSchematicEditorWindow(document, sheet);
    // Closed while it was built: it goes once this open has returned.
    if (!window->IsOpen())
      return nullptr;
    window->ShowRestored();
    loadPartner = true;
  } else {
    const QString file = document->GetDrawing()->GetFilePath();
    if (RefuseWhileCommandRunning(window, queue, file, background))
      return nullptr;
    bool replace = !moduleRequest;
    if (replace && !forceReload && !GetFileNamePart(file).startsWith(QChar(1)) && window->ShowsFile(file))
      replace = !background && !sheetRequest && queue == &window->GetQueue();
    if (replace) {
      if (!ReplaceSchematicDocument(window, document, sheet))
        return nullptr;
      loadPartner = true;
    } else if (sheetRequest) {
      window->EditSheet(cSheetID(sheet, QString()));
    } else if (moduleRequest) {
      const QString name = GetFileNamePart(requested);
      QString module = name.left(name.size() - GetFileExtension(name).size());
      if (module.isEmpty())
        if (const oModule* current = window->GetDrawing()->GetCurrentModule())
          module = current->GetName();
      window->EditModuleSheet(module.toUpper(), sheet, true, true);
    }
  }
  if (loadPartner && !background && !hosted)
    LoadMatchingDrawing(window->GetDrawing()->GetFilePath(), QStringLiteral(".brd"), false, forceReload);
  if (!block) {
    JoinProject(panel, window, wkSchematic);
    HandOverQueue(window, queue);
  }
  ActivateWindow(window, background);
  return window;
}

QWidget* OpenSchematicFile(const QString& path, unsigned flags, CommandQueue* queue, bool forceReload)
{
  using namespace ControlPanelState;
  const QString extension = GetFileExtension(path);
  bool moduleSheet = false;
  int sheet = 1;
  const bool numbered = ParseSheetExtension(extension, &moduleSheet, &sheet);
  const bool sheetRequest = numbered && !moduleSheet;
  const bool moduleRequest = (numbered && moduleSheet) || Is(extension, ".mod");
  if (!numbered)
    sheet = 1;
  bool newDocument = false;
  QString documentPath;
  auto* shown = qobject_cast<cSchematicEditorWindow*>(FindWindowForFile(QStringLiteral(".sch"), false));
  if (moduleRequest || (sheetRequest && GetFileNamePart(path).size() == extension.size())) {
    if (!shown || !shown->GetDrawing() || (!shown->GetDrawing()->GetSchematic() && !shown->GetDrawing()->GetBoard())) {
      ShowError(TR("No schematic loaded!"));
      return nullptr;
    }
    documentPath = shown->GetDrawing()->GetFilePath();
  } else {
    documentPath = ProjectPath(path, newDocument);
  }
  if (sheetRequest || moduleRequest)
    documentPath = ReplaceFileExtension(documentPath, QStringLiteral(".sch"));
  ManagedRef document;
  if ((sheetRequest || moduleRequest) && shown && shown->ShowsFile(documentPath))
    document = shown->GetDocument();
  else
    document = OpenDesignDocument(documentPath, cFileLocation(), newDocument);
  return ShowSchematicDocument(document, flags, queue, sheet, sheetRequest, moduleRequest, path, forceReload);
}

void LoadMatchingDrawing(const QString& path, const QString& otherExtension, bool ask, bool forceReload)
{
  const QString partner = ReplaceFileExtension(path, otherExtension);
  if (!QFileInfo::exists(partner))
    return;
  if (FindWindowForFile(partner, false) && !forceReload)
    return;
  bool load = true;
  if (ask || FindWindowForFile(otherExtension, false))
    load = KelvoRc.GetInt(QStringLiteral("Option.AutoLoadMatchingDrawingFile"), 0, true) != 0 ||
           ShowMessage(mkWarning | mbYes | mbNo,
                       TR("Do you also want to load %1?").arg(QDir::toNativeSeparators(partner))) == mbYes;
  if (load) {
    auto* first = ControlPanelState::EditorWindowForFile(path);
    if (OpenFileWindow(cControlPanel::Existing(), partner, fwBackground, false, nullptr, 0, QString(), cFileLocation(),
                       forceReload)) {
      if (first) {
        first->SetPairLockCheck(true);
        ActivateWindow(first, false);
      }
      return;
    }
  }
  if (ask)
    ShowMessage(mkWarning | mbOk, TR("No forward-/backannotation will be performed!"));
}

// ---- Design blocks

namespace ControlPanelState {
// Shows one drawing of the design block in the window of its kind, which gives up the
// drawing it showed; a new window when there is none.
cEditorWindow* ShowBlockDrawing(cControlPanel* panel, oDrawing* drawing, int kind)
{
  cDocumentManager& manager = cDocumentManager::Instance();
  const ManagedRef document =
      manager.CreateDocument(drawing, manager.FindTypeById(kind == wkBoard ? "board" : "schematic"));
  if (!document)
    return nullptr;
  auto* window = qobject_cast<cEditorWindow*>(
      FindWindowForFile(kind == wkBoard ? QStringLiteral(".brd") : QStringLiteral(".sch"), false));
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
}  // namespace ControlPanelState

namespace ControlPanelState {
// The drawing counts as saved and its changes can no longer be undone: the user
// settled them when the window was asked to give it up.
void ForgetUndoHistory(cEditorWindow* window)
{
  oDrawing* drawing = window ? window->GetDrawing() : nullptr;
  if (!drawing)
    return;
  drawing->SetChangedSinceSave(false);
  if (cUndoHandler* undo = drawing->GetWindowUndoHandler()) {
    undo->Clear(false);
    undo->UpdateUndoState(2);
  }
}
}  // namespace ControlPanelState

bool LeaveDesignBlockEdit(const oDrawing* drawing, QWidget* window)
{
  using namespace ControlPanelState;
  cControlPanel* panel = cControlPanel::Existing();
  const oDesignblock* edited = panel ? panel->GetDesignBlockEdit() : nullptr;
  if (!edited || (drawing && edited->HasDrawing(drawing)))
    return false;
  // Taken first: the windows closed here ask about the block no more.
  const std::unique_ptr<oDesignblock> block(panel->TakeDesignBlockEdit());
  const QPointer<cEditorWindow> schematic = EditorWindowForFile(QStringLiteral(".sch"));
  const QPointer<cEditorWindow> board = EditorWindowForFile(QStringLiteral(".brd"));
  for (cEditorWindow* other : {schematic.data(), board.data()})
    if (other && other != window)
      ForgetUndoHistory(other);
  if (!drawing || !drawing->GetSchematic()) {
    panel->SetProjectSchematic(nullptr);
    if (schematic && schematic != window)
      schematic->close();
  }
  if (!drawing || !drawing->GetBoard()) {
    panel->SetBoard(nullptr);
    if (board && board != window)
      board->close();
  }
  return true;
}

QWidget* ShowDesignBlock(oDesignblock* loaded)
{
  using namespace ControlPanelState;
  std::unique_ptr<oDesignblock> block(loaded);
  cControlPanel* panel = cControlPanel::Existing();
  if (!block || !panel)
    return nullptr;
  if (const oDesignblock* edited = panel->GetDesignBlockEdit();
      edited && ComparePaths(edited->GetFileName(), block->GetFileName()) == 0)
    return nullptr;
  cEditorWindow* schematicWindow = EditorWindowForFile(QStringLiteral(".sch"));
  cEditorWindow* boardWindow = EditorWindowForFile(QStringLiteral(".brd"));
  if (schematicWindow && !schematicWindow->CanClose(0, false))
    return schematicWindow;
  // The schematic's question covered its board partner.
  const bool boardSettled = schematicWindow && schematicWindow->GetPartnerWindow() == boardWindow;
  if (boardWindow && !boardSettled && !boardWindow->CanClose(0, false))
    return boardWindow;
  ForgetUndoHistory(schematicWindow);
  ForgetUndoHistory(boardWindow);
  delete PendingNewBoard;
  PendingNewBoard = nullptr;
  oDrawing* schematic = block->GetSchematic(true);
  oDrawing* board = block->GetBoard(0, true);
  oDesignblock* edited = block.release();
  panel->BeginDesignBlockEdit(edited);
  cEditorWindow* shownSchematic = nullptr;
  cEditorWindow* shownBoard = nullptr;
  if (schematic) {
    schematic->SetFilePath(edited->GetFileName() + QStringLiteral(".sch"));
    shownSchematic = ShowBlockDrawing(panel, schematic, wkSchematic);
  } else if (schematicWindow) {
    // The window's drawing is no part of the block: the window goes once it is idle.
    schematicWindow->QueueEventFirst(new cEvent(evEndOfLine));
    schematicWindow->QueueEventFirst(new cEvent(cmdClose));
    panel->SetProjectSchematic(nullptr);
  }
  if (board) {
    board->SetFilePath(edited->GetFileName() + QStringLiteral(".brd"));
    shownBoard = ShowBlockDrawing(panel, board, wkBoard);
  } else if (boardWindow) {
    boardWindow->QueueEventFirst(new cEvent(evEndOfLine));
    boardWindow->QueueEventFirst(new cEvent(cmdClose));
    panel->SetBoard(nullptr);
  }
  if (shownBoard)
    ActivateWindow(shownBoard, false);
  if (shownSchematic)
    ActivateWindow(shownSchematic, false);
  return shownSchematic ? shownSchematic : shownBoard;
}

QWidget* OpenDesignBlock(const QString& path)
{
  bool newBlock = false;
  const QString working = ControlPanelState::WorkingPath(path, newBlock);
  oDesignblock* block = QFileInfo::exists(working) && !newBlock ? LoadDesignBlockFile(working, false)
                                                                : CreateDesignBlock(working);
  return ShowDesignBlock(block);
}

// ---- CAM jobs, projects and design rules

namespace ControlPanelState {
void OpenCamJob(const QString& path, bool newDocument)
{
  const QString job = ExpandPathVariables(MakeAbsolutePath(path, GetCamDirectories()));
  tCamJobRecord record;
  record.path = job;
  record.flags = newDocument ? 1 : 0;
  cCamExporterInterface* window = cControlPanel::CreateCamExporterInterface(record, cControlPanel::Existing());
  window->SetCamFolderText(GetCamDirectories());
  window->LoadCamFromFile(newDocument ? QStringLiteral(":/cam/job_templates/template_empty.cam") : job);
  window->show();
}

void EditDesignRulesFile(const QString& path)
{
  cDesignRules rules;
  if (!rules.ReadDruFile(path))
    return;
  if (ShowDesignRulesDialog(cControlPanel::Existing(), rules, nullptr, false) && rules.WriteDruFile(path))
    NotifyFileChanged(path);
}
}  // namespace ControlPanelState

// ---- The one entry

QWidget* OpenFileWindow(cControlPanel* panel, const QString& path, unsigned flags, bool checkLocks,
                        CommandQueue* queue, int line, const QString& text, const cFileLocation& location,
                        bool forceReload)
{
  using namespace ControlPanelState;
  // Once the panel has closed the program ends: nothing opens any more.
  if (panel && !panel->IsOpen())
    return nullptr;
  // Queue runs wait until the window is there: a run in a dialog's event loop would
  // meet a half-opened window.
  const tFileOpening depth;
  const QString extension = GetFileExtension(path);
  bool newDocument = false;
  const QString working = WorkingPath(path, newDocument);
  bool numberedModule = false;
  const bool numbered = ParseSheetExtension(extension, &numberedModule, nullptr);
  QWidget* window = nullptr;
  const auto text_step = [&] {
    return OpenTextFile(newDocument ? working : ExpandPathVariables(path), flags, line, text, newDocument);
  };
  if (flags & fwAsText)
    window = text_step();
  else if (Is(extension, ".lbr"))
    window = OpenLibraryFile(ExpandPathVariables(MakeAbsolutePath(working, GetLibraryDirectories())), flags, queue,
                             location, newDocument);
  else if (Is(extension, ".brd"))
    window = OpenBoardFile(path, flags, queue, forceReload);
  else if (Is(extension, ".sch") || Is(extension, ".mod") || numbered)
    window = OpenSchematicFile(path, flags, queue, forceReload);
  else if (Is(extension, ".dbl"))
    window = OpenDesignBlock(path);
  else if (Is(extension, ".pac") || Is(extension, ".fpt") || Is(extension, ".sym") || Is(extension, ".dev"))
    window = EditLibraryObject(path, extension);
  else if (Is(extension, ".cam"))
    OpenCamJob(newDocument ? working : path, newDocument);
  else if (Is(extension, ".epf")) {
    if (panel)
      panel->OpenProject(GetDirectoryPart(working), false);
  } else if (Is(extension, ".dru"))
    EditDesignRulesFile(working);
  else
    window = text_step();
  if (QWidget* report = FindTextWindow(working + QStringLiteral(".rpt")))
    ActivateWindow(report, false);
  // The program was closed while the file opened (a report of the open let the close
  // through): what was built after the close goes with the rest.
  if (panel && !panel->IsOpen()) {
    CloseAllNumberedWindows();
    return nullptr;
  }
  if (checkLocks)
    if (auto* shown = qobject_cast<cBaseWindow*>(window))
      shown->CheckFileLock(false);
  return window;
}

// ---- External programs

namespace ControlPanelState {
QList<cProcess*>& Processes()
{
  static QList<cProcess*> processes;
  return processes;
}

// How long a program may take to start before it counts as failed.
constexpr int processStartMs = 30000;
}  // namespace ControlPanelState

cProcess::cProcess(QObject* parent) : QProcess(parent)
{
  ControlPanelState::Processes().append(this);
}

cProcess::cProcess(const QStringList& command, QObject* parent) : cProcess(parent)
{
  if (command.isEmpty() || command.first().isEmpty())
    return;
  // The program runs as it is named, with its arguments as they are: no shell reads them.
  start(command.first(), command.mid(1), QIODevice::ReadWrite);
  if (!waitForStarted(ControlPanelState::processStartMs))
    ShowError(TR("Failed to run '%1'").arg(command.join(QLatin1Char(' '))));
}

cProcess::~cProcess()
{
  ControlPanelState::Processes().removeAll(this);
}

const QList<cProcess*>& cProcess::Running()
{
  return ControlPanelState::Processes();
}

void TerminateExternalProcesses()
{
  const QList<cProcess*> processes = ControlPanelState::Processes();
  for (cProcess* process : processes)
    process->terminate();
}

QStringList ExternalEditorCommand(const QString& setting, const QString& path, int line)
{
  QStringList command = QProcess::splitCommand(setting.trimmed());
  const QString native = QDir::toNativeSeparators(path);
  const QString lineText = QString::number(line < 1 ? 1 : line);
  // The name goes into its own argument: blanks or quotes in it split nothing.
  for (int i = 1; i < command.size(); ++i)
    command[i].replace(QLatin1String("%L"), lineText).replace(QLatin1String("%C"), QStringLiteral("1"))
        .replace(QLatin1String("%F"), native);
  return command;
}
