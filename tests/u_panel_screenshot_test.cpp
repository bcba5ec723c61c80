// Pictures of the control panel over small fixture folders, for a look at the window.
#include "application/window_cleanup.h"
#include "controls/iconset.h"
#include "file_contents.h"
#include "files.h"
#include "scoped_setting.h"
#include "screenshot.h"
#include "u_panel.h"
#include "u_panel_display.h"
#include "u_panel_items.h"
#include "u_panel_main.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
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
  EXPECT_TRUE(cPanelDisplay::Instance()->toPlainText().contains(QStringLiteral("Kelvo Board")));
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

}  // namespace
