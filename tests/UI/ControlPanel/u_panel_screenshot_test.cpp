// Pictures of the control panel over small fixture folders, for a look at the window.
#include "../../application/window_cleanup.h"
#include "controls/iconset.h"
#include "file_contents.h"
#include "files.h"
#include "scoped_setting.h"
#include "screenshot.h"
#include "UI/ControlPanel/u_panel.h"
#include "UI/ControlPanel/u_panel_display.h"
#include "UI/ControlPanel/u_panel_items.h"
#include "UI/ControlPanel/u_panel_main.h"
#include "editor/editorwindow.h"
#include "editor/windowfiles.h"
#include "message_answers.h"
#include "application_sheet.h"
#include "library/lbrtoc.h"
#include "UI/textwindow.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QMenu>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Compares the direct children in order with the text of their first column, upper and lower case
// counting, and gives the first match or nullptr. It does not look into grandchildren. The tree
// fills an entry's children when the entry is unfolded, so a lookup under an entry not yet read
// finds nothing even when the file is on disk. The item itself must not be null.
QTreeWidgetItem* ChildNamed(QTreeWidgetItem* item, const QString& name)
{
  for (int i = 0; i < item->childCount(); ++i)
    if (item->child(i)->text(0) == name)
      return item->child(i);
  return nullptr;
}

// The model index of the item's name cell.
QModelIndex NameIndex(const QTreeWidget* tree, QTreeWidgetItem* item)
{
  // A null parent means a top-level item, whose row is counted by the tree and not by another
  // item.
  QTreeWidgetItem* parent = item->parent();
  if (!parent)
    return tree->model()->index(tree->indexOfTopLevelItem(item), 0);
  // An index is valid only below its parent's index, so the chain is built from the root down by
  // recursion. For a board in a project folder under "Projects" that makes three calls, the
  // innermost one ending at the top-level row.
  return tree->model()->index(parent->indexOfChild(item), 0, NameIndex(tree, parent));
}

