/*
 * Fetches thumbnails, with a downloader for each running URN and a manager that shares them. The
 * downloader gets its image by address or by asset id and signals the manager, which finds out who
 * sent the signal, forgets that downloader and passes the result on with the URN. The map holds
 * running downloads only, so a URN can be requested again once it has finished, failed or been
 * cancelled.
 */
#include "operations/async/assetthumbnailmanager.h"

#include "urns.h"
#include "webapi/contentserver.h"

#include <QByteArray>
#include <QNetworkReply>
#include <QUrl>

#include <memory>

// ---- cAssetThumbnailDownloader ----

cAssetThumbnailDownloader::cAssetThumbnailDownloader(QObject* parent, const QString& urn)
    : QObject(parent), urn(urn)
{
}

cAssetThumbnailDownloader::~cAssetThumbnailDownloader()
{
  Abort();
}

void cAssetThumbnailDownloader::Abort()
{
  if (!reply)
    return;
  QNetworkReply* running = reply;
  // Without this the abort would emit finished and run HandleDownload in the middle of the
  // cancellation.
  disconnect(running, nullptr, this, nullptr);
  running->abort();
  running->deleteLater();
  reply = nullptr;
}

void cAssetThumbnailDownloader::Start()
{
  if (reply)
    return;
  const QUrl address(urn);
  const QString scheme = address.scheme();
  if (address.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
                            scheme == QLatin1String("file"))) {
    reply = cContentServer::Instance().Get(address.toString(QUrl::FullyEncoded));
  } else {
    // Anything without one of the three schemes is taken as a URN. One without an asset id fails
    // here, before Start returns.
    const QString id = SplitAssetIdFromUrn(urn);
    if (id.isEmpty()) {
      emit DownloadError(QStringLiteral("Wrong URN. No asset ID defined"));
      return;
    }
    reply = cContentServer::Instance().GetPackageThumbnail(id, GetUrnVersionText(urn));
  }
  connect(reply, &QNetworkReply::finished, this, &cAssetThumbnailDownloader::HandleDownload);
  connect(reply, &QNetworkReply::downloadProgress, this, &cAssetThumbnailDownloader::DownloadProgress);
}

void cAssetThumbnailDownloader::HandleDownload()
{
  QNetworkReply* done = reply;
  if (!done)
    return;
  reply = nullptr;
  done->deleteLater();
  if (done->error() != QNetworkReply::NoError) {
    // A cancelled request ends silently; other errors are reported.
    if (done->error() != QNetworkReply::OperationCanceledError)
      emit DownloadError(done->errorString());
    return;
  }
  // Data that is no picture still completes, with a null image.
  emit DownloadComplete(new QImage(QImage::fromData(done->readAll())));
}

// ---- cAssetThumbnailManager ----

cAssetThumbnailManager* cAssetThumbnailManager::Instance()
{
  static cAssetThumbnailManager manager;
  return &manager;
}

void cAssetThumbnailManager::Download(const QString& urn)
{
  if (downloads.contains(urn))
    return;
  auto* downloader = new cAssetThumbnailDownloader(this, urn);
  // Entry and connections must be in place before Start, which can emit DownloadError at once;
  // Forget could not remove an entry added later.
  downloads.insert(urn, downloader);
  connect(downloader, &cAssetThumbnailDownloader::DownloadComplete, this,
          &cAssetThumbnailManager::DownloadDone);
  connect(downloader, &cAssetThumbnailDownloader::DownloadError, this,
          QOverload<const QString&>::of(&cAssetThumbnailManager::DownloadError));
  connect(downloader, &cAssetThumbnailDownloader::DownloadProgress, this,
          QOverload<qint64, qint64>::of(&cAssetThumbnailManager::DownloadProgress));
  downloader->Start();
}

void cAssetThumbnailManager::Cancel(const QString& urn)
{
  // Taking the entry out first lets the same URN be downloaded again at once. An unknown URN gives
  // null.
  cAssetThumbnailDownloader* downloader = downloads.take(urn);
  if (!downloader)
    return;
  downloader->Abort();
  downloader->deleteLater();
}

void cAssetThumbnailManager::CancelAll()
{
  // keys() returns a copy, so Cancel may remove entries from the map during the loop.
  for (const QString& urn : downloads.keys())
    Cancel(urn);
}

// Works only within a slot called by a downloader's signal, as sender() is null otherwise. Entries
// are matched by downloader, not by URN, so a newer download of the same URN is not dropped.
QString cAssetThumbnailManager::Forget()
{
  auto* downloader = qobject_cast<cAssetThumbnailDownloader*>(sender());
  if (!downloader)
    return QString();
  const QString urn = downloader->GetUrn();
  for (auto it = downloads.begin(); it != downloads.end();)
    it = it.value() == downloader ? downloads.erase(it) : std::next(it);
  // Still inside the downloader's own signal.
  downloader->deleteLater();
  return urn;
}

void cAssetThumbnailManager::DownloadDone(QImage* Image)
{
  // Takes over the image the signal handed out, which is freed once the listeners have returned.
  std::unique_ptr<QImage> image(Image);
  const QString urn = Forget();
  emit DownloadComplete(*image, urn);
}

void cAssetThumbnailManager::DownloadError(const QString& Error)
{
  const QString urn = Forget();
  emit DownloadError(Error, urn);
}

void cAssetThumbnailManager::DownloadProgress(qint64 received, qint64 total)
{
  auto* downloader = qobject_cast<cAssetThumbnailDownloader*>(sender());
  if (!downloader)
    return;
  // Whole percent, rounded down: 300 of 1200 bytes gives 25 and 2 of 3 gives 66. Zero of zero
  // counts as unknown, so it must be tested before the equality that means 100.
  int percent = 0;
  if ((received == 0 && total == 0) || total == -1)
    percent = -1;
  else if (received == total)
    percent = 100;
  else if (received < total)
    percent = int(received * 100 / total);
  emit DownloadProgress(percent, downloader->GetUrn());
}
