/*
 * Gives a picked element or placed gate its own 3D package from the web service, stored as
 * override URNs on the part or element. HandleObject works out part, footprint and 3D package,
 * then StartFlow either publishes a new asset (CreateNew) or downloads the current one and lets
 * CheckIfUpToDate choose between pushing, asking and opening the editor page. Both roads meet in
 * OpenEditor, DownloadAsset and AddAsset, which writes the overrides in one undo step. The steps
 * are asynchronous and hand over through members such as assetId, managedUrn and footprintUrn. The
 * modal progress dialog spans the flow: closing it cancels whatever still runs.
 */
#include "commands/d_manage.h"
#include "webapi/loginwindow.h"

#include "editor/objectviewer.h"
#include "kelvoassert.h"
#include "library/lbrupdate.h"
#include "library/lbrtoc.h"
#include "library/managedlibraries.h"
#include "library/packageweb.h"
#include "messages.h"
#include "model/drawfile.h"
#include "model/o_any.h"
#include "model/o_board.h"
#include "model/o_device.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "model/o_instan.h"
#include "model/o_librar.h"
#include "model/o_macro.h"
#include "model/o_package3d.h"
#include "model/o_part.h"
#include "model/o_schema.h"
#include "operations/async/assetsids.h"
#include "operations/async/createasset.h"
#include "operations/async/downloadasset.h"
#include "operations/async/manageasset.h"
#include "operations/async/manageassetstatuscheck.h"
#include "operations/async/transactionmanager.h"
#include "operations/async/updatemanagedfoldersinformation.h"
#include "texttools.h"
#include "u_ctrl/objectcontextmenu.h"
#include "urns.h"
#include "webapi/assetrecords.h"
#include "webapi/contentserver.h"
#include "webapi/googleanalytics.h"
#include "webapi/libraryservice.h"

#include <QComboBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariantMap>

#include <algorithm>
#include <memory>
#include <utility>

namespace ManageCommand {

// Elements and placed gates are what the command works on.
constexpr int PickAnyKind = 116;
// These two are page modes for the web address in OpenEditor. They are unrelated to the command's
// own mode, where 2 means removing the overrides.
constexpr int EditorMode = 3;
constexpr int InspectMode = 2;
const char* const SupportAddress = "support@velmonte.com";

// The load report is dropped, so callers notice an unusable download by its content: a null
// drawing passes through LibraryOf and FirstPackage3d as null. The returned drawing owns the
// objects found in it and must outlive their use.
std::unique_ptr<oDrawing> ParseDownloadedDrawing(const QString& text)
{
  QString report;
  return std::unique_ptr<oDrawing>(LoadDrawingFromXml(QString(), text, &report));
}

oLibrary* LibraryOf(oDrawing* drawing)
{
  oAny* root = drawing ? drawing->GetRootObject() : nullptr;
  return root ? root->ToLibrary() : nullptr;
}

// Just the first 3D package of a downloaded library counts; a null library and one without 3D
// packages both give null.
oPackage3d* FirstPackage3d(const oLibrary* library)
{
  const QList<oPackage3d*> packages = library ? library->GetPackages3d() : QList<oPackage3d*>();
  return packages.isEmpty() ? nullptr : packages.first();
}

// Null goes in and comes out as null, which lets Start ask the drawing and its partner without
// checking whether either exists.
oSchematic* SchematicOf(oDrawing* drawing)
{
  oAny* root = drawing ? drawing->GetRootObject() : nullptr;
  return root ? root->ToSchematic() : nullptr;
}

oBoard* BoardOf(oDrawing* drawing)
{
  oAny* root = drawing ? drawing->GetRootObject() : nullptr;
  return root ? root->ToBoard() : nullptr;
}

QString NameOf(const oAny* object)
{
  return object ? object->GetName() : QString();
}

} // namespace ManageCommand

// ---------------------------------------------------------------------------------
// UpdateDialog

UpdateDialog::UpdateDialog(const QString& title, const QString& action1Text, const QString& action2Text)
    : cDialog(nullptr, title), action1Button(AddButton(action1Text, QDialogButtonBox::ActionRole))
{
  // accept() comes before the signal, so the dialog has already been closed when the receivers of
  // the action run.
  connect(action1Button, &QPushButton::clicked, this, [this] {
    accept();
    emit Action1Pressed();
  });
  // An empty second text means a dialog with a single action, as ErrorDialog uses it;
  // ExecuteForAction can then return just 0 or 1.
  if (!action2Text.isEmpty()) {
    action2Button = AddButton(action2Text, QDialogButtonBox::ActionRole);
    connect(action2Button, &QPushButton::clicked, this, [this] {
      accept();
      emit Action2Pressed();
    });
  }
  // The answer has to be one of the actions or a cancel. A plain OK would come back from
  // ExecuteForAction as 0, the same as a cancel.
  if (GetOkButton())
    GetOkButton()->hide();
}

UpdateDialog::~UpdateDialog() = default;

