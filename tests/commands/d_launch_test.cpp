// LAUNCH: the refusals of the wrong type and editor; the sign-in; the managed folder
// from the settings, given or chosen in the prompt; the page address with its hub; and
// the package the page reports handed to PACKAGE in a device set and to COPY in a
// library, as the next command of the window; and a run through kelvo -C.
#include "analytics_recorder.h"
#include "webapi/usersession.h"
#include "signed_in_user.h"
#include "scoped_deployment.h"
#include "commands/d_launch.h"

#include "command_window.h"
#include "dialog_driver.h"
#include "dialogs/u_dialog.h"
#include "file_contents.h"
#include "headless_run.h"
#include "kelvorc.h"
#include "library/packageweb.h"
#include "names_window.h"
#include "process_runner.h"
#include "scoped_setting.h"
#include "screenshot.h"
#include "webapi/googleanalytics.h"
#include "webapi/webapi.h"

#include <QDialog>
#include <QListWidget>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace LaunchTest {

using NamesTest::NamesFixture;
using NamesTest::Tag;
using NamesTest::tNamesLibrary;

// The user signed in and online, usage events collected, no managed folders in the
// store that holds them, and PACKAGE and COPY built as spies that record their words.
class tLaunchScope
{
public:
  tLaunchScope()
      : service{{QStringLiteral("libraryService"), QStringLiteral("http://127.0.0.1:9/library")},
                {QStringLiteral("packageApps"), QStringLiteral("http://127.0.0.1:9/library")}}
  {
    // The settings store is shared by the whole process, so folders are removed both here and in
    // the destructor. One left over would change which folder is chosen or whether the prompt
    // appears.
    GetDefaultSettingsStore().RemoveWithPrefix(QStringLiteral("Lbr.Folder."));
    SignInTestUser(QStringLiteral("Ada"), QStringLiteral("Byron"), QStringLiteral("ada@example.org"));
    SetTestConnectionState(cWebAPI::StateConnected);
    AnalyticsRecorder().SetEnabled(true);
    // Events collected earlier are thrown away, so that the hits a test compares are its own.
    AnalyticsRecorder().TakePendingHits();
    // Null for the other codes lets LAUNCH and the rest be built as usual. The two spies keep
    // PACKAGE and COPY from doing real work and put the word each receives into handed.
    previous = SetCommandBuilderHook([this](int code) -> cCommand* {
      if (code != cmdPackage && code != cmdCopy)
        return nullptr;
      auto* spy = new CommandTest::tSpyCommand(&log);
      spy->onWord = [spy, code, this](const QString& text) {
        handed << GetCommandName(code) + QLatin1Char(' ') + text;
        return cCommand::csNotForMe;
      };
      return spy;
    });
  }
  ~tLaunchScope()
  {
    // The hook holds a pointer to this object, so it has to go before the object does. The tests
    // declare the scope before their windows, so a window that still runs a spy is destroyed while
    // the lists the spy writes to exist.
    SetCommandBuilderHook(previous);
    AnalyticsRecorder().TakePendingHits();
    AnalyticsRecorder().SetEnabled(false);
    cUserSession::Instance().SignOut();
    SetTestConnectionState(0);
    GetDefaultSettingsStore().RemoveWithPrefix(QStringLiteral("Lbr.Folder."));
  }
  // Stores a folder as the settings hold it: for "F&1" and "user_is_owner" the keys are
  // Lbr.Folder.F&1.name and Lbr.Folder.F&1.user_is_owner, the latter set to 1. Without a role the
  // folder is known by name but cannot be chosen as a target.
  void Folder(const QString& id, const QString& name, const char* role)
  {
    cSettingsStore& store = GetDefaultSettingsStore();
    store.Set(QStringLiteral("Lbr.Folder.%1.name").arg(id), name);
    if (role)
      store.Set(QStringLiteral("Lbr.Folder.%1.%2").arg(id, QLatin1String(role)), QStringLiteral("1"));
  }

