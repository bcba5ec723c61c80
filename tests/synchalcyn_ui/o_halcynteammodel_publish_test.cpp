// Publishing a board and its schematic into a team folder against a fake MCAD web
// service: the upload's parts, the record written from the reply, the job followed to
// its end and the record taken back when the job fails, the published files' status,
// and the folders made for a publish.
#include "synchalcyn_ui/o_halcynteammodel.h"

#include "checks/o_projec.h"
#include "file_contents.h"
#include "cloud_service_fake.h"
#include "commands/undo.h"
#include "editor/drawwindow.h"
#include "message_answers.h"
#include "scoped_environment.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_schema.h"
#include "model/o_wire.h"
#include "synchalcyn_ui/halcynmodels.h"
#include "wait_until.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <vector>

namespace HalcynTeamPublishTest {

const QString PublishPath = QStringLiteral("/zunt/API/Halcyn/PublishToHalcynTeam");
const QString StatusPath = QStringLiteral("/zunt/API/Halcyn/PublishJobStatus");

// Puts the whole publish record into one value, so that a test can tell with a single comparison
// whether anything in it changed. A new member of the record has to be added here too, or the
// tests of restored records will not notice it.
std::vector<QString> Record(const oHalcynTeamModel* model)
{
  return {model->hubUrn,     model->projectUrn,        model->folderUrn, model->urn,
          model->versionUrn, model->camFileUrn,        model->camFileVersionUrn,
          model->publishId,  model->lastPublishedChangeGuid};
}

// A null job id leaves the member out of the reply, while one that is not null is written whatever
// its text. The files keep the order given, which matters because the first match of each kind is
// the one recorded.
QByteArray FilesReply(const QString& jobId, const QList<QStringList>& files)
{
  QJsonArray list;
  for (const QStringList& file : files)
    list.append(QJsonObject{{"name", file.value(0)}, {"urn", file.value(1)}, {"versionUrn", file.value(2)}});
  QJsonObject reply{{"fileUrns", list}};
  if (!jobId.isNull())
    reply.insert(QStringLiteral("jobId"), jobId);
  return QJsonDocument(reply).toJson(QJsonDocument::Compact);
}

// The lineage of a published file as the cloud tells it: its tip version, its change
// fingerprint and whether its content is ready.
QByteArray PublishedLineage(const QString& urn, const QString& title, const QString& folder, const QString& version,
                            const QString& changeGuid, bool available)
{
  // The fingerprint is nested as properties, changeGuid, value. A version whose content is not
  // ready has an empty list of states, not a missing one.
  const QJsonObject versioned{
      {"urn", version},
      {"states", available ? QJsonArray{"CONTENT_AVAILABLE"} : QJsonArray{}},
      {"properties", QJsonObject{{"changeGuid", QJsonObject{{"value", changeGuid}}}}}};
  const QJsonObject reply{{"lineage", QJsonObject{{"urn", urn}, {"title", title}, {"parentFolderUrn", folder}}},
                          {"versionedFile", versioned}};
  return QJsonDocument(reply).toJson(QJsonDocument::Compact);
}

// Turns an error into a text with a prefix for its type, so lists of expected errors can check
// type and content together. The pointer must not be null, as std::rethrow_exception does not
// allow that.
QString Message(std::exception_ptr error)
{
  try {
    std::rethrow_exception(error);
  } catch (const cPublishTranslationFailedError& failure) {
    return QStringLiteral("failed: ") + QString::fromStdString(failure.what());
  } catch (const cKilnorReplyError& failure) {
    // The number is Qt's own error code and not the HTTP status: a 403 gives 201 and a 500 gives
    // 401 in the cases below.
    return QStringLiteral("reply %1").arg(failure.GetNetworkError());
  } catch (const std::exception& failure) {
    // Has to stay the last handler. They are tried in order, and this one takes everything derived
    // from std::exception.
    return QString::fromStdString(failure.what());
  }
}

// What the board model's publish signals brought.
struct tHeard {
  // Errors of the publish and errors of asking for its status come as separate signals and are
  // kept apart, as the tests check which of the two was raised. For folders, all outcomes go into
  // one list, so its single entry also shows that no second signal came.
  explicit tHeard(oHalcynTeamModel* model)
  {
    QObject* const to = &context;
    QObject::connect(model, &oHalcynTeamModel::PublishToHalcynTeamFinished, to, [this] { ++finished; });
    QObject::connect(model, &oHalcynTeamModel::PublishToHalcynTeamError, to,
                     [this](std::exception_ptr error) { publishErrors << Message(error); });
    QObject::connect(model, &oHalcynTeamModel::PollPublishStatusError, to,
                     [this](std::exception_ptr error) { pollErrors << Message(error); });
    QObject::connect(model, &oHalcynTeamModel::CreateFolderFinished, to, [this] { folders << "finished"; });
    QObject::connect(model, &oHalcynTeamModel::CreateFolderConflictError, to,
                     [this](std::exception_ptr) { folders << "conflict"; });
    QObject::connect(model, &oHalcynTeamModel::CreateFolderError, to,
                     [this](std::exception_ptr, QString text) { folders << text; });
  }
  int finished = 0;
  QStringList publishErrors;
  QStringList pollErrors;
  QStringList folders;
  // The receiver of all connections, which end when it is destroyed. The model lives longer than a
  // tHeard made inside a loop, so without it later signals would run lambdas with a dangling this.
  // Being the last member it is destroyed first, before the lists the lambdas write to.
  QObject context;
};

// A board "x" and its schematic in one project, both published before into fold-0.
struct TeamPublish : ::testing::Test {
  // Members are destroyed in reverse order, so the project with its models goes before the fake
  // service they talk to.
  cMessageAnswers answers;
  tCloudServiceFake fake;
  oProject project;
  // The fixture never deletes the two drawings; SetBoard and SetSchematic hand them over to the
  // project.
  oDrawing* board = new oDrawing;
  oDrawing* schematic = new oDrawing;