// Returns 1 or 2 for the pressed action and 0 when the dialog was closed another way. The result
// of Execute is ignored, because the signals tell the two actions apart.
int UpdateDialog::ExecuteForAction()
{
  int chosen = 0;
  const QMetaObject::Connection first = connect(this, &UpdateDialog::Action1Pressed, [&chosen] { chosen = 1; });
  const QMetaObject::Connection second = connect(this, &UpdateDialog::Action2Pressed, [&chosen] { chosen = 2; });
  Execute(QPoint(-1, -1));
  // The lambdas hold a reference to the local variable chosen, so they must be gone before this
  // function returns.
  disconnect(first);
  disconnect(second);
  return chosen;
}

void UpdateDialog::SetMessage(const QString& text)
{
  // The label is made at the first call and takes its place in the layout then; later calls just
  // change the text. The dialogs below therefore set the message before they add the viewer.
  if (!messageLabel) {
    messageLabel = new QLabel(this);
    messageLabel->setWordWrap(true);
    messageLabel->setOpenExternalLinks(true);
    GetContentLayout()->addWidget(messageLabel);
  }
  messageLabel->setText(text);
}

// ---------------------------------------------------------------------------------
// The command

cCmdManage::cCmdManage(int mode) : mode(mode)
{
}

cCmdManage::~cCmdManage()
{
  // Finished transactions may have deleted themselves, which is why the list holds QPointers and
  // entries can be null.
  for (const QPointer<cTransaction>& transaction : running)
    if (transaction)
      transaction->Cancel();
  if (hubReply) {
    // The reply's finished handler uses this object, so it is cut off before the reply is left to
    // the event loop for deletion.
    hubReply->disconnect(this);
    hubReply->deleteLater();
  }
  if (sequence)
    sequence->deleteLater();
  delete progressDialog;
}

oDrawing* cCmdManage::Drawing() const
{
  return drawing ? drawing : GetDrawing();
}

// Works from either side of a schematic and board pair: started in the board, board comes from the
// drawing itself and schematic from its partner. Without a partner the other one stays null, and
// HandleObject copes with a missing schematic.
cCommand::eCommandState cCmdManage::Start()
{
  using namespace ManageCommand;
  oDrawing* own = Drawing();
  oDrawing* partner = own ? own->GetPartner() : nullptr;
  schematic = SchematicOf(own) ? SchematicOf(own) : SchematicOf(partner);
  board = BoardOf(own) ? BoardOf(own) : BoardOf(partner);
  managedUrn.clear();
  assetId.clear();
  assetKind = QStringLiteral("packages");
  SetPrompt(TR("Select an element or part"));
  return csContinue;
}

cCommand::eCommandState cCmdManage::Click(int32_t x, int32_t y, uint32_t flags)
{
  Q_UNUSED(flags);
  if (oAny* picked = PickObject(x, y, cLayerSet(), cLayerSet(), 0, ManageCommand::PickAnyKind, false))
    if (picked->ToElement() || picked->ToInstance())
      HandleObject(picked);
  // The command stays active after a pick, so several objects can be handled one after the other.
  return csContinue;
}

// Takes over the mode from the drawing's settings. Mode 1 goes straight to a new 3D package, 2
// removes the overrides, and 0 lets StartFlow decide. Without a drawing the value is -1, which
// like other values outside 0 to 2 leaves the mode unchanged.
void cCmdManage::LayerChanged()
{
  oDrawing* own = Drawing();
  const int word = own ? own->GetSettings().package3dMode : -1;
  if (word >= 0 && word <= 2)
    mode = word;
}

// Clears what the previous pick left, then fills part, element, package and package3d from the new
// one. After an element pick both element and part may be set; after an instance pick element
// stays null.
void cCmdManage::HandleObject(oAny* object)
{
  element = nullptr;
  part = nullptr;
  package3d = nullptr;
  package = nullptr;
  pickedObject = object;
  if (oElement* picked = object->ToElement()) {
    element = picked;
    package3d = picked->GetPackage3d();
    package = picked->GetPackage();
    // Element and part are tied by name. When the schematic has no part of that name, part is null
    // and the overrides go to the element instead.
    if (schematic)
      part = schematic->FindPart(picked->GetName());
  } else if (oInstance* instance = object->ToInstance()) {
    part = instance->GetPart();
    oDevice* device = part ? part->GetDevice() : nullptr;
    package = device ? device->GetPackage() : nullptr;
    if (part && part->GetPackage3d()) {
      // The device's own 3D package with the part's URN is preferred; the part's object serves
      // when the device has none.
      oPackage3d* found = device ? device->FindPackage3dByUrn(part->GetPackage3d()->GetUrn(), true) : nullptr;
      package3d = found ? found : part->GetPackage3d();
    }
  }
  // Removing overrides needs no footprint, so this case comes before the check for one. The flow
  // itself uses package without further null checks in many places.
  if (mode == 2)
    RemoveOverride();
  else if (package)
    StartFlow();
  else
    ErrorEnd(TR("No Package to add 3d model to."));
}

// The part takes precedence when both part and element are known, in the same order as AddAsset
// writes the overrides.
void cCmdManage::RemoveOverride()
{
  oDrawing* own = Drawing();
  if (!own)
    return;
  own->BeginUndoStep(TR("Manage"));
  if (part)
    part->ClearOverrides();
  else if (element)
    element->ClearOverrides();
  own->EndUndoStep();
}

// The progress dialog goes first, which through ProgressClosed also cancels the rest of the flow,
// and then the error is shown.
void cCmdManage::ErrorEnd(const QString& text)
{
  CloseProgress();
  ShowError(text);
}