  cScopedDeployment service;
  QStringList log;
  // "Package <word>" or "Copy <word>" for each command the page's answer started.
  QStringList handed;

private:
  // The hook that was set before, put back by the destructor.
  cCommandBuilder previous;
};

// What the page dialog was opened with.
struct tPage {
  // Both fields are filled when the page opens and stay empty if it does not.
  QString title;
  QUrl address;
};

// Answers the next page dialog: the asset is reported as picked, or an empty one
// closes the page.
void AnswerPage(cModalDriver& driver, tPage& page, const QString& asset)
{
  // The answer runs later, when the dialog is up. It writes into page by reference, so page must
  // outlive the command typed, while the asset is copied.
  driver.Queue([&page, asset](QWidget* dialog) {
    auto* web = qobject_cast<cMenuPackageWeb*>(dialog);
    // A failure here leaves the lambda and not the test, so the checks after the command still
    // run.
    ASSERT_NE(web, nullptr) << dialog->metaObject()->className();
    page.title = web->windowTitle();
    page.address = web->GetAddress();
    EXPECT_EQ(web->GetOkButton(), nullptr) << "the page ends the dialog itself";
    if (asset.isEmpty())
      web->reject();
    else
      web->slotAssetSelected(asset);
  });
}

QString Hub(const QUrl& address)
{
  // The value is decoded, so F%261 in the address comes back as F&1. An address without a hub
  // gives an empty text.
  return QUrlQuery(address).queryItemValue(QStringLiteral("hub"), QUrl::FullyDecoded);
}

TEST(LaunchCommand, TheWrongTypeOrEditorIsRefusedAndNoTypeEndsQuietly)
{
  tLaunchScope scope;
  cModalDriver driver;
  tNamesLibrary library;
  // The type is compared with its case: in capitals it is refused, while the same word in small
  // letters is accepted in the tests below.
  library.Type(QStringLiteral("LAUNCH PACKAGE3D-GENERATOR"));
  EXPECT_EQ(library.answers.Texts(),
            QStringList{QStringLiteral("Invalid 'PACKAGE3D-GENERATOR' argument for Launch command.")});
  library.answers.Clear();
  library.Type(QStringLiteral("LAUNCH"));
  EXPECT_TRUE(library.answers.Texts().isEmpty());
  EXPECT_EQ(library.running(), nullptr);

  NamesTest::tNamesSchematic schematic;
  // Here the type is right and the editor is wrong, so the message is about the editor.
  schematic.Type(QStringLiteral("LAUNCH package3d-generator"));
  EXPECT_EQ(schematic.answers.Texts(),
            QStringList{QStringLiteral("The Launch command can only be used in a library or device!")});
  // No answer was queued, so the count shows that neither a page nor a prompt came up in any of
  // the three runs.
  EXPECT_EQ(driver.Handled(), 0);
  EXPECT_TRUE(scope.handed.isEmpty());
  EXPECT_EQ(AnalyticsRecorder().PendingHits(), QStringList()) << "only a known type is counted";
}

