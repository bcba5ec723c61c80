// Managed folders in the control panel's tree: read from the library settings, moved
// with the user's role, filled with the cached libraries, and their menus, pages and
// the progress of library transactions.
#include "scoped_deployment.h"
#include "../../application/window_cleanup.h"
#include "controls/iconset.h"
#include "file_contents.h"
#include "files.h"
#include "kelvorc.h"
#include "library_settings.h"
#include "library/managedlibrarydialogs.h"
#include "library_service_fake.h"
#include "dialog_driver.h"
#include "message_answers.h"
#include "operations/async/transactionmanager.h"
#include "scoped_environment.h"
#include "scoped_setting.h"
#include "screenshot.h"
#include "transaction_probes.h"
#include "UI/ControlPanel/u_panel.h"
#include "UI/ControlPanel/u_panel_display.h"
#include "UI/ControlPanel/u_panel_items.h"
#include "UI/ControlPanel/u_panel_main.h"
#include "UI/ControlPanel/u_panel_managed.h"
#include "url_catcher.h"
#include "u_panel_tree_fixture.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QMenu>
#include <QTemporaryDir>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <memory>

namespace PanelManagedTest {

// Takes over the menu and deletes it, so the result of ContextMenu() can be passed straight in and
// must not be used afterwards. The menu must not be null. Separators are returned as "-", so their
// places are compared too.
QStringList MenuTexts(QMenu* menu)
{
  std::unique_ptr<QMenu> owned(menu);
  QStringList texts;
  for (const QAction* action : menu->actions())
    texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
  return texts;
}

class PanelManagedFolders : public tPanelTreeTest {
protected:
  void SetUp() override
  {
    tPanelTreeTest::SetUp();
    ASSERT_TRUE(QDir().mkpath(Path("lbr")) && QDir().mkpath(Path("managed")) && QDir().mkpath(Path("cache")));
  }
  void TearDown() override
  {
    // The items are deleted while the folders and settings they were made from still exist. After
    // this, entry points to nothing valid.
    tree.clear();
    tPanelTreeTest::TearDown();
  }
  // The library settings are a store of their own, apart from the main settings in KelvoRc.
  cSettingsStore& Store() { return settings.store; }
  // Writes the record of one folder as the library settings keep it. The tree does not notice by
  // itself: either the record is there before Libraries() builds the entry, or
  // RefreshManagedFolders() has to follow.
  void Folder(int number, const QString& name, bool owner, bool member)
  {
    const QString prefix = QStringLiteral("Lbr.Folder.%1.").arg(number);
    Store().Set(prefix + QStringLiteral("name"), name);
    Store().SetInt(prefix + QStringLiteral("user_is_owner"), owner ? 1 : 0);
    Store().SetInt(prefix + QStringLiteral("user_is_member"), member ? 1 : 0);
  }
  // A cached managed library m in the folder (-2: no folder key).
  QString Managed(int number, const QString& name, int folder)
  {
    const QString file = root + QStringLiteral("/cache/") + name + QStringLiteral(".lbr");
    // An expectation and not an assertion, since Google Test's fatal checks cannot be used in a
    // function that returns a value.
    EXPECT_TRUE(WriteFileBytes(file, ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/design.lbr"))));
    // Managed(3, "seven", 7), for example, makes cache/seven.lbr and gives record 3 that path, a
    // URN ending in lib-3 and the folder number 7.
    const QString prefix = QStringLiteral("Lbr.Managed.%1.").arg(number);
    Store().Set(prefix + QStringLiteral("path"), file);
    Store().Set(prefix + QStringLiteral("urn"), QStringLiteral("urn:velm.kelvo:library:lib-%1").arg(number));
    Store().Set(prefix + QStringLiteral("name"), name);
    if (folder != -2)
      Store().SetInt(prefix + QStringLiteral("folder_id"), folder);
    return file;
  }
  cPanelTreeDir* Libraries()
  {
    // The tree owns the entry; the member is only a shortcut to it. The user's folder and the
    // managed one are passed separately.
    entry = new cPanelTreeDir(&tree, QStringLiteral("Libraries"), Path("lbr"), Path("managed"),
                              QStringLiteral("*.lbr"), 'A', false);
    return entry;
  }
  // Looked up anew on each call because refreshes move items about and one test deletes the group.
  // The result is null when there is none.
  QTreeWidgetItem* ManagedGroup() const { return ChildNamed(entry, QStringLiteral("Managed Libraries")); }
  QTreeWidgetItem* Unknown() const { return ChildNamed(ManagedGroup(), QStringLiteral("Unknown Managed Folder")); }

  tLibrarySettings settings;
  cScopedDeployment service{{QStringLiteral("libraryService"), QStringLiteral("http://127.0.0.1:9")}};
  cPanelTree tree{nullptr};
  cPanelTreeDir* entry = nullptr;
};

// An owner or member sees the folder directly under Libraries; without either role it goes to the
// group of managed libraries. It stays the same item throughout, which is why one pointer serves
// the whole test.
TEST_F(PanelManagedFolders, AFolderMovesWithTheUsersRoleAndHidesWhenEmptyAndNotEditable)
{
  Folder(7, QStringLiteral("Hub Seven"), false, true);
  Libraries();
  auto* seven = dynamic_cast<cPanelTreeManagedFolder*>(ChildNamed(entry, QStringLiteral("Hub Seven")));
  ASSERT_NE(seven, nullptr) << ChildNames(entry).join(',').toStdString();
  EXPECT_FALSE(seven->isHidden());
  EXPECT_EQ(FindManagedFolder(7), seven);

  Store().SetInt(QStringLiteral("Lbr.Folder.7.user_is_member"), 0);
  RefreshManagedFolders();
  // The qualified call asks for the parent within the tree.
  EXPECT_EQ(seven->QTreeWidgetItem::parent(), ManagedGroup());
  EXPECT_TRUE(seven->isHidden()) << "no library and no right to add one";
  EXPECT_EQ(ChildNamed(entry, QStringLiteral("Hub Seven")), nullptr);

  // A library in it shows it again; an owner gets it back under the entry.
  Managed(3, QStringLiteral("seven"), 7);
  RefreshManagedFolders();
  EXPECT_FALSE(seven->isHidden());
  EXPECT_EQ(ChildNames(seven), QStringList{"seven.lbr"});
  Store().SetInt(QStringLiteral("Lbr.Folder.7.user_is_owner"), 1);
  RefreshManagedFolders();
  EXPECT_EQ(seven->QTreeWidgetItem::parent(), entry);
  // Moved items belong to their new parent: deleting the group leaves them alone.
  delete dynamic_cast<cPanelTreeBase*>(ManagedGroup());
  EXPECT_EQ(ChildNames(seven), QStringList{"seven.lbr"});
}

TEST_F(PanelManagedFolders, LibrariesWithoutAKnownFolderStandInTheUnknownOneAndRefreshesDoNotRepeatThem)
{
  Managed(1, QStringLiteral("loose"), -2);
  // Folder 44 has no record of its own. The library that names it does not show up in the unknown
  // folder, which takes only the one without a folder number.
  Managed(2, QStringLiteral("other"), 44);
  Libraries();
  ASSERT_NE(Unknown(), nullptr);
  EXPECT_EQ(ChildNames(Unknown()), QStringList{"loose.lbr"});
  auto* loose = dynamic_cast<cPanelTreeFileLbr*>(Unknown()->child(0));
  ASSERT_NE(loose, nullptr);
  EXPECT_TRUE(loose->IsManaged());
  EXPECT_EQ(loose->GetLocation().GetUrn(), QStringLiteral("urn:velm.kelvo:library:lib-1"));
  EXPECT_EQ(loose->StatusText(), QStringLiteral("loose.lbr")) << "managed copies go by their file name";
  // Defaults of the version and the edit mark are stored.
  EXPECT_EQ(Store().GetString(QStringLiteral("Lbr.Managed.1.version")), QStringLiteral("-1"));
  // Two ways of refreshing, of all managed folders and of the one item, are each run twice; either
  // would show a doubled entry if it added without looking.
  for (int i = 0; i < 2; ++i) {
    RefreshManagedFolders();
    dynamic_cast<cPanelTreeBase*>(Unknown())->Refresh(QString(), false);
  }
  EXPECT_EQ(ChildNames(Unknown()), QStringList{"loose.lbr"});
}

TEST_F(PanelManagedFolders, AGoneCacheFileTakesItsRecordsAndItsItemWithIt)
{
  const QString gone = Managed(1, QStringLiteral("gone"), -2);
  Managed(2, QStringLiteral("kept"), -2);
  Libraries();
  EXPECT_EQ(ChildNames(Unknown()), (QStringList{"gone.lbr", "kept.lbr"}));
  ASSERT_TRUE(QFile::remove(gone));
  RefreshManagedFolders();
  EXPECT_EQ(ChildNames(Unknown()), QStringList{"kept.lbr"});
  // The final dot in the prefix keeps the search to record 1; without it, records 10 and up would
  // match as well.
  EXPECT_TRUE(Store().GetList(QStringLiteral("Lbr.Managed.1.")).isEmpty());
  // Reads the settings file from the disk, since the removal has to be saved and not only made in
  // memory. The record of the library that is still there must survive it.
  const QByteArray saved = ReadFileBytes(Store().GetFileName());
  EXPECT_FALSE(saved.contains("Lbr.Managed.1.")) << saved.constData();
  EXPECT_TRUE(saved.contains("Lbr.Managed.2.path"));
}

TEST_F(PanelManagedFolders, TheFoldersComeFromTheLibrarySettingsNeverFromTheMainOnes)
{
  // The two stores use different numbers, 9 here and 8 in the library settings, so a folder that
  // appears tells which store it came from. The library path here leads nowhere, which in the
  // library settings would get its record removed.
  const cScopedSetting mainFolder{"Lbr.Folder.9.name", "Main store folder"};
  const cScopedSetting mainLibrary{"Lbr.Managed.9.path", "/nowhere/x.lbr"};
  Folder(8, QStringLiteral("Library store folder"), true, false);
  Libraries();
  EXPECT_NE(ChildNamed(entry, QStringLiteral("Library store folder")), nullptr);
  EXPECT_EQ(ChildNamed(entry, QStringLiteral("Main store folder")), nullptr);
  EXPECT_EQ(FindManagedFolder(9), nullptr);
  EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Lbr.Managed.9.path")), QStringLiteral("/nowhere/x.lbr"))
      << "the main settings are not cleaned either";
}

TEST_F(PanelManagedFolders, MenusPagesAndUseAllOfAnEmptyFolder)
{
  tUrlCatcher web;
  Folder(7, QStringLiteral("Hub Seven"), false, true);
  Libraries();
  auto* seven = dynamic_cast<cPanelTreeManagedFolder*>(ChildNamed(entry, QStringLiteral("Hub Seven")));
  ASSERT_NE(seven, nullptr);
  EXPECT_EQ(MenuTexts(seven->ContextMenu()),
            (QStringList{"&View on Web", "-", "&Use all", "Use &none", "&Search in folder"}));
  // The unknown folder's menu lacks the web entry and its separator, which the folder with a
  // number and a name has.
  EXPECT_EQ(MenuTexts(dynamic_cast<cPanelTreeBase*>(Unknown())->ContextMenu()),
            (QStringList{"&Use all", "Use &none", "&Search in folder"}));
  seven->ViewManagedFolderOnWeb();
  ASSERT_EQ(web.opened.size(), 1);
  // The address is the service's, then /hubs/, the folder's number, a hyphen and its name. Number
  // 7 and "Hub Seven" give 7-Hub%20Seven, with the space encoded.
  EXPECT_EQ(web.opened[0].toEncoded(), QByteArray("http://127.0.0.1:9/hubs/7-Hub%20Seven"));

  // The display is reached through its own instance, so the panel is brought up before the folder
  // is shown in it.
  cControlPanel* panel = cControlPanel::Instance();
  seven->Display();
  const QString text = cPanelDisplay::Instance()->toPlainText();
  EXPECT_TRUE(text.contains(QStringLiteral("User Role: Member."))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("Folder Name: Hub Seven")));

  int updates = 0;
  QObject::connect(panel, &cControlPanel::UpdateTree, panel, [&updates] { ++updates; });
  seven->UseAllLibraries();
  seven->UseNoLibraries();
  EXPECT_EQ(updates, 0) << "an empty folder changes nothing";
}

TEST_F(PanelManagedFolders, CopyUrnComparesThePathExactly)
{
  const QString file = Managed(4, QStringLiteral("exact"), -2);
  Libraries();
  auto* item = dynamic_cast<cPanelTreeFileLbr*>(Unknown()->child(0));
  ASSERT_NE(item, nullptr);
  // The first three entries are left out of the comparison, which begins at the separator after
  // them.
  EXPECT_EQ(MenuTexts(item->ContextMenu()).mid(3),
            (QStringList{"-", "&Use", "U&pdate", "Update in &Library", "Delete Library", "Copy URN",
                         "Copy to Another &Managed Folder", "-", "View on &Web"}));
  item->CopyUrnToClipboard();
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("urn:velm.kelvo:library:lib-4"));
  // Only the stored path changes, the item's own does not. As they now differ in upper and lower
  // case, no record matches, and the clipboard gets the notice instead of a URN.
  Store().Set(QStringLiteral("Lbr.Managed.4.path"), file.toUpper());
  item->CopyUrnToClipboard();
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("No URN defined"));
}

