/*
 * Follows a library's assets on the library service in two ways that share no state. The monitor
 * takes a snapshot of the cloud asset ids, sends it batch by batch through the transaction manager
 * and emits each answer. The update manager downloads an asset's export, loads it as a drawing and
 * puts the matching object into its own drawing's library. A finished or cancelled download ends
 * in Finish, whose AssetUpdated or AssetUpdateFailed signal drives a cycle on to NextStep. Finish
 * therefore updates currentReply and runningNames before it emits, since the next request may
 * start inside the signal.
 */
#include "operations/async/libraryassets.h"
#include "webapi/loginwindow.h"

#include "Document/Document.h"
#include "Document/DocumentManager.h"
#include "filelocation.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/o_device.h"
#include "model/o_drawin.h"
#include "model/o_librar.h"
#include "model/o_libraryasset.h"
#include "webapi/libraryservice.h"
#include "webapi/contentserver.h"
#include "model/drawfile.h"
#include "model/o_macro.h"
#include "model/o_package3d.h"
#include "model/o_symbol.h"
#include "operations/async/transactionmanager.h"
#include "urns.h"

#include <QNetworkReply>
#include <QPair>
#include <QUrlQuery>

#include <memory>

namespace LibraryAssets {

const int RepeatMilliseconds = 30000;

} // namespace LibraryAssets

using namespace LibraryAssets;

// Gives -1 for a null asset and for an object that is neither a 3D package nor a library asset.
int GetAssetVersion(const oAny* asset)
{
  if (!asset)
    return -1;
  // The cast is needed because ToPackage3d is called on a non-const object; the package is only
  // read.
  if (const oPackage3d* package3d = const_cast<oAny*>(asset)->ToPackage3d())
    return GetUrnVersion(package3d->GetUrn());
  if (const auto* libraryAsset = dynamic_cast<const oLibraryAsset*>(asset))
    return libraryAsset->GetVersionNumber();
  return -1;
}

// ---- LibraryAssetMonitor ----

int LibraryAssetMonitor::PauseMs = RepeatMilliseconds;

LibraryAssetMonitor::LibraryAssetMonitor(QObject* parent, oLibrary* library)
    : QObject(parent), library(library)
{
}

LibraryAssetMonitor::~LibraryAssetMonitor()
{
  // A request in flight is ended, so that the monitors of other windows queued behind it
  // under the same key do not wait for an answer nobody reads.
  if (running && cTransactionManager::Instance().GetFirst(QLatin1String(TransactionKey)) == running)
    running->Cancel();
}

void LibraryAssetMonitor::CollectAssetIds()
{
  assetIds.clear();
  if (!library)
    return;
  // Generic because the four lists hold different types. Objects without a URN are skipped: they
  // have no id to ask for.
  const auto add = [this](const auto& objects, const char* kind) {
    for (const auto* object : objects)
      if (!object->GetUrn().isEmpty())
        assetIds.append(qMakePair(SplitAssetIdFromUrn(object->GetUrn()), QString::fromLatin1(kind)));
  };
  add(library->GetSymbols(), "symbol");
  add(library->GetPackages(), "footprint");
  add(library->GetPackages3d(), "package");
  add(library->GetDeviceSets(), "component");
}

void LibraryAssetMonitor::NextBatch(QList<QPair<QString, QString>>& batch)
{
  // A cursor of 0 marks the start of a pass. Only then are the ids collected, so the batches of
  // one pass index the same snapshot even if the library changes meanwhile.
  if (cursor == 0)
    CollectAssetIds();
  const int end = qMin(cursor + batchSize, assetIds.size());
  for (int i = cursor; i < end; ++i)
    batch.append(assetIds[i]);
  // With 250 assets the batches are 0-99, 100-199 and 200-249, and the cursor goes 100, 200, 0.
  // With exactly 100 it returns to 0 at once, so no empty batch ends the pass.
  cursor = end >= assetIds.size() ? 0 : end;
}

void LibraryAssetMonitor::Start()
{
  Check();
}

void LibraryAssetMonitor::CheckLater()
{
  // On the monitor, so the wait dies with it.
  QTimer::singleShot(PauseMs, this, &LibraryAssetMonitor::Check);
}

