/*
 * Drives the publish dialog as a small state machine whose state is the current index of the page
 * stack. The status page shows until the health reply arrives; a good reply leads to the main
 * page, or to the progress page while the model still polls a job. Next leads to the publish page,
 * or first to the location page when nothing is published yet, and StartPublish hands the
 * description, folder and chosen parts to the model. The model's signals then bring the window
 * back. While the progress page is current, Escape, closing and a second start are refused.
 */
#include "synchalcyn_ui/publishwindow.h"

#include "controls/iconset.h"
#include "kelvoassert.h"
#include "synchalcyn_ui/kilnornode.h"
#include "messages.h"
#include "model/o_drawin.h"
#include "model/writereq.h"
#include "synchalcyn_ui/o_halcynteammodel.h"
#include "synchalcyn_ui/publishlocationpage.h"
#include "synchalcyn_ui/publishmainpage.h"
#include "webapi/contentserver.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QMap>
#include <QNetworkReply>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedLayout>
#include <QUrl>
#include <QVBoxLayout>

#include <exception>

namespace PublishWindowDetail {

// The shared object name lets a style sheet or a findChildren() call address the titles of several
// pages at once. The page owns the label.
QLabel* TitleLabel(const QString& text, QWidget* page)
{
  auto* label = new QLabel(text, page);
  label->setObjectName(QStringLiteral("TitleLabel"));
  return label;
}

// Holds the location page's index until the page that chooses the folder is there; its
bool SaveDrawing(oDrawing* drawing)
{
  WriteRequest request(drawing, QString(), false);
  return request.Run(false, false);
}

} // namespace PublishWindowDetail

// ---- Status page ----

cAvailabilityStatusWidget::cAvailabilityStatusWidget(QWidget* parent) : QWidget(parent)
{
  auto* layout = new QVBoxLayout(this);
  titleLabel = PublishWindowDetail::TitleLabel(TR("Retrieving Publish to Halcyn Team status"), this);
  messageLabel = new QLabel(TR("Loading..."), this);
  messageLabel->setWordWrap(true);
  auto* close = new QPushButton(TR("Close"), this);
  layout->addWidget(titleLabel);
  layout->addWidget(messageLabel);
  layout->addStretch();
  layout->addWidget(close);
  // window() is looked up at the click and gives the enclosing dialog, so the request passes
  // through that dialog's closeEvent.
  connect(close, &QPushButton::clicked, this, [this] { window()->close(); });
}

// Changes the texts only. Which page shows is decided by HealthReplied, which for a failing status
// simply leaves this page in front.
void cAvailabilityStatusWidget::SetStatus(int code)
{
  switch (code) {
  case StatusAvailable:
    titleLabel->setText(TR("Publish to Halcyn Team available"));
    messageLabel->setText(QString());
    break;
  case StatusUnreachable:
    titleLabel->setText(TR("Publish to Halcyn Team is currently unavailable."));
    messageLabel->setText(TR("Kelvo could not connect to the web service. Please try again later."));
    break;
  case StatusNotYetAvailable:
    titleLabel->setText(TR("Publish to Halcyn Team is not yet available."));
    messageLabel->setText(TR("The web service is not yet available. Please try again soon."));
    break;
  case StatusUnavailable:
    titleLabel->setText(TR("Publish to Halcyn Team is currently unavailable"));
    messageLabel->setText(TR("The web service is currently unavailable. Please try again later."));
    break;
  default:
    break;
  }
}

// ---- Publish page ----

