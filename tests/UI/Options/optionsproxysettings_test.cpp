// The proxy dialog against a fake sign-in check and a fake HTTP proxy on 127.0.0.1:
// which test passes, which keeps the dialog open, and what OK stores and applies.
#include "webapi/contentserver.h"
#include "scoped_deployment.h"
#include "dialog_driver.h"
#include "fake_secret_service.h"
#include "file_contents.h"
#include "kelvorc.h"
#include "local_http_server.h"
#include "message_answers.h"
#include "screenshot.h"
#include "UI/Options/optionsproxysettings.h"
#include "webapi/credentialstore.h"
#include "webapi/webapi.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QPointer>
#include <QPushButton>
#include <QTcpSocket>
#include <QTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>

namespace {

// These tests drive the proxy dialog as a user would and then look at the three places an accepted
// dialog changes: the settings in KelvoRc, the credential store and Qt's application-wide proxy.
// All three belong to the whole process, so the fixture clears the first two before a test, and
// puts the settings back and applies them again afterwards. Tests of the OK button queue a
// function with cModalDriver before Execute, because Execute returns only when the dialog has
// closed. The queued function fills the fields, clicks and notes what it saw, and the test body
// checks the stored result. The password test against a Secret Service runs in a second process on
// a private bus.
const char* const ProxyKeys[] = {"System.Proxy.Type", "System.Proxy.Server", "System.Proxy.Port",
                                 "System.Proxy.Auth", "System.Proxy.User", "System.Proxy.Password"};

// Members are built before SetUp runs, so both servers already listen when login asks for the
// service's address. The servers' handlers read serviceStatus, proxyCredentials and proxiedTargets
// through this on each request, so a test can change the behaviour between two requests without a
// new server.
class ProxySettings : public ::testing::Test {
protected:
  void SetUp() override
  {
    for (const char* key : ProxyKeys) {
      const QString name = QLatin1String(key);
      // The flag keeps a missing entry apart from one stored as an empty string; TearDown removes
      // the first and sets the second.
      saved.append({name, KelvoRc.Contains(name), KelvoRc.GetString(name)});
      KelvoRc.Remove(name);
    }
    // With no password stored at the start, one that is read back later can only come from the
    // test itself.
    cCredentialStore::Instance().Remove(ProxyPasswordName());
    login.emplace(std::initializer_list<QPair<QString, QString>>{{QStringLiteral("contentApi"), service.Url(QString())}});
  }
  void TearDown() override
  {
    for (const tSaved& entry : saved)
      if (entry.had)
        KelvoRc.Set(entry.key, entry.value);
      else
        KelvoRc.Remove(entry.key);
    cCredentialStore::Instance().Remove(ProxyPasswordName());
    // This must follow the loop above, since it applies what is stored at that moment. Without it
    // the proxy of the last dialog would stay in force for later tests in the process.
    cContentServer::ApplyProxySettings();
  }

