// The control panel's page object: what pages see of it on the channel and in what
// order, opening folders and files, the recent designs that follow only their own
// list, update notices, going online and offline with their usage events, the status
// tags, signing out, showing files in the file manager and storing the data-use choices
// at the content service.
#include "analytics_recorder.h"
#include "../../application/window_cleanup.h"
#include "cloud_service_fake.h"
#include "dialog_driver.h"
#include "file_contents.h"
#include "message_answers.h"
#include "scoped_environment.h"
#include "scoped_setting.h"
#include "signed_in_user.h"
#include "wait_until.h"

#include "UI/ControlPanel/controlpanelapiinterface.h"
#include "files.h"
#include "synchalcyn_ui/make3djobs.h"
#include "editor/windowfiles.h"
#include "kelvorc.h"
#include "languages.h"
#include "legacyobserverhelper.h"
#include "messages.h"
#include "UI/ControlPanel/u_panel.h"
#include "webapi/usersession.h"
#include "webapi/webapi.h"

#include <QDir>
#include <QJsonArray>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace ControlPanelApiTest {

// Each test starts with the windows closed, nobody signed in and an empty, enabled analytics
// recorder. The members are built before SetUp runs, so the environment and the settings are
// already in place there. Session, connection state and recorder are shared by the whole process,
// which is why TearDown resets them by hand.
class PageApi : public ::testing::Test {
protected:
  // A failed assertion here skips the test body but not TearDown, which therefore has to work
  // after a start that was cut short.
  void SetUp() override
  {
    CloseEditorWindowsAndPanel();
    ASSERT_TRUE(home.isValid());
    // Links in the temporary path are resolved, because the tests compare paths as plain strings
    // and the same folder under another spelling would not match.
    root = QDir(home.path()).canonicalPath();
    cUserSession::Instance().SignOut();
    AnalyticsRecorder().SetEnabled(true);
    // Taken last, so that hits left from earlier tests are not counted as clicks of this one.
    AnalyticsRecorder().TakePendingHits();
  }
  void TearDown() override
  {
    AnalyticsRecorder().TakePendingHits();
    AnalyticsRecorder().SetEnabled(false);
    cUserSession::Instance().SignOut();
    SetTestConnectionState(cWebAPI::StateUnknown);
    CloseTextWindows();
    CloseEditorWindowsAndPanel();
  }
  QString Path(const QString& name) const { return root + QLatin1Char('/') + name; }
  // The labels of the control panel's click events that arrived, in the order sent.
  static QStringList ClickLabels()
  {
    // Taking the hits empties the recorder, so each call returns just the clicks since the last
    // one. The label is cut out between its key and the next ampersand: from "&el=go-online&x=1"
    // remains "go-online".
    QStringList labels;
    for (const QString& hit : AnalyticsRecorder().TakePendingHits())
      if (hit.contains(QLatin1String("ec=controlpanel&ea=click")))
        labels << hit.section(QLatin1String("&el="), 1).section(QLatin1Char('&'), 0, 0);
    return labels;
  }

  // Where the sign-in check of going online and the data-use choices go.
  tCloudServiceFake fake;
  // Must stay above kelvoHome, whose initialiser reads its path. Members are destroyed in reverse
  // order, so the folder also outlasts the scoped environment and settings below.
  QTemporaryDir home;
  QString root;
  cScopedEnvironment kelvoHome{"KELVO_HOME", home.path()};
  cScopedSetting project{"Project.Dir", ""};
  cScopedSetting editor{"Interface.ExternalTextEditor", ""};
  // Tests begin with the offline choice switched off; the one about going offline relies on Online
  // being true at its start.
  cScopedSetting offline{"Option.Offline", "0"};
  cMessageAnswers answers;
};

