#include "webapi/webapi.h"

#include "webapi/webapiengine.h"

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
  userId.clear();
}

QString GetSignedInUserId()
{
  const cWebAPI& api = cWebAPI::Instance();
  return api.IsSignedIn() ? api.GetUserId() : QString();
}

void cWebAPI::SetState(int newState)
{
  if (state == newState)
    return;
  state = newState;
  emit ConnectionChanged();
}

cWebAPIEngine& cWebAPI::GetEngine()
{
  static cWebAPIEngine engine;
  return engine;
}

void ApplyProxySettings()
{
  // "System.Proxy.Type" 0, the default: the system's configuration.
  QNetworkProxyFactory::setUseSystemConfiguration(true);
}
