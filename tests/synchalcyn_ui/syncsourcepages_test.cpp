// The sync window's source pages and wizard pages against a fake cloud: the hub box, the
// selectable rows of each page, what OK does with a feature, a 3D document, a folder and
// a project still loading, the current link, folder creation with its refused names and
// outcomes, removing the link, loading errors, and the wizard's buttons.
#include "synchalcyn_ui/syncsourcepages.h"

#include "cloud_service_fake.h"
#include "controls/iconset.h"
#include "dialog_driver.h"
#include "files.h"
#include "synchalcyn_ui/kilnornode.h"
#include "mcad_link_files.h"
#include "model/o_drawin.h"
#include "message_answers.h"
#include "screenshot.h"
#include "scoped_setting.h"
#include "synchalcyn_ui/halcynmodels.h"
#include "synchalcyn_ui/halcynwindows.h"
#include "synchalcyn_ui/kilnortreemodels.h"
#include "synchalcyn_ui/syncwizardpages.h"
#include "wait_until.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QItemSelectionModel>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeView>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace SyncSourcePagesTest {

QByteArray Json(const QJsonObject& object)
{
  return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// The kind of a hub sits in attributes.extension.type. That value decides whether the hub box
// offers the hub.
QJsonObject Hub(const QString& id, const QString& name, const char* type)
{
  return QJsonObject{{"id", id}, {"attributes", QJsonObject{{"name", name}, {"extension", QJsonObject{{"type", type}}}}}};
}

// The root folder's id is used again in the fake's paths for the project folder and its contents,
// so it must match there for the tree to load below the project.
QJsonObject Project(const QString& id, const QString& name, const QString& rootFolder)
{
  return QJsonObject{
      {"id", id},
      {"attributes", QJsonObject{{"name", name}}},
      {"relationships", QJsonObject{{"rootFolder", QJsonObject{{"data", QJsonObject{{"id", rootFolder}}}}}}}};
}

// The features are a JSON text inside a string value, not a nested object. With an empty text the
// property is left out, which is how the folder listing gives "Design"; its feature comes with the
// design's own lineage answer.
QJsonObject File(const QString& urn, const QString& title, const QString& docType, const QString& features)
{
  QJsonObject properties{{"PCBDocType", QJsonObject{{"value", docType}}}};
  if (!features.isEmpty())
    properties.insert("pcbs", QJsonObject{{"value", features}});
  return QJsonObject{{"lineage", QJsonObject{{"urn", urn}, {"title", title}, {"tipVersionUrn", urn + ":tip"}}},
                     {"versionedFile", QJsonObject{{"urn", urn + ":v1"},
                                                   {"mimeType", QString::fromLatin1(cKilnorItem::HalcynMimeType)},
                                                   {"fileType", "qx7"},
                                                   {"properties", properties}}}};
}

// The query is part of the route and must match the request exactly: the first page, from offset 0
// with up to 100 entries.
QString Contents(const QString& folder)
{
  return tCloudServiceFake::FolderContentsPath() + QStringLiteral("?folderUrn=%1&offset=0&limit=100").arg(folder);
}

// The contents are JSON packed as a string into another JSON object, so they are serialized twice.
// totalCount is the sum of both lists, 3 for "fold-0" with one folder and two files, which tells
// that the first page is complete.
QByteArray Listing(const QJsonArray& folders, const QJsonArray& files)
{
  const QJsonObject contents{{"totalCount", folders.size() + files.size()}, {"folders", folders}, {"versionedFiles", files}};
  return Json({{"contents", QString::fromUtf8(Json(contents))}});
}

// Gives the first row with this text directly below the parent, or an invalid index if there is
// none. The waits use that to see whether a row has arrived.
QModelIndex Row(const QAbstractItemModel* model, const QString& name, const QModelIndex& parent = QModelIndex())
{
  for (int i = 0; i < model->rowCount(parent); ++i)
    if (model->index(i, 0, parent).data().toString() == name)
      return model->index(i, 0, parent);
  return QModelIndex();
}

// Hubs: "Elsewhere" of a kind not offered, the personal hub "Mine" without projects and
// the team hub "Acme" with the project "Board", whose top folder "fold-0" holds the
// folder "Sub", the MCAD design "Design" with the feature "Feature" and the 3D document
// "Model". The linked design urn:q1 knows the board's feature.
class SyncSourcePages : public ::testing::Test
{
protected:
  static void SetUpTestSuite() { LoadSvgIcons(GetProgramFolder()); }
  void SetUp() override
  {
    loaded = McadLinkFiles::Load(McadLinkFiles::PushableBoardText());
    ASSERT_NE(loaded.Board(), nullptr);
    model = loaded.Board()->GetSyncModel();
    fake.AddJson(QStringLiteral("/zunt/Health"), "{\"status\": \"good\"}");
    fake.AddJson(tCloudServiceFake::LineagePath(QStringLiteral("urn:q1")),
                 McadLinkFiles::LineageReply(QStringLiteral("urn:q1"), QStringLiteral("Linked"), QStringLiteral("fold"),
                                             QString(), QString(), {}, {{"feat-1", "c", "p"}}));
    // The order is neither by name nor by kind, so the order found in the hub box is the window's
    // own work.
    SetHubs({Hub("hub-9", "Elsewhere", "other"), Hub("hub-1", "Mine", cKilnorHub::PersonalHubType),
             Hub("hub-0", "Acme", cKilnorHub::TeamHubType)});
    fake.AddJson(tCloudServiceFake::HubProjectsPath("hub-1"), "{\"data\": []}");
    fake.AddJson(tCloudServiceFake::HubProjectsPath("hub-0"),
                 Json({{"data", QJsonArray{Project("proj-0", "Board", "fold-0")}}}));
    fake.AddJson(tCloudServiceFake::ProjectFolderPath("proj-0", "fold-0"),
                 Json({{"data", QJsonObject{{"id", "fold-0"}, {"name", "Top"}}}}));
    // Maps the feature id to its name. After linking, the model is expected to hold "f1", while
    // the tree and the info line show "Feature".
    const QString feature = QString::fromUtf8(Json({{"f1", QJsonObject{{"name", "Feature"}}}}));
    fake.AddJson(Contents("fold-0"),
                 Listing({QJsonObject{{"id", "sub-1"}, {"name", "Sub"}}},
                         {File("urn:d1", "Design", QString(), QString()), File("urn:d3", "Model", "PCB3dDoc", QString())}));
    fake.AddJson(Contents("sub-1"), Listing({}, {}));
    // The only answer that carries the feature, so the row below "Design" appears after the design
    // itself was asked for.
    fake.AddJson(tCloudServiceFake::LineagePath(QStringLiteral("urn:d1")),
                 Json(File("urn:d1", "Design", QString(), feature)));
  }
  // Sets a new answer for later requests. A tree that is already loaded has to be shown anew to
  // see it.
  void SetHubs(const QJsonArray& hubs) { fake.AddJson(tCloudServiceFake::HubsPath(), Json({{"data", hubs}})); }
  // A linked board makes the window open on its main page and not in the wizard, so tests that
  // need the main page call this before Open.
  void Link()
  {
    model->SetFeatureLink(QStringLiteral("hub-0"), QStringLiteral("proj-0"), QStringLiteral("urn:q1"),
                          QStringLiteral("feat-1"));
  }
  // The window once the service's health came, on its first page.
  void Open()
  {
    window.reset(new cSyncHalcynWindow(model, nullptr));
    window->show();
    ASSERT_TRUE(ProcessEventsUntil(
        [&] { return window->GetCurrentPageIndex() != cSyncHalcynWindow::spAvailabilityPage; }, 5000));
    // The results of this wait and the next are not checked: for a linked board there may be no
    // hub check and for an unlinked one no lineage request, and then they return at once.
    ProcessEventsUntil([&] { return !model->IsSyncLineageRequestPending(); }, 5000);
    // An unlinked board starts the wizard; once its intro was seen, the wizard opens on the
    // hub check, whose answer moves the window on by itself. Wait for it, or the move lands
    // later on whatever page the test has shown by then.
    ProcessEventsUntil(
        [&] { return window->GetCurrentPageIndex() != cSyncHalcynWindow::spWizardCheckKilnorHubsPage; }, 5000);
  }
  // The cast is valid for the edit source page and the two wizard pages with a tree. Other indexes
  // hold other widget types.
  cAbstractEditSourceWidget* Page(int index) const
  {
    return static_cast<cAbstractEditSourceWidget*>(window->GetPage(index));
  }
  // Shows the page (a new tree), chooses the hub "Acme" and waits for its project; with
  // expand, also for the project's rows and the design's feature.
  cAbstractEditSourceWidget* ShowAndLoad(int index, bool expand = true)
  {
    if (index == cSyncHalcynWindow::spEditSourcePage)
      window->ShowEditSourcePage();
    else if (index == cSyncHalcynWindow::spWizardPcbFeaturePage)
      window->ShowWizardPcbFeaturePage();
    else
      window->ShowWizardChooseLocationPage();
    cAbstractEditSourceWidget* page = Page(index);
    // Set before the waits below, because Board(), In() and Feature() look into this view. The
    // tree of a page shown earlier would answer for the wrong page.
    view = page->GetTreeView();
    // The two entries are "Team Acme" and "Mine". EXPECT is used here because ASSERT needs a
    // function that returns void.
    EXPECT_TRUE(ProcessEventsUntil([&] { return page->GetHubBox()->count() == 2; }, 5000));
    page->GetHubBox()->setCurrentIndex(page->GetHubBox()->findText("Team Acme"));
    // Both conditions are needed: the counter alone is also zero before a request has started, and
    // the row alone doesn't say that loading has ended.
    EXPECT_TRUE(ProcessEventsUntil(
        [&] { return page->GetTreeModel()->GetLoadingCounter() == 0 && Board().isValid(); }, 5000));
    if (expand) {
      // Expanding is what makes the tree fetch the rows of the project, and further down the
      // feature of the design.
      view->expand(Board());
      EXPECT_TRUE(ProcessEventsUntil(
          [&] { return page->GetTreeModel()->GetLoadingCounter() == 0 && In("Sub").isValid(); }, 5000));
      view->expand(In("Design"));
      EXPECT_TRUE(ProcessEventsUntil([&] { return Feature().isValid(); }, 5000));
    }
    return page;
  }
  // Looked up anew on each call, since an index taken before the tree was rebuilt or reloaded
  // can't be used afterwards.
  QModelIndex Board() const { return Row(view->model(), "Board"); }
  QModelIndex In(const QString& name) const { return Row(view->model(), name, Board()); }
  // Needs the row "Design" to be there. With an invalid parent, row 0 means the first row at the
  // top of the tree, which is a project and not a feature.
  QModelIndex Feature() const { return view->model()->index(0, 0, In("Design")); }
  // The row is scrolled into sight first because visualRect is in viewport coordinates and a
  // hidden row can't be hit. The event goes to the viewport, the widget that receives the mouse in
  // a scroll area.
  void Click(const QModelIndex& index)
  {
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(index).center());
  }

  tCloudServiceFake fake;
  McadLinkFiles::tLoaded loaded;
  oHalcynSyncModel* model = nullptr;
  cMessageAnswers answers;
  // Marks the intro as seen before a window is made, so that an unlinked board starts at the hub
  // check and not at the intro.
  cScopedSetting intro{"HalcynSync.IntroPassed", "1"};
  std::unique_ptr<cSyncHalcynWindow> window;
  // Not owned. It belongs to a page of the current window and is invalid after the window was
  // reset, until ShowAndLoad or the test sets it again.
  QTreeView* view = nullptr;
};

} // namespace SyncSourcePagesTest

