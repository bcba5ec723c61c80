// The dialog that brings a managed library's local copy up to date with the library
// service: what it offers for which versions, what each choice downloads and installs,
// the merge of local edits, the silent check before a new version, and its failures.
#include "webapi/usersession.h"
#include "library/managedlibrarydialogs.h"

#include "dialog_driver.h"
#include "library/lbrtoc.h"
#include "library/libraryupdate.h"
#include "library/u_lbr.h"
#include "library_service_fake.h"
#include "library_settings.h"
#include "message_answers.h"
#include "model/o_drawin.h"
#include "screenshot.h"
#include "webapi/libraryservice.h"
#include "webapi/webapi.h"

#include <QDialog>
#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>

namespace ManagedLibraryUpdateTest {

// The file is found through the data directory compiled in as KELVO_TEST_DATA_DIR. A file that
// can't be opened gives an empty array here and no test failure.
QByteArray LibraryFile()
{
  QFile file(QStringLiteral(KELVO_TEST_DATA_DIR "/editor/data/managed.lbr"));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A file that can't be opened reads as a marker text, so a missing local copy compares unequal to
// the library bytes a test expects and also to an empty file.
QByteArray ReadFile(const QString& path)
{
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// A test sets up the library with Library(), builds the dialog for the returned location and runs
// it with Run(), whose action clicks while Execute() is still on the stack. Afterwards the outcome
// is read from three sides: the dialog's result and state, the requests the fake service recorded,
// and the local file with its entry in the table of contents.
class ManagedLibraryUpdateDialog : public ::testing::Test {
protected:
  // The table of contents is one instance for the whole process, so entries would otherwise carry
  // over between tests. Clearing it before and after covers both what earlier tests left and what
  // this one leaves.
  void SetUp() override { cLbrToc::Instance().Clear(); }
  void TearDown() override { cLbrToc::Instance().Clear(); }

  // A downloaded managed library "Parts" at that version, edited or not, with or
  // without URNs; the service holds the versions 1 to newest and exports `exported`.
  cLibraryUniqueIdentifier Library(int local, bool edited, int newest, bool hasUrns = true)
  {
    // One library at a time: the dialog names it by the table's entry.
    cLbrToc& toc = cLbrToc::Instance();
    toc.Clear();
    // The serial grows with each call, "parts1" and then "parts2", so a loop over several cases
    // doesn't meet the metadata and exports it registered for the case before.
    id = settings.Id(QStringLiteral("parts%1").arg(++serial));
    toc.AddOrUpdateManagedLibrary(id, local, QStringLiteral("Parts"), QStringLiteral("Ada"), QStringLiteral("7"),
                                  QString(), QString(), QStringLiteral("Folder"), 9);
    entry = toc.FindLibrary(cLibraryUniqueIdentifier(MakeLibraryUrn(id), local, 0, QStringLiteral("Parts")));
    EXPECT_NE(entry, nullptr);
    // EXPECT_NE above merely records the failure, and the ASSERT macros can't be used in a
    // function that returns a value. This return is what keeps the next line from using a null
    // entry.
    if (!entry)
      return cLibraryUniqueIdentifier();
    QString error;
    // The local copy starts as a one-line text that differs from the exported library, so a file
    // that later equals `exported` must have come from a download.
    EXPECT_TRUE(entry->InstallDownload("<kelvo local=\"1\"/>\n", local, hasUrns, edited, QStringLiteral("Parts"),
                                       QStringLiteral("Ada"), QStringLiteral("7"), QString(), 9, error))
      << error.toStdString();
    // With newest 5 the service lists 1, 2, 3, 4 and 5. A local version equal to newest therefore
    // makes a library with nothing newer to offer.
    QList<int> versions;
    for (int version = 1; version <= newest; ++version)
      versions << version;
    fake.SetLibraryMetadata(id, QStringLiteral("Parts"), versions);
    // `exported` is passed on at this point, so a test that wants other content has to assign it
    // before it calls Library().
    fake.SetExport(QStringLiteral("libraries"), id, exported);
    // The location is taken after the install, so it carries the edited state recorded there: flag
    // 1 for a copy with local edits, 0 for a plain one.
    return entry->location;
  }

  // The versions the exports asked for, in order ("newest" for none).
  QStringList ExportedVersions() const
  {
    QStringList versions;
    for (const QString& path : fake.Requests())
      if (path.contains(QLatin1String("/export?"))) {
        // The 9 is the length of "&version=", and the rest of the path is taken whole: a request
        // ending in "&version=3" yields "3". This expects the version as the last parameter, and
        // not as the first one right after the question mark.
        const int at = path.indexOf(QLatin1String("&version="));
        versions << (at == -1 ? QStringLiteral("newest") : path.mid(at + 9));
      }
    return versions;
  }

  // The cast is unchecked, so this is for the update dialog alone and not for other windows the
  // driver may meet, such as the go-online prompt.
  static QString Message(QWidget* dialog)
  {
    return static_cast<cUpdateManagedLibraryDialog*>(dialog)->GetMessageLabel()->text();
  }
  // The texts of the buttons the dialog shows.
  static QStringList Buttons(QWidget* dialog)
  {
    QStringList texts;
    // The search also returns buttons that are hidden at the current step, so they are filtered by
    // visibility. The ampersand that marks a keyboard shortcut is dropped to leave the plain text.
    for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>())
      if (button->isVisibleTo(dialog))
        texts << button->text().remove(QLatin1Char('&'));
    // Platforms order dialog buttons differently. Sorting makes the result independent of that,
    // and the expected lists in the tests must be alphabetical to match.
    texts.sort();
    return texts;
  }
  // Runs the dialog with the action on it; the dialog's result.
  bool Run(cUpdateManagedLibraryDialog& dialog, std::function<void(QWidget*)> action)
  {
    // The count adds up over all runs of a test. A dialog passed to Run() twice would be connected
    // twice and count its backups double.
    QObject::connect(&dialog, &cUpdateManagedLibraryDialog::DoBackup, [this] { ++backups; });
    // The action has to be queued first, because Execute() doesn't return until the dialog has
    // closed. The action is also what must close it, by clicking OK or by rejecting.
    driver.Queue(std::move(action));
    return dialog.Execute();
  }

  tLibrarySettings settings;
  tLibraryServiceFake fake;
  cMessageAnswers answers;
  cModalDriver driver;
  QString id;
  // Not owned: it is what the table's lookup returned. It is null until the first Library() call,
  // and each further call replaces it.
  cLbrTocLibrary* entry = nullptr;
  QByteArray exported = LibraryFile();
  int backups = 0;
  int serial = 0;
};

TEST_F(ManagedLibraryUpdateDialog, DiscardAtTheLocalVersionDownloadsItAtOnce)
{
  // The edited copy is already at the newest version, 3. There is no second version to choose, so
  // one click on Discard is enough to fetch version 3 again.
  const cLibraryUniqueIdentifier location = Library(3, true, 3);
  cUpdateManagedLibraryDialog dialog(location, true);
  QString asked, title, finished;
  const bool accepted = Run(dialog, [&](QWidget* d) {
    asked = d->windowTitle() + QLatin1Char('|') + Buttons(d).join(QLatin1Char(','));
    // An ASSERT inside the action leaves the lambda and not the test, so the expectations after
    // Run() are still evaluated.
    ASSERT_NE(WaitForButton(d, QStringLiteral("Discard")), nullptr);
    WaitForButton(d, QStringLiteral("Discard"))->click();
    // Read straight after the click, before waiting lets more events through, to catch the title
    // of the running download. The title checked after Execute() has lost its trailing dots.
    title = d->windowTitle();
    QAbstractButton* ok = WaitForButton(d, QStringLiteral("OK"));
    ASSERT_NE(ok, nullptr);
    finished = Message(d) + QLatin1Char('|') + Buttons(d).join(QLatin1Char(','));
    ok->click();
  });
  EXPECT_EQ(asked, QStringLiteral("Discard Local Edits?|Cancel,Discard"));
  EXPECT_EQ(title, QStringLiteral("Discarding edits..."));
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Discarding edits"));
  EXPECT_EQ(finished, QStringLiteral("Discard complete.|OK"));
  EXPECT_TRUE(accepted);
  EXPECT_TRUE(dialog.IsDone());
  EXPECT_FALSE(dialog.HasFailed());
  EXPECT_EQ(ExportedVersions(), QStringList{QStringLiteral("3")});
  EXPECT_EQ(backups, 1);
  // The installed file equals the export byte for byte, and flag 0 below shows that the copy no
  // longer counts as edited.
  EXPECT_EQ(ReadFile(dialog.GetLibraryFilePath()), exported);
  EXPECT_EQ(dialog.GetLibraryLocation().number, 3);
  EXPECT_EQ(dialog.GetLibraryLocation().flag, 0);
}

TEST_F(ManagedLibraryUpdateDialog, DiscardWithANewerVersionOffersItAndTheRevert)
{
  struct tCase {
    const char* click;
    const char* version;
  } cases[] = {{"Revert", "3"}, {"Update", "5"}};
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.click);
    // The first pass installs a version over the edited copy, so each case needs a library of its
    // own, again at version 3 with edits.
    const cLibraryUniqueIdentifier location = Library(3, true, 5);
    cUpdateManagedLibraryDialog dialog(location, true);
    QString offer;
    QStringList buttons;
    const bool accepted = Run(dialog, [&](QWidget* d) {
      // Confirming the discard is just the first step here. Since 5 is newer than the local 3, a
      // second question follows with Revert for version 3 and Update for version 5.
      WaitForButton(d, QStringLiteral("Discard"))->click();
      ASSERT_NE(WaitForButton(d, QStringLiteral("Revert")), nullptr);
      offer = Message(d);
      buttons = Buttons(d);
      WaitForButton(d, QString::fromLatin1(c.click))->click();
      QAbstractButton* ok = WaitForButton(d, QStringLiteral("OK"));
      ASSERT_NE(ok, nullptr);
      ok->click();
    });
    EXPECT_EQ(buttons, (QStringList{QStringLiteral("Cancel"), QStringLiteral("Revert"), QStringLiteral("Update")}));
    EXPECT_TRUE(offer.contains(QStringLiteral("update <i>Parts</i> to Version 5 or revert to Version 3?")))
      << offer.toStdString();
    EXPECT_TRUE(accepted);
    // The fake lives for the whole test, so its requests add up over the cases and the last one
    // belongs to this case. With no request the index is -1, for which value() gives an empty
    // string and the comparison fails without a crash.
    EXPECT_EQ(ExportedVersions().value(ExportedVersions().size() - 1), QLatin1String(c.version));
    EXPECT_EQ(dialog.GetLibraryLocation().number, QString::fromLatin1(c.version).toInt());
    EXPECT_EQ(dialog.GetLibraryLocation().flag, 0);
  }
}

