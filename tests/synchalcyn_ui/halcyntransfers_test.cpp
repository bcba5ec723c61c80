// The link's transfers against a fake MCAD web service: the uploads of a push with
// their documents and preview pictures, the translation job followed to its end or
// cancelled, the folders made for new designs, and the pull that brings the mechanical
// side of a design back into the board.
#include "synchalcyn_ui/halcynmodels.h"

#include "../application/window_cleanup.h"
#include "cloud_service_fake.h"
#include "file_contents.h"
#include "file_windows.h"
#include "synchalcyn_ui/kilnornode.h"
#include "mcad_link_files.h"
#include "model/o_circle.h"
#include "model/o_elemen.h"
#include "model/o_hole.h"
#include "model/o_list.h"
#include "model/o_wire.h"
#include "synchalcyn_ui/halcynerrors.h"
#include "wait_until.h"

#include <QDir>
#include <QJsonObject>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace HalcynTransfersTest {

// The fake matches a route without a query against a request that carries one, so most tests
// register the bare path. UpdatePath is answered for PUT, CreatePath for POST and CancelPath for
// DELETE, while status requests are looked up among the GET targets.
const QString UpdatePath = QStringLiteral("/zunt/API/Halcyn/UpdatePCBFromKelvo");
const QString CreatePath = QStringLiteral("/zunt/API/Halcyn/CreatePCBFromKelvo");
const QString StatusPath = QStringLiteral("/zunt/API/Halcyn/TranslationJobStatus");
const QString CancelPath = QStringLiteral("/zunt/API/Halcyn/CancelTranslationJob");
const QString PullPath = QStringLiteral("/zunt/API/Halcyn/CreateKelvoFromPCB");

// The model tests' board, two elements on a plain rectangle as its outline.
QString FixtureText()
{
  return McadLinkFiles::PushableBoardText();
}

// The file names of a multipart upload's parts, in order.
QStringList PartNames(const QByteArray& body)
{
  // The search looks for the exact header text, so a part whose disposition names another
  // parameter before the filename would not be listed. After a match the position stands on the
  // first character of the name: for filename="Kelvo.brd" the closing quote follows 9 bytes later
  // and mid() takes those 9. The next search starts from there, which is past the mark just found,
  // so the loop moves on to the next part.
  QStringList names;
  const QByteArray mark = "Content-Disposition: form-data; filename=\"";
  for (int at = body.indexOf(mark); at >= 0; at = body.indexOf(mark, at)) {
    at += mark.size();
    names << QString::fromUtf8(body.mid(at, body.indexOf('"', at) - at));
  }
  return names;
}

// The last request of the method.
tHttpRecorded LastOf(const tCloudServiceFake& fake, const QByteArray& method)
{
  // Walks back from the newest request, because the fake keeps the requests of the whole test and
  // several cases of one loop send the same method. Without a match a default record comes back,
  // so a comparison on its fields fails in the test instead of reading out of range.
  for (int i = fake.Recorded().size() - 1; i >= 0; --i)
    if (fake.Recorded()[i].method == method)
      return fake.Recorded()[i];
  return tHttpRecorded();
}

QString QueryValue(const QString& target, const char* key)
{
  // FullyDecoded turns %26 back into &, so this shows which value the service would understand but
  // not how it was escaped on the way. Tests that care about the escaping look at the raw target
  // instead. A missing key gives an empty string, the same as a key with an empty value.
  return QUrlQuery(QUrl(target)).queryItemValue(QLatin1String(key), QUrl::FullyDecoded);
}

// What the model's signals brought, counted.
struct tSignals {
  // The lambdas keep a pointer to this record, so it has to stay where it was built; the QObject
  // member also rules out copying it. A model may outlive the record, as in the folder test, where
  // one model is used for five cases with a new record each time.
  explicit tSignals(oHalcynSyncModel* model)
  {
    // Each connection ends with this record.
    QObject* const context = &this->context;
    // The connections hang on the context object, and Qt drops them when it is destroyed. The
    // context is declared as the last member and is therefore destroyed first, before the counters
    // and lists the lambdas write to.
    QObject::connect(model, &oHalcynSyncModel::PushToHalcynStarted, context, [this] { ++started; });
    QObject::connect(model, &oHalcynSyncModel::PushToHalcynFinished, context, [this] { ++finished; });
    QObject::connect(model, &oHalcynSyncModel::PushToHalcynError, context, [this](std::exception_ptr error) {
      pushErrors << Message(error);
    });
    QObject::connect(model, &oHalcynSyncModel::PollPushStatusError, context, [this](std::exception_ptr error) {
      pollErrors << Message(error);
    });
    QObject::connect(model, &oHalcynSyncModel::PullFromHalcynFinished, context, [this] { ++pulled; });
    QObject::connect(model, &oHalcynSyncModel::PullFromHalcynError, context, [this](std::exception_ptr error) {
      pullErrors << Message(error);
    });
    QObject::connect(model, &oHalcynSyncModel::CreateFolderFinished, context, [this] { folders << "finished"; });
    QObject::connect(model, &oHalcynSyncModel::CreateFolderConflictError, context,
                     [this](std::exception_ptr) { folders << "conflict"; });
    QObject::connect(model, &oHalcynSyncModel::CreateFolderError, context,
                     [this](std::exception_ptr, QString message) { folders << message; });
  }
  // Turns an exception into a short text that a table of cases can hold. The two specific types
  // come before std::exception, so that the general handler cannot take them first, and their
  // prefixes show which type arrived. For a failed reply the text carries the number of the
  // QNetworkReply error and not the HTTP status: a 404 answer reads "reply 203", which is
  // ContentNotFoundError.
  static QString Message(std::exception_ptr error)
  {
    try {
      std::rethrow_exception(error);
    } catch (const cTranslationFailedError& failure) {
      return QStringLiteral("translation: ") + QString::fromStdString(failure.what());
    } catch (const cKilnorReplyError& failure) {
      return QStringLiteral("reply %1").arg(failure.GetNetworkError());
    } catch (const std::exception& failure) {
      return QString::fromStdString(failure.what());
    }
  }
  int started = 0;
  int finished = 0;
  int pulled = 0;
  QStringList pushErrors;
  QStringList pollErrors;
  QStringList pullErrors;
  QStringList folders;
  QObject context;
};

