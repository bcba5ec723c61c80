// The Library Manager and the library list of UPDATE: the tabs and what they list, the
// rows a banner link selects, the actions with their download chains against a
// stand-in of the library service, the bundled-library buttons, and the list's result.
#include "library/librarydialogs.h"

#include "application/version.h"
#include "dialogs/filedialog.h"
#include "editor/editorwindow.h"
#include "editor/windowfiles.h"
#include "files.h"
#include "kelvorc.h"
#include "library/devicetreeview.h"
#include "library/lbrtoc.h"
#include "library/librarycache.h"
#include "library/u_lbr.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_librar.h"
#include "model/o_schema.h"
#include "urns.h"
#include "webapi/libraryservice.h"
#include "webapi/webapi.h"

#include "../application/window_cleanup.h"
#include "application_sheet.h"
#include "controls/iconset.h"
#include "dialog_driver.h"
#include "file_windows.h"
#include "library_service_fake.h"
#include "library_settings.h"
#include "library_table.h"
#include "managed_folder_rights.h"
#include "message_answers.h"
#include "process_runner.h"
#include "scoped_environment.h"
#include "scoped_setting.h"
#include "screenshot.h"
#include "wait_until.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

namespace LibraryDialogsTest {

using Kind = cManageLibrariesDialog;

// An unreadable file gives an empty array and no failure here, so a test then works with empty
// library files and fails later, at its own expectations.
QByteArray LibraryBytes()
{
  QFile file(QStringLiteral(KELVO_TEST_DATA_DIR "/library/data/rcl.lbr"));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The titles keep the order of the tabs, unlike the sorted lists of Names, so comparing them also
// checks where each tab stands.
QStringList TabTitles(const cManageLibrariesDialog& manager)
{
  QStringList titles;
  for (int i = 0; i < manager.GetTabWidget()->count(); ++i)
    titles << manager.GetTabWidget()->tabText(i);
  return titles;
}

// Tabs are found by title because In Design exists only with a design open, which shifts the
// indexes of the others. With an unknown title the current tab stays as it is; the tree comes from
// the tab's kind and not from the tab that was found.
QTreeWidget* ShowTab(cManageLibrariesDialog& manager, const QString& title)
{
  QTabWidget* tabs = manager.GetTabWidget();
  for (int i = 0; i < tabs->count(); ++i)
    if (tabs->tabText(i) == title)
      tabs->setCurrentIndex(i);
  return manager.GetTreeOfTab(cManageLibrariesDialog::GetTabKind(title));
}

// The names in column 1 (column 0 of the list dialog), sorted.
QStringList Names(const QTreeWidget* tree, int column = 1)
{
  QStringList names;
  for (int i = 0; i < tree->topLevelItemCount(); ++i)
    names << tree->topLevelItem(i)->text(column);
  // Sorting frees the expectations from the row order of the tree. Expected lists therefore have
  // to be written in sorted order themselves, as in alpha, beta, cloud.
  names.sort();
  return names;
}

// Works like Names but on the selected rows only. The sort matters here too, as selectedItems()
// promises no order by row.
QStringList SelectedNames(const QTreeWidget* tree, int column = 1)
{
  QStringList names;
  for (const QTreeWidgetItem* row : tree->selectedItems())
    names << row->text(column);
  names.sort();
  return names;
}

// Makes the selection exactly the rows with these names; an empty list leaves nothing selected. A
// name without a row is passed over silently, so a count on a button such as "Use (2)" also proves
// that both rows were there.
void Select(QTreeWidget* tree, const QStringList& names, int column = 1)
{
  tree->clearSelection();
  for (int i = 0; i < tree->topLevelItemCount(); ++i)
    if (names.contains(tree->topLevelItem(i)->text(column)))
      tree->topLevelItem(i)->setSelected(true);
}

// Returns the first top-level row with this name in column 1, or null. The tests use null in two
// ways: as proof that a row has left a tab, and as the "not yet" of a wait with
// ProcessEventsUntil. Before the result is dereferenced, the row's presence has to be known.
QTreeWidgetItem* Row(const QTreeWidget* tree, const QString& name)
{
  for (int i = 0; i < tree->topLevelItemCount(); ++i)
    if (tree->topLevelItem(i)->text(1) == name)
      return tree->topLevelItem(i);
  return nullptr;
}

// Two local libraries in the library folder and managed libraries of the service, the
// library settings of the test and the table of contents built from them.
class LibraryManager : public ::testing::Test {
protected:
  void SetUp() override
  {
    // Several tests tell the state of a row by whether its icon is null, so the icons are loaded
    // before a dialog is made. They are looked up from the folder of the Kelvo binary.
    LoadSvgIcons(QFileInfo(KelvoBinary()).absolutePath());
    QDir().mkpath(Folder());
    for (const char* name : {"alpha", "beta"})
      WriteFile(Folder() + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".lbr"), LibraryBytes());
    // The table of contents is built after the two files are written. A test that adds another
    // .lbr file to the folder has to reset this scope and make a new one for the file to be
    // listed.
    table = std::make_unique<tLibraryTableScope>();
    // An empty identifier with false takes every library out of use, so alpha and beta start on
    // Available.
    UseLibraryLocation(false, cLibraryUniqueIdentifier());
  }
  void TearDown() override
  {
    // The windows go first, while the table of contents they may refer to still exists.
    CloseEditorWindowsAndPanel();
    table.reset();
  }
  QString Folder() const { return dir.filePath(QStringLiteral("lbr")); }
  // The folder of the path must exist already. A failed ASSERT_TRUE leaves only this helper: the
  // test is marked as failed but runs on in the caller.
  static void WriteFile(const QString& path, const QByteArray& bytes)
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }
  // Builds the identifier from the path alone, without a look at the disk: "alpha" gives alpha.lbr
  // in the library folder. It can so name a file that a test writes only later, such as gamma.
  cLibraryUniqueIdentifier Local(const QString& name) const
  {
    return cLibraryUniqueIdentifier(Folder() + QLatin1Char('/') + name + QStringLiteral(".lbr"));
  }
  // A managed library of the service; downloaded with a copy of version 2.
  cLbrTocLibrary* Managed(const QString& name, bool downloaded, bool updateAvailable = false, bool edits = false)
  {
    const QString id = settings.Id(name);
    cLbrToc& toc = cLbrToc::Instance();
    // The record starts at version 2 in the folder "Team" with the id 9. That id is what the test
    // of local edits passes to tManagedFolderRights to make the folder the user's own, and "Team"
    // is what column 3 of a row shows.
    toc.AddOrUpdateManagedLibrary(id, 2, name, QStringLiteral("Ada"), QStringLiteral("someone"), QString(),
                                  QStringLiteral("About ") + name, QStringLiteral("Team"), 9);
    cLbrTocLibrary* entry = toc.FindLibrary(cLibraryUniqueIdentifier(MakeLibraryUrn(id), 2, 0, name));
    EXPECT_NE(entry, nullptr);
    // ASSERT_NE cannot stand here, since it needs a function that returns void. The failure is
    // therefore recorded by EXPECT_NE, and null goes back to the caller.
    if (!entry)
      return nullptr;
    QString error;
    if (downloaded)
      EXPECT_TRUE(entry->InstallDownload(LibraryBytes(), 2, true, false, name, QStringLiteral("Ada"),
                                         QStringLiteral("someone"), QString(), 9, error))
        << error.toStdString();
    // These are set after the installation, so that the state the test asked for is the one that
    // holds. The flag 1 stands for local edits and shows as "2 + Edits" in the version column. The
    // library starts out of use; a test that needs it in use says so itself.
    entry->updateAvailable = updateAvailable;
    entry->location.flag = edits ? 1 : 0;
    entry->inUse = false;
    return entry;
  }
  // What the service answers for the download of a managed library.
  void Serve(const cLbrTocLibrary* entry, int version = 3)
  {
    // The service is asked by the bare asset id, while the entry holds a whole URN, so the id is
    // split off first. Version 3 as the default is one above the 2 that Managed installs, which
    // makes a finished update visible in location.number.
    const QString id = SplitAssetIdFromUrn(entry->location.GetUrn());
    fake->SetLibraryMetadata(id, entry->GetName(), {version});
    fake->SetExport(QStringLiteral("libraries"), id, LibraryBytes());
  }
  // The path under which the fake counts, delays or fails the metadata request of a library. The
  // request for its bytes goes to the same path with "/export" behind it, so a test can tell the
  // two steps of a download apart.
  QString MetadataPath(const cLbrTocLibrary* entry) const
  {
    return QStringLiteral("/content/libraries/") + SplitAssetIdFromUrn(entry->location.GetUrn());
  }
  // A schematic and its board that embed rcl and lib@2, in editor windows.
  void OpenDesign()
  {
    // The tests embed further libraries in the design, so they work on copies in the temporary
    // folder and the shared test data stays as it is. Both copies keep the base name "pair", which
    // makes them schematic and board of one design.
    for (const char* name : {"pair.sch", "pair.brd"}) {
      QFile::copy(QStringLiteral(KELVO_TEST_DATA_DIR "/commands/data/update/") + QLatin1String(name),
                  dir.filePath(QLatin1String(name)));
    }
    board = OpenFileEditorWindow(dir.filePath(QStringLiteral("pair.brd")));
    schematic = OpenFileEditorWindow(dir.filePath(QStringLiteral("pair.sch")));
    // This has to follow the opening of the windows, because making the control panel is what
    // switches the store to the user's folder.
    KeepOwnLibrarySettings();
    // A failure here ends only this helper, which is why OpenDesignUsing checks the schematic once
    // more before it embeds anything.
    ASSERT_TRUE(board && schematic);
  }
  // The control panel, once made, reads the library settings of the user's folder;
  // the records of the test stay in its own file.
  void KeepOwnLibrarySettings()
  {
    settings.store.SetFileName(settings.dir.filePath(QStringLiteral("libraries.rc")));
    settings.Clean();
  }
  // The design open with every library out of use, and a downloaded managed library
  // that its schematic embeds.
  cLbrTocLibrary* OpenDesignUsing(const QString& name)
  {
    // The design comes first because OpenDesign ends with Clean on the library records of the
    // test; the managed library is made after that, and only then can its reference be embedded.
    OpenDesign();
    UseLibraryLocation(false, cLibraryUniqueIdentifier());
    cLbrTocLibrary* library = Managed(name, true);
    if (library && schematic)
      Embed(schematic, RefOf(library));
    return library;
  }
  // Inserts an empty library that carries only the reference, which is enough for the In Design
  // list to name it. A schematic is tried first, then a board; a window with neither is left
  // unchanged.
  static void Embed(cEditorWindow* window, const cLibraryRef& reference)
  {
    oDrawing* drawing = window->GetDrawing();
    if (oSchematic* sheet = drawing->GetSchematic()) {
      auto* library = new oLibrary(sheet);
      library->SetLibraryRef(reference);
      sheet->Insert(library);
    } else if (oBoard* pcb = drawing->GetBoard()) {
      auto* library = new oLibrary(pcb);
      library->SetLibraryRef(reference);
      pcb->Insert(library);
    }
  }
  // Name and URN together tie the embedded library to its managed entry. A local library is
  // referred to by name with an empty URN, as the test of the project's library does.
  static cLibraryRef RefOf(const cLbrTocLibrary* entry) { return cLibraryRef(entry->GetName(), entry->location.GetUrn()); }
  static QString Status(const cManageLibrariesDialog& manager) { return manager.GetStatusLabel()->text(); }

