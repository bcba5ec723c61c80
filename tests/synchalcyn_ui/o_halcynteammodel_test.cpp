// The publish record of boards and schematics: its element, undo, the cloud objects
// it fetches for the published files and its folder, and the change fingerprint.
#include "synchalcyn_ui/o_halcynteammodel.h"

#include "checks/o_projec.h"
#include "commands/undo.h"
#include "editor/drawwindow.h"
#include "cloud_service_fake.h"
#include "synchalcyn_ui/kilnornode.h"
#include "mcad_link_files.h"
#include "message_answers.h"
#include "model/o_wire.h"
#include "model/parsexml.h"
#include "synchalcyn_ui/halcynmodels.h"
#include "wait_until.h"

#include <QJsonObject>
#include <QNetworkReply>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace HalcynTeamModelTest {

using namespace McadLinkFiles;

// The arguments run in the order hub, project, folder, file, file version, CAM archive, CAM
// archive version, fingerprint. The cloud tests register their fake answers under proj-1, fold-1,
// urn:brd and urn:cam, so those ids must stay in step with this line.
const QString Published = TeamLine("hub-1", "proj-1", "fold-1", "urn:brd", "urn:brd:v2", "urn:cam", "urn:cam:v2",
                                   "guid-1");

// Flattens the record into nine texts so that two records compare in one EXPECT_EQ. The positions
// matter: one test lists the expected values in this order and another expects exactly nine empty
// ones, so a new field means changing both.
std::vector<QString> Texts(const oHalcynTeamModel& model)
{
  return {model.hubUrn,     model.projectUrn, model.folderUrn,         model.urn,      model.versionUrn,
          model.camFileUrn, model.camFileVersionUrn, model.publishId, model.lastPublishedChangeGuid};
}

// Reads one element into the model as the drawing readers do.
void ReadElement(oHalcynTeamModel& model, const QString& line)
{
  // The reader starts before the root, and ReadXml wants to stand on the start element, hence the
  // step in between. The ASSERT leaves only this helper when it fails; the calling test runs on
  // with the model as it was.
  cXmlReadContext reader(line);
  ASSERT_TRUE(reader.readNextStartElement());
  model.ReadXml(reader);
}

TEST(TeamElement, ASchematicWritesItsRecordBackByteForByte)
{
  // The three cases are no record, the record alone and the record after a description. The empty
  // one shows that an unpublished schematic gains no element by being written.
  for (const QString& lines : {QString(), Published, QStringLiteral("<description>Main</description>\n") + Published}) {
    SCOPED_TRACE(lines.toStdString());
    const QString text = DrawingFile(emSchematic, lines);
    const tLoaded loaded = Load(text, QStringLiteral("sch"));
    ASSERT_TRUE(loaded.Schematic()) << loaded.report.toStdString();
    // An empty report means that the reader accepted the element without a remark, which the text
    // comparison below could not tell.
    EXPECT_EQ(loaded.report, QString());
    EXPECT_EQ(loaded.Schematic()->GetTeamModel()->IsPublished(), !lines.isEmpty());
    EXPECT_EQ(loaded.drawing->WriteString().toStdString(), text.toStdString());
  }
}

TEST(TeamElement, TheAttributesAreTakenByNameWithoutWarnings)
{
  oHalcynTeamModel model;
  // The attributes stand in a different order from the record's fields, and colour belongs to none
  // of them. The four known values must still land in their own places while the other five stay
  // empty.
  ReadElement(model, QStringLiteral("<halcynteam urn=\"u\" colour=\"red\" camFileUrn=\"c\" huburn=\"h\" "
                                    "lastpublishedchangeguid=\"g\"/>"));
  EXPECT_EQ(Texts(model), (std::vector<QString>{"h", "", "", "u", "", "c", "", "", "g"}));
  // An empty urn writes nothing, whatever else the record holds.
  model.urn.clear();
  // The record still holds hub h, CAM archive c and fingerprint g here, so the empty text is due
  // to the cleared urn alone. The writer lives in its own block and is gone before the text is
  // compared.
  QString text;
  {
    cXmlWriter writer(&text);
    writer.Reset();
    model.WriteXml(writer);
  }
  EXPECT_EQ(text, QString());
}

