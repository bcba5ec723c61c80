// The board's MCAD link: its element read and written back, the link changes under
// undo, the lineage fetched from the cloud with the sync states derived from it, and
// the board hash.
#include "synchalcyn_ui/halcynmodels.h"

#include "cloud_service_fake.h"
#include "commands/undo.h"
#include "editor/drawwindow.h"
#include "synchalcyn_ui/kilnornode.h"
#include "mcad_link_files.h"
#include "message_answers.h"
#include "model/o_wire.h"
#include "synchalcyn_ui/o_halcynteammodel.h"
#include "synchalcyn_ui/halcynerrors.h"
#include "wait_until.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace HalcynSyncModelTest {

using namespace McadLinkFiles;
using A = oHalcynSyncModel;

// Arguments in order: hub, project, design, feature, pull time, last synced change, latest
// revision, last synced revision, board hash, push time. No two of the ten values are equal, so a
// reader or writer that swaps two fields shows up in the comparisons below.
const QString FeatureLink = SyncLine("hub-1", "proj-1", "urn:design", "feat-1", "2026-03-04T05:06:07Z", "chg-1",
                                     "rev-1", "rev-0", "hash-1", "2026-03-05T06:07:08Z");

// ---- The element ----

TEST(SyncElement, BoardFilesWithTheLinkRecordsWriteThemBackByteForByte)
{
  // A row passes when its lines load without a message, give the expected IsLinked and come back
  // out as written. Naming a design is what makes a link: the row with only hub, project and
  // design counts as linked, the row with a feature but no design does not.
  struct tCase {
    const char* what;
    QString lines;
    QString written; // null: the lines as read
    bool linked;
  } cases[] = {
      {"an unlinked board", QString(), QString(), false},
      {"a feature link", FeatureLink, QString(), true},
      {"a link to a 3D document",
       SyncLine("hub-1", "proj-1", "urn:doc", "", "", "", "rev-4", "rev-3", "", "", "true"), QString(), true},
      {"a never-pulled link", SyncLine("h", "p", "urn:q", "f"), QString(), true},
      {"escaped values", SyncLine("a&amp;b", "&quot;p&quot;", "urn:&lt;q&gt;", "f"), QString(), true},
      {"a team record with CAM archive",
       TeamLine("hub-1", "proj-1", "fold-1", "urn:brd", "urn:brd:v2", "urn:cam", "urn:cam:v2", "guid-1"), QString(),
       false},
      {"a team record without CAM archive", TeamLine("hub-1", "proj-1", "fold-1", "urn:brd", "urn:brd:v1"), QString(),
       false},
      {"both records", FeatureLink + TeamLine("h", "p", "f", "urn:b", "urn:b:v1"), QString(), true},
      {"an attribute of another name is dropped",
       QString(FeatureLink).replace(QLatin1String(" pcbguid="), QLatin1String(" colour=\"red\" pcbguid=")),
       FeatureLink, true},
      {"a capital True is no link to a 3D document",
       SyncLine("h", "p", "urn:q", "", "", "", "rev-1", "", "", "", "True"), SyncLine("h", "p", "urn:q", "", "", "",
                                                                                       "rev-1"),
       true},
      {"a link without a design file is no link", SyncLine("h", "p", "", "f"), "", false},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    const QString text = BoardFile(c.lines);
    const tLoaded loaded = Load(text);
    ASSERT_TRUE(loaded.Board()) << loaded.report.toStdString();
    // Holds for the row with the colour attribute too: an unknown attribute is dropped silently,
    // while an unknown child element is reported, as the next test shows.
    EXPECT_EQ(loaded.report, QString());
    EXPECT_EQ(loaded.Board()->GetSyncModel()->IsLinked(), c.linked);
    // Null and empty mean different things here. The row without a design file gives "", which is
    // empty but not null, so it expects a board file with no record line; testing with isEmpty
    // would compare it with its own input instead.
    const QString expected = c.written.isNull() ? text : BoardFile(c.written);
    EXPECT_EQ(loaded.drawing->WriteString().toStdString(), expected.toStdString());
  }
}

