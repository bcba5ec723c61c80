#include "u_panel.h"
#include "u_panel_main.h"

#include "Document/DocumentManager.h"
#include "library/lbrtoc.h"
#include "library/librarycache.h"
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
#include "controls/iconset.h"
#include "dialogs/filedialog.h"
#include "dialogs/optionsuserinterface.h"
#include "directories.h"
#include "u_ctrl/bannernotification.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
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
    : cBaseWindow(wkControlPanel, SvgIcons::ProjectClosed, ControlPanelState::helpTopic, true),
      project(std::make_unique<oProject>())
{
  setObjectName(QStringLiteral("ControlPanel"));
  setAttribute(Qt::WA_DeleteOnClose);
  setAttribute(Qt::WA_NativeWindow);
  // The library settings before the table of contents, which reads their records.
  MigrateManagedLibrarySettings();
  // An installation without a library cache (a build tree) has nothing to install;
  // only a cache that is there and fails is worth a message at every start.
  if (KelvoRc.GetInt(QStringLiteral("Lbr.ManagedInstallAutomatically"), 1, true) != 0 &&
      QFileInfo::exists(GetLibraryCacheDirectory())) {
    int code = 0;
    QString message;
    if (!InstallLibraryCache(code, message) && !message.isEmpty())
      ShowError(message);
  }
  main = new cPanelMain(this);
  setCentralWidget(main);
  BuildMenus();
  AddHelpEntry(TR("&Control Panel"), ControlPanelState::helpTopic);
  closeProjectAction->setEnabled(false);
  slotCheckState(nullptr);
  SetAutoBackupInterval(KelvoRc.GetInt(QStringLiteral("Option.AutoBackupInterval"), 5, true));
  // With no project open every library counts as used.
  UseLibraryLocation(true, cLibraryUniqueIdentifier());
  const QString useDefault = QStringLiteral("Directories.UseDefault");
  if (KelvoRc.GetInt(useDefault, 0, true) != 0) {
    main->GetBanner()->SetMessage(TR("Kelvo now defaults to saving your files under <b>Documents/KELVO</b>. You can "
                                     "change the default User Directory at any time under Options > Directories"),
                                  false);
    KelvoRc.Remove(useDefault);
  }
  GoogleAnalytics& analytics = GoogleAnalytics::Instance();
  analytics.PageViewWithCallback(QStringLiteral("controlpanel"), GoogleAnalytics::scStart, nullptr);
  analytics.ScreenView(QStringLiteral("controlpanel"));
  resize(900, 600);
  RestoreLayout();
  UpdateTitle();
  // The native window exists once asked for; the style sheet follows it from screen to
  // screen.
  winId();
  if (QWindow* native = windowHandle())
    connect(native, &QWindow::screenChanged, this, &cControlPanel::LoadDPIStyleSheet);
}

namespace ControlPanelState {
QAction* AddEntry(QMenu* menu, const QString& text, const QIcon& icon, const QObject* receiver, const char* slot)
{
  QAction* action = menu->addAction(text, receiver, slot);
  action->setIcon(icon);
  return action;
}
}  // namespace ControlPanelState

