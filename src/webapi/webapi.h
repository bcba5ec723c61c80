// The owner of the program's web services.
#pragma once

#include <QString>

class cWebAPI {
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

private:
  cWebAPI() = default;

  bool signedIn = false;
  QString firstName;
  QString lastName;
  QString address;
};

// Sets the application's network proxy from the proxy settings; without settings the
// system's proxy configuration is used.
void ApplyProxySettings();
