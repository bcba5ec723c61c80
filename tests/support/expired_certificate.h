// A certificate for 127.0.0.1 that ran out in 2020, signed by an authority of its own
// that is still valid, made with openssl for the servers of the tests; trusting the
// authority leaves the expiry as the certificate's only fault.
#pragma once

#include <QSslCertificate>
#include <QSslKey>
#include <QString>

struct tExpiredCertificate {
  QSslCertificate authority;
  QSslCertificate certificate;
  QSslKey key;
  QString error; // empty when both were made
};

// Made in the folder; openssl's complaint in error otherwise.
tExpiredCertificate MakeExpiredCertificate(const QString& folder);

// Trusts an authority for one scope.
class cTrustedCertificate {
public:
  explicit cTrustedCertificate(const QSslCertificate& certificate);
  ~cTrustedCertificate();
  cTrustedCertificate(const cTrustedCertificate&) = delete;
  cTrustedCertificate& operator=(const cTrustedCertificate&) = delete;

private:
  QList<QSslCertificate> previous;
};
