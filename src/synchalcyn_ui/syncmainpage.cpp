/*
 * Shows the state of a design's cloud link in three groups, source, pull and push, and opens the
 * window's other pages from its buttons. The model is the only source of the state: its signals
 * call slots that read it afresh and rewrite the labels. The pushed and pulled slots both end in
 * SyncLineageUpdated, which sets the buttons and then refreshes the badges. An error first writes
 * its own text or drops the link, and in most cases runs through the same refresh. The page also
 * works without a model and then shows an unlinked design.
 */
#include "synchalcyn_ui/syncmainpage.h"

#include "kelvoassert.h"
#include "synchalcyn_ui/kilnornode.h"
#include "messages.h"
#include "synchalcyn_ui/halcynerrors.h"
#include "synchalcyn_ui/halcynmodels.h"
#include "synchalcyn_ui/halcynwindows.h"
#include "webapi/contentserver.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const char* const GreyBadge = "background-color:rgb(212,212,212);color:black;padding:2px";
const char* const RedBadge = "background-color:rgb(164, 72, 84);color:white;padding:2px";
const char* const GreenBadge = "background-color:rgb(109, 167, 47);color:white;padding:2px";

// Converts to the machine's time zone and the system's short format: a time of 14:30 UTC reads as
// 16:30 where the clock is two hours ahead.
QString MainPageTime(const QDateTime& time)
{
  return QLocale::system().toString(time.toLocalTime(), QLocale::ShortFormat);
}

QLabel* MainPageLabel(const char* name, QWidget* parent)
{
  auto* label = new QLabel(parent);
  label->setObjectName(QLatin1String(name));
  return label;
}

} // namespace

cMainPageWidget::cMainPageWidget(oHalcynSyncModel* model, QWidget* parent) : QWidget(parent), model(model)
{
  auto* layout = new QVBoxLayout(this);
  layout->setObjectName(QStringLiteral("MainLayout"));
  sourceStateLabel = MainPageLabel("StdLabel", this);
  sourceStateLabel->setText(TR("Source: loading..."));
  sourceDetailLabel = MainPageLabel("StdLabel", this);
  pullHintLabel = MainPageLabel("HintLabel", this);
  pullDetailLabel = MainPageLabel("StdLabel", this);
  pushHintLabel = MainPageLabel("HintLabel", this);
  pushDetailLabel = MainPageLabel("StdLabel", this);
  editSourceButton = new QPushButton(TR("Edit Source..."), this);
  viewOnWebButton = new QPushButton(TR("View on Web"), this);
  pullButton = new QPushButton(TR("Pull from Halcyn..."), this);
  pushButton = new QPushButton(TR("Push to Halcyn..."), this);
  closeButton = new QPushButton(TR("Close"), this);
  // Enter closes the window unless another button has the focus, so it does not start a push or
  // pull by accident.
  closeButton->setDefault(true);

  auto* source = new QGroupBox(TR("Source"), this);
  auto* sourceLayout = new QVBoxLayout(source);
  // The source state is shown above its detail.
  sourceLayout->addWidget(sourceStateLabel);
  sourceLayout->addWidget(sourceDetailLabel);
  sourceLayout->addWidget(editSourceButton);
  sourceLayout->addWidget(viewOnWebButton);
  layout->addWidget(source);
  auto* pull = new QGroupBox(TR("Pull from Halcyn"), this);
  auto* pullLayout = new QVBoxLayout(pull);
  pullLayout->addWidget(pullHintLabel, 0, Qt::AlignLeft);
  pullLayout->addWidget(pullDetailLabel);
  pullLayout->addWidget(pullButton);
  layout->addWidget(pull);
  auto* push = new QGroupBox(TR("Push to Halcyn"), this);
  auto* pushLayout = new QVBoxLayout(push);
  pushLayout->addWidget(pushHintLabel, 0, Qt::AlignLeft);
  pushLayout->addWidget(pushDetailLabel);
  pushLayout->addWidget(pushButton);
  layout->addWidget(push);
  layout->addWidget(closeButton, 0, Qt::AlignRight);

  connect(editSourceButton, &QPushButton::clicked, this, &cMainPageWidget::ButtonEditSourceClicked);
  connect(viewOnWebButton, &QPushButton::clicked, this, &cMainPageWidget::ButtonViewOnWebClicked);
  connect(pushButton, &QPushButton::clicked, this, &cMainPageWidget::ButtonPushToHalcynClicked);
  connect(pullButton, &QPushButton::clicked, this, &cMainPageWidget::ButtonPullFromHalcynClicked);
  connect(closeButton, &QPushButton::clicked, this, [this] { window()->close(); });
  if (model) {
    connect(model, &oHalcynSyncModel::SyncLineageUpdated, this, &cMainPageWidget::SyncLineageUpdated);
    connect(model, &oHalcynSyncModel::LastPushedToHalcynUpdated, this, &cMainPageWidget::LastPushedToHalcynUpdated);
    connect(model, &oHalcynSyncModel::LastPulledFromHalcynUpdated, this,
            &cMainPageWidget::LastPulledFromHalcynUpdated);
    connect(model, &oHalcynSyncModel::SyncLineageError, this, &cMainPageWidget::SyncLineageError);
    // Asked for only after the signals are connected, so that an answer given during the call
    // itself still reaches the page.
    model->RefreshSyncLineage();
  }
  // Fills the labels from what the model holds already, without waiting for the refresh; with no
  // model this gives the unlinked texts.
  SyncLineageUpdated();
  LastPushedToHalcynUpdated();
  LastPulledFromHalcynUpdated();
}