void LibraryAssetMonitor::Check()
{
  QList<QPair<QString, QString>> batch;
  NextBatch(batch);
  // Empty only when the library has no cloud assets or is null; the next look collects again.
  if (batch.isEmpty()) {
    CheckLater();
    return;
  }
  // The service takes (kind, id) pairs.
  QList<QPair<QString, QString>> pairs;
  for (const auto& entry : batch)
    pairs.append(qMakePair(entry.second, entry.first));
  auto* request = new cDownloadAssetList(pairs);
  running = request;
  connect(request, &cTransaction::Success, this, &LibraryAssetMonitor::GetJsonFinished);
  // NextBatch has already moved the cursor, so after the pause the following batch is sent; the
  // failed one is asked for again in the next pass.
  connect(request, &cTransaction::Fail, this, [this] { CheckLater(); });
  cTransactionManager::Instance().Register(QLatin1String(TransactionKey), request, 0);
}

void LibraryAssetMonitor::GetJsonFinished()
{
  // The records are read from the sending request, so a direct call, which has no sender, does
  // nothing.
  auto* request = qobject_cast<cDownloadAssetList*>(sender());
  if (!request)
    return;
  emit LibraryAssetData(request->GetRecords());
  // A cursor other than 0 means the pass has batches left, and the next one goes out without a
  // pause.
  if (cursor != 0)
    Check();
  else
    CheckLater();
}

// ---- cAssetUpdateManager ----

namespace LibraryAssets {

// The library service's collection of each kind of the cycle.
QString CollectionOf(int kind)
{
  // The default serves akDeviceSets, which the service calls components. These names are plural,
  // unlike the kinds the monitor sends.
  switch (kind) {
  case cAssetUpdateManager::akSymbols:
    return QStringLiteral("symbols");
  case cAssetUpdateManager::akFootprints:
    return QStringLiteral("footprints");
  case cAssetUpdateManager::akPackages3d:
    return QStringLiteral("packages");
  default:
    return QStringLiteral("components");
  }
}

const char* const DrawingProperty = "Drawing";
const char* const HandledProperty = "Handled";

} // namespace LibraryAssets

cAssetUpdateManager::cAssetUpdateManager(QObject* parent) : QObject(parent) {}

cAssetUpdateManager::~cAssetUpdateManager()
{
  // Nobody is left to hear the answers.
  for (const QMetaObject::Connection& connection : cycleConnections)
    disconnect(connection);
  if (QNetworkReply* reply = currentReply) {
    currentReply = nullptr;
    // Must come before the abort, which can emit finished at once and would run Finish on an
    // object being destroyed.
    disconnect(reply, nullptr, this, nullptr);
    reply->abort();
    reply->deleteLater();
  }
}

void cAssetUpdateManager::SetDrawing(oDrawing* newDrawing)
{
  // The cancel runs while the old drawing is still set, so Finish reports an abort and not a
  // change of drawing. Setting the same drawing again leaves its updates running.
  if (newDrawing != drawing && (IsUpdating() || !runningNames.isEmpty())) {
    CancelRunningUpdates();
    // The cancel was of the old drawing's updates; those of the new one are not
    // cancelled before they start.
    cancelRequested = false;
  }
  drawing = newDrawing;
}

bool cAssetUpdateManager::IsUpdating() const
{
  // Checked besides the lists because the last asset of a cycle has left its list while its
  // download still runs.
  if (currentReply)
    return true;
  for (const QList<oAny*>& list : pendingAssets)
    if (!list.isEmpty())
      return true;
  return false;
}

bool cAssetUpdateManager::CanStart(const QString& name)
{
  const bool online = cLoginMessageDialog(nullptr).Execute();
  // Names of all kinds share one set: while a footprint "R" is being updated, a symbol "R" is
  // refused with "Transaction pending". Finish or a cancel frees the name.
  if (online && !runningNames.contains(name)) {
    runningNames.insert(name);
    return true;
  }
  const QString reason = online ? TR("Transaction pending") : TR("User offline");
  emit NotifyUpdateInformation(TR("Update of %1 cannot be executed (%2)").arg(name, reason));
  emit AssetUpdateFailed(name);
  return false;
}

void cAssetUpdateManager::UpdateOne(oSymbol* symbol)
{
  if (symbol)
    Request(akSymbols, symbol->GetUrn(), symbol->GetName(), symbol->GetLatestVersion(), symbol->GetVersionNumber());
}