void cCmdManage::CloseProgress()
{
  // Set even when the dialog is not visible yet: a flow that fails before StartFlow reaches its
  // last line must keep ShowProgressIfHidden from opening a dialog for nothing.
  flowEnded = true;
  if (progressDialog && progressDialog->isVisible())
    progressDialog->reject();
}

// Runs for OK as well as Cancel, since it is connected to finished. After a successful end there
// is normally nothing left to stop.
void cCmdManage::ProgressClosed(int result)
{
  Q_UNUSED(result);
  flowEnded = true;
  // Nothing of the flow goes on once the dialog that shows it is gone.
  if (sequence)
    sequence->Cancel();
  for (const QPointer<cTransaction>& transaction : running)
    if (transaction)
      transaction->Cancel();
  running.clear();
  if (hubReply) {
    // abort() makes the reply emit finished. Without the disconnect the handler of AskLibraryHub
    // would run and go on to ChooseFolder after the user has closed the dialog.
    hubReply->disconnect(this);
    hubReply->abort();
    hubReply->deleteLater();
  }
}

// A footprint without a URN has no online state to differ from and counts as not edited here.
// PushChanges tests for the empty URN separately.
bool cCmdManage::FootprintHasLocalEdits() const
{
  return package && !package->GetUrn().isEmpty() && package->IsLocallyModified();
}

// True when the asset being handled is not the library's own 3D package, or when there is none. It
// compares with assetId, so that must be set first: with package3d belonging to asset A and an
// override naming asset B, assetId is B and the result is true.
bool cCmdManage::IsCustomAsset() const
{
  return !package3d || SplitAssetIdFromUrn(package3d->GetUrn()) != assetId;
}

void cCmdManage::StartFlow()
{
  delete progressDialog;
  progressDialog = new cProgressDialog(TR("Managing 3D Model"));
  connect(progressDialog, &QDialog::finished, this, &cCmdManage::ProgressClosed);
  // Reset for the new flow; an earlier pick may have left it true, and the dialog would then never
  // be shown.
  flowEnded = false;
  running.clear();
  if (sequence)
    sequence->deleteLater();
  // Upload adds its steps and connections to this object, so a new flow needs a fresh one;
  // otherwise steps of the last pick would still be in it.
  sequence = new cSequencedTransaction(QString());
  connect(sequence, &cTransaction::Fail, this, &cCmdManage::ErrorEnd);

  // The overrides are read from the object that was picked, even if HandleObject also found a part
  // for a picked element.
  const bool onElement = pickedObject && pickedObject->ToElement();
  const QString customUrn = onElement ? element->GetOverridePackage3dUrn() : (part ? part->GetOverridePackage3dUrn() : QString());
  const QString customFootprint = onElement ? element->GetOverridePackageUrn() : (part ? part->GetOverridePackageUrn() : QString());

  // Nothing has been sent up to here, so a refused login ends the flow without a trace in the
  // drawing.
  if (!cLoginMessageDialog(nullptr).Execute())
    return;
  // With neither a library 3D package nor an override there is nothing to update, so a new one is
  // made even when mode is not 1.
  if (mode == 1 || (!package3d && customUrn.isEmpty())) {
    CreateNew(FootprintHasLocalEdits());
  } else {
    // An override wins over the 3D package from the library. In the other branch package3d cannot
    // be null, because the condition above has sent that case to CreateNew.
    if (!customUrn.isEmpty()) {
      managedUrn = customUrn;
      assetId = SplitAssetIdFromUrn(customUrn);
      footprintUrn = customFootprint;
      locallyModified = (element && element->IsOverrideLocallyModified()) || (part && part->IsOverrideLocallyModified());
    } else {
      managedUrn = package3d->GetUrn();
      assetId = SplitAssetIdFromUrn(managedUrn);
      footprintUrn = package->GetUrn();
      locallyModified = package3d->IsLocallyModified() || FootprintHasLocalEdits();
    }
    DownloadLatest();
  }
  // The first request is already under way when the dialog opens; the later steps run while it is
  // shown.
  ShowProgressIfHidden();
}

// Called after work has been started, possibly with the dialog already open or the flow already
// over; both cases leave it alone.
void cCmdManage::ShowProgressIfHidden()
{
  if (progressDialog && !progressDialog->isVisible() && !flowEnded)
    progressDialog->Execute(QPoint(-1, -1));
}

void cCmdManage::ManagementFinished()
{
  OpenEditor(true);
}

