/*
 * Lets the user choose the cloud folder to publish into and make new folders on the way.
 * Reinitialize builds a tree model, whose HubsLoaded signal fills the hub box; the hub picked
 * there goes to the tree, and a click in the tree sets message and buttons until Next hands a
 * folder on. Creating a folder is asynchronous: the dialog reports a name, the page notes the
 * parent index and model and sends the request, and the reply loads the parent's children to
 * select the new row. Replies may outlive the tree, so the noted model is checked first.
 */
#include "synchalcyn_ui/publishlocationpage.h"

#include "controls/iconset.h"
#include "kelvoassert.h"
#include "synchalcyn_ui/kilnornode.h"
#include "messages.h"
#include "synchalcyn_ui/o_halcynteammodel.h"
#include "synchalcyn_ui/cloudtreeselection.h"
#include "synchalcyn_ui/kilnortreemodels.h"
#include "synchalcyn_ui/syncwindowpages.h"
#include "synchalcyn_ui/publishwindow.h"
#include "webapi/contentserver.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSizePolicy>
#include <QTreeView>
#include <QVBoxLayout>

namespace PublishLocationDetail {

// What a folder name cannot hold, in the order they are looked for.
const QStringList& InvalidTexts()
{
  // Built once, on the first call, so the returned reference stays valid afterwards. The three
  // characters outside ASCII are given by code point, which keeps them independent of the source
  // file's encoding.
  static const QStringList texts{QStringLiteral("<"),  QStringLiteral(">"),    QStringLiteral(":"),
                                 QStringLiteral("\""), QStringLiteral("/"),    QStringLiteral("\\"),
                                 QStringLiteral("|"),  QStringLiteral("?"),    QStringLiteral("*"),
                                 QStringLiteral("`"),  QString(QChar(0x00A2)), QString(QChar(0x00F4)),
                                 QStringLiteral("$"),  QString(QChar(0x00C6))};
  return texts;
}


} // namespace PublishLocationDetail

using namespace PublishLocationDetail;

// ---- Folder dialog ----

cCreateNewFolderDialog::cCreateNewFolderDialog(QWidget* parent) : QDialog(parent)
{
  buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
  nameEdit = new QLineEdit(this);
  nameLabel = new QLabel(TR("Folder Name: "), this);
  nameLabel->setBuddy(nameEdit);
  errorLabel = new QLabel(this);
  errorLabel->setWordWrap(true);
  // The horizontal hint is ignored so that a long message wraps instead of widening the dialog,
  // whose size follows its layout through SetFixedSize below.
  errorLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Minimum);
  errorLabel->hide();
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(nameLabel);
  layout->addWidget(nameEdit);
  layout->addWidget(errorLabel);
  layout->addWidget(buttonBox);
  layout->addStretch();
  layout->setSizeConstraint(QLayout::SetFixedSize);
  EnableOk(false);
  setWindowIcon(GetSvgIcon(QStringLiteral("HalcynSync")));
  setWindowTitle(TR("New Folder"));
  connect(nameEdit, &QLineEdit::textChanged, this, &cCreateNewFolderDialog::ValidateName);
  // OK is not connected to QDialog::accept: it stores the name and signals, and the dialog stays
  // open until the page accepts it when the folder has been created. Cancel closes it at once.
  connect(buttonBox, &QDialogButtonBox::accepted, this, [this] {
    enteredName = nameEdit->text();
    emit finishedInputNewFolderName();
  });
  connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

QString cCreateNewFolderDialog::FindInvalidText(const QString& name)
{
  // The list decides the order, not the position in the name: "a|b<c" yields "<", since that is
  // looked for before "|". As case counts, U+00C6 is refused while its lower-case form U+00E6
  // passes.
  for (const QString& text : InvalidTexts())
    if (name.contains(text, Qt::CaseSensitive))
      return text;
  return QString();
}

void cCreateNewFolderDialog::ShowStatus(const QString& text, const QString& style)
{
  errorLabel->setStyleSheet(style);
  errorLabel->setText(text);
  errorLabel->show();
}

