/*
 * Keeps a page's content package current on disk and shows it in web views. A check takes the lock
 * file, reads the installed package's digest, asks the info address for the offered one and, when
 * they differ, downloads and unpacks the package; the lock stays held until that ends, and a timer
 * brings the next check. Install writes md5.txt after unpacking, as the mark of a finished
 * installation, and a folder without it is emptied. ContentUpdated makes open views load the index
 * page again, from the package or, failing that, from the built-in directory.
 */
#include "webapi/webpagecontent.h"

#include "application/version.h"
#include "dialogs/widgets/fullscreenwindow.h"
#include "files.h"
#include "kelvorc.h"
#include "languages.h"
#include "webapi/contentserver.h"
#include "webapi/googleanalytics.h"
#include "webapi/webapi.h"
#include "webapi/webapiengine.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QIODevice>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QTimer>
#include <QUrlQuery>
#include <QtGlobal>
#include <QWebEngineFullScreenRequest>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <algorithm>

#include <sys/stat.h>
#include <zip.h>

namespace WebPageContentDetail {

// While offline or while another check holds the lock, the package is looked at again
// this soon.
constexpr int RetryMs = 10000;
// The copy buffer of one entry.
constexpr qint64 CopyBufferBytes = 65536;
// The length of an MD5 in hexadecimal: 16 bytes of two digits each.
constexpr int DigestLength = 32;
// Set on a package download that went beyond its bound.
const char* const RefusedProperty = "kelvoPackageRefused";

// The archive's entry name as a path below the folder, or empty when it would leave
// the folder: absolute names, ".." anywhere, empty names.
QString SafeRelativePath(const QString& name)
{
  if (name.isEmpty() || name.startsWith(QLatin1Char('/')))
    return QString();
  // Whole parts are compared: "a..b/c" passes, while "a/../b" is refused although it would stay
  // inside the folder.
  const QStringList parts = name.split(QLatin1Char('/'));
  for (const QString& part : parts)
    if (part == QLatin1String(".."))
      return QString();
  return name;
}

// Closes the archive without writing anything back; the buffer stays the caller's.
struct tZipReader {
  zip_t* archive = nullptr;
  ~tZipReader()
  {
    if (archive)
      zip_discard(archive);
  }
};

void Refuse(const char* reason, const QString& detail)
{
  qWarning("A content package was refused: %s (%s); nothing of it is kept.", reason, qUtf8Printable(detail));
}

// Where the entry goes below the folder, or empty (with the reason logged) when it
// would leave the folder or is a link.
QString EntryPath(zip_t* archive, zip_uint64_t index, const QDir& target, zip_stat_t& stat)
{
  // Called twice for an entry, by CheckEntries before anything is written and by ExtractEntry for
  // the path to write; both also use the stat it fills.
  zip_stat_init(&stat);
  if (zip_stat_index(archive, index, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME)) {
    Refuse("an entry cannot be read", QString::number(index));
    return QString();
  }
  const QString name = QString::fromUtf8(stat.name);
  const QString relative = SafeRelativePath(name);
  // For an entry made on Unix the upper 16 bits of the attributes hold the file mode: 0120777
  // masked with S_IFMT gives 0120000, which is S_IFLNK. An entry whose attributes cannot be read
  // is refused too, since it could not be tested for being a link.
  zip_uint8_t system = 0;
  zip_uint32_t attributes = 0;
  if (relative.isEmpty() || zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0) {
    Refuse("an entry's path leaves the package folder", name);
    return QString();
  }
  // A link would let a later entry write wherever it points.
  if (system == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK) {
    Refuse("an entry is a link", name);
    return QString();
  }
  const QString root = QDir::cleanPath(target.absolutePath());
  const QString path = QDir::cleanPath(root + QLatin1Char('/') + relative);
  // The slash matters: with the root "/data/page", the path "/data/page2/x" must not count as
  // inside. An entry named "." cleans to the root itself and is refused here.
  if (!path.startsWith(root + QLatin1Char('/'))) {
    Refuse("an entry's path leaves the package folder", name);
    return QString();
  }
  return path;
}

// Every entry is looked at before anything is written: its path, and the sizes it
// declares against the bounds. The bytes written are counted again while unpacking,
// since an archive may declare less than it holds.
bool CheckEntries(zip_t* archive, const QDir& target)
{
  const cWebPageContent::tPackageLimits& limits = cWebPageContent::PackageLimits();
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  if (count < 0 || count > limits.entries) {
    Refuse("too many entries", QString::number(count));
    return false;
  }
  qint64 total = 0;
  for (zip_int64_t index = 0; index < count; ++index) {
    zip_stat_t stat;
    if (EntryPath(archive, zip_uint64_t(index), target, stat).isEmpty())
      return false;
    // Comparing with what is left avoids a sum that could overflow: with a bound of 100 and a
    // total of 70, a size of 40 exceeds the remaining 30. The total never passes the bound, so the
    // difference does not go negative before the cast.
    if ((stat.valid & ZIP_STAT_SIZE) && stat.size > zip_uint64_t(limits.unpackedBytes - total)) {
      Refuse("too large unpacked", QString::fromUtf8(stat.name));
      return false;
    }
    if (stat.valid & ZIP_STAT_SIZE)
      total += qint64(stat.size);
  }
  return true;
}

// Room is what the whole package may still write, shared by all its entries and lowered with each
// block. With 100 left, a block of 60 leaves 40, and another of 60 is refused before it is
// written.
bool ExtractEntry(zip_t* archive, zip_uint64_t index, const QDir& target, qint64& room)
{
  zip_stat_t stat;
  const QString path = EntryPath(archive, index, target, stat);
  if (path.isEmpty())
    return false;
  // The raw name is needed to recognise a folder entry: cleaning the path has removed its closing
  // slash.
  const QString relative = QString::fromUtf8(stat.name);
  if (relative.endsWith(QLatin1Char('/')))
    return QDir().mkpath(path);
  // An archive need not list its folders, so a file's parents are made here.
  if (!QDir().mkpath(QFileInfo(path).absolutePath()))
    return false;
  zip_file_t* entry = zip_fopen_index(archive, index, 0);
  if (!entry)
    return false;
  QFile file(path);
  bool ok = file.open(QIODevice::WriteOnly | QIODevice::Truncate);
  QByteArray buffer(int(CopyBufferBytes), Qt::Uninitialized);
  while (ok) {
    const zip_int64_t read = zip_fread(entry, buffer.data(), zip_uint64_t(buffer.size()));
    if (read < 0)
      ok = false;
    else if (read == 0)
      break;
    else if (read > room) {
      Refuse("too large unpacked", relative);
      ok = false;
    } else if (file.write(buffer.constData(), read) != read)
      ok = false;
    else
      room -= read;
  }
  // Closing checks the entry's CRC.
  if (zip_fclose(entry) != 0)
    ok = false;
  return ok;
}

// The application data folder, with the selected back end's own sub-folder.
QString DataRoot()
{
  QString root = GetAppDataDirectory();
  const QString environment = GetDevEnvironment();
  if (!environment.isEmpty())
    root += QLatin1Char('/') + environment;
  return root;
}

} // namespace WebPageContentDetail

