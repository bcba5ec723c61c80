#include "legacyobserverhelper.h"

cLegacyObserverHelper* GetSettingsObserver()
{
  // Never deleted: listeners may still disconnect from it during static destruction.
  static cLegacyObserverHelper* const helper = new cLegacyObserverHelper;
  return helper;
}
