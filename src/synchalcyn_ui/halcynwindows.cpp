/*
 * Runs the dialog as a stack of pages around one sync model. It opens on the availability page and
 * asks the web service for its health; the answer leads to the wizard, the push progress or the
 * main page, or leaves the availability page up with the reason. The pages are handed the window,
 * and the Show methods prepare a page where needed and end in SetPage, which also grows and
 * repositions the window. While a transfer page is showing, Escape and closing are refused. The
 * push target and the health request are held by guarded pointers, since both can be deleted while
 * the window lives.
 */
#include "synchalcyn_ui/halcynwindows.h"

#include "controls/iconset.h"
#include "kelvoassert.h"
#include "kelvorc.h"
#include "synchalcyn_ui/kilnornode.h"
#include "messages.h"
#include "synchalcyn_ui/halcynmodels.h"
#include "synchalcyn_ui/stackedlayout.h"
#include "synchalcyn_ui/syncmainpage.h"
#include "synchalcyn_ui/syncpullpages.h"
#include "synchalcyn_ui/syncpushpages.h"
#include "synchalcyn_ui/syncsourcepages.h"
#include "synchalcyn_ui/syncwindowpages.h"
#include "synchalcyn_ui/syncwizardpages.h"
#include "synchalcyn_ui/wizardinstallhalcynwidget.h"
#include "webapi/contentserver.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QNetworkReply>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

cSyncHalcynWindow::cSyncHalcynWindow(oHalcynSyncModel* model, QWidget* parent)
  : cDialog(parent ? parent->window() : nullptr, TR("Sync to Halcyn"), DialogNoButtons, false), model(model)
{
  setObjectName(QStringLiteral("SyncHalcyn"));
  // Every page in the order of its index.
  const char* const identifiers[spPageCount] = {
      "spMainPage",
      "spEditSourcePage",
      "spPushToHalcynPage",
      "spPushInitProgressPage",
      "spPushProgressPage",
      "spPullFromHalcynPage",
      "spPullProgressPage",
      "spWizardIntroPage",
      "spWizardCheckKilnorHubsPage",
      "spWizardInstallHalcynPage",
      "spWizardChooseTypePage",
      "spWizardPcbFeaturePage",
      "spWizardChooseKilnorLocationPage",
      "spAvailabilityPage",
  };
  stack = new cStackedLayout;
  stack->setObjectName(QStringLiteral("StackedLayout"));
  // The pages are created in the order of the enum because the stack numbers them as they are
  // added; the Show methods use the enum values as stack indices. A new page therefore needs an
  // enum value, an identifier and a branch here, or it falls into the last branch and becomes a
  // second availability page.
  for (int index = 0; index < spPageCount; ++index) {
    QWidget* page = nullptr;
    if (index == spMainPage)
      page = new cMainPageWidget(model, this);
    else if (index == spEditSourcePage)
      page = editSourcePage = new cEditSourceWidget(model, this);
    else if (index == spPushToHalcynPage)
      page = pushPage = new cPushToHalcynWidget(model, this);
    else if (index == spPushInitProgressPage)
      page = new cPushInitProgressWidget(model, this);
    else if (index == spPushProgressPage)
      page = new cPushProgressWidget(model, this);
    else if (index == spPullFromHalcynPage)
      page = pullPage = new cPullFromHalcynWidget(model, this);
    else if (index == spPullProgressPage)
      page = new cPullProgressWidget(model, this);
    else if (index == spWizardIntroPage)
      page = new cWizardIntroWidget(this);
    else if (index == spWizardCheckKilnorHubsPage)
      page = new cWizardCheckKilnorHubsWidget(this);
    else if (index == spWizardInstallHalcynPage)
      page = new cWizardInstallHalcynWidget(this);
    else if (index == spWizardChooseTypePage)
      page = new cWizardChooseTypeWidget(this);
    else if (index == spWizardPcbFeaturePage)
      page = pcbFeaturePage = new cWizardChoosePcbFeatureWidget(model, this);
    else if (index == spWizardChooseKilnorLocationPage)
      page = locationPage = new cWizardChooseKilnorLocationWidget(model, this);
    else
      page = availabilityPage = new cAvailabilityWidget(this);
    AddPage(page, index, identifiers[index]);
  }
  stack->SetSizeMode(cStackedLayout::SizeFromCurrentPage);
  setLayout(stack);

  setWindowIcon(GetSvgIcon(QStringLiteral("HalcynSync")));
  // Shown first because the health answer arrives later, through the event loop. It also stays up
  // if no request could be made.
  ShowAvailabilityPage();

  if (QNetworkReply* reply = cContentServer::Instance().CheckHealth()) {
    healthReply = reply;
    connect(reply, &QNetworkReply::finished, this, [this, reply] { HealthReplied(reply); });
  }

  resize(400, 500);
  // Half of 400 by 500 is taken off the owner's centre to centre the window on it: a centre of
  // (960, 540) puts the top left corner at (760, 290).
  if (QWidget* owner = parentWidget())
    move(owner->geometry().center() - QPoint(200, 250));
}

