#include "webapi/halcynstreamer.h"

#include "application/version.h"
#include "cstools.h"
#include "files.h"
#include "kelvoassert.h"
#include "kelvorc.h"
#include "languages.h"
#include "webapi/endpoints.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QTimer>
#include <QUrlQuery>

namespace HalcynStreamerDetail {

const int ChunkSize = 4096;
// A signature is small; anything longer is no signature of ours.
const qint64 SignatureLimit = 64 * 1024;
// gpgv reads a small file and a keyring; a checker that hangs must not hold the page.
const int VerifyTimeLimitMs = 30000;

int HttpStatusOf(QNetworkReply* reply)
{
  return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

} // namespace HalcynStreamerDetail

using namespace HalcynStreamerDetail;

// ---- The download ----

cHalcynStreamerDownload::cHalcynStreamerDownload(QObject* parent)
    : QObject(parent), manager(new QNetworkAccessManager(this))
{
}

cHalcynStreamerDownload::~cHalcynStreamerDownload()
{
  for (QNetworkReply* running : {reply, signatureReply})
    if (running) {
      running->disconnect(this);
      running->abort();
    }
}

QUrl cHalcynStreamerDownload::BuildRequestUrl()
{
  QUrl url = QUrl::fromUserInput(GetHalcynStreamerDownloadUrl());
  QUrlQuery query;
  // The installer this program runs is the one for its own system.
  query.addQueryItem(QStringLiteral("platform"), QStringLiteral("linux"));
  query.addQueryItem(QStringLiteral("version"), GetVersionString());
  query.addQueryItem(QStringLiteral("lang"), GetUiLanguage());
  url.setQuery(query);
  return url;
}

QUrl cHalcynStreamerDownload::SignatureUrl(const QUrl& download)
{
  QUrl url = download;
  url.setPath(download.path() + QStringLiteral(".sig"));
  return url;
}

QString cHalcynStreamerDownload::FileNameFromDisposition(const QByteArray& disposition)
{
  QString name = QStringLiteral("Halcyn Client Downloader.exe");
  static const QRegularExpression quoted(QStringLiteral("filename=\"((?:\\\\.|[^\"])*)\""));
  static const QRegularExpression escape(QStringLiteral("\\\\(.)"));
  const QRegularExpressionMatch match = quoted.match(QString::fromUtf8(disposition));
  if (match.hasMatch()) {
    QString unescaped = match.captured(1);
    unescaped.replace(escape, QStringLiteral("\\1"));
    // Only the last component: the service chooses a name, never a folder.
    const QString last = unescaped.section(QLatin1Char('/'), -1);
    if (!last.isEmpty() && last != QLatin1String(".") && last != QLatin1String(".."))
      name = last;
  }
  return SanitizeFileName(name, QLatin1Char('_'));
}

void cHalcynStreamerDownload::StartDownload(cHalcynStreamer* Dest)
{
  if (!Dest)
    ReportAssertion(QStringLiteral("Dest"), QString::fromLatin1(KELVO_SOURCE_FILE), __LINE__);
  else if (Dest->parent() != parent())
    ReportAssertion(QStringLiteral("Dest->parent() == parent()"), QString::fromLatin1(KELVO_SOURCE_FILE), __LINE__);
  destination = Dest;
  if (Dest) {
    connect(this, &cHalcynStreamerDownload::Downloaded, Dest, &cHalcynStreamer::StreamerDownloaded,
            Qt::UniqueConnection);
    connect(Dest, &QObject::destroyed, this, &cHalcynStreamerDownload::DestinationDestroyed, Qt::UniqueConnection);
  }

  requestUrl = BuildRequestUrl();
  QNetworkRequest request(requestUrl);
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
  contentLength = 0;
  received = 0;
  reply = manager->get(request);
  connect(reply, &QNetworkReply::redirected, this, &cHalcynStreamerDownload::DownloadRedirected);
  connect(reply, &QNetworkReply::readyRead, this, &cHalcynStreamerDownload::DownloadReadyRead);
  connect(reply, &QNetworkReply::finished, this, &cHalcynStreamerDownload::DownloadReplyFinished);
}

void cHalcynStreamerDownload::DownloadRedirected(const QUrl&)
{
  if (auto* current = qobject_cast<QNetworkReply*>(sender()))
    emit current->redirectAllowed();
}

void cHalcynStreamerDownload::DestinationDestroyed()
{
  // Whatever still arrives has no place to go and no one to tell.
  for (QNetworkReply** running : {&reply, &signatureReply})
    if (QNetworkReply* current = *running) {
      *running = nullptr;
      current->disconnect(this);
      current->abort();
      current->deleteLater();
    }
  buffer.reset();
}

bool cHalcynStreamerDownload::OpenDestinationFile(QNetworkReply* current)
{
  QString name = FileNameFromDisposition(QByteArray());
  if (current->hasRawHeader("Content-Disposition"))
    name = FileNameFromDisposition(current->rawHeader("Content-Disposition"));
  QFile& file = destination->GetFile();
  file.setFileName(QDir(destination->GetFolderPath()).filePath(name));
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
         file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

void cHalcynStreamerDownload::DownloadReadyRead()
{
  QNetworkReply* current = reply;
  if (!current)
    return;
  const int status = HttpStatusOf(current);
  if (current->error() != QNetworkReply::NoError || status > 299) {
    // A refusal's body is read at the end, never written as the program.
    disconnect(current, &QNetworkReply::readyRead, this, &cHalcynStreamerDownload::DownloadReadyRead);
    return;
  }
  if (!destination) {
    DestinationDestroyed();
    return;
  }
  if (contentLength == 0) {
    contentLength = current->header(QNetworkRequest::ContentLengthHeader).toLongLong();
    emit ContentLengthChanged(contentLength);
  }
  if (!buffer)
    buffer.reset(new char[ChunkSize]);
  QFile& file = destination->GetFile();
  if (!file.isOpen() && !OpenDestinationFile(current)) {
    // The error is recorded first: the abort ends the reply at once.
    error = WriteError;
    current->abort();
    return;
  }
  while (reply == current && current->bytesAvailable() > 0) {
    const qint64 count = current->read(buffer.get(), ChunkSize);
    if (count < 0) {
      disconnect(current, &QNetworkReply::readyRead, this, &cHalcynStreamerDownload::DownloadReadyRead);
      break;
    }
    qint64 written = 0;
    while (written < count) {
      const qint64 step = file.write(buffer.get() + written, count - written);
      if (step <= 0)
        break;
      written += step;
      received += step;
      if (contentLength > 0)
        emit ProgressChanged(RoundToInt(double(received) / double(contentLength) * 100.0));
    }
    if (written < count) {
      error = WriteError;
      current->abort();
      return;
    }
  }
}

void cHalcynStreamerDownload::DownloadReplyFinished()
{
  QNetworkReply* current = reply;
  if (!current)
    return;
  buffer.reset();
  current->deleteLater();
  QPointer<cHalcynStreamer> dest = destination;
  if (dest && dest->GetFile().isOpen())
    dest->GetFile().close();
  reply = nullptr;
  destination.clear();

  const int status = HttpStatusOf(current);
  const QString type = current->header(QNetworkRequest::ContentTypeHeader).toString();
  if (status >= 1 && status <= 299) {
    if (current->error() != QNetworkReply::NoError) {
      emit DownloadError(error != NoError ? error : NetworkError);
      return;
    }
    // The program is only half of it: the run needs its signature beside it.
    destination = dest;
    FetchSignature(current->url().isValid() ? current->url() : requestUrl);
    return;
  }
  eHalcynStreamerError result = ServerError;
  if (type == QLatin1String("application/json")) {
    const QJsonDocument document = QJsonDocument::fromJson(current->readAll());
    if (document.isObject() && document.object().value(QStringLiteral("error")).toString() ==
                                   QLatin1String("unsupported-version"))
      result = UnsupportedVersion;
  }
  emit DownloadError(result);
}

void cHalcynStreamerDownload::FetchSignature(const QUrl& address)
{
  QNetworkRequest request(SignatureUrl(address));
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  signatureReply = manager->get(request);
  connect(signatureReply, &QNetworkReply::finished, this, &cHalcynStreamerDownload::SignatureFinished);
}

void cHalcynStreamerDownload::SignatureFinished()
{
  QNetworkReply* current = signatureReply;
  if (!current)
    return;
  signatureReply = nullptr;
  current->deleteLater();
  QPointer<cHalcynStreamer> dest = destination;
  destination.clear();
  if (!dest)
    return;
  // Without a signature the program is still there; its runs are refused.
  const int status = HttpStatusOf(current);
  if (current->error() == QNetworkReply::NoError && status >= 200 && status <= 299 &&
      current->bytesAvailable() <= SignatureLimit) {
    QFile signature(dest->GetSignaturePath());
    if (signature.open(QIODevice::WriteOnly | QIODevice::Truncate))
      signature.write(current->read(SignatureLimit));
  }
  emit Downloaded();
}

// ---- The streamer ----

cHalcynStreamer::cHalcynStreamer(QObject* parent) : QObject(parent) {}

cHalcynStreamer::~cHalcynStreamer()
{
  if (QProcess* running = process) {
    process = nullptr;
    running->disconnect(this);
    running->setParent(nullptr);
    // The child goes on its own once it has ended.
    connect(running, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), running, &QObject::deleteLater);
    connect(running, &QProcess::errorOccurred, running, [running](QProcess::ProcessError failure) {
      if (failure == QProcess::FailedToStart || running->state() == QProcess::NotRunning)
        running->deleteLater();
    });
    running->terminate();
  }
  if (file.isOpen())
    file.close();
}

QString cHalcynStreamer::GetSignaturePath() const
{
  return file.fileName().isEmpty() ? QString() : file.fileName() + QStringLiteral(".sig");
}

void cHalcynStreamer::StreamerDownloaded()
{
  downloaded = true;
  emit Ready();
}

bool cHalcynStreamer::VerifySignature() const
{
  const QString keyring = KelvoRc.GetString(QStringLiteral("Halcyn.InstallerKeyring"));
  const QString signature = GetSignaturePath();
  const QString checker = QStandardPaths::findExecutable(QStringLiteral("gpgv"));
  if (keyring.isEmpty() || !QFileInfo(keyring).isFile() || signature.isEmpty() || !QFileInfo(signature).isFile() ||
      checker.isEmpty())
    return false;
  QProcess verify;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // The user's own keys play no part: only the publisher's keyring counts.
  environment.insert(QStringLiteral("GNUPGHOME"), folder.path());
  verify.setProcessEnvironment(environment);
  verify.setProcessChannelMode(QProcess::MergedChannels);
  verify.start(checker, {QStringLiteral("--keyring"), QFileInfo(keyring).absoluteFilePath(), QStringLiteral("--"),
                         QDir::toNativeSeparators(signature), QDir::toNativeSeparators(file.fileName())});
  if (!verify.waitForStarted(VerifyTimeLimitMs))
    return false;
  if (!verify.waitForFinished(VerifyTimeLimitMs)) {
    verify.kill();
    verify.waitForFinished(1000);
    return false;
  }
  return verify.exitStatus() == QProcess::NormalExit && verify.exitCode() == 0;
}

void cHalcynStreamer::ReportFailureLater(eRun run)
{
  // Never inside the call that started the run: the caller connects after calling.
  QTimer::singleShot(0, this, [this, run] {
    if (run == QueryRun)
      emit HalcynQueryComplete(QString(), true);
    else
      emit HalcynInstallComplete(true);
  });
}

bool cHalcynStreamer::CanRun(eRun run)
{
  if (!downloaded || file.fileName().isEmpty()) {
    ReportFailureLater(run);
    return false;
  }
  if (process)
    ReportAssertion(QStringLiteral("process == nullptr"), QString::fromLatin1(KELVO_SOURCE_FILE), __LINE__);
  return true;
}

void cHalcynStreamer::StartChild(eRun run, const QStringList& arguments)
{
  if (!VerifySignature()) {
    ReportFailureLater(run);
    return;
  }
  auto* child = new QProcess(this);
  process = child;
  connect(child, &QProcess::errorOccurred, this, [this, child, run](QProcess::ProcessError) {
    // One report: the end that may follow an error is not heard.
    child->disconnect(this);
    child->deleteLater();
    if (process == child)
      process = nullptr;
    ReportFailureLater(run);
  });
  connect(child, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
          [this, child, run](int exitCode, QProcess::ExitStatus status) {
            child->disconnect(this);
            child->deleteLater();
            if (process == child)
              process = nullptr;
            ChildFinished(run, exitCode, status);
          });
  child->start(QDir::toNativeSeparators(file.fileName()), arguments);
}

void cHalcynStreamer::QueryHalcyn()
{
  if (!CanRun(QueryRun))
    return;
  QTemporaryFile placeholder(QDir(folder.path()).filePath(QStringLiteral("halcyn-info-XXXXXX.json")));
  if (!placeholder.open()) {
    ReportFailureLater(QueryRun);
    return;
  }
  infoPath = placeholder.fileName();
  // The name stays reserved for the child, which writes the file itself; no file of ours
  // lies in its way when it starts.
  placeholder.close();
  placeholder.remove();
  StartChild(QueryRun, {QStringLiteral("--quiet"), QStringLiteral("--process"), QStringLiteral("query"),
                        QStringLiteral("--infofile"), QDir::toNativeSeparators(infoPath)});
}

void cHalcynStreamer::InstallHalcyn()
{
  if (!CanRun(InstallRun))
    return;
  StartChild(InstallRun, {});
}

QString cHalcynStreamer::ReadInstallPath() const
{
  QFile info(infoPath);
  if (!info.open(QIODevice::ReadOnly))
    return QString();
  const QJsonDocument document = QJsonDocument::fromJson(info.readAll());
  if (!document.isObject() || document.object().isEmpty())
    return QString();
  const QJsonValue path = document.object().value(QStringLiteral("install_path"));
  if (path.isUndefined())
    return QString();
  QString text = path.toString();
  // The extended-length prefix is the installer's affair, not part of the path.
  text.remove(QStringLiteral("\\\\?\\"));
  return text;
}

void cHalcynStreamer::ChildFinished(eRun run, int exitCode, QProcess::ExitStatus status)
{
  const bool failed = status == QProcess::CrashExit || exitCode != 0;
  if (run == InstallRun) {
    emit HalcynInstallComplete(failed);
    return;
  }
  if (failed) {
    emit HalcynQueryComplete(QString(), true);
    return;
  }
  emit HalcynQueryComplete(ReadInstallPath(), false);
}