TEST(PanelScreenshot, LibrariesAndProjectsOpenWithABoardPreviewed)
{
  // A failed ASSERT leaves a test at once, before its closing cleanup, and the panel is reached
  // through one shared Instance(). Closing here as well keeps windows of an earlier test out of
  // this one.
  CloseEditorWindowsAndPanel();
  LoadSvgIcons(GetProgramFolder());
  // The folder and its contents are deleted when this object goes out of scope. It is declared
  // before the settings that point into it, so it outlives them, because locals are destroyed in
  // reverse order.
  QTemporaryDir home;
  const QString data = QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/");
  const QString libraries = home.filePath(QStringLiteral("libraries"));
  const QString project = home.filePath(QStringLiteral("projects/amplifier"));
  ASSERT_TRUE(QDir().mkpath(libraries) && QDir().mkpath(project));
  // The fixtures are copied, so the panel works on files of the temporary folder and the test data
  // stays as it is.
  ASSERT_TRUE(WriteFileBytes(libraries + QStringLiteral("/devices.lbr"), ReadFileBytes(data + QStringLiteral("devices.lbr"))));
  ASSERT_TRUE(WriteFileBytes(libraries + QStringLiteral("/footprints.lbr"),
                             ReadFileBytes(data + QStringLiteral("footprints.lbr"))));
  ASSERT_TRUE(WriteFileBytes(libraries + QStringLiteral("/DESCRIPTION"), "<b>My libraries</b>\n<p>Parts I use.</p>\n"));
  ASSERT_TRUE(WriteFileBytes(project + QStringLiteral("/kelvo.epf"), "[Kelvo]\nVersion=\"09 06 02\"\n"));
  ASSERT_TRUE(WriteFileBytes(project + QStringLiteral("/amplifier.brd"), ReadFileBytes(data + QStringLiteral("design.brd"))));
  ASSERT_TRUE(WriteFileBytes(project + QStringLiteral("/amplifier.sch"), ReadFileBytes(data + QStringLiteral("design.sch"))));
  ASSERT_TRUE(WriteFileBytes(project + QStringLiteral("/notes.txt"), "Bias the output stage at 20 mA.\n"));
  // The length is given explicitly, so the array holds exactly these three bytes. This is the file
  // whose row has to come and go with the extended view.
  ASSERT_TRUE(WriteFileBytes(project + QStringLiteral("/scope.bin"), QByteArray("\x01\x02\x03", 3)));
  // Held in a vector so that a setting made inside the loop below lasts to the end of the test and
  // not just to the end of its pass.
  std::vector<std::unique_ptr<cScopedSetting>> settings;
  settings.push_back(std::make_unique<cScopedSetting>("Directories.UseSystemDirs", "0"));
  settings.push_back(std::make_unique<cScopedSetting>("ControlPanel.Header1", nullptr));
  settings.push_back(std::make_unique<cScopedSetting>(QStringLiteral("Directories.Lbr"), libraries));
  settings.push_back(std::make_unique<cScopedSetting>(QStringLiteral("Directories.Epf"), home.filePath(QStringLiteral("projects"))));
  // These folders are named under the temporary folder but not created by the test. "Dbl", for
  // example, becomes the path home/Dbl. That way the tree does not depend on what the machine's
  // usual folders hold.
  for (const char* kind : {"Dbl", "Dru", "Ulp", "Scr", "Cam", "SimModels"})
    settings.push_back(std::make_unique<cScopedSetting>(QStringLiteral("Directories.") + QLatin1String(kind),
                                                        home.filePath(QLatin1String(kind))));
  settings.push_back(std::make_unique<cScopedSetting>("ControlPanel.View.Extended", "1"));

  cControlPanel* panel = cControlPanel::Instance();
  panel->resize(1000, 640);
  panel->show();
  cPanelTree* tree = panel->GetMain()->GetTree();
  // The two entries are found by position, first and last. The name checks that follow stop the
  // test if the order of the top-level entries changes, before a wrong branch is unfolded.
  QTreeWidgetItem* librariesEntry = tree->topLevelItem(0);
  QTreeWidgetItem* projectsEntry = tree->topLevelItem(tree->topLevelItemCount() - 1);
  ASSERT_EQ(librariesEntry->text(0), QStringLiteral("Libraries"));
  ASSERT_EQ(projectsEntry->text(0), QStringLiteral("Projects"));
  librariesEntry->setExpanded(true);
  // This is the folder row, named after the last part of the directory's path, below the top-level
  // entry "Libraries". The different first letter keeps the two apart.
  QTreeWidgetItem* userLibraries = ChildNamed(librariesEntry, QStringLiteral("libraries"));
  // An ASSERT and not an EXPECT, since the next statement would go through a null pointer.
  ASSERT_NE(userLibraries, nullptr);
  userLibraries->setExpanded(true);
  projectsEntry->setExpanded(true);
  QTreeWidgetItem* amplifier = ChildNamed(projectsEntry, QStringLiteral("amplifier"));
  ASSERT_NE(amplifier, nullptr);
  amplifier->setExpanded(true);
  QTreeWidgetItem* board = ChildNamed(amplifier, QStringLiteral("amplifier.brd"));
  ASSERT_NE(board, nullptr);
  // Selecting the row is what starts the preview. The checks of the display pane further down
  // depend on this being the current item.
  tree->setCurrentItem(board);
  // The pane tells its final size 100 ms after the layout settled; the board is drawn
  // again at that size.
  QElapsedTimer clock;
  clock.start();
  // One call of processEvents returns as soon as nothing is pending, which would be before a 100
  // ms timer fires. Looping on the clock for 300 ms leaves time for the timer and for the drawing
  // that follows it.
  while (clock.elapsed() < 300)
    QApplication::processEvents(QEventLoop::AllEvents, 10);
  // The text comes from the copied design.brd and not from the file name, so finding it shows that
  // the board file was read.
  EXPECT_TRUE(cPanelDisplay::Instance()->toPlainText().contains(QStringLiteral("Fixture board")))
      << "the description stored in the board";
  EXPECT_TRUE(cPanelDisplay::Instance()->HasImage(QStringLiteral("CP_board.xpm")));
  EXPECT_TRUE(cPanelDisplay::Instance()->toPlainText().contains(QStringLiteral("Size: "))) << "a picture with its size";
  // The project file lies in the folder but must not get a row of its own, even in extended mode.
  EXPECT_EQ(ChildNamed(amplifier, QStringLiteral("kelvo.epf")), nullptr);
  // The checks ask just for a picture that is not null. Whether the window looks right is left to
  // the eye.
  const QImage first = SaveScreenshot(panel, QStringLiteral("control_panel"));
  EXPECT_FALSE(first.isNull());

  EXPECT_NE(ChildNamed(amplifier, QStringLiteral("scope.bin")), nullptr) << "shown in extended mode";
  // Taken before the switch, because the row it is counted on does not survive the rebuild of the
  // tree.
  const int files = amplifier->childCount();
  // Switches the setting from "1" to "0" and makes the tree build its entries again. Item pointers
  // fetched earlier must not be used after this; the projects entry and the amplifier row are
  // looked up anew, while the tree object itself stays valid.
  panel->slotViewExtended();
  QApplication::processEvents();
  EXPECT_EQ(KelvoRc.GetString(QStringLiteral("ControlPanel.View.Extended")), QStringLiteral("0"));
  // The entries were built anew, collapsed and not read yet.
  projectsEntry = tree->topLevelItem(tree->topLevelItemCount() - 1);
  ASSERT_EQ(projectsEntry->text(0), QStringLiteral("Projects"));
  // No children before unfolding shows that folders are read on demand. This is why setExpanded
  // has to come before the lookup of "amplifier".
  EXPECT_EQ(projectsEntry->childCount(), 0);
  projectsEntry->setExpanded(true);
  amplifier = ChildNamed(projectsEntry, QStringLiteral("amplifier"));
  ASSERT_NE(amplifier, nullptr);
  amplifier->setExpanded(true);
  tree->topLevelItem(0)->setExpanded(true);
  EXPECT_EQ(ChildNamed(amplifier, QStringLiteral("scope.bin")), nullptr);
  // Exactly one row fewer: with board, schematic, notes and binary file listed, four rows become
  // three. A filter that also dropped notes.txt would fail here.
  EXPECT_EQ(amplifier->childCount(), files - 1);
  tree->setCurrentItem(ChildNamed(amplifier, QStringLiteral("notes.txt")));
  const QImage second = SaveScreenshot(panel, QStringLiteral("control_panel_extended_off"));
  EXPECT_FALSE(second.isNull());
  // Called while the settings and the temporary folder still exist, so the panel is not left
  // showing files that are already deleted.
  CloseEditorWindowsAndPanel();
}