void cCreateNewFolderDialog::EnableOk(bool enable)
{
  buttonBox->button(QDialogButtonBox::Ok)->setEnabled(enable);
}

// Runs on each change of the text. An empty name disables OK without a message, so a dialog just
// opened shows no error; a refused name is explained in red.
void cCreateNewFolderDialog::ValidateName(const QString& text)
{
  if (text.isEmpty()) {
    EnableOk(false);
    errorLabel->hide();
    return;
  }
  const QString invalid = FindInvalidText(text);
  if (invalid.isEmpty()) {
    errorLabel->hide();
    EnableOk(true);
    return;
  }
  ShowStatus(TR("Cannot contain invalid character: ") + invalid, QStringLiteral("color: red"));
  EnableOk(false);
}

void cCreateNewFolderDialog::ResetInput()
{
  // Hidden and disabled here as well as in ValidateName, because clearing a field that is already
  // empty emits no textChanged and would leave an old message standing.
  errorLabel->hide();
  nameEdit->clear();
  nameEdit->setFocus();
  EnableOk(false);
}

// ---- Location page ----

cChooseLocationWidget::cChooseLocationWidget(oHalcynTeamModel* model, cPublishHalcynWindow* window)
    : QWidget(window), publishModel(model), window(window)
{
  setObjectName(QStringLiteral("cChooseLocationWidget"));
  removeLinkButton = new QPushButton(TR("Remove Link"), this);
  treeView = new QTreeView(this);
  loadingLabel = NewNamedLabel(TR("Loading..."), "HalcynLabel", this);
  messageLabel = NewNamedLabel(QString(), "HalcynLabel", this);
  nextButton = new QPushButton(TR("Next >"), this);
  newFolderButton = new QPushButton(TR("New Folder"), this);
  hubBox = new QComboBox(this);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(NewNamedLabel(TR("<b>Select location</b>"), "TitleLabel", this));
  QLabel* hint =
      NewNamedLabel(TR("Choose a location for the files to be published to Halcyn Team."), "HalcynLabel", this);
  hint->setWordWrap(true);
  layout->addWidget(hint);
  layout->addWidget(hubBox);
  treeView->setColumnWidth(0, 280);
  treeView->setColumnWidth(1, 50);
  treeView->setContextMenuPolicy(Qt::CustomContextMenu);
  layout->addWidget(treeView);
  // The label keeps its space while hidden, so the page does not jump each time loading starts and
  // stops.
  QSizePolicy keep = loadingLabel->sizePolicy();
  keep.setRetainSizeWhenHidden(true);
  loadingLabel->setSizePolicy(keep);
  layout->addWidget(loadingLabel);
  messageLabel->setWordWrap(true);
  messageLabel->setFixedHeight(35);
  // Taken before any message turns the label red; SelectionChanged and Reinitialize put this style
  // back.
  savedMessageStyle = messageLabel->styleSheet();
  layout->addWidget(messageLabel);

  auto* row = new QHBoxLayout;
  removeLinkButton->setAutoDefault(false);
  row->addWidget(removeLinkButton);
  row->addStretch();
  auto* back = new QPushButton(TR("< Back"), this);
  back->setAutoDefault(false);
  row->addWidget(back);
  row->addWidget(newFolderButton);
  row->addWidget(nextButton);
  nextButton->setDefault(true);
  nextButton->setEnabled(false);
  for (QPushButton* button : {nextButton, removeLinkButton, back})
    button->setMinimumWidth(75);
  layout->addLayout(row);
  removeLinkButton->setEnabled(publishModel && !publishModel->urn.isEmpty());

  // The dialog has no parent, so the page owns it and deletes it in Reinitialize and in the
  // destructor. The flag means that its name signal is not connected yet, which CreateFolder does
  // on first use.
  folderDialog = new cCreateNewFolderDialog;
  connectDialogPending = true;

  connect(treeView, &QTreeView::clicked, this, &cChooseLocationWidget::SelectionChanged);
  // Slots run in the order they were connected, so the message and buttons already match the
  // selection when ShowContextMenu builds its menu.
  connect(treeView, &QTreeView::customContextMenuRequested, this, &cChooseLocationWidget::SelectionChanged);
  connect(treeView, &QTreeView::customContextMenuRequested, this, &cChooseLocationWidget::ShowContextMenu);
  connect(nextButton, &QPushButton::clicked, this, &cChooseLocationWidget::SelectButtonClicked);
  connect(newFolderButton, &QPushButton::clicked, this, &cChooseLocationWidget::CreateFolder);
  connect(removeLinkButton, &QPushButton::clicked, this, &cChooseLocationWidget::RemoveLink);
  connect(back, &QPushButton::clicked, window, &cPublishHalcynWindow::ShowMainPage);
  // The link's own address is not used: the page opened is that of the hub current at the time of
  // the click, and nothing happens if there is no tree or hub.
  connect(messageLabel, &QLabel::linkActivated, this, [this] {
    if (cKilnorHub* hub = treeModel ? treeModel->GetCurrentHub() : nullptr)
      cPublishHalcynWindow::OpenOnWeb(hub->GetId(), QString());
  });
  if (publishModel) {
    // Connected before the handler below that accepts the dialog, so the parent's children are
    // asked for first. OnFolderCreated works from the page's own copy of the name, which
    // ResetInput does not touch.
    connect(publishModel, &oHalcynTeamModel::CreateFolderFinished, this,
            &cChooseLocationWidget::OnFolderCreated);
    // The request's outcomes reach whichever dialog is current, once each.
    connect(publishModel, &oHalcynTeamModel::CreateFolderConflictError, this, [this] {
      // A dialog that has not been opened since it was made has sent no request, so an outcome
      // arriving now belongs to an earlier dialog and is not shown.
      if (folderDialog && !connectDialogPending)
        folderDialog->ShowStatus(TR("There was a conflict while creating the folder, please modify the "
                                    "folder name and try again."),
                                 QStringLiteral("color: red"));
    });
    connect(publishModel, &oHalcynTeamModel::CreateFolderError, this,
            [this](std::exception_ptr, QString message) {
              if (folderDialog && !connectDialogPending)
                folderDialog->ShowStatus(
                    TR("Error creating folder, please try again later.\n%1").arg(message),
                    QStringLiteral("color: red"));
            });
    connect(publishModel, &oHalcynTeamModel::CreateFolderFinished, this, [this] {
      if (folderDialog && !connectDialogPending) {
        folderDialog->accept();
        folderDialog->ResetInput();
      }
    });
  }
}

