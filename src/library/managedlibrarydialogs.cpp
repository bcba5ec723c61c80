/*
 * Runs the dialogs that turn a library into a managed one or save a new version, update or merge a
 * local copy, and delete copies here or on the service. Creation work is registered with the
 * transaction manager under the library's path, which lets a hidden dialog leave it running and a
 * later dialog attach to it. The update dialog drives one cLibraryUpdate through check, question
 * and download; for a merge it hands out two parsed versions and waits for the merged drawing. The
 * delete dialog works on the front of a list and removes an entry only after its deletion.
 */
#include "library/managedlibrarydialogs.h"
#include "webapi/loginwindow.h"

#include "kelvoassert.h"

#include "library/lbrtoc.h"
#include "library/libraryupdate.h"
#include "library/managedlibraries.h"
#include "library/u_lbr.h"
#include "messages.h"
#include "webapi/libraryservice.h"

#include "files.h"
#include "model/drawfile.h"
#include "model/o_drawin.h"
#include "model/o_librar.h"
#include "model/o_package3d.h"
#include "operations/async/createasset.h"
#include "operations/async/manageasset.h"
#include "operations/async/manageassetstatuscheck.h"
#include "operations/async/transactionmanager.h"
#include "operations/async/updatemanagedfoldersinformation.h"
#include "UI/ControlPanel/u_panel.h"
#include "UI/textwindow.h"
#include "urns.h"
#include "webapi/contentserver.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QNetworkReply>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QVariantMap>

// ---- cCreateManagedLibraryDialog ----

namespace {

// Links of the messages: the library web site by name.
QString LibraryWebSiteLink()
{
  // The placeholder occurs twice, so the one argument fills both the link target and the visible
  // text.
  return QStringLiteral("<a href=\"%1\">%1</a>").arg(GetLibraryServiceUrl().toHtmlEscaped());
}

// The id of a managed library's URN without its version; null for a URN of no library.
QString LibraryIdOfUrn(const QString& urn)
{
  // Null, not just empty, is what counts: the constructor tests isNull to tell a library still to
  // be created from an existing one.
  return GetLibraryIdFromUrn(urn).isNull() ? QString() : SplitAssetIdFromUrn(urn);
}

} // namespace

// The URN and the mode choose the page. No library id means creation; an id with mode -3 means a
// new version of that library; an id with another mode means a copy, where mode is also the folder
// id that the folder list leaves out.
cCreateManagedLibraryDialog::cCreateManagedLibraryDialog(const QString& libraryPath, const QString& urn, int mode,
                                                         QWidget* parent)
  : cDialog(parent, QString()), archiveFolder(cLibraryArchivate::ArchiveFolder()), libraryPath(libraryPath),
    libraryId(LibraryIdOfUrn(urn)), mode(mode)
{
  setWindowTitle(libraryId.isNull() ? TR("Create Managed Library")
                 : mode == -3       ? TR("Create New Version")
                                    : TR("Copy Library To Managed Folder"));
  isNew = libraryId.isNull();
  // The placeholder stays in the stored text; SetupWarningLabel fills it with the chosen folder
  // each time the selection changes.
  warningText = TR("This library contains 3D packages with a different managed folder. On managed library "
                   "creation, they will be copied to %1 managed folder");
  // Work already running for this path comes before every page, so the same file is not uploaded
  // twice at once.
  if (cTransactionManager::Instance().GetFirst(libraryPath)) {
    AttachToRunningWork();
  } else if (isNew) {
    ShowCreatePage();
  } else if (mode == -3) {
    AddNote(TR("A new version of your library will be created.\nNote: Any 3D packages uploaded through the web will "
               "be retained."));
    setFixedSize(sizeHint());
  } else {
    AddNote(TR("Please select the managed folder to copy this library."));
    CreateManagedFolderSelectionCombo();
    // From here a copy is handled like a creation: Execute loads the folders and Ok asks the
    // service for a new library. Set only now because the page was chosen with the former value.
    // The source's id stays in libraryId until CreateLibraryFinished replaces it.
    isNew = true;
    setFixedSize(sizeHint());
    warningRow->hide();
  }
}

void cCreateManagedLibraryDialog::ShowCreatePage()
{
  auto* intro = new QLabel(TR("Managed Libraries are the foundation for creating 3D models of your PCBs in Halcyn "
                              "360.\n\nConvert your library to a managed library to begin linking its components "
                              "to 3D models on the library web site."),
                           this);
  intro->setWordWrap(true);
  GetContentLayout()->addWidget(intro);
  imageLabel = new QLabel(this);
  const QPixmap picture(GetProgramFolder() + QStringLiteral("/bin/manage-library-image.png"));
  if (!picture.isNull()) {
    // Fits the picture into 500 by 500 without distorting it: 1000 by 600 becomes 500 by 300. If
    // the file cannot be loaded the label stays empty and the page still works.
    const QSize size = picture.size().scaled(500, 500, Qt::KeepAspectRatio);
    imageLabel->setFixedSize(size);
    imageLabel->setScaledContents(true);
    imageLabel->setPixmap(picture);
  }
  GetContentLayout()->addWidget(imageLabel);
  CreateManagedFolderSelectionCombo();
  // This box exists on the creation page alone. For a new version or a copy the pointer stays
  // null, Ok reads that as no archiving, and the local file stays where it is.
  archiveCheckBox =
    new QCheckBox(TR("Archive local copy on create. Archived libraries are moved to:\n%1").arg(archiveFolder), this);
  archiveCheckBox->setChecked(true);
  GetContentLayout()->addWidget(archiveCheckBox);
  AddNote(TR("Note: Your managed library will be accessible through the Kelvo Control Panel under the selected "
             "managed folder"));
  setFixedSize(sizeHint());
  warningRow->hide();
}

// Builds the folder choice in a waiting state: one placeholder row and a disabled OK button.
// RefreshManagedFoldersFinished replaces the row and enables the button once the folders are
// known.
void cCreateManagedLibraryDialog::CreateManagedFolderSelectionCombo()
{
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(TR("Managed Folder"), this));
  folderCombo = new QComboBox(this);
  row->addWidget(folderCombo, 1);
  GetContentLayout()->addLayout(row);
  warningRow = new QWidget(this);
  auto* warningLayout = new QHBoxLayout(warningRow);
  warningLayout->setContentsMargins(0, 0, 0, 0);
  auto* icon = new QLabel(warningRow);
  icon->setPixmap(QIcon().pixmap(20, 20));
  warningLayout->addWidget(icon);
  warningLabel = new QLabel(warningRow);
  warningLabel->setWordWrap(true);
  warningLayout->addWidget(warningLabel, 1);
  GetContentLayout()->addWidget(warningRow);
  folderCombo->addItem(TR("Loading Managed Folders..."), -1000);
  if (QPushButton* ok = GetOkButton())
    ok->setEnabled(false);
  // Connected after the placeholder was added, because the first row of an empty combo box changes
  // the current index and would run SetupWarningLabel too early.
  connect(folderCombo, qOverload<int>(&QComboBox::currentIndexChanged), this,
          &cCreateManagedLibraryDialog::SetupWarningLabel);
  AddNote(TR("You can manage your managed folders on %1").arg(LibraryWebSiteLink()));
}

