// The STEP model jobs against a fake MCAD web service: the upload, the polls, the model
// written into the downloads folder, and the jobs file that the instances of the
// program share through its lock and their watchers.
#include "synchalcyn_ui/make3djobs.h"

#include "cloud_service_fake.h"
#include "file_contents.h"
#include "mcad_link_files.h"
#include "signed_in_user.h"
#include "wait_until.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace Make3dJobsTest {

// Matched as a plain substring by Polls(), while the routes set by the fixture carry the query of
// the one job id the fake hands out.
const QString StartPath = QStringLiteral("/zunt/API/Halcyn/Generate3dDesign");
const QString PollPath = QStringLiteral("/zunt/API/Halcyn/PollGenerationStatus");

// A signed-in user, a jobs folder and a downloads folder of the test's own, and the
// fake service with a start that hands out the job id "j-1".
class Make3dJobs : public ::testing::Test
{
protected:
  // The user has to be signed in before a list is made, because the name of the jobs file comes
  // from the user id: "u/1" ends up as "u_1" in JobsFile(). The start answer is set here so that a
  // test only has to choose what the polls bring.
  void SetUp() override
  {
    SignInTestUser(QStringLiteral("Ada"), QStringLiteral("Lovelace"), QStringLiteral("ada@x"), QStringLiteral("u/1"));
    ASSERT_TRUE(appData.isValid() && downloads.isValid());
    fake.AddJson(StartPath + QStringLiteral("?format=step"), "{\"jobId\": \"j-1\"}", 200, "POST");
    // The interval is static and so holds for every job in the process. At 50 a job polls several
    // times within the 200 to 300 that the tests wait with RunPast, which is what makes "no
    // further poll" a meaningful check.
    cMake3dJob::SetPollInterval(50);
  }
  void TearDown() override
  {
    // Puts back the long interval, since the static value would otherwise carry over into whatever
    // test runs next in the same process.
    cMake3dJob::SetPollInterval(10000);
    cUserSession::Instance().SignOut();
  }

  // Each call makes another independent list over the same two folders. Calling it twice gives a
  // test two instances of the program that can only meet through the jobs file.
  std::unique_ptr<cMake3dJobs> NewList() const
  {
    return std::make_unique<cMake3dJobs>(appData.path(), downloads.path());
  }
  // Also creates the folder, so a test can write the file before any list exists. The path holds
  // for the user of SetUp only; a test that changes the user id has to ask the list for
  // GetJobsFilePath().
  QString JobsFile() const
  {
    QDir().mkpath(appData.path() + QStringLiteral("/cloud-processing"));
    return appData.path() + QStringLiteral("/cloud-processing/3d-models-jobs-u_1.json");
  }
  // Text that is no JSON array reads as an empty array here, so tests assert the size before they
  // look at an element.
  QJsonArray FileJobs() const { return QJsonDocument::fromJson(ReadFileBytes(JobsFile())).array(); }
  // Calling this again for the same job replaces the earlier answer. Tests use that to move a job
  // along, for example from "running" to a model, while its polls go on. A body that is not a
  // status object is taken as the model itself.
  void AnswerPoll(const QByteArray& body, int status = 200, const QByteArray& contentType = "application/octet-stream")
  {
    tCloudRoute route;
    route.target = PollPath + QStringLiteral("?jobId=j-1");
    route.status = status;
    route.headers = "Content-Type: " + contentType + "\r\n";
    route.body = body;
    fake.AddRoute(route);
  }
  int Polls() const { return fake.Targets("GET").filter(PollPath).size(); }
  // A board named "myboard", whose job the list starts.
  cMake3dJob* Start(cMake3dJobs& list)
  {
    // The loaded board is kept in the fixture and not in a local, so the drawing outlives this
    // call and a test can compare the upload with its text afterwards.
    board = McadLinkFiles::Load(McadLinkFiles::BoardFile(QString()));
    board.drawing->SetName(QStringLiteral("myboard"));
    list.StartJob(board.drawing.get());
    // New jobs are added at the end. Were the list empty, the index would be -1 and value() would
    // give a null pointer, which the first test asserts against.
    return list.GetJobs().value(list.GetJobs().size() - 1);
  }

