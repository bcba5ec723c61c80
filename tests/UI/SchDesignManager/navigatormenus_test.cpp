// The navigator's More menus and right-click menus: which entries each selection
// offers, and what the entries send to the editor or change in the drawing, each in
// one undo step.
#include "../Common/filter_fixture.h"

#include "UI/SchDesignManager/DocumentDesignManagerView.h"
#include "UI/SchDesignManager/navigatorpage.h"
#include "UI/SchDesignManager/schdesignmanager.h"
#include "UI/SchDesignManager/schdesignmanagergroupitemsmodel.h"
#include "UI/SchDesignManager/schdesignmanagergroupsmodel.h"
#include "UI/SchDesignManager/schdesignmanageritemsmodel.h"
#include "UI/SchDesignManager/schdesignmanagersectionview.h"
#include "UI/SchDesignManager/schdesignmanagertreeview.h"
#include "UI/SchDesignManager/showrowsindesign.h"
#include "UI/kelvobasemodel.h"
#include "commands/commands.h"
#include "commands/d_newgroup.h"
#include "dialogs/widgets/userrole.h"
#include "model/o_instan.h"
#include "model/o_pin.h"
#include "controls/iconset.h"
#include "texttools.h"

#include "dialog_driver.h"
#include "manager_state.h"
#include "navigator_schematic.h"
#include "process_runner.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>

#include <functional>

namespace NavigatorMenusTest {

using FilterFixture::tWindow;

// The options the tests choose; a window's design manager restores the stored ones, so
// they are set again once the window is there.
struct tOptions : tKeptOptions {
  tOptions() { Apply(); }
  // Static, so that code which opens a window later can set the two options again without building
  // a second tOptions.
  static void Apply()
  {
    SelectInDesignEnabled = true;
    ZoomToSelectionEnabled = false;
  }
};

// Both the file handed to the separate program run and the drawing of the test's own window start
// from these bytes, so what the two write can be compared. The library test cuts its .lbr file out
// of the same text.
QByteArray DeletionText()
{
  return ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/UI/SchDesignManager/data/deletion.sch"));
}

// The texts of a menu's entries, submenus by their title and separators as "-".
QStringList Entries(const QMenu* menu)
{
  QStringList texts;
  // The entries inside a submenu are not walked, so a title such as "Add To" shows only that the
  // submenu is offered, not what it holds.
  for (const QAction* action : menu->actions())
    texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
  return texts;
}

// What the window queues for the text typed by hand.
QStringList QueuedForTyped(cEditorWindow* window, const QString& text)
{
  // Emptied before the text so that only its own entries are read, and again afterwards so that
  // the menu action a test triggers next starts from an empty queue. Comparing the two lists
  // spares the tests from spelling out how entries look in the queue.
  ClearCommandQueue(window->GetQueue());
  window->slotCommand(text);
  const QStringList typed = QueuedEntries(window);
  ClearCommandQueue(window->GetQueue());
  return typed;
}

using tRowTest = std::function<bool(const QModelIndex&)>;

tRowTest ObjectIs(const oAny* object)
{
  // The lambda compares addresses only and does not read through the captured pointer. That lets
  // ClearGroupEmptiesItUngroupTakesItAwayEachInOneStep look for GN's row after the group has been
  // dissolved.
  return [object](const QModelIndex& index) { return AnyObjectFromVariant(index.data(UserRole::AnyObjectRole)) == object; };
}

tRowTest TextIs(const QString& text)
{
  // Reads the column of the index it is given. Collect hands over column 0, so a text in another
  // column, such as a net class name, needs a test that goes through sibling().
  return [text](const QModelIndex& index) { return index.data().toString() == text; };
}

// The navigator page of an editor window's design manager, which follows the edits.
struct tPage {
  // The order of the members matters: they are built from top to bottom and destroyed in reverse.
  // The options are kept before the window's manager restores its own and put back after the
  // window is gone; page refers into the window, so it comes last.
  tOptions options;
  tDefaultDockState defaults;
  tWindow window;
  NavigatorPage& page;