// Adds a text and also completes the page: it sets pageReady, without which Ok returns at once,
// and names the button. A page built without a note could not be confirmed.
void cCreateManagedLibraryDialog::AddNote(const QString& text)
{
  auto* note = new QLabel(text, this);
  note->setWordWrap(true);
  note->setOpenExternalLinks(true);
  GetContentLayout()->addWidget(note);
  pageReady = true;
  SetOptionalButtonText(TR("Create"));
}

// Must run before the folder list arrives, since the preselection and the warning use what is
// collected here. The ids form a set, so packages in folders 12, 12 and 30 count as two folders.
// Packages without a folder still set hasPackages3d.
void cCreateManagedLibraryDialog::CollectPackage3dFolders(const oLibrary* library)
{
  if (!library)
    return;
  const QList<oPackage3d*> packages3d = library->GetPackages3d();
  hasPackages3d = !packages3d.isEmpty();
  for (const oPackage3d* package3d : packages3d) {
    const oPackage3d::tManagedFolder& folder = package3d->GetManagedFolder();
    if (folder.present && folder.id != -1)
      packageFolders.insert(folder.id);
  }
}

bool cCreateManagedLibraryDialog::Execute(const QPoint& position)
{
  if (!cLoginMessageDialog(parentWidget()).Execute(position))
    return false;
  // The folder list is needed only where a folder is chosen. A new version has isNew false, and a
  // dialog attached to running work has pageReady false, so neither asks for it.
  if (isNew && pageReady) {
    auto* folders = new cUpdateManagedFolderInformation;
    connect(folders, &cTransaction::Success, this, &cCreateManagedLibraryDialog::RefreshManagedFoldersFinished);
    connect(folders, &cTransaction::Fail, this, &cCreateManagedLibraryDialog::RefreshManagedFoldersFailed);
    // The request outlives a dialog closed before it ended.
    connect(folders, &cTransaction::Success, folders, &QObject::deleteLater);
    connect(folders, &cTransaction::Fail, folders, &QObject::deleteLater);
    connect(folders, &cTransaction::Canceled, folders, &QObject::deleteLater);
    // The request itself is the context of this connection, so nothing is called if it has already
    // been deleted. Otherwise closing the dialog cancels it, and its Canceled signal deletes it.
    connect(this, &QObject::destroyed, folders, [folders] { folders->Cancel(); });
    folders->Start();
  }
  return cDialog::Execute(position);
}

// The result maps folder ids, as text, to names. It must be read during the signal, because the
// transaction is identified by sender and deletes itself afterwards.
void cCreateManagedLibraryDialog::RefreshManagedFoldersFinished()
{
  auto* folders = qobject_cast<cTransaction*>(sender());
  if (!folders || !folderCombo)
    return;
  const QVariantMap names = folders->GetResult().toMap();
  // A folder is suggested only if all recorded 3D package folders agree on one; with none or
  // several the first row is taken.
  const int preselect = packageFolders.size() == 1 ? *packageFolders.begin() : -1;
  QString preselectName;
  for (auto it = names.begin(); it != names.end(); ++it) {
    bool isNumber = false;
    const int id = it.key().toInt(&isNumber);
    // Left out are keys that are not numbers, folders already listed and the folder whose id
    // equals mode, which for a copy is the one it comes from.
    if (!isNumber || folderCombo->findData(QString::number(id)) != -1 || id == mode)
      continue;
    const QString name = it.value().toString();
    folderCombo->addItem(name, QString::number(id));
    folderCombo->setItemData(folderCombo->count() - 1, name, Qt::ToolTipRole);
    if (id == preselect)
      preselectName = name;
  }
  // One row means that only the placeholder is there and no folder can be chosen. Nothing has been
  // started yet, so reject just closes the dialog.
  if (folderCombo->count() == 1) {
    ShowMessage(mkError | mbOk,
                mode == -3 ? TR("To create a managed library, you must have a managed folder. Please create a managed "
                                "folder on %1.")
                               .arg(LibraryWebSiteLink())
                           : TR("To copy a managed library you must have more than one managed folder. Please create "
                                "another managed folder on %1.")
                               .arg(LibraryWebSiteLink()),
                true);
    reject();
    return;
  }
  {
    // Removing the placeholder and sorting would each signal index changes; the blocker keeps
    // SetupWarningLabel from running on these passing states.
    const QSignalBlocker quiet(folderCombo);
    folderCombo->removeItem(0);
    folderCombo->model()->sort(0, Qt::AscendingOrder);
  }
  // Searched by name after sorting, because sorting moves the rows and a remembered row number
  // would point to another folder.
  const int chosen = folderCombo->findText(preselectName);
  folderCombo->setCurrentIndex(chosen == -1 || preselectName.isEmpty() ? 0 : chosen);
  // Called directly because setCurrentIndex signals nothing when the chosen row is already the
  // current one.
  SetupWarningLabel();
  if (QPushButton* ok = GetOkButton())
    ok->setEnabled(true);
}

void cCreateManagedLibraryDialog::RefreshManagedFoldersFailed(QString error)
{
  // Both values go into one arg call, so a percent sign with a digit inside the error text is not
  // taken for a placeholder. The error is escaped because the message is HTML.
  ShowError(TR("Error while receiving managed folders list (%1).<br>If this problem persists, please <a "
               "href=\"%2\">contact technical support</a>.")
              .arg(error.toHtmlEscaped(), GetSupportPageUrl()));
  reject();
}

void cCreateManagedLibraryDialog::SetupWarningLabel()
{
  if (!warningRow || !folderCombo)
    return;
  const int selected = folderCombo->currentData().toString().toInt();
  // With mode -3 the warning appears when the packages lie in several folders or in one other than
  // the selected: packages in folder 12 give none while 12 is selected, but do with 30. With
  // another mode any 3D package is enough.
  const bool show = (hasPackages3d && mode != -3) || packageFolders.size() > 1 ||
                    (packageFolders.size() == 1 && *packageFolders.begin() != selected);
  warningLabel->setText(warningText.arg(folderCombo->currentText()));
  warningRow->setVisible(show);
  setFixedSize(sizeHint());
}

