// The application object: one per process, created by main (or by a host that embeds
// the program's core), running start-up in its constructor, the event loop in Execute
// and the shutdown in its destructor.
#pragma once

#include <QString>
#include <memory>

namespace Application {

enum eApplicationMode : int {
  amGui = 0,      // windows; a QApplication
  amConsole = 1,  // a stand-alone "-X" argument: CAM run without windows; a QCoreApplication
  amHosted = 2,   // embedded: the host owns the Qt application object and its event loop
};

class cKelvoAppPrivate;

class cKelvoApp {
public:
  cKelvoApp(int& argc, char** argv, int mode = amGui);
  virtual ~cKelvoApp();
  cKelvoApp(const cKelvoApp&) = delete;
  cKelvoApp& operator=(const cKelvoApp&) = delete;

  // Runs the event loop and returns the process exit code.
  int Execute();

  QString GetProgramDirectory() const;
  QString GetResourceDirectory() const;
  QString GetProgramName() const;
  QString GetProgramFilePath() const;
  QString GetHomeDirectory() const;
  int GetMode() const;
  bool IsGuiMode() const;
  bool IsConsoleMode() const;
  bool IsHostedMode() const;

  // Makes UTF-8 the codec of local 8-bit text (start-up does it unless hosted).
  static void UseUtf8ForLocalText();

  // The start-up state, for the start-up steps that live in other files.
  cKelvoAppPrivate* GetPrivate() const { return d.get(); }

  bool hdpiScaling = false;
  bool autoScreenScaleFactor = false;

private:
  friend class cKelvoAppPrivate;
  std::unique_ptr<cKelvoAppPrivate> d;
};

// The one application object, or null before it is constructed and after it is gone.
cKelvoApp* GetApplicationObject();

bool IsHostedMode();

}  // namespace Application

class oDrawing;

namespace Application {

// Loads a drawing (or converts one of the older format, with the conversion option)
// for a caller that owns and deletes it; null when it cannot be loaded. A non-zero
// quiet flag keeps the loader's reports to itself.
oDrawing* OpenDrawingFile(const QString& path, int conversionOption, int quiet);

}  // namespace Application