void cControlPanel::BuildMenus()
{
  using ControlPanelState::AddEntry;
  QMenu* file = InsertMenu(TR("&File"));
  QMenu* fileNew = file->addMenu(TR("&New"));
  // "&Project" comes first here once the tree makes new project folders.
  AddEntry(fileNew, TR("&Schematic"), SvgIcons::Sch, this, SLOT(slotFileNewSchematic()));
  AddEntry(fileNew, TR("&Board"), SvgIcons::Brd, this, SLOT(slotFileNewBoard()));
  AddEntry(fileNew, TR("&Library"), SvgIcons::Lbr, this, SLOT(slotFileNewLibrary()));
  AddEntry(fileNew, TR("&Design Block"), SvgIcons::Dbl, this, SLOT(slotFileNewDesignblock()));
  fileNew->addSeparator();
  AddEntry(fileNew, TR("CAM &Job"), SvgIcons::Cam, this, SLOT(slotFileNewCam()));
  fileNew->addSeparator();
  AddEntry(fileNew, TR("&DAZ"), SvgIcons::Ulp, this, SLOT(slotFileNewUlp()));
  AddEntry(fileNew, TR("S&cript"), SvgIcons::Scr, this, SLOT(slotFileNewScript()));
  AddEntry(fileNew, TR("&Text"), SvgIcons::Txt, this, SLOT(slotFileNewText()));
  QMenu* fileOpen = file->addMenu(TR("&Open"));
  auto* projects = new cFileOpenProjectsMenu(fileOpen, QString());
  projects->setTitle(TR("&Project"));
  projects->setIcon(SvgIcons::ProjectClosed);
  fileOpen->addMenu(projects);
  fileOpen->addSeparator();
  AddEntry(fileOpen, TR("&Schematic..."), SvgIcons::Sch, this, SLOT(slotFileOpenSchematic()));
  AddEntry(fileOpen, TR("&Board..."), SvgIcons::Brd, this, SLOT(slotFileOpenBoard()));
  AddEntry(fileOpen, TR("&Library..."), SvgIcons::Lbr, this, SLOT(slotFileOpenLibrary()));
  AddEntry(fileOpen, TR("&Design Block..."), SvgIcons::Dbl, this, SLOT(slotFileOpenDesignblock()));
  fileOpen->addSeparator();
  AddEntry(fileOpen, TR("CAM &Job..."), SvgIcons::Cam, this, SLOT(slotFileOpenCam()));
  fileOpen->addSeparator();
  AddEntry(fileOpen, TR("&DAZ..."), SvgIcons::Ulp, this, SLOT(slotFileOpenUlp()));
  AddEntry(fileOpen, TR("S&cript..."), SvgIcons::Scr, this, SLOT(slotFileOpenScript()));
  AddEntry(fileOpen, TR("&Text..."), SvgIcons::Txt, this, SLOT(slotFileOpenText()));
  file->addMenu(new cFileOpenRecentMenu(TR("Open &recent projects"), file, QStringLiteral(".epf"), this));
  file->addSeparator();
  file->addAction(TR("Save a&ll"), this, &cControlPanel::slotFileSaveAll);
  file->addSeparator();
  closeProjectAction = file->addAction(TR("&Close project"), this, &cControlPanel::slotFileCloseProject);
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

  // The directories, backup, proxy and data-collection dialogs join this menu as they
  // come.
  QMenu* options = InsertMenu(TR("&Options"));
  options->addAction(TR("&User interface..."), this, &cControlPanel::slotOptionsUserInterface);
}

void cControlPanel::slotOptionsUserInterface()
{
  cOptionsUserInterface dialog(this, nullptr);
  if (dialog.exec() == QDialog::Accepted)
    EmitAdjustUserInterface();
}

void cControlPanel::LoadDPIStyleSheet(QScreen* screen)
{
  if (screen)
    ApplyStyleSheetForPixelRatio(this, screen->devicePixelRatio());
}

cControlPanel::~cControlPanel()
{
  // The settings are written at the end of the run, which a run with a start command
  // leaves unsaved.
  SaveLayout();
  delete ControlPanelState::CamWindow().data();
  // The shared ADD dialogs are parented to editor windows that went with the panel, and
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
  const bool quitting = ProgramQuitting;
  if (!ConfirmClose(0, true)) {
    event->ignore();
    if (quitting && UnansweredQuestionCount() != unanswered)
      EndUnattendedRunUnsaved();
    else
      CheckEndOfUnattendedRun();
    return;
  }
  event->accept();
  RemoveFromWindowList();
  // The other windows go without asking again: the close was agreed to.
  CloseAllNumberedWindows();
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
  // While the new desktop is built no window is asked to close.
  ++projectSwitchDepth;
  KelvoRc.Set(QStringLiteral("Project.Dir"), isProject ? folder : QString(QLatin1String("")));
  const bool loaded = isProject && LoadProjectFile(this, folder);
  if (isProject && !loaded)
    KelvoRc.Set(QStringLiteral("Project.Dir"), QString(QLatin1String("")));
  if (loaded) {
    AddRecentFile(QStringLiteral(".epf"), folder);
    if (KelvoRc.GetInt(QStringLiteral("ControlPanel.View.AutoOpenProjectFolder"), 1) != 0) {
      const QString shown = ExpandPathVariables(folder);
      NotifyFileChanged(this, shown, shown, true, false, false);
    }
    NotifyFileChanged(this, QString(), QString(), false, false, false);
    if (closeProjectAction)
      closeProjectAction->setEnabled(true);
  }
  UpdateTitle();
  --projectSwitchDepth;
  return loaded;
}

bool cControlPanel::SaveProject(const QString& folder)
{
  if (folder.isEmpty())
    return true;
  return WriteProjectFile(folder);
}

namespace ControlPanelState {
// Confirmations running now: one that re-enters itself (a question box letting another
// close request through) does not ask again.
int confirmDepth = 0;
}  // namespace ControlPanelState

bool cControlPanel::CanClose(int type, bool ask)
{
  Q_UNUSED(ask);
  return ConfirmClose(type, false);
}