TEST(SyncElement, TheFieldsReadAreTheModelsAndChildrenAreSkippedWithAWarning)
{
  // Opens the self-closed element so that it can hold a child. The attributes stay as they were,
  // so the checks below also show that the unexpected child costs none of them.
  const QString line = QString(FeatureLink).replace(QLatin1String("/>\n"), QLatin1String("><extra/></halcynsync>\n"));
  const tLoaded loaded = Load(BoardFile(line));
  ASSERT_TRUE(loaded.Board());
  EXPECT_TRUE(loaded.report.contains(QLatin1String("skipped unexpected tag <extra>"))) << loaded.report.toStdString();
  const oHalcynSyncModel* model = loaded.Board()->GetSyncModel();
  EXPECT_EQ(model->GetHubUrn(), QStringLiteral("hub-1"));
  EXPECT_EQ(model->GetProjectUrn(), QStringLiteral("proj-1"));
  EXPECT_EQ(model->GetQx7Urn(), QStringLiteral("urn:design"));
  EXPECT_EQ(model->GetPcbGuid(), QStringLiteral("feat-1"));
  EXPECT_EQ(model->GetLastPulledTime(), QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7), Qt::UTC));
  EXPECT_EQ(model->GetLastSyncedChangeGuid(), QStringLiteral("chg-1"));
  EXPECT_EQ(model->GetLatestRevisionId(), QStringLiteral("rev-1"));
  EXPECT_EQ(model->GetLastSyncedRevisionId(), QStringLiteral("rev-0"));
  EXPECT_EQ(model->GetLastBoardHashGuid(), QStringLiteral("hash-1"));
  // The stored push time counts only once a lineage says what was pushed.
  EXPECT_FALSE(model->GetLastPushedTime().isValid());
  // The skipped child is not kept: after a write, a reload and a second write the element is back
  // in its self-closed form, equal to the record without the child.
  EXPECT_EQ(Load(loaded.drawing->WriteString()).drawing->WriteString(), BoardFile(FeatureLink));
}

TEST(SyncElement, TheOlderFormatLeavesTheLinkAndItsNoteOut)
{
  cMessageAnswers answers;
  // Both records are loaded so that the test can tell them apart afterwards: the older format
  // drops the link but keeps the publish record.
  const tLoaded loaded = Load(BoardFile(FeatureLink + TeamLine("h", "p", "f", "urn:b", "urn:b:v1")));
  ASSERT_TRUE(loaded.Board());
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("old.brd"));
  QString error;
  ASSERT_TRUE(loaded.drawing->Save(path, false, false, error, true, false)) << error.toStdString();
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray written = file.readAll();
  // Checked first because the absence checks below would also pass on an empty or truncated file.
  EXPECT_TRUE(written.contains("<board>")) << "the file holds the board";
  for (const char* absent : {"<halcynsync", "Halcyn synchronisation"})
    EXPECT_FALSE(written.contains(absent)) << absent;
  // The old format's writer leaves out every newer feature but the publish record.
  EXPECT_TRUE(written.contains("<halcynteam"));
  // The records stay with the board for the next save in the current format.
  EXPECT_TRUE(loaded.drawing->WriteString().contains(QLatin1String("<halcynsync")));
}

// ---- Cloud nodes the link is made from ----

// A hub with a project, and a design file item in it with one feature, or a 3D document.
struct tCloudTree {
  // The hub must stay declared before the project, whose initialiser takes the hub's address. The
  // struct itself deletes neither the project nor the nodes made below; they are handed to the
  // tree through AddChild, and the tests use them only while the tree lives.
  cKilnorHub hub{QJsonObject{{"id", "hub-9"}}, nullptr};
  cKilnorProject* project = new cKilnorProject(QJsonObject{{"id", "proj-9"}}, &hub);
  tCloudTree() { hub.AddChild(project); }
  cPcb3dDoc* Document(const QString& urn, const QString& revision)
  {
    // The revision goes in twice, in the lineage reply and as the constructor's own argument.
    // Linking to the document later gives the board this value as its latest revision.
    auto* document = new cPcb3dDoc(
        QJsonDocument::fromJson(LineageReply(urn, "Doc", "fold", "PCB3dDoc", revision)).object(), revision, project);
    project->AddChild(document);
    return document;
  }
  cPcbFeature* Feature(const QString& urn, const QString& feature)
  {
    // The item is built from a whole lineage reply with a single feature, so the feature node
    // comes from the item's own parsing instead of being constructed here.
    auto* item = new cKilnorWipItem(
        QJsonDocument::fromJson(LineageReply(urn, "Design", "fold", QString(), QString(), {}, {{feature, "c", "p"}}))
            .object(),
        project);
    project->AddChild(item);
    // The cast gives null if the node found is of another type. LinkToPcbFeature takes null as a
    // request to unlink, so a lookup that fails would turn a linking test into an unlinking one,
    // which its field comparisons then report.
    return dynamic_cast<cPcbFeature*>(item->FindChildById(feature));
  }
};

// A loaded board shown in a drawing window, whose undo log records the steps.
struct tBoardWindow {
  cMessageAnswers answers;
  tLoaded loaded;
  cDrawWindow window;
  explicit tBoardWindow(const QString& lines) : loaded(Load(BoardFile(lines)))
  {
    // EXPECT and not ASSERT, because GoogleTest's ASSERT macros return from the function and
    // cannot be used in a constructor. A board that fails to load is therefore reported, but the
    // test goes on.
    EXPECT_TRUE(loaded.Board()) << loaded.report.toStdString();
    window.SetDrawing(loaded.drawing.get());
  }
  // The window only borrows the drawing. Members are destroyed in reverse order, the window before
  // the loaded board, and the drawing is taken out of the window before either goes.
  ~tBoardWindow() { window.SetDrawing(nullptr); }
  oHalcynSyncModel* Model() const { return loaded.Board()->GetSyncModel(); }
  cUndoHandler& Log() { return window.GetUndoHandler(); }
  QString Written() const { return loaded.drawing->WriteString(); }
};