  tLibrarySettings settings;
  // Declared before the setting that follows, whose initializer calls dir.filePath(). As members
  // are destroyed in reverse order, the setting is put back before the folder is deleted.
  QTemporaryDir dir;
  cScopedSetting folders{QStringLiteral("Directories.Lbr"), dir.filePath(QStringLiteral("lbr"))};
  cScopedSetting system{"Directories.UseSystemDirs", "0"};
  cScopedSetting onlyLocal{"Option.OnlyShowLocalLibraries", "0"};
  // The service is there from the start. A test that works offline resets the pointer first,
  // before it makes a dialog, and then no download can begin.
  std::unique_ptr<tLibraryServiceFake> fake = std::make_unique<tLibraryServiceFake>();
  // Held by pointer so that a test can end the scope and build the table anew after it has changed
  // the files on disk.
  std::unique_ptr<tLibraryTableScope> table;
  // Both windows stay null until OpenDesign has run.
  cEditorWindow* board = nullptr;
  cEditorWindow* schematic = nullptr;
};

TEST_F(LibraryManager, WithoutADesignTheInUseTabIsCurrentAndTheButtonsFollowIt)
{
  fake.reset();
  // Both ways into use are covered: alpha through its stored location, the managed library below
  // through the flag of its entry. Both come before the dialog is made, as the checks that follow
  // read the lists it is built with.
  UseLibraryLocation(true, Local(QStringLiteral("alpha")));
  Managed(QStringLiteral("cloud"), false);
  Managed(QStringLiteral("inuse"), false)->inUse = true;
  cManageLibrariesDialog manager;
  EXPECT_EQ(manager.windowTitle(), QStringLiteral("Library Manager"));
  EXPECT_EQ(manager.parentWidget(), nullptr);
  EXPECT_EQ(manager.GetOkButton(), nullptr);
  EXPECT_EQ(manager.GetCancelButton(), nullptr);
  EXPECT_EQ(TabTitles(manager), (QStringList{QStringLiteral("In Use"), QStringLiteral("Available")}));
  EXPECT_EQ(manager.GetTabWidget()->tabText(manager.GetTabWidget()->currentIndex()), QStringLiteral("In Use"));
  // Without a design the tab is missing, but its tree still exists and is empty, so GetTreeOfTab
  // can be called for each kind.
  EXPECT_EQ(manager.GetTreeOfTab(Kind::tkInDesign)->topLevelItemCount(), 0);
  EXPECT_EQ(Names(manager.GetTreeOfTab(Kind::tkInUse)), (QStringList{QStringLiteral("alpha"), QStringLiteral("inuse")}));
  EXPECT_EQ(Names(manager.GetTreeOfTab(Kind::tkAvailable)), (QStringList{QStringLiteral("beta"), QStringLiteral("cloud")}));
  EXPECT_TRUE(manager.GetDeleteButton()->isHidden());
  EXPECT_EQ(manager.GetToggleButton()->text(), QStringLiteral("Remove"));
  // Nothing is selected yet: the button has the text of its tab but is disabled.
  EXPECT_FALSE(manager.GetToggleButton()->isEnabled());

  // A managed library that is not downloaded: the download icon, its folder, no version.
  QTreeWidgetItem* cloud = Row(manager.GetTreeOfTab(Kind::tkAvailable), QStringLiteral("cloud"));
  ASSERT_NE(cloud, nullptr);
  EXPECT_EQ(cloud->text(3), QStringLiteral("Team"));
  EXPECT_FALSE(cloud->icon(0).isNull());
  EXPECT_FALSE(cloud->icon(3).isNull());
  EXPECT_TRUE(Row(manager.GetTreeOfTab(Kind::tkAvailable), QStringLiteral("beta"))->icon(0).isNull());

  // The texts follow the selection of the tab at once.
  QTreeWidget* available = ShowTab(manager, QStringLiteral("Available"));
  EXPECT_FALSE(manager.GetDeleteButton()->isHidden());
  Select(available, {QStringLiteral("beta"), QStringLiteral("cloud")});
  // The number appears from two rows on; a single row gives plain "Use", as the next selection
  // shows. Edit needs exactly one row, so it is off here whatever the rows are.
  EXPECT_EQ(manager.GetToggleButton()->text(), QStringLiteral("Use (2)"));
  EXPECT_TRUE(manager.GetToggleButton()->isEnabled());
  EXPECT_FALSE(manager.GetEditButton()->isEnabled());
  Select(available, {QStringLiteral("cloud")});
  EXPECT_EQ(manager.GetToggleButton()->text(), QStringLiteral("Use"));
  EXPECT_FALSE(manager.GetEditButton()->isEnabled()) << "not downloaded";
  QTreeWidget* inUse = ShowTab(manager, QStringLiteral("In Use"));
  EXPECT_TRUE(manager.GetDeleteButton()->isHidden());
  Select(inUse, {QStringLiteral("alpha")});
  EXPECT_EQ(manager.GetToggleButton()->text(), QStringLiteral("Remove"));
  EXPECT_TRUE(manager.GetEditButton()->isEnabled());
  Select(inUse, {QStringLiteral("alpha"), QStringLiteral("inuse")});
  EXPECT_EQ(manager.GetToggleButton()->text(), QStringLiteral("Remove (2)"));
  EXPECT_FALSE(manager.GetEditButton()->isEnabled());
  // In this tab Edit goes for one row, downloaded or not.
  Select(inUse, {QStringLiteral("inuse")});
  EXPECT_TRUE(manager.GetEditButton()->isEnabled());
}