TEST(LaunchCommand, TheOnlyWritableFolderIsTheHubAndThePickedPackageGoesOn)
{
  const struct {
    bool deviceSet;
    const char* title;
    const char* handed;
  } cases[] = {
    {true, "Create new package variant for R", "Package urn:velm.kelvo:package:42/1"},
    {false, "Import package for names", "Copy urn:velm.kelvo:package:42/1"},
  };
  for (const auto& row : cases) {
    tLaunchScope scope;
    // The ampersand in the id is there for the address. It must be written as %26, or a reader of
    // the query would end the hub at "F" and take the rest for another item.
    scope.Folder(QStringLiteral("F&1"), QStringLiteral("Mine"), "user_is_owner");
    // This folder has no role and so is not offered, which leaves one folder and nothing to ask.
    scope.Folder(QStringLiteral("G"), QStringLiteral("Theirs"), nullptr);
    tNamesLibrary w;
    // With a device set open the package goes to PACKAGE as a new variant. Otherwise the library
    // itself is edited and COPY brings the package in.
    if (row.deviceSet)
      ASSERT_TRUE(w.window->EditDeviceSet(QStringLiteral("R")));
    cModalDriver driver;
    tPage page;
    // The answer has to be queued before the line is typed, because the page opens and closes
    // while Type is still running.
    AnswerPage(driver, page, QStringLiteral("urn:velm.kelvo:package:42/1"));
    const QString before = w.Xml();
    w.Type(QStringLiteral("LAUNCH package3d-generator"));
    EXPECT_EQ(driver.Handled(), 1) << "no folder prompt for one folder";
    EXPECT_EQ(page.title, QLatin1String(row.title));
    EXPECT_EQ(Hub(page.address), QStringLiteral("F&1"));
    EXPECT_TRUE(page.address.toString(QUrl::FullyEncoded).contains(QStringLiteral("hub=F%261")))
      << page.address.toString().toStdString();
    EXPECT_TRUE(page.address.toString().startsWith(QStringLiteral("http://127.0.0.1:9/library/")));
    // The next command waits in the window's queue, so events are processed until its spy has
    // recorded the word. The check is fatal, as the comparison after it would be pointless.
    ASSERT_TRUE(ProcessEventsUntil([&scope] { return !scope.handed.isEmpty(); }));
    EXPECT_EQ(scope.handed, QStringList{QLatin1String(row.handed)});
    EXPECT_EQ(w.Xml(), before) << "LAUNCH itself changes nothing";
    // One launch counts as one event, with the kind of launch as its action.
    EXPECT_EQ(AnalyticsRecorder().PendingHits(),
              QStringList{QStringLiteral("t=event&ec=package3d&ea=generate&el=&ev=0")});
    EXPECT_TRUE(w.answers.Texts().isEmpty()) << w.answers.Texts().join('|').toStdString();
  }
}

TEST(LaunchCommand, AGivenFolderOrTheSearchNeedsNoChoice)
{
  // F1 is not stored in the settings by this test: a folder given on the line goes to the page as
  // it stands. The search writes to no folder, so its address has no hub, and it also opens a
  // different page.
  const struct {
    const char* line;
    const char* hub;
    const char* path;
    const char* hit;
  } cases[] = {
    {"LAUNCH package3d-generator F1", "F1", "/library/package-generator/v1/index.html", "ea=generate"},
    {"LAUNCH package3d-web-search", "", "/library/package-search/v1/index.html", "ea=search"},
  };
  for (const auto& row : cases) {
    tLaunchScope scope;
    tNamesLibrary w;
    ASSERT_TRUE(w.window->EditDeviceSet(QStringLiteral("R")));
    cModalDriver driver;
    tPage page;
    // The asset is handed on unchanged, so a short text does as well as a full package name.
    AnswerPage(driver, page, QStringLiteral("P-7"));
    w.Type(QLatin1String(row.line));
    EXPECT_EQ(driver.Handled(), 1) << row.line;
    EXPECT_EQ(Hub(page.address), QLatin1String(row.hub)) << row.line;
    EXPECT_EQ(page.address.path(), QLatin1String(row.path)) << row.line;
    ASSERT_TRUE(ProcessEventsUntil([&scope] { return !scope.handed.isEmpty(); }));
    EXPECT_EQ(scope.handed, QStringList{QStringLiteral("Package P-7")});
    // With no hits, value(0) gives an empty text and the check fails instead of reading past the
    // end.
    EXPECT_TRUE(AnalyticsRecorder().PendingHits().value(0).contains(QLatin1String(row.hit)));
  }
}