TEST(TeamUndo, ExchangeSwapsTheRecordsWithAndWithoutCamArchive)
{
  oHalcynTeamModel withCam;
  ReadElement(withCam, Published);
  // The line read above has no argument for the publish id, so it is set by hand; otherwise the
  // swap would go unproved for that field.
  withCam.publishId = QStringLiteral("pub-1");
  oHalcynTeamModel withoutCam;
  ReadElement(withoutCam, TeamLine("hub-2", "proj-2", "fold-2", "urn:b2", "urn:b2:v1"));
  // Both snapshots are taken before the first swap, because Exchange changes the two records at
  // once and leaves nothing to compare with.
  const std::vector<QString> first = Texts(withCam);
  const std::vector<QString> second = Texts(withoutCam);
  withCam.Exchange(&withoutCam);
  EXPECT_EQ(Texts(withCam), second);
  EXPECT_EQ(Texts(withoutCam), first);
  // The second swap is called on the other record. It must undo the first, which shows that it
  // makes no difference which side Exchange is called on.
  withoutCam.Exchange(&withCam);
  EXPECT_EQ(Texts(withCam), first);
  EXPECT_EQ(Texts(withoutCam), second);
  // Duplicate returns a new object that the caller owns, typed as the base class, so it goes into
  // a unique_ptr and is cast back before its texts are read.
  std::unique_ptr<oAny> copy(withCam.Duplicate());
  EXPECT_EQ(Texts(*copy->ToHalcynTeamModel()), first);
}

// Code finds the two records among a drawing's objects by their casts.
TEST(TeamElement, EachRecordAnswersItsOwnCastAndNoOther)
{
  oHalcynTeamModel team;
  oHalcynSyncModel sync(nullptr);
  oWire wire;
  // The casts are called through the base class, as code walking a drawing's objects would do,
  // once on a const and once on a plain reference, since each kind of access has its own overload.
  const oAny& constTeam = team;
  const oAny& constSync = sync;
  EXPECT_EQ(static_cast<oAny&>(team).ToHalcynTeamModel(), &team);
  EXPECT_EQ(constTeam.ToHalcynTeamModel(), &team);
  EXPECT_EQ(static_cast<oAny&>(sync).ToHalcynSyncModel(), &sync);
  EXPECT_EQ(constSync.ToHalcynSyncModel(), &sync);
  EXPECT_EQ(static_cast<oAny&>(team).ToHalcynSyncModel(), nullptr);
  EXPECT_EQ(constSync.ToHalcynTeamModel(), nullptr);
  EXPECT_EQ(wire.ToHalcynTeamModel(), nullptr);
  EXPECT_EQ(wire.ToHalcynSyncModel(), nullptr);
}

