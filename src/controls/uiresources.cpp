#include "controls/uiresources.h"

cUiResourcesTools& cUiResourcesTools::Instance()
{
  static cUiResourcesTools* instance = new cUiResourcesTools;
  return *instance;
}
