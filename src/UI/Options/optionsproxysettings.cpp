/*
 * Fills a dialog from the stored proxy settings, tries the entered ones with a real request and
 * stores them once that request succeeds. The chosen mode decides which fields count:
 * UpdateEnabled() opens or closes them, and test() builds the proxy for its request from them.
 * accept() runs test() first, then the dialog's own checks, and after both writes the settings,
 * updates the credential store and applies the result. test() waits in a nested event loop, so the
 * dialog goes on handling events while a request is out.
 */
#include "UI/Options/optionsproxysettings.h"

#include "kelvoassert.h"
#include "kelvorc.h"
#include "webapi/credentialstore.h"
#include "webapi/contentserver.h"
#include "webapi/webapi.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace OptionsProxySettings {
// The first tick shows 29 and the thirtieth shows 0; the tick after that ends the wait, so 30 here
// means 31 seconds.
constexpr int CountdownStart = 30;
constexpr int TickMs = 1000;

bool UsesProxyServer(int mode) { return mode == 2 || mode == 3; }
}  // namespace OptionsProxySettings

cOptionsProxySettings::cOptionsProxySettings(QWidget* parent) : cDialog(parent, TR("Proxy Settings"))
{
  setObjectName(QStringLiteral("OptionsProxySettings"));
  QVBoxLayout* content = GetContentLayout();
  mode = new QComboBox;
  // The number beside each text is what is stored and compared, not the row: rows may be
  // reordered, but a number must keep its meaning or stored settings change theirs.
  mode->addItem(TR("Use system settings"), 0);
  mode->addItem(TR("No proxy"), 1);
  mode->addItem(TR("HTTP"), 2);
  mode->addItem(TR("SOCKS5"), 3);
  content->addWidget(mode);

  serverGroup = new QGroupBox;
  auto* serverGrid = new QGridLayout(serverGroup);
  server = new QLineEdit;
  // The range matters to test(), which narrows the value to 16 bits.
  port = new cIntEdit(KelvoRc.GetInt(QStringLiteral("System.Proxy.Port"), 8080, true), 0, 65535);
  serverGrid->addWidget(new cBuddyLabel(TR("Server:"), server), 0, 0);
  serverGrid->addWidget(server, 0, 1);
  serverGrid->addWidget(new cBuddyLabel(TR("Port:"), port), 1, 0);
  serverGrid->addWidget(port, 1, 1);
  content->addWidget(serverGroup);

  auth = new QCheckBox(TR("Proxy server requires password"));
  content->addWidget(auth);
  credentialsGroup = new QGroupBox;
  auto* credentialsGrid = new QGridLayout(credentialsGroup);
  user = new QLineEdit;
  password = new QLineEdit;
  password->setEchoMode(QLineEdit::Password);
  credentialsGrid->addWidget(new cBuddyLabel(TR("Username:"), user), 0, 0);
  credentialsGrid->addWidget(user, 0, 1);
  credentialsGrid->addWidget(new cBuddyLabel(TR("Password:"), password), 1, 0);
  credentialsGrid->addWidget(password, 1, 1);
  content->addWidget(credentialsGroup);
  auto* note = new QLabel(cCredentialStore::Instance().IsProtected()
                              ? TR("The password is kept in the desktop's protected credential store.")
                              : TR("No protected credential store is available: the password is kept only "
                                   "until the program ends."));
  note->setWordWrap(true);
  content->addWidget(note);

  auto* testRow = new QHBoxLayout;
  status = new QLabel;
  status->setWordWrap(true);
  testRow->addWidget(status);
  testRow->addStretch();
  testButton = new QPushButton(TR("Test settings"));
  testRow->addWidget(testButton);
  content->addLayout(testRow);
  content->addStretch();
  layout()->setSizeConstraint(QLayout::SetFixedSize);

  server->setText(KelvoRc.GetString(QStringLiteral("System.Proxy.Server")));
  auth->setChecked(KelvoRc.GetInt(QStringLiteral("System.Proxy.Auth"), 0, true) != 0);
  user->setText(KelvoRc.GetString(QStringLiteral("System.Proxy.User")));
  password->setText(cCredentialStore::Instance().Read(ProxyPasswordName()));
  // findData() gives -1 for a stored number that no row carries, say 7; the first row, the system
  // settings, is then shown.
  const int index = mode->findData(KelvoRc.GetInt(QStringLiteral("System.Proxy.Type"), 0, false));
  mode->setCurrentIndex(index >= 0 ? index : 0);
  // The signals are connected after the fields are filled, so the initial state has to be set by
  // this call.
  UpdateEnabled();
  connect(mode, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this] { UpdateEnabled(); });
  connect(auth, &QCheckBox::toggled, this, [this] { UpdateEnabled(); });
  connect(testButton, &QPushButton::clicked, this, [this] { test(); });
}

int cOptionsProxySettings::SelectedMode() const { return mode->currentData().toInt(); }

// Disabled fields keep their text: switching to "No proxy" and back loses nothing that was typed.
void cOptionsProxySettings::UpdateEnabled()
{
  const bool proxy = OptionsProxySettings::UsesProxyServer(SelectedMode());
  auth->setEnabled(proxy);
  serverGroup->setEnabled(proxy);
  credentialsGroup->setEnabled(proxy && auth->isChecked());
}

