// The text browser's web resources: one download per browser at a time, a shared cache
// of the last hundred resources, nothing cached for a failure, and the picture shown
// once it arrived.
#include "dialog_driver.h"
#include "u_ctrl/textbrowser.h"

#include "resource_server.h"
#include "screenshot.h"

#include "file_contents.h"
#include "process_runner.h"

#include <QFile>
#include <QImage>
#include <QString>
#include <QTemporaryDir>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Each test starts with an empty cache and no waiting URLs: both live as long as the
// process.
class TextBrowserResources : public ::testing::Test {
protected:
  void SetUp() override
  {
    cTextBrowser::ResourceCache().clear();
    cTextBrowser::PendingUrls().clear();
    // A browser lays its document out, and so asks for its resources, once shown.
    browser.resize(200, 120);
    browser.show();
  }
  void TearDown() override
  {
    cTextBrowser::ResourceCache().clear();
    cTextBrowser::PendingUrls().clear();
  }
  // Shows the pictures and waits until the browser fetched everything it asked for.
  bool Show(const QStringList& urls)
  {
    QString html;
    for (const QString& url : urls)
      html += QStringLiteral("<img src=\"%1\">").arg(url);
    browser.setHtml(html);
    return Settle();
  }
  // The downloads run one after another, so a hundred of them on a busy machine can
  // take longer than the driver's usual limit; the wait ends as soon as they are done.
  bool Settle()
  {
    return ProcessEventsUntil([this] { return browser.GetDownloadUrl().isEmpty() && cTextBrowser::PendingUrls().isEmpty(); },
                              60000);
  }
  static int RedPixels(const QImage& image)
  {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        count += image.pixelColor(x, y) == QColor(220, 0, 0);
    return count;
  }

  tResourceServer server;
  cTextBrowser browser;
};

TEST_F(TextBrowserResources, OnePictureTwiceIsFetchedOnceAndShownWhenItArrives)
{
  const QString url = server.Url(QStringLiteral("/red.png"));
  browser.setHtml(QStringLiteral("<p>before</p>"));
  EXPECT_EQ(RedPixels(browser.grab().toImage()), 0);
  ASSERT_TRUE(Show({url, url}));
  EXPECT_EQ(server.Requests(QStringLiteral("/red.png")), 1);
  ASSERT_NE(cTextBrowser::ResourceCache().object(url), nullptr);
  EXPECT_EQ(*cTextBrowser::ResourceCache().object(url), server.png);
  // Both pictures are drawn after the download, with nothing done to the browser.
  const QImage shown = SaveScreenshot(&browser, QStringLiteral("textbrowser_remote_images"));
  EXPECT_EQ(RedPixels(shown), 2 * 24 * 24);
  // A second browser takes the picture from the shared cache.
  cTextBrowser other;
  other.show();
  other.setHtml(QStringLiteral("<img src=\"%1\">").arg(url));
  EXPECT_TRUE(other.GetDownloadUrl().isEmpty());
  EXPECT_EQ(RedPixels(other.grab().toImage()), 24 * 24);
  EXPECT_EQ(server.Requests(QStringLiteral("/red.png")), 1);
}

TEST_F(TextBrowserResources, RequestsWhileDownloadingWaitOnceEachInOrder)
{
  const QString a = server.Url(QStringLiteral("/n/1.png")), b = server.Url(QStringLiteral("/n/2.png")),
                c = server.Url(QStringLiteral("/n/3.png"));
  browser.setHtml(QStringLiteral("<img src=\"%1\"><img src=\"%2\"><img src=\"%1\"><img src=\"%3\"><img src=\"%2\">")
                    .arg(a, b, c));
  EXPECT_EQ(browser.GetDownloadUrl(), a);
  EXPECT_EQ(cTextBrowser::PendingUrls(), QStringList({b, c}));
  ASSERT_TRUE(Settle());
  for (const char* path : {"/n/1.png", "/n/2.png", "/n/3.png"})
    EXPECT_EQ(server.Requests(QString::fromLatin1(path)), 1) << path;
  EXPECT_EQ(RedPixels(browser.grab().toImage()), 5 * 24 * 24);
}