TEST_F(ManagedLibraryUpdateDialog, WhatIsOfferedForWhichVersions)
{
  // The offer depends on the two versions, the edits and the URNs together. Equal versions 3 and 3
  // still lead to an Update when the copy has no URNs, while edits at 5 and 5 offer nothing. Edits
  // below the newest version turn the single Update into a choice between merging and replacing.
  struct tCase {
    const char* what;
    int local;
    bool edited;
    bool hasUrns;
    int newest;
    const char* message; // a part of it
    QStringList buttons;
  } cases[] = {
    {"a newer version", 3, false, true, 5, "Would you like to update <i>Parts</i> to Version 5?",
     {QStringLiteral("Cancel"), QStringLiteral("Update")}},
    {"a copy without URNs at the newest version", 3, false, false, 3,
     "to Version 3 (w/ asset URNs and 3D packages)?", {QStringLiteral("Cancel"), QStringLiteral("Update")}},
    {"a newer version over local edits", 3, true, true, 5,
     "merge Version 5 into your local copy of <i>Parts</i> or replace your local copy with Version 5?",
     {QStringLiteral("Cancel"), QStringLiteral("Merge Latest Version"), QStringLiteral("Replace Local Library")}},
    {"up to date", 3, false, true, 3, "Your library is up-to-date.", {QStringLiteral("OK")}},
    {"up to date with local edits", 5, true, true, 5, "Your library is up-to-date.", {QStringLiteral("OK")}},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    const cLibraryUniqueIdentifier location = Library(c.local, c.edited, c.newest, c.hasUrns);
    cUpdateManagedLibraryDialog dialog(location, false);
    QString message;
    QStringList buttons;
    const bool accepted = Run(dialog, [&](QWidget* d) {
      // The progress bar stays visible while the versions are being checked, so its disappearance
      // marks the final message and buttons. Testing the dialog's visibility as well ends the wait
      // if the dialog closes by itself.
      ProcessEventsUntil([&] { return !d->isVisible() || !dialog.GetProgressBar()->isVisible(); });
      message = Message(d);
      buttons = Buttons(d);
      // Every case is rejected, even the ones that show just OK, so Execute() must return false
      // throughout. The checks below show that asking alone neither exports a version nor makes a
      // backup.
      static_cast<QDialog*>(d)->reject();
    });
    EXPECT_FALSE(accepted);
    EXPECT_TRUE(message.contains(QLatin1String(c.message))) << message.toStdString();
    EXPECT_EQ(buttons, c.buttons);
    EXPECT_TRUE(ExportedVersions().isEmpty());
    EXPECT_EQ(backups, 0);
  }
}

