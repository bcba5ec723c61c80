#include "UI/ControlPanel/u_panel.h"
#include "UI/ControlPanel/u_panel_main.h"
#include "UI/ControlPanel/u_panel_search.h"
#include "library/patterncombobox.h"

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
#include <QEventLoop>
#include <QFileInfo>
#include <QMenu>
#include <QPointer>
#include <QRect>
#include <QScreen>
#include <QWindow>

#include <memory>

namespace ControlPanelState {
// The project file version this release writes (major * 256 + minor).
int ProjectFileVersionOfThisRelease()
{
  return int(KelvoVersionMajor) * 256 + int(KelvoVersionMinor);
}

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

bool cControlPanel::IsInProgramDirectories(const QString& path)
{
  // The temporary folder is compared in canonical form: its root may be reached
  // through a link (the system's temporary folder often is one).
  return IsInProgramFolder(path) || cTempFolder::Instance().Contains(path);
}

namespace ControlPanelState {
// The manual's page about the control panel.
constexpr int helpTopic = 13;
}  // namespace ControlPanelState

cControlPanel::cControlPanel()
    : cBaseWindow(wkControlPanel, SvgIcons::ProjectClosed, ControlPanelState::helpTopic, true),
      project(std::make_unique<oProject>())
{
  setObjectName(QStringLiteral("ControlPanel"));
  projectFileVersion = ControlPanelState::ProjectFileVersionOfThisRelease();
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
  searchBar = new cSearchBar;
  addToolBar(Qt::BottomToolBarArea, searchBar);
  searchBar->setContextMenuPolicy(Qt::PreventContextMenu);
  searchBar->hide();
  searchBar->setObjectName(QStringLiteral("SearchBar"));
  main = new cPanelMain(this);
  setCentralWidget(main);
  connect(searchBar, &cSearchBar::Search, main->GetTree(), &cPanelTree::slotSearch);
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
  analytics.PageView(QStringLiteral("controlpanel"), GoogleAnalytics::scStart);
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
  AddEntry(fileNew, TR("&Project"), SvgIcons::ProjectClosed, this, SLOT(slotFileNewEpf()));
  fileNew->addSeparator();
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
  view->addAction(TR("Search in tree"), this, QOverload<>::of(&cControlPanel::SearchInFolder),
                  QKeySequence(Qt::CTRL | Qt::Key_F));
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

  QMenu* options = InsertMenu(TR("&Options"));
  options->addAction(TR("&Directories..."), this, &cControlPanel::slotOptionsDirectories);
  options->addAction(TR("&Backup / Locking..."), this, &cControlPanel::slotOptionsBackup);
  options->addAction(TR("&User interface..."), this, &cControlPanel::slotOptionsUserInterface);
  options->addAction(TR("&Proxy settings..."), this, &cControlPanel::slotOptionsProxySettings);
  options->addAction(TR("Data &collection and use..."), this, &cControlPanel::slotOptionsDataCollection);
}

bool cControlPanel::ProcessEventsAndCheckCancel()
{
  QCoreApplication::processEvents();
  cControlPanel* panel = Existing();
  return !panel || panel->searchCanceled;
}

void cControlPanel::SearchInFolder(QString Folder)
{
  searchBar->SetFolder(Folder);
  if (searchBar->isHidden()) {
    searchBar->show();
    searchBar->GetPatternBox()->setFocus(Qt::OtherFocusReason);
    return;
  }
  searchBar->slotFindAgain();
}

void cControlPanel::slotOptionsUserInterface()
{
  ShowUserInterfaceOptions(this, this, nullptr);
}

void cControlPanel::LoadDPIStyleSheet(QScreen* screen)
{
  if (screen)
    ApplyStyleSheetForPixelRatio(this, screen->devicePixelRatio());
}

cControlPanel::~cControlPanel()
{
  // A search still running stops at its next check and leaves the bar alone.
  searchCanceled = true;
  if (ControlPanelState::Panel() == this) {
    searchBar->SetWindowGone();
    ControlPanelState::Panel() = nullptr;
  }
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
  // The same period keeps its running count: a backup that is almost due stays due.
  const int period = minutes * 60000;
  if (backupTimer.isActive() && backupTimer.interval() == period)
    return;
  backupTimer.start(period);
}

namespace ControlPanelState {
// The closing analytics hit's time limit: a hit that never completes must not keep the
// program from ending; its callback comes by then at the latest.
constexpr int analyticsLimitMs = 10000;
constexpr int analyticsStepMs = 50;
}  // namespace ControlPanelState

void cControlPanel::closeEvent(QCloseEvent* event)
{
  auto pending = std::make_shared<bool>(true);
  GoogleAnalytics::Instance().PageViewWithCallback(
      QStringLiteral("controlpanel"), GoogleAnalytics::scEnd, [pending](bool) { *pending = false; },
      ControlPanelState::analyticsLimitMs);
  while (*pending) {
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
  // The drawings of a block edited before were taken out of it for their windows.
  designBlock.reset(block);
}

oDesignblock* cControlPanel::FindDesignBlockEdit(const oDrawing* drawing) const
{
  return drawing && designBlock && designBlock->HasDrawing(drawing) ? designBlock.get() : nullptr;
}

oDesignblock* cControlPanel::TakeDesignBlockEdit()
{
  return designBlock.release();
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
  if (!force && !CloseProject())
    return false;
  // While the new desktop is built no window is asked to close.
  ++projectSwitchDepth;
  KelvoRc.Set(QStringLiteral("Project.Dir"), folder);
  const bool loaded = LoadProjectFile(this, folder);
  if (loaded) {
    AddRecentFile(QStringLiteral(".epf"), folder);
    if (KelvoRc.GetInt(QStringLiteral("ControlPanel.View.AutoOpenProjectFolder"), 1, true) != 0) {
      const QString shown = ExpandPathVariables(folder);
      NotifyFileChanged(this, shown, shown, true, false, false);
    }
    NotifyFileChanged(this, QString(), QString(), false, false, false);
    if (closeProjectAction)
      closeProjectAction->setEnabled(true);
  } else {
    KelvoRc.Set(QStringLiteral("Project.Dir"), QString(QLatin1String("")));
  }
  UpdateTitle();
  --projectSwitchDepth;
  if (loaded) {
    CheckFileLock(false);
    for (cBaseWindow* window : cBaseWindow::GetWindowList())
      if (auto* editor = qobject_cast<cEditorWindow*>(window))
        editor->SetPairLockCheck(false);
  }
  return loaded;
}

bool cControlPanel::SaveProject(const QString& folder)
{
  if (folder.isEmpty())
    return true;
  cBusyCursor busy;
  const QString expanded = ExpandPathVariables(folder);
  if (!QFileInfo(expanded).isDir())
    return ShowMessage(mkWarning | mbYes | mbNo,
                       TR("The directory\n%1\nno longer exists!\n\nOk to leave this project without saving it?")
                           .arg(QDir::toNativeSeparators(expanded))) == mbYes;
  if (projectFileVersion != ControlPanelState::ProjectFileVersionOfThisRelease()) {
    const int answer = ShowMessage(mkWarning | mbYes | mbNo | mbCancel,
                                   TR("Overwrite project file 'kelvo.epf' from different version of Kelvo?"));
    if (answer == mbNo)
      return true;
    if (answer != mbYes)
      return false;
  }
  if (WriteProjectFile(folder))
    return true;
  return ShowMessage(mkError | mbOk | mbCancel, TR("Can't save project file!")) == mbOk;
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

QString cControlPanel::ProjectFolderKey() const
{
  return GetProjectFolder().isEmpty() ? QStringLiteral("Directories.Epf") : QStringLiteral("Project.Dir");
}

void cControlPanel::slotOpenWindow(bool NewFile, QString Path, QString Ext, int Flags, QString SettingKey)
{
  QString name;
  const bool text = Flags & fwAsText;
  if (NewFile && !text) {
    const QString first = ExpandPathVariables(Path.split(QLatin1Char(';'), Qt::SkipEmptyParts).value(0));
    // The mark leads the file's name: the folder is a real one.
    name = QDir(first).filePath(QChar(1) + QStringLiteral("untitled") + Ext);
  } else {
    const QString suggested = NewFile ? QString(QChar(1)) + QStringLiteral("untitled") : QString();
    // The open flags go to the chooser as they are: as-text is its show-dialog flag. The
    // setting key gives each kind its own start folder, the first of its list, and its
    // own memory of the last folder chosen.
    if (!AskFileName(name, NewFile ? TR("New") : TR("Open"), SettingKey, Path, suggested, Ext, Flags) ||
        name.isEmpty())
      return;
  }
  if (!Ext.isEmpty() && GetFileExtension(name).compare(Ext, Qt::CaseInsensitive) != 0)
    name += Ext;
  // Opened files have their locks checked; new ones have no file yet.
  OpenFileWindow(this, name, unsigned(Flags), !NewFile);
}

void cControlPanel::slotFileNewBoard()
{
  slotOpenWindow(true, ProjectFolderList(), QStringLiteral(".brd"), 0, ProjectFolderKey());
}
void cControlPanel::slotFileNewSchematic()
{
  slotOpenWindow(true, ProjectFolderList(), QStringLiteral(".sch"), 0, ProjectFolderKey());
}
void cControlPanel::slotFileNewLibrary()
{
  slotOpenWindow(true, GetLibraryDirectories(), QStringLiteral(".lbr"), 0, QStringLiteral("Directories.Lbr"));
}
void cControlPanel::slotFileNewDesignblock()
{
  slotOpenWindow(true, GetDesignBlockDirectories(), QStringLiteral(".dbl"), 0, QStringLiteral("Directories.Dbl"));
}
void cControlPanel::slotFileNewCam()
{
  slotOpenWindow(true, GetCamDirectories(), QStringLiteral(".cam"), 0, QStringLiteral("Directories.Cam"));
}
void cControlPanel::slotFileNewUlp()
{
  slotOpenWindow(true, GetUlpDirectories(), QStringLiteral(".ulp"), 0, QStringLiteral("Directories.Ulp"));
}
void cControlPanel::slotFileNewScript()
{
  slotOpenWindow(true, GetScriptDirectories(), QStringLiteral(".scr"), 0, QStringLiteral("Directories.Scr"));
}
void cControlPanel::slotFileNewText()
{
  slotOpenWindow(true, ProjectFolderList(), QStringLiteral(".txt"), fwAsText, ProjectFolderKey());
}
void cControlPanel::slotFileOpenBoard()
{
  slotOpenWindow(false, ProjectFolderList(), QStringLiteral(".brd"), 0, ProjectFolderKey());
}
void cControlPanel::slotFileOpenSchematic()
{
  slotOpenWindow(false, ProjectFolderList(), QStringLiteral(".sch"), 0, ProjectFolderKey());
}
void cControlPanel::slotFileOpenLibrary()
{
  slotOpenWindow(false, GetLibraryDirectories(), QStringLiteral(".lbr"), 0, QStringLiteral("Directories.Lbr"));
}
void cControlPanel::slotFileOpenDesignblock()
{
  slotOpenWindow(false, GetDesignBlockDirectories(), QStringLiteral(".dbl"), 0, QStringLiteral("Directories.Dbl"));
}
void cControlPanel::slotFileOpenCam()
{
  slotOpenWindow(false, GetCamDirectories(), QStringLiteral(".cam"), 0, QStringLiteral("Directories.Cam"));
}
void cControlPanel::slotFileOpenUlp()
{
  slotOpenWindow(false, GetUlpDirectories(), QStringLiteral(".ulp"), 0, QStringLiteral("Directories.Ulp"));
}
void cControlPanel::slotFileOpenScript()
{
  slotOpenWindow(false, GetScriptDirectories(), QStringLiteral(".scr"), 0, QStringLiteral("Directories.Scr"));
}
void cControlPanel::slotFileOpenText()
{
  slotOpenWindow(false, ProjectFolderList(), QString(), fwAsText, ProjectFolderKey());
}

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
// A board or schematic shown in its window joins the panel's project until the window
// closes (or, closed without a close event, goes), unless it belongs to another pair
// already.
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
  // Closed while it was built (the program ended while the project came back): it
  // goes once this has returned, and nothing may show it again.
  if (!window->IsOpen())
    return;
  window->ShowRestored();
  if (editor) {
    const int kind = editor->GetWindowKind();
    if (kind == wkBoard || kind == wkSchematic)
      JoinProject(panel, editor, kind);
    else if (kind == wkLibrary)
      editor->slotRefreshEditorWindowCoreLists();
  }
}
}  // namespace ControlPanelState

namespace ControlPanelState {
// A text value of the project file: in double quotes, a quote inside after a backslash.
QString Quoted(const QString& text)
{
  QString escaped = text;
  escaped.replace(QLatin1String("\""), QLatin1String("\\\""));
  return QLatin1Char('"') + escaped + QLatin1Char('"');
}

// A used library's line: a managed one by its URN, a file inside the project folder
// relative to it, any other file by its clean absolute path.
QString UsedLibraryLine(const cLibraryUniqueIdentifier& library, const QString& projectFolder)
{
  if (library.IsManaged())
    return QStringLiteral("UsedLibraryUrn=%1\n").arg(Quoted(library.GetUrn()));
  const QString path = QDir::cleanPath(QDir::fromNativeSeparators(library.GetFilePath()));
  const QString prefix = QDir::cleanPath(QDir::fromNativeSeparators(projectFolder)) + QLatin1Char('/');
  // A prefix that matches only when letter case is ignored names the project folder only
  // where the file system ignores it too: on one that does not, "proj" beside "Proj" is
  // another folder, and a relative name would lead into the project instead.
  const auto sameFolder = [&path, &prefix] {
    const QString folder = QFileInfo(prefix.chopped(1)).canonicalFilePath();
    return !folder.isEmpty() && QFileInfo(path.left(prefix.size() - 1)).canonicalFilePath() == folder;
  };
  const bool inProject = !projectFolder.isEmpty() && path.startsWith(prefix, Qt::CaseInsensitive) &&
                         (path.startsWith(prefix, Qt::CaseSensitive) || sameFolder());
  if (inProject)
    return QStringLiteral("UsedLibrary=%1\n").arg(Quoted(path.mid(prefix.size())));
  return QStringLiteral("UsedLibrary=%1\n").arg(Quoted(path));
}
}  // namespace ControlPanelState

bool WriteProjectFile(const QString& folder)
{
  using namespace ControlPanelState;
  cControlPanel* panel = cControlPanel::Existing();
  const QString expanded = ExpandPathVariables(folder);
  cFile file(expanded + QStringLiteral("/kelvo.epf"), "wtS");
  if (!file.stream)
    return false;
  std::FILE* stream = file.stream;
  WriteText(stream, QStringLiteral("[%1]\n").arg(MainLabel));
  WriteText(stream, QString::asprintf("Version=\"%02u %02u %02u\"\n", unsigned(KelvoVersionMajor),
                                      unsigned(KelvoVersionMinor), unsigned(KelvoVersionPatch)));
  // The system the file was written on; the reader ignores it.
  WriteText(stream, QStringLiteral("Platform=\"Linux\"\nGlobals=\"%1\"\nDesktop=\"%2\"\n").arg(GlobalsLabel, DesktopLabel));
  WriteText(stream, QStringLiteral("\n[%1]\nAutoSaveProject=%2\n")
                        .arg(GlobalsLabel)
                        .arg(!panel || panel->IsAutoSaveProject() ? 1 : 0));
  for (const cLibraryUniqueIdentifier& library : GetLibrariesInUse())
    WriteText(stream, UsedLibraryLine(library, expanded));
  int sections = 0;
  const bool written = WriteProjectWindows(stream, ProjectWindows(), &sections);
  const QRect desktop = QApplication::primaryScreen() ? QApplication::primaryScreen()->virtualGeometry() : QRect();
  WriteText(stream, QStringLiteral("\n[%1]\nScreen=\"%2 %3\"\n").arg(DesktopLabel).arg(desktop.width()).arg(desktop.height()));
  for (int i = 1; i <= sections; ++i)
    WriteText(stream, QStringLiteral("Window=\"Win_%1\"\n").arg(i));
  const bool closed = file.Close() == feNone;
  if (panel && closed && written)
    panel->SetProjectFileVersion(ProjectFileVersionOfThisRelease());
  return closed && written;
}

namespace ControlPanelState {
// The globals section: whether the project saves itself, and the libraries in use. The
// first library line puts every library out of use; a section without one leaves the
// use as it was.
void ReadGlobals(cControlPanel* panel, cCfgParser& reader, const QString& folder)
{
  QString name, value, index;
  bool firstLibrary = true;
  while (reader.ReadParameterLine(name, value, index) == 1) {
    if (name == QLatin1String("AUTOSAVEPROJECT")) {
      panel->SetAutoSaveProject(value.trimmed().toInt() != 0);
    } else if (name == QLatin1String("USEDLIBRARY") || name == QLatin1String("USEDLIBRARYURN")) {
      if (firstLibrary)
        UseLibraryLocation(false, cLibraryUniqueIdentifier());
      firstLibrary = false;
      if (name == QLatin1String("USEDLIBRARY"))
        UseLibraryFile(true, QDir::cleanPath(QDir(folder).absoluteFilePath(value)));
      else
        UseLibraryLocation(true, cLibraryUniqueIdentifier(value, -1, 0, QString()));
    }
  }
}
}  // namespace ControlPanelState

bool LoadProjectFile(cControlPanel* panel, const QString& folder)
{
  using namespace ControlPanelState;
  if (!panel || folder.isEmpty())
    return false;
  cBusyCursor busy;
  const QString expanded = ExpandPathVariables(folder);
  const QString path = MakeAbsolutePath(QStringLiteral("kelvo.epf"), expanded);
  std::FILE* stream = OpenStream(path, "rb");
  if (!stream)
    return false;
  cCfgParser reader(stream, path);
  // Without the main section the folder is no project.
  if (!reader.SeekLabel(MainLabel, false)) {
    std::fclose(stream);
    return false;
  }
  panel->SetProjectFileVersion(0);
  QString globals;
  QString desktop;
  QString name, value, index;
  int result;
  while ((result = reader.ReadParameterLine(name, value, index)) == 1) {
    if (name == QLatin1String("VERSION")) {
      const QStringList parts = value.split(QLatin1Char(' '), Qt::SkipEmptyParts);
      panel->SetProjectFileVersion(parts.value(0).toInt() * 256 + parts.value(1).toInt());
    } else if (name == QLatin1String("GLOBALS")) {
      globals = value;
    } else if (name == QLatin1String("DESKTOP")) {
      desktop = value;
    }
  }
  if (result != 0) {
    std::fclose(stream);
    return false;
  }
  if (!globals.isEmpty() && reader.SeekLabel(globals, true))
    ReadGlobals(panel, reader, expanded);
  QStringList labels;
  if (!desktop.isEmpty() && reader.SeekLabel(desktop, true))
    while (reader.ReadParameterLine(name, value, index) == 1) {
      if (name == QLatin1String("WINDOW")) {
        labels << value;
      } else if (name == QLatin1String("SCREEN")) {
        const QStringList parts = value.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const QSize size(parts.value(0).toInt(), parts.value(1).toInt());
        if (size.width() > 0 && size.height() > 0)
          SetStoredScreenSize(size);
      }
    }
  // Each window reads its own section; the list is read whole first, since the
  // windows move the reader about in the file.
  for (const QString& label : labels)
    ReadWindowSection(panel, reader, label);
  std::fclose(stream);
  // The partner of a lone board or schematic comes along, after asking.
  auto* board = qobject_cast<cEditorWindow*>(FindWindowForFile(QStringLiteral(".brd"), false));
  auto* schematic = qobject_cast<cEditorWindow*>(FindWindowForFile(QStringLiteral(".sch"), false));
  if ((board != nullptr) != (schematic != nullptr)) {
    cEditorWindow* lone = board ? board : schematic;
    if (lone->GetDrawing())
      LoadMatchingDrawing(lone->GetDrawing()->GetFilePath(), board ? QStringLiteral(".sch") : QStringLiteral(".brd"),
                          true, false);
  } else if (board && schematic && schematic->GetDrawing() &&
             board->ShowsFile(ReplaceFileExtension(schematic->GetDrawing()->GetFilePath(), QStringLiteral(".brd")))) {
    schematic->SetPairLockCheck(true);
  }
  return true;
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

