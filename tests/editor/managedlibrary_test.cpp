// The library editor's actions on managed libraries: which dialog runs with which
// folder hidden, what an accepted dialog does to the window and the drawing, the
// backup before the service replaces the file, the merge of an update, the managed
// state indicator and the library's page on the web.
#include "scoped_deployment.h"
#include "commands/undo.h"
#include "dialog_driver.h"
#include "library/u_lbr.h"
#include "library_service_fake.h"
#include "library_settings.h"
#include "scoped_environment.h"
#include "wait_until.h"
#include "webapi/libraryservice.h"
#include "dialogs/filedialog.h"
#include "editor/drawwindow.h"
#include "editor/windowfiles.h"
#include "library/managedlibrarydialogs.h"
#include "managed_window.h"
#include "message_answers.h"
#include "operations/async/transactionmanager.h"
#include "transaction_probes.h"
#include "model/o_macro.h"
#include "u_ctrl/statusindicators.h"
#include "urns.h"
#include "url_catcher.h"
#include "UI/ControlPanel/u_panel.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QTemporaryDir>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QProgressBar>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>

namespace ManagedLibraryTest {

// The library service of one test, with the user's managed folders 42 "Team" and 43
// "Home", library settings of its own and the archive in a home of its own.
class ManagedLibraryActions : public ::testing::Test {
protected:
  void SetUp() override
  {
    fake.SetFolders({{42, QStringLiteral("Team"), true}, {43, QStringLiteral("Home"), true}});
  }
  void TearDown() override
  {
    // Work a test left running goes before the next test's service.
    for (const QString& path : paths)
      ProcessEventsUntil([&] { return !cTransactionManager::Instance().GetFirst(path); }, 5000);
  }

  // A managed library window whose library the service holds in the versions 1 to
  // newest.
  tManagedWindowOptions Managed(const char* name, int newest, bool edited = false)
  {
    tManagedWindowOptions options;
    options.urn = settings.Urn(QString::fromLatin1(name));
    options.locallyModified = edited;
    QList<int> versions;
    for (int version = 1; version <= newest; ++version)
      versions << version;
    fake.SetLibraryMetadata(SplitAssetIdFromUrn(options.urn), QStringLiteral("managed"), versions);
    fake.SetExport(QStringLiteral("libraries"), SplitAssetIdFromUrn(options.urn), ManagedLibraryContents());
    return options;
  }
  void Watch(const tManagedWindow& w) { paths << w.path; }

  // A new version is made only after a check of the copy, whose dialog shows while the
  // check runs and closes by itself when the copy is up to date. On a busy machine the
  // driver reaches that dialog first: the action waits for the check's end and runs on
  // the dialog that follows, or on the update the check offers.
  void QueuePastTheCheck(std::function<void(QWidget*)> action)
  {
    driver.Queue([this, action](QWidget* dialog) {
      if (qobject_cast<cUpdateManagedLibraryDialog*>(dialog)) {
        QPointer<QWidget> check(dialog);
        auto* bar = dialog->findChild<QProgressBar*>();
        ProcessEventsUntil([&] { return !check || !check->isVisible() || !bar || !bar->isVisible(); });
        if (!check || !check->isVisible()) {
          QueuePastTheCheck(action);
          return;
        }
      }
      action(dialog);
    });
  }

  static QString Shows()
  {
    auto* editor = qobject_cast<cEditorWindow*>(FindWindowForFile(QStringLiteral(".lbr"), false));
    return editor && editor->GetDrawing() ? editor->GetDrawing()->GetFilePath() : QString();
  }

