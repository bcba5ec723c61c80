/*
 * Runs the transactions that create, upload, poll and download library assets against a fake
 * service, and checks how they end, what they report on the way and which requests they send. A
 * test sets the service's answers, builds a transaction, attaches a listener, calls Start and runs
 * the event loop until an ending is in. The listener must come before Start, since a status can be
 * sent from within that call. The functions that build addresses and request bodies are also
 * checked directly as text.
 */
#include "application/version.h"
#include "operations/async/assetsids.h"
#include "operations/async/createasset.h"
#include "operations/async/downloadasset.h"
#include "operations/async/manageasset.h"
#include "operations/async/manageassetstatuscheck.h"
#include "webapi/contentserver.h"

#include "library_service_fake.h"
#include "process_runner.h"
#include "wait_until.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace AssetTransactionsTest {

// What a transaction said, in order, with its steps and statuses.
struct tHeard {
  // The transaction is the context object of the connections, so Qt drops them when it is
  // destroyed. The lambdas hold this, so the listener must not be copied or moved.
  explicit tHeard(cTransaction* t)
  {
    QObject::connect(t, &cTransaction::Success, t, [this] { said << QStringLiteral("Success"); });
    QObject::connect(t, &cTransaction::Canceled, t, [this] { said << QStringLiteral("Canceled"); });
    // The text goes into the same list behind a prefix, so one comparison covers the kind of
    // ending, its text and the number of endings.
    QObject::connect(t, &cTransaction::Fail, t,
                     [this](const QString& text) { said << QStringLiteral("Fail:") + text; });
    QObject::connect(t, &cTransaction::Status, t, [this](const QString& text) { statuses << text; });
    QObject::connect(t, &cTransaction::Step, t, [this](int size) { steps << size; });
  }
  // True for a failure or a cancel too, so a transaction that ends the wrong way stops the wait at
  // once and shows up in the comparison of said, not as a timeout.
  bool Ended() const
  {
    return std::any_of(said.begin(), said.end(), [](const QString& s) {
      return s == QLatin1String("Success") || s == QLatin1String("Canceled") ||
             s.startsWith(QLatin1String("Fail:"));
    });
  }
  // Holds endings only. A transaction that ended twice would leave two entries.
  QStringList said;
  QStringList statuses;
  QList<int> steps;
};

// Null when no request has come, so callers that cannot be sure assert the pointer first. It is a
// pointer and not a copy: read it before further requests are made.
const tLibraryServiceFake::tRecorded* Last(const tLibraryServiceFake& service)
{
  return service.Recorded().isEmpty() ? nullptr : &service.Recorded().last();
}

TEST(AssetKinds, DisplayNamesOfTheFiveKindsAndNoneForAnyOtherWord)
{
  const QList<QPair<const char*, const char*>> cases{{"libraries", "library"},
                                                     {"packages", "3D package"},
                                                     {"components", "device"},
                                                     {"symbols", "symbol"},
                                                     {"footprints", "footprint"}};
  for (const auto& c : cases)
    EXPECT_EQ(GetAssetTypeDisplayName(QLatin1String(c.first)), QLatin1String(c.second)) << c.first;
  // The match is exact: a capital letter, the singular or a trailing blank is enough to miss. The
  // result must be a null string, which is stricter than an empty one.
  for (const char* other : {"Libraries", "library", "", "packages "})
    EXPECT_TRUE(GetAssetTypeDisplayName(QLatin1String(other)).isNull()) << other;
}

TEST(ManageAsset, AFileThatIsNotThereOrCannotBeReadFailsWithItsPathAndSendsNothing)
{
  tLibraryServiceFake service;
  QTemporaryDir dir;
  const QString missing = dir.filePath(QStringLiteral("gone.lbr"));
  const QString folder = dir.path(); // exists, but is no file to read
  // The expected text includes the Fail: prefix that the listener adds.
  struct tCase {
    QString path;
    QString text;
  } cases[] = {{missing, QStringLiteral("Fail:File '%1' doesn't exist.").arg(missing)},
               {folder, QStringLiteral("Fail:Can't open file '%1'.").arg(folder)}};
  for (const tCase& c : cases) {
    cManageAsset upload(QStringLiteral("libraries"), QStringLiteral("7"), QStringLiteral("a.lbr"), c.path);
    tHeard heard(&upload);
    upload.Start();
    // Events run before the check so that a failure delivered later is seen, as well as a second
    // one.
    RunPast(50);
    EXPECT_EQ(heard.said, QStringList{c.text});
    // The file is checked before the upload is announced, so no status goes out.
    EXPECT_TRUE(heard.statuses.isEmpty());
  }
  EXPECT_TRUE(service.Recorded().isEmpty());
}

