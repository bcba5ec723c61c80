/*
 * Shows the wizard page that gets Halcyn installed and then waits until the user has a hub to link
 * with. The install button starts a download for a streamer, which first looks for an existing
 * installation and runs the installer if there is none; a second query then checks the result.
 * After that, or when the user agrees to open the copy found, the hub list is loaded repeatedly
 * until it has an entry, and Next is enabled. SetState keeps the status text, the progress bar and
 * the visible part of the form in step with all this. Leaving the page drops the streamer, so
 * slots that use it check for it first.
 */
#include "synchalcyn_ui/wizardinstallhalcynwidget.h"

#include "dialogs/widgets/fullscreenwindow.h"
#include "kelvoassert.h"
#include "kelvorc.h"
#include "synchalcyn_ui/kilnornode.h"
#include "messages.h"
#include "spice_simulation/halcynwebcontentapiinterface.h"
#include "synchalcyn_ui/halcynwindows.h"
#include "webapi/contentserver.h"
#include "webapi/endpoints.h"
#include "webapi/googleanalytics.h"
#include "webapi/webapi.h"
#include "webapi/webapiengine.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHash>
#include <QHideEvent>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineFullScreenRequest>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace WizardInstallHalcynDetail {

// The form's texts are looked up under this context; if it no longer matches the translations,
// they appear untranslated.
const char* const FormContext = "cWizardInstallHalcynWidget";

QString FormText(const char* text)
{
  return QCoreApplication::translate(FormContext, text);
}

QString PageText(const char* text)
{
  // Texts outside the form are looked up by source file and not by the form's context, so FormText
  // and PageText cannot be swapped for the same text.
  return Translate(KELVO_SOURCE_FILE, text, nullptr);
}

// The value carries the error code of a failed download or hub check; plain steps leave it at 0.
void SendInstallEvent(const QString& label, int value = 0)
{
  GoogleAnalytics::Instance().SendEvent(QStringLiteral("halcynsync"), QStringLiteral("u_synchalcyn"), label, value);
}

QString Link(const QString& address)
{
  // The address goes into markup, where a bare ampersand or quote could break the link. The single
  // arg call fills both places of %1, so the target and the visible text are the same.
  const QString escaped = address.toHtmlEscaped();
  return QStringLiteral("<a href=\"%1\">%1</a>").arg(escaped);
}

QString HelpText()
{
  // The text continues a message that already names the failure, so callers put their own
  // paragraph in front of it.
  return PageText("<p>Please try again, or download Halcyn manually from ") + Link(cWizardInstallHalcynWidget::ProductPageAddress()) +
         PageText(".</p><p>Once you've installed Halcyn, open it and log in with your Velmonte account.</p>");
}

} // namespace WizardInstallHalcynDetail

using namespace WizardInstallHalcynDetail;

// ---- The form ----

