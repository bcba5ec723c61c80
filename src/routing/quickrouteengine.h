// The quick-route engine: a library loaded into the program's process that routes the
// board it was given as a DSN file, driven by command scripts. The library is named by
// the environment variable KELVO_QUICKROUTE_ENGINE; it exports kelvo_qr_create (no
// argument, a new engine object or null) and kelvo_qr_release (the object to release).
// The engine object is reached only through the five slots of iQuickRouteEngine, in
// their fixed order, so that an engine built elsewhere agrees with the program.
#pragma once

#include <QString>

// What the engine calls back while it works; the program's callback does nothing.
using tQuickRouteCallback = void (*)();

class iQuickRouteEngine
{
public:
  // Slot 1: not used by the program.
  virtual void Reserved1() = 0;
  // Slot 2: executes the script whose path is given (zero-terminated UTF-16); the
  // answer is not used.
  virtual int RunScript(const char16_t* path) = 0;
  // Slot 3: not used by the program.
  virtual void Reserved3() = 0;
  // Slot 4: whether the script has been executed and its result written.
  virtual bool IsFinished() = 0;
  // Slot 5: registers the callback; the answer is not used.
  virtual int SetCallback(tQuickRouteCallback callback) = 0;

protected:
  // Engine objects are released through the library that made them, never deleted.
  ~iQuickRouteEngine() = default;
};

extern "C" {
using tQuickRouteCreate = iQuickRouteEngine* (*)();
using tQuickRouteRelease = void (*)(iQuickRouteEngine*);
}

// The name of the environment variable that names the engine library.
constexpr const char* QuickRouteEngineVariable = "KELVO_QUICKROUTE_ENGINE";

// Whether the environment names a library that loads and has the two functions: the
// program ships no engine of its own.
bool IsQuickRouteEngineInstalled();
// A new engine object of the library named by the environment; null when the variable
// is not set, the library does not load or lacks the two functions, or its create
// answers null. Libraries stay loaded for the rest of the run once loaded.
iQuickRouteEngine* CreateQuickRouteEngine();
// Releases an object made by CreateQuickRouteEngine through the library that made it;
// null does nothing.
void ReleaseQuickRouteEngine(iQuickRouteEngine* engine);