TEST(TeamUndo, ARecordChangedUnderUndoIsPutBackInBoardsAndSchematics)
{
  cMessageAnswers answers;
  struct tCase {
    int kind;
    const char* extension;
  } cases[] = {{emBoard, "brd"}, {emSchematic, "sch"}};
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.extension);
    const QString text = c.kind == emBoard ? BoardFile(Published) : DrawingFile(emSchematic, Published);
    tLoaded loaded = Load(text, QLatin1String(c.extension));
    ASSERT_TRUE(loaded.drawing) << loaded.report.toStdString();
    // The model belongs to the loaded drawing; this pointer is good only as long as loaded lives.
    oHalcynTeamModel* model =
        c.kind == emBoard ? loaded.Board()->GetTeamModel() : loaded.Schematic()->GetTeamModel();
    cDrawWindow window;
    window.SetDrawing(loaded.drawing.get());
    cUndoHandler& log = window.GetUndoHandler();
    // The whole change lies between BeginStep and EndStep, so a single Undo has to take back the
    // eight values of SetPublishState together.
    log.BeginStep(QStringLiteral("publish"), false);
    loaded.drawing->ModifyObject(model, [model]() {
      model->SetPublishState("hub-2", "proj-2", "fold-2", "urn:b2", "urn:b2:v1", "", "", "pub-2");
    });
    log.EndStep(false);
    const QString published = loaded.drawing->WriteString();
    // Makes sure that the change reached the written text. Without it the undo check would also
    // pass if nothing had been changed at all.
    EXPECT_TRUE(published.contains(QLatin1String("urn=\"urn:b2\"")));
    log.Undo(false);
    EXPECT_EQ(loaded.drawing->WriteString().toStdString(), text.toStdString());
    log.Redo(false);
    EXPECT_EQ(loaded.drawing->WriteString().toStdString(), published.toStdString());
    // The drawing belongs to loaded, not to the window, so the window lets go of it before both
    // leave the scope.
    window.SetDrawing(nullptr);
  }
}

TEST(TeamUndo, AFailedPublishPutsTheRecordBack)
{
  oHalcynTeamModel model;
  ReadElement(model, Published);
  const std::vector<QString> before = Texts(model);
  // The state has to be saved before the first change. The fingerprint is set by a call of its
  // own, and RestorePreviousState must bring it back along with the eight values of
  // SetPublishState.
  model.SaveStateForRestore();
  model.SetPublishState("hub-2", "proj-2", "fold-2", "urn:b2", "urn:b2:v1", "", "", "pub-2");
  model.SetLastPublishedChangeGuid(QStringLiteral("guid-2"));
  model.RestorePreviousState();
  EXPECT_EQ(Texts(model), before);
  model.Clear();
  // Nine default strings; a null QString compares equal to an empty one, so it does not matter
  // which of the two Clear leaves behind.
  EXPECT_EQ(Texts(model), std::vector<QString>(9));
}

// ---- Partner drawings ----

TEST(TeamPartners, TheModelsOfAProjectPairFindEachOther)
{
  cMessageAnswers answers;
  oDrawing* lone = new oDrawing;
  lone->InitNewDrawing(QStringLiteral("s"), emSchematic);
  // This drawing joins no project, so the test has to delete it itself.
  std::unique_ptr<oDrawing> loneOwner(lone);
  oHalcynTeamModel* loneModel = lone->GetSchematic()->GetTeamModel();
  // A schematic without a partner answers as its own board model, so a caller asking for the
  // board's model still gets a record. GetSchematicModel stays null on a schematic, even in a
  // pair, as the last check shows.
  EXPECT_EQ(loneModel->GetBoardModel(), loneModel);
  EXPECT_EQ(loneModel->GetSchematicModel(), nullptr);

  oDrawing alone;
  alone.InitNewDrawing(QStringLiteral("b"), emBoard);
  EXPECT_EQ(alone.GetBoard()->GetTeamModel()->GetSchematicModel(), nullptr);
  EXPECT_EQ(alone.GetBoard()->GetTeamModel()->GetBoardModel(), alone.GetBoard()->GetTeamModel());

  oProject project;
  auto* board = new oDrawing;
  auto* schematic = new oDrawing;
  board->InitNewDrawing(QStringLiteral("x"), emBoard);
  schematic->InitNewDrawing(QStringLiteral("x"), emSchematic);
  project.SetBoard(board);
  project.SetSchematic(schematic);
  oHalcynTeamModel* boardModel = board->GetBoard()->GetTeamModel();
  oHalcynTeamModel* schematicModel = schematic->GetSchematic()->GetTeamModel();
  // Within a project the two models reach each other through it; the drawings themselves were
  // never introduced to one another.
  EXPECT_EQ(boardModel->GetSchematicModel(), schematicModel);
  EXPECT_EQ(boardModel->GetBoardModel(), boardModel);
  EXPECT_EQ(schematicModel->GetBoardModel(), boardModel);
  EXPECT_EQ(schematicModel->GetSchematicModel(), nullptr);
}