  TeamPublish()
  {
    board->InitNewDrawing(QStringLiteral("x"), emBoard);
    schematic->InitNewDrawing(QStringLiteral("x"), emSchematic);
    project.SetBoard(board);
    project.SetSchematic(schematic);
    PublishedBefore();
    // Only the board's model gets a short interval, because a publish is started and polled
    // through it even when the schematic alone is sent.
    Board()->SetPublishPollInterval(20);
  }
  // Also called at the start of each round of some tests, to undo what the reply of the round
  // before wrote into the records.
  void PublishedBefore()
  {
    Board()->SetPublishState("hub-0", "proj-0", "fold-0", "urn:b0", "urn:b0:v1", "urn:c0", "urn:c0:v1", "pub-0");
    // Not among the arguments of SetPublishState, so it is set on its own. Made-up values such as
    // this one never equal a computed fingerprint, which lets a test see that the reply replaced
    // them.
    Board()->lastPublishedChangeGuid = QStringLiteral("guid-b0");
    Schematic()->SetPublishState("hub-0", "proj-0", "fold-0", "urn:s0", "urn:s0:v1", "", "", "pub-0");
    Schematic()->lastPublishedChangeGuid = QStringLiteral("guid-s0");
  }
  oHalcynTeamModel* Board() const { return board->GetBoard()->GetTeamModel(); }
  oHalcynTeamModel* Schematic() const { return schematic->GetSchematic()->GetTeamModel(); }
  // The path is given without a query and yet answers requests that carry one. As with the status
  // answers, a later call replaces the earlier answer.
  void AnswerPublish(const QByteArray& body, int status = 200) { fake.AddJson(PublishPath, body, status, "POST"); }
  void AnswerStatus(const QByteArray& body, int status = 200) { fake.AddJson(StatusPath, body, status); }
  QStringList StatusRequests() const { return fake.Targets().filter(StatusPath); }
  tHttpRecorded Upload() const
  {
    // Goes backwards because the requests for status and lineages follow the upload, and tests
    // with several rounds want the latest one. If there was no POST, the caller gets an empty
    // record, on which the checks then fail.
    for (int i = fake.Recorded().size() - 1; i >= 0; --i)
      if (fake.Recorded()[i].method == "POST")
        return fake.Recorded()[i];
    return tHttpRecorded();
  }
  // Waits until the job is no longer pending or polled.
  bool Settle()
  {
    // True after a failure as much as after a success. It is also true before anything was
    // published, so it must be called after Publish, which sets a job id at once.
    return ProcessEventsUntil([this] { return Board()->GetJobId().isEmpty() && !Board()->IsPublishRequestPending(); });
  }
};

TEST_F(TeamPublish, TheUploadCarriesTheChosenDrawingsWithTheirFingerprints)
{
  // Naming no files is enough here, since the test looks at what was sent. The job id is needed
  // for the publish to run to its end.
  AnswerPublish(FilesReply("job-1", {}));
  AnswerStatus("{\"status\": \"completed\"}");
  // The parts are bits: 1 is the board, 2 the schematic, so 3 is both. With 0 a request still goes
  // out, only without any part.
  struct tCase {
    int parts;
    QStringList dispositions;
  } cases[] = {
      {3, {"form-data; filename=\"x.brd\";changeGuid=\"%1\"", "form-data; filename=\"x.sch\";changeGuid=\"%2\""}},
      {1, {"form-data; filename=\"x.brd\";changeGuid=\"%1\""}},
      {2, {"form-data; filename=\"x.sch\";changeGuid=\"%2\""}},
      {0, {}},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.parts);
    // As sent: the reply rewrites the records.
    const QByteArray boardText = board->WriteString().toUtf8();
    const QByteArray schematicText = schematic->WriteString().toUtf8();
    Board()->Publish(nullptr, QStringLiteral("first & last"), c.parts, QString());
    // A placeholder until the reply brings the real id. It keeps the job id from being empty while
    // the upload is under way, so the model counts as busy from the moment Publish returns.
    EXPECT_EQ(Board()->GetJobId(), QStringLiteral("waiting_for_job_id"));
    EXPECT_FALSE(Board()->IsPollingJob()) << "the upload is pending";
    ASSERT_TRUE(Settle());
    const tHttpRecorded upload = Upload();
    EXPECT_EQ(QUrlQuery(QUrl(upload.path)).queryItemValue("folderUrn"), QStringLiteral("fold-0"));
    // The ampersand has to be sent as %26. A bare one would start a new query item and cut the
    // description off after "first".
    EXPECT_TRUE(upload.path.endsWith(QStringLiteral("&versionDescription=first%20%26%20last")))
        << upload.path.toStdString();
    QStringList sent;
    const QByteArray mark = "Content-Disposition: ";
    // Takes the rest of the line after each mark. The mark is 21 characters long, so with a header
    // at 100 and its line break at 160 the text starts at 121 and is 160 - 100 - 21 = 39 long.
    // Searching on from at + 1 finds the next header.
    for (int at = upload.body.indexOf(mark); at >= 0; at = upload.body.indexOf(mark, at + 1))
      sent << QString::fromUtf8(upload.body.mid(at + mark.size(), upload.body.indexOf("\r\n", at) - at - mark.size()));
    QStringList expected;
    for (const QString& disposition : c.dispositions)
      expected << QString(disposition).replace("%1", Board()->ComputeChangeGuid()).replace("%2", Schematic()->ComputeChangeGuid());
    // Comparing the lists also fixes the order, the board before the schematic, and rules out
    // further parts.
    EXPECT_EQ(sent, expected);
    EXPECT_EQ(upload.body.count("Content-Type: application/xml"), c.dispositions.size());
    // The comparison goes both ways: a drawing that was not chosen must not be in the body at all.
    EXPECT_EQ(upload.body.contains(boardText), (c.parts & 1) != 0);
    EXPECT_EQ(upload.body.contains(schematicText), (c.parts & 2) != 0);
  }
}

