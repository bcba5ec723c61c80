/*
 * Lets the user pick a place in the cloud tree and turns the pick into a link or into the target
 * of a push. A base page holds the hub box, the tree, the info line and the OK button; the three
 * pages built on it differ in what can be selected and in their other buttons. Reset makes the
 * tree model, so the tree has no content before its first call. Loaded hubs fill the box, the box
 * chooses the hub, and a click in the tree sets the info line and enables OK. Features and PCB3D
 * documents are linked at once, while folders, projects and other items lead to the push page.
 */
#include "synchalcyn_ui/syncsourcepages.h"

#include "kelvoassert.h"
#include "synchalcyn_ui/kilnornode.h"
#include "messages.h"
#include "model/o_drawin.h"
#include "synchalcyn_ui/cloudtreeselection.h"
#include "synchalcyn_ui/halcynmodels.h"
#include "synchalcyn_ui/halcynwindows.h"
#include "synchalcyn_ui/kilnortreemodels.h"
#include "synchalcyn_ui/syncwindowpages.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QInputDialog>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QSizePolicy>
#include <QStringList>
#include <QTreeView>
#include <QVBoxLayout>

namespace SyncSourcePagesDetail {

// What a folder name cannot hold, in the order they are looked for. The plain backslash
// comes before the escapes that begin with one.
const QStringList& ForbiddenParts()
{
  // Built on the first call and then kept. An entry such as "\\n" is the two characters backslash
  // and n as a user would type them, not a line break.
  static const QStringList parts{
      QStringLiteral("<"),    QStringLiteral(">"),    QStringLiteral(":"),    QStringLiteral("\""),
      QStringLiteral("/"),    QStringLiteral("\\"),   QStringLiteral("|"),    QStringLiteral("?"),
      QStringLiteral("*"),    QStringLiteral("`"),    QStringLiteral("\\n"),  QStringLiteral("\\r"),
      QStringLiteral("\\t"),  QStringLiteral("\\0"),  QStringLiteral("\\f"),  QString(QChar(0x00A2)),
      QString(QChar(0x2122)), QStringLiteral("$"),    QString(QChar(0x00AE))};
  return parts;
}


QString DrawingNameOf(oHalcynSyncModel* model)
{
  // The info line uses this as the name of a new design; without a model or a drawing it is empty.
  oDrawing* drawing = model ? model->GetOwnerDrawing() : nullptr;
  return drawing ? drawing->GetName() : QString();
}

} // namespace SyncSourcePagesDetail

using namespace SyncSourcePagesDetail;

