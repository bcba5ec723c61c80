// The start-up state of the application object and the ordered start-up and shutdown.
#pragma once

#include "application/kelvoapp.h"
#include "dialogs/filedialog.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTranslator>
#include <QVector>
#include <memory>

class QCoreApplication;
class QWidget;
class QJsonObject;
class cHelpSystem;
class oDrawing;

namespace Application {

class cKelvoAppPrivate {
public:
  cKelvoAppPrivate(cKelvoApp& owner, int& argc, char** argv, int mode);
  virtual ~cKelvoAppPrivate();
  cKelvoAppPrivate(const cKelvoAppPrivate&) = delete;
  cKelvoAppPrivate& operator=(const cKelvoAppPrivate&) = delete;

  // The whole start-up, run inside the application object's constructor.
  void Init();

  // The mode a run gets: a requested window mode becomes the console mode when any
  // argument, the program path included, is exactly "-X".
  static int ChooseMode(int requested, int argc, char** argv);
  // Neither a display nor a platform named for the window system.
  static bool LacksDisplay();

  // Fills the icon set from "bin/icons" of the program directory; when a file is
  // missing, tells the user once which folder lacks pictures. True when complete.
  static bool LoadIconSet(const QString& programDirectory);

  cKelvoApp& q;
  int& argc;
  char** argv;
  int mode;
  bool controlPanelOpen = false;
  // The offscreen platform stands in for a display the environment does not name.
  bool offscreenForLackOfDisplay = false;
  bool fileOpenEventPending = false;
  bool startupFinished = false;
  int exitCode = 0;
  QString programFilePath;
  QString programDirectory;
  QString programName;
  QString homeDirectory;
  QTranslator programTranslator;
  QTranslator qtTranslator;
  QPointer<QWidget> splashScreen;
  std::unique_ptr<QCoreApplication> application;
  std::unique_ptr<cHelpSystem> helpSystem;
  // Console runs resolve file names too.
  FileDialogContextHandler fileDialogContexts;
  // A file the desktop asked us to open before the control panel was there.
  QString fileOpenEventName;

private:
  void CreateApplicationObject();
  void DetermineFolders();
  void RegisterResources();
  void LoadTranslations();
  void CheckIconSet();
};

// Holds file-open events of the desktop until the control panel can open them.
class cDelayedFileOpenEventFilter : public QObject {
  Q_OBJECT
public:
  explicit cDelayedFileOpenEventFilter(cKelvoAppPrivate* startup) : QObject(nullptr), startup(startup) {}
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  cKelvoAppPrivate* startup;
};

// Steps of start-up and shutdown that belong to other parts of the shell. Each does
// the least the run needs until its part is built.
// Display scaling and the web view's switches, set before the Qt application exists.
void AddWebEngineFlags();
void ApplyHighDpiSettings(cKelvoAppPrivate& startup);
void StoreHighDpiSettings(cKelvoAppPrivate& startup);
// The two switches of the per-version file: read ("true" when absent; only exactly
// "true" counts) and applied to Qt and the environment, or written back.
void ReadHighDpiSwitches(bool& hdpiScaling, bool& autoScreenScaleFactor);
void WriteHighDpiSwitches(bool hdpiScaling, bool autoScreenScaleFactor);
bool ParseCommandLine(cKelvoAppPrivate& startup, const QStringList& arguments);
bool HasCommandLine();
void DeleteCommandLine();
void LoadSettingsFiles(cKelvoAppPrivate& startup);
void SaveSettingsFiles();
void LoadOptionVariables();
// The console CAM run: true when it dealt with this command line (the device list,
// or "-X") and set the exit code.
bool RunConsoleCam(cKelvoAppPrivate& startup);
// Runs a JSON CAM job ("CAMJOB"; the job file when it exists, else the job text) or
// a legacy device on the drawing; 0 or 2, with the reasons appended to errors.
int RunCamJobFromCommandLine(const QString& device, const QString& drawingFile, const QString& jobFile,
                             const QString& jobText, const QString& outputFolder, QStringList& errors);
// Runs a parsed job on a board into the folder (the board's folder when empty): 0
// when every output was built and written; 2 when the job did not parse, when a file
// name leads out of the folder, one file would be written twice or a file would be
// replaced that the run needs (the design, the job file when given, the files of
// the open drawings: then nothing is written), or when an output could not be built
// or an error was shown while the outputs were made or ran (the others still run).
// The job's warnings go to the console.
int RunCamJob(const QJsonObject& job, oDrawing* board, const QString& outputFolder, QStringList& errors,
              const QString& jobFile = QString());
void ClearProjectDir();
QString GetProjectDir();
QString GetCommandLineDrawingFile();
// The start file of the run: the drawing file of the command line or of a file-open
// event; empty when nothing is to be opened. Selecting a project sets "Project.Dir".
QString ResolveStartFile(cKelvoAppPrivate& startup);
// The same for a name, with the projects folders (";"-separated) to look for a project
// of that name in after the working folder.
QString ResolveStartFileName(const QString& name, const QString& projectFolders);
void OpenControlPanel(cKelvoAppPrivate& startup, const QString& projectFolder, const QString& startFile);
// True when the file is open in an editor window afterwards.
bool OpenFileInControlPanel(const QString& fileName);
// Opens the start file once the event loop runs. A "-C" run without a display whose
// file does not load ends with exit code 1: its command could never run.
void OpenStartFile(const QString& fileName);
// An unattended run whose -C command has no editor window to run in, nor will get one,
// ends with a word on the console instead of waiting for somebody at the panel.
void EndStartCommandWithoutDrawing();

// Crash dumps: the old ones pruned and the dump writer installed right before the
// event loop, the writer removed right after it.
void PruneCrashDumps();
void RemoveCrashDumpHandler();

// The dump root "crash-dumps" in the application data folder, and this version's
// folder in it.
QString GetCrashDumpRoot();
QString GetCrashDumpFolder();
// What all retained dumps together may take: 20 MiB.
constexpr qint64 crashDumpBudget = 20971520;

struct cCrashDumpFile {
  QString path;
  qint64 size;
  QDateTime created;
};
// The files to delete: newest first, each is kept while the running total stays
// within the budget; the first one that does not fit and every older one go.
QStringList SelectCrashDumpsToDelete(QVector<cCrashDumpFile> files, qint64 budget);
// Applies that choice to every file below the root (all versions' folders).
void PruneCrashDumpFiles(const QString& root, qint64 budget);
// True when a tracer (a debugger) is attached to this process: its "TracerPid" in
// /proc/self/status is not 0.
bool IsDebuggerAttached();
bool IsTracedStatus(const QByteArray& status);
// Installs the dump writer for the folder; false when one is installed already.
bool InstallCrashDumpHandler(const QString& folder);
bool IsCrashDumpHandlerInstalled();

}  // namespace Application
