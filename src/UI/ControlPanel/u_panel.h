// The control panel: the program's start window, with the tree of the user's folders
// beside the previews; closing it ends the program.
#pragma once

#include "editor/basewindow.h"
#include "Document/ManagedRef.h"
#include "filelocation.h"
#include "UI/textwindow.h"

#include <QList>
#include <QMenu>
#include <QProcess>
#include <QStringList>
#include <QTimer>

#include <cstdio>

#include <memory>

class QAction;
class cPanelMain;
class cSearchBar;
class QMenu;
class QScreen;
class CommandQueue;
class cCfgParser;
class cEditorWindow;
class oDesignblock;
class oDrawing;
class oProject;

class cCamExporterInterface;
struct tCamJobRecord;

class cControlPanel : public cBaseWindow {
  Q_OBJECT
public:
  // The one control panel, created on first use.
  static cControlPanel* Instance();
  // The control panel when it exists, without creating it.
  static cControlPanel* Existing();
  ~cControlPanel() override;

  // The CAM processor window, one at a time: a new one replaces (deletes) the one kept
  // before. The kept one is null once the user closed it. Neither needs the control
  // panel to exist: editors open CAM windows without it.
  static cCamExporterInterface* CreateCamExporterInterface(const tCamJobRecord& record, QWidget* parent);
  static cCamExporterInterface* GetCamWindow();
  // Whether the file belongs to the program, so that windows open it read-only and a
  // save asks for a name of the user's own: below the program folder, or a copy below
  // the run's private temporary folder. Never for an empty path or the name of a new
  // document (U+0001 first). Needs no panel.
  static bool IsInProgramDirectories(const QString& path);

  // "Control Panel", followed by " - " and the project folder when there is one; the
  // short form is the folder's last component. The base window decorates the title.
  QString GetDocumentTitle(bool full) const override;
  // The main area with the tree and the previews.
  cPanelMain* GetMain() const { return main; }
  cSearchBar* GetSearchBar() const { return searchBar; }
  void SetSearchCanceled(bool on) { searchCanceled = on; }
  // Lets the window work between the steps of a search; true once it was stopped.
  static bool ProcessEventsAndCheckCancel();
  // Closes the current project (unless forced), then makes the folder the current
  // project ("Project.Dir") when its "kelvo.epf" reads and opens the windows its
  // sections describe; otherwise clears "Project.Dir" and returns false.
  bool OpenProject(const QString& folder, bool force);
  // Every window settles its unsaved work and closes; then no project is open. False
  // when a window refused or a project is being opened.
  bool CloseProject();
  // Writes the folder's "kelvo.epf" with a section per window, asking first when the
  // file came from another version; a folder that is gone asks whether to leave the
  // project unsaved. False tells the caller to stop.
  bool SaveProject(const QString& folder);
  // Every window is asked (mode 0 lets each ask about unsaved work, mode 1 saves
  // without asking), then the project file is saved when it saves itself or in mode
  // 1, and in mode 1 the settings too. Asked again from inside, or while a project is
  // being opened, the answer is yes at once. Exiting ends the external programs the
  // panel started.
  bool CanClose(int type, bool ask) override;
  // The panel shows no file of its own.
  bool ShowsFile(const QString& fileName) const override;
  // The lock check of the editor windows: the one that checks its pair first.
  void CheckFileLock(bool force) override;
  // The panel's own section: header, type and number.
  bool WriteSectionHeader(std::FILE* stream, const QString& label, const QString& type = QString()) override;
  QString GetProjectFolder() const;
  // The version of the project file read last (major * 256 + minor; 0 without a
  // Version line), the running release's once the file was written.
  int GetProjectFileVersion() const { return projectFileVersion; }
  void SetProjectFileVersion(int version) { projectFileVersion = version; }
  // Whether the project file is written when the project closes ("AutoSaveProject").
  bool IsAutoSaveProject() const { return autoSaveProject; }
  void SetAutoSaveProject(bool on) { autoSaveProject = on; }
  // Locks the files of the open editor windows, or unlocks them, as the setting
  // Option.FileLocking now says.
  void ApplyFileLocking();
  // The board and the schematic of the open design: the files' paths without the
  // extension must match for annotation. Null lets the drawing go.
  void SetBoard(oDrawing* board);
  void SetProjectSchematic(oDrawing* schematic);
  oProject* GetProject() const { return project.get(); }
  // Every editor window writes its pending backup when this timer fires.
  QTimer* GetBackupTimer() { return &backupTimer; }
  // Runs the backup timer with a period of that many minutes; 0 stops it. A running
  // timer of that period goes on as it is.
  void SetAutoBackupInterval(int minutes);