  struct tSaved {
    QString key;
    bool had;
    QString value;
  };
  QList<tSaved> saved;
  QByteArray serviceStatus = "200 OK";
  // The origin of the sign-in check: answers with the status the test chose.
  tHttpServer service{[this](const tHttpRequest& request) {
    // Only the root path is answered with the chosen status, so a check sent to another address
    // gets 404 and is not taken for a success.
    if (request.path != QLatin1String("/"))
      return HttpReply("404 Not Found", QByteArray(), QByteArray());
    // If the dialog followed this redirect, the second request would go to /signin, get 404 and
    // raise the request count by two instead of one.
    const QByteArray extra = serviceStatus.startsWith("303") ? "Location: /signin\r\n" : QByteArray();
    return HttpReply(serviceStatus, extra, "checked");
  }};
  // A proxy that answers for the service itself; with a password set it asks for it
  // first and refuses a wrong one.
  QByteArray proxyCredentials;
  // Filled only after the credentials were accepted. A request answered with 407 leaves no entry,
  // so a client that first asks without a password and then repeats the request with it still
  // gives a list of one.
  QStringList proxiedTargets;
  tHttpServer proxy{[this](const tHttpRequest& request) {
    if (!proxyCredentials.isEmpty()) {
      // The complete header line is compared, so user and password must both match; a wrong
      // password gets the same 407 as a missing one.
      const QByteArray expected = "Proxy-Authorization: Basic " + proxyCredentials.toBase64();
      if (!request.headers.contains(expected))
        return HttpReply("407 Proxy Authentication Required", "Proxy-Authenticate: Basic realm=\"fake\"\r\n",
                         QByteArray());
    }
    proxiedTargets << request.path;
    return HttpReply("200 OK", QByteArray(), "via proxy");
  }};
  // The sign-in check of the content API lies on the service above.
  std::optional<cScopedDeployment> login;
  cMessageAnswers answers;
};

TEST_F(ProxySettings, OpeningStoresPortAndAuthButNotTheMode)
{
  cOptionsProxySettings dialog(nullptr);
  // SetUp removed every key, so port and auth can only have been written by the constructor.
  EXPECT_EQ(KelvoRc.GetString(QStringLiteral("System.Proxy.Port")), QStringLiteral("8080"));
  EXPECT_EQ(KelvoRc.GetString(QStringLiteral("System.Proxy.Auth")), QStringLiteral("0"));
  // The mode is stored by an accepted dialog only; until then the missing entry is shown as mode
  // 0.
  EXPECT_FALSE(KelvoRc.Contains(QStringLiteral("System.Proxy.Type")));
  EXPECT_EQ(dialog.GetModeBox()->currentData().toInt(), 0);
  EXPECT_EQ(dialog.GetModeBox()->count(), 4);
}

// The groups follow the mode and the password check box.
TEST_F(ProxySettings, FieldsAreEnabledByModeAndCheckBox)
{
  // The check box counts only in modes 2 and 3. The last three rows change one thing at a time:
  // from mode 3 with password to mode 3 without only the box changes, and then only the mode.
  const struct {
    int mode;
    bool password;
    bool server;
    bool credentials;
  } cases[] = {
      {0, true, false, false}, {1, true, false, false}, {2, false, true, false},
      {3, true, true, true},   {3, false, true, false}, {0, false, false, false},
  };
  cOptionsProxySettings dialog(nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << (c.password ? " with" : " without") << " password");
    // The mode is the item's data and not its position, hence the lookup; a mode that is not in
    // the list would give -1 and clear the selection.
    dialog.GetModeBox()->setCurrentIndex(dialog.GetModeBox()->findData(c.mode));
    // setChecked also works on a disabled box, so the rows with mode 0 or 1 and a password check
    // that a ticked box alone does not open the credentials.
    dialog.GetAuthBox()->setChecked(c.password);
    EXPECT_EQ(dialog.GetServerGroup()->isEnabled(), c.server);
    EXPECT_EQ(dialog.GetAuthBox()->isEnabled(), c.server);
    EXPECT_EQ(dialog.GetCredentialsGroup()->isEnabled(), c.credentials);
  }
}