// The upload is one multipart part with the file name and the XML type; its step is the
// end of its range.
TEST(ManageAsset, UploadsOnePartWithTheFileNameAndTheBytes)
{
  tLibraryServiceFake service;
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("r.lbr"));
  const QByteArray document = "<?xml version=\"1.0\"?>\n<kelvo>library bytes</kelvo>\n";
  {
    // The inner block closes the file, which flushes the bytes to disk before the upload reads
    // them.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(document);
  }
  for (const bool fromFile : {true, false}) {
    SCOPED_TRACE(fromFile ? "from a file" : "from memory");
    // The type of the fourth argument selects the source: a QString is a path to read, a
    // QByteArray is the content itself. Both must lead to the same request.
    std::unique_ptr<cManageAsset> upload =
        fromFile ? std::make_unique<cManageAsset>(QStringLiteral("libraries"), QStringLiteral("0"),
                                                  QStringLiteral("r.lbr"), path)
                 : std::make_unique<cManageAsset>(QStringLiteral("libraries"), QStringLiteral("0"),
                                                  QStringLiteral("r.lbr"), document);
    // The two forms differ in their name: the one from a file has none, the one from memory takes
    // the display name of its kind.
    EXPECT_EQ(upload->GetName(), fromFile ? QString() : QStringLiteral("library"));
    // Replaces the ID 0 given to the constructor. The request path below shows 42, so the ID is
    // read when the upload starts and not fixed at construction.
    upload->SetAssetId(QStringLiteral("42"));
    upload->SetStartProgress(0);
    upload->SetEndProgress(10);
    tHeard heard(upload.get());
    upload->Start();
    // No events have run yet, so the status comes from within Start.
    EXPECT_EQ(heard.statuses, QStringList{QStringLiteral("Uploading library...")});
    ASSERT_TRUE(ProcessEventsUntil([&] { return heard.Ended(); }, 5000));
    EXPECT_EQ(heard.said, QStringList{QStringLiteral("Success")});
    // The step is the absolute end of the range set above, sent once. The transaction does not
    // move its own progress, which the next check finds still at 0.
    EXPECT_EQ(heard.steps, QList<int>{10});
    EXPECT_EQ(upload->GetProgress(), 0) << "the current progress stays";
    const auto* request = Last(service);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->method, QByteArray("POST"));
    EXPECT_EQ(request->path, QStringLiteral("/content/libraries/42/import"));
    // The boundary differs from request to request, so only the text before it is compared.
    EXPECT_TRUE(request->headers.contains("multipart/form-data; boundary=")) << request->headers.constData();
    const QByteArray& body = request->body;
    EXPECT_TRUE(body.contains("Content-Disposition: form-data; filename=\"r.lbr\"")) << body.constData();
    EXPECT_TRUE(body.contains("Content-Type: application/xml"));
    EXPECT_EQ(body.count("Content-Disposition"), 1) << "one part";
    // The blank line ends the part's headers and the line break with two dashes begins the closing
    // boundary. The document between them must be unchanged, with no transfer encoding.
    EXPECT_TRUE(body.contains("\r\n\r\n" + document + "\r\n--")) << "the bytes as the part's body";
  }
}