// The configuration is used at once and must not be null. The lock file lies beside the content
// folder, not in it, because Unpack removes that folder whole while the lock is held.
cWebPageContent::cWebPageContent(iPageConfiguration* configuration, QObject* parent)
    : QObject(parent), configuration(configuration), dataRoot(WebPageContentDetail::DataRoot()),
      contentDir(dataRoot + QLatin1Char('/') + this->configuration->GetName()),
      lockPath(dataRoot + QLatin1Char('/') + this->configuration->GetName() + QStringLiteral("-lock.file")),
      lockFile(lockPath)
{
  // Runs from the event loop, after construction. CheckForUpdate calls Initialize itself when it
  // comes first, and the timer test there makes the later call do nothing.
  QTimer::singleShot(0, this, &cWebPageContent::Initialize);
}

cWebPageContent::~cWebPageContent()
{
  if (fullScreenWindow)
    fullScreenWindow->close();
}

// Creates the timer but does not start it: the first check comes from a connection change or a
// direct call, and each check then starts the timer for the next.
void cWebPageContent::Initialize()
{
  if (checkTimer)
    return;
  pullPeriodMs = configuration->GetPullPeriod();
  serverUrl = configuration->GetServerUrl();
  checkTimer = new QTimer(this);
  checkTimer->setSingleShot(true);
  connect(checkTimer, &QTimer::timeout, this, &cWebPageContent::CheckForUpdate);
  connect(&cWebAPI::Instance(), &cWebAPI::ConnectionChanged, this, &cWebPageContent::CheckForUpdate);
}

