#include "library/web3dpackage.h"

#include "editor/editorwindow.h"
#include "editor/windowfiles.h"
#include "kelvoassert.h"
#include "library/lbrtoc.h"
#include "library/packageweb.h"
#include "messages.h"
#include "model/drawfile.h"
#include "model/o_drawin.h"
#include "model/o_librar.h"
#include "model/o_macro.h"
#include "model/o_package3d.h"
#include "urns.h"
#include "webapi/contentserver.h"
#include "webapi/googleanalytics.h"
#include "webapi/libraryservice.h"

#include <QDesktopServices>
#include <QNetworkReply>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <memory>

namespace Web3dPackage {

constexpr int ViewMode = 2;
constexpr int EditMode = 3;

void SendPackage3dEvent(const char* action)
{
  GoogleAnalytics::Instance().SendEvent(QStringLiteral("package3d"), QLatin1String(action), QString(), 0);
}

bool ReferencesEditedManagedFootprint(const oPackage3d* package3d)
{
  for (const oPackage* package : package3d->GetPackages())
    if (!package->GetUrn().isEmpty() && package->IsLocallyModified())
      return true;
  return false;
}

QUrl PageOf(const QString& assetId, int mode, int hub)
{
  return QUrl(GetPackageGeneratorAssetUrl(assetId, mode, false, hub));
}

// The page of a package the first page asked to open: edited in a dialog of its own,
// and what it saved goes into the edited library.
void OpenRequestedPackage(const cMenuPackageWeb& first)
{
  SendPackage3dEvent("forked");
  cMenuPackageWeb opened(nullptr, first.GetOpenedPackageTitle(), PageOf(first.GetOpenedPackageId(), EditMode, -1), 0);
  if (opened.Execute(QPoint(-1, -1)))
    AddAssetToLibraryEditor(opened.GetSelectedAsset());
}

void ReplaceAndEdit(oPackage3d* package3d, const cMenuPackageWeb& page)
{
  SendPackage3dEvent("forked public package");
  ReplacePackage3d(package3d, BuildUrn(QStringLiteral("package"), page.GetReplacementPackageId(), 1));
  EditPackage3d(package3d);
}

// The window that shows the drawing, where the download's dialog goes.
QWidget* WindowOfDrawing(const oDrawing* drawing)
{
  if (!drawing || drawing->GetFilePath().isEmpty())
    return nullptr;
  return FindWindowForFile(drawing->GetFilePath(), false);
}

} // namespace Web3dPackage

int GetPackage3dHubId(const oPackage3d* package3d)
{
  const oLibrary* library = package3d ? GetOwnerLibrary(package3d) : nullptr;
  if (!library)
    return -1;
  const oDrawing* drawing = library->GetOwnerDrawing();
  return GetLibraryHubId(drawing ? drawing->GetLibraryLocation() : library->GetFileLocation());
}

void EditPackage3d(oPackage3d* package3d)
{
  using namespace Web3dPackage;
  if (!package3d)
    return;
  if (ReferencesEditedManagedFootprint(package3d)) {
    ShowError(TR("This 3D package references a footprint with local edits. Please create a new version of this "
                 "managed library before editing the 3D package."));
    return;
  }
  const QUrl address = PageOf(SplitAssetIdFromUrn(package3d->GetUrn()), EditMode, GetPackage3dHubId(package3d));
  SendPackage3dEvent("edit");
  cMenuPackageWebWithDescription page(nullptr, TR("Editing package %1").arg(package3d->GetName()), address);
  if (!page.Execute(QPoint(-1, -1)))
    return;
  if (!page.GetOpenedPackageId().isEmpty())
    OpenRequestedPackage(page);
  else if (!page.GetReplacementPackageId().isEmpty())
    ReplaceAndEdit(package3d, page);
  else
    AddAssetToLibraryEditor(page.GetSelectedAsset());
}

void ViewPackage3d(oPackage3d* package3d)
{
  using namespace Web3dPackage;
  if (!package3d)
    return;
  const QUrl address = PageOf(SplitAssetIdFromUrn(package3d->GetUrn()), ViewMode, GetPackage3dHubId(package3d));
  cMenuPackageWeb page(nullptr, package3d->GetName(), address, cDialog::DialogNoOk | cDialog::DialogNoCancel);
  if (!page.Execute(QPoint(-1, -1)))
    return;
  // The other order than editing's: a replacement wins over a package to open.
  if (!page.GetReplacementPackageId().isEmpty())
    ReplaceAndEdit(package3d, page);
  else if (!page.GetOpenedPackageId().isEmpty())
    OpenRequestedPackage(page);
}

void ReplacePackage3d(oPackage3d* package3d, const QString& urn)
{
  QPointer<QNetworkReply> reply = cContentServer::Instance().ExportPackage(SplitAssetIdFromUrn(urn), GetUrnVersion(urn));
  cLoadingDialog loading(Web3dPackage::WindowOfDrawing(package3d->GetOwnerDrawing()),
                         QStringLiteral("Replacing 3D package..."));
  // The reply may end before the dialog is shown; its end is handled once, either way.
  bool handled = false;
  auto finish = [&handled, &loading, reply, urn, package3d] {
    if (handled || !reply)
      return;
    handled = true;
    FinishPackage3dReplacement(reply, urn, package3d);
    loading.accept();
  };
  QObject::connect(reply, &QNetworkReply::finished, &loading, finish);
  if (!reply->isFinished())
    if (!loading.Execute(QPoint(-1, -1)) && reply && !handled)
      reply->abort();
  finish();
  if (reply)
    reply->deleteLater();
}

void FinishPackage3dReplacement(QNetworkReply* reply, const QString& urn, oPackage3d* package3d)
{
  if (reply->error() != QNetworkReply::NoError) {
    ShowError(TR("Error retrieving package '%1': %2").arg(urn, reply->errorString()));
    return;
  }
  QString report;
  std::unique_ptr<oDrawing> downloaded(
    LoadDrawingFromXml(QStringLiteral("library.lbr"), QString::fromUtf8(reply->readAll()), &report));
  if (!downloaded) {
    ShowError(TR("Error opening 3D package file."));
    return;
  }
  oLibrary* library = downloaded->GetLibrary();
  oPackage3d* fetched = library ? library->FindPackage3dByUrn(urn, true) : nullptr;
  oLibrary* owner = GetOwnerLibrary(package3d);
  oDrawing* drawing = package3d->GetOwnerDrawing();
  if (!fetched || !owner || !drawing) {
    ShowError(TR("Error fetching newly created 3D package from web."));
    return;
  }
  drawing->BeginUndoStep(TR("replacing 3D package"));
  ModifyObjectUndoable(package3d, [package3d, urn] { package3d->SetUrn(urn); });
  owner->MapPackage3d(fetched, 0, 1, nullptr);
  drawing->EndUndoStep();
}

void AddAssetToLibraryEditor(const QString& urn)
{
  if (auto* library = qobject_cast<cEditorWindow*>(FindWindowForFile(QStringLiteral(".lbr"), false)))
    library->QueueCommandWithName(cmdCopy, urn);
}

void OpenPackage3dPage(const QString& urn, const QString& name)
{
  QDesktopServices::openUrl(QUrl::fromUserInput(GetPackagePageUrl(SplitAssetIdFromUrn(urn), name)));
}