TEST_F(LibraryManager, OnlyLocalLibrariesHidesTheManagedOnesNotDownloadedAndIsStored)
{
  fake.reset();
  Managed(QStringLiteral("cloud"), false);
  Managed(QStringLiteral("copy"), true);
  cManageLibrariesDialog manager;
  QTreeWidget* available = manager.GetTreeOfTab(Kind::tkAvailable);
  // Ticking the box acts and stores at once, without a button to confirm. Rows are hidden, not
  // removed, so Row still finds "cloud" while the filter is on. A managed library with a
  // downloaded copy counts as local and stays visible.
  manager.GetOnlyLocalBox()->setChecked(true);
  EXPECT_TRUE(Row(available, QStringLiteral("cloud"))->isHidden());
  EXPECT_FALSE(Row(available, QStringLiteral("copy"))->isHidden());
  EXPECT_FALSE(Row(available, QStringLiteral("beta"))->isHidden());
  EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Option.OnlyShowLocalLibraries")), QStringLiteral("1"));
  manager.GetOnlyLocalBox()->setChecked(false);
  EXPECT_FALSE(Row(available, QStringLiteral("cloud"))->isHidden());
  EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Option.OnlyShowLocalLibraries")), QStringLiteral("0"));
}

TEST_F(LibraryManager, TheInDesignTabListsTheSchematicsLibrariesAndTheLinksSelectRows)
{
  fake.reset();
  WriteFile(Folder() + QStringLiteral("/rcl.lbr"), LibraryBytes());
  OpenDesign();
  // The table is rebuilt because rcl.lbr was written after SetUp. The reset is a step of its own
  // for a reason: a plain assignment would construct the new scope while the old one still exists,
  // and the old one would end after the new one had begun.
  table.reset();
  table = std::make_unique<tLibraryTableScope>();
  UseLibraryLocation(false, cLibraryUniqueIdentifier());
  // Each of the three stands for one case: "fresh" has a copy with an update waiting, "missing"
  // has no copy, and "boardonly" is embedded in the board alone. As the tab lists the libraries of
  // the schematic, the last one must not show up there.
  cLbrTocLibrary* fresh = Managed(QStringLiteral("fresh"), true, true);
  cLbrTocLibrary* missing = Managed(QStringLiteral("missing"), false);
  cLbrTocLibrary* boardOnly = Managed(QStringLiteral("boardonly"), true);
  Embed(schematic, RefOf(fresh));
  Embed(schematic, RefOf(missing));
  Embed(board, RefOf(boardOnly));

  struct tCase {
    bool downloads;
    bool updates;
    QStringList selected;
  };
  // The first flag selects "missing" and also rcl, although the file of rcl lies in the library
  // folder; the second selects "fresh" alone. Both flags together give the union of the two. The
  // row lib@2 is selected in none of the four cases, as there is no library behind it.
  const tCase cases[] = {
    {false, false, {}},
    {true, false, {QStringLiteral("missing"), QStringLiteral("rcl")}},
    {false, true, {QStringLiteral("fresh")}},
    {true, true, {QStringLiteral("fresh"), QStringLiteral("missing"), QStringLiteral("rcl")}},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.selected.join(QLatin1Char(',')).toStdString());
    // The flags go in through the constructor only, so each case needs a dialog of its own.
    cManageLibrariesDialog manager(c.downloads, c.updates);
    EXPECT_EQ(TabTitles(manager),
              (QStringList{QStringLiteral("In Design"), QStringLiteral("In Use"), QStringLiteral("Available")}));
    QTreeWidget* design = manager.GetTreeOfTab(Kind::tkInDesign);
    EXPECT_EQ(Names(design), (QStringList{QStringLiteral("fresh"), QStringLiteral("lib@2"), QStringLiteral("missing"),
                                          QStringLiteral("rcl")}));
    EXPECT_EQ(SelectedNames(design), c.selected);
    // The unknown library: a warning row that refers to no library.
    QTreeWidgetItem* unknown = Row(design, QStringLiteral("lib@2"));
    ASSERT_NE(unknown, nullptr);
    EXPECT_EQ(unknown->toolTip(0), QStringLiteral("Library unavailable"));
    EXPECT_FALSE(unknown->icon(0).isNull());
    // The class of the row is what sets a library's row apart from a warning row; later tests use
    // the same cast to see a row change from one to the other.
    EXPECT_EQ(dynamic_cast<cDeviceListItemLibraryWithIcons*>(unknown), nullptr);
  }

  // With the unavailable row in the selection neither Use nor Update can go.
  cManageLibrariesDialog manager(false, false);
  ShowTab(manager, QStringLiteral("In Design"));
  QTreeWidget* design = manager.GetTreeOfTab(Kind::tkInDesign);
  // "fresh" fits all three actions at once: it is out of use, has an update waiting and has a copy
  // that can be edited. This shows that the second row alone switches the buttons off below.
  Select(design, {QStringLiteral("fresh")});
  EXPECT_TRUE(manager.GetToggleButton()->isEnabled());
  EXPECT_TRUE(manager.GetUpdateButton()->isEnabled());
  EXPECT_TRUE(manager.GetEditButton()->isEnabled());
  Select(design, {QStringLiteral("fresh"), QStringLiteral("lib@2")});
  EXPECT_FALSE(manager.GetToggleButton()->isEnabled());
  EXPECT_FALSE(manager.GetUpdateButton()->isEnabled());
  EXPECT_FALSE(manager.GetEditButton()->isEnabled());
  SaveScreenshot(&manager, QStringLiteral("library_manager_in_design"));
  ShowTab(manager, QStringLiteral("Available"));
  SaveScreenshot(&manager, QStringLiteral("library_manager_available"));

  // Use from the design's list puts the library in use and moves its Available row.
  ShowTab(manager, QStringLiteral("In Design"));
  Select(design, {QStringLiteral("rcl")});
  manager.GetToggleButton()->click();
  EXPECT_EQ(Status(manager), QStringLiteral("Moved <i>rcl</i> to <b>In Use</b>"));
  EXPECT_NE(Row(manager.GetTreeOfTab(Kind::tkInUse), QStringLiteral("rcl")), nullptr);
  // A library is on exactly one of In Use and Available, so the row has to leave one as it enters
  // the other. In Design is independent of that and keeps its row.
  EXPECT_EQ(Row(manager.GetTreeOfTab(Kind::tkAvailable), QStringLiteral("rcl")), nullptr);
  EXPECT_NE(Row(design, QStringLiteral("rcl")), nullptr) << "the design still uses it";
  EXPECT_TRUE(IsLibraryInUse(Local(QStringLiteral("rcl"))));
}