TEST_F(TextBrowserResources, SchemesTakenAreLowerCaseHttpAndHttps)
{
  // An upper-case scheme is no web address to the browser.
  browser.setHtml(QStringLiteral("<img src=\"%1\">").arg(server.Url(QStringLiteral("/red.png"), "HTTP")));
  EXPECT_TRUE(browser.GetDownloadUrl().isEmpty());
  ASSERT_TRUE(Settle());
  EXPECT_EQ(server.Connections(), 0);
  // A secure address is fetched; the handshake fails against the plain server and
  // nothing is cached.
  const QString secure = server.Url(QStringLiteral("/red.png"), "https");
  browser.setHtml(QStringLiteral("<img src=\"%1\">").arg(secure));
  EXPECT_EQ(browser.GetDownloadUrl(), secure);
  ASSERT_TRUE(Settle());
  EXPECT_EQ(server.Connections(), 1);
  EXPECT_EQ(server.Requests(QStringLiteral("/red.png")), 0);
  EXPECT_EQ(cTextBrowser::ResourceCache().object(secure), nullptr);
}

TEST_F(TextBrowserResources, FailureCachesNothingAndEmptyBodyIsKept)
{
  const QString missing = server.Url(QStringLiteral("/missing"));
  ASSERT_TRUE(Show({missing}));
  EXPECT_FALSE(cTextBrowser::ResourceCache().contains(missing));
  ASSERT_TRUE(Show({missing}));
  EXPECT_EQ(server.Requests(QStringLiteral("/missing")), 2);

  const QString empty = server.Url(QStringLiteral("/empty"));
  ASSERT_TRUE(Show({empty}));
  ASSERT_TRUE(cTextBrowser::ResourceCache().contains(empty));
  EXPECT_TRUE(cTextBrowser::ResourceCache().object(empty)->isEmpty());
  ASSERT_TRUE(Show({empty}));
  EXPECT_TRUE(browser.GetDownloadUrl().isEmpty());
  EXPECT_EQ(server.Requests(QStringLiteral("/empty")), 1);
  EXPECT_TRUE(browser.loadResource(QTextDocument::ImageResource, QUrl(empty)).isNull());
}

TEST_F(TextBrowserResources, TheHundredAndFirstResourceEvictsTheLeastRecentlyUsed)
{
  QStringList urls;
  for (int i = 0; i <= 100; ++i)
    urls << server.Url(QStringLiteral("/n/%1.png").arg(i));
  ASSERT_TRUE(Show(urls.mid(0, 100)));
  EXPECT_EQ(cTextBrowser::ResourceCache().count(), 100);
  // The first one is used again, so the second is now the least recently used.
  cTextBrowser reader;
  reader.show();
  reader.setHtml(QStringLiteral("<img src=\"%1\">").arg(urls[0]));
  ASSERT_TRUE(Show({urls[100]}));
  EXPECT_EQ(cTextBrowser::ResourceCache().count(), 100);
  EXPECT_TRUE(cTextBrowser::ResourceCache().contains(urls[0]));
  EXPECT_FALSE(cTextBrowser::ResourceCache().contains(urls[1]));
  EXPECT_TRUE(cTextBrowser::ResourceCache().contains(urls[100]));
  // What was evicted is fetched anew.
  ASSERT_TRUE(Show({urls[1]}));
  EXPECT_EQ(server.Requests(QStringLiteral("/n/1.png")), 2);
  EXPECT_EQ(server.Requests(QStringLiteral("/n/0.png")), 1);
}

TEST(TextBrowser, LinkClickTellsHyperlinkClickedAndShrinksToNothing)
{
  cTextBrowser browser;
  QList<QUrl> clicked;
  QObject::connect(&browser, &cTextBrowser::HyperlinkClicked, [&clicked](const QUrl& link) { clicked << link; });
  emit browser.anchorClicked(QUrl(QStringLiteral("DD_CMD%20Description")));
  EXPECT_EQ(clicked, QList<QUrl>({QUrl(QStringLiteral("DD_CMD%20Description"))}));
  EXPECT_EQ(browser.minimumSizeHint(), QSize(0, 0));
}

} // namespace

