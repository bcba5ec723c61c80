/*
 * Forwards the application object's queries to its private start-up state, which the constructor
 * fills before it returns, and adds two free helpers for callers without that object.
 */
#include "application/kelvoapp.h"

#include "application/kelvoapp_private.h"

#include "filelocation.h"
#include "model/drawfile.h"

#include <QCoreApplication>
#include <QTextCodec>

namespace Application {

cKelvoApp::cKelvoApp(int& argc, char** argv, int mode) : d(new cKelvoAppPrivate(*this, argc, argv, mode))
{
  // Runs only once d is set, so start-up steps that reach back through GetPrivate find the state.
  d->Init();
}

cKelvoApp::~cKelvoApp() = default;

QString cKelvoApp::GetProgramDirectory() const
{
  return d->programDirectory;
}

QString cKelvoApp::GetResourceDirectory() const
{
  return d->programDirectory;
}

QString cKelvoApp::GetProgramName() const
{
  return d->programName;
}

QString cKelvoApp::GetProgramFilePath() const
{
  return d->programFilePath;
}

QString cKelvoApp::GetHomeDirectory() const
{
  return d->homeDirectory;
}

int cKelvoApp::GetMode() const
{
  // May differ from the constructor's argument: amGui becomes amConsole when an argument is
  // exactly "-X".
  return d->mode;
}

bool cKelvoApp::IsGuiMode() const
{
  return d->mode == amGui;
}

bool cKelvoApp::IsConsoleMode() const
{
  return d->mode == amConsole;
}

bool cKelvoApp::IsHostedMode() const
{
  return d->mode == amHosted;
}

void cKelvoApp::UseUtf8ForLocalText()
{
  QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
}

oDrawing* OpenDrawingFile(const QString& path, int conversionOption, int quiet)
{
  // Any non-zero int counts as set, so 2 acts like 1.
  return LoadDrawingFile(path, cFileLocation(QString()), conversionOption != 0, quiet != 0);
}

bool IsHostedMode()
{
  const cKelvoApp* app = GetApplicationObject();
  // False also while no application object exists.
  return app && app->IsHostedMode();
}

}  // namespace Application
