// Sign-ins of a test's own user into the user session store, without the sign-in page.
#pragma once

#include "webapi/usersession.h"
#include "webapi/webapi.h"

#include <QString>

// Signs the user in, online.
inline void SignInTestUser(const QString& firstName, const QString& lastName, const QString& email,
                           const QString& userId = QString(), const QString& sessionToken = QString())
{
  tUserRecord user;
  user.userId = userId;
  user.userName = email;
  user.firstName = firstName;
  user.lastName = lastName;
  user.email = email;
  user.sessionToken = sessionToken;
  cUserSession::Instance().SetUser(user);
}

// The signed-in user's record with another session token (or user id).
inline void SetTestSessionToken(const QString& token)
{
  tUserRecord user = cUserSession::Instance().GetUser();
  user.sessionToken = token;
  cUserSession::Instance().SetUser(user);
}

inline void SetTestUserId(const QString& id)
{
  tUserRecord user = cUserSession::Instance().GetUser();
  user.userId = id;
  cUserSession::Instance().SetUser(user);
}

// Sets the connection state, announced as a determination's end would be when it
// changed.

inline void SetTestConnectionState(int state)
{
  cWebAPI& api = cWebAPI::Instance();
  const bool changed = api.GetConnectionState() != state;
  api.SetConnectionState(state);
  if (changed)
    emit api.ConnectionChanged();
}