TEST(PanelScreenshot, AProjectsBoardPreviewedThenOpenedFromTheTreeWithItsMenu)
{
  // This test goes from opening a project through its preview and the editor windows to a script's
  // menu. Each stage needs the one before: the menu entries at the end depend on the windows
  // opened in the middle.
  CloseEditorWindowsAndPanel();
  LoadSvgIcons(GetProgramFolder());
  QTemporaryDir home;
  const QString data = QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/");
  const QString projects = home.filePath(QStringLiteral("projects"));
  const QString project = projects + QStringLiteral("/filter");
  ASSERT_TRUE(QDir().mkpath(project));
  ASSERT_TRUE(WriteFileBytes(project + QStringLiteral("/kelvo.epf"), "[Kelvo]\nVersion=\"09 06 02\"\n"));
  ASSERT_TRUE(WriteFileBytes(project + QStringLiteral("/filter.brd"), ReadFileBytes(data + QStringLiteral("design.brd"))));
  ASSERT_TRUE(WriteFileBytes(project + QStringLiteral("/filter.sch"), ReadFileBytes(data + QStringLiteral("design.sch"))));
  // The doubled backslash writes a backslash and the letter n into the file, not a line break. The
  // script's first line is therefore one comment line, and GRID starts the second.
  ASSERT_TRUE(WriteFileBytes(project + QStringLiteral("/setup.scr"), "# Sets the grid\\nfor the filter\nGRID MM 1;\n"));
  std::vector<std::unique_ptr<cScopedSetting>> settings;
  settings.push_back(std::make_unique<cScopedSetting>("Directories.UseSystemDirs", "0"));
  settings.push_back(std::make_unique<cScopedSetting>("ControlPanel.Header1", nullptr));
  settings.push_back(std::make_unique<cScopedSetting>("Project.Dir", ""));
  settings.push_back(std::make_unique<cScopedSetting>(QStringLiteral("Directories.Epf"), projects));
  // "Lbr" is in the list here, unlike in the first test, because this test sets up no library
  // folder.
  for (const char* kind : {"Lbr", "Dbl", "Dru", "Ulp", "Scr", "Cam", "SimModels"})
    settings.push_back(std::make_unique<cScopedSetting>(QStringLiteral("Directories.") + QLatin1String(kind),
                                                        home.filePath(QLatin1String(kind))));
  cMessageAnswers answers;

  cControlPanel* panel = cControlPanel::Instance();
  panel->resize(1000, 640);
  panel->show();
  // No entry is unfolded by hand in this test. Opening the project has to read the "Projects"
  // entry and unfold the project's row, which the lookups below rely on.
  ASSERT_TRUE(panel->OpenProject(project, false));
  QApplication::processEvents();
  cPanelTree* tree = panel->GetMain()->GetTree();
  QTreeWidgetItem* projectsEntry = tree->topLevelItem(tree->topLevelItemCount() - 1);
  ASSERT_EQ(projectsEntry->text(0), QStringLiteral("Projects"));
  QTreeWidgetItem* filter = ChildNamed(projectsEntry, QStringLiteral("filter"));
  ASSERT_NE(filter, nullptr);
  EXPECT_TRUE(filter->isExpanded()) << "the open project's folder is shown open";
  // dynamic_cast gives nullptr both for a missing row and for a row of another type, so the one
  // check below covers both cases. The derived type is needed for DefaultAction().
  auto* board = dynamic_cast<cPanelTreeFile*>(ChildNamed(filter, QStringLiteral("filter.brd")));
  ASSERT_NE(board, nullptr);
  // Column 2 is the description column. The text is there before the board is selected, so it does
  // not come from the preview.
  EXPECT_EQ(board->text(2), QStringLiteral("Fixture board"));
  tree->setCurrentItem(board);
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 300)
    QApplication::processEvents(QEventLoop::AllEvents, 10);
  EXPECT_TRUE(cPanelDisplay::Instance()->HasImage(QStringLiteral("CP_board.xpm")));
  EXPECT_TRUE(panel->windowTitle().contains(QStringLiteral("filter")));
  const QImage previewed = SaveScreenshot(panel, QStringLiteral("control_panel_project_board"));
  EXPECT_GT(CountInk(previewed), 0);

  // Opened from the tree, the board comes with its schematic, asked or not.
  board->DefaultAction();
  // The result is null if no window has the file or if the window is of another kind. The
  // collected message texts are then printed, since a message box is a likely sign of why the
  // board did not open.
  auto* window = qobject_cast<cEditorWindow*>(FindWindowForFile(project + QStringLiteral("/filter.brd"), false));
  ASSERT_TRUE(window) << answers.Texts().join(QLatin1Char('|')).toStdString();
  EXPECT_TRUE(FindWindowForFile(project + QStringLiteral("/filter.sch"), false));
  window->resize(900, 600);
  // The new window gets its own 300 ms, counted from its resize, before its picture is taken.
  clock.restart();
  while (clock.elapsed() < 300)
    QApplication::processEvents(QEventLoop::AllEvents, 10);
  const QImage opened = SaveScreenshot(window, QStringLiteral("board_window_from_tree"));
  EXPECT_GT(CountInk(opened), 0);

  // With the board window open, the script's menu offers to execute it there.
  auto* script = dynamic_cast<cPanelTreeBase*>(ChildNamed(filter, QStringLiteral("setup.scr")));
  ASSERT_NE(script, nullptr);
  // The caller owns the menu, and the unique_ptr deletes it. It is not executed, so the test does
  // not wait for a choice; its actions are just read.
  std::unique_ptr<QMenu> menu(script->ContextMenu());
  QStringList enabled;
  // Separators and disabled actions are left out, so an entry that is present but greyed counts as
  // not offered. QAction::text() keeps the ampersand of the shortcut letter, which is why the
  // names below contain it.
  for (const QAction* action : menu->actions())
    if (action->isEnabled() && !action->isSeparator())
      enabled << action->text();
  EXPECT_TRUE(enabled.contains(QStringLiteral("Execute in &Board")));
  // The schematic entry is enabled because the board brought its schematic window along. No
  // library window was opened, so the library entry must be missing or disabled.
  EXPECT_TRUE(enabled.contains(QStringLiteral("Execute in &Schematic")));
  EXPECT_FALSE(enabled.contains(QStringLiteral("Execute in &Library")));
  // The menu has not been popped up, so it is given the size of its contents before the picture is
  // taken.
  menu->adjustSize();
  const QImage menuPicture = SaveScreenshot(menu.get(), QStringLiteral("control_panel_script_menu"));
  EXPECT_GT(CountInk(menuPicture), 0);
  CloseEditorWindowsAndPanel();
}

