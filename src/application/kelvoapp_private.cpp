#include "application/kelvoapp_private.h"

#include "application/kelvosplashscreen.h"
#include "application/proxystyle.h"
#include "application/version.h"
#include "autorouter/arstruct.h"
#include "cam_ui/builder/camoutputpath.h"
#include "cam_ui/processor/drillcollector.h"
#include "dialogs/filedialog.h"
#include "model/o_drawin.h"
#include "operations/async/transactionmanager.h"
#include "output/camjob.h"
#include "output/jsonloader.h"
#include "output/plotting.h"
#include "operations/async/updatemanagedfoldersinformation.h"
#include "UI/ControlPanel/u_panel.h"

#include "controls/iconset.h"
#include "controls/uiresources.h"
#include "cstools.h"
#include "output/drillsymbols.h"
#include "editor/basewindow.h"
#include "editor/currentwindow.h"
#include "editor/editorwindow.h"
#include "editor/palettes.h"
#include "files.h"
#include "help.h"
#include "kelvoassert.h"
#include "kelvoopt.h"
#include "kelvorc.h"
#include "languages.h"
#include "messages.h"
#include "optionvariables.h"
#include "webapi/contentserver.h"
#include "webapi/webapi.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QHash>
#include <QFileOpenEvent>
#include <QLibraryInfo>
#include <QTimer>
#include <QWidget>

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonObject>
#include <QSettings>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <csignal>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

// The resource bundles are registered by the library when it is loaded; start-up
// registers them once more, which is harmless, so that a bundle dropped meanwhile is
// back. The registration functions live outside every namespace.
static void RegisterResourceBundles()
{
  // Fly-outs, simulation page, CAM, style sheets, web pages; the compiled-in fonts
  // belong to the CAM and style sheet bundles.
  Q_INIT_RESOURCE(flyouts);
  Q_INIT_RESOURCE(sim_ui);
  Q_INIT_RESOURCE(sim_ui_vendor);
  Q_INIT_RESOURCE(cam);
  Q_INIT_RESOURCE(fonts);
  Q_INIT_RESOURCE(qss);
  Q_INIT_RESOURCE(webpages);
}

