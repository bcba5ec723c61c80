// The start page in the control panel on a real (virtual) display: the built-in copy
// with the recent designs and its news, the update notice that only a newer version
// gives and a hosting program never sees, clicks counted only with the user's consent,
// a downloaded package that replaces the page at once, and a package's full-screen
// request.
#include "page_script.h"
#include "../application/window_cleanup.h"
#include "analytics_recorder.h"
#include "dialog_driver.h"
#include "local_http_server.h"
#include "message_answers.h"
#include "process_runner.h"
#include "scoped_setting.h"
#include "screenshot.h"
#include "signed_in_user.h"
#include "url_catcher.h"
#include "wait_until.h"

#include "application/kelvoapp.h"
#include "application/version.h"
#include "editor/windowfiles.h"
#include "files.h"
#include "kelvorc.h"
#include "legacyobserverhelper.h"
#include "synchalcyn_ui/make3djobs.h"
#include "UI/ControlPanel/u_panel.h"
#include "UI/ControlPanel/u_panel_main.h"
#include "webapi/startpagecontent.h"
#include "webapi/usersession.h"
#include "webapi/webpagecontent.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QVersionNumber>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <memory>

#include <gtest/gtest.h>

namespace StartPageTest {

// Waits until the page's script has filled it from its data file.
bool PageFilled(QWebEngineView* view)
{
  // The script yields a falsy value while the document has no body yet or the mark is missing, so
  // the wait goes on through loading. A caller can count elements only after this has returned
  // true.
  return ProcessEventsUntil(
      [view] { return RunPageScript(view, QStringLiteral("document.body && document.body.getAttribute('data-filled')")) == "true"; },
      20000);
}

// The selector is pasted between single quotes in the script, so it must not contain a single
// quote itself. A result that is not a number becomes 0, which is why a comparison with a computed
// count needs that count to be above zero to prove anything.
int CountOf(QWebEngineView* view, const char* selector)
{
  return RunPageScript(view, QStringLiteral("document.querySelectorAll('%1').length").arg(QLatin1String(selector))).toInt();
}

// Reads files on disk as well as compiled-in resources. A file that cannot be opened gives an
// empty array, the same as an empty file.
QByteArray ResourceBytes(const QString& path)
{
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates the parent folders first, since QFile does not. If that fails, the open below fails too
// and the result is false.
bool WriteBytes(const QString& path, const QByteArray& bytes)
{
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// A missing or malformed data file gives an empty object, so lookups in it yield zero counts
// instead of an error.
QJsonObject BuiltInData()
{
  return QJsonDocument::fromJson(ResourceBytes(QStringLiteral(":/resources/web/start-page/index.json"))).object();
}

// Installs the built-in page as the start page's package with the data file saying that
// the newest version is this one.
void InstallStartPage(const QString& version)
{
  // The ASSERT macros here leave only this helper, not the test that called it.
  const QString folder = cStartPageContent::Instance()->GetContentDirectory().absolutePath();
  QDirIterator it(QStringLiteral(":/resources/web/start-page"), QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    // Cutting off the resource prefix keeps the leading slash and any sub-folder:
    // ":/resources/web/start-page/index.html" becomes "/index.html", which is appended to the
    // content folder.
    const QString resource = it.next();
    ASSERT_TRUE(WriteBytes(folder + resource.mid(QStringLiteral(":/resources/web/start-page").size()),
                           ResourceBytes(resource)));
  }
  // The changed data file is written after the copy loop, because the loop puts the unchanged
  // index.json in the same place.
  QJsonObject data = BuiltInData();
  QJsonObject latest = data.value(QStringLiteral("latestVersion")).toObject();
  latest.insert(QStringLiteral("version"), version);
  // Each platform has its own address, so a test can tell a right choice from a fallback to "all".
  latest.insert(QStringLiteral("url"), QJsonObject{{QStringLiteral("all"), QStringLiteral("https://example.com/all")},
                                                   {QStringLiteral("win"), QStringLiteral("https://example.com/win")},
                                                   {QStringLiteral("lin"), QStringLiteral("https://example.com/lin")}});
  // QJsonObject is a value type: the edits above changed a copy, which has to be put back into its
  // parent.
  data.insert(QStringLiteral("latestVersion"), latest);
  ASSERT_TRUE(WriteBytes(folder + QStringLiteral("/index.json"), QJsonDocument(data).toJson()));
  ASSERT_TRUE(WriteBytes(folder + QStringLiteral("/md5.txt"), "0123456789abcdef0123456789abcdef"));
  // Sent last, so that whoever reacts to the notice finds a complete package in the folder.
  emit cStartPageContent::Instance()->ContentUpdated();
}

// Leaves an empty content folder, not a missing one, and announces the change so that the built-in
// copy is used again.
void RemoveStartPage()
{
  QDir folder = cStartPageContent::Instance()->GetContentDirectory();
  folder.removeRecursively();
  QDir().mkpath(folder.absolutePath());
  emit cStartPageContent::Instance()->ContentUpdated();
}

QString NewerVersion()
{
  const QVersionNumber own = QVersionNumber::fromString(GetVersionString());
  return QVersionNumber(own.majorVersion() + 1, 0, 0).toString();
}

// The panel, the installed package and the recorder's consent outlive a single test, so they are
// reset both before and after each one. A test starts with no panel, no package and consent off.
class StartPage : public ::testing::Test {
protected:
  void SetUp() override
  {
    CloseEditorWindowsAndPanel();
    RemoveStartPage();
    AnalyticsRecorder().SetEnabled(false);
  }
  void TearDown() override
  {
    CloseEditorWindowsAndPanel();
    RemoveStartPage();
    // Hits still waiting are taken out here so that they do not turn up in the next test's list.
    AnalyticsRecorder().TakePendingHits();
    AnalyticsRecorder().SetEnabled(false);
  }
  // The control panel on screen and its start page view, once the page is filled.
  QWebEngineView* ShowPanel()
  {
    // This function returns a value, so it can use only the EXPECT macros. Tests must therefore
    // check the returned pointer themselves before using it.
    cControlPanel* panel = cControlPanel::Instance();
    panel->resize(1280, 820);
    panel->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(panel));
    // The start page has to be the first widget of the panel's stack. Any other kind of widget
    // there makes the cast give null.
    auto* view = qobject_cast<QWebEngineView*>(panel->GetMain()->GetStack()->widget(0));
    EXPECT_TRUE(view) << "the start page is a web view";
    if (view) {
      EXPECT_TRUE(PageFilled(view));
    }
    return view;
  }
  // Looked up by object name at each call, so no pointer is kept across the closing and reopening
  // of the panel.
  static QPushButton* UpdateButton()
  {
    return cControlPanel::Instance()->findChild<QPushButton*>(QStringLiteral("ControlPanelUpdateBtn"));
  }

  cMessageAnswers answers;
  // Links opened by a page or the update button are collected in its list, which a test clears
  // before the action it wants to check.
  tUrlCatcher links{QStringLiteral("https")};
};

TEST_F(StartPage, TheBuiltInPageShowsTheRecentDesignsAndItsNews)
{
  // The key is a pattern whose %1 takes the entry's number, counted from 1.
  const QString key = MakeRecentFilesKey(QStringLiteral(".dsn"));
  std::vector<std::unique_ptr<cScopedSetting>> recent;
  for (int i = 1; i <= 5; ++i)
    recent.push_back(std::make_unique<cScopedSetting>(
        key.arg(i), QStringLiteral("/designs/board%1.brd").arg(i)));
  // The empty sixth entry ends the list after the five designs. The page is expected to show only
  // four of them, so its own limit is checked too.
  recent.push_back(std::make_unique<cScopedSetting>(key.arg(6), QString()));
  QWebEngineView* view = ShowPanel();
  ASSERT_TRUE(view);
  // The qrc scheme proves that the compiled-in page is shown and not a package from the content
  // folder.
  EXPECT_EQ(view->url().scheme(), QStringLiteral("qrc"));
  EXPECT_EQ(view->url().path(), QStringLiteral("/resources/web/start-page/index.html"));
  EXPECT_EQ(CountOf(view, "#recent-files li"), 4);
  EXPECT_EQ(RunPageScript(view, QStringLiteral("document.querySelector('#recent-files .file-name').textContent")),
            QStringLiteral("board1.brd"));
  // The expected count comes from the page's own data file, so editing the news does not break the
  // test. The check above zero keeps an unreadable file from passing as 0 equals 0.
  const int news = BuiltInData().value(QStringLiteral("latestVersion")).toObject().value("news").toArray().size();
  ASSERT_GT(news, 0);
  EXPECT_EQ(CountOf(view, "#news-cards .card"), news);
  EXPECT_EQ(CountOf(view, "#news-cards .card.current"), 1);
  EXPECT_EQ(CountOf(view, "#tips .tip"), BuiltInData().value(QStringLiteral("tips")).toArray().size());
  EXPECT_FALSE(UpdateButton()->isVisible()) << "the built-in copy offers no older version";

  // A design opened elsewhere reaches the page through the list's notice.
  KelvoRc.Set(key.arg(1), QStringLiteral("/designs/fresh.sch"));
  // The setting was written directly, so the notice is sent by hand. It names the list by the same
  // extension as the key, although the new entry is an .sch file.
  emit GetSettingsObserver()->RecentFilesChanged(QStringLiteral(".dsn"));
  EXPECT_TRUE(ProcessEventsUntil([&] {
    return RunPageScript(view, QStringLiteral("document.querySelector('#recent-files .file-name').textContent")) ==
           QStringLiteral("fresh.sch");
  }));
  RunPast(500);
  const QImage shot = SaveWindowScreenshot(cControlPanel::Instance(), QStringLiteral("control-panel-start-page"));
  EXPECT_GT(CountInk(shot), 1000);
}

TEST_F(StartPage, OnlyANewerVersionGivesTheUpdateNoticeWithThisPlatformsAddress)
{
  struct tRow {
    const char* what;
    QString version;
    bool notice;
  };
  const tRow rows[] = {{"newer", NewerVersion(), true}, {"the same", GetVersionString(), false},
                       {"older", QStringLiteral("1.0.0"), false}};
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.what);
    // The panel is closed before the next package goes in, so a notice from the "newer" row cannot
    // carry over to the rows that expect none.
    CloseEditorWindowsAndPanel();
    InstallStartPage(row.version);
    QWebEngineView* view = ShowPanel();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->url(), QUrl::fromLocalFile(cStartPageContent::Instance()->GetIndexPath()));
    // Two rows expect no button, and that means something only after a late notice has had time to
    // arrive.
    RunPast(200);
    EXPECT_EQ(UpdateButton()->isVisible(), row.notice);
    if (row.notice) {
      EXPECT_TRUE(UpdateButton()->text().contains(row.version));
      links.opened.clear();
      QTest::mouseClick(UpdateButton(), Qt::LeftButton);
      // Stops the test before the list is indexed if the click opened nothing.
      ASSERT_EQ(links.opened.size(), 1);
      EXPECT_EQ(links.opened[0], QUrl(QStringLiteral("https://example.com/lin")));
    }
  }
}

