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
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

QTreeWidgetItem* ChildNamed(QTreeWidgetItem* item, const QString& name)
{
  for (int i = 0; i < item->childCount(); ++i)
    if (item->child(i)->text(0) == name)
      return item->child(i);
  return nullptr;
}

TEST(PanelScreenshot, LibrariesAndProjectsOpenWithABoardPreviewed)
{
  CloseEditorWindowsAndPanel();
  LoadSvgIcons(GetProgramFolder());
  QTemporaryDir home;
  const QString data = QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/");
  const QString libraries = home.filePath(QStringLiteral("libraries"));
  const QString project = home.filePath(QStringLiteral("projects/amplifier"));
  ASSERT_TRUE(QDir().mkpath(libraries) && QDir().mkpath(project));
  ASSERT_TRUE(WriteFileBytes(libraries + QStringLiteral("/devices.lbr"), ReadFileBytes(data + QStringLiteral("devices.lbr"))));
  ASSERT_TRUE(WriteFileBytes(libraries + QStringLiteral("/footprints.lbr"),
                             ReadFileBytes(data + QStringLiteral("footprints.lbr"))));
  ASSERT_TRUE(WriteFileBytes(libraries + QStringLiteral("/DESCRIPTION"), "<b>My libraries</b>\n<p>Parts I use.</p>\n"));
  ASSERT_TRUE(WriteFileBytes(project + QStringLiteral("/kelvo.epf"), "[Kelvo]\nVersion=\"09 06 02\"\n"));
  ASSERT_TRUE(WriteFileBytes(project + QStringLiteral("/amplifier.brd"), ReadFileBytes(data + QStringLiteral("design.brd"))));
  ASSERT_TRUE(WriteFileBytes(project + QStringLiteral("/amplifier.sch"), ReadFileBytes(data + QStringLiteral("design.sch"))));
  ASSERT_TRUE(WriteFileBytes(project + QStringLiteral("/notes.txt"), "Bias the output stage at 20 mA.\n"));
  ASSERT_TRUE(WriteFileBytes(project + QStringLiteral("/scope.bin"), QByteArray("\x01\x02\x03", 3)));
  std::vector<std::unique_ptr<cScopedSetting>> settings;
  settings.push_back(std::make_unique<cScopedSetting>("Directories.UseSystemDirs", "0"));
  settings.push_back(std::make_unique<cScopedSetting>("ControlPanel.Header1", nullptr));
  settings.push_back(std::make_unique<cScopedSetting>(QStringLiteral("Directories.Lbr"), libraries));
  settings.push_back(std::make_unique<cScopedSetting>(QStringLiteral("Directories.Epf"), home.filePath(QStringLiteral("projects"))));
  for (const char* kind : {"Dbl", "Dru", "Ulp", "Scr", "Cam", "SimModels"})
    settings.push_back(std::make_unique<cScopedSetting>(QStringLiteral("Directories.") + QLatin1String(kind),
                                                        home.filePath(QLatin1String(kind))));
  settings.push_back(std::make_unique<cScopedSetting>("ControlPanel.View.Extended", "1"));

  cControlPanel* panel = cControlPanel::Instance();
  panel->resize(1000, 640);
  panel->show();
  cPanelTree* tree = panel->GetMain()->GetTree();
  QTreeWidgetItem* librariesEntry = tree->topLevelItem(0);
  QTreeWidgetItem* projectsEntry = tree->topLevelItem(tree->topLevelItemCount() - 1);
  ASSERT_EQ(librariesEntry->text(0), QStringLiteral("Libraries"));
  ASSERT_EQ(projectsEntry->text(0), QStringLiteral("Projects"));
  librariesEntry->setExpanded(true);
  QTreeWidgetItem* userLibraries = ChildNamed(librariesEntry, QStringLiteral("libraries"));
  ASSERT_NE(userLibraries, nullptr);
  userLibraries->setExpanded(true);
  projectsEntry->setExpanded(true);
  QTreeWidgetItem* amplifier = ChildNamed(projectsEntry, QStringLiteral("amplifier"));
  ASSERT_NE(amplifier, nullptr);
  amplifier->setExpanded(true);
  QTreeWidgetItem* board = ChildNamed(amplifier, QStringLiteral("amplifier.brd"));
  ASSERT_NE(board, nullptr);
  tree->setCurrentItem(board);
  // The pane tells its final size 100 ms after the layout settled; the board is drawn
  // again at that size.
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 300)
    QApplication::processEvents(QEventLoop::AllEvents, 10);
  EXPECT_TRUE(cPanelDisplay::Instance()->toPlainText().contains(QStringLiteral("Fixture board")))
      << "the description stored in the board";
  EXPECT_TRUE(cPanelDisplay::Instance()->HasImage(QStringLiteral("CP_board.xpm")));
  EXPECT_TRUE(cPanelDisplay::Instance()->toPlainText().contains(QStringLiteral("Size: "))) << "a picture with its size";
  EXPECT_EQ(ChildNamed(amplifier, QStringLiteral("kelvo.epf")), nullptr);
  const QImage first = SaveScreenshot(panel, QStringLiteral("control_panel"));
  EXPECT_FALSE(first.isNull());

  EXPECT_NE(ChildNamed(amplifier, QStringLiteral("scope.bin")), nullptr) << "shown in extended mode";
  const int files = amplifier->childCount();
  panel->slotViewExtended();
  QApplication::processEvents();
  EXPECT_EQ(KelvoRc.GetString(QStringLiteral("ControlPanel.View.Extended")), QStringLiteral("0"));
  // The entries were built anew, collapsed and not read yet.
  projectsEntry = tree->topLevelItem(tree->topLevelItemCount() - 1);
  ASSERT_EQ(projectsEntry->text(0), QStringLiteral("Projects"));
  EXPECT_EQ(projectsEntry->childCount(), 0);
  projectsEntry->setExpanded(true);
  amplifier = ChildNamed(projectsEntry, QStringLiteral("amplifier"));
  ASSERT_NE(amplifier, nullptr);
  amplifier->setExpanded(true);
  tree->topLevelItem(0)->setExpanded(true);
  EXPECT_EQ(ChildNamed(amplifier, QStringLiteral("scope.bin")), nullptr);
  EXPECT_EQ(amplifier->childCount(), files - 1);
  tree->setCurrentItem(ChildNamed(amplifier, QStringLiteral("notes.txt")));
  const QImage second = SaveScreenshot(panel, QStringLiteral("control_panel_extended_off"));
  EXPECT_FALSE(second.isNull());
  CloseEditorWindowsAndPanel();
}

