/*
 * Builds the wizard's intro page and the page that asks for the design type, and leads from them
 * to the following pages. Both get the sync window as parent and connect their buttons straight to
 * it: Cancel closes the window, Next asks it for another page. From the intro Next goes to the hub
 * check; from the type page it goes to the feature page or the location page, depending on the
 * radio button that is checked. As the pages live in one dialog, each makes its own Next the
 * default button again when it is shown.
 */
#include "synchalcyn_ui/syncwizardpages.h"

#include "files.h"
#include "kelvoassert.h"
#include "synchalcyn_ui/halcynwindows.h"
#include "synchalcyn_ui/syncwindowpages.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace SyncWizardPagesDetail {

// The foot of both pages: a stretch, Cancel and the default Next.
QHBoxLayout* WizardFoot(QPushButton* cancel, QPushButton* next)
{
  // Push buttons in a dialog are auto-default unless told otherwise, and would take over the Enter
  // key on getting the focus. With this off, Enter stays with Next.
  cancel->setAutoDefault(false);
  next->setDefault(true);
  // The row has no parent yet; the page's addLayout takes it over.
  auto* row = new QHBoxLayout;
  row->addStretch();
  row->addWidget(cancel);
  row->addWidget(next);
  return row;
}

} // namespace SyncWizardPagesDetail

using namespace SyncWizardPagesDetail;

cWizardIntroWidget::cWizardIntroWidget(cSyncHalcynWindow* window) : QWidget(window)
{
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(NewNamedLabel(TR("Sync your PCB with Halcyn"), "TitleLabel", this));
  QLabel* explanation = NewNamedLabel(
      TR("Streamline your workflow by creating a link between your mechanical and electrical models using Halcyn."),
      "HalcynLabel", this);
  explanation->setWordWrap(true);
  layout->addWidget(explanation);

  auto* box = new QGroupBox(this);
  auto* boxLayout = new QVBoxLayout(box);
  picture = new QLabel(box);
  // The pixmap is stretched to the label's size, so the fixed size set below must keep the
  // picture's proportions.
  picture->setScaledContents(true);
  const QPixmap image(GetProgramFolder() + QStringLiteral("/bin/halcyn-pcb.png"));
  if (image.isNull()) {
    // Without the picture the page stays usable with an empty area in its place.
    picture->setFixedSize(0, 0);
  } else {
    picture->setPixmap(image);
    // The size is the largest that fits into 350 x 300 with the proportions kept: a picture of 700
    // x 400 is shown at 350 x 200, one of 300 x 600 at 150 x 300. A smaller picture is enlarged in
    // the same way.
    picture->setFixedSize(image.size().scaled(350, 300, Qt::KeepAspectRatio));
  }
  boxLayout->addWidget(picture, 0, Qt::AlignHCenter);
  boxLayout->addSpacerItem(new QSpacerItem(30, 30));
  QLabel* capabilities =
      NewNamedLabel(TR("\u2022 Create a mechanical model of your Kelvo board to place in Halcyn.\n\n"
                     "\u2022 Generate a link between your Kelvo board layout and Halcyn CAD model.\n\n"
                     "\u2022 Sync any design changes from Kelvo or Halcyn."),
                  "CapabilitiesLabel", box);
  capabilities->setWordWrap(true);
  boxLayout->addWidget(capabilities);
  layout->addWidget(box);
  layout->addStretch();

  cancelButton = new QPushButton(TR("Cancel"), this);
  nextButton = new QPushButton(TR("Next >"), this);
  layout->addLayout(WizardFoot(cancelButton, nextButton));
  connect(cancelButton, &QPushButton::clicked, window, &QWidget::close);
  connect(nextButton, &QPushButton::clicked, window, &cSyncHalcynWindow::ShowWizardCheckHubsPage);
}

// Raises the height, but not the width, to what the layout needs at 380 or more. If the base hint
// is 300 x 400 and the layout needs 520 at a width of 380, the result is 300 x 520.
QSize cWizardIntroWidget::minimumSizeHint() const
{
  QSize least = QWidget::minimumSizeHint();
  // The wrapped texts under the picture need the height they take at the window's
  // least width, or the window keeps a height at which they cover the picture.
  if (layout() && layout()->hasHeightForWidth())
    least.setHeight(qMax(least.height(), layout()->totalHeightForWidth(qMax(least.width(), 380))));
  return least;
}

void cWizardIntroWidget::showEvent(QShowEvent* event)
{
  // The window's pages share one dialog and with it one default button.
  nextButton->setDefault(true);
  QWidget::showEvent(event);
}

cWizardChooseTypeWidget::cWizardChooseTypeWidget(cSyncHalcynWindow* window) : QWidget(window)
{
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(NewNamedLabel(TR("1. Choose Halcyn design type"), "TitleLabel", this));
  linkButton = new QRadioButton(TR("Link to an existing Halcyn design"), this);
  // One option is checked from the start, so Next can be pressed at once and has a valid choice.
  linkButton->setChecked(true);
  layout->addWidget(linkButton);
  QLabel* linkText = NewNamedLabel(
      TR("Choose this option if your PCB needs to fit inside an existing mechanical model. This will enable you to "
         "iteratively edit a PCB feature within the context of a single Halcyn design."),
      "HalcynLabel", this);
  linkText->setWordWrap(true);
  layout->addWidget(linkText);
  layout->addSpacing(25);
  createButton = new QRadioButton(TR("Create new Halcyn design"), this);
  layout->addWidget(createButton);
  QLabel* createText = NewNamedLabel(
      TR("Choose this option if you plan to design mechanical models to fit around your PCB. A new Halcyn design "
         "will be created for your PCB, which can be inserted into multiple Halcyn mechanical models."),
      "HalcynLabel", this);
  createText->setWordWrap(true);
  layout->addWidget(createText);
  layout->addStretch();
  group = new QButtonGroup(this);
  // Checking one button clears the other, so the click handler of Next needs to test just one of
  // them.
  group->setExclusive(true);
  group->addButton(linkButton);
  group->addButton(createButton);

  cancelButton = new QPushButton(TR("Cancel"), this);
  nextButton = new QPushButton(TR("Next >"), this);
  layout->addLayout(WizardFoot(cancelButton, nextButton));
  connect(cancelButton, &QPushButton::clicked, window, &QWidget::close);
  // The choice is read at the click, so changing it beforehand needs no further handling.
  connect(nextButton, &QPushButton::clicked, window, [this, window] {
    if (linkButton->isChecked())
      window->ShowWizardPcbFeaturePage();
    else
      window->ShowWizardChooseLocationPage();
  });
}

void cWizardChooseTypeWidget::showEvent(QShowEvent* event)
{
  // Another page may have made its own button the default while this one was hidden.
  nextButton->setDefault(true);
  QWidget::showEvent(event);
}