namespace Application {

namespace KelvoAppState {
cKelvoApp* singleton = nullptr;
}
using KelvoAppState::singleton;

cKelvoApp* GetApplicationObject()
{
  return singleton;
}

cKelvoAppPrivate::cKelvoAppPrivate(cKelvoApp& owner, int& argc, char** argv, int mode)
    : q(owner), argc(argc), argv(argv), mode(mode)
{
  KELVO_ASSERT(singleton == nullptr);
  singleton = &q;
}

int cKelvoAppPrivate::ChooseMode(int requested, int argc, char** argv)
{
  if (requested != amGui)
    return requested;
  for (int i = 0; i < argc; ++i)
    if (argv[i] && std::strcmp(argv[i], "-X") == 0)
      return amConsole;
  return requested;
}

void cKelvoAppPrivate::Init()
{
  // Job files hold the router's records as they lie in memory: a build whose records
  // differ from that layout must not read or write one.
  CheckAutorouterRecordSizes();
  mode = ChooseMode(mode, argc, argv);
  if (mode != amHosted) {
    // A write beyond the file size limit fails as on a full disk and is reported as
    // such, with the temporary file removed, instead of ending the program and every
    // window's unsaved changes with it.
    std::signal(SIGXFSZ, SIG_IGN);
    CreateApplicationObject();
    SetUnattendedRun(!CanShowWindows());
  }
  DetermineFolders();
  RegisterResources();
  LoadTranslations();
  if (mode != amConsole)
    CheckIconSet();
  if (mode != amHosted)
    std::setlocale(LC_NUMERIC, "C");

  const QStringList arguments = mode == amHosted ? QStringList() : QCoreApplication::arguments();
  if (!ParseCommandLine(*this, arguments)) {
    startupFinished = true;
    exitCode = 2;
    return;
  }
  if (offscreenForLackOfDisplay && !HasStartCommand()) {
    WriteOnConsole(TR("No display to show the windows on: DISPLAY is not set. Use -C for commands or -X for a "
                      "CAM job without windows, or run the program under xvfb-run."));
    startupFinished = true;
    exitCode = 1;
    return;
  }
  helpSystem.reset(new cHelpSystem);
  LoadSettingsFiles(*this);
  LoadOptionVariables();
  if (mode == amGui)
    InstallApplicationStyle(*this);
  QCoreApplication::processEvents();
  if (mode != amHosted && RunConsoleCam(*this)) {
    startupFinished = true;
    return;
  }
  LoadPalettes();
  cUiResourcesTools::Instance();
  cWebAPI::Instance();
  if (HasStartCommand() || fileOpenEventPending)
    ClearProjectDir();
  const QString startFile = ResolveStartFile(*this);
  if (mode == amGui)
    splashScreen = ShowSplashScreen();
  cContentServer::ApplyProxySettings();
  if (mode != amHosted) {
    OpenControlPanel(*this, GetProjectDir(), startFile);
    if (splashScreen)
      splashScreen->close();
  }
}

bool cKelvoAppPrivate::LacksDisplay()
{
  return qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
         qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

namespace OffscreenNotes {
QtMessageHandler previous = nullptr;

// The offscreen platform says of every window that it cannot do what a window system
// does (raise it, size it by its hints): true for each window of a run without a
// display, and nothing its user can act on, so it would bury what the run does say.
void Filter(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
  if (type == QtWarningMsg && message.startsWith(QLatin1String("This plugin does not support ")))
    return;
  if (previous)
    previous(type, context, message);
  else
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}
}  // namespace OffscreenNotes

void cKelvoAppPrivate::CreateApplicationObject()
{
  // On a machine without a desktop the window system would end the run at once, before
  // the command line is read: a -C command (often a script's step), the usage and the
  // command line's errors need no screen. A run that needs one ends once it is known.
  if (mode == amGui && LacksDisplay()) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    offscreenForLackOfDisplay = true;
  }
  AddWebEngineFlags();
  ApplyHighDpiSettings(*this);
  std::setlocale(LC_NUMERIC, "C");
  if (mode == amConsole)
    application.reset(new QCoreApplication(argc, argv));
  else
    application.reset(new QApplication(argc, argv));
  if (mode != amConsole && QGuiApplication::platformName() == QLatin1String("offscreen"))
    OffscreenNotes::previous = qInstallMessageHandler(OffscreenNotes::Filter);
  QCoreApplication::setApplicationName(QStringLiteral("Kelvo"));
  if (mode == amGui)
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
  cKelvoApp::UseUtf8ForLocalText();
  auto* filter = new cDelayedFileOpenEventFilter(this);
  filter->setParent(application.get());
  application->installEventFilter(filter);
}

void cKelvoAppPrivate::DetermineFolders()
{
  programFilePath = QCoreApplication::applicationFilePath();
  programName = QFileInfo(GetFileNamePart(programFilePath)).completeBaseName();
  programDirectory = ResolveLink(GetDirectoryPart(programFilePath));
  homeDirectory = ResolveLink(GetUserHomeFolder(programDirectory));
}

void cKelvoAppPrivate::RegisterResources()
{
  RegisterResourceBundles();
}

void cKelvoAppPrivate::LoadTranslations()
{
  const QString language = GetUiLanguage();
  QCoreApplication* app = QCoreApplication::instance();
  if (programTranslator.load(QStringLiteral("kelvo_") + language, programDirectory + QStringLiteral("/bin")) && app)
    QCoreApplication::installTranslator(&programTranslator);
  if (qtTranslator.load(QStringLiteral("qt_") + language, QLibraryInfo::location(QLibraryInfo::TranslationsPath)) &&
      app)
    QCoreApplication::installTranslator(&qtTranslator);
}

void cKelvoAppPrivate::CheckIconSet()
{
  LoadIconSet(programDirectory);
}

bool cKelvoAppPrivate::LoadIconSet(const QString& programDirectory)
{
  if (LoadSvgIcons(programDirectory))
    return true;
  // The program goes on: controls whose picture is missing show none.
  ShowError(TR("Could not load the full set of SVG icons from\n'%1'.\nSubstitutes are taken from the "
               "non-scalable 'Classic icons'.")
              .arg(programDirectory + QStringLiteral("/bin/icons/")));
  return false;
}

cKelvoAppPrivate::~cKelvoAppPrivate()
{
  if (HasCommandLine() && !HasStartCommand())
    SaveSettingsFiles();
  StoreHighDpiSettings(*this);
  DeleteCommandLine();
  // The control panel removes the program's temporary folder when it closes; until it
  // does, the last thing a run does is the same.
  cTempFolder::Instance().Remove();
  if (KELVO_ASSERT(singleton))
    singleton = nullptr;
  helpSystem.reset();
  application.reset();
  splashScreen.clear();
}

bool cDelayedFileOpenEventFilter::eventFilter(QObject* watched, QEvent* event)
{
  if (event->type() != QEvent::FileOpen)
    return QObject::eventFilter(watched, event);
  const QString file = static_cast<QFileOpenEvent*>(event)->file();
  if (startup->controlPanelOpen) {
    OpenFileInControlPanel(file);
  } else {
    startup->fileOpenEventName = file;
    startup->fileOpenEventPending = true;
  }
  return true;
}

int cKelvoApp::Execute()
{
  if (!d->application) {
    qWarning("Called Application::cKelvoApp::Execute but no Qt application object was created!");
    return 255;
  }
  if (d->startupFinished)
    return d->exitCode;
  PruneCrashDumps();
  // TEST ONLY: process tests start the whole program and must not wait for a user.
  // With KELVO_TEST_CLOSE_WINDOWS_MS set, the visible windows are listed on standard
  // error and closed that many milliseconds after the loop started, as a user closing
  // them would.
  const int closeAfter = GetEnvironmentInt(QStringLiteral("KELVO_TEST_CLOSE_WINDOWS_MS"), -1);
  if (closeAfter >= 0 && IsGuiApplication())
    QTimer::singleShot(closeAfter, d->application.get(), [] {
      for (const QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible())
          std::fprintf(stderr, "visible window: %s\n", qUtf8Printable(window->windowTitle()));
      QApplication::closeAllWindows();
    });
  // TEST ONLY: with KELVO_TEST_EVERY_REPORT_PROCESSES_EVENTS=1 every report of a long
  // operation lets pending events through, so that a close above meets a window that is
  // still being built for sure, not only on a slow machine.
  if (GetEnvironmentInt(QStringLiteral("KELVO_TEST_EVERY_REPORT_PROCESSES_EVENTS"), 0) == 1)
    SetEveryReportProcessesEvents(true);
  d->exitCode = QCoreApplication::exec();
  // A save that failed said so on the console; the exit code says so to the caller.
  if (d->exitCode == 0 && UnattendedRunFailed())
    d->exitCode = 1;
  // A run that ends with unsaved changes (a QUIT that nobody confirmed) keeps its
  // drawings to the end: their locks go now, or the next run would find them taken.
  cLockFile::RemoveCreatedLocks();
  d->helpSystem.reset();
  RemoveCrashDumpHandler();
  return d->exitCode;
}

// ---------------------------------------------------------------------------------
// Steps of start-up and shutdown that other parts of the shell fill in. Until they
// do, each does the least a run needs: nothing is read or written, the command line
// is accepted as it is, and no window opens.
// ---------------------------------------------------------------------------------

// The command line: the arguments (none when hosted, so every option keeps its
// default) parsed into the process-wide command-line object with the program banner,
// the name "kelvo", the usage tail "[filename [layer...]]" and the options variable
// "KELVO"; false when they were rejected or the usage was asked for (the parser has
// written its messages).
bool ParseCommandLine(cKelvoAppPrivate& startup, const QStringList& arguments)
{
  Q_UNUSED(startup);
  delete GetArgsKelvo();
  cArgsKelvo* args = new cArgsKelvo(GetProgramBanner(), QStringLiteral("kelvo"), arguments,
                                    QStringLiteral("[filename [layer...]]"), QStringLiteral("KELVO"));
  SetArgsKelvo(args);
  const bool ok = args->Parse();
  // Messages of a run without windows are neither printed nor asked with -N.
  SetNoPrompts(args->noPrompts);
  return ok;
}

bool HasCommandLine()
{
  return GetArgsKelvo() != nullptr;
}

void DeleteCommandLine()
{
  delete GetArgsKelvo();
  SetArgsKelvo(nullptr);
}

// The settings files, read into the settings store with the user file named by "-U",
// and written back at the end of a run.
void LoadSettingsFiles(cKelvoAppPrivate& startup)
{
  Q_UNUSED(startup);
  const cArgsKelvo* args = GetArgsKelvo();
  LoadSettings(args ? args->userSettingsFile : QString());
}

void SaveSettingsFiles()
{
  KelvoRc.Save();
}

// The display and editing option variables and the drill symbols, from the settings.
void LoadOptionVariables()
{
  ::LoadOptionVariables();
  LoadDrillSymbols();
}

// The drawing file of the command line (its first positional argument).
QString GetCommandLineDrawingFile()
{
  const cArgsKelvo* args = GetArgsKelvo();
  return args ? args->drawingFile : QString();
}


// "Project.Dir" of the settings store. Cleared (and the store marked changed) when
// the run was started for a command or a file, so that the control panel does not
// open the last project over it.
void ClearProjectDir()
{
  KelvoRc.Set(QStringLiteral("Project.Dir"), QStringLiteral(""));
}

QString GetProjectDir()
{
  return KelvoRc.GetString(QStringLiteral("Project.Dir"));
}

// ---------------------------------------------------------------------------------
// The console CAM run: a JSON CAM job or a legacy device on a drawing, without
// windows, ending the program with its exit code.
// ---------------------------------------------------------------------------------

bool RunConsoleCam(cKelvoAppPrivate& startup)
{
  const cArgsKelvo* args = GetArgsKelvo();
  if (!args)
    return false;
  if (ListPlotDevices()) {
    startup.exitCode = 2;
    return true;
  }
  if (!args->executeCamProcessor)
    return false;
  const cPlotParameters& parameters = args->plotParameters;
  QStringList errors;
  startup.exitCode = RunCamJobFromCommandLine(parameters.device, args->drawingFile, parameters.gerberX2ConfigurationFile,
                                              parameters.gerberX2Configuration, parameters.outputFile, errors);
  if (startup.exitCode != 0 && !errors.isEmpty())
    ShowError(errors.join(QLatin1Char('\n')));
  return true;
}

int RunCamJobFromCommandLine(const QString& device, const QString& drawingFile, const QString& jobFile,
                             const QString& jobText, const QString& outputFolder, QStringList& errors)
{
  if (device != QLatin1String("CAMJOB"))
    return RunLegacyDevice();
  cJsonLoader loader;
  QFile file(jobFile);
  if (!jobFile.isEmpty() && file.exists())
    loader.LoadFile(file);
  else
    loader.Parse(jobText);
  if (!loader.IsValid()) {
    errors.append(TR("error while loading JSON: "));
    errors.append(loader.GetErrors().join(QLatin1Char('\n')));
    return 2;
  }
  // An empty folder is the working folder, which exists. A missing one is made, as a
  // shell user expects of an output option, once the board has loaded; something else
  // of that name is in the way.
  const QFileInfo output(outputFolder);
  if (!outputFolder.isEmpty() && output.exists() && !output.isDir()) {
    errors.append(TR("Output dir doesn't exist."));
    return 2;
  }
  const std::unique_ptr<oDrawing> drawing(OpenDrawingFile(ExpandPathVariables(drawingFile), 1, 0));
  if (!drawing) {
    errors.append(TR("Invalid board"));
    return 2;
  }
  // The outermost folder this run makes, so that a run that fails leaves none of them
  // behind empty.
  QString made;
  if (!outputFolder.isEmpty() && !output.exists()) {
    QString missing = output.absoluteFilePath();
    for (QString parent = QFileInfo(missing).absolutePath(); parent != missing && !QFileInfo::exists(parent);
         parent = QFileInfo(parent).absolutePath())
      missing = parent;
    if (!QDir().mkpath(output.absoluteFilePath())) {
      errors.append(TR("Output dir doesn't exist."));
      return 2;
    }
    made = missing;
  }
  const int result = RunCamJob(loader.GetRootObject(), drawing.get(), outputFolder, errors,
                               !jobFile.isEmpty() && file.exists() ? jobFile : QString());
  if (result != 0 && !made.isEmpty() &&
      !QDirIterator(made, QDir::Files | QDir::System | QDir::Hidden, QDirIterator::Subdirectories).hasNext())
    QDir(made).removeRecursively();
  return result;
}

namespace ConsoleCamRun {
// What a parser's errors gained after the parse; all of them when it said anew.
QStringList AddedTexts(const QStringList& before, const QStringList& after)
{
  if (after.mid(0, before.size()) == before)
    return after.mid(before.size());
  return after;
}
}  // namespace ConsoleCamRun

int RunCamJob(const QJsonObject& job, oDrawing* board, const QString& outputFolder, QStringList& errors,
              const QString& jobFile)
{
  // A relative folder is the working folder's: the user program of a bill of materials
  // would read it against a folder of its own.
  const QString folder =
    outputFolder.isEmpty() ? GetDirectoryPart(board->GetFilePath()) : QFileInfo(outputFolder).absoluteFilePath();
  // Nothing edits the board from the job's check to the end of its run: the holes the
  // check collects serve the drill files too.
  const cKeptDrillsScope keptDrills;
  cCamJob camJob;
  camJob.SetBoard(board);
  camJob.SetOutputDirectory(folder);
  const bool parsed = camJob.Parse(job);
  // What the job window would show beside its outputs: on the console, before the
  // run's own texts.
  QStringList warnings;
  for (const JSONParser::CAMJobParserWarning& warning : camJob.GetWarnings())
    if (!warning.text.isEmpty())
      warnings << TR("Warning: %1").arg(warning.text);
  if (!warnings.isEmpty())
    WriteOnConsole(warnings.join(QLatin1Char('\n')));
  if (!parsed) {
    errors.append(camJob.GetErrors());
    return 2;
  }
  // The exporters say themselves what went wrong, also while they are made; that they
  // did decides the exit code.
  cErrorRecorder shownErrors;
  // The job's files are its output: no progress of the user program of a bill of
  // materials among what the run prints.
  const ConsoleProgressQuiet quiet;
  // A file name that leads out of the output folder refuses the whole job: the job
  // comes from outside, and nothing of it is written.
  CamOutputPath::cRefusedNames refusedNames;
  // A parse that succeeded can still fail to build: such an output adds its reasons
  // or hands no exporter, and the run must not then end as a success.
  bool buildFailed = false;
  cCamExporterRunner runner;
  for (const auto& output : camJob.GetOutputParsers()) {
    const QStringList before = output->GetErrors();
    const std::vector<std::shared_ptr<CamExporter::ICamExporter>> made = output->CreateExporters();
    const QStringList after = output->GetErrors();
    if (after != before) {
      buildFailed = true;
      errors.append(ConsoleCamRun::AddedTexts(before, after));
    }
    for (const auto& exporter : made)
      if (!exporter)
        buildFailed = true;
    runner.AddExporters(made);
  }
  if (!refusedNames.IsEmpty())
    return 2;
  // Every builder names its files through the one check; what an exporter reports it
  // will write is checked again before a folder is made.
  const QStringList outside = CamOutputPath::FilesOutside(folder, runner.GetOutputFiles());
  if (!outside.isEmpty()) {
    for (const QString& file : outside)
      errors.append(TR("The file '%1' lies outside the output folder.").arg(QDir::toNativeSeparators(file)));
    return 2;
  }
  // The design is what the job is made from: a name that reaches it, also through a
  // link, would leave Gerber text where the board was, with nothing to go back to; so
  // would one that reaches the job itself or another file the program reads.
  const QStringList design = CamOutputPath::DesignFilesAmong(board, runner.GetOutputFiles(), jobFile);
  if (!design.isEmpty()) {
    for (const QString& file : design)
      errors.append(CamOutputPath::RefuseFile(folder, file, board, jobFile));
    return 2;
  }
  // Two writes of one file keep only the later, of one output (both sides of a
  // placement list, two layers of one Gerber output) as of two.
  const QStringList shared = CamOutputPath::FilesWrittenTwice(runner.GetOutputFiles());
  if (!shared.isEmpty()) {
    for (const QString& file : shared)
      errors.append(TR("Several outputs of the job write the file '%1'.").arg(QDir::toNativeSeparators(file)));
    return 2;
  }
  for (const QString& outputFile : runner.GetOutputFiles())
    EnsureOutputDirectory(outputFile);
  runner.Run();
  return buildFailed || shownErrors.HasErrors() ? 2 : 0;
}

// ---------------------------------------------------------------------------------
// The start file and the hand-over to the control panel.
// ---------------------------------------------------------------------------------

QString ResolveStartFileName(const QString& name, const QString& projectFolders)
{
  if (name.isEmpty())
    return QString();
  const QString projectFile = QStringLiteral("kelvo.epf");
  const QString expanded = ExpandPathVariables(name);
  if (GetFileNamePart(expanded) == projectFile && QFileInfo(expanded).isFile()) {
    KelvoRc.Set(QStringLiteral("Project.Dir"), GetDirectoryPart(expanded));
    return QString();
  }
  QStringList folders{QStringLiteral(".")};
  for (const QString& folder : projectFolders.split(QLatin1Char(';'), Qt::SkipEmptyParts))
    folders.append(folder);
  for (const QString& folder : folders) {
    if (QFileInfo(folder + QLatin1Char('/') + name + QLatin1Char('/') + projectFile).isFile()) {
      KelvoRc.Set(QStringLiteral("Project.Dir"), folder + QLatin1Char('/') + name);
      return QString();
    }
  }
  QString file = name;
  if (GetFileExtension(file).isEmpty())
    file += QStringLiteral(".brd");
  if (!AskFileName(file, QStringLiteral("KELVO"), QString(), QString(), file, QString(), 0))
    return QString();
  return file;
}

QString ResolveStartFile(cKelvoAppPrivate& startup)
{
  const QString name = startup.fileOpenEventPending ? startup.fileOpenEventName : GetCommandLineDrawingFile();
  return ResolveStartFileName(name, ExpandPathList(KelvoRc.GetString(QStringLiteral("Directories.Epf"))));
}

void OpenControlPanel(cKelvoAppPrivate& startup, const QString& projectFolder, const QString& startFile)
{
  // A console run never opens a window.
  if (!IsGuiApplication())
    return;
  cControlPanel* panel = cControlPanel::Instance();
  cContentServer::RequestManagedFoldersUpdate();
  if (!projectFolder.isEmpty())
    panel->OpenProject(projectFolder, true);
  panel->ShowRestored();
  startup.controlPanelOpen = true;
  if (!startFile.isEmpty()) {
    const QString name = startFile;
    QTimer::singleShot(0, [name] { OpenStartFile(name); });
  } else if (HasStartCommand() && IsUnattendedRun()) {
    QTimer::singleShot(0, [] { EndStartCommandWithoutDrawing(); });
  }
}

bool OpenFileInControlPanel(const QString& fileName)
{
  return OpenFileWindow(cControlPanel::Instance(), fileName, 0, true) != nullptr;
}

void OpenStartFile(const QString& fileName)
{
  cControlPanel* panel = cControlPanel::Instance();
  const QWidget* window = OpenFileWindow(panel, fileName, 0, true);
  if (!HasStartCommand() || CanShowWindows())
    return;
  // Closed while the file opened: the program ends as its user asked.
  if (!window && !panel->IsOpen())
    return;
  // Nobody can see the panel to open another file, and the command waits for the
  // file's editor window: without an end here the run would wait for ever.
  if (!window) {
    WriteOnConsole(TR("Can't load %1").arg(QDir::toNativeSeparators(fileName)));
    QCoreApplication::exit(1);
    return;
  }
  // A text file opens in a text window, which runs no command; an editor window that
  // a project brought back runs it instead.
  if (qobject_cast<const cEditorWindow*>(window))
    return;
  for (cBaseWindow* open : cBaseWindow::GetWindowList())
    if (qobject_cast<cEditorWindow*>(open))
      return;
  WriteOnConsole(
      TR("%1 opens no editor window: the commands were not run").arg(QDir::toNativeSeparators(fileName)));
  QCoreApplication::exit(1);
}

void EndStartCommandWithoutDrawing()
{
  // A project opened from the command line may have brought its editor windows back:
  // the first of them runs the command.
  for (cBaseWindow* window : cBaseWindow::GetWindowList())
    if (qobject_cast<cEditorWindow*>(window))
      return;
  WriteOnConsole(TR("No drawing is open to run the command in"));
  QCoreApplication::exit(1);
}

// ---------------------------------------------------------------------------------
// Display scaling and the web view's environment: both must be in place before the
// Qt application object exists, since Qt reads them while it is constructed.
// ---------------------------------------------------------------------------------

void AddWebEngineFlags()
{
  const QString name = QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS");
  QString flags = GetEnvironmentText(name);
  if (!flags.contains(QLatin1String("--supports-dual-gpus="))) {
    flags += QLatin1String(" --supports-dual-gpus=true");
    SetEnvironmentValue(name, flags);
  }
  if (!flags.contains(QLatin1String("--ignore-gpu-blacklist=false"))) {
    flags += QLatin1String(" --ignore-gpu-blacklist");
    SetEnvironmentValue(name, flags);
  }
}

// One file per program version, so that a version's choice does not carry over. On
// Linux the native format is an INI file "~/.config/Velmonte/KELVO <version>.conf".
std::unique_ptr<QSettings> OpenHighDpiSettings()
{
  return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Velmonte"),
                                     QStringLiteral("KELVO ") + GetVersionString());
}