TEST_F(PanelManagedFolders, ALibraryTransactionShowsItsProgressUntilItEnds)
{
  const QString file = Managed(5, QStringLiteral("busy"), -2);
  Libraries();
  auto* item = dynamic_cast<cPanelTreeFileLbr*>(Unknown()->child(0));
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->text(2), QStringLiteral("Parts for the fixtures"));
  // Another library's transaction leaves the column alone.
  auto* other = new tScriptedTransaction(0, 100, tScriptedTransaction::Wait);
  // Transactions are registered under a library's file path, and the item reacts only to those for
  // its own.
  cTransactionManager::Instance().Register(root + QStringLiteral("/cache/else.lbr"), other, 0);
  EXPECT_EQ(item->text(2), QStringLiteral("Parts for the fixtures"));
  other->Finish(tScriptedTransaction::Succeed);

  const struct {
    tScriptedTransaction::eEnding ending;
  } cases[] = {{tScriptedTransaction::Succeed}, {tScriptedTransaction::Failure}};
  // The description has to come back after a failure just as after a success; otherwise the column
  // would go on showing a percentage.
  for (const auto& c : cases) {
    auto* transaction = new tScriptedTransaction(0, 100, tScriptedTransaction::Wait);
    // The transaction runs from 0 to 100, so step 40 is shown as 40%. It waits until Finish is
    // called, which leaves time to look at the column in between.
    transaction->steps = {40};
    cTransactionManager::Instance().Register(file, transaction, 0);
    EXPECT_EQ(item->text(2), QStringLiteral("(Managing... 0% complete.)"));
    emit transaction->Step(40);
    EXPECT_EQ(item->text(2), QStringLiteral("(Managing... 40% complete.)"));
    transaction->Finish(c.ending);
    EXPECT_EQ(item->text(2), QStringLiteral("Parts for the fixtures")) << int(c.ending);
  }
}