TEST_F(ProxySettings, TheTestDecidesWhetherOkStoresAndApplies)
{
  // Nothing listens on this port, so the connection fails and the dialog reports a network error
  // instead of an HTTP status.
  const quint16 closedPort = UnusedLocalPort();
  // A null password leaves the check box alone. statusStart is only a prefix, because the text
  // after "Network error - " depends on the failure.
  const struct {
    const char* name;
    int mode;
    bool viaProxy;
    bool unreachable;
    const char* password;
    QByteArray serviceStatus;
    bool accepted;
    const char* statusStart;
  } cases[] = {
      {"no proxy, direct", 1, false, false, nullptr, "200 OK", true, "Proxy configuration is working fine."},
      {"a redirect counts as success", 1, false, false, nullptr, "303 See Other", true,
       "Proxy configuration is working fine."},
      {"another status fails", 1, false, false, nullptr, "500 Internal Server Error", false,
       "ERROR: HTTP return code 500"},
      {"HTTP through the proxy", 2, true, false, nullptr, "200 OK", true, "Proxy configuration is working fine."},
      {"HTTP through the proxy with a password", 2, true, false, "s3cret", "200 OK", true,
       "Proxy configuration is working fine."},
      {"an unreachable proxy", 2, true, true, nullptr, "200 OK", false, "ERROR: Network error - "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Type must be gone before each case, as a refused dialog is recognised by its absence. Auth
    // and the stored password carry over between cases, so the order of the rows counts: the one
    // with a password is the last that is accepted.
    for (const char* key : {"System.Proxy.Type", "System.Proxy.User"})
      KelvoRc.Remove(QLatin1String(key));
    // These values differ from anything the cases enter, so it shows whether OK overwrote them or
    // left them alone.
    KelvoRc.Set(QStringLiteral("System.Proxy.Server"), QStringLiteral("old.example"));
    KelvoRc.Set(QStringLiteral("System.Proxy.Port"), QStringLiteral("3128"));
    serviceStatus = c.serviceStatus;
    proxyCredentials = c.password ? QByteArray("ann:") + c.password : QByteArray();
    proxiedTargets.clear();
    // The server lives through all cases, so only the difference to this count says what one case
    // sent.
    const int serviceRequests = service.Requests();
    const quint16 proxyPort = c.unreachable ? closedPort : proxy.serverPort();
    cModalDriver driver;
    QString status;
    bool stayedOpen = false;
    driver.Queue([&](QWidget* widget) {
      auto* dialog = qobject_cast<cOptionsProxySettings*>(widget);
      // ASSERT_TRUE leaves only this function, not the test around it; the checks after Execute
      // still run.
      ASSERT_TRUE(dialog);
      dialog->GetModeBox()->setCurrentIndex(dialog->GetModeBox()->findData(c.mode));
      if (c.viaProxy) {
        dialog->GetServerEdit()->setText(QStringLiteral("127.0.0.1"));
        dialog->GetPortEdit()->setText(QString::number(proxyPort));
      }
      if (c.password) {
        dialog->GetAuthBox()->setChecked(true);
        dialog->GetUserEdit()->setText(QStringLiteral("ann"));
        dialog->GetPasswordEdit()->setText(QLatin1String(c.password));
      }
      // The click returns after the proxy test has finished, so status text, visibility and button
      // state can be read right after it.
      ClickButton(dialog, QStringLiteral("OK"));
      status = dialog->GetStatusLabel()->text();
      stayedOpen = dialog->isVisible();
      EXPECT_TRUE(dialog->GetTestButton()->isEnabled());
      // A refused dialog stays open, and Execute would not return without this second click.
      if (stayedOpen)
        ClickButton(dialog, QStringLiteral("Cancel"));
    });
    QElapsedTimer waited;
    waited.start();
    cOptionsProxySettings dialog(nullptr);
    const bool accepted = dialog.Execute();
    EXPECT_LT(waited.elapsed(), 31000 + 5000);
    EXPECT_EQ(accepted, c.accepted);
    EXPECT_EQ(stayedOpen, !c.accepted);
    EXPECT_TRUE(status.startsWith(QLatin1String(c.statusStart))) << status.toStdString();
    if (c.viaProxy && !c.unreachable) {
      // A client sends a proxy the full address instead of the bare path, so the entry is the
      // service's URL with "/". Comparing whole lists also proves there was exactly one such
      // request.
      EXPECT_EQ(proxiedTargets, QStringList{service.Url(QStringLiteral("/"))});
      EXPECT_EQ(service.Requests(), serviceRequests) << "the proxy answered, not the service";
    } else if (!c.viaProxy) {
      EXPECT_TRUE(proxiedTargets.isEmpty());
      EXPECT_EQ(service.Requests(), serviceRequests + 1);
    }
    if (!c.accepted) {
      EXPECT_FALSE(KelvoRc.Contains(QStringLiteral("System.Proxy.Type")));
      continue;
    }
    EXPECT_EQ(KelvoRc.GetString(QStringLiteral("System.Proxy.Type")), QString::number(c.mode));
    // Modes without a proxy keep the old server and port.
    EXPECT_EQ(KelvoRc.GetString(QStringLiteral("System.Proxy.Server")),
              c.viaProxy ? QStringLiteral("127.0.0.1") : QStringLiteral("old.example"));
    EXPECT_EQ(KelvoRc.GetString(QStringLiteral("System.Proxy.Port")),
              c.viaProxy ? QString::number(proxyPort) : QStringLiteral("3128"));
    EXPECT_EQ(KelvoRc.GetString(QStringLiteral("System.Proxy.Auth")), c.password ? QStringLiteral("1") : QStringLiteral("0"));
    EXPECT_EQ(KelvoRc.GetString(QStringLiteral("System.Proxy.User")), c.password ? QStringLiteral("ann") : QString());
    EXPECT_EQ(cCredentialStore::Instance().Read(ProxyPasswordName()), c.password ? QLatin1String(c.password) : QString());
    EXPECT_FALSE(KelvoRc.Contains(QStringLiteral("System.Proxy.Password")));
    // Applied at once to the whole program.
    const QNetworkProxy applied = QNetworkProxy::applicationProxy();
    EXPECT_FALSE(QNetworkProxyFactory::usesSystemConfiguration());
    if (c.viaProxy) {
      EXPECT_EQ(applied.type(), QNetworkProxy::HttpProxy);
      EXPECT_EQ(applied.hostName(), QStringLiteral("127.0.0.1"));
      EXPECT_EQ(applied.port(), proxyPort);
      EXPECT_EQ(applied.password(), c.password ? QLatin1String(c.password) : QString());
    } else {
      EXPECT_EQ(applied.type(), QNetworkProxy::NoProxy);
    }
    cContentServer::ApplyProxySettings();
    // Without a stored mode the program goes back to the system's proxy configuration, which also
    // takes the explicit proxy away before the next case.
    KelvoRc.Remove(QStringLiteral("System.Proxy.Type"));
    cContentServer::ApplyProxySettings();
    EXPECT_TRUE(QNetworkProxyFactory::usesSystemConfiguration());
  }
}

// While the answer is out the dialog counts down and no second test can start.
TEST_F(ProxySettings, TheTestCountsDownWhileTheAnswerIsOut)
{
  QPointer<QTcpSocket> held;
  tHttpServer slow([&held](const tHttpRequest& request) {
    held = request.socket;
    // The empty result leaves the request unanswered; the timer below writes the reply to the kept
    // socket.
    return QByteArray();
  });
  // Hides the fixture's member of the same name and points the sign-in check at the slow server
  // until the test ends.
  cScopedDeployment login{{QStringLiteral("contentApi"), slow.Url(QString())}};
  cOptionsProxySettings dialog(nullptr);
  dialog.GetModeBox()->setCurrentIndex(dialog.GetModeBox()->findData(1));
  QString duringWait;
  // Starts with the value the test must not find, so the check fails if the timer never reaches
  // its reading.
  bool buttonDuringWait = true;
  // Once the count went down twice the answer comes.
  QTimer watch;
  // The timer can fire only because test() keeps handling events while it waits. Looking every 50
  // ms is fine enough to catch a text that counts in seconds.
  QObject::connect(&watch, &QTimer::timeout, [&] {
    const QString text = dialog.GetStatusLabel()->text();
    if (text != QLatin1String("Send request... 28s.") || !held)
      return;
    duringWait = text;
    buttonDuringWait = dialog.GetTestButton()->isEnabled();
    held->write(HttpReply("200 OK", QByteArray(), "checked"));
    // Qt sends the bytes still waiting before it closes the connection, so the reply is not cut
    // off.
    held->disconnectFromHost();
    watch.stop();
  });
  watch.start(50);
  EXPECT_TRUE(dialog.test());
  EXPECT_EQ(duringWait, QStringLiteral("Send request... 28s."));
  EXPECT_FALSE(buttonDuringWait);
  EXPECT_TRUE(dialog.GetTestButton()->isEnabled());
  EXPECT_EQ(dialog.GetStatusLabel()->text(), QStringLiteral("Proxy configuration is working fine."));
}

TEST_F(ProxySettings, UncheckingThePasswordRemovesUserAndPassword)
{
  KelvoRc.Set(QStringLiteral("System.Proxy.Type"), QStringLiteral("2"));
  KelvoRc.Set(QStringLiteral("System.Proxy.Server"), QStringLiteral("127.0.0.1"));
  // The fixture's proxy asks for no password here, so the test behind OK passes without
  // credentials.
  KelvoRc.Set(QStringLiteral("System.Proxy.Port"), QString::number(proxy.serverPort()));
  KelvoRc.Set(QStringLiteral("System.Proxy.Auth"), QStringLiteral("1"));
  KelvoRc.Set(QStringLiteral("System.Proxy.User"), QStringLiteral("ann"));
  // The store must be filled before the dialog is built, as the password field is expected to show
  // this value on opening.
  cCredentialStore::Instance().Store(ProxyPasswordName(), QStringLiteral("old secret"));
  cModalDriver driver;
  driver.Queue([](QWidget* widget) {
    auto* dialog = qobject_cast<cOptionsProxySettings*>(widget);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->GetPasswordEdit()->text(), QStringLiteral("old secret"));
    EXPECT_TRUE(dialog->GetCredentialsGroup()->isEnabled());
    dialog->GetAuthBox()->click();
    EXPECT_FALSE(dialog->GetCredentialsGroup()->isEnabled());
    ClickButton(dialog, QStringLiteral("OK"));
  });
  cOptionsProxySettings dialog(nullptr);
  ASSERT_TRUE(dialog.Execute());
  EXPECT_EQ(KelvoRc.GetString(QStringLiteral("System.Proxy.Auth")), QStringLiteral("0"));
  EXPECT_EQ(KelvoRc.GetString(QStringLiteral("System.Proxy.User")), QString());
  EXPECT_EQ(cCredentialStore::Instance().Read(ProxyPasswordName()), QString());
}