class Transfers : public ::testing::Test
{
protected:
  // gtest builds a new fixture for each test, so the file is written into a fresh temporary folder
  // and no test sees a board that another has changed.
  void SetUp() override
  {
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(WriteFileBytes(folder.filePath(QStringLiteral("design.brd")), FixtureText().toUtf8()));
  }
  // Runs while the members are still alive, so the editor windows are closed before the temporary
  // folder with their file and the fake service are destroyed.
  void TearDown() override { CloseEditorWindowsAndPanel(); }

  // The fixture board in an editor window, whose manufacturing preview draws the
  // pictures of the upload.
  oHalcynSyncModel* OpenBoard()
  {
    // The drawing is remembered beside the returned model, because the tests compare the text it
    // writes. A window that did not open leaves drawing null and the model null as well, which the
    // caller has to check.
    cEditorWindow* window = OpenFileEditorWindow(folder.filePath(QStringLiteral("design.brd")));
    drawing = window ? window->GetDrawing() : nullptr;
    return drawing ? drawing->GetBoard()->GetSyncModel() : nullptr;
  }
  // The same board without a window.
  oHalcynSyncModel* LoadBoard(const QString& text = FixtureText())
  {
    // Assigning to loaded replaces the board of an earlier call, so a model taken from that call
    // must not be used afterwards. The loops over cases therefore fetch the model anew in each
    // round and keep their signal record inside the round.
    loaded = McadLinkFiles::Load(text);
    drawing = loaded.drawing.get();
    return drawing ? drawing->GetBoard()->GetSyncModel() : nullptr;
  }
  void AnswerStatus(const QByteArray& body, int status = 200)
  {
    // Answers the status of job-1, the id that the upload answers of these tests hand out. A later
    // call takes the place of the earlier answer, which lets a test move a job from running to
    // completed while the model is polling.
    fake.AddJson(StatusPath + QStringLiteral("?jobId=job-1"), body, status);
  }
  // filter() keeps targets that contain the path, so the requests are found with their jobId query
  // attached. The list grows over the whole test; a loop has to compare with the count it took
  // before.
  QStringList StatusRequests() const { return fake.Targets("GET").filter(StatusPath); }

  // Members are destroyed in reverse order, so the loaded board and its model go before the
  // service they send requests to.
  tCloudServiceFake fake;
  QTemporaryDir folder;
  McadLinkFiles::tLoaded loaded;
  oDrawing* drawing = nullptr;
};

// ---- Push ----

TEST_F(Transfers, APushSendsTheDocumentAndPicturesOfTheLinksKind)
{
  // Two things vary independently: the kind of link decides the document's name, whether the
  // silkscreen pictures go along and whether a feature id is sent, and an open editor window
  // decides whether there are pictures at all. The last case is a 3D link without a window, so its
  // upload consists of the document alone.
  struct tCase {
    const char* what;
    bool pcb3d;
    bool window;
    QString document;
    QStringList pictures;
    const char* sentFeature;
  } cases[] = {
      {"a link to a 3D document", true, true, "Kelvo.pcbxml",
       {"topImage.png", "bottomImage.png", "topSilkscreenImage.png", "bottomSilkscreenImage.png"}, ""},
      {"a feature link", false, true, "Kelvo.brd", {"topImage.png", "bottomImage.png"}, "feat-1"},
      {"no board editor window", true, false, "Kelvo.pcbxml", {}, ""},
  };
  // The job stays at "running", so no end of the translation can change the model while the upload
  // is being examined.
  fake.AddJson(UpdatePath, "{\"jobId\": \"job-1\"}", 200, "PUT");
  AnswerStatus("{\"status\": \"running\"}");
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A window left open by the case before would offer its preview to the next one, and the last
    // case has to run with no editor window at all.
    CloseEditorWindowsAndPanel();
    oHalcynSyncModel* model = c.window ? OpenBoard() : LoadBoard();
    ASSERT_NE(model, nullptr);
    if (c.pcb3d)
      model->SetPcb3dLink("hub-1", "proj-1", "urn:q1", "rev-1");
    else
      model->SetFeatureLink("hub-1", "proj-1", "urn:q1", "feat-1");
    tSignals heard(model);
    // The fake goes on counting through the cases, so the one new upload is measured against the
    // number before the push.
    const int before = fake.Targets("PUT").size();
    // The description holds spaces and an ampersand on purpose: unescaped, the & would end the
    // parameter and cut the text to "second ".
    model->PushToHalcyn(QStringLiteral("second & last"));
    // No events have been processed since the call, so the answer cannot have arrived yet. Until
    // it does, a placeholder stands in for the job id and the push counts as uploading.
    EXPECT_EQ(model->GetPushJobId(), QStringLiteral("waiting_for_job_id"));
    EXPECT_TRUE(model->IsUploading());
    ASSERT_TRUE(ProcessEventsUntil([&] { return heard.started == 1; }));
    EXPECT_EQ(model->GetPushJobId(), QStringLiteral("job-1"));
    EXPECT_FALSE(model->IsUploading());
    // Ends the job before the checks, so that its polls do not run on into the next case. The
    // values compared below, such as the change guid of the push, can still be read after the
    // cancel.
    model->CancelPush();

    ASSERT_EQ(fake.Targets("PUT").size(), before + 1);
    const tHttpRecorded upload = LastOf(fake, "PUT");
    EXPECT_EQ(QueryValue(upload.path, "qx7Urn"), QStringLiteral("urn:q1"));
    EXPECT_EQ(QueryValue(upload.path, "pcbGuid"), QLatin1String(c.sentFeature));
    EXPECT_EQ(QueryValue(upload.path, "changeGuid"), model->GetCurrentBoardHashGuid());
    // Compares the raw target, where the escaping is visible: a space has to travel as %20 and &
    // as %26. endsWith also fixes the description as the last parameter.
    EXPECT_TRUE(upload.path.endsWith(QStringLiteral("&versionDescription=second%20%26%20last"))) << upload.path.toStdString();
    // The comparison covers the order too: the document is the first part and the pictures follow
    // in the order of the case.
    EXPECT_EQ(PartNames(upload.body), QStringList{c.document} + c.pictures);
    EXPECT_EQ(upload.body.count("Content-Type: image/png"), c.pictures.size());
    // With a feature link the board's own text is found in the body as the drawing writes it. A
    // link to a 3D document sends another document, so the same text must be absent there.
    EXPECT_EQ(upload.body.contains(drawing->WriteString().toUtf8()), !c.pcb3d);
    if (c.pcb3d) {
      // The uploaded document already names the new revision, and it is the change guid of this
      // push. That link has no feature, so the guid of the board's feature stays empty.
      EXPECT_TRUE(upload.body.contains("latestrevisionid=\"" + model->GetPushChangeGuid().toUtf8() + "\""));
      EXPECT_EQ(model->GetPcbGuid(), QString());
    }
    for (const QString& picture : c.pictures) {
      // Each picture is a PNG of its own.
      const int at = upload.body.indexOf(picture.toUtf8());
      // Finds the part by its file name, then the blank line that ends its headers. The four bytes
      // of "\r\n\r\n" are skipped, and the next four must be the start of the PNG signature. The
      // hex escape in the literal ends by itself, as P is not a hex digit.
      EXPECT_EQ(upload.body.mid(upload.body.indexOf("\r\n\r\n", at) + 4, 4), QByteArray("\x89PNG")) << picture.toStdString();
    }
  }
}

