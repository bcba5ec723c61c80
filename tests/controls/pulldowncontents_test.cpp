// The menus an editor window's menu object builds for each drawing type and what
// their entries send or call.
#include "u_ctrl/pulldownmenu.h"

#include "control_windows.h"
#include "editor/editorwindow.h"
#include "kelvorc.h"
#include "scoped_prefix.h"
#include "scoped_setting.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QObject>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace PulldownContentsTest {

using namespace ControlWindows;

// A null menu gives an empty list, the same result as a menu without entries. Separators appear as
// "---" so that the grouping can be compared too.
QStringList Labels(const QMenu* menu)
{
  QStringList labels;
  if (!menu)
    return labels;
  for (const QAction* action : menu->actions())
    labels << (action->isSeparator() ? QStringLiteral("---") : action->text());
  return labels;
}

// The text must match exactly, with its ampersand and dots, and the first match wins. A null menu
// is accepted, so lookups can be chained through SubMenu without checks in between.
QAction* Find(const QMenu* menu, const QString& label)
{
  if (menu)
    for (QAction* action : menu->actions())
      if (action->text() == label)
        return action;
  return nullptr;
}

// Null if the entry is missing and also if it exists but opens no menu.
QMenu* SubMenu(const QMenu* menu, const QString& title)
{
  QAction* action = Find(menu, title);
  return action ? action->menu() : nullptr;
}

// The texts the menu object sends.
struct tSent : QObject {
  explicit tSent(cPulldownMenu* menu)
  {
    // With this object as context, Qt ends the connection when it is destroyed, so repeated use on
    // one menu does not pile up receivers.
    connect(menu, &cPulldownMenu::Command, this, [this](const QString& text) { texts << text; });
  }
  // Hands out the texts and empties the store, so the next call returns only what was sent since.
  QStringList Take()
  {
    QStringList taken = texts;
    texts.clear();
    return taken;
  }
  QStringList texts;
};

// Listens only while the action is triggered. A null action gives an empty list, just like an
// entry that sends nothing; for slot entries the window's call counters tell the two apart.
QStringList Sent(cPulldownMenu* menu, QAction* action)
{
  tSent sent(menu);
  if (action)
    action->trigger();
  return sent.Take();
}

// Covers the key prefixes of all three editors. The tests declare it before the window, so the
// window is destroyed first and its whole life falls inside the scope.
struct tKeys {
  tKeys() : keys({QStringLiteral("Brd.Key."), QStringLiteral("Sch.Key."), QStringLiteral("Lbr.Key.")}) {}
  cScopedPrefixes keys;
};

TEST(PulldownContents, ABoardWindowsMenuBarFileMenuAndTools)
{
  tKeys keys;
  tIcons icons;
  tBoardWindow window;
  cPulldownMenu* menu = window->GetPulldownMenu();
  QStringList titles;
  for (const QAction* action : window->menuBar()->actions())
    if (!action->isSeparator())
      titles << action->text();
  EXPECT_EQ(titles, (QStringList{"&File", "&Edit", "&Draw", "&View", "&Tools", "&Library", "&Options", "&Window",
                                 "&Help"}));
  EXPECT_NE(Find(window->GetHelpMenu(), QStringLiteral("&Board Editor")), nullptr);

  QMenu* file = menu->GetMenu(cPulldownMenu::msFile);
  // QChar(1) puts the control character with code 1 into the text, not the digit "1".
  EXPECT_EQ(Sent(menu, Find(file, QStringLiteral("&New"))),
            QStringList{QStringLiteral("Edit ") + QChar(1) + QStringLiteral("untitled")});
  EXPECT_EQ(Sent(menu, Find(file, QStringLiteral("&Open..."))), QStringList{QStringLiteral("Edit")});
  EXPECT_EQ(Sent(menu, Find(file, QStringLiteral("Save &as..."))),
            QStringList{QStringLiteral("Write ") + QChar(1)});
  EXPECT_EQ(Sent(menu, Find(file, QStringLiteral("S&witch to schematic"))), QStringList{QStringLiteral("Edit .sch")});
  // A board window offers only the switch to the other drawing, not to its own kind.
  EXPECT_EQ(Find(file, QStringLiteral("S&witch to board")), nullptr);
  // Slot entries call the window and send nothing.
  EXPECT_TRUE(Sent(menu, Find(file, QStringLiteral("CA&M Processor..."))).isEmpty());
  EXPECT_EQ(window->camCalls, 1);
  EXPECT_TRUE(Sent(menu, Find(file, QStringLiteral("Generate CAM data"))).isEmpty());
  EXPECT_EQ(window->directCamCalls, 1);

  QMenu* import = SubMenu(file, QStringLiteral("&Import"));
  EXPECT_EQ(Labels(import), (QStringList{"KELVO drawing...", "---", "P-CAD/Altium/Protel...", "Bitmap...", "DXF...",
                                         "Gerber...", "Netlist..."}));
  EXPECT_EQ(Sent(menu, Find(import, QStringLiteral("Gerber..."))), QStringList{QStringLiteral("Run import-gerber.ulp")});
  QMenu* exports = SubMenu(file, QStringLiteral("&Export"));
  EXPECT_EQ(Labels(exports), (QStringList{"Netlist", "Partlist", "Pinlist", "Image", "---", "DXF", "Fabmaster",
                                          "Hyperlynx", "IDF 3D", "IPC", "Mount SMD", "Libraries", "STEP"}));
  EXPECT_EQ(Sent(menu, Find(exports, QStringLiteral("Pinlist"))), QStringList{QStringLiteral("Export Pinlist")});

  // The user programs in the order of their labels, not of their collection.
  QStringList programs = Labels(menu->GetMenu(cPulldownMenu::msTools));
  // The programs are the last group of the menu, so everything after the last separator is taken.
  // Without a separator lastIndexOf gives -1, and mid(0) keeps the whole list.
  programs = programs.mid(programs.lastIndexOf(QStringLiteral("---")) + 1);
  EXPECT_EQ(programs, (QStringList{"Calculate print inductor...", "Drill legend...", "Element array placement...",
                                   "Mill outlines...", "Panelize...", "Search...", "Statistics..."}));
  EXPECT_EQ(Sent(menu, Find(menu->GetMenu(cPulldownMenu::msTools), QStringLiteral("Statistics..."))),
            QStringList{QStringLiteral("Run statistic-brd.ulp")});

  // Announcing the same type again keeps the menus as they are.
  QAction* save = Find(file, QStringLiteral("&Save"));
  menu->ChangeDrawingType(1);
  // The addresses are compared, not the labels: a rebuilt menu would show the same text on a new
  // action.
  EXPECT_EQ(Find(file, QStringLiteral("&Save")), save);
}