void cAssetUpdateManager::UpdateOne(oPackage* package)
{
  if (package)
    Request(akFootprints, package->GetUrn(), package->GetName(), package->GetLatestVersion(),
            package->GetVersionNumber());
}

void cAssetUpdateManager::UpdateOne(oPackage3d* package3d)
{
  if (package3d)
    Request(akPackages3d, package3d->GetUrn(), package3d->GetName(), package3d->GetLatestVersion(),
            GetUrnVersion(package3d->GetUrn()));
}

void cAssetUpdateManager::UpdateOne(oDeviceSet* deviceSet)
{
  if (deviceSet)
    Request(akDeviceSets, deviceSet->GetUrn(), deviceSet->GetName(), deviceSet->GetLatestVersion(),
            deviceSet->GetVersionNumber());
}

void cAssetUpdateManager::Request(int kind, const QString& urn, const QString& name, int version, int current)
{
  if (!CanStart(name))
    return;
  // The current version is only recorded here for GetRequestedAssets; the export is asked for in
  // the target version.
  requested << tRequested{urn, current};
  QNetworkReply* reply = cContentServer::Instance().ExportResource(CollectionOf(kind), SplitAssetIdFromUrn(urn), version);
  currentReply = reply;
  connect(reply, &QNetworkReply::finished, this, &cAssetUpdateManager::DownloadLibraryAssetFinished);
  // Finish gets nothing but the reply, so whatever it needs to know of the request travels as
  // properties.
  reply->setProperty("Name", name);
  reply->setProperty("Urn", urn);
  // Stored as a number because it is only compared in Finish, never followed: the drawing may be
  // deleted by then.
  reply->setProperty(DrawingProperty, QVariant::fromValue(reinterpret_cast<quintptr>(drawing)));
  emit NotifyUpdateInformation(TR("Updating %1...").arg(name));
}

void cAssetUpdateManager::StartUpdate(const QHash<int, QList<oAny*>>& assets)
{
  failedUrns.clear();
  requested.clear();
  // Set before the test below, because IsUpdating looks into these lists.
  pendingAssets = assets;
  cancelRequested = false;
  if (!IsUpdating()) {
    pendingAssets.clear();
    emit NotifyUpdateInformation(TR("All assets are updated!"));
    return;
  }
  // A cycle started during another would otherwise stay connected twice, and each report would
  // take two assets.
  for (const QMetaObject::Connection& connection : cycleConnections)
    disconnect(connection);
  // Direct: the next asset starts inside the report of the previous one.
  cycleConnections = {connect(this, &cAssetUpdateManager::AssetUpdateFailed, this, &cAssetUpdateManager::NextStep,
                              Qt::DirectConnection),
                      connect(this, &cAssetUpdateManager::AssetUpdated, this, &cAssetUpdateManager::NextStep,
                              Qt::DirectConnection)};
  NextStep();
}

void cAssetUpdateManager::NextStep()
{
  // kindState keeps its value between calls. With two symbols and one device set, the first two
  // calls take the symbols, the third skips two kinds and takes the device set, and the fourth
  // ends the cycle.
  for (; kindState <= uint32_t(akDeviceSets); ++kindState) {
    QList<oAny*>& list = pendingAssets[int(kindState)];
    if (list.isEmpty())
      continue;
    // Taken out before its update starts: a refused start emits AssetUpdateFailed, which re-enters
    // NextStep and may clear pendingAssets. The reference into it must not be used after that,
    // hence the return below.
    oAny* asset = list.takeFirst();
    if (oSymbol* symbol = asset->ToSymbol())
      UpdateOne(symbol);
    else if (oPackage* package = asset->ToPackage())
      UpdateOne(package);
    else if (oPackage3d* package3d = asset->ToPackage3d())
      UpdateOne(package3d);
    else if (oDeviceSet* deviceSet = asset->ToDeviceSet())
      UpdateOne(deviceSet);
    else
      NextStep();
    return;
  }
  // Everything is reset before the final signal, so that a listener can start a new cycle from it.
  kindState = 0;
  cancelRequested = false;
  pendingAssets.clear();
  for (const QMetaObject::Connection& connection : cycleConnections)
    disconnect(connection);
  cycleConnections.clear();
  emit AssetListUpdateFinished();
}