TEST_F(LibraryManager, UseMovesLocalsAtOnceAndChainsTheDownloads)
{
  cLbrTocLibrary* first = Managed(QStringLiteral("m1"), false);
  cLbrTocLibrary* second = Managed(QStringLiteral("m2"), false);
  Serve(first);
  Serve(second);
  // Long enough to see the second download's status.
  fake->SetDelay(MetadataPath(second), 400);
  cManageLibrariesDialog manager;
  QTreeWidget* available = ShowTab(manager, QStringLiteral("Available"));
  QTreeWidget* inUse = manager.GetTreeOfTab(Kind::tkInUse);
  Select(available, {QStringLiteral("alpha"), QStringLiteral("beta"), QStringLiteral("m1"), QStringLiteral("m2")});
  EXPECT_EQ(manager.GetToggleButton()->text(), QStringLiteral("Use (4)"));
  manager.GetToggleButton()->click();
  // Checked before any event is processed: the local libraries have moved within the click itself,
  // while the managed ones still wait for the service.
  EXPECT_EQ(Names(inUse), (QStringList{QStringLiteral("alpha"), QStringLiteral("beta")}));
  EXPECT_TRUE(IsLibraryInUse(Local(QStringLiteral("alpha"))));
  EXPECT_EQ(Status(manager), QStringLiteral("Downloading <i>m1</i>..."));

  // The wait ends when the row of m1 appears. The checks after it rely on the order of the chain:
  // m1 is moved as soon as its own download is done, and m2 is started then, not together with m1.
  // The delay on m2 keeps this state long enough to be seen.
  ASSERT_TRUE(ProcessEventsUntil([&] { return Row(inUse, QStringLiteral("m1")); }));
  EXPECT_EQ(Status(manager), QStringLiteral("Downloading <i>m2</i>..."));
  EXPECT_TRUE(first->IsDownloaded());
  EXPECT_FALSE(second->IsDownloaded());
  ASSERT_TRUE(ProcessEventsUntil([&] { return Row(inUse, QStringLiteral("m2")); }));
  // The count covers the whole action, the two local libraries and the two downloads, and not just
  // the last step.
  EXPECT_EQ(Status(manager), QStringLiteral("Moved 4 libraries to <b>In Use</b>"));
  EXPECT_TRUE(second->IsDownloaded());
  EXPECT_TRUE(second->inUse);
  EXPECT_EQ(Names(available), QStringList());
  EXPECT_TRUE(Row(inUse, QStringLiteral("m2"))->icon(0).isNull()) << "downloaded, no update";
}

TEST_F(LibraryManager, AChainStopsAtAFailureAndRetryGoesOnOnceOnly)
{
  cLbrTocLibrary* first = Managed(QStringLiteral("m1"), false);
  cLbrTocLibrary* second = Managed(QStringLiteral("m2"), false);
  cLbrTocLibrary* third = Managed(QStringLiteral("m3"), false);
  for (cLbrTocLibrary* entry : {first, second, third})
    Serve(entry);
  // The second of three fails, so that there is one library before the failure and one behind it.
  // A status of 0 takes the failure away again further down.
  fake->SetFailure(MetadataPath(second), 500);
  cManageLibrariesDialog manager;
  QTreeWidget* available = ShowTab(manager, QStringLiteral("Available"));
  QTreeWidget* inUse = manager.GetTreeOfTab(Kind::tkInUse);
  Select(available, {QStringLiteral("m1"), QStringLiteral("m2"), QStringLiteral("m3")});
  manager.GetToggleButton()->click();
  ASSERT_TRUE(ProcessEventsUntil([&] { return Status(manager).startsWith(QLatin1String("Error downloading library: ")); }));
  EXPECT_TRUE(Status(manager).endsWith(QLatin1String(" <a href=\"#retry_library_download\">Retry</a>")));
  EXPECT_EQ(Names(inUse), QStringList{QStringLiteral("m1")});
  // That something does not happen can only be checked after giving it time to happen, so events
  // run for a while before the requests for m3 are counted.
  RunPast(100);
  EXPECT_EQ(fake->CountRequests(MetadataPath(third)), 0) << "the rest of the chain waits";
  EXPECT_FALSE(third->IsDownloaded());
  // The failed transaction is kept for the Retry link, which takes up the chain from it.
  EXPECT_NE(manager.GetFailedTransaction(), nullptr);

  fake->SetFailure(MetadataPath(second), 0);
  // Emitting the signal stands for a click on the link in the status line. The chain goes on at
  // m2, the library that failed; m1 is in use already but still counts in the final "Moved 3
  // libraries".
  emit manager.GetStatusLabel()->linkActivated(QStringLiteral("#retry_library_download"));
  EXPECT_EQ(Status(manager), QStringLiteral("Downloading <i>m2</i>..."));
  ASSERT_TRUE(ProcessEventsUntil([&] { return Row(inUse, QStringLiteral("m3")); }));
  EXPECT_EQ(Status(manager), QStringLiteral("Moved 3 libraries to <b>In Use</b>"));
  EXPECT_EQ(Names(inUse), (QStringList{QStringLiteral("m1"), QStringLiteral("m2"), QStringLiteral("m3")}));

  // The retried transaction is done with and deleted: a second Retry starts nothing.
  ASSERT_TRUE(ProcessEventsUntil([&] { return manager.GetFailedTransaction() == nullptr; }));
  // Lets requests that are still under way finish, so that they are not counted as started by the
  // second Retry.
  RunPast(50);
  const int requests = fake->Requests().size();
  emit manager.GetStatusLabel()->linkActivated(QStringLiteral("#retry_library_download"));
  RunPast(100);
  EXPECT_EQ(fake->Requests().size(), requests);
  EXPECT_EQ(Status(manager), QStringLiteral("Moved 3 libraries to <b>In Use</b>"));
}

TEST_F(LibraryManager, RemoveMovesTheRowsBackAndNamesThem)
{
  fake.reset();
  UseLibraryLocation(true, Local(QStringLiteral("alpha")));
  UseLibraryLocation(true, Local(QStringLiteral("beta")));
  cManageLibrariesDialog manager;
  QTreeWidget* inUse = ShowTab(manager, QStringLiteral("In Use"));
  Select(inUse, {QStringLiteral("alpha"), QStringLiteral("beta")});
  EXPECT_EQ(manager.GetToggleButton()->text(), QStringLiteral("Remove (2)"));
  manager.GetToggleButton()->click();
  // Up to two libraries are named in the status line; from three on only their number is given,
  // see JoinLibraryNames.
  EXPECT_EQ(Status(manager), QStringLiteral("Removed <i>alpha</i> and <i>beta</i> from <b>In Use</b>"));
  EXPECT_EQ(Names(inUse), QStringList());
  EXPECT_EQ(Names(manager.GetTreeOfTab(Kind::tkAvailable)), (QStringList{QStringLiteral("alpha"), QStringLiteral("beta")}));
  EXPECT_TRUE(GetLibrariesInUse().isEmpty());
}

TEST_F(LibraryManager, BrowseAddsTheNewFilesAndCountsTheKnownOnes)
{
  fake.reset();
  const QString outside = dir.filePath(QStringLiteral("elsewhere"));
  QDir().mkpath(outside);
  for (const char* name : {"gamma", "delta"})
    WriteFile(outside + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".lbr"), LibraryBytes());
  // One file that the table knows already and two new ones: this gives "Added 2 libraries (and 1
  // duplicates found)".
  const QStringList chosen{Local(QStringLiteral("alpha")).GetFilePath(), outside + QStringLiteral("/gamma.lbr"),
                           outside + QStringLiteral("/delta.lbr")};
  // The hook stands in for the file dialog, which would otherwise wait for a user. It is put back
  // at the end of the test because it applies to every file dialog of the process and refers to a
  // local variable of this test.
  const cFileDialogContextHook previous = SetFileDialogContextHook([&](const FileDialogContext&) { return chosen; });
  for (const char* tab : {"Available", "In Use"}) {
    SCOPED_TRACE(tab);
    // Each tab starts from a fresh table. Otherwise gamma and delta, added in the first pass,
    // would be known in the second, and the count of duplicates would change.
    table.reset();
    table = std::make_unique<tLibraryTableScope>();
    UseLibraryLocation(false, cLibraryUniqueIdentifier());
    cManageLibrariesDialog manager;
    QTreeWidget* tree = ShowTab(manager, QLatin1String(tab));
    manager.GetBrowseButton(cManageLibrariesDialog::GetTabKind(QLatin1String(tab)))->click();
    EXPECT_EQ(Status(manager), QStringLiteral("Added 2 libraries (and 1 duplicates found)."));
    EXPECT_EQ(SelectedNames(tree), (QStringList{QStringLiteral("delta"), QStringLiteral("gamma")}));
    const bool inUse = QLatin1String(tab) == QLatin1String("In Use");
    // The tab decides what becomes of the new files: they go into use only when Browse was pressed
    // on In Use. The known file alpha is neither selected nor put in use on either tab.
    EXPECT_EQ(IsLibraryInUse(cLibraryUniqueIdentifier(outside + QStringLiteral("/gamma.lbr"))), inUse);
    EXPECT_FALSE(IsLibraryInUse(Local(QStringLiteral("alpha"))));
  }
  SetFileDialogContextHook(previous);
}

