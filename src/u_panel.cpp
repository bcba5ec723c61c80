#include "u_panel.h"

#include "Document/DocumentManager.h"
#include "checks/o_projec.h"
#include "checks/sch2brd.h"
#include "commands/undo.h"
#include "controls/uiresources.h"
#include "cstools.h"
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
#include "model/o_symbol.h"
#include "model/o_device.h"
#include "editor/basewindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QWindow>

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
// The manual's page about the control panel.
constexpr int helpTopic = 3;
}  // namespace ControlPanelState

cControlPanel::cControlPanel()
    : cBaseWindow(wkControlPanel, QIcon(), ControlPanelState::helpTopic, true), project(std::make_unique<oProject>())
{
  setObjectName(QStringLiteral("ControlPanel"));
  setWindowTitle(GetCaption());
  QMenu* file = InsertMenu(TR("&File"));
  file->addAction(TR("E&xit"), this, &cBaseWindow::LeaveProgram, QKeySequence(Qt::ALT | Qt::Key_X));
  projectText = new QLabel;
  projectText->setAlignment(Qt::AlignCenter);
  projectText->setMargin(24);
  setCentralWidget(projectText);
  UpdateProjectText();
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
}

void cControlPanel::closeEvent(QCloseEvent* event)
{
  if (!QueryCloseAllWindows(0, true)) {
    ProgramQuitting = false;
    event->ignore();
    return;
  }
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

QString cControlPanel::GetProjectFolder() const
{
  return KelvoRc.GetString(QStringLiteral("Project.Dir"));
}

bool cControlPanel::OpenProject(const QString& folder, bool force)
{
  Q_UNUSED(force);
  const bool isProject = !folder.isEmpty() && QFileInfo::exists(ExpandPathVariables(folder) + QStringLiteral("/kelvo.epf"));
  KelvoRc.Set(QStringLiteral("Project.Dir"), isProject ? folder : QString(QLatin1String("")));
  UpdateProjectText();
  return isProject;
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
// The editor window that shows the file, opened for it when there is none.
QWidget* OpenEditorWindow(cControlPanel* panel, const QString& path, int kind, const cFileLocation* location,
                          bool checkForUpdates)
{
  if (QWidget* open = FindWindowForFile(path, false)) {
    ActivateWindow(open, false);
    return open;
  }
  // A file that cannot be read has been reported by the loader.
  const ManagedRef document = cDocumentManager::Instance().OpenDocument(
      path.toStdString(), location ? *location : cFileLocation(), odEditorMode | odAddToRecentFiles);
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

QWidget* OpenFileWindow(cControlPanel* panel, const QString& fileName, int options, int a, const QStringList* names,
                        int b, const QString& text, const cFileLocation* location, int c)
{
  Q_UNUSED(options);
  Q_UNUSED(a);
  Q_UNUSED(names);
  Q_UNUSED(b);
  Q_UNUSED(text);
  Q_UNUSED(c);
  // Queue runs wait until the window is there: a run in a dialog's event loop would
  // meet a half-opened window.
  cQueueRunBlock block;
  const int kind = ControlPanelState::EditorKindOfFile(fileName);
  if (kind < 0 && ControlPanelState::EditLibraryObject(fileName))
    return FindWindowForFile(QStringLiteral(".lbr"), false);
  if (kind < 0) {
    // Text files open in windows of their own, which the control panel does not start.
    ShowError(TR("Can't open '%1': there is no editor window for this kind of file yet.")
                  .arg(QDir::toNativeSeparators(fileName)));
    return nullptr;
  }
  const QString path = QFileInfo(ExpandPathVariables(fileName)).absoluteFilePath();
  if (kind == wkBoard)
    return OpenBoardFile(panel, path);
  // A library opened with follow-up items is not checked for a newer version.
  return ControlPanelState::OpenEditorWindow(panel, path, kind, location, !names || names->isEmpty());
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

QWidget* OpenBoardFile(cControlPanel* panel, const QString& path)
{
  delete PendingNewBoard;
  PendingNewBoard = nullptr;
  if (!PrepareBoard(panel, path))
    return nullptr;
  if (!PendingNewBoard)
    return ControlPanelState::OpenEditorWindow(panel, path, wkBoard, nullptr, false);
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
  if (!IsGuiApplication())
    return true;
  auto* window = qobject_cast<cBaseWindow*>(FindWindowForFile(path, false));
  return !window || window->MayUseFile(path);
}

bool WriteProjectWindows(std::FILE* stream, const QList<cCfgParser*>& windows)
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
  return !std::ferror(stream);
}

bool WriteProjectFile(const QString& folder)
{
  QList<cCfgParser*> windows;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (cCfgParser* window = dynamic_cast<cCfgParser*>(widget))
      windows << window;
  cFile file(ExpandPathVariables(folder) + QStringLiteral("/kelvo.epf"), "wtS");
  if (!file.stream)
    return false;
  const bool written = WriteProjectWindows(file.stream, windows);
  return file.Close() == feNone && written;
}