  // The lists are locals of the test bodies, so they are destroyed before these members. The
  // temporary folders delete themselves with their contents when the fixture goes.
  tCloudServiceFake fake;
  QTemporaryDir appData;
  QTemporaryDir downloads;
  McadLinkFiles::tLoaded board;
};

// A job as the file holds it.
QJsonObject FileJob(const QString& id, const QString& status, const QString& jobId = QStringLiteral("j-1"),
                    const QString& result = QString())
{
  // Holds the same seven members that ToJson() writes. The start time is fixed so that a whole
  // file can be compared as text, and the end time is left empty for the tests that need one to
  // insert.
  return QJsonObject{{"id", id},       {"jobId", jobId},   {"status", status},   {"fileName", "myboard"},
                     {"resultFileName", result}, {"startTime", "2026-01-02T03:04:05Z"}, {"endTime", ""}};
}

TEST_F(Make3dJobs, AJobUploadsTheBoardPollsAndWritesTheModelIntoTheDownloads)
{
  AnswerPoll("ISO-10303-21; a model");
  const auto list = NewList();
  int changes = 0;
  QObject::connect(list.get(), &cMake3dJobs::JobStatusChanged, [&changes] { ++changes; });
  cMake3dJob* job = Start(*list);
  ASSERT_NE(job, nullptr);
  // No events have been processed since StartJob, so the upload cannot have been answered yet and
  // the job has to be in its first state.
  EXPECT_EQ(job->GetStatus(), cMake3dJob::Preparing);
  EXPECT_EQ(job->GetFileName(), QStringLiteral("myboard"));
  // A UUID in braces: 32 hex digits, 4 hyphens and the 2 braces make 38 characters.
  EXPECT_EQ(job->GetId().size(), 38);
  EXPECT_TRUE(job->GetId().startsWith(QLatin1Char('{')));
  // Not in the file before the service named the job.
  EXPECT_TRUE(FileJobs().isEmpty());
  ASSERT_TRUE(ProcessEventsUntil([&] { return job->GetStatus() == cMake3dJob::Completed; }));

  ASSERT_EQ(fake.Targets("POST"), QStringList{StartPath + QStringLiteral("?format=step")});
  // The upload is the first request on record, since a poll needs the job id from its answer.
  const QByteArray upload = fake.Recorded().first().body;
  // The part's file name does not follow the drawing's name, which is "myboard" here. That name
  // shows in the job and in the model's file name instead.
  EXPECT_TRUE(upload.contains("Content-Disposition: form-data; filename=\"Kelvo.brd\"")) << upload.constData();
  EXPECT_TRUE(upload.contains("Content-Type: application/xml"));
  EXPECT_TRUE(upload.contains(board.drawing->WriteString().toUtf8()));
  EXPECT_EQ(fake.Targets("GET"), QStringList{PollPath + QStringLiteral("?jobId=j-1")});

  const QString result = QDir(downloads.path()).absoluteFilePath(QStringLiteral("myboard.step"));
  EXPECT_EQ(job->GetResultFileName(), result);
  EXPECT_EQ(ReadFileBytes(result), QByteArray("ISO-10303-21; a model"));
  EXPECT_FALSE(job->GetEndTime().isEmpty());
  // The wait above ended on the status in memory. The file has to agree without further events, so
  // the job is saved in the same go as it completes.
  const QJsonArray written = FileJobs();
  ASSERT_EQ(written.size(), 1);
  EXPECT_EQ(written[0].toObject().value("status").toString(), QStringLiteral("completed"));
  EXPECT_EQ(written[0].toObject().value("resultFileName").toString(), result);
  // Start, job id, result.
  EXPECT_EQ(changes, 3);
  // The panel gets its own small JSON object per job. Its words differ from those in the file:
  // "completed" there is "succeed" here, and the date is the end time.
  const QJsonObject text = QJsonDocument::fromJson(list->GetStatusTexts().value(0).toUtf8()).object();
  EXPECT_EQ(text.value("filePath").toString(), result);
  EXPECT_EQ(text.value("date").toString(), job->GetEndTime());
  EXPECT_EQ(text.value("status").toString(), QStringLiteral("succeed"));
  EXPECT_EQ(text.value("id").toString(), job->GetId());
}