void ReadHighDpiSwitches(bool& hdpiScaling, bool& autoScreenScaleFactor)
{
  const std::unique_ptr<QSettings> settings = OpenHighDpiSettings();
  const QString scaling = settings->value(QStringLiteral("EnableHDPIScaling"), QStringLiteral("true")).toString();
  const QString factor = settings->value(QStringLiteral("AutoScreenScaleFactor"), QStringLiteral("true")).toString();
  hdpiScaling = scaling == QLatin1String("true");
  if (hdpiScaling)
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
  autoScreenScaleFactor = factor == QLatin1String("true");
  if (autoScreenScaleFactor)
    SetEnvironmentValue(QStringLiteral("QT_AUTO_SCREEN_SCALE_FACTOR"), QStringLiteral("1"));
}

void WriteHighDpiSwitches(bool hdpiScaling, bool autoScreenScaleFactor)
{
  const std::unique_ptr<QSettings> settings = OpenHighDpiSettings();
  settings->setValue(QStringLiteral("EnableHDPIScaling"), hdpiScaling);
  settings->setValue(QStringLiteral("AutoScreenScaleFactor"), autoScreenScaleFactor);
  settings->sync();
}

void ApplyHighDpiSettings(cKelvoAppPrivate& startup)
{
  ReadHighDpiSwitches(startup.q.hdpiScaling, startup.q.autoScreenScaleFactor);
}