cChooseLocationWidget::~cChooseLocationWidget()
{
  delete folderDialog;
}

void cChooseLocationWidget::Reinitialize()
{
  nextButton->setEnabled(false);
  newFolderButton->setEnabled(false);
  // Must come before clear(), so that emptying the box does not reach the handler tied to the old
  // tree. It also keeps handlers from piling up, as a new lambda is connected below on every call.
  disconnect(hubBox, nullptr, this, nullptr);
  hubBox->clear();

  // The view does not delete its former model or selection model when given a new one. Both are
  // kept here and deleted after setModel, once the view has let go of them; on the first call
  // there is no former model.
  cHalcynTreeViewModel* old = treeModel;
  QItemSelectionModel* oldSelection = treeView->selectionModel();
  treeModel = new cHalcynTreeViewModel(foldersSelectable, featuresSelectable, this);

  delete folderDialog;
  folderDialog = new cCreateNewFolderDialog;
  connectDialogPending = true;
  // Drops the wait for a project of the old tree, which would otherwise open the publish page
  // after the user has come back to this one.
  disconnect(pendingProject);

  connect(treeModel, &cHalcynTreeViewModel::ErrorLoading, this, &cChooseLocationWidget::ErrorLoading);
  connect(treeView, &QTreeView::expanded, treeModel, &cHalcynTreeViewModel::Fetch);
  connect(treeModel, &cHalcynTreeViewModel::StartLoading, loadingLabel, &QLabel::show);
  connect(treeModel, &cHalcynTreeViewModel::StopLoading, loadingLabel, &QLabel::hide);
  connect(treeModel, &cHalcynTreeViewModel::HubsLoaded, this, &cChooseLocationWidget::PopulateComboBox);
  connect(treeModel, &cHalcynTreeViewModel::EmptyProjectError, this,
          &cChooseLocationWidget::ShowNoProjectMessage);
  // Connected before the box is filled, since adding the first hub to an empty box makes it
  // current and so selects that hub in the tree. The item's data is the hub's position among the
  // root's children, not its row in the box.
  connect(hubBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this] {
    if (hubBox->currentIndex() < 0)
      return;
    treeModel->SelectHub(hubBox->currentData().toInt());
    newFolderButton->setEnabled(false);
  });

  treeView->setModel(treeModel);
  delete oldSelection;
  delete old;
  treeView->setColumnWidth(0, 280);
  // Loads that began before StartLoading was connected gave this label no signal, so its first
  // state comes from the counter.
  loadingLabel->setVisible(treeModel->GetLoadingCounter() != 0);

  messageLabel->setStyleSheet(savedMessageStyle);
  cKilnorFolder* folder = publishModel ? publishModel->GetFolder() : nullptr;
  if (publishModel && publishModel->GetPublishedItem() && folder)
    messageLabel->setText(TR("Currently the design(s) are published to <b>%1</b> in Halcyn Team")
                              .arg(folder->GetDisplayName()));
  else
    messageLabel->clear();
  removeLinkButton->setEnabled(publishModel && !publishModel->urn.isEmpty());
}

