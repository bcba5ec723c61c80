// The dialog that deletes managed libraries: what it offers for own and other
// libraries, and what each choice deletes here and on the library service.
#include "library/managedlibrarydialogs.h"

#include "dialog_driver.h"
#include "library/lbrtoc.h"
#include "library/u_lbr.h"
#include "library_service_fake.h"
#include "library_settings.h"
#include "screenshot.h"
#include "wait_until.h"
#include "webapi/libraryservice.h"

#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <vector>

namespace ManagedLibraryDialogsTest {

// Folder 9 is the user's own, folder 8 someone else's.
const int OwnFolder = 9;
const int OtherFolder = 8;

// The tests choose a case through the folder and the downloaded flag they give to Library. The
// folder decides whose library it is by the rights stored in SetUp, and the flag decides whether
// there is a local copy to delete.
class ManagedLibraryDeletionDialog : public ::testing::Test {
protected:
  void SetUp() override
  {
    cLbrToc::Instance().Clear();
    // One right is stored per folder: owner = 1 for folder 9 and member = 0 for folder 8. That is
    // enough, because a right that is not stored counts as not held, so folder 8 stays someone
    // else's.
    settings.store.SetInt(QStringLiteral("Lbr.Folder.%1.user_is_owner").arg(OwnFolder), 1);
    settings.store.SetInt(QStringLiteral("Lbr.Folder.%1.user_is_member").arg(OtherFolder), 0);
  }
  // The table of contents is one instance shared by the tests, so entries left in it would show up
  // in the next one.
  void TearDown() override { cLbrToc::Instance().Clear(); }

  // A library of the folder; downloaded, its local copy and record exist.
  cLibraryUniqueIdentifier Library(const QString& name, int folder, bool downloaded)
  {
    const QString id = settings.Id(name);
    cLbrToc& toc = cLbrToc::Instance();
    // The entry has to be added before it can be found and given a local copy. The same version,
    // 2, is used in all three calls so that they mean the same library.
    toc.AddOrUpdateManagedLibrary(id, 2, name, QStringLiteral("Ada"), QStringLiteral("7"), QString(), QString(),
                                  QStringLiteral("Folder"), folder);
    cLbrTocLibrary* entry = toc.FindLibrary(cLibraryUniqueIdentifier(MakeLibraryUrn(id), 2, 0, name));
    EXPECT_NE(entry, nullptr);
    // A function that returns a value cannot use ASSERT, so the null entry is handled by hand. The
    // test is already marked as failed and gets an empty identifier.
    if (!entry)
      return cLibraryUniqueIdentifier();
    QString error;
    if (downloaded)
      EXPECT_TRUE(entry->InstallDownload("<kelvo/>\n", 2, true, false, name, QStringLiteral("Ada"),
                                         QStringLiteral("7"), QString(), folder, error))
        << error.toStdString();
    return entry->location;
  }

  // Collects the names from the two signals in the order they arrive. It has to be created before
  // the click it should hear. The receiver is the context of both connections, so they end with
  // this object and the captured this is not used after it.
  struct tHeard {
    explicit tHeard(cDeleteManagedLibraryDialog& dialog)
    {
      QObject::connect(&dialog, &cDeleteManagedLibraryDialog::LibraryLocallyDeleted, &receiver,
                       [this](const cLibraryUniqueIdentifier& library) { local << library.GetBaseName(); });
      QObject::connect(&dialog, &cDeleteManagedLibraryDialog::LibraryDeletedFromServer, &receiver,
                       [this](const cLibraryUniqueIdentifier& library) { server << library.GetBaseName(); });
    }
    QObject receiver;
    QStringList local;
    QStringList server;
  };

  QStringList Deletes() const { return fake.RequestsOf("DELETE"); }
  // A button the dialog did not create is null and one it does not offer is hidden. Both count as
  // not shown, so a test need not know which of the two applies.
  static bool Shown(QWidget* widget, QWidget* dialog) { return widget && widget->isVisibleTo(dialog); }