cSyncHalcynWindow::~cSyncHalcynWindow()
{
  // A window closed before the service answered takes its request along.
  if (healthReply) {
    // abort emits finished, so the window disconnects first; otherwise HealthReplied would run in
    // the middle of the destruction.
    healthReply->disconnect(this);
    healthReply->abort();
    healthReply->deleteLater();
  }
}

void cSyncHalcynWindow::AddPage(QWidget* page, int index, const char* identifier)
{
  const int added = stack->addWidget(page);
  // A wrong index is reported but does not stop the construction.
  if (added != index)
    ReportAssertion(QStringLiteral("Index == ") + QLatin1String(identifier), QString::fromLatin1(KELVO_SOURCE_FILE),
                    __LINE__);
}

QWidget* cSyncHalcynWindow::GetPage(int index) const
{
  return stack->widget(index);
}

cKilnorNode* cSyncHalcynWindow::GetPushTarget() const
{
  // Null if no target was set or if the node has been deleted since.
  return pushTarget;
}

int cSyncHalcynWindow::GetCurrentPageIndex() const
{
  return stack->currentIndex();
}

void cSyncHalcynWindow::HealthReplied(QNetworkReply* reply)
{
  reply->deleteLater();
  // The reply is done, so the destructor must no longer abort it.
  healthReply.clear();
  QString status;
  try {
    // Lower case makes the comparisons below independent of the service's spelling: "GOOD" counts
    // as "good". An answer without a status gives an empty string and ends as Unavailable, while
    // one that cannot be read ends as ServiceUnreachable.
    status = ParseJsonReply(reply).object().value(QStringLiteral("status")).toString().toLower();
  } catch (const std::exception&) {
    availabilityPage->SetState(cAvailabilityWidget::ServiceUnreachable);
    return;
  }
  if (status == QLatin1String("good")) {
    availabilityPage->SetState(cAvailabilityWidget::Available);
    // A board without a link starts in the wizard. With a link, a push still pending from an
    // earlier window goes back to its progress page, so that it can be followed or cancelled
    // there.
    if (!model || !model->IsLinked())
      StartWizard();
    else if (model->IsPushJobPending())
      ShowPushProgressPage();
    else
      ShowMainPage();
  } else if (status == QLatin1String("not yet available")) {
    availabilityPage->SetState(cAvailabilityWidget::NotYetAvailable);
  } else {
    availabilityPage->SetState(cAvailabilityWidget::Unavailable);
  }
}

void cSyncHalcynWindow::StartWizard()
{
  // The intro is shown once per configuration; later runs start with the check of the hubs.
  if (KelvoRc.GetInt(QStringLiteral("HalcynSync.IntroPassed"), 0, false) != 0) {
    ShowWizardCheckHubsPage();
    return;
  }
  // Saved before the intro shows: cancelling it still counts it as seen.
  KelvoRc.Set(QStringLiteral("HalcynSync.IntroPassed"), QStringLiteral("1"));
  KelvoRc.Save();
  ShowWizardIntroPage();
}

void cSyncHalcynWindow::ShowMainPage() { SetPage(spMainPage); }
void cSyncHalcynWindow::ShowEditSourcePage()
{
  // The page lives as long as the window, so what was entered on an earlier visit is cleared
  // before it is shown again.
  editSourcePage->Reset();
  editSourcePage->SetRemoveEnabled(model && model->IsLinked());
  SetPage(spEditSourcePage);
}

void cSyncHalcynWindow::ShowPushPage(cKilnorNode* target, bool keepTarget)
{
  // With keepTarget the argument is ignored and the earlier target stays. The target is stored
  // before Prepare, so GetPushTarget already gives the new one while the page is being prepared.
  if (!keepTarget)
    pushTarget = target;
  pushPage->Prepare();
  SetPage(spPushToHalcynPage);
}

void cSyncHalcynWindow::ShowPushInitProgressPage() { SetPage(spPushInitProgressPage); }
void cSyncHalcynWindow::ShowPushProgressPage() { SetPage(spPushProgressPage); }
void cSyncHalcynWindow::ShowPullPage()
{
  pullPage->Prepare();
  SetPage(spPullFromHalcynPage);
}
void cSyncHalcynWindow::ShowPullProgressPage() { SetPage(spPullProgressPage); }
void cSyncHalcynWindow::ShowWizardIntroPage() { SetPage(spWizardIntroPage); }
void cSyncHalcynWindow::ShowWizardCheckHubsPage() { SetPage(spWizardCheckKilnorHubsPage); }
void cSyncHalcynWindow::ShowWizardInstallPage() { SetPage(spWizardInstallHalcynPage); }
void cSyncHalcynWindow::ShowWizardChooseTypePage() { SetPage(spWizardChooseTypePage); }
void cSyncHalcynWindow::ShowWizardPcbFeaturePage()
{
  pcbFeaturePage->Reset();
  SetPage(spWizardPcbFeaturePage);
}
void cSyncHalcynWindow::ShowWizardChooseLocationPage()
{
  locationPage->Reset();
  SetPage(spWizardChooseKilnorLocationPage);
}
void cSyncHalcynWindow::ShowAvailabilityPage() { SetPage(spAvailabilityPage); }