// Shows the web page for assetId, for editing or just inspecting, and then fetches the result into
// the drawing. Closing the page without accepting ends the flow and changes no override.
void cCmdManage::OpenEditor(bool editAllowed)
{
  using namespace ManageCommand;
  progressDialog->SetText(TR("Managing 3D package..."));
  progressDialog->RemoveProgressBar();
  // A second round happens when the page opened another package: inspecting A and opening B there
  // sets assetId to B and shows B in the editor. Saving in that round gives a selected asset and
  // leaves the loop.
  for (;;) {
    const int pageMode = editAllowed ? EditorMode : InspectMode;
    const QUrl address(GetPackageGeneratorAssetUrl(assetId, pageMode, true, -1));
    GoogleAnalytics::Instance().SendEvent(QStringLiteral("package3d"),
                                          editAllowed ? QStringLiteral("edit") : QStringLiteral("inspect"), QString(), 0);
    std::unique_ptr<cMenuPackageWeb> page;
    if (editAllowed)
      page = std::make_unique<cMenuPackageWebWithDescription>(progressDialog, TR("Package Editor"), address);
    else
      page = std::make_unique<cMenuPackageWeb>(progressDialog, TR("Package Inspect"), address,
                                               cDialog::DialogNoOk | cDialog::DialogNoCancel);
    if (!page->Execute(QPoint(-1, -1))) {
      CloseProgress();
      return;
    }
    // A saved asset is what the part gets; a package the page opened is edited next.
    if (!page->GetSelectedAsset().isEmpty()) {
      assetId = SplitAssetIdFromUrn(page->GetSelectedAsset());
      break;
    }
    // Accepted with nothing saved and nothing opened: assetId is kept, and that asset is
    // downloaded as it is.
    if (page->GetOpenedPackageId().isEmpty())
      break;
    assetId = page->GetOpenedPackageId();
    editAllowed = true;
  }
  DownloadAsset();
}

void cCmdManage::DownloadAsset()
{
  progressDialog->SetText(TR("Retrieving 3D package..."));
  progressDialog->RemoveProgressBar();
  if (progressDialog->GetOkButton())
    progressDialog->GetOkButton()->hide();
  auto* download = new cDownloadAsset(assetKind, assetId, -1);
  // AddAsset finds the download through sender(), so it has to be connected to this object's
  // signal. It also deletes the download; the failure and cancel connections below do so for the
  // other endings.
  connect(download, &cTransaction::Success, this, &cCmdManage::AddAsset);
  connect(download, &cNetworkTransaction::FailExtended, this, &cCmdManage::DownloadFailed);
  connect(download, &cNetworkTransaction::FailExtended, download, &QObject::deleteLater);
  connect(download, &cTransaction::Canceled, download, &QObject::deleteLater);
  // Listed in running so that closing the progress dialog cancels it.
  running << download;
  download->Start();
}

void cCmdManage::DownloadFailed(QNetworkReply::NetworkError code, const QString& text)
{
  // Qt reports HTTP status 403 with this code; it gets a text of its own because the server's
  // wording does not tell the user the likely cause.
  if (code == QNetworkReply::ContentAccessDenied)
    ErrorEnd(TR("Access Forbidden \u2013 It's possible that the asset was deleted or the current user lost access "
                "privileges"));
  else
    ErrorEnd(text);
}

// Last step of the flow: finds the footprint of the same name in the downloaded 3D package and
// stores both URNs as overrides. The URNs are copied as strings, since the downloaded drawing is
// gone when this returns.
void cCmdManage::AddAsset()
{
  using namespace ManageCommand;
  auto* download = qobject_cast<cDownloadAsset*>(sender());
  if (!download)
    return;
  const std::unique_ptr<oDrawing> downloaded = ParseDownloadedDrawing(download->GetResult().toString());
  download->deleteLater();
  oDrawing* own = Drawing();
  oPackage3d* online = FirstPackage3d(LibraryOf(downloaded.get()));
  QString onlineFootprintUrn;
  bool found = false;
  if (online && package)
    for (const oPackage* candidate : online->GetPackages())
      if (candidate->GetName() == package->GetName()) {
        onlineFootprintUrn = candidate->GetUrn();
        found = true;
      }
  // Checked before the undo step begins, so a failed download leaves neither changed overrides nor
  // an empty undo step.
  if (!found || !own) {
    // Also a download that is no library or holds no 3D package: the drawing keeps
    // what it had.
    ShowError(TR("Something went wrong, please remove Custom 3D Package or update your Managed 3D Package and try "
                 "again"));
    return;
  }
  own->BeginUndoStep(TR("Manage"));
  if (part) {
    part->SetOverridePackageUrn(onlineFootprintUrn);
    part->SetOverridePackage3dUrn(online->GetUrn());
    // Both URNs have just come from the online asset, so there are no local edits against it any
    // more.
    part->SetOverrideLocallyModified(false);
  } else if (element) {
    element->SetOverridePackageUrn(onlineFootprintUrn);
    element->SetOverridePackage3dUrn(online->GetUrn());
    element->SetOverrideLocallyModified(false);
  }
  // There is nothing left to cancel; the buttons change places and the user closes the dialog with
  // OK.
  if (progressDialog->GetCancelButton())
    progressDialog->GetCancelButton()->hide();
  if (progressDialog->GetOkButton())
    progressDialog->GetOkButton()->show();
  progressDialog->SetText(TR("3D Package successfully added."));
  own->EndUndoStep();
}

// ---- the up-to-date check ----

void cCmdManage::DownloadLatest()
{
  // Start of the check, which takes two requests: the asset itself here, then its library record
  // in LatestDownloaded. AssetListReceived passes both results to CheckIfUpToDate.
  progressDialog->SetText(TR("Checking if up to date."));
  if (progressDialog->GetOkButton())
    progressDialog->GetOkButton()->hide();
  auto* download = new cDownloadAsset(assetKind, assetId, -1);
  connect(download, &cTransaction::Success, this, &cCmdManage::LatestDownloaded);
  connect(download, &cNetworkTransaction::FailExtended, this, &cCmdManage::DownloadFailed);
  running << download;
  cTransactionManager::Instance().Register(QLatin1String(TransactionKey()), download, 0);
}

