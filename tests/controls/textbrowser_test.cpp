// The text browser's web resources: one download per browser at a time, a shared cache
// of the last hundred resources, nothing cached for a failure, and the picture shown
// once it arrived.
#include "dialog_driver.h"
#include "u_ctrl/textbrowser.h"

#include "resource_server.h"
#include "screenshot.h"

#include "file_contents.h"
#include "process_runner.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextDocumentFragment>

#include <gtest/gtest.h>

#include <cstdio>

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

namespace {
// Files that a text may name as its pictures or style sheets: a small picture, a
// regular file beyond the bound, a named pipe that no one writes (opening it to read
// waits for a writer, reading it for the writer's end).
struct tLocalFiles {
  tLocalFiles()
  {
    if (!folder.isValid())
      return;
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    picture = image;
    if (!image.save(small))
      return;
    QFile file(large);
    if (!file.open(QIODevice::WriteOnly) || !file.resize(20 * 1024 * 1024))
      return;
    file.close();
    ready = ::mkfifo(QFile::encodeName(pipe).constData(), 0600) == 0;
  }
  QTemporaryDir folder;
  const QString small = folder.filePath(QStringLiteral("small.png"));
  const QString large = folder.filePath(QStringLiteral("large.png"));
  const QString pipe = folder.filePath(QStringLiteral("pipe"));
  QImage picture;
  bool ready = false;
};

// A picture as the document shows it.
QImage Picture(const QVariant& resource)
{
  return resource.value<QPixmap>().toImage().convertToFormat(QImage::Format_RGB32);
}
}  // namespace

// A local resource is read from the program's bundles or from a regular file of a
// bounded size; a device, a pipe (which would wait for its writer) or a larger file is
// not read, and the answer is never the null value on which the toolkit reads the file
// itself: a picture that is not read is the picture of a missing image, a style sheet
// is empty. A file that is not there gives nothing, as the toolkit finds nothing there.
TEST(TextBrowserLocalResources, OnlyBundledAndBoundedRegularFilesAreRead)
{
  const tLocalFiles files;
  ASSERT_TRUE(files.ready);
  const QString bundled = QStringLiteral(":/cam/icons/FileOpen.svg");
  ASSERT_TRUE(QFile::exists(bundled));
  const QByteArray bundledBytes = [&] {
    QFile file(bundled);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }();
  const QString empty = files.folder.filePath(QStringLiteral("empty.css"));
  ASSERT_TRUE(WriteFileBytes(empty, QByteArray()));

  cTextBrowser browser;
  browser.setSearchPaths({files.folder.path()});
  enum eRead { Read, Refused, Missing };
  const struct {
    const char* what;
    QUrl url;
    eRead read;
  } cases[] = {
      {"a small file", QUrl::fromLocalFile(files.small), Read},
      {"a small file by its path", QUrl(files.small), Read},
      {"a small file along the search paths", QUrl(QStringLiteral("small.png")), Read},
      {"a bundled resource", QUrl(QStringLiteral("qrc") + bundled), Read},
      {"an empty file", QUrl::fromLocalFile(empty), Read},
      {"a file beyond the bound", QUrl::fromLocalFile(files.large), Refused},
      {"a pipe", QUrl::fromLocalFile(files.pipe), Refused},
      {"a device that never ends", QUrl(QStringLiteral("/dev/zero")), Refused},
      {"a folder", QUrl::fromLocalFile(files.folder.path()), Refused},
      {"a file that is not there", QUrl::fromLocalFile(files.folder.filePath(QStringLiteral("none.png"))), Missing},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QVariant sheet = browser.loadResource(QTextDocument::StyleSheetResource, c.url);
    const QVariant image = browser.loadResource(QTextDocument::ImageResource, c.url);
    EXPECT_EQ(sheet.isNull(), c.read == Missing);
    EXPECT_EQ(image.isNull(), c.read == Missing);
    if (c.read == Missing)
      continue;
    const QByteArray expected = c.read == Refused  ? QByteArray()
                                : c.url.scheme() == QLatin1String("qrc") ? bundledBytes
                                : c.url.path().endsWith(QLatin1String(".css")) ? QByteArray()
                                                                         : ReadFileBytes(files.small);
    EXPECT_EQ(sheet.toByteArray(), expected);
    // A picture is always one, so that the toolkit's image handler does not look for
    // the file by its name either.
    EXPECT_FALSE(image.value<QPixmap>().isNull());
    EXPECT_EQ(Picture(image) == files.picture, c.read == Read && c.url.path().endsWith(QLatin1String("small.png")));
  }
  // In a document the text shows, the picture of the device does not.
  browser.setHtml(QStringLiteral("Resistor <img src=\"/dev/zero\"> <img src=\"%1\">").arg(files.pipe));
  EXPECT_TRUE(browser.toPlainText().startsWith(QStringLiteral("Resistor")));
}

// The document of a browser asks for what it shows through the browser, and takes
// nothing but its answer: a file beyond the bound gives it no bytes.
TEST(TextBrowserLocalResources, TheDocumentGetsNoBytesOfAFileBeyondTheBound)
{
  const tLocalFiles files;
  ASSERT_TRUE(files.ready);
  cTextBrowser browser;
  browser.resize(300, 200);
  browser.show();
  browser.setHtml(QStringLiteral("Resistor <img src=\"%1\"><img src=\"%2\">").arg(files.large, files.small));
  browser.document()->documentLayout()->documentSize();
  browser.grab();
  const QUrl large = QUrl::fromLocalFile(files.large);
  for (const int type : {int(QTextDocument::ImageResource), int(QTextDocument::StyleSheetResource),
                         int(QTextDocument::HtmlResource)}) {
    SCOPED_TRACE(type);
    EXPECT_EQ(browser.document()->resource(type, large).toByteArray().size(), 0);
  }
  EXPECT_EQ(Picture(browser.document()->resource(QTextDocument::ImageResource, QUrl::fromLocalFile(files.small))),
            files.picture);
  EXPECT_TRUE(browser.toPlainText().startsWith(QStringLiteral("Resistor")));
}