  QTemporaryDir home;
  cScopedEnvironment homeVariable{"KELVO_HOME", home.path()};
  tLibrarySettings settings;
  tLibraryServiceFake fake;
  cMessageAnswers answers;
  cModalDriver driver;
  QStringList paths;
};

// What the dialogs show: the title of each, for a copy the folders it offers.
struct tShown {
  void Record(QWidget* dialog)
  {
    QString entry = dialog->windowTitle();
    if (auto* create = qobject_cast<cCreateManagedLibraryDialog*>(dialog)) {
      modal = create->isModal();
      QComboBox* folders = create->GetFolderCombo();
      if (folders) {
        ProcessEventsUntil([&] { return folders->count() > 0 && folders->itemData(0).toInt() != -1000; }, 5000);
        QStringList names;
        for (int i = 0; i < folders->count(); ++i)
          names << folders->itemText(i);
        entry += QStringLiteral(": ") + names.join(QLatin1Char(','));
      }
    }
    titles << entry;
  }
  QStringList titles;
  bool modal = false;
};

TEST_F(ManagedLibraryActions, CreateCopyAndNewVersionRunTheirDialogs)
{
  struct tCase {
    const char* name;
    bool managed;
    bool copy;
    int newest;
    // How late the service answers the check of the copy: long enough for its dialog
    // to be the first one driven.
    int checkLateMs;
    QStringList titles;
  } cases[] = {
    {"create from a local library", false, false, 5, 0, {QStringLiteral("Create Managed Library: Home,Team")}},
    {"a new version of an up-to-date managed library", true, false, 5, 0, {QStringLiteral("Create New Version")}},
    {"a new version after a late check", true, false, 5, 300, {QStringLiteral("Create New Version")}},
    {"a new version of an outdated copy: the update is offered instead", true, false, 7, 0,
     {QStringLiteral("Update")}},
    {"an outdated copy found by a late check", true, false, 7, 300, {QStringLiteral("Update")}},
    {"a copy never offers the library's own folder", true, true, 5, 0,
     {QStringLiteral("Copy Library To Managed Folder: Home")}},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    tManagedWindowOptions options = Managed("kinds", c.newest);
    options.managed = c.managed;
    options.folderId = 42;
    fake.SetDelay(QStringLiteral("/content/libraries/"), c.checkLateMs);
    tManagedWindow w(options);
    tShown shown;
    QueuePastTheCheck([&](QWidget* dialog) {
      if (c.titles.value(0) == QLatin1String("Update")) {
        ASSERT_NE(WaitForButton(dialog, QStringLiteral("Update")), nullptr);
      }
      shown.Record(dialog);
      static_cast<QDialog*>(dialog)->reject();
    });
    if (c.copy)
      w.window->slotCopyManagedLibrary();
    else
      w.window->slotCreateManagedLibrary();
    EXPECT_EQ(shown.titles, c.titles);
    if (c.titles.value(0).startsWith(QLatin1String("C"))) {
      EXPECT_TRUE(shown.modal);
    }
    EXPECT_FALSE(w.window.isNull());
    EXPECT_TRUE(fake.RequestsOf("POST").isEmpty());
  }
}

// The new version's work runs on after Hide, without the window; after Cancel the
// window stays and the user hears that the work was cancelled.
TEST_F(ManagedLibraryActions, HidingTheRunningWorkClosesTheWindowCancellingKeepsIt)
{
  struct tCase {
    const char* name;
    bool hide;
    // How late the service answers the check of the copy before the new version.
    int checkLateMs;
  } cases[] = {
    {"hidden", true, 0},
    {"cancelled", false, 0},
    {"hidden after a late check", true, 300},
    {"cancelled after a late check", false, 300},
  };
  const QString library = QStringLiteral("/content/libraries/");
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    const bool hide = c.hide;
    tManagedWindow w(Managed("hide", 5));
    Watch(w);
    fake.SetDelay(library, c.checkLateMs);
    QueuePastTheCheck([&](QWidget* dialog) {
      // Only the check answers late: the work of the new version is held.
      fake.SetDelay(library, 0);
      fake.HoldAll(true);
      QAbstractButton* create = WaitForButton(dialog, QStringLiteral("Create"));
      ASSERT_NE(create, nullptr) << dialog->windowTitle().toStdString();
      create->click();
      ASSERT_TRUE(ProcessEventsUntil([&] { return fake.HeldCount() == 1; }));
      QAbstractButton* next = WaitForButton(dialog, hide ? QStringLiteral("Hide") : QStringLiteral("Cancel"));
      ASSERT_NE(next, nullptr);
      next->click();
    });
    w.window->slotCreateManagedLibrary();
    EXPECT_EQ(ProcessEventsUntil([&] { return w.window.isNull(); }, hide ? 5000 : 200), hide);
    EXPECT_EQ(answers.Contains(QStringLiteral("The managed library creation process has been canceled.")), !hide);
    EXPECT_EQ(cTransactionManager::Instance().GetFirst(w.path) != nullptr, hide);
    fake.Release();
    // The hidden work ends without the window before the next row begins.
    EXPECT_TRUE(ProcessEventsUntil([&] { return !cTransactionManager::Instance().GetFirst(w.path); }));
    answers.Clear();
  }
}