// The link's fields in one comparable list.
std::vector<QString> LinkFields(const oHalcynSyncModel* model)
{
  // An invalid pull time becomes an empty string, which is why a link that was not pulled yet ends
  // in "". Whether the link is to a 3D document, the board hash and the push time are not in the
  // list; tests that care about these compare the written file or ask the model.
  return {model->GetHubUrn(),           model->GetProjectUrn(),        model->GetQx7Urn(),
          model->GetPcbGuid(),          model->GetLatestRevisionId(), model->GetLastSyncedRevisionId(),
          model->GetLastSyncedChangeGuid(), model->GetLastPulledTime().toString(Qt::ISODate)};
}

// ---- Undo ----

TEST(SyncUndo, ALinkToA3dDocumentIsUndoneAndRedoneWithItsElement)
{
  tBoardWindow board(FeatureLink);
  tCloudTree tree;
  const std::vector<QString> before = LinkFields(board.Model());
  const QString writtenBefore = board.Written();
  // The link change is recorded because it happens between BeginStep and EndStep. Without an open
  // step it is still made but leaves nothing to undo, as the last test of this group shows.
  board.Log().BeginStep(QStringLiteral("link"), false);
  board.Model()->LinkToPcb3dDocument(tree.Document("urn:doc-9", "rev-9"));
  board.Log().EndStep(false);
  const std::vector<QString> linked = LinkFields(board.Model());
  // Hub, project, design and latest revision come from the cloud nodes, while the feature and the
  // pull time are cleared. The last synced revision rev-0 and change chg-1 stay from the file.
  EXPECT_EQ(linked, (std::vector<QString>{"hub-9", "proj-9", "urn:doc-9", "", "rev-9", "rev-0", "chg-1", ""}));
  const QString writtenLinked = board.Written();
  EXPECT_TRUE(writtenLinked.contains(QLatin1String("qx7urn=\"urn:doc-9\" pcbguid=\"\"")));

  board.Log().Undo(false);
  EXPECT_EQ(LinkFields(board.Model()), before);
  // The written text is compared besides the fields because it also holds what LinkFields leaves
  // out, such as the kind of link.
  EXPECT_EQ(board.Written().toStdString(), writtenBefore.toStdString());
  board.Log().Redo(false);
  EXPECT_EQ(LinkFields(board.Model()), linked);
  EXPECT_EQ(board.Written().toStdString(), writtenLinked.toStdString());
}

TEST(SyncUndo, UnlinkingIsUndoneAndTheLinkKindSurvivesWithoutALineage)
{
  // No cloud is involved here, so after the undo the kind of link can only come from what the step
  // recorded. The final comparison would fail on the last attribute if the undo restored the names
  // alone.
  const QString pcb3d = SyncLine("h", "p", "urn:doc", "", "", "", "rev-4", "rev-3", "", "", "true");
  tBoardWindow board(pcb3d);
  board.Log().BeginStep(QStringLiteral("unlink"), false);
  // A null feature is how a board is unlinked.
  board.Model()->LinkToPcbFeature(nullptr);
  board.Log().EndStep(false);
  EXPECT_FALSE(board.Model()->IsLinked());
  EXPECT_FALSE(board.Written().contains(QLatin1String("<halcynsync")));
  // The compatibility block is written on account of the link, so it has to disappear together
  // with the element.
  EXPECT_FALSE(board.Written().contains(QLatin1String("<compatibility>")));
  board.Log().Undo(false);
  EXPECT_EQ(board.Written().toStdString(), BoardFile(pcb3d).toStdString());
}

TEST(SyncUndo, TheUndoOfAnotherEditLeavesTheLink)
{
  tBoardWindow board(FeatureLink);
  tCloudTree tree;
  board.Log().BeginStep(QStringLiteral("link"), false);
  board.Model()->LinkToPcbFeature(tree.Feature("urn:design-9", "feat-9"));
  board.Log().EndStep(false);
  const std::vector<QString> linked = LinkFields(board.Model());
  // The latest revision reads rev-1 as it did before the link: the reply behind this feature was
  // made without a revision.
  EXPECT_EQ(linked, (std::vector<QString>{"hub-9", "proj-9", "urn:design-9", "feat-9", "rev-1", "rev-0", "chg-1", ""}));
  auto* wire = new oWire();
  wire->x2 = 32000;
  wire->width = 3200;
  wire->layer = 21;
  board.Log().BeginStep(QStringLiteral("wire"), false);
  board.loaded.drawing->AddObject(wire, board.loaded.Board(), nullptr);
  board.Log().EndStep(false);
  // Takes back the wire's step alone. The link was made in the step before it and must not be
  // reset along with the board's contents.
  board.Log().Undo(false);
  EXPECT_EQ(board.loaded.Board()->GetChildren().Count(), 0);
  EXPECT_EQ(LinkFields(board.Model()), linked);
}

