#include "webapi/webapi.h"

#include <QNetworkProxyFactory>

cWebAPI& cWebAPI::Instance()
{
  static cWebAPI* instance = new cWebAPI;
  return *instance;
}

void ApplyProxySettings()
{
  // "System.Proxy.Type" 0, the default: the system's configuration.
  QNetworkProxyFactory::setUseSystemConfiguration(true);
}