cPublishToHalcynWidget::cPublishToHalcynWidget(oHalcynTeamModel* model, cPublishHalcynWindow* window)
  : QWidget(window), publishModel(model), owner(window)
{
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(PublishWindowDetail::TitleLabel(TR("<b>Publish to Halcyn Team</b><br>"), this));
  auto* label = new QLabel(TR("Version Description"), this);
  label->setObjectName(QStringLiteral("VersionCommentLabel"));
  layout->addWidget(label);
  description = new QPlainTextEdit(this);
  description->setPlaceholderText(TR("Type a description of your changes here."));
  layout->addWidget(description);
  auto* row = new QHBoxLayout;
  row->addStretch();
  auto* back = new QPushButton(TR("< Back"), this);
  // Push buttons in a dialog are auto-default, so a focused Back would otherwise take the Enter
  // key from Publish.
  back->setAutoDefault(false);
  back->setMinimumWidth(75);
  publishButton = new QPushButton(TR("Publish"), this);
  publishButton->setDefault(true);
  publishButton->setMinimumWidth(75);
  row->addWidget(back);
  row->addWidget(publishButton);
  layout->addLayout(row);
  connect(back, &QPushButton::clicked, window, &cPublishHalcynWindow::BackFromPublishPage);
  connect(publishButton, &QPushButton::clicked, this, &cPublishToHalcynWidget::ButtonPublishClicked);
  if (model) {
    // The window receives them: they end with it, while the model lives on.
    connect(model, &oHalcynTeamModel::PublishToHalcynTeamFinished, window, [window] { window->PublishFinished(); });
    // The exception is dropped here: PublishFailed shows one fixed text whatever the cause.
    connect(model, &oHalcynTeamModel::PublishToHalcynTeamError, window,
            [window](std::exception_ptr) { window->PublishFailed(); });
    // When following the job fails, the window returns to the main page, which also ends the
    // publishing state and lets the window be closed again.
    connect(model, &oHalcynTeamModel::PollPublishStatusError, window,
            [window](std::exception_ptr) { window->ShowMainPage(); });
  }
}

// Forgets the target along with the text, so a caller that wants a target must set it after this
// call, not before.
void cPublishToHalcynWidget::ClearDescription()
{
  description->clear();
  target = nullptr;
}

void cPublishToHalcynWidget::SetTarget(cKilnorNode* node)
{
  target = node;
}

cKilnorNode* cPublishToHalcynWidget::GetTarget() const
{
  return target;
}

QString cPublishToHalcynWidget::GetDescription() const
{
  return description->toPlainText();
}

// Opens the folder of the publish, not a single file. Without a hub it does nothing, so the
// message in OpenOnWeb is not reached from here. PublishFinished calls it as well.
void cPublishToHalcynWidget::ButtonViewOnWebClicked()
{
  if (publishModel && !publishModel->hubUrn.isEmpty())
    cPublishHalcynWindow::OpenOnWeb(publishModel->hubUrn, publishModel->folderUrn);
}

// The button is off only for the length of the call, against a second click while a message box
// inside StartPublish runs its own event loop. The lasting lock is the progress page, so the
// button can be switched on again at once.
void cPublishToHalcynWidget::ButtonPublishClicked()
{
  publishButton->setEnabled(false);
  owner->StartPublish();
  publishButton->setEnabled(true);
}

// ---- Progress page ----

cPublishProgressWidget::cPublishProgressWidget(QWidget* parent) : QWidget(parent)
{
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(PublishWindowDetail::TitleLabel(TR("<b>Publishing to Halcyn Team</b>"), this));
  layout->addStretch();
  auto* text = new QLabel(TR("Publishing Kelvo files to Halcyn Team..."), this);
  text->setObjectName(QStringLiteral("ProgressLabel"));
  layout->addWidget(text);
  auto* bar = new QProgressBar(this);
  // An empty range makes the bar a busy indicator; no percentage is ever set on it.
  bar->setRange(0, 0);
  bar->setTextVisible(false);
  layout->addWidget(bar);
  auto* hint = new QLabel(TR("Publishing to Halcyn Team may take several minutes."), this);
  hint->setObjectName(QStringLiteral("HalcynLabel"));
  layout->addWidget(hint);
  layout->addStretch();
  auto* row = new QHBoxLayout;
  row->addStretch();
  layout->addLayout(row);
}

// ---- Window ----

cPublishHalcynWindow::cPublishHalcynWindow(oHalcynTeamModel* model) : QDialog(nullptr), publishModel(model)
{
  setObjectName(QStringLiteral("PublishHalcyn"));
  mainPage = new cPublishMainPageWidget(model, this);
  locationPage = new cChooseLocationWidget(model, this);
  publishPage = new cPublishToHalcynWidget(model, this);
  progressPage = new cPublishProgressWidget(this);
  statusPage = new cAvailabilityStatusWidget(this);
  stack = new QStackedLayout;
  stack->setObjectName(QStringLiteral("StackedLayout"));
  // The order must be that of ePublishPage, because the enum values serve as stack indices: main
  // 0, location 1, publish 2, progress 3, status 4. A page added in one place only would make
  // SetPage show the wrong one and IsPublishing test the wrong one.
  for (QWidget* page : {static_cast<QWidget*>(mainPage), static_cast<QWidget*>(locationPage), static_cast<QWidget*>(publishPage),
                        static_cast<QWidget*>(progressPage), static_cast<QWidget*>(statusPage)})
    stack->addWidget(page);
  setLayout(stack);
  setWindowIcon(GetSvgIcon(QStringLiteral("HalcynSync")));
  setWindowTitle(TR("Publish to Halcyn Team"));
  // A close button and nothing else: no help button beside it.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  resize(480, 560);

  SetPage(ppStatusPage);
  // Without a reply object nothing is connected and the status page keeps its loading text.
  if (QNetworkReply* reply = cContentServer::Instance().CheckHealth()) {
    healthReply = reply;
    connect(reply, &QNetworkReply::finished, this, [this, reply] { HealthReplied(reply); });
  }
}

