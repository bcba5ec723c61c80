// The session of the signed-in user with the maker's web services: who is signed in,
// the tokens the services know the session by, and whether the session is online.
// The whole record is a secret of the user's: it lives in the credential store (the
// desktop's Secret Service, else memory for the run), never in the settings or any
// other file of ours, and is never written to the log.
#pragma once

#include <QObject>
#include <QString>

// The record a sign-in hands over. Times are ISO 8601 texts in UTC; the expiry of the
// session cookie may be empty.
struct tUserRecord {
  QString userId;
  QString userName;
  QString firstName;
  QString lastName;
  QString email;
  QString accessToken;
  QString sessionToken;
  QString sessionExpiry;
  QString signInTime;

  bool operator==(const tUserRecord& other) const;
  bool operator!=(const tUserRecord& other) const { return !(*this == other); }
};

class cUserSession : public QObject {
  Q_OBJECT
public:
  // The one store, made on first use with the record a former run left in the
  // credential store (offline until a check confirms it).
  static cUserSession& Instance();

  bool IsSignedIn() const { return signedIn; }
  // Signed in and not gone offline since.
  bool IsOnline() const { return IsSignedIn() && online; }
  // First and last name with a blank between (the one present alone); empty while
  // nobody is signed in.
  QString GetFullName() const;
  // Empty while nobody is signed in.
  QString GetSessionToken() const { return record.sessionToken; }
  QString GetUserId() const { return record.userId; }
  QString GetEmail() const { return record.email; }
  const tUserRecord& GetUser() const { return record; }

  // A completed sign-in: the record is kept and the session is online. The same record
  // again, still online, changes nothing and is not announced.
  void SetUser(const tUserRecord& user);
  // Forgets the user and both tokens, also in the credential store.
  void SignOut();
  // A check confirmed the kept session: it is online again (nothing without a user).
  void GoOnline();
  // Keeps the user but leaves the session offline.
  void GoOffline();

  // The name the record is kept under in the credential store.
  static QString StoreName();

signals:
  // After every change of the record or of its online state.
  void Changed();

private:
  cUserSession();
  void Save() const;

  tUserRecord record;
  bool signedIn = false;
  bool online = false;
};