TEST_F(ManagedLibraryUpdateDialog, UpToDateIsSilentWhenAskedSo)
{
  const cLibraryUniqueIdentifier location = Library(4, false, 4);
  cUpdateManagedLibraryDialog dialog(location, false);
  dialog.SetSilentIfUpToDate(true);
  // Execute() is called without Run() because no dialog is to appear and a queued action would
  // find nothing to act on. The result is true although nothing was installed, which a caller can
  // tell apart by WasUpToDate() and IsDone().
  EXPECT_TRUE(dialog.Execute());
  EXPECT_TRUE(dialog.WasUpToDate());
  EXPECT_FALSE(dialog.IsDone());
  EXPECT_EQ(driver.Handled(), 0);
  EXPECT_TRUE(answers.Messages().isEmpty());

  // Not up to date: the question, and no wasUpToDate however it ends.
  const cLibraryUniqueIdentifier older = Library(2, false, 4);
  cUpdateManagedLibraryDialog offer(older, false);
  offer.SetSilentIfUpToDate(true);
  QStringList buttons;
  EXPECT_FALSE(Run(offer, [&](QWidget* d) {
    WaitForButton(d, QStringLiteral("Update"));
    buttons = Buttons(d);
    static_cast<QDialog*>(d)->reject();
  }));
  EXPECT_EQ(buttons, (QStringList{QStringLiteral("Cancel"), QStringLiteral("Update")}));
  EXPECT_FALSE(offer.WasUpToDate());
}

