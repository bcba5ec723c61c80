// The credential store: on a private session bus (dbus-run-session) with a fake Secret
// Service of the test's own, secrets go to the service and never into memory or a file;
// without a bus they stay in memory for the run.
#include "fake_secret_service.h"
#include "kelvorc.h"
#include "webapi/credentialstore.h"
#include "webapi/webapi.h"

#include <QMap>

#include <gtest/gtest.h>

namespace {

TEST_F(SecretServiceOnBus, SecretsLiveInTheServiceAndAreReplacedAndRemoved)
{
  cCredentialStore& store = cCredentialStore::Instance();
  ASSERT_TRUE(store.IsProtected());
  EXPECT_TRUE(store.Store(QStringLiteral("System.Proxy.Password"), QStringLiteral("first")));
  EXPECT_TRUE(store.Store(QStringLiteral("System.Proxy.Password"), QStringLiteral("pässword")));
  EXPECT_TRUE(store.Store(QStringLiteral("Web.Session"), QStringLiteral("token")));
  const auto items = service->Items();
  ASSERT_EQ(items.size(), 2) << "the second store replaced the first";
  QMap<QString, QByteArray> secrets;
  for (const auto& item : items) {
    EXPECT_EQ(item.attributes.value(QStringLiteral("application")), QStringLiteral("kelvo"));
    secrets[item.attributes.value(QStringLiteral("name"))] = item.secret;
  }
  EXPECT_EQ(secrets.value(QStringLiteral("System.Proxy.Password")), QStringLiteral("pässword").toUtf8());
  EXPECT_EQ(store.Read(QStringLiteral("System.Proxy.Password")), QStringLiteral("pässword"));
  EXPECT_GT(service->Calls("GetSecret"), 0) << "read back from the service, not from memory";
  store.Remove(QStringLiteral("System.Proxy.Password"));
  EXPECT_EQ(service->Items().size(), 1);
  EXPECT_EQ(store.Read(QStringLiteral("System.Proxy.Password")), QString());
  EXPECT_EQ(store.Read(QStringLiteral("Web.Session")), QStringLiteral("token"));
  store.Remove(QStringLiteral("Web.Session"));
}

// A settings file of an earlier version loses its password to the service.
TEST_F(SecretServiceOnBus, APasswordInTheSettingsMovesIntoTheService)
{
  cSettingsStore settings(true);
  settings.Set(QStringLiteral("System.Proxy.Password"), QStringLiteral("old-clear-text"));
  settings.Set(QStringLiteral("System.Proxy.User"), QStringLiteral("ann"));
  MoveSecretsToCredentialStore(settings);
  EXPECT_FALSE(settings.Contains(QStringLiteral("System.Proxy.Password")));
  ASSERT_EQ(service->Items().size(), 1);
  EXPECT_EQ(service->Items().first().secret, QByteArray("old-clear-text"));
  EXPECT_EQ(cCredentialStore::Instance().Read(ProxyPasswordName()), QStringLiteral("old-clear-text"));
  cCredentialStore::Instance().Remove(ProxyPasswordName());
}

// The tests above on a bus of their own, never the desktop's.
TEST(CredentialStore, OnAPrivateBus)
{
  if (OnPrivateBus())
    GTEST_SKIP() << "already on the private bus";
  int exitCode = -1;
  const QString output = RunOnPrivateBus(QStringLiteral("SecretServiceOnBus.*"), exitCode);
  EXPECT_EQ(exitCode, 0) << output.toStdString();
  // Every test of the fixture ran there and passed, whichever file of the suite holds it.
  EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] "))) << output.toStdString();
  EXPECT_FALSE(output.contains(QStringLiteral("[  FAILED  ]"))) << output.toStdString();
  EXPECT_FALSE(output.contains(QStringLiteral("SKIPPED"))) << output.toStdString();
}

// Without a bus a secret lasts for the run only.
TEST(CredentialStore, WithoutABusTheSecretStaysInMemory)
{
  if (OnPrivateBus())
    GTEST_SKIP();
  cCredentialStore& store = cCredentialStore::Instance();
  EXPECT_FALSE(store.IsProtected());
  EXPECT_FALSE(store.Store(QStringLiteral("Test.Secret"), QStringLiteral("kept")));
  EXPECT_EQ(store.Read(QStringLiteral("Test.Secret")), QStringLiteral("kept"));
  EXPECT_TRUE(store.Store(QStringLiteral("Test.Secret"), QString()));
  EXPECT_EQ(store.Read(QStringLiteral("Test.Secret")), QString());
}

}  // namespace