bool cWebPageContent::IsCheckScheduled() const
{
  return checkTimer && checkTimer->isActive();
}

int cWebPageContent::GetCheckInterval() const
{
  // Gives -1 until Initialize has made the timer.
  return checkTimer ? checkTimer->interval() : -1;
}

QWidget* cWebPageContent::GetFullScreenWindow() const
{
  return fullScreenWindow.data();
}

bool cWebPageContent::IsTrustedAddress(const QUrl& url)
{
  if (!url.isValid())
    return false;
  if (url.scheme() == QLatin1String("https"))
    return !url.host().isEmpty();
  if (url.scheme() != QLatin1String("http"))
    return false;
  const QHostAddress host(url.host());
  return !host.isNull() && host.isLoopback();
}

// Replaces any query the address already has.
QUrl cWebPageContent::WithRequestQuery(QUrl url)
{
  url.setQuery(QStringLiteral("format=v1&kelvo=%1&lang=%2").arg(GetVersionString(), GetUiLanguage()));
  return url;
}

void cWebPageContent::CheckForUpdate()
{
  using namespace WebPageContentDetail;
  if (!checkTimer)
    Initialize();
  const bool offline = KelvoRc.GetInt(QStringLiteral("Option.Offline"), 0) != 0;
  // The lock lies beside the content folder: its folder must be there to hold it (a
  // back end's own folder is missing on its first run).
  if (!offline && !lockFile.isLocked())
    QDir().mkpath(dataRoot);
  // A lock already held by this object means its own check or download is still running, so a
  // timer or connection change in the middle cannot start a second one. tryLock(0) does not wait
  // for another holder, which would block the event loop.
  if (offline || lockFile.isLocked() || !lockFile.tryLock(0)) {
    checkTimer->start(RetryMs);
    return;
  }
  // Read from disk under the lock at each check, since another holder of the lock may have changed
  // the package meanwhile.
  ReadInstalledDigest();
  const QUrl info = WithRequestQuery(configuration->GetInfoUrl());
  if (!IsTrustedAddress(info)) {
    EndCheck();
    return;
  }
  QNetworkReply* reply = cContentServer::Instance().Get(info.toString(QUrl::FullyEncoded));
  connect(reply, &QNetworkReply::finished, this, [this, reply] { OnInfoReply(reply); });
}

void cWebPageContent::ReadInstalledDigest()
{
  QFile file(contentDir.filePath(QStringLiteral("md5.txt")));
  if (!file.open(QIODevice::ReadOnly)) {
    // With no installed digest, whatever valid digest the server offers counts as new and is
    // downloaded.
    installedDigest = QString();
    ClearContent();
    return;
  }
  const QString digest = QString::fromLatin1(file.readAll()).toLower();
  file.close();
  // The file must hold the 32 digits and nothing else: with a line break at the end it has 33
  // characters and the content is cleared.
  if (digest.size() != WebPageContentDetail::DigestLength) {
    ClearContent();
    return;
  }
  // Also true at the first check of a run that finds a package, as the remembered digest is still
  // empty then.
  if (digest != installedDigest) {
    installedDigest = digest;
    emit ContentUpdated();
  }
}

void cWebPageContent::ClearContent()
{
  if (!contentDir.exists()) {
    QDir().mkpath(contentDir.absolutePath());
    return;
  }
  const QFileInfoList entries =
      contentDir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  for (const QFileInfo& entry : entries) {
    // A link to a folder also reports isDir; only the link is removed, so the contents of the
    // folder it points to stay.
    if (entry.isDir() && !entry.isSymLink())
      QDir(entry.absoluteFilePath()).removeRecursively();
    else
      QFile::remove(entry.absoluteFilePath());
  }
  // Silent for a folder that was already empty, or open views would reload at every check without
  // a package.
  if (!entries.isEmpty())
    emit ContentUpdated();
}

// Ends a check that holds the lock. The lock goes first, so that others can check during the whole
// pull period.
void cWebPageContent::EndCheck()
{
  lockFile.unlock();
  checkTimer->start(pullPeriodMs);
}