// A project's library made in an earlier run lies in no library folder: the manager
// offers it on Available all the same, and Browse... of the design's page, which
// opens in the project's folder, puts it in use.
TEST_F(LibraryManager, AProjectsLibraryIsAvailableAndBrowseOnTheDesignsPageUsesIt)
{
  const tApplicationSheet sheet;
  fake.reset();
  const QString project = dir.filePath(QStringLiteral("project"));
  ASSERT_TRUE(QDir().mkpath(project));
  WriteFile(project + QStringLiteral("/mylib.lbr"), LibraryBytes());
  WriteFile(project + QStringLiteral("/kelvo.epf"), "[Kelvo]\n");
  const cScopedSetting projectDir{QStringLiteral("Project.Dir"), project};
  {
    cManageLibrariesDialog manager;
    EXPECT_EQ(Names(manager.GetTreeOfTab(Kind::tkAvailable)),
              (QStringList{QStringLiteral("alpha"), QStringLiteral("beta"), QStringLiteral("mylib")}));
    EXPECT_EQ(Names(manager.GetTreeOfTab(Kind::tkInUse)), QStringList());
    EXPECT_FALSE(IsLibraryFileInUse(project + QStringLiteral("/mylib.lbr"))) << "offered, not put in use";
  }
  OpenDesign();
  // The design uses the project's library by name: its row is the library's own, not
  // one of an unavailable library.
  Embed(schematic, cLibraryRef(QStringLiteral("mylib"), QString()));
  QString openedIn;
  const QStringList chosen{project + QStringLiteral("/mylib.lbr")};
  // Besides giving the answer, this hook records the folder the dialog was to open in, which is
  // one of the things tested.
  const cFileDialogContextHook previous = SetFileDialogContextHook([&](const FileDialogContext& context) {
    openedIn = context.directory;
    return chosen;
  });
  cManageLibrariesDialog manager;
  ASSERT_TRUE(TabTitles(manager).contains(QStringLiteral("In Design")));
  ShowTab(manager, QStringLiteral("In Design"));
  QTreeWidgetItem* designRow = Row(manager.GetTreeOfTab(Kind::tkInDesign), QStringLiteral("mylib"));
  ASSERT_NE(designRow, nullptr);
  EXPECT_NE(dynamic_cast<cDeviceListItemLibraryWithIcons*>(designRow), nullptr);
  EXPECT_NE(designRow->toolTip(0), QStringLiteral("Library unavailable"));
  QPushButton* browse = manager.GetBrowseButton(Kind::tkInDesign);
  ASSERT_NE(browse, nullptr);
  EXPECT_TRUE(browse->isEnabled());
  browse->click();
  SetFileDialogContextHook(previous);
  // Both paths are normalised, so that a different spelling of the same folder, such as a trailing
  // slash, does not fail the test.
  EXPECT_EQ(QDir::cleanPath(openedIn), QDir::cleanPath(project));
  // The library is listed on Available already and still counts as added, not as a duplicate,
  // unlike alpha from the library folder in the Browse test above.
  EXPECT_EQ(Status(manager), QStringLiteral("Added 1 libraries (and 0 duplicates found)."));
  EXPECT_TRUE(IsLibraryFileInUse(project + QStringLiteral("/mylib.lbr")));
  EXPECT_NE(Row(manager.GetTreeOfTab(Kind::tkInUse), QStringLiteral("mylib")), nullptr);
  EXPECT_EQ(Row(manager.GetTreeOfTab(Kind::tkAvailable), QStringLiteral("mylib")), nullptr);
  SaveScreenshot(&manager, QStringLiteral("library_manager_project_library"));
}

TEST_F(LibraryManager, ALibraryWithLocalEditsIsAskedAboutAloneAndSkippedWithOthers)
{
  // The user's own folder: its libraries open for editing in place.
  const tManagedFolderRights owner(9, true);
  cLbrTocLibrary* edited = Managed(QStringLiteral("edited"), true, true, true);
  cLbrTocLibrary* plain = Managed(QStringLiteral("plain"), true, true);
  // Only "plain" is served. The library with local edits must not be downloaded in this test,
  // neither alone nor together with the other.
  Serve(plain);
  UseLibraryLocation(true, edited->location);
  UseLibraryLocation(true, plain->location);
  {
    cManageLibrariesDialog manager;
    // The dialog is shown so that isVisible() being false afterwards means that it was closed, and
    // not that it had never been open.
    manager.show();
    QTreeWidget* inUse = ShowTab(manager, QStringLiteral("In Use"));
    EXPECT_EQ(Row(inUse, QStringLiteral("edited"))->text(2), QStringLiteral("2 + Edits"));
    Select(inUse, {QStringLiteral("edited")});
    cModalDriver driver;
    QString title;
    // The answer is queued before the click because the dialog is modal: click() returns only
    // after it has been closed.
    driver.Queue([&title](QWidget* dialog) {
      title = dialog->windowTitle();
      SaveScreenshot(dialog, QStringLiteral("library_manager_local_changes"));
      ClickButton(dialog, QStringLiteral("Edit"));
    });
    manager.GetUpdateButton()->click();
    EXPECT_EQ(driver.Handled(), 1);
    EXPECT_EQ(title, QStringLiteral("Library with local changes"));
    EXPECT_FALSE(manager.isVisible()) << "the manager closes for the editor";
    EXPECT_NE(FindWindowForFile(edited->GetLocalPath(), false), nullptr);
    EXPECT_EQ(fake->Requests().filter(QStringLiteral("/export")).size(), 0) << "nothing downloaded";
  }
  // Edit has opened an editor window, which is closed before the second half. The settings store
  // is then pointed back to the test's own file, so that the records stay there.
  CloseEditorWindowsAndPanel();
  KeepOwnLibrarySettings();

  cManageLibrariesDialog manager;
  QTreeWidget* inUse = ShowTab(manager, QStringLiteral("In Use"));
  Select(inUse, {QStringLiteral("edited"), QStringLiteral("plain")});
  EXPECT_EQ(manager.GetUpdateButton()->text(), QStringLiteral("Update (2)"));
  cMessageAnswers answers;
  // With several rows selected, the edited library is named in one message and left out, and the
  // update goes on with the others. That is why the button says "Update (2)" while the status line
  // names only "plain".
  manager.GetUpdateButton()->click();
  ASSERT_EQ(answers.Messages().size(), 1);
  EXPECT_EQ(answers.Messages().first().text,
            QStringLiteral("This library has local changes: <br> <ul><li>edited</li></ul> <br>Please, update it "
                           "individually in order to fix possible update conflicts."));
  EXPECT_EQ(Status(manager), QStringLiteral("Updating <i>plain</i>..."));
  ASSERT_TRUE(ProcessEventsUntil([&] { return Status(manager) == QLatin1String("Updated <i>plain</i>"); }));
  // 3 is the version that Serve offers by default; the edited library stays at the 2 it was
  // installed with.
  EXPECT_EQ(plain->location.number, 3);
  EXPECT_EQ(edited->location.number, 2);
  EXPECT_EQ(fake->CountRequests(MetadataPath(edited) + QStringLiteral("/export")), 0);
}

TEST_F(LibraryManager, DeletingALibraryTheDesignUsesNeedsYes)
{
  cLbrTocLibrary* used = OpenDesignUsing(QStringLiteral("used"));
  ASSERT_NE(used, nullptr);
  cManageLibrariesDialog manager;
  QTreeWidget* available = ShowTab(manager, QStringLiteral("Available"));
  Select(available, {QStringLiteral("used")});
  EXPECT_TRUE(manager.GetDeleteButton()->isEnabled());
  cMessageAnswers answers;
  answers.Answer(mbNo);
  // Nothing is queued here. For the first click the driver serves as a counter: zero handled
  // dialogs means that No ended the action before the deletion dialog.
  cModalDriver driver;
  manager.GetDeleteButton()->click();
  ASSERT_EQ(answers.Messages().size(), 1);
  EXPECT_EQ(answers.Messages().first().text,
            QStringLiteral("The following libraries are used in the current design:\n\n used\n\nAre you sure you want to "
                           "delete them? Parts from the libraries will remain in your design."));
  EXPECT_EQ(driver.Handled(), 0) << "no deletion dialog";
  EXPECT_TRUE(used->IsDownloaded());
  EXPECT_TRUE(QFileInfo::exists(used->GetLocalPath()));
  // After No the selection is kept, so the user can go on from the same rows.
  EXPECT_EQ(SelectedNames(available), QStringList{QStringLiteral("used")});

  // Yes goes on to the deletion dialog; afterwards nothing stays selected.
  answers.Answer(mbYes);
  QString shown;
  driver.Queue([&shown](QWidget* dialog) {
    shown = QString::fromLatin1(dialog->metaObject()->className());
    // The deletion dialog is itself cancelled, so no library is deleted. The selection is cleared
    // nevertheless, and with nothing selected the Delete button goes off.
    qobject_cast<QDialog*>(dialog)->reject();
  });
  manager.GetDeleteButton()->click();
  EXPECT_EQ(driver.Handled(), 1);
  EXPECT_EQ(shown, QStringLiteral("cDeleteManagedLibraryDialog"));
  EXPECT_TRUE(available->selectedItems().isEmpty());
  EXPECT_FALSE(manager.GetDeleteButton()->isEnabled());
}