using SyncSourcePagesTest::Hub;
using SyncSourcePagesTest::Row;
using SyncSourcePagesTest::SyncSourcePages;

TEST_F(SyncSourcePages, TheHubBoxListsPersonalAndTeamHubsOrSendsTheUserBack)
{
  const struct {
    const char* what;
    QJsonArray hubs;
    // The text and the data of each entry. The numbers fit rows sorted by name: Acme 0, Elsewhere
    // 1, Mine 2. The gap at 1 is the hub whose kind isn't offered.
    QStringList entries;
    bool noHubMessage;
  } cases[] = {
      {"all kinds", {Hub("hub-9", "Elsewhere", "other"), Hub("hub-1", "Mine", cKilnorHub::PersonalHubType),
                     Hub("hub-0", "Acme", cKilnorHub::TeamHubType)},
       {"Team Acme=0", "Mine=2"}, false},
      {"only hubs of other kinds", {Hub("hub-9", "Elsewhere", "other"), Hub("hub-8", "Far", "another")}, {}, true},
      {"none at all", {}, {}, true},
  };
  // Linked first, because the cases without a usable hub are expected to fall back to the main
  // page.
  Link();
  Open();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetHubs(c.hubs);
    answers.Clear();
    window->ShowEditSourcePage();
    cAbstractEditSourceWidget* page = Page(cSyncHalcynWindow::spEditSourcePage);
    ASSERT_TRUE(ProcessEventsUntil([&] { return page->GetTreeModel()->GetRoot()->IsFinished(); }, 5000));
    // The message and the page change may come after the root has finished, so the events get a
    // little more time before anything is compared.
    RunPast(50);
    QStringList entries;
    for (int i = 0; i < page->GetHubBox()->count(); ++i)
      entries << page->GetHubBox()->itemText(i) + "=" + page->GetHubBox()->itemData(i).toString();
    EXPECT_EQ(entries, c.entries);
    EXPECT_EQ(answers.Texts().contains("It seems like you don't have a Kilnor Hub yet.\nPlease launch Halcyn to "
                                       "create your first Hub."),
              c.noHubMessage);
    EXPECT_EQ(window->GetCurrentPageIndex(),
              c.noHubMessage ? cSyncHalcynWindow::spMainPage : cSyncHalcynWindow::spEditSourcePage);
    if (!c.noHubMessage) {
      // No hub was chosen by the test, so the fetch follows from the first entry alone, the team
      // hub.
      EXPECT_EQ(page->GetTreeModel()->GetCurrentHub()->GetId(), "hub-0") << "the first entry is fetched";
    }
  }
}