// Creates the OK button but puts it in no layout: each derived page has to place it in its own
// button row through GetOkButton.
cAbstractEditSourceWidget::cAbstractEditSourceWidget(oHalcynSyncModel* model, cSyncHalcynWindow* window,
                                                     bool foldersSelectable, bool featuresSelectable,
                                                     const QString& title, const QString& explanation)
    : QWidget(window), model(model), window(window), foldersSelectable(foldersSelectable),
      featuresSelectable(featuresSelectable)
{
  pageLayout = new QVBoxLayout(this);
  pageLayout->addWidget(NewNamedLabel(title, "TitleLabel", this));
  QLabel* hint = NewNamedLabel(explanation, "HalcynLabel", this);
  hint->setWordWrap(true);
  pageLayout->addWidget(hint);

  hubBox = new QComboBox(this);
  pageLayout->addWidget(hubBox);
  treeView = new QTreeView(this);
  treeView->setContextMenuPolicy(Qt::CustomContextMenu);
  pageLayout->addWidget(treeView);
  loadingLabel = NewNamedLabel(TR("Loading..."), "HalcynLabel", this);
  // The hidden label keeps its space, so the tree does not change its height each time loading
  // starts or stops.
  QSizePolicy keep = loadingLabel->sizePolicy();
  keep.setRetainSizeWhenHidden(true);
  loadingLabel->setSizePolicy(keep);
  loadingLabel->hide();
  pageLayout->addWidget(loadingLabel);
  infoLabel = NewNamedLabel(QString(), "HalcynLabel", this);
  infoLabel->setWordWrap(true);
  // A fixed height keeps the rows below in place when the text wraps or is cleared.
  infoLabel->setFixedHeight(35);
  pageLayout->addWidget(infoLabel);
  okButton = new QPushButton(TR("OK"), this);
  okButton->setDefault(true);
  okButton->setEnabled(false);

  connect(treeView, &QTreeView::clicked, this, &cAbstractEditSourceWidget::SelectionChanged);
  // A right click sends no clicked signal, so the menu request updates the page as well. Slots run
  // in the order they were connected: this line has to stay before the next one for the info line
  // and OK to match the node when the menu opens.
  connect(treeView, &QTreeView::customContextMenuRequested, this, &cAbstractEditSourceWidget::SelectionChanged);
  connect(treeView, &QTreeView::customContextMenuRequested, this, &cAbstractEditSourceWidget::ShowContextMenu);
  connect(okButton, &QPushButton::clicked, this, &cAbstractEditSourceWidget::SelectButtonClicked);
  // Reads the treeModel member when the signal comes and does not capture it, because Reset
  // replaces the model.
  connect(treeView, &QTreeView::expanded, this, [this](const QModelIndex& index) {
    if (treeModel)
      treeModel->FetchIndex(index);
  });
  connect(hubBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int index) {
    // Clearing the box in Reset reports index -1 while the old tree model is still set; the index
    // test skips that.
    if (treeModel && index >= 0)
      treeModel->SelectHub(hubBox->currentData().toInt());
  });

  // The sync model is shared by every page: a folder's outcome belongs to the page that
  // asked for it, or each page would report it.
  if (model) {
    connect(model, &oHalcynSyncModel::CreateFolderConflictError, this, [this] {
      if (!folderRequested)
        return;
      // The flag goes down before the message opens, so one request is reported once and a later
      // outcome for another page passes by.
      folderRequested = false;
      ShowError(TR("There was a conflict while creating the folder, please modify the folder name and try again."));
    });
    connect(model, &oHalcynSyncModel::CreateFolderError, this, [this](std::exception_ptr, QString message) {
      if (!folderRequested)
        return;
      folderRequested = false;
      ShowError(TR("Error creating folder, please try again later.\n%1").arg(message));
    });
    connect(model, &oHalcynSyncModel::CreateFolderFinished, this, [this] {
      if (!folderRequested)
        return;
      folderRequested = false;
      // Starts again with a new tree model, so the folder shows up when the tree is loaded. The
      // selection and the chosen hub are lost with the old model.
      Reset();
    });
  }
}

void cAbstractEditSourceWidget::showEvent(QShowEvent* event)
{
  // The window's pages share one dialog and with it one default button.
  okButton->setDefault(true);
  QWidget::showEvent(event);
}

void cAbstractEditSourceWidget::Reset()
{
  okButton->setEnabled(false);
  hubBox->clear();
  // Drops a wait left by SelectButtonClicked; otherwise a project that finishes loading after the
  // reset would still open the push page.
  disconnect(pendingProject);

  cKilnorTreeViewModel* old = treeModel;
  QItemSelectionModel* oldSelection = treeView->selectionModel();
  // The new model is in the view before the old one goes. The old selection model refers to the
  // old model and is deleted before it; on the first call there is nothing to delete.
  treeModel = new cKilnorTreeViewModel(foldersSelectable, featuresSelectable, this);
  connect(treeModel, &cKilnorTreeViewModel::ErrorLoading, this, &cAbstractEditSourceWidget::ErrorLoading);
  connect(treeModel, &cKilnorTreeViewModel::StartLoading, loadingLabel, &QLabel::show);
  connect(treeModel, &cKilnorTreeViewModel::StopLoading, loadingLabel, &QLabel::hide);
  connect(treeModel, &cKilnorTreeViewModel::HubsLoaded, this, &cAbstractEditSourceWidget::PopulateComboBox);
  treeView->setModel(treeModel);
  delete oldSelection;
  delete old;
  // Set after setModel, since the view gets its columns from the model.
  treeView->setColumnWidth(0, 280);
  treeView->setColumnWidth(1, 50);
  // Loading that began inside the model's constructor, before the signals were connected, would be
  // missed by them; the counter covers that case.
  loadingLabel->setVisible(treeModel->GetLoadingCounter() != 0);

  infoLabel->clear();
  if (!model)
    return;
  cKilnorWipItem* document = model->GetLineageDocument();
  // A linked feature takes precedence over a PCB3D document. With a feature but no lineage
  // document the info line stays empty, because the text needs both names.
  if (cPcbFeature* feature = model->GetSyncFeature()) {
    if (document)
      infoLabel->setText(TR("Currently linked to <b>%1</b> in Halcyn design <b>%2</b>")
                             .arg(feature->GetName(), document->GetName()));
  } else if (cPcb3dDoc* pcb3d = model->GetPcb3dDocument()) {
    infoLabel->setText(TR("Currently linked to Halcyn design <b>%1</b>").arg(pcb3d->GetName()));
  }
}

