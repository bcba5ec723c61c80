#include "routing/quickrouteengine.h"

#include <QLibrary>

#include <map>
#include <memory>

namespace {

struct tEngineLibrary {
  std::unique_ptr<QLibrary> library;
  tQuickRouteCreate create = nullptr;
  tQuickRouteRelease release = nullptr;
};

// By the path the environment gave. An engine object may outlive a change of the
// variable, so a library is never unloaded.
std::map<QString, tEngineLibrary>& Libraries()
{
  static std::map<QString, tEngineLibrary> libraries;
  return libraries;
}

// Each live object with the release function of its library.
std::map<iQuickRouteEngine*, tQuickRouteRelease>& LiveEngines()
{
  static std::map<iQuickRouteEngine*, tQuickRouteRelease> engines;
  return engines;
}

const tEngineLibrary* LoadLibrary(const QString& path)
{
  auto found = Libraries().find(path);
  if (found == Libraries().end()) {
    tEngineLibrary entry;
    entry.library = std::make_unique<QLibrary>(path);
    if (entry.library->load()) {
      entry.create = reinterpret_cast<tQuickRouteCreate>(entry.library->resolve("kelvo_qr_create"));
      entry.release = reinterpret_cast<tQuickRouteRelease>(entry.library->resolve("kelvo_qr_release"));
    }
    // A library that failed stays recorded, so that every job does not try again.
    found = Libraries().emplace(path, std::move(entry)).first;
  }
  return found->second.create && found->second.release ? &found->second : nullptr;
}

} // namespace

bool IsQuickRouteEngineInstalled()
{
  const QString path = qEnvironmentVariable(QuickRouteEngineVariable);
  return !path.isEmpty() && LoadLibrary(path);
}

iQuickRouteEngine* CreateQuickRouteEngine()
{
  const QString path = qEnvironmentVariable(QuickRouteEngineVariable);
  if (path.isEmpty())
    return nullptr;
  const tEngineLibrary* library = LoadLibrary(path);
  if (!library)
    return nullptr;
  iQuickRouteEngine* engine = library->create();
  if (engine)
    LiveEngines()[engine] = library->release;
  return engine;
}

void ReleaseQuickRouteEngine(iQuickRouteEngine* engine)
{
  const auto found = LiveEngines().find(engine);
  if (found == LiveEngines().end())
    return;
  const tQuickRouteRelease release = found->second;
  LiveEngines().erase(found);
  release(engine);
}