// Loads the same tree on the three pages and reads the item flags, then confirms with a real click
// that the flags decide about the OK button.
TEST_F(SyncSourcePages, EachPageLetsOnlyItsKindsOfRowsBeChosen)
{
  const struct {
    int page;
    bool folders;
    bool features;
    const char* title;
  } cases[] = {
      {cSyncHalcynWindow::spEditSourcePage, true, true, "Edit Source"},
      {cSyncHalcynWindow::spWizardPcbFeaturePage, false, true, "2. Select source"},
      {cSyncHalcynWindow::spWizardChooseKilnorLocationPage, true, false, "2. Select source"},
  };
  Open();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    cAbstractEditSourceWidget* page = ShowAndLoad(c.page);
    EXPECT_EQ(page->findChild<QLabel*>("TitleLabel")->text(), c.title);
    const auto selectable = [&](const QModelIndex& index) {
      return view->model()->flags(index).testFlag(Qt::ItemIsSelectable);
    };
    EXPECT_EQ(selectable(In("Sub")), c.folders);
    EXPECT_EQ(selectable(Board()), c.folders);
    EXPECT_EQ(selectable(Feature()), c.features);
    EXPECT_TRUE(selectable(In("Model"))) << "a 3D document is always chosen";
    // A click on a row that cannot be chosen selects nothing and leaves OK off.
    Click(c.folders ? Feature() : In("Sub"));
    // With both kinds allowed the feature is clicked and OK turns on. The feature page gets a
    // click on the folder "Sub" and the location page one on the feature, neither selectable
    // there, so OK stays off.
    EXPECT_EQ(page->GetOkButton()->isEnabled(), c.folders && c.features);
  }
}

