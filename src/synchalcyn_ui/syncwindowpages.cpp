/*
 * Builds the sync window's availability page and its hub check page, together with the titles,
 * labels, busy sections and button rows its pages share. The availability page swaps its two texts
 * when SetState is called. The hub check page owns a root node and starts loading it when it is
 * shown; the root's signals then decide what follows. A finished load leads to the choice of
 * design type if there is at least one hub and to the install page if there is none, while a
 * failed load is reported to the window. These steps need the page's parent to be the sync window.
 */
#include "synchalcyn_ui/syncwindowpages.h"

#include "kelvoassert.h"
#include "synchalcyn_ui/kilnornode.h"
#include "synchalcyn_ui/halcynwindows.h"
#include "webapi/googleanalytics.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QSpacerItem>
#include <QVBoxLayout>

void SendSyncWindowEvent(const QString& label)
{
  GoogleAnalytics::Instance().SendEvent(QStringLiteral("halcynsync"), QStringLiteral("u_synchalcyn"), label, 0);
}

QLabel* NewNamedLabel(const QString& text, const char* objectName, QWidget* parent)
{
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(objectName));
  return label;
}

QLabel* NewSyncPageTitle(const QString& text, QWidget* page)
{
  return NewNamedLabel(text, "TitleLabel", page);
}

QVBoxLayout* NewSyncBusyLayout(QWidget* page, const QString& title, const QString& caption)
{
  // Given the page as parent, the layout installs itself at once, so the page must not have a
  // layout yet.
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(NewSyncPageTitle(title, page));
  layout->addStretch();
  auto* captionLabel = new QLabel(caption, page);
  captionLabel->setObjectName(QStringLiteral("ProgressLabel"));
  layout->addWidget(captionLabel);
  auto* bar = new QProgressBar(page);
  // With both limits at 0 Qt draws a moving busy bar, which suits a wait whose length is unknown.
  bar->setRange(0, 0);
  bar->setTextVisible(false);
  layout->addWidget(bar);
  layout->addStretch();
  return layout;
}

QHBoxLayout* NewSyncButtonRow(QPushButton* left, QPushButton* right)
{
  // The row starts without a parent; it gets an owner when the caller adds it to a page's layout.
  auto* row = new QHBoxLayout;
  row->addWidget(left);
  row->addStretch();
  row->addWidget(right);
  return row;
}

cAvailabilityWidget::cAvailabilityWidget(QWidget* parent) : QWidget(parent)
{
  auto* layout = new QVBoxLayout(this);
  titleLabel = NewSyncPageTitle(TR("Retrieving Halcyn status"), this);
  textLabel = new QLabel(TR("Loading..."), this);
  textLabel->setWordWrap(true);
  auto* close = new QPushButton(TR("Close"), this);
  layout->addWidget(titleLabel);
  layout->addWidget(textLabel);
  layout->addStretch();
  layout->addWidget(close);
  // The window is looked up at the click, so the button closes the top-level window that holds the
  // page by then.
  connect(close, &QPushButton::clicked, this, [this] {
    if (QWidget* window = this->window())
      window->close();
  });
}

void cAvailabilityWidget::SetState(eState state)
{
  switch (state) {
  case Available:
    titleLabel->setText(TR("Halcyn available"));
    // This state has no explanation, so the text of an earlier state must be cleared here.
    textLabel->setText(QString());
    break;
  case ServiceUnreachable:
    titleLabel->setText(TR("Halcyn is currently unavailable."));
    textLabel->setText(TR("Kelvo could not connect to the web service. Please try again later."));
    break;
  case NotYetAvailable:
    titleLabel->setText(TR("Halcyn is not yet available."));
    textLabel->setText(TR("The web service is not yet available. Please try again soon."));
    break;
  case Unavailable:
    titleLabel->setText(TR("Halcyn is currently unavailable"));
    textLabel->setText(TR("The web service is currently unavailable. Please try again later."));
    break;
  }
}

