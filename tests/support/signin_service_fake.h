// A stand-in for the maker's sign-in service on 127.0.0.1. While it is in scope the
// content API of the deployment table points at its "/content", so the sign-in page
// and the sign-in check lie below it. It answers:
//   GET /content/actions/login?...       a sign-in page of our own: it sets the
//                                        "CS_SESSION" cookie and, when the page's
//                                        report() runs, calls setEntitlements of the
//                                        program's "webAPIInterface" with the user's
//                                        fields and a hash made with the fake's key over
//                                        them and the nonce of the page's address
//   GET /content/actions/loginCheck?...  {"signedIn": true} (or false, when set so)
//   any other GET                        a plain page that shows its own path
// Every request is recorded whole, its headers with it.
#pragma once

#include "local_http_server.h"
#include "scoped_deployment.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

struct tSignInFields {
  QString userId = QStringLiteral("u-42");
  QString userName = QStringLiteral("ada");
  QString email = QStringLiteral("ada@example.org");
  // Entities and tags, which the hash is made over as plain text.
  QString firstName = QStringLiteral("Ada &amp; Co");
  QString lastName = QStringLiteral("<b>Byron</b>");
  QString accessToken;
  QString entitlements = QStringLiteral("[\"pro\"]");
  QString sessionToken;
};

class tSignInServiceFake {
public:
  tSignInServiceFake();
  tSignInServiceFake(const tSignInServiceFake&) = delete;
  tSignInServiceFake& operator=(const tSignInServiceFake&) = delete;

  // The 128-byte key the fake signs with, as 256 hexadecimal digits.
  static QString TestKeyDigits();
  // The hash of a report as the service makes it: HMAC-SHA-512 of the plain texts and
  // the nonce with the key, in lower-case hexadecimal.
  static QString Sign(const tSignInFields& fields, const QString& nonce, const QByteArray& key);

  tSignInFields fields;
  // Expiry of the cookie the page sets; the hash is spoilt when asked for.
  QDateTime cookieExpiry = QDateTime(QDate(2031, 1, 1), QTime(10, 0), Qt::UTC);
  bool spoilHash = false;
  bool checkSaysSignedIn = true;
  // The hash of the last sign-in page served.
  QString lastHash;

  QString Url(const QString& path) const { return server.Url(path); }
  const QList<tHttpRecorded>& Recorded() const { return server.Recorded(); }
  // The header's value in the last request whose path starts with the prefix; null
  // without such a request or header.
  QByteArray LastHeader(const QString& pathPrefix, const QByteArray& name) const;
  // The targets of the requests whose path starts with the prefix.
  QStringList Targets(const QString& pathPrefix) const;

private:
  QByteArray Answer(const tHttpRequest& request);

  tHttpServer server{[this](const tHttpRequest& request) { return Answer(request); }};
  cScopedDeployment address{{QStringLiteral("contentApi"), server.Url(QStringLiteral("/content"))}};
};

// The header's value in a recorded request (null without it).
QByteArray RecordedHeader(const tHttpRecorded& request, const QByteArray& name);