// Adds to the box without clearing it and so relies on Reset having emptied it.
void cAbstractEditSourceWidget::PopulateComboBox(cKilnorRoot* KilnorRoot)
{
  for (int i = 0; i < KilnorRoot->ChildCount(); ++i) {
    auto* hub = qobject_cast<cKilnorHub*>(KilnorRoot->ChildAt(i));
    if (!hub || !hub->IsSupportedHub())
      continue;
    // The prefix is the product's own word for a shared hub.
    const QString text = hub->IsTeamHub() ? QStringLiteral("Team ") + hub->GetName() : hub->GetName();
    // The item's data is the child's index in the root, not its row in the box. If child 0 is
    // unsupported and children 1 and 2 are supported, rows 0 and 1 carry 1 and 2, and SelectHub
    // needs those. The first item added becomes current by itself, which selects its hub without a
    // click.
    hubBox->addItem(QIcon(), text, i);
  }
  if (hubBox->count() == 0) {
    ShowError(
        TR("It seems like you don't have a Kilnor Hub yet.\nPlease launch Halcyn to create your first Hub."));
    // Without a supported hub there is nothing to choose here, so the page is left after the
    // message.
    window->ShowMainPage();
  }
}

cKilnorNode* cAbstractEditSourceWidget::SelectedNode() const
{
  return CloudTreeSelection::FirstSelectedNode(treeView);
}

void cAbstractEditSourceWidget::SelectionChanged()
{
  // The view has no selection model until Reset has given it a tree model, hence the test for
  // null.
  QItemSelectionModel* selection = treeView->selectionModel();
  const QModelIndexList selected = selection ? selection->selectedIndexes() : QModelIndexList();
  okButton->setEnabled(!selected.isEmpty());
  if (selected.isEmpty()) {
    infoLabel->clear();
    return;
  }
  cKilnorNode* node = KilnorTreeNodes::NodeOfIndex(selected.first(), nullptr);
  if (auto* feature = qobject_cast<cPcbFeature*>(node)) {
    infoLabel->setText(TR("This will link your Kelvo board with Halcyn PCB feature <b>%1</b>").arg(feature->GetName()));
    return;
  }
  if (auto* document = qobject_cast<cPcb3dDoc*>(node)) {
    infoLabel->setText(TR("This will link your Kelvo board with Halcyn PCB3D <b>%1</b>").arg(document->GetName()));
    return;
  }
  const QString design = DrawingNameOf(model);
  if (auto* folder = qobject_cast<cKilnorFolder*>(node)) {
    // Both names go into one arg call, which replaces them together: a design name that itself
    // contains "%2" stays as it is.
    infoLabel->setText(
        TR("This will create a new Halcyn design called <b>%1</b> in folder <b>%2</b>").arg(design, folder->GetName()));
    return;
  }
  // Reached by nodes that are neither a feature, a PCB3D document nor a folder, such as a project.
  // Fetching starts at the click, so the first folder may already be there when OK is pressed.
  treeModel->FetchIndex(selected.first());
  cKilnorProject* project = node->GetProject();
  infoLabel->setText(TR("This will create a new Halcyn design called <b>%1</b> in Halcyn project <b>%2</b>")
                         .arg(design, project ? project->GetName() : QString()));
}

