// The program's rich-text viewer for descriptions and previews: link clicks become a
// signal of its own, a layout may shrink it to nothing, and images and other resources
// at web addresses are fetched by the browser itself into one cache of the process.
#pragma once

#include <QByteArray>
#include <QCache>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>
#include <QVariant>

#include <memory>

class QLabel;
class cNetworkAccessManager;

class cTextBrowser : public QTextBrowser {
  Q_OBJECT
public:
  explicit cTextBrowser(QWidget* parent = nullptr);
  ~cTextBrowser() override;
  QSize minimumSizeHint() const override;
  // Web resources come from the cache, or are fetched one at a time per browser;
  // until one has arrived the document has nothing to show for it.
  // A local resource comes from the program's bundles, or from a regular file of at
  // most LargestLocalFile bytes; anything else (a device, a pipe, a larger file) is
  // empty and the text shows without it.
  QVariant loadResource(int type, const QUrl& name) override;
  static constexpr qint64 LargestLocalFile = 8 * 1024 * 1024;
  // A resource that is not on the web, found relative to the source and along the
  // search paths. Never null for a file that is there, so that the toolkit's document
  // does not read it itself (see RefusedResource); null for an address that is no file
  // (a web address, a data address) or a file that is not there, of which the toolkit
  // reads nothing either. An image is always given as a picture. written is the address
  // as the document writes it, when known.
  static QVariant LoadLocalResource(int type, const QUrl& name, const QUrl& source, const QStringList& searchPaths,
                                    const QString& written = QString());
  // The answer for a resource that is not read: the picture of a missing image, which
  // as a style sheet or a page is empty.
  static QVariant RefusedResource();

  // The last 100 resources fetched by any browser, by their URL text; an empty entry
  // is a resource that came back empty and is not asked for again.
  static QCache<QString, QByteArray>& ResourceCache();
  // The URL texts waiting for a download, each once, in the order of first request;
  // whichever browser finishes a download starts the next.
  static QStringList& PendingUrls();
  // The URL this browser is fetching; empty when idle.
  QString GetDownloadUrl() const { return downloadUrl; }

signals:
  void HyperlinkClicked(const QUrl& Link);

public slots:
  // Subclasses act on links themselves here; the base tells HyperlinkClicked.
  virtual void AnchorClicked(const QUrl& Link);
  void LoadResourceFinished();

private:
  QString WrittenAddress(const QUrl& name) const;
  void StartDownload(const QString& url);

  std::unique_ptr<cNetworkAccessManager> download;
  QString downloadUrl;
};

// A document that reads its local resources as the text browser does, for HTML parsed
// outside a browser: style sheets the text links to are read while it is parsed.
class cLocalResourceDocument : public QTextDocument {
  Q_OBJECT
public:
  using QTextDocument::QTextDocument;

protected:
  QVariant loadResource(int type, const QUrl& name) override;
};

// Gives a label text that came with a file (a description, a rules text), which may be
// rich text naming pictures, style sheets and backgrounds anywhere. The label's own
// document would read them itself, a device or a pipe without end: each resource the
// text asks for is answered beforehand as a text browser answers it (bounded regular
// files and the program's bundles; anything else refused), so the label reads none.
// Plain text is set as it is.
void SetFileBorneLabelText(QLabel* label, const QString& text);