void cCreateManagedLibraryDialog::Condense()
{
  setFixedSize(width(), sizeHint().height());
}

// Clears the page for a status text and a progress bar. The old widgets are hidden, not deleted:
// taking an item from a layout leaves its widget a child of the dialog, so members such as
// folderCombo stay valid. HideActivated says whether the button may be pressed already.
void cCreateManagedLibraryDialog::SwitchToProgressBar(bool HideActivated)
{
  QVBoxLayout* content = GetContentLayout();
  while (QLayoutItem* item = content->takeAt(0)) {
    if (QWidget* widget = item->widget())
      widget->hide();
    // The folder row is a layout within the layout, so its widgets must be hidden one by one; one
    // level of nesting is all that is handled.
    if (QLayout* inner = item->layout())
      for (int i = 0; i < inner->count(); ++i)
        if (QWidget* widget = inner->itemAt(i)->widget())
          widget->hide();
    delete item;
  }
  if (QPushButton* ok = GetOkButton()) {
    ok->setText(TR("Hide"));
    ok->setEnabled(HideActivated);
  }
  statusLabel = new QLabel(isNew ? TR("Creating managed library...") : TR("Creating new version..."), this);
  statusLabel->setOpenExternalLinks(true);
  content->addWidget(statusLabel);
  progressBar = new QProgressBar(this);
  progressBar->setTextVisible(false);
  content->addWidget(progressBar);
  setFixedSize(576, sizeHint().height());
}