TEST(SyncUndo, ALinkChangeOutsideAStepIsMadeWithoutAStep)
{
  tBoardWindow board(FeatureLink);
  tCloudTree tree;
  board.Model()->LinkToPcbFeature(tree.Feature("urn:design-9", "feat-9"));
  // Together with the next check: the change takes effect at once although no step is open, and
  // the undo log stays empty.
  EXPECT_EQ(board.Model()->GetQx7Urn(), QStringLiteral("urn:design-9"));
  EXPECT_FALSE(board.Log().CanUndo());
}

// ---- Lineage ----

// A linked board loaded from a file, with the cloud's fake and the model's signals counted.
struct tLinkedBoard {
  // Declared before the board so that the fake is there when the model is made and is destroyed
  // only after it.
  tCloudServiceFake fake;
  tLoaded loaded;
  int updated = 0;
  int states = 0;
  std::vector<int> errorCodes; // the model's code when each error came
  std::vector<QString> errorTexts;
  A::eActionRequired push = A::Undetermined;
  A::eActionRequired pull = A::Undetermined;

  explicit tLinkedBoard(const QString& lines) : loaded(Load(BoardFile(lines)))
  {
    EXPECT_TRUE(loaded.Board()) << loaded.report.toStdString();
    oHalcynSyncModel* model = Model();
    // The lambdas capture this and stay connected for as long as the model lives, so a
    // tLinkedBoard has to stay where it was constructed.
    QObject::connect(model, &A::SyncLineageUpdated, [this]() { ++updated; });
    QObject::connect(model, &A::SyncStateChanged, [this](A::eActionRequired pushState, A::eActionRequired pullState,
                                                         bool) {
      ++states;
      push = pushState;
      pull = pullState;
    });
    QObject::connect(model, &A::SyncLineageError, [this](std::exception_ptr error) {
      // Read while the signal is being delivered, because the model may reset its code right
      // after. Dropping a pending request, for instance, records OperationCanceledError here while
      // the model answers 0 once the call has returned.
      errorCodes.push_back(Model()->GetSyncLineageErrorCode());
      // An exception_ptr gives access to its message only by being thrown again.
      try {
        std::rethrow_exception(error);
      } catch (const std::exception& e) {
        errorTexts.push_back(QString::fromUtf8(e.what()));
      }
    });
  }
  oHalcynSyncModel* Model() const { return loaded.Board()->GetSyncModel(); }
  QStringList Requests() const { return fake.Targets(); }
  bool WaitForReply()
  {
    // True at once when nothing is pending. A refresh that decides not to ask therefore passes
    // this wait too, and tests have to look at the recorded requests to tell the two cases apart.
    return ProcessEventsUntil([this]() { return !Model()->IsSyncLineageRequestPending(); });
  }
};

const QString LineageTarget = tCloudServiceFake::LineagePath("urn:design");

TEST(SyncLineage, AnUnlinkedBoardAsksForNothing)
{
  tLinkedBoard board{QString()};
  board.Model()->StartSyncLineageRefresh();
  // Refreshing counts as active even without a link; it only has nothing to ask for yet.
  EXPECT_TRUE(board.Model()->IsSyncLineageRefreshActive());
  // There is no event to wait for when nothing should happen, so the test lets time pass and then
  // looks at the requests.
  EXPECT_TRUE(RunPast(100));
  EXPECT_EQ(board.Requests(), QStringList());
  EXPECT_EQ(board.Model()->GetPushState(), A::Undetermined);
  EXPECT_EQ(board.Model()->GetPullState(), A::Undetermined);
  board.Model()->StopSyncLineageRefresh();
  EXPECT_FALSE(board.Model()->IsSyncLineageRefreshActive());
}

TEST(SyncLineage, ADesignWithoutTheBoardsFeatureIsAnError)
{
  tLinkedBoard board(FeatureLink);
  // The reply is well formed but its only feature is "other", while the board is linked to feat-1.
  board.fake.AddJson(LineageTarget, LineageReply("urn:design", "Design", "fold", QString(), QString(), {},
                                                 {{"other", "c", "p"}}));
  board.Model()->RefreshSyncLineage();
  ASSERT_TRUE(board.WaitForReply());
  EXPECT_EQ(board.Requests(), QStringList{LineageTarget});
  // The request itself succeeded, so this code does not come from the network: the model sets it
  // after looking through the reply.
  EXPECT_EQ(board.errorCodes, std::vector<int>{207});
  EXPECT_EQ(board.errorTexts, std::vector<QString>{"PCB feature not found in sync lineage"});
  EXPECT_TRUE(board.Model()->HasSyncLineageError());
  ASSERT_TRUE(board.Model()->GetLineageDocument()) << "the document stays";
  EXPECT_EQ(board.Model()->GetPushState(), A::Undetermined);
  EXPECT_EQ(board.Model()->GetPullState(), A::Undetermined);
  // The error still announces the states, once, so that listeners learn that both are
  // undetermined.
  EXPECT_EQ(board.states, 1);
}

