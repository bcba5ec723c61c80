// Choosing a service address by the development environment the program runs in, and
// the answer to a page's proxy asking for credentials.
#include "webapi/webapiengine.h"

#include "scoped_environment.h"
#include "scoped_setting.h"

#include "kelvorc.h"
#include "webapi/credentialstore.h"
#include "webapi/webapi.h"

#include <gtest/gtest.h>

#include <QAuthenticator>
#include <QList>
#include <QPair>
#include <QString>
#include <QtGlobal>

#include <thread>

namespace {

using Table = QList<QPair<QString, QString>>;

// Checks how the name in KELVODEVENVIRONMENT becomes a service address, and how a proxy's question
// for credentials is answered. GetDevEnvironment accepts a fixed set of names and remembers its
// answer until ForgetDevEnvironment; SelectForDevEnvironment searches that name with the patterns
// of a table, in order, and falls back to the default. The table tests set the variable through
// cScopedEnvironment and count on a fresh reading in each scope, whereas a plain qputenv goes
// unnoticed. The proxy test works on the shared settings and credential store instead.
const QString kDefault = QStringLiteral("https://production.example");

// The order is part of the table: BETA_WITH_LOCAL_EDITORS matches both BETA.* and LOCAL, and the
// earlier pair wins.
Table Services()
{
  return {{QStringLiteral("ALPHA.*"), QStringLiteral("alpha")},
          {QStringLiteral("BETA.*"), QStringLiteral("beta")},
          {QStringLiteral("STAGING"), QStringLiteral("staging")},
          {QStringLiteral("LOCAL"), QStringLiteral("local")}};
}

} // namespace

TEST(SelectForDevEnvironment, TakesTheFirstMatchingPairOrTheDefault)
{
  // The search runs even when there is no name: .+ needs a character and fails, while ^$ matches
  // and is taken. GAMMA is not a known name, so it is searched as an empty one and its own pattern
  // does not match. The pattern BETA( is no valid expression and is skipped, after which BET
  // matches a part of BETA. A matching pair with an empty value gives the default, not an empty
  // address.
  const struct {
    const char* what;
    const char* environment; // null: unset
    Table table;
    QString expected;
  } cases[] = {
    {"unset, the services", nullptr, Services(), kDefault},
    {"unset, any set environment", nullptr, {{QStringLiteral(".+"), QStringLiteral("any")}}, kDefault},
    {"beta with local editors takes beta before local", "BETA_WITH_LOCAL_EDITORS",
     {{QStringLiteral("ALPHA.*"), QStringLiteral("alpha")},
      {QStringLiteral("BETA.*"), QStringLiteral("beta")},
      {QStringLiteral("LOCAL"), QStringLiteral("local")}},
     QStringLiteral("beta")},
    {"the search is not anchored", "ALPHA_WITH_LOCAL_EDITORS", {{QStringLiteral("LOCAL"), QStringLiteral("local")}},
     QStringLiteral("local")},
    {"a lower-case known name is unknown", "staging", Services(), kDefault},
    {"patterns are case-sensitive", "STAGING", {{QStringLiteral("staging"), QStringLiteral("lower")}}, kDefault},
    {"an empty table", "BETA", {}, kDefault},
    {"a matching pair with an empty value", "BETA", {{QStringLiteral("BETA"), QString()}}, kDefault},
    {"an invalid pattern is passed over", "BETA",
     {{QStringLiteral("BETA("), QStringLiteral("broken")}, {QStringLiteral("BET"), QStringLiteral("beta")}},
     QStringLiteral("beta")},
    {"an empty-matching pattern matches a null name", nullptr, {{QStringLiteral("^$"), QStringLiteral("empty")}},
     QStringLiteral("empty")},
    {"an unknown name counts as none", "GAMMA", {{QStringLiteral("GAMMA"), QStringLiteral("gamma")}}, kDefault},
  };
  for (const auto& c : cases) {
    // A null string stands for removing the variable, which differs from setting it to an empty
    // value.
    cScopedEnvironment scope("KELVODEVENVIRONMENT", c.environment ? QString::fromLatin1(c.environment) : QString());
    EXPECT_EQ(SelectForDevEnvironment(QStringLiteral("KELVO_NEWS_SERVER_URL"), kDefault, c.table), c.expected)
        << c.what;
  }
}

