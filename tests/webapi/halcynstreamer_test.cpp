// The MCAD client streamer against a fake download service on 127.0.0.1: the request,
// the file the installer is written to and its progress, the service's refusals and
// broken transfers, the signature that must hold before anything downloaded runs, the
// query's info file and exit codes, the installation, and the end of a streamer while its
// download or its child still runs.
#include "installer_service_fake.h"
#include "wait_until.h"

#include "application/version.h"
#include "languages.h"
#include "message_answers.h"
#include "webapi/halcynstreamer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QUrl>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace HalcynStreamerTest {

// A download and its destination with everything they announce.
struct tRun {
  QObject owner;
  cHalcynStreamerDownload* download = new cHalcynStreamerDownload(&owner);
  QPointer<cHalcynStreamer> streamer = new cHalcynStreamer(&owner);
  QList<qlonglong> lengths;
  QList<int> percents;
  QList<int> errors;
  bool ready = false;

  tRun()
  {
    QObject::connect(download, &cHalcynStreamerDownload::ContentLengthChanged, &owner,
                     [this](qlonglong length) { lengths << length; });
    QObject::connect(download, &cHalcynStreamerDownload::ProgressChanged, &owner,
                     [this](int percent) { percents << percent; });
    QObject::connect(download, &cHalcynStreamerDownload::DownloadError, &owner,
                     [this](eHalcynStreamerError error) { errors << int(error); });
    QObject::connect(streamer, &cHalcynStreamer::Ready, &owner, [this] { ready = true; });
  }
  // Starts the download and waits for its end.
  bool Finish()
  {
    download->StartDownload(streamer);
    return ProcessEventsUntil([this] { return ready || !errors.isEmpty(); }, 10000);
  }
  QString FileName() const { return QFileInfo(streamer->GetFile().fileName()).fileName(); }
};

// The outcome of a query or installation: whether it came within the call.
struct tOutcome {
  bool arrived = false;
  bool duringCall = false;
  QString path;
  bool error = false;
  int count = 0;
};

tOutcome RunQuery(cHalcynStreamer* streamer, bool install = false)
{
  auto outcome = std::make_shared<tOutcome>();
  bool inCall = true;
  QObject context;
  QObject::connect(streamer, &cHalcynStreamer::HalcynQueryComplete, &context, [&, outcome](QString path, bool error) {
    outcome->arrived = true;
    outcome->duringCall = inCall;
    outcome->path = path;
    outcome->error = error;
    ++outcome->count;
  });
  QObject::connect(streamer, &cHalcynStreamer::HalcynInstallComplete, &context, [&, outcome](bool error) {
    outcome->arrived = true;
    outcome->duringCall = inCall;
    outcome->error = error;
    ++outcome->count;
  });
  if (install)
    streamer->InstallHalcyn();
  else
    streamer->QueryHalcyn();
  inCall = false;
  ProcessEventsUntil([&] { return outcome->arrived; }, 15000);
  // A second report would follow at once.
  RunPast(100);
  return *outcome;
}

QByteArray Raw(const QByteArray& statusLine, const QByteArray& headers, const QByteArray& body)
{
  return "HTTP/1.1 " + statusLine + "\r\n" + headers + "Connection: close\r\n\r\n" + body;
}

class HalcynStreamer : public ::testing::Test
{
protected:
  void SetUp() override { ASSERT_TRUE(tInstallerServiceFake::Signer().IsValid()) << "gpg made no key"; }
  cMessageAnswers answers;
};

} // namespace HalcynStreamerTest

using HalcynStreamerTest::HalcynStreamer;
using HalcynStreamerTest::Raw;
using HalcynStreamerTest::RunQuery;
using HalcynStreamerTest::tRun;

