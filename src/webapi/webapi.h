// The owner of the program's web services.
#pragma once

class cWebAPI {
public:
  // The one owner, created on first use.
  static cWebAPI& Instance();

private:
  cWebAPI() = default;
};

// Sets the application's network proxy from the proxy settings; without settings the
// system's proxy configuration is used.
void ApplyProxySettings();