// ---- Cloud objects ----

// A published board loaded from a file, the cloud's fake answering for its files and
// folder, and the model's two lineage signals counted.
struct tPublishedBoard {
  // Declared before the drawing, the fake is set up before the model exists and is destroyed after
  // it, so the model never outlives the service that answers it.
  tCloudServiceFake fake;
  tLoaded loaded;
  int updated = 0;
  int errors = 0;
  explicit tPublishedBoard(const QString& line) : loaded(Load(BoardFile(line)))
  {
    EXPECT_TRUE(loaded.Board()) << loaded.report.toStdString();
    // The handlers capture this, so the struct must stay where it was built; copying or moving it
    // would leave them counting in the old one.
    QObject::connect(Model(), &oHalcynTeamModel::PublishLineageUpdated, [this]() { ++updated; });
    QObject::connect(Model(), &oHalcynTeamModel::PublishLineageError, [this](std::exception_ptr) { ++errors; });
  }
  oHalcynTeamModel* Model() const { return loaded.Board()->GetTeamModel(); }
  // The design file titled after the drawing ("t") and the CAM archive, both in fold-1.
  void AnswerAll(const QString& title = QStringLiteral("t.brd"), const QString& folder = QStringLiteral("fold-1"))
  {
    fake.AddJson(tCloudServiceFake::LineagePath("urn:brd"), LineageReply("urn:brd", title, folder));
    fake.AddJson(tCloudServiceFake::LineagePath("urn:cam"), LineageReply("urn:cam", "t.cam.zip", folder));
    fake.AddJson(tCloudServiceFake::ProjectFolderPath("proj-1", "fold-1"),
                 "{\"data\": {\"id\": \"fold-1\", \"attributes\": {\"name\": \"Boards\"}}}");
  }
  // Waits for three more signals, updates or errors: the design file, the CAM archive and the
  // folder. It therefore suits only records that name all three; one without a CAM archive gives
  // two, and the wait would run out.
  bool Refresh()
  {
    // Counting from the present sum lets the same board be refreshed again: after a first round of
    // 3 the second waits for 6.
    const int before = updated + errors;
    Model()->RefreshPublishLineage();
    return ProcessEventsUntil([this, before]() { return updated + errors >= before + 3; });
  }
};

TEST(TeamCloud, TheFilesOfTheDrawingAndItsFolderAreFetched)
{
  tPublishedBoard board(Published);
  board.AnswerAll();
  ASSERT_TRUE(board.Refresh());
  EXPECT_EQ(board.errors, 0);
  ASSERT_TRUE(board.Model()->GetPublishedItem());
  EXPECT_EQ(board.Model()->GetPublishedItem()->GetId(), QStringLiteral("urn:brd"));
  ASSERT_TRUE(board.Model()->GetCamItem());
  EXPECT_EQ(board.Model()->GetCamItem()->GetId(), QStringLiteral("urn:cam"));
  ASSERT_TRUE(board.Model()->GetFolder());
  EXPECT_EQ(board.Model()->GetFolder()->GetId(), QStringLiteral("fold-1"));

  // The same record read again keeps them; another CAM archive drops both files.
  ReadElement(*board.Model(), Published);
  EXPECT_TRUE(board.Model()->GetPublishedItem());
  EXPECT_TRUE(board.Model()->GetCamItem());
  const int updates = board.updated;
  // The closing quote in the pattern confines the replacement to the archive's own URN; the
  // version urn:cam:v2 goes on after urn:cam and is not touched.
  ReadElement(*board.Model(), QString(Published).replace(QLatin1String("urn:cam\""), QLatin1String("urn:cam2\"")));
  EXPECT_EQ(board.Model()->GetPublishedItem(), nullptr);
  EXPECT_EQ(board.Model()->GetCamItem(), nullptr);
  EXPECT_TRUE(board.Model()->GetFolder()) << "the folder stays";
  // Both files are dropped with a single signal, not with one for each.
  EXPECT_EQ(board.updated, updates + 1);
}