TEST_F(ManagedLibraryUpdateDialog, ADeclinedSignInShowsNoDialog)
{
  const cLibraryUniqueIdentifier location = Library(2, false, 4);
  // Without a session the dialog has to ask for going online before it can send its first request.
  cUserSession::Instance().SignOut();
  QStringList prompts;
  // Both answers are queued ahead, one for each pass of the loop below: first the update, then the
  // discard.
  for (int i = 0; i < 2; ++i)
    driver.Queue([&prompts](QWidget* d) {
      prompts << d->windowTitle();
      static_cast<QDialog*>(d)->reject();
    });
  for (const bool discard : {false, true}) {
    cUpdateManagedLibraryDialog dialog(location, discard);
    // Silence for an up-to-date library doesn't suppress the go-online prompt. After declining,
    // Execute() is false and SignInDeclined() gives the reason.
    dialog.SetSilentIfUpToDate(true);
    EXPECT_FALSE(dialog.Execute());
    EXPECT_TRUE(dialog.SignInDeclined());
    EXPECT_FALSE(dialog.WasUpToDate());
  }
  EXPECT_EQ(driver.Handled(), 2) << "only the cancelled go-online prompts";
  EXPECT_EQ(prompts, (QStringList{QStringLiteral("Going online..."), QStringLiteral("Going online...")}));
  EXPECT_TRUE(answers.Messages().isEmpty());
  EXPECT_TRUE(fake.Requests().isEmpty());
}