// A feature or a document is linked at once and leads to the main page. A folder or project leaves
// the board unlinked and becomes the target of the push page, as the design is still to be
// created.
TEST_F(SyncSourcePages, OkLinksAFeatureOrADocumentAndTakesAFolderToThePushPage)
{
  struct tCase {
    const char* what;
    // A function and not an index, because the row exists only after the page has loaded its tree
    // in the loop below.
    std::function<QModelIndex()> row;
    const char* info;
    int pageAfter;
    const char* linkedUrn;
    const char* feature;
    const char* target;
  };
  // The board's drawing gives the new design its name.
  const QString name = model->GetOwnerDrawing()->GetName();
  ASSERT_FALSE(name.isEmpty());
  const tCase cases[] = {
      {"a PCB feature", [&] { return Feature(); }, "This will link your Kelvo board with Halcyn PCB feature <b>Feature</b>",
       cSyncHalcynWindow::spMainPage, "urn:d1", "f1", nullptr},
      {"a 3D document", [&] { return In("Model"); }, "This will link your Kelvo board with Halcyn PCB3D <b>Model</b>",
       cSyncHalcynWindow::spMainPage, "urn:d3", "", nullptr},
      {"a folder", [&] { return In("Sub"); }, "This will create a new Halcyn design called <b>%1</b> in folder <b>Sub</b>",
       cSyncHalcynWindow::spPushToHalcynPage, "", "", "sub-1"},
      {"a loaded project", [&] { return Board(); },
       "This will create a new Halcyn design called <b>%1</b> in Halcyn project <b>Board</b>",
       cSyncHalcynWindow::spPushToHalcynPage, "", "", "fold-0"},
  };
  Open();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Removes the link the previous case made. Otherwise the folder cases would find urn:d3 where
    // they expect no link.
    model->SetFeatureLink(QString(), QString(), QString(), QString());
    cAbstractEditSourceWidget* page = ShowAndLoad(cSyncHalcynWindow::spEditSourcePage);
    EXPECT_FALSE(page->GetOkButton()->isEnabled());
    Click(c.row());
    // "%1" stands for the drawing's name, known at run time. Texts without it pass through
    // replace() unchanged.
    EXPECT_EQ(page->GetInfoLabel()->text(), QString::fromUtf8(c.info).replace("%1", name));
    ASSERT_TRUE(page->GetOkButton()->isEnabled());
    page->GetOkButton()->click();
    EXPECT_EQ(window->GetCurrentPageIndex(), c.pageAfter);
    EXPECT_EQ(model->GetQx7Urn(), c.linkedUrn);
    EXPECT_EQ(model->GetPcbGuid(), c.feature);
    if (c.target) {
      ASSERT_NE(window->GetPushTarget(), nullptr);
      // For the project the target is "fold-0", its top folder, and not the project's own id
      // "proj-0".
      EXPECT_EQ(window->GetPushTarget()->GetId(), c.target);
    }
  }
}