TEST(TeamCloud, AFileRenamedOrMovedIsNoLongerThePublishedOne)
{
  struct tCase {
    const char* what;
    QString title;
    QString folder;
    bool item;
  } cases[] = {
      {"the drawing's title", "t.brd", "fold-1", true},
      {"a title without extension", "t", "fold-1", true},
      {"a renamed file", "u.brd", "fold-1", false},
      {"a file moved to another folder", "t.brd", "fold-2", false},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    tPublishedBoard board(TeamLine("hub-1", "proj-1", "fold-1", "urn:brd", "urn:brd:v1"));
    board.fake.AddJson(tCloudServiceFake::LineagePath("urn:brd"), LineageReply("urn:brd", c.title, c.folder));
    board.fake.AddJson(tCloudServiceFake::ProjectFolderPath("proj-1", "fold-1"), "{\"data\": {\"id\": \"fold-1\"}}");
    board.Model()->RefreshPublishLineage();
    // The record names no CAM archive, so two updates complete the refresh: the design file and
    // the folder.
    ASSERT_TRUE(ProcessEventsUntil([&board]() { return board.updated == 2; }));
    EXPECT_EQ(board.errors, 0);
    // A lineage that does not fit the record is still a successful answer: the item is null, but
    // no error is counted and no flag is set.
    EXPECT_FALSE(board.Model()->HasLineageFailed());
    EXPECT_EQ(board.Model()->GetPublishedItem() != nullptr, c.item);
  }
}

TEST(TeamCloud, FailedRequestsSetTheirFlagsAndKeepWhatWasFetched)
{
  tPublishedBoard board(Published);
  board.AnswerAll();
  ASSERT_TRUE(board.Refresh());
  cKilnorWipItem* item = board.Model()->GetPublishedItem();
  ASSERT_TRUE(item);
  // Three ways to fail: a server error, a reply that is an array where an object is wanted, and a
  // folder not found. Each must count as one error and set the flag of its own request.
  board.fake.AddJson(tCloudServiceFake::LineagePath("urn:brd"), "{}", 500);
  board.fake.AddJson(tCloudServiceFake::LineagePath("urn:cam"), "[]");
  board.fake.AddJson(tCloudServiceFake::ProjectFolderPath("proj-1", "fold-1"), "{}", 404);
  ASSERT_TRUE(board.Refresh());
  EXPECT_EQ(board.errors, 3);
  EXPECT_TRUE(board.Model()->HasLineageFailed());
  EXPECT_TRUE(board.Model()->HasCamLineageFailed());
  EXPECT_TRUE(board.Model()->HasFolderFailed());
  // Compares the pointers, so the item has to be the very object fetched before and not a new one
  // with the same content.
  EXPECT_EQ(board.Model()->GetPublishedItem(), item);
  EXPECT_TRUE(board.Model()->GetCamItem());
  EXPECT_TRUE(board.Model()->GetFolder());
}