TEST_F(LibraryManager, DeleteCountsEveryLibraryTheActionTakes)
{
  cLbrTocLibrary* ownCopy = Managed(QStringLiteral("owncopy"), true);
  cLbrTocLibrary* ownOnline = Managed(QStringLiteral("ownonline"), false);
  Managed(QStringLiteral("othercopy"), true);
  Managed(QStringLiteral("otheronline"), false);
  // Managed gives each library the owner "someone"; two of them are handed to the signed-in user
  // here, before the dialog is made.
  ownCopy->ownerId = cWebAPI::GetSignedInUserId();
  ownOnline->ownerId = cWebAPI::GetSignedInUserId();
  cManageLibrariesDialog manager;
  QTreeWidget* available = ShowTab(manager, QStringLiteral("Available"));
  struct tCase {
    QStringList rows;
    const char* text;
    bool enabled;
  };
  // A row counts if it is managed and either has a copy on disk or belongs to the signed-in user.
  // First case: all three count, hence 3. Second: only "owncopy" counts, and one is shown without
  // a number. Third: none counts, so the text is the same but the button is off.
  const tCase cases[] = {
    {{QStringLiteral("owncopy"), QStringLiteral("ownonline"), QStringLiteral("othercopy")}, "Delete (3)", true},
    {{QStringLiteral("owncopy"), QStringLiteral("otheronline"), QStringLiteral("alpha")}, "Delete", true},
    {{QStringLiteral("otheronline"), QStringLiteral("alpha")}, "Delete", false},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.text);
    Select(available, c.rows);
    EXPECT_EQ(manager.GetDeleteButton()->text(), QLatin1String(c.text));
    EXPECT_EQ(manager.GetDeleteButton()->isEnabled(), c.enabled);
  }
}

TEST_F(LibraryManager, OfflineTheBundledButtonsFollowTheInstalledMark)
{
  fake.reset();
  ASSERT_FALSE(LibraryService::IsSignedInAndOnline());
  for (const bool installed : {false, true}) {
    SCOPED_TRACE(installed);
    // The name of the setting ends in the program's version, so the installed mark holds for one
    // version only. The scope puts the old value back after each pass.
    cScopedSetting mark(QStringLiteral("Lbr.ManagedCacheInstalled.") + GetVersionString(),
                        installed ? QStringLiteral("1") : QStringLiteral("0"));
    cManageLibrariesDialog manager;
    // Both buttons stay off until the library list has been loaded or found to be unreachable;
    // only then does the mark decide which one goes on.
    EXPECT_FALSE(manager.GetInstallBundledButton()->isEnabled());
    EXPECT_FALSE(manager.GetDeleteBundledButton()->isEnabled());
    // The method is called by name through Qt's meta-object system. Dialog and test share a
    // thread, so the call runs directly and its result can be checked on the next line.
    QMetaObject::invokeMethod(&manager, "LoadLibraryList");
    EXPECT_EQ(Status(manager), QStringLiteral("Working offline"));
    EXPECT_EQ(manager.GetInstallBundledButton()->isEnabled(), !installed);
    EXPECT_EQ(manager.GetDeleteBundledButton()->isEnabled(), installed);
    EXPECT_EQ(fake, nullptr);
  }
}

TEST_F(LibraryManager, OnlineTheListIsLoadedAndAFailureOffersReload)
{
  fake->SetFailure(QStringLiteral("/content/libraries"), 503);
  cManageLibrariesDialog manager;
  QMetaObject::invokeMethod(&manager, "LoadLibraryList");
  EXPECT_EQ(Status(manager), QStringLiteral("Fetching library updates..."));
  ASSERT_TRUE(ProcessEventsUntil([&] { return Status(manager).startsWith(QLatin1String("Error updating libraries: ")); }));
  EXPECT_TRUE(Status(manager).endsWith(QLatin1String(". <a href=\"#reload_library_list\">Reload</a>")));
  // A failed request leaves the local libraries listed as before.
  EXPECT_EQ(Names(manager.GetTreeOfTab(Kind::tkAvailable)), (QStringList{QStringLiteral("alpha"), QStringLiteral("beta")}));

  fake->SetFailure(QStringLiteral("/content/libraries"), 0);
  // A complete answer with no libraries in it, which is enough for the loading to end well.
  fake->SetLibraryListPage(0, QJsonDocument(QJsonObject{{QStringLiteral("results"), QJsonArray()},
                                                      {QStringLiteral("start"), 0},
                                                      {QStringLiteral("rows"), 25},
                                                      {QStringLiteral("numberOfResults"), 0}})
                                 .toJson());
  emit manager.GetStatusLabel()->linkActivated(QStringLiteral("#reload_library_list"));
  ASSERT_TRUE(ProcessEventsUntil([&] { return Status(manager) == QLatin1String("Done loading libraries"); }));
  // Exactly one of the two is on. Which one depends on the installed mark, and this test does not
  // set it, so only the difference is checked.
  EXPECT_NE(manager.GetInstallBundledButton()->isEnabled(), manager.GetDeleteBundledButton()->isEnabled());
}

TEST_F(LibraryManager, TheWindowStaysResponsiveWhileADownloadIsHeld)
{
  cLbrTocLibrary* held = Managed(QStringLiteral("held"), false);
  Serve(held);
  // The fake keeps back its answers until Release(), which freezes the download at a known point
  // for the checks in between.
  fake->HoldAll(true);
  cManageLibrariesDialog manager;
  manager.show();
  QTreeWidget* available = ShowTab(manager, QStringLiteral("Available"));
  Select(available, {QStringLiteral("held")});
  manager.GetToggleButton()->click();
  ASSERT_TRUE(ProcessEventsUntil([&] { return fake->HeldCount() == 1; }));
  // A change of the entry is announced in the middle of its own download. The dialog has to take
  // this without losing the running transaction, which the status text and the final move confirm.
  emit held->OnLibraryUpdated();
  bool ticked = false;
  // The timer fires only if the event loop runs, so it shows that the waiting download does not
  // block the thread of the window.
  QTimer::singleShot(20, [&ticked] { ticked = true; });
  EXPECT_TRUE(ProcessEventsUntil([&] { return ticked; }));
  QTreeWidget* inUse = ShowTab(manager, QStringLiteral("In Use"));
  EXPECT_EQ(manager.GetToggleButton()->text(), QStringLiteral("Remove"));
  EXPECT_EQ(Status(manager), QStringLiteral("Downloading <i>held</i>..."));
  SaveScreenshot(&manager, QStringLiteral("library_manager_downloading"));
  fake->Release();
  ASSERT_TRUE(ProcessEventsUntil([&] { return Row(inUse, QStringLiteral("held")); }));
  EXPECT_EQ(Status(manager), QStringLiteral("Moved <i>held</i> to <b>In Use</b>"));
  // The row left the Available tree, whose selection changed behind the In Use tab:
  // the buttons still speak for the tab that is shown.
  EXPECT_EQ(manager.GetToggleButton()->text(), QStringLiteral("Remove"));
  EXPECT_TRUE(manager.GetDeleteButton()->isHidden());
  SaveScreenshot(&manager, QStringLiteral("library_manager_in_use"));
}