// The answer with the project's top folder is held back, so the click on OK falls into the time
// when the push target isn't known yet.
TEST_F(SyncSourcePages, OkOnAProjectStillLoadingWaitsForItsTopFolder)
{
  tCloudRoute slow;
  slow.target = tCloudServiceFake::ProjectFolderPath("proj-0", "fold-0");
  slow.body = "{\"data\": {\"id\": \"fold-0\", \"name\": \"Top\"}}";
  // No answer is sent until ReleaseHeld below, which makes the order of events certain without
  // relying on delays.
  slow.held = true;
  fake.AddRoute(slow);
  Open();
  window->ShowWizardChooseLocationPage();
  cAbstractEditSourceWidget* page = Page(cSyncHalcynWindow::spWizardChooseKilnorLocationPage);
  // Set by hand because ShowAndLoad can't be used here: it waits until nothing is loading, and the
  // held request keeps the project loading.
  view = page->GetTreeView();
  ASSERT_TRUE(ProcessEventsUntil([&] { return page->GetHubBox()->count() == 2; }, 5000));
  EXPECT_EQ(page->GetHubBox()->currentText(), "Team Acme");
  ASSERT_TRUE(ProcessEventsUntil([&] { return Board().isValid(); }, 5000));
  EXPECT_EQ(page->GetInfoLabel()->text(), "");
  Click(Board());
  ASSERT_TRUE(page->GetOkButton()->isEnabled());
  page->GetOkButton()->click();
  // The click is taken but not finished: OK turns off and the page stays. Once the folder arrives,
  // the page goes on without a second click.
  EXPECT_FALSE(page->GetOkButton()->isEnabled());
  EXPECT_EQ(window->GetCurrentPageIndex(), cSyncHalcynWindow::spWizardChooseKilnorLocationPage);
  fake.ReleaseHeld();
  ASSERT_TRUE(
      ProcessEventsUntil([&] { return window->GetCurrentPageIndex() == cSyncHalcynWindow::spPushToHalcynPage; }, 5000));
  EXPECT_EQ(window->GetPushTarget()->GetId(), "fold-0");
}

