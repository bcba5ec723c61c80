// A project opened by a click on its mark in the control panel's tree, under the
// program's style sheet, then the program left at once: the project's windows open, and
// the panel and everything below it go (run it under the allocator's checks, with
// LD_PRELOAD=libc_malloc_debug.so.0 GLIBC_TUNABLES=glibc.malloc.check=3, or in a
// KELVO_ASAN build).
#include "application_sheet.h"
#include "editor/basewindow.h"
#include "editor/editorwindow.h"
#include "editor/windowfiles.h"
#include "file_contents.h"
#include "kelvorc.h"
#include "message_answers.h"
#include "scoped_environment.h"
#include "scoped_setting.h"
#include "UI/ControlPanel/u_panel.h"
#include "UI/ControlPanel/u_panel_items.h"
#include "UI/ControlPanel/u_panel_main.h"
#include "window_cleanup.h"

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace PanelExitTest {

// The item of that name below the Projects entry, the folders on the way opened.
QTreeWidgetItem* FindItem(QTreeWidget* tree, QTreeWidgetItem* under, const QString& name, int depth = 0)
{
  const int count = under ? under->childCount() : tree->topLevelItemCount();
  for (int i = 0; i < count; ++i) {
    QTreeWidgetItem* item = under ? under->child(i) : tree->topLevelItem(i);
    if (item->text(0) == name)
      return item;
  }
  if (depth > 3)
    return nullptr;
  for (int i = 0; i < count; ++i) {
    QTreeWidgetItem* item = under ? under->child(i) : tree->topLevelItem(i);
    if (under == nullptr && item->text(0) != QStringLiteral("Projects"))
      continue;
    item->setExpanded(true);
    if (QTreeWidgetItem* found = FindItem(tree, item, name, depth + 1))
      return found;
  }
  return nullptr;
}

// The project of two drawings whose project file keeps their two windows, as a session
// that had them open leaves it; its folder.
QString WriteProject(const QString& projects)
{
  const QString project = projects + QStringLiteral("/astable");
  if (!QDir().mkpath(project) ||
      !WriteFileBytes(project + QStringLiteral("/astable.brd"),
                      ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/design.brd"))) ||
      !WriteFileBytes(project + QStringLiteral("/astable.sch"),
                      ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/design.sch"))) ||
      !WriteFileBytes(project + QStringLiteral("/kelvo.epf"),
                      "[Kelvo]\nVersion=\"09 06 02\"\nGlobals=\"Globals\"\nDesktop=\"Desktop\"\n\n"
                      "[Globals]\nAutoSaveProject=1\n\n"
                      "[Win_1]\nType=\"Board Editor\"\nNumber=1\nFile=\"astable.brd\"\n\n"
                      "[Win_2]\nType=\"Schematic Editor\"\nNumber=2\nFile=\"astable.sch\"\n\n"
                      "[Desktop]\nWindow=\"Win_1\"\nWindow=\"Win_2\"\n"))
    return QString();
  return project;
}

// A click on the mark of the project's row in the panel's tree; false when the row is
// not there.
bool ClickProjectMark(cControlPanel* panel, const QString& name)
{
  QTreeWidget* tree = panel->GetMain()->GetTree();
  QTreeWidgetItem* item = FindItem(tree, nullptr, name);
  if (!item)
    return false;
  tree->scrollToItem(item);
  const QRect row = tree->visualItemRect(item);
  const QPoint mark(tree->header()->sectionViewportPosition(1) + tree->header()->sectionSize(1) / 2,
                    row.center().y());
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, mark);
  for (int i = 0; i < 20; ++i)
    QApplication::processEvents();
  return true;
}

QList<QPointer<cEditorWindow>> VisibleEditors()
{
  QList<QPointer<cEditorWindow>> editors;
  for (QWidget* window : QApplication::topLevelWidgets())
    if (auto* editor = qobject_cast<cEditorWindow*>(window))
      if (editor->isVisible())
        editors << editor;
  return editors;
}

// The entry of the window's menu bar menu, found by their texts without the '&'.
QAction* MenuEntry(QMainWindow* window, const QString& menuText, const QString& entryText, QMenu** menu)
{
  auto plain = [](QString text) { return text.remove(QLatin1Char('&')); };
  for (QAction* top : window->menuBar()->actions())
    if (top->menu() && plain(top->text()) == menuText)
      for (QAction* entry : top->menu()->actions())
        if (plain(entry->text()) == entryText) {
          *menu = top->menu();
          return entry;
        }
  return nullptr;
}

}  // namespace PanelExitTest

TEST(PanelExit, AProjectOpenedByItsMarkOpensItsWindowsAndTheProgramLeaves)
{
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  const QString projects = home.filePath(QStringLiteral("projects"));
  const QString project = PanelExitTest::WriteProject(projects);
  ASSERT_FALSE(project.isEmpty());
  cScopedEnvironment kelvoHome{"KELVO_HOME", home.path()};
  cScopedSetting folders{"Directories.Epf", projects.toUtf8().constData()};
  cScopedSetting open{"Project.Dir", nullptr};
  cMessageAnswers answers;
  tApplicationSheet sheet;

  cControlPanel* panel = cControlPanel::Instance();
  panel->show();
  QApplication::processEvents();
  ASSERT_TRUE(PanelExitTest::ClickProjectMark(panel, QStringLiteral("astable")));
  EXPECT_EQ(QDir(KelvoRc.GetString(QStringLiteral("Project.Dir"))).canonicalPath(), QDir(project).canonicalPath());
  EXPECT_EQ(PanelExitTest::VisibleEditors().size(), 2);
  const QStringList recent = ReadRecentFiles(QStringLiteral(".epf"));
  ASSERT_FALSE(recent.isEmpty());
  EXPECT_EQ(QDir(recent.first()).canonicalPath(), QDir(project).canonicalPath());

  // File > Exit: the panel closes, and its windows with it.
  panel->LeaveProgram();
  for (int i = 0; i < 20; ++i)
    QApplication::processEvents();
  for (QWidget* window : QApplication::topLevelWidgets())
    EXPECT_FALSE(qobject_cast<cEditorWindow*>(window) && window->isVisible()) << window->windowTitle().toStdString();
  CloseEditorWindowsAndPanel();
  EXPECT_EQ(cControlPanel::Existing(), nullptr);
}

// File > Exit picked with the mouse in an editor window's menu, as a user leaves after
// opening a project from the panel: the panel closes every window, this one too, while
// its menu is still handling the click. The window must outlive that click (deleted
// inside it, the menu's code writes to freed memory on its way out, and glibc stopped
// the exit with "malloc(): unaligned tcache chunk detected" before the settings were
// written); once the loop runs, every window goes and the session's state is kept.
TEST(PanelExit, FileExitPickedInAnEditorsMenuEndsTheProgramAfterTheClickAndKeepsTheSession)
{
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  const QString projects = home.filePath(QStringLiteral("projects"));
  const QString project = PanelExitTest::WriteProject(projects);
  ASSERT_FALSE(project.isEmpty());
  cScopedEnvironment kelvoHome{"KELVO_HOME", home.path()};
  cScopedSetting folders{"Directories.Epf", projects.toUtf8().constData()};
  cScopedSetting open{"Project.Dir", nullptr};
  cMessageAnswers answers;
  tApplicationSheet sheet;

  cControlPanel* panel = cControlPanel::Instance();
  panel->show();
  QApplication::processEvents();
  ASSERT_TRUE(PanelExitTest::ClickProjectMark(panel, QStringLiteral("astable")));
  const QList<QPointer<cEditorWindow>> editors = PanelExitTest::VisibleEditors();
  ASSERT_EQ(editors.size(), 2);

  for (const QPointer<cEditorWindow>& editor : editors) {
    SCOPED_TRACE(editor->windowTitle().toStdString());
    QMenu* file = nullptr;
    ASSERT_NE(PanelExitTest::MenuEntry(editor, QStringLiteral("File"), QStringLiteral("Exit"), &file), nullptr);
  }
  QPointer<cEditorWindow> editor = editors.first();
  QMenu* file = nullptr;
  QAction* exit = PanelExitTest::MenuEntry(editor, QStringLiteral("File"), QStringLiteral("Exit"), &file);
  QPointer<QMenu> menu = file;
  QPointer<cControlPanel> kept = panel;
  file->popup(editor->mapToGlobal(QPoint(10, 10)));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(file));
  const QPoint entry = file->actionGeometry(exit).center();
  QTest::mouseMove(file, entry);
  QTest::mouseClick(file, Qt::LeftButton, Qt::NoModifier, entry);
  // Back from the click, before the loop runs again: the window and its menu are there.
  EXPECT_FALSE(editor.isNull());
  EXPECT_FALSE(menu.isNull());

  for (int i = 0; i < 20 && (kept || !PanelExitTest::VisibleEditors().isEmpty()); ++i) {
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  EXPECT_TRUE(kept.isNull());
  EXPECT_TRUE(PanelExitTest::VisibleEditors().isEmpty());
  EXPECT_EQ(QDir(KelvoRc.GetString(QStringLiteral("Project.Dir"))).canonicalPath(), QDir(project).canonicalPath());
  const QStringList recent = ReadRecentFiles(QStringLiteral(".epf"));
  ASSERT_FALSE(recent.isEmpty());
  EXPECT_EQ(QDir(recent.first()).canonicalPath(), QDir(project).canonicalPath());
  CloseEditorWindowsAndPanel();
  EXPECT_EQ(cControlPanel::Existing(), nullptr);
}
