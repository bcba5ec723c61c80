// The sync window's push pages against a fake MCAD web service: the component list
// with its 3D package marks, the push page's form, what "Push" sends for each target
// and where the window goes while the push starts, runs, fails or is refused, the
// cancels of both progress pages, and a hidden window whose push ends in the editor.
#include "dialog_driver.h"
#include "analytics_recorder.h"
#include "synchalcyn_ui/syncpushpages.h"

#include "../application/window_cleanup.h"
#include "cloud_service_fake.h"
#include "controls/iconset.h"
#include "editor/editorwindow.h"
#include "file_contents.h"
#include "file_windows.h"
#include "files.h"
#include "synchalcyn_ui/kilnornode.h"
#include "mcad_link_files.h"
#include "message_answers.h"
#include "model/o_elemen.h"
#include "model/o_package3d.h"
#include "screenshot.h"
#include "synchalcyn_ui/halcynmodels.h"
#include "synchalcyn_ui/halcynwindows.h"
#include "synchalcyn_ui/stackedlayout.h"
#include "wait_until.h"
#include "webapi/googleanalytics.h"

#include <QJsonObject>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeView>
#include <QUrl>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <memory>

namespace SyncPushPagesTest {

// The upload paths carry no query here although the requests do, so the push test compares the
// path alone and looks at the query by itself.
const QString HealthPath = QStringLiteral("/zunt/Health");
const QString UpdatePath = QStringLiteral("/zunt/API/Halcyn/UpdatePCBFromKelvo");
const QString CreatePath = QStringLiteral("/zunt/API/Halcyn/CreatePCBFromKelvo");
// The job id has to agree with the one the upload answer gives in SetUp and in the cancel test,
// since the status and cancel requests are built from that answer.
const QString StatusPath = QStringLiteral("/zunt/API/Halcyn/TranslationJobStatus?jobId=job-1");
const QString CancelPath = QStringLiteral("/zunt/API/Halcyn/CancelTranslationJob?jobId=job-1");
// The second half of the refusal text. The case without an outline holds the first half, "Error
// pushing to Halcyn: ", and the two are joined for the comparison.
const QString OutlineMessage =
    QStringLiteral("Please define a closed board outline in the Dimension layer before pushing to Halcyn.");

// The model tests' board, two elements on a plain rectangle as its outline.
QString FixtureText()
{
  return McadLinkFiles::PushableBoardText();
}

// The push events among the analytics hits sent since the last call.
QStringList PushEvents()
{
  // Taking the hits empties the recorder, so hits without "push" in their label are dropped as
  // well and a second call starts from nothing. The substring fits both the success label
  // "pushed_to_halcyn" and the failure label "error_push_to_halcyn".
  QStringList labels;
  for (const QString& hit : AnalyticsRecorder().TakePendingHits()) {
    const QString label = QUrlQuery(hit).queryItemValue(QStringLiteral("el"));
    if (label.contains(QLatin1String("push")))
      labels << label;
  }
  return labels;
}

class SyncPushPages : public ::testing::Test
{
protected:
  static void SetUpTestSuite() { LoadSvgIcons(GetProgramFolder()); }
  void SetUp() override
  {
    fake.AddJson(HealthPath, "{\"status\": \"good\"}");
    // The design's answer lists feat-1, the same feature Open links the board with. The two ids
    // must stay equal, or the board would be linked to a feature the design doesn't know.
    fake.AddJson(tCloudServiceFake::LineagePath(QStringLiteral("urn:q1")),
                 McadLinkFiles::LineageReply(QStringLiteral("urn:q1"), QStringLiteral("Design"),
                                             QStringLiteral("fold"), QString(), QString(), {}, {{"feat-1", "c", "p"}}));
    fake.AddJson(UpdatePath, "{\"jobId\": \"job-1\"}", 200, "PUT");
    // "running" keeps a push going for as long as a test needs it. A test that wants the job to
    // end replaces this answer.
    fake.AddJson(StatusPath, "{\"status\": \"running\"}");
    fake.AddJson(CancelPath, "{}", 200, "DELETE");
    AnalyticsRecorder().SetEnabled(true);
    // Drops what was recorded so far, so that a test counts its own events and none from before.
    AnalyticsRecorder().TakePendingHits();
  }
  void TearDown() override
  {
    // The window goes first because it works on a model that belongs to a board. In the editor
    // test the editor is also its parent, and Qt deletes children with their parent, which would
    // leave the unique_ptr with a dangling pointer.
    window.reset();
    CloseEditorWindowsAndPanel();
    AnalyticsRecorder().SetEnabled(false);
    AnalyticsRecorder().TakePendingHits();
  }
  // The board linked with a feature the design knows, its window on the main page;
  // every page shown from now on is recorded.
  void Open(const QString& text = FixtureText(), QWidget* parent = nullptr, oHalcynSyncModel* shown = nullptr)
  {
    // With a model given, the text is ignored and the board belongs to somebody else. Without one,
    // a board is loaded into the fixture and replaces the previous one, which is why the looping
    // tests reset the window at the end of a round.
    if (!shown) {
      loaded = McadLinkFiles::Load(text);
      ASSERT_NE(loaded.Board(), nullptr);
      shown = loaded.Board()->GetSyncModel();
    }
    model = shown;
    model->SetFeatureLink(QStringLiteral("hub-1"), QStringLiteral("proj-1"), QStringLiteral("urn:q1"),
                          QStringLiteral("feat-1"));
    // Polls every 20 ms, so that a changed status answer is noticed well within the 5 second
    // waits.
    model->SetPushPollInterval(20);
    window.reset(new cSyncHalcynWindow(model, parent));
    window->show();
    ASSERT_TRUE(ProcessEventsUntil([&] { return window->IsMainPageCurrent(); }, 5000));
    // Cleared after the main page was reached, so the expected lists start with the page the test
    // itself shows first.
    pages.clear();
    // currentChanged comes for a change of page, so showing the page that is already current adds
    // no entry. The window is the context object, which ends the connection together with the
    // window.
    QObject::connect(window->GetStackedLayout(), &QStackedLayout::currentChanged, window.get(),
                     [this](int index) { pages << index; });
  }
  QWidget* Page(int index) const { return window->GetPage(index); }
  QPlainTextEdit* Description() const
  {
    return Page(cSyncHalcynWindow::spPushToHalcynPage)->findChild<QPlainTextEdit*>();
  }
  // Waits for the whole sequence and not just its last page, so a skipped or an additional page in
  // between makes the wait run out.
  bool Reached(const QList<int>& expected)
  {
    return ProcessEventsUntil([&] { return pages == expected; }, 5000);
  }