TEST_F(SyncSourcePages, TheInfoLineNamesTheCurrentLink)
{
  // The line is empty in two cases that differ in the model: a board with no link, and a link
  // whose feature the design doesn't list. The design "Linked" without "feat-1" is the second.
  const struct {
    const char* what;
    QByteArray lineage;
    bool linked;
    const char* info;
  } cases[] = {
      {"a feature of a design",
       McadLinkFiles::LineageReply("urn:q1", "Linked", "fold", QString(), QString(), {}, {{"feat-1", "c", "p"}}), true,
       "Currently linked to <b>feat-1</b> in Halcyn design <b>Linked</b>"},
      {"a 3D document", McadLinkFiles::LineageReply("urn:q1", "Solid", "fold", "PCB3dDoc", "rev-1"), true,
       "Currently linked to Halcyn design <b>Solid</b>"},
      {"a design without the feature", McadLinkFiles::LineageReply("urn:q1", "Linked", "fold"), true, ""},
      {"no link", {}, false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    model->SetFeatureLink(QString(), QString(), QString(), QString());
    if (c.linked) {
      // The answer is set before the link, so that the lineage request for the new link already
      // finds it.
      fake.AddJson(tCloudServiceFake::LineagePath("urn:q1"), c.lineage);
      Link();
    }
    Open();
    // The design's name and its features come with this answer, so the line can't be judged before
    // it is there.
    ASSERT_TRUE(ProcessEventsUntil([&] { return !model->IsSyncLineageRequestPending(); }, 5000));
    window->ShowEditSourcePage();
    auto* page = static_cast<cEditSourceWidget*>(Page(cSyncHalcynWindow::spEditSourcePage));
    EXPECT_EQ(page->GetInfoLabel()->text(), c.info);
    // The button follows the model and not the text of the line, so a link can be removed even
    // when the line is empty.
    EXPECT_EQ(page->GetRemoveButton()->isEnabled(), model->IsLinked());
    window.reset();
  }
}

// Drives the folder dialog from the page's context menu. A forbidden character or a cancel ends in
// a message without a request; other names are posted, and the answer's status decides what the
// user sees.
TEST_F(SyncSourcePages, NewFolderNamesAreCheckedAndTheOutcomeShown)
{
  const QString conflict =
      QStringLiteral("There was a conflict while creating the folder, please modify the folder name and try again.");
  const struct {
    const char* what;
    // Null and empty differ here: isNull() picks the cancelled dialog, so an empty name would be
    // entered as text.
    QString name;  // null: the dialog is cancelled
    int status;    // of the service's answer; 0 when nothing may be sent
    QString message;
  } cases[] = {
      {"a slash", "a/b", 0, "Cannot contain invalid character: /"},
      {"a backslash before its escapes", "a\\nb", 0, "Cannot contain invalid character: \\"},
      {"the cent sign after the escapes", QString::fromUtf8("1\xc2\xa2"), 0,
       QString::fromUtf8("Cannot contain invalid character: \xc2\xa2")},
      {"the trade mark before the dollar", QString::fromUtf8("$\xe2\x84\xa2"), 0,
       QString::fromUtf8("Cannot contain invalid character: \xe2\x84\xa2")},
      {"a cancelled dialog", QString(), 0, "No Input"},
      {"a conflict", "Taken", 409, conflict},
      {"a server failure", "Broken", 500, "Error creating folder, please try again later.\nInternal Server Error"},
      {"a new folder", "Fresh", 200, ""},
  };
  Open();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each round loads the tree anew, which also covers the round after a failed creation.
    cAbstractEditSourceWidget* page = ShowAndLoad(cSyncHalcynWindow::spEditSourcePage);
    Click(In("Sub"));
    ASSERT_TRUE(page->CanCreateFolderHere());
    // The menu is made but not opened, as an open one would wait for input. The test owns it, and
    // the action is triggered directly.
    std::unique_ptr<QMenu> menu(page->MakeContextMenu(view->visualRect(In("Sub")).center()));
    ASSERT_TRUE(menu);
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions().first()->text(), "Create New Folder");
    // The same body goes with 409, 500 and 200, so the three outcomes can differ only through the
    // status.
    if (c.status)
      fake.AddJson(tCloudServiceFake::CreateFolderPath(), "{\"Message\": \"refused\"}", c.status, "POST");
    const int posted = fake.Targets("POST").size();
    // Both counts are taken here because the fake remembers the requests of earlier rounds and of
    // the loading above.
    const int hubLists = fake.Targets().count(tCloudServiceFake::HubsPath());
    answers.Clear();
    cModalDriver driver;
    // Queued before the trigger, since the modal dialog holds trigger() until it is closed. The
    // function runs while it is open and may use the locals of this round by reference.
    driver.Queue([&](QWidget* shown) {
      auto* dialog = qobject_cast<QInputDialog*>(shown);
      ASSERT_NE(dialog, nullptr);
      EXPECT_EQ(dialog->windowTitle(), "Create New Folder");
      EXPECT_EQ(dialog->labelText(), "Folder Name: ");
      EXPECT_EQ(dialog->textValue(), "");
      if (c.name.isNull()) {
        dialog->reject();
        return;
      }
      dialog->setTextValue(c.name);
      dialog->accept();
    });
    menu->actions().first()->trigger();
    // Exactly one dialog was shown, so a forbidden name isn't followed by a second chance to enter
    // it.
    EXPECT_EQ(driver.Handled(), 1);
    if (!c.status) {
      EXPECT_EQ(answers.Texts(), QStringList{c.message});
      // The names with forbidden characters and the cancel are stopped before anything is sent.
      EXPECT_EQ(fake.Targets("POST").size(), posted) << "nothing is asked of the service";
      continue;
    }
    ASSERT_TRUE(ProcessEventsUntil([&] { return fake.Targets("POST").size() == posted + 1; }, 5000));
    const QUrlQuery query(QUrl(fake.Targets("POST").last()).query());
    // The new folder goes below the row that was clicked, "Sub" with the id "sub-1".
    EXPECT_EQ(query.queryItemValue("parentUrn"), "sub-1");
    EXPECT_EQ(query.queryItemValue("folderName"), c.name);
    EXPECT_EQ(query.queryItemValue("createProject"), "false");
    if (c.message.isEmpty()) {
      // The tree is built anew and asks for the hub list again.
      ASSERT_TRUE(ProcessEventsUntil(
          [&] { return fake.Targets().count(tCloudServiceFake::HubsPath()) == hubLists + 1; }, 5000));
      EXPECT_EQ(answers.Texts(), QStringList());
    } else {
      ASSERT_TRUE(ProcessEventsUntil([&] { return !answers.Texts().isEmpty(); }, 5000));
      ASSERT_EQ(answers.Texts().size(), 1) << "only the asking page tells it";
      EXPECT_EQ(answers.Texts().first(), c.message);
    }
  }
}

