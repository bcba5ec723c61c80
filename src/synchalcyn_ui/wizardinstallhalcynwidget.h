// The sync window's page for a user who has never used the MCAD product: the maker's web
// page about it with an install button, the download of its installer, the search for an
// existing installation, the installation and its check, and the wait until the user has
// logged in to the product, which shows as a first hub in the cloud.
#pragma once

#include <QMap>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "dialogs/widgets/fullscreenwindow.h"
#include "webapi/halcynstreamer.h"

class QHBoxLayout;
class QHideEvent;
class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QShowEvent;
class QStackedWidget;
class QVBoxLayout;
class QWebEngineView;
class cHalcynWebContentAPIInterface;
class cKilnorRoot;

// The page's widgets, made in code as a form would make them.
struct cWizardInstallHalcynForm {
  QVBoxLayout* verticalLayout_2 = nullptr;
  QLabel* labelTitle = nullptr;
  QScrollArea* scrollArea = nullptr;
  QWidget* widgetWebContent = nullptr;
  QVBoxLayout* verticalLayout_4 = nullptr;
  QStackedWidget* stackedWidget = nullptr;
  QWidget* pageHelp = nullptr;
  QVBoxLayout* verticalLayout_3 = nullptr;
  QLabel* labelHelpTitle = nullptr;
  QLabel* labelHelp = nullptr;
  QPushButton* pushButtonInstall = nullptr;
  QWidget* pageHelpLinux = nullptr;
  QVBoxLayout* verticalLayout = nullptr;
  QLabel* labelHelpLinuxTitle = nullptr;
  QLabel* labelHelpLinux = nullptr;
  QWidget* pageProgress = nullptr;
  QVBoxLayout* verticalLayout_5 = nullptr;
  QHBoxLayout* horizontalLayout = nullptr;
  QLabel* status = nullptr;
  QPushButton* pushButtonRetry = nullptr;
  QProgressBar* progressBar = nullptr;
  QWidget* widget = nullptr;
  QHBoxLayout* horizontalLayout_2 = nullptr;
  QPushButton* pushButtonCancel = nullptr;
  QPushButton* pushButtonNext = nullptr;

  void setupUi(QWidget* page);
  void retranslateUi(QWidget* page);
};

class cWizardInstallHalcynWidget : public QWidget
{
  Q_OBJECT
public:
  enum eState : int {
    Initial = 0,
    HelpLinux = 1,
    Downloading = 2,
    Preparing = 3,
    Searching = 4,
    Installing = 5,
    Found = 6,
    Verifying = 7,
    Installed = 8,
    Aborted = 9,
    WaitingForLogin = 10,
    HubCheckError = 11,
    SetupComplete = 12,
    LoginRequired = 13,
    Failed = 14,
  };
  Q_ENUM(eState)

  explicit cWizardInstallHalcynWidget(QWidget* parent);
  ~cWizardInstallHalcynWidget() override;

  eState GetState() const { return state; }
  const cWizardInstallHalcynForm& GetForm() const { return *ui; }
  cHalcynStreamerDownload* GetDownload() const { return download; }
  cHalcynStreamer* GetStreamer() const { return streamer; }
  QWebEngineView* GetWebView() const { return webView; }
  cHalcynWebContentAPIInterface* GetBridge() const { return bridge; }
  FullScreenWindow* GetFullScreenWindow() const { return fullScreenWindow; }
  // The page's web content in full screen: a window made once, however often the page
  // asks; and its end.
  void EnterFullScreen();
  void LeaveFullScreen();
  // The wait between two looks for a first hub; 10 s unless a test shortens it.
  int GetHubPollInterval() const { return hubPollInterval; }
  void SetHubPollInterval(int milliseconds) { hubPollInterval = milliseconds; }
  // The addresses the messages link to, from the settings.
  static QString ProductPageAddress();
  static QString OverviewPageAddress();

signals:
  // Every state the page enters, also one it leaves at once.
  void StateChanged(cWizardInstallHalcynWidget::eState State);

private slots:
  void SetState(cWizardInstallHalcynWidget::eState Value, const QString& MessageArg);
  void SetState(cWizardInstallHalcynWidget::eState Value);
  void OnInstallButtonClicked();
  void OnNextButtonClicked();
  void OnDownloadError(eHalcynStreamerError Error);
  void OnQueryComplete(const QString& InstallPath, bool Error);
  void OnQueryPostInstallComplete(const QString& InstallPath, bool Error);
  void OnInstallComplete(bool Error);
  void StartKilnorHubPolling();

protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

private:
  void MakeWebView();
  void HubsLoaded();
  void HubsFailed(std::exception_ptr eptr);

  eState state = Initial;
  cHalcynStreamerDownload* download;
  QPointer<cHalcynStreamer> streamer;
  QWebEngineView* webView = nullptr;
  cHalcynWebContentAPIInterface* bridge = nullptr;
  QPointer<FullScreenWindow> fullScreenWindow;
  // From the making of the full-screen window until it has given the page back.
  bool inFullScreen = false;
  cKilnorRoot* hubRoot = nullptr;
  cWizardInstallHalcynForm* ui;
  QMap<int, QString> statusTexts;
  QMetaObject::Connection lengthConnection;
  QMetaObject::Connection progressConnection;
  int hubPollInterval = 10000;
};