TEST_F(PanelManagedFolders, AnUpdateOfTheTreeAsksTheServiceForTheFoldersAndShowsThem)
{
  cControlPanel* panel = cControlPanel::Instance();
  Libraries();
  tLibraryServiceFake fake;
  fake.SetFolders({{12, QStringLiteral("Shared"), false, true}});
  NotifyFileChanged(panel, QString(), QString(), false, false, false);
  // The answer of the service comes through the event loop, so the folder is not there yet when
  // the notification returns.
  ASSERT_TRUE(ProcessEventsUntil([&] { return ChildNamed(entry, QStringLiteral("Shared")) != nullptr; }));
  EXPECT_EQ(fake.CountRequests(tLibraryServiceFake::FoldersPath()), 1);
  EXPECT_EQ(Store().GetString(QStringLiteral("Lbr.Folder.12.name")), QStringLiteral("Shared"));
  // Opening the entry asks again; the folder is not made twice.
  entry->setExpanded(false);
  tree.expandItem(entry);
  ASSERT_TRUE(ProcessEventsUntil([&] { return fake.CountRequests(tLibraryServiceFake::FoldersPath()) == 2; }));
  // The condition is never true, so this waits the full 200 ms. The second answer gets time to
  // arrive and would show a repeated folder, which the request count alone cannot.
  ProcessEventsUntil([] { return false; }, 200);
  int shared = 0;
  for (const QString& name : ChildNames(entry))
    shared += name == QLatin1String("Shared") ? 1 : 0;
  EXPECT_EQ(shared, 1);
}