TEST(SyncLineage, FailedRequestsKeepTheirNetworkCode)
{
  // The second row is valid JSON delivered with status 200, but an array. The transfer has no
  // error of its own to report, so the model uses UnknownNetworkError.
  struct tCase {
    const char* what;
    int status;
    QByteArray body;
    int code;
  } cases[] = {
      {"not found", 404, "{}", QNetworkReply::ContentNotFoundError},
      {"a body that is no JSON object", 200, "[1]", QNetworkReply::UnknownNetworkError},
      {"access denied", 403, "{}", QNetworkReply::ContentAccessDenied},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    tLinkedBoard board(FeatureLink);
    board.fake.AddJson(LineageTarget, c.body, c.status);
    board.Model()->RefreshSyncLineage();
    ASSERT_TRUE(board.WaitForReply());
    EXPECT_EQ(board.errorCodes, std::vector<int>{c.code});
    EXPECT_EQ(board.Model()->GetLineageDocument(), nullptr);
    // Refused access is not asked for again until the link changes; other failures are.
    board.Model()->RefreshSyncLineage();
    // After a 403 no second request is sent, so this returns immediately; after the other failures
    // it waits for the second reply.
    ASSERT_TRUE(board.WaitForReply());
    EXPECT_EQ(board.Requests().size(), c.code == QNetworkReply::ContentAccessDenied ? 1 : 2);
  }
}

TEST(SyncLineage, TheRefreshTimerAsksAgainUnlessAccessWasDenied)
{
  struct tCase {
    int status;
    int code;
    bool again;
  } cases[] = {
      {404, QNetworkReply::ContentNotFoundError, true},
      {403, QNetworkReply::ContentAccessDenied, false},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.status);
    tLinkedBoard board(FeatureLink);
    board.fake.AddJson(LineageTarget, "{}", c.status);
    board.Model()->StartSyncLineageRefresh();
    // A reply arrives although the timer is set to a minute: starting the refresh asks at once
    // instead of waiting for the first tick.
    ASSERT_TRUE(board.WaitForReply());
    ASSERT_EQ(board.errorCodes, std::vector<int>{c.code});
    // Finds the timer by type, as a child of the model. A second QTimer below the model could be
    // found in its place and would make the checks that follow meaningless.
    auto* timer = board.Model()->findChild<QTimer*>();
    ASSERT_TRUE(timer);
    EXPECT_EQ(timer->interval(), 60000);
    // The timer keeps running after a 403 as well. What stops further requests is the decision
    // made at each tick, not a stopped timer.
    EXPECT_TRUE(timer->isActive());
    // A shorter period stands in for the minute.
    timer->setInterval(20);
    EXPECT_TRUE(RunPast(300));
    // In 300 ms a timer of 20 ms can tick up to about 15 times. One request beyond the first is
    // enough to prove the repetition, which leaves room for a slow machine, whereas a denied board
    // must stay at exactly one.
    if (c.again)
      EXPECT_GE(board.Requests().size(), 2);
    else
      EXPECT_EQ(board.Requests().size(), 1);
    board.Model()->StopSyncLineageRefresh();
    EXPECT_FALSE(timer->isActive());
  }
}

TEST(SyncLineage, APendingRequestIsNotRepeatedAndDroppingAbortsItOnce)
{
  tLinkedBoard board(FeatureLink);
  tCloudRoute slow;
  slow.target = LineageTarget;
  slow.body = LineageReply("urn:design", "Design", "fold", QString(), QString(), {}, {{"feat-1", "c", "p"}});
  // Far longer than the waits in this test, so the request is still in flight at each check and
  // can only end by being dropped.
  slow.delayMs = 3000;
  board.fake.AddRoute(slow);
  board.Model()->StartSyncLineageRefresh();
  board.Model()->RefreshSyncLineage();
  EXPECT_TRUE(ProcessEventsUntil([&board]() { return board.fake.Recorded().size() == 1; }));
  // The third attempt. The first two come before the event loop has run, this one after the fake
  // has received the request; the three together must lead to a single request.
  board.Model()->RefreshSyncLineage();
  EXPECT_TRUE(RunPast(100));
  EXPECT_EQ(board.Requests(), QStringList{LineageTarget});
  ASSERT_TRUE(board.Model()->IsSyncLineageRequestPending());
  board.Model()->DropSyncLineage();
  // Checked without running the event loop in between: the error is emitted inside
  // DropSyncLineage.
  EXPECT_EQ(board.errorCodes, std::vector<int>{QNetworkReply::OperationCanceledError});
  // Dropping is no lasting failure. The listeners hear of the cancellation, but the model keeps no
  // error code from it.
  EXPECT_EQ(board.Model()->GetSyncLineageErrorCode(), 0);
  EXPECT_FALSE(board.Model()->IsSyncLineageRequestPending());
  // Gives a late signal from the aborted reply the time to arrive; it must not be reported as a
  // second error.
  EXPECT_TRUE(RunPast(200));
  EXPECT_EQ(board.errorCodes.size(), 1u);
}