void cAbstractEditSourceWidget::SelectButtonClicked()
{
  cKilnorNode* node = SelectedNode();
  if (!node)
    return;
  // Tested before the general cKilnorItem: an item can be a PCB3D document, as IsPcb3dDoc shows,
  // and has to be linked here and not sent to the push page.
  if (auto* document = qobject_cast<cPcb3dDoc*>(node)) {
    model->LinkToPcb3dDocument(document);
    window->ShowMainPage();
  } else if (auto* feature = qobject_cast<cPcbFeature*>(node)) {
    model->LinkToPcbFeature(feature);
    window->ShowMainPage();
  } else if (qobject_cast<cKilnorItem*>(node)) {
    // With such an item as its target, PushClicked ends the push without an upload.
    window->ShowPushPage(node, false);
  } else if (auto* project = qobject_cast<cKilnorProject*>(node)) {
    // A new design goes into the project's first folder. If that is already loaded, the push page
    // opens at once.
    if (cKilnorFolder* folder = KilnorTreeNodes::FirstFolderOf(project)) {
      window->ShowPushPage(folder, false);
      return;
    }
    // Ends the wait for a project picked earlier, so that two picks do not open the push page
    // twice.
    disconnect(pendingProject);
    // The push page opens only when the project has loaded, with its first child as the target or
    // null if it has no children.
    pendingProject = CloudTreeSelection::LoadProjectThen(project, this, [this](cKilnorProject* loaded) {
      window->ShowPushPage(loaded->ChildCount() > 0 ? loaded->ChildAt(0) : nullptr, false);
    });
    // Blocks a second click while the project loads; selecting a node enables the button again.
    okButton->setEnabled(false);
  } else if (auto* folder = qobject_cast<cKilnorFolder*>(node)) {
    window->ShowPushPage(folder, false);
  }
}

void cAbstractEditSourceWidget::ErrorLoading(std::exception_ptr eptr)
{
  // Each page has its own tree model, which may still be loading when the user has moved on. Only
  // the page on show reports a failure and leaves for the main page.
  if (window->GetPage(window->GetCurrentPageIndex()) != this)
    return;
  window->ShowCloudError(eptr);
  window->ShowMainPage();
}

bool cAbstractEditSourceWidget::CanCreateFolderHere() const
{
  return CloudTreeSelection::MayHoldNewFolder(SelectedNode());
}

QMenu* cAbstractEditSourceWidget::MakeContextMenu(const QPoint& point)
{
  // The menu's action comes back to CreateFolder. Building the menu is kept apart from running it,
  // which ShowContextMenu does.
  return CloudTreeSelection::MakeNewFolderMenu(treeView, point, this, [this] { CreateFolder(); });
}

void cAbstractEditSourceWidget::ShowContextMenu(const QPoint& point)
{
  CloudTreeSelection::ExecMenu(MakeContextMenu(point), treeView, point);
}

QString cAbstractEditSourceWidget::FindForbiddenPart(const QString& name)
{
  // The first match in the list's order is returned, not the first in the name: "a/b:c" gives ":",
  // because the list holds ":" before "/". An empty result means that nothing forbidden was found.
  for (const QString& part : ForbiddenParts())
    if (name.contains(part, Qt::CaseSensitive))
      return part;
  return QString();
}

void cAbstractEditSourceWidget::CreateFolder()
{
  bool accepted = false;
  const QString name = QInputDialog::getText(this, TR("Create New Folder"), TR("Folder Name: "), QLineEdit::Normal,
                                             QString(), &accepted);
  // A cancelled dialog and an empty name end the same way, with a message and no request.
  if (!accepted || name.isEmpty()) {
    ShowError(TR("No Input"));
    return;
  }
  const QString forbidden = FindForbiddenPart(name);
  if (!forbidden.isEmpty()) {
    ShowError(TR("Cannot contain invalid character: ") + forbidden);
    return;
  }
  // Set before the call, so that an outcome reported during the call is still taken as this page's
  // own.
  folderRequested = true;
  model->CreateFolder(CloudTreeSelection::NewFolderParentId(SelectedNode()), name, false);
}

// ---- The three pages ----