void cAssetUpdateManager::CancelRunningUpdates()
{
  cancelRequested = true;
  // Emptied before the abort, whose report runs NextStep in a cycle; that step must find nothing
  // left to start.
  pendingAssets.clear();
  if (QNetworkReply* reply = currentReply) {
    reply->abort();
    // An abort that did not report at once is answered here.
    Finish(reply);
    currentReply = nullptr;
  }
  runningNames.clear();
}

void cAssetUpdateManager::DownloadLibraryAssetFinished()
{
  if (auto* reply = qobject_cast<QNetworkReply*>(sender()))
    Finish(reply);
}

void cAssetUpdateManager::Failed(const QString& name, const QString& urn)
{
  emit NotifyUpdateInformation(TR("Error updating %1. Please try again.").arg(name));
  // Recorded before the signal, which may end the cycle and let listeners read the failed URNs.
  failedUrns << urn;
  emit AssetUpdateFailed(name);
}

void cAssetUpdateManager::Finish(QNetworkReply* reply)
{
  if (reply->property(HandledProperty).toBool())
    return;
  // A cancel can arrive here twice, through the finished signal and by direct call; the mark lets
  // only the first one report.
  reply->setProperty(HandledProperty, true);
  if (reply == currentReply)
    currentReply = nullptr;
  reply->deleteLater();
  const QString name = reply->property("Name").toString();
  const QString urn = reply->property("Urn").toString();
  runningNames.remove(name);
  // The window took another drawing (or none) since the request: the answer belongs to
  // a library that is no longer shown, or no longer there.
  if (reply->property(DrawingProperty).value<quintptr>() != reinterpret_cast<quintptr>(drawing) || !drawing) {
    Failed(name, urn);
    return;
  }
  // A cancelled asset is not listed among the failed URNs, but AssetUpdateFailed is still emitted
  // because a cycle needs it to reach its end.
  if (cancelRequested) {
    emit NotifyUpdateInformation(TR("Update of %1 aborted by user request.").arg(name));
    emit AssetUpdateFailed(name);
    return;
  }
  if (reply->error() != QNetworkReply::NoError) {
    Failed(name, urn);
    return;
  }
  QString report;
  // Owns the downloaded drawing until this method returns; remote points into it.
  std::unique_ptr<oDrawing> downloaded(
    LoadDrawingFromXml(QStringLiteral("library.lbr"), QString::fromUtf8(reply->readAll()), &report));
  if (!downloaded) {
    ShowError(report);
    failedUrns << urn;
    emit AssetUpdateFailed(name);
    return;
  }
  oLibrary* remoteLibrary = downloaded->GetLibrary();
  oAny* remote = nullptr;
  if (remoteLibrary) {
    // The download may hold another version than the URN of the request, so the search goes by the
    // URN without its version.
    const QString asset = GetUrnWithoutVersion(urn);
    remote = remoteLibrary->FindDeviceSetByUrn(asset, false);
    if (!remote)
      remote = remoteLibrary->FindSymbolByUrn(asset, false);
    if (!remote)
      remote = remoteLibrary->FindPackageByUrn(asset, false);
    if (!remote)
      remote = remoteLibrary->FindPackage3dByUrn(asset, false);
  }
  oLibrary* library = drawing->GetLibrary();
  if (!remote || !library) {
    failedUrns << urn;
    emit AssetUpdateFailed(name);
    return;
  }
  drawing->BeginUndoStep(TR("Update"));
  oAny* updated = library->UpdateAsset(remote, true);
  // Closed before the result is tested, so a failed update leaves no undo step open.
  drawing->EndUndoStep();
  if (!updated) {
    Failed(name, urn);
    return;
  }
  // Read from the object now in the library, not from the download; it stays -1 if that object is
  // neither kind.
  int version = -1;
  if (oPackage3d* package3d = updated->ToPackage3d()) {
    package3d->SetUpdateAvailable(false);
    package3d->SetLatestVersion(-1);
    version = GetUrnVersion(package3d->GetUrn());
  } else if (oLibraryAsset* asset = updated->ToLibraryAsset()) {
    asset->SetUpdateAvailable(false);
    asset->SetLatestVersion(-1);
    version = GetUrnVersion(asset->GetUrn());
  }
  const QString shownName = remote->GetName();
  // In a cycle NextStep runs inside this signal, so currentReply may already belong to the next
  // asset afterwards.
  emit AssetUpdated(remote);
  emit NotifyUpdateInformation(TR("Successfully updated %1 to version %2.").arg(shownName).arg(version));
}
