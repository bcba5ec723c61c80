// Brings the MCAD product onto the machine: the download of its small installer program
// from the maker's download service into a temporary folder, and the runs of that
// program, as a query of an existing installation and as the installer itself. Nothing
// downloaded runs before its detached OpenPGP signature has been checked against the
// publisher's keyring, which a setting names.
#pragma once

#include <QFile>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

class QNetworkAccessManager;
class QNetworkReply;

enum eHalcynStreamerError : int {
  NoError = 0,
  UnsupportedVersion = 1,
  NetworkError = 2,
  ServerError = 3,
  WriteError = 4,
};

class cHalcynStreamer;

class cHalcynStreamerDownload : public QObject
{
  Q_OBJECT
public:
  explicit cHalcynStreamerDownload(QObject* parent);
  ~cHalcynStreamerDownload() override;

  // Fetches the installer into the destination's folder. The destination is the
  // download's sibling; a destination destroyed meanwhile ends the download unseen.
  void StartDownload(cHalcynStreamer* Dest);

  // The address asked for: the download service with platform, version and language.
  static QUrl BuildRequestUrl();
  // Where the installer's signature lies: the address with ".sig" after its path.
  static QUrl SignatureUrl(const QUrl& download);
  // The file name the service's Content-Disposition value gives, cleaned for the disk;
  // the default name when it gives none.
  static QString FileNameFromDisposition(const QByteArray& disposition);
  bool IsRunning() const { return reply != nullptr || signatureReply != nullptr; }

signals:
  void Downloaded();
  void ContentLengthChanged(qlonglong ContentLength);
  void ProgressChanged(int Percent);
  void DownloadError(eHalcynStreamerError Error);

private slots:
  void DownloadReadyRead();
  void DownloadRedirected(const QUrl& url);
  void DownloadReplyFinished();

private:
  bool OpenDestinationFile(QNetworkReply* current);
  void FetchSignature(const QUrl& address);
  void SignatureFinished();
  void DestinationDestroyed();

  eHalcynStreamerError error = NoError;
  std::unique_ptr<char[]> buffer;
  qint64 contentLength = 0;
  qint64 received = 0;
  QNetworkAccessManager* manager;
  QNetworkReply* reply = nullptr;
  QPointer<cHalcynStreamer> destination;
  // The signature's request runs after the installer arrived, for the same destination.
  QNetworkReply* signatureReply = nullptr;
  QUrl requestUrl;
};

class cHalcynStreamer : public QObject
{
  Q_OBJECT
public:
  explicit cHalcynStreamer(QObject* parent);
  ~cHalcynStreamer() override;

  bool IsDownloaded() const { return downloaded; }
  QFile& GetFile() { return file; }
  QString GetFolderPath() const { return folder.path(); }
  // The detached signature kept beside the downloaded program.
  QString GetSignaturePath() const;
  bool IsRunning() const { return process != nullptr; }
  // Whether the downloaded program carries a good signature of the publisher whose
  // keyring the setting "Halcyn.InstallerKeyring" names; false without keyring,
  // signature or checker.
  bool VerifySignature() const;

signals:
  void Ready();
  void HalcynQueryComplete(QString InstallPath, bool Error);
  void HalcynInstallComplete(bool Error);

public slots:
  void QueryHalcyn();
  void InstallHalcyn();

private slots:
  void StreamerDownloaded();

private:
  friend class cHalcynStreamerDownload;
  enum eRun { QueryRun, InstallRun };
  bool CanRun(eRun run);
  void StartChild(eRun run, const QStringList& arguments);
  void ReportFailureLater(eRun run);
  void ChildFinished(eRun run, int exitCode, QProcess::ExitStatus status);
  QString ReadInstallPath() const;

  bool downloaded = false;
  QFile file;
  QTemporaryDir folder;
  QProcess* process = nullptr;
  QString infoPath;
};