TEST_F(PageApi, PagesSeeTheMembersInTheirOrder)
{
  cControlPanelAPIInterface api;
  const QMetaObject* meta = api.metaObject();
  QStringList signalNames, methodNames, propertyNames;
  // Starting at the offset leaves out what QObject itself declares, such as deleteLater(). Slots
  // are listed only when private, with a prefix that sets them apart from the invokable methods.
  for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
    const QMetaMethod method = meta->method(i);
    if (method.methodType() == QMetaMethod::Signal)
      signalNames << QString::fromLatin1(method.methodSignature());
    else if (method.methodType() == QMetaMethod::Method)
      methodNames << QString::fromLatin1(method.methodSignature());
    else if (method.access() == QMetaMethod::Private)
      methodNames << QStringLiteral("private slot ") + QString::fromLatin1(method.methodSignature());
  }
  // The suffix makes the comparison notice a property that gains or loses its setter; Online is
  // the one that has it.
  for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i)
    propertyNames << QString::fromLatin1(meta->property(i).name()) +
                         (meta->property(i).isWritable() ? QStringLiteral(" writable") : QString());
  // The lists are compared with their order, so moving a declaration in the class fails the test
  // as surely as renaming it. Qt's meta-object numbers signals first, then slots, then invokable
  // methods, which is why the private slot leads the next list.
  EXPECT_EQ(signalNames, (QStringList{"Changed()", "ConnectionChanged()", "RecentFilesChanged()",
                                      "UpdateAvailable(QString,QString,QString)", "Generated3dFilesChanged()"}));
  // The default arguments add the shorter forms of SetUpdateAvailable.
  EXPECT_EQ(methodNames,
            (QStringList{"private slot Make3dJobStatusChanged()", "SetCommunication(bool,bool,bool)",
                         "SetKelvoRc(QString,QString)", "GetKelvoRc(QString)", "OpenAbout()", "OpenProject(QString)",
                         "OpenEditor(QString)", "Open(QString)", "SetUpdateAvailable(QString,QString,QString)",
                         "SetUpdateAvailable(QString,QString)", "SetUpdateAvailable(QString)", "SignIn()",
                         "SignOut()", "OpenInFileManager(QString)", "Delete3dJob(QString)"}));
  EXPECT_EQ(propertyNames,
            (QStringList{"FullName", "Version", "Valid", "Online writable", "Connection", "GoogleAnalyticsEnabled",
                         "Communication", "Lang", "ReleaseDate", "StartPageDir", "ReleaseNotes", "OS", "Tags",
                         "RecentFiles", "Generated3dFiles"}));
  EXPECT_EQ(api.property("OS").toString(), QStringLiteral("lin"));
  const QUrl pages(api.property("StartPageDir").toString());
  EXPECT_EQ(pages.scheme(), QStringLiteral("qrc"));
  // QFile does not take a qrc address: the scheme is dropped and the path gets a leading colon, so
  // qrc:/a becomes :/a/index.html.
  EXPECT_TRUE(QFile::exists(QLatin1Char(':') + pages.path() + QStringLiteral("/index.html"))) << pages.path().toStdString();
}

TEST_F(PageApi, AFolderOpensAsProjectAndAFileInItsEditor)
{
  const QString folder = Path(QStringLiteral("proj"));
  ASSERT_TRUE(QDir().mkpath(folder));
  ASSERT_TRUE(WriteFileBytes(folder + QStringLiteral("/kelvo.epf"), "[Kelvo]\nVersion=\"09 06 02\"\n"));
  const QString notes = Path(QStringLiteral("notes.txt"));
  ASSERT_TRUE(WriteFileBytes(notes, "some notes\n"));
  cControlPanelAPIInterface api;
  api.Open(folder);
  ASSERT_TRUE(cControlPanel::Existing());
  EXPECT_EQ(cControlPanel::Existing()->GetProjectFolder(), folder);
  // Looked up before and after the file is opened, so the window found later must come from that
  // call.
  EXPECT_EQ(FindWindowForFile(notes, false), nullptr);
  api.Open(notes);
  EXPECT_NE(FindWindowForFile(notes, false), nullptr);
  // Opening a file must not move the project away from the folder opened before it.
  EXPECT_EQ(cControlPanel::Existing()->GetProjectFolder(), folder);
}