void cChooseLocationWidget::PopulateComboBox(cKilnorRoot* KilnorRoot)
{
  int remembered = -1;
  // Unsupported hubs are skipped, so box rows and child positions differ: with children 0
  // unsupported, 1 and 2 supported, rows 0 and 1 carry 1 and 2. The child position is stored as
  // data for SelectHub, while "remembered" is a row of the box.
  for (int i = 0; i < KilnorRoot->ChildCount(); ++i) {
    auto* hub = qobject_cast<cKilnorHub*>(KilnorRoot->ChildAt(i));
    if (!hub || !hub->IsSupportedHub())
      continue;
    const QString text = hub->IsTeamHub() ? QStringLiteral("Team ") + hub->GetName() : hub->GetName();
    hubBox->addItem(QIcon(), text, i);
    if (publishModel && hub->GetId() == publishModel->hubUrn)
      remembered = hubBox->count() - 1;
  }
  // Without a usable hub nothing can be chosen here, so the user is told and taken back to the
  // main page.
  if (hubBox->count() == 0) {
    ShowError(
        TR("It seems like you don't have a Kilnor Hub yet.\nPlease launch Halcyn to create your first Hub."));
    window->ShowMainPage();
    return;
  }
  // Moves from the first hub, which became current when it was added, to the one recorded in the
  // publish model. If that hub is not listed, the first stays selected.
  if (remembered >= 0)
    hubBox->setCurrentIndex(remembered);
}

void cChooseLocationWidget::ShowNoProjectMessage(cKilnorHub* hub)
{
  const QString address = cKilnorNode::BuildWebAddress(hub->GetId(), QString());
  messageLabel->setText(TR("There's no project in the selected hub, please visit <a href=\"%1\">Halcyn Team "
                           "website</a> to create a project first. Then please refresh this page.")
                            .arg(address));
  messageLabel->setStyleSheet(QStringLiteral("color: red"));
}

// Brings message and buttons in line with the selection. It is called directly after a selection
// made by code, because QTreeView::clicked reports mouse clicks alone.
void cChooseLocationWidget::SelectionChanged()
{
  messageLabel->setStyleSheet(savedMessageStyle);
  const QModelIndexList selected = treeView->selectionModel()->selectedIndexes();
  nextButton->setEnabled(!selected.isEmpty());
  newFolderButton->setEnabled(!selected.isEmpty());
  if (selected.isEmpty()) {
    messageLabel->clear();
    return;
  }
  cKilnorNode* node = KilnorTreeNodes::NodeOfIndex(selected.first(), nullptr);
  if (auto* folder = qobject_cast<cKilnorFolder*>(node)) {
    messageLabel->setText(TR("This will publish the files you selected to <b>%1</b>").arg(folder->GetName()));
    return;
  }
  // Starts loading the node's children now, so that a project's first folder may already be there
  // when Next is pressed.
  treeModel->Fetch(selected.first());
  cKilnorProject* project = node->GetProject();
  messageLabel->setText(TR("This will publish the files you selected to Halcyn Team project <b>%1</b>")
                            .arg(project ? project->GetName() : QString()));
}