TEST_F(LibraryManager, AFailedBundledInstallationAsksToRetryAndNoMarksItInstalled)
{
  fake.reset();
  QTemporaryDir cache;
  // The cache folder is a global setting. It is set back at the end of the test, as the temporary
  // folder vanishes with its variable.
  SetLibraryCacheDirectory(cache.path());
  cScopedSetting mark(QStringLiteral("Lbr.ManagedCacheInstalled.") + GetVersionString(), QStringLiteral("0"));
  cScopedSetting automatic{"Lbr.ManagedInstallAutomatically", "0"};
  cScopedEnvironment production{"KELVODEVENVIRONMENT", QString()};
  QJsonArray entries;
  // The order of the names matters: "blocked" is made last so that settings.urns.last() is its URN
  // when its file is barred below, and first() is that of "bundled" in the checks after the
  // removal.
  for (const char* name : {"bundled", "blocked"}) {
    const QString urn = settings.Urn(QLatin1String(name));
    WriteFile(cache.filePath(QLatin1String(name) + QStringLiteral(".lbr")), LibraryBytes());
    entries.append(QJsonObject{{QStringLiteral("id"), urn.mid(23)},
                               {QStringLiteral("name"), QLatin1String(name)},
                               {QStringLiteral("author"), QStringLiteral("Ada")},
                               {QStringLiteral("hub_id"), 11},
                               {QStringLiteral("hub_name"), QStringLiteral("Bundled")},
                               {QStringLiteral("version"), 1}});
  }
  WriteFile(cache.filePath(QStringLiteral("libraries.json")), QJsonDocument(entries).toJson());
  // A folder where the second library file belongs.
  ASSERT_TRUE(QDir().mkpath(GetManagedLibraryDirectory() + QLatin1Char('/') + UrnToFolderName(settings.urns.last()) +
                            QStringLiteral("/blocked.lbr")));
  cManageLibrariesDialog manager;
  ShowTab(manager, QStringLiteral("Available"));
  struct tCase {
    int answer;
    bool installed;
  };
  // Cancel comes first because it leaves the mark as it was, at 0; No sets it and has to be the
  // last. Each pass answers two questions: Yes starts a second attempt, which fails in the same
  // way and asks again. Hence two messages per pass.
  for (const tCase c : {tCase{mbCancel, false}, tCase{mbNo, true}}) {
    SCOPED_TRACE(c.answer);
    cMessageAnswers answers;
    answers.Answer(mbYes);  // once more
    answers.Answer(c.answer);
    QMetaObject::invokeMethod(&manager, "InstallBundledLibraries");
    ASSERT_EQ(answers.Messages().size(), 2);
    EXPECT_EQ(answers.Messages().last().text, QStringLiteral("One or more libraries failed to install. Would you "
                                                             "like to try downloading them again?"));
    EXPECT_EQ(Status(manager), QString());
    EXPECT_EQ(IsLibraryCacheInstalled(), c.installed);
    EXPECT_EQ(manager.GetDeleteBundledButton()->isEnabled(), c.installed);
    EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Lbr.ManagedInstallAutomatically")), QStringLiteral("0"));
  }
  // The failure of one library does not undo the other: "bundled" is installed and also in use.
  EXPECT_NE(Row(manager.GetTreeOfTab(Kind::tkInUse), QStringLiteral("bundled")), nullptr);

  QMetaObject::invokeMethod(&manager, "RemoveBundledLibraries");
  EXPECT_EQ(Status(manager), QStringLiteral("Bundled libraries removed."));
  // A negative index means that there is no record of the library any more, so the removal has
  // taken it out of the settings as well as out of the lists.
  EXPECT_LT(FindManagedRecordIndex(settings.urns.first()), 0);
  EXPECT_FALSE(IsLibraryCacheInstalled());
  EXPECT_TRUE(manager.GetInstallBundledButton()->isEnabled());
  EXPECT_FALSE(manager.GetDeleteBundledButton()->isEnabled());
  EXPECT_EQ(Row(manager.GetTreeOfTab(Kind::tkInUse), QStringLiteral("bundled")), nullptr);
  SetLibraryCacheDirectory(QString());
}

TEST_F(LibraryManager, ADoubleClickDownloadsOnlyInTheIconColumn)
{
  cLbrTocLibrary* cloud = Managed(QStringLiteral("cloud"), false);
  cLbrTocLibrary* stale = Managed(QStringLiteral("stale"), true, true);
  Serve(cloud);
  // Version 4 differs from the default 3, so the check at the end shows that the number comes from
  // what the service offered.
  Serve(stale, 4);
  cManageLibrariesDialog manager;
  QTreeWidget* available = ShowTab(manager, QStringLiteral("Available"));
  struct tCase {
    cLbrTocLibrary* entry;
    int column;
    const char* running; // null: nothing starts
    const char* done;
  };
  // The cases build on each other and must keep their order. "cloud" is tried in column 1 while it
  // still lacks its copy, so that the column alone explains why nothing starts. The second try on
  // "stale" comes after its update, when there is nothing left to fetch.
  const tCase cases[] = {
    {cloud, 1, nullptr, nullptr},
    {cloud, 0, "Downloading <i>cloud</i>...", "Downloaded <i>cloud</i>"},
    {stale, 0, "Updating <i>stale</i>...", "Updated <i>stale</i>"},
    {stale, 0, nullptr, nullptr},  // up to date now
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.running ? c.running : "nothing");
    const int requests = fake->Requests().size();
    // Emptied so that the message of the case before cannot pass for one of this case.
    manager.GetStatusLabel()->clear();
    // The signal is emitted directly, with the column as the argument under test. The row is
    // looked up anew for each case, as an earlier download may have changed the list.
    emit available->itemDoubleClicked(Row(available, c.entry->GetName()), c.column);
    if (!c.running) {
      RunPast(50);
      EXPECT_EQ(fake->Requests().size(), requests);
      EXPECT_EQ(Status(manager), QString());
      continue;
    }
    EXPECT_EQ(Status(manager), QLatin1String(c.running));
    ASSERT_TRUE(ProcessEventsUntil([&] { return Status(manager) == QLatin1String(c.done); }));
    EXPECT_TRUE(c.entry->IsDownloaded());
    EXPECT_FALSE(c.entry->inUse) << "a double click does not put it in use";
  }
  EXPECT_EQ(stale->location.number, 4);
  EXPECT_TRUE(Row(available, QStringLiteral("stale"))->icon(0).isNull());
}

TEST_F(LibraryManager, LibrariesTheServiceNoLongerListsAreReportedInOneWarning)
{
  cManageLibrariesDialog manager;
  QMetaObject::invokeMethod(&manager, "LoadLibraryList");
  cModalDriver driver;
  QString title;
  QString text;
  // Queued before the signal is emitted, because the warning is modal and emit returns only after
  // it has been closed.
  driver.Queue([&](QWidget* dialog) {
    title = dialog->windowTitle();
    // The text of all labels is joined, so the checks do not depend on how the dialog spreads its
    // message over them. Finding both names after one handled dialog shows that they share a
    // single warning.
    for (const QLabel* label : dialog->findChildren<QLabel*>())
      text += label->text();
    if (auto* list = qobject_cast<cDialog*>(dialog))
      list->GetOkButton()->click();
  });
  emit cLbrToc::Instance().DownloadLibraryListRemovedUrn({QStringLiteral("gone"), QStringLiteral("lost")});
  EXPECT_EQ(driver.Handled(), 1);
  EXPECT_EQ(title, QStringLiteral("Warning"));
  EXPECT_TRUE(text.contains(QLatin1String("The following libraries were not found on the server: "))) << text.toStdString();
  EXPECT_TRUE(text.contains(QLatin1String("gone")) && text.contains(QLatin1String("lost"))) << text.toStdString();
}

