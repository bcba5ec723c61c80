#include "library/packagevariantdialog.h"

#include "kelvoassert.h"
#include "messages.h"
#include "model/namecheck.h"
#include "model/o_librar.h"
#include "model/o_macro.h"
#include "texttools.h"
#include "u_ctrl/commandtext.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QStringList>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

namespace PackageVariantDialog {

// The reference of a row is kept with it, so that the texts shown may change freely.
constexpr int ReferenceRole = Qt::UserRole + 1;

bool IsEnabledRow(const QTreeWidgetItem* item)
{
  return item && (item->flags() & Qt::ItemIsSelectable) && (item->flags() & Qt::ItemIsEnabled);
}

} // namespace PackageVariantDialog

using namespace PackageVariantDialog;

cMenuPackage::cMenuPackage(QWidget* parent, const QString& deviceSetName, const oLibrary* library,
                           int pinCount, bool update)
    : cDialog(parent,
              TR("%1 package variant for %2").arg(update ? TR("Update") : TR("Create new"), deviceSetName)),
      deviceSetName(deviceSetName), tree(new QTreeWidget)
{
  tree->setObjectName(QStringLiteral("packages"));
  tree->setHeaderLabels({TR("Name"), QString(), TR("Description")});
  tree->setRootIsDecorated(false);
  GetContentLayout()->addWidget(tree);
  if (library)
    for (const oPackage* package : library->GetPackages()) {
      auto* item = new QTreeWidgetItem(
          tree, {package->GetName(), QString(), GetFirstPlainTextLine(package->GetDescription())});
      item->setData(0, ReferenceRole, package->GetName() + QStringLiteral(".fpt"));
      // A footprint without a pad for every pin cannot take the device set's connects.
      if (package->CountContacts() < pinCount)
        item->setFlags(item->flags() & ~(Qt::ItemIsEnabled | Qt::ItemIsSelectable));
    }
  tree->sortItems(0, Qt::AscendingOrder);
  tree->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
  // The first row is current even when it is disabled, which the tree alone refuses; OK
  // then tells why it cannot be taken.
  if (tree->topLevelItemCount() > 0)
    tree->selectionModel()->setCurrentIndex(tree->model()->index(0, 0), QItemSelectionModel::NoUpdate);
  if (!update) {
    variantName = new QLineEdit;
    variantName->setObjectName(QStringLiteral("variant"));
    variantName->setValidator(cObjectNameValidator::Instance());
    GetContentLayout()->addWidget(new cBuddyLabel(TR("&Variant name"), variantName));
    GetContentLayout()->addWidget(variantName);
  }
  tree->setFocus();
  connect(tree, &QTreeWidget::itemDoubleClicked, this, &cMenuPackage::DoubleClicked);
  SetDialogName(QStringLiteral("Package"), QSize());
}

QString cMenuPackage::GetPackageName() const
{
  const QTreeWidgetItem* item = tree->currentItem();
  return item ? item->data(0, ReferenceRole).toString() : QString();
}

QString cMenuPackage::GetVariantName() const
{
  if (!variantName)
    return QString();
  return UnquoteEmptyText(variantName->text().trimmed());
}

void cMenuPackage::Ok()
{
  const QTreeWidgetItem* item = tree->currentItem();
  if (!item) {
    if (tree->topLevelItemCount() == 0) {
      cDialog::Ok();
      return;
    }
    ShowError(TR("Please select a package!"));
    tree->setFocus();
    return;
  }
  if (IsEnabledRow(item)) {
    cDialog::Ok();
    return;
  }
  ShowError(TR("The footprint %1 does not have enough pads for %2!").arg(item->text(0), deviceSetName));
  tree->setFocus();
}

void cMenuPackage::DoubleClicked(QTreeWidgetItem* item, int)
{
  if (IsEnabledRow(item))
    Ok();
}