TEST(SyncLineage, ALinkChangeWhileRefreshingAsksForTheNewDesign)
{
  tLinkedBoard board(FeatureLink);
  board.fake.AddJson(LineageTarget, LineageReply("urn:design", "D", "f", QString(), QString(), {},
                                                 {{"feat-1", "c", "p"}}));
  const QString other = tCloudServiceFake::LineagePath("urn:other");
  board.fake.AddJson(other, LineageReply("urn:other", "D", "f", QString(), QString(), {}, {{"feat-2", "c", "p"}}));
  board.Model()->StartSyncLineageRefresh();
  ASSERT_TRUE(board.WaitForReply());
  ASSERT_TRUE(board.Model()->GetSyncFeature());
  // While the refresh is active, setting another design both discards the present lineage and
  // sends the new request, with no call to RefreshSyncLineage.
  board.Model()->SetFeatureLink("hub-1", "proj-1", "urn:other", "feat-2");
  EXPECT_EQ(board.Model()->GetLineageDocument(), nullptr) << "the old lineage is dropped at once";
  ASSERT_TRUE(board.WaitForReply());
  EXPECT_EQ(board.Requests(), (QStringList{LineageTarget, other}));
  ASSERT_TRUE(board.Model()->GetSyncFeature());
  EXPECT_EQ(board.Model()->GetSyncFeature()->GetId(), QStringLiteral("feat-2"));
  board.Model()->StopSyncLineageRefresh();
  // Back to the first design, whose route is still there and would answer. Only the stopped
  // refresh keeps the number of requests at two.
  board.Model()->SetFeatureLink("hub-1", "proj-1", "urn:design", "feat-1");
  EXPECT_TRUE(RunPast(100));
  EXPECT_EQ(board.Requests().size(), 2) << "a stopped refresh asks for nothing";
}

TEST(SyncLineage, TheSyncStatesFollowTheLineageAndTheLinksBookkeeping)
{
  // The rows fix the order of precedence. A missing feature leaves both states undetermined, and a
  // feature to fix sets both. A running translation wins over a failed one, and either wins over
  // the hash comparison, but they touch the push state only. The pull state compares revisions for
  // a 3D document (rev-6 against rev-5 is out of sync) and changes for a feature (chg-8 against
  // chg-7). Two empty changes do not count as equal: such a feature was never pulled.
  struct tCase {
    const char* what;
    QString docType;
    QString revision;
    QStringList states;
    tFeature feature;      // the board's feature; another id: missing
    bool pushedThisBoard;  // the design or the link holds the present board hash
    QString syncedChange;  // the link's last synced change
    QString syncedRevision;
    A::eActionRequired push;
    A::eActionRequired pull;
  } cases[] = {
      {"a 3D document in step", "PCB3dDoc", "rev-5", {}, {}, true, "", "rev-5", A::UpToDate, A::UpToDate},
      {"a 3D document with a newer revision and an edited board", "PCB3dDoc", "rev-6", {}, {}, false, "", "rev-5",
       A::OutOfSync, A::OutOfSync},
      {"a 3D document still translating and failed too", "PCB3dDoc", "rev-5",
       {"TRANSLATE_STARTED", "TRANSLATE_FAILURE"}, {}, true, "", "rev-5", A::PushInProgress, A::UpToDate},
      {"a feature in step", "", "", {}, {"feat-1", "chg-7", ""}, true, "chg-7", "", A::UpToDate, A::UpToDate},
      {"a feature changed on the MCAD side", "", "", {}, {"feat-1", "chg-8", ""}, true, "chg-7", "", A::UpToDate,
       A::OutOfSync},
      {"a board edited since its push", "", "", {}, {"feat-1", "chg-7", ""}, false, "chg-7", "", A::OutOfSync,
       A::UpToDate},
      {"a feature never pulled has no change to compare", "", "", {}, {"feat-1", "", ""}, true, "", "", A::UpToDate,
       A::OutOfSync},
      {"a feature to fix on the MCAD side", "", "", {}, {"feat-1", "chg-7", "", 3}, true, "chg-7", "",
       A::FixInHalcyn, A::FixInHalcyn},
      {"a failed translation", "", "", {"TRANSLATE_FAILURE"}, {"feat-1", "chg-7", ""}, true, "chg-7", "",
       A::PushFailed, A::UpToDate},
      {"a translation under way", "", "", {"TRANSLATE_STARTED"}, {"feat-1", "chg-7", ""}, true, "chg-7", "",
       A::PushInProgress, A::UpToDate},
      {"the feature missing", "", "", {}, {"other", "chg-7", ""}, true, "chg-7", "", A::Undetermined,
       A::Undetermined},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    const bool pcb3d = !c.docType.isEmpty();
    // The hash leaves the link's own line out, so it is known before the line is made.
    const QString hash = Load(BoardFile(QString())).Board()->GetSyncModel()->GetBoardHashGuid();
    const QString pushed = c.pushedThisBoard ? hash : QStringLiteral("00000000-0000-0000-0000-000000000000");
    // The synced revision is passed as the latest one too, so a newer revision can only come from
    // the reply. The pushed hash sits in the link's own line for a 3D document; for a feature link
    // that field stays empty and the hash travels in the reply's feature.
    tLinkedBoard board(SyncLine("h", "p", "urn:design", pcb3d ? "" : "feat-1", "", c.syncedChange, c.syncedRevision,
                                c.syncedRevision, pcb3d ? pushed : QString(), "", pcb3d ? "true" : "false"));
    // A copy, because the row is const and the board's hash is known only at run time.
    tFeature feature = c.feature;
    feature.lastPushedChange = pushed;
    board.fake.AddJson(LineageTarget, LineageReply("urn:design", "D", "f", c.docType, c.revision, c.states,
                                                   pcb3d ? QList<tFeature>() : QList<tFeature>{feature}));
    board.Model()->RefreshSyncLineage();
    ASSERT_TRUE(board.WaitForReply());
    ASSERT_TRUE(board.Model()->GetLineageDocument());
    EXPECT_EQ(board.Model()->IsLinkedToPcb3d(), pcb3d);
    EXPECT_EQ(board.Model()->GetPushState(), c.push);
    EXPECT_EQ(board.Model()->GetPullState(), c.pull);
    // The model has a current hash only where the push state was decided by comparing it. In the
    // undetermined, fixing, failed and in-progress rows the text is empty.
    EXPECT_EQ(board.Model()->GetCurrentBoardHashGuid(), c.push == A::OutOfSync || c.push == A::UpToDate ? hash : "");
    // What the editor heard with the reply.
    EXPECT_EQ(board.states, 1);
    EXPECT_EQ(board.push, c.push);
    EXPECT_EQ(board.pull, c.pull);
  }
}