void cMainPageWidget::ButtonEditSourceClicked()
{
  // The page has to be a direct child of the sync window. Placed any deeper, the cast would give
  // null and the buttons that change pages would silently do nothing.
  if (auto* window = qobject_cast<cSyncHalcynWindow*>(parent()))
    window->ShowEditSourcePage();
}

void cMainPageWidget::ButtonViewOnWebClicked()
{
  if (!model)
    return;
  const QString hub = model->GetHubUrn();
  if (hub.isEmpty()) {
    ShowError(TR("Cannot open on Web because no hub information found. Please link your design to Halcyn again."));
    return;
  }
  // Without a loaded document nothing opens and no message appears; SyncLineageUpdated keeps the
  // button disabled in that state.
  if (cKilnorWipItem* document = model->GetLineageDocument())
    QDesktopServices::openUrl(QUrl(cKilnorNode::BuildWebAddress(hub, document->GetId())));
}

void cMainPageWidget::ButtonPushToHalcynClicked()
{
  if (auto* window = qobject_cast<cSyncHalcynWindow*>(parent()))
    window->ShowPushPage(nullptr, false);
}

void cMainPageWidget::ButtonPullFromHalcynClicked()
{
  if (auto* window = qobject_cast<cSyncHalcynWindow*>(parent()))
    window->ShowPullPage();
}

// The cases are tested in order: not linked, failed, loaded, still loading. Only the loaded case
// enables the three buttons, so an error disables them even if a document from an earlier load is
// still there.
void cMainPageWidget::SyncLineageUpdated()
{
  const bool linked = model && model->IsLinked();
  bool enable = false;
  if (!linked) {
    sourceStateLabel->setText(TR("No source"));
    sourceDetailLabel->setText(QString());
    sourceDetailLabel->setStyleSheet(QString());
  } else if (model->GetSyncLineageErrorCode() != 0) {
    sourceStateLabel->setText(TR("Source: could not be loaded"));
    // Only this code writes a detail text here. For other codes the label is left alone, which
    // preserves the text SyncLineageError has set just before calling this method.
    if (model->GetSyncLineageErrorCode() == 201) {
      sourceDetailLabel->setText(TR("This design is linked to another user account. To continue, \nfirst link this "
                                    "design to another model or create a new Halcyn design."));
      sourceDetailLabel->setStyleSheet(QLatin1String(RedBadge));
    }
  } else if (model->GetLineageDocument() && (model->GetSyncFeature() || model->IsLinkedToPcb3d())) {
    // Reached only with a document and either a sync feature or a link to a 3D board; a document
    // alone still counts as loading.
    sourceDetailLabel->setText(TR("Last edited on %1").arg(MainPageTime(model->GetLineageDocument()->GetLastModifiedTime())));
    sourceDetailLabel->setStyleSheet(QString());
    enable = true;
  } else {
    sourceStateLabel->setText(TR("Source: loading..."));
    sourceDetailLabel->setText(QString());
    sourceDetailLabel->setStyleSheet(QString());
  }
  viewOnWebButton->setEnabled(enable);
  pushButton->setEnabled(enable);
  pullButton->setEnabled(enable);
  UpdateSyncStates();
}

void cMainPageWidget::UpdateSyncStates()
{
  if (!model || !model->IsLinked()) {
    ShowSyncStates(oHalcynSyncModel::Undetermined, oHalcynSyncModel::Undetermined);
    return;
  }
  ShowSyncStates(model->GetPushState(), model->GetPullState());
}