TEST_F(HalcynStreamer, TheRequestNamesPlatformVersionAndLanguage)
{
  tInstallerServiceFake service;
  service.Serve({});
  tRun run;
  ASSERT_TRUE(run.Finish());
  const QList<tHttpRecorded>& recorded = service.Server().Recorded();
  ASSERT_EQ(recorded.size(), 2) << "the program, then its signature";
  const QUrl asked(recorded.first().path);
  EXPECT_EQ(asked.path(), service.DownloadPath());
  const QList<QPair<QString, QString>> items = QUrlQuery(asked).queryItems();
  EXPECT_EQ(items, (QList<QPair<QString, QString>>{
                       {"platform", "linux"}, {"version", GetVersionString()}, {"lang", GetUiLanguage()}}));
  EXPECT_EQ(QUrl(recorded.last().path).path(), service.DownloadPath() + ".sig");
}

TEST_F(HalcynStreamer, TheInstallerIsWrittenUnderTheServicesNameAsItArrives)
{
  const QByteArray big(20000, 'x');
  const struct {
    const char* what;
    QByteArray answer;  // empty: the served script
    QByteArray disposition;
    const char* file;
    QByteArray content;
    QList<qlonglong> lengths;  // empty: not checked
    bool percents;
  } cases[] = {
      {"no Content-Disposition", {}, "", "Halcyn Client Downloader.exe", {}, {}, true},
      {"no quoted name", {}, "attachment; filename=plain.exe", "Halcyn Client Downloader.exe", {}, {}, true},
      {"an escaped quote", {}, "attachment; filename=\"a\\\"b.exe\"", "a_b.exe", {}, {}, true},
      {"folders in the name", {}, "attachment; filename=\"dir/x.bin\"", "x.bin", {}, {}, true},
      {"characters a file name cannot hold", {}, "attachment; filename=\"a<b>c|d?.bin\"", "a_b_c_d_.bin", {}, {}, true},
      {"no Content-Length", Raw("200 OK", "", big), "", "Halcyn Client Downloader.exe", big, {}, false},
      {"a long body in chunks", Raw("200 OK", "Content-Length: 20000\r\n", big), "", "Halcyn Client Downloader.exe",
       big, {20000}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tInstallerServiceFake service;
    service.Serve({}, tInstallerServiceFake::Signed, c.disposition);
    if (!c.answer.isEmpty())
      service.ServeRaw(c.answer);
    tRun run;
    ASSERT_TRUE(run.Finish());
    EXPECT_TRUE(run.ready);
    EXPECT_TRUE(run.errors.isEmpty());
    EXPECT_TRUE(run.streamer->IsDownloaded());
    EXPECT_EQ(run.FileName(), c.file);
    const QFileInfo written(run.streamer->GetFile().fileName());
    EXPECT_EQ(written.absolutePath(), QDir(run.streamer->GetFolderPath()).absolutePath());
    EXPECT_TRUE(written.permissions().testFlag(QFileDevice::ExeOwner));
    QFile file(written.filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    if (!c.content.isEmpty())
      EXPECT_EQ(file.readAll(), c.content);
    if (!c.lengths.isEmpty())
      EXPECT_EQ(run.lengths, c.lengths);
    if (!c.percents) {
      EXPECT_TRUE(run.percents.isEmpty());
      ASSERT_FALSE(run.lengths.isEmpty());
      for (qlonglong length : run.lengths)
        EXPECT_EQ(length, 0);
    } else {
      ASSERT_FALSE(run.percents.isEmpty());
      EXPECT_EQ(run.percents.last(), 100);
    }
    if (c.content == big && c.percents) {
      // Never more than 4096 bytes a write: at least five steps for 20000 bytes.
      EXPECT_GE(run.percents.size(), 5);
    }
  }
}

TEST_F(HalcynStreamer, RefusalsAndBrokenTransfersEndInTheirError)
{
  const QByteArray refusal = "{\"error\": \"unsupported-version\", \"min-version\": \"99.0.0\"}";
  const struct {
    const char* what;
    QByteArray answer;  // empty: a refused connection
    int error;
  } cases[] = {
      {"a refusal of this version", Raw("403 Forbidden", "Content-Type: application/json\r\n", refusal),
       UnsupportedVersion},
      {"the refusal with a charset", Raw("403 Forbidden", "Content-Type: application/json; charset=utf-8\r\n", refusal),
       ServerError},
      {"another JSON refusal", Raw("403 Forbidden", "Content-Type: application/json\r\n", "{\"error\": \"busy\"}"),
       ServerError},
      {"a server failure", Raw("500 Error", "Content-Type: text/html\r\n", "<html>down</html>"), ServerError},
      {"a redirect without target", Raw("302 Found", "", ""), ServerError},
      {"a break after 200", Raw("200 OK", "Content-Length: 100000\r\n", QByteArray(200, 'y')), NetworkError},
      {"a refused connection", {}, ServerError},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tInstallerServiceFake service;
    service.ServeRaw(c.answer);
    std::unique_ptr<cScopedDeployment> refused;
    if (c.answer.isEmpty())
      refused.reset(new cScopedDeployment{{QStringLiteral("halcynStreamer"), QStringLiteral("http://127.0.0.1:1/dl")}});
    tRun run;
    ASSERT_TRUE(run.Finish());
    EXPECT_EQ(run.errors, QList<int>{c.error});
    EXPECT_FALSE(run.ready);
    EXPECT_FALSE(run.streamer->IsDownloaded());
    if (c.error != NetworkError) {
      // Nothing of a refusal's body reaches a file.
      EXPECT_TRUE(QDir(run.streamer->GetFolderPath()).entryList(QDir::Files).isEmpty());
    }
  }
}

TEST_F(HalcynStreamer, AFileThatCannotBeWrittenEndsInAWriteError)
{
  tInstallerServiceFake service;
  service.Serve({}, tInstallerServiceFake::Signed, "attachment; filename=\"taken\"");
  tRun run;
  // A folder of that name stands where the file would go.
  ASSERT_TRUE(QDir(run.streamer->GetFolderPath()).mkdir("taken"));
  ASSERT_TRUE(run.Finish());
  EXPECT_EQ(run.errors, QList<int>{WriteError});
  EXPECT_FALSE(run.ready);
}

TEST_F(HalcynStreamer, ADownloadWhoseDestinationGoesStopsWithoutATrace)
{
  tInstallerServiceFake service;
  // Headers and a first part at once, the rest never.
  service.ServeRaw(QByteArray());
  tHttpServer slow([](const tHttpRequest& request) {
    request.socket->write("HTTP/1.1 200 OK\r\nContent-Length: 50000\r\n\r\n" + QByteArray(1000, 'z'));
    return QByteArray();
  });
  cScopedDeployment address{{QStringLiteral("halcynStreamer"), slow.Url(QStringLiteral("/dl"))}};
  tRun run;
  run.download->StartDownload(run.streamer);
  ASSERT_TRUE(ProcessEventsUntil([&] { return !run.lengths.isEmpty(); }, 5000));
  const QString folder = run.streamer->GetFolderPath();
  delete run.streamer.data();
  EXPECT_FALSE(QDir(folder).exists()) << "the folder goes with its streamer";
  EXPECT_FALSE(run.download->IsRunning());
  RunPast(200);
  EXPECT_TRUE(run.errors.isEmpty());
  EXPECT_FALSE(run.ready);
}

TEST_F(HalcynStreamer, OnlyAProgramWithTheSignatureOfItsPublisherRuns)
{
  using tFake = tInstallerServiceFake;
  const struct {
    const char* what;
    tFake::tBehaviour behaviour;
    tFake::eSignature signature;
    bool keyring;
    QString path;
    bool error;
    bool ran;
  } cases[] = {
      {"unsigned", {"{\"install_path\": \"/opt/halcyn\"}"}, tFake::Unsigned, true, "", true, false},
      {"signed by another key", {"{\"install_path\": \"/opt/halcyn\"}"}, tFake::SignedByAnother, true, "", true, false},
      {"a signature of other content", {"{\"install_path\": \"/opt/halcyn\"}"}, tFake::SignatureOfOtherContent, true, "",
       true, false},
      {"no keyring set", {"{\"install_path\": \"/opt/halcyn\"}"}, tFake::Signed, false, "", true, false},
      {"signed, the path with its prefix", {"{\"install_path\": \"\\\\\\\\?\\\\C:\\\\Halcyn\\\\halcyn.exe\"}"},
       tFake::Signed, true, "C:\\Halcyn\\halcyn.exe", false, true},
      {"signed, a plain path", {"{\"install_path\": \"/opt/halcyn/bin/halcyn\"}"}, tFake::Signed, true,
       "/opt/halcyn/bin/halcyn", false, true},
      {"no info file", {QByteArray()}, tFake::Signed, true, "", false, true},
      {"an empty object", {"{}"}, tFake::Signed, true, "", false, true},
      {"not an object", {"[\"/opt/halcyn\"]"}, tFake::Signed, true, "", false, true},
      {"exit code 1", {"{\"install_path\": \"/opt/halcyn\"}", 1}, tFake::Signed, true, "", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tFake service;
    service.Serve(c.behaviour, c.signature);
    std::unique_ptr<cScopedSetting> noKeyring;
    if (!c.keyring)
      noKeyring.reset(new cScopedSetting(QStringLiteral("Halcyn.InstallerKeyring"), QString()));
    tRun run;
    ASSERT_TRUE(run.Finish());
    ASSERT_TRUE(run.ready);
    const HalcynStreamerTest::tOutcome outcome = RunQuery(run.streamer);
    ASSERT_TRUE(outcome.arrived);
    EXPECT_FALSE(outcome.duringCall) << "reported on a later turn";
    EXPECT_EQ(outcome.count, 1);
    EXPECT_EQ(outcome.path, c.path);
    EXPECT_EQ(outcome.error, c.error);
    EXPECT_EQ(service.Ran("query"), c.ran);
    EXPECT_FALSE(run.streamer->IsRunning());
  }
}

TEST_F(HalcynStreamer, RunsBeforeTheDownloadAndInstallationsReportTheirEnd)
{
  using tFake = tInstallerServiceFake;
  {
    SCOPED_TRACE("before the download");
    tRun run;
    for (bool install : {false, true}) {
      const HalcynStreamerTest::tOutcome outcome = RunQuery(run.streamer, install);
      EXPECT_TRUE(outcome.arrived);
      EXPECT_FALSE(outcome.duringCall);
      EXPECT_TRUE(outcome.error);
      EXPECT_EQ(outcome.count, 1);
    }
  }
  const struct {
    const char* what;
    int installExit;
    tFake::eSignature signature;
    bool error;
    bool ran;
  } cases[] = {
      {"exit 0", 0, tFake::Signed, false, true},
      {"exit 3", 3, tFake::Signed, true, true},
      {"unsigned", 0, tFake::Unsigned, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tFake service;
    tFake::tBehaviour behaviour;
    behaviour.installExit = c.installExit;
    service.Serve(behaviour, c.signature);
    tRun run;
    ASSERT_TRUE(run.Finish());
    const HalcynStreamerTest::tOutcome outcome = RunQuery(run.streamer, true);
    ASSERT_TRUE(outcome.arrived);
    EXPECT_FALSE(outcome.duringCall);
    EXPECT_EQ(outcome.error, c.error);
    EXPECT_EQ(service.Ran("install"), c.ran);
    EXPECT_FALSE(service.Ran("query"));
  }
}

TEST_F(HalcynStreamer, DestroyingTheStreamerEndsItsChild)
{
  tInstallerServiceFake service;
  tInstallerServiceFake::tBehaviour behaviour;
  behaviour.sleepSeconds = 60;
  service.Serve(behaviour);
  tRun run;
  ASSERT_TRUE(run.Finish());
  run.streamer->QueryHalcyn();
  const QString pidFile = QDir(service.MarkFolder()).filePath("pid");
  ASSERT_TRUE(ProcessEventsUntil([&] { return QFileInfo(pidFile).size() > 0; }, 10000));
  QFile file(pidFile);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray pid = file.readAll().trimmed();
  ASSERT_FALSE(pid.isEmpty());
  EXPECT_TRUE(run.streamer->IsRunning());
  delete run.streamer.data();
  EXPECT_TRUE(ProcessEventsUntil([&] { return !QFileInfo::exists("/proc/" + QString::fromLatin1(pid)); }, 10000))
      << "the sleeping child is still there";
}