TEST_F(PageApi, OnlyTheDesignListReadsTheRecentFilesAgain)
{
  // The key still holds a place marker, which arg(i) fills with the number of the list entry.
  const QString key = MakeRecentFilesKey(QStringLiteral(".dsn"));
  // Entry 1 gets a path and entries 2 to 9 are emptied, so nothing already stored there shows up
  // in the list. They are held by pointer so that the growing vector moves pointers and not the
  // scoped objects.
  std::vector<std::unique_ptr<cScopedSetting>> list;
  for (int i = 1; i <= 9; ++i)
    list.push_back(std::make_unique<cScopedSetting>(key.arg(i), i == 1 ? Path(QStringLiteral("a.brd")) : QString()));
  cControlPanelAPIInterface api;
  EXPECT_EQ(api.property("RecentFiles").toStringList(), QStringList{Path(QStringLiteral("a.brd"))});
  // The settings change behind the page object's back; it must go on showing the old list until
  // the right signal arrives.
  KelvoRc.Set(key.arg(1), Path(QStringLiteral("b.sch")));
  KelvoRc.Set(key.arg(2), Path(QStringLiteral("a.brd")));
  int changes = 0;
  QObject::connect(&api, &cControlPanelAPIInterface::RecentFilesChanged, [&changes] { ++changes; });
  // The upper-case form shows that the category is compared with its case. The other two are
  // extensions of files in the list itself, and still do not trigger a new reading.
  for (const char* category : {".DSN", ".brd", ".sch"}) {
    emit GetSettingsObserver()->RecentFilesChanged(QString::fromLatin1(category));
    EXPECT_EQ(changes, 0) << category;
    EXPECT_EQ(api.GetRecentFiles(), QStringList{Path(QStringLiteral("a.brd"))}) << category;
  }
  emit GetSettingsObserver()->RecentFilesChanged(QStringLiteral(".dsn"));
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(api.GetRecentFiles(), (QStringList{Path(QStringLiteral("b.sch")), Path(QStringLiteral("a.brd"))}));
}

TEST_F(PageApi, AnUpdateNoticeCarriesItsTextsAndNullsForThoseLeftOut)
{
  cControlPanelAPIInterface api;
  QList<QStringList> notices;
  QObject::connect(&api, &cControlPanelAPIInterface::UpdateAvailable,
                   [&notices](const QString& version, const QString& url, const QString& text) {
                     notices << QStringList{version, url, text};
                   });
  // Called by name with one argument, as the channel would do it, this reaches the shortest form
  // that the default arguments create; the next call passes all three texts directly.
  ASSERT_TRUE(QMetaObject::invokeMethod(&api, "SetUpdateAvailable", Q_ARG(QString, QStringLiteral("10.0.0"))));
  api.SetUpdateAvailable(QStringLiteral("10.1.0"), QStringLiteral("https://x/lin"), QStringLiteral("news"));
  ASSERT_EQ(notices.count(), 2);
  EXPECT_EQ(notices[0][0], QStringLiteral("10.0.0"));
  // isNull() is stricter than a comparison with an empty text: a QString made from "" is empty but
  // not null and would fail here.
  EXPECT_TRUE(notices[0][1].isNull());
  EXPECT_TRUE(notices[0][2].isNull());
  EXPECT_EQ(notices[1], (QStringList{"10.1.0", "https://x/lin", "news"}));
}

