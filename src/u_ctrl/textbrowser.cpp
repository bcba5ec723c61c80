#include "u_ctrl/textbrowser.h"

#include "webapi/networkaccess.h"

#include <QMetaObject>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextFragment>
#include <QTextDocument>

namespace TextBrowserResources {
constexpr int CacheCapacity = 100;
constexpr int DownloadTimeoutSeconds = 5;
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
  return QTextBrowser::loadResource(type, name);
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