// A drawing's name goes into the upload's part header as a quoted string: its quotes and
// backslashes escaped, its line breaks replaced, so that it can neither end the file
// name nor add parameters or header lines of its own.
TEST_F(TeamPublish, ANameWithQuotesKeepsTheDispositionWellFormed)
{
  // A quote and a backslash each get a backslash in front. The carriage return and the line feed
  // each become one underscore, so "two", the break and "X-Extra" come out as "two__X-Extra" on a
  // single line.
  const struct {
    const char* name;
    const char* quoted;
  } cases[] = {
      {"my \"best\" board", "\"my \\\"best\\\" board.brd\""},
      {"back\\slash", "\"back\\\\slash.brd\""},
      {"two\r\nX-Extra: lines", "\"two__X-Extra: lines.brd\""},
  };
  AnswerPublish(FilesReply("job-1", {}));
  AnswerStatus("{\"status\": \"completed\"}");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each name gets a board and a project of its own, so the new model needs its poll interval
    // and its folder set here; those of the fixture do not reach it.
    oProject other;
    oDrawing* quoted = new oDrawing;
    quoted->InitNewDrawing(QString::fromUtf8(c.name), emBoard);
    other.SetBoard(quoted);
    oHalcynTeamModel* model = quoted->GetBoard()->GetTeamModel();
    model->SetPublishPollInterval(20);
    model->SetPublishState("hub-0", "proj-0", "fold-0", "urn:b0", "urn:b0:v1", "", "", "pub-0");
    model->Publish(nullptr, QStringLiteral("d"), 1, QString());
    ASSERT_TRUE(ProcessEventsUntil([&] { return model->GetJobId().isEmpty() && !model->IsPublishRequestPending(); }));
    const QByteArray body = Upload().body;
    const QByteArray mark = "Content-Disposition: ";
    const int at = body.indexOf(mark);
    // Without this the positions below would be worked out from -1.
    ASSERT_GE(at, 0);
    const QByteArray line = body.mid(at + mark.size(), body.indexOf("\r\n", at) - at - mark.size());
    EXPECT_EQ(line.toStdString(), ("form-data; filename=" + QByteArray(c.quoted) + ";changeGuid=\"" +
                                   model->ComputeChangeGuid().toUtf8() + "\"").toStdString());
    // The part's headers end where they should: the next line is its content type.
    EXPECT_TRUE(body.mid(at + mark.size() + line.size()).startsWith("\r\nContent-Type: application/xml\r\n\r\n"));
    // The words of the name are still in the body, after the underscores. Only a line that starts
    // with them would be a header, and that is what must not be there.
    EXPECT_FALSE(body.contains("\r\nX-Extra"));
  }
}

TEST_F(TeamPublish, WithoutAFolderNothingIsSent)
{
  // Clears the folder together with the rest of the record.
  Board()->Clear();
  try {
    // The exception leaves Publish itself and does not come as an error signal, so a caller has to
    // be ready to catch it.
    Board()->Publish(nullptr, QString(), 3, QString());
    ADD_FAILURE() << "published without a folder";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "Unexpected missing folder");
  }
  // The job id must be empty again or still, or the model would count as busy with a publish that
  // never started.
  EXPECT_TRUE(Board()->GetJobId().isEmpty());
  // Gives a request that might have been queued the time to go out before the check that there is
  // none.
  RunPast(50);
  EXPECT_TRUE(fake.Recorded().isEmpty());
}