void cWebPageContent::OnInfoReply(QNetworkReply* reply)
{
  using namespace WebPageContentDetail;
  reply->deleteLater();
  if (reply->error() != QNetworkReply::NoError) {
    EndCheck();
    return;
  }
  // A reply such as 204 is no network error but carries no package information.
  if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200) {
    EndCheck();
    return;
  }
  bool downloading = false;
  const QJsonObject info = QJsonDocument::fromJson(reply->readAll()).object();
  if (!info.isEmpty() && info.value(QStringLiteral("md5")).isString() && info.value(QStringLiteral("path")).isString()) {
    const QString digest = info.value(QStringLiteral("md5")).toString();
    if (digest.size() == DigestLength && digest.toLower() != installedDigest) {
      // Kept in lower case, because Install compares it with the output of toHex, which is lower
      // case.
      pendingDigest = digest.toLower();
      if (QNetworkReply* download = RequestPackage(info.value(QStringLiteral("path")).toString())) {
        connect(download, &QNetworkReply::finished, this, &cWebPageContent::DownloadFinished);
        downloading = true;
      }
    }
  }
  // With a download under way the lock stays held, and DownloadFinished releases it through
  // EndCheck.
  if (!downloading)
    lockFile.unlock();
  // Runs during a download too. Should it fire before the end, CheckForUpdate finds the lock held
  // and only tries again after RetryMs; EndCheck later starts the full period anew.
  checkTimer->start(pullPeriodMs);
}

QNetworkReply* cWebPageContent::RequestPackage(const QString& path)
{
  QUrl url = serverUrl;
  // Only the path comes from the server's answer; scheme, host and port stay those of the
  // configured server. "a/b.zip" becomes "/a/b.zip".
  url.setPath(QLatin1Char('/') + path, QUrl::TolerantMode);
  url = WithRequestQuery(url);
  if (!IsTrustedAddress(url))
    return nullptr;
  QNetworkReply* reply = cContentServer::Instance().Get(url.toString(QUrl::FullyEncoded));
  // The package is held in memory whole: a download beyond the bound stops at once.
  // A reply that has all its bytes already may finish without an error after all.
  connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64 total) {
    // An unknown total is reported as -1 and never exceeds the bound, so the received bytes are
    // compared as well.
    const qint64 limit = PackageLimits().downloadBytes;
    if ((received > limit || total > limit) && !reply->property(WebPageContentDetail::RefusedProperty).toBool()) {
      // Must be set before abort, which emits finished at once: DownloadFinished reads the mark
      // during that call. It also keeps the refusal from being logged twice.
      reply->setProperty(WebPageContentDetail::RefusedProperty, true);
      WebPageContentDetail::Refuse("too large a download", QString::number(std::max(received, total)));
      reply->abort();
    }
  });
  return reply;
}

void cWebPageContent::DownloadFinished()
{
  // Works only as a slot of the reply's finished signal; a direct call has no sender and returns.
  auto* reply = qobject_cast<QNetworkReply*>(sender());
  if (!reply)
    return;
  reply->deleteLater();
  // A download stopped at its bound leaves the installed package, as an error does.
  const bool refused = reply->property(WebPageContentDetail::RefusedProperty).toBool();
  if (reply->error() == QNetworkReply::NoError && !refused) {
    const QByteArray body = reply->readAll();
    if (body.size() > PackageLimits().downloadBytes)
      WebPageContentDetail::Refuse("too large a download", QString::number(body.size()));
    else
      Install(body);
  }
  EndCheck();
}

// A package with another digest than announced leaves the installed one alone. From Unpack on, any
// failure empties the folder, so the pages fall back to the built-in content.
void cWebPageContent::Install(const QByteArray& body)
{
  const QString digest = QString::fromLatin1(QCryptographicHash::hash(body, QCryptographicHash::Md5).toHex());
  if (digest != pendingDigest)
    return;
  if (!Unpack(body)) {
    ClearContent();
    return;
  }
  // Written after all entries: if the program ends while unpacking, the next check normally finds
  // no md5.txt and clears the remains.
  QFile file(contentDir.filePath(QStringLiteral("md5.txt")));
  if (file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(digest.toLatin1()) == digest.size() &&
      file.flush()) {
    file.close();
    installedDigest = digest;
    emit ContentUpdated();
  } else {
    file.close();
    ClearContent();
  }
}