cPublishHalcynWindow::~cPublishHalcynWindow()
{
  // A window closed before the service answered takes its request along.
  if (healthReply) {
    // abort() makes the reply emit finished() at once. Were the connection still there,
    // HealthReplied would run on a window that is half destroyed.
    healthReply->disconnect(this);
    healthReply->abort();
    healthReply->deleteLater();
  }
}

QWidget* cPublishHalcynWindow::GetPage(int index) const
{
  return stack->widget(index);
}

int cPublishHalcynWindow::GetCurrentPageIndex() const
{
  return stack->currentIndex();
}

// IsPublishing is derived from the index set here, so changing to or from the progress page is
// also what locks and unlocks the window.
void cPublishHalcynWindow::SetPage(int index)
{
  stack->setCurrentIndex(index);
}

void cPublishHalcynWindow::HealthReplied(QNetworkReply* reply)
{
  // The deletion waits for the event loop, so the reply can still be parsed below. Clearing the
  // pointer keeps the destructor from aborting a reply that has already been handled.
  reply->deleteLater();
  healthReply.clear();
  try {
    // Lower case makes the comparison independent of the service's spelling: "Good" and "GOOD"
    // both match. A missing or non-string status becomes an empty string and ends in the
    // unavailable branch.
    const QString status = ParseJsonReply(reply).object().value(QStringLiteral("status")).toString().toLower();
    if (status == QLatin1String("good")) {
      statusPage->SetStatus(cAvailabilityStatusWidget::StatusAvailable);
      if (publishModel && !publishModel->urn.isEmpty() && publishModel->IsPollingJob())
        ShowProgressPage();
      else
        ShowMainPage();
    } else if (status == QLatin1String("not yet available")) {
      statusPage->SetStatus(cAvailabilityStatusWidget::StatusNotYetAvailable);
    } else {
      statusPage->SetStatus(cAvailabilityStatusWidget::StatusUnavailable);
    }
  } catch (const std::exception&) {
    // The page is not changed here, so the status page stays current and gives the reason once the
    // message is closed.
    ShowError(TR("Unexpected error happened!"));
    statusPage->SetStatus(cAvailabilityStatusWidget::StatusUnreachable);
  }
}

bool cPublishHalcynWindow::HasPublishedFiles() const
{
  if (!publishModel)
    return false;
  if (publishModel->GetPublishedItem() || publishModel->GetCamItem())
    return true;
  const oHalcynTeamModel* schematic = publishModel->GetSchematicModel();
  return schematic && schematic->GetPublishedItem();
}

void cPublishHalcynWindow::OpenOnWeb(const QString& hubId, const QString& itemId)
{
  if (hubId.isEmpty()) {
    ShowError(TR("Cannot open on Web because no hub information found. Please link your design to Halcyn again."));
    return;
  }
  QDesktopServices::openUrl(QUrl(cKilnorNode::BuildWebAddress(hubId, itemId)));
}

// Asks for the lineages on each call, so the table can catch up after a publish.
// BackFromPublishPage sets the page directly and spares that request.
void cPublishHalcynWindow::ShowMainPage()
{
  mainPage->RefreshLineage();
  SetPage(ppMainPage);
}

void cPublishHalcynWindow::ShowProgressPage()
{
  SetPage(ppProgressPage);
}

// With keepDescription the target argument is ignored too: text and target both stay as they were,
// which is how a failed publish can be repeated without entering them again.
void cPublishHalcynWindow::ShowPublishPage(cKilnorNode* target, bool keepDescription)
{
  if (!keepDescription) {
    publishPage->ClearDescription();
    publishPage->SetTarget(target);
  }
  // Must be read before SetPage, or Back would lead from the publish page to itself.
  previousPage = GetCurrentPageIndex();
  SetPage(ppPublishPage);
}

