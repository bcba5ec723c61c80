// Offline page packages against a package server on 127.0.0.1: the installed digest
// and what a damaged one does, the announcements that download and those that do not,
// packages that fail their digest or try to write outside their folder, offline and a
// lock held by another process, addresses that are never contacted, and the start
// page's configuration.
#include "local_http_server.h"
#include "log_capture.h"
#include "process_runner.h"
#include "scoped_environment.h"
#include "scoped_setting.h"
#include "wait_until.h"

#include "application/version.h"
#include "files.h"
#include "languages.h"
#include "webapi/endpoints.h"
#include "webapi/startpagecontent.h"
#include "webapi/webapi.h"
#include "webapi/webapiengine.h"
#include "webapi/webpagecontent.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <QUrlQuery>

#include <memory>

#include <gtest/gtest.h>

namespace WebPageContentTest {

// In milliseconds. It is both the period of the test configuration and the default that the start
// page falls back to.
constexpr int Hour = 3600000;

// A file that is missing or cannot be opened reads as empty, so comparing with an expected
// non-empty content also proves that the file exists.
QByteArray ReadAll(const QString& path)
{
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool WriteAll(const QString& path, const QByteArray& bytes)
{
  // Opening a file for writing creates no folders, so the parents are made first. This is also how
  // the tests bring a package folder into being before any content object exists.
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Gives 32 lower-case hexadecimal digits, the form in which the tests expect the digest in
// "md5.txt".
QString Md5(const QByteArray& bytes)
{
  return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

// Every file below the folder, hidden and system ones too, relative, sorted.
QStringList AllFilesBelow(const QString& folder)
{
  QStringList files;
  QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
  while (it.hasNext())
    files << QDir(folder).relativeFilePath(it.next());
  // The iterator promises no order, so the list is sorted to be comparable with a literal one.
  files.sort();
  return files;
}

// A package as the news service's tools make it: the files of a folder, zipped by
// Python's own command line with their paths below it.
QByteArray ZipFolder(const QMap<QString, QByteArray>& files)
{
  QTemporaryDir work;
  for (auto it = files.cbegin(); it != files.cend(); ++it)
    EXPECT_TRUE(WriteAll(work.filePath(QStringLiteral("tree/") + it.key()), it.value()));
  // The archive is written beside the "tree" folder, not in it, so it cannot become part of
  // itself.
  QStringList arguments{QStringLiteral("-m"), QStringLiteral("zipfile"), QStringLiteral("-c"),
                        work.filePath(QStringLiteral("package.zip"))};
  // Only the top level is listed, as the tool goes down into folders by itself. With "tree" as the
  // working directory, the argument "css" yields the entry "css/style.css".
  for (const QString& entry : QDir(work.filePath(QStringLiteral("tree"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
    arguments << entry;
  cProcessOptions options;
  options.workingDirectory = work.filePath(QStringLiteral("tree"));
  const cProcessResult result = RunProcess(QStringLiteral("/usr/bin/python3"), arguments, options);
  EXPECT_EQ(result.exitCode, 0) << result.standardError.constData();
  return ReadAll(work.filePath(QStringLiteral("package.zip")));
}

// A package with entries no ordinary tool writes: names given as they are, and an
// entry that is a symbolic link (its content the link's target).
QByteArray ZipEntries(const QList<QPair<QString, QByteArray>>& entries, const QString& linkName = QString())
{
  QTemporaryDir work;
  // After the output path and the link name the arguments come in pairs of name and content, hence
  // the step of 2. Naming Unix as the creating system makes the upper 16 bits of the attributes a
  // file mode: 0o120777 marks a symbolic link, 0o100644 a regular file.
  const QString script = QStringLiteral(
      "import sys, zipfile\n"
      "out, link = sys.argv[1], sys.argv[2]\n"
      "with zipfile.ZipFile(out, 'w') as z:\n"
      "    for i in range(3, len(sys.argv), 2):\n"
      "        info = zipfile.ZipInfo(sys.argv[i])\n"
      "        info.create_system = 3\n"
      "        info.external_attr = (0o120777 if sys.argv[i] == link else 0o100644) << 16\n"
      "        z.writestr(info, sys.argv[i + 1])\n");
  // The "-" stands for no link, as no entry of these tests has that name.
  QStringList arguments{QStringLiteral("-c"), script, work.filePath(QStringLiteral("package.zip")),
                        linkName.isEmpty() ? QStringLiteral("-") : linkName};
  // The contents travel as command-line arguments, so they must be text without null characters;
  // binary contents need another way in.
  for (const auto& entry : entries)
    arguments << entry.first << QString::fromUtf8(entry.second);
  const cProcessResult result = RunProcess(QStringLiteral("/usr/bin/python3"), arguments);
  EXPECT_EQ(result.exitCode, 0) << result.standardError.constData();
  return ReadAll(work.filePath(QStringLiteral("package.zip")));
}

// The package server: the info document at "/info.json" and packages by path.
class tPackageServer {
public:
  int infoStatus = 200;
  QByteArray info;
  QMap<QString, QByteArray> packages;

  // Replaces the previous announcement. A test that needs a malformed document sets the info bytes
  // directly instead.
  void Announce(const QString& digest, const QString& path)
  {
    info = QJsonDocument(QJsonObject{{QStringLiteral("md5"), digest}, {QStringLiteral("path"), path}}).toJson();
  }
  QString Url(const QString& path) const { return server.Url(path); }
  // The paths asked for, without their query.
  QStringList Paths() const
  {
    QStringList paths;
    // The paths stay as they were sent, still percent-encoded, so a blank appears here as "%20".
    for (const tHttpRecorded& request : server.Recorded())
      paths << request.path.section(QLatin1Char('?'), 0, 0);
    return paths;
  }
  const QList<tHttpRecorded>& Recorded() const { return server.Recorded(); }

private:
  QByteArray Answer(const tHttpRequest& request)
  {
    // Packages are keyed by their plain path, so the request is decoded first:
    // "/packages/start%20page.zip" finds "/packages/start page.zip".
    const QString path = QUrl::fromPercentEncoding(request.path.section(QLatin1Char('?'), 0, 0).toUtf8());
    // A failing status still carries the info document. A client that overlooked the status would
    // find a proper announcement there and download, which the recorded paths would show.
    if (path == QLatin1String("/info.json"))
      return HttpReply(infoStatus == 200 ? "200 OK" : QByteArray::number(infoStatus) + " Failed",
                       "Content-Type: application/json\r\n", info);
    if (packages.contains(path))
      return HttpReply("200 OK", "Content-Type: application/zip\r\n", packages.value(path));
    return HttpReply("404 Not Found", QByteArray(), "no such package");
  }

  // Declared last, so the answers and packages exist before the server starts and are still there
  // while it is torn down. The handler holds a pointer to this object, which therefore must stay
  // where it is.
  tHttpServer server{[this](const tHttpRequest& request) { return Answer(request); }};
};

struct tTestConfiguration : cWebPageContent::iPageConfiguration {
  QString name;
  QUrl info;
  QUrl server;
  QString builtIn;
  int period = Hour;

  QString GetName() override { return name; }
  int GetPullPeriod() override { return period; }
  QUrl GetInfoUrl() override { return info; }
  QUrl GetServerUrl() override { return server; }
  QDir GetBuiltInDirectory() override { return QDir(builtIn); }
  void RegisterObjects(QHash<QString, QObject*>&) override {}
};

class PagePackage : public ::testing::Test {
protected:
  // Tests with a table call this again for each row. The counter gives every call a new package
  // name and with it a folder of its own, but it starts anew with each process, so a folder of an
  // earlier run can turn up under the same name.
  void SetUp() override
  {
    ASSERT_TRUE(builtIn.isValid());
    ASSERT_TRUE(WriteAll(builtIn.filePath(QStringLiteral("index.html")), "<p>built in</p>"));
    static int serial = 0;
    name = QStringLiteral("test-pages-%1").arg(++serial);
  }
  // The content object of a fresh package name, initialised.
  std::unique_ptr<cWebPageContent> MakeContent(const QString& infoUrl, const QString& serverUrl)
  {
    auto* configuration = new tTestConfiguration;
    configuration->name = name;
    configuration->info = QUrl(infoUrl);
    configuration->server = QUrl(serverUrl);
    configuration->builtIn = builtIn.path();
    auto content = std::make_unique<cWebPageContent>(configuration, nullptr);
    RunPast(0);
    return content;
  }
  std::unique_ptr<cWebPageContent> MakeContent()
  {
    // The bare server address is the base for the announced paths: "p.zip" is requested as
    // "/p.zip".
    return MakeContent(packageServer.Url(QStringLiteral("/info.json")), packageServer.Url(QString()));
  }
  QString Folder() const { return GetAppDataDirectory() + QLatin1Char('/') + name; }
  // Runs one check to its end: the lock released again.
  static bool RunCheck(cWebPageContent& content)
  {
    // The check goes on in the event loop after this call returns. A check that never started also
    // counts as not running, so a true result says nothing about requests; the tests look at the
    // recorded paths for that.
    content.CheckForUpdate();
    return ProcessEventsUntil([&] { return !content.IsCheckRunning(); });
  }

  QTemporaryDir builtIn;
  QString name;
  tPackageServer packageServer;
};

// Has the 32 characters of a real digest but is not that of any package made here, so a good
// announcement always differs from it.
const QByteArray OldDigest = "0123456789abcdef0123456789abcdef";
// An announcement that never downloads: one character short.
const QString ShortDigest = QStringLiteral("0123456789abcdef0123456789abcde");

// One row of the announcement test: the state before the check, what the server says, and what
// must follow. A download without an installation is the case where the package does not match its
// announced digest.
struct tAnnouncement {
  const char* what;
  bool installedBefore;    // an old package with "md5.txt" of OldDigest
  // Null and empty differ here: a null value leaves the old digest in the file, an empty one would
  // write an empty file.
  QByteArray md5Text;      // replaces that "md5.txt" when not null
  int infoStatus;
  // The digest announced: "good" the package's own, "old" the installed one
  // upper-cased, else the text as it is.
  const char* announced;
  bool downloads;
  bool installs;
  bool oldKept;
};

// The digests of 31 and 33 characters differ from the installed one, so nothing but their length
// keeps them from starting a download. The upper-case row shows that digests are compared without
// regard to case.
const tAnnouncement Announcements[] = {
    {"first start, no folder", false, QByteArray(), 200, "good", true, true, false},
    {"a newer package", true, QByteArray(), 200, "good", true, true, false},
    {"upper-case digest of the installed package", true, QByteArray(), 200, "old", false, false, true},
    {"digest of 31 characters", true, QByteArray(), 200, "0123456789abcdef0123456789abcde", false, false, true},
    {"digest of 33 characters", true, QByteArray(), 200, "0123456789abcdef0123456789abcdef0", false, false, true},
    {"digest that the package does not have", true, QByteArray(), 200, "ffffffffffffffffffffffffffffffff", true,
     false, true},
    {"info request fails", true, QByteArray(), 500, "good", false, false, true},
    {"md5.txt with a line end counts as damaged", true, OldDigest + "\n", 200, "good", true, true, false},
};

TEST_F(PagePackage, AnnouncementsDownloadOnlyANewPackageWithItsDigest)
{
  const QByteArray package = ZipFolder({{QStringLiteral("index.html"), "<p>news</p>"},
                                        {QStringLiteral("css/style.css"), "p {}"},
                                        {QStringLiteral("content/media/clip.txt"), "clip"}});
  ASSERT_FALSE(package.isEmpty());
  for (const tAnnouncement& c : Announcements) {
    SCOPED_TRACE(c.what);
    // Takes a new package name, so that no row sees the folder another row has left.
    SetUp();
    // A server for each row, so that its recorded requests start empty and can be compared as a
    // whole.
    tPackageServer server;
    server.infoStatus = c.infoStatus;
    // The blank in the name makes the test cover the encoding of announced paths too.
    server.packages.insert(QStringLiteral("/packages/start page.zip"), package);
    const QString announced = QLatin1String(c.announced) == QLatin1String("good")  ? Md5(package)
                              : QLatin1String(c.announced) == QLatin1String("old") ? QString::fromLatin1(OldDigest).toUpper()
                                                                                    : QString::fromLatin1(c.announced);
    server.Announce(announced, QStringLiteral("packages/start page.zip"));
    if (c.installedBefore) {
      ASSERT_TRUE(WriteAll(Folder() + QStringLiteral("/index.html"), "<p>old</p>"));
      ASSERT_TRUE(WriteAll(Folder() + QStringLiteral("/md5.txt"), c.md5Text.isNull() ? OldDigest : c.md5Text));
    }
    auto content = MakeContent(server.Url(QStringLiteral("/info.json")), server.Url(QString()));
    int updates = 0;
    QObject::connect(content.get(), &cWebPageContent::ContentUpdated, [&updates] { ++updates; });
    ASSERT_TRUE(RunCheck(*content));

    QStringList expectedPaths{QStringLiteral("/info.json")};
    if (c.downloads)
      expectedPaths << QStringLiteral("/packages/start%20page.zip");
    EXPECT_EQ(server.Paths(), expectedPaths);
    // Both the info request and the package request must carry the same query: the format, the
    // program version and the language.
    for (const tHttpRecorded& request : server.Recorded())
      EXPECT_EQ(request.path.section(QLatin1Char('?'), 1),
                QStringLiteral("format=v1&kelvo=%1&lang=%2").arg(GetVersionString(), GetUiLanguage()));
    EXPECT_TRUE(QFileInfo(Folder()).isDir());
    if (c.installs) {
      // The digest is written without a line end; with one it would count as damaged at the next
      // check.
      EXPECT_EQ(ReadAll(Folder() + QStringLiteral("/md5.txt")), Md5(package).toLatin1());
      EXPECT_EQ(content->GetInstalledDigest(), Md5(package));
      EXPECT_EQ(AllFilesBelow(Folder()), (QStringList{"content/media/clip.txt", "css/style.css", "index.html", "md5.txt"}));
      EXPECT_EQ(ReadAll(Folder() + QStringLiteral("/index.html")), QByteArray("<p>news</p>"));
      // Only the lower bound is fixed, since the test does not depend on how often one
      // installation is announced.
      EXPECT_GE(updates, 1);
    }
    if (c.oldKept) {
      EXPECT_EQ(ReadAll(Folder() + QStringLiteral("/md5.txt")), OldDigest);
      EXPECT_EQ(ReadAll(Folder() + QStringLiteral("/index.html")), QByteArray("<p>old</p>"));
      EXPECT_EQ(content->GetInstalledDigest(), QString::fromLatin1(OldDigest));
    }
    EXPECT_EQ(content->GetIndexPath(), c.installs || c.oldKept ? QDir(Folder()).absoluteFilePath("index.html")
                                                                : QDir(builtIn.path()).filePath("index.html"));
    // The next check is planned at the normal period after every outcome, the failed request and
    // the wrong digest included; such failures do not shorten the wait.
    EXPECT_TRUE(content->IsCheckScheduled());
    EXPECT_EQ(content->GetCheckInterval(), Hour);
  }
}

TEST_F(PagePackage, WithoutAWindowSystemThereIsNoView)
{
  auto content = MakeContent();
  EXPECT_FALSE(CanShowWebPages());
  EXPECT_EQ(content->CreateView(), nullptr);
  // Nothing has been installed under this name, so the path is that of the built-in page.
  EXPECT_EQ(content->GetIndexPath(), QDir(builtIn.path()).filePath("index.html"));
}

TEST_F(PagePackage, TheFirstCheckWaitsForTheFirstChangeOfTheConnection)
{
  // The short digest ends the check after the info document, so exactly one request is to be
  // expected below.
  packageServer.Announce(ShortDigest, QStringLiteral("p.zip"));
  auto content = MakeContent();
  // That no request is sent can only be seen by letting some time pass.
  RunPast(50);
  EXPECT_TRUE(packageServer.Paths().isEmpty());
  EXPECT_FALSE(content->IsCheckScheduled());
  emit cWebAPI::Instance().ConnectionChanged();
  // Both conditions are needed: before the check begins it already counts as not running, and once
  // the request is recorded the check may still be busy with the answer.
  ASSERT_TRUE(ProcessEventsUntil([&] { return packageServer.Paths().size() == 1 && !content->IsCheckRunning(); }));
  EXPECT_EQ(content->GetCheckInterval(), Hour);
}

TEST_F(PagePackage, ADamagedDigestFileEmptiesTheFolderAndKeepsTheKnownDigest)
{
  const QByteArray package = ZipFolder({{QStringLiteral("index.html"), "<p>news</p>"}});
  packageServer.packages.insert(QStringLiteral("/p.zip"), package);
  packageServer.Announce(Md5(package), QStringLiteral("p.zip"));
  auto content = MakeContent();
  ASSERT_TRUE(RunCheck(*content));
  ASSERT_EQ(content->GetInstalledDigest(), Md5(package));

  // Known before, the digest stays: the next check finds no "md5.txt" and downloads.
  ASSERT_TRUE(WriteAll(Folder() + QStringLiteral("/md5.txt"), Md5(package).toLatin1() + "\n"));
  int updates = 0;
  QObject::connect(content.get(), &cWebPageContent::ContentUpdated, [&updates] { ++updates; });
  ASSERT_TRUE(RunCheck(*content));
  // The list grows over the whole test: two requests from the first check and one from the second.
  // The announced digest equals the one still known, so this time no package is fetched although
  // the folder has just been emptied.
  EXPECT_EQ(packageServer.Paths(), (QStringList{"/info.json", "/p.zip", "/info.json"}));
  EXPECT_TRUE(AllFilesBelow(Folder()).isEmpty());
  EXPECT_EQ(content->GetInstalledDigest(), Md5(package));
  // Emptying the folder changes the page to show, from the installed one to the built-in one, so
  // it must be announced like an installation.
  EXPECT_EQ(updates, 1);
  EXPECT_EQ(content->GetIndexPath(), QDir(builtIn.path()).filePath("index.html"));

  ASSERT_TRUE(RunCheck(*content));
  EXPECT_EQ(packageServer.Paths(), (QStringList{"/info.json", "/p.zip", "/info.json", "/info.json", "/p.zip"}));
  EXPECT_EQ(ReadAll(Folder() + QStringLiteral("/md5.txt")), Md5(package).toLatin1());
}

TEST_F(PagePackage, InfoDocumentsWithoutDigestOrPathKeepThePackage)
{
  // In turn: no JSON, JSON that is not an object, an object without members, a digest that is not
  // a text, and each of the two members alone.
  const QByteArray infos[] = {"not json", "[]", "{}", R"({"md5": 5, "path": "p.zip"})", R"({"md5": "x"})",
                              R"({"path": "p.zip"})"};
  for (const QByteArray& info : infos) {
    SCOPED_TRACE(info.constData());
    SetUp();
    tPackageServer server;
    server.info = info;
    // The digest file alone is enough here: if it is unchanged afterwards, the check has neither
    // emptied nor replaced the folder.
    ASSERT_TRUE(WriteAll(Folder() + QStringLiteral("/md5.txt"), OldDigest));
    auto content = MakeContent(server.Url(QStringLiteral("/info.json")), server.Url(QString()));
    ASSERT_TRUE(RunCheck(*content));
    EXPECT_EQ(server.Paths(), QStringList{"/info.json"});
    EXPECT_EQ(ReadAll(Folder() + QStringLiteral("/md5.txt")), OldDigest);
    EXPECT_EQ(content->GetCheckInterval(), Hour);
  }
}

struct tHostilePackage {
  const char* what;
  QList<QPair<QString, QByteArray>> entries;
  QString link;
};

TEST_F(PagePackage, EntriesLeavingTheFolderFailTheUnpackingAndWriteNothingOutside)
{
  QTemporaryDir outside;
  const QString absolute = outside.filePath(QStringLiteral("abs"));
  const QString escape = QStringLiteral("../") + QFileInfo(outside.path()).fileName() + QStringLiteral("/x");
  // Each package also has a harmless "index.html", listed first. It must be gone afterwards too,
  // which shows that the whole package is rejected and not just the offending entry. In the last
  // row the second entry is a link to the outside folder, so writing "out/evil" through it would
  // create a file there.
  const tHostilePackage packages[] = {
      {"../x", {{"index.html", "<p>evil</p>"}, {"../x", "x"}}, QString()},
      {"../ into a sibling", {{"index.html", "<p>evil</p>"}, {"css/../../" + name + "-x", "x"}}, QString()},
      {"/abs", {{"index.html", "<p>evil</p>"}, {absolute, "abs"}}, QString()},
      {"symbolic link", {{"index.html", "<p>evil</p>"}, {"out", outside.path().toUtf8()}}, QStringLiteral("out")},
      {"symbolic link and an entry through it",
       {{"index.html", "<p>evil</p>"}, {"out", outside.path().toUtf8()}, {"out/evil", "evil"}},
       QStringLiteral("out")},
  };
  for (const tHostilePackage& p : packages) {
    SCOPED_TRACE(p.what);
    SetUp();
    const QByteArray package = ZipEntries(p.entries, p.link);
    ASSERT_FALSE(package.isEmpty());
    tPackageServer server;
    server.packages.insert(QStringLiteral("/p.zip"), package);
    // The announced digest is the right one, so the package passes that check and the unpacking
    // itself has to stop it.
    server.Announce(Md5(package), QStringLiteral("p.zip"));
    ASSERT_TRUE(WriteAll(Folder() + QStringLiteral("/index.html"), "<p>old</p>"));
    ASSERT_TRUE(WriteAll(Folder() + QStringLiteral("/md5.txt"), OldDigest));
    auto content = MakeContent(server.Url(QStringLiteral("/info.json")), server.Url(QString()));
    ASSERT_TRUE(RunCheck(*content));
    EXPECT_EQ(server.Paths(), (QStringList{"/info.json", "/p.zip"}));
    EXPECT_TRUE(QFileInfo(Folder()).isDir());
    // Hidden and system entries are listed as well, because a leftover symbolic link with a
    // missing target would not show up otherwise.
    EXPECT_TRUE(QDir(Folder()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_EQ(content->GetIndexPath(), QDir(builtIn.path()).filePath("index.html"));
    // This folder is the target of the absolute entry and of both links, so a file in it would
    // mean that one of them had been followed.
    EXPECT_TRUE(AllFilesBelow(outside.path()).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(GetAppDataDirectory() + QStringLiteral("/x")));
    EXPECT_FALSE(QFileInfo::exists(GetAppDataDirectory() + QLatin1Char('/') + name + QStringLiteral("-x")));
  }
}

TEST_F(PagePackage, AnUnreadableArchiveEmptiesTheFolder)
{
  // Starts with the signature of a zip entry, but nothing valid follows. Its digest is announced
  // correctly, so only the unpacking can fail.
  const QByteArray broken = "PK\x03\x04 this is no archive";
  packageServer.packages.insert(QStringLiteral("/p.zip"), broken);
  packageServer.Announce(Md5(broken), QStringLiteral("p.zip"));
  ASSERT_TRUE(WriteAll(Folder() + QStringLiteral("/index.html"), "<p>old</p>"));
  ASSERT_TRUE(WriteAll(Folder() + QStringLiteral("/md5.txt"), OldDigest));
  auto content = MakeContent();
  ASSERT_TRUE(RunCheck(*content));
  // The old package is gone as well: once unpacking has begun there is no way back to it, and the
  // built-in page takes over.
  EXPECT_TRUE(AllFilesBelow(Folder()).isEmpty());
  EXPECT_EQ(content->GetIndexPath(), QDir(builtIn.path()).filePath("index.html"));
}

// A package of entries of the sizes given, deflated: "zeros" entries of that many "0"
// characters, which pack small, the others of bytes that do not pack.
QByteArray ZipOfSizes(const QList<QPair<QString, int>>& entries, bool zeros)
{
  QTemporaryDir work;
  // The random generator has a fixed seed, so the bytes that do not pack are the same in every run
  // and the size of the archive does not vary.
  const QString script = QStringLiteral(
      "import random, sys, zipfile\n"
      "out, zeros = sys.argv[1], sys.argv[2] == '1'\n"
      "noise = random.Random(1)\n"
      "with zipfile.ZipFile(out, 'w', zipfile.ZIP_DEFLATED) as z:\n"
      "    for i in range(3, len(sys.argv), 2):\n"
      "        n = int(sys.argv[i + 1])\n"
      "        z.writestr(sys.argv[i], b'0' * n if zeros else noise.randbytes(n))\n");
  QStringList arguments{QStringLiteral("-c"), script, work.filePath(QStringLiteral("package.zip")),
                        zeros ? QStringLiteral("1") : QStringLiteral("0")};
  for (const auto& entry : entries)
    arguments << entry.first << QString::number(entry.second);
  const cProcessResult result = RunProcess(QStringLiteral("/usr/bin/python3"), arguments);
  EXPECT_EQ(result.exitCode, 0) << result.standardError.constData();
  return ReadAll(work.filePath(QStringLiteral("package.zip")));
}

// Small bounds for a test, put back after it.
class tPackageBounds {
public:
  // The limits are one object shared by all content objects and handed out by reference. The old
  // values are copied before the body overwrites them, and the destructor puts them back even when
  // a test ends early.
  tPackageBounds(qint64 download, qint64 unpacked, qint64 entries) : saved(cWebPageContent::PackageLimits())
  {
    cWebPageContent::PackageLimits() = {download, unpacked, entries};
  }
  ~tPackageBounds() { cWebPageContent::PackageLimits() = saved; }

private:
  cWebPageContent::tPackageLimits saved;
};

// One bad package must not fill the user's disk: a package beyond its download size,
// its unpacked size or its number of entries, or with a path out of its folder, is
// refused with a message in the log, and nothing of it is kept. A download stopped at
// its bound leaves the installed package; a package refused when it is unpacked leaves
// the folder empty, as an unreadable one does.
TEST_F(PagePackage, PackagesBeyondTheirBoundsAreRefusedAndNothingOfThemIsKept)
{
  // At most 4000 bytes downloaded, 4000 bytes unpacked and 5 entries; the sizes in the table are
  // chosen around these numbers.
  const tPackageBounds bounds(4000, 4000, 5);
  // The first package unpacks to 100 + 4 * 900 = 3700 bytes in exactly 5 entries, so reaching the
  // entry bound is still allowed. The 100000 equal characters pack far below 4000 bytes, so only
  // the unpacked size can refuse them. The entries of 3000 and 1001 bytes are each within the
  // bound, but their sum of 4001 is not, so the sizes must be added up.
  const struct {
    const char* what;
    QByteArray package;
    const char* reason;  // null: the package is installed
    bool oldKept;
  } cases[] = {
      {"within every bound", ZipOfSizes({{"index.html", 100}, {"a", 900}, {"b", 900}, {"c", 900}, {"d", 900}}, true),
       nullptr, false},
      {"a download beyond its bound", ZipOfSizes({{"index.html", 100}, {"noise.bin", 8000}}, false),
       "too large a download", true},
      {"more unpacked than its bound", ZipOfSizes({{"index.html", 100}, {"zeros.txt", 100000}}, true),
       "too large unpacked", false},
      {"an entry beyond the bound of the rest", ZipOfSizes({{"index.html", 3000}, {"zeros.txt", 1001}}, true),
       "too large unpacked", false},
      {"more entries than its bound",
       ZipOfSizes({{"index.html", 1}, {"a", 1}, {"b", 1}, {"c", 1}, {"d", 1}, {"e", 1}}, true), "too many entries",
       false},
      {"an entry that leaves its folder", ZipEntries({{"index.html", "<p>evil</p>"}, {"../x", "x"}}),
       "leaves the package folder", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    ASSERT_FALSE(c.package.isEmpty());
    tPackageServer server;
    server.packages.insert(QStringLiteral("/p.zip"), c.package);
    server.Announce(Md5(c.package), QStringLiteral("p.zip"));
    // The package's folder holds the old package alone, whatever an earlier run left.
    QDir(Folder()).removeRecursively();
    ASSERT_TRUE(WriteAll(Folder() + QStringLiteral("/index.html"), "<p>old</p>"));
    ASSERT_TRUE(WriteAll(Folder() + QStringLiteral("/md5.txt"), OldDigest));
    auto content = MakeContent(server.Url(QStringLiteral("/info.json")), server.Url(QString()));
    cLogCapture log;
    ASSERT_TRUE(RunCheck(*content));
    EXPECT_EQ(server.Paths(), (QStringList{"/info.json", "/p.zip"}));
    // Only the refusals are counted, so other warnings of the check do not disturb the test.
    const QStringList refusals = log.Warnings().filter(QStringLiteral("A content package was refused"));
    if (!c.reason) {
      EXPECT_TRUE(refusals.isEmpty()) << refusals.join('\n').toStdString();
      EXPECT_EQ(content->GetInstalledDigest(), Md5(c.package));
      EXPECT_EQ(AllFilesBelow(Folder()), (QStringList{"a", "b", "c", "d", "index.html", "md5.txt"}));
      continue;
    }
    ASSERT_EQ(refusals.size(), 1) << log.Warnings().join('\n').toStdString();
    EXPECT_TRUE(refusals[0].contains(QLatin1String(c.reason))) << refusals[0].toStdString();
    EXPECT_NE(content->GetInstalledDigest(), Md5(c.package));
    // The download bound takes effect before the folder is touched, so the old files are still
    // there. The other refusals come while unpacking, when the old package has already been
    // cleared away.
    if (c.oldKept) {
      EXPECT_EQ(AllFilesBelow(Folder()), (QStringList{"index.html", "md5.txt"}));
      EXPECT_EQ(ReadAll(Folder() + QStringLiteral("/index.html")), QByteArray("<p>old</p>"));
    } else {
      EXPECT_TRUE(AllFilesBelow(Folder()).isEmpty()) << AllFilesBelow(Folder()).join(' ').toStdString();
      EXPECT_EQ(content->GetIndexPath(), QDir(builtIn.path()).filePath("index.html"));
    }
    EXPECT_FALSE(QFileInfo::exists(GetAppDataDirectory() + QStringLiteral("/x")));
  }
}

TEST_F(PagePackage, OfflineSendsNothingAndLooksAgainInTenSeconds)
{
  packageServer.Announce(ShortDigest, QStringLiteral("p.zip"));
  ASSERT_TRUE(WriteAll(Folder() + QStringLiteral("/index.html"), "<p>old</p>"));
  ASSERT_TRUE(WriteAll(Folder() + QStringLiteral("/md5.txt"), OldDigest));
  auto content = MakeContent();
  {
    // The setting lasts for this block only; the check after it runs with the same content object,
    // online again.
    cScopedSetting offline("Option.Offline", "1");
    content->CheckForUpdate();
    RunPast(50);
    EXPECT_TRUE(packageServer.Paths().isEmpty());
    EXPECT_TRUE(content->IsCheckScheduled());
    // Ten seconds in place of the hour, so that a program coming back online does not wait a whole
    // period for its check.
    EXPECT_EQ(content->GetCheckInterval(), 10000);
    EXPECT_EQ(content->GetIndexPath(), QDir(Folder()).absoluteFilePath("index.html"));
  }
  ASSERT_TRUE(RunCheck(*content));
  EXPECT_EQ(packageServer.Paths(), QStringList{"/info.json"});
}

// Holds the lock as another program instance does, until its input closes; it then
// ends without removing the file, as a killed instance would.
class tLockHolder {
public:
  explicit tLockHolder(const QString& lockPath)
  {
    // Creating the file with O_EXCL fails if it already exists. It gets three lines, process id,
    // program name and host name, the layout of Qt's QLockFile, by which a reader can tell whether
    // the holder still lives. The name is read from /proc because "/usr/bin/python3" may be a link
    // to a program of another name.
    const QString script = QStringLiteral(
        "import os, socket, sys\n"
        "fd = os.open(sys.argv[1], os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o644)\n"
        "os.write(fd, ('%d\\n%s\\n%s\\n' % (os.getpid(), os.path.basename(os.readlink('/proc/self/exe')),"
        " socket.gethostname())).encode())\n"
        "os.close(fd)\n"
        "print('held', flush=True)\n"
        "sys.stdin.read()\n");
    process.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, lockPath});
    // The script prints the word only after the file is complete, so once it is read the lock is
    // known to be in place. A script that fails or says nothing for ten seconds leaves the flag
    // false.
    held = process.waitForReadyRead(10000) && process.readAll().startsWith("held");
  }
  ~tLockHolder() { End(); }
  void End()
  {
    // The end of its input lets the script's last read return, and the process ends. A second
    // call, from the destructor after a test has called this itself, finds the process finished
    // and does nothing more.
    process.closeWriteChannel();
    process.waitForFinished(10000);
  }
  bool held = false;

private:
  QProcess process;
};

TEST_F(PagePackage, ALockHeldByAnotherProcessDelaysTheCheckUntilItEnds)
{
  packageServer.Announce(ShortDigest, QStringLiteral("p.zip"));
  auto content = MakeContent();
  // The holder's script creates the file but no folders, so the directory must exist before it
  // starts.
  QDir().mkpath(GetAppDataDirectory());
  tLockHolder other(content->GetLockFilePath());
  ASSERT_TRUE(other.held);
  // The second attempt shows that a lock still held keeps the short interval of ten seconds and
  // does not fall back to the hour.
  for (int attempt = 0; attempt < 2; ++attempt) {
    content->CheckForUpdate();
    RunPast(50);
    EXPECT_TRUE(packageServer.Paths().isEmpty());
    EXPECT_EQ(content->GetCheckInterval(), 10000);
  }
  // The file stays behind with the id of a process that no longer runs, so the next check has to
  // recognise it as stale and take it over.
  other.End();
  ASSERT_TRUE(RunCheck(*content));
  EXPECT_EQ(packageServer.Paths(), QStringList{"/info.json"});
  // The check removes the lock file when it is done, even one it took over.
  EXPECT_FALSE(QFileInfo::exists(content->GetLockFilePath()));
}

TEST_F(PagePackage, ACheckStillRunningKeepsASecondOneBack)
{
  packageServer.Announce(ShortDigest, QStringLiteral("p.zip"));
  auto content = MakeContent();
  content->CheckForUpdate();
  // No events are processed between the two calls, so the first check cannot have finished yet.
  // The second one only plans another look in ten seconds and sends no request of its own.
  content->CheckForUpdate();
  EXPECT_EQ(content->GetCheckInterval(), 10000);
  ASSERT_TRUE(ProcessEventsUntil([&] { return !content->IsCheckRunning(); }));
  EXPECT_EQ(packageServer.Paths(), QStringList{"/info.json"});
}

TEST_F(PagePackage, AddressesOfPlainHttpToAnotherHostAreNeverContacted)
{
  // The port of the real test server makes two of the addresses lead to it, so a request sent
  // against the rule would be recorded and not merely fail.
  const QString port = QString::number(QUrl(packageServer.Url(QString())).port());
  // A digest of full length that is not installed, so a check that did read this announcement
  // would go on to ask for the package too.
  packageServer.Announce(QStringLiteral("ffffffffffffffffffffffffffffffff"), QStringLiteral("p.zip"));
  const QString addresses[] = {QStringLiteral("http://kelvo.invalid/info.json"),
                               QStringLiteral("http://localhost:%1/info.json").arg(port),
                               QStringLiteral("ftp://127.0.0.1:%1/info.json").arg(port)};
  for (const QString& address : addresses) {
    SCOPED_TRACE(address.toStdString());
    SetUp();
    auto content = MakeContent(address, QUrl(address).adjusted(QUrl::RemovePath).toString());
    content->CheckForUpdate();
    // The address is refused within the call itself, before anything is sent. The interval stays
    // at the full hour, as looking again soon would not change the answer.
    EXPECT_FALSE(content->IsCheckRunning());
    EXPECT_EQ(content->GetCheckInterval(), Hour);
    RunPast(50);
  }
  EXPECT_TRUE(packageServer.Paths().isEmpty());

  struct tRow {
    const char* url;
    bool trusted;
  };
  const tRow rows[] = {{"https://news.example.com/x", true}, {"http://127.0.0.1:8080/x", true},
                       {"http://[::1]/x", true},             {"http://news.example.com/x", false},
                       {"http://10.0.0.1/x", false},         {"file:///tmp/x", false},
                       {"https:///x", false}};
  for (const tRow& row : rows)
    EXPECT_EQ(cWebPageContent::IsTrustedAddress(QUrl(QString::fromLatin1(row.url))), row.trusted) << row.url;
}

TEST_F(PagePackage, TheSelectedBackEndKeepsItsOwnFolder)
{
  // Set before the content object is made and kept until the end of the test, since the folder and
  // the lock file are both expected below the name of the selected back end.
  cScopedEnvironment environment("KELVODEVENVIRONMENT", QStringLiteral("STAGING"));
  ASSERT_EQ(GetDevEnvironment(), QStringLiteral("STAGING"));
  auto content = MakeContent();
  EXPECT_EQ(content->GetContentDirectory().absolutePath(),
            QDir(GetAppDataDirectory() + QStringLiteral("/STAGING/") + name).absolutePath());
  EXPECT_EQ(content->GetLockFilePath(), GetAppDataDirectory() + QStringLiteral("/STAGING/") + name +
                                            QStringLiteral("-lock.file"));
  // The short digest downloads nothing, and still the check creates the package folder.
  packageServer.Announce(ShortDigest, QStringLiteral("p.zip"));
  ASSERT_TRUE(RunCheck(*content));
  EXPECT_TRUE(QFileInfo(GetAppDataDirectory() + QStringLiteral("/STAGING/") + name).isDir());
  // The helper leaves the back end out of the path, so this is the folder of the normal back end,
  // which must stay untouched.
  EXPECT_FALSE(QFileInfo::exists(Folder()));
}

TEST(StartPageConfiguration, NamesItsFolderServerAndBuiltInCopy)
{
  const auto configuration = cStartPageContent::MakeConfiguration(nullptr);
  EXPECT_EQ(configuration->GetName(), QStringLiteral("start-page"));
  // The directory is given as a "qrc:" address for the web page, while QFile reaches the same
  // resource by a path starting with ":/", so each spelling is checked in its place.
  EXPECT_EQ(configuration->GetBuiltInDirectory().filePath(QStringLiteral("index.html")),
            QStringLiteral("qrc:///resources/web/start-page/index.html"));
  EXPECT_TRUE(QFile::exists(QStringLiteral(":/resources/web/start-page/index.html")));
  // The path has passed through QDir as plain text. Read back as an address it must still have the
  // "qrc" scheme and not turn into a local file.
  const QUrl page = QUrl::fromUserInput(configuration->GetBuiltInDirectory().filePath(QStringLiteral("index.html")));
  EXPECT_EQ(page.scheme(), QStringLiteral("qrc"));
  EXPECT_EQ(page.path(), QStringLiteral("/resources/web/start-page/index.html"));
  const QUrl server(GetNewsServerUrl(), QUrl::TolerantMode);
  EXPECT_EQ(configuration->GetServerUrl(), server);
  QUrl info = server;
  info.setPath(QStringLiteral("/start-page.json"));
  EXPECT_EQ(configuration->GetInfoUrl(), info);
  // If the configured news server failed this check, the start page would never be updated, as
  // refused addresses are not contacted.
  EXPECT_TRUE(cWebPageContent::IsTrustedAddress(info)) << info.toString().toStdString();
}

TEST(StartPageConfiguration, ThePullPeriodComesFromTheEnvironment)
{
  struct tRow {
    const char* value;
    int period;
  };
  // An unset, empty or non-numeric variable gives the default. The text "12x" shows that the whole
  // value must be a number and that leading digits alone do not count.
  const tRow rows[] = {{nullptr, Hour}, {"", Hour}, {"abc", Hour}, {"60000", 60000}, {"12x", Hour}};
  // One configuration serves all rows, so the variable has to be read at each call and not once
  // when the object is made.
  const auto configuration = cStartPageContent::MakeConfiguration(nullptr);
  for (const tRow& row : rows) {
    // A null text leaves the variable unset, unlike the empty text of the second row, which sets
    // it to nothing.
    cScopedEnvironment period("KELVO_NEWS_SERVER_PULL_PERIOD_MS",
                              row.value ? QString::fromLatin1(row.value) : QString());
    EXPECT_EQ(configuration->GetPullPeriod(), row.period) << (row.value ? row.value : "(unset)");
  }
}

} // namespace WebPageContentTest