TEST(LaunchCommand, ALineEndedBySemicolonLaunchesNothingAndHandsNothingOn)
{
  // ";" finishes the command before the launch: no page, and no PACKAGE or COPY with an
  // empty word for whatever command comes next.
  const struct {
    bool deviceSet;
    const char* line;
  } cases[] = {
    {true, "LAUNCH package3d-generator F1;"},
    {true, "LAUNCH package3d-web-search;"},
    {false, "LAUNCH package3d-web-search;"},
  };
  for (const auto& row : cases) {
    tLaunchScope scope;
    tNamesLibrary w;
    if (row.deviceSet)
      ASSERT_TRUE(w.window->EditDeviceSet(QStringLiteral("R")));
    cModalDriver driver;
    tPage page;
    // An answer is queued although no page is expected. If one did open, it would be answered and
    // P-7 handed on, so the test would fail and not hang in a modal dialog.
    AnswerPage(driver, page, QStringLiteral("P-7"));
    const QString before = w.Xml();
    w.Type(QLatin1String(row.line));
    // False is the good result here: the wait gives a late PACKAGE or COPY the chance to show up
    // and then runs out.
    EXPECT_FALSE(ProcessEventsUntil([&scope] { return !scope.handed.isEmpty(); }, 300)) << row.line;
    EXPECT_EQ(scope.handed, QStringList()) << row.line;
    EXPECT_EQ(driver.Handled(), 0) << row.line << ": no page";
    EXPECT_EQ(w.Xml(), before) << row.line;
    EXPECT_EQ(w.running(), nullptr) << row.line;
  }
}

TEST(LaunchCommand, SeveralFoldersAreChosenInThePrompt)
{
  tLaunchScope scope;
  // The ids B, A, C belong to the names Beta, Gamma, Alpha, so sorting by name gives an order that
  // differs both from the order stored and from the order of the ids. Members and owners are both
  // offered.
  scope.Folder(QStringLiteral("B"), QStringLiteral("Beta"), "user_is_member");
  scope.Folder(QStringLiteral("A"), QStringLiteral("Gamma"), "user_is_owner");
  scope.Folder(QStringLiteral("C"), QStringLiteral("Alpha"), "user_is_owner");
  tNamesLibrary w;
  ASSERT_TRUE(w.window->EditDeviceSet(QStringLiteral("R")));
  cModalDriver driver;
  QStringList entries;
  // The start value of -1 is no row of the list, so a prompt that did not run cannot pass for one
  // that preselected an entry.
  int preselected = -1;
  driver.Queue([&](QWidget* dialog) {
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Select managed folder for Package"));
    auto* list = dialog->findChild<QListWidget*>();
    for (int i = 0; i < list->count(); ++i)
      entries << list->item(i)->text();
    preselected = list->currentRow();
    dialog->resize(420, 260);
    SaveScreenshot(dialog, QStringLiteral("launch_folder_prompt"));
    // Row 2 is Gamma, whose id is A. The hub expected below is that id, which shows that the id
    // and not the name reaches the page.
    list->setCurrentRow(2);
    static_cast<cDialog*>(dialog)->GetOkButton()->click();
  });
  tPage page;
  // Answers are used up in the order queued, first the prompt and then the page.
  AnswerPage(driver, page, QStringLiteral("P-9"));
  // The empty first word gives no folder, so the prompt still comes. B as the second word is the
  // id of Beta, which stands in row 1 of the sorted list.
  w.Type(QStringLiteral("LAUNCH package3d-generator '' B"));
  EXPECT_EQ(driver.Handled(), 2);
  EXPECT_EQ(entries, (QStringList{QStringLiteral("Alpha"), QStringLiteral("Beta"), QStringLiteral("Gamma")}));
  EXPECT_EQ(preselected, 1) << "the second word preselects";
  EXPECT_EQ(Hub(page.address), QStringLiteral("A"));

  // Cancel in the prompt ends the command.
  QueuePromptAnswers(driver, {QString()}, QStringLiteral("Select managed folder for Package"));
  w.Type(QStringLiteral("LAUNCH package3d-generator"));
  // The count runs on from the first command: two dialogs there and the prompt here, so no page
  // followed the cancelled one.
  EXPECT_EQ(driver.Handled(), 3);
  ASSERT_TRUE(ProcessEventsUntil([&scope] { return !scope.handed.isEmpty(); }));
  EXPECT_EQ(scope.handed, QStringList{QStringLiteral("Package P-9")}) << "only the first run handed a package on";
}