// What the publish reply writes into the records of the board and its schematic.
TEST_F(TeamPublish, TheReplyRecordsTheFirstFileOfEachKind)
{
  const std::vector<QString> boardBefore = Record(Board());
  const std::vector<QString> schematicBefore = Record(Schematic());
  const QStringList brd1{"x.brd", "urn:b1", "urn:b1:v1"};
  const QStringList brd2{"y.brd", "urn:b2", "urn:b2:v1"};
  const QStringList sch{"x.sch", "urn:s1", "urn:s1:v1"};
  const QStringList cam{"x.cam.zip", "urn:c1", "urn:c1:v1"};
  // Comes first in the reply of the first case, yet "urn:b1" is recorded. The file extension is
  // thus compared with its case, and among the matching files the earlier "x.brd" wins over
  // "y.brd".
  const QStringList upper{"X.BRD", "urn:B", "urn:B:v1"};
  // Only chosen parts are recorded: the board alone leaves the schematic's record as it was,
  // although the reply names both. A reply without an archive keeps the archive of the publish
  // before. The archive published alone, part 8, changes neither record. A reply without a usable
  // job id counts as a failed publish and writes nothing, even if it names files.
  struct tCase {
    const char* what;
    int parts;
    QByteArray reply;
    int status;
    QStringList errors;
    QStringList board;     // urn, version, CAM urn, CAM version; empty: unchanged
    QStringList schematic; // urn, version; empty: unchanged
  } cases[] = {
      {"all three", 3, FilesReply("job-1", {upper, brd1, sch, brd2, cam}), 200, {},
       {"urn:b1", "urn:b1:v1", "urn:c1", "urn:c1:v1"}, {"urn:s1", "urn:s1:v1"}},
      {"no archive named", 3, FilesReply("job-1", {brd1, sch}), 200, {},
       {"urn:b1", "urn:b1:v1", "urn:c0", "urn:c0:v1"}, {"urn:s1", "urn:s1:v1"}},
      {"the board alone", 1, FilesReply("job-1", {brd1, sch}), 200, {}, {"urn:b1", "urn:b1:v1", "urn:c0", "urn:c0:v1"}, {}},
      {"the archive alone", 8, FilesReply("job-1", {cam}), 200, {}, {}, {}},
      {"no job id", 3, FilesReply(QString(), {brd1, sch}), 200, {"failed: No job id returned"}, {}, {}},
      {"an empty job id", 3, FilesReply("", {brd1, sch}), 200, {"failed: No job id returned"}, {}, {}},
      {"refused", 3, "{\"Message\": \"no rights\"}", 403, {"reply 201"}, {}, {}},
      {"not an object", 3, "[]", 200, {"Expected JSON"}, {}, {}},
  };
  AnswerStatus("{\"status\": \"completed\"}");
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Has to come before the publish, since the unchanged records are compared with the ones taken
    // at the top of the test.
    PublishedBefore();
    AnswerPublish(c.reply, c.status);
    tHeard heard(Board());
    // The fake keeps all requests of the test, so the case is judged by the increase: one status
    // request after a good reply, none after a refused one.
    const int polls = StatusRequests().size();
    Board()->Publish(nullptr, QString(), c.parts, QString());
    ASSERT_TRUE(Settle());
    EXPECT_EQ(heard.publishErrors, c.errors);
    EXPECT_EQ(heard.finished, c.errors.isEmpty() ? 1 : 0);
    EXPECT_EQ(StatusRequests().size(), polls + (c.errors.isEmpty() ? 1 : 0));
    if (c.board.isEmpty()) {
      EXPECT_EQ(Record(Board()), boardBefore);
    } else {
      EXPECT_EQ((QStringList{Board()->urn, Board()->versionUrn, Board()->camFileUrn, Board()->camFileVersionUrn}),
                c.board);
      EXPECT_EQ(Board()->folderUrn, QStringLiteral("fold-0"));
      // A new UUID without braces, 32 hex digits and 4 hyphens, in place of the old "pub-0".
      EXPECT_EQ(Board()->publishId.size(), 36);
      EXPECT_EQ(Board()->lastPublishedChangeGuid, Board()->ComputeChangeGuid());
    }
    if (c.schematic.isEmpty()) {
      EXPECT_EQ(Record(Schematic()), schematicBefore);
    } else {
      // The archive belongs to the board's record only, so the schematic's stays empty even when
      // the reply names one.
      EXPECT_EQ((QStringList{Schematic()->urn, Schematic()->versionUrn, Schematic()->camFileUrn}),
                c.schematic + QStringList{QString()});
      EXPECT_EQ(Schematic()->publishId, Board()->publishId) << "one publish id for both";
      EXPECT_EQ(Schematic()->lastPublishedChangeGuid, Schematic()->ComputeChangeGuid());
    }
  }
}

