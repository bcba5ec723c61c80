#include "webapi/loginwindow.h"

#include "UI/Options/optionsproxysettings.h"
#include "application/version.h"
#include "controls/iconset.h"
#include "files.h"
#include "kelvoassert.h"
#include "kelvorc.h"
#include "languages.h"
#include "webapi/endpoints.h"
#include "webapi/usersession.h"
#include "webapi/webapi.h"
#include "webapi/webapiengine.h"
#include "webapi/webapiinterface.h"

#include <QAction>
#include <QCloseEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QNetworkCookie>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineCookieStore>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

namespace LoginWindowState {
cLoginWindow* instance = nullptr;
// The support address that the prompt's internal-error text names.
const char* const SupportAddress = "support@kelvo.com";
} // namespace LoginWindowState

cLoginWindow* cLoginWindow::Instance()
{
  if (!LoginWindowState::instance)
    LoginWindowState::instance = new cLoginWindow(nullptr);
  return LoginWindowState::instance;
}

bool cLoginWindow::Exists()
{
  return LoginWindowState::instance != nullptr;
}

QString cLoginWindow::ChooseUserAgent()
{
  QString agent = GetEnvironmentText(QStringLiteral("KELVO_SIGNIN_USERAGENT"));
  if (agent.isEmpty())
    agent = KelvoRc.GetStringWithDefault(QStringLiteral("Option.SignInUserAgent"), "");
  if (!agent.isEmpty())
    return agent;
  if (KelvoRc.GetInt(QStringLiteral("Option.SignInDefaultUserAgent"), 0) != 0 ||
      GetEnvironmentInt(QStringLiteral("KELVO_SIGNIN_DEFAULTUSERAGENT"), 0) != 0)
    return QString(QLatin1String(""));
  return QString();
}

cLoginWindow::cLoginWindow(QWidget* parent) : QMainWindow(parent), api(&cWebAPI::Instance())
{
  pageApi = new cWebAPIInterface(this);
  // The values go in as they are: the sign-in service reads them so.
  const QString address = GetLoginUrl() + QStringLiteral("&nonce=") + pageApi->NewNonce() +
                          QStringLiteral("&version=") + GetVersionString() + QStringLiteral("&platform=") +
                          GetOsName() + QStringLiteral("&lang=") + GetUiLanguage();
  const QString userAgent = ChooseUserAgent();
  if (cWebAPIEngine* engine = api->GetEngine()) {
    view = engine->CreateView(QUrl(address, QUrl::TolerantMode), pageApi, QStringLiteral("webAPIInterface"), nullptr,
                              QString(), userAgent);
  }
  pageApi->SetHostWidget(this);
  if (view) {
    connect(view->page()->profile()->cookieStore(), &QWebEngineCookieStore::cookieAdded, pageApi,
            &cWebAPIInterface::cookieAdded);
    view->setParent(this);
    connect(view, &QWebEngineView::loadFinished, this, [this](bool ok) {
      setWindowTitle(TR("Sign in"));
      emit loadFinished(ok);
    });
  }
  setWindowTitle(TR("Sign in"));

  QMenu* options = menuBar()->addMenu(TR("Options"));
  QAction* proxy = options->addAction(TR("Proxy settings..."));
  proxy->setShortcut(QKeySequence());
  connect(proxy, &QAction::triggered, this, &cLoginWindow::ChangeProxySettings);
  QMenu* viewMenu = menuBar()->addMenu(TR("View"));
  QAction* reload = viewMenu->addAction(TR("Reload"));
  reload->setShortcut(QKeySequence());
  connect(reload, &QAction::triggered, this, &cLoginWindow::Reload);

  if (view)
    setCentralWidget(view);
  if (!parent)
    setAttribute(Qt::WA_DeleteOnClose);
}

cLoginWindow::~cLoginWindow()
{
  if (LoginWindowState::instance == this)
    LoginWindowState::instance = nullptr;
}

void cLoginWindow::show()
{
  QMainWindow::show();
  raise();
  activateWindow();
}

void cLoginWindow::closeLater(QObject* ignored)
{
  Q_UNUSED(ignored);
  close();
}

void cLoginWindow::closeEvent(QCloseEvent* event)
{
  if (QMessageBox* box = findChild<QMessageBox*>()) {
    event->ignore();
    // Queued: while the box is being destroyed it is still among the children.
    connect(box, &QObject::destroyed, this, &cLoginWindow::closeLater,
            static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::UniqueConnection));
    return;
  }
  event->accept();
  if (LoginWindowState::instance == this)
    LoginWindowState::instance = nullptr;
  if (!closedSignalled) {
    closedSignalled = true;
    emit Closed();
  }
}

void cLoginWindow::Reload()
{
  setWindowTitle(TR("Loading..."));
  // The nonce stays: the page is the same sign-in, loaded again.
  if (view)
    view->reload();
}

void cLoginWindow::ChangeProxySettings()
{
  cOptionsProxySettings dialog(this);
  if (dialog.Execute())
    Reload();
}

cLoginMessageDialog::cLoginMessageDialog(QWidget* parent)
    : cDialog(parent, QStringLiteral("Going online..."), DialogNoOk), api(&cWebAPI::Instance())
{
  setModal(true);
  const QString link =
    cUserSession::Instance().IsSignedIn() ? QStringLiteral("go online") : QStringLiteral("login");
  messageLabel = new QLabel(
    QStringLiteral("This feature requires a connection to Kelvo's online servers.<p>Please <a href=\"#LOGIN\">%1</a> "
                   "to access web content/resources or click Cancel to return to Kelvo.</p>")
      .arg(link),
    this);
  messageLabel->setTextFormat(Qt::RichText);
  messageLabel->setWordWrap(true);
  messageLabel->setMinimumSize(300, 120);
  GetContentLayout()->addWidget(messageLabel);
  setWindowIcon(GetSvgIcon(QStringLiteral("Online")));
  layout()->setSizeConstraint(QLayout::SetFixedSize);
  connect(messageLabel, &QLabel::linkActivated, this, &cLoginMessageDialog::DoLogin);
}

bool cLoginMessageDialog::Execute(const QPoint& position)
{
  if (cUserSession::Instance().IsOnline())
    return true;
  return cDialog::Execute(position);
}

void cLoginMessageDialog::DoLogin()
{
  messageLabel->setText(QStringLiteral("Kelvo is going online.<br/>This dialog will be closed automatically."));
  connect(api, &cWebAPI::ConnectionChanged, this, &cLoginMessageDialog::Logged, Qt::UniqueConnection);
  api->RefreshConnectionState();
}

void cLoginMessageDialog::Logged()
{
  const int state = api->GetConnectionState();
  if (state == cWebAPI::StateUnknown)
    return;
  if (state == cWebAPI::StateConnected) {
    accept();
    return;
  }
  // The prompt stays open with what went wrong until the user leaves it with Cancel.
  if (state == cWebAPI::StateUnreachable || state == cWebAPI::StateNotConfirmed)
    messageLabel->setText(QStringLiteral("Error connecting to the Kelvo online servers.<br/>Please check your "
                                         "internet connection and try again."));
  else
    messageLabel->setText(QStringLiteral("Internal error on login. Please, report this problem to %1")
                            .arg(QLatin1String(LoginWindowState::SupportAddress)));
}
