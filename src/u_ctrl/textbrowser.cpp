#include "u_ctrl/textbrowser.h"

#include "webapi/networkaccess.h"

#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextFragment>
#include <QTextDocument>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace TextBrowserResources {
constexpr int CacheCapacity = 100;
constexpr int DownloadTimeoutSeconds = 5;

// The file a local address leads to, found as the toolkit's browser finds it: relative
// to the shown document, then along the search paths. Empty for a resource of the
// program's bundles (":/", "qrc:"), which the toolkit reads from memory.
QString LocalFile(const QUrl& name, const QUrl& source, const QStringList& searchPaths, bool& bundled)
{
  bundled = false;
  QUrl url = name;
  if (url.isRelative() && !(url.hasFragment() && url.path().isEmpty())) {
    if (!source.isRelative() &&
        !(source.scheme() == QLatin1String("file") && !QFileInfo(source.toLocalFile()).isAbsolute()))
      url = source.resolved(url);
    else if (const QFileInfo base(source.toLocalFile()); !source.isEmpty() && base.exists())
      url = QUrl::fromLocalFile(base.absolutePath() + QLatin1Char('/')).resolved(url);
  }
  QString file;
  if (url.scheme() == QLatin1String("qrc")) {
    bundled = true;
    return QString();
  }
  file = url.scheme().isEmpty() ? url.path() : url.toLocalFile();
  if (file.startsWith(QLatin1Char(':'))) {
    bundled = true;
    return QString();
  }
  if (file.isEmpty() || QFileInfo(file).isAbsolute())
    return file;
  for (QString path : searchPaths) {
    if (!path.endsWith(QLatin1Char('/')))
      path += QLatin1Char('/');
    path += file;
    if (QFileInfo(path).isReadable())
      return path;
  }
  return file;
}

// The bytes of a regular file of at most the bound. A device, a pipe or a socket is
// never read: /dev/zero never ends and a pipe waits for its writer, and the window
// would stand still meanwhile. The file is opened without waiting and checked as
// opened, so that what was checked is what is read.
bool ReadRegularFile(const QString& path, QByteArray& bytes)
{
  bytes.clear();
  const QByteArray encoded = QFile::encodeName(path);
  const int descriptor = ::open(encoded.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0)
    return false;
  struct stat status {};
  if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size > cTextBrowser::LargestLocalFile) {
    ::close(descriptor);
    return false;
  }
  QFile file;
  if (!file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(descriptor);
    return false;
  }
  // A file that grew since it was checked is read up to the bound only.
  bytes = file.read(cTextBrowser::LargestLocalFile + 1);
  if (bytes.size() > cTextBrowser::LargestLocalFile) {
    bytes.clear();
    return false;
  }
  return true;
}
} // namespace TextBrowserResources

cTextBrowser::cTextBrowser(QWidget* parent) : QTextBrowser(parent)
{
  setAttribute(Qt::WA_MacShowFocusRect, false);
  setWordWrapMode(QTextOption::WordWrap);
  connect(this, &QTextBrowser::anchorClicked, this, &cTextBrowser::AnchorClicked);
}

// A download still running is abandoned: its reply is cut off with it, and what it
// would have brought is asked for again by whoever needs it.
cTextBrowser::~cTextBrowser() = default;

QSize cTextBrowser::minimumSizeHint() const
{
  return QSize(0, 0);
}

void cTextBrowser::AnchorClicked(const QUrl& Link)
{
  emit HyperlinkClicked(Link);
}

QCache<QString, QByteArray>& cTextBrowser::ResourceCache()
{
  static QCache<QString, QByteArray> cache(TextBrowserResources::CacheCapacity);
  return cache;
}

QStringList& cTextBrowser::PendingUrls()
{
  static QStringList urls;
  return urls;
}

// The address as the document writes it: the toolkit hands over its URL with the scheme
// already in lower case, and only the document's own text tells whether it was.
QString cTextBrowser::WrittenAddress(const QUrl& name) const
{
  for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
      const QTextCharFormat format = it.fragment().charFormat();
      if (format.isImageFormat()) {
        const QString written = format.toImageFormat().name();
        if (QUrl(written) == name)
          return written;
      }
    }
  return name.toString();
}

QVariant cTextBrowser::loadResource(int type, const QUrl& name)
{
  const QString url = name.toString();
  // Plain and secure web addresses; a scheme in capitals is left to the toolkit.
  if (url.startsWith(QLatin1String("http")) && WrittenAddress(name).startsWith(QLatin1String("http"))) {
    if (const QByteArray* cached = ResourceCache().object(url)) {
      if (!cached->isEmpty())
        return *cached;
    } else if (download) {
      if (url != downloadUrl && !PendingUrls().contains(url))
        PendingUrls().append(url);
    } else {
      StartDownload(url);
    }
  }
  // Anything else is local: from the program's bundles through the toolkit, from the
  // file system only a regular file of a bounded size. A description comes with the
  // library it is in, which may come from anyone.
  bool bundled = false;
  const QString file = TextBrowserResources::LocalFile(name, source(), searchPaths(), bundled);
  if (bundled)
    return QTextBrowser::loadResource(type, name);
  QByteArray bytes;
  if (file.isEmpty() || !TextBrowserResources::ReadRegularFile(file, bytes))
    return QVariant();
  return bytes;
}

void cTextBrowser::StartDownload(const QString& url)
{
  download = std::make_unique<cNetworkAccessManager>(nullptr, url, QString(),
                                                     TextBrowserResources::DownloadTimeoutSeconds, QString());
  downloadUrl = url;
  download->SuppressProgress();
  // The request may end inside the network layer's signal: the browser takes note
  // after that signal has returned.
  download->SetFinishedHandler(
    [this] { QMetaObject::invokeMethod(this, &cTextBrowser::LoadResourceFinished, Qt::QueuedConnection); });
}

void cTextBrowser::LoadResourceFinished()
{
  if (download && download->IsFinished() && !download->HasFailed()) {
    ResourceCache().insert(downloadUrl, new QByteArray(download->ReadAllBytes()), 1);
    // Laying the document out anew makes it ask for its resources again.
    setDocument(document());
    document()->markContentsDirty(0, document()->characterCount());
    viewport()->update();
  }
  download.reset();
  downloadUrl.clear();
  if (!PendingUrls().isEmpty())
    StartDownload(PendingUrls().takeFirst());
}
