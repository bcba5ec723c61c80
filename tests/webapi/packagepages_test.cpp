// The addresses of the package generator's pages and the session cookie that the
// service's embedded pages carry.
#include "webapi/usersession.h"
#include "signed_in_user.h"
#include "scoped_deployment.h"
#include "scoped_setting.h"
#include "webapi/libraryservice.h"
#include "webapi/webapi.h"
#include "webapi/webapiengine.h"

#include <QNetworkCookie>
#include <QString>
#include <QUrl>
#include <QUrlQuery>

#include <gtest/gtest.h>

// Checks three things the embedded pages depend on: the query built by
// GetPackageGeneratorAssetUrl, the cookie that MakeSessionCookie and CookieDomainForHost produce
// together, and the token held by the process-wide cUserSession. The first two tests run a table
// of inputs against expected results, while the third follows a count of Changed signals through
// sign-in, token change and sign-out. Because the session outlives a test, the third leaves it
// signed in if it found it so.
TEST(PackagePages, TheGeneratorPageOfAnAssetCarriesItsFourKeys)
{
  cScopedDeployment service{{QStringLiteral("packageApps"), QStringLiteral("https://lib.example/")}};
  const struct {
    const char* id;
    int mode;
    bool fork;
    int hub;
    const char* address;
  } cases[] = {
    {"123", 3, false, -1, "https://lib.example/package-generator/v1/index.html?assetid=123&mode=3&disableIpcForking=false&hub=-1"},
    {"9", 2, true, 44, "https://lib.example/package-generator/v1/index.html?assetid=9&mode=2&disableIpcForking=true&hub=44"},
    // An id from a file can neither add keys nor fill the markers that follow it.
    {"1&hub=7%2", 3, false, -2,
     "https://lib.example/package-generator/v1/index.html?assetid=1%26hub%3D7%252&mode=3&disableIpcForking=false&hub=-2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    const QString address = GetPackageGeneratorAssetUrl(QLatin1String(c.id), c.mode, c.fork, c.hub);
    EXPECT_EQ(address, QLatin1String(c.address));
    // In the third case the &, = and % of the id travel as %26, %3D and %25, so full decoding must
    // give the id back exactly. A raw & would have started a second hub item beside the real one,
    // -2.
    const QUrlQuery query{QUrl(address)};
    EXPECT_EQ(query.queryItemValue(QStringLiteral("assetid"), QUrl::FullyDecoded), QLatin1String(c.id));
    EXPECT_EQ(query.allQueryItemValues(QStringLiteral("hub")).size(), 1);
  }
}

TEST(PackagePages, TheSessionCookieIsSecureForAnHttpsService)
{
  const struct {
    const char* address;
    const char* domain;
    bool secure;
  } cases[] = {
    {"https://library.velmonte.com", ".library.velmonte.com", true},
    {"http://127.0.0.1:8081", "127.0.0.1", false},
    {"http://localhost:8081", "localhost", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    const QUrl service(QLatin1String(c.address));
    const QNetworkCookie cookie = MakeSessionCookie("ondrelix_session", QStringLiteral("t\u00e9"),
                                                    CookieDomainForHost(service.host()),
                                                    service.scheme() == QLatin1String("https"));
    EXPECT_EQ(cookie.name(), QByteArray("ondrelix_session"));
    EXPECT_EQ(cookie.domain(), QLatin1String(c.domain));
    EXPECT_EQ(cookie.isSecure(), c.secure);
    EXPECT_FALSE(cookie.isHttpOnly()) << "the page reads it";
    EXPECT_EQ(cookie.path(), QStringLiteral("/"));
    EXPECT_EQ(cookie.value(), QByteArray("t\xc3\xa9")) << "UTF-8";
  }
}

TEST(PackagePages, TheSessionTokenGoesWithTheSignedInUser)
{
  cUserSession& session = cUserSession::Instance();
  const bool wasSignedIn = session.IsSignedIn();
  int changes = 0;
  QObject watcher;
  QObject::connect(&session, &cUserSession::Changed, &watcher, [&changes] { ++changes; });
  SignInTestUser(QStringLiteral("Ada"), QStringLiteral("Byron"), QStringLiteral("ada@example.org"));
  SetTestSessionToken(QStringLiteral("abc"));
  EXPECT_EQ(GetSessionToken(), QStringLiteral("abc"));
  SetTestSessionToken(QStringLiteral("abc"));
  // The sign-in counts 1 and the new token 2; setting abc a second time leaves the record as it
  // was and adds nothing.
  EXPECT_EQ(changes, 2) << "only changes are announced";
  cUserSession::Instance().SignOut();
  EXPECT_TRUE(GetSessionToken().isEmpty()) << "the sign-out ends the session";
  EXPECT_EQ(changes, 3);
  if (wasSignedIn)
    SignInTestUser(QStringLiteral("Ada"), QStringLiteral("Byron"), QStringLiteral("ada@example.org"));
}
