// Importing 3D packages into the open library editor (in which managed folder the
// package generator or search starts) and updating a footprint from another library.
#include "commands/commands.h"
#include "dialog_driver.h"
#include "dialogs/filedialog.h"
#include "editor/editorwindowcore.h"
#include "editor/libraryitems.h"
#include "editor/liblistwidget.h"
#include "kelvorc.h"
#include "library_service_fake.h"
#include "library_window.h"
#include "managed_window.h"
#include "message_answers.h"
#include "model/o_package3d.h"
#include "operations/async/updatemanagedfoldersinformation.h"

#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace ManagedImportTest {

// LAUNCH as a spy that keeps its words: the folder choice runs it at once.
class tLaunchSpy : public cCommand {
public:
  // Keeps a pointer to the caller's list and doesn't own it, so the list must live longer than the
  // command.
  explicit tLaunchSpy(QStringList* words) : words(words) {}
  eCommandState WordParameter(const QString& text) override
  {
    *words << text;
    // Asks for further parameters, so the spy collects the whole line word by word.
    // AfterParameters() then ends the command, and nothing is launched.
    return csContinue;
  }
  eCommandState AfterParameters() override { return csFinished; }

private:
  QStringList* words;
};

struct tLaunchWords {
  tLaunchWords()
  {
    // The hook captures this object, so it must stay where it was created while the hook is set.
    // It hands out a new spy for LAUNCH and null for other commands.
    previous = SetCommandBuilderHook([this](int code) -> cCommand* {
      return code == cmdLaunch ? new tLaunchSpy(&words) : nullptr;
    });
  }
  // Puts the earlier hook back, so that no later command reaches an object that is gone.
  ~tLaunchWords() { SetCommandBuilderHook(previous); }
  cCommandBuilder previous;
  QStringList words;
};

oPackage3d::tManagedFolder Folder(int id, bool owner, bool member)
{
  oPackage3d::tManagedFolder folder;
  folder.id = id;
  folder.userIsOwner = owner;
  folder.userIsMember = member;
  // Marks the folder data as known. A default-constructed folder serves below as the case without
  // any data, which differs from a known folder where the user has no rights.
  folder.present = true;
  return folder;
}

TEST(Import3dPackage, NothingWithoutALibraryEditor)
{
  cDocumentManager& manager = cDocumentManager::Instance();
  ManagedRef document = manager.CreateNewDocument(manager.FindTypeById("board"));
  std::unique_ptr<cEditorWindow> board(new cEditorWindow(wkBoard));
  board->SetDocument(document);
  // Drops what attaching the document may have queued, so that the count of 0 below speaks for the
  // import alone.
  ClearCommandQueue(board->GetQueue());
  cMessageAnswers answers;
  board->GetCore()->SlotImport3dPackage(QStringLiteral("package3d-generator"));
  EXPECT_EQ(board->GetQueue().Count(), 0);
  EXPECT_TRUE(answers.Messages().isEmpty());
  board->EndCommand(true);
}

// A managed library starts LAUNCH at once in its own folder (none when read-only); a
// local one searches without a default folder.
TEST(Import3dPackage, ManagedFolderOfTheLaunch)
{
  struct tCase {
    const char* name;
    bool managed;
    bool editable;
    const char* command;
    // The third word is the folder: 42 for an editable managed library, empty otherwise. The last
    // word differs too, ";" for a managed library and "EOL" for the local search.
    QStringList queued;
  } cases[] = {
      {"managed", true, true, "package3d-generator",
       {"LAUNCH", "package3d-generator", "42", "", ";"}},
      {"managed, read-only", true, false, "package3d-web-search",
       {"LAUNCH", "package3d-web-search", "", "", ";"}},
      {"local, search", false, true, "package3d-web-search",
       {"LAUNCH", "package3d-web-search", "", "", "EOL"}},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    tManagedWindowOptions options;
    options.managed = c.managed;
    options.editable = c.editable;
    // All rows get folder 42, so the empty word in the read-only and the local row shows that the
    // folder was left out on purpose, not that there was none.
    options.folderId = 42;
    tManagedWindow w(options);
    w.window->GetCore()->SlotImport3dPackage(QString::fromLatin1(c.command));
    EXPECT_EQ(QueueTexts(w.window->GetQueue()), c.queued);
    // The words were only read while they waited. Emptying the queue keeps the LAUNCH from being
    // carried out afterwards.
    ClearCommandQueue(w.window->GetQueue());
  }
}

