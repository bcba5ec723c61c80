/*
 * Lists the 3D packages and footprints of a library in a tree and shows the current row's
 * footprint, thumbnail and description. OK passes when that row may be an answer and has enough
 * pads. The constructor builds the widgets first, because filling the list already shows the first
 * row in them; later row changes reach the same viewer function through the tree's signal. The
 * result is read from the tree's current row, and the rows point to the library's objects, so
 * these must outlive the dialog.
 */
#include "library/packagevariantdialog.h"

#include "commands/commands.h"
#include "controls/iconset.h"
#include "dialogs/widgets/splitter.h"
#include "editor/editorwindow.h"
#include "editor/objectviewer.h"
#include "editor/windowfiles.h"
#include "files.h"
#include "kelvoassert.h"
#include "library/lbrtoc.h"
#include "library/u_lbr.h"
#include "messages.h"
#include "model/namecheck.h"
#include "model/o_librar.h"
#include "model/o_macro.h"
#include "model/o_package3d.h"
#include "texttools.h"
#include "u_ctrl/commandtext.h"
#include "u_ctrl/textbrowser.h"
#include "urns.h"

#include <QBrush>
#include <QDesktopServices>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QStringList>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <limits>

// ---- Rows ----

cMenuPackageItem::cMenuPackageItem(oPackage* package, oPackage3d* package3d, bool choice)
    : package(package), package3d(package3d), choice(choice)
{
  // The 3D package names the row whenever it stands for all of its packages.
  const bool of3d = package3d && (!package || package3d->GetPackages().size() == 1) && choice;
  // A 3D package made for several footprints keeps its own name in the update form too, where it
  // is no choice and of3d is therefore false. Its child rows have both pointers set but are no
  // choice, so they fail both tests and take the footprint's name.
  const bool parentOf3d = package3d && !package;
  if (of3d || parentOf3d) {
    setText(0, package3d->GetName());
    if (package3d->GetType() == QLatin1String("model"))
      setIcon(1, GetSvgIcon(QStringLiteral("Package3d")));
    setText(2, GetFirstPlainTextLine(package3d->GetDescription()));
  } else if (package) {
    setText(0, package->GetName());
    setText(2, GetFirstPlainTextLine(package->GetDescription()));
  }
  // Grey marks a row that is no answer. Column 1 holds no text, so it needs no colour.
  if (!choice) {
    setForeground(0, QBrush(Qt::darkGray));
    setForeground(2, QBrush(Qt::darkGray));
  }
}

QString cMenuPackageItem::GetPackageReference() const
{
  // The 3D package goes first even if the row has a footprint too, so a row for both yields the
  // URN. A lone footprint SO8 yields SO8.fpt, and a row with neither yields a null text.
  if (package3d)
    return package3d->GetUrn();
  return package ? package->GetName() + QStringLiteral(".fpt") : QString();
}

// Children have to be added before this call, since their presence decides which of the two ways
// is taken.
void cMenuPackageItem::Disable()
{
  disabled = true;
  // The tree disables the children of a disabled row as well; the footprints of a 3D
  // package must stay open to a look, so such a parent keeps its enabled flag and is
  // only drawn as disabled.
  if (childCount() == 0) {
    setFlags(flags() & ~(Qt::ItemIsEnabled | Qt::ItemIsSelectable));
    return;
  }
  setFlags(flags() & ~Qt::ItemIsSelectable);
  for (int column : {0, 2})
    setForeground(column, QBrush(Qt::darkGray));
}

bool cMenuPackageItem::IsSelectable() const
{
  // A child of a disabled parent still answers true here, as its own flags are untouched;
  // IsChoice() is what keeps it from being taken.
  return !disabled && (flags() & Qt::ItemIsSelectable) && (flags() & Qt::ItemIsEnabled);
}

// ---- Dialog ----

