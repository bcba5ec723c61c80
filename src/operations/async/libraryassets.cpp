#include "operations/async/libraryassets.h"

#include "Document/Document.h"
#include "Document/DocumentManager.h"
#include "filelocation.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/o_device.h"
#include "model/o_drawin.h"
#include "model/o_librar.h"
#include "model/o_macro.h"
#include "model/o_package3d.h"
#include "model/o_symbol.h"
#include "operations/async/transactionmanager.h"
#include "urns.h"

#include <QDir>
#include <QPair>
#include <QTemporaryFile>
#include <QUrlQuery>

#include <algorithm>

namespace LibraryAssets {

const int RepeatMilliseconds = 30000;

} // namespace LibraryAssets

using namespace LibraryAssets;

int GetAssetVersion(const oAny* asset)
{
  if (!asset)
    return -1;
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
  if (cursor == 0)
    CollectAssetIds();
  const int end = qMin(cursor + batchSize, assetIds.size());
  for (int i = cursor; i < end; ++i)
    batch.append(assetIds[i]);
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
  connect(request, &cTransaction::Fail, this, [this] { CheckLater(); });
  cTransactionManager::Instance().Register(QLatin1String(TransactionKey), request, 0);
}

void LibraryAssetMonitor::GetJsonFinished()
{
  auto* request = qobject_cast<cDownloadAssetList*>(sender());
  if (!request)
    return;
  emit LibraryAssetData(request->GetRecords());
  if (cursor != 0)
    Check();
  else
    CheckLater();
}

// ---- cAssetUpdateManager ----

class cAssetUpdateManager::cDownload : public cNetworkTransaction {
public:
  cDownload(const QString& type, const QString& urn, int version) : type(type), urn(urn), version(version)
  {
    SetName(QStringLiteral("Download Asset"));
  }
  QByteArray contents;

  void Start() override
  {
    StartGet(GetLibraryServiceApiUrl(
        QStringLiteral("/assets/%1/%2/%3/library")
            .arg(type, QString::fromLatin1(QUrl::toPercentEncoding(SplitAssetIdFromUrn(urn))))
            .arg(version)));
  }
  QVariant GetResult() override { return contents; }
  void HandleNoErrorReply() override
  {
    contents = reply->readAll();
    if (contents.isEmpty()) {
      FailWith(TR("The library service sent nothing."));
      return;
    }
    SucceedWithStep();
  }

private:
  QString type;
  QString urn;
  int version;
};

cAssetUpdateManager::cAssetUpdateManager(QObject* parent) : QObject(parent) {}

cAssetUpdateManager::~cAssetUpdateManager() = default;

void cAssetUpdateManager::SetDrawing(oDrawing* newDrawing)
{
  if (newDrawing != drawing)
    CancelRunningUpdates();
  drawing = newDrawing;
}

void cAssetUpdateManager::UpdateDeviceSet(oDeviceSet* deviceSet)
{
  if (deviceSet)
    Queue(QStringLiteral("component"), TR("device"), deviceSet->GetUrn(), deviceSet->GetName(),
          deviceSet->GetVersionNumber(), deviceSet->GetLatestVersion());
}

void cAssetUpdateManager::UpdatePackage(oPackage* package)
{
  if (package)
    Queue(QStringLiteral("footprint"), TR("footprint"), package->GetUrn(), package->GetName(),
          package->GetVersionNumber(), package->GetLatestVersion());
}

void cAssetUpdateManager::UpdatePackage3d(oPackage3d* package3d)
{
  if (package3d)
    Queue(QStringLiteral("package"), TR("3D package"), package3d->GetUrn(), package3d->GetName(),
          GetUrnVersion(package3d->GetUrn()), package3d->GetLatestVersion());
}

void cAssetUpdateManager::UpdateSymbol(oSymbol* symbol)
{
  if (symbol)
    Queue(QStringLiteral("symbol"), TR("symbol"), symbol->GetUrn(), symbol->GetName(),
          symbol->GetVersionNumber(), symbol->GetLatestVersion());
}