TEST_F(PanelManagedFolders, TheManagedEntriesOpenTheirDialogsForThisLibrary)
{
  cControlPanel* panel = cControlPanel::Instance();
  Managed(6, QStringLiteral("mine"), -2);
  ASSERT_TRUE(WriteFileBytes(Path("lbr") + QStringLiteral("/local.lbr"),
                             ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/design.lbr"))));
  Libraries();
  auto* managed = dynamic_cast<cPanelTreeFileLbr*>(Unknown()->child(0));
  auto* lbrFolder = ChildNamed(entry, QStringLiteral("lbr"));
  ASSERT_TRUE(managed && lbrFolder);
  lbrFolder->setExpanded(true);
  auto* local = dynamic_cast<cPanelTreeFileLbr*>(ChildNamed(lbrFolder, QStringLiteral("local.lbr")));
  ASSERT_NE(local, nullptr);
  QStringList opened;
  cModalDriver driver;
  // Notes which dialog came up and rejects it at once, so nothing is deleted or created. For an
  // unexpected dialog its class name is noted, which makes a failure readable.
  const auto record = [&opened](QWidget* dialog) {
    opened << (qobject_cast<cDeleteManagedLibraryDialog*>(dialog)   ? QStringLiteral("delete")
               : qobject_cast<cCreateManagedLibraryDialog*>(dialog) ? QStringLiteral("create")
                                                                    : QString::fromLatin1(dialog->metaObject()->className()));
    static_cast<QDialog*>(dialog)->reject();
  };
  // Queued before the call, because a modal dialog keeps the call from returning until someone
  // closes it.
  driver.Queue(record);
  managed->DeleteLibrary();
  {
    // Making a managed library needs a signed-in user.
    tLibraryServiceFake fake;
    fake.SetFolders({{3, QStringLiteral("Mine"), true, false}});
    driver.Queue(record);
    local->CreateManagedLibrary();
  }
  EXPECT_EQ(opened, (QStringList{"delete", "create"}));
  // A deleted library makes the tree look again.
  int updates = 0;
  QObject::connect(panel, &cControlPanel::UpdateTree, panel, [&updates] { ++updates; });
  // Told directly that the library is gone, without a real deletion, the item must ask for exactly
  // one update of the tree.
  managed->LibraryDeleted(managed->GetLocation());
  EXPECT_EQ(updates, 1);
}

TEST_F(PanelManagedFolders, ScreenshotOfAManagedFolder)
{
  Folder(7, QStringLiteral("Hub Seven"), true, false);
  Managed(3, QStringLiteral("seven"), 7);
  cControlPanel* panel = cControlPanel::Instance();
  panel->resize(1000, 600);
  panel->show();
  cPanelTree* panelTree = panel->GetMain()->GetTree();
  // The panel's own entries make way for one built on the fixture's folders. The fixture's
  // separate tree plays no part in this test.
  panelTree->clear();
  auto* libraries = new cPanelTreeDir(panelTree, QStringLiteral("Libraries"), Path("lbr"), Path("managed"),
                                      QStringLiteral("*.lbr"), 'A', false);
  libraries->setExpanded(true);
  auto* seven = dynamic_cast<cPanelTreeManagedFolder*>(ChildNamed(libraries, QStringLiteral("Hub Seven")));
  ASSERT_NE(seven, nullptr);
  seven->setExpanded(true);
  panel->GetMain()->HideStartPage();
  panelTree->setCurrentItem(seven);
  seven->Display();
  QApplication::processEvents();
  EXPECT_TRUE(cPanelDisplay::Instance()->toPlainText().contains(QStringLiteral("User Role: Owner.")));
  const QImage shot = SaveScreenshot(panel, QStringLiteral("panel_managed_folder"));
  // A simple guard against a blank picture; how the panel looks is not judged here.
  EXPECT_GT(CountInk(shot), 1000);
  // The panel can outlive this test, so its tree must not keep items that stand for the fixture's
  // folders.
  panelTree->clear();
}

}  // namespace PanelManagedTest