TEST(PanelScreenshot, AProjectsBoardPreviewedThenOpenedFromTheTreeWithItsMenu)
{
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
  ASSERT_TRUE(WriteFileBytes(project + QStringLiteral("/setup.scr"), "# Sets the grid\\nfor the filter\nGRID MM 1;\n"));
  std::vector<std::unique_ptr<cScopedSetting>> settings;
  settings.push_back(std::make_unique<cScopedSetting>("Directories.UseSystemDirs", "0"));
  settings.push_back(std::make_unique<cScopedSetting>("ControlPanel.Header1", nullptr));
  settings.push_back(std::make_unique<cScopedSetting>("Project.Dir", ""));
  settings.push_back(std::make_unique<cScopedSetting>(QStringLiteral("Directories.Epf"), projects));
  for (const char* kind : {"Lbr", "Dbl", "Dru", "Ulp", "Scr", "Cam", "SimModels"})
    settings.push_back(std::make_unique<cScopedSetting>(QStringLiteral("Directories.") + QLatin1String(kind),
                                                        home.filePath(QLatin1String(kind))));
  cMessageAnswers answers;

  cControlPanel* panel = cControlPanel::Instance();
  panel->resize(1000, 640);
  panel->show();
  ASSERT_TRUE(panel->OpenProject(project, false));
  QApplication::processEvents();
  cPanelTree* tree = panel->GetMain()->GetTree();
  QTreeWidgetItem* projectsEntry = tree->topLevelItem(tree->topLevelItemCount() - 1);
  ASSERT_EQ(projectsEntry->text(0), QStringLiteral("Projects"));
  QTreeWidgetItem* filter = ChildNamed(projectsEntry, QStringLiteral("filter"));
  ASSERT_NE(filter, nullptr);
  EXPECT_TRUE(filter->isExpanded()) << "the open project's folder is shown open";
  auto* board = dynamic_cast<cPanelTreeFile*>(ChildNamed(filter, QStringLiteral("filter.brd")));
  ASSERT_NE(board, nullptr);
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
  auto* window = qobject_cast<cEditorWindow*>(FindWindowForFile(project + QStringLiteral("/filter.brd"), false));
  ASSERT_TRUE(window) << answers.Texts().join(QLatin1Char('|')).toStdString();
  EXPECT_TRUE(FindWindowForFile(project + QStringLiteral("/filter.sch"), false));
  window->resize(900, 600);
  clock.restart();
  while (clock.elapsed() < 300)
    QApplication::processEvents(QEventLoop::AllEvents, 10);
  const QImage opened = SaveScreenshot(window, QStringLiteral("board_window_from_tree"));
  EXPECT_GT(CountInk(opened), 0);

  // With the board window open, the script's menu offers to execute it there.
  auto* script = dynamic_cast<cPanelTreeBase*>(ChildNamed(filter, QStringLiteral("setup.scr")));
  ASSERT_NE(script, nullptr);
  std::unique_ptr<QMenu> menu(script->ContextMenu());
  QStringList enabled;
  for (const QAction* action : menu->actions())
    if (action->isEnabled() && !action->isSeparator())
      enabled << action->text();
  EXPECT_TRUE(enabled.contains(QStringLiteral("Execute in &Board")));
  EXPECT_TRUE(enabled.contains(QStringLiteral("Execute in &Schematic")));
  EXPECT_FALSE(enabled.contains(QStringLiteral("Execute in &Library")));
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
  const tApplicationSheet sheet;
  LoadSvgIcons(GetProgramFolder());
  QTemporaryDir home;
  const QString projects = home.filePath(QStringLiteral("projects"));
  const QString project = projects + QStringLiteral("/first");
  ASSERT_TRUE(QDir().mkpath(project) && QDir().mkpath(home.filePath(QStringLiteral("libraries"))));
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
  EXPECT_EQ(first->toolTip(1), QStringLiteral("Click to open this project"));
  panel->OpenProject(project, false);
  first = dynamic_cast<cPanelTreeDir*>(ChildNamed(projectsEntry, QStringLiteral("first")));
  ASSERT_NE(first, nullptr);
  first->setExpanded(true);
  EXPECT_EQ(first->toolTip(1), QStringLiteral("The open project: click to close it"));
  const QString data = QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/");
  for (const char* name : {"first.sch", "first.brd", "mylib.lbr"}) {
    const QString source = data + (QLatin1String(name) == QLatin1String("mylib.lbr") ? QStringLiteral("design.lbr")
                                   : QStringLiteral("design") + QString::fromLatin1(name).mid(5));
    const QString path = project + QLatin1Char('/') + QLatin1String(name);
    ASSERT_TRUE(WriteFileBytes(path, ReadFileBytes(source))) << name;
    // What a save tells the panel.
    NotifyFileSaved(panel, path);
    NotifyFileChanged(path);
    QApplication::processEvents();
  }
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
  UseLibraryFile(false, project + QStringLiteral("/mylib.lbr"));
  CloseEditorWindowsAndPanel();
}

}  // namespace