// A new managed library made of the window's file: the service's copy replaces the
// file in the window, the file goes to the archive and the user is told so.
TEST_F(ManagedLibraryActions, ACreatedLibraryReplacesTheFileInTheWindow)
{
  // Opening the service's copy makes a control panel; it goes after the window, so that
  // the window tests that come later start without windows.
  struct tPanelMadeHere {
    const bool existed = cControlPanel::Existing() != nullptr;
    ~tPanelMadeHere()
    {
      if (!existed)
        delete cControlPanel::Existing();
    }
  } panel;
  tManagedWindowOptions options = Managed("made", 0);
  options.managed = false;
  const QString id = settings.Id(QStringLiteral("made"));
  fake.SetCreateAnswer(QStringLiteral("{\"id\": \"%1\"}").arg(id).toUtf8());
  fake.SetLibraryMetadata(id, QStringLiteral("made"), {1});
  tManagedWindow w(options);
  Watch(w);
  QString info;
  driver.Queue([&](QWidget* dialog) {
    QAbstractButton* create = WaitForButton(dialog, QStringLiteral("Create"));
    ASSERT_NE(create, nullptr);
    ASSERT_TRUE(ProcessEventsUntil([&] { return create->isEnabled(); }));
    create->click();
  });
  driver.Queue([&](QWidget* dialog) {
    info = static_cast<cCreateManagedLibraryInfoDialog*>(dialog)->GetLabel()->text();
    static_cast<QDialog*>(dialog)->accept();
  });
  w.window->slotCreateManagedLibrary();
  EXPECT_TRUE(info.contains(QLatin1String("Your Library is now a Managed Library."))) << info.toStdString();
  EXPECT_TRUE(info.contains(QLatin1String("Your original library file can now be found in"))) << info.toStdString();
  EXPECT_FALSE(QFileInfo::exists(w.path));
  EXPECT_TRUE(ProcessEventsUntil([&] { return Shows().contains(UrnToFolderName(MakeLibraryUrn(id))); }))
    << Shows().toStdString();
  EXPECT_TRUE(cLbrToc::Instance().IsLibraryFileInUse(Shows()));
  if (auto* editor = qobject_cast<cEditorWindow*>(FindWindowForFile(QStringLiteral(".lbr"), false)))
    if (editor != w.window)
      delete editor;
}

// An update that went through leaves the drawing saved and reopens the installed
// copy; a failed or declined one leaves the window on its file.
TEST_F(ManagedLibraryActions, AnUpdateReopensOnlyWhenItWentThrough)
{
  struct tCase {
    const char* name;
    bool fails;
    bool update;
    bool reopened;
  } cases[] = {
    {"updated", false, true, true},
    {"the download failed", true, true, false},
    {"declined", false, false, false},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    tManagedWindow w(Managed("update", 7));
    const QString id = SplitAssetIdFromUrn(w.urn);
    fake.SetFailure(QStringLiteral("/content/libraries/%1/export").arg(id), c.fails ? 500 : 0);
    QString installed;
    driver.Queue([&](QWidget* dialog) {
      QAbstractButton* update = WaitForButton(dialog, QStringLiteral("Update"));
      ASSERT_NE(update, nullptr);
      if (!c.update) {
        static_cast<QDialog*>(dialog)->reject();
        return;
      }
      update->click();
      QAbstractButton* ok = WaitForButton(dialog, QStringLiteral("OK"));
      ASSERT_NE(ok, nullptr);
      installed = static_cast<cUpdateManagedLibraryDialog*>(dialog)->GetLibraryFilePath();
      ok->click();
    });
    w.window->slotUpdateManagedLibrary();
    if (c.reopened) {
      EXPECT_TRUE(ProcessEventsUntil([&] { return Shows() == installed; })) << Shows().toStdString();
      EXPECT_NE(installed, w.path);
    } else {
      RunPast(20);
      EXPECT_EQ(Shows(), w.path);
    }
    EXPECT_FALSE(w.window->GetDrawWindow()->GetUndoHandler().IsModified());
    if (auto* editor = qobject_cast<cEditorWindow*>(FindWindowForFile(QStringLiteral(".lbr"), false)))
      if (editor != w.window)
        delete editor;
  }
}