// Cancel comes back to the edit page with the link intact, Ok removes it and leads to the main
// page. The link is set again in each round so that both start alike.
TEST_F(SyncSourcePages, RemovingTheLinkAsksFirst)
{
  const struct {
    int answer;
    bool linkedAfter;
    int pageAfter;
  } cases[] = {
      {mbCancel, true, cSyncHalcynWindow::spEditSourcePage},
      {mbOk, false, cSyncHalcynWindow::spMainPage},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    Link();
    Open();
    window->ShowEditSourcePage();
    auto* page = static_cast<cEditSourceWidget*>(Page(cSyncHalcynWindow::spEditSourcePage));
    ASSERT_TRUE(page->GetRemoveButton()->isEnabled());
    answers.Clear();
    // The answer must be ready before the click, because the question is asked while the click is
    // being handled.
    answers.Answer(c.answer);
    page->GetRemoveButton()->click();
    EXPECT_EQ(answers.Texts(), QStringList{"Are you sure you want to remove your board's link to Halcyn?"});
    EXPECT_EQ(model->IsLinked(), c.linkedAfter);
    EXPECT_EQ(window->GetCurrentPageIndex(), c.pageAfter);
    window.reset();
  }
}

TEST_F(SyncSourcePages, AFailedHubListShowsOnlyOnThePageOnShow)
{
  // Replaces the working hub list from SetUp before the window exists, so no hub request of this
  // test succeeds.
  fake.AddJson(tCloudServiceFake::HubsPath(), "{\"Message\": \"down\"}", 500);
  // The linked board starts on the main page. Unlinked, it would start with the wizard's hub
  // check, which asks for the same failing list.
  Link();
  Open();
  const struct {
    const char* what;
    bool leaveAtOnce;
    bool shown;
  } cases[] = {
      {"the page on show", false, true},
      {"a page already left", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    answers.Clear();
    window->ShowEditSourcePage();
    if (c.leaveAtOnce)
      window->ShowPullPage();
    const int expected = c.leaveAtOnce ? cSyncHalcynWindow::spPullFromHalcynPage : cSyncHalcynWindow::spMainPage;
    // The request is waited for in both cases. It also fails after its page was left, and the
    // point is that this late failure then shows no message and doesn't move the window.
    ASSERT_TRUE(ProcessEventsUntil([&] { return Page(cSyncHalcynWindow::spEditSourcePage)->GetTreeModel()->GetRoot()->GetState() ==
                                                cKilnorNode::stFailed; }, 5000));
    RunPast(50);
    EXPECT_EQ(window->GetCurrentPageIndex(), expected);
    EXPECT_EQ(answers.Texts().size(), c.shown ? 1 : 0);
    if (c.shown) {
      // The beginning is compared because the service's details after the status code aren't part
      // of this rule.
      EXPECT_TRUE(answers.Texts().first().startsWith("Error connecting to Kilnor, please try again later.\nHTTP 500"))
          << answers.Texts().first().toStdString();
    }
  }
}

// The steps form one chain: each starts on the page and with the choice the previous one left, so
// they can't be reordered or run singly.
TEST_F(SyncSourcePages, TheWizardButtonsLeadThroughTheChoice)
{
  Open();
  auto* type = static_cast<cWizardChooseTypeWidget*>(window->GetPage(cSyncHalcynWindow::spWizardChooseTypePage));
  // Linking is the choice before any click, which is why the first step's Next leads to the
  // feature page.
  EXPECT_TRUE(type->GetLinkButton()->isChecked());
  EXPECT_TRUE(type->GetGroup()->exclusive());
  EXPECT_EQ(type->GetGroup()->buttons().size(), 2);
  const struct {
    const char* what;
    std::function<void()> act;
    int page;
  } steps[] = {
      {"Next untouched: the feature page", [&] { type->GetNextButton()->click(); },
       cSyncHalcynWindow::spWizardPcbFeaturePage},
      {"Back", [&] { FindPushButton(Page(cSyncHalcynWindow::spWizardPcbFeaturePage), "< Back")->click(); },
       cSyncHalcynWindow::spWizardChooseTypePage},
      {"create new: the location page", [&] {
         type->GetCreateButton()->click();
         type->GetNextButton()->click();
       },
       cSyncHalcynWindow::spWizardChooseKilnorLocationPage},
      {"Back keeps the choice", [&] {
         FindPushButton(Page(cSyncHalcynWindow::spWizardChooseKilnorLocationPage), "< Back")->click();
         // The type page is the same widget throughout, so the choice made before survives the way
         // to the location page and back.
         EXPECT_TRUE(type->GetCreateButton()->isChecked());
         EXPECT_FALSE(type->GetLinkButton()->isChecked());
       },
       cSyncHalcynWindow::spWizardChooseTypePage},
      {"Enter takes the default Next", [&] { QTest::keyClick(type, Qt::Key_Return); },
       cSyncHalcynWindow::spWizardChooseKilnorLocationPage},
      {"the intro's Next: the hub check", [&] {
         // The key is sent to the page and not to the button, so it works through the page's
         // default button. The page has to be read right after it, since the hub check moves the
         // window on once its answer comes.
         window->ShowWizardIntroPage();
         QTest::keyClick(window->GetPage(cSyncHalcynWindow::spWizardIntroPage), Qt::Key_Return);
       },
       cSyncHalcynWindow::spWizardCheckKilnorHubsPage},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.what);
    s.act();
    EXPECT_EQ(window->GetCurrentPageIndex(), s.page);
  }
  // Cancel closes the window on every wizard page of this group.
  const int cancelling[] = {cSyncHalcynWindow::spWizardIntroPage, cSyncHalcynWindow::spWizardChooseTypePage,
                            cSyncHalcynWindow::spWizardPcbFeaturePage,
                            cSyncHalcynWindow::spWizardChooseKilnorLocationPage};
  for (int index : cancelling) {
    SCOPED_TRACE(index);
    // Cancel hid the window in the round before, so without this the check below would hold even
    // if the button did nothing.
    window->show();
    if (index == cSyncHalcynWindow::spWizardIntroPage)
      window->ShowWizardIntroPage();
    else if (index == cSyncHalcynWindow::spWizardChooseTypePage)
      window->ShowWizardChooseTypePage();
    else if (index == cSyncHalcynWindow::spWizardPcbFeaturePage)
      window->ShowWizardPcbFeaturePage();
    else
      window->ShowWizardChooseLocationPage();
    FindPushButton(window->GetPage(index), "Cancel")->click();
    EXPECT_FALSE(window->isVisible());
  }
  // On the edit source page Cancel returns to the main page.
  window->show();
  window->ShowEditSourcePage();
  FindPushButton(Page(cSyncHalcynWindow::spEditSourcePage), "Cancel")->click();
  EXPECT_TRUE(window->IsMainPageCurrent());
}

