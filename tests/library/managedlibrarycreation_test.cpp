// The dialog that makes a managed library of a library file, a new version of a
// managed library, or a copy in another managed folder: its pages, the folder choice
// and 3D-package warning, the sequence of transactions under the file's path, hiding
// and attaching to running work, cancelling, and its messages.
#include "webapi/usersession.h"
#include "library/managedlibrarydialogs.h"

#include "dialog_driver.h"
#include "library/lbrtoc.h"
#include "library/libraryupdate.h"
#include "library/u_lbr.h"
#include "library_service_fake.h"
#include "library_settings.h"
#include "message_answers.h"
#include "model/drawfile.h"
#include "model/o_drawin.h"
#include "model/o_librar.h"
#include "model/o_package3d.h"
#include "operations/async/transactionmanager.h"
#include "scoped_environment.h"
#include "screenshot.h"
#include "url_catcher.h"
#include "wait_until.h"
#include "webapi/libraryservice.h"
#include "webapi/webapi.h"

#include <QDialog>
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace ManagedLibraryCreationTest {

// Reads the test library from the data folder and gives an empty array when it cannot be opened.
// The same bytes serve as the user's file, as the model in memory and as the copy the service
// exports, so sizes can be compared across all three.
QByteArray LibraryFile()
{
  QFile file(QStringLiteral(KELVO_TEST_DATA_DIR "/editor/data/managed.lbr"));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The library service with the user's managed folders 42 "Team" and 43 "Home", the
// library file "Parts.lbr" and a home of its own for the archive.
class ManagedLibraryCreationDialog : public ::testing::Test {
protected:
  // The failing asserts in here end the test before its body runs, so the tests may use path and
  // library without checking them again.
  void SetUp() override
  {
    cLbrToc::Instance().Clear();
    // Team comes first here, yet the create page is expected to list Home before Team, so the
    // order shown is not that of the service's answer.
    fake.SetFolders({{42, QStringLiteral("Team"), true}, {43, QStringLiteral("Home"), true}});
    path = work.filePath(QStringLiteral("Parts.lbr"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(LibraryFile());
    file.close();
    // This model is parsed apart from the file at path. Changing the folders of its 3D packages
    // therefore leaves the file on disk as it was written.
    library.reset(LoadDrawingFromXml(QStringLiteral("Parts.lbr"), QString::fromUtf8(LibraryFile()), nullptr));
    ASSERT_TRUE(library && library->GetLibrary());
  }
  void TearDown() override
  {
    // Held answers must go out first, or work a test left running could not end and the wait below
    // would use up its 5000. The table of contents is cleared last because work that ends can
    // still install a library in it. The fake and the settings are members, so they outlive all of
    // this.
    fake.Release();
    ProcessEventsUntil([&] { return !cTransactionManager::Instance().GetFirst(path); }, 5000);
    cLbrToc::Instance().Clear();
  }

  // The service makes the library of that id, with one saved version.
  QString Served(const char* name)
  {
    // The id given back is the one in the service's create answer, in the metadata and in the
    // export. A test can thus follow one library from the request to its installed copy, both for
    // a new library and for a new version.
    const QString id = settings.Id(QString::fromLatin1(name));
    fake.SetCreateAnswer(QStringLiteral("{\"id\": \"%1\"}").arg(id).toUtf8());
    fake.SetLibraryMetadata(id, QString::fromLatin1(name), {1, 2});
    fake.SetExport(QStringLiteral("libraries"), id, LibraryFile());
    return id;
  }
  // The 3D packages P and Q of the library in these managed folders (-1: none).
  void PackageFolders(int p, int q)
  {
    // The order counts: the first package gets p and the second q. A failed size check leaves only
    // this helper, not the calling test, but it still marks the test as failed.
    const QList<oPackage3d*> packages = library->GetLibrary()->GetPackages3d();
    ASSERT_EQ(packages.size(), 2);
    int folders[] = {p, q};
    for (int i = 0; i < 2; ++i) {
      oPackage3d::tManagedFolder folder;
      folder.id = folders[i];
      // An id of -1 is stored together with present = false. PackageFolders(-1, -1) thus gives a
      // library whose two packages are in no managed folder, while 42 or 43 sets present to true.
      folder.present = folders[i] != -1;
      packages[i]->SetManagedFolder(folder);
    }
  }
  static QStringList Items(QComboBox* combo)
  {
    // A null combo gives an empty list, because the loop condition tests the pointer before it
    // asks for the count.
    QStringList items;
    for (int i = 0; combo && i < combo->count(); ++i)
      items << combo->itemText(i);
    return items;
  }
  static bool Loaded(cCreateManagedLibraryDialog* dialog)
  {
    // A dialog that has closed also ends the wait, so that a refusal does not run into the
    // timeout. True therefore means loaded or closed, not that OK can be clicked.
    return ProcessEventsUntil([&] {
      return !dialog->isVisible() || (dialog->GetOkButton() && dialog->GetOkButton()->isEnabled());
    });
  }
  bool Run(cCreateManagedLibraryDialog& dialog, std::function<void(cCreateManagedLibraryDialog*)> action)
  {
    // The action is queued before Execute because Execute returns only when the dialog is done.
    // The action has to close the dialog itself or start something that does. An ASSERT inside it
    // leaves only the action, so values needed later are captured by reference and checked after
    // Run.
    driver.Queue([action](QWidget* shown) {
      if (auto* dialog = qobject_cast<cCreateManagedLibraryDialog*>(shown))
        action(dialog);
      else
        ADD_FAILURE() << "not the creation dialog: " << shown->windowTitle().toStdString();
    });
    return dialog.Execute();
  }

  QTemporaryDir home;
  // Members are built in the order written and destroyed in reverse. The variable needs the path
  // of home, so it must stay below it, and it is put back before that directory is removed.
  cScopedEnvironment homeVariable{"KELVO_HOME", home.path()};
  QTemporaryDir work;
  tLibrarySettings settings;
  tLibraryServiceFake fake;
  cMessageAnswers answers;
  cModalDriver driver;
  QString path;
  std::unique_ptr<oDrawing> library;
};

TEST_F(ManagedLibraryCreationDialog, TheCreatePageOffersTheUsersFoldersAndTheArchive)
{
  // Both packages are in Home, so Home is preselected without a warning, and choosing Team later
  // has to raise one.
  PackageFolders(43, 43);
  // The urn and the number choose the page. No urn with -3 makes a new library, a urn with -3 a
  // new version of that library, and a urn with a folder id such as 42 a copy that may not go to
  // that folder.
  cCreateManagedLibraryDialog dialog(path, QString(), -3);
  dialog.CollectPackage3dFolders(library->GetLibrary());
  // Until the service lists the folders.
  const QStringList loading = Items(dialog.GetFolderCombo());
  // While loading, the only item carries -1000, which is neither of the folder ids, and the OK
  // button stays disabled, so the placeholder cannot be submitted as a folder.
  EXPECT_EQ(dialog.GetFolderCombo()->itemData(0).toInt(), -1000);
  EXPECT_FALSE(dialog.GetOkButton()->isEnabled());
  QStringList items;
  QString selected, warning;
  // Starts as true so that the EXPECT_FALSE on it can pass only if the action really ran and read
  // the row.
  bool warned = true;
  QImage picture;
  EXPECT_FALSE(Run(dialog, [&](cCreateManagedLibraryDialog* d) {
    ASSERT_TRUE(Loaded(d));
    items = Items(d->GetFolderCombo());
    selected = d->GetFolderCombo()->currentText();
    // isVisibleTo asks whether the row would show inside the dialog, so it tells a row that was
    // hidden on purpose from one whose window is not on screen.
    warned = d->GetWarningRow()->isVisibleTo(d);
    // Another folder than the one of the library's 3D packages: they will be copied.
    d->GetFolderCombo()->setCurrentIndex(d->GetFolderCombo()->findText(QStringLiteral("Team")));
    warning = d->GetWarningRow()->isVisibleTo(d) ? d->GetWarningLabel()->text() : QString();
    picture = SaveScreenshot(d, QStringLiteral("managed-library-create"));
    d->reject();
  }));
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Create Managed Library"));
  EXPECT_EQ(loading, QStringList{QStringLiteral("Loading Managed Folders...")});
  EXPECT_EQ(items, (QStringList{QStringLiteral("Home"), QStringLiteral("Team")}));
  EXPECT_EQ(selected, QStringLiteral("Home"));
  EXPECT_FALSE(warned);
  EXPECT_TRUE(warning.endsWith(QLatin1String("they will be copied to Team managed folder"))) << warning.toStdString();
  EXPECT_EQ(dialog.GetOkButton()->text(), QStringLiteral("Create"));
  ASSERT_NE(dialog.GetArchiveCheckBox(), nullptr);
  EXPECT_TRUE(dialog.GetArchiveCheckBox()->isChecked());
  EXPECT_TRUE(dialog.GetArchiveCheckBox()->text().endsWith(cLibraryArchivate::ArchiveFolder()));
  ASSERT_NE(dialog.GetImageLabel(), nullptr);
  EXPECT_EQ(dialog.GetImageLabel()->size(), QSize(500, 277));
  EXPECT_FALSE(picture.isNull());
  // Nothing was made on the service.
  EXPECT_TRUE(fake.RequestsOf("POST").isEmpty());
}

TEST_F(ManagedLibraryCreationDialog, TheFolderOfTheThreeDPackagesIsPreselectedAndOthersAreWarnedOf)
{
  struct tCase {
    const char* what;
    // Home is the choice when the packages name no folder or more than one. With 42 and 42 it is
    // Team. With 42 and 43 it is Home again, and the warning shows because the package in 42 would
    // have to be copied.
    int p, q;
    // In the last case the mode is 43, so Home is left out and Team remains. The warning is
    // expected although the packages are already in Team: a copy of a library with 3D packages
    // warns even then.
    int mode;
    const char* selected;
    bool warned;
  } cases[] = {
    {"no managed 3D packages", -1, -1, -3, "Home", false},
    {"all in Team", 42, 42, -3, "Team", false},
    {"in two folders", 42, 43, -3, "Home", true},
    {"a copy of a library with 3D packages", 42, 42, 43, "Team", true},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    PackageFolders(c.p, c.q);
    cCreateManagedLibraryDialog dialog(path, c.mode == -3 ? QString() : QStringLiteral("urn:velm.kelvo:library:77/2"),
                                       c.mode);
    // The folders have to be collected before the dialog runs, since the preselection and the
    // warning are read as soon as the folder list has loaded.
    dialog.CollectPackage3dFolders(library->GetLibrary());
    QString selected;
    bool warned = false;
    Run(dialog, [&](cCreateManagedLibraryDialog* d) {
      ASSERT_TRUE(Loaded(d));
      selected = d->GetFolderCombo()->currentText();
      warned = d->GetWarningRow()->isVisibleTo(d);
      d->reject();
    });
    EXPECT_EQ(selected, QLatin1String(c.selected));
    EXPECT_EQ(warned, c.warned);
  }
}

TEST_F(ManagedLibraryCreationDialog, ACopyNeverOffersTheLibrarysFolder)
{
  struct tCase {
    const char* what;
    QList<tLibraryServiceFolder> folders;
    int mode;
    QStringList items; // empty: refused with the message
    const char* message;
  } cases[] = {
    {"copy from Team", {{42, "Team", true}, {43, "Home", true}}, 42, {QStringLiteral("Home")}, ""},
    {"copy with only the library's folder", {{42, "Team", true}}, 42, {},
     "To copy a managed library you must have more than one managed folder."},
    {"create without folders", {}, -3, {}, "To create a managed library, you must have a managed folder."},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case replaces the two folders of SetUp, and the messages are cleared so that a refusal
    // of an earlier case cannot satisfy the check below.
    fake.SetFolders(c.folders);
    answers.Clear();
    cCreateManagedLibraryDialog dialog(path, c.mode == -3 ? QString() : QStringLiteral("urn:velm.kelvo:library:77/2"),
                                       c.mode);
    // Stays empty when the dialog is refused, which equals the empty list such a case expects. No
    // action is queued then, as it would be left over for a dialog shown later.
    QStringList items;
    // A refused dialog closes by itself, before any user could act on it.
    const bool accepted = c.items.isEmpty() ? dialog.Execute() : Run(dialog, [&](cCreateManagedLibraryDialog* d) {
      ASSERT_TRUE(Loaded(d));
      items = Items(d->GetFolderCombo());
      d->reject();
    });
    EXPECT_FALSE(accepted);
    EXPECT_EQ(items, c.items);
    // The message must be there exactly when no folder remains. With Team and Home, a copy out of
    // 42 still has Home and nothing is told. With Team alone nothing is left and the dialog
    // refuses.
    EXPECT_EQ(answers.Contains(QString::fromLatin1(c.message)), c.items.isEmpty());
  }
  // Built but never executed, as the title and the widgets are fixed by the constructor. A copy
  // counts as new although it has a urn, and it has no archive box at all.
  const cCreateManagedLibraryDialog copy(path, QStringLiteral("urn:velm.kelvo:library:77/2"), 42);
  EXPECT_EQ(copy.windowTitle(), QStringLiteral("Copy Library To Managed Folder"));
  EXPECT_TRUE(copy.IsNew());
  EXPECT_EQ(copy.GetArchiveCheckBox(), nullptr);
}

// A new version may be hidden at once; a new library only once the service made it.
// A dialog opened for the same file meanwhile shows the running work.
TEST_F(ManagedLibraryCreationDialog, HideAndAttachingToTheRunningWork)
{
  struct tCase {
    const char* what;
    const char* urn;
  } cases[] = {{"new version", "urn:velm.kelvo:library:%1/2"}, {"new library", ""}};
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    const QString id = Served("hidden");
    // The first case puts the served id into its urn, while the second keeps the urn empty. That
    // emptiness alone decides isNew and so which expectations hold.
    const QString urn = *c.urn ? QString::fromLatin1(c.urn).arg(id) : QString();
    const bool isNew = urn.isEmpty();
    bool hideAtOnce = false;
    int backups = 0;
    bool accepted = false;
    bool succeeded = true;
    {
    // The enclosing braces destroy this dialog while its transaction is still running. What is
    // checked after them shows that the work goes on without the dialog that started it.
    cCreateManagedLibraryDialog dialog(path, urn, -3);
    QObject::connect(&dialog, &cCreateManagedLibraryDialog::DoBackup, [&] { ++backups; });
    accepted = Run(dialog, [&](cCreateManagedLibraryDialog* d) {
      if (isNew)
        Loaded(d);
      // Answers are held only from here on. Held earlier, the folder list of a new library would
      // never arrive and Create would stay disabled.
      fake.HoldAll(true);
      WaitForButton(d, QStringLiteral("Create"))->click();
      // One held request means that the work has begun and stands still at its first step, so the
      // state of the Hide button can be read without a race.
      ASSERT_TRUE(ProcessEventsUntil([&] { return fake.HeldCount() == 1; }));
      QAbstractButton* hide = WaitForButton(d, QStringLiteral("Hide"));
      ASSERT_NE(hide, nullptr);
      hideAtOnce = hide->isEnabled();
      if (isNew) {
        // Once the library exists the upload is under way and the work may be hidden.
        fake.SetDelay(QStringLiteral("/content/libraries/%1/import").arg(id), 400);
        // The delay on the import has to be set before the release. Otherwise the work could
        // finish, and the dialog close, before Hide is enabled and clicked.
        fake.Release();
        ASSERT_TRUE(ProcessEventsUntil([&] { return hide->isEnabled(); }));
      }
      hide->click();
    });
    // Read while the dialog still exists. Hiding accepts the dialog, yet Succeeded stays false
    // because the work has not ended.
    succeeded = dialog.Succeeded();
    }
    EXPECT_TRUE(accepted);
    EXPECT_FALSE(succeeded);
    EXPECT_EQ(hideAtOnce, !isNew);
    EXPECT_EQ(backups, isNew ? 0 : 1);
    // Running work is registered under the path of the library file. The second dialog gets the
    // same path and so finds this transaction, showing its progress instead of a page with a
    // folder choice.
    cTransaction* running = cTransactionManager::Instance().GetFirst(path);
    ASSERT_NE(running, nullptr);

    cCreateManagedLibraryDialog second(path, urn, -3);
    EXPECT_FALSE(second.IsPageReady());
    ASSERT_NE(second.GetProgressBar(), nullptr);
    EXPECT_EQ(second.GetProgressBar()->value(), running->GetProgress());
    EXPECT_EQ(second.GetOkButton()->text(), QStringLiteral("Hide"));
    EXPECT_TRUE(second.GetOkButton()->isEnabled());
    EXPECT_EQ(second.GetFolderCombo(), nullptr);
    // For a new library the info dialog follows the end of the work.
    if (isNew)
      driver.Queue([](QWidget* info) { static_cast<QDialog*>(info)->accept(); });
    // For a new version the first request is still held until now, while for a new library only
    // the delayed import is left. The answer to the info dialog is queued beforehand because that
    // dialog opens during the wait below.
    fake.Release();
    // Takes the delay back once the work is under way, so that it does not stay set on the fake.
    fake.SetDelay(QStringLiteral("/content/libraries/%1/import").arg(id), 0);
    EXPECT_TRUE(ProcessEventsUntil([&] { return !cTransactionManager::Instance().GetFirst(path); }));
    EXPECT_TRUE(answers.Messages().isEmpty()) << answers.Texts().join(QLatin1Char('|')).toStdString();
    // The hidden work went through: the service's copy of the library is installed.
    const cLbrTocLibrary* entry =
      cLbrToc::Instance().FindLibrary(cLibraryUniqueIdentifier(MakeLibraryUrn(id), 2, 0, QStringLiteral("hidden")));
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->IsDownloaded());
    // The dialog that started the work has gone; the new copy is in use all the same.
    EXPECT_TRUE(cLbrToc::Instance().IsLibraryFileInUse(entry->GetLocalPath()));
  }
}

TEST_F(ManagedLibraryCreationDialog, TheInfoDialogOpensTheLibraryOnTheWeb)
{
  cCreateManagedLibraryInfoDialog info(nullptr, QStringLiteral("urn:velm.kelvo:library:555/1"));
  info.SetExtraText(QStringLiteral("archived here"));
  // Has to exist before the button is clicked, so that the address is recorded here.
  tUrlCatcher catcher;
  QString text;
  driver.Queue([&](QWidget* shown) {
    text = info.GetLabel()->text();
    // The click opens the page but does not close the dialog, so the action accepts it afterwards.
    ClickButton(shown, QStringLiteral("View on Web"));
    static_cast<QDialog*>(shown)->accept();
  });
  EXPECT_TRUE(info.Execute());
  EXPECT_EQ(info.windowTitle(), QStringLiteral("Create Managed Library"));
  EXPECT_TRUE(text.endsWith(QLatin1String("<br><br>archived here"))) << text.toStdString();
  ASSERT_EQ(catcher.opened.size(), 1);
  // The urn ends in 555/1 but the address is built from 555 alone: the dialog has to strip both
  // the prefix and the part after the slash.
  EXPECT_EQ(catcher.opened[0].toString(), GetLibraryEditorUrl(QStringLiteral("555")));
}

TEST_F(ManagedLibraryCreationDialog, CancelEndsTheRunningWorkAndSaysSo)
{
  const QString id = Served("cancelled");
  cCreateManagedLibraryDialog dialog(path, MakeLibraryUrn(id) + QStringLiteral("/2"), -3);
  const bool accepted = Run(dialog, [&](cCreateManagedLibraryDialog* d) {
    // Holding the first answer keeps the work unfinished, so that Cancel meets a running
    // transaction and not one that is already done.
    fake.HoldAll(true);
    WaitForButton(d, QStringLiteral("Create"))->click();
    ASSERT_TRUE(ProcessEventsUntil([&] { return fake.HeldCount() == 1; }));
    WaitForButton(d, QStringLiteral("Cancel"))->click();
  });
  EXPECT_FALSE(accepted);
  EXPECT_FALSE(dialog.Succeeded());
  // Checked without processing further events: the transaction must be gone by the time Execute
  // returns.
  EXPECT_EQ(cTransactionManager::Instance().GetFirst(path), nullptr);
  EXPECT_EQ(answers.Messages().size(), 1);
  EXPECT_TRUE(answers.Contains(QStringLiteral("The managed library creation process has been canceled.")));
  // The archive move belongs to a successful end, so a cancelled run leaves the user's file where
  // it was.
  EXPECT_TRUE(QFileInfo::exists(path));
}

TEST_F(ManagedLibraryCreationDialog, ACreatedLibraryIsInUseArchivedAndAnnounced)
{
  // The archiving round comes first and moves the file away, so its end has to restore the file
  // for the round that keeps it. Each round has an id of its own, which keeps their libraries
  // apart in the table of contents.
  for (const bool archive : {true, false}) {
    SCOPED_TRACE(archive ? "archived" : "kept");
    const QString id = Served(archive ? "archived" : "kept");
    cCreateManagedLibraryDialog dialog(path, QString(), -3);
    QStringList called;
    cLibraryUniqueIdentifier made;
    dialog.SetCreationCallback([&](const QString& oldPath, const QString& newPath,
                                   const cLibraryUniqueIdentifier& location) {
      called << oldPath << newPath;
      made = location;
    });
    QString info;
    // Two actions are queued for two dialogs in turn. The first only clicks Create and returns,
    // and the dialog closes when the work succeeds. The second then answers the info dialog, and
    // only after that does Execute return.
    driver.Queue([&](QWidget* shown) {
      auto* d = qobject_cast<cCreateManagedLibraryDialog*>(shown);
      ASSERT_NE(d, nullptr);
      ASSERT_TRUE(Loaded(d));
      d->GetArchiveCheckBox()->setChecked(archive);
      WaitForButton(d, QStringLiteral("Create"))->click();
    });
    driver.Queue([&](QWidget* shown) {
      auto* d = qobject_cast<cCreateManagedLibraryInfoDialog*>(shown);
      ASSERT_NE(d, nullptr);
      info = d->GetLabel()->text();
      d->accept();
    });
    EXPECT_TRUE(dialog.Execute());
    EXPECT_TRUE(dialog.Succeeded());
    EXPECT_EQ(dialog.GetLibraryId(), id);
    // Each call adds two paths, so a size of 2 means that the callback ran exactly once.
    ASSERT_EQ(called.size(), 2);
    EXPECT_EQ(called[0], path);
    EXPECT_EQ(made.GetUrn(), MakeLibraryUrn(id));
    EXPECT_TRUE(cLbrToc::Instance().IsLibraryFileInUse(called[1]));
    // The installed copy comes from the service's export, which Served filled with the same bytes,
    // so the sizes must agree.
    EXPECT_EQ(QFile(called[1]).size(), LibraryFile().size());
    EXPECT_TRUE(info.contains(QLatin1String("Your Library is now a Managed Library."))) << info.toStdString();
    const QString archived = cLibraryArchivate::ArchiveFolder() + QStringLiteral("/Parts.lbr");
    // The box decides three things together: whether the info text names the archived file,
    // whether the original has gone, and whether the archive holds it.
    EXPECT_EQ(info.contains(archived), archive) << info.toStdString();
    EXPECT_EQ(QFileInfo::exists(path), !archive);
    EXPECT_EQ(QFileInfo::exists(archived), archive);
    // The service got the folder chosen and the file itself.
    const QList<tLibraryServiceFake::tRecorded>& recorded = fake.Recorded();
    // 43 is Home, the default choice as no package folders were collected. The upload is
    // recognised by this round's id in the import path and by library text in its body.
    bool created = false, uploaded = false;
    for (const tLibraryServiceFake::tRecorded& request : recorded) {
      created |= request.method == "POST" && request.path == QLatin1String("/content/libraries") &&
                 request.body.contains("\"hub\": 43");
      uploaded |= request.method == "POST" && request.path.endsWith(id + QStringLiteral("/import")) &&
                  request.body.contains("<library");
    }
    EXPECT_TRUE(created);
    EXPECT_TRUE(uploaded);
    EXPECT_TRUE(answers.Messages().isEmpty()) << answers.Texts().join(QLatin1Char('|')).toStdString();
    // After the archiving round the file is renamed back to path. The next round needs it there as
    // its source, and it also expects the archive to hold no Parts.lbr.
    if (!archive)
      QFile::remove(cLibraryArchivate::ArchiveFolder() + QStringLiteral("/Parts.lbr"));
    else
      QFile::rename(archived, path);
  }
}

TEST_F(ManagedLibraryCreationDialog, FailuresAreToldAndRejectTheDialog)
{
  struct tCase {
    const char* what;
    bool createFails;
    const char* message;
  } cases[] = {
    {"the service does not make the library", true, "The Managed library creation process failed ("},
    {"the import fails", false, "Managed library import failed (failed).<br>"},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    answers.Clear();
    const QString id = Served("failing");
    // A status of 500 makes the create request fail, while 0 sets no failure, so the second case
    // gets as far as the import and fails there on the queued status.
    fake.SetFailure(QStringLiteral("/content/libraries"), c.createFails ? 500 : 0);
    if (!c.createFails)
      fake.QueueImportStatus("{\"status\": \"failed\"}");
    cCreateManagedLibraryDialog dialog(path, QString(), -3);
    const bool accepted = Run(dialog, [&](cCreateManagedLibraryDialog* d) {
      ASSERT_TRUE(Loaded(d));
      WaitForButton(d, QStringLiteral("Create"))->click();
      // The action does not close the dialog. It waits until the failure has done so, which is why
      // Run returns false without a reject here.
      ProcessEventsUntil([&] { return !d->isVisible(); });
    });
    fake.SetFailure(QStringLiteral("/content/libraries"), 0);
    EXPECT_FALSE(accepted);
    EXPECT_FALSE(dialog.Succeeded());
    ASSERT_EQ(answers.Messages().size(), 1) << answers.Texts().join(QLatin1Char('|')).toStdString();
    const QString text = answers.Messages()[0].text;
    EXPECT_TRUE(text.startsWith(QLatin1String(c.message))) << text.toStdString();
    EXPECT_TRUE(text.contains(GetSupportPageUrl()));
    // The message names the urn only when the import failed, since by then the library exists on
    // the service. When creating failed there is no library to name.
    EXPECT_EQ(text.contains(MakeLibraryUrn(id)), !c.createFails);
    EXPECT_TRUE(QFileInfo::exists(path));
  }
}

TEST_F(ManagedLibraryCreationDialog, AFolderListThatCannotBeReadIsToldAndRejectsTheDialog)
{
  // Set before the dialog is made, so that its first request for the folders already fails.
  fake.SetFailure(tLibraryServiceFake::FoldersPath(), 500);
  cCreateManagedLibraryDialog dialog(path, QString(), -3);
  // No user acts: the failure itself closes the dialog.
  EXPECT_FALSE(dialog.Execute());
  EXPECT_EQ(driver.TimedOut(), 0);
  ASSERT_EQ(answers.Messages().size(), 1);
  const QString text = answers.Messages()[0].text;
  EXPECT_TRUE(text.startsWith(QLatin1String("Error while receiving managed folders list ("))) << text.toStdString();
  EXPECT_TRUE(text.contains(GetSupportPageUrl()));
  EXPECT_TRUE(fake.RequestsOf("POST").isEmpty());
}

TEST_F(ManagedLibraryCreationDialog, ADeclinedSignInShowsNothing)
{
  // Without a session, Execute has to ask the user to go online before it can load the folders.
  // Declining that prompt ends the dialog.
  cUserSession::Instance().SignOut();
  QString prompt;
  driver.Queue([&prompt](QWidget* d) {
    prompt = d->windowTitle();
    static_cast<QDialog*>(d)->reject();
  });
  cCreateManagedLibraryDialog dialog(path, QString(), -3);
  EXPECT_FALSE(dialog.Execute());
  EXPECT_EQ(driver.Handled(), 1) << "only the cancelled go-online prompt";
  EXPECT_EQ(prompt, QStringLiteral("Going online..."));
  // Not even the folder list may be asked for: a declined sign-in comes before the first request.
  EXPECT_TRUE(fake.Requests().isEmpty());
}

} // namespace ManagedLibraryCreationTest
