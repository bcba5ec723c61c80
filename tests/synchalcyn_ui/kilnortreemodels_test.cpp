/*
 * Runs two tree models, one called publish and one sync, against a fake cloud service and checks
 * their rows, flags, icons, signals and error reports. Helpers build the JSON answers, tCloud
 * registers them as routes, and MakeModel wraps either model in a tModel so that one test body can
 * drive both. The models load asynchronously, so a test starts a step, runs the event loop until
 * the loading counter is back at zero, and then looks at the rows. The order is fixed: hub list,
 * hub selection, project fetch, since each step needs the nodes the one before it brought. The
 * routes must stand before a model is made, because the model asks for the hub list without being
 * told to.
 */
#include "synchalcyn_ui/kilnortreemodels.h"

#include "cloud_service_fake.h"
#include "controls/iconset.h"
#include "synchalcyn_ui/kilnornode.h"
#include "log_capture.h"
#include "wait_until.h"

#include <QAbstractItemModelTester>
#include <QIcon>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

#include <functional>
#include <memory>
#include <stdexcept>

#include <gtest/gtest.h>

namespace KilnorTreeModelsTest {

QByteArray Json(const QJsonObject& object)
{
  return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QJsonObject Hub(const QString& id, const QString& name)
{
  return QJsonObject{
      {"id", id},
      {"attributes",
       QJsonObject{{"name", name}, {"extension", QJsonObject{{"type", cKilnorHub::TeamHubType}}}}}};
}

// The root folder id given here has to match the one in the project's ProjectFolderPath route, as
// "p1" and "urn:rf1" do, or the second stage of opening the project finds no answer.
QJsonObject Project(const QString& id, const QString& name, const QString& rootFolder)
{
  return QJsonObject{
      {"id", id},
      {"attributes", QJsonObject{{"name", name}}},
      {"relationships", QJsonObject{{"rootFolder", QJsonObject{{"data", QJsonObject{{"id", rootFolder}}}}}}}};
}

// Serves both as an entry in a folder listing and as the answer to a lineage request. The other
// urns derive from the first: "urn:d1" gives the tip "urn:d1:tip" and the version "urn:d1:v1".
QJsonObject File(const QString& urn, const QString& title, const QString& mimeType, const QString& docType,
                 const QString& features)
{
  QJsonObject properties{{"PCBDocType", QJsonObject{{"value", docType}}}};
  // Without features the key is left out altogether rather than sent with an empty value.
  if (!features.isEmpty())
    properties.insert("pcbs", QJsonObject{{"value", features}});
  return QJsonObject{
      {"lineage", QJsonObject{{"urn", urn}, {"title", title}, {"tipVersionUrn", urn + ":tip"}}},
      {"versionedFile",
       QJsonObject{
           {"urn", urn + ":v1"}, {"mimeType", mimeType}, {"fileType", "qx7"}, {"properties", properties}}}};
}

// One hub "Team A" with the projects "Board" (its top folder holds a folder "Sub", an MCAD
// design with one feature, a 3D document and a text file) and "Empty" (nothing inside).
// Every answer waits a little, so that fetches overlap as a user's clicks would.
struct tCloud {
  tCloud()
  {
    const QString mcad = QString::fromLatin1(cKilnorItem::HalcynMimeType);
    // The features travel as JSON text inside a JSON string, here {"f1":{"name":"Feature"}}. Its
    // one entry becomes the one child that OpenBoard waits for under "Design".
    const QString feature = QString::fromUtf8(Json({{"f1", QJsonObject{{"name", "Feature"}}}}));
    Add(tCloudServiceFake::HubsPath(), Json({{"data", QJsonArray{Hub("h1", "Team A")}}}));
    Add(tCloudServiceFake::HubProjectsPath("h1"),
        Json({{"data", QJsonArray{Project("p1", "Board", "urn:rf1"), Project("p2", "Empty", "urn:rf2")}}}));
    Add(tCloudServiceFake::ProjectFolderPath("p1", "urn:rf1"),
        Json({{"data", QJsonObject{{"urn", "urn:rf1"}, {"name", "Files"}}}}));
    Add(tCloudServiceFake::ProjectFolderPath("p2", "urn:rf2"),
        Json({{"data", QJsonObject{{"urn", "urn:rf2"}, {"name", "Files"}}}}));
    // The listing carries no features for "Design"; they come with the lineage answer below. A
    // test that needs the feature row must therefore wait beyond the folder's own load.
    const QJsonArray files{File("urn:d1", "Design", mcad, QString(), QString()),
                           File("urn:d3", "Model", mcad, "PCB3dDoc", QString()),
                           File("urn:t1", "Notes", "text/plain", QString(), QString())};
    Add(Contents("urn:rf1"), Page({QJsonObject{{"id", "urn:sub"}, {"name", "Sub"}}}, files));
    Add(Contents("urn:rf2"), Page({}, {}));
    Add(Contents("urn:sub"), Page({}, {}));
    Add(tCloudServiceFake::LineagePath("urn:d1"), Json(File("urn:d1", "Design", mcad, QString(), feature)));
  }
  // The query is part of the route's target, so it must agree with what the models send: first
  // page, at most 100 entries. The largest folder here has 4, so no second page comes into play.
  static QString Contents(const QString& folder)
  {
    return tCloudServiceFake::FolderContentsPath() +
           QStringLiteral("?folderUrn=%1&offset=0&limit=100").arg(folder);
  }
  // The listing is wrapped twice: the inner object is turned into text and sent as the string
  // value of "contents". For "Board" the total is 1 folder + 3 files = 4.
  static QByteArray Page(const QJsonArray& folders, const QJsonArray& files)
  {
    const QJsonObject contents{
        {"totalCount", folders.size() + files.size()}, {"folders", folders}, {"versionedFiles", files}};
    return Json({{"contents", QString::fromUtf8(Json(contents))}});
  }
  void Add(const QString& target, const QByteArray& body)
  {
    tCloudRoute route;
    route.target = target;
    route.body = body;
    route.delayMs = 40;
    fake.AddRoute(route);
  }
  tCloudServiceFake fake;
};

// Gives the first row with that name, or an invalid index if there is none. An invalid index used
// as a parent means the top level, so a misspelt parent name makes a nested lookup search the
// projects instead of failing at once. A row whose index is still invalid yields an empty name and
// is passed over.
QModelIndex Row(const QAbstractItemModel& model, const QString& name,
                const QModelIndex& parent = QModelIndex())
{
  for (int i = 0; i < model.rowCount(parent); ++i)
    if (model.index(i, 0, parent).data().toString() == name)
      return model.index(i, 0, parent);
  return QModelIndex();
}

// Both models behind one face, so that each case runs against both.
struct tModel {
  std::function<void(const QModelIndex&)> fetch;
  std::function<void(int)> selectHub;
  std::function<int()> counter;
  // Borrowed, like the root and the pointers inside the functions above: they hold as long as the
  // unique_ptr returned by MakeModel does.
  QAbstractItemModel* model;
  cKilnorRoot* root;
};

// Fills the face and hands the ownership to the caller, who must keep the result for as long as
// the face is used.
std::unique_ptr<QAbstractItemModel> MakeModel(bool publish, bool folders, bool features, tModel& face)
{
  if (publish) {
    auto m = std::make_unique<cHalcynTreeViewModel>(folders, features);
    // The raw pointer is taken before the unique_ptr is returned; moving the owner does not move
    // the object, so the lambdas stay valid.
    auto* p = m.get();
    face = {[p](const QModelIndex& i) { p->Fetch(i); }, [p](int i) { p->SelectHub(i); },
            [p] { return p->GetLoadingCounter(); }, p, p->GetRoot()};
    return m;
  }
  auto m = std::make_unique<cKilnorTreeViewModel>(folders, features);
  auto* p = m.get();
  face = {[p](const QModelIndex& i) { p->FetchIndex(i); }, [p](int i) { p->SelectHub(i); },
          [p] { return p->GetLoadingCounter(); }, p, p->GetRoot()};
  return m;
}

// Tells that no counted load is running, not that the wanted data is there. Most waits therefore
// pair it with a row or child count.
bool Idle(const tModel& m)
{
  return m.counter() == 0;
}

// Loads the hub list, the hub and the project "Board" with its files' versions.
void OpenBoard(tModel& m)
{
  // No call comes before this wait, as the model fetches the hub list itself. A failed ASSERT
  // leaves only this function; the calling test carries on and its own checks then fail as well.
  ASSERT_TRUE(ProcessEventsUntil([&] { return Idle(m) && m.root->ChildCount() == 1; }, 5000));
  m.selectHub(0);
  // The count tells the states apart: 1 row before a hub is chosen, 2 once "Board" and "Empty" are
  // in.
  ASSERT_TRUE(ProcessEventsUntil([&] { return Idle(m) && m.model->rowCount() == 2; }, 5000));
  m.fetch(Row(*m.model, "Board"));
  // The row is looked up afresh on every pass, since an index kept from before the load may no
  // longer fit the model. Four rows are the three files and "Sub".
  ASSERT_TRUE(
      ProcessEventsUntil([&] { return Idle(m) && m.model->rowCount(Row(*m.model, "Board")) == 4; }, 5000));
  // The MCAD design's version brings its feature.
  const QModelIndex design = Row(*m.model, "Design", Row(*m.model, "Board"));
  // Must hold before the next step, which reads the node through the index's internal pointer.
  ASSERT_TRUE(design.isValid());
  const auto* node = static_cast<const cKilnorNode*>(design.internalPointer());
  // The version's arrival is watched on the node itself, because an idle counter and four rows do
  // not show that the feature has come.
  ASSERT_TRUE(ProcessEventsUntil([&] { return node->IsFinished() && node->ChildCount() == 1; }, 5000));
  // Outlasts the 40 ms delay of the answers, so that late ones are dealt with before a caller
  // starts to count signals or requests.
  RunPast(100);
}

TEST(KilnorTreeModels, ShowAHubLazilyWithProjectsAsTheirTopFolders)
{
  // One row of the table: the three flags go to MakeModel in this order, and check then drives a
  // model made for this case alone.
  struct tCase {
    const char* what;
    bool publish;
    bool folders;
    bool features;
    std::function<void(tModel&, tCloud&)> check;
  };
  // Opens the board as part of the call, so a case uses it once, at its start, and reads further
  // rows straight from the model.
  const auto flagsOf = [](tModel& m, const QString& name) {
    OpenBoard(m);
    return m.model->flags(Row(*m.model, name, Row(*m.model, "Board")));
  };
  const Qt::ItemFlags both = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
  const tCase cases[] = {
      {"before a hub is chosen: one row, no index", true, true, false,
       [](tModel& m, tCloud&) {
         ASSERT_TRUE(ProcessEventsUntil([&] { return Idle(m); }, 5000));
         EXPECT_EQ(m.model->rowCount(), 1);
         EXPECT_FALSE(m.model->index(0, 0).isValid());
         EXPECT_EQ(m.model->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "Name");
       }},
      {"the same for the sync tree", false, true, false,
       [](tModel& m, tCloud&) {
         ASSERT_TRUE(ProcessEventsUntil([&] { return Idle(m); }, 5000));
         EXPECT_EQ(m.model->rowCount(), 1);
         EXPECT_FALSE(m.model->index(0, 0).isValid());
       }},
      {"a project's rows are its top folder's, their parent the project's row", true, true, false,
       [](tModel& m, tCloud&) {
         OpenBoard(m);
         const QModelIndex board = Row(*m.model, "Board");
         QStringList names;
         for (int i = 0; i < m.model->rowCount(board); ++i) {
           names << m.model->index(i, 0, board).data().toString();
           // Indexes compare by row, column, internal pointer and model, so this fails if the
           // hidden top folder "Files" is given as the parent instead of the project's row.
           EXPECT_EQ(m.model->parent(m.model->index(i, 0, board)), board);
         }
         EXPECT_EQ(names, QStringList({"Design", "Model", "Notes", "Sub"}));
         // FindFolderRow is not part of the shared face. The cast fits because this case sets
         // publish to true.
         auto* publish = static_cast<cHalcynTreeViewModel*>(m.model);
         EXPECT_EQ(publish->FindFolderRow(board, "Sub"), 3);
         // A miss gives 0, which is also a valid row, so the result alone does not tell "not
         // found" from a folder in the first row.
         EXPECT_EQ(publish->FindFolderRow(board, "Design"), 0) << "a file is no folder";
         EXPECT_EQ(publish->FindFolderRow(board, "None"), 0);
         // The chosen hub has no row of its own: projects sit at the top level.
         EXPECT_FALSE(m.model->parent(board).isValid());
       }},
      {"the sync tree maps the project the same way", false, true, false,
       [](tModel& m, tCloud&) {
         OpenBoard(m);
         const QModelIndex board = Row(*m.model, "Board");
         EXPECT_EQ(m.model->rowCount(board), 4);
         EXPECT_EQ(m.model->parent(Row(*m.model, "Sub", board)), board);
       }},
      {"a started fetch only announces a layout change", true, true, false,
       [](tModel& m, tCloud& cloud) {
         OpenBoard(m);
         // Taken once OpenBoard has let everything settle; the equal number at the end shows that
         // fetching a loaded project sends no new request.
         const int sent = cloud.fake.Targets().size();
         int about = 0;
         int changed = 0;
         QObject::connect(m.model, &QAbstractItemModel::layoutAboutToBeChanged, [&about] { ++about; });
         QObject::connect(m.model, &QAbstractItemModel::layoutChanged, [&changed] { ++changed; });
         m.fetch(Row(*m.model, "Board"));
         // Checked before the event loop runs again, so both signals must come from within the
         // fetch call itself.
         EXPECT_EQ(about, 1);
         EXPECT_EQ(changed, 1);
         EXPECT_EQ(m.counter(), 0);
         RunPast(100);
         EXPECT_EQ(cloud.fake.Targets().size(), sent);
       }},
      {"two fetches: one start, the stop after both", false, true, false,
       [](tModel& m, tCloud&) {
         // Stops short of OpenBoard, which would already have loaded "Board" and left one of the
         // two fetches with nothing to wait for.
         ASSERT_TRUE(ProcessEventsUntil([&] { return Idle(m) && m.root->ChildCount() == 1; }, 5000));
         m.selectHub(0);
         ASSERT_TRUE(ProcessEventsUntil([&] { return Idle(m); }, 5000));
         // The spies start after the hub's load has ended, so they count the two fetches alone.
         // The signals are named as text because the pointer is of the base class, which does not
         // declare them.
         QSignalSpy start(m.model, SIGNAL(StartLoading()));
         QSignalSpy stop(m.model, SIGNAL(StopLoading()));
         m.fetch(Row(*m.model, "Board"));
         m.fetch(Row(*m.model, "Empty"));
         // Each fetch adds one as it is called, yet only the step from 0 to 1 announces a start.
         EXPECT_EQ(m.counter(), 2);
         EXPECT_EQ(start.count(), 1);
         ASSERT_TRUE(ProcessEventsUntil([&] { return stop.count() > 0; }, 5000));
         EXPECT_EQ(stop.count(), 1);
         EXPECT_EQ(m.model->rowCount(Row(*m.model, "Board")), 4) << "both stages of a project ended first";
         // Zero rows differ from the single row of a node not loaded yet, so this also shows that
         // the empty project's load is complete.
         EXPECT_EQ(m.model->rowCount(Row(*m.model, "Empty")), 0);
       }},
      {"publish tree: a design with features enabled, not selectable; other files greyed", true, true, false,
       [&](tModel& m, tCloud&) {
         EXPECT_EQ(flagsOf(m, "Design"), Qt::ItemIsEnabled);
         EXPECT_EQ(m.model->flags(Row(*m.model, "Notes", Row(*m.model, "Board"))), Qt::NoItemFlags);
         EXPECT_EQ(m.model->flags(Row(*m.model, "Sub", Row(*m.model, "Board"))), both);
       }},
      {"publish tree without folders selectable", true, false, false,
       [&](tModel& m, tCloud&) { EXPECT_EQ(flagsOf(m, "Sub"), Qt::ItemIsEnabled); }},
      {"sync tree: a 3D document always selectable, a plain file greyed", false, false, false,
       [&](tModel& m, tCloud&) {
         // Selectable although both flags are false: the document type "PCB3dDoc" decides, not the
         // features setting.
         EXPECT_EQ(flagsOf(m, "Model"), both);
         EXPECT_EQ(m.model->flags(Row(*m.model, "Notes", Row(*m.model, "Board"))), Qt::NoItemFlags);
         const QModelIndex feature = m.model->index(0, 0, Row(*m.model, "Design", Row(*m.model, "Board")));
         EXPECT_EQ(m.model->flags(feature), Qt::ItemIsEnabled) << "features not selectable here";
       }},
      {"sync tree: features selectable when asked", false, false, true,
       [&](tModel& m, tCloud&) {
         // The features flag moves to the child only: the design stays unselectable while its
         // feature, merely enabled in the case before, becomes selectable.
         EXPECT_EQ(flagsOf(m, "Design"), Qt::ItemIsEnabled);
         const QModelIndex feature = m.model->index(0, 0, Row(*m.model, "Design", Row(*m.model, "Board")));
         EXPECT_EQ(m.model->flags(feature), both);
       }},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Declared ahead of the model so that it is destroyed after it; the model never outlives the
    // service it talks to.
    tCloud cloud;
    // The one departure from the tester's rules is the models' own: a node not loaded
    // yet offers one row whose index stays invalid until its children are there.
    cLogCapture log;
    tModel face;
    auto model = MakeModel(c.publish, c.folders, c.features, face);
    // In this mode the tester logs a broken rule as a warning instead of ending the run, which
    // lets the log capture above sort the reports. It is attached before the check so that it
    // follows the whole load.
    QAbstractItemModelTester tester(model.get(), QAbstractItemModelTester::FailureReportingMode::Warning);
    c.check(face, cloud);
    QStringList others;
    // Keeps the tester's own reports, marked "FAIL!", and drops those about an invalid index;
    // unrelated warnings do not count.
    for (const QString& w : log.Warnings())
      if (w.contains("FAIL!") && !w.contains("isValid() () returned FALSE"))
        others << w;
    EXPECT_TRUE(others.isEmpty()) << others.join('\n').toStdString();
  }
}

// A project that does not hold exactly its top folder: the publish tree reports the
// error, the sync tree keeps quiet; both show no rows and stop counting.
TEST(KilnorTreeModels, AProjectWithTwoChildrenShowsNothingAndEndsItsLoad)
{
  for (const bool publish : {true, false}) {
    SCOPED_TRACE(publish ? "publish" : "sync");
    tCloud cloud;
    tModel m;
    auto model = MakeModel(publish, true, false, m);
    QStringList errors;
    // The signal carries an exception_ptr, whose text can be read only by throwing it again and
    // catching it.
    const auto record = [&errors](std::exception_ptr eptr) {
      try {
        std::rethrow_exception(eptr);
      } catch (const std::exception& e) {
        errors << e.what();
      }
    };
    // Each model class declares its own ErrorLoading, so the connection needs the concrete type;
    // the cast gives null for the sync tree and leads to the other branch.
    if (auto* p = qobject_cast<cHalcynTreeViewModel*>(model.get()))
      QObject::connect(p, &cHalcynTreeViewModel::ErrorLoading, record);
    else
      QObject::connect(static_cast<cKilnorTreeViewModel*>(model.get()), &cKilnorTreeViewModel::ErrorLoading,
                       record);
    ASSERT_TRUE(ProcessEventsUntil([&] { return Idle(m) && m.root->ChildCount() == 1; }, 5000));
    m.selectHub(0);
    ASSERT_TRUE(ProcessEventsUntil([&] { return Idle(m); }, 5000));
    const QModelIndex board = Row(*m.model, "Board");
    m.fetch(board);
    // A second child arrives beside the top folder the reply brings.
    cKilnorNode* project = m.root->ChildAt(0)->ChildAt(0);
    // Added after the fetch has begun but before events run, so the reply finds the stray folder
    // in place and its own folder makes two children. The path goes from the root to the first hub
    // and on to its first project, "Board".
    project->AddChild(new cKilnorFolder(QJsonObject{{"id", "urn:x"}, {"name", "Stray"}}, project));
    ASSERT_TRUE(ProcessEventsUntil([&] { return project->ChildCount() == 2 && Idle(m); }, 5000));
    EXPECT_EQ(m.model->rowCount(board), 0);
    EXPECT_FALSE(m.model->index(0, 0, board).isValid());
    // Comparing whole lists also checks that the publish tree reports the error just once.
    EXPECT_EQ(errors, publish ? QStringList({"unexpected number of children"}) : QStringList());
  }
}

// Which loading failures each model passes on; either way a failed load stops counting,
// so that the loading label goes.
TEST(KilnorTreeModels, LoadingFailuresByModelAndNode)
{
  const struct {
    const char* what;
    bool publish;
    bool hubFails; // else the hub list itself
    int errors;
  } cases[] = {
      {"publish tree, hub list", true, false, 1},
      {"publish tree, a hub's projects", true, true, 1},
      {"sync tree, hub list", false, false, 1},
      {"sync tree, a hub's projects: not passed on", false, true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tCloud cloud;
    // The constructor of tCloud has already given this target a good answer, and the case relies
    // on the later route taking over. It has to be added before the model is made, which starts
    // the hub list's load.
    cloud.fake.AddJson(c.hubFails ? tCloudServiceFake::HubProjectsPath("h1") : tCloudServiceFake::HubsPath(),
                       "{\"Message\": \"down\"}", 500);
    tModel m;
    auto model = MakeModel(c.publish, true, false, m);
    int errors = 0;
    // Connected before the event loop first runs, so that a failure of the hub list is not missed.
    if (auto* p = qobject_cast<cHalcynTreeViewModel*>(model.get()))
      QObject::connect(p, &cHalcynTreeViewModel::ErrorLoading, [&errors] { ++errors; });
    else
      QObject::connect(static_cast<cKilnorTreeViewModel*>(model.get()), &cKilnorTreeViewModel::ErrorLoading,
                       [&errors] { ++errors; });
    // With the hub list itself failing there is no hub to select, and the case goes straight to
    // the wait.
    if (c.hubFails) {
      ASSERT_TRUE(ProcessEventsUntil([&] { return Idle(m) && m.root->ChildCount() == 1; }, 5000));
      m.selectHub(0);
    }
    ASSERT_TRUE(ProcessEventsUntil([&] { return Idle(m); }, 5000));
    // Leaves time for a second report to show up, so the count below would catch an error passed
    // on twice.
    RunPast(100);
    EXPECT_EQ(errors, c.errors);
    EXPECT_EQ(m.counter(), 0);
  }
}

TEST(KilnorTreeModels, IconsByKind)
{
  tCloud cloud;
  for (const bool publish : {true, false}) {
    SCOPED_TRACE(publish ? "publish" : "sync");
    tModel m;
    auto model = MakeModel(publish, true, true, m);
    OpenBoard(m);
    const QModelIndex board = Row(*m.model, "Board");
    // QIcon has no equality operator, so the cache keys are compared. They match if both icons
    // share the same data, which needs GetSvgIcon to return the same icon for the same name each
    // time.
    const auto icon = [&](const QModelIndex& i) {
      return m.model->data(i, Qt::DecorationRole).value<QIcon>().cacheKey();
    };
    EXPECT_EQ(icon(board), GetSvgIcon("KilnorProject").cacheKey());
    EXPECT_EQ(icon(Row(*m.model, "Sub", board)), GetSvgIcon("KilnorFolder").cacheKey());
    EXPECT_EQ(icon(Row(*m.model, "Design", board)), GetSvgIcon("KilnorDesign").cacheKey());
    EXPECT_EQ(icon(Row(*m.model, "Notes", board)), GetSvgIcon("KilnorFile").cacheKey());
    // The one kind the models draw differently: the publish tree shows a 3D document as a design,
    // the sync tree with the icon of a feature.
    EXPECT_EQ(icon(Row(*m.model, "Model", board)),
              GetSvgIcon(publish ? "KilnorDesign" : "HalcynPcbFeature").cacheKey());
    EXPECT_EQ(icon(m.model->index(0, 0, Row(*m.model, "Design", board))),
              GetSvgIcon("HalcynPcbFeature").cacheKey());
  }
}

} // namespace KilnorTreeModelsTest