TEST_F(PageApi, GoingOfflineCountsTheClickBeforeTheSettingStopsAnalytics)
{
  SignInTestUser(QStringLiteral("Ada"), QStringLiteral("Lovelace"), QStringLiteral("ada@example.com"));
  cControlPanelAPIInterface api;
  EXPECT_TRUE(api.property("Online").toBool());
  int changes = 0;
  QObject::connect(&api, &cControlPanelAPIInterface::Changed, [&changes] { ++changes; });
  // Goes through the property system, which returns true only if the property exists and accepts
  // the value.
  ASSERT_TRUE(api.setProperty("Online", false));
  EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Option.Offline")), QStringLiteral("1"));
  EXPECT_FALSE(api.property("Online").toBool());
  // Going offline leaves the session alone: the user stays signed in.
  EXPECT_TRUE(cUserSession::Instance().IsSignedIn());
  EXPECT_GE(changes, 1);
  // The click must be sent while the setting still permits it; were the setting written first, the
  // label would be missing. Reading it also empties the recorder for the second half of the test.
  EXPECT_EQ(ClickLabels(), QStringList{"go-offline"});

  // Going online counts its click once the setting lets it out, then asks the service.
  int connection = 0;
  // The api is the context object, so this connection ends with it. Without that, the long-lived
  // web API object would keep a lambda that refers to a local counter.
  QObject::connect(&cWebAPI::Instance(), &cWebAPI::ConnectionChanged, &api, [&connection] { ++connection; });
  api.setOnline(true);
  EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Option.Offline")), QStringLiteral("0"));
  EXPECT_GE(connection, 1);
  EXPECT_EQ(ClickLabels(), QStringList{"go-online"});
}

TEST_F(PageApi, TheTagsTellPlatformSessionConnectionChoicesAndLanguage)
{
  struct tRow {
    const char* what;
    bool signedIn;
    int state;
    const char* communication;
    const char* analytics;
    QStringList tags;
    bool connection;
  };
  // Read at run time, so the expected last tag fits whatever language the tests run in.
  const QString lang = GetUiLanguage();
  // In these rows the second and fourth tags go with the session and not with the connection
  // state: a signed-in user in StateOffline still gives "online" and "connected". The Connection
  // property is separate and is true just for StateConnected.
  const tRow rows[] = {
      {"nobody, state unknown", false, cWebAPI::StateUnknown, "0", "0",
       {"lin", "offline", "signedout", "disconnected", "opt-in-disabled", "ga-disabled", lang}, false},
      {"offline by choice", true, cWebAPI::StateOffline, "1", "0",
       {"lin", "online", "signedin", "connected", "opt-in-enabled", "ga-disabled", lang}, false},
      {"signed in and online", true, cWebAPI::StateConnected, "0", "1",
       {"lin", "online", "signedin", "connected", "opt-in-disabled", "ga-enabled", lang}, true},
  };
  // One object serves all rows, so the tags have to follow each change and cannot be fixed at
  // construction.
  cControlPanelAPIInterface api;
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.what);
    if (row.signedIn)
      SignInTestUser(QStringLiteral("Ada"), QStringLiteral("Lovelace"), QStringLiteral("ada@example.com"));
    else
      cUserSession::Instance().SignOut();
    // Set after the session has changed, so that the row's state is the last one written before
    // the tags are read.
    SetTestConnectionState(row.state);
    // Built anew in each turn and gone at its end, so no row sees the choices of the one before.
    cScopedSetting communication("System.Analytics.Communication", row.communication);
    cScopedSetting analytics("System.Analytics.GoogleAnalytics", row.analytics);
    const QStringList tags = api.property("Tags").toStringList();
    EXPECT_EQ(tags, row.tags);
    EXPECT_EQ(tags.size(), 7);
    EXPECT_EQ(api.property("Connection").toBool(), row.connection);
    EXPECT_EQ(api.property("Valid").toBool(), row.signedIn);
    EXPECT_EQ(api.property("FullName").toString(), row.signedIn ? QStringLiteral("Ada Lovelace") : QString());
  }
}