void StoreHighDpiSettings(cKelvoAppPrivate& startup)
{
  // A hosted core never read the switches (the host sets up Qt itself); writing its
  // member defaults would switch scaling off for the next stand-alone start.
  if (startup.mode == amHosted)
    return;
  WriteHighDpiSwitches(startup.q.hdpiScaling, startup.q.autoScreenScaleFactor);
}

// ---------------------------------------------------------------------------------
// Crash dumps. While the event loop runs, a fatal signal writes a report (signal,
// version, backtrace) into the dump folder of this version and then takes its default
// action. The handler uses only calls that are safe inside a signal handler: every
// text it needs is prepared when it is installed.
// ---------------------------------------------------------------------------------

namespace CrashDumpState {
const int fatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};
const int fatalSignalCount = int(sizeof(fatalSignals) / sizeof(fatalSignals[0]));
struct sigaction previousActions[sizeof(fatalSignals) / sizeof(fatalSignals[0])];
bool installed = false;
char folder[4096];
char version[64];
stack_t previousStack;
std::vector<char> alternateStack;

// Appends text to a fixed buffer; the end is always terminated.
void Append(char* buffer, size_t size, size_t& used, const char* text)
{
  while (*text && used + 1 < size)
    buffer[used++] = *text++;
  buffer[used] = '\0';
}