// How the job's status answers end a publish, and which records a failure takes back.
TEST_F(TeamPublish, StatusAnswersEndTheJobAndFailuresPutTheRecordsBack)
{
  // The word "error" is the service's verdict and comes as a publish error. An unknown word, a
  // failed request and an unreadable answer mean that the outcome could not be learned and come as
  // poll errors. Both kinds end the job and take the records back.
  struct tCase {
    const char* what;
    int parts;
    QByteArray status;
    int code;
    QStringList publishErrors;
    QStringList pollErrors;
    bool boardRestored;
    bool schematicRestored;
  } cases[] = {
      {"completed", 3, "{\"status\": \"completed\"}", 200, {}, {}, false, false},
      {"the service's error", 3, "{\"status\": \"error\", \"message\": \"bad copper\"}", 200, {"failed: bad copper"}, {},
       true, true},
      {"an unknown word", 3, "{\"status\": \"paused\", \"message\": \"later\"}", 200, {}, {"failed: later"}, true, true},
      {"a failed status request", 3, "{\"Message\": \"down\"}", 500, {}, {"reply 401"}, true, true},
      {"no JSON object", 3, "[]", 200, {}, {"Expected JSON"}, true, true},
      {"the schematic alone fails", 2, "{\"status\": \"error\", \"message\": \"no\"}", 200, {"failed: no"}, {}, false,
       true},
      {"the archive alone fails", 8, "{\"status\": \"error\", \"message\": \"no\"}", 200, {"failed: no"}, {}, false,
       false},
  };
  AnswerPublish(FilesReply("job-1", {{"x.brd", "urn:b1", "urn:b1:v1"}, {"x.sch", "urn:s1", "urn:s1:v1"}}));
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    PublishedBefore();
    const std::vector<QString> boardBefore = Record(Board());
    const std::vector<QString> schematicBefore = Record(Schematic());
    AnswerStatus(c.status, c.code);
    tHeard heard(Board());
    const int polls = StatusRequests().size();
    // The reply writes the new records before the first status answer arrives, so a failure finds
    // them changed and has to restore them.
    Board()->Publish(nullptr, QString(), c.parts, QString());
    ASSERT_TRUE(Settle());
    // Five poll intervals, long enough for a poll that was wrongly scheduled after the end to show
    // up in the count.
    RunPast(100);
    EXPECT_EQ(heard.publishErrors, c.publishErrors);
    EXPECT_EQ(heard.pollErrors, c.pollErrors);
    EXPECT_EQ(StatusRequests().size(), polls + 1) << "no further status request";
    // A record also equals its old state when its part was not published at all. With parts 2 the
    // board's bit is clear, so !(2 & 1) is true and it has to be unchanged, although boardRestored
    // is false. With parts 3 and "completed" both sides are false, so the record has to differ.
    EXPECT_EQ(Record(Board()) == boardBefore, c.boardRestored || !(c.parts & 1));
    EXPECT_EQ(Record(Schematic()) == schematicBefore, c.schematicRestored || !(c.parts & 2));
  }
}

TEST_F(TeamPublish, ARunningJobIsPolledUntilItCompletesAndBothLineagesAreFetched)
{
  AnswerPublish(FilesReply("job-7", {{"x.brd", "urn:b1", "urn:b1:v1"}, {"x.sch", "urn:s1", "urn:s1:v1"}}));
  AnswerStatus("{\"status\": \"running\"}");
  tHeard heard(Board());
  Board()->Publish(nullptr, QString(), 3, QString());
  // The second request shows that the first "running" led to another poll.
  ASSERT_TRUE(ProcessEventsUntil([&] { return StatusRequests().size() >= 2; }));
  EXPECT_TRUE(Board()->IsPollingJob());
  EXPECT_EQ(heard.finished, 0);
  // Changed while the job is being polled, so the next request brings the end: two answered
  // "running" and a third "completed", which makes the 3 expected below.
  AnswerStatus("{\"status\": \"completed\"}");
  ASSERT_TRUE(ProcessEventsUntil([&] { return heard.finished == 1; }));
  EXPECT_FALSE(Board()->IsPollingJob());
  EXPECT_EQ(StatusRequests().size(), 3);
  // The job id of the reply is what the status is asked for, not the placeholder from the time of
  // the upload.
  EXPECT_EQ(StatusRequests().first(), StatusPath + QStringLiteral("?jobId=job-7"));
  // The records' lineages: once after the reply and once at the end, for each model.
  ASSERT_TRUE(ProcessEventsUntil([&] {
    return fake.Targets().filter(QStringLiteral("urn:b1")).size() >= 2 &&
           fake.Targets().filter(QStringLiteral("urn:s1")).size() >= 2;
  }));
  RunPast(100);
  EXPECT_EQ(StatusRequests().size(), 3) << "no poll after the end";
  EXPECT_EQ(heard.publishErrors + heard.pollErrors, QStringList());
}