TEST_F(Transfers, ACompletedJobRecordsThePushedState)
{
  oHalcynSyncModel* model = LoadBoard();
  model->SetPcb3dLink("hub-1", "proj-1", "urn:q1", "rev-1");
  // A short interval lets the polls follow each other quickly; the wait below needs two of them.
  model->SetPushPollInterval(20);
  fake.AddJson(UpdatePath, "{\"jobId\": \"job-1\"}", 200, "PUT");
  AnswerStatus("{\"status\": \"running\"}");
  tSignals heard(model);
  model->PushToHalcyn(QString());
  // A second status request shows that the answer "running" was read and led to another poll,
  // which a single request would not prove.
  ASSERT_TRUE(ProcessEventsUntil([&] { return StatusRequests().size() >= 2; }));
  EXPECT_EQ(heard.finished, 0);
  // Changes the answer under the running job; one of the next polls reads it and ends the push.
  AnswerStatus("{\"status\": \"completed\"}");
  ASSERT_TRUE(ProcessEventsUntil([&] { return heard.finished == 1; }));
  const QByteArray upload = LastOf(fake, "PUT").body;
  // The revision id is made during the push, so the test cannot know it beforehand. It is read out
  // of the uploaded document, and the model must have recorded that same id both as its latest and
  // as its last synced revision.
  const QRegularExpressionMatch revision =
      QRegularExpression(QStringLiteral("latestrevisionid=\"([^\"]+)\"")).match(QString::fromUtf8(upload));
  ASSERT_TRUE(revision.hasMatch());
  EXPECT_EQ(model->GetLatestRevisionId(), revision.captured(1));
  EXPECT_EQ(model->GetLastSyncedRevisionId(), revision.captured(1));
  // The hash kept from the push equals the hash of the board as it stands, so the board counts as
  // unchanged since the push.
  EXPECT_EQ(model->GetLastBoardHashGuid(), model->GetBoardHashGuid());
  EXPECT_FALSE(model->IsPushJobPending());
  // Without a lineage the link stays one to a 3D document, also in the file.
  EXPECT_TRUE(drawing->WriteString().contains(QLatin1String("linktopcb3d=\"true\"")));
  // Matches just the first two digits of the year, which shows that a time was written without
  // tying the test to the clock.
  EXPECT_TRUE(drawing->WriteString().contains(QLatin1String("lastpushedtime=\"20")));
  EXPECT_EQ(heard.pushErrors + heard.pollErrors, QStringList());
  // Counts the polls after the finish and lets time pass: a timer still running would show up as a
  // further request.
  const int polls = StatusRequests().size();
  RunPast(100);
  EXPECT_EQ(StatusRequests().size(), polls);
}

// How the job's status answers end a push.
TEST_F(Transfers, StatusAnswersEndThePushOrKeepItsJob)
{
  // Two questions are kept apart here: which signal reports the trouble, and whether the job stays
  // pending. A status word from the service, known or not, ends the job, although an unknown one
  // is reported as a poll error. A failed request or an answer that is no JSON object says nothing
  // about the job, so it stays pending.
  struct tCase {
    const char* what;
    QByteArray body;
    int status;
    QStringList pushErrors;
    QStringList pollErrors;
    bool pending;
  } cases[] = {
      {"the service's error", "{\"status\": \"error\", \"message\": \"bad copper\"}", 200,
       {"translation: bad copper"}, {}, false},
      {"an unknown word", "{\"status\": \"paused\", \"message\": \"later\"}", 200, {}, {"translation: later"}, false},
      {"a failed status request", "{\"Message\": \"down\"}", 500, {}, {"reply 401"}, true},
      {"no JSON object", "[]", 200, {}, {"Expected JSON"}, true},
  };
  fake.AddJson(UpdatePath, "{\"jobId\": \"job-1\"}", 200, "PUT");
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    oHalcynSyncModel* model = LoadBoard();
    model->SetFeatureLink("hub-1", "proj-1", "urn:q1", "feat-1");
    model->SetPushPollInterval(20);
    // Set before the push, so that the first poll already meets the answer of the case.
    AnswerStatus(c.body, c.status);
    tSignals heard(model);
    const int polls = StatusRequests().size();
    model->PushToHalcyn(QString());
    // Waits for whichever list fills first. Waiting for the expected one alone would turn a
    // wrongly chosen signal into a timeout without showing what came instead.
    ASSERT_TRUE(ProcessEventsUntil([&] { return !heard.pushErrors.isEmpty() || !heard.pollErrors.isEmpty(); }));
    // Leaves room for a second report or another poll, which the comparisons of whole lists and of
    // the request count would then reveal.
    RunPast(100);
    EXPECT_EQ(heard.pushErrors, c.pushErrors);
    EXPECT_EQ(heard.pollErrors, c.pollErrors);
    EXPECT_EQ(model->IsPushJobPending(), c.pending);
    // No further status request in any case.
    EXPECT_EQ(StatusRequests().size(), polls + 1);
  }
}

