/*
 * Builds the pull page and its progress page and moves the window between them. The Pull button
 * starts the pull in the model and puts the progress page on show; from then on the model's
 * signals decide. Its finished signal leads to the main page, its error signal back to the pull
 * page. Both signals are handled by the pull page, even while the progress page is on show.
 * Neither page keeps any state of a running pull, so cancelling is no more than a request to the
 * model.
 */
#include "synchalcyn_ui/syncpullpages.h"

#include "kelvoassert.h"
#include "synchalcyn_ui/kilnornode.h"
#include "messages.h"
#include "synchalcyn_ui/halcynmodels.h"
#include "synchalcyn_ui/halcynwindows.h"
#include "synchalcyn_ui/syncwindowpages.h"
#include "webapi/contentserver.h"

#include <QDateTime>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

cPullFromHalcynWidget::cPullFromHalcynWidget(oHalcynSyncModel* model, QWidget* parent)
  : QWidget(parent), model(model)
{
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(NewSyncPageTitle(TR("Pull from Halcyn"), this));
  auto* comment = new QLabel(TR("Version Description"), this);
  comment->setObjectName(QStringLiteral("VersionCommentLabel"));
  layout->addWidget(comment);
  descriptionBrowser = new QTextBrowser(this);
  descriptionBrowser->setReadOnly(true);
  descriptionBrowser->setStyleSheet(QStringLiteral("color: #6C6C6C"));
  descriptionBrowser->setPlaceholderText(TR("This version does not have a description"));
  layout->addWidget(descriptionBrowser);
  versionLabel = new QLabel(this);
  versionLabel->setObjectName(QStringLiteral("HalcynLabel"));
  layout->addWidget(versionLabel);
  auto* cancel = new QPushButton(TR("Cancel"), this);
  cancel->setAutoDefault(false);
  pullButton = new QPushButton(TR("Pull"), this);
  auto* pull = pullButton;
  pull->setDefault(true);
  layout->addLayout(NewSyncButtonRow(cancel, pull));

  // With a parent that is not the sync window this is null: the two buttons then stay unconnected,
  // while the model's signals are still handled, without page changes.
  auto* window = qobject_cast<cSyncHalcynWindow*>(parent);
  if (window) {
    connect(cancel, &QPushButton::clicked, window, &cSyncHalcynWindow::ShowMainPage);
    // Inside the lambda the member has to be written as this->model, because the plain name means
    // the constructor's parameter, which is not captured.
    connect(pull, &QPushButton::clicked, window, [this, window] {
      if (this->model)
        this->model->PullFromHalcyn();
      window->ShowPullProgressPage();
    });
  }
  if (model) {
    connect(model, &oHalcynSyncModel::SyncLineageUpdated, this, &cPullFromHalcynWidget::SyncLineageUpdated);
    // The page is the context object, so the connection ends with it. The captured window is the
    // page's parent and lives at least as long.
    connect(model, &oHalcynSyncModel::PullFromHalcynFinished, this, [window] {
      SendSyncWindowEvent(QStringLiteral("pulled_from_halcyn"));
      if (window)
        window->ShowMainPage();
    });
    connect(model, &oHalcynSyncModel::PullFromHalcynError, this, &cPullFromHalcynWidget::PullFromHalcynError);
  }
}

void cPullFromHalcynWidget::Prepare()
{
  // The window holds one default button for all its pages: the page on show takes it.
  pullButton->setDefault(true);
  // The answer comes through SyncLineageUpdated, which fills in the texts; until then the page
  // keeps those of the last time.
  if (model)
    model->RefreshSyncLineage();
}

void cPullFromHalcynWidget::SyncLineageUpdated()
{
  cKilnorWipItem* document = model ? model->GetLineageDocument() : nullptr;
  if (!document) {
    // An emptied browser shows its placeholder, the same text a version with an empty description
    // gets.
    descriptionBrowser->clear();
    versionLabel->clear();
    return;
  }
  descriptionBrowser->setPlainText(document->GetDescription());
  versionLabel->setText(TR("Version %1 created on %2")
                          .arg(document->GetVersionNumber())
                          .arg(QLocale::system().toString(document->GetLastModifiedTime().toLocalTime(),
                                                          QLocale::ShortFormat)));
}

void cPullFromHalcynWidget::PullFromHalcynError(std::exception_ptr eptr)
{
  // Also a cancelled pull counts as failed.
  SendSyncWindowEvent(QStringLiteral("error_pull_from_halcyn"));
  try {
    std::rethrow_exception(eptr);
  } catch (const cKilnorReplyError& error) {
    // Chooses the message by network error. Code 5 shows none but leaves the switch like the
    // others, so the pull page comes back in that case too.
    switch (error.GetNetworkError()) {
    case 3:
    case 99:
      ShowError(TR("Error pulling from Halcyn: No network connection"));
      break;
    case 5:
      break;
    case 204:
      ShowError(TR("Error pulling from Halcyn: Not authenticated. Please try logging in again."));
      break;
    case 499:
      ShowError(TR("Pulling from Halcyn took too long, please try again."));
      break;
    default:
      // A reply with HTTP status 500, for example, gives a second line that begins with "HTTP 500:
      // " and ends with the error's own text.
      ShowError(TR("Error pulling from Halcyn, please try again later.\nHTTP %1: %2")
                  .arg(error.GetHttpStatus())
                  .arg(QString::fromUtf8(error.what())));
      break;
    }
  } catch (const std::exception&) {
    ShowError(TR("Error pulling from Halcyn"));
  }
  if (auto* window = qobject_cast<cSyncHalcynWindow*>(parent()))
    window->ShowPullPage();
}

// Listens to no signal of the model: the pull page's handlers take the window away from here when
// the pull ends.
cPullProgressWidget::cPullProgressWidget(oHalcynSyncModel* model, QWidget* parent) : QWidget(parent), model(model)
{
  QVBoxLayout* layout = NewSyncBusyLayout(this, TR("Pull from Halcyn"), TR("Pulling Halcyn design into Kelvo..."));
  auto* cancel = new QPushButton(TR("Cancel"), this);
  layout->addWidget(cancel, 0, Qt::AlignLeft);
  // The model's failure report brings the pull page back.
  connect(cancel, &QPushButton::clicked, this, [this] {
    if (this->model)
      this->model->AbortPull();
  });
}