TEST_F(StartPage, AHostingProgramGetsNoUpdateNotice)
{
  InstallStartPage(NewerVersion());
  // The views here are created without the control panel, so the signal itself is counted instead
  // of looking at the button.
  QSignalSpy notices(cStartPageContent::Instance(), &cStartPageContent::KelvoUpdateAvailable);
  // The own program comes first and must give one notice. This shows that the package does trigger
  // it, so the zero in the hosted round is due to the hosting.
  for (bool hosted : {false, true}) {
    SCOPED_TRACE(hosted ? "hosted" : "own program");
    // Declared before the view, so that at the end of each round the view is destroyed before the
    // application object.
    std::unique_ptr<Application::cKelvoApp> app;
    if (hosted) {
      int argc = 1;
      static char program[16] = "host";
      static char* argv[2] = {program, nullptr};
      app = std::make_unique<Application::cKelvoApp>(argc, argv, Application::amHosted);
      ASSERT_TRUE(Application::IsHostedMode());
    }
    notices.clear();
    std::unique_ptr<QWebEngineView> view(cStartPageContent::Instance()->CreateView());
    ASSERT_TRUE(view);
    view->resize(800, 600);
    view->show();
    ASSERT_TRUE(PageFilled(view.get()));
    // The page must find the function in both modes; otherwise the hosted round would pass merely
    // because the page had nothing to call.
    EXPECT_EQ(RunPageScript(view.get(), QStringLiteral("typeof startPage.api.SetUpdateAvailable")), "function");
    RunPast(200);
    EXPECT_EQ(notices.count(), hosted ? 0 : 1);
  }
}