// The password never reaches the settings file: neither from the dialog, nor from an
// earlier version's file, whose entry moves into the credential store.
TEST_F(ProxySettings, ThePasswordNeverStaysInTheSettingsFile)
{
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString file = folder.filePath(QStringLiteral("kelvorc"));
  ASSERT_TRUE(WriteFileBytes(file, "System.Proxy.Type = \"2\"\nSystem.Proxy.Password = \"from-old-file\"\n"
                                   "System.Proxy.User = \"ann\"\n"));
  cSettingsStore store(true);
  ASSERT_TRUE(store.Read(file));
  ASSERT_TRUE(store.Contains(QStringLiteral("System.Proxy.Password")));
  MoveSecretsToCredentialStore(store);
  EXPECT_FALSE(store.Contains(QStringLiteral("System.Proxy.Password")));
  EXPECT_EQ(store.GetString(QStringLiteral("System.Proxy.User")), QStringLiteral("ann"));
  EXPECT_EQ(cCredentialStore::Instance().Read(ProxyPasswordName()), QStringLiteral("from-old-file"));
  ASSERT_TRUE(store.Save());
  const QByteArray written = ReadFileBytes(file);
  // This makes the two checks below meaningful, since an empty file would pass them too.
  EXPECT_TRUE(written.contains("System.Proxy.User")) << written.toStdString();
  EXPECT_FALSE(written.contains("from-old-file")) << written.toStdString();
  EXPECT_FALSE(written.contains("System.Proxy.Password")) << written.toStdString();
}