  // ---- The design block whose board and schematic the editor windows show
  // The panel takes the block; a block edited before is ended first.
  void BeginDesignBlockEdit(oDesignblock* block);
  oDesignblock* GetDesignBlockEdit() const { return designBlock.get(); }
  // The block being edited when the drawing is one of its drawings, else null.
  oDesignblock* FindDesignBlockEdit(const oDrawing* drawing) const;
  // The caller owns the block from now on; no block is edited.
  oDesignblock* TakeDesignBlockEdit();

signals:
  // The program's options changed; windows adapt what they show.
  void AdjustUserInterface();
  // The tree shows the path (and the second path) anew; emitted only through
  // NotifyFileChanged, which passes the flags as they came.
  void UpdateTree(const QString& path, const QString& secondPath, bool a, bool b, bool c);
  // The tree sorts again by the order in "ControlPanel.View.Sort".
  void SortTree();
  // File > New > Project: the projects entry of the tree makes the new project folder.
  void FileNewProject();

public slots:
  // File > New and File > Open: the file chooser over the folders (";"-separated) for
  // files of the extension, then the window for the file. A new file of any kind but
  // text takes "untitled" in the first folder without asking.
  // The setting key names the kind's folder list: the chooser starts in its first folder
  // and remembers the last folder per kind.
  void slotOpenWindow(bool NewFile, QString Path, QString Ext, int Flags = 0, QString SettingKey = QString());
  void slotFileNewEpf() { emit FileNewProject(); }
  void slotFileNewBoard();
  void slotFileNewSchematic();
  void slotFileNewLibrary();
  void slotFileNewDesignblock();
  void slotFileNewCam();
  void slotFileNewUlp();
  void slotFileNewScript();
  void slotFileNewText();
  void slotFileOpenBoard();
  void slotFileOpenSchematic();
  void slotFileOpenLibrary();
  void slotFileOpenDesignblock();
  void slotFileOpenCam();
  void slotFileOpenUlp();
  void slotFileOpenScript();
  void slotFileOpenText();
  // Every window saves its unsaved work without asking, and so does the project.
  void slotFileSaveAll();
  void slotFileCloseProject();
  void EmitAdjustUserInterface() { emit AdjustUserInterface(); }
  // Options > User interface: accepted, every window applies the options.
  void slotOptionsUserInterface();
  // Options > Directories: accepted, the tree builds its top-level entries anew.
  void slotOptionsDirectories();
  // Options > Backup / Locking.
  void slotOptionsBackup();
  // Options > Proxy settings and Options > Data collection.
  void slotOptionsProxySettings();
  void slotOptionsDataCollection();
  // The recent-projects menu's choice.
  void OpenRecentFile(QString Name);
  // The sort order chosen in View > Sort is stored; without an action (at start) the
  // entry of the stored order is checked and nothing is emitted.
  void slotCheckState(QAction* action = nullptr);
  // Every top-level entry is scanned again, keeping the entries and what is expanded.
  void slotFileRefreshTree();
  // Shows the search bar for the folder ("@" and a top-level entry's name, or a null
  // text for the whole tree); a search runs when the bar was shown already.
  void SearchInFolder(QString Folder);
  void SearchInFolder() { SearchInFolder(QString()); }
  // Toggles "ControlPanel.View.Extended"; every folder is shown anew.
  void slotViewExtended();
  // The window's native window moved to another screen: the high-DPI sheet above a
  // pixel ratio of 1.0, else the window sheet. Until then the window keeps the
  // application's sheet.
  void LoadDPIStyleSheet(QScreen* screen);

protected:
  // Closing the control panel ends the program: every window is asked first, and a
  // refusal keeps everything open and the program running.
  void closeEvent(QCloseEvent* event) override;

private:
  cControlPanel();
  void BuildMenus();
  // The confirmation of CanClose; exiting (the program or the project ends) also ends
  // the external programs and clears a pending QUIT, whatever the answer.
  bool ConfirmClose(int type, bool exiting);
  QString ProjectFolderList() const;
  // The setting key of that list: Project.Dir while a project is open.
  QString ProjectFolderKey() const;
  cPanelMain* main = nullptr;
  cSearchBar* searchBar = nullptr;
  bool searchCanceled = false;
  QAction* closeProjectAction = nullptr;
  int projectSwitchDepth = 0;
  bool autoSaveProject = true;
  QMenu* sortMenu = nullptr;
  std::unique_ptr<oProject> project;
  std::unique_ptr<oDesignblock> designBlock;
  QTimer backupTimer;
  int projectFileVersion = 0;
};