void cCmdManage::LatestDownloaded()
{
  using namespace ManageCommand;
  auto* download = qobject_cast<cDownloadAsset*>(sender());
  if (!download)
    return;
  // Shared because the second request answers later: the lambda below holds the drawing until
  // then, and the objects compared in CheckIfUpToDate live inside it.
  std::shared_ptr<oDrawing> latest(ParseDownloadedDrawing(download->GetResult().toString()));
  oPackage3d* online = FirstPackage3d(LibraryOf(latest.get()));
  // A download without a 3D package is no library this flow can use either.
  if (!online) {
    ErrorEnd(TR("Latest download not a valid library"));
    return;
  }
  auto* request = new cDownloadAssetList(QStringLiteral("packages"), QStringList{SplitAssetIdFromUrn(online->GetUrn())});
  // The connection names this object as receiver, which is what makes sender() work in
  // AssetListReceived although a lambda stands between.
  connect(request, &cTransaction::Success, this, [this, latest] { AssetListReceived(latest); });
  connect(request, &cNetworkTransaction::FailExtended, this, &cCmdManage::DownloadFailed);
  running << request;
  cTransactionManager::Instance().Register(QLatin1String(TransactionKey()), request, 0);
}

void cCmdManage::AssetListReceived(std::shared_ptr<oDrawing> latest)
{
  auto* request = qobject_cast<cDownloadAssetList*>(sender());
  const QList<tLibraryInfo> records = request ? request->GetRecords() : QList<tLibraryInfo>();
  // Editing is allowed unless the record says otherwise. With hub information present, a member or
  // an owner may edit and someone who is neither may just inspect; an empty list or a record
  // without hub information leaves it allowed.
  bool editAllowed = true;
  if (!records.isEmpty() && records.first().hubInformationPresent && !records.first().userIsMember)
    editAllowed = records.first().userIsOwner;
  CheckIfUpToDate(ManageCommand::LibraryOf(latest.get()), editAllowed);
}

// Compares the local state with the latest download and picks the next step. It relies on
// footprintUrn, assetId and locallyModified as StartFlow set them.
void cCmdManage::CheckIfUpToDate(oLibrary* LatestPackage3dLibrary, bool EditAllowed)
{
  oPackage3d* onlinePackage3d = ManageCommand::FirstPackage3d(LatestPackage3dLibrary);
  oPackage* onlineFootprint = onlinePackage3d ? LatestPackage3dLibrary->FindPackageByUrn(footprintUrn, false) : nullptr;
  bool footprintMissing = false;
  // When the footprint is not in the download, the first one stands in so that the dialogs have
  // something to show. The missing one still counts as a version difference.
  if (!onlineFootprint && onlinePackage3d) {
    onlineFootprint = onlinePackage3d->GetPackages().value(0);
    footprintMissing = true;
  }
  // Nothing to compare with: the flow ends and the drawing keeps what it had.
  if (!onlinePackage3d || !onlineFootprint) {
    ErrorEnd(TR("Latest download not a valid library"));
    return;
  }
  const bool versionsDiffer = footprintMissing || GetUrnVersion(footprintUrn) != GetUrnVersion(onlineFootprint->GetUrn());
  // The order of the tests differs on purpose. For a custom asset a version difference comes
  // first, and plain edits are pushed without asking. For the library's own 3D package local edits
  // come first and the user is asked, even if the versions differ too.
  if (IsCustomAsset()) {
    if (versionsDiffer)
      ErrorDialog(onlinePackage3d, onlineFootprint);
    else if (locallyModified)
      PushChanges();
    else
      OpenEditor(EditAllowed);
  } else {
    if (locallyModified)
      UpdateRequiredDialog(onlinePackage3d, onlineFootprint);
    else if (versionsDiffer)
      OutOfSyncDialog(onlinePackage3d, onlineFootprint);
    else
      OpenEditor(EditAllowed);
  }
}

// Builds the local and online columns for the dialogs. The online objects must not be null, while
// a missing local one just gives an empty name. The viewer has no parent yet; adding it to a
// dialog's layout makes the dialog its owner.
QWidget* cCmdManage::MakeViewer(oPackage3d* onlinePackage3d, oPackage* onlineFootprint, bool footprintsOnly,
                                bool errorCase)
{
  using namespace ManageCommand;
  auto* viewer = new cObjectViewerArray(nullptr, true);
  if (footprintsOnly) {
    AddObjectColumn(viewer, package, QStringLiteral("Local Footprint: %1").arg(NameOf(package)),
                    QStringLiteral("Local Footprint"));
    AddObjectColumn(viewer, onlineFootprint, QStringLiteral("Online Footprint: %1").arg(NameOf(onlineFootprint)),
                    QStringLiteral("Online Footprint"));
    return viewer;
  }
  // In the error case the local 3D package is labelled with the footprint's name, because
  // package3d is then not the custom asset in question and may be null.
  AddThumbnailAndObjectColumn(viewer, package, QStringLiteral("Local Footprint: %1").arg(NameOf(package)),
                              package ? package->GetUrn() : QString(), managedUrn,
                              QStringLiteral("Local 3D Package: %1").arg(errorCase ? NameOf(package) : NameOf(package3d)),
                              managedUrn);
  AddThumbnailAndObjectColumn(viewer, onlineFootprint,
                              QStringLiteral("Online Footprint: %1").arg(NameOf(onlineFootprint)),
                              onlineFootprint->GetUrn(), onlinePackage3d->GetUrn(),
                              QStringLiteral("Online 3D Package: %1").arg(NameOf(onlinePackage3d)),
                              onlinePackage3d->GetUrn());
  return viewer;
}