// On a desktop with a Secret Service the password of an accepted dialog goes there,
// and neither into memory nor into the settings file.
class ProxyPasswordOnBus : public SecretServiceOnBus {};

TEST_F(ProxyPasswordOnBus, OkStoresThePasswordInTheService)
{
  // One server is both the proxy and the sign-in address, and it gives the same answer to every
  // request.
  tHttpServer proxy([](const tHttpRequest&) { return HttpReply("200 OK", QByteArray(), "via proxy"); });
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString oldFile = KelvoRc.GetFileName();
  // Save below writes to the current file name, so the temporary one keeps the test out of the
  // real settings file.
  KelvoRc.SetFileName(folder.filePath(QStringLiteral("kelvorc")));
  cScopedDeployment login{{QStringLiteral("contentApi"), proxy.Url(QString())}};
  cModalDriver driver;
  driver.Queue([&proxy](QWidget* widget) {
    auto* dialog = qobject_cast<cOptionsProxySettings*>(widget);
    ASSERT_TRUE(dialog);
    dialog->GetModeBox()->setCurrentIndex(dialog->GetModeBox()->findData(2));
    dialog->GetServerEdit()->setText(QStringLiteral("127.0.0.1"));
    dialog->GetPortEdit()->setText(QString::number(proxy.serverPort()));
    dialog->GetAuthBox()->setChecked(true);
    dialog->GetUserEdit()->setText(QStringLiteral("ann"));
    dialog->GetPasswordEdit()->setText(QStringLiteral("bus-secret"));
    ClickButton(dialog, QStringLiteral("OK"));
  });
  cOptionsProxySettings dialog(nullptr);
  const bool accepted = dialog.Execute();
  const bool saved = KelvoRc.Save();
  // The old name is put back before the first ASSERT that could end the test early.
  KelvoRc.SetFileName(oldFile);
  ASSERT_TRUE(accepted);
  ASSERT_TRUE(saved);
  const auto items = service->Items();
  // An ASSERT, because first() below needs a list that is not empty.
  ASSERT_EQ(items.size(), 1);
  EXPECT_EQ(items.first().attributes.value(QStringLiteral("name")), ProxyPasswordName());
  EXPECT_EQ(items.first().secret, QByteArray("bus-secret"));
  const QByteArray written = ReadFileBytes(folder.filePath(QStringLiteral("kelvorc")));
  EXPECT_TRUE(written.contains("System.Proxy.User = \"ann\"")) << written.toStdString();
  EXPECT_FALSE(written.contains("bus-secret"));
  // This fixture does not restore the settings as ProxySettings does, so the test removes its own
  // entries before it applies the proxy again.
  for (const char* key : {"System.Proxy.Type", "System.Proxy.Server", "System.Proxy.Port", "System.Proxy.Auth",
                          "System.Proxy.User"})
    KelvoRc.Remove(QLatin1String(key));
  cCredentialStore::Instance().Remove(ProxyPasswordName());
  EXPECT_TRUE(service->Items().isEmpty());
  cContentServer::ApplyProxySettings();
}