// Reverting asks first and then takes the version the edited copy is based on back
// from the service: the window shows it, no longer marked as edited.
TEST_F(ManagedLibraryActions, ARevertReopensTheSavedVersionWithoutItsEdits)
{
  tManagedWindow w(Managed("revert", 5, true));
  QString installed, title;
  driver.Queue([&](QWidget* dialog) {
    title = dialog->windowTitle();
    QAbstractButton* discard = WaitForButton(dialog, QStringLiteral("Discard"));
    ASSERT_NE(discard, nullptr);
    discard->click();
    QAbstractButton* ok = WaitForButton(dialog, QStringLiteral("OK"));
    ASSERT_NE(ok, nullptr);
    installed = static_cast<cUpdateManagedLibraryDialog*>(dialog)->GetLibraryFilePath();
    ok->click();
  });
  w.window->slotRevertManagedLibrary();
  EXPECT_EQ(title, QStringLiteral("Discard Local Edits?"));
  EXPECT_EQ(fake.Requests().filter(QStringLiteral("/export?")).size(), 1);
  EXPECT_TRUE(fake.Requests().filter(QStringLiteral("/export?")).value(0).endsWith(QLatin1String("&version=5")));
  EXPECT_TRUE(ProcessEventsUntil([&] { return Shows() == installed; })) << Shows().toStdString();
  const cLbrTocLibrary* entry = cLbrToc::Instance().FindLibrary(cLibraryUniqueIdentifier(w.urn, 5, 0, QString()));
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->location.flag, 0);
  if (auto* editor = qobject_cast<cEditorWindow*>(FindWindowForFile(QStringLiteral(".lbr"), false)))
    if (editor != w.window)
      delete editor;
}

// The merge the dialog asks for brings the latest library's changes in, in one undo
// step named "Merge", and the merged library is installed as locally modified.
TEST_F(ManagedLibraryActions, AMergedUpdateIsOneUndoStepAndAnEditedCopy)
{
  tManagedWindow w(Managed("merge", 7, true));
  const QString id = SplitAssetIdFromUrn(w.urn);
  QByteArray latest = ManagedLibraryContents();
  latest.replace("<symbols>", "<symbols>\n<symbol name=\"NEW\" urn=\"urn:velm.kelvo:symbol:501/1\">\n</symbol>");
  fake.SetExportOfVersion(QStringLiteral("libraries"), id, 7, latest);
  const cUndoHandler& undo = w.window->GetDrawWindow()->GetUndoHandler();
  const int steps = undo.GetStepCount();
  QString step;
  bool hasNew = false;
  QString installed;
  driver.Queue([&](QWidget* dialog) {
    QAbstractButton* merge = WaitForButton(dialog, QStringLiteral("Merge Latest Version"));
    ASSERT_NE(merge, nullptr);
    merge->click();
    QAbstractButton* ok = WaitForButton(dialog, QStringLiteral("OK"));
    ASSERT_NE(ok, nullptr);
    if (undo.GetStepCount() == steps + 1)
      step = undo.GetStep(steps)->text.section(QLatin1Char('\t'), 1, 1);
    hasNew = w.library()->FindSymbol(QStringLiteral("NEW")) != nullptr;
    installed = static_cast<cUpdateManagedLibraryDialog*>(dialog)->GetLibraryFilePath();
    static_cast<QDialog*>(dialog)->reject();
  });
  w.window->slotUpdateManagedLibrary();
  EXPECT_EQ(step, QStringLiteral("Merge"));
  EXPECT_TRUE(hasNew);
  EXPECT_TRUE(ReadFileBytes(installed).contains("name=\"NEW\""));
  const cLbrTocLibrary* entry = cLbrToc::Instance().FindLibrary(w.library()->GetFileLocation());
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->location.flag, 1);
  EXPECT_EQ(entry->location.number, 7);
  EXPECT_EQ(fake.Requests().filter(QStringLiteral("/export?")).size(), 2);
}