  tPage(const QString& name, const QByteArray& text) : window(name, text), page(PageOf(window))
  {
    // The options come before Refresh so that the choices it makes already run under the tests'
    // values. Processing events then lets posted work finish before a test chooses its first rows.
    tOptions::Apply();
    page.Refresh();
    QCoreApplication::processEvents();
  }
  static NavigatorPage& PageOf(const tWindow& window)
  {
    // The page is reached through the window's dock and the manager inside it, so the tests drive
    // the page that the window itself uses and not a separate one.
    auto* dock = window.window->findChild<DocumentDesignManagerView*>();
    auto* manager = dock ? qobject_cast<SchDesignManager*>(dock->GetManager()) : nullptr;
    EXPECT_TRUE(manager);
    return *manager->GetNavigatorPage();
  }
  oDrawing* drawing() const { return window.drawing(); }
  QTreeView* Tree(SchDesignManagerSectionView* section) const { return section->GetTreeView(); }
  QItemSelectionModel* Selection(SchDesignManagerSectionView* section) const
  {
    return Tree(section)->selectionModel();
  }
  // Walks the tree depth first, a parent before its children, whether or not the view has the
  // branch expanded. Each hit is added as a range of one cell in column 0, in tree order; a row
  // that passes two tests is added twice. A null model adds nothing.
  static void Collect(const QAbstractItemModel* model, const QModelIndex& parent, const std::vector<tRowTest>& tests,
                      QItemSelection& rows)
  {
    for (int row = 0; model && row < model->rowCount(parent); ++row) {
      const QModelIndex index = model->index(row, 0, parent);
      for (const tRowTest& test : tests)
        if (test(index))
          rows.select(index, index);
      Collect(model, index, tests, rows);
    }
  }
  // The index belongs to the tree's own model, not to a source model behind it, so it can go
  // straight to the selection model and the page's slots. It is invalid when no row passes.
  QModelIndex Find(SchDesignManagerSectionView* section, const tRowTest& test) const
  {
    QItemSelection rows;
    Collect(Tree(section)->model(), QModelIndex(), {test}, rows);
    // A range holds persistent indexes, so the explicit conversion gives both branches of the
    // conditional the same type.
    return rows.isEmpty() ? QModelIndex() : QModelIndex(rows.first().topLeft());
  }
  // Chooses every row that passes one of the tests, as one selection change.
  void Choose(SchDesignManagerSectionView* section, const std::vector<tRowTest>& tests)
  {
    // The rows are gathered completely before the selection changes, because the page's handlers
    // may refill lists as soon as it does.
    QItemSelection rows;
    Collect(Tree(section)->model(), QModelIndex(), tests, rows);
    // An empty test list, or tests that no row passes, clear the selection. The Rows flag widens
    // the column 0 cells to whole rows, which selectedRows() needs to count a row as selected.
    Selection(section)->select(rows, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QCoreApplication::processEvents();
  }
  // Takes back a single step. A test that finds its earlier XML again after one call has thereby
  // shown that the action made no more than one step; a second step would leave part of the change
  // behind.
  void Undo() { TypeCommandLine(window.window, QStringLiteral("UNDO;")); }
};

// Gives the first instance on the sheet whose name matches exactly, or null if there is none.
oAny* InstanceNamed(oSheet* sheet, const char* name)
{
  for (oAny* entry : ManagerSchematic::Entries(sheet->GetInstances()))
    if (entry->GetName() == QLatin1String(name))
      return entry;
  return nullptr;
}

TEST(NavigatorMenus, TheSheetsMenuFollowsTheChosenRow)
{
  tPage p(QStringLiteral("manager.sch"), FilterFixture::PartsSchematicText());
  oSchematic* schematic = p.drawing()->GetSchematic();
  // ALPHA's one instance lies on sheet 1: its rows show once.
  oModule* alpha = schematic->FindModule(QStringLiteral("ALPHA"));
  ASSERT_TRUE(alpha);
  struct tCase {
    const char* what;
    // The sheet the editor shows; the rows chosen.
    oSheet* shown;
    std::vector<tRowTest> rows;
    QStringList entries;
  };
  // Deleting a sheet is offered only while its owner has another one: sheet 1 of the schematic's
  // three can go, ALPHA's only sheet cannot. A module row offers deletion alone, and the All
  // Sheets row, two sheets together or no choice leave the menu empty.
  const tCase cases[] = {
      {"a sheet of three", schematic->GetSheet(1), {ObjectIs(schematic->GetSheet(1))},
       {"Add Sheet", "Delete Selected", "Edit Description"}},
      {"the one sheet of a module", alpha->GetSheet(1), {ObjectIs(alpha->GetSheet(1))},
       {"Add Sheet", "Edit Description"}},
      {"All Sheets", schematic->GetSheet(1), {TextIs(QStringLiteral("All Sheets"))}, {}},
      {"a module", schematic->GetSheet(1), {ObjectIs(alpha)}, {"Delete Selected"}},
      {"two sheets", schematic->GetSheet(1), {ObjectIs(schematic->GetSheet(1)), ObjectIs(schematic->GetSheet(2))}, {}},
      {"nothing", schematic->GetSheet(1), {}, {}},
  };
  for (const tCase& c : cases) {
    // The editor is moved by hand, and the assertion makes sure that it arrived, because the
    // choice below does not switch sheets.
    p.window.window->EditSheet(c.shown->GetSheetID());
    ASSERT_EQ(p.drawing()->GetCurrentSheet(), c.shown) << c.what;
    // With selecting in the design off, the choice changes the list's selection but leaves the
    // editor on the sheet of this case. The option is on again when the menu is built.
    SelectInDesignEnabled = false;
    p.Choose(p.page.SheetsSection(), c.rows);
    SelectInDesignEnabled = true;
    // Each case builds into the same menu, so an entry left over from the case before would show.
    // The empty All Sheets case, for one, follows a case with two entries.
    p.page.BuildSheetsMenu(p.Selection(p.page.SheetsSection()));
    EXPECT_EQ(Entries(p.page.SheetsSection()->MoreMenu()), c.entries) << c.what;
  }
}

TEST(NavigatorMenus, AddSheetAddsToTheSchematicOrToTheModuleOfTheSheet)
{
  tPage p(QStringLiteral("manager.sch"), FilterFixture::PartsSchematicText());
  oSchematic* schematic = p.drawing()->GetSchematic();
  oModule* alpha = schematic->FindModule(QStringLiteral("ALPHA"));
  const QString before = p.window.Xml();
  struct tCase {
    const char* what;
    oSheet* sheet;
    oSchematicBase* owner;
  };
  // The owner differs from case to case: a sheet row of the schematic adds to the schematic, a
  // sheet row of ALPHA adds to ALPHA, though both use the same slot.
  const tCase cases[] = {{"a schematic sheet", schematic->GetSheet(2), schematic},
                         {"a module sheet", alpha->GetSheet(1), alpha}};
  for (const tCase& c : cases) {
    const int count = c.owner->GetSheetCount();
    p.window.window->EditSheet(c.sheet->GetSheetID());
    SelectInDesignEnabled = false;
    p.Choose(p.page.SheetsSection(), {ObjectIs(c.sheet)});
    SelectInDesignEnabled = true;
    p.page.SlotAddSheet();
    EXPECT_EQ(c.owner->GetSheetCount(), count + 1) << c.what;
    // Sheets count from 1 and the new one goes to the end, not behind the chosen one. With sheet 2
    // of three chosen, count is 3, so the new sheet is GetSheet(4), and the editor shows it at
    // once.
    EXPECT_EQ(p.drawing()->GetCurrentSheet(), c.owner->GetSheet(count + 1)) << c.what;
    p.Undo();
    EXPECT_EQ(c.owner->GetSheetCount(), count) << c.what;
  }
  // Compared once after both cases, so neither the schematic's nor the module's step may leave a
  // trace.
  EXPECT_EQ(p.window.Xml(), before);
}

TEST(NavigatorMenus, DeleteSelectedRemovesASheetOrAModuleInOneStep)
{
  tPage p(QStringLiteral("manager.sch"), FilterFixture::PartsSchematicText());
  oSchematic* schematic = p.drawing()->GetSchematic();
  const QString before = p.window.Xml();
  // Selecting in the design stays off to the end of this test; the options member of tPage puts
  // the user's value back.
  SelectInDesignEnabled = false;
  p.Choose(p.page.SheetsSection(), {ObjectIs(schematic->GetSheet(3))});
  p.page.SlotDelSelectedSheetOrModule();
  EXPECT_EQ(schematic->GetSheetCount(), 2);
  p.Undo();
  EXPECT_EQ(schematic->GetSheetCount(), 3);
  EXPECT_EQ(p.window.Xml(), before);

  // A module of two sheets: REMOVE takes each sheet in turn, as the module's first, and
  // keeps the last one with its message.
  oModule* alpha = schematic->FindModule(QStringLiteral("ALPHA"));
  ASSERT_TRUE(alpha);
  // For the second half ALPHA needs two sheets, so the editor goes to its only sheet and Add Sheet
  // is used from there.
  p.window.window->EditSheet(alpha->GetSheet(1)->GetSheetID());
  p.Choose(p.page.SheetsSection(), {ObjectIs(alpha->GetSheet(1))});
  p.page.SlotAddSheet();
  ASSERT_EQ(alpha->GetSheetCount(), 2);
  // A new state to compare with: adding the sheet was a step of its own and stays, so undoing the
  // deletion must lead back to two sheets and not to one.
  const QString twoSheets = p.window.Xml();
  // Kept from before the deletion to tell which sheet survives. The first sheet is removed, the
  // second moves up to number 1, and removing that one is refused, so GetSheet(1) is then this
  // pointer.
  oSheet* second = alpha->GetSheet(2);
  p.window.window->EditSheet(schematic->GetSheet(1)->GetSheetID());
  p.page.Refresh();
  // Drops earlier messages, so the text looked for below can only come from this deletion.
  p.window.answers.Clear();
  p.Choose(p.page.SheetsSection(), {ObjectIs(alpha)});
  p.page.SlotDelSelectedSheetOrModule();
  EXPECT_EQ(alpha->GetSheetCount(), 1);
  EXPECT_EQ(alpha->GetSheet(1), second);
  // The refusal names sheet 1 of the module, which by then is the former sheet 2.
  EXPECT_TRUE(p.window.answers.Texts().contains(QStringLiteral("Can't remove the only sheet ALPHA.m1")))
      << p.window.answers.Texts().join('|').toStdString();
  p.Undo();
  EXPECT_EQ(p.window.Xml(), twoSheets);
}

TEST(NavigatorMenus, APinOffersNeitherDeleteNorPropertiesANetClassNoDelete)
{
  tPage p(QStringLiteral("navigator.sch"), NavigatorSchematic::Text());
  NavigatorSchematic::tNavigatorSchematic fixture(p.drawing());
  p.page.SetView(NavigatorPage::VIEW_Nets);
  p.page.Refresh();
  // Net classes and buses.
  const tRowTest bus = ObjectIs(fixture.Bus(1));
  // A net class row is recognised by its name in column 1, while Collect hands over column 0,
  // hence the step to the sibling cell.
  const tRowTest power = [](const QModelIndex& index) {
    return index.sibling(index.row(), 1).data().toString() == QLatin1String("power");
  };
  struct tClassCase {
    std::vector<tRowTest> rows;
    QStringList entries;
  };
  // A new net class is offered for every choice, even an empty one. A bus alone can be deleted,
  // but as soon as a net class is chosen with it the deletion goes away for both.
  const tClassCase classCases[] = {
      {{}, {"New Netclass ..."}},
      {{bus}, {"New Netclass ...", "Delete Selected"}},
      {{bus, power}, {"New Netclass ..."}},
  };
  for (const tClassCase& c : classCases) {
    p.Choose(p.page.Section1(), c.rows);
    p.page.BuildNetClassesMenu(p.Selection(p.page.Section1()));
    EXPECT_EQ(Entries(p.page.Section1()->MoreMenu()), c.entries) << c.rows.size();
  }

  // The items of net N1.
  p.Choose(p.page.Section1(), {power});
  // The sections form a chain: the class chosen in the first fills the second with its nets, and
  // the net chosen here fills the third with its items. Choosing in another order would find empty
  // lists.
  p.Choose(p.page.Section2(), {ObjectIs(fixture.Net(1, "N1"))});
  const tRowTest pin = TextIs(QStringLiteral("Pin"));
  const tRowTest wire = TextIs(QStringLiteral("Wire"));
  // If there were no pin row, the "pins" case would choose nothing and pass without testing
  // anything.
  ASSERT_TRUE(p.Find(p.page.Section3(), pin).isValid());
  struct tItemCase {
    const char* what;
    std::vector<tRowTest> rows;
    QStringList entries;
  };
  // One pin among the chosen items is enough to take Delete Selected away from the wires too.
  const tItemCase itemCases[] = {
      {"wires", {wire}, {"Delete Selected"}},
      {"a wire and a pin", {wire, pin}, {}},
      {"pins", {pin}, {}},
      {"nothing", {}, {}},
  };
  for (const tItemCase& c : itemCases) {
    p.Choose(p.page.Section3(), c.rows);
    p.page.BuildNetItemsMenu(p.Selection(p.page.Section3()));
    EXPECT_EQ(Entries(p.page.Section3()->MoreMenu()), c.entries) << c.what;
    // The button that opens the menu follows its content: it is enabled only while the menu has an
    // entry, so the user cannot open an empty one.
    EXPECT_EQ(p.page.Section3()->findChild<QWidget*>(QStringLiteral("dmsvMoreButton"))->isEnabled(),
              !c.entries.isEmpty())
        << c.what;
  }
  // One net: delete and properties.
  p.page.BuildNetsMenu(p.Selection(p.page.Section2()));
  // N1 is still chosen here, since the choices made in the items section do not reach back to the
  // nets section.
  EXPECT_EQ(Entries(p.page.Section2()->MoreMenu()), (QStringList{"Delete Selected", "Properties"}));
}

TEST(NavigatorMenus, GroupEntriesNeedASelectionOfGroupsOnly)
{
  tPage p(QStringLiteral("navigator.sch"), NavigatorSchematic::Text());
  NavigatorSchematic::tNavigatorSchematic fixture(p.drawing());
  p.page.SetView(NavigatorPage::VIEW_Groups);
  p.page.Refresh();
  const auto group = [&fixture](const char* name) { return ObjectIs(fixture.Group(name)); };
  // Keeps only an ungrouped row that lies no deeper than the second level of the tree, so rows of
  // the same kind further down are not chosen with it.
  const tRowTest ungrouped = [](const QModelIndex& index) {
    return cSchDesignManagerGroupsModel::IsUngroupedRow(index) && !index.parent().parent().isValid();
  };
  struct tCase {
    const char* what;
    std::vector<tRowTest> rows;
    bool groupEntries, properties;
  };
  // Properties need exactly one group, while Ungroup, Clear Group and Delete also work on several.
  // Adding the ungrouped row to a group takes all four away and leaves New Empty Group.
  const tCase cases[] = {
      {"nothing", {}, false, false},
      {"one group", {group("GN")}, true, true},
      {"two groups", {group("GA"), group("GN")}, true, false},
      {"a group and the ungrouped row", {group("GA"), ungrouped}, false, false},
  };
  for (const tCase& c : cases) {
    p.Choose(p.page.GroupsSection(), c.rows);
    p.page.BuildGroupsMenu(p.Selection(p.page.GroupsSection()));
    const QStringList entries = Entries(p.page.GroupsSection()->MoreMenu());
    EXPECT_EQ(entries.first(), QStringLiteral("New Empty Group")) << c.what;
    for (const char* entry : {"Ungroup", "Clear Group", "Delete"})
      EXPECT_EQ(entries.contains(QLatin1String(entry)), c.groupEntries) << c.what << ": " << entry;
    EXPECT_EQ(entries.contains(QStringLiteral("Properties")), c.properties) << c.what;
    // The checks above only look for certain names; comparing the whole list also catches an extra
    // entry, such as a submenu title.
    if (!c.groupEntries)
      EXPECT_EQ(entries, QStringList{QStringLiteral("New Empty Group")}) << c.what;
    // The right-click menu offers the same, without the new group.
    const QModelIndex clicked = p.Find(p.page.GroupsSection(), group("GA"));
    // The clicked row is GA in every case, also where GN alone or nothing is chosen, so the
    // expected entries show that the menu follows the selection and not the row under the mouse.
    p.page.SlotSetupRightClickContextForGroupsSection(clicked);
    // Dropping the first entry removes New Empty Group. With nothing chosen, that leaves an empty
    // right-click menu.
    QStringList expected = entries.mid(1);
    EXPECT_EQ(Entries(p.page.GroupsSection()->GetContextMenu()->GetPopup()), expected) << c.what;
  }
  // The icons of the commands and of clearing a group.
  LoadSvgIcons(QFileInfo(KelvoBinary()).absolutePath());
  // The menu is built once more now that the icons have been loaded from the program's folder,
  // since the menus of the loop were built before that.
  p.Choose(p.page.GroupsSection(), {group("GA")});
  p.page.BuildGroupsMenu(p.Selection(p.page.GroupsSection()));
  // Properties and entries that open a submenu are exempt from having an icon.
  for (const QAction* action : p.page.GroupsSection()->MoreMenu()->actions())
    if (action->text() != QLatin1String("Properties") && !action->menu())
      EXPECT_FALSE(action->icon().isNull()) << action->text().toStdString();

  // Over empty space the last entries stay.
  const QStringList last = Entries(p.page.GroupsSection()->GetContextMenu()->GetPopup());
  p.Choose(p.page.GroupsSection(), {});
  p.page.SlotSetupRightClickContextForGroupsSection(QModelIndex());
  EXPECT_EQ(Entries(p.page.GroupsSection()->GetContextMenu()->GetPopup()), last);
}

TEST(NavigatorMenus, TheGroupSubmenusAreOfferedOnlyWithEntries)
{
  tPage p(QStringLiteral("navigator.sch"), NavigatorSchematic::Text());
  NavigatorSchematic::tNavigatorSchematic fixture(p.drawing());
  p.page.SetView(NavigatorPage::VIEW_Groups);
  p.page.Refresh();
  // GB lies in GA: it may leave GA, and join GN.
  p.Choose(p.page.GroupsSection(), {ObjectIs(fixture.Group("GB"))});
  p.page.BuildGroupsMenu(p.Selection(p.page.GroupsSection()));
  QStringList entries = Entries(p.page.GroupsSection()->MoreMenu());
  EXPECT_TRUE(entries.contains(QStringLiteral("Add To"))) << entries.join('|').toStdString();
  EXPECT_TRUE(entries.contains(QStringLiteral("Remove From"))) << entries.join('|').toStdString();
  // GN lies in no group and may join none: neither submenu.
  p.Choose(p.page.GroupsSection(), {ObjectIs(fixture.Group("GN"))});
  p.page.BuildGroupsMenu(p.Selection(p.page.GroupsSection()));
  entries = Entries(p.page.GroupsSection()->MoreMenu());
  // Compared as a whole list, which also shows that Add To and Remove From are left out and not
  // merely offered empty.
  EXPECT_EQ(entries, (QStringList{"New Empty Group", "Ungroup", "Clear Group", "Delete", "Properties"}));

  // The items of GA: a new group of them, and their submenus.
  p.Choose(p.page.GroupsSection(), {ObjectIs(fixture.Group("GA"))});
  // The next choice takes the first item, so the list has to hold one.
  ASSERT_GT(p.page.GroupItemsModel()->rowCount(), 0);
  p.Choose(p.page.GroupItemsSection(), {[](const QModelIndex& index) { return index.row() == 0; }});
  p.page.BuildGroupItemsMenu(p.Selection(p.page.GroupItemsSection()));
  entries = Entries(p.page.GroupItemsSection()->MoreMenu());
  EXPECT_EQ(entries.first(), QStringLiteral("New Group"));
  EXPECT_TRUE(entries.contains(QStringLiteral("Remove From"))) << entries.join('|').toStdString();
  EXPECT_EQ(entries.last(), QStringLiteral("Properties"));
  // Unlike the groups menu, which keeps New Empty Group without a choice, the items menu has no
  // entry at all when no item is chosen.
  p.Choose(p.page.GroupItemsSection(), {});
  p.page.BuildGroupItemsMenu(p.Selection(p.page.GroupItemsSection()));
  EXPECT_TRUE(Entries(p.page.GroupItemsSection()->MoreMenu()).isEmpty());
}

TEST(NavigatorMenus, ClearGroupEmptiesItUngroupTakesItAwayEachInOneStep)
{
  tPage p(QStringLiteral("navigator.sch"), NavigatorSchematic::Text());
  NavigatorSchematic::tNavigatorSchematic fixture(p.drawing());
  p.page.SetView(NavigatorPage::VIEW_Groups);
  p.page.Refresh();
  const QString before = p.window.Xml();
  // Makes sure that there is something to clear; otherwise the later check for a missing reference
  // would pass on its own. The closing quote limits the match to objects whose only group is GA.
  ASSERT_TRUE(before.contains(QStringLiteral("grouprefs=\"GA\"")));

  p.Choose(p.page.GroupsSection(), {ObjectIs(fixture.Group("GA"))});
  p.page.SlotClearSelectedGroup();
  QCoreApplication::processEvents();
  QString after = p.window.Xml();
  // Clearing keeps the group itself and takes away only the references its members hold to it.
  EXPECT_TRUE(after.contains(QStringLiteral("name=\"GA\"")));
  EXPECT_FALSE(after.contains(QStringLiteral("grouprefs=\"GA\""))) << after.toStdString();
  ASSERT_TRUE(p.Find(p.page.GroupsSection(), ObjectIs(fixture.Group("GA"))).isValid());
  // Chosen again so that the items list is filled from the emptied group.
  p.Choose(p.page.GroupsSection(), {ObjectIs(fixture.Group("GA"))});
  EXPECT_EQ(p.page.GroupItemsModel()->rowCount(), 0);
  p.Undo();
  EXPECT_EQ(p.window.Xml(), before);

  p.page.Refresh();
  // Looked up after the undo and then kept, because once the group is dissolved it can no longer
  // be asked for by name.
  oAny* gn = fixture.Group("GN");
  p.Choose(p.page.GroupsSection(), {ObjectIs(gn)});
  p.page.SlotUngroupSelectedGroup();
  QCoreApplication::processEvents();
  after = p.window.Xml();
  EXPECT_FALSE(after.contains(QStringLiteral("name=\"GN\"")));
  // Only the group goes: the circle is still in the drawing, and GN's name and its row are not.
  EXPECT_TRUE(after.contains(QStringLiteral("<circle"))) << after.toStdString();
  EXPECT_FALSE(p.Find(p.page.GroupsSection(), ObjectIs(gn)).isValid());
  p.Undo();
  EXPECT_EQ(p.window.Xml(), before);
}

TEST(NavigatorMenus, NewGroupAndNewEmptyGroupAskForTheNameEachInOneStep)
{
  tPage p(QStringLiteral("navigator.sch"), NavigatorSchematic::Text());
  NavigatorSchematic::tNavigatorSchematic fixture(p.drawing());
  p.page.SetView(NavigatorPage::VIEW_Groups);
  p.page.Refresh();
  const QString before = p.window.Xml();
  // Makes a handler that fills in the name dialog and confirms it. If another dialog turns up, the
  // assertion leaves the handler before anything is typed. The names are typed in lower case, and
  // the drawing holds them in capitals: "fresh" becomes FRESH.
  const auto named = [](const char* name) {
    return [name](QWidget* widget) {
      auto* dialog = qobject_cast<cDlgNewGroup*>(widget);
      ASSERT_TRUE(dialog);
      dialog->GetNameField()->setText(QLatin1String(name));
      ClickButton(dialog, QStringLiteral("OK"));
    };
  };
  // A new group of the chosen items of GA.
  p.Choose(p.page.GroupsSection(), {ObjectIs(fixture.Group("GA"))});
  p.Choose(p.page.GroupItemsSection(), {[](const QModelIndex& index) { return index.row() == 0; }});
  const int chosen = p.Selection(p.page.GroupItemsSection())->selectedRows(0).size();
  // The row test passes for the first row below every parent, so the count confirms that it met
  // one item only. The single reference expected further down rests on this.
  ASSERT_EQ(chosen, 1);
  {
    // The handler has to be queued before the slot is called, because the slot does not return
    // until its dialog is closed. The block ends the driver before UNDO is typed, and Handled()
    // counts this dialog alone.
    cModalDriver driver;
    driver.Queue(named("fresh"));
    p.page.SlotCreateNewGroup();
    EXPECT_EQ(driver.Handled(), 1);
  }
  QString after = p.window.Xml();
  EXPECT_TRUE(after.contains(QStringLiteral("name=\"FRESH\""))) << after.toStdString();
  // The pattern finds FRESH anywhere within one grouprefs value, so an item that also stays in GA
  // counts. One chosen item gives one match.
  EXPECT_EQ(after.count(QRegularExpression(QStringLiteral("grouprefs=\"[^\"]*FRESH"))), 1);
  p.Undo();
  EXPECT_EQ(p.window.Xml(), before);

  // A group without members.
  {
    cModalDriver driver;
    driver.Queue(named("empty"));
    p.page.SlotGroupSectionNewGroup();
    EXPECT_EQ(driver.Handled(), 1);
  }
  after = p.window.Xml();
  EXPECT_TRUE(after.contains(QStringLiteral("name=\"EMPTY\""))) << after.toStdString();
  // The group is written with its name, but no object refers to it.
  EXPECT_FALSE(after.contains(QRegularExpression(QStringLiteral("grouprefs=\"[^\"]*EMPTY"))));
  p.Undo();
  EXPECT_EQ(p.window.Xml(), before);
}

TEST(NavigatorMenus, ThePartsRightClickMenuSendsPackageAndOpensTheDeviceInItsLibrary)
{
  // The drawing and its library lie in a folder whose name has a blank.
  QTemporaryDir folder;
  // A blank in the path makes its quoting matter in the open command that is compared below.
  const QString place = QDir(folder.path()).filePath(QStringLiteral("my parts"));
  ASSERT_TRUE(QDir().mkpath(place));
  const QString text = QString::fromUtf8(DeletionText());
  const int from = text.indexOf(QStringLiteral("<library name=\"fix\">"));
  // The 10 is the length of "</library>", so that the cut includes the closing tag; the 9 used for
  // "</layers>" below does the same.
  const int to = text.indexOf(QStringLiteral("</library>")) + 10;
  const int layers = text.indexOf(QStringLiteral("<layers>"));
  // Puts a library file together from the schematic: everything before the layers, the layers
  // themselves, and the library element without its name attribute. The two closing tags at the
  // end match the elements left open by the first part.
  const QString library = text.left(layers) + text.mid(layers, text.indexOf(QStringLiteral("</layers>")) + 9 - layers) +
                          QStringLiteral("\n") + text.mid(from, to - from).replace(QStringLiteral("<library name=\"fix\">"),
                                                                                   QStringLiteral("<library>")) +
                          QStringLiteral("\n</drawing>\n</kelvo>\n");
  const QString libraryPath = QDir(place).filePath(QStringLiteral("fix.lbr"));
  ASSERT_TRUE(WriteFileBytes(libraryPath, library.toUtf8()));
  const QString path = QDir(place).filePath(QStringLiteral("parts.sch"));
  ASSERT_TRUE(WriteFileBytes(path, DeletionText()));
  tOptions options;
  cMessageAnswers answers;
  cEditorWindow* window = OpenFileEditorWindow(path);
  ASSERT_TRUE(window);
  tOptions::Apply();
  // This page stands alone and is not the one in the window's manager, so it has to be given the
  // drawing before Refresh can fill its lists.
  NavigatorPage page;
  page.SetDocument(window->GetDrawing());
  page.Refresh();
  SchDesignManagerSectionView* parts = page.Section1();
  QTreeView* tree = parts->GetTreeView();
  oAny* r1 = InstanceNamed(window->GetDrawing()->GetSchematic()->GetSheet(1), "R1");
  QModelIndex row;
  for (int i = 0; i < tree->model()->rowCount(); ++i)
    if (ObjectIs(r1)(tree->model()->index(i, 0)))
      row = tree->model()->index(i, 0);
  ASSERT_TRUE(row.isValid());

  // A click on empty space and a click on R1 offer the same entries.
  for (const QModelIndex& clicked : {QModelIndex(), row}) {
    page.SlotSetupRightClickContextForPartsSection(clicked);
    EXPECT_EQ(Entries(parts->GetContextMenu()->GetPopup()),
              (QStringList{"Package", "-", "Add Custom 3D Package", "Open Symbol", "Open Device"}));
  }
  // Sets the clicked row as the menu's context and triggers the entry with the given text. The
  // test selects nothing in the tree, so the name R1 in the command has to come from this context.
  // A text that no entry has triggers nothing, and the comparison of the queues then fails.
  const auto trigger = [&](const char* text) {
    ContextMenuTreeView::Menu* menu = parts->GetContextMenu();
    menu->SetContext(row, tree->selectionModel());
    for (ContextMenuTreeView::Action* action : menu->Actions())
      if (action->GetAction()->text() == QLatin1String(text))
        action->GetAction()->trigger();
  };
  // The typed form is queued first, because QueuedForTyped empties the queue and would wipe out
  // what the menu entry had sent.
  const QStringList package = QueuedForTyped(window, QStringLiteral("Package R1"));
  trigger("Package");
  EXPECT_EQ(QueuedEntries(window), package);
  ClearCommandQueue(window->GetQueue());

  // Open Device sends three commands in one line: open the library by its full path, edit the
  // device R.dev, then package '-T'.
  const QString open = QStringLiteral("open %1; edit R.dev; package '-T';").arg(QuoteForScript(libraryPath));
  ASSERT_TRUE(open.contains(QStringLiteral("'"))) << open.toStdString();
  const QStringList device = QueuedForTyped(window, open);
  trigger("Open Device");
  EXPECT_EQ(QueuedEntries(window), device) << answers.Texts().join('|').toStdString();
  ClearCommandQueue(window->GetQueue());
  // The page is a local object that outlives the windows closed in the next line, so it lets go of
  // the drawing first.
  page.SetDocument(nullptr);
  CloseEditorWindowsAndPanel();
}

TEST(NavigatorMenus, DeletingTwoPartsWritesWhatTheDeleteCommandWrites)
{
  QTemporaryDir home;
  const QString copy = QDir(home.path()).filePath(QStringLiteral("parts.sch"));
  ASSERT_TRUE(WriteFileBytes(copy, DeletionText()));
  cProcessOptions options;
  // The home and working folders both lie in the temporary folder, so the run does not depend on
  // the user's own settings.
  options.home = home.path();
  options.workingDirectory = home.path();
  // The windows stay until QUIT has run the commands.
  options.environment[QStringLiteral("KELVO_TEST_CLOSE_WINDOWS_MS")] = QString();
  // A separate run of the program makes the expected file: it deletes both parts by command,
  // writes the drawing over the copy and quits.
  const cProcessResult run =
      RunKelvo({QStringLiteral("-C"), QStringLiteral("DELETE R1; DELETE R2; WRITE; QUIT"), copy}, options);
  ASSERT_EQ(run.exitCode, 0) << run.standardError.toStdString();
  const QByteArray expected = ReadFileBytes(copy);
  // Confirms that the commands really removed R1, so that the comparison at the end is made with a
  // file in which the deletion took place.
  ASSERT_FALSE(expected.contains("part=\"R1\""));

  tPage p(QStringLiteral("parts.sch"), DeletionText());
  oSheet* sheet = p.drawing()->GetSchematic()->GetSheet(1);
  // Both parts are chosen in one selection change, so the menu entry has to delete them together.
  p.Choose(p.page.Section1(), {ObjectIs(InstanceNamed(sheet, "R1")), ObjectIs(InstanceNamed(sheet, "R2"))});
  p.page.BuildPartsMenu(p.Selection(p.page.Section1()));
  EXPECT_EQ(Entries(p.page.Section1()->MoreMenu()), QStringList{QStringLiteral("Delete Selected")});
  // actions() returns its list by value, so the loop keeps its own copy even if triggering the
  // entry changes the menu.
  for (QAction* action : p.page.Section1()->MoreMenu()->actions())
    if (action->text() == QLatin1String("Delete Selected"))
      action->trigger();
  // With the chosen parts gone, the items section that showed their contents has to be empty too.
  EXPECT_EQ(p.page.ItemsModel()->rowCount(), 0);
  TypeCommandLine(p.window.window, QStringLiteral("WRITE;"));
  // The files are compared as a whole, so the order of the elements and the formatting have to
  // agree as well as the parts.
  EXPECT_EQ(QString::fromUtf8(ReadFileBytes(p.window.path)), QString::fromUtf8(expected));
}

} // namespace NavigatorMenusTest