void AppendNumber(char* buffer, size_t size, size_t& used, unsigned long long number)
{
  char digits[24];
  int count = 0;
  do {
    digits[count++] = char('0' + number % 10);
    number /= 10;
  } while (number && count < int(sizeof(digits)));
  char text[24];
  for (int i = 0; i < count; ++i)
    text[i] = digits[count - 1 - i];
  text[count] = '\0';
  Append(buffer, size, used, text);
}

void WriteAll(int fd, const char* text, size_t length)
{
  while (length > 0) {
    const ssize_t written = write(fd, text, length);
    if (written <= 0) {
      if (written < 0 && errno == EINTR)
        continue;
      return;
    }
    text += written;
    length -= size_t(written);
  }
}

void WriteText(int fd, const char* text)
{
  WriteAll(fd, text, std::strlen(text));
}

const char* SignalName(int signal)
{
  switch (signal) {
  case SIGSEGV:
    return "SIGSEGV";
  case SIGBUS:
    return "SIGBUS";
  case SIGFPE:
    return "SIGFPE";
  case SIGILL:
    return "SIGILL";
  case SIGABRT:
    return "SIGABRT";
  case SIGTRAP:
    return "SIGTRAP";
  case SIGSYS:
    return "SIGSYS";
  default:
    return "signal";
  }
}