// The state values are the indices of both tables. State 0 reads OUT OF SYNC in both, but green
// for a push and red for a pull. A value outside 0 to 5 leaves its label unchanged.
void cMainPageWidget::ShowSyncStates(int pushState, int pullState)
{
  // A pending push is good news, a pending pull is not.
  struct tBadge {
    const char* text;
    const char* style;
  };
  // Six entries to match the range check below; a new state needs an entry in both tables and a
  // wider check.
  static const tBadge pushBadges[] = {
      {"OUT OF SYNC", GreenBadge},      {"UP TO DATE", GreyBadge},
      {"", nullptr},                    {"PUSH IN PROGRESS", GreyBadge},
      {"PUSH ERROR: PUSH AGAIN", RedBadge}, {"Halcyn problem: FIX IN HALCYN", RedBadge},
  };
  static const tBadge pullBadges[] = {
      {"OUT OF SYNC", RedBadge}, {"UP TO DATE", GreyBadge}, {"", nullptr},
      {"", nullptr},             {"", nullptr},             {"Halcyn problem: FIX IN HALCYN", RedBadge},
  };
  const auto show = [](QLabel* label, const tBadge& badge) {
    // The tables are static and keep the source texts, so translation happens at each display. An
    // entry without a style clears the style sheet, or the colour of the previous badge would
    // remain behind an empty text.
    label->setText(*badge.text ? Translate(KELVO_SOURCE_FILE, badge.text, nullptr) : QString());
    label->setStyleSheet(badge.style ? QLatin1String(badge.style) : QString());
  };
  if (pushState >= 0 && pushState <= 5)
    show(pushHintLabel, pushBadges[pushState]);
  if (pullState >= 0 && pullState <= 5)
    show(pullHintLabel, pullBadges[pullState]);
}

// A null time on a linked design means no push is recorded, which gets a prompt instead of a date.
// The closing call brings buttons and badges in line with the new state.
void cMainPageWidget::LastPushedToHalcynUpdated()
{
  if (!model || !model->IsLinked())
    pushDetailLabel->setText(TR("Never pushed"));
  else if (model->GetLastPushedTime().isNull())
    pushDetailLabel->setText(TR("Push to Halcyn to sync your changes."));
  else
    pushDetailLabel->setText(TR("Last pushed on: %1").arg(MainPageTime(model->GetLastPushedTime())));
  SyncLineageUpdated();
}

void cMainPageWidget::LastPulledFromHalcynUpdated()
{
  if (!model || !model->IsLinked())
    pullDetailLabel->setText(TR("Never pulled"));
  else if (model->GetLastPulledTime().isNull())
    pullDetailLabel->setText(TR("Pull from Halcyn to sync your changes."));
  else
    pullDetailLabel->setText(TR("Last pulled on: %1").arg(MainPageTime(model->GetLastPulledTime())));
  SyncLineageUpdated();
}

// The message is put directly before a fixed sentence and so must end in a space. The current page
// is tested after the message box has closed, and a user who is on another page by then is not
// moved.
void cMainPageWidget::RemoveLinkAfterError(const QString& message, bool toEditSource)
{
  if (model)
    model->LinkToPcbFeature(nullptr);
  ShowError(message + TR("Please create a new PCB feature or select an existing one."));
  auto* window = qobject_cast<cSyncHalcynWindow*>(parent());
  if (toEditSource && window && window->IsMainPageCurrent())
    window->ShowEditSourcePage();
}

// Rethrows the exception to sort it by type, so the pointer must not be null. The specific
// handlers stand before the general one, which would otherwise take whatever derives from
// std::exception.
void cMainPageWidget::SyncLineageError(std::exception_ptr eptr)
{
  try {
    std::rethrow_exception(eptr);
  } catch (const cKilnorReplyError& error) {
    switch (error.GetNetworkError()) {
    case 3:
    case 99:
      sourceDetailLabel->setText(TR("Error: No network connection"));
      break;
    case 5:
      // Leaves the page exactly as it is: the return also skips the refresh at the end.
      return;
    case 202:
      RemoveLinkAfterError(TR("Error: You do not have access to the selected Halcyn file. "), true);
      break;
    case 203:
      RemoveLinkAfterError(TR("Error: The selected Halcyn file does not exist or you do not have access to it. "), true);
      break;
    case 204:
      sourceDetailLabel->setText(TR("Error: Not authenticated"));
      break;
    default:
      sourceDetailLabel->setText(TR("Error: Please try again later."));
      break;
    }
  } catch (const cSyncFeatureNotFound&) {
    // Drops the link like the two cases above, but does not open the source page.
    RemoveLinkAfterError(TR("Error: The selected PCB feature does not exist. "), false);
  } catch (const std::exception&) {
    sourceDetailLabel->setText(TR("Error connecting to Kilnor"));
  }
  // Writes the source line and disables the buttons to suit the model's error. If the link was
  // dropped, the design shows as having no source.
  SyncLineageUpdated();
}