TEST_F(Transfers, FailedUploadsEndThePushWithTheirReason)
{
  // An answer with status 200 but an empty job id still fails the push, since there would be
  // nothing to poll. The 403 arrives as Qt's ContentAccessDenied, which is 201.
  const struct {
    const char* what;
    QByteArray body;
    int status;
    const char* error;
  } cases[] = {
      {"no job id", "{\"jobId\": \"\"}", 200, "translation: No job id returned"},
      {"refused with a message", "{\"Message\": \"no rights\"}", 403, "reply 201"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fake.AddJson(UpdatePath, c.body, c.status, "PUT");
    oHalcynSyncModel* model = LoadBoard();
    model->SetFeatureLink("hub-1", "proj-1", "urn:q1", "feat-1");
    tSignals heard(model);
    model->PushToHalcyn(QString());
    ASSERT_TRUE(ProcessEventsUntil([&] { return !heard.pushErrors.isEmpty(); }));
    EXPECT_EQ(heard.pushErrors, QStringList{QLatin1String(c.error)});
    // After a failed upload no job remains, and PushToHalcynStarted must not have been sent: that
    // signal belongs to a push that received its job id.
    EXPECT_FALSE(model->IsPushJobPending());
    EXPECT_EQ(heard.started, 0);
  }
}

TEST_F(Transfers, ACancelStopsThePollsAndAnUploadIsAbortedWithoutACancelRequest)
{
  oHalcynSyncModel* model = LoadBoard();
  model->SetFeatureLink("hub-1", "proj-1", "urn:q1", "feat-1");
  model->SetPushPollInterval(20);
  fake.AddJson(UpdatePath, "{\"jobId\": \"job-1\"}", 200, "PUT");
  fake.AddJson(CancelPath + QStringLiteral("?jobId=job-1"), "{}", 200, "DELETE");
  AnswerStatus("{\"status\": \"running\"}");
  tSignals heard(model);
  model->PushToHalcyn(QString());
  // The status request proves that the model has its job id, so the cancel has a job to name to
  // the service.
  ASSERT_TRUE(ProcessEventsUntil([&] { return StatusRequests().size() >= 1; }));
  model->CancelPush();
  // Checked without processing events: the job is dropped by the call itself and does not wait for
  // the answer to the DELETE.
  EXPECT_FALSE(model->IsPushJobPending());
  ASSERT_TRUE(ProcessEventsUntil([&] { return fake.Targets("DELETE").size() == 1; }));
  EXPECT_EQ(fake.Targets("DELETE"), QStringList{CancelPath + QStringLiteral("?jobId=job-1")});
  // A status answer "running" still on its way sends no further request.
  RunPast(200);
  // The count is taken after the first wait, when a poll already under way has been answered, and
  // must hold through the second. At most two requests fit: the one waited for and one that left
  // before the cancel.
  const int polls = StatusRequests().size();
  RunPast(200);
  EXPECT_EQ(StatusRequests().size(), polls);
  EXPECT_LE(polls, 2);
  EXPECT_EQ(heard.pushErrors, QStringList());
  // The link of an update stays.
  EXPECT_EQ(model->GetQx7Urn(), QStringLiteral("urn:q1"));
  EXPECT_EQ(model->GetPcbGuid(), QStringLiteral("feat-1"));

  // An upload that has not been answered yet is aborted and reported once.
  tCloudRoute slow;
  slow.method = "PUT";
  slow.target = UpdatePath;
  slow.body = "{\"jobId\": \"job-2\"}";
  // The delay lies far beyond the length of the test, so the upload is certain to be unanswered
  // when the cancel comes.
  slow.delayMs = 30000;
  fake.AddRoute(slow);
  model->PushToHalcyn(QString());
  // The first push made one PUT, so a count of two means that the slow upload has reached the
  // service and that the cancel meets a request in progress.
  ASSERT_TRUE(ProcessEventsUntil([&] { return fake.Targets("PUT").size() == 2; }));
  model->CancelPush();
  ASSERT_TRUE(ProcessEventsUntil([&] { return !heard.pushErrors.isEmpty(); }));
  RunPast(100);
  // 5 is Qt's OperationCanceledError, the result of aborting the reply. The wait before this line
  // would let a second report of the same abort come in.
  EXPECT_EQ(heard.pushErrors, QStringList{QStringLiteral("reply 5")});
  // Still the one DELETE of the first half: the aborted upload never received a job id, so there
  // is no job to cancel at the service.
  EXPECT_EQ(fake.Targets("DELETE").size(), 1);
  EXPECT_FALSE(model->IsPushJobPending());
}

// A push into a folder links the board with the new design; a cancel takes the link
// back to what it was, of the kind it was.
TEST_F(Transfers, ANewDesignIsLinkedAndACancelRestoresTheLinkBefore)
{
  // Each case sets up a link with its function and names what must be there again after the
  // cancel. The third one matters for the kind of link: a 3D document has no feature id, so
  // restoring the urn alone would not be enough.
  struct tCase {
    const char* what;
    std::function<void(oHalcynSyncModel*)> link;
    QString qx7;
    QString feature;
    bool pcb3d;
  } cases[] = {
      {"an unlinked board", [](oHalcynSyncModel*) {}, "", "", false},
      {"a feature link with its synced change",
       [](oHalcynSyncModel* m) {
         m->SetFeatureLink("hub-0", "proj-0", "urn:old", "feat-0");
         m->SetLastSyncedChangeGuid("chg-0");
       },
       "urn:old", "feat-0", false},
      {"a link to a 3D document", [](oHalcynSyncModel* m) { m->SetPcb3dLink("hub-0", "proj-0", "urn:doc", "rev-0"); },
       "urn:doc", "", true},
  };
  // The answer for a new design brings the urn of the created design together with the job id; the
  // model can link the board as soon as it arrives.
  fake.AddJson(CreatePath, "{\"jobId\": \"job-1\", \"qx7Urn\": \"urn:new\"}", 200, "POST");
  fake.AddJson(CancelPath, "{}", 200, "DELETE");
  AnswerStatus("{\"status\": \"running\"}");
  cKilnorHub hub{QJsonObject{{"id", "hub-9"}}, nullptr};
  auto* project = new cKilnorProject(QJsonObject{{"id", "proj-9"}}, &hub);
  auto* target = new cKilnorFolder(QJsonObject{{"id", "urn:folder-9"}, {"name", "Boards"}}, project);
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    oHalcynSyncModel* model = LoadBoard();
    c.link(model);
    // Taken after the case has set its link, so comparing the whole text later covers the link
    // data in the file, including values without a check of their own such as the synced change.
    const QString before = drawing->WriteString();
    tSignals heard(model);
    model->PushNewDesign(target, QStringLiteral("first"));
    ASSERT_TRUE(ProcessEventsUntil([&] { return heard.started == 1; }));
    const QString upload = fake.Targets("POST").last();
    EXPECT_EQ(QueryValue(upload, "folderUrn"), QStringLiteral("urn:folder-9"));
    EXPECT_EQ(QueryValue(upload, "lineageTitle"), QStringLiteral("t"));
    EXPECT_EQ(QueryValue(upload, "versionDescription"), QStringLiteral("first"));
    EXPECT_EQ(QueryValue(upload, "changeGuid"), model->GetCurrentBoardHashGuid());
    // The id of the new feature is made by the model, so the test checks its form: 36 characters
    // are the 32 digits and 4 hyphens of a UUID without braces. The same id must then appear in
    // the link.
    const QString feature = QueryValue(upload, "pcbGuid");
    EXPECT_EQ(feature.size(), 36);
    // The link is already in place while the job is still running: hub and project come from the
    // parents of the folder, the urn from the answer.
    EXPECT_EQ(model->GetHubUrn(), QStringLiteral("hub-9"));
    EXPECT_EQ(model->GetProjectUrn(), QStringLiteral("proj-9"));
    EXPECT_EQ(model->GetQx7Urn(), QStringLiteral("urn:new"));
    EXPECT_EQ(model->GetPcbGuid(), feature);

    // The checks that follow run without processing events, so the old link has to be back when
    // CancelPush returns.
    model->CancelPush();
    EXPECT_EQ(model->GetQx7Urn(), c.qx7);
    EXPECT_EQ(model->GetPcbGuid(), c.feature);
    EXPECT_EQ(model->IsLinked(), !c.qx7.isEmpty());
    EXPECT_EQ(drawing->WriteString(), before);
    EXPECT_EQ(drawing->WriteString().contains(QLatin1String("linktopcb3d=\"true\"")), c.pcb3d);
  }
  // The folder gone before the answer came: the push fails and links nothing.
  oHalcynSyncModel* model = LoadBoard();
  tSignals heard(model);
  auto* gone = new cKilnorFolder(QJsonObject{{"id", "urn:gone"}}, nullptr);
  model->PushNewDesign(gone, QString());
  // Deleted right after the call and before events are processed, so the answer finds no folder.
  // The service still answers this upload with a job and a urn, which leaves the missing folder as
  // the reason for the failure.
  delete gone;
  ASSERT_TRUE(ProcessEventsUntil([&] { return !heard.pushErrors.isEmpty(); }));
  EXPECT_EQ(heard.pushErrors, QStringList{QStringLiteral("Unexpected missing folder")});
  EXPECT_FALSE(model->IsLinked());
  EXPECT_FALSE(model->IsPushJobPending());
}

