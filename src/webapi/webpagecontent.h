// A set of embedded pages that works without a network: a copy unpacked in a folder
// under the application data folder, refreshed from the package server when a newer
// package is announced, verified by its MD5 digest and unpacked straight from memory;
// until a valid copy is installed the pages come from a built-in copy in the program's
// resources. Program instances that share the folder take turns through a lock file.
#pragma once

#include <QDir>
#include <QHash>
#include <QLockFile>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <memory>

class QNetworkReply;
class QTimer;
class QWebEngineFullScreenRequest;
class QWebEngineView;
class QWidget;
class FullScreenWindow;

class cWebPageContent : public QObject {
  Q_OBJECT
public:
  // What differs between page sets.
  class iPageConfiguration {
  public:
    virtual ~iPageConfiguration() = default;
    // The name of the package's folder and of its lock file.
    virtual QString GetName() = 0;
    // Milliseconds between two checks for a newer package.
    virtual int GetPullPeriod() = 0;
    // The package-info document ("md5" and "path") on the server.
    virtual QUrl GetInfoUrl() = 0;
    // The server that the info document's "path" is relative to.
    virtual QUrl GetServerUrl() = 0;
    // The built-in copy (may be a resource folder).
    virtual QDir GetBuiltInDirectory() = 0;
    // Adds the page's own objects to the web channel's table.
    virtual void RegisterObjects(QHash<QString, QObject*>& objects) = 0;
  };

  // Takes the configuration; the first check waits for the web API's first change of
  // its connection state.
  cWebPageContent(iPageConfiguration* configuration, QObject* parent);
  ~cWebPageContent() override;

  // One check for a newer package; while offline or while the lock is held elsewhere
  // (or by a check of this object still running) only a retry in 10 s is scheduled.
  void CheckForUpdate();
  // The entry page: "index.html" of the installed copy when it is there, else of the
  // built-in copy.
  QString GetIndexPath() const;
  QDir GetContentDirectory() const { return contentDir; }
  // A new view of the pages, owned by the caller, with the analytics object and the
  // configuration's objects on its web channel; it follows every change of the
  // installed content. Null where no web engine can run (console, hosted, the
  // offscreen platform): the caller shows something of its own.
  QWebEngineView* CreateView();

  // What tests look at.
  QString GetInstalledDigest() const { return installedDigest; }
  QString GetLockFilePath() const { return lockPath; }
  bool IsCheckScheduled() const;
  int GetCheckInterval() const;
  bool IsCheckRunning() const { return lockFile.isLocked(); }
  QWidget* GetFullScreenWindow() const;

  // Whether a request may go to the address: only https, or the loopback host. The
  // package's pages get the program's page objects, so neither the announcement nor the
  // package may come over a connection that anybody on the way could change.
  static bool IsTrustedAddress(const QUrl& url);
  // The address with the query every request carries (program version and language).
  static QUrl WithRequestQuery(QUrl url);

  // The bounds of a package, so that one bad package cannot fill the user's disk: the
  // bytes downloaded, the bytes unpacked and the number of entries. A package beyond one
  // of them is refused and nothing of it is kept.
  struct tPackageLimits {
    qint64 downloadBytes = 64ll << 20;
    qint64 unpackedBytes = 256ll << 20;
    qint64 entries = 10000;
  };
  static tPackageLimits& PackageLimits();

signals:
  void ContentUpdated();

private slots:
  void Initialize();
  void DownloadFinished();

private:
  void ReadInstalledDigest();
  void ClearContent();
  void OnInfoReply(QNetworkReply* reply);
  QNetworkReply* RequestPackage(const QString& path);
  // Installs a downloaded package that has the announced digest.
  void Install(const QByteArray& body);
  // Unpacks the archive into the emptied content folder; false, with the reason in the
  // log, when it cannot be read, goes beyond the package limits or an entry cannot be
  // written where it belongs.
  bool Unpack(const QByteArray& archive);
  void EndCheck();
  void OnFullScreenRequested(QWebEngineView* view, QWebEngineFullScreenRequest request);

  std::unique_ptr<iPageConfiguration> configuration;
  QPointer<FullScreenWindow> fullScreenWindow;
  QTimer* checkTimer = nullptr;
  QString installedDigest;
  QString pendingDigest;
  QString dataRoot;
  QDir contentDir;
  QString lockPath;
  QLockFile lockFile;
  QUrl serverUrl;
  int pullPeriodMs = 0;
};
