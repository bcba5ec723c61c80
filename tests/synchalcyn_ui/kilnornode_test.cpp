/*
 * Loads the nodes of the cloud's project tree from a fake service and checks which requests they
 * send, which children they get and which signals reach the node and the root. Small builders
 * first produce the JSON of hubs, projects, folders and files in the nesting the nodes read. A
 * chain of root, hub, project and folder is then linked by hand, so a test can load one node
 * without loading those above it. Further tests cover the files of a folder with their board
 * features, item versions built straight from a reply, and the web address of a hub or item.
 * Loading is asynchronous: a test sets its routes first, calls Load and runs the event loop until
 * the node has finished or failed.
 */
#include "synchalcyn_ui/kilnornode.h"

#include "cloud_service_fake.h"
#include "message_answers.h"
#include "qt_print.h"
#include "scoped_environment.h"
#include "wait_until.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace KilnorNodeTest {

QByteArray Json(const QJsonObject& object)
{
  return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// The name and the type sit at different depths, the type one level further down in the extension.
// Without a type the field is still written, but with no text in it.
QJsonObject Hub(const QString& id, const QString& name, const QString& type = QString())
{
  return QJsonObject{{"id", id},
                     {"attributes", QJsonObject{{"name", name}, {"extension", QJsonObject{{"type", type}}}}}};
}

// The id of the root folder lies four levels down, under relationships, rootFolder, data and id.
// The project has to ask for this folder, so the tests use it in the expected request.
QJsonObject Project(const QString& id, const QString& name, const QString& rootFolder)
{
  return QJsonObject{
      {"id", id},
      {"attributes", QJsonObject{{"name", name}}},
      {"relationships", QJsonObject{{"rootFolder", QJsonObject{{"data", QJsonObject{{"id", rootFolder}}}}}}}};
}

QJsonObject FolderEntry(const QString& id, const QString& name)
{
  return QJsonObject{{"id", id}, {"name", name}};
}

// The design's feature object as the service stores it: JSON text, ids b and a named
// Zeta and Alpha.
QString TwoFeatures()
{
  // QJsonObject keeps its keys sorted, so the text has a before b although b is written first
  // here. The features differ in their fields as well: b alone has a state and a alone a time of
  // its last push.
  return QString::fromUtf8(Json(QJsonObject{
      {"b", QJsonObject{{"name", "Zeta"}, {"change", "c2"}, {"state", 2}}},
      {"a", QJsonObject{{"name", "Alpha"}, {"change", "c1"}, {"lastpushedtime", "2026-03-04T05:06:07Z"}}}}));
}

// A file of a folder listing (or a version reply: the same form).
QJsonObject File(const QString& urn, const QString& title, const QString& mimeType, const QString& docType = QString(),
                 const QString& features = QString(), const QJsonArray& states = QJsonArray())
{
  // Properties are not plain values: each one is an object with its content under "value".
  QJsonObject properties{{"PCBDocType", QJsonObject{{"value", docType}}},
                         {"PCB3DRevisionId", QJsonObject{{"value", "rev-7"}}},
                         {"description", QJsonObject{{"value", "First cut"}}}};
  // Tests for null and not for empty, so a caller that leaves the argument out gets a file without
  // the pcbs property at all.
  if (!features.isNull())
    properties.insert("pcbs", QJsonObject{{"value", features}});
  // The version's urn ends in :v1 and the tip of the lineage in :tip. The endings differ so that a
  // test can tell which of the two places an item took its version from.
  QJsonObject versionedFile{{"urn", urn + ":v1"}, {"mimeType", mimeType}, {"fileType", "qx7"},
                            {"versionNumber", 3},  {"properties", properties}};
  if (!states.isEmpty())
    versionedFile.insert("states", states);
  return QJsonObject{{"lineage", QJsonObject{{"urn", urn}, {"title", title}, {"tipVersionUrn", urn + ":tip"}}},
                     {"versionedFile", versionedFile}};
}

QByteArray Page(int totalCount, const QJsonArray& folders, const QJsonArray& files = QJsonArray())
{
  // The contents are JSON text inside a JSON string, so a reader has to parse twice. totalCount
  // speaks of the whole folder and may be far larger than the number of entries on this page,
  // which is what makes a node ask for more.
  const QJsonObject contents{{"totalCount", totalCount}, {"folders", folders}, {"versionedFiles", files}};
  return Json(QJsonObject{{"contents", QString::fromUtf8(Json(contents))}});
}

QString PagePath(const QString& folder, int offset, int limit = 100)
{
  // Requests are compared as whole strings, so the order of the parameters is part of what is
  // expected. With the limit of 100 the pages start at 0, 100 and 200.
  return tCloudServiceFake::FolderContentsPath() +
         QStringLiteral("?folderUrn=%1&offset=%2&limit=%3").arg(folder).arg(offset).arg(limit);
}

QStringList Names(const cKilnorNode* node)
{
  // Keeps the order in which the children stand, so comparing the result also checks the sorting.
  QStringList names;
  for (int i = 0; i < node->ChildCount(); ++i)
    names << node->ChildAt(i)->GetName();
  return names;
}

// The signals a node emitted, in order.
struct tSignals {
  // One list takes the three kinds of signal, so the comparison covers their order as well as
  // their number. For an empty listing that order is "recursive" before "children".
  explicit tSignals(cKilnorNode* node)
  {
    QObject::connect(node, &cKilnorNode::RecursivelyFinishedLoading, [this] { said << "recursive"; });
    QObject::connect(node, &cKilnorNode::ChildrenFinishedLoading, [this] { said << "children"; });
    QObject::connect(node, &cKilnorNode::ErrorLoading, [this](std::exception_ptr eptr) {
      said << "error";
      error = eptr;
    });
  }
  QStringList said;
  std::exception_ptr error;
};

// A root with one hub, one project and its root folder "urn:f1", linked as a loaded tree
// would link them.
struct tChain {
  // Both steps are needed for each node: the constructor tells it its parent, and AddChild puts it
  // into the parent's list. A node that has a parent but is not in the list answers -1 for its
  // index. The project already holds its folder here, which is why the case about a project's root
  // folder builds another one.
  tChain()
  {
    hub = new cKilnorHub(Hub("h1", "Team"), &root);
    root.AddChild(hub);
    project = new cKilnorProject(Project("p1", "Board", "urn:f1"), hub);
    hub->AddChild(project);
    folder = new cKilnorFolder(QJsonObject{{"id", "urn:f1"}, {"name", "Root"}}, project);
    project->AddChild(folder);
  }
  cKilnorRoot root;
  cKilnorHub* hub;
  cKilnorProject* project;
  cKilnorFolder* folder;
};

bool Settled(const cKilnorNode* node)
{
  // A failure counts as an end too. Waiting for a finished node alone would run into the timeout
  // in the cases where a page is refused.
  return node->IsFinished() || node->GetState() == cKilnorNode::stFailed;
}

// Loading: each case sets routes, loads one node of the chain as its steps say, and
// compares the requests, the node's end and the signals at the node and at the root.
TEST(KilnorTree, LoadsPageByPageAndReportsUpTheTree)
{
  // The targets are compared in order and in full, so a request too many fails a case just like a
  // missing one. The expected signals show what travels upwards: an error is heard at the root
  // too, while the children signal of a folder or project stays with that node. "recursive" is
  // expected where a listing brought no children; new children have not been loaded themselves.
  struct tCase {
    const char* what;
    std::function<void(tCloudServiceFake&)> routes;
    std::function<cKilnorNode*(tChain&)> node;
    QStringList steps; // "load", "wait", "remove": every child
    QStringList targets;
    int state;
    QStringList children;
    QStringList nodeSignals;
    QStringList rootSignals;
    // With a third request held back: the children and state while it is pending.
    QStringList beforeThird = {};
    int stateBeforeThird = -1;
  };
  const QString f1 = QStringLiteral("urn:f1");
  const tCase cases[] = {
      {"hubs without data",
       [](tCloudServiceFake& fake) { fake.AddJson(tCloudServiceFake::HubsPath(), Json({{"data", QJsonArray()}})); },
       [](tChain& chain) -> cKilnorNode* {
         // Takes out the hub of the chain, so the root starts empty and its children come from the
         // answer alone.
         chain.root.RemoveChildren(0, 1);
         return &chain.root;
       },
       {"load", "wait"},
       {tCloudServiceFake::HubsPath()},
       3,
       {},
       {"recursive", "children"},
       {"recursive", "children"}},
      {"hubs of every type, sorted by name, case first",
       [](tCloudServiceFake& fake) {
         // Capital letters sort before small ones, which puts "Zed" ahead of "beta". The hub of
         // type "other" is listed as well: the root does not filter by type.
         fake.AddJson(tCloudServiceFake::HubsPath(),
                      Json({{"data", QJsonArray{Hub("h3", "beta", "other"), Hub("h2", "Zed", cKilnorHub::TeamHubType),
                                                Hub("h4", "Alpha", cKilnorHub::PersonalHubType)}}}));
       },
       [](tChain& chain) -> cKilnorNode* {
         chain.root.RemoveChildren(0, 1);
         return &chain.root;
       },
       {"load", "wait"},
       {tCloudServiceFake::HubsPath()},
       3,
       {"Alpha", "Zed", "beta"},
       {"children"},
       {"children"}},
      {"a project asks for the root folder of its relationships",
       [](tCloudServiceFake& fake) {
         // This answer gives the folder's id as "urn" and not as "id". The second load in the
         // steps must add no request, as the project already has its folder.
         fake.AddJson(tCloudServiceFake::ProjectFolderPath("p2", "urn:rf"),
                      Json({{"data", QJsonObject{{"urn", "urn:rf"}, {"name", "Project Files"}}}}));
       },
       [](tChain& chain) -> cKilnorNode* {
         auto* project = new cKilnorProject(Project("p2", "Other", "urn:rf"), chain.hub);
         chain.hub->AddChild(project);
         return project;
       },
       {"load", "wait", "load"},
       {tCloudServiceFake::ProjectFolderPath("p2", "urn:rf")},
       3,
       {"Project Files"},
       {"children"},
       {}},
      {"250 files in three pages, a second load sends nothing",
       [f1](tCloudServiceFake& fake) {
         // The offset grows by the limit of 100 and not by the number of entries received: this
         // page brings two, and the next request still starts at 100. With a count of 250 the
         // pages at 0, 100 and 200 cover the folder, and no request for 300 follows.
         fake.AddJson(PagePath(f1, 0), Page(250, {FolderEntry("urn:f3", "c"), FolderEntry("urn:f4", "a")}));
         fake.AddJson(PagePath(f1, 100), Page(250, {FolderEntry("urn:f5", "B")}));
         tCloudRoute last;
         last.target = PagePath(f1, 200);
         last.body = Page(250, {FolderEntry("urn:f6", "b")});
         // Holds the last page back, so the test can look at the node in between. At that point
         // the children stand as they came, c, a, B; sorting takes place after the last page and
         // gives B, a, b, c.
         last.delayMs = 300;
         fake.AddRoute(last);
       },
       [](tChain& chain) -> cKilnorNode* { return chain.folder; },
       {"load", "load", "wait", "load"},
       {PagePath(f1, 0), PagePath(f1, 100), PagePath(f1, 200)},
       3,
       {"B", "a", "b", "c"},
       {"children"},
       {},
       {"c", "a", "B"},
       2},
      {"the second page fails",
       [f1](tCloudServiceFake& fake) {
         fake.AddJson(PagePath(f1, 0), Page(250, {FolderEntry("urn:f3", "c")}));
         // The third page has a route, but must not be asked for once the second has failed. The
         // child from the first page stays in the node.
         fake.AddJson(PagePath(f1, 100), "{}", 500);
         fake.AddJson(PagePath(f1, 200), Page(250, {FolderEntry("urn:f6", "b")}));
       },
       [](tChain& chain) -> cKilnorNode* { return chain.folder; },
       {"load", "wait"},
       {PagePath(f1, 0), PagePath(f1, 100)},
       5,
       {"c"},
       {"error"},
       {"error"}},
      {"a count of 10000 with an empty first page",
       [f1](tCloudServiceFake& fake) { fake.AddJson(PagePath(f1, 0), Page(10000, {})); },
       [](tChain& chain) -> cKilnorNode* { return chain.folder; },
       {"load", "wait"},
       {PagePath(f1, 0)},
       3,
       {},
       {"recursive", "children"},
       {}},
      {"a count of 10000 with an empty second page",
       [f1](tCloudServiceFake& fake) {
         // The count promises a hundred pages of 100. An empty page ends the listing all the same,
         // so a wrong count cannot keep the node asking.
         fake.AddJson(PagePath(f1, 0), Page(10000, {FolderEntry("urn:f3", "c")}));
         fake.AddJson(PagePath(f1, 100), Page(10000, {}));
       },
       [](tChain& chain) -> cKilnorNode* { return chain.folder; },
       {"load", "wait"},
       {PagePath(f1, 0), PagePath(f1, 100)},
       3,
       {"c"},
       {"children"},
       {}},
      {"all children removed, the next load lists the folder from the first page",
       [f1](tCloudServiceFake& fake) { fake.AddJson(PagePath(f1, 0), Page(1, {FolderEntry("urn:f3", "c")})); },
       [](tChain& chain) -> cKilnorNode* { return chain.folder; },
       {"load", "wait", "remove", "load", "wait"},
       {PagePath(f1, 0), PagePath(f1, 0)},
       3,
       {"c"},
       {"children", "children"},
       {}},
      {"the listing is dropped while its page is on the way: only the new one counts",
       [f1](tCloudServiceFake& fake) {
         tCloudRoute page;
         page.target = PagePath(f1, 0);
         page.body = Page(150, {FolderEntry("urn:f3", "c")});
         // The delay keeps the first request open while the children are removed and the folder is
         // loaded again. Both requests for offset 0 are answered, but the earlier answer belongs
         // to the dropped listing: if it counted, "c" would appear twice or the page at 100 would
         // be asked for twice.
         page.delayMs = 200;
         fake.AddRoute(page);
         fake.AddJson(PagePath(f1, 100), Page(150, {FolderEntry("urn:f4", "d")}));
       },
       [](tChain& chain) -> cKilnorNode* { return chain.folder; },
       {"load", "remove", "load", "wait"},
       {PagePath(f1, 0), PagePath(f1, 0), PagePath(f1, 100)},
       3,
       {"c", "d"},
       {"children"},
       {}},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    tCloudServiceFake fake;
    c.routes(fake);
    // Declared after the fake and therefore destroyed before it, so the nodes are gone when the
    // service ends.
    tChain chain;
    cKilnorNode* node = c.node(chain);
    // In the two cases that load the root, both records listen to the same node, which is why
    // their expected lists are equal there.
    tSignals atNode(node);
    tSignals atRoot(&chain.root);
    for (const QString& step : c.steps) {
      if (step == QLatin1String("load")) {
        node->Load();
      } else if (step == QLatin1String("remove")) {
        // Removing works on an empty range too: in the case of the dropped listing no child has
        // arrived yet, and the call is RemoveChildren(0, 0). It must still succeed and take the
        // node back to the state from which Load begins with the first page.
        EXPECT_TRUE(node->RemoveChildren(0, node->ChildCount()));
        EXPECT_EQ(node->GetState(), cKilnorNode::stSelfLoaded);
      } else {
        // -1 marks a case without a look in between; the one with three pages sets a state here.
        if (c.stateBeforeThird != -1) {
          // Three recorded requests mean that the first two pages have been answered and the third
          // is waiting. Nothing may have been signalled by then, because the listing is not
          // complete.
          ASSERT_TRUE(ProcessEventsUntil([&] { return fake.Targets().size() == 3; }, 5000));
          RunPast(50);
          EXPECT_EQ(Names(node), c.beforeThird) << "appended in order, not sorted yet";
          EXPECT_EQ(node->GetState(), c.stateBeforeThird);
          EXPECT_TRUE(atNode.said.isEmpty());
        }
        ASSERT_TRUE(ProcessEventsUntil([&] { return Settled(node); }, 5000));
        // Long enough for a request that must not come.
        RunPast(100);
      }
    }
    EXPECT_EQ(fake.Targets(), c.targets);
    EXPECT_EQ(node->GetState(), c.state);
    EXPECT_EQ(Names(node), c.children);
    EXPECT_EQ(atNode.said, c.nodeSignals);
    EXPECT_EQ(atRoot.said, c.rootSignals);
    // The index has to follow the sorted order, not the order of arrival, and the new children
    // have to know their parent.
    for (int i = 0; i < node->ChildCount(); ++i) {
      EXPECT_EQ(node->ChildAt(i)->GetParent(), node);
      EXPECT_EQ(node->ChildAt(i)->IndexInParent(), i);
    }
  }
}

// The answers of a tree: identity, navigation and the predicates.
TEST(KilnorTree, NodesAnswerFromTheirJson)
{
  tChain chain;
  EXPECT_EQ(chain.root.IndexInParent(), 0);
  EXPECT_EQ(chain.root.GetType(), QStringLiteral("root"));
  EXPECT_EQ(chain.folder->GetProject(), chain.project);
  EXPECT_EQ(chain.folder->GetHub(), chain.hub);
  // A folder counts as its own folder, so a caller can ask any node inside the tree in the same
  // way.
  EXPECT_EQ(chain.folder->GetFolder(), chain.folder);
  EXPECT_EQ(chain.project->GetRootFolderId(), QStringLiteral("urn:f1"));
  // Positions outside the list give a null pointer. RemoveChildren refuses a range that does not
  // fit as a whole: with one child, asking for two removes none, and the count below is still 1.
  EXPECT_EQ(chain.root.ChildAt(-1), nullptr);
  EXPECT_EQ(chain.root.ChildAt(1), nullptr);
  EXPECT_FALSE(chain.root.RemoveChildren(0, 2));
  EXPECT_FALSE(chain.root.RemoveChildren(-1, 1));
  EXPECT_EQ(chain.root.ChildCount(), 1);

  cKilnorHub stray(Hub("h9", "Stray"), nullptr);
  // A node without a parent answers 0 as the root does; -1 is kept for one whose parent does not
  // have it in its list.
  EXPECT_EQ(stray.IndexInParent(), 0);
  cKilnorFolder orphan(FolderEntry("urn:o", "Orphan"), &chain.root);
  EXPECT_EQ(orphan.IndexInParent(), -1) << "the root does not hold it";

  struct tHubCase {
    const char* type;
    bool supported;
    bool team;
  };
  // Personal and team hubs are supported, and of these two the team hub alone counts as one of a
  // team. A type that merely looks similar, or none, is neither.
  const tHubCase hubs[] = {{cKilnorHub::PersonalHubType, true, false},
                           {cKilnorHub::TeamHubType, true, true},
                           {"hubs:velmonte.core:hub", false, false},
                           {"", false, false}};
  for (const tHubCase& h : hubs) {
    SCOPED_TRACE(h.type);
    const cKilnorHub hub(Hub("h", "H", h.type), nullptr);
    EXPECT_EQ(hub.IsSupportedHub(), h.supported);
    EXPECT_EQ(hub.IsTeamHub(), h.team);
    // A hub knows its own data from the JSON it was built with, so it counts as loaded itself
    // although no load of its projects has begun.
    EXPECT_EQ(hub.GetState(), cKilnorNode::stSelfLoaded);
    EXPECT_TRUE(hub.IsSelfLoaded());
    EXPECT_FALSE(hub.IsLoadStarted());
  }

  // Without an "id" the urn serves as the id, and the display name is found under the attributes.
  const cKilnorFolder shown(QJsonObject{{"urn", "urn:u"}, {"attributes", QJsonObject{{"displayName", "Shared"}}}},
                            nullptr);
  EXPECT_EQ(shown.GetId(), QStringLiteral("urn:u"));
  EXPECT_EQ(shown.GetDisplayName(), QStringLiteral("Shared"));

  // Has to exist before the nodeless questions below, since it collects the messages that they
  // bring up. Its count grows by one with each of the two mistakes.
  cMessageAnswers answers;
  const cKilnorFolder nameless(QJsonObject{{"name", "X"}}, nullptr);
  EXPECT_EQ(nameless.GetId(), QString());
  EXPECT_EQ(answers.Messages().size(), 1) << "a folder without id or urn is reported";
  EXPECT_EQ(chain.root.GetName(), QString());
  EXPECT_EQ(answers.Messages().size(), 2) << "asking the root for its name is a programming error";
}

// Files of a folder listing: which node each becomes, which request it needs, and its
// board features.
TEST(KilnorItems, FilesOfAListingBecomeItemsWithTheirFeatures)
{
  const QString mcad = QString::fromLatin1(cKilnorItem::HalcynMimeType);
  // What a file is decides where its features come from. A PCB 3D document has them in the listing
  // and sends no further request, while an MCAD design takes them from the version it fetches.
  // When the listing names features and the version has none, the version wins and the item has no
  // children.
  struct tCase {
    const char* what;
    QJsonObject file;
    int lineageStatus; // 0: no route
    QByteArray lineage;
    bool pcb3d;
    QStringList lineageTargets;
    int itemState;
    QStringList featureIds;
    int rootErrors;
  };
  const QString lineagePath = tCloudServiceFake::LineagePath("urn:l1");
  const tCase cases[] = {
      {"a PCB 3D document", File("urn:l1", "Doc", mcad, "PCB3dDoc", TwoFeatures()), 0, {}, true, {}, 3, {"a", "b"}, 0},
      {"a file of another kind", File("urn:l1", "Notes", "text/plain"), 200, "{}", false, {}, 3, {}, 0},
      {"an MCAD design fetches its version",
       File("urn:l1", "Board", mcad),
       200,
       Json(File("urn:l1", "Board", mcad, QString(), TwoFeatures())),
       false,
       {lineagePath},
       3,
       {"a", "b"},
       0},
      {"an MCAD design whose version has no features",
       File("urn:l1", "Board", mcad, QString(), TwoFeatures()),
       200,
       Json(File("urn:l1", "Board", mcad)),
       false,
       {lineagePath},
       3,
       {},
       0},
      {"an MCAD design whose version fails",
       File("urn:l1", "Board", mcad),
       404,
       "{\"Message\": \"gone\"}",
       false,
       {lineagePath},
       5,
       {},
       1},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    tCloudServiceFake fake;
    fake.AddJson(PagePath("urn:f1", 0), Page(1, {}, {c.file}));
    // A case with status 0 registers no route, as no request is expected. The plain text file does
    // get one, so that a request sent by mistake would be seen in the targets and not fail for
    // another reason.
    if (c.lineageStatus)
      fake.AddJson(lineagePath, c.lineage, c.lineageStatus);
    tChain chain;
    tSignals atRoot(&chain.root);
    chain.folder->Load();
    // The item exists as soon as the listing has been read, while its own request may still be
    // running. Its end is therefore waited for separately.
    ASSERT_TRUE(ProcessEventsUntil([&] { return chain.folder->ChildCount() == 1; }, 5000));
    cKilnorNode* item = chain.folder->ChildAt(0);
    ASSERT_TRUE(ProcessEventsUntil([&] { return Settled(item) || item->GetState() == cKilnorNode::stFailed; }, 5000));
    RunPast(50);
    // What is left after taking out the folder's page are the requests made for the item.
    QStringList lineageTargets = fake.Targets();
    lineageTargets.removeAll(PagePath("urn:f1", 0));
    EXPECT_EQ(lineageTargets, c.lineageTargets);
    // The class of the node and its own answer have to agree, since code may ask either way.
    EXPECT_EQ(dynamic_cast<cPcb3dDoc*>(item) != nullptr, c.pcb3d);
    EXPECT_EQ(static_cast<cKilnorItem*>(item)->IsPcb3dDoc(), c.pcb3d);
    EXPECT_EQ(item->GetState(), c.itemState);
    QStringList ids;
    for (int i = 0; i < item->ChildCount(); ++i)
      ids << item->ChildAt(i)->GetId();
    EXPECT_EQ(ids, c.featureIds);
    // A version that cannot be fetched is reported once at the root, three levels above the folder
    // that holds the item.
    EXPECT_EQ(atRoot.said.count("error"), c.rootErrors);
    if (c.itemState == 3) {
      // The folder cannot be finished before its item is, so this also shows that the end of the
      // item was passed up to it.
      EXPECT_TRUE(chain.folder->IsFinished()) << "the folder saw the item complete";
      item->Load();
      RunPast(50);
      // One request for the page plus those already made for the item: loading it once more adds
      // none.
      EXPECT_EQ(fake.Targets().size(), 1 + c.lineageTargets.size()) << "a complete item is not fetched again";
    }
  }
}

// A version made by a model from a reply of its own, and the features inside it.
TEST(KilnorItems, AVersionListsItsFeaturesByNameAndStaysIncomplete)
{
  const QString mcad = QString::fromLatin1(cKilnorItem::HalcynMimeType);
  // The states of a translation are independent words in a list. The second case holds both the
  // start and the completion, and the failure in the third sets neither of these.
  struct tCase {
    const char* what;
    QJsonArray states;
    bool started, completed, failed;
  };
  const tCase cases[] = {
      {"no states", {}, false, false, false},
      {"translated", {"TRANSLATE_STARTED", "TRANSLATE_COMPLETED", "CONTENT_AVAILABLE"}, true, true, false},
      {"failed", {"TRANSLATE_FAILURE"}, false, false, true},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    tCloudServiceFake fake;
    // Built from the reply with no parent, so it has its features at once. It still counts as
    // incomplete, and reading its values must not start a request; the fake is there to record one
    // if it did.
    cKilnorWipItem version(File("urn:l1", "Board", mcad, QString(), TwoFeatures(), c.states), nullptr);
    EXPECT_EQ(version.GetState(), cKilnorNode::stSelfIncomplete);
    EXPECT_EQ(Names(&version), (QStringList{"Alpha", "Zeta"}));
    EXPECT_EQ(version.IsTranslateStarted(), c.started);
    EXPECT_EQ(version.IsTranslateCompleted(), c.completed);
    EXPECT_EQ(version.IsTranslateFailed(), c.failed);
    EXPECT_EQ(version.IsContentAvailable(), c.completed);
    // Ends in :v1, the urn of the versioned file; the item of a listing, checked after the loop,
    // answers with :tip instead.
    EXPECT_EQ(version.GetVersionUrn(), QStringLiteral("urn:l1:v1"));
    EXPECT_EQ(version.GetVersionNumber(), 3);
    EXPECT_EQ(version.GetDescription(), QStringLiteral("First cut"));
    EXPECT_TRUE(version.IsHalcynDesign());
    EXPECT_EQ(version.FindChildById("zz"), nullptr);
    // The cast checks that the child is a feature node and not some other kind. An unknown id
    // gives a null pointer, as the line before shows.
    auto* alpha = dynamic_cast<cPcbFeature*>(version.FindChildById("a"));
    ASSERT_NE(alpha, nullptr);
    EXPECT_EQ(alpha->GetName(), QStringLiteral("Alpha"));
    EXPECT_EQ(alpha->GetType(), QStringLiteral("PCBFeature"));
    EXPECT_EQ(alpha->GetChange(), QStringLiteral("c1"));
    // The Z in the text marks UTC, so the expected time is given in UTC too and the test does not
    // depend on the local time zone.
    EXPECT_EQ(alpha->GetLastPushedTime(), QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7), Qt::UTC));
    // A feature has nothing below it to load and is finished from the start, even though the
    // version that holds it is not.
    EXPECT_EQ(alpha->GetState(), cKilnorNode::stChildrenFinished);
    EXPECT_EQ(static_cast<cPcbFeature*>(version.FindChildById("b"))->GetFeatureState(), 2);
    RunPast(50);
    EXPECT_TRUE(fake.Recorded().isEmpty()) << "a version is never fetched by itself";
  }
  // The item of a listing reads its tip from the lineage, a version from its file.
  const cKilnorItem item(File("urn:l1", "Board", "text/plain"), nullptr, cKilnorItem::WithoutLoading);
  EXPECT_EQ(item.GetVersionUrn(), QStringLiteral("urn:l1:tip"));
  EXPECT_EQ(item.GetState(), cKilnorNode::stSelfIncomplete);
  // A copy takes over the data of the item, and with it the incomplete state, but gets its own
  // parent.
  const cKilnorItem copy(item, nullptr);
  EXPECT_EQ(copy.GetId(), QStringLiteral("urn:l1"));
  EXPECT_EQ(copy.GetState(), cKilnorNode::stSelfIncomplete);
}