TEST_F(Transfers, ABoardWithoutOutlineIsRefusedAndNothingIsSent)
{
  oHalcynSyncModel* model = LoadBoard(McadLinkFiles::BoardFile(QString()));
  model->SetFeatureLink("hub-1", "proj-1", "urn:q1", "feat-1");
  cKilnorFolder target(QJsonObject{{"id", "urn:f"}}, nullptr);
  const QString message = QStringLiteral("Please define a closed board outline in the Dimension layer before pushing to Halcyn.");
  // Both ways of pushing go through the same check. The refusal is an exception thrown by the call
  // itself, not a signal, so the caller has to catch it.
  for (const auto& push : std::vector<std::function<void()>>{[&] { model->PushToHalcyn(QString()); },
                                                             [&] { model->PushNewDesign(&target, QString()); }}) {
    try {
      push();
      // Reached when the push returned normally. An exception of another type is not caught here
      // and would fail the test by itself.
      ADD_FAILURE() << "no cBadBoardError";
    } catch (const cBadBoardError& error) {
      EXPECT_EQ(QString::fromStdString(error.what()), message);
    }
  }
  // Gives a request that was wrongly queued the time to reach the fake before the count is read.
  RunPast(100);
  EXPECT_EQ(fake.Recorded().size(), 0);
  EXPECT_FALSE(model->IsPushJobPending());
}