void cCmdManage::UpdateRequiredDialog(oPackage3d* onlinePackage3d, oPackage* onlineFootprint)
{
  UpdateDialog dialog(QStringLiteral("Update Required"), QStringLiteral("Push Changes"),
                      QStringLiteral("Add Custom 3D Package"));
  dialog.SetMessage(QStringLiteral("Would you like to push your changes or create a new Custom 3D Package for this "
                                   "board? (Pushed changes will retain online 3D Package)"));
  // Equal URNs mean the 3D package itself is the same on both sides, so comparing the footprints
  // is enough.
  dialog.GetContentLayout()->addWidget(
    MakeViewer(onlinePackage3d, onlineFootprint, managedUrn == onlinePackage3d->GetUrn(), false));
  const int chosen = dialog.ExecuteForAction();
  if (chosen == 1) {
    PushChanges();
  } else if (chosen == 2) {
    // Worked out anew instead of using locallyModified, which also counts edits of the library's
    // 3D package alone. CreateNew uses the flag to decide whether the footprint copy loses its
    // URN.
    const bool edits = (element && element->IsOverrideLocallyModified()) || (part && part->IsOverrideLocallyModified()) ||
                       FootprintHasLocalEdits();
    CreateNew(edits);
  } else {
    CloseProgress();
  }
}

void cCmdManage::OutOfSyncDialog(oPackage3d* onlinePackage3d, oPackage* onlineFootprint)
{
  UpdateDialog dialog(QStringLiteral("Out of Sync"), QStringLiteral("Add Custom 3D Package"),
                      QStringLiteral("Open Library"));
  dialog.SetMessage(QStringLiteral("Your Local 3D Package is out of sync.  Would you like to update your 3D Package in "
                                   "your library or create a new Custom 3D Package for this board?"));
  dialog.GetContentLayout()->addWidget(MakeViewer(onlinePackage3d, onlineFootprint, false, false));
  const int chosen = dialog.ExecuteForAction();
  // Passing true drops the footprint's URN in the new asset whether or not it was edited, as the
  // local version no longer matches the online one.
  if (chosen == 1)
    CreateNew(true);
  else if (chosen == 2)
    OpenLibrary();
  else
    CloseProgress();
}

// Reached for a custom asset whose online footprint is missing or has another version. Nothing is
// pushed from here: the choice is a new asset or leaving things as they are.
void cCmdManage::ErrorDialog(oPackage3d* onlinePackage3d, oPackage* onlineFootprint)
{
  UpdateDialog dialog(QStringLiteral("Error"), QStringLiteral("New Custom 3D Package"), QString());
  dialog.SetMessage(QStringLiteral(
    "Your Custom 3D Package online currently uses a different footprint. You may either add the Custom 3D Package "
    "from the web to a library of your choice or create a new Custom 3D Package (current 3D Model will be lost)"));
  dialog.GetContentLayout()->addWidget(MakeViewer(onlinePackage3d, onlineFootprint, false, true));
  const int chosen = dialog.ExecuteForAction();
  if (chosen == 1)
    CreateNew(true);
  else
    CloseProgress();
}

void cCmdManage::OpenLibrary()
{
  // The 3D flow ends here; what follows just sends the user to the library editor.
  CloseProgress();
  oLibrary* library = nullptr;
  if (part) {
    oDevice* device = part->GetDevice();
    oDeviceSet* set = device ? device->GetDeviceSet() : nullptr;
    library = set ? GetOwnerLibrary(set) : nullptr;
  } else if (package) {
    library = package->GetLibrary();
  }
  oDrawing* own = Drawing();
  cFileLocation location;
  QString report;
  if (!library || !own || !ObjectMenuDetail::LocateLibrary(*library, own, location, report))
    return;
  const QString path = location.IsManaged() ? GetLocationFilePath(location) : location.GetFilePath();
  // A trial load: the drawing is dropped again on return and just shows that the file really holds
  // a library before an open command is queued.
  const std::unique_ptr<oDrawing> loaded(LoadDrawingFile(path, location, false, true));
  if (!loaded || !loaded->GetContentLibrary() || !GetQueue())
    return;
  // A managed library is opened by its URN if it has one, otherwise by the path of its file; a
  // local library goes by path.
  const QString target = location.IsManaged() && !location.GetUrn().isEmpty() ? location.GetUrn() : path;
  QueueCommand(*GetQueue(), new cEvent(evCommandText, QStringLiteral("open %1; ").arg(QuoteForScript(target))), false);
}

// ---- publishing ----