// The web front end's address of a hub or of an item in it.
TEST(KilnorTree, BuildWebAddressNamesTheHubAndThePermalink)
{
  // The guard stays in place to the end of the test, so the four addresses are built under the
  // same value of the variable.
  cScopedEnvironment production("KELVODEVENVIRONMENT", QString());
  // The host takes the name that follows the first colon of the hub's decoded id, so a further
  // part such as ":x" is dropped. An item adds a path with its urn in the URL form of Base64,
  // where - stands for + and _ for /, while the = at the end is kept.
  struct tCase {
    const char* what;
    const char* hub;
    const char* urn;
    const char* address;
  };
  // "YnVzaW5lc3M6YWNtZTp4" is "business:acme:x", "YnVzaW5lc3M6bXlodWI=" "business:myhub".
  const tCase cases[] = {
      {"the hub alone", "a.YnVzaW5lc3M6YWNtZTp4", "", "https://acme.velmonte.com"},
      {"a short name equal to the generic label", "a.YnVzaW5lc3M6bXlodWI=", "", "https://myhub.velmonte.com"},
      {"an item whose Base64 holds + and /", "a.YnVzaW5lc3M6YWNtZTp4", "urn:a>>>???",
       "https://acme.velmonte.com/data/permalink/dXJuOmE-Pj4_Pz8="},
      {"padding kept", "a.YnVzaW5lc3M6bXlodWI=", "urn:x?>~", "https://myhub.velmonte.com/data/permalink/dXJuOng_Pn4="},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(cKilnorNode::BuildWebAddress(QString::fromLatin1(c.hub), QString::fromLatin1(c.urn)),
              QString::fromLatin1(c.address));
  }
}

} // namespace KilnorNodeTest
