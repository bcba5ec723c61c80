#include "operations/async/libraryassets.h"

#include "Document/Document.h"
#include "Document/DocumentManager.h"
#include "filelocation.h"
#include "messages.h"
#include "model/o_device.h"
#include "model/o_drawin.h"
#include "model/o_librar.h"
#include "model/o_macro.h"
#include "model/o_package3d.h"
#include "model/o_symbol.h"
#include "urns.h"

#include <QDir>
#include <QPair>
#include <QTemporaryFile>
#include <QUrlQuery>

#include <algorithm>

namespace LibraryAssets {

const int RepeatMilliseconds = 30000;

template <class T>
QStringList AssetIds(const QList<T*>& assets)
{
  QStringList ids;
  for (const T* asset : assets) {
    const QString id = SplitAssetIdFromUrn(asset->GetUrn());
    if (!id.isEmpty() && !ids.contains(id))
      ids << id;
  }
  return ids;
}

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

// ---- cDownloadAssetList ----

cDownloadAssetList::cDownloadAssetList(const QString& type, const QStringList& assetIds)
  : type(type), assetIds(assetIds)
{
  SetName(QStringLiteral("Download Asset List"));
}

void cDownloadAssetList::Start()
{
  QUrlQuery query;
  query.addQueryItem(QStringLiteral("type"), type);
  query.addQueryItem(QStringLiteral("ids"), assetIds.join(QLatin1Char(',')));
  StartGet(GetLibraryServiceApiUrl(QStringLiteral("/assets"), query));
}

void cDownloadAssetList::HandleNoErrorReply()
{
  records.clear();
  answer = reply->readAll();
  QString error;
  if (!ParseLibraryAssetRecords(answer, records, error)) {
    FailWith(error);
    return;
  }
  SucceedWithStep();
}

// ---- LibraryAssetMonitor ----

LibraryAssetMonitor::LibraryAssetMonitor(QObject* window, oLibrary* library) : QObject(window), library(library)
{
  repeat.setSingleShot(true);
  repeat.setInterval(RepeatMilliseconds);
  connect(&repeat, &QTimer::timeout, this, &LibraryAssetMonitor::Round);
}

LibraryAssetMonitor::~LibraryAssetMonitor() = default;

QList<QPair<QString, QStringList>> LibraryAssetMonitor::CollectAssetIds(const oLibrary* library)
{
  QList<QPair<QString, QStringList>> ids;
  if (!library)
    return ids;
  const QList<QPair<QString, QStringList>> all{
      {QStringLiteral("symbol"), AssetIds(library->GetSymbols())},
      {QStringLiteral("footprint"), AssetIds(library->GetPackages())},
      {QStringLiteral("component"), AssetIds(library->GetDeviceSets())},
      {QStringLiteral("package"), AssetIds(library->GetPackages3d())}};
  for (const auto& entry : all)
    if (!entry.second.isEmpty())
      ids << entry;
  return ids;
}

void LibraryAssetMonitor::Start()
{
  stopped = false;
  Round();
}

void LibraryAssetMonitor::Stop()
{
  stopped = true;
  repeat.stop();
  requests.clear();
  waiting = 0;
}

void LibraryAssetMonitor::Round()
{
  if (stopped)
    return;
  requests.clear();
  waiting = 0;
  for (const auto& entry : CollectAssetIds(library)) {
    auto request = std::make_unique<cDownloadAssetList>(entry.first, entry.second);
    cDownloadAssetList* list = request.get();
    connect(list, &cTransaction::Success, this, [this, list] {
      emit LibraryAssetData(list->GetRecords());
      Answered();
    });
    // A failed round is tried again with the next one.
    connect(list, &cTransaction::Fail, this, [this] { Answered(); });
    requests.push_back(std::move(request));
    ++waiting;
  }
  if (!waiting) {
    repeat.start();
    return;
  }
  for (const auto& request : requests)
    request->Start();
}

void LibraryAssetMonitor::Answered()
{
  if (--waiting == 0 && !stopped)
    repeat.start();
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
    Queue(QStringLiteral("symbol"), TR("symbol"), symbol->GetUrn(), symbol->GetName(), symbol->GetVersionNumber(),
          symbol->GetLatestVersion());
}

void cAssetUpdateManager::UpdateAssets(const QList<oSymbol*>& symbols, const QList<oPackage*>& packages,
                                       const QList<oPackage3d*>& packages3d, const QList<oDeviceSet*>& deviceSets)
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
    ManagedRef document = cDocumentManager::Instance().OpenDocument(file.fileName().toStdString(), cFileLocation(), 0);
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