TEST_F(ManagedLibraryUpdateDialog, AMergeDownloadsBothVersionsAndInstallsTheEditedCopy)
{
  const cLibraryUniqueIdentifier location = Library(3, true, 5);
  cUpdateManagedLibraryDialog dialog(location, false);
  bool bothParsed = false;
  // The dialog doesn't merge by itself. It emits both parsed drawings and goes on when the
  // receiver calls LibraryMergeFinished() with the drawing to install, which may happen while the
  // signal is still being delivered, as here.
  QObject::connect(&dialog, &cUpdateManagedLibraryDialog::DoLibraryMerge, &dialog,
                   [&](oDrawing* ancestor, oDrawing* latest) {
                     // The fake exports the same bytes for versions 3 and 5, so comparing the
                     // pointers is what shows that two separate drawings were made.
                     bothParsed = ancestor && latest && ancestor != latest;
                     // The receiver merges into its own drawing; here the latest serves.
                     dialog.LibraryMergeFinished(latest);
                   });
  QString finished;
  const bool accepted = Run(dialog, [&](QWidget* d) {
    QAbstractButton* merge = WaitForButton(d, QStringLiteral("Merge Latest Version"));
    ASSERT_NE(merge, nullptr);
    merge->click();
    QAbstractButton* ok = WaitForButton(d, QStringLiteral("OK"));
    ASSERT_NE(ok, nullptr);
    finished = Message(d);
    ok->click();
  });
  EXPECT_TRUE(accepted);
  EXPECT_TRUE(bothParsed);
  EXPECT_EQ(finished, QStringLiteral("Merge complete."));
  // Version 3 is fetched as the common ancestor of the local edits and of version 5, although a
  // local copy exists, because that copy has been changed.
  EXPECT_EQ(ExportedVersions(), (QStringList{QStringLiteral("3"), QStringLiteral("5")}));
  EXPECT_EQ(backups, 1);
  EXPECT_EQ(dialog.GetLibraryLocation().number, 5);
  // The merged copy is based on version 5 but still contains local edits, so it stays marked as
  // edited, unlike after a replacement.
  EXPECT_EQ(dialog.GetLibraryLocation().flag, 1);
  EXPECT_TRUE(ReadFile(dialog.GetLibraryFilePath()).contains("<library"));
}

TEST_F(ManagedLibraryUpdateDialog, ReplacingLocalEditsInstallsThePlainNewestVersion)
{
  const cLibraryUniqueIdentifier location = Library(3, true, 5);
  cUpdateManagedLibraryDialog dialog(location, false);
  EXPECT_TRUE(Run(dialog, [&](QWidget* d) {
    WaitForButton(d, QStringLiteral("Replace Local Library"))->click();
    WaitForButton(d, QStringLiteral("OK"))->click();
  }));
  // Replacing needs no ancestor, so version 3 is not requested.
  EXPECT_EQ(ExportedVersions(), QStringList{QStringLiteral("5")});
  EXPECT_EQ(dialog.GetLibraryLocation().number, 5);
  EXPECT_EQ(dialog.GetLibraryLocation().flag, 0);
  EXPECT_EQ(ReadFile(dialog.GetLibraryFilePath()), exported);
}