cMenuPackage::cMenuPackage(QWidget* parent, const QString& deviceSetName, oLibrary* library, int pinCount,
                           bool update)
    : cDialog(parent,
              TR("%1 package variant for %2").arg(update ? TR("Update") : TR("Create new"), deviceSetName)),
      deviceSetName(deviceSetName), library(library), tree(new QTreeWidget)
{
  auto* splitter1 = new cSplitter(Qt::Horizontal, this, QStringLiteral("Dialog.Package.Splitter1"));
  GetContentLayout()->addWidget(splitter1);
  auto* left = new QWidget;
  auto* leftLayout = new QVBoxLayout(left);
  leftLayout->setContentsMargins(0, 0, 0, 0);
  tree->setObjectName(QStringLiteral("packages"));
  tree->setColumnCount(3);
  tree->setHeaderLabels({TR("Name"), QString(), TR("Description")});
  tree->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
  leftLayout->addWidget(tree);
  // The name field exists for a new variant only. The null pointer left in the update form is what
  // GetVariantName() tests.
  if (!update) {
    variantName = new QLineEdit;
    variantName->setObjectName(QStringLiteral("variant"));
    variantName->setValidator(cObjectNameValidator::Instance());
    leftLayout->addWidget(new cBuddyLabel(TR("&Variant name"), variantName));
    leftLayout->addWidget(variantName);
  }
  splitter1->addWidget(left);

  auto* splitter2 = new cSplitter(Qt::Vertical, splitter1, QStringLiteral("Dialog.Package.Splitter2"));
  splitter1->addWidget(splitter2);
  auto* previews = new cSplitter(splitter2);
  previews->setOrientation(Qt::Horizontal);
  footprintPreview = new cObjectViewer(nullptr, true, 0, 0);
  footprintPreview->setObjectName(QStringLiteral("footprint"));
  thumbnail = new cAssetThumbnailViewer;
  previews->addWidget(footprintPreview);
  previews->addWidget(thumbnail);
  // Equal shares of the width.
  previews->setSizes({std::numeric_limits<int>::max(), std::numeric_limits<int>::max()});
  splitter2->addWidget(previews);
  description = new cTextBrowser;
  description->setObjectName(QStringLiteral("description"));
  // With link opening off the browser only reports a click, and OpenLink() passes the address to
  // the system.
  description->setOpenLinks(false);
  splitter2->addWidget(description);
  connect(description, &QTextBrowser::anchorClicked, this, &cMenuPackage::OpenLink);

  tree->setFocus();
  // The viewers have to exist by now, as the list shows its first row in them. The tree's signals
  // are connected afterwards, so making a row current while filling does not run SetViewer() a
  // second time.
  FillList(pinCount, update);
  connect(tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) { SetViewer(item); });
  connect(tree, &QTreeWidget::itemDoubleClicked, this, &cMenuPackage::DoubleClicked);
  SetDialogName(QStringLiteral("Package"), QSize());
  if (!update) {
    importButton = AddButton(TR("Import..."), QDialogButtonBox::ActionRole);
    connect(importButton, &QPushButton::clicked, this, &cMenuPackage::ImportPackage);
  }
}

void cMenuPackage::FillList(int pinCount, bool update)
{
  if (library) {
    // Footprints that already have a row through a 3D package. The second loop skips them, so that
    // they are not listed again on their own.
    QSet<const oPackage*> covered;
    for (oPackage3d* package3d : library->GetPackages3d()) {
      const QList<oPackage*> packages = package3d->GetPackages();
      // One footprint makes a single row that stands for both objects. A 3D package without
      // footprints matches neither branch and gets no row.
      if (packages.size() == 1) {
        auto* row = new cMenuPackageItem(packages.first(), package3d, true);
        tree->addTopLevelItem(row);
        // An equal count is enough: with 8 pins a footprint of 7 contacts disables its row and one
        // of 8 does not.
        if (packages.first()->CountContacts() < pinCount)
          row->Disable();
        covered.insert(packages.first());
      } else if (packages.size() > 1) {
        // The parent can be chosen for a new variant but not in the update form, where Ok()
        // ignores it as no choice.
        auto* row = new cMenuPackageItem(nullptr, package3d, !update);
        tree->addTopLevelItem(row);
        bool tooSmall = false;
        for (oPackage* package : packages) {
          row->addChild(new cMenuPackageItem(package, package3d, false));
          // One footprint that is too small rules out the whole 3D package: with 8 pins,
          // footprints of 8 and 6 contacts disable the parent.
          tooSmall = tooSmall || package->CountContacts() < pinCount;
          covered.insert(package);
        }
        // The children stay enabled: they are looked at, not chosen.
        if (tooSmall)
          row->Disable();
      }
    }
    for (oPackage* package : library->GetPackages()) {
      if (covered.contains(package))
        continue;
      auto* row = new cMenuPackageItem(package, nullptr, true);
      tree->addTopLevelItem(row);
      if (package->CountContacts() < pinCount)
        row->Disable();
    }
  }
  // Sorting comes after filling and before the first row is taken, so that row 0 is the first by
  // name.
  tree->sortItems(0, Qt::AscendingOrder);
  tree->header()->resizeSections(QHeaderView::ResizeToContents);
  if (tree->topLevelItemCount() > 0) {
    // The tree refuses a disabled current row through setCurrentItem; OK then tells
    // why the first one cannot be taken.
    tree->selectionModel()->setCurrentIndex(tree->model()->index(0, 0), QItemSelectionModel::NoUpdate);
    SetViewer(tree->topLevelItem(0));
  }
}

