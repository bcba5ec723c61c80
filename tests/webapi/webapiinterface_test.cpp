// The page objects that embedded pages call: the nonce of the sign-in address, the
// session cookie they keep, and the signed report of a completed sign-in, which reaches
// the user session only when its hash is right.
#include "webapi/webapiinterface.h"

#include "log_capture.h"
#include "signin_service_fake.h"
#include "url_catcher.h"

#include "application/version.h"
#include "webapi/credentialstore.h"
#include "webapi/usersession.h"
#include "webapi/webapi.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QNetworkCookie>
#include <QRegularExpression>
#include <QTimeZone>
#include <QWidget>

#include <gtest/gtest.h>

namespace WebApiInterfaceTest {

// A host window that counts the close requests it gets.
class tHost : public QWidget {
public:
  int closes = 0;

protected:
  void closeEvent(QCloseEvent* event) override
  {
    // The base handler accepts the event and the window is then hidden, so a test can look at both
    // the count and the visibility.
    ++closes;
    QWidget::closeEvent(event);
  }
};

// The sign-in report key of the test service in the credential store for one scope;
// none with an empty text.
class tScopedReportKey {
public:
  explicit tScopedReportKey(const QString& digits = tSignInServiceFake::TestKeyDigits())
  {
    cCredentialStore::Instance().Store(cWebAPISecretsPrivate::SignInReportKeyName(), digits);
  }
  // Removes the key by name and puts no earlier one back, so two of these scopes must not overlap:
  // the inner one would take the key from the outer one.
  ~tScopedReportKey() { cCredentialStore::Instance().Remove(cWebAPISecretsPrivate::SignInReportKeyName()); }
  // A copy would remove the key in its own destructor while the original still relies on it.
  tScopedReportKey(const tScopedReportKey&) = delete;
  tScopedReportKey& operator=(const tScopedReportKey&) = delete;
};

// Signed out, the connection state unknown, for one scope.
class tSignedOut {
public:
  // Session and connection state belong to the whole process. They are reset on entry because an
  // earlier test may have left them set, and on exit so that a failed ASSERT, which returns early,
  // leaves nothing behind.
  tSignedOut()
  {
    cUserSession::Instance().SignOut();
    cWebAPI::Instance().SetConnectionState(cWebAPI::StateUnknown);
  }
  ~tSignedOut()
  {
    cUserSession::Instance().SignOut();
    cWebAPI::Instance().SetConnectionState(cWebAPI::StateUnknown);
  }
};

// The hash is a parameter of its own so that a test can send one that does not fit the fields. In
// the call it stands before the session token, not at the end.
void Report(cWebAPIInterface& api, const tSignInFields& f, const QString& hash)
{
  api.setEntitlements(f.userId, f.userName, f.email, f.firstName, f.lastName, f.accessToken, f.entitlements, hash,
                      f.sessionToken);
}

QNetworkCookie SessionCookie(const QByteArray& name, const QDateTime& expiry)
{
  QNetworkCookie cookie(name, "site-session");
  cookie.setExpirationDate(expiry);
  return cookie;
}

TEST(PageApi, NoncesAreNewHundredCharacterTextsOfLettersAndDigits)
{
  cWebAPIInterface api;
  EXPECT_TRUE(api.GetNonce().isEmpty());
  const QString first = api.NewNonce();
  const QString second = api.NewNonce();
  // The anchors hold the whole text to the pattern. Without them a longer text with a hundred
  // fitting characters somewhere inside would pass.
  const QRegularExpression alphanumeric(QStringLiteral("^[0-9a-zA-Z]{100}$"));
  EXPECT_TRUE(alphanumeric.match(first).hasMatch()) << first.toStdString();
  EXPECT_TRUE(alphanumeric.match(second).hasMatch()) << second.toStdString();
  EXPECT_NE(first, second);
  EXPECT_EQ(api.GetNonce(), second) << "the last one is kept";
}

TEST(PageApi, OnlyTheSessionCookieByItsExactNameIsKept)
{
  cWebAPIInterface api;
  const QDateTime expiry(QDate(2030, 5, 1), QTime(12, 0), Qt::UTC);
  api.cookieAdded(SessionCookie("CS_SESSION", expiry));
  const struct {
    const char* name;
  } ignored[] = {{"cs_session"}, {"CS_SESSION2"}, {"OTHER"}, {""}};
  for (const auto& row : ignored) {
    SCOPED_TRACE(row.name);
    // The expiry is a day later than that of the cookie already kept, so a cookie taken by mistake
    // shows in the date as well as in the name.
    api.cookieAdded(SessionCookie(row.name, expiry.addDays(1)));
    EXPECT_EQ(api.GetSessionCookie().name(), QByteArray("CS_SESSION"));
    EXPECT_EQ(api.GetSessionCookie().expirationDate(), expiry);
  }
}

TEST(PageApi, StartingTheApplicationClosesTheHostOnce)
{
  tHost host;
  host.show();
  cWebAPIInterfaceBasic api;
  api.startApplication(); // no host: nothing
  api.SetHostWidget(&host);
  api.startApplication();
  // The first start has already made the object forget its host, so this call finds none and the
  // count stays at 1.
  api.startApplication();
  EXPECT_EQ(host.closes, 1);
  EXPECT_FALSE(host.isVisible());
  EXPECT_EQ(api.GetHostWidget(), nullptr);
  EXPECT_EQ(api.version(), GetVersionString());
}

TEST(PageApi, ExternalPagesOpenOnlyWebAndMailAddresses)
{
  tUrlCatcher web(QStringLiteral("https"));
  tUrlCatcher files(QStringLiteral("file"));
  tUrlCatcher programs(QStringLiteral("kelvo-run"));
  cWebAPIInterfaceBasic api;
  // The unescaped blank in the path must not make the address invalid; only the host is compared,
  // so the test does not fix how the blank is encoded.
  EXPECT_TRUE(api.openExternalWebPage(QStringLiteral("https://example.org/a b")));
  ASSERT_EQ(web.opened.size(), 1);
  EXPECT_EQ(web.opened[0].host(), QStringLiteral("example.org"));
  EXPECT_FALSE(api.openExternalWebPage(QStringLiteral("file:///etc/passwd")));
  EXPECT_FALSE(api.openExternalWebPage(QStringLiteral("kelvo-run:rm")));
  // A false result alone would not show that nothing was opened, so the catchers of the refused
  // schemes are checked as well.
  EXPECT_TRUE(files.opened.isEmpty());
  EXPECT_TRUE(programs.opened.isEmpty());
}

TEST(PageApi, AGoodReportSignsTheUserInAndClosesTheHost)
{
  tSignedOut signedOut;
  tScopedReportKey key;
  int announced = 0;
  QObject watcher;
  // The signal's sender outlives this test. The watcher as context object ends the connection, and
  // being declared after the counter it is destroyed before it, so the lambda never writes to a
  // dead variable.
  QObject::connect(&cWebAPI::Instance(), &cWebAPI::ConnectionChanged, &watcher, [&announced] { ++announced; });
  tHost host;
  host.show();
  cWebAPIInterface api;
  api.SetHostWidget(&host);
  // The nonce must be drawn before signing, because the hash covers it and is compared with the
  // one the object holds.
  const QString nonce = api.NewNonce();
  // The cookie's expiry in another zone comes to the session in UTC.
  api.cookieAdded(SessionCookie("CS_SESSION", QDateTime(QDate(2031, 1, 1), QTime(12, 0), QTimeZone(7200))));
  tSignInFields fields;
  fields.accessToken = QStringLiteral("access-1");
  fields.sessionToken = QStringLiteral("session-1");
  // One second of slack, because the sign-in time is kept as text that may carry whole seconds
  // only. A sign-in at 12:00:00.700 would read back as 12:00:00, which is earlier than the moment
  // taken here without the slack.
  const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
  Report(api, fields, tSignInServiceFake::Sign(fields, nonce, QByteArray::fromHex(tSignInServiceFake::TestKeyDigits().toLatin1())));
  const cUserSession& session = cUserSession::Instance();
  ASSERT_TRUE(session.IsSignedIn());
  EXPECT_TRUE(session.IsOnline());
  const tUserRecord& user = session.GetUser();
  EXPECT_EQ(user.userId, QStringLiteral("u-42"));
  EXPECT_EQ(user.userName, QStringLiteral("ada"));
  EXPECT_EQ(user.email, QStringLiteral("ada@example.org"));
  EXPECT_EQ(user.firstName, QStringLiteral("Ada & Co")) << "entities decoded";
  EXPECT_EQ(user.lastName, QStringLiteral("Byron")) << "tags dropped";
  EXPECT_EQ(user.accessToken, QStringLiteral("access-1"));
  EXPECT_EQ(user.sessionToken, QStringLiteral("session-1"));
  // The cookie expires at 12:00 in a zone 7200 seconds, two hours, ahead of UTC, which is 10:00 in
  // UTC.
  EXPECT_EQ(user.sessionExpiry, QStringLiteral("2031-01-01T10:00:00Z"));
  const QDateTime signedInAt = QDateTime::fromString(user.signInTime, Qt::ISODate);
  EXPECT_TRUE(user.signInTime.endsWith(QLatin1Char('Z'))) << user.signInTime.toStdString();
  EXPECT_GE(signedInAt, before);
  EXPECT_EQ(cWebAPI::Instance().GetConnectionState(), cWebAPI::StateConnected);
  EXPECT_EQ(announced, 0) << "the state is set without a signal";
  EXPECT_EQ(host.closes, 1);
  // A report uses the nonce up, so the same signed report cannot be accepted again.
  EXPECT_TRUE(api.GetNonce().isEmpty());
}

TEST(PageApi, ABadReportStoresNothingAndStillClosesTheHost)
{
  const QByteArray testKey = QByteArray::fromHex(tSignInServiceFake::TestKeyDigits().toLatin1());
  tSignInFields fields;
  fields.accessToken = QStringLiteral("access-2");
  fields.sessionToken = QStringLiteral("session-2");
  enum tKind { WrongHash, HashOfTheEscapedText, NoKey, MalformedKey, RepeatedReport, NoNonce };
  const struct {
    const char* what;
    tKind kind;
  } cases[] = {
    {"a wrong hash", WrongHash},
    {"a hash over the fields as sent, not their plain text", HashOfTheEscapedText},
    {"no key configured", NoKey},
    {"a key that is no hexadecimal text of 128 bytes", MalformedKey},
    {"the same good report a second time", RepeatedReport},
    {"a report before any nonce", NoNonce},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tSignedOut signedOut;
    // Holds a key only in the cases that need one. It goes at the end of each round, so the round
    // without a key does not inherit that of the round before.
    std::unique_ptr<tScopedReportKey> key;
    // The text has the right length, 256 digits for 128 bytes, but "z" is no hexadecimal digit, so
    // a check of the length alone would let it pass.
    if (c.kind == MalformedKey)
      key = std::make_unique<tScopedReportKey>(QString(256, QLatin1Char('z')));
    else if (c.kind != NoKey)
      key = std::make_unique<tScopedReportKey>();
    tHost host;
    host.show();
    cWebAPIInterface api;
    api.SetHostWidget(&host);
    // Without a nonce the hash is made over an empty one, which is also what the object holds
    // then. The hash therefore fits, and the report has to be refused because there is no nonce.
    const QString nonce = c.kind == NoNonce ? QString() : api.NewNonce();
    QString hash = tSignInServiceFake::Sign(fields, nonce, testKey);
    // Changes one character and keeps the length. The choice between "a" and "b" makes sure that
    // the new character differs from the old one, whatever the hash is.
    if (c.kind == WrongHash)
      hash[5] = hash[5] == QLatin1Char('a') ? QLatin1Char('b') : QLatin1Char('a');
    // The escaped name goes only into the hash, while the report still sends the unchanged fields.
    // Decoding "&amp;amp;" once leaves "&amp;", not the plain "&".
    if (c.kind == HashOfTheEscapedText) {
      tSignInFields raw = fields;
      raw.firstName = QStringLiteral("Ada &amp;amp; Co");
      hash = tSignInServiceFake::Sign(raw, nonce, testKey);
    }
    // Capturing starts before the accepted report of the repeated case, so the search for secrets
    // below covers a successful sign-in too.
    cLogCapture log;
    // The first report is accepted and uses the nonce up. Session and state are then put back so
    // that the checks below judge the second report alone, and the host is handed over again for
    // it.
    if (c.kind == RepeatedReport) {
      Report(api, fields, hash);
      ASSERT_TRUE(cUserSession::Instance().IsSignedIn());
      cUserSession::Instance().SignOut();
      cWebAPI::Instance().SetConnectionState(cWebAPI::StateUnknown);
      api.SetHostWidget(&host);
    }
    Report(api, fields, hash);
    EXPECT_FALSE(cUserSession::Instance().IsSignedIn());
    EXPECT_EQ(cWebAPI::Instance().GetConnectionState(), cWebAPI::StateUnknown);
    // A refused report costs the nonce as well, so a wrong hash cannot be followed by another try
    // against the same nonce.
    EXPECT_TRUE(api.GetNonce().isEmpty());
    EXPECT_FALSE(host.isVisible());
    const QString logged = log.Messages().join(QLatin1Char('\n'));
    // Both kinds of unusable key must be told in the log, and only once for each report.
    if (c.kind == NoKey || c.kind == MalformedKey)
      EXPECT_EQ(log.Messages().filter(QStringLiteral("sign-in report key")).size(), 1) << logged.toStdString();
    for (const QString& secret : {hash, fields.accessToken, fields.sessionToken, tSignInServiceFake::TestKeyDigits()})
      EXPECT_FALSE(logged.contains(secret)) << "no secret in the log";
  }
}

TEST(PageApi, AReportWithoutTheSessionCookieHasNoExpiry)
{
  tSignedOut signedOut;
  tScopedReportKey key;
  cWebAPIInterface api;
  // Neither a cookie nor a host is given here: the report must succeed without them, and only the
  // expiry stays empty.
  const QString nonce = api.NewNonce();
  tSignInFields fields;
  fields.sessionToken = QStringLiteral("session-3");
  Report(api, fields, tSignInServiceFake::Sign(fields, nonce, QByteArray::fromHex(tSignInServiceFake::TestKeyDigits().toLatin1())));
  ASSERT_TRUE(cUserSession::Instance().IsSignedIn());
  EXPECT_TRUE(cUserSession::Instance().GetUser().sessionExpiry.isEmpty());
  EXPECT_EQ(cUserSession::Instance().GetSessionToken(), QStringLiteral("session-3"));
}

} // namespace WebApiInterfaceTest