TEST_F(TeamPublish, ThePublishStatusFollowsEditsAndTheirUndo)
{
  cDrawWindow window;
  // The edit and its undo further down go through the window's undo handler, so the board has to
  // be shown in a window.
  window.SetDrawing(board);
  const QString folder = QStringLiteral("fold-0");
  const QString current = Board()->ComputeChangeGuid();
  // The record already names a published file, but the status needs the lineage from the cloud,
  // and none has been fetched so far.
  EXPECT_EQ(Board()->GetPublishStatus(), oHalcynTeamModel::NothingPublished);
  // The record says "urn:b0:v1" throughout. Up to date takes all of it together: the same version
  // in the cloud, the same fingerprint as the drawing has now, and content that is ready. Each of
  // the other cases changes one of the three.
  struct tCase {
    const char* what;
    QString version;
    QString changeGuid;
    bool available;
    int status;
  } cases[] = {
      {"as published", "urn:b0:v1", current, true, oHalcynTeamModel::PublishUpToDate},
      {"still processed", "urn:b0:v1", current, false, oHalcynTeamModel::PublishProcessing},
      {"another fingerprint", "urn:b0:v1", "guid-other", true, oHalcynTeamModel::PublishOutOfDate},
      {"a newer version", "urn:b0:v2", current, true, oHalcynTeamModel::PublishOutOfDate},
  };
  fake.AddJson(tCloudServiceFake::LineagePath("urn:c0"),
               PublishedLineage("urn:c0", "x.cam.zip", folder, "urn:c0:v1", QString(), true));
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    fake.AddJson(tCloudServiceFake::LineagePath("urn:b0"),
                 PublishedLineage("urn:b0", "x.brd", folder, c.version, c.changeGuid, c.available));
    // Without dropping the objects of the case before, the wait below would be over at once and
    // the status would be judged by the old answers.
    Board()->DropCloudObjects();
    Board()->RefreshPublishLineage();
    // Waits for the archive as well as the board, because the status depends on both.
    ASSERT_TRUE(ProcessEventsUntil([&] { return Board()->GetPublishedItem() && Board()->GetCamItem(); }));
    EXPECT_EQ(Board()->GetPublishStatus(), c.status);
  }

  fake.AddJson(tCloudServiceFake::LineagePath("urn:b0"),
               PublishedLineage("urn:b0", "x.brd", folder, "urn:b0:v1", current, true));
  // The board matches in every respect now. Only the archive has moved on, to v3 against the
  // recorded v1, and that alone makes the publish out of date.
  fake.AddJson(tCloudServiceFake::LineagePath("urn:c0"),
               PublishedLineage("urn:c0", "x.cam.zip", folder, "urn:c0:v3", QString(), true));
  Board()->DropCloudObjects();
  Board()->RefreshPublishLineage();
  ASSERT_TRUE(ProcessEventsUntil([&] { return Board()->GetPublishedItem() && Board()->GetCamItem(); }));
  EXPECT_EQ(Board()->GetPublishStatus(), oHalcynTeamModel::PublishOutOfDate) << "a newer archive";

  fake.AddJson(tCloudServiceFake::LineagePath("urn:c0"),
               PublishedLineage("urn:c0", "x.cam.zip", folder, "urn:c0:v1", QString(), true));
  Board()->DropCloudObjects();
  Board()->RefreshPublishLineage();
  ASSERT_TRUE(ProcessEventsUntil([&] { return Board()->GetPublishedItem() && Board()->GetCamItem(); }));
  ASSERT_EQ(Board()->GetPublishStatus(), oHalcynTeamModel::PublishUpToDate);
  cUndoHandler& log = window.GetUndoHandler();
  oHalcynSyncModel* sync = board->GetBoard()->GetSyncModel();
  // The change has to lie inside an undo step, or Undo would have nothing to take back.
  log.BeginStep(QStringLiteral("link"), false);
  board->ModifyObject(sync, [sync] { sync->SetFeatureLink("h", "p", "urn:q", "f"); });
  log.EndStep(false);
  // Nothing is fetched again between the edit, the undo and the checks. The status follows the
  // drawing's current fingerprint, compared with the lineage already at hand.
  EXPECT_EQ(Board()->GetPublishStatus(), oHalcynTeamModel::PublishOutOfDate) << "edited";
  log.Undo(false);
  // The undo gives the drawing its old content and with it the old fingerprint. A mere note that
  // the drawing was edited would not come back to up to date.
  EXPECT_EQ(Board()->GetPublishStatus(), oHalcynTeamModel::PublishUpToDate) << "undone";
  // The window is a local and goes before the project that holds the board, so it lets go of the
  // board first.
  window.SetDrawing(nullptr);
}

TEST_F(TeamPublish, FolderCreationsEndByTheirCode)
{
  // A conflict has its own signal, so that a caller can tell a name already taken from other
  // failures. The text of the 500 is the standard phrase for that status and not the "m" of the
  // body. A 404 is reported as finished.
  struct tCase {
    int status;
    QString outcome;
  } cases[] = {
      {200, "finished"},
      {409, "conflict"},
      {500, "Internal Server Error"},
      {404, "finished"},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.status);
    fake.AddJson(tCloudServiceFake::CreateFolderPath(), "{\"Message\": \"m\"}", c.status, "POST");
    tHeard heard(Board());
    // The flag is true in the first case only, so that both of its values are seen in the query.
    Board()->CreateFolder(QStringLiteral("urn:parent"), QStringLiteral("a&b=c"), c.status == 200);
    ASSERT_TRUE(ProcessEventsUntil([&] { return !heard.folders.isEmpty(); }));
    EXPECT_EQ(heard.folders, QStringList{c.outcome});
    const QUrlQuery query(QUrl(Upload().path));
    // The name holds both characters that divide a query. Sent as it is, it would read as
    // folderName "a" and a second item "b" with the value "c".
    EXPECT_EQ(query.queryItemValue("folderName", QUrl::FullyDecoded), QStringLiteral("a&b=c"));
    EXPECT_EQ(query.queryItemValue("createProject"), c.status == 200 ? QStringLiteral("true") : QStringLiteral("false"));
  }
}