  tCloudServiceFake fake;
  cMessageAnswers answers;
  McadLinkFiles::tLoaded loaded;
  // Not owned: it points into the board in loaded or into the board of an open editor, and is
  // valid as long as that board.
  oHalcynSyncModel* model = nullptr;
  // Declared after the fake, the answers and the board, so it is destroyed before them even if
  // TearDown had not reset it.
  std::unique_ptr<cSyncHalcynWindow> window;
  QList<int> pages;
};


// Runs the first element through the combinations of package type and override URN and compares
// the icon in the third column, then checks the texts, the headers and the requests that have no
// answer.
TEST(SyncComponentList, MarksTheElementsThatBringA3dPackage)
{
  LoadSvgIcons(GetProgramFolder());
  McadLinkFiles::tLoaded loaded = McadLinkFiles::Load(FixtureText());
  ASSERT_NE(loaded.Board(), nullptr);
  oElement* first = loaded.Board()->GetElements().First()->ToElement();
  ASSERT_NE(first, nullptr);
  const QIcon& ok = GetSvgIcon(QStringLiteral("Ok"));
  const QIcon& warning = GetSvgIcon(QStringLiteral("Warning"));
  ASSERT_FALSE(ok.isNull());
  // The marks are told apart by cacheKey, which copies of an icon share. If both icons had the
  // same key, the comparisons below would pass whatever the list showed.
  ASSERT_NE(ok.cacheKey(), warning.cacheKey());
  oPackage3d package;
  const struct {
    const char* what;
    const char* type;  // null: no 3D package
    const char* overrideUrn;
    bool marked;
  } cases[] = {
      {"no 3D package", nullptr, "", false},
      {"a model", "model", "", true},
      {"an empty package", "empty", "", true},
      {"a package of another type", "generic", "", false},
      {"an override URN without a package", nullptr, "urn:adsk.eagle:package:9/1", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    package.SetType(QLatin1String(c.type));
    // Link and override URN are both set in each round, so nothing of the previous case remains.
    // The last case has a null link and still gets the Ok mark, through its URN alone.
    first->SetPackage3dLink(c.type ? &package : nullptr);
    first->SetOverridePackage3dUrn(QLatin1String(c.overrideUrn));
    cComponentListModel list(loaded.Board()->GetSyncModel(), nullptr);
    ASSERT_EQ(list.rowCount(), 2);
    const QVariant icon = list.data(list.index(0, 2), Qt::DecorationRole);
    ASSERT_TRUE(icon.canConvert<QIcon>());
    EXPECT_EQ(icon.value<QIcon>().cacheKey(), (c.marked ? ok : warning).cacheKey());
    // The second element keeps what the file gave it: no 3D package.
    EXPECT_EQ(list.data(list.index(1, 2), Qt::DecorationRole).value<QIcon>().cacheKey(), warning.cacheKey());
  }
  // The package is a local object that dies before the board does, so the element must let go of
  // it here.
  first->SetPackage3dLink(nullptr);

  cComponentListModel list(loaded.Board()->GetSyncModel(), nullptr);
  EXPECT_EQ(list.columnCount(), 3);
  QStringList cells;
  for (int row = 0; row < list.rowCount(); ++row)
    for (int column = 0; column < 3; ++column)
      cells << list.data(list.index(row, column), Qt::DisplayRole).toString();
  // The first element still has the override URN of the last case, yet its third cell is empty
  // text: that column speaks through its icon.
  EXPECT_EQ(cells, (QStringList{"R1", "R0805", "", "Q1", "TO92", ""}));
  QStringList headers;
  for (int column = 0; column < 3; ++column)
    headers << list.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
  EXPECT_EQ(headers, (QStringList{"Name", "Footprint", "3D Package"}));
  // Whatever else is asked gives nothing.
  const QVariant nothing[] = {
      list.headerData(0, Qt::Vertical, Qt::DisplayRole),
      list.headerData(3, Qt::Horizontal, Qt::DisplayRole),
      list.headerData(0, Qt::Horizontal, Qt::ToolTipRole),
      list.data(QModelIndex(), Qt::DisplayRole),
      list.data(list.index(0, 0), Qt::DecorationRole),
      list.data(list.index(0, 1), Qt::DecorationRole),
      list.data(list.index(0, 2), Qt::ToolTipRole),
      list.data(list.index(2, 0), Qt::DisplayRole),
  };
  // Section 3 and row 2 lie one past the end of three columns and two rows. The other entries
  // combine a valid place with a role or orientation that has no value there.
  for (const QVariant& value : nothing)
    EXPECT_FALSE(value.isValid());
  // The list is shown in a tree view, which asks for the rows below an index. Zero keeps it flat.
  EXPECT_EQ(list.rowCount(list.index(0, 0)), 0);
}

TEST_F(SyncPushPages, ThePushPageShowsTheComponentsAndAnEmptyDescriptionEachTime)
{
  Open();
  // One component of each mark for the picture.
  loaded.Board()->GetElements().First()->ToElement()->SetOverridePackage3dUrn(QStringLiteral("urn:package:1"));
  window->ShowPushPage(nullptr, false);
  QWidget* page = Page(cSyncHalcynWindow::spPushToHalcynPage);
  // The cast rests on the page index: the push page's slot holds this widget type.
  auto* view = static_cast<cPushToHalcynWidget*>(page)->GetComponentView();
  EXPECT_EQ(view->selectionMode(), QAbstractItemView::NoSelection);
  EXPECT_EQ(view->selectionBehavior(), QAbstractItemView::SelectRows);
  EXPECT_FALSE(view->rootIsDecorated());
  ASSERT_NE(view->model(), nullptr);
  EXPECT_EQ(view->model()->rowCount(), 2);
  EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("TitleLabel"))->text(), QStringLiteral("Push to Halcyn"));
  EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("VersionCommentLabel"))->text(),
            QStringLiteral("Version Description"));
  EXPECT_EQ(Description()->placeholderText(), QStringLiteral("Type a description of your changes here."));
  EXPECT_FALSE(FindPushButton(page, QStringLiteral("Cancel"))->autoDefault());
  EXPECT_TRUE(FindPushButton(page, QStringLiteral("Push"))->isDefault());
  Description()->setPlainText(QStringLiteral("a new version"));
  SaveScreenshot(window.get(), QStringLiteral("sync_window_push_page"));

  // Shown anew: the text goes and the list is made again from the board.
  const QPointer<QAbstractItemModel> before = view->model();
  window->ShowPushPage(nullptr, false);
  EXPECT_EQ(Description()->toPlainText(), QString());
  // A QPointer turns null when its object is destroyed. No events were run since ShowPushPage, so
  // the old list model was deleted directly and not left for later.
  EXPECT_TRUE(before.isNull());
  ASSERT_NE(view->model(), nullptr);
  EXPECT_EQ(view->model()->rowCount(), 2);
  // The window has one default button: the page on show holds it.
  window->ShowPullPage();
  EXPECT_TRUE(FindPushButton(Page(cSyncHalcynWindow::spPullFromHalcynPage), QStringLiteral("Pull"))->isDefault());
  EXPECT_FALSE(FindPushButton(page, QStringLiteral("Push"))->isDefault());
  window->ShowPushPage(nullptr, false);
  EXPECT_TRUE(FindPushButton(page, QStringLiteral("Push"))->isDefault());
  // Cancel leads back to the main page, whose push has no target.
  cKilnorFolder folder(QJsonObject{{"id", "urn:folder"}}, nullptr);
  window->ShowPushPage(&folder, false);
  EXPECT_EQ(window->GetPushTarget(), &folder);
  FindPushButton(page, QStringLiteral("Cancel"))->click();
  EXPECT_TRUE(window->IsMainPageCurrent());
  // A click() on a disabled button does nothing, so the lineage answer is awaited before the main
  // page's button is used.
  ASSERT_TRUE(ProcessEventsUntil([&] { return !model->IsSyncLineageRequestPending(); }, 5000));
  FindPushButton(Page(cSyncHalcynWindow::spMainPage), QStringLiteral("Push to Halcyn..."))->click();
  EXPECT_EQ(window->GetCurrentPageIndex(), cSyncHalcynWindow::spPushToHalcynPage);
  // The folder was the target a moment ago. A null target shows that the cancelled choice isn't
  // carried over into the next push, which goes to the linked design.
  EXPECT_EQ(window->GetPushTarget(), nullptr);
}