TEST(ManageAsset, AnAnswerThatIsNoJsonObjectFailsWithTheKindAndTheFileName)
{
  tLibraryServiceFake service;
  // An empty array is valid JSON but no object, so this tests the kind of the answer and not only
  // whether it parses.
  service.SetImportAnswer("[]");
  cManageAsset upload(QStringLiteral("packages"), QStringLiteral("5"), QStringLiteral("p.lbr"),
                      QByteArray("<x/>"));
  tHeard heard(&upload);
  upload.Start();
  ASSERT_TRUE(ProcessEventsUntil([&] { return heard.Ended(); }, 5000));
  EXPECT_EQ(heard.said,
            QStringList{QStringLiteral("Fail:Error managing [packages] asset 'p.lbr': Expected JSON")});

  service.SetCreateAnswer("[]");
  cCreateAsset create(QStringLiteral("libraries"), QString(), QString());
  tHeard created(&create);
  create.Start();
  ASSERT_TRUE(ProcessEventsUntil([&] { return created.Ended(); }, 5000));
  EXPECT_EQ(created.said,
            QStringList{QStringLiteral("Fail:Error creating asset type libraries: Expected JSON")});
  // After a failure the result stays an invalid QVariant, so a caller can tell it from a real ID.
  EXPECT_FALSE(create.GetResult().isValid());
}

// The import status: progress scaled into the range, a poll every 250 ms, "done",
// "failed" and malformed answers.
TEST(ManageAssetStatusCheck, PollsUntilTheServiceIsDoneOrFailed)
{
  // The steps are absolute values within the range 10 to 100 set below. With 3 of 4 done, 10 + 90
  // * 3 / 4 gives 77.5, which is cut to 77; the end of the import gives 100.
  struct tCase {
    const char* what;
    QList<QByteArray> answers;
    QList<int> steps;
    QStringList said;
    int polls;
  };
  // The queued answers are used up first, then the service reports done, so a case that succeeds
  // takes one poll more than it has answers. A failed status ends the check at the first poll. A
  // total of 0, a missing progress or an answer that cannot be read gives no step and does not
  // stop the polling.
  const QList<tCase> cases{
      {"pending 3/4 then done",
       {"{\"status\": \"pending\", \"progress\": 3, \"total\": 4}"},
       {77, 100},
       {QStringLiteral("Success")},
       2},
      {"total 0, no progress, then done",
       {"{\"status\": \"pending\", \"progress\": 1, \"total\": 0}",
        "{\"status\": \"pending\", \"total\": 9}"},
       {100},
       {QStringLiteral("Success")},
       3},
      {"failed",
       {"{\"status\": \"failed\", \"progress\": 3, \"total\": 4}"},
       {},
       {QStringLiteral("Fail:failed")},
       1},
      {"malformed, then done", {"not json", "[1]"}, {100}, {QStringLiteral("Success")}, 3},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A new service for each case, so request counts and queued answers do not carry over.
    tLibraryServiceFake service;
    for (const QByteArray& answer : c.answers)
      service.QueueImportStatus(answer);
    cManageAssetStatusCheck check(QStringLiteral("libraries"), QStringLiteral("0"));
    EXPECT_EQ(check.GetName(), QStringLiteral("Status Check"));
    check.SetAssetId(QStringLiteral("42"));
    check.SetStartProgress(10);
    check.SetEndProgress(100);
    tHeard heard(&check);
    QList<qint64> pollTimes;
    QElapsedTimer clock;
    clock.start();
    // The status is sent once per poll, so its times serve as the poll times; the size check below
    // confirms it. Connected before Start, because the first one is sent early.
    QObject::connect(&check, &cTransaction::Status, &check, [&] { pollTimes << clock.elapsed(); });
    check.Start();
    ASSERT_TRUE(ProcessEventsUntil([&] { return heard.Ended(); }, 10000));
    EXPECT_EQ(heard.said, c.said);
    EXPECT_EQ(heard.steps, c.steps);
    EXPECT_EQ(service.CountRequests(QStringLiteral("/content/libraries/42/import/status")), c.polls);
    ASSERT_EQ(pollTimes.size(), c.polls);
    // One millisecond less than the interval, to leave room for rounding in the clock. There is no
    // upper limit, since a busy machine may poll later.
    for (int i = 1; i < pollTimes.size(); ++i)
      EXPECT_GE(pollTimes[i] - pollTimes[i - 1], 249) << "poll " << i;
    EXPECT_EQ(heard.statuses.value(0), QStringLiteral("Creating server side asset..."));
  }
}