// How each answer of the service ends a job, and what the control panel then shows.
TEST_F(Make3dJobs, FailuresEndTheJobFailedWithItsEndTime)
{
  // The start body and the poll's body and status choose where the job fails; blockResultFile lets
  // the service succeed and makes only the local write fail.
  struct tCase {
    const char* what;
    QByteArray startBody;
    QByteArray pollBody;
    int pollStatus;
    bool blockResultFile;
    int status;
    const char* panelText;
  } cases[] = {
      {"a model of zero bytes", "{\"jobId\": \"j-1\"}", "", 200, false, cMake3dJob::Failed,
       "3D model generation for myboard has failed."},
      {"the service's error status", "{\"jobId\": \"j-1\"}", "{\"status\": \"error\"}", 200, false, cMake3dJob::Failed,
       "3D model generation for myboard has failed."},
      {"a failed poll", "{\"jobId\": \"j-1\"}", "{\"Message\": \"down\"}", 500, false, cMake3dJob::Failed,
       "3D model generation for myboard has failed."},
      {"a start answer that is no JSON object", "[1]", "", 200, false, cMake3dJob::Failed,
       "3D model generation for myboard has failed."},
      {"a model that cannot be written", "{\"jobId\": \"j-1\"}", "model", 200, true, cMake3dJob::Failed,
       "3D model generation for myboard has failed."},
  };
  // The jobs file is in the fixture's folder and survives from case to case, so each new list
  // loads the failed jobs before it. In the third case two are there already. The new job is
  // therefore read from the end of the file, but from the front of the panel texts, which run
  // newest first.
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A downloads folder for each case, so that the last check sees only what this case left
    // behind.
    QTemporaryDir folder;
    fake.AddJson(StartPath + QStringLiteral("?format=step"), c.startBody, 200, "POST");
    AnswerPoll(c.pollBody, c.pollStatus);
    // A folder where the model's file would go: the write fails whoever runs the test.
    if (c.blockResultFile)
      ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("myboard.step")));
    cMake3dJobs list(appData.path(), folder.path());
    cMake3dJob* job = Start(list);
    ASSERT_TRUE(ProcessEventsUntil([&] { return job->GetStatus() == c.status; }));
    EXPECT_FALSE(job->GetEndTime().isEmpty());
    // A failed job must not name a result, not even when the model arrived and only writing it
    // failed.
    EXPECT_EQ(job->GetResultFileName(), QString());
    const QJsonObject text = QJsonDocument::fromJson(list.GetStatusTexts().value(0).toUtf8()).object();
    EXPECT_EQ(text.value("filePath").toString(), QLatin1String(c.panelText));
    EXPECT_EQ(text.value("status").toString(), QStringLiteral("error"));
    EXPECT_EQ(text.value("date").toString(), QString());
    const QJsonObject written = FileJobs().last().toObject();
    EXPECT_EQ(written.value("id").toString(), job->GetId());
    EXPECT_EQ(written.value("status").toString(), QStringLiteral("error"));
    // The Files filter matters in the last case: the folder that blocks the write is itself called
    // "myboard.step" and would match the pattern.
    EXPECT_EQ(QDir(folder.path()).entryList({"*.step"}, QDir::Files), QStringList());
  }
}