// A project made by the user holds a schematic, a board and a library after its first
// saves: its row no longer says "Empty Project", and the used marks beside the project
// and the library say what a click on them does.
TEST(PanelScreenshot, AProjectRowFollowsItsFilesAndTheUsedMarksHaveToolTips)
{
  CloseEditorWindowsAndPanel();
  // A named object, so that it stays alive to the end of the test. A temporary would be gone
  // before the panel is shown.
  const tApplicationSheet sheet;
  LoadSvgIcons(GetProgramFolder());
  QTemporaryDir home;
  const QString projects = home.filePath(QStringLiteral("projects"));
  const QString project = projects + QStringLiteral("/first");
  ASSERT_TRUE(QDir().mkpath(project) && QDir().mkpath(home.filePath(QStringLiteral("libraries"))));
  // The project file is all the folder holds at first, and this is the state that the row calls
  // "Empty Project".
  ASSERT_TRUE(WriteFileBytes(project + QStringLiteral("/kelvo.epf"), "[Kelvo]\nVersion=\"09 06 02\"\n"));
  std::vector<std::unique_ptr<cScopedSetting>> settings;
  settings.push_back(std::make_unique<cScopedSetting>("Directories.UseSystemDirs", "0"));
  settings.push_back(std::make_unique<cScopedSetting>("ControlPanel.Header1", nullptr));
  settings.push_back(std::make_unique<cScopedSetting>("Project.Dir", nullptr));
  settings.push_back(std::make_unique<cScopedSetting>(QStringLiteral("Directories.Lbr"), home.filePath(QStringLiteral("libraries"))));
  settings.push_back(std::make_unique<cScopedSetting>(QStringLiteral("Directories.Epf"), projects));
  for (const char* kind : {"Dbl", "Dru", "Ulp", "Scr", "Cam", "SimModels"})
    settings.push_back(std::make_unique<cScopedSetting>(QStringLiteral("Directories.") + QLatin1String(kind),
                                                        home.filePath(QLatin1String(kind))));
  cMessageAnswers answers;
  cControlPanel* panel = cControlPanel::Instance();
  panel->resize(1000, 640);
  panel->show();
  cPanelTree* tree = panel->GetMain()->GetTree();
  QTreeWidgetItem* projectsEntry = tree->topLevelItem(tree->topLevelItemCount() - 1);
  ASSERT_EQ(projectsEntry->text(0), QStringLiteral("Projects"));
  projectsEntry->setExpanded(true);
  auto* first = dynamic_cast<cPanelTreeDir*>(ChildNamed(projectsEntry, QStringLiteral("first")));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->text(2), QStringLiteral("Empty Project"));
  // Column 1 carries the used mark. Its tool tip depends on whether the project is open, so it is
  // checked before and after OpenProject().
  EXPECT_EQ(first->toolTip(1), QStringLiteral("Click to open this project"));
  panel->OpenProject(project, false);
  // Looked up again so that the checks do not rely on the row from before the project was opened.
  first = dynamic_cast<cPanelTreeDir*>(ChildNamed(projectsEntry, QStringLiteral("first")));
  ASSERT_NE(first, nullptr);
  // Unfolded while the folder still has no drawings. The rows of the files written below must
  // therefore come from the notifications, not from a first reading of the folder.
  first->setExpanded(true);
  EXPECT_EQ(first->toolTip(1), QStringLiteral("The open project: click to close it"));
  const QString data = QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/");
  for (const char* name : {"first.sch", "first.brd", "mylib.lbr"}) {
    // The project's drawings take their content from the fixture with the same extension: mid(5)
    // cuts "first" from "first.sch" and leaves ".sch", which gives "design.sch". The library is
    // copied from design.lbr.
    const QString source = data + (QLatin1String(name) == QLatin1String("mylib.lbr") ? QStringLiteral("design.lbr")
                                   : QStringLiteral("design") + QString::fromLatin1(name).mid(5));
    const QString path = project + QLatin1Char('/') + QLatin1String(name);
    ASSERT_TRUE(WriteFileBytes(path, ReadFileBytes(source))) << name;
    // What a save tells the panel.
    NotifyFileSaved(panel, path);
    // The events are processed after every file, so the panel handles three separate saves and not
    // one batch.
    NotifyFileChanged(path);
    QApplication::processEvents();
  }
  // The same row object is read as before the saves, so the row has to be updated in place. The
  // check says what the text must no longer be, not what replaces it.
  EXPECT_NE(first->text(2), QStringLiteral("Empty Project"));
  EXPECT_FALSE(first->GetDescription().contains(QStringLiteral("Empty Project")));
  QTreeWidgetItem* library = ChildNamed(first, QStringLiteral("mylib.lbr"));
  ASSERT_NE(library, nullptr);
  EXPECT_EQ(library->toolTip(1), QStringLiteral("In use: ADD lists the parts of this library. Click to stop using it"))
      << "a library saved into the open project's folder is in use at once";
  tree->setCurrentItem(first);
  QApplication::processEvents();
  const QImage shot = SaveScreenshot(panel, QStringLiteral("control_panel_project_with_files"));
  EXPECT_FALSE(shot.isNull());
  panel->CloseProject();
  // The save put the library into use without a click. It is taken out of use again before its
  // file disappears with the temporary folder.
  UseLibraryFile(false, project + QStringLiteral("/mylib.lbr"));
  CloseEditorWindowsAndPanel();
}