bool cControlPanel::ConfirmClose(int type, bool exiting)
{
  struct tDepth {
    tDepth() { ++ControlPanelState::confirmDepth; }
    ~tDepth() { --ControlPanelState::confirmDepth; }
  };
  if (ControlPanelState::confirmDepth > 0 || projectSwitchDepth > 0)
    return true;
  tDepth depth;
  // Mode 0 lets each window ask about its unsaved work; mode 1 saves it without asking.
  const bool ask = type == 0;
  QList<QPointer<cBaseWindow>> windows;
  for (cBaseWindow* window : cBaseWindow::GetWindowList())
    if (window != this)
      windows << window;
  bool answer = true;
  ++CloseCounter();
  for (const QPointer<cBaseWindow>& window : windows)
    if (window && !window->CanClose(type, ask)) {
      answer = false;
      break;
    }
  ++CloseCounter();
  if (answer && (autoSaveProject || type == 1))
    answer = SaveProject(GetProjectFolder());
  if (answer && type == 1)
    answer = KelvoRc.Save();
  if (answer && exiting)
    TerminateExternalProcesses();
  // A refused exit ends a pending QUIT; an agreed one keeps it until the program ends,
  // so that an unattended run ends as QUIT asked.
  if (exiting && !answer)
    ProgramQuitting = false;
  return answer;
}

bool cControlPanel::ShowsFile(const QString& fileName) const
{
  Q_UNUSED(fileName);
  return false;
}

void cControlPanel::CheckFileLock(bool force)
{
  Q_UNUSED(force);
  cEditorWindow* pair = nullptr;
  for (cBaseWindow* window : cBaseWindow::GetWindowList())
    if (auto* editor = qobject_cast<cEditorWindow*>(window); editor && editor->IsPairLockCheck()) {
      pair = editor;
      break;
    }
  if (pair)
    pair->CheckFileLock(false);
  const QList<cBaseWindow*> windows = cBaseWindow::GetWindowList();
  for (cBaseWindow* window : windows)
    if (window != this && window != pair)
      window->CheckFileLock(false);
}

bool cControlPanel::CloseProject()
{
  if (projectSwitchDepth > 0)
    return false;
  if (!ConfirmClose(0, true))
    return false;
  CloseAllNumberedWindows();
  const QString old = GetProjectFolder();
  KelvoRc.Set(QStringLiteral("Project.Dir"), QString(QLatin1String("")));
  if (!old.isEmpty())
    NotifyFileChanged(this, ExpandPathVariables(old), QString(), false, false, false);
  closeProjectAction->setEnabled(false);
  UpdateTitle();
  return true;
}

void cControlPanel::OpenRecentFile(QString Name)
{
  OpenProject(Name, false);
}

void cControlPanel::slotFileSaveAll()
{
  CanClose(1, false);
}

void cControlPanel::slotFileCloseProject()
{
  CloseProject();
}

QString cControlPanel::ProjectFolderList() const
{
  const QString folder = GetProjectFolder();
  return folder.isEmpty() ? GetProjectsDirectories() : folder;
}

void cControlPanel::slotOpenWindow(bool NewFile, QString Path, QString Ext, int Flags)
{
  QString name;
  const bool text = Flags & 16;
  if (NewFile && !text) {
    const QString first = ExpandPathVariables(Path.split(QLatin1Char(';'), Qt::SkipEmptyParts).value(0));
    name = QChar(1) + ConcatPath(first, QStringLiteral("untitled") + Ext);
  } else {
    const QString suggested = NewFile ? QString(QChar(1)) + QStringLiteral("untitled") : QString();
    if (!AskFileName(name, NewFile ? TR("New") : TR("Open"), QString(), Path, suggested, Ext, 0) || name.isEmpty())
      return;
  }
  if (!Ext.isEmpty() && GetFileExtension(name).compare(Ext, Qt::CaseInsensitive) != 0)
    name += Ext;
  const cFileLocation location;
  OpenFileWindow(this, name, Flags, 0, nullptr, 0, QString(), &location, 0);
}