// ---- The CAM archive ----

// A job of two Gerber outputs, each into a folder of its own below the output folder.
QByteArray TwoOutputJob()
{
  // The template is compiled into the program as a resource. If it cannot be opened the job comes
  // back empty, which the archive test asserts against first.
  QFile templateFile(QStringLiteral(":/cam/job_templates/template_2_layer.cam"));
  if (!templateFile.open(QIODevice::ReadOnly))
    return QByteArray();
  QJsonObject job = QJsonDocument::fromJson(templateFile.readAll()).object();
  // The template's first output serves as the pattern for both new ones, so each of them has all
  // the settings an output needs and only the differences are set below.
  const QJsonObject gerber = job.value(QLatin1String("outputs")).toArray().first().toObject();
  QJsonArray outputs;
  const char* const prefixes[] = {"CAMOutputs/GerberFiles", "CAMOutputs/Outline/Milling"};
  for (int i = 0; i < 2; ++i) {
    QJsonObject output = gerber;
    output.insert(QStringLiteral("filename_prefix"), QLatin1String(prefixes[i]));
    // Switched off because the job file would be one more entry in the archive, where exactly two
    // are expected.
    output.insert(QStringLiteral("generate_job_file"), false);
    // Takes the entries 0 and 2 of the pattern's own list, for i of 0 and 1. They are the ones
    // that give copper_top.gbr and profile.gbr.
    output.insert(QStringLiteral("outputs"), QJsonArray{gerber.value(QLatin1String("outputs")).toArray().at(i * 2)});
    outputs.append(output);
  }
  job.insert(QStringLiteral("outputs"), outputs);
  return QJsonDocument(job).toJson();
}

// The body of the upload's part of that file name; empty when there is none.
QByteArray PartBody(const QByteArray& upload, const QByteArray& fileName)
{
  const int at = upload.indexOf("filename=\"" + fileName + "\"");
  if (at < 0)
    return QByteArray();
  // The blank line ends the part's headers; its four characters are skipped. With the blank line
  // at 200 and the next boundary's line break at 504, the body is the 300 bytes from 204 on.
  const int start = upload.indexOf("\r\n\r\n", at) + 4;
  return upload.mid(start, upload.indexOf("\r\n--", start) - start);
}

// A board "x" saved in a folder of its own, its temporary files going to another.
struct TeamArchive : ::testing::Test {
  cMessageAnswers answers;
  tCloudServiceFake fake;
  QTemporaryDir folder;
  // Has to be declared before temporaryFolder, whose initializer takes the path from it. Pointing
  // TMPDIR at a folder of the test's own makes it possible to check that nothing was left there.
  QTemporaryDir temporary;
  cScopedEnvironment temporaryFolder{"TMPDIR", temporary.path()};
  oDrawing board;

  TeamArchive()
  {
    board.InitNewDrawing(QStringLiteral("x"), emBoard);
    QString error;
    // The archive is made from the file on disk, so the board has to be saved before a publish. An
    // EXPECT is used since the fatal ASSERT macros return from the function and cannot be used in
    // a constructor.
    EXPECT_TRUE(board.Save(folder.filePath(QStringLiteral("x.brd")), true, false, error, false, false))
        << error.toStdString();
    Model()->SetPublishState("hub-0", "proj-0", "fold-0", "urn:b0", "urn:b0:v1", "", "", "pub-0");
    // Without a job id the publish ends with the reply and no status is polled. That suits these
    // tests, which only look at what was uploaded.
    fake.AddJson(PublishPath, FilesReply(QString(), {}), 200, "POST");
  }
  oHalcynTeamModel* Model() { return board.GetBoard()->GetTeamModel(); }
  // Overwrites the job of an earlier call, so only the latest path returned is of use.
  QString Job(const QByteArray& content)
  {
    const QString path = folder.filePath(QStringLiteral("job.cam"));
    EXPECT_TRUE(WriteFileBytes(path, content));
    return path;
  }
  // The archive sent with a publish of the manufacturing files alone.
  QByteArray PublishArchive(const QString& jobPath)
  {
    // Taken before the publish, it is also the index of the request that comes next.
    const int before = fake.Recorded().size();
    Model()->Publish(nullptr, QString(), oHalcynTeamModel::PublishCamArchive, jobPath);
    // Both conditions are needed: the fake may have the request on record before the model has
    // dealt with the reply, and a second publish must not start before the job id is empty.
    EXPECT_TRUE(ProcessEventsUntil(
        [this, before] { return fake.Recorded().size() > before && Model()->GetJobId().isEmpty(); }));
    // One request and no more: the upload, with neither a status request nor one for a lineage
    // after it.
    EXPECT_EQ(fake.Recorded().size(), before + 1);
    const QByteArray upload = fake.Recorded().value(before).body;
    EXPECT_FALSE(upload.contains("filename=\"x.brd\"")) << "the archive alone";
    // Empty if the upload has no archive, which is how the test of failing jobs sees that the
    // publish went out without it.
    return PartBody(upload, "x.cam.zip");
  }
};