void HandleFatalSignal(int signal, siginfo_t* info, void*)
{
  const int savedErrno = errno;
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  char path[sizeof(folder) + 64];
  size_t used = 0;
  Append(path, sizeof(path), used, folder);
  Append(path, sizeof(path), used, "/kelvo-");
  AppendNumber(path, sizeof(path), used, static_cast<unsigned long long>(now.tv_sec));
  Append(path, sizeof(path), used, "-");
  AppendNumber(path, sizeof(path), used, static_cast<unsigned long long>(getpid()));
  Append(path, sizeof(path), used, ".crash");
  const int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd >= 0) {
    char header[256];
    used = 0;
    Append(header, sizeof(header), used, "KELVO ");
    Append(header, sizeof(header), used, version);
    Append(header, sizeof(header), used, "\nsignal: ");
    AppendNumber(header, sizeof(header), used, static_cast<unsigned long long>(signal));
    Append(header, sizeof(header), used, " (");
    Append(header, sizeof(header), used, SignalName(signal));
    Append(header, sizeof(header), used, ")\ncode: ");
    AppendNumber(header, sizeof(header), used, static_cast<unsigned long long>(info ? info->si_code : 0));
    Append(header, sizeof(header), used, "\nbacktrace:\n");
    WriteText(fd, header);
    void* frames[128];
    const int count = backtrace(frames, 128);
    backtrace_symbols_fd(frames, count, fd);
    close(fd);
  }
  // The system's own handling follows: the default action of the signal, which for
  // these signals ends the process (with a core file where the system keeps them).
  struct sigaction defaultAction {};
  defaultAction.sa_handler = SIG_DFL;
  sigemptyset(&defaultAction.sa_mask);
  sigaction(signal, &defaultAction, nullptr);
  errno = savedErrno;
  raise(signal);
}
}  // namespace CrashDumpState