TEST(ProxySettingsOnBus, RunOnAPrivateBus)
{
  // Inside the private bus the other test runs directly, and starting a further process would be
  // pointless.
  if (OnPrivateBus())
    GTEST_SKIP() << "already on the private bus";
  int exitCode = -1;
  const QString output = RunOnPrivateBus(QStringLiteral("ProxyPasswordOnBus.*"), exitCode);
  EXPECT_EQ(exitCode, 0) << output.toStdString();
  // The exit code is also 0 when a test is skipped or the filter matches nothing, so the count is
  // checked as well. A second test in ProxyPasswordOnBus changes this line to "2 tests." and needs
  // a new text here.
  EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test."))) << output.toStdString();
  EXPECT_FALSE(output.contains(QStringLiteral("SKIPPED"))) << output.toStdString();
}

TEST_F(ProxySettings, Screenshot)
{
  // Mode 2 with auth enables both the server and the credentials group, so the picture shows them
  // all usable.
  KelvoRc.Set(QStringLiteral("System.Proxy.Type"), QStringLiteral("2"));
  KelvoRc.Set(QStringLiteral("System.Proxy.Auth"), QStringLiteral("1"));
  cOptionsProxySettings dialog(nullptr);
  dialog.GetServerEdit()->setText(QStringLiteral("proxy.example"));
  EXPECT_GT(CountInk(SaveScreenshot(&dialog, QStringLiteral("options_proxy_settings"))), 1000);
}

}  // namespace