TEST(ManageAssetStatusCheck, CancelWhileWaitingOrInFlightEndsCanceledOnce)
{
  for (const bool inFlight : {false, true}) {
    SCOPED_TRACE(inFlight ? "poll in flight" : "waiting for the next poll");
    tLibraryServiceFake service;
    // Pending without progress keeps the check alive after the first poll, which both variants
    // need.
    service.QueueImportStatus("{\"status\": \"pending\"}");
    cManageAssetStatusCheck check(QStringLiteral("libraries"), QStringLiteral("42"));
    tHeard heard(&check);
    check.Start();
    ASSERT_TRUE(ProcessEventsUntil(
        [&] { return service.CountRequests(QStringLiteral("/content/libraries/42/import/status")) == 1; },
        5000));
    // Has to stay well below the 250 ms between polls, or the waiting variant would no longer be
    // waiting when it is cancelled.
    RunPast(30); // the first answer is in: waiting
    if (inFlight) {
      // Set while no request is under way, so it catches the second poll and keeps it unanswered
      // until the cancel.
      service.HoldAll(true);
      ASSERT_TRUE(ProcessEventsUntil([&] { return service.HeldCount() == 1; }, 5000));
    }
    check.Cancel();
    // No events run in between: Cancel reports the ending itself, before it returns.
    EXPECT_EQ(heard.said, QStringList{QStringLiteral("Canceled")});
    // Longer than one poll interval, so a timer that was left running would fire and be noticed.
    RunPast(400);
    EXPECT_EQ(heard.said, QStringList{QStringLiteral("Canceled")}) << "no later poll, no second ending";
    // Cancelling a transaction that has already ended must stay silent, or its owner would handle
    // the ending twice.
    check.Cancel();
    EXPECT_EQ(heard.said.size(), 1);
    service.Release();
  }
}

TEST(ManageAssetStatusCheck, ANetworkErrorOfAPollEndsIt)
{
  tLibraryServiceFake service;
  service.SetFailure(QStringLiteral("/content/libraries/42/import/status"), 500);
  cManageAssetStatusCheck check(QStringLiteral("libraries"), QStringLiteral("42"));
  tHeard heard(&check);
  check.Start();
  ASSERT_TRUE(ProcessEventsUntil([&] { return heard.Ended(); }, 5000));
  ASSERT_EQ(heard.said.size(), 1);
  // The middle of the text is the transaction's own name. What follows the colon comes from the
  // network layer and is left open.
  EXPECT_TRUE(heard.said[0].startsWith(QLatin1String("Fail:Transaction Status Check failed: ")));
  RunPast(400);
  // A failed request ends the check without another try, unlike an answer that is merely
  // malformed, after which polling goes on.
  EXPECT_EQ(service.CountRequests(QStringLiteral("/content/libraries/42/import/status")), 1);
}

