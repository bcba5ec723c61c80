#include "library/managedlibrarydialogs.h"

#include "kelvoassert.h"

#include "library/lbrtoc.h"
#include "library/libraryupdate.h"
#include "library/managedlibraries.h"
#include "library/u_lbr.h"
#include "messages.h"
#include "webapi/libraryservice.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace ManagedLibraryDialogs {

cCreateManagedLibraryDialog::tHandler& CreateHandler()
{
  static cCreateManagedLibraryDialog::tHandler handler;
  return handler;
}

cUpdateManagedLibraryDialog::tHandler& UpdateHandler()
{
  static cUpdateManagedLibraryDialog::tHandler handler;
  return handler;
}

bool Unavailable()
{
  ShowError(TR("Managed libraries are made and updated with the library service, which this version of the "
               "program cannot reach yet."));
  return false;
}

} // namespace ManagedLibraryDialogs

using namespace ManagedLibraryDialogs;

// ---- cCreateManagedLibraryDialog ----

cCreateManagedLibraryDialog::cCreateManagedLibraryDialog(const QString& fileName, const QString& urn,
                                                         int folderIdToHide, QWidget* parent)
  : QDialog(parent, Qt::Dialog), fileName(fileName), urn(urn), folderIdToHide(folderIdToHide)
{
  setWindowTitle(TR("Create Managed Library"));
}

bool cCreateManagedLibraryDialog::Run(const QPoint& position)
{
  if (position.x() >= 0 && position.y() >= 0)
    move(position);
  if (const tHandler handler = CreateHandler())
    return handler(*this);
  return Unavailable();
}

void cCreateManagedLibraryDialog::Complete(const QString& oldFileName, const QString& newFileName,
                                           const cFileLocation& location) const
{
  if (completion)
    completion(oldFileName, newFileName, location);
}

cCreateManagedLibraryDialog::tHandler cCreateManagedLibraryDialog::SetHandler(tHandler handler)
{
  tHandler previous = std::move(CreateHandler());
  CreateHandler() = std::move(handler);
  return previous;
}

// ---- cUpdateManagedLibraryDialog ----

cUpdateManagedLibraryDialog::cUpdateManagedLibraryDialog(const cFileLocation& location, int mode, QWidget* parent)
  : QDialog(parent, Qt::Dialog), location(location), mode(mode)
{
  setWindowTitle(mode == Revert ? TR("Revert Managed Library") : TR("Update Managed Library"));
}

cUpdateManagedLibraryDialog::cUpdateManagedLibraryDialog(cLibraryUpdate* update, int version, QWidget* parent)
  : QDialog(parent, Qt::Dialog), location(update ? update->GetFileLocation() : cFileLocation()), update(update),
    offeredVersion(version)
{
  setWindowTitle(TR("Update Managed Library"));
}

bool cUpdateManagedLibraryDialog::Run(const QPoint& position)
{
  if (position.x() >= 0 && position.y() >= 0)
    move(position);
  if (const tHandler handler = UpdateHandler())
    return handler(*this);
  return Unavailable();
}

void cUpdateManagedLibraryDialog::SetOutcome(bool isDone, bool isFailed, const QString& fileName,
                                             const cFileLocation& location)
{
  done = isDone;
  failed = isFailed;
  resultFileName = fileName;
  resultLocation = location;
}

void cUpdateManagedLibraryDialog::LibraryMergeFinished(oDrawing* drawing)
{
  mergeAnswer = 1;
  mergedDrawing = drawing;
}

void cUpdateManagedLibraryDialog::LibraryMergeCancelled()
{
  mergeAnswer = 0;
  mergedDrawing = nullptr;
}

cUpdateManagedLibraryDialog::tHandler cUpdateManagedLibraryDialog::SetHandler(tHandler handler)
{
  tHandler previous = std::move(UpdateHandler());
  UpdateHandler() = std::move(handler);
  return previous;
}

// ---- cDeleteManagedLibraryDialog ----

namespace {

// A local library always; a managed one when the user owns or belongs to its folder.
bool MayEdit(const cLibraryUniqueIdentifier& library)
{
  return !library.IsManaged() || UserMayEditManagedFolder(QString::number(GetLibraryHubId(library)));
}

// The path as recorded: file names here tell capitals apart, so a lower-cased path
// would miss a copy that exists.
bool LocalCopyExists(const cLibraryUniqueIdentifier& library)
{
  const QString path = GetLocationFilePath(library);
  return !path.isEmpty() && QFileInfo::exists(path);
}

} // namespace

cDeleteManagedLibraryDialog::cDeleteManagedLibraryDialog(QWidget* parent,
                                                         const std::vector<cLibraryUniqueIdentifier>& libraries)
  : cDialog(parent, QStringLiteral("Deleting libraries"), DialogNoOk)
{
  std::vector<cLibraryUniqueIdentifier> ownLocalCopies;
  for (const cLibraryUniqueIdentifier& library : libraries) {
    if (!MayEdit(library)) {
      otherLibraries.push_back(library);
      continue;
    }
    if (LocalCopyExists(library)) {
      ownLibraries.insert(ownLibraries.begin(), library);
      ownLocalCopies.push_back(library);
    } else {
      ownLibraries.push_back(library);
    }
  }
  if (!otherLibraries.empty()) {
    othersMode = true;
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
    if (!ownLibraries.empty())
      AskDeleteMode(ownLibraries.front());
  }
  firstButton->setDefault(true);
}

void cDeleteManagedLibraryDialog::Condense()
{
  QTimer::singleShot(0, this, [this] { setFixedSize(width(), sizeHint().height()); });
}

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
  if (applyAllCheckBox)
    applyAllCheckBox->setVisible(ownLibraries.size() > 1);
  if (progressBar)
    progressBar->hide();
  if (okButton)
    okButton->hide();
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
  localOnly = true;
  DeleteCurrent();
}

void cDeleteManagedLibraryDialog::DeleteOnlineCopy()
{
  localOnly = false;
  DeleteCurrent();
}

void cDeleteManagedLibraryDialog::DeleteCurrent()
{
  if (ownLibraries.empty())
    return;
  const cLibraryUniqueIdentifier library = ownLibraries.front();
  label->setText(TR("<b>Deleting managed library...</b> '%1'").arg(library.GetBaseName()));
  ShowProgress();
  progressBar->setValue(0);
  if (localOnly) {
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
  progressBar->setValue(50);
}

void cDeleteManagedLibraryDialog::LocalCopyDeleted()
{
  const cLibraryUniqueIdentifier library = ownLibraries.front();
  ownLibraries.erase(ownLibraries.begin());
  emit LibraryLocallyDeleted(library);
  if (applyAll)
    DeleteNextUserLibrary();
  else
    ShowSuccess();
}

void cDeleteManagedLibraryDialog::UserLibraryDeletedFromServer()
{
  progressBar->setValue(100);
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
  label->setText(TR("<b>Error while deleting managed library. Please try again<b>"));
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

void cDeleteManagedLibraryDialog::DeleteNextUserLibrary()
{
  if (ownLibraries.empty())
    DeleteOtherLibraries();
  else if (applyAll)
    DeleteCurrent();
  else
    AskDeleteMode(ownLibraries.front());
}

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
    connect(okButton, &QPushButton::clicked, this, &cDeleteManagedLibraryDialog::DeleteNextUserLibrary);
  }
  okButton->show();
  if (retryButton)
    retryButton->hide();
  firstButton->hide();
  secondButton->hide();
  progressBar->hide();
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