// The panel as a new user meets it: the program's style sheet, the bundled libraries and
// the demonstration project beside a project of the user's own, their folders open. Every
// name shows whole in a Name column that is not much wider than its widest name, the
// Description column stays in view, and a selected project fills the preview pane.
TEST(PanelScreenshot, OpenFoldersShowWholeNamesAndASelectedProjectIsPreviewed)
{
  CloseEditorWindowsAndPanel();
  const tApplicationSheet sheet;
  LoadSvgIcons(GetProgramFolder());
  QTemporaryDir home;
  // This folder belongs to the source tree. The demonstration project is shown from there without
  // a copy, so whatever the test writes has to go below the temporary folder.
  const QString install = QStringLiteral(KELVO_SOURCE_ROOT "/resources/install/");
  const QString libraries = home.filePath(QStringLiteral("libraries"));
  const QString projects = home.filePath(QStringLiteral("projects"));
  const QString own = projects + QStringLiteral("/blinky");
  ASSERT_TRUE(QDir().mkpath(libraries) && QDir().mkpath(own));
  for (const char* name : {"kelvo-connectors.lbr", "kelvo-passives.lbr"})
    ASSERT_TRUE(WriteFileBytes(libraries + QLatin1Char('/') + QLatin1String(name),
                               ReadFileBytes(install + QStringLiteral("cache/lbr/") + QLatin1String(name))));
  const QString demo = install + QStringLiteral("examples/projects/examples/led-driver/");
  // The user's project is the demonstration project under another name: led-driver.sch becomes
  // blinky.sch. Both previews thus have drawings with the same content, and the names tell them
  // apart.
  ASSERT_TRUE(WriteFileBytes(own + QStringLiteral("/kelvo.epf"), ReadFileBytes(demo + QStringLiteral("kelvo.epf"))));
  ASSERT_TRUE(WriteFileBytes(own + QStringLiteral("/blinky.sch"), ReadFileBytes(demo + QStringLiteral("led-driver.sch"))));
  ASSERT_TRUE(WriteFileBytes(own + QStringLiteral("/blinky.brd"), ReadFileBytes(demo + QStringLiteral("led-driver.brd"))));
  std::vector<std::unique_ptr<cScopedSetting>> settings;
  settings.push_back(std::make_unique<cScopedSetting>("Directories.UseSystemDirs", "0"));
  settings.push_back(std::make_unique<cScopedSetting>("ControlPanel.Header1", nullptr));
  settings.push_back(std::make_unique<cScopedSetting>("ControlPanel.Splitter.Sizes", nullptr));
  settings.push_back(std::make_unique<cScopedSetting>("Project.Dir", nullptr));
  settings.push_back(std::make_unique<cScopedSetting>(QStringLiteral("Directories.Lbr"), libraries));
  // Two folders in one setting, separated by a semicolon.
  settings.push_back(std::make_unique<cScopedSetting>(QStringLiteral("Directories.Epf"),
                                                      projects + QLatin1Char(';') + install +
                                                          QStringLiteral("examples/projects/examples")));
  for (const char* kind : {"Dbl", "Dru", "Ulp", "Scr", "Cam", "SimModels"})
    settings.push_back(std::make_unique<cScopedSetting>(QStringLiteral("Directories.") + QLatin1String(kind),
                                                        home.filePath(QLatin1String(kind))));
  cMessageAnswers answers;

  cControlPanel* panel = cControlPanel::Instance();
  panel->resize(1000, 640);
  panel->show();
  QApplication::processEvents();
  cPanelTree* tree = panel->GetMain()->GetTree();
  QTreeWidgetItem* librariesEntry = tree->topLevelItem(0);
  QTreeWidgetItem* projectsEntry = tree->topLevelItem(tree->topLevelItemCount() - 1);
  ASSERT_EQ(librariesEntry->text(0), QStringLiteral("Libraries"));
  ASSERT_EQ(projectsEntry->text(0), QStringLiteral("Projects"));
  librariesEntry->setExpanded(true);
  QTreeWidgetItem* userLibraries = ChildNamed(librariesEntry, QStringLiteral("libraries"));
  ASSERT_NE(userLibraries, nullptr);
  userLibraries->setExpanded(true);
  ASSERT_NE(ChildNamed(userLibraries, QStringLiteral("kelvo-connectors.lbr")), nullptr);
  projectsEntry->setExpanded(true);
  // With two project folders, each has a row under "Projects" named after its last path part, and
  // the projects lie one level deeper. In the tests with a single folder, the project's row is
  // directly under "Projects".
  QTreeWidgetItem* examples = ChildNamed(projectsEntry, QStringLiteral("examples"));
  QTreeWidgetItem* mine = ChildNamed(projectsEntry, QStringLiteral("projects"));
  ASSERT_TRUE(examples && mine);
  examples->setExpanded(true);
  mine->setExpanded(true);
  QTreeWidgetItem* ledDriver = ChildNamed(examples, QStringLiteral("led-driver"));
  QTreeWidgetItem* blinky = ChildNamed(mine, QStringLiteral("blinky"));
  ASSERT_TRUE(ledDriver && blinky);
  ledDriver->setExpanded(true);
  blinky->setExpanded(true);
  ASSERT_NE(ChildNamed(ledDriver, QStringLiteral("led-driver.brd")), nullptr);
  // Lets the layout settle after the last folder was unfolded, since the widths are measured next.
  QApplication::processEvents();

  // What a row needs: its indentation, then its icon and whole name as the view measures them.
  const int nameLeft = tree->header()->sectionViewportPosition(0);
  int widest = 0;
  // The iterator also visits rows inside folded folders and ends when it points to null.
  for (QTreeWidgetItemIterator it(tree); *it; ++it) {
    QTreeWidgetItem* item = *it;
    bool shown = true;
    // A row is visible when every ancestor is unfolded. The walk stops at the first folded one; a
    // top-level row has no ancestor and counts as shown.
    for (QTreeWidgetItem* up = item->parent(); up && shown; up = up->parent())
      shown = up->isExpanded();
    // A row inside a folded folder has no usable rectangle, and the column need not be wide enough
    // for it.
    if (!shown)
      continue;
    const QModelIndex index = NameIndex(tree, item);
    ASSERT_TRUE(index.isValid());
    // For a row that starts 60 pixels into the column and has a size hint of 120, 180 pixels are
    // needed.
    const int needed = tree->visualItemRect(item).left() - nameLeft + tree->sizeHintForIndex(index).width();
    widest = std::max(widest, needed);
    EXPECT_GE(tree->columnWidth(0), needed) << "cut: " << item->text(0).toStdString();
  }
  // The upper limit to the check in the loop. If the widest name needs 180 pixels, the column may
  // have 180 to 220; a wider one would take room from the other columns.
  EXPECT_LE(tree->columnWidth(0), widest + 40) << "widest name needs " << widest;
  // More than 40 pixels of the Description column must be inside the viewport. In a viewport 400
  // wide, it has to start left of 360.
  EXPECT_LT(tree->header()->sectionViewportPosition(2) + 40, tree->viewport()->width())
      << "the Description column in view";

  struct tProjectCase {
    const char* what;
    QTreeWidgetItem* item;
  };
  // The order matters: the last pass leaves the user's own project selected, and the check after
  // the loop reads the pane for that project.
  for (const tProjectCase& project : {tProjectCase{"the demonstration project", ledDriver},
                                      tProjectCase{"a project of the user's own", blinky}}) {
    // Adds the name of the case to failure messages, as the checks are the same for both projects.
    SCOPED_TRACE(project.what);
    tree->setCurrentItem(project.item);
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 300)
      QApplication::processEvents(QEventLoop::AllEvents, 10);
    cPanelDisplay* pane = cPanelDisplay::Instance();
    ASSERT_NE(pane, nullptr);
    EXPECT_TRUE(pane->isVisible());
    EXPECT_FALSE(pane->toPlainText().trimmed().isEmpty());
    EXPECT_TRUE(pane->toPlainText().contains(project.item->text(0))) << pane->toPlainText().toStdString();
    // Grabs the viewport and not the whole pane, so a frame or scroll bar cannot pass for content.
    EXPECT_GT(CountInk(pane->viewport()->grab().toImage()), 0) << "a pane of one colour";
  }
  // A drawing saved into the project later is listed too.
  const QString library = own + QStringLiteral("/blinky-parts.lbr");
  ASSERT_TRUE(WriteFileBytes(library, ReadFileBytes(libraries + QStringLiteral("/kelvo-passives.lbr"))));
  // The selection is not changed after the file is written. The pane has to refresh from this
  // notification alone to list the new library.
  NotifyFileChanged(library);
  QApplication::processEvents();
  EXPECT_TRUE(cPanelDisplay::Instance()->toPlainText().contains(QStringLiteral("blinky-parts.lbr")))
      << cPanelDisplay::Instance()->toPlainText().toStdString();
  EXPECT_TRUE(blinky->text(2).isEmpty()) << "the row does not repeat the project's name";
  const QImage shot = SaveScreenshot(panel, QStringLiteral("control_panel_whole_names_project_preview"));
  EXPECT_FALSE(shot.isNull());
  // Comes before the end of the scope, so the panel is closed while the style sheet object, the
  // settings and the folders are still there.
  CloseEditorWindowsAndPanel();
}

}  // namespace