  tLibrarySettings settings;
  tLibraryServiceFake fake;
};

TEST_F(ManagedLibraryDeletionDialog, AnOwnLibraryWithoutLocalCopyCanOnlyBeDeletedEntirely)
{
  const cLibraryUniqueIdentifier library = Library(QStringLiteral("Online"), OwnFolder, false);
  cDeleteManagedLibraryDialog dialog(nullptr, {library});
  // Shown without Execute, so the test goes on at once and works the dialog directly, without a
  // driver.
  dialog.show();
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Deleting libraries"));
  EXPECT_FALSE(Shown(dialog.GetFirstButton(), &dialog));
  ASSERT_TRUE(Shown(dialog.GetSecondButton(), &dialog));
  EXPECT_EQ(dialog.GetSecondButton()->text(), QStringLiteral("Delete Managed Library"));
  // With this single library the box is not created at all, so null is expected rather than a
  // hidden widget.
  EXPECT_EQ(dialog.GetApplyAllCheckBox(), nullptr);
  EXPECT_TRUE(dialog.GetLabel()->text().contains(QLatin1String("'Online' entirely?")));
  // There is no local copy, so the text may not offer to delete just that, in line with the
  // missing first button.
  EXPECT_FALSE(dialog.GetLabel()->text().contains(QLatin1String("just delete the local copy")));
  const QImage image = SaveScreenshot(&dialog, QStringLiteral("managed_library_deletion_question"));
  EXPECT_FALSE(image.isNull());
}

TEST_F(ManagedLibraryDeletionDialog, ApplyToAllDeletesEveryOwnLibraryTheSameWayAndCloses)
{
  const cLibraryUniqueIdentifier first = Library(QStringLiteral("First"), OwnFolder, true);
  const cLibraryUniqueIdentifier second = Library(QStringLiteral("Second"), OwnFolder, true);
  // Taken while the copy still exists, to see afterwards that the file has gone.
  const QString firstPath = GetLocationFilePath(first);
  cDeleteManagedLibraryDialog dialog(nullptr, {first, second});
  tHeard heard(dialog);
  ASSERT_NE(dialog.GetApplyAllCheckBox(), nullptr);
  EXPECT_EQ(dialog.GetApplyAllCheckBox()->text(), QStringLiteral("Apply to all managed libraries"));
  EXPECT_EQ(dialog.GetFirstButton()->text(), QStringLiteral("Delete local copy only"));
  dialog.show();
  ASSERT_TRUE(Shown(dialog.GetFirstButton(), &dialog));
  ASSERT_TRUE(Shown(dialog.GetApplyAllCheckBox(), &dialog));
  dialog.GetApplyAllCheckBox()->setChecked(true);
  dialog.GetFirstButton()->click();
  // Read straight after the click with no events processed in between: local copies are deleted
  // before click returns. One click covers both libraries because the box is checked.
  EXPECT_EQ(heard.local.size(), 2);
  // The order of the two signals is left open here, unlike in the test with a library of another
  // user.
  EXPECT_TRUE(heard.local.contains(QStringLiteral("First")) && heard.local.contains(QStringLiteral("Second")));
  EXPECT_TRUE(heard.server.isEmpty());
  EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
  EXPECT_EQ(dialog.GetOkButtonOfSuccess(), nullptr) << "no success page between or after them";
  EXPECT_FALSE(QFile::exists(firstPath));
  EXPECT_TRUE(Deletes().isEmpty());
}

TEST_F(ManagedLibraryDeletionDialog, OtherLibrariesLoseOnlyTheirLocalCopiesOwnOnesToo)
{
  const cLibraryUniqueIdentifier other = Library(QStringLiteral("Theirs"), OtherFolder, true);
  const cLibraryUniqueIdentifier own = Library(QStringLiteral("Mine"), OwnFolder, true);
  cDeleteManagedLibraryDialog dialog(nullptr, {other, own});
  tHeard heard(dialog);
  EXPECT_TRUE(dialog.GetLabel()->text().contains(QLatin1String("delete local copies of these managed libraries")));
  EXPECT_EQ(dialog.GetFirstButton()->text(), QStringLiteral("Yes"));
  // One library of another user in the list takes away the choice for all of them. Only Yes
  // remains, and the own library too loses just its local copy.
  EXPECT_EQ(dialog.GetSecondButton(), nullptr);
  dialog.GetFirstButton()->click();
  EXPECT_EQ(heard.local, (QStringList{QStringLiteral("Theirs"), QStringLiteral("Mine")}));
  EXPECT_TRUE(heard.server.isEmpty());
  EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
  // Lets events run for a while, so that a request sent late would still be recorded before the
  // check.
  RunPast(50);
  EXPECT_TRUE(Deletes().isEmpty()) << "nothing is deleted on the service";
  // The record goes with the local copy, also for an own library that stays on the service.
  EXPECT_EQ(FindManagedRecordIndex(own.GetUrn()), -1);
}

TEST_F(ManagedLibraryDeletionDialog, AFailedServerDeletionIsRetriedWithTheSameChoice)
{
  const cLibraryUniqueIdentifier library = Library(QStringLiteral("Shared"), OwnFolder, true);
  const QString path = GetLocationFilePath(library);
  fake.SetFailure(QStringLiteral("/content/libraries/"), 500);
  cDeleteManagedLibraryDialog dialog(nullptr, {library});
  dialog.show();
  tHeard heard(dialog);
  // The second button asks for deletion on the service. The answer arrives later, so the error
  // page has to be waited for.
  dialog.GetSecondButton()->click();
  ASSERT_TRUE(ProcessEventsUntil([&] { return Shown(dialog.GetRetryButton(), &dialog); }));
  EXPECT_EQ(dialog.GetLabel()->text(), QStringLiteral("<b>Error while deleting managed library. Please try again<b>"));
  EXPECT_FALSE(Shown(dialog.GetFirstButton(), &dialog));
  EXPECT_FALSE(Shown(dialog.GetSecondButton(), &dialog));
  // The local copy may go only once the service has deleted the library, so a failure leaves
  // something to retry with.
  EXPECT_TRUE(QFile::exists(path)) << "a failed deletion changes nothing here";
  EXPECT_TRUE(heard.server.isEmpty());

  // Setting 0 lifts the failure, so the retry meets a service that works.
  fake.SetFailure(QStringLiteral("/content/libraries/"), 0);
  dialog.GetRetryButton()->click();
  ASSERT_TRUE(ProcessEventsUntil([&] { return !heard.server.isEmpty(); }));
  EXPECT_EQ(heard.server, QStringList{QStringLiteral("Shared")});
  EXPECT_TRUE(heard.local.isEmpty()) << "the retry deletes on the service again, not only the copy";
  // The urn prefix "urn:velm.kelvo:library:" has 23 characters, so mid(23) leaves the bare id,
  // which ends the path of the request.
  const QString expected = QStringLiteral("/content/libraries/") + library.GetUrn().mid(23);
  // The same path twice: the first request failed and the retry repeated it. More or fewer would
  // mean that the choice was not kept.
  EXPECT_EQ(Deletes(), (QStringList{expected, expected}));
  EXPECT_FALSE(QFile::exists(path));
  // Deleting on the service ends on a success page that waits for OK, and only that click accepts
  // the dialog.
  ASSERT_TRUE(Shown(dialog.GetOkButtonOfSuccess(), &dialog));
  EXPECT_EQ(dialog.GetLabel()->text(), QStringLiteral("<b>Successfully deleted managed library.</b>"));
  dialog.GetOkButtonOfSuccess()->click();
  EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
}

} // namespace ManagedLibraryDialogsTest