TEST_F(ManagedLibraryActions, BackupSavesAModifiedLibraryFirst)
{
  for (const bool modified : {false, true}) {
    SCOPED_TRACE(modified ? "modified" : "unmodified");
    tManagedWindow w(Managed("backup", 7));
    cScopedSetting level("Option.MaxBackupLevel", "9");
    FileDialogContextHandler contexts;
    const QByteArray before = ReadFileBytes(w.path);
    // The dialog asks for the backup as the download starts, after the drawing may
    // have changed.
    driver.Queue([&](QWidget* dialog) {
      QAbstractButton* update = WaitForButton(dialog, QStringLiteral("Update"));
      ASSERT_NE(update, nullptr);
      if (modified) {
        w.library()->FindPackage(QStringLiteral("SO8"))->SetDescription(QStringLiteral("edited before backup"));
        w.window->GetDrawWindow()->GetUndoHandler().SetUnsavedPosition();
      }
      update->click();
      WaitForButton(dialog, QStringLiteral("OK"));
      static_cast<QDialog*>(dialog)->reject();
    });
    w.window->slotUpdateManagedLibrary();
    ASSERT_EQ(driver.Handled(), modified ? 2 : 1);
    const QByteArray after = ReadFileBytes(w.path);
    const QString newest = w.dir.filePath(QStringLiteral("managed.l#1"));
    EXPECT_FALSE(QFileInfo::exists(w.dir.filePath(QStringLiteral("managed.l##"))));
    EXPECT_EQ(ReadFileBytes(newest), after);
    EXPECT_TRUE(answers.Messages().isEmpty()) << answers.Texts().join(QLatin1Char('|')).toStdString();
    if (modified) {
      EXPECT_TRUE(after.contains("edited before backup"));
      EXPECT_FALSE(w.window->GetDrawWindow()->GetUndoHandler().IsModified());
    } else {
      EXPECT_EQ(after, before);
      EXPECT_FALSE(QFileInfo::exists(w.dir.filePath(QStringLiteral("managed.l#2"))));
    }
  }
}

TEST_F(ManagedLibraryActions, ManagedStateIndicatorAndTitle)
{
  struct tCase {
    bool managed;
    bool modified;
    int state;
  } cases[] = {{false, false, 0}, {false, true, 0}, {true, false, 1}, {true, true, 2}};
  tManagedWindow w;
  for (const tCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.managed << ", " << c.modified);
    w.window->ManagedStateChanged(c.managed, c.modified);
    EXPECT_EQ(w.window->GetManagedIndicator()->GetState(), c.state);
  }
}

TEST_F(ManagedLibraryActions, ViewOnWebOpensTheEditorPageOfTheAssetAndCopyUrnTakesTheUrn)
{
  cScopedDeployment service{{QStringLiteral("libraryEditor"), QStringLiteral("http://127.0.0.1:9/library-editor")}};
  tManagedWindow w;
  tUrlCatcher catcher;
  w.window->slotViewOnWeb();
  ASSERT_EQ(catcher.opened.size(), 1);
  EXPECT_EQ(catcher.opened[0].toString(),
            QStringLiteral("http://127.0.0.1:9/library-editor?assetid=%1").arg(SplitAssetIdFromUrn(w.urn)));
  w.window->slotCopyUrnToClipboard();
  EXPECT_EQ(QGuiApplication::clipboard()->text(QClipboard::Clipboard), w.urn);
}

// The first paint of a library that transactions wait for shows the running work,
// which Hide leaves running; later paints, and libraries without transactions, do not.
TEST_F(ManagedLibraryActions, FirstPaintShowsTheWorkTransactionsWaitFor)
{
  for (const bool waiting : {false, true}) {
    SCOPED_TRACE(waiting ? "transactions wait" : "no transactions");
    tManagedWindowOptions options;
    options.managed = false;
    tManagedWindow w(options);
    tScriptedTransaction* transaction = nullptr;
    if (waiting) {
      transaction = new tScriptedTransaction(0, 100, tScriptedTransaction::Wait);
      cTransactionManager::Instance().Register(w.path, transaction, 0);
    }
    QStringList shown;
    if (waiting)
      driver.Queue([&](QWidget* dialog) {
        auto* create = qobject_cast<cCreateManagedLibraryDialog*>(dialog);
        shown << dialog->windowTitle()
              << QLatin1String(create && create->GetProgressBar() ? "progress" : "page");
        WaitForButton(dialog, QStringLiteral("Hide"))->click();
      });
    w.window->show();
    w.window->repaint();
    w.window->repaint();
    ProcessEventsUntil([&] { return !shown.isEmpty(); }, waiting ? 5000 : 200);
    EXPECT_EQ(shown, waiting ? (QStringList{QStringLiteral("Create Managed Library"), QStringLiteral("progress")})
                             : QStringList());
    if (transaction)
      transaction->Cancel();
  }
}

} // namespace ManagedLibraryTest