// A sign-out that goes through clears the web engine's profiles: that row runs where the
// engine can (the web view suite).
TEST_F(PageApi, SigningOutAsksWhenConnectedAndOffersToGoOnlineOtherwise)
{
  struct tRow {
    const char* what;
    int state;
    int answer;
    bool signedOut;
    QString question;
    QStringList clicks;
  };
  const QString sure = QStringLiteral("Do you really want to sign out?");
  const QString goOnline = QStringLiteral("To Sign Out Kelvo must be Online. Do you want to go online?");
  // No row ends signed out. Answering Yes to the offer only goes online and counts that click; the
  // sign-out itself does not follow within the same call.
  const tRow rows[] = {
      {"connected, No", cWebAPI::StateConnected, mbNo, false, sure, {}},
      {"not connected, No", cWebAPI::StateNotConfirmed, mbNo, false, goOnline, {}},
      {"not connected, Yes goes online", cWebAPI::StateOffline, mbYes, false, goOnline, {"go-online"}},
  };
  cControlPanelAPIInterface api;
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.what);
    SignInTestUser(QStringLiteral("Ada"), QStringLiteral("Lovelace"), QStringLiteral("ada@example.com"));
    SetTestConnectionState(row.state);
    // Emptied after the sign-in and the state change, so the labels compared below come from
    // SignOut() alone.
    AnalyticsRecorder().TakePendingHits();
    answers.Clear();
    answers.Answer(row.answer);
    EXPECT_EQ(api.SignOut(), row.signedOut);
    EXPECT_EQ(answers.Texts(), QStringList{row.question});
    // Exactly one question per call, so a Yes to going online is not followed by a second one. The
    // assertion also guards the index in the next line.
    ASSERT_EQ(answers.Messages().size(), 1);
    EXPECT_EQ(answers.Messages()[0].flags, mkWarning | mbYes | mbNo);
    EXPECT_EQ(cUserSession::Instance().IsSignedIn(), !row.signedOut);
    EXPECT_EQ(ClickLabels(), row.clicks);
    // Going online starts a refresh. It has to finish within this row, or its result could change
    // the state that the next row sets.
    ProcessEventsUntil([] { return !cWebAPI::Instance().IsRefreshing(); });
  }
}

TEST_F(PageApi, FilesShowInTheFileManagerAndMissingOnesAreReported)
{
  QTemporaryDir tools;
  const QString calls = tools.filePath(QStringLiteral("calls"));
  for (const char* tool : {"dbus-send", "xdg-open"}) {
    const QString script = tools.filePath(QString::fromLatin1(tool));
    ASSERT_TRUE(WriteFileBytes(script, QByteArray("#!/bin/sh\necho \"$@\" >> '") + calls.toLocal8Bit() + "'\nexit 0\n"));
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  cScopedEnvironment path("PATH", tools.path());
  const QString model = Path(QStringLiteral("board.step"));
  ASSERT_TRUE(WriteFileBytes(model, "ISO-10303-21;\n"));
  struct tRow {
    QString path;
    bool shown;
    QStringList messages;
  };
  // Only an absolute path to a missing file brings a message. A relative name and an empty one are
  // passed over silently, with no tool started.
  const tRow rows[] = {
      {model, true, {}},
      {Path(QStringLiteral("gone.step")), false, {"This file may have been moved or deleted."}},
      {QStringLiteral("gone.step"), false, {}},
      {QString(), false, {}},
  };
  cControlPanelAPIInterface api;
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.path.toStdString());
    // The scripts append, so a call recorded for an earlier row would otherwise be read again; no
    // file at all then means no call.
    QFile::remove(calls);
    answers.Clear();
    api.OpenInFileManager(row.path);
    EXPECT_EQ(answers.Texts(), row.messages);
    const QByteArray called = QFile::exists(calls) ? ReadFileBytes(calls) : QByteArray();
    if (row.shown) {
      // Demands the request that selects the file in its folder: a plain xdg-open of the path
      // would be recorded too, but would not contain this name.
      EXPECT_TRUE(called.contains("org.freedesktop.FileManager1.ShowItems")) << called.constData();
      EXPECT_TRUE(called.contains("board.step")) << called.constData();
    } else {
      EXPECT_TRUE(called.isEmpty()) << called.constData();
    }
  }
}