TEST(SelectForDevEnvironment, TheVariableNameTakesNoPartInTheChoice)
{
  cScopedEnvironment environment("KELVODEVENVIRONMENT", QStringLiteral("LOCAL"));
  // The variable named in the call really exists and holds an address, yet the table's local is
  // expected.
  cScopedEnvironment override("KELVO_TEST_OVERRIDE_URL", QStringLiteral("https://override.example"));
  const Table table = {{QStringLiteral("LOCAL"), QStringLiteral("local")}};
  EXPECT_EQ(SelectForDevEnvironment(QStringLiteral("KELVO_TEST_OVERRIDE_URL"), kDefault, table),
            QStringLiteral("local"));
  EXPECT_EQ(SelectForDevEnvironment(QString(), kDefault, table), QStringLiteral("local"));
}

TEST(GetDevEnvironment, KnownNamesOnlyExactlyAsWritten)
{
  // Names are compared whole, without trimming or folding of case: a space before or after, lower
  // case or one more letter makes a name unknown.
  const struct {
    const char* value; // null: unset
    const char* expected; // null: production
  } cases[] = {
      {nullptr, nullptr},
      {"", nullptr},
      {"ALPHA", "ALPHA"},
      {"ALPHA_WITH_LOCAL_EDITORS", "ALPHA_WITH_LOCAL_EDITORS"},
      {"BETA", "BETA"},
      {"BETA_WITH_LOCAL_EDITORS", "BETA_WITH_LOCAL_EDITORS"},
      {"STAGING", "STAGING"},
      {"LOCAL", "LOCAL"},
      {"OFFLINE", "OFFLINE"},
      {"PRODBACKEND", "PRODBACKEND"},
      {"alpha", nullptr},
      {"BETA ", nullptr},
      {" LOCAL", nullptr},
      {"BETAX", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "(unset)");
    cScopedEnvironment scope("KELVODEVENVIRONMENT", c.value ? QString::fromLatin1(c.value) : QString());
    const QString name = GetDevEnvironment();
    if (c.expected)
      EXPECT_EQ(name, QString::fromLatin1(c.expected));
    else
      EXPECT_TRUE(name.isNull()) << qPrintable(name);
  }
}

// The back end is chosen once for the run: a later change of the variable moves no
// address, and threads asking together get one answer.
TEST(GetDevEnvironment, ReadOncePerRunAndTheSameForEveryThread)
{
  cScopedEnvironment scope("KELVODEVENVIRONMENT", QStringLiteral("STAGING"));
  // Each thread writes its own element and both are joined before the reading, so the test needs
  // no lock.
  QString seen[2];
  std::thread first([&] { seen[0] = GetDevEnvironment(); });
  std::thread second([&] { seen[1] = GetDevEnvironment(); });
  first.join();
  second.join();
  EXPECT_EQ(seen[0], QStringLiteral("STAGING"));
  EXPECT_EQ(seen[1], QStringLiteral("STAGING"));
  // Set behind the back of the scope, so the remembered STAGING stays, and the table choice below
  // follows it too. BETA is seen only once the remembered name has been dropped.
  qputenv("KELVODEVENVIRONMENT", "BETA");
  EXPECT_EQ(GetDevEnvironment(), QStringLiteral("STAGING"));
  EXPECT_EQ(SelectForDevEnvironment(QString(), kDefault, Services()), QStringLiteral("staging"));
  ForgetDevEnvironment();
  EXPECT_EQ(GetDevEnvironment(), QStringLiteral("BETA"));
}

TEST(AnswerProxyAuthentication, SendsTheStoredCredentialsOnlyWhenAsked)
{
  // The user and password are stored in all three cases, so the empty results come from
  // System.Proxy.Auth alone.
  const struct {
    const char* what;
    const char* auth; // null: missing
    QString user;
    QString password;
  } cases[] = {
    {"missing: stored as 0, nothing sent", nullptr, QString(), QString()},
    {"0: nothing sent", "0", QString(), QString()},
    {"1: the user and the stored password", "1", QStringLiteral("ann"), QStringLiteral("pw-proxy-9")},
  };
  cScopedSetting user("System.Proxy.User", "ann");
  cCredentialStore::Instance().Store(ProxyPasswordName(), QStringLiteral("pw-proxy-9"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    cScopedSetting auth("System.Proxy.Auth", c.auth);
    QAuthenticator authenticator;
    // The authenticator starts empty and has to stay so unless the setting is 1.
    AnswerProxyAuthentication(&authenticator);
    EXPECT_EQ(authenticator.user(), c.user);
    EXPECT_EQ(authenticator.password(), c.password);
    // Asking has a side effect: a missing setting is present as 0 afterwards.
    EXPECT_EQ(KelvoRc.GetString(QStringLiteral("System.Proxy.Auth")), QString::fromLatin1(c.auth ? c.auth : "0"));
  }
  // The store is shared and has no scope object here, so the password is removed by hand.
  cCredentialStore::Instance().Remove(ProxyPasswordName());
}