void cControlPanel::slotFileNewBoard() { slotOpenWindow(true, ProjectFolderList(), QStringLiteral(".brd")); }
void cControlPanel::slotFileNewSchematic() { slotOpenWindow(true, ProjectFolderList(), QStringLiteral(".sch")); }
void cControlPanel::slotFileNewLibrary() { slotOpenWindow(true, GetLibraryDirectories(), QStringLiteral(".lbr")); }
void cControlPanel::slotFileNewDesignblock()
{
  slotOpenWindow(true, GetDesignBlockDirectories(), QStringLiteral(".dbl"));
}
void cControlPanel::slotFileNewCam() { slotOpenWindow(true, GetCamDirectories(), QStringLiteral(".cam")); }
void cControlPanel::slotFileNewUlp() { slotOpenWindow(true, GetUlpDirectories(), QStringLiteral(".ulp")); }
void cControlPanel::slotFileNewScript() { slotOpenWindow(true, GetScriptDirectories(), QStringLiteral(".scr")); }
void cControlPanel::slotFileNewText() { slotOpenWindow(true, ProjectFolderList(), QStringLiteral(".txt"), 16); }
void cControlPanel::slotFileOpenBoard() { slotOpenWindow(false, ProjectFolderList(), QStringLiteral(".brd")); }
void cControlPanel::slotFileOpenSchematic() { slotOpenWindow(false, ProjectFolderList(), QStringLiteral(".sch")); }
void cControlPanel::slotFileOpenLibrary() { slotOpenWindow(false, GetLibraryDirectories(), QStringLiteral(".lbr")); }
void cControlPanel::slotFileOpenDesignblock()
{
  slotOpenWindow(false, GetDesignBlockDirectories(), QStringLiteral(".dbl"));
}
void cControlPanel::slotFileOpenCam() { slotOpenWindow(false, GetCamDirectories(), QStringLiteral(".cam")); }
void cControlPanel::slotFileOpenUlp() { slotOpenWindow(false, GetUlpDirectories(), QStringLiteral(".ulp")); }
void cControlPanel::slotFileOpenScript() { slotOpenWindow(false, GetScriptDirectories(), QStringLiteral(".scr")); }
void cControlPanel::slotFileOpenText() { slotOpenWindow(false, ProjectFolderList(), QString(), 16); }

bool cControlPanel::WriteSectionHeader(std::FILE* stream, const QString& label, const QString& type)
{
  Q_UNUSED(type);
  return cBaseWindow::WriteSectionHeader(stream, label, QStringLiteral("Control Panel"));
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

// ---- File > Open > Project

cFileOpenProjectsMenu::cFileOpenProjectsMenu(QMenu* parent, const QString& folder) : QMenu(parent), Folder(folder)
{
  connect(this, &QMenu::aboutToShow, this, &cFileOpenProjectsMenu::Update);
  if (Folder.isEmpty()) {
    if (parent)
      connect(parent, &QMenu::aboutToShow, this, &cFileOpenProjectsMenu::TriggerUpdate);
    // The choices of the submenus arrive here as well.
    connect(this, &QMenu::triggered, this, &cFileOpenProjectsMenu::OpenProject);
  }
}

void cFileOpenProjectsMenu::Update()
{
  if (!NeedsUpdate || Opening)
    return;
  cBusyCursor busy;
  clear();
  if (!Folder.isEmpty()) {
    FillProjectsMenu(this, Folder);
  } else {
    QStringList folders;
    for (const QString& entry : KelvoRc.GetString(QStringLiteral("Directories.Epf")).split(QLatin1Char(';'))) {
      if (entry.isEmpty())
        continue;
      const QString folder = ExpandPathVariables(entry);
      bool repeated = false;
      for (const QString& earlier : folders)
        repeated = repeated || ComparePaths(earlier, folder) == 0;
      if (!repeated)
        folders << folder;
    }
    if (folders.size() == 1)
      FillProjectsMenu(this, folders.first());
    else if (folders.isEmpty())
      addAction(TR("(empty)"))->setEnabled(false);
    else
      for (const QString& folder : folders)
        AddProjectsSubmenu(this, folder);
  }
  NeedsUpdate = false;
}

void cFileOpenProjectsMenu::FillProjectsMenu(QMenu* menu, const QString& folder)
{
  const QFileInfoList entries =
      QDir(folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
  for (const QFileInfo& entry : entries) {
    if (QFileInfo::exists(entry.filePath() + QStringLiteral("/kelvo.epf"))) {
      QAction* project = menu->addAction(SvgIcons::ProjectClosed, entry.fileName());
      project->setData(entry.filePath());
    } else {
      AddProjectsSubmenu(menu, entry.filePath());
    }
  }
  if (menu->actions().isEmpty())
    menu->addAction(TR("(empty)"))->setEnabled(false);
}

void cFileOpenProjectsMenu::AddProjectsSubmenu(QMenu* menu, const QString& folder)
{
  if (QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty())
    return;
  auto* submenu = new cFileOpenProjectsMenu(menu, folder);
  submenu->setTitle(QFileInfo(folder).fileName());
  submenu->setIcon(SvgIcons::FolderClosed);
  menu->addMenu(submenu);
}

void cFileOpenProjectsMenu::OpenProject(QAction* Action)
{
  const QString folder = Action ? Action->data().toString() : QString();
  if (folder.isEmpty())
    return;
  Opening = true;
  if (cControlPanel* panel = cControlPanel::Existing())
    panel->OpenProject(folder, false);
  Opening = false;
}

// ---- External programs

namespace ControlPanelState {
QList<cProcess*>& Processes()
{
  static QList<cProcess*> processes;
  return processes;
}
}  // namespace ControlPanelState

cProcess::cProcess(QObject* parent) : QProcess(parent)
{
  ControlPanelState::Processes().append(this);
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