// The window starts with no drawing type open, then changes to type 8 and type 32. The same menus
// are refilled each time, so menu pointers stay usable, while actions have to be looked up again
// after a change.
TEST(PulldownContents, LibraryTypesChangeTheMenusInPlace)
{
  tKeys keys;
  tIcons icons;
  tLibraryWindow window;
  cPulldownMenu* menu = window->GetPulldownMenu();
  // A library window has no Tools menu, before or after a type is opened; callers of GetMenu have
  // to expect null for it.
  EXPECT_EQ(menu->GetMenu(cPulldownMenu::msTools), nullptr);
  QMenu* edit = menu->GetMenu(cPulldownMenu::msEdit);
  QMenu* file = menu->GetMenu(cPulldownMenu::msFile);
  // Nothing open: no undo, no print, nothing to draw.
  EXPECT_EQ(Find(edit, QStringLiteral("Undo")), nullptr);
  EXPECT_EQ(Find(edit, QStringLiteral("Redo")), nullptr);
  EXPECT_EQ(Find(file, QStringLiteral("&Print...")), nullptr);
  EXPECT_TRUE(Labels(menu->GetMenu(cPulldownMenu::msDraw)).isEmpty());
  // The toggles of the library's document panels follow the view entries; the
  // selection filter's and the inspector's come only once a symbol or package is edited.
  EXPECT_EQ(Labels(menu->GetMenu(cPulldownMenu::msView)),
            (QStringList{"&Layer settings...", "&Grid...", "---", "&Redraw", "Zoom to &fit", "Zoom &in", "Zoom &out",
                         "&Zoom select"}));

  menu->ChangeDrawingType(8);
  EXPECT_EQ(menu->GetMenu(cPulldownMenu::msFile), file) << "rebuilt in place";
  EXPECT_EQ(menu->GetMenu(cPulldownMenu::msTools), nullptr);
  // Here New sends an Open command, where the board window's entry of the same name sends Edit.
  EXPECT_EQ(Sent(menu, Find(file, QStringLiteral("&New"))),
            QStringList{QStringLiteral("Open ") + QChar(1) + QStringLiteral("untitled")});
  EXPECT_EQ(Labels(SubMenu(file, QStringLiteral("&Import"))), (QStringList{"BSDL...", "DXF..."}));
  EXPECT_EQ(Labels(SubMenu(file, QStringLiteral("&Export"))), (QStringList{"Script", "Directory", "Image"}));
  EXPECT_NE(Find(edit, QStringLiteral("Undo")), nullptr);
  EXPECT_NE(Find(menu->GetMenu(cPulldownMenu::msDraw), QStringLiteral("&Pin")), nullptr);

  menu->ChangeDrawingType(32);
  // The entries keep their labels, but their status tips depend on the drawing type, so a rebuild
  // has to set them anew.
  EXPECT_EQ(Find(edit, QStringLiteral("&Add..."))->statusTip(), QStringLiteral("Add a symbol"));
  EXPECT_EQ(Find(edit, QStringLiteral("&Value..."))->statusTip(),
            QStringLiteral("Turn user definable value for this deviceset on/off"));
}