TEST(SyncLineage, APullStateOutOfSyncAsksForNoFurtherLineage)
{
  // The link was last synced at chg-old and the reply brings chg-new, so the first answer already
  // shows that a pull is due.
  tLinkedBoard board(SyncLine("h", "p", "urn:design", "feat-1", "", "chg-old"));
  board.fake.AddJson(LineageTarget, LineageReply("urn:design", "D", "f", QString(), QString(), {},
                                                 {{"feat-1", "chg-new", ""}}));
  board.Model()->RefreshSyncLineage();
  ASSERT_TRUE(board.WaitForReply());
  ASSERT_EQ(board.Model()->GetPullState(), A::OutOfSync);
  // No request leaves here: asking again could not change that a pull is due. The count below
  // stays at the one from the first refresh.
  board.Model()->RefreshSyncLineage();
  EXPECT_TRUE(RunPast(100));
  EXPECT_EQ(board.Requests().size(), 1);
}

TEST(SyncLineage, ThePushTimeUpdatesTheLineageAndTheStateOnce)
{
  tLinkedBoard board(FeatureLink);
  // No cloud reply is involved: setting the time alone signals the lineage and the states, once
  // each.
  board.Model()->SetLastPushedTime(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC));
  EXPECT_EQ(board.updated, 1);
  EXPECT_EQ(board.states, 1);
  board.Model()->SetLastSyncedChangeGuid(QStringLiteral("chg-2"));
  EXPECT_EQ(board.states, 2);
  // Puts back the change that was in place before the last set, chg-1 from the file, and announces
  // the states again.
  board.Model()->RestoreLastSyncedChangeGuid();
  EXPECT_EQ(board.Model()->GetLastSyncedChangeGuid(), QStringLiteral("chg-1"));
  EXPECT_EQ(board.states, 3);
  // The time just set replaces the one read from the file, 2026-03-05T06:07:08Z.
  EXPECT_TRUE(board.loaded.drawing->WriteString().contains(QLatin1String("lastpushedtime=\"2026-01-02T03:04:05Z\"")));
}