// Opens the file in the window its extension calls for (the table: libraries, boards,
// schematics and their sheets and modules, design blocks, library objects, CAM jobs,
// projects, design rules, and text for everything else); null for the kinds that
// open no window of the program's own, for refusals and failures, after saying why.
// A name that starts with U+0001 is a new document under the rest of the name.
// flags: fwBackground, fwReadOnly, fwReload, fwAsText. checkLocks: the window checks
// the file locks of its documents afterwards. queue: the caller's commands still
// waiting go to the window that shows the file, and a request from a window's own
// queue is that window's own wish. line: the text line to show (the value of "%L" for
// an external editor). text: a text for the program's text window. forceReload: a
// board or schematic window that shows the file takes it again.
QWidget* OpenFileWindow(cControlPanel* panel, const QString& path, unsigned flags = 0, bool checkLocks = false,
                        CommandQueue* queue = nullptr, int line = 0, const QString& text = QString(),
                        const cFileLocation& location = cFileLocation(), bool forceReload = false);
// Raised for the whole run of OpenFileWindow: the editor windows hold their queued
// commands back meanwhile.
void BeginFileOpening();
void EndFileOpening();

// Whether the board file may be opened. A missing board whose schematic exists is
// offered to be created from that schematic; on Yes the new drawing waits in
// PendingNewBoard for OpenBoardFile. False when the user declined or the creation failed.
bool PrepareBoard(cControlPanel* panel, const QString& boardPath);
// The board window for the file (relative names count from the project folder), with
// a board created from its schematic when the file is missing and the user agrees;
// null when nothing is shown. A new document opens empty under the path.
QWidget* OpenBoardFile(const QString& path, unsigned flags, CommandQueue* queue, bool forceReload);
// The one board window shows the document: an open window takes it unless it shows
// that file already (then only for its own queue or forceReload) or its user keeps
// the board it has, which is then the one shown. Null for a document of another kind
// or a refusal while a command runs.
QWidget* ShowBoardDocument(const ManagedRef& document, bool background, CommandQueue* queue, bool forceReload,
                           bool newDocument = false);
// The window gives up its board for the document unless its user keeps it.
bool ReplaceBoardDocument(cEditorWindow* window, const ManagedRef& document);
// A schematic, a sheet of one (".s3"; a bare ".s3" is the open schematic's) or a
// module sheet of the open schematic (".m2", ".mod").
QWidget* OpenSchematicFile(const QString& path, unsigned flags, CommandQueue* queue, bool forceReload);
QWidget* ShowSchematicDocument(const ManagedRef& document, unsigned flags, CommandQueue* queue, int sheet,
                               bool sheetRequest, bool moduleRequest, const QString& requested, bool forceReload);