TEST(LaunchCommand, NoFolderNoSignInOrAClosedPageHandNothingOn)
{
  tLaunchScope scope;
  tNamesLibrary w;
  cModalDriver driver;
  // A folder without a role is the only one there, which is the same as having none to write to: a
  // message comes and no dialog.
  scope.Folder(QStringLiteral("G"), QStringLiteral("Theirs"), nullptr);
  w.Type(QStringLiteral("LAUNCH package3d-generator"));
  ASSERT_EQ(w.answers.Texts().size(), 1);
  EXPECT_TRUE(w.answers.Texts().first().contains(QStringLiteral("managed folder"))) << w.answers.Texts().first().toStdString();
  EXPECT_EQ(driver.Handled(), 0);

  tPage page;
  // The empty asset makes the queued answer reject the page, so there is no package to hand on.
  AnswerPage(driver, page, QString());
  w.Type(QStringLiteral("LAUNCH package3d-web-search"));
  EXPECT_EQ(driver.Handled(), 1);

  // Only the sign-in is taken away. The connection state set by the scope stays as it was.
  cUserSession::Instance().SignOut();
  w.answers.Clear();
  // Signed out, the go-online prompt comes first; cancelled, no page follows.
  QString prompt;
  driver.Queue([&prompt](QWidget* dialog) {
    prompt = dialog->windowTitle();
    static_cast<QDialog*>(dialog)->reject();
  });
  w.Type(QStringLiteral("LAUNCH package3d-web-search"));
  // One of the two is the page closed above, the other is the prompt.
  EXPECT_EQ(driver.Handled(), 2) << "the prompt and no page without a signed-in user";
  EXPECT_EQ(prompt, QStringLiteral("Going online..."));
  EXPECT_TRUE(w.answers.Texts().isEmpty()) << w.answers.Texts().join('|').toStdString();
  // The queue is looked at as well, since a command still waiting there would not yet have reached
  // a spy.
  EXPECT_TRUE(w.window->GetQueue().IsEmpty()) << "nothing waits to run";
  EXPECT_TRUE(scope.handed.isEmpty());
}

TEST(LaunchCommand, TheProgramRefusesAnUnknownTypeFromTheCommandLine)
{
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  const QString library = home.filePath(QStringLiteral("names.lbr"));
  // The program gets a copy, as the WRITE in its command line would otherwise change the library
  // that other tests read.
  ASSERT_TRUE(WriteFileBytes(library, ReadFileBytes(NamesFixture("names.lbr"))));
  // The capitals make the type unknown. The refused LAUNCH stands between EDIT and WRITE, so the
  // run also shows that the commands behind it are still carried out.
  const cProcessResult run = commands_test::ExpectRunEnded(
    RunKelvo({QStringLiteral("-C"), QStringLiteral("EDIT R.dev; LAUNCH Package3d-Generator; WRITE; QUIT"), library},
             commands_test::HeadlessRunOptions(home.path())));
  // The refused command fails the run, which goes on to its QUIT.
  EXPECT_EQ(run.exitCode, 1) << run.standardError.constData();
  EXPECT_TRUE(run.standardError.contains("Invalid 'Package3d-Generator' argument for Launch command."))
    << run.standardError.constData();
  EXPECT_TRUE(run.standardError.contains("\nThe LAUNCH command failed\n")) << run.standardError.constData();
  // The device set opened by EDIT must read as before in the library left by the run, without a
  // trace of the failed launch.
  EXPECT_EQ(Tag(QString::fromUtf8(ReadFileBytes(library)), QStringLiteral("deviceset"), QStringLiteral("R")),
            QStringLiteral("<deviceset name=\"R\" prefix=\"X\">"));
}

} // namespace LaunchTest