TEST(SyncLineage, SettingTheCurrent3dLinkAgainKeepsTheFeatureAndTheLineage)
{
  tLinkedBoard board(FeatureLink);
  board.fake.AddJson(LineageTarget, LineageReply("urn:design", "D", "f", QString(), QString(), {},
                                                 {{"feat-1", "chg-1", ""}}));
  board.Model()->RefreshSyncLineage();
  ASSERT_TRUE(board.WaitForReply());
  cKilnorWipItem* lineage = board.Model()->GetLineageDocument();
  ASSERT_TRUE(lineage);
  // Hub, project, design and revision are those the board has already, so the call must change
  // nothing. Treated as a new link it would clear feat-1 and discard the lineage.
  board.Model()->SetPcb3dLink("hub-1", "proj-1", "urn:design", "rev-1");
  EXPECT_EQ(board.Model()->GetPcbGuid(), QStringLiteral("feat-1"));
  EXPECT_EQ(board.Model()->GetLineageDocument(), lineage);
  // Reading the same link again leaves the lineage too.
  board.Model()->SetFeatureLink("hub-1", "proj-1", "urn:design", "feat-1");
  EXPECT_EQ(board.Model()->GetLineageDocument(), lineage);
  // Still the one update from the reply: neither of the two repeated links signalled anything.
  EXPECT_EQ(board.updated, 1);
  // A saved feature link put back after a push into a new design is that feature link
  // again, not a 3D link without its feature.
  board.Model()->SaveLinkForRestore();
  board.Model()->SetFeatureLink("hub-2", "proj-2", "urn:new", "feat-9");
  board.Model()->RestoreSavedLink();
  // The saved link covers more than the four names given to SetFeatureLink: the revisions, the
  // synced change and the pull time come back as well.
  EXPECT_EQ(LinkFields(board.Model()),
            (std::vector<QString>{"hub-1", "proj-1", "urn:design", "feat-1", "rev-1", "rev-0", "chg-1",
                                  "2026-03-04T05:06:07Z"}));
  EXPECT_FALSE(board.Model()->IsLinkedToPcb3d());
}

// ---- Board hash ----

TEST(BoardHash, OnlyTheDesignChangesTheHash)
{
  const tLoaded loaded = Load(BoardFile(FeatureLink));
  ASSERT_TRUE(loaded.Board());
  oHalcynSyncModel* model = loaded.Board()->GetSyncModel();
  auto* wire = new oWire();
  wire->x2 = 32000;
  wire->width = 3200;
  wire->layer = 21;
  loaded.drawing->AddObject(wire, loaded.Board(), nullptr);
  // Taken after the wire was added; the later comparisons use this value as their reference.
  const QString hash = model->GetBoardHashGuid();
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"))
                  .match(hash)
                  .hasMatch())
      << hash.toStdString();

  // The digest of the text without the link's line and the compatibility block.
  QString text = loaded.drawing->WriteString();
  const int line = text.indexOf(QLatin1String("<halcynsync "));
  // Removes the line including its line break. With the element at 100 and the break at 180, the
  // count is 180 + 1 - 100 = 81 characters. The element has to be present, because indexOf gives
  // -1 otherwise; the feature link loaded above provides for that.
  text.remove(line, text.indexOf(QLatin1Char('\n'), line) + 1 - line);
  // Searched only now, since removing the line has shifted the positions behind it.
  const int block = text.indexOf(QLatin1String("<compatibility>"));
  const QString blockEnd = QStringLiteral("</compatibility>\n");
  text.remove(block, text.indexOf(blockEnd) + blockEnd.size() - block);
  // The digest is MD5 over the UTF-8 bytes of the remaining text, so even a change in white space
  // that the writer makes would give another hash.
  EXPECT_EQ(model->ComputeBoardHash(), QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5));

  model->SetFeatureLink("hub-2", "proj-2", "urn:other", "feat-2");
  model->SetLastSyncedChangeGuid(QStringLiteral("x"));
  model->StoreBoardHashGuid();
  EXPECT_EQ(model->GetLastBoardHashGuid(), hash) << "another link line";
  // Four empty names remove the link and, with it, the compatibility block. The hash must be the
  // same as for a linked board, otherwise linking alone would make a pushed board look edited.
  model->SetFeatureLink(QString(), QString(), QString(), QString());
  ASSERT_FALSE(loaded.drawing->WriteString().contains(QLatin1String("<compatibility>")));
  EXPECT_EQ(model->GetBoardHashGuid(), hash) << "no link line and no compatibility notes";

  // Moves one end of the wire from 32000 to 35200, a change to the design itself.
  loaded.drawing->ModifyObject(wire, [wire]() { wire->x2 += 3200; });
  EXPECT_NE(model->GetBoardHashGuid(), hash) << "a moved wire";
}

TEST(BoardHash, GuidTextsAreLowerCaseWithoutBraces)
{
  // The 16 bytes are written in their given order, grouped 4-2-2-2-6, so the first group reads
  // 00112233 and not 33221100. The capitals in the input do not matter, as fromHex turns them into
  // bytes first.
  EXPECT_EQ(DigestGuidText(QByteArray::fromHex("00112233445566778899AABBCCDDEEFF")),
            QStringLiteral("00112233-4455-6677-8899-aabbccddeeff"));
  // No digest gives no text, not a GUID made of zeros.
  EXPECT_EQ(DigestGuidText(QByteArray()), QString());
  const QString first = oHalcynSyncModel::NewGuidText();
  // 32 hexadecimal digits and 4 hyphens; braces would make it 38.
  EXPECT_EQ(first.size(), 36);
  EXPECT_EQ(first, first.toLower());
  EXPECT_FALSE(first.contains(QLatin1Char('{')));
  EXPECT_NE(oHalcynSyncModel::NewGuidText(), first);
}

} // namespace HalcynSyncModelTest