void cAssetUpdateManager::UpdateAssets(const QList<oSymbol*>& symbols, const QList<oPackage*>& packages,
                                       const QList<oPackage3d*>& packages3d,
                                       const QList<oDeviceSet*>& deviceSets)
{
  CancelRunningUpdates();
  requested.clear();
  listRunning = true;
  for (oSymbol* symbol : symbols)
    UpdateSymbol(symbol);
  for (oPackage* package : packages)
    UpdatePackage(package);
  for (oPackage3d* package3d : packages3d)
    UpdatePackage3d(package3d);
  for (oDeviceSet* deviceSet : deviceSets)
    UpdateDeviceSet(deviceSet);
  if (!IsUpdating())
    Done();
}

void cAssetUpdateManager::Queue(const QString& type, const QString& kindWord, const QString& urn,
                                const QString& name, int version, int latest)
{
  if (urn.isEmpty())
    return;
  const auto same = [&](const tJob& other) { return UrnsMatch(other.urn, urn, false); };
  if ((current && same(job)) || std::any_of(pending.begin(), pending.end(), same))
    return;
  requested << tRequested{urn, version};
  pending.push_back(tJob{type, urn, name, kindWord, latest});
  if (!current)
    Next();
}

void cAssetUpdateManager::Next()
{
  if (pending.empty()) {
    if (listRunning)
      Done();
    return;
  }
  job = pending.front();
  pending.pop_front();
  emit NotifyUpdateInformation(TR("Updating %1 %2").arg(job.kindWord, job.name));
  current = std::make_unique<cDownload>(job.type, job.urn, job.latest);
  connect(current.get(), &cTransaction::Success, this, &cAssetUpdateManager::Downloaded);
  connect(current.get(), &cTransaction::Fail, this, &cAssetUpdateManager::Failed);
  current->Start();
}

oAny* cAssetUpdateManager::FindLocal(const QString& urn) const
{
  const oLibrary* library = drawing ? drawing->GetLibrary() : nullptr;
  if (!library)
    return nullptr;
  QString kind;
  return library->FindAnyAssetByUrn(urn, false, kind);
}

void cAssetUpdateManager::Downloaded()
{
  const QByteArray contents = current->contents;
  current.release()->deleteLater();
  QTemporaryFile file(QDir::tempPath() + QStringLiteral("/kelvo-asset-XXXXXX.lbr"));
  oAny* updated = nullptr;
  if (file.open() && file.write(contents) == contents.size() && file.flush()) {
    file.close();
    ManagedRef document =
        cDocumentManager::Instance().OpenDocument(file.fileName().toStdString(), cFileLocation(), 0);
    oDrawing* downloaded = document ? document->GetDrawing() : nullptr;
    oLibrary* remoteLibrary = downloaded ? downloaded->GetLibrary() : nullptr;
    QString kind;
    oAny* remote = remoteLibrary ? remoteLibrary->FindAnyAssetByUrn(job.urn, false, kind) : nullptr;
    oLibrary* library = drawing ? drawing->GetLibrary() : nullptr;
    if (remote && library && FindLocal(job.urn)) {
      drawing->BeginUndoStep(TR("Update %1").arg(job.name));
      updated = library->UpdateAsset(remote, false);
      drawing->EndUndoStep();
    }
  }
  if (updated)
    emit AssetUpdated(updated);
  else
    emit AssetUpdateFailed(TR("%1 %2 could not be updated").arg(job.kindWord, job.name));
  Next();
}

void cAssetUpdateManager::Failed(const QString& error)
{
  current.release()->deleteLater();
  emit AssetUpdateFailed(TR("%1 %2 could not be updated: %3").arg(job.kindWord, job.name, error));
  Next();
}

void cAssetUpdateManager::Done()
{
  listRunning = false;
  emit AssetListUpdateFinished();
}

void cAssetUpdateManager::CancelRunningUpdates()
{
  pending.clear();
  if (current) {
    current->Cancel();
    current.release()->deleteLater();
  }
  if (listRunning)
    Done();
}