bool cOptionsProxySettings::test()
{
  using namespace OptionsProxySettings;
  // The wait below runs an event loop, in which a second click would start another test inside
  // this one.
  testButton->setEnabled(false);
  status->setText(TR("Send request..."));
  // A field being edited commits (or refuses) its text when it loses the focus.
  if (QWidget* focused = focusWidget())
    focused->clearFocus();
  // The port the field shows when it is valid, whether or not it had the focus; an
  // invalid one leaves the last valid value.
  if (port->text() != QString::number(port->GetValue())) {
    bool valid = true;
    port->Accept(&valid, true);
  }
  // Scheme, host and port of the sign-in check: whether they are reached is the test.
  const QUrl url(GetLoginCheckOrigin());
  const int selected = SelectedMode();
  // A manager of its own keeps the proxy under test away from the program's other requests.
  QNetworkAccessManager manager;
  // Direct access must be asked for: a manager without a proxy of its own uses the one set for the
  // whole application.
  if (selected == 1) {
    manager.setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
  } else if (UsesProxyServer(selected)) {
    QNetworkProxy proxy(selected == 2 ? QNetworkProxy::HttpProxy : QNetworkProxy::Socks5Proxy, server->text(),
                        static_cast<quint16>(port->GetValue()));
    if (auth->isChecked()) {
      proxy.setUser(user->text());
      proxy.setPassword(password->text());
    }
    manager.setProxy(proxy);
  } else {
    // The system lists its proxies for this address in order of preference; the first is tried.
    const QList<QNetworkProxy> proxies = QNetworkProxyFactory::systemProxyForQuery(QNetworkProxyQuery(url));
    if (!proxies.isEmpty())
      manager.setProxy(proxies.first());
  }
  QNetworkRequest request(url);
  // A redirect is the sign-in check's answer too; it is not followed.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  QNetworkReply* reply = manager.get(request);
  QEventLoop loop;
  QTimer timer;
  int count = CountdownStart;
  connect(&timer, &QTimer::timeout, &loop, [this, &count, &loop] {
    if (count == 0) {
      loop.quit();
      return;
    }
    --count;
    status->setText(TR("Send request... %1s.").arg(count));
  });
  connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  timer.start(TickMs);
  // A reply that has already finished does not signal again, and the loop would then run until the
  // countdown ends.
  if (!reply->isFinished())
    loop.exec();
  timer.stop();
  bool passed = false;
  // Without an HTTP status the attribute is an invalid variant, which converts to 0.
  const int code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  // An answer with an HTTP status is judged by its status; only a request without one
  // failed on the network.
  if (!reply->isFinished()) {
    status->setText(TR("ERROR: Request timeout."));
  } else if (code == 0) {
    status->setText(TR("ERROR: Network error - %1").arg(reply->errorString()));
  } else if (code == 200 || code == 303) {
    status->setText(TR("Proxy configuration is working fine."));
    passed = true;
  } else {
    status->setText(TR("ERROR: HTTP return code %1").arg(code));
  }
  // The reply goes with the manager; it must not outlive it.
  disconnect(reply, nullptr, &loop, nullptr);
  // After a timeout this ends the running request and makes the reply signal that it finished; the
  // connection to the loop is cut before that.
  reply->abort();
  delete reply;
  testButton->setEnabled(true);
  return passed;
}

// The order matters: each step that refuses returns before anything is stored, and a failed test
// leaves its message in the status label.
void cOptionsProxySettings::accept()
{
  if (!test())
    return;
  if (!AcceptItems(true))
    return;
  cDialog::accept();
  // The base class may decline to close; its result tells, and the old settings then stay.
  if (result() != QDialog::Accepted)
    return;
  const int selected = SelectedMode();
  KelvoRc.Set(QStringLiteral("System.Proxy.Type"), QString::number(selected));
  // The old login is cleared first and written again only when it is needed. Mode 1 thus ends with
  // Auth "0", no user and no password; mode 3 with the box ticked ends with Auth "1" and both.
  KelvoRc.Set(QStringLiteral("System.Proxy.Auth"), QStringLiteral("0"));
  KelvoRc.Set(QStringLiteral("System.Proxy.User"), QString());
  cCredentialStore& store = cCredentialStore::Instance();
  store.Remove(ProxyPasswordName());
  if (OptionsProxySettings::UsesProxyServer(selected)) {
    // Server and port are left alone in modes 0 and 1, so the last proxy is offered again when the
    // dialog next opens.
    KelvoRc.Set(QStringLiteral("System.Proxy.Server"), server->text());
    KelvoRc.Set(QStringLiteral("System.Proxy.Port"), QString::number(port->GetValue()));
    if (auth->isChecked()) {
      KelvoRc.Set(QStringLiteral("System.Proxy.Auth"), QStringLiteral("1"));
      KelvoRc.Set(QStringLiteral("System.Proxy.User"), user->text());
      store.Store(ProxyPasswordName(), password->text());
    }
  }
  // Takes no values from here, so it has to follow the last write.
  cContentServer::ApplyProxySettings();
}