TEST_F(SyncSourcePages, TheIntroPictureFitsItsBoxOrLeavesAnEmptyArea)
{
  const QString picture = GetProgramFolder() + "/bin/halcyn-pcb.png";
  ASSERT_TRUE(QFile::exists(picture));
  // The size of the file itself is the measure for the proportions of the picture shown.
  const QSize size = QImage(picture).size();
  Open();
  window->ShowWizardIntroPage();
  auto* intro = static_cast<cWizardIntroWidget*>(window->GetPage(cSyncHalcynWindow::spWizardIntroPage));
  const QSize shown = intro->GetPictureLabel()->size();
  // Scaled into 350 by 300 with its proportions kept, the picture touches at least one of the
  // limits. One of 700 by 400 would become 350 by 200, and one of 600 by 600 would become 300 by
  // 300.
  EXPECT_TRUE(shown.width() == 350 || shown.height() == 300) << shown.width() << "x" << shown.height();
  EXPECT_LE(shown.width(), 350);
  EXPECT_LE(shown.height(), 300);
  // Whole pixels can't keep the ratio exactly, hence the small tolerance.
  EXPECT_NEAR(double(shown.width()) / shown.height(), double(size.width()) / size.height(), 0.01);
  EXPECT_TRUE(intro->GetPictureLabel()->hasScaledContents());
  EXPECT_TRUE(intro->GetNextButton()->isDefault());
  SaveScreenshot(window.get(), "sync_wizard_intro");
  window->ShowWizardChooseTypePage();
  SaveScreenshot(window.get(), "sync_wizard_design_type");

  // Without the picture.
  const QString moved = picture + ".away";
  ASSERT_TRUE(QFile::rename(picture, moved));
  // Renames the picture back when the test is left, also through a failed ASSERT. Otherwise the
  // later tests would run without the file.
  struct tPutBack {
    QString from, to;
    ~tPutBack() { QFile::rename(from, to); }
  } putBack{moved, picture};
  // Made after the file was moved, as the window's own intro page already has its picture. The
  // window is its parent, and as a local it is destroyed before the window.
  cWizardIntroWidget bare(window.get());
  // A maximum and minimum of zero let the label take no room, so the page has no blank frame where
  // the picture would be.
  EXPECT_EQ(bare.GetPictureLabel()->maximumSize(), QSize(0, 0));
  EXPECT_EQ(bare.GetPictureLabel()->minimumSize(), QSize(0, 0));
  bare.GetNextButton()->click();
  // The button works through the window the page was given, even though this page isn't one of the
  // window's own.
  EXPECT_EQ(window->GetCurrentPageIndex(), cSyncHalcynWindow::spWizardCheckKilnorHubsPage);
}

TEST_F(SyncSourcePages, TheEditSourcePageShowsTheHubsTree)
{
  Link();
  Open();
  cAbstractEditSourceWidget* page = ShowAndLoad(cSyncHalcynWindow::spEditSourcePage);
  Click(Feature());
  // Lets the selection and the info line be painted before the picture is taken.
  RunPast(50);
  SaveScreenshot(window.get(), "sync_edit_source_page");
  EXPECT_EQ(page->GetInfoLabel()->text(), "This will link your Kelvo board with Halcyn PCB feature <b>Feature</b>");
}
