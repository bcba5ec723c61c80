// The process-wide downloads of library asset thumbnails: one downloader per asset URN
// at a time, whose image reaches every listener through the manager's signals, keyed by
// the URN. The manager keeps no images. An http, https or file address in place of a
// URN is fetched as it is.
#pragma once

#include <QImage>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>

class QNetworkReply;

class cAssetThumbnailDownloader : public QObject
{
  Q_OBJECT
public:
  cAssetThumbnailDownloader(QObject* parent, const QString& urn);
  ~cAssetThumbnailDownloader() override;

  const QString& GetUrn() const { return urn; }
  void Start();
  void Abort();

signals:
  void DownloadProgress(qint64 received, qint64 total);
  // The receiver owns the image.
  void DownloadComplete(QImage* image);
  void DownloadError(const QString& message);

public slots:
  void HandleDownload();

private:
  QPointer<QNetworkReply> reply;
  QString urn;
};

class cAssetThumbnailManager : public QObject
{
  Q_OBJECT
public:
  static cAssetThumbnailManager* Instance();

  // Starts the download unless one for the URN runs already (it will signal).
  void Download(const QString& urn);
  bool IsDownloading(const QString& urn) const { return downloads.contains(urn); }
  // Aborts a running download of the URN, which then reports nothing.
  void Cancel(const QString& urn);
  void CancelAll();

signals:
  void DownloadComplete(const QImage& image, const QString& AssetUrn);
  void DownloadError(const QString& error, const QString& AssetUrn);
  // Percent done, -1 while the size of the whole is unknown.
  void DownloadProgress(int Progress, const QString& AssetUrn);

private slots:
  void DownloadDone(QImage* Image);
  void DownloadError(const QString& Error);
  void DownloadProgress(qint64 received, qint64 total);

private:
  cAssetThumbnailManager() = default;
  // The sender's URN, its entries dropped and the downloader deleted.
  QString Forget();

  QMap<QString, cAssetThumbnailDownloader*> downloads;
};