TEST_F(Make3dJobs, RunningIsPolledAgainAndAnUnknownWordStopsThePolls)
{
  AnswerPoll("{\"status\": \"running\"}", 200, "application/json");
  const auto list = NewList();
  cMake3dJob* job = Start(*list);
  // One poll would also happen without any repetition; three show that each "running" answer
  // schedules the next poll.
  ASSERT_TRUE(ProcessEventsUntil([&] { return Polls() >= 3; }));
  EXPECT_EQ(job->GetStatus(), cMake3dJob::Running);
  EXPECT_EQ(FileJobs()[0].toObject().value("status").toString(), QStringLiteral("running"));

  AnswerPoll("{\"status\": \"queued\"}", 200, "application/json");
  // Counted after the answer was changed, so the wait below ends with a poll made from here on.
  const int before = Polls();
  ASSERT_TRUE(ProcessEventsUntil([&] { return Polls() > before; }));
  // A poll already on its way may still have been answered "running".
  RunPast(300);
  // The unknown word changes neither the status nor the file's meaning of the job: it stays
  // running, only its timer is no longer set. That is why PollRunningJobs can pick it up again
  // below.
  EXPECT_FALSE(job->IsPollScheduled());
  const int polls = Polls();
  RunPast(300);
  EXPECT_EQ(Polls(), polls);
  EXPECT_EQ(job->GetStatus(), cMake3dJob::Running);
  // The next sign-in or connection change asks again.
  list->PollRunningJobs();
  // Exactly one more, because the answer is still "queued" and stops the polls again after it.
  EXPECT_TRUE(ProcessEventsUntil([&] { return Polls() == polls + 1; }));
}

TEST_F(Make3dJobs, TheFileIsSortedIndentedAndNeverHoldsAJobBeingPrepared)
{
  // An answer that never comes keeps the job preparing.
  tCloudRoute slow;
  slow.method = "POST";
  slow.target = StartPath;
  slow.body = "{\"jobId\": \"j-2\"}";
  // Far longer than this test lasts, so no answer can move the job on before the file is compared.
  slow.delayMs = 60000;
  const auto list = NewList();
  // Written after the list was made, so the job "{a}" reaches the list only through ReloadLocked.
  // The save below then has one finished and one preparing job in memory and may write only the
  // first.
  ASSERT_TRUE(WriteFileBytes(JobsFile(), QJsonDocument(QJsonArray{FileJob("{a}", "completed")}).toJson()));
  list->ReloadLocked();
  fake.AddRoute(slow);
  cMake3dJob* preparing = Start(*list);
  list->SaveLocked();
  EXPECT_EQ(preparing->GetStatus(), cMake3dJob::Preparing);
  const QByteArray text = ReadFileBytes(JobsFile());
  // The text is that of an indented QJsonDocument: four blanks per level and the keys in
  // alphabetical order. FileJob names "id" first, yet "endTime" leads in the file.
  EXPECT_EQ(text, QByteArray("[\n    {\n        \"endTime\": \"\",\n        \"fileName\": \"myboard\",\n"
                             "        \"id\": \"{a}\",\n        \"jobId\": \"j-1\",\n        \"resultFileName\": \"\",\n"
                             "        \"startTime\": \"2026-01-02T03:04:05Z\",\n        \"status\": \"completed\"\n"
                             "    }\n]\n"));
}