TEST_F(TeamArchive, TheJobsFilesGoOutAsOneArchiveOfTheirFolders)
{
  const QByteArray job = TwoOutputJob();
  ASSERT_FALSE(job.isEmpty());
  const QByteArray archive = PublishArchive(Job(job));
  EXPECT_EQ(answers.Texts(), QStringList());
  ASSERT_FALSE(archive.isEmpty());
  EXPECT_TRUE(fake.Recorded().value(0).body.contains(
      "form-data; filename=\"x.cam.zip\"\r\nContent-Type: application/zip\r\n"));
  // The archive is checked with the system's unzip and not with the program's own code, so the
  // tool has to be installed where the tests run. Its option -Z1 lists the bare names, one to a
  // line.
  const QString zip = folder.filePath(QStringLiteral("sent.zip"));
  ASSERT_TRUE(WriteFileBytes(zip, archive));
  QProcess unzip;
  unzip.start(QStringLiteral("unzip"), {QStringLiteral("-Z1"), zip});
  ASSERT_TRUE(unzip.waitForFinished(60000));
  EXPECT_EQ(unzip.exitCode(), 0) << unzip.readAllStandardError().toStdString();
  QStringList names = QString::fromUtf8(unzip.readAllStandardOutput()).split('\n', QString::SkipEmptyParts);
  // The order of the entries inside the archive is left open; only their names and folders count.
  names.sort();
  EXPECT_EQ(names, (QStringList{"CAMOutputs/GerberFiles/copper_top.gbr", "CAMOutputs/Outline/Milling/profile.gbr"}));
  // Looks into the folder that TMPDIR names, where the job's output and the archive would have
  // been left.
  EXPECT_TRUE(QDir(temporary.path()).isEmpty()) << "no temporary files left";
}

TEST_F(TeamArchive, AJobThatCannotRunIsToldAndThePublishGoesWithoutTheArchive)
{
  // The three jobs fail at different stages: text that cannot be parsed, a job whose settings are
  // not accepted, and a good job without a board to run on. The case that removes the board has to
  // stay last, as the file is not put back.
  struct tCase {
    const char* what;
    QByteArray job;
    bool removeBoard;
  } cases[] = {
      {"not JSON", "outputs: none", false},
      {"no CAM job", "{\"type\": \"Kelvo CAM job\", \"units\": \"furlong\", \"outputs\": []}", false},
      {"no board file", TwoOutputJob(), true},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The messages are collected over the whole test, so the count below needs a fresh start.
    answers.Clear();
    if (c.removeBoard)
      ASSERT_TRUE(QFile::remove(folder.filePath(QStringLiteral("x.brd"))));
    // PublishArchive itself expects exactly one request, so an empty result means that the upload
    // was sent without the archive, not that the publish was given up.
    EXPECT_EQ(PublishArchive(Job(c.job)), QByteArray());
    // A missing board file is also told by the file access, first.
    const QStringList texts = answers.Texts();
    EXPECT_EQ(texts.size(), c.removeBoard ? 2 : 1) << texts.join('\n').toStdString();
    EXPECT_EQ(texts.value(texts.size() - 1), QStringLiteral("Error: Could not generate CAM export"));
    EXPECT_TRUE(QDir(temporary.path()).isEmpty()) << "no temporary files left";
  }
}

TEST_F(TeamArchive, TheArchiveIsMadeFromTheSavedBoard)
{
  // Kept to show at the end that publishing did not save the board on its own.
  const QByteArray saved = ReadFileBytes(folder.filePath(QStringLiteral("x.brd")));
  const QByteArray first = PublishArchive(Job(TwoOutputJob()));
  ASSERT_FALSE(first.isEmpty());
  // On the top copper, which the job puts out.
  auto* edit = new oWire();
  // The wire is only in the drawing in memory. Had the job run on that, the top copper file would
  // have one more line to draw and the archive would grow.
  edit->x2 = 32000;
  edit->layer = 1;
  board.AddObject(edit, board.GetBoard(), nullptr);
  // Sizes are compared and not bytes, because a zip archive also stores the times of its files,
  // and these can differ between the two runs.
  EXPECT_EQ(PublishArchive(Job(TwoOutputJob())).size(), first.size()) << "unsaved edits stay out";
  EXPECT_EQ(ReadFileBytes(folder.filePath(QStringLiteral("x.brd"))), saved);
}

} // namespace HalcynTeamPublishTest
