// The owner of the program's web services.
#pragma once

#include <QObject>
#include <QString>

class cWebAPIEngine;

class cWebAPI : public QObject {
  Q_OBJECT
public:
  // The one owner, created on first use.
  static cWebAPI& Instance();

  // The account of the signed-in user; the sign-in sets it and the sign-out clears it.
  void SetSignedInUser(const QString& firstName, const QString& lastName, const QString& address);
  void ClearSignedInUser();
  bool IsSignedIn() const { return signedIn; }
  // Empty while nobody is signed in.
  QString GetUserFirstName() const { return firstName; }
  QString GetUserLastName() const { return lastName; }
  QString GetUserAddress() const { return address; }
  // The service's id of the signed-in user; empty while it is not known.
  QString GetUserId() const { return userId; }
  void SetUserId(const QString& id) { userId = id; }
  // The token of the signed-in user's session with the web services, which embedded
  // pages of the services carry as their session cookie; empty while there is none.
  // Every change is announced.
  QString GetSessionToken() const { return sessionToken; }
  void SetSessionToken(const QString& token);

  // 0 not determined, 1 offline by choice, 2 unreachable, 3 no confirmed session,
  // 4 signed in and online. Every change is announced.
  enum : int { StateConnected = 4 };
  int GetState() const { return state; }
  void SetState(int newState);
  // Makes the program's embedded pages.
  cWebAPIEngine& GetEngine();

signals:
  void ConnectionChanged();
  void SessionChanged();

private:
  cWebAPI() = default;

  int state = 0;
  bool signedIn = false;
  QString firstName;
  QString lastName;
  QString address;
  QString userId;
  QString sessionToken;
};

// The id of the signed-in user, empty when nobody is signed in.
QString GetSignedInUserId();
// The session token of the signed-in user, empty when nobody is signed in.
QString GetSessionToken();

// The text every request of the program names itself with: "Kelvo/<version>
// (<operating system>; <interface language>)", made once per run.
QString GetUserAgent();

// Sets the application's network proxy from "System.Proxy.Type": 0 (the default) the
// system's configuration, 1 no proxy, 2 an HTTP and 3 a SOCKS5 proxy of
// "System.Proxy.Server" and "System.Proxy.Port" (8080), with "System.Proxy.User" and the
// stored password when "System.Proxy.Auth" is 1.
void ApplyProxySettings();
// The name the proxy password is kept under in the credential store.
QString ProxyPasswordName();
// The address of the online service's sign-in check: "Web.LoginServer" followed by
// "/login/check".
QString GetLoginCheckUrl();