// Publishing needs a folder, so a selected project stands for its first folder. If the project has
// none loaded yet, the publish page opens later, when the load is done; a selected folder is
// handed over at once.
void cChooseLocationWidget::SelectButtonClicked()
{
  const QModelIndexList selected = treeView->selectionModel()->selectedRows(0);
  if (selected.isEmpty())
    return;
  cKilnorNode* node = KilnorTreeNodes::NodeOfIndex(selected.first(), nullptr);
  if (auto* project = qobject_cast<cKilnorProject*>(node)) {
    if (cKilnorFolder* folder = KilnorTreeNodes::FirstFolderOf(project)) {
      window->ShowPublishPage(folder, false);
      return;
    }
    // An earlier wait is dropped first, so that two presses of Next cannot each open the publish
    // page.
    disconnect(pendingProject);
    pendingProject = CloudTreeSelection::LoadProjectThen(project, this, [this](cKilnorProject* loaded) {
      window->ShowPublishPage(KilnorTreeNodes::FirstFolderOf(loaded), false);
    });
    // Both buttons stay off during the wait; selecting a row turns them on again through
    // SelectionChanged.
    nextButton->setEnabled(false);
    newFolderButton->setEnabled(false);
    return;
  }
  if (auto* folder = qobject_cast<cKilnorFolder*>(node))
    window->ShowPublishPage(folder, false);
}

QMenu* cChooseLocationWidget::MakeContextMenu(const QPoint& point)
{
  return CloudTreeSelection::MakeNewFolderMenu(treeView, point, this, [this] { CreateFolder(); });
}

void cChooseLocationWidget::ShowContextMenu(const QPoint& point)
{
  // For a scroll area such as QTreeView, customContextMenuRequested gives the point in viewport
  // coordinates, and it is passed on in that form.
  CloudTreeSelection::ExecMenu(MakeContextMenu(point), treeView, point);
}

bool cChooseLocationWidget::CanCreateFolderHere() const
{
  return CloudTreeSelection::MayHoldNewFolder(CloudTreeSelection::FirstSelectedNode(treeView));
}

void cChooseLocationWidget::CreateFolder()
{
  if (connectDialogPending) {
    connect(folderDialog, &cCreateNewFolderDialog::finishedInputNewFolderName, this,
            &cChooseLocationWidget::OnFolderNameEntered, Qt::UniqueConnection);
    connectDialogPending = false;
  }
  folderDialog->ResetInput();
  // exec runs its own event loop, so the entered name and the replies of the publish model are
  // handled before it returns. Cancelling closes the dialog but does not call back a request
  // already sent.
  folderDialog->exec();
}

QModelIndex cChooseLocationWidget::SavedIndexOfThisModel() const
{
  // savedModel is a QPointer and becomes null when Reinitialize deletes the old tree, so a new
  // model that happens to get the same address is not taken for it.
  if (!savedModel || savedModel != treeModel)
    return QModelIndex();
  return savedIndex;
}

void cChooseLocationWidget::OnFolderCreated()
{
  // A reply for a tree since replaced has no place to show its folder.
  if (!savedModel || savedModel != treeModel)
    return;
  const QModelIndex index = savedIndex;
  cKilnorNode* node = treeModel->NodeOf(index);
  connect(treeModel, &cHalcynTreeViewModel::NewFolderChildrenLoaded, this,
          &cChooseLocationWidget::ExpandAndSelectNewFolder, Qt::UniqueConnection);
  // Children listed earlier may predate the new folder, so they are asked for again.
  if (node->IsFinished()) {
    treeModel->ReloadChildren(index);
  } else if (node->IsLoadStarted()) {
    connect(treeModel, &cHalcynTreeViewModel::NewFolderChildrenLoaded, this,
            &cChooseLocationWidget::ReloadExpandingChildren, Qt::UniqueConnection);
  } else {
    // Nothing has been asked for yet, so this first fetch comes after the folder's creation and
    // can bring it along with the others.
    treeModel->SetNewFolderPending(true);
    treeModel->Fetch(index);
  }
}

