#include "operations/async/assetthumbnailmanager.h"

#include "kelvoassert.h"

#include <QByteArray>
#include <QMetaObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

cAssetThumbnailManager* cAssetThumbnailManager::Instance()
{
  static cAssetThumbnailManager* manager = new cAssetThumbnailManager();
  return manager;
}

cAssetThumbnailManager::cAssetThumbnailManager(QObject* parent)
    : QObject(parent), m_network(new QNetworkAccessManager(this))
{
}

void cAssetThumbnailManager::SetUrlResolver(std::function<QUrl(const QString&)> resolver)
{
  m_resolver = std::move(resolver);
}

QUrl cAssetThumbnailManager::ResolveUrl(const QString& address) const
{
  const QUrl url(address);
  const QString scheme = url.scheme();
  if (url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
                        scheme == QLatin1String("file")))
    return url;
  return m_resolver ? m_resolver(address) : QUrl();
}

bool cAssetThumbnailManager::IsDownloading(const QString& address) const
{
  return m_replies.contains(address);
}

void cAssetThumbnailManager::RequestDownload(const QString& address)
{
  if (IsDownloading(address))
    return;
  const QUrl url = ResolveUrl(address);
  if (!url.isValid() || url.isEmpty()) {
    // Reported after the caller has had its say, as a failed download would be.
    const QString error = TR("no picture is known for this asset");
    QMetaObject::invokeMethod(
        this, [this, error, address]() { emit DownloadError(error, address); }, Qt::QueuedConnection);
    return;
  }
  QNetworkRequest request(url);
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  QNetworkReply* reply = m_network->get(request);
  m_replies.insert(address, reply);
  connect(reply, &QNetworkReply::downloadProgress, this, [this, address](qint64 received, qint64 total) {
    emit DownloadProgress(total > 0 ? int(received * 100 / total) : -1, address);
  });
  connect(reply, &QNetworkReply::finished, this, [this, reply, address]() { Finished(reply, address); });
}

void cAssetThumbnailManager::CancelDownload(const QString& address)
{
  QNetworkReply* reply = m_replies.take(address);
  if (!reply)
    return;
  disconnect(reply, nullptr, this, nullptr);
  reply->abort();
  reply->deleteLater();
}

void cAssetThumbnailManager::Finished(QNetworkReply* reply, const QString& address)
{
  if (m_replies.value(address) == reply)
    m_replies.remove(address);
  reply->deleteLater();
  if (reply->error() != QNetworkReply::NoError) {
    emit DownloadError(reply->errorString(), address);
    return;
  }
  const QImage image = QImage::fromData(reply->readAll());
  if (image.isNull()) {
    emit DownloadError(TR("the reply is no picture"), address);
    return;
  }
  emit DownloadComplete(image, address);
}