QString GetCrashDumpRoot()
{
  return GetAppDataDirectory() + QStringLiteral("/crash-dumps");
}

QString GetCrashDumpFolder()
{
  return GetCrashDumpRoot() + QStringLiteral("/%1%2").arg(GetVersionString(), QString());
}

QStringList SelectCrashDumpsToDelete(QVector<cCrashDumpFile> files, qint64 budget)
{
  std::stable_sort(files.begin(), files.end(),
                   [](const cCrashDumpFile& a, const cCrashDumpFile& b) { return a.created > b.created; });
  QStringList doomed;
  qint64 total = 0;
  bool full = false;
  for (const cCrashDumpFile& file : files) {
    if (!full && file.size + total <= budget)
      total += file.size;
    else {
      full = true;
      doomed.append(file.path);
    }
  }
  return doomed;
}

void PruneCrashDumpFiles(const QString& root, qint64 budget)
{
  QVector<cCrashDumpFile> files;
  QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    it.next();
    const QFileInfo info = it.fileInfo();
    // Not every file system keeps the birth time; the last write is the next best.
    QDateTime created = info.birthTime();
    if (!created.isValid())
      created = info.lastModified();
    files.append({info.filePath(), info.size(), created});
  }
  for (const QString& path : SelectCrashDumpsToDelete(files, budget))
    QFile::remove(path);
}