// The archive's bytes must outlive the reader, which does not own them. Once the old folder is
// removed, a false return can leave a partly filled one, and Install clears it.
bool cWebPageContent::Unpack(const QByteArray& archive)
{
  using namespace WebPageContentDetail;
  zip_error_t error;
  zip_error_init(&error);
  // The reader works on the downloaded bytes themselves: no copy, no temporary file.
  zip_source_t* source = zip_source_buffer_create(archive.constData(), zip_uint64_t(archive.size()), 0, &error);
  if (!source) {
    zip_error_fini(&error);
    return false;
  }
  tZipReader reader;
  reader.archive = zip_open_from_source(source, ZIP_RDONLY, &error);
  zip_error_fini(&error);
  if (!reader.archive) {
    // A failed open leaves the source with the caller; after a successful one it belongs to the
    // archive and goes with zip_discard.
    zip_source_free(source);
    return false;
  }
  if (!CheckEntries(reader.archive, contentDir))
    return false;
  contentDir.removeRecursively();
  if (!QDir().mkpath(contentDir.absolutePath()))
    return false;
  qint64 room = PackageLimits().unpackedBytes;
  const zip_int64_t count = zip_get_num_entries(reader.archive, 0);
  for (zip_int64_t index = 0; index < count; ++index)
    if (!ExtractEntry(reader.archive, zip_uint64_t(index), contentDir, room))
      return false;
  return true;
}

// One set of limits for all objects, returned by reference: a change applies to every later check
// and download.
cWebPageContent::tPackageLimits& cWebPageContent::PackageLimits()
{
  static tPackageLimits limits;
  return limits;
}

// Looked up anew at each ContentUpdated, so an open view moves to a newly installed package and
// back to the built-in page when the content is cleared.
QString cWebPageContent::GetIndexPath() const
{
  const QString installed = contentDir.absoluteFilePath(QStringLiteral("index.html"));
  if (QFileInfo(installed).isFile())
    return installed;
  return configuration->GetBuiltInDirectory().filePath(QStringLiteral("index.html"));
}

QWebEngineView* cWebPageContent::CreateView()
{
  // Tested before the profile is asked for, since that would start the web engine. Callers must
  // expect null.
  if (!CanShowWebPages())
    return nullptr;
  cWebAPIEngine* engine = cWebAPI::Instance().GetEngine();
  QHash<QString, QObject*> objects;
  objects.insert(QStringLiteral("GoogleAnalytics"), new GoogleAnalyticsAPIInterface);
  configuration->RegisterObjects(objects);
  const QUrl url = QUrl::fromUserInput(GetIndexPath());
  QWebEngineView* view =
      engine->CreateViewWithObjects(url, objects, engine->GetControlPanelProfile(), QString(), QString());
  // The objects were made for this view alone: they go after its page, which must never
  // outlive what its channel publishes.
  for (QObject* object : qAsConst(objects))
    if (!object->parent())
      object->setParent(view);
  // The view is the connection's context, so deleting the view ends the reloading.
  connect(this, &cWebPageContent::ContentUpdated, view,
          [this, view] { view->page()->load(QUrl::fromUserInput(GetIndexPath())); });
  // Off by default in the web engine, which then refuses a page's wish for full screen without
  // asking.
  view->settings()->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, true);
  connect(view->page(), &QWebEnginePage::fullScreenRequested, this,
          [this, view](QWebEngineFullScreenRequest request) { OnFullScreenRequested(view, request); });
  // Otherwise a file dropped on the view would replace the page.
  view->setAcceptDrops(false);
  return view;
}

// Turning full screen on makes one window at most; turning it off closes that window, whose close
// callback resets the pointer so that the next request can make a new one.
void cWebPageContent::OnFullScreenRequested(QWebEngineView* view, QWebEngineFullScreenRequest request)
{
  request.accept();
  if (!request.toggleOn()) {
    if (fullScreenWindow)
      fullScreenWindow->close();
    return;
  }
  if (fullScreenWindow)
    return;
  fullScreenWindow = new FullScreenWindow(view);
  // The window may close after this object is gone; the guarded pointer is null then and the
  // callback does nothing.
  QPointer<cWebPageContent> self(this);
  fullScreenWindow->SetOnClose([self] {
    if (self)
      self->fullScreenWindow = nullptr;
  });
}