TEST_F(ManagedLibraryUpdateDialog, AGivenUpMergeOrABrokenVersionEndsWithoutInstalling)
{
  struct tCase {
    const char* what;
    QByteArray exported;
    // Of the newest version, when it differs.
    QByteArray latest;
    bool mergeGivenUp;
    const char* message; // a part of it; empty when the dialog closes without one
  } cases[] = {
    {"the merge is given up", LibraryFile(), QByteArray(), true, ""},
    {"the ancestor does not parse", "<not a library", QByteArray(), false,
     "Error: Couldn't parse current version of library: "},
    {"the newest version does not parse", LibraryFile(), "<not a library", false,
     "Error: Couldn't parse latest version of library: "},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    // This has to precede Library(), which hands the content to the fake.
    exported = c.exported;
    const cLibraryUniqueIdentifier location = Library(3, true, 5);
    // The override applies to version 5 alone, so version 3 still parses and the failure falls on
    // the second of the two drawings. An empty array means that both versions share one content.
    if (!c.latest.isEmpty())
      fake.SetExportOfVersion(QStringLiteral("libraries"), id, 5, c.latest);
    const QByteArray before = ReadFile(entry->GetLocalPath());
    cUpdateManagedLibraryDialog dialog(location, false);
    int merges = 0;
    QObject::connect(&dialog, &cUpdateManagedLibraryDialog::DoLibraryMerge, &dialog, [&](oDrawing*, oDrawing*) {
      ++merges;
      dialog.LibraryMergeCancelled();
    });
    QString message;
    const bool accepted = Run(dialog, [&](QWidget* d) {
      WaitForButton(d, QStringLiteral("Merge Latest Version"))->click();
      // After a cancelled merge the dialog closes without a message, so no OK button is expected
      // and the wait is kept short. A parse error stays on screen until its OK is clicked.
      if (QAbstractButton* ok = WaitForButton(d, QStringLiteral("OK"), c.mergeGivenUp ? 300 : 10000)) {
        message = Message(d);
        ok->click();
      }
    });
    EXPECT_FALSE(accepted);
    EXPECT_FALSE(dialog.IsDone());
    // The merge signal requires both drawings, so a version that doesn't parse ends the run before
    // anything is emitted.
    EXPECT_EQ(merges, c.mergeGivenUp ? 1 : 0);
    if (*c.message)
      EXPECT_TRUE(message.startsWith(QLatin1String(c.message))) << message.toStdString();
    else
      EXPECT_TRUE(message.isEmpty()) << message.toStdString();
    EXPECT_EQ(ReadFile(entry->GetLocalPath()), before);
    // The file is unchanged and the copy still counts as edited, so a failed or cancelled merge
    // loses no local work.
    EXPECT_EQ(entry->location.flag, 1);
  }
}

TEST_F(ManagedLibraryUpdateDialog, AFailedCheckIsShownWithAClosingOk)
{
  const cLibraryUniqueIdentifier location = Library(3, false, 5);
  // Set after Library(), which assigns the id used in the path. The check for versions then gets
  // status 500 before there is anything to offer.
  fake.SetFailure(QStringLiteral("/content/libraries/") + id, 500);
  cUpdateManagedLibraryDialog dialog(location, false);
  QString message;
  QStringList buttons;
  const bool accepted = Run(dialog, [&](QWidget* d) {
    QAbstractButton* ok = WaitForButton(d, QStringLiteral("OK"));
    ASSERT_NE(ok, nullptr);
    message = Message(d);
    buttons = Buttons(d);
    ok->click();
  });
  EXPECT_FALSE(accepted);
  EXPECT_TRUE(dialog.HasFailed());
  EXPECT_FALSE(dialog.IsDone());
  EXPECT_TRUE(message.startsWith(QLatin1String("Error: "))) << message.toStdString();
  EXPECT_EQ(buttons, QStringList{QStringLiteral("OK")});
}