bool IsTracedStatus(const QByteArray& status)
{
  for (const QByteArray& line : status.split('\n'))
    if (line.startsWith("TracerPid:"))
      return line.mid(10).trimmed().toLongLong() != 0;
  return false;
}

bool IsDebuggerAttached()
{
  QFile status(QStringLiteral("/proc/self/status"));
  return status.open(QIODevice::ReadOnly) && IsTracedStatus(status.readAll());
}

bool InstallCrashDumpHandler(const QString& folder)
{
  using namespace CrashDumpState;
  if (installed)
    return false;
  const QByteArray path = QFile::encodeName(folder);
  const QByteArray versionText = GetVersionString().toLatin1();
  if (path.size() + 1 > int(sizeof(CrashDumpState::folder)) || versionText.size() + 1 > int(sizeof(version)))
    return false;
  std::memcpy(CrashDumpState::folder, path.constData(), size_t(path.size()) + 1);
  std::memcpy(version, versionText.constData(), size_t(versionText.size()) + 1);
  // The first backtrace loads the unwinder, which is not safe inside the handler.
  void* frame[1];
  backtrace(frame, 1);
  // A stack overflow leaves no stack for the handler to run on.
  alternateStack.assign(size_t(std::max<long>(SIGSTKSZ, 64 * 1024)), 0);
  stack_t stack{};
  stack.ss_sp = alternateStack.data();
  stack.ss_size = alternateStack.size();
  sigaltstack(&stack, &previousStack);
  struct sigaction action {};
  action.sa_sigaction = HandleFatalSignal;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (int i = 0; i < fatalSignalCount; ++i)
    sigaction(fatalSignals[i], &action, &previousActions[i]);
  installed = true;
  return true;
}

bool IsCrashDumpHandlerInstalled()
{
  return CrashDumpState::installed;
}

void PruneCrashDumps()
{
  CreateFolder(GetCrashDumpFolder());
  PruneCrashDumpFiles(GetCrashDumpRoot(), crashDumpBudget);
  if (!IsDebuggerAttached() && !CrashDumpState::installed)
    InstallCrashDumpHandler(GetCrashDumpFolder());
}

void RemoveCrashDumpHandler()
{
  using namespace CrashDumpState;
  if (!installed)
    return;
  for (int i = 0; i < fatalSignalCount; ++i)
    sigaction(fatalSignals[i], &previousActions[i], nullptr);
  sigaltstack(&previousStack, nullptr);
  installed = false;
}

}  // namespace Application