TEST_F(Transfers, EndingWithoutUploadReportsTheEnd)
{
  oHalcynSyncModel* model = LoadBoard();
  tSignals heard(model);
  int lineage = 0;
  QObject::connect(model, &oHalcynSyncModel::SyncLineageUpdated, [&lineage] { ++lineage; });
  model->EndPushWithoutUpload();
  // No events are processed after the call, so both signals must have been emitted before it
  // returned.
  EXPECT_EQ(heard.finished, 1);
  EXPECT_EQ(lineage, 1);
  EXPECT_EQ(fake.Recorded().size(), 0);
}

TEST_F(Transfers, FolderRequestsTellAConflictAndTheirFailures)
{
  // Besides the conflict, which has a signal of its own, failures arrive as the words of the Qt
  // error: 400 is ProtocolInvalidOperationError and 500 is InternalServerError. The service's own
  // message "m" is not what is passed on. A 404 ends in the same signal as a 201.
  const struct {
    int status;
    const char* outcome;
  } cases[] = {
      {201, "finished"},
      {409, "conflict"},
      {400, "Protocol Invalid Operation Error"},
      {500, "Internal Server Error"},
      {404, "finished"},
  };
  oHalcynSyncModel* model = LoadBoard();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    fake.AddJson(QStringLiteral("/zunt/API/Halcyn/CreateFolder"), "{\"Message\": \"m\"}", c.status, "POST");
    // A new record for each status, so its list starts empty, and the record before no longer
    // listens to the shared model.
    tSignals heard(model);
    model->CreateFolder(QStringLiteral("urn:p:1"), QStringLiteral("a&b=c"), false);
    ASSERT_TRUE(ProcessEventsUntil([&] { return !heard.folders.isEmpty(); }));
    EXPECT_EQ(heard.folders, QStringList{QLatin1String(c.outcome)});
  }
  // Looks at the raw target first: the & and = inside the name have to be escaped, or the name
  // would end at "a". The next line checks that it decodes back to the name that was given.
  EXPECT_TRUE(fake.Targets("POST").first().contains(QStringLiteral("&folderName=a%26b%3Dc&")));
  EXPECT_EQ(QueryValue(fake.Targets("POST").first(), "folderName"), QStringLiteral("a&b=c"));
}

// ---- Pull ----

// The pulled board: the fixture with its text changed.
QByteArray Pulled(const std::function<void(QString&)>& change)
{
  // Works on a new copy of the text, so the changes of one call do not show up in the next.
  QString text = FixtureText();
  change(text);
  return text.toUtf8();
}

void Replace(QString& text, const char* from, const char* to)
{
  // Without this check a change in the fixture text would turn the replacement into nothing, and a
  // test could pass on an unchanged board. The assertion leaves just this helper, not its caller.
  // Where the text is found, every occurrence is replaced.
  ASSERT_TRUE(text.contains(QLatin1String(from))) << from;
  text.replace(QLatin1String(from), QLatin1String(to));
}

// Has to match the fixture to the letter, line breaks included, since it is searched for as one
// piece. It draws the closed rectangle from 0,0 to 50,30.
const char* const OutlineWires = "<wire x1=\"0\" y1=\"0\" x2=\"50\" y2=\"0\" width=\"0\" layer=\"20\"/>\n"
                                 "<wire x1=\"50\" y1=\"0\" x2=\"50\" y2=\"30\" width=\"0\" layer=\"20\"/>\n"
                                 "<wire x1=\"50\" y1=\"30\" x2=\"0\" y2=\"30\" width=\"0\" layer=\"20\"/>\n"
                                 "<wire x1=\"0\" y1=\"30\" x2=\"0\" y2=\"0\" width=\"0\" layer=\"20\"/>\n";

// The plain objects of the board on the layer (-1: the holes) as the file writes them.
QStringList PlainLines(const oDrawing* drawing, int layer)
{
  // Cuts out the plain section first, because packages in the library have holes and lines of
  // their own. The layer is searched with both quotes, so asking for layer 2 would not find layer
  // 20. A polygon gives one line, its opening tag, as its vertices carry no layer.
  QStringList lines;
  const QString text = drawing->WriteString();
  const QString plain = text.mid(text.indexOf(QLatin1String("<plain>")),
                                 text.indexOf(QLatin1String("</plain>")) - text.indexOf(QLatin1String("<plain>")));
  for (const QString& line : plain.split(QLatin1Char('\n')))
    if (layer < 0 ? line.startsWith(QLatin1String("<hole"))
                  : line.contains(QStringLiteral("layer=\"%1\"").arg(layer)) && !line.startsWith(QLatin1String("<hole")))
      lines << line;
  return lines;
}

class Pulls : public Transfers
{
protected:
  // Pulls the body into the loaded board (the fixture with the base change).
  void Pull(const QByteArray& body, const std::function<void(QString&)>& base = [](QString&) {},
            const QByteArray& headers = "x-change-guid: chg-7\r\n")
  {
    model = LoadBoard(QString::fromUtf8(Pulled(base)));
    ASSERT_NE(model, nullptr);
    model->SetFeatureLink("hub-1", "proj-1", "urn:q1", "feat-1");
    tCloudRoute route;
    // The route names the urn and the feature of the link, so an answer also shows that the
    // request asked for the right design.
    route.target = PullPath + QStringLiteral("?qx7Urn=urn:q1&pcbGuid=feat-1");
    route.headers = headers;
    route.body = body;
    fake.AddRoute(route);
    // Made after the new model, as it connects to it; the assignment also ends the record of an
    // earlier pull.
    heard = std::make_unique<tSignals>(model);
    model->PullFromHalcyn();
    EXPECT_TRUE(model->IsPullPending());
    // Success and failure both end the wait, so a pull that fails is shown by the checks of the
    // test and not by a timeout.
    ASSERT_TRUE(ProcessEventsUntil([&] { return heard->pulled + heard->pullErrors.size() > 0; }));
    EXPECT_FALSE(model->IsPullPending());
  }
  oElement* Element(const char* name) const { return drawing->GetBoard()->FindElement(QLatin1String(name)); }