// Cut is offered only while the classic copy setting is on. The setting is read when the window
// builds its menus, so it must be in force before the window is made.
TEST(PulldownContents, CutFollowsTheClassicCopySetting)
{
  tKeys keys;
  tIcons icons;
  {
    // A null value stands for a setting that is not stored. The inner block ends this scope and
    // its window before the second scope sets the same key.
    cScopedSetting classic("Cmd.Copy.ClassicKelvoMode", nullptr);
    tBoardWindow window;
    EXPECT_EQ(Find(window->GetPulldownMenu()->GetMenu(cPulldownMenu::msEdit), QStringLiteral("Cu&t")), nullptr);
    // The key was absent before, so finding "0" shows that the default was written while the
    // window was built.
    EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Cmd.Copy.ClassicKelvoMode")), QStringLiteral("0"));
  }
  cScopedSetting classic("Cmd.Copy.ClassicKelvoMode", "1");
  tBoardWindow window;
  cPulldownMenu* menu = window->GetPulldownMenu();
  QMenu* edit = menu->GetMenu(cPulldownMenu::msEdit);
  const QStringList labels = Labels(edit);
  ASSERT_TRUE(labels.contains(QStringLiteral("Cu&t")));
  // Cut has to follow Copy directly; the index check would also fail if another entry came between
  // them.
  EXPECT_EQ(labels.indexOf(QStringLiteral("Cu&t")), labels.indexOf(QStringLiteral("Cop&y")) + 1);
  EXPECT_EQ(Sent(menu, Find(edit, QStringLiteral("Cu&t"))), QStringList{QStringLiteral("Cut")});
}

// Marking the library as managed replaces the entry for creating a managed library by those for
// working on one, and the read-only flag holds back the new version entry.
TEST(PulldownContents, ManagedLibrariesGetTheirEntriesByTheFlags)
{
  tKeys keys;
  tIcons icons;
  tLibraryWindow window;
  cPulldownMenu* menu = window->GetPulldownMenu();
  QMenu* library = menu->GetMenu(cPulldownMenu::msLibrary);
  EXPECT_NE(Find(library, QStringLiteral("&Create managed library...")), nullptr);

  menu->ChangeIsManaged(true, false, true);
  EXPECT_EQ(Find(library, QStringLiteral("&Create new version...")), nullptr) << "read-only";
  EXPECT_NE(Find(library, QStringLiteral("&Discard local edits...")), nullptr);
  QAction* assets = Find(library, QStringLiteral("&Update all assets to latest version..."));
  // The action is used directly below, so a missing entry has to end the test here.
  ASSERT_NE(assets, nullptr);
  // The signal switches the existing entry off or on without a rebuild, so the pointer found above
  // stays good for both checks.
  emit menu->DisableUpdateLibraryControls(true);
  EXPECT_FALSE(assets->isEnabled());
  emit menu->DisableUpdateLibraryControls(false);
  EXPECT_TRUE(assets->isEnabled());

  // The read-only flag alone waits for the next rebuild.
  menu->ChangeIsManaged(true, false, false);
  // Only the last argument differs from the call before, which does not refill the menu: the entry
  // is still missing although the library is no longer read-only.
  EXPECT_EQ(Find(library, QStringLiteral("&Create new version...")), nullptr);
}

// The description submenu is a class of its own that fills itself when it is about to open and
// sends its commands through its own signal, not through the menu object's.
TEST(PulldownContents, TheSchematicsDescriptionMenuOffersSchematicAndSheet)
{
  tKeys keys;
  tIcons icons;
  tSchematicWindow window;
  cPulldownMenu* menu = window->GetPulldownMenu();
  QMenu* edit = menu->GetMenu(cPulldownMenu::msEdit);
  // The cast gives null both for a missing submenu and for a plain QMenu, so the ASSERT covers the
  // two cases.
  auto* description = qobject_cast<cEditDescriptionMenu*>(SubMenu(edit, QStringLiteral("Description...")));
  ASSERT_NE(description, nullptr);
  EXPECT_NE(Find(edit, QStringLiteral("Assembly variants...")), nullptr);
  // The menu is never opened here, so the signal that fills it is sent by hand; without it there
  // would be no entries to compare or trigger.
  emit description->aboutToShow();
  EXPECT_EQ(Labels(description), (QStringList{"Schematic", "Sheet"}));
  QStringList sent;
  QObject::connect(description, &cEditDescriptionMenu::Command, [&sent](const QString& text) { sent << text; });
  // Listens to the menu object during the same trigger, to show that the command does not arrive
  // there as well and would not be run twice by a window that hears both.
  tSent fromMenu(menu);
  Find(description, QStringLiteral("Schematic"))->trigger();
  EXPECT_EQ(sent, QStringList{QStringLiteral("Description *")});
  EXPECT_TRUE(fromMenu.Take().isEmpty()) << "not an entry of the menu object";
}

}  // namespace PulldownContentsTest