cEditSourceWidget::cEditSourceWidget(oHalcynSyncModel* model, cSyncHalcynWindow* window)
    : cAbstractEditSourceWidget(
          model, window, true, true, TR("Edit Source"),
          TR("Selecting a PCB feature will link your Kelvo board to an existing Halcyn design.\n\nSelecting a Halcyn "
             "project or folder will create a new Halcyn design for your PCB in this location."))
{
  removeButton = new QPushButton(TR("Remove Halcyn Link"), this);
  removeButton->setAutoDefault(false);
  auto* removeRow = new QHBoxLayout;
  removeRow->addWidget(removeButton);
  removeRow->addStretch();
  // Added before the row with Cancel and OK, so the button to remove the link stands above them.
  GetPageLayout()->addLayout(removeRow);
  auto* cancel = new QPushButton(TR("Cancel"), this);
  cancel->setAutoDefault(false);
  auto* row = new QHBoxLayout;
  row->addWidget(cancel);
  row->addStretch();
  row->addWidget(GetOkButton());
  GetPageLayout()->addLayout(row);
  connect(cancel, &QPushButton::clicked, window, &cSyncHalcynWindow::ShowMainPage);
  connect(removeButton, &QPushButton::clicked, this, &cEditSourceWidget::RemoveButtonClicked);
}

void cEditSourceWidget::SetRemoveEnabled(bool enabled)
{
  removeButton->setEnabled(enabled);
}

void cEditSourceWidget::RemoveButtonClicked()
{
  // Asked in the product's own words, never translated.
  const int answer = ShowMessage(mkWarning | mbOk | mbCancel,
                                 QStringLiteral("Are you sure you want to remove your board's link to Halcyn?"));
  // Any answer other than OK leaves the link as it is.
  if (answer != mbOk)
    return;
  // Linking to a null feature is how the link is removed.
  GetModel()->LinkToPcbFeature(nullptr);
  GetWindow()->ShowMainPage();
}

namespace SyncSourcePagesDetail {

// The wizard pages' foot: Cancel closes the window, Back returns to the design-type page.
void AddWizardButtons(QWidget* page, QVBoxLayout* layout, QPushButton* ok, cSyncHalcynWindow* window)
{
  auto* cancel = new QPushButton(TR("Cancel"), page);
  auto* back = new QPushButton(TR("< Back"), page);
  // Keeps Back from becoming the default button when it has the focus, so that Enter does not
  // leave the page that way.
  back->setAutoDefault(false);
  auto* row = new QHBoxLayout;
  row->addWidget(cancel);
  row->addStretch();
  row->addWidget(back);
  row->addWidget(ok);
  layout->addLayout(row);
  // Cancel closes the whole window here, whereas on the edit source page it returns to the main
  // page.
  QObject::connect(cancel, &QPushButton::clicked, window, &QWidget::close);
  QObject::connect(back, &QPushButton::clicked, window, &cSyncHalcynWindow::ShowWizardChooseTypePage);
}

} // namespace SyncSourcePagesDetail

cWizardChoosePcbFeatureWidget::cWizardChoosePcbFeatureWidget(oHalcynSyncModel* model, cSyncHalcynWindow* window)
    : cAbstractEditSourceWidget(model, window, false, true, TR("2. Select source"),
                                TR("Choose an existing PCB feature from Halcyn to link with.\n\nNote: This requires "
                                   "that the PCB feature has already been created in Halcyn."))
{
  // The base constructor has already made the layout and the OK button, so the wizard's row goes
  // below the tree and the info line.
  AddWizardButtons(this, GetPageLayout(), GetOkButton(), window);
}

// Allows folders but not features, the reverse of the feature page. A folder or project picked
// here leads to the push page, where the new design is pushed.
cWizardChooseKilnorLocationWidget::cWizardChooseKilnorLocationWidget(oHalcynSyncModel* model,
                                                                     cSyncHalcynWindow* window)
    : cAbstractEditSourceWidget(model, window, true, false, TR("2. Select source"),
                                TR("Choose a location to create your new Halcyn design."))
{
  AddWizardButtons(this, GetPageLayout(), GetOkButton(), window);
}