TEST_F(LibraryManager, ALibraryDeletedFromTheServerLeavesAnUnavailableRowInDesignOnly)
{
  cLbrTocLibrary* used = OpenDesignUsing(QStringLiteral("used"));
  ASSERT_NE(used, nullptr);
  cManageLibrariesDialog manager;
  QTreeWidget* available = ShowTab(manager, QStringLiteral("Available"));
  QTreeWidget* design = manager.GetTreeOfTab(Kind::tkInDesign);
  Select(available, {QStringLiteral("used"), QStringLiteral("alpha")});
  // The starting point: the library has an ordinary row in the design. Without this check the cast
  // to null further down would prove no change.
  ASSERT_NE(dynamic_cast<cDeviceListItemLibraryWithIcons*>(Row(design, QStringLiteral("used"))), nullptr);
  QMetaObject::invokeMethod(&manager, "LibraryDeletedFromServer", Q_ARG(cLibraryUniqueIdentifier, used->location));
  EXPECT_EQ(Row(available, QStringLiteral("used")), nullptr);
  EXPECT_NE(Row(available, QStringLiteral("alpha")), nullptr);
  // The row is fetched again, since the change of class means that the old item was replaced by
  // another one, and a pointer to the old one would be of no use.
  QTreeWidgetItem* row = Row(design, QStringLiteral("used"));
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(dynamic_cast<cDeviceListItemLibraryWithIcons*>(row), nullptr);
  EXPECT_EQ(row->toolTip(0), QStringLiteral("Library unavailable"));
  EXPECT_NE(Row(design, QStringLiteral("rcl")), nullptr);
}

TEST_F(LibraryManager, CopyUrnTakesTheManagedRowsUrnOnly)
{
  fake.reset();
  cLbrTocLibrary* cloud = Managed(QStringLiteral("cloud"), false);
  cManageLibrariesDialog manager;
  QTreeWidget* available = ShowTab(manager, QStringLiteral("Available"));
  // A known text is put in first, so that a copy which does nothing can be told from one that
  // writes an empty string.
  QApplication::clipboard()->setText(QStringLiteral("before"));
  // CopyUrn goes by the current row. A local library has no URN to offer, so the clipboard keeps
  // its text.
  available->setCurrentItem(Row(available, QStringLiteral("alpha")));
  manager.CopyUrn();
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("before"));
  available->setCurrentItem(Row(available, QStringLiteral("cloud")));
  manager.CopyUrn();
  EXPECT_EQ(QApplication::clipboard()->text(), cloud->location.GetUrn());
}

TEST(LibraryNames, JoinedForTheStatusLine)
{
  EXPECT_EQ(JoinLibraryNames({}), QString());
  EXPECT_EQ(JoinLibraryNames({QStringLiteral("a")}), QStringLiteral("<i>a</i>"));
  EXPECT_EQ(JoinLibraryNames({QStringLiteral("a"), QStringLiteral("b")}), QStringLiteral("<i>a</i> and <i>b</i>"));
  // From three names on only the number is left, which keeps the status line short. The HTML list
  // below has no such limit; messages use it where each library has to be named.
  EXPECT_EQ(JoinLibraryNames({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}),
            QStringLiteral("3 libraries"));
  EXPECT_EQ(JoinAsHtmlList({QStringLiteral("a"), QStringLiteral("b")}), QStringLiteral("<ul><li>a</li><li>b</li></ul>"));
  EXPECT_EQ(JoinAsHtmlList({}), QStringLiteral("<ul></ul>"));
}

// ---- The library list of UPDATE

class LibraryList : public LibraryManager {};

TEST_F(LibraryList, TheButtonCountsTheRowsAndOnlyAvailableLibrariesAreListed)
{
  fake.reset();
  WriteFile(Folder() + QStringLiteral("/gamma.lbr"), LibraryBytes());
  // As in the tests of the manager, the table is built again so that it takes in gamma.lbr. This
  // comes before the managed libraries are added to it.
  table.reset();
  table = std::make_unique<tLibraryTableScope>();
  Managed(QStringLiteral("cloud"), false);
  Managed(QStringLiteral("copy"), true);
  cListLibrariesDialog dialog(QStringLiteral("Update"));
  QTreeWidget* tree = dialog.GetTree();
  // This dialog has its names in column 0. "cloud" is missing because it has no copy on disk,
  // while "copy" is listed among the local files.
  EXPECT_EQ(Names(tree, 0), (QStringList{QStringLiteral("alpha"), QStringLiteral("beta"), QStringLiteral("copy"),
                                         QStringLiteral("gamma")}));
  struct tCase {
    QStringList rows;
    const char* text;
    bool enabled;
  };
  const tCase cases[] = {
    {{}, "Update", false},
    {{QStringLiteral("alpha")}, "Update", true},
    {{QStringLiteral("alpha"), QStringLiteral("beta"), QStringLiteral("gamma")}, "Update (3)", true},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.text);
    Select(tree, c.rows, 0);
    EXPECT_EQ(dialog.GetOkButton()->text(), QLatin1String(c.text));
    EXPECT_EQ(dialog.GetOkButton()->isEnabled(), c.enabled);
  }
  SaveScreenshot(&dialog, QStringLiteral("library_list_update"));
  // Confirms the selection that the last case of the loop has left, the three local libraries; a
  // case added behind it would change the result expected below.
  dialog.GetOkButton()->click();
  QList<cLibraryUniqueIdentifier> chosen;
  ASSERT_TRUE(dialog.GetSelectedLibraries(chosen));
  EXPECT_EQ(chosen.size(), 3);
  EXPECT_TRUE(chosen.contains(Local(QStringLiteral("gamma"))));
}

TEST_F(LibraryList, BrowseTakesExactlyTheChosenFilesAndCancelChoosesNothing)
{
  fake.reset();
  const QStringList files{dir.filePath(QStringLiteral("x/one.lbr")), dir.filePath(QStringLiteral("x/two.lbr"))};
  QDir().mkpath(dir.filePath(QStringLiteral("x")));
  for (const QString& file : files)
    WriteFile(file, LibraryBytes());
  {
    cListLibrariesDialog dialog(QStringLiteral("Update"));
    // A row is selected on purpose: the files from Browse must replace this selection and not be
    // added to it.
    Select(dialog.GetTree(), {QStringLiteral("alpha")}, 0);
    const cFileDialogContextHook previous = SetFileDialogContextHook([&](const FileDialogContext&) { return files; });
    cModalDriver driver;
    // Runs while Execute() is waiting in its own event loop. The ASSERT_NE inside ends only this
    // function, not the test.
    driver.Queue([](QWidget* shown) {
      auto* list = qobject_cast<cListLibrariesDialog*>(shown);
      ASSERT_NE(list, nullptr);
      list->GetBrowseButton()->click();
    });
    // OK is never pressed here: choosing files through Browse closes the list by itself and counts
    // as accepted.
    EXPECT_TRUE(dialog.Execute(QPoint(-1, -1)));
    SetFileDialogContextHook(previous);
    QList<cLibraryUniqueIdentifier> chosen;
    ASSERT_TRUE(dialog.GetSelectedLibraries(chosen));
    // The comparison of whole lists also fixes the order of the files and rules out alpha.
    EXPECT_EQ(chosen, (QList<cLibraryUniqueIdentifier>{cLibraryUniqueIdentifier(files[0]),
                                                        cLibraryUniqueIdentifier(files[1])}));
  }
  {
    // A cancelled file dialog leaves the list open.
    cListLibrariesDialog dialog(QStringLiteral("Update"));
    // An empty list from the hook is what a cancelled file dialog returns.
    const cFileDialogContextHook previous =
      SetFileDialogContextHook([](const FileDialogContext&) { return QStringList(); });
    cModalDriver driver;
    // The state has to be noted while the dialog runs, because after Execute() it is closed in any
    // case.
    bool stillOpen = false;
    driver.Queue([&stillOpen](QWidget* shown) {
      auto* list = qobject_cast<cListLibrariesDialog*>(shown);
      ASSERT_NE(list, nullptr);
      Select(list->GetTree(), {QStringLiteral("alpha")}, 0);
      list->GetBrowseButton()->click();
      stillOpen = list->isVisible();
      // Browse has left the dialog open, so this click is what lets Execute() return.
      list->GetCancelButton()->click();
    });
    EXPECT_FALSE(dialog.Execute(QPoint(-1, -1)));
    SetFileDialogContextHook(previous);
    EXPECT_TRUE(stillOpen);
    QList<cLibraryUniqueIdentifier> chosen;
    // Although alpha was selected when Cancel was pressed, the result is false and the list stays
    // empty.
    EXPECT_FALSE(dialog.GetSelectedLibraries(chosen));
    EXPECT_TRUE(chosen.isEmpty());
  }
}

} // namespace LibraryDialogsTest