TEST_F(PageApi, TheDataUseChoicesGoToTheServiceAsTheUserMadeThem)
{
  const QString profile = QStringLiteral("/content/actions/kilnorUserProxy/identity/v1/users/@me/profile");
  const QString preferences = QStringLiteral("/content/actions/preferences/kelvo");
  // The answers have to be in place before SetCommunication() sends its two PUT requests.
  fake.AddJson(profile, "{}", 200, "PUT");
  fake.AddJson(preferences, "{}", 200, "PUT");
  SignInTestUser(QStringLiteral("Ada"), QStringLiteral("Lovelace"), QStringLiteral("ada@example.com"));
  cControlPanelAPIInterface api;
  api.SetCommunication(true, false, true);
  // The requests go out asynchronously, so the event loop has to run until both are recorded.
  ASSERT_TRUE(ProcessEventsUntil([&] { return fake.Targets("PUT").size() == 2; }));
  QJsonObject sentPreferences, sentProfile;
  for (const tHttpRecorded& request : fake.Recorded()) {
    // The two requests may arrive in either order, so they are told apart by path, and requests of
    // other kinds, such as those of the sign-in, are passed over.
    if (request.method != "PUT")
      continue;
    if (request.path == preferences)
      sentPreferences = QJsonDocument::fromJson(request.body).object();
    else if (request.path == profile)
      sentProfile = QJsonDocument::fromJson(request.body).object();
  }
  // Three different places take the three arguments (true, false, true): the first becomes optin
  // in the profile, the second desktopAnalyticsProgram and the third googleAnalytics. Comparing
  // with QJsonValue(false) also catches a missing key, which reads as undefined and not as false.
  EXPECT_EQ(sentPreferences.value(QStringLiteral("desktopAnalyticsProgram")), QJsonValue(false));
  EXPECT_EQ(sentPreferences.value(QStringLiteral("googleAnalytics")), QJsonValue(true));
  EXPECT_EQ(sentPreferences.value(QStringLiteral("communicationUpdated")), QJsonValue(true));
  EXPECT_EQ(sentProfile.value(QStringLiteral("optin")), QJsonValue(true)) << QJsonDocument(sentProfile).toJson().constData();
  // A recorded request does not mean its answer has been handled, so the local setting is waited
  // for as well.
  ASSERT_TRUE(ProcessEventsUntil([] { return KelvoRc.GetString("System.Analytics.GoogleAnalytics") == "1"; }));
  // The profile's answer sets the communication choice; it may come after the preferences'.
  EXPECT_TRUE(ProcessEventsUntil([&] { return api.property("Communication").toBool(); }));
}

