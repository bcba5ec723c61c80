#include "application/kelvoapp_private.h"

#include "application/version.h"
#include "controls/iconset.h"
#include "controls/uiresources.h"
#include "cstools.h"
#include "drillsymbols.h"
#include "editor/palettes.h"
#include "files.h"
#include "help.h"
#include "kelvoassert.h"
#include "kelvoopt.h"
#include "kelvorc.h"
#include "languages.h"
#include "messages.h"
#include "optionvariables.h"
#include "webapi/webapi.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QFileOpenEvent>
#include <QLibraryInfo>
#include <QTimer>
#include <QWidget>

#include <clocale>
#include <cstring>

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
  mode = ChooseMode(mode, argc, argv);
  if (mode != amHosted)
    CreateApplicationObject();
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
    ShowSplashScreen(*this);
  ApplyProxySettings();
  if (mode != amHosted) {
    OpenControlPanel(*this, GetProjectDir(), startFile);
    if (splashScreen)
      splashScreen->close();
  }
}

void cKelvoAppPrivate::CreateApplicationObject()
{
  AddWebEngineFlags();
  ApplyHighDpiSettings(*this);
  std::setlocale(LC_NUMERIC, "C");
  if (mode == amConsole)
    application.reset(new QCoreApplication(argc, argv));
  else
    application.reset(new QApplication(argc, argv));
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
  // The bundles (":/flyouts", ":/sim_ui", ":/cam", ":/qss", ":/resources") are compiled
  // into the shared library, which registers them when it is loaded; their contents
  // arrive with the parts of the program that use them.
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
  if (!LoadSvgIconSet(programDirectory))
    ShowError(TR("Could not load the full set of SVG icons from\n'%1'.\nSubstitutes are taken from the "
                 "non-scalable 'Classic icons'.")
                  .arg(programDirectory + QStringLiteral("/bin/icons/")));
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
  InstallCrashHandler();
  // A run that has no window open once the loop runs offers the user no way to end
  // it; it ends at once, as it does when the last window closes.
  QTimer::singleShot(0, d->application.get(), [] {
    const QWidgetList windows = IsGuiApplication() ? QApplication::topLevelWidgets() : QWidgetList();
    if (std::none_of(windows.begin(), windows.end(), [](const QWidget* w) { return w->isVisible(); }))
      QCoreApplication::exit(0);
  });
  d->exitCode = QCoreApplication::exec();
  d->helpSystem.reset();
  RemoveCrashHandler();
  return d->exitCode;
}

// ---------------------------------------------------------------------------------
// Steps of start-up and shutdown that other parts of the shell fill in. Until they
// do, each does the least a run needs: nothing is read or written, the command line
// is accepted as it is, and no window opens.
// ---------------------------------------------------------------------------------

// Display scaling and the web view's environment, before the Qt application exists.
void AddWebEngineFlags()
{
}

void ApplyHighDpiSettings(cKelvoAppPrivate& startup)
{
  Q_UNUSED(startup);
}

void StoreHighDpiSettings(cKelvoAppPrivate& startup)
{
  Q_UNUSED(startup);
}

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

// A "-C" command was given (its text is not null).
bool HasStartCommand()
{
  const cArgsKelvo* args = GetArgsKelvo();
  return args && !args->command.isNull();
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

// The application style sheet and the proxy style.
void InstallApplicationStyle(cKelvoAppPrivate& startup)
{
  Q_UNUSED(startup);
}

// The console CAM run: true when it dealt with this command line and set the exit code.
bool RunConsoleCam(cKelvoAppPrivate& startup)
{
  Q_UNUSED(startup);
  return false;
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
  return QString();
}

// The drawing or project named on the command line (or by a file-open event).
QString ResolveStartFile(cKelvoAppPrivate& startup)
{
  Q_UNUSED(startup);
  return QString();
}

void ShowSplashScreen(cKelvoAppPrivate& startup)
{
  Q_UNUSED(startup);
}

void OpenControlPanel(cKelvoAppPrivate& startup, const QString& projectFolder, const QString& startFile)
{
  Q_UNUSED(projectFolder);
  Q_UNUSED(startFile);
  startup.controlPanelOpen = true;
}

void OpenFileInControlPanel(const QString& fileName)
{
  Q_UNUSED(fileName);
}

// Crash dumps: old ones pruned and the handler installed around the event loop.
void InstallCrashHandler()
{
}

void RemoveCrashHandler()
{
}

}  // namespace Application