void cCmdManage::CreateNew(bool footprintHasLocalEdits)
{
  progressDialog->SetText(TR("Creating new 3D package..."));
  if (progressDialog->GetOkButton())
    progressDialog->GetOkButton()->hide();
  // A library that exists just in memory to carry the footprint. Its text is taken before it is
  // destroyed at the end of the function.
  const std::unique_ptr<oDrawing> throwAway(CreateNewDrawing(QStringLiteral("throwAway.lbr"), dkLibrary, true));
  oLibrary* library = ManageCommand::LibraryOf(throwAway.get());
  tUpdateOptions options;
  options.SetInteractive(true);
  bool kept = false;
  oPackage* copy = library ? library->MapPackage(package, options, &kept) : nullptr;
  // An edited footprint is no longer what its URN names online, so the copy goes up without one.
  // The footprint in the drawing keeps its URN.
  if (copy && footprintHasLocalEdits)
    copy->SetUrn(QString());
  // The empty id is the sign for Upload to create an asset first.
  assetId.clear();
  Publish(package->GetName(), throwAway->WriteString().toUtf8());
}

// Uploads the local state as a new state of the existing asset. assetId stays set, so Upload adds
// no create step.
void cCmdManage::PushChanges()
{
  progressDialog->SetText(TR("Pushing Changes..."));
  if (progressDialog->GetOkButton())
    progressDialog->GetOkButton()->hide();
  const std::unique_ptr<oDrawing> throwAway(CreateNewDrawing(QStringLiteral("throwAway.lbr"), dkLibrary, true));
  oLibrary* library = ManageCommand::LibraryOf(throwAway.get());
  QString name;
  if (package3d) {
    oPackage3d* copy = library->MapPackage3d(package3d, 0, 1, nullptr);
    if (copy) {
      copy->SetLocallyModified(true);
      copy->SetUrn(managedUrn);
      name = copy->GetName();
    }
    // The footprint copy goes up in one of three ways. Without a URN, or with one of another asset
    // than footprintUrn in a custom package, it takes footprintUrn and is marked modified. With
    // the same asset but local edits in a custom package it loses its URN. Otherwise it stays as
    // mapped. Example: footprint of asset G, override footprint of asset F, custom package: the
    // copy gets the URN of F.
    const bool differentAsset = SplitAssetIdFromUrn(package->GetUrn()) != SplitAssetIdFromUrn(footprintUrn);
    const bool replaceFootprintUrn = package->GetUrn().isEmpty() || (differentAsset && IsCustomAsset());
    if (oPackage* footprint = library->FindPackage(package->GetName())) {
      if (replaceFootprintUrn) {
        footprint->SetUrn(footprintUrn);
        footprint->SetLocallyModified(true);
      } else if (!differentAsset && FootprintHasLocalEdits() && IsCustomAsset()) {
        footprint->SetUrn(QString());
      }
    }
  } else {
    // A 3D package of its own for the footprint alone, which the library copies.
    oPackage3d temporary;
    // URN and flag are changed on a duplicate, so the footprint in the drawing's library is not
    // touched by the upload.
    std::unique_ptr<oAny> footprintCopy(package->DuplicateTree());
    oPackage* footprint = footprintCopy->ToPackage();
    footprint->SetLocallyModified(locallyModified);
    footprint->SetUrn(footprintUrn);
    // Edits can also be recorded in the URN itself, so this may raise the flag even when
    // locallyModified was false.
    if (UrnHasLocalEdits(footprintUrn))
      footprint->SetLocallyModified(true);
    temporary.SetPackages({footprint});
    temporary.SetHasInstances(true);
    if (oPackage3d* copy = library->MapPackage3d(&temporary, 0, 1, nullptr)) {
      copy->SetName(package->GetName());
      copy->SetUrn(managedUrn);
      name = copy->GetName();
    }
  }
  // The folder matters just for creating an asset, which does not happen here, so -1 is never used
  // as a folder.
  Upload(name, throwAway->WriteString().toUtf8(), -1);
  ShowProgressIfHidden();
}

// Finds the folder for a new asset: the one of the footprint's library if it is known and the user
// may edit it, otherwise one the user chooses. A library without a URN goes straight to the
// choice.
void cCmdManage::Publish(const QString& name, const QByteArray& data)
{
  const oLibrary* library = package->GetLibrary();
  const QString urn = library ? library->GetLibraryRef().GetUrn() : QString();
  if (urn.isEmpty()) {
    ChooseFolder(name, data);
    return;
  }
  // A library URN may come without a version.
  const QString libraryId = SplitAssetIdFromUrn(urn).isEmpty() ? GetLibraryIdFromUrn(urn) : SplitAssetIdFromUrn(urn);
  const QList<cLibraryUniqueIdentifier> entries = FindLibrariesByUrn(urn, true);
  // -2 means that the folder is not known locally; the server is asked then.
  const int folder = entries.isEmpty() ? -2 : GetLibraryHubId(entries.first());
  if (folder == -2)
    AskLibraryHub(name, data, libraryId);
  else if (UserMayEditManagedFolder(QString::number(folder)))
    Upload(name, data, folder);
  else
    ChooseFolder(name, data);
}