void cWizardCheckKilnorHubsForm::setupUi(QWidget* page)
{
  // A name the page was given before is kept, because style sheets and lookups by name may rely on
  // it.
  if (page->objectName().isEmpty())
    page->setObjectName(QStringLiteral("cWizardCheckKilnorHubsWidget"));
  page->resize(300, 200);
  verticalLayout = new QVBoxLayout(page);
  verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
  labelTitle = new QLabel(page);
  labelTitle->setObjectName(QStringLiteral("labelTitle"));
  verticalLayout->addWidget(labelTitle);
  verticalLayout->addItem(new QSpacerItem(20, 83, QSizePolicy::Minimum, QSizePolicy::Expanding));
  labelStatus = new QLabel(page);
  labelStatus->setObjectName(QStringLiteral("labelStatus"));
  verticalLayout->addWidget(labelStatus);
  progressBar = new QProgressBar(page);
  progressBar->setObjectName(QStringLiteral("progressBar"));
  // The minimum is 0 by default, so a maximum of 0 gives the moving busy bar here too.
  progressBar->setMaximum(0);
  progressBar->setValue(-1);
  progressBar->setTextVisible(false);
  verticalLayout->addWidget(progressBar);
  horizontalLayout = new QHBoxLayout();
  horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
  pushButtonCancel = new QPushButton(page);
  pushButtonCancel->setObjectName(QStringLiteral("pushButtonCancel"));
  horizontalLayout->addWidget(pushButtonCancel);
  horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
  verticalLayout->addLayout(horizontalLayout);
  // The texts come last, as retranslateUi writes to the labels and the button made above.
  retranslateUi(page);
}

void cWizardCheckKilnorHubsForm::retranslateUi(QWidget* page)
{
  // Translations are looked up under this context; a text without an entry there is shown as it is
  // written here.
  const char* context = "cWizardCheckKilnorHubsWidget";
  page->setWindowTitle(QCoreApplication::translate(context, "Form"));
  labelTitle->setText(QCoreApplication::translate(context, "Retrieving Kilnor Hubs"));
  labelStatus->setText(QCoreApplication::translate(context, "Waiting for reply"));
  pushButtonCancel->setText(QCoreApplication::translate(context, "Cancel"));
}

// Cancel and the error report are connected only if the parent is the sync window. With another
// parent the page can still be built and shown, but a failed load goes unreported and Cancel does
// nothing.
cWizardCheckKilnorHubsWidget::cWizardCheckKilnorHubsWidget(QWidget* parent)
  : QWidget(parent), root(new cKilnorRoot), ui(new cWizardCheckKilnorHubsForm)
{
  ui->setupUi(this);
  cSyncHalcynWindow* syncWindow = qobject_cast<cSyncHalcynWindow*>(parent);
  if (syncWindow) {
    connect(ui->pushButtonCancel, &QPushButton::clicked, syncWindow, &QWidget::close);
    connect(root.get(), &cKilnorNode::ErrorLoading, syncWindow, &cSyncHalcynWindow::ShowCloudError);
  }
  connect(root.get(), &cKilnorNode::ChildrenFinishedLoading, this, &cWizardCheckKilnorHubsWidget::OnHubsLoaded);
}

// Defined here and not in the header because the header only declares cKilnorRoot, and unique_ptr
// needs the complete type to delete it.
cWizardCheckKilnorHubsWidget::~cWizardCheckKilnorHubsWidget() = default;

void cWizardCheckKilnorHubsWidget::showEvent(QShowEvent* event)
{
  QWidget::showEvent(event);
  // The root loads once; every later showing, also after a failure, does nothing.
  root->Load();
}

// Runs once the root reports its hubs and picks the wizard's next page. With no hub the usage
// event goes out first, then the install page is shown; with one hub or more the install page is
// skipped.
void cWizardCheckKilnorHubsWidget::OnHubsLoaded()
{
  cSyncHalcynWindow* syncWindow = qobject_cast<cSyncHalcynWindow*>(parent());
  if (!syncWindow)
    return;
  // Hubs of every type count: whoever has one has used the MCAD product.
  if (root->ChildCount() > 0) {
    syncWindow->ShowWizardChooseTypePage();
    return;
  }
  SendSyncWindowEvent(QStringLiteral("error_no_kilnor_hub"));
  syncWindow->ShowWizardInstallPage();
}