TEST_F(StartPage, ClicksAreCountedOnlyWithConsent)
{
  QWebEngineView* view = ShowPanel();
  ASSERT_TRUE(view);
  for (bool consent : {false, true}) {
    SCOPED_TRACE(consent ? "agreed" : "declined");
    AnalyticsRecorder().SetEnabled(consent);
    // Emptied after the consent is set, so the list read below holds this round's hits only.
    AnalyticsRecorder().TakePendingHits();
    links.opened.clear();
    RunPageScript(view, QStringLiteral("document.getElementById('release-notes').click(); "
                                    "document.getElementById('recorded-tips').click();"));
    // Waiting for both links in both rounds shows that the clicks got through, so an empty list
    // without consent is not just a lost click.
    ASSERT_TRUE(ProcessEventsUntil([&] { return links.opened.size() == 2; }));
    RunPast(300);
    QStringList labels;
    // The label is the text between "&el=" and the next ampersand:
    // "ec=start-page&ea=click&el=release-notes&x=1" gives "release-notes". The labels keep the
    // order of the clicks in the script.
    for (const QString& hit : AnalyticsRecorder().TakePendingHits())
      if (hit.contains(QLatin1String("ec=start-page&ea=click")))
        labels << hit.section(QLatin1String("&el="), 1).section(QLatin1Char('&'), 0, 0);
    EXPECT_EQ(labels, consent ? (QStringList{"release-notes", "recorded-tips"}) : QStringList());
  }
}