void cWizardInstallHalcynForm::setupUi(QWidget* page)
{
  if (page->objectName().isEmpty())
    page->setObjectName(QStringLiteral("cWizardInstallHalcynWidget"));
  page->resize(818, 630);
  page->setMinimumSize(818, 630);
  verticalLayout_2 = new QVBoxLayout(page);
  verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
  labelTitle = new QLabel(page);
  labelTitle->setObjectName(QStringLiteral("labelTitle"));
  labelTitle->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  verticalLayout_2->addWidget(labelTitle);

  scrollArea = new QScrollArea(page);
  scrollArea->setObjectName(QStringLiteral("scrollArea"));
  scrollArea->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  scrollArea->setMinimumSize(800, 400);
  scrollArea->setWidgetResizable(true);
  // Made without a parent; setWidget below hands it to the scroll area, which then owns it and,
  // being resizable, fits it to its own size.
  widgetWebContent = new QWidget();
  widgetWebContent->setObjectName(QStringLiteral("widgetWebContent"));
  widgetWebContent->setGeometry(0, 0, 798, 463);
  // This layout stays empty until MakeWebView puts the web view into it, which does not happen
  // where web pages cannot be shown.
  verticalLayout_4 = new QVBoxLayout(widgetWebContent);
  verticalLayout_4->setObjectName(QStringLiteral("verticalLayout_4"));
  verticalLayout_4->setContentsMargins(0, 0, 0, 0);
  scrollArea->setWidget(widgetWebContent);
  verticalLayout_2->addWidget(scrollArea);

  stackedWidget = new QStackedWidget(page);
  stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
  stackedWidget->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

  // The three pages of the stack are made without a parent and get one from addWidget. The order
  // of those calls fixes their indexes: 0 for the help, 1 for the Linux help, 2 for the progress.
  pageHelp = new QWidget();
  pageHelp->setObjectName(QStringLiteral("pageHelp"));
  verticalLayout_3 = new QVBoxLayout(pageHelp);
  verticalLayout_3->setObjectName(QStringLiteral("verticalLayout_3"));
  verticalLayout_3->setContentsMargins(0, 0, 0, 0);
  labelHelpTitle = new QLabel(pageHelp);
  labelHelpTitle->setObjectName(QStringLiteral("labelHelpTitle"));
  verticalLayout_3->addWidget(labelHelpTitle);
  labelHelp = new QLabel(pageHelp);
  labelHelp->setObjectName(QStringLiteral("labelHelp"));
  labelHelp->setWordWrap(true);
  verticalLayout_3->addWidget(labelHelp);
  pushButtonInstall = new QPushButton(pageHelp);
  pushButtonInstall->setObjectName(QStringLiteral("pushButtonInstall"));
  verticalLayout_3->addWidget(pushButtonInstall, 0, Qt::AlignHCenter);
  stackedWidget->addWidget(pageHelp);

  pageHelpLinux = new QWidget();
  pageHelpLinux->setObjectName(QStringLiteral("pageHelpLinux"));
  verticalLayout = new QVBoxLayout(pageHelpLinux);
  verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
  labelHelpLinuxTitle = new QLabel(pageHelpLinux);
  labelHelpLinuxTitle->setObjectName(QStringLiteral("labelHelpLinuxTitle"));
  verticalLayout->addWidget(labelHelpLinuxTitle);
  labelHelpLinux = new QLabel(pageHelpLinux);
  labelHelpLinux->setObjectName(QStringLiteral("labelHelpLinux"));
  labelHelpLinux->setTextFormat(Qt::RichText);
  labelHelpLinux->setAlignment(Qt::AlignLeading | Qt::AlignLeft | Qt::AlignTop);
  labelHelpLinux->setWordWrap(true);
  verticalLayout->addWidget(labelHelpLinux);
  stackedWidget->addWidget(pageHelpLinux);

  pageProgress = new QWidget();
  pageProgress->setObjectName(QStringLiteral("pageProgress"));
  verticalLayout_5 = new QVBoxLayout(pageProgress);
  verticalLayout_5->setObjectName(QStringLiteral("verticalLayout_5"));
  verticalLayout_5->setSpacing(0);
  verticalLayout_5->setContentsMargins(0, 0, 0, 0);
  horizontalLayout = new QHBoxLayout();
  horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
  status = new QLabel(pageProgress);
  status->setObjectName(QStringLiteral("status"));
  status->setWordWrap(true);
  horizontalLayout->addWidget(status);
  pushButtonRetry = new QPushButton(pageProgress);
  pushButtonRetry->setObjectName(QStringLiteral("pushButtonRetry"));
  horizontalLayout->addWidget(pushButtonRetry);
  verticalLayout_5->addLayout(horizontalLayout);
  progressBar = new QProgressBar(pageProgress);
  progressBar->setObjectName(QStringLiteral("progressBar"));
  // Maximum and minimum are both 0, so the bar shows movement without an amount until SetState
  // gives it a range.
  progressBar->setMaximum(0);
  progressBar->setValue(-1);
  progressBar->setTextVisible(false);
  progressBar->setAlignment(Qt::AlignLeading | Qt::AlignLeft | Qt::AlignVCenter);
  verticalLayout_5->addWidget(progressBar);
  stackedWidget->addWidget(pageProgress);
  verticalLayout_2->addWidget(stackedWidget);

  widget = new QWidget(page);
  widget->setObjectName(QStringLiteral("widget"));
  horizontalLayout_2 = new QHBoxLayout(widget);
  horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
  pushButtonCancel = new QPushButton(widget);
  pushButtonCancel->setObjectName(QStringLiteral("pushButtonCancel"));
  horizontalLayout_2->addWidget(pushButtonCancel);
  horizontalLayout_2->addItem(new QSpacerItem(607, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
  pushButtonNext = new QPushButton(widget);
  pushButtonNext->setObjectName(QStringLiteral("pushButtonNext"));
  // Next stays disabled until SetState reaches SetupComplete.
  pushButtonNext->setEnabled(false);
  horizontalLayout_2->addWidget(pushButtonNext);
  verticalLayout_2->addWidget(widget);

  retranslateUi(page);
  // Index 2 is the progress page, added third. When the page is shown, SetState(Initial) turns to
  // the help page.
  stackedWidget->setCurrentIndex(2);
}

void cWizardInstallHalcynForm::retranslateUi(QWidget* page)
{
  page->setWindowTitle(FormText("Form"));
  labelTitle->setText(FormText("Install Halcyn"));
  labelHelpTitle->setText(FormText("Looks like you haven't used Halcyn before!"));
  labelHelp->setText(FormText("Get started with Halcyn in under 5 minutes and develop intelligent products, "
                              "combining electronic and mechanical components."));
  pushButtonInstall->setText(FormText("Install Halcyn"));
  labelHelpLinuxTitle->setText(FormText("Looks like you haven't used Halcyn before!"));
  // Escaped because it is placed in markup twice, as the link's target and as its text.
  const QString overview = cWizardInstallHalcynWidget::OverviewPageAddress().toHtmlEscaped();
  labelHelpLinux->setText(
      QStringLiteral("<p>") +
      FormText("To link your Kelvo board design with a Halcyn CAD model, log in to Halcyn using your Velmonte "
               "account on a Mac or Windows PC, and retry.") +
      QStringLiteral("</p><p>") + FormText("For more information about Halcyn go to ") +
      QStringLiteral("<a href=\"%1\"><span style=\"text-decoration: underline; color:#0000ff;\">%1</span></a>.</p>")
          .arg(overview));
  status->setText(FormText("Status"));
  pushButtonRetry->setText(FormText("Retry Now"));
  pushButtonCancel->setText(FormText("Cancel"));
  pushButtonNext->setText(FormText("Next >"));
}

// ---- The page ----

QString cWizardInstallHalcynWidget::ProductPageAddress()
{
  // The address can be replaced by a setting; the one given here is the default.
  return KelvoRc.GetString(QStringLiteral("Halcyn.ProductPageAddress"), QStringLiteral("https://halcyn.velmonte.com/"));
}

QString cWizardInstallHalcynWidget::OverviewPageAddress()
{
  return KelvoRc.GetString(QStringLiteral("Halcyn.OverviewPageAddress"),
                           QStringLiteral("https://halcyn.velmonte.com/overview"));
}

cWizardInstallHalcynWidget::cWizardInstallHalcynWidget(QWidget* parent)
    : QWidget(parent), download(new cHalcynStreamerDownload(this)), ui(new cWizardInstallHalcynForm)
{
  ui->setupUi(this);
  // Initial and HelpLinux have no entry, so the lookup in SetState gives an empty text for them.
  // HubCheckError is the one entry with a place for an argument.
  statusTexts = {
      {Downloading, PageText("Downloading Halcyn installer...")},
      {Preparing, PageText("Preparing Halcyn installer...")},
      {Searching, PageText("Searching existing Halcyn installation(s)...")},
      {Installing, PageText("Installing Halcyn...")},
      {Found, PageText("Halcyn installation found!")},
      {Verifying, PageText("Verifying Halcyn was installed...")},
      {Installed, PageText("Installation complete!")},
      {Aborted, PageText("Installation aborted!")},
      {WaitingForLogin, PageText("Waiting for successful login to Halcyn...")},
      {HubCheckError, PageText("Error checking for Kilnor Hub: %1")},
      {SetupComplete, PageText("Halcyn setup complete! Click Next to continue and link your Kelvo board with a "
                               "Halcyn CAD model.")},
      {LoginRequired, PageText("Can't perform sync. Please log in to Halcyn to create a Kilnor Hub, and retry.")},
      {Failed, PageText("Installation failed.")},
  };
  // The download object lives as long as the page, so this is connected once; the streamer's
  // signals are connected anew for every install.
  connect(download, &cHalcynStreamerDownload::DownloadError, this, &cWizardInstallHalcynWidget::OnDownloadError);
  connect(ui->pushButtonInstall, &QPushButton::clicked, this, &cWizardInstallHalcynWidget::OnInstallButtonClicked);
  connect(ui->pushButtonNext, &QPushButton::clicked, this, &cWizardInstallHalcynWidget::OnNextButtonClicked);
  connect(ui->pushButtonCancel, &QPushButton::clicked, this, [this] {
    if (QWidget* top = window())
      top->close();
  });
  // Retry repeats just the hub check; nothing is downloaded or installed again.
  connect(ui->pushButtonRetry, &QPushButton::clicked, this, &cWizardInstallHalcynWidget::StartKilnorHubPolling);
}

cWizardInstallHalcynWidget::~cWizardInstallHalcynWidget()
{
  // The root is made without a parent, so the page has to delete it. It is null before the first
  // check and after a successful one.
  delete hubRoot;
  // The full-screen window has no parent; it goes with the view it borrowed from.
  if (fullScreenWindow)
    fullScreenWindow->SetOnClose(nullptr);
  // This frees the struct; the widgets it points to are children of the page and go with it.
  delete ui;
}

void cWizardInstallHalcynWidget::SetState(eState Value)
{
  // The null string tells the other overload that there is no argument to fill in.
  SetState(Value, QString());
}

void cWizardInstallHalcynWidget::SetState(eState Value, const QString& MessageArg)
{
  state = Value;
  QString text = statusTexts.value(Value);
  // Only a null argument skips the filling; an empty one that is not null still replaces %1. With
  // HubCheckError and the argument "No network connection." the status reads "Error checking for
  // Kilnor Hub: No network connection."
  if (!MessageArg.isNull())
    text = text.arg(MessageArg);
  ui->status->setText(text);

  // Installing is not offered in this state, so both ways to start it are turned off: the button
  // in the web page, through the bridge, and the form's own.
  if (Value == HelpLinux) {
    ui->stackedWidget->setCurrentWidget(ui->pageHelpLinux);
    if (bridge)
      bridge->SetInstallEnabled(false);
    ui->pushButtonInstall->setEnabled(false);
  } else if (Value == Initial) {
    ui->stackedWidget->setCurrentWidget(ui->pageHelp);
  } else {
    // All remaining states report on work or its outcome, so they share the page with the status
    // text and the bar.
    ui->stackedWidget->setCurrentWidget(ui->pageProgress);
  }

  QProgressBar* bar = ui->progressBar;
  switch (Value) {
  case Downloading:
    bar->setRange(0, 0);
    // A second download would otherwise add to the connections of the first, and the bar would get
    // each signal twice.
    disconnect(lengthConnection);
    disconnect(progressConnection);
    // The length itself is not used as the maximum. A known length, say 52000000, gives the range
    // 0 to 100; a length of 0 or less keeps the range at 0 to 0, and the bar stays busy.
    lengthConnection = connect(download, &cHalcynStreamerDownload::ContentLengthChanged, bar,
                               [bar](qlonglong length) { bar->setRange(0, length > 0 ? 100 : 0); });
    progressConnection = connect(download, &cHalcynStreamerDownload::ProgressChanged, bar, &QProgressBar::setValue);
    break;
  case SetupComplete:
    // This is the one state that enables Next, as a hub has been found by now.
    ui->pushButtonNext->setEnabled(true);
    bar->setRange(0, 100);
    bar->setValue(100);
    break;
  case Found:
  case Installed:
  case Aborted:
  case HubCheckError:
  case LoginRequired:
  case Failed:
    // The work has stopped, for good or until the user acts. A real range ends the busy movement,
    // and reset leaves the bar empty.
    bar->setRange(0, 100);
    bar->reset();
    break;
  default:
    // States without a measurable amount, such as Preparing, Installing or WaitingForLogin, show
    // the busy bar.
    bar->reset();
    bar->setRange(0, 0);
    break;
  }
  // A length reported late must not change the range that the new state has just set.
  if (Value != Downloading)
    disconnect(lengthConnection);
  // A failed hub check is the one case in which the page offers to try again from here.
  ui->pushButtonRetry->setVisible(Value == HubCheckError);
  // Emitted last, so that a listener finds the texts, the bar and the buttons already in the new
  // state.
  emit StateChanged(Value);
}

void cWizardInstallHalcynWidget::showEvent(QShowEvent* event)
{
  QWidget::showEvent(event);
  // The web view is made at the first showing and not in the constructor. The bridge serves as the
  // mark for this: MakeWebView sets it even where no web page can be shown, so it is not run a
  // second time.
  if (!bridge)
    MakeWebView();
  // The window comes back from the full-screen page or from the task bar: the install
  // goes on where it was.
  if (event->spontaneous() || inFullScreen)
    return;
  // Coming to the page from another one starts again at the help text.
  SetState(Initial);
}

void cWizardInstallHalcynWidget::hideEvent(QHideEvent* event)
{
  QWidget::hideEvent(event);
  // The full-screen page hides the window for a while; that is no leaving of the page.
  if (event->spontaneous() || inFullScreen)
    return;
  // The streamer takes a running query or installer along.
  if (streamer)
    streamer->deleteLater();
  // deleteLater removes the object only once control is back in the event loop; clearing the
  // pointer now lets the slots see at once that there is no streamer.
  streamer.clear();
}

void cWizardInstallHalcynWidget::MakeWebView()
{
  // Made before the test for the web engine, because SetState and the install slot also reach the
  // bridge where there is no web view.
  bridge = new cHalcynWebContentAPIInterface(this);
  connect(bridge, &cHalcynWebContentAPIInterface::InstallClicked, this,
          &cWizardInstallHalcynWidget::OnInstallButtonClicked);
  // Where the web engine cannot run the form's own button stays.
  if (!CanShowWebPages())
    return;
  // The engine gets the objects under these names, so the names have to match those the web page
  // uses.
  QHash<QString, QObject*> objects;
  auto* analytics = new GoogleAnalyticsAPIInterface;
  analytics->setParent(this);
  objects.insert(QStringLiteral("GoogleAnalytics"), analytics);
  objects.insert(QStringLiteral("HalcynWebContentAPI"), bridge);
  cWebAPIEngine* engine = cWebAPI::Instance().GetEngine();
  webView = engine->CreateViewWithObjects(QUrl::fromUserInput(GetHalcynStreamerContentUrl()), objects,
                                          engine->GetControlPanelProfile(), QString(), QString());
  // Off by default in Qt WebEngine; without it the page could not ask for the full screen.
  webView->settings()->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, true);
  connect(webView->page(), &QWebEnginePage::fullScreenRequested, this,
          [this](QWebEngineFullScreenRequest request) {
            // One signal reports both entering and leaving, and both are accepted; toggleOn tells
            // them apart.
            request.accept();
            if (request.toggleOn())
              EnterFullScreen();
            else
              LeaveFullScreen();
          });
  webView->setAcceptDrops(false);
  ui->verticalLayout_4->addWidget(webView);
}

void cWizardInstallHalcynWidget::EnterFullScreen()
{
  // A repeated request finds the window already there and changes nothing; without a view there is
  // nothing to show.
  if (fullScreenWindow || !webView)
    return;
  // The window hides this one while it is being made.
  inFullScreen = true;
  fullScreenWindow = new FullScreenWindow(webView);
  // The window has no parent and may outlive the page.
  QPointer<cWizardInstallHalcynWidget> page(this);
  // Closing by any route ends here. Resetting the flag matters for hideEvent and showEvent, which
  // otherwise would go on ignoring that the user leaves or enters the page.
  fullScreenWindow->SetOnClose([page] {
    if (page) {
      page->fullScreenWindow.clear();
      page->inFullScreen = false;
    }
  });
}

void cWizardInstallHalcynWidget::LeaveFullScreen()
{
  // The state is not reset here; the callback set in EnterFullScreen does that when the window
  // closes.
  if (fullScreenWindow)
    fullScreenWindow->close();
}

void cWizardInstallHalcynWidget::OnInstallButtonClicked()
{
  // The web page may still call after its button was disabled: one install a page.
  if (!ui->pushButtonInstall->isEnabled())
    return;
  SendInstallEvent(QStringLiteral("install_halcyn_start"));
  // A streamer left from an earlier attempt is replaced, so its late answers do not mix with the
  // new install.
  if (streamer)
    streamer->deleteLater();
  streamer = new cHalcynStreamer(this);
  // The streamer is the context object, so this connection ends with it, and a download that
  // finishes after the user has left the page does not change the state.
  connect(download, &cHalcynStreamerDownload::Downloaded, streamer, [this] { SetState(Preparing); });
  // Slots run in the order they were connected: the status changes to Searching first, then the
  // query starts.
  connect(streamer, &cHalcynStreamer::Ready, this, [this] { SetState(Searching); });
  connect(streamer, &cHalcynStreamer::Ready, streamer, &cHalcynStreamer::QueryHalcyn);
  connect(streamer, &cHalcynStreamer::HalcynQueryComplete, this, &cWizardInstallHalcynWidget::OnQueryComplete);
  connect(streamer, &cHalcynStreamer::HalcynInstallComplete, this, &cWizardInstallHalcynWidget::OnInstallComplete);
  // Both buttons are disabled before the download starts, so a second click cannot begin another
  // one beside it.
  if (bridge)
    bridge->SetInstallEnabled(false);
  ui->pushButtonInstall->setEnabled(false);
  SetState(Downloading);
  // Started last, when the connections are made and the bar is set up, so no signal of the
  // download is missed.
  download->StartDownload(streamer);
}

void cWizardInstallHalcynWidget::OnNextButtonClicked()
{
  // Leads to the same page as a hub check that finds a hub; under any other parent the click has
  // no effect.
  if (auto* syncWindow = qobject_cast<cSyncHalcynWindow*>(parent()))
    syncWindow->ShowWizardChooseTypePage();
}

void cWizardInstallHalcynWidget::OnDownloadError(eHalcynStreamerError Error)
{
  // The state changes before the message appears, so the page behind it no longer looks busy.
  SetState(Failed);
  SendInstallEvent(QStringLiteral("download_halcyn_error"), int(Error));
  switch (Error) {
  case UnsupportedVersion:
    // The shared HelpText is not used here: it begins with the advice to try again, while this
    // case calls for an update or a manual download.
    ShowMessage(mkError | mbOk,
                PageText("<p>Kelvo version does not support automated Halcyn installation.</p><p>Update Kelvo to "
                         "the latest version, or download Halcyn manually from ") +
                    Link(ProductPageAddress()) +
                    PageText(".</p><p>Once you've installed Halcyn, open it and log in with your Velmonte "
                             "account.</p>"),
                true);
    break;
  case NetworkError:
    ShowMessage(mkError | mbOk, PageText("Failed to download the Halcyn installer (network error)."));
    break;
  case ServerError:
    ShowMessage(mkError | mbOk, PageText("Failed to download the Halcyn installer (server error)."));
    break;
  case WriteError:
    ShowMessage(mkError | mbOk, PageText("Failed to write the Halcyn installer to disk."));
    break;
  default:
    ShowMessage(mkError | mbOk, PageText("Failed to download the Halcyn installer (unknown error)."));
    break;
  }
}

// Takes the answer of the query made before installing. There are three outcomes: the query failed
// and the install ends; the path is empty, meaning no installation was found, and the installer
// runs; or a path came back, and the user is asked whether to open that copy.
void cWizardInstallHalcynWidget::OnQueryComplete(const QString& InstallPath, bool Error)
{
  if (Error) {
    SetState(Failed);
    SendInstallEvent(QStringLiteral("query_halcyn_error"));
    ShowMessage(mkError | mbOk, PageText("<p>Failed to install Halcyn.</p>") + HelpText(), true);
    return;
  }
  if (InstallPath.isEmpty()) {
    SetState(Installing);
    if (streamer)
      streamer->InstallHalcyn();
    return;
  }
  SetState(Found);
  SendInstallEvent(QStringLiteral("already_installed_halcyn"));
  const int answer = ShowMessage(mkInfo | mbYes | mbNo,
                                 PageText("Halcyn is already installed! Do you want to open Halcyn to log in?"));
  if (answer == mbYes) {
    // Halcyn runs detached, so it stays open when Kelvo exits. Its working folder is the one that
    // holds the program: for /opt/halcyn/run that is /opt/halcyn.
    QProcess::startDetached(InstallPath, {}, QFileInfo(InstallPath).absolutePath());
    StartKilnorHubPolling();
  } else {
    // Without a login there is no hub to wait for, so no polling starts and the status tells the
    // user what to do.
    SetState(LoginRequired);
  }
}

// An installer that ends without an error is not yet taken as success, since the user may have
// cancelled it; a second query has to find the program first.
void cWizardInstallHalcynWidget::OnInstallComplete(bool Error)
{
  if (Error) {
    SendInstallEvent(QStringLiteral("install_halcyn_error"));
    SetState(Failed);
    ShowMessage(mkError | mbOk, PageText("<p>Failed to install Halcyn.</p>") + HelpText(), true);
    return;
  }
  // The streamer is gone if the page was left in the meantime; then there is nothing to verify.
  if (!streamer)
    return;
  // Both queries answer with the same signal. If the first handler stayed connected, the fresh
  // installation would be taken for one that was there before, and the user would be asked about
  // it.
  disconnect(streamer, &cHalcynStreamer::HalcynQueryComplete, this, nullptr);
  connect(streamer, &cHalcynStreamer::HalcynQueryComplete, this,
          &cWizardInstallHalcynWidget::OnQueryPostInstallComplete);
  SetState(Verifying);
  streamer->QueryHalcyn();
}

// Takes the answer of the query made after installing. An empty path without an error means that
// nothing was installed, which is counted as an aborted install and not as a failed query; the
// user sees the same message for both.
void cWizardInstallHalcynWidget::OnQueryPostInstallComplete(const QString& InstallPath, bool Error)
{
  if (Error || InstallPath.isEmpty()) {
    SendInstallEvent(Error ? QStringLiteral("query_halcyn_error") : QStringLiteral("install_halcyn_aborted"));
    SetState(Failed);
    ShowMessage(mkError | mbOk, PageText("<p>Halcyn installation was aborted.</p>") + HelpText(), true);
    return;
  }
  SendInstallEvent(QStringLiteral("install_halcyn_complete"));
  SetState(Installed);
  ShowMessage(mkInfo | mbOk,
              PageText("Installation complete!<br/>Please log in to Halcyn with your Velmonte account and return to "
                       "Kelvo to continue."),
              true);
  // Polling begins once the message has been shown, as it asks the user for the login that the
  // polling waits for.
  StartKilnorHubPolling();
}

// Starts one round of the hub check. It is called after an install, after opening an existing
// copy, by the Retry button and by the timer in HubsLoaded. Every round needs a new root, because
// a root loads its children just once.
void cWizardInstallHalcynWidget::StartKilnorHubPolling()
{
  SetState(WaitingForLogin);
  // The member is switched to the new root before the old one goes, so that HubsLoaded can tell a
  // late answer of the old root by its sender.
  cKilnorRoot* previous = hubRoot;
  hubRoot = new cKilnorRoot;
  if (previous)
    previous->deleteLater();
  cKilnorRoot* root = hubRoot;
  // Connected before Load, so that an answer arriving during that call is not lost.
  connect(root, &cKilnorNode::ErrorLoading, this, &cWizardInstallHalcynWidget::HubsFailed);
  connect(root, &cKilnorNode::ChildrenFinishedLoading, this, &cWizardInstallHalcynWidget::HubsLoaded);
  root->Load();
}

void cWizardInstallHalcynWidget::HubsLoaded()
{
  // Answers from a root that has since been replaced are dropped; otherwise an old empty list
  // could start a second chain of polls beside the current one.
  if (!qobject_cast<cSyncHalcynWindow*>(parent()) || sender() != hubRoot)
    return;
  if (hubRoot->ChildCount() == 0) {
    // The user has not logged in yet: asked again for as long as the page lives.
    QTimer::singleShot(hubPollInterval, this, &cWizardInstallHalcynWidget::StartKilnorHubPolling);
    return;
  }
  SendInstallEvent(QStringLiteral("kilnor_hub_found_postinstall"));
  SetState(SetupComplete);
  // This slot runs inside a signal of the root, so deleting it directly would destroy the sender
  // while it is still emitting. The pointer is cleared so that the destructor does not delete the
  // root again.
  hubRoot->deleteLater();
  hubRoot = nullptr;
}

// Turns a failed load into a status text. No timer is started here, so the polling stops until the
// user presses Retry. The pointer must hold an exception, as rethrowing a null one is undefined.
void cWizardInstallHalcynWidget::HubsFailed(std::exception_ptr eptr)
{
  try {
    // Rethrowing is the way to get at the exception's type. Handlers are tried in order, so the
    // one for reply errors, which has codes to report, stands before the general one.
    std::rethrow_exception(eptr);
  } catch (const cKilnorReplyError& error) {
    const int code = error.GetNetworkError();
    SendInstallEvent(QStringLiteral("kilnor_hub_error"), code);
    QString text;
    // The codes 3, 99 and 204 get a text of their own; any other shows the reply's details. Status
    // 503 with the text "Service Unavailable" gives "HTTP 503: Service Unavailable" in its second
    // paragraph.
    if (code == 3 || code == 99)
      text = PageText("No network connection.");
    else if (code == 204)
      text = PageText("Not authenticated. Please close this dialog and try to log in to Kelvo again.");
    else
      text = PageText("<p>Couldn't connect to Kilnor, please try again later.</p><p>HTTP %1: %2</p>")
                 .arg(error.GetHttpStatus())
                 .arg(QString::fromUtf8(error.what()));
    SetState(HubCheckError, text);
  } catch (const std::exception& error) {
    // These errors carry no network code, so the event is sent with -1 in its place.
    SendInstallEvent(QStringLiteral("kilnor_hub_error"), -1);
    SetState(HubCheckError, PageText("<p>Couldn't connect to to Kilnor, please try again later.</p><p>%1</p>")
                                .arg(QString::fromUtf8(error.what())));
  }
}