void cPublishHalcynWindow::ShowLocationPage()
{
  // The location page starts afresh each time it shows.
  locationPage->Reinitialize();
  SetPage(ppLocationPage);
}

// Files already in the cloud need no folder choice. ClearDescription then also removes an earlier
// target, so StartPublish passes a null folder to the model.
void cPublishHalcynWindow::NextFromMainPage()
{
  previousPage = GetCurrentPageIndex();
  if (HasPublishedFiles()) {
    publishPage->ClearDescription();
    SetPage(ppPublishPage);
  } else {
    ShowLocationPage();
  }
}

void cPublishHalcynWindow::EditLocation()
{
  previousPage = GetCurrentPageIndex();
  ShowLocationPage();
}

// Retraces the way the user came. After Next with published files previousPage is 0, the main
// page, and text and target are cleared. Coming from the location page it is 1, so that page opens
// again and the text is not cleared here.
void cPublishHalcynWindow::BackFromPublishPage()
{
  if (previousPage != ppMainPage) {
    ShowLocationPage();
  } else {
    publishPage->ClearDescription();
    SetPage(ppMainPage);
  }
}

void cPublishHalcynWindow::StartPublish()
{
  if (IsPublishing() || !publishModel)
    return;
  // Has to come before Publish: the progress page is what makes IsPublishing true, and with it the
  // guard above and the locks on Escape and closing.
  ShowProgressPage();
  int parts = 0;
  QString camJob;
  if (mainPage->IsDesignChecked())
    parts |= oHalcynTeamModel::PublishBoard | oHalcynTeamModel::PublishSchematic;
  if (mainPage->IsManufacturingChecked()) {
    parts |= oHalcynTeamModel::PublishCamArchive;
    camJob = mainPage->GetCamJobPath();
  }
  cKilnorNode* target = publishPage->GetTarget();
  // The target is held by a QPointer and may have become null if its tree dropped the node. The
  // cast gives null for that, and equally for a node that is not a folder.
  cKilnorFolder* folder = qobject_cast<cKilnorFolder*>(target);
  try {
    publishModel->Publish(folder, publishPage->GetDescription(), parts, camJob);
  } catch (const std::exception& error) {
    ShowError(TR("Error pushing to Halcyn: %1").arg(QString::fromUtf8(error.what())));
    // Leaves the progress page; without this an exception from Publish would keep the window
    // locked with no publish running.
    ShowMainPage();
  }
}

// Accepts a null model and a model without a drawing, and then saves nothing.
void cPublishHalcynWindow::SaveDrawings(oHalcynTeamModel* model)
{
  if (oDrawing* drawing = model ? model->GetOwnerDrawing() : nullptr) {
    PublishWindowDetail::SaveDrawing(drawing);
    if (oDrawing* partner = drawing->GetPartnerDrawing(nullptr))
      PublishWindowDetail::SaveDrawing(partner);
  }
}

// The progress page stays current until the last line, so the window cannot be closed underneath
// the question. The drawings are saved before it is asked and do not depend on the answer.
void cPublishHalcynWindow::PublishFinished()
{
  // The publish record stored in each design has changed.
  SaveDrawings(publishModel);
  const int answer = AskWithButtonTexts(mkInfo | mbOk | mbYes,
                                        TR("Your file(s) have been successfully published to Halcyn Team."),
                                        QMap<int, QString>{{mbYes, TR("View On Web")}});
  if (answer == mbYes)
    publishPage->ButtonViewOnWebClicked();
  ShowMainPage();
}

void cPublishHalcynWindow::PublishFailed()
{
  ShowError(TR("There was an error publishing your files to Halcyn Team, please try again."));
  // The null target has no effect, since keeping the description keeps the earlier target as well.
  ShowPublishPage(nullptr, true);
}

void cPublishHalcynWindow::keyPressEvent(QKeyEvent* event)
{
  // QDialog answers Escape with reject(), so the key has to be stopped before the base class sees
  // it.
  if (event->key() == Qt::Key_Escape && IsPublishing()) {
    event->ignore();
    return;
  }
  QDialog::keyPressEvent(event);
}

void cPublishHalcynWindow::closeEvent(QCloseEvent* event)
{
  // A running publish is followed to its end on the progress page.
  if (IsPublishing())
    event->ignore();
  else
    QDialog::closeEvent(event);
}
