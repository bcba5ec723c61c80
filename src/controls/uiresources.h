// Style sheets and fonts of the user interface.
#pragma once

class cUiResourcesTools {
public:
  // The one object, created on first use.
  static cUiResourcesTools& Instance();

private:
  cUiResourcesTools() = default;
};