TEST(TeamCloud, ChangingTheRecordWhileALineageIsAwaitedAbortsIt)
{
  // Without a folder and a CAM archive the lineage of urn:brd is the one request that goes out,
  // which keeps the counts below at one.
  tPublishedBoard board(TeamLine("hub-1", "proj-1", "", "urn:brd", "urn:brd:v1"));
  tCloudRoute slow;
  slow.target = tCloudServiceFake::LineagePath("urn:brd");
  slow.body = LineageReply("urn:brd", "t.brd", "");
  // Far longer than the rest of the test takes, so the reply is still outstanding when the record
  // changes.
  slow.delayMs = 3000;
  board.fake.AddRoute(slow);
  board.Model()->RefreshPublishLineage();
  ASSERT_TRUE(board.Model()->IsLineageRequestPending());
  // The pending flag is set as soon as the request is made; waiting for the fake to record it
  // makes sure that the abort hits a request already sent.
  EXPECT_TRUE(ProcessEventsUntil([&board]() { return board.fake.Recorded().size() == 1; }));
  board.Model()->RefreshPublishLineage();
  EXPECT_EQ(board.fake.Targets().size(), 1) << "one request of a kind at a time";
  board.Model()->SetPublishState("hub-1", "proj-1", "", "urn:other", "urn:other:v1", "", "", "");
  EXPECT_FALSE(board.Model()->IsLineageRequestPending());
  EXPECT_EQ(board.errors, 1);
  EXPECT_TRUE(board.Model()->HasLineageFailed());
  // Lets events run on after the abort, so that a late second error from the same reply would be
  // counted.
  EXPECT_TRUE(RunPast(200));
  EXPECT_EQ(board.errors, 1);
}

// ---- Fingerprint ----

TEST(TeamFingerprint, SavingAndPublishingKeepItAndEditingChangesIt)
{
  cMessageAnswers answers;
  tLoaded loaded = Load(BoardFile(Published));
  ASSERT_TRUE(loaded.Board());
  oHalcynTeamModel* model = loaded.Board()->GetTeamModel();
  const QString guid = model->ComputeChangeGuid();
  // 36 characters are the 32 hex digits of a GUID with its four hyphens and no braces.
  EXPECT_EQ(guid.size(), 36);
  EXPECT_EQ(guid, guid.toLower());

  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QString error;
  ASSERT_TRUE(loaded.drawing->Save(dir.filePath(QStringLiteral("t.brd")), true, false, error, false, false))
      << error.toStdString();
  EXPECT_EQ(model->ComputeChangeGuid(), guid) << "saved";

  // Publishing rewrites the record inside the design. If the record counted towards the
  // fingerprint, a publish would by itself make the design look changed.
  model->SetPublishState("hub-2", "proj-2", "fold-2", "urn:b2", "urn:b2:v7", "", "", "pub-7");
  model->SetLastPublishedChangeGuid(guid);
  model->UpdateChangeGuid();
  EXPECT_EQ(model->GetChangeGuid(), guid) << "published";

  loaded.Board()->GetSyncModel()->SetFeatureLink("h", "p", "urn:q", "f");
  EXPECT_NE(model->ComputeChangeGuid(), guid) << "linked with the MCAD side";
  loaded.Board()->GetSyncModel()->SetFeatureLink("", "", "", "");
  // Removing the link must bring back the old value exactly; only then can the difference checked
  // last be put down to the wire.
  ASSERT_EQ(model->ComputeChangeGuid(), guid);
  auto* wire = new oWire();
  wire->x2 = 32000;
  wire->layer = 21;
  loaded.drawing->AddObject(wire, loaded.Board(), nullptr);
  EXPECT_NE(model->ComputeChangeGuid(), guid) << "edited";
}

TEST(TeamFingerprint, BaseNamesEndBeforeTheLastPointUnlessItLeads)
{
  // The cut is made at the last point unless that is the first character: board.final.brd has its
  // last point at index 11 and keeps the 11 characters before it, while .brd has it at index 0 and
  // stays whole.
  const struct {
    const char* title;
    const char* base;
  } cases[] = {{"board.final.brd", "board.final"}, {".brd", ".brd"}, {"brd", "brd"}, {"a.b", "a"}, {"", ""}};
  for (const auto& c : cases)
    EXPECT_EQ(oHalcynTeamModel::BaseName(QLatin1String(c.title)), QLatin1String(c.base)) << c.title;
}

} // namespace HalcynTeamModelTest