void cCreateManagedLibraryDialog::ConnectHide()
{
  QPushButton* ok = GetOkButton();
  if (!ok)
    return;
  ok->setEnabled(true);
  // All receivers of the click are dropped, among them the one that would start the work. The
  // button then closes through accept, which leaves the registered transaction running, whereas
  // reject cancels it.
  disconnect(ok, &QPushButton::clicked, nullptr, nullptr);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

void cCreateManagedLibraryDialog::AttachToRunningWork()
{
  // Keeps Ok from starting anything and makes reject cancel the work found under this path, even
  // though another dialog started it.
  pageReady = false;
  cTransaction* running = cTransactionManager::Instance().GetFirst(libraryPath);
  SwitchToProgressBar(true);
  // The bar begins at the progress reached so far, because Step signals sent before this dialog
  // was opened are gone.
  progressBar->setValue(running->GetProgress());
  connect(running, &cTransaction::Success, this, &cCreateManagedLibraryDialog::LibraryTransactionSuccess);
  connect(running, &cTransaction::Status, statusLabel, &QLabel::setText);
  connect(running, &cTransaction::Step, progressBar, &QProgressBar::setValue);
  connect(running, &cTransaction::Fail, this, &cCreateManagedLibraryDialog::reject);
  ConnectHide();
}

void cCreateManagedLibraryDialog::Ok()
{
  if (!pageReady)
    return;
  // Cleared at once, so a second confirmation does nothing and from now on reject looks for work
  // to cancel.
  pageReady = false;
  archive = archiveCheckBox && archiveCheckBox->isChecked();
  const QString folderId = folderCombo ? folderCombo->currentData().toString() : QString();
  // While a new library is being created the button stays disabled. The upload is started by this
  // dialog's slot CreateLibraryFinished, so hiding becomes possible only in StartSequence, where
  // the remaining steps have been joined.
  SwitchToProgressBar(!isNew);
  setMinimumSize(576, 0);
  if (!isNew) {
    // Nothing needs creating for a new version: the id is known and the upload starts straight
    // away, after DoBackup.
    emit DoBackup();
    StartSequence();
    return;
  }
  auto* create = new cCreateAsset(QStringLiteral("libraries"), folderId, QString());
  create->SetEndProgress(5);
  // Slots run in the order they were connected, so the user sees the error before the dialog
  // closes.
  connect(create, &cTransaction::Fail, this, &cCreateManagedLibraryDialog::ShowCreationFailed);
  connect(create, &cTransaction::Fail, this, &cCreateManagedLibraryDialog::reject);
  connect(create, &cTransaction::Success, this, &cCreateManagedLibraryDialog::CreateLibraryFinished);
  connect(create, &cTransaction::Step, progressBar, &QProgressBar::setValue);
  connect(create, &cTransaction::Canceled, this, &cCreateManagedLibraryDialog::ShowCreationCanceled);
  // The library's path is the key under which reject and a second dialog for the same file find
  // this work.
  transactionId = cTransactionManager::Instance().Register(libraryPath, create, 0);
}

void cCreateManagedLibraryDialog::CreateLibraryFinished()
{
  auto* create = qobject_cast<cTransaction*>(sender());
  // The result of the creation is the new library's id. For a copy it replaces the id of the
  // source, so all later steps work on the new library.
  libraryId = create ? create->GetResult().toString() : QString();
  statusLabel->setText(TR("Importing library file..."));
  StartSequence();
}

// Joins the steps after creation into one transaction in a fixed order: the file is uploaded, the
// service's processing is checked, the result is downloaded and installed, and the local file is
// archived. Archiving comes last so that the original leaves its place only once the managed copy
// is installed.
void cCreateManagedLibraryDialog::StartSequence()
{
  auto* sequence =
    new cSequencedTransaction(isNew ? TR("Create managed library") : TR("Create managed library new version"));
  auto* upload = new cManageAsset(QStringLiteral("libraries"), libraryId, QFileInfo(libraryPath).fileName(),
                                  libraryPath);
  upload->SetStartProgress(5);
  upload->SetEndProgress(10);
  auto* statusCheck = new cManageAssetStatusCheck(QStringLiteral("libraries"), libraryId);
  statusCheck->SetStartProgress(0);
  statusCheck->SetEndProgress(80);
  auto* download = new cLibraryUpdate(libraryId);
  // Chained, so the single Start from the sequence carries the download from the metadata check
  // through to the installation.
  cLibraryUpdate::SetChained(download, true);
  download->SetStartProgress(0);
  download->SetEndProgress(10);
  // Part of the sequence even when archive is false; it then goes straight to Success with an
  // empty result text.
  auto* archivate = new cLibraryArchivate(libraryPath, archive);
  archivate->SetStartProgress(0);
  archivate->SetEndProgress(0);
  archivate->SetWeight(0);
  sequence->Add(upload);
  sequence->Add(statusCheck);
  sequence->Add(download);
  sequence->Add(archivate);

  ConnectHide();
  // The new copy is put in use even when the dialog was hidden and has gone: the
  // download itself is the context, and the callback is the dialog's copy.
  const QString oldPath = libraryPath;
  const tCreationCallback callback = creationCallback;
  connect(download, &cTransaction::Success, download, [download, oldPath, callback] {
    const cLbrTocLibrary* entry = download->GetEntry();
    if (!entry)
      return;
    // Location and path are copied before the calls that put the library in use, so the callback
    // does not read the entry again.
    const cLibraryUniqueIdentifier location = entry->location;
    const QString newPath = entry->GetLocalPath();
    UseLibraryLocation(true, location);
    NotifyFileChanged(cControlPanel::Existing(), newPath, newPath, false, false, true);
    if (callback)
      callback(oldPath, newPath, location);
  });
  connect(archivate, &cTransaction::Success, this, &QDialog::accept);
  // The message needs the dialog's libraryId, so it is shown before the dialog closes. It names
  // the URN because the library already exists on the service at this point.
  connect(sequence, &cTransaction::Fail, this, [this](const QString& error) {
    ShowImportFailed(error);
    reject();
  });
  connect(sequence, &cTransaction::Success, this, &cCreateManagedLibraryDialog::LibraryTransactionSuccess);
  connect(sequence, &cTransaction::Status, statusLabel, &QLabel::setText);
  connect(sequence, &cTransaction::Step, progressBar, &QProgressBar::setValue);
  connect(sequence, &cTransaction::Canceled, this, &cCreateManagedLibraryDialog::ShowCreationCanceled);
  // The sequence is registered under the same path as the creation before it, so cancelling and
  // attaching work the same in both phases.
  transactionId = cTransactionManager::Instance().Register(libraryPath, sequence, 0);
}

void cCreateManagedLibraryDialog::LibraryTransactionSuccess()
{
  succeeded = true;
  auto* work = qobject_cast<cTransaction*>(sender());
  // A new version ends quietly; creations and copies get the closing explanation with the result
  // text of the finished work, which may tell where the archived file is.
  if (isNew) {
    cCreateManagedLibraryInfoDialog info(cControlPanel::Existing(), MakeLibraryUrn(libraryId));
    // Makes the dialog a window without a parent. The flags are passed along because setParent
    // without them would reset the window flags.
    info.setParent(nullptr, info.windowFlags());
    info.SetExtraText(work ? work->GetResult().toString() : QString());
    info.Execute();
  }
  accept();
}

// Closing this way gives up the work, unlike the Hide button. While the page is still waiting for
// confirmation there is nothing of its own to stop, so the lookup is skipped.
void cCreateManagedLibraryDialog::reject()
{
  if (!pageReady)
    if (cTransaction* running = cTransactionManager::Instance().GetFirst(libraryPath))
      running->Cancel();
  QDialog::reject();
}

void cCreateManagedLibraryDialog::ShowCreationFailed(const QString& error)
{
  ShowError(TR("The Managed library creation process failed (%1).<br>If this problem persists, please <a "
               "href=\"%2\">contact technical support</a>")
              .arg(error.toHtmlEscaped(), GetSupportPageUrl()));
}

void cCreateManagedLibraryDialog::ShowImportFailed(const QString& error)
{
  ShowError(TR("Managed library import failed (%1).<br>If this problem persists, please <a href=\"%2\">contact "
               "technical support</a> and include the library URN: <i>%3</i>.")
              .arg(error.toHtmlEscaped(), GetSupportPageUrl(), MakeLibraryUrn(libraryId)));
}

// Cancelling here does not remove assets the service has already made, so the message sends the
// user to the web site to delete them.
void cCreateManagedLibraryDialog::ShowCreationCanceled()
{
  ShowError(TR("The managed library creation process has been canceled. Some managed assets, however, may have been "
               "created.<br><br>Please delete these assets on %1.")
              .arg(LibraryWebSiteLink()));
}

// ---- cCreateManagedLibraryInfoDialog ----

cCreateManagedLibraryInfoDialog::cCreateManagedLibraryInfoDialog(QWidget* parent, const QString& urn)
  : cDialog(parent, TR("Create Managed Library"), DialogNoCancel), urn(urn)
{
  setWindowModality(Qt::ApplicationModal);
  label = new QLabel(this);
  GetContentLayout()->addWidget(label);
  QPushButton* web = AddButton(TR("View on Web"), QDialogButtonBox::ActionRole);
  connect(web, &QPushButton::clicked, this, &cCreateManagedLibraryInfoDialog::ViewOnWeb);
}

// The text is put together here and not in the constructor because SetExtraText is called in
// between. The return value is true however the dialog was closed, as it only informs.
bool cCreateManagedLibraryInfoDialog::Execute(const QPoint& position)
{
  // The final arg belongs to the last text alone, since a member call binds tighter than the plus
  // signs; the placeholder is therefore looked for only there.
  label->setText(TR("Your Library is now a Managed Library.<br><br>To assign 3D models to your components, "
                    "double-click on a 3D package in the library editor.<br><br>Click View on Web to view your "
                    "library on") +
                 QLatin1Char(' ') + LibraryWebSiteLink() +
                 TR("<br><br>Note: It is recommended to run Library->Update... to update objects in any schematic "
                    "and board files with your new managed library.<br><br>%1")
                   .arg(extraText));
  label->setWordWrap(true);
  cDialog::Execute(position);
  return true;
}

void cCreateManagedLibraryInfoDialog::ViewOnWeb()
{
  QDesktopServices::openUrl(QUrl(GetLibraryEditorUrl(SplitAssetIdFromUrn(urn))));
}

// ---- cUpdateManagedLibraryDialog ----

cUpdateManagedLibraryDialog::cUpdateManagedLibraryDialog(const cLibraryUniqueIdentifier& location, bool discard,
                                                         QWidget* parent)
  : cDialog(parent, TR("Update"), DialogNoOk), location(location), ownsUpdate(true),
    localVersion(location.number), discardMode(discard)
{
  // The bar stays hidden until a check or a download begins.
  progressBar = new QProgressBar(this);
  progressBar->hide();
  messageLabel = new QLabel(this);
  messageLabel->setWordWrap(true);
  GetContentLayout()->addWidget(progressBar);
  GetContentLayout()->addWidget(messageLabel);
  setFixedWidth(500);
}

// Continues a check that the caller has already made: the version is known, so the question is
// built at once and Execute does not check again. The update remains the caller's, and the
// destructor leaves it alone. With a null update no question is built.
cUpdateManagedLibraryDialog::cUpdateManagedLibraryDialog(cLibraryUpdate* update, int version, QWidget* parent)
  : cUpdateManagedLibraryDialog(update ? update->GetFileLocation() : cLibraryUniqueIdentifier(), false, parent)
{
  this->update = update;
  ownsUpdate = false;
  offeredVersion = version;
  if (!update)
    return;
  localVersion = location.number;
  ConnectUpdate();
  PromptForUpdate(version);
}

cUpdateManagedLibraryDialog::~cUpdateManagedLibraryDialog()
{
  // Disconnected first so that no late signal reaches a dialog being destroyed. It uses
  // deleteLater because the dialog may be closing in response to one of the update's own signals.
  if (update && ownsUpdate) {
    disconnect(update, nullptr, this, nullptr);
    update->deleteLater();
  }
}

// Connects what both constructors need. UpdateAvailable is left out, because a dialog given a
// finished check already knows the version; CheckForAvailableUpdates connects it itself.
void cUpdateManagedLibraryDialog::ConnectUpdate()
{
  connect(update, &cLibraryUpdate::Progress, this, &cUpdateManagedLibraryDialog::UpdateProgressBar);
  connect(update, &cTransaction::Fail, this, &cUpdateManagedLibraryDialog::Fail);
  connect(update, &cTransaction::Success, this, &cUpdateManagedLibraryDialog::LibraryDownloadFinished);
}

QString cUpdateManagedLibraryDialog::EntryName() const
{
  const cLbrTocLibrary* entry = update ? update->GetEntry() : nullptr;
  // Until the metadata step has created an entry, the name comes from the location.
  return entry ? entry->GetName() : location.GetBaseName();
}

QString cUpdateManagedLibraryDialog::GetLibraryFilePath() const
{
  const cLbrTocLibrary* entry = update ? update->GetEntry() : nullptr;
  return entry ? entry->GetLocalPath() : QString();
}

cLibraryUniqueIdentifier cUpdateManagedLibraryDialog::GetLibraryLocation() const
{
  const cLbrTocLibrary* entry = update ? update->GetEntry() : nullptr;
  return entry ? entry->location : cLibraryUniqueIdentifier();
}

// Asks for sign-in first and records a refusal in signInDeclined, so it can be told from a
// cancelled dialog. Discarding waits for the user's confirmation before it contacts the service; a
// plain update starts checking before the dialog is shown.
bool cUpdateManagedLibraryDialog::Execute(const QPoint& position)
{
  if (!cLoginMessageDialog(parentWidget()).Execute(position)) {
    signInDeclined = true;
    return false;
  }
  if (discardMode) {
    messageLabel->setText(TR("<html>Are you sure you want to discard your local edits? This will revert your library "
                             "back to the last saved version.</html>"));
    setWindowTitle(TR("Discard Local Edits?"));
    discardButton = AddButton(QStringLiteral("Discard"), QDialogButtonBox::AcceptRole);
    connect(discardButton, &QPushButton::clicked, this, &cUpdateManagedLibraryDialog::CheckForAvailableUpdates);
  } else if (!update) {
    CheckForAvailableUpdates();
  }
  Condense();
  return cDialog::Execute(position);
}

void cUpdateManagedLibraryDialog::CheckForAvailableUpdates()
{
  if (discardButton)
    discardButton->hide();
  progressBar->show();
  if (discardMode) {
    setWindowTitle(TR("Discarding edits..."));
    messageLabel->setText(TR("<html>Discarding local edits.</html>"));
  } else {
    setWindowTitle(TR("Update"));
    messageLabel->setText(TR("<html>Checking for updates to <i>%1</i>...").arg(location.GetBaseName()));
  }
  if (update && ownsUpdate) {
    disconnect(update, nullptr, this, nullptr);
    update->deleteLater();
  }
  // A library the table does not hold is found by its id: the metadata step makes
  // its entry.
  update = new cLibraryUpdate(location);
  ownsUpdate = true;
  ConnectUpdate();
  // This update is not chained: the version found goes to a question instead of straight to a
  // download.
  connect(update, &cLibraryUpdate::UpdateAvailable, this, &cUpdateManagedLibraryDialog::PromptForUpdate);
  update->Start();
  Condense();
}

// Decides what follows from the newest version. Discarding at local version 5 with 5 as the newest
// fetches 5 again without asking further. With 7 as the newest, and the entry in need of it, the
// user chooses between updating to 7 and reverting to 5. Without a discard, an entry that needs
// nothing ends as up to date, or silently if that was requested.
void cUpdateManagedLibraryDialog::PromptForUpdate(int Version)
{
  offeredVersion = Version;
  // A merge makes sense only where the location's flag is set and the user has not chosen to give
  // up the edits.
  const bool mergeOffered = location.flag != 0 && !discardMode;
  const cLbrTocLibrary* entry = update ? update->GetEntry() : nullptr;
  const bool needed = !entry || entry->NeedsUpdate(Version);
  if (!needed || (discardMode && localVersion >= Version)) {
    if (discardMode && Version == localVersion) {
      ShowUpdateProgress(TR("Discarding edits"), TR("Reverting to"), Version);
      StartDownload(Version);
    } else if (silentIfUpToDate) {
      // Set before accept so that the caller can tell this ending from an installed update, as
      // both close the dialog as accepted.
      wasUpToDate = true;
      accept();
    } else {
      progressBar->hide();
      setWindowTitle(TR("Up to Date"));
      messageLabel->setText(TR("Your library is up-to-date."));
      AddClosingButton(true);
    }
    Condense();
    return;
  }
  progressBar->hide();
  const QString versionText =
    TR("Version %1%2").arg(Version).arg(localVersion == Version ? TR(" (w/ asset URNs and 3D packages)") : QString());
  if (mergeOffered) {
    messageLabel->setText(TR("<html>Updates to your library are available.\n\nWould you like to merge %2 into your "
                             "local copy of <i>%1</i> or replace your local copy with %2?</html>")
                            .arg(EntryName(), versionText));
    mergeButton = AddButton(TR("Merge Latest Version"), QDialogButtonBox::AcceptRole);
    connect(mergeButton, &QPushButton::clicked, this, &cUpdateManagedLibraryDialog::MergeButtonClicked);
    updateButton = AddButton(TR("Replace Local Library"), QDialogButtonBox::ActionRole);
  } else {
    messageLabel->setText(
      TR("<html>Updates to your library are available.\n\nWould you like to update <i>%1</i> to %2%3?</html>")
        .arg(EntryName(), versionText,
             discardMode ? TR(" or revert to Version %1").arg(localVersion) : QString()));
    updateButton = AddButton(TR("Update"), QDialogButtonBox::AcceptRole);
  }
  connect(updateButton, &QPushButton::clicked, this, &cUpdateManagedLibraryDialog::UpdateButtonClicked);
  if (discardMode && discardButton) {
    // Until now this button started the check. Without the disconnect a click on Revert would also
    // begin a new check and replace the update in use.
    disconnect(discardButton, &QPushButton::clicked, nullptr, nullptr);
    connect(discardButton, &QPushButton::clicked, this, &cUpdateManagedLibraryDialog::RevertButtonClicked);
    discardButton->setText(TR("Revert"));
    discardButton->show();
  }
  Condense();
}

void cUpdateManagedLibraryDialog::UpdateButtonClicked()
{
  // The user chose the newer version over reverting, so the closing message must say that the
  // update is complete and not the discard.
  discardMode = false;
  ShowUpdateProgress(TR("Updating"), TR("Updating to"), offeredVersion);
  StartDownload(offeredVersion);
}

// Downloads the saved state of the version the local copy is based on: with local version 5 and 7
// on offer it requests 5.
void cUpdateManagedLibraryDialog::RevertButtonClicked()
{
  ShowUpdateProgress(TR("Discarding edits"), TR("Reverting to"), localVersion);
  StartDownload(localVersion);
}

// Needs an update object. DoBackup goes out before the download, since its installation replaces
// the local copy.
void cUpdateManagedLibraryDialog::StartDownload(int version)
{
  emit DoBackup();
  // Drops the handler of an earlier download; otherwise the same data would be installed twice or
  // still go to the merge.
  disconnect(downloadHandler);
  downloadHandler =
    connect(update, &cLibraryUpdate::LibraryDownloaded, update, qOverload<QByteArray>(&cLibraryUpdate::InstallLibrary));
  update->DownloadUpdate(version);
}

void cUpdateManagedLibraryDialog::ShowUpdateProgress(const QString& title, const QString& verb, int version)
{
  messageLabel->setText(TR("%1 Version %2 of <i>%3</i>...").arg(verb).arg(version).arg(EntryName()));
  setWindowTitle(title);
  progressBar->show();
  // The choices disappear while work is running, so a second click cannot start another download.
  for (QPushButton* button : {updateButton, discardButton, mergeButton})
    if (button)
      button->hide();
  Condense();
}

// A merge compares three states: the saved version the local copy came from, the newest version
// and the local copy with its edits. With local version 5 and 7 on offer, 5 is fetched first and 7
// after it.
void cUpdateManagedLibraryDialog::MergeButtonClicked()
{
  merging = true;
  emit DoBackup();
  ShowUpdateProgress(TR("Merging"), TR("Downloading"), localVersion);
  // Requested directly from the service and not through the update, whose DownloadUpdate would
  // record this older version as the one to install.
  QNetworkReply* reply = cContentServer::Instance().ExportLibrary(update->GetLibraryId(), localVersion);
  connect(reply, &QNetworkReply::finished, this, &cUpdateManagedLibraryDialog::GetCurrentVersionForMergeFinished);
  connect(reply, &QNetworkReply::downloadProgress, this, &cUpdateManagedLibraryDialog::UpdateProgressBar);
}

namespace {

// A downloaded library file as a drawing; null, with the parser's words, when it is none.
oDrawing* ParseDownloadedLibrary(const QByteArray& data, QString& error)
{
  QString report;
  oDrawing* drawing = LoadDrawingFromXml(QStringLiteral("library.lbr"), QString::fromUtf8(data), &report);
  // A drawing that parses but holds no library counts as a failure, so it is deleted here. A
  // drawing that is returned belongs to the caller.
  if (drawing && !drawing->GetLibrary()) {
    delete drawing;
    drawing = nullptr;
  }
  if (!drawing)
    error = report.isEmpty() ? TR("The file is no library.") : report;
  return drawing;
}

} // namespace

void cUpdateManagedLibraryDialog::GetCurrentVersionForMergeFinished()
{
  auto* reply = qobject_cast<QNetworkReply*>(sender());
  if (!reply)
    return;
  // The reply is deleted only when control returns to the event loop, so its error and data can
  // still be read below.
  reply->deleteLater();
  if (reply->error() != QNetworkReply::NoError) {
    Fail(reply->errorString());
    return;
  }
  QString error;
  ancestor.reset(ParseDownloadedLibrary(reply->readAll(), error));
  if (!ancestor) {
    Fail(TR("Couldn't parse current version of library: %1").arg(error));
    return;
  }
  ShowUpdateProgress(TR("Merging"), TR("Downloading"), offeredVersion);
  // The newest version must be parsed and merged, not installed as it is, so this handler takes
  // the place of one that installs.
  disconnect(downloadHandler);
  downloadHandler = connect(update, &cLibraryUpdate::LibraryDownloaded, this, [this](QByteArray data) {
    QString parseError;
    latest.reset(ParseDownloadedLibrary(data, parseError));
    if (!latest) {
      Fail(TR("Couldn't parse latest version of library: %1").arg(parseError));
      return;
    }
    // The dialog keeps ownership of both drawings; receivers may read them but must not delete
    // them.
    emit DoLibraryMerge(ancestor.get(), latest.get());
  });
  // Besides fetching the data, this records the offered version, under which LibraryMergeFinished
  // later installs the merged library.
  update->DownloadUpdate(offeredVersion);
}

void cUpdateManagedLibraryDialog::LibraryMergeFinished(oDrawing* Drawing)
{
  if (!update || !Drawing)
    return;
  // Marked as locally modified, since the merged content matches no version saved on the service.
  // Success of the installation then leads to LibraryDownloadFinished.
  update->InstallLibrary(Drawing->WriteString().toUtf8(), true);
}

void cUpdateManagedLibraryDialog::LibraryMergeCancelled()
{
  if (update)
    update->Cancel();
  reject();
}

// Reached when an installation has succeeded, after an update, a revert or a merge alike; merging
// and discardMode serve to choose the word in the message.
void cUpdateManagedLibraryDialog::LibraryDownloadFinished()
{
  done = true;
  NotifyFileChanged(cControlPanel::Existing(), GetLibraryFilePath(), QString(), false, false, false);
  const QString what = merging ? TR("Merge") : discardMode ? TR("Discard") : TR("Update");
  messageLabel->setText(TR("%1 complete.").arg(what));
  progressBar->reset();
  progressBar->hide();
  // This button closes through Ok and not through reject, because here something was installed.
  QPushButton* ok = AddClosingButton(false);
  connect(ok, &QPushButton::clicked, this, &cDialog::Ok);
  Condense();
}

// Takes errors from the update's own Fail signal and from the merge steps, which call it directly
// for download and parse errors.
void cUpdateManagedLibraryDialog::Fail(QString Error)
{
  failed = true;
  messageLabel->setText(TR("Error: %1").arg(Error));
  progressBar->reset();
  progressBar->hide();
  AddClosingButton(true);
  Condense();
}

QPushButton* cUpdateManagedLibraryDialog::AddClosingButton(bool standardOk)
{
  QPushButton* button = standardOk ? AddStandardButton(QDialogButtonBox::Ok)
                                   : AddButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
  // The standard button closes as rejected: nothing was installed.
  if (standardOk)
    connect(button, &QPushButton::clicked, this, &QDialog::reject);
  button->setDefault(true);
  button->setFocus();
  // The work is over, so there is nothing left to cancel, and the closing button is the one way on
  // that is offered.
  if (QPushButton* cancel = GetCancelButton())
    cancel->hide();
  HideChoices();
  return button;
}

void cUpdateManagedLibraryDialog::HideChoices()
{
  for (QPushButton* button : {updateButton, discardButton, mergeButton})
    if (button)
      button->hide();
}

// Takes the range from the total, so it serves percentages from cLibraryUpdate as well as the byte
// counts of the merge download: 300 of 1200 shows a quarter. A total of -1 gives the range 0 to 0,
// which Qt shows as a busy bar; setting the maximum to 100 at the end leaves that state.
void ShowTransferProgress(QProgressBar* bar, qlonglong received, qlonglong total)
{
  if (total == -1) {
    bar->setRange(0, 0);
  } else if (received == total) {
    bar->setMaximum(100);
    bar->reset();
  } else {
    bar->setRange(0, int(total));
    bar->setValue(int(received));
  }
}

void cUpdateManagedLibraryDialog::UpdateProgressBar(qlonglong Received, qlonglong Total)
{
  ShowTransferProgress(progressBar, Received, Total);
}

void cUpdateManagedLibraryDialog::Condense()
{
  setFixedSize(width(), sizeHint().height());
}

// ---- cDeleteManagedLibraryDialog ----

namespace {

// The path as recorded: file names here tell capitals apart, so a lower-cased path
// would miss a copy that exists.
bool LocalCopyExists(const cLibraryUniqueIdentifier& library)
{
  const QString path = GetLocationFilePath(library);
  return !path.isEmpty() && QFileInfo::exists(path);
}

} // namespace

// Sorts the libraries by what the user may do. Those that are not editable can lose just their
// local copy; the user's own can also be deleted on the service. One library of the first kind
// puts the whole dialog into a mode with a single question about local copies.
cDeleteManagedLibraryDialog::cDeleteManagedLibraryDialog(QWidget* parent,
                                                         const std::vector<cLibraryUniqueIdentifier>& libraries)
  : cDialog(parent, QStringLiteral("Deleting libraries"), DialogNoOk)
{
  std::vector<cLibraryUniqueIdentifier> ownLocalCopies;
  for (const cLibraryUniqueIdentifier& library : libraries) {
    if (!library.IsEditable()) {
      otherLibraries.push_back(library);
      continue;
    }
    if (LocalCopyExists(library)) {
      // Libraries with a local copy go to the front and are asked about first. Each is inserted at
      // the beginning, so A and C with copies and B without give C, A, B.
      ownLibraries.insert(ownLibraries.begin(), library);
      ownLocalCopies.push_back(library);
    } else {
      ownLibraries.push_back(library);
    }
  }
  if (!otherLibraries.empty()) {
    othersMode = true;
    // In this mode the user's own local copies join the list: with a foreign X, an own A that has
    // a local copy and an own B that has none, X and A lose their copies and B is left alone.
    otherLibraries.insert(otherLibraries.end(), ownLocalCopies.begin(), ownLocalCopies.end());
  }
  label = new QLabel(this);
  label->setWordWrap(true);
  GetContentLayout()->addWidget(label);
  if (othersMode) {
    label->setText(TR("<b>Are you sure you want to delete local copies of these managed libraries? You will not be "
                      "able to add parts from them.</b><br><br>The libraries will also be removed from the Control "
                      "Panel but can be re-downloaded at any time.</td>"));
    firstButton = AddButton(TR("Yes"), QDialogButtonBox::ActionRole);
    connect(firstButton, &QPushButton::clicked, this, &cDeleteManagedLibraryDialog::DeleteOtherLibraries);
    Condense();
  } else {
    if (ownLibraries.size() > 1) {
      applyAllCheckBox = new QCheckBox(TR("Apply to all managed libraries"), this);
      GetContentLayout()->addWidget(applyAllCheckBox);
      connect(applyAllCheckBox, &QCheckBox::stateChanged, this, &cDeleteManagedLibraryDialog::ApplyToAll);
    }
    firstButton = AddButton(TR("Delete local copy only"), QDialogButtonBox::ActionRole);
    connect(firstButton, &QPushButton::clicked, this, &cDeleteManagedLibraryDialog::DeleteOnlyLocalCopy);
    secondButton = AddButton(TR("Delete Managed Library"), QDialogButtonBox::ActionRole);
    connect(secondButton, &QPushButton::clicked, this, &cDeleteManagedLibraryDialog::DeleteOnlineCopy);
    // Called only after both buttons exist, because AskDeleteMode shows and hides them.
    if (!ownLibraries.empty())
      AskDeleteMode(ownLibraries.front());
  }
  firstButton->setDefault(true);
}

void cDeleteManagedLibraryDialog::Condense()
{
  // Delayed to the event loop, so that changes of text and visibility have reached the layout
  // before the height is taken. With the dialog as context, nothing runs if it has gone by then.
  QTimer::singleShot(0, this, [this] { setFixedSize(width(), sizeHint().height()); });
}

// Puts the question for one library and restores the page after a progress or success display. It
// is used for the first library and again for each following one unless the choice applies to all.
void cDeleteManagedLibraryDialog::AskDeleteMode(const cLibraryUniqueIdentifier& library)
{
  const bool localExists = LocalCopyExists(library);
  const QString trashNote =
    TR("Deleting your managed library entirely will also delete the 3D packages and 3D models it contains. The "
       "library, its 3D packages and 3D models can be restored from the trash on the <a href=\"%1\">library web "
       "site</a>.")
      .arg(GetLibraryServiceUrl());
  const QString name = library.GetBaseName();
  label->setOpenExternalLinks(true);
  label->setText(localExists ? TR("<b>Do you want to delete your managed library '%1' entirely, or just delete the "
                                  "local copy?</b><br><br> %2<br><br> If just the local copy is deleted, the library "
                                  "will be also be removed from the Control Panel but can be re-downloaded at any "
                                  "time.")
                                 .arg(name, trashNote)
                             : TR("<b>Do you want to delete your managed library '%1' entirely?</b><br><br> %2")
                                 .arg(name, trashNote));
  // For the last library there is nothing left to which the choice could be extended.
  if (applyAllCheckBox)
    applyAllCheckBox->setVisible(ownLibraries.size() > 1);
  if (progressBar)
    progressBar->hide();
  if (okButton)
    okButton->hide();
  // Without a local copy, deletion on the service is the one thing to offer.
  firstButton->setVisible(localExists);
  secondButton->show();
  if (GetCancelButton())
    GetCancelButton()->show();
  Condense();
}

void cDeleteManagedLibraryDialog::ApplyToAll(int state)
{
  applyAll = state == Qt::Checked;
}

void cDeleteManagedLibraryDialog::DeleteOnlyLocalCopy()
{
  // The choice is remembered, because a retry and, with "Apply to all", the following libraries go
  // through DeleteCurrent without asking again.
  localOnly = true;
  DeleteCurrent();
}

void cDeleteManagedLibraryDialog::DeleteOnlineCopy()
{
  localOnly = false;
  DeleteCurrent();
}

// Works on the front of ownLibraries and leaves it there; the entry is removed when the deletion
// is reported as done. After a failure the same call therefore tries the same library again.
void cDeleteManagedLibraryDialog::DeleteCurrent()
{
  if (ownLibraries.empty())
    return;
  const cLibraryUniqueIdentifier library = ownLibraries.front();
  label->setText(TR("<b>Deleting managed library...</b> '%1'").arg(library.GetBaseName()));
  // Must come before the bar is used, since ShowProgress creates it on first use.
  ShowProgress();
  progressBar->setValue(0);
  if (localOnly) {
    // The local deletion is finished when this call returns, so a temporary deleter is enough and
    // the next step follows directly. The deletion on the service answers later by signal and
    // needs an object that lives until then.
    cManagedLibraryDeleter(library).DeleteLocalCopy();
    LocalCopyDeleted();
    return;
  }
  auto* deleter = new cManagedLibraryDeleter(library, this);
  connect(deleter, &cManagedLibraryDeleter::LibraryDeleted, this,
          &cDeleteManagedLibraryDialog::UserLibraryDeletedFromServer);
  connect(deleter, &cManagedLibraryDeleter::LibraryDeleteFailed, this,
          &cDeleteManagedLibraryDialog::UserLibraryDeleteFailed);
  deleter->DeleteFromServer();
  // The service reports no partial progress, so the bar stands at 50 while waiting and goes to 100
  // on success.
  progressBar->setValue(50);
}

void cDeleteManagedLibraryDialog::LocalCopyDeleted()
{
  // Copied before erase, which would leave a reference to the front entry pointing at something
  // else.
  const cLibraryUniqueIdentifier library = ownLibraries.front();
  ownLibraries.erase(ownLibraries.begin());
  emit LibraryLocallyDeleted(library);
  // With the choice applied to all, this calls DeleteCurrent again from within itself; each round
  // removes one entry, so it ends when the list is empty.
  if (applyAll)
    DeleteNextUserLibrary();
  else
    ShowSuccess();
}

void cDeleteManagedLibraryDialog::UserLibraryDeletedFromServer()
{
  progressBar->setValue(100);
  // Deleted later and not at once, because this slot runs inside a signal of the deleter.
  if (QObject* deleter = sender())
    deleter->deleteLater();
  if (ownLibraries.empty())
    return;
  const cLibraryUniqueIdentifier library = ownLibraries.front();
  ownLibraries.erase(ownLibraries.begin());
  emit LibraryDeletedFromServer(library);
  if (applyAll)
    DeleteNextUserLibrary();
  else
    ShowSuccess();
}

void cDeleteManagedLibraryDialog::UserLibraryDeleteFailed(QString Error)
{
  Q_UNUSED(Error);
  if (QObject* deleter = sender())
    deleter->deleteLater();
  // The error text is not shown. The library stays at the front of the list, ready for a retry.
  label->setText(TR("<b>Error while deleting managed library. Please try again<b>"));
  // The button is created at the first failure and reused, so repeated failures do not add further
  // buttons or connections.
  if (!retryButton) {
    retryButton = AddButton(TR("Retry"), QDialogButtonBox::ActionRole);
    connect(retryButton, &QPushButton::clicked, this, &cDeleteManagedLibraryDialog::RetryDelete);
  }
  retryButton->show();
  retryButton->setDefault(true);
  firstButton->hide();
  secondButton->hide();
  progressBar->hide();
  Condense();
}

void cDeleteManagedLibraryDialog::RetryDelete()
{
  retryButton->hide();
  DeleteCurrent();
}

// Moves on after a deletion. With no own libraries left, DeleteOtherLibraries finds an empty list
// in this mode and merely closes the dialog.
void cDeleteManagedLibraryDialog::DeleteNextUserLibrary()
{
  if (ownLibraries.empty())
    DeleteOtherLibraries();
  else if (applyAll)
    DeleteCurrent();
  else
    AskDeleteMode(ownLibraries.front());
}

// Deletes local copies without touching the service and reports each library by its own signal, so
// that the receiver can update its lists one by one.
void cDeleteManagedLibraryDialog::DeleteOtherLibraries()
{
  for (const cLibraryUniqueIdentifier& library : otherLibraries) {
    cManagedLibraryDeleter(library).DeleteLocalCopy();
    emit LibraryLocallyDeleted(library);
  }
  accept();
}

void cDeleteManagedLibraryDialog::ShowSuccess()
{
  label->setText(TR("<b>Successfully deleted managed library.</b>"));
  if (!okButton) {
    okButton = AddButton(TR("OK"), QDialogButtonBox::ActionRole);
    // This OK confirms one library and does not end the dialog: it leads to the question for the
    // next one, or closes the dialog after the last.
    connect(okButton, &QPushButton::clicked, this, &cDeleteManagedLibraryDialog::DeleteNextUserLibrary);
  }
  okButton->show();
  if (retryButton)
    retryButton->hide();
  firstButton->hide();
  secondButton->hide();
  progressBar->hide();
  // The deletion shown here is done and cannot be cancelled; AskDeleteMode brings the button back
  // for the next library.
  if (GetCancelButton())
    GetCancelButton()->hide();
}

void cDeleteManagedLibraryDialog::ShowProgress()
{
  if (!progressBar) {
    progressBar = new QProgressBar(this);
    progressBar->setMaximum(100);
    GetContentLayout()->addWidget(progressBar);
  }
  // The casts give the list one element type, as it mixes a check box with buttons. Some of these
  // widgets are created only when needed and may still be null.
  for (QWidget* widget : {static_cast<QWidget*>(applyAllCheckBox), static_cast<QWidget*>(okButton),
                          static_cast<QWidget*>(retryButton), static_cast<QWidget*>(firstButton),
                          static_cast<QWidget*>(secondButton)})
    if (widget)
      widget->hide();
  if (GetCancelButton())
    GetCancelButton()->show();
  progressBar->show();
  Condense();
}
