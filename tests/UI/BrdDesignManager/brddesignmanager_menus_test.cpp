// The context menus of the board design manager's lists: which entries a right click
// shows and enables for the chosen rows, and what the entries do to the board.
#include "panel_board.h"

#include "UI/BrdDesignManager/contextmenutreeview.h"
#include "controls/iconset.h"
#include "process_runner.h"
#include "screenshot.h"

#include <QAction>
#include <QFileInfo>
#include <QImage>
#include <QMenu>
#include <QStringList>
#include <QTreeView>
#include <gtest/gtest.h>

#include <vector>

namespace BrdMenusTest {

using PanelBoard::tPanelBoard;

QString XmlOf(const oAny* object)
{
  return EditBoard::XmlOf(object);
}

// The shown entries of a popup as a right click prepares it: "Title/Entry" inside
// submenus, "(off)" after a disabled one; separators left out.
QStringList ShownEntries(const QMenu* popup, const QString& prefix = QString())
{
  // Submenus are walked recursively with their title added to the prefix, so "Traces, Vias" under
  // "Ripup" becomes "Ripup/Traces, Vias". The title alone is not listed, hence a submenu without
  // shown entries leaves no trace in the result.
  QStringList entries;
  for (QAction* action : popup->actions()) {
    // Visibility is read from the action itself, so the popup does not have to be on screen.
    if (action->isSeparator() || !action->isVisible())
      continue;
    if (action->menu()) {
      entries << ShownEntries(action->menu(), prefix + action->text() + QLatin1Char('/'));
      continue;
    }
    entries << prefix + action->text() + (action->isEnabled() ? QString() : QStringLiteral(" (off)"));
  }
  return entries;
}

// The menu as the section's tree view shows it for its present selection.
QStringList RightClick(DesignManagerSectionView* section)
{
  // Takes the same steps as the trigger helper further down: hand over the current index and
  // selection, update the entries from the action mask of the selected rows and the tree's filter,
  // then read the popup. Reading it without the update would show the entries of an earlier
  // selection.
  ContextMenuTreeView* tree = section->TreeView();
  ContextMenuTreeView::Menu* menu = tree->GetMenu();
  menu->SetContext(tree->currentIndex(), tree->selectionModel());
  menu->Update(SelectionActionMask(tree), tree->ActionFilter());
  return ShownEntries(menu->GetPopup());
}

// The entries outside the Types submenu, which every item section shows.
QStringList WithoutTypes(const QStringList& entries)
{
  QStringList rest;
  for (const QString& entry : entries)
    if (!entry.startsWith(QLatin1String("Types/")))
      rest << entry;
  return rest;
}

// Matches by prefix, so "Types/" asks whether that submenu shows anything at all, whatever its
// entries are.
bool HasEntry(const QStringList& entries, const QString& prefix)
{
  for (const QString& entry : entries)
    if (entry.startsWith(prefix))
      return true;
  return false;
}

TEST(BrdDesignManagerMenus, DeviceAndSignalListsOfferTheirEntries)
{
  tPanelBoard b;
  // "Device Sets" has nothing to offer.
  EXPECT_TRUE(RightClick(b.form().sectionComponentClass).isEmpty());

  // One, two and three devices: the rip-up between devices takes exactly two.
  const QString select = QStringLiteral("Select in editor");
  // With one or three devices the rip-up entry stays in the menu but is disabled; it is not
  // hidden.
  const struct {
    std::vector<const char*> devices;
    bool ripupEnabled;
  } deviceCases[] = {{{"E1"}, false}, {{"E1", "E3"}, true}, {{"E1", "E3", "U1"}, false}};
  for (const auto& c : deviceCases) {
    std::vector<oAny*> chosen;
    for (const char* name : c.devices)
      chosen.push_back(b.Element(name));
    QItemSelectionModel* selection = b.Choose(b.form().sectionComponent, chosen);
    // selection() holds ranges, not rows. Three devices must give three ranges even if their rows
    // are neighbours, so a merged range would fail here.
    ASSERT_EQ(selection->selection().size(), int(c.devices.size())) << "one range per device";
    const QString ripup = QStringLiteral("Ripup between devices") + (c.ripupEnabled ? "" : " (off)");
    EXPECT_EQ(RightClick(b.form().sectionComponent),
              (QStringList{select, QStringLiteral("Delete"), ripup, QStringLiteral("Fanout Device")}))
        << c.devices.size();
  }

  // Net classes, with and without a chosen class.
  b.panel->SetView(BrdDesignManager::PCBNets);
  b.ChooseAllClasses();
  // The entry does not depend on a chosen class, so the same list is expected again after the
  // choice is cleared.
  EXPECT_EQ(RightClick(b.form().sectionNetClass), QStringList{QStringLiteral("Edit net classes...")});
  b.Choose(b.form().sectionNetClass, {});
  EXPECT_EQ(RightClick(b.form().sectionNetClass), QStringList{QStringLiteral("Edit net classes...")});

  b.ChooseSignals({b.Signal("S1"), b.Signal("S2")});
  EXPECT_EQ(RightClick(b.form().sectionNet), (QStringList{select, QStringLiteral("Ripup signals"),
                                                          QStringLiteral("Quick route"), QStringLiteral("Fanout Signal")}));
}

// An entry is shown only if all chosen rows support it. Contact references alone offer "Go to
// device" and copper alone offers "Ripup"; a contact reference with a via offers neither, which
// leaves the select entry and the type filter.
TEST(BrdDesignManagerMenus, SignalItemMasksDecideTheEntries)
{
  tPanelBoard b;
  const QString select = QStringLiteral("Show/Select in editor");
  // Contact references alone: the jump to the device.
  b.ChooseSignalItems({b.Signal("S1")}, {b.ContactRef("S1", "E1"), b.ContactRef("S1", "E2")});
  const QStringList contacts = RightClick(b.form().sectionNetItem);
  EXPECT_TRUE(contacts.contains(QStringLiteral("Go to device")));
  EXPECT_TRUE(contacts.contains(select));
  EXPECT_TRUE(HasEntry(contacts, QStringLiteral("Types/")));
  // A contact reference with a via: no common entry, and no "Ripup" submenu.
  b.ChooseSignalItems({b.Signal("S1")}, {b.ContactRef("S1", "E1"), b.ViaOf("S1")});
  const QStringList disjoint = RightClick(b.form().sectionNetItem);
  EXPECT_EQ(WithoutTypes(disjoint), QStringList{select});
  EXPECT_TRUE(HasEntry(disjoint, QStringLiteral("Types/")));
  // Wire and via: the copper rip-ups.
  b.ChooseSignalItems({b.Signal("S1")}, {b.WireOn("S1", 1), b.ViaOf("S1")});
  const QStringList copper = RightClick(b.form().sectionNetItem);
  EXPECT_TRUE(copper.contains(QStringLiteral("Ripup/Traces, Vias")));
  EXPECT_TRUE(copper.contains(QStringLiteral("Ripup/Connected copper")));
  EXPECT_TRUE(copper.contains(QStringLiteral("Ripup/Connected copper on same layer")));
  EXPECT_FALSE(copper.contains(QStringLiteral("Go to device")));

  // Device items: the contacts of a device jump to their signal.
  b.panel->SetView(BrdDesignManager::PCBComponents);
  b.Choose(b.form().sectionComponent, {b.Element("E1")});
  QTreeView* items = b.form().sectionComponentItem->TreeView();
  items->selectAll();
  // An empty selection would make the checks on the entries below meaningless, so the device must
  // list at least one item.
  ASSERT_GT(items->selectionModel()->selectedRows().size(), 0);
  const QStringList deviceItems = RightClick(b.form().sectionComponentItem);
  EXPECT_TRUE(deviceItems.contains(QStringLiteral("Go to signal")));
  EXPECT_TRUE(deviceItems.contains(select));
}

// A menu entry triggered on chosen rows does what the panel's slot does.
TEST(BrdDesignManagerMenus, RipupAndDeleteEntriesChangeTheBoard)
{
  // Finds an entry by its path, triggers it and returns true, or returns false if no visible entry
  // matches. The menu is prepared first, exactly as for a right click.
  const auto trigger = [](DesignManagerSectionView* section, const QString& path) {
    ContextMenuTreeView* tree = section->TreeView();
    ContextMenuTreeView::Menu* menu = tree->GetMenu();
    menu->SetContext(tree->currentIndex(), tree->selectionModel());
    menu->Update(SelectionActionMask(tree), tree->ActionFilter());
    const QStringList parts = path.split(QLatin1Char('/'));
    const QMenu* popup = menu->GetPopup();
    for (int i = 0; i < parts.size(); ++i)
      for (QAction* action : popup->actions()) {
        if (action->text() != parts[i] || !action->isVisible())
          continue;
        // More path parts follow, so the search goes on inside this submenu. The break ends the
        // loop over the old popup's actions, and the next round reads those of the new one. For
        // "Ripup/Connected copper" the first round enters "Ripup" and the second triggers the
        // entry.
        if (i + 1 < parts.size()) {
          popup = action->menu();
          break;
        }
        EXPECT_TRUE(action->isEnabled()) << path.toStdString();
        action->trigger();
        return true;
      }
    return false;
  };
  // As the slot tests of the panel: what stays routed of S3 afterwards.
  const struct {
    // The flags tell what is left of S3, which starts with a wire on layer 1, a via and a wire on
    // layer 16. From the chosen layer 1 wire, "Traces, Vias" removes just that wire, "Connected
    // copper" goes on through the via to the other side, and "on same layer" stops at the via.
    const char* entry;
    int chosenLayer;  // 0: the signal itself
    bool topWire, via, bottomWire;
  } ripups[] = {
      {"Ripup signals", 0, false, false, false},
      {"Ripup/Traces, Vias", 1, false, true, true},
      {"Ripup/Connected copper", 1, false, false, false},
      {"Ripup/Connected copper on same layer", 1, false, true, true},
  };
  for (const auto& c : ripups) {
    SCOPED_TRACE(c.entry);
    // A new board for each case, as the rip-up before it has already removed copper of S3.
    tPanelBoard b;
    oSignal* signal = b.Signal("S3");
    // The chosen layer also decides the section: 0 selects the signal in the signal list, another
    // value selects the wire on that layer in the item list. The trigger call below must use the
    // same section.
    if (c.chosenLayer)
      b.ChooseSignalItems({signal}, {b.WireOn("S3", c.chosenLayer)});
    else
      b.ChooseSignals({signal});
    const int steps = b.UndoSteps();
    ASSERT_TRUE(trigger(c.chosenLayer ? b.form().sectionNetItem : b.form().sectionNet, QLatin1String(c.entry)));
    EXPECT_EQ(b.UndoSteps(), steps + 1);
    EXPECT_EQ(b.UndoText(), QStringLiteral("Ripup"));
    const QString xml = XmlOf(signal);
    EXPECT_EQ(xml.contains(QStringLiteral("layer=\"1\"")), c.topWire) << xml.toStdString();
    EXPECT_EQ(xml.contains(QStringLiteral("<via")), c.via) << xml.toStdString();
    EXPECT_EQ(xml.contains(QStringLiteral("layer=\"16\"")), c.bottomWire) << xml.toStdString();
    // Whatever is ripped up, the signal must keep a wire on layer 19, the layer of unrouted
    // connections.
    EXPECT_TRUE(xml.contains(QStringLiteral("layer=\"19\""))) << xml.toStdString();
    // Another signal keeps its copper: the rip-up must not reach beyond the chosen one.
    EXPECT_TRUE(XmlOf(b.Signal("S1")).contains(QStringLiteral("layer=\"1\"")));
  }
  {
    tPanelBoard b;
    // Exactly two devices, since the entry is disabled for any other number tried above.
    b.Choose(b.form().sectionComponent, {b.Element("E2"), b.Element("E3")});
    ASSERT_TRUE(trigger(b.form().sectionComponent, QStringLiteral("Ripup between devices")));
    EXPECT_FALSE(XmlOf(b.Signal("S3")).contains(QStringLiteral("<via")));
  }
  {
    tPanelBoard b;
    b.Choose(b.form().sectionComponent, {b.Element("E4")});
    ASSERT_TRUE(trigger(b.form().sectionComponent, QStringLiteral("Delete")));
    EXPECT_FALSE(b.Element("E4"));
    EXPECT_EQ(b.UndoText(), QStringLiteral("Delete"));
  }
}


// The group menus are built anew at every selection change of their section.
TEST(BrdDesignManagerMenus, GroupMenusFollowTheChosenRows)
{
  tPanelBoard b;
  b.panel->SetView(BrdDesignManager::PCBGroups);
  // The return type is spelled out because the lists given to Choose hold oAny pointers, while
  // FindGroup returns a board group.
  const auto group = [&b](const char* name) -> oAny* { return b.board()->FindGroup(QString::fromLatin1(name)); };
  // Drops the entries of all submenus, whereas WithoutTypes drops those of "Types" alone. The
  // contents of "Add To" and "Remove From" depend on the groups of the board and are checked
  // separately.
  const auto outsideSubmenus = [](const QStringList& entries) {
    QStringList rest;
    for (const QString& entry : entries)
      if (!entry.contains(QLatin1Char('/')))
        rest << entry;
    return rest;
  };
  const QString select = QStringLiteral("Select in editor");
  b.Choose(b.form().sectionGroup, {group("G1"), group("G2")});
  const QStringList two = RightClick(b.form().sectionGroup);
  // "Properties" is absent for two groups and appears once a single one is chosen, as the next
  // check shows.
  EXPECT_EQ(outsideSubmenus(two), (QStringList{select, QStringLiteral("Ungroup"), QStringLiteral("Clear Group"),
                                               QStringLiteral("Delete")}));
  // Both groups may join G3.
  EXPECT_TRUE(two.contains(QStringLiteral("Add To/G3"))) << two.join(QLatin1Char(',')).toStdString();
  b.Choose(b.form().sectionGroup, {group("G1")});
  EXPECT_EQ(outsideSubmenus(RightClick(b.form().sectionGroup)),
            (QStringList{select, QStringLiteral("Ungroup"), QStringLiteral("Clear Group"), QStringLiteral("Delete"),
                         QStringLiteral("Properties")}));
  b.Choose(b.form().sectionGroup, {});
  // Without a chosen group nothing is offered, not even disabled entries.
  EXPECT_TRUE(RightClick(b.form().sectionGroup).isEmpty());

  // The members of G1; once the choice is cleared only the type filter is offered.
  b.Choose(b.form().sectionGroup, {group("G1")});
  // The group has to be chosen first, because the item list shows the members of the chosen
  // groups.
  b.Choose(b.form().sectionGroupItem, {b.Element("E1")});
  const QStringList member = RightClick(b.form().sectionGroupItem);
  EXPECT_EQ(outsideSubmenus(member), (QStringList{QStringLiteral("Select in editor"), QStringLiteral("New Group"),
                                                  QStringLiteral("Properties")}));
  EXPECT_TRUE(member.contains(QStringLiteral("Remove From/G1"))) << member.join(QLatin1Char(',')).toStdString();
  b.Choose(b.form().sectionGroupItem, {});
  const QStringList none = RightClick(b.form().sectionGroupItem);
  EXPECT_TRUE(WithoutTypes(none).isEmpty()) << none.join(QLatin1Char(',')).toStdString();
  EXPECT_TRUE(HasEntry(none, QStringLiteral("Types/")));

  // "Clear Group" from the menu empties the chosen group in one step.
  b.Choose(b.form().sectionGroup, {group("G2")});
  ContextMenuTreeView::Menu* menu = b.form().sectionGroup->TreeView()->GetMenu();
  // Called for its effect, not its result: it brings the menu up to date with G2 before an entry
  // is triggered.
  RightClick(b.form().sectionGroup);
  for (QAction* action : menu->GetPopup()->actions())
    if (action->text() == QStringLiteral("Clear Group"))
      action->trigger();
  // The group must still be found; clearing takes out its members but not the group itself.
  EXPECT_TRUE(b.board()->FindGroup(QStringLiteral("G2"))->GetMembers().empty());
  EXPECT_EQ(b.UndoText(), QStringLiteral("Clear Group"));
}


TEST(BrdDesignManagerMenus, ScreenshotOfTheMenuOfTwoChosenGroups)
{
  // The icons are loaded from the program's directory before the panel is created, so that they
  // are available when it is built.
  LoadSvgIcons(QFileInfo(KelvoBinary()).absolutePath());
  tPanelBoard b;
  b.panel->SetView(BrdDesignManager::PCBGroups);
  b.dock->resize(340, 700);
  b.dock->show();
  b.Choose(b.form().sectionGroup, {b.board()->FindGroup(QStringLiteral("G1")), b.board()->FindGroup(QStringLiteral("G2"))});
  // Prepares the entries for the two chosen groups; popup() further down only shows what is
  // already there.
  RightClick(b.form().sectionGroup);
  QMenu* popup = b.form().sectionGroup->TreeView()->GetMenu()->GetPopup();
  QMenu* addTo = nullptr;
  for (QAction* action : popup->actions())
    if (action->menu() && action->text() == QStringLiteral("Add To"))
      addTo = action->menu();
  // Stops here if there is no such submenu, since the pointer is used from now on.
  ASSERT_TRUE(addTo);
  QStringList offered;
  for (QAction* action : addTo->actions())
    offered << action->text();
  // The groups that either chosen group may join.
  EXPECT_TRUE(offered.contains(QStringLiteral("G3"))) << offered.join(QLatin1Char(',')).toStdString();
  EXPECT_TRUE(offered.contains(QStringLiteral("G4"))) << offered.join(QLatin1Char(',')).toStdString();
  // popup() returns at once, unlike exec(), so the test can go on with both menus open. The
  // submenu is placed at the right edge of the first menu, whose width is read after it has been
  // shown.
  popup->popup(b.dock->mapToGlobal(QPoint(60, 120)));
  addTo->popup(popup->mapToGlobal(QPoint(popup->width(), 0)));
  tPanelBoard::Settle();
  // The limits are lower bounds that tell a drawn picture from a blank one; they do not compare
  // the pictures with a reference. They shrink with the widget, from 1000 for the dock to 50 for
  // the submenu.
  EXPECT_GT(CountInk(SaveScreenshot(b.dock, QStringLiteral("brddesignmanager_groups"))), 1000);
  EXPECT_GT(CountInk(SaveScreenshot(popup, QStringLiteral("brddesignmanager_groups_menu"))), 100);
  EXPECT_GT(CountInk(SaveScreenshot(addTo, QStringLiteral("brddesignmanager_groups_addto"))), 50);
  // The submenu is closed before the menu it belongs to, and both before the panel goes away at
  // the end of the test.
  addTo->close();
  popup->close();
}

}  // namespace BrdMenusTest