// Run in a child process by the test below, so that a wait without end stops the child
// and not the tests: a shown browser lays out a text whose pictures and style sheets are
// a device, a pipe and a large file, and says what it shows.
TEST(TextBrowserLocalResources, DISABLED_LaysOutATextNamingDevicesAndPipes)
{
  const QString pipe = qEnvironmentVariable("KELVO_TEST_PIPE");
  const QString large = qEnvironmentVariable("KELVO_TEST_LARGE");
  ASSERT_FALSE(pipe.isEmpty());
  ASSERT_FALSE(large.isEmpty());
  const QString names[] = {QStringLiteral("/dev/zero"), QStringLiteral("/dev/stdin"), pipe, large};
  QString html = QStringLiteral("<html><head>");
  for (const QString& name : names)
    html += QStringLiteral("<link rel=\"stylesheet\" type=\"text/css\" href=\"%1\">").arg(name);
  html += QStringLiteral("<style>@import url(%1);</style></head><body><p>Resistor</p>").arg(pipe);
  for (const QString& name : names)
    html += QStringLiteral("<img src=\"%1\"><img src=\"file://%1\">").arg(name);
  html += QStringLiteral("<table background=\"%1\"><tr><td>cell</td></tr></table></body></html>").arg(pipe);

  cTextBrowser browser;
  browser.resize(300, 200);
  browser.show();
  browser.setHtml(html);
  browser.document()->documentLayout()->documentSize();
  const QImage shown = browser.grab().toImage();
  std::printf("shown: %s\n", qUtf8Printable(browser.toPlainText().simplified()));
  std::printf("size: %dx%d\n", shown.width(), shown.height());
  // Parsed outside a browser, the same text reads nothing either.
  const cLocalResourceDocument resources;
  std::printf("parsed: %s\n", qUtf8Printable(QTextDocumentFragment::fromHtml(html, &resources).toPlainText().simplified()));
  std::fflush(stdout);
}

TEST(TextBrowserLocalResources, ATextNamingDevicesAndPipesIsLaidOutAtOnce)
{
  const tLocalFiles files;
  ASSERT_TRUE(files.ready);
  cProcessOptions options;
  options.timeoutMs = 60000;
  options.environment[QStringLiteral("KELVO_TEST_PIPE")] = files.pipe;
  options.environment[QStringLiteral("KELVO_TEST_LARGE")] = files.large;
  options.environment[QStringLiteral("QT_QPA_PLATFORM")] = QStringLiteral("offscreen");
  const cProcessResult run =
    RunProcess(QCoreApplication::applicationFilePath(),
               {QStringLiteral("--gtest_also_run_disabled_tests"),
                QStringLiteral("--gtest_filter=TextBrowserLocalResources.DISABLED_LaysOutATextNamingDevicesAndPipes")},
               options);
  ASSERT_TRUE(run.started);
  ASSERT_FALSE(run.timedOut) << "the layout waited for the pipe";
  ASSERT_FALSE(run.crashed) << run.standardError.constData();
  EXPECT_EQ(run.exitCode, 0) << run.standardOutput.constData() << run.standardError.constData();
  EXPECT_TRUE(run.standardOutput.contains("shown: Resistor")) << run.standardOutput.constData();
  EXPECT_TRUE(run.standardOutput.contains("cell")) << run.standardOutput.constData();
  EXPECT_TRUE(run.standardOutput.contains("parsed: Resistor")) << run.standardOutput.constData();
  EXPECT_TRUE(run.standardOutput.contains("[  PASSED  ] 1 test")) << run.standardOutput.constData();
}

// A library someone hands over: the description of its package names a pipe, a device
// and a large file as its pictures. The library editor shows and lays out the
// description in its window, and the run ends as asked instead of waiting for a writer
// that never comes.
TEST(TextBrowserLocalResources, ADescriptionNamingAPipeDoesNotStopTheLibraryEditor)
{
  const tLocalFiles files;
  ASSERT_TRUE(files.ready);
  QByteArray library = ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/commands/data/attribute.lbr"));
  const QByteArray package = "<package name=\"R0805\">";
  ASSERT_TRUE(library.contains(package));
  QByteArray pictures;
  for (const QString& name : {files.pipe, QStringLiteral("/dev/zero"), QStringLiteral("/dev/stdin"), files.large})
    pictures += " &lt;img src=\"" + name.toUtf8() + "\"&gt;";
  library.replace(package, package + "\n<description>Resistor" + pictures + "</description>");
  const QString path = files.folder.filePath(QStringLiteral("attribute.lbr"));
  ASSERT_TRUE(WriteFileBytes(path, library));
  cProcessOptions options;
  options.timeoutMs = 60000;
  options.workingDirectory = files.folder.path();
  // The window stays until QUIT, so that its description is laid out.
  options.environment[QStringLiteral("KELVO_TEST_CLOSE_WINDOWS_MS")] = QString();
  const cProcessResult run = RunKelvo({QStringLiteral("-C"), QStringLiteral("EDIT R0805.pac; QUIT"), path}, options);
  ASSERT_FALSE(run.timedOut) << run.standardError.constData();
  EXPECT_EQ(run.exitCode, 0) << run.standardError.constData();
}