// Each case pushes through the page's own button and compares four traces of it: the requests the
// fake recorded, the pages passed, the analytics events and the messages.
TEST_F(SyncPushPages, PushGoesByTheTargetAndTheWindowFollowsThePush)
{
  const int push = cSyncHalcynWindow::spPushToHalcynPage;
  const int init = cSyncHalcynWindow::spPushInitProgressPage;
  const int progress = cSyncHalcynWindow::spPushProgressPage;
  const int main = cSyncHalcynWindow::spMainPage;
  // The values are indexes into the targets array below, so both must keep the same order.
  enum eTarget { NoTarget, Folder, DesignItem, Pcb3dDocument };
  const struct {
    const char* what;
    bool outline;
    eTarget target;
    const char* description;
    QByteArray status;  // the job's status answer
    QStringList requests;  // method and path of the push's requests
    // The path tells how far a push came. The refused folder has no progress page since no job
    // began, the design item skips it because nothing is uploaded, and the board without an
    // outline doesn't even reach the init page.
    QList<int> pages;
    const char* message;  // null: none
    QStringList events;
  } cases[] = {
      {"the linked design", true, NoTarget, "second & last", "{\"status\": \"completed\"}", {"PUT " + UpdatePath},
       {push, init, progress, main}, nullptr, {"pushed_to_halcyn"}},
      {"an empty description", true, NoTarget, "", "{\"status\": \"completed\"}", {"PUT " + UpdatePath},
       {push, init, progress, main}, nullptr, {"pushed_to_halcyn"}},
      {"a 3D document", true, Pcb3dDocument, "v", "{\"status\": \"completed\"}", {"PUT " + UpdatePath},
       {push, init, progress, main}, nullptr, {"pushed_to_halcyn"}},
      {"a translation that fails", true, Pcb3dDocument, "v", "{\"status\": \"error\", \"message\": \"bad\"}",
       {"PUT " + UpdatePath}, {push, init, progress, push}, nullptr, {}},
      {"a status that cannot be read", true, NoTarget, "v", "{\"status\": \"lost\"}", {"PUT " + UpdatePath},
       {push, init, progress, main}, nullptr, {}},
      {"a folder the service refuses", true, Folder, "new one", "{}", {"POST " + CreatePath}, {push, init, push},
       nullptr, {}},
      {"a design item that needs no upload", true, DesignItem, "v", "{}", {}, {push, init, main}, nullptr,
       {"pushed_to_halcyn"}},
      {"a board without outline", false, NoTarget, "v", "{}", {}, {push, main}, "Error pushing to Halcyn: ",
       {"error_push_to_halcyn"}},
  };
  // Creating a design fails in all cases, so this answer is set once. The status answer differs
  // and is set per case.
  fake.AddJson(CreatePath, "{\"Message\": \"down\"}", 500, "POST");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    answers.Clear();
    fake.AddJson(StatusPath, c.status);
    Open(c.outline ? FixtureText() : McadLinkFiles::BoardFile(QString()));
    cKilnorFolder folder(QJsonObject{{"id", "urn:folder"}}, nullptr);
    cKilnorItem item(QJsonObject{{"id", "urn:item"}}, nullptr, cKilnorItem::WithoutLoading);
    cPcb3dDoc document(QJsonObject{{"id", "urn:q1:v1"}}, QStringLiteral("rev-1"), nullptr);
    // The nodes live on the stack of this round while the window holds a plain pointer to one of
    // them. The reset at the end of the round destroys the window before they go.
    cKilnorNode* const targets[] = {nullptr, &folder, &item, &document};
    cKilnorNode* target = targets[c.target];
    // The fake keeps its record over all cases, so this round's requests are the ones from this
    // position on.
    const int before = fake.Recorded().size();
    AnalyticsRecorder().TakePendingHits();

    window->ShowPushPage(target, false);
    Description()->setPlainText(QString::fromUtf8(c.description));
    FindPushButton(Page(push), QStringLiteral("Push"))->click();
    EXPECT_TRUE(Reached(c.pages)) << pages.size();
    EXPECT_TRUE(ProcessEventsUntil([&] { return !model->IsPushJobPending(); }, 5000));
    // Checked once more after the job has ended, to catch a page change that came after the
    // expected sequence was complete.
    EXPECT_EQ(pages, c.pages);

    QStringList sent;
    for (int at = before; at < fake.Recorded().size(); ++at) {
      const tHttpRecorded& request = fake.Recorded().at(at);
      if (request.path.startsWith(UpdatePath) || request.path.startsWith(CreatePath)) {
        sent << QString::fromLatin1(request.method) + QLatin1Char(' ') + QUrl(request.path).path();
        // "second & last" shows that the description is escaped: with a bare ampersand the query
        // would split there and the value would read "second ".
        EXPECT_EQ(QUrlQuery(QUrl(request.path)).queryItemValue(QStringLiteral("versionDescription"), QUrl::FullyDecoded),
                  QString::fromUtf8(c.description));
      }
    }
    EXPECT_EQ(sent, c.requests);
    EXPECT_EQ(PushEvents(), c.events);
    if (c.message) {
      ASSERT_EQ(answers.Texts().size(), 1);
      EXPECT_EQ(answers.Texts()[0], QLatin1String(c.message) + OutlineMessage);
    } else {
      EXPECT_EQ(answers.Texts(), QStringList());
    }
    if (window->GetCurrentPageIndex() == push) {
      // A failed push is tried again as it was, with a new description.
      EXPECT_EQ(window->GetPushTarget(), target);
      EXPECT_EQ(Description()->toPlainText(), QString());
    }
    window.reset();
  }
}