bool ReplaceSchematicDocument(cEditorWindow* window, const ManagedRef& document, int sheet);
// True (after saying so) when the window is busy with a command and the request is
// neither a background one nor from the window's own queue; an idle window's command
// is ended.
bool RefuseWhileCommandRunning(cEditorWindow* window, const CommandQueue* queue, const QString& file, bool background);
// Loads the partner drawing (the path with the other extension) when it exists and no
// window shows it, asking first when asked to or when a window of its kind is open.
void LoadMatchingDrawing(const QString& path, const QString& otherExtension, bool ask, bool forceReload);
// The design block of the file (a new one with an empty board and schematic when the
// file does not exist) in the board and schematic windows.
QWidget* OpenDesignBlock(const QString& path);
// Takes the block; the windows give up their drawings first. A refusing window is the
// result and the block is discarded; so is a block already being edited (null).
QWidget* ShowDesignBlock(oDesignblock* block);
// Called by an editor window that stops showing a drawing of the edited design block
// (drawing: the one it shows next, null when it closes): the block edit ends, the
// other windows' drawings count as settled, and a window whose kind the next drawing
// is not closes. False when no block is edited or the block holds the drawing.
bool LeaveDesignBlockEdit(const oDrawing* drawing, QWidget* window);
// The board that PrepareBoard created and OpenBoardFile has not yet shown.
extern oDrawing* PendingNewBoard;
// Set while the partner of a drawing whose replacement the user already agreed to is
// loaded: the partner's window is not asked again.
extern bool PartnerAlreadyAsked;

// Writes the section of each window into a project file, labelled "Win_1", "Win_2", ...
// in order; a window that has nothing to keep writes nothing and takes no number.
// written, when given, gets the number of sections written.
bool WriteProjectWindows(std::FILE* stream, const QList<cCfgParser*>& windows, int* written = nullptr);
// Writes "kelvo.epf" into the folder (a safe write): the main section with the
// program's version, the globals, a section per window (the least recently activated
// first) and the desktop section that lists them.
bool WriteProjectFile(const QString& folder);
// Reads the folder's "kelvo.epf" and makes a window for each window section of its
// desktop; a window whose section fails is deleted. False when the file cannot be read;
// a file without the main section opens no windows.
bool LoadProjectFile(cControlPanel* panel, const QString& folder);

// Whether a file may be read, replaced or deleted: the window that shows it is asked as
// on closing (a modified one asks to save) and stays open either way; a refusal is
// false. True without a control panel and without a window.
bool ConfirmCloseFile(const QString& path);

// The menu File > Open > Project and its folder submenus: project folders (those that
// hold "kelvo.epf") as entries, other folders with subfolders as submenus.
class cFileOpenProjectsMenu : public QMenu {
  Q_OBJECT
public:
  // An empty folder makes the top-level menu over the projects folders.
  cFileOpenProjectsMenu(QMenu* parent, const QString& folder);
  const QString& GetFolder() const { return Folder; }

public slots:
  void OpenProject(QAction* Action);
  void TriggerUpdate() { NeedsUpdate = true; }
  void Update();

private:
  void FillProjectsMenu(QMenu* menu, const QString& folder);
  void AddProjectsSubmenu(QMenu* menu, const QString& folder);

  QString Folder;
  bool NeedsUpdate = true;
  bool Opening = false;
};

// A program the panel started; the panel ends those still running when the program
// ends.
class cProcess : public QProcess {
  Q_OBJECT
public:
  explicit cProcess(QObject* parent = nullptr);
  // Starts the program (the first entry) with the other entries as its arguments, never
  // through a shell, and waits up to 30 s for it to start; says so when it does not.
  explicit cProcess(const QStringList& command, QObject* parent = nullptr);
  ~cProcess() override;
  static const QList<cProcess*>& Running();
};

// Ends every program the panel started.
void TerminateExternalProcesses();
// The external text editor's command for the file: the setting split into the program
// and its arguments, then "%F" (the native path), "%L" (the line, at least 1) and "%C"
// (1) replaced inside each argument.
QStringList ExternalEditorCommand(const QString& setting, const QString& path, int line);