// Notes the name, the index and its model before sending the request, because the reply handlers
// depend on them. The grey status is also set first, so that an error reported by the request
// replaces it and not the other way round.
void cChooseLocationWidget::OnFolderNameEntered()
{
  treeModel->SetNewFolderPending(true);
  const QString parentId = GetNewFolderParentId();
  newFolderName = folderDialog->GetEnteredName();
  savedIndex = treeView->currentIndex();
  savedModel = treeModel;
  // Prevents a second request for the same name while this one runs. After an error, editing the
  // name enables OK again through ValidateName.
  folderDialog->EnableOk(false);
  folderDialog->ShowStatus(TR("Creating new folder..."), QStringLiteral("color: grey"));
  publishModel->CreateFolder(parentId, newFolderName, false);
}

// Needs a publish model; the button that leads here is enabled only when there is one with a urn.
// Saving comes after both models are cleared, so the drawings are stored without the link.
void cChooseLocationWidget::RemoveLink()
{
  publishModel->Clear();
  if (oHalcynTeamModel* schematic = publishModel->GetSchematicModel())
    schematic->Clear();
  cPublishHalcynWindow::SaveDrawings(publishModel);
  removeLinkButton->setEnabled(false);
  messageLabel->clear();
}

QString cChooseLocationWidget::GetNewFolderParentId() const
{
  return CloudTreeSelection::NewFolderParentId(CloudTreeSelection::FirstSelectedNode(treeView));
}

// Works once per created folder: it disconnects itself, so that later loads do not move the user's
// selection. The new row is found by the name noted when the request was sent.
void cChooseLocationWidget::ExpandAndSelectNewFolder()
{
  treeModel->SetNewFolderPending(false);
  disconnect(treeModel, &cHalcynTreeViewModel::NewFolderChildrenLoaded, this,
             &cChooseLocationWidget::ExpandAndSelectNewFolder);
  const QModelIndex parent = SavedIndexOfThisModel();
  const int row = treeModel->FindFolderRow(parent, newFolderName);
  treeView->expand(parent);
  treeView->selectionModel()->setCurrentIndex(treeModel->index(row, 0, parent),
                                              QItemSelectionModel::ClearAndSelect);
  SelectionChanged();
}

void cChooseLocationWidget::ReloadExpandingChildren()
{
  treeModel->SetNewFolderPending(false);
  // Disconnected before the reload, whose own end would otherwise call this slot again and start
  // another reload.
  disconnect(treeModel, &cHalcynTreeViewModel::NewFolderChildrenLoaded, this,
             &cChooseLocationWidget::ReloadExpandingChildren);
  treeModel->ReloadChildren(SavedIndexOfThisModel());
}

// Errors that arrive while another page is showing are ignored, so a late reply does not pull the
// user away from it. The pointer must hold an exception, as rethrowing a null one is undefined.
void cChooseLocationWidget::ErrorLoading(std::exception_ptr eptr)
{
  if (window->GetPage(window->GetCurrentPageIndex()) != this)
    return;
  QString text;
  try {
    std::rethrow_exception(eptr);
  } catch (const cKilnorReplyError& error) {
    const int number = error.GetNetworkError();
    if (number == 3 || number == 99)
      text = TR("Error: No network connection.");
    else if (number == 204)
      text = TR("Error: Not authenticated. Please try logging in again.");
    else
      text = TR("Error connecting to Kilnor, please try again later.\nHTTP %1: %2")
                 .arg(error.GetHttpStatus())
                 .arg(QString::fromUtf8(error.what()));
  } catch (const std::exception& error) {
    text = TR("Error connecting to Kilnor, please try again later.\n%1").arg(QString::fromUtf8(error.what()));
  }
  ShowError(text);
  window->ShowMainPage();
}