  oHalcynSyncModel* model = nullptr;
  std::unique_ptr<tSignals> heard;
};

TEST_F(Pulls, HolesAreReplacedAsAWhole)
{
  // The service sends no hole at all, so the one on the board has to go. Merging the two files
  // instead would leave it in place.
  Pull(Pulled([](QString& t) { Replace(t, "<hole x=\"3\" y=\"3\" drill=\"3.2\"/>\n", ""); }));
  EXPECT_EQ(heard->pulled, 1);
  EXPECT_EQ(PlainLines(drawing, -1), QStringList());
  // The element's package keeps its own hole.
  EXPECT_TRUE(drawing->WriteString().contains(QLatin1String("<hole x=\"0\" y=\"2.54\" drill=\"1.1\"/>")));

  // Two holes at new places replace the single old one and keep the order of the pulled file. Pull
  // loads the fixture anew, so the result of the first half plays no part.
  Pull(Pulled([](QString& t) {
    Replace(t, "<hole x=\"3\" y=\"3\" drill=\"3.2\"/>", "<hole x=\"4\" y=\"5\" drill=\"2\"/>\n<hole x=\"6\" y=\"7\" drill=\"1\"/>");
  }));
  EXPECT_EQ(PlainLines(drawing, -1),
            (QStringList{"<hole x=\"4\" y=\"5\" drill=\"2\"/>", "<hole x=\"6\" y=\"7\" drill=\"1\"/>"}));
}

// The outline takes the width of the board's first outline wire or circle.
TEST_F(Pulls, TheOutlineObjectsTakeTheWidthOfTheBoardsFirstOutlineWire)
{
  // Puts four objects with different widths, a text and a wire on layer 46 in place of the
  // rectangle. The widths differ so that a later check can tell an object that kept its own from
  // one that took the board's.
  const auto pulledOutline = [](QString& t) {
    Replace(t, OutlineWires,
            "<wire x1=\"0\" y1=\"0\" x2=\"60\" y2=\"0\" width=\"0.3\" layer=\"20\"/>\n"
            "<wire x1=\"60\" y1=\"0\" x2=\"0\" y2=\"0\" width=\"0.5\" layer=\"20\" curve=\"180\"/>\n"
            "<circle x=\"20\" y=\"10\" radius=\"3\" width=\"0.2\" layer=\"20\"/>\n"
            "<polygon width=\"0.4\" layer=\"20\">\n<vertex x=\"1\" y=\"1\"/>\n<vertex x=\"5\" y=\"1\"/>\n"
            "<vertex x=\"5\" y=\"5\"/>\n</polygon>\n"
            "<text x=\"1\" y=\"1\" size=\"1.27\" layer=\"20\">edge</text>\n"
            "<wire x1=\"1\" y1=\"1\" x2=\"2\" y2=\"2\" width=\"0.6\" layer=\"46\"/>\n");
  };
  // The first two cases give the board an outline object with a width, once a wire and once a
  // circle. In the third the layer holds just a text, so there is no width to take over.
  struct tCase {
    const char* what;
    std::function<void(QString&)> base;
    QString width; // empty: the pulled objects keep their own widths
  } cases[] = {
      {"a first wire of 0.1 mm",
       [](QString& t) { Replace(t, "width=\"0\" layer=\"20\"/>", "width=\"0.1\" layer=\"20\"/>"); }, "0.1"},
      {"a first circle of 0.25 mm",
       [](QString& t) {
         Replace(t, OutlineWires, "<circle x=\"25\" y=\"15\" radius=\"20\" width=\"0.25\" layer=\"20\"/>\n");
       },
       "0.25"},
      {"only texts on the outline layer",
       [](QString& t) { Replace(t, OutlineWires, "<text x=\"1\" y=\"1\" size=\"1.27\" layer=\"20\">old</text>\n"); },
       ""},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    Pull(Pulled(pulledOutline), c.base);
    ASSERT_EQ(heard->pulled, 1) << heard->pullErrors.join(QLatin1Char(' ')).toStdString();
    const QStringList outline = PlainLines(drawing, 20);
    // Five lines: wire, arc, circle, the opening tag of the polygon, and the text. The old outline
    // must not be among them.
    ASSERT_EQ(outline.size(), 5) << outline.join(QLatin1Char('\n')).toStdString();
    const QStringList own{"0.3", "0.5", "0.2", "0.4"};
    // Goes through the four objects that have a width. With a base width of 0.1 they must read 0.1
    // throughout, the polygon included; in the text case they keep 0.3, 0.5, 0.2 and 0.4.
    for (int i = 0; i < 4; ++i)
      EXPECT_TRUE(outline[i].contains(QStringLiteral("width=\"%1\"").arg(c.width.isEmpty() ? own[i] : c.width)))
          << outline[i].toStdString();
    EXPECT_TRUE(outline[4].contains(QLatin1String(">edge</text>")));
    EXPECT_EQ(PlainLines(drawing, 46).size(), 1);
    // The milling layer had no width of its own to hand on.
    EXPECT_TRUE(PlainLines(drawing, 46).value(0).contains(QLatin1String("width=\"0.6\"")));
    // Other layers stay.
    EXPECT_EQ(PlainLines(drawing, 21).size(), 3);
  }
}