// Asks the server for the library's folder. An error, a status other than 200, an unreadable body
// or missing rights all end in ChooseFolder, so the upload still has a way on.
void cCmdManage::AskLibraryHub(const QString& name, const QByteArray& data, const QString& libraryAssetId)
{
  QNetworkReply* reply = cContentServer::Instance().GetLibrary(libraryAssetId);
  hubReply = reply;
  connect(reply, &QNetworkReply::finished, this, [this, reply, name, data] {
    // Cleared first, so that neither ProgressClosed nor the destructor deals with a reply that has
    // already finished.
    hubReply = nullptr;
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status == 200 && reply->error() == QNetworkReply::NoError) {
      const QJsonDocument body = QJsonDocument::fromJson(reply->readAll());
      tLibraryInfo record;
      if (body.isObject())
        ReadLibraryInfo(body.object(), record);
      if (record.hubInformationPresent && (record.userIsOwner || record.userIsMember)) {
        Upload(name, data, record.hub);
        return;
      }
    }
    ChooseFolder(name, data);
  });
}

void cCmdManage::ChooseFolder(const QString& name, const QByteArray& data)
{
  auto* update = new cUpdateManagedFolderInformation();
  running << update;
  connect(update, &cTransaction::Fail, this, [this, update](const QString& text) {
    update->deleteLater();
    ErrorEnd(TR("Error while receiving Managed Folder list (%1). Please contact Kelvo support at ").arg(text) +
             QLatin1String(ManageCommand::SupportAddress));
  });
  connect(update, &cTransaction::Canceled, update, &QObject::deleteLater);
  connect(update, &cTransaction::Success, this, [this, update, name, data] {
    update->deleteLater();
    const QVariantMap folders = update->GetResult().toMap();
    // With a single folder there is nothing to ask.
    if (folders.size() == 1) {
      Upload(name, data, folders.firstKey().toInt());
      return;
    }
    cDialog dialog(progressDialog, TR("Managed Folder Selection"));
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(TR("Managed Folder"), &dialog));
    auto* choice = new QComboBox(&dialog);
    QList<QPair<QString, QString>> entries;
    for (auto it = folders.begin(); it != folders.end(); ++it)
      entries << qMakePair(it.value().toString(), it.key());
    // The map is ordered by its keys, the folder ids as text, so "10" comes before "9". Sorting by
    // display name gives the user a readable list, and equal names keep the key order.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const QPair<QString, QString>& a, const QPair<QString, QString>& b) { return a.first < b.first; });
    for (const auto& entry : entries)
      choice->addItem(entry.first, entry.second);
    row->addWidget(choice, 1);
    dialog.GetContentLayout()->addLayout(row);
    // Nothing to choose: nothing may be uploaded to a folder that does not exist.
    if (dialog.GetOkButton())
      dialog.GetOkButton()->setEnabled(choice->count() > 0);
    if (dialog.Execute(QPoint(-1, -1)) && choice->currentIndex() >= 0)
      Upload(name, data, choice->currentData().toString().toInt());
    else
      CloseProgress();
  });
  update->Start();
}

// Runs create (if needed), upload and status check one after the other. The folder is used by the
// create step alone.
void cCmdManage::Upload(const QString& name, const QByteArray& data, int folder)
{
  progressDialog->SetProgress(0);
  if (QProgressBar* bar = progressDialog->GetProgressBar())
    bar->setRange(0, 100);
  auto* uploadStep = new cManageAsset(assetKind, assetId, name + QStringLiteral(".lbr"), data);
  uploadStep->SetEndProgress(10);
  auto* statusStep = new cManageAssetStatusCheck(assetKind, assetId);
  statusStep->SetStartProgress(10);
  statusStep->SetEndProgress(100);
  // The two later steps were built with the empty id. They get the real one when the create step
  // succeeds, which the sequence brings about before it starts them; assetId keeps it for
  // OpenEditor.
  if (assetId.isEmpty()) {
    auto* createStep = new cCreateAsset(assetKind, QString::number(folder), name);
    createStep->SetEndProgress(0);
    connect(createStep, &cTransaction::Success, this, [this, createStep, uploadStep, statusStep] {
      const QString id = createStep->GetResult().toString();
      uploadStep->SetAssetId(id);
      statusStep->SetAssetId(id);
      assetId = id;
    });
    sequence->Add(createStep);
  }
  sequence->Add(uploadStep);
  sequence->Add(statusStep);
  connect(sequence, &cTransaction::Success, this, &cCmdManage::ManagementFinished);
  connect(sequence, &cTransaction::Step, this, [this](int n) {
    // Integer arithmetic maps the step value to at most 80 for 100: n = 0 gives 10 / 100 = 0, n =
    // 50 gives 4010 / 100 = 40 and n = 100 gives 8010 / 100 = 80.
    if (progressDialog)
      progressDialog->SetProgress((80 * n + 10) / 100);
  });
  connect(uploadStep, &cTransaction::Success, this, [this] {
    progressDialog->SetProgress(10);
    progressDialog->SetText(TR("Processing %1...").arg(GetAssetTypeDisplayName(assetKind)));
  });
  sequence->Start();
}

// Runs the flow in mode 1 for one object without a pick. The command lives on the stack, so the
// asynchronous steps last just as long as HandleObject stays in the modal progress dialog; after
// that the destructor cancels what is left.
void RunCustom3dCommand(oDrawing* drawing, oAny* object)
{
  if (!drawing || !object)
    return;
  cCmdManage command(1);
  command.SetDrawing(drawing);
  command.Start();
  command.HandleObject(object);
}
