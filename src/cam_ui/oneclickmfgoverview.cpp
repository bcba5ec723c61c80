/*
 * Lays out a confirmation dialog in code, from the heading down to the buttons. The constructor
 * leaves the file list and the template label empty; the caller fills them through AddFiles and
 * SetTemplateText. The buttons only end the dialog as accepted or rejected, so acting on the
 * answer is left to the caller.
 */
#include "cam_ui/oneclickmfgoverview.h"

#include "kelvoassert.h"

#include <QDialogButtonBox>
#include <QFont>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

OneClickMfgOverview::OneClickMfgOverview(QWidget* parent) : QDialog(parent)
{
  const auto tr = [](const char* text) { return Translate("OneClickMfgOverview", text); };
  setObjectName(QStringLiteral("OneClickMfgOverview"));
  resize(500, 480);
  setMinimumSize(500, 480);
  setWindowTitle(tr("CAM Export File List"));
  auto* outer = new QVBoxLayout(this);
  outer->setObjectName(QStringLiteral("verticalLayout_2"));
  // This layout has no parent until outer->addLayout() below takes it over; the widgets put into
  // it already belong to the dialog.
  auto* inner = new QVBoxLayout;
  inner->setObjectName(QStringLiteral("verticalLayout"));
  auto* heading = new QLabel(tr("One-Click Manufacturing Export"), this);
  heading->setObjectName(QStringLiteral("label"));
  QFont bold = heading->font();
  bold.setBold(true);
  heading->setFont(bold);
  inner->addWidget(heading);
  auto* explanation = new QLabel(tr("Kelvo will create a ZIP archive containing the following manufacturing files:"), this);
  explanation->setObjectName(QStringLiteral("label_2"));
  // The dialog keeps its width; long texts wrap instead of being cut.
  explanation->setWordWrap(true);
  inner->addWidget(explanation);
  listFiles = new QListWidget(this);
  listFiles->setObjectName(QStringLiteral("listFiles"));
  listFiles->setSelectionMode(QAbstractItemView::NoSelection);
  inner->addWidget(listFiles);
  outer->addLayout(inner);
  lblTemplate = new QLabel(this);
  lblTemplate->setObjectName(QStringLiteral("lblTemplate"));
  lblTemplate->setWordWrap(true);
  outer->addWidget(lblTemplate);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
  buttons->setObjectName(QStringLiteral("buttonBox"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  outer->addWidget(buttons);
}

void OneClickMfgOverview::SetTemplateText(const QString& text)
{
  lblTemplate->setText(text);
}

// Calls add up: names go to the end of the list, and a repeated name appears again.
void OneClickMfgOverview::AddFiles(const QStringList& files)
{
  for (const QString& file : files) {
    // Constructing the item with the list as its parent appends it and gives the list ownership.
    auto* item = new QListWidgetItem(file, listFiles);
    // Only the selectable flag is cleared; the item stays enabled and is not greyed out.
    item->setFlags(item->flags() & ~Qt::ItemIsSelectable);
  }
}
