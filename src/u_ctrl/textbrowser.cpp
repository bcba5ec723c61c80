#include "u_ctrl/textbrowser.h"

#include "webapi/networkaccess.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMetaObject>
#include <QPixmap>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextDocumentFragment>
#include <QTextFragment>
#include <QTextDocument>

#include <utility>
#include <vector>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace TextBrowserResources {
constexpr int CacheCapacity = 100;
constexpr int DownloadTimeoutSeconds = 5;

// The file a local address leads to, found as the toolkit's browser finds it: relative
// to the shown document, then along the search paths. A path beginning with ':' is a
// resource of the program's bundles ("qrc:" addresses too), which lives in memory.
QString LocalFile(const QUrl& name, const QUrl& source, const QStringList& searchPaths)
{
  QUrl url = name;
  if (url.isRelative() && !(url.hasFragment() && url.path().isEmpty())) {
    if (!source.isRelative() &&
        !(source.scheme() == QLatin1String("file") && !QFileInfo(source.toLocalFile()).isAbsolute()))
      url = source.resolved(url);
    else if (const QFileInfo base(source.toLocalFile()); !source.isEmpty() && base.exists())
      url = QUrl::fromLocalFile(base.absolutePath() + QLatin1Char('/')).resolved(url);
  }
  if (url.scheme() == QLatin1String("qrc")) {
    const QString path = url.path();
    return path.startsWith(QLatin1Char('/')) ? QLatin1Char(':') + path : QLatin1String(":/") + path;
  }
  const QString file = url.scheme().isEmpty() ? url.path() : url.toLocalFile();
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
bool ReadRegularFile(const QString& path, QByteArray& bytes, bool* missing = nullptr)
{
  bytes.clear();
  const QByteArray encoded = QFile::encodeName(path);
  const int descriptor = ::open(encoded.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (missing)
    *missing = descriptor < 0 && (errno == ENOENT || errno == ENOTDIR);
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

// What the document gets for a resource that is not read, whatever its type. A null
// value would make the toolkit's document open the file itself; an image that gives no
// picture is tried once more by its name by the toolkit's image handler; and the
// document keeps what it got by address alone, so that a style sheet's answer is also
// the picture of the same address. So the answer is the toolkit's own picture of a
// missing image, which as a style sheet or a page is empty.
QVariant Refused()
{
  QPixmap missing(QStringLiteral(":/qt-project.org/styles/commonstyle/images/file-16.png"));
  if (missing.isNull()) {
    missing = QPixmap(16, 16);
    missing.fill(Qt::transparent);
  }
  return missing;
}

// Bytes handed to the document as they are, never as a null value; an image as its
// picture, or as the missing picture when the bytes are none.
QVariant Loaded(int type, const QByteArray& bytes)
{
  if (type != QTextDocument::ImageResource)
    return bytes.isNull() ? QByteArray("") : bytes;
  QPixmap picture;
  if (!picture.loadFromData(bytes))
    return Refused();
  return picture;
}

// Whether the toolkit's image handler, given no picture for an address, would find a
// file of that name to read instead: it takes the address as the document writes it for
// a path, relative to the working folder, whatever the document's source (a web address
// or a data address too). Only a regular file of at most the bound may be read.
bool NamesAnUnreadableFile(const QString& written)
{
  if (written.isEmpty() || written.startsWith(QLatin1Char(':')) || written.startsWith(QLatin1String("qrc:")))
    return false;
  const QUrl url(written);
  const QString path = url.isValid() && url.scheme() == QLatin1String("file") ? url.toLocalFile() : written;
  const QByteArray encoded = QFile::encodeName(path);
  struct stat status {};
  if (::stat(encoded.constData(), &status) != 0)
    return false;
  return !S_ISREG(status.st_mode) || status.st_size > cTextBrowser::LargestLocalFile;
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
  const QString written = url.startsWith(QLatin1String("http")) ? WrittenAddress(name) : QString();
  // Plain and secure web addresses; a scheme in capitals is left to the toolkit. The
  // address as a path is checked as below.
  if (written.startsWith(QLatin1String("http")) && !TextBrowserResources::NamesAnUnreadableFile(written)) {
    if (const QByteArray* cached = ResourceCache().object(url)) {
      if (!cached->isEmpty())
        return TextBrowserResources::Loaded(type, *cached);
    } else if (download) {
      if (url != downloadUrl && !PendingUrls().contains(url))
        PendingUrls().append(url);
    } else {
      StartDownload(url);
    }
  }
  return LoadLocalResource(type, name, source(), searchPaths(), written);
}

QVariant cTextBrowser::LoadLocalResource(int type, const QUrl& name, const QUrl& source, const QStringList& searchPaths,
                                         const QString& written)
{
  using namespace TextBrowserResources;
  // Whatever the address leads to below, the toolkit's image handler takes the address
  // as written for a path when it gets no picture, relative to the working folder.
  if (NamesAnUnreadableFile(written.isEmpty() ? name.toString() : written))
    return Refused();
  // Anything but the web is local: from the program's bundles as the toolkit reads them,
  // from the file system only a regular file of a bounded size. A description comes with
  // the library it is in, which may come from anyone.
  const QString file = LocalFile(name, source, searchPaths);
  if (file.startsWith(QLatin1Char(':'))) {
    QFile resource(file);
    if (!resource.open(QIODevice::ReadOnly))
      return Refused();
    return Loaded(type, resource.readAll());
  }
  // Nothing at all is left to the toolkit, which then reads nothing itself either: an
  // address that is no file (a web address that has not come yet, so that the document
  // asks again when it has; a data address, which the document decodes itself) or a file
  // that is not there.
  if (file.isEmpty())
    return QVariant();
  QByteArray bytes;
  bool missing = false;
  if (!ReadRegularFile(file, bytes, &missing))
    return missing ? QVariant() : Refused();
  return Loaded(type, bytes);
}

QVariant cTextBrowser::RefusedResource()
{
  return TextBrowserResources::Refused();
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

QVariant cLocalResourceDocument::loadResource(int type, const QUrl& name)
{
  const QVariant local = cTextBrowser::LoadLocalResource(type, name, baseUrl(), QStringList());
  // The toolkit decodes a data address itself and reads no file for it.
  return local.isNull() ? QTextDocument::loadResource(type, name) : local;
}

namespace TextBrowserResources {
// Parses and lays out a text as a label's document does, answering every resource it
// asks for the way a browser would and keeping the answers: style sheets and
// backgrounds while the text is parsed, pictures while it is laid out.
class cResourceRecorder : public QTextDocument {
public:
  struct tAnswer {
    int type;
    QUrl name;
    QVariant value;
  };
  std::vector<tAnswer> answers;

protected:
  QVariant loadResource(int type, const QUrl& name) override
  {
    QVariant value = cTextBrowser::LoadLocalResource(type, name, baseUrl(), QStringList());
    // A data address is decoded in memory; every other one that gave nothing (a web
    // address, a file that is not there) is refused, so that nothing is left to the
    // toolkit.
    if (value.isNull())
      value = name.scheme().compare(QLatin1String("data"), Qt::CaseInsensitive) == 0
                  ? QTextDocument::loadResource(type, name)
                  : cTextBrowser::RefusedResource();
    answers.push_back({type, name, value});
    return value;
  }
};
}  // namespace TextBrowserResources

void SetFileBorneLabelText(QLabel* label, const QString& text)
{
  if (!label)
    return;
  const bool rich = label->textFormat() == Qt::RichText ||
                    (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
  if (!rich) {
    label->setText(text);
    return;
  }
  TextBrowserResources::cResourceRecorder recorder;
  recorder.setDefaultFont(label->font());
  recorder.setHtml(text);
  recorder.documentLayout()->documentSize();
  // The label parses its text when it is first laid out or drawn, which is after this.
  label->setText(text);
  auto* document = label->findChild<QTextDocument*>();
  if (!document) {
    // A label that keeps its document out of reach shows the text without its markup.
    label->setTextFormat(Qt::PlainText);
    label->setText(QTextDocumentFragment::fromHtml(text, &recorder).toPlainText());
    return;
  }
  for (const auto& answer : recorder.answers)
    document->addResource(answer.type, answer.name, answer.value);
}