// Puts the description together from up to two parts, footprint first and 3D package second, and
// sets it once at the end. A parent row has no footprint, so its text starts with the 3D part.
void cMenuPackage::SetViewer(QTreeWidgetItem* Item)
{
  // A null item can arrive when the tree has no current row any more; the cast gives null for it
  // and the viewers keep what they show.
  auto* row = dynamic_cast<cMenuPackageItem*>(Item);
  if (!row)
    return;
  QString text;
  if (oPackage* package = row->GetPackage()) {
    footprintPreview->SetObject(package);
    // A footprint without a URN is not reported as edited, whatever its modified state.
    const bool edited = !package->GetUrn().isEmpty() && package->IsLocallyModified();
    text = QStringLiteral("<b>") + TR("Footprint: ") + QStringLiteral("</b> ") + package->GetName() +
           FormatAssetVersionText(package->GetUrn(), edited, true) + QStringLiteral("<p>") +
           package->GetDescription();
  } else {
    // Without this the preview would keep the footprint of the row shown before.
    footprintPreview->SetObject(nullptr);
  }
  if (oPackage3d* package3d = row->GetPackage3d()) {
    RequestThumbnail(thumbnail, package3d->GetUrn());
    if (!text.isEmpty())
      text += QStringLiteral("<br><br>");
    text += QStringLiteral("<b>") + TR("3D Package: ") + QStringLiteral("</b> ") + package3d->GetName() +
            FormatAssetVersionText(package3d->GetUrn(), package3d->IsLocallyModified(), true) +
            QStringLiteral("<p>") + package3d->GetDescription();
  } else {
    ClearThumbnail(thumbnail);
  }
  // The device set's name is filled in before the description is appended, so a %1 inside a
  // description stays as it is.
  if (!row->IsSelectable())
    text = TR("<font color=red><b>This footprint doesn't have enough pads for %1!</b></font><p>").arg(deviceSetName) +
           text;
  description->setHtml(text);
}

QString cMenuPackage::GetChosenPackage() const
{
  // Whether the row may be an answer is not checked here but in Ok(), so the result counts after
  // an accepted dialog.
  const auto* row = dynamic_cast<const cMenuPackageItem*>(tree->currentItem());
  return row ? row->GetPackageReference() : QString();
}

QString cMenuPackage::GetVariantName() const
{
  if (!variantName)
    return QString();
  return UnquoteEmptyText(variantName->text().trimmed());
}

void cMenuPackage::Ok()
{
  const auto* row = dynamic_cast<const cMenuPackageItem*>(tree->currentItem());
  // With an empty list OK still ends the dialog, and GetChosenPackage() is null then. With rows
  // but none current, the user is asked to pick one.
  if (!row) {
    if (tree->topLevelItemCount() == 0) {
      cDialog::Ok();
      return;
    }
    ShowError(TR("Please select a package!"));
    tree->setFocus();
    return;
  }
  // A row that only shows what a 3D package is made of is no answer.
  if (!row->IsChoice())
    return;
  if (row->IsSelectable()) {
    cDialog::Ok();
    return;
  }
  ShowError(TR("The footprint %1 does not have enough pads for %2!").arg(row->text(0), deviceSetName));
  tree->setFocus();
}

void cMenuPackage::DoubleClicked(QTreeWidgetItem* Item, int)
{
  const auto* row = dynamic_cast<const cMenuPackageItem*>(Item);
  // Ok() would show an error for a row without enough pads; a double click on such a row does
  // nothing instead.
  if (row && row->IsChoice() && row->IsSelectable())
    Ok();
}

void cMenuPackage::OpenLink(const QUrl& Link)
{
  QDesktopServices::openUrl(Link);
  // The description stays: the browser itself goes nowhere.
  description->setSource(QUrl());
}

void cMenuPackage::ImportPackage()
{
  cDeviceDialog dialog(TR("Import Package"), false, true, true, true, true);
  // Leaving early, here and below, keeps this dialog open with the rows it had.
  if (!dialog.Exec())
    return;
  const cLibraryUniqueIdentifier location = dialog.GetSelectedLibrary();
  if (location.IsEmpty())
    return;
  QString argument;
  // A selected 3D package wins over a footprint. Either way the argument has the form
  // package@file, for example SO8.fpt@ followed by the path of the library's file.
  if (const oPackage3d* package3d = dialog.GetSelectedPackage3d()) {
    argument = package3d->GetUrn() + QLatin1Char('@') + GetLocationFilePath(location);
  } else {
    const oPackage* package = dialog.GetSelectedPackage(nullptr);
    if (!package)
      return;
    // The library's file, as for a 3D package: a display name is empty for a local
    // library and no name that the library lookup knows for a managed one.
    argument = AddFileExtension(package->GetName(), QStringLiteral(".fpt")) + QLatin1Char('@') +
               GetLocationFilePath(location);
  }
  if (auto* editor = qobject_cast<cEditorWindow*>(FindWindowForFile(QStringLiteral(".lbr"), false)))
    editor->QueueCommandWithName(cmdPackage, argument);
  importQueued = true;
  close();
}
