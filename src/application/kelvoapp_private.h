// The start-up state of the application object and the ordered start-up and shutdown.
#pragma once

#include "application/kelvoapp.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTranslator>
#include <memory>

class QCoreApplication;
class QWidget;
class cHelpSystem;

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

  cKelvoApp& q;
  int& argc;
  char** argv;
  int mode;
  bool controlPanelOpen = false;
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
void AddWebEngineFlags();
void ApplyHighDpiSettings(cKelvoAppPrivate& startup);
void StoreHighDpiSettings(cKelvoAppPrivate& startup);
bool ParseCommandLine(cKelvoAppPrivate& startup, const QStringList& arguments);
bool HasCommandLine();
bool HasStartCommand();
void DeleteCommandLine();
void LoadSettingsFiles(cKelvoAppPrivate& startup);
void SaveSettingsFiles();
void LoadOptionVariables();
void InstallApplicationStyle(cKelvoAppPrivate& startup);
bool RunConsoleCam(cKelvoAppPrivate& startup);
void ClearProjectDir();
QString GetProjectDir();
QString ResolveStartFile(cKelvoAppPrivate& startup);
void ShowSplashScreen(cKelvoAppPrivate& startup);
void OpenControlPanel(cKelvoAppPrivate& startup, const QString& projectFolder, const QString& startFile);
void OpenFileInControlPanel(const QString& fileName);
void InstallCrashHandler();
void RemoveCrashHandler();

}  // namespace Application