TEST_F(Pulls, ElementsTakeThePulledPlacementByName)
{
  // R1 is moved to 12,14 first and renamed afterwards, since the first replacement looks for the
  // old name. The pulled file then has an R9 at the new place and no R1, while Q1 keeps its name
  // and moves.
  Pull(Pulled([](QString& t) {
    Replace(t, "<element name=\"R1\" library=\"fix\" package=\"R0805\" value=\"10k\" x=\"10\" y=\"10\"",
            "<element name=\"R1\" library=\"fix\" package=\"R0805\" value=\"10k\" x=\"12\" y=\"14\"");
    Replace(t, "\"R1\"", "\"R9\"");
    Replace(t, "x=\"30\" y=\"10\" smashed=\"yes\" rot=\"R90\"", "x=\"33\" y=\"20\" smashed=\"yes\" rot=\"MR45\"");
  }));
  ASSERT_EQ(heard->pulled, 1) << heard->pullErrors.join(QLatin1Char(' ')).toStdString();
  // The same placement, read from a file directly. Comparing with it spares the test the
  // conversion from the file's numbers to the integer coordinates and to the rotation word. R1 is
  // left unchanged here, so it also gives the place where R1 must have stayed.
  McadLinkFiles::tLoaded reference = McadLinkFiles::Load(QString::fromUtf8(Pulled([](QString& t) {
    Replace(t, "x=\"30\" y=\"10\" smashed=\"yes\" rot=\"R90\"", "x=\"33\" y=\"20\" smashed=\"yes\" rot=\"MR45\"");
  })));
  const oElement* expected = reference.Board()->FindElement(QStringLiteral("Q1"));
  const oElement* moved = Element("Q1");
  int32_t x = 0, y = 0, wantedX = 0, wantedY = 0;
  moved->GetCenter(x, y);
  expected->GetCenter(wantedX, wantedY);
  EXPECT_EQ(x, wantedX);
  EXPECT_EQ(y, wantedY);
  EXPECT_EQ(moved->GetRotation().word, expected->GetRotation().word);
  // A renamed element keeps its place, and the new name is not added.
  Element("R1")->GetCenter(x, y);
  reference.Board()->FindElement(QStringLiteral("R1"))->GetCenter(wantedX, wantedY);
  EXPECT_EQ(x, wantedX);
  EXPECT_EQ(y, wantedY);
  EXPECT_EQ(Element("R9"), nullptr);
}

TEST_F(Pulls, TheChangeGuidAndTimeAreRecordedFromTheReply)
{
  Pull(Pulled([](QString&) {}));
  EXPECT_EQ(model->GetLastSyncedChangeGuid(), QStringLiteral("chg-7"));
  EXPECT_TRUE(model->GetLastPulledTime().isValid());
  // The same pull without the header: no change id is made up for it.
  Pull(Pulled([](QString&) {}), [](QString&) {}, "");
  EXPECT_EQ(model->GetLastSyncedChangeGuid(), QString());
}

TEST_F(Pulls, AnInvalidBodyOrAFailedRequestLeavesTheBoardAsItWas)
{
  // The second body is well-formed and has the root element of a board file, but its drawing holds
  // a library. Being readable is therefore not enough for a pull; there must be a board in it.
  const struct {
    const char* what;
    QByteArray body;
    const char* error;
  } cases[] = {
      {"no board file", "<html>busy</html>", "translation: Received invalid .brd reply from ZUNT"},
      {"a library instead of a board",
       "<?xml version=\"1.0\"?>\n<kelvo version=\"9.6.2\"><drawing><library/></drawing></kelvo>",
       "translation: Received invalid .brd reply from ZUNT"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QString before = QString::fromUtf8(Pulled([](QString&) {}));
    Pull(c.body);
    EXPECT_EQ(heard->pullErrors, QStringList{QLatin1String(c.error)});
    EXPECT_EQ(heard->pulled, 0);
    EXPECT_FALSE(model->GetLastPulledTime().isValid());
    // The four outline wires and the one hole of the fixture are still there, so the body was
    // judged before old objects were removed.
    EXPECT_EQ(PlainLines(drawing, 20).size(), 4);
    EXPECT_EQ(PlainLines(drawing, -1).size(), 1);
  }
  // This route has no query and so answers for the other urn, which the routes set by Pull do not
  // cover. The 404 arrives as Qt's ContentNotFoundError, 203, and is reported as a failed reply
  // instead of an invalid file.
  fake.AddJson(PullPath, "{\"Message\": \"gone\"}", 404);
  oHalcynSyncModel* failed = LoadBoard();
  failed->SetFeatureLink("hub-1", "proj-1", "urn:other", "feat-1");
  tSignals heardFailure(failed);
  failed->PullFromHalcyn();
  ASSERT_TRUE(ProcessEventsUntil([&] { return !heardFailure.pullErrors.isEmpty(); }));
  EXPECT_EQ(heardFailure.pullErrors, QStringList{QStringLiteral("reply 203")});
}

TEST_F(Pulls, AnAbortedPullIsReportedOnceAndChangesNothing)
{
  oHalcynSyncModel* pulling = LoadBoard();
  pulling->SetFeatureLink("hub-1", "proj-1", "urn:q1", "feat-1");
  tCloudRoute slow;
  slow.target = PullPath;
  slow.body = Pulled([](QString&) {});
  // Would be a valid answer, but it is held back far longer than the test runs, so the abort comes
  // while the request is open.
  slow.delayMs = 30000;
  fake.AddRoute(slow);
  tSignals heardAbort(pulling);
  const QString before = drawing->WriteString();
  pulling->PullFromHalcyn();
  // Waits until the service has the request; aborting before that could end a pull that had not
  // been sent yet.
  ASSERT_TRUE(ProcessEventsUntil([&] { return fake.Recorded().size() == 1; }));
  pulling->AbortPull();
  // The pull is no longer pending when AbortPull returns. The wait after it gives the error signal
  // time to come, and a second one time to show itself.
  EXPECT_FALSE(pulling->IsPullPending());
  RunPast(200);
  EXPECT_EQ(heardAbort.pullErrors, QStringList{QStringLiteral("reply 5")});
  EXPECT_FALSE(pulling->GetLastPulledTime().isValid());
  EXPECT_EQ(drawing->WriteString(), before);
}

} // namespace HalcynTransfersTest