// A local resource is read from the program's bundles or from a regular file of a
// bounded size; a device, a pipe (which would wait for its writer) or a larger file
// gives nothing at once, and the text shows without it.
TEST(TextBrowserLocalResources, OnlyBundledAndBoundedRegularFilesAreRead)
{
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString small = folder.filePath(QStringLiteral("small.png"));
  QImage image(4, 4, QImage::Format_RGB32);
  image.fill(Qt::red);
  ASSERT_TRUE(image.save(small));
  const QString large = folder.filePath(QStringLiteral("large.png"));
  {
    QFile file(large);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(cTextBrowser::LargestLocalFile + 1));
  }
  const QString pipe = folder.filePath(QStringLiteral("pipe"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
  const QString bundled = QStringLiteral(":/cam/icons/FileOpen.svg");
  ASSERT_TRUE(QFile::exists(bundled));

  cTextBrowser browser;
  browser.setSearchPaths({folder.path()});
  const struct {
    const char* what;
    QUrl url;
    QByteArray expected;  // empty: nothing
  } cases[] = {
      {"a small file", QUrl::fromLocalFile(small), ReadFileBytes(small)},
      {"a small file by its path", QUrl(small), ReadFileBytes(small)},
      {"a small file along the search paths", QUrl(QStringLiteral("small.png")), ReadFileBytes(small)},
      {"a bundled resource", QUrl(QStringLiteral("qrc") + bundled), [&] {
         QFile file(bundled);
         return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
       }()},
      {"a file beyond the bound", QUrl::fromLocalFile(large), {}},
      {"a pipe", QUrl::fromLocalFile(pipe), {}},
      {"standard input", QUrl(QStringLiteral("/dev/stdin")), {}},
      {"a device that never ends", QUrl(QStringLiteral("/dev/zero")), {}},
      {"a folder", QUrl::fromLocalFile(folder.path()), {}},
      {"a file that is not there", QUrl::fromLocalFile(folder.filePath(QStringLiteral("none.png"))), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QVariant loaded = browser.loadResource(QTextDocument::ImageResource, c.url);
    EXPECT_EQ(loaded.toByteArray(), c.expected);
    EXPECT_EQ(loaded.isValid(), !c.expected.isEmpty());
  }
  // In a document the text shows, the picture of the device does not.
  browser.setHtml(QStringLiteral("Resistor <img src=\"/dev/zero\"> <img src=\"%1\">").arg(pipe));
  EXPECT_TRUE(browser.toPlainText().startsWith(QStringLiteral("Resistor")));
}

// A library someone hands over: the description of its package names a pipe as its
// picture. The library editor shows the description, and the run ends as asked instead
// of waiting for a writer that never comes.
TEST(TextBrowserLocalResources, ADescriptionNamingAPipeDoesNotStopTheLibraryEditor)
{
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString pipe = folder.filePath(QStringLiteral("pipe"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
  QByteArray library = ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/commands/data/attribute.lbr"));
  const QByteArray package = "<package name=\"R0805\">";
  ASSERT_TRUE(library.contains(package));
  library.replace(package, package + "\n<description>Resistor &lt;img src=\"" + pipe.toUtf8() +
                               "\"&gt; &lt;img src=\"/dev/zero\"&gt;</description>");
  const QString path = folder.filePath(QStringLiteral("attribute.lbr"));
  ASSERT_TRUE(WriteFileBytes(path, library));
  cProcessOptions options;
  options.timeoutMs = 60000;
  options.workingDirectory = folder.path();
  const cProcessResult run = RunKelvo({QStringLiteral("-C"), QStringLiteral("EDIT R0805.pac; QUIT"), path}, options);
  ASSERT_FALSE(run.timedOut) << run.standardError.constData();
  EXPECT_EQ(run.exitCode, 0) << run.standardError.constData();
}
