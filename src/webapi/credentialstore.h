// Secrets of the user (the proxy password, the sign-in session and key) kept outside
// the settings file: in the desktop's Secret Service when the session bus offers one,
// else only in memory for this run. A secret is never written to a file of ours.
#pragma once

#include <QByteArray>
#include <QDBusObjectPath>
#include <QHash>
#include <QString>

class QDBusArgument;

// The secret structure of the Secret Service protocol: session, parameters, value and
// content type ("(oayays)").
struct tDBusSecret {
  QDBusObjectPath session;
  QByteArray parameters;
  QByteArray value;
  QString contentType;
};
QDBusArgument& operator<<(QDBusArgument& argument, const tDBusSecret& secret);
const QDBusArgument& operator>>(const QDBusArgument& argument, tDBusSecret& secret);

class cCredentialStore {
public:
  static cCredentialStore& Instance();

  // Keeps the secret under the name; an empty secret removes it. False when the
  // desktop's store refused it: the secret is then kept in memory for the run.
  bool Store(const QString& name, const QString& secret);
  // The secret of the name; empty when none is kept.
  QString Read(const QString& name);
  void Remove(const QString& name);
  // Whether the desktop's protected store takes the secrets (asked anew each time: a
  // keyring may start or end during the run).
  bool IsProtected();

private:
  cCredentialStore();
  // The service's session for plain transfer over the (local) bus; empty without one.
  QDBusObjectPath OpenSession();
  QList<QDBusObjectPath> FindItems(const QString& name, bool unlock);

  QHash<QString, QString> memory;
};

Q_DECLARE_METATYPE(tDBusSecret)