// A local library asks the service for the user's folders first and proposes the one
// its 3D packages share.
TEST(Import3dPackage, LocalLibraryProposesTheSharedFolder)
{
  // The words are those after LAUNCH, with the folder last and "-1" for no proposal. Folders 12
  // and 13, both writable, give "-1"; if the user has no rights to 13, it is passed over and 12
  // remains.
  struct tCase {
    const char* name;
    oPackage3d::tManagedFolder p;
    oPackage3d::tManagedFolder q;
    // The HTTP status of the folder request, where 0 lets it succeed. With 500 no LAUNCH may run,
    // so words stays empty and a message is expected instead.
    int failure;
    QStringList words;
    const char* message;
  } cases[] = {
      {"both in one folder", Folder(12, true, false), Folder(12, false, true), 0,
       {"package3d-generator", "", "12"}, nullptr},
      {"two folders", Folder(12, true, false), Folder(13, true, false), 0, {"package3d-generator", "", "-1"}, nullptr},
      {"a folder the user may not write to", Folder(12, true, false), Folder(13, false, false), 0,
       {"package3d-generator", "", "12"}, nullptr},
      {"no folder data", oPackage3d::tManagedFolder(), oPackage3d::tManagedFolder(), 0,
       {"package3d-generator", "", "-1"}, nullptr},
      {"the folder request fails", Folder(12, true, false), Folder(12, true, false), 500, {},
       "Managed Folder information request failed: "},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    tLibraryServiceFake service;
    tLibraryServiceFolder folder;
    folder.id = 12;
    folder.name = QStringLiteral("Team");
    folder.member = true;
    service.SetFolders({folder});
    service.SetFailure(tLibraryServiceFake::FoldersPath(), c.failure);
    tManagedWindowOptions options;
    options.managed = false;
    tManagedWindow w(options);
    w.library()->FindPackage3d(QStringLiteral("P"))->SetManagedFolder(c.p);
    w.library()->FindPackage3d(QStringLiteral("Q"))->SetManagedFolder(c.q);
    cMessageAnswers answers;
    // Declared after the window, so the hook is taken back before the window is destroyed.
    tLaunchWords launch;
    w.window->GetCore()->SlotImport3dPackage(QStringLiteral("package3d-generator"));
    // Either outcome ends the wait, a LAUNCH or a message, so the failing row doesn't have to run
    // into a timeout.
    EXPECT_TRUE(ProcessEventsUntil([&] { return !launch.words.isEmpty() || !answers.Messages().isEmpty(); }));
    EXPECT_EQ(launch.words, c.words);
    if (c.message) {
      ASSERT_EQ(answers.Messages().size(), 1);
      EXPECT_TRUE(answers.Messages()[0].text.startsWith(QLatin1String(c.message)));
    } else {
      EXPECT_TRUE(answers.Messages().isEmpty());
      // The refresh brought the service's folders into the settings.
      EXPECT_EQ(GetDefaultSettingsStore().GetString(QStringLiteral("Lbr.Folder.12.name")), QStringLiteral("Team"));
      EXPECT_EQ(GetDefaultSettingsStore().GetString(QStringLiteral("Lbr.Folder.12.user_is_member")),
                QStringLiteral("1"));
    }
    // Holds for the failing row as well: a failed request is reported and not repeated.
    EXPECT_EQ(service.CountRequests(tLibraryServiceFake::FoldersPath()), 1);
  }
  // The default settings store is shared beyond this test, so the folder entries the refresh wrote
  // are removed again.
  GetDefaultSettingsStore().RemoveWithPrefix(QStringLiteral("Lbr.Folder."));
}

// The footprint row's Update queues UPDATE with the footprint and the first file chosen.
TEST(FootprintUpdate, UpdatesFromTheFirstChosenLibrary)
{
  QTemporaryDir dir;
  const QString first = dir.filePath(QStringLiteral("first.lbr"));
  const QString second = dir.filePath(QStringLiteral("second.lbr"));
  ASSERT_TRUE(WriteFileBytes(first, ManagedLibraryContents()));
  ASSERT_TRUE(WriteFileBytes(second, ManagedLibraryContents()));
  struct tCase {
    const char* name;
    QStringList chosen;
    QStringList queued;
  } cases[] = {
      {"two files chosen", {first, second}, {"UPDATE", QStringLiteral("R0603@") + first, ";"}},
      {"cancelled", {}, {}},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    tLibraryWindow lbr;
    FileDialogContextHandler contexts;
    cMessageAnswers answers;
    QString title;
    // Answers in place of the file dialog with the row's files and notes the title it was asked
    // with. An empty list plays the user's cancel.
    const cFileDialogContextHook previous = SetFileDialogContextHook([&](const FileDialogContext& context) {
      title = context.title;
      return c.chosen;
    });
    cLibListWidget* list = lbr.window->GetCore()->GetList(1);
    cListItemPackage* row = nullptr;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
      if (list->topLevelItem(i)->text(0) == QLatin1String("R0603"))
        row = dynamic_cast<cListItemPackage*>(list->topLevelItem(i));
    ASSERT_NE(row, nullptr);
    // With two files chosen, the queue must hold UPDATE, "R0603@" joined to the path of first.lbr,
    // and ";". The second file has no effect, and a cancel leaves the queue empty without a
    // message.
    row->Update();
    SetFileDialogContextHook(previous);
    EXPECT_EQ(title, QStringLiteral("Update Footprint From Library"));
    EXPECT_EQ(QueueTexts(lbr.window->GetQueue()), c.queued);
    EXPECT_TRUE(answers.Messages().isEmpty());
  }
}

} // namespace ManagedImportTest