TEST_F(SyncPushPages, BothProgressPagesCancelThePushAndGoToTheMainPage)
{
  const int push = cSyncHalcynWindow::spPushToHalcynPage;
  const int init = cSyncHalcynWindow::spPushInitProgressPage;
  const int progress = cSyncHalcynWindow::spPushProgressPage;
  const int main = cSyncHalcynWindow::spMainPage;
  // A delay of 3000 ms holds the window on the init page, where no job id has arrived and so no
  // DELETE is expected. Without a delay the job starts, stays "running", and its cancel sends one
  // DELETE.
  const struct {
    const char* what;
    int uploadDelayMs;
    int cancelOn;
    QList<int> pages;
    int cancelRequests;
  } cases[] = {
      {"while the upload runs", 3000, init, {push, init, main}, 0},
      {"while the job runs", 0, progress, {push, init, progress, main}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tCloudRoute upload;
    upload.method = "PUT";
    upload.target = UpdatePath;
    upload.body = "{\"jobId\": \"job-1\"}";
    upload.delayMs = c.uploadDelayMs;
    fake.AddRoute(upload);
    Open();
    // Counted before the push, as the fake also remembers the requests of the previous case.
    const int cancels = fake.Targets("DELETE").size();
    window->ShowPushPage(nullptr, false);
    FindPushButton(Page(push), QStringLiteral("Push"))->click();
    ASSERT_TRUE(ProcessEventsUntil([&] { return window->GetCurrentPageIndex() == c.cancelOn; }, 5000));
    EXPECT_FALSE(window->close()) << "a starting or running push keeps the window";
    FindPushButton(Page(c.cancelOn), QStringLiteral("Cancel"))->click();
    // Read directly after the click: the model gives the push up at once and doesn't wait for the
    // service to confirm.
    EXPECT_FALSE(model->IsPushJobPending());
    // The aborted upload reports itself; the user stays where the cancel led.
    ProcessEventsUntil([] { return false; }, 300);
    EXPECT_EQ(pages, c.pages);
    // With no DELETE expected this holds immediately. A stray one would have had the 300 ms above
    // to arrive.
    EXPECT_TRUE(ProcessEventsUntil([&] { return fake.Targets("DELETE").size() == cancels + c.cancelRequests; }, 5000));
    EXPECT_EQ(answers.Texts(), QStringList());
    window.reset();
  }
}

// The status stays "running" until the window is hidden and is then changed to "completed", so the
// end of the push falls in the time when no sync window is on show.
TEST_F(SyncPushPages, AHiddenWindowLeavesThePushToTheBoardWhoseEditorTellsItsEnd)
{
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString path = folder.filePath(QStringLiteral("design.brd"));
  ASSERT_TRUE(WriteFileBytes(path, FixtureText().toUtf8()));
  cEditorWindow* editor = OpenFileEditorWindow(path);
  ASSERT_NE(editor, nullptr);
  // The model comes from the editor's board, so the empty text isn't loaded. The editor becomes
  // the window's parent.
  Open(QString(), editor, editor->GetDrawing()->GetBoard()->GetSyncModel());
  window->ShowPushPage(nullptr, false);
  FindPushButton(Page(cSyncHalcynWindow::spPushToHalcynPage), QStringLiteral("Push"))->click();
  ASSERT_TRUE(ProcessEventsUntil([&] { return window->GetCurrentPageIndex() == cSyncHalcynWindow::spPushProgressPage; },
                                 5000));
  QWidget* page = Page(cSyncHalcynWindow::spPushProgressPage);
  QStringList texts;
  for (QLabel* label : page->findChildren<QLabel*>())
    texts << label->objectName() + QLatin1Char(':') + label->text();
  EXPECT_EQ(texts, (QStringList{"TitleLabel:Push to Halcyn", "ProgressLabel:Pushing Kelvo design to Halcyn...",
                                "HalcynLabel:Pushing to Halcyn may take several minutes.\nYou may hide this window "
                                "while the push is in progress."}));
  SaveScreenshot(window.get(), QStringLiteral("sync_window_push_progress"));
  EXPECT_FALSE(window->close());

  // Hide works where close() was refused a line before: the window disappears and returns to its
  // main page while the push goes on.
  FindPushButton(page, QStringLiteral("Hide"))->click();
  EXPECT_FALSE(window->isVisible());
  EXPECT_TRUE(window->IsMainPageCurrent());
  EXPECT_TRUE(model->IsPushJobPending());
  fake.AddJson(StatusPath, "{\"status\": \"completed\"}");
  EXPECT_TRUE(ProcessEventsUntil([&] { return !answers.Texts().isEmpty(); }, 5000));
  // Exactly one message. A push that ends with its window on show puts up none, as the cases of
  // the push test expect.
  EXPECT_EQ(answers.Texts(), QStringList{"Your KELVO board has been successfully pushed to Halcyn."});
  EXPECT_FALSE(model->IsPushJobPending());
  EXPECT_EQ(PushEvents(), QStringList{"pushed_to_halcyn"});
}

} // namespace SyncPushPagesTest