TEST_F(PageApi, TheGeneratedModelsFollowTheJobListAndADeletedJobLeavesIt)
{
  QTemporaryDir appData, downloads;
  SignInTestUser(QStringLiteral("Ada"), QStringLiteral("Lovelace"), QStringLiteral("ada@x"), QStringLiteral("u/1"));
  // The job list is one object for the whole process. Its folders point into the temporary ones
  // during this test and are set back on the last line, before those are deleted.
  cMake3dJobs& jobs = cMake3dJobs::Instance();
  jobs.SetFolders(appData.path(), downloads.path());
  const QString model = downloads.filePath(QStringLiteral("board.step"));
  const QJsonArray file{QJsonObject{{"id", "job-7"},
                                    {"jobId", "j-7"},
                                    {"status", "completed"},
                                    {"fileName", "board"},
                                    {"resultFileName", model},
                                    {"startTime", "2026-01-02T03:04:05Z"},
                                    {"endTime", "2026-01-02T03:05:05Z"}}};
  // The list is read from this file by ReloadLocked(), so it must be written first.
  ASSERT_TRUE(WriteFileBytes(jobs.GetJobsFilePath(), QJsonDocument(file).toJson()));
  cControlPanelAPIInterface api;
  int changes = 0;
  QObject::connect(&api, &cControlPanelAPIInterface::Generated3dFilesChanged, [&changes] { ++changes; });
  jobs.ReloadLocked();
  // The signal is sent by hand after the reload; together the two must tell the pages once, not
  // twice.
  emit jobs.JobStatusChanged();
  EXPECT_EQ(changes, 1);
  const QStringList texts = api.property("Generated3dFiles").toStringList();
  ASSERT_EQ(texts.size(), 1);
  // Each entry is a JSON text of its own. The stored resultFileName comes out under the name
  // filePath, while status and date are checked for presence only.
  const QJsonObject shown = QJsonDocument::fromJson(texts[0].toUtf8()).object();
  EXPECT_EQ(shown.value(QStringLiteral("id")).toString(), QStringLiteral("job-7"));
  EXPECT_EQ(shown.value(QStringLiteral("filePath")).toString(), model);
  EXPECT_TRUE(shown.contains(QStringLiteral("status")) && shown.contains(QStringLiteral("date")));

  api.Delete3dJob(QStringLiteral("job-7"));
  // The count goes from 1 to 2 without a signal from the test: deleting a job tells the pages by
  // itself.
  EXPECT_EQ(changes, 2);
  EXPECT_TRUE(api.GetGenerated3dFiles().isEmpty());
  cUserSession::Instance().SignOut();
  jobs.SetFolders(GetAppDataDirectory(), GetDownloadDirectory());
}

TEST_F(PageApi, TheAboutDialogOpensOverTheControlPanel)
{
  // The panel is created first, so that there is a window for the dialog to open over.
  cControlPanel* panel = cControlPanel::Instance();
  cModalDriver driver;
  QString title;
  QWidget* parent = nullptr;
  // Queued before OpenAbout(), because a modal dialog holds that call until it is closed. Title
  // and parent are copied out here, while the dialog surely still exists.
  driver.Queue([&](QWidget* dialog) {
    title = dialog->windowTitle();
    parent = dialog->parentWidget();
    dialog->close();
  });
  cControlPanelAPIInterface api;
  api.OpenAbout();
  EXPECT_EQ(driver.Handled(), 1);
  EXPECT_EQ(title, QStringLiteral("About KELVO"));
  // The parent may be a widget inside the panel, so its top-level window is compared; a dialog
  // without a parent gives null and fails.
  EXPECT_EQ(parent ? parent->window() : nullptr, panel);
}

TEST_F(PageApi, SettingsAndReleaseNotesReadAnew)
{
  cControlPanelAPIInterface api;
  api.SetKelvoRc(QStringLiteral("Test.PageApi.Value"), QStringLiteral("page"));
  EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Test.PageApi.Value")), QStringLiteral("page"));
  EXPECT_EQ(api.GetKelvoRc(QStringLiteral("Test.PageApi.Value")), QStringLiteral("page"));
  EXPECT_EQ(api.GetKelvoRc(QStringLiteral("Test.PageApi.Missing")), QString());
  // This key has no scoped setting to restore it, so the test empties it itself.
  KelvoRc.Set(QStringLiteral("Test.PageApi.Value"), QString());
  const QJsonObject notes = api.property("ReleaseNotes").toJsonObject();
  // A missing key yields an undefined value, for which isArray() is false, so this checks both
  // that the entry exists and what kind it is.
  EXPECT_TRUE(notes.value(QStringLiteral("license")).isArray());
  EXPECT_TRUE(notes.value(QStringLiteral("notes")).isArray());
}

} // namespace ControlPanelApiTest