TEST_F(StartPage, GeneratedModelsShowWithTheirDeleteMarks)
{
  QTemporaryDir appData, downloads;
  SignInTestUser(QStringLiteral("Ada"), QStringLiteral("Lovelace"), QStringLiteral("ada@x"), QStringLiteral("u/2"));
  cMake3dJobs& jobs = cMake3dJobs::Instance();
  // Temporary folders keep the jobs of the account running the test out of the list and untouched.
  // They are set before the jobs file's path is asked for below.
  jobs.SetFolders(appData.path(), downloads.path());
  QJsonArray file;
  for (const char* id : {"job-1", "job-2"})
    file.append(QJsonObject{{"id", id},
                            {"jobId", QStringLiteral("j-") + QLatin1String(id)},
                            {"status", "completed"},
                            {"fileName", "board"},
                            {"resultFileName", downloads.filePath(QStringLiteral("%1.step").arg(QLatin1String(id)))},
                            {"startTime", "2026-01-02T03:04:05Z"},
                            {"endTime", "2026-01-02T03:05:05Z"}});
  ASSERT_TRUE(WriteBytes(jobs.GetJobsFilePath(), QJsonDocument(file).toJson()));
  // The list is read from the file before the panel opens, so the page finds both jobs when it
  // fills itself.
  jobs.ReloadLocked();
  QWebEngineView* view = ShowPanel();
  ASSERT_TRUE(view);
  EXPECT_EQ(CountOf(view, "#generated-3d-files li"), 2);
  EXPECT_EQ(RunPageScript(view, QStringLiteral("document.getElementById('generated-3d-section').hidden")), false);
  AnalyticsRecorder().SetEnabled(true);
  AnalyticsRecorder().TakePendingHits();
  // querySelector returns the first match only, so exactly one of the two models is deleted.
  RunPageScript(view, QStringLiteral("document.querySelector('#generated-3d-files .delete').click()"));
  EXPECT_TRUE(ProcessEventsUntil([&] { return CountOf(view, "#generated-3d-files li") == 1; }));
  // The program's own job list must have lost the entry too, not just the page.
  EXPECT_EQ(jobs.GetStatusTexts().size(), 1);
  RunPast(300);
  EXPECT_TRUE(AnalyticsRecorder().TakePendingHits().join(QLatin1Char(' ')).contains(QLatin1String("el=3d-file")));
  cUserSession::Instance().SignOut();
  // The job list is a single shared object, so it gets its usual folders back before the temporary
  // ones are deleted at the end of the test.
  jobs.SetFolders(GetAppDataDirectory(), GetDownloadDirectory());
}

// A package of the test's own on a local package server.
struct tOwnPackage : cWebPageContent::iPageConfiguration {
  // The test fills these fields before handing the object to the content, and the methods below
  // only pass them on.
  QString name;
  QUrl server;
  QString builtIn;
  QString GetName() override { return name; }
  int GetPullPeriod() override { return 3600000; }
  QUrl GetInfoUrl() override { return QUrl(server.toString() + QStringLiteral("/info.json")); }
  QUrl GetServerUrl() override { return server; }
  QDir GetBuiltInDirectory() override { return QDir(builtIn); }
  // The test's pages call nothing in the program, so no objects are offered to them.
  void RegisterObjects(QHash<QString, QObject*>&) override {}
};