// A managed library the table of contents does not hold is found by its id: the
// metadata makes its entry, and the offered version installs as its copy.
TEST_F(ManagedLibraryUpdateDialog, ALibraryTheTableDoesNotHoldGetsItsEntryFromTheMetadata)
{
  // Library() is not used here because it would create the very entry that must be absent. `entry`
  // therefore stays null in this test.
  id = settings.Id(QStringLiteral("unheld"));
  fake.SetLibraryMetadata(id, QStringLiteral("Unheld"), {1, 2, 3, 4});
  fake.SetExport(QStringLiteral("libraries"), id, exported);
  const cLibraryUniqueIdentifier location(MakeLibraryUrn(id), 2, 0, QStringLiteral("Unheld"));
  ASSERT_EQ(cLbrToc::Instance().FindLibrary(location), nullptr);
  cUpdateManagedLibraryDialog dialog(location, false);
  QString offer;
  EXPECT_TRUE(Run(dialog, [&](QWidget* d) {
    QAbstractButton* update = WaitForButton(d, QStringLiteral("Update"));
    ASSERT_NE(update, nullptr);
    offer = Message(d);
    update->click();
    WaitForButton(d, QStringLiteral("OK"))->click();
  }));
  EXPECT_TRUE(offer.contains(QLatin1String("update <i>Unheld</i> to Version 4?"))) << offer.toStdString();
  // The location still names version 2 while version 4 was installed, and the lookup finds the new
  // entry all the same.
  const cLbrTocLibrary* made = cLbrToc::Instance().FindLibrary(location);
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(made->IsDownloaded());
  EXPECT_EQ(ReadFile(made->GetLocalPath()), exported);
}

// Progress as received and total bytes: an unknown total is a busy bar, an equal one
// the end.
TEST_F(ManagedLibraryUpdateDialog, TheProgressBarFollowsTheDownload)
{
  cUpdateManagedLibraryDialog dialog(Library(3, false, 5), false);
  QProgressBar* bar = dialog.GetProgressBar();
  struct tCase {
    qlonglong received, total;
    int minimum, maximum, value;
  } cases[] = {{700, -1, 0, 0, -1}, {20, 100, 0, 100, 20}, {3000, 6000, 0, 6000, 3000}, {100, 100, 0, 100, -1}};
  for (const tCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.received << " of " << c.total);
    // The slot is called by its name, so the argument types must match its signature exactly. With
    // a mismatch invokeMethod() returns false, which the assertion reports.
    ASSERT_TRUE(QMetaObject::invokeMethod(&dialog, "UpdateProgressBar", Q_ARG(qlonglong, c.received),
                                          Q_ARG(qlonglong, c.total)));
    EXPECT_EQ(bar->minimum(), c.minimum);
    EXPECT_EQ(bar->maximum(), c.maximum);
    EXPECT_EQ(bar->value(), c.value);
  }
}

TEST_F(ManagedLibraryUpdateDialog, Screenshot)
{
  const cLibraryUniqueIdentifier location = Library(3, true, 5);
  cUpdateManagedLibraryDialog dialog(location, false);
  QImage picture;
  Run(dialog, [&](QWidget* d) {
    // Waiting for this button makes sure the picture shows the finished offer and not the version
    // check before it.
    WaitForButton(d, QStringLiteral("Replace Local Library"));
    picture = SaveScreenshot(d, QStringLiteral("managed-library-update-offer"));
    static_cast<QDialog*>(d)->reject();
  });
  EXPECT_FALSE(picture.isNull());
}

} // namespace ManagedLibraryUpdateTest