// The body is built as text: checked as bytes, and read back by python's JSON module.
TEST(CreateAsset, TheBodyHoldsTheHubAsANumberAndTheNameAsAJsonString)
{
  // The hub goes in without quotes, as a number. An empty argument leaves its member out, so two
  // empty ones give an empty object.
  EXPECT_EQ(cContentServer::CreateResourceBody(QStringLiteral("12"), QString()),
            QByteArray("{ \"hub\": 12}"));
  EXPECT_EQ(cContentServer::CreateResourceBody(QString(), QString()), QByteArray("{}"));
  EXPECT_EQ(cContentServer::CreateResourceBody(QStringLiteral("12"), QStringLiteral("N")),
            QByteArray("{ \"hub\": 12, \"name\": \"N\"}"));

  tLibraryServiceFake service;
  // The quote, the backslash and the tab have to be escaped in a JSON string; the last letter
  // tests the UTF-8 encoding.
  const QString name = QStringLiteral("My \"best\" \\ library\tü");
  cCreateAsset create(QStringLiteral("libraries"), QString(), name);
  EXPECT_EQ(create.GetName(), QStringLiteral("libraries Creation"));
  tHeard heard(&create);
  create.Start();
  ASSERT_TRUE(ProcessEventsUntil([&] { return heard.Ended(); }, 5000));
  EXPECT_EQ(heard.said, QStringList{QStringLiteral("Success")});
  // The result is the ID taken from the service's answer.
  EXPECT_EQ(create.GetResult().toString(), QStringLiteral("1000"));
  const auto* request = Last(service);
  ASSERT_TRUE(request);
  EXPECT_EQ(request->method, QByteArray("POST"));
  EXPECT_EQ(request->path, QStringLiteral("/content/libraries"));
  EXPECT_TRUE(request->headers.contains("Content-Type: application/json"));
  EXPECT_FALSE(request->body.contains("hub"));
  QTemporaryDir dir;
  const QString bodyFile = dir.filePath(QStringLiteral("body.json"));
  {
    QFile file(bodyFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(request->body);
  }
  // A parser independent of the code that built the body reads it back. The name is written to
  // stdout as raw UTF-8, so the console's encoding plays no part, and the assert turns any further
  // member into a non-zero exit code.
  const cProcessResult python = RunProcess(
      QStringLiteral("/usr/bin/python3"),
      {QStringLiteral("-c"),
       QStringLiteral("import json,sys; d=json.load(open(sys.argv[1], encoding='utf-8')); "
                      "sys.stdout.buffer.write(d['name'].encode('utf-8')); assert list(d) == ['name']"),
       bodyFile});
  ASSERT_EQ(python.exitCode, 0) << python.standardError.toStdString();
  EXPECT_EQ(QString::fromUtf8(python.standardOutput), name);
}

TEST(CreateAsset, AnAnswerWithoutIdFailsAndLeavesTheResultInvalid)
{
  tLibraryServiceFake service;
  // An object this time, so it passes the check for JSON and fails at the missing ID, with a
  // different text.
  service.SetCreateAnswer("{\"name\": \"x\"}");
  cCreateAsset create(QStringLiteral("libraries"), QStringLiteral("12"), QString());
  tHeard heard(&create);
  create.Start();
  ASSERT_TRUE(ProcessEventsUntil([&] { return heard.Ended(); }, 5000));
  EXPECT_EQ(heard.said, QStringList{QStringLiteral("Fail:Invalid server answer for libraries creation")});
  EXPECT_FALSE(create.GetResult().isValid());
  // The request itself was complete; only the answer made it fail.
  EXPECT_EQ(Last(service)->body, QByteArray("{ \"hub\": 12}"));
}

TEST(DownloadAsset, TheExportAddressCarriesAVersionOnlyWhenOneIsAsked)
{
  tLibraryServiceFake service;
  service.SetExport(QStringLiteral("packages"), QStringLiteral("9"), "<kelvo>ü</kelvo>");
  const QString common =
      QStringLiteral("/content/packages/9/export?type=kelvo&datamodel_version=") + GetVersionString();
  // -1 stands for no particular version and must not appear in the address; 3 must.
  for (const int version : {-1, 3}) {
    SCOPED_TRACE(version);
    cDownloadAsset download(QStringLiteral("packages"), QStringLiteral("9"), version);
    EXPECT_EQ(download.GetName(), QStringLiteral("packages downloader"));
    tHeard heard(&download);
    download.Start();
    ASSERT_TRUE(ProcessEventsUntil([&] { return heard.Ended(); }, 5000));
    EXPECT_EQ(heard.said, QStringList{QStringLiteral("Success")});
    // No range was set here, so the single step is the default end of 100.
    EXPECT_EQ(heard.steps, QList<int>{100});
    // The letter outside ASCII shows that the bytes are decoded as UTF-8.
    EXPECT_EQ(download.GetResult().toString(), QStringLiteral("<kelvo>ü</kelvo>"));
    EXPECT_EQ(Last(service)->path, version == -1 ? common : common + QStringLiteral("&version=3"));
  }
  // The expected addresses above are built with the same function, so they would match even if it
  // returned an empty string. This check makes sure it gives three numbers.
  EXPECT_TRUE(
      QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+$")).match(GetVersionString()).hasMatch());
}

TEST(DownloadAssetList, PairsGoOutInOrderAndTheAnswerIsTheResultWithoutAStep)
{
  tLibraryServiceFake service;
  // Only A is known to the service. B is asked for as well but brings no record, so two pairs give
  // one record and still a success.
  service.SetAsset(QStringLiteral("packages"), QStringLiteral("A"), QStringLiteral("PA"), 2);
  cDownloadAssetList list(
      {{QStringLiteral("packages"), QStringLiteral("A")}, {QStringLiteral("symbols"), QStringLiteral("B")}});
  tHeard heard(&list);
  list.Start();
  ASSERT_TRUE(ProcessEventsUntil([&] { return heard.Ended(); }, 5000));
  EXPECT_EQ(heard.said, QStringList{QStringLiteral("Success")});
  // Unlike a single download, the list sends no step, so a caller cannot count on one for its
  // progress.
  EXPECT_TRUE(heard.steps.isEmpty());
  EXPECT_EQ(list.GetProgress(), 0);
  // A pair is written as kind, colon and ID, followed by an ampersand, the last one included.
  EXPECT_EQ(Last(service)->path, QStringLiteral("/content/actions/multiResource?packages:A&symbols:B&"));
  EXPECT_TRUE(list.GetResult().toByteArray().contains("\"PA\""));
  ASSERT_EQ(list.GetRecords().size(), 1);
  EXPECT_EQ(list.GetRecords()[0].name, QStringLiteral("PA"));

  // The form for a single kind makes one pair per ID and takes the kind as it is given. It is not
  // started, so nothing is sent.
  cDownloadAssetList ofOneKind(QStringLiteral("symbol"), {QStringLiteral("1"), QStringLiteral("2")});
  EXPECT_EQ(ofOneKind.GetAssets(),
            (QList<QPair<QString, QString>>{{QStringLiteral("symbol"), QStringLiteral("1")},
                                            {QStringLiteral("symbol"), QStringLiteral("2")}}));
}

// Ids and kinds come from library files: whatever they hold, they stay inside their
// piece of the address.
TEST(ContentServerAddresses, IdsAndKindsCannotNameAnotherResource)
{
  tLibraryServiceFake service;
  const QString base = service.ContentUrl();
  struct tCase {
    const char* what;
    QString url;
    QString expected;
  };
  // The separators that the builder adds stay bare, while the same characters inside a value are
  // escaped. The ID 1/../2 becomes 1%2F..%2F2, one path segment that no longer climbs to another
  // resource. An ampersand or colon in an ID would otherwise start a second pair, and a question
  // mark would begin the query too early. The last case guards against escaping more than needed.
  const QList<tCase> cases{
      {"export", cContentServer::ResourceExportUrl(QStringLiteral("packages"), QStringLiteral("1/../2"), -1),
       base + QStringLiteral("/packages/1%2F..%2F2/export?type=kelvo&datamodel_version=") +
           GetVersionString()},
      {"multiResource",
       cContentServer::MultiResourceUrl({{QStringLiteral("packages"), QStringLiteral("A&symbols:B")},
                                         {QStringLiteral("sym?bols"), QStringLiteral("C#D")}}),
       base + QStringLiteral("/actions/multiResource?packages:A%26symbols%3AB&sym%3Fbols:C%23D&")},
      {"thumbnail", cContentServer::PackageThumbnailUrl(QStringLiteral("5?version=9"), QStringLiteral("2")),
       base + QStringLiteral("/packages/5%3Fversion%3D9/thumbnail?version=2")},
      {"plain ids unchanged",
       cContentServer::MultiResourceUrl({{QStringLiteral("package"), QStringLiteral("c0ffee-12")}}),
       base + QStringLiteral("/actions/multiResource?package:c0ffee-12&")},
  };
  for (const tCase& c : cases)
    EXPECT_EQ(c.url, c.expected) << c.what;

  // And on the wire: the import of an id with a slash reaches the import of that id.
  cManageAsset upload(QStringLiteral("libraries"), QStringLiteral("1/../2"), QStringLiteral("a.lbr"),
                      QByteArray("<x/>"));
  tHeard heard(&upload);
  upload.Start();
  ASSERT_TRUE(ProcessEventsUntil([&] { return heard.Ended(); }, 5000));
  // The escapes must survive the network layer too: had it decoded or shortened the path, the
  // request would have reached the import of asset 2.
  EXPECT_EQ(Last(service)->path, QStringLiteral("/content/libraries/1%2F..%2F2/import"));
}

} // namespace AssetTransactionsTest