TEST_F(StartPage, ADownloadedPackageReplacesThePageAndGoesFullScreen)
{
  QTemporaryDir work;
  ASSERT_TRUE(WriteBytes(work.filePath(QStringLiteral("builtin/index.html")),
                         "<html><head><title>built in</title></head><body></body></html>"));
  // The button covers the full width and the top 400 pixels, so a click at the middle of the 600
  // by 400 view is sure to hit it.
  ASSERT_TRUE(WriteBytes(work.filePath(QStringLiteral("tree/index.html")),
                         "<html><head><title>package</title><link rel='stylesheet' href='css/page.css'></head>"
                         "<body style='margin:0'><button id='full' style='width:100%;height:400px' "
                         "onclick='document.documentElement.requestFullscreen()'>full screen</button></body></html>"));
  ASSERT_TRUE(WriteBytes(work.filePath(QStringLiteral("tree/css/page.css")), "#full { color: rgb(1, 2, 3); }"));
  cProcessOptions options;
  // Running inside the tree makes the archive's names start at "index.html" and "css", without the
  // path of the temporary folder.
  options.workingDirectory = work.filePath(QStringLiteral("tree"));
  const cProcessResult zipped =
      RunProcess(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-m"), QStringLiteral("zipfile"), QStringLiteral("-c"),
                  work.filePath(QStringLiteral("package.zip")), QStringLiteral("index.html"), QStringLiteral("css")},
                 options);
  ASSERT_EQ(zipped.exitCode, 0) << zipped.standardError.constData();
  const QByteArray package = ResourceBytes(work.filePath(QStringLiteral("package.zip")));
  // Computed from the finished archive, because a zip stores file times and so differs from run to
  // run.
  const QString digest = QString::fromLatin1(QCryptographicHash::hash(package, QCryptographicHash::Md5).toHex());
  // Requests for the info file get the digest and a path; any other request gets the archive. The
  // handler refers to the digest and the package, so both are declared before the server and
  // outlive it.
  tHttpServer server([&](const tHttpRequest& request) {
    if (request.path.startsWith(QLatin1String("/info.json")))
      return HttpReply("200 OK", "Content-Type: application/json\r\n",
                       QStringLiteral("{\"md5\": \"%1\", \"path\": \"p.zip\"}").arg(digest).toUtf8());
    return HttpReply("200 OK", "Content-Type: application/zip\r\n", package);
  });

  auto* configuration = new tOwnPackage;
  configuration->name = QStringLiteral("view-test-package");
  configuration->server = QUrl(server.Url(QString()));
  configuration->builtIn = work.filePath(QStringLiteral("builtin"));
  cWebPageContent content(configuration, nullptr);
  RunPast(0);
  // The content folder is outside the temporary one, so a package left by an earlier run would
  // otherwise hide the built-in page that must show first.
  QDir(content.GetContentDirectory()).removeRecursively();
  QWidget top;
  top.setGeometry(100, 100, 600, 400);
  std::unique_ptr<QWebEngineView> owned(content.CreateView());
  ASSERT_TRUE(owned);
  // From here the parent widget owns the view and deletes it. It is declared after the content, so
  // the view is gone before the content is destroyed.
  QWebEngineView* view = owned.release();
  view->setParent(&top);
  view->setGeometry(0, 0, 600, 400);
  EXPECT_FALSE(view->acceptDrops());
  top.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&top));
  ASSERT_TRUE(ProcessEventsUntil([&] { return view->title() == QLatin1String("built in"); }, 20000));

  content.CheckForUpdate();
  // The same view has to change its title, which shows that the page was replaced without a new
  // view being made.
  ASSERT_TRUE(ProcessEventsUntil([&] { return view->title() == QLatin1String("package"); }, 20000));
  // The style sheet of the package's sub-folder applies once it has loaded.
  EXPECT_TRUE(ProcessEventsUntil([&] {
    // The script gives false until loading is complete, and only then the computed colour, so the
    // comparison keeps failing until the style sheet has been applied.
    return RunPageScript(view, QStringLiteral("document.readyState == 'complete' && "
                                           "getComputedStyle(document.getElementById('full')).color")) ==
           QStringLiteral("rgb(1, 2, 3)");
  })) << "the package's sub-folders are found from its page";

  // Qt WebEngine takes mouse input in an inner widget, the view's focus proxy. A real click is
  // needed because browsers grant full screen only on a user's action, not to a click made by
  // script.
  QWidget* target = view->focusProxy() ? view->focusProxy() : view;
  QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, QPoint(300, 200));
  ASSERT_TRUE(ProcessEventsUntil([&] { return content.GetFullScreenWindow() != nullptr; }));
  // QPointer turns null when the widget is deleted, so the wait after Escape can check that the
  // window was really destroyed and not just hidden.
  QPointer<QWidget> window = content.GetFullScreenWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  QTest::keyClick(window, Qt::Key_Escape);
  EXPECT_TRUE(ProcessEventsUntil([&] { return window.isNull() && !content.GetFullScreenWindow(); }));
  EXPECT_TRUE(ProcessEventsUntil([&] { return top.isVisible(); }));
  QDir(content.GetContentDirectory()).removeRecursively();
}

} // namespace StartPageTest
