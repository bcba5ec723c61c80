// The process-wide downloads of library asset thumbnails. Each address is fetched
// once at a time; viewers listen to the signals and pick out their own address.
#pragma once

#include <QHash>
#include <QImage>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

class cAssetThumbnailManager : public QObject
{
  Q_OBJECT
public:
  static cAssetThumbnailManager* Instance();

  // Starts the download unless one runs for the address already.
  void RequestDownload(const QString& address);
  bool IsDownloading(const QString& address) const;
  // Aborts the running download of the address, which then reports nothing more.
  void CancelDownload(const QString& address);

  // Where the picture of an address is fetched from. An address that is itself an
  // http, https or file address is fetched as it is; the library service sets the
  // way from asset URNs to their pictures. Null: such addresses fail.
  void SetUrlResolver(std::function<QUrl(const QString& address)> resolver);
  QUrl ResolveUrl(const QString& address) const;

signals:
  void DownloadComplete(const QImage& image, const QString& address);
  void DownloadError(const QString& error, const QString& address);
  // Percent done, -1 while the size of the whole is unknown.
  void DownloadProgress(int total, const QString& address);

private:
  explicit cAssetThumbnailManager(QObject* parent = nullptr);
  void Finished(QNetworkReply* reply, const QString& address);

  QNetworkAccessManager* m_network = nullptr;
  QHash<QString, QNetworkReply*> m_replies;
  std::function<QUrl(const QString&)> m_resolver;
};
