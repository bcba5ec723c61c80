#include "webapi/webapi.h"

#include <QNetworkProxyFactory>

cWebAPI& cWebAPI::Instance()
{
  static cWebAPI* instance = new cWebAPI;
  return *instance;
}

void cWebAPI::SetSignedInUser(const QString& firstName, const QString& lastName, const QString& address)
{
  signedIn = true;
  this->firstName = firstName;
  this->lastName = lastName;
  this->address = address;
}

void cWebAPI::ClearSignedInUser()
{
  signedIn = false;
  firstName.clear();
  lastName.clear();
  address.clear();
}

void ApplyProxySettings()
{
  // "System.Proxy.Type" 0, the default: the system's configuration.
  QNetworkProxyFactory::setUseSystemConfiguration(true);
}