void cSyncHalcynWindow::SetPage(int index)
{
  // Taken before the page changes, since the stack's size follows the page on show and the switch
  // may already resize the window.
  const QRect before = geometry();
  stack->setCurrentIndex(index);
  // The toolkit caps a window's natural size at two thirds of a small screen; the
  // window's least size holds all the same.
  const QSize least = size().expandedTo(minimumSizeHint());
  if (least != size())
    resize(least);
  // The window grows for a larger page but is not made smaller here for a smaller one. Without a
  // change of geometry it also keeps its place, wherever the user has moved it.
  const QRect grown = geometry();
  if (grown == before)
    return;
  // A window without a native handle has no screen yet. The screen under its centre is tried next,
  // then the primary one.
  QScreen* screen = windowHandle() ? windowHandle()->screen() : nullptr;
  if (!screen)
    screen = QGuiApplication::screenAt(before.center());
  if (!screen)
    screen = QGuiApplication::primaryScreen();
  if (!screen)
    return;
  const QRect area = screen->geometry();
  // Strictly inside: the candidate may not touch the screen's edges.
  const QRect inner = area.adjusted(1, 1, -1, -1);
  // Three places are tried in turn: around the old centre, with the old bottom right corner, and
  // in the screen's bottom right corner. A window 400 wide at x 1500 that grows to 600 would reach
  // from 1400 to 1999 around its centre, too far for a screen 1920 wide; with its right edge kept
  // at 1899 it starts at 1300 and fits. If none fits, the window stays where the resize left it.
  QRect centred = grown;
  centred.moveCenter(before.center());
  QRect keptCorner = grown;
  keptCorner.moveBottomRight(before.bottomRight());
  QRect screenCorner = grown;
  screenCorner.moveBottomRight(area.bottomRight());
  if (inner.contains(centred))
    setGeometry(centred);
  else if (inner.contains(keptCorner))
    setGeometry(keptCorner);
  else if (area.contains(screenCorner))
    setGeometry(screenCorner);
}

bool cSyncHalcynWindow::IsBusyPageCurrent() const
{
  const int index = GetCurrentPageIndex();
  return index == spPushInitProgressPage || index == spPushProgressPage || index == spPullProgressPage;
}

void cSyncHalcynWindow::keyPressEvent(QKeyEvent* event)
{
  if (event->key() == Qt::Key_Escape) {
    // Escape is swallowed during a transfer and leads back to the main page from the edit, push
    // and pull pages. On the other pages the base class handles it.
    if (IsBusyPageCurrent()) {
      event->accept();
      return;
    }
    const int index = GetCurrentPageIndex();
    if (index == spEditSourcePage || index == spPushToHalcynPage || index == spPullFromHalcynPage) {
      event->accept();
      ShowMainPage();
      return;
    }
  }
  cDialog::keyPressEvent(event);
}

void cSyncHalcynWindow::closeEvent(QCloseEvent* event)
{
  // A starting or running transfer is left only through its own page's buttons.
  if (IsBusyPageCurrent())
    event->ignore();
  else
    event->accept();
}

QSize cSyncHalcynWindow::minimumSizeHint() const
{
  // Follows the current page but never falls below 400 by 500, the size the constructor gives the
  // window. SetPage relies on this to find the size a page needs.
  return stack->minimumSize().expandedTo(QSize(400, 500));
}

QSize cSyncHalcynWindow::sizeHint() const
{
  return minimumSizeHint();
}

void cSyncHalcynWindow::ShowCloudError(std::exception_ptr eptr)
{
  try {
    // Rethrowing is the way to get at the type of a stored exception; the pointer must not be
    // null. The reply error is caught before the general one because the first matching handler
    // wins, and only it carries a network error and an HTTP status.
    std::rethrow_exception(eptr);
  } catch (const cKilnorReplyError& error) {
    const int number = error.GetNetworkError();
    if (number == 3 || number == 99)
      ShowError(TR("Error: No network connection."));
    else if (number == 204)
      ShowError(TR("Error: Not authenticated. Please try logging in again."));
    else
      ShowError(TR("Error connecting to Kilnor, please try again later.\nHTTP %1: %2")
                  .arg(error.GetHttpStatus())
                  .arg(QString::fromUtf8(error.what())));
  } catch (const std::exception& error) {
    ShowError(TR("Error connecting to Kilnor, please try again later.\n%1").arg(QString::fromUtf8(error.what())));
  }
}