TEST_F(Make3dJobs, StatusWordsAndThePanelTextsOfEveryStatus)
{
  // A word and the status it reads as, then the two panel members that follow from that status.
  // "sleeping" stands for any word that is not known and has to behave as "unknown" does.
  struct tCase {
    const char* word;
    int status;
    const char* filePath;
    const char* panelStatus;
  } cases[] = {
      {"unknown", cMake3dJob::Unknown, "The current job is in an unknown state.", "error"},
      {"sleeping", cMake3dJob::Unknown, "The current job is in an unknown state.", "error"},
      {"preparing", cMake3dJob::Preparing, "Preparing to start 3D model generation for myboard .", "running"},
      {"running", cMake3dJob::Running, "Generating 3D model for myboard.", "running"},
      {"completed", cMake3dJob::Completed, "/d/myboard.step", "succeed"},
      {"error", cMake3dJob::Failed, "3D model generation for myboard has failed.", "error"},
      {"deleted", cMake3dJob::Deleted, "An unexpected error has occurred.", "error"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    // Both constructor arguments are null, so reading, writing and the panel text have to manage
    // without them.
    cMake3dJob job(nullptr, nullptr);
    // Every case gets a result file and an end time. Only "completed" may show them: a running job
    // with the same members still has a message as its filePath and an empty date.
    QJsonObject object = FileJob("{x}", QLatin1String(c.word), "j-1", "/d/myboard.step");
    object.insert("endTime", "2026-01-02T03:05:00Z");
    job.FromJson(object);
    EXPECT_EQ(job.GetStatus(), c.status);
    const QJsonObject text = QJsonDocument::fromJson(job.GetStatusText()).object();
    EXPECT_EQ(text.value("filePath").toString(), QLatin1String(c.filePath));
    EXPECT_EQ(text.value("status").toString(), QLatin1String(c.panelStatus));
    EXPECT_EQ(text.value("date").toString(),
              c.status == cMake3dJob::Completed ? QStringLiteral("2026-01-02T03:05:00Z") : QString());
    EXPECT_EQ(text.value("id").toString(), QStringLiteral("{x}"));
    // An unknown word is written as "unknown".
    EXPECT_EQ(job.ToJson().value("status").toString(),
              QLatin1String(c.status == cMake3dJob::Unknown ? "unknown" : c.word));
  }
  // Missing members read as empty texts.
  cMake3dJob bare(nullptr, nullptr);
  bare.FromJson(QJsonObject{{"id", "{y}"}});
  EXPECT_EQ(bare.GetStatus(), cMake3dJob::Unknown);
  EXPECT_EQ(bare.GetJobId(), QString());
  // All seven members are written even if the object that was read had only an id, so a reader of
  // the file can count on them.
  EXPECT_EQ(bare.ToJson().keys(),
            (QStringList{"endTime", "fileName", "id", "jobId", "resultFileName", "startTime", "status"}));
}

TEST_F(Make3dJobs, TheNewestJobComesFirstAndDeletedJobsGoFromThePanel)
{
  // The three jobs share one start time, so the order expected below cannot come from the time.
  ASSERT_TRUE(WriteFileBytes(JobsFile(), QJsonDocument(QJsonArray{FileJob("{1}", "completed", "j-a", "/d/a.step"),
                                                                  FileJob("{2}", "error", "j-b"),
                                                                  FileJob("{3}", "deleted", "j-c")})
                                             .toJson()));
  const auto list = NewList();
  QStringList ids;
  for (const QString& text : list->GetStatusTexts())
    ids << QJsonDocument::fromJson(text.toUtf8()).object().value("id").toString();
  // The file's order is {1}, {2}, {3}. Turned round and without the deleted {3}, this leaves {2},
  // {1}.
  EXPECT_EQ(ids, (QStringList{"{2}", "{1}"}));
}

TEST_F(Make3dJobs, ADeletedJobIsWrittenOnceThenDroppedAndItsModelStays)
{
  const QString model = downloads.filePath(QStringLiteral("a.step"));
  ASSERT_TRUE(WriteFileBytes(model, "model"));
  ASSERT_TRUE(WriteFileBytes(JobsFile(), QJsonDocument(QJsonArray{FileJob("{1}", "completed", "j-a", model),
                                                                  FileJob("{2}", "error", "j-b")})
                                             .toJson()));
  // Both lists load the file before the deletion, so the second one holds "{1}" as completed and
  // has to be told otherwise.
  const auto list = NewList();
  const auto other = NewList();
  int changes = 0;
  QObject::connect(list.get(), &cMake3dJobs::JobStatusChanged, [&changes] { ++changes; });
  list->DeleteJob(QStringLiteral("{1}"));
  EXPECT_EQ(changes, 1);
  QJsonArray written = FileJobs();
  // Still two entries. The deleted job is kept for one round as a mark: were it missing at once,
  // another instance could not tell a deletion from a job the file never had.
  ASSERT_EQ(written.size(), 2);
  EXPECT_EQ(written[0].toObject().value("status").toString(), QStringLiteral("deleted"));
  EXPECT_EQ(list->GetStatusTexts().size(), 1);
  EXPECT_TRUE(QFile::exists(model));
  // The other instance learns of it with its next merge, and its next save drops it.
  other->SaveLocked();
  // The save merged the file first, which turned the job to deleted in memory, and then wrote only
  // "{2}". The job itself stays in this list, so FindJob still gives it.
  EXPECT_EQ(other->FindJob(QStringLiteral("{1}"))->GetStatus(), cMake3dJob::Deleted);
  written = FileJobs();
  ASSERT_EQ(written.size(), 1);
  EXPECT_EQ(written[0].toObject().value("id").toString(), QStringLiteral("{2}"));
}

TEST_F(Make3dJobs, TwoInstancesSeeEachOthersJobsAndTheResultIsDownloadedOnce)
{
  QTemporaryDir otherDownloads;
  const auto first = NewList();
  // Shares the jobs folder with the first list but has its own downloads folder, so a model
  // downloaded a second time would show up there.
  cMake3dJobs second(appData.path(), otherDownloads.path());
  SetTestConnectionState(cWebAPI::StateOffline);
  // Called directly so that both lists watch the file before the job starts. The rest of the test
  // depends on it, as nothing else tells the second list of a change.
  first->OnConnectionChanged();
  second.OnConnectionChanged();
  ASSERT_TRUE(first->IsWatching() && second.IsWatching());
  int secondChanges = 0;
  QObject::connect(&second, &cMake3dJobs::JobStatusChanged, [&secondChanges] { ++secondChanges; });

  AnswerPoll("{\"status\": \"running\"}", 200, "application/json");
  cMake3dJob* job = Start(*first);
  ASSERT_TRUE(ProcessEventsUntil([&] { return second.FindJob(job->GetId()) != nullptr; }));
  // Preparing is never seen from outside, since a job is first written once it has its job id.
  EXPECT_EQ(second.FindJob(job->GetId())->GetStatus(), cMake3dJob::Running);
  // A lower bound only, because one write to a file can reach a watcher as more than one notice.
  EXPECT_GE(secondChanges, 1);

  AnswerPoll("model");
  ASSERT_TRUE(ProcessEventsUntil([&] { return second.FindJob(job->GetId())->GetStatus() == cMake3dJob::Completed; }));
  // The second list takes over the path in the first one's downloads folder as it stands in the
  // file.
  EXPECT_EQ(second.FindJob(job->GetId())->GetResultFileName(), job->GetResultFileName());
  // The second one polls its running jobs: the file says the job is done, so nothing is
  // written twice.
  second.PollRunningJobs();
  RunPast(200);
  EXPECT_EQ(QDir(otherDownloads.path()).entryList(QDir::Files), QStringList());
  EXPECT_EQ(QDir(downloads.path()).entryList(QDir::Files), QStringList{"myboard.step"});
  // The watcher keeps following the file after this instance's own writes.
  second.DeleteJob(job->GetId());
  EXPECT_TRUE(ProcessEventsUntil([&] { return first->GetStatusTexts().isEmpty(); }));
}

TEST_F(Make3dJobs, ARunningJobFromTheFileIsPolledAfterTheConnectionChanges)
{
  // In the file before the list is made, the way a job is found that was still running when the
  // program last ended.
  ASSERT_TRUE(WriteFileBytes(JobsFile(), QJsonDocument(QJsonArray{FileJob("{1}", "running")}).toJson()));
  AnswerPoll("model");
  SetTestConnectionState(cWebAPI::StateOffline);
  const auto list = NewList();
  ASSERT_NE(list->FindJob(QStringLiteral("{1}")), nullptr);
  // Twice the poll interval, so a timer started while offline would have shown by now.
  RunPast(100);
  EXPECT_EQ(Polls(), 0);
  SetTestConnectionState(cWebAPI::StateConnected);
  ASSERT_TRUE(ProcessEventsUntil([&] { return list->FindJob(QStringLiteral("{1}"))->GetStatus() == cMake3dJob::Completed; }));
  EXPECT_EQ(Polls(), 1);
  EXPECT_TRUE(list->IsWatching());
  // The connection state is not held by the fixture and TearDown leaves it alone, so the test
  // itself takes it back.
  SetTestConnectionState(cWebAPI::StateOffline);
}

TEST_F(Make3dJobs, UniqueStepNamesCountOnFromTheHighestNumber)
{
  // The new number is one above the highest taken, and gaps are not filled: with "myboard(3).step"
  // there it is 4, not 1. Text in the brackets that is no number counts as zero and leads to
  // "(1)". Files are compared with their case, so "MyBoard.step" takes nothing, whereas a
  // completed job's result blocks a name whatever its case and even if the file is gone.
  struct tCase {
    const char* what;
    QStringList files;
    QStringList completedResults;
    const char* name;
  } cases[] = {
      {"an empty folder", {}, {}, "myboard"},
      {"the plain name taken", {"myboard.step"}, {}, "myboard(1)"},
      {"a gap below the highest", {"myboard.step", "myboard(3).step"}, {}, "myboard(4)"},
      {"other boards and other kinds", {"other.step", "myboard.txt", "myboard(9).stp"}, {}, "myboard"},
      {"a number that is none", {"myboard(x).step"}, {}, "myboard(1)"},
      {"a case that differs", {"MyBoard.step"}, {}, "myboard"},
      {"a completed job's result of the next name", {"myboard.step"}, {"/gone/MYBOARD(1).step"}, "myboard(2)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir folder;
    for (const QString& file : c.files)
      ASSERT_TRUE(WriteFileBytes(folder.filePath(file), "x"));
    QJsonArray file;
    for (const QString& result : c.completedResults)
      file.append(FileJob(QStringLiteral("{%1}").arg(file.size()), "completed", "j", result));
    // Written even when it has no jobs, so that it replaces the file of the case before.
    ASSERT_TRUE(WriteFileBytes(JobsFile(), QJsonDocument(file).toJson()));
    const auto list = NewList();
    // The name comes back without ".step", which the caller has to add.
    EXPECT_EQ(list->MakeUniqueStepName(QStringLiteral("myboard"), folder.path()), QLatin1String(c.name));
  }
}

TEST_F(Make3dJobs, EachAccountHasItsOwnFileAndAnUnreadableFileCountsAsEmpty)
{
  // Each of the two characters becomes an underscore, so the id "a:b*c" gives "a_b_c" in the file
  // name.
  SetTestUserId(QStringLiteral("a:b*c"));
  const auto list = NewList();
  EXPECT_EQ(QFileInfo(list->GetJobsFilePath()).fileName(), QStringLiteral("3d-models-jobs-a_b_c.json"));
  // Broken text raises no error; it reads as no jobs. The save that follows replaces it with a
  // proper empty array, so the broken text is gone for good.
  ASSERT_TRUE(WriteFileBytes(list->GetJobsFilePath(), "{ not an array"));
  list->ReloadLocked();
  EXPECT_TRUE(list->GetJobs().isEmpty());
  list->SaveLocked();
  EXPECT_EQ(ReadFileBytes(list->GetJobsFilePath()), QByteArray("[\n]\n"));
}

} // namespace Make3dJobsTest
